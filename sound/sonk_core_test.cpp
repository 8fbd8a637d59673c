// The sound library's channels, tags, volumes and service.
#include <cmath>

#include "host/host_audio.h"
#include "sound/sound_test_support.h"

namespace {

using namespace audio_test;

// Sounds are started on small outlets, time is moved on with HostSleep or Listen, and the
// channels, tags, error codes or mixed samples are then compared with worked figures. A recurring
// sequence is stop, then SonkService, then start, because a stopped channel is not free before the
// service has run. Outlets with one or two channels make the choice of channel predictable. Some
// cases replay one sample on two channels to show that they share a buffer.
class SonkCoreTest : public SoundTest {};

// A start on a full outlet takes the weakest channel (priority + volume / 40)
// when the new sound's claim (volume + priority / 40) is above it.
TEST_F(SonkCoreTest, AFullOutletGivesItsWeakestChannelOnlyToAStrongerClaim) {
    struct Sound {
        int priority, volume;
    };
    // Worked through: volume 100 at priority 0 stands at 2, so two equal ones lose the later
    // channel to a claim of 100. Priority 200 stands at 202 and resists it. Volume 1 at priority
    // 80 claims 1 + 2 = 3 and beats a standing of 2, while volume 2 at priority 0 claims exactly 2
    // and is refused.
    struct {
        const char* what;
        std::vector<Sound> playing;
        Sound started;
        int taken;  // the channel index that plays the new sound, -1 none
    } cases[] = {
        {"equal standings: the later channel", {{0, 100}, {0, 100}}, {0, 100}, 1},
        {"the weakest of two", {{0, 255}, {50, 0}}, {0, 40}, 0},
        {"standing above the claim", {{200, 100}, {200, 100}}, {0, 100}, -1},
        {"priority counts in the claim by 40ths", {{0, 80}}, {80, 1}, 0},
        {"a claim equal to the standing", {{0, 80}}, {0, 2}, -1},
    };
    WriteTone("T.WAV", 440, 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bank;
        // Equal lower and upper volumes leave nothing to draw, so the standings are exact.
        for (size_t i = 0; i < c.playing.size(); i++)
            bank +=
                Entry(int(i + 1), 0, 0, "T.WAV", c.playing[i].priority, 1, c.playing[i].volume, c.playing[i].volume);
        bank += Entry(99, 0, 0, "T.WAV", c.started.priority, 1, c.started.volume, c.started.volume);
        ASSERT_EQ(Init(bank), 0);
        // As many channels as playing sounds, so the outlet is full when entry 99 starts.
        tSonk_outlet* outlet = SonkCreateOutlet(int(c.playing.size()));
        std::vector<tSonk_tag> tags;
        for (size_t i = 0; i < c.playing.size(); i++) tags.push_back(SonkStartSound(outlet, int(i + 1)));
        tSonk_tag tag = SonkStartSound(outlet, 99);
        if (c.taken < 0) {
            EXPECT_EQ(tag, 0u);
            EXPECT_EQ(SonkLastError(), kSonk_error_no_channel);
        } else {
            ASSERT_NE(tag, 0u);
            // Channels are linked in creation order, so the index counts along the list.
            tSonk_channel* channel = outlet->first_channel;
            for (int i = 0; i < c.taken; i++) channel = channel->next;
            EXPECT_EQ(channel->tag, tag);
        }
        // A displaced sound loses its tag at once because the new one overwrites it. After a
        // refusal taken is -1, so all the tags must still be found.
        for (size_t i = 0; i < tags.size(); i++)
            EXPECT_EQ(SonkFindChannel(tags[i]) != nullptr, int(i) != c.taken) << "sound " << i;
        SonkShutdown();
    }
}

TEST_F(SonkCoreTest, StoppedAndFinishedChannelsComeFreeAtTheNextService) {
    WriteTone("T.WAV", 440, 1000);
    WriteTone("SHORT.WAV", 440, 50);
    ASSERT_EQ(Init(Sample(1, "T.WAV", 1000) + Sample(2, "SHORT.WAV", 1000) + Entry(3, 1, 0, "SONG", 0, 0, -1, 0)), 0);
    tSonk_outlet* outlet = SonkCreateOutlet(1);
    tSonk_tag first = SonkStartSound(outlet, 1);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(SonkStopSound(first), 0);
    // Stopped, the channel stays finishing until the service.
    EXPECT_EQ(SonkStartSound(outlet, 1), 0u);
    EXPECT_EQ(SonkLastError(), kSonk_error_no_channel);
    // The stopped channel still counts as in use, which is why the start above was refused.
    EXPECT_EQ(SonkCountChannelsInUse(outlet), 1);
    SonkService(0, 0);
    // The service has cleared the channel's tag, so the same stop that worked before no longer
    // finds a sound.
    EXPECT_EQ(SonkStopSound(first), kSonk_error_unknown_tag);
    EXPECT_EQ(SonkCountChannelsInUse(outlet), 0);
    // A sound that ends by itself: found until the service that notices it.
    tSonk_tag shorter = SonkStartSound(outlet, 2);
    ASSERT_NE(shorter, 0u);
    // Longer than the 50 ms sample, so it has played out before the service looks.
    HostSleep(100);
    EXPECT_NE(SonkFindChannel(shorter), nullptr);
    SonkService(0, 0);
    EXPECT_EQ(SonkFindChannel(shorter), nullptr);
    // MIDI output is off: a song answers a tag, and its channel keeps the
    // tag after finishing.
    tSonk_tag song = SonkStartSound(outlet, 3);
    ASSERT_NE(song, 0u);
    EXPECT_EQ(SonkStopSound(song), 0);
    SonkService(0, 0);
    // Finding the song's tag below says nothing about its channel being busy: the channel is free
    // and keeps only the tag.
    EXPECT_EQ(SonkCountChannelsInUse(outlet), 0);
    EXPECT_NE(SonkFindChannel(song), nullptr);
    // Tag 0 never names a sound; an unknown id and a missing outlet are 6.
    EXPECT_EQ(SonkStopSound(0), kSonk_error_unknown_tag);
    EXPECT_EQ(SonkStartSound(outlet, 12345), 0u);
    EXPECT_EQ(SonkLastError(), kSonk_error_unknown_id);
    EXPECT_EQ(SonkStartSound(nullptr, 1), 0u);
    EXPECT_EQ(SonkLastError(), kSonk_error_unknown_id);
    EXPECT_EQ(SonkCreateOutlet(0), nullptr);
    EXPECT_EQ(SonkLastError(), kSonk_error_no_channel);
    EXPECT_EQ(SonkReleaseOutlet(nullptr), kSonk_error_unknown_id);
}

TEST_F(SonkCoreTest, VolumesAreDrawnInTheBanksRangesAndClamped) {
    WriteTone("T.WAV", 440, 100);
    struct {
        // The last two numbers are the lowest and highest volume expected. 10 to 20 reaches just
        // 19, as the upper bound is left out, and a lower bound of -1 gives 128 whatever the upper
        // one says.
        int min, max, low, high;
    } ranges[] = {{10, 20, 10, 19}, {-1, 200, 128, 128}, {30, 30, 30, 30}, {-1, -1, 128, 128}};
    std::string bank;
    for (int i = 0; i < 4; i++) bank += Entry(i + 1, 0, 0, "T.WAV", 0, 1, ranges[i].min, ranges[i].max);
    ASSERT_EQ(Init(bank), 0);
    tSonk_outlet* outlet = SonkCreateOutlet(1);
    for (int i = 0; i < 4; i++) {
        int low = 1000, high = -1;
        // With ten equally likely values, missing a given one in 300 draws has a chance of 0.9 to
        // the 300th power, about 2 in 10^14, so both ends are expected to turn up.
        for (int n = 0; n < 300; n++) {
            tSonk_tag tag = SonkStartSound(outlet, i + 1);
            ASSERT_NE(tag, 0u);
            int volume = SonkFindChannel(tag)->volume;
            low = std::min(low, volume);
            high = std::max(high, volume);
            SonkStopSound(tag);
            // The outlet has one channel, so it must be freed before the next round can start a
            // sound.
            SonkService(0, 0);
        }
        EXPECT_EQ(low, ranges[i].low) << "range " << i;
        EXPECT_EQ(high, ranges[i].high) << "range " << i;
    }
    // A full start: the mean of its clamped sides.
    tSonk_tag tag = SonkStartSoundFull(outlet, 1, 1, -5, 400, -1, -1);
    EXPECT_EQ(SonkFindChannel(tag)->volume, (128 + 255) / 2);
    EXPECT_FLOAT_EQ(SonkFindChannel(tag)->pan, (255 - 128) / 255.0f);
    struct {
        int given, stored;
    } outlet_volumes[] = {{0, 10}, {9, 10}, {10, 10}, {128, 128}, {255, 255}, {300, 255}};
    for (const auto& v : outlet_volumes) {
        SonkSetOutletVolume(outlet, v.given);
        EXPECT_EQ(outlet->volume, v.stored) << v.given;
    }
    EXPECT_EQ(SonkSetPan(tag, 0), kSonk_error_back_end);
    EXPECT_EQ(SonkLastError(), kSonk_error_back_end);
    EXPECT_EQ(SonkSetVolume(tag, 999), 0);
    EXPECT_EQ(SonkFindChannel(tag)->volume, 255);
    // Adding 256 gives the tag the next start on this outlet would receive, one that hasn't been
    // handed out yet.
    EXPECT_EQ(SonkSetVolume(tag + 256, 10), kSonk_error_unknown_tag);
}

TEST_F(SonkCoreTest, TagsAreFoundOnOutletsPast255) {
    WriteTone("T.WAV", 440, 1000);
    ASSERT_EQ(Init(Sample(1, "T.WAV")), 0);
    tSonk_outlet* low = SonkCreateOutlet(1);
    // Creating and releasing 255 outlets uses up their ids, so the next one is 256 above the first
    // and shares its low 8 bits.
    for (int i = 0; i < 255; i++) SonkReleaseOutlet(SonkCreateOutlet(1));
    tSonk_outlet* high = SonkCreateOutlet(1);
    ASSERT_EQ(high->id, low->id + 256);
    // The two tags agree in the low byte and differ in the counter, so a lookup by outlet byte
    // alone could pick the wrong channel.
    tSonk_tag on_low = SonkStartSound(low, 1);
    tSonk_tag on_high = SonkStartSound(high, 1);
    EXPECT_EQ(SonkFindChannel(on_low), low->first_channel);
    EXPECT_EQ(SonkFindChannel(on_high), high->first_channel);
    EXPECT_EQ(SonkStopSound(on_high), 0);
    EXPECT_EQ(high->first_channel->finishing, 1);
    EXPECT_EQ(low->first_channel->finishing, 0);
}

TEST_F(SonkCoreTest, SamplesFlaggedToUnloadGoAfterTheirPlay) {
    WriteTone("T.WAV", 440, 50);
    // Flags 3: loaded with the bank, let go by an explicit stop but not when
    // it ends by itself; flags 2: let go by the service too.
    ASSERT_EQ(Init(Entry(3, 0, 3, "T.WAV", 0, 1, 255, 255) + Entry(2, 0, 2, "T.WAV", 0, 1, 255, 255)), 0);
    EXPECT_NE(SonkGetSoundHeader(3), nullptr);
    // Flags 2 lack the bit that loads with the bank, so the sample arrives with its first start.
    EXPECT_EQ(SonkGetSoundHeader(2), nullptr);
    tSonk_outlet* outlet = SonkCreateOutlet(2);
    ASSERT_NE(SonkStartSound(outlet, 3), 0u);
    ASSERT_NE(SonkStartSound(outlet, 2), 0u);
    EXPECT_NE(SonkGetSoundHeader(2), nullptr);
    HostSleep(100);
    SonkService(0, 0);
    // Both sounds have ended by themselves; only the entry whose flags are exactly 2 is unloaded.
    EXPECT_NE(SonkGetSoundHeader(3), nullptr);
    EXPECT_EQ(SonkGetSoundHeader(2), nullptr);
    tSonk_tag tag = SonkStartSound(outlet, 3);
    EXPECT_EQ(SonkStopSound(tag), 0);
    // The explicit stop tests the unload bit alone, so flags 3 lose their sample here, without
    // waiting for a service.
    EXPECT_EQ(SonkGetSoundHeader(3), nullptr);
    EXPECT_EQ(SonkSampleLengthMs(3), 0);
}

TEST_F(SonkCoreTest, TheMixFollowsVolumePanAndPitch) {
    WriteTone("T.WAV", 1000, 1000);
    ASSERT_EQ(Init(Sample(1, "T.WAV") + Entry(2, 0, 0, "T.WAV", 0, 1, 128, 128)), 0);
    tSonk_outlet* outlet = SonkCreateOutlet(2);
    // Volume 128 on an outlet of 255: -1495 hundredths of a dB.
    tSonk_tag tag = SonkStartSound(outlet, 1);
    std::vector<int16_t> full = Listen(200);
    SonkStopSound(tag);
    SonkService(0, 0);
    tag = SonkStartSound(outlet, 2);
    std::vector<int16_t> half = Listen(200);
    // The output is interleaved stereo, so half the sample count is the number of frames.
    size_t n = std::min(full.size(), half.size()) / 2;
    // Hundredths of a decibel become an amplitude ratio as 10^(-1495 / 2000), about 0.179; the
    // tolerance is half a percent of that.
    EXPECT_NEAR(Rms(half.data(), 0, n, 0) / Rms(full.data(), 0, n, 0), std::pow(10.0, -1495 / 2000.0),
                0.005 * std::pow(10.0, -1495 / 2000.0));
    SonkStopSound(tag);
    SonkService(0, 0);
    // All right (pan 9999, at the mean volume): the left side is silent.
    tag = SonkStartSoundFull(outlet, 1, 1, 0, 255, -1, -1);
    std::vector<int16_t> right = Listen(100);
    // Sides of 0 and 255 give volume 127 with pan 1.0, which leaves nothing on the left.
    EXPECT_EQ(Peak(right.data(), 0, right.size() / 2, 0), 0);
    EXPECT_GT(Peak(right.data(), 0, right.size() / 2, 1), 2000);
    // A plain start of the shared buffer plays centred again.
    tag = SonkStartSound(outlet, 1);
    std::vector<int16_t> centred = Listen(100);
    EXPECT_EQ(Peak(centred.data(), 0, centred.size() / 2, 0), Peak(centred.data(), 0, centred.size() / 2, 1));
    // Half the pitch: 500 Hz.
    SonkStopSound(tag);
    SonkService(0, 0);
    tag = SonkStartSoundFull(outlet, 1, 1, 255, 255, 32768, -1);
    std::vector<int16_t> low = Listen(1000);
    // The 1000 Hz tone at half pitch crosses about 500 times in the one second heard.
    EXPECT_NEAR(Crossings(low.data(), 0, low.size() / 2, 0), 500, 2);
    EXPECT_EQ(SonkFindChannel(tag)->frequency, 11025);
    EXPECT_EQ(SonkSetPitch(tag, 2 * 65536), 0);
    // Twice the sample's own 22050, not twice the 11025 playing before, which would be 22050.
    EXPECT_EQ(SonkFindChannel(tag)->frequency, 44100);
}

TEST_F(SonkCoreTest, ASecondChannelRestartsAPlayingOneShotWithItsOwnSettings) {
    WriteTone("T.WAV", 1000, 500);
    ASSERT_EQ(Init(Sample(1, "T.WAV")), 0);
    tSonk_outlet* outlet = SonkCreateOutlet(2);
    tSonk_tag first = SonkStartSoundFull(outlet, 1, 1, 255, 255, -1, -1);
    // Leaves the 500 ms sound 200 ms short of its end, so the second start interrupts it.
    HostSleep(300);
    tSonk_tag second = SonkStartSoundFull(outlet, 1, 1, 128, 128, 32768, -1);
    ASSERT_NE(second, 0u);
    EXPECT_NE(SonkFindChannel(first), SonkFindChannel(second));
    // From the top at half the rate: 1000 ms more, at 500 Hz, quieter.
    std::vector<int16_t> out = Listen(950);
    size_t n = out.size() / 2;
    // 500 Hz over 950 ms gives 475 crossings; the second start's half pitch stretches the sample
    // to 1000 ms.
    EXPECT_NEAR(Crossings(out.data(), 0, n, 0), 475, 3);
    // Volume 128 scales a peak of 16000 by about 0.179 to some 2860, between the two limits of
    // 3200 and 2400.
    EXPECT_LT(Peak(out.data(), 0, n, 0), 16000 * 0.2);
    EXPECT_GT(Peak(out.data(), 0, n, 0), 16000 * 0.15);
    // The first sound's channel still reports playing, because it shares the buffer that the
    // second start set going again.
    EXPECT_EQ(SonkSoundIsPlaying(first), 1);
    std::vector<int16_t> rest = Listen(200);
    // Looks at the second half of these 200 ms, from about 1050 ms after the restart, when the
    // 1000 ms sound is over.
    EXPECT_EQ(Peak(rest.data(), rest.size() / 4, rest.size() / 4, 0), 0);
    // Stopping either stops the sound.
    second = SonkStartSoundFull(outlet, 1, 1, 128, 128, -1, -1);
    first = SonkStartSoundFull(outlet, 1, 1, 128, 128, -1, -1);
    SonkService(0, 0);
    SonkStopSound(first);
    EXPECT_EQ(SonkSoundIsPlaying(second), 0);
}

int gHook_calls;
// Counts the calls and hands the tag on, so the buffer is really turned and the test can see how
// often.
int CountingReverse(int, tSonk_tag tag) {
    gHook_calls++;
    return SonkReverseSoundSample(1, tag);
}

TEST_F(SonkCoreTest, ReversingTurnsWholeFramesAround) {
    // 16-bit stereo frames (1, 2), (3, 4), (5, 6).
    WriteSound("S.WAV", Wave16(2, 22050, {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(Init(Sample(1, "S.WAV")), 0);
    tSonk_outlet* outlet = SonkCreateOutlet(1);
    // Copies the samples out while the buffer is locked; the byte count is halved because a sample
    // has two bytes.
    auto frames = [] {
        tSonk_descriptor* descriptor = SonkFindDescriptor(1);
        size_t bytes = 0;
        const int16_t* data = static_cast<const int16_t*>(HostAudioLockBuffer(descriptor->buffer, &bytes));
        std::vector<int16_t> copy(data, data + bytes / 2);
        HostAudioUnlockBuffer(descriptor->buffer);
        return copy;
    };
    // The null second hook makes the same function serve both directions.
    SonkSetReverseMode(CountingReverse, nullptr);
    SonkStartSound(outlet, 1);
    EXPECT_EQ(gHook_calls, 1);
    // Whole frames change places: left and right keep their order inside each pair, so the result
    // starts 5, 6 and not 6, 5.
    EXPECT_EQ(frames(), (std::vector<int16_t>{5, 6, 3, 4, 1, 2}));
    // Played again in reverse mode: already reversed.
    SonkStartSound(outlet, 1);
    EXPECT_EQ(gHook_calls, 1);
    // Out of reverse mode the same hook puts it back.
    SonkSetReverseMode(nullptr, nullptr);
    // Switching the mode off left the buffer reversed; this start is what restores it.
    SonkStartSound(outlet, 1);
    EXPECT_EQ(gHook_calls, 2);
    EXPECT_EQ(frames(), (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(SonkFindDescriptor(1)->reversed, 0);
}

TEST_F(SonkCoreTest, ADisabledLibraryAnswersNothing) {
    WriteTone("T.WAV", 440, 100);
    ASSERT_EQ(Init(Sample(1, "T.WAV")), 0);
    tSonk_outlet* outlet = SonkCreateOutlet(1);
    tSonk_tag tag = SonkStartSound(outlet, 1);
    SonkDisable();
    EXPECT_EQ(gSound_enabled, 0);
    EXPECT_EQ(SonkStartSound(outlet, 1), 0u);
    EXPECT_EQ(SonkSoundIsPlaying(tag), 0);
    EXPECT_EQ(SonkCreateOutlet(1), nullptr);
    SonkEnable();
    // SonkDisable stopped the sound and left the only channel finishing, so without a service the
    // start below would find no free channel.
    SonkService(0, 0);
    EXPECT_NE(SonkStartSound(outlet, 1), 0u);
    // The library needs an audio device.
    SonkShutdown();
    // With this variable set the back end does not start, and SonkInit gives up before it reads
    // the bank.
    setenv("RUCKSTORM_MUTE", "1", 1);
    EXPECT_EQ(SonkInit(BankPath().c_str(), 0, nullptr), kSonk_error_no_back_end);
    // The environment belongs to the whole process, so it is cleared for the tests that run later.
    unsetenv("RUCKSTORM_MUTE");
}

}  // namespace
