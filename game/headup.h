// Head-up messages over the race view: 37 slots placed by layout kind,
// the kind-4 queue, flashing, the big sliding messages, the text table of
// SCROLLERS.TXT and the credit and time awards.
#ifndef GAME_HEADUP_H
#define GAME_HEADUP_H

#include <cstdint>

#include "platform/shared_records.h"

struct tPixelmap_font;

enum {
    kHeadup_slot_count = 37,
    kHeadup_text_capacity = 252,  // 251 characters and the terminator
    kHeadup_queue_capacity = 4,
    kQueued_text_capacity = 256,
    kHeadup_entry_capacity = 46,
    kHeadup_entry_text_capacity = 128,
    kTime_award_history = 10,
    kHeadup_kind_4_spacing = 1000,  // ms between kind-4 messages
    kHeadup_big_message_ms = 2000,
    kHeadup_award_window = 2000,
};

enum tHeadup_state {
    eHeadup_free = 0,
    eHeadup_plain = 2,
    eHeadup_text_entry = 3,
    eHeadup_big = 4,
    eHeadup_boxed = 5,
};

struct tHeadup_slot {
    int32_t state;
    int32_t x;
    int32_t y;
    int32_t base_x;
    int32_t right_edge;
    int32_t flash_period;  // ms per phase; 0 steady
    int32_t kind;
    int32_t switch_bytes;
    int32_t follows_view_offset;
    int32_t flash_phase;
    uint32_t flash_stamp;   // platform ms
    int32_t justification;  // 0 left, 1 right, 2 centred
    uint32_t end_time;      // game clock ms; 0 stays
    char text[kHeadup_text_capacity];
    const tPixelmap_font* font;
    int32_t poly_font;
    int32_t slide_offset;
    int32_t slide_end;
    int32_t phase;  // big messages: 0 in, 1 holding, 2 out
    uint32_t phase_start;
};

struct tQueued_headup {
    int32_t flash_rate;
    int32_t duration;
    int32_t font;
    char text[kQueued_text_capacity];
};

struct tHeadup_text_entry {
    char text[kHeadup_entry_text_capacity];
    int32_t font_kind;
    int32_t poly_font;
};

extern tHeadup_slot gHeadup_slots[kHeadup_slot_count];
extern tQueued_headup gHeadup_queue[kHeadup_queue_capacity];
extern int gHeadup_queue_count;
extern tHeadup_text_entry gHeadup_text_entries[kHeadup_entry_capacity];
extern int gHeadup_text_entry_count;
extern int gTime_award_history[kTime_award_history];

// Frees every slot, loads the head-up images and reads SCROLLERS.TXT.
void InitHeadups();
// Reads SCROLLERS.TXT of the data directory into the text table.
void LoadHeadupTextEntries();
void ResetHeadups();

// The general entry: a slot, or -1 (queued or none free).
int PlaceHeadupMessage(int kind, int flash_rate, int duration, int font, const char* text, int may_queue);
// Shows text in a slot of the layout kind for duration ms (0 stays) in
// head-up font -font; the slot, or -1 when none is free.
int ShowHeadupMessage(int kind, int flash_rate, int duration, int font, const char* text);
// Shows an entry of the text table (state 3).
int ShowHeadupTextEntry(int kind, int flash_rate, int duration, int entry);
// Text-table entry n + 10 as a big sliding message in kind 6.
void ShowBigHeadupMessage(int n);
void ClearHeadupSlotOfKind(int kind);
// Each ignores a negative slot.
void SetHeadupSlotText(int slot, const char* text);
void SetHeadupSlotFont(int slot, int font);
// Puts the slot's text left-justified at x, y.
void SetHeadupSlotCoords(int slot, int x, int y);
// Moves the anchor, keeping x's distance from it.
void MoveHeadupSlot(int slot, int base_x, int y);
// Places x by the justification; returns the text width.
int LayoutHeadupSlot(int slot);
// Moves, flashes and draws every slot; now is the game clock.
void DrawHeadups(uint32_t now);

void AwardCreditsWithLabel(int amount, const char* label);
void AwardCredits(int amount);
void AwardCreditsRounded(int amount);
// 0, or the (negative) shortfall when there was not enough.
int SpendCredits(int amount);
void AwardTime(int seconds);
void AwardTimeRounded(int seconds);

#endif
