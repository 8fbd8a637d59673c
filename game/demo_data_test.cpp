// The demo game's data files load through the game's own readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/car_icons.h"
#include "game/game_flow.h"
#include "game/game_test_support.h"
#include "game/game_texts.h"
#include "game/general_params.h"
#include "game/headup.h"
#include "game/opponents.h"
#include "game/options.h"
#include "game/race_map.h"
#include "game/races.h"
#include "kit/kit.h"
#include "platform/data_path_test_support.h"
#include "platform/keyboard.h"
#include "platform/pd_input.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_loading.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/opponent_list.h"
#include "world/smash_specs.h"

namespace {

class DemoDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        data_path_.UseDemo();
        gFull_install = 1;
        gStartup_archive_open = 1;
        PackedFile_Init();
        // The start-up's game-wide storage space, which GENERAL.TXT's sounds and pictures go into.
        CreateStorageSpace(0, &gGeneral_storage, 500, 5, 500, 500, 10);
    }
    void TearDown() override {
        EmptyStorageSpace(&gGeneral_storage);
        FreeStorageSpaceArrays(&gGeneral_storage);
        DisposeRaces(gRaces, gRace_count);
        gRaces = nullptr;
        gRace_count = 0;
        data_path_.Restore();
        gStartup_archive_open = 0;
        EndPlatformTest();
    }
    std::string Data(const char* name) { return ReadWholeFile(std::string(gApplication_path) + "/" + name); }

    DataPathForTest data_path_;
};

TEST_F(DemoDataTest, GeneralParametersLoadWhole) {
    LoadGeneralParameters();
    FinishLoadingGeneral();
    EXPECT_GT(gYon, 0.0f);
    EXPECT_GT(gCamera_hither, 0.0f);
    EXPECT_FLOAT_EQ(gDefault_gravity_multiplier, 1.0f);
    EXPECT_GT(gStarting_credits[1], 0);
    for (int k = 0; k < 3; k++) {
        // Race levels grow from table 2 to table 3.
        EXPECT_LT(gUpgrade_ceilings[k][1], gUpgrade_race_levels[k][1]);
    }
    for (int t = 0; t < 8; t++) EXPECT_GT(gNet_credit_period_ms[t], 0) << t;
    EXPECT_FLOAT_EQ(gMine_mass, 2.0f);  // the last line before the tail
    EXPECT_EQ(gBuilt_in_smash_specs[kSmash_spec_powerup_object].effects.award_mode, kAward_none);
}

TEST_F(DemoDataTest, KeyMapsHoldAKeyForEveryAction) {
    for (int index = 0; index < 4; index++) {
        gKey_map_index = index;
        LoadKeyMapping();
        for (int a = 0; a < kGame_action_count; a++) {
            EXPECT_GE(gKey_mapping[a], 0);
            EXPECT_LT(gKey_mapping[a], kKey_count);
        }
        std::string digit = std::to_string(index);
        EXPECT_EQ(Data(("KEYMAP_" + digit + ".TXT").c_str()), Data(("DKEYMAP" + digit + ".TXT").c_str()));
    }
    gKey_map_index = 0;
    LoadKeyMapping();
    EXPECT_EQ(gKey_mapping[49], 72);  // accelerate: up
    EXPECT_EQ(gKey_mapping[50], 73);  // brake: down
}

TEST_F(DemoDataTest, KeyNamesNameEveryKey) {
    std::string names = Data("KEYNAMES.TXT");
    int lines = 0;
    for (char c : names) lines += c == '\n';
    EXPECT_EQ(lines, 153);
    EXPECT_NE(names.find("SPACE\r\n"), std::string::npos);
}

TEST_F(DemoDataTest, RacesAndOpponentsFitTogether) {
    LoadOpponents();
    ASSERT_GE(gNumber_of_opponents, 4);
    EXPECT_STREQ(gOpponents[0].name, "RIR ARUZAV");
    for (int i = 0; i < gNumber_of_opponents; i++) {
        EXPECT_NE(std::strstr(gOpponents[i].car_file_name, ".TXT"), nullptr) << i;
        EXPECT_GE(gOpponents[i].strength_rating, 1);
        EXPECT_LE(gOpponents[i].strength_rating, 5);
        EXPECT_GE(gOpponents[i].network_availability, 0);
    }
    LoadRaces(&gRaces, &gRace_count, -1);
    ASSERT_GE(gRace_count, 3);
    for (int r = 0; r < gRace_count; r++) {
        const tRace_record& race = gRaces[r];
        EXPECT_GT(race.opponent_count, 0) << r;
        EXPECT_GT(race.real_value, 0.0f) << r;
        EXPECT_GT(race.lap_count, 0) << r;
        for (int i = 0; i < race.opponent_count; i++) {
            EXPECT_LT(race.listed[i], gNumber_of_opponents) << r;
            EXPECT_NE(race.listed[i], 0) << r;  // never the player's own driver
        }
    }
    EXPECT_GE(gRace_group_count, 2);
    tRace_record* net = nullptr;
    int net_count = 0;
    LoadRaces(&net, &net_count, 0);
    EXPECT_GE(net_count, 1);
    DisposeRaces(net, net_count);
}

// Every game text the code can show, as ranges of text numbers; a text
// still holding the file's "TEXT n" filler would reach the screen as that.
TEST_F(DemoDataTest, EveryShownGameTextIsWritten) {
    struct tText_range {
        int first, last;
    };
    const tText_range kShown_texts[] = {
        {1, 7},     {10, 10},   {12, 14},   {16, 23},   {26, 26},   {37, 37},   {41, 48},   {58, 66},
        {71, 74},   {77, 85},   {87, 94},   {96, 121},  {124, 128}, {139, 168}, {171, 177}, {179, 182},
        {184, 190}, {192, 192}, {207, 207}, {210, 214}, {216, 222}, {224, 228}, {241, 242}, {246, 255},
        {262, 270}, {274, 275}, {277, 281}, {284, 284}, {286, 295},
    };
    SelectTextFilePlain();
    LoadMiscStrings();
    for (const tText_range& range : kShown_texts) {
        for (int n = range.first; n <= range.last; n++) {
            const char* text = GetGameText(n);
            ASSERT_NE(text, nullptr) << "text " << n;
            EXPECT_STRNE(text, "") << "text " << n;
            EXPECT_STRNE(text, ("TEXT " + std::to_string(n)).c_str()) << "text " << n;
        }
    }
}

// Every head-up entry the game can show: the countdown's and big message
// n's (entry n + 10). None may still hold the file's "MESSAGE n" filler,
// and no pedestrian kill may read as the race's end.
TEST_F(DemoDataTest, EveryShownHeadupMessageIsWritten) {
    const int kPed_kill_messages[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 30, 31, 32};
    const int kOther_messages[] = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 33, 34, 35};
    LoadHeadupTextEntries();
    ASSERT_EQ(gHeadup_text_entry_count, 46);
    auto text_of = [](int entry) { return std::string(gHeadup_text_entries[entry].text); };
    std::vector<int> shown = {4, 5, 6, 7, 8, 9};  // the start countdown
    for (int n : kPed_kill_messages) shown.push_back(n + 10);
    for (int n : kOther_messages) shown.push_back(n + 10);
    for (int entry : shown) {
        EXPECT_NE(text_of(entry), "") << "entry " << entry;
        EXPECT_EQ(text_of(entry).find("MESSAGE"), std::string::npos) << "entry " << entry << ": " << text_of(entry);
    }
    std::vector<std::string> race_ends;
    for (int outcome : {0, 1, 2, 3, 5, 6, 7, 8, 9}) {  // 4 shows no big message
        for (int alternative = 0; alternative <= 1; alternative++) {
            race_ends.push_back(text_of(RaceOverImage(outcome, alternative) + 10));
        }
    }
    for (int n : kPed_kill_messages) {
        const std::string text = text_of(n + 10);
        EXPECT_EQ(text.find("OVER"), std::string::npos) << "message " << n << ": " << text;
        for (const std::string& end : race_ends) EXPECT_NE(text, end) << "message " << n;
    }
}

// The texts that take a number keep the mark their filler looks for: "%d"
// for the option notices, a bare "%" for the upgrade's price.
TEST_F(DemoDataTest, NumberTextsTakeTheirNumber) {
    SelectTextFilePlain();
    LoadMiscStrings();
    for (int n : {114, 115, 119}) {
        char text[kText_capacity];
        FormatGameTextNumber(text, sizeof text, n, 4321);
        EXPECT_NE(std::strstr(text, "4321"), nullptr) << "text " << n << ": " << text;
        EXPECT_EQ(std::strchr(text, '%'), nullptr) << "text " << n << ": " << text;
    }
    char price_text[kText_capacity];
    std::snprintf(price_text, sizeof price_text, "%s", GetGameText(179));
    char price[] = "4321";
    SubstituteStringArgs(price_text, price);
    EXPECT_NE(std::strstr(price_text, "4321 "), nullptr) << price_text;
    EXPECT_EQ(std::strchr(price_text, '%'), nullptr) << price_text;
}

TEST_F(DemoDataTest, GameTextsAndDefaultOptions) {
    SelectTextFilePlain();
    LoadMiscStrings();
    EXPECT_STREQ(GetGameText(294), ",");
    EXPECT_STREQ(GetGameText(46), "WASTED");
    EXPECT_STRNE(GetGameText(299), "");
    EXPECT_EQ(LoadOptions(), 1);  // the demo's options name only the head-up map's place
    EXPECT_EQ(gSkill_level, 1);
}

TEST_F(DemoDataTest, EveryDriverHasACarIconAndEveryStatusARemark) {
    LoadOpponents();
    br_pixelmap* icons = LoadPixelmap("CARICONS.PIX");
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->height / CarIconHeight(), gNumber_of_opponents);
    BrPixelmapFree(icons);
    LoadStatusTexts();
    for (int group = 0; group < kStatus_group_count; group++) {
        EXPECT_GT(gStatus_remark_counts[group], 0) << group;
    }
}

// The head-up pictures read as gauges, not as frames round the timer: the
// rev counters and the damage backdrop are see-through below a bar along
// their top, and each checkpoint number's frame holds lit pixels of its own.
TEST_F(DemoDataTest, TheHeadupPicturesAreBarsAndNumbers) {
    gBack_screen_type = BR_PMT_RGB_565;
    auto lit = [](const br_pixelmap* pm, int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; y++) {
            for (int x = 0; x < pm->width; x++) {
                count += BrPixelmapPixelGet(pm, x, y) != 0;
            }
        }
        return count;
    };
    for (int k = 1; k <= 13; k++) {
        std::string name = "rev" + std::to_string(k) + ".PIX";
        br_pixelmap* rev = LoadPixelmap(name.c_str());
        ASSERT_NE(rev, nullptr) << name;
        EXPECT_GT(lit(rev, 0, rev->height / 8), 0) << name;
        EXPECT_EQ(lit(rev, rev->height / 8, rev->height), 0) << name;
        BrPixelmapFree(rev);
    }
    br_pixelmap* damage = LoadPixelmap("greytop5.PIX");
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(lit(damage, damage->height / 8, damage->height), 0);
    BrPixelmapFree(damage);
    br_pixelmap* numbers = LoadPixelmap("CPNUMB.PIX");
    ASSERT_NE(numbers, nullptr);
    int frame = numbers->height / 10;
    for (int k = 0; k < 10; k++) {
        EXPECT_GT(lit(numbers, k * frame, (k + 1) * frame), 6) << "frame " << k;
    }
    BrPixelmapFree(numbers);
    // The network score table's row boxes and its digits 0 to 9.
    for (int k = 1; k <= 4; k++) {
        std::string name = "NETBOX" + std::to_string(k) + ".PIX";
        br_pixelmap* box = LoadPixelmap(name.c_str());
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->width, 128) << name;
        EXPECT_EQ(lit(box, 0, 38), 128 * 38) << name;
        BrPixelmapFree(box);
    }
    br_pixelmap* digits = LoadPixelmap("HDIGITS.PIX");
    ASSERT_NE(digits, nullptr);
    ASSERT_EQ(digits->height, 120);
    std::vector<int> counts;
    for (int k = 0; k < 10; k++) {
        counts.push_back(lit(digits, k * 12, (k + 1) * 12));
        EXPECT_GT(counts.back(), 6) << "digit " << k;
    }
    // Each digit its own picture: 0 first, not 1.
    EXPECT_NE(counts[0], counts[1]);
    BrPixelmapFree(digits);
    gBack_screen_type = 0;
}

}  // namespace
