// The on-screen list pickers of the edit modes, chiefly the joystick button
// map: a tinted panel with 22 head-up rows over the race view.
#ifndef PLATFORM_JOYSTICK_PICKERS_H
#define PLATFORM_JOYSTICK_PICKERS_H

#include <cstddef>

#include "kit/actor.h"

enum {
    kPicker_rows = 22,
    kPicker_page_move = 21,
    kPicker_entry_name_size = 41,  // 40 characters and the terminator
    kPicker_first_row_kind = 16,   // head-up kinds 16..37 are the rows
    kPicker_row_x = 10,
    kPicker_first_row_y = 120,
    kPicker_row_step = 10,
    kPicker_key_wait_ms = 100
};

struct tPicker_entry {
    char name[kPicker_entry_name_size];
    tPicker_entry* next;
};

// A list with its visible window of kPicker_rows rows.
struct tPicker_list {
    tPicker_entry* first;
    tPicker_entry* first_visible;
    int first_visible_index;
    int count;
    int selected_index;
    tPicker_entry* selected;
};

// Adds an entry at the end (the name cut to 40 characters); 0 when it
// cannot be allocated (the list stays as it was).
int AddPickerEntry(tPicker_list* list, const char* name);
// Moves the selection by delta entries (as far as the list goes) and the
// visible window with it; near the end the window shows the last page.
void MovePickerSelection(tPicker_list* list, int delta);
void FreePickerList(tPicker_list* list);

// The tinted panel behind a picker, made the first time and hung under the
// overlay root; the actor.
br_actor* ShowPickerPanel(float x, float y, float width, float height);
void HidePickerPanel();

// Opens or closes the button-map picker.
void ToggleNamedItemPicker();
int NamedItemPickerIsOpen();
// The picker's per-frame work: keys, then its rows (emptied while closed).
void RunNamedItemPicker();
// Text and head-up font of visible row (0..21) of the button-map picker;
// 0 for a row without an entry.
int NamedItemPickerRow(int row, char* text, size_t size, int* font);
// Unmaps every button of the selected action, or cancels the wait for a
// button (Delete); marks the selected action as waiting (Insert).
void NamedItemPickerDelete();
void NamedItemPickerInsert();
// The button-map picker's list (for the key commands and tests).
tPicker_list* NamedItemPickerList();
int NamedItemPickerWaitingRow();

// Closes the picker and forgets the panel and the list (tests).
void JoystickPickersResetForTests();

#endif
