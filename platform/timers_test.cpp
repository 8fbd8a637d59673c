/*
 * Drives the profiler with sleeps of known length and checks slot colours, how nested time is
 * shared out, when maxima begin, and that stack misuse is fatal. The fixture resets the platform
 * and starts the timers before Timers_Init, so each test begins with an empty stack and a 565
 * screen type.
 */
#include "platform/timers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/pd_services.h"
#include "platform/platform_test_support.h"

namespace {

class TimersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        PDInitTimers();
        // Set before Timers_Init, which packs the slot colours from it.
        gBack_screen_type = 5;
        Timers_Init();
    }
    void TearDown() override {
        gBack_screen_type = 0;
        EndPlatformTest();
    }
};

TEST_F(TimersTest, SlotsHaveTheirNamesAndColours) {
    const char* names[kTimer_slot_count] = {"MNG", "ROB", "RWL", "R??", "PHS", "PED", "DRN", "OPP", "CRS", "LLR",
                                            "CRC", "SRC", "PRC", "CHK", "MAN", "GUA", "REC", "SER", "O??"};
    for (int i = 0; i < kTimer_slot_count; i++) {
        EXPECT_STREQ(gTimer_slots[i].name, names[i]);
    }
    EXPECT_EQ(gTimer_slots[0].colour, 21);
    EXPECT_EQ(gTimer_slots[9].colour, 21);
    EXPECT_EQ(gTimer_slots[15].colour, 21);
    EXPECT_EQ(gTimer_slots[1].colour, 0xF800);
    EXPECT_EQ(gTimer_slots[2].colour, 1984);
    EXPECT_EQ(gTimer_slots[3].colour, 0xFFC0);
    // White in 565 with five-bit green: 63488 + 1984 + 31 = 65503, not 65535.
    EXPECT_EQ(gTimer_slots[4].colour, 65503);
    EXPECT_EQ(gTimer_base_slot, 18);
    gBack_screen_type = 4;
    // A second call repacks the colours as 555, where green moves down a bit: 31 << 5 = 992.
    Timers_Init();
    EXPECT_EQ(gTimer_slots[1].colour, 0x7C00);
    EXPECT_EQ(gTimer_slots[2].colour, 992);
    EXPECT_EQ(gTimer_slots[3].colour, 32736);
    EXPECT_EQ(gTimer_slots[4].colour, 0x7FFF);
    EXPECT_EQ(gTimer_slots[0].colour, 21);
}

TEST_F(TimersTest, TimeGoesToTheSlotOnTop) {
    Timers_StartFrame();
    HostSleep(5);
    Timers_Push(4);
    HostSleep(10);
    Timers_Push(8);
    HostSleep(2);
    Timers_Pop();
    HostSleep(3);
    Timers_Pop();
    HostSleep(4);
    Timers_EndFrame();
    // Slot 4 has the 10 ms before the nested push and the 3 ms after it. The 2 ms between belong
    // to slot 8, and the base slot gets 5 + 4 = 9 ms.
    EXPECT_NEAR(gTimer_slots[4].frame_total, 13000.0, 200.0);
    EXPECT_NEAR(gTimer_slots[8].frame_total, 2000.0, 200.0);
    EXPECT_NEAR(gTimer_slots[18].frame_total, 9000.0, 200.0);
    EXPECT_LT(gTimer_untimed, 200u);
    EXPECT_EQ(gTimer_frame_count, 1u);
    EXPECT_EQ(gTimer_slots[4].max_total, 0u);
}

TEST_F(TimersTest, MaximaAreKeptAfter64Frames) {
    for (int frame = 0; frame < 66; frame++) {
        Timers_StartFrame();
        Timers_Push(1);
        // Frame 64, the first that counts, sets a maximum near 1 ms; frame 65 must raise it to 7
        // ms.
        HostSleep(frame == 65 ? 7 : 1);
        Timers_Pop();
        Timers_EndFrame();
        if (frame < 64) {
            ASSERT_EQ(gTimer_slots[1].max_total, 0u) << frame;
        }
    }
    EXPECT_NEAR(gTimer_slots[1].max_total, 7000.0, 200.0);
    Timers_StartFrame();
    EXPECT_EQ(gTimer_slots[1].current, 0u);
}

TEST_F(TimersTest, UnbalancedStackIsFatal) {
    const char* expected = "Ruckstorm Fatal Error: Timers_EndFrame(): Timer stack mismatch.\n";
    Timers_StartFrame();
    Timers_Push(2);
    EXPECT_EQ(ExitCodeOf([] { Timers_EndFrame(); }), kExit_fatal_error);
    EXPECT_STREQ(HostLastMessageBoxText(), expected);
    PDResetForTests();
    // Empties the stack, on which slot 2 was left, so that the pop finds nothing to remove.
    Timers_Init();
    EXPECT_EQ(ExitCodeOf([] { Timers_Pop(); }), kExit_fatal_error);
    PDResetForTests();
    EXPECT_EQ(ExitCodeOf([] { Timers_Push(kTimer_slot_count); }), kExit_fatal_error);
    PDResetForTests();
    Timers_Init();
    EXPECT_EQ(ExitCodeOf([] {
                  // The <= makes 33 pushes; the first 32 fill the stack and the last is fatal.
                  for (int i = 0; i <= kTimer_stack_capacity; i++) {
                      Timers_Push(1);
                  }
              }),
              kExit_fatal_error);
}

}  // namespace
