// Track loading on the demo track, the column grid against a brute-force
// assignment, and refused track files.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "ai/drones.h"

#include <cstring>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ai/ped_test_support.h"
#include "game/game_test_support.h"
#include "kit/actor.h"
#include "kit/kit.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "physics/non_car_spec.h"
#include "platform/flic_player.h"
#include "platform/platform_test_support.h"
#include "race/race_options.h"
#include "world/animated_sky.h"
#include "world/funks.h"
#include "world/grooves.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh data folder setup, storage space, track spec and race info, with the
// pedestrians' settings in place. Most tests then call CopyDemoTrack, change the track text if
// they need to, and run LoadTrack; others build a small actor tree and call ExtractColumns
// directly. TearDown copes with loads that stopped half way, so a test may end after a fatal
// error.
class TrackTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // The drone block is the drones' (their tests read it): skipped here.
        SetDronesOn(0);
        ASSERT_EQ(BrBegin(), BRE_OK);
        CreateStorageSpace(0, &gTrack_storage_space, 500, 50, 500, 500, 50);
        // The spec is a global shared by all these tests, so what an earlier one left in it is
        // wiped here.
        gTrack_spec = tTrack_spec{};
        info_ = new tRace_info{};
        // The track's spawn section needs the pedestrians' settings.
        fs::copy(std::string(RUCKSTORM_BUILD_DIR) + "/game/DATA/PEDS", DataPath("PEDS"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        pedestrians_.Start();
    }
    void TearDown() override {
        delete info_;
        pedestrians_.End();
        // What a load ended by a fatal error holds.
        DisposeAnimatedSky();
        FreeTrackTextureSettings();
        // (its actors and models may be gone with the storage space: they are
        // let go, not freed).
        gTrack_accessories_actor = nullptr;
        gNum_accessory_models = 0;
        gNon_car_specs = nullptr;
        gTrack_actor = nullptr;
        DisposeOpponentPaths();
        DisposeFunks(-2);
        DisposeGrooves(-2);
        // The space's arrays go after the track's own parts have been let go and before BrEnd
        // closes the kit they were made under.
        FreeStorageSpaceArrays(&gTrack_storage_space);
        BrEnd();
        // SetUp switched the drones off globally; later tests get them back.
        SetDronesOn(1);
        GameDataTest::TearDown();
    }
    // The demo game's track folders, non-car specs and effect pictures and models copied into the
    // test's data folder, and the sky's flic (not the funks': their flic stays unplayed).
    void CopyDemoTrack() {
        std::string demo = std::string(RUCKSTORM_BUILD_DIR) + "/game/DATA/";
        for (const char* sub : {"RACES", "NONCARS", "COMMON", "MODELS"}) {
            fs::copy(demo + sub, DataPath(sub), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        // One file is copied into this folder rather than a whole tree, so the folder has to be
        // made first.
        fs::create_directories(DataPath("ANIM"));
        fs::copy_file(demo + "ANIM/DUSTSKY.FLI", DataPath("ANIM/DUSTSKY.FLI"), fs::copy_options::overwrite_existing);
    }
    // Reads the test's own copy, so CopyDemoTrack must have run. Changes written back by
    // WriteTrackText never reach the demo's files.
    std::string TrackText() { return ReadWholeFile(DataPath("RACES/DUSTBOWL/DUSTBOWL.TXT")); }
    void WriteTrackText(const std::string& text) { WriteData("RACES/DUSTBOWL/DUSTBOWL.TXT", text); }
    tRace_info* info_ = nullptr;
    DemoPedestriansForTest pedestrians_;
};

// Loads the unchanged demo track and checks at least one value from each kind of section. The
// reader takes the file line by line, so a section read wrongly would also upset the values of
// those after it.
TEST_F(TrackTest, TheDemoTrackLoadsEverySectionIntoItsFields) {
    CopyDemoTrack();
    LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
    EXPECT_EQ(gTrack_version, 1);
    EXPECT_EQ(gTrack_lighting.green, 250);
    // The third lighting line of the file, 0.35 and 0.7, is stored as pair 0.
    EXPECT_FLOAT_EQ(gTrack_lighting.pairs[0][0], 0.35f);
    EXPECT_FLOAT_EQ(info_->initial_position.v[2], -4.0f);
    ASSERT_EQ(info_->checkpoint_count, 4);
    // One quad: the centre is the mean of its corners; the normal (p1 - p0) x (p2 - p0).
    EXPECT_FLOAT_EQ(info_->checkpoints[0].centre.v[1], 0.75f);
    EXPECT_FLOAT_EQ(info_->checkpoints[0].centre.v[2], -10.0f);
    EXPECT_FLOAT_EQ(info_->checkpoints[0].normals[0].v[2], 5.25f);
    EXPECT_FLOAT_EQ(info_->checkpoints[3].centre.v[0], 12.5f);
    // Three modifiers from the file, defaults up to 9, the fixed entry 10.
    EXPECT_FLOAT_EQ(info_->material_modifiers[2].contact_friction, 0.6f);
    EXPECT_EQ(info_->material_modifiers[2].dust_index, 2);
    EXPECT_FLOAT_EQ(info_->material_modifiers[9].spark_factor, 1.0f);
    EXPECT_EQ(info_->material_modifiers[9].tyre_sound, 0);
    EXPECT_FLOAT_EQ(info_->material_modifiers[10].downforce_factor, 0.0f);
    EXPECT_EQ(info_->material_modifiers[10].tyre_sound, -1);
    EXPECT_EQ(info_->net_start_count, 6);
    EXPECT_FLOAT_EQ(info_->net_start_points[5].direction, 90.0f);
    EXPECT_EQ(gTrack_spec.depth_cue_mode, kDepth_cue_fog);
    EXPECT_EQ(gTrack_spec.depth_cue_colour[2], 200);
    EXPECT_NE(gTrack_spec.sky_texture, nullptr);
    EXPECT_TRUE(AnimatedSkyLoaded());  // the sky is a flic played into its picture
    EXPECT_EQ(BrMapFind("DUSTSKY.FLI"), gTrack_spec.sky_texture);
    // A full turn is 65536, so a picture repeated four times round the horizon covers 16384.
    EXPECT_EQ(gSky_repeat_angle, 65536 / 4);
    EXPECT_NE(info_->map_image, nullptr);
    EXPECT_FLOAT_EQ(info_->map_transform.m[3][0], 219.0f);
    EXPECT_FLOAT_EQ(info_->map_transform.m[3][1], 295.0f);
    EXPECT_FLOAT_EQ(gCamera_yon_multiplier, 1.0f);
    // The grid and its loose objects (six cones, a lamp post, a barrier),
    // the first of each spec bound to its spec's body.
    EXPECT_EQ(gTrack_spec.columns_x, 6);
    EXPECT_EQ(gTrack_spec.columns_z, 6);
    ASSERT_EQ(gTrack_spec.non_car_count, 8);
    EXPECT_EQ(gNum_non_car_specs, 44);  // and the crate's block of NONCARS\04BLOCK.TXT
    EXPECT_EQ(gNon_car_spec_by_number[1], 1);
    EXPECT_EQ(gNon_car_spec_by_number[2], 2);
    EXPECT_EQ(gNon_car_spec_by_number[3], 3);
    EXPECT_EQ(gNon_car_specs[40].body->actor, gTrack_spec.non_car_actors[0]);
    ASSERT_NE(gNon_car_specs[41].body->actor, nullptr);
    // The digits after '&' in the actor's name give its spec number, here 2, which the table above
    // maps to a later entry of the spec list.
    EXPECT_EQ(std::strncmp(gNon_car_specs[41].body->actor->identifier, "&02", 3), 0);
    EXPECT_NE(gNon_car_specs[41].world_joint, nullptr);  // held at its foot
    EXPECT_NE(gNon_car_specs[42].spec_flags & kNon_car_translation_joint, 0u);
    int pieces = 0;
    for (int z = 0; z < 6; z++) {
        for (int x = 0; x < 6; x++) {
            pieces += gTrack_spec.columns[z][x].track_piece != nullptr;
        }
    }
    // All 6 x 6 cells of the demo grid have a track piece, so none was lost or put in another's
    // place.
    EXPECT_EQ(pieces, 36);
    DisposeTrack(&gTrack_spec);
}

// Repeats load and disposal and compares the kit's memory blocks and registries with counts taken
// before the first load. Any block left by one round shows at once, and registry entries left
// behind would add up over the twenty.
TEST_F(TrackTest, LoadingAndDisposingTwentyTimesLeavesNothingBehind) {
    CopyDemoTrack();
    InitFlicPalette();  // made once for every flic; the sky's is the first
    // Taken after InitFlicPalette: the palette stays for good, and if the first load made it, it
    // would look like a block left behind.
    br_uint32 blocks = BrMemBlockCount();
    br_uint32 maps = BrMapCount("*"), models = BrModelCount("*"), materials = BrMaterialCount("*");
    for (int i = 0; i < 20; i++) {
        LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
        // Shows that the load really stored something; with an empty load all the comparisons
        // below would pass without proving anything.
        ASSERT_GT(gTrack_storage_space.models_count, 0);
        DisposeTrack(&gTrack_spec);
        // Pedestrians are not part of DisposeTrack's work, so their blocks must be released
        // separately before the count is compared.
        DisposePedestrians();  // the race's clean-up
        ASSERT_EQ(gTrack_storage_space.models_count + gTrack_storage_space.materials_count +
                      gTrack_storage_space.pixelmaps_count + gTrack_storage_space.shade_tables_count,
                  0);
        ASSERT_EQ(BrMemBlockCount(), blocks) << "after load " << i;
    }
    EXPECT_EQ(BrMapCount("*"), maps);
    EXPECT_EQ(BrModelCount("*"), models);
    EXPECT_EQ(BrMaterialCount("*"), materials);
    EXPECT_EQ(gNon_car_specs, nullptr);
    EXPECT_EQ(gTrack_actor, nullptr);
}

// Changes one count or the closing name at a time and expects a fatal error that names the file
// and the bad number.
TEST_F(TrackTest, BadTrackFilesAreRefusedWithTheirFileAndCount) {
    CopyDemoTrack();
    std::string text = TrackText();
    // Each pattern includes the text after the count, since a bare "\n4\n" could match elsewhere
    // in the file. The replacement changes just the number: 4 checkpoints become 11, 6 network
    // start points become 25.
    struct {
        std::string from, to, message;
    } cases[] = {
        {"\n4\n// 1: the start straight", "\n11\n// 1: the start straight", "DUSTBOWL.TXT: 11 checkpoints"},
        {"\n6\n0.5, 0, -2.5\n0\n-0.5", "\n25\n0.5, 0, -2.5\n0\n-0.5", "DUSTBOWL.TXT: 25 network start points"},
        {"\n3\n// 0: the road", "\n11\n// 0: the road", "DUSTBOWL.TXT: 11 material modifiers"},
        {"\n1\n-1.75, 0, -10", "\n5\n-1.75, 0, -10", "DUSTBOWL.TXT: 5 quads"},
        {"\nDUSTBOWL.TXT\n", "\nOTHER.TXT\n", "File DUSTBOWL.TXT is corrupted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string changed = text;
        // Searches from the end, so the pattern's last occurrence is the one changed. For the
        // track's own name that is the closing line of the file.
        size_t at = changed.rfind(c.from);
        // If the demo file changed and the pattern were gone, the test stops here instead of
        // loading an unaltered track.
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, c.from.size(), c.to);
        WriteTrackText(changed);
        std::string message = FatalText([&] { LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // What the load made before it stopped goes with the track.
        DisposeTrack(&gTrack_spec);
    }
}

// A track refused part way through its loading disposes of what it had
// loaded: nothing stays behind, and a load after it is whole.
TEST_F(TrackTest, ARefusedHalfLoadedTrackDisposesSafelyAndLeavesNothingBehind) {
    CopyDemoTrack();
    std::string text = TrackText();
    // Counted before any load, so each refused load can be measured against the same starting
    // point.
    br_uint32 blocks = BrMemBlockCount();
    br_uint32 maps = BrMapCount("*"), models = BrModelCount("*"), materials = BrMaterialCount("*");
    // Refusals early (the checkpoints), half way (after the actors, the
    // funks and grooves) and at the last line.
    const char* const cases[][2] = {
        {"\n1\n-1.75, 0, -10", "\n5\n-1.75, 0, -10"},
        {"\n3\n// 0: the road", "\n11\n// 0: the road"},
        {"\nDUSTBOWL.TXT\n", "\nOTHER.TXT\n"},
        {"CONE.TXT", "NOSUCH.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[1]);
        std::string changed = text;
        size_t at = changed.rfind(c[0]);
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, std::strlen(c[0]), c[1]);
        WriteTrackText(changed);
        // The wording is checked in other tests; here it is enough that the load was refused,
        // because the point is what remains afterwards.
        EXPECT_FALSE(FatalText([&] { LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_); }).empty());
        DisposeTrack(&gTrack_spec);
        DisposePedestrians();  // the race's clean-up
        EXPECT_EQ(BrMemBlockCount(), blocks);
        EXPECT_EQ(BrMapCount("*"), maps);
        EXPECT_EQ(BrModelCount("*"), models);
        EXPECT_EQ(BrMaterialCount("*"), materials);
        EXPECT_EQ(gTrack_actor, nullptr);
        EXPECT_EQ(gNon_car_specs, nullptr);
    }
    // With the original text back, a complete load must work in the same process, which shows that
    // no global was left in a half-loaded state.
    WriteTrackText(text);
    LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
    EXPECT_EQ(gTrack_spec.non_car_count, 8);
    DisposeTrack(&gTrack_spec);
    DisposePedestrians();
    EXPECT_EQ(BrMemBlockCount(), blocks);
}

// Puts a wrong name or count in the list of loose objects, or a folder or drive in two other
// names. Each must be refused by its form, before a file of that name is looked for, and the
// message must say where in the track file it stands.
TEST_F(TrackTest, NamesThatAreNoFileNamesAreRefusedWithTheTrackFileAndLine) {
    CopyDemoTrack();
    const std::string text = TrackText();
    const std::string loose = "\n3\nCONE.TXT\nLAMPPOST.TXT\nBARRIER.TXT\n";
    // Kept as an array because a std::string made from the plain literal would end at the NUL
    // inside it. The size less one, used below, drops the terminator and keeps the inner NUL.
    const char cut_by_nul[] = "\n3\nCONE.TXT\nLAMP\0POST.TXT\nBARRIER.TXT\n";
    struct {
        const char* what;
        std::string from, to, message;
    } cases[] = {
        // One name too few: the dust colours' count is read as a name.
        {"the next count as a name", loose, "\n4\nCONE.TXT\nLAMPPOST.TXT\nBARRIER.TXT\n", "The loose-object file '"},
        {"a name with a path", loose, "\n3\nCONE.TXT\n..\\..\\LAMPPOST.TXT\nBARRIER.TXT\n",
         "The loose-object file '..\\..\\LAMPPOST.TXT' is not a file name"},
        {"a name of another kind", loose, "\n3\nCONE.TXT\nLAMPPOST.DAT\nBARRIER.TXT\n",
         "The loose-object file 'LAMPPOST.DAT' is not a file name"},
        {"a name cut by a NUL", loose, std::string(cut_by_nul, sizeof cut_by_nul - 1),
         "The loose-object file 'LAMP' is not a file name"},
        {"a name too long", loose, "\n3\nCONE.TXT\n" + std::string(70, 'L') + ".TXT\nBARRIER.TXT\n",
         "is not a file name"},
        {"a count written with a sign", loose, "\n+3\nCONE.TXT\nLAMPPOST.TXT\nBARRIER.TXT\n",
         "DUSTBOWL.TXT: 3 non-car types"},
        {"cut short in the loose objects", loose, "\n3\nCONE.TXT\n", "File DUSTBOWL.TXT (cut short after line "},
        {"accessories from another folder", "\nDUSTACC\n", "\n..\\DUSTACC\n", "The accessories name '..\\DUSTACC'"},
        {"a skid-mark material from another folder", "\nSKIDMARK\n", "\nC:SKIDMARK\n",
         "The skid-mark material 'C:SKIDMARK'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string changed = text;
        // Takes the first occurrence, unlike the rfind of the earlier tests; the patterns here are
        // long or distinctive enough to be found from the front.
        size_t at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, c.from.size(), c.to);
        // For this case the file must really end inside the list, so everything after the
        // replacement is cut off. The case is known by the first words of its description.
        if (std::string(c.what).find("cut short") == 0) {
            changed.resize(at + c.to.size());
        }
        WriteTrackText(changed);
        std::string message = FatalText([&] { LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // Messages about a name carry the track file and line in brackets. Cases whose expected
        // text already has the file's name are spared this second check.
        if (c.message.find("DUSTBOWL.TXT") == std::string::npos) {
            EXPECT_NE(message.find("(DUSTBOWL.TXT, line "), std::string::npos) << message;
        }
        // An attempt to open the file would show here, which proves that the name was refused
        // first.
        EXPECT_EQ(message.find("Can't open"), std::string::npos) << message;
        // What the load made before it stopped goes with the track.
        DisposeTrack(&gTrack_spec);
    }
}

// ---- the column grid

struct tFace_place {
    const br_model* model;
    int face;
    // Orders by model and then by face, which makes the pair usable as a map key.
    bool operator<(const tFace_place& o) const { return model != o.model ? model < o.model : face < o.face; }
};

// Builds one small triangle per centre, with vertices of its own, reaching 0.1 to each side in x
// and z. A centre at 0.1, 0.1 therefore touches 0, 0 exactly, which the grid tests use to fix the
// bounding box. The centroid lies at the given x and about 0.03 below the given z.
br_model* FlatModel(const char* name, const std::vector<std::pair<float, float>>& centres) {
    br_model* model = BrModelAllocate(name, (int)centres.size() * 3, (int)centres.size());
    for (size_t i = 0; i < centres.size(); i++) {
        float x = centres[i].first, z = centres[i].second;
        model->vertices[i * 3].p = {{x - 0.1f, 0.0f, z - 0.1f}};
        model->vertices[i * 3 + 1].p = {{x + 0.1f, 0.0f, z - 0.1f}};
        model->vertices[i * 3 + 2].p = {{x, 0.0f, z + 0.1f}};
        for (int k = 0; k < 3; k++) {
            model->faces[i].vertices[k] = (br_uint16)(i * 3 + k);
        }
    }
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

// The name is copied as a resource of the actor, so callers may pass a local buffer, and it is
// released with the actor. The model is just pointed to; the tests free it themselves.
br_actor* Named(br_uint8 type, const char* name, br_model* model) {
    br_actor* actor = BrActorAllocate(type, nullptr);
    actor->identifier = BrResStrDup(actor, name);
    actor->model = model;
    return actor;
}

// Walks the actor and all its descendants and counts each face of each model met. A model hanging
// under two actors is counted twice, which is how a face placed in two cells would be noticed.
void CollectFaces(br_actor* actor, std::map<tFace_place, int>* seen) {
    if (actor->model != nullptr) {
        for (int f = 0; f < actor->model->nfaces; f++) {
            (*seen)[{actor->model, f}]++;
        }
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        CollectFaces(child, seen);
    }
}

// Compares the faces ExtractColumns puts in each cell with a simple calculation from the
// centroids. It then tries positions outside the grid and a search across a cell border on the
// same grid.
TEST_F(TrackTest, TheGridHoldsEveryFaceOnceInTheCellItLiesIn) {
    // A 3 x 2 grid over x 0..30, z 0..20 (the corner pieces set the box).
    br_actor* track = Named(BR_ACTOR_NONE, "PPT1 3 2 0 0", nullptr);
    std::vector<br_model*> models;
    // The name's two leading numbers are the piece's x and z cell, and its centres lie in that
    // cell. Cell 0 1 gets no piece, so an empty cell is covered too.
    struct {
        const char* name;
        std::vector<std::pair<float, float>> centres;
    } pieces[] = {
        {"0 0 a", {{0.1f, 0.1f}, {5, 5}}},
        {"2 1 b", {{29.9f, 19.9f}, {25, 15}}},
        {"1 0 c", {{15, 5}, {12, 8}}},
        {"1 1 d", {{15, 15}}},
        {"2 0 e", {{25, 2}}},
    };
    for (const auto& piece : pieces) {
        models.push_back(FlatModel(piece.name, piece.centres));
        BrActorAdd(track, Named(BR_ACTOR_MODEL, piece.name, models.back()));
    }
    // Brute force: each face's cell from its centroid against the box.
    std::map<tFace_place, std::pair<int, int>> expected;
    // Must be worked out before ExtractColumns is called, while the models are still just as
    // FlatModel built them.
    for (br_model* model : models) {
        for (int f = 0; f < model->nfaces; f++) {
            float x = 0, z = 0;
            for (int k = 0; k < 3; k++) {
                x += model->vertices[model->faces[f].vertices[k]].p.v[0] / 3;
                z += model->vertices[model->faces[f].vertices[k]].p.v[2] / 3;
            }
            // Steps to the next cell while the centroid is at or past its border, and stops at the
            // last one. For the centre 25, 15 x passes 10 and 20, giving column 2, and z (about
            // 14.97) passes 10, giving row 1.
            int cx = 0, cz = 0;
            while (cx < 2 && x >= (cx + 1) * 10.0f) cx++;
            while (cz < 1 && z >= (cz + 1) * 10.0f) cz++;
            expected[{model, f}] = {cx, cz};
        }
    }
    gTrack_spec.track_actor = track;
    ExtractColumns(&gTrack_spec);
    // The triangle round 0.1, 0.1 reaches down to 0, and the one round 29.9, 19.9 up to 30, 20.
    // The z size is then 20 / 2 rows = 10.
    EXPECT_NEAR(gTrack_spec.origin_x, 0.0f, 1e-4f);
    EXPECT_NEAR(gTrack_spec.column_size_z, 10.0f, 1e-4f);
    std::map<tFace_place, int> seen;
    for (int z = 0; z < gTrack_spec.columns_z; z++) {
        for (int x = 0; x < gTrack_spec.columns_x; x++) {
            std::map<tFace_place, int> cell;
            // A cell without geometry may have no actor at all.
            if (gTrack_spec.columns[z][x].column_actor != nullptr) {
                CollectFaces(gTrack_spec.columns[z][x].column_actor, &cell);
            }
            for (const auto& [place, count] : cell) {
                // Adds up over all cells, so a face found in two of them ends with 2 and fails the
                // check after the loops.
                seen[place] += count;
                EXPECT_EQ(expected[place], std::make_pair(x, z)) << place.face;
            }
        }
    }
    // Equal sizes rule out lost faces; the loop below rules out doubled ones.
    EXPECT_EQ(seen.size(), expected.size());
    for (const auto& [place, count] : seen) {
        EXPECT_EQ(count, 1);
    }
    int cx, cz;
    // A point outside the grid is clamped to the nearest cell: x = -50 gives column 0, and z = 99
    // gives row 1, the last.
    XZToColumnXZ(&cx, &cz, -50.0f, 99.0f, &gTrack_spec);
    EXPECT_EQ(std::make_pair(cx, cz), std::make_pair(0, 1));
    // Near (22, 0, 6): cells 1 0 and 2 0; only one of their pieces ends in 'e'.
    tNearby_filter filter = {};
    filter.kind = 2;
    filter.character = 'e';
    filter.position = -1;
    std::vector<std::string> offered;
    filter.data = &offered;
    // The lambda captures nothing, so the list reaches it through the filter's data field.
    // Returning 0 reports no result, and the search then returns 0 as well.
    filter.callback = [](br_actor* actor, tNearby_filter* f) {
        static_cast<std::vector<std::string>*>(f->data)->push_back(actor->identifier);
        return 0;
    };
    // With a radius of 3 the search covers x from 19 to 25, across the border at 20, and z from 3
    // to 9, inside row 0.
    br_vector3 point = {{22.0f, 0.0f, 6.0f}};
    EXPECT_EQ(FindNearbyActors(&gTrack_spec, &point, 3.0f, &filter), 0);
    EXPECT_EQ(offered, std::vector<std::string>{"2 0 e"});
    // The search fills this in itself from the radius: 3 x 3 = 9.
    EXPECT_FLOAT_EQ(filter.radius_squared, 9.0f);
    filter.kind = 0;
    // A value other than 0 from the callback must come back as the result of the search.
    filter.callback = [](br_actor* actor, tNearby_filter*) { return actor->model != nullptr ? 7 : 0; };
    EXPECT_EQ(FindNearbyActors(&gTrack_spec, &point, 3.0f, &filter), 7);
    // The grid goes first, then the actors, and last the models the actors pointed to.
    DisposeColumns(&gTrack_spec);
    BrActorFree(track);
    for (br_model* model : models) {
        BrModelFree(model);
    }
}

// Without usable numbers in the name the grid must still have one cell, so that looking up a
// position neither divides by zero nor finds an empty grid.
TEST_F(TrackTest, ATrackNameWithoutNumbersOrWithZeroColumnsIsOneCell) {
    for (const char* name : {"plain track", "PPT1 0 0 0 0"}) {
        SCOPED_TRACE(name);
        br_actor* track = Named(BR_ACTOR_NONE, name, nullptr);
        gTrack_spec = tTrack_spec{};
        gTrack_spec.track_actor = track;
        ExtractColumns(&gTrack_spec);
        EXPECT_EQ(gTrack_spec.columns_x, 1);
        EXPECT_EQ(gTrack_spec.columns_z, 1);
        // Started at -1 so that a call which wrote nothing would fail the check.
        int cx = -1, cz = -1;
        XZToColumnXZ(&cx, &cz, 5.0f, 5.0f, &gTrack_spec);
        EXPECT_EQ(cx + cz, 0);
        DisposeColumns(&gTrack_spec);
        BrActorFree(track);
    }
}

// Needs no fixture, since it just sets globals. No repetitions counts as one picture round the
// full turn of 65536. The factor 182.04444 is 65536 / 360 and turns degrees into those units; the
// horizon is then 50 percent of the height.
TEST(SkyAngles, ZeroRepetitionsAndNoSkyDoNotDivideByZero) {
    SetSkyAngles(0, 90.0f, 50, 0);
    EXPECT_EQ(gSky_repeat_angle, 65536);
    EXPECT_EQ(gSky_height_angle, (int)(90.0f * 182.04444f));
    EXPECT_EQ(gSky_horizon_angle, 50 * gSky_height_angle / 100);
}

}  // namespace

namespace {

// Builds a 5 x 5 grid of cells 10 wide with one face in each, puts the camera in the middle cell
// and checks which cells are returned and in what order.
TEST_F(TrackTest, ACameraInsideTheGridSeesItsCellAndItsNeighboursBackToFront) {
    br_actor* track = Named(BR_ACTOR_NONE, "PPT1 5 5 0 0", nullptr);
    std::vector<br_model*> models;
    for (int z = 0; z < 5; z++) {
        for (int x = 0; x < 5; x++) {
            char name[16];
            std::snprintf(name, sizeof(name), "%d %d", x, z);
            models.push_back(FlatModel(name, {{x * 10.0f + 5, z * 10.0f + 5}}));
            BrActorAdd(track, Named(BR_ACTOR_MODEL, name, models.back()));
        }
    }
    // Corner faces stretch the box to 0..50.
    models.push_back(FlatModel("0 0 corners", {{0.1f, 0.1f}, {49.9f, 49.9f}}));
    BrActorAdd(track, Named(BR_ACTOR_MODEL, "0 0 corners", models.back()));
    gTrack_spec = tTrack_spec{};
    gTrack_spec.track_actor = track;
    ExtractColumns(&gTrack_spec);
    br_actor* camera = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
    static_cast<br_camera*>(camera->type_data)->yon_z = 10.0f;
    // Put back straight after the call, before the first ASSERT can leave the test, so a failure
    // does not change the view distance for later tests.
    float saved = gYon_factor;
    gYon_factor = 0.25f;
    br_matrix34 m;
    BrMatrix34Identity(&m);
    // The identity matrix looks along -z; moved to 25, 25 the camera stands in the centre of cell
    // 2 2.
    m.m[3][0] = 25.0f;
    m.m[3][2] = 25.0f;
    // Room for every cell of the grid, so the count of 9 comes from the view and not from a full
    // array.
    tTrack_column* cells[25];
    int count = VisibleColumns(&gTrack_spec, camera, &m, cells, 25);
    gYon_factor = saved;
    ASSERT_EQ(count, 9);
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < count; i++) {
        unsigned x, z;
        // The piece's name starts with its cell numbers, so it tells which cell was returned.
        ASSERT_EQ(std::sscanf(cells[i]->track_piece->identifier, "%u%u", &x, &z), 2);
        order.emplace_back((int)x, (int)z);
    }
    // Looking along -z: the far row (low z) first.
    EXPECT_EQ(order.front().second, 1);
    EXPECT_EQ(order.back().second, 3);
    EXPECT_NE(std::find(order.begin(), order.end(), std::make_pair(2, 2)), order.end());
    BrActorFree(camera);
    DisposeColumns(&gTrack_spec);
    BrActorFree(track);
    for (br_model* model : models) {
        BrModelFree(model);
    }
}

// The last number in the track's name announces two loose objects. Both hang under the track piece
// and share one model, differing in name and scale.
TEST_F(TrackTest, ANonCarActorScaledDownMovesAwayAndOneScaledUpLosesItsScale) {
    br_actor* track = Named(BR_ACTOR_NONE, "PPT1 1 1 0 2", nullptr);
    br_model* ground = FlatModel("0 0 ground", {{0, 0}, {10, 10}});
    br_actor* piece = BrActorAdd(track, Named(BR_ACTOR_MODEL, "0 0 ground", ground));
    br_model* box = FlatModel("box", {{0, 0}});
    float scales[2] = {0.5f, 2.0f};
    br_actor* cones[2];
    for (int i = 0; i < 2; i++) {
        char name[16];
        std::snprintf(name, sizeof(name), "&01A%04d", i);
        cones[i] = BrActorAdd(piece, Named(BR_ACTOR_MODEL, name, box));
        cones[i]->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Scale(&cones[i]->t.t.mat, scales[i], scales[i], scales[i]);
        // An x other than 0 lets the checks below tell a shifted actor from one whose position was
        // reset.
        cones[i]->t.t.mat.m[3][0] = 3.0f;
    }
    gTrack_spec = tTrack_spec{};
    gTrack_spec.track_actor = track;
    ExtractColumns(&gTrack_spec);
    ASSERT_EQ(gTrack_spec.non_car_count, 2);
    // The half-size actor is moved 2000 along x, 3 + 2000 = 2003. The double-size one stays at 3
    // and its matrix goes back to scale 1.
    EXPECT_FLOAT_EQ(cones[0]->t.t.mat.m[3][0], 2003.0f);
    EXPECT_FLOAT_EQ(cones[1]->t.t.mat.m[3][0], 3.0f);
    EXPECT_FLOAT_EQ(cones[1]->t.t.mat.m[0][0], 1.0f);
    DisposeColumns(&gTrack_spec);
    // Frees the piece and both cones with the track, as they are its descendants; the two models
    // are freed separately.
    BrActorFree(track);
    BrModelFree(ground);
    BrModelFree(box);
}

// First loads files whose opening line is not a known version, then gives the texture settings
// file three kinds of bad content.
TEST_F(TrackTest, TheVersionLineAndTheTextureSettingsAreRead) {
    CopyDemoTrack();
    std::string text = TrackText();
    std::string lighting = "255, 250, 235\n0.2, 0.8\n0.2, 0.8\n0.35, 0.7\n";
    ASSERT_NE(text.find(lighting), std::string::npos);
    for (const char* first : {"VERSION 8", "NOT A VERSION LINE"}) {
        SCOPED_TRACE(first);
        std::string changed = text;
        // A file read as version 0 has no lighting lines, so they are taken out to match. The four
        // checkpoints read below show that the reader stayed in step.
        changed.replace(changed.find(lighting), lighting.size(), "");
        // The 9 is the length of "VERSION 1", so the whole marker is replaced and the rest of the
        // line stays.
        changed.replace(changed.find("VERSION 1"), 9, first);
        WriteTrackText(changed);
        LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
        EXPECT_EQ(gTrack_version, 0);
        // The demo's own value is 250, so 255 shows that the default was used, not something left
        // from a file.
        EXPECT_EQ(gTrack_lighting.green, 255);
        EXPECT_EQ(info_->checkpoint_count, 4);
        EXPECT_EQ(gMaterial_settings, nullptr);
        DisposeTrack(&gTrack_spec);
    }
    // From here the track itself is in order again, so each refusal must come from the settings
    // file.
    WriteTrackText(text);
    struct {
        const char* voodoo;
        const char* message;
    } cases[] = {
        {"@\nVERSION 2\nend\n", "Can't cope with version 2"},
        {"@\nSKY wrap\nend\n", "must start with \"VERSION\""},
        {"@\nVERSION 1\nSKY wrap shiny\nend\n", "Mysterious \"shiny\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voodoo);
        WriteData("RACES/VOODOO.TXT", c.voodoo);
        std::string message = FatalText([&] { LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

}  // namespace

namespace {

// The name ":ODD.MAT" is the border case: ':' follows '9' in ASCII, so a range check one too wide
// would give 10. An empty name and a null material also give entry 0.
TEST(MaterialModifierIndex, ALeadingDigitSelectsItsEntryAnythingElseEntryZero) {
    ASSERT_EQ(BrBegin(), BRE_OK);
    struct {
        const char* name;
        int index;
    } cases[] = {{"0ROAD.MAT", 0}, {"1KERB.MAT", 1}, {"9ICE.MAT", 9}, {":ODD.MAT", 0}, {"ROAD.MAT", 0}, {"", 0}};
    for (const auto& c : cases) {
        br_material* m = BrMaterialAllocate(c.name);
        EXPECT_EQ(MaterialModifierIndex(m), c.index) << c.name;
        BrMaterialFree(m);
    }
    EXPECT_EQ(MaterialModifierIndex(nullptr), 0);
    BrEnd();
}

}  // namespace

namespace {

// A track actor file whose placement a flipped byte threw past any use (a
// shear of -1.7e38: finite, invertible, but no placement) loads as nothing,
// and the fatal error names the file; the car is never placed far below.
TEST_F(TrackTest, ATrackActorWithAPlacementPastUseIsRefused) {
    CopyDemoTrack();
    std::string path = DataPath("RACES/DUSTBOWL/DUSTBOWL.ACT");
    std::string bytes = ReadWholeFile(path);
    // The first matrix chunk (id 43: twelve big-endian floats).
    size_t at = 0;
    bool found = false;
    // Each chunk is a 4-byte id, a 4-byte length and then the data, so the next one starts 8 +
    // length bytes on. The bound keeps the header reads inside the file.
    while (at + 8 <= bytes.size() && !found) {
        auto u32 = [&](size_t p) {
            // The cast to uint8_t comes first, because a plain char above 127 may be negative and
            // would fill the upper bits when widened.
            return (uint32_t)(uint8_t)bytes[p] << 24 | (uint32_t)(uint8_t)bytes[p + 1] << 16 |
                   (uint32_t)(uint8_t)bytes[p + 2] << 8 | (uint8_t)bytes[p + 3];
        };
        found = u32(at) == 43;
        if (!found) {
            at += 8 + u32(at + 4);
        }
    }
    // Here at is the offset of the chunk's id, and its data starts 8 bytes on. With three floats
    // to a row, row 1, column 2 is float 1 * 3 + 2 = 5, which begins 20 bytes into the data.
    ASSERT_TRUE(found);
    // Row 1, column 2: 0.0 with its top byte flipped.
    bytes[at + 8 + 5 * 4] ^= static_cast<char>(0xFF);
    WriteData("RACES/DUSTBOWL/DUSTBOWL.ACT", bytes);
    std::string message = FatalText([&] { LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_); });
    EXPECT_NE(message.find("Can't open '"), std::string::npos) << message;
    EXPECT_NE(message.find("DUSTBOWL.ACT"), std::string::npos) << message;
    // What the refused track had loaded goes with its disposal.
    br_uint32 blocks = BrMemBlockCount();
    DisposeTrack(&gTrack_spec);
    // Fewer blocks than before the disposal shows that the refused load had really kept something
    // and that DisposeTrack let go of it.
    EXPECT_LT(BrMemBlockCount(), blocks);
    EXPECT_EQ(gTrack_storage_space.models_count + gTrack_storage_space.materials_count, 0);
}

// Covers a missing track file, a missing actor file and track names with numbers past their range.
// The last part calls ExtractColumns directly on a bare actor, so no files are involved.
TEST_F(TrackTest, MissingFilesAndTrackNamesOutOfRangeAreRefused) {
    // The track file is named (it is not the races file).
    std::string message = FatalText([&] { LoadTrack("NOWHERE.TXT", &gTrack_spec, info_); });
    EXPECT_NE(message.find("Can't open '"), std::string::npos) << message;
    EXPECT_NE(message.find("NOWHERE\\NOWHERE.TXT'"), std::string::npos) << message;
    // A failure to open the races list has a message of its own, which would mislead here.
    EXPECT_EQ(message.find("Can't open races file"), std::string::npos) << message;
    CopyDemoTrack();
    fs::remove(DataPath("RACES/DUSTBOWL/DUSTBOWL.ACT"));
    EXPECT_NE(FatalText([&] { LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_); }).find("DUSTBOWL.ACT"),
              std::string::npos);
    // The refused load was not followed by DisposeTrack, so what it had stored is cleared before
    // the next part.
    EmptyStorageSpace(&gTrack_storage_space);
    // The name holds the format mark, the x and z column counts, one more number and the non-car
    // count. Each case breaks one of these: 256 columns are already too many, and a non-car count
    // may be neither 10000 nor negative.
    struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"PPT1 300 2 0 0", "the x column count 300"},        {"PPT1 2 256 0 0", "the z column count 256"},
        {"PPT1 2 2 0 10000", "the non-car count 10000"},     {"PPT1 2 2 0 -1", "the non-car count -1"},
        {"PPT2 2 2 0 0", "Wrong format of track!!! 'PPT2'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        br_actor* track = Named(BR_ACTOR_NONE, c.name, nullptr);
        gTrack_spec = tTrack_spec{};
        gTrack_spec.track_actor = track;
        std::string message = FatalText([&] { ExtractColumns(&gTrack_spec); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        BrActorFree(track);
    }
}

}  // namespace
