// The network race's two goal lines: the recovery price, blinking while
// the player cannot pay it, and the game type's goal; the game type's name
// announced once a race.
#include <cstdio>

#include "game/game_flow.h"
#include "game/headup.h"
#include "game/race_setup.h"
#include "network/net_game_types.h"
#include "network/net_internal.h"
#include "network/net_race_setup.h"
#include "platform/game_clock.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/general_tables.h"

namespace {

enum { kAnnounce_ms = 2000, kFlash_ms = 200 };

// Stays set until a DrawNetScoreList that finds a current game shows the name and clears it.
int gAnnounce_game_type = 0;
uint32_t gFlash_stamp = 0;
int gFlash_on = 0;

}  // namespace

void NetAnnounceGameType() { gAnnounce_game_type = 1; }

void NetGoalLines(char first[256], char second[256], int price, int type, int target, int flash_on) {
    first[0] = second[0] = '\0';
    // With a price of 300 and 250 credits the line appears while flash_on is set; with 300 credits
    // it stays. A hex escape takes in any hex digits behind it, so no digit or letter a to f may
    // directly follow these two.
    if (gCredits >= price || flash_on) std::snprintf(first, 256, "\xF8%d\xFA %s", price, GetGameText(94));
    switch (type) {
    case 1: std::snprintf(second, 256, "%s \xF8%d\xFA", GetGameText(181), target); break;
    // Type 2 shows gNet_win_target and ignores target.
    case 2: std::snprintf(second, 256, "%s \xF8%d\xFA", GetGameText(180), gNet_win_target); break;
    case 5: std::snprintf(second, 256, "\xF8%d\xFA %s", target, GetGameText(241)); break;
    case 7: {
        char time[16];
        FormatRaceTime(time, target, 0, 1, 0);
        std::snprintf(second, 256, "%s \xF8%s\xFA", GetGameText(182), time);
        break;
    }
    default: break;
    }
}

void DrawNetScoreList(int) {
    if (gNet_current_game == nullptr) return;
    int type = gNet_current_game->type;
    if (gAnnounce_game_type) {
        gAnnounce_game_type = 0;
        ShowHeadupMessage(4, 0, kAnnounce_ms, -4, GetGameText(59 + type));
    }
    // 0 means no hold. The signed difference survives a wrap of the 32-bit clock: an end at
    // 0xFFFFFFF0 and a clock of 0x10 give 32, so the hold is over.
    if (gNet_own_respawn_hold != 0 && (int32_t)(GameClockMs() - gNet_own_respawn_hold) >= 0) {
        gNet_own_respawn_hold = 0;
        // Indexed by game type; 0 marks a type without a text, whose hold is cleared all the same.
        static const int kRespawn_texts[8] = {0, 0, 219, 220, 221, 0, 0, 222};
        if (type >= 0 && type < 8 && kRespawn_texts[type] != 0) {
            ShowHeadupMessage(4, 0, kAnnounce_ms, -4, GetGameText(kRespawn_texts[type]));
        }
    }
    int flash = RaceTimeFlash(kFlash_ms, &gFlash_stamp, &gFlash_on);
    int price = (int)gGeneral_recovery_prices.recovery_cost[GeneralColumn()];
    char first[256], second[256];
    NetGoalLines(first, second, price, type, gNet_current_game->options.race_end_target, flash);
    SetHeadupSlotText(gRace_headup_slots.network_1, first);
    SetHeadupSlotText(gRace_headup_slots.network_2, second);
}
