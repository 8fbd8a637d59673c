// The ChangeCar menu: steps through the cars the player owns with their
// names, driver, description and picture, and picks the one to race.
#include <cstdio>

#include "frontend/frontend_internal.h"
#include "frontend/menu_hooks.h"
#include "game/game_main.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "sound/sound.h"

namespace {

// Keeps a cursor into the player's list of owned cars and shows the car under it. A step moves the
// cursor and rewrites the texts at once, but leaves the pictures to the start of the next frame,
// through two flags in gCar_menu. One countdown, run down by DoFrame, spaces the steps of arrows,
// keys and held mouse alike. Stepping leaves gProgress.chosen_car alone; Accept writes it, so
// leaving another way keeps the earlier choice.
enum {
    kCar_previous = 0,
    kCar_next = 1,
    kCar_name = 2,
    kCar_driver = 3,
    kCar_description = 4,
    kCar_last_line = 5,
    kCar_first_tile = 6,
    kCar_small_picture = 12,
    kTile_count = 6,
    kSmall_picture_slot = 7,
    kStep_ms = 50,
    kMouse_first_step_ms = 300,
    kMouse_held_step_ms = 100,
};

// Cleared by Create. The cursor is a position in cars_owned, not a car number; countdown and
// step_delay are in milliseconds, and mouse_was_down holds the frame before, to tell a fresh press
// from a held one.
struct tChange_car_state {
    int cursor;
    int refresh_texts;
    int refresh_pictures;
    int countdown;
    uint32_t last_update;
    int step_delay;
    int mouse_down;
    int mouse_was_down;
};
tChange_car_state gCar_menu;

int CarCheat() { return gAll_cars_open; }

// Answers -1 for an empty list or a position outside it, which the picture loaders meet with blank
// pictures.
int OwnedCar(int position) {
    int count = gProgress.cars_owned_count;
    return count > 0 && position >= 0 && position < count ? gProgress.cars_owned[position] : -1;
}

// Two lookups, each with its own range check: with cars_owned {0, 3, 1}, position 1 gives car 3,
// which must also lie within gOpponents.
const tOpponent* CarAt(int position) {
    int car = OwnedCar(position);
    return gOpponents != nullptr && car >= 0 && car < gNumber_of_opponents ? &gOpponents[car] : nullptr;
}

void SetText(tFrontend_menu* menu, int item, const char* text) { FRONTEND_SetItemText(menu, item, text); }

void RefreshTexts(tFrontend_menu* menu) {
    const tOpponent* car = CarAt(gCar_menu.cursor);
    if (car == nullptr) {
        for (int item = kCar_name; item <= kCar_last_line; item++) {
            SetText(menu, item, "");
        }
    } else {
        SetText(menu, kCar_name, car->car_name);
        SetText(menu, kCar_driver, car->name);
        SetText(menu, kCar_last_line, car->text_lines[3]);
        char lines[kText_capacity];
        // The @R marks end up as line breaks, so three texts share one item; snprintf cuts what
        // exceeds kText_capacity.
        std::snprintf(lines, sizeof lines, "%s @R%s @R%s", car->text_lines[0], car->text_lines[1], car->text_lines[2]);
        SubstituteChar(lines, 'R', '\n');
        SetText(menu, kCar_description, lines);
    }
    FRONTEND_SizeMenuItems(menu);
}

void LoadPictures() {
    FRONTEND_LoadCarTiles(OwnedCar(gCar_menu.cursor));
    FRONTEND_LoadCarSmallPicture(OwnedCar(gCar_menu.cursor));
}

void Refresh(tFrontend_menu* menu) {
    RefreshTexts(menu);
    if (gCar_menu.refresh_texts && gCar_menu.refresh_pictures) {
        LoadPictures();
        for (int k = 0; k < kTile_count; k++) {
            // Slots 1 to 6 go to items 6 to 11; a picture whose type or size differs from a
            // button's map leaves that map blank.
            FRONTEND_ShowPictureOnButton(1 + k, kCar_first_tile + k);
        }
        FRONTEND_ShowPictureOnButton(kSmall_picture_slot, kCar_small_picture);
        gCar_menu.refresh_texts = 0;
        gCar_menu.refresh_pictures = 0;
    }
}

int Step(tFrontend_menu* menu, int step) {
    int count = gProgress.cars_owned_count;
    // A step during the countdown is dropped, not queued, and an empty list must stop here because
    // the modulo below would divide by zero.
    if (gCar_menu.countdown != 0 || count <= 0) {
        return 0;
    }
    // Adding count keeps the sum from going negative: from position 0 of 3, a step back gives (0 -
    // 1 + 3) % 3 = 2, the last car.
    gCar_menu.cursor = (gCar_menu.cursor + step + count) % count;
    gCar_menu.refresh_texts = 1;
    gCar_menu.refresh_pictures = 1;
    StartSound(gInterface_outlet, kSound_interface_move);
    RefreshTexts(menu);
    gCar_menu.countdown += gCar_menu.step_delay;
    return 0;
}

}  // namespace

int ChangeCar_Create(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    gFrontend.last_input = PDGetMilliseconds();
    if (CarCheat()) {
        // Every car that may be driven at all.
        int count = 0;
        // Overwrites the list in gProgress itself, up to its capacity; without gOpponents it
        // becomes empty.
        for (int i = 0; gOpponents != nullptr && i < gNumber_of_opponents && count < kCars_owned_capacity; i++) {
            if (gOpponents[i].network_availability != 0) {
                gProgress.cars_owned[count++] = i;
            }
        }
        gProgress.cars_owned_count = count;
    }
    int arrows = gProgress.cars_owned_count >= 2 || CarCheat();
    for (int item = kCar_previous; item <= kCar_next; item++) {
        menu->items[item].selectable = arrows;
        menu->items[item].visible = arrows;
    }
    gCar_menu = tChange_car_state{};
    // A chosen car that is not in the list leaves the cursor at 0.
    for (int i = 0; i < gProgress.cars_owned_count; i++) {
        if (gProgress.cars_owned[i] == gProgress.chosen_car) {
            gCar_menu.cursor = i;
            break;
        }
    }
    gCar_menu.step_delay = kStep_ms;
    gCar_menu.last_update = PDGetMilliseconds();
    // The pictures go into their slots now, so the buttons are made with
    // them; the first frame then has nothing left to refresh.
    RefreshTexts(menu);
    LoadPictures();
    return 0;
}

int ChangeCar_Previous(tFrontend_menu* menu) { return Step(menu, -1); }

int ChangeCar_Next(tFrontend_menu* menu) { return Step(menu, 1); }

int ChangeCar_Accept(tFrontend_menu*) {
    int car = OwnedCar(gCar_menu.cursor);
    if (car >= 0) {
        gProgress.chosen_car = car;
    }
    return 0;
}

int ChangeCar_DoFrame(tFrontend_menu* menu) {
    if (gCar_menu.refresh_texts || gCar_menu.refresh_pictures) {
        Refresh(menu);
    }
    FRONTEND_ReadMenuInput(menu);
    uint32_t now = PDGetMilliseconds();
    // The subtraction is unsigned, so the difference holds when the millisecond count wraps to 0
    // between two frames.
    int elapsed = static_cast<int>(now - gCar_menu.last_update);
    gCar_menu.last_update = now;
    // Run down before the steps below, so a step can happen in the very frame the wait ends: with
    // 40 ms frames, 50 goes to 10, then 0.
    gCar_menu.countdown = gCar_menu.countdown > elapsed ? gCar_menu.countdown - elapsed : 0;
    gCar_menu.step_delay = kStep_ms;
    gCar_menu.mouse_was_down = gCar_menu.mouse_down;
    int buttons = GetMouseButtons();
    gCar_menu.mouse_down = buttons != 0;
    if (gFrontend_mouse_in_use) {
        if (gFrontend.selected == kFrontend_no_selection) {
            gFrontend.selected = kCar_name;
        }
        // A step on a fresh press blocks the next for 300 ms, later ones for 100 ms, so a short
        // click moves one car and holding runs through the list.
        gCar_menu.step_delay =
            gCar_menu.mouse_down && !gCar_menu.mouse_was_down ? kMouse_first_step_ms : kMouse_held_step_ms;
    }
    // The keyboard: up and down through the items, left and right step the
    // cars as the arrows do.
    FRONTEND_StandardMove(menu);
    int side = FRONTEND_LeftOrRight();
    if (side != 0 && FRONTEND_ItemEligible(menu, side < 0 ? kCar_previous : kCar_next)) {
        Step(menu, side);
    }
    int chosen = gFrontend.selected;
    int held = gCar_menu.mouse_down && gFrontend_mouse_in_use;
    int pressed = FRONTEND_ChoosePressedFrom(buttons);
    // A held button chooses its item again each frame; on an arrow, the countdown in Step spaces
    // out the repeats.
    if ((pressed || held) && chosen >= 0 && chosen < menu->item_count) {
        return FRONTEND_ChooseAndEnter(menu, chosen) ? int{kMenu_leave} : gFrontend.exit_code != 0;
    }
    ServiceGameInMenus();
    return gFrontend.exit_code != 0;
}
