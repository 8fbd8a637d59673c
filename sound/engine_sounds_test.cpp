// The race's engines and listener: the pitch and volume the revs give, and
// the sources made, driven and taken down with the race.
#include <cmath>
#include <limits>
#include <memory>

#include "cars/car.h"
#include "cars/test_car_test_support.h"
#include "game/game_main.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "sound/sonk_internal.h"
#include "sound/sound_internal.h"
#include "sound/sound_test_support.h"
#include "world/special_volume.h"

namespace {

using namespace audio_test;

// Checks first the numbers that EngineSoundOf returns, then the sound sources that carry them. The
// fixture builds a player's car with a body, a two-entry bank and a camera near the car. Its tests
// call StartSoundSources, then UpdateSoundSources for a frame, then StopSoundSources, and look at
// the library's state in gSonk in between. The globals for frame time, replay, camera and player's
// car are shared by the tests, so SetUp fills them and TearDown puts them back.
TEST(EngineSound, PitchAndVolumeFollowTheRevsTheWaterTheReplayAndThePower) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        const char* what;
        // The expected pitches are 16.16 factors that grow by 10 for each rev: 40960 + 9000 x 10 =
        // 130960, and 9011.2 revs reach 131072, which is 2.0. A replay multiplies by the size of
        // its rate, so rate 0.25 gives 10240, while 0.05 would give 2048 and is held at the floor
        // of 4096.
        float revs;
        int noise;
        int replaying;
        float replay_rate, power;
        int pitch, volume;
    } cases[] = {
        {"at rest on the road: 0.625", 0, 0, 0, 1, 1, 40960, 240},
        {"9000 revs: about 2.0", 9000, 0, 0, 1, 1, 130960, 255},
        {"past 9011.2 revs: the cap", 9100, 0, 0, 1, 1, 131072, 255},
        {"in a volume of engine noise 1", 0, 1, 0, 1, 1, 30720, 255},
        {"in a volume of engine noise 2: 0.34", 0, 2, 0, 1, 1, 22528, 192},
        {"a replay at rate -2: double", 0, 0, 1, -2, 1, 81920, 240},
        {"a replay at rate -2 at 9000 revs: the cap", 9000, 0, 1, -2, 1, 131072, 255},
        {"a replay at rate 0.25", 0, 0, 1, 0.25f, 1, 10240, 240},
        {"a replay far slower: the floor", 0, 0, 1, 0.05f, 1, 4096, 240},
        {"a paused replay: the floor", 9000, 0, 1, 0, 1, 4096, 255},
        {"twice the power: volume x 1 1/12", 0, 2, 0, 1, 2, 22528, 208},
        {"revs that are not a number", nan, 0, 0, 1, 1, 4096, 0},
    };
    // Every case is an EXPECT, so a wrong row is reported under its own name and the later rows
    // still run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int pitch = 0, volume = 0;
        EngineSoundOf(c.revs, c.noise, c.replaying, c.replay_rate, c.power, &pitch, &volume);
        EXPECT_EQ(pitch, c.pitch);
        EXPECT_EQ(volume, c.volume);
    }
}

// Gives each test a running sound layer and one car as the player's. The library's sources read
// positions and velocities through pointers, so the car has to stay alive until the sound layer
// has been reset.
class EngineSourcesTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        WriteTone("ENGINE.WAV", 110, 200);
        WriteTone("HUM.WAV", 100, 200);
        // The bank and both wave files are written before InitSound, so that it finds them when it
        // starts the library.
        WriteBank(Entry(5300, 0, 0, "ENGINE.WAV", 40, 0, 255, 255) + Entry(5350, 0, 0, "HUM.WAV", 5, 0, -1, 0));
        InitSound();
        ASSERT_EQ(gSound_ready, 1);
        car_ = std::make_unique<TestCar>(eDriver_local_human);
        car_->WithBody();
        body_ = car_->body;
        car_->engine_power_multiplier = 1.0f;
        // gSelf_car_spec points into car_ from here on; the old pointer is kept so that TearDown
        // can restore it before the fixture frees the car.
        saved_car_ = gSelf_car_spec;
        gSelf_car_spec = car_.get();
        BrMatrix34Identity(&gCamera_to_world);
        gCamera_to_world.m[3][2] = 3.0f;  // behind the car, facing -z
        gRace_in_progress = 1;
        gFrame_time = 40;
    }
    void TearDown() override {
        // The sound layer goes first, while the car its sources refer to still exists; car_ itself
        // is destroyed with the fixture, after TearDown.
        ResetSoundLayerForTests();
        gSelf_car_spec = saved_car_;
        gRace_in_progress = 0;
        gAction_replay_playing = 0;
        gFrame_time = 0;
        BrMatrix34Identity(&gCamera_to_world);
        SoundTest::TearDown();
    }
    // Walks the library's own list, so it counts the ambient slots' sources along with the
    // engine's.
    int SourceCount() {
        int n = 0;
        for (tSonk_source* s = gSonk.first_source; s != nullptr; s = s->next) n++;
        return n;
    }

    std::unique_ptr<TestCar> car_;
    tCollision_object* body_ = nullptr;  // the car's
    tCar_spec* saved_car_ = nullptr;
};

TEST_F(EngineSourcesTest, ThePlayersEngineIsSilentUntilTheFirstFrameThenFollowsItsRevs) {
    StartSoundSources();
    tSonk_source* engine = car_->engine_source;
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->sound_id, kDefault_engine_sound_id);
    EXPECT_EQ(engine->volume, 0);
    EXPECT_EQ(engine->range, 250.0f);
    EXPECT_EQ(SourceCount(), 1 + kAmbient_slot_count);
    // A service alone leaves the engine without a channel, because SonkServiceSources starts a
    // source only when its volume is above 0.
    ServiceSound();
    EXPECT_EQ(engine->channel, nullptr);

    UpdateSoundSources();
    ASSERT_NE(engine->channel, nullptr);
    EXPECT_EQ(engine->volume, 240);
    // 22050 Hz at the resting pitch of 0.625 is 13781 in whole numbers. Equality also shows that
    // there is no Doppler shift while car and camera stand still.
    EXPECT_EQ(engine->channel->frequency, 22050 * 5 / 8);
    // In the water of engine noise 2 the same revs sound lower.
    tSpecial_volume water = {};
    water.engine_noise_index = 2;
    body_->volume = &water;
    car_->revs = 0.0f;
    UpdateSoundSources();
    EXPECT_EQ(engine->pitch, 22528);
    EXPECT_EQ(engine->volume, 192);
    body_->volume = nullptr;
    // The body's velocity is what the source moves with.
    body_->velocity = br_vector3{{1.0f, 2.0f, 3.0f}};
    car_->revs = 3000.0f;
    UpdateSoundSources();
    EXPECT_EQ(car_->engine_velocity.v[2], 3.0f);
    // 40960 + 3000 x 10 = 70960, the same slope as in the table above.
    EXPECT_EQ(engine->pitch, 70960);
    // While a replay plays the engine is heard farther.
    gAction_replay_playing = 1;
    UpdateSoundSources();
    // Ranges are compared with the squared distance, so 250 reaches about 15.8 units and 300 about
    // 17.3.
    EXPECT_EQ(engine->range, 300.0f);
    gAction_replay_playing = 0;

    StopSoundSources();
    EXPECT_EQ(car_->engine_source, nullptr);
    EXPECT_EQ(SourceCount(), kAmbient_slot_count);  // the ambient slots stay
}

// Velocity is the camera's move divided by the frame's time in seconds: 1 unit in 40 ms is 25, in
// 20 ms it is 50. A frame of 0 ms must give 0 and not a division by zero, although the position
// still follows the move.
TEST_F(EngineSourcesTest, TheListenerMovesWithTheCameraAndStandsStillInAFrameOfNoTime) {
    StartSoundSources();
    struct {
        uint32_t frame_time;
        float move_x;
        float velocity_x;
    } frames[] = {{40, 1.0f, 25.0f}, {20, 1.0f, 50.0f}, {0, 1.0f, 0.0f}, {40, 0.0f, 0.0f}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.frame_time);
        gFrame_time = f.frame_time;
        gCamera_to_world.m[3][0] += f.move_x;
        UpdateSoundSources();
        EXPECT_FLOAT_EQ(gSonk.listener_velocity[0], f.velocity_x);
        EXPECT_FLOAT_EQ(gSonk.listener_position[0], gCamera_to_world.m[3][0]);
    }
    // The listener's left: the camera's x axis negated.
    EXPECT_EQ(gSonk.listener_orientation[0], -1.0f);
    StopSoundSources();
}

// Sound off (the sound key), the sources are still made and taken down, and
// sound stays off.
TEST_F(EngineSourcesTest, SourcesComeAndGoWithSoundSwitchedOff) {
    ToggleSound();
    ASSERT_EQ(gSound_on, 0);
    StartSoundSources();
    EXPECT_NE(car_->engine_source, nullptr);
    EXPECT_EQ(gSound_on, 0);
    UpdateSoundSources();
    // The source exists, but the update must not have put it on a channel.
    EXPECT_EQ(SonkCountChannelsInUse(gEngine_outlet), 0);
    StopSoundSources();
    EXPECT_EQ(car_->engine_source, nullptr);
    EXPECT_EQ(gSound_on, 0);
}

// A detail change makes the outlets again: the engines and ambient slots
// are bound to the new ones.
TEST_F(EngineSourcesTest, ADetailChangeBindsTheSourcesToTheNewOutlets) {
    StartSoundSources();
    // Picks a level different from the present one, whichever that is, so that the change is a
    // real one.
    ChangeSoundDetailLevel(gSound_detail_level == 0 ? 1 : 0);
    ASSERT_NE(car_->engine_source, nullptr);
    EXPECT_EQ(car_->engine_source->outlet, gEngine_outlet);
    for (const tAmbient_slot& slot : gAmbient_slots) {
        ASSERT_NE(slot.source, nullptr);
        EXPECT_EQ(slot.source->outlet, gAmbient_outlet);
        EXPECT_EQ(slot.source->active, 1);
    }
    // Binding by itself plays nothing; the update sets the engine's volume and lets the service
    // start it on the new outlet.
    UpdateSoundSources();
    EXPECT_NE(car_->engine_source->channel, nullptr);
    StopSoundSources();
}

}  // namespace
