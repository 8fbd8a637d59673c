/*
 * Builds pictures of stacked icons in memory, has them cut into textures, and checks the counts,
 * an icon's place on its texture and the pixels that reach the back screen. Icon k is filled with
 * k + 1, so a pixel read back tells which icon it came from. The fixture's tests share the global
 * icon table, which is disposed after each of them. The row look-up needs no table: it fills the
 * opponent, network and player globals by hand and resets them at its end.
 */
#include "game/car_icons.h"

#include <gtest/gtest.h>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "game/overlay_test_support.h"
#include "kit/kit.h"
#include "kit/registry.h"
#include "network/network.h"
#include "race/game_progress.h"

namespace {

// A picture of count stacked icons of width x height, icon k in colour k + 1.
br_pixelmap* StackedIcons(int width, int height, int count, int extra_rows = 0) {
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, width, height * count + extra_rows, nullptr, 0);
    // The filler matches no icon's colour, so the extra rows cannot pass for an icon.
    BrPixelmapFill(pm, 0x1111);
    for (int k = 0; k < count; k++) {
        BrPixelmapRectangleFill(pm, 0, height * k, width, height, static_cast<br_uint32>(k + 1));
    }
    return pm;
}

class CarIconsTest : public ::testing::Test {
  protected:
    void SetUp() override { BrRegistriesClear(); }
    void TearDown() override {
        DisposeCarIcons();
        BrRegistriesClear();
    }
};

TEST_F(CarIconsTest, IconsArePackedIntoTexturesAndAShortPictureGivesOnlyItsRows) {
    // At 40 x 24 one icon fits across a texture and two fit down, so five need three textures. At
    // 8 x 6 eight fit across and ten down, so the 64 icons kept of the 200 share one.
    struct {
        int width, height, count, extra_rows, icon_height;
        int icons, textures;
    } cases[] = {
        {8, 6, 3, 4, 6, 3, 1},     // a part row past the last icon is no icon
        {40, 24, 5, 0, 24, 5, 3},  // two to a texture
        {80, 64, 1, 0, 64, 1, 1},  // wider than a texture: cut to it
        {8, 6, 0, 5, 6, 0, 0},     // shorter than one icon
        {8, 6, 200, 0, 6, kCar_icon_capacity, 1},
    };
    for (const auto& c : cases) {
        br_pixelmap* pm = StackedIcons(c.width, c.height, c.count, c.extra_rows);
        MakeCarIconTable(pm, c.icon_height);
        EXPECT_EQ(gCar_icon_count, c.icons) << c.width << "x" << c.height;
        EXPECT_EQ(gCar_icon_texture_count, c.textures) << c.width << "x" << c.height;
        for (int k = 0; k < gCar_icon_count; k++) {
            ASSERT_NE(gCar_icons[k].model, nullptr);
            EXPECT_STREQ(gCar_icons[k].model->identifier, "CAR ICONS");
            EXPECT_EQ(gCar_icons[k].model->flags & 0x82, 0);
        }
        BrPixelmapFree(pm);
    }
    // Icon 3 of the 40 x 24 ones sits at the bottom of the second texture.
    br_pixelmap* pm = StackedIcons(40, 24, 5);
    MakeCarIconTable(pm, 24);
    EXPECT_EQ(gCar_icons[3].texture, 1);
    // Icon 3 has colour 4 and fills columns 0 to 39 of rows 24 to 47; column 40, just beside it,
    // reads 0.
    EXPECT_EQ(BrPixelmapPixelGet(gCar_icon_textures[1], 0, 24), 4u);
    EXPECT_EQ(BrPixelmapPixelGet(gCar_icon_textures[1], 39, 47), 4u);
    EXPECT_EQ(BrPixelmapPixelGet(gCar_icon_textures[1], 40, 30), 0u);
    BrPixelmapFree(pm);
    // A null picture still forgets the five icons made before.
    MakeCarIconTable(nullptr, 24);
    EXPECT_EQ(gCar_icon_count, 0);
}

TEST_F(CarIconsTest, AnIconIsDrawnAtItsPlaceAndItsActorLeftDetached) {
    tOverlay_screen screen(32, 24, 0xFFFF);
    br_pixelmap* pm = StackedIcons(8, 6, 2);
    MakeCarIconTable(pm, 6);

    DrawCarIcon(1, 10, 5);
    // An icon drawn one pixel off fails both counts: some of its pixels are missing inside the box
    // and some show outside it.
    int drawn = 0, wrong = 0;
    for (int y = 0; y < 24; y++) {
        for (int x = 0; x < 32; x++) {
            bool inside = x >= 10 && x < 18 && y >= 5 && y < 11;
            br_uint32 p = screen.Pixel(x, y);
            drawn += inside && p == 2;
            wrong += !inside && p != 0xFFFF;
        }
    }
    EXPECT_EQ(drawn, 8 * 6);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(gCar_icon_actor->parent, nullptr);
    EXPECT_EQ(gCar_icon_root->children, nullptr);
    // Rows without an icon draw nothing.
    BrPixelmapFill(gBack_screen, 0xFFFF);
    // One row below the range, the first row past the two icons, and one past the table's
    // capacity.
    for (int row : {-1, 2, 1000}) {
        DrawCarIcon(row, 0, 0);
    }
    EXPECT_EQ(screen.Pixel(0, 0), 0xFFFFu);

    BrPixelmapFree(pm);
}

TEST(CarIconRows, ACarsIconIsItsDriversEntryInTheOpponentList) {
    // The stranger is entered nowhere, so it must give -1.
    static tCar_spec opponent, net_player, player, stranger;
    opponent.car_ID = kOpponent_car_id_base;
    gOpponent_specs[0] = {};
    gOpponent_specs[0].car_spec = &opponent;
    gOpponent_specs[0].index = 3;
    gNum_opponent_specs = 1;
    gNet_players[0].car = &net_player;
    gNet_players[0].car_index = 4;
    gNet_player_count = 1;
    gSelf_car_spec = &player;
    int chosen = gProgress.chosen_car;
    gProgress.chosen_car = 2;
    // The rows 3, 4 and 2 differ, so each answer shows which source it came from.
    EXPECT_EQ(CarIconRow(&opponent), 3);
    EXPECT_EQ(CarIconRow(&net_player), 4);
    EXPECT_EQ(CarIconRow(&player), 2);
    EXPECT_EQ(CarIconRow(&stranger), -1);
    EXPECT_EQ(CarIconRow(nullptr), -1);
    gNum_opponent_specs = 0;
    gNet_players[0] = {};
    gNet_player_count = 0;
    gSelf_car_spec = &gSelf_car;
    gProgress.chosen_car = chosen;
}

}  // namespace
