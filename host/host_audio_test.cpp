/*
 * Checks the audio layer by playing known samples and examining the mix that comes out. Most of it
 * runs on the null backend, where HostSleep moves a virtual clock and the mixer is caught up to
 * it, so frame counts can be predicted exactly. The tests cover gains, pitch, looping and
 * interpolation, then the WAVE reader and writer, and then the CD tracks played from a folder. The
 * last test runs the same calls through SDL's disk driver and through the null backend and
 * compares the samples. Environment variables steer several tests and must be set before the call
 * that reads them.
 */
#include "host/host_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/audio_test_support.h"
#include "host/host.h"
#include "host/host_audio_internal.h"
#include "host/host_internal.h"
#include "host/test_folder.h"

#include <SDL.h>

namespace {

using namespace audio_test;

const int kRate = kHost_audio_output_rate;

// Opens the null output afresh for each test, with no CD folder inherited from the environment or
// an earlier test.
class HostAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HostInit();
        ASSERT_STREQ(HostBackendName(), "null");
        HostNullResetForTests();
        unsetenv("RUCKSTORM_CD_DIR");
        ASSERT_EQ(HostAudioOpen(), 1);
    }
    void TearDown() override {
        // Also reached by tests that have already closed the output, so a second close has to be
        // harmless.
        HostAudioClose();
        unsetenv("RUCKSTORM_CD_DIR");
    }
    // Makes a 16-bit buffer; the size is passed in bytes, two to a sample. Returns the handle, or
    // 0 when refused.
    static int Buffer(const std::vector<int16_t>& samples, int rate, int channels = 1) {
        tHost_audio_format format = {channels, 16, rate};
        return HostAudioCreateBuffer(&format, samples.data(), samples.size() * 2);
    }
};

TEST_F(HostAudioTest, AToneAtHalfItsRateSoundsAnOctaveLower) {
    int buffer = Buffer(Sine(1000, kRate, kRate), kRate);
    ASSERT_NE(buffer, 0);
    HostAudioSetFrequency(buffer, kRate / 2);
    HostAudioPlay(buffer, 1);
    std::vector<int16_t> out = Listen(1000);
    ASSERT_GE(out.size() / 2, size_t(kRate) - 1);
    // 1000 Hz played at half its rate is 500 Hz, counted over one second on each side.
    EXPECT_NEAR(Crossings(out.data(), 0, kRate - 1, 0), 500, 2);
    EXPECT_NEAR(Crossings(out.data(), 0, kRate - 1, 1), 500, 2);
}

TEST_F(HostAudioTest, VolumeAndPanFollowHundredthsOfADecibel) {
    // Positive pan turns down the left: 2000 hundredths are 20 dB, a gain of 0.1. At 9999 the far
    // side's gain is at most 1/65536, and a peak of 20000 scaled by it rounds to 0.
    struct {
        int volume, pan;
        double left, right;  // expected gains
    } cases[] = {
        {0, 0, 1.0, 1.0},    {-1495, 0, std::pow(10.0, -1495 / 2000.0), std::pow(10.0, -1495 / 2000.0)},
        {0, 9999, 0.0, 1.0}, {0, -9999, 1.0, 0.0},
        {0, 2000, 0.1, 1.0}, {-10000, 0, 0.0, 0.0},
    };
    std::vector<int16_t> tone = Sine(441, kRate, kRate / 10, 20000);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        // The same tone at full gain is the yardstick, so the tone's own level drops out of the
        // ratio. It is destroyed before the second buffer plays, or the two would be summed.
        int reference = Buffer(tone, kRate);
        HostAudioPlay(reference, 1);
        std::vector<int16_t> full = Listen(100);
        HostAudioDestroyBuffer(reference);
        int buffer = Buffer(tone, kRate);
        HostAudioSetVolume(buffer, c.volume);
        HostAudioSetPan(buffer, c.pan);
        HostAudioPlay(buffer, 1);
        std::vector<int16_t> out = Listen(100);
        HostAudioDestroyBuffer(buffer);
        size_t n = out.size() / 2;
        for (int side = 0; side < 2; side++) {
            double want = side == 0 ? c.left : c.right;
            double got = Rms(out.data(), 0, n, side) / Rms(full.data(), 0, n, side);
            // A relative tolerance would be zero here, and one stray sample would hardly show in
            // an RMS, so the peak is checked instead.
            if (want == 0.0)
                EXPECT_EQ(Peak(out.data(), 0, n, side), 0);
            else
                EXPECT_NEAR(got, want, want * 0.005);
        }
    }
}

TEST_F(HostAudioTest, ALoopRunsOnAcrossItsSeamWithoutAClick) {
    // 100 whole periods at 441 Hz: the seam falls where the wave goes on.
    std::vector<int16_t> tone = Sine(441, kRate, 5000, 20000);
    int buffer = Buffer(tone, kRate);
    // At three quarters speed the 5000 frames last about 6667 output frames, so the 15000 required
    // below cross the seam twice.
    HostAudioSetFrequency(buffer, kRate * 3 / 4);  // resampled across the seam
    HostAudioPlay(buffer, 1);
    std::vector<int16_t> out = Listen(1000);
    size_t n = out.size() / 2;
    ASSERT_GT(n, size_t(15000));
    int largest_step = 0;
    for (size_t i = 1; i < n; i++) largest_step = std::max(largest_step, std::abs(out[i * 2] - out[(i - 1) * 2]));
    // A sine's largest step between frames: amplitude x 2 pi f / rate.
    double smooth = 20000.0 * 2 * M_PI * 441 * 0.75 / kRate;
    // The limit is about 1885 plus 5% and 2 for rounding; a jump at the seam would stand out above
    // it.
    EXPECT_LE(largest_step, smooth * 1.05 + 2);
    EXPECT_EQ(HostAudioStatus(buffer), kHost_audio_playing | kHost_audio_looping);
}

// Neighbours a whole range apart, at every fraction between them: the
// interpolation runs straight from one to the other.
TEST_F(HostAudioTest, NeighboursAtTheExtremesInterpolateAtEveryFraction) {
    struct {
        const char* what;
        tHost_audio_format format;
        std::string bytes;
        int32_t first[2], second[2];  // the two frames as 16-bit values
    } cases[] = {
        {"16-bit stereo", {2, 16, kRate}, Samples16({-32768, 32767, 32767, -32768}), {-32768, 32767}, {32767, -32768}},
        {"8-bit mono", {1, 8, kRate}, std::string("\x00\xff", 2), {-32768, -32768}, {32512, 32512}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made in the mixer directly, because the test needs the voice itself to set its step.
        int handle = HostMixerCreate(&c.format, c.bytes.data(), c.bytes.size());
        ASSERT_NE(handle, 0);
        tHost_voice* voice = HostMixerVoice(handle);
        // Set after creation, which computes a step of its own. Output frame i then sits at
        // fraction i exactly, a speed too slow for any whole frequency to give.
        voice->step = uint64_t(1) << 16;  // one fraction step per output frame
        voice->playing = 1;
        // Enough to visit each 16-bit fraction once. It also takes 128 chunks of the mixer, so the
        // position has to carry over between them.
        const size_t frames = 65536;
        std::vector<int16_t> out(frames * 2);
        HostMixerMix(out.data(), frames);
        int wrong = 0;
        // Stops after a handful of failures rather than reporting thousands.
        for (size_t i = 0; i < frames && wrong < 5; i++) {
            for (int side = 0; side < 2; side++) {
                int64_t a = c.first[side], b = c.second[side];
                // Halfway, at i = 32768, the 16-bit left side gives -32768 + (65535 * 32768 >> 16)
                // = -1. The shift rounds down for falling pairs too, as the mixer's does.
                int64_t expected = a + (((b - a) * int64_t(i)) >> 16);
                if (out[i * 2 + side] != expected) {
                    ADD_FAILURE() << "fraction " << i << " side " << side << ": " << out[i * 2 + side] << " not "
                                  << expected;
                    wrong++;
                }
            }
        }
        // Left playing, it would be summed into the next case.
        HostMixerDestroy(handle);
    }
}

TEST_F(HostAudioTest, AOneShotPlaysToItsEndThenStopsAtTheStart) {
    std::vector<int16_t> tone(kRate / 10, 1000);
    int buffer = Buffer(tone, kRate);
    HostAudioPlay(buffer, 0);
    EXPECT_EQ(HostAudioStatus(buffer), kHost_audio_playing);
    HostSleep(50);
    // Positions are in bytes: half of the tenth of a second has played, kRate / 20 frames of two
    // bytes each.
    EXPECT_NEAR(static_cast<double>(HostAudioGetPosition(buffer)), kRate / 20 * 2, 4);
    std::vector<int16_t> out = Listen(200);
    EXPECT_EQ(HostAudioStatus(buffer), 0);
    EXPECT_EQ(HostAudioGetPosition(buffer), 0u);
    size_t heard = 0;
    for (size_t i = 0; i < out.size() / 2; i++) heard += out[i * 2] == 1000;
    // The first 50 ms went by before Listen, so only the second half of the buffer is heard.
    EXPECT_NEAR(static_cast<double>(heard), kRate / 20, 2);
    // Played again it starts where it stands.
    HostAudioSetPosition(buffer, tone.size() * 2 - 200);
    HostAudioPlay(buffer, 0);
    out = Listen(100);
    heard = 0;
    for (size_t i = 0; i < out.size() / 2; i++) heard += out[i * 2] == 1000;
    // The position was set 200 bytes before the end, which is 100 mono frames. At the buffer's own
    // rate each comes out once, so the count is exact.
    EXPECT_EQ(heard, 100u);
}

TEST_F(HostAudioTest, FormatsAndLimits) {
    // 8-bit unsigned stereo: left high, right low.
    std::vector<uint8_t> eight = {255, 0, 255, 0, 255, 0, 255, 0};
    tHost_audio_format format = {2, 8, kRate};
    int buffer = HostAudioCreateBuffer(&format, eight.data(), eight.size());
    ASSERT_NE(buffer, 0);
    HostAudioPlay(buffer, 1);
    std::vector<int16_t> out = Listen(10);
    // Index 20 is the left side of frame 10. The 8-bit extremes 255 and 0 become 32512 and -32768.
    EXPECT_EQ(out[20], 127 * 256);
    EXPECT_EQ(out[21], -128 * 256);
    HostAudioDestroyBuffer(buffer);
    // A destroyed handle reports no status and refuses to play.
    EXPECT_EQ(HostAudioStatus(buffer), 0);
    EXPECT_EQ(HostAudioPlay(buffer, 0), 0);
    // Formats the mixer does not play.
    tHost_audio_format bad[] = {{3, 16, kRate}, {1, 24, kRate}, {1, 16, 0}, {0, 8, kRate}};
    // The data is valid in each case, so the format alone causes the refusal.
    for (const tHost_audio_format& f : bad) EXPECT_EQ(HostAudioCreateBuffer(&f, eight.data(), eight.size()), 0);
    // Frequencies above the top are played at it.
    buffer = Buffer(std::vector<int16_t>(kRate * 10, 1), kRate);
    // The buffer holds ten seconds so that it cannot run out during the measurement.
    HostAudioSetFrequency(buffer, 120000);
    HostAudioPlay(buffer, 0);
    HostSleep(100);
    // 10000 frames in 100 ms is 100000 a second; without the limit it would be 12000 frames.
    EXPECT_NEAR(static_cast<double>(HostAudioGetPosition(buffer)) / 2, 10000.0, 50.0);
    // Closing ends the buffers, and none can be created until the output opens again.
    HostAudioClose();
    EXPECT_EQ(HostAudioStatus(buffer), 0);
    EXPECT_EQ(HostAudioCreateBuffer(&format, eight.data(), eight.size()), 0);
}

TEST_F(HostAudioTest, BadWaveImagesAreRefused) {
    std::string fmt = Chunk("fmt ", FmtBody(1, 16, 11025));
    std::string data = Chunk("data", Samples16({1, 2, 3, 4}));
    std::string good = Riff(fmt + data);
    tHost_wave wave;
    // The unaltered image has to read first, or the refusals below would prove nothing.
    ASSERT_EQ(HostAudioParseWave(good.data(), good.size(), &wave), 1);
    EXPECT_EQ(wave.bytes, 8u);
    EXPECT_EQ(wave.format.rate, 11025);
    // data before fmt, and chunks the walk passes over.
    std::string odd = Riff(Chunk("LIST", "abc") + data + fmt);
    // The three-byte LIST body makes the walk honour RIFF's rule that chunks start on even
    // offsets.
    ASSERT_EQ(HostAudioParseWave(odd.data(), odd.size(), &wave), 1);
    EXPECT_EQ(wave.data[0], 1);

    std::string riff_past = good;
    // Byte 4 is the low byte of the RIFF size, so the header now claims two bytes more than the
    // image has.
    riff_past[4] = static_cast<char>(riff_past[4] + 2);
    // The data chunk claims 255 bytes and two follow. The length 4 is given because the size field
    // contains zero bytes, which would end a plain literal.
    std::string chunk_past = Riff(fmt + "data" + std::string("\xff\x00\x00\x00", 4) + "ab");
    // 14 bytes stop just before the bits-per-sample field.
    std::string short_fmt = Riff(Chunk("fmt ", FmtBody(1, 16, 11025).substr(0, 14)) + data);
    // Pairs an extensible header with the good data chunk, so that a refusal can come from the
    // header alone.
    auto extensible = [&data](int channels, int bits, int subformat, const std::string& guid_tail = kPcmGuidTail) {
        return Riff(Chunk("fmt ", ExtensibleFmtBody(channels, bits, 48000, subformat, guid_tail)) + data);
    };
    // The extensible tag with an extension size of 0: the subformat that would name the sample
    // type is absent.
    std::string cb_size_0 = FmtBody(1, 16, 11025, 0xFFFE) + std::string(2, '\0');
    // Each image goes wrong in one respect, and the reason has to name that one. The tag 0x1234 is
    // reported in decimal, as 4660.
    struct {
        const char* what;
        std::string image;
        const char* reason;  // a part of the refusal
    } cases[] = {
        {"empty", "", "not a RIFF WAVE file"},
        {"truncated", good.substr(0, good.size() - 3), "cut short"},
        {"not RIFF", "RIFX" + good.substr(4), "not a RIFF WAVE file"},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), "not a RIFF WAVE file"},
        {"RIFF size past the file", riff_past, "cut short"},
        {"chunk size past the end", chunk_past, "a chunk runs past the end"},
        {"fmt under 16 bytes", short_fmt, "fmt chunk under 16 bytes"},
        {"no data", Riff(fmt), "no data chunk"},
        {"no fmt", Riff(data), "no fmt chunk"},
        {"compressed", Riff(Chunk("fmt ", FmtBody(1, 16, 11025, 2)) + data), "MS ADPCM samples"},
        {"A-law", Riff(Chunk("fmt ", FmtBody(1, 8, 8000, 6)) + data), "A-law samples"},
        {"mu-law", Riff(Chunk("fmt ", FmtBody(1, 8, 8000, 7)) + data), "mu-law samples"},
        {"an unknown tag", Riff(Chunk("fmt ", FmtBody(1, 16, 8000, 0x1234)) + data), "format tag 4660"},
        {"24-bit", Riff(Chunk("fmt ", FmtBody(1, 24, 11025)) + data), "24-bit samples"},
        {"three channels", Riff(Chunk("fmt ", FmtBody(3, 16, 11025)) + data), "3 channels"},
        {"rate 0", Riff(Chunk("fmt ", FmtBody(1, 16, 0)) + data), "sample rate of 0 Hz"},
        {"extensible float", extensible(1, 32, 3), "floating-point samples"},
        {"extensible 24-bit", extensible(2, 24, 1), "24-bit samples"},
        {"extensible six channels", extensible(6, 16, 1), "6 channels"},
        {"extensible mu-law", extensible(1, 8, 7), "mu-law samples"},
        {"extensible of another GUID", extensible(1, 16, 1, std::string(14, 'x')), "unknown subformat"},
        {"extensible without its extension", Riff(Chunk("fmt ", cb_size_0) + data), "40 needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of exactly the image's bytes, so a read past it is caught.
        std::vector<char> exact(c.image.begin(), c.image.end());
        // The same wave is used for all cases, so each refusal has to replace the text of the one
        // before.
        EXPECT_EQ(HostAudioParseWave(exact.data(), exact.size(), &wave), 0);
        EXPECT_NE(std::string(wave.refusal).find(c.reason), std::string::npos) << wave.refusal;
    }
}

// PCM in an extensible header, and sizes left unknown by a writer on a pipe.
TEST_F(HostAudioTest, ExtensibleAndStreamedWavesRead) {
    std::string samples = Samples16({100, -100, 200, -200, 300, -300});
    // Sizes of 0xFFFFFFFF cannot be taken literally; the samples run to the end of the image. That
    // leaves 13 bytes, which is three 4-byte frames and one byte over.
    std::string streamed = "RIFF\xff\xff\xff\xffWAVE" + Chunk("fmt ", FmtBody(2, 16, 44100)) + "data\xff\xff\xff\xff" +
                           samples + "\x07";  // half a frame at the end
    struct {
        const char* what;
        std::string image;
        tHost_audio_format format;
        size_t frames;
    } cases[] = {
        {"extensible 16-bit stereo at 96 kHz",
         Riff(Chunk("fmt ", ExtensibleFmtBody(2, 16, 96000, 1)) + Chunk("data", samples)),
         {2, 16, 96000},
         3},
        {"extensible 8-bit mono",
         Riff(Chunk("fmt ", ExtensibleFmtBody(1, 8, 8000, 1)) + Chunk("data", "\x80\x90")),
         {1, 8, 8000},
         2},
        {"streamed: RIFF and data sizes unknown", streamed, {2, 16, 44100}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> exact(c.image.begin(), c.image.end());
        tHost_wave wave;
        ASSERT_EQ(HostAudioParseWave(exact.data(), exact.size(), &wave), 1) << wave.refusal;
        EXPECT_EQ(wave.format.channels, c.format.channels);
        EXPECT_EQ(wave.format.bits, c.format.bits);
        EXPECT_EQ(wave.format.rate, c.format.rate);
        size_t frame_bytes = size_t(c.format.channels * c.format.bits / 8);
        // The division drops a partial frame, so the count holds whether or not the reader trims
        // the odd byte.
        EXPECT_EQ(wave.bytes / frame_bytes, c.frames);
        // The samples are read in place, so the image must outlive the wave, and the range must
        // not pass its end.
        EXPECT_LE(wave.data + wave.bytes, reinterpret_cast<const uint8_t*>(exact.data()) + exact.size());
        // What the reader accepts, the mixer has to accept too.
        int buffer = HostAudioCreateBuffer(&wave.format, wave.data, wave.bytes);
        EXPECT_NE(buffer, 0);
        HostAudioDestroyBuffer(buffer);
    }
}

TEST_F(HostAudioTest, TheMixIsWrittenAsAWaveFileAtTheEnd) {
    TempFolder folder;
    std::string path = folder.Path("mix.wav");
    setenv("RUCKSTORM_AUDIO_WAV", path.c_str(), 1);
    // The file is named as the output opens.
    HostAudioClose();
    ASSERT_EQ(HostAudioOpen(), 1);
    int buffer = Buffer(std::vector<int16_t>(kRate, 1234), kRate);
    HostAudioPlay(buffer, 0);
    HostSleep(500);
    // The sizes in the header are written on closing, so the file can be parsed only after this.
    HostAudioClose();
    unsetenv("RUCKSTORM_AUDIO_WAV");
    std::ifstream in(path, std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tHost_wave wave;
    ASSERT_EQ(HostAudioParseWave(image.data(), image.size(), &wave), 1);
    EXPECT_EQ(wave.format.channels, 2);
    EXPECT_EQ(wave.format.rate, kRate);
    // Half a second of stereo at four bytes a frame, although the buffer played is mono and
    // longer.
    EXPECT_EQ(wave.bytes, size_t(kRate / 2 * 4));
    // The low byte comes first. The very first frame already carries the sample at full gain.
    EXPECT_EQ(wave.data[0] | wave.data[1] << 8, 1234);
    // Muted, no device opens.
    setenv("RUCKSTORM_MUTE", "1", 1);
    // The value decides, not the variable's presence: 1 refuses to open and 0 opens as usual.
    EXPECT_EQ(HostAudioOpen(), 0);
    setenv("RUCKSTORM_MUTE", "0", 1);
    EXPECT_EQ(HostAudioOpen(), 1);
    unsetenv("RUCKSTORM_MUTE");
}

// Returns the whole file as bytes, or an empty string if it cannot be opened. One test uses it
// while the mix is still being written.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A headless run keeps no mix in memory: its WAV file takes each frame as
// it is mixed, the whole run's, also what was mixed before tests asked to
// keep it.
TEST_F(HostAudioTest, WithoutKeepingTheMixGoesToTheWaveFileAsItIsMixed) {
    TempFolder folder;
    std::string path = folder.Path("run.wav");
    setenv("RUCKSTORM_AUDIO_WAV", path.c_str(), 1);
    HostAudioClose();
    // Called while closed, so there is nothing to catch up and the new run starts without keeping.
    HostAudioNullKeepOutput(0);
    ASSERT_EQ(HostAudioOpen(), 1);
    std::vector<int16_t> ramp(kRate);
    // Neighbouring samples differ by 7, wrapping at 16 bits, so a lost or shifted frame shows up
    // in the comparison.
    for (size_t i = 0; i < ramp.size(); i++) ramp[i] = static_cast<int16_t>(i * 7 - 30000);
    // Looped, since the run lasts two and a half times the buffer's one second.
    HostAudioPlay(Buffer(ramp, kRate), 1);
    HostSleep(2000);
    // Starts at a value other than 0, so the check proves that the call stored a count.
    size_t frames = 99;
    HostAudioNullOutput(&frames);
    EXPECT_EQ(frames, 0u) << "nothing kept";
    // Written while mixing, but for what the file's buffer still holds.
    EXPECT_GT(FileText(path).size(), kHost_wave_header_bytes + size_t(kRate * 19 / 10) * 4);
    // Mixes up to the present before it starts keeping, so what is kept begins exactly at two
    // seconds.
    HostAudioNullKeepOutput(1);
    HostSleep(500);
    const int16_t* kept = HostAudioNullOutput(&frames);
    ASSERT_EQ(frames, size_t(kRate / 2));
    // Copied, because the pointer leads into the backend's own storage, which later mixing may
    // move.
    std::vector<int16_t> tail(kept, kept + frames * 2);
    HostAudioClose();
    unsetenv("RUCKSTORM_AUDIO_WAV");
    std::string image = FileText(path);
    tHost_wave wave;
    ASSERT_EQ(HostAudioParseWave(image.data(), image.size(), &wave), 1);
    ASSERT_EQ(wave.bytes, size_t(kRate * 5 / 2) * 4);
    // The kept half second must equal the end of the file, so it is compared from that far before
    // the last byte.
    const uint8_t* last = wave.data + wave.bytes - tail.size() * 2;
    for (size_t i = 0; i < tail.size(); i++) {
        ASSERT_EQ(static_cast<int16_t>(last[i * 2] | last[i * 2 + 1] << 8), tail[i]) << "sample " << i;
    }
    // Bytes 2 and 3 are the right side of frame 0, where the ramp starts at -30000.
    EXPECT_EQ(static_cast<int16_t>(wave.data[2] | wave.data[3] << 8), -30000) << "the run's first frame";
}

TEST_F(HostAudioTest, AWaveFileThatCannotBeWrittenIsLeftNowhere) {
    TempFolder folder;
    // The folder "missing" does not exist, so the file cannot be created.
    std::string path = folder.Path("missing/run.wav");
    setenv("RUCKSTORM_AUDIO_WAV", path.c_str(), 1);
    HostAudioClose();
    // A path that cannot be written does not stop the output from opening.
    ASSERT_EQ(HostAudioOpen(), 1);
    HostSleep(200);
    // Capture starts here because the failure is reported on closing.
    testing::internal::CaptureStderr();
    HostAudioClose();
    std::string said = testing::internal::GetCapturedStderr();
    unsetenv("RUCKSTORM_AUDIO_WAV");
    EXPECT_NE(said.find("cannot write the audio file " + path), std::string::npos) << said;
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(HostAudioTest, TheCdFolderPlaysItsTracksInTurn) {
    TempFolder folder;
    setenv("RUCKSTORM_CD_DIR", folder.path().c_str(), 1);
    // A folder without tracks counts as a drive without a disc.
    EXPECT_EQ(HostCdTrackCount(), 0);
    EXPECT_EQ(HostCdMode(), eHost_cd_no_disc);
    EXPECT_EQ(HostCdPlay(1, 0), 0);
    for (int track = 1; track <= 3; track++) {
        // Each track lasts 100 ms at a constant level of 100 times its number, so one sample tells
        // which is playing.
        std::vector<int16_t> samples(kRate / 10, static_cast<int16_t>(track * 100));
        folder.Write("track0" + std::to_string(track) + ".wav", Wave16(1, kRate, samples));
    }
    folder.Write("TRACK05.WAV", Wave16(1, kRate, {1}));  // after a gap: not on the disc
    // Counting stops at the first number not found: with no track 4, track 5 is left out.
    EXPECT_EQ(HostCdTrackCount(), 3);
    // Track 2 to the end: 2, then 3 when the mode is asked, then stopped.
    ASSERT_EQ(HostCdPlay(2, 0), 1);
    EXPECT_EQ(HostCdCurrentTrack(), 2);
    std::vector<int16_t> out = Listen(50);
    // Index 100 is the left side of frame 50, well inside the part just heard.
    EXPECT_EQ(out[100], 200);
    HostSleep(100);
    // Must come before the track is asked for: track 2 has run out, and this call is what starts
    // track 3.
    EXPECT_EQ(HostCdMode(), eHost_cd_playing);
    EXPECT_EQ(HostCdCurrentTrack(), 3);
    out = Listen(50);
    EXPECT_EQ(out[100], 300);
    HostCdPause();
    EXPECT_EQ(HostCdMode(), eHost_cd_paused);
    HostCdResume();
    // About 50 ms of track 3 were left at the pause, so this passes its end, and no track follows.
    HostSleep(100);
    EXPECT_EQ(HostCdMode(), eHost_cd_stopped);
    // One track only.
    ASSERT_EQ(HostCdPlay(1, 2), 1);
    // Longer than track 1, and the end given as 2 keeps track 2 from following.
    HostSleep(150);
    EXPECT_EQ(HostCdMode(), eHost_cd_stopped);
    // A bad track file does not play.
    folder.Write("track01.wav", "RIFF");
    EXPECT_EQ(HostCdPlay(1, 0), 0);
    EXPECT_EQ(HostCdMode(), eHost_cd_stopped);
}

TEST_F(HostAudioTest, ARefusedCdTrackIsReportedOnceWithItsReason) {
    TempFolder folder;
    setenv("RUCKSTORM_CD_DIR", folder.path().c_str(), 1);
    // One track is a sound WAVE file in a format that is not played, the other is no WAVE file at
    // all; both are reported once.
    folder.Write("TRACK01.WAV", Riff(Chunk("fmt ", FmtBody(2, 24, 44100)) + Chunk("data", std::string(12, '\0'))));
    folder.Write("TRACK02.WAV", "RIFF");
    testing::internal::CaptureStderr();
    // Repeated as a game loop would, mixing failed plays with mode queries, none of which may
    // print the reason again.
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(HostCdPlay(1, 0), 0);
        EXPECT_EQ(HostCdPlay(2, 0), 0);
        HostCdMode();
    }
    std::string printed = testing::internal::GetCapturedStderr();
    // Counts occurrences in the captured text. The space that ends "CD track 1 " keeps it from
    // matching a number such as 10.
    auto count = [&printed](const std::string& what) {
        size_t n = 0;
        for (size_t at = printed.find(what); at != std::string::npos; at = printed.find(what, at + 1)) n++;
        return n;
    };
    EXPECT_EQ(count("CD track 1 "), 1u) << printed;
    EXPECT_EQ(count("CD track 2 "), 1u) << printed;
    EXPECT_EQ(count("24-bit samples"), 1u) << printed;
    EXPECT_EQ(count("TRACK01.WAV"), 1u) << printed;
}

// The sdl half through SDL's disk driver: the file it writes holds what the
// null half mixes for the same calls.
TEST(HostAudioSdl, TheDiskDriverHearsWhatTheNullMixerMixes) {
    HostInit();
    HostNullResetForTests();
    TempFolder folder;
    std::string path = folder.Path("disk.raw");
    // SDL reads these as its audio starts, so they have to be set before the output opens.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    std::vector<int16_t> tone = Sine(700, 11025, 2205, 12000);
    // Makes the same calls for both halves. The gains are about 0.5 on the right and 0.09 on the
    // left, and the rate is uneven, so rounding and resampling are both exercised.
    auto play = [&] {
        tHost_audio_format format = {1, 16, 11025};
        int buffer = HostAudioCreateBuffer(&format, tone.data(), tone.size() * 2);
        HostAudioSetVolume(buffer, -600);
        HostAudioSetPan(buffer, 1500);
        HostAudioSetFrequency(buffer, 13000);
        HostAudioPlay(buffer, 0);
        return buffer;
    };
    ASSERT_EQ(HostAudioOpenWith(&kHost_audio_sdl), 1);
    int buffer = play();
    // SDL mixes on its own thread in real time, so this polls with SDL_Delay, for about ten
    // seconds at most, instead of moving the virtual clock.
    for (int i = 0; i < 5000 && HostAudioStatus(buffer) != 0; i++) SDL_Delay(2);
    // The device has to be closed before its file is read, so that it is complete.
    HostAudioClose();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    std::ifstream in(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> disk(raw.size() / 2);
    std::memcpy(disk.data(), raw.data(), disk.size() * 2);

    ASSERT_EQ(HostAudioOpen(), 1);
    buffer = play();
    HostSleep(500);
    size_t frames = 0;
    const int16_t* null_mix = HostAudioNullOutput(&frames);
    // Copied before closing, while the kept output is still there to read.
    std::vector<int16_t> mixed(null_mix, null_mix + frames * 2);
    HostAudioClose();

    // Finds where the sound begins, as the silence before it may differ in length between the two
    // runs. Rounding down to an even index lands on a left sample, so the sides stay matched even
    // if the quieter left starts with a zero.
    auto first_sound = [](const std::vector<int16_t>& v) {
        size_t i = 0;
        while (i < v.size() && v[i] == 0) i++;
        return i & ~size_t(1);
    };
    size_t d = first_sound(disk);
    size_t m = first_sound(mixed);
    ASSERT_LT(m, mixed.size());
    // Silence after the sound is cut off too, since the runs last for different times.
    size_t end = mixed.size();
    while (end > m && mixed[end - 1] == 0) end--;
    size_t length = end - m;
    // Counted in samples, not frames; it guards against a comparison of next to nothing.
    ASSERT_GT(length, size_t(3000));
    ASSERT_LE(d + length, disk.size());
    // Exact equality is possible because the position and gains do not depend on how many frames
    // each half asks for at a time.
    for (size_t i = 0; i < length; i++) ASSERT_EQ(disk[d + i], mixed[m + i]) << "sample " << i;
}

}  // namespace
