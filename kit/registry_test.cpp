/*
 * Checks the name matcher on its own, then the registries through their public calls. The
 * registries are shared by the whole process, so the fixture empties them after each test that
 * uses it. Materials made through the fixture are freed there too, while the last test frees its
 * own pixelmap and model and puts back the hook it sets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit_memory.h"
#include "kit/registry.h"

namespace {

class KitRegistry : public ::testing::Test {
  protected:
    void TearDown() override {
        // Clearing the registries frees nothing, so the materials are freed here from the
        // fixture's own list, even those a test has already removed from the registry.
        for (br_material* m : made_) BrMaterialFree(m);
        BrRegistriesClear();
    }
    br_material* Make(const char* name) {
        br_material* m = BrMaterialAllocate(name);
        made_.push_back(m);
        return m;
    }
    std::vector<br_material*> made_;
};

// A plain test without the fixture, since matching touches no registry.
TEST(KitNamePattern, Matches) {
    struct Case {
        const char *pattern, *name;
        bool match;
    };
    // Covers stars that take nothing, one character or several, '?' needing a character, and
    // backtracking: "a*b*c" fails on "acb" because no c follows the b.
    const Case cases[] = {
        {"abc", "ABC", true},
        {"a*c", "abbbc", true},
        {"a*c", "abcd", false},
        {"*", "", true},
        {"?bc", "xbc", true},
        {"?bc", "bc", false},
        {"*.PIX", "tile.pix", true},
        {"BLEND50.TAB", "blend50.tab", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "acb", false},
        {"", "", true},
        {"", "a", false},
        {"**a", "ba", true},
    };
    for (const Case& c : cases) EXPECT_EQ(BrNamePatternMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    EXPECT_TRUE(BrNamePatternMatch(nullptr, "x"));
    EXPECT_TRUE(BrNamePatternMatch("*", nullptr));
    EXPECT_FALSE(BrNamePatternMatch("a", nullptr));
}

TEST_F(KitRegistry, FindIsCaseInsensitiveAndNewestFirst) {
    br_material* old_one = Make("Road.MAT");
    br_material* new_one = Make("road.mat");
    br_material* other = Make("wall.mat");
    BrMaterialAdd(old_one);
    BrMaterialAdd(other);
    // The list is now new_one, other, old_one. The two road names differ only in case, so both
    // match and their order decides.
    BrMaterialAdd(new_one);
    EXPECT_EQ(BrMaterialFind("ROAD.MAT"), new_one);
    EXPECT_EQ(BrMaterialFind("w*"), other);
    EXPECT_EQ(BrMaterialFind("nothing"), nullptr);
    EXPECT_EQ(BrMaterialCount("*.mat"), 3u);
    br_material* found[4];
    ASSERT_EQ(BrMaterialFindMany("r*", found, 4), 2u);
    EXPECT_EQ(found[0], new_one);
    EXPECT_EQ(found[1], old_one);
    // Two more items match, but the limit of 1 ends the search after the first.
    EXPECT_EQ(BrMaterialFindMany("*", found, 1), 1u);
    // Adding again moves an item to the front; removing the newest shows the older.
    BrMaterialAdd(old_one);
    EXPECT_EQ(BrMaterialFind("road.mat"), old_one);
    EXPECT_EQ(BrMaterialRemove(old_one), old_one);
    EXPECT_EQ(BrMaterialRemove(old_one), nullptr);
    EXPECT_EQ(BrMaterialFind("road.mat"), new_one);
    // A null pattern counts everything: three were added and one removed, which leaves 2.
    EXPECT_EQ(BrMaterialCount(nullptr), 2u);
}

TEST_F(KitRegistry, EnumStopsAtFirstNonZero) {
    br_material *a = Make("a"), *b = Make("b"), *c = Make("c");
    // Added in this order, the items are held as c, b, a.
    br_material* list[] = {a, b, c};
    EXPECT_EQ(BrMaterialAddMany(list, 3), 3u);
    std::vector<std::string> seen;
    br_uint32 r = BrMaterialEnum(
        "*",
        [](br_material* m, void* arg) -> br_uint32 {
            auto* s = static_cast<std::vector<std::string>*>(arg);
            s->push_back(m->identifier);
            return m->identifier[0] == 'b' ? 42 : 0;
        },
        &seen);
    EXPECT_EQ(r, 42u);
    // The callback returns 42 at b, so a is not visited.
    EXPECT_EQ(seen, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(BrMaterialRemoveMany(list, 3), 3u);
    EXPECT_EQ(BrMaterialCount(nullptr), 0u);
}

TEST_F(KitRegistry, FourSeparateRegistriesAndFindHooks) {
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_INDEX_8, 1, 1, nullptr, 0);
    pm->identifier = BrResStrDup(pm, "shade.tab");
    BrTableAdd(pm);
    EXPECT_EQ(BrTableFind("SHADE.TAB"), pm);
    EXPECT_EQ(BrMapFind("shade.tab"), nullptr);
    // Even a model with no vertices or faces gets a prepared form when added, as checked below.
    br_model* model = BrModelAllocate("cube", 0, 0);
    BrModelAdd(model);
    EXPECT_EQ(BrModelFind("CUBE"), model);
    EXPECT_NE(model->prepared, nullptr);  // prepared when added
    EXPECT_EQ(BrMaterialFind("cube"), nullptr);

    // Static, so the lambda can use it without a capture; a lambda with captures would not convert
    // to the plain function pointer the hook needs.
    static br_pixelmap* hook_result;
    hook_result = pm;
    br_map_find_cbfn* old = BrMapFindHook(
        [](const char* name) -> br_pixelmap* { return std::string(name) == "wanted" ? hook_result : nullptr; });
    EXPECT_EQ(BrMapFind("wanted"), pm);
    EXPECT_EQ(BrMapFind("other"), nullptr);
    // Clearing the registries leaves hooks alone, so the old one is put back by hand.
    BrMapFindHook(old);
    EXPECT_EQ(BrMapFind("wanted"), nullptr);
    BrModelFree(model);
    BrPixelmapFree(pm);
    // The model was not removed explicitly, so this shows that freeing it also takes it out of the
    // registry.
    EXPECT_EQ(BrModelFind("cube"), nullptr);
}

}  // namespace
