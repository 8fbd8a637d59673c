// Track models' shared edges and finishing pass, and the world lighting.
#include <gtest/gtest.h>

#include <cstdint>

#include "kit/kit.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "platform/pd_services.h"
#include "platform/storage.h"
#include "world/track_resources.h"

namespace {

// Brackets each test with BrBegin and BrEnd, and puts back the global screen depth, which the
// lighting test changes.
class TrackResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(BrBegin(), BRE_OK);
        saved_depth_ = gScreen_depth;
    }
    void TearDown() override {
        gScreen_depth = saved_depth_;
        BrEnd();
    }
    // A square of two triangles; the second's shared corners are separate
    // vertices offset by gap.
    br_model* Square(const char* name, float gap) {
        br_model* model = BrModelAllocate(name, 6, 2);
        // Vertices 3 and 4 double 0 and 2, moved by gap along z; vertex 5 is the fourth corner of
        // the square.
        br_vector3 p[6] = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 0, 1}}, {{0, 0, gap}}, {{1, 0, 1 + gap}}, {{0, 0, 1}}};
        for (int i = 0; i < 6; i++) {
            model->vertices[i].p = p[i];
        }
        br_uint16 faces[2][3] = {{0, 2, 1}, {3, 5, 4}};
        for (int f = 0; f < 2; f++) {
            for (int k = 0; k < 3; k++) {
                model->faces[f].vertices[k] = faces[f][k];
            }
        }
        BrModelUpdate(model, BR_MODU_ALL);
        return model;
    }
    int saved_depth_ = 0;
};

TEST_F(TrackResourcesTest, CornersCloserThanATenThousandthShareTheirEdge) {
    // The gap of 0.00005 is under the weld distance of 0.0001, so vertices 3 and 4 take the
    // numbers of 0 and 2 and the diagonal is found.
    br_model* near_model = Square("near", 5e-5f);
    MarkSharedEdges(near_model);
    // The diagonal: face 0's first edge (0 -> 2) and face 1's third (4 -> 3);
    // the faces are coplanar, so both are inner edges.
    EXPECT_EQ(near_model->faces[0].flags & 0x7, 0x1);
    EXPECT_EQ(near_model->faces[1].flags & 0x7, 0x4);
    EXPECT_TRUE(near_model->flags & BR_MODF_UPDATEABLE);
    // Ten times the weld distance: squared it is 1e-6 against the limit of 1e-8, so the triangles
    // have no corner in common and no edge is marked.
    br_model* far_model = Square("far", 1e-3f);
    MarkSharedEdges(far_model);
    EXPECT_EQ(far_model->faces[0].flags | far_model->faces[1].flags, 0);
    BrModelFree(near_model);
    BrModelFree(far_model);
}

TEST_F(TrackResourcesTest, OnlyModelsNamedWithAMinusKeepTheirGeometry) {
    tStorage_space space = {};
    CreateStorageSpace(0, &space, 1, 1, 1, 4, 1);
    br_model* keep = Square("-KEEP", 0);
    br_model* plain = Square("PLAIN", 0);
    ASSERT_EQ(StoreModel(&space, keep), kStorage_added);
    ASSERT_EQ(StoreModel(&space, plain), kStorage_added);
    // Also sets the flag by which FinishTrackModels picks its models, so the order of these two
    // calls matters.
    PrepareTrackModelEdges(&space);
    FinishTrackModels(&space);
    EXPECT_EQ(keep->nfaces, 2);
    EXPECT_NE(keep->vertices, nullptr);
    // The source faces and vertices are gone, while the prepared form checked below still holds
    // both triangles.
    EXPECT_EQ(plain->nfaces, 0);
    EXPECT_EQ(plain->vertices, nullptr);
    ASSERT_NE(plain->prepared, nullptr);
    EXPECT_EQ(plain->prepared->nfaces, 2u);
    EmptyStorageSpace(&space);
    FreeStorageSpaceArrays(&space);
}

TEST_F(TrackResourcesTest, WorldLightingAppliesOnSixteenBitScreensAndKeepsFullyLitMaterials) {
    br_material* plain = BrMaterialAllocate("plain");
    br_material* lit = BrMaterialAllocate("lit");
    plain->flags = BR_MATF_PRELIT;
    // At a depth other than 16 the function returns before touching the material, so the prelit
    // flag must survive.
    gScreen_depth = 8;
    ApplyWorldMaterialLighting(plain);
    EXPECT_EQ(plain->flags, (br_uint32)BR_MATF_PRELIT);
    gScreen_depth = 16;
    tTrack_lighting saved = gTrack_lighting;
    // Pair 0 is the one ApplyWorldMaterialLighting reads: first value to ka, second to kd.
    gTrack_lighting.pairs[0][0] = 0.3f;
    gTrack_lighting.pairs[0][1] = 0.6f;
    ApplyWorldMaterialLighting(plain);
    EXPECT_FLOAT_EQ(plain->ka, 0.3f);
    EXPECT_FLOAT_EQ(plain->kd, 0.6f);
    EXPECT_EQ(plain->flags, (br_uint32)(BR_MATF_LIGHT | BR_MATF_SMOOTH));
    MakeMaterialFullyLit(lit);
    // Taken after the first full lighting, which may itself update the material, so that just the
    // second call is measured.
    br_uint32 stamp = lit->update_stamp;
    ApplyWorldMaterialLighting(lit);
    EXPECT_FLOAT_EQ(lit->ka, 1.0f);
    EXPECT_FLOAT_EQ(lit->kd, 1.0f);
    EXPECT_EQ(lit->user, reinterpret_cast<void*>((intptr_t)kFully_lit_marker));
    // Nothing changed, so no update.
    EXPECT_EQ(lit->update_stamp, stamp);
    gTrack_lighting = saved;
    BrMaterialFree(plain);
    BrMaterialFree(lit);
}

}  // namespace
