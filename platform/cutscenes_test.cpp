// Tests of the movie decoding through FFmpeg (movies from our own writer),
// the playing loop on the virtual clock and the loading screen.
#include <cstdio>
#include <fstream>

#include "platform/cutscenes.h"
#include "platform/media_test_support.h"
#include "platform/smacker_writer.h"
#include "platform/timed_input_test_support.h"

namespace {

// The seed shifts only the red channel, so two seeds give palettes that differ in it: entry 1 has
// red 7 with seed 0 and 87 with seed 80.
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
            // k changes both halves and the dots, so successive frames differ and a frame repeated
            // or skipped by the decoder would be noticed. The dots fall where the sum divides by
            // 23, as at (0,0) when k is 0.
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
        // Frames 1 and 3 bring no palette of their own; the decoder has to go on with that of the
        // frame before and report no change.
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
                // The decoder's rows are pitch bytes apart, which may be more than the width; the
                // test picture is packed.
                ASSERT_EQ(pixels[y * pitch + x], frames[k].pixels[(size_t)y * width + x]) << k << " " << x << "," << y;
            }
        }
        EXPECT_EQ(MovieFrameEndMs(movie), (uint32_t)(100 * (k + 1)));
    }
    EXPECT_EQ(DecodeMovieFrame(movie), 0);
    CloseMovie(movie);
}

}  // namespace

namespace {

// gBack_screen, gNo_cutscenes and the keyboard are shared by the whole program, so TearDown resets
// them before the base class takes down its own part.
class CutscenePlayTest : public CutsceneTest {
  protected:
    void SetUp() override {
        CutsceneTest::SetUp();
        StartClockAndKeyboardForTest();
        // A 16 x 8 movie is shown here at four times its size, min(64/16, 48/8) = 4, as 64 x 32
        // from row 8; the pixel at (30,20) read after a movie lies inside it.
        gBack_screen = BrPixelmapAllocate(BR_PMT_RGB_565, 64, 48, nullptr, 0);
    }
    void TearDown() override {
        BrPixelmapFree(gBack_screen);
        gBack_screen = nullptr;
        gNo_cutscenes = 0;
        ResetKeyboardForTests();
        CutsceneTest::TearDown();
    }
    void WriteMovie(const std::string& relative, int frames, int period) {
        std::vector<tSmacker_frame> list;
        for (int k = 0; k < frames; k++) {
            tSmacker_frame frame{std::vector<uint8_t>(16 * 8, (uint8_t)k)};
            if (k == 0) frame.palette = TestPalette(0);
            list.push_back(frame);
        }
        WriteFile(relative, WriteSmackerMovie(16, 8, period, list));
    }
    uint32_t TimePlaying(const char* name) {
        uint32_t start = PDGetMilliseconds();
        PlaySmackerMovie(name);
        return PDGetMilliseconds() - start;
    }
};

TEST_F(CutscenePlayTest, AMoviePlaysAtItsFrameRate) {
    WriteMovie("CUTSCENE/MIX_INTR.SMK", 5, 100);
    uint32_t elapsed = TimePlaying("MIX_INTR.SMK");
    // Five frames of 100 ms; the margin of 40 leaves room for the time the calls around the frames
    // take.
    EXPECT_GE(elapsed, 500u);
    EXPECT_LT(elapsed, 540u);
    // Cleared at its end.
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 30, 20), 0u);
}

TEST_F(CutscenePlayTest, AKeyEndsTheMovieAfterTheCurrentFrame) {
    WriteMovie("CUTSCENE/MIX_INTR.SMK", 20, 100);
    // The press at 250 falls in the third frame, 200 to 300. The wait loop polls the keys while a
    // frame stands, so the movie ends before 300.
    ASSERT_TRUE(HostLoadInputScript("at 250 key down SPACE\nat 400 key up SPACE\n"));
    uint32_t elapsed = TimePlaying("MIX_INTR.SMK");
    EXPECT_GE(elapsed, 250u);
    EXPECT_LT(elapsed, 300u);
    // The intro then waits for the key's release.
    ASSERT_TRUE(HostLoadInputScript("at 150 key down SPACE\nat 900 key up SPACE\n"));
    // The press at 150 ends the movie, but PlayIntroMovie is to return only after the release at
    // 900.
    uint32_t start = PDGetMilliseconds();
    PlayIntroMovie();
    EXPECT_GE(PDGetMilliseconds() - start, 900u);
}

TEST_F(CutscenePlayTest, MissingMoviesAndSwitchedOffCutScenesPlayNothing) {
    // 20 ms is well under the 100 ms of one frame, so staying below it shows that not even one was
    // waited for.
    EXPECT_LT(TimePlaying("NONE.SMK"), 20u);
    WriteMovie("CUTSCENE/TOPRANK.SMK", 5, 100);
    gNo_cutscenes = 1;
    EXPECT_LT(TimePlaying("TOPRANK.SMK"), 20u);
    gNo_cutscenes = 0;
    // Not a movie at all: nothing either.
    WriteFile("CUTSCENE/BAD.SMK", std::vector<uint8_t>(300, 0x53));
    EXPECT_LT(TimePlaying("BAD.SMK"), 20u);
    // A back screen of a type the player cannot draw: nothing played.
    br_pixelmap* screen = gBack_screen;
    gBack_screen = BrPixelmapAllocate(BR_PMT_RGBX_888, 8, 8, nullptr, 0);
    EXPECT_LT(TimePlaying("TOPRANK.SMK"), 20u);
    BrPixelmapFree(gBack_screen);
    // Put back so that TearDown frees the fixture's own screen, not the one freed above.
    gBack_screen = screen;
}

TEST_F(CutscenePlayTest, TheInstallationSourceServesAMovieTheDataFolderLacks) {
    HostRegSetFile(folder_.Path("registry.reg").c_str());
    std::string source = folder_.Path("CD");
    ASSERT_TRUE(
        HostRegSetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\PELVANE\\RUCKSTORM2", "SourceLocation", source.c_str()));
    // Beside the data folder and under the source's own DATA folder, so the first path tried has
    // no file and the second, built from SourceLocation, is opened.
    WriteMovie("../CD/DATA/CUTSCENE/TOPRANK.SMK", 3, 100);
    EXPECT_GE(TimePlaying("TOPRANK.SMK"), 300u);
    HostRegSetFile(nullptr);
}

TEST_F(CutsceneTest, FramesOfAnySizeAreScaledAndCentred) {
    struct {
        // The first three are whole multiples: 100 x 100 gets min(640/100, 480/100) = 4. 1280 x
        // 480 is scaled to the screen's width, 480 * 640 / 1280 = 240 high; 700 x 960 to its
        // height, 700 * 480 / 960 = 350 wide. 640 x 2 keeps its size, since its width allows only
        // a factor of 1.
        int width, height, x, y, w, h;
    } cases[] = {{320, 200, 0, 40, 640, 400}, {160, 120, 0, 0, 640, 480},    {100, 100, 120, 40, 400, 400},
                 {640, 480, 0, 0, 640, 480},  {1280, 480, 0, 120, 640, 240}, {700, 960, 145, 0, 350, 480},
                 {640, 2, 0, 239, 640, 2}};
    for (const auto& c : cases) {
        int x, y, w, h;
        FitMovieRectangle(c.width, c.height, 640, 480, &x, &y, &w, &h);
        EXPECT_EQ(x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(y, c.y) << c.width << "x" << c.height;
        EXPECT_EQ(w, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.h) << c.width << "x" << c.height;
    }
}

TEST_F(CutsceneTest, AFrameIsDrawnDoubledIntoTheMiddleOfTheScreen) {
    std::vector<tSmacker_frame> frames(1);
    frames[0].pixels = TestPicture(8, 4, 0);
    frames[0].palette = TestPalette(9);
    WriteFile("CUTSCENE/SMALL.SMK", WriteSmackerMovie(8, 4, 50, frames));
    tMovie* movie = OpenMovie(Game("CUTSCENE\\SMALL.SMK").c_str());
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(DecodeMovieFrame(movie), 1);
    br_pixelmap* screen = BrPixelmapAllocate(BR_PMT_RGB_565, 20, 12, nullptr, 0);
    // A background that must survive outside the 16 x 8 rectangle at (2,2): the 8 x 4 movie
    // doubles because min(20/8, 12/4) = 2.
    BrPixelmapFill(screen, 0x1234);
    DrawMovieFrame(movie, screen);
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 20; x++) {
            bool inside = x >= 2 && x < 18 && y >= 2 && y < 10;
            uint32_t want = 0x1234;
            if (inside) {
                // Halving the offset maps each 2 x 2 block to one source pixel: x 4 and 5 both
                // give column 1.
                uint32_t e = SmackerShownColour(frames[0].palette[frames[0].pixels[(y - 2) / 2 * 8 + (x - 2) / 2]]);
                want = PackPixelColour(screen, (e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF, 255);
            }
            ASSERT_EQ(BrPixelmapPixelGet(screen, x, y), want) << x << "," << y;
        }
    }
    BrPixelmapFree(screen);
    CloseMovie(movie);
}

TEST_F(CutsceneTest, TruncatedMoviesEndWithoutHarm) {
    std::vector<tSmacker_frame> frames;
    for (int k = 0; k < 3; k++) {
        frames.push_back(tSmacker_frame{TestPicture(16, 8, k), k == 0 ? TestPalette(1) : std::vector<uint32_t>()});
    }
    std::vector<uint8_t> bytes = WriteSmackerMovie(16, 8, 50, frames);
    // From a file that ends in its first bytes to one that lacks only its last five. OpenMovie may
    // refuse the short ones, so a null movie is accepted here and by CloseMovie.
    for (size_t cut : {(size_t)20, (size_t)120, bytes.size() / 2, bytes.size() - 5}) {
        WriteFile("CUTSCENE/CUT.SMK", std::vector<uint8_t>(bytes.begin(), bytes.begin() + (long)cut));
        tMovie* movie = OpenMovie(Game("CUTSCENE\\CUT.SMK").c_str());
        int decoded = 0;
        while (movie != nullptr && decoded < 10 && DecodeMovieFrame(movie)) {
            decoded++;
        }
        EXPECT_LT(decoded, 3) << cut;
        CloseMovie(movie);
    }
    EXPECT_TRUE(WriteSmackerMovie(10, 8, 50, frames).empty());  // not whole blocks
    // Bytes changed all through the file: whatever decodes stays a frame of
    // the header's size.
    for (size_t at = 60; at < bytes.size(); at += 37) {
        // Two bytes are changed in a fresh copy for each step. Should both fall on one place, 0xA5
        // ^ 0x3C is still not zero, so the byte differs.
        std::vector<uint8_t> bad = bytes;
        bad[at] ^= 0xA5;
        bad[(at * 7) % bad.size()] ^= 0x3C;
        WriteFile("CUTSCENE/BAD.SMK", bad);
        tMovie* movie = OpenMovie(Game("CUTSCENE\\BAD.SMK").c_str());
        br_pixelmap* screen = BrPixelmapAllocate(BR_PMT_RGB_565, 40, 20, nullptr, 0);
        for (int decoded = 0; movie != nullptr && decoded < 10 && DecodeMovieFrame(movie); decoded++) {
            DrawMovieFrame(movie, screen);
        }
        BrPixelmapFree(screen);
        CloseMovie(movie);
    }
}

TEST_F(CutsceneTest, TheLoadingScreenShowsItsPicture) {
    gBack_screen = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
    br_pixelmap* picture = MakeTestPixelmap(BR_PMT_RGB_565, 4, 4, "LOADSCRN.PIX", 0x0F0F);
    // The loading screen asks for its picture by name, so one called LOADSCRN.PIX is registered
    // beforehand.
    BrMapAdd(picture);
    ShowLoadingScreen();
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 3, 3), 0x0F0Fu);
    BrPixelmapFree(gBack_screen);
    gBack_screen = nullptr;
}

}  // namespace

namespace {

TEST_F(CutsceneTest, TheDemoMovieDecodesWhole) {
    std::string path = std::string(RUCKSTORM_BUILD_DIR) + "/game/DATA/CUTSCENE/TOPRANK.SMK";
    tMovie* movie = OpenMovie(path.c_str());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(MovieWidth(movie), 320);
    int frames = 0;
    while (DecodeMovieFrame(movie)) {
        frames++;
    }
    EXPECT_EQ(frames, 24);
    // Each of the 24 frames lasts 66 ms, so the last ends at 1584.
    EXPECT_EQ(MovieFrameEndMs(movie), 24u * 66u);
    CloseMovie(movie);
}

}  // namespace
