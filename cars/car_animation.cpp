// Per-frame car animation: off-screen marks, the oil spills under each car,
// the computer cars' engine revs, the wheel, steering and suspension
// animations, the light bits and the player's roll-over bonus.
#include <cmath>

#include "cars/car_dynamics.h"
#include "cars/car_frame.h"
#include "physics/physics_services.h"
#include "platform/game_clock.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/race_events.h"
#include "race/race_state.h"
#include "race/race_view.h"
#include "replay/replay.h"
#include "world/anim_slots.h"
#include "world/oil_spills.h"
#include "world/special_volume.h"
#include "world/world.h"

namespace {

// Credits of a roll-over by skill level (easy, normal, hard).
const int kRoll_over_credits[3] = {2000, 1500, 1000};

bool PausedReplayShown() { return gAction_replay_playing && IsReplayPaused(); }

// A stamp of 0 means the event never happened and counts as long ago. The unsigned subtraction
// stays right when the millisecond clock wraps.
bool Since(uint32_t t, uint32_t then, uint32_t ms) { return then == 0 || t - then > ms; }

// last_award survives the clearing, because the 10 second gap between awards is measured from it.
void ClearWatch(tRoll_over_watch* w) {
    uint32_t award = w->last_award;
    *w = tRoll_over_watch{};
    w->last_award = award;
}

void PayRollOver(tCar_spec* car, uint32_t t) {
    gRace_events.show_big_headup_message(18);
    gRace_events.award_credits(RollOverAward(gSkill_level));
    ClearWatch(&car->roll_over);
    car->roll_over.last_award = t;
}

// Only human-driven cars are tested against the cameras here, and the player's own car is never
// marked. Computer cars keep whatever mark they already have.
void MarkOffScreenCars() {
    for (int i = 0; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (car == nullptr || (car->driver != eDriver_local_human && car->driver != eDriver_net_human)) {
            continue;
        }
        car->off_screen = car != gSelf_car_spec && PointIsOutOfSight(&car->pos, 0.0f) ? 1 : 0;
    }
    // The followed car must stay unmarked, since marked cars are left out of the animation and
    // light updates. A followed opponent is not touched.
    if (gViewed_car != nullptr && gViewed_car->driver != eDriver_oppo) {
        gViewed_car->off_screen = 0;
    }
}

// Rebuilds the mask from nothing: bit n stands for oil spill slot n, so slots from 32 up cannot be
// recorded.
void MarkOilSpills(tCar_spec* car) {
    car->oil_spills_touched = 0;
    if (car->car_master_actor == nullptr) {
        return;
    }
    float e = 0.0f;
    if (car->body != nullptr && car->body->shapes != nullptr) {
        // Dividing by 6.9 turns the body box's physics units into world units. A box reaching 0.69
        // along x gives a margin of 1.5 * 0.69 / 6.9 = 0.15.
        e = 1.5f * car->body->shapes->box.max.v[0] / 6.9f;
    }
    const float* p = car->car_master_actor->t.t.mat.m[3];
    int slots = GetOilSpillSlotCount();
    for (int n = 0; n < slots && n < 32; n++) {
        float size = 0.0f;
        br_actor* spill = nullptr;
        GetOilSpillDetails(n, &spill, &size);
        if (spill == nullptr) {
            continue;
        }
        const float* c = spill->t.t.mat.m[3];
        // The test is a square in x and z, and height is ignored. A spill of size 0.2 with a
        // margin of 0.15 is touched while both offsets are below 0.35.
        if (std::fabs(p[0] - c[0]) < size + e && std::fabs(p[2] - c[2]) < size + e) {
            car->oil_spills_touched |= 1u << n;
        }
    }
}

void SetComputerRevs(tCar_spec* car) {
    if (gCountdown > 0) {
        float k = (float)gCountdown;
        float r = RandomFloatInRange(0.4f, 1.6f);
        // The divisor shrinks with the count, so the swing quickens as the start nears. The random
        // factor is drawn afresh on each call, which makes the revs jump about.
        float phase = FractionalPart(r * (float)GameClockMs() / (k * 100.0f));
        // The peak grows as the count falls: a tenth of diz_revs at 10, half at 6 and all of it at
        // 1.
        car->revs = (11.0f - k) * 0.1f * (float)car->diz_revs * std::fabs(std::sin(phase * 2.0f * (float)BR_PI));
    } else {
        // Once racing, the revs climb from 800 towards diz_revs and drop back, as if changing
        // gear. An anim_value_b of 0.0015 gives a fraction of about 0.5, halfway between the two.
        car->revs = FractionalPart(car->anim_value_b * 333.333f) * (float)(car->diz_revs - 800) + 800.0f;
    }
}

void SetWheelAnimations(tCar_spec* car, uint32_t frame_time) {
    for (int i = 0; i < car->anim_count && i < kMax_anim_steer; i++) {
        SetControlledAnimValue(car->anim_steer[i], car->anim_value_a);
    }
    for (int i = 0; i < 4; i++) {
        // Odd wheel indexes get the value negated, so the two sides of an axle move as mirror
        // images.
        float sign = i & 1 ? -1.0f : 1.0f;
        SetControlledAnimValue(car->anim_wheel_b[i], car->anim_value_d);
        SetControlledAnimValue(car->anim_wheel_a[i], sign * car->anim_value_c);
    }
    for (int i = 0; i < 2; i++) {
        SetControlledAnimValue(car->anim_extra_b[i], car->anim_value_f);
        SetControlledAnimValue(car->anim_extra_a[i], i == 1 ? -car->anim_value_e : car->anim_value_e);
    }
    // The positions above are absolute and can be set again without harm. The spins below
    // accumulate, so a paused replay must stop here or the wheels would keep turning.
    if (PausedReplayShown()) {
        return;
    }
    float t = (float)frame_time;
    // The step is in turns: distance covered in the frame over the wheel's circumference. A
    // circumference of 0 gives no spin instead of a division by zero.
    float free_step =
        car->free_wheel_circumference != 0.0f ? -(car->anim_value_b / car->free_wheel_circumference * t) : 0.0f;
    if (gAction_replay_playing && GetReplayDirection() < 0) {
        free_step = -free_step;
    }
    float driven_step = free_step;
    // Computer cars turn their driven wheels at the free wheels' rate. For human cars the driven
    // wheels follow the engine when in gear, so they can spin faster than the road passes.
    if (car->driver >= eDriver_net_human) {
        float c = car->driven_wheel_circumference;
        if (c == 0.0f) {
            driven_step = 0.0f;
        } else if (car->gear != 0) {
            // The constant is 1/6900, that is 1/6.9 times 1/1000 for a frame time in milliseconds.
            // A negative gear reverses the spin.
            driven_step = -(t * (float)car->gear * car->revs * car->mechanics.speed_per_rev * 0.00014492753f / c);
        } else if (car->controls & kControl_handbrake) {
            // In neutral the handbrake locks the driven wheels, while the free wheels go on
            // rolling.
            driven_step = 0.0f;
        } else {
            driven_step = -(car->anim_value_b / c * t);
        }
    }
    for (int i = 0; i < 4; i++) {
        AdvanceControlledAnimValue(car->anim_free_spin[i], free_step);
        AdvanceControlledAnimValue(car->anim_driven_spin[i], driven_step);
    }
}

}  // namespace

int RollOverAward(int skill_level) { return kRoll_over_credits[SkillIndexOf(skill_level)]; }

// Pays for a roll-over in either of two ways: a fast spin held for 500 ms without contact, or a
// flight of at least 2 seconds that went upside down and ended settled on four wheels. Returns 1
// only on the call that pays.
int WatchRollOver(tCar_spec* car, uint32_t t) {
    tCollision_object* body = car->body;
    if (body == nullptr || car->car_master_actor == nullptr) {
        return 0;
    }
    tRoll_over_watch* w = &car->roll_over;
    const br_vector3& a = body->angular_velocity;
    const br_vector3& inertia = body->inertia;
    float sx = std::fabs(a.v[0]) * (inertia.v[0] * 47.61f + 3.3f) * 0.5f;
    float sy = std::fabs(a.v[1]) * (inertia.v[1] * 47.61f + 3.57f) * 0.5f;
    float sz = std::fabs(a.v[2]) * (inertia.v[2] * 47.61f + 0.44f) * 0.5f;
    bool touching = body->contact_bits != 0;
    if (sx > 26.4f || sy > 49.98f || sz > 3.52f) {
        if (Since(t, w->last_award, 10000)) {
            // Contact restarts the spin timer, so the 500 ms must pass without a touch.
            if (w->spin_start == 0 || touching) {
                w->spin_start = t;
            } else if (t - w->spin_start >= 500) {
                PayRollOver(car, t);
                return 1;
            }
        }
        return 0;
    }
    w->spin_start = 0;
    // These limits are a sixteenth of the fast-spin ones for x and z: 26.4 / 16 = 1.65 and 3.52 /
    // 16 = 0.22.
    bool airborne = sx > 1.65f || sz > 0.22f;
    if (car->wheels_on_ground < 4) {
        w->settle = 0;
        if (car->wheels_on_ground > 0 || !airborne) {
            // The landing time is moved on for as long as some wheels touch or the car barely
            // turns, so it ends as the last such moment. The take-off time keeps the first moment
            // of flight.
            w->landing = t;
        } else {
            if (w->take_off == 0) {
                w->take_off = t;
            }
            if (car->car_master_actor->t.t.mat.m[1][1] < -0.8f) {
                w->upside_down = t;
            }
        }
        return 0;
    }
    if (w->landing == 0) {
        w->landing = t;
    }
    // With take-off at 1000, upside down at 2000 and landing at 3200, the flight lasts 2200 ms and
    // qualifies. The upside-down moment must lie within the flight.
    bool due = w->take_off != 0 && Since(t, w->last_award, 10000) && w->landing - w->take_off >= 2000 &&
               w->upside_down != 0 && w->upside_down >= w->take_off && w->upside_down <= w->landing;
    if (!due) {
        ClearWatch(w);
        return 0;
    }
    // Settling can begin only within 300 ms of the landing time; later than that the flight is
    // forgotten. Lifting a wheel clears the settle time.
    if (w->settle == 0) {
        if (t - w->landing <= 300) {
            w->settle = t;
        } else {
            ClearWatch(w);
        }
        return 0;
    }
    if (t - w->settle >= 501 && !touching) {
        PayRollOver(car, t);
        return 1;
    }
    return 0;
}

void ResetRollOverTimers() {
    if (gSelf_car_spec != nullptr) {
        ClearWatch(&gSelf_car_spec->roll_over);
    }
}

// During a replay the flags are left as they are, so this does not overwrite them from the live
// controls.
void UpdateCarLightFlags() {
    if (gAction_replay_playing) {
        return;
    }
    for (int i = 0; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (car == nullptr || car->off_screen) {
            continue;
        }
        float vz = car->frame_start_state.velocity.v[2];
        car->light_flags = 0;
        // The foot brake lights the lamps only while the car moves along z; the handbrake lights
        // them even at a standstill.
        if ((car->controls & kControl_handbrake) ||
            (car->brake_force != 0.0f && std::fabs(vz) > 0.00007246376811594203f)) {
            car->light_flags |= kLight_brake;
        }
        if (car->gear < 0 || (car != gSelf_car_spec && vz > 0.0f)) {
            car->light_flags |= kLight_reverse;
        }
    }
}

// The off-screen marks come first because the loop skips marked cars. A skipped car keeps its
// previous oil mask and animation values.
void UpdateCarAnimations(uint32_t frame_time) {
    MarkOffScreenCars();
    for (int i = 0; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (car == nullptr || car->driver <= 5 || car->off_screen) {
            continue;
        }
        MarkOilSpills(car);
        if (car->driver < eDriver_net_human && !PausedReplayShown()) {
            SetComputerRevs(car);
        }
        SetWheelAnimations(car, frame_time);
        if (gAction_replay_playing) {
            if (car->body != nullptr) {
                UpdateCarSpecVol(car->body);
            }
            continue;
        }
        // The roll-over watch runs for the player's car alone, outside replays, and only with a
        // body mass below 5.
        if (car == gSelf_car_spec && car->body != nullptr && car->body->mass < 5.0f) {
            WatchRollOver(car, PDGetMilliseconds());
        }
    }
}

void RefreshCarAnimations(uint32_t frame_time) {
    for (int i = 0; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (car != nullptr && car->driver > 5 && car->body != nullptr) {
            car->body->attachment = nullptr;
        }
    }
    UpdateCarAnimations(frame_time);
}
