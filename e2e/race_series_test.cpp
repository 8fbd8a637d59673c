// Five races back to back in one run of the game, each with its own car and
// skill level and its own way of ending: left by Ctrl+D, left through the
// in-race menu, wasted, timed out. Every frame's values
// stay sound (the status panel's opponent is one of the race's cars, its
// condition 0 to 100), the in-race menu leaves the race view as it found
// it, and what the game holds between races does not grow from the second
// race on. The child runs whole, so under the sanitizers its leaks count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cars/car.h"
#include "cars/car_damage.h"
#include "e2e/program_test_support.h"
#include "e2e/watched_game_test_support.h"
#include "frontend/frontend_internal.h"
#include "frontend/menus.h"
#include "game/depth_effects.h"
#include "game/game_hooks.h"
#include "game/race_loop.h"
#include "game/race_setup.h"
#include "game/status_panel.h"
#include "host/host.h"
#include "host/host_audio.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/material.h"
#include "kit/registry.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"
#include "race/race_info.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/powerups/tinted_polys.h"

namespace {

std::string Press(int ms, const char* key) {
    return "at " + std::to_string(ms) + " key down " + key + "\nat " + std::to_string(ms + 60) + " key up " + key +
           "\n";
}

enum tEnding { kCtrl_d, kIn_race_menu, kWasted, kTimed_out };

struct tRace_plan {
    int car;
    int skill;
    tEnding ending;
};
// Two of the demo's cars in turn and its three skill levels. A car's first
// race and the first wasted and timed-out endings fill caches for good (the
// car's simple colours' materials, the big head-up images), so the first two
// races bring what the later ones reuse.
const tRace_plan kPlans[] = {
    {0, 0, kWasted}, {1, 1, kTimed_out}, {0, 2, kIn_race_menu}, {1, 1, kCtrl_d}, {0, 0, kCtrl_d},
};
constexpr int kRace_count = 5;

// What the race view is made of: compared before and after the in-race menu.
struct tView_state {
    tDepth_effect effect;
    br_pixelmap* sky_map;
    int tints_shown;
    uint64_t materials;

    bool operator==(const tView_state& o) const {
        return effect.mode == o.effect.mode && effect.start == o.effect.start && effect.end == o.effect.end &&
               effect.sky_picture == o.effect.sky_picture && sky_map == o.sky_map && tints_shown == o.tints_shown &&
               materials == o.materials;
    }
};

void HashMaterial(br_material* m, void* user) {
    uint64_t& hash = *static_cast<uint64_t*>(user);
    const uint64_t values[] = {m->flags,
                               m->colour,
                               reinterpret_cast<uintptr_t>(m->colour_map),
                               m->fog_colour,
                               static_cast<uint64_t>(m->fog_min * 1000),
                               static_cast<uint64_t>(m->fog_max * 1000)};
    for (uint64_t v : values) {
        hash = (hash ^ v) * 1099511628211ull;
    }
}

tView_state ViewState() {
    tView_state state{gDepth_effect, gSky_material != nullptr ? gSky_material->colour_map : nullptr, 0,
                      1469598103934665603ull};
    for (int i = 0; i < kTinted_poly_count; i++) {
        state.tints_shown |= IsTintedPolyVisible(i) << i;
    }
    br_material* all[2000];
    int count = static_cast<int>(BrMaterialFindMany("*", all, 2000));
    for (int i = 0; i < count; i++) {
        HashMaterial(all[i], &state.materials);
    }
    return state;
}

struct tSeries {
    std::ofstream out;
    int race = -1;  // the race under way or last run
    int frame = 0;
    bool at_main = false;
    bool menu_seen = false;
    int menu_stage = 0;
    tView_state before_menu{};
    bool clock_cut = false;
    int outcome = -1;
};
constexpr int kEngine_hit = 15;
tSeries* gSeries = nullptr;

bool IsRaceCar(const tCar_spec* car) {
    if (car == gSelf_car_spec) {
        return true;
    }
    for (int i = 0; i < gRace_info.opponent_count && i < kMax_listed_opponents; i++) {
        if (gRace_info.opponents[i].car == car) {
            return true;
        }
    }
    return false;
}

void Note(const std::string& key, long value) { gSeries->out << key << "=" << value << std::endl; }
void NoteRace(const char* key, long value) { Note("race" + std::to_string(gSeries->race) + "." + key, value); }

void OnRaceStep(const char* step) {
    if (std::string(step) != "RaceEndTest") {
        return;
    }
    tSeries& s = *gSeries;
    if (s.at_main) {
        s.at_main = false;
        s.race++;
        s.frame = 0;
        s.menu_stage = 0;
        s.clock_cut = false;
        s.outcome = -2;
    }
    s.frame++;
    const tRace_plan& plan = kPlans[s.race];
    // Values a frame shows: the panel's opponent is one of this race's cars.
    if (gStatus_opponent != nullptr && !IsRaceCar(gStatus_opponent)) {
        NoteRace("foreign_status_car", s.frame);
        return;
    }
    for (const tCar_spec* car : {gStatus_opponent, gSelf_car_spec}) {
        int condition = car != nullptr ? CalcCarHealth(car) : 0;
        if (condition < 0 || condition > 100) {
            NoteRace("bad_condition", condition);
        }
    }
    if (s.frame == 10) {
        CycleTarget();
        NoteRace("target_chosen", gStatus_opponent != nullptr);
    }
    if (gRace_outcome != s.outcome) {
        s.outcome = gRace_outcome;
        NoteRace("outcome", gRace_outcome);
    }
    switch (plan.ending) {
    case kCtrl_d:
        if (s.frame == 150) {
            HostLoadInputScript(("at 0 key down LCTRL\n" + Press(50, "D") + "at 200 key up LCTRL\n").c_str());
        }
        break;
    case kIn_race_menu:
        if (s.frame == 60) {
            s.before_menu = ViewState();
            HostLoadInputScript((Press(0, "A") + Press(1500, "ESCAPE")).c_str());
            s.menu_stage = 1;
        } else if (s.menu_stage == 2) {
            NoteRace("view_kept", ViewState() == s.before_menu);
            NoteRace("depth_mode_kept", gDepth_effect.mode == s.before_menu.effect.mode);
            NoteRace("sky_kept", gDepth_effect.sky_picture == s.before_menu.effect.sky_picture);
            NoteRace("tints_kept", ViewState().tints_shown == s.before_menu.tints_shown);
            s.menu_stage = 3;
            s.frame = 100;
        } else if (s.menu_stage == 3 && s.frame == 150) {
            // Options again, and its first item abandons the race.
            HostLoadInputScript((Press(0, "A") + Press(1500, "RETURN")).c_str());
            s.menu_stage = 4;
        }
        break;
    case kWasted:
        // Hits to the engine through the impacts' own damage path (which
        // wastes a car whose engine is gone), one every ten frames once the
        // race is on, until the car is wasted.
        if (gCountdown == 0 && gRace_outcome == -1 && s.frame % 10 == 0) {
            ZorevuCarUnit(gSelf_car_spec, eUnit_engine, kEngine_hit);
        }
        break;
    case kTimed_out:
        // Five seconds on the clock once the countdown is over.
        if (!s.clock_cut && gCountdown == 0) {
            gRace_time_left = 5000;
            s.clock_cut = true;
        }
        break;
    }
}

// What the game holds between races, at Main.
void NoteHoldings() {
    tSeries& s = *gSeries;
    std::string at = "after" + std::to_string(s.race) + ".";
    Note(at + "blocks", BrMemBlockCount());
    Note(at + "maps", BrMapCount("*"));
    Note(at + "materials", BrMaterialCount("*"));
    Note(at + "models", BrModelCount("*"));
    Note(at + "tables", BrTableCount("*"));
    Note(at + "actors", BrActorCount(gRoot_actor));
    Note(at + "lights", BrLightEnabledCount());
    size_t mix_frames = 0;
    HostAudioNullOutput(&mix_frames);
    Note(at + "mix_frames", static_cast<long>(mix_frames));
}

void OnMenuFrame() {
    tSeries& s = *gSeries;
    tFrontend_menu* menu = gFrontend.menu;
    if (gFrontend.transition.countdown != 0) {
        return;
    }
    if (menu == &gOptions_menu && s.race >= 0 && s.menu_stage == 1 && !s.at_main) {
        s.menu_stage = 2;
        return;
    }
    if (menu != &gMain_menu || s.at_main) {
        return;
    }
    s.at_main = true;
    if (s.race >= 0) {
        NoteHoldings();
    }
    int next = s.race + 1;
    std::string script;
    if (next == kRace_count) {
        // Escape to Options (at Graphics), up twice to Quit game.
        script = Press(300, "ESCAPE") + Press(1500, "UP") + Press(1800, "UP") + Press(2200, "RETURN");
    } else {
        gProgress.chosen_car = kPlans[next].car;
        gSkill_level = kPlans[next].skill;
        ApplySkillLevelStartValues();
        // Start race; the first time newgame's OK begins the game.
        script = next == 0 ? Press(300, "RETURN") + Press(1700, "RETURN") : Press(300, "RETURN");
    }
    HostLoadInputScript(script.c_str());
}

[[noreturn]] void RunSeries(const std::string& folder) {
    static tSeries series;
    gSeries = &series;
    series.out.open(folder + "/series.txt");
    gRace_step_observer = OnRaceStep;
    gFrontend_frame_observer = OnMenuFrame;
    PlayWatchedGame(folder, nullptr);
}

TEST(RaceSeriesEndToEnd, FiveRacesInOneRunEachEndTheirWayAndLeaveNothingBehind) {
    if (const char* folder = std::getenv("RUCKSTORM_RACE_SERIES")) {
        RunSeries(folder);
    }
    TempFolder folder("rs_race_series");
    CopyDemoGame(folder);
    std::string output = folder.path() + "/run.out";
    // This test alone in a new run of the test program, leaks counted.
    pid_t pid = StartThisTestAlone("RaceSeriesEndToEnd.FiveRacesInOneRunEachEndTheirWayAndLeaveNothingBehind",
                                   "RUCKSTORM_RACE_SERIES", folder.path(), output, true);
    // Some 2,000 race frames: slow under the sanitizers.
    ASSERT_EQ(Wait(pid, 900), 0) << ReadWholeFile(output);
    std::string text = ReadWholeFile(folder.path() + "/series.txt");
    std::map<std::string, std::string> v = ReadRecord(folder.path() + "/series.txt");
    auto value = [&](const std::string& key) { return v.count(key) ? std::atoi(v[key].c_str()) : -999; };
    SCOPED_TRACE(ReadWholeFile(output).substr(0, 4000));
    for (int r = 0; r < kRace_count; r++) {
        SCOPED_TRACE("race " + std::to_string(r));
        std::string race = "race" + std::to_string(r) + ".";
        EXPECT_EQ(v.count(race + "foreign_status_car"), 0u) << v[race + "foreign_status_car"];
        EXPECT_EQ(v.count(race + "bad_condition"), 0u) << v[race + "bad_condition"];
        EXPECT_EQ(value(race + "target_chosen"), 1);
        EXPECT_NE(v.count("after" + std::to_string(r) + ".blocks"), 0u) << "back at Main";
    }
    EXPECT_EQ(value("race0.outcome"), 6) << "wasted";
    EXPECT_EQ(value("race1.outcome"), 5) << "timed out";
    EXPECT_EQ(value("race2.view_kept"), 1);
    EXPECT_EQ(value("race2.sky_kept"), 1);
    EXPECT_EQ(value("race2.tints_kept"), 1);
    EXPECT_EQ(value("race3.outcome"), -1);
    // The headless run keeps none of its mix in memory.
    EXPECT_EQ(value("after4.mix_frames"), 0);
    // From the second race on, nothing piles up between races.
    for (const char* what : {"blocks", "maps", "materials", "models", "tables", "actors", "lights"}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(value(std::string("after4.") + what), value(std::string("after1.") + what));
    }
}

}  // namespace
