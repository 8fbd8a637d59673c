/*
 * Builds a small track in the global track data and checks which faces FindFacesInBox returns for
 * boxes placed on it, then checks the friction looked up for a face's material. The fixture saves
 * the globals, fills a grid with one-triangle models and puts everything back afterwards. Each
 * query uses an identity matrix, so box and track coordinates are the same. The friction test
 * needs no track and saves and restores the race data itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit/kit.h"
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "world/track.h"

namespace {

// A grid of 3 x 2 cells of size 10 from the origin, each cell's column
// holding one flat triangle inside the cell.
class WorldFaceQueryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = gTrack_spec;
        saved_accessories_ = gTrack_accessories_actor;
        std::memset((void*)&gTrack_spec, 0, sizeof(gTrack_spec));
        gTrack_accessories_actor = nullptr;
        gTrack_spec.columns_x = 3;
        gTrack_spec.columns_z = 2;
        gTrack_spec.column_size_x = gTrack_spec.column_size_z = 10.0f;
        // Sized before the row pointers are taken, since a later resize could move the storage
        // under them.
        rows_.resize(2 * 3);
        row_pointers_[0] = &rows_[0];
        row_pointers_[1] = &rows_[3];
        gTrack_spec.columns = row_pointers_;
        for (int z = 0; z < 2; z++) {
            for (int x = 0; x < 3; x++) {
                float cx = 10.0f * (float)x + 5.0f, cz = 10.0f * (float)z + 5.0f;
                // Indexed by z first, then x. Actors are made in the same order, so actors_[x + 3
                // * z] belongs to cell (x, z), which the column test relies on for the first row.
                gTrack_spec.columns[z][x].column_actor = Triangle(cx, cz, 1 + x + 3 * z);
            }
        }
    }
    void TearDown() override {
        for (br_actor* a : actors_) {
            // The model is read from the actor before the actor is freed, then freed separately.
            br_model* model = a->model;
            BrActorFree(a);
            BrModelFree(model);
        }
        gTrack_spec = saved_;
        gTrack_accessories_actor = saved_accessories_;
    }
    // A flat triangle around (x, z) whose faces tell their cell by a
    // smoothing group of n.
    br_actor* Triangle(float x, float z, int n) {
        br_model* model = BrModelAllocate("cell", 3, 1);
        BrVector3Set(&model->vertices[0].p, x - 1.0f, 0.0f, z - 1.0f);
        BrVector3Set(&model->vertices[1].p, x + 1.0f, 0.0f, z - 1.0f);
        BrVector3Set(&model->vertices[2].p, x, 0.0f, z + 1.0f);
        for (int k = 0; k < 3; k++) {
            model->faces[0].vertices[k] = (br_uint16)k;
        }
        model->faces[0].smoothing = (br_uint16)n;
        // Has to follow the vertex and face writes, because the bounds and prepared faces that the
        // collection reads are derived from them.
        BrModelUpdate(model, BR_MODU_ALL);
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        actor->model = model;
        actors_.push_back(actor);
        return actor;
    }
    // The x cells whose faces a query of the box around (x, z) meets.
    std::vector<int> CellsNear(float x, float z, float half) {
        br_matrix34 identity;
        BrMatrix34Identity(&identity);
        tFace_query query{};
        query.matrix = &identity;
        BrVector3Set(&query.box.min, x - half, -100.0f, z - half);
        BrVector3Set(&query.box.max, x + half, 100.0f, z + half);
        tCollision_face faces[20];
        int n = FindFacesInBox(&query, faces, 20, nullptr);
        std::vector<int> cells;
        for (int i = 0; i < n; i++) {
            cells.push_back((int)(faces[i].vertices[2].v[0] / 10.0f) + 3 * (int)(faces[i].vertices[2].v[2] / 10.0f));
        }
        return cells;
    }
    tTrack_spec saved_;
    br_actor* saved_accessories_ = nullptr;
    std::vector<tTrack_column> rows_;
    tTrack_column* row_pointers_[2];
    // Every actor made by Triangle, in or out of the grid, so TearDown can free them all.
    std::vector<br_actor*> actors_;
};

// A long triangle in a column's actor reaches far beyond its cell: only
// queries that scan that column find it.
TEST_F(WorldFaceQueryTest, AQueryScansItsCellsAndOneMoreOnEachSide) {
    // Becomes the seventh entry of actors_, so entries 0 to 2 still hold the first row's own
    // triangles.
    br_actor* wide = Triangle(15.0f, 5.0f, 10);
    BrVector3Set(&wide->model->vertices[0].p, 0.0f, 0.0f, 4.0f);
    BrVector3Set(&wide->model->vertices[1].p, 30.0f, 0.0f, 4.0f);
    BrVector3Set(&wide->model->vertices[2].p, 15.0f, 0.0f, 40.0f);
    BrModelUpdate(wide->model, BR_MODU_ALL);
    // The wide triangle meets the query box in all six cases, so only the scanned columns decide
    // the result. At x 2 the box is in column 0 and columns 0 and 1 are scanned, which misses
    // column 2. At x 28 it is in column 2, the last one, so the scan covers 1 and 2 and misses
    // column 0.
    struct {
        int wide_column;
        float x;  // the query's column: x / 10
        bool found;
    } cases[] = {
        {2, 2.0f, false},   // first column: columns 0 and 1 only
        {1, 2.0f, true},    //
        {2, 12.0f, true},   // columns 0 to 2
        {0, 12.0f, true},   //
        {0, 28.0f, false},  // last column: columns 1 and 2
        {1, 28.0f, true},   //
    };
    for (const auto& c : cases) {
        // Puts the row's own triangles back, as the previous case replaced one of them.
        for (int column = 0; column < 3; column++) {
            gTrack_spec.columns[0][column].column_actor = actors_[column];
        }
        gTrack_spec.columns[0][c.wide_column].column_actor = wide;
        br_matrix34 identity;
        BrMatrix34Identity(&identity);
        tFace_query query{};
        query.matrix = &identity;
        BrVector3Set(&query.box.min, c.x - 0.5f, -1.0f, 4.5f);
        BrVector3Set(&query.box.max, c.x + 0.5f, 1.0f, 5.5f);
        tCollision_face faces[20];
        int n = FindFacesInBox(&query, faces, 20, nullptr);
        bool found = false;
        for (int i = 0; i < n; i++) {
            // Only the wide triangle has its second corner at x 30; those in the cells reach 26 at
            // most. The exact comparison works because corners are copied unchanged when no matrix
            // applies.
            found = found || faces[i].vertices[1].v[0] == 30.0f;
        }
        EXPECT_EQ(found, c.found) << c.wide_column << " " << c.x;
    }
}

TEST_F(WorldFaceQueryTest, TheRoomIsNeverPassedAndAccessoriesJoin) {
    br_matrix34 identity;
    BrMatrix34Identity(&identity);
    tFace_query query{};
    query.matrix = &identity;
    // Covers the whole 30 x 20 grid, so all six cell triangles are candidates.
    BrVector3Set(&query.box.min, 0.0f, -1.0f, 0.0f);
    BrVector3Set(&query.box.max, 30.0f, 1.0f, 20.0f);
    tCollision_face faces[20];
    // Six faces match but the room of 4 ends the collection.
    EXPECT_EQ(FindFacesInBox(&query, faces, 4, nullptr), 4);
    gTrack_accessories_actor = Triangle(15.0f, 15.0f, 9);
    // Six from the columns plus one from the accessories actor.
    EXPECT_EQ(FindFacesInBox(&query, faces, 20, nullptr), 7);
}

TEST(GetMaterialFriction, TheLeadingDigitPicksTheModifierEntry) {
    tRace_info saved = gRace_info;
    for (int i = 0; i < kMaterial_modifier_count; i++) {
        // Entry i gets i + 0.5, so the result shows which entry was used, and such values compare
        // exactly.
        gRace_info.material_modifiers[i].contact_friction = 0.5f + (float)i;
    }
    struct {
        const char* name;
        float friction;
    } cases[] = {{"3ROAD.MAT", 3.5f}, {"0DIRT", 0.5f}, {"ROAD", 0.5f}, {"/SLASH", 0.5f}, {"9ICE", 9.5f}};
    for (const auto& c : cases) {
        br_material material{};
        material.identifier = const_cast<char*>(c.name);
        tCollision_face face{};
        face.material = &material;
        EXPECT_EQ(GetMaterialFriction(&face), c.friction) << c.name;
    }
    // A face without a material also gets entry 0.
    tCollision_face bare{};
    EXPECT_EQ(GetMaterialFriction(&bare), 0.5f);
    // The checks above are EXPECT ones, which don't leave the test on failure, so this line is
    // still reached.
    gRace_info = saved;
}

}  // namespace
