// The car force model: one ray per wheel, the suspension forces, weight and
// downforce, steering self-centring, and the resulting change of the body's
// linear and angular velocity.
#include <cmath>
#include <cstdlib>

#include "cars/car_dynamics_internal.h"
#include "physics/collision.h"
#include "physics/physics_services.h"
#include "platform/keyboard.h"
#include "race/race_info.h"
#include "world/track.h"

using namespace car_dynamics;

// One timer for all cars that reach ForcedStop. It runs up to 1, and the value 100 then means "run
// out, start again from 0 at the next standstill".
float gResting_timer = 0.0f;

namespace {

enum { kAccelerate_action = 49, kBrake_action = 50 };

// What one wheel's ray met. At most one of face and body is set: face for the world, body for
// another object.
struct tWheel_hit {
    float t;            // fraction of the ray, 2 when nothing is hit
    br_vector3 normal;  // world
    tCollision_face* face;
    tCollision_object* body;
};

// Wheels 0 and 1 are the rear axle (the _a values), 2 and 3 the front (the _b values).
int AxleOf(int wheel) { return wheel / 2; }
float RestLength(const tCar_mechanics* m, int axle) { return axle == 0 ? m->rest_a : m->rest_b; }
float SpringRate(const tCar_mechanics* m, int axle) { return axle == 0 ? m->susp_rate_a : m->susp_rate_b; }
float Damping(const tCar_mechanics* m, int axle) { return axle == 0 ? m->damping_a : m->damping_b; }
// The damage offset of a wheel slot (the offsets run front-left,
// front-right, rear-left, rear-right).
float ZorevuOffset(const tCar_spec* car, int wheel) {
    // Wheel 0 reads slot 2 and wheel 2 reads slot 0; left and right stay as they are.
    return car->wheel_zorevu_offsets[wheel < 2 ? wheel + 2 : wheel - 2];
}

// The nearest ground under each wheel: the body's cached world faces, then
// the wheel-collidable bodies.
void CastWheelRays(tForce_step* step, const br_vector3 starts[4], const br_vector3& ray, tWheel_hit hits[4]) {
    for (int i = 0; i < 4; i++) {
        hits[i].t = 2.0f;
        hits[i].face = nullptr;
        hits[i].body = nullptr;
        BrVector3Set(&hits[i].normal, 0.0f, 1.0f, 0.0f);
    }
    tCollision_object* body = step->body;
    // The body's face range is cut to the cache, so the loop cannot read outside gCached_faces.
    int first = body->faces_start < 0 ? 0 : body->faces_start;
    int last = body->faces_end > (int)kMax_cached_faces ? (int)kMax_cached_faces : (int)body->faces_end;
    for (int f = first; f < last; f++) {
        br_vector3 normal;
        br_scalar t[4];
        RaysAgainstFace(4, &gCached_faces[f], starts, &ray, &normal, t);
        for (int i = 0; i < 4; i++) {
            // Strictly nearer, so of two faces at the same distance the first one stays.
            if (t[i] < hits[i].t) {
                hits[i].t = t[i];
                hits[i].normal = normal;
                hits[i].face = &gCached_faces[f];
            }
        }
    }
    br_bounds3 box;
    for (int a = 0; a < 3; a++) {
        // One box round both ends of all four rays rules out distant bodies before their shapes
        // are tested.
        box.min.v[a] = box.max.v[a] = starts[0].v[a];
        for (int i = 0; i < 4; i++) {
            for (int end = 0; end < 2; end++) {
                float p = starts[i].v[a] + (end ? ray.v[a] : 0.0f);
                box.min.v[a] = p < box.min.v[a] ? p : box.min.v[a];
                box.max.v[a] = p > box.max.v[a] ? p : box.max.v[a];
            }
        }
    }
    for (int b = 0; b < gNum_wheel_collidable_bodies; b++) {
        tCollision_object* other = gWheel_collidable_bodies[b];
        // The car must not stand on its own shapes, and a body without an actor has no matrix to
        // use.
        if (other == body || other->actor == nullptr) {
            continue;
        }
        br_bounds3 other_box;
        TransformBoundingBox(&other_box, &other->bounds, BodyActorMatrix(other));
        if (!BoxesOverlap(&box, &other_box)) {
            continue;
        }
        const br_matrix34* om = BodyActorMatrix(other);
        for (tCollision_shape* shape = other->shapes; shape != nullptr; shape = shape->next) {
            for (int i = 0; i < 4; i++) {
                // The ray is taken into the body's frame, where its shapes are. The fraction t is
                // the same in both frames, so it compares directly with the hits on world faces.
                br_vector3 s_local, e_local, end = Add(starts[i], ray), point, normal;
                WorldToLocalPoint(&s_local, &starts[i], om);
                WorldToLocalPoint(&e_local, &end, om);
                br_scalar t = 100.0f;
                if (LineShapeIntersect(&s_local, &e_local, shape, &point, &t, &normal) > 0 && t < hits[i].t) {
                    hits[i].t = t;
                    // The normal is turned round and brought back to the world. Clearing face
                    // drops an earlier world hit, so that the wheel's material is not read from
                    // ground it no longer stands on.
                    hits[i].normal = VectorFromFrame(Scale(normal, -1.0f), *om);
                    hits[i].face = nullptr;
                    hits[i].body = other;
                }
            }
        }
    }
}

// The height of the bump pattern at a world point (0 within 400 of a trough).
float BumpAt(const br_vector3& p) {
    // The pattern repeats every 4 world units (2048 / 512) and is mirrored about 0. Each axis is
    // folded into a ramp up to 1024 and back, then the sum is folded again. At x = 1, z = 1 both
    // are 512, the sum is 1024 and the height is the peak, 624; at x = 1, z = 0 it is 112.
    int a = std::abs((int)(p.v[0] * 512.0f)) % 2048;
    int b = std::abs((int)(p.v[2] * 512.0f)) % 2048;
    a = a > 1024 ? 2048 - a : a;
    b = b > 1024 ? 2048 - b : b;
    int sum = a + b > 1024 ? 2048 - a - b : a + b;
    return sum - 400 > 0 ? (float)(sum - 400) : 0.0f;
}

// The gravity factor of the body's special volume (1 outside one).
float VolumeGravity(const tCar_spec* car, const tCollision_object* body) {
    if (body->volume == nullptr) {
        return 1.0f;
    }
    // The loss grows with immersion. A multiplier of 0.5 fully immersed gives 0.5, or 0.7 with the
    // reduced effect (1 - 0.5 * 0.6).
    float loss = (1.0f - body->volume->gravity_multiplier) * body->immersion;
    if (car->volume_effect_reduced) {
        loss *= 0.6f;
    }
    return 1.0f - loss;
}

// Passes a wheel's spring force on to the body it stands on, as an impulse along the car's down
// direction. wheel_world is in physics units, the other body's frame in world units.
void PushStandingBody(tForce_step* step, tCollision_object* other, const br_vector3& wheel_world, float force,
                      const br_vector3& down) {
    // A resting car whose driver value is 5 or less is not woken by being stood on.
    if (other->at_rest && other->owner_kind == 1 && other->owner != nullptr &&
        ((tCar_spec*)other->owner)->driver <= 5) {
        return;
    }
    if (!(other->mass > 0.0f)) {
        return;
    }
    other->at_rest = 0;
    // Force times step time, converted because body velocities are in world units.
    float impulse = step->s * force * kWorld_per_physics;
    br_vector3 push = Scale(down, impulse / other->mass);
    BrVector3Accumulate(&other->velocity, &push);
    if (other->flags & kBody_infinite_inertia) {
        return;
    }
    br_vector3 centre = PointFromFrame(other->centre_of_mass, *BodyActorMatrix(other));
    br_vector3 arm = Sub(Scale(wheel_world, kWorld_per_physics), centre);
    // The turn is lever arm cross impulse, in the other body's frame, where its inertia is given
    // per axis. An axis without inertia is left out, which avoids a division by zero.
    br_vector3 turn = VectorToFrame(Cross(arm, Scale(down, impulse)), *BodyActorMatrix(other));
    for (int a = 0; a < 3; a++) {
        if (other->inertia.v[a] > 0.0f) {
            other->angular_velocity.v[a] += turn.v[a] / other->inertia.v[a];
        }
    }
}

// The steering returns towards straight when no steering is asked, never past it.
void SelfCentre(tForce_step* step, const tWheel_hit hits[4]) {
    tCar_spec* car = step->car;
    float limit = car->mechanics.diz_curvature;
    car->curvature = Clamp(car->curvature, -limit, limit);
    bool steering = (car->controls & (kControl_steer_left | kControl_steer_right | kControl_second_handbrake)) ||
                    car->analogue_steer_left > 0 || car->analogue_steer_right > 0;
    bool front_compressed = false;
    // Only front wheels that carry load pull the steering straight, so either one must have ground
    // and a spring shorter than its rest length.
    for (int i = 2; i < 4; i++) {
        front_compressed =
            front_compressed || (hits[i].t < 2.0f && car->suspension_length[i] < RestLength(&car->mechanics, 1));
    }
    if (steering || !front_compressed) {
        return;
    }
    const br_vector3* w = car->mechanics.wheel_positions;
    float wheelbase = w[0].v[2] - w[2].v[2];
    // r1 takes the fraction s off the curvature, r2 follows the car's turn about the ground
    // normal. The larger wins, unless they disagree in sign; then r1 is used. With a curvature of
    // 0.1 and s = 0.04, r1 is -0.004; an r2 of -0.01 would win, one of +0.01 would not.
    float r1 = -step->s * car->curvature;
    float r2 = wheelbase != 0.0f ? -(step->s / wheelbase) * Dot(step->omega, step->n) : 0.0f;
    float r = (std::fabs(r2) < std::fabs(r1) || r1 * r2 < 0.0f) ? r1 : r2;
    // Centring acts only if at least one pedal is mapped below the axis codes.
    bool keys = gKey_mapping[kAccelerate_action] < kKey_first_axis_extreme ||
                gKey_mapping[kBrake_action] < kKey_first_axis_extreme;
    if (keys) {
        car->curvature += r;
        // r points against the curvature, so equal signs after the addition mean it crossed zero:
        // 0.005 - 0.01 = -0.005 is set to 0.
        if (car->curvature * r > 0.0f) {
            car->curvature = 0.0f;
        }
    }
}

// Downforce along -y, on the rear axle alone while the nose hangs over an edge.
void AddDownforce(tForce_step* step, int on_ground, const tWheel_hit hits[4]) {
    tCar_spec* car = step->car;
    const tCar_mechanics* mech = &car->mechanics;
    br_vector3 up = VectorToFrame(V3(0.0f, 1.0f, 0.0f), *step->m);
    // On flat ground this is 1 and it falls as the ground tilts; at 90 degrees or more no
    // downforce is left. A hugging car gets it in full whichever way the ground faces.
    float f = car->hug_surface ? 1.0f : Dot(up, step->n);
    f *= MaterialModifiers(car->wheel_material[0])->downforce_factor;
    if (!(f > 0.0f) || !(mech->downforce_speed > 0.0f)) {
        return;
    }
    float mass = step->body->mass;
    // Grows with speed up to the car's weight: on flat ground with a material factor of 1, half of
    // downforce_speed gives half the weight.
    float D = std::fabs(step->v_body.v[2]) * mass * kGravity * f / mech->downforce_speed;
    if (D > mass * kGravity) {
        D = mass * kGravity;
    }
    const br_vector3* w = mech->wheel_positions;
    float front_z = w[2].v[2], rear_z = w[0].v[2], centre_z = car->cmpos.v[2];
    // All four wheels count as grounded, yet neither front spring is compressed, so the nose may
    // be over an edge. The ray below looks for track under it.
    if (on_ground == 4 && car->suspension_length[2] >= mech->rest_b && car->suspension_length[3] >= mech->rest_b &&
        gTrack_actor != nullptr) {
        // A wheelbase down from the front axle's centre (world units).
        br_vector3 start = Scale(PointFromFrame(V3(0.0f, w[2].v[1], front_z), *step->m), kWorld_per_physics);
        br_vector3 down =
            Scale(V3(step->m->m[1][0], step->m->m[1][1], step->m->m[1][2]), -(rear_z - front_z) * kWorld_per_physics);
        br_vector3 normal;
        br_scalar t = 100.0f;
        br_material* material = nullptr;
        br_actor* actor = nullptr;
        LineActorIntersect(&start, &down, gTrack_actor, &normal, &t, &material, &actor);
        if (t > 1.0f) {
            car->front_off_edge = 1;
        }
    }
    // The flag stays on the car from step to step until a front wheel has ground again and presses
    // on its spring.
    if (car->front_off_edge && (car->suspension_length[2] < mech->rest_b || car->suspension_length[3] < mech->rest_b) &&
        (hits[2].t < 2.0f || hits[3].t < 2.0f)) {
        car->front_off_edge = 0;
    }
    if (car->front_off_edge && front_z != rear_z) {
        // The rear axle takes only its share by lever arm. With front_z = -1.5, rear_z = 1.5 and
        // the centre at 0 that is half of D, and the torque of that half pushes the tail down.
        D *= (front_z - centre_z) / (front_z - rear_z);
        step->torque.v[0] += (rear_z - centre_z) * D;
    }
    step->force.v[1] -= D;
}

// Stops a nearly still car that nothing drives, so that it does not creep.
void ForcedStop(tForce_step* step, const br_vector3& world_force) {
    tCar_spec* car = step->car;
    tCollision_object* body = step->body;
    bool in_neutral = car->gear == 0;
    // In neutral the throttle moves nothing, so it does not keep the car awake.
    bool throttle = !in_neutral && ((car->controls & kControl_accelerate) || car->analogue_accelerate >= 1);
    bool brake = (car->controls & kControl_brake) || car->analogue_brake >= 1;
    // The step's velocity in physics units (the body's times 6.9): a coasting
    // car stops dead below about 0.046 world units a second.
    if (Dot(step->v_body, step->v_body) < 0.1f && !throttle && !brake && car->powerup_effect_rate == 0.0f &&
        Length(body->angular_velocity) < 0.05f) {
        float f = Length(world_force);
        if (body->volume != nullptr) {
            // Divides the gravity change back out, so that the limit on the force means the same
            // in any volume.
            float g = VolumeGravity(car, body) * gGravity_multiplier;
            if (g != 0.0f) {
                f /= g;
            }
        }
        // Stops only a car whose net force is less than its mass, or one held by the handbrake on
        // at least three wheels, so a car about to slide down a slope is left alone.
        if (f < body->mass || ((car->controls & kControl_handbrake) && car->wheels_on_ground > 2)) {
            // In steps of 0.04 s a standstill starts at 0 and passes 0.5 after 13 steps, and the
            // car is then stopped. Setting the timer to 0.5 lets the addition below lift it past
            // the limit again, so the car is held in the following steps too.
            if (gResting_timer == 100.0f) {
                gResting_timer = 0.0f;
            }
            if (gResting_timer > 0.5f) {
                BrVector3SetZero(&body->velocity);
                BrVector3SetZero(&body->angular_velocity);
                gResting_timer = 0.5f;
            }
        }
    }
    gResting_timer += step->s;
    if (gResting_timer > 1.0f) {
        gResting_timer = 100.0f;
    }
}

}  // namespace

// Adds up springs, weight, downforce and tyre forces in the car's frame, then changes the body's
// velocities once. It expects the actor matrix's translation in physics units, as StepCarDynamics
// sets it.
void CalcCarForces(tCar_spec* car, float s) {
    tCollision_object* body = car->body;
    if (body == nullptr || !(s > 0.0f) || !(body->mass > 0.0f)) {
        return;
    }
    tCar_mechanics* mech = &car->mechanics;
    // The damage offset is added for this step only. Each return after this line has to take it
    // off again, or the steering would drift further at every step.
    car->curvature += car->zorevu_steering_offset;
    car->standing_on_body = nullptr;
    BrVector3SetZero(&car->ground_normal_sum);

    // Starts at zero, because force and torque are only ever added to.
    tForce_step step{};
    step.car = car;
    step.body = body;
    step.m = BodyActorMatrix(body);
    step.s = s;
    const br_matrix34& m = *step.m;
    br_vector3 v_world = Scale(body->velocity, kPhysics_per_world);
    step.v_body = VectorToFrame(v_world, m);
    step.omega = body->angular_velocity;
    br_vector3 down = Scale(V3(m.m[1][0], m.m[1][1], m.m[1][2]), -1.0f);

    // Rays in world units from the wheels' mounting points.
    float L = (mech->rest_a > mech->rest_b ? mech->rest_a : mech->rest_b) + 0.5f;
    br_vector3 wheel_world[4], starts[4];
    for (int i = 0; i < 4; i++) {
        wheel_world[i] = PointFromFrame(mech->wheel_positions[i], m);
        starts[i] = Scale(wheel_world[i], kWorld_per_physics);
    }
    br_vector3 ray = Scale(down, L * kWorld_per_physics);
    tWheel_hit hits[4];
    CastWheelRays(&step, starts, ray, hits);

    int on_ground = 0;
    car->wheels_touching = 0;
    tCollision_object* shared_body = hits[0].body;
    for (int i = 0; i < 4; i++) {
        int axle = AxleOf(i);
        float rest = RestLength(mech, axle);
        // Distance from the mounting point to the ground in physics units. The ray reaches 0.5
        // past the longer rest length.
        float d = hits[i].t * L;
        const tWheel_hit& hit = hits[i];
        step.face[i] = hit.face;
        // A wheel standing on a body has no face and uses material 0. A special volume with a
        // material of its own overrides both.
        car->wheel_material[i] = hit.face != nullptr ? MaterialModifierIndex(hit.face->material) : 0;
        if (body->volume != nullptr && body->volume->material_index != 0) {
            car->wheel_material[i] = body->volume->material_index;
        }
        car->wheel_ground_normal[i] = hit.normal;
        br_vector3 n_car = VectorToFrame(hit.normal, m);
        const tMaterial_modifiers* mod = MaterialModifiers(car->wheel_material[i]);
        if (hit.t < 2.0f && mod->bump_factor != 0.0f) {
            br_vector3 p = Add(starts[i], Scale(hit.normal, d * kWorld_per_physics));
            // At the pattern's peak of 624 this adds about 0.0147 times bump_factor to the
            // distance.
            d += BumpAt(p) * mod->bump_factor * 2.3584906e-05f * n_car.v[1];
        }
        float previous = car->suspension_length[i];
        float F = 0.0f;
        // Counts as airborne on a miss, with the ground more than 0.5 above the mounting point, or
        // with it beyond the rest length. The length then becomes exactly rest, which the test on
        // previous below takes as coming from the air.
        if (hit.t >= 2.0f || d < -0.5f || d > rest + kPhysics_per_world * ZorevuOffset(car, i)) {
            d = rest;
        } else {
            car->ground_normal_sum = Add(car->ground_normal_sum, n_car);
            on_ground++;
            car->wheels_touching |= 1u << i;
            d -= kPhysics_per_world * ZorevuOffset(car, i);
            // Spring plus damping. With rest 0.4, d 0.3, previous 0.35 and s = 0.04, the force is
            // 0.1 times the rate plus 1.25 times the damping, as the spring is closing.
            F = (rest - d) * SpringRate(mech, axle) - Damping(mech, axle) * (d - previous) / s;
            // A wheel that meets the ground from the air while the car is
            // not falling onto it pushes at most five times the mass; a car
            // falling onto it is caught by the spring and the damping.
            if (previous == rest && BrVector3Dot(&v_world, &hit.normal) > -0.01f && F > 5.0f * body->mass) {
                F = 5.0f * body->mass;
                d = rest;
            }
            // A spring only pushes; damping on the way out must not pull the car down.
            if (F < 0.0f) {
                F = 0.0f;
            }
            const br_vector3& w = mech->wheel_positions[i];
            step.force.v[1] += F;
            // Lever arm cross a force along +y: (-z * F, 0, x * F), measured from the centre of
            // mass.
            step.torque.v[2] += F * (w.v[0] - car->cmpos.v[0]);
            step.torque.v[0] -= F * (w.v[2] - car->cmpos.v[2]);
        }
        car->suspension_change[i] = previous - d;
        // Kept for the next step, which takes it as previous for the damping.
        car->suspension_length[i] = d;
        step.load[i] = F;
        if (hit.body != nullptr && F != 0.0f) {
            car->standing_on_body = hit.body;
            PushStandingBody(&step, hit.body, wheel_world[i], F, down);
        }
        if (hit.body != shared_body) {
            shared_body = nullptr;
        }
    }
    (void)shared_body;  // the non-car objects' all-wheels trigger is theirs

    // Weight.
    if (body->at_rest && on_ground == 0) {
        car->curvature -= car->zorevu_steering_offset;
        return;
    }
    if (body->at_rest) {
        body->at_rest = 0;
    }
    float mass = body->mass;
    // A hugging car is pulled along the ground normal with full gravity instead of downwards,
    // which keeps it on steep or overhanging track.
    bool hug = car->driver >= eDriver_oppo && car->hug_surface && Length(car->ground_normal_sum) > 0.0f;
    if (!hug) {
        float g = VolumeGravity(car, body) * gGravity_multiplier * kGravity;
        BrVector3Set(&body->gravity_step, 0.0f, -g * s * kWorld_per_physics, 0.0f);
        step.force = Add(step.force, Scale(VectorToFrame(V3(0.0f, 1.0f, 0.0f), m), -mass * g));
    } else {
        step.force = Add(step.force, Scale(UnitOr(car->ground_normal_sum), -kGravity * mass));
    }

    step.n = UnitOr(car->ground_normal_sum);
    // In the air the car's own up direction stands in for the ground normal.
    if (on_ground == 0) {
        step.n = V3(0.0f, 1.0f, 0.0f);
    }
    // Needs step.n from above, and comes before the tyre forces so that they see the centred
    // steering.
    if (IsHuman(car)) {
        SelfCentre(&step, hits);
    }

    // Stays 0 in the air. It is stored as drive_torque below, so the gearbox then finds no load on
    // the engine.
    float reaction = 0.0f;
    if (on_ground > 0) {
        car->ground_normal_sum = step.n;
        AddDownforce(&step, on_ground, hits);
        reaction = ApplyTyreForces(&step);
    }
    car->wheels_on_ground = on_ground;

    br_vector3 world_force = VectorFromFrame(step.force, m);
    // From physics force to world velocity: a force of 69 on a mass of 10 for 0.04 s adds 0.04
    // world units a second.
    br_vector3 gain = Scale(world_force, s / (mass * kPhysics_per_world));
    BrVector3Accumulate(&body->velocity, &gain);
    br_vector3 impulse = Scale(step.torque, s);
    PRAXApplyAngularImpulseInverse(body, &impulse);

    // Comes after the velocities have changed, so that a stop also wipes out what this step added.
    ForcedStop(&step, world_force);
    ApplyChildBodyDrag(car, body, s);
    if (IsHuman(car)) {
        car->drive_torque = reaction;
    }
    car->curvature -= car->zorevu_steering_offset;
}
