/*
 * Checks how a pedestrian's move number turns into the move that plays, what the end of a move
 * does, and when the ground under a figure is looked up again. SetUp puts one figure on the ground
 * model SPOT. The move tests call StartPedMove directly and read the result through Move(). The
 * other tests first wake the figure, advance the frame clock and run ProcessPedestrians, because
 * the process record they rely on comes from that pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ped_figure_test_support.h"
#include "physics/physics_services.h"
#include "platform/platform_test_support.h"

namespace {

class PedMovesTest : public PedFigureTest {
  protected:
    void SetUp() override {
        PedFigureTest::SetUp();
        Settings();
        kerb_ = Material("KERB.MAT", 0xff0000);
        Spawns("1\nKERB.MAT\n0\n0\n-1\n0\n0\n");
        spot_ = Ground("SPOT", 0, 0, 0, 1, kerb_);
        CreatePedestrian(&spot_->faces[0], spot_);
        TrimPedestrianArray();
        ASSERT_EQ(gPedestrian_count, 1);
        // Taken after the trim, so the pointer refers to the array in the form the tests go on to
        // use.
        ped_ = &gPedestrian_array[0];
    }
    // The actor stores an index into its form's moves, not a move number, so the index is
    // translated before comparing. A negative index gives -1, which matches no move number in the
    // tests.
    int Move() const {
        const tBoner_actor* actor = ped_->boned_actor;
        return actor->move >= 0 ? actor->personality->form->moves[actor->move].number : -1;
    }
    br_material* kerb_ = nullptr;
    br_model* spot_ = nullptr;
    tPedestrian* ped_ = nullptr;
};

TEST_F(PedMovesTest, MovesFallBackAndLostLegsRemap) {
    // The figure's form has moves 0, 30, 40 and 72.
    struct Case {
        int move;
        uint32_t lost;
        int played;
    };
    const Case cases[] = {
        {41, 0, 40},        // a run without its own move runs with 40
        {13, 0, 2},         // 13 falls back to 10, then to 2
        {30, 1u << 3, 40},  // a lost first leg walks with 50, then 52, then 40
        {72, 1u << 5, 72},  // falling stays falling
        {30, 0, 30},
    };
    // The detached bits are set before each start because they influence which move is picked. The
    // row with move 30 and no lost limbs must stay last, since the check after the loop expects 30
    // to be playing.
    for (const Case& c : cases) {
        ped_->boned_actor->detached = c.lost;
        StartPedMove(ped_, c.move, 0, 0, 0, 0, ePed_walking);
        EXPECT_EQ(Move(), c.played) << "move " << c.move;
    }
    ped_->boned_actor->detached = 0;
    // Move 20 starts nothing and raises nothing.
    StartPedMove(ped_, 20, 0, 0, 0, 0, ePed_walking);
    EXPECT_EQ(Move(), 30);
}

// FatalMessage hands back the text of the fatal error raised inside the call, so three failing
// starts can follow one another in one test. A missing core move and a bad number have different
// wording.
TEST_F(PedMovesTest, MissingCoreAndBadMovesAreFatalNamingMoveAndFigure) {
    EXPECT_EQ(FatalMessage([&] { StartPedMove(ped_, 91, 0, 0, 0, 0, -1); }), "Core move (91) missing for BOB");
    EXPECT_EQ(FatalMessage([&] { StartPedMove(ped_, 7, 0, 0, 0, 0, -1); }), "Bad move (7) attempted for BOB");
    EXPECT_EQ(FatalMessage([&] { StartPedMove(ped_, 200, 0, 0, 0, 0, -1); }), "Bad move (200) attempted for BOB");
}

TEST_F(PedMovesTest, MovesTwoToSixEndTurnedAboutAndRunning) {
    const br_vector3 up = {{0, 1, 0}};
    WakeAllNearPeds();
    gFrame_start_time += gFrame_time;
    ProcessPedestrians();  // a processing record and the ground under it
    ASSERT_NE(ped_->process, nullptr);
    // A copy, because PedMoveFinished changes the actor's facing in place.
    br_vector3 before = ped_->boned_actor->facing;
    (void)up;
    ped_->boned_actor->move = (int8_t)FindBonerMoveIndex(ped_->boned_actor->personality->form, 30);
    // Pretend the figure's form played move 2: its end turns it about.
    tBoner_form* form = ped_->boned_actor->personality->form;
    int saved = form->moves[ped_->boned_actor->move].number;
    // The number is swapped inside the form entry the actor is playing, so PedMoveFinished reads 2
    // although the index still points at the entry found for 30.
    form->moves[ped_->boned_actor->move].number = 2;
    PedMoveFinished(ped_->boned_actor);
    form->moves[FindBonerMoveIndex(form, 2) >= 0 ? FindBonerMoveIndex(form, 2) : 0].number = saved;
    EXPECT_EQ(ped_->action, ePed_running);
    // Negating both x and z is a half turn about the vertical axis.
    EXPECT_NEAR(ped_->boned_actor->facing.v[0], -before.v[0], 1e-4f);
    EXPECT_NEAR(ped_->boned_actor->facing.v[2], -before.v[2], 1e-4f);
    EXPECT_FLOAT_EQ(ped_->process->run_up_rate, 100.0f);
}

TEST_F(PedMovesTest, AFigureStandingStillKeepsItsFaceWithoutAQuery) {
    WakeAllNearPeds();
    gFrame_start_time += gFrame_time;
    ProcessPedestrians();
    ASSERT_NE(ped_->process, nullptr);
    ASSERT_NE(ped_->process->node, nullptr);
    ASSERT_NE(ped_->process->node->current, nullptr);
    // Standing still from now on.
    StartPedMove(ped_, 0, 0, 0, 0, GameClockMs(), ePed_walking);
    for (int f = 0; f < 3; f++) {
        gFrame_start_time += gFrame_time;
        ProcessPedestrians();
    }
    int queries = gPed_face_queries;
    // Starting at -1 lets the later checks for 0 prove that FindPedGround wrote both values.
    int looked = -1, fresh = -1;
    br_vector3 ground;
    EXPECT_EQ(FindPedGround(ped_, &looked, &fresh, &ground, 0, GameClockMs()), ped_->process->node);
    EXPECT_EQ(gPed_face_queries, queries);
    EXPECT_EQ(looked, 0);
    EXPECT_EQ(fresh, 0);
}

TEST_F(PedMovesTest, EightyFacesInTheBoxCacheSeventyFive) {
    WakeAllNearPeds();
    gFrame_start_time += gFrame_time;
    ProcessPedestrians();
    // 80 small flat triangles under the figure.
    br_model* many = BrModelAllocate("MANY", 240, 80);
    for (int f = 0; f < 80; f++) {
        // The triangles form a row along x from -0.3 to about +0.29 around the figure (79 * 0.0075
        // = 0.5925). Each is 0.007 wide on a 0.0075 pitch, so neighbours don't overlap.
        float x = ped_->position.v[0] - 0.3f + 0.0075f * (float)f, y = ped_->position.v[1] - 0.1f;
        float z = ped_->position.v[2];
        BrVector3Set(&many->vertices[3 * f].p, x, y, z - 0.1f);
        BrVector3Set(&many->vertices[3 * f + 1].p, x, y, z + 0.1f);
        BrVector3Set(&many->vertices[3 * f + 2].p, x + 0.007f, y, z);
        for (int k = 0; k < 3; k++) {
            many->faces[f].vertices[k] = (br_uint16)(3 * f + k);
        }
        many->faces[f].material = kerb_;
    }
    BrModelUpdate(many, BR_MODU_ALL);
    BrModelAdd(many);
    models_.push_back(many);
    AddToWorld(many);
    int looked = 0, fresh = 0;
    br_vector3 ground;
    tPed_cache_node* node = FindPedGround(ped_, &looked, &fresh, &ground, 1, GameClockMs());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->count, 75);
    EXPECT_EQ(node->capacity, 75);
    EXPECT_EQ(looked, 1);
    EXPECT_EQ(fresh, 1);
}

}  // namespace
