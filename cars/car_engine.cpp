// One physics step of one car: its special volume, the engine and brakes of
// a human-driven car, the force model, and the automatic gearbox.
#include <cmath>

#include "cars/car_dynamics_internal.h"
#include "physics/physics_services.h"
#include "race/general_tables.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "world/effects.h"
#include "world/oil_spills.h"
#include "world/skid_marks.h"
#include "world/special_volume.h"

using namespace car_dynamics;

namespace {

// Revs per second that one unit of torque adds for an engine_inertia_factor of 1.
// CalcEngineAndBrakes uses the same number to predict the revs, and its 0.0002f is the reciprocal,
// so the three must change together.
const float kRevs_per_torque = 5000.0f;

// Forward speed along the car's facing (physics units per second).
float ForwardSpeed(const tCar_spec* car) {
    const br_matrix34& m = *BodyActorMatrix(car->body);
    // The minus sign is there because the car faces along its own -z axis, and row 2 of the matrix
    // is +z in the world.
    return -Dot(car->body->velocity, V3(m.m[2][0], m.m[2][1], m.m[2][2])) * kPhysics_per_world;
}

// Exchanges throttle and brake, keys and analogue alike, whenever the reverse bit is turned. In
// reverse the accelerate bit therefore means "push backwards", and later code need not ask which
// way the car drives.
void SwapPedals(tCar_spec* car) {
    // Both bits are read before either is cleared, so two pedals held together are both still set
    // afterwards.
    uint32_t accelerate = car->controls & kControl_accelerate, brake = car->controls & kControl_brake;
    car->controls &= ~(kControl_accelerate | kControl_brake);
    if (accelerate) {
        car->controls |= kControl_brake;
    }
    if (brake) {
        car->controls |= kControl_accelerate;
    }
    int analogue = car->analogue_accelerate;
    car->analogue_accelerate = car->analogue_brake;
    car->analogue_brake = analogue;
}

// The wheels' revs in the current gear (0 in neutral).
float SpeedRevs(const tCar_spec* car, float forward) {
    if (car->gear == 0 || car->mechanics.speed_per_rev == 0.0f) {
        return 0.0f;
    }
    // In reverse, speed and gear are both negative, so the revs come out positive. A negative
    // result means the car rolls against its gear.
    return forward / car->mechanics.speed_per_rev / (float)car->gear;
}

float PowerFactor(const tCar_spec* car) {
    int level = car->upgrade_levels[1];
    level = level < 0 ? 0 : (level >= kLevel_factor_count ? kLevel_factor_count - 1 : level);
    return gPower_level_factors[level];
}

// A car without wheels (split in two): its own gravity, and the control
// bits turn a rebuilt car.
void StepWheelless(tCar_spec* car, float s) {
    // The volume's gravity multiplier counts in full here, without the immersion share that
    // VolumeGravity applies to a whole car. The factor 0.1449275 is 1/6.9, from physics to world
    // units.
    tCollision_object* body = car->body;
    if (!body->at_rest) {
        float g = body->volume != nullptr ? body->volume->gravity_multiplier : 1.0f;
        body->velocity.v[1] -= s * kGravity * g * 0.1449275f;
    }
}

}  // namespace

// Turns the pedals into engine_torque, drive_torque and brake_force. It reads the speed_revs left
// by UpdateGearboxAndRevs in the previous step and has to run before CalcCarForces.
void CalcEngineAndBrakes(tCar_spec* car, float s) {
    tCar_mechanics* mech = &car->mechanics;
    float f = -VectorToFrame(car->body->velocity, *BodyActorMatrix(car->body)).v[2] * kPhysics_per_world;
    car->drive_torque = 0.0f;
    // An engine at exactly 0 revs falls into neutral first, so that the direction tests below go
    // by the car's movement.
    if (car->revs == 0.0f) {
        car->gear = 0;
    }
    bool reverse = (car->controls & kControl_reverse) != 0;
    // The reverse bit follows the gear, or in neutral the movement. Between -0.5 and 0.5 these two
    // cases leave it alone, so a car rocking about a standstill does not swap its pedals at each
    // step.
    if (!reverse && (car->gear < 0 || (car->gear == 0 && f < -0.5f))) {
        car->controls |= kControl_reverse;
        SwapPedals(car);
    } else if (reverse && (car->gear >= 1 || (car->gear == 0 && f > 0.5f))) {
        car->controls &= ~kControl_reverse;
        SwapPedals(car);
    } else if (!reverse && car->gear == 0 && !(car->controls & kControl_accelerate) && car->analogue_accelerate < 1 &&
               BrakeAsked(car) && std::fabs(f) < 1.0f) {
        // Holding the brake at a standstill drives backwards.
        car->controls |= kControl_reverse;
        // The held brake is now the throttle, which lets UpdateGearboxAndRevs choose gear -1 once
        // the revs pass 1000.
        SwapPedals(car);
    }

    // Drag grows with the square of the revs: -0.2 at 0 revs, -0.56 at 6000 (0.36 + 0.2).
    float engine_braking = -(car->revs * car->revs * 1e-08f) - 0.2f;
    car->engine_torque = engine_braking;
    if (!(car->controls & kControl_accelerate) && car->analogue_accelerate < 0) {
        car->clutch_locked = 1;
    } else {
        float throttle;
        bool low_gear = car->gear == 1 || car->gear < 0;
        // Key throttle drops from 1.2 to 0.7 in first or reverse while the steering is past half
        // its limit and the clutch is locked.
        if (!(car->analogue_accelerate > 0) && std::fabs(car->curvature) > mech->diz_curvature * 0.5f && low_gear &&
            car->clutch_locked) {
            throttle = 0.7f;
        } else if (!(car->analogue_accelerate > 0)) {
            throttle = 1.2f;
        } else {
            // Scales the pedal so that 65536 gives 1.2, the same as the key; 32768 gives 0.6.
            throttle = (float)car->analogue_accelerate * 1.831065863e-05f;
        }
        throttle *= car->engine_power_multiplier * PowerFactor(car);
        int damage = car->zorevu_units[eUnit_engine].zorevu_level;
        // Each damage level above 10 takes one percent off: level 30 leaves 0.8 of the throttle.
        // Engine braking is not reduced.
        if (damage > 10) {
            throttle *= 1.0f - (float)(damage - 10) * 0.01f;
        }
        car->engine_torque = engine_braking + throttle;
    }

    bool braking = BrakeAsked(car);
    bool forward_throttle_only = AccelerateAsked(car) && car->gear > 0 && !braking;
    if (!braking || forward_throttle_only) {
        // Zero also marks the brake as released, so that the next press starts from the base
        // again.
        car->brake_force = 0.0f;
    } else {
        if (car->analogue_brake > 0) {
            car->brake_force = mech->brake_force_base + mech->brake_force_rate * (float)(car->analogue_brake / 65536);
        }
        if (car->brake_force == 0.0f) {
            car->brake_force = mech->brake_force_base;
        } else {
            // Under the key the force climbs from the base by brake_force_rate a second and
            // reaches its cap after one second, about 25 steps of 0.04 s.
            car->brake_force += mech->brake_force_rate * s;
            if (car->brake_force > mech->brake_force_base + mech->brake_force_rate) {
                car->brake_force = mech->brake_force_base + mech->brake_force_rate;
            }
        }
    }

    if (car->gear != 0) {
        float gear = (float)car->gear;
        car->drive_torque = mech->engine_inertia_factor * car->engine_torque / gear;
        // While braking the engine simply turns with the wheels, and the clutch torque below is
        // skipped.
        if (car->brake_force != 0.0f) {
            car->revs = car->speed_revs;
            return;
        }
        if (std::fabs(car->revs - car->speed_revs) >= 1.0f) {
            float mass = car->body->mass;
            float coupling = 0.0f;
            // A unit of clutch torque slows the engine (first term) and speeds up the wheels
            // (second term). Dividing the rev gap by their sum and the step time gives a torque
            // that draws the two together. Any zero here would divide by zero, so coupling then
            // stays 0 and nothing is added.
            if (mech->engine_inertia_factor != 0.0f && mech->speed_per_rev != 0.0f && mass > 0.0f) {
                coupling = gear / (mech->engine_inertia_factor * 0.0002f) + 1.0f / (mech->speed_per_rev * mass * gear);
            }
            if (coupling != 0.0f && s > 0.0f) {
                car->drive_torque +=
                    (car->revs - car->speed_revs + car->engine_torque * s * kRevs_per_torque) / (s * coupling);
            }
        }
    }
}

// Runs after CalcCarForces, because it needs the new velocity, wheels_on_ground, and the
// drive_torque that the force model has replaced with the tyres' reaction.
void UpdateGearboxAndRevs(tCar_spec* car, float s) {
    tCar_mechanics* mech = &car->mechanics;
    float f = ForwardSpeed(car);
    car->speed_revs = SpeedRevs(car, f);
    // The car moves against its gear, for instance forwards in gear -1, so the gearbox lets go.
    if (car->speed_revs < 0.0f) {
        car->speed_revs = 0.0f;
        car->gear = 0;
    }
    float t = car->engine_torque * mech->engine_inertia_factor;
    // The road loads the engine only through wheels on the ground; in the air it revs freely.
    if (car->wheels_on_ground > 0) {
        t -= (float)car->gear * car->drive_torque;
    }
    bool accelerate = AccelerateAsked(car);
    if (car->gear == 0) {
        t = car->engine_torque * mech->engine_inertia_factor;
        if (car->revs > 1000.0f && !(car->controls & kControl_handbrake) && accelerate && gCountdown == 0) {
            car->gear = (car->controls & kControl_reverse) ? -1 : 1;
            car->speed_revs = SpeedRevs(car, f);
        }
    } else if ((car->gear == 1 || car->gear < 0) && BrakeAsked(car) && std::fabs(f) < 1.0f && car->revs > 1000.0f) {
        // With the brake held at a near standstill, first and reverse change places. The next
        // CalcEngineAndBrakes finds the reverse bit at odds with the gear and swaps the pedals, so
        // the held brake becomes the throttle.
        car->gear = -car->gear;
    }
    if (mech->engine_inertia_factor != 0.0f) {
        // In neutral the inertia factor cancels out: an engine torque of 1.0 over 0.04 s adds 200
        // revs.
        car->revs += kRevs_per_torque * s * t / mech->engine_inertia_factor;
    }
    // A locked clutch keeps a pulling engine from running ahead of the wheels, once they turn
    // above 1000 revs.
    if (car->clutch_locked && t > 0.0f && car->revs > car->speed_revs && car->gear != 0 && car->speed_revs > 1000.0f) {
        car->revs = car->speed_revs;
    }
    if (car->revs < 0.0f) {
        car->revs = 0.0f;
    }
    if (!(car->sliding & kSliding_rear)) {
        // Can shift several gears in one step: 13000 revs in first become 6500 in second and 4333
        // in third. A shift at most halves the revs, so they stay above 3000 and the loop below
        // does not undo it.
        while (car->speed_revs > 6000.0f && car->gear >= 1 && car->gear < mech->gear_count && !car->gear_hold) {
            car->speed_revs = car->speed_revs * (float)car->gear / (float)(car->gear + 1);
            car->gear++;
        }
    }
    // A shift down at most doubles the revs: 2900 in second become 5800 in first, still under the
    // 6000 that would shift up again. A sliding rear does not prevent this one.
    while (car->gear > 1 && car->speed_revs < 3000.0f && !car->gear_hold) {
        car->speed_revs = car->speed_revs * (float)car->gear / (float)(car->gear - 1);
        car->gear--;
    }
    if (car->revs < 200.0f && car->speed_revs < 200.0f && car->gear <= 1 && !accelerate && !car->gear_hold) {
        car->gear = 0;
    }
    // The hold ends once the revs are back in the gear's working range, or at 6000 and above with
    // the throttle down. This comes last, so the shifts are free again from the next step.
    if ((car->revs > 200.0f && car->revs < 6000.0f && (car->gear < 2 || car->revs >= 3000.0f)) ||
        (car->revs >= 6000.0f && accelerate)) {
        car->gear_hold = 0;
    }
}

void StepCarDynamics(tCar_spec* car, float s) {
    // The override is in milliseconds (40 gives 0.04 s) and a negative value means none. An
    // override of 0 stops the car's step at the test below.
    if (car->step_time_override >= 0) {
        s = (float)car->step_time_override * 0.001f;
    }
    tCollision_object* body = car->body;
    if (!(s > 0.0f) || body == nullptr || body->actor == nullptr) {
        return;
    }
    car->skid_point_set = 0;
    if (car->split_state == 0) {
        CalcCarOilGrip(car, car->oil_grip);
    }
    if (body->surface_level != kNo_surface_level) {
        CalcSpecVolImmersion(body);
    }
    UpdateCarSpecVol(body);
    br_matrix34* m = BodyActorMatrix(body);
    // The force model moves nothing but velocities: the translation comes
    // back exactly as it was, so that scaling it to and fro adds no drift.
    br_vector3 translation = V3(m->m[3][0], m->m[3][1], m->m[3][2]);
    // From here until the translation is put back, this car's actor matrix is in physics units
    // while other bodies' matrices stay in world units. CalcCarForces depends on that.
    for (int a = 0; a < 3; a++) {
        m->m[3][a] *= kPhysics_per_world;
    }
    if (car->split_state != 0) {
        StepWheelless(car, s);
    } else if (car->driver < eDriver_net_human) {
        CalcCarForces(car, s);
    } else {
        // The order matters: the engine sets the torque, the force model spends it and returns the
        // tyres' reaction, and the gearbox then works from that reaction and the new speed.
        CalcEngineAndBrakes(car, s);
        CalcCarForces(car, s);
        UpdateGearboxAndRevs(car, s);
    }
    for (int a = 0; a < 3; a++) {
        m->m[3][a] = translation.v[a];
    }
    car->pos = PointFromFrame(body->centre_of_mass, body->matrix);
    if (car->driver > eDriver_oppo - 1 && car->split_state == 0) {
        for (int wheel = 0; wheel < 4; wheel++) {
            // The index is checked against the table's bounds before material_modifiers is read.
            // The dust gets the step in whole milliseconds, 40 for 0.04 s.
            int index = car->wheel_material[wheel];
            if ((car->wheels_touching & (1u << wheel)) && index >= 0 && index < kMaterial_modifier_count &&
                gRace_info.material_modifiers[index].dust_index > 1) {
                EmitWheelDust(car, wheel, (uint32_t)std::lround(s * 1000.0f));
            }
        }
    }
    for (int wheel = 0; wheel < 4; wheel++) {
        // A wheel that left a pool slides on for its skid time.
        car->oil_skid_times[wheel] = car->oil_skid_times[wheel] > s ? car->oil_skid_times[wheel] - s : 0.0f;
        DoCarWheelSkid(car, wheel);
    }
}
