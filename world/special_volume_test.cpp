// Special effects volumes: the track's section, the point test, SPECSAVE.TXT
// read back and refused sections.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kit/actor.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/platform_test_support.h"
#include "race/race_state.h"
#include "world/special_volume.h"
#include "world/track.h"
#include "world/world.h"
#include "world/world_test_support.h"

namespace {

// Clearing the pointer makes a second call harmless, which TearDown relies on after a test that
// has freed its volumes already.
void FreeVolumes(tTrack_spec* spec) {
    if (spec->special_volumes != nullptr) MemFree(spec->special_volumes);
    spec->special_volumes = nullptr;
}

// The property lines of a volume; with_sound adds the sound type line.
std::string Props(const char* gravity, const char* sound) {
    // The DEFAULT volume is given an empty sound, because its section has no sound type line; an
    // extra line there would be taken for the next volume's keyword.
    return std::string(gravity) + "\n1.5\n0\n0\n1\n-1\nNONE\n-1\n-1\n0\n3\n" + sound;
}

class SpecialVolumeTest : public WorldDataTest {
  protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        // Each test starts from an empty track, so nothing is left from the test before.
        gTrack_spec = tTrack_spec{};
    }
    void TearDown() override {
        // The array is freed before the record is reset, since the record holds the pointer to it.
        FreeVolumes(&gTrack_spec);
        gTrack_spec = tTrack_spec{};
        // A loaded DEFAULT volume lies in the array just freed, so the global pointer has to go
        // back to the built-in one.
        gDefault_special_volume = &gBuilt_in_special_volume;
        WorldDataTest::TearDown();
    }
    void Load(const std::string& section) { LoadSpecialVolumes(Lines(section), &gTrack_spec); }
};

// A box of half-sizes 2, 1, 3 about (10, 0, 0); a plane y < -5 (normal up,
// d -5); a default volume; a second box with a sound.
const char* const kFour_volumes =
    "0\n4\n"
    "BOX\n2,0,0\n0,1,0\n0,0,3\n10,0,0\n";

// The order fixes the indices the tests use: 0 the box, 1 the plane, 2 the default, 3 the box with
// a sound.
std::string FourVolumes() {
    return std::string(kFour_volumes) + Props("0.5", "NONE\n") + "PLANE\n0,1,0,-5\n" + Props("0.8", "NONE\n") +
           "DEFAULT\n" + Props("0.3", "") + "BOX\n1,0,0\n0,1,0\n0,0,1\n-20,0,0\n" + Props("0.9", "SATURATED\n");
}

TEST_F(SpecialVolumeTest, PointsInsideOutsideAndOnTheEdges) {
    Load(FourVolumes());
    ASSERT_EQ(gTrack_spec.special_volume_count, 4);
    tSpecial_volume* box = &gTrack_spec.special_volumes[0];
    tSpecial_volume* plane = &gTrack_spec.special_volumes[1];
    EXPECT_EQ(gDefault_special_volume, &gTrack_spec.special_volumes[2]);
    // The centre 10 less the half-size 2. Index 5 below is max z, 0 plus 3, and the axis scale is
    // 1 / 2.
    EXPECT_FLOAT_EQ(box->bounds[0], 8.0f);
    EXPECT_FLOAT_EQ(box->bounds[5], 3.0f);
    EXPECT_FLOAT_EQ(box->axis_scale[0], 0.5f);
    struct {
        br_vector3 p;
        tSpecial_volume* expected;
    } cases[] = {
        {{{10, 0, 0}}, box},           // the centre
        {{{11.9f, 0.9f, 2.9f}}, box},  // just inside a corner
        {{{12, 0, 0}}, nullptr},       // on the bounds: outside
        {{{10, 1, 0}}, nullptr},       // on the top face
        {{{0, -5.5f, 0}}, plane},      // below the plane
        {{{0, -5, 0}}, nullptr},       // on the plane: outside
        {{{-20, 0, 0}}, nullptr},      // the sound box's centre holds nothing but itself...
    };
    // Set after the table, replacing the null entered there: the centre of the sound box is found
    // as the fourth volume.
    cases[6].expected = &gTrack_spec.special_volumes[3];
    for (const auto& c : cases) {
        EXPECT_EQ(FindSpecVolAtPoint(&c.p, nullptr, 0), c.expected) << c.p.v[0] << " " << c.p.v[1];
    }
    // The default volume is never found by position.
    br_vector3 anywhere = {{100, 100, 100}};
    // With sound_mode set the loop visits all four volumes, and the point is in none of the placed
    // ones.
    EXPECT_EQ(FindSpecVolAtPoint(&anywhere, nullptr, 1), nullptr);
}

TEST_F(SpecialVolumeTest, ABoxWithASoundIsWidenedForItsSound) {
    Load(FourVolumes());
    const tSpecial_volume* loud = &gTrack_spec.special_volumes[3];
    EXPECT_EQ(loud->sound_type, 0);
    // The centre -20, less the half-size 1 and the sound range 10; the upper bound is -20 + 1 +
    // 10.
    EXPECT_FLOAT_EQ(loud->bounds[0], -31.0f);
    EXPECT_FLOAT_EQ(loud->bounds[3], -9.0f);
    // Within the widened bounds but outside the cube: not inside.
    br_vector3 near = {{-17.0f, 0, 0}};
    EXPECT_EQ(FindSpecVolAtPoint(&near, nullptr, 1), nullptr);
}

TEST_F(SpecialVolumeTest, NoVolumesFindNothing) {
    // An empty section allocates no array and leaves the built-in default in use.
    Load("0\n0\n");
    br_vector3 p = {{0, 0, 0}};
    EXPECT_EQ(FindSpecVolAtPoint(&p, nullptr, 0), nullptr);
    EXPECT_EQ(gDefault_special_volume, &gBuilt_in_special_volume);
    EXPECT_EQ(gTrack_spec.special_volumes, nullptr);
}

TEST_F(SpecialVolumeTest, SavedVolumesReadBackAlike) {
    Load(FourVolumes());
    // With no sound type the saved text needs no sound spec, so the comparison covers the volume's
    // own properties.
    gTrack_spec.special_volumes[0].sound_type = -1;
    gTrack_spec.special_volumes[3].sound_type = -1;  // the sound spec writer is not ours
    std::snprintf(gTrack_load_folder, kPath_capacity, "%s", DataPath("").c_str());
    ASSERT_EQ(SaveSpecialVolumes(), 1);
    std::string saved = ReadWholeFile(DataPath("SPECSAVE.TXT"));
    EXPECT_EQ(
        saved.rfind("// SPECIAL EFFECTS VOLUMES\n\n0\t\t\t\t\t// (not read)\n4\t\t\t\t// # special effects volumes\n\n",
                    0),
        0u);
    // This copy takes over the array. The global record is emptied so that loading the saved text
    // cannot disturb it, and FreeVolumes(&first) releases it at the end.
    tTrack_spec first = gTrack_spec;
    gTrack_spec = tTrack_spec{};
    // The file is a track file's section as it stands.
    Load(saved);
    ASSERT_EQ(gTrack_spec.special_volume_count, 4);
    for (int i = 0; i < 4; i++) {
        const tSpecial_volume& a = first.special_volumes[i];
        const tSpecial_volume& b = gTrack_spec.special_volumes[i];
        EXPECT_EQ(a.kind, b.kind);
        for (int r = 0; r < 4; r++) {
            for (int k = 0; k < 3; k++) {
                // The values have been through printed text, so they agree only to the decimals
                // written. The multipliers get a wider margin than the matrix.
                EXPECT_NEAR(a.matrix.m[r][k], b.matrix.m[r][k], 0.0005f);
            }
        }
        EXPECT_NEAR(a.gravity_multiplier, b.gravity_multiplier, 0.005f);
        EXPECT_NEAR(a.viscosity_multiplier, b.viscosity_multiplier, 0.005f);
        EXPECT_EQ(a.camera_effect_index, b.camera_effect_index);
        EXPECT_EQ(a.material_index, b.material_index);
        EXPECT_EQ(b.sound_type, -1);
    }
    FreeVolumes(&first);
}

TEST_F(SpecialVolumeTest, AnUnwritableTrackFolderIsReported) {
    Load(FourVolumes());
    std::snprintf(gTrack_load_folder, kPath_capacity, "%s", DataPath("NO/SUCH/FOLDER").c_str());
    EXPECT_EQ(SaveSpecialVolumes(), 0);
}

// The cases are a negative count, a count above kMax_special_volumes, an unknown keyword for the
// first and for the second volume, and a box whose first two rows are parallel, which leaves its
// matrix without an inverse.
TEST_F(SpecialVolumeTest, BadSectionsAreFatalWithTheLine) {
    struct {
        std::string section;
        const char* expected;
    } cases[] = {
        {"0\n-1\n", "-1 special volumes"},
        {"0\n99999999\n", "99999999 special volumes"},
        {"0\n1\nSPHERE\n", "Problem with special volume number 0"},
        {"0\n2\nDEFAULT\n" + Props("1", "") + "CUBE\n", "Problem with special volume number 1"},
        {"0\n1\nBOX\n1,0,0\n2,0,0\n0,0,1\n0,0,0\n" + Props("1", "NONE\n"), "no inverse"},
    };
    for (const auto& c : cases) {
        std::string text = FatalText([&] { Load(c.section); });
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_NE(text.find("line "), std::string::npos) << text;
        // A section can fail after its array was allocated, so whatever was loaded is released
        // before the next case.
        FreeVolumes(&gTrack_spec);
        gTrack_spec = tTrack_spec{};
    }
}

}  // namespace

namespace {

// A camera-volume box of half-size 2 about (10, 0, 0); camera effect and
// sky colour as given.
class CameraVolumeTest : public SpecialVolumeTest {
  protected:
    void SetUp() override {
        SpecialVolumeTest::SetUp();
        camera_ = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
        // The sway term for row 0, column 1 has a period of 3000 ms; at 750 its sine is 1 and it
        // adds its full amplitude of 0.02.
        gFrame_start_time = 750;  // a quarter of the sway's first period
        gFrame_time = 0;
        gLost_time = 0;
    }
    void TearDown() override {
        BrActorFree(camera_);
        // The camera matrix is a global that the test moves, so it is put back for the tests that
        // follow.
        BrMatrix34Identity(&gCamera_to_world);
        gFrame_start_time = 0;
        SpecialVolumeTest::TearDown();
    }
    void LoadBox(int camera_effect, int sky_colour) {
        Load("0\n1\nBOX\n2,0,0\n0,2,0\n0,0,2\n10,0,0\n0.5\n1.5\n0\n0\n" + std::to_string(camera_effect) + "\n" +
             std::to_string(sky_colour) + "\nNONE\n-1\n-1\n0\n3\nNONE\n");
    }
    br_actor* camera_ = nullptr;
};

TEST_F(CameraVolumeTest, ACameraInAVolumeTakesItsColourAndSwaysWhenItAsks) {
    const struct {
        const char* name;
        float x;
        int camera_effect;
        int colour;
        bool sways;
    } cases[] = {
        {"inside, swaying", 10.0f, 0, 7, true},
        {"inside, still", 10.0f, 1, -2, false},
        {"outside", 0.0f, 0, kNo_volume_colour, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreeVolumes(&gTrack_spec);
        // The outside case still loads a box with colour 7, so getting kNo_volume_colour shows
        // that the position decided and not an unset colour.
        LoadBox(c.camera_effect, c.colour == kNo_volume_colour ? 7 : c.colour);
        BrMatrix34Translate(&gCamera_to_world, c.x, 0.0f, 0.0f);
        // The actor and the view start alike, because the sway is added to both and both are
        // checked.
        camera_->t.t.mat = gCamera_to_world;
        EXPECT_EQ(CameraVolumeBackgroundColour(), c.colour);
        br_matrix34 view = gCamera_to_world;
        ShakeCameraInVolumes(camera_, &view);
        EXPECT_NEAR(view.m[0][1], c.sways ? 0.02f : 0.0f, 1e-5f);
        EXPECT_NEAR(camera_->t.t.mat.m[0][1], c.sways ? 0.02f : 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(view.m[3][0], c.x);  // the place is kept
    }
}

}  // namespace
