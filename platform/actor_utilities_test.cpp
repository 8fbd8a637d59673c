/*
 * Checks the tree walks, cloning, model preparation and material settings on small hand-built
 * actors, models and materials. Each test builds what it needs through the fixture, calls the
 * functions and frees the objects itself, since actors do not own their models or materials.
 * Several tests set globals such as gNon_track_actor, the map switches or the back screen;
 * pointers to local or freed objects are cleared again before those objects go.
 */
#include "platform/actor_utilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/media_test_support.h"
#include "world/world.h"

namespace {

class ActorUtilitiesTest : public MediaTest {
  protected:
    // A child is added at the head of its parent's list, so siblings are visited in the reverse of
    // the order they are made in.
    br_actor* Actor(const char* name, br_actor* parent = nullptr, br_uint8 type = BR_ACTOR_NONE) {
        br_actor* a = BrActorAllocate(type, nullptr);
        if (name != nullptr) {
            a->identifier = BrResStrDup(a, name);
        }
        if (parent != nullptr) {
            BrActorAdd(parent, a);
        }
        return a;
    }
};

// Records the actors visited; stops at the one named "stop".
void* Visit(br_actor* actor, void* data) {
    auto* names = static_cast<std::vector<std::string>*>(data);
    names->push_back(actor->identifier != nullptr ? actor->identifier : "-");
    // Returning the actor itself gives the walk a non-null result, which ends it; null lets it go
    // on.
    return names->back() == "stop" ? actor : nullptr;
}

// The tree is root with children a (holding a1) and b (holding stop). The names show the whole of
// a's subtree coming before b.
TEST_F(ActorUtilitiesTest, WalksGoDepthFirstAndStopAtTheFirstResult) {
    br_actor* root = Actor("root");
    br_actor* b = Actor("b", root);
    Actor("stop", b);
    br_actor* a = Actor("a", root);  // added at the head: visited first
    Actor("a1", a);
    std::vector<std::string> names;
    EXPECT_NE(WalkActorTree(root, Visit, &names), nullptr);
    EXPECT_EQ(names, (std::vector<std::string>{"root", "a", "a1", "b", "stop"}));
    EXPECT_EQ(FindActorByName(root, "root"), root);
    EXPECT_EQ(FindActorByName(root, "a1"), a->children);
    EXPECT_EQ(FindActorByName(root, "A1"), nullptr);
    // The clone is walked with the same callback: an identical list means that order and nesting
    // both survived the copying.
    br_actor* clone = CloneActorTreeFromRecord(root);
    names.clear();
    WalkActorTree(clone, Visit, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"root", "a", "a1", "b", "stop"}));
    // Compares pointers, not text: the clone must hold a separate string.
    EXPECT_NE(clone->identifier, root->identifier);
    BrActorFree(root);
    EXPECT_STREQ(FindActorByName(clone, "a1")->identifier, "a1");  // owns its own copies
    BrActorFree(clone);
}

// Records the x translation, from row 3 of the matrix, and returns 0 so that the walk covers the
// whole tree.
int RecordTranslation(br_actor*, br_matrix34* m, void* data) {
    static_cast<std::vector<float>*>(data)->push_back(m->m[3][0]);
    return 0;
}

int ModelOf(br_actor* actor, br_model* model, void* data) {
    if (actor->identifier != nullptr && std::string(actor->identifier) == "leaf") {
        *static_cast<br_model**>(data) = model;
        // Any non-zero number would end the walk; 7 lets the test see that this very value comes
        // back.
        return 7;
    }
    return 0;
}

// All transforms here are x translations, so the sums can be read off: 100 + 1 is 101 for the
// root, and 10 more is 111 for the leaf. Translations commute, which is why both walks agree when
// given a base matrix.
TEST_F(ActorUtilitiesTest, TransformedWalksComposeMatrices) {
    br_actor* root = Actor("root");
    BrMatrix34Translate(&root->t.t.mat, 1.0f, 0.0f, 0.0f);
    br_actor* child = Actor("leaf", root);
    BrMatrix34Translate(&child->t.t.mat, 10.0f, 0.0f, 0.0f);
    br_matrix34 base;
    BrMatrix34Translate(&base, 100.0f, 0.0f, 0.0f);
    std::vector<float> xs;
    WalkActorTreeTransformed(root, &base, RecordTranslation, &xs);
    EXPECT_EQ(xs, (std::vector<float>{101.0f, 111.0f}));
    xs.clear();
    WalkActorTreeTransformedRev(root, nullptr, RecordTranslation, &xs);
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 10.0f}));  // the root's own transform ignored
    xs.clear();
    WalkActorTreeTransformedRev(root, &base, RecordTranslation, &xs);
    EXPECT_EQ(xs, (std::vector<float>{101.0f, 111.0f}));
    // An empty model will do, as the walk passes the pointer on without looking inside. The leaf
    // has none of its own and must be given the root's.
    br_model* model = BrModelAllocate("m", 0, 0);
    root->model = model;
    br_model* seen = nullptr;
    EXPECT_EQ(WalkActorTreeWithModel(root, nullptr, ModelOf, &seen), 7);
    EXPECT_EQ(seen, model);
    gNon_track_actor = root;
    br_vector3 p;
    ActorPositionInWorld(&p, child);
    EXPECT_FLOAT_EQ(p.v[0], 10.0f);  // up to, not including, the root
    // The rotation replaces the leaf's matrix, dropping its offset of 10. With no stopping actor
    // the root now counts, so its offset of 1 is what remains.
    BrMatrix34RotateY(&child->t.t.mat, 16384);
    gNon_track_actor = nullptr;
    ActorPositionInWorld(&p, child);
    EXPECT_NEAR(p.v[0], 1.0f, 1e-5f);
    BrActorFree(root);
    BrModelFree(model);
}

// The material hangs on a face of the child's model. The root has no model, so the search finds it
// only with recurse set.
TEST_F(ActorUtilitiesTest, MaterialsOfTheTreesFaces) {
    br_actor* root = Actor("root");
    br_actor* child = Actor("c", root, BR_ACTOR_MODEL);
    br_model* model = BrModelAllocate("m", 3, 1);
    br_material* mat = BrMaterialAllocate("paint");
    model->faces[0].material = mat;
    child->model = model;
    EXPECT_EQ(FindMaterialInActorTree("paint", root, 0), nullptr);
    EXPECT_EQ(FindMaterialInActorTree("paint", root, 1), mat);
    EXPECT_EQ(PrepareActorModel(root, nullptr, 0), 0);
    EXPECT_EQ(root->type, BR_ACTOR_NONE);
    // Moves vertices 1 and 2 out along x and y and points the face's corners at them, so that the
    // update has a real triangle to prepare.
    model->vertices[1].p.v[0] = 2.0f;
    model->vertices[2].p.v[1] = 2.0f;
    model->faces[0].vertices[1] = 1;
    model->faces[0].vertices[2] = 2;
    EXPECT_EQ(PrepareActorModel(child, model, BR_MODU_ALL), 1);
    ASSERT_NE(model->prepared, nullptr);
    // The group's material must be the one on face 0, the model's single face.
    EXPECT_EQ(model->prepared->groups[0].material, mat);
    ScaleModel(model, 0.5f);
    EXPECT_FLOAT_EQ(model->vertices[1].p.v[0], 1.0f);
    // The bounds follow the vertices from 2 down to 1 because ScaleModel updates the model.
    EXPECT_FLOAT_EQ(model->bounds.max.v[0], 1.0f);
    BrActorFree(root);
    BrModelFree(model);
    BrMaterialFree(mat);
}

// Every case starts with the prelit flag alone. Kinds 1 to 4 must swap it for light and smooth; 0
// and the out-of-range 9 must leave it and use plain ambient.
TEST_F(ActorUtilitiesTest, LightingByKind) {
    struct {
        int kind;
        float ka, kd, ks;
        bool flags_set;
    } cases[] = {{0, 1.0f, 0, 0, false},   {1, 0.2f, 0.8f, 0, true}, {2, 0.6f, 0.2f, 0.8f, true},
                 {3, 0.4f, 0.8f, 0, true}, {4, 1.0f, 0, 0, true},    {9, 1.0f, 0, 0, false}};
    for (const auto& c : cases) {
        br_material* m = BrMaterialAllocate("m");
        m->flags = BR_MATF_PRELIT;
        SetMaterialsLighting(&m, 1, c.kind);
        EXPECT_FLOAT_EQ(m->ka, c.ka) << c.kind;
        EXPECT_FLOAT_EQ(m->kd, c.kd) << c.kind;
        EXPECT_FLOAT_EQ(m->ks, c.ks) << c.kind;
        EXPECT_EQ(m->flags, c.flags_set ? (br_uint32)(BR_MATF_LIGHT | BR_MATF_SMOOTH) : (br_uint32)BR_MATF_PRELIT)
            << c.kind;
        BrMaterialFree(m);
    }
}

TEST_F(ActorUtilitiesTest, TextureSettingsApplyToTexturedMaterials) {
    // The setting is named in capitals and the map in lower case, so the checks on material a also
    // need the lookup to ignore case.
    tMaterial_setting plain{{nullptr, "PLAIN"}, kMaterial_setting_no_filtering | kMaterial_setting_offset_map};
    gMaterial_settings = &plain.record;
    gMap_filtering = gMap_antialiasing = gPerspective_mapping = 1;
    br_pixelmap* map = MakeTestPixelmap(BR_PMT_INDEX_8, 1, 1, "plain", 0);
    br_pixelmap* other = MakeTestPixelmap(BR_PMT_INDEX_8, 1, 1, "other", 0);
    br_material* a = BrMaterialAllocate("a");
    br_material* b = BrMaterialAllocate("b");
    br_material* c = BrMaterialAllocate("c");
    a->colour_map = map;
    b->colour_map = other;
    // a has a map with a setting, b a map without one, and c no map at all.
    br_material* all[] = {a, b, c};
    SetMaterialsLighting(all, 3, 1);
    EXPECT_EQ(a->flags & BR_MATF_MAP_INTERPOLATION, 0u);
    EXPECT_FLOAT_EQ(a->map_transform.m[2][0], 0.02f);
    EXPECT_NE(a->flags & BR_MATF_MAP_ANTIALIASING, 0u);
    EXPECT_NE(b->flags & BR_MATF_MAP_INTERPOLATION, 0u);
    EXPECT_NE(b->flags & BR_MATF_PERSPECTIVE, 0u);
    // Without a colour map the switches have no effect, even though all three are on.
    EXPECT_EQ(c->flags & BR_MATF_PERSPECTIVE, 0u);
    // The list points at a local variable, so it is cleared before the test returns.
    gMaterial_settings = nullptr;
    gMap_filtering = gMap_antialiasing = gPerspective_mapping = 0;
    for (br_material* m : all) {
        BrMaterialFree(m);
    }
    BrPixelmapFree(map);
    BrPixelmapFree(other);
}

TEST_F(ActorUtilitiesTest, BlendPercentOnBothKindsOfScreen) {
    tStorage_space* space = Space(&gTrack_storage_space, 0, 10, 10, 10, 10, 10);
    br_pixelmap* blend = MakeTestPixelmap(BR_PMT_INDEX_8, 256, 256, "BLEND50.TAB", 0);
    // Stored as a file so that the first request for 50 percent on the 8-bit screen has a table to
    // load.
    SavePix("SHADETAB/BLEND50.TAB", blend);
    BrPixelmapFree(blend);
    br_material* m = BrMaterialAllocate("glass");
    for (int screen : {BR_PMT_INDEX_8, BR_PMT_RGB_565}) {
        gBack_screen_type = screen;
        // 30 is not a supported percentage, so the material must stay opaque, which reads back as
        // 100.
        SetMaterialBlendPercent(m, 30);
        EXPECT_EQ(GetMaterialBlendPercent(m), 100) << screen;
        EXPECT_EQ(MaterialIsTranslucent(m), 0) << screen;
        SetMaterialBlendPercent(m, 50);
        EXPECT_EQ(GetMaterialBlendPercent(m), 50) << screen;
        EXPECT_EQ(MaterialIsTranslucent(m), 1) << screen;
        // Going back to opaque before the screen type changes matters: MaterialIsTranslucent would
        // still see a table left over from the 8-bit pass.
        SetMaterialBlendPercent(m, 100);
        EXPECT_EQ(GetMaterialBlendPercent(m), 100) << screen;
    }
    EXPECT_EQ(space->shade_tables_count, 1);  // loaded once, then found registered
    // The loop ended on the 16-bit screen, so this sets tokens, not a table. 0xC0 is 192, three
    // quarters of 256.
    SetMaterialBlendPercent(m, 75);
    EXPECT_EQ(m->extra_prim[1].v, 0xC00000u);
    char name[16];
    BlendTableName(25, name);
    EXPECT_STREQ(name, "BLEND75.TAB");
    BrMaterialFree(m);
}

TEST_F(ActorUtilitiesTest, ClonedMaterialsAreNamedByACounter) {
    br_material* m = BrMaterialAllocate("base");
    m->ka = 0.3f;
    m->opacity = 7;
    br_material* first = CloneMaterial(m, 1);
    br_material* second = CloneMaterial(m, 1);
    std::string a = first->identifier, b = second->identifier;
    ASSERT_EQ(a.rfind("base(", 0), 0u);
    // The counter is shared by the whole program, so its value is read from the first name, after
    // the five characters of "base(", and not assumed to be 0.
    int n = std::atoi(a.c_str() + 5);
    EXPECT_EQ(b, "base(" + std::to_string(n + 1) + ")");
    EXPECT_FLOAT_EQ(first->ka, 0.3f);
    EXPECT_EQ(BrMaterialFind(a.c_str()), first);
    br_material* unnamed = CloneMaterial(m, 0);
    EXPECT_EQ(unnamed->identifier, nullptr);
    br_material* copy = BrMaterialAllocate(nullptr);
    CopyMaterialProperties(copy, m);
    EXPECT_EQ(copy->identifier, m->identifier);  // shared, not copied
    // opacity is not among the copied properties.
    EXPECT_NE(copy->opacity, 7);
    // Lets go of the shared string, so that m alone refers to it when both are freed.
    copy->identifier = nullptr;
    for (br_material* x : {first, second, unnamed, copy, m}) {
        BrMaterialFree(x);
    }
}

// Tries the same model with no back screen, an 8-bit one and a 16-bit one; the colours may change
// only in the last case. The second half makes a bounds actor and frees it again.
TEST_F(ActorUtilitiesTest, VertexColoursWhiteOnlyOnDeepScreens) {
    br_model* model = BrModelAllocate("m", 2, 0);
    model->vertices[0].red = 3;
    SetModelVertexColoursWhite(&model, 1);
    EXPECT_EQ(model->vertices[0].red, 3);  // no back screen yet
    br_pixelmap* screen = MakeTestPixelmap(BR_PMT_INDEX_8, 1, 1, nullptr, 0);
    gBack_screen = screen;
    gBack_screen_type = BR_PMT_INDEX_8;
    SetModelVertexColoursWhite(&model, 1);
    EXPECT_EQ(model->vertices[0].red, 3);
    gBack_screen_type = BR_PMT_RGB_565;
    SetModelVertexColoursWhite(&model, 1);
    EXPECT_EQ(model->vertices[1].blue, 255);
    // Cleared before the pixelmap is freed, so that the global does not point at freed memory.
    gBack_screen = nullptr;
    BrPixelmapFree(screen);
    BrModelFree(model);
    br_actor* root = Actor("root");
    br_bounds3 box = {{{-1, -1, -1}}, {{1, 2, 3}}};
    br_actor* bounds = MakeBoundsActor(root, &box);
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds->render_style, BR_RSTYLE_BOUNDING_EDGES);
    EXPECT_FLOAT_EQ(bounds->model->bounds.max.v[2], 3.0f);
    EXPECT_EQ(BrModelFind("Bounds"), bounds->model);
    FreeBoundsActor(bounds);
    // Freeing the bounds actor must also take its model out of the registry.
    EXPECT_EQ(BrModelFind("Bounds"), nullptr);
    BrActorFree(root);
}

}  // namespace
