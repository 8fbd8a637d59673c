// The demo track's sounds as the track loader reads them, with the demo
// bank loaded: its generators and the pond's sound, and the track file's
// name and line in the fatal errors of a bad generator section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "ai/drones.h"
#include "ai/ped_test_support.h"
#include "game/game_test_support.h"
#include "game/options.h"
#include "kit/actor.h"
#include "kit/kit.h"
#include "kit/registry.h"
#include "platform/data_path_test_support.h"
#include "platform/platform_test_support.h"
#include "race/race_options.h"
#include "sound/sound.h"
#include "world/animated_sky.h"
#include "world/special_volume.h"
#include "world/track.h"

namespace {

namespace fs = std::filesystem;

class DemoTrackSoundTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // The drone block is the drones' (their tests read it): skipped here.
        SetDronesOn(0);
        ASSERT_EQ(BrBegin(), BRE_OK);
        fs::copy(DemoDataPath(), DataPath(""), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ResetSoundLayerForTests();
        InitSound();
        ASSERT_EQ(gSound_ready, 1);
        CreateStorageSpace(0, &gTrack_storage_space, 500, 50, 500, 500, 50);
        gTrack_spec = tTrack_spec{};
        info_ = new tRace_info{};
        pedestrians_.Start();
    }
    void TearDown() override {
        delete info_;
        pedestrians_.End();
        // A track whose loading stopped at a bad line leaves its accessories.
        if (gTrack_accessories_actor != nullptr) BrActorFree(gTrack_accessories_actor);
        gTrack_accessories_actor = nullptr;
        ResetSoundLayerForTests();
        DisposeAnimatedSky();  // a load that ended in a fatal error leaves it
        EmptyStorageSpace(&gTrack_storage_space);
        FreeStorageSpaceArrays(&gTrack_storage_space);
        BrEnd();
        SetDronesOn(1);
        GameDataTest::TearDown();
    }
    std::string TrackText() { return ReadWholeFile(DataPath("RACES/DUSTBOWL/DUSTBOWL.TXT")); }
    tRace_info* info_ = nullptr;
    DemoPedestriansForTest pedestrians_;
};

TEST_F(DemoTrackSoundTest, TheDemoPlaysItsAmbientSounds) {
    gAmbient_sound = 0;
    LoadOptions();
    EXPECT_EQ(gAmbient_sound, 1);
}

TEST_F(DemoTrackSoundTest, TheDemoTrackBringsItsGeneratorsAndThePondsSound) {
    LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
    ASSERT_EQ(gTrack_spec.sound_generator_count, 3);
    const tSound_generator* g = static_cast<const tSound_generator*>(gTrack_spec.sound_generators);
    EXPECT_EQ(g[0].kind, kSound_generator_point);
    EXPECT_EQ(g[0].spec[0].timing_kind, 0);
    EXPECT_EQ(g[0].spec[0].min_gap_ms, 2000);
    EXPECT_EQ(g[0].spec[0].max_gap_ms, 4000);
    EXPECT_EQ(g[1].kind, kSound_generator_actor);
    EXPECT_EQ(g[1].spec[0].timing_kind, 2);
    EXPECT_EQ(g[2].kind, kSound_generator_noncar);
    EXPECT_EQ(g[2].spec[0].timing_kind, -1);  // a standing cone is silent
    EXPECT_EQ(g[2].spec[1].sounds[0], 5403);
    EXPECT_EQ(g[2].spec[2].timing_kind, 1);
    // The marked models: the grandstand's and the cone's.
    EXPECT_NE(BrModelFind(")01"), nullptr);
    EXPECT_NE(BrModelFind(")02"), nullptr);
    EXPECT_EQ(BrModelFind("CONE"), nullptr);
    // The pond: heard from its nearest point, and an engine in it deeper.
    const tSpecial_volume* pond = &gTrack_spec.special_volumes[0];
    EXPECT_EQ(pond->sound_type, 0);
    EXPECT_EQ(pond->sound_spec.timing_kind, 1);
    EXPECT_EQ(pond->sound_spec.sounds[0], 5405);
    EXPECT_EQ(pond->engine_noise_index, 2);
    DisposeTrack(&gTrack_spec);
    EXPECT_EQ(gTrack_spec.sound_generators, nullptr);
    EXPECT_EQ(gTrack_spec.sound_generator_count, 0);
}

TEST_F(DemoTrackSoundTest, ABadGeneratorSectionNamesTheTrackFileAndLine) {
    std::string text = TrackText();
    struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"\nPOINT\n2.5, 0.5, -10\n", "\nPLACE\n2.5, 0.5, -10\n", "NONCAR, ACTOR or POINT in DUSTBOWL.TXT (line "},
        {"\n5400\n5401\n", "\n5400\n5499\n", "sound 5499 is not in the sound bank in DUSTBOWL.TXT (line "},
        {"\nNONCAR\nCONE\n", "\nNONCAR\nCONES\n", "Can't find model 'CONES' referenced in sound generator list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string changed = text;
        size_t at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, std::strlen(c.from), c.to);
        WriteData("RACES/DUSTBOWL/DUSTBOWL.TXT", changed);
        std::string message = FatalText([&] { LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The line: the bad one's number in the changed text.
        size_t bad = changed.find(c.to) + 1;
        int line = 1 + static_cast<int>(std::count(changed.begin(), changed.begin() + bad, '\n'));
        if (std::string(c.to).find("5499") != std::string::npos) line += 1;
        if (std::string(c.to).find("CONES") != std::string::npos) line += 1;
        EXPECT_NE(message.find("DUSTBOWL.TXT (line " + std::to_string(line) + ")"), std::string::npos) << message;
        EmptyStorageSpace(&gTrack_storage_space);
    }
}

}  // namespace
