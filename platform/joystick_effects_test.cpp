/*
 * Checks the force-feedback effect code against a null host that records the calls it gets. The
 * tests compare two sides: the effect table, read through GetForceFeedbackEffect, and the host
 * records, filtered by kind through Records. Slots are handed out in order, project effects first
 * and built-in ones after them. Tests that begin with StartWithWheel count from an empty log, and
 * the log then grows until it is cleared again.
 */
#include <cstring>
#include <string>

#include "platform/joystick_test_support.h"

namespace {

// A force-feedback wheel (device 0) with a project of two named effects.
class JoystickEffectsTest : public JoystickTest {
  protected:
    // A failing assert leaves only this helper, so the calling test would run on. With two project
    // effects the start-up fills slots 0 to 4, and further effects begin at slot 5.
    void StartWithWheel(tHost_joystick_kind kind = eHost_joystick_wheel) {
        HostJoystickNullAdd("Ruck Wheel", kind, 2, 10, 1);
        WriteProject({ProjectEffect("Afterburner", kEffect_kind_sine, 0xFFFFFFFFu),
                      ProjectEffect("Flamer", kEffect_kind_constant, 250000)});
        ASSERT_EQ(StartJoysticks(), 1);
        ASSERT_EQ(gForce_feedback_active, 1);
        handle_ = gJoystick_handles[0];
        HostForceFeedbackNullClearRecords();
    }

    // The members are set by position, so this list has to follow their order in
    // tForce_feedback_spec. The gain of 8000 reaches the description unchanged.
    static tForce_feedback_spec Spec(int kind, int axis_mode) {
        tForce_feedback_spec spec = {kind, {1000, 0, 0, 0, 0, 0}, 300, 8000, axis_mode, -1, 0, 45};
        return spec;
    }

    int handle_ = -1;
};

TEST_F(JoystickEffectsTest, StartUpMakesTheProjectAndBuiltInEffects) {
    HostJoystickNullAdd("Ruck Wheel", eHost_joystick_wheel, 2, 10, 1);
    WriteProject({ProjectEffect("Afterburner", kEffect_kind_sine, 0xFFFFFFFFu),
                  ProjectEffect("Flamer", kEffect_kind_constant, 250000)});
    ASSERT_EQ(StartJoysticks(), 1);
    EXPECT_EQ(gForce_feedback_mask, 1u);
    ASSERT_EQ(gForce_feedback_effect_count, 5);
    const char* names[] = {"Afterburner", "Flamer", "Basic Friction", "Basic Force", "Collision Force"};
    for (int slot = 0; slot < 5; slot++) EXPECT_STREQ(gForce_feedback_effects[slot].name, names[slot]);
    EXPECT_EQ(gFriction_effect, 2);
    EXPECT_EQ(gForce_effect, 3);
    EXPECT_EQ(gCollision_effect, 4);

    // The project's effects as the library describes them.
    const tForce_feedback_effect_desc* afterburner = GetForceFeedbackEffect(0);
    EXPECT_EQ(afterburner->kind, kEffect_kind_sine);
    // The project's 0xFFFFFFFF becomes the infinite marker, while Flamer's 250000 is taken over as
    // it is, without the factor 1000 that the milliseconds of a spec get.
    EXPECT_EQ(afterburner->duration, kEffect_infinite);
    EXPECT_EQ(afterburner->params[0], 6000);
    EXPECT_EQ(GetForceFeedbackEffect(1)->duration, 250000);

    // 5,000,000 "ms" x 1000 does not fit in 32 bits: kept whole.
    const tForce_feedback_effect_desc* friction = GetForceFeedbackEffect(gFriction_effect);
    EXPECT_EQ(friction->kind, kEffect_kind_friction);
    EXPECT_EQ(friction->duration, 5000000000LL);
    EXPECT_EQ(friction->gain, 5000u);
    EXPECT_EQ(friction->direction, 9000);
    EXPECT_EQ(friction->trigger_button, -1);
    EXPECT_EQ(friction->axis_count, 1);
    EXPECT_EQ(friction->params[1], 10000);
    EXPECT_EQ(friction->params[2], 10000);
    EXPECT_EQ(GetForceFeedbackEffect(gCollision_effect)->duration, 1000000000LL);

    // Reset, the project's effects made and taken off again, stop-all, the
    // built-in effects.
    EXPECT_EQ(Records(eHost_ff_reset).size(), 1u);
    EXPECT_EQ(Records(eHost_ff_create).size(), 5u);
    EXPECT_EQ(Records(eHost_ff_unload).size(), 2u);
    EXPECT_EQ(Records(eHost_ff_stop_all).size(), 1u);
    // Records come back in the order of the calls, so 0 and 1 are the project's effects and 2 is
    // friction, the first built-in one.
    std::vector<tHost_ff_record> made = Records(eHost_ff_create);
    EXPECT_EQ(made[2].effect.kind, eHost_effect_condition);
    EXPECT_EQ(made[2].effect.variant, eHost_condition_friction);
    EXPECT_EQ(made[2].effect.duration_us, 5000000000LL);
    EXPECT_EQ(made[0].effect.kind, eHost_effect_periodic);
    EXPECT_EQ(made[0].effect.variant, eHost_wave_sine);
    EXPECT_EQ(made[0].effect.duration_us, kHost_effect_infinite);
    EXPECT_EQ(GetForceFeedbackEffect(-1), nullptr);
    EXPECT_EQ(GetForceFeedbackEffect(5), nullptr);
}

TEST_F(JoystickEffectsTest, AForceFeedbackDeviceWithoutAProjectStopsTheGame) {
    HostJoystickNullAdd("Ruck Wheel", eHost_joystick_wheel, 2, 10, 1);
    // An exit status may keep just its low 8 bits, so both sides are masked: 700 & 0xFF is 188.
    EXPECT_EQ(ExitCodeOf([] { StartJoysticks(); }) & 0xFF, 700 & 0xFF);
    EXPECT_NE(std::string(gFatal_error_text).find("Cant enable I-Force"), std::string::npos);
}

TEST_F(JoystickEffectsTest, WithoutAForceFeedbackDeviceNoProjectIsNeeded) {
    HostJoystickNullAdd("Ruck Pad", eHost_joystick_gamepad, 2, 10, 0);
    // Here -1 stands for a lambda that returned without ending the program.
    EXPECT_EQ(ExitCodeOf([] { EXPECT_EQ(StartJoysticks(), 1); }), -1);
    EXPECT_EQ(gForce_feedback_active, 0);
    EXPECT_EQ(gForce_feedback_effect_count, 0);
    EXPECT_EQ(HostForceFeedbackNullRecordCount(), 0);
}

TEST_F(JoystickEffectsTest, TheThirtyFirstEffectIsRefused) {
    StartWithWheel();
    tForce_feedback_spec spec = Spec(kEffect_kind_constant, kEffect_axis_x);
    // Five effects exist already, so 25 more reach the limit of 30. The assert also ends the loop
    // on a refusal; the count would stand still then and the loop would never finish.
    while (gForce_feedback_effect_count < kMax_force_feedback_effects)
        ASSERT_GE(CreateForceFeedbackEffect(0, &spec, "More"), 0);
    EXPECT_EQ(CreateForceFeedbackEffect(0, &spec, "One too many"), -1);
    EXPECT_EQ(gForce_feedback_effect_count, 30);
}

TEST_F(JoystickEffectsTest, EffectsThatCannotBeMadeAreRefused) {
    StartWithWheel();
    tForce_feedback_spec illegal = Spec(13, kEffect_axis_x);
    tForce_feedback_spec custom = Spec(kEffect_kind_custom, kEffect_axis_x);
    tForce_feedback_spec fine = Spec(kEffect_kind_damper, kEffect_axis_x);
    EXPECT_EQ(CreateForceFeedbackEffect(0, &illegal, "x"), -1);
    EXPECT_EQ(CreateForceFeedbackEffect(0, &custom, "x"), -1);
    EXPECT_EQ(CreateForceFeedbackEffect(1, &fine, "x"), -1);  // no such device
    EXPECT_EQ(CreateForceFeedbackEffect(0, nullptr, "x"), -1);
    EXPECT_EQ(gForce_feedback_effect_count, 5);
}

TEST_F(JoystickEffectsTest, SpecsAreNormalisedIntoTheDescription) {
    // A gamepad, because a wheel would cut the effect down to the X axis and leave no second axis
    // to check.
    StartWithWheel(eHost_joystick_gamepad);
    tForce_feedback_spec spec = Spec(kEffect_kind_spring_2, kEffect_axes_both);
    // The first and last of the six values are marked, so that their copies for the second axis
    // can be recognised at 0 + 6 and 5 + 6.
    spec.params[0] = 111;
    spec.params[5] = 666;
    spec.trigger_button = 3;
    spec.direction = 725;  // two turns and 5 degrees
    spec.duration_ms = kEffect_infinite_ms;
    int slot = CreateForceFeedbackEffect(0, &spec, "Spring");
    ASSERT_GE(slot, 0);
    const tForce_feedback_effect_desc* desc = GetForceFeedbackEffect(slot);
    EXPECT_EQ(desc->duration, kEffect_infinite);
    EXPECT_EQ(desc->gain, 8000u);
    // Button 3 is held as 48 + 3 in the description; the host record below has the plain 3 again.
    EXPECT_EQ(desc->trigger_button, 51);
    // 725 - 2 x 360 = 5 degrees, kept in hundredths: 500.
    EXPECT_EQ(desc->direction, 500);
    EXPECT_EQ(desc->axis_count, 2);
    EXPECT_EQ(desc->axis_offsets[1], 4);
    EXPECT_EQ(desc->param_size, 48);
    EXPECT_EQ(desc->params[6], 111);  // one condition serves both axes
    EXPECT_EQ(desc->params[11], 666);
    tHost_ff_record made = Records(eHost_ff_create).back();
    EXPECT_EQ(made.effect.trigger_button, 3);
    EXPECT_EQ(made.effect.axis_count, 2);
    EXPECT_EQ(made.effect.conditions[1].dead_band, 666);
    EXPECT_EQ(FindForceFeedbackEffect("Spring"), slot);
    EXPECT_EQ(FindForceFeedbackEffect("spring"), -1);
}

TEST_F(JoystickEffectsTest, AWheelTakesItsEffectsOnTheXAxis) {
    StartWithWheel();
    tForce_feedback_spec spec = Spec(kEffect_kind_sine, kEffect_axes_both);
    const tForce_feedback_effect_desc* desc = GetForceFeedbackEffect(CreateForceFeedbackEffect(0, &spec, "Sine"));
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->axis_count, 1);
    EXPECT_EQ(desc->axis_offsets[0], 0);
}

TEST_F(JoystickEffectsTest, GainIsAppliedAcrossUnloadAndDownload) {
    StartWithWheel();
    // The percentage is held to 0..100 and then multiplied by 100: 150 gives 10000, -5 gives 0 and
    // 40 gives 4000.
    struct {
        int percent;
        int gain;
    } cases[] = {{150, 10000}, {-5, 0}, {40, 4000}, {100, 10000}};
    for (const auto& c : cases) {
        HostForceFeedbackNullClearRecords();
        ApplyForceFeedbackGain(c.percent);
        EXPECT_EQ(HostForceFeedbackNullGain(0), c.gain) << c.percent;
        // Each gain change unloads and downloads all five effects. The log is cleared in every
        // pass, so the counts do not add up; the order of the two steps is not checked here.
        EXPECT_EQ(Records(eHost_ff_unload).size(), 5u);
        EXPECT_EQ(Records(eHost_ff_download).size(), 5u);
    }
}

TEST_F(JoystickEffectsTest, AnUnchangedMagnitudeDoesNotRestartTheForce) {
    StartWithWheel();
    EXPECT_EQ(SetForceFeedbackMagnitude(0), 0);
    EXPECT_EQ(HostForceFeedbackNullRecordCount(), 0);
    EXPECT_EQ(SetForceFeedbackMagnitude(25000), 1);
    EXPECT_EQ(GetForceFeedbackEffect(gForce_effect)->params[0], 10000);
    ASSERT_EQ(Records(eHost_ff_update).size(), 1u);
    EXPECT_EQ(Records(eHost_ff_update)[0].effect.magnitude, 10000);
    EXPECT_EQ(Records(eHost_ff_start).size(), 1u);
    // The comparison is made with the limited value: 25000 was stored as 10000, so 10000 is no
    // change and the running force is not started a second time.
    EXPECT_EQ(SetForceFeedbackMagnitude(10000), 0);
    EXPECT_EQ(Records(eHost_ff_start).size(), 1u);
    EXPECT_TRUE(HostForceFeedbackNullIsPlaying(handle_, gForce_feedback_effects[gForce_effect].effect));
}

TEST_F(JoystickEffectsTest, EffectParametersAreNormalised) {
    StartWithWheel();
    int slot = FindForceFeedbackEffect("Flamer");
    int direction = 400;
    uint32_t duration = 2000;
    uint32_t gain = 20000;
    int trigger = 3;
    // Null pointers leave their part of the effect as it is, and the second argument says whether
    // to start the effect as well.
    SetForceFeedbackEffectParams(slot, 0, &direction, &duration, &gain, nullptr, &trigger, nullptr);
    const tForce_feedback_effect_desc* desc = GetForceFeedbackEffect(slot);
    // An update limits the direction where creation wraps it: 400 becomes 360 degrees, not 40.
    EXPECT_EQ(desc->direction, 36000);
    // 2000 ms is cut to 1500 ms and then turned into microseconds.
    EXPECT_EQ(desc->duration, 1500000);
    EXPECT_EQ(desc->gain, 10000u);
    EXPECT_EQ(desc->trigger_button, 51);
    ASSERT_EQ(Records(eHost_ff_update).size(), 1u);
    EXPECT_EQ(Records(eHost_ff_update)[0].effect.duration_us, 1500000);
    EXPECT_EQ(Records(eHost_ff_start).size(), 0u);

    // The same values again change nothing; start still starts.
    SetForceFeedbackEffectParams(slot, 1, &direction, &duration, &gain, nullptr, &trigger, nullptr);
    EXPECT_EQ(Records(eHost_ff_update).size(), 1u);
    EXPECT_EQ(Records(eHost_ff_start).size(), 1u);

    uint32_t endless = kEffect_infinite_ms;
    int32_t params[4] = {-3000, 0, 0, 0};
    int32_t envelope[4] = {5000, 100000, 0, 200000};
    SetForceFeedbackEffectParams(slot, 0, nullptr, &endless, nullptr, params, nullptr, envelope);
    // The infinite marker is let past the 1500 ms limit. desc was fetched before this update and
    // still shows the new values, since it points at the stored description.
    EXPECT_EQ(desc->duration, kEffect_infinite);
    EXPECT_EQ(desc->params[0], -3000);
    tHost_ff_record update = Records(eHost_ff_update).back();
    EXPECT_EQ(update.effect.magnitude, -3000);
    EXPECT_EQ(update.effect.has_envelope, 1);
    EXPECT_EQ(update.effect.envelope.fade_time_us, 200000u);
}

TEST_F(JoystickEffectsTest, FrictionFollowsTheGainAsked) {
    StartWithWheel();
    SetFrictionFeedback(20000);
    // The gain is limited to 10000, and a gain of 0 stops the effect instead of playing it at no
    // strength.
    EXPECT_EQ(GetForceFeedbackEffect(gFriction_effect)->gain, 10000u);
    EXPECT_EQ(Records(eHost_ff_start).size(), 1u);
    SetFrictionFeedback(0);
    EXPECT_EQ(Records(eHost_ff_stop).size(), 1u);
    EXPECT_FALSE(HostForceFeedbackNullIsPlaying(handle_, gForce_feedback_effects[gFriction_effect].effect));
}

TEST_F(JoystickEffectsTest, NothingPlaysWhileTheJoystickIsDeselected) {
    StartWithWheel();
    DeselectJoystick();
    SetFrictionFeedback(5000);
    SetForceFeedbackMagnitude(5000);
    PlayCollisionEffect(5000, 9000);
    ApplyForceFeedbackGain(20);
    tForce_feedback_spec spec = Spec(kEffect_kind_constant, kEffect_axis_x);
    EXPECT_EQ(CreateForceFeedbackEffect(0, &spec, "x"), -1);
    EXPECT_EQ(HostForceFeedbackNullRecordCount(), 0);
    SelectJoystickIfEnabled();
    EXPECT_EQ(gForce_feedback_active, 1);
    SetFrictionFeedback(5000);
    // One start in all: what was asked for while deselected is not played afterwards.
    EXPECT_EQ(Records(eHost_ff_start).size(), 1u);
}

TEST_F(JoystickEffectsTest, InitJoysticksResetsTheDevices) {
    StartWithWheel();
    InitJoysticks();
    // Reset by the project load and once more at the end.
    EXPECT_EQ(Records(eHost_ff_reset).size(), 2u);
}

}  // namespace
