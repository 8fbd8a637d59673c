// The demo track's smashables as loaded: the shop window cracks, then
// shatters into shards cut from its own faces.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cars/cars_test_support.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "platform/actor_utilities.h"
#include "platform/game_clock.h"
#include "race/race_view.h"
#include "world/smash.h"
#include "world/smash_internal.h"
#include "world/track.h"
#include "world/world.h"

namespace {

// Drives the smash code against the loaded demo track and checks what the shop window and the pool
// of flying pieces look like afterwards. A face query picks the window's real collision face,
// DoSmashOnImpact takes the hit, and ProcessPendingSmashes must run before the results are read.
// The fixture fills global state (the screen camera, the pieces and the decal actors), and
// TearDown empties it again so that nothing reaches the next test.
class SmashDemoTest : public CarTest {
  protected:
    void SetUp() override {
        CarTest::SetUp();
        UseDemoDataForCars(data_path_);
        // TearDown zeroes the whole array of pieces, so the pool is built anew for each test.
        InitDebrisPool();
        ResetSmashState();
        ResetTextureRestores();
        track_.Load();
        // a screen camera down the start straight, so that thrown pieces are in sight
        camera_ = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
        static_cast<br_camera*>(camera_->type_data)->yon_z = 100.0f;
        // The camera stands unrotated at z -10 and looks along -z, which puts the window near z
        // -17 about 7 units ahead, well within the far limit of 100.
        camera_->t.t.mat.m[3][0] = 2.3f;
        camera_->t.t.mat.m[3][2] = -10.0f;
        gScreen_cameras[0].camera = camera_;
        gScreen_camera_count = 1;
    }
    void TearDown() override {
        // The count and the pointer are cleared before the actor is freed, so that the camera
        // table never refers to freed memory.
        gScreen_camera_count = 0;
        gScreen_cameras[0].camera = nullptr;
        BrActorFree(camera_);
        // Ends the flying pieces while their actors are still reachable; the memset below wipes
        // the pointers to them.
        ProcessDebrisPieces(1);
        ClearPendingSmashes();
        track_.Dispose();
        std::memset(static_cast<void*>(gDebris_pieces), 0, sizeof(gDebris_pieces));
        std::memset(static_cast<void*>(gDecal_actors), 0, sizeof(gDecal_actors));
        ResetSmashState();
        CarTest::TearDown();
    }
    // The faces the physics finds within 0.05 of a world point.
    std::vector<tCollision_face> FacesAt(const br_vector3& point) {
        // With an identity matrix the query box is given directly in world coordinates.
        br_matrix34 identity;
        BrMatrix34Identity(&identity);
        tFace_query query{};
        query.matrix = &identity;
        query.box.min = {{point.v[0] - 0.05f, point.v[1] - 0.05f, point.v[2] - 0.05f}};
        query.box.max = {{point.v[0] + 0.05f, point.v[1] + 0.05f, point.v[2] + 0.05f}};
        TransformFacesToBox(&query);
        // FindFacesInBox writes straight into the array, so 20 slots exist beforehand and the
        // resize cuts them to the number found.
        std::vector<tCollision_face> faces(20);
        faces.resize((size_t)FindFacesInBox(&query, faces.data(), 20, nullptr));
        return faces;
    }
    int PiecesInUse() {
        int n = 0;
        for (const tDebris_piece& p : gDebris_pieces) n += p.end_time != 0;
        return n;
    }
    DemoTrackForTest track_;
    br_actor* camera_ = nullptr;
};

TEST_F(SmashDemoTest, TheShopWindowCracksThenShattersIntoShards) {
    br_model* window = BrModelFind("-SHOPWIN.DAT");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->flags & BR_MODF_UPDATEABLE);
    ASSERT_GT(window->nfaces, 0);
    // the window's face towards the road (+z side of the box at z -17)
    br_vector3 point = {{2.3f, 0.3f, -16.99f}};
    br_material* glass = nullptr;
    tCollision_face hit{};
    for (const tCollision_face& face : FacesAt(point)) {
        // Ground and neighbouring models fail the model test, and the window's edges and back fail
        // the normal test, since only a face turned towards +z has a z component above 0.9.
        if (face.actor != nullptr && face.actor->model == window && face.normal.v[2] > 0.9f) {
            hit = face;
            glass = face.material;
        }
    }
    ASSERT_NE(glass, nullptr) << "no face of the shop window at its place";
    tCollision_object body{};
    br_vector3 impact = {{0.0f, 0.0f, -1.0f}}, direction = {{0.0f, 0.0f, -3.0f}};
    // The rows hit the same window in turn, so the second one starts from the cracked state the
    // first has left.
    const struct {
        float force;
        const char* picture;
        bool shards;
    } hits[] = {{0.5f, "SHOPCRK", false}, {3.0f, "SHOPGONE", true}};
    for (const auto& h : hits) {
        // A negative result would mean that nothing smashed.
        EXPECT_GE(DoSmashOnImpact(&body, &hit, h.force, &point, &impact, &direction, 1, 0), 0.0f) << h.picture;
        ProcessPendingSmashes(0);
        br_material* changed = window->faces[hit.face].material;
        ASSERT_NE(changed, nullptr);
        ASSERT_NE(changed->colour_map, nullptr) << h.picture;
        EXPECT_STREQ(changed->colour_map->identifier, h.picture);
        EXPECT_EQ(PiecesInUse() > 0, h.shards) << h.picture;
        // hit is a copy that still carries the material from before the smash, so the face is
        // looked up again for the next blow.
        for (std::vector<tCollision_face> again = FacesAt(point); const tCollision_face& face : again) {
            if (face.actor != nullptr && face.actor->model == window && face.normal.v[2] > 0.9f) hit = face;
        }
    }
}

// Two races, begun at different times, smash the window at the same moment
// of the race: the same shards fly the same way.
TEST_F(SmashDemoTest, ARaceRunAgainThrowsTheSameShards) {
    // Compared with memcmp below, so it must have no padding: 48 + 12 + 4 = 64 bytes of plain
    // data.
    struct tShard {
        br_matrix34 matrix;
        br_vector3 velocity;
        int group;
    };
    std::vector<tShard> runs[2];
    // The clocks differ, at 105000 and 268017 when the smash happens, but both are 5000 ms into
    // their race.
    const uint32_t starts[2] = {100000, 263017};
    uint32_t saved_start = gRace_start_time, saved_frame = gFrame_start_time, saved_time = gFrame_time;
    for (int run = 0; run < 2; run++) {
        if (run > 0) {
            // the race's end and the next race's set-up
            DisposeSmashedActors();
            track_.Dispose();
            track_.Load();
            ResetSmashState();
            ResetTextureRestores();
        }
        gRace_start_time = starts[run];
        gFrame_start_time = starts[run] + 5000;
        gFrame_time = 40;
        // Looked up in each run, because the track is disposed of and loaded again between them.
        br_model* window = BrModelFind("-SHOPWIN.DAT");
        ASSERT_NE(window, nullptr);
        br_vector3 point = {{2.3f, 0.3f, -16.99f}};
        tCollision_face hit{};
        for (const tCollision_face& face : FacesAt(point)) {
            if (face.actor != nullptr && face.actor->model == window && face.normal.v[2] > 0.9f) hit = face;
        }
        ASSERT_NE(hit.actor, nullptr);
        tCollision_object body{};
        br_vector3 impact = {{0.0f, 0.0f, -1.0f}}, direction = {{0.0f, 0.0f, -3.0f}};
        DoSmashOnImpact(&body, &hit, 3.0f, &point, &impact, &direction, 1, 0);
        ProcessPendingSmashes(0);
        for (const tDebris_piece& p : gDebris_pieces) {
            // Taken before any ProcessDebrisPieces call moves the pieces, so this is their state
            // as thrown.
            if (p.end_time != 0) runs[run].push_back({p.actor->t.t.mat, p.velocity, p.group});
        }
    }
    gRace_start_time = saved_start;
    gFrame_start_time = saved_frame;
    gFrame_time = saved_time;
    // Without this check two runs that threw nothing would count as equal.
    ASSERT_GT(runs[0].size(), 0u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); i++) {
        EXPECT_EQ(std::memcmp(&runs[0][i], &runs[1][i], sizeof(tShard)), 0) << i;
    }
}

}  // namespace
