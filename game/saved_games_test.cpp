/*
 * Saves, lists and restores games through a real SAVEDGAMES.ARS in the test data folder, with
 * small race and opponent lists in place of the game's own. The fixture puts known values into the
 * global game state, so tests can compare exact bytes and numbers. Most tests save with
 * AppendSavedGame or fill a record directly, then change the state or the bytes and look at what
 * comes back. The list is global too, so a test that loads it must dispose of it before loading
 * again.
 */
#include "game/saved_games.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "game/game_test_support.h"
#include "network/network.h"
#include "platform/platform_test_support.h"
#include "race/opponent_list.h"

namespace {

// Reads the bytes without the code under test, so a layout mistake shared by encoding and decoding
// would still show. The cast to uint8_t matters where char is signed: a byte of 0x80 or more would
// otherwise set the upper bits as well.
uint32_t U32At(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= (uint32_t)(uint8_t)bytes[offset + i] << (8 * i);
    return v;
}

// Owns the arrays that gRaces and gOpponents point to, so TearDown has to clear those pointers
// before the fixture goes away.
class SavedGamesTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        std::memset(races_, 0, sizeof(races_));
        std::memset(opponents_, 0, sizeof(opponents_));
        gRaces = races_;
        gRace_count = 3;
        gOpponents = opponents_;
        // Together with the three races this sets the limits used in UnsoundRecordsAreRefused:
        // race 3 and car 4 are the first indices past the end.
        gNumber_of_opponents = 4;
        gNet_mode = 0;
        gProgress = tGame_progress{};
        std::snprintf(gPlayer_name, sizeof(gPlayer_name), "VERA");
        std::snprintf(gProgress.car_name, sizeof(gProgress.car_name), "Zipper Mk1");
        races_[0].play_count = 2;
        races_[1].play_count = 5;
        gCredits = 12345;
        gSkill_level = 2;
        gCurrent_race = 1;
        gProgress.races_completed = 7;
        gProgress.second_count = 8;
        gProgress.cars_owned_count = 2;
        gProgress.cars_owned[0] = 0;
        gProgress.cars_owned[1] = 3;
        gProgress.chosen_car = 3;
        // Set only in the race's globals and not in gProgress, so finding them in the file proves
        // that AppendSavedGame copied them across.
        for (int k = 0; k < 3; k++) {
            gRace_upgrade_levels[k] = 1 + k;
            gRace_upgrade_ceilings[k] = 4 + k;
        }
    }
    void TearDown() override {
        // Frees a list that a test left loaded; otherwise the next LoadSavedGamesList in the same
        // process would be fatal.
        DisposeSavedGamesList();
        gRaces = nullptr;
        gRace_count = 0;
        gOpponents = nullptr;
        gNumber_of_opponents = 0;
        GameDataTest::TearDown();
    }
    std::string File() { return ReadWholeFile(DataPath("SAVEDGAMES.ARS")); }

    tRace_record races_[3];
    tOpponent opponents_[4];
};

TEST_F(SavedGamesTest, RecordFieldsStandAtTheirOffsets) {
    gProgress.unsaved_game = 1;
    ASSERT_EQ(AppendSavedGame(), 1);
    EXPECT_EQ(gProgress.unsaved_game, 0);
    std::string b = File();
    ASSERT_EQ(b.size(), 808u);
    EXPECT_EQ(U32At(b, 0), 0x12345678u);
    EXPECT_STREQ(b.c_str() + 4, "VERA");
    EXPECT_STREQ(b.c_str() + 18, "Zipper Mk1");
    // Date and time come from the clock, so only the last byte of each field is checked: 50 + 31 =
    // 81 and 82 + 33 = 115.
    EXPECT_EQ(b[50 + 31], 0);  // date terminated in its field
    EXPECT_EQ(b[82 + 33], 0);
    EXPECT_EQ(U32At(b, 116), 2u);
    EXPECT_EQ(U32At(b, 120), 5u);
    EXPECT_EQ(U32At(b, 516), 12345u);
    EXPECT_EQ(U32At(b, 520), 2u);
    EXPECT_EQ(U32At(b, 524), 7u);
    EXPECT_EQ(U32At(b, 528), 8u);
    EXPECT_EQ(U32At(b, 532), 2u);
    EXPECT_EQ(U32At(b, 536), 0u);
    EXPECT_EQ(U32At(b, 540), 3u);
    EXPECT_EQ(U32At(b, 772), 3u);
    EXPECT_EQ(U32At(b, 776), 1u);
    EXPECT_EQ(U32At(b, 784), 1u);  // the race's levels were copied first
    // The third level stands at 784 + 2 * 4 and is 1 + 2; the third ceiling, at 804, is 4 + 2.
    EXPECT_EQ(U32At(b, 792), 3u);
    EXPECT_EQ(U32At(b, 796), 4u);
    EXPECT_EQ(U32At(b, 804), 6u);
    // Decoding gives the record back.
    tSaved_game game;
    ASSERT_EQ(DecodeSavedGame(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &game), 1);
    // Encoding the decoded record again compares all 808 bytes, including the fields not checked
    // one by one above.
    uint8_t again[kSaved_game_size];
    EncodeSavedGame(&game, again);
    EXPECT_EQ(std::memcmp(again, b.data(), sizeof(again)), 0);
}

TEST_F(SavedGamesTest, TwoRecordsListNewestFirst) {
    ASSERT_EQ(AppendSavedGame(), 1);
    // Credits and race differ between the two records, so their order can be told apart.
    gCredits = 999;
    gCurrent_race = 2;
    ASSERT_EQ(AppendSavedGame(), 1);
    EXPECT_EQ(File().size(), 1616u);
    ASSERT_EQ(LoadSavedGamesList(), 2);
    ASSERT_NE(GetSavedGame(0), nullptr);
    EXPECT_EQ(GetSavedGame(0)->credits, 999);
    EXPECT_EQ(GetSavedGame(1)->credits, 12345);
    EXPECT_EQ(GetSavedGame(2), nullptr);
    EXPECT_EQ(GetSavedGame(-1), nullptr);
    // LoadLatestSavedGame loads the list itself, which would be fatal with this one still open.
    DisposeSavedGamesList();

    // Spoils the live values first, so that the checks below can pass only if the restore wrote
    // them.
    gCredits = 0;
    races_[1].play_count = 0;
    EXPECT_EQ(LoadLatestSavedGame(), 1);
    EXPECT_EQ(gCredits, 999);
    EXPECT_EQ(gCurrent_race, 2);
    EXPECT_EQ(gCurrent_race_record, &races_[2]);
    EXPECT_EQ(races_[1].play_count, 5);
    EXPECT_EQ(gProgress.game_loaded, 1);
    EXPECT_EQ(gProgress.upgrade_ceilings[2], 6);
    EXPECT_EQ(gRace_upgrade_levels[1], 2);
}

TEST_F(SavedGamesTest, TrailingBytesAreNoRecord) {
    ASSERT_EQ(AppendSavedGame(), 1);
    std::string one = File();
    // The file becomes 808 + 192 = 1000 bytes: one whole record and a remainder that is not a
    // second one.
    WriteData("SAVEDGAMES.ARS", one + std::string(192, 'x'));
    EXPECT_EQ(LoadSavedGamesList(), 1);
    DisposeSavedGamesList();
    // Appending drops the partial record, so every record stays in place.
    ASSERT_EQ(AppendSavedGame(), 1);
    EXPECT_EQ(File().size(), 1616u);
    EXPECT_EQ(File().substr(0, 808), one.substr(0, 808));
    EXPECT_EQ(U32At(File(), 808), 0x12345678u);
}

// A record cut short decodes as nothing RestoreSavedGame takes; bytes after
// a whole record are not read.
TEST_F(SavedGamesTest, ShortRecordsDecodeAsNothing) {
    tSaved_game good;
    FillSavedGame(&good);
    // The extra byte lets the last loop pass a size one larger than a record.
    std::string bytes(kSaved_game_size + 1, '\x7f');
    EncodeSavedGame(&good, reinterpret_cast<uint8_t*>(bytes.data()));
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The cuts fall at nothing at all, inside the magic, just after it, just after the texts, and
    // one byte before the end.
    for (size_t size : {size_t{0}, size_t{3}, size_t{4}, size_t{116}, size_t{kSaved_game_size - 1}}) {
        tSaved_game game;
        // Filled with a nonzero pattern so that zeros in the first and last fields must come from
        // the decoder's clearing.
        std::memset(&game, 0x55, sizeof(game));
        EXPECT_EQ(DecodeSavedGame(data, size, &game), 0) << size;
        EXPECT_EQ(game.magic, 0u) << size;
        EXPECT_EQ(game.upgrade_ceilings[kUpgrade_category_count - 1], 0) << size;
        EXPECT_EQ(RestoreSavedGame(&game), 0) << size;
    }
    tSaved_game game;
    // With size 0 the null pointer must not be read.
    EXPECT_EQ(DecodeSavedGame(nullptr, 0, &game), 0);
    for (size_t size : {size_t{kSaved_game_size}, size_t{kSaved_game_size + 1}}) {
        ASSERT_EQ(DecodeSavedGame(data, size, &game), 1) << size;
        uint8_t again[kSaved_game_size];
        EncodeSavedGame(&game, again);
        EXPECT_EQ(std::memcmp(again, data, sizeof(again)), 0) << size;
        EXPECT_EQ(RestoreSavedGame(&game), 1) << size;
    }
}

TEST_F(SavedGamesTest, NoFileListsNothingAndANetworkGameSavesNothing) {
    EXPECT_EQ(LoadSavedGamesList(), 0);
    DisposeSavedGamesList();
    EXPECT_EQ(LoadLatestSavedGame(), 0);
    gNet_mode = 2;
    gProgress.unsaved_game = 1;
    EXPECT_EQ(AppendSavedGame(), 0);
    EXPECT_EQ(File(), "<missing>");
    EXPECT_EQ(gProgress.unsaved_game, 1);
    gNet_mode = 0;
}

TEST_F(SavedGamesTest, AFailedWriteKeepsTheUnsavedFlag) {
    // A directory standing under the file's name makes the replacement fail.
    std::filesystem::create_directories(DataPath("SAVEDGAMES.ARS"));
    gProgress.unsaved_game = 1;
    EXPECT_EQ(AppendSavedGame(), 0);
    EXPECT_EQ(gProgress.unsaved_game, 1);
}

TEST_F(SavedGamesTest, LoadingTheListTwiceIsFatal) {
    LoadSavedGamesList();
    // There is no file here, yet the second call is still fatal: the loaded flag decides, not the
    // number of records.
    EXPECT_NE(FatalText([] { LoadSavedGamesList(); }).find("Saved games list already started"), std::string::npos);
}

TEST_F(SavedGamesTest, UnsoundRecordsAreRefused) {
    tSaved_game good;
    FillSavedGame(&good);
    // Shows that the unspoiled record is accepted, so each refusal below is due to the one field
    // changed.
    ASSERT_EQ(RestoreSavedGame(&good), 1);
    struct {
        const char* what;
        std::function<void(tSaved_game*)> spoil;
    } cases[] = {
        {"magic", [](tSaved_game* g) { g->magic = 0x12345679; }},
        {"name unterminated", [](tSaved_game* g) { std::memset(g->player_name, 'A', sizeof(g->player_name)); }},
        {"car name unterminated", [](tSaved_game* g) { std::memset(g->car_name, 'A', sizeof(g->car_name)); }},
        {"date unterminated", [](tSaved_game* g) { std::memset(g->date, '1', sizeof(g->date)); }},
        {"time unterminated", [](tSaved_game* g) { std::memset(g->time, '1', sizeof(g->time)); }},
        {"race index", [](tSaved_game* g) { g->race_index = 3; }},
        {"negative race index", [](tSaved_game* g) { g->race_index = -1; }},
        {"skill level", [](tSaved_game* g) { g->skill_level = 3; }},
        {"chosen car", [](tSaved_game* g) { g->chosen_car = 4; }},
        {"owned count", [](tSaved_game* g) { g->cars_owned_count = 60; }},
        {"negative owned count", [](tSaved_game* g) { g->cars_owned_count = -1; }},
        {"owned entry", [](tSaved_game* g) { g->cars_owned[1] = -2; }},
    };
    for (const auto& c : cases) {
        tSaved_game bad = good;
        c.spoil(&bad);
        // The good record holds 12345 credits, so a restore that wrote anything before refusing
        // would be noticed here.
        gCredits = 1;
        EXPECT_EQ(RestoreSavedGame(&bad), 0) << c.what;
        EXPECT_EQ(gCredits, 1) << c.what;
    }
    EXPECT_EQ(RestoreSavedGame(nullptr), 0);
    // No list is loaded, so GetSavedGame returns null for index 0.
    EXPECT_EQ(RestoreSavedGameByIndex(0), 0);
}

}  // namespace
