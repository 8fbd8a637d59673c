// Grooves: paths and object motions, sight, touches that hold an actor,
// proxies, lollipops, freeing and refused lists.
#include "world/grooves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/frame_render.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "platform/actor_utilities.h"
#include "platform/game_clock.h"
#include "platform/platform_test_support.h"
#include "race/race_state.h"
#include "world/world_test_support.h"

namespace {

// Runs grooves against a small scene with a camera at (0, 0, 5), a piston 10 units in front of it
// and a second actor 45 units away. Tests feed a list as text, set the clock by hand, run a frame
// and read the actor's matrix. The grooves, slots, scene and clock are globals, so they are reset
// before and after each test. A touch is made by clearing the moved flags and calling the touch
// handler between two frames.
class GrooveTest : public WorldDataTest {
  protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        ResetGrooves();
        ResetControlledAnimSlots();
        SetClock(0);
        gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gEffects_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        gCamera = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
        static_cast<br_camera*>(gCamera->type_data)->yon_z = 100.0f;
        gCamera->t.t.mat.m[3][2] = 5.0f;
        BrActorToActorMatrix34(&gCamera_to_world, gCamera, gRoot_actor);
        piston_ = Actor("piston", 0, 0, -5);
        Actor("far", 0, 0, -40);
        gGroove_sight_distance = 100.0f;
    }
    void TearDown() override {
        ResetGrooves();
        ResetControlledAnimSlots();
        BrActorFree(gRoot_actor);
        gRoot_actor = gEffects_actor = gCamera = nullptr;
        ResetFrameRenderForTests();
        SetClock(0);
        WorldDataTest::TearDown();
    }
    static void SetClock(uint32_t t) {
        gFrame_start_time = t;
        gFrame_time = 0;
        gLost_time = 0;
    }
    br_actor* Actor(const char* name, float x, float y, float z) {
        br_actor* a = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
        a->identifier = BrResStrDup(a, name);
        a->t.t.mat.m[3][0] = x;
        a->t.t.mat.m[3][1] = y;
        a->t.t.mat.m[3][2] = z;
        return a;
    }
    void Add(const std::string& list, int owner = -2, int proxy = 0) {
        AddGrooves(Lines(list + "END OF GROOVE\n"), owner, gRoot_actor, kTrack_slot_base, proxy);
    }
    void Frame(uint32_t t) {
        SetClock(t);
        ResetGrooveFrameFlags();
        ProcessGrooves();
    }
    float Y(const br_actor* a) const { return a->t.t.mat.m[3][1]; }
    br_actor* piston_ = nullptr;
};

// A piston rising and falling 2 units about y 0 once a second.
const char* const kPiston = "piston\nnone\nconstant\nstraight\nlinear\n0,0,0\n1\n0,2,0\nnone\n";

// Each half second covers 4 units, or 0.008 a millisecond. At 1125 ms the second has started
// again, and 125 ms in the piston is at -2 + 1 = -1.
TEST_F(GrooveTest, AStraightPathMovesOnlyAlongItsAxis) {
    Add(kPiston);
    struct {
        uint32_t t;
        float y;
    } cases[] = {{0, -2.0f}, {250, 0.0f}, {500, 2.0f}, {750, 0.0f}, {1125, -1.0f}};
    for (const auto& c : cases) {
        Frame(c.t);
        EXPECT_NEAR(Y(piston_), c.y, 1e-4f) << c.t;
        // The list's centre 0,0,0 took the actor's own place, so z stays at -5 and does not go to
        // 0.
        EXPECT_FLOAT_EQ(piston_->t.t.mat.m[3][0], 0.0f);
        EXPECT_FLOAT_EQ(piston_->t.t.mat.m[3][2], -5.0f);
    }
}

// The actor is 45 units from the camera, beyond the 36 of constant grooves, though within the
// sight distance of 100 that distance grooves use.
TEST_F(GrooveTest, AConstantGrooveFarFromEveryCameraStays) {
    Add("far\nnone\nconstant\nstraight\nlinear\n0,0,0\n1\n0,2,0\nnone\n");
    Frame(500);
    br_actor* far = FindActorByName(gRoot_actor, "far");
    EXPECT_FLOAT_EQ(Y(far), 0.0f);
    // Nearer than 36 it moves.
    far->t.t.mat.m[3][2] = -25.0f;
    // Sight is tested where the actor stands now, 30 units away. The path's centre was fixed at
    // load, so this move also puts z back to -40; only y is checked.
    Frame(500);
    EXPECT_FLOAT_EQ(Y(far), 2.0f);
}

// Covers both directions of a hold. The touch repeats the last frame's clock, so the piston is
// held just where that frame left it.
TEST_F(GrooveTest, APushedPistonHoldsUntilItsValuePassesBack) {
    Add(kPiston);
    Frame(100);  // rising: -1.2
    ResetGrooveFrameFlags();
    OnGrooveActorTouched(piston_);  // touched at the last frame's clock
    EXPECT_EQ(gGrooves[0].path_state, kGroove_wait_lower);
    // The value held is -1.2; one direction step earlier it was -1.52, so the piston counts as
    // rising.
    float held = Y(piston_);
    for (uint32_t t : {200u, 400u, 600u, 850u}) {  // up to 2 and down to -0.6: never below the touch
        Frame(t);
        EXPECT_FLOAT_EQ(Y(piston_), held) << t;
    }
    Frame(950);  // -1.6: past the touch on the way back
    EXPECT_EQ(gGrooves[0].path_state, kGroove_moving);
    EXPECT_NEAR(Y(piston_), -1.6f, 1e-4f);
    // Touched while falling it waits for a value above the touch.
    Frame(700);
    ResetGrooveFrameFlags();
    // At 700 ms the value is 0.4, down from 0.72 at 660 ms, so this touch counts as falling.
    OnGrooveActorTouched(piston_);
    EXPECT_EQ(gGrooves[0].path_state, kGroove_wait_higher);
    Frame(1100);  // -1.2, below the touch at 0.4
    EXPECT_NEAR(Y(piston_), 0.4f, 1e-4f);
    Frame(1350);  // 0.8: above it again
    EXPECT_EQ(gGrooves[0].path_state, kGroove_moving);
    EXPECT_NEAR(Y(piston_), 0.8f, 1e-4f);
}

TEST_F(GrooveTest, ATouchedGrooveMovesOnceAFrame) {
    Add(kPiston);
    Frame(100);
    ResetGrooveFrameFlags();
    OnGrooveActorTouched(piston_);
    float y = Y(piston_);
    // Frame would clear the moved flag that the touch has set, so the clock and ProcessGrooves are
    // used directly.
    SetClock(300);
    ProcessGrooves();  // already moved this frame
    EXPECT_FLOAT_EQ(Y(piston_), y);
}

// The lines after the speed mode are centre, period, radius and axis. At 250 ms the angle is a
// quarter turn: the sine adds 2 to z, giving -3, and the cosine adds nothing to x.
TEST_F(GrooveTest, ACircularPathGoesRoundItsCentre) {
    Add("piston\nnone\nconstant\ncircular\nlinear\n0,0,-5\n1\n2\ny\nnone\n");
    struct {
        uint32_t t;
        float x, z;
    } cases[] = {{0, 2.0f, -5.0f}, {250, 0.0f, -3.0f}, {500, -2.0f, -5.0f}};
    for (const auto& c : cases) {
        Frame(c.t);
        EXPECT_NEAR(piston_->t.t.mat.m[3][0], c.x, 1e-3f) << c.t;
        EXPECT_NEAR(piston_->t.t.mat.m[3][2], c.z, 1e-3f) << c.t;
    }
}

// For a quarter turn about z the first row becomes (0, 1, 0) and the second (-1, 0, 0). The throb
// is half way through its cycle at 250 ms, so 100 percent gives 1 + 0.5 = 1.5.
TEST_F(GrooveTest, ObjectMotionsTurnScaleAndShear) {
    struct {
        const char* object;
        uint32_t t;
        float m00, m01, m10;
    } cases[] = {
        {"spin\ncontinuous\n1\n0,0,0\nz\n", 250, 0.0f, 1.0f, -1.0f},
        {"rock\ncontrolled\n0\n0,0,0\nz\n360\n", 0, 0.0f, 1.0f, -1.0f},  // slot at 0.25: a quarter turn
        {"throb\ncontinuous\n2,0,0\n0,0,0\n100,0,0\n", 250, 1.5f, 0.0f, 0.0f},
        // A flat model (no extent) does not shear, nor divide by nothing.
        {"shear\ncontinuous\n1,1,0\n0,0,0\n50,50,0\n", 250, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        ResetGrooves();
        ResetControlledAnimSlots();
        // Clears the last case's rotation and scale. It must come before Add, which copies the
        // actor's place into base_position.
        BrMatrix34Translate(&piston_->t.t.mat, 0, 0, -5);
        Add(std::string("piston\nnone\nconstant\nnone\n") + c.object);
        // The rock's list names slot 0, which the track's base turns into 1080. Its value 0.25 of
        // 360 degrees is the quarter turn expected; the other cases run on the clock.
        SetControlledAnimValue(1080, 0.25f);
        Frame(c.t);
        const br_matrix34& m = piston_->t.t.mat;
        EXPECT_NEAR(m.m[0][0], c.m00, 1e-3f) << c.object;
        EXPECT_NEAR(m.m[0][1], c.m01, 1e-3f) << c.object;
        EXPECT_NEAR(m.m[1][0], c.m10, 1e-3f) << c.object;
        EXPECT_NEAR(m.m[3][2], -5.0f, 1e-4f) << c.object;
        EXPECT_TRUE(std::isfinite(m.m[1][1]));
    }
}

// The origin starts at -1 from the centre. A quarter turn takes it to (0, -1), and adding the
// centre back gives (1, -1); a scale of 1.5 takes -1 to -1.5, and adding 1 gives -0.5.
TEST_F(GrooveTest, ObjectMotionsTurnAboutTheirCentre) {
    // The centre (1, 0, 0) lies one unit beside the actor's own origin.
    struct {
        const char* object;
        uint32_t t;
        float x, y;
    } cases[] = {
        {"spin\ncontinuous\n1\n1,0,0\nz\n", 0, 0.0f, 0.0f},
        {"spin\ncontinuous\n1\n1,0,0\nz\n", 250, 1.0f, -1.0f},  // a quarter turn about the centre
        {"throb\ncontinuous\n2,0,0\n1,0,0\n100,0,0\n", 250, -0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        ResetGrooves();
        BrMatrix34Translate(&piston_->t.t.mat, 0, 0, -5);
        Add(std::string("piston\nnone\nconstant\nnone\n") + c.object);
        Frame(c.t);
        const br_matrix34& m = piston_->t.t.mat;
        EXPECT_NEAR(m.m[3][0], c.x, 1e-4f) << c.object << c.t;
        EXPECT_NEAR(m.m[3][1], c.y, 1e-4f) << c.object << c.t;
        EXPECT_NEAR(m.m[3][2], -5.0f, 1e-4f) << c.object << c.t;
    }
}

// With no path the position comes from base_position, so the actor must be placed before the list
// is read. The camera lies along (-10, 0, 10) from it, which at length 1 is (-0.707, 0, 0.707).
TEST_F(GrooveTest, ALollipopKeepsItsPlaceAndFacesTheCamera) {
    piston_->t.t.mat.m[3][0] = 10.0f;
    piston_->t.t.mat.m[3][2] = -5.0f;
    Add("piston\nylollipop\nconstant\nnone\nnone\n");
    Frame(100);
    const br_matrix34& m = piston_->t.t.mat;
    EXPECT_FLOAT_EQ(m.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], -5.0f);
    // Its z axis points back at the camera at (0, 0, 5).
    EXPECT_NEAR(m.m[2][0], -0.70710677f, 1e-4f);
    EXPECT_NEAR(m.m[2][2], 0.70710677f, 1e-4f);
    // The turn is about the actor's own y axis, so that axis stays upright.
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-4f);
}

// Owner 4 is a car and the last argument allows the proxy. The centre 0,0,-5 is not all zero, so
// it is used as written and not replaced by the proxy's own place.
TEST_F(GrooveTest, ACarGrooveNamingAMissingActorMovesTheProxy) {
    Add("nosuchpart\nnone\nconstant\nstraight\nlinear\n0,0,-5\n1\n0,2,0\nnone\n", 4, 1);
    ASSERT_NE(gGroove_proxy_actor, nullptr);
    EXPECT_EQ(gGrooves[0].actor, gGroove_proxy_actor);
    EXPECT_EQ(gGroove_proxy_actor->parent, gEffects_actor);
    Frame(500);
    EXPECT_FLOAT_EQ(Y(gGroove_proxy_actor), 2.0f);
}

// The piston's path reads slot 3, which is 1083 with the track's base; the second groove runs on
// the clock. Stopping the owner must free only the second, and killing the first must clear its
// slot.
TEST_F(GrooveTest, FreedGroovesLetGoOfTheirSlots) {
    Add("piston\nnone\nconstant\nstraight\ncontrolled\n0,0,0\n3\n0,2,0\nnone\nNEXT GROOVE\n"
        "far\nnone\nconstant\nstraight\nlinear\n0,0,0\n1\n0,2,0\nnone\n",
        5);
    EXPECT_EQ(FindGrooveByActor(piston_), &gGrooves[0]);
    StopGroovesOfOwner(5);
    EXPECT_EQ(gGrooves[0].owner, 5);
    EXPECT_EQ(gGrooves[1].owner, kGroove_free);
    EXPECT_NE(gControlled_anim_slots[1083], nullptr);
    KillGroovesOnActor(piston_);
    EXPECT_EQ(gControlled_anim_slots[1083], nullptr);
    EXPECT_EQ(FindGrooveByActor(piston_), nullptr);
}

// While stopped the piston stays at its loaded place. Once the flag is cleared it goes straight to
// the value for 500 ms, although the clock has not moved.
TEST_F(GrooveTest, FlagsStopThePathAndTheObject) {
    Add(kPiston);
    SetGrooveFlags(piston_, kGroove_stop_path);
    Frame(500);
    EXPECT_FLOAT_EQ(Y(piston_), 0.0f);
    ClearGrooveFlags(piston_, kGroove_stop_path);
    Frame(500);
    EXPECT_FLOAT_EQ(Y(piston_), 2.0f);
}

// Covers a missing actor with no proxy allowed, a line that is neither a separator nor the end,
// and a slot number that is refused.
TEST_F(GrooveTest, BadListsAreFatalWithTheFileAndLine) {
    struct {
        std::string list;
        const char* expected;
    } cases[] = {
        {"nosuchpart\nnone\nconstant\nnone\nnone\n", "Can't find actor 'nosuchpart'"},
        {"piston\nnone\nconstant\nnone\nnone\nAND THEN\n", "Error within groovidelic file"},
        {"piston\nnone\nconstant\nstraight\ncontrolled\n0,0,0\n400\n0,1,0\nnone\n", "ref-num"},
    };
    for (const auto& c : cases) {
        std::string text = FatalText([&] { Add(c.list); });
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_NE(text.find("line "), std::string::npos) << text;
        // A record gets its owner before its lines are read, so a refused list can leave one half
        // filled; it is cleared before the next case.
        ResetGrooves();
        ResetControlledAnimSlots();
    }
}

}  // namespace
