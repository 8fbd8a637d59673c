/*
 * Checks the set-up layer by calling it and reading gTVDX back. That record is one global shared
 * by the tests, so the start and stop tests clear it before they begin; the error-name test needs
 * no state.
 */
#include "platform/dx_setup.h"

#include <gtest/gtest.h>

namespace {

TEST(DxSetup, StartRecordsTheFlagsAndOpensSoundOnRequest) {
    struct {
        int windowed, exclusive, features;
        int expected_exclusive, expected_sound;
    } cases[] = {
        {0, 1, kTVDX_feature_sound, 1, 1},
        {1, 1, kTVDX_feature_sound, 0, 1},
        {0, 0, 0, 0, 0},
        {0, 1, 1 | 4, 1, 0},
    };
    // Row two asks for exclusive in a window and gets 0; row four passes features 5, whose bit 2
    // is clear, so no sound opens.
    for (const auto& c : cases) {
        gTVDX = tTVDX_state{};
        EXPECT_EQ(TVDXStart(7, c.windowed, c.exclusive, c.features), kTVDX_ok);
        EXPECT_EQ(gTVDX.window, 7);
        EXPECT_EQ(gTVDX.windowed, c.windowed);
        EXPECT_EQ(gTVDX.exclusive, c.expected_exclusive);
        EXPECT_EQ(gTVDX.sound_object, c.expected_sound);
    }
}

TEST(DxSetup, StopReleasesTheObjects) {
    gTVDX = tTVDX_state{};
    TVDXStart(1, 0, 1, kTVDX_feature_sound);
    TVDXStop();
    // TVDXStop leaves the sound record alone; TVDXStopObjects clears it.
    EXPECT_EQ(gTVDX.sound_object, 1);
    TVDXStopObjects();
    EXPECT_EQ(gTVDX.sound_object, 0);
    EXPECT_EQ(gTVDX.display, nullptr);
    TVDXStop();
    TVDXStopObjects();
}

TEST(DxSetup, ErrorNames) {
    EXPECT_STREQ(TVDXErrorName(kTVDX_error_generic), "DDERR_GENERIC");
    EXPECT_STREQ(TVDXErrorName(kTVDX_error_out_of_memory), "DDERR_OUTOFMEMORY");
    EXPECT_STREQ(TVDXErrorName(kTVDX_error_invalid_params), "DDERR_INVALIDPARAMS");
    EXPECT_STREQ(TVDXErrorName(-12345), "Unknown error");
    TVDXHandleError(kTVDX_error_generic);
}

}  // namespace
