/*
 * Plays short scripts on the null backend and watches what comes out through the ordinary host
 * calls: keyboard state, event queue, cursor, window flags and clock. A test loads a script, moves
 * time on with HostSleep, a presented frame or a wait, and then checks what has become due.
 * Reading the keyboard and polling events both change what the next call sees, so the order of
 * checks within a test matters. The last part loads scripts from files named by an environment
 * variable.
 */
#include "host/host.h"
#include "host/host_internal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class HostScript : public ::testing::Test {
  protected:
    void SetUp() override {
        // Backend state is global, so it has to be reset before a test; otherwise time, keys and
        // events from the one before could leak in.
        HostNullResetForTests();
        ASSERT_STREQ(HostBackendName(), "null");
    }
};

// The read uses up short presses: a key tapped since the last read gives true once and false on
// the next call. The name must be a known key, because an unknown one has a negative code and
// would index outside state.
int KeyDown(const char* name) {
    unsigned char state[256];
    EXPECT_EQ(HostReadKeyboardState(state), 1);
    return state[HostScanCodeFromName(name)] == 0x80;
}

std::vector<tHost_event> TakeAll() {
    std::vector<tHost_event> events;
    tHost_event event;
    while (HostPollEvent(&event)) events.push_back(event);
    return events;
}

// Empties the whole queue and throws away the other kinds, so a test cannot call it twice to sort
// one batch by kind.
std::vector<tHost_event> TakeKinds(tHost_event_kind kind) {
    std::vector<tHost_event> kept;
    for (const tHost_event& event : TakeAll())
        if (event.kind == kind) kept.push_back(event);
    return kept;
}

TEST_F(HostScript, KeysChangeTheStateWhenDue) {
    // The third line has no time of its own and so shares 200 with the line before.
    ASSERT_EQ(HostLoadInputScript("at 100 key down RETURN\n"
                                  "at 200 key up return\n"
                                  "key down LSHIFT   # same time as the line before\n"),
              1);
    EXPECT_FALSE(KeyDown("RETURN"));
    // One millisecond short of the key down, so the next HostSleep(1) lands exactly on its time.
    HostSleep(99);
    EXPECT_FALSE(KeyDown("RETURN"));
    HostSleep(1);
    EXPECT_TRUE(KeyDown("RETURN"));
    EXPECT_FALSE(KeyDown("LSHIFT"));
    HostSleep(100);
    EXPECT_FALSE(KeyDown("RETURN"));
    EXPECT_TRUE(KeyDown("LSHIFT"));
    // Reading the keyboard state does not take events off the queue, so both presses are still
    // there.
    std::vector<tHost_event> downs = TakeKinds(eHost_event_key_down);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].code, 28);
    EXPECT_EQ(downs[1].code, 42);
}

TEST_F(HostScript, ShortPressesAreSeenByOneRead) {
    // Down and up at the same moment, and a press shorter than a frame:
    // the next read shows each key down once, then up.
    ASSERT_EQ(HostLoadInputScript("at 10 key down RETURN\n"
                                  "key up RETURN\n"
                                  "at 20 key down SPACE\n"
                                  "at 25 key up SPACE\n"),
              1);
    EXPECT_FALSE(KeyDown("RETURN"));
    HostSleep(10);
    EXPECT_TRUE(KeyDown("RETURN"));
    EXPECT_FALSE(KeyDown("RETURN"));
    uint16_t pixel = 0;
    // The clock stands at 10, so the frame has to advance it by at least 15 to pass the release at
    // 25.
    HostPresentFrame(&pixel, 1, 1, 2, 1);  // one frame step passes both SPACE lines
    EXPECT_TRUE(KeyDown("SPACE"));
    EXPECT_FALSE(KeyDown("SPACE"));
    EXPECT_FALSE(KeyDown("RETURN"));
}

// The read tells a key shown down by a press alone from a key held.
TEST_F(HostScript, ReadTellsTapsFromHeldKeys) {
    ASSERT_EQ(HostLoadInputScript("key down RETURN\n"
                                  "key up RETURN\n"
                                  "key down SPACE\n"),
              1);
    unsigned char state[256], taps[256];
    // RETURN is already up again and SPACE is still held, yet the read shows both as down. The
    // taps array is what tells them apart.
    ASSERT_EQ(HostReadKeyboardState(state), 1);
    HostLastKeyboardTaps(taps);
    int return_code = HostScanCodeFromName("RETURN"), space_code = HostScanCodeFromName("SPACE");
    EXPECT_EQ(state[return_code], 0x80);
    EXPECT_EQ(taps[return_code], 0x80);
    EXPECT_EQ(state[space_code], 0x80);
    EXPECT_EQ(taps[space_code], 0);
    ASSERT_EQ(HostReadKeyboardState(state), 1);
    HostLastKeyboardTaps(taps);
    // The taps belong to the latest read, and by the second one the press of RETURN has been used
    // up.
    EXPECT_EQ(taps[return_code], 0);
}

TEST_F(HostScript, TimesCountFromTheLoad) {
    // Moves the clock before loading, so the key is due at 5010 and not at 10, which has long
    // passed.
    HostSleep(5000);
    ASSERT_EQ(HostLoadInputScript("at 10 key down A"), 1);
    EXPECT_FALSE(KeyDown("A"));
    HostSleep(10);
    EXPECT_TRUE(KeyDown("A"));
}

TEST_F(HostScript, TextQueuesCharacters) {
    // Without the C++ escapes the line reads text "a B#\"\\". The # inside the quotes must not
    // start a comment.
    ASSERT_EQ(HostLoadInputScript("text \"a B#\\\"\\\\\""), 1);
    std::vector<tHost_event> chars = TakeKinds(eHost_event_char);
    std::string typed;
    for (const tHost_event& event : chars) typed += static_cast<char>(event.code);
    EXPECT_EQ(typed, "a B#\"\\");
}

TEST_F(HostScript, MouseAndClicks) {
    // The first two lines are due at 0. The double has no time and follows the second mouse line
    // at 50, so it happens at 10, 20.
    ASSERT_EQ(HostLoadInputScript("mouse 320 240\nclick left\nat 50 mouse 10 20\ndouble right"), 1);
    std::vector<tHost_event> events = TakeAll();
    // One move and the two halves of the click; the events due at 50 must not be here yet.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, eHost_event_mouse_move);
    EXPECT_EQ(events[1].kind, eHost_event_mouse_down);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].x, 320);
    EXPECT_EQ(events[1].y, 240);
    EXPECT_EQ(events[2].kind, eHost_event_mouse_up);
    HostSleep(50);
    events = TakeAll();
    const tHost_event_kind expected[] = {eHost_event_mouse_move, eHost_event_mouse_down, eHost_event_mouse_up,
                                         eHost_event_mouse_double, eHost_event_mouse_up};
    // One move and four events for the double: a full click, then the second press reported as a
    // double, and its release.
    ASSERT_EQ(events.size(), 5u);
    for (size_t i = 0; i < 5; i++) EXPECT_EQ(events[i].kind, expected[i]) << i;
    EXPECT_EQ(events[3].button, 1);
    EXPECT_EQ(events[3].x, 10);
    EXPECT_EQ(events[3].y, 20);
    int x, y;
    HostGetCursorPos(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST_F(HostScript, FocusAndMinimise) {
    ASSERT_EQ(HostCreateWindow("Ruck2MainWndClass", "Ruckstorm II", 4, 4), 1);
    ASSERT_EQ(HostLoadInputScript("at 10 focus lost\nat 20 focus gained\nat 30 minimise\nat 40 restore"), 1);
    // Drops whatever is queued so far, so the indexes below refer to script events.
    TakeAll();
    HostSleep(10);
    EXPECT_EQ(HostWindowIsForeground(), 0);
    EXPECT_EQ(TakeAll()[0].kind, eHost_event_focus_lost);
    HostSleep(10);
    EXPECT_EQ(HostWindowIsForeground(), 1);
    HostSleep(10);
    EXPECT_EQ(HostWindowIsMinimised(), 1);
    EXPECT_EQ(HostWindowIsForeground(), 0);
    // Holds two steps, because the queue was not read after the one at 20: the focus gained there,
    // then minimise at 30, which gives two events.
    std::vector<tHost_event> events = TakeAll();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, eHost_event_focus_gained);
    EXPECT_EQ(events[1].kind, eHost_event_minimised);
    EXPECT_EQ(events[2].kind, eHost_event_focus_lost);
    HostSleep(10);
    EXPECT_EQ(HostWindowIsMinimised(), 0);
    EXPECT_EQ(HostWindowIsForeground(), 1);
    HostDestroyWindow();
}

TEST_F(HostScript, WaitEventJumpsToTheNextEventAndEndsWithTheScript) {
    uint32_t start = HostTimeMs();
    ASSERT_EQ(HostLoadInputScript("# a comment line\n\nat 5000 close\nat 7000 quit\n"), 1);
    tHost_event event;
    // Nothing calls HostSleep here; the wait itself takes the clock to the next script time. The
    // check below allows less than 10 ms beyond it.
    ASSERT_EQ(HostWaitEvent(&event), 1);
    EXPECT_EQ(event.kind, eHost_event_close);
    EXPECT_GE(HostTimeMs() - start, 5000u);
    EXPECT_LT(HostTimeMs() - start, 5010u);
    ASSERT_EQ(HostWaitEvent(&event), 1);
    EXPECT_EQ(event.kind, eHost_event_quit);
    EXPECT_GE(HostTimeMs() - start, 7000u);
    // With the queue empty and no script line left, the wait returns 0 instead of blocking for
    // good.
    EXPECT_EQ(HostWaitEvent(&event), 0);
}

TEST_F(HostScript, BadLinesAreRefusedByLine) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"at x key down A", "line 1:"},
        {"close\nat 10 key sideways A", "line 2:"},
        {"at 10 key down NOSUCH", "line 1:"},
        {"at 10 key down", "line 1:"},
        {"at 10 text \"abc", "line 1:"},
        {"at 10 text abc", "line 1:"},
        {"at 10 text \"a\\nb\"", "line 1:"},
        {"at 10 mouse 1", "line 1:"},
        {"at 10 mouse 1 y", "line 1:"},
        {"at 10 mouse 99999999999999999999 1", "line 1:"},
        {"at 10 click middle", "line 1:"},
        {"at 10 double", "line 1:"},
        {"at 10 focus sideways", "line 1:"},
        {"\n\nat 10 capture ../evil", "line 3:"},
        {"at 10 capture", "line 1:"},
        {"at 10 capture a/b", "line 1:"},
        {"at 10 close now", "line 1:"},
        {"at 20 close\nat 10 close", "line 2:"},
        {"at 99999999999999999999 close", "line 1:"},
        {"at -5 close", "line 1:"},
        {"at 10", "line 1:"},
        {"at", "line 1:"},
        {"jump", "line 1:"},
    };
    // A valid script goes in first, so the end of the test can show that none of the refused ones
    // displaced it.
    ASSERT_EQ(HostLoadInputScript("at 10 key down A"), 1);
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(HostLoadInputScript(c.text), 0) << c.text;
        std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(c.line), std::string::npos) << c.text << " -> " << message;
    }
    // A refused script leaves the one before in place.
    HostSleep(10);
    // The key is due 10 after its own load, and the failed loads in between did not shift that.
    EXPECT_TRUE(KeyDown("A"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(HostLoadInputScript(nullptr), 0);
    ::testing::internal::GetCapturedStderr();
}

TEST_F(HostScript, CloseAndQuitEvents) {
    ASSERT_EQ(HostLoadInputScript("close\nquit"), 1);
    std::vector<tHost_event> events = TakeAll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, eHost_event_close);
    EXPECT_EQ(events[1].kind, eHost_event_quit);
}

TEST_F(HostScript, ClockReadsDeliverDueEvents) {
    ASSERT_EQ(HostLoadInputScript("at 40 close"), 1);
    HostSleep(40);
    // The result is not needed: reading the clock is itself meant to deliver the event that is
    // due.
    HostTimeMs();
    EXPECT_EQ(HostQueuedEventCount(), 1);
}

}  // namespace

namespace {

// Inherits SetUp, so the backend is reset here as well, and adds a script file with the variable
// that names it.
class HostScriptFile : public HostScript {
  protected:
    void TearDown() override {
        // The variable outlives the test within the process, so it is removed even when Write was
        // not called.
        unsetenv("RUCKSTORM_INPUT_SCRIPT");
        if (!path_.empty()) remove(path_.c_str());
    }
    void Write(const char* text) {
        // mkstemp writes the real name over the X characters, so this must be a writable array. It
        // also creates and opens the file, which leaves no gap in which another process could take
        // the name.
        char pattern[] = "/tmp/host_script_test_XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text, strlen(text)), static_cast<ssize_t>(strlen(text)));
        close(fd);
        path_ = pattern;
        setenv("RUCKSTORM_INPUT_SCRIPT", path_.c_str(), 1);
    }
    std::string path_;
};

TEST_F(HostScriptFile, LoadsTheNamedFile) {
    // Uses \r\n endings, which the reader has to treat as blanks before the newline.
    Write("at 30 key down SPACE\r\nat 60 close\r\n");
    ASSERT_EQ(HostScriptLoadFromEnvironment(), 1);
    HostSleep(30);
    EXPECT_TRUE(KeyDown("SPACE"));
    tHost_event event;
    // The key press is still queued after KeyDown, so the first wait returns it at once; the
    // second moves on to the close at 60.
    ASSERT_EQ(HostWaitEvent(&event), 1);
    EXPECT_EQ(event.kind, eHost_event_key_down);
    ASSERT_EQ(HostWaitEvent(&event), 1);
    EXPECT_EQ(event.kind, eHost_event_close);
    EXPECT_EQ(HostWaitEvent(&event), 0);
}

TEST_F(HostScriptFile, RefusesBadOrMissingFiles) {
    Write("at 30 key down SPACE\nat 40 fly\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(HostScriptLoadFromEnvironment(), 0);
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("line 2"), std::string::npos) << message;
    setenv("RUCKSTORM_INPUT_SCRIPT", "/no/such/script", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(HostScriptLoadFromEnvironment(), 0);
    message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("/no/such/script"), std::string::npos) << message;
    // A folder exists and passes stat, so it must be turned away for its type.
    setenv("RUCKSTORM_INPUT_SCRIPT", "/tmp", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(HostScriptLoadFromEnvironment(), 0);
    message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("/tmp"), std::string::npos) << message;
    // A FIFO is refused before it is opened (opening it would block).
    std::string fifo = "/tmp/host_script_fifo_" + std::to_string(getpid());
    // The process id in the name keeps test runs at the same time apart.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("RUCKSTORM_INPUT_SCRIPT", fifo.c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(HostScriptLoadFromEnvironment(), 0);
    message = ::testing::internal::GetCapturedStderr();
    remove(fifo.c_str());
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    const char with_zero[] = "at 10 key down A\n\0at 20 close\n";
    char pattern[] = "/tmp/host_script_test_XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    // sizeof less one counts the zero in the middle and leaves out the one at the end. Write could
    // not be used, since strlen would stop after the first line.
    ASSERT_EQ(write(fd, with_zero, sizeof with_zero - 1), static_cast<ssize_t>(sizeof with_zero - 1));
    close(fd);
    setenv("RUCKSTORM_INPUT_SCRIPT", pattern, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(HostScriptLoadFromEnvironment(), 0);
    message = ::testing::internal::GetCapturedStderr();
    remove(pattern);
    EXPECT_NE(message.find("zero byte"), std::string::npos) << message;
    unsetenv("RUCKSTORM_INPUT_SCRIPT");
    // No variable means no script to load, which is a success and not an error.
    EXPECT_EQ(HostScriptLoadFromEnvironment(), 1);
}

}  // namespace
