// Tests of the movie decoding through FFmpeg (movies from our own writer),
// the playing loop on the virtual clock and the loading screen.
#include <cstdio>
#include <fstream>

#include "platform/cutscenes.h"
#include "platform/media_test_support.h"
#include "platform/smacker_writer.h"

namespace {

std::vector<uint32_t> TestPalette(uint32_t seed) {
    std::vector<uint32_t> palette(256);
    for (int i = 0; i < 256; i++) {
        palette[i] = ((uint32_t)(i * 7 + seed) & 0xFF) << 16 | ((uint32_t)(i * 3) & 0xFF) << 8 | (uint32_t)(255 - i);
    }
    return palette;
}

// A frame with solid blocks, a gradient and single dots.
std::vector<uint8_t> TestPicture(int width, int height, int k) {
    std::vector<uint8_t> pixels((size_t)width * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint8_t v = (uint8_t)(x < width / 2 ? 10 + k : (x + 2 * y + k) & 0xFF);
            if ((x * 7 + y * 3 + k) % 23 == 0) {
                v = (uint8_t)(200 + k);
            }
            pixels[(size_t)y * width + x] = v;
        }
    }
    return pixels;
}

class CutsceneTest : public MediaTest {
  protected:
    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(Data(relative)).parent_path());
        std::ofstream out(Data(relative), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
};

TEST_F(CutsceneTest, WrittenMoviesDecodeToTheirFramesAndPalettes) {
    const int width = 24, height = 16;
    std::vector<tSmacker_frame> frames;
    for (int k = 0; k < 4; k++) {
        tSmacker_frame frame;
        frame.pixels = TestPicture(width, height, k);
        if (k == 0 || k == 2) {
            frame.palette = TestPalette((uint32_t)k * 40);
        }
        frames.push_back(frame);
    }
    std::vector<uint8_t> bytes = WriteSmackerMovie(width, height, 100, frames);
    ASSERT_FALSE(bytes.empty());
    WriteFile("CUTSCENE/TEST.SMK", bytes);
    tMovie* movie = OpenMovie(Game("CUTSCENE\\TEST.SMK").c_str());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(MovieWidth(movie), width);
    EXPECT_EQ(MovieHeight(movie), height);
    std::vector<uint32_t> palette;
    for (int k = 0; k < 4; k++) {
        ASSERT_EQ(DecodeMovieFrame(movie), 1) << k;
        EXPECT_EQ(MoviePaletteChanged(movie), k == 0 || k == 2) << k;
        if (!frames[k].palette.empty()) {
            palette = frames[k].palette;
        }
        for (int i = 0; i < 256; i++) {
            ASSERT_EQ(MoviePalette(movie)[i], SmackerShownColour(palette[i])) << k << " " << i;
        }
        int pitch;
        const uint8_t* pixels = MovieFramePixels(movie, &pitch);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                ASSERT_EQ(pixels[y * pitch + x], frames[k].pixels[(size_t)y * width + x]) << k << " " << x << "," << y;
            }
        }
        EXPECT_EQ(MovieFrameEndMs(movie), (uint32_t)(100 * (k + 1)));
    }
    EXPECT_EQ(DecodeMovieFrame(movie), 0);
    CloseMovie(movie);
}

}  // namespace
