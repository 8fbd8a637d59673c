// The player's cockpit block (read from the resolution file and the car
// file in turn) and the head-up layouts of HEADUP.TXT.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cars/car_file_reader.h"
#include "cars/car_loader.h"
#include "kit/kit.h"
#include "kit/maths.h"
#include "network/network.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/packed_file.h"
#include "platform/pixelmap_loading.h"
#include "platform/screen_modes.h"
#include "platform/utility.h"
#include "race/race_events.h"
#include "world/world.h"

namespace {

// Needle values and last values are not places: a bound of our own.
const int kCockpit_value_bound = 100000;

// Reads one line and drops it. Both files are read strictly in sequence, so a line without use
// still has to be consumed or the lines after it would be taken for the wrong values.
void Skip(const tCar_reader* reader) {
    tCar_line line;
    ReadCarLine(reader, &line);
}

// A whole number written as one (no other characters) from low to high.
int CheckedInt(const tCar_reader* reader, const char* token, int low, int high) {
    // strtol leaves end at the first character it can't use: for "12a" that is the "a", for an
    // empty token the start itself, and both are faults. A number too large for long comes back as
    // the largest long, which the check against high refuses.
    char* end = nullptr;
    long value = std::strtol(token, &end, 10);
    if (end == token || *end != 0 || value < low || value > high) {
        CarFileFault(reader);
    }
    return static_cast<int>(value);
}

// Places and sizes are screen pixels: 0 to the screen's width or height.
int ScreenX(const tCar_reader* reader, const char* token) {
    // The width itself is accepted, so a right edge may lie one past the last pixel: on a screen
    // 640 wide, 640 passes and 641 is a fault.
    return CheckedInt(reader, token, 0, CurrentGraphicsMode()->width);
}
int ScreenY(const tCar_reader* reader, const char* token) {
    return CheckedInt(reader, token, 0, CurrentGraphicsMode()->height);
}
// Unlike places on the screen, needle values may be negative, hence a bound on both sides.
int CockpitValue(const tCar_reader* reader, const char* token) {
    return CheckedInt(reader, token, -kCockpit_value_bound, kCockpit_value_bound);
}

// A picture's name has a stem before its extension (".PIX" names nothing).
br_pixelmap* LoadNamedPixelmap(const tCar_reader* reader, const char* name) {
    // The name comes from a data file, so it is checked before it is used to open anything.
    RequirePlainFileName(reader, name);
    if (name[0] == '.') {
        CarFileFault(reader);
    }
    return LoadPixelmap(name);
}

// x, y, picture, then the needle's values (needle gauges) and, for the
// first gauge, a last integer.
void ReadGauge(const tCar_reader* reader, tCockpit_gauge* gauge, br_pixelmap** picture, int first) {
    // Token 0 selects the form of the line. A digital gauge ("d") has x, y and picture; a needle
    // gauge adds a centre and five values. Only the first gauge carries the last integer.
    tCar_line line;
    ReadCarLine(reader, &line);
    gauge->x[0] = ScreenX(reader, line.Token(1));
    gauge->y[0] = ScreenY(reader, line.Token(2));
    *picture = LoadNamedPixelmap(reader, line.Token(3));
    // Index of the token after the gauge's own values: 4 for a digital gauge, 11 for a needle
    // gauge, whose centre takes tokens 4 and 5 and whose values take 6 to 10.
    int next = 4;
    if (std::strcmp(line.Token(0), "d") == 0) {
        gauge->kind = -1;
        if (first) {
            // The height is read from the picture just below, so here a missing one has to stop
            // the load.
            if (*picture == nullptr) {
                FatalError(35);
            }
            // The picture is taken as ten digits of equal height stacked up: one 120 pixels high
            // gives digits of 12.
            gauge->digit_height = (*picture)->height / 10;
        }
    } else {
        gauge->centre_x[0] = ScreenX(reader, line.Token(4));
        gauge->centre_y[0] = ScreenY(reader, line.Token(5));
        for (int i = 0; i < 5; i++) {
            gauge->needle[i] = CockpitValue(reader, line.Token(6 + i));
        }
        next = 11;
    }
    if (first) {
        gauge->last_value = CockpitValue(reader, line.Token(next));
    }
}

// left, top, right, bottom on the screen.
void ReadRectangle(const tCar_reader* reader, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
    tCar_line line;
    ReadCarLine(reader, &line);
    *a = ScreenX(reader, line.Token(0));
    *b = ScreenY(reader, line.Token(1));
    *c = ScreenX(reader, line.Token(2));
    *d = ScreenY(reader, line.Token(3));
}

// One line for each damage unit, in the order of the unit numbers: place, flash rates, picture.
void ReadDamageImages(const tCar_reader* reader, tCar_spec* car) {
    for (int u = 0; u < kZorevu_unit_count; u++) {
        tZorevu_unit* unit = &car->zorevu_units[u];
        unit->zorevu_level = 0;
        // The driver has no line in the file. Reading one here would shift the units after it by a
        // line.
        if (u == eUnit_driver) {
            unit->images = nullptr;
            continue;
        }
        tCar_line line;
        ReadCarLine(reader, &line);
        unit->x_coord = ScreenX(reader, line.Token(0));
        unit->y_coord = ScreenY(reader, line.Token(1));
        for (int i = 0; i < kZorevu_flash_steps; i++) {
            float rate = FiniteTokenAsFloat(reader, line.Token(2 + i));
            // The rate is divided by below, so zero and negative rates are refused first.
            RequirePositive(reader, rate);
            // A rate in flashes a second becomes half a period in milliseconds: 2 a second gives
            // 1000 / 2 x 0.5 = 250.
            unit->periods[i] = (int32_t)(1000.0f / rate * 0.5f);
        }
        unit->images = LoadNamedPixelmap(reader, line.Token(7));
        if (unit->images == nullptr) {
            FatalError(27);
        }
    }
}

}  // namespace

// Takes lines from two readers, each with its own position: screen places and most pictures from
// resolution, the camera and the overlay names from car_file. The order of the reads is the file
// format, so a read moved or left out spoils those after it in the same file.
void ReadCockpitBlock(const tCar_reader* car_file, const tCar_reader* resolution, tCar_spec* car) {
    // Covers the pictures loaded here and HEADUP.TXT too; the matching resume comes only after
    // that file is closed.
    PackedFile_SuspendArchiveMode();
    tCockpit_positions* positions = &car->cockpit_positions;
    tCockpit_images* images = &car->cockpit_images;
    tCockpit_lists* lists = &car->cockpit_lists;
    for (int k = 0; k < 3; k++) {
        Skip(resolution);
        ReadRectangle(resolution, &positions->left[k], &positions->top[k], &positions->right[k], &positions->bottom[k]);
    }
    ReadGauge(resolution, &positions->gauges[0], &images->gauges[0], 1);
    Skip(resolution);
    ReadGauge(resolution, &positions->gauges[1], &images->gauges[1], 0);
    Skip(resolution);
    tCar_line line;
    ReadCarLine(resolution, &line);
    positions->backdrop_x = ScreenX(resolution, line.Token(0));
    positions->backdrop_y = ScreenY(resolution, line.Token(1));
    images->backdrop = LoadNamedPixelmap(resolution, line.Token(2));
    Skip(resolution);
    // The count is read against the capacity of the lists, because the loop below writes that many
    // entries into fixed arrays.
    lists->list_count = ReadCarCount(resolution, kCockpit_list_entries);
    for (int i = 0; i < lists->list_count; i++) {
        ReadCarLine(resolution, &line);
        lists->x[i] = ScreenX(resolution, line.Token(0));
        lists->y[i] = ScreenY(resolution, line.Token(1));
        images->lists[i] = LoadNamedPixelmap(resolution, line.Token(2));
        lists->x2[i] = ScreenX(resolution, line.Token(3));
        lists->y2[i] = ScreenY(resolution, line.Token(4));
    }
    // The camera's values are floats and not pixels. They come from the car file and need no check
    // against the screen.
    tCockpit_camera* camera = &car->cockpit_camera;
    ReadLineThreeFloats(car_file->file, &camera->eye[0], &camera->eye[1], &camera->eye[2]);
    ReadLineTwoFloats(car_file->file, &camera->look[0], &camera->look[1]);
    ReadLineFourFloats(car_file->file, &camera->mirror[0], &camera->mirror[1], &camera->mirror[2], &camera->mirror[3]);
    // Not read from either file: each car gets the same value here.
    car->diz_revs = 8000;
    for (int r = 0; r < 2; r++) {
        int32_t* v = positions->view_rectangles[r];
        ReadRectangle(resolution, &v[0], &v[1], &v[2], &v[3]);
    }
    // A reference to the pointer, so that the loaded picture lands in the array and not in a copy.
    for (br_pixelmap*& overlay : images->overlays) {
        char name[kText_line_capacity];
        ReadCarString(car_file, name);
        overlay = LoadNamedPixelmap(car_file, name);
    }
    ReadDamageImages(resolution, car);
    ReadCarLine(resolution, &line);
    for (int i = 0; i < 4; i++) {
        // Tokens alternate between x and y, so even ones are checked against the width and odd
        // ones against the height.
        lists->panel[i] = i % 2 == 0 ? ScreenX(resolution, line.Token(i)) : ScreenY(resolution, line.Token(i));
    }
    images->panel = LoadNamedPixelmap(resolution, line.Token(4));
    lists->group_counts[0] = ReadCarCount(resolution, kCockpit_group_entries);
    for (int i = 0; i < lists->group_counts[0]; i++) {
        ReadRectangle(resolution, &lists->group_left[0][i], &lists->group_top[0][i], &lists->group_right[0][i],
                      &lists->group_bottom[0][i]);
    }
    // Only the first group is in the file; the second is emptied so that no old count remains.
    lists->group_counts[1] = 0;

    char folder[kPath_capacity], path[kPath_capacity];
    JoinPath(folder, gApplication_path, CurrentGraphicsModeTag());
    JoinPath(path, folder, "HEADUP.TXT");
    // Has to come before the attempt to open: a missing file then gives the zero handle tested
    // below, and the load stops with its own error number.
    AllowOpenToFail();
    tFile_handle headups = FileExists(path) ? WRfopen(path, "rt") : 0;
    if (headups == 0) {
        FatalError(102);
    }
    tCar_reader headup_reader = {headups, "HEADUP.TXT"};
    // Both layouts follow each other in one file, so layout 0 must be read before layout 1.
    ReadHeadupLayout(&headup_reader, 0, car);
    ReadHeadupLayout(&headup_reader, 1, car);
    PackedFile_Close(headups);
    PackedFile_ResumeArchiveMode();
    gRace_events.apply_render_screen_size();
    SetUpMirrorView();
    Skip(car_file);
}

// One line an item: a value, three numbers, the justification, a slot and, when the slot isn't
// negative, three extras.
void ReadHeadupLayout(const tCar_reader* reader, int layout, tCar_spec* car) {
    tHeadup_layout* out = &car->headup_layouts[layout];
    out->count = ReadCarCount(reader, kHeadup_layout_items);
    for (int i = 0; i < out->count; i++) {
        tHeadup_item* item = &out->items[i];
        tCar_line line;
        ReadCarLine(reader, &line);
        item->value = TokenAsInt(line.Token(0));
        for (int k = 0; k < 3; k++) {
            item->numbers[k] = TokenAsInt(line.Token(1 + k));
        }
        // Two letters in one token: the first picks the justification, an optional "c" after it
        // sets second_flag. "lc" gives 0 with the flag; for "l" the second character is the
        // terminating zero and the flag stays off.
        const char* justification = line.Token(4);
        switch (justification[0]) {
        case 'l': item->justification = 0; break;
        case 'r': item->justification = 1; break;
        case 'c': item->justification = 2; break;
        default: CarFileFault(reader);
        }
        item->second_flag = justification[1] == 'c';
        item->slot = TokenAsInt(line.Token(5));
        // A negative slot means the line ends there, so tokens 6 to 8 are read only for slots from
        // 0 up.
        item->has_extras = item->slot >= 0;
        for (int k = 0; k < 3 && item->has_extras; k++) {
            item->extras[k] = TokenAsInt(line.Token(6 + k));
        }
    }
}
