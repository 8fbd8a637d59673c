// The sound library's 3D sound: the update of one channel, sounds started
// at a point, sources, and what a captured mix lets one hear of them.
#include <cmath>
#include <limits>

#include "host/host_audio.h"
#include "sound/sonk_internal.h"
#include "sound/sound_listening.h"
#include "sound/sound_test_support.h"

namespace {

using namespace audio_test;

const float kGame_scale = 0.14492753f;
const int kUnity = 65536;

class Sonk3DTest : public SoundTest {
  protected:
    // A bank of a looping 440 Hz tone (1), a one-shot (2) and a second loop
    // (3), the game's scale, an outlet, the listener at the origin facing
    // its left along -x.
    void StartLibrary(int channels = 2) {
        WriteTone("LOOP.WAV", 440, 1000);
        WriteTone("SHOT.WAV", 440, 2000);
        WriteTone("HUM.WAV", 220, 1000);
        ASSERT_EQ(Init(Entry(1, 0, 0, "LOOP.WAV", 0, 0, 255, 255) + Sample(2, "SHOT.WAV") +
                       Entry(3, 0, 0, "HUM.WAV", 0, 0, 255, 255)),
                  0);
        SonkSetup3D(kGame_scale, -1.0f, -1.0f);
        outlet_ = SonkCreateOutlet(channels);
        ASSERT_NE(outlet_, nullptr);
        SonkSetListenerPosition(listener_);
        SonkSetListenerVelocity(listener_velocity_);
        SonkSetListenerOrientation(orientation_);
    }
    void Service(int attenuation = 1) { SonkService(attenuation, 1); }
    listening::tMix Mix() {
        size_t frames = 0;
        const int16_t* stereo = HostAudioNullOutput(&frames);
        return {stereo, frames, kHost_audio_output_rate};
    }

    tSonk_outlet* outlet_ = nullptr;
    float listener_[3] = {0, 0, 0};
    float listener_velocity_[3] = {0, 0, 0};
    float orientation_[3] = {-1, 0, 0};  // the camera's x axis negated
};

TEST_F(Sonk3DTest, TheUpdateOfAChannelFollowsDistanceSideAndRelativeSpeed) {
    StartLibrary();
    float c = std::sqrt(130000.0f / 1.2f) * kGame_scale;  // the scaled speed of sound, about 47.7
    struct {
        const char* what;
        float position[3], velocity[3], orientation[3];
        float range;
        int doppler, attenuation;
        int result, volume;
        float pan;
        int frequency;
    } cases[] = {
        {"at the listener: full volume, pan from (1, 0, 0)",
         {0, 0, 0},
         {0, 0, 0},
         {-1, 0, 0},
         150,
         1,
         1,
         1,
         200,
         1.0f,
         22050},
        {"at the listener, attenuation flag 0: x 1.3",
         {0, 0, 0},
         {0, 0, 0},
         {-1, 0, 0},
         150,
         1,
         0,
         1,
         255,
         1.0f,
         22050},
        {"12 away within range 150: a = 1 / 3", {0, 0, 12}, {0, 0, 0}, {-1, 0, 0}, 150, 1, 1, 1, 66, 0.0f, 22050},
        {"12.3 away: out of range 150", {0, 0, 12.3f}, {0, 0, 0}, {-1, 0, 0}, 150, 1, 1, 0, -1, 0.0f, 0},
        {"6 on the right: pan +1", {6, 0, 0}, {0, 0, 0}, {-1, 0, 0}, 150, 0, 1, 1, 100, 1.0f, 22050},
        {"6 on the left: pan -1", {-6, 0, 0}, {0, 0, 0}, {-1, 0, 0}, 150, 0, 1, 1, 100, -1.0f, 22050},
        {"approaching at the speed of sound: x 2", {6, 0, 0}, {-c, 0, 0}, {-1, 0, 0}, 150, 1, 1, 1, 100, 1.0f, 44100},
        {"approaching faster: still x 2", {6, 0, 0}, {-3 * c, 0, 0}, {-1, 0, 0}, 150, 1, 1, 1, 100, 1.0f, 44100},
        {"receding at the speed of sound: x 0.5", {6, 0, 0}, {c, 0, 0}, {-1, 0, 0}, 150, 1, 1, 1, 100, 1.0f, 11025},
        {"receding, Doppler off", {6, 0, 0}, {c, 0, 0}, {-1, 0, 0}, 150, 0, 1, 1, 100, 1.0f, 22050},
        {"an orientation of no length: (1, 0, 0)", {0, 0, -6}, {0, 0, 0}, {0, 0, 0}, 150, 0, 1, 1, 100, 0.0f, 22050},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (int i = 0; i < 3; i++) orientation_[i] = k.orientation[i];
        Service(k.attenuation);
        tSonk_channel channel = {};
        for (int i = 0; i < 3; i++) channel.position[i] = k.position[i], channel.velocity[i] = k.velocity[i];
        channel.range = k.range;
        channel.base_volume = 200;
        channel.base_frequency = 22050;
        channel.volume = -1;
        ASSERT_EQ(SonkUpdate3DChannel(&channel, k.doppler), k.result);
        EXPECT_EQ(channel.volume, k.volume);
        if (k.result == 0) continue;
        EXPECT_NEAR(channel.pan, k.pan, 1e-5);
        EXPECT_NEAR(channel.frequency, k.frequency, 2);
    }
}

// Positions and velocities that are not numbers never reach the mixer.
TEST_F(Sonk3DTest, ValuesThatAreNotFiniteAreOutOfRange) {
    StartLibrary();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float bad[][6] = {{nan, 0, 0, 0, 0, 0}, {inf, 0, 0, 0, 0, 0}, {1, 0, 0, nan, 0, 0}, {1, 0, 0, 0, -inf, 0}};
    for (const auto& b : bad) {
        float position[3] = {b[0], b[1], b[2]}, velocity[3] = {b[3], b[4], b[5]};
        EXPECT_EQ(SonkStartSoundAtPoint(outlet_, 1, position, velocity, 0, 200, -1, -1), 0u);
        tSonk_source* source = SonkCreateSource(position, velocity, outlet_);
        ASSERT_EQ(SonkBindSourceSound(outlet_, 1, source, 150.0f, 0, 0, 200, -1, -1), 0);
        Service();
        EXPECT_EQ(source->channel, nullptr);
        SonkReleaseSource(source);
    }
    listener_[1] = nan;
    float position[3] = {1, 0, 0}, still[3] = {0, 0, 0};
    Service();
    EXPECT_EQ(SonkStartSoundAtPoint(outlet_, 1, position, still, 0, 200, -1, -1), 0u);
    EXPECT_EQ(SonkCountChannelsInUse(outlet_), 0);
}

TEST_F(Sonk3DTest, ASoundAtAPointOutOfRangeStartsNothingAndIsNoError) {
    StartLibrary();
    float far[3] = {0, 0, 12.3f}, near[3] = {0, 0, 12}, still[3] = {0, 0, 0};
    EXPECT_EQ(SonkStartSoundAtPoint(outlet_, 2, far, still, 1, 255, -1, -1), 0u);
    EXPECT_EQ(SonkLastError(), 0);
    EXPECT_EQ(SonkCountChannelsInUse(outlet_), 0);
    tSonk_tag tag = SonkStartSoundAtPoint(outlet_, 2, near, still, 1, -1, 2 * kUnity, -1);
    ASSERT_NE(tag, 0u);
    tSonk_channel* channel = SonkFindChannel(tag);
    EXPECT_EQ(channel->mode_3d, 1);
    EXPECT_EQ(channel->base_volume, 255);  // the bank entry's own
    EXPECT_EQ(channel->base_frequency, 44100);
    EXPECT_EQ(SonkStartSoundAtPoint(outlet_, 77, near, still, 1, 255, -1, -1), 0u);
    EXPECT_EQ(SonkLastError(), kSonk_error_unknown_id);
    // Carried out of range by the listener's moving, the sound stops.
    listener_[2] = -1.0f;
    Service();
    EXPECT_EQ(SonkFindChannel(tag), channel);
    Service();
    EXPECT_EQ(SonkFindChannel(tag), nullptr);
}

TEST_F(Sonk3DTest, ASourceBoundAtVolumeZeroIsSilentUntilAChangeGivesAVolume) {
    StartLibrary();
    float position[3] = {3, 0, 0}, velocity[3] = {0, 0, 0};
    tSonk_source* source = SonkCreateSource(position, velocity, outlet_);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(SonkBindSourceSound(outlet_, 1, source, 250.0f, 0, 0, 0, kUnity, kUnity), 0);
    for (int i = 0; i < 3; i++) Service();
    EXPECT_EQ(source->channel, nullptr);
    EXPECT_EQ(SonkCountChannelsInUse(outlet_), 0);
    ASSERT_EQ(SonkChangeSourceSound(outlet_, -1, source, -1.0f, -1, -1, 180, -1, -1), 0);
    Service();
    ASSERT_NE(source->channel, nullptr);
    EXPECT_EQ(source->channel->mode_3d, 2);
    EXPECT_EQ(source->channel->tag, source->tag);
    // Back to 0: stopped at once, and silent again.
    ASSERT_EQ(SonkChangeSourceSound(outlet_, -1, source, -1.0f, -1, -1, 0, -1, -1), 0);
    EXPECT_EQ(source->channel, nullptr);
    Service();
    EXPECT_EQ(source->channel, nullptr);
    // Unknown sources and ids.
    EXPECT_EQ(SonkBindSourceSound(outlet_, 1, nullptr, 1.0f, 0, 0, 1, -1, -1), kSonk_error_source);
    EXPECT_EQ(SonkBindSourceSound(outlet_, 77, source, 1.0f, 0, 0, 1, -1, -1), kSonk_error_unknown_id);
    EXPECT_EQ(SonkChangeSourceSound(outlet_, 77, source, 1.0f, -1, -1, 1, -1, -1), kSonk_error_unknown_id);
    EXPECT_EQ(source->sound_id, 1);
    EXPECT_EQ(SonkReleaseSource(source), 0);
    EXPECT_EQ(SonkReleaseSource(source), kSonk_error_source);
}

TEST_F(Sonk3DTest, APitchChangeAloneKeepsTheSoundAndChangesItsFrequency) {
    StartLibrary();
    float position[3] = {0, 0, 3}, velocity[3] = {0, 0, 0};
    tSonk_source* source = SonkCreateSource(position, velocity, outlet_);
    SonkBindSourceSound(outlet_, 1, source, 250.0f, 0, 0, 200, kUnity, kUnity);
    Service();
    ASSERT_NE(source->channel, nullptr);
    tSonk_tag tag = source->tag;
    EXPECT_EQ(source->channel->frequency, 22050);
    SonkChangeSourceSound(outlet_, -1, source, 250.0f, 0, 0, 200, kUnity * 3 / 2, kUnity);
    Service();
    EXPECT_EQ(source->tag, tag);
    ASSERT_EQ(SonkFindChannel(tag), source->channel);
    EXPECT_EQ(source->channel->frequency, 33075);
    // Another sound: the old one stops and the new one starts at the next service.
    tSonk_channel* old = source->channel;
    SonkChangeSourceSound(outlet_, 2, source, -1.0f, -1, -1, -1, -1, -1);
    EXPECT_EQ(old->finishing, 1);
    EXPECT_EQ(source->channel, nullptr);
    Service();
    ASSERT_NE(source->channel, nullptr);
    EXPECT_EQ(source->channel->descriptor->id, 2u);
}

// A continuous source (period 0) is started at every service until it has
// a channel; a periodic one that repeats waits for its period.
TEST_F(Sonk3DTest, ContinuousSourcesRestartAndPeriodicOnesWaitForTheirPeriod) {
    StartLibrary(3);
    float position[3] = {0, 0, 20}, velocity[3] = {0, 0, 0};
    tSonk_source* continuous = SonkCreateSource(position, velocity, outlet_);
    SonkBindSourceSound(outlet_, 1, continuous, 150.0f, 0, 0, 200, -1, -1);
    Service();
    EXPECT_EQ(continuous->channel, nullptr);  // out of range
    position[2] = 5;
    Service();
    ASSERT_NE(continuous->channel, nullptr);
    // Stopped from outside, it is started again.
    SonkStopSound(continuous->tag);
    SonkChangeSourceSound(outlet_, -1, continuous, -1.0f, -1, -1, 200, -1, -1);
    Service();
    Service();
    EXPECT_NE(continuous->channel, nullptr);

    float near[3] = {0, 0, 2};
    tSonk_source* periodic = SonkCreateSource(near, velocity, outlet_);
    SonkBindSourceSound(outlet_, 2, periodic, 150.0f, 1000, 1, 200, -1, -1);
    std::vector<int> starts;  // ms of the virtual clock
    tSonk_tag last = 0;
    for (int ms = 0; ms <= 3500; ms += 100) {
        Service();
        if (periodic->tag != 0 && periodic->tag != last) starts.push_back(ms);
        last = periodic->tag;
        // Cut short, so that only the period holds the next one back.
        if (periodic->channel != nullptr) {
            SonkStopSound(periodic->tag);
            SonkChangeSourceSound(outlet_, -1, periodic, -1.0f, -1, -1, 200, -1, -1);
        }
        HostSleep(100);
    }
    // The first at the first service with time gone by (its elapsed time
    // starts at the period), then a period after each.
    ASSERT_GE(starts.size(), 3u);
    EXPECT_LE(starts[0], 100);
    for (size_t i = 1; i < starts.size(); i++) EXPECT_GE(starts[i] - starts[i - 1], 1000) << i;
}

// In the mix: a sound on the listener's right is louder on the right; one
// passing the listener drops in pitch as it goes by.
TEST_F(Sonk3DTest, AMixIsLouderOnTheSoundsSideAndDropsInPitchAsItPasses) {
    StartLibrary();
    float still[3] = {0, 0, 0};
    for (int side : {1, -1}) {
        SCOPED_TRACE(side > 0 ? "right" : "left");
        HostAudioNullClearOutput();
        float position[3] = {3.0f * side, 0, 0};
        tSonk_source* source = SonkCreateSource(position, still, outlet_);
        SonkBindSourceSound(outlet_, 1, source, 150.0f, 0, 0, 200, -1, -1);
        for (int i = 0; i < 10; i++) Service(), HostSleep(40);
        // Every 100 ms once it plays: the near side louder, the tone 440 Hz.
        std::vector<listening::tWindow> windows = listening::Windows(Mix(), 100, 300, 600);
        ASSERT_GE(windows.size(), 3u);
        for (size_t i = 1; i < windows.size(); i++) {
            const listening::tWindow& w = windows[i];
            EXPECT_GT(side > 0 ? w.right : w.left, 3 * (side > 0 ? w.left : w.right)) << w.left << " " << w.right;
            EXPECT_NEAR(w.strongest_hz, 440, 5);
        }
        SonkReleaseSource(source);
        Service();
    }
    // Passing along z at half the speed of sound, 1 unit to the side.
    float speed = 0.5f * std::sqrt(130000.0f / 1.2f) * kGame_scale;
    float position[3] = {1, 0, -8}, velocity[3] = {0, 0, speed};
    tSonk_source* source = SonkCreateSource(position, velocity, outlet_);
    SonkBindSourceSound(outlet_, 1, source, 150.0f, 0, 0, 200, -1, -1);
    Service();
    HostAudioNullClearOutput();
    while (position[2] < 8) {
        HostSleep(20);
        position[2] += speed * 0.02f;
        Service();
    }
    listening::tMix mix = Mix();
    double length_ms = mix.frames * 1000.0 / mix.rate;
    double coming = listening::StrongestFrequency(mix, 20, 120, 150, 1000);
    double going = listening::StrongestFrequency(mix, length_ms - 140, 120, 150, 1000);
    // About 440 x 1.5 coming and 440 / 1.5 going; the step's 8 Hz windows.
    EXPECT_NEAR(coming, 440 * (1 + 0.5 * 0.99), 20);
    EXPECT_NEAR(going, 440 * (1 - 0.5 * 0.99), 20);
}

// Every way of starting a sound loads a missing sample; one that cannot be
// loaded is reported through the failure report naming it, and fails with 8.
TEST_F(Sonk3DTest, EveryStartReportsASampleThatCannotBeLoaded) {
    WriteTone("LOOP.WAV", 440, 1000);
    WriteSound("BAD.WAV", Riff(Chunk("fmt ", FmtBody(1, 24, 22050)) + Chunk("data", std::string(30, '\0'))));
    std::string bank = Entry(1, 0, 0, "LOOP.WAV", 0, 0, 255, 255) + Sample(7, "GONE.WAV") + Sample(8, "BAD.WAV");
    float point[3] = {1, 0, 0};
    float still[3] = {0, 0, 0};
    struct {
        const char* what;
        // 0, or the error of a start that did not play
        int (*start)(tSonk_outlet* outlet, int id, const float* point, const float* still);
    } starts[] = {
        {"a plain start", [](tSonk_outlet* o, int id, const float*,
                             const float*) { return SonkStartSound(o, id) != 0 ? 0 : SonkLastError(); }},
        {"a full start",
         [](tSonk_outlet* o, int id, const float*, const float*) {
             return SonkStartSoundFull(o, id, 1, 200, 200, -1, -1) != 0 ? 0 : SonkLastError();
         }},
        {"a start at a point",
         [](tSonk_outlet* o, int id, const float* p, const float* v) {
             return SonkStartSoundAtPoint(o, id, p, v, 1, -1, -1, -1) != 0 ? 0 : SonkLastError();
         }},
        {"a source bound to it",
         [](tSonk_outlet* o, int id, const float* p, const float* v) {
             return SonkBindSourceSound(o, id, SonkCreateSource(p, v, o), 150.0f, 0, 0, 255, -1, -1);
         }},
        {"a source changed to it",
         [](tSonk_outlet* o, int id, const float* p, const float* v) {
             tSonk_source* source = SonkCreateSource(p, v, o);
             SonkBindSourceSound(o, 1, source, 150.0f, 0, 0, 255, -1, -1);
             return SonkChangeSourceSound(o, id, source, -1.0f, -1, -1, -1, -1, -1);
         }},
    };
    struct {
        int id;
        std::string failure;
    } samples[] = {
        {7, "Could not load sample:" + folder_.Path("DATA/SOUND/GONE.WAV") + ": missing, empty or unreadable"},
        {8,
         "Could not load sample:" + folder_.Path("DATA/SOUND/BAD.WAV") + ": 24-bit samples (only 8 and 16 bits play)"},
    };
    for (const auto& start : starts) {
        for (const auto& sample : samples) {
            SCOPED_TRACE(std::string(start.what) + ", sound " + std::to_string(sample.id));
            ASSERT_EQ(Init(bank), 0);
            SonkSetup3D(kGame_scale, -1.0f, -1.0f);
            SonkSetListenerPosition(listener_);
            tSonk_outlet* outlet = SonkCreateOutlet(2);
            gSound_failures.clear();
            EXPECT_EQ(start.start(outlet, sample.id, point, still), kSonk_error_sample);
            ASSERT_EQ(gSound_failures.size(), 1u);
            EXPECT_EQ(gSound_failures[0], sample.failure);
            SonkShutdown();
        }
    }
}
}  // namespace

namespace {

// A sound started at a source follows the source's vectors as a one-shot:
// no Doppler, range 150, the bank entry's repeats; the source's own sound
// (another sample: channels of one sample share its buffer) plays on
// beside it.
TEST_F(Sonk3DTest, ASoundStartedAtASourceFollowsItWithoutDoppler) {
    float c = std::sqrt(130000.0f / 1.2f) * kGame_scale;
    struct {
        const char* what;
        tSonk_tag (*start)(tSonk_outlet* outlet, tSonk_source* source);
        int base_volume, base_frequency, repeats;
    } cases[] = {
        {"the bank entry's volume", [](tSonk_outlet* o, tSonk_source* s) { return SonkStartSoundAtSource(o, 2, s); },
         255, 22050, 1},
        {"a volume, pitch and speed",
         [](tSonk_outlet* o, tSonk_source* s) { return SonkStartSoundAtSourceFull(o, 1, s, 180, 2 * kUnity, 98304); },
         180, 66150, 0},
        {"volume above 255, factors -1",
         [](tSonk_outlet* o, tSonk_source* s) { return SonkStartSoundAtSourceFull(o, 2, s, 300, -1, -1); }, 255, 22050,
         1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        StartLibrary(3);
        // Coming at the listener at the speed of sound.
        float position[3] = {0, 0, 3}, velocity[3] = {0, 0, -c};
        tSonk_source* source = SonkCreateSource(position, velocity, outlet_);
        ASSERT_EQ(SonkBindSourceSound(outlet_, 3, source, 250.0f, 0, 0, 200, -1, -1), 0);
        Service();
        ASSERT_NE(source->channel, nullptr);
        tSonk_tag own = source->tag;
        tSonk_tag tag = k.start(outlet_, source);
        ASSERT_NE(tag, 0u);
        tSonk_channel* channel = SonkFindChannel(tag);
        EXPECT_EQ(channel->mode_3d, 1);
        EXPECT_EQ(channel->source, source);
        EXPECT_EQ(channel->range, 150.0f);
        EXPECT_EQ(channel->base_volume, k.base_volume);
        EXPECT_EQ(channel->base_frequency, k.base_frequency);
        EXPECT_EQ(channel->repeats, k.repeats);
        EXPECT_EQ(source->tag, own);
        // The source moves to the listener's right: the sound goes with it,
        // at its own frequency; the source's own sound rises with Doppler.
        position[0] = 3, position[2] = 0;
        velocity[0] = -c, velocity[2] = 0;
        Service();
        ASSERT_EQ(SonkFindChannel(tag), channel);
        EXPECT_EQ(channel->position[0], 3.0f);
        EXPECT_EQ(channel->position[2], 0.0f);
        EXPECT_NEAR(channel->pan, 1.0f, 1e-5);
        EXPECT_EQ(channel->frequency, k.base_frequency);
        EXPECT_EQ(channel->volume, k.base_volume * 2 / 3);
        ASSERT_EQ(source->tag, own);
        EXPECT_EQ(source->channel->frequency, 44100);
        // Released, the source leaves the sound where it last was.
        ASSERT_EQ(SonkReleaseSource(source), 0);
        position[0] = 100;
        Service();
        Service();
        ASSERT_EQ(SonkFindChannel(tag), channel);
        EXPECT_EQ(channel->source, nullptr);
        EXPECT_EQ(channel->position[0], 3.0f);
        SonkShutdown();
    }
}

TEST_F(Sonk3DTest, AStartAtASourceRefusesUnknownSourcesAndIdsAndIsSilentOutOfRange) {
    StartLibrary();
    float far[3] = {0, 0, 12.3f}, still[3] = {0, 0, 0};
    tSonk_source* source = SonkCreateSource(far, still, outlet_);
    gSonk.error = 0;
    EXPECT_EQ(SonkStartSoundAtSource(outlet_, 2, source), 0u);
    EXPECT_EQ(SonkLastError(), 0);
    EXPECT_EQ(SonkCountChannelsInUse(outlet_), 0);
    tSonk_source* gone = SonkCreateSource(still, still, outlet_);
    SonkReleaseSource(gone);
    struct {
        const char* what;
        tSonk_outlet* outlet;
        int id;
        tSonk_source* source;
        int error;
    } cases[] = {
        {"no source", outlet_, 2, nullptr, kSonk_error_source},
        {"a source released", outlet_, 2, gone, kSonk_error_source},
        {"an unknown id", outlet_, 77, source, kSonk_error_unknown_id},
        {"no outlet", nullptr, 2, source, kSonk_error_unknown_id},
    };
    far[2] = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        gSonk.error = 0;
        EXPECT_EQ(SonkStartSoundAtSource(k.outlet, k.id, k.source), 0u);
        EXPECT_EQ(SonkLastError(), k.error);
        gSonk.error = 0;
        EXPECT_EQ(SonkStartSoundAtSourceFull(k.outlet, k.id, k.source, 100, -1, -1), 0u);
        EXPECT_EQ(SonkLastError(), k.error);
    }
    EXPECT_EQ(SonkCountChannelsInUse(outlet_), 0);
    EXPECT_NE(SonkStartSoundAtSource(outlet_, 2, source), 0u);
}

// A bound source pointed at other vectors is heard from them at the next
// service, with the same sound playing on.
TEST_F(Sonk3DTest, ARepointedSourceIsHeardFromItsNewVectors) {
    StartLibrary();
    float c = std::sqrt(130000.0f / 1.2f) * kGame_scale;
    float first[3] = {0, 0, 3}, still[3] = {0, 0, 0};
    tSonk_source* source = SonkCreateSource(first, still, outlet_);
    SonkBindSourceSound(outlet_, 1, source, 150.0f, 0, 0, 200, -1, -1);
    Service();
    ASSERT_NE(source->channel, nullptr);
    tSonk_tag tag = source->tag;
    float second[3] = {6, 0, 0}, coming[3] = {-c, 0, 0};
    ASSERT_EQ(SonkSetSourceVectors(source, second, coming), 0);
    Service();
    ASSERT_EQ(source->tag, tag);
    EXPECT_EQ(source->channel->position[0], 6.0f);
    EXPECT_NEAR(source->channel->pan, 1.0f, 1e-5);
    EXPECT_EQ(source->channel->volume, 100);
    EXPECT_EQ(source->channel->frequency, 44100);
    // The old vectors are no longer read.
    first[2] = 100;
    second[0] = -6;
    Service();
    ASSERT_EQ(source->tag, tag);
    EXPECT_NEAR(source->channel->pan, -1.0f, 1e-5);
    // Pointed out of range, it falls silent; back in range, a volume given
    // again, it plays once more.
    float far[3] = {0, 0, 20};
    ASSERT_EQ(SonkSetSourceVectors(source, far, still), 0);
    Service();
    EXPECT_EQ(source->channel, nullptr);
    ASSERT_EQ(SonkSetSourceVectors(source, second, still), 0);
    SonkChangeSourceSound(outlet_, -1, source, -1.0f, -1, -1, 200, -1, -1);
    Service();
    ASSERT_NE(source->channel, nullptr);
    EXPECT_EQ(source->channel->position[0], -6.0f);
    EXPECT_EQ(SonkSetSourceVectors(nullptr, first, still), kSonk_error_source);
    tSonk_source* gone = SonkCreateSource(first, still, outlet_);
    SonkReleaseSource(gone);
    EXPECT_EQ(SonkSetSourceVectors(gone, first, still), kSonk_error_source);
}

TEST_F(Sonk3DTest, APlayingSoundsPositionAndVelocityAreSetByItsTag) {
    StartLibrary(3);
    float c = std::sqrt(130000.0f / 1.2f) * kGame_scale;
    float near[3] = {0, 0, 3}, still[3] = {0, 0, 0};
    tSonk_tag tag = SonkStartSoundAtPoint(outlet_, 1, near, still, 0, 200, -1, -1);
    ASSERT_NE(tag, 0u);
    tSonk_channel* channel = SonkFindChannel(tag);
    float right[3] = {6, 0, 0}, coming[3] = {-c, 0, 0};
    ASSERT_EQ(SonkSetSoundPosition(tag, right), 0);
    ASSERT_EQ(SonkSetSoundVelocity(tag, coming), 0);
    EXPECT_EQ(channel->velocity[0], -c);
    Service();
    EXPECT_NEAR(channel->pan, 1.0f, 1e-5);
    EXPECT_EQ(channel->volume, 100);
    EXPECT_EQ(channel->frequency, 22050);  // a one-shot has no Doppler
    // Null vectors change nothing.
    EXPECT_EQ(SonkSetSoundPosition(tag, nullptr), 0);
    EXPECT_EQ(SonkSetSoundVelocity(tag, nullptr), 0);
    EXPECT_EQ(channel->position[0], 6.0f);
    EXPECT_EQ(channel->velocity[0], -c);
    // A source's sound takes the source's vectors back at the service.
    tSonk_source* source = SonkCreateSource(near, still, outlet_);
    SonkBindSourceSound(outlet_, 2, source, 150.0f, 0, 0, 200, -1, -1);
    Service();
    ASSERT_NE(source->channel, nullptr);
    EXPECT_EQ(SonkSetSoundPosition(source->tag, right), 0);
    EXPECT_EQ(source->channel->position[0], 6.0f);
    Service();
    EXPECT_EQ(source->channel->position[0], 0.0f);
    EXPECT_EQ(source->channel->position[2], 3.0f);
    // Sounds that are not 3D, and tags that name none.
    tSonk_tag plain = SonkStartSound(outlet_, 2);
    ASSERT_NE(plain, 0u);
    struct {
        const char* what;
        tSonk_tag tag;
        int error;
    } refused[] = {{"a plain sound", plain, kSonk_error_not_3d},
                   {"tag 0", 0, kSonk_error_unknown_tag},
                   {"a tag never given", tag + 256 * 100, kSonk_error_unknown_tag}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(SonkSetSoundPosition(r.tag, right), r.error);
        EXPECT_EQ(SonkSetSoundVelocity(r.tag, coming), r.error);
        EXPECT_EQ(SonkLastError(), r.error);
    }
    // Moved out of range, the one-shot stops and its tag is gone.
    float far[3] = {0, 0, 13};
    ASSERT_EQ(SonkSetSoundPosition(tag, far), 0);
    Service();
    Service();
    EXPECT_EQ(SonkFindChannel(tag), nullptr);
    EXPECT_EQ(SonkSetSoundPosition(tag, near), kSonk_error_unknown_tag);
}

// The one-call registration and the three calls give the same listener.
TEST_F(Sonk3DTest, TheListenerRegisteredInOneCallIsReadAsTheThreeRegistrations) {
    float c = std::sqrt(130000.0f / 1.2f) * kGame_scale;
    for (int one_call : {0, 1}) {
        SCOPED_TRACE(one_call ? "one call" : "three calls");
        StartLibrary();
        float position[3] = {1, 0, 1}, velocity[3] = {0, 0, c / 2}, orientation[3] = {0, 0, -1};
        if (one_call) {
            ASSERT_EQ(SonkRegisterListener(position, velocity, orientation), 0);
        } else {
            SonkSetListenerPosition(position);
            SonkSetListenerVelocity(velocity);
            SonkSetListenerOrientation(orientation);
        }
        float at[3] = {1, 0, 4}, still[3] = {0, 0, 0};
        tSonk_source* source = SonkCreateSource(at, still, outlet_);
        SonkBindSourceSound(outlet_, 1, source, 150.0f, 0, 0, 200, -1, -1);
        Service();
        ASSERT_NE(source->channel, nullptr);
        // 3 ahead, closing at half the speed of sound, on the right.
        EXPECT_EQ(source->channel->volume, 133);
        EXPECT_NEAR(source->channel->pan, 1.0f, 1e-5);
        EXPECT_EQ(source->channel->frequency, 33075);
        // Read again at every service.
        position[2] = 7;
        Service();
        EXPECT_NEAR(source->channel->pan, -1.0f, 1e-5);
        SonkShutdown();
    }
}

// While the library is off, the calls do nothing and answer 0.
TEST_F(Sonk3DTest, TheCallsNotUsedByTheGameDoNothingWhileTheLibraryIsOff) {
    StartLibrary();
    float near[3] = {0, 0, 1}, still[3] = {0, 0, 0};
    tSonk_source* source = SonkCreateSource(near, still, outlet_);
    tSonk_tag tag = SonkStartSoundAtPoint(outlet_, 1, near, still, 0, 200, -1, -1);
    ASSERT_NE(tag, 0u);
    Service();
    SonkDisable();
    gSonk.error = 0;
    float far[3] = {0, 0, 50};
    EXPECT_EQ(SonkStartSoundAtSource(outlet_, 2, source), 0u);
    EXPECT_EQ(SonkStartSoundAtSourceFull(outlet_, 2, nullptr, 1, 1, 1), 0u);
    EXPECT_EQ(SonkSetSourceVectors(nullptr, far, still), 0);
    EXPECT_EQ(SonkSetSourceVectors(source, far, still), 0);
    EXPECT_EQ(SonkSetSoundPosition(0, far), 0);
    EXPECT_EQ(SonkSetSoundVelocity(0, far), 0);
    EXPECT_EQ(source->position, near);
    EXPECT_EQ(SonkLastError(), 0);
}

}  // namespace
