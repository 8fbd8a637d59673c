// FRONTEND_RunMenus under the null host, driven by scripts: transitions,
// the pulse of the selection, the way out through StartGame, and Main's
// races, group label and name entry.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "frontend/frontend_test_support.h"
#include "frontend/menu_hooks.h"
#include "game/races.h"
#include "race/game_progress.h"

namespace {

// Text of a key pressed at ms and let go 60 ms later.
std::string Press(int ms, const char* key) {
    // Each line ends in a newline, so the results can be joined into one script. A press at 1500
    // is let go at 1560.
    return "at " + std::to_string(ms) + " key down " + key + "\nat " + std::to_string(ms + 60) + " key up " + key +
           "\n";
}

// The menus a run went through, each once in a row.
std::vector<std::string> MenusSeen(const std::vector<tMenu_frame>& frames) {
    // Only repeats in a row are dropped: a menu that is left and entered again appears twice, so
    // the list shows the path and not just the set of menus.
    std::vector<std::string> seen;
    for (const tMenu_frame& f : frames) {
        if (seen.empty() || seen.back() != f.menu) {
            seen.push_back(f.menu);
        }
    }
    return seen;
}

TEST_F(FrontendTest, EntryModelsAppearOver16FramesAndEscapeInTheEntryMenuLeaves) {
    // Credits shows a model of the first list only.
    EXPECT_EQ(Run(kFrontend_credits, Press(1500, "ESCAPE")), 0);
    // The loop below indexes the first 16 frames, so a shorter run must stop here. The seventeenth
    // shows that the menu went on after its entry.
    ASSERT_GE(frames_.size(), 17u);
    for (int i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames_[i].transition, 15 - i);
        // Each frame adds 176 / 16 = 11: the first shows 11, the second 22 and the sixteenth the
        // full 176, just as the transition's count reaches 0.
        EXPECT_EQ(frames_[i].model_opacity[0], (i + 1) * 176 / 16);
        EXPECT_EQ(frames_[i].model_opacity[1], 0);
        EXPECT_EQ(frames_[i].model_opacity[2], 0);
    }
    for (const tMenu_frame& f : frames_) {
        EXPECT_EQ(f.menu, "Credits");
    }
}

TEST_F(FrontendTest, TheSelectedButtonPulsesFrom76To255AndBackEvery750Ms) {
    gGame_in_progress = 1;
    // The late press leaves the menu standing for several periods of the pulse before the run
    // ends.
    EXPECT_EQ(Run(kFrontend_main_menus, Press(7000, "RETURN")), 1);
    std::vector<tMenu_frame> main;
    for (const tMenu_frame& f : FramesOf("Main")) {
        // Frames of the entry transition, or with another item selected, would mix other opacities
        // into the pulse.
        if (f.transition == 0 && f.selected == 21) {
            main.push_back(f);
        }
    }
    ASSERT_GT(main.size(), 120u);
    int low = 255;
    int high = 0;
    for (const tMenu_frame& f : main) {
        EXPECT_GE(f.selected_opacity, 76);
        EXPECT_LE(f.selected_opacity, 255);
        low = std::min(low, f.selected_opacity);
        high = std::max(high, f.selected_opacity);
    }
    // The frames sample the pulse at their own moments and may miss its exact ends, so the lowest
    // and highest need only come close to 76 and 255.
    EXPECT_LE(low, 80);
    EXPECT_GE(high, 250);
    // The peaks come one period apart.
    std::vector<uint32_t> peaks;
    for (size_t i = 1; i + 1 < main.size(); i++) {
        // A peak is no lower than the frame before and higher than the one after, so a flat top
        // counts once, at its last frame: in 240, 255, 255, 240 only the second 255 is taken. The
        // floor of 240 keeps small ripples out.
        if (main[i].selected_opacity >= main[i - 1].selected_opacity &&
            main[i].selected_opacity > main[i + 1].selected_opacity && main[i].selected_opacity >= 240) {
            peaks.push_back(main[i].time);
        }
    }
    // Three peaks give at least two distances to compare.
    ASSERT_GE(peaks.size(), 3u);
    for (size_t i = 1; i < peaks.size(); i++) {
        // The tolerance of 45 ms allows for peaks being seen only at whole frames.
        EXPECT_NEAR(static_cast<double>(peaks[i] - peaks[i - 1]), 750.0, 45.0);
    }
}

TEST_F(FrontendTest, AStartChoiceFadesTheModelsOutBeforeTheMenusReturnTrue) {
    EXPECT_EQ(Run(kFrontend_newgame, Press(1500, "RETURN")), 1);
    EXPECT_EQ(gGame_in_progress, 1);
    std::vector<tMenu_frame> start = FramesOf("StartGame");
    // Sixteen frames of fading and one more, which the loop below does not look at.
    ASSERT_EQ(start.size(), 17u);
    for (int i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        for (int k = 0; k < kFrontend_model_list_count; k++) {
            // The entry's steps in reverse: 15 * 11 = 165 in the first frame, 154 in the second
            // and 0 in the sixteenth, for every list of models.
            EXPECT_EQ(start[i].model_opacity[k], (16 - (i + 1)) * 176 / 16);
        }
    }
    EXPECT_EQ(frames_.back().menu, "StartGame");
    // The menu fonts are freed; the head-up fonts are not the menus'.
    EXPECT_EQ(gMenu_fonts_loaded, 0);
}

TEST_F(FrontendTest, StartRaceOpensNewgameBeforeAGameAndStartsTheRaceInOne) {
    const struct {
        int in_progress;
        std::vector<std::string> menus;
    } cases[] = {
        {0, {"Main", "newgame", "StartGame"}},
        {1, {"Main", "StartGame"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in_progress);
        // The fixture is taken down and set up by hand, so that each case starts with fresh menus
        // and an empty list of frames. The state a case needs has to be set after this.
        TearDown();
        SetUp();
        gGame_in_progress = c.in_progress;
        // Before a game the first RETURN opens newgame and the second starts the race there; with
        // a game in progress the first is enough.
        EXPECT_EQ(Run(kFrontend_main_menus, Press(1500, "RETURN") + Press(3000, "RETURN")), 1);
        EXPECT_EQ(MenusSeen(frames_), c.menus);
    }
}

TEST_F(FrontendTest, AClickOnARaceRowRestartsInNewgameBeforeAGameAndStartsInOne) {
    const struct {
        int in_progress;
        std::vector<std::string> menus;
    } cases[] = {
        {0, {"Main", "newgame", "StartGame"}},
        {1, {"Main", "StartGame"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in_progress);
        TearDown();
        SetUp();
        gGame_in_progress = c.in_progress;
        gApp_state = 2;
        // The second row of the group (Bravo Loop) is at 40, 146. A click
        // of the null host is over before a poll sees it; the double
        // click is seen.
        std::string script = "at 1500 mouse 45 150\nat 1700 double left\n" + Press(3500, "RETURN");
        EXPECT_EQ(Run(kFrontend_main_menus, script), 1);
        // The second row of the first group is race 1, whichever way the menus went on from the
        // click.
        EXPECT_EQ(gCurrent_race, 1);
        EXPECT_EQ(MenusSeen(frames_), c.menus);
    }
}

TEST_F(FrontendTest, AClickOverBeforeTheNextPollChoosesTheRowUnderThePointer) {
    gGame_in_progress = 1;
    gApp_state = 2;
    // Press and release come in one pump of the host's events.
    std::string script = "at 1500 mouse 45 150\nat 1700 click left\n" + Press(3500, "RETURN");
    EXPECT_EQ(Run(kFrontend_main_menus, script), 1);
    // The button is already up again when the menu next looks at it, so this holds only if the
    // press itself was remembered.
    EXPECT_EQ(gCurrent_race, 1);
    EXPECT_EQ(MenusSeen(frames_), (std::vector<std::string>{"Main", "StartGame"}));
}

TEST_F(FrontendTest, TheGroupLabelCountsFromOneToTenAndEmptyRowsAreDisabled) {
    // Makes the group label and the fourth row available; the next test shows the menu without it.
    gAll_cars_open = 1;
    FRONTEND_Setup(kFrontend_main_menus);
    tFrontend_menu* main = &gMain_menu;
    std::string word = IStrings_Get(78);
    EXPECT_EQ(std::string(main->items[2].text), word + " 1");
    EXPECT_TRUE(main->items[3].visible);
    EXPECT_STREQ(main->items[4].text, "Alpha Run");
    EXPECT_EQ(main->items[4].on, 1);
    // Twelve steps from group 1 would reach 13 if nothing held them back; the label must stop at
    // 10.
    for (int step = 0; step < 12; step++) {
        // Steps that follow each other too quickly are ignored, as the end of this test shows, so
        // each one waits first.
        HostSleep(401);
        Main_NextGroup(main);
    }
    EXPECT_EQ(std::string(main->items[2].text), word + " 10");
    // Group 10 would begin at race 36, far past the six races of the list, so all four rows are
    // empty and a negative selectable keeps them from being chosen.
    for (int row = 4; row <= 7; row++) {
        EXPECT_STREQ(main->items[row].text, "");
        EXPECT_LT(main->items[row].selectable, 0);
    }
    // Back to the second group: races 4 and 5, then two empty rows.
    for (int step = 0; step < 8; step++) {
        HostSleep(401);
        Main_PreviousGroup(main);
    }
    EXPECT_EQ(std::string(main->items[2].text), word + " 2");
    EXPECT_STREQ(main->items[4].text, "Echo Bend");
    EXPECT_STREQ(main->items[5].text, "Foxtrot Hill");
    EXPECT_GT(main->items[5].selectable, 0);
    EXPECT_LT(main->items[6].selectable, 0);
    // Two steps in one moment count once.
    Main_PreviousGroup(main);
    // No time has passed since the last step of the loop above, which was the one that counted.
    // Both of these are ignored; had either moved, the label would read 1.
    Main_PreviousGroup(main);
    EXPECT_EQ(std::string(main->items[2].text), word + " 2");
}

// Items 4 to 7 are the four race rows. The list has a fourth race, yet its row cannot be selected
// while gAll_cars_open is clear, and items 3 and 8 stay hidden.
TEST_F(FrontendTest, TheFourthRaceOfAGroupIsDisabledWithoutTheCheat) {
    FRONTEND_Setup(kFrontend_main_menus);
    EXPECT_FALSE(gMain_menu.items[3].visible);
    EXPECT_FALSE(gMain_menu.items[8].visible);
    EXPECT_GT(gMain_menu.items[6].selectable, 0);
    EXPECT_LT(gMain_menu.items[7].selectable, 0);
}

TEST_F(FrontendTest, ANameTypedInMainIsCutAtEightCharacters) {
    FRONTEND_Setup(kFrontend_main_menus);
    // Ends the entry transition at once, as this test calls the menu's functions itself instead of
    // running its frames.
    gFrontend.transition.countdown = 0;
    gFrontend.selected = 18;
    std::string script;
    // Six BACKSPACE keys empty the six letters of DRIVER, A to H fill the eight places, and J, K
    // and L must then be dropped.
    const char* keys[] = {"BACKSPACE", "BACKSPACE", "BACKSPACE", "BACKSPACE", "BACKSPACE", "BACKSPACE", "A", "B", "C",
                          "D",         "E",         "F",         "G",         "H",         "J",         "K", "L"};
    int ms = 400;
    for (const char* key : keys) {
        script += Press(ms, key);
        // A key goes down every 120 ms and is held for 60, so each one is up before the next.
        ms += 120;
    }
    script += Press(ms, "RETURN");
    ASSERT_TRUE(HostLoadInputScript(script.c_str()));
    Main_EditName(&gMain_menu);
    EXPECT_EQ(gFrontend.editing_item, 18);
    // The entry starts from the current name rather than an empty text.
    EXPECT_STREQ(gMain_menu.items[18].text, "DRIVER");
    // At most 400 frames of 20 ms, or 8 s, so an entry that never ends fails the test below
    // instead of hanging it.
    for (int frame = 0; frame < 400 && gFrontend.editing_item >= 0; frame++) {
        FRONTEND_ServiceNameEntry(&gMain_menu);
        HostSleep(20);
    }
    EXPECT_EQ(gFrontend.editing_item, -1);
    // No shift key is held, so the letters arrive in lower case.
    EXPECT_STREQ(gPlayer_name, "abcdefgh");
}

// Item 3 is the fallback when the remembered item is not allowed. Item 2 is accepted only in a
// race: remembered outside one, it gives 3. Item 5 is refused in a network race but accepted in a
// network game outside a race, and 31 is no usable item at all.
TEST_F(FrontendTest, EscapeInMainOpensOptionsAtItsRememberedItemWithinTheRulesOfRaceAndNetwork) {
    const struct {
        int in_race, net_mode, remembered, selected;
    } cases[] = {
        {0, 0, 5, 5}, {0, 0, 2, 3}, {0, 0, 31, 3}, {1, 0, 2, 2}, {1, 0, 5, 5}, {1, 1, 5, 3}, {1, 1, 6, 6}, {0, 1, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.in_race) + " " + std::to_string(c.net_mode) + " " + std::to_string(c.remembered));
        TearDown();
        SetUp();
        FRONTEND_Setup(kFrontend_main_menus);
        gFrontend.transition.countdown = 0;
        gOptions_menu.remembered_item = c.remembered;
        ASSERT_TRUE(HostLoadInputScript(Press(100, "ESCAPE").c_str()));
        gRace_in_progress = c.in_race;
        gNet_mode = c.net_mode;
        // Stops at the first frame that changes the menu; 20 frames of 20 ms leave room for the
        // key at 100 ms.
        for (int frame = 0; frame < 20 && gFrontend.menu == &gMain_menu; frame++) {
            HostSleep(20);
            Main_DoFrame(&gMain_menu);
        }
        // Put back before the next TearDown, which should find neither a race nor a network game.
        gRace_in_progress = 0;
        gNet_mode = 0;
        EXPECT_EQ(gFrontend.menu, &gOptions_menu);
        EXPECT_EQ(gFrontend.selected, c.selected);
    }
}

TEST_F(FrontendTest, ARaceRowShowsTheDescriptionItsRaceLineNames) {
    namespace fs = std::filesystem;
    std::string folder = gData_folder->path() + "/DATA/RACES";
    fs::create_directories(folder);
    // Binary mode keeps the line ends exactly as written. The first line marks the file as a
    // description and the comment line is left out; @L becomes the laps, @O the opponents and @R a
    // line break, while the file's own line ends become spaces.
    std::ofstream(folder + "/BRAVO.TXT", std::ios::binary)
        << "@ a description\r\n// a comment\r\nLaps: @L of dust@Rand @O rivals.\r\nLast line\r\n";
    std::string many = "@ a long description\r\n";
    // Forty lines are far more than the item's text can hold, which the check on cutting below
    // needs.
    for (int i = 0; i < 40; i++) {
        many += "Go @O and @O\r\n";
    }
    std::ofstream(folder + "/LONG.TXT", std::ios::binary) << many;
    // The contents would pass as a description, so only the file's name can keep it from being
    // shown.
    std::ofstream(folder + "/INTRO.FLC", std::ios::binary) << "@ not a description\r\nA picture\r\n";
    // Upper and lower case are the same for a file name. No name, a file that does not exist, a
    // name with a folder in it and a file of another type each leave the text empty, even where
    // the folder leads back to BRAVO.TXT.
    const struct {
        const char* file_name;
        std::string shown;
    } cases[] = {
        {"BRAVO.TXT", "Laps: 2 of dust\nand 3 rivals. Last line"},
        {"bravo.txt", "Laps: 2 of dust\nand 3 rivals. Last line"},
        {"", ""},
        {"GONE.TXT", ""},
        {"..\\RACES\\BRAVO.TXT", ""},
        {"../BRAVO.TXT", ""},
        {"INTRO.FLC", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file_name);
        TearDown();
        SetUp();
        std::snprintf(races_[1].file_name, sizeof races_[1].file_name, "%s", c.file_name);
        races_[1].opponent_count = 3;
        races_[1].lap_count = 2;
        FRONTEND_Setup(kFrontend_main_menus);
        EXPECT_STREQ(gMain_menu.items[22].text, "");
        // Item 5 is the second row of the first group, which is race 1.
        gFrontend.selected = 5;
        Main_ChooseRace(&gMain_menu);
        EXPECT_EQ(gCurrent_race, 1);
        EXPECT_EQ(gMain_menu.items[22].text, c.shown);
        EXPECT_EQ(gMain_menu.items[22].font, 11);
    }
    // A description too long for its item is cut to whole lines, never
    // past the text's room.
    std::snprintf(races_[1].file_name, sizeof races_[1].file_name, "%s", "LONG.TXT");
    gFrontend.selected = 5;
    Main_ChooseRace(&gMain_menu);
    std::string shown = gMain_menu.items[22].text;
    EXPECT_GT(shown.size(), 100u);
    // One filled line is the ten characters of "Go 3 and 3", joined to the next by a space.
    EXPECT_EQ(shown.substr(0, 20), "Go 3 and 3 Go 3 and ");
    // A line ends in the opponents' number, so this last character shows that the cut fell between
    // lines and not inside one.
    EXPECT_EQ(shown.back(), '3');
    // The lowest int gives the longest number, 11 characters with its sign, so each line grows
    // from 10 characters to 30 and the cut must still keep within the room. It is written as a
    // subtraction because 2147483648 does not fit an int.
    races_[1].opponent_count = -2147483647 - 1;
    Main_ChooseRace(&gMain_menu);
    shown = gMain_menu.items[22].text;
    EXPECT_EQ(shown.substr(0, 15), "Go -2147483648 ");
    EXPECT_EQ(shown.back(), '8');
    // The pointer over a race row shows its description.
    std::snprintf(races_[1].file_name, sizeof races_[1].file_name, "%s", "BRAVO.TXT");
    // Set to another race than the row under the pointer, so that the last check can tell showing
    // from choosing.
    gCurrent_race = 0;
    TearDown();
    SetUp();
    std::snprintf(races_[1].file_name, sizeof races_[1].file_name, "%s", "BRAVO.TXT");
    races_[1].opponent_count = 3;
    races_[1].lap_count = 2;
    FRONTEND_Setup(kFrontend_main_menus);
    gFrontend.transition.countdown = 0;
    ASSERT_TRUE(HostLoadInputScript("at 100 mouse 45 150"));
    for (int frame = 0; frame < 10; frame++) {
        HostSleep(20);
        Main_DoFrame(&gMain_menu);
    }
    // The pointer selects the row and brings up its description, but without a click the current
    // race stays as it was.
    EXPECT_EQ(gFrontend.selected, 5);
    EXPECT_STREQ(gMain_menu.items[22].text, "Laps: 2 of dust\nand 3 rivals. Last line");
    EXPECT_EQ(gCurrent_race, 0);
}

TEST_F(FrontendTest, EveryDemoRaceHasADescriptionWithItsNumbersFilledIn) {
    namespace fs = std::filesystem;
    std::string data = gData_folder->path() + "/DATA";
    // The demo's race list replaces the one the fixture wrote, and the descriptions go into the
    // folder beside it.
    fs::copy_file(DemoDataPath() + "/RACES.TXT", data + "/RACES.TXT", fs::copy_options::overwrite_existing);
    fs::create_directories(data + "/RACES");
    for (const auto& entry : fs::directory_iterator(DemoDataPath() + "/RACES")) {
        if (entry.is_regular_file()) {
            fs::copy_file(entry.path(), data + "/RACES/" + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
        }
    }
    tRace_record* list = nullptr;
    int count = 0;
    LoadRaces(&list, &count, -1);
    ASSERT_GE(count, 8);
    // The menus read the race list through these globals, so they must point to the loaded list
    // before the menus are set up.
    gRaces = list;
    gRace_count = count;
    FRONTEND_Setup(kFrontend_main_menus);
    for (int race = 0; race < count; race++) {
        SCOPED_TRACE(list[race].name);
        // Four races to a group: race 6 is in group 1 at item 4 + 2 = 6. Calling Main_ChooseRace
        // directly also reaches the fourth row, which the menu itself would not let a player
        // select.
        gMain_race_group = race / 4;
        FRONTEND_RefreshMainRaces(&gMain_menu);
        gFrontend.selected = 4 + race % 4;
        Main_ChooseRace(&gMain_menu);
        ASSERT_EQ(gCurrent_race, race);
        std::string shown = gMain_menu.items[22].text;
        EXPECT_GT(shown.size(), 20u);
        // An @ left in the text would be a code that was not replaced.
        EXPECT_EQ(shown.find('@'), std::string::npos) << shown;
        EXPECT_NE(shown.find('\n'), std::string::npos) << shown;
        EXPECT_NE(shown.find(std::to_string(list[race].opponent_count) + " rivals"), std::string::npos) << shown;
    }
    // The menus go first, then the fixture's own races come back, and only then is the loaded list
    // freed, so nothing still points into it.
    FRONTEND_DisposeForTests();
    gRaces = races_;
    DisposeRaces(list, count);
}

// The name has ten characters, two more than typing allows. RETURN and ESCAPE leave the text equal
// to the stored name, and only a text that differs from it is copied and cut.
TEST_F(FrontendTest, ANameLongerThanEightStaysWholeUnlessItIsEdited) {
    const struct {
        std::vector<const char*> keys;
        const char* name;
    } cases[] = {
        {{"RETURN"}, "RIR ARUZAV"},
        {{"ESCAPE"}, "RIR ARUZAV"},
        {{"BACKSPACE", "RETURN"}, "RIR ARUZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.size());
        TearDown();
        SetUp();
        std::snprintf(gPlayer_name, sizeof gPlayer_name, "%s", "RIR ARUZAV");
        FRONTEND_Setup(kFrontend_main_menus);
        gFrontend.transition.countdown = 0;
        gFrontend.selected = 18;
        // Chosen and left three times over.
        for (int round = 0; round < 3; round++) {
            std::string script;
            int ms = 400;
            for (const char* key : c.keys) {
                script += Press(ms, key);
                ms += 120;
            }
            ASSERT_TRUE(HostLoadInputScript(script.c_str()));
            Main_EditName(&gMain_menu);
            for (int frame = 0; frame < 400 && gFrontend.editing_item >= 0; frame++) {
                FRONTEND_ServiceNameEntry(&gMain_menu);
                HostSleep(20);
            }
            EXPECT_EQ(gFrontend.editing_item, -1);
        }
        EXPECT_STREQ(gPlayer_name, c.name);
        std::ifstream in(gData_folder->path() + "/DATA/OPTIONS.TXT");
        std::string options((std::istreambuf_iterator<char>(in)), {});
        // The line end after the name is part of the search, so a name with anything missing or
        // added at its end does not match.
        EXPECT_NE(options.find(std::string("PlayerName 0\r\n") + c.name + "\r\n"), std::string::npos) << options;
    }
}

TEST_F(FrontendTest, TwoRunsOfOneScriptPresentTheSameFrames) {
    std::vector<uint64_t> runs[2];
    for (auto& run : runs) {
        TearDown();
        SetUp();
        gGame_in_progress = 1;
        EXPECT_EQ(Run(kFrontend_main_menus, Press(1500, "DOWN") + Press(2000, "UP") + Press(2500, "RETURN")), 1);
        for (const tMenu_frame& f : frames_) {
            run.push_back(f.hash);
        }
    }
    // Without this two runs that presented nothing would count as equal.
    EXPECT_GT(runs[0].size(), 40u);
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
