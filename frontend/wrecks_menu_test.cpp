// The Wrecks menu on the virtual clock: the turntable's turns, clicks on
// the neighbouring cars, the offer's price line and a purchase.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "cars/test_car_test_support.h"
#include "frontend/frontend_test_support.h"
#include "frontend/menu_hooks.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "race/game_progress.h"

namespace {

// Fixture for the Wrecks menu tests. SetUp swaps in known texts, MakeWrecks fills gOpponent_specs
// with box-bodied cars, and Open sets the menu up from them, so the wrecks, credits and owned cars
// have to be in place before Open. Frame then advances the virtual clock and runs the menu, and
// State reads back the turntable and the purchase. TearDown undoes all of it, which lets Restart
// run several cases inside one test.
class WrecksTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Static, because gGame_texts keeps pointers to these buffers after SetUp returns. They
        // stand at 291 to 295, so "SHORT" is 291, "YOURS" is 293 and "FULL" is 295.
        static char texts[5][32] = {"SHORT", "NOT SOLD", "YOURS", "", "FULL"};
        for (int i = 0; i < 5; i++) {
            saved_texts_[i] = gGame_texts[291 + i];
            gGame_texts[291 + i] = texts[i];
        }
    }
    void TearDown() override {
        for (int i = 0; i < 5; i++) {
            gGame_texts[291 + i] = saved_texts_[i];
        }
        // The menu goes before the cars, since destroying it hands their actors back. A test that
        // has destroyed the menu itself must clear gFrontend.menu to skip this.
        if (gFrontend.menu == &gWrecks_menu) {
            FRONTEND_DestroyMenu(&gWrecks_menu);
        }
        gNum_opponent_specs = 0;
        cars_.clear();
        // Models are freed after the cars, whose body actors point at them.
        for (br_model* model : models_) {
            BrModelRemove(model);
            BrModelFree(model);
        }
        models_.clear();
        FrontendTest::TearDown();
    }

    // n opponents' cars, each a box, the cars of drivers 1, 2, 3, 1, ...
    void MakeWrecks(int n) {
        for (int i = 0; i < n; i++) {
            auto car = std::make_unique<TestCar>(eDriver_oppo);
            // The index repeats after three: five wrecks get 1, 2, 3, 1, 2, so different wrecks
            // can share a driver.
            car->index = 1 + i % 3;
            car->stealworthy = 1;
            br_actor* body = BrActorAdd(car->Actor(), BrActorAllocate(BR_ACTOR_MODEL, nullptr));
            body->model = Box();
            gOpponent_specs[i].car_spec = car.get();
            cars_.push_back(std::move(car));
        }
        gNum_opponent_specs = n;
    }
    br_model* Box() {
        br_model* model = BrModelAllocate("wreck box", 8, 12);
        for (int v = 0; v < 8; v++) {
            // Each bit of v picks a side on one axis. Vertex 5 is binary 101, so x is 0.4, y is
            // -0.3 and z is 0.7.
            model->vertices[v].p = {{v & 1 ? 0.4f : -0.4f, v & 2 ? 0.3f : -0.3f, v & 4 ? 0.7f : -0.7f}};
        }
        // Two triangles for each of the six sides, as indices into the eight corners.
        const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
        for (int f = 0; f < 12; f++) {
            for (int k = 0; k < 3; k++) {
                model->faces[f].vertices[k] = static_cast<br_uint16>(faces[f][k]);
            }
        }
        BrModelAdd(model);
        BrModelUpdate(model, BR_MODU_ALL);
        // Kept so that TearDown can remove and free it.
        models_.push_back(model);
        return model;
    }
    void Open() {
        FRONTEND_Setup(kFrontend_wrecks);
        // Drops the countdown left by the setup, so the frames that follow are not spent on a
        // transition.
        gFrontend.transition.countdown = 0;
    }
    // A fresh menu of n wrecks, one frame in.
    void Restart(int n) {
        // The tear down comes first because the test framework has already run SetUp once. The
        // last SetUp here is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        MakeWrecks(n);
        Open();
        Frame();
    }
    // One frame of the menu 40 ms after the last.
    void Frame() {
        // The clock moves before the frame runs, so the menu sees 40 ms as elapsed time.
        HostSleep(40);
        Wrecks_DoFrame(&gWrecks_menu);
    }
    struct tState {
        // Angles are signed degrees: angle is the turn made so far, remaining what is left of the
        // running turn, negative when turning back.
        int angle, remaining, wrecks;
        float buy;
    };
    tState State() {
        tState t;
        FRONTEND_WrecksTestState(&t.angle, &t.remaining, &t.buy, &t.wrecks);
        return t;
    }
    int Angle() { return State().angle; }
    int Remaining() { return State().remaining; }
    float Buy() { return State().buy; }
    const char* Item(int i) { return gWrecks_menu.items[i].text; }

    std::vector<std::unique_ptr<TestCar>> cars_;
    std::vector<br_model*> models_;
    char* saved_texts_[5] = {};
};

TEST_F(WrecksTest, ATurnIsThirtyDegreesAtFiveAFrameAndOneWreckDisablesTheArrows) {
    const struct {
        int wrecks;
        int arrows;
    } cases[] = {{1, -1}, {2, 1}, {4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrecks);
        Restart(c.wrecks);
        EXPECT_EQ(gWrecks_menu.items[3].selectable, c.arrows);
        EXPECT_EQ(gWrecks_menu.items[4].selectable, c.arrows);
        // Called directly, so the turn runs even with one wreck, where the arrow items are
        // disabled.
        Wrecks_TurnForward(&gWrecks_menu);
        for (int k = 1; k <= 6; k++) {
            Frame();
            // Six frames of 5 degrees make the 30 of one turn.
            EXPECT_EQ(Angle(), 5 * k);
            // No second turn while one runs; the offer hides meanwhile.
            Wrecks_TurnForward(&gWrecks_menu);
            if (k < 6) {
                EXPECT_EQ(gWrecks_menu.items[2].visible, 0);
                EXPECT_EQ(gWrecks_menu.items[9].selectable, -1);
            }
        }
        // The calls after frames 1 to 5 were ignored. The one after frame 6 found the table at
        // rest and started a new turn, with all 30 degrees still to go.
        EXPECT_EQ(Remaining(), 30);
        for (int k = 0; k < 6; k++) {
            Frame();
        }
        EXPECT_EQ(Angle(), 60);
        Wrecks_TurnBack(&gWrecks_menu);
        // A turn back needs six frames; the two spare ones show that the table stays at 30 once it
        // gets there.
        for (int k = 0; k < 8; k++) {
            Frame();
        }
        EXPECT_EQ(Angle(), 30);
        EXPECT_EQ(Remaining(), 0);
        EXPECT_EQ(gWrecks_menu.items[2].visible, 1);
    }
}

TEST_F(WrecksTest, AClickOnTheCarTwoPlacesOnTurnsSixtyOnlyWithMoreThanThreeWrecks) {
    const struct {
        int wrecks;
        // With three wrecks, car 2 is also the neighbour one place back, so the short way is -30
        // and not 60.
        int turn;
    } cases[] = {{5, 60}, {4, 60}, {3, -30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrecks);
        Restart(c.wrecks);
        // The car two places on, where it is drawn.
        int wanted = 2 % c.wrecks;
        int x = -1;
        int y = 55 + 120 + 20;
        // Searches the view row by row for the first pixel that hits the wanted car. The break
        // leaves just the row; x no longer being negative ends the outer loop.
        for (int scan_y = 60; scan_y < 360 && x < 0; scan_y += 4) {
            for (int scan_x = 70; scan_x < 570; scan_x += 2) {
                if (FRONTEND_WrecksWreckAt(scan_x, scan_y) == wanted) {
                    x = scan_x;
                    y = scan_y;
                    break;
                }
            }
        }
        ASSERT_GE(x, 0) << "car " << wanted << " is not on the view";
        std::string script = "mouse " + std::to_string(x) + " " + std::to_string(y) + "\nat 100 double left\n";
        ASSERT_TRUE(HostLoadInputScript(script.c_str()));
        // Six frames are 240 ms, enough to pass the click at 100.
        for (int k = 0; k < 6; k++) {
            Frame();
        }
        // The sum is the whole turn asked for, finished or not: 20 degrees made and 40 remaining
        // count as 60.
        EXPECT_EQ(Angle() + Remaining(), c.turn);
    }
}

TEST_F(WrecksTest, TheOfferNamesThePriceOrWhyTheCarCannotBeBought) {
    const std::string price = FormatWithThousands(2000);
    // The lines are copied into strings while the fixture's texts are in place, so they outlast
    // the restarts below. A price of 2000 makes 1999 credits one short.
    const struct {
        int credits;
        int owned;
        int stealworthy;
        int full;
        std::string line;
        int buy;
    } cases[] = {
        {5000, 0, 1, 0, price, 1},
        {1999, 0, 1, 0, price + " - " + GetGameText(291), -1},
        {5000, 1, 1, 0, GetGameText(293), -1},
        {5000, 0, 0, 0, GetGameText(292), -1},
        {5000, 0, 1, 1, GetGameText(295), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TearDown();
        SetUp();
        MakeWrecks(2);
        cars_[0]->stealworthy = c.stealworthy;
        gCredits = c.credits;
        if (c.owned) {
            // Driver 1 is the index MakeWrecks gives the first wreck, the one on offer before any
            // turn.
            gProgress.cars_owned[gProgress.cars_owned_count++] = 1;
        }
        if (c.full) {
            // Just the count is raised; the entries behind it are left as they are.
            gProgress.cars_owned_count = kCars_owned_capacity;
        }
        Open();
        Frame();
        EXPECT_EQ(std::string(Item(8)), c.line);
        EXPECT_EQ(gWrecks_menu.items[9].selectable, c.buy);
        int owned = gProgress.cars_owned_count;
        // Called even when the buy item is disabled, to show that the purchase itself refuses and
        // leaves both the credits and the owned cars alone.
        Wrecks_Buy(&gWrecks_menu);
        EXPECT_EQ(gProgress.cars_owned_count, owned + (c.buy > 0));
        EXPECT_EQ(gCredits, c.credits - (c.buy > 0 ? 2000 : 0));
    }
}

TEST_F(WrecksTest, ABoughtCarJoinsTheOwnedCarsAndMovesOutInOneSecond) {
    MakeWrecks(3);
    gCredits = 9000;
    Open();
    Frame();
    Wrecks_Buy(&gWrecks_menu);
    EXPECT_EQ(gCredits, 7000);
    // One car was owned at the start, so the bought one lands in entry 1.
    EXPECT_EQ(gProgress.cars_owned_count, 2);
    EXPECT_EQ(gProgress.cars_owned[1], 1);
    EXPECT_EQ(gProgress.chosen_car, 1);
    // A second press while it moves buys nothing.
    Wrecks_Buy(&gWrecks_menu);
    EXPECT_EQ(gProgress.cars_owned_count, 2);
    int frames = 0;
    // The limit of 100 frames stops the loop if the value never reaches zero.
    while (Buy() != 0.0f && frames < 100) {
        Frame();
        frames++;
    }
    // 2.5 at 0.0025 a ms: 1000 ms, 25 frames of 40 ms.
    EXPECT_GE(frames, 25);
    // One frame more is allowed for rounding, as 25 steps of 0.1 need not bring 2.5 to exactly
    // zero.
    EXPECT_LE(frames, 26);
    EXPECT_EQ(cars_[0]->car_master_actor->render_style, BR_RSTYLE_NONE);
    EXPECT_EQ(gWrecks_menu.items[2].visible, 0);
    // The sold car's place is still in front, and buying there again must not take money.
    Wrecks_Buy(&gWrecks_menu);
    EXPECT_EQ(gCredits, 7000);
    // The menu gives the actors back to where they were.
    FRONTEND_DestroyMenu(&gWrecks_menu);
    // Keeps TearDown from destroying the menu a second time.
    gFrontend.menu = nullptr;
    EXPECT_EQ(cars_[0]->car_master_actor->parent, nullptr);
}

TEST_F(WrecksTest, LeftAndRightTurnTheTableAndUpAndDownReachEveryEligibleItem) {
    const struct {
        const char* key;
        int angle;
    } cases[] = {{"RIGHT", 30}, {"LEFT", -30}, {"KP6", 30}, {"KP4", -30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Restart(4);
        // The key is held for 60 ms, long enough for a 40 ms frame to see it, and must give a
        // single turn.
        std::string script = std::string("at 100 key down ") + c.key + "\nat 160 key up " + c.key + "\n";
        ASSERT_TRUE(HostLoadInputScript(script.c_str()));
        for (int k = 0; k < 12; k++) {
            Frame();
        }
        EXPECT_EQ(Angle(), c.angle);
        EXPECT_EQ(Remaining(), 0);
    }
    Restart(4);
    std::set<int> eligible;
    for (int i = 0; i < gWrecks_menu.item_count; i++) {
        if (FRONTEND_ItemEligible(&gWrecks_menu, i)) {
            eligible.insert(i);
        }
    }
    ASSERT_GE(eligible.size(), 3u);
    std::string script;
    // One press more than there are eligible items, 200 ms apart, so the selection can go all the
    // way round from wherever it starts.
    for (size_t k = 0; k <= eligible.size(); k++) {
        script += "at " + std::to_string(100 + 200 * k) + " key down DOWN\nat " + std::to_string(160 + 200 * k) +
                  " key up DOWN\n";
    }
    ASSERT_TRUE(HostLoadInputScript(script.c_str()));
    std::set<int> seen;
    // Five frames of 40 ms cover one press. With three eligible items that is 25 frames, or 1000
    // ms, while the last press comes at 700.
    for (int frame = 0; frame < 5 * static_cast<int>(eligible.size() + 2); frame++) {
        Frame();
        seen.insert(gFrontend.selected);
    }
    // Equality checks both ways: each eligible item was reached, and nothing ineligible was ever
    // selected.
    EXPECT_EQ(seen, eligible);
}

}  // namespace
