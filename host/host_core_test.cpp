/*
 * Runs the host core on the null backend: exits, signals, clock, input waits, window state,
 * machine queries, the instance lock and starting programs. The fixture resets the backend before
 * each test and drops the exit hook after it, so tests do not lean on one another. Time is virtual
 * here: it moves by HostSleep and by repeated reads that find nothing new, so waits cost little
 * real time. Tests that end the process do so in a death-test child, and the lock tests fork
 * children of their own, because a lock must be seen from a second process.
 */
#include "host/host.h"
#include "host/host_backend.h"
#include "host/host_files.h"
#include "host/host_internal.h"
#include "host/test_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class HostCore : public ::testing::Test {
  protected:
    void SetUp() override {
        HostNullResetForTests();
        ASSERT_STREQ(HostBackendName(), "null");
    }
    // A throwing hook left in place would turn the real exits that other tests expect into
    // exceptions.
    void TearDown() override { HostSetExitHook(nullptr); }
};

std::string MakeTempDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array. A failure
    // comes back as an empty string, which callers assert against.
    char pattern[] = "/tmp/host_core_test_XXXXXX";
    char* made = mkdtemp(pattern);
    return made ? made : "";
}

void RemoveTree(const std::string& path) {
    std::string command = "rm -rf '" + path + "'";
    // The result is looked at but has no effect: a folder left behind does not fail the test.
    if (system(command.c_str()) != 0) {
    }
}

TEST_F(HostCore, InitIsIdempotent) {
    EXPECT_EQ(HostInit(), 1);
    EXPECT_EQ(HostInit(), 1);
    EXPECT_STREQ(HostBackendName(), "null");
}

TEST_F(HostCore, ExitHookThrowsTheCode) {
    // With this hook HostExit throws a tHost_exit_record in place of ending the process. The
    // record carries the whole code, 700 and not the low byte the system would keep.
    HostSetExitHook(HostThrowingExitHook);
    for (int code : {0, 700, 703}) {
        try {
            HostExit(code);
            FAIL() << "HostExit returned";
        } catch (const tHost_exit_record& record) {
            EXPECT_EQ(record.code, code);
        }
    }
}

TEST_F(HostCore, ExitPassesTheCodeToTheSystem) {
    // The system keeps the low 8 bits of an exit code: 700 arrives as 188 and 702 as 190.
    EXPECT_EXIT(HostExit(700), ::testing::ExitedWithCode(700 & 0xFF), "");
    EXPECT_EXIT(HostExit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(HostExitNow(702), ::testing::ExitedWithCode(702 & 0xFF), "");
}

// Two different codes show that the handler ran and was given the right signal number.
void HandlerExiting(int signal_number) { HostExitNow(signal_number == SIGILL ? 41 : 42); }
void HandlerReturning(int) {}

TEST_F(HostCore, FaultSignalsReachTheHandler) {
    // The handler is installed inside the death-test statement, so it exists in the child and not
    // in the test process.
    EXPECT_EXIT(
        {
            HostInstallSignalHandler(HandlerExiting, 700);
            raise(SIGILL);
        },
        ::testing::ExitedWithCode(41), "");
    EXPECT_EXIT(
        {
            HostInstallSignalHandler(HandlerExiting, 700);
            raise(SIGFPE);
        },
        ::testing::ExitedWithCode(42), "");
    // A handler that returns must not let the process end as a success:
    // it ends with the fault code it was given.
    for (int code : {700, 9}) {
        // 700 ends as 188 and 9 as 9, so the code really comes from the installer's argument and
        // is not a fixed one.
        EXPECT_EXIT(
            {
                HostInstallSignalHandler(HandlerReturning, code);
                raise(SIGSEGV);
            },
            ::testing::ExitedWithCode(code & 0xFF), "");
    }
}

// Lowers the hard limit too, which an ordinary process cannot raise again, so this belongs in a
// child that is about to end.
void LimitFileSize(rlim_t bytes) {
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// With the game's handlers in place a file-size limit fails the write that
// meets it: the program runs on, the old file stays whole, nothing is left
// beside it.
TEST_F(HostCore, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
    // 100000 bytes against a limit of 4096 make the write fail partway. By default the system ends
    // a process with SIGXFSZ at that point, so reaching exit code 5 shows both that the program
    // ran on and that the write reported its failure.
    TempFolder folder("host_core_fsize");
    std::string file = folder.Write("OPTIONS.TXT", "old");
    EXPECT_EXIT(
        {
            HostInstallSignalHandler(HandlerReturning, 700);
            LimitFileSize(4096);
            int written = HostWriteFileAtomic(file.c_str(), std::string(100000, 'n'));
            HostExitNow(written == 0 ? 5 : 6);
        },
        ::testing::ExitedWithCode(5), "");
    // The child worked on the same folder, so the parent can inspect what it left. Comparing the
    // full list of names also catches a temporary file that stayed behind.
    EXPECT_EQ(ReadWholeFile(file), "old");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename());
    }
    EXPECT_EQ(names, std::vector<std::string>{"OPTIONS.TXT"});
}

void HandlerExitingZero(int) { HostExit(0); }
// 256 is not zero, but its low byte is, so the system would show it as success.
void HandlerExitingNowZero(int) { HostExitNow(256); }

TEST_F(HostCore, SignalHandlingNeverEndsAsSuccess) {
    // Neither exit call lets a fault end with a code the system shows as 0.
    EXPECT_EXIT(
        {
            HostInstallSignalHandler(HandlerExitingZero, 700);
            raise(SIGBUS);
        },
        ::testing::ExitedWithCode(700 & 0xFF), "");
    EXPECT_EXIT(
        {
            HostInstallSignalHandler(HandlerExitingNowZero, 700);
            raise(SIGABRT);
        },
        ::testing::ExitedWithCode(700 & 0xFF), "");
    // Outside a signal the codes stay as they are.
    EXPECT_EXIT(HostExitNow(256), ::testing::ExitedWithCode(0), "");
}

TEST_F(HostCore, QuitSignalsBecomeOneQuitEventEach) {
    HostInstallSignalHandler(HandlerExiting, 700);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        // Queued ahead of the signal, to show that the quit event overtakes input already waiting.
        HostQueueEvent(eHost_event_char, 'a', 0, 0, 0);
        ASSERT_EQ(raise(signal_number), 0);  // the process goes on
        tHost_event event = {};
        ASSERT_EQ(HostPollEvent(&event), 1);
        EXPECT_EQ(event.kind, eHost_event_quit);  // before what was queued
        EXPECT_EQ(event.code, signal_number);
        ASSERT_EQ(HostPollEvent(&event), 1);
        EXPECT_EQ(event.kind, eHost_event_char);
        EXPECT_EQ(HostPollEvent(&event), 0);
    }
    // A wait with nothing scripted still takes it.
    raise(SIGTERM);
    tHost_event event = {};
    ASSERT_EQ(HostWaitEvent(&event), 1);
    EXPECT_EQ(event.kind, eHost_event_quit);
    EXPECT_EQ(event.code, SIGTERM);
    // One signal gives one quit event; with it taken and nothing scripted, the wait returns 0 and
    // does not block.
    EXPECT_EQ(HostWaitEvent(&event), 0);
    // A null handler takes the signal handling out again, so the SIGTERM below kills the child in
    // the ordinary way.
    HostInstallSignalHandler(nullptr, 0);
    EXPECT_EXIT(raise(SIGTERM), ::testing::KilledBySignal(SIGTERM), "");
}

TEST_F(HostCore, SignalNames) {
    const struct {
        int number;
        const char* name;
    } cases[] = {{SIGILL, "SIGILL"},   {SIGFPE, "SIGFPE"},   {SIGSEGV, "SIGSEGV"},
                 {SIGTERM, "SIGTERM"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},
                 {SIGINT, "SIGINT"},   {SIGHUP, "SIGHUP"},   {SIGUSR1, ""}};
    // A signal without a name here, such as SIGUSR1, gives an empty string and not null, so the
    // result can be printed as it is.
    for (const auto& c : cases) EXPECT_STREQ(HostSignalName(c.number), c.name) << c.number;
}

TEST_F(HostCore, VirtualClockSteps) {
    uint64_t frequency = 0;
    ASSERT_EQ(HostQueryPerformanceFrequency(&frequency), 1);
    // A million ticks a second make 1 ms equal 1000 ticks, so the sleep of 250 ms below adds
    // 250000.
    EXPECT_EQ(frequency, 1000000u);
    uint64_t start, now;
    ASSERT_EQ(HostQueryPerformanceCounter(&start), 1);
    HostSleep(250);
    HostQueryPerformanceCounter(&now);
    EXPECT_EQ(now - start, 250000u);
    uint32_t ms = HostTimeMs();
    HostSleep(1234);
    EXPECT_EQ(HostTimeMs() - ms, 1234u);
}

// The headless calendar starts at the same second on every run (the game
// seeds its random numbers from it) and moves with the virtual clock.
TEST_F(HostCore, TheHeadlessCalendarRepeats) {
    uint64_t counter = 0;
    HostQueryPerformanceCounter(&counter);
    int64_t start = HostCalendarSeconds();
    // Worked out from the counter and not from an assumed start at 0; whole seconds count, so a
    // counter of 2500000 would add 2.
    EXPECT_EQ(start, 946684800 + static_cast<int64_t>(counter / 1000000));
    // 3000 ms are exactly 3 seconds of ticks, so the difference is 3 whatever fraction of a second
    // had already passed.
    HostSleep(3000);
    EXPECT_EQ(HostCalendarSeconds() - start, 3);
}

TEST_F(HostCore, BusyWaitsEnd) {
    uint64_t start, now = 0;
    HostSleep(1);  // an advance: the standing reads start from zero
    HostQueryPerformanceCounter(&start);
    for (int i = 1; i < 999; i++) {
        HostQueryPerformanceCounter(&now);
        ASSERT_EQ(now, start) << "read " << i;
    }
    // The read into start is the first standing read and the loop adds 998, so this is the 1000th.
    // That one moves the clock by 1000 ticks, or 1 ms, which is what lets a loop that only reads
    // the clock come to an end.
    HostQueryPerformanceCounter(&now);
    EXPECT_EQ(now - start, 1000u);
    // A wait for 50 ms ends, reading the millisecond clock only.
    uint32_t target = HostTimeMs() + 50;
    // At a thousand reads for each millisecond, 50 ms take about 50000 reads, well inside the
    // bound of 100000. The bound turns a clock that stands still into a failure instead of a hang.
    int reads = 0;
    while (HostTimeMs() < target) ASSERT_LT(++reads, 100000);
}

TEST_F(HostCore, ZeroSleepsDoNotHoldTheClock) {
    // Sleep(0) between reads is no advance: the wait still ends.
    uint32_t target = HostTimeMs() + 5;
    int reads = 0;
    while (HostTimeMs() < target) {
        // If a zero sleep started the count of standing reads afresh, this loop would not gather
        // enough of them to move the clock.
        HostSleep(0);
        ASSERT_LT(++reads, 100000);
    }
}

// Waits that never read the clock: each ends once the scripted event is due.
TEST_F(HostCore, BusyWaitsOnInputAndWindowStateEnd) {
    // Each case pairs a script with a check that makes a single kind of host call, so that call
    // alone has to bring the virtual time to 30 ms. The lambdas capture nothing, which lets them
    // be stored as plain function pointers.
    const struct {
        const char* script;
        int (*done)();
    } cases[] = {
        {"at 30 key down A",
         [] {
             unsigned char state[256];
             HostReadKeyboardState(state);
             // 30 is the scan code of A, and 0x80 marks a key that is held down.
             return state[30] == 0x80 ? 1 : 0;
         }},
        {"at 30 close",
         [] {
             // Left unset on purpose: kind is read only after HostPollEvent has returned 1.
             tHost_event event;
             return HostPollEvent(&event) && event.kind == eHost_event_close ? 1 : 0;
         }},
        {"at 30 mouse 7 9",
         [] {
             int x, y;
             HostGetCursorPos(&x, &y);
             return x == 7 && y == 9 ? 1 : 0;
         }},
        {"at 30 focus lost", [] { return HostWindowIsForeground() ? 0 : 1; }},
        {"at 30 minimise", [] { return HostWindowIsMinimised(); }},
    };
    for (const auto& test : cases) {
        // Starts each case afresh, since the focus and minimise cases change window state that
        // would otherwise carry over.
        HostNullResetForTests();
        // The focus case needs a window: without one HostWindowIsForeground is 0 and the check
        // would hold at once.
        ASSERT_EQ(HostCreateWindow("Ruck2MainWndClass", "Ruckstorm II", 4, 4), 1);
        tHost_event event;
        // Takes the focus event of the new window first, so that the close case meets just what
        // its script sends.
        while (HostPollEvent(&event)) {
        }
        ASSERT_EQ(HostLoadInputScript(test.script), 1) << test.script;
        uint32_t start = HostTimeMs();
        int reads = 0;
        while (!test.done()) ASSERT_LT(++reads, 1000000) << test.script;
        // At least 30 ms of virtual time must have passed, so a script entry delivered early fails
        // here. The unsigned difference stays right if the millisecond count wraps.
        EXPECT_GE(HostTimeMs() - start, 30u) << test.script;
        HostDestroyWindow();
    }
}

TEST_F(HostCore, WaitEventFailsWhenNothingCanCome) {
    tHost_event event;
    // With an empty queue and no script no event can come, so the wait reports 0; blocking here
    // would hang a headless run.
    EXPECT_EQ(HostWaitEvent(&event), 0);
    HostPostQuit();
    ASSERT_EQ(HostWaitEvent(&event), 1);
    EXPECT_EQ(event.kind, eHost_event_quit);
    EXPECT_EQ(HostPollEvent(&event), 0);
}

TEST_F(HostCore, CursorDisplayCount) {
    EXPECT_EQ(HostCursorDisplayCount(), 0);
    HostShowCursor(0);
    EXPECT_EQ(HostCursorDisplayCount(), -1);
    // The count is at -1 here: this hide takes it to -2, and the three shows that follow bring it
    // to 1. It is a running count and not a flag, so hides and shows have to balance.
    HostShowCursor(0);
    HostShowCursor(1);
    HostShowCursor(1);
    HostShowCursor(1);
    EXPECT_EQ(HostCursorDisplayCount(), 1);
}

TEST_F(HostCore, MessageBoxGoesToStderrAndIsRemembered) {
    EXPECT_STREQ(HostLastMessageBoxText(), "");
    ::testing::internal::CaptureStderr();
    HostMessageBox("Ruckstorm Fatal Error", "Unable to allocate Back Screen\n", 1);
    std::string written = ::testing::internal::GetCapturedStderr();
    // The text ends in a newline of its own and the stderr output adds another, hence two. The
    // remembered text keeps the caller's newline and gains none.
    EXPECT_EQ(written, "Ruckstorm Fatal Error: Unable to allocate Back Screen\n\n");
    EXPECT_STREQ(HostLastMessageBoxText(), "Ruckstorm Fatal Error: Unable to allocate Back Screen\n");
}

// Stands in for a backend that did show the box; its 1 would normally mean that stderr is not
// needed.
int ShowBox(const char*, const char*, int) { return 1; }

TEST_F(HostCore, AnErrorBoxTheBackendShowedIsWrittenToStderrAsWell) {
    // A copy of the current table with one call replaced. gHost_backend points at this local copy
    // for the length of the test, so it has to be put back before the function returns.
    tHost_backend showing = HostBackend();
    showing.message_box = ShowBox;
    const tHost_backend* kept = gHost_backend;
    gHost_backend = &showing;
    const struct {
        int is_error;
        const char* written;
    } cases[] = {
        {1, "Ruckstorm Fatal Error: Can't open GENERAL.TXT\n"},
        {0, ""},
    };
    // The checks in this loop are EXPECT and not ASSERT, because an early return would skip
    // restoring gHost_backend.
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        HostMessageBox("Ruckstorm Fatal Error", "Can't open GENERAL.TXT", c.is_error);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written) << c.is_error;
    }
    gHost_backend = kept;
}

TEST_F(HostCore, WindowFocusAndPlacement) {
    EXPECT_EQ(HostWindowExists(), 0);
    EXPECT_EQ(HostWindowIsForeground(), 0);
    ASSERT_EQ(HostCreateWindow("Ruck2MainWndClass", "Ruckstorm II", 4, 4), 1);
    EXPECT_EQ(HostWindowExists(), 1);
    EXPECT_EQ(HostWindowIsForeground(), 1);
    EXPECT_EQ(HostWindowIsMinimised(), 0);
    tHost_event event;
    ASSERT_EQ(HostPollEvent(&event), 1);
    EXPECT_EQ(event.kind, eHost_event_focus_gained);
    int w, h;
    HostGetScreenSize(&w, &h);
    // The screen size is the null backend's own and does not follow the 4 by 4 window.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The corner lies off the screen at -100, -100. Client positions are screen positions less the
    // corner, so a cursor at 20, 30 reads as 20 + 100 = 120 and 30 + 100 = 130.
    HostSetWindowRect(-100, -100, 64, 64);
    // An entry without a time is due at once, so the next cursor read already sees it.
    ASSERT_TRUE(HostLoadInputScript("mouse 20 30"));
    int x, y;
    HostGetCursorPos(&x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    HostGetClientCursorPos(&x, &y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 130);
    HostDestroyWindow();
    EXPECT_EQ(HostWindowExists(), 0);
    EXPECT_EQ(HostWindowIsForeground(), 0);
}

TEST_F(HostCore, ScanCodeNames) {
    // Names match in upper or lower case but only as a whole: RETUR and RETURNX both give -1.
    // Several keys with a keypad twin differ from it by 128, such as KPENTER 156 and RETURN 28, or
    // INSERT 210 and KP0 82, so swapping a pair is an easy slip when editing. The digit 0 comes
    // after 9, at 11.
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"RETURN", 28},
        {"return", 28},
        {"ESCAPE", 1},
        {"SPACE", 57},
        {"TAB", 15},
        {"BACKSPACE", 14},
        {"LSHIFT", 42},
        {"RSHIFT", 54},
        {"LCTRL", 29},
        {"RCTRL", 157},
        {"LALT", 56},
        {"RALT", 184},
        {"UP", 200},
        {"DOWN", 208},
        {"LEFT", 203},
        {"RIGHT", 205},
        {"A", 30},
        {"j", 36},
        {"Z", 44},
        {"M", 50},
        {"0", 11},
        {"1", 2},
        {"9", 10},
        {"F1", 59},
        {"f10", 68},
        {"F11", 87},
        {"F12", 88},
        {"INSERT", 210},
        {"DELETE", 211},
        {"HOME", 199},
        {"END", 207},
        {"PGUP", 201},
        {"PGDN", 209},
        {"KP0", 82},
        {"KP1", 79},
        {"KP5", 76},
        {"KP9", 73},
        {"KPENTER", 156},
        {"MINUS", 12},
        {"EQUALS", 13},
        {"COMMA", 51},
        {"PERIOD", 52},
        {"SLASH", 53},
        {"BACKSLASH", 43},
        {"SEMICOLON", 39},
        {"APOSTROPHE", 40},
        {"GRAVE", 41},
        {"LBRACKET", 26},
        {"RBRACKET", 27},
        {"CAPSLOCK", 58},
        {"NUMLOCK", 69},
        {"SCROLLLOCK", 70},
        {"PRINTSCREEN", 183},
        {"KPDIVIDE", 181},
        {"KPMULTIPLY", 55},
        {"KPMINUS", 74},
        {"KPPLUS", 78},
        {"KPDECIMAL", 83},
        {"", -1},
        {"RETURNX", -1},
        {"RETUR", -1},
        {"F13", -1},
        {"KP", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(HostScanCodeFromName(c.name), c.code) << c.name;
    EXPECT_EQ(HostScanCodeFromName(nullptr), -1);
}

TEST_F(HostCore, KeyboardStartsUp) {
    unsigned char state[256];
    // Filled with a pattern first, so that a byte the call did not write shows up as non-zero.
    memset(state, 0xAA, sizeof state);
    ASSERT_EQ(HostReadKeyboardState(state), 1);
    for (int i = 0; i < 256; i++) ASSERT_EQ(state[i], 0) << i;
    EXPECT_EQ(HostReadKeyboardState(nullptr), 0);
}

TEST_F(HostCore, MemoryStatus) {
    tHost_memory_status status;
    HostGetMemoryStatus(&status);
    EXPECT_GT(status.total_physical, 0u);
    EXPECT_LE(status.available_physical, status.total_physical);
    EXPECT_LE(status.available_page_file, status.total_page_file);
    // The override is returned as it stands, zeros included: the total page file reads 0 and is
    // not filled in from the real machine.
    tHost_memory_status wanted = {40000000, 1500000, 0, 0};
    HostSetMemoryStatusOverride(&wanted);
    HostGetMemoryStatus(&status);
    EXPECT_EQ(status.total_physical, 40000000u);
    EXPECT_EQ(status.available_physical, 1500000u);
    EXPECT_EQ(status.total_page_file, 0u);
    // Null removes the override. Left in place, it would feed these made-up figures to whatever
    // asks next.
    HostSetMemoryStatusOverride(nullptr);
    HostGetMemoryStatus(&status);
    EXPECT_NE(status.total_physical, 40000000u);
}

TEST_F(HostCore, MachineNames) {
    uint32_t page = HostPageSize();
    EXPECT_GE(page, 4096u);
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0.
    EXPECT_EQ(page & (page - 1), 0u);
    char name[256];
    ASSERT_EQ(HostGetComputerName(name, sizeof name), 1);
    EXPECT_GT(strlen(name), 0u);
    // One byte has room for the terminator alone, so both name calls must report failure and not
    // hand back a cut name.
    char tiny[1];
    EXPECT_EQ(HostGetComputerName(tiny, sizeof tiny), 0);
    ASSERT_EQ(HostGetUserName(name, sizeof name), 1);
    EXPECT_GT(strlen(name), 0u);
    EXPECT_EQ(HostGetUserName(tiny, sizeof tiny), 0);
}

TEST_F(HostCore, DateAndTimeStrings) {
    char date[256], time_text[256];
    HostGetDateString(date, sizeof date);
    HostGetTimeString(time_text, sizeof time_text);
    // The date and time are checked loosely, by length and by a digit or colon, because their
    // values change from run to run.
    EXPECT_GT(strlen(date), 5u);
    EXPECT_NE(strpbrk(date, "0123456789"), nullptr);
    EXPECT_NE(strchr(time_text, ':'), nullptr);
    // Prefilled so that the check below proves the call wrote an empty string when the date did
    // not fit.
    char tiny[2] = {'x', 'x'};
    HostGetDateString(tiny, sizeof tiny);
    EXPECT_EQ(tiny[0], '\0');
}

// Runs the lock attempt in a child process (in folder) and returns its answer.
int LockInChild(const std::string& folder, const char* class_name) {
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(99);
        _exit(HostAcquireInstanceLock(class_name));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(HostCore, InstanceLockAcrossProcesses) {
    std::string game = MakeTempDir();
    std::string other = MakeTempDir();
    ASSERT_FALSE(game.empty());
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The lock belongs to the current folder, so the test has to stand in game before it takes
    // one.
    ASSERT_EQ(chdir(game.c_str()), 0);

    EXPECT_EQ(LockInChild(game, "Ruck2MainWndClass"), 1) << "free before anyone holds it";
    // The child above got the lock and has ended, so this also shows that a lock goes away with
    // its process.
    ASSERT_EQ(HostAcquireInstanceLock("Ruck2MainWndClass"), 1);
    EXPECT_EQ(HostAcquireInstanceLock("Ruck2MainWndClass"), 1) << "the holder asks again";
    // The forked child starts with a copy of the parent's memory, including its record of holding
    // the lock. It must still be told 0, since it is another process.
    EXPECT_EQ(LockInChild(game, "Ruck2MainWndClass"), 0) << "same folder, second process";
    EXPECT_EQ(LockInChild(other, "Ruck2MainWndClass"), 1) << "another folder";
    EXPECT_EQ(LockInChild(game, "OtherClass"), 1) << "another class";
    HostReleaseInstanceLock();
    EXPECT_EQ(LockInChild(game, "Ruck2MainWndClass"), 1) << "after release";

    // Leaves the folder before deleting it; the working directory is shared by all tests in this
    // process.
    ASSERT_EQ(chdir(previous), 0);
    RemoveTree(game);
    RemoveTree(other);
}

// Deeper than the system's path limit, each folder keeps a lock of its own.
TEST_F(HostCore, InstanceLockInFoldersDeeperThanThePathLimit) {
    std::string base = MakeTempDir();
    ASSERT_FALSE(base.empty());
    ASSERT_EQ(mkdir((base + "/a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((base + "/b").c_str(), 0700), 0);
    // The folders are held as descriptors, since a path longer than the system's limit could not
    // be passed to chdir.
    int deep_a = MakeDeepFolder(base + "/a", 24);
    int deep_b = MakeDeepFolder(base + "/b", 24);
    ASSERT_GE(deep_a, 0);
    ASSERT_GE(deep_b, 0);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // Does the work of LockInChild, but enters the folder by its descriptor.
    auto lock_in_child = [](int folder) {
        pid_t child = fork();
        if (child == 0) {
            if (fchdir(folder) != 0) _exit(99);
            _exit(HostAcquireInstanceLock("Ruck2MainWndClass"));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(fchdir(deep_a), 0);
    ASSERT_EQ(HostAcquireInstanceLock("Ruck2MainWndClass"), 1);
    // Two folders whose long paths differ must not share a lock; a name cut at the limit or a
    // failed path lookup could make them look alike.
    EXPECT_EQ(lock_in_child(deep_b), 1) << "another deep folder";
    EXPECT_EQ(lock_in_child(deep_a), 0) << "the same deep folder";
    HostReleaseInstanceLock();
    ASSERT_EQ(chdir(previous), 0);
    close(deep_a);
    close(deep_b);
    EXPECT_EQ(std::system(("rm -rf '" + base + "'").c_str()), 0);
}

// Gives the file up to 500 waits of 10 ms, about 5 seconds. It uses usleep because another process
// needs real time, and HostSleep would move only the virtual clock.
int WaitForFile(const std::string& path) {
    for (int i = 0; i < 500; i++) {
        struct stat info;
        if (stat(path.c_str(), &info) == 0) return 1;
        usleep(10000);
    }
    return 0;
}

TEST_F(HostCore, StartProgramSplitsArgumentsWithoutAShell) {
    std::string folder = MakeTempDir();
    ASSERT_FALSE(folder.empty());
    std::string one = folder + "/one";
    std::string two = folder + "/two;touch";
    // The space in front, the tab and the two spaces at the end are separators, so touch must get
    // exactly two arguments. A shell would have split the second one at the ';'.
    std::string arguments = " " + one + "\t" + two + "  ";
    ASSERT_EQ(HostStartProgram("touch", arguments.c_str()), 1);
    EXPECT_TRUE(WaitForFile(one));
    EXPECT_TRUE(WaitForFile(two)) << "the ';' is part of the argument";
    // A program that does not exist has to be reported by the call itself, not just by a child
    // that ends early.
    EXPECT_EQ(HostStartProgram("/no/such/program", "x"), 0);
    EXPECT_EQ(HostStartProgram("", "x"), 0);
    EXPECT_EQ(HostStartProgram(nullptr, nullptr), 0);
    RemoveTree(folder);
}

}  // namespace
