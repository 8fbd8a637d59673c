/*
 * Runs whole movie exports against the real export code and reads the files back with libavformat
 * and libavcodec. The fixture points the export's global paths at a temporary folder and supplies
 * a plain magenta screen; its Export helper starts an export, feeds it frames and finishes it.
 * ReadMovie then gives the tests the size, time base, packet durations and one decoded pixel to
 * compare. The export's state is global, so each test relies on SetUp and TearDown running around
 * it.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <string>
#include <vector>

#include "host/test_folder.h"
#include "kit/pixelmap.h"
#include "platform/data_path_test_support.h"
#include "platform/pd_services.h"
#include "race/race_options.h"
#include "replay/movie_export.h"
#include "replay/replay.h"

namespace {

// Stays all zero with no durations when the file cannot be opened, so a missing movie shows up as
// failed expectations.
struct tRead_movie {
    int width = 0, height = 0;
    AVRational time_base = {0, 0};
    std::vector<int64_t> durations;
    uint16_t centre_of_last = 0;  // the last frame's middle pixel, 5-5-5
};

// Reads every packet back and decodes the frames.
tRead_movie ReadMovie(const std::string& path) {
    tRead_movie read;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return read;
    }
    avformat_find_stream_info(format, nullptr);
    AVStream* stream = format->streams[0];
    read.width = stream->codecpar->width;
    read.height = stream->codecpar->height;
    read.time_base = stream->time_base;
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, packet) >= 0) {
        read.durations.push_back(packet->duration);
        // The durations come from the packets and the pixel from the decoder, so a packet that
        // yields no frame is still counted and leaves the earlier pixel in place.
        if (avcodec_send_packet(codec, packet) >= 0 && avcodec_receive_frame(codec, frame) >= 0) {
            // Two bytes a pixel: half the rows down by linesize, which may include padding, then
            // half the width across.
            const uint8_t* p = frame->data[0] + (frame->height / 2) * frame->linesize[0] + 2 * (frame->width / 2);
            // Only the big-endian format has its high byte first; any other is read as
            // little-endian.
            read.centre_of_last =
                frame->format == AV_PIX_FMT_RGB555BE ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
        }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return read;
}

class MovieExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data_.UseDemo();
        saved_screen_type_ = gBack_screen_type;
        // The back screen's type has to agree with the 565 pixelmap made below; TearDown puts the
        // old one back.
        gBack_screen_type = BR_PMT_RGB_565;
        InitMovieExport();
        SetMovieExportDefaults();
        std::snprintf(gMovie_path_stub, kOption_string_capacity, "%s/MOVIE", folder_.path().c_str());
        std::snprintf(gMovie_temp_path, kOption_string_capacity, "%s/QTTMP", folder_.path().c_str());
        screen_ = BrPixelmapAllocate(BR_PMT_RGB_565, 640, 480, nullptr, 0);
        BrPixelmapFill(screen_, 0xF81Fu);  // 565 magenta
    }
    void TearDown() override {
        // Ends an export that a failed assertion left running, before the screen it captures from
        // is freed.
        FinishMovieExport();
        BrPixelmapFree(screen_);
        gMovie_path_stub[0] = 0;
        gMovie_temp_path[0] = 0;
        gMovie_banner_text[0] = 0;
        gBack_screen_type = saved_screen_type_;
    }
    // An export of frames replay frames of 30 ms.
    void Export(int frames) {
        StartStopMovieExport();
        // Three captures take the state from starting to exporting. They add nothing to the
        // movie's length, as the counts in the tests show.
        for (int i = 0; i < 3; i++) {
            CaptureMovieFrame(screen_, 30);
        }
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(gMovie_export_state, kMovie_exporting);
        for (int i = 0; i < frames; i++) {
            CaptureMovieFrame(screen_, 30);
        }
        FinishMovieExport();
        EXPECT_EQ(gMovie_export_state, kMovie_idle);
    }

    DataPathForTest data_;
    TempFolder folder_{"movie_export"};
    br_pixelmap* screen_ = nullptr;
    int saved_screen_type_ = 0;
};

TEST_F(MovieExportTest, AnExportReadsBackAsHalfTheScreenBetweenTwoBanners) {
    // 22 x 30 = 660 ms, which is exactly 12 frames of 55 ms.
    Export(22);  // 660 ms: 12 movie frames
    tRead_movie movie = ReadMovie(folder_.Path("MOVIE000.MOV"));
    EXPECT_EQ(movie.width, 320);
    EXPECT_EQ(movie.height, 240);
    EXPECT_EQ(movie.time_base.num, 1);
    EXPECT_EQ(movie.time_base.den, 1000);
    // The other 36 frames are the banners'; every packet lasts 55 units of 1/1000 s.
    EXPECT_EQ(movie.durations, std::vector<int64_t>(36 + 12, 55));
    EXPECT_TRUE(!std::filesystem::exists(folder_.Path("QTTMP")) || std::filesystem::is_empty(folder_.Path("QTTMP")));
}

TEST_F(MovieExportTest, AKnownScreenColourDecodesToItsFiveFiveFiveValue) {
    gMovie_banner_on = 0;
    // 4 x 30 = 120 ms holds two whole frames of 55 ms; the 10 ms left over make no frame.
    Export(4);
    tRead_movie movie = ReadMovie(folder_.Path("MOVIE000.MOV"));
    EXPECT_EQ(movie.durations.size(), 2u);
    // 0xF81F has red 31, green 0 and blue 31; in 5-5-5 that is 31 << 10 | 31 = 0x7C1F.
    EXPECT_EQ(movie.centre_of_last, 0x7C1Fu);
}

TEST_F(MovieExportTest, TwoExportsGiveTwoNumbersAndAnOlderMovieIsKept) {
    {
        // Takes number 000 with a five-byte file, so the two exports must move on to 001 and 002
        // and leave its size at 5.
        std::FILE* f = std::fopen(folder_.Path("MOVIE000.MOV").c_str(), "wb");
        std::fputs("older", f);
        std::fclose(f);
    }
    gMovie_banner_on = 0;
    Export(2);
    Export(2);
    EXPECT_EQ(std::filesystem::file_size(folder_.Path("MOVIE000.MOV")), 5u);
    EXPECT_GT(ReadMovie(folder_.Path("MOVIE001.MOV")).durations.size(), 0u);
    EXPECT_GT(ReadMovie(folder_.Path("MOVIE002.MOV")).durations.size(), 0u);
}

TEST_F(MovieExportTest, ABannerOfAnotherSizeIsLeftOut) {
    std::snprintf(gMovie_banner_text, kOption_string_capacity, "RBUTTONS.PIX");
    Export(2);
    // 60 ms gives one movie frame, so a count of 1 means that no banner frame was added.
    EXPECT_EQ(ReadMovie(folder_.Path("MOVIE000.MOV")).durations.size(), 1u);
}

TEST_F(MovieExportTest, AFileThatCannotBeCreatedEndsTheExportAndLeavesNothing) {
    // The parent folders do not exist, so creating the file fails within the first two captures.
    std::snprintf(gMovie_temp_path, kOption_string_capacity, "%s/no/such/folder", folder_.path().c_str());
    StartStopMovieExport();
    CaptureMovieFrame(screen_, 30);
    CaptureMovieFrame(screen_, 30);
    EXPECT_EQ(gMovie_export_state, kMovie_idle);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(MovieExportTest, TheMessagesFollowTheExportAndItsPauses) {
    auto message = [] {
        int text = 0, line = 0;
        int pending = GetMovieMessage(&text, &line);
        return std::vector<int>{pending, text, line};
    };
    // The same call starts, pauses and resumes: what it does depends on the state it finds.
    StartStopMovieExport();
    EXPECT_EQ(message(), (std::vector<int>{1, 278, 280}));
    CaptureMovieFrame(screen_, 30);
    CaptureMovieFrame(screen_, 30);
    EXPECT_EQ(message(), (std::vector<int>{1, 277, 280}));
    CaptureMovieFrame(screen_, 30);
    ASSERT_EQ(gMovie_export_state, kMovie_exporting);
    EXPECT_EQ(message(), (std::vector<int>{1, 279, 0}));
    StartStopMovieExport();
    EXPECT_EQ(IsMovieExportPaused(), 1);
    EXPECT_EQ(message(), (std::vector<int>{1, 281, 0}));
    StartStopMovieExport();
    EXPECT_EQ(IsMovieExportPaused(), 0);
    EXPECT_EQ(message(), (std::vector<int>{1, 279, 0}));
    FinishMovieExport();
    // Only the pending flag is checked here, since the text and line have no meaning without a
    // message.
    EXPECT_EQ(message()[0], 0);
}

TEST_F(MovieExportTest, AQualityNameIsLookedUpAndKept) {
    // "MAX" shows that case does not matter, and "finest" that an unknown name gets the same
    // number as "low".
    const struct {
        const char* name;
        int quality;
    } cases[] = {{"normal", 512}, {"min", 0},         {"low", 256},    {"high", 768},
                 {"MAX", 1023},   {"lossless", 1024}, {"finest", 256}, {"", 256}};
    for (const auto& c : cases) {
        EXPECT_EQ(MovieQualityOf(c.name), c.quality) << c.name;
    }
    // Looking names up directly leaves the export's own quality alone; only starting an export
    // sets it.
    EXPECT_EQ(GetMovieQuality(), -1);
    std::snprintf(gMovie_quality, kOption_string_capacity, "%s", "high");
    StartStopMovieExport();
    EXPECT_EQ(GetMovieQuality(), 768);
    // The option is a global, so "normal" is written back for whatever runs next.
    std::snprintf(gMovie_quality, kOption_string_capacity, "%s", "normal");
}

}  // namespace
