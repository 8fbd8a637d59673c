// Picking under a screen point and the vertical ground search.
#include <gtest/gtest.h>

#include <cmath>

#include "game/picking.h"
#include "game/race_view_test_support.h"
#include "kit/kit_memory.h"
#include "world/track.h"
#include "world/world.h"

namespace {

br_actor* gPicked = nullptr;

int NoteActor(br_actor* actor, br_model*, br_material*, const br_vector3*, const br_vector3*, float, float, void*) {
    gPicked = actor;
    return 1;
}

class PickingTest : public RaceViewTest {
  protected:
    void SetUp() override {
        RaceViewTest::SetUp();
        CreatePickCamera();
        gPicked = nullptr;
    }
    void TearDown() override {
        BrActorFree(gPick_camera);
        gPick_camera = nullptr;
        RaceViewTest::TearDown();
    }
    // A square of side 2 x half at height y, facing up, centred on (0, z).
    br_actor* Floor(float y, float half, br_material* material) {
        const float corners[4][3] = {{-half, y, half}, {half, y, half}, {half, y, -half}, {-half, y, -half}};
        return Quad(gNon_track_actor, corners, material);
    }
};

TEST_F(PickingTest, TheRayThroughAScreenPointFindsWhatIsDrawnThere) {
    br_actor* wall = Wall(gNon_track_actor, 10.0f, 1.0f, Material("wall", 0xFF0000));
    EXPECT_EQ(PickWorldAtScreenPoint(gRoot_actor, gCamera, gRender_screen, 0, 0, NoteActor, nullptr), 1);
    EXPECT_EQ(gPicked, wall);
    gPicked = nullptr;
    EXPECT_EQ(PickWorldAtScreenPoint(gRoot_actor, gCamera, gRender_screen, 14, -10, NoteActor, nullptr), 0);
    EXPECT_EQ(gPicked, nullptr);
    // An actor that is not drawn, and its subtree, is never picked.
    wall->render_style = BR_RSTYLE_NONE;
    EXPECT_EQ(PickWorldAtScreenPoint(gRoot_actor, gCamera, gRender_screen, 0, 0, NoteActor, nullptr), 0);
}

TEST_F(PickingTest, TheGroundSearchFindsTheNearestSurfacesAboveAndBelow) {
    br_material* material = Material("ground", 0x808080);
    br_actor* floor = Floor(0.0f, 5.0f, material);
    br_actor* roof = Floor(5.0f, 5.0f, material);
    Floor(8.0f, 5.0f, material);
    br_vector3 point = {{0.5f, 2.0f, 0.25f}};
    tGround_faces found;
    FindGroundFace(&point, gRoot_actor, 20.0f, &found);
    EXPECT_NEAR(found.above, 5.0f, 1e-4f);
    EXPECT_NEAR(found.below, 0.0f, 1e-4f);
    EXPECT_EQ(found.above_model, roof->model);
    EXPECT_EQ(found.below_model, floor->model);
    EXPECT_GE(found.above_face, 0);
    // Beside every surface: the starting values and no models.
    br_vector3 away = {{50.0f, 2.0f, 0.0f}};
    FindGroundFace(&away, gRoot_actor, 20.0f, &found);
    EXPECT_EQ(found.above, 30000.0f);
    EXPECT_EQ(found.below, -30000.0f);
    EXPECT_EQ(found.above_model, nullptr);
    EXPECT_EQ(found.below_model, nullptr);
}

// The car placement's form: the track searched from range above the point;
// the faces above and below, and 0 with no track.
TEST_F(PickingTest, TheRangedGroundSearchLooksThroughTheTrackOnly) {
    br_material* material = Material("ground", 0x808080);
    br_actor* track = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    const float road[4][3] = {{-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}};
    const float deck[4][3] = {{-5, 4, 5}, {5, 4, 5}, {5, 4, -5}, {-5, 4, -5}};
    const float roof[4][3] = {{-5, 20, 5}, {5, 20, 5}, {5, 20, -5}, {-5, 20, -5}};
    Quad(track, road, material);
    Quad(track, deck, material);
    Quad(track, roof, material);  // beyond the range above the point
    Floor(2.5f, 5.0f, material);  // not track: never met
    br_actor* kept = gTrack_actor;
    struct {
        const char* name;
        br_actor* track;
        float y, above, below;
        int result;
    } cases[] = {
        {"between road and deck", track, 2.0f, 4.0f, 0.0f, 1},
        {"above the deck", track, 6.0f, 30000.0f, 4.0f, 1},
        {"below the road", track, -3.0f, 0.0f, -30000.0f, 1},
        {"no track", nullptr, 2.0f, 30000.0f, -30000.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gTrack_actor = c.track;
        br_vector3 point = {{0.5f, c.y, 0.25f}};
        br_scalar above = 0.0f, below = 0.0f;
        EXPECT_EQ(FindGroundFace(&point, 10.0f, &above, &below), c.result);
        EXPECT_NEAR(above, c.above, 1e-4f);
        EXPECT_NEAR(below, c.below, 1e-4f);
    }
    gTrack_actor = kept;
}

TEST_F(PickingTest, TheGroundHeightIsTheHighestSurfaceBelowInTheNearbyColumns) {
    // A grid of 3 x 1 columns: the point's column (0, 0) holds a floor at
    // 0, its neighbour a ledge at 1.5 ("!" models are not ground) and the
    // column beyond the neighbours a floor at 1.8, which is not searched.
    br_material* material = Material("ground", 0x808080);
    tTrack_column cells[3] = {};
    tTrack_column* rows[1] = {cells};
    const float heights[3] = {0.0f, 1.5f, 1.8f};
    br_actor* pieces[3];
    for (int x = 0; x < 3; x++) {
        cells[x].column_actor = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        const float corners[4][3] = {
            {-5, heights[x], 5}, {5, heights[x], 5}, {5, heights[x], -5}, {-5, heights[x], -5}};
        pieces[x] = Quad(cells[x].column_actor, corners, material);
    }
    br_actor* decoy = Floor(1.7f, 5.0f, material);
    BrActorRelink(cells[1].column_actor, decoy);
    decoy->model->identifier = BrResStrDup(decoy->model, "!decoy");
    tTrack_spec kept = gTrack_spec;
    gTrack_spec.columns_x = 2;  // the third column lies outside the grid searched
    gTrack_spec.columns_z = 1;
    gTrack_spec.columns = rows;
    br_vector3 point = {{0.0f, 3.0f, 0.0f}};
    EXPECT_NEAR(FindGroundHeight(&point), 1.5f, 1e-4f);
    EXPECT_EQ(gGround_model, pieces[1]->model);
    // Below every surface: nothing is hit, and the near search gives up
    // after ten tries 0.2 higher.
    br_vector3 deep = {{0.0f, -20.0f, 0.0f}};
    EXPECT_EQ(FindGroundHeight(&deep), -3.4028235e38f);
    EXPECT_EQ(FindGroundHeightNear(&deep), -3.4028235e38f);
    br_vector3 just_below = {{0.0f, -1.0f, 0.0f}};
    EXPECT_NEAR(FindGroundHeightNear(&just_below), 0.0f, 1e-4f);
    gTrack_spec = kept;
}

TEST_F(PickingTest, AnActorTurnedAboutItsUpAxisFacesTheCamera) {
    br_actor* sign = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    br_matrix34 camera;
    BrMatrix34Translate(&camera, 10.0f, 3.0f, 0.0f);
    FaceActorToCamera(sign, &camera, 1);
    const br_matrix34& m = sign->t.t.mat;
    // Its z axis points at the camera in the ground plane; its y axis stays up.
    EXPECT_NEAR(m.m[2][0], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[2][2], 0.0f, 1e-5f);
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-5f);
    // A camera straight above along the axis: the fallback turn, no NaN.
    BrMatrix34Identity(&sign->t.t.mat);
    BrMatrix34Translate(&camera, 0.0f, 5.0f, 0.0f);
    FaceActorToCamera(sign, &camera, 1);
    EXPECT_FALSE(std::isnan(sign->t.t.mat.m[0][0]));
    EXPECT_NEAR(sign->t.t.mat.m[1][1], 1.0f, 1e-5f);
}

TEST(PickingBox, TheRayAgainstABox) {
    br_bounds3 box = {{{-1, -1, -1}}, {{1, 1, 1}}};
    br_vector3 origin = {{0, 0, 5}};
    br_vector3 back = {{0, 0, 1}};  // the ray goes origin - t back: towards -z
    float entry = 0.0f, exit = 3.4028235e38f;
    ASSERT_EQ(RayHitsBox(&origin, &back, &box, &entry, &exit), 1);
    EXPECT_FLOAT_EQ(entry, 4.0f);
    EXPECT_FLOAT_EQ(exit, 6.0f);
    br_vector3 beside = {{2, 0, 5}};
    entry = 0.0f;
    exit = 3.4028235e38f;
    EXPECT_EQ(RayHitsBox(&beside, &back, &box, &entry, &exit), 0);
    br_vector3 behind = {{0, 0, -5}};  // the box lies behind the ray's start
    entry = 0.0f;
    exit = 3.4028235e38f;
    EXPECT_EQ(RayHitsBox(&behind, &back, &box, &entry, &exit), 0);
}

}  // namespace
