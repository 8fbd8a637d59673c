// The car loader: every line of a car file into its field, refusals of bad
// files, the grip terms and the demo cars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "cars/car_file_reader.h"
#include "cars/cars_test_support.h"
#include "cars/crush.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/platform_test_support.h"
#include "race/general_tables.h"
#include "race/race_state.h"

namespace {

// A car file with a distinct value on every line read.
const char* const kFixture = R"(@ FIXCAR.TXT: a test car
VERSION 1
BOY
FIXCAR.TXT
1.25
a line passed over
cockpit lines an opponent skips
END OF DRIVABLE STUFF
3, 4, 5
stealworthy
0
0
1
x>0.25&z<0.75
2
lf_wheel 0.5
engine 1.5
0
0
1
none
1
rr_brake 2.5
NAMEONE NAMETWO NAMETHREE
1
17.5
FIXCAR.CRU
models end
2
3
-4
1, 2, 3, 4
5, 6, 7, 8
9, 10
11, -12
13, 14, 15, 16
17, 18, 19, -20
0.125
0.25
funks
END OF FUNK
grooves
END OF GROOVE
START OF MECHANICS STUFF
8.0
0.75
1.5
4
200.0
0.3
line a
line b
line c
line d
0.0, 0.1, 0.05
2.25
0.6, 0.4, 1.4
55.0
4
0
rear right
RRWHEEL.ACT
0.3, -0.1, 0.45
0
0
0.06
1.1
0.7
61, 52
0.65
0.021
1
rear left
RLWHEEL.ACT
-0.3, -0.1, 0.45
0
0
0.06
1.15
0.72
61, 52
0.65
0.021
2
front left
FLWHEEL.ACT
-0.3, -0.1, -0.45
1
0
0.04
1.2
0.75
63, 40
0.9
0.017
3
front right
FRWHEEL.ACT
0, 0, 0
1
0
0.04
1.3
0.8
63, 40
0.9
0.017
1
box
-0.3, -0.2, -0.7
0.3, 0.2, 0.7
0
shrapnel
2
255, 0, 0
0, 255, 0
0
5
0
0
0
0
0
0
0
0
0
0
CAMERA_POSITIONS
0.1, 0.2, 0.3
0.4, 0.5, 0.6
END
)";

// Lengths in a car file times this give the physics lengths the tests expect, for example a wheel
// at z 0.45 stands at 3.105. The body's mass, inertia and centre of mass are expected in file
// units, without it.
const float kPhys = 6.9f;

// Each test writes a car folder, often with one edit to the fixture text, loads it and then checks
// either the record or the fatal message. The refusal tests load into a local record and clear the
// loading slots by hand. The tests of good files use car_.
class CarLoaderTest : public CarTest {
  protected:
    // Sets up what a load needs: the models, the car file and the cockpit resolution file, whose
    // name goes into a global. A later call with other text overwrites the car file, which is how
    // the looping tests move from case to case.
    void WriteFixture(const std::string& text) {
        WriteCarModels("FIXCAR", true);
        Write("CARS/FIXCAR/FIXCAR.TXT", text);
        Write("CARS/64X48X8/RESDATA.TXT", "@ cockpit\n");
        std::snprintf(gPlayer_car_resolution_file, sizeof(gPlayer_car_resolution_file), "RESDATA.TXT");
    }
    // Replaces the first place where from stands as whole lines; from may span several lines. It
    // needs a line break on both sides, so the very first line of the text cannot be matched. If
    // from is absent the test is marked failed and the text comes back unchanged.
    static std::string Replace(std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find("\n" + from + "\n");
        EXPECT_NE(at, std::string::npos) << from;
        // The match starts at the line break before from, hence at + 1; both surrounding breaks
        // stay, so the edit cannot join neighbouring lines.
        return at == std::string::npos ? text : text.replace(at + 1, from.size(), to);
    }
    static int LineOf(const std::string& text, const std::string& line, int occurrence) {
        std::istringstream in(text);
        std::string l;
        for (int n = 1; std::getline(in, l); n++) {
            if (l == line && --occurrence == 0) {
                return n;
            }
        }
        return -1;
    }
    // Loads FIXCAR.TXT of the text with a crush data file and a body model
    // of copies boxes: the fatal message, "" when it loaded (then disposed).
    std::string LoadCrushCar(const std::string& car_text, const std::string& crush_text, int copies) {
        WriteFixture(car_text);
        // The path Write returns, cut at its last slash, is the car's folder, where the models are
        // saved too.
        std::string dir = Write("CARS/FIXCAR/FIXCAR.CRU", crush_text);
        dir = dir.substr(0, dir.rfind('/'));
        // Each box has 8 vertices, so copies sets the body's vertex count: 2 give 16, 128 give
        // 1024. The wheels need models of their own because the fixture names their actors.
        std::vector<br_model*> models = {Box("FIXCAR", 0.6f, 0.4f, 1.4f, copies), Box("FIXCAR.1", 0.6f, 0.4f, 1.4f, 1)};
        for (const char* w : {"FLWHEEL", "FRWHEEL", "RLWHEEL", "RRWHEEL"})
            models.push_back(Box(w, 0.1f, 0.2f, 0.2f, 1));
        // This has to follow WriteFixture, so that these models are the ones in FIXCAR.DAT when
        // the car is loaded. The copies in memory can be freed once they are saved.
        EXPECT_EQ(BrModelSaveMany((dir + "/FIXCAR.DAT").c_str(), models.data(), (br_uint32)models.size()),
                  models.size());
        for (br_model* m : models) BrModelFree(m);
        tCar_spec car{};
        std::string message = FatalMessage([&] { LoadCar("FIXCAR.TXT", eDriver_oppo, &car, 1, "X", &space_); });
        // Only a completely loaded car is disposed; a record abandoned by a fatal error may be
        // half filled. The slots and the storage space are emptied in both cases, so the next call
        // starts afresh.
        if (message.empty()) {
            DisposeCar(&car, 1);
        }
        ClearCarLoadingSlots();
        EmptyStorageSpace(&space_);
        return message;
    }
    // The record for loads that should succeed. As a member it outlives the test body, unlike the
    // local records of the refusal tests.
    tCar_spec car_{};
};

// Loads the unedited fixture as an opponent and follows it from top to bottom. Because values
// differ from line to line, a line skipped or read twice shows up as wrong values in the fields
// after it.
TEST_F(CarLoaderTest, EveryLineLandsInItsField) {
    WriteFixture(kFixture);
    // Levels become 1, 2, 3 and ceilings 5, 6, 7, so a mix-up of the two arrays or of their
    // indices would show. The car is an opponent's, yet it is expected to receive these values.
    for (int k = 0; k < 3; k++) {
        gPlayer_upgrade_level[k] = 1 + k;
        gPlayer_upgrade_ceiling[k] = 5 + k;
    }
    kit_test::DiagCapture diag;
    Load("FIXCAR.TXT", eDriver_oppo, &car_, 7);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(diag.Warnings().empty()) << diag.Warnings().front();
    // Slot 0 is the player's, so this first opponent gets slot 1 and a base of 36. The file's 3 is
    // then stored as 39, while -4 stays -4.
    const int base = 36 * car_.anim_slot;
    EXPECT_EQ(car_.anim_slot, 1);
    EXPECT_EQ(car_.index, 7);
    EXPECT_EQ(car_.driver, eDriver_oppo);
    EXPECT_EQ(car_.driver_sex, 0);
    EXPECT_STREQ(car_.name, "FIXCAR.TXT");
    EXPECT_STREQ(car_.driver_name, "Tester");
    EXPECT_FLOAT_EQ(car_.crush_term, 1.25f);
    EXPECT_EQ(car_.diz_revs, 8000);
    EXPECT_EQ(car_.grid_values[0], 3);
    EXPECT_EQ(car_.grid_values[2], 5);
    EXPECT_EQ(car_.stealworthy, 1);
    EXPECT_EQ(car_.physics_on, 1);
    EXPECT_EQ(car_.is_not_player, 1);
    EXPECT_EQ(car_.step_time_override, -1);
    EXPECT_EQ(car_.upgrade_levels[2], 3);
    EXPECT_EQ(car_.upgrade_maxima[0], 5);
    // Damage clauses.
    EXPECT_EQ(car_.zorevu_clauses[0].count, 0);
    ASSERT_EQ(car_.zorevu_clauses[2].count, 1);
    const tZorevu_clause& clause = car_.zorevu_clauses[2].clauses[0];
    ASSERT_EQ(clause.condition_count, 2);
    // The condition text x>0.25&z<0.75 splits at the & into two conditions. Axes x and z are
    // stored as 0 and 2, and the operator as 1 for > and 0 for <.
    EXPECT_EQ(clause.conditions[0].axis, 0);
    EXPECT_EQ(clause.conditions[0].operator_, 1);
    EXPECT_FLOAT_EQ(clause.conditions[0].value, 0.25f);
    EXPECT_EQ(clause.conditions[1].axis, 2);
    EXPECT_EQ(clause.conditions[1].operator_, 0);
    EXPECT_FLOAT_EQ(clause.conditions[1].value, 0.75f);
    ASSERT_EQ(clause.effect_count, 2);
    EXPECT_EQ(clause.effects[0].unit, eUnit_lf_wheel);
    EXPECT_FLOAT_EQ(clause.effects[0].weight, 0.5f);
    EXPECT_EQ(clause.effects[1].unit, eUnit_engine);
    EXPECT_FLOAT_EQ(clause.effects[1].weight, 1.5f);
    ASSERT_EQ(car_.zorevu_clauses[5].count, 1);
    // The word none stands for a clause without conditions; its effects are still read.
    EXPECT_EQ(car_.zorevu_clauses[5].clauses[0].condition_count, 0);
    EXPECT_EQ(car_.zorevu_clauses[5].clauses[0].effects[0].unit, eUnit_rr_brake);
    EXPECT_STREQ(car_.extra_names[1], "NAMETWO");
    // Models and detail levels.
    EXPECT_EQ(car_.detail_level_count, 2);
    EXPECT_FLOAT_EQ(car_.detail_distances[0], 0.0f);
    EXPECT_FLOAT_EQ(car_.detail_distances[1], 17.5f);
    ASSERT_NE(car_.car_model_actor, nullptr);
    EXPECT_EQ(car_.car_model_actor->parent, car_.car_master_actor);
    EXPECT_EQ(car_.car_master_actor->parent, gNon_track_actor);
    // The user word is untyped, so the cast relies on the loader having hung a detail list on this
    // actor. The ASSERTs stop the test before a null list or model is read.
    auto* list = static_cast<tCar_detail_list*>(car_.car_model_actor->user);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->models[0], nullptr);
    ASSERT_NE(list->models[1], nullptr);
    EXPECT_STREQ(list->models[0]->identifier, "FIXCAR");
    EXPECT_STREQ(list->models[1]->identifier, "FIXCAR.1");
    EXPECT_EQ(car_.car_main_model_actor->model, list->models[0]);
    EXPECT_EQ(car_.shell_model, nullptr);
    for (int i = 0; i < 4; i++) {
        EXPECT_NE(car_.wheel_actors[i], nullptr) << i;
    }
    EXPECT_EQ(car_.wheel_actors[4], nullptr);
    ASSERT_NE(car_.car_master_actor->material, nullptr);
    // Animations, offset by the slot's base when not negative.
    EXPECT_EQ(car_.anim_count, 2);
    EXPECT_EQ(car_.anim_steer[0], 3 + base);
    EXPECT_EQ(car_.anim_steer[1], -4);
    EXPECT_EQ(car_.anim_wheel_a[3], 4 + base);
    EXPECT_EQ(car_.anim_wheel_b[0], 5 + base);
    EXPECT_EQ(car_.anim_extra_a[1], 10 + base);
    EXPECT_EQ(car_.anim_extra_b[1], -12);
    EXPECT_EQ(car_.anim_driven_spin[2], 15 + base);
    EXPECT_EQ(car_.anim_free_spin[3], -20);
    // Circumference is 2 x pi x radius: the driven radius 0.125 gives about 0.785 and the free
    // radius 0.25 about 1.571. The driven radius is used again for rear_wheel_radius below.
    EXPECT_FLOAT_EQ(car_.driven_wheel_circumference, 6.2831855f * 0.125f);
    EXPECT_FLOAT_EQ(car_.free_wheel_circumference, 6.2831855f * 0.25f);
    // Mechanics.
    const tCar_mechanics& m = car_.mechanics;
    const float mass = 2.25f;
    // The factor is 1 / 6.9, so the turning circle is converted to physics units before it is
    // inverted: 1 / (8 x 6.9) is about 0.0181. This division is why a circle of 0 must be refused.
    EXPECT_FLOAT_EQ(m.diz_curvature, 1.0f / 8.0f * 0.14492753f);
    // Both brake terms grow with the mass: 0.75 x 2.25 x 12 = 20.25 and 1.5 x 2.25 x 12 = 40.5.
    EXPECT_FLOAT_EQ(m.brake_force_base, 0.75f * mass * 12.0f);
    EXPECT_FLOAT_EQ(m.brake_force_rate, 1.5f * mass * 12.0f);
    EXPECT_EQ(m.gear_count, 4);
    // The speed of 200 is divided by the gear count, here 4, so a car with no gears has to be
    // refused before this is worked out. The result is about 0.0037.
    EXPECT_FLOAT_EQ(m.speed_per_rev, 200.0f * 0.44444445f / 4.0f * 0.00016666666f);
    EXPECT_FLOAT_EQ(m.engine_inertia_factor, mass * 0.3f * 4.0f);
    EXPECT_FLOAT_EQ(m.downforce_speed, 55.0f);
    ASSERT_NE(car_.body, nullptr);
    EXPECT_EQ(car_.body->owner, &car_);
    EXPECT_EQ(car_.body->owner_kind, 1);
    EXPECT_FLOAT_EQ(car_.body->mass, mass);
    EXPECT_FLOAT_EQ(car_.body->inertia.v[0], mass * (0.4f * 0.4f + 1.4f * 1.4f) * 0.083333336f);
    EXPECT_FLOAT_EQ(car_.body->object_friction_adjust, 0.4f);
    // The body keeps the centre of mass in file units, while cmpos holds it times 6.9. Code that
    // combines the two must convert one of them.
    EXPECT_FLOAT_EQ(car_.body->centre_of_mass.v[2], 0.05f);
    EXPECT_FLOAT_EQ(car_.cmpos.v[1], 0.1f * kPhys);
    // The fixture's box shape reaches down to y -0.2; raised by 0.01 and scaled, that gives
    // -1.311.
    EXPECT_FLOAT_EQ(m.ride_height, (-0.2f + 0.01f) * kPhys);
    // Slots by (front ? 2 : 0) + (x > 0 ? 1 : 0); the last block's place
    // comes from its wheel actor.
    const float places[4][2] = {{-0.3f, 0.45f}, {0.3f, 0.45f}, {-0.3f, -0.45f}, {0.3f, -0.45f}};
    for (int slot = 0; slot < 4; slot++) {
        EXPECT_FLOAT_EQ(m.wheel_positions[slot].v[0], places[slot][0] * kPhys) << slot;
        // The y of all four wheels is the ride height; the -0.1 written in the wheel blocks is not
        // used here.
        EXPECT_FLOAT_EQ(m.wheel_positions[slot].v[1], m.ride_height) << slot;
        EXPECT_FLOAT_EQ(m.wheel_positions[slot].v[2], places[slot][1] * kPhys) << slot;
    }
    // Axle data as written; W2 and W3 of the last block.
    EXPECT_FLOAT_EQ(m.front.w1, 0.04f);
    EXPECT_FLOAT_EQ(m.rear.w1, 0.06f);
    EXPECT_FLOAT_EQ(m.spring_a, 0.04f);
    EXPECT_FLOAT_EQ(m.spring_b, 0.06f);
    EXPECT_FLOAT_EQ(m.damp_scale, 1.3f);
    // The rear axle's own blocks write 0.7 and 0.72, but the value expected is 0.8 from the front
    // right block, which is read last. Reordering the wheel blocks would therefore change it.
    EXPECT_FLOAT_EQ(m.rear.w3, 0.8f);
    EXPECT_FLOAT_EQ(m.front.p, 63.0f);
    // The front blocks write 40 here, and 0.9 for W4, yet both front fields are expected to be 0.
    // Only the rear keeps these two values.
    EXPECT_FLOAT_EQ(m.front.q, 0.0f);
    EXPECT_FLOAT_EQ(m.rear.p, 61.0f);
    EXPECT_FLOAT_EQ(m.rear.q, 52.0f);
    EXPECT_FLOAT_EQ(m.rear.w4, 0.65f);
    EXPECT_FLOAT_EQ(m.front.w4, 0.0f);
    EXPECT_FLOAT_EQ(m.front.w5, 0.017f);
    EXPECT_FLOAT_EQ(m.rear.w5, 0.021f);
    EXPECT_FLOAT_EQ(m.slide_factor, 0.65f);
    EXPECT_FLOAT_EQ(m.rear_wheel_radius, 0.125f * kPhys);
    // Shrapnel, smoke points, cameras.
    EXPECT_EQ(car_.shrapnel_material_count, 2);
    EXPECT_NE(car_.shrapnel_materials[1], nullptr);
    EXPECT_EQ(car_.smoke_points[0], 0);
    // The file's 5 is checked only for being stored as something other than 0, because the stored
    // form need not equal the number written.
    EXPECT_NE(car_.smoke_points[1], 0);
    EXPECT_FLOAT_EQ(car_.camera_positions[1].v[2], 0.6f);
    EXPECT_FLOAT_EQ(car_.ped_radius_squared, 0.0f);
    // The global that points at the car during a load must be null again afterwards, and the
    // finished car is entered under its animation slot.
    EXPECT_EQ(gCar_being_loaded, nullptr);
    EXPECT_EQ(gLoaded_cars[1], &car_);
}

// Calls the derivation directly on a record that holds only the inputs it needs, so the expected
// numbers can be worked out by hand without a car file.
TEST_F(CarLoaderTest, GripTermsFollowTheAxleLoads) {
    tCar_mechanics m{};
    // Front axle at z -3, rear at +3 (physics units); centre of mass 1
    // behind the middle: the rear carries 2/3 of the mass.
    m.wheel_positions[2].v[2] = -3.0f;
    m.wheel_positions[0].v[2] = 3.0f;
    // The centre of mass is in file units but the wheel positions are in physics units, so 1 / 6.9
    // here means z = 1. The rear share is (-3 - 1) / (-3 - 3) = 2/3 and the front share (1 - 3) /
    // (-3 - 3) = 1/3.
    m.centre_of_mass.v[2] = 1.0f / 6.9f;
    m.front.p = 45.0f;
    m.rear.p = 60.0f;
    m.rear.q = 30.0f;
    m.rear.w4 = 0.6f;
    m.front.w5 = 0.01f;
    m.rear.w5 = 0.02f;
    const float mass = 3.0f;
    DeriveGripTerms(&m, mass, 0.2f);
    auto mu = [](float degrees) { return std::tan(degrees * 0.017444444f) / 4.0f; };
    // A rear wheel carries 5 x 3 x 2/3 = 10. With mu(60) about 0.432 the grip is 0.432 x sqrt(10),
    // about 1.37, and the limit at that load is about 4.32.
    EXPECT_NEAR(m.rear_grip, mu(60) * std::sqrt(2.0f / 3.0f * 5 * mass), 1e-5);
    EXPECT_NEAR(m.rear_grip_free, mu(30) * std::sqrt(2.0f / 3.0f * 5 * mass), 1e-5);
    EXPECT_NEAR(m.front_grip, mu(45) * std::sqrt(1.0f / 3.0f * 5 * mass), 1e-5);
    // At the static load of a wheel the limit grip x sqrt(load) is mu x load.
    float rear_load = 5 * mass * 2.0f / 3.0f;
    EXPECT_NEAR(m.rear_grip * std::sqrt(rear_load), mu(60) * rear_load, 1e-4);
    EXPECT_FLOAT_EQ(m.slide_factor, 0.6f);
    EXPECT_FLOAT_EQ(m.front_rolling_resistance, 0.01f);
    EXPECT_FLOAT_EQ(m.rear_rolling_resistance, 0.02f);
    EXPECT_FLOAT_EQ(m.rear_wheel_radius, 0.2f * 6.9f);
    // Four times the mass doubles every grip term.
    tCar_mechanics heavy = m;
    // Works on a copy so that m keeps the grips of the lighter car for comparison. The factor is 2
    // because the mass stands under the square root.
    DeriveGripTerms(&heavy, 4 * mass, 0.2f);
    EXPECT_NEAR(heavy.rear_grip, 2 * m.rear_grip, 1e-5);
    EXPECT_NEAR(heavy.front_grip, 2 * m.front_grip, 1e-5);
}

// Each case spoils one place in the fixture and expects the load to stop with a message that names
// the car file and the right line, so that whoever edits the file can find the mistake.
TEST_F(CarLoaderTest, BadFilesNameTheFileAndLine) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        int named;  // the line the message names, counted from the first line replaced
    };
    // The from texts take in neighbouring lines where a value alone, such as 2 or 0, would match
    // too early. Some faults are noticed only after a whole wheel block is read: a slot taken
    // twice is named 8 lines after the place, at the block's last line, and a zero wheelbase 20
    // lines after the front left place, at the end of the last block.
    const Case cases[] = {
        {"name too long for its field", "NAMEONE NAMETWO NAMETHREE", "NAMEONE NAMETWOISFARTOOLONG NAMETHREE", 0},
        {"anim count above 6", "2\n3\n-4", "7\n3\n-4", 0},
        {"shrapnel count above 10", "shrapnel\n2", "shrapnel\n11", 1},
        {"effect count above 4", "x>0.25&z<0.75\n2", "x>0.25&z<0.75\n5", 1},
        {"negative clause count", "0\n0\n1\nx>0.25&z<0.75", "0\n-1\n1\nx>0.25&z<0.75", 1},
        {"mass 0", "2.25", "0", 0},
        {"no gears", "4\n200.0", "0\n200.0", 0},
        {"a spring of 0", "0.06\n1.1", "0\n1.1", 0},
        {"a turning circle of 0", "8.0", "0.0", 0},
        {"a wheel slot twice", "-0.3, -0.1, 0.45", "0.3, -0.1, 0.45", 8},
        {"a wheelbase of 0", "-0.3, -0.1, -0.45", "-0.3, -0.1, 0.45", 20},
        {"a sliding share of 1", "0.65\n0.021\n1", "1.0\n0.021\n1", 1},
        {"a crush file outside the folder", "FIXCAR.CRU", "..\\..\\SECRET.CRU", 0},
        {"a crush file in another folder", "FIXCAR.CRU", "SUB\\X.CRU", 0},
        {"an unknown damage unit", "engine 1.5", "engin 1.5", -1},
        {"a negative fragility", "1.25", "-0.7", 0},
        {"a fragility of 0", "1.25", "0", 0},
        {"a clause weight that is no number", "engine 1.5", "engine x1.5", 0},
        {"a clause weight past the float range", "engine 1.5", "engine 1e999", 0},
        {"a clause weight not a number", "rr_brake 2.5", "rr_brake nan", 0},
        {"a condition value that is no number", "x>0.25&z<0.75", "x>0.25&z<oops", 0},
        {"an infinite condition value", "x>0.25&z<0.75", "x>inf&z<0.75", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t at = std::string(kFixture).find("\n" + std::string(c.from) + "\n");
        ASSERT_NE(at, std::string::npos);
        std::string text = Replace(kFixture, c.from, c.to);
        WriteFixture(text);
        int line = 2 + (int)std::count(text.begin(), text.begin() + (long)at, '\n') + c.named;
        tCar_spec car{};
        std::string message = FatalMessage([&] { LoadCar("FIXCAR.TXT", eDriver_oppo, &car, 1, "X", &space_); });
        // A negative named marks the case whose message gives the unknown word instead of the file
        // and line.
        if (c.named < 0) {
            EXPECT_EQ(message, "Unknown damage type 'engin'");
        } else {
            EXPECT_NE(message.find("FIXCAR.TXT (line " + std::to_string(line) + ")"), std::string::npos) << message;
        }
        // A load that failed may already have taken a slot, so they are all freed before the next
        // case.
        ClearCarLoadingSlots();
    }
    // Lines ended by CR LF, with blank lines, are counted the same way.
    std::string text = Replace(kFixture, "2.25", "0");
    size_t at = text.find("\n0\n0.6, 0.4, 1.4");
    // The final 2 is for the two lines inserted below ahead of BOY, one empty and one of spaces:
    // the reader passes over them but must still count them.
    int line = 2 + (int)std::count(text.begin(), text.begin() + (long)at, '\n') + 2;
    std::string crlf;
    for (char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    size_t blank = crlf.find("BOY");
    // Inserted after the conversion, so the blank lines already carry their own CR LF and do not
    // get a second CR.
    crlf.insert(blank, "\r\n   \r\n");
    WriteFixture(crlf);
    tCar_spec car{};
    std::string message = FatalMessage([&] { LoadCar("FIXCAR.TXT", eDriver_oppo, &car, 1, "X", &space_); });
    EXPECT_NE(message.find("FIXCAR.TXT (line " + std::to_string(line) + ")"), std::string::npos) << message;
}

TEST_F(CarLoaderTest, ATruncatedFileIsAFatalErrorWhereverItEnds) {
    std::string whole = kFixture;
    size_t cameras = whole.find("CAMERA_POSITIONS");
    int cuts = 0;
    // Walks the line ends before the camera section and tries every third one. The cut keeps its
    // line break, so the last line is whole and the failure comes from the missing lines, not from
    // half a value.
    for (size_t at = whole.find('\n'); at < cameras; at = whole.find('\n', at + 1)) {
        if (++cuts % 3 != 0) {
            continue;
        }
        // The trace shows the last line kept, which tells where the file was cut.
        SCOPED_TRACE(whole.substr(0, at).substr(whole.substr(0, at).rfind('\n') + 1));
        WriteFixture(whole.substr(0, at + 1));
        tCar_spec car{};
        EXPECT_NE(FatalMessage([&] { LoadCar("FIXCAR.TXT", eDriver_oppo, &car, 1, "X", &space_); }), "");
        ClearCarLoadingSlots();
    }
}

// The file on disk is good, so the refusal must come from the name alone: a path separator of
// either kind, a drive colon, or nothing before the extension, which would leave no folder name.
TEST_F(CarLoaderTest, CarFileNamesThatLeaveTheFolderAreRefused) {
    WriteFixture(kFixture);
    for (const char* name : {"..\\FIXCAR.TXT", "CARS\\FIXCAR.TXT", "../FIXCAR.TXT", "C:FIXCAR.TXT", ".TXT"}) {
        SCOPED_TRACE(name);
        tCar_spec car{};
        std::string message = FatalMessage([&] { LoadCar(name, eDriver_oppo, &car, 1, "X", &space_); });
        EXPECT_NE(message.find("is corrupted"), std::string::npos) << message;
    }
}

TEST_F(CarLoaderTest, AVersionZeroFileSkipsToTheMechanics) {
    // No VERSION line and no sex line: the first line is the name (its case
    // aside); no crush file line; the old crush comment is skipped.
    std::string text = Replace(kFixture, "VERSION 1\nBOY\nFIXCAR.TXT", "fixcar.txt");
    // With no version line there is no crush file line either. Were it left in, it would be read
    // in place of the line that follows, so the fixture has to drop it.
    text = Replace(text, "FIXCAR.CRU\nmodels end", "models end");
    text = Replace(text, "END OF GROOVE\nSTART OF MECHANICS STUFF",
                   "END OF GROOVE\nold crush\ndata\nSTART OF MECHANICS STUFF");
    WriteFixture(text);
    Load("FIXCAR.TXT", eDriver_oppo, &car_);
    EXPECT_STREQ(car_.name, "fixcar.txt");
    EXPECT_EQ(car_.driver_sex, 0);
    // The value right after the name, and the mass beyond the skipped comment, show that the
    // reader is still in step with the file.
    EXPECT_FLOAT_EQ(car_.crush_term, 1.25f);
    EXPECT_FLOAT_EQ(car_.body->mass, 2.25f);

    // The skip ends only at the complete marker line; a shortened one does not count, so the
    // search fails. A local record is used because car_ still holds the first car.
    WriteFixture(Replace(text, "START OF MECHANICS STUFF", "START OF MECHANICS"));
    tCar_spec car{};
    EXPECT_EQ(FatalMessage([&] { LoadCar("FIXCAR.TXT", eDriver_oppo, &car, 1, "X", &space_); }),
              "Can't find old end of crush data comment");
}

TEST_F(CarLoaderTest, TheNameLineMustNameTheFile) {
    // Only a whole line matches, so the opening comment that also mentions FIXCAR.TXT is left
    // alone and the name line is the one changed.
    WriteFixture(Replace(kFixture, "FIXCAR.TXT", "OTHER.TXT"));
    tCar_spec car{};
    EXPECT_EQ(FatalMessage([&] { LoadCar("FIXCAR.TXT", eDriver_oppo, &car, 1, "", &space_); }),
              "File FIXCAR.TXT is corrupted");
}

TEST_F(CarLoaderTest, AnEmptyDriverNameIsX) {
    WriteFixture(Replace(kFixture, "BOY", "GIRL"));
    // Load is bypassed here because it supplies a driver name of its own, so the car is entered in
    // the list of loaded cars by hand, with its index 1.
    loaded_.push_back({&car_, 1});
    LoadCar("FIXCAR.TXT", eDriver_oppo, &car_, 1, "", &space_);
    EXPECT_STREQ(car_.driver_name, "X");
    EXPECT_EQ(car_.driver_sex, 1);
    // A cockpit field an opponent's loading never touches.
    EXPECT_EQ(car_.cockpit_positions.left[1], 0);
    EXPECT_EQ(car_.cockpit_images.panel, nullptr);
}

}  // namespace

namespace {

// The crush data a car file names is checked against the car's models.
TEST_F(CarLoaderTest, CrushDataThatDoesNotFitTheModelsIsFatalNamingTheFile) {
    const std::string head = "VERSION 4\n0\n0\n0\n0\n0\n0\n1.0\n-0.3\n0.3\n1.0\n0.1\n0, 0, 0\n1\nFIXCAR.ACT\nnormal\n";
    // Two boxes have 16 vertices, numbered 0 to 15, so 16 is the first index beyond the model. The
    // limit of 1024 is inclusive: 129 boxes make 1032 and are refused, while the last case's 128
    // make exactly 1024 and load.
    const struct {
        std::string entry;
        int copies;  // of the body's box (8 vertices each)
        const char* message;
    } cases[] = {
        {"boring\n0\n", 129, "Model 'FIXCAR' of car 'FIXCAR.TXT' has more than 1024 vertices to crush"},
        {"flap\n1\n2\n99\n0\nnormal\nbox\n0\n", 2,
         "A hinge vertex beyond its model (crush data file 'FIXCAR.CRU', entry 'fixcar.act')"},
        {"detach\nnormal\njoint_index\n16\nbox\n0\n", 2, "A joint vertex beyond its model"},
        {"detach\nnormal\nnormal\npoly\n2\n3\n17\n0\n", 2, "A sample vertex beyond its model"},
        {"boring\n0\n", 128, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string message = LoadCrushCar(kFixture, head + c.entry, c.copies);
        if (c.message[0] == 0) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

// The network's crush-state record counts a car's crush points in a byte
// and reads 4 or fewer as a split car's: a car with crush data and 4 or
// fewer points, or 256 or more counting the 8 a bend adds to each shape,
// is refused naming its car file.
TEST_F(CarLoaderTest, ACarWithTooFewOrTooManyCrushPointsIsRefused) {
    // The entry count is 0, so this data is valid for any model and only the number of points can
    // cause a refusal.
    const std::string crush = "VERSION 4\n0\n0\n0\n0\n0\n0\n1.0\n-0.3\n0.3\n1.0\n0.1\n0, 0, 0\n0\n";
    const std::string one_box = "\n1\nbox\n-0.3, -0.2, -0.7\n0.3, 0.2, 0.7\n";
    auto boxes = [](int n) {
        std::string text = "\n" + std::to_string(n) + "\n";
        for (int i = 0; i < n; i++) text += "box\n-0.3, -0.2, -0.7\n0.3, 0.2, 0.7\n";
        return text;
    };
    // With bends a box counts 8 + 8 = 16 points, so 15 boxes reach 240 and fit, while 16 reach
    // 256, one more than a byte holds. The polyhedron's 4 points are the highest count still too
    // few.
    const struct {
        const char* name;
        std::string shapes;
        bool refused;
    } cases[] = {
        {"one box of 8", one_box, false},
        {"a polyhedron of 4", "\n1\npolyhedron\n4\n-1, -1, -1\n3, -1, -1\n-1, 3, -1\n-1, -1, 3\n", true},
        {"15 boxes: 240 with bends", boxes(15), false},
        {"16 boxes: 256 with bends", boxes(16), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = kFixture;
        size_t at = text.find(one_box);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, one_box.size(), c.shapes);
        std::string message = LoadCrushCar(text, crush, 2);
        if (c.refused) {
            EXPECT_NE(message.find("FIXCAR.TXT"), std::string::npos) << message;
            EXPECT_NE(message.find("crush points"), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, "");
        }
    }
}

}  // namespace

namespace {

// Names vertices for a wheel that comes off and for one that hangs on a hinge, then checks what
// the loader works out from them and the wheel models.
TEST_F(CarLoaderTest, CrushBitsFindTheirCornersAndParentVertices) {
    WriteFixture(kFixture);
    Write("CARS/FIXCAR/FIXCAR.CRU",
          "VERSION 4\n0\n0\n0\n0\n0\n0\n1.0\n-0.3\n0.3\n1.0\n0.1\n0, 0, 0\n2\n"
          "FLWHEEL.ACT\nnormal\ndetach\nnormal\njoint_index\n5\nbox\n0\n"
          "FRWHEEL.ACT\nnormal\nflap\n0\n4\n2\n2\nnormal\nbox\n0\n");
    Load("FIXCAR.TXT", eDriver_oppo, &car_);
    // Wheel actors are numbered differently from the mechanics slots: actor 0 is the front left
    // wheel and 1 the front right, whereas slots 0 and 1 are the rear wheels.
    auto entry = [&](int w) { return static_cast<tCar_detail_list*>(car_.wheel_actors[w]->user)->crush_entry; };
    tDetachable_bit* bit = entry(0)->detachable_bit;
    ASSERT_NE(bit, nullptr);
    // The file's joint vertex stays; the corner is the box corner at it
    // (vertex 5 of a box: x maximum, y minimum, z maximum).
    EXPECT_EQ(bit->joint_vertex, 5);
    EXPECT_EQ(bit->corner, 5);
    EXPECT_EQ(bit->car, &car_);
    tFlapping_bit* flap = entry(1)->flapping_bit;
    ASSERT_NE(flap, nullptr);
    // Flags bit 1 keeps the hinge as written; half the panel's c-b length.
    EXPECT_EQ(flap->vertex_a, 0);
    EXPECT_EQ(flap->vertex_b, 4);
    // The two vertices differ by 0.2 in both y and z and share their x, so they lie sqrt(0.04 +
    // 0.04), about 0.283, apart and half of that is about 0.141.
    EXPECT_FLOAT_EQ(flap->half_length, std::sqrt(0.08f) / 2);  // vertices 2 and 4 of a 0.1 x 0.2 x 0.2 box
    EXPECT_GT(entry(1)->bit_mass, 0.0f);
    // The entries with no file line: the body gets a default entry.
    tCrush_entry* body = static_cast<tCar_detail_list*>(car_.car_model_actor->user)->crush_entry;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->crush_id, 233);
}

}  // namespace
