// Head-up messages: slot placement, the kind-4 queue, flashing, the big
// sliding messages, the text table and the credit and time awards.
#include "game/headup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cars/car.h"
#include "game/frame_render.h"
#include "game/game_flow.h"
#include "game/headup_models.h"
#include "game/race_setup.h"
#include "kit/diag.h"
#include "network/network.h"
#include "platform/data_files.h"
#include "platform/game_clock.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/poly_fonts.h"
#include "platform/screen_modes.h"
#include "platform/text_fields.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/race_options.h"
#include "race/race_state.h"

// Messages live in a fixed set of slots, and a new message takes over the slot already showing its
// kind, so a kind holds one slot at a time. The placing functions fill a slot with text, font,
// layout and timing, and DrawHeadups runs once per drawn frame to release a waiting notice, adjust
// positions, expire, flash, slide and draw. Notices that come too close together wait in a queue
// first. The credit and time awards use the same slots and keep running totals beside them.
// InitHeadups must have freed the slots and loaded the text table before the text entries can be
// shown.
tHeadup_slot gHeadup_slots[kHeadup_slot_count];
// Oldest entry at index 0; only the first gHeadup_queue_count entries hold messages.
tQueued_headup gHeadup_queue[kHeadup_queue_capacity];
int gHeadup_queue_count = 0;
tHeadup_text_entry gHeadup_text_entries[kHeadup_entry_capacity];
int gHeadup_text_entry_count = 0;
// Seconds awarded, newest first; ResetHeadups zeroes it.
int gTime_award_history[kTime_award_history];

namespace {

// Taken from PDGetMilliseconds, not from the game clock, so it may only be compared with that
// clock.
uint32_t gLast_kind_4_time = 0;
int gKind_4_placed = 0;  // the first kind-4 message of a race never waits
int gBig_message_number = -1;
int gBig_message_slot = -1;
uint32_t gBig_message_time = 0;
// The slot of the last award, or -1 when that award was queued or found no slot. AwardContinues
// needs it to be valid before a total carries on.
int gCredit_award_slot = -1;
int gCredit_award_total = 0;
uint32_t gCredit_award_time = 0;
int gTime_award_slot = -1;
int gTime_award_total = 0;
uint32_t gTime_award_time = 0;

enum { kRace_time_kind = 7, kBig_message_kind = 6, kNotice_kind = 4, kTime_award_kind = 11 };
// The slide speed is in pixels per second: MoveBigMessage multiplies it by the frame time in
// milliseconds and divides by 1000.
enum { kBig_slide_speed = 325, kBig_hold_ms = 1000, kStack_gap = 2 };

bool SlotValid(int slot) { return slot >= 0 && slot < kHeadup_slot_count; }

// Font argument f names record -f; anything else the first record.
const tPixelmap_font* HeadupFont(int font) {
    // Fonts are passed as negative numbers: -4 picks record 4, while 3 becomes -3, fails the range
    // test and falls back to record 0.
    int index = -font;
    if (index < 0 || index >= kPixelmap_font_count) {
        index = 0;
    }
    return &gPixelmap_fonts[index];
}

// The layout values of a kind in the current set; kinds past the table (the
// picker lines) take zeros: left-justified at the origin, not following the
// view offset.
tHeadup_item LayoutOfKind(int kind) {
    tHeadup_item item = {};
    int set = gHeadup_layout_set != 0 ? 1 : 0;
    // With no car spec set, the zeros stand, so a message can still be placed before a car is
    // loaded.
    if (gSelf_car_spec != nullptr && kind >= 0 && kind < kHeadup_layout_items) {
        item = gSelf_car_spec->headup_layouts[set].items[kind];
    }
    return item;
}

// The first slot of the kind, else the last free one; -1 when neither.
int ChooseSlot(int kind) {
    int free_slot = -1;
    for (int i = 0; i < kHeadup_slot_count; i++) {
        if (gHeadup_slots[i].kind == kind && gHeadup_slots[i].state != eHeadup_free) {
            return i;
        }
        if (gHeadup_slots[i].state == eHeadup_free) {
            // The scan goes on after a free slot is found, because a later slot may already hold
            // this kind and must win.
            free_slot = i;
        }
    }
    return free_slot;
}

// Rewrites the position from the layout, which also undoes any shift made to the slot's previous
// message by the move functions or by notice stacking.
void ApplyLayout(tHeadup_slot* slot, int kind) {
    tHeadup_item item = LayoutOfKind(kind);
    slot->base_x = item.numbers[0];
    slot->y = item.numbers[1];
    slot->justification = item.justification;
    slot->follows_view_offset = item.second_flag;
    slot->kind = kind;
}

// A duration of 0 leaves end_time at 0, which DrawHeadups reads as "no end". The flash rate is in
// toggles per second: 4 gives a period of 250 ms, and 0 turns flashing off. A nonzero rate above
// 1000 also divides down to 0 and so doesn't flash.
void SetTiming(tHeadup_slot* slot, int flash_rate, int duration) {
    slot->flash_period = flash_rate != 0 ? 1000 / flash_rate : 0;
    slot->flash_phase = 0;
    // A stamp of 0 lies far behind the clock, so the first draw normally toggles the phase from 0
    // to 1 and the message starts out visible.
    slot->flash_stamp = 0;
    slot->end_time = duration != 0 ? GameClockMs() + static_cast<uint32_t>(duration) : 0;
}

void QueueKind4(int flash_rate, int duration, int font, const char* text) {
    // A full queue drops its oldest entry to make room, so the newest notices survive.
    if (gHeadup_queue_count >= kHeadup_queue_capacity) {
        std::memmove(&gHeadup_queue[0], &gHeadup_queue[1], sizeof(gHeadup_queue[0]) * (kHeadup_queue_capacity - 1));
        gHeadup_queue_count = kHeadup_queue_capacity - 1;
    }
    tQueued_headup* entry = &gHeadup_queue[gHeadup_queue_count++];
    entry->flash_rate = flash_rate;
    entry->duration = duration;
    entry->font = font;
    CopyTextField(entry->text, sizeof(entry->text), text);
}

// The kind of -1 keeps a free slot from matching a real kind. The other fields keep their old
// values, so whoever fills the slot next must set those its state uses.
void FreeSlot(tHeadup_slot* slot) {
    slot->state = eHeadup_free;
    slot->kind = -1;
    slot->text[0] = 0;
}

// Slides a big message; 0 when it has slid out and the slot is freed.
int MoveBigMessage(tHeadup_slot* slot) {
    // At 325 pixels per second a 40 ms frame gives 40 * 325 / 1000 = 13 pixels; the division drops
    // the fraction.
    int step = static_cast<int>(gFrame_time * kBig_slide_speed / 1000);
    uint32_t now = GameClockMs();
    switch (slot->phase) {
    case 0:
        slot->slide_offset -= step;
        // The step seldom lands exactly on 0, so the offset is clamped to rest the message at its
        // base position before the hold begins.
        if (slot->slide_offset <= 0) {
            slot->slide_offset = 0;
            slot->phase = 1;
            slot->phase_start = now;
        }
        break;
    case 1:
        // The hold is timed by the game clock from phase_start, so phase 0 has to stamp it when
        // the slide-in ends.
        if (now - slot->phase_start > kBig_hold_ms) {
            slot->phase = 2;
            slot->phase_start = now;
        }
        break;
    // Sliding out continues in the same direction, with the offset going negative until it reaches
    // slide_end.
    default:
        slot->slide_offset -= step;
        if (slot->slide_offset <= slot->slide_end) {
            FreeSlot(slot);
            return 0;
        }
        break;
    }
    return 1;
}

// The head-up layer never loads fonts itself (that is the start-up's and
// the menus' work): a font not loaded yet draws nothing and measures 0.
bool FontSlotLoaded(int slot) { return slot >= 0 && slot < kPoly_font_slot_count && gPoly_fonts[slot].loaded; }

int MeasurePolyText(int slot, const char* text) {
    if (text[0] == 0 || !FontSlotLoaded(slot)) {
        return 0;
    }
    return GetPolyFontTextWidth(slot, text);
}

// Text entries and big messages name their poly font directly; the other states carry a pixelmap
// font that has to be mapped to its poly font slot.
int FontSlotOf(const tHeadup_slot* slot) {
    return slot->state == eHeadup_text_entry || slot->state == eHeadup_big ? slot->poly_font
                                                                           : SlotOfPixelmapFont(slot->font);
}

int LineHeight(const tHeadup_slot* slot) {
    int font_slot = FontSlotOf(slot);
    return FontSlotLoaded(font_slot) ? GetPolyFontHeight(font_slot) : 0;
}

bool Showing(const tHeadup_slot& slot) { return slot.state != eHeadup_free && slot.text[0] != 0; }

// A notice on the line of a big message moves just below it for the rest of
// its time, so that the two stack instead of drawing over each other.
void StackNoticesBelowBigMessages() {
    for (const tHeadup_slot& big : gHeadup_slots) {
        if (!Showing(big) || big.kind != kBig_message_kind) {
            continue;
        }
        int bottom = big.y + LineHeight(&big);
        for (tHeadup_slot& notice : gHeadup_slots) {
            // The two lines overlap when each starts above the other's bottom. With a big message
            // at y 100 and 30 high, a notice at y 110 moves to 132. From then on it no longer
            // overlaps, so later frames leave it there.
            if (Showing(notice) && notice.kind == kNotice_kind && notice.y < bottom &&
                notice.y + LineHeight(&notice) > big.y) {
                notice.y = bottom + kStack_gap;
            }
        }
    }
}

void DrawSlot(const tHeadup_slot* slot) {
    int font_slot = FontSlotOf(slot);
    if (!FontSlotLoaded(font_slot)) {
        return;
    }
    int dx = slot->follows_view_offset ? gView_offset_x : 0;
    int dy = slot->follows_view_offset ? gView_offset_y : 0;
    switch (slot->state) {
    case eHeadup_plain: {
        // Plain messages of these kinds are drawn only at detail levels 2 and 5. At other levels
        // they keep their slot and text, so they reappear when the level changes.
        int standing = slot->kind == 1 || slot->kind == 2 || slot->kind == 8 || slot->kind == 12;
        if (standing && gHeadup_detail_level != 2 && gHeadup_detail_level != 5) {
            return;
        }
        if (slot->switch_bytes) {
            DrawTextWithFontSwitches(slot->x + dx, slot->y + dy, slot->font, slot->text);
        } else {
            DrawTextInFont(slot->x + dx, slot->y + dy, slot->font, slot->text);
        }
        break;
    }
    case eHeadup_text_entry:
        // The offset is how far the text's start lies left of where the
        // justification puts it: a centred entry centres on base x, a left
        // one starts there, a right one ends there.
        DrawPolyFontText(slot->text,
                         slot->base_x - slot->slide_offset + MeasurePolyText(slot->poly_font, slot->text) / 2 + dx,
                         slot->y + dy, slot->poly_font, kAlign_centre, 1);
        break;
    case eHeadup_big:
        DrawPolyFontText(slot->text, slot->base_x + slot->slide_offset + dx, slot->y + dy, slot->poly_font,
                         kAlign_centre, 1);
        break;
    case eHeadup_boxed: {
        // The box leaves a tenth of the screen free on either side: on a 640 wide screen it runs
        // from 64 to 576. The slot's own x plays no part here, only its y.
        int width = gScreen_layout != nullptr ? gScreen_layout->width : 640;
        DrawTextInFontKind(slot->font, slot->text, width / 10 + dx, slot->y + dy, width * 9 / 10 + dx, 1);
        break;
    }
    default: break;
    }
}

// The race-time line moves with the head-up detail level.
void AnchorRaceTimeLine() {
    for (tHeadup_slot& slot : gHeadup_slots) {
        if (slot.state == eHeadup_free || slot.kind != kRace_time_kind) {
            continue;
        }
        int base_x = gHeadup_detail_level == 0 || gHeadup_detail_level == 3 ? 634 : 389;
        int y = gHeadup_detail_level == 0 || gHeadup_detail_level == 3 ? 2 : 13;
        // x and right_edge move by the change in base_x, which keeps the justified text aligned
        // without measuring it again: going from 634 to 389 shifts both by -245. Once base_x is
        // updated the difference is 0, so running this every frame is harmless.
        slot.x += base_x - slot.base_x;
        slot.right_edge += base_x - slot.base_x;
        slot.base_x = base_x;
        slot.y = y;
        return;
    }
}

// The width must come from the same routine family that DrawSlot will use, so text with font
// switch bytes is measured by the switch-aware function.
int MeasureText(const tPixelmap_font* font, const char* text, int switch_bytes) {
    if (text[0] == 0 || !FontSlotLoaded(SlotOfPixelmapFont(font))) {
        return 0;
    }
    return switch_bytes ? GetTextWidthWithFontSwitches(font, text) : GetTextWidthInFont(font, text);
}

// A recent award's slot and time: the running total goes on.
bool AwardContinues(int slot, uint32_t time) { return slot >= 0 && GameClockMs() - time < kHeadup_award_window; }

}  // namespace

void InitHeadups() {
    for (tHeadup_slot& slot : gHeadup_slots) {
        FreeSlot(&slot);
    }
    LoadHeadupImages();
    LoadHeadupTextEntries();
}

void LoadHeadupTextEntries() {
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, "SCROLLERS.TXT");
    tFile_handle file = WRfopen(path, "rt");
    if (file == 0) {
        BrFailure("Couldn't open %s", path);
        return;
    }
    // The first value in the file is the number of entries; it is checked against the table's
    // capacity before anything is stored.
    int count = ReadLineInt(file);
    if (count < 0 || count > kHeadup_entry_capacity) {
        PackedFile_Close(file);
        BrFailure("Error - Too many Headup messages %s", path);
        return;
    }
    gHeadup_text_entry_count = 0;
    for (int i = 0; i < count; i++) {
        char line[kText_line_capacity];
        if (GetNextTextLine(file, line) == nullptr) {
            PackedFile_Close(file);
            BrFailure("Error - Headup messages cut short %s", path);
            return;
        }
        // strtok_r treats a run of separators as one and ends the text at a space, tab, comma or
        // slash. Spaces inside a message are therefore written as underscores and turned back
        // below: "0,2,WELL_DONE" gives font kind 0, poly font 2 and "WELL DONE".
        const char* separators = "\t ,/";
        char* rest = nullptr;
        char* font_kind = strtok_r(line, separators, &rest);
        char* poly_font = strtok_r(nullptr, separators, &rest);
        char* text = strtok_r(nullptr, separators, &rest);
        // A missing field becomes -1 so that the range check rejects it; atoi turns a field
        // without digits into 0, which passes.
        int kind = font_kind != nullptr ? std::atoi(font_kind) : -1;
        int slot = poly_font != nullptr ? std::atoi(poly_font) : -1;
        // A font outside the tables would draw from memory past them.
        if (kind < 0 || kind >= kPixelmap_font_count || slot < 0 || slot >= kPoly_font_slot_count) {
            PackedFile_Close(file);
            BrFailure("Error - Bad Headup message font in %s", path);
            return;
        }
        tHeadup_text_entry* entry = &gHeadup_text_entries[i];
        entry->font_kind = kind;
        entry->poly_font = slot;
        CopyTextField(entry->text, sizeof(entry->text), text != nullptr ? text : "");
        for (char* c = entry->text; *c != 0; c++) {
            if (*c == '_') {
                *c = ' ';
            }
        }
        // The count grows with each finished entry, so if a later line fails, the entries already
        // read stay usable and none beyond them can be reached.
        gHeadup_text_entry_count = i + 1;
    }
    PackedFile_Close(file);
}

// Clears what must not carry over between races: slots, queue, award totals and the notice
// spacing. The loaded text entries stay.
void ResetHeadups() {
    for (tHeadup_slot& slot : gHeadup_slots) {
        FreeSlot(&slot);
    }
    gBig_message_number = -1;
    gBig_message_slot = -1;
    gBig_message_time = 0;
    gCredit_award_slot = -1;
    gCredit_award_time = 0;
    gCredit_award_total = 0;
    gTime_award_slot = -1;
    gTime_award_time = 0;
    gTime_award_total = 0;
    std::memset(gTime_award_history, 0, sizeof(gTime_award_history));
    gHeadup_queue_count = 0;
    gLast_kind_4_time = 0;
    gKind_4_placed = 0;
}

// Returns the slot used, or -1 when the message was queued or no slot was free, so callers have to
// check the result before using it as an index.
int PlaceHeadupMessage(int kind, int flash_rate, int duration, int font, const char* text, int may_queue) {
    uint32_t clock = PDGetMilliseconds();
    // Only notices wait, and only while the last one was placed less than the spacing ago.
    if (may_queue && kind == kNotice_kind && gKind_4_placed && clock - gLast_kind_4_time < kHeadup_kind_4_spacing) {
        QueueKind4(flash_rate, duration, font, text);
        return -1;
    }
    int index = ChooseSlot(kind);
    if (index < 0) {
        return -1;
    }
    if (kind == kNotice_kind) {
        // Stamped only once a slot has been found, so a notice that could not be placed doesn't
        // hold back the next one.
        gLast_kind_4_time = clock;
        gKind_4_placed = 1;
    }
    tHeadup_slot* slot = &gHeadup_slots[index];
    ApplyLayout(slot, kind);
    slot->state = kind == kNotice_kind ? eHeadup_boxed : eHeadup_plain;
    slot->font = HeadupFont(font);
    CopyTextField(slot->text, sizeof(slot->text), text);
    // Needs the state, font, text and layout set above, since it measures the text and picks x
    // from them.
    LayoutHeadupSlot(index);
    SetTiming(slot, flash_rate, duration);
    return index;
}

int ShowHeadupMessage(int kind, int flash_rate, int duration, int font, const char* text) {
    return PlaceHeadupMessage(kind, flash_rate, duration, font, text, 1);
}

int ShowHeadupTextEntry(int kind, int flash_rate, int duration, int entry) {
    if (entry < 0 || entry >= gHeadup_text_entry_count) {
        return -1;
    }
    int index = ChooseSlot(kind);
    if (index < 0) {
        return -1;
    }
    const tHeadup_text_entry* source = &gHeadup_text_entries[entry];
    tHeadup_slot* slot = &gHeadup_slots[index];
    ApplyLayout(slot, kind);
    slot->state = eHeadup_text_entry;
    SetTiming(slot, flash_rate, duration);
    CopyTextField(slot->text, sizeof(slot->text), source->text);
    slot->poly_font = source->poly_font;
    slot->font = &gPixelmap_fonts[source->font_kind];
    int width = MeasurePolyText(slot->poly_font, slot->text);
    // DrawSlot draws centred on base_x - slide_offset + width / 2. With a width of 100 and base_x
    // 320, offset 0 centres at 370 so the text starts at 320; offset 100 centres at 270 so it ends
    // at 320; offset 50 centres on 320 itself.
    switch (slot->justification) {
    case 0:
        slot->slide_offset = 0;
        slot->slide_end = -width;
        break;
    case 1:
        slot->slide_offset = width;
        slot->slide_end = 0;
        break;
    default:
        slot->slide_offset = width / 2;
        slot->slide_end = -width / 2;
        break;
    }
    return index;
}

void ShowBigHeadupMessage(int n) {
    if (gMap_mode == 2) {
        return;
    }
    uint32_t now = GameClockMs();
    // A higher-numbered message still within its time is not interrupted by a lower one; an equal
    // or higher number replaces it and restarts the slide.
    if (gBig_message_number >= 0 && now - gBig_message_time <= kHeadup_big_message_ms && gBig_message_number > n) {
        return;
    }
    // Big message n uses text entry n + 10, so n = 0 shows entry 10. A number past the loaded
    // entries returns -1 and changes nothing.
    int index = ShowHeadupTextEntry(kBig_message_kind, 0, kHeadup_big_message_ms, n + 10);
    if (index < 0) {
        return;
    }
    gBig_message_number = n;
    gBig_message_slot = index;
    gBig_message_time = now;
    tHeadup_slot* slot = &gHeadup_slots[index];
    // This has to follow ShowHeadupTextEntry, which sets the text entry state and its own offsets.
    // For a big message slide_offset is added to base_x rather than subtracted, so the offsets are
    // worked out anew below.
    slot->state = eHeadup_big;
    slot->phase = 0;
    slot->phase_start = now;
    int h = (gScreen_layout != nullptr ? gScreen_layout->width : 640) / 2;
    int w = MeasurePolyText(slot->poly_font, slot->text);
    switch (slot->justification) {
    case 0:
        slot->slide_offset = h;
        slot->slide_end = -w;
        break;
    case 1:
        slot->slide_offset = w + h;
        slot->slide_end = h;
        break;
    default:
        // For a centred message, half the screen plus half the text puts it just past the edge
        // when base_x is mid-screen. On a 640 wide screen with text 200 wide it slides from +420
        // to 0, holds, then goes on to -420.
        slot->slide_offset = h + w / 2;
        slot->slide_end = -(h + w / 2);
        break;
    }
}

// Stopping at the first match is enough because ChooseSlot never gives a kind a second slot while
// it still holds one.
void ClearHeadupSlotOfKind(int kind) {
    for (tHeadup_slot& slot : gHeadup_slots) {
        if (slot.state != eHeadup_free && slot.kind == kind) {
            FreeSlot(&slot);
            return;
        }
    }
}

// Measures again because centred and right-justified text has to shift when its width changes. The
// end time and flashing are left as they were.
void SetHeadupSlotText(int slot, const char* text) {
    if (!SlotValid(slot)) {
        return;
    }
    CopyTextField(gHeadup_slots[slot].text, sizeof(gHeadup_slots[slot].text), text);
    LayoutHeadupSlot(slot);
}

// Changes the font only; x and right_edge keep their values until the slot is laid out again.
void SetHeadupSlotFont(int slot, int font) {
    if (SlotValid(slot)) {
        gHeadup_slots[slot].font = HeadupFont(font);
    }
}

void SetHeadupSlotCoords(int slot, int x, int y) {
    if (!SlotValid(slot)) {
        return;
    }
    tHeadup_slot* s = &gHeadup_slots[slot];
    // right_edge is moved by the change in x, so this must come before x is overwritten.
    s->right_edge += x - s->x;
    s->x = x;
    s->base_x = x;
    s->y = y;
    // The given x is the left edge, so the slot becomes left-justified; otherwise the next layout
    // would move the text away from it.
    s->justification = 0;
}

// Unlike SetHeadupSlotCoords this keeps the justification: base_x is the anchor, and the text
// moves along with it.
void MoveHeadupSlot(int slot, int base_x, int y) {
    if (!SlotValid(slot)) {
        return;
    }
    tHeadup_slot* s = &gHeadup_slots[slot];
    s->x += base_x - s->base_x;
    s->right_edge += base_x - s->base_x;
    s->base_x = base_x;
    s->y = y;
}

// Turns the anchor and justification into the left and right edges. With base_x 320 and a text 100
// wide, left gives x 320, right gives 220 and centred gives 270. Returns the width, or 0 for a bad
// index or a state that isn't measured here.
int LayoutHeadupSlot(int index) {
    if (!SlotValid(index)) {
        return 0;
    }
    tHeadup_slot* slot = &gHeadup_slots[index];
    int width = 0;
    if (slot->state == eHeadup_plain || slot->state == eHeadup_text_entry) {
        slot->switch_bytes = 0;
        for (const char* c = slot->text; *c != 0; c++) {
            // The cast matters where char is signed: high byte values would come out negative and
            // never reach the switch range.
            if (static_cast<unsigned char>(*c) >= kFont_switch_first) {
                slot->switch_bytes = 1;
                break;
            }
        }
        width = MeasureText(slot->font, slot->text, slot->switch_bytes);
        switch (slot->justification) {
        case 0: slot->x = slot->base_x; break;
        case 1: slot->x = slot->base_x - width; break;
        default: slot->x = slot->base_x - width / 2; break;
        }
    }
    slot->right_edge = slot->x + width;
    return width;
}

// Expiry compares with the time passed in, which must be on the same clock as GameClockMs since
// SetTiming builds end_time from it. Flashing and notice spacing run on PDGetMilliseconds instead.
void DrawHeadups(uint32_t now) {
    if (gNet_mode != 0) {
        RefreshNetHeadup();
    }
    uint32_t clock = PDGetMilliseconds();
    // At most one waiting notice is released per call; placing it restarts the spacing for the
    // next.
    if (gHeadup_queue_count > 0 && gKind_4_placed && clock - gLast_kind_4_time >= kHeadup_kind_4_spacing) {
        // Copied out first, because the shift below overwrites entry 0.
        tQueued_headup first = gHeadup_queue[0];
        gHeadup_queue_count--;
        std::memmove(&gHeadup_queue[0], &gHeadup_queue[1], sizeof(gHeadup_queue[0]) * gHeadup_queue_count);
        // The spacing has passed, so the entry cannot be queued again.
        PlaceHeadupMessage(kNotice_kind, first.flash_rate, first.duration, first.font, first.text, 0);
    }
    // Both adjustments come after the queue release and before drawing, so a notice released in
    // this frame is already stacked when it first appears.
    AnchorRaceTimeLine();
    StackNoticesBelowBigMessages();
    for (tHeadup_slot& slot : gHeadup_slots) {
        if (slot.state == eHeadup_free) {
            continue;
        }
        // Tested before expiry, so a plain or boxed slot with empty text keeps its slot past its
        // end time, ready for new text.
        if ((slot.state == eHeadup_plain || slot.state == eHeadup_boxed) && slot.text[0] == 0) {
            continue;
        }
        // A big message is exempt from the end time; MoveBigMessage frees it once it has slid out.
        if (slot.state != eHeadup_big && slot.end_time != 0 && slot.end_time <= now) {
            FreeSlot(&slot);
            continue;
        }
        if (slot.flash_period != 0) {
            if (clock - slot.flash_stamp > static_cast<uint32_t>(slot.flash_period)) {
                slot.flash_phase = !slot.flash_phase;
                slot.flash_stamp = clock;
            }
            if (!slot.flash_phase) {
                continue;
            }
        }
        // The slide advances once per call, and a return of 0 means the slot has just been freed
        // and must not be drawn.
        if (slot.state == eHeadup_big && !MoveBigMessage(&slot)) {
            continue;
        }
        DrawSlot(&slot);
    }
}

void AwardCreditsWithLabel(int amount, const char* label) {
    if (gRace_over_time != 0 || amount == 0) {
        return;
    }
    if (gNet_credit_multiplier != 0) {
        // Applied before the total is formed, so the message shows the amounts actually credited.
        amount *= gNet_credit_multiplier;
    }
    // Awards that follow within the window add up in one message: 200 and then 300 reads as 500,
    // while gCredits still receives only the new amount each time.
    int total = AwardContinues(gCredit_award_slot, gCredit_award_time) ? amount + gCredit_award_total : amount;
    char text[kText_capacity];
    // A total of exactly 0 (a gain and an equal loss) reads as no change.
    if (total > 1) {
        std::snprintf(text, sizeof(text), "%s%d %s", label, total, GetGameText(12));
    } else if (total == 1) {
        std::snprintf(text, sizeof(text), "%s1 %s", label, GetGameText(13));
    } else if (total < -1) {
        // The minus sign is replaced by a word from the text table, so the number itself is
        // printed as positive.
        std::snprintf(text, sizeof(text), "%s%s %d %s", label, GetGameText(14), -total, GetGameText(12));
    } else if (total == -1) {
        std::snprintf(text, sizeof(text), "%s%s 1 %s", label, GetGameText(14), GetGameText(13));
    } else {
        std::snprintf(text, sizeof(text), "%s0 %s", label, GetGameText(12));
    }
    // The credits change whether or not the message finds a slot.
    gCredits += amount;
    gCredit_award_total = total;
    gCredit_award_slot = PlaceHeadupMessage(kNotice_kind, 0, kHeadup_award_window, -4, text, 1);
    gCredit_award_time = GameClockMs();
}

void AwardCredits(int amount) { AwardCreditsWithLabel(amount, ""); }

// Rounds a positive amount to the nearest hundred: 149 becomes 199 - 99 = 100, 150 becomes 200,
// and 30 becomes 0, which AwardCredits ignores.
void AwardCreditsRounded(int amount) { AwardCredits(amount + 50 - (amount + 50) % 100); }

// Credits never stay below 0 here. Spending 500 out of 300 empties them and returns -200, the
// uncovered part as a negative number; 0 means the amount was covered.
int SpendCredits(int amount) {
    gCredits -= amount;
    if (gCredits < 0) {
        int shortfall = gCredits;
        gCredits = 0;
        return shortfall;
    }
    return 0;
}

void AwardTime(int seconds) {
    if (gRace_over_time != 0 || gTimer_frozen || gNet_mode != 0 || seconds == 0) {
        return;
    }
    // Shifts the history back by one, dropping the oldest award, to free index 0 for the new one.
    std::memmove(&gTime_award_history[1], &gTime_award_history[0],
                 sizeof(gTime_award_history[0]) * (kTime_award_history - 1));
    gTime_award_history[0] = seconds;
    int total = AwardContinues(gTime_award_slot, gTime_award_time) ? seconds + gTime_award_total : seconds;
    // Time left is in milliseconds, and only the new seconds are added; the running total serves
    // the message alone.
    gRace_time_left += seconds * 1000;
    char time[16];
    FormatRaceTime(time, total * 1000, 0, 0, 0);
    char text[24];
    std::snprintf(text, sizeof(text), "+%s", time);
    gTime_award_total = total;
    gTime_award_slot = PlaceHeadupMessage(kTime_award_kind, 0, kHeadup_award_window, -2, text, 1);
    gTime_award_time = GameClockMs();
}

// Rounds a positive time to the nearest five seconds: 7 gives 7 - 4 + 2 = 5, 8 gives 8 - 0 + 2 =
// 10, and 2 gives 0, which AwardTime ignores.
void AwardTimeRounded(int seconds) { AwardTime(seconds - (seconds + 2) % 5 + 2); }
