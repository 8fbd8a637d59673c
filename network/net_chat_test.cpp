/*
 * Drives the chat through simulated keys and a simulated clock, with this side hosting a game for
 * one test peer. Input goes through a script that sets the key state, is polled, and is then acted
 * on by a call to ProcessChatTyping, so a key has no effect until that call. Time moves by After,
 * which makes the repeat and blink checks exact. The chat's state is global, so the fixture resets
 * it after every test. The last test also builds a small renderer and a back screen of its own to
 * count lit pixels.
 */
#include "network/net_chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "host/host_internal.h"
#include "host/test_folder.h"
#include "kit/actor.h"
#include "kit/pixelmap.h"
#include "kit/render.h"
#include "network/net_internal.h"
#include "network/net_test_support.h"
#include "platform/data_files.h"
#include "platform/data_path_test_support.h"
#include "platform/draw_test_support.h"
#include "platform/keyboard.h"
#include "platform/packed_file.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/poly_fonts.h"
#include "platform/shared_records.h"

namespace {

// Hold releases exactly these before pressing its own. A key used by a test but missing here would
// stay down into the next step.
const std::vector<const char*> kKeys = {"BACKSPACE", "RETURN", "ESCAPE", "F1", "A", "KP1", "KP0"};

class NetChatTest : public NetTest {
  protected:
    tNet_test_peer peer;
    void SetUp() override {
        NetTest::SetUp();
        PDInitKeyboard();
        ResetKeyboardForTests();
        peer.Open(2);
        HostWith({&peer});
        // Without this option StartChatTyping leaves typing off and ProcessChatTyping returns at
        // once.
        gNet_current_game->options.enable_text_messages = 1;
        Hold({});
    }
    void TearDown() override {
        Hold({});
        NetResetChat();
        ResetKeyboardForTests();
        NetTest::TearDown();
    }
    // The keys given replace the ones held before, so an empty list releases everything. The
    // stamps are reset before the poll so that it reads the new state.
    static void Hold(const std::vector<const char*>& down, const char* text = nullptr) {
        std::string script;
        for (const char* name : kKeys) script += std::string("key up ") + name + "\n";
        for (const char* name : down) script += std::string("key down ") + name + "\n";
        if (text != nullptr) script += std::string("text \"") + text + "\"\n";
        ASSERT_TRUE(HostLoadInputScript(script.c_str()));
        ResetKeyStamps();
        PollKeys();
    }
    // Typing on and the keys released.
    static void StartTyping() {
        // A failed ASSERT here leaves this helper, not the test that called it.
        StartChatTyping();
        ASSERT_EQ(gChat_typing, 1);
        ProcessChatTyping();
        ASSERT_EQ(gChat_typing, 2);
    }
    // The held A gives ProcessChatTyping a key code that leads to the typed characters; the text
    // itself comes from the script. The release afterwards makes the next call count as a new
    // press rather than a repeat.
    static void Type(const char* text) {
        Hold({"A"}, text);
        ProcessChatTyping();
        Hold({});
        ProcessChatTyping();
    }
    static void After(int ms) { HostNullAdvanceUs((uint64_t)ms * 1000); }
};

TEST_F(NetChatTest, BackspaceRepeatsAfterHalfASecondThenEveryTenth) {
    StartTyping();
    Type("abcdefghij");
    ASSERT_STREQ(NetChatText(), "abcdefghij");
    Hold({"BACKSPACE"});
    struct {
        int after_ms;
        // Running times are 0, 400, 499, 500, 560, 600 and 700 ms. The press deletes at 0, the
        // first repeat comes at exactly 500, and the next ones at 600 and 700, so ten characters
        // go down to six.
        int length;
    } steps[] = {{0, 9}, {400, 9}, {99, 9}, {1, 8}, {60, 8}, {40, 7}, {100, 6}};
    for (const auto& s : steps) {
        After(s.after_ms);
        ProcessChatTyping();
        EXPECT_EQ((int)std::strlen(NetChatText()), s.length) << s.after_ms;
    }
}

TEST_F(NetChatTest, ReturnSendsNameAndTextAndEscapeWaitsForTheKeys) {
    StartTyping();
    Type("hi all");
    Hold({"RETURN"});
    ProcessChatTyping();
    EXPECT_STREQ(NetChatText(), "");
    NetFlushBatches();
    std::string sent;
    for (const auto& d : peer.Take()) {
        // Walks the records of a datagram from byte 24: the first byte of a record is its size,
        // the second its type. A size below 2 ends the walk, which could otherwise stand still.
        for (size_t at = 24; at + 2 <= d.size() && d[at] >= 2; at += d[at]) {
            if (d[at + 1] == eNet_headup) sent.assign((const char*)&d[at + 2]);
        }
    }
    EXPECT_EQ(sent, std::string(gNet_players[0].player_name) + ": hi all");
    // Return is still down, so typing has not ended although the text is already gone.
    EXPECT_EQ(gChat_typing, 2);
    Hold({});
    ProcessChatTyping();
    EXPECT_EQ(gChat_typing, 0);
    // Escape ends typing once every key is up; F1 at once.
    StartTyping();
    Hold({"ESCAPE"});
    ProcessChatTyping();
    EXPECT_EQ(gChat_typing, 2);
    Hold({});
    ProcessChatTyping();
    EXPECT_EQ(gChat_typing, 0);
    StartTyping();
    Hold({"F1"});
    ProcessChatTyping();
    EXPECT_EQ(gChat_typing, 0);
}

TEST_F(NetChatTest, TheSixtyFourthCharacterIsNotTaken) {
    StartTyping();
    // Seventy characters are offered. Six rounds give 60, and the seventh adds three before the
    // line is full.
    for (int i = 0; i < 7; i++) Type("xxxxxxxxxx");
    EXPECT_EQ(std::strlen(NetChatText()), 63u);
}

TEST_F(NetChatTest, TauntLinesFromAbuseTxtReplaceTheText) {
    TempFolder folder;
    std::string line80(80, 'q');
    // Covers a carriage return before the line feed, a line of 80 that must be cut to 63, and an
    // eleventh line that must not be loaded.
    folder.Write("ABUSE.TXT", "first line\r\nsecond\n" + line80 + "\n4\n5\n6\n7\n8\n9\nten\neleven\n");
    char saved[1024];
    ASSERT_GT(HostGetCurrentDirectory(saved, sizeof saved), 0u);
    ASSERT_TRUE(HostSetCurrentDirectory(folder.path().c_str()));
    LoadTauntLines();
    HostSetCurrentDirectory(saved);
    EXPECT_STREQ(NetTauntLine(0), "first line");
    EXPECT_EQ(std::strlen(NetTauntLine(2)), 63u);
    EXPECT_STREQ(NetTauntLine(9), "ten");
    StartTyping();
    Type("typed");
    Hold({"KP1"});
    ProcessChatTyping();
    EXPECT_STREQ(NetChatText(), "first line");
    // Goes from one keypad key to the other with no release between; a different key code acts
    // without waiting for the repeat time.
    Hold({"KP0"});
    ProcessChatTyping();
    EXPECT_STREQ(NetChatText(), "ten");
    FreeTauntLines();
    // The second call checks that the pointers were cleared by the first, so nothing is freed
    // twice.
    FreeTauntLines();
    EXPECT_EQ(NetTauntLine(0), nullptr);
}

// The typed text is drawn inside the typing box, and the blinking cursor
// never stays in the text.
TEST_F(NetChatTest, TheTypedTextIsDrawnInItsBoxWithABlinkingCursor) {
    DataPathForTest data_path;
    data_path.UseDemo();
    gFull_install = 1;
    gAllow_open_to_fail = 1;
    gBack_screen_type = BR_PMT_RGB_565;
    gPacked_data_mode = 0;
    PackedFile_Init();
    static unsigned char work[300000];
    ASSERT_EQ(BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, work, sizeof work), (br_error)BRE_OK);
    InitFontTable();
    InitPolyFonts();
    gHUD_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    gHUD_camera = BrActorAdd(gHUD_root, MakeScreenCamera(640, 480));
    // The test's own screen stands in until the end, when the earlier pointer is put back.
    br_pixelmap* saved = gBack_screen;
    gBack_screen = BrPixelmapAllocate(BR_PMT_RGB_565, 640, 480, nullptr, 0);
    StartTyping();
    Type("go");
    int y = NetChatLineY(480);
    // Lit pixels inside the box's text area and outside it.
    auto Lit = [y](int* outside) {
        int inside = 0;
        *outside = 0;
        for (int py = 0; py < 480; py++) {
            for (int px = 0; px < 640; px++) {
                if (BrPixelmapPixelGet(gBack_screen, px, py) == 0) continue;
                // The text area is 20 to 80 percent of the width, 128 to 511 of 640 pixels, and
                // starts at y = 480 / 5 = 96.
                bool in = px >= 128 && px < 512 && py >= y && py < y + 100;
                (in ? inside : *outside)++;
            }
        }
        return inside;
    };
    int lit[2];
    for (int phase = 0; phase < 2; phase++) {
        SCOPED_TRACE(phase);
        // A black screen stays black where the box only dims it, so the lit pixels come from the
        // text and the cursor.
        BrPixelmapFill(gBack_screen, 0);
        DrawChatTyping();
        EXPECT_STREQ(NetChatText(), "go");
        int outside = 0;
        lit[phase] = Lit(&outside);
        EXPECT_GT(lit[phase], 0);
        EXPECT_EQ(outside, 0);
        // Half a blink period: whichever phase the clock starts in, one picture has the cursor and
        // the other has not, so the counts must differ.
        After(512);
    }
    EXPECT_NE(lit[0], lit[1]);
    // Not typing: nothing is drawn.
    NetResetChat();
    BrPixelmapFill(gBack_screen, 0);
    DrawChatTyping();
    int outside = 0;
    EXPECT_EQ(Lit(&outside), 0);
    BrPixelmapFree(gBack_screen);
    gBack_screen = saved;
    BrActorFree(gHUD_root);
    gHUD_root = gHUD_camera = nullptr;
    ResetPolyFontsForTests();
    BrRendererEnd();
    gBack_screen_type = 0;
    PackedFile_Init();
}

}  // namespace
