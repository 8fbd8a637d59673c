// The game's sound layer: outlets, wrappers, the sound key and the music.
#include <set>

#include "host/host_audio.h"
#include "platform/random.h"
#include "race/race_options.h"
#include "sound/sonk_internal.h"
#include "sound/sound_test_support.h"

namespace {

using namespace audio_test;

// Runs the sound layer on the null host with a small bank of its own: two tone samples, and eight
// CD entries backed by eight short track files. SetUp writes bank and tracks before a test calls
// InitSound, since the layer loads them from there. The tests then drive the layer through its
// public calls and judge it by outlet globals, the captured mix and the drive's current track. The
// last test leaves this bank aside and opens the demo game's with SonkInit directly.
class SoundLayerTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        gSound_detail_level = 1;
        gEffects_volume = 200;
        gMusic_volume = 200;
        WriteTone("T.WAV", 440, 300);
        std::string bank = Sample(1, "T.WAV") + Entry(2, 0, 0, "T.WAV", 0, 1, 10, 200, "0.5, 2.0");
        // Ids 9600 to 9607 are CD entries (type 2), whose file name is the track number as text:
        // 9600 names "1" and 9607 names "8".
        for (int i = 0; i < 8; i++) bank += Entry(9600 + i, 2, 0, std::to_string(i + 1), 100, 1, 255, 255);
        WriteBank(bank);
        // 1102 frames at 11025 Hz make each track about 100 ms long, so a test can outwait one
        // with a short sleep.
        for (int i = 1; i <= 8; i++)
            folder_.Write("CD/TRACK0" + std::to_string(i) + ".WAV",
                          Wave16(1, 11025, std::vector<int16_t>(1102, int16_t(i * 100))));
        // Set after the base SetUp, which clears this variable.
        setenv("RUCKSTORM_CD_DIR", folder_.Path("CD").c_str(), 1);
    }
    void TearDown() override {
        gSound_detail_level = 1;
        SoundTest::TearDown();
    }
    // A missing outlet counts as -1 channels, so it shows up as a failed comparison and not as a
    // crash.
    static int Channels(const tSonk_outlet* outlet) { return outlet != nullptr ? outlet->channel_count : -1; }
};

TEST_F(SoundLayerTest, OutletsFollowTheDetailLevel) {
    // The last row repeats the first, to show that going back down from level 2 gives the small
    // outlets again.
    struct {
        int level, engine, effects, race, ambient;
    } levels[] = {{0, 2, 2, 3, 1}, {1, 4, 3, 4, 3}, {2, 6, 4, 5, 5}, {0, 2, 2, 3, 1}};
    gSound_detail_level = levels[0].level;
    InitSound();
    ASSERT_EQ(gSound_on, 1);
    ASSERT_EQ(gSound_ready, 1);
    // These three do not depend on the detail level: the loop checks that their pointers stay the
    // same through each change.
    tSonk_outlet* fixed[] = {gSpare_outlet, gMusic_outlet, gInterface_outlet};
    EXPECT_EQ(Channels(gSpare_outlet), 1);
    EXPECT_EQ(Channels(gMusic_outlet), 1);
    EXPECT_EQ(Channels(gInterface_outlet), 2);
    uint32_t last_id = gAmbient_outlet->id;
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        // The first row checks the outlets InitSound itself made. The loop variable must be a
        // reference for this address comparison to work.
        if (&l != &levels[0]) {
            ChangeSoundDetailLevel(l.level);
            // A new outlet: its id is newer (the allocator may hand back the
            // old one's address).
            EXPECT_GT(gEngine_outlet->id, last_id);
        }
        EXPECT_EQ(GetSoundDetailLevel(), l.level);
        EXPECT_EQ(Channels(gEngine_outlet), l.engine);
        EXPECT_EQ(Channels(gEffects_outlet), l.effects);
        EXPECT_EQ(Channels(gRace_outlet), l.race);
        EXPECT_EQ(Channels(gAmbient_outlet), l.ambient);
        EXPECT_EQ(gSpare_outlet, fixed[0]);
        EXPECT_EQ(gMusic_outlet, fixed[1]);
        EXPECT_EQ(gInterface_outlet, fixed[2]);
        // An outlet made by a level change must take up the effects volume from SetUp again.
        EXPECT_EQ(gEffects_outlet->volume, 200);
        last_id = gAmbient_outlet->id;
    }
    // Listed in index order, from the spare outlet at 0 to the interface outlet at 6.
    tSonk_outlet* table[] = {gSpare_outlet, gEngine_outlet,  gMusic_outlet,    gEffects_outlet,
                             gRace_outlet,  gAmbient_outlet, gInterface_outlet};
    for (int i = 0; i < kSound_outlet_count; i++) {
        EXPECT_EQ(IndexOfOutlet(table[i]), i);
        EXPECT_EQ(OutletForIndex(i), table[i]);
    }
    EXPECT_EQ(IndexOfOutlet(gInterface_outlet), 6);
    // An outlet outside the table, like a null one, answers 0, which is also the spare outlet's
    // index; so 0 alone does not prove that the spare was passed.
    tSonk_outlet* stranger = SonkCreateOutlet(1);
    EXPECT_EQ(IndexOfOutlet(stranger), 0);
    EXPECT_EQ(IndexOfOutlet(nullptr), 0);
    EXPECT_EQ(OutletForIndex(7), nullptr);
    EXPECT_EQ(OutletForIndex(-1), nullptr);
}

TEST_F(SoundLayerTest, SomeSoundsAreNotRecorded) {
    // The ids sit at the edges of the unrecorded ones: 1000 stands alone between 999 and 1001,
    // 3007 is left out but 3008 is recorded, and 5320 is left out but 5321 is recorded.
    struct {
        int id;
        int recorded;
    } cases[] = {{999, 1},  {1000, 0}, {1001, 1}, {3000, 0}, {3003, 0}, {3007, 0},
                 {3008, 1}, {5299, 1}, {5300, 0}, {5320, 0}, {5321, 1}, {9600, 1}};
    for (const auto& c : cases) EXPECT_EQ(SoundIsRecorded(c.id), c.recorded) << c.id;
}

TEST_F(SoundLayerTest, WithoutTheLibraryEveryWrapperAnswersNothing) {
    for (int muted = 0; muted < 2; muted++) {
        SCOPED_TRACE(muted ? "no audio device" : "no sound bank");
        ResetSoundLayerForTests();
        if (muted)
            setenv("RUCKSTORM_MUTE", "1", 1);
        else
            folder_.Write("DATA/SOUND/SOUND.TXT", "");
        InitSound();
        // InitSound has seen the setting by now; clearing it keeps it out of whatever runs next.
        unsetenv("RUCKSTORM_MUTE");
        EXPECT_EQ(gSound_on, 0);
        EXPECT_EQ(gSound_ready, 0);
        EXPECT_EQ(gInterface_outlet, nullptr);
        EXPECT_EQ(StartSound(gInterface_outlet, 1), 0u);
        EXPECT_EQ(StartSoundFull(gEffects_outlet, 1, 1, 255, 255, -1, -1), 0u);
        EXPECT_EQ(StopAllSounds(), 0);
        EXPECT_EQ(StopOutletSounds(gRace_outlet), 0);
        EXPECT_EQ(LoadSoundSample(1), 0);
        EXPECT_EQ(SoundIsPlaying(256), 0);
        EXPECT_EQ(StartMusicTrack(9998), 0u);
        // These calls return nothing to check, so the test is that they come back and that no
        // track plays afterwards.
        RestartMusicTrack(9998);
        ServiceSound();
        UpdateSoundSources();
        EXPECT_EQ(HostCdCurrentTrack(), 0);
    }
}

TEST_F(SoundLayerTest, TheSoundKeyTurnsEverythingOffAndOn) {
    InitSound();
    uint32_t random_state = GetRandomState();
    // Sound 2 has a volume range of 10 to 200 and a pitch pair of its own, so starting it gives
    // the layer something to draw.
    ASSERT_NE(StartSound(gEffects_outlet, 2), 0u);
    EXPECT_GT(Peak(Listen(100).data(), 0, 2000, 0), 0);
    // The layer's draws leave the game's generator alone.
    EXPECT_EQ(GetRandomState(), random_state);
    ToggleSound();
    EXPECT_EQ(gSound_on, 0);
    EXPECT_EQ(gSound_enabled, 0);
    std::vector<int16_t> quiet = Listen(100);
    // The mix is interleaved stereo, so half its size is the number of frames.
    EXPECT_EQ(Peak(quiet.data(), 0, quiet.size() / 2, 0), 0);
    EXPECT_EQ(StartSound(gEffects_outlet, 1), 0u);
    ToggleSound();
    EXPECT_EQ(gSound_on, 1);
    ServiceSound();
    EXPECT_NE(StartSound(gEffects_outlet, 1), 0u);
    // With sound on the answer is 1; the test without the library gets 0 from the same call.
    EXPECT_EQ(StopAllSounds(), 1);
    ShutdownSound();
    EXPECT_EQ(gSound_on, 0);
}

TEST_F(SoundLayerTest, MusicIsSwitchedByTheMusicVolume) {
    InitSound();
    RestartMusicTrack(9998);
    int track = HostCdCurrentTrack();
    EXPECT_GE(track, 1);
    EXPECT_LE(track, 4);
    // The switch lies between 127 and 128: at 127 the track stops and a restart is ignored, at 128
    // the music comes back without a restart call.
    gMusic_volume = 127;
    SetSoundVolumes(0);
    EXPECT_EQ(HostCdCurrentTrack(), 0);
    RestartMusicTrack(9998);
    EXPECT_EQ(HostCdCurrentTrack(), 0);
    gMusic_volume = 128;
    SetSoundVolumes(0);
    EXPECT_NE(HostCdCurrentTrack(), 0);
    // 9997 chooses from the second list.
    RestartMusicTrack(9997);
    EXPECT_GE(HostCdCurrentTrack(), 5);
    // The list's id is kept here, not the track drawn from it.
    EXPECT_EQ(gMusic_track, 9997);
}

TEST_F(SoundLayerTest, AListNeverPlaysTheSameTrackTwiceRunning) {
    InitSound();
    std::set<int> heard;
    // No track has number 0, so the first draw passes the comparison below.
    int last = 0;
    for (int i = 0; i < 60; i++) {
        // Nothing waits for the 100 ms track to end: a restart replaces one that is still playing.
        RestartMusicTrack(9998);
        int track = HostCdCurrentTrack();
        ASSERT_GE(track, 1);
        ASSERT_LE(track, 4);
        ASSERT_NE(track, last);
        heard.insert(track);
        last = track;
    }
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(SoundLayerTest, AFinishedTrackIsFollowedByAnother) {
    struct {
        int full_install;
        int restarted;  // a later restart plays a track
    } cases[] = {{1, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full_install);
        ResetSoundLayerForTests();
        gFull_install = c.full_install;
        InitSound();
        // Set again so that the case's value holds whatever InitSound left there.
        gFull_install = c.full_install;
        RestartMusicTrack(9998);
        ASSERT_NE(HostCdCurrentTrack(), 0);
        HostSleep(200);  // the track has ended
        RestartMusicTrack(9998);
        EXPECT_EQ(HostCdMode() == eHost_cd_playing, c.restarted == 1);
    }
    // The music check starts the next track once the re-check time passed
    // and the drive reports the end.
    ResetSoundLayerForTests();
    gFull_install = 1;
    InitSound();
    gFull_install = 1;
    RestartMusicTrack(9998);
    int first = HostCdCurrentTrack();
    // Long enough for both the track's end and the re-check time.
    HostSleep(10500);
    ServiceSound();  // the drive's mode is asked
    // The second pass can act on the mode the first one asked for.
    ServiceSound();
    EXPECT_NE(HostCdCurrentTrack(), 0);
    // The follower comes from the same list, which does not give one track twice running.
    EXPECT_NE(HostCdCurrentTrack(), first);
}

// The demo game's bank holds every sound the built code starts, and its
// samples and tracks load.
TEST_F(SoundLayerTest, TheDemoBankHoldsEverySoundTheGameStarts) {
    const char* bank = RUCKSTORM_BUILD_DIR "/game/DATA/SOUND/SOUND.TXT";
    // Replaces the folder SetUp chose, so that the track count below is that of the demo's own CD
    // folder.
    setenv("RUCKSTORM_CD_DIR", RUCKSTORM_BUILD_DIR "/game/CD", 1);
    ASSERT_EQ(SonkInit(bank, 0, nullptr), 0);
    // The countdown, the clock's last seconds, race over, checkpoints, the
    // wrong checkpoint, the last lap, the bonus, the jump start; a loop; the
    // engine; the track's ambient sounds.
    int samples[] = {8000, 8001, 8002, 8003, 8004, 8005, 1001, 8010, 8011, 8012, 8013,
                     8014, 8015, 8016, 5350, 5300, 5400, 5401, 5402, 5403, 5404, 5405};
    for (int id : samples) {
        tSonk_descriptor* d = SonkFindDescriptor(id);
        // Stops the test here, as the next lines read through the pointer.
        ASSERT_NE(d, nullptr) << id;
        EXPECT_EQ(d->type, kSonk_type_sample) << id;
        EXPECT_EQ(SonkLoadSample(id), 0) << id;
    }
    EXPECT_EQ(SonkFindDescriptor(5350)->repeats, 0);
    // The loops: the engine's pitch comes from its revs alone.
    EXPECT_EQ(SonkFindDescriptor(5300)->repeats, 0);
    EXPECT_EQ(SonkDrawPitch(SonkFindDescriptor(5300)), 1.0);
    EXPECT_EQ(SonkFindDescriptor(5402)->repeats, 0);
    int tracks = HostCdTrackCount();
    EXPECT_GE(tracks, 2);
    for (int id = 9600; id <= 9607; id++) {
        tSonk_descriptor* d = SonkFindDescriptor(id);
        ASSERT_NE(d, nullptr) << id;
        EXPECT_EQ(d->type, kSonk_type_cd);
        // A name that is not a number gives 0, which the lower bound then catches.
        int track = std::atoi(d->file_name);
        EXPECT_GE(track, 1);
        EXPECT_LE(track, tracks);
    }
    // Catches trouble the library reported through its diagnostic handler, even where the return
    // values looked right.
    EXPECT_TRUE(gSound_failures.empty());
}

}  // namespace
