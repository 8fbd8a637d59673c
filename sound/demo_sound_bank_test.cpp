// The demo's sound bank holds every sound the game's code starts, each one
// loading and playing.
#include <string>

#include "sound/sound_test_support.h"

namespace {

// The ids the game starts by number, with who starts them.
struct tStarted_sound {
    // Both ends are included, so a single id has the same number twice.
    int first, last;
    int type;
    // Goes into the trace of a failed check, to tell which part of the game would miss the sound.
    const char* who;
};
const tStarted_sound kStarted_sounds[] = {
    {1001, 1001, kSonk_type_sample, "the race clock's last seconds"},
    {3000, 3000, kSonk_type_sample, "an interface screen's choice moved"},
    {3004, 3007, kSonk_type_sample, "the menus: a choice moved, backing out, taken, back; a purchase; a game restored"},
    {3100, 3100, kSonk_type_sample, "a refusal in the menus"},
    {5000, 5004, kSonk_type_sample, "the cars' crashes"},
    {5010, 5012, kSonk_type_sample, "the cars' scrapes"},
    {5099, 5099, kSonk_type_sample, "a car bent by a hit"},
    {5200, 5200, kSonk_type_sample, "a repair"},
    {5209, 5209, kSonk_type_sample, "the horn"},
    {5250, 5251, kSonk_type_sample, "a flap shut; a part put back"},
    {5252, 5252, kSonk_type_sample, "a split car rejoined"},
    {kDefault_engine_sound_id, kDefault_engine_sound_id, kSonk_type_sample, "every car's engine"},
    {kCop_engine_sound_id, kCop_engine_sound_id, kSonk_type_sample, "a cop's engine and the ambient slots"},
    {8000, 8005, kSonk_type_sample, "the start countdown"},
    {8010, 8016, kSonk_type_sample, "the race flow: lost, won, checkpoints, last lap, bonus, jump start"},
    {9000, 9004, kSonk_type_sample, "the tyres at an instant handbrake"},
    {9010, 9010, kSonk_type_sample, "a bouncy car"},
    {9600, 9607, kSonk_type_cd, "the music's two lists"},
};

// Needs the demo's data path in place before InitSound, and ends the test at once if the sound
// layer does not come up, as every later check would fail for that one reason.
class DemoSoundBankTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        data_path_.UseDemo();
        InitSound();
        ASSERT_EQ(gSound_ready, 1);
    }
};

TEST_F(DemoSoundBankTest, HoldsEverySoundTheGameStarts) {
    tSonk_outlet* outlet = SonkCreateOutlet(1);
    ASSERT_NE(outlet, nullptr);
    for (const auto& sound : kStarted_sounds) {
        for (int id = sound.first; id <= sound.last; id++) {
            SCOPED_TRACE(std::to_string(id) + ", " + sound.who);
            tSonk_descriptor* descriptor = SonkFindDescriptor(id);
            if (descriptor == nullptr) {
                // A missing id is noted and skipped rather than ending the test, so one run lists
                // all that are missing.
                ADD_FAILURE() << "not in the demo's sound bank";
                continue;
            }
            EXPECT_EQ(descriptor->type, sound.type);
            // The music ids are checked for presence and type only; they are neither loaded nor
            // started here.
            if (sound.type != kSonk_type_sample) continue;
            EXPECT_EQ(SonkLoadSample(id), 0);
            tSonk_tag tag = SonkStartSound(outlet, id);
            // A tag of 0 means that the sound did not start.
            EXPECT_NE(tag, 0u) << SonkLastError();
            EXPECT_EQ(SonkSoundIsPlaying(tag), 1);
            SonkStopSound(tag);
            // Stopping and servicing before the next id keeps earlier sounds from piling up on the
            // one outlet.
            SonkService(1, 0);
        }
    }
    // The message is evaluated only when the check fails, which is when the list has a first entry
    // to read.
    EXPECT_TRUE(gSound_failures.empty()) << gSound_failures[0];
}

}  // namespace
