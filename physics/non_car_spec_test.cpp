/*
 * Each test writes a small spec text to a temporary file, runs one of the readers on it and checks
 * the resulting spec, body, shape list or material. The fixture owns the platform, kit and file
 * set-up, and the spec under test points into the fixture's own body and actor. Fatal errors are
 * observed from outside: ExitCodeOf runs the call and gives 700, and the last message box text
 * shows which check stopped it. Material tests also depend on the global cache count, which is set
 * to zero around every test.
 */
#include "physics/non_car_spec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/kit.h"
#include "kit/material.h"
#include "physics/physics_test_support.h"
#include "platform/errors.h"
#include "platform/platform_test_support.h"

namespace {

namespace fs = std::filesystem;

class NonCarSpecTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        BrBegin();
        PRAXSetErrorHandler(ThrowingPhysicsHandler);
        char pattern[] = "/tmp/rs_spec_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        PackedFile_Init();
        // The cache is global, so its count must start at zero for the exact counts checked below
        // (3, then 32) to hold.
        gSimple_material_count = 0;
        spec_ = {};
        // The reader fills a body and actor supplied by its caller, so both must be set before any
        // LoadNonCarSpec call.
        spec_.body = body_.get();
        spec_.car_master_actor = &body_.actor;
    }
    // Shapes, joint and parameters are released while the kit is still running, since BrEnd and
    // EndPlatformTest come last. The file is closed before its directory is removed.
    void TearDown() override {
        if (file_ != 0) {
            PackedFile_Close(file_);
        }
        PRAXFreeShapeList(body_->shapes);
        body_->shapes = nullptr;
        if (spec_.world_joint != nullptr) {
            PRAXFreeJoint(spec_.world_joint);
        }
        BrMemFree(spec_.translation_params);
        gSimple_material_count = 0;
        BrEnd();
        fs::remove_all(dir_);
        EndPlatformTest();
    }

    // Every call rewrites the same SPEC.TXT, so the previous handle is closed first and must not
    // be used afterwards.
    tFile_handle Open(const std::string& text) {
        if (file_ != 0) {
            PackedFile_Close(file_);
        }
        std::string path = dir_ + "/SPEC.TXT";
        // The stream is a temporary that is destroyed at the end of this statement, so the text is
        // flushed and closed before the file is opened for reading.
        std::ofstream(path, std::ios::binary) << text;
        file_ = PackedFile_Open(path.c_str(), "rt");
        EXPECT_NE(file_, 0);
        return file_;
    }

    std::string dir_;
    tFile_handle file_ = 0;
    tTest_body body_;
    tNon_car_spec spec_;
};

// The first line does two jobs: being below 100 it selects the old format, and it is also the
// object number, 50.
const char kOld_spec[] =
    "50\n"
    "0.1,0.2,0.3\n"  // centre of mass
    "0,-1,0\n"       // joint point
    "-1,-2,-3\n"     // box min
    "1,2,3\n"        // box max
    "2\n"            // extra points
    "9,9,9\n"
    "8,8,8\n"
    "10,20\n"  // mass, jointed mass
    "2,4,6\n"  // size
    "30\n"     // angle
    "69\n";    // speed

TEST_F(NonCarSpecTest, TheOldFormatHasOneBoxAndABreakableJoint) {
    LoadNonCarSpec(Open(kOld_spec), &spec_);
    EXPECT_EQ(spec_.index, 50);
    EXPECT_EQ(spec_.driver, 0);
    EXPECT_FLOAT_EQ(body_->centre_of_mass.v[2], 0.3f);
    ASSERT_NE(body_->shapes, nullptr);
    EXPECT_EQ(body_->shapes->type, kShape_box);
    EXPECT_EQ(body_->shapes->next, nullptr);
    EXPECT_FLOAT_EQ(body_->bounds.max.v[2], 3.0f);
    EXPECT_FLOAT_EQ(body_->rest_bounds.min.v[1], -2.0f);
    EXPECT_FLOAT_EQ(spec_.mass, 10.0f);
    EXPECT_FLOAT_EQ(spec_.jointed_mass, 20.0f);
    // Inertia per unit mass of a solid box: the squares of the two other sides, summed and divided
    // by 12. With sides 2, 4 and 6 the x value is (16 + 36) / 12 = 4.333.
    EXPECT_FLOAT_EQ(spec_.inertia_per_mass.v[0], (16.0f + 36.0f) / 12.0f);
    EXPECT_FLOAT_EQ(spec_.inertia_per_mass.v[2], (4.0f + 16.0f) / 12.0f);
    // The speed line is divided by 6.9 and then squared: 69 gives 10, stored as 100. The joint's
    // single entry below carries the same 100 as its limit.
    EXPECT_FLOAT_EQ(spec_.break_speed_squared, (69.0f / 6.9f) * (69.0f / 6.9f));
    // The factor is slightly smaller than pi / 180, so the expected value has to use the same one.
    // The cosine is checked against true degrees: one taken from this angle would be about 0.00013
    // off and miss the 1e-4 tolerance.
    float radians = 30.0f * 0.017444444f;
    EXPECT_FLOAT_EQ(spec_.angle_squared, radians * radians);
    EXPECT_NEAR(spec_.release_cos, std::cos(30.0f * 3.14159265f / 180.0f), 1e-4f);
    ASSERT_NE(spec_.world_joint, nullptr);
    EXPECT_EQ(body_->world_joint, spec_.world_joint);
    EXPECT_EQ(spec_.world_joint->type, kJoint_ball);
    EXPECT_FLOAT_EQ(spec_.world_joint->body_point.v[1], -1.0f);
    EXPECT_EQ(spec_.world_joint->entry_count, 1);
    EXPECT_EQ(spec_.world_joint->entries[0].kind, 10);
    EXPECT_FLOAT_EQ(spec_.world_joint->entries[0].limit, spec_.break_speed_squared);
    EXPECT_EQ(body_->actor, &body_.actor);
    EXPECT_EQ(spec_.material_count, 0);
}

TEST_F(NonCarSpecTest, TooManyOldExtraPointsIsFatal) {
    std::string text = kOld_spec;
    // Searching for the count together with the point line after it hits only the extra point
    // count. Seven is one above kMax_old_extra_points.
    text.replace(text.find("2\n9,9,9"), 1, "7");
    EXPECT_EQ(ExitCodeOf([&] { LoadNonCarSpec(Open(text), &spec_); }), 700);
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("Too many extra points for car index '50'"),
              std::string::npos);
}

// Builds a new-format text around the parts that vary. The angle gets its newline here; shapes,
// materials and keywords must bring their own, or the following value would run into their last
// line.
std::string NewSpec(int version, const std::string& shapes, const std::string& angle, const std::string& materials,
                    const std::string& keywords) {
    return std::to_string(version) +
           "\n"
           "12.7\n"
           "0,0.5,0\n"
           "0,0,0\n" +
           shapes + "5,7\n1,1,1\n" + angle + "\n13.8\n" + materials + keywords;
}

TEST_F(NonCarSpecTest, TheNewFormatReadsShapesAndMaterials) {
    std::string shapes =
        "2\n"
        "box\n-1,0,-1\n1,2,1\n"
        "sphere\n0.5\n0,3,0\n";
    // Version 100 has no keyword section, so the trailing text must stay unread; at 101 it would
    // end in "Unknown non-car command".
    LoadNonCarSpec(Open(NewSpec(100, shapes, "0", "2\n255,0,0\nM14\n", "NOT A KEYWORD SECTION\n")), &spec_);
    // The object number line holds 12.7, and only its whole part is kept.
    EXPECT_EQ(spec_.index, 12);
    ASSERT_NE(body_->shapes, nullptr);
    EXPECT_EQ(body_->shapes->type, kShape_box);
    ASSERT_NE(body_->shapes->next, nullptr);
    EXPECT_EQ(body_->shapes->next->type, kShape_sphere);
    // The bounds cover the whole list: the sphere reaches 3 + 0.5 = 3.5, above the box's top at 2.
    EXPECT_FLOAT_EQ(body_->bounds.max.v[1], 3.5f);
    EXPECT_EQ(spec_.world_joint, nullptr);
    EXPECT_FLOAT_EQ(spec_.release_cos, 1.0f);
    EXPECT_EQ(spec_.material_count, 2);
    EXPECT_EQ(spec_.materials[0]->colour, BR_COLOUR_RGB(255, 0, 0));
    EXPECT_EQ(spec_.materials[1]->colour, BR_COLOUR_RGB(33, 33, 33));
    EXPECT_FLOAT_EQ(body_->object_friction_adjust, 0.4f);
}

TEST_F(NonCarSpecTest, KeywordsUpToEnd) {
    // The second TUMBLE stands after END and has no values, so it shows that reading stops at END.
    std::string keywords =
        "WORLD_FRICTION\n1.5\n"
        "OBJECT_FRICTION\n0.5\n"
        "TUMBLE\n2,6.9\n"
        "WORLD_HINGE_JOINT\n1,2,3\n0,1,0\n0.25\n4\n"
        "RISE_WHEN_HIT\nNUMBER_OF_PUSHES\n3\nDRIVABLE_ON\nINFINITE_I\nIGNORE_WORLD_COLLISIONS\nBLOCK_CAMERA\nSPARKY\n"
        "END\n"
        "TUMBLE\n";
    LoadNonCarSpec(Open(NewSpec(101, "1\nbox\n0,0,0\n1,1,1\n", "10", "0\n", keywords)), &spec_);
    // Frictions are stored as offsets from 1: 1.5 becomes 0.5, and 0.5 becomes -0.5.
    EXPECT_FLOAT_EQ(body_->world_friction_adjust, 0.5f);
    EXPECT_FLOAT_EQ(body_->object_friction_adjust, -0.5f);
    EXPECT_FLOAT_EQ(spec_.tumble_1, 2.0f);
    // The second tumble value is divided by 6.9, as the break speed is; the first is kept as
    // written.
    EXPECT_FLOAT_EQ(spec_.tumble_2, 1.0f);
    ASSERT_NE(spec_.world_joint, nullptr);
    // The hinge keyword also yields a ball joint, but without the limit entry that the old format
    // adds.
    EXPECT_EQ(spec_.world_joint->type, kJoint_ball);
    EXPECT_EQ(spec_.world_joint->entry_count, 0);
    EXPECT_FLOAT_EQ(spec_.world_joint->friction, 0.25f);
    EXPECT_FLOAT_EQ(spec_.world_joint->body_point.v[2], 3.0f);
    EXPECT_EQ(spec_.push_count, 3);
    EXPECT_EQ(body_->drivable_on, 1);
    // Two keywords set bits on the body and three set bits in the spec's own flags. Comparing
    // whole words also catches a bit that lands in the wrong one.
    EXPECT_EQ(body_->flags, (uint32_t)(kBody_infinite_inertia | kBody_drop_faces));
    EXPECT_EQ(spec_.spec_flags, (uint32_t)(kNon_car_rise_when_hit | kNon_car_block_camera | kNon_car_sparky));
}

// The expected axes match the direction crossed with a coordinate axis along which it is smallest,
// then normalised. For (1, 0.5, 0.1) that is z, giving (0.5, -1, 0) / sqrt(1.25). A zero direction
// has no perpendicular to derive, so it falls back to the x axis.
TEST_F(NonCarSpecTest, TranslationJointsGetAPerpendicularAxis) {
    struct {
        const char* direction;
        br_vector3 axis;
    } cases[] = {
        {"0,1,0", {{0, 0, -1}}},
        {"1,0.5,0.1", {{0.5f / std::sqrt(1.25f), -1.0f / std::sqrt(1.25f), 0}}},
        {"0.2,0.1,1", {{-1.0f / std::sqrt(1.04f), 0, 0.2f / std::sqrt(1.04f)}}},
        {"0,0,0", {{1, 0, 0}}},
    };
    for (const auto& c : cases) {
        std::string keywords =
            std::string("WORLD_TRANSLATION_JOINT\n1,0,0\n") + c.direction + "\n0.7\n1,2,3,4\n5\nEND\n";
        LoadNonCarSpec(Open(NewSpec(101, "0\n", "0", "0\n", keywords)), &spec_);
        tPhysics_joint* joint = spec_.world_joint;
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->type, kJoint_translation);
        for (int a = 0; a < 3; a++) {
            EXPECT_NEAR(joint->axis_1.v[a], c.axis.v[a], 1e-6f) << c.direction;
        }
        br_vector3 expected;
        BrVector3Cross(&expected, &joint->axis_1, &joint->axis_3);
        // A byte comparison demands the exact result of this cross product, down to the sign of a
        // zero.
        EXPECT_EQ(std::memcmp(&expected, &joint->axis_2, sizeof(expected)), 0);
        EXPECT_EQ(joint->entries[0].kind, 11);
        EXPECT_FLOAT_EQ(joint->entries[0].limit, 0.7f);
        ASSERT_NE(spec_.translation_params, nullptr);
        EXPECT_FLOAT_EQ(spec_.translation_params->values[1], 2.0f);
        // The first two values stay as written and the last two become decay factors: 3 is stored
        // as e^-1.29, about 0.275.
        EXPECT_FLOAT_EQ(spec_.translation_params->values[2], std::exp(-0.43f * 3.0f));
        EXPECT_FLOAT_EQ(spec_.translation_params->values[3], std::exp(-0.43f * 4.0f));
        EXPECT_EQ(spec_.translation_params->count, 5);
        EXPECT_TRUE(spec_.spec_flags & kNon_car_translation_joint);
    }
}

TEST_F(NonCarSpecTest, BadSpecsEndTheGameWithTheirErrors) {
    struct {
        std::string text;
        const char* message;
    } cases[] = {
        {NewSpec(101, "0\n", "0", "0\n", "FLY\n"), "Unknown non-car command"},
        {NewSpec(101, "0\n", "0", "0\n", ""), "Unknown non-car command"},  // no END before the file ends
        {NewSpec(100, "1\ncylinder\n", "0", "0\n", ""), "Shape data is wrong"},
        {NewSpec(100, "1\n", "0", "0\n", ""), "Shape data is wrong"},  // the count promises more than there is
        {NewSpec(100, "0\n", "0", "19\n", ""), "Too many simple materials in a non-car spec"},
        {NewSpec(100, "0\n", "0", "1\nM15\n", ""), "Obsolete simple material"},
        {NewSpec(100, "0\n", "0", "1\nM\n", ""), "Obsolete simple material"},
    };
    for (const auto& c : cases) {
        ResetPlatformForTest();
        EXPECT_EQ(ExitCodeOf([&] { LoadNonCarSpec(Open(c.text), &spec_); }), 700) << c.message;
        EXPECT_NE(std::string(HostLastMessageBoxText()).find(c.message), std::string::npos) << c.message;
        // A failing load may already have linked shapes to the body, so they are freed and the
        // list emptied before the next case.
        PRAXFreeShapeList(body_->shapes);
        body_->shapes = nullptr;
    }
}

TEST_F(NonCarSpecTest, ShapeListsHoldTheirLimits) {
    std::string points;
    for (int i = 0; i < 33; i++) {
        points += std::to_string(std::cos(i * 0.7f)) + "," + std::to_string(std::sin(i * 1.3f)) + "," +
                  std::to_string(std::cos(i * 2.1f)) + "\n";
    }
    std::string poly33 = "1\npolyhedron\n33\n" + points;
    EXPECT_EQ(ExitCodeOf([&] { ReadBoundingShapes(&body_->shapes, Open(poly33)); }), 700);
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("Ow! Physics shape is mad (having 33 points is silly)"),
              std::string::npos);
    ResetPlatformForTest();
    // The text still has 33 point lines; a count of 32, exactly the limit, leaves the last one
    // unread.
    std::string poly32 = "1\npolyhedron\n32\n" + points;
    ReadBoundingShapes(&body_->shapes, Open(poly32));
    ASSERT_NE(body_->shapes, nullptr);
    EXPECT_EQ(body_->shapes->type, kShape_polyhedron);
    PRAXFreeShapeList(body_->shapes);
    body_->shapes = nullptr;

    std::string wire = "1\nwire\n3\n0,0,0\n1,0,0\n0,1,0\n2\n0,1\n1,2\n";
    ReadBoundingShapes(&body_->shapes, Open(wire));
    ASSERT_NE(body_->shapes, nullptr);
    tCollision_shape_wire_frame* w = (tCollision_shape_wire_frame*)body_->shapes;
    EXPECT_EQ(w->head.type, kShape_wire_frame);
    EXPECT_EQ(w->edge_count, 2);
    EXPECT_EQ(w->edges[1].v[1], 2);
    PRAXFreeShapeList(body_->shapes);
    body_->shapes = nullptr;

    struct {
        std::string text;
        const char* message;
    } bad[] = {
        {"1\nwire\n65\n", "Too many points in wire frame shape"},
        {"1\nwire\n3\n0,0,0\n1,0,0\n0,1,0\n1\n0,3\n", "Shape data is wrong"},
        {"1\nwire\n3\n0,0,0\n1,0,0\n0,1,0\n1\n-1,0\n", "Shape data is wrong"},
        {"1\nwire\n3\n0,0,0\n1,0,0\n0,1,0\n2000000000\n", "Shape data is wrong"},
    };
    for (const auto& c : bad) {
        ResetPlatformForTest();
        EXPECT_EQ(ExitCodeOf([&] { ReadBoundingShapes(&body_->shapes, Open(c.text)); }), 700) << c.text;
        EXPECT_NE(std::string(HostLastMessageBoxText()).find(c.message), std::string::npos) << c.text;
    }
    ResetPlatformForTest();
    // A negative count reads no shapes and leaves the list empty instead of failing.
    ReadBoundingShapes(&body_->shapes, Open("-4\nbox\n"));
    EXPECT_EQ(body_->shapes, nullptr);
}

TEST_F(NonCarSpecTest, SimpleMaterialsAreSharedByColour) {
    br_material* red = GetSimpleMaterial("255,0,0", 1);
    EXPECT_EQ(red->colour, BR_COLOUR_RGB(255, 0, 0));
    EXPECT_STREQ(red->identifier, "Simple");
    EXPECT_EQ(red->index_range, 0);
    // Colour alone is the key: asking with another lighting option returns the material already
    // made.
    EXPECT_EQ(GetSimpleMaterial("255,0,0", 2), red);
    EXPECT_EQ(GetSimpleMaterial("M14", 1)->colour, BR_COLOUR_RGB(33, 33, 33));
    // Only the two digits after M count, and the code is turned into its colour before the lookup,
    // so a code and the equal "r,g,b" text share one material.
    EXPECT_EQ(GetSimpleMaterial("M14,ignored", 1), GetSimpleMaterial("33,33,33", 1));
    EXPECT_EQ(GetSimpleMaterial("M30 trailing", 1)->colour, BR_COLOUR_RGB(192, 191, 192));
    EXPECT_EQ(gSimple_material_count, 3);
    // Adds 29 new colours, from "3,1,1" to "31,1,1", to the three present, which fills the cache
    // exactly.
    for (int i = gSimple_material_count; i < 32; i++) {
        GetSimpleMaterial((std::to_string(i) + ",1,1").c_str(), 1);
    }
    EXPECT_EQ(gSimple_material_count, 32);
    EXPECT_EQ(GetSimpleMaterial("255,0,0", 1), red);
    // A full cache still serves known colours; only a new one is fatal, and the count stays at 32.
    EXPECT_EQ(ExitCodeOf([] { GetSimpleMaterial("1,2,3", 1); }), 700);
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("Too many simple materials"), std::string::npos);
    EXPECT_EQ(gSimple_material_count, 32);
}

}  // namespace
