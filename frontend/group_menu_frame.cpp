// The group menu frame: the standard input with radio groups moved left
// and right, value rows, sliders, scrolling rows and an automatic return.
#include "frontend/frontend_internal.h"
#include "frontend/interface_screen.h"
#include "game/game_main.h"
#include "kit/model.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "sound/sound.h"

namespace {

// Runs one frame of a group menu: it reads the input, lets a slider, value row or radio group use
// left and right, moves or scrolls with up and down, and then handles going back or choosing. The
// selection, sliders, value rows and scrolling rows live in gFrontend, so the steps pass their
// results on through it. Sliders have to be added before the menu's first frame, which lays them
// out. A slider's value is kept as a fraction from 0 to 1 and turned into pixels for drawing and
// input.
enum { kSlider_cap_width = 8, kSlider_knob_width = 8, kSlider_disabled = 1 };

// Moves an item and its button to x with a new width.
void PlaceItem(tFrontend_menu* menu, int item, int x, int width) {
    if (item < 0 || item >= menu->item_count) {
        return;
    }
    menu->items[item].x = x;
    menu->items[item].width = width;
    // Items past the button count have no model here, so only their stored position changes.
    if (item >= gFrontend.button_count) {
        return;
    }
    br_model* model = gFrontend.buttons[item].model;
    float left = static_cast<float>(x);
    float right = static_cast<float>(x + width);
    // Vertices 0 and 3 form the left edge, 1 and 2 the right; the vertical coordinates stay as
    // they are.
    model->vertices[0].p.v[0] = model->vertices[3].p.v[0] = left;
    model->vertices[1].p.v[0] = model->vertices[2].p.v[0] = right;
    // BRender must be told that the vertex positions changed before the new ones are sure to be
    // drawn.
    BrModelUpdate(model, BR_MODU_VERTEX_POSITIONS);
}

// A slider owns two runs of three consecutive items, one from fill_item and one from frame_item.
// Any of the six leads to the slider's index, so the pointer may hit any piece of it.
int SliderOf(int item) {
    for (int s = 0; s < gFrontend.slider_count; s++) {
        const tFrontend_slider& slider = gFrontend.sliders[s];
        if ((item >= slider.fill_item && item < slider.fill_item + 3) ||
            (item >= slider.frame_item && item < slider.frame_item + 3)) {
            return s;
        }
    }
    return -1;
}

// The x of pixel value 0, just right of the left cap. Drawing and mouse input both measure from
// here, which keeps the knob under the pointer.
int SliderStart(tFrontend_menu* menu, const tFrontend_slider& slider) {
    return menu->items[slider.fill_item].x + kSlider_cap_width;
}

// Shows a slider at a pixel value: the bar up to it, the knob on it.
void ShowSlider(tFrontend_menu* menu, tFrontend_slider* slider, int pixels) {
    int start = SliderStart(menu, *slider);
    PlaceItem(menu, slider->fill_item + 1, start, pixels);
    // The knob is centred on the end of the bar: with start 108 and 50 pixels it spans 154 to 162.
    PlaceItem(menu, slider->fill_item + 2, start + pixels - kSlider_knob_width / 2, kSlider_knob_width);
}

// The path for changes made by the player: it clamps, redraws, stores the fraction and reports it
// through the callback. Callers may pass any pixel count, such as a pointer position far outside
// the bar.
void SetSliderPixels(tFrontend_menu* menu, tFrontend_slider* slider, int pixels) {
    pixels = pixels < 0 ? 0 : pixels > slider->length ? slider->length : pixels;
    ShowSlider(menu, slider, pixels);
    // A slider of length 0 would otherwise divide by zero.
    slider->value = slider->length > 0 ? static_cast<float>(pixels) / static_cast<float>(slider->length) : 0.0f;
    if (slider->changed != nullptr) {
        slider->changed(slider->value);
    }
}

// Places the frame pieces from the fill item's x and brings the starting value into range, without
// calling the changed callback. With x 100 and length 200 the left cap is at 100, the middle at
// 108 and the right cap at 308.
void LayOutSliders(tFrontend_menu* menu) {
    for (int s = 0; s < gFrontend.slider_count; s++) {
        tFrontend_slider& slider = gFrontend.sliders[s];
        int x = menu->items[slider.fill_item].x;
        PlaceItem(menu, slider.frame_item, x, kSlider_cap_width);
        PlaceItem(menu, slider.frame_item + 1, x + kSlider_cap_width, slider.length);
        PlaceItem(menu, slider.frame_item + 2, x + kSlider_cap_width + slider.length, kSlider_cap_width);
        slider.value = slider.value < 0.0f ? 0.0f : slider.value > 1.0f ? 1.0f : slider.value;
        ShowSlider(menu, &slider, static_cast<int>(slider.value * static_cast<float>(slider.length)));
    }
}

// The up and down keys skip the raise and lower items, so that they rest on the row's value item
// instead.
int IsValueRowSide(int item) {
    for (int v = 0; v < gFrontend.value_row_count; v++) {
        const tFrontend_value_row& row = gFrontend.value_rows[v];
        if (item == row.raise_item || item == row.lower_item) {
            return 1;
        }
    }
    return 0;
}

const tFrontend_value_row* ValueRowOf(int item) {
    for (int v = 0; v < gFrontend.value_row_count; v++) {
        const tFrontend_value_row& row = gFrontend.value_rows[v];
        if (item == row.value_item || item == row.raise_item || item == row.lower_item) {
            return &row;
        }
    }
    return nullptr;
}

// A scrolling row group scrolls instead of moving when the selection is on
// its first (up) or last shown (down) row; 1 when it scrolled.
int ScrollRows(tFrontend_menu* menu, int step) {
    for (int g = 0; g < gFrontend.row_group_count; g++) {
        tFrontend_row_group& rows = gFrontend.row_groups[g];
        for (int r = 0; r < rows.run_count; r++) {
            // The selection's place within this run; outside 0 to run_length - 1 it belongs to
            // another run or to none.
            int k = gFrontend.selected - rows.first_items[r];
            if (k < 0 || k >= rows.run_length) {
                continue;
            }
            // With 8 data rows and runs of 5, scrolling down works from the fifth row while the
            // offset is below 3, so the last window shows rows 3 to 7.
            int can = step < 0 ? k == 0 && rows.offset > 0
                               : k == rows.run_length - 1 && rows.offset + rows.run_length < rows.data_rows;
            if (!can) {
                // The selection is in this group but cannot scroll it, so the caller moves the
                // selection instead.
                return 0;
            }
            // The runs of a group share one offset and so scroll together; it must change before
            // refresh runs.
            rows.offset += step;
            if (rows.refresh != nullptr) {
                rows.refresh(menu);
            }
            return 1;
        }
    }
    return 0;
}

// The next item up (step -1) or down (step 1) that the keys may rest on.
int GroupMenuMove(tFrontend_menu* menu, int step) {
    int count = menu->item_count;
    int from = gFrontend.selected >= 0 && gFrontend.selected < count ? gFrontend.selected : 0;
    int own_slider = SliderOf(from);
    int own_group = menu->items[from].group;
    int i = from;
    // Tries every item but the starting one at most once, so a menu with nothing else to rest on
    // still ends the loop.
    for (int n = 0; n < count - 1; n++) {
        // Adding count keeps the remainder from going negative: in a menu of 10, up from item 0
        // gives (0 - 1 + 10) % 10 = 9.
        i = (i + step + count) % count;
        if (!FRONTEND_ItemEligible(menu, i) || IsValueRowSide(i)) {
            continue;
        }
        int slider = SliderOf(i);
        // Skips the remaining pieces of the slider being left, which would otherwise take several
        // presses to pass, and disabled sliders.
        if (slider >= 0 && (slider == own_slider || (gFrontend.sliders[slider].flags & kSlider_disabled))) {
            continue;
        }
        if (menu->skip_group_on_move && own_group != 0 && menu->items[i].group == own_group) {
            continue;
        }
        // Moving up reaches a group at its last item, so this walks back to the first and both
        // directions enter a group at the same place.
        if (menu->skip_group_on_move && menu->items[i].group != 0) {
            while (i > 0 && menu->items[i - 1].group == menu->items[i].group) {
                i--;
            }
        }
        if (slider >= 0) {
            // The knob item stands for the whole slider as its resting place.
            i = gFrontend.sliders[slider].fill_item + 2;
        }
        return i;
    }
    return 0;
}

// Wraps within the selected item's group: in a group of items 8 to 11, right from 11 goes to 8.
// Only the selection moves; the items' on flags are left alone. Group 0 means no group, and then
// nothing happens.
void MoveInGroup(tFrontend_menu* menu, int step) {
    int item = gFrontend.selected;
    int group = menu->items[item].group;
    if (group <= 0 || group > menu->group_count) {
        return;
    }
    const tFrontend_group& g = menu->groups[group - 1];
    if (item < g.first_item || item > g.last_item) {
        return;
    }
    item += step;
    if (item < g.first_item) {
        item = g.last_item;
    } else if (item > g.last_item) {
        item = g.first_item;
    }
    gFrontend.selected = item;
}

// Carries out a chosen item in a fixed order: a result taken by the frontend first, then the
// item's handler, then the switch to its target. The handler's return value replaces the item's
// own result.
int GroupChoose(tFrontend_menu* menu, int chosen) {
    if (FRONTEND_TakeItemResult(menu, chosen)) {
        return kMenu_leave;
    }
    tFrontend_item& item = menu->items[chosen];
    int back = item.target == kFrontend_back_target;
    // The back target is only a marker and must be replaced by the menu's real back menu, which
    // may be null.
    tFrontend_menu* target = back ? menu->back_menu : item.target;
    int result = item.result;
    if (item.handler != nullptr) {
        if (item.target == nullptr && item.handler != FRONTEND_NoAction) {
            StartSound(gInterface_outlet, kSound_menu_move);
        }
        result = item.handler(menu);
        // Returns before the target is looked at, so a handler can cancel the menu switch.
        if (result == kMenu_keep_group) {
            return kMenu_stay;
        }
    }
    if (target != nullptr) {
        StartSound(gInterface_outlet, back ? kSound_menu_back : kSound_menu_enter);
        FRONTEND_SwitchMenu(target, 1);
        return result;
    }
    return back ? kMenu_start : result;
}

}  // namespace

// Returns a pointer into gFrontend's own table, or null when it is full. The value may be out of
// range here, since the layout of the first frame clamps it.
tFrontend_slider* FRONTEND_AddSlider(int fill_item, int frame_item, int length, float value,
                                     void (*changed)(float value)) {
    if (gFrontend.slider_count >= kFrontend_slider_capacity) {
        return nullptr;
    }
    tFrontend_slider& slider = gFrontend.sliders[gFrontend.slider_count++];
    slider.flags = 0;
    slider.fill_item = fill_item;
    slider.frame_item = frame_item;
    slider.length = length;
    slider.value = value;
    slider.changed = changed;
    return &slider;
}

// Null when the table is full or there are more runs than a group can hold. The first items are
// copied, so the caller's array need not outlive the call.
tFrontend_row_group* FRONTEND_AddRowGroup(int data_rows, int run_length, const int* first_items, int run_count,
                                          void (*refresh)(tFrontend_menu* menu)) {
    if (gFrontend.row_group_count >= kFrontend_row_group_capacity || run_count > kFrontend_row_group_runs) {
        return nullptr;
    }
    tFrontend_row_group& rows = gFrontend.row_groups[gFrontend.row_group_count++];
    rows.data_rows = data_rows;
    rows.run_length = run_length;
    rows.offset = 0;
    rows.run_count = run_count;
    for (int r = 0; r < run_count; r++) {
        rows.first_items[r] = first_items[r];
    }
    rows.refresh = refresh;
    return &rows;
}

// Redraws after slider->value was set directly; unlike a player's change it does not call the
// changed callback.
void FRONTEND_ShowSliderValue(tFrontend_menu* menu, tFrontend_slider* slider) {
    slider->value = slider->value < 0.0f ? 0.0f : slider->value > 1.0f ? 1.0f : slider->value;
    ShowSlider(menu, slider, static_cast<int>(slider->value * static_cast<float>(slider->length)));
}

int FRONTEND_DoGroupMenuFrame(tFrontend_menu* menu) {
    // While name entry takes the frame, no other menu input may act on it.
    if (FRONTEND_ServiceNameEntry(menu)) {
        return kMenu_stay;
    }
    uint32_t now = PDGetMilliseconds();
    int escape = menu->auto_back_ms != 0 && now - gFrontend.last_input >= static_cast<uint32_t>(menu->auto_back_ms);
    if (gFrontend.first_group_frame) {
        gFrontend.first_group_frame = 0;
        LayOutSliders(menu);
    }
    int buttons = GetMouseButtons();
    int mouse_down = buttons != 0;
    // A drag lasts until the button is released, even when the pointer leaves the slider's items.
    if (mouse_down && gFrontend.grabbed_slider >= 0) {
        // The grabbed slider keeps the pointer: no selection by it.
        EnableKeyRepeat();
        FRONTEND_PollKeys();
    } else {
        gFrontend.grabbed_slider = -1;
        FRONTEND_ReadMenuInput(menu);
    }
    int selected = gFrontend.selected;
    int slider_index = selected >= 0 && selected < menu->item_count ? SliderOf(selected) : -1;
    if (slider_index >= 0 && !(gFrontend.sliders[slider_index].flags & kSlider_disabled)) {
        tFrontend_slider& slider = gFrontend.sliders[slider_index];
        // Whichever piece was selected, the selection settles on the knob item.
        gFrontend.selected = slider.fill_item + 2;
        // Rounding keeps repeated key steps from losing a pixel: a product just below 29 gives 29,
        // not 28.
        int pixels = static_cast<int>(slider.value * static_cast<float>(slider.length) + 0.5f);
        if (mouse_down && gFrontend_mouse_in_use) {
            int x = 0;
            int y = 0;
            GetMousePosition(&x, &y);
            gFrontend.grabbed_slider = slider_index;
            SetSliderPixels(menu, &slider, x - SliderStart(menu, slider));
        } else if (KeyIsDown(kFe_key_left) || KeyIsDown(kFe_key_pad_left)) {
            // A key press moves a tenth of the length: at 100 of 200 pixels, left goes to 80.
            SetSliderPixels(menu, &slider, pixels - slider.length / 10);
        } else if (KeyIsDown(kFe_key_right) || KeyIsDown(kFe_key_pad_right)) {
            SetSliderPixels(menu, &slider, pixels + slider.length / 10);
        }
    } else if (selected >= 0 && selected < menu->item_count) {
        const tFrontend_value_row* row = ValueRowOf(selected);
        int left = KeyIsDown(kFe_key_left) || KeyIsDown(kFe_key_pad_left);
        int right = KeyIsDown(kFe_key_right) || KeyIsDown(kFe_key_pad_right);
        if (left || right) {
            // Left uses the row's lowering item and right its raising item, whichever of the row's
            // three items is selected.
            int side = row == nullptr ? -1 : left ? row->lower_item : row->raise_item;
            if (side >= 0 && menu->items[side].handler != nullptr) {
                menu->items[side].handler(menu);
            }
            MoveInGroup(menu, left ? -1 : 1);
        }
    }
    int moved = 0;
    if (KeyIsDown(kFe_key_up) || KeyIsDown(kFe_key_pad_up)) {
        StartSound(gInterface_outlet, kSound_menu_move);
        if (!ScrollRows(menu, -1)) {
            gFrontend.selected = GroupMenuMove(menu, -1);
            moved = 1;
        }
    } else if (KeyIsDown(kFe_key_down) || KeyIsDown(kFe_key_pad_down)) {
        StartSound(gInterface_outlet, kSound_menu_move);
        if (!ScrollRows(menu, 1)) {
            gFrontend.selected = GroupMenuMove(menu, 1);
            moved = 1;
        }
    }
    // Moving onto a row of the first scroll list acts on it at once, with no press needed.
    // Scrolling leaves moved at 0 and so does not come here.
    if (moved && menu->scroll_list_count > 0 && gFrontend.selected >= menu->scroll_lists[0].first_row &&
        gFrontend.selected <= menu->scroll_lists[0].last_row) {
        FRONTEND_ChooseItemState(menu);
        if (menu->items[gFrontend.selected].handler != nullptr) {
            menu->items[gFrontend.selected].handler(menu);
        }
    }
    if (escape || KeyIsDown(kFe_key_escape)) {
        StartSound(gInterface_outlet, kSound_menu_back);
        if (menu->back_menu == nullptr) {
            return kMenu_start;
        }
        // Must come before going back, while this menu is still the current one.
        FRONTEND_RememberTops(menu);
        FRONTEND_GoBack();
        return kMenu_stay;
    }
    int chosen = gFrontend.selected;
    // A press that holds a slider is a drag and must not also choose the item.
    if (gFrontend.grabbed_slider < 0 && FRONTEND_ChoosePressedFrom(buttons) && chosen >= 0 &&
        chosen < menu->item_count) {
        return GroupChoose(menu, chosen);
    }
    ServiceGameInMenus();
    return gFrontend.exit_code != 0;
}
