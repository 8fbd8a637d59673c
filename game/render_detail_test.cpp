// Car texture parking, the track's material variants and their undoing.
#include <gtest/gtest.h>

#include <vector>

#include "cars/car_dynamics.h"
#include "game/render_detail.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "platform/actor_utilities.h"
#include "platform/mouse_pointer.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "race/race_options.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

namespace {

// Owns the models and pixelmaps made by its helpers and restores the two global texturing levels,
// which the tests change freely.
class RenderDetailTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        // Variants are found by name, so a "BASE.road" left by an earlier test would be returned
        // instead of a new copy.
        BrRegistriesClear();
        road_level_ = gRoad_texturing_level;
        wall_level_ = gWall_texturing_level;
    }
    void TearDown() override {
        gRoad_texturing_level = road_level_;
        gWall_texturing_level = wall_level_;
        for (br_model* m : models_) {
            BrModelFree(m);
        }
        for (br_pixelmap* p : maps_) {
            BrPixelmapFree(p);
        }
        BrRegistriesClear();
        EndPlatformTest();
    }
    // A fill other than 0 gives a solid texture, because a zero texel counts as transparent.
    br_pixelmap* Map(uint32_t fill) {
        br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
        BrPixelmapFill(pm, fill);
        maps_.push_back(pm);
        return pm;
    }
    // Registered by name, since RestoreTrackMaterials finds the original again through
    // BrMaterialFind.
    br_material* Material(const char* name, br_pixelmap* map, br_uint32 flags) {
        br_material* m = BrMaterialAllocate(name);
        m->colour_map = map;
        m->flags = flags;
        BrMaterialAdd(m);
        return m;
    }
    // A model of two faces: one flat (road-like), one upright (a wall).
    br_model* RoadAndWall(br_material* material) {
        br_model* model = BrModelAllocate("piece", 6, 2);
        // The first triangle has the edges (1,0,0) and (0,0,-1), whose cross product is (0,1,0),
        // straight up. The second has (1,0,0) and (0,1,0), giving (0,0,1), which is level and so a
        // wall.
        const float p[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int v = 0; v < 6; v++) {
            for (int i = 0; i < 3; i++) {
                model->vertices[v].p.v[i] = p[v][i];
            }
        }
        for (int f = 0; f < 2; f++) {
            for (int k = 0; k < 3; k++) {
                // Face 0 takes vertices 0..2 and face 1 takes 3..5, so turning one face over
                // doesn't disturb the other.
                model->faces[f].vertices[k] = static_cast<br_uint16>(3 * f + k);
            }
            model->faces[f].material = material;
        }
        // The fixture frees the model, so tests that hang it on an actor take it off again before
        // freeing the actor.
        models_.push_back(model);
        return model;
    }

    int road_level_ = 1, wall_level_ = 2;
    std::vector<br_model*> models_;
    std::vector<br_pixelmap*> maps_;
};

TEST_F(RenderDetailTest, RoadLikeFacesPointWithin35DegreesOfUp) {
    br_model* model = RoadAndWall(nullptr);
    EXPECT_TRUE(FaceIsRoadLike(model, 0));
    EXPECT_FALSE(FaceIsRoadLike(model, 1));
    // The same flat face turned over points down: never road-like.
    std::swap(model->faces[0].vertices[1], model->faces[0].vertices[2]);
    // Swapping two vertices reverses the normal to (0,-1,0), and ny = -1 fails the first test.
    EXPECT_FALSE(FaceIsRoadLike(model, 0));
}

// The base's perspective flag decides the name of the wall copy, so the round trip is run once
// without it and once with it.
TEST_F(RenderDetailTest, ARoadAndAWallSharingAMaterialGetTwoCopies) {
    struct {
        br_uint32 flags;
        const char* wall_name;
    } cases[] = {{0, "BASE.lwall"}, {kMaterial_perspective_flag, "BASE.pwall"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wall_name);
        BrRegistriesClear();
        br_material* base = Material("BASE", Map(0x1234), c.flags);
        br_model* model = RoadAndWall(base);
        // Level 0 for both options is what makes RestoreTrackMaterials undo ".road" as well as
        // either wall ending.
        gRoad_texturing_level = 0;
        gWall_texturing_level = 0;
        ApplyToModelFaceMaterials(model, GetRoadVariantMaterial);
        // Face 0 already carries the untextured road copy and is passed over; face 1 still has the
        // base.
        ApplyToModelFaceMaterials(model, GetWallVariantMaterial);
        br_material* road = model->faces[0].material;
        br_material* wall = model->faces[1].material;
        ASSERT_NE(road, base);
        ASSERT_NE(wall, base);
        EXPECT_STREQ(road->identifier, "BASE.road");
        EXPECT_STREQ(wall->identifier, c.wall_name);
        EXPECT_EQ(road->colour_map, nullptr);
        EXPECT_EQ(wall->colour_map, nullptr);
        // The copies lost their textures, but the base must keep the map made for this round, the
        // last one in maps_.
        EXPECT_EQ(base->colour_map, maps_.back());
        // Found by name the second time, not copied again.
        EXPECT_EQ(GetRoadVariantMaterial(RoadAndWall(base), 0), road);

        br_actor* track = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        br_actor* piece = BrActorAdd(track, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
        // The model hangs one level below the root, so restoring has to descend into the children
        // to reach it.
        piece->model = model;
        RestoreTrackMaterials(track);
        EXPECT_EQ(model->faces[0].material, base);
        EXPECT_EQ(model->faces[1].material, base);
        EXPECT_EQ(BrMaterialFind("BASE.road"), nullptr);
        EXPECT_EQ(BrMaterialFind(c.wall_name), nullptr);
        piece->model = nullptr;
        BrActorFree(track);
        // The base is removed from the registry before it is freed, ready for the next round's
        // material of the same name.
        BrMaterialRemove(base);
        BrMaterialFree(base);
    }
}

// Calls the variant function directly, so the stored wall level plays no part.
TEST_F(RenderDetailTest, WallLevelOneKeepsTheTextureButDropsPerspective) {
    br_material* base = Material("BRICK", Map(0x1234), kMaterial_perspective_flag);
    br_model* model = RoadAndWall(base);
    ApplyToModelFaceMaterials(model, GetPwallVariantMaterial);
    EXPECT_EQ(model->faces[0].material, base);  // the road face is left alone
    br_material* wall = model->faces[1].material;
    EXPECT_STREQ(wall->identifier, "BRICK.pwall");
    EXPECT_EQ(wall->colour_map, base->colour_map);
    EXPECT_FALSE(wall->flags & kMaterial_perspective_flag);
    // An untextured material never gets a variant.
    br_material* plain = Material("PLAIN", nullptr, kMaterial_perspective_flag);
    // Face 1 is the wall and the flag is set, so the absent texture is the only reason left for a
    // null result.
    EXPECT_EQ(GetPwallVariantMaterial(RoadAndWall(plain), 1), nullptr);
}

// Runs the levels 2, 1, 0, 1, 2 on one solid texture and one with a hole, covering both ways into
// the partial level. The state carries over from step to step, so the order of the calls matters.
TEST_F(RenderDetailTest, CarTexturingLevelsParkAndRestoreTextures) {
    br_pixelmap* solid = Map(0x1234);
    br_pixelmap* holes = Map(0x1234);
    // One zero texel among sixteen is enough to make the texture see-through.
    BrPixelmapPixelSet(holes, 1, 1, 0);  // a transparent texel
    tStorage_space space = {};
    br_pixelmap* pixelmaps[2] = {solid, holes};
    br_material* a = BrMaterialAllocate("a");
    br_material* b = BrMaterialAllocate("b");
    a->colour_map = solid;
    b->colour_map = holes;
    a->flags = b->flags = kCar_material_textured_flag;
    br_material* materials[2] = {a, b};
    // Runs parallel to materials: a holds slot 0 and b slot 1, and null means not parked.
    br_pixelmap* saved[2] = {nullptr, nullptr};
    space.pixelmaps = pixelmaps;
    space.pixelmaps_count = 2;
    space.materials = materials;
    space.materials_count = 2;
    space.saved_colour_maps = saved;
    EXPECT_TRUE(TextureIsSeeThrough(holes));
    EXPECT_FALSE(TextureIsSeeThrough(solid));

    ApplyCarTexturingLevel(&space, 1, 2);  // partial: only see-through textures stay
    EXPECT_EQ(a->colour_map, nullptr);
    EXPECT_EQ(b->colour_map, holes);
    EXPECT_FALSE(a->flags & kCar_material_textured_flag);
    // Only b is parked now; a has had no texture since the step before, and its saved pointer must
    // not be overwritten.
    ApplyCarTexturingLevel(&space, 0, 1);
    EXPECT_EQ(b->colour_map, nullptr);
    // Coming from level 0, only the see-through texture returns, so a stays parked.
    ApplyCarTexturingLevel(&space, 1, 0);
    EXPECT_EQ(a->colour_map, nullptr);
    EXPECT_EQ(b->colour_map, holes);
    ApplyCarTexturingLevel(&space, 2, 1);
    EXPECT_EQ(a->colour_map, solid);
    EXPECT_EQ(b->colour_map, holes);
    EXPECT_TRUE(a->flags & kCar_material_textured_flag);
    // Empty slots show that nothing is still taken for parked after the return to full.
    EXPECT_EQ(saved[0], nullptr);
    EXPECT_EQ(saved[1], nullptr);
    BrMaterialFree(a);
    BrMaterialFree(b);
}

TEST_F(RenderDetailTest, AccessoriesHiddenAndShownGetFacesStyle) {
    br_actor* track = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* accessory = BrActorAdd(track, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    accessory->identifier = BrResStrDup(accessory, "&lamp");
    // A style that neither call sets: showing the accessory must give it the faces style, not
    // bring back what it had before.
    accessory->render_style = BR_RSTYLE_EDGES;
    // Has no name beginning with '&', so its default style must survive both calls.
    br_actor* other = BrActorAdd(track, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    gTrack_actor = track;
    SetAccessoryRendering(0);
    EXPECT_EQ(accessory->render_style, BR_RSTYLE_NONE);
    SetAccessoryRendering(1);
    EXPECT_EQ(accessory->render_style, BR_RSTYLE_FACES);
    EXPECT_EQ(other->render_style, BR_RSTYLE_DEFAULT);
    // The global is cleared before the tree is freed, so it isn't left pointing at a dead actor.
    gTrack_actor = nullptr;
    BrActorFree(track);
}

TEST_F(RenderDetailTest, TheActorWalkReachesEveryMaterialOfTheTree) {
    br_material* actor_material = Material("A", nullptr, 0);
    br_material* face_material = Material("F", nullptr, 0);
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* child = BrActorAdd(root, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    child->material = actor_material;
    child->model = RoadAndWall(face_material);
    // Static, so the lambda can use it without capturing; a lambda without captures converts to a
    // plain function pointer.
    static std::vector<br_material*> seen;
    seen.clear();
    ApplyToActorMaterials(root, [](br_material* m) { seen.push_back(m); });
    // The actor's own material comes before those of its model, and the face material appears
    // twice because the walk visits faces, not distinct materials.
    EXPECT_EQ(seen, (std::vector<br_material*>{actor_material, face_material, face_material}));
    child->model = nullptr;
    BrActorFree(root);
}

}  // namespace
