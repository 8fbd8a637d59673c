/*
 * Checks the way from a track's spawn section to pedestrian records: marking materials, reading
 * rules, spawning on triangles and trimming the array. Sections are given as text with one value
 * to a line, and the ground models carry the materials those sections name. Settings must be
 * loaded before a section, because it refers to move sets and groups by number. The records, the
 * settings and the animal and network switches are global, so the table-driven tests clean up
 * between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ped_figure_test_support.h"
#include "platform/platform_test_support.h"

namespace {

class PedSpawnTest : public PedFigureTest {
  protected:
    void SetUp() override {
        PedFigureTest::SetUp();
        Settings();
        kerb_ = Material("KERB.MAT", 0xff0000);
        road_ = Material("ROAD.MAT", 0x404040);
    }
    br_material* kerb_ = nullptr;
    br_material* road_ = nullptr;
};

TEST_F(PedSpawnTest, SpawnMaterialsAreMarkedByTheirEighthCharacter) {
    struct Case {
        const char* name;
        const char* marked;
    };
    // The cases cover a padded name with its extension dropped, one long enough to keep whole, one
    // too short to have an extension, and an empty one.
    const Case cases[] = {{"ROAD.MAT", "ROADxxx?xxxx.MAT"},
                          {"ABCDEFGHIJ.MAT", "ABCDEFG?IJ.MAT"},
                          {"AB", "ABxxxxx?xx.MAT"},
                          {"", "xxxxxxx?.MAT"}};
    for (const Case& c : cases) {
        br_material* m = Material(c.name, 0);
        MarkPedSpawnMaterial(m);
        EXPECT_STREQ(m->identifier, c.marked) << c.name;
    }
}

TEST_F(PedSpawnTest, TheSectionGivesRulesAndMarksItsMaterials) {
    // In order: one record, its material, move set 0, group 0, density -2, two barriers as number
    // and material, then one pass-through material. KERB.MAT is its own second barrier, which
    // works only because marking waits for the end of the section.
    Spawns("1\nKERB.MAT\n0\n0\n-2\n2\n1\nROAD.MAT\n3\nKERB.MAT\n1\nROAD.MAT\n");
    ASSERT_EQ(gPed_spawn_material_count, 1);
    const tPed_spawn_material& s = gPed_spawn_materials[0];
    EXPECT_EQ(s.material, kerb_);
    EXPECT_STREQ(kerb_->identifier, "KERBxxx?xxxx.MAT");
    EXPECT_FLOAT_EQ(s.density, -2.0f);
    ASSERT_EQ(s.rules.barrier_count, 2);
    EXPECT_EQ(s.rules.barriers[0].number, 1);
    EXPECT_EQ(s.rules.barriers[1].material, kerb_);
    // Barrier numbers 1 and 3 are both odd.
    EXPECT_EQ(s.rules.all_odd, 1);
    ASSERT_EQ(s.rules.pass_count, 1);
    EXPECT_EQ(s.rules.passes[0], road_);
    EXPECT_NE(gPedestrian_array, nullptr);
}

TEST_F(PedSpawnTest, BadSectionsAreFatal) {
    struct Case {
        const char* section;
        const char* expected;
    };
    const Case cases[] = {
        {"1\nNOPE.MAT\n0\n0\n1\n0\n0\n", "Can't find ped spawn material 'NOPE.MAT'"},
        {"1\nKERB.MAT\n1\n0\n1\n0\n0\n", "Can't ped move index out of range for material 'KERB.MAT'"},
        {"1\nKERB.MAT\n0\n-1\n1\n0\n0\n", "Can't ped group index out of range for material 'KERB.MAT'"},
        {"1\nKERB.MAT\n0\n0\n1\n1\n0\nNOPE.MAT\n0\n", "Can't find ped spawn material 'NOPE.MAT'"},
        {"1\nKERB.MAT\n0\n0\n1\n256\n", "256 pedestrian barriers"},
        {"1\nKERB.MAT\n0\n0\n1\n0\n-1\n", "-1 pedestrian pass-through"},
    };
    for (const Case& c : cases) {
        std::string message = FatalMessage([&] { Spawns(c.section); });
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        // Frees the half-read section. Reading stopped before the marking step, so KERB.MAT keeps
        // its plain name and the next case can find it.
        DisposePedestrians();
    }
}

TEST_F(PedSpawnTest, TrianglesSpawnByAreaAndCarry) {
    // Each triangle of a square of side s covers s * s / 2; seen from above,
    // times 47.61.
    const float side_400 = std::sqrt(2.0f * 400.0f / 47.61f);
    struct Case {
        const char* what;
        const char* density;
        float side;
        float tilt;
        int animals_on;
        int net_mode;
        std::vector<int> after_each;
    };
    const Case cases[] = {
        {"carry runs on", "1", side_400, 0.0f, 1, 0, {0, 0, 1, 1, 2}},
        {"a fixed number a triangle", "-3", 1.0f, 0.0f, 1, 0, {3, 6, 9}},
        {"too steep", "-3", 1.0f, 1.0f, 1, 0, {0, 0}},
        {"animals off", "-3", 1.0f, 0.0f, 0, 0, {0, 0}},
        {"a network game", "-3", 1.0f, 0.0f, 1, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisposePedestrians();
        // The only name is BOB, and it is also listed as an animal in lower case, so switching
        // animals off leaves nobody to spawn. The old pedestrians go first because their records
        // point into the settings.
        WritePed("SETTINGS.TXT", PedSettingsText("1\n2, 6, 90, 1, 2\n", "1\n1\nBOB\n", "1\nbob\n"));
        DisposePedSettings();
        ReadPedSettings();
        // A new name for each case, since materials of earlier cases remain and have been renamed
        // by marking.
        std::string name = "K" + std::to_string(materials_.size()) + ".MAT";
        br_material* kerb = Material(name, 0xff0000);
        Spawns("1\n" + name + "\n0\n0\n" + c.density + "\n0\n0\n");
        gAnimals_on = c.animals_on;
        gNet_mode = c.net_mode;
        br_model* model = Ground("G" + std::to_string(models_.size()), 0, 0, 0, c.side, kerb);
        if (c.tilt != 0.0f) {
            // A rise of twice the side over a run of at most one side is a slope of 63 degrees or
            // more, well past the limit of 30.
            model->vertices[2].p.v[1] = c.side * 2.0f;
            BrModelUpdate(model, BR_MODU_ALL);
        }
        int offered = 0;
        for (int count : c.after_each) {
            // Takes the square's two triangles in turn. Both have the same area, so the carry
            // grows evenly.
            CreatePedestrian(&model->faces[offered % 2], model);
            offered++;
            EXPECT_EQ(gPedestrian_count, count) << "after triangle " << offered;
        }
        // Both switches are globals and would carry over into later tests.
        gNet_mode = 0;
        gAnimals_on = 1;
    }
}

TEST_F(PedSpawnTest, SpawningStopsAt2000AndTrimmingKeepsTheRecords) {
    // At 900 a triangle, two triangles give 1800 and the third is cut off after 200 more.
    Spawns("1\nKERB.MAT\n0\n0\n-900\n0\n0\n");
    br_model* model = Ground("G", 0, 0, 0, 1.0f, kerb_);
    Spawn(model);
    Spawn(model);
    EXPECT_EQ(gPedestrian_count, 2000);
    TrimPedestrianArray();
    EXPECT_EQ(GetPedCount(), 2000);
    // Samples records 0, 499, 998, 1497 and 1996, reaching close to the end of the copied array.
    for (int i = 0; i < gPedestrian_count; i += 499) {
        const tPedestrian& p = gPedestrian_array[i];
        EXPECT_EQ(p.boned_actor->owner, &p);
        EXPECT_EQ(p.health, 100);
        EXPECT_LE(std::fabs(p.position.v[0]), 0.5f);
        EXPECT_EQ(p.action, ePed_walking);
    }
}

}  // namespace
