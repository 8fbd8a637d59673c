/*
 * Writes power-up files as text, loads them through LoadPowerups and checks the table, pick-up
 * sets and gift values that come out, or the text of the fatal error. Entry and File put the text
 * together; the fixture's Load writes it out and returns an empty string when loading succeeded.
 * The checks read globals that the loader fills, so the fixture frees the table and puts the file
 * name back after a test. The fatal cases name line numbers, which depend on how many lines Entry
 * and File write.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/platform_test_support.h"
#include "world/powerups/powerups.h"
#include "world/world.h"
#include "world/world_test_support.h"

namespace {

// One entry's lines: name, icon, frame set, seconds, hold, row, floats,
// ints, mask, camera sequence, flags.
std::string Entry(const std::string& name, int seconds = -1, int hold = 0, int row = 55,
                  const std::string& floats = "0", const std::string& ints = "0", int frame = 0,
                  const std::string& icon = "none") {
    // With both parameter counts at 0 an entry takes eleven lines. The floats and ints arguments
    // bring their own count, then one value per line, so a count of 2 with 500 and 2000 adds two
    // lines.
    return name + "\n" + icon + "\n" + std::to_string(frame) + "\n" + std::to_string(seconds) + "\n" +
           std::to_string(hold) + "\n" + std::to_string(row) + "\n" + floats + "\n" + ints + "\n0\n-1\n0\n";
}

// A file of count entries: the given ones first, then "dummy".
std::string File(int count, const std::vector<std::string>& entries, const std::string& tail) {
    std::string text = "@\n" + std::to_string(count) + "\n";
    for (int n = 0; n < count; n++) {
        // Filling up with dummies lets a test give one entry and still reach the minimum count of
        // 98.
        text += n < (int)entries.size() ? entries[n] : "dummy\n";
    }
    return text + tail;
}

// Two pick-up sets come first, one of two numbers (-4 and 10) and one of a single number (5). Then
// follow the gift interval in seconds and two gift power-ups, 20 and 40.
const std::string kTail = "2\n2\n-4\n10\n1\n5\n20 40\n2\n20\n40\n";

class PowerupTableTest : public WorldDataTest {
  protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        for (const char* name : {"CIRCLES", "SQUARES", "ICON"}) {
            // CIRCLES is 32 wide and 128 high, the others 32 by 32. DIAMONDS is left out on
            // purpose for the case of a frame set that is not loaded.
            br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, 32, name[0] == 'C' ? 128 : 32, nullptr, 0);
            pm->identifier = BrResStrDup(pm, name);
            BrMapAdd(pm);
        }
        saved_name_ = gPowerup_file_name;
        gPowerup_file_name = "POWERUP.TXT";
    }
    void TearDown() override {
        DisposePowerupTable();
        gPowerup_file_name = saved_name_;
        WorldDataTest::TearDown();
    }
    std::string Load(const std::string& text) {
        WriteData("POWERUP.TXT", text);
        return FatalText([] { LoadPowerups(); });
    }
    const char* saved_name_ = nullptr;
};

TEST_F(PowerupTableTest, TheFilesEdgeCasesReadAsTheirKinds) {
    std::string long_name(40, 'x');
    std::vector<std::string> entries = {
        Entry("Credits", -1, 0, 0, "0", "2\n500\n2000"),
        "dummy\n",
        Entry("n/a", 0, 0, 10),
        Entry("Held", -1, -3, 36, "1\n40.5", "0", 1),
        Entry("Boost", 10, 5, 9, "0", "0", 1, "ICON"),
        Entry(long_name, -1),
    };
    ASSERT_EQ(Load(File(98, entries, kTail)), "");
    ASSERT_EQ(gNumber_of_powerups, 98);
    struct tCase {
        int n, kind, duration, hold, row;
        const char* name;
    };
    // Negative seconds make an instant entry, 0 a lasting one, and 10 a timed one of 10000 ms. A
    // positive hold is scaled too, 5 to 5000, but -3 stays as it is because it counts uses. A
    // dummy still takes up its number, so "n/a" lands at 2, with an empty name. The 40-letter name
    // is cut to fit 32 bytes with its terminator.
    const tCase cases[] = {
        {0, ePowerup_instant, -1000, 0, 0, "Credits"},
        {1, ePowerup_unused, 0, 0, -1, ""},
        {2, ePowerup_lasting, 0, 0, 10, ""},
        {3, ePowerup_instant, -1000, -3, 36, "Held"},
        {4, ePowerup_timed, 10000, 5000, 9, "Boost"},
        {5, ePowerup_instant, -1000, 0, 55, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.n);
        const tPowerup& p = gPowerups[c.n];
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.duration, c.duration);
        EXPECT_EQ(p.hold_value, c.hold);
        EXPECT_EQ(p.action_row, c.row);
        EXPECT_STREQ(p.name, c.name);
    }
    EXPECT_EQ(gPowerups[0].int_param_count, 2);
    EXPECT_EQ(gPowerups[0].int_params[1], 2000);
    EXPECT_FLOAT_EQ(gPowerups[3].float_params[0], 40.5f);
    EXPECT_EQ(gPowerups[3].got_action, gPowerup_actions[36].got);
    EXPECT_NE(gPowerups[4].billboard, nullptr);
    EXPECT_EQ(gPowerups[3].billboard, nullptr);
    EXPECT_EQ(gIcon_frame_size, 32);
    // "-4 10" marks 10 to 13 in set 0; set 1 holds 5 alone.
    ASSERT_EQ(gNumber_of_pickup_sets, 2);
    EXPECT_EQ(gCurrent_pickup_set, gPickup_sets[0]);
    // Two neighbours on either side of the run are checked as well, so a run of the wrong length
    // or start shows up.
    for (int n = 8; n < 16; n++) {
        EXPECT_EQ(gPickup_sets[0][n], n >= 10 && n <= 13) << n;
    }
    EXPECT_EQ(gPickup_sets[1][5], 1);
    EXPECT_EQ(gGift_interval_min, 20000);
    EXPECT_EQ(gGift_interval_diz, 40000);
    ASSERT_EQ(gNumber_of_gift_powerups, 2);
    EXPECT_EQ(gGift_powerups[1], 40);
    EXPECT_STREQ(GetPowerupName(0), "Credits");
    EXPECT_STREQ(GetPowerupName(120), "");
}

TEST_F(PowerupTableTest, BadFilesAreFatalNamingTheFileAndLine) {
    struct tCase {
        const char* name;
        std::string text;
        std::string fault;
    };
    const tCase cases[] = {
        {"count below 98", File(97, {}, kTail), "POWERUP.TXT (line 2)"},
        {"count above 100", File(101, {}, kTail), "POWERUP.TXT (line 2)"},
        {"row above 55", File(98, {Entry("A", -1, 0, 56)}, kTail), "POWERUP.TXT (line 8)"},
        {"frame set 3", File(98, {Entry("A", -1, 0, 1, "0", "0", 3)}, kTail), "POWERUP.TXT (line 5)"},
        {"frame set not loaded", File(98, {Entry("A", -1, 0, 1, "0", "0", 2)}, kTail), "POWERUP.TXT (line 5)"},
        {"negative float count", File(98, {Entry("A", -1, 0, 1, "-1")}, kTail), "POWERUP.TXT (line 9)"},
        {"count past the end", File(98, {Entry("A", -1, 0, 1, "0", "3\n1")}, ""), "POWERUP.TXT"},
        {"pick-up past the table", File(98, {}, "1\n2\n-4\n96\n20 40\n0\n"), "POWERUP.TXT"},
        {"gift at the count", File(98, {}, "0\n20 40\n1\n98\n"), "POWERUP.TXT"},
        {"random naming random", File(98, {Entry("R", -1, 0, 4, "0", "1\n0")}, kTail), "POWERUP.TXT (line 14)"},
        {"random naming nothing", File(98, {Entry("R", -1, 0, 4, "0", "1\n99")}, kTail), "POWERUP.TXT"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Load(c.text);
        EXPECT_NE(text, "");
        EXPECT_NE(text.find(c.fault), std::string::npos) << text;
        // A load may stop with the table partly built, so it is freed before the next case loads.
        DisposePowerupTable();
    }
}

TEST_F(PowerupTableTest, AMissingFileOrNoCirclesIsFatal) {
    // This calls LoadPowerups directly because Load would write the file. The second load has its
    // file and stops at the absent map instead.
    EXPECT_NE(FatalText([] { LoadPowerups(); }), "");
    BrMapRemove(BrMapFind("CIRCLES"));
    EXPECT_NE(Load(File(98, {}, kTail)).find("CIRCLES"), std::string::npos);
}

TEST_F(PowerupTableTest, TheContentSetsChooseTheirFiles) {
    const std::pair<void (*)(), const char*> cases[] = {{SetPowerupFileDefault, "POWERUP.TXT"},
                                                        {SetPowerupFileBlood, "POWERUP.TXT"},
                                                        {SetPowerupFileZombie, "ZOMPOWERUP.TXT"},
                                                        {SetPowerupFileAlien, "ALPOWERUP.TXT"}};
    for (const auto& [choose, name] : cases) {
        choose();
        EXPECT_STREQ(gPowerup_file_name, name);
    }
}

TEST_F(PowerupTableTest, ARandomPowerupWithoutChoicesGivesNothing) {
    ASSERT_EQ(Load(File(98, {Entry("R", -1, 0, 4)}, kTail)), "");
    // With an int count of 0 the random row has nothing to choose from, and it must return before
    // it needs a car, here null.
    EXPECT_EQ(gPowerups[0].got_action(&gPowerups[0], nullptr), -1);
}

}  // namespace
