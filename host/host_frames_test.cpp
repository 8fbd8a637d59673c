/*
 * Checks presenting of 16-bit frames, PNG writing and scripted captures against the null backend.
 * Each test starts from reset host state and a new temporary folder named in
 * RUCKSTORM_CAPTURE_DIR, which is where the captured PNG files are looked for. Results are read
 * back through HostLastFrame, the virtual clock or libpng. For captures the order matters: load
 * the script, read the clock, then present another frame or flush.
 */
#include "host/host.h"
#include "host/host_internal.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class HostFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        HostNullResetForTests();
        ASSERT_STREQ(HostBackendName(), "null");
        char pattern[] = "/tmp/host_frames_test_XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so pattern has to be a writable array and is
        // copied to folder_ only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("RUCKSTORM_CAPTURE_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("RUCKSTORM_CAPTURE_DIR");
        std::string command = "rm -rf '" + folder_ + "'";
        // A failed removal is ignored and does not fail the test.
        if (system(command.c_str()) != 0) {
        }
    }
    std::string folder_;
};

struct tRgb_image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Rows are packed without padding: in an image 2 wide, (1, 1) starts at byte (1 * 2 + 1) * 3 =
    // 9. There is no range check, so tests compare the width and height first.
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Reads an 8-bit RGB PNG; false when it is not one.
bool ReadPng(const std::string& path, tRgb_image* image) {
    png_image reader;
    memset(&reader, 0, sizeof reader);
    // libpng checks the version field, so it is set after the memset that would clear it.
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str())) return false;
    // Makes libpng convert to three bytes per pixel. It has to come before PNG_IMAGE_SIZE, which
    // works out the buffer size from the format.
    reader.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(reader.width);
    image->height = static_cast<int>(reader.height);
    image->rgb.resize(PNG_IMAGE_SIZE(reader));
    bool ok = png_image_finish_read(&reader, nullptr, image->rgb.data(), 0, nullptr) != 0;
    png_image_free(&reader);
    return ok;
}

TEST_F(HostFrames, PresentKeepsTheFrameAndAdvancesTheClock) {
    // The count is compared by difference, so the test does not depend on where it starts.
    int before = HostFramesPresented();
    // 3 by 2 pixels in rows of 4 (one pixel of padding per row).
    const uint16_t pixels[] = {1, 2, 3, 0xDEAD, 4, 5, 6, 0xBEEF};
    uint64_t start, now;
    HostQueryPerformanceCounter(&start);
    // The row length is in bytes: 8 bytes are 4 pixels, of which 3 are shown.
    HostPresentFrame(pixels, 3, 2, 8, 1);
    HostQueryPerformanceCounter(&now);
    // One frame moves the clock by 40 ms, and the two readings around it add nothing. This holds
    // while RUCKSTORM_FRAME_MS is unset.
    EXPECT_EQ(now - start, 40000u);
    EXPECT_EQ(HostFramesPresented(), before + 1);
    const uint16_t* kept;
    int w, h;
    ASSERT_EQ(HostLastFrame(&kept, &w, &h), 1);
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    // The kept frame is packed: the second row starts at index 3, and the padding values are gone.
    const uint16_t expected[] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; i++) EXPECT_EQ(kept[i], expected[i]) << i;
    // Frames that do not fit their rows are refused.
    HostPresentFrame(pixels, 3, 2, 4, 1);
    // The refused calls are a row of 4 bytes for 3 pixels (6 needed), null pixels and zero width.
    // None may change the count.
    HostPresentFrame(nullptr, 3, 2, 8, 1);
    HostPresentFrame(pixels, 0, 2, 8, 1);
    EXPECT_EQ(HostFramesPresented(), before + 1);
}

// Full fields must reach 255, not 248. A 565 green of 1 (0x0020) becomes 4, and 555 fields of 16
// (0x4210) become 132.
TEST_F(HostFrames, WritePngConvertsBothPixelTypes) {
    struct {
        uint16_t pixel;
        int is_565;
        unsigned char r, g, b;
    } cases[] = {
        {0xFFFF, 1, 255, 255, 255}, {0xF800, 1, 255, 0, 0},     {0x07E0, 1, 0, 255, 0}, {0x001F, 1, 0, 0, 255},
        {0x0000, 1, 0, 0, 0},       {0x0020, 1, 0, 4, 0},       {0x7C00, 0, 255, 0, 0}, {0x03E0, 0, 0, 255, 0},
        {0x001F, 0, 0, 0, 255},     {0x4210, 0, 132, 132, 132},
    };
    for (const auto& c : cases) {
        // The pixel under test at (1, 1) of a 2 by 2 image with padded rows.
        const uint16_t pixels[] = {0, 0, 0x1234, c.pixel == 0 ? uint16_t(0xFFFF) : uint16_t(0), c.pixel, 0x1234};
        std::string path = folder_ + "/p.png";
        // Rows are 6 bytes, so (1, 1) is element 3 + 1 = 4. For a black pixel under test its left
        // neighbour is white, so reading the wrong column shows up.
        ASSERT_EQ(HostWritePng(path.c_str(), pixels, 2, 2, 6, c.is_565), 1);
        tRgb_image image;
        ASSERT_TRUE(ReadPng(path, &image));
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 2);
        const unsigned char* p = image.At(1, 1);
        EXPECT_EQ(p[0], c.r) << std::hex << c.pixel;
        EXPECT_EQ(p[1], c.g) << std::hex << c.pixel;
        EXPECT_EQ(p[2], c.b) << std::hex << c.pixel;
    }
}

TEST_F(HostFrames, WritePngRefusesBadArguments) {
    const uint16_t pixels[4] = {};
    std::string path = folder_ + "/bad.png";
    EXPECT_EQ(HostWritePng(path.c_str(), nullptr, 2, 2, 4, 1), 0);
    EXPECT_EQ(HostWritePng(path.c_str(), pixels, 2, 2, 2, 1), 0);
    EXPECT_EQ(HostWritePng(path.c_str(), pixels, -1, 2, 4, 1), 0);
    EXPECT_EQ(HostWritePng(nullptr, pixels, 2, 2, 4, 1), 0);
    EXPECT_EQ(HostWritePng((folder_ + "/no/such/folder/x.png").c_str(), pixels, 2, 2, 4, 1), 0);
    struct stat info;
    // None of the refused calls that were given this path left a file behind.
    EXPECT_NE(stat(path.c_str(), &info), 0);
}

TEST_F(HostFrames, CaptureWritesTheNextFrame) {
    std::vector<uint16_t> first(8 * 4, 0x001F), second(8 * 4, 0xF800);
    // A blue frame is shown before the capture is asked for, so a PNG of it would mean the wrong
    // frame was taken.
    HostPresentFrame(first.data(), 8, 4, 16, 1);
    ASSERT_EQ(HostLoadInputScript("capture title_screen"), 1);
    std::string path = folder_ + "/title_screen.png";
    struct stat info;
    HostTimeMs();
    EXPECT_NE(stat(path.c_str(), &info), 0) << "written before the next frame";
    HostPresentFrame(second.data(), 8, 4, 16, 1);
    tRgb_image image;
    ASSERT_TRUE(ReadPng(path, &image));
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 4);
    // The last pixel is red with no blue: the file holds the second frame, right to its far
    // corner.
    EXPECT_EQ(image.At(7, 3)[0], 255);
    EXPECT_EQ(image.At(7, 3)[2], 0);
}

TEST_F(HostFrames, FrameStepFollowsTheSetting) {
    std::vector<uint16_t> frame(4, 0);
    // Milliseconds become microseconds, so "25" steps 25000. "0" stops the clock, while text, a
    // negative number and an empty setting fall back to 40000.
    const struct {
        const char* setting;
        uint64_t step_us;
    } cases[] = {{"25", 25000}, {"0", 0}, {"40", 40000}, {"fast", 40000}, {"-5", 40000}, {"", 40000}};
    for (const auto& c : cases) {
        setenv("RUCKSTORM_FRAME_MS", c.setting, 1);
        uint64_t start, now;
        HostQueryPerformanceCounter(&start);
        ::testing::internal::CaptureStderr();
        // What the call prints to stderr is captured and dropped, to keep the test output short.
        HostPresentFrame(frame.data(), 2, 2, 4, 1);
        ::testing::internal::GetCapturedStderr();
        HostQueryPerformanceCounter(&now);
        // EXPECT rather than ASSERT: a failure does not leave the test before the unsetenv below,
        // which later tests need for the default step.
        EXPECT_EQ(now - start, c.step_us) << c.setting;
    }
    unsetenv("RUCKSTORM_FRAME_MS");
}

TEST_F(HostFrames, CaptureWaitingAtTheEndTakesTheLastFrame) {
    std::vector<uint16_t> frame(4 * 4, 0x07E0);
    HostPresentFrame(frame.data(), 4, 4, 8, 1);
    ASSERT_EQ(HostLoadInputScript("capture last"), 1);
    HostTimeMs();
    // No frame follows the request, so the flush has to write the frame already shown.
    HostFramesFlushCaptures();
    tRgb_image image;
    ASSERT_TRUE(ReadPng(folder_ + "/last.png", &image));
    EXPECT_EQ(image.At(0, 0)[1], 255);
}

}  // namespace
