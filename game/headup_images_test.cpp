// The big head-up messages' pictures: loaded by their list's modes from the
// demo data's banners.
#include "game/headup_images.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/game_test_support.h"
#include "kit/kit.h"
#include "network/network.h"
#include "platform/data_path_test_support.h"
#include "platform/pixelmap_loading.h"

namespace {

class HeadupImagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        data_path_.UseDemo();
        gFull_install = 1;
        gStartup_archive_open = 1;
        PackedFile_Init();
        // The tests change the global mode, so its value is kept here for TearDown.
        saved_net_mode_ = gNet_mode;
    }
    void TearDown() override {
        gNet_mode = eNet_mode_none;
        LoadHeadupMessageImages();  // frees the network-only ones
        for (br_pixelmap*& picture : gHeadup_images) {
            if (picture != nullptr) {
                BrPixelmapFree(picture);
                // The loader takes a non-null entry as already loaded, so a stale pointer here
                // would be kept by the next test as if it were a picture.
                picture = nullptr;
            }
        }
        gNet_mode = saved_net_mode_;
        data_path_.Restore();
        gStartup_archive_open = 0;
        EndPlatformTest();
    }
    int saved_net_mode_ = 0;
    DataPathForTest data_path_;
};

TEST_F(HeadupImagesTest, OutsideANetworkGameEveryPictureButTheNetworkOnesLoads) {
    gNet_mode = eNet_mode_none;
    LoadHeadupMessageImages();
    for (int i = 0; i < kHeadup_image_count; i++) {
        // The expectation comes from the list itself. Mode 3 needs no test of its own because its
        // entries have no name.
        bool wanted = gHeadup_image_list[i].name != nullptr && gHeadup_image_list[i].mode != eHeadup_image_network;
        EXPECT_EQ(gHeadup_images[i] != nullptr, wanted) << i;
    }
    // Entries 35 to 39, MAD.PIX to UWON.PIX, are the ones with the network mode.
    for (int i = 35; i <= 39; i++) {
        EXPECT_EQ(gHeadup_images[i], nullptr) << i;
    }
    ASSERT_NE(gHeadup_images[32], nullptr);
    // "POLITE.PIX" twice: two pictures of one file.
    ASSERT_NE(gHeadup_images[17], nullptr);
    ASSERT_NE(gHeadup_images[28], nullptr);
    // Each index must hold its own picture, because both are freed separately in TearDown.
    EXPECT_NE(gHeadup_images[17], gHeadup_images[28]);
    EXPECT_EQ(gHeadup_images[17]->width, gHeadup_images[28]->width);
    EXPECT_STREQ(gHeadup_image_list[17].name, "POLITE.PIX");
    EXPECT_STREQ(gHeadup_image_list[28].name, "POLITE.PIX");
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(gHeadup_images[i], nullptr) << i;
    }
}

TEST_F(HeadupImagesTest, ANetworkGameLoadsItsPicturesAndDropsTimeUp) {
    gNet_mode = eNet_mode_none;
    LoadHeadupMessageImages();
    br_pixelmap* go = gHeadup_images[4];
    ASSERT_NE(go, nullptr);
    gNet_mode = eNet_mode_host;
    LoadHeadupMessageImages();
    // An equal pointer shows that the second call left the picture in place. Entry 32, TIMEUP.PIX,
    // has the single-player mode and must go.
    EXPECT_EQ(gHeadup_images[4], go) << "kept";
    EXPECT_EQ(gHeadup_images[32], nullptr);
    for (int i = 35; i <= 39; i++) {
        EXPECT_NE(gHeadup_images[i], nullptr) << i;
    }
}

}  // namespace
