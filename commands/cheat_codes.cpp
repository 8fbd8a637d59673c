// Cheat codes: the table of hashed codes and what each code does.
#include "commands/cheat_codes.h"

#include <cstdio>

#include "cars/car.h"
#include "cars/crush.h"
#include "commands/commands.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "network/network.h"
#include "platform/keyboard.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/race_state.h"
#include "sound/sound.h"
#include "world/world.h"

// Matches words typed on the keyboard against hashed codes and runs what they stand for.
// CheckCheatCode takes the keyboard's running hash pair, searches gCheats for it and calls that
// row's handler with the row's argument, so one handler can serve many codes. In a network game a
// match is announced to the players, and the handler runs only for the first row.
// CheckMenuCheatCode compares the same running hash with a single pair of its own. The handlers
// leave their results mostly in globals such as gCheat_state and gCar_flying.
int gCheat_state = 0;
// Set equal to gCar_flying by FlyingCheat outside network games. ToggleFlying reads it but never
// changes it, so landing with the key keeps the permission.
int gFlying_allowed = 0;
int gCar_flying = 0;

// The hash pairs are made by tools/cheathash from the codes.
const tCheat gCheats[kCheat_row_count + 1] = {
    {0xb42f6a18u, 0x4d55ca20u, ToggleCheatMode, kCheat_state_full},
    {0xc7147567u, 0x09949dcdu, ToggleCheatMode, kCheat_state_offline},
    {0xd3ff2dcfu, 0xcb588ba9u, FlyingCheat, 1},
    {0x8db3a183u, 0xd129fdaau, CompleteRaceCheat, 0},
    {0xeba59842u, 0x485d279bu, GivePowerupCheat, 0},
    {0xab5c815eu, 0xd40fee33u, GivePowerupCheat, 1},
    {0x3dacf567u, 0x0ab2e296u, GivePowerupCheat, 2},
    {0x10b725f6u, 0x27932d8eu, GivePowerupCheat, 3},
    {0x40e55dc0u, 0x85e4662fu, GivePowerupCheat, 4},
    {0x5d84d2fau, 0x679a4a33u, GivePowerupCheat, 5},
    {0xc56a039fu, 0xb18a3113u, GivePowerupCheat, 6},
    {0x0f7b8de1u, 0x392c16deu, GivePowerupCheat, 7},
    {0xc0026a4eu, 0xbae07c71u, GivePowerupCheat, 8},
    {0x74b2fe85u, 0xd9254c1fu, GivePowerupCheat, 9},
    {0x169afe92u, 0xe90a2fd9u, GivePowerupCheat, 10},
    {0x894e1f07u, 0xe85c4951u, GivePowerupCheat, 11},
    {0x837cb337u, 0x13d5c598u, GivePowerupCheat, 12},
    {0x54f25c69u, 0xb76a093du, GivePowerupCheat, 13},
    {0xb348fe9cu, 0x33b703a7u, GivePowerupCheat, 15},
    {0x9b7c85f9u, 0x0d695ce7u, GivePowerupCheat, 16},
    {0x019abda5u, 0x8a6461b1u, GivePowerupCheat, 17},
    {0x44da3088u, 0x3bd37dd1u, GivePowerupCheat, 18},
    {0x567ce1f4u, 0xf039c394u, GivePowerupCheat, 19},
    {0x1b2d6cd3u, 0xa2255b8eu, GivePowerupCheat, 20},
    {0x37a09464u, 0x6e0e8543u, GivePowerupCheat, 21},
    {0xee784f74u, 0x91c1daf1u, GivePowerupCheat, 22},
    {0xf77c5a27u, 0xfa10ede4u, GivePowerupCheat, 23},
    {0xdfd1e7b4u, 0xd232edb2u, GivePowerupCheat, 24},
    {0xf37b2b23u, 0x9054680du, GivePowerupCheat, 25},
    {0xc48c17fbu, 0x213bbee4u, GivePowerupCheat, 26},
    {0xf54f7471u, 0x455be106u, GivePowerupCheat, 27},
    {0x1e1750c6u, 0x2efb0a2du, GivePowerupCheat, 32},
    {0x7dc738d6u, 0x6c8093a6u, GivePowerupCheat, 33},
    {0x05c05c7fu, 0xa479c8e0u, GivePowerupCheat, 34},
    {0x90ee30c2u, 0x94492b95u, GivePowerupCheat, 35},
    {0xd2d729deu, 0x835013d3u, GivePowerupCheat, 36},
    {0x43e75de7u, 0x33351beeu, GivePowerupCheat, 37},
    {0xfec8facau, 0xdef1793fu, GivePowerupCheat, 38},
    {0x6ee94841u, 0x152684adu, GivePowerupCheat, 39},
    {0x2c8c0fd2u, 0x34bd3c47u, GivePowerupCheat, 40},
    {0xb662deb7u, 0xf439fdfdu, GivePowerupCheat, 41},
    {0x737597f2u, 0x58ce48deu, GivePowerupCheat, 42},
    {0xabcc705du, 0x6e7badcfu, GivePowerupCheat, 43},
    {0x18bce496u, 0x5955b563u, GivePowerupCheat, 44},
    {0xffc62e82u, 0x572afb2bu, GivePowerupCheat, 45},
    {0x1f96e448u, 0xdde86c9cu, GivePowerupCheat, 47},
    {0x57e57a0bu, 0xa5304126u, GivePowerupCheat, 48},
    {0x0d92d561u, 0x2d295ef0u, GivePowerupCheat, 49},
    {0xcf740e79u, 0xf317903du, GivePowerupCheat, 51},
    {0xb8b01cf6u, 0xb59da774u, GivePowerupCheat, 52},
    {0xb1a2b031u, 0x8043b87cu, GivePowerupCheat, 53},
    {0x0e5dd031u, 0x83833ff5u, GivePowerupCheat, 54},
    {0x2fdfc4ebu, 0x8f26ca29u, GivePowerupCheat, 55},
    {0x28c39afdu, 0x5827a04eu, GivePowerupCheat, 56},
    {0x05ce624au, 0x5be823ebu, GivePowerupCheat, 57},
    {0xe7f14da2u, 0x2ce648f3u, GivePowerupCheat, 58},
    {0x56120588u, 0x7651466cu, GivePowerupCheat, 59},
    {0x68f45ef3u, 0x3bfbc599u, GivePowerupCheat, 60},
    {0xe9bdd532u, 0xf25ef317u, GivePowerupCheat, 61},
    {0x58327b4bu, 0xc8aa5f45u, GivePowerupCheat, 62},
    {0x6643b27fu, 0x8addea35u, GivePowerupCheat, 63},
    {0xf33c1d9fu, 0x4b63cd12u, GivePowerupCheat, 64},
    {0x1fe70a98u, 0x3e1a932au, GivePowerupCheat, 65},
    {0x67a06e31u, 0x2e012878u, GivePowerupCheat, 66},
    {0x46b551e5u, 0xfb19c9fbu, GivePowerupCheat, 67},
    {0xcb19dfc5u, 0x314b0ca2u, GivePowerupCheat, 68},
    {0x2443c30fu, 0x41cf3704u, GivePowerupCheat, 69},
    {0x31981905u, 0xb3e933acu, GivePowerupCheat, 70},
    {0xd2615cccu, 0x96e936a4u, GivePowerupCheat, 71},
    {0xb06704ddu, 0xbb376837u, GivePowerupCheat, 72},
    {0x2849d5b8u, 0xc8a071c7u, GivePowerupCheat, 73},
    {0xfc63bd6au, 0x59187730u, GivePowerupCheat, 74},
    {0xcdf06a83u, 0xe64db2dfu, GivePowerupCheat, 75},
    {0xa41a0f59u, 0x5a52778bu, GivePowerupCheat, 76},
    {0xa73efad6u, 0x4532d666u, GivePowerupCheat, 77},
    {0x472e301cu, 0xf8fac161u, GivePowerupCheat, 78},
    {0xcd832babu, 0x2b25c4a2u, GivePowerupCheat, 79},
    {0x97f484c1u, 0x5f4c0b4au, GivePowerupCheat, 80},
    {0x49d39314u, 0x57294979u, GivePowerupCheat, 81},
    {0x4eeadb31u, 0x93aa4cfcu, GivePowerupCheat, 82},
    {0xde7dfe68u, 0x46aa57b3u, GivePowerupCheat, 83},
    {0x91c9a28au, 0x897125eeu, GivePowerupCheat, 84},
    {0xdca11c82u, 0x112a8b64u, GivePowerupCheat, 85},
    {0x761ec8f0u, 0xf8989e1du, GivePowerupCheat, 86},
    {0x5d133047u, 0xf6423ff4u, GivePowerupCheat, 87},
    {0xe08b581fu, 0xc684bd64u, GivePowerupCheat, 88},
    {0xaff1194au, 0xf4622bd6u, GivePowerupCheat, 90},
    {0xe543c293u, 0x8b5a51e5u, GivePowerupCheat, 91},
    {0xb84ebf4du, 0xeaee65edu, GivePowerupCheat, 92},
    {0x8fb98395u, 0xf33d3f6eu, GivePowerupCheat, 93},
    {0x92a3c642u, 0xc8599b83u, GivePowerupCheat, 94},
    {0x79fbe2f5u, 0x63e966deu, GivePowerupCheat, 96},
    {0x0a0ca881u, 0x66fccf1au, GivePowerupCheat, 97},
    {0xf396cc3eu, 0x2fe6aaf4u, FullRepairCheat, 0},
    {0, 0, nullptr, 0},
};

// Kept apart from gCheats, so CheckCheatCode does not react to it. The two halves stand in the
// same order as code_1 and code_2.
const uint32_t gMenu_cheat_code[2] = {0x892daf90u, 0x3e96d8ecu};

namespace {

enum {
    kNotice_kind = 4,
    kNotice_font = -4,
    kText_cheat_tried = 224,
    kText_cheat_mode_announced = 225,
    kSound_menu_cheat = 5401,
    // Letters run on from here without gaps: 'A' is 21 and 'Z' is 46.
    kFirst_letter_code = 21,
    // Digits lie directly below the letters: '0' is 11 and '9' is 20.
    kFirst_digit_code = 11,
};

void Notice(int duration, const char* text) { ShowHeadupMessage(kNotice_kind, 0, duration, kNotice_font, text); }

// Tests neither the permission nor the network mode; the callers do that first. They pass
// !gCar_flying, which keeps the flag at 0 or 1.
void SetFlying(int on) {
    gCar_flying = on;
    Notice(500, on ? "We have lift off!!" : "Back down to Earth");
}

// An index outside the player table gives an empty name, so the announcement built from it then
// starts with a space.
const char* LocalNetName() {
    if (gThis_net_player_index < 0 || gThis_net_player_index >= kNet_player_capacity) {
        return "";
    }
    return gNet_players[gThis_net_player_index].player_name;
}

}  // namespace

// Feeds the word one character at a time in typing order, then takes the pair from the finished
// hash. For "A1" the values fed are 22 and 13. Lower-case letters are refused like any other
// character. An empty word still has its pair written from the fresh hash, so callers must go by
// the result and not by the pair.
int CheatWordHash(const char* word, uint32_t pair[2]) {
    pair[0] = 0;
    pair[1] = 0;
    tCheat_hash hash{};
    for (const char* c = word; *c != '\0'; c++) {
        int code;
        if (*c >= 'A' && *c <= 'Z') {
            code = kFirst_letter_code + (*c - 'A');
        } else if (*c >= '0' && *c <= '9') {
            code = kFirst_digit_code + (*c - '0');
        } else {
            // The hash so far is dropped, and the pair keeps the zeros set at the top.
            return 0;
        }
        // The keyboard feeds a key's code + 1.
        CheatHashFeed(&hash, static_cast<uint32_t>(code) + 1);
    }
    CheatHashPair(&hash, pair);
    return word[0] != '\0';
}

void CheckCheatCode() {
    const uint32_t* typed = UpdateCheatCodeHash();
    // Only the closing row of gCheats has a zero first half, so there is nothing to find.
    if (typed[0] == 0) {
        return;
    }
    const tCheat* row = gCheats;
    // The null handler is tested first, which ends the search at the closing row. Both halves must
    // agree for a match.
    while (row->handler != nullptr && (row->code_1 != typed[0] || row->code_2 != typed[1])) {
        row++;
    }
    if (row->handler == nullptr) {
        return;
    }
    if (gNet_mode == 0) {
        row->handler(row->argument);
        return;
    }
    // The row is known by its position, so the code for the full state must stay first in gCheats.
    bool network_mode = row == &gCheats[0];
    char text[kText_capacity];
    // A long name or text is cut to fit the buffer, and the result still ends in a null.
    std::snprintf(text, sizeof text, "%s %s", LocalNetName(),
                  GetGameText(network_mode ? kText_cheat_mode_announced : kText_cheat_tried));
    if (network_mode) {
        NetSendHeadupToEverybody(text);
        row->handler(row->argument);
    } else {
        // The attempt is announced, but the handler is not called.
        NetSendHeadupToAllPlayers(text);
    }
}

// gAll_cars_open is set and not toggled, so entering the code again leaves it at 1.
void CheckMenuCheatCode() {
    const uint32_t* typed = UpdateCheatCodeHash();
    if (typed[0] == 0 || typed[0] != gMenu_cheat_code[0] || typed[1] != gMenu_cheat_code[1]) {
        return;
    }
    ToggleSound();
    gAll_cars_open = 1;
    StartSound(gInterface_outlet, kSound_menu_cheat);
}

// Typing the code of the current state switches cheating off; the other code replaces the state
// directly. From kCheat_state_offline, the full code gives kCheat_state_full without passing
// through 0. Only switching off shows a notice here.
void ToggleCheatMode(int32_t state) {
    if (gCheat_state == state) {
        gCheat_state = 0;
        Notice(3000, "Cheating Off");
    } else {
        gCheat_state = state;
    }
    // Reached on both paths, after gCheat_state has its new value.
    CycleEditMode();
}

void FlyingCheat(int32_t) {
    gFlying_allowed = 1;
    // Both flags are cleared without a notice, even if the car was flying.
    if (gNet_mode != 0) {
        gCar_flying = 0;
        gFlying_allowed = 0;
        return;
    }
    // From 0 the car takes off and both flags become 1; typed again in flight, both return to 0.
    // After a landing with the key, the code lifts the car again.
    SetFlying(!gCar_flying);
    // Typing the code again withdraws the permission with the flight.
    gFlying_allowed = gCar_flying;
}

// Without permission, or in a network game, this clears the flight silently and so can never start
// one.
void ToggleFlying() {
    if (gFlying_allowed && gNet_mode == 0) {
        SetFlying(!gCar_flying);
    } else {
        gCar_flying = 0;
    }
}

// Ends nothing by itself: it stores the outcome and then the exit request for the race code to act
// on.
void CompleteRaceCheat(int32_t) {
    gRace_outcome = 0;
    gRace_exit_request = kRace_exit_with_outcome;
}

// The argument is the powerup's number from the row. The numbers in gCheats have gaps, such as 14
// and 28 to 31, so a row's position does not give its powerup.
void GivePowerupCheat(int32_t powerup) { GivePowerup(gSelf_car_spec, powerup); }

// Works on the viewed car, which may be another than gSelf_car_spec, and does nothing when there
// is none.
void FullRepairCheat(int32_t) {
    if (gViewed_car == nullptr) {
        return;
    }
    // The repair comes first, so it is the repaired car that is turned into a ball.
    RepairCarCompletely(gViewed_car);
    TurnCarIntoBall(gViewed_car);
    Notice(2000, "STEEL GONAD O' DEATH");
}
