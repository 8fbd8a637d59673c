// The demo cars load whole, for an opponent and for the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cars/cars_test_support.h"
#include "physics/prax.h"
#include "platform/data_path_test_support.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "race/general_tables.h"

namespace {

// Points the loader at the demo data. The tests that need broken files later switch data_path_ to
// an edited copy in their own folder.
class DemoCarTest : public CarTest {
  protected:
    void SetUp() override {
        CarTest::SetUp();
        data_path_.UseDemo();
        std::snprintf(gPlayer_car_resolution_file, sizeof(gPlayer_car_resolution_file), "RESDATA.TXT");
    }
};

const char* const kDemo_cars[] = {"ZIPPER.TXT", "GRINDER.TXT", "TUMBLER.TXT", "BRUISER.TXT", "WASP.TXT"};

TEST_F(DemoCarTest, EveryDemoCarLoadsAsAnOpponentWithoutAWarning) {
    // Static storage starts zeroed, so a pointer the loader does not set stays null.
    static tCar_spec cars[5];
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(kDemo_cars[i]);
        // A new capture for each car, so a warning is reported under the car that caused it.
        kit_test::DiagCapture diag;
        // The slots run from 1 to 5. Slot 0 is the one the player's car is loaded into in the next
        // test.
        Load(kDemo_cars[i], eDriver_oppo, &cars[i], i + 1);
        EXPECT_TRUE(diag.Warnings().empty()) << diag.Warnings().front();
        const tCar_spec& car = cars[i];
        EXPECT_STREQ(car.name, kDemo_cars[i]);
        EXPECT_EQ(car.detail_level_count, 2);
        for (int w = 0; w < 4; w++) {
            EXPECT_NE(car.wheel_actors[w], nullptr) << w;
        }
        // The model actor's user pointer leads to the detail list. The assertions stop the test
        // before a null list or model is read.
        auto* list = static_cast<tCar_detail_list*>(car.car_model_actor->user);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->models[0], nullptr);
        ASSERT_NE(list->models[1], nullptr);
        // The first level is the more detailed model.
        EXPECT_GT(list->models[0]->nvertices, list->models[1]->nvertices);
        ASSERT_NE(car.body, nullptr);
        EXPECT_GT(car.body->mass, 0.0f);
        // Front wheels ahead (towards -z), right wheels at +x.
        EXPECT_LT(car.mechanics.wheel_positions[2].v[2], car.mechanics.wheel_positions[0].v[2]);
        EXPECT_GT(car.mechanics.wheel_positions[1].v[0], 0.0f);
        EXPECT_GT(car.mechanics.front_grip, 0.0f);
        EXPECT_GT(car.mechanics.rear_grip, 0.0f);
        EXPECT_GT(car.zorevu_clauses[4].count, 0);
        // Every damage unit is reached by some clause.
        bool reached[kZorevu_unit_count] = {};
        // Each list holds clauses, each clause holds effects, and each effect names the unit it
        // damages. A unit that no effect names stays false and is reported by name below. Inside
        // this loop, list hides the detail list declared above.
        for (const tZorevu_clause_list& list : car.zorevu_clauses) {
            for (int k = 0; k < list.count; k++) {
                for (int e = 0; e < list.clauses[k].effect_count; e++) {
                    reached[list.clauses[k].effects[e].unit] = true;
                }
            }
        }
        for (int u = 0; u < kZorevu_unit_count; u++) {
            EXPECT_TRUE(reached[u]) << gZorevu_unit_names[u];
        }
        EXPECT_EQ(car.anim_slot, i + 1);
    }
}

// Loads the same car file once for each kind of driver. The player's load keeps the cockpit data
// and the opponent's does not, so equal values from the later part of the file show that both
// readings moved past the cockpit lines alike.
TEST_F(DemoCarTest, TheDemoPlayerCarReadsItsCockpitAndArrivesAtTheSameLines) {
    static tCar_spec player, opponent;
    kit_test::DiagCapture diag;
    Load("ZIPPER.TXT", eDriver_local_human, &player, 0);
    Load("ZIPPER.TXT", eDriver_oppo, &opponent, 1);
    EXPECT_TRUE(diag.Warnings().empty()) << diag.Warnings().front();
    EXPECT_EQ(player.anim_slot, 0);
    EXPECT_EQ(player.is_not_player, 0);
    EXPECT_STREQ(gPlayer_car_name, "ZIPPER.TXT");
    EXPECT_EQ(gSelf_car_actor, player.car_master_actor);
    EXPECT_EQ(player.cockpit_positions.gauges[0].kind, -1);
    EXPECT_NE(player.cockpit_images.gauges[0], nullptr);
    EXPECT_EQ(player.cockpit_positions.right[2], 640);
    EXPECT_EQ(player.cockpit_lists.group_counts[0], 1);
    EXPECT_EQ(player.headup_layouts[0].count, 20);
    EXPECT_EQ(player.headup_layouts[0].items[1].justification, 1);
    EXPECT_EQ(player.headup_layouts[0].items[1].has_extras, 1);
    EXPECT_EQ(player.headup_layouts[1].items[0].justification, 2);
    for (int u = 0; u < kZorevu_unit_count; u++) {
        // Compares two truths, so it checks both ways: the driver unit must have no images, and
        // each other unit must have some.
        EXPECT_EQ(player.zorevu_units[u].images == nullptr, u == eUnit_driver) << u;
    }
    EXPECT_EQ(player.zorevu_units[0].periods[1], 250);
    // Both readings end at the same place.
    EXPECT_EQ(player.grid_values[0], opponent.grid_values[0]);
    // Compares raw bytes, padding included. Both cars start in zeroed static memory, which keeps
    // unwritten bytes equal. A member that differs from car to car, such as a pointer to the car's
    // own data, would make this fail.
    EXPECT_EQ(std::memcmp(&player.mechanics, &opponent.mechanics, sizeof(player.mechanics)), 0);
    EXPECT_EQ(opponent.cockpit_images.gauges[0], nullptr);
}

TEST_F(DemoCarTest, ACockpitPictureNameThatLeavesItsFolderIsRefused) {
    // A copy of the demo data whose resolution file names a picture outside.
    std::string source = DemoDataPath();
    // The recursive copy below creates its target folder but not that folder's parents, so
    // DATA/CARS has to exist first.
    std::filesystem::create_directories(folder_.Path("DATA/CARS"));
    std::filesystem::copy(source + "/CARS/ZIPPER", folder_.Path("DATA/CARS/ZIPPER"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(source + "/64X48X8", folder_.Path("DATA/64X48X8"), std::filesystem::copy_options::recursive);
    std::string resolution = ReadWholeFile(source + "/CARS/64X48X8/RESDATA.TXT");
    // Finds the first line that places a backdrop without a picture. The assertion makes sure
    // there is something to replace, so the test can't go on with an unchanged file.
    size_t at = resolution.find("0, 0, none");
    ASSERT_NE(at, std::string::npos);
    // The 10 is the length of the text searched for, "0, 0, none". With the escapes resolved, the
    // new name climbs two folders with backslashes.
    resolution.replace(at, 10, "0, 0, ..\\..\\SECRET.PIX");
    Write("CARS/64X48X8/RESDATA.TXT", resolution);
    // From here the loader reads the copy with its edited resolution file.
    data_path_.Use(folder_.Path("DATA"));
    static tCar_spec player;
    std::string message = FatalMessage([&] { LoadCar("ZIPPER.TXT", eDriver_local_human, &player, 0, "P", &space_); });
    EXPECT_NE(message.find("RESDATA.TXT (line "), std::string::npos) << message;
    // The load was cut short by the fatal error, so the loading slots are cleared here rather than
    // left for a later load.
    ClearCarLoadingSlots();
}

// Breaks one entry at a time in an otherwise good copy of the resolution file. Each load must end
// in a fatal error that names the file and the exact line.
TEST_F(DemoCarTest, ResolutionFileValuesOffTheScreenOrOfTheWrongKindAreRefusedWithTheirLine) {
    std::string source = DemoDataPath();
    std::filesystem::create_directories(folder_.Path("DATA/CARS"));
    std::filesystem::copy(source + "/CARS/ZIPPER", folder_.Path("DATA/CARS/ZIPPER"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(source + "/64X48X8", folder_.Path("DATA/64X48X8"), std::filesystem::copy_options::recursive);
    const std::string resolution = ReadWholeFile(source + "/CARS/64X48X8/RESDATA.TXT");
    data_path_.Use(folder_.Path("DATA"));
    // Some values miss by a little and some by a lot: 641 is one more than the 640 wide view,
    // while 2147483647 is the largest 32-bit int, to which no width can be added without overflow.
    const struct {
        const char* what;
        const char* line;
        const char* broken;
    } cases[] = {
        {"a damage place far off the screen", "26, 8, 1, 2, 3, 4, 5, DAMAGE.PIX",
         "2147483647, 8, 1, 2, 3, 4, 5, DAMAGE.PIX"},
        {"a rate that is no number", "26, 72, 1, 2, 3, 4, 5, DAMAGE.PIX", "26, 72, 1,2,...,10, DAMAGE.PIX"},
        {"a picture without a stem", "d, 560, 440, PANEL.PIX, 0", "d, 560, 440, .PIX, 0"},
        {"a place with letters", "d, 560, 460, PANEL.PIX", "d, 560x, 460, PANEL.PIX"},
        {"a panel below the screen", "0, 392, 140, 464, none", "0, 392, 140, 4640, none"},
        {"a negative backdrop place", "0, 0, none", "-1, 0, none"},
        {"a group rectangle cut short", "4, 396, 136, 460", "4, 396, 136"},
        {"a view wider than the screen", "view\n0, 0, 640, 480", "view\n0, 0, 641, 480"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the unbroken text, so the faults don't add up and the error can
        // only come from this case's line.
        std::string text = resolution;
        // If the demo file no longer holds the expected text, the assertion below stops the test
        // instead of loading a good file.
        size_t at = text.find(c.line);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.line), c.broken);
        // The last character of the broken text, not the first, because the view case spans two
        // lines and its fault is on the second.
        size_t last = at + std::strlen(c.broken) - 1;
        int line = 1 + (int)std::count(text.begin(), text.begin() + (long)last, '\n');
        Write("CARS/64X48X8/RESDATA.TXT", text);
        static tCar_spec player;
        std::string message =
            FatalMessage([&] { LoadCar("ZIPPER.TXT", eDriver_local_human, &player, 0, "P", &space_); });
        EXPECT_NE(message.find("RESDATA.TXT (line " + std::to_string(line) + ")"), std::string::npos) << message;
        ClearCarLoadingSlots();
    }
}

}  // namespace
