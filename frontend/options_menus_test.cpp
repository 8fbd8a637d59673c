// The Options and Graphics menus: the detail groups both ways, the in-race
// Options, the effects volume slider and the way out of a race.
#include <filesystem>

#include "frontend/frontend_test_support.h"
#include "frontend/graphics_options.h"
#include "frontend/menu_hooks.h"
#include "game/game_flow.h"
#include "game/options.h"
#include "network/network.h"
#include "race/race_state.h"

namespace {

// Writes one key stroke as two script lines, with the key held for 60 ms. Strokes that follow each
// other need times more than 60 ms apart to stay separate.
std::string Press(int ms, const char* key) {
    return "at " + std::to_string(ms) + " key down " + key + "\nat " + std::to_string(ms + 60) + " key up " + key +
           "\n";
}

// The menus under test write these settings to globals, so they are saved before each test and put
// back after it, and the race and network flags are cleared.
class OptionsMenusTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        saved_yon_ = GetYon();
        saved_factor_ = GetYonFactor();
        saved_shadow_ = gShadow_level;
        saved_effects_ = gEffects_volume;
        saved_music_ = gMusic_volume;
        gRace_exit_request = 0;
        gGame_state = eGame_main_menus;
    }
    void TearDown() override {
        SetYon(saved_yon_);
        SetYonFactor(saved_factor_);
        gShadow_level = saved_shadow_;
        gEffects_volume = saved_effects_;
        gMusic_volume = saved_music_;
        gRace_in_progress = 0;
        gNet_mode = 0;
        gRace_exit_request = 0;
        FrontendTest::TearDown();
    }
    std::string OptionsFile() const { return gData_folder->path() + "/DATA/OPTIONS.TXT"; }
    float saved_yon_ = 0;
    float saved_factor_ = 0;
    int saved_shadow_ = 0;
    int saved_effects_ = 0;
    int saved_music_ = 0;
};

TEST_F(OptionsMenusTest, TheDetailGroupsShowTheSettingsAndApplyThemBack) {
    FRONTEND_InitMenuRecords();
    FRONTEND_LoadMenuFile(&gGraphics_menu);
    const struct {
        float yon;
        float factor;
        int shadow;
        int yon_item;
        int factor_item;
        int shadow_item;
        float applied_yon;
        // The last two columns differ from the first ones where a setting has no item of its own.
        // A yon of 33 marks item 8 and comes back as 35, while 40 and 10 both mark item 11 and
        // come back as 20. Shadow levels 2 and 7 both mark item 18, which applies 3.
        int applied_shadow;
    } cases[] = {
        {35, 1.0f, 0, 8, 13, 20, 35, 0},  {33, 0.6f, 1, 8, 14, 19, 35, 1},  {40, 0.3f, 2, 11, 15, 18, 20, 3},
        {25, 0.1f, 3, 10, 16, 18, 25, 3}, {10, 2.0f, 7, 11, 13, 18, 20, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yon);
        SetYon(c.yon);
        SetYonFactor(c.factor);
        gShadow_level = c.shadow;
        ShowGraphicsOptions(&gGraphics_menu);
        EXPECT_EQ(GetSelectedGroupItem(&gGraphics_menu, 2), c.yon_item);
        EXPECT_EQ(GetSelectedGroupItem(&gGraphics_menu, 3), c.factor_item);
        EXPECT_EQ(GetSelectedGroupItem(&gGraphics_menu, 4), c.shadow_item);
        // One item per group.
        for (int group = 1; group <= 14; group++) {
            int on = 0;
            // Counting the marked items of each group catches both a group left empty and one with
            // two marks.
            for (int i = 0; i < gGraphics_menu.item_count; i++) {
                on += gGraphics_menu.items[i].group == group && gGraphics_menu.items[i].on;
            }
            EXPECT_EQ(on, 1) << group;
        }
        // With the old file gone, finding it again after the apply proves that this very call
        // wrote it.
        std::filesystem::remove(OptionsFile());
        ApplyGraphicsOptions(&gGraphics_menu);
        EXPECT_EQ(GetYon(), c.applied_yon);
        EXPECT_EQ(gShadow_level, c.applied_shadow);
        // Applying saves even when nothing changed.
        EXPECT_TRUE(std::filesystem::exists(OptionsFile()));
    }
    // A group with nothing marked keeps its setting.
    SelectGroupItem(&gGraphics_menu, 2, -1);
    SetYon(12);
    ApplyGraphicsOptions(&gGraphics_menu);
    EXPECT_EQ(GetYon(), 12);
}

TEST_F(OptionsMenusTest, InARaceEscapeGoesBackToTheRaceAndOutsideTheRaceItemsAreDim) {
    // The cases are a race alone, no race, and a race in a network game, where loading a game is
    // closed as well.
    const struct {
        int in_race;
        int net_mode;
        int race_items;
        int load_game;
    } cases[] = {{1, 0, 1, 1}, {0, 0, -1, 1}, {1, 3, 1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in_race * 10 + c.net_mode);
        // Every case gets a fresh front end. The calls stay paired, since the first TearDown
        // closes the test's own SetUp and the framework's final TearDown closes the last SetUp
        // here.
        TearDown();
        SetUp();
        gRace_in_progress = c.in_race;
        gNet_mode = c.net_mode;
        EXPECT_EQ(Run(kFrontend_in_race_menu, Press(1500, "ESCAPE")), 1);
        EXPECT_EQ(gOptions_menu.items[0].selectable, c.race_items);
        EXPECT_EQ(gOptions_menu.items[1].selectable, c.race_items);
        EXPECT_EQ(gOptions_menu.items[4].selectable, c.load_game);
        EXPECT_EQ(frames_.front().menu, "Options");
        // Escape only closes the menu and must not ask the race to end.
        EXPECT_EQ(gRace_exit_request, 0);
    }
}

TEST_F(OptionsMenusTest, AbandoningTheRaceAsksTheRaceToEndAndGoesToTheMenus) {
    gRace_in_progress = 1;
    gGame_state = eGame_race;
    // Return is pressed without moving first, so it takes the item selected at opening, which is
    // abandon.
    EXPECT_EQ(Run(kFrontend_in_race_menu, Press(1500, "RETURN")), 1);
    EXPECT_EQ(gRace_exit_request, 1);
    EXPECT_EQ(gGame_state, eGame_main_menus);
}

TEST_F(OptionsMenusTest, TheEffectsSliderMovesATenthOfItsTrackPerKeyAndSetsTheVolume) {
    // Full effects volume puts the slider at the end of its track, and silent music makes
    // switching it on visible.
    gEffects_volume = 255;
    gMusic_volume = 0;
    // Down from abandon: leave, controls, graphics, load game, the slider.
    std::string script;
    // Five strokes, 200 ms apart, from 1300 to 2100 ms; the first LEFT comes at 2400, when the
    // slider is already selected.
    for (int k = 0; k < 5; k++) {
        script += Press(1300 + 200 * k, "DOWN");
    }
    for (int k = 0; k < 3; k++) {
        script += Press(2400 + 250 * k, "LEFT");
    }
    // The music's radio group: on, then back out.
    script += Press(3200, "DOWN") + Press(3400, "RETURN") + Press(3800, "ESCAPE");
    // Without a race, abandon and leave could not be selected and the count of DOWN strokes would
    // be wrong.
    gRace_in_progress = 1;
    EXPECT_EQ(Run(kFrontend_in_race_menu, script), 1);
    // 236 pixels less three times 23: 167 of 236.
    EXPECT_EQ(gEffects_volume, static_cast<int>(167.0f / 236.0f * 255.0f));
    EXPECT_EQ(gMusic_volume, 255);
    EXPECT_TRUE(gOptions_menu.items[14].on);
    EXPECT_FALSE(gOptions_menu.items[15].on);
}

}  // namespace
