// The power-up table: the icons and the power-up file.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/packed_file.h"
#include "platform/pd_services.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "world/powerups/powerups.h"
#include "world/world.h"

// Reads the power-up text file into one array of entries, the pick-up sets and the gift list, and
// makes a textured billboard for an entry whose icon is found. Loading first disposes of the old
// table, then loads the icon images, since the entries look their icons and frames up by name. The
// file is read strictly in order, and a bad value ends in a fatal error naming the file and line.
// Other code reaches the entries by number through PowerupOf, which answers null outside the
// table.
tPowerup* gPowerups = nullptr;
int gNumber_of_powerups = 0;
uint8_t** gPickup_sets = nullptr;
int gNumber_of_pickup_sets = 0;
// Points into one of gPickup_sets and owns nothing, so disposing only clears it.
uint8_t* gCurrent_pickup_set = nullptr;
int gGift_interval_min = 0;
int gGift_interval_diz = 0;
int* gGift_powerups = nullptr;
int gNumber_of_gift_powerups = 0;
br_pixelmap* gIcon_frame_sets[kIcon_frame_set_count];
int gIcon_frame_size = 0;
// Null until a setter has run; loading then falls back to the default file.
const char* gPowerup_file_name = nullptr;

namespace {

// More parameters than any file carries: a count beyond is a fault.
constexpr int kMax_powerup_params = 4096;

// The order gives the frame numbers 0 to 2 used in the file.
const char* const kFrame_set_names[kIcon_frame_set_count] = {"CIRCLES", "SQUARES", "DIAMONDS"};

struct tPowerup_reader {
    tFile_handle file;
    const char* name;
};

// The line is that of the last read, so a fault has to be raised before anything more is read from
// the file.
[[noreturn]] void Fault(const tPowerup_reader* r) {
    char where[kText_line_capacity];
    std::snprintf(where, sizeof where, "%s (line %d)", r->name, LineOfLastRead(r->file));
    FatalError(115, where);
}

int ReadInt(const tPowerup_reader* r) {
    int value = 0;
    if (!ReadLineWholeInt(r->file, &value)) {
        Fault(r);
    }
    return value;
}

// A count within low..high.
int ReadCountIn(const tPowerup_reader* r, int low, int high) {
    int value = ReadInt(r);
    if (value < low || value > high) {
        Fault(r);
    }
    return value;
}

// The plain name, then with ".PIX", then with ".pix".
br_pixelmap* FindPixelmap(const char* name) {
    if (br_pixelmap* pm = BrMapFind(name)) {
        return pm;
    }
    // Eight spare characters leave room for the ending after a name of full line length.
    char with[kText_line_capacity + 8];
    for (const char* ending : {".PIX", ".pix"}) {
        std::snprintf(with, sizeof with, "%s%s", name, ending);
        if (br_pixelmap* pm = BrMapFind(with)) {
            return pm;
        }
    }
    return nullptr;
}

void LoadIcons() {
    char folder[kPath_capacity];
    JoinPath(folder, gApplication_path, CurrentGraphicsModeTag());
    JoinPath(folder, folder, "POWERUPS");
    // The archive is open only while the folder's images are loaded; the frame sets are found by
    // name in the registry afterwards.
    int archive = PackedFile_OpenArchive(folder);
    LoadDirPixelmaps(&gGeneral_storage, folder);
    PackedFile_CloseArchive(archive);
    for (int i = 0; i < kIcon_frame_set_count; i++) {
        gIcon_frame_sets[i] = FindPixelmap(kFrame_set_names[i]);
    }
    // A frame is a quarter of the CIRCLES image's height: 128 high gives 32. Without that image
    // the size is 0, and LoadPowerups stops with an error.
    gIcon_frame_size = gIcon_frame_sets[0] != nullptr ? gIcon_frame_sets[0]->height / 4 : 0;
}

void ReadEntry(const tPowerup_reader* r, tPowerup* p) {
    char line[kText_line_capacity];
    GetNextTextLine(r->file, line);
    if (line[0] == 0) {
        Fault(r);
    }
    // A dummy takes one line of the file and nothing more is read for it. Its other fields stay
    // cleared, with no billboard and no parameter blocks.
    if (std::strcmp(line, "dummy") == 0) {
        p->kind = ePowerup_unused;
        p->action_row = -1;
        return;
    }
    // A longer name is cut.
    if (std::strcmp(line, "n/a") != 0) {
        size_t length = std::strlen(line);
        length = length < sizeof p->name - 1 ? length : sizeof p->name - 1;
        std::memcpy(p->name, line, length);
        p->name[length] = 0;
    }
    char icon[kText_line_capacity];
    ReadLineString(r->file, icon);
    p->icon = FindPixelmap(icon);
    // A missing icon is not a fault: the entry just has no icon and no billboard.
    if (p->icon != nullptr) {
        if (gBack_screen_type == BR_PMT_RGB_555) {
            Convert16BitPixelmapTo15Bit(p->icon->pixels, gBack_screen_type, p->icon);
        }
        p->billboard = MakeIconBillboard(p->icon);
        p->billboard->material->user = p->billboard_tint;
    }
    p->frame_set = ReadCountIn(r, 0, kIcon_frame_set_count - 1);
    // The number may be in range while its image was not found, so this is checked as well.
    if (gIcon_frame_sets[p->frame_set] == nullptr) {
        Fault(r);
    }
    int seconds = ReadInt(r);
    p->duration = seconds * 1000;
    // The sign of the seconds picks the kind: -1 is instant, 0 lasts without a time limit, 30 is
    // timed with a duration of 30000 ms.
    p->kind = seconds < 0 ? ePowerup_instant : seconds == 0 ? ePowerup_lasting : ePowerup_timed;
    p->hold_value = ReadInt(r);
    // Only a positive value is a time in seconds: 5 becomes 5000, while 0 and negative values such
    // as -3 are kept as they are.
    if (p->hold_value > 0) {
        p->hold_value *= 1000;
    }
    p->action_row = ReadInt(r);
    if (p->action_row >= kPowerup_action_rows) {
        Fault(r);
    }
    // Negative rows are brought to the one value -1, and the three actions stay null; a row inside
    // the table copies its actions into the entry.
    if (p->action_row < 0) {
        p->action_row = -1;
    } else {
        p->got_action = gPowerup_actions[p->action_row].got;
        p->lose_action = gPowerup_actions[p->action_row].lose;
        p->periodic_action = gPowerup_actions[p->action_row].periodic;
    }
    p->float_param_count = ReadCountIn(r, 0, kMax_powerup_params);
    p->float_params = AllocateClearedEntries<float>(p->float_param_count, kMem_powerup_parms);
    for (int i = 0; i < p->float_param_count; i++) {
        p->float_params[i] = ReadLineFloat(r->file);
    }
    p->int_param_count = ReadCountIn(r, 0, kMax_powerup_params);
    p->int_params = AllocateClearedEntries<int>(p->int_param_count, kMem_powerup_parms);
    for (int i = 0; i < p->int_param_count; i++) {
        p->int_params[i] = ReadInt(r);
    }
    // The casts keep the low 16 bits of the group mask and the low 8 of the flags.
    p->group_mask = static_cast<uint16_t>(ReadInt(r));
    p->cam_sequence = ReadInt(r);
    p->flags = static_cast<uint8_t>(ReadInt(r));
    p->counter = -1;
}

// A random power-up (row 4) must name power-ups that exist, and none of them
// may be a random power-up, or giving one might never end; one naming none
// gives nothing.
void CheckRandomEntries(const tPowerup_reader* r, const int* lines) {
    for (int n = 0; n < gNumber_of_powerups; n++) {
        const tPowerup* p = &gPowerups[n];
        if (p->action_row != 4) {
            continue;
        }
        bool bad = false;
        for (int i = 0; i < p->int_param_count && !bad; i++) {
            int k = p->int_params[i];
            // The range is tested first, so gPowerups[k] is not read with a number outside the
            // table. The whole table has to be loaded by now, since an entry may name a later one.
            bad = k < 0 || k >= gNumber_of_powerups || gPowerups[k].action_row == 4;
        }
        if (bad) {
            char where[kText_line_capacity];
            // The file has been read past this entry, so its line comes from the list kept while
            // loading.
            std::snprintf(where, sizeof where, "%s (line %d)", r->name, lines[n]);
            FatalError(115, where);
        }
    }
}

void ReadPickupSets(const tPowerup_reader* r) {
    gNumber_of_pickup_sets = ReadCountIn(r, 0, 64);
    gPickup_sets = AllocateClearedEntries<uint8_t*>(gNumber_of_pickup_sets, kMem_powerup_array);
    for (int s = 0; s < gNumber_of_pickup_sets; s++) {
        // One byte for each power-up, cleared at first; 1 means that it belongs to the set.
        uint8_t* set = AllocateClearedEntries<uint8_t>(gNumber_of_powerups, kMem_powerup_array);
        gPickup_sets[s] = set;
        // The count is of values: a run "-n t" takes two of them.
        int count = ReadCountIn(r, 0, 2 * kMax_powerups);
        for (int e = 0; e < count; e++) {
            int v = ReadInt(r);
            int first = v, run = 1;
            // A negative value is a run length followed by the first number: "-3 10" marks 10, 11
            // and 12. The pair counts as two values, hence the extra step of e.
            if (v < 0) {
                run = -v;
                first = ReadInt(r);
                e++;
            }
            // The run must end inside the table: with 98 power-ups, 97 alone is accepted, but "-2
            // 97" would reach 97 + 2 = 99 and is a fault.
            if (first < 0 || run > gNumber_of_powerups || first + run > gNumber_of_powerups) {
                Fault(r);
            }
            for (int k = 0; k < run; k++) {
                set[first + k] = 1;
            }
        }
    }
    gCurrent_pickup_set = gNumber_of_pickup_sets > 0 ? gPickup_sets[0] : nullptr;
}

void FreeBlock(void* block) {
    // Dummy entries have no parameter blocks, so null is passed over.
    if (block != nullptr) {
        MemFree(block);
    }
}

}  // namespace

// The setters only note the name; a table already loaded stays until LoadPowerups runs again.
void SetPowerupFileDefault() { gPowerup_file_name = "POWERUP.TXT"; }
void SetPowerupFileBlood() { gPowerup_file_name = "POWERUP.TXT"; }
void SetPowerupFileZombie() { gPowerup_file_name = "ZOMPOWERUP.TXT"; }
void SetPowerupFileAlien() { gPowerup_file_name = "ALPOWERUP.TXT"; }

br_actor* MakeIconBillboard(br_pixelmap* icon) {
    br_model* model = BrModelAllocate("Billboard Model", 4, 2);
    // Half sizes in whole pixels centre the square on its origin. An odd size loses a pixel: a
    // width of 33 gives -16 to 16.
    int w = icon->width / 2, h = icon->height / 2;
    const float x[4] = {(float)-w, (float)-w, (float)w, (float)w};
    const float y[4] = {(float)h, (float)-h, (float)-h, (float)h};
    const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; i++) {
        model->vertices[i].p = {{x[i], y[i], -2.0f}};
        model->vertices[i].map = {{u[i], v[i]}};
    }
    // Two triangles share the corners 0 and 2 and together cover the square.
    const br_uint16 faces[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int f = 0; f < 2; f++) {
        std::memcpy(model->faces[f].vertices, faces[f], sizeof faces[f]);
    }
    br_material* material = BrMaterialAllocate("Billboard Material");
    material->colour = 0;
    material->colour_map = icon;
    material->flags = 0x2800;
    model->flags |= 0x02;
    BrMaterialAdd(material);
    BrModelAdd(model);
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    // The name is allocated as a resource of the actor, so it is released together with it.
    actor->identifier = BrResStrDup(actor, "Billboard Actor");
    actor->model = model;
    actor->material = material;
    actor->render_style = BR_RSTYLE_FACES;
    return actor;
}

void FreeIconBillboard(br_actor* actor) {
    // Entries without an icon have no billboard, so null is accepted here.
    if (actor == nullptr) {
        return;
    }
    if (actor->material != nullptr) {
        // Material and model were added to the registry when the billboard was made, so they are
        // taken out before being freed. The icon image itself is left alone.
        BrMaterialRemove(actor->material);
        BrMaterialFree(actor->material);
    }
    if (actor->model != nullptr) {
        BrModelRemove(actor->model);
        BrModelFree(actor->model);
    }
    // A billboard still hanging in a scene is unlinked first, so its parent keeps no pointer to a
    // freed actor.
    if (actor->parent != nullptr) {
        BrActorRemove(actor);
    }
    BrActorFree(actor);
}

void DisposePowerupTable() {
    for (int n = 0; n < gNumber_of_powerups; n++) {
        // What an entry owns goes before the array that holds the pointers to it.
        FreeIconBillboard(gPowerups[n].billboard);
        FreeBlock(gPowerups[n].float_params);
        FreeBlock(gPowerups[n].int_params);
    }
    for (int s = 0; s < gNumber_of_pickup_sets; s++) {
        FreeBlock(gPickup_sets[s]);
    }
    FreeBlock(gPickup_sets);
    FreeBlock(gGift_powerups);
    FreeBlock(gPowerups);
    gPowerups = nullptr;
    gPickup_sets = nullptr;
    gGift_powerups = nullptr;
    gCurrent_pickup_set = nullptr;
    // With the counts at 0 and the pointers null, disposing twice, or before the first load, does
    // nothing.
    gNumber_of_powerups = gNumber_of_pickup_sets = gNumber_of_gift_powerups = 0;
}

void LoadPowerups() {
    if (gPowerup_file_name == nullptr) {
        SetPowerupFileDefault();
    }
    DisposePowerupTable();
    LoadIcons();
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, gPowerup_file_name);
    tFile_handle file = WRfopen(path, "rt");
    if (file == 0) {
        FatalError(25);
    }
    tPowerup_reader reader{file, gPowerup_file_name};
    RequireWholeFile(file, gPowerup_file_name);
    if (gIcon_frame_sets[0] == nullptr) {
        char what[kText_line_capacity];
        std::snprintf(what, sizeof what, "%s (no CIRCLES)", gPowerup_file_name);
        FatalError(115, what);
    }
    // The upper limit also keeps the entries within the lines array below.
    int count = ReadCountIn(&reader, kMin_powerups, kMax_powerups);
    gPowerups = AllocateClearedEntries<tPowerup>(count, kMem_powerup_array);
    gNumber_of_powerups = count;
    int lines[kMax_powerups];
    for (int n = 0; n < count; n++) {
        ReadEntry(&reader, &gPowerups[n]);
        // Noted right after the entry, so this is its last line in the file.
        lines[n] = LineOfLastRead(file);
    }
    CheckRandomEntries(&reader, lines);
    ReadPickupSets(&reader);
    int low = 0, high = 0;
    ReadLineTwoInts(file, &low, &high);
    // The file gives both gift times in seconds; they are kept in milliseconds.
    gGift_interval_min = low * 1000;
    gGift_interval_diz = high * 1000;
    gNumber_of_gift_powerups = ReadCountIn(&reader, 0, kMax_powerups);
    gGift_powerups = AllocateClearedEntries<int>(gNumber_of_gift_powerups, kMem_powerup_array);
    for (int g = 0; g < gNumber_of_gift_powerups; g++) {
        // A gift must name an entry of the table, so with 98 power-ups 0 to 97 are accepted.
        gGift_powerups[g] = ReadCountIn(&reader, 0, gNumber_of_powerups - 1);
    }
    PackedFile_Close(file);
}

// Before a table is loaded the count is 0, so every number gives null.
tPowerup* PowerupOf(int n) { return n >= 0 && n < gNumber_of_powerups ? &gPowerups[n] : nullptr; }

// The reverse of PowerupOf, by the distance from the array's start; the pointer must be to an
// entry of gPowerups.
int PowerupNumber(const tPowerup* powerup) { return static_cast<int>(powerup - gPowerups); }

const char* GetPowerupName(int n) {
    const tPowerup* p = PowerupOf(n);
    // Callers get an empty text, not null, for a number outside the table.
    return p != nullptr ? p->name : "";
}
