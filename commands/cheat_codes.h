// Cheat codes: words typed on the keyboard, folded into the keyboard's
// typed-key hash and looked up in a table of hashed codes.
#ifndef COMMANDS_CHEAT_CODES_H
#define COMMANDS_CHEAT_CODES_H

#include <cstdint>

enum {
    kCheat_row_count = 94,
    // The two cheating states: the full one works in network games too.
    kCheat_state_full = 0x2fe1,
    kCheat_state_offline = 0x1c07,
};

struct tCheat {
    uint32_t code_1;
    uint32_t code_2;
    void (*handler)(int32_t argument);
    int32_t argument;
};

// The rows, then one whose handler is null.
extern const tCheat gCheats[kCheat_row_count + 1];
// The main menu's code, which opens every race and car.
extern const uint32_t gMenu_cheat_code[2];

// 0 off, or kCheat_state_full or kCheat_state_offline.
extern int gCheat_state;
// Whether the flying key may lift the car.
extern int gFlying_allowed;

// CheckCheatCode, CheckMenuCheatCode and ToggleFlying: commands/commands.h.

// The rows' handlers.
void ToggleCheatMode(int32_t state);
void FlyingCheat(int32_t argument);
void CompleteRaceCheat(int32_t argument);
void GivePowerupCheat(int32_t powerup);
void FullRepairCheat(int32_t argument);

// The hash pair the keyboard makes of a word typed key by key (letters and
// digits); 0 when the word holds anything else or is empty.
int CheatWordHash(const char* word, uint32_t pair[2]);

#endif
