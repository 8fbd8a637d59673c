// Shared helpers of the sound tests: a game folder with a sound bank and
// samples of the test's own, the library's failure reports caught, and the
// null host's mix.
#ifndef SOUND_SOUND_TEST_SUPPORT_H
#define SOUND_SOUND_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/audio_test_support.h"
#include "host/host.h"
#include "host/host_internal.h"
#include "host/test_folder.h"
#include "kit/diag.h"
#include "platform/data_files.h"
#include "platform/data_path_test_support.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/utility.h"
#include "sound/sonk.h"
#include "sound/sound.h"

// Gives each sound test a temporary DATA folder, a reset platform and sound layer, and a
// diagnostic handler that collects messages in this list. A test builds bank text from Entry and
// Sample, writes it with its wave files, then starts the library through Init or the whole layer
// through InitSound. The list is global because the handler's callbacks are plain functions with
// no link to the fixture.
inline std::vector<std::string> gSound_failures;

// A derived fixture calls this SetUp before its own settings, which it would otherwise reset, and
// this TearDown last.
class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        HostNullResetForTests();
        PDInitTimers();
        ResetSoundLayerForTests();
        // Values left by the shell or an earlier test would change which tracks and device are
        // used.
        unsetenv("RUCKSTORM_CD_DIR");
        unsetenv("RUCKSTORM_MUTE");
        gSound_failures.clear();
        previous_handler_ = BrDiagHandlerSet(&kRecording);
        data_path_.Use(folder_.Path("DATA"));
        gFull_install = 1;
    }
    void TearDown() override {
        ResetSoundLayerForTests();
        HostAudioClose();
        // Put back after the layer and the audio are closed, so that messages from closing still
        // reach the recorder.
        BrDiagHandlerSet(previous_handler_);
        unsetenv("RUCKSTORM_CD_DIR");
        data_path_.Restore();
        EndPlatformTest();
    }

    // One bank entry; pitch and speed as the bank writes them.
    static std::string Entry(int id, int type, int flags, const std::string& file, int priority, int repeats,
                             int volume_min, int volume_max, const std::string& pitch = "0, 0",
                             const std::vector<int>& aliases = {}) {
        std::string s = std::to_string(id) + "\n" + std::to_string(type) + ", " + std::to_string(flags) + "\n" + file +
                        "\n" + std::to_string(priority) + "\n" + std::to_string(repeats) + "\n" +
                        std::to_string(volume_min) + ", " + std::to_string(volume_max) + "\n" + pitch + "\n0, 0\n0\n" +
                        std::to_string(aliases.size()) + "\n";
        for (int alias : aliases) s += std::to_string(alias) + "\n";
        return s;
    }
    // A plain one-shot sample entry of full volume.
    static std::string Sample(int id, const std::string& file, int priority = 0, int repeats = 1) {
        return Entry(id, 0, 0, file, priority, repeats, 255, 255);
    }
    std::string BankPath() const { return folder_.Path("DATA/SOUND/SOUND.TXT"); }
    void WriteBank(const std::string& text) { folder_.Write("DATA/SOUND/SOUND.TXT", text); }
    void WriteSound(const std::string& name, const std::string& image) { folder_.Write("DATA/SOUND/" + name, image); }
    // A 16-bit mono tone of hz for ms at rate.
    void WriteTone(const std::string& name, double hz, int ms, int rate = 22050, double amp = 16000) {
        // 300 ms at 22050 Hz is 22050 * 300 / 1000 = 6615 frames; size_t keeps the product from
        // overflowing an int for long tones.
        WriteSound(name, audio_test::Wave16(1, rate, audio_test::Sine(hz, rate, size_t(rate) * ms / 1000, amp)));
    }
    // Starts the library alone, without the game's outlets; 0 means success.
    int Init(const std::string& bank, int alias_column = 0) {
        WriteBank(bank);
        return SonkInit(BankPath().c_str(), alias_column, nullptr);
    }

    TempFolder folder_{"rs_sound"};
    DataPathForTest data_path_;

  private:
    // Serves as both callbacks, so the list does not tell the two kinds apart. The text is copied,
    // and the call returns to the library.
    static void Record(const char* message) { gSound_failures.push_back(message); }
    // Static, since the library is handed its address.
    static inline const br_diaghandler kRecording = {"sound tests", Record, Record};
    const br_diaghandler* previous_handler_ = nullptr;
};

#endif
