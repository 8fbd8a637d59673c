/*
 * Checks how race variables wrap, toggle and refuse numbers outside the table. The fixture clears
 * the table before and after a test because it outlives the fixture.
 */
#include <gtest/gtest.h>

#include "replay/replay.h"

namespace {

class RaceVariablesTest : public ::testing::Test {
  protected:
    void SetUp() override { ClearRaceVariables(); }
    void TearDown() override { ClearRaceVariables(); }
};

TEST_F(RaceVariablesTest, ValuesAreSignedBytes) {
    struct tCase {
        int set, add, want;
    } cases[] = {{127, 1, -128}, {-128, -1, 127}, {5, 10, 15}, {300, 0, 44}, {0, -3, -3}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.set);
        // 300 is already cut to 44 here, while 127 wraps to -128 only on the add.
        SetRaceVariable(12, c.set);
        EXPECT_EQ(AddToRaceVariable(12, c.add), c.want);
        EXPECT_EQ(GetRaceVariable(12), c.want);
    }
    // Number 999 is still in the table, and 200 - 256 = -56.
    EXPECT_EQ(SetRaceVariable(999, 200), -56);
}

TEST_F(RaceVariablesTest, ToggleMakesAnyValueZeroAndZeroOne) {
    SetRaceVariable(3, 5);
    EXPECT_EQ(ToggleRaceVariable(3), 0);
    EXPECT_EQ(GetRaceVariable(3), 0);
    EXPECT_EQ(ToggleRaceVariable(3), 1);
    EXPECT_EQ(GetRaceVariable(3), 1);
}

TEST_F(RaceVariablesTest, NumbersOutsideTheTableChangeNothingAndReadZero) {
    for (int n : {-1, 1000, 100000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(SetRaceVariable(n, 7), 0);
        EXPECT_EQ(AddToRaceVariable(n, 7), 0);
        EXPECT_EQ(ToggleRaceVariable(n), 0);
        EXPECT_EQ(GetRaceVariable(n), 0);
    }
    // Shows that no refused write landed in another slot.
    for (int i = 0; i < kRace_variable_count; i++) {
        ASSERT_EQ(GetRaceVariable(i), 0) << i;
    }
}

}  // namespace
