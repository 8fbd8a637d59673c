/*
 * Tests the platform's clock, path, file, replay-buffer and screen services by calling them and
 * then reading back the globals and host state they leave. The plain fixture resets the platform
 * for each test and afterwards withdraws any memory override and replay buffer. The screen fixture
 * also starts the kit with the platform's hooks and puts the earlier hooks, handler and allocator
 * back in TearDown. Calls that may end the program run through ExitCodeOf, and showing is judged
 * by the change in the host's frame count. Plain function callbacks report through file-level
 * variables, which have to be set or cleared before use.
 */
#include "platform/pd_services.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/test_folder.h"
#include "kit/kit.h"
#include "kit/screen_device.h"
#include "platform/dx_setup.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

namespace fs = std::filesystem;

namespace {

// A file of size bytes in folder.
std::string MakeFile(const TempFolder& folder, const std::string& name, size_t size) {
    return folder.Write(name, std::string(size, 'x'));
}

class PdServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        PDSetDirectorySeparator();
    }
    // The memory tests pass a struct local to the test as the override and leave a buffer that is
    // otherwise kept, so both are undone before the next test.
    void TearDown() override {
        HostSetMemoryStatusOverride(nullptr);
        PDResetActionReplayBufferForTests();
        EndPlatformTest();
    }
};

TEST_F(PdServicesTest, ClockCountsFromItsStart) {
    // With this flag at 0 both clocks answer 0; PDInitTimers sets it to 1 and takes the starting
    // point.
    gHas_performance_counter = 0;
    EXPECT_EQ(PDGetMilliseconds(), 0u);
    EXPECT_EQ(PDGetMicroseconds(), 0u);
    PDInitTimers();
    ASSERT_EQ(gHas_performance_counter, 1);
    uint32_t start_ms = PDGetMilliseconds();
    uint32_t start_us = PDGetMicroseconds();
    EXPECT_LT(start_ms, 5u);
    // The lower bounds are exact, as a sleep may not end early; the upper ones leave 50 ms for a
    // late wake-up. Both units must agree: 250 ms and 250000 us.
    HostSleep(250);
    uint32_t ms = PDGetMilliseconds();
    uint32_t us = PDGetMicroseconds();
    EXPECT_GE(ms - start_ms, 250u);
    EXPECT_LT(ms - start_ms, 300u);
    EXPECT_GE(us - start_us, 250000u);
    EXPECT_LT(us - start_us, 300000u);
}

TEST_F(PdServicesTest, DirectorySeparatorIsBackslash) {
    // SetUp has already set the separator, so it is emptied here to make sure the check sees this
    // call's own write.
    std::strcpy(gDir_separator, "");
    PDSetDirectorySeparator();
    EXPECT_STREQ(gDir_separator, "\\");
}

TEST_F(PdServicesTest, ApplicationPathIsTheCurrentDirectoryWithASeparator) {
    char buffer[4096];
    PDGetApplicationPath(buffer, sizeof(buffer));
    char expected[4096];
    ASSERT_GT(HostGetCurrentDirectory(expected, sizeof(expected)), 0u);
    EXPECT_EQ(std::string(buffer), std::string(expected) + "\\");
}

TEST_F(PdServicesTest, ApplicationPathThatDoesNotFitIsFatal) {
    char expected[4096];
    size_t length = HostGetCurrentDirectory(expected, sizeof(expected));
    ASSERT_GT(length, 0u);
    // Room for the directory and its terminator but not for the added separator: a directory of 10
    // characters needs 12 bytes and gets 11.
    std::vector<char> buffer(length + 1, 'z');
    EXPECT_EQ(ExitCodeOf([&] { PDGetApplicationPath(buffer.data(), buffer.size()); }), kExit_fatal_error);
    EXPECT_EQ(HostLastMessageBoxText(),
              std::string(kFatal_error_caption) + ": Couldn't calculate the application's pathname\n");
    // The first byte is untouched, so the length is checked before anything is written to the
    // caller's buffer.
    EXPECT_EQ(buffer[0], 'z');
}

TEST_F(PdServicesTest, FileSizeAtLeast) {
    TempFolder folder("ruckstorm_pd");
    MakeFile(folder, "ten.bin", 10);
    fs::create_directory(folder.path() + "/SUB");
    // A null name means that path is the file itself; otherwise name is looked up in the folder
    // path, ignoring case, so TEN.BIN finds ten.bin. The size test is inclusive: 10 bytes satisfy
    // a minimum of 10 but not 11. A directory counts as size 0, and a minimum of 0 still needs
    // something to exist.
    struct {
        std::string path;
        const char* name;
        uint32_t minimum;
        int expected;
    } cases[] = {
        {folder.path() + "/ten.bin", nullptr, 10, 1},
        {folder.path() + "/ten.bin", nullptr, 11, 0},
        {folder.path() + "/ten.bin", nullptr, 0, 1},
        {folder.path(), "ten.bin", 10, 1},
        {folder.path(), "TEN.BIN", 5, 1},
        {folder.path(), "ten.bin", 11, 0},
        {folder.path(), "none.bin", 0, 0},
        {folder.path() + "/SUB", nullptr, 0, 1},
        {folder.path() + "/SUB", nullptr, 1, 0},
        {folder.path() + "/missing", nullptr, 0, 0},
        {folder.path() + "/missing", "x", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PDFileSizeAtLeast(c.path.c_str(), c.name, c.minimum), c.expected)
            << c.path << " " << (c.name ? c.name : "-") << " " << c.minimum;
    }
    EXPECT_EQ(PDFileSizeAtLeast(nullptr, nullptr, 0), 0);
}

// The walk's callback has no context argument, so the paths are gathered here; each test clears it
// before walking.
std::vector<std::string> gWalked;

void RecordPath(const char* path) { gWalked.emplace_back(path); }

TEST_F(PdServicesTest, WalkDirectoryVisitsShortExtensionsAndComesBack) {
    TempFolder folder("ruckstorm_pd");
    // Names with an extension of up to three letters, or none, are reported. long.text has four
    // and must be left out.
    for (const char* name : {"a.txt", "b.DAT", "c", "d.pi", "long.text"}) {
        MakeFile(folder, name, 1);
    }
    // The current directory is compared before and after because the whole process shares it: a
    // walk that left it changed would upset later relative paths.
    char before[4096];
    ASSERT_GT(HostGetCurrentDirectory(before, sizeof(before)), 0u);
    gWalked.clear();
    EXPECT_EQ(PDWalkDirectory(folder.path().c_str(), RecordPath), 1);
    char after[4096];
    ASSERT_GT(HostGetCurrentDirectory(after, sizeof(after)), 0u);
    EXPECT_STREQ(before, after);
    // Directory order is not fixed, so the result is sorted; the expected names are already in
    // order.
    std::sort(gWalked.begin(), gWalked.end());
    std::vector<std::string> expected;
    for (const char* name : {"a.txt", "b.DAT", "c", "d.pi"}) {
        expected.push_back(folder.path() + "\\" + name);
    }
    EXPECT_EQ(gWalked, expected);
}

TEST_F(PdServicesTest, WalkDirectoryOfAMissingFolderAnswersZero) {
    gWalked.clear();
    // A folder that can't be entered gives 0 without a single callback; a null path gives 0 as
    // well.
    EXPECT_EQ(PDWalkDirectory("/tmp/ruckstorm_no_such_folder_here", RecordPath), 0);
    EXPECT_TRUE(gWalked.empty());
    EXPECT_EQ(PDWalkDirectory(nullptr, RecordPath), 0);
}

TEST_F(PdServicesTest, MakeWritableAndRemove) {
    TempFolder folder("ruckstorm_pd");
    std::string path = MakeFile(folder, "ro.txt", 3);
    ASSERT_EQ(HostSetFileAttributes(path.c_str(), kHost_attr_read_only), 1);
    ASSERT_TRUE(HostGetFileAttributes(path.c_str()) & kHost_attr_read_only);
    PDMakeFileWritable(path.c_str());
    EXPECT_FALSE(HostGetFileAttributes(path.c_str()) & kHost_attr_read_only);
    // A missing file is passed over quietly, and the next check shows that the call did not create
    // it.
    PDMakeFileWritable((folder.path() + "/missing.txt").c_str());
    EXPECT_EQ(HostGetFileAttributes((folder.path() + "/missing.txt").c_str()), kHost_attr_invalid);

    // Made read-only again so that the removal has to cope with the attribute, not just with an
    // ordinary file.
    ASSERT_EQ(HostSetFileAttributes(path.c_str(), kHost_attr_read_only), 1);
    EXPECT_EQ(PDRemoveFile(path.c_str(), 1), 1);
    EXPECT_EQ(HostGetFileAttributes(path.c_str()), kHost_attr_invalid);
}

TEST_F(PdServicesTest, ReplayBufferSizeFollowsTheMemory) {
    // 2^40 bytes, far above every tier, so that only the total decides the size in the cases using
    // it.
    const uint64_t plenty = 1ull << 40;
    // The total picks a tier: 500000, 2000000, 4000000 or 8000000 bytes. What is available,
    // physical plus page file, less 1048576 then caps it: 1000000 + 500000 - 1048576 = 451424,
    // below the 4000000 tier. The result does not drop under 65536, whether 10 bytes are left over
    // or the available memory is less than the 1048576 held back.
    struct {
        uint64_t total;
        uint64_t available_physical;
        uint64_t available_page_file;
        uint32_t expected;
    } cases[] = {
        {16000000, plenty, 0, 500000},       {24000000, plenty, 0, 2000000}, {31999999, plenty, 0, 2000000},
        {40000000, plenty, plenty, 4000000}, {48000000, plenty, 0, 8000000}, {40000000, 1000000, 500000, 451424},
        {40000000, 1048576 + 10, 0, 65536},  {40000000, 1000, 0, 65536},
    };
    for (const auto& c : cases) {
        // The buffer is made once and kept, so without this reset each later case would get the
        // first case's size.
        PDResetActionReplayBufferForTests();
        tHost_memory_status status = {c.total, c.available_physical, 0, c.available_page_file};
        HostSetMemoryStatusOverride(&status);
        char* buffer = nullptr;
        uint32_t size = 1;
        PDGetActionReplayBuffer(&buffer, &size);
        EXPECT_EQ(size, c.expected) << c.total << " " << c.available_physical;
        ASSERT_NE(buffer, nullptr);
        // Touches the last byte, so the reported size has to be backed by the block.
        buffer[size - 1] = 1;
    }
}

TEST_F(PdServicesTest, ReplayBufferIsMadeOnceAndKept) {
    tHost_memory_status status = {16000000, 1ull << 40, 0, 0};
    HostSetMemoryStatusOverride(&status);
    char* first = nullptr;
    PDGetActionReplayBuffer(&first, nullptr);
    // This total would choose a larger tier if the size were worked out again. The second call
    // must still give the first block and its 500000 bytes, even after PDFreeActionReplayBuffer.
    status.total_physical = 64000000;
    HostSetMemoryStatusOverride(&status);
    char* second = nullptr;
    uint32_t size = 0;
    PDFreeActionReplayBuffer();
    PDGetActionReplayBuffer(&second, &size);
    // Either output pointer may be null, and here both are.
    PDGetActionReplayBuffer(nullptr, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(size, 500000u);
}

// Largest request RefuseLarge grants; a test sets it before installing the allocator or asking
// again.
size_t gRefused_above = 0;

void* RefuseLarge(size_t size) { return size > gRefused_above ? nullptr : std::malloc(size); }

TEST_F(PdServicesTest, ReplayBufferShrinksWhenRefused) {
    tHost_memory_status status = {16000000, 1ull << 40, 0, 0};
    HostSetMemoryStatusOverride(&status);
    gRefused_above = 300000;
    MemSetHeapAllocatorForTests(RefuseLarge);
    uint32_t size = 0;
    char* buffer = nullptr;
    PDGetActionReplayBuffer(&buffer, &size);
    // Each refusal takes 65536 off the request: 500000, 434464, 368928 and 303392 are over the
    // limit of 300000, and 237856 is granted after four steps.
    EXPECT_EQ(size, 500000u - 4 * 65536u);
    EXPECT_NE(buffer, nullptr);
    // Refusals are tolerated only during the search for a size; afterwards a failed allocation is
    // fatal again.
    EXPECT_TRUE(AllocFailureIsFatal());

    PDResetActionReplayBufferForTests();
    // No size the search tries fits under this limit, so it ends with size 0 and a null buffer,
    // and no shutdown is started.
    gRefused_above = 1000;
    PDGetActionReplayBuffer(&buffer, &size);
    MemSetHeapAllocatorForTests(nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(gShutdown_entered, 0);
}

TEST_F(PdServicesTest, DateAndTimeAreWritten) {
    char date[kPD_date_time_size] = "";
    char time[kPD_date_time_size] = "";
    PDGetDateString(date, sizeof(date));
    PDGetTimeString(time, sizeof(time));
    EXPECT_GT(std::strlen(date), 0u);
    EXPECT_GT(std::strlen(time), 0u);
    // Too small for a date: the text must be cut to at most two characters and still be
    // terminated.
    char tiny[3] = "zz";
    PDGetDateString(tiny, sizeof(tiny));
    EXPECT_LT(std::strlen(tiny), 3u);
}

}  // namespace

// ---------------------------------------------------------------- screens

namespace {

std::vector<std::string> gKit_failures;
// The warning callback drops its message; the failure callback stores it and returns, so the code
// that reported the failure carries on. The platform's own handler ends the program instead.
const br_diaghandler kRecording_handler = {"recording", [](const char*) {},
                                           [](const char* message) { gKit_failures.push_back(message); }};

// How many screen-sized blocks may still be granted. Requests under 640 * 480 * 2 = 614400 bytes
// neither use it up nor are refused. With 1, the first large request passes and takes it to 0, and
// the second gets null.
int gLarge_blocks_allowed = 0;
void* RefuseTheSecondScreen(size_t size) {
    if (size >= 640u * 480u * 2u && gLarge_blocks_allowed-- <= 0) {
        return nullptr;
    }
    return std::malloc(size);
}

class PdServicesScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        // The handler and allocator are saved before anything replaces them, as TearDown restores
        // exactly these.
        previous_handler_ = BrDiagHandlerGet();
        previous_allocator_ = BrAllocatorGet();
        PDInstallBRenderDiagHandler();
        // Both hooks must be in place before BrBegin, because the start hook is what registers the
        // screen device.
        previous_begin_ = BrBeginHookSet(PDAddStaticRenderDriver);
        previous_end_ = BrEndHookSet(PDBRenderEndHook);
        ASSERT_EQ(BrBegin(), BRE_OK);
        gBRender_running = 1;
        gKit_failures.clear();
    }
    void TearDown() override {
        // The back screen is freed while the kit still runs; the front pointer is only cleared. A
        // test whose shutdown path has already cleared gBack_screen must free that pixelmap
        // itself.
        if (gBack_screen != nullptr) {
            BrPixelmapFree(gBack_screen);
        }
        gBack_screen = nullptr;
        gFront_screen = nullptr;
        BrEnd();
        BrBeginHookSet(previous_begin_);
        BrEndHookSet(previous_end_);
        BrDiagHandlerSet(previous_handler_);
        // Repeated here because a failed ASSERT leaves a test before its own clean-up lines.
        MemSetHeapAllocatorForTests(nullptr);
        StopToleratingAllocFailure();
        BrAllocatorSet(previous_allocator_);
        gBRender_running = 0;
        gBack_screen_type = 0;
        gScreen_depth = 0;
        EndPlatformTest();
    }

    // The last frame shown as pixels; empty when none.
    static std::vector<uint16_t> LastFrame(int* width, int* height) {
        const uint16_t* pixels = nullptr;
        if (!HostLastFrame(&pixels, width, height) || pixels == nullptr) {
            return {};
        }
        // Copied, so the result stays as it was when a later frame is shown. Rows follow each
        // other without padding: 640 x 480 gives 307200 pixels.
        return std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(*width) * *height);
    }

    const br_diaghandler* previous_handler_ = nullptr;
    const br_allocator* previous_allocator_ = nullptr;
    br_kit_hook_fn* previous_begin_ = nullptr;
    br_kit_hook_fn* previous_end_ = nullptr;
};

TEST_F(PdServicesScreenTest, TheKitsStartRegistersTheScreenDevice) {
    EXPECT_EQ(BrDevCount(nullptr), 1u);
    br_device* device = BrDevFind("3DFX_WIN");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->begin, BrScreenDeviceBegin);
}

TEST_F(PdServicesScreenTest, ScreensAre640By480In565WithTheBackClearedAndShown) {
    // Only the difference is tested, so frames counted earlier do not matter.
    int frames = HostFramesPresented();
    PDAllocateScreenAndBack();
    ASSERT_NE(gFront_screen, nullptr);
    ASSERT_NE(gBack_screen, nullptr);
    EXPECT_EQ(gTVDX.sound_object, 1);
    EXPECT_EQ(gTVDX.exclusive, 1);
    EXPECT_EQ(gScreen_depth, 16);
    for (br_pixelmap* pm : {gFront_screen, gBack_screen}) {
        EXPECT_EQ(pm->width, 640);
        EXPECT_EQ(pm->height, 480);
        EXPECT_EQ(pm->type, BR_PMT_RGB_565);
        EXPECT_EQ(pm->origin_x, 0);
        EXPECT_EQ(pm->origin_y, 0);
    }
    // Two separate pixel blocks: drawing on the back screen must not show until it is presented.
    EXPECT_NE(gBack_screen->pixels, gFront_screen->pixels);
    EXPECT_EQ(gFront_screen->device, BrDevFind("3DFX_WIN"));
    EXPECT_EQ(gBack_screen_type, 5);
    // Opening the screens itself presents once, which puts the cleared back screen in view.
    EXPECT_EQ(HostFramesPresented(), frames + 1);
    int width = 0;
    int height = 0;
    std::vector<uint16_t> shown = LastFrame(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    ASSERT_EQ(shown.size(), 640u * 480u);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint16_t p) { return p == 0; }));
}

TEST_F(PdServicesScreenTest, TheD3DRendererOpensItsOwnDevice) {
    // The name is read when the screens are allocated, so it has to be set first.
    gRenderer_name = "D3D";
    PDAllocateScreenAndBack();
    ASSERT_NE(gFront_screen, nullptr);
    br_device* device = BrDevFind("D3D");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(gFront_screen->device, device);
}

TEST_F(PdServicesScreenTest, PresentingShowsTheBackScreensPixels) {
    PDAllocateScreenAndBack();
    ASSERT_NE(gBack_screen, nullptr);
    // Marks every fifth column of every seventh row and leaves the rest at the 0 it was cleared
    // to, so a shifted or wrongly strided copy shows up. The pixel at (5, 7) gets 5 * 31 + 7 * 17
    // = 274.
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 5) {
            BrPixelmapPixelSet(gBack_screen, x, y, static_cast<br_uint32>((x * 31 + y * 17) & 0xFFFF));
        }
    }
    struct {
        const char* how;
        void (*present)();
    } cases[] = {
        {"present", [] { PDPresentBackScreen(); }},
        {"palette range", [] { PDApplyPaletteRange(nullptr, 0, 256); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        int frames = HostFramesPresented();
        c.present();
        EXPECT_EQ(HostFramesPresented(), frames + 1);
        int width = 0;
        int height = 0;
        std::vector<uint16_t> shown = LastFrame(&width, &height);
        ASSERT_EQ(shown.size(), 640u * 480u);
        for (int y = 0; y < 480; y++) {
            for (int x = 0; x < 640; x++) {
                uint16_t want = (x % 5 == 0 && y % 7 == 0) ? static_cast<uint16_t>((x * 31 + y * 17) & 0xFFFF) : 0;
                // ASSERT rather than EXPECT, so that a bad frame stops at its first wrong pixel
                // instead of logging up to 307200 failures.
                ASSERT_EQ(shown[static_cast<size_t>(y) * 640 + x], want) << x << "," << y;
            }
        }
        // The front screen holds the pixels too, not just the host's record of the frame.
        EXPECT_EQ(BrPixelmapPixelGet(gFront_screen, 5, 7), BrPixelmapPixelGet(gBack_screen, 5, 7));
    }
}

TEST_F(PdServicesScreenTest, NothingIsShownBeforeTheScreensExist) {
    // Each of the three calls has to do nothing while the screen pointers are null.
    int frames = HostFramesPresented();
    PDPresentBackScreen();
    PDApplyPaletteRange(nullptr, 0, 256);
    br_pixelmap* palette = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    PDApplyPalette(palette);
    BrPixelmapFree(palette);
    EXPECT_EQ(HostFramesPresented(), frames);
}

TEST_F(PdServicesScreenTest, ThePaletteGoesToTheScreensDevice) {
    PDAllocateScreenAndBack();
    ASSERT_NE(gFront_screen, nullptr);
    br_pixelmap* palette = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    ASSERT_NE(palette, nullptr);
    for (int i = 0; i < 256; i++) {
        // Gives each entry its own colour: 1 is 0x010203 and 77 is 0x4D9AE7. Entry 255 overflows
        // 24 bits as 0x010100FD and is cut to 0x0100FD.
        BrPixelmapPixelSet(palette, 0, i, static_cast<br_uint32>(i * 0x010203) & 0xFFFFFF);
    }
    PDApplyPalette(palette);
    // A null palette is ignored; the checks below must still find the one set before it.
    PDApplyPalette(nullptr);
    br_pixelmap* held = BrScreenPalette(gFront_screen);
    ASSERT_NE(held, nullptr);
    for (int i : {0, 1, 77, 255}) {
        // Only the low 24 bits carry colour in this format, so the top byte is left out.
        EXPECT_EQ(BrPixelmapPixelGet(held, 0, i) & 0xFFFFFF, static_cast<br_uint32>(i * 0x010203) & 0xFFFFFF) << i;
    }
    BrPixelmapFree(palette);
}

TEST_F(PdServicesScreenTest, NoFrontScreenIsAKitFailureEndingWith700) {
    gRenderer_name = "GLIDE";
    int frames = HostFramesPresented();
    // The kit reports the failure to the platform's handler, which turns it into a fatal error
    // with the kit's message inside.
    EXPECT_EQ(ExitCodeOf([] { PDAllocateScreenAndBack(); }), kExit_fatal_error);
    EXPECT_EQ(HostLastMessageBoxText(),
              std::string(kFatal_error_caption) + ": BRender error detected:\nUnable to allocate Main Front Screen\n");
    EXPECT_EQ(HostFramesPresented(), frames);
}

TEST_F(PdServicesScreenTest, NoBackScreenIsAKitFailure) {
    // With a handler that returns, the allocation runs on after the failure and the state it
    // leaves can be looked at.
    BrDiagHandlerSet(&kRecording_handler);
    // Brings the kit's own allocations under the heap hook set below; tolerating failure then lets
    // a refusal come back as null instead of ending the program.
    InstallGameAllocator();
    TolerateAllocFailure();
    gLarge_blocks_allowed = 1;  // the front screen's pixels, not the back's
    MemSetHeapAllocatorForTests(RefuseTheSecondScreen);
    int frames = HostFramesPresented();
    EXPECT_EQ(ExitCodeOf([] { PDAllocateScreenAndBack(); }), -1);  // the recording handler returns
    MemSetHeapAllocatorForTests(nullptr);
    EXPECT_NE(gFront_screen, nullptr);
    EXPECT_EQ(gBack_screen, nullptr);
    ASSERT_FALSE(gKit_failures.empty());
    EXPECT_EQ(gKit_failures.back(), "Unable to allocate Back Screen");
    EXPECT_EQ(HostFramesPresented(), frames);
    // One screen is not enough: with no back screen, presenting must leave the frame count alone.
    PDPresentBackScreen();
    EXPECT_EQ(HostFramesPresented(), frames);
}

TEST_F(PdServicesScreenTest, RemovingTheKitsDevicesForgetsTheFrontScreen) {
    PDAllocateScreenAndBack();
    ASSERT_NE(gFront_screen, nullptr);
    // Removing the device must also clear gFront_screen, or the next present would use a screen
    // that has gone.
    EXPECT_EQ(ShutdownBRenderDevices(), 0);
    EXPECT_EQ(gFront_screen, nullptr);
    EXPECT_EQ(BrDevCount(nullptr), 0u);
    int frames = HostFramesPresented();
    PDPresentBackScreen();
    EXPECT_EQ(HostFramesPresented(), frames);
}

TEST_F(PdServicesScreenTest, AFatalErrorWithTheScreensOpenRemovesThem) {
    PDAllocateScreenAndBack();
    // The shutdown clears gBack_screen without freeing the pixelmap, so the pointer is kept here
    // and freed at the end; TearDown would find null and skip it.
    br_pixelmap* back = gBack_screen;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ExitCodeOf([] { FatalError(94, "x"); }), kExit_fatal_error);
    EXPECT_EQ(gBack_screen, nullptr);
    EXPECT_EQ(gFront_screen, nullptr);
    EXPECT_EQ(BrDevCount(nullptr), 0u);
    BrPixelmapFree(back);
}

}  // namespace
