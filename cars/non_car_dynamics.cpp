// Dynamics of moving track objects inside the physics steps: loosening from
// the joint, gravity and quadratic drag, tumbling from blows, and the
// open-and-close motion of triggered objects.
#include <cmath>

#include "cars/car_dynamics_internal.h"
#include "cars/non_car_objects.h"
#include "commands/commands.h"
#include "network/network.h"
#include "physics/collision.h"
#include "physics/physics_services.h"
#include "platform/game_clock.h"
#include "platform/vectors.h"
#include "world/smash.h"

using namespace car_dynamics;

namespace {

const float kPush_scale = 0.057971016f;  // 0.4 / 6.9

void StopBody(tCollision_object* body) {
    body->velocity = br_vector3{};
    body->angular_velocity = br_vector3{};
    body->at_rest = 1;
}

// The first cached world face of a body, when its cache is current.
const tCollision_face* FirstCachedFace(const tCollision_object* body) {
    if (body->faces_end <= body->faces_start || body->faces_start < 0 || body->faces_end > kMax_cached_faces ||
        !BodyFacesValid(body)) {
        return nullptr;
    }
    return &gCached_faces[body->faces_start];
}

// Marks the object '!' once it is loose and '&' while a world joint still holds it. A jointed body
// is only stopped, so StepNonCar comes back here for as long as the mark is not '!'. Both paths
// clear the velocity, so a caller that needs the striking speed must save it beforehand.
void LoosenFromJoint(tNon_car_spec* record, tCollision_object* body, char* state) {
    if (*state != '!') {
        *state = '&';
    }
    if (body->world_joint != nullptr) {
        body->velocity = br_vector3{};
        body->angular_velocity = br_vector3{};
        body->body_velocity = br_vector3{};
        body->at_rest = 1;
        return;
    }
    *state = '!';
    body->velocity = br_vector3{};
    body->angular_velocity = br_vector3{};
    body->mass = record->mass;
    record->is_free = 1;
    // Uses the mass set just above, so the order matters.
    body->inertia = Scale(record->inertia_per_mass, body->mass);
}

void FallAndDrag(tNon_car_spec* record, tCollision_object* body, float s) {
    // The factor is 10 / 6.9, gravity of 10 in world units; a step of 0.04 adds about 0.058 of
    // downward speed. Inside a special volume both gravity and drag take that volume's
    // multipliers.
    float g = s * 1.4492754f;
    float k = s * 0.0005f;
    if (body->volume != nullptr) {
        g = s * 10.0f * body->volume->gravity_multiplier * kWorld_per_physics;
        k *= body->volume->viscosity_multiplier;
    }
    body->gravity_step = V3(0.0f, -g, 0.0f);
    body->velocity.v[1] -= g;
    // The loss grows with the square of the speed, so twice the speed loses four times as much. A
    // body without mass skips this, which avoids the division by zero.
    if (body->mass > 0.0f) {
        br_vector3 loss = Scale(body->velocity, Length(body->velocity) * kPhysics_per_world * k / body->mass);
        ReduceTowardsZero(&body->velocity, &loss);
    }
    br_vector3 spin = Scale(body->angular_velocity, Length(body->angular_velocity) * k);
    PRAXApplyAngularImpulse(body, &spin);
    // A zero tumble_1 turns tumbling off; tumble_2 is the speed below which no spin is added.
    if (record->tumble_1 != 0.0f) {
        SpinBodyFromImpulse(body, &body->velocity, record->tumble_1, record->tumble_2);
    }
}

// Drives the object along its joint axis. A nonzero state pushes it out, and state 0 pushes it
// back. Each end of the travel is recognised by the object rebounding against the push, and state
// and counter count those rebounds.
void MoveTriggered(tNon_car_spec* record, tCollision_object* body) {
    const tPhysics_joint* joint = body->world_joint;
    const tTranslation_joint_params* params = record->translation_params;
    if (joint == nullptr || params == nullptr || body->actor == nullptr) {
        return;
    }
    const br_matrix34& m = body->actor->t.t.mat;
    // Speed along the joint axis, measured in the object's own frame; positive is the opening
    // direction.
    float v = Dot(VectorToFrame(body->velocity, m), joint->axis_3);
    float dv = v;
    uint32_t& word = record->spec_flags;
    uint32_t state = word & kNon_car_trigger_state;
    uint32_t counter = (word & kNon_car_push_counter) >> 8;
    bool contact = body->contact_bits != 0;
    bool client = gNet_mode == eNet_mode_client;
    // Contact starts the motion only from complete rest in the cycle: no state, no counter and no
    // pending time. A network client does not start it by itself.
    if ((word & kNon_car_contact_trigger) && contact && state == 0 && counter == 0 && record->trigger_time == 0 &&
        !client) {
        state = 1;
    }
    float push = 0.0f, damping = 1.0f;
    uint32_t max_count = record->push_count;
    if (state == 0) {
        // Stopped with a time still set, the object waits where it is, and the flags and velocity
        // are left alone.
        if (body->at_rest && record->trigger_time != 0) {
            return;
        }
        if (counter != 0 || record->trigger_time == 0) {
            push = -(params->values[1] * kPush_scale);
            damping = params->values[3];
            if (dv > 0.05f && v > -0.005f) {
                // With push_count 2 and contact held, the counter goes 1, 2, and the third rebound
                // stops the body and clears it.
                if (counter < max_count && contact) {
                    counter++;
                } else {
                    counter = 0;
                    StopBody(body);
                    push = 0.0f;
                }
            }
        }
    } else {
        push = params->values[0] * kPush_scale;
        damping = params->values[2];
        if (dv < -0.05f && v < 0.005f) {
            if (record->trigger_time == 0 || state == 1) {
                // Sets the time from the first rebound, not from later ones: a count of 2000 at
                // race time 10000 gives 12000. A negative count adds no delay.
                record->trigger_time = RaceElapsedMs() + (uint32_t)(params->count > 0 ? params->count : 0);
            }
            // The state starts at 1, so with push_count 2 the first rebound makes it 2 and the
            // second ends the opening.
            if (state < max_count && contact) {
                state++;
            } else {
                state = 0;
                StopBody(body);
                push = 0.0f;
            }
        }
    }
    // Both numbers share the flag word, one byte each, and the other flags are kept. State 2 with
    // counter 3 is stored as 0x302.
    word =
        (word & ~(uint32_t)(kNon_car_trigger_state | kNon_car_push_counter)) | (state & 0xff) | ((counter & 0xff) << 8);
    // The axis is turned from the object's frame to the world before it is added. After StopBody
    // the push is zero too, so the result stays zero.
    body->velocity = Scale(Add(body->velocity, Scale(VectorFromFrame(joint->axis_3, m), push)), damping);
}

}  // namespace

void StepNonCar(tNon_car_spec* record, float s) {
    record->spec_flags |= kNon_car_stepped;
    tCollision_object* body = record->body;
    br_actor* actor = record->car_master_actor;
    if (body == nullptr || actor == nullptr) {
        return;
    }
    // FlyViewedCar places this object itself while flying, so the step must not change its
    // velocity as well.
    if (gCar_flying && gViewed_car != nullptr &&
        static_cast<tVehicle_head*>(gViewed_car) == static_cast<tVehicle_head*>(record)) {
        return;
    }
    char spare = '!';
    // The fourth character of the actor's name holds the loose mark. The characters are tested in
    // order so that a short name is not read past its end; such an object uses the spare '!' and
    // counts as already loose.
    char* state = actor->identifier != nullptr && actor->identifier[0] != 0 && actor->identifier[1] != 0 &&
                          actor->identifier[2] != 0 && actor->identifier[3] != 0
                      ? &actor->identifier[3]
                      : &spare;
    if (*state != '!') {
        // Saved before LoosenFromJoint clears the velocity, since the smash test below needs the
        // speed of the strike.
        br_vector3 struck = Scale(body->velocity, kPhysics_per_world);
        LoosenFromJoint(record, body, state);
        if (*state == '!') {
            // knocked free: the strike smashes it when its smashable allows
            br_vector3 up = V3(0.0f, 1.0f, 0.0f);
            br_vector3 at = PointFromFrame(body->centre_of_mass, actor->t.t.mat);
            SmashNonCarOnContact(body, &at, &up, &struck);
        }
    }
    if (*state == '!') {
        FallAndDrag(record, body, s);
    }
    if (record->spec_flags & kNon_car_triggered) {
        MoveTriggered(record, body);
    }
}

void StepNonCarDynamics(tNon_car_spec* record, float s) {
    tCollision_object* body = record->body;
    if (body == nullptr || record->car_master_actor == nullptr) {
        return;
    }
    if (body->surface_level != kNo_surface_level) {
        CalcSpecVolImmersion(body);
    }
    UpdateCarSpecVol(body);
    // A positive override is in milliseconds and replaces the given step, so 40 becomes 0.04
    // seconds.
    StepNonCar(record, record->step_time_override > 0 ? (float)record->step_time_override * 0.001f : s);
    record->pos = Scale(PointFromFrame(body->centre_of_mass, record->car_master_actor->t.t.mat), kWorld_per_physics);
}

// Adds spin about an axis built from the touched face's normal and the impulse. Only the part of
// the impulse above b counts: size 5, b 2 and a 0.5 give a factor of 0.15 times the mass. Nothing
// happens without contact or rest, or without a current cached face.
void SpinBodyFromImpulse(tCollision_object* body, const br_vector3* impulse, float a, float b) {
    if (body == nullptr || body->actor == nullptr || (body->contact_bits == 0 && !body->at_rest)) {
        return;
    }
    float size = Length(*impulse);
    if (size < b) {
        return;
    }
    const tCollision_face* face = FirstCachedFace(body);
    if (face == nullptr) {
        return;
    }
    br_vector3 axis;
    CrossOrPerpendicular(&axis, &face->normal, impulse);
    axis = UnitOr(axis);
    axis = VectorToFrame(axis, body->actor->t.t.mat);
    // Tested while the axis is still of unit length, so 1.5 is compared with the real spin rate
    // about it.
    if (Dot(body->angular_velocity, axis) > 1.5f) {
        return;
    }
    for (int i = 0; i < 3; i++) {
        float half = 0.5f * (body->bounds.max.v[i] - body->bounds.min.v[i]);
        // Longer sides and smaller inertia give more spin. An axis with no inertia gets none,
        // which avoids dividing by zero.
        axis.v[i] = body->inertia.v[i] > 0.0f ? axis.v[i] * half / body->inertia.v[i] : 0.0f;
    }
    body->angular_velocity = Add(body->angular_velocity, Scale(axis, (size - b) * a * 0.1f * body->mass));
    float w2 = Dot(body->angular_velocity, body->angular_velocity);
    // Caps the spin at 20 and keeps its direction: a rate of 25 gives 625 here and is scaled by
    // 0.8.
    if (w2 > 400.0f) {
        body->angular_velocity = Scale(body->angular_velocity, 20.0f / std::sqrt(w2));
    }
}

void TriggerNonCar(tNon_car_spec* record) {
    if (gNet_mode != eNet_mode_client) {
        // Restarts the opening at state 1 even if it is already under way, leaving the push
        // counter and other flags as they were. MoveTriggered acts on it in a later step.
        record->spec_flags = (record->spec_flags & ~(uint32_t)kNon_car_trigger_state) | 1u;
    }
}
