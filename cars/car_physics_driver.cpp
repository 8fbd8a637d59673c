// The per-frame car physics driver: the cars are gathered into the physics
// step with their callbacks, and their derived state (position, speed,
// direction, wheel visuals) is brought up to date after it.
#include <cmath>

#include "ai/ai.h"
#include "ai/drones.h"
#include "ai/skeleton.h"
#include "cars/car_contacts.h"
#include "cars/car_damage.h"
#include "cars/car_dynamics_internal.h"
#include "cars/car_frame.h"
#include "cars/non_car_objects.h"
#include "commands/commands.h"
#include "physics/collision.h"
#include "platform/game_clock.h"
#include "platform/vectors.h"
#include "replay/replay.h"
#include "world/grooves.h"
#include "world/powerups/powerup_objects.h"

using namespace car_dynamics;

// Carries the cars through each physics update. UpdateCarsAndPhysics gathers cars and track
// objects into one list, prepares the cars, hands control to PRAXStep with gCar_step_callbacks,
// and then refreshes the cars' derived state from their bodies. Temporary changes to bodies, the
// scaled mass and the lifted viewed car, are applied in OnPhysicsPreStep and undone in
// OnPhysicsPostStep, so the two must stay in step with each other.
tCar_spec* gActive_car_list[kActive_car_capacity] = {};
int gNum_active_cars = 0;
int gMechanics_frozen = 0;
int gOpponents_in_neutral = 0;
tCollision_object* gWheel_collidable_bodies[kMax_wheel_collidable_bodies] = {};
int gNum_wheel_collidable_bodies = 0;
// Overwritten at each step, so after the update it holds the viewed car's velocity from before the
// last one.
br_vector3 gViewed_car_step_velocity = {};

namespace {

int NoContactHandler(tContact*, br_scalar*, int) { return 0; }

// The cars, then the active track objects, of this frame.
int gNum_moving_bodies = 0;
// Room for both lists at their limits; the gathering loops cap each part, so the index stays in
// range.
tVehicle_head* gMoving_list[(int)kActive_car_capacity + (int)kMax_active_non_cars];

int ActiveCarCount() {
    return gNum_active_cars < 0 ? 0
                                : (gNum_active_cars > kActive_car_capacity ? kActive_car_capacity : gNum_active_cars);
}

// Entries of the mixed list must pass this before being cast to tCar_spec.
bool IsCar(const tVehicle_head* car) { return car != nullptr && car->driver > 5; }

// The lift-off cheat keeps the viewed car out of the steps: lifted 1000
// units and at rest during them.
void LiftFlyingCar(float dy, uint8_t at_rest) {
    if (!gCar_flying || gViewed_car == nullptr || gViewed_car->body == nullptr ||
        gViewed_car->car_master_actor == nullptr) {
        return;
    }
    tCollision_object* body = gViewed_car->body;
    // Body, actor and child bodies move together, so none is left behind at the old height. Calls
    // come in pairs of opposite dy.
    body->matrix.m[3][1] += dy;
    gViewed_car->car_master_actor->t.t.mat = body->matrix;
    PRAXUpdateObjectTree(body);
    body->at_rest = at_rest;
}

void PreStepNonCars() {
    uint32_t now = RaceElapsedMs();
    for (int i = 0; i < gNum_active_non_cars; i++) {
        tNon_car_spec* record = gActive_non_car_list[i];
        tCollision_object* body = record != nullptr ? record->body : nullptr;
        if (body == nullptr) {
            continue;
        }
        // A trigger time of 0 means none is pending. The signed difference survives a wrap of the
        // clock: now 5 and trigger 0xFFFFFFFB differ by 10, so it is due, while now 100 and
        // trigger 150 give -50, not yet.
        if ((record->spec_flags & kNon_car_triggered) && record->trigger_time != 0 &&
            (int32_t)(now - record->trigger_time) >= 0) {
            record->trigger_time = 0;
            // Keeps the upper 16 bits and leaves just 0x100 in the lower ones: 0x00030021 becomes
            // 0x00030100.
            record->spec_flags = (record->spec_flags & ~0xfeffu) | 0x100u;
            body->at_rest = 0;
        }
        if (body->at_rest) {
            // A resting object is left alone unless one of its lower 16 flags is set, which wakes
            // it for this step.
            if ((record->spec_flags & 0xffffu) == 0) {
                continue;
            }
            body->at_rest = 0;
        }
        if (record->step_time_override != 0) {
            StepNonCarDynamics(record, 0.04f);
        }
        if (body->first_child != nullptr) {
            PRAXIntegrateVelocities(body->first_child);
            PRAXUpdateObjectTree(body);
        }
    }
}

// Covers the given body, its later siblings and all their descendants; null ends the recursion.
// Passing a car's first child leaves the car's own flag untouched.
void ClearTreeRest(tCollision_object* body) {
    for (; body != nullptr; body = body->next) {
        body->at_rest = 0;
        ClearTreeRest(body->first_child);
    }
}

}  // namespace

// Filled by position, so the entries must keep the order of the struct's fields.
tPhysics_callbacks gPhysics_callbacks = {
    CarContactCallback,     //
    NoContactHandler,       //
    UpdateBodyVolumeState,  //
    FindFacesInBox,         //
    OnNonCarTouched,        //
    OnGrooveActorTouched,   //
    GetMaterialFriction,   nullptr,
};

tPhysics_step_callbacks gCar_step_callbacks = {
    &gPhysics_callbacks, OnPhysicsPreStep, OnPhysicsPostStep, OnBodyMoved, MayBodyRest, MayBodyWake,
};

void ApplyChildBodyDrag(tCar_spec* car, tCollision_object* body, float s) {
    // Written this way round, the test also turns away a mass that is not a number; the mass is a
    // divisor below.
    if (body == nullptr || !(body->mass > 0.0f)) {
        return;
    }
    float k = s * 0.0005f;
    if (body->volume != nullptr) {
        float viscosity = body->volume->viscosity_multiplier;
        if (car != nullptr && car->volume_effect_reduced) {
            viscosity *= 0.6f;
        }
        // Inside a volume the drag follows how deep the body is: a viscosity of 50 at immersion
        // 0.5 multiplies it by 25, or by 15 with the reduced effect.
        k *= viscosity * body->immersion;
    }
    // The loss grows with the square of the speed and shrinks with mass. Outside a volume, with s
    // = 0.04, k is 0.00002, so speed 10 and mass 0.1 lose about 1.4 percent.
    br_vector3 loss = Scale(body->velocity, Length(body->velocity) * k * kPhysics_per_world / body->mass);
    ReduceTowardsZero(&body->velocity, &loss);
    br_vector3 spin = Scale(body->angular_velocity, k * Length(body->angular_velocity));
    PRAXApplyAngularImpulse(body, &spin);
}

void OnPhysicsPreStep() {
    // Rebuilt each step from the active objects; drivable bodies beyond the capacity are left out.
    gNum_wheel_collidable_bodies = 0;
    for (tCollision_object* b = PRAXFirstActiveObject(); b != nullptr; b = PRAXNextActiveObject(b)) {
        if (b->drivable_on && gNum_wheel_collidable_bodies < kMax_wheel_collidable_bodies) {
            gWheel_collidable_bodies[gNum_wheel_collidable_bodies++] = b;
        }
    }
    if (gViewed_car != nullptr && gViewed_car->body != nullptr) {
        gViewed_car_step_velocity = gViewed_car->body->velocity;
    }
    int count = ActiveCarCount();
    for (int i = 0; i < count; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (!IsCar(car) || car->body == nullptr || car->car_master_actor == nullptr) {
            continue;
        }
        tCollision_object* body = car->body;
        if (car->hidden) {
            continue;
        }
        if (!BodyFacesValid(body)) {
            CacheBodyWorldFaces(body, &gPhysics_callbacks);
        }
        if (car->step_time_override != 0) {
            StepCarDynamics(car, 0.04f);
        }
        // Children get their velocities, then lose drag, and are placed last, so the tree update
        // follows the final velocities.
        if (body->first_child != nullptr) {
            PRAXIntegrateVelocities(body->first_child);
            for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
                ApplyChildBodyDrag(car, child, 0.04f);
            }
            PRAXUpdateObjectTree(body);
        }
    }
    PreStepNonCars();
    // A separate loop, so the dynamics above have run for all cars with unscaled masses. The
    // multiplier must not change before OnPhysicsPostStep divides by it: mass 1.5 with multiplier
    // 2 steps as 3.0 and returns to 1.5.
    for (int i = 0; i < count; i++) {
        tCar_spec* car = gActive_car_list[i];
        // A multiplier of 0 counts as 1: a body of no mass would never get
        // its mass back after the step.
        if (IsCar(car) && car->body != nullptr && car->mass_multiplier != 1.0f && car->mass_multiplier != 0.0f) {
            car->body->mass *= car->mass_multiplier;
            car->body->inertia = Scale(car->body->inertia, car->mass_multiplier);
        }
    }
    // Comes after the car's own dynamics, which thus work at its real height.
    LiftFlyingCar(1000.0f, 1);
    // The other modules' per-step work.
    ApplyMineNetPhysics();
    SpinPedBodies();
}

void OnPhysicsPostStep() {
    LiftFlyingCar(-1000.0f, 0);
    int count = ActiveCarCount();
    for (int i = 0; i < count; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (!IsCar(car) || car->body == nullptr) {
            continue;
        }
        if (car->mass_multiplier != 1.0f && car->mass_multiplier != 0.0f) {
            car->body->mass /= car->mass_multiplier;
            car->body->inertia = Scale(car->body->inertia, 1.0f / car->mass_multiplier);
        }
        // A car with a wheel on the ground is kept awake, together with its child bodies.
        if (car->wheels_on_ground != 0) {
            car->body->at_rest = 0;
            ClearTreeRest(car->body->first_child);
        }
    }
    for (int i = 0; i < gNum_moving_bodies; i++) {
        if (IsCar(gMoving_list[i]) && gMoving_list[i]->body != nullptr) {
            // Bits are added, not replaced, since one update may take several steps and a contact
            // in an early one must still count at the end.
            static_cast<tCar_spec*>(gMoving_list[i])->contact_this_frame |= gMoving_list[i]->body->contact_bits;
        }
    }
}

// Skeleton bodies (owner kinds 2 to 4) answer through their boned actor;
// a detached bone (kind 5) goes its own way. Drones answer through theirs.
void OnBodyMoved(tCollision_object* body, uint32_t) {
    if (body->owner_kind == kOwner_ped_first) {
        SyncBonedActorFromPhysics(BonedActorOfBody(body), nullptr);
    } else if (body->owner_kind == kOwner_drone) {
        MoveMyDroneBaby(body);
    }
}

int MayBodyRest(tCollision_object* body) {
    if (body->owner_kind >= kOwner_ped_first && body->owner_kind <= kOwner_ped_last) {
        tBoner_actor* actor = BonedActorOfBody(body);
        // The actor is read without a null check, so a body of these kinds must have one. Only a
        // skeleton driven by physics is asked to return to animation; others may rest at once.
        return (actor->physics_state & kBoner_physics_drives) ? ReturnBonedActorToAnimation(actor) : 1;
    }
    if (body->owner_kind == kOwner_drone) {
        return MyDroneHathHalteth(body);
    }
    return 1;
}

int MayBodyWake(tCollision_object* body, tCollision_object* other) {
    if (body->owner_kind >= kOwner_ped_first && body->owner_kind <= kOwner_ped_last) {
        return MakeBonedActorPhysical(BonedActorOfBody(body), other);
    }
    if (body->owner_kind == kOwner_drone) {
        return MyDroneHathCollideth(body, other);
    }
    return 1;
}

void UpdateWheelVisuals(tCar_spec* car) {
    const tCar_mechanics* mech = &car->mechanics;
    float wheelbase = mech->wheel_positions[0].v[2] - mech->wheel_positions[2].v[2];
    // Curvature and wheelbase are both in physics units, so their product has none: 0.05 * 20 = 1
    // gives 45 degrees.
    car->anim_value_a =
        (float)(std::atan((car->curvature + car->zorevu_steering_offset) * wheelbase) * 57.29577951308232);
    // Slots 0 and 1 are the rear wheels and go to e and f, the front ones to c and d; the recorded
    // array below therefore starts with the front. A wheel at -2.07 with suspension length 1.38
    // gives -3.45 / 6.9 = -0.5 world units.
    float* heights[4] = {&car->anim_value_e, &car->anim_value_f, &car->anim_value_c, &car->anim_value_d};
    for (int i = 0; i < 4; i++) {
        *heights[i] = (mech->wheel_positions[i].v[1] - car->suspension_length[i]) * kWorld_per_physics;
    }
    const float recorded[4] = {car->anim_value_c, car->anim_value_d, car->anim_value_e, car->anim_value_f};
    PipeCarWheelValues(car, car->anim_value_a, recorded);
}

void UpdateCarsAfterPhysics(uint32_t end_ms, uint32_t) {
    if (gCar_flying && gViewed_car != nullptr && gViewed_car->body != nullptr &&
        gViewed_car->car_master_actor != nullptr) {
        gViewed_car->car_master_actor->t.t.mat = gViewed_car->body->matrix;
    }
    for (int i = 0; i < gNum_moving_bodies; i++) {
        // Track objects keep their own derived state (their dynamics).
        if (!IsCar(gMoving_list[i])) {
            continue;
        }
        tCar_spec* car = static_cast<tCar_spec*>(gMoving_list[i]);
        tCollision_object* body = car->body;
        if (body == nullptr || car->car_master_actor == nullptr) {
            continue;
        }
        const br_matrix34& m = car->car_master_actor->t.t.mat;
        car->pos = PointFromFrame(body->centre_of_mass, m);
        float previous = car->speed;
        // Vertical motion is left out, so a car falling straight down has speed 0.
        br_vector3 flat = V3(body->velocity.v[0], 0.0f, body->velocity.v[2]);
        car->speed = Length(flat) * 0.001f;
        // A car setting off is held at exactly 0.0001 for one update. The strict test below then
        // fails, so the direction still follows the facing; the next update takes the true speed.
        if (previous < 0.0001f && car->speed > 0.0001f) {
            car->speed = 0.0001f;
        }
        br_vector3 facing = V3(-m.m[2][0], -m.m[2][1], -m.m[2][2]);
        if (car->speed > 0.0001f) {
            car->direction = UnitOr(body->velocity);
        } else {
            // Near a standstill the direction snaps to the car's axis but keeps its sense: a car
            // that was rolling backwards still points backwards.
            car->direction = Dot(car->direction, facing) >= 0.0f ? facing : Scale(facing, -1.0f);
        }
        // Signed, so it is negative while the car reverses.
        car->anim_value_b = Dot(body->velocity, facing) * 0.001f;
        UpdateWheelVisuals(car);
    }
    tCar_spec* viewed = gViewed_car;
    // When physics has run past the end of the frame, the direction leans back towards the
    // velocity before the last step. An overshoot of 10 ms gives that velocity a weight of 0.25,
    // and 40 ms gives it 1.
    if (viewed != nullptr && viewed->body != nullptr && gPhysics_clock > end_ms && viewed->speed > 0.0001f) {
        const br_vector3& v = viewed->body->velocity;
        br_vector3 blend = Add(v, Scale(Sub(gViewed_car_step_velocity, v), (float)(gPhysics_clock - end_ms) * 0.025f));
        viewed->direction = UnitOr(blend);
    }
}

void UpdateCarsAndPhysics(uint32_t start_ms, uint32_t duration_ms) {
    // While frozen nothing is touched, so the cars keep their last derived state.
    if (gMechanics_frozen) {
        return;
    }
    gNum_moving_bodies = 0;
    int count = ActiveCarCount();
    for (int i = 0; i < count; i++) {
        if (gActive_car_list[i] != nullptr) {
            gMoving_list[gNum_moving_bodies++] = gActive_car_list[i];
        }
    }
    for (int i = 0; i < gNum_active_non_cars && i < kMax_active_non_cars; i++) {
        if (gActive_non_car_list[i] != nullptr) {
            gMoving_list[gNum_moving_bodies++] = gActive_non_car_list[i];
        }
    }
    for (int i = 0; i < gNum_moving_bodies; i++) {
        if (!IsCar(gMoving_list[i])) {
            continue;
        }
        tCar_spec* car = static_cast<tCar_spec*>(gMoving_list[i]);
        tCollision_object* body = car->body;
        // Starts at 1 only if the last physics ran ahead and the body still holds contact bits;
        // OnPhysicsPostStep then adds those of the new steps.
        car->contact_this_frame = body != nullptr && gPhysics_extrapolated && body->contact_bits != 0 ? 1 : 0;
        if (body == nullptr) {
            continue;
        }
        // Must come before PRAXStep, which moves the bodies.
        RememberCarStateAtFrameStart(car);
        // Torque and brake force are cleared along with the controls, so no drive is left over
        // from an earlier update.
        if (car->driver == eDriver_oppo && gOpponents_in_neutral) {
            car->drive_torque = 0.0f;
            car->brake_force = 0.0f;
            car->controls &= ~(kControl_accelerate | kControl_brake);
            car->analogue_accelerate = car->analogue_brake = -1;
        }
        SnapshotZorevuLevels(car);
    }
    // OnPhysicsPostStep reads the gathered list from inside this call, so the list must be
    // complete by now.
    PRAXStep(&gCar_step_callbacks, start_ms, duration_ms);
    UpdateCarsAfterPhysics(start_ms + duration_ms, duration_ms);
    SettleNonCarObjects(duration_ms);
    // The list is this step's: a car or object may be gone by the next.
    gNum_moving_bodies = 0;
}
