// The NetSync screen (every player's status until all are ready, then the
// host starts the race) and the NetworkSummary of the game's totals.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "frontend/menu_hooks.h"
#include "game/car_icons.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "network/net_race_setup.h"
#include "network/network.h"
#include "platform/errors.h"
#include "platform/interface_strings.h"
#include "platform/pd_services.h"
#include "platform/poly_fonts.h"
#include "platform/utility.h"
#include "race/race_info.h"
#include "race/race_state.h"

// Nonzero makes the host wait for its Start item or a full game. NetSync_Create reads it but
// leaves it alone, so it has to be set before the screen is made.
int gNet_start_hold = 0;
// Cleared by NetSync_Create and set by StartTheRace; it keeps NetSync_DoFrame from starting the
// race twice and tells it to return kMenu_start.
int gNet_race_started = 0;
// 0 means the list has not been asked for. NetSync_Create does not clear it, so opening the screen
// again sends no second request.
uint32_t gNet_car_list_request_time = 0;

namespace {

enum {
    // Item numbers of the NetSync menu. Rows 2 to 13 and pictures 14 to 25 are two runs of twelve,
    // so player i has items 2 + i and 14 + i; raising the player capacity would make the runs
    // overlap.
    kGame_line = 1,
    kFirst_row = 2,
    kFirst_picture = 14,
    kStart = 26,
    kLeave = 27,
    kRow_x = 160,
    kLost_ms = 60000,
    kLost_status = 5,
    kStatus_text = 77,
    kHost_string = 154,
    kWaiting_string = 250,
    kCar_list_request = 6,
    // From kSummary_played on come the summary's item numbers, in columns of twelve: the names
    // start at item 0, so place 2 uses items 2, 14, 26, 38 and 50, with its picture at 67.
    kSummary_played = 12,
    kSummary_won = 24,
    kSummary_points = 36,
    kSummary_percent = 48,
    kSummary_headings = 60,
    kSummary_heading = 64,
    kSummary_pictures = 65,
    kSummary_game_line = 78,
    kSummary_continue = 79,
    kHost_text = 88,
};

// Maps a place in the summary to an index in gNet_players. It is filled when the menu is made and
// read again on later frames, so the places stay put while the screen is up.
int gSummary_order[kNet_player_capacity];
int gSummary_first_frame = 0;
// The player count last logged; it just keeps the debug line from repeating on each frame.
int gShown_players = 0;

// The subtraction is unsigned, so it stays right when the millisecond clock wraps. Exactly 60000
// ms of silence still passes; 60001 is lost. This machine's own entry is skipped whatever its time
// says.
void MarkLostPlayers() {
    uint32_t now = PDGetMilliseconds();
    for (int i = 0; i < gNet_player_count; i++) {
        if (i != gThis_net_player_index && now - gNet_players[i].last_heard_time > kLost_ms) {
            gNet_players[i].player_status = kLost_status;
        }
    }
}

void AskForCarList() {
    if (gNet_mode != eNet_mode_client || gNet_car_list_request_time != 0) {
        return;
    }
    tNet_message* message = NetBuildGuaranteedMessage(kCar_list_request, 0);
    if (message != nullptr) {
        NetGuaranteeToHost(message, nullptr);
    }
    // Setting the low bit keeps the time from being 0, which would read as not yet asked. The cost
    // is at most 1 ms: 1000 is stored as 1001.
    gNet_car_list_request_time = PDGetMilliseconds() | 1;
}

// Shared by both screens. With no current game it falls back to the closed text and game type 0
// instead of reading through a null pointer.
void ShowGameLine(tFrontend_menu* menu, int item) {
    char text[kFrontend_item_text_capacity];
    int open = gNet_current_game != nullptr && gNet_current_game->options.open_game;
    int type = gNet_current_game != nullptr ? gNet_current_game->type : 0;
    std::snprintf(text, sizeof text, "%s: %s (%s)", GetGameText(open ? kNet_open_text : kNet_closed_text),
                  GetGameText(kNet_type_name_text + type), GetGameText(207));
    FRONTEND_SetItemText(menu, item, text);
}

// Reached from the Start item and from the automatic start in NetSync_DoFrame. It changes no menu
// itself: the frame function sees gNet_race_started and leaves the screen.
void StartTheRace() {
    DebugPrintf("NetSync: the race starts with %d players", gNet_player_count);
    NetStartRace();
    gNet_start_hold = 0;
    gNet_race_started = 1;
}

}  // namespace

int NetSync_Create(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    gFrontend.slider_count = gFrontend.value_row_count = gFrontend.row_group_count = 0;
    gNet_race_started = 0;
    gShown_players = 0;
    MarkLostPlayers();
    AskForCarList();
    if (gNet_attempt_mode == 2) {
        NetSetUpGrid();
    }
    for (int i = 0; i < kNet_player_capacity; i++) {
        menu->items[kFirst_row + i].x = kRow_x;
    }
    ShowGameLine(menu, kGame_line);
    // The Start item is offered just to a host that is holding the race; for others the race
    // begins without a choice.
    int host_holds = gNet_mode == eNet_mode_host && gNet_start_hold;
    menu->items[kStart].selectable = host_holds;
    menu->items[kStart].visible = host_holds;
    menu->items[kLeave].selectable = 1;
    menu->items[kLeave].visible = 1;
    // With Start hidden the selection must not rest on it, so it moves to Leave.
    if (!host_holds) {
        gFrontend.selected = kLeave;
    }
    FRONTEND_SizeMenuItems(menu);
    return 0;
}

int NetSync_Start(tFrontend_menu*) {
    StartTheRace();
    return 0;
}

// Leaving works through the game state: the next NetSync_DoFrame finds eGame_main_menus at its top
// and returns kMenu_start. A race in progress is also asked to exit to the front end. With neither
// a race nor a network game, nothing changes.
int NetSync_Leave(tFrontend_menu*) {
    if (gRace_in_progress) {
        gRace_exit_request = kRace_exit_to_front_end;
    }
    if (gRace_in_progress || gNet_mode != eNet_mode_none) {
        gGame_state = eGame_main_menus;
        gRaces_need_loading = 1;
    }
    return 0;
}

// The order matters: input first, then network service and lost players, then this machine's own
// status, and then the count of ready players that decides the start. Icons and status texts are
// drawn last, from the same player records.
int NetSync_DoFrame(tFrontend_menu* menu) {
    if (gGame_state == eGame_main_menus) {
        return kMenu_start;
    }
    FRONTEND_ReadMenuInput(menu);
    FRONTEND_StandardMove(menu);
    int chosen = gFrontend.selected;
    if (FRONTEND_ChoosePressed() && FRONTEND_ItemEligible(menu, chosen)) {
        if (FRONTEND_ChooseAndEnter(menu, chosen)) {
            return kMenu_leave;
        }
    }
    ServiceGameInMenus();
    MarkLostPlayers();
    AskForCarList();
    // Must come before the count below, which includes this machine; otherwise the host's own
    // entry could hold up the start.
    NetSetMyStatus(eNet_player_sync);
    int synchronised = 0;
    for (int i = 0; i < kNet_player_capacity; i++) {
        int shown = i < gNet_player_count;
        menu->items[kFirst_row + i].visible = shown;
        menu->items[kFirst_picture + i].visible = shown;
        // An unused row is hidden but keeps its old text; it is written again when a player takes
        // the row.
        if (!shown) {
            continue;
        }
        const tNet_player& player = gNet_players[i];
        if (player.host) {
            char text[kFrontend_item_text_capacity];
            std::snprintf(text, sizeof text, "%s (%s)", player.player_name, IStrings_Get(kHost_string));
            FRONTEND_SetItemText(menu, kFirst_row + i, text);
        } else {
            FRONTEND_SetItemText(menu, kFirst_row + i, player.player_name);
        }
        // The comparison adds 1 for a ready player and 0 for another.
        synchronised += player.player_status == eNet_player_sync;
    }
    FRONTEND_SizeMenuItems(menu);
    if (gNet_player_count != gShown_players) {
        gShown_players = gNet_player_count;
        DebugPrintf("NetSync: %d players", gNet_player_count);
    }
    // Three ready players start at once without a hold, but wait with one; twelve fill the game
    // and start despite it. A host alone never starts here, though its count of ready players
    // matches.
    if (gNet_mode == eNet_mode_host && !gNet_race_started && synchronised == gNet_player_count &&
        gNet_player_count >= 2 && (!gNet_start_hold || gNet_player_count == kNet_player_capacity)) {
        StartTheRace();
    }
    for (int i = 0; i < gNet_player_count; i++) {
        const tNet_player& player = gNet_players[i];
        DrawCarIcon(player.car_index, 115, 99 + 26 * i);
        // A status outside 0 to 8 would pick an unrelated text, so it is shown as lost: 9 becomes
        // 5, giving text 82.
        int status = player.player_status >= 0 && player.player_status <= 8 ? player.player_status : kLost_status;
        DrawPolyFontText(GetGameText(kStatus_text + status), 520, 96 + 26 * i, menu->items[kFirst_row + i].font,
                         kAlign_right, 1);
    }
    if (gNet_mode == eNet_mode_client) {
        char text[kFrontend_item_text_capacity];
        std::snprintf(text, sizeof text, "...%s...", IStrings_Get(kWaiting_string));
        // Placed one row below the last player: with three players, y is 96 + 78 = 174.
        DrawPolyFontText(text, 320, 96 + 26 * gNet_player_count, 0, kAlign_centre, 1);
    }
    // A client goes on to the race when the host's start arrives.
    int start_received = gNet_mode == eNet_mode_client && gNet_start_received;
    if (start_received) {
        DebugPrintf("NetSync: the host's start arrived for %d players", gRace_info.opponent_count);
    }
    if (gFrontend.exit_code != 0 || gNet_race_started || start_received || gGame_state == eGame_start_race) {
        return kMenu_start;
    }
    return kMenu_stay;
}

// ---------------------------------------------------------------- summary
int FRONTEND_NetSummaryPercent(const tNet_player& player) {
    // A player who has not raced yet has no share.
    return player.races_played > 0 ? player.points * 5 / player.races_played : 0;
}

// An insertion sort of player indexes by falling points. The array needs room for
// gNet_player_count entries; those past the count are not written.
void FRONTEND_SortNetSummary(int* order) {
    int count = 0;
    for (int i = 0; i < gNet_player_count; i++) {
        int at = count++;
        // The strict comparison keeps tied players in their own order: points 0, 40, 12, 40 give
        // the order 1, 3, 2, 0.
        while (at > 0 && gNet_players[order[at - 1]].points < gNet_players[i].points) {
            order[at] = order[at - 1];
            at--;
        }
        order[at] = i;
    }
}

int NetworkSummary_Create(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    gFrontend.slider_count = gFrontend.value_row_count = gFrontend.row_group_count = 0;
    for (int i = 0; i < 4; i++) {
        FRONTEND_SetItemText(menu, kSummary_headings + i, GetGameText(210 + i));
    }
    FRONTEND_SetItemText(menu, kSummary_heading, IStrings_Get(182));
    FRONTEND_SortNetSummary(gSummary_order);
    ShowGameLine(menu, kSummary_game_line);
    // Everything is shown first, so that rows hidden on an earlier visit come back; the loop below
    // hides the unused ones again.
    for (int i = 0; i < menu->item_count; i++) {
        menu->items[i].visible = 1;
    }
    for (int r = 0; r < kNet_player_capacity; r++) {
        const int columns[] = {r, kSummary_played + r, kSummary_won + r, kSummary_points + r, kSummary_percent + r};
        if (r >= gNet_player_count) {
            for (int item : columns) {
                menu->items[item].visible = 0;
                menu->items[item].text[0] = '\0';
            }
            menu->items[kSummary_pictures + r].visible = 0;
            continue;
        }
        const tNet_player& player = gNet_players[gSummary_order[r]];
        char text[kFrontend_item_text_capacity];
        if (player.host) {
            std::snprintf(text, sizeof text, "%s (%s)", player.player_name, GetGameText(kHost_text));
        } else {
            std::snprintf(text, sizeof text, "%s", player.player_name);
        }
        FRONTEND_SetItemText(menu, r, text);
        // The order must match columns[1] to columns[4]; the last value is the one printed with a
        // percent sign.
        const int values[] = {player.races_played, player.races_won, player.points, FRONTEND_NetSummaryPercent(player)};
        for (int c = 0; c < 4; c++) {
            std::snprintf(text, sizeof text, c == 3 ? "%d%%" : "%d", values[c]);
            FRONTEND_SetItemText(menu, columns[c + 1], text);
        }
        DebugPrintf("NetworkSummary: %d %s played %d won %d points %d", r + 1, player.player_name, player.races_played,
                    player.races_won, player.points);
    }
    FRONTEND_SizeMenuItems(menu);
    gFrontend_mouse_in_use = 0;
    gSummary_first_frame = 1;
    return 0;
}

int NetworkSummary_DoFrame(tFrontend_menu* menu) {
    // The selection moves to Continue once, on the first frame after the menu is made; doing it on
    // later frames would undo the player's moves.
    if (gSummary_first_frame) {
        gSummary_first_frame = 0;
        gFrontend.selected = kSummary_continue;
    }
    if (gGame_state == eGame_main_menus) {
        return kMenu_start;
    }
    int result = FRONTEND_DoGroupMenuFrame(menu);
    for (int r = 0; r < kNet_player_capacity; r++) {
        // The count can fall after the order was made, so the stored index is checked as well.
        // With the order 1, 3, 2, 0 and three players left, place 1 names index 3 and is hidden
        // rather than read.
        int shown = r < gNet_player_count && gSummary_order[r] < gNet_player_count;
        for (int item : {r, kSummary_played + r, kSummary_won + r, kSummary_points + r, kSummary_percent + r,
                         kSummary_pictures + r}) {
            menu->items[item].visible = shown;
        }
        if (shown) {
            DrawCarIcon(gNet_players[gSummary_order[r]].car_index, 88, 112 + 24 * r);
        }
    }
    return result;
}
