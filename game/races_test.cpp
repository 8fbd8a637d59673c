/*
 * Checks the loaders of races, opponents and game texts by writing small data files, loading them
 * and comparing the resulting globals or the text of the fatal error. A race file is the shared
 * header plus records built by Race() and a closing END; an opponent file is a count line plus
 * records built by Opponent(). Loaded races stay in gRaces and gRace_count, which the fixture
 * frees after a test, so a test that loads several lists must dispose of the earlier ones itself.
 * FatalText runs a load that is expected to fail and hands back its message, which is searched for
 * the telling part.
 */
#include "game/races.h"

#include <gtest/gtest.h>

#include <string>

#include "game/game_test_support.h"
#include "game/game_texts.h"
#include "game/opponents.h"
#include "platform/platform_test_support.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"

namespace {

// The header: opponents 2 at the first race, 6 at the last; strengths
// 1..3 at the first, 3..5 at the last; nastiness 0.5 to 1.0.
const char kHeader[] = "@\n0\n2, 6\n1, 3\n3, 5\n0.5, 1.0\n";

// A kind-0 race with its opponent count, listed opponents and real.
std::string Race(const std::string& name, int count, const std::string& listed, const char* real = "0",
                 const char* group = "0") {
    return name + "\nTRACK TRACK.TXT\n" + std::to_string(count) + "\n" + listed + real + "\n4, 5, -1, 9\n3, " + group +
           "\n0\n300, 240, 180\n0\n10, 20, 30\n40, 50, 60\n70, 80, 90\nnone\n3\n";
}

// Loads into the game's own globals, since FillRaceInfo takes only an index and the group checks
// compare pointers into gRace_groups.
class RacesTest : public GameDataTest {
  protected:
    // Clearing the pointer and the count along with the list lets the next test start with none
    // loaded, and keeps a second disposal from reaching freed records.
    void TearDown() override {
        DisposeRaces(gRaces, gRace_count);
        gRaces = nullptr;
        gRace_count = 0;
        gRace_info.race = nullptr;  // it may point into the races just freed
        GameDataTest::TearDown();
    }
    // Replaces gRaces without freeing what it held, so an earlier list must be disposed of first.
    // The default type -1 reads RACES.TXT and keeps races of other kinds than 0 too.
    void Load(const std::string& body, int game_type = -1) {
        WriteData("RACES.TXT", kHeader + body + "END\n");
        LoadRaces(&gRaces, &gRace_count, game_type);
    }
};

// The second race is of kind 1 to cover the other record shape: its value line "2, 3, 4" is a
// count of two and the targets 3 and 4, and it has one award line instead of three. A reader that
// took three there would run into the file name.
TEST_F(RacesTest, RecordsReadInFileOrder) {
    Load(Race("First Race", 2, "2\n1\n3\n", "0.75", "1") +
         "Kill Race\nT2 T2.TXT\n1\n1\n2\n0.6\n-1\n2, 0\n1\n100, 90, 80\n2, 3, 4\n5, 6, 7\nINTRO.FLC\n2\n");
    ASSERT_EQ(gRace_count, 2);
    const tRace_record& r = gRaces[0];
    EXPECT_STREQ(r.name, "First Race");
    EXPECT_STREQ(r.name_tokens[0], "TRACK");
    EXPECT_STREQ(r.name_tokens[1], "TRACK.TXT");
    EXPECT_EQ(r.opponent_count, 2);
    EXPECT_EQ(r.listed_count, 2);
    EXPECT_EQ(r.listed[0], 1);
    EXPECT_EQ(r.listed[1], 3);
    EXPECT_FLOAT_EQ(r.real_value, 0.75f);
    // The line "4, 5, -1, 9" ends at the negative value: 4 and 5 are kept, and the 9 behind it is
    // ignored.
    ASSERT_EQ(r.extra_count, 2);
    EXPECT_EQ(r.extra_values[1], 5);
    EXPECT_EQ(r.lap_count, 3);
    EXPECT_EQ(r.network_group_start, 1);
    EXPECT_EQ(r.start_times[2], 180);
    // The first index is the award line and the second the skill, so [2][1] is the 80 of "70, 80,
    // 90".
    EXPECT_EQ(r.awards[2][1], 80);
    EXPECT_STREQ(r.file_name, "");
    EXPECT_EQ(r.flag, 1);
    const tRace_record& k = gRaces[1];
    EXPECT_EQ(k.kind, kRace_kill_targets);
    EXPECT_EQ(k.target_count, 2);
    EXPECT_EQ(k.targets[0], 3);
    EXPECT_EQ(k.targets[1], 4);
    EXPECT_EQ(k.awards[0][2], 7);
    EXPECT_STREQ(k.file_name, "INTRO.FLC");
    // The file's 2 has its lowest bit clear and gives 0, while the first race's 3 gave 1; the
    // other bits don't count.
    EXPECT_EQ(k.flag, 0);
    EXPECT_EQ(k.extra_count, 0);

    FillRaceInfo(0, &gRace_info);
    EXPECT_EQ(gRace_info.race, &gRaces[0]);
    EXPECT_EQ(gRace_info.opponent_count, 2);
    EXPECT_EQ(gRace_info.lap_count, 3);
    EXPECT_EQ(gRace_info.awards[1][0], 40);
    // The info's opponents follow the order of the race's listed entries: the second entry of the
    // record is 3, so the second opponent has index 3.
    EXPECT_EQ(gRace_info.opponents[1].index, 3);
    NoteCurrentRaceName(&gRace_info);
    EXPECT_STREQ(gProgress.race_name, "TRACK.TXT");
}

// A count of -1 and a real of 0 or -1 stand for "not given" and are interpolated by the race's
// place in the list. With three races the middle one is halfway: 0.5 + (1.0 - 0.5) / 2 = 0.75.
// Unlisted opponents become random entries, written as a negated strength spread over the free
// places.
TEST_F(RacesTest, MissingValuesComeFromTheHeader) {
    Load(Race("A", -1, "0\n") + Race("B", 4, "1\n2\n") + Race("C", -1, "0\n", "-1"));
    ASSERT_EQ(gRace_count, 3);
    EXPECT_EQ(gRaces[0].opponent_count, 2);
    EXPECT_EQ(gRaces[1].opponent_count, 4);
    EXPECT_EQ(gRaces[2].opponent_count, 6);
    EXPECT_FLOAT_EQ(gRaces[0].real_value, 0.5f);
    EXPECT_FLOAT_EQ(gRaces[1].real_value, 0.75f);
    EXPECT_FLOAT_EQ(gRaces[2].real_value, 1.0f);
    // Race 0: strengths 1..3 over two random entries.
    EXPECT_EQ(gRaces[0].listed[0], -1);
    // Two free places take the two ends of the range 1..3, hence -1 and -3.
    EXPECT_EQ(gRaces[0].listed[1], -3);
    // Race 1 at the middle: range 2..4 over entries 1 .. 3.
    EXPECT_EQ(gRaces[1].listed[0], 2);
    // Entry 0 is the listed opponent 2; the three places left of the count of 4 step through 2, 3
    // and 4.
    EXPECT_EQ(gRaces[1].listed[1], -2);
    EXPECT_EQ(gRaces[1].listed[2], -3);
    EXPECT_EQ(gRaces[1].listed[3], -4);
    // Race 2: 3..5 over six entries.
    EXPECT_EQ(gRaces[2].listed[0], -3);
    EXPECT_EQ(gRaces[2].listed[5], -5);
}

// With a single race, or a single random entry, the number of steps to spread a range over is
// zero. The low end of the range is expected then: 0.5 for the real and strength 1, stored as -1.
TEST_F(RacesTest, OneRaceAndOneRandomOpponentDivideByNothing) {
    Load(Race("Only", 1, "0\n", "-2"));
    ASSERT_EQ(gRace_count, 1);
    EXPECT_FLOAT_EQ(gRaces[0].real_value, 0.5f);
    EXPECT_EQ(gRaces[0].listed[0], -1);
}

// The kind-1 race comes first and is dropped, yet its lines must still be read in full, or the
// race after it would start at the wrong line. Its target count of -1 brings no target values.
TEST_F(RacesTest, ASingleGameTypeKeepsOnlyCheckpointRaces) {
    std::string kill = "K\nT T\n1\n0\n0.5\n-1\n1, 0\n1\n1, 1, 1\n-1\n1, 1, 1\nnone\n0\n";
    WriteData("NETRACES.TXT", std::string(kHeader) + kill + Race("N", 1, "0\n") + "END\n");
    LoadRaces(&gRaces, &gRace_count, 0);
    ASSERT_EQ(gRace_count, 1);
    EXPECT_STREQ(gRaces[0].name, "N");
}

// A network group start of 1 opens a group, and a race with 0 joins the group before it. A and B
// thus form the first group of two, and C, at index 2, opens the second.
TEST_F(RacesTest, GroupsBeginAtMarkedRaces) {
    Load(Race("A", 1, "0\n", "0", "1") + Race("B", 1, "0\n") + Race("C", 1, "0\n", "0", "1"));
    ASSERT_EQ(gRace_group_count, 2);
    EXPECT_EQ(gRaces[1].group, &gRace_groups[0]);
    EXPECT_EQ(gRace_groups[0].count, 2);
    EXPECT_EQ(gRace_groups[1].first_race, 2);
}

// Goes one past each limit: 17 listed opponents against 16, 101 targets against 100, and 101 races
// against 100. The refusal has to come from the counts, before entries are stored beyond the
// arrays.
TEST_F(RacesTest, ListsARaceRecordCannotHoldAreRefused) {
    std::string many;
    for (int i = 0; i < 17; i++) many += "1\n";
    WriteData("RACES.TXT", std::string(kHeader) + Race("Too many", 17, "17\n" + many));
    EXPECT_NE(FatalText([] { LoadRaces(&gRaces, &gRace_count, -1); }).find("listed-opponent count of 17"),
              std::string::npos);
    // Only two values follow the count of 101, so the load has to stop at the count itself for
    // this message to appear.
    WriteData("RACES.TXT",
              std::string(kHeader) + "K\nT T\n1\n0\n0.5\n-1\n1, 0\n2\n1, 1, 1\n101 1 2\n1, 1, 1\nnone\n0\nEND\n");
    EXPECT_NE(FatalText([] { LoadRaces(&gRaces, &gRace_count, -1); }).find("target count of 101"), std::string::npos);
    std::string body;
    for (int i = 0; i < 101; i++) body += Race("R", 1, "0\n");
    WriteData("RACES.TXT", std::string(kHeader) + body + "END\n");
    EXPECT_NE(FatalText([] { LoadRaces(&gRaces, &gRace_count, -1); }).find("more than 100 races"), std::string::npos);
    gRaces = nullptr;  // the refused lists were never handed over
    gRace_count = 0;
    std::remove(DataPath("RACES.TXT").c_str());
    EXPECT_NE(FatalText([] { LoadRaces(&gRaces, &gRace_count, -1); }).find("Can't open races file"), std::string::npos);
}

// In a kind-5 race the second of the three values is the kill goal. 127 is the highest that loads
// and 128 the first refused, so the pair fixes the limit from both sides.
TEST_F(RacesTest, AKillGoalARaceVariableCannotReachIsRefused) {
    auto kind5 = [](int goal) {
        return "K\nT T\n1\n0\n0.5\n-1\n1, 0\n5\n1, 1, 1\n7, " + std::to_string(goal) + ", 2\n1, 1, 1\nnone\n0\n";
    };
    Load(kind5(127));
    ASSERT_EQ(gRace_count, 1);
    EXPECT_EQ(gRaces[0].kind_values[1], 127);
    WriteData("RACES.TXT", std::string(kHeader) + kind5(128) + "END\n");
    EXPECT_NE(FatalText([] { LoadRaces(&gRaces, &gRace_count, -1); }).find("RACES.TXT: race 0 has a kill goal of 128"),
              std::string::npos);
}

// The first value of kinds 4 and 5 is a race variable index and must lie in 0..999. The cases take
// both ends for loading, 0 and 999, and the neighbours -1 and 1000 for refusal.
TEST_F(RacesTest, ARaceVariableOutsideTheTableIsRefused) {
    struct Case {
        const char* kind_values;
        const char* error;  // null: loads
    };
    const Case cases[] = {
        {"5\n1, 1, 1\n999, 3, 1\n", nullptr},
        {"5\n1, 1, 1\n1000, 3, 1\n", "RACES.TXT: race 0 names race variable 1000"},
        {"5\n1, 1, 1\n-1, 3, 1\n", "RACES.TXT: race 0 names race variable -1"},
        {"4\n1, 1, 1\n0, 3\n", nullptr},
        {"4\n1, 1, 1\n1000, 3\n", "RACES.TXT: race 0 names race variable 1000"},
    };
    for (const Case& c : cases) {
        std::string race = std::string("K\nT T\n1\n0\n0.5\n-1\n1, 0\n") + c.kind_values + "1, 1, 1\nnone\n0\n";
        if (c.error == nullptr) {
            Load(race);
            EXPECT_EQ(gRace_count, 1) << c.kind_values;
            // The list is disposed of here because the next loading case would overwrite the
            // pointer, and TearDown can free just the last one.
            DisposeRaces(gRaces, gRace_count);
            gRaces = nullptr;
            gRace_count = 0;
            continue;
        }
        WriteData("RACES.TXT", std::string(kHeader) + race + "END\n");
        EXPECT_NE(FatalText([] { LoadRaces(&gRaces, &gRace_count, -1); }).find(c.error), std::string::npos)
            << c.kind_values;
    }
}

// 31 characters of the name survive, followed by the terminator; the rest of the line is dropped
// without an error.
TEST_F(RacesTest, ALongNameIsCutToItsField) {
    Load(Race("A race name that goes on for far longer than its field", 1, "0\n"));
    EXPECT_STREQ(gRaces[0].name, "A race name that goes on for fa");
}

// The expected numbers count physical lines, comments included. The header takes 6, so a full
// record without END stops after 6 + 15 = 21, and one cut before its starting times after 6 + 8 =
// 14. The last case does hold a race, but its kind 1 is filtered out for game type 0.
TEST_F(RacesTest, AListWithoutARaceOrCutShortIsFatalNamingIt) {
    const std::string cut = std::string(kHeader) + Race("A", 1, "0\n");
    const struct {
        const char* file;
        std::string text;
        int game_type;
        std::string wanted;
    } cases[] = {
        {"RACES.TXT", std::string(kHeader) + "END\n", -1, "RACES.TXT holds no race"},
        {"RACES.TXT", std::string(kHeader), -1, "File RACES.TXT (cut short after line 6)"},
        {"RACES.TXT", cut, -1, "File RACES.TXT (cut short after line 21)"},
        {"RACES.TXT", "@ races\n// only the comments are left\n", -1, "File RACES.TXT (cut short after line 2)"},
        {"RACES.TXT", cut.substr(0, cut.find("300, 240")), -1, "File RACES.TXT (cut short after line 14)"},
        {"NETRACES.TXT", std::string(kHeader) + "K\nT T\n1\n0\n0.5\n-1\n1, 0\n1\n1, 1, 1\n-1\n1, 1, 1\nnone\n0\nEND\n",
         0, "NETRACES.TXT holds no race of this game's kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteData(c.file, c.text);
        int type = c.game_type;
        std::string text = FatalText([type] { LoadRaces(&gRaces, &gRace_count, type); });
        EXPECT_NE(text.find(c.wanted), std::string::npos) << text;
        // A failed load must leave the caller's pointer and count as they were, so no half-read
        // list can be used or freed.
        EXPECT_EQ(gRaces, nullptr);
        EXPECT_EQ(gRace_count, 0);
    }
}

// ---- the opponent list

std::string Opponent(const std::string& name, const std::string& car_file = "CAR.TXT") {
    // Eleven lines: name, short name, car name, strength, price, availability, car file and four
    // lines of text. The line numbers in the error tests follow from this order.
    return name + "\nShort\nThe Car\n3\n0\nhawk\n" + car_file + "\nline one\nline two\nline three\nline four\n";
}

class OpponentsTest : public GameDataTest {};

TEST_F(OpponentsTest, RecordsReadInFileOrder) {
    WriteData("OPPONENT.TXT", "@\n2\n" + Opponent("RIR ARUZAV") + Opponent("Mabel Krunch", "GRINDER.TXT") + "END\n");
    LoadOpponents();
    ASSERT_EQ(gNumber_of_opponents, 2);
    EXPECT_STREQ(gOpponents[0].name, "RIR ARUZAV");
    EXPECT_STREQ(gOpponents[1].short_name, "Short");
    EXPECT_STREQ(gOpponents[1].car_name, "The Car");
    EXPECT_EQ(gOpponents[1].strength_rating, 3);
    EXPECT_EQ(gOpponents[1].network_availability, kNet_avail_hawk);
    EXPECT_STREQ(gOpponents[1].car_file_name, "GRINDER.TXT");
    EXPECT_STREQ(gOpponents[1].text_lines[3], "line four");
    EXPECT_EQ(gOpponents[1].picked, 0);
}

// The count line is checked against the records really found, both when it is too high and when it
// is too low. The -4 with no record shows that a negative count ends in the same error, with the
// globals left empty.
TEST_F(OpponentsTest, CountsThatDisagreeAreFatal) {
    const char* mismatch = "Opponents count mismatches actual number of opponents";
    WriteData("OPPONENT.TXT", "@\n3\n" + Opponent("A") + Opponent("B") + "END\n");
    EXPECT_NE(FatalText([] { LoadOpponents(); }).find(mismatch), std::string::npos);
    WriteData("OPPONENT.TXT", "@\n1\n" + Opponent("A") + Opponent("B") + "END\n");
    EXPECT_NE(FatalText([] { LoadOpponents(); }).find(mismatch), std::string::npos);
    WriteData("OPPONENT.TXT", "@\n-4\nEND\n");
    EXPECT_NE(FatalText([] { LoadOpponents(); }).find(mismatch), std::string::npos);
    EXPECT_EQ(gOpponents, nullptr);
    EXPECT_EQ(gNumber_of_opponents, 0);
}

// Backslashes and a drive colon are refused, and so is "..X.TXT", which has no separator at all
// but begins with two dots.
TEST_F(OpponentsTest, CarFilesArePlainFileNames) {
    for (const char* bad : {"..\\..\\AUTOEXEC.BAT", "CARS\\X.TXT", "C:X.TXT", "..X.TXT"}) {
        WriteData("OPPONENT.TXT", "@\n1\n" + Opponent("A", bad) + "END\n");
        EXPECT_NE(FatalText([] { LoadOpponents(); }).find("is not a plain file name"), std::string::npos) << bad;
    }
}

TEST_F(OpponentsTest, ALineLeftOutOrSwappedIsNamedWithItsLine) {
    // Lines 3 on: name, short name, car name, strength, price, availability,
    // car file, four lines of description.
    const std::string whole = Opponent("A");
    const struct {
        const char* what;
        std::string record;
        const char* wanted;
    } cases[] = {
        {"no car name line", "A\nShort\n3\n0\nhawk\nCAR.TXT\n1\n2\n3\n4\n", "File OPPONENT.TXT (line 7) is corrupted"},
        {"availability and car file swapped", "A\nShort\nThe Car\n3\n0\nCAR.TXT\nhawk\n1\n2\n3\n4\n",
         "File OPPONENT.TXT (line 8) is corrupted"},
        {"a strength in words", "A\nShort\nThe Car\nthree\n0\nhawk\nCAR.TXT\n1\n2\n3\n4\n",
         "File OPPONENT.TXT (line 6) is corrupted"},
        {"a price with letters", "A\nShort\nThe Car\n3\n10k\nhawk\nCAR.TXT\n1\n2\n3\n4\n",
         "File OPPONENT.TXT (line 7) is corrupted"},
        {"cut short", whole.substr(0, whole.find("hawk")), "File OPPONENT.TXT (cut short after line 7) is corrupted"},
        {"a car file with a path", Opponent("A", "CARS\\X.TXT"), "OPPONENT.TXT (line 9)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData("OPPONENT.TXT", "@\n1\n" + c.record + "END\n");
        if (std::string(c.what) == "cut short") {
            WriteData("OPPONENT.TXT", "@\n1\n" + c.record);
        }
        std::string text = FatalText([] { LoadOpponents(); });
        EXPECT_NE(text.find(c.wanted), std::string::npos) << text;
    }
}

TEST_F(OpponentsTest, AMissingListIsFatal) {
    EXPECT_NE(FatalText([] { LoadOpponents(); }).find("Can't open opponents file"), std::string::npos);
}

// ---- the game texts

class GameTextsTest : public GameDataTest {};

// Comment and blank lines don't count, so text n is data line n from zero. Text 294 is special: it
// names the thousands separator in a word and is turned into the character, which
// FormatWithThousands then puts between groups of three digits.
TEST_F(GameTextsTest, TextNIsTheNthDataLine) {
    std::string text = "@\n// comment\n";
    for (int i = 0; i < 300; i++) text += (i == 294 ? std::string("Comma") : "TEXT " + std::to_string(i)) + "\n\n";
    WriteData("TEXT.TXT", text);
    SelectTextFilePlain();
    LoadMiscStrings();
    EXPECT_STREQ(GetGameText(0), "TEXT 0");
    EXPECT_STREQ(GetGameText(299), "TEXT 299");
    EXPECT_STREQ(GetGameText(294), ",");
    EXPECT_STREQ(FormatWithThousands(1234567), "1,234,567");
}

// Selecting only sets which file is used; the texts change with the next LoadMiscStrings. The
// alien load fails because this test writes nothing but ZOMTEXT.TXT.
TEST_F(GameTextsTest, TheContentSetChoosesTheFile) {
    WriteData("ZOMTEXT.TXT", "@\nZOMBIE\n");
    SelectTextFileZombie();
    LoadMiscStrings();
    EXPECT_STREQ(GetGameText(0), "ZOMBIE");
    EXPECT_STREQ(GetGameText(1), "");  // a short file leaves the rest empty
    SelectTextFileAlien();
    EXPECT_NE(FatalText([] { LoadMiscStrings(); }).find("Can't open TEXT.TXT file"), std::string::npos);
    SelectTextFilePlain();
    EXPECT_STREQ(GetTextFileName(), "TEXT.TXT");
}

// The first letter decides: P gives a point, S a space and C a comma, whatever follows it, as "Cx"
// shows. No file is selected here, so TEXT.TXT has to be the current choice already.
TEST_F(GameTextsTest, SeparatorLetters) {
    for (auto [letter, separator] : {std::pair{"P", "."}, {"S", " "}, {"Cx", ","}}) {
        std::string text = "@\n";
        // 294 filler lines take the indexes 0..293, which puts the letter at 294.
        for (int i = 0; i < 294; i++) text += "T\n";
        text += std::string(letter) + "\n";
        WriteData("TEXT.TXT", text);
        LoadMiscStrings();
        EXPECT_STREQ(GetGameText(294), separator) << letter;
    }
}

}  // namespace
