// Between races: the race start backup, the menus after a race and the
// career's move on to the next race.
#include "frontend/race_progress.h"

#include "ai/opponent_records.h"
#include "frontend/frontend.h"
#include "frontend/interface_screen.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/saved_games.h"
#include "host/host.h"
#include "network/network.h"
#include "platform/cutscenes.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "sound/sound.h"

// Set by MoveCareerOn when a group's ordinary races have all been completed, and cleared when a
// final race is won or a random race is drawn.
int gFinal_race_due = 0;
// SaveRaceStartChoices fills this and the upgrade levels; UpdateRaceProgress puts both back when
// the race is not won.
int gRace_start_credits = 0;
int gRace_start_upgrades[kUpgrade_category_count];

namespace {

enum {
    kMenu_music_track = 9998,
    kNet_totals_wait_ms = 20000,
    kNet_status_summary = 4,
    kNet_status_in_menus = 2,
};

// The second test closes the last group even when the list's last race lacks the flag, so a list
// with at least one race always has a group.
int IsFinalRace(int race) { return (gRaces[race].flag & 1) || race == gRace_count - 1; }

// A random race of the list, and its group becomes the career's.
void ChooseRandomRace() {
    gCurrent_race = RandomIntInRange(0, gRace_count - 1);
    gFinal_race_due = 0;
}

// The index and the record pointer change together here, so that both name the same race.
void SetCurrentRace(int race) {
    gCurrent_race = race;
    gCurrent_race_record = &gRaces[race];
}

// The race after a completed one of the career; 1 when the career is over.
int MoveCareerOn() {
    int race = gCurrent_race;
    // Once the career has been finished there are no more groups to follow: a win leads to a
    // random race and never to the credits again.
    if (gAll_cars_open) {
        ChooseRandomRace();
        return 0;
    }
    tCareer_group group;
    GetCareerGroup(CareerGroupOfRace(race), &group);
    if (IsFinalRace(race)) {
        gFinal_race_due = 0;
        int next = CareerGroupOfRace(race) + 1;
        if (next >= CareerGroupCount()) {
            // Set before the movie and the credits, so the next win takes the random branch above.
            gAll_cars_open = 1;
            PlayTopRankMovie();
            FRONTEND_RunMenus(kFrontend_credits);
            ChooseRandomRace();
            return 1;
        }
        tCareer_group following;
        GetCareerGroup(next, &following);
        // A group may have no ordinary races, when two final races stand next to each other in the
        // list; its final race is then the next one.
        gCurrent_race = following.count > 0 ? following.first_race : following.final_race;
        return 0;
    }
    int fewest = -1;
    for (int i = group.first_race; i < group.first_race + group.count; i++) {
        // The strict comparison lets the earliest race win a tie. With play counts 1 and 0 for
        // races 0 and 1, race 1 is next; with 1 and 1, race 0 is found and its count above 0 makes
        // the final race due.
        if (fewest < 0 || gRaces[i].play_count < gRaces[fewest].play_count) {
            fewest = i;
        }
    }
    if (fewest < 0 || gRaces[fewest].play_count > 0) {
        gFinal_race_due = 1;
        gCurrent_race = group.final_race;
    } else {
        gCurrent_race = fewest;
    }
    return 0;
}

// Waits up to 20 s for the race totals of a network game, the host's
// events served on the game's clock so that a closed window still quits.
int WaitForNetworkTotals() {
    uint32_t start = PDGetMilliseconds();
    while (!NetRaceTotalsReceived()) {
        // The unsigned difference stays right when the millisecond counter wraps round during the
        // wait.
        if (PDGetMilliseconds() - start >= kNet_totals_wait_ms) {
            return 0;
        }
        NetService(0);
        ServiceGameInMenus();
        HostSleep(10);
    }
    return 1;
}

}  // namespace

int CareerGroupCount() {
    int count = 0;
    for (int race = 0; gRaces != nullptr && race < gRace_count; race++) {
        count += IsFinalRace(race);
    }
    return count;
}

int CareerGroupOfRace(int race) {
    if (gRaces == nullptr || race < 0 || race >= gRace_count) {
        return -1;
    }
    int group = 0;
    // The group is the number of final races before this one. With final races 2 and 5, race 4 has
    // one before it and is in group 1; race 2 itself still counts as group 0.
    for (int i = 0; i < race; i++) {
        group += IsFinalRace(i);
    }
    return group;
}

int GetCareerGroup(int group, tCareer_group* out) {
    // A group that does not exist leaves an empty record with final race -1, and the result is 0.
    out->first_race = 0;
    out->count = 0;
    out->final_race = -1;
    int first = 0;
    for (int race = 0; gRaces != nullptr && race < gRace_count; race++) {
        if (!IsFinalRace(race)) {
            continue;
        }
        // Each final race passed takes one off the group. For group 1 with final races 2 and 5,
        // race 2 moves first to 3, and race 5 gives first race 3, count 2 and final race 5. A
        // negative group never meets 0.
        if (group-- == 0) {
            out->first_race = first;
            out->count = race - first;
            out->final_race = race;
            return 1;
        }
        first = race + 1;
    }
    return 0;
}

void SaveRaceStartChoices() {
    gRace_start_credits = gCredits;
    for (int k = 0; k < kUpgrade_category_count; k++) {
        gRace_start_upgrades[k] = gPlayer_upgrade_level[k];
    }
    // Cleared with the backup, so that a set flag after the race means a game was loaded since;
    // its credits must not be overwritten by this backup.
    gProgress.game_loaded = 0;
}

int UpdateRaceProgress(int outcome) {
    if (outcome != eRace_won) {
        // A saved game loaded during the race keeps what it brought.
        if (!gProgress.game_loaded) {
            gCredits = gRace_start_credits;
            for (int k = 0; k < kUpgrade_category_count; k++) {
                gPlayer_upgrade_level[k] = gRace_start_upgrades[k];
            }
        }
        return 0;
    }
    if (gRaces == nullptr || gCurrent_race < 0 || gCurrent_race >= gRace_count) {
        return 0;
    }
    // Counted before the career moves on, because MoveCareerOn chooses by the play counts and
    // would otherwise offer the race just won again.
    gRaces[gCurrent_race].play_count++;
    int completed = MoveCareerOn();
    // MoveCareerOn changes only the index; this brings the record pointer along.
    SetCurrentRace(gCurrent_race);
    return completed;
}

void DoPostRaceMenus(int skip) {
    RestartInterfaceTimeout();
    if (gNet_mode != 0) {
        NetSetMyStatus(kNet_status_summary);
        if (!WaitForNetworkTotals()) {
            return;
        }
        NetSortPlayersByPoints();
        FRONTEND_RunMenus(kFrontend_network_summary);
        NetSetMyStatus(kNet_status_in_menus);
        return;
    }
    // The skip argument matters only here, outside network games. A race without opponents has no
    // wrecks to show.
    if (skip == 0 && GetCarCount(eVehicle_opponent) > 0) {
        RestartMusicTrack(kMenu_music_track);
        FRONTEND_RunMenus(kFrontend_wrecks);
    }
}

namespace {
tSaved_game gHeld_game;
int gGame_held = 0;
}  // namespace

// There is one slot: holding a second game replaces the first.
void HoldSinglePlayerGame() {
    FillSavedGame(&gHeld_game);
    gGame_held = 1;
}

int FRONTEND_SinglePlayerGameHeld() { return gGame_held; }

void ApplyPendingSavedGame() {
    if (!gGame_held) {
        return;
    }
    // Cleared so that a held game is restored once; later calls leave the current game alone.
    gGame_held = 0;
    RestoreSavedGame(&gHeld_game);
}
