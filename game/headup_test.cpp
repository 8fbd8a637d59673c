/*
 * Runs the head-up notices against a platform clock moved by hand: a test shows a message,
 * advances the clock, calls DrawHeadups and reads back the global slots and queue. The draw does
 * much of the timed work, as queued notices, flashing, sliding and expiry are seen to change only
 * after it. The later fixtures add a generated text table, and then the demo data with a 640 x 480
 * screen whose lit pixels are measured. Slots, layouts, credits and race state are globals shared
 * between tests, so the fixtures set them up afresh and some tests put back what they changed.
 */
#include "game/headup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "cars/car.h"
#include "game/game_flow.h"
#include "game/game_test_support.h"
#include "game/overlay_test_support.h"
#include "game/race_headups.h"
#include "game/race_setup.h"
#include "host/host.h"
#include "network/network.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/platform_test_support.h"
#include "platform/poly_fonts.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/race_info.h"
#include "race/race_options.h"
#include "race/race_state.h"

namespace {

// Base fixture with an empty head-up state and a zeroed own car. Layout rows a test does not fill
// therefore have x, y and justification 0, and a test that needs another row must write it before
// showing a message of that kind.
class HeadupTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        PDInstallBRenderDiagHandler();
        std::memset(&gSelf_car, 0, sizeof(gSelf_car));
        gSelf_car_spec = &gSelf_car;
        // Row 4 of the layout places the kind 4 notices: x 320, y 120, with justification 2
        // centring the text on x. The slot coordinates test reads the 320 and the 2 back from a
        // slot.
        tHeadup_item* notice = &gSelf_car.headup_layouts[0].items[4];
        notice->numbers[0] = 320;
        notice->numbers[1] = 120;
        notice->justification = 2;
        gHeadup_layout_set = 0;
        gFrame_start_time = 10000;
        gFrame_time = 0;
        gRace_over_time = 0;
        gTimer_frozen = 0;
        gCredits = 0;
        gMap_mode = 1;
        ResetHeadups();
        // Keeps the first kind-4 notice from counting as within a second of a
        // message placed at clock 0.
        PDInitTimers();
        HostSleep(5000);
    }
    void TearDown() override {
        ResetHeadups();
        gSelf_car_spec = &gSelf_car;
        gHeadup_text_entry_count = 0;
        GameDataTest::TearDown();
    }
    // Advances the platform clock and the game clock together.
    void Advance(uint32_t ms) {
        // Both clocks must move by the same amount: DrawHeadups is handed the platform's time,
        // while gFrame_start_time is a plain variable set to 10000 in SetUp.
        HostSleep(ms);
        gFrame_start_time += ms;
    }
    int SlotsOfKind(int kind) {
        int count = 0;
        for (const tHeadup_slot& slot : gHeadup_slots) {
            // The comparison adds 0 or 1. The state is tested as well as the kind, so a free slot
            // with a kind left over from an earlier message is not counted.
            count += slot.state != eHeadup_free && slot.kind == kind;
        }
        return count;
    }
    // Writes the section name, the count and then that many copies of the line. A negative count
    // is still written, but the loop then adds no entries, which the refused tables below rely on.
    void WriteScrollers(int count, const std::string& line) {
        std::string text = "@ SCROLLERS\n" + std::to_string(count) + "\n";
        for (int i = 0; i < count; i++) {
            text += line + "\n";
        }
        WriteData("SCROLLERS.TXT", text);
    }
};

// The second notice comes 500 ms after the first, so the call returns -1 and the text waits in the
// queue. The draw at 500 ms leaves it there and the draw at 1000 ms moves it into a slot, though
// the first still had 2000 of its 3000 ms to run. One slot of kind 4 remains because the second
// took the first's place.
TEST_F(HeadupTest, AKindFourNoticeWithinASecondIsQueuedAndShownAfterTheSpacing) {
    EXPECT_GE(ShowHeadupMessage(4, 0, 3000, -4, "first"), 0);
    Advance(500);
    EXPECT_EQ(ShowHeadupMessage(4, 0, 3000, -4, "second"), -1);
    EXPECT_EQ(gHeadup_queue_count, 1);
    DrawHeadups(GameClockMs());
    EXPECT_EQ(gHeadup_queue_count, 1);  // 500 ms after the first: still waiting
    Advance(500);
    DrawHeadups(GameClockMs());
    EXPECT_EQ(gHeadup_queue_count, 0);
    EXPECT_EQ(SlotsOfKind(4), 1);
    for (const tHeadup_slot& slot : gHeadup_slots) {
        if (slot.kind == 4 && slot.state != eHeadup_free) {
            EXPECT_STREQ(slot.text, "second");
            EXPECT_EQ(slot.state, eHeadup_boxed);
        }
    }
}

// The clock does not move here, so after the first notice the other five all go to the queue. It
// holds four: adding "e" pushes out "a" and leaves b, c, d, e in order.
TEST_F(HeadupTest, AFullQueueDropsItsOldestEntry) {
    ShowHeadupMessage(4, 0, 3000, -4, "shown");
    const char* texts[5] = {"a", "b", "c", "d", "e"};
    for (const char* text : texts) {
        EXPECT_EQ(ShowHeadupMessage(4, 0, 3000, -4, text), -1);
    }
    // An assertion that stops the test, as entries 0 and 3 are meaningful only when the queue is
    // full.
    ASSERT_EQ(gHeadup_queue_count, 4);
    EXPECT_STREQ(gHeadup_queue[0].text, "b");
    EXPECT_STREQ(gHeadup_queue[3].text, "e");
}

// A kind has one slot at a time. Unlike kind 4, kind 9 replaces its text at once with no spacing,
// and the caller gets the same slot index back.
TEST_F(HeadupTest, ASecondNoticeOfAKindReplacesTheFirstInItsSlot) {
    int first = ShowHeadupMessage(9, 0, 0, -4, "three");
    int second = ShowHeadupMessage(9, 0, 0, -4, "two");
    EXPECT_GE(first, 0);
    EXPECT_EQ(second, first);
    EXPECT_STREQ(gHeadup_slots[first].text, "two");
    EXPECT_EQ(SlotsOfKind(9), 1);
}

// Each message needs a kind of its own here, since a repeated kind would reuse its slot and never
// fill the table. The last kind, 200, is new as well and so finds no slot.
TEST_F(HeadupTest, SlotsRunOutAfterThirtySevenKinds) {
    for (int kind = 0; kind < kHeadup_slot_count; kind++) {
        EXPECT_GE(ShowHeadupMessage(100 + kind, 0, 0, -4, "x"), 0);
    }
    EXPECT_EQ(ShowHeadupMessage(200, 0, 0, -4, "none left"), -1);
    SetHeadupSlotText(-1, "ignored");  // a refused slot is harmless
    SetHeadupSlotFont(-1, -2);
    SetHeadupSlotCoords(-1, 1, 1);
}

// A rate of 2 flashes a second gives a period of 500 ms. The draws fall at 0, 400, 501, 801 and
// 1002 ms in all: the phase starts at 1, turns to 0 at 501 and back to 1 at 1002, 501 ms after the
// last turn.
TEST_F(HeadupTest, AFlashingLineShowsFirstThenTurnsByItsPeriod) {
    int slot = ShowHeadupMessage(9, 2, 0, -4, "flash");
    ASSERT_GE(slot, 0);
    EXPECT_EQ(gHeadup_slots[slot].flash_period, 500);
    struct {
        // Milliseconds since the step before, not since the message was shown.
        uint32_t advance;
        int phase;
    } steps[] = {{0, 1}, {400, 1}, {101, 0}, {300, 0}, {201, 1}};
    for (const auto& step : steps) {
        Advance(step.advance);
        DrawHeadups(GameClockMs());
        EXPECT_EQ(gHeadup_slots[slot].flash_phase, step.phase) << step.advance;
    }
}

TEST_F(HeadupTest, AFlashRateOfZeroIsSteady) {
    int slot = ShowHeadupMessage(9, 0, 0, -4, "steady");
    EXPECT_EQ(gHeadup_slots[slot].flash_period, 0);
}

// The end time itself no longer belongs to the message: with 1000 ms it is still there at 999 and
// gone at 1000. The slot is read after a draw each time, as the draw is what frees it.
TEST_F(HeadupTest, AMessageEndsAtItsEndTime) {
    int slot = ShowHeadupMessage(9, 0, 1000, -4, "brief");
    Advance(999);
    DrawHeadups(GameClockMs());
    EXPECT_NE(gHeadup_slots[slot].state, eHeadup_free);
    Advance(1);
    DrawHeadups(GameClockMs());
    EXPECT_EQ(gHeadup_slots[slot].state, eHeadup_free);
}

// Both ways of writing a slot's text are tried with 400 characters, the first show and the later
// replacement. Each must keep one byte of the capacity for the closing zero.
TEST_F(HeadupTest, ATextLongerThanItsSlotIsCutAtTheSlot) {
    std::string longer(400, 'w');
    int slot = ShowHeadupMessage(9, 0, 0, -4, longer.c_str());
    ASSERT_GE(slot, 0);
    EXPECT_EQ(std::strlen(gHeadup_slots[slot].text), static_cast<size_t>(kHeadup_text_capacity - 1));
    SetHeadupSlotText(slot, longer.c_str());
    EXPECT_EQ(std::strlen(gHeadup_slots[slot].text), static_cast<size_t>(kHeadup_text_capacity - 1));
    // A queued text keeps at most 255 characters.
    ShowHeadupMessage(4, 0, 1000, -4, "now");
    // The notice just before took the slot at the same clock time, so this one is queued. The
    // queue has its own text buffer with its own capacity, separate from the slot's.
    ShowHeadupMessage(4, 0, 1000, -4, longer.c_str());
    EXPECT_EQ(std::strlen(gHeadup_queue[0].text), static_cast<size_t>(kQueued_text_capacity - 1));
}

TEST_F(HeadupTest, SlotCoordinatesAndMovesKeepTheJustification) {
    int slot = ShowHeadupMessage(4, 0, 0, -4, "");
    EXPECT_EQ(gHeadup_slots[slot].base_x, 320);
    EXPECT_EQ(gHeadup_slots[slot].justification, 2);
    // Setting coordinates moves the anchor to x 40 and turns the centred slot into one with
    // justification 0, whereas a move leaves the distance between text and anchor alone.
    SetHeadupSlotCoords(slot, 40, 60);
    EXPECT_EQ(gHeadup_slots[slot].x, 40);
    EXPECT_EQ(gHeadup_slots[slot].y, 60);
    EXPECT_EQ(gHeadup_slots[slot].justification, 0);
    gHeadup_slots[slot].x = 30;  // x 10 left of the anchor
    // The text stood at 30 with its anchor at 40, an offset of -10. The move puts the anchor at
    // 100 and keeps the offset, so x becomes 90.
    MoveHeadupSlot(slot, 100, 70);
    EXPECT_EQ(gHeadup_slots[slot].x, 90);
    EXPECT_EQ(gHeadup_slots[slot].base_x, 100);
}

TEST_F(HeadupTest, CreditAwardsWithinTwoSecondsShowOneTotal) {
    // The text table holds plain char pointers, hence the casts; nothing may write through these
    // entries while they point at literals. Text 12 is the plural, 13 the singular and 14 the word
    // for a loss.
    gGame_texts[12] = const_cast<char*>("CREDITS");
    gGame_texts[13] = const_cast<char*>("CREDIT");
    gGame_texts[14] = const_cast<char*>("LOST");
    AwardCredits(100);
    Advance(1500);  // a second and a half: the notice waits for nothing
    AwardCredits(50);
    EXPECT_EQ(gCredits, 150);
    DrawHeadups(GameClockMs());
    bool found = false;
    for (const tHeadup_slot& slot : gHeadup_slots) {
        if (slot.kind == 4 && slot.state != eHeadup_free) {
            EXPECT_STREQ(slot.text, "150 CREDITS");
            found = true;
        }
    }
    EXPECT_TRUE(found);
    // Two seconds after the last award the running total starts again. The next notice therefore
    // speaks of the 1 credit lost, in the singular, and not of the 149 that remain.
    Advance(2000);
    AwardCredits(-1);
    DrawHeadups(GameClockMs());
    for (const tHeadup_slot& slot : gHeadup_slots) {
        if (slot.kind == 4 && slot.state != eHeadup_free) {
            EXPECT_STREQ(slot.text, "LOST 1 CREDIT");
        }
    }
    gGame_texts[12] = gGame_texts[13] = gGame_texts[14] = nullptr;
}

// The result is 0 when the credits cover the price. Otherwise it is the missing amount as a
// negative number, 100 - 250 = -150, and the credits stop at 0 instead of going below.
TEST_F(HeadupTest, SpendingMoreThanThereIsGivesTheShortfall) {
    gCredits = 300;
    EXPECT_EQ(SpendCredits(200), 0);
    EXPECT_EQ(gCredits, 100);
    EXPECT_EQ(SpendCredits(250), -150);
    EXPECT_EQ(gCredits, 0);
}

// Awards are given in seconds and the race time is kept in milliseconds: 10000 + 5000 + 5000 =
// 20000. The history keeps the rounded 5 and not the 7 asked for. With the timer frozen an award
// leaves the race time as it is.
TEST_F(HeadupTest, TimeAwardsAddToTheRaceTimeAndKeepAHistory) {
    gRace_time_left = 10000;
    AwardTime(5);
    AwardTimeRounded(7);  // rounds to 5
    EXPECT_EQ(gRace_time_left, 20000);
    EXPECT_EQ(gTime_award_history[0], 5);
    EXPECT_EQ(gTime_award_history[1], 5);
    gTimer_frozen = 1;
    AwardTime(5);
    EXPECT_EQ(gRace_time_left, 20000);
}

// Adds a generated text table for the big messages, with layout row 6 centred. It has 46 entries,
// the most the loader accepts, so the message numbers used below all have an entry.
class BigHeadupTest : public HeadupTest {
  protected:
    void SetUp() override {
        HeadupTest::SetUp();
        gSelf_car.headup_layouts[0].items[6].justification = 2;
        WriteScrollers(46, "4, 14, BIG_NEWS");
        LoadHeadupTextEntries();
    }
    // The first slot holding a big message, or -1 when there is none.
    int BigSlot() {
        for (int i = 0; i < kHeadup_slot_count; i++) {
            if (gHeadup_slots[i].state == eHeadup_big) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(BigHeadupTest, TheTextTableTurnsUnderscoresIntoBlanks) {
    ASSERT_EQ(gHeadup_text_entry_count, 46);
    EXPECT_STREQ(gHeadup_text_entries[0].text, "BIG NEWS");
    EXPECT_EQ(gHeadup_text_entries[0].poly_font, 14);
}

// Message 3 is ignored 1000 ms after message 5, and accepted at 2001 ms although its number is
// lower.
TEST_F(BigHeadupTest, HigherNumbersWinForTwoSeconds) {
    ShowBigHeadupMessage(5);
    int slot = BigSlot();
    ASSERT_GE(slot, 0);
    Advance(1000);
    ShowBigHeadupMessage(3);
    EXPECT_EQ(gHeadup_slots[slot].text[0], 'B');
    EXPECT_EQ(gHeadup_slots[slot].phase, 0);
    Advance(1001);
    // The entries all carry the same text, so the text cannot tell which message stands in the
    // slot. The phase is moved to 1 by hand, and its return to 0 shows that message 3 started
    // afresh.
    gHeadup_slots[slot].phase = 1;
    ShowBigHeadupMessage(3);
    EXPECT_EQ(gHeadup_slots[slot].phase, 0);  // shown again from the start
}

TEST_F(BigHeadupTest, NoBigMessageStartsOverTheFullScreenMap) {
    gMap_mode = 2;
    ShowBigHeadupMessage(5);
    EXPECT_EQ(BigSlot(), -1);
}

// Follows the three phases: 0 slides in, 1 holds, 2 slides out. The slide goes by gFrame_time, 32
// pixels for each 100 ms, while the hold goes by the clock, so the two are driven separately here.
TEST_F(BigHeadupTest, ABigMessageSlidesInHoldsAndSlidesOut) {
    ShowBigHeadupMessage(2);
    int slot = BigSlot();
    ASSERT_GE(slot, 0);
    // Centred, its width 0 while its font is not loaded: in from 320.
    EXPECT_EQ(gHeadup_slots[slot].slide_offset, 320);
    EXPECT_EQ(gHeadup_slots[slot].slide_end, -320);
    gFrame_time = 100;  // 32 pixels a frame
    DrawHeadups(GameClockMs());
    EXPECT_EQ(gHeadup_slots[slot].slide_offset, 288);
    // The first draw went from 320 to 288; nine more at 32 pixels bring the offset to exactly 0,
    // where the hold begins.
    for (int i = 0; i < 9; i++) {
        DrawHeadups(GameClockMs());
    }
    EXPECT_EQ(gHeadup_slots[slot].slide_offset, 0);
    EXPECT_EQ(gHeadup_slots[slot].phase, 1);
    Advance(1001);
    DrawHeadups(GameClockMs());
    EXPECT_EQ(gHeadup_slots[slot].phase, 2);
    int frames = 0;
    // The bound of 100 makes a message that never leaves fail the test instead of hanging it. The
    // draw that entered phase 2 did not move the text, so the full 320 pixels are still to go.
    while (gHeadup_slots[slot].state == eHeadup_big && frames < 100) {
        DrawHeadups(GameClockMs());
        frames++;
    }
    EXPECT_EQ(gHeadup_slots[slot].state, eHeadup_free);
    EXPECT_EQ(frames, 10);  // from 0 to -320 at 32 a frame
}

TEST_F(HeadupTest, BadTextTablesAreRefusedNamingTheFile) {
    // A count is refused both above 46 and below 0, with the same message. In the last two rows
    // the first field and then the second field is out of range, and both are reported as a bad
    // font.
    struct {
        int count;
        std::string line;
        const char* expect;
    } cases[] = {
        {47, "4, 14, X", "Too many Headup messages"},
        {-1, "4, 14, X", "Too many Headup messages"},
        {3, "40, 14, X", "Bad Headup message font"},
        {3, "4, 99, X", "Bad Headup message font"},
    };
    for (const auto& c : cases) {
        WriteScrollers(c.count, c.line);
        std::string text = FatalText([] { LoadHeadupTextEntries(); });
        EXPECT_NE(text.find(c.expect), std::string::npos) << text;
        EXPECT_NE(text.find("SCROLLERS.TXT"), std::string::npos) << text;
        PDInstallBRenderDiagHandler();
    }
    // The count promises five entries and the file has one, so the loader runs out of lines.
    WriteData("SCROLLERS.TXT", "@ SCROLLERS\n5\n4, 14, ONE\n");
    std::string text = FatalText([] { LoadHeadupTextEntries(); });
    EXPECT_NE(text.find("cut short"), std::string::npos) << text;
}

TEST_F(HeadupTest, AnEntryTextOverItsFieldIsCut) {
    WriteScrollers(1, "4, 14, " + std::string(200, 'Q'));
    LoadHeadupTextEntries();
    ASSERT_EQ(gHeadup_text_entry_count, 1);
    EXPECT_EQ(std::strlen(gHeadup_text_entries[0].text), static_cast<size_t>(kHeadup_entry_text_capacity - 1));
}

}  // namespace

namespace {

// The demo data's text table and fonts, and a 640 x 480 screen the text is
// drawn into.
class DemoHeadupTest : public HeadupTest {
  protected:
    // The order matters: the data path is switched to the demo before the fonts and the text table
    // are read from it. The camera is added as a child of gHUD_root and is owned by it.
    void SetUp() override {
        HeadupTest::SetUp();
        data_path_.UseDemo();
        gBack_screen_type = BR_PMT_RGB_565;
        gPacked_data_mode = 0;
        InitFontTable();
        InitPolyFonts();
        LoadHeadupTextEntries();
        screen_ = std::make_unique<tOverlay_screen>(640, 480, 0);
        gHUD_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gHUD_camera = BrActorAdd(gHUD_root, MakeScreenCamera(640, 480));
    }
    void TearDown() override {
        // Freeing the root also frees the camera below it, so both pointers are cleared together.
        BrActorFree(gHUD_root);
        gHUD_root = gHUD_camera = nullptr;
        screen_.reset();
        ResetPolyFontsForTests();
        gBack_screen_type = 0;
        HeadupTest::TearDown();
    }
    // The box of the lit pixels: left, top, right, bottom (exclusive).
    void LitBox(int box[4]) {
        // With no lit pixel the box stays inside out, its height being -1 - 100000, so a check for
        // a least height fails on a blank screen. A single pixel at (5, 7) gives 5, 7, 6, 8.
        box[0] = box[1] = 100000;
        box[2] = box[3] = -1;
        for (int y = 0; y < 480; y++) {
            for (int x = 0; x < 640; x++) {
                if (screen_->Pixel(x, y) != 0) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x + 1);
                    box[3] = std::max(box[3], y + 1);
                }
            }
        }
    }
    std::unique_ptr<tOverlay_screen> screen_;
};

// The countdown's numbers and the big messages stand in the big font,
// centred on the layout's x (320, the middle of the screen).
TEST_F(DemoHeadupTest, TheCountdownAndGameOverAreBigAndCentred) {
    // Layout row 5 places the countdown, kind 5. The base fixture fills row 4 alone, so the row is
    // written here before the first show.
    tHeadup_item* countdown = &gSelf_car.headup_layouts[0].items[5];
    countdown->numbers[0] = 320;
    countdown->numbers[1] = 150;
    countdown->justification = 2;
    const struct {
        // The row of the text table, not the number shown: row 9 reads "5" and row 5 reads "1".
        int entry;
        const char* text;
    } cases[] = {{9, "5"}, {5, "1"}, {4, "GO!"}, {36, "GAME OVER"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The screen is cleared for each case, as LitBox would otherwise also measure the text
        // drawn before.
        BrPixelmapFill(gBack_screen, 0);
        int slot = ShowHeadupTextEntry(5, 0, 800, c.entry);
        ASSERT_GE(slot, 0);
        EXPECT_STREQ(gHeadup_slots[slot].text, c.text);
        DrawHeadups(GameClockMs());
        int box[4];
        LitBox(box);
        EXPECT_GE(box[3] - box[1], 24) << "the digits stand at least 24 pixels high";
        EXPECT_NEAR((box[0] + box[2]) / 2, 320, 4) << box[0] << " to " << box[2];
        EXPECT_GE(box[1], 150);
        ClearHeadupSlotOfKind(5);
    }
}

// Each count of the start countdown stands in the countdown's line for its
// second, whatever the frame rate: every one of 5 to 1 and the go shows,
// in order, for 800 ms (in the countdown line or as a big message).
TEST_F(DemoHeadupTest, EveryCountOfTheCountdownShowsForItsSecondAtAnyFrameRate) {
    tHeadup_item* countdown = &gSelf_car.headup_layouts[0].items[5];
    countdown->numbers[0] = 320;
    countdown->numbers[1] = 150;
    countdown->justification = 2;
    gRace_info = tRace_info{};
    gNet_mode = 0;
    // Frames of 16 and 40 ms, about 60 and 25 a second. Neither divides 1000 evenly, or the 16
    // does not, so the seconds also fall between frames.
    for (uint32_t frame : {16u, 40u}) {
        SCOPED_TRACE(frame);
        ResetHeadups();
        gCountdown = 7;
        gRace_start_time = PDGetMilliseconds();
        gFrame_time = frame;
        std::vector<std::string> shown;
        std::vector<uint32_t> lasted;
        // A countdown that reaches 0 does not end the loop before 8500 ms, which leaves time to
        // measure how long the go stays up. One that never reaches 0 is cut off at 9000 ms.
        for (uint32_t t = 0; t < 9000 && (gCountdown != 0 || t < 8500); t += frame) {
            UpdateRaceHeadups();
            DrawHeadups(GameClockMs());
            const char* text = nullptr;
            for (const tHeadup_slot& slot : gHeadup_slots) {
                if (slot.state != eHeadup_free && (slot.kind == 5 || slot.kind == 6)) {
                    text = slot.text;
                }
            }
            if (text != nullptr) {
                // A new text opens a new entry, compared by content. The same text in later frames
                // adds its frame to the open entry.
                if (shown.empty() || shown.back() != text) {
                    shown.push_back(text);
                    lasted.push_back(0);
                }
                lasted.back() += frame;
            }
            Advance(frame);
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "GO!"}));
        for (size_t i = 0; i < lasted.size(); i++) {
            // Time is counted in whole frames, so a count may be off by one frame: at 40 ms
            // anything from 760 to 840 passes.
            EXPECT_NEAR((double)lasted[i], 800.0, (double)frame) << shown[i];
        }
    }
    gCountdown = 0;
}

// The pedestrians' line: killed of the track's count in a race of kind 0,
// of the targets in kind 2, nothing written in other kinds.
TEST_F(HeadupTest, ThePedestriansLineCountsTheKilledOfTheRacesGoal) {
    tRace_record record{};
    gRace_info = tRace_info{};
    gRace_info.race = &record;
    gNet_mode = 0;
    gPedestrian_count = 10;
    gPed_target_count = 4;
    gPed_killed_count = 3;
    struct Case {
        int kind;
        const char* count;  // null: the line stays as it was
    };
    // The strings are split because a hex escape takes in every hex digit after it: written in one
    // piece, the 3 would become part of the escape. With 3 killed the line begins with 3 of 10 in
    // kind 0 and 3 of 4 in kind 2.
    const Case cases[] = {{0,
                           "\xF8"
                           "3\xFA/\xF8"
                           "10\xFA "},
                          {2,
                           "\xF8"
                           "3\xFA/\xF8"
                           "4\xFA "},
                          {1, nullptr}};
    const tRace_headup_slots kept = gRace_headup_slots;
    for (const Case& c : cases) {
        ResetHeadups();
        // The other lines get slot -1, which the slot functions ignore, so the update can write to
        // the pedestrians' line alone.
        gRace_headup_slots = tRace_headup_slots{-1, -1, -1, -1, -1, -1, -1, -1};
        gRace_headup_slots.pedestrians = ShowHeadupMessage(2, 0, 0, -6, "");
        ASSERT_GE(gRace_headup_slots.pedestrians, 0);
        record.kind = c.kind;
        UpdateRaceHeadups();
        std::string text = gHeadup_slots[gRace_headup_slots.pedestrians].text;
        if (c.count == nullptr) {
            EXPECT_EQ(text, "") << c.kind;
        } else {
            // Searching backwards from position 0 finds a match only at the start, so this is a
            // test for a prefix; the words after the count are left open.
            EXPECT_EQ(text.rfind(c.count, 0), 0u) << c.kind << ": " << text;
        }
    }
    gRace_headup_slots = kept;
    // The race pointer refers to the local record, so it must be cleared before this function
    // returns.
    gRace_info = tRace_info{};
    gPedestrian_count = gPed_target_count = gPed_killed_count = 0;
}

// The checkpoint's big message and a credits notice on nearly the same line
// stack, in either order: the frame shows two bands of text, one above the
// other, the big message on top.
TEST_F(DemoHeadupTest, ACreditsNoticeStacksBelowTheCheckpointMessage) {
    for (int kind = 3; kind <= 4; kind++) {
        LoadFont(kind);
    }
    // The big message is placed at y 110 and the credits notice at y 120 from the base fixture, so
    // without stacking their rows would overlap.
    tHeadup_item* big = &gSelf_car.headup_layouts[0].items[6];
    big->numbers[0] = 320;
    big->numbers[1] = 110;
    big->justification = 2;
    // At 32 pixels for each 100 ms a draw now slides the big message 128 pixels, so a few draws
    // bring it to rest.
    gFrame_time = 400;
    for (int big_first : {1, 0}) {
        SCOPED_TRACE(big_first);
        ResetHeadups();
        // Longer than the one second spacing of kind 4 and the two seconds in which awards are
        // summed, so the second round's notice is neither held back nor added to the first's.
        Advance(3000);
        if (big_first) {
            ShowBigHeadupMessage(21);
        }
        AwardCredits(300);
        DrawHeadups(GameClockMs());
        if (!big_first) {
            ShowBigHeadupMessage(21);
        }
        // Slid in and held.
        for (int i = 0; i < 3; i++) {
            DrawHeadups(GameClockMs());
        }
        // The draws that slid the message in left their pixels behind; clearing and drawing once
        // more leaves a single frame to measure.
        BrPixelmapFill(gBack_screen, 0);
        DrawHeadups(GameClockMs());
        std::vector<std::pair<int, int>> bands;
        for (int y = 0; y < 480; y++) {
            bool lit = false;
            for (int x = 0; x < 640 && !lit; x++) {
                lit = screen_->Pixel(x, y) != 0;
            }
            // Bands are rows from first up to but not including second. A lit row that does not
            // join the last band opens a new one: rows 110, 111 and 130 give 110 to 112 and 130 to
            // 131.
            if (lit && (bands.empty() || bands.back().second != y)) {
                bands.push_back({y, y + 1});
            } else if (lit) {
                bands.back().second = y + 1;
            }
        }
        ASSERT_EQ(bands.size(), 2u);
        EXPECT_GE(bands[0].first, 110);
        EXPECT_LT(bands[1].first, 200);
    }
}

// The race's notices (a purchase, a wrong checkpoint) stand in the medium
// head-up font, not the tiny one.
TEST_F(DemoHeadupTest, RaceNoticesAreLargeEnoughToRead) {
    for (int kind = 3; kind <= 4; kind++) {
        LoadFont(kind);  // GREENHED and MEDIUMHD, as a race loads them
    }
    BrPixelmapFill(gBack_screen, 0);
    ShowRaceFlowMessage("POWER UPGRADED", 3000);
    DrawHeadups(GameClockMs());
    int box[4];
    LitBox(box);
    EXPECT_GE(box[3] - box[1], 16) << "letters at least 16 pixels high";
    EXPECT_NEAR((box[0] + box[2]) / 2, 320, 4);
    InitFontTable();
}

}  // namespace
