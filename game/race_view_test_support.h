// A small race-view scene for the frame rendering and depth-effect tests: a
// 32 x 24 back screen with its depth buffer and render screen, the world
// roots, the depth-bias roots and a perspective race camera at (0, 2, 0)
// looking along -z.
#ifndef GAME_RACE_VIEW_TEST_SUPPORT_H
#define GAME_RACE_VIEW_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <vector>

#include "game/depth_effects.h"
#include "game/frame_render.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "platform/draw_2d.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"

// Gives each test a software-rendered scene small enough to check pixel by pixel. SetUp starts the
// renderer, then builds the screens, the actor tree and the two cameras in the globals that the
// game's own rendering code uses. Tests hang shapes in that tree with Quad, Road or Wall, using
// colours from Material, and read the result back through Pixel. Actors belong to the tree, while
// models and materials are kept in lists, and TearDown releases both and clears the globals for
// the next test.
class RaceViewTest : public ::testing::Test {
  protected:
    enum { kWidth = 32, kHeight = 24 };

    void SetUp() override {
        ResetPlatformForTest();
        BrRegistriesClear();
        // The renderer works inside work_, so that buffer must last until BrRendererEnd. If this
        // assertion fails, SetUp ends here and gtest skips the test body.
        ASSERT_EQ(BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, work_, sizeof work_), (br_error)BRE_OK);
        gBack_screen = BrPixelmapAllocate(BR_PMT_RGB_565, kWidth, kHeight, nullptr, 0);
        gDepth_buffer = BrPixelmapMatch(gBack_screen, BR_PMMATCH_DEPTH_16);
        // A sub-pixelmap shares the back screen's pixels, so what is drawn into the render screen
        // can be read through Pixel.
        gRender_screen = BrPixelmapAllocateSub(gBack_screen, 0, 0, kWidth, kHeight);
        // Puts the origin at the middle, (16, 12), so the projected view is centred on the screen.
        gRender_screen->origin_x = kWidth / 2;
        gRender_screen->origin_y = kHeight / 2;
        gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gNon_track_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        br_actor* holder = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        // Level 0 gets no root here; the biased levels start at 1 and share one holder under the
        // root.
        for (int level = 1; level < kDepth_bias_root_count; level++) {
            gDepth_bias_roots[level] = BrActorAdd(holder, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        }
        gCamera = BrActorAdd(gRoot_actor, NewCameraActor(2.0f));
        gRearview_camera = BrActorAdd(gRoot_actor, NewCameraActor(2.0f));
        // These matrices are taken once from the cameras' starting places. A test that moves a
        // camera has to compute its matrix again.
        BrActorToActorMatrix34(&gCamera_to_world, gCamera, gRoot_actor);
        BrActorToActorMatrix34(&gMirror_camera_to_world, gRearview_camera, gRoot_actor);
    }
    void TearDown() override {
        // Freeing the actor tree does not free the models and materials its actors point to, so
        // these are released from their own lists.
        for (br_model* m : models_) {
            BrModelFree(m);
        }
        for (br_material* m : materials_) {
            BrMaterialFree(m);
        }
        ResetDepthEffectsForTests();
        // Frees the whole tree below the root too, cameras and quads included, which is why the
        // other actor pointers are just cleared.
        BrActorFree(gRoot_actor);
        gRoot_actor = gNon_track_actor = gCamera = gRearview_camera = nullptr;
        for (br_actor*& root : gDepth_bias_roots) {
            root = nullptr;
        }
        if (gMirror_pixelmap != nullptr) {
            BrPixelmapFree(gMirror_pixelmap);
            gMirror_pixelmap = nullptr;
        }
        ResetFrameRenderForTests();
        BrPixelmapFree(gDepth_buffer);
        BrPixelmapFree(gBack_screen);
        gDepth_buffer = gBack_screen = nullptr;
        BrRendererEnd();
        BrRegistriesClear();
        EndPlatformTest();
    }

    static br_actor* NewCameraActor(float height) {
        br_actor* actor = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
        br_camera* camera = static_cast<br_camera*>(actor->type_data);
        camera->type = BR_CAMERA_PERSPECTIVE;
        camera->field_of_view = BR_ANGLE_DEG(60);
        camera->hither_z = 0.5f;
        camera->yon_z = 100.0f;
        camera->aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
        // Row 3 of the matrix holds the translation. The rest stays the identity, so the camera
        // looks along -z without any rotation.
        actor->t.t.mat.m[3][1] = height;
        return actor;
    }
    // An unlit two-sided material of one colour (0xRRGGBB).
    br_material* Material(const char* name, br_colour colour) {
        br_material* m = BrMaterialAllocate(name);
        m->colour = colour;
        // Two-sided, so a quad shows whichever way round its corners are listed.
        m->flags = BR_MATF_TWO_SIDED;
        BrMaterialUpdate(m, BR_MATU_ALL);
        materials_.push_back(m);
        return m;
    }
    // A quad of four corners as a model actor under parent.
    br_actor* Quad(br_actor* parent, const float corners[4][3], br_material* material) {
        br_model* model = BrModelAllocate("quad", 4, 2);
        for (int k = 0; k < 4; k++) {
            for (int i = 0; i < 3; i++) {
                model->vertices[k].p.v[i] = corners[k][i];
            }
            // Corners 0 to 3 get the map coordinates (0,0), (1,0), (1,1) and (0,1), so the corners
            // must be given in order around the quad.
            model->vertices[k].map.v[0] = k == 1 || k == 2 ? 1.0f : 0.0f;
            model->vertices[k].map.v[1] = k >= 2 ? 1.0f : 0.0f;
        }
        // The two triangles share the diagonal from corner 0 to corner 2.
        const br_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; f++) {
            for (int k = 0; k < 3; k++) {
                model->faces[f].vertices[k] = faces[f][k];
            }
        }
        BrModelUpdate(model, BR_MODU_ALL);
        models_.push_back(model);
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        actor->model = model;
        actor->material = material;
        return BrActorAdd(parent, actor);
    }
    // A flat piece of road at y = 0 from x0 to x1, z -2 to -40.
    br_actor* Road(br_actor* parent, float x0, float x1, br_material* material) {
        const float corners[4][3] = {{x0, 0, -2}, {x1, 0, -2}, {x1, 0, -40}, {x0, 0, -40}};
        return Quad(parent, corners, material);
    }
    // A wall facing the camera at depth d, covering the view's centre.
    br_actor* Wall(br_actor* parent, float d, float half, br_material* material) {
        // Centred on y = 2, the camera's height: d 10 and half 3 give a wall from (-3, -1, -10) to
        // (3, 5, -10).
        const float corners[4][3] = {
            {-half, 2 - half, -d}, {half, 2 - half, -d}, {half, 2 + half, -d}, {-half, 2 + half, -d}};
        return Quad(parent, corners, material);
    }
    // Returns the raw 565 value, which is not the 0xRRGGBB form that Material takes.
    static uint32_t Pixel(int x, int y) { return BrPixelmapPixelGet(gBack_screen, x, y); }

    unsigned char work_[300000];
    std::vector<br_model*> models_;
    std::vector<br_material*> materials_;
};

#endif
