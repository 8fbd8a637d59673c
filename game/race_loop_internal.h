// What the race loop's files share: clock differences, game texts in the
// head-up slots, and the state reset before a race's first frame.
#ifndef GAME_RACE_LOOP_INTERNAL_H
#define GAME_RACE_LOOP_INTERNAL_H

#include <cstdint>

#include "game/headup.h"
#include "platform/utility.h"

namespace race_loop {

// a - b of two u32 clock values, as a signed difference (a clock wrap
// gives a small number, not a 49-day one).
inline int32_t Since(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

inline void ShowText(int slot, const char* text) { SetHeadupSlotText(slot, text); }

// Game text n; "" when there is none.
inline const char* Text(int n) {
    const char* text = GetGameText(n);
    return text != nullptr ? text : "";
}

// ---- the time-bonus show (game/race_bonus.cpp)
extern int gTime_bonus;
// Opens the show's two head-up slots at now and starts its first stage.
void BeginBonus(uint32_t now);
// The time-bonus show: one step per frame by stage.
void UpdateTimeBonus(uint32_t now);

// ---- the race clock and the end test (game/race_clock.cpp)
extern int gSeconds_left_shown;  // -1 while none
extern int gBase_award;          // the award before the time bonus

// ---- the head-ups (game/race_headups.cpp)
// The notice shown while the game is in the background.
void BackgroundNotice();

}  // namespace race_loop

#endif
