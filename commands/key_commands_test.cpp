/*
 * Checks the key commands in two ways: by simulating held keys and seeing which table rows fire,
 * and by calling handlers directly and reading the globals and head-up notice they change. For the
 * first, recorders replace the handlers, and a frame means holding keys, polling, dispatching and
 * collecting the recorded row numbers. For the second, a plain race state with numbered game texts
 * is set up, so that a notice shows which text was picked; the map tests add a back screen and a
 * render screen. The commands work on shared globals, so the fixtures save or reset them around
 * each test.
 */
#include "commands/key_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "commands/commands.h"
#include "game/camera.h"
#include "game/frame_render.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "game/race_map.h"
#include "kit/kit.h"
#include "network/network.h"
#include "platform/draw_2d.h"
#include "platform/game_clock.h"
#include "platform/keyboard_test_support.h"
#include "platform/mouse_pointer.h"
#include "platform/pd_services.h"
#include "platform/screen_modes.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

namespace {

// Row numbers in the order the dispatcher called them. Frame empties it before each dispatch, so
// it holds one frame's rows at a time.
std::vector<int> gFired;

// A handler takes no argument and so can't be told its row. The row number is a template parameter
// instead, which gives each row a function of its own.
template <size_t kRow>
void Record() {
    gFired.push_back(static_cast<int>(kRow));
}

// The fold expands to one assignment per row: gKey_commands[0].handler = Record<0>, then
// gKey_commands[1].handler = Record<1>, and so on.
template <size_t... kRows>
void InstallRecorders(std::index_sequence<kRows...>) {
    ((gKey_commands[kRows].handler = Record<kRows>), ...);
}

// The kAction_ values index gKey_mapping and the kCode_ values are what is stored there: SetUp
// makes gKey_mapping[7] = 2 and gKey_mapping[8] = 0.
enum { kAction_ctrl = 7, kAction_shift = 8, kCode_shift = 0, kCode_ctrl = 2 };

// The table with a recorder in place of every handler, and a key map that
// puts each row's entries on keys of their own (7 on Ctrl and 8 on Shift,
// as the game's key maps do).
class KeyCommandTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        keyboard_.Start({});
        // The whole table is copied before the recorders go in, so TearDown can put back the
        // handlers and each row's last_state together.
        std::memcpy(saved_, gKey_commands, sizeof(saved_));
        InstallRecorders(std::make_index_sequence<kKey_command_count>());
        for (tKey_command& row : gKey_commands) {
            row.last_state = 0;
        }
        // Pairs of key code and key name that actions can be given: letters on codes 21 to 46,
        // digits on 11 to 20 and function keys on 91 to 102, 48 in all. For example, i = 2 in the
        // first loop gives code 23 with the name "C".
        std::vector<std::pair<int, std::string>> free_keys;
        for (int i = 0; i < 26; i++) {
            free_keys.push_back({21 + i, std::string(1, static_cast<char>('A' + i))});
        }
        for (int i = 0; i < 10; i++) {
            free_keys.push_back({11 + i, std::to_string(i)});
        }
        for (int i = 0; i < 12; i++) {
            free_keys.push_back({91 + i, "F" + std::to_string(i + 1)});
        }
        // The modifiers are mapped before the loop below, which then finds them in names_ and
        // doesn't move them to a letter key.
        Map(kAction_ctrl, kCode_ctrl, "LCTRL");
        Map(kAction_shift, kCode_shift, "LSHIFT");
        size_t next = 0;
        for (const tKey_command& row : gKey_commands) {
            for (int action : {row.key_1, row.key_2}) {
                // An action that several rows name gets one key, on its first appearance; rows
                // that share an action must share the key too.
                if (action != kKey_command_none && names_.count(action) == 0) {
                    // A table that needs more than the 48 free keys fails here instead of reading
                    // past the end of the list.
                    ASSERT_LT(next, free_keys.size());
                    Map(action, free_keys[next].first, free_keys[next].second);
                    next++;
                }
            }
        }
        // Every key a test may hold, so that HoldOnlyKeys can release the ones not asked for.
        // RCTRL and LALT are listed by hand because no action is mapped to them by name.
        used_ = {"LCTRL", "RCTRL", "LSHIFT", "LALT"};
        for (const auto& [action, name] : names_) {
            // These pointers go into the strings of names_. They stay good because map entries
            // don't move, but calling Map again for an action after this point could leave one
            // dangling.
            used_.push_back(name.c_str());
        }
        gFired.clear();
    }
    void TearDown() override {
        // The keys are let go while the keyboard is still running; the result is checked only
        // after all the globals are back.
        bool released = HoldOnlyKeys(used_, {});
        std::memcpy(gKey_commands, saved_, sizeof(saved_));
        gChat_typing = 0;
        keyboard_.End();
        EXPECT_TRUE(released);
    }
    void Map(int action, int code, const std::string& name) {
        gKey_mapping[action] = code;
        names_[action] = name;
    }
    // Throws when no row uses the action. The pointer is good as long as names_ is left alone.
    const char* Key(int action) { return names_.at(action).c_str(); }
    // The keys of a row's combination.
    std::vector<const char*> KeysOf(const tKey_command& row) {
        std::vector<const char*> keys;
        for (int action : {row.key_1, row.key_2}) {
            if (action != kKey_command_none) {
                keys.push_back(Key(action));
            }
        }
        return keys;
    }
    // One frame with exactly the held keys down: the rows that fired.
    std::vector<int> Frame(const std::vector<const char*>& held, int in_race = 1) {
        // The order matters: the held keys are set first, the poll picks them up, and the dispatch
        // comes last.
        EXPECT_TRUE(HoldOnlyKeys(used_, held));
        ResetKeyStamps();
        PollKeys();
        // Emptied right before the dispatch, so the result has this frame's rows only.
        gFired.clear();
        DispatchKeyCommands(in_race);
        return gFired;
    }

    KeyboardForTest keyboard_;
    tKey_command saved_[kKey_command_count];
    std::map<int, std::string> names_;
    std::vector<const char*> used_;
};

TEST_F(KeyCommandTableTest, InTheRaceEveryRowFiresOnItsKeysAndInTheMenusOnlySoundDumpAndEditMode) {
    for (int in_race : {1, 0}) {
        SCOPED_TRACE(in_race);
        std::set<int> reached;
        for (int r = 0; r < kKey_command_count; r++) {
            // Rows are pressed one at a time. Pressing one row's keys may also fire another that
            // shares them, so the race check asks only that row r is among the fired ones.
            std::vector<int> fired = Frame(KeysOf(gKey_commands[r]), in_race);
            reached.insert(fired.begin(), fired.end());
            if (in_race) {
                EXPECT_EQ(std::set<int>(fired.begin(), fired.end()).count(r), 1u) << "row " << r;
            }
            // A frame with nothing held, so that a key shared with the next row counts as newly
            // pressed there.
            Frame({}, in_race);
        }
        // The rows that fire outside the race. In the race the loop below adds every row, which
        // makes these three redundant there.
        std::set<int> expected = {7, 8, 10};
        if (in_race) {
            for (int r = 0; r < kKey_command_count; r++) {
                expected.insert(r);
            }
        }
        EXPECT_EQ(reached, expected);
    }
}

TEST_F(KeyCommandTableTest, AHeldCombinationFiresOnceAndAgainOnlyAfterItsRelease) {
    const char* map = Key(57);
    std::vector<int> fired;
    // Five frames with the key held throughout. The rows of all of them are gathered, so a command
    // that repeated would give {2, 2, ...} instead of {2}.
    for (int frame = 0; frame < 5; frame++) {
        for (int row : Frame({map})) {
            fired.push_back(row);
        }
    }
    EXPECT_EQ(fired, std::vector<int>{2});
    EXPECT_TRUE(Frame({}).empty());
    EXPECT_EQ(Frame({map}), std::vector<int>{2});
}

TEST_F(KeyCommandTableTest, ModifiersTellTheMapKeysRowsApart) {
    const char* map = Key(57);
    const char* nine = Key(9);
    // Either Ctrl key turns row 2 into row 3, Ctrl with both keys fires rows 3 and 4 in table
    // order, and Shift or Alt silences the map key altogether.
    const struct {
        std::vector<const char*> held;
        std::vector<int> fired;
    } cases[] = {
        {{map}, {2}},          {{"LCTRL", map}, {3}}, {{"RCTRL", map}, {3}}, {{"LCTRL", map, nine}, {3, 4}},
        {{"LSHIFT", map}, {}}, {{"LALT", map}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held.size());
        EXPECT_EQ(Frame(c.held), c.fired);
        // Row 3 is expected in three cases running, which needs a release between them.
        Frame({});
    }
}

TEST_F(KeyCommandTableTest, WhileChatIsTypedOnlyTwoKeyRowsFire) {
    gChat_typing = 1;
    // Row 2, which fires on this key alone in the other tests, must stay silent while text is
    // typed.
    EXPECT_TRUE(Frame({Key(57)}).empty());
    Frame({});
    EXPECT_EQ(Frame({Key(4), "LCTRL"}), std::vector<int>{6});
}

// The commands of the table's own, with game texts "text N".
class KeyCommandHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        keyboard_.Start({});
        // Each text carries its own index, so a test can tell from the notice which entry a
        // handler used. The globals point into texts_, whose strings must not change while they
        // are in use.
        for (int n = 0; n < kGame_text_count; n++) {
            texts_[n] = "text " + std::to_string(n);
            gGame_texts[n] = texts_[n].data();
        }
        saved_screen_size_ = gScreen_size;
        saved_detail_ = gHeadup_detail_level;
        ResetRaceState();
    }
    void TearDown() override {
        // Cleared before texts_ is destroyed with the fixture, so no global is left pointing into
        // freed strings.
        for (char*& text : gGame_texts) {
            text = nullptr;
        }
        ResetRaceState();
        gScreen_size = saved_screen_size_;
        gHeadup_detail_level = saved_detail_;
        keyboard_.End();
    }
    // A single-player race in the race view, nothing on the head-up display.
    static void ResetRaceState() {
        ResetHeadups();
        // Map mode 1 is the closed map; ToggleMap changes it to 2 when it opens.
        gMap_mode = 1;
        gCamera_mode = eCamera_chase;
        gRace_over_time = 0;
        gRace_exit_request = 0;
        gAction_replay_playing = 0;
        gNet_mode = 0;
        gNet_current_game = nullptr;
    }
    // The text of the notice on the head-up display; "" when none.
    static std::string Notice() {
        // Returns the first occupied slot of kind 4. Tests with several cases call ResetHeadups
        // between them, or the notice of an earlier case could be read again.
        for (const tHeadup_slot& slot : gHeadup_slots) {
            if (slot.state != eHeadup_free && slot.kind == 4) {
                return slot.text;
            }
        }
        return "";
    }

    KeyboardForTest keyboard_;
    std::string texts_[kGame_text_count];
    int saved_screen_size_ = 0;
    int saved_detail_ = 0;
};

TEST_F(KeyCommandHandlerTest, AbortIsIgnoredDuringTheRaceOverCountdown) {
    const struct {
        int race_over_time;
        int request;
    } cases[] = {{0, 1}, {2500, 0}};
    for (const auto& c : cases) {
        // Reset for each case; otherwise the request made by the first would still be set in the
        // second, where 0 is expected.
        gRace_exit_request = 0;
        gRace_over_time = c.race_over_time;
        RequestRaceAbort();
        EXPECT_EQ(gRace_exit_request, c.request) << c.race_over_time;
    }
}

TEST_F(KeyCommandHandlerTest, HeadupDetailStepsToFiveThenWrapsToZero) {
    // The text follows the level reached: 287 for 0, 288 for 1 and 4, 289 for 5.
    const struct {
        int level;
        int next;
        const char* text;
    } cases[] = {
        {0, 1, "text 288"},
        {3, 4, "text 288"},
        {4, 5, "text 289"},
        {5, 0, "text 287"},
        // A level from a bad options file starts again at 0.
        {11, 0, "text 287"},
        {-7, 0, "text 287"},
    };
    for (const auto& c : cases) {
        ResetHeadups();
        gHeadup_detail_level = c.level;
        CycleHeadupDetail();
        EXPECT_EQ(gHeadup_detail_level, c.next) << c.level;
        EXPECT_EQ(Notice(), c.text) << c.level;
    }
}

TEST_F(KeyCommandHandlerTest, TheCameraMessageNamesTheModeReachedPastTheForbiddenOnes) {
    // The four steps form a closed cycle, from the chase view back to it. The starting mode is set
    // anew each time, so a wrong step fails only its own case.
    const struct {
        int from;
        int to;
    } cases[] = {{eCamera_chase, eCamera_body_chase},
                 {eCamera_body_chase, eCamera_swinging_chase},
                 {eCamera_swinging_chase, eCamera_in_car},
                 {eCamera_in_car, eCamera_chase}};
    for (const auto& c : cases) {
        ResetHeadups();
        gCamera_mode = c.from;
        CycleCameraView();
        EXPECT_EQ(gCamera_mode, c.to) << c.from;
        // The texts for the modes lie in a row from 262: a mode with the value 3 would show "text
        // 265".
        EXPECT_EQ(Notice(), "text " + std::to_string(262 + c.to)) << c.from;
    }
    // A replay keeps its own camera keys.
    ResetHeadups();
    // The last case above ended in the chase view, so an unchanged mode here means the command did
    // nothing.
    gAction_replay_playing = 1;
    CycleCameraView();
    EXPECT_EQ(gCamera_mode, eCamera_chase);
    EXPECT_EQ(Notice(), "");
}

// The map over a screen of the graphics mode's size.
class ToggleMapTest : public KeyCommandHandlerTest {
  protected:
    void SetUp() override {
        KeyCommandHandlerTest::SetUp();
        const tGraphics_mode* mode = CurrentGraphicsMode();
        gBack_screen = BrPixelmapAllocate(BR_PMT_RGB_565, mode->width, mode->height, nullptr, 0);
        // A sub-pixelmap shares the pixels of the back screen, so it must not be drawn to once the
        // back screen is freed.
        gRender_screen = BrPixelmapAllocateSub(gBack_screen, 0, 0, mode->width, mode->height);
        saved_map_[0] = gMap_render_x;
        saved_map_[1] = gMap_render_y;
        saved_map_[2] = gMap_render_width;
        saved_map_[3] = gMap_render_height;
        // A known map rectangle, away from the screen's corner, which the view must match exactly
        // while the map is open.
        gMap_render_x = 64.0f;
        gMap_render_y = 40.0f;
        gMap_render_width = 256.0f;
        gMap_render_height = 200.0f;
    }
    // Undoes SetUp in reverse: the map rectangle, the screens, then the base fixture's globals.
    void TearDown() override {
        gMap_render_x = saved_map_[0];
        gMap_render_y = saved_map_[1];
        gMap_render_width = saved_map_[2];
        gMap_render_height = saved_map_[3];
        ResetFrameRenderForTests();
        BrPixelmapFree(gBack_screen);
        gBack_screen = nullptr;
        KeyCommandHandlerTest::TearDown();
    }
    static std::vector<int> View() {
        return {gRender_screen->base_x, gRender_screen->base_y, gRender_screen->width, gRender_screen->height};
    }
    float saved_map_[4];
};

TEST_F(ToggleMapTest, OpeningTheMapFillsTheViewWithItAndClosingRestoresTheViewSize) {
    gScreen_size = 3;
    ApplyRenderScreenSize();
    std::vector<int> race_view = View();
    // The race view has to be inset from the left edge, or the change of view on opening and
    // closing would prove little.
    ASSERT_GT(race_view[0], 0);
    // Read before the map opens, as a lower bound for the time stamp ToggleMap leaves.
    uint32_t before = PDGetMilliseconds();
    ToggleMap();
    EXPECT_EQ(gMap_mode, 2);
    EXPECT_EQ(gScreen_size, 0);
    EXPECT_GE(gMap_open_time, before);
    EXPECT_EQ(View(), (std::vector<int>{64, 40, 256, 200}));
    ToggleMap();
    EXPECT_EQ(gMap_mode, 1);
    EXPECT_EQ(gScreen_size, 3);
    EXPECT_EQ(View(), race_view);
}

TEST_F(ToggleMapTest, TheMapStaysClosedDuringAReplayAndForTheSpecialPlayer) {
    tNet_game_details game = {};
    game.type = 7;
    // During a replay the key is ignored silently. In net mode 2, with a game of type 7 and this
    // player as the special one, it is refused with text 214.
    const struct {
        int replay;
        int net_mode;
        const char* notice;
    } cases[] = {{1, 0, ""}, {0, 2, "text 214"}};
    for (const auto& c : cases) {
        ResetHeadups();
        gScreen_size = 4;
        gAction_replay_playing = c.replay;
        gNet_mode = c.net_mode;
        gNet_current_game = &game;
        gNet_special_player = gThis_net_player_index;
        ToggleMap();
        EXPECT_EQ(gMap_mode, 1) << c.replay;
        EXPECT_EQ(gScreen_size, 4) << c.replay;
        EXPECT_EQ(Notice(), c.notice) << c.replay;
    }
    gNet_special_player = -1;
}

}  // namespace

namespace {

TEST_F(ToggleMapTest, TheLookKeysScrollTheFullScreenMapWithinTheScreen) {
    enum { kCode_kp4 = 85, kCode_kp6 = 87, kCode_kp8 = 89, kCode_kp2 = 83 };
    const std::vector<const char*> keys = {"KP4", "KP6", "KP8", "KP2"};
    gKey_mapping[31] = kCode_kp4;  // up
    gKey_mapping[32] = kCode_kp6;  // down
    gKey_mapping[33] = kCode_kp8;  // left
    gKey_mapping[34] = kCode_kp2;  // right
    tCar_spec car{};
    tCar_spec* saved_car = gSelf_car_spec;
    // A zeroed car stands in as the player's for the time of the test; the old pointer is put back
    // at the end because this one is local.
    gSelf_car_spec = &car;
    gFrame_time = 40;
    ToggleMap();
    ASSERT_EQ(gMap_mode, 2);
    // Must come before the table below, whose limits are worked out from the width and height in
    // gMap_rectangle.
    SetDefaultHeadupMapSize();
    int width = gScreen_layout != nullptr ? gScreen_layout->width : 640;
    int height = gScreen_layout != nullptr ? gScreen_layout->height : 480;
    // The cases build on each other, each starting where the last one stopped: right with y still
    // at the 40 from SetUp, then down, left and up. The far limits leave 8 pixels and round down,
    // x to a multiple of 4 and y to an even number: a 640 wide screen and a 255 wide map give 377,
    // so 376.
    const struct {
        const char* key;
        float x, y;  // after long enough
    } cases[] = {
        {"KP2", (float)((width - gMap_rectangle[2] - 8) & ~3), 40.0f},
        {"KP6", (float)((width - gMap_rectangle[2] - 8) & ~3), (float)((height - gMap_rectangle[3] - 8) & ~1)},
        {"KP8", 0.0f, (float)((height - gMap_rectangle[3] - 8) & ~1)},
        {"KP4", 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(HoldOnlyKeys(keys, {c.key}));
        float before_x = gMap_render_x, before_y = gMap_render_y;
        ResetKeyStamps();
        PollKeys();
        PollHeldKeyCommands();
        // 0.1 pixel a millisecond.
        EXPECT_EQ(std::fabs(gMap_render_x - before_x) + std::fabs(gMap_render_y - before_y), 4.0f) << c.key;
        // 300 more polls make 1200 pixels, enough to cross a 640 by 480 screen, so the map must
        // have stopped at its limit.
        for (int i = 0; i < 300; i++) {
            ResetKeyStamps();
            PollKeys();
            PollHeldKeyCommands();
        }
        EXPECT_EQ(gMap_render_x, c.x) << c.key;
        EXPECT_EQ(gMap_render_y, c.y) << c.key;
        EXPECT_EQ(gMap_rectangle[0], (int)gMap_render_x & ~3) << c.key;
    }
    ASSERT_TRUE(HoldOnlyKeys(keys, {}));
    gFrame_time = 0;
    gSelf_car_spec = saved_car;
}

}  // namespace
