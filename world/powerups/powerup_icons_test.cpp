/*
 * Calls DrawPowerupIcons at chosen clock times and checks the timer list's phases and the flag
 * that keeps the held list open.
 */
#include <gtest/gtest.h>

#include "world/powerups/powerup_test_support.h"

namespace {

using PowerupIconsTest = PowerupTest;

TEST_F(PowerupIconsTest, ATimerIconGrowsInStaysSteadyThenShrinksOutAndLeavesTheList) {
    tPowerup& p = table_.Entry(40, 10, 0, -1);
    p.icon = reinterpret_cast<br_pixelmap*>(&p);  // shown: any icon will do
    uint32_t now = gFrame_start_time + gFrame_time;
    ASSERT_EQ(UsePowerup(&car_, 40, 0, 0, 0), 40);
    struct tStep {
        uint32_t at;
        int count, phase;
    };
    // At 150 ms a phase, 300 gives 2 and 599 gives 3, while 1000 gives 6 and is held at 4.
    const tStep growing[] = {{now + 300, 1, 2}, {now + 599, 1, 3}, {now + 1000, 1, 4}};
    for (const tStep& s : growing) {
        SCOPED_TRACE(s.at - now);
        DrawPowerupIcons(s.at);
        ASSERT_EQ(gNumber_of_powerup_displays, s.count);
        EXPECT_EQ(gPowerup_displays[0].phase, s.phase);
    }
    Advance(2000);
    EndPowerup(&p);
    uint32_t end = gFrame_start_time + gFrame_time;
    DrawPowerupIcons(end + 300);
    ASSERT_EQ(gNumber_of_powerup_displays, 1);
    EXPECT_EQ(gPowerup_displays[0].phase, 1);
    // Shrinking counts 3 minus the phases passed: 1 after 300 ms, -1 after 601, which removes the
    // entry.
    DrawPowerupIcons(end + 601);
    EXPECT_EQ(gNumber_of_powerup_displays, 0);
    p.icon = nullptr;
}

TEST_F(PowerupIconsTest, TheHeldListShowsForThreeSecondsAfterASelection) {
    table_.Entry(70, -1, 5, -1);
    table_.Entry(71, -1, 5, -1);
    PickUpPowerup(&car_, 70, 0, 1);
    PickUpPowerup(&car_, 71, 0, 0);
    uint32_t now = gFrame_start_time + gFrame_time;
    SelectNextPowerup();
    // The flag falls once the clock reaches the limit, so 2999 keeps it and 3000 clears it.
    DrawPowerupIcons(now + 2999);
    EXPECT_EQ(gShow_all_held, 1);
    DrawPowerupIcons(now + 3000);
    EXPECT_EQ(gShow_all_held, 0);
}

}  // namespace
