// Tests of the interface flics: the table and its groups, flics played to
// their end on the virtual clock, transient flics, the looping buffers and
// the captions file.
#include <fstream>

#include "platform/flic_player.h"
#include "platform/flic_writer.h"
#include "platform/keyboard.h"
#include "platform/media_test_support.h"
#include "platform/memory.h"
#include "platform/mouse_pointer.h"
#include "platform/pixelmap_fonts.h"
#include "platform/platform_test_support.h"
#include "platform/timed_input_test_support.h"

namespace {

// Frame k: every pixel k + 1, so a pixel tells the frame shown.
std::vector<uint8_t> CountingFlic(int frames, int width, int height, int speed, bool flc = true) {
    // The first frame is a byte run carrying a grey palette and the later ones are word deltas
    // without a palette, so playing two frames or more goes through both pixel decoders. The
    // player takes the speed of an FLC as milliseconds a frame, so 50 asks for a frame every 50
    // ms.
    tFlic_write_spec spec;
    spec.width = width;
    spec.height = height;
    spec.flc = flc;
    spec.speed = speed;
    for (int k = 0; k < frames; k++) {
        tFlic_write_frame frame{std::vector<uint8_t>((size_t)width * height, (uint8_t)(k + 1))};
        frame.kind = k == 0 ? eFlic_pixels_byte_run : eFlic_pixels_word_delta;
        if (k == 0) {
            frame.palette = std::vector<uint32_t>(256, 0x808080);
        }
        spec.frames.push_back(frame);
    }
    return WriteFlic(spec);
}

// Rows of the flic table own their data and release it, so a test must hand them a block from
// MemAllocate, as LoadFlicData does, and not the storage of a vector.
uint8_t* Copy(const std::vector<uint8_t>& bytes) {
    uint8_t* block = static_cast<uint8_t*>(MemAllocate((uint32_t)bytes.size(), kMem_misc));
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The callback takes no argument, so the count has to be global; SetUp clears it so that no test
// sees the count of the one before.
int gCallbacks;
void CountCallback() { gCallbacks++; }

class FlicInterfaceTest : public MediaTest {
  protected:
    // The back screen is 8-bit, so a pixel read back is the very byte in the flic, with no colour
    // conversion between.
    void SetUp() override {
        MediaTest::SetUp();
        StartClockAndKeyboardForTest();
        gBack_screen = BrPixelmapAllocate(BR_PMT_INDEX_8, 64, 48, nullptr, 0);
        gCallbacks = 0;
    }
    // The flics are reset while the back screen they were started on still exists, and the base
    // class, set up first, is torn down last.
    void TearDown() override {
        ResetFlicsForTests();
        ResetMousePointerForTests();
        InitFontTable();
        BrPixelmapFree(gBack_screen);
        gBack_screen = nullptr;
        ResetKeyboardForTests();
        MediaTest::TearDown();
    }
};

TEST_F(FlicInterfaceTest, TheTableNamesItsRowsAndGroups) {
    EXPECT_STREQ(gFlic_table[0].name, "MAINSTIL.FLI");
    EXPECT_EQ(gFlic_table[0].y, 25);
    EXPECT_EQ(gFlic_table[10].y, 0);
    EXPECT_STREQ(gFlic_table[339].name, "MAI2OPGL.FLI");
    EXPECT_STREQ(gFlic_table[33].name, "");
    EXPECT_STREQ(gFlic_table[371].name, "");
    int count;
    // The group's size comes back through the pointer. A group that does not exist gives a null
    // list and a count of 0, so a loop over the count needs no other check.
    const int16_t* ids = ScreenFlicGroup(2, &count);
    ASSERT_EQ(count, 8);
    EXPECT_EQ(ids[0], 70);
    EXPECT_EQ(ids[7], 59);
    EXPECT_EQ(ScreenFlicGroup(9, &count), nullptr);
    EXPECT_EQ(count, 0);
    // Releasing a group frees the data of its rows only.
    gFlic_table[70].data = Copy({1, 2, 3});
    gFlic_table[71].data = Copy({1});
    gFlic_table[1].data = Copy({1});
    ReleaseScreenFlics(2);
    EXPECT_EQ(gFlic_table[70].data, nullptr);
    EXPECT_EQ(gFlic_table[71].data, nullptr);
    EXPECT_NE(gFlic_table[1].data, nullptr);
    FreeFlicData(-1);
}

// Six frames have five gaps between them, so 5 * 50 = 250 ms must pass at the least. The upper
// bound lies below 300 ms, so a wait after the last frame would fail the test too.
TEST_F(FlicInterfaceTest, PlayingToTheEndKeepsTheFileRate) {
    std::vector<uint8_t> bytes = CountingFlic(6, 16, 8, 50);
    uint32_t start = PDGetMilliseconds();
    EXPECT_EQ(PlayFlicToEnd(3, bytes.data(), (uint32_t)bytes.size(), gBack_screen, 2, 3, CountCallback, 0, 0), 0);
    uint32_t elapsed = PDGetMilliseconds() - start;
    EXPECT_EQ(gCallbacks, 6);
    EXPECT_GE(elapsed, 250u);  // the first frame at once, then 50 ms apart
    EXPECT_LT(elapsed, 280u);
    // Frame 5 is the last and fills with 6. Column 1 lies just left of the flic's x of 2 and must
    // stay untouched.
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 2, 3), 6u);
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 1, 3), 0u);
    // Every 16-bit word of the junk reads 0x4141, which is no flic type, and the refusal comes
    // back as -1 rather than as a fatal error.
    std::vector<uint8_t> junk(200, 0x41);
    EXPECT_EQ(PlayFlicToEnd(3, junk.data(), (uint32_t)junk.size(), gBack_screen, 0, 0, CountCallback, 0, 0), -1);
}

// Played out, 40 frames at 100 ms would take 3.9 seconds. The key goes down at 350 ms, after the
// frames at 0, 100, 200 and 300, so about four callbacks are expected, with one frame of slack
// either way. Being cut short still returns 0. The key up at 2000 ms lies beyond that end, so
// RETURN is still held when the playing stops.
TEST_F(FlicInterfaceTest, InputEndsAFlicPlayedToItsEndWhenAsked) {
    std::vector<uint8_t> bytes = CountingFlic(40, 8, 8, 100);
    ASSERT_TRUE(HostLoadInputScript("at 350 key down RETURN\nat 2000 key up RETURN\n"));
    EXPECT_EQ(PlayFlicToEnd(3, bytes.data(), (uint32_t)bytes.size(), gBack_screen, 0, 0, CountCallback, 1, 0), 0);
    EXPECT_GE(gCallbacks, 3);
    EXPECT_LE(gCallbacks, 5);
    // Let RETURN go, so that no later test starts with it held.
    ASSERT_TRUE(HostLoadInputScript("key up RETURN\n"));
    HostTimeMs();
}

TEST_F(FlicInterfaceTest, InterfaceFlicsPlayFromTheirRowAndFreeIt) {
    std::vector<uint8_t> bytes = CountingFlic(3, 8, 4, 10);
    // The row needs both the block and its size. Playing takes the block over: the row's pointer
    // is null afterwards, and the test frees nothing itself.
    gFlic_table[60].data = Copy(bytes);
    gFlic_table[60].size = (uint32_t)bytes.size();
    EXPECT_EQ(PlayInterfaceFlic(60, 4, 4), 0);
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 4, 4), 3u);
    EXPECT_EQ(gFlic_table[60].data, nullptr);
    EXPECT_EQ(PlayInterfaceFlic(400, 0, 0), -1);
}

TEST_F(FlicInterfaceTest, TransientFlicsRunBesideTheDrawingAndFinish) {
    // The file asks for 1000 ms a frame, yet the steps below come at 20 frames a second: transient
    // flics run at their own rate and not at the file's.
    std::vector<uint8_t> bytes = CountingFlic(4, 8, 4, 1000);
    gFlic_table[42].data = Copy(bytes);
    gFlic_table[42].size = (uint32_t)bytes.size();
    StartTransientFlic(42, 10, 10, 0);
    StartTransientFlic(42, 10, 10, 1);  // the same place: the first is replaced
    std::vector<uint8_t> longer = CountingFlic(8, 8, 4, 1000);
    gFlic_table[43].data = Copy(longer);
    gFlic_table[43].size = (uint32_t)longer.size();
    // This flic covers columns 30 to 37 and the other 10 to 17, so each pixel checked belongs to
    // one flic alone.
    StartTransientFlic(43, 30, 10, 0);
    EXPECT_EQ(TransientFlicCount(), 2);
    ServiceTransientFlics();  // both due at once
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 10, 10), 1u);
    ServiceTransientFlics();  // not yet due (20 frames a second)
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 10, 10), 1u);
    // 60 ms is more than one period of 50 ms and less than two, so exactly one more frame is due.
    HostSleep(60);
    ServiceTransientFlics();
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 10, 10), 2u);
    // Both flics have shown two frames. The marked one needs two more to reach its fourth and
    // last, and the eight-frame one is carried to frame 4 in the same rounds.
    FinishTransientFlics();  // the one marked plays to its end
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 10, 10), 4u);
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 30, 10), 4u);  // the other went along, then stopped
    EXPECT_EQ(TransientFlicCount(), 0);
}

TEST_F(FlicInterfaceTest, BuffersAdvanceEveryFrameDueAndLoop) {
    std::vector<uint8_t> bytes = CountingFlic(5, 6, 4, 40);
    CreateFlicBuffer(1, 20, 8, 6, 4);
    ASSERT_NE(GetFlicBuffer(1), nullptr);
    // Restarting draws the first frame at once, before any servicing. The flic then loops from the
    // caller's bytes, so the vector has to outlive the buffer's use.
    RestartFlicInBuffer(1, 100, bytes.data(), (uint32_t)bytes.size());
    EXPECT_EQ(BrPixelmapPixelGet(GetFlicBuffer(1), 0, 0), 1u);
    HostSleep(120);  // three periods
    ServiceFlicBuffers(1);
    EXPECT_EQ(BrPixelmapPixelGet(GetFlicBuffer(1), 0, 0), 4u);
    // Passing 1 also puts the buffer on the back screen, at the 20, 8 given when it was created.
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 20, 8), 4u);
    // A pause holds the picture but does not move the schedule: the 80 ms slept here are two
    // periods of 40 ms, and both are made up in the first service after resuming.
    PauseFlicBuffers();
    HostSleep(80);
    ServiceFlicBuffers(1);
    EXPECT_EQ(BrPixelmapPixelGet(GetFlicBuffer(1), 0, 0), 4u);
    ResumeFlicBuffers();
    ServiceFlicBuffers(0);  // two more: the fifth, then the first again
    EXPECT_EQ(BrPixelmapPixelGet(GetFlicBuffer(1), 0, 0), 1u);
    DisposeFlicBuffer(1);
    EXPECT_EQ(GetFlicBuffer(1), nullptr);
}

TEST_F(FlicInterfaceTest, CaptionsAreReadFromTheTranslationFile) {
    EXPECT_EQ(GetFlicTextOverlayCount(), 0);
    LoadFlicTranslations();  // no file: no captions
    EXPECT_EQ(GetFlicTextOverlayCount(), 0);
    folder_.Write("DATA/64X48X8/FONTS/ORANGHED.TXT", "@\r\n8\r\n6\r\n1\r\n32\r\n64\r\n");
    folder_.Write("DATA/64X48X8/FONTS/BLUEHEAD.TXT", "@\r\n8\r\n6\r\n1\r\n32\r\n64\r\n");
    // The lines differ on purpose: fields parted by spaces or commas, alignment as a letter or a
    // word, and a name with its extension, with none and with a foreign one. The single slash in
    // Go/on must not be taken for the start of a comment.
    folder_.Write("DATA/TRNSLATE.TXT",
                  "// captions\r\nMAINSTIL.FLI 10 20 0 C Start the race\r\nNEWGCOME,5,6,1,right,Go/on\r\n"
                  "SAVECOME.XYZ -4 0 0 L left text\r\n");
    LoadFlicTranslations();
    ASSERT_EQ(GetFlicTextOverlayCount(), 3);
    const tFlic_text_overlay* first = GetFlicTextOverlay(0);
    EXPECT_EQ(first->flic_id, 0);
    EXPECT_EQ(first->x, 10);
    EXPECT_EQ(first->y, 20);
    EXPECT_EQ(first->font, 0);
    // Alignment is stored as 0 for left, 1 for right and 2 for centre.
    EXPECT_EQ(first->alignment, 2);
    EXPECT_STREQ(first->text, "Start the race");
    const tFlic_text_overlay* second = GetFlicTextOverlay(1);
    EXPECT_EQ(second->flic_id, 80);
    EXPECT_EQ(second->font, 1);
    EXPECT_EQ(second->alignment, 1);
    EXPECT_STREQ(second->text, "Go/on");
    // SAVECOME.XYZ finds row 50, so the extension in the file is replaced before the table is
    // searched.
    EXPECT_EQ(GetFlicTextOverlay(2)->flic_id, 50);
    EXPECT_EQ(GetFlicTextOverlay(2)->x, -4);
    EXPECT_EQ(GetFlicTextOverlay(2)->alignment, 0);
    EXPECT_EQ(GetFlicTextOverlay(3), nullptr);
    // Names are matched with regard to case. The message shows the name as it was looked up, with
    // just its extension put into capitals.
    folder_.Write("DATA/TRNSLATE.TXT", "mainstil.fli 10 20 0 C lower case\r\n");
    EXPECT_EQ(FatalMessage([] { LoadFlicTranslations(); }),
              "Can't find the FLIC 'mainstil.FLI' referenced in the interface translation file");
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty vector, which the caller has to check for.
std::vector<uint8_t> ReadDemoFile(const std::string& relative) {
    std::ifstream in(std::string(RUCKSTORM_BUILD_DIR) + "/game/DATA/" + relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The same flic is decoded twice in step, from memory and through the stream buffer, and the two
// screens must agree after every frame. The 16-bit screens bring the palette conversion into the
// comparison as well.
TEST_F(FlicInterfaceTest, TheDemoInterfaceFlicsPlayToTheirEndFromMemoryAndStreamed) {
    for (const char* name : {"MAINSTIL.FLI", "MAINCOME.FLI", "MAINAWAY.FLI"}) {
        std::vector<uint8_t> bytes = ReadDemoFile(std::string("ANIM/") + name);
        ASSERT_FALSE(bytes.empty()) << name;
        folder_.Write(std::string("DATA/ANIM/") + name, std::string(bytes.begin(), bytes.end()));
        br_pixelmap* screens[2] = {BrPixelmapAllocate(BR_PMT_RGB_565, 640, 480, nullptr, 0),
                                   BrPixelmapAllocate(BR_PMT_RGB_565, 640, 480, nullptr, 0)};
        tFlic flics[2];
        // StartFlic looks at the streaming switch when it is called, so the flic played from
        // memory has to start before streaming is turned on.
        ASSERT_EQ(StartFlic(name, 0, &flics[0], bytes.data(), (uint32_t)bytes.size(), screens[0], -1, -1, 0), 0);
        StreamFlicsFromFiles();  // the second reads the file through its bounded buffer
        ASSERT_EQ(StartFlic(name, 0, &flics[1], nullptr, 0, screens[1], -1, -1, 0), 0);
        int frames = 0;
        // The limit of 1000 keeps a flic that does not end from hanging the test.
        for (int ended = 0; !ended && frames < 1000; frames++) {
            ended = DoFlicFrame(&flics[0]);
            EXPECT_EQ(DoFlicFrame(&flics[1]), ended) << name;
            ASSERT_EQ(std::memcmp(screens[0]->pixels, screens[1]->pixels, 640 * 480 * 2), 0) << name << " " << frames;
        }
        EXPECT_EQ(frames, flics[0].frame_count) << name;
        // A broken flic also reports its end, so the loop finishing is not enough; the flags show
        // that both ended by running out of frames.
        EXPECT_EQ(flics[0].broken + flics[1].broken, 0) << name;
        EXPECT_NE(BrPixelmapPixelGet(screens[0], 320, 240), 0u) << name;
        for (int i = 0; i < 2; i++) {
            EndFlic(&flics[i]);
            BrPixelmapFree(screens[i]);
        }
        ResetFlicsForTests();  // streaming off again
    }
}

}  // namespace
