// Test helpers of the power-ups: a table built in memory, a fixture car,
// and the harness that runs a row's got, periodic and lose actions on the
// car and lists what they changed.
#ifndef WORLD_POWERUPS_POWERUP_TEST_SUPPORT_H
#define WORLD_POWERUPS_POWERUP_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "cars/car_setup.h"
#include "cars/test_car_test_support.h"
#include "physics/physics_services.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "race/general_tables.h"
#include "race/race_events.h"
#include "race/race_state.h"
#include "world/car_appearance.h"
#include "world/powerups/powerups.h"
#include "world/world.h"

// A table of 100 unused entries (no file, no icons); Entry(n) sets one up.
class PowerupTableForTest {
  public:
    PowerupTableForTest() {
        DisposePowerupTable();
        gPowerups = AllocateClearedEntries<tPowerup>(kMax_powerups, kMem_powerup_array);
        gNumber_of_powerups = kMax_powerups;
        for (int n = 0; n < kMax_powerups; n++) {
            gPowerups[n].action_row = -1;
            gPowerups[n].counter = -1;
        }
        ResetPowerupsForRace();
    }
    ~PowerupTableForTest() {
        ResetPowerupsForRace();
        DisposePowerupTable();
    }
    PowerupTableForTest(const PowerupTableForTest&) = delete;
    PowerupTableForTest& operator=(const PowerupTableForTest&) = delete;

    // Entry n of a kind by its duration in seconds (as the file gives it),
    // its hold value (seconds or minus uses) and action row (-1 none).
    tPowerup& Entry(int n, int seconds, int hold, int row, std::vector<float> floats = {}, std::vector<int> ints = {}) {
        tPowerup& p = gPowerups[n];
        p.kind = seconds < 0 ? ePowerup_instant : seconds == 0 ? ePowerup_lasting : ePowerup_timed;
        p.duration = seconds * 1000;
        p.hold_value = hold > 0 ? hold * 1000 : hold;
        p.action_row = row;
        p.cam_sequence = -1;
        if (row >= 0) {
            p.got_action = gPowerup_actions[row].got;
            p.lose_action = gPowerup_actions[row].lose;
            p.periodic_action = gPowerup_actions[row].periodic;
        }
        SetFloats(p, floats);
        SetInts(p, ints);
        std::snprintf(p.name, sizeof p.name, "P%d", n);
        return p;
    }

  private:
    static void SetFloats(tPowerup& p, const std::vector<float>& v) {
        if (p.float_params != nullptr) MemFree(p.float_params);
        p.float_param_count = static_cast<int>(v.size());
        p.float_params = AllocateClearedEntries<float>(p.float_param_count, kMem_powerup_parms);
        for (size_t i = 0; i < v.size(); i++) p.float_params[i] = v[i];
    }
    static void SetInts(tPowerup& p, const std::vector<int>& v) {
        if (p.int_params != nullptr) MemFree(p.int_params);
        p.int_param_count = static_cast<int>(v.size());
        p.int_params = AllocateClearedEntries<int>(p.int_param_count, kMem_powerup_parms);
        for (size_t i = 0; i < v.size(); i++) p.int_params[i] = v[i];
    }
};

// A player's car as a race starts it: factors 1.0, a body of mass 1 and
// suspension that the geometry can be set on.
class PowerupCar : public TestCar {
  public:
    PowerupCar() : TestCar(eDriver_local_human) {
        WithBody(1.0f);
        for (float& f : power_up_factors) f = 1.0f;
        mechanics.wheel_positions[0].v[2] = 1.0f;
        mechanics.wheel_positions[2].v[2] = -1.0f;
        mechanics.spring_a = mechanics.spring_b = 1.0f;
        mechanics.damp_scale = 1.0f;
        crush_term = 1.0f;
        for (int k = 0; k < kUpgrade_kinds; k++) upgrade_maxima[k] = 5;
        SetCarSuspensionGeometry(this, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    }
};

// The globals the actions set, at their race-start values; a timer freeze
// of the test's own.
inline int gTest_timer_frozen = 0;
inline void ResetPowerupActionGlobals() {
    gPed_speed_factor = gPed_gravity_factor = 1.0f;
    gPed_switches = tPed_effect_switches{};
    gPed_switches.scale = {{1.0f, 1.0f, 1.0f}};
    gPed_switches.uniform_scale = 1.0f;
    gPed_switches.pitch = 1.0f;
    gOpponent_activity_factor = gCop_speed_factor = 1.0f;
    gGravity_multiplier = gDefault_gravity_multiplier;
    gCar_contact_factor = 0.0f;
    gRace_timing_flag = gInstant_handbrake = gSwapped_controls = 0;
    gPalette_cycling = gView_wobble_on = 0;
    gView_wobble_amplitude = 0.0f;
    gTest_timer_frozen = 0;
    gRace_events.timer_frozen = [] { return gTest_timer_frozen; };
    gRace_events.set_timer_frozen = [](int frozen) { gTest_timer_frozen = frozen; };
}

// A test of the power-ups: a table, the player's car, the globals and the
// race events put back after it.
class PowerupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_events_ = gRace_events;
        saved_self_ = gSelf_car_spec;
        gSelf_car_spec = &car_;
        gNet_mode = 0;
        saved_frame_ = {gFrame_start_time, gFrame_time, gLost_time};
        gFrame_start_time = 100000;
        gFrame_time = 40;
        gLost_time = 0;
        ResetPowerupActionGlobals();
    }
    void TearDown() override {
        ResetPowerupActionGlobals();
        gFrame_start_time = saved_frame_[0];
        gFrame_time = saved_frame_[1];
        gLost_time = saved_frame_[2];
        gRace_events = saved_events_;
        gSelf_car_spec = saved_self_;
        gNet_mode = 0;
    }
    PowerupTableForTest table_;
    PowerupCar car_;
    tRace_events saved_events_;
    tCar_spec* saved_self_ = nullptr;
    std::array<uint32_t, 3> saved_frame_{};
    // The game clock moves on.
    void Advance(uint32_t ms) { gFrame_start_time += ms; }
};

// What the actions may change: the car record whole and the globals they
// set, by name.
struct tPowerup_state {
    std::vector<uint8_t> car;
    std::vector<std::pair<std::string, float>> globals;
};

inline tPowerup_state PowerupStateOf(const tCar_spec* car) {
    tPowerup_state s;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(static_cast<const tCar_spec*>(car));
    s.car.assign(bytes, bytes + sizeof(tCar_spec));
    int frozen = gRace_events.timer_frozen != nullptr ? gRace_events.timer_frozen() : 0;
    s.globals = {
        {"gPed_speed_factor", gPed_speed_factor},           {"gPed_gravity_factor", gPed_gravity_factor},
        {"gPed_no_kill", (float)gPed_switches.no_kill},     {"gPed_attraction", (float)gPed_switches.attraction},
        {"gPed_freeze", (float)gPed_switches.freeze},       {"gPed_move_111", (float)gPed_switches.move_111},
        {"gPed_move_31", (float)gPed_switches.move_31},     {"gPed_move_112", (float)gPed_switches.move_112},
        {"gPed_exploding", (float)gPed_switches.exploding}, {"gPed_giblets", (float)gPed_switches.giblets},
        {"gPed_twitch_factor", gPed_switches.twitch},       {"gOpponent_activity_factor", gOpponent_activity_factor},
        {"gCop_speed_factor", gCop_speed_factor},           {"gGravity_multiplier", gGravity_multiplier},
        {"gCar_contact_factor", gCar_contact_factor},       {"gRace_timing_flag", (float)gRace_timing_flag},
        {"gInstant_handbrake", (float)gInstant_handbrake},  {"gSwapped_controls", (float)gSwapped_controls},
        {"gPalette_cycling", (float)gPalette_cycling},      {"gView_wobble_on", (float)gView_wobble_on},
        {"gView_wobble_amplitude", gView_wobble_amplitude}, {"timer frozen", (float)frozen},
    };
    return s;
}

// The names of what differs: "car" for the record, and each global.
inline std::vector<std::string> PowerupChanges(const tPowerup_state& a, const tPowerup_state& b) {
    std::vector<std::string> changed;
    if (a.car != b.car) changed.push_back("car");
    for (size_t i = 0; i < a.globals.size(); i++) {
        if (std::memcmp(&a.globals[i].second, &b.globals[i].second, sizeof(float)) != 0) {
            changed.push_back(a.globals[i].first);
        }
    }
    return changed;
}

// What a row did to the car and the world: after its got action, after one
// periodic step and after its lose action, each against the state before.
struct tRow_run {
    int got_result = 0;
    std::vector<std::string> after_got, after_periodic, after_lose;
};
inline tRow_run RunPowerupRow(tPowerup* p, tCar_spec* car) {
    tRow_run run;
    tPowerup_state before = PowerupStateOf(car);
    p->car = car;
    run.got_result = p->got_action != nullptr ? p->got_action(p, car) : PowerupNumber(p);
    run.after_got = PowerupChanges(before, PowerupStateOf(car));
    if (p->periodic_action != nullptr) p->periodic_action(p, 40);
    run.after_periodic = PowerupChanges(before, PowerupStateOf(car));
    if (p->lose_action != nullptr) p->lose_action(p, car);
    run.after_lose = PowerupChanges(before, PowerupStateOf(car));
    return run;
}

#endif
