// The NetworkOptions menu: the chosen network game type's settings as radio
// groups and two numbers stepped by arrows (starting credits and target).
#include <cstdio>

#include "frontend/frontend_internal.h"
#include "frontend/graphics_options.h"
#include "frontend/menu_hooks.h"
#include "game/options.h"
#include "network/network.h"
#include "platform/pd_services.h"
#include "race/race_options.h"

namespace {

// The first names are item numbers of the menu and have to match its menu file. The target time is
// kept in milliseconds: 30000 to 7200000 is half a minute to two hours, in steps of half a minute.
enum {
    kCredits = 27,
    kTarget_label = 28,
    kTarget = 29,
    kCredits_down = 30,
    kCredits_up = 31,
    kTarget_down = 32,
    kTarget_up = 33,
    kStep_ms = 300,
    kCredits_step = 1000,
    kCredits_most = 500000,
    kTime_step_ms = 30000,
    kTime_least_ms = 30000,
    kTime_most_ms = 7200000,
    kHour_ms = 3600000,
    kCar_choice_first = 23,
    kRace_order_first = 17,
};

// The on/off groups: group number, its first (on) item, the setting.
struct tOn_off {
    int group;
    int first_item;
    int tNet_settings::*setting;
};
// The off item of a group directly follows its on item: group 4 has 11 for on and 12 for off.
// Groups 6 (race order) and 8 (car choice) are no on/off pairs and are handled by themselves in
// Create and Accept.
const tOn_off kOn_offs[] = {
    {1, 2, &tNet_settings::show_cars_on_map}, {2, 5, &tNet_settings::show_powerups_on_map},
    {3, 8, &tNet_settings::pickup_respawn},   {4, 11, &tNet_settings::open_game},
    {5, 14, &tNet_settings::grid_start},      {7, 20, &tNet_settings::auto_goody},
};

// The settings as they were when the menu opened. Create fills it and Cancel copies it back.
tNet_settings gKept;
uint32_t gLast_credits_step = 0;
uint32_t gLast_target_step = 0;

// Gives the number of the game text that names the target for this type; types without a target of
// their own share 232.
int TargetLabel(int type) {
    switch (type) {
    case 1: return 233;
    case 5: return 234;
    case 7: return 235;
    default: return 232;
    }
}

// These types must be the same ones that have a range in StepTarget, or an arrow could be
// selectable and do nothing.
int TypeHasTarget(int type) { return type == 1 || type == 5 || type == 7; }

void ShowCredits(tFrontend_menu* menu) {
    char text[32];
    std::snprintf(text, sizeof text, "%i", gNet_game_settings.starting_credits);
    FRONTEND_SetItemText(menu, kCredits, text);
}

void ShowTarget(tFrontend_menu* menu) {
    char text[kFrontend_item_text_capacity];
    FRONTEND_NetTargetText(gNet_options_type, gNet_game_settings.race_end_target, text, sizeof text);
    FRONTEND_SetItemText(menu, kTarget, text);
    // The new text may be wider or narrower than the old one, so the items are measured again.
    FRONTEND_SizeMenuItems(menu);
}

// One step of a value at most every 300 ms; 1 when stepped.
int Due(uint32_t* last) {
    uint32_t now = PDGetMilliseconds();
    // The unsigned difference stays right when the millisecond counter wraps. A refused press
    // leaves *last alone, so holding an arrow does not put off the next step: presses at 0, 299
    // and 300 ms step at 0 and 300.
    if (now - *last < kStep_ms) {
        return 0;
    }
    *last = now;
    return 1;
}

void StepCredits(tFrontend_menu* menu, int step) {
    if (!Due(&gLast_credits_step)) {
        return;
    }
    int credits = gNet_game_settings.starting_credits + step * kCredits_step;
    // Limiting the sum rather than refusing the step lets uneven values reach the end: 499500 plus
    // 1000 gives 500000, and 500 less 1000 gives 0.
    gNet_game_settings.starting_credits = credits < 0 ? 0 : credits > kCredits_most ? kCredits_most : credits;
    ShowCredits(menu);
}

void StepTarget(tFrontend_menu* menu, int step) {
    if (!Due(&gLast_target_step)) {
        return;
    }
    int least = 1;
    int most = 0;
    int size = 1;
    switch (gNet_options_type) {
    case 1: most = 64; break;
    case 5: most = 100; break;
    case 7:
        least = kTime_least_ms;
        most = kTime_most_ms;
        size = kTime_step_ms;
        break;
    // A type without a target keeps its value, whatever number is stored there.
    default: return;
    }
    int target = gNet_game_settings.race_end_target + step * size;
    // A value that starts outside the range is also pulled to the nearest limit by the first step.
    gNet_game_settings.race_end_target = target < least ? least : target > most ? most : target;
    ShowTarget(menu);
}

}  // namespace

void FRONTEND_NetTargetText(int type, int target, char* text, int size) {
    if (!TypeHasTarget(type)) {
        std::snprintf(text, (size_t)size, "----");
    } else if (type != 7) {
        std::snprintf(text, (size_t)size, "%i", target);
    } else {
        int seconds = target / 1000;
        // The hours appear from exactly one hour on: 3599000 gives "59:59", 3600000 gives
        // "01:00:00". Parts of a second are dropped by the division above.
        if (target >= kHour_ms) {
            std::snprintf(text, (size_t)size, "%02i:%02i:%02i", seconds / 3600, seconds / 60 % 60, seconds % 60);
        } else {
            std::snprintf(text, (size_t)size, "%02i:%02i", seconds / 60, seconds % 60);
        }
    }
}

int NetworkOptions_Create(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    gFrontend.slider_count = gFrontend.value_row_count = gFrontend.row_group_count = 0;
    // Setting the last steps 300 ms back makes the first press after opening count at once.
    gLast_credits_step = gLast_target_step = PDGetMilliseconds() - kStep_ms;
    const tNet_settings& s = gNet_game_settings;
    for (const tOn_off& pair : kOn_offs) {
        SelectGroupItem(menu, pair.group, s.*pair.setting ? pair.first_item : pair.first_item + 1);
    }
    SelectGroupItem(menu, 6, kRace_order_first + (s.race_order ? 1 : 0));
    // A stored choice outside 0 to 2 is shown as the first item, so the group never selects an
    // item beyond 25.
    int choice = s.car_choice >= 0 && s.car_choice <= 2 ? s.car_choice : 0;
    SelectGroupItem(menu, 8, kCar_choice_first + choice);
    ShowCredits(menu);
    int type = gNet_options_type;
    menu->items[kTarget_label].kind = TargetLabel(type);
    // Without a target, the value and both its arrows get -1 and cannot be chosen. The label gets
    // 0 instead of 1 when there is a target, as it is only a caption.
    int selectable = TypeHasTarget(type) ? 1 : -1;
    for (int item : {kTarget, kTarget_down, kTarget_up}) {
        menu->items[item].selectable = selectable;
    }
    menu->items[kTarget_label].selectable = TypeHasTarget(type) ? 0 : -1;
    ShowTarget(menu);
    // The arrows change gNet_game_settings directly, so the copy must be taken before the first
    // step. Nothing above alters the settings; they are only shown.
    gKept = gNet_game_settings;
    gFrontend.value_rows[0] = {kCredits, kCredits_up, kCredits_down};
    gFrontend.value_rows[1] = {kTarget, kTarget_up, kTarget_down};
    gFrontend.value_row_count = 2;
    FRONTEND_SizeMenuItems(menu);
    return 0;
}

int NetworkOptions_CreditsDown(tFrontend_menu* menu) {
    StepCredits(menu, -1);
    return 0;
}

int NetworkOptions_CreditsUp(tFrontend_menu* menu) {
    StepCredits(menu, 1);
    return 0;
}

int NetworkOptions_TargetDown(tFrontend_menu* menu) {
    StepTarget(menu, -1);
    return 0;
}

int NetworkOptions_TargetUp(tFrontend_menu* menu) {
    StepTarget(menu, 1);
    return 0;
}

// The radio groups are read back only here, while credits and target are already in
// gNet_game_settings from the arrow steps.
int NetworkOptions_Accept(tFrontend_menu* menu) {
    tNet_settings& s = gNet_game_settings;
    for (const tOn_off& pair : kOn_offs) {
        s.*pair.setting = GetSelectedGroupItem(menu, pair.group) == pair.first_item;
    }
    int order = GetSelectedGroupItem(menu, 6) - kRace_order_first;
    s.race_order = order == 1 ? 1 : 0;
    int choice = GetSelectedGroupItem(menu, 8) - kCar_choice_first;
    s.car_choice = choice >= 0 && choice <= 2 ? choice : 0;
    // A type outside the known ones is stored as type 0, which keeps the index below inside
    // gNet_settings.
    int type = gNet_options_type >= 0 && gNet_options_type < kNet_game_type_count ? gNet_options_type : 0;
    // Block 0 holds the current settings and block 1 + type those of one game type, so type 5 is
    // kept in block 6.
    gNet_settings[0] = s;
    gNet_settings[1 + type] = s;
    SaveOptions();
    return 0;
}

// Putting back the copy undoes the arrow steps. Marks changed in the groups need no undoing, since
// they never reached the settings.
int NetworkOptions_Cancel(tFrontend_menu*) {
    gNet_game_settings = gKept;
    return 0;
}
