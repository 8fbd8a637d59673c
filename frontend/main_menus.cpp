// The main menus as they stand until the menu system is built: a menu
// picture until Return starts a race or Escape quits.
#include "frontend/frontend.h"
#include "frontend/placeholder_screen.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "platform/poly_fonts.h"

// The main menus: a menu picture until Return starts a race (1) or Escape
// quits (0). The in-race menu leaves the race at once (the exit request, 1);
// other entries return 0 at once.
int FRONTEND_RunMenus(int entry_kind) {
    if (entry_kind == kFrontend_in_race_menu) {
        gRace_exit_request = 1;
        return 1;
    }
    if (entry_kind != kFrontend_main_menus) {
        return 0;
    }
    // The menus' first run makes the polygon fonts the race's head-up
    // texts are drawn in.
    static int fonts_made = 0;
    if (!fonts_made) {
        fonts_made = 1;
        InitPolyFonts();
    }
    tPlaceholder_key start = {kPlaceholder_key_return, 0};
    tPlaceholder_key quit = {kPlaceholder_key_escape, 0};
    for (int frame = 0;; frame++) {
        ServiceGameInMenus();
        PlaceholderPresentMenu(frame);
        if (PlaceholderKeyPressed(&start)) {
            return 1;
        }
        if (PlaceholderKeyPressed(&quit)) {
            return 0;
        }
    }
}
