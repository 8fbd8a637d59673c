// End to end: the demo car in the walkers' race, Dustbowl Walkabout (chosen
// in the main menu), driven by demo/walkabout.script round the circuit and
// along the outer kerbs beside the walls through the walkers there, in
// fresh runs of this test program (the game played whole under the null
// host): the walkers it strikes are killed and counted, the credits rise
// with them, the head-up's count line reads 1 in the frame captured just
// after the first kill, and two runs give the same record and captures.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ai/pedestrians.h"
#include "e2e/program_test_support.h"
#include "frontend/frontend_internal.h"
#include "frontend/menus.h"
#include "game/game_child_test_support.h"
#include "game/game_hooks.h"
#include "game/headup.h"
#include "game/race_loop.h"
#include "game/race_setup.h"
#include "host/host.h"
#include "host/test_folder.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"
#include "race/race_info.h"

namespace {

const char kResult_variable[] = "RUCKSTORM_WALKABOUT_RESULT";
const char kRace_name[] = "Dustbowl Walkabout";
// The script's captures around the first kill, and the time the child
// writes its record (host ms).
const uint32_t kComing_capture_ms = 20000;
const uint32_t kFirst_kill_capture_ms = 20700;
const uint32_t kResult_ms = 53000;

// What the child saw of the race.
struct tSeen {
    int race = -1;               // the race chosen in the main menu
    int kind = -1;               // the race's kind when it ran
    int credits_at_start = -1;   // at the race's first frame
    uint32_t first_kill_at = 0;  // host ms of the frame the count first read 1
    int credits_before_first_kill = 0, credits_after_first_kill = 0;
    std::string count_at_capture;  // the head-up's count in the captured frame
    int killed = 0, credits = 0, targets = 0;
};
tSeen gSeen;

void OnMenuFrame() {
    if (gSeen.race >= 0 || gFrontend.menu != &gMain_menu || gRaces == nullptr) {
        return;
    }
    for (int race = 0; race < gRace_count; race++) {
        if (std::strcmp(gRaces[race].name, kRace_name) == 0) {
            gCurrent_race = race;
            gCurrent_race_record = &gRaces[race];
            gSeen.race = race;
        }
    }
}

void OnRaceStep(const char* step) {
    if (std::string(step) != "RaceEndTest") {
        return;
    }
    const uint32_t now = HostTimeMs();
    if (gSeen.credits_at_start < 0) {
        gSeen.credits_at_start = gCredits;
        gSeen.kind = gRace_info.race != nullptr ? gRace_info.race->kind : -1;
    }
    if (gSeen.first_kill_at == 0) {
        if (gPed_killed_count == 0) {
            gSeen.credits_before_first_kill = gCredits;
        } else {
            gSeen.first_kill_at = now;
            gSeen.credits_after_first_kill = gCredits;
        }
    }
    int slot = gRace_headup_slots.pedestrians;
    if (gSeen.count_at_capture.empty() && now >= kFirst_kill_capture_ms && slot >= 0) {
        gSeen.count_at_capture = gHeadup_slots[slot].text;
    }
    gSeen.killed = gPed_killed_count;
    gSeen.targets = gPed_target_count;
    gSeen.credits = gCredits;
    if (now < kResult_ms) {
        return;
    }
    std::ofstream out(std::getenv(kResult_variable));
    out << "race=" << gSeen.race << "\nkind=" << gSeen.kind << "\ncredits_at_start=" << gSeen.credits_at_start
        << "\nfirst_kill_at=" << gSeen.first_kill_at
        << "\ncredits_before_first_kill=" << gSeen.credits_before_first_kill
        << "\ncredits_after_first_kill=" << gSeen.credits_after_first_kill
        << "\ncount_at_capture=" << gSeen.count_at_capture << "\nkilled=" << gSeen.killed
        << "\ntargets=" << gSeen.targets << "\ncredits=" << gSeen.credits << "\n";
    out.close();
    std::_Exit(0);
}

// The child's part, before any test: the game played until the result is written.
class WalkaboutScriptRun : public ::testing::Environment {
  public:
    void SetUp() override {
        if (std::getenv(kResult_variable) == nullptr) {
            return;
        }
        gFrontend_frame_observer = OnMenuFrame;
        gRace_step_observer = OnRaceStep;
        PlayTheGameInThisChild();
    }
};

[[maybe_unused]] ::testing::Environment* const gWalkabout_script_run =
    ::testing::AddGlobalTestEnvironment(new WalkaboutScriptRun);

// One run of the script in folder: the child's record.
std::map<std::string, std::string> RunWalkaboutScript(const TempFolder& folder) {
    CopyDemoGame(folder);
    std::filesystem::create_directories(folder.Path("captures"));
    std::string result = folder.Path("result.txt");
    int status =
        RunThisProgramInChild(folder.path(), {{kResult_variable, result.c_str()},
                                              {"RUCKSTORM_HOST", "null"},
                                              {"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/walkabout.script"},
                                              {"RUCKSTORM_CAPTURE_DIR", folder.Path("captures").c_str()},
                                              {"RUCKSTORM_LOG", folder.Path("run.log").c_str()}});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::map<std::string, std::string> values;
    std::istringstream in(ReadWholeFile(result));
    for (std::string line; std::getline(in, line);) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return values;
}

int Value(const std::map<std::string, std::string>& record, const char* key) {
    auto found = record.find(key);
    return found != record.end() ? std::atoi(found->second.c_str()) : -1;
}

TEST(WalkaboutRun, TheCarRunsDownTheKerbsWalkersCountingEachKillAndItsCreditsAlikeOnEveryRun) {
    TempFolder folders[2] = {TempFolder("walkabout_run_a"), TempFolder("walkabout_run_b")};
    std::map<std::string, std::string> runs[2] = {RunWalkaboutScript(folders[0]), RunWalkaboutScript(folders[1])};
    EXPECT_EQ(runs[0], runs[1]);
    const std::map<std::string, std::string>& run = runs[0];
    ASSERT_GE(Value(run, "race"), 0) << "the walkers' race is in the demo's list";
    EXPECT_EQ(Value(run, "kind"), 2);
    // The first kill just before the capture after it, and the head-up's
    // line in that frame: one of the race's targets down.
    int first = Value(run, "first_kill_at");
    EXPECT_GT(first, (int)kComing_capture_ms);
    EXPECT_LE(first, (int)kFirst_kill_capture_ms);
    const int targets = Value(run, "targets");
    EXPECT_GT(targets, 1);
    const std::string count =
        "\xF8"
        "1\xFA/\xF8" +
        std::to_string(targets) + "\xFA";
    EXPECT_EQ(run.at("count_at_capture").rfind(count, 0), 0u) << run.at("count_at_capture");
    // Each kill pays: the credits per kill at the default skill, at least.
    EXPECT_GE(Value(run, "credits_after_first_kill") - Value(run, "credits_before_first_kill"), 300);
    EXPECT_GE(Value(run, "killed"), 2);
    EXPECT_GT(Value(run, "credits"), Value(run, "credits_after_first_kill"));

    for (const char* name : {"walkabout-coming", "walkabout-first-kill", "walkabout-second-kill"}) {
        tFrame a = ReadFrame(folders[0].Path(std::string("captures/") + name + ".png"));
        tFrame b = ReadFrame(folders[1].Path(std::string("captures/") + name + ".png"));
        ASSERT_EQ(a.width, 640) << name;
        EXPECT_EQ(a.pixels, b.pixels) << name << ": two runs alike";
    }
}

}  // namespace
