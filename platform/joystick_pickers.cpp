// The edit modes' list pickers: the tinted panel, the list movement and the
// joystick button-map picker.
#include "platform/joystick_pickers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/host.h"
#include "kit/material.h"
#include "kit/model.h"
#include "platform/draw_2d.h"
#include "platform/game_hooks.h"
#include "platform/joystick_config.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/shared_records.h"

namespace {

enum {
    kKey_insert = 64,
    kKey_delete = 65,
    kKey_home = 66,
    kKey_end = 67,
    kKey_page_up = 68,
    kKey_page_down = 69,
    kFont_selected = -1,
    kFont_row = -2,
    kFont_waiting = -3
};

// Half opacity and blending: 128 in 16.16 fixed point.
br_token_value kPanel_tokens[] = {{BRT_BLEND_B, 1}, {BRT_OPACITY_X, 0x800000}, {BRT_NONE, 0}};
const br_scalar kPanel_depth = -1.01f;

// These three are set together or all null: MakePanel undoes a partial allocation, and the reset
// clears them as one.
br_actor* gPanel_actor = nullptr;
br_model* gPanel_model = nullptr;
br_material* gPanel_material = nullptr;

tPicker_list gButton_list;
int gButton_list_filled = 0;
int gButton_picker_open = 0;
// An index into the whole list, not a row on the screen; -1 while no action waits for its button.
int gWaiting_row = -1;
int gRow_slots[kPicker_rows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Gives null past the end, but the first entry for a negative index.
tPicker_entry* EntryAt(const tPicker_list* list, int index) {
    tPicker_entry* entry = list->first;
    for (int i = 0; entry != nullptr && i < index; i++) entry = entry->next;
    return entry;
}

br_actor* MakePanel(float x, float y, float width, float height) {
    gPanel_material = BrMaterialAllocate("Acc Poly Mat");
    gPanel_model = BrModelAllocate("Tint Poly", 4, 2);
    gPanel_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    if (gPanel_material == nullptr || gPanel_model == nullptr || gPanel_actor == nullptr) {
        if (gPanel_actor) BrActorFree(gPanel_actor);
        if (gPanel_model) BrModelFree(gPanel_model);
        if (gPanel_material) BrMaterialFree(gPanel_material);
        gPanel_actor = nullptr;
        gPanel_model = nullptr;
        gPanel_material = nullptr;
        return nullptr;
    }
    gPanel_material->opacity = 128;
    gPanel_material->flags = BR_MATF_ALWAYS_VISIBLE;
    gPanel_material->extra_prim = kPanel_tokens;
    BrMaterialUpdate(gPanel_material, BR_MATU_ALL);
    // With 8, 118, 130 and 224 the quad spans x 8..138 and y 118..342; its two triangles share the
    // diagonal from corner 0 to corner 2.
    const float corners[4][2] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    for (int i = 0; i < 4; i++) BrVector3Set(&gPanel_model->vertices[i].p, corners[i][0], corners[i][1], kPanel_depth);
    const br_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; f++) {
        std::copy(faces[f], faces[f] + 3, gPanel_model->faces[f].vertices);
        gPanel_model->faces[f].material = gPanel_material;
    }
    BrModelUpdate(gPanel_model, BR_MODU_ALL);
    gPanel_actor->model = gPanel_model;
    gPanel_actor->material = gPanel_material;
    return gPanel_actor;
}

// Sleeps until ms have passed since start (the platform clock).
void WaitSince(uint32_t start, uint32_t ms) {
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it is 32.
    // The loop asks the clock again after each sleep, since a sleep may end early.
    for (uint32_t waited; (waited = PDGetMilliseconds() - start) < ms;) {
        HostSleep(ms - waited);
    }
}

// Home and End step one entry (then wait out the frame's 100 ms), Page Up
// and Page Down a page (then wait for the key's release).
void MoveByKeys(tPicker_list* list, uint32_t start) {
    if (KeyIsDown(kKey_home)) {
        MovePickerSelection(list, -1);
        WaitSince(start, kPicker_key_wait_ms);
    } else if (KeyIsDown(kKey_end)) {
        MovePickerSelection(list, 1);
        WaitSince(start, kPicker_key_wait_ms);
    } else if (KeyIsDown(kKey_page_up)) {
        MovePickerSelection(list, -kPicker_page_move);
        WaitForInputRelease();
    } else if (KeyIsDown(kKey_page_down)) {
        MovePickerSelection(list, kPicker_page_move);
        WaitForInputRelease();
    }
}

}  // namespace

int AddPickerEntry(tPicker_list* list, const char* name) {
    tPicker_entry* entry = new (std::nothrow) tPicker_entry;
    if (entry == nullptr) return 0;
    std::snprintf(entry->name, sizeof entry->name, "%s", name ? name : "");
    entry->next = nullptr;
    tPicker_entry** link = &list->first;
    while (*link != nullptr) link = &(*link)->next;
    *link = entry;
    // The first entry becomes both the selection and the top of the window, so both pointers are
    // valid whenever count is above 0.
    if (list->count++ == 0) {
        list->selected = entry;
        list->selected_index = 0;
        list->first_visible = entry;
        list->first_visible_index = 0;
    }
    return 1;
}

void MovePickerSelection(tPicker_list* list, int delta) {
    // Without entries the upper bound below would be -1, and std::clamp is undefined when it lies
    // under the lower one.
    if (list->count == 0) return;
    int selected = std::clamp(list->selected_index + delta, 0, list->count - 1);
    int first = list->first_visible_index;
    if (selected < first) first = selected;
    // The window moves just far enough to show the selection: with first 0 and selected 22, 22 >=
    // 0 + 22 gives first 22 - 21 = 1.
    if (selected >= first + kPicker_rows) first = selected - (kPicker_rows - 1);
    // Lists shorter than the window stay at 0; 50 entries allow 50 - 22 = 28 at most.
    first = std::min(first, std::max(list->count - kPicker_rows, 0));
    list->selected_index = selected;
    list->selected = EntryAt(list, selected);
    list->first_visible_index = first;
    list->first_visible = EntryAt(list, first);
}

void FreePickerList(tPicker_list* list) {
    for (tPicker_entry* entry = list->first; entry != nullptr;) {
        tPicker_entry* next = entry->next;
        delete entry;
        entry = next;
    }
    *list = tPicker_list{};
}

// The position and size count only for the call that makes the panel. Without an overlay root it
// is made but not hung, and a later call hangs it; the parent check keeps it from being added
// twice.
br_actor* ShowPickerPanel(float x, float y, float width, float height) {
    if (gPanel_actor == nullptr && MakePanel(x, y, width, height) == nullptr) return nullptr;
    if (gOverlay_root != nullptr && gPanel_actor->parent != gOverlay_root) BrActorAdd(gOverlay_root, gPanel_actor);
    return gPanel_actor;
}

void HidePickerPanel() {
    if (gPanel_actor != nullptr && gPanel_actor->parent != nullptr) BrActorRemove(gPanel_actor);
}

void ToggleNamedItemPicker() {
    if (gButton_picker_open) {
        HidePickerPanel();
        gButton_picker_open = 0;
        return;
    }
    // Every opening asks for the 22 slots again and keeps their numbers for RunNamedItemPicker.
    // Rows sit 10 apart, from 120 to 120 + 21 x 10 = 330, within the panel's 118..342.
    for (int row = 0; row < kPicker_rows; row++) {
        gRow_slots[row] = gGame_hooks.show_headup_message(kPicker_first_row_kind + row, 0, 0, kFont_row, "");
        gGame_hooks.set_headup_slot_coords(gRow_slots[row], kPicker_row_x,
                                           kPicker_first_row_y + kPicker_row_step * row);
    }
    ShowPickerPanel(8.0f, 118.0f, 130.0f, 224.0f);
    // Filled once, so that the selection survives closing and no entry is doubled. The list
    // follows gButton_actions, so an entry's index is the action number that button_map holds.
    if (!gButton_list_filled) {
        gButton_list_filled = 1;
        for (const tButton_action& action : gButton_actions) AddPickerEntry(&gButton_list, action.name);
    }
    gButton_picker_open = 1;
}

int NamedItemPickerIsOpen() { return gButton_picker_open; }

tPicker_list* NamedItemPickerList() { return &gButton_list; }

int NamedItemPickerWaitingRow() { return gWaiting_row; }

void NamedItemPickerDelete() {
    // A pending wait is cancelled first and the map stays as it is; unmapping takes a second call.
    if (gWaiting_row >= 0) {
        gWaiting_row = -1;
        return;
    }
    if (tJoystick_config* config = GetCurrentJoystickConfig()) {
        // Goes through the whole map, also past button_count, since several buttons may hold the
        // same action.
        for (int32_t& entry : config->button_map) {
            if (entry == gButton_list.selected_index) entry = -1;
        }
    }
}

void NamedItemPickerInsert() {
    if (gButton_list.count > 0) gWaiting_row = gButton_list.selected_index;
}

int NamedItemPickerRow(int row, char* text, size_t size, int* font) {
    int index = gButton_list.first_visible_index + row;
    const tPicker_entry* entry = row >= 0 && row < kPicker_rows ? EntryAt(&gButton_list, index) : nullptr;
    if (entry == nullptr) return 0;
    if (index == gWaiting_row) {
        std::snprintf(text, size, "%s      ???", entry->name);
        *font = kFont_waiting;
        return 1;
    }
    *font = index == gButton_list.selected_index ? kFont_selected : kFont_row;
    int button = -1;
    if (const tJoystick_config* config = GetCurrentJoystickConfig()) {
        // Keeps the loop inside button_map whatever count the configuration holds.
        int count = std::clamp(static_cast<int>(config->button_count), 0, static_cast<int>(kJoystick_buttons));
        // Runs downwards and stops at the first match, so the highest button wins: an action on 3
        // and 7 shows #07.
        for (int b = count - 1; b >= 0 && button < 0; b--) {
            if (config->button_map[b] == index) button = b;
        }
    }
    if (button >= 0) {
        std::snprintf(text, size, "%s      #%02d", entry->name, button);
    } else {
        std::snprintf(text, size, "%s", entry->name);
    }
    return 1;
}

void RunNamedItemPicker() {
    if (!gButton_picker_open) {
        for (int slot : gRow_slots) gGame_hooks.set_headup_slot_text(slot, "");
        return;
    }
    uint32_t start = PDGetMilliseconds();
    if (KeyIsDown(kKey_delete)) {
        // Waiting for the release makes one press one action; a held Delete would otherwise cancel
        // the wait in one frame and unmap the buttons in the next.
        NamedItemPickerDelete();
        WaitForInputRelease();
    }
    // While an action waits, Insert and the movement keys are ignored, so the selection stays on
    // it.
    if (gWaiting_row < 0) {
        if (KeyIsDown(kKey_insert)) {
            NamedItemPickerInsert();
            WaitForInputRelease();
        } else {
            MoveByKeys(&gButton_list, start);
        }
    }
    for (int row = 0; row < kPicker_rows; row++) {
        // Room for a 40-character name, six spaces, three characters such as #07 and the
        // terminator: 50 of the 57 bytes.
        char text[kPicker_entry_name_size + 16];
        int font = kFont_row;
        if (NamedItemPickerRow(row, text, sizeof text, &font)) {
            gGame_hooks.set_headup_slot_text(gRow_slots[row], text);
            gGame_hooks.set_headup_slot_font(gRow_slots[row], font);
        } else {
            gGame_hooks.set_headup_slot_text(gRow_slots[row], "");
        }
    }
}

void JoystickPickersResetForTests() {
    if (gPanel_actor != nullptr) BrActorFree(gPanel_actor);
    if (gPanel_model != nullptr) BrModelFree(gPanel_model);
    if (gPanel_material != nullptr) {
        // The tokens are a static array the material does not own, so they are taken off before it
        // is freed.
        gPanel_material->extra_prim = nullptr;
        BrMaterialFree(gPanel_material);
    }
    gPanel_actor = nullptr;
    gPanel_model = nullptr;
    gPanel_material = nullptr;
    FreePickerList(&gButton_list);
    gButton_list_filled = 0;
    gButton_picker_open = 0;
    gWaiting_row = -1;
    std::fill(gRow_slots, gRow_slots + kPicker_rows, -1);
}
