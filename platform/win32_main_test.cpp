/*
 * Drives the platform layer through its messages and reads the outcome back from the platform
 * globals. A message arrives either by a direct PDWindowProc call, which also shows its return
 * value, or from an input script that PDServiceMessages pumps. Those globals belong to the whole
 * process, so the fixture resets them before its tests, and tests that shut down more than once
 * reset them again in between. Code that ends the program runs inside ExitCodeOf, which hands the
 * exit code back and lets the test go on, while fault signals run in death tests, in a child
 * process. The entry tests run the whole of WinMain in a temporary folder and restore the kit's
 * hooks and handlers afterwards.
 */
#include "platform/win32_main.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/diag.h"
#include "kit/filesystem.h"
#include "kit/kit.h"
#include "kit/kit_memory.h"
#include "kit/pixelmap.h"
#include "platform/dx_setup.h"
#include "platform/pd_input.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_loading.h"
#include "platform/platform_test_support.h"

namespace {

class Win32MainTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetPlatformForTest(); }
    void TearDown() override {
        EndPlatformTest();
        SetPixelmapFolderPlain();  // a content-set option chose another
    }

    // Opens the main window as the entry does and takes its first messages.
    void OpenWindow() {
        ASSERT_EQ(HostCreateWindow(kMain_window_class, kMain_window_title, 4, 4), 1);
        gMain_window = 1;
        HostGetScreenSize(&gScreen_width, &gScreen_height);
        // This pump delivers the new window's activation: tests expect gApp_state to be 2 and
        // gActivation_time to be stamped straight after OpenWindow.
        PDServiceMessages();
    }
};

TEST_F(Win32MainTest, CommandLineOptions) {
    // An option counts only as a whole word between blanks, tabs or line feeds, in either case. So
    // "-D3", "-D3DX" and the joined "-D3D-AFE" leave the renderer at 3DFX_WIN, and unknown words
    // are passed over.
    struct {
        const char* line;
        const char* renderer;
        int no_cutscenes;
        int afe;
        int scaled_mouse;
    } cases[] = {
        {"", "3DFX_WIN", 0, 0, 1},
        {"-d3d", "D3D", 0, 0, 1},
        {"-D3D", "D3D", 0, 0, 1},
        {"-D3", "3DFX_WIN", 0, 0, 1},
        {"-D3DX", "3DFX_WIN", 0, 0, 1},
        {"-NOCUTSCENE", "3DFX_WIN", 1, 0, 1},
        {"-nocutscenes", "3DFX_WIN", 1, 0, 1},
        {"x  -afe\t-oldmouse\n-zombie -blood -alien", "3DFX_WIN", 0, 1, 0},
        {"-D3D-AFE", "3DFX_WIN", 0, 0, 1},
        {"   ", "3DFX_WIN", 0, 0, 1},
    };
    for (const auto& c : cases) {
        // Without the reset a row would inherit the options of the row before: "-D3" would still
        // see the D3D set by "-D3D".
        PDResetForTests();
        // The options are upper-cased in place, so each literal is copied into writable memory;
        // the + 1 takes its terminator along.
        std::vector<char> line(c.line, c.line + std::strlen(c.line) + 1);
        PDReadCommandLineOptions(line.data());
        EXPECT_STREQ(gRenderer_name, c.renderer) << c.line;
        EXPECT_EQ(gNo_cutscenes, c.no_cutscenes) << c.line;
        EXPECT_EQ(gAfe_mode, c.afe) << c.line;
        EXPECT_EQ(gScaled_mouse, c.scaled_mouse) << c.line;
    }
    char line[] = "-d3d -afe";
    PDReadCommandLineOptions(line);
    EXPECT_STREQ(line, "-D3D -AFE");
    // A null command line is accepted.
    PDReadCommandLineOptions(nullptr);
}

TEST_F(Win32MainTest, TypedCharactersKeepTheLastTwentyPrintable) {
    OpenWindow();
    // Only codes 32 to 126 are kept. Of these eight, 127, 200, -3 and 31 are dropped, which leaves
    // 'a', 'b', the blank and '~'.
    const int codes[] = {'a', 127, 200, -3, 31, 'b', 32, 126};
    for (int code : codes) {
        PDWindowProc(gMain_window, kPD_msg_char, static_cast<uintptr_t>(code), 0);
    }
    EXPECT_EQ(gTyped_char_count, 4);
    EXPECT_EQ(std::string(gTyped_chars, 4), "ab ~");
    // These are 21 characters on top of the 4 already held, 25 for 20 places. The oldest five, "ab
    // ~" and 'A', give way, so the buffer starts at 'B'.
    for (char c = 'A'; c <= 'U'; c++) {
        PDWindowProc(gMain_window, kPD_msg_char, static_cast<uintptr_t>(c), 0);
    }
    EXPECT_EQ(gTyped_char_count, 20);
    EXPECT_EQ(std::string(gTyped_chars, 20), "BCDEFGHIJKLMNOPQRSTU");
    // Characters come out oldest first, and each read lowers the count: 20 becomes 18 after two.
    EXPECT_EQ(PDGetNextTypedChar(), 'B');
    EXPECT_EQ(PDGetNextTypedChar(), 'C');
    EXPECT_EQ(gTyped_char_count, 18);
    PDClearTypedChars();
    // 0 means that no character is waiting, so it can't be mistaken for a typed one, as kept codes
    // start at 32.
    EXPECT_EQ(PDGetNextTypedChar(), 0);
}

TEST_F(Win32MainTest, TypedTextArrivesThroughTheMessages) {
    OpenWindow();
    ASSERT_EQ(HostLoadInputScript("text \"hi!\""), 1);
    // The test makes no pump of its own between loading the script and this read; the text has to
    // arrive through the read itself.
    EXPECT_EQ(PDGetNextTypedChar(), 'h');
    EXPECT_EQ(PDGetNextTypedChar(), 'i');
    EXPECT_EQ(PDGetNextTypedChar(), '!');
    EXPECT_EQ(PDGetNextTypedChar(), 0);
}

TEST_F(Win32MainTest, EitherButtonUpReleasesTheCapture) {
    OpenWindow();
    PDWindowProc(gMain_window, kPD_msg_left_down, 0, 0);
    PDWindowProc(gMain_window, kPD_msg_right_down, 0, 0);
    EXPECT_EQ(gMouse_captured, 1);
    int left = 0;
    int right = 0;
    PDReadMouseButtons(&left, &right);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    // The left button is still held here, yet one button going up is enough to give up the
    // capture. The button states stay separate: left still reads 1.
    PDWindowProc(gMain_window, kPD_msg_right_up, 0, 0);
    EXPECT_EQ(gMouse_captured, 0);
    PDReadMouseButtons(&left, &right);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 0);
    // Both out-pointers may be null, for a caller that wants only one button or neither.
    PDReadMouseButtons(nullptr, nullptr);
    // In the background a press neither counts nor captures.
    gApp_state = 1;
    PDWindowProc(gMain_window, kPD_msg_right_down, 0, 0);
    EXPECT_EQ(gMouse_right_down, 0);
    EXPECT_EQ(gMouse_captured, 0);
}

TEST_F(Win32MainTest, AClickLetGoWithinOnePumpReadsAsDownUntilThePumpAfterItsRead) {
    OpenWindow();
    const struct {
        const char* script;
        int left, right;
    } cases[] = {
        {"click left", 1, 0},
        {"click right", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(HostLoadInputScript(c.script), 1);
        PDServiceMessages();
        // Down and up were both handled in one pump, so the live flags are back at 0. Only the
        // remembered press can make the reads below report the click.
        EXPECT_EQ(gMouse_left_down + gMouse_right_down, 0);
        // Every read before the next pump sees it.
        for (int read = 0; read < 2; read++) {
            // Starting from -1 shows that the read writes both values, including the 0 of the
            // button that was not clicked.
            int left = -1;
            int right = -1;
            PDReadMouseButtons(&left, &right);
            EXPECT_EQ(left, c.left);
            EXPECT_EQ(right, c.right);
        }
        // The reads above have reported the press, so this pump is the one that drops it.
        PDServiceMessages();
        int left = -1;
        int right = -1;
        PDReadMouseButtons(&left, &right);
        EXPECT_EQ(left + right, 0);
    }
    // A click no read saw is still there after another pump.
    ASSERT_EQ(HostLoadInputScript("click left"), 1);
    // With no read between the two pumps the press has not been reported yet, and so it outlives
    // both.
    PDServiceMessages();
    PDServiceMessages();
    int left = 0;
    PDReadMouseButtons(&left, nullptr);
    EXPECT_EQ(left, 1);
    // In the background a click is not kept.
    PDServiceMessages();
    // The pump just above has dropped the click that was read, so a 1 below could only come from
    // the background press.
    gApp_state = 1;
    PDWindowProc(gMain_window, kPD_msg_left_down, 0, 0);
    PDWindowProc(gMain_window, kPD_msg_left_up, 0, 0);
    PDReadMouseButtons(&left, nullptr);
    EXPECT_EQ(left, 0);
}

TEST_F(Win32MainTest, ActivationFollowsTheForegroundWindow) {
    OpenWindow();
    EXPECT_EQ(gApp_state, 2);
    PDInitKeyboard();
    ASSERT_EQ(HostLoadInputScript("focus lost"), 1);
    PDServiceMessages();
    EXPECT_EQ(gApp_state, 1);
    EXPECT_EQ(PDIsAppInBackground(), 1);
    // Going to the background also gives up the keyboard; the activation further down takes it
    // back.
    EXPECT_EQ(PDKeyboardAcquired(), 0);
    ASSERT_EQ(HostLoadInputScript("focus gained"), 1);
    PDServiceMessages();
    EXPECT_EQ(gApp_state, 2);
    EXPECT_EQ(PDIsAppInBackground(), 0);
    EXPECT_EQ(PDKeyboardAcquired(), 1);
    // A minimised window is in the background, whatever the message says.
    ASSERT_EQ(HostLoadInputScript("minimise"), 1);
    PDServiceMessages();
    EXPECT_EQ(gApp_state, 1);
    // The word parameter 1 claims activation, but the minimised state of the window decides and
    // gApp_state stays 1.
    PDWindowProc(gMain_window, kPD_msg_activate_app, 1, 0);
    EXPECT_EQ(gApp_state, 1);
}

TEST_F(Win32MainTest, DeactivationIsRefusedWhileTheBackScreenIsLocked) {
    OpenWindow();
    PDInitKeyboard();
    br_pixelmap* back = BrPixelmapAllocate(BR_PMT_RGB_565, 8, 8, nullptr, 0);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(BrPixelmapDirectLock(back, 1), nullptr);
    // The lock matters to the message handling only through gBack_screen, so the locked pixelmap
    // has to be installed there.
    gBack_screen = back;

    ASSERT_EQ(HostLoadInputScript("focus lost"), 1);
    PDServiceMessages();
    EXPECT_EQ(gApp_state, 2);
    EXPECT_EQ(PDKeyboardAcquired(), 1);
    // Sent directly, the message shows its answer: 1 refuses the deactivation while the lock is
    // held. Once unlocked, the same call below returns 0.
    EXPECT_EQ(PDWindowProc(gMain_window, kPD_msg_activate_app, 0, 0), 1);
    EXPECT_EQ(gApp_state, 2);

    // A minimised window goes to the background, locked or not.
    ASSERT_EQ(HostLoadInputScript("minimise"), 1);
    PDServiceMessages();
    EXPECT_EQ(gApp_state, 1);
    EXPECT_EQ(PDKeyboardAcquired(), 0);
    ASSERT_EQ(HostLoadInputScript("restore"), 1);
    PDServiceMessages();
    EXPECT_EQ(gApp_state, 2);

    // Unlocked, the same deactivation goes through.
    ASSERT_EQ(BrPixelmapDirectUnlock(back), BRE_OK);
    ASSERT_EQ(HostLoadInputScript("focus lost"), 1);
    PDServiceMessages();
    EXPECT_EQ(gApp_state, 1);
    EXPECT_EQ(PDWindowProc(gMain_window, kPD_msg_activate_app, 0, 0), 0);

    // The global lets go of the pixelmap before it is freed, so that no later message or shutdown
    // reaches freed memory.
    gBack_screen = nullptr;
    BrPixelmapFree(back);
}

TEST_F(Win32MainTest, BackgroundWithD3DWaitsForMessages) {
    OpenWindow();
    gRenderer_name = "D3D";
    // With D3D the pump does not return while the application is in the background. One call
    // therefore takes both the loss and the later gain of focus and ends in state 2, where
    // 3DFX_WIN would return at once in state 1.
    ASSERT_EQ(HostLoadInputScript("focus lost\nat 500 focus gained"), 1);
    PDServiceMessages();
    EXPECT_EQ(gApp_state, 2);
    EXPECT_EQ(PDIsAppInBackground(), 0);
}

TEST_F(Win32MainTest, ActivationStampsTheClock) {
    PDInitTimers();
    // The clock has to move on from its start, or a stamp of 0 could not be told from a missing
    // one.
    HostSleep(20);
    OpenWindow();
    EXPECT_GE(gActivation_time, 20u);
}

TEST_F(Win32MainTest, CloseRequestQuitsInOrder) {
    OpenWindow();
    PDInitKeyboard();
    // Sound and keyboard are started first so that the shutdown has devices to release; the checks
    // below expect each of them to be back at 0.
    TVDXStart(gMain_window, 0, 1, kTVDX_feature_sound);
    ASSERT_EQ(HostLoadInputScript("close"), 1);
    EXPECT_EQ(ExitCodeOf([] { PDServiceMessages(); }), 0);
    EXPECT_EQ(gShutdown_entered, 1);
    EXPECT_EQ(gMain_window, 0);
    EXPECT_EQ(HostWindowExists(), 0);
    EXPECT_EQ(gKeyboard_device, 0);
    EXPECT_EQ(gDirect_input, 0);
    EXPECT_EQ(gTVDX.sound_object, 0);
    EXPECT_EQ(gFatal_error_pending, 0);
}

TEST_F(Win32MainTest, QuitMessageQuitsWhenActiveAndShutsDownOtherwise) {
    OpenWindow();
    ASSERT_EQ(HostLoadInputScript("quit"), 1);
    EXPECT_EQ(ExitCodeOf([] { PDServiceMessages(); }), 0);
    // The first quit left gShutdown_entered at 1. Without this reset the second one would count as
    // a re-entry and end with 702.
    PDResetForTests();
    OpenWindow();
    gApp_state = 1;
    HostPostQuit();
    EXPECT_EQ(ExitCodeOf([] { PDServiceMessages(); }), 0);
}

TEST_F(Win32MainTest, QuitWhileShuttingDownEndsWith702) {
    OpenWindow();
    HostPostQuit();
    // The quit met while the queue is drained enters the shutdown again.
    EXPECT_EQ(ExitCodeOf([] { PDShutdownSystem(); }), kExit_shutdown_reentered);
}

TEST_F(Win32MainTest, CloseWhileShuttingDownIsIgnored) {
    OpenWindow();
    gShutdown_entered = 1;
    // -1 is what ExitCodeOf gives when the code returns without ending the program, so here the
    // close had no effect.
    EXPECT_EQ(ExitCodeOf([] { PDWindowProc(gMain_window, kPD_msg_sys_command, kPD_sys_command_close, 0); }), -1);
    gShutdown_entered = 0;
    // The low four bits of a system command are masked off before the comparison: 0xF063 & 0xFFF0
    // is 0xF060, which is still a close.
    EXPECT_EQ(ExitCodeOf([] { PDWindowProc(gMain_window, kPD_msg_sys_command, kPD_sys_command_close | 3, 0); }), 0);
}

// SIGTERM, SIGINT and SIGHUP quit in order through the game's quit, in the
// foreground and in the background alike; met during the shutdown they
// have nothing to add.
TEST_F(Win32MainTest, QuitSignalsQuitInOrder) {
    HostInstallSignalHandler(PDSignalHandler, kExit_fatal_error);
    const struct {
        int signal_number;
        int app_state;
    } cases[] = {{SIGTERM, 2}, {SIGINT, 1}, {SIGHUP, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal_number);
        PDResetForTests();
        OpenWindow();
        gApp_state = c.app_state;
        // The signal does not end the program by itself: raise returns, and the exit comes from
        // the next pump.
        ASSERT_EQ(std::raise(c.signal_number), 0);
        EXPECT_EQ(ExitCodeOf([] { PDServiceMessages(); }), 0);
        EXPECT_EQ(gShutdown_entered, 1);
        EXPECT_EQ(gSignal_received, 0);  // not a fault
        EXPECT_EQ(HostWindowExists(), 0);
    }
    PDResetForTests();
    OpenWindow();
    // Unlike a posted quit, which makes the shutdown end with 702, a signal that is already
    // waiting leaves the exit code at 0.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(ExitCodeOf([] { PDShutdownSystem(); }), 0);
    HostInstallSignalHandler(nullptr, 0);
}

TEST_F(Win32MainTest, EnterDebuggerLeavesTheCursorCount) {
    // Win32 counts the calls that show and hide the cursor, so each show needs its hide; comparing
    // the count before and after catches an unpaired one.
    int before = HostCursorDisplayCount();
    PDEnterDebugger("odd state");
    PDEnterDebugger(nullptr);
    EXPECT_EQ(HostCursorDisplayCount(), before);
}

TEST_F(Win32MainTest, OtherMessagesGoToTheDefault) {
    OpenWindow();
    EXPECT_EQ(PDWindowProc(gMain_window, kPD_msg_paint, 0, 0), 0);
    EXPECT_EQ(PDWindowProc(gMain_window, kPD_msg_destroy, 0, 0), 0);
    // A system command other than close goes to the default handling and must not start the
    // shutdown.
    EXPECT_EQ(PDWindowProc(gMain_window, kPD_msg_sys_command, 0xF020, 0), 0);
    EXPECT_EQ(PDWindowProc(gMain_window, kPD_msg_other, 5, 6), 0);
    EXPECT_EQ(gShutdown_entered, 0);
}

// Runs the whole entry in this process, in folder, until its scripted close.
int RunEntryIn(const std::string& folder, const char* command_line) {
    char previous[4096];
    if (getcwd(previous, sizeof(previous)) == nullptr || chdir(folder.c_str()) != 0) {
        // Negative codes keep a failed change of folder apart from the exit codes of the program.
        return -100;
    }
    std::vector<char> line(command_line, command_line + std::strlen(command_line) + 1);
    // Setting a hook returns the one it replaces, so the hooks are read by setting null and are
    // put back at once, before the entry runs.
    br_kit_hook_fn* begin_hook = BrBeginHookSet(nullptr);
    br_kit_hook_fn* end_hook = BrEndHookSet(nullptr);
    BrBeginHookSet(begin_hook);
    BrEndHookSet(end_hook);
    const br_diaghandler* diag = BrDiagHandlerGet();
    const br_allocator* allocator = BrAllocatorGet();
    br_filesystem* filesystem = BrFilesystemGet();
    int code = ExitCodeOf([&] { WinMain(nullptr, nullptr, line.data(), 1); });
    // A fatal start-up leaves the kit begun with the game's hooks, as a
    // process would at its end: the next test starts from the kit as it was.
    BrEnd();
    BrBeginHookSet(begin_hook);
    BrEndHookSet(end_hook);
    BrDiagHandlerSet(diag);
    BrAllocatorSet(allocator);
    BrFilesystemSet(filesystem);
    // The working folder is restored before the caller deletes the temporary one.
    if (chdir(previous) != 0) {
        return -101;
    }
    return code;
}

std::string MakeTempFolder() {
    // mkdtemp writes the unique name over the six X characters, so the pattern must be a writable
    // array and not a literal.
    char pattern[] = "/tmp/ruckstorm_entry_XXXXXX";
    return mkdtemp(pattern) != nullptr ? pattern : "";
}

TEST_F(Win32MainTest, EntryOpensTheWindowAndRecordsTheIniPath) {
    std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(HostLoadInputScript("at 100 close"), 1);
    // Set to 1 beforehand so that the 0 expected below proves that the entry resets the option;
    // the command line has no -afe.
    gAfe_mode = 1;
    // An empty folder has no game data: the game itself ends with its
    // missing-file error once the entry has done its part.
    EXPECT_EQ(RunEntryIn(folder, "-d3d -oldmouse"), kExit_fatal_error);
    std::filesystem::remove_all(folder);
    EXPECT_STREQ(gRenderer_name, "D3D");
    EXPECT_EQ(gScaled_mouse, 0);
    EXPECT_EQ(gAfe_mode, 0);
    int width = 0;
    int height = 0;
    HostGetScreenSize(&width, &height);
    EXPECT_EQ(gScreen_width, width);
    EXPECT_EQ(gScreen_height, height);
    EXPECT_EQ(gCmd_show, 1);
    EXPECT_EQ(gNetwork_ini_path_valid, 1);
    EXPECT_EQ(std::string(gNetwork_ini_path), folder + "\\NETWORK.INI");
    EXPECT_EQ(gMain_window, 0);
    EXPECT_EQ(HostWindowExists(), 0);
}

TEST_F(Win32MainTest, LongCurrentDirectoryLeavesTheIniPathEmpty) {
    std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    std::string deep = folder;
    // Each round adds 61 characters. From the 27 of the temporary folder the path grows to 88,
    // 149, 210 and 271, which is past kCurrent_directory_limit, while each folder name stays short
    // enough to create.
    while (deep.size() < 260) {
        deep += "/" + std::string(60, 'd');
    }
    std::filesystem::create_directories(deep);
    ASSERT_EQ(HostLoadInputScript("at 50 close"), 1);
    int code = RunEntryIn(deep, "");
    std::filesystem::remove_all(folder);
    // The game cannot start there: its application path is too long.
    EXPECT_EQ(code, kExit_fatal_error);
    EXPECT_EQ(gNetwork_ini_path_valid, 0);
    EXPECT_STREQ(gNetwork_ini_path, "");
}

TEST(Win32MainDeathTest, FaultSignalEndsWith700) {
    // A process status keeps only the low eight bits of the exit code, so 700 is seen as 188 and
    // 701 as 189.
    EXPECT_EXIT(PDSignalHandler(SIGSEGV), ::testing::ExitedWithCode(700 & 0xFF), "SIGNAL RECEIVED: SIGSEGV");
}

TEST(Win32MainDeathTest, RepeatedSignalEndsWith701) {
    EXPECT_EXIT(
        {
            gSignal_received = 1;
            PDSignalHandler(SIGFPE);
        },
        ::testing::ExitedWithCode(701 & 0xFF), "");
}

TEST(Win32MainDeathTest, RaisedSignalReachesTheHandler) {
    EXPECT_EXIT(
        {
            HostInstallSignalHandler(PDSignalHandler, kExit_fatal_error);
            std::raise(SIGILL);
        },
        ::testing::ExitedWithCode(700 & 0xFF), "SIGNAL RECEIVED: SIGILL");
}

}  // namespace
