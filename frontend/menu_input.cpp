// The standard per-frame input of a menu: keys and mouse to a selection, a
// choice, a menu switch or an exit code; and the item helpers it shares
// with the group frame and the menus.
#include "frontend/frontend_internal.h"
#include "frontend/interface_screen.h"
#include "game/game_main.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "sound/sound.h"

namespace {

// Turns one frame of keys and mouse into a new selection, a choice, a menu switch or a result for
// the caller. FRONTEND_ProcessMenuInput reads the input first, then moves the selection, then
// looks at Escape and at last at a choice. Selection, exit code and current menu live in
// gFrontend, and gFrontend_mouse_in_use says whether mouse or keys are in charge. The flag below
// keeps the button's state from the last check, so that holding it down chooses once.
int gMouse_was_down = 0;

// Both ends count as rows. Lists after the first are not looked at.
int InFirstScrollList(const tFrontend_menu* menu, int item) {
    return menu->scroll_list_count > 0 && item >= menu->scroll_lists[0].first_row &&
           item <= menu->scroll_lists[0].last_row;
}

void ShowCellPicture(tFrontend_menu* menu, int item, int slot) {
    if (item >= gFrontend.button_count || slot >= gFrontend.picture_count || gFrontend.pictures[slot] == nullptr) {
        return;
    }
    // The pixels are copied into the item's own maps, and only into those of the picture's format.
    // BrMapUpdate then tells the renderer, which could otherwise go on drawing the old pixels.
    for (br_pixelmap* map : gFrontend.buttons[item].maps) {
        if (map != nullptr && map->type == gFrontend.pictures[slot]->type) {
            BrPixelmapCopy(map, gFrontend.pictures[slot]);
            BrMapUpdate(map, BR_MAPU_ALL);
        }
    }
    (void)menu;
}

}  // namespace

void FRONTEND_PollKeys() {
    // Keys let go since the last poll are forgotten, not kept at an older
    // stamp.
    ResetKeyStamps();
    PollKeys();
}

// Reads the stamps of the last poll, so FRONTEND_PollKeys has to come first. Caps lock is left
// out, or its stamp would count as keyboard use and take the mouse out of charge.
int FRONTEND_AnyKeyDown() {
    for (int code = 0; code <= kKey_last_pressable; code++) {
        if (code != kKey_caps_lock && GetKeyStamp(code) != 0) {
            return 1;
        }
    }
    return 0;
}

// The range is tested before the item is read, so callers may pass -1 or the item count. A
// selectable of 0 or below rules an item out.
int FRONTEND_ItemEligible(const tFrontend_menu* menu, int item) {
    return item >= 0 && item < menu->item_count && menu->items[item].selectable > 0 && menu->items[item].visible;
}

// Searches upwards from the item before from, then wraps to the end and comes back down to from
// itself, so a single eligible item finds itself again. With none eligible the answer is 0, which
// need not be an eligible item.
int FRONTEND_LastEligibleItem(tFrontend_menu* menu, int from) {
    for (int i = from - 1; i >= 0; i--) {
        if (FRONTEND_ItemEligible(menu, i)) {
            return i;
        }
    }
    for (int i = menu->item_count - 1; i >= from && i >= 0; i--) {
        if (FRONTEND_ItemEligible(menu, i)) {
            return i;
        }
    }
    return 0;
}

// The mirror of the search above: from -1 begins at item 0, and from is tried last.
int FRONTEND_NextEligibleItem(tFrontend_menu* menu, int from) {
    for (int i = from + 1; i < menu->item_count; i++) {
        if (FRONTEND_ItemEligible(menu, i)) {
            return i;
        }
    }
    for (int i = 0; i <= from && i < menu->item_count; i++) {
        if (FRONTEND_ItemEligible(menu, i)) {
            return i;
        }
    }
    return 0;
}

int FRONTEND_ItemAtPoint(tFrontend_menu* menu, int x, int y) {
    for (int i = 0; i < menu->item_count && i < gFrontend.button_count; i++) {
        int slider_item = 0;
        // In a group menu the three items from a slider's fill_item on can be hit although they
        // may not be eligible, so that the mouse can work the slider.
        if (menu->on_frame == FRONTEND_DoGroupMenuFrame) {
            for (int s = 0; s < gFrontend.slider_count; s++) {
                int first = gFrontend.sliders[s].fill_item;
                slider_item |= i >= first && i < first + 3;
            }
        }
        if (!FRONTEND_ItemEligible(menu, i) && !slider_item) {
            continue;
        }
        const br_model* model = gFrontend.buttons[i].model;
        // The button's corners are the hit area. Model y grows upwards and screen y downwards,
        // hence the minus signs. Edges count, so where two items touch the lower index wins.
        float left = model->vertices[0].p.v[0];
        float right = model->vertices[1].p.v[0];
        float top = -model->vertices[0].p.v[1];
        float bottom = -model->vertices[2].p.v[1];
        if (x >= left && x <= right && y >= top && y <= bottom) {
            return i;
        }
    }
    return -1;
}

void FRONTEND_ChooseItemState(tFrontend_menu* menu) {
    int chosen = gFrontend.selected;
    if (chosen < 0 || chosen >= menu->item_count) {
        return;
    }
    tFrontend_item& item = menu->items[chosen];
    if (item.group != 0) {
        if (item.toggleable) {
            // The chosen item is cleared along with its group, so the flip below always turns it
            // on; choosing it twice does not turn it off.
            for (int i = 0; i < menu->item_count; i++) {
                if (menu->items[i].group == item.group) {
                    menu->items[i].on = 0;
                }
            }
            item.on = !item.on;
            StartSound(gInterface_outlet, kSound_menu_move);
        }
    } else if (item.bar > 0 && item.bar <= menu->bar_count) {
        // Bars are numbered from 1 in an item, 0 being none. With cells 1 to 5 and cell 4 chosen,
        // 1 to 4 are filled, 5 is emptied, and only 4 has on set.
        const tFrontend_bar& bar = menu->bars[item.bar - 1];
        for (int i = bar.first_item; i <= bar.last_item; i++) {
            ShowCellPicture(menu, i, i <= chosen ? kFrontend_filled_cell : kFrontend_empty_cell);
            menu->items[i].on = 0;
        }
        item.on = 1;
    }
}

void FRONTEND_RefreshLists(tFrontend_menu* menu) {
    if (menu == &gMain_menu) {
        FRONTEND_RefreshMainRaces(menu);
    }
}

int FRONTEND_TrackMouse(tFrontend_menu* menu) {
    int x = 0;
    int y = 0;
    GetMousePosition(&x, &y);
    if (x != gFrontend.previous_mouse_x || y != gFrontend.previous_mouse_y) {
        gFrontend_mouse_in_use = 1;
        gFrontend.previous_mouse_x = x;
        gFrontend.previous_mouse_y = y;
    }
    // While the keys are in charge a resting mouse must not pull the selection back; it takes over
    // again when it moves or clicks.
    if (!gFrontend_mouse_in_use) {
        return 0;
    }
    gFrontend.last_input = PDGetMilliseconds();
    int item = FRONTEND_ItemAtPoint(menu, x, y);
    gFrontend.selected = item >= 0 ? item : kFrontend_no_selection;
    return 1;
}

int FRONTEND_ChoosePressed() { return FRONTEND_ChoosePressedFrom(GetMouseButtons()); }

// Return, keypad Enter, or a mouse button going down over an item.
int FRONTEND_ChoosePressedFrom(int buttons) {
    int down = buttons != 0;
    // Only the change from up to down is a click.
    int clicked = down && !gMouse_was_down;
    gMouse_was_down = down;
    if (clicked) {
        gFrontend_mouse_in_use = 1;
        if (gFrontend.selected >= 0 && gFrontend.selected < kFrontend_no_selection) {
            // A click gives 2 and a key 1, so callers can tell them apart. A click over no item
            // falls through to the keys.
            return 2;
        }
    }
    return KeyIsDown(kFe_key_return) || KeyIsDown(kFe_key_enter);
}

void FRONTEND_ReadMenuInput(tFrontend_menu* menu) {
    EnableKeyRepeat();
    FRONTEND_PollKeys();
    if (FRONTEND_AnyKeyDown()) {
        gFrontend_mouse_in_use = 0;
        gFrontend.last_input = PDGetMilliseconds();
    }
    // The mouse comes after the keys, so moving it while a key is held puts it back in charge.
    FRONTEND_TrackMouse(menu);
}

int FRONTEND_StandardMove(tFrontend_menu* menu) {
    if (KeyIsDown(kFe_key_up) || KeyIsDown(kFe_key_pad_up)) {
        // The selection may be past the items when the mouse was over nothing. Up then starts at
        // the item count and finds the last eligible item; Down starts at -1 and finds the first.
        int from = gFrontend.selected < menu->item_count ? gFrontend.selected : menu->item_count;
        gFrontend.selected = FRONTEND_LastEligibleItem(menu, from);
        return 1;
    }
    if (KeyIsDown(kFe_key_down) || KeyIsDown(kFe_key_pad_down)) {
        int from = gFrontend.selected < menu->item_count - 1 ? gFrontend.selected : -1;
        gFrontend.selected = FRONTEND_NextEligibleItem(menu, from);
        return 1;
    }
    return 0;
}

int FRONTEND_LeftOrRight() {
    if (KeyIsDown(kFe_key_left) || KeyIsDown(kFe_key_pad_left)) {
        return -1;
    }
    return KeyIsDown(kFe_key_right) || KeyIsDown(kFe_key_pad_right) ? 1 : 0;
}

// chosen must be the current selection, since the state change works on gFrontend.selected.
// Leaving returns 1 at once; starting only sets the exit code, so the handler and target still get
// their turn.
int FRONTEND_TakeItemResult(tFrontend_menu* menu, int chosen) {
    FRONTEND_ChooseItemState(menu);
    const tFrontend_item& item = menu->items[chosen];
    if (item.result == kMenu_leave) {
        return 1;
    }
    if (item.result == kMenu_start) {
        gFrontend.exit_code = 1;
    }
    return 0;
}

int FRONTEND_ChooseAndEnter(tFrontend_menu* menu, int chosen) {
    if (FRONTEND_TakeItemResult(menu, chosen)) {
        return 1;
    }
    tFrontend_item& item = menu->items[chosen];
    if (item.handler != nullptr) {
        item.handler(menu);
    }
    // Looked up after the handler has run. If the handler switched menus itself, gFrontend.menu
    // differs and the target is dropped.
    tFrontend_menu* target = item.target == kFrontend_back_target ? menu->back_menu : item.target;
    if (target != nullptr && gFrontend.menu == menu) {
        FRONTEND_SwitchMenu(target, 1);
    }
    return 0;
}

int FRONTEND_ProcessMenuInput(tFrontend_menu* menu) {
    FRONTEND_ReadMenuInput(menu);
    // Kept from before the arrow keys and any menu switch, as both can change the selection; its
    // item gives the result after a choice.
    int selected_at_start = gFrontend.selected;
    int moved = FRONTEND_StandardMove(menu);
    // Rows of the first list take effect as the keys reach them, without Return. Only the handler
    // runs: the row's result and target wait for a real choice.
    if (moved && !gFrontend_mouse_in_use && InFirstScrollList(menu, gFrontend.selected)) {
        FRONTEND_ChooseItemState(menu);
        if (menu->items[gFrontend.selected].handler != nullptr) {
            menu->items[gFrontend.selected].handler(menu);
        }
    }
    if (KeyIsDown(kFe_key_escape)) {
        if (menu->back_menu == nullptr) {
            return kMenu_leave;
        }
        FRONTEND_GoBack();
        return kMenu_stay;
    }
    int chosen = gFrontend.selected;
    if (FRONTEND_ChoosePressed() && chosen >= 0 && chosen < menu->item_count) {
        if (FRONTEND_ChooseAndEnter(menu, chosen)) {
            return kMenu_leave;
        }
        return selected_at_start >= 0 && selected_at_start < menu->item_count ? menu->items[selected_at_start].result
                                                                              : 0;
    }
    ServiceGameInMenus();
    return gFrontend.exit_code != 0;
}
