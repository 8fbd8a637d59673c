/*
 * Records a few frames with a sound through the pipe, turns the action replay on, then moves
 * through the recording and looks at which channels are in use. The recording is built by hand: an
 * event goes in first, and the EndFrame after it closes its frame with a time. The movie export
 * test uses the same sound setup but no recording, and watches the interface outlet instead.
 */
#include <gtest/gtest.h>

#include <set>

#include "race/race_options.h"
#include "replay/movie_export.h"
#include "replay/pipe_events.h"
#include "replay/pipe_search.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "sound/sound_test_support.h"

namespace {

class ReplaySoundTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        gSound_detail_level = 1;
        gEffects_volume = 200;
        WriteTone("T.WAV", 440, 300);
        // The bank is written before InitSound so that sample 1 is there to be found.
        WriteBank(Sample(1, "T.WAV"));
        InitSound();
        tHost_memory_status status = {40000000, 1000, 0, 0};
        HostSetMemoryStatusOverride(&status);
        gNet_mode = 0;
        gRace_in_progress = 1;
        gAction_replay_playing = 0;
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        InitActionReplay();
    }
    void TearDown() override {
        DisposeActionReplay();
        PDResetActionReplayBufferForTests();
        HostSetMemoryStatusOverride(nullptr);
        gRace_in_progress = 0;
        gAction_replay_playing = 0;
        gPipe_replay_cursor = kPipe_none;
        // The replay state is global, so it goes back to the values SetUp gave it.
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        ShutdownSound();
        SoundTest::TearDown();
    }
    void EndFrame(uint32_t t) { PipeEvent(kPipe_frame_time, 0, {PipeValue(4, 0, t)}); }
    // The frequency of the one sound playing on the effects outlet (0: none).
    int PlayingFrequency() {
        int found = 0;
        for (tSonk_channel* c = gEffects_outlet->first_channel; c != nullptr; c = c->next) {
            if (c->in_use) {
                found = c->frequency;
            }
        }
        return found;
    }
};

TEST_F(ReplaySoundTest, ASoundReplaysAtTheRateAndAJumpStartsNone) {
    EndFrame(1000);
    PipeSound(1, IndexOfOutlet(gEffects_outlet), -1, 0, nullptr);
    EndFrame(1040);
    EndFrame(1080);
    ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    // Silence first, so that a channel found in use after the jumps could only come from them.
    StopAllSounds();
    JumpReplayToStart(nullptr);
    // This jump crosses the recorded sound from the first frame to the last, yet must not start
    // it.
    JumpReplayToEnd(nullptr);
    EXPECT_EQ(SonkCountChannelsInUse(gEffects_outlet), 0);
    JumpReplayToStart(nullptr);
    struct {
        float rate;
        int frequency;
    } cases[] = {{1.0f, 22050}, {8.0f, 8 * 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        StopAllSounds();
        // Each rate begins again from the first frame, so that the same two steps pass the sound.
        // At rate 8 it has to play at 8 * 22050 = 176400.
        JumpReplayToStart(nullptr);
        gReplay.rate = c.rate;
        MoveReplay(2, nullptr);
        EXPECT_EQ(PlayingFrequency(), c.frequency);
    }
}

TEST_F(ReplaySoundTest, MovingBackPastASoundsEndStartsItAgain) {
    ASSERT_EQ(LoadSoundSample(1), 0);
    ASSERT_EQ(SonkSampleLengthMs(1), 600);
    EndFrame(1000);
    PipeSound(1, IndexOfOutlet(gEffects_outlet), -1, 0, nullptr);
    // The sound falls in the frame closed at 1040 and lasts 600 ms, so it ends at 1640. Recording
    // on to 1720 leaves two frames after that end to step back through.
    for (uint32_t t = 1040; t <= 1720; t += 40) {
        EndFrame(t);
    }
    ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    StopAllSounds();
    gReplay.rate = -1.0f;
    MoveReplay(-1, nullptr);  // to 1680: the sound's recorded end (1640) not passed yet
    EXPECT_EQ(SonkCountChannelsInUse(gEffects_outlet), 0);
    MoveReplay(-1, nullptr);  // to 1640: its end reached
    EXPECT_EQ(SonkCountChannelsInUse(gEffects_outlet), 1);
}

TEST_F(ReplaySoundTest, PausingAMovieExportPlaysTwoSoundsAndResumingOne) {
    // The sound layer is taken down and brought up again so that it works from the new, larger
    // bank.
    ShutdownSound();
    ResetSoundLayerForTests();
    WriteBank(Sample(1, "T.WAV") + Sample(9003, "T.WAV") + Sample(5500, "T.WAV") + Sample(9011, "T.WAV"));
    InitSound();
    for (int id : {9003, 5500, 9011}) {
        ASSERT_EQ(LoadSoundSample(id), 0) << id;
    }
    auto playing = [] {
        std::set<uint32_t> ids;
        for (tSonk_channel* c = gInterface_outlet->first_channel; c != nullptr; c = c->next) {
            if (c->in_use && c->descriptor != nullptr) {
                ids.insert(c->descriptor->id);
            }
        }
        return ids;
    };
    InitMovieExport();
    // The state is set directly: pausing and resuming are tested without a real export being
    // started.
    gMovie_export_state = kMovie_exporting;
    StartStopMovieExport();
    ASSERT_EQ(IsMovieExportPaused(), 1);
    EXPECT_EQ(playing(), (std::set<uint32_t>{9003, 5500}));
    StartStopMovieExport();
    ASSERT_EQ(IsMovieExportPaused(), 0);
    // Only the new sound is looked for, since those started by the pause may still be playing.
    EXPECT_EQ(playing().count(9011), 1u);
    gMovie_export_state = kMovie_idle;
}

}  // namespace
