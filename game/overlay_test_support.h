// A back screen with its depth buffer, the renderer running and a 2D camera
// over the whole screen: the set-up of tests of quads drawn with the 2D
// camera. Everything is freed again when it goes.
#ifndef GAME_OVERLAY_TEST_SUPPORT_H
#define GAME_OVERLAY_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <vector>

#include "game/headup_models.h"
#include "kit/kit.h"
#include "kit/render.h"
#include "platform/draw_2d.h"
#include "platform/draw_test_support.h"
#include "platform/pd_services.h"

class tOverlay_screen {
  public:
    // A width x height RGB 565 back screen filled with colour.
    tOverlay_screen(int width, int height, br_uint32 colour) : work_(300000) {
        EXPECT_EQ(BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, work_.data(), work_.size()), (br_error)BRE_OK);
        gBack_screen = BrPixelmapAllocate(BR_PMT_RGB_565, width, height, nullptr, 0);
        BrPixelmapFill(gBack_screen, colour);
        gDepth_buffer = BrPixelmapMatch(gBack_screen, BR_PMMATCH_DEPTH_16);
        BrPixelmapFill(gDepth_buffer, 0xFFFF);
        g2d_camera = MakeScreenCamera(width, height);
    }
    ~tOverlay_screen() {
        BrActorFree(g2d_camera);
        BrPixelmapFree(gDepth_buffer);
        BrPixelmapFree(gBack_screen);
        g2d_camera = nullptr;
        gDepth_buffer = gBack_screen = nullptr;
        BrRendererEnd();
    }
    tOverlay_screen(const tOverlay_screen&) = delete;
    tOverlay_screen& operator=(const tOverlay_screen&) = delete;

    br_uint32 Pixel(int x, int y) const { return BrPixelmapPixelGet(gBack_screen, x, y); }

  private:
    std::vector<unsigned char> work_;
};

#endif
