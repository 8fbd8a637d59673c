// The Controls menu: giving an action a key, the keys other actions hold,
// accepting with actions left without a key, the key map files and the key
// names.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cars/crush.h"
#include "commands/commands.h"
#include "commands/held_keys_internal.h"
#include "frontend/frontend_test_support.h"
#include "frontend/menu_hooks.h"
#include "game/camera.h"
#include "game/frame_render.h"
#include "game/game_flow.h"
#include "game/game_texts.h"
#include "game/general_params.h"
#include "game/status_panel.h"
#include "platform/joystick_config.h"
#include "platform/memory.h"
#include "platform/platform_test_support.h"
#include "race/race_options.h"
#include "world/world.h"

namespace {

// A script that holds a key for 60 ms: Press(300, "DOWN") puts it down at 300 and up at 360. The
// release matters, since the menu waits for all keys to be up before it goes on.
std::string Press(int ms, const char* key) {
    return "at " + std::to_string(ms) + " key down " + key + "\nat " + std::to_string(ms + 60) + " key up " + key +
           "\n";
}

// Two kinds of number: the first five index gKey_mapping, while kDown and kUp are key codes stored
// in it. Action 31 lies in the range TakeKey checks but is not in the list.
enum { kAccelerate = 49, kBrake = 50, kRight = 48, kHandbrake = 54, kLook_left = 31, kDown = 73, kUp = 72 };

// Gives the menu its own copies of the demo's data files, because destroying the menu writes a key
// map, and keeps the global map and index so that other tests find them unchanged.
class ControlsTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        namespace fs = std::filesystem;
        std::string demo = RUCKSTORM_BUILD_DIR "/game/DATA/";
        for (const char* name :
             {"KEYNAMES.TXT", "KEYMAP_0.TXT", "KEYMAP_1.TXT", "KEYMAP_2.TXT", "KEYMAP_3.TXT", "TEXT.TXT"}) {
            fs::copy_file(demo + name, Data(name), fs::copy_options::overwrite_existing);
        }
        saved_index_ = gKey_map_index;
        std::memcpy(saved_mapping_, gKey_mapping, sizeof saved_mapping_);
        // Map 0 is the one the tests edit, and its keys are what they expect.
        gKey_map_index = 0;
    }
    void TearDown() override {
        // The menu goes first: Controls_Destroy writes gKey_mapping to the file of gKey_map_index,
        // so neither may have its saved value back yet.
        if (gFrontend.menu == &gControls_menu) {
            FRONTEND_DestroyMenu(&gControls_menu);
        }
        gKey_map_index = saved_index_;
        std::memcpy(gKey_mapping, saved_mapping_, sizeof saved_mapping_);
        FrontendTest::TearDown();
    }
    std::string Data(const char* name) const { return gData_folder->path() + "/DATA/" + name; }
    // Comes in through the Options menu and sets the transition's countdown to 0, so the tests
    // need not run it out.
    void Open() {
        FRONTEND_Setup(kFrontend_main_menus);
        FRONTEND_SwitchMenu(&gOptions_menu, 1);
        FRONTEND_SwitchMenu(&gControls_menu, 1);
        gFrontend.transition.countdown = 0;
    }
    // Chooses the key of a shown row while the script presses keys.
    void Assign(int shown_row, const std::string& script) {
        ASSERT_TRUE(HostLoadInputScript(script.c_str()));
        // Item 53 is the first key row, so the shown row is added to it as Controls_AssignKey
        // expects.
        gFrontend.selected = 53 + shown_row;
        // The wait has no time limit of its own; the frame limit turns an endless one into a
        // failed test.
        frame_limit_ = 400;
        try {
            Controls_AssignKey(&gControls_menu);
        } catch (const tRun_too_long&) {
            ADD_FAILURE() << "the key wait did not end";
        }
    }
    int saved_index_ = 0;
    int32_t saved_mapping_[kKey_action_count];
};

TEST_F(ControlsTest, AKeyOfAnotherListedActionMovesAndOneOfAnUnlistedActionIsRefused) {
    // The refused case needs its second key: after a refusal the wait goes on, and only the Escape
    // at 700 ms ends it. Code 85 stands for a key that none of the scripts press.
    const struct {
        const char* name;
        int look_left;  // the key of an action the list does not show
        std::string keys;
        int accelerate;
        int brake;
    } cases[] = {
        {"taken from brake", 85, Press(300, "DOWN"), kDown, -2},
        {"refused, then Escape", kDown, Press(300, "DOWN") + Press(700, "ESCAPE"), kUp, kDown},
        {"Escape", 85, Press(300, "ESCAPE"), kUp, kDown},
        {"the key it has", 85, Press(300, "UP"), kUp, kDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so the fixture is taken down and set up by hand.
        // Otherwise the map written by one case would be the start of the next.
        TearDown();
        SetUp();
        Open();
        ASSERT_EQ(gKey_mapping[kAccelerate], kUp);
        // Set after Open, because creating the menu loads gKey_mapping from the file and would
        // overwrite it.
        gKey_mapping[kLook_left] = c.look_left;
        Assign(0, c.keys);
        EXPECT_EQ(gKey_mapping[kAccelerate], c.accelerate);
        EXPECT_EQ(gKey_mapping[kBrake], c.brake);
        // The unlisted action keeps its key in all four cases, also when that key was the one
        // pressed.
        EXPECT_EQ(gKey_mapping[kLook_left], c.look_left);
        // The marker must be hidden again however the wait ended.
        EXPECT_FALSE(gControls_menu.items[0].visible);
        // The list shows the keys as they are now.
        EXPECT_STREQ(gControls_menu.items[54].text, FRONTEND_KeyName(c.brake));
    }
}

TEST_F(ControlsTest, AcceptAsksForEachActionWithoutAKeyAndJoystickKeysWhileTheJoystickIsOff) {
    Open();
    // Two actions start out in need of a key, but three rounds follow: brake takes Right, which
    // leaves steering right empty, and that is asked for before the handbrake's joystick button
    // because missing keys come first.
    gKey_mapping[kBrake] = -2;
    gKey_mapping[kHandbrake] = 110;  // a joystick button
    // Brake: Right, which steering right then loses.
    ASSERT_TRUE(HostLoadInputScript(Press(300, "RIGHT").c_str()));
    EXPECT_EQ(Controls_Ok(&gControls_menu), kMenu_keep_group);
    EXPECT_EQ(gKey_mapping[kBrake], 71);
    // The key moved to brake, so steering right is now the action without one.
    EXPECT_EQ(gKey_mapping[kRight], -2);
    ASSERT_TRUE(HostLoadInputScript(Press(300, "M").c_str()));
    EXPECT_EQ(Controls_Ok(&gControls_menu), kMenu_keep_group);
    EXPECT_GE(gKey_mapping[kRight], 0);
    // Then the joystick button of the handbrake.
    ASSERT_TRUE(HostLoadInputScript(Press(300, "N").c_str()));
    EXPECT_EQ(Controls_Ok(&gControls_menu), kMenu_keep_group);
    EXPECT_GE(gKey_mapping[kHandbrake], 0);
    // Codes from 107 on are joystick buttons, so the new key has to lie below them.
    EXPECT_LT(gKey_mapping[kHandbrake], 107);
    // With no key missing and none on a joystick button, accepting finally goes through.
    EXPECT_EQ(Controls_Ok(&gControls_menu), 0);
}

TEST_F(ControlsTest, AcceptAsksFirstForTheFirstActionWithoutAKeyThenTheLastOnAJoystickButton) {
    // In the first case brake (50) comes before handbrake (54), yet the missing key wins over the
    // joystick button. In the second, 50 is asked before 54 although it is listed last here. In
    // the third, 48 and 54 are both on buttons and the last, 54, is asked.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> keys;  // action, code
        int asked;
    } cases[] = {
        {"a joystick button before an action without a key", {{kBrake, 110}, {kHandbrake, -2}}, kHandbrake},
        {"two without a key", {{kHandbrake, -2}, {kBrake, -2}}, kBrake},
        {"two on joystick buttons", {{kRight, 111}, {kHandbrake, 110}}, kHandbrake},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Open();
        for (const auto& [action, code] : c.keys) {
            gKey_mapping[action] = code;
        }
        // M is no action's key in the demo map.
        ASSERT_TRUE(HostLoadInputScript(Press(300, "M").c_str()));
        // A single call asks for a single action, so one script with one key is enough.
        EXPECT_EQ(Controls_Ok(&gControls_menu), kMenu_keep_group);
        // Code 33 is M. Finding it under the expected action shows which one the menu asked for.
        EXPECT_EQ(gKey_mapping[c.asked], 33);
    }
}

// The key-map entry the race reads for a key-command row's handler (the row
// of that handler alone, without a second key).
int CommandAction(void (*handler)()) {
    // Rows with a second key are passed over, as their first key alone does not trigger the
    // handler.
    for (const tKey_command& row : gKey_commands) {
        if (row.handler == handler && row.key_2 == kKey_command_none) {
            return row.key_1;
        }
    }
    // Negative, so that the range check in the test fails under the action's label and does not
    // index the key map.
    return -100;
}

TEST_F(ControlsTest, EachRowNamesWhatItsKeyDoesInTheRace) {
    // The action names come from the game texts, so these have to be loaded before Open fills the
    // list.
    SelectTextFilePlain();
    LoadMiscStrings();
    // What the race does with each entry: the driving and held keys, and the
    // key-command rows by their handler.
    const struct {
        const char* label;
        // Found through the race's own constants and command table and not through the menu's
        // list, so a row whose text and action do not belong together shows up.
        int action;
    } actions[] = {
        {"ACCELERATE", kAction_accelerate},
        {"BRAKE", kAction_brake},
        {"STEER LEFT", kAction_left},
        {"STEER RIGHT", kAction_right},
        {"HANDBRAKE", kAction_handbrake},
        {"WHEEL SPIN", kAction_wheel_spin},
        {"HORN", kAction_horn},
        {"REPAIR", held_keys::kAction_repair},
        {"RECOVER CAR", CommandAction(RequestCarRecovery)},
        {"IN-CAR VIEW", CommandAction(ToggleInCarCamera)},
        {"MAP", CommandAction(ToggleMap)},
        {"BUY ARMOUR", CommandAction(BuyArmour)},
        {"BUY POWER", CommandAction(BuyPower)},
        {"BUY OFFENSIVE", CommandAction(BuyOffensive)},
        {"SEND MESSAGE", CommandAction(StartChatTyping)},
        {"POWER-UP LIST", CommandAction(ToggleShowHeldPowerups)},
        {"PREVIOUS POWER-UP", CommandAction(SelectPreviousPowerup)},
        {"NEXT POWER-UP", CommandAction(SelectNextPowerup)},
        {"DOORS", CommandAction(ToggleHingedBits)},
        {"WATCH NEXT CAR", CommandAction(WatchNextCar)},
        {"LOCK TARGET", CommandAction(ToggleTargetLock)},
        {"NEXT TARGET", CommandAction(CycleTarget)},
        {"CAMERA VIEW", CommandAction(CycleCameraView)},
        {"HEAD-UP DETAIL", CommandAction(CycleHeadupDetail)},
        {"MINI MAP", CommandAction(ToggleMiniMap)},
        {"BIGGER VIEW", CommandAction(IncreaseScreenSize)},
        {"SMALLER VIEW", CommandAction(DecreaseScreenSize)},
        // The entries of the power-up's use and the action replay, which
        // the race does not read yet.
        {"USE POWER-UP", 61},
        {"ACTION REPLAY", 58},
    };
    Open();
    std::map<std::string, std::string> shown;  // label: key name
    // Offsets 0..19 bring all 29 rows into view. Neighbouring offsets overlap by nine rows, which
    // the map folds together, and the last scroll at 19 changes nothing.
    for (int offset = 0; offset <= 19; offset++) {
        for (int r = 0; r < 10; r++) {
            shown[gControls_menu.items[43 + r].text] = gControls_menu.items[53 + r].text;
        }
        Controls_ScrollDown(&gControls_menu);
    }
    // Two rows with the same label would share one entry, so 29 also proves that the labels
    // differ.
    EXPECT_EQ(shown.size(), 29u);
    for (const auto& a : actions) {
        SCOPED_TRACE(a.label);
        ASSERT_GE(a.action, 0);
        // Checked before the lookup below, since operator[] would quietly add a missing label with
        // an empty key name.
        ASSERT_EQ(shown.count(a.label), 1u);
        EXPECT_EQ(shown[a.label], FRONTEND_KeyName(gKey_mapping[a.action]));
    }
    // The demo's first map as the README lists it.
    EXPECT_EQ(shown["REPAIR"], "F5");
    EXPECT_EQ(shown["ACTION REPLAY"], "INSERT");
    // Frees the texts loaded above. The loop variable is a reference, so the pointer in the table
    // itself is cleared and not a copy of it.
    for (char*& text : gGame_texts) {
        if (text != nullptr) {
            MemFreeAndClear(reinterpret_cast<void**>(&text));
        }
    }
}

TEST_F(ControlsTest, TheKeyMapIsWrittenAsSeventySevenLinesAndReadBack) {
    Open();
    Assign(0, Press(300, "DOWN"));
    FRONTEND_DestroyMenu(&gControls_menu);
    // The menu is already destroyed; with the pointer cleared, TearDown does not destroy it a
    // second time.
    gFrontend.menu = nullptr;
    // Opened as binary so that the carriage returns are compared as well.
    std::ifstream in(Data("KEYMAP_0.TXT"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string expected;
    for (int action = 0; action < kKey_action_count; action++) {
        expected += std::to_string(gKey_mapping[action]) + "\r\n";
    }
    EXPECT_EQ(text, expected);
    int32_t written[kKey_action_count];
    std::memcpy(written, gKey_mapping, sizeof written);
    // Zeroed first, so the comparison can only succeed if LoadKeyMapping filled the table from the
    // file.
    std::memset(gKey_mapping, 0, sizeof gKey_mapping);
    LoadKeyMapping();
    EXPECT_EQ(std::memcmp(written, gKey_mapping, sizeof written), 0);
    // Brake lost Down to accelerate above, so this shows that the unassigned code -2 survives the
    // file too.
    EXPECT_EQ(gKey_mapping[kBrake], -2);
    // A key map the player made read-only is left as it is, its permissions
    // untouched.
    namespace fs = std::filesystem;
    fs::permissions(Data("KEYMAP_0.TXT"), fs::perms::owner_read);
    // Differs from the -2 in the file, so a write that went through would be seen after the
    // reload.
    gKey_mapping[kBrake] = kDown;
    EXPECT_EQ(FRONTEND_WriteKeyMap(0, gKey_mapping), 0);
    EXPECT_EQ(fs::status(Data("KEYMAP_0.TXT")).permissions(), fs::perms::owner_read);
    LoadKeyMapping();
    EXPECT_EQ(gKey_mapping[kBrake], -2);
    // Made writable again so that the file can be replaced or removed afterwards.
    fs::permissions(Data("KEYMAP_0.TXT"), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ControlsTest, KeyNamesAreCutToTheirFieldAndTooFewAreFatal) {
    // Lines one and two are codes -2 and -1, and the 40 letters become code 0, cut to the field
    // with the control character dropped. The loop adds codes 1..150, which makes 2 + 1 + 150 =
    // 153 lines.
    std::string names = "NOT SET\r\nNONE\r\n" + std::string(40, 'K') + "\x01\r\n";
    for (int i = 1; i < 151; i++) {
        names += "KEY " + std::to_string(i) + "\r\n";
    }
    std::ofstream(Data("KEYNAMES.TXT"), std::ios::binary) << names;
    FRONTEND_ReadKeyNames();
    EXPECT_STREQ(FRONTEND_KeyName(-2), "NOT SET");
    EXPECT_STREQ(FRONTEND_KeyName(-1), "NONE");
    EXPECT_EQ(std::string(FRONTEND_KeyName(0)), std::string(kKey_name_capacity - 1, 'K'));
    EXPECT_STREQ(FRONTEND_KeyName(150), "KEY 150");
    // The nearest codes outside the table on both sides, and two far away.
    for (int code : {-3, 151, 1000, -1000}) {
        EXPECT_STREQ(FRONTEND_KeyName(code), "") << code;
    }
    // Three lines are far too few for the table. The same file name is used again, so the earlier
    // complete read must not hide the shortage.
    std::ofstream(Data("KEYNAMES.TXT"), std::ios::binary) << "NOT SET\r\nNONE\r\nSHIFT\r\n";
    std::string text = FatalText([] { FRONTEND_ReadKeyNames(); });
    EXPECT_NE(text.find("KEYNAMES.TXT"), std::string::npos) << text;
}

}  // namespace
