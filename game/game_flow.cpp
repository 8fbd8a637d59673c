// The game state loop and the race flow.
#include "game/game_flow.h"

#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "cars/car.h"
#include "cars/cars.h"
#include "commands/commands.h"
#include "frontend/frontend.h"
#include "frontend/interface_screen.h"
#include "game/game_main.h"
#include "game/headup.h"
#include "game/race_disposal.h"
#include "game/race_loop.h"
#include "game/race_setup.h"
#include "game/races.h"
#include "game/saved_games.h"
#include "network/network.h"
#include "platform/cutscenes.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/flic_player.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/palettes.h"
#include "platform/pixelmap_fonts.h"
#include "platform/poly_fonts.h"
#include "platform/random.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/opponent_list.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/powerups/tinted_polys.h"
#include "world/world.h"

// Drives the game as a state machine: DoGame loops on gGame_state, and the menus and RunRace pick
// the next step by writing it. RunRace takes one race from loading through RaceMainLoop to
// disposal and passes the result to a single-player or network follow-up. During the race,
// checkpoints, purchases, warnings and pausing work on shared globals. Among these gRace_over_time
// is the latch: once DeclareRaceOver makes it non-zero, checkpoints no longer count and upgrades
// can't be bought.
int gRace_exit_request = 0;
int gRaces_need_loading = 1;
int gFirst_menu_visit = 1;
uint32_t gCheckpoint_warning_time = 0;
int gLast_wrong_checkpoint = -1;
uint32_t gLast_checkpoint_time = 0;
int gRace_paused = 0;
int gTimer_frozen = 0;
int gPrepared_net_mode = 0;

namespace {

enum {
    kMenu_music_track = 9998,
    kRace_over_countdown_net_ms = 8000,
    kRace_over_countdown_ms = 10000,
    kHeadup_kind_message = 4,
    kHeadup_message_font = -4,  // the medium head-up font of the other notices
    kPurchase_message_ms = 3000,
    kNet_status_in_menus = 2,
    // Wait before the same checkpoint is warned about again; a different one needs only
    // kWarning_gap_ms.
    kSame_warning_gap_ms = 20000,
    kWarning_gap_ms = 2000
};

// Which of the two overlays were visible when the race was paused.
int gTints_visible[2];

// The last state written to the log: menus set the state too.
int gLogged_state = -1;

// Logs a state only when it differs from the last one logged, but stores it every time. DoGame
// passes the current state back in on each pass, so a state that a menu wrote directly still
// reaches the log.
void SetGameState(int state) {
    if (state != gLogged_state) {
        DebugPrintf("game state %d", state);
        gLogged_state = state;
    }
    gGame_state = state;
}

// Race kinds 0 and 3 count checkpoints; in the others PassCheckpoint and WarnWrongCheckpoint
// return without effect.
int CheckpointsCount() {
    int kind = RaceKind();
    return kind == 0 || kind == 3;
}

int PlayRaceFlowSound(int sound_id) { return StartSound(gRace_outlet, sound_id); }

// Single player: the race's result moves the game on.
void AfterSinglePlayerRace(int result) {
    // Progress is updated for every result, but the unsaved mark, the menus and the saved game
    // follow a win alone.
    int progress = UpdateRaceProgress(result);
    if (result == eRace_won) {
        gProgress.unsaved_game = 1;
        DoPostRaceMenus(progress);
        AppendSavedGame();
    }
}

void AfterNetworkRace(int result) {
    if (gNet_current_game != nullptr) {
        // The queued race becomes the current one, here and in gCurrent_race, and -1 leaves
        // nothing queued.
        gNet_current_game->current_race = gNet_current_game->next_race;
        gNet_current_game->next_race = -1;
        gCurrent_race = gNet_current_game->current_race;
    }
    // A race abandoned or left skips the post-race menus.
    if (result == eRace_lost || result == eRace_won) {
        DoPostRaceMenus(0);
    }
}

void RepairCarsAfterRace() {
    if (gNet_mode != 0) {
        for (int i = 0; i < gNet_player_count; i++) {
            if (gNet_players[i].car != nullptr) {
                RepairCarCompletely(gNet_players[i].car);
            }
        }
    } else {
        RepairPlayerCar();
    }
}

void DisposeCarsAfterRace() {
    if (gNet_mode == 0) {
        DisposeRaceCars(&gRace_info);
        return;
    }
    // In a network game the cars are taken apart only for types 1 and 2; other types, or no
    // current game (-1), keep them.
    int type = gNet_current_game != nullptr ? gNet_current_game->type : -1;
    if (type != 1 && type != 2) {
        return;
    }
    // Network processing stays off until the cars are gone and both storage spaces are empty, so
    // it doesn't run on half-disposed players. The two calls must stay paired.
    NetDisableProcessing();
    for (int i = 0; i < gNet_player_count; i++) {
        DisposeCar(gNet_players[i].car, gNet_players[i].car_index);
        gNet_players[i].car_index = -1;
    }
    EmptyStorageSpace(&gOur_car_storage_space);
    EmptyStorageSpace(&gCar_storage_space);
    NetEnableProcessing();
}

void FillTheRaceInfo() {
    if (gNet_mode != 0) {
        FillRaceInfo(gCurrent_race, &gRace_info);
        ChooseRaceOpponents(&gRace_info);
        NoteCurrentRaceName(&gRace_info);
        return;
    }
    FillRaceInfo(gCurrent_race, &gRace_info);
    ChooseRaceOpponents(&gRace_info);
    ChooseRaceOpponents(&gRace_info);
    FillRaceInfo(gCurrent_race, &gRace_info);
    NoteCurrentRaceName(&gRace_info);
}

}  // namespace

int GeneralColumn() {
    // Type 2 gives column 5, for example. The upper bound keeps 3 + type inside the table; a type
    // outside the range falls back to the skill column.
    if (gNet_mode != 0 && gNet_current_game != nullptr && gNet_current_game->type >= 0 &&
        gNet_current_game->type < kGeneral_column_count - 3) {
        return 3 + gNet_current_game->type;
    }
    return SkillIndex();
}

void ShowRaceFlowMessage(const char* text, int duration_ms) {
    ShowHeadupMessage(kHeadup_kind_message, 0, duration_ms, kHeadup_message_font, text);
}

void DoMainMenus() {
    RestartMusicTrack(kMenu_music_track);
    // Any other result leaves gGame_state alone, so DoGame enters the menus again unless they set
    // a state themselves.
    int result = FRONTEND_RunMenus(kFrontend_main_menus);
    if (result == 0) {
        SetGameState(eGame_quit);
    } else if (result == 1) {
        SetGameState(eGame_start_race);
    }
}

void RunRace() {
    // Cleared first, so a request left from an earlier race can't end this one.
    gRace_exit_request = 0;
    gViewed_car = gSelf_car_spec;
    ShowLoadingScreen();
    SetGameState(eGame_race);
    // The race can run only in the network mode it was prepared for. Nothing is loaded yet, so
    // going back needs no disposal.
    if (gNet_mode != gPrepared_net_mode) {
        SetGameState(eGame_main_menus);
        return;
    }
    FillTheRaceInfo();
    InitRace();
    // Checked again because the mode may have changed during loading; now the race and the track
    // have to be disposed of too.
    if (gNet_mode != gPrepared_net_mode) {
        SetGameState(eGame_main_menus);
        DisposeRace();
        DisposeCurrentTrack();
        return;
    }
    if (gNet_mode != 0) {
        FRONTEND_RunMenus(kFrontend_network_pre_race);
    } else {
        SortRaceGrid();
        PlaceAllCarsOnGrid(&gRace_info);
    }
    // The pre-race menus cancel the race by setting the main-menu state. This must be tested
    // before the AI, cars and sound sources are started.
    if (gGame_state == eGame_main_menus) {
        DisposeRace();
        DisposeCurrentTrack();
        return;
    }
    InitAIRace(&gRace_info);
    InitialiseAllCars(&gRace_info);
    StartSoundSources();
    InitCarReplayIds();
    FlushSmashMaterials(1);
    // The flush is enabled only around the race loop; DisableSmashMaterialFlush ends it before
    // DisposeRace.
    EnableSmashMaterialFlush();
    SaveRaceStartChoices();

    int result = RaceMainLoop();
    DebugPrintf("race result %d", result);

    DisableSmashMaterialFlush();
    DisposeRace();
    if (gNet_mode != 0) {
        AfterNetworkRace(result);
    } else {
        AfterSinglePlayerRace(result);
    }
    RepairCarsAfterRace();
    DisposeCarsAfterRace();
    DisposeCurrentTrack();
    // Still eGame_race means that neither the race nor its follow-up chose a next state: a network
    // game goes on to another race, a single player returns to the menus. A state already chosen,
    // such as quit, is kept.
    if (gGame_state == eGame_race) {
        SetGameState(gNet_mode != 0 ? eGame_start_race : eGame_main_menus);
    }
}

void DoGame() {
    gRace_in_progress = 0;
    gRace_paused = 0;
    // No state equals -1, so the first one is logged even when DoGame is run again.
    gLogged_state = -1;
    SetGameState(eGame_intro);
    SetSoundVolumes(0);
    while (gGame_state != eGame_quit) {
        SetGameState(gGame_state);
        switch (gGame_state) {
        case eGame_intro:
            ResetAfterNetworkGame();
            ClearEntireScreen();
            PlayIntroMovie();
            SetGameState(eGame_after_intro);
            break;
        case eGame_after_intro:
            ResetAfterNetworkGame();
            SetGameState(eGame_main_menus);
            StopOutletSounds(gInterface_outlet);
            break;
        case eGame_main_menus:
            ResetAfterNetworkGame();
            // The order matters: the new game is prepared once the races are loaded, and a pending
            // saved game is applied after that, so the preparation can't overwrite it.
            if (gRaces_need_loading) {
                LoadRaces(&gRaces, &gRace_count, -1);
                PrepareNewGame(gFrontend_start_race);
                ApplyPendingSavedGame();
            }
            // Clearing gFirst_menu_visit makes this happen once; later visits keep the game in
            // progress.
            if (gAuto_load && gFirst_menu_visit) {
                LoadLatestSavedGame();
                gFirst_menu_visit = 0;
            }
            DoMainMenus();
            break;
        case eGame_intro_again:
            ClearEntireScreen();
            PlayIntroMovie();
            SetGameState(eGame_main_menus);
            StopOutletSounds(gInterface_outlet);
            break;
        case eGame_start_race: RunRace(); break;
        default:
            // A state no step knows goes back to the menus.
            SetGameState(eGame_main_menus);
            break;
        }
    }
}

// Outcomes 0 to 3 take the default image, 23 or 34. Outcome 5 gives 22, or 33 with the alternative
// ending. DeclareRaceOver doesn't ask for outcome 4, which has no image.
int RaceOverImage(int outcome, int alternative_ending) {
    switch (outcome) {
    case 4: return 0;
    case 5: return alternative_ending ? 33 : 22;
    case 6: return alternative_ending ? 33 : 24;
    case 7: return 35;
    case 8: return 29;
    case 9: return 26;
    default: return alternative_ending ? 34 : 23;
    }
}

// Outcomes 4 and 6 to 9 are silent: DeclareRaceOver starts no sound for 0.
int RaceOverSound(int outcome) {
    if (outcome == 5) {
        return 8010;
    }
    if (outcome >= 0 && outcome <= 3) {
        return 8011;
    }
    return 0;
}

int RaceResultForOutcome(int outcome) { return outcome == 5 || outcome == 6 || outcome == 7 ? eRace_lost : eRace_won; }

int DeclareRaceOver(int outcome) {
    // The first outcome stands. While the countdown is non-zero, later calls change nothing and
    // return its present value.
    if (gRace_over_time != 0) {
        return gRace_over_time;
    }
    // Only network mode 2 sends the outcome, and 8 and 9 are not sent.
    if (gNet_mode == 2 && outcome < 8) {
        NetSendRaceOver(gNet_current_game, outcome);
    }
    gRace_outcome = outcome;
    if (gMap_mode == 2) {
        ToggleMap();
    }
    // Outcome 4 shows no image and plays no sound; only network type 3 ends the game here with a
    // full-screen message.
    if (outcome == 4) {
        if (gNet_mode != 0 && gNet_current_game != nullptr && gNet_current_game->type == 3) {
            gNet_game_over = 1;
            NetFullScreenMessage(87, 1);
        }
    } else {
        // Bit 0 of the race's flag selects the alternative images; with no race record the
        // ordinary ones are used.
        int alternative = gRace_info.race != nullptr && (gRace_info.race->flag & 1);
        ShowBigHeadupMessage(RaceOverImage(outcome, alternative));
        int sound = RaceOverSound(outcome);
        if (sound != 0) {
            PlayRaceFlowSound(sound);
        }
    }
    gRace_over_time = gNet_mode != 0 ? kRace_over_countdown_net_ms : kRace_over_countdown_ms;
    return gRace_over_time;
}

void PassCheckpoint() {
    if (gRace_over_time != 0 || !CheckpointsCount()) {
        return;
    }
    gLast_checkpoint_time = GameClockMs();
    int race_ended = 0;
    int last_lap_sound = 0;
    // gCheckpoint is the one-based number of the checkpoint due next. With 5 checkpoints, passing
    // the fifth on lap 1 of 3 sets it back to 1 and makes gLap 2.
    if (gCheckpoint < gCheckpoint_count) {
        gCheckpoint++;
    } else {
        int old_lap = gLap;
        gCheckpoint = 1;
        gLap++;
        // On the last lap the increment is undone: with 3 laps gLap briefly becomes 4, then 3
        // again, and gCheckpoint returns to the last one. The counters therefore never end beyond
        // the race's length.
        if (old_lap >= gTotal_laps) {
            gLap = gTotal_laps;
            gCheckpoint = gCheckpoint_count;
            DeclareRaceOver(0);
            race_ended = 1;
        } else if (gLap == gTotal_laps) {
            ShowRaceFlowMessage(GetGameText(42), 1000);
            PlayRaceFlowSound(8014);
            last_lap_sound = 1;
        }
    }
    // The finishing checkpoint brings neither the checkpoint message nor credits.
    if (race_ended) {
        return;
    }
    // Entering the last lap has already played 8014, so the checkpoint image then comes without
    // its own sound.
    ShowCheckpointMessage(!last_lap_sound);
    int credits = gCheckpoint_credits[SkillIndex()];
    if (credits != 0) {
        AwardCredits(credits);
    }
}

void ShowCheckpointMessage(int with_sound) {
    ShowBigHeadupMessage(21);
    if (with_sound) {
        PlayRaceFlowSound(8012);
    }
}

void WarnWrongCheckpoint(int checkpoint_index) {
    if (gRace_over_time != 0 || !CheckpointsCount()) {
        return;
    }
    uint32_t now = GameClockMs();
    uint32_t gap = checkpoint_index == gLast_wrong_checkpoint ? kSame_warning_gap_ms : kWarning_gap_ms;
    // The unsigned difference stays right when the clock wraps. After a warning at 50000 ms, the
    // same checkpoint is quiet until 70000 and another until 52000.
    if (now - gCheckpoint_warning_time < gap) {
        return;
    }
    if (gNet_mode == 0) {
        // Crossing again the checkpoint just passed is not warned about.
        int following = checkpoint_index + 2;
        // The index is zero-based and gCheckpoint one-based, so the checkpoint after index 2 is
        // number 4; if 4 is due, index 2 was the one just passed. Past the last checkpoint the
        // count starts again at 1 while laps remain.
        if (following > gCheckpoint_count) {
            following = gLap < gTotal_laps ? 1 : -1;
        }
        if (following == gCheckpoint) {
            return;
        }
    }
    ShowRaceFlowMessage(GetGameText(43), 1000);
    PlayRaceFlowSound(8013);
    gCheckpoint_warning_time = now;
    gLast_wrong_checkpoint = checkpoint_index;
}

namespace {

// The player's car drives with its own copy of the levels: kept in step.
void SetPlayerCarUpgradeLevel(int category) {
    if (gSelf_car_spec != nullptr && category >= 0 && category < kUpgrade_kinds) {
        gSelf_car_spec->upgrade_levels[category] = gPlayer_upgrade_level[category];
        gSelf_car_spec->upgrade_maxima[category] = gPlayer_upgrade_ceiling[category];
    }
}

}  // namespace

void BuyUpgrade(int category, char* message, size_t size) {
    // Callers get an empty string when the purchase is ignored, as with the edit picker shown, a
    // paused race or a race that is over.
    message[0] = '\0';
    if (gEdit_picker_shown) {
        return;
    }
    int network_type = gNet_mode != 0 && gNet_current_game != nullptr ? gNet_current_game->type : -1;
    // In network type 7 the special player can't buy power. The refusal comes before the paused
    // and race-over tests, so it is shown even then.
    if (network_type == 7 && category == kUpgrade_power && gNet_special_player >= 0 &&
        gNet_special_player == gThis_net_player_index) {
        std::snprintf(message, size, "%s", GetGameText(214));
        ShowRaceFlowMessage(message, 1000);
        return;
    }
    if (gRace_over_time != 0 || gRace_paused || gRace_frozen_until != 0) {
        return;
    }
    // A category at its ceiling costs nothing; the credits aren't looked at.
    if (gPlayer_upgrade_level[category] >= gPlayer_upgrade_ceiling[category]) {
        std::snprintf(message, size, "%s", GetGameText(174));
    } else {
        int price = gUpgrade_price[GeneralColumn()];
        // Credits equal to the price are enough.
        if (gCredits < price) {
            char text[kText_capacity];
            std::snprintf(text, sizeof(text), "%s", GetGameText(179));
            char price_text[16];
            std::snprintf(price_text, sizeof(price_text), "%d", price);
            // The price is put into a local copy, so the game's own text keeps its placeholder for
            // the next time.
            SubstituteStringArgs(text, price_text);
            std::snprintf(message, size, "%s", text);
        } else {
            SpendCredits(price);
            gPlayer_upgrade_level[category]++;
            // The level must be raised first, because this copies it to the car.
            SetPlayerCarUpgradeLevel(category);
            // Texts 175 and up follow the category order: category 2 shows 177. NoteUpgradeBought
            // relies on the same order.
            std::snprintf(message, size, "%s", GetGameText(175 + category));
        }
    }
    ShowRaceFlowMessage(message, kPurchase_message_ms);
}

void BuyArmour() {
    char message[kText_capacity];
    // The buffer is dropped afterwards, since BuyUpgrade has already shown the text.
    BuyUpgrade(kUpgrade_armour, message, sizeof(message));
}

void BuyPower() {
    char message[kText_capacity];
    BuyUpgrade(kUpgrade_power, message, sizeof(message));
}

void BuyOffensive() {
    char message[kText_capacity];
    BuyUpgrade(kUpgrade_offensive, message, sizeof(message));
}

void ResetUpgradeLevels() {
    for (int k = 0; k < kUpgrade_category_count; k++) {
        gPlayer_upgrade_level[k] = gRace_start_upgrade_level[k];
        gPlayer_upgrade_ceiling[k] = gRace_start_upgrade_level[k];
        SetPlayerCarUpgradeLevel(k);
    }
}

void NoteUpgradeBought(tNet_player* player, int category) {
    // The category indexes upgrades_bought, so a bad one is dropped with no count and no message.
    if (player == nullptr || category < 0 || category >= kUpgrade_category_count) {
        return;
    }
    player->upgrades_bought[category]++;
    ShowRaceFlowMessage(GetGameText(175 + category), kPurchase_message_ms);
}

void JumpTheStart() {
    int price = gJump_start_price[SkillIndex()];
    // Only a network game refuses for lack of credits; a single player is charged in any case.
    if (gNet_mode != 0 && gCredits < price) {
        return;
    }
    // Must come before gCountdown is cleared, as it needs the time that was still left.
    StaggerOpponentStarts(static_cast<float>(gCountdown));
    gCountdown = 0;
    StopOutletSounds(gRace_outlet);
    PlayRaceFlowSound(8016);
    SpendCredits(price);
    char text[kText_capacity];
    std::snprintf(text, sizeof(text), "%s %d %s", GetGameText(44), price, GetGameText(45));
    ShowRaceFlowMessage(text, 1000);
}

// Remembers which tints it hides, so ResumeRace brings back only those. A second pause before
// resuming would record them as hidden, and they would not return.
void PauseRace() {
    gRace_paused = 1;
    for (int i = 0; i < 2; i++) {
        // A negative index means there is no tint; it is recorded as not visible and never looked
        // up.
        gTints_visible[i] = gFull_screen_tints[i] >= 0 && IsTintedPolyVisible(gFull_screen_tints[i]);
        if (gTints_visible[i]) {
            HideTintedPoly(gFull_screen_tints[i]);
        }
    }
}

void ResumeRace() {
    gRace_paused = 0;
    for (int i = 0; i < 2; i++) {
        if (gTints_visible[i]) {
            ShowTintedPoly(gFull_screen_tints[i]);
        }
    }
}

int PickRandomOpponent(int strength) {
    if (gOpponents == nullptr || gNumber_of_opponents <= 0) {
        return -1;
    }
    // One full cycle of strengths at most: strength, strength + 1, ... 5,
    // "any", 1, ... until the one asked for comes round again.
    for (int tries = 0; tries <= 5; tries++) {
        int candidates = 0;
        for (int i = 0; i < gNumber_of_opponents; i++) {
            const tOpponent& o = gOpponents[i];
            // The player's own car, opponents already picked and ratings outside 1 to 5 are left
            // out. The second loop must apply the same test, or the pick would not match the
            // count.
            if (i != gProgress.chosen_car && !o.picked && o.strength_rating >= 1 && o.strength_rating <= 5 &&
                (strength == 0 || o.strength_rating == strength)) {
                candidates++;
            }
        }
        if (candidates > 0) {
            int pick = RandomIntInRange(0, candidates - 1);
            for (int i = 0; i < gNumber_of_opponents; i++) {
                tOpponent& o = gOpponents[i];
                // pick drops only on eligible opponents, because it is tested last. With three
                // candidates and pick 2, two are passed over and the third is taken.
                if (i != gProgress.chosen_car && !o.picked && o.strength_rating >= 1 && o.strength_rating <= 5 &&
                    (strength == 0 || o.strength_rating == strength) && pick-- == 0) {
                    o.picked = 1;
                    return i;
                }
            }
        }
        // Strength 4 tries 4, 5, 0 (any), 1, 2, 3.
        strength = strength >= 5 ? 0 : strength + 1;
    }
    return -1;
}

void ChooseRaceOpponents(tRace_info* race_info) {
    if (gNet_mode != 0 || race_info == nullptr || race_info->race == nullptr) {
        return;
    }
    tRace_record* record = race_info->race;
    int count = record->opponent_count;
    if (count < 0) {
        count = 0;
    }
    // The count is held between 0 and the size of the opponent list before anything is indexed.
    if (count > kMax_listed_opponents) {
        count = kMax_listed_opponents;
    }
    race_info->opponent_count = count;
    for (int i = 0; i < gNumber_of_opponents; i++) {
        gOpponents[i].picked = 0;
    }
    // Named opponents are all marked as picked before any random draw, so a draw can't repeat one
    // that a later slot names.
    for (int j = 0; j < count; j++) {
        race_info->opponents[j].index = -1;
        race_info->opponents[j].car = nullptr;
        int listed = record->listed[j];
        if (listed >= 0 && listed < gNumber_of_opponents) {
            gOpponents[listed].picked = 1;
            race_info->opponents[j].index = listed;
            // Slots 0, 1 and 2 get -1, -2 and -3, which never clash with the 0 to 99 of the random
            // ones.
            race_info->opponents[j].grid_order = -1 - j;
        }
    }
    for (int j = 0; j < count; j++) {
        int listed = record->listed[j];
        if (listed < 0) {
            // A negative entry asks for a strength: -3 draws from strength 3. The index stays -1
            // when no one is left.
            race_info->opponents[j].index = PickRandomOpponent(-listed);
            race_info->opponents[j].grid_order = RandomIntInRange(0, 99);
        }
    }
}

int PickNextRace(int current_race, int random_choice) {
    if (gRace_count <= 0) {
        return 0;
    }
    // The ordered choice wraps to race 0 after the last one and doesn't touch the play counts.
    if (!random_choice) {
        int next = current_race + 1;
        return next >= gRace_count ? 0 : next;
    }
    int fewest = -1;
    int candidates = 0;
    for (int i = 0; i < gRace_count; i++) {
        if (i == current_race) {
            continue;
        }
        // A lower count starts the tally again. With play counts 2, 1, 1 and race 0 current,
        // fewest ends as 1 with two candidates.
        if (fewest < 0 || gRaces[i].play_count < fewest) {
            fewest = gRaces[i].play_count;
            candidates = 0;
        }
        if (gRaces[i].play_count == fewest) {
            candidates++;
        }
    }
    // Happens when the current race is the only one.
    if (candidates == 0) {
        return current_race;
    }
    int pick = RandomIntInRange(0, candidates - 1);
    for (int i = 0; i < gRace_count; i++) {
        if (i != current_race && gRaces[i].play_count == fewest && pick-- == 0) {
            // Counting the choice here is what makes later random choices prefer other races.
            gRaces[i].play_count++;
            return i;
        }
    }
    return current_race;
}

void RepairPlayerCarCommand() {
    RepairCarCompletely(gSelf_car_spec);
    ShowRaceFlowMessage(GetGameText(41), 1000);
}

void PassAllCheckpoints() {
    // Up to the lap's last checkpoint: bounded by the checkpoint count, and a
    // race that ends or stops counting ends it too.
    for (int guard = 0; guard <= gCheckpoint_count; guard++) {
        int lap = gLap;
        PassCheckpoint();
        // With 5 checkpoints and number 3 due, three calls finish the lap. On the last lap gLap
        // ends unchanged, so gRace_over_time stops the loop instead.
        if (gLap != lap || gRace_over_time != 0 || !CheckpointsCount()) {
            break;
        }
    }
}
