// The LoadGame menu: the saved games eight at a time, each row's summary
// drawn over the menu, and the chosen one restored.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "frontend/menu_hooks.h"
#include "frontend/race_progress.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/saved_games.h"
#include "kit/pixelmap.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/poly_fonts.h"
#include "platform/shade_tables.h"
#include "platform/utility.h"
#include "sound/sound.h"

namespace {

// Shows eight saved games at a time and restores the one chosen. LoadGame_Create loads the list
// and LoadGame_Destroy disposes of it, so drawing and choosing belong between the two. gLoad holds
// the scroll position and a countdown: Scroll moves only when the countdown is zero, then starts
// it again, and LoadGame_DoFrame runs it down by the time passed. LoadGame_DoFrame also draws the
// rows, calls the chosen item's handler and turns the outcome into a menu switch or a return code.
enum {
    kSlot_first = 1,
    kSlot_count = 8,
    kRange_item = 15,
    kScroll_up = 17,
    kScroll_down = 18,
    kRow_top = 125,
    kRow_step = 27,
    kName_x = 42,
    kDate_x = 120,
    kPlayer_x = 190,
    kPlayer_width = 127,
    kRace_x = 325,
    kCredits_x = 366,
    kBar_squares = 30,
    kStep_ms = 25,
    kFrame_step_ms = 50,
    kMouse_first_step_ms = 175,
    kMouse_held_step_ms = 25,
    kSound_restored = 3004,
    kSound_refused = 3100,
};
const int kBar_x[kUpgrade_category_count] = {450, 500, 550};

// top is the list index of the first row. It is above 0 only while top + 8 <= count, so a list of
// eight or fewer never scrolls. countdown and step_delay are in milliseconds.
struct tLoad_game_state {
    int count;
    int top;
    int countdown;
    int step_delay;
    uint32_t last_frame;
    int mouse_down;
};
tLoad_game_state gLoad;

int Scroll(int step) {
    if (gLoad.countdown != 0) {
        return 0;
    }
    int top = gLoad.top + step;
    // With 10 games, top may reach 2 (rows 3 to 10), and a step to 3 is refused without a sound or
    // a delay.
    if (top < 0 || top + kSlot_count > gLoad.count) {
        return 0;
    }
    gLoad.top = top;
    StartSound(gInterface_outlet, kSound_interface_move);
    gLoad.countdown += gLoad.step_delay;
    return 0;
}

// The record's name with only letters and digits, '/' as '-'.
void CleanName(char* out, size_t size, const char* name) {
    // "A/B 1" comes out as "A-B1", because blanks are dropped as well. The n + 1 test keeps a
    // place for the terminator, and the cast is needed because isalnum is undefined for negative
    // chars.
    size_t n = 0;
    for (const char* c = name; *c != '\0' && n + 1 < size; c++) {
        if (*c == '/') {
            out[n++] = '-';
        } else if (std::isalnum(static_cast<unsigned char>(*c))) {
            out[n++] = *c;
        }
    }
    out[n] = '\0';
}

// Three rows of thirty squares: bought, possible, and beyond.
void DrawUpgradeBars(const tSaved_game* game, int y) {
    if (gBack_screen == nullptr) {
        return;
    }
    uint32_t lit = PackPixelColour(gBack_screen, 255, 128, 0, 255);
    uint32_t open = PackPixelColour(gBack_screen, 0, 0, 255, 255);
    uint32_t closed = PackPixelColour(gBack_screen, 0, 0, 128, 255);
    for (int k = 0; k < kUpgrade_category_count; k++) {
        for (int i = 0; i < kBar_squares; i++) {
            int level = i < game->upgrade_levels[k];
            int ceiling = i < game->upgrade_ceilings[k];
            // With level 5 and ceiling 12, squares 0 to 4 are lit, 5 to 11 open and 12 to 29
            // closed.
            uint32_t colour = level && ceiling ? lit : ceiling ? open : closed;
            // Ten squares to a row, 3 pixels wide with a gap of 1: square 12 sits 8 pixels right
            // and 4 down.
            BrPixelmapRectangleFill(gBack_screen, kBar_x[k] + 4 * (i % 10), y + 4 * (i / 10), 3, 3, colour);
        }
    }
}

void DrawSlot(int k) {
    const tSaved_game* game = GetSavedGame(gLoad.top + k - kSlot_first);
    // Rows past the end of the list stay undrawn.
    if (game == nullptr) {
        return;
    }
    int y = kRow_top + kRow_step * (k - kSlot_first);
    int font = gFrontend.selected == k ? 1 : 0;
    char text[kText_capacity];
    CleanName(text, sizeof text, game->player_name);
    DrawPolyFontTextAt(text, kName_x, y, font, kAlign_left, 1);
    std::snprintf(text, sizeof text, "%.5s", game->date);
    DrawPolyFontTextAt(text, kDate_x, y, font, kAlign_left, 1);
    std::snprintf(text, sizeof text, "%s", game->player_name);
    // Drops one character at a time from the end until the name fits its column. An empty string
    // ends the loop at the latest.
    for (size_t n = std::strlen(text); n > 0 && GetPolyFontTextWidth(font, text) > kPlayer_width; n--) {
        text[n - 1] = '\0';
    }
    DrawPolyFontTextAt(text, kPlayer_x, y, font, kAlign_left, 1);
    // The record holds no cheat or free-choice mark: the group alone.
    std::snprintf(text, sizeof text, "%i", CareerGroupOfRace(game->race_index) + 1);
    DrawPolyFontTextAt(text, kRace_x, y, font, kAlign_right, 1);
    DrawPolyFontTextAt(FormatWithThousands(game->credits), kCredits_x, y, font, kAlign_left, 1);
    DrawUpgradeBars(game, y);
}

}  // namespace

int LoadGame_Create(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    FRONTEND_SizeMenuItems(menu);
    gFrontend.last_input = PDGetMilliseconds();
    gLoad = tLoad_game_state{};
    gLoad.count = LoadSavedGamesList();
    gLoad.step_delay = kStep_ms;
    // Starts the clock now, so the first frame does not measure from zero.
    gLoad.last_frame = PDGetMilliseconds();
    StartSound(gInterface_outlet, kSound_menu_enter);
    return 0;
}

int LoadGame_Destroy(tFrontend_menu*) {
    DisposeSavedGamesList();
    StartSound(gInterface_outlet, kSound_menu_back);
    return 0;
}

int LoadGame_Slot(tFrontend_menu* menu) {
    int k = gFrontend.selected;
    if (k < kSlot_first || k >= kSlot_first + kSlot_count) {
        return 0;
    }
    int index = gLoad.top + k - kSlot_first;
    if (GetSavedGame(index) == nullptr) {
        // With no target and a result of 0, LoadGame_DoFrame stays in this menu.
        menu->items[k].target = nullptr;
        return 0;
    }
    if (RestoreSavedGameByIndex(index)) {
        gRace_exit_request = 1;
        gProgress.game_loaded = 1;
        gGame_in_progress = 1;
        StartSound(gInterface_outlet, kSound_restored);
    } else {
        StartSound(gInterface_outlet, kSound_refused);
    }
    // Reached after a refused record too, so either outcome leaves the menu.
    if (gRace_in_progress) {
        return kMenu_start;
    }
    gFrontend.reentry_kind = kFrontend_main_menus;
    return kMenu_restart;
}

int LoadGame_ScrollUp(tFrontend_menu*) { return Scroll(-1); }

int LoadGame_ScrollDown(tFrontend_menu*) { return Scroll(1); }

int FRONTEND_LoadGameTop() { return gLoad.top; }

int LoadGame_DoFrame(tFrontend_menu* menu) {
    ServiceGameInMenus();
    uint32_t now = PDGetMilliseconds();
    // The unsigned difference stays right when the millisecond counter wraps.
    int elapsed = static_cast<int>(now - gLoad.last_frame);
    gLoad.last_frame = now;
    // Stops at exactly 0, the value Scroll waits for.
    gLoad.countdown = gLoad.countdown > elapsed ? gLoad.countdown - elapsed : 0;
    FRONTEND_ReadMenuInput(menu);
    // The old state is read before it is overwritten, which is how a fresh press is told from a
    // held button.
    int was_down = gLoad.mouse_down;
    int buttons = GetMouseButtons();
    gLoad.mouse_down = buttons != 0;
    gLoad.step_delay = kFrame_step_ms;
    if (gFrontend_mouse_in_use) {
        // The frame of the press gives a delay of 175 ms and later frames 25 ms, so a click moves
        // one row and a held button repeats quickly.
        gLoad.step_delay = gLoad.mouse_down && !was_down ? kMouse_first_step_ms : kMouse_held_step_ms;
        if (gFrontend.selected == kFrontend_no_selection) {
            gFrontend.selected = 0;
        }
    }
    // Set before the move and the held test below, so a scroll item stops working as soon as its
    // end of the list is reached.
    menu->items[kScroll_up].selectable = gLoad.top > 0 ? 1 : -1;
    menu->items[kScroll_down].selectable = gLoad.top + kSlot_count < gLoad.count ? 1 : -1;
    for (int k = kSlot_first; k < kSlot_first + kSlot_count; k++) {
        DrawSlot(k);
    }
    std::snprintf(menu->items[kRange_item].text, sizeof menu->items[kRange_item].text, "%i-%i (%i)", gLoad.top + 1,
                  gLoad.top + kSlot_count, gLoad.count);
    // The keyboard moves through the items; the mouse held on a scroll item
    // keeps scrolling at the step delay.
    FRONTEND_StandardMove(menu);
    int chosen = gFrontend.selected;
    // True on every frame the button stays down. The countdown in Scroll sets the actual pace.
    int held = gLoad.mouse_down && gFrontend_mouse_in_use && (chosen == kScroll_up || chosen == kScroll_down) &&
               FRONTEND_ItemEligible(menu, chosen);
    int pressed = FRONTEND_ChoosePressedFrom(buttons);
    if (!(pressed || held) || chosen < 0 || chosen >= menu->item_count) {
        return gFrontend.exit_code != 0;
    }
    if (FRONTEND_TakeItemResult(menu, chosen)) {
        return kMenu_leave;
    }
    tFrontend_item& item = menu->items[chosen];
    // Noted before the handler runs, since the handler may clear the target.
    int back = item.target == kFrontend_back_target;
    int result = item.result;
    if (item.handler != nullptr) {
        if (item.target == nullptr && item.handler != FRONTEND_NoAction) {
            StartSound(gInterface_outlet, kSound_menu_move);
        }
        result = item.handler(menu);
    }
    // The handler may have cleared the target.
    tFrontend_menu* target = item.target == kFrontend_back_target ? menu->back_menu : item.target;
    if (target == nullptr) {
        // A back item with no menu behind it returns kMenu_start. Any other item without a target
        // gives its handler's result.
        return back && item.target == kFrontend_back_target ? kMenu_start : result;
    }
    StartSound(gInterface_outlet, back ? kSound_menu_back : kSound_menu_enter);
    FRONTEND_SwitchMenu(target, 1);
    return result;
}
