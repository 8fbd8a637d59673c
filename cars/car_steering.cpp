// The steering schemes that build the curvature of a human-driven car up
// over time from on/off keys, and the player's car each frame: righting,
// random control faults of damaged units and the last safe positions.
#include <cmath>

#include "cars/car_dynamics_internal.h"
#include "cars/car_frame.h"
#include "commands/commands.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "race/race_events.h"
#include "race/race_info.h"
#include "world/track.h"

using namespace car_dynamics;

// Turns the player's control bits into the car's curvature and adds what damage and recovery need.
// Each frame UpdatePlayerCarFaults first deals with righting, then lets the steering and
// transmission faults change the controls and gear, then runs the chosen scheme from
// gSteering_schemes, and from time to time records a safe position. The schemes share one pattern:
// a step that shrinks with speed, a quicker one for steering back, and a clamp to the car's limit.
// This index selects the scheme; the faults and timers live in one file-level record, since only
// one car is served.
int gSteering_scheme = 3;

namespace {

// A random fault of a damaged unit, running until its end time.
struct tTimed_fault {
    // A game clock time in milliseconds, meaningful only while running is true.
    uint32_t end;
    bool running;
};

struct tPlayer_faults {
    tTimed_fault steering;
    // Chosen when a steering fault starts and applied in every frame until it ends, whatever keys
    // are pressed meanwhile.
    uint32_t forced_bits;
    tTimed_fault transmission;
    // Set from the press of the key until its release, so one press gives at most one push.
    bool righting_latched;
    uint32_t safe_timer;
};
tPlayer_faults gFaults = {};

const uint32_t kSteer_bits = kControl_steer_left | kControl_steer_right;

// A car without a body counts as standing still, which gives the schemes their largest step.
float BodySpeed(const tCar_spec* car) { return car->body != nullptr ? Length(car->body->velocity) : 0.0f; }

// The yaw velocity about the car's up axis.
float YawVelocity(const tCar_spec* car) { return car->body != nullptr ? car->body->angular_velocity.v[1] : 0.0f; }

// Body-frame z velocity (negative moving forwards).
float BodyZVelocity(const tCar_spec* car) {
    if (car->body == nullptr || car->body->actor == nullptr) {
        return 0.0f;
    }
    return VectorToFrame(car->body->velocity, *BodyActorMatrix(car->body)).v[2];
}

void ClampCurvature(tCar_spec* car) {
    float limit = car->mechanics.diz_curvature;
    car->curvature = Clamp(car->curvature, -limit, limit);
}

// 1 for left, -1 for right, 0 when neither or both are held. The sign matches that of the
// curvature, so a product below zero means the key works against the turn.
int KeyDirection(const tCar_spec* car) {
    bool left = (car->controls & kControl_steer_left) != 0, right = (car->controls & kControl_steer_right) != 0;
    return left == right ? 0 : (left ? 1 : -1);
}

void OriginalControls(tCar_spec* car, float t) {
    float R = t * 25.0f * 0.05f / (BodySpeed(car) + 5.0f);
    if (car->controls & kControl_steer_left) {
        car->curvature += car->curvature >= 0.0f ? R : t * 0.25f;
    }
    if (car->controls & kControl_steer_right) {
        car->curvature -= car->curvature <= 0.0f ? R : t * 0.25f;
    }
    ClampCurvature(car);
}

// The accelerated schemes: the key builds a steering rate, slowly with the
// turn (step) and quickly against it (fast).
void Accelerated(tCar_spec* car, float step, float fast, bool yaw_counts) {
    int key = KeyDirection(car);
    if (key == 0) {
        // Letting go stops the build-up but keeps the curvature reached; nothing in this method
        // centres the steering.
        car->steering_rate = 0.0f;
    } else {
        float sigma = (float)key;
        // Changing sides throws away the rate built the other way, so the new key does not first
        // have to work it off.
        if (car->steering_rate * sigma < 0.0f) {
            car->steering_rate = 0.0f;
        }
        bool against = car->curvature * sigma < 0.0f || (yaw_counts && YawVelocity(car) * sigma > 0.0f);
        // The rate grows while the key is held and is itself added to the curvature, so with equal
        // steps the curvature goes 1, 3, 6 steps over three frames.
        car->steering_rate += sigma * (against ? fast : step);
    }
    car->curvature += car->steering_rate;
    ClampCurvature(car);
}

void AcceleratedSteering(tCar_spec* car, float t) {
    float R = t * 25.0f * 0.05f / (BodySpeed(car) + 5.0f);
    Accelerated(car, R * 0.5f, t * 0.125f, false);
}

void ThreeQuarterAccelerated(tCar_spec* car, float t) {
    float R = t * 25.0f * 0.05f / (BodySpeed(car) + 5.0f);
    Accelerated(car, R * 0.5f * 0.75f, t * 0.375f, true);
}

void HalfAccelerated(tCar_spec* car, float t) {
    int key = KeyDirection(car);
    if (key == 0) {
        car->steering_rate = 0.0f;
    } else {
        float sigma = (float)key;
        // The speed is converted to physics units here, so the step shrinks faster with speed than
        // in the other schemes.
        float step = t * 25.0f * 0.05f / (5.0f + kPhysics_per_world * BodySpeed(car));
        if (car->steering_rate * sigma < 0.0f) {
            car->steering_rate = 0.0f;
        }
        if (BodyZVelocity(car) <= 0.0f) {
            // True for the first frame of a key pressed against the present turn: it gets a full
            // step, and more if the car is yawing. Later frames add a quarter step each.
            if (car->steering_rate == 0.0f && car->curvature * sigma < 0.0f) {
                car->steering_rate = sigma * step;
                float yaw = YawVelocity(car);
                if (-yaw * sigma > 0.01f) {
                    car->steering_rate += sigma * t * std::fabs(yaw) * 0.25f;
                }
            } else {
                car->steering_rate += sigma * step * 0.25f;
            }
        } else {
            car->steering_rate += sigma * t * 0.25f;
        }
        // Quick straightening against the current turn.
        if (car->steering_rate * car->curvature < 0.0f &&
            std::fabs(car->steering_rate) < 2.0f * t * std::fabs(car->curvature)) {
            // Sets a least rate for straightening, a share 2 * t of the curvature: at 0.04 s and a
            // curvature of 0.5 that is 0.04 in the frame. The minus sign gives it the key's
            // direction.
            car->steering_rate = -2.0f * t * car->curvature;
        }
    }
    car->curvature += car->steering_rate;
    float limit = car->mechanics.diz_curvature;
    // An analogue value replaces what the keys built. The factor is 1 / 65536 squared, so 65536
    // gives the full limit and 32768 a quarter of it. Left counts from 1 and right from 0, so a
    // centred stick gives zero through the right branch, while -1 in both leaves the keys in
    // charge.
    if (car->analogue_steer_left >= 1) {
        float a = (float)car->analogue_steer_left;
        car->curvature = a * a * 2.3283064e-10f * limit;
    } else if (car->analogue_steer_right >= 0) {
        float a = (float)car->analogue_steer_right;
        car->curvature = -a * a * 2.3283064e-10f * limit;
    }
    ClampCurvature(car);
}

void NewControls(tCar_spec* car, float t) {
    float R = t * 25.0f * 0.05f / (BodySpeed(car) + 5.0f);
    Accelerated(car, R * 0.5f * 0.5f, t * 0.0625f, false);
    // Holding both keys also gives direction 0, so the bits are tested as well and that case does
    // not centre. The handbrake bit has to be read before the end of the method sets it, or the
    // centring would never run.
    if (KeyDirection(car) == 0 && !(car->controls & kSteer_bits) && !(car->controls & kControl_second_handbrake)) {
        float back = R * 0.5f * 4.0f;
        // Within one step of the middle it stops at zero instead of swinging across.
        if (std::fabs(car->curvature) <= back) {
            car->curvature = 0.0f;
        } else {
            car->curvature -= car->curvature > 0.0f ? back : -back;
        }
    }
    // The scheme centres the steering itself: the force model's
    // self-centring stays out of it.
    car->controls |= kControl_second_handbrake;
}

// The recovery positions: a new transform only away from every kept one.
// It goes in front; the last entry (the start placement) stays for good.
// A car hidden out of the world (a network car's recovery, a retired car)
// records nothing: it would be put back out there.
void RecordSafePosition(tCar_spec* car) {
    const br_matrix34& m = car->car_master_actor->t.t.mat;
    // The up axis must be within about 37 degrees of vertical, whose cosine is 0.8.
    if (car->hidden || m.m[1][1] < 0.8f) {
        return;
    }
    tCollision_object* body = car->body;
    if (body != nullptr && body->volume != nullptr && body->volume->gravity_multiplier != 1.0f) {
        return;
    }
    for (int i = 0; i < 4; i++) {
        int index = car->wheel_material[i];
        // One wheel on a surface with hardly any grip is enough to refuse the place.
        if (MaterialModifiers(index)->tyre_grip < 0.1f) {
            return;
        }
    }
    br_matrix34* ring = car->recovery_positions;
    for (int i = 0; i < kRecovery_position_count; i++) {
        br_vector3 d = Sub(V3(m.m[3][0], m.m[3][1], m.m[3][2]), V3(ring[i].m[3][0], ring[i].m[3][1], ring[i].m[3][2]));
        // The distance is compared squared; the limit is about 2.9 units.
        if (Dot(d, d) < 8.401596f) {
            return;
        }
    }
    // Moves entries from the back so that none is overwritten before it is copied. It starts at
    // the last entry but one, whose old value is lost, and leaves the last alone.
    for (int i = kRecovery_position_count - 2; i > 0; i--) {
        ring[i] = ring[i - 1];
    }
    ring[0] = m;
    // Reached only when a position was stored; the early returns leave the timer as the caller set
    // it.
    gFaults.safe_timer = 0;
}

void Righting(tCar_spec* car) {
    if (!(car->controls & kControl_wheel_spin)) {
        gFaults.righting_latched = false;
        return;
    }
    if (gFaults.righting_latched) {
        return;
    }
    // Set before the conditions are tested, so a press at the wrong moment is used up and the key
    // must be released first.
    gFaults.righting_latched = true;
    tCollision_object* body = car->body;
    const tCar_mechanics* mech = &car->mechanics;
    bool rear_hanging =
        car->suspension_length[0] == car->suspension_length[1] && car->suspension_length[0] == mech->rest_a;
    // A push needs a car with at most two wheels down, moving slower than 0.2, touching something
    // or at rest, and with both rear wheels at exactly their full rest length.
    if (body == nullptr || car->wheels_on_ground > 2 || Dot(body->velocity, body->velocity) >= 0.04f || !rear_hanging ||
        !(car->contact_this_frame || body->at_rest)) {
        return;
    }
    const br_matrix34& m = *BodyActorMatrix(body);
    // A level axis at right angles to the car's up axis: with up along x it is the z axis. It is
    // turned into the body's frame because angular_velocity is held there.
    br_vector3 turn = VectorToFrame(UnitOr(V3(-m.m[1][2], 0.0f, m.m[1][0])), m);
    BrVector3Accumulate(&body->angular_velocity, &turn);
    body->at_rest = 0;
}

enum { kFault_may_start = -1, kFault_idle = 0, kFault_acting = 1 };

// A unit damaged beyond 40 may fault: a running fault acts until its end
// (for ever at 99 damage), then another may start.
int FaultState(tTimed_fault* fault, int damage, uint32_t now) {
    if (damage <= 40) {
        fault->running = false;
        return kFault_idle;
    }
    if (!fault->running) {
        return kFault_may_start;
    }
    // The signed difference keeps working when the clock wraps: with end at 5 and now ten ticks
    // earlier, just below the wrap, it is -10 and the fault still runs.
    if ((int32_t)(now - fault->end) < 0 || damage >= 99) {
        return kFault_acting;
    }
    // The frame that ends a fault reports idle, so a new one can start in the next frame at the
    // earliest.
    fault->running = false;
    return kFault_idle;
}

// Starts a fault for a random time of up to span ms.
void StartFault(tTimed_fault* fault, uint32_t now, int span) {
    fault->end = now + (uint32_t)RandomIntInRange(0, span > 0 ? span : 0);
    fault->running = true;
}

void SteeringFault(tCar_spec* car, uint32_t f, uint32_t now) {
    int damage = car->zorevu_units[eUnit_steering].zorevu_level;
    int state = FaultState(&gFaults.steering, damage, now);
    if (state == kFault_may_start) {
        // The chance grows with frame time and with damage beyond 40: a 40 ms frame at damage 80
        // gives 7.2, cut to 7 percent. The fault then lasts up to 80 * 25 - 1000 = 1000 ms.
        int chance = (int)((float)f * (float)(damage - 40) * 0.0045f);
        if (!(std::fabs(BodyZVelocity(car)) > 0.000014492753f && ChanceInPercent(chance))) {
            return;
        }
        // A held key is reversed, else one side is forced.
        uint32_t held = car->controls & kSteer_bits;
        if (held != 0) {
            // Flips left to right and right to left; with both keys held the result is neither.
            gFaults.forced_bits = held ^ kSteer_bits;
        } else {
            gFaults.forced_bits = ChanceInPercent(50) ? kControl_steer_left : kControl_steer_right;
        }
        StartFault(&gFaults.steering, now, damage * 25 - 1000);
    } else if (state != kFault_acting) {
        return;
    }
    // Reached in the starting frame as well, so a new fault acts at once.
    car->controls = (car->controls & ~kSteer_bits) | gFaults.forced_bits;
}

void TransmissionFault(tCar_spec* car, uint32_t f, uint32_t now) {
    int damage = car->zorevu_units[eUnit_transmission].zorevu_level;
    int state = FaultState(&gFaults.transmission, damage, now);
    if (state == kFault_may_start) {
        if (!ChanceInPercent((int)((float)f * (float)(damage - 40) * 0.006f))) {
            return;
        }
        // Twice the span of a steering fault: up to 2000 ms at damage 80.
        StartFault(&gFaults.transmission, now, damage * 50 - 2000);
    } else if (state != kFault_acting) {
        return;
    }
    // Out of gear while the fault runs.
    car->gear = 0;
    car->gear_hold = 1;
}

}  // namespace

// The order gives gSteering_scheme its meaning, so 3 is "0.5 Accelerated". The null entry ends the
// list for CycleSteeringScheme and must stay last.
const tSteering_scheme gSteering_schemes[kSteering_scheme_count + 1] = {{"Original Controls", OriginalControls},
                                                                        {"Accelerated steering", AcceleratedSteering},
                                                                        {"0.75 Accelerated", ThreeQuarterAccelerated},
                                                                        {"0.5 Accelerated", HalfAccelerated},
                                                                        {"New controls", NewControls},
                                                                        {nullptr, nullptr}};

void CycleSteeringScheme() {
    gSteering_scheme++;
    // Stepping on from the last scheme lands on the null entry and goes back to 0.
    if (gSteering_scheme < 0 || gSteering_schemes[gSteering_scheme].routine == nullptr) {
        gSteering_scheme = 0;
    }
    gRace_events.show_headup_message(4, 0, 500, -4, gSteering_schemes[gSteering_scheme].name);
}

// Fills every entry with the present placement, so there is no empty one to recover to, and the
// last keeps the start for the whole race. The car must already stand in its place.
void ResetRecoveryPositions(tCar_spec* car) {
    br_matrix34 start;
    BrMatrix34Identity(&start);
    if (car->car_master_actor != nullptr) {
        BrTransformToMatrix34(&start, &car->car_master_actor->t);
    }
    for (br_matrix34& m : car->recovery_positions) {
        m = start;
    }
}

void UpdatePlayerCarFaults(uint32_t frame_ms) {
    tCar_spec* car = gSelf_car_spec;
    if (car == nullptr || car->body == nullptr || car->car_master_actor == nullptr) {
        return;
    }
    float t = (float)frame_ms * 0.001f;
    uint32_t now = GameClockMs();
    // Comes before the flying test, so the righting key is followed even while the car flies.
    Righting(car);
    if (gCar_flying) {
        if (gViewed_car != nullptr) {
            FlyViewedCar(gViewed_car, frame_ms);
        }
        return;
    }
    // The faults change the control bits that the scheme reads, so they must run before it to
    // affect this frame's curvature.
    SteeringFault(car, frame_ms, now);
    TransmissionFault(car, frame_ms, now);
    gSteering_schemes[gSteering_scheme].routine(car, t);
    gFaults.safe_timer += frame_ms;
    if (gFaults.safe_timer > 4999) {
        // Set before the call, because a stored position resets the timer to 0. A success thus
        // means 5 seconds until the next try, a refusal only about one.
        gFaults.safe_timer = 4000;
        RecordSafePosition(car);
    }
}
