// End to end: the demo car drives down Dustbowl's start straight through
// the pick-up of power-up 66, in a fresh run of this test program (the
// game played whole under the null host), which takes it: the power-up is
// given to the player's car once and the pick-up is hidden.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "cars/car.h"
#include "game/game_hooks.h"
#include "game/race_loop.h"
#include "host/host.h"
#include "host/test_folder.h"
#include "kit/actor.h"
#include "platform/win32_main.h"
#include "world/track.h"

// The power-ups given while the game runs: the link gives this test every
// call (-Wl,--wrap), which goes on to the game's own.
extern "C" void __real__Z11GivePowerupP9tCar_speci(tCar_spec* car, int number);

namespace {

const char kResult_variable[] = "RUCKSTORM_PICKUP_RESULT";
const char kResult_time_variable[] = "RUCKSTORM_PICKUP_RESULT_TIME";  // host ms

struct tGiven {
    int calls = 0;
    int number = -1;
    int to_self = 0;
};
tGiven gGiven;

// The track's pick-up of power-up n.
br_actor* Pickup(br_actor* actor, int n) {
    for (; actor != nullptr; actor = actor->next) {
        const char* name = actor->identifier;
        if (name != nullptr && name[0] != 0 && (uint8_t)name[1] == 0xA3 && name[2] == '0' + n / 10 &&
            name[3] == '0' + n % 10) {
            return actor;
        }
        if (br_actor* found = Pickup(actor->children, n)) {
            return found;
        }
    }
    return nullptr;
}

int gSeen_shown = 0;

void WriteWhenDue(const char* step) {
    if (std::string(step) != "RaceEndTest") {
        return;
    }
    br_actor* pickup = gTrack_accessories_actor != nullptr ? Pickup(gTrack_accessories_actor, 66) : nullptr;
    if (pickup != nullptr && pickup->render_style != BR_RSTYLE_NONE) {
        gSeen_shown = 1;
    }
    if (HostTimeMs() < static_cast<uint32_t>(std::atoi(std::getenv(kResult_time_variable)))) {
        return;
    }
    std::ofstream out(std::getenv(kResult_variable));
    out << (pickup != nullptr) << ' ' << gSeen_shown << ' '
        << (pickup != nullptr && pickup->render_style == BR_RSTYLE_NONE) << ' ' << gGiven.calls << ' ' << gGiven.number
        << ' ' << gGiven.to_self << '\n';
    out.close();
    std::_Exit(0);
}

// The child's part, before any test: the game played until the result is written.
class PickupScriptRun : public ::testing::Environment {
  public:
    void SetUp() override {
        if (std::getenv(kResult_variable) == nullptr) {
            return;
        }
        if (!HostInit()) {
            std::_Exit(122);
        }
        tHost_memory_status plenty = {64000000, 1ull << 40, 0, 0};
        HostSetMemoryStatusOverride(&plenty);
        gRace_step_observer = WriteWhenDue;
        char command_line[] = "-nocutscenes";
        InstallGameHooks();
        WinMain(nullptr, nullptr, command_line, 1);
        std::_Exit(123);  // the game ended before the result was written
    }
};

[[maybe_unused]] ::testing::Environment* const gPickup_script_run =
    ::testing::AddGlobalTestEnvironment(new PickupScriptRun);

TEST(PickupRun, TheDemoCarTakesThePickupAheadOfItsGridSlot) {
    TempFolder folder("pickup_run");
    std::error_code error;
    std::filesystem::copy(RUCKSTORM_BUILD_DIR "/game", folder.path(), std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    std::string result = folder.Path("result.txt");
    pid_t pid = fork();
    if (pid == 0) {
        setenv(kResult_variable, result.c_str(), 1);
        setenv(kResult_time_variable, "19000", 1);
        setenv("RUCKSTORM_HOST", "null", 1);
        setenv("RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/pickup.script", 1);
        unsetenv("RUCKSTORM_CAPTURE_DIR");
        if (chdir(folder.path().c_str()) != 0) {
            _exit(120);
        }
        char* argv[] = {const_cast<char*>("/proc/self/exe"), nullptr};
        execv("/proc/self/exe", argv);
        _exit(121);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(result);
    int found = 0, shown = 0, hidden = 0, calls = 0, number = 0, to_self = 0;
    ASSERT_TRUE(in >> found >> shown >> hidden >> calls >> number >> to_self);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(shown, 1);   // standing on the road at first
    EXPECT_EQ(hidden, 1);  // taken
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(number, 66);
    EXPECT_EQ(to_self, 1);
}

}  // namespace

extern "C" void __wrap__Z11GivePowerupP9tCar_speci(tCar_spec* car, int number) {
    gGiven.calls++;
    gGiven.number = number;
    gGiven.to_self = car != nullptr && car == gSelf_car_spec;
    __real__Z11GivePowerupP9tCar_speci(car, number);
}
