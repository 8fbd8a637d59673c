// End to end: the demo car drives down Dustbowl's start straight through
// the pick-ups of power-ups 66 and 76, in fresh runs of this test program
// (the game played whole under the null host), which takes them: each is
// given to the player's car once, hidden, and shown again after its
// respawn time; the afterburner (76) is held, its icon and time captured,
// and burnt by the use key. Two runs capture the same frames.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cars/car.h"
#include "e2e/program_test_support.h"
#include "game/game_child_test_support.h"
#include "game/game_hooks.h"
#include "game/race_loop.h"
#include "host/host.h"
#include "host/test_folder.h"
#include "kit/actor.h"
#include "platform/win32_main.h"
#include "world/powerups/powerups.h"
#include "world/track.h"

// The power-ups given while the game runs: the link gives this test every
// call (-Wl,--wrap), which goes on to the game's own.
extern "C" void __real__Z11GivePowerupP9tCar_speci(tCar_spec* car, int number);

namespace {

const char kResult_variable[] = "RUCKSTORM_PICKUP_RESULT";
const char kResult_time_variable[] = "RUCKSTORM_PICKUP_RESULT_TIME";  // host ms

struct tGiven {
    int calls = 0;
    int numbers[2] = {-1, -1};  // the first two given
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

// What the child sees of a pick-up: shown at first, then the host times
// at which it was first seen hidden and first seen shown again.
struct tSeen {
    int n;
    int found = 0, shown = 0, turned = 0;
    uint32_t hidden_at = 0, back_at = 0;
    float first_turn = 2.0f;  // the matrix's first entry when first seen
};
tSeen gSeen[2] = {{66}, {76}};

void WriteWhenDue(const char* step) {
    if (std::string(step) != "RaceEndTest") {
        return;
    }
    const uint32_t now = HostTimeMs();
    for (tSeen& seen : gSeen) {
        br_actor* pickup = gTrack_accessories_actor != nullptr ? Pickup(gTrack_accessories_actor, seen.n) : nullptr;
        if (pickup == nullptr) {
            continue;
        }
        seen.found = 1;
        const bool shown = pickup->render_style != BR_RSTYLE_NONE;
        seen.shown = seen.shown || (shown && seen.hidden_at == 0);
        if (!shown && seen.hidden_at == 0) seen.hidden_at = now;
        const float turn = pickup->t.t.mat.m[0][0];
        if (seen.first_turn > 1.5f) seen.first_turn = turn;
        seen.turned = seen.turned || turn != seen.first_turn;
        if (shown && seen.hidden_at != 0 && seen.back_at == 0) seen.back_at = now;
    }
    if (now < static_cast<uint32_t>(std::atoi(std::getenv(kResult_time_variable)))) {
        return;
    }
    std::ofstream out(std::getenv(kResult_variable));
    for (const tSeen& seen : gSeen) {
        out << seen.found << ' ' << seen.shown << ' ' << seen.turned << ' ' << seen.hidden_at << ' ' << seen.back_at
            << ' ';
    }
    const tPowerup* burner = PowerupOf(76);
    int held = 0;
    for (int slot : gHeld_slots) held += slot == 76;
    out << gGiven.calls << ' ' << gGiven.numbers[0] << ' ' << gGiven.numbers[1] << ' ' << gGiven.to_self << ' ' << held
        << ' ' << (burner != nullptr ? burner->held_amount : 0) << '\n';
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
        gRace_step_observer = WriteWhenDue;
        PlayTheGameInThisChild();
    }
};

[[maybe_unused]] ::testing::Environment* const gPickup_script_run =
    ::testing::AddGlobalTestEnvironment(new PickupScriptRun);

// One run of the pick-up script in folder: its result line.
std::string RunPickupScript(const TempFolder& folder) {
    CopyDemoGame(folder);
    std::filesystem::create_directories(folder.Path("captures"));
    std::string result = folder.Path("result.txt");
    int status =
        RunThisProgramInChild(folder.path(), {{kResult_variable, result.c_str()},
                                              {kResult_time_variable, "30500"},
                                              {"RUCKSTORM_HOST", "null"},
                                              {"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/pickup.script"},
                                              {"RUCKSTORM_CAPTURE_DIR", folder.Path("captures").c_str()}});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return ReadWholeFile(result);
}

int ChangedPixels(const tFrame& a, const tFrame& b, int left, int top, int right, int bottom) {
    int changed = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            changed += !std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y));
        }
    }
    return changed;
}

TEST(PickupRun, TheDemoCarTakesThePickupsAheadOfItsGridSlotAndBurnsTheHeldAfterburner) {
    TempFolder folders[2] = {TempFolder("pickup_run_a"), TempFolder("pickup_run_b")};
    std::string results[2] = {RunPickupScript(folders[0]), RunPickupScript(folders[1])};
    EXPECT_EQ(results[0], results[1]);
    std::istringstream in(results[0]);
    for (int n : {66, 76}) {
        SCOPED_TRACE(n);
        int found = 0, shown = 0, turned = 0;
        uint32_t hidden_at = 0, back_at = 0;
        ASSERT_TRUE(in >> found >> shown >> turned >> hidden_at >> back_at);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(shown, 1);   // standing on the road at first
        EXPECT_EQ(turned, 1);  // spinning as it is drawn
        EXPECT_GT(hidden_at, 12000u);
        EXPECT_LT(hidden_at, 18500u);  // taken
        // back after the respawn time and half the spread (10 s and 2.5 s)
        EXPECT_GE(back_at, hidden_at + 12500 - 40);
        EXPECT_LE(back_at, hidden_at + 12500 + 80);
    }
    int calls = 0, first = 0, second = 0, to_self = 0, held = 0, held_amount = 0;
    ASSERT_TRUE(in >> calls >> first >> second >> to_self >> held >> held_amount);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(first, 66);
    EXPECT_EQ(second, 76);
    EXPECT_EQ(to_self, 1);
    // still held, a second of its five burnt by the use key
    EXPECT_EQ(held, 1);
    EXPECT_GT(held_amount, 3500);
    EXPECT_LT(held_amount, 4500);

    for (const char* name : {"pickup-ahead", "pickup-taken", "pickup-used"}) {
        tFrame a = ReadFrame(folders[0].Path(std::string("captures/") + name + ".png"));
        tFrame b = ReadFrame(folders[1].Path(std::string("captures/") + name + ".png"));
        ASSERT_EQ(a.width, 640) << name;
        EXPECT_EQ(a.pixels, b.pixels) << name << ": two runs alike";
    }
    tFrame ahead = ReadFrame(folders[0].Path("captures/pickup-ahead.png"));
    tFrame taken = ReadFrame(folders[0].Path("captures/pickup-taken.png"));
    tFrame used = ReadFrame(folders[0].Path("captures/pickup-used.png"));
    // the held icon top left, its time beside it going down with the use
    EXPECT_GT(ChangedPixels(ahead, taken, 8, 40, 40, 72), 400);
    EXPECT_GT(ChangedPixels(ahead, taken, 42, 44, 70, 64), 0);
    EXPECT_GT(ChangedPixels(taken, used, 42, 44, 70, 64), 0);
}

}  // namespace

extern "C" void __wrap__Z11GivePowerupP9tCar_speci(tCar_spec* car, int number) {
    if (gGiven.calls < 2) gGiven.numbers[gGiven.calls] = number;
    gGiven.calls++;
    gGiven.to_self = car != nullptr && car == gSelf_car_spec;
    __real__Z11GivePowerupP9tCar_speci(car, number);
}
