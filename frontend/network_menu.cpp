// The Network menu: a game type and a race to host, or a game found on the
// network to join; the network cars' availability and the random car draw.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "frontend/menu_hooks.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/options.h"
#include "game/race_setup.h"
#include "game/races.h"
#include "game/saved_games.h"
#include "network/network.h"
#include "platform/errors.h"
#include "platform/interface_strings.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/poly_fonts.h"
#include "platform/random.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "race/race_info.h"
#include "race/race_options.h"
#include "race/race_state.h"

// Runs the Network menu, where the player either hosts a race of a chosen type or joins a game
// found on the network. While the menu is open, a search reports games through GameFound into
// gJoin_slots, and the game rows show those slots one for one. The choosing hooks set the type,
// race or slot, and StartNetworkGame then stops the search, tries to host or join, and starts a
// new search if that fails. A single-player game is put on hold on entry and brought back by
// BackToSinglePlayer. The car functions keep gNet_car_slots, from which a host draws its car.
int gNet_car_slots[kNet_car_slot_capacity];
static_assert((int)kNet_car_slot_capacity >= (int)kMax_opponent_count, "a slot for every opponent-list car");
tNet_settings gNet_game_settings;
int gNet_options_type = 0;
// 2 after an attempt to host, 1 after an attempt to join; it keeps its value when the attempt
// fails.
int gNet_attempt_mode = 0;

namespace {

// Item numbers in the menu, then sizes and times. Each scrolling list has exactly kList_rows rows,
// so a first and last row must stay three apart. The last three values are the lists' places in
// scroll_lists, and Network_Create fills its tables in that same order.
enum {
    kType_up = 2,
    kFirst_type_row = 3,
    kLast_type_row = 6,
    kType_down = 7,
    kRace_up = 9,
    kFirst_race_row = 10,
    kLast_race_row = 13,
    kRace_down = 14,
    kHost = 17,
    kFirst_game_row = 20,
    kLast_game_row = 23,
    kName = 26,
    kJoin = 29,
    kDetails = 30,
    kList_rows = 4,
    kOffered_types = 7,  // 0..7 without type 2
    kType_step_ms = 400,
    kRace_step_ms = 300,
    kSilent_game_ms = 15000,
    kJoin_attempts = 4,
    kFull_game = 11,
    kNo_games_string = 253,
    kType_list = 0,
    kRace_list = 1,
    kGame_list = 2,
};

// One game reported by the search. The slot owns the record and must dispose of it, unless it is
// also gNet_current_game. The time is that of the latest report, not of the first.
struct tJoin_slot {
    tNet_game_details* game;
    uint32_t time;
};
tJoin_slot gJoin_slots[kNet_join_slot_count];
// Index into gJoin_slots, or -1 for no choice. It starts at 0 with nothing chosen, so code that
// uses it must also check that the slot holds a game.
int gChosen_slot = 0;
uint32_t gLast_type_step = 0;
uint32_t gLast_race_step = 0;
// Why the last attempt failed, shown in the details.
const char* gNet_failure = nullptr;

// Skips type 2: entries 0 and 1 are types 0 and 1, while entry 2 is type 3 and entry 6 is type 7.
int TypeOfEntry(int entry) { return entry < 2 ? entry : entry + 1; }

void SetText(tFrontend_menu* menu, int item, const char* text) { FRONTEND_SetItemText(menu, item, text); }

void FreeSlot(tJoin_slot& slot) {
    // The game joined belongs to the network layer.
    if (slot.game != nullptr && slot.game != gNet_current_game) {
        NetDisposeGameDetails(slot.game);
    }
    slot.game = nullptr;
    slot.time = 0;
}

// A kept value of -1 matches no slot and so frees them all.
void FreeSlotsBut(int kept) {
    for (int i = 0; i < kNet_join_slot_count; i++) {
        if (i != kept) {
            FreeSlot(gJoin_slots[i]);
        }
    }
}

// Takes over the record: it is either stored in a slot or disposed of here, so the caller must not
// use it afterwards unless it looks it up again.
void GameFound(tNet_game_details* game) {
    int id = NetExtractGameID(game);
    int free_slot = -1;
    for (int i = 0; i < kNet_join_slot_count; i++) {
        tJoin_slot& slot = gJoin_slots[i];
        // The scan does not stop at the first empty slot, because the same game may sit further
        // on. With slot 0 empty and this id in slot 1, stopping early would list the game twice.
        if (slot.game != nullptr && NetExtractGameID(slot.game) == id) {
            NetDisposeGameDetails(slot.game);
            slot.game = game;
            slot.time = PDGetMilliseconds();
            return;
        }
        if (slot.game == nullptr && free_slot < 0) {
            free_slot = i;
        }
    }
    // All slots are taken by other games, so the new one is dropped; it can get in on a later
    // report once a slot is free.
    if (free_slot < 0) {
        NetDisposeGameDetails(game);
        return;
    }
    gJoin_slots[free_slot].game = game;
    gJoin_slots[free_slot].time = PDGetMilliseconds();
}

void StartSearch() {
    FreeSlotsBut(-1);
    NetStartProducingJoinList(GameFound);
}

void StopSearch(int kept) {
    // The search ends before the slots are freed, so that no late report can fill one again.
    NetEndJoinList();
    FreeSlotsBut(kept);
}

tFrontend_scroll_list& List(tFrontend_menu* menu, int list) { return menu->scroll_lists[list]; }

void FillTypeRows(tFrontend_menu* menu) {
    const tFrontend_scroll_list& list = List(menu, kType_list);
    for (int row = kFirst_type_row; row <= kLast_type_row; row++) {
        int entry = list.top + row - kFirst_type_row;
        tFrontend_item& item = menu->items[row];
        // A row past the end of the list is blanked and made unselectable. At top 3 the four rows
        // show entries 3 to 6, which is the last full page of the seven.
        if (entry >= kOffered_types) {
            item.text[0] = '\0';
            item.selectable = -1;
            item.on = 0;
            continue;
        }
        int type = TypeOfEntry(entry);
        SetText(menu, row, GetGameText(kNet_type_name_text + type));
        item.selectable = 1;
        item.on = type == gNet_game_type;
    }
}

void FillRaceRows(tFrontend_menu* menu) {
    const tFrontend_scroll_list& list = List(menu, kRace_list);
    for (int row = kFirst_race_row; row <= kLast_race_row; row++) {
        int race = list.top + row - kFirst_race_row;
        tFrontend_item& item = menu->items[row];
        // Covers both a list that is not loaded and one shorter than the four rows.
        if (gRaces == nullptr || race >= gRace_count) {
            item.text[0] = '\0';
            item.selectable = -1;
            item.on = 0;
            continue;
        }
        SetText(menu, row, gRaces[race].name);
        item.selectable = 1;
        item.on = race == gCurrent_race;
    }
}

void LoadTypeRaces(int type) {
    LoadRaces(&gRaces, &gRace_count, type);
    // The next race is picked with the race order in gNet_game_settings, so BuildNetGameSettings
    // has to run before this.
    gCurrent_race = PickNextRace(gCurrent_race, gNet_game_settings.race_order);
    // The index must fit the list just loaded. It becomes 0 even when the list is empty, so a
    // reader of gRaces still has to check gRace_count.
    if (gCurrent_race < 0 || gCurrent_race >= gRace_count) {
        gCurrent_race = 0;
    }
}

// Choosing a type or a race means hosting, so Host opens and Join closes; Network_ChooseGame
// closes Host in turn.
void HostNotJoin(tFrontend_menu* menu) {
    menu->items[kHost].selectable = 1;
    menu->items[kJoin].selectable = -1;
}

void ShowGameDetails(tFrontend_menu* menu, const tNet_game_details* game) {
    char text[kFrontend_item_text_capacity];
    // The type is used unchecked to find its text, so callers test its range first. A text too
    // long for the item is cut by snprintf.
    std::snprintf(text, sizeof text, "Game: %s @RType: %s @RPlayers: %d @RStatus: %s, %s ", game->name,
                  GetGameText(kNet_type_name_text + game->type), game->player_count,
                  GetGameText(game->options.open_game ? kNet_open_text : kNet_closed_text),
                  GetGameText(game->not_started ? kNet_waiting_text : kNet_racing_text));
    SubstituteChar(text, 'R', '\n');
    SetText(menu, kDetails, text);
}

// A chosen game may be joined while it is open or not yet racing and has
// room for one more.
int Joinable(const tNet_game_details* game) {
    // The limit counts the players before this one joins: a game of 11 still passes and one of 12
    // does not.
    return game != nullptr && (game->options.open_game || game->not_started) && game->player_count <= kFull_game;
}

// Game rows show the slots' games; with none, the first row says so.
void RefreshGameRows(tFrontend_menu* menu) {
    int any = 0;
    for (const tJoin_slot& slot : gJoin_slots) {
        any |= slot.game != nullptr;
    }
    for (int row = kFirst_game_row; row <= kLast_game_row; row++) {
        // Rows follow slots directly, without closing gaps: if slot 0 is freed while slot 1 holds
        // a game, the first row goes blank and the game stays on the second.
        const tNet_game_details* game = gJoin_slots[row - kFirst_game_row].game;
        tFrontend_item& item = menu->items[row];
        if (!any) {
            SetText(menu, row, row == kFirst_game_row ? IStrings_Get(kNo_games_string) : " ");
            item.selectable = -1;
        } else if (game == nullptr) {
            SetText(menu, row, " ");
            item.selectable = -1;
        } else {
            SetText(menu, row, game->name);
            item.selectable = 1;
        }
    }
    if (any) {
        menu->items[kJoin].selectable = 1;
    } else {
        menu->items[kJoin].selectable = -1;
    }
}

void ShowRaceDescription(tFrontend_menu* menu) {
    char text[kText_capacity];
    FRONTEND_RaceDescription(gCurrent_race, text);
    SetText(menu, kDetails, text);
    FRONTEND_SizeMenuItems(menu);
}

void BackToSinglePlayer() {
    // Without a held game there is nothing to bring back, and the race list is left as it is.
    if (!FRONTEND_SinglePlayerGameHeld()) {
        return;
    }
    LoadRaces(&gRaces, &gRace_count, -1);
    ApplyPendingSavedGame();
}

void NewRaceSpace() {
    // Each attempt needs fresh storage. The arrays of an earlier one are freed first, since
    // creating new ones over them would lose them.
    if (gCar_storage_space.models != nullptr) {
        FreeStorageSpaceArrays(&gCar_storage_space);
    }
    CreateStorageSpace(0, &gCar_storage_space, 2000, 50, 2000, 2000, 50);
}

// Returns 1 once joined. Only result -4 is worth another attempt; any other failure ends the loop
// at once. The caller has already checked that gChosen_slot is not negative.
int JoinChosenGame() {
    tNet_game_details* game = gJoin_slots[gChosen_slot].game;
    if (game == nullptr) {
        return 0;
    }
    DrawPolyFontText("Joining a game", 200, 100, 1, kAlign_left, 1);
    PDPresentBackScreen();
    for (int attempt = 0; attempt < kJoin_attempts; attempt++) {
        gRace_info.opponent_count = 0;
        NewRaceSpace();
        int result = NetJoinGame(game, -1);
        if (result == 0) {
            // The network layer owns the record from here on. The slot lets go of it without
            // disposing, and the pointer is still good for reading the type below.
            gJoin_slots[gChosen_slot].game = nullptr;
            LoadRaces(&gRaces, &gRace_count, game->type);
            gSkill_level = 1;
            PrepareNewGame(0);
            NetEnableProcessing();
            char text[kFrontend_item_text_capacity];
            std::snprintf(text, sizeof text, "%s %s", gPlayer_name, GetGameText(kNet_joined_text));
            NetSendHeadupToAllPlayers(text);
            return 1;
        }
        // A failed attempt gives its storage back, so the next round or the menu starts without
        // it.
        FreeStorageSpaceArrays(&gCar_storage_space);
        if (result != -4) {
            // The network layer has freed the game's record.
            gJoin_slots[gChosen_slot].game = nullptr;
            gNet_failure = "The game could not be joined";
            return 0;
        }
        DebugPrintf("Network: the car asked for is taken; asking again");
    }
    // Taken every time: the game stays listed for another try.
    gNet_failure = "No car is free for this game";
    gNet_mode = eNet_mode_none;
    // FreeSlot spares the record that is gNet_current_game. With this cleared, the record in the
    // slot counts as the menu's own again and is disposed of when the slot is freed.
    gNet_current_game = nullptr;
    return 0;
}

int HostGame() {
    // A new game: no car is taken yet.
    std::memset(gNet_car_slots, 0, sizeof gNet_car_slots);
    // Availability has to be marked before the draw, which takes only slots that are
    // kNet_car_free.
    MarkNetCarsAvailable(gNet_game_settings.car_choice);
    int car = PickRandomNetCar();
    // Refused before any storage is created, so there is nothing to free on this path.
    if (car < 0) {
        gNet_failure = "No car is free for this game";
        return 0;
    }
    gRace_info.opponent_count = 0;
    NewRaceSpace();
    tNet_game_details* game = NetHostGame(gNet_game_type, &gNet_game_settings, 0, gPlayer_name, car);
    if (game != nullptr) {
        gSkill_level = 1;
        PrepareNewGame(gCurrent_race);
        NetEnableProcessing();
        gNet_start_hold = 1;
        return 1;
    }
    // This path sets no gNet_failure, so the menu returns without a new message in the details.
    FreeStorageSpaceArrays(&gCar_storage_space);
    NetEnableProcessing();
    NetLeaveGame(nullptr);
    return 0;
}

// Host (mode 2) or join (mode 1); 1 when the front end is to be left.
int StartNetworkGame(tFrontend_menu* menu, int mode) {
    gNet_attempt_mode = mode;
    gNet_failure = nullptr;
    // Hosting needs no game row: only joining asks for one.
    if (mode == 1 && (gChosen_slot < 0 || gJoin_slots[gChosen_slot].game == nullptr)) {
        return 0;
    }
    // Joining keeps the chosen slot's record, which JoinChosenGame is about to use; hosting needs
    // none of them.
    StopSearch(mode == 1 ? gChosen_slot : -1);
    SaveOptions();
    int started = mode == 1 ? JoinChosenGame() : HostGame();
    if (started) {
        return 1;
    }
    // StartSearch empties every slot, so an old index would point at whatever game is found next.
    gChosen_slot = -1;
    StartSearch();
    RefreshGameRows(menu);
    if (gNet_failure != nullptr) {
        SetText(menu, kDetails, gNet_failure);
        FRONTEND_SizeMenuItems(menu);
    }
    return 0;
}

// Returns 1 when the period has passed, even if the list is at its end and did not move; the
// caller then just fills the rows again. Both directions of a list share one clock.
int StepList(tFrontend_menu* menu, int list, int step, uint32_t* last, uint32_t period, int data_count) {
    uint32_t now = PDGetMilliseconds();
    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps round
    // to 0.
    if (now - *last < period) {
        return 0;
    }
    *last = now;
    tFrontend_scroll_list& l = List(menu, list);
    int top = l.top + step;
    // The page must stay inside the data. With 7 entries top may go up to 3, as 3 + 4 = 7. With 2
    // entries the limit is raised to 4, so only top 0 is allowed.
    if (top >= 0 && top + kList_rows <= (data_count > kList_rows ? data_count : kList_rows)) {
        l.top = top;
    }
    return 1;
}

}  // namespace

// Choice 0 frees the eagle class, 1 the class for all, and 2 both.
void MarkNetCarsAvailable(int car_choice) {
    for (int i = 0; i < gNumber_of_opponents && i < kNet_car_slot_capacity; i++) {
        switch (gOpponents[i].network_availability) {
        case kNet_avail_never: gNet_car_slots[i] = kNet_car_not_offered; break;
        case kNet_avail_eagle:
            gNet_car_slots[i] = car_choice == 0 || car_choice == 2 ? kNet_car_free : kNet_car_not_offered;
            break;
        case kNet_avail_all:
            gNet_car_slots[i] = car_choice == 1 || car_choice == 2 ? kNet_car_free : kNet_car_not_offered;
            break;
        // Other classes keep the slot's earlier value, so callers that need them free must clear
        // the slots beforehand, as HostGame does.
        default: break;
        }
    }
    // The cars the players already drive stay taken.
    for (int p = 0; p < gNet_player_count; p++) {
        for (int car : {gNet_players[p].car_index, gNet_players[p].second_car_index}) {
            if (car >= 0 && car < gNumber_of_opponents && car < kNet_car_slot_capacity) {
                gNet_car_slots[car] = kNet_car_taken;
            }
        }
    }
}

// Draws a free car and marks it taken, so repeated calls give different cars until -1 says none is
// left.
int PickRandomNetCar() {
    // Twice the slot count, since a car of the class for all is entered twice and so is twice as
    // likely. With car 1 eagle and car 2 for all, the list is 1, 2, 2.
    int list[2 * kNet_car_slot_capacity];
    int count = 0;
    for (int i = 0; i < gNumber_of_opponents && i < kNet_car_slot_capacity; i++) {
        if (gNet_car_slots[i] != kNet_car_free) {
            continue;
        }
        list[count++] = i;
        if (gOpponents[i].network_availability == kNet_avail_all) {
            list[count++] = i;
        }
    }
    if (count == 0) {
        return -1;
    }
    int car = list[RandomIntInRange(0, count - 1)];
    gNet_car_slots[car] = kNet_car_taken;
    return car;
}

void BuildNetGameSettings() {
    // An unknown type falls back to 0, which keeps the index 1 + type below inside the settings.
    int type = gNet_game_type >= 0 && gNet_game_type < kNet_game_type_count ? gNet_game_type : 0;
    const tNet_settings& current = gNet_settings[0];
    const tNet_settings& typed = gNet_settings[1 + type];
    tNet_settings& s = gNet_game_settings;
    // Entry 0 holds the general settings and entry 1 + type those of one type. All is copied from
    // the first, then five fields are taken from the second.
    s = current;
    s.open_game = typed.open_game;
    s.race_end_target = typed.race_end_target;
    s.waste_to_transfer = typed.waste_to_transfer;
    s.auto_goody = typed.auto_goody;
    // Types 3, 4 and 5 get a grid start whatever their stored setting says.
    s.grid_start = typed.grid_start || type == 3 || type == 4 || type == 5;
}

int Network_Create(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    // Coming here with a game already on hold must not hold again, or the first one would be
    // replaced.
    if (!FRONTEND_SinglePlayerGameHeld()) {
        HoldSinglePlayerGame();
    }
    SetText(menu, kDetails, "");
    BuildNetGameSettings();
    LoadTypeRaces(gNet_game_type);
    menu->scroll_list_count = 3;
    const int rows[3][2] = {
        {kFirst_type_row, kLast_type_row}, {kFirst_race_row, kLast_race_row}, {kFirst_game_row, kLast_game_row}};
    // Reads gRace_count, so the races must be loaded by now.
    const int counts[3] = {kOffered_types, gRace_count, kNet_join_slot_count};
    for (int l = 0; l < 3; l++) {
        tFrontend_scroll_list& list = List(menu, l);
        // Clearing also sets top to 0, so the lists open at their first entry; the fill calls
        // below depend on it.
        std::memset(&list, 0, sizeof list);
        list.data_count = counts[l];
        list.visible_rows = kList_rows;
        list.first_row = rows[l][0];
        list.last_row = rows[l][1];
    }
    for (int i = 0; i < menu->item_count; i++) {
        menu->items[i].visible = 1;
    }
    SetText(menu, kName, gPlayer_name);
    FillTypeRows(menu);
    FillRaceRows(menu);
    HostNotJoin(menu);
    StartSearch();
    RefreshGameRows(menu);
    FRONTEND_SizeMenuItems(menu);
    return 0;
}

int Network_Destroy(tFrontend_menu*) {
    StopSearch(gChosen_slot);
    return 0;
}

int Network_ChooseType(tFrontend_menu* menu) {
    int row = gFrontend.selected;
    if (row < kFirst_type_row || row > kLast_type_row) {
        return 0;
    }
    int entry = List(menu, kType_list).top + row - kFirst_type_row;
    if (entry >= kOffered_types) {
        return 0;
    }
    gNet_game_type = TypeOfEntry(entry);
    gNet_options_type = gNet_game_type;
    SaveOptions();
    BuildNetGameSettings();
    LoadTypeRaces(gNet_game_type);
    tFrontend_scroll_list& races = List(menu, kRace_list);
    // The new type may have fewer races than the old one, so the old scroll position cannot be
    // kept.
    races.top = 0;
    races.data_count = gRace_count;
    FillTypeRows(menu);
    FillRaceRows(menu);
    HostNotJoin(menu);
    FRONTEND_SizeMenuItems(menu);
    return 0;
}

int Network_ChooseRace(tFrontend_menu* menu) {
    int row = gFrontend.selected;
    if (row < kFirst_race_row || row > kLast_race_row || gRaces == nullptr) {
        return 0;
    }
    // The race is found by the name shown in the row, ignoring case, and the first match wins. A
    // blank row matches nothing and leaves gCurrent_race alone.
    for (int race = 0; race < gRace_count; race++) {
        if (menu->items[row].text[0] != '\0' && CompareNoCase(gRaces[race].name, menu->items[row].text) == 0) {
            gCurrent_race = race;
            break;
        }
    }
    FillRaceRows(menu);
    ShowRaceDescription(menu);
    HostNotJoin(menu);
    return 0;
}

int Network_TypeUp(tFrontend_menu* menu) {
    if (StepList(menu, kType_list, -1, &gLast_type_step, kType_step_ms, kOffered_types)) FillTypeRows(menu);
    return 0;
}

int Network_TypeDown(tFrontend_menu* menu) {
    if (StepList(menu, kType_list, 1, &gLast_type_step, kType_step_ms, kOffered_types)) FillTypeRows(menu);
    return 0;
}

int Network_RaceUp(tFrontend_menu* menu) {
    if (StepList(menu, kRace_list, -1, &gLast_race_step, kRace_step_ms, gRace_count)) FillRaceRows(menu);
    return 0;
}

int Network_RaceDown(tFrontend_menu* menu) {
    if (StepList(menu, kRace_list, 1, &gLast_race_step, kRace_step_ms, gRace_count)) FillRaceRows(menu);
    return 0;
}

int Network_ChooseGame(tFrontend_menu* menu) {
    int row = gFrontend.selected;
    if (row < kFirst_game_row || row > kLast_game_row) {
        return 0;
    }
    gChosen_slot = row - kFirst_game_row;
    tJoin_slot& slot = gJoin_slots[gChosen_slot];
    // Host closes even if the row proves empty or the game cannot be joined; choosing a type or
    // race opens it again.
    menu->items[kHost].selectable = -1;
    if (slot.game == nullptr) {
        gChosen_slot = -1;
        return 0;
    }
    // Age is checked only when a row is chosen, so a silent game stays listed until then. At 14999
    // ms it is still accepted, at 15000 ms it is dropped.
    if (PDGetMilliseconds() - slot.time >= kSilent_game_ms) {
        FreeSlot(slot);
        gChosen_slot = -1;
        RefreshGameRows(menu);
        return 0;
    }
    // The details are shown before the join test, so the player can read about a full or closed
    // game that then fails to become the choice.
    if (slot.game->type >= 0 && slot.game->type < kNet_game_type_count) {
        ShowGameDetails(menu, slot.game);
    }
    if (!Joinable(slot.game)) {
        gChosen_slot = -1;
    }
    FRONTEND_SizeMenuItems(menu);
    return 0;
}

int Network_EditName(tFrontend_menu* menu) {
    FRONTEND_ToggleNameEntry(menu, kName);
    return 0;
}

int Network_Host(tFrontend_menu* menu) { return StartNetworkGame(menu, 2); }

int Network_Join(tFrontend_menu* menu) { return StartNetworkGame(menu, 1); }

int Network_Leave(tFrontend_menu*) {
    StopSearch(gChosen_slot);
    NetShutdown();
    gNet_mode = eNet_mode_none;
    PrepareNewGame(0);
    // Comes last, so that the new-game setup above cannot overwrite the game brought back.
    BackToSinglePlayer();
    return 0;
}

int Network_DoFrame(tFrontend_menu* menu) {
    // While a name is being typed the frame ends here, so its keys do not also move or leave the
    // menu.
    if (FRONTEND_ServiceNameEntry(menu)) {
        return kMenu_stay;
    }
    FRONTEND_ReadMenuInput(menu);
    int moved = FRONTEND_StandardMove(menu);
    int selected = gFrontend.selected;
    // Moving onto a type row by key chooses it at once; with the mouse it takes a click.
    if (moved && !gFrontend_mouse_in_use && selected >= kFirst_type_row && selected <= kLast_type_row) {
        Network_ChooseType(menu);
    }
    if (KeyIsDown(kFe_key_escape)) {
        BackToSinglePlayer();
        if (menu->back_menu == nullptr) {
            return kMenu_leave;
        }
        FRONTEND_GoBack();
        return kMenu_stay;
    }
    int chosen = gFrontend.selected;
    int pressed = FRONTEND_ChoosePressed();
    if (pressed && chosen >= 0 && chosen < menu->item_count) {
        // Return on a game type goes on to the games found.
        if (pressed == 1 && chosen >= kFirst_type_row && chosen <= kLast_type_row) {
            chosen = gFrontend.selected = kFirst_game_row + 1;
            // If that row can be chosen, control goes on and the same press chooses it through
            // FRONTEND_ChooseAndEnter below.
            if (!FRONTEND_ItemEligible(menu, chosen)) {
                return kMenu_stay;
            }
        }
        // Host and Join are handled here because only a successful start may end the menu with
        // kMenu_start; a failed one stays.
        if (chosen == kHost || chosen == kJoin) {
            if (FRONTEND_ItemEligible(menu, chosen) && StartNetworkGame(menu, chosen == kHost ? 2 : 1)) {
                gFrontend.exit_code = 1;
                return kMenu_start;
            }
            return kMenu_stay;
        }
        if (FRONTEND_ChooseAndEnter(menu, chosen)) {
            return kMenu_leave;
        }
        return kMenu_stay;
    }
    ServiceGameInMenus();
    // The service call may have changed the current menu, and the rows belong only to this one.
    if (gFrontend.menu == menu) {
        RefreshGameRows(menu);
    }
    return gFrontend.exit_code != 0;
}

void FRONTEND_NetworkGameFound(tNet_game_details* game) { GameFound(game); }

int FRONTEND_NetworkChosenSlot() { return gChosen_slot; }

// Accepts any number, including the -1 of no choice, and gives null for it. The slot keeps the
// record, so the pointer is good only until the slot is freed or reported again.
const tNet_game_details* FRONTEND_NetworkSlotGame(int slot) {
    return slot >= 0 && slot < kNet_join_slot_count ? gJoin_slots[slot].game : nullptr;
}

void FRONTEND_ResetNetworkMenuForTests() {
    // The search stops first, for the same reason as in StopSearch.
    NetEndJoinList();
    FreeSlotsBut(-1);
    gChosen_slot = 0;
    gLast_type_step = gLast_race_step = 0;
    gNet_attempt_mode = 0;
    gNet_options_type = 0;
    std::memset(&gNet_game_settings, 0, sizeof gNet_game_settings);
    std::memset(gNet_car_slots, 0, sizeof gNet_car_slots);
}
