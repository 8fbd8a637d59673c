// The replay head-up, drawn over each replayed frame.
#include "replay/replay_headup.h"

#include "game/camera.h"
#include "game/status_panel.h"
#include "kit/pixelmap.h"
#include "platform/draw_2d.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/pixelmap_loading.h"
#include "platform/poly_fonts.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "replay/movie_export.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "replay/replay_controls.h"

br_pixelmap* gReplay_images[kReplay_image_count] = {};

// RenderReplayHeadup takes the first row when gScreen_layout_index is 0 and the second for any
// other value. The numbers follow the member order of tReplay_layout, so a new member needs its
// value at the same place in both rows.
const tReplay_layout gReplay_layouts[2] = {
    {236, 148, 208, 150, 136, 24, 208, 166, 254, 134, 240, 306, 184},
    {441, 366, 400, 372, 272, 48, 400, 410, 485, 348, 443, 612, 446},
};

namespace {

const char* const kImage_names[kReplay_image_count] = {
    "REPLAY.PIX", "RBUTTONS.PIX", "REWSTART.PIX", "REW.PIX",    "REVPLAY.PIX", "PAUSE.PIX",
    "PLAY.PIX",   "FFWD.PIX",     "FWDEND.PIX",   "CAMERA.PIX", "RECORD.PIX",
};
enum {
    kShift_code = 0,
    kBlink_period_ms = 400,
    kBar_lines = 7,
    kCamera_name_text = 262,
    kCamera_name_ms = 2000,
    kHeadup_font = 4,
    kText_gap = 4,
    kMessage_rise = 64,
    kLine_rise = 32,
};
// In order: the filled part's edge and middle, then the unfilled part's edge and middle. The first
// also colours the bar's two end columns.
const int kBar_palette_entries[4] = {4, 2, 82, 81};

// A text that is not there becomes an empty one, so callers can measure and draw the result
// without a null check.
const char* Text(int number) {
    const char* text = GetGameText(number);
    return text != nullptr ? text : "";
}

// Text ending just left of the camera icon, kept clear of the opponent
// status panel while that is shown.
void DrawBesideCamera(const tReplay_layout& l, const tPixelmap_font* font, const char* text) {
    int width = GetTextWidthInFont(font, text);
    // In the second layout a text 213 wide starts at 400 - 4 - 213 = 183. One wider than 396 would
    // start off the screen, so it starts at 0 instead and may run into the icon.
    int x = l.camera_x - kText_gap - width;
    x = x < 0 ? 0 : x;
    int y = l.camera_y;
    int panel[4];
    if (StatusPanelRectangle(panel)) {
        ReplayTextClearOf(panel, width, GetPolyFontHeight(SlotOfPixelmapFont(font)), &x, &y);
    }
    DrawTextInFont(x, y, font, text);
}

// The camera's name beside its icon, or the export's message there.
void DrawTexts(const tReplay_layout& l) {
    const tPixelmap_font* font = &gPixelmap_fonts[kHeadup_font];
    const char* name = ReplayCameraName(PDGetMilliseconds());
    if (name != nullptr) {
        DrawBesideCamera(l, font, name);
    }
    int text, line;
    // The order matters: text and line hold nothing until GetMovieMessage has filled them, and
    // both are read only past this test.
    if (!IsMovieExporting() || !GetMovieMessage(&text, &line)) {
        return;
    }
    if (gMovie_export_state == kMovie_exporting) {
        // The message and the camera's name share one place, so the message waits until the name
        // has run out.
        if (name == nullptr) {
            DrawBesideCamera(l, font, Text(text));
        }
        return;
    }
    // In the other states the message stands above the middle of the screen, with its second line,
    // if there is one, 32 pixels below the first.
    int middle_x = gBack_screen->width / 2;
    int middle_y = gBack_screen->height / 2;
    DrawTextCentredInFont(middle_x, middle_y - kMessage_rise, font, Text(text));
    if (line != 0) {
        DrawTextCentredInFont(middle_x, middle_y - kLine_rise, font, Text(line));
    }
}

void Draw(int image, int x, int y) {
    if (gReplay_images[image] != nullptr && gBack_screen != nullptr) {
        DrawOnScreenTransparent16(x, y, gReplay_images[image]);
    }
}

// A seven-line bar from x0 to x1 - 1: the edges in one colour, the middle
// in the other.
void Bar(int x0, int x1, int top, uint32_t edge, uint32_t middle) {
    // An empty part is normal: at the start of the replay nothing is filled, and at its end
    // nothing is left over.
    if (x1 <= x0) {
        return;
    }
    BrPixelmapRectangleFill(gBack_screen, x0, top, x1 - x0, 1, edge);
    BrPixelmapRectangleFill(gBack_screen, x0, top + 1, x1 - x0, kBar_lines - 2, middle);
    BrPixelmapRectangleFill(gBack_screen, x0, top + kBar_lines - 1, x1 - x0, 1, edge);
}

}  // namespace

void LoadReplayHeadupImages() {
    for (int i = 0; i < kReplay_image_count; i++) {
        // Images already held are kept, so a second call neither leaks them nor converts their
        // pixels twice.
        if (gReplay_images[i] != nullptr) {
            continue;
        }
        br_pixelmap* picture = LoadPixelmap(kImage_names[i]);
        if (picture != nullptr && gBack_screen_type == BR_PMT_RGB_555) {
            Convert16BitPixelmapTo15Bit(picture->pixels, gBack_screen_type, picture);
        }
        gReplay_images[i] = picture;
    }
}

void DisposeReplayHeadupImages() {
    // Taken by reference so that the null lands in the array itself; LoadReplayHeadupImages loads
    // only the entries that are null.
    for (br_pixelmap*& picture : gReplay_images) {
        if (picture != nullptr) {
            BrPixelmapFree(picture);
            picture = nullptr;
        }
    }
}

const char* ReplayCameraName(uint32_t now) {
    // The unsigned difference holds across a wrap of the millisecond clock. After a change at 5000
    // the name shows at 6999 (1999 ms) and is gone at 7000.
    if (now - gReplay_controls.camera_change_time >= kCamera_name_ms) {
        return nullptr;
    }
    return Text(kCamera_name_text + gCamera_mode);
}

int ReplayModeImage() {
    float rate = gReplay.rate;
    // Jumps are tested before the rates, since a jump at rate -100 would otherwise show as a plain
    // rewind.
    if (gReplay.jumping) {
        return rate < 0.0f ? kReplay_image_jump_start : kReplay_image_jump_end;
    }
    if (rate < -1.0f) {
        return kReplay_image_rewind;
    }
    if (rate > 1.0f) {
        return kReplay_image_fast_forward;
    }
    if (rate == 1.0f) {
        return kReplay_image_play;
    }
    if (rate == -1.0f) {
        return kReplay_image_play_backwards;
    }
    // What is left is every rate strictly between -1 and 1, so slow motion at 0.5 shows the pause
    // icon as well as a true stop.
    return kReplay_image_pause;
}

int ReplayProgressX(int from, int to, uint32_t clock, uint32_t earliest, uint32_t span_end) {
    // A replay opened on its first frame has an empty span: the bar is full.
    if (span_end <= earliest) {
        return to;
    }
    // Signed 64-bit values let a clock before the earliest time go negative and be clamped to the
    // left end, and keep the product from overflowing. For a bar from 443 to 612 and a span of
    // 1000 to 5000, clock 3000 gives 443 + 2000 * 169 / 4000 = 527.
    int64_t done = static_cast<int64_t>(clock) - earliest;
    int64_t span = static_cast<int64_t>(span_end) - earliest;
    int64_t x = from + done * (to - from) / span;
    return static_cast<int>(x < from ? from : x > to ? to : x);
}

void ReplayTextClearOf(const int rect[4], int width, int height, int* x, int* y) {
    bool apart = *x + width <= rect[0] || *x >= rect[2] || *y + height <= rect[1] || *y >= rect[3];
    if (apart) {
        return;
    }
    int left = rect[0] - width, up = rect[1] - height;
    // A move of -1 marks a direction that would leave the screen; with both at -1 the text stays
    // put. For the rectangle (336, 388, 636, 476), a text of 213 x 33 at (183, 410) could go left
    // by 60 to 123 or up by 55 to 355, so it goes up. A tie goes left.
    int left_move = left >= 0 ? *x - left : -1;
    int up_move = up >= 0 ? *y - up : -1;
    if (left_move >= 0 && (up_move < 0 || left_move <= up_move)) {
        *x = left;
    } else if (up_move >= 0) {
        *y = up;
    }
}

void RenderReplayHeadup() {
    if (gBack_screen == nullptr || KeyIsDown(kShift_code)) {
        return;
    }
    const tReplay_layout& l = gReplay_layouts[gScreen_layout_index == 0 ? 0 : 1];
    uint32_t colours[4];
    for (int i = 0; i < 4; i++) {
        // An 8-bit screen, or one without a palette, takes the entry number itself as the pixel
        // value.
        colours[i] = gRender_palette != nullptr && gBack_screen->type != BR_PMT_INDEX_8
                         ? PaletteEntryToPixel(gRender_palette, kBar_palette_entries[i])
                         : static_cast<uint32_t>(kBar_palette_entries[i]);
    }
    Draw(kReplay_image_buttons, l.buttons_x, l.buttons_y);
    if (IsMovieExporting()) {
        Draw(kReplay_image_record, l.record_x, l.record_y);
    }
    Draw(ReplayModeImage(), l.mode_x, l.mode_y);
    int x = ReplayProgressX(l.bar_from, l.bar_to, gReplay_time, gReplay.span_start, gReplay.span_end);
    // Both parts meet at x, the filled one ending at x - 1, so they neither overlap nor leave a
    // gap.
    Bar(l.bar_from, x, l.bar_top, colours[0], colours[1]);
    Bar(x, l.bar_to, l.bar_top, colours[2], colours[3]);
    BrPixelmapRectangleFill(gBack_screen, l.bar_from - 1, l.bar_top, 1, kBar_lines, colours[0]);
    BrPixelmapRectangleFill(gBack_screen, l.bar_to, l.bar_top, 1, kBar_lines, colours[0]);
    if (gReplay_controls.camera_text) {
        Draw(kReplay_image_camera, l.camera_x, l.camera_y);
    }
    DrawTexts(l);
    if (IsMovieExporting()) {
        return;
    }
    // The picture shows for 400 ms and hides for 400 ms. Neither it nor the mouse pointer is drawn
    // during an export, which has returned above.
    if ((PDGetMilliseconds() / kBlink_period_ms) % 2 == 0) {
        Draw(kReplay_image_replay, l.replay_x, l.replay_y);
    }
    DrawMousePointer();
}
