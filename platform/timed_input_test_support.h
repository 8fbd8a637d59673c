// Shared by the tests of code that waits on the clock and on input (flics,
// movies, the mouse pointer): the clock, the keyboard, and time well past 0.
#ifndef PLATFORM_TIMED_INPUT_TEST_SUPPORT_H
#define PLATFORM_TIMED_INPUT_TEST_SUPPORT_H

#include "host/host.h"
#include "platform/keyboard.h"
#include "platform/pd_input.h"
#include "platform/pd_services.h"

// The first frame of a flic falls due once a period has passed since time
// 0, so the clock is moved on first.
inline void StartClockAndKeyboardForTest() {
    PDInitTimers();
    PDInitKeyboard();
    ResetKeyboardForTests();
    HostSleep(1000);
}

#endif
