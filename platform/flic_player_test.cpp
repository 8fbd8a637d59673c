// Tests of the flic decoder: every chunk kind the writer makes played back
// into 8-bit and 16-bit pixelmaps, the header rules, and bad files.
#include <fstream>

#include "platform/flic_player.h"
#include "platform/flic_writer.h"
#include "platform/media_test_support.h"
#include "platform/memory.h"
#include "platform/pixelmap_fonts.h"
#include "platform/platform_test_support.h"

namespace {

// Checks the flic player by writing small animations in memory, playing them into pixelmaps and
// comparing the result with the pictures and palettes they were written from. Generated colours
// and pictures go through WriteFlic, then StartFlic sets up a tFlic and each DoFlicFrame call
// decodes one frame into the destination. Malformed streams, which the writer does not make, are
// put together from raw sub-chunks by SubChunk and OneFrameFlic. The palette, the transparency
// switch and the streaming switch belong to the player and not to one flic, so they carry over
// between flics, and the fixture resets the flic state after each test.
std::vector<uint32_t> RampPalette(uint32_t tint) {
    std::vector<uint32_t> palette(256);
    for (int i = 0; i < 256; i++) {
        palette[i] = (((uint32_t)i << 16) | ((uint32_t)(255 - i) << 8) | (uint32_t)(i / 2)) ^ tint;
    }
    return palette;
}

// A picture with long runs, single pixels and a band that moves with k, so
// that deltas skip lines and columns, repeat and copy.
std::vector<uint8_t> Picture(int width, int height, int k) {
    std::vector<uint8_t> pixels((size_t)width * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // The background starts at 1 and goes up by one every three rows, so a picture holds
            // no colour 0. That keeps it distinct from a black frame and from colours that
            // transparency would leave out.
            uint8_t v = (uint8_t)(1 + y / 3);
            if (y >= 2 + k && y < 6 + k && x >= 3 && x < width - 2) {
                // For k = 0 the columns that are multiples of 7 get 90 and the others cycle
                // through 40, 41 and 42. Neighbours in the band therefore always differ, which
                // forces copies, while the flat background gives repeats.
                v = (uint8_t)((x * 5 + k * 11) % 7 == 0 ? 90 + k : 40 + (x + k) % 3);
            }
            // The last column changes on its own rows. With an odd width it belongs to no pixel
            // pair, so a word delta has to carry it separately.
            if (x == width - 1 && y % 4 == k % 4) {
                v = (uint8_t)(150 + k);
            }
            pixels[(size_t)y * width + x] = v;
        }
    }
    return pixels;
}

// Owns the pixelmap from construction to destruction. It has no copy handling, so a copied
// instance would free the same pixelmap twice.
struct tPixels8 {
    br_pixelmap* pm;
    explicit tPixels8(int width, int height, br_uint8 type = BR_PMT_INDEX_8) {
        pm = BrPixelmapAllocate(type, width, height, nullptr, 0);
    }
    ~tPixels8() { BrPixelmapFree(pm); }
    // Gives the raw pixel value: a palette index in an 8-bit map, the packed colour in a 16-bit
    // one.
    uint32_t At(int x, int y) const { return BrPixelmapPixelGet(pm, x, y); }
};

class FlicTest : public MediaTest {
  protected:
    // The flic state is reset while the base fixture is still set up, and only then does the base
    // tear itself down.
    void TearDown() override {
        ResetFlicsForTests();
        InitFontTable();
        MediaTest::TearDown();
    }
    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        // An output stream does not create folders, so the parent (ANIM, for instance) has to
        // exist before the file is opened.
        std::filesystem::create_directories(std::filesystem::path(Data(relative)).parent_path());
        // Binary mode matters on Windows, where text mode would add a byte before each byte of
        // value 10 and shift every later chunk.
        std::ofstream out(Data(relative), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
    // Expects the flic's rectangle at (x, y) of pm to hold pixels.
    static void ExpectPixels(const br_pixelmap* pm, int x, int y, int width, int height,
                             const std::vector<uint8_t>& pixels, const std::string& what) {
        for (int row = 0; row < height; row++) {
            for (int column = 0; column < width; column++) {
                // A fatal assertion leaves this helper but not the test that called it, so a wrong
                // frame gives one message and the caller goes on with the next frame.
                ASSERT_EQ(BrPixelmapPixelGet(pm, x + column, y + row), pixels[(size_t)row * width + column])
                    << what << " at " << column << "," << row;
            }
        }
    }
};

struct tKind_case {
    tFlic_pixels_kind kind;
    bool flc;
    int width;
};

TEST_F(FlicTest, EveryPixelChunkKindPlaysBackTheFramesWritten) {
    // Odd widths sit beside even ones for the byte and word deltas. At width 21 the word delta has
    // ten pairs and a single last pixel in each row.
    const tKind_case cases[] = {
        {eFlic_pixels_byte_run, false, 20},  {eFlic_pixels_literal, false, 21},   {eFlic_pixels_byte_delta, false, 20},
        {eFlic_pixels_byte_delta, true, 19}, {eFlic_pixels_word_delta, true, 20}, {eFlic_pixels_word_delta, true, 21},
        {eFlic_pixels_black, false, 18},     {eFlic_pixels_none, true, 18},
    };
    for (const tKind_case& c : cases) {
        const int height = 14;
        tFlic_write_spec spec;
        spec.width = c.width;
        spec.height = height;
        spec.flc = c.flc;
        for (int k = 0; k < 5; k++) {
            tFlic_write_frame frame;
            // The first frame is a full picture whatever the kind, because a delta or an empty
            // frame needs known pixels beneath it.
            frame.kind = k == 0 ? eFlic_pixels_byte_run : c.kind;
            // These pixels are also what playback is compared with, so they must be what the
            // screen shows and not just what is encoded: zeros after a black chunk, and the first
            // picture again when a frame has no pixel chunk.
            frame.pixels = c.kind == eFlic_pixels_black && k > 0  ? std::vector<uint8_t>((size_t)c.width * height, 0)
                           : c.kind == eFlic_pixels_none && k > 0 ? Picture(c.width, height, 0)
                                                                  : Picture(c.width, height, k);
            if (k == 0) {
                frame.palette = RampPalette(0);
            }
            spec.frames.push_back(frame);
        }
        std::vector<uint8_t> bytes = WriteFlic(spec);
        ASSERT_FALSE(bytes.empty());
        tPixels8 dest(40, 30);
        // Colour 7 does not occur in these pictures, whose background only reaches 1 + 13 / 3 = 5,
        // so a 7 marks a pixel that was not written.
        BrPixelmapFill(dest.pm, 7);
        tFlic flic;
        ASSERT_EQ(StartFlic("TEST.FLI", 3, &flic, bytes.data(), (uint32_t)bytes.size(), dest.pm, 5, 4, 0), 0);
        EXPECT_EQ(flic.frame_count, 5);
        for (int k = 0; k < 5; k++) {
            // The call that decodes the last frame is the one that returns 1; no further call is
            // needed to learn that the flic has ended.
            EXPECT_EQ(DoFlicFrame(&flic), k == 4 ? 1 : 0);
            ExpectPixels(dest.pm, 5, 4, c.width, height, spec.frames[k].pixels,
                         "kind " + std::to_string(c.kind) + " frame " + std::to_string(k));
        }
        EXPECT_EQ(flic.broken, 0);
        EXPECT_EQ(dest.At(4, 4), 7u);  // nothing written beside the flic
        // This is the pixel just right of the flic's last row. At width 20 it is (25, 17), where a
        // row running one pixel too far would show.
        EXPECT_EQ(dest.At(5 + c.width, 4 + height - 1), 7u);
        EndFlic(&flic);
    }
}

TEST_F(FlicTest, SixteenBitDestinationsTakeTheFlicPaletteColours) {
    tFlic_write_spec spec;
    spec.width = 8;
    spec.height = 6;
    for (int k = 0; k < 2; k++) {
        tFlic_write_frame frame;
        frame.pixels = Picture(8, 6, k);
        // Whole frames: a pixel drawn before a palette change keeps its colour.
        frame.kind = k == 0 ? eFlic_pixels_byte_run : eFlic_pixels_literal;
        // The second palette differs from the first in every entry, since the tint is applied by
        // exclusive or. A frame drawn in stale colours therefore cannot pass unless the packed
        // 16-bit values happen to coincide.
        frame.palette = RampPalette(k == 0 ? 0 : 0x102030);
        spec.frames.push_back(frame);
    }
    std::vector<uint8_t> bytes = WriteFlic(spec);
    tPixels8 dest(8, 6, BR_PMT_RGB_565);
    tFlic flic;
    ASSERT_EQ(StartFlic("T.FLI", 0, &flic, bytes.data(), (uint32_t)bytes.size(), dest.pm, 0, 0, 0), 0);
    for (int k = 0; k < 2; k++) {
        DoFlicFrame(&flic);
        for (int i = 0; i < 48; i++) {
            // The expected value goes from pixel to palette entry to packed colour. Colour 1 of
            // the first palette is 0x01FE00, split into red 1, green 254 and blue 0 before
            // PackPixelColour fits it to the map's format.
            uint32_t e = spec.frames[k].palette[spec.frames[k].pixels[i]];
            // Entry 0 is made black when a range from 0 reaches the screen.
            if (spec.frames[k].pixels[i] == 0) e = 0;
            ASSERT_EQ(dest.At(i % 8, i / 8), PackPixelColour(dest.pm, (e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF, 255))
                << k << " " << i;
        }
    }
}

// Two flics of their own colours played in turn into 16-bit pictures (as
// the sky and a funk are, their colours not passed on, or passed on): the
// frames of each, those after its only colour chunk too, are in its own
// colours, whichever flic's colours came last.
TEST_F(FlicTest, EachFlicsSixteenBitFramesTakeItsOwnColours) {
    for (bool changes_off : {true, false}) {
        SCOPED_TRACE(changes_off ? "palette changes off" : "palette changes on");
        tFlic_write_spec specs[2];
        for (int f = 0; f < 2; f++) {
            specs[f].width = 8;
            specs[f].height = 6;
            for (int k = 0; k < 3; k++) {
                tFlic_write_frame frame(Picture(8, 6, k), k == 0 ? eFlic_pixels_byte_run : eFlic_pixels_byte_delta);
                // Only the first frame carries colours, so the two delta frames depend on what the
                // flic remembers from it.
                if (k == 0) {
                    frame.palette = RampPalette(f == 0 ? 0 : 0xC0FFEE);
                }
                specs[f].frames.push_back(frame);
            }
        }
        std::vector<uint8_t> bytes[2] = {WriteFlic(specs[0]), WriteFlic(specs[1])};
        // The elements are constructed in place under the C++17 rules for temporaries, so no
        // tPixels8 is copied and each pixelmap is freed once.
        tPixels8 dest[2] = {tPixels8(8, 6, BR_PMT_RGB_565), tPixels8(8, 6, BR_PMT_RGB_565)};
        tFlic flics[2];
        for (int f = 0; f < 2; f++) {
            ASSERT_EQ(StartFlic(f == 0 ? "A.FLI" : "B.FLI", 0, &flics[f], bytes[f].data(), (uint32_t)bytes[f].size(),
                                dest[f].pm, 0, 0, 0),
                      0);
        }
        if (changes_off) {
            DisableFlicPaletteChanges();
        }
        for (int k = 0; k < 3; k++) {
            // The flics take turns frame by frame. When the first one decodes its second frame,
            // the last colour chunk read was the other flic's, which is the situation that would
            // mix up their colours.
            for (int f = 0; f < 2; f++) {
                DoFlicFrame(&flics[f]);
                const tFlic_write_frame& frame = specs[f].frames[k];
                for (int i = 0; i < 48; i++) {
                    // The lookup uses frame 0's palette for every k, as the later frames have none
                    // of their own.
                    uint32_t e = specs[f].frames[0].palette[frame.pixels[i]];
                    ASSERT_EQ(dest[f].At(i % 8, i / 8),
                              PackPixelColour(dest[f].pm, (e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF, 255))
                        << "flic " << f << " frame " << k << " pixel " << i;
                }
            }
        }
        // The switch outlives the flics, so it is put back before the next pass and before
        // anything else is played.
        EnableFlicPaletteChanges();
        for (tFlic& flic : flics) {
            EndFlic(&flic);
        }
    }
}

TEST_F(FlicTest, ColourChunksOfBothLevelsFillTheFlicPalette) {
    for (int levels : {256, 64}) {
        tFlic_write_spec spec;
        spec.width = 4;
        spec.height = 2;
        tFlic_write_frame first, second;
        // Both frames hold the same flat picture because only the colours matter here; the flic is
        // started without a destination.
        first.pixels = second.pixels = std::vector<uint8_t>(8, 1);
        first.palette = RampPalette(0);
        // Two runs of changes: the second packet lands after the first
        // packet's colours plus its skip.
        second.palette = first.palette;
        // These changes make two packets. The first skips 10 entries and sets 2, which leaves the
        // index at 12, so the second has to skip 188 to reach entry 200.
        second.palette[10] = second.palette[11] = 0xFC0000;
        second.palette[200] = 0x00FC00;
        first.colour_levels = second.colour_levels = levels;
        second.kind = eFlic_pixels_none;
        spec.frames = {first, second};
        std::vector<uint8_t> bytes = WriteFlic(spec);
        tFlic flic;
        ASSERT_EQ(StartFlic("T.FLI", 0, &flic, bytes.data(), (uint32_t)bytes.size(), nullptr, 0, 0, 0), 0);
        // With 64 levels a channel keeps its upper six bits, so the expected colours lose the
        // lower two. The changed entries use 0xFC, which comes through both forms unaltered.
        uint32_t mask = levels == 64 ? 0xFCFCFC : 0xFFFFFF;
        // The pointer is taken once, before any frame is decoded, so the colour chunks must update
        // these entries in place.
        const uint32_t* entries = static_cast<const uint32_t*>(FlicPalette()->pixels);
        DoFlicFrame(&flic);
        // Entry 0 is left out because it can be forced to black on its way to the screen, while
        // the ramp has 0x00FF00 there.
        for (int i = 1; i < 256; i++) {
            ASSERT_EQ(entries[i], first.palette[i] & mask) << levels << " " << i;
        }
        DoFlicFrame(&flic);
        // Entries 9, 12 and 201 border the changed ones and show that neither packet began early
        // or ran on.
        EXPECT_EQ(entries[9], first.palette[9] & mask);
        EXPECT_EQ(entries[10], 0xFC0000u);
        EXPECT_EQ(entries[11], 0xFC0000u);
        EXPECT_EQ(entries[12], first.palette[12] & mask);
        EXPECT_EQ(entries[200], 0x00FC00u);
        EXPECT_EQ(entries[201], first.palette[201] & mask);
    }
}

TEST_F(FlicTest, TransparencyLeavesColourZeroUnwritten) {
    tFlic_write_spec spec;
    spec.width = 12;
    spec.height = 3;
    tFlic_write_frame first, second;
    first.pixels = std::vector<uint8_t>(36, 5);
    second.pixels = first.pixels;
    // The writer turns this row into a skip of 2 with six repeats of 0, then a copy of the two
    // pixels 5 and 33. The player has to move six columns on even though it writes none of them,
    // or the 33 would not land in column 9.
    for (int x = 2; x < 8; x++) second.pixels[12 + x] = 0;  // a run of 0
    second.pixels[12 + 9] = 33;                             // the packet after it
    second.kind = eFlic_pixels_byte_delta;
    spec.frames = {first, second};
    std::vector<uint8_t> bytes = WriteFlic(spec);
    tPixels8 dest(12, 3);
    BrPixelmapFill(dest.pm, 70);
    SetFlicTransparency();
    tFlic flic;
    ASSERT_EQ(StartFlic("T.FLI", 0, &flic, bytes.data(), (uint32_t)bytes.size(), dest.pm, 0, 0, 0), 0);
    DoFlicFrame(&flic);
    DoFlicFrame(&flic);
    for (int x = 2; x < 8; x++) EXPECT_EQ(dest.At(x, 1), 5u) << x;
    EXPECT_EQ(dest.At(9, 1), 33u);
    // Transparency is a switch of the player and not of the flic, so it would also apply to
    // whatever is played next.
    ClearFlicTransparency();
}

TEST_F(FlicTest, FramePeriodsComeFromTheSpeedOrTheRate) {
    // A speed of 5 means 70 ms in an FLI, 14 ms for each unit, but 5 ms in an FLC, which stores
    // milliseconds. A rate of 20 gives 1000 / 20 = 50 ms and overrides the speed of either type.
    struct {
        bool flc;
        int speed;
        int rate;
        int period;
    } cases[] = {{false, 5, 0, 70}, {true, 5, 0, 5}, {false, 5, 20, 50}, {true, 100, 20, 50}};
    for (const auto& c : cases) {
        tFlic_write_spec spec;
        spec.width = spec.height = 4;
        spec.flc = c.flc;
        spec.speed = c.speed;
        spec.frames = {tFlic_write_frame{std::vector<uint8_t>(16, 1)}};
        std::vector<uint8_t> bytes = WriteFlic(spec);
        tFlic flic;
        ASSERT_EQ(StartFlic("T.FLI", 0, &flic, bytes.data(), (uint32_t)bytes.size(), nullptr, 0, 0, c.rate), 0);
        EXPECT_EQ(flic.frame_period, c.period);
    }
}

TEST_F(FlicTest, HeadersThatAreNoFlicOrUnplayableAreRefused) {
    tFlic_write_spec spec;
    spec.width = spec.height = 4;
    spec.frames = {tFlic_write_frame{std::vector<uint8_t>(16, 1)}};
    std::vector<uint8_t> good = WriteFlic(spec);
    tFlic flic;
    std::vector<uint8_t> other = good;
    // The type is stored low byte first at offset 4, so these bytes read as 0x3412, which is
    // neither flic type. That is an ordinary refusal with -1, unlike the fatal errors below.
    other[4] = 0x12;
    other[5] = 0x34;
    EXPECT_EQ(StartFlic("T.FLI", 0, &flic, other.data(), (uint32_t)other.size(), nullptr, 0, 0, 0), -1);
    EXPECT_EQ(StartFlic("T.FLI", 0, &flic, good.data(), 100, nullptr, 0, 0, 0), -1);  // shorter than a header
    std::vector<uint8_t> deep = good;
    // Offset 12 holds the bits per pixel. The type is still valid here, so the header is accepted
    // as a flic and fails on its depth.
    deep[12] = 16;
    EXPECT_EQ(
        FatalMessage([&] { StartFlic("DEEP.FLI", 0, &flic, deep.data(), (uint32_t)deep.size(), nullptr, 0, 0, 0); }),
        "The FLIC file 'DEEP.FLI' was not 8-bits deep");
    std::vector<uint8_t> still = good;
    // Offset 16 holds the speed. At zero there is nothing to derive a frame period from unless the
    // caller passes a rate, which is why the same bytes start normally with a rate of 10.
    still[16] = still[17] = 0;
    EXPECT_EQ(
        FatalMessage([&] { StartFlic("STILL.FLI", 0, &flic, still.data(), (uint32_t)still.size(), nullptr, 0, 0, 0); }),
        "Couldn't ascertain a frame-rate for FLIC file 'STILL.FLI'");
    EXPECT_EQ(StartFlic("STILL.FLI", 0, &flic, still.data(), (uint32_t)still.size(), nullptr, 0, 0, 10), 0);
}

TEST_F(FlicTest, PrefixAndStampChunksAreMovedPast) {
    tFlic_write_spec spec;
    spec.width = 6;
    spec.height = 4;
    spec.flc = true;
    spec.prefix_chunk = true;
    tFlic_write_frame frame{Picture(6, 4, 0)};
    frame.postage_stamp = true;
    frame.palette = RampPalette(0);
    spec.frames = {frame, tFlic_write_frame{Picture(6, 4, 1), eFlic_pixels_word_delta}};
    std::vector<uint8_t> bytes = WriteFlic(spec);
    tPixels8 dest(6, 4);
    tFlic flic;
    ASSERT_EQ(StartFlic("T.FLC", 0, &flic, bytes.data(), (uint32_t)bytes.size(), dest.pm, 0, 0, 0), 0);
    EXPECT_EQ(DoFlicFrame(&flic), 0);
    // One call has to pass the prefix chunk and decode a real frame. A count of 1 with the first
    // picture on screen shows that the prefix was not taken for a frame.
    EXPECT_EQ(flic.current_frame, 1);
    ExpectPixels(dest.pm, 0, 0, 6, 4, spec.frames[0].pixels, "first");
    EXPECT_EQ(DoFlicFrame(&flic), 1);
    ExpectPixels(dest.pm, 0, 0, 6, 4, spec.frames[1].pixels, "second");
}

TEST_F(FlicTest, CentringAndClippingToTheDestination) {
    tFlic_write_spec spec;
    spec.width = 10;
    spec.height = 6;
    spec.frames = {tFlic_write_frame{std::vector<uint8_t>(60, 9), eFlic_pixels_literal}};
    std::vector<uint8_t> bytes = WriteFlic(spec);
    tPixels8 big(30, 20);
    tFlic flic;
    ASSERT_EQ(StartFlic("T.FLI", 0, &flic, bytes.data(), (uint32_t)bytes.size(), big.pm, -1, -1, 0), 0);
    // Centring halves the space left over: (30 - 10) / 2 = 10 across and (20 - 6) / 2 = 7 down.
    EXPECT_EQ(flic.x, 10);
    EXPECT_EQ(flic.y, 7);
    // Placed over the right and bottom edges of a window into a larger
    // picture: only the window is written.
    tPixels8 whole(20, 12);
    BrPixelmapFill(whole.pm, 1);
    // The window shares the pixels of the larger picture, so a write that misses the clipping
    // lands in the surroundings and is seen there.
    br_pixelmap* window = BrPixelmapAllocateSub(whole.pm, 2, 2, 12, 8);
    ASSERT_EQ(StartFlic("T.FLI", 0, &flic, bytes.data(), (uint32_t)bytes.size(), window, 7, 5, 0), 0);
    DoFlicFrame(&flic);
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 20; x++) {
            // The flic starts at (2 + 7, 2 + 5) = (9, 7) in the whole picture and the window ends
            // before (14, 10), which leaves 5 of its 10 columns and 3 of its 6 rows.
            bool inside = x >= 9 && x < 14 && y >= 7 && y < 10;
            ASSERT_EQ(whole.At(x, y), inside ? 9u : 1u) << x << "," << y;
        }
    }
    BrPixelmapFree(window);
}

// Bytes of a one-frame flic whose frame holds the given sub-chunks.
std::vector<uint8_t> OneFrameFlic(int width, int height, const std::vector<std::vector<uint8_t>>& sub_chunks) {
    tFlic_write_spec spec;
    spec.width = width;
    spec.height = height;
    // A frame without a pixel kind is written as a bare 16-byte frame header, so the sub-chunks
    // can simply be appended after it.
    spec.frames = {tFlic_write_frame{std::vector<uint8_t>((size_t)width * height, 0), eFlic_pixels_none}};
    std::vector<uint8_t> bytes = WriteFlic(spec);
    size_t frame = kFlic_header_size;
    for (const auto& sub : sub_chunks) {
        bytes.insert(bytes.end(), sub.begin(), sub.end());
    }
    // The frame's size counts its header as well as the appended bytes, and the count of
    // sub-chunks sits 6 bytes into the frame. Only the low byte of the count is set, so at most
    // 255 sub-chunks can be given.
    uint32_t size = (uint32_t)(bytes.size() - frame);
    for (int i = 0; i < 4; i++) bytes[frame + i] = (uint8_t)(size >> (8 * i));
    bytes[frame + 6] = (uint8_t)sub_chunks.size();
    return bytes;
}

std::vector<uint8_t> SubChunk(int type, const std::vector<uint8_t>& data, int declared_extra = 0) {
    // declared_extra raises the size field without adding bytes: three data bytes with 5000 extra
    // declare 5009 where 9 are present. Unlike the writer, this adds no pad byte for odd data.
    uint32_t size = (uint32_t)(6 + data.size() + declared_extra);
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; i++) {
        out.push_back((uint8_t)(size >> (8 * i)));
    }
    out.push_back((uint8_t)type);
    out.push_back((uint8_t)(type >> 8));
    for (uint8_t byte : data) {
        out.push_back(byte);
    }
    return out;
}

TEST_F(FlicTest, RunsSkipsAndCountsThatLeaveTheFrameOrTheChunkStayInside) {
    const int width = 8, height = 4;
    // Signed count bytes run far past the row: 0x80 in a byte run copies 128 pixels, and 0x81 in a
    // byte delta repeats 127. The word 0xC000 is -16384, a skip of that many lines, and 0x3FFF
    // asks for 16383 packets when the data holds part of one.
    struct {
        const char* what;
        std::vector<std::vector<uint8_t>> subs;
    } cases[] = {
        // a byte run repeating 127 times on an 8-pixel row, and copying 128
        {"long byte run", {SubChunk(kFlic_byte_run, {2, 127, 3, 0x80, 1, 2, 3})}},
        // a byte delta starting below the frame, and columns skipped past it
        {"delta below", {SubChunk(kFlic_byte_delta, {200, 0, 5, 0, 1, 250, 0x81, 9})}},
        {"delta columns", {SubChunk(kFlic_byte_delta, {0, 0, 1, 0, 3, 6, 0x82, 9, 250, 4, 1, 2, 3, 4, 5, 0x88, 7})}},
        // a word delta whose skip words go far below, and huge packet counts
        {"word skips", {SubChunk(kFlic_word_delta, {3, 0, 0x00, 0xC0, 1, 0, 0, 1, 1, 2})}},
        {"word packets", {SubChunk(kFlic_word_delta, {1, 0, 0xFF, 0x3F, 4, 0x7F, 1, 2})}},
        // colours past entry 255
        {"colours", {SubChunk(kFlic_colour_256, {1, 0, 250, 20, 1, 2, 3})}},
        // a literal chunk shorter than the frame; a size past the frame
        {"short literal", {SubChunk(kFlic_literal, {1, 2, 3, 4, 5})}},
        {"sub-chunk too big", {SubChunk(kFlic_byte_run, {1, 1, 4}, 5000)}},
        {"sub-chunk too small", {{2, 0, 0, 0, 15, 0}}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = OneFrameFlic(width, height, c.subs);
        // The whole picture is two pixels larger than the window on every side, and that border
        // catches writes outside the frame.
        tPixels8 whole(width + 4, height + 4);
        BrPixelmapFill(whole.pm, 77);
        br_pixelmap* window = BrPixelmapAllocateSub(whole.pm, 2, 2, width, height);
        tFlic flic;
        ASSERT_EQ(StartFlic("BAD.FLI", 0, &flic, bytes.data(), (uint32_t)bytes.size(), window, 0, 0, 0), 0);
        EXPECT_EQ(DoFlicFrame(&flic), 1) << c.what;
        for (int y = 0; y < height + 4; y++) {
            for (int x = 0; x < width + 4; x++) {
                // Only the border is checked. What a malformed chunk leaves inside the window is
                // not laid down here.
                if (x < 2 || y < 2 || x >= width + 2 || y >= height + 2) {
                    ASSERT_EQ(whole.At(x, y), 77u) << c.what << " " << x << "," << y;
                }
            }
        }
        BrPixelmapFree(window);
    }
}

TEST_F(FlicTest, ASubChunkIsMovedPastByItsOwnSize) {
    // A byte run whose size holds 4 bytes it does not read, then a literal.
    std::vector<uint8_t> run = SubChunk(kFlic_byte_run, {1, 4, 3, 0, 0, 0, 0, 0});
    // The first four of the unread zeros would be taken for a sub-chunk size if decoding went on
    // from where the run stopped, and the literal would be lost.
    std::vector<uint8_t> literal = SubChunk(kFlic_literal, {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<uint8_t> bytes = OneFrameFlic(4, 2, {run, literal});
    tPixels8 dest(4, 2);
    tFlic flic;
    ASSERT_EQ(StartFlic("T.FLI", 0, &flic, bytes.data(), (uint32_t)bytes.size(), dest.pm, 0, 0, 0), 0);
    DoFlicFrame(&flic);
    ExpectPixels(dest.pm, 0, 0, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, "literal after the run");
}

// A sub-chunk cut short reads nothing of the bytes after it: were the run
// to read on, the pad byte and the next sub-chunk's size (2) would repeat
// colour 1 over two pixels of its second row.
TEST_F(FlicTest, ASubChunkCutShortReadsNothingAfterIt) {
    // The literal lays down known pixels first, so the second row still reads 5, 6, 7, 8 if the
    // cut run leaves it alone.
    std::vector<uint8_t> literal = SubChunk(kFlic_literal, {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<uint8_t> run = SubChunk(kFlic_byte_run, {1, 4, 3});  // the second row is missing
    run.push_back(1);                                                // the pad to an even offset
    // 252 data bytes and the 6-byte header make a size of 258, or 0x0102, stored as 2, 1, 0, 0.
    // Together with the pad byte this forms a believable packet for a decoder that reads too far.
    std::vector<uint8_t> after = SubChunk(99, std::vector<uint8_t>(252, 1));
    std::vector<uint8_t> bytes = OneFrameFlic(4, 2, {literal, run, after});
    tPixels8 dest(4, 2);
    tFlic flic;
    ASSERT_EQ(StartFlic("T.FLI", 0, &flic, bytes.data(), (uint32_t)bytes.size(), dest.pm, 0, 0, 0), 0);
    DoFlicFrame(&flic);
    ExpectPixels(dest.pm, 0, 0, 4, 2, {3, 3, 3, 3, 5, 6, 7, 8}, "the cut run");
}

// An 8 x 6 flic of three frames of Picture, the later ones byte deltas.
tFlic_write_spec ThreeMovingFrames() {
    tFlic_write_spec spec;
    spec.width = 8;
    spec.height = 6;
    for (int k = 0; k < 3; k++) {
        spec.frames.push_back(
            tFlic_write_frame{Picture(8, 6, k), k == 0 ? eFlic_pixels_byte_run : eFlic_pixels_byte_delta});
    }
    return spec;
}

TEST_F(FlicTest, TruncatedFlicsEndAndStayEnded) {
    tFlic_write_spec spec = ThreeMovingFrames();
    std::vector<uint8_t> bytes = WriteFlic(spec);
    // 130 leaves two bytes of the first frame's header. 150 is 128 + 16 + 6, which keeps both
    // headers but none of the run's data. The last cut removes three bytes from the final frame.
    for (size_t cut : {(size_t)130, (size_t)150, bytes.size() - 3}) {
        tPixels8 dest(8, 6);
        tFlic flic;
        ASSERT_EQ(StartFlic("CUT.FLI", 0, &flic, bytes.data(), (uint32_t)cut, dest.pm, 0, 0, 0), 0);
        int frames = 0;
        // The limit of 10 stops the loop should a cut flic never report its end.
        while (frames < 10 && !DoFlicFrame(&flic)) {
            frames++;
        }
        EXPECT_LT(frames, 3) << cut;
        EXPECT_EQ(flic.broken, 1) << cut;
        // Another call on a broken flic has to report the end again, so a caller that polls it
        // does not start decoding once more.
        EXPECT_EQ(DoFlicFrame(&flic), 1);
    }
}

TEST_F(FlicTest, LoadedAndStreamedFlicsComeFromTheAnimFolder) {
    tFlic_write_spec spec = ThreeMovingFrames();
    std::vector<uint8_t> bytes = WriteFlic(spec);
    WriteFile("ANIM/MOVE.FLI", bytes);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(LoadFlicData("NONE.FLI", &data, &size), 0);
    ASSERT_EQ(LoadFlicData("MOVE.FLI", &data, &size), 1);
    ASSERT_EQ(size, bytes.size());
    EXPECT_EQ(std::memcmp(data, bytes.data(), size), 0);
    MemFree(data);

    // Streaming has no call here that turns it off, so the checks of loading from the folder come
    // first.
    StreamFlicsFromFiles();
    FlicRaceEnd();  // a race's end leaves the streaming on
    EXPECT_EQ(FlicsAreStreamed(), 1);
    // The pointer still holds the freed block. It has to be null again, as LoadFlicData also
    // returns 1 for a pointer already set, and only a null left unchanged shows that nothing was
    // loaded.
    data = nullptr;
    EXPECT_EQ(LoadFlicData("MOVE.FLI", &data, &size), 1);
    EXPECT_EQ(data, nullptr);
    tPixels8 dest(8, 6);
    tFlic flic;
    // No bytes are passed, because while streaming the name alone selects the source.
    ASSERT_EQ(StartFlic("MOVE.FLI", 0, &flic, nullptr, 0, dest.pm, 0, 0, 0), 0);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(DoFlicFrame(&flic), k == 2);
        ExpectPixels(dest.pm, 0, 0, 8, 6, spec.frames[k].pixels, "streamed frame " + std::to_string(k));
    }
    // A streamed flic owns a buffer and an open file, so it is ended before the same tFlic is
    // started again.
    EndFlic(&flic);
    EXPECT_EQ(FatalMessage([&] { StartFlic("GONE.FLI", 0, &flic, nullptr, 0, dest.pm, 0, 0, 0); }),
              "Couldn't load FLIC file 'GONE.FLI'");
    EndFlic(&flic);
}

}  // namespace
