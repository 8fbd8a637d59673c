// wavebuild run on small recipes of the test's own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "host/host_audio.h"
#include "host/test_folder.h"

namespace {

const char* const kWavebuild = RUCKSTORM_BUILD_DIR "/wavebuild";

class WavebuildTest : public ::testing::Test {
  protected:
    // Runs wavebuild over the recipe text; its exit status, its output in *output.
    int Run(const std::string& recipe, std::string* output) {
        std::string path = folder_.Write("sounds.waves", recipe);
        std::string out = folder_.Path("out.txt");
        std::string command = std::string(kWavebuild) + " " + path + " " + folder_.Path("game") + " >" + out + " 2>&1";
        int status = std::system(command.c_str());
        *output = ReadWholeFile(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The wave file made at path (under the game folder): 1 when it parses.
    int Parse(const std::string& path, tHost_wave* wave) {
        image_ = ReadWholeFile(folder_.Path("game/" + path));
        return HostAudioParseWave(image_.data(), image_.size(), wave);
    }
    TempFolder folder_{"rs_wavebuild"};
    std::string image_;
};

TEST_F(WavebuildTest, RecipesBecomeWaveFilesOfTheirFormats) {
    std::string output;
    ASSERT_EQ(Run("# two files\n"
                  "wave A/ONE.WAV 8000 8 1\n"
                  "tone 1000 100 1.0   # a comment\n"
                  "wave B/TWO.WAV 11025 16 2\n"
                  "fade 0\n"
                  "chirp 100 200 50 0.5\n"
                  "noise 50 0.5\n"
                  "silence 100\n"
                  "square 50 100 0.25 \n",
                  &output),
              0)
        << output;
    tHost_wave wave;
    ASSERT_EQ(Parse("A/ONE.WAV", &wave), 1);
    EXPECT_EQ(wave.format.bits, 8);
    EXPECT_EQ(wave.format.channels, 1);
    EXPECT_EQ(wave.bytes, 800u);
    ASSERT_EQ(Parse("B/TWO.WAV", &wave), 1);
    EXPECT_EQ(wave.format.rate, 11025);
    EXPECT_EQ(wave.format.channels, 2);
    size_t frames = wave.bytes / 4;
    EXPECT_NEAR(static_cast<double>(frames), 11025 * 0.3, 2);
    // The silence is silent; the square wave stands at a quarter of full scale.
    size_t silent = static_cast<size_t>(11025 * 0.15);
    EXPECT_EQ(wave.data[silent * 4] | wave.data[silent * 4 + 1] << 8, 0);
    int16_t last = static_cast<int16_t>(wave.data[(frames - 1) * 4] | wave.data[(frames - 1) * 4 + 1] << 8);
    EXPECT_EQ(std::abs(last), 8192);
}

TEST_F(WavebuildTest, BadRecipesNameTheirLine) {
    struct {
        const char* recipe;
    } cases[] = {
        {"tone 440 100 0.5\n"},                        // no wave started
        {"wave A.WAV 8000 12 1\n"},                    // 12 bits
        {"wave A.WAV 8000 8 3\n"},                     // three channels
        {"wave A.WAV 0 8 1\n"},                        // rate 0
        {"wave A.WAV 8000 8 1\ntone 440 loud 0.5\n"},  // not a number
        {"wave A.WAV 8000 8 1\nchirp 100 200\n"},      // too few values
        {"wave A.WAV 8000 8 1\nwhistle 1\n"},          // unknown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        std::string output;
        EXPECT_EQ(Run(c.recipe, &output), 1);
        EXPECT_NE(output.find("sounds.waves:"), std::string::npos) << output;
    }
}

}  // namespace
