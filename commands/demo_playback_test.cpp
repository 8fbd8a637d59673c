// The demo films: the list in turn, input ending a film, the delays on the
// virtual clock, and lists that play nothing.
#include "commands/demo_playback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/game_test_support.h"
#include "host/host.h"
#include "kit/pixelmap.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"

namespace {

// Writes small demo films and film lists, plays them with PlayNextDemo and reads the back screen
// to see which frame was left there. Film builds a film's bytes, with each frame filled with one
// value, so a single byte tells which frame was shown. The fixture puts an 8 x 4 back screen in
// place of the current one and sets gDemo_index to -1 around each test, because PlayNextDemo
// carries that index from call to call. A test writes its list before playing, and blanks the
// screen first where leftover bytes could mislead it.
enum { kWidth = 8, kHeight = 4, kFrame_bytes = kWidth * kHeight };

// Frames of one byte value each (the whole frame), after their delays.
std::string Film(const std::vector<std::pair<int32_t, uint8_t>>& frames, size_t cut = 0) {
    std::string bytes;
    for (const auto& [delay, value] : frames) {
        for (int shift = 0; shift < 32; shift += 8) {
            // The low byte goes first: a delay of 300 becomes 2C 01 00 00.
            bytes.push_back(static_cast<char>(static_cast<uint32_t>(delay) >> shift));
        }
        bytes.append(kFrame_bytes, static_cast<char>(value));
    }
    // Cutting 16 bytes from two frames of 4 + 32 bytes leaves 56 of 72: the first frame whole,
    // then the second delay and half its picture.
    return bytes.substr(0, bytes.size() - cut);
}

class DemoPlaybackTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        PDInitKeyboard();
        PDInitTimers();
        ResetKeyboardForTests();
        saved_screen_ = gBack_screen;
        saved_type_ = gBack_screen_type;
        gBack_screen_type = BR_PMT_RGB_565;
        gBack_screen = BrPixelmapAllocate(BR_PMT_RGB_565, kWidth, kHeight, nullptr, 0);
        gDemo_index = -1;
        WriteData("FILM0.DMO", Film({{10, 0x10}}));
        WriteData("FILM1.DMO", Film({{10, 0x11}}));
        WriteData("FILM2.DMO", Film({{10, 0x12}}));
    }
    void TearDown() override {
        // The test's own screen is freed while gBack_screen still points to it; restoring the
        // pointer first would free the saved one.
        BrPixelmapFree(gBack_screen);
        gBack_screen = saved_screen_;
        gBack_screen_type = saved_type_;
        gDemo_index = -1;
        ResetKeyboardForTests();
        GameDataTest::TearDown();
    }
    void List(const std::string& lines) { WriteData("DEMOFILE.TXT", "@ the films\n" + lines); }
    // The first byte and the last of the back screen's frame bytes.
    uint8_t Shown(size_t at = 0) const { return static_cast<uint8_t*>(gBack_screen->pixels)[at]; }
    // No film here uses 0x55, so finding it afterwards means that nothing was drawn.
    void Blank() { std::memset(gBack_screen->pixels, 0x55, static_cast<size_t>(gBack_screen->row_bytes) * kHeight); }

    br_pixelmap* saved_screen_ = nullptr;
    int saved_type_ = 0;
};

TEST_F(DemoPlaybackTest, ThreeFilmsPlayInTurnAndTheFirstAgain) {
    List("3\nFILM0.DMO\nFILM1.DMO\nFILM2.DMO\n");
    std::vector<int> shown;
    // The fourth call steps the index from 2 to 3, which reaches the count of 3 and goes back to
    // 0.
    for (int i = 0; i < 4; i++) {
        Blank();
        PlayNextDemo();
        shown.push_back(Shown());
    }
    EXPECT_EQ(shown, (std::vector<int>{0x10, 0x11, 0x12, 0x10}));
}

TEST_F(DemoPlaybackTest, AnIndexPastAShorterListStartsAgainAtItsFirst) {
    List("2\nFILM1.DMO\nFILM2.DMO\n");
    // The next index would be 5, past a count of 2, so the list starts again at FILM1.
    gDemo_index = 4;
    PlayNextDemo();
    EXPECT_EQ(gDemo_index, 0);
    EXPECT_EQ(Shown(), 0x11);
}

TEST_F(DemoPlaybackTest, TheDelaysHoldOnTheVirtualClockAndTheLastFrameStays) {
    WriteData("LONG.DMO", Film({{200, 1}, {300, 2}, {400, 3}}));
    List("1\nLONG.DMO\n");
    uint32_t start = PDGetMilliseconds();
    PlayNextDemo();
    uint32_t took = PDGetMilliseconds() - start;
    // The delays add up to 900 ms; the upper bound leaves 200 ms for the rest of the call.
    EXPECT_GE(took, 900u);
    EXPECT_LT(took, 1100u);
    EXPECT_EQ(Shown(), 3);
}

TEST_F(DemoPlaybackTest, AKeyHeldAtTheStartEndsTheFilmAfterItsFirstFrame) {
    WriteData("LONG.DMO", Film({{200, 1}, {300, 2}, {400, 3}}));
    List("1\nLONG.DMO\n");
    // The key is down from the start, and its release at 600 lets the wait for released input at
    // the film's end finish.
    ASSERT_EQ(HostLoadInputScript("key down A\nat 600 key up A\n"), 1);
    PollKeys();
    PlayNextDemo();
    EXPECT_EQ(Shown(), 1);
}

TEST_F(DemoPlaybackTest, AShortLastFrameShowsWhatCouldBeRead) {
    WriteData("CUT.DMO", Film({{10, 1}, {10, 2}}, kFrame_bytes / 2));
    List("1\nCUT.DMO\n");
    Blank();
    PlayNextDemo();
    EXPECT_EQ(Shown(0), 2);
    EXPECT_EQ(Shown(kFrame_bytes / 2 - 1), 2);
    // The second frame supplied bytes 0 to 15 only, so byte 16 still holds the first frame's
    // value.
    EXPECT_EQ(Shown(kFrame_bytes / 2), 1);
}

TEST_F(DemoPlaybackTest, ListsThatNameNoFilmPlayNothing) {
    WriteData("SUB/FILM3.DMO", Film({{10, 0x13}}));
    const struct {
        const char* what;
        const char* lines;
    } cases[] = {
        {"a count of 0", "0\nFILM0.DMO\n"},
        {"a negative count", "-2\nFILM0.DMO\n"},
        {"too few names", "3\n"},
        {"a name out of the folder", "1\n..\\DATA\\FILM0.DMO\n"},
        {"a rooted name", "1\n\\FILM0.DMO\n"},
        {"a drive", "1\nC:FILM0.DMO\n"},
        {"a missing film", "1\nNONE.DMO\n"},
        {"no count", "FILM0.DMO\n"},
    };
    for (const auto& c : cases) {
        List(c.lines);
        // The index moves on before the name is checked, so each case starts again from -1.
        gDemo_index = -1;
        Blank();
        PlayNextDemo();
        EXPECT_EQ(Shown(), 0x55) << c.what;
    }
    // A folder inside the data folder is allowed.
    List("1\nSUB\\FILM3.DMO\n");
    PlayNextDemo();
    EXPECT_EQ(Shown(), 0x13);
}

}  // namespace
