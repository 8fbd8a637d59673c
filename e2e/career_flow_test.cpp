// The menus of a single-player game end to end under the null host, on a
// copy of the demo game: the in-race Options and back to the race, a
// Graphics change and a key rebinding kept over a restart, and a won race
// whose Wrecks sell the front car, which ChangeCar then shows and Main
// draws.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "e2e/program_test_support.h"
#include "e2e/watched_game_test_support.h"
#include "frontend/frontend_internal.h"
#include "game/game_flow.h"
#include "game/game_hooks.h"
#include "game/race_loop.h"
#include "host/host.h"
#include "kit/pixelmap.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"

namespace {

namespace fs = std::filesystem;

std::string Press(int ms, const char* key) {
    return "at " + std::to_string(ms) + " key down " + key + "\nat " + std::to_string(ms + 60) + " key up " + key +
           "\n";
}

// The menus created, in order, from the log.
std::vector<std::string> MenusOf(const std::string& log) {
    std::vector<std::string> menus;
    std::istringstream lines(log);
    std::string line;
    const std::string start = "START OF FRONTEND_CreateMenu for menu '";
    while (std::getline(lines, line)) {
        if (line.rfind(start, 0) == 0) {
            menus.push_back(line.substr(start.size(), line.size() - start.size() - 1));
        }
    }
    return menus;
}

// Into the race: Start race, newgame's OK.
const std::string kInto_the_race = Press(1600, "RETURN") + Press(3000, "RETURN");
// From Main: Escape to Options (at Graphics), up twice to Quit game.
std::string QuitFromMain(int ms) {
    return Press(ms, "ESCAPE") + Press(ms + 1200, "UP") + Press(ms + 1500, "UP") + Press(ms + 1900, "RETURN");
}

int RunGame(const TempFolder& folder, const std::string& script, std::string* log) {
    std::string script_path = folder.Write("menus.script", script);
    std::string log_path = folder.path() + "/run.log";
    std::string output = folder.path() + "/run.out";
    int code = RunProgram(folder.path(), {"-nocutscenes"},
                          {{"RUCKSTORM_INPUT_SCRIPT", script_path}, {"RUCKSTORM_LOG", log_path}}, output, 120);
    *log = ReadWholeFile(log_path) + ReadWholeFile(output);
    return code;
}

TEST(MenusEndToEnd, TheInRaceMenuKeyOpensOptionsAndEscapeGoesBackToTheRace) {
    TempFolder folder("rs_menus_flow");
    CopyDemoGame(folder);
    // The menu key (A) in the race, Escape back to it, some racing, then
    // Ctrl+D out of it and the quit from Main.
    std::string script = kInto_the_race + Press(9000, "A") + Press(10500, "ESCAPE") + "at 14000 key down LCTRL\n" +
                         Press(14050, "D") + "at 14200 key up LCTRL\n" + QuitFromMain(16000);
    std::string log;
    ASSERT_EQ(RunGame(folder, script, &log), 0) << log;
    EXPECT_EQ(MenusOf(log),
              (std::vector<std::string>{"Main", "newgame", "StartGame", "Options", "StartGame", "Main", "Options"}))
        << log;
    // The race went on after the menu: it ended by Ctrl+D, frames later.
    size_t options = log.find("for menu 'Options'");
    size_t result = log.find("race result 1");
    ASSERT_NE(result, std::string::npos) << log;
    EXPECT_LT(options, result);
    size_t rendered = log.find("race frames rendered ");
    ASSERT_NE(rendered, std::string::npos);
    // Some 4.5 s of race before the menu and 3 s after it, 40 ms a frame.
    EXPECT_GT(std::atoi(log.c_str() + rendered + 21), 150) << log;
}

TEST(MenusEndToEnd, AGraphicsChangeAndAKeyRebindingSurviveARestart) {
    TempFolder folder("rs_menus_flow");
    CopyDemoGame(folder);
    // Options at Graphics; in Graphics down to the car detail group, right
    // to its second choice and Return; Escape back; up to Controls; down to
    // the first action's row (past the joystick switches and the key maps),
    // Return and Q for it; Escape back and quit.
    std::string script = Press(1500, "ESCAPE") + Press(2500, "RETURN") + Press(3500, "DOWN") + Press(3800, "RIGHT") +
                         Press(4100, "RIGHT") + Press(4400, "RETURN") + Press(4800, "ESCAPE") + Press(6000, "UP") +
                         Press(6300, "RETURN");
    int ms = 7500;
    for (int k = 0; k < 7; k++, ms += 300) {
        script += Press(ms, "DOWN");
    }
    script += Press(ms, "RETURN") + Press(ms + 800, "Q") + Press(ms + 1800, "ESCAPE") + Press(ms + 3000, "UP") +
              Press(ms + 3300, "RETURN");
    std::string log;
    ASSERT_EQ(RunGame(folder, script, &log), 0) << log;
    EXPECT_EQ(MenusOf(log), (std::vector<std::string>{"Main", "Options", "Graphics", "Options", "Controls", "Options"}))
        << log;
    std::string options = ReadWholeFile(folder.path() + "/DATA/OPTIONS.TXT");
    std::string keys = ReadWholeFile(folder.path() + "/DATA/KEYMAP_0.TXT");
    EXPECT_NE(options.find("CarSimplificationLevel 2"), std::string::npos) << options;
    std::vector<std::string> lines;
    std::istringstream in(keys);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 77u);
    EXPECT_EQ(lines[49], "37\r");  // Q
    // A second run reads both and quits at once; what it saves again is
    // what it read.
    ASSERT_EQ(RunGame(folder, "at 500 quit\n", &log), 0) << log;
    EXPECT_NE(ReadWholeFile(folder.path() + "/DATA/OPTIONS.TXT").find("CarSimplificationLevel 2"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(folder.path() + "/DATA/KEYMAP_0.TXT"), keys);
}

// ---- a won race, in a child process running the game itself

struct tFlow_record {
    std::ofstream out;
    int race_frames = 0;
    int stage = 0;
    uint64_t first_tile = 0;
    int bought = -1;
};
tFlow_record* gFlow = nullptr;

uint64_t HashOf(const br_pixelmap* pm) {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < pm->height; y++) {
        const uint8_t* row = static_cast<const uint8_t*>(pm->pixels) + y * pm->row_bytes;
        for (int x = 0; x < pm->width * 2; x++) {
            hash = (hash ^ row[x]) * 1099511628211ull;
        }
    }
    return hash;
}

void Click(std::string* script, int ms, int x, int y) {
    *script += "at " + std::to_string(ms) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\nat " +
               std::to_string(ms + 200) + " double left\n";
}

void OnRaceStep(const char* step) {
    if (std::string(step) != "RaceEndTest" || ++gFlow->race_frames != 60) {
        return;
    }
    // The race is won; Return ends the countdown after it.
    DeclareRaceOver(0);
    HostLoadInputScript(Press(300, "RETURN").c_str());
}

void OnMenuFrame() {
    tFlow_record& f = *gFlow;
    tFrontend_menu* menu = gFrontend.menu;
    if (gFrontend.transition.countdown != 0) {
        return;
    }
    std::string script;
    if (f.stage == 0 && menu == &gMain_menu) {
        f.first_tile = HashOf(gFrontend.buttons[10].maps[0]);
        f.stage = 1;
    } else if (f.stage == 1 && menu == &gWrecks_menu) {
        tCar_spec* front = GetCarSpec(eVehicle_opponent, 0);
        f.bought = front != nullptr ? front->index : -1;
        f.out << "wrecks=" << GetCarCount(eVehicle_opponent) << "\nfront=" << f.bought
              << "\ncredits_before=" << gCredits << "\nowned_before=" << gProgress.cars_owned_count
              << "\nprice=" << gOpponents[f.bought].second_value << std::endl;
        Click(&script, 300, 485, 425);   // Buy
        Click(&script, 2500, 485, 449);  // Done, once the car has gone
        f.stage = 2;
    } else if (f.stage == 2 && menu == &gMain_menu) {
        f.out << "credits_after=" << gCredits << "\nowned=" << gProgress.cars_owned_count
              << "\nchosen=" << gProgress.chosen_car
              << "\nmain_tile_changed=" << (HashOf(gFrontend.buttons[10].maps[0]) != f.first_tile) << std::endl;
        Click(&script, 300, 445, 160);  // a car tile: ChangeCar
        f.stage = 3;
    } else if (f.stage == 3 && menu == &gChangeCar_menu) {
        f.out << "changecar=" << menu->items[2].text << "\nbought_name=" << gOpponents[f.bought].car_name << std::endl;
        Click(&script, 300, 245, 445);  // Cancel
        f.stage = 4;
    } else if (f.stage == 4 && menu == &gMain_menu) {
        script = QuitFromMain(300);
        f.stage = 5;
    }
    if (!script.empty()) {
        HostLoadInputScript(script.c_str());
    }
}

// The game in this process, watched by the flow's observers, on the copy in
// folder; never returns.
[[noreturn]] void RunWatchedGame(const std::string& folder) {
    gFlow = new tFlow_record;
    gFlow->out.open(folder + "/flow.txt");
    gRace_step_observer = OnRaceStep;
    gFrontend_frame_observer = OnMenuFrame;
    PlayWatchedGame(folder, (folder + "/start.script").c_str());
}

TEST(MenusEndToEnd, AWonRaceSellsTheFrontWreckWhichChangeCarAndMainThenShow) {
    if (const char* folder = std::getenv("RUCKSTORM_WATCHED_GAME")) {
        RunWatchedGame(folder);
    }
    TempFolder folder("rs_menus_flow");
    CopyDemoGame(folder);
    std::string record = folder.path() + "/flow.txt";
    folder.Write("start.script", kInto_the_race);
    std::string output = folder.path() + "/run.out";
    // This test alone in a new run of the test program: a fork would carry
    // whatever the tests before it left in the game's globals.
    pid_t pid = StartThisTestAlone("MenusEndToEnd.AWonRaceSellsTheFrontWreckWhichChangeCarAndMainThenShow",
                                   "RUCKSTORM_WATCHED_GAME", folder.path(), output, false);
    ASSERT_EQ(Wait(pid, 120), 0) << ReadWholeFile(output);
    std::map<std::string, std::string> v = ReadRecord(record);
    ASSERT_GE(std::atoi(v["wrecks"].c_str()), 1) << ReadWholeFile(record) << ReadWholeFile(output);
    SCOPED_TRACE(ReadWholeFile(record));
    int price = std::atoi(v["price"].c_str());
    EXPECT_GT(price, 0);
    EXPECT_EQ(std::atoi(v["credits_after"].c_str()), std::atoi(v["credits_before"].c_str()) - price);
    EXPECT_EQ(std::atoi(v["owned"].c_str()), std::atoi(v["owned_before"].c_str()) + 1);
    EXPECT_EQ(v["chosen"], v["front"]);
    EXPECT_EQ(v["main_tile_changed"], "1");
    EXPECT_EQ(v["changecar"], v["bought_name"]);
    EXPECT_FALSE(v["changecar"].empty());
}

}  // namespace
