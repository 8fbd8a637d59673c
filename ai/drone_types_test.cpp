#include <gtest/gtest.h>

#include <string>

#include "ai/drones.h"
#include "ai/drones_test_support.h"

namespace {

const char* const kGood_type =
    "@\nVERSION 3\nTESTCAR\nCAR\n2.5\n40, 50, 60\nsmooth\nvariable\n3\n9\n2\n0.5\n1, 2\n3, 4\n5, 6\n"
    "respawn\nvertical\nalways\ndrivable_on\n"
    "START OF BOUNDING SHAPES\n0\nSTART OF FUNKYGROOVY STUFF\nEND OF FUNKYGROOVY STUFF\n";

class DroneTypesTest : public DroneTest {
  protected:
    void WriteList(const std::string& names) {
        WriteData("DRONES/DRONE.TXT", "@\nVERSION 1\n" + names + "END OF DRONES\n");
    }
    void WriteType(const std::string& name, const std::string& text) {
        WriteData("DRONES/" + name + "/" + name + ".TXT", text);
    }
    // A demo network of count drones of one demo type, loaded for the race.
    void LoadDemoDrones(const char* type, int count) {
        CopyDemoDrones();
        LoadPanGameDroneInfo();
        int t = TypeIndex(type);
        ASSERT_GE(t, 0);
        std::vector<tTest_drone_node> nodes;
        for (int i = 0; i < count; i++) {
            nodes.push_back({P(3.0f * i, 0, 0), t, {}});
        }
        MakeNetwork(nodes);
        LoadPerRaceDroneStuff();
    }
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST_F(DroneTypesTest, ATypeFileIsReadIntoItsRecord) {
    WriteList("TESTCAR\n");
    WriteType("TESTCAR", kGood_type);
    LoadPanGameDroneInfo();
    ASSERT_EQ(gNum_drone_types, 1);
    const tDrone_type_info& t = gDrone_types[0];
    EXPECT_STREQ(t.name, "TESTCAR");
    EXPECT_EQ(t.kind, eDrone_car);
    EXPECT_FLOAT_EQ(t.mass, 2.5f);
    EXPECT_FLOAT_EQ(t.centre_of_mass[2], 60.0f);
    EXPECT_FLOAT_EQ(t.constant_speed, -1.0f);
    EXPECT_FLOAT_EQ(DroneAcceleration(&t), 3.0f);
    EXPECT_FLOAT_EQ(DroneTopSpeed(&t), 9.0f);
    EXPECT_FLOAT_EQ(DroneCornerSpeed(&t), 2.0f);
    EXPECT_FLOAT_EQ(t.crush_factor, 0.5f);
    EXPECT_FLOAT_EQ(t.crush_insets[0][0], 1.0f);
    EXPECT_FLOAT_EQ(t.crush_insets[2][1], 6.0f);
    EXPECT_EQ(t.flags, kDrone_smooth | kDrone_respawn | kDrone_vertical | kDrone_always | kDrone_drivable_on);
    EXPECT_EQ(t.first_model_index, -1);
}

TEST_F(DroneTypesTest, VersionTwoLeavesDrivableOnClearAndConstantSpeedReadsOneValue) {
    WriteList("TESTCAR\n");
    std::string text = Replaced(kGood_type, "VERSION 3", "VERSION 2");
    text = Replaced(text, "variable\n3\n9\n2\n", "constant\n7\n");
    text = Replaced(text, "0.5\n1, 2\n3, 4\n5, 6\n", "0\n");
    WriteType("TESTCAR", text);
    LoadPanGameDroneInfo();
    const tDrone_type_info& t = gDrone_types[0];
    EXPECT_FLOAT_EQ(t.constant_speed, 7.0f);
    EXPECT_FLOAT_EQ(t.crush_factor, 0.0f);
    EXPECT_EQ(t.flags & kDrone_drivable_on, 0);
    EXPECT_NE(t.flags & kDrone_always, 0);
}

TEST_F(DroneTypesTest, EachFaultOfATypeFileIsFatalWithTheTypeName) {
    const std::string by_name = "Unable to open drone file TESTCAR or file corrupted";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no version line", Replaced(kGood_type, "VERSION 3\n", "")},
        {"version 1", Replaced(kGood_type, "VERSION 3", "VERSION 1")},
        {"version not a number", Replaced(kGood_type, "VERSION 3", "VERSION three")},
        {"another name", Replaced(kGood_type, "\nTESTCAR\n", "\nOTHERCAR\n")},
        {"an unknown kind", Replaced(kGood_type, "\nCAR\n", "\nBOAT\n")},
        {"a kind in lower case", Replaced(kGood_type, "\nCAR\n", "\ncar\n")},
        {"neither smooth nor sharp", Replaced(kGood_type, "smooth", "round")},
        {"neither constant nor variable", Replaced(kGood_type, "variable", "fast")},
        {"neither respawn nor norespawn", Replaced(kGood_type, "respawn", "reborn")},
        {"neither vertical nor inline", Replaced(kGood_type, "vertical", "upright")},
        {"neither always nor distance", Replaced(kGood_type, "always", "often")},
        {"a bad drivable-on word in version 3", Replaced(kGood_type, "drivable_on", "drivable")},
        {"a file that ends early", std::string(kGood_type).substr(0, std::string(kGood_type).find("respawn"))},
    };
    for (const auto& c : cases) {
        WriteList("TESTCAR\n");
        WriteType("TESTCAR", c.text);
        EXPECT_EQ(FatalMessage([] { LoadPanGameDroneInfo(); }), by_name) << c.what;
    }
}

TEST_F(DroneTypesTest, AMissingListOrTypeFileIsFatalWithItsPath) {
    EXPECT_NE(FatalMessage([] { LoadPanGameDroneInfo(); }).find("DRONE.TXT or file corrupted"), std::string::npos);
    WriteData("DRONES/DRONE.TXT", "@\nVERSIONS 1\nTESTCAR\n");
    EXPECT_NE(FatalMessage([] { LoadPanGameDroneInfo(); }).find("DRONE.TXT or file corrupted"), std::string::npos);
    WriteList("NOSUCH\n");
    EXPECT_NE(FatalMessage([] { LoadPanGameDroneInfo(); }).find("NOSUCH.TXT or file corrupted"), std::string::npos);
}

TEST_F(DroneTypesTest, ALongTypeNameIsCutToTwelveCharactersAndFoundByTheCut) {
    const std::string name = "ABCDEFGHIJKLMNOP";
    WriteList(name + "\n");
    WriteType(name, Replaced(kGood_type, "\nTESTCAR\n", "\n" + name + "\n"));
    LoadPanGameDroneInfo();
    EXPECT_STREQ(gDrone_types[0].name, "ABCDEFGHIJKL");
    EXPECT_EQ(TypeIndex("ABCDEFGHIJKL"), 0);
}

TEST_F(DroneTypesTest, TheSixtyFifthTypeIsNeverRead) {
    std::string names;
    for (int i = 0; i < 65; i++) {
        names += "T" + std::to_string(i) + "\n";
        if (i < 64) {
            WriteType("T" + std::to_string(i), Replaced(kGood_type, "\nTESTCAR\n", "\nT" + std::to_string(i) + "\n"));
        }
    }
    WriteList(names);
    LoadPanGameDroneInfo();
    EXPECT_EQ(gNum_drone_types, kMax_drone_types);
    EXPECT_STREQ(gDrone_types[63].name, "T63");
}

TEST_F(DroneTypesTest, TheDemoTypesLoadAsTheirFilesSay) {
    CopyDemoDrones();
    LoadPanGameDroneInfo();
    ASSERT_EQ(gNum_drone_types, 3);
    const tDrone_type_info& buggy = gDrone_types[TypeIndex("BUGGY")];
    EXPECT_EQ(buggy.kind, eDrone_car);
    EXPECT_NE(buggy.crush_factor, 0.0f);
    EXPECT_EQ(buggy.constant_speed, -1.0f);
    EXPECT_EQ(buggy.flags, kDrone_smooth | kDrone_respawn | kDrone_vertical | kDrone_drivable_on);
    const tDrone_type_info& loco = gDrone_types[TypeIndex("LOCO")];
    EXPECT_EQ(loco.kind, eDrone_train);
    EXPECT_GT(loco.constant_speed, 0.0f);
    EXPECT_EQ(loco.flags, 0);
    const tDrone_type_info& plane = gDrone_types[TypeIndex("BIPLANE")];
    EXPECT_EQ(plane.kind, eDrone_plane);
    // Version 2: its drivable_on line is not read.
    EXPECT_EQ(plane.flags, kDrone_smooth | kDrone_respawn | kDrone_always);
}

TEST_F(DroneTypesTest, TwoDronesOfATypeShareItsModelsAndHaveTheirOwnActorsAndShapes) {
    LoadDemoDrones("BUGGY", 2);
    const tDrone_type_info& buggy = *gDrone_specs[0].type;
    EXPECT_GT(buggy.model_count, 0);
    EXPECT_EQ(gDrone_storage_space.models_count, buggy.model_count);
    EXPECT_NE(gDrone_specs[0].model_actor, gDrone_specs[1].model_actor);
    EXPECT_NE(gDrone_specs[0].body.shapes, nullptr);
    EXPECT_NE(gDrone_specs[0].body.shapes, gDrone_specs[1].body.shapes);
    EXPECT_EQ(gDrone_specs[0].root_actor->render_style, BR_RSTYLE_NONE);
    EXPECT_STREQ(gDrone_specs[1].root_actor->identifier, "Drone1");
    EXPECT_EQ(gDrone_specs[0].root_actor->parent, gNon_track_actor);
    // Six grooves (four spinning wheels, two steered) and a funk that does nothing.
    ASSERT_NE(gDrone_specs[0].grooves, nullptr);
    EXPECT_EQ(gDrone_specs[0].grooves->count, 7);
    EXPECT_EQ(gDrone_specs[0].grooves->entries[6].kind, eDrone_spinny_funk);
    EXPECT_NEAR(gDrone_specs[0].grooves->entries[0].value, 0.12f * 3.14159265f, 1e-5f);
    EXPECT_EQ(gDrone_specs[0].grooves->entries[0].flags, kGroove_dronespeed);
}

TEST_F(DroneTypesTest, FifteenCrushableDronesShareTenCopiesAndAResetFreesOne) {
    LoadDemoDrones("BUGGY", 15);
    tDrone_type_info* buggy = gDrone_specs[0].type;
    EXPECT_EQ(buggy->use_count, 15);
    ASSERT_EQ(buggy->crush_copy_count, 10);
    EXPECT_NE(buggy->flags & kDrone_crush_box_done, 0);
    br_model* crushable = gDrone_storage_space.models[buggy->crush_model_index];
    for (int i = 0; i < 10; i++) {
        const tNon_car_crush_model* crush = GetDroneCrushModel(&gDrone_specs[i]);
        ASSERT_NE(crush, nullptr) << i;
        EXPECT_NE(crush->model, crushable);
        EXPECT_EQ(gDrone_specs[i].model_actor->model, crush->model);
        EXPECT_FLOAT_EQ(crush->factor, buggy->crush_factor);
        EXPECT_LT(crush->limits[0], crush->limits[3]);
    }
    EXPECT_EQ(GetDroneCrushModel(&gDrone_specs[10]), nullptr);
    // The same drone keeps its copy.
    EXPECT_EQ(GetDroneCrushModel(&gDrone_specs[3])->model, buggy->crush_copies[gDrone_specs[3].crush_slot]);
    br_model* copy = gDrone_specs[3].model_actor->model;
    copy->vertices[0].p.v[0] += 1.0f;
    NewDroneState(&gDrone_specs[3], eDrone_state_reset);
    EXPECT_EQ(gDrone_specs[3].crush_slot, -1);
    EXPECT_EQ(gDrone_specs[3].model_actor->model, crushable);
    EXPECT_EQ(copy->vertices[0].p.v[0], crushable->vertices[0].p.v[0]);
    ASSERT_NE(GetDroneCrushModel(&gDrone_specs[10]), nullptr);
    EXPECT_EQ(gDrone_specs[10].model_actor->model, copy);
}

TEST_F(DroneTypesTest, ATypeThatDoesNotCrushNeverDeforms) {
    LoadDemoDrones("LOCO", 2);
    EXPECT_EQ(gDrone_specs[0].type->crush_copy_count, 0);
    EXPECT_EQ(gDrone_specs[0].type->crush_model_index, -1);
    EXPECT_EQ(GetDroneCrushModel(&gDrone_specs[0]), nullptr);
}

TEST_F(DroneTypesTest, TenGroovesAreAcceptedAndAnEleventhIsFatal) {
    CopyDemoDrones();
    std::string grooves;
    for (int i = 0; i < 9; i++) {
        grooves += "steeringGroove\nFLWHEEL.ACT\nreverse\n";
    }
    grooves += "somethingElse\n";
    std::string text = ReadWholeFile(DataPath("DRONES/BUGGY/BUGGY.TXT"));
    std::string head = text.substr(0, text.find("START OF FUNKYGROOVY STUFF"));
    WriteType("BUGGY", head + "START OF FUNKYGROOVY STUFF\n" + grooves + "END OF FUNKYGROOVY STUFF\n");
    LoadPanGameDroneInfo();
    MakeNetwork({{P(0, 0, 0), TypeIndex("BUGGY"), {}}});
    LoadPerRaceDroneStuff();
    ASSERT_EQ(gDrone_specs[0].grooves->count, 10);
    EXPECT_EQ(gDrone_specs[0].grooves->entries[0].flags, kGroove_reverse);
    EXPECT_EQ(gDrone_specs[0].grooves->entries[9].kind, kDrone_groove_unknown);
    DisposeDrones();
    WriteType("BUGGY", head + "START OF FUNKYGROOVY STUFF\n" + grooves + "spinnyFunk\nEND OF FUNKYGROOVY STUFF\n");
    MakeNetwork({{P(0, 0, 0), TypeIndex("BUGGY"), {}}});
    EXPECT_EQ(FatalMessage([] { LoadPerRaceDroneStuff(); }), "Unable to open drone file BUGGY or file corrupted");
}

TEST_F(DroneTypesTest, AGrooveOnAnActorTheDroneLacksIsFatal) {
    CopyDemoDrones();
    std::string text = ReadWholeFile(DataPath("DRONES/BUGGY/BUGGY.TXT"));
    WriteType("BUGGY", Replaced(text, "FLWHEEL.ACT\nx", "NOWHEEL.ACT\nx"));
    LoadPanGameDroneInfo();
    MakeNetwork({{P(0, 0, 0), TypeIndex("BUGGY"), {}}});
    EXPECT_EQ(FatalMessage([] { LoadPerRaceDroneStuff(); }), "Unable to open drone file BUGGY or file corrupted");
}

}  // namespace
