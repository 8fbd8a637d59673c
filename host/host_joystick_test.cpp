/*
 * Checks the joystick and force-feedback calls of host_joystick.h against the null backend, then
 * the sdl backend's table directly. The fixture tests attach virtual devices, act through handles,
 * and compare the results with the null backend's state and its record of calls. That state is
 * global, so it is emptied before and after each fixture test. Time in these tests is the virtual
 * clock, which moves when a test advances it. The last test needs no device attached and leaves
 * SDL's joystick and haptic subsystems stopped.
 */
#include "host/host_joystick.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/host_joystick_internal.h"

#include <SDL.h>

namespace {

class HostJoystickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HostInit();
        // The HostJoystickNull calls change only the null backend's devices, so with another
        // backend chosen the tests would check nothing useful.
        ASSERT_STREQ(HostBackendName(), "null");
        HostJoystickNullReset();
    }
    void TearDown() override { HostJoystickNullReset(); }

    static tHost_effect Constant(int magnitude, int64_t duration_us) {
        tHost_effect effect;
        // Zeroing also switches the envelope off, so a test sets only what it needs.
        std::memset(&effect, 0, sizeof effect);
        effect.kind = eHost_effect_constant;
        effect.duration_us = duration_us;
        effect.gain = 10000;
        // Button 0 is a real button, so no trigger has to be -1 and the zeroed value would not do.
        effect.trigger_button = -1;
        effect.axis_count = 1;
        effect.magnitude = magnitude;
        return effect;
    }

    static std::vector<tHost_ff_call> Calls() {
        std::vector<tHost_ff_call> calls;
        tHost_ff_record record;
        // Ends at the first index without a record, where the call returns 0.
        for (int i = 0; HostForceFeedbackNullRecord(i, &record); i++) calls.push_back(record.call);
        return calls;
    }
};

TEST_F(HostJoystickTest, AttachedDevicesAreListedAndRead) {
    EXPECT_EQ(HostJoystickCount(), 0);
    EXPECT_EQ(HostJoystickOpen(0), -1);
    EXPECT_EQ(HostJoystickNullAdd("Pad", eHost_joystick_gamepad, 4, 40, 0), 0);
    EXPECT_EQ(HostJoystickNullAdd("Wheel", eHost_joystick_wheel, 2, 8, 1), 1);
    ASSERT_EQ(HostJoystickCount(), 2);
    tHost_joystick_info info;
    ASSERT_EQ(HostJoystickGetInfo(1, &info), 1);
    EXPECT_STREQ(info.name, "Wheel");
    EXPECT_EQ(info.kind, eHost_joystick_wheel);
    EXPECT_EQ(info.axis_count, 2);
    EXPECT_EQ(info.button_count, 8);
    EXPECT_EQ(info.has_force_feedback, 1);
    // Index 2 is one past the last of two devices.
    EXPECT_EQ(HostJoystickGetInfo(2, &info), 0);

    int pad = HostJoystickOpen(0);
    ASSERT_GE(pad, 0);
    HostJoystickNullSetAxis(0, 1, -40000);  // kept within the axis range
    // Button 39 is the last of the pad's 40, which checks the upper end of the range.
    HostJoystickNullSetButton(0, 39, 1);
    tHost_joystick_state state;
    ASSERT_EQ(HostJoystickRead(pad, &state), 1);
    EXPECT_EQ(state.axes[1], -32768);
    EXPECT_EQ(state.buttons[39], 1);
    EXPECT_EQ(state.buttons[0], 0);
}

TEST_F(HostJoystickTest, LostAndRemovedDevicesReadNothing) {
    HostJoystickNullAdd("A", eHost_joystick_other, 2, 2, 0);
    HostJoystickNullAdd("B", eHost_joystick_other, 2, 2, 0);
    int a = HostJoystickOpen(0);
    int b = HostJoystickOpen(1);
    tHost_joystick_state state;
    // Only one read is lost: the first fails and the second works again without reopening.
    HostJoystickNullLoseNextRead(1);
    EXPECT_EQ(HostJoystickRead(b, &state), 0);
    EXPECT_EQ(HostJoystickRead(b, &state), 1);
    HostJoystickNullRemove(0);
    // Handle a must not slide over to B, although B now has the index a was opened with.
    EXPECT_EQ(HostJoystickRead(a, &state), 0);
    EXPECT_EQ(HostJoystickRead(b, &state), 1);  // still B, now index 0
    HostJoystickClose(b);
    EXPECT_EQ(HostJoystickRead(b, &state), 0);
    EXPECT_EQ(HostJoystickRead(99, &state), 0);
}

TEST_F(HostJoystickTest, EffectCallsAreRecorded) {
    HostJoystickNullAdd("Wheel", eHost_joystick_wheel, 2, 8, 1);
    int wheel = HostJoystickOpen(0);
    tHost_effect effect = Constant(2500, 1000000);
    int id = HostForceFeedbackCreate(wheel, &effect);
    ASSERT_GE(id, 0);
    // The backend holds its own copy, so this change reaches it only through the update below.
    effect.magnitude = -7000;
    EXPECT_EQ(HostForceFeedbackUpdate(wheel, id, &effect), 1);
    EXPECT_EQ(HostForceFeedbackStart(wheel, id, 1), 1);
    EXPECT_EQ(HostForceFeedbackNullIsPlaying(wheel, id), 1);
    EXPECT_EQ(HostForceFeedbackStop(wheel, id), 1);
    EXPECT_EQ(HostForceFeedbackUnload(wheel, id), 1);
    EXPECT_EQ(HostForceFeedbackDownload(wheel, id), 1);
    // Above the top of the range, so 10000 is what the device keeps and what record 6 shows.
    EXPECT_EQ(HostForceFeedbackSetGain(wheel, 12000), 1);
    EXPECT_EQ(HostForceFeedbackNullGain(0), 10000);
    EXPECT_EQ(HostForceFeedbackStopAll(wheel), 1);
    EXPECT_EQ(HostForceFeedbackReset(wheel), 1);
    EXPECT_EQ(HostForceFeedbackDestroy(wheel, id), 1);
    // A refused call leaves no record, which is why the expected list has a single start.
    EXPECT_EQ(HostForceFeedbackStart(wheel, id, 1), 0);  // destroyed
    std::vector<tHost_ff_call> expected = {eHost_ff_create, eHost_ff_update,   eHost_ff_start, eHost_ff_stop,
                                           eHost_ff_unload, eHost_ff_download, eHost_ff_gain,  eHost_ff_stop_all,
                                           eHost_ff_reset,  eHost_ff_destroy};
    EXPECT_EQ(Calls(), expected);
    tHost_ff_record record;
    // Records count from 0: the create is 0, the update 1 and the gain 6.
    ASSERT_EQ(HostForceFeedbackNullRecord(1, &record), 1);
    EXPECT_EQ(record.device, 0);
    EXPECT_EQ(record.effect_id, id);
    EXPECT_EQ(record.effect.magnitude, -7000);
    ASSERT_EQ(HostForceFeedbackNullRecord(6, &record), 1);
    EXPECT_EQ(record.value, 10000);
    HostForceFeedbackNullClearRecords();
    EXPECT_EQ(HostForceFeedbackNullRecordCount(), 0);
}

TEST_F(HostJoystickTest, DevicesWithoutForceFeedbackRefuseEffects) {
    HostJoystickNullAdd("Pad", eHost_joystick_gamepad, 2, 8, 0);
    HostJoystickNullAdd("Wheel", eHost_joystick_wheel, 2, 8, 1);
    int pad = HostJoystickOpen(0);
    int wheel = HostJoystickOpen(1);
    tHost_effect effect = Constant(1000, -1);
    EXPECT_EQ(HostForceFeedbackCreate(pad, &effect), -1);
    EXPECT_EQ(HostForceFeedbackSetGain(pad, 5000), 0);
    int id = HostForceFeedbackCreate(wheel, &effect);
    ASSERT_GE(id, 0);
    // An effect belongs to the device it was made on.
    EXPECT_EQ(HostForceFeedbackStart(pad, id, 1), 0);
    // The null backend takes one or two axes, so three is just past the limit.
    effect.axis_count = 3;
    EXPECT_EQ(HostForceFeedbackCreate(wheel, &effect), -1);
    EXPECT_EQ(HostForceFeedbackCreate(wheel, nullptr), -1);
    // Only the wheel's first create worked; the refused calls left nothing behind.
    EXPECT_EQ(HostForceFeedbackNullRecordCount(), 1);
}

TEST_F(HostJoystickTest, FiniteEffectsEndOnTheVirtualClock) {
    HostJoystickNullAdd("Wheel", eHost_joystick_wheel, 2, 8, 1);
    int wheel = HostJoystickOpen(0);
    tHost_effect finite = Constant(1000, 100000);
    tHost_effect endless = Constant(1000, kHost_effect_infinite);
    int short_id = HostForceFeedbackCreate(wheel, &finite);
    int endless_id = HostForceFeedbackCreate(wheel, &endless);
    HostForceFeedbackStart(wheel, short_id, 2);
    HostForceFeedbackStart(wheel, endless_id, 1);
    // Two runs of 100000 us end at 200000, so the short effect still plays at 150000 and is over
    // at 210000 after the next step.
    HostNullAdvanceUs(150000);
    EXPECT_EQ(HostForceFeedbackNullIsPlaying(wheel, short_id), 1);
    HostNullAdvanceUs(60000);
    EXPECT_EQ(HostForceFeedbackNullIsPlaying(wheel, short_id), 0);
    EXPECT_EQ(HostForceFeedbackNullIsPlaying(wheel, endless_id), 1);
}

// The sdl half on a machine without joysticks: it starts SDL's joystick
// subsystem itself, lists what SDL lists and refuses handles it never gave.
TEST(HostJoystickSdl, UnknownHandlesAreRefused) {
    // The table is used directly, so this works whichever backend the host has chosen.
    const tHost_joystick_backend& sdl = kHost_joystick_sdl;
    int count = sdl.count();
    EXPECT_GE(count, 0);
    tHost_joystick_info info;
    // Valid indices end at count - 1, so count itself must be refused on a machine with any number
    // of joysticks.
    EXPECT_EQ(sdl.get_info(count, &info), 0);
    EXPECT_EQ(sdl.open(-1), -1);
    EXPECT_EQ(sdl.open(count), -1);
    tHost_joystick_state state;
    EXPECT_EQ(sdl.read(12345, &state), 0);
    tHost_effect effect;
    memset(&effect, 0, sizeof effect);
    effect.axis_count = 1;
    // The unknown handle is refused before the effect is looked at.
    EXPECT_EQ(sdl.create(12345, &effect), -1);
    EXPECT_EQ(sdl.start(12345, 0, 1), 0);
    EXPECT_EQ(sdl.stop_all(12345), 0);
    EXPECT_EQ(sdl.set_gain(12345, 5000), 0);
    // After SDL's subsystems end, the half starts them again.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC);
    EXPECT_EQ(sdl.count(), count);
    // Stops what the count above started again, so later tests do not inherit it.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC);
}

}  // namespace
