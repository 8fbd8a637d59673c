// Putting a hidden opponent back: the order of the retry offsets, the
// height it is set at under a bridge deck and after falling through the
// world, and moving it along its route out of the player's reach.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/opponents_test_support.h"
#include "ai/physics_set.h"
#include "kit/kit.h"
#include "physics/collision.h"
#include "physics/prax.h"
#include "world/track.h"

namespace {

using namespace opponents;

TEST(MaterialiseOffsetsTest, TheRetriesMoveForwardBackThenSideToSideThenUp) {
    br_vector3 forward = V3(0.0f, 0.0f, -1.0f), side = V3(1.0f, 0.0f, 0.0f);
    struct {
        int k;
        float x, y, z;
    } cases[] = {
        {0, 0, 0, 0},     {1, 0, 0, 0},     {2, 0, 0, 0},      {3, 0, 0, 0},      // the first four: unmoved
        {4, 0, 0, -0.5f}, {5, 0, 0, 0.5f},  {6, 0.1f, 0, 0},   {7, -0.1f, 0, 0},  // 0.5 on, back, 0.1 aside
        {8, 0, 0, -1.0f}, {10, 0.2f, 0, 0}, {20, 0, 0, -2.5f}, {21, 0, 2, 0},     // further; then up 2
        {22, 0, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        br_vector3 offset = MaterialiseRetryOffset(c.k, forward, side);
        EXPECT_NEAR(offset.v[0], c.x, 1e-6f);
        EXPECT_NEAR(offset.v[1], c.y, 1e-6f);
        EXPECT_NEAR(offset.v[2], c.z, 1e-6f);
    }
}

class MaterialiseTest : public OpponentGraphTest {
  protected:
    void SetUp() override {
        OpponentGraphTest::SetUp();
        GiveCarABody(1.0f);
        player_.At(0.0f, 0.0f, 0.0f);
        saved_track_ = gTrack_actor;
    }
    void TearDown() override {
        gTrack_actor = saved_track_;
        if (track_ != nullptr) {
            BrActorFree(track_);
            BrModelFree(model_);
        }
        gOpponent_physics_changed = 0;
        OpponentGraphTest::TearDown();
    }
    // Horizontal squares 40 units across at the given heights (world units).
    void MakeFloors(const std::vector<float>& heights) {
        model_ = BrModelAllocate("floors", static_cast<int>(4 * heights.size()), static_cast<int>(2 * heights.size()));
        for (size_t f = 0; f < heights.size(); f++) {
            const float e = 20.0f, y = heights[f];
            br_vertex* v = &model_->vertices[4 * f];
            BrVector3Set(&v[0].p, -e, y, -e);
            BrVector3Set(&v[1].p, e, y, -e);
            BrVector3Set(&v[2].p, e, y, e);
            BrVector3Set(&v[3].p, -e, y, e);
            const int faces[2][3] = {{0, 2, 1}, {0, 3, 2}};
            for (int k = 0; k < 2; k++) {
                for (int j = 0; j < 3; j++) {
                    model_->faces[2 * f + k].vertices[j] = static_cast<br_uint16>(4 * f + faces[k][j]);
                }
            }
        }
        model_->flags |= BR_MODF_DONT_WELD;
        BrModelUpdate(model_, BR_MODU_ALL);
        track_ = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        track_->model = model_;
        gTrack_actor = track_;
    }
    br_actor* track_ = nullptr;
    br_model* model_ = nullptr;
    br_actor* saved_track_ = nullptr;
};

// Heights in metres: the road, a deck over it, the car; it ends 1 m above
// the surface it belongs on, shown and in the physics set.
TEST_F(MaterialiseTest, TheCarIsSetOneMetreAboveTheRightSurface) {
    struct {
        const char* name;
        std::vector<float> floors;  // metres
        float car, expected;
    } cases[] = {
        {"on open road", {0.0f}, 3.0f, 1.0f},
        {"under a bridge deck, the road 3 m below", {0.0f, 9.0f}, 3.0f, 1.0f},
        {"fallen through, the road 30 m above", {0.0f}, -30.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> units;
        for (float f : c.floors) {
            units.push_back(f / kMetres_per_unit);
        }
        if (track_ != nullptr) {
            BrActorFree(track_);
            BrModelFree(model_);
        }
        MakeFloors(units);
        BrMatrix34Identity(&car_.car_master_actor->t.t.mat);
        PutCarAt(&car_, V3(2.0f, c.car / kMetres_per_unit, 3.0f));
        Spec()->flags &= ~kOpponent_materialised;
        EXPECT_EQ(MassageOpponentPosition(Spec(), 5.0f), 1);
        EXPECT_NEAR(CarPlace(&car_).v[1] * kMetres_per_unit, c.expected, 0.01f);
        EXPECT_NE(Spec()->flags & kOpponent_materialised, 0u);
        EXPECT_EQ(car_.car_master_actor->render_style, BR_RSTYLE_DEFAULT);
        // It is given the speed along its heading (-z here).
        EXPECT_NEAR(car_.body->velocity.v[2], -5.0f, 1e-4f);
    }
}

// Each rematerialisation is logged with its tries and places, and the
// running average and most tries.
TEST_F(MaterialiseTest, ARematerialisationIsLogged) {
    MakeFloors({0.0f});
    BrMatrix34Identity(&car_.car_master_actor->t.t.mat);
    PutCarAt(&car_, V3(2.0f, 3.0f / kMetres_per_unit, 3.0f));
    Spec()->flags &= ~kOpponent_materialised;
    CapturedLog log;
    MassageOpponentPosition(Spec(), 5.0f);
    std::string text = log.Text();
    EXPECT_NE(text.find("Tester: Rematerialised (took 1 attempts, orig. pos. (  2.000,  0.435,  3.000), actual pos. "
                        "(  2.000,  0.145,  3.000))\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("MassageOpponentPosition() called an avg of "), std::string::npos) << text;
    EXPECT_NE(text.find(" times (max "), std::string::npos) << text;
    EXPECT_NE(text.find(") per ReMaterialisation\n"), std::string::npos) << text;
}

// Hidden and moved along the route from node to node until it is beyond
// the near distance; on a graph wholly within it, one full route and it
// stops at the farthest node it met.
TEST_F(MaterialiseTest, RelocatingWalksTheRouteBeyondTheNearDistanceOrStopsAtTheFarthestNode) {
    std::vector<std::pair<float, float>> nodes;
    std::vector<tSection_made> line;
    for (int i = 0; i <= 10; i++) {
        nodes.push_back({0.0f, -10.0f * static_cast<float>(i)});
        if (i > 0) {
            line.push_back({i - 1, i, 0, 0});
        }
    }
    MakeGraph(nodes, line);
    struct {
        const char* name;
        float near;
        float z;  // where it ends
    } cases[] = {
        {"out of reach at 50", 45.0f, -50.0f},
        {"all within reach", 1000.0f, -100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gNear_player_distance = c.near;
        BrMatrix34Identity(&car_.car_master_actor->t.t.mat);  // facing -z, along the line
        PutCarAt(&car_, V3(0.0f, 0.0f, -1.0f));
        Spec()->flags |= kOpponent_materialised;
        RelocateOpponentAlongRoute(Spec());
        EXPECT_EQ(Spec()->flags & kOpponent_materialised, 0u);
        EXPECT_EQ(car_.car_master_actor->render_style, BR_RSTYLE_NONE);
        EXPECT_NEAR(CarPlace(&car_).v[2], c.z, 1e-4f);
        EXPECT_EQ(Spec()->last_near_player_time, 0u);
    }
    gNear_player_distance = 45.0f;
}

// Nodes 2 apart: beyond the near distance of 45 lies more than a full
// route's walk away, and the walk goes on to the first node out of reach.
TEST_F(MaterialiseTest, RelocatingWalksOnPastAFullRouteWhenTheNetworkReachesFarther) {
    std::vector<std::pair<float, float>> nodes;
    std::vector<tSection_made> line;
    for (int i = 0; i <= 40; i++) {
        nodes.push_back({0.0f, -2.0f * static_cast<float>(i)});
        if (i > 0) {
            line.push_back({i - 1, i, 0, 0});
        }
    }
    MakeGraph(nodes, line);
    gNear_player_distance = 45.0f;
    BrMatrix34Identity(&car_.car_master_actor->t.t.mat);
    PutCarAt(&car_, V3(0.0f, 0.0f, -1.0f));
    RelocateOpponentAlongRoute(Spec());
    EXPECT_NEAR(CarPlace(&car_).v[2], -46.0f, 1e-4f);
    EXPECT_GT(Spec()->distance_to_player, gNear_player_distance);
}

}  // namespace
