// The game clock and small services.
#include "platform/game_clock.h"

#include "host/host.h"
#include "platform/game_hooks.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/shared_records.h"

uint32_t gFrame_start_time = 0;
uint32_t gFrame_time = 0;
uint32_t gRace_start_time = 0;

uint32_t gLost_time = 0;
int gQuit_question_showing = 0;

namespace {

enum { kQuit_action_1 = 1, kQuit_action_2 = 7 };

}  // namespace

uint32_t GameClockMs() {
    if (gAction_replay_playing) {
        return gReplay_time;
    }
    if (gNet_mode != 0) {
        return gFrame_start_time + gFrame_time;
    }
    // The sum and the difference wrap together in unsigned arithmetic. Frame start 8000, frame
    // time 40 and 3000 ms lost give 5040.
    return gFrame_start_time + gFrame_time - gLost_time;
}

uint32_t RaceElapsedMs() { return PDGetMilliseconds() - gRace_start_time; }

void AddLostTime(int milliseconds) { gLost_time += static_cast<uint32_t>(milliseconds); }

void ResetLostTimeToNow() {
    // One reading serves both values, so outside replays and network games the clock comes out as
    // the old frame start plus gFrame_time. Paused time counted earlier is replaced, not added to.
    uint32_t now = PDGetMilliseconds();
    gLost_time = now - gFrame_start_time;
    gFrame_start_time = now;
}

int RaceTimeFlash(uint32_t period, uint32_t* stamp, int* flag) {
    uint32_t now = PDGetMilliseconds();
    // Unsigned subtraction keeps the interval right across a wrap of the clock. An interval equal
    // to period does not toggle yet.
    if (now - *stamp > period) {
        *flag = !*flag;
        *stamp = now;
    }
    return *flag;
}

void WaitForKeyOrTimeout(uint32_t milliseconds) {
    uint32_t start = PDGetMilliseconds();
    while (PDGetMilliseconds() - start < milliseconds) {
        if (AnyInputPressed()) {
            return;
        }
        gGame_hooks.service_sound();
        HostSleep(1);
    }
}

int CheckQuitKeys() {
    if (gQuit_question_showing || !ActionKeyDown(kQuit_action_1) || !ActionKeyDown(kQuit_action_2)) {
        return 0;
    }
    // Raised before the wait and the question, so that a call made from inside either returns 0
    // instead of asking again.
    gQuit_question_showing = 1;
    WaitForInputRelease();
    if (gGame_hooks.ask_quit_game(0)) {
        gGame_hooks.quit_game();
    }
    gQuit_question_showing = 0;
    return 1;
}

FILE* PDOpenSoundDataFile(const char*) { return nullptr; }

void ResetGameClockForTests() {
    gLost_time = 0;
    gQuit_question_showing = 0;
}
