// Shared helpers of the smash tests: a data-file fixture with the track's
// storage space, registered smash pictures and materials, and the smash
// tables emptied before and after.
#ifndef WORLD_SMASH_TEST_SUPPORT_H
#define WORLD_SMASH_TEST_SUPPORT_H

#include <string>

#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/platform_test_support.h"
#include "platform/storage.h"
#include "world/smash.h"
#include "world/smash_internal.h"
#include "world/world.h"
#include "world/world_test_support.h"

// An effects block with nothing in it (ten lines).
inline const std::string kEmpty_smash_block = "0\n0\n0\nnone\n0\n0\n0\n0\nnone\n0\n";

class SmashTest : public WorldDataTest {
  protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        CreateStorageSpace(0, &gTrack_storage_space, 50, 5, 50, 50, 10);
        ResetSmashMaterialList();
        ResetSmashState();
        ResetTextureRestores();
        for (const char* name : {"CRACK0.PIX", "CRACK1.PIX", "CRACK2.PIX"}) {
            br_pixelmap* map = BrMapAdd(BrPixelmapAllocate(3, 4, 4, nullptr, 0));
            map->identifier = BrResStrDup(map, name);
        }
    }
    void TearDown() override {
        DisposeSmashables();
        ClearPendingSmashes();
        ResetSmashState();
        EmptyStorageSpace(&gTrack_storage_space);
        FreeStorageSpaceArrays(&gTrack_storage_space);
        WorldDataTest::TearDown();
    }
    br_material* Material(const char* name) { return BrMaterialAdd(BrMaterialAllocate(name)); }
    br_pixelmap* Map(const char* name) { return BrMapFind(name); }
    // A model of count faces in a row, every face of material.
    br_model* Faces(const char* name, int count, br_material* material, bool updateable) {
        br_model* model = BrModelAllocate(name, count * 3, count);
        for (int f = 0; f < count; f++) {
            for (int k = 0; k < 3; k++) {
                br_vertex* v = &model->vertices[f * 3 + k];
                v->p = {{(float)f + (k == 1 ? 1.0f : 0.0f), k == 2 ? 1.0f : 0.0f, 0.0f}};
                v->map = {{k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f}};
                model->faces[f].vertices[k] = (br_uint16)(f * 3 + k);
            }
            model->faces[f].material = material;
        }
        if (updateable) model->flags |= BR_MODF_UPDATEABLE;
        BrModelAdd(model);
        BrModelUpdate(model, BR_MODU_ALL);
        return model;
    }
};

#endif
