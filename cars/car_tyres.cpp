// The tyre forces of the car force model: per axle the forces that would
// make the car follow its steering exactly within one step, each wheel's
// share limited by grip x sqrt(load); a wheel that cannot hold its share
// slides.
#include <cmath>

#include "cars/car_dynamics_internal.h"
#include "race/race_info.h"
#include "world/track.h"

using namespace car_dynamics;

namespace {

// At or below this a grip limit counts as none: the wheel gets no skid point and the axle's
// lateral share is not reworked. It also keeps such limits out of divisions.
const float kMin_limit = 0.1f;
// Demands up to this size are not turned into a direction, which would divide by nearly zero.
const float kMin_demand = 0.0001f;

float TyreGrip(const tCar_spec* car, int wheel) {
    int index = car->wheel_material[wheel];
    return MaterialModifiers(index)->tyre_grip;
}

// Zero counts as positive, so the result can be used as a factor.
float SignOf(float x) { return x < 0.0f ? -1.0f : 1.0f; }

// Marks the wheel's skid point for this step (the skid marks lay it).
void StartWheelSkid(tForce_step* step, int wheel) {
    tCar_spec* car = step->car;
    const tCollision_face* face = step->face[wheel];
    // A wheel whose bit is already set keeps the point it has; without a face there is no plane to
    // put a point on.
    if (face == nullptr || (car->skid_point_set & (1u << wheel))) {
        return;
    }
    if (face->material != nullptr && face->material->identifier != nullptr) {
        const char* name = face->material->identifier;
        int length = 0;
        // Counting stops at 13, enough to tell a name of exactly 12 characters from a longer one.
        // Such a name with '|' at index 5 leaves no skid point.
        while (name[length] != 0 && length < 13) {
            length++;
        }
        if (length == 12 && name[5] == '|') {
            return;
        }
    }
    car->skid_point_set |= 1u << wheel;
    const br_vector3& w = car->mechanics.wheel_positions[wheel];
    // Moves the point 0.1725 towards the car's middle and down by the suspension length: a wheel
    // at x = -0.5 marks at -0.3275.
    br_vector3 p = V3(w.v[0] + (w.v[0] < 0.0f ? 0.1725f : -0.1725f), w.v[1] - car->suspension_length[wheel], w.v[2]);
    br_vector3 world = Scale(PointFromFrame(p, *step->m), kWorld_per_physics);
    // The distance from the face's plane is taken off along the normal, so the point lies on the
    // surface even when the wheel is a little above or below it.
    float distance = Dot(face->normal, world) - face->d;
    car->skid_points[wheel] = Sub(world, Scale(face->normal, distance));
}

// One axle's wheels carry D each while they hold; a wheel that cannot slides
// at slide_factor of its limit. amounts[] get what each carries.
void SlideAxle(tForce_step* step, int first, const float limit[2], float D, int bit, bool both_set, float amounts[2]) {
    tCar_spec* car = step->car;
    float slide = car->mechanics.slide_factor;
    // How many times over its limit a demand must go before a skid point is set; other drivers'
    // cars need three times the local player's.
    float threshold = car->driver == eDriver_local_human ? 20.0f : 60.0f;
    bool fail0 = limit[0] < D, fail1 = limit[1] < D;
    amounts[0] = amounts[1] = D;
    if (!fail0 && !fail1) {
        return;
    }
    // When one wheel fails, the other takes over what it dropped. With D = 10, slide 0.8 and
    // limits 4 and 20, the first carries 3.2 and the second 16.8, and the axle does not count as
    // sliding. With a second limit of 12 both slide, the second at 9.6.
    if (fail0 != fail1) {
        int bad = fail0 ? 0 : 1, good = 1 - bad;
        amounts[bad] = slide * limit[bad];
        float rest = 2.0f * D - amounts[bad];
        amounts[good] = rest;
        if (rest > limit[good]) {
            if (limit[good] > kMin_limit && (rest - limit[good]) / limit[good] >= threshold) {
                StartWheelSkid(step, first + good);
            }
            amounts[good] = slide * limit[good];
            car->sliding |= bit;
        }
        return;
    }
    amounts[0] = slide * limit[0];
    amounts[1] = slide * limit[1];
    float total = limit[0] + limit[1];
    // The excess relative to the axle's limit: D = 10 with limits 4 and 6 gives (20 - 10) / 10 =
    // 1, far below the threshold. A total of zero would divide by zero, so it takes the threshold
    // itself.
    float amount = total > 0.0f ? (2.0f * D - total) / total : threshold;
    // The rear axle overwrites the flags and the front adds to them, so the rear has to be handled
    // first.
    car->sliding = both_set ? bit : (car->sliding | bit);
    if (amount >= threshold) {
        for (int k = 0; k < 2; k++) {
            if (limit[k] > kMin_limit) {
                StartWheelSkid(step, first + k);
            }
        }
    }
}

}  // namespace

namespace car_dynamics {

// Grip grows with the root of the load, so moving load across an axle costs grip: loads of 100 and
// 100 give 10 + 10, while 200 and 0 give 14.1. A negative load counts as none. The car's own
// multiplier applies only from eDriver_oppo upwards.
float WheelLimit(const tCar_spec* car, int wheel, float grip, float load) {
    float multiplier = car->driver >= eDriver_oppo ? car->grip_multiplier : 1.0f;
    return car->oil_grip[wheel] * multiplier * std::sqrt(load > 0.0f ? load : 0.0f) * grip * TyreGrip(car, wheel);
}

// Works out the demands of both axles, limits the rear and then the front, and adds the resulting
// forces to step->force and step->torque. The forces already in step->force are read as something
// the tyres must counter, so they have to be there before this call.
float ApplyTyreForces(tForce_step* step) {
    tCar_spec* car = step->car;
    tCollision_object* body = step->body;
    const tCar_mechanics* mech = &car->mechanics;
    const float s = step->s;
    const float mass = body->mass;
    const br_vector3& n = step->n;
    const br_vector3* w = mech->wheel_positions;
    const float front_z = w[2].v[2], rear_z = w[0].v[2], centre_z = car->cmpos.v[2];
    const float wheelbase = rear_z - front_z;
    const float curvature = car->curvature;
    car->sliding = 0;

    // The contact plane's frame.
    br_vector3 vt = Sub(step->v_body, Scale(n, Dot(step->v_body, n)));
    float dir = vt.v[2] < 0.0f ? 1.0f : -1.0f;
    // On level ground, n = (0, 1, 0), this gives right = (1, 0, 0) and ahead = (0, 0, -1).
    br_vector3 right = UnitOr(V3(n.v[1], -n.v[0], 0.0f));
    br_vector3 ahead = UnitOr(V3(0.0f, n.v[2], -n.v[1]));
    float speed = Length(vt);

    // Yaw and lateral demands, split over the axles by the lever rule.
    float E = dir * curvature * speed - Dot(step->omega, n);
    float I = body->inertia.v[1] * 47.61f;
    // The yaw demand is a couple: the front gets Fyaw and the rear its opposite, so it turns the
    // car without pushing it sideways.
    float Fyaw = wheelbase != 0.0f ? (I / s) * E / (front_z - rear_z) : 0.0f;
    float lat = Dot(vt, right);
    // The sideways speed the rear axle gains from turning at the steered rate. Added to lat it
    // gives the slip at the rear axle, which the lateral demand cancels within the step.
    float wturn = (rear_z - centre_z) * Dot(vt, ahead) * std::fabs(curvature);
    float latr = curvature > 0.0f ? lat + wturn : lat - wturn;
    // With the centre at 0, the front at -1.5 and the rear at 1.0, k is -1.5: the front carries 1
    // part and the rear 1.5, which balances about the centre.
    float k = rear_z != centre_z ? (front_z - centre_z) / (rear_z - centre_z) : 0.0f;
    float Flat = (-(mass / s) * latr - Dot(step->force, right)) / (1.0f - k);
    float Lf = Fyaw + Flat;
    float Lr = -k * Flat - Fyaw;
    // Wheelbase times curvature is the tangent of the steering angle, so this is the part of the
    // turned front wheels' side force that acts along the car.
    float Tf = (rear_z - front_z) * Lf * curvature;

    // What would stop the car within the step; the brakes never do more.
    float S = Dot(step->force, ahead) + mass * Dot(step->v_body, ahead) / s;
    float Br = 0.0f, Bf = 0.0f;
    // The rear's part of the braking: with front grip 2, rear grip 1 and radius 0.5 it is 1 / (4 +
    // 1), a fifth. When this is zero the front takes all of it.
    float denominator =
        mech->rear_wheel_radius != 0.0f ? mech->front_grip / mech->rear_wheel_radius + mech->rear_grip : 0.0f;
    if (car->brake_force != 0.0f && denominator != 0.0f) {
        Br = car->brake_force * mech->rear_grip / denominator;
    }
    Bf = car->brake_force - Br;
    float rear_damage = MeanDamage(car, eUnit_lr_brake, eUnit_rr_brake);
    if (rear_damage > 20.0f) {
        // Braking is unharmed up to a mean damage of 20, falls to a quarter at 60 (0.5 squared)
        // and to nothing at 100.
        float f = 1.0f - (rear_damage - 20.0f) * 0.0125f;
        Br *= f * f;
    }
    float front_damage = MeanDamage(car, eUnit_lf_brake, eUnit_rf_brake);
    if (front_damage > 20.0f) {
        float f = 1.0f - (front_damage - 20.0f) * 0.0125f;
        Bf *= f * f;
    }
    float Rr = mech->rear_rolling_resistance * (step->load[0] + step->load[1]) + Br;
    float Rf_raw = mech->front_rolling_resistance * (step->load[2] + step->load[3]) + Bf;
    // Dividing by the root turns the tangent into a cosine: only this part of the turned wheels'
    // drag acts along the car.
    float Rf = Rf_raw / std::sqrt(wheelbase * curvature * wheelbase * curvature + 1.0f);
    if (std::fabs(S) < std::fabs(Rf + Rr) && Rf + Rr != 0.0f) {
        // Scales both axles alike so that their sum just stops the car: S = 30 against 40 + 20
        // halves them to 20 and 10. Without this, braking would push the car backwards.
        float f = std::fabs(S / (Rf + Rr));
        Rf *= f;
        Rr *= f;
    }
    // The resistances start out positive; when the car moves backwards they change sign, so that
    // subtracting them still opposes the motion.
    if ((Rf_raw + Rr) * S < 0.0f) {
        Rf = -Rf;
        Rr = -Rr;
    }

    // Rear longitudinal: the drive less the resistance; the handbrake locks
    // the rear axle.
    float X = car->drive_torque - Rr;
    if ((car->controls & kControl_handbrake) && car->zorevu_units[eUnit_lr_brake].zorevu_level < 60 &&
        car->zorevu_units[eUnit_rr_brake].zorevu_level < 60) {
        // Asks the rear for all the stopping force that the resistances leave over. One rear brake
        // at 60 damage or more is enough to disable the lever.
        X -= S - (Rf + Rr);
        car->gear = 0;
    }
    float radius = mech->rear_wheel_radius != 0.0f ? mech->rear_wheel_radius : 1.0f;
    // The radius only weighs what the drive costs in grip; it is multiplied back in once the
    // direction has been taken. At radius 0.5 a drive of 100 uses 200 of grip.
    X /= radius;
    float D = 0.5f * std::sqrt(X * X + Lr * Lr);

    // Rear limits: the free grip while the car is steered into a drift.
    br_vector3 rl =
        V3(w[0].v[0] - car->cmpos.v[0], w[0].v[1] - car->suspension_length[0] - car->cmpos.v[1], w[0].v[2] - centre_z);
    // The sideways speed of wheel 0's contact point, including what the car's rotation adds.
    float side_velocity = Dot(Add(step->v_body, Cross(step->omega, rl)), right);
    float G = mech->rear_grip;
    if (IsHuman(car) && dir > 0.0f) {
        bool left = (car->controls & kControl_steer_left) || car->analogue_steer_left > 32768;
        bool rightkey = (car->controls & kControl_steer_right) || car->analogue_steer_right > 32768;
        if ((left && curvature > 0.0f && E > 0.1f && side_velocity > 0.0f) ||
            (rightkey && curvature < 0.0f && E < -0.1f && side_velocity < 0.0f)) {
            // The change grows until the side velocity reaches 10. With rear_grip 1.0 and
            // rear_grip_free 0.9, a side velocity of 5 gives 0.85 and 10 or more gives 0.8.
            float f = std::fabs(side_velocity) * 0.1f;
            G = mech->rear_grip_free + (mech->rear_grip_free - mech->rear_grip) * (f < 1.0f ? f : 1.0f);
        }
    }
    float limit_r[2] = {WheelLimit(car, 0, G, step->load[0]), WheelLimit(car, 1, G, step->load[1])};

    // Traction: the drive is cut to what the tyres hold beside the cornering.
    bool off_oil = car->oil_grip[0] == 1.0f && car->oil_grip[1] == 1.0f;
    float total_r = limit_r[0] + limit_r[1];
    if (off_oil && car->clutch_locked && 2.0f * D > total_r && car->drive_torque > 0.0f &&
        !(IsHuman(car) && (car->revs <= 1000.0f || car->gear < 1))) {
        // Recovers the size of the lateral demand from D and X; the test keeps rounding from
        // putting a negative number under the root.
        float A = 4.0f * D * D >= X * X ? std::sqrt(4.0f * D * D - X * X) : 0.0f;
        if (total_r <= A) {
            // Cornering alone uses up the grip, so the engine turns to a light drag that grows
            // with the revs: -0.11 at 1000 and -0.46 at 6000.
            car->engine_torque = car->revs * car->revs * -1e-08f - 0.1f;
        } else {
            // One percent is held back to stay under the limit. With total_r = 100 and A = 60 the
            // drive may use sqrt(99 * 99 - 60 * 60), about 78.7.
            float held = 0.99f * total_r;
            float allowed = SignOf(X) * std::sqrt(held * held - A * A);
            if (std::fabs(allowed) < std::fabs(X)) {
                X = allowed;
            }
        }
        D = 0.5f * std::sqrt(X * X + Lr * Lr);
    } else if (IsHuman(car) && car->gear > 0 && car->revs < car->speed_revs && !car->clutch_locked) {
        if (!(car->controls & kControl_wheel_spin)) {
            car->clutch_locked = 1;
        }
        // Grip suffers while the revs lag behind the road speed, most in low gears: 300 revs short
        // gives 0.75 in third, while first would give 0.25 and is held at 0.4.
        float f = 1.0f - (car->speed_revs - car->revs) / ((float)car->gear * 400.0f);
        f = f > 0.4f ? f : 0.4f;
        limit_r[0] *= f;
        limit_r[1] *= f;
        total_r = limit_r[0] + limit_r[1];
    }

    // The rear cannot hold its lateral share: the front takes what keeps the
    // yaw and the sideways motion closest (weighted by mass and inertia).
    if (total_r > kMin_limit && total_r < std::fabs(Lr)) {
        Lr *= total_r / std::fabs(Lr);
        float a = front_z - centre_z;
        float combined = 1.0f / mass + (I > 0.0f ? a * a / I : 0.0f);
        if (std::fabs(combined) > kMin_limit) {
            // c1 is the sideways force and c2 the yaw torque still unbalanced once the rear has
            // given what it can; Lf is the weighted least-squares answer to both.
            float c1 = Lr + Dot(step->force, right) + mass * latr / s;
            float c2 = Lr * (rear_z - centre_z) - (I / s) * E;
            Lf = -(c1 / mass + (I > 0.0f ? a * c2 / I : 0.0f)) / combined;
            // Tf follows from Lf and must be worked out again.
            Tf = (rear_z - front_z) * Lf * curvature;
        }
        D = 0.5f * std::sqrt(X * X + Lr * Lr);
    }

    Tf -= Rf;
    // The drag of a turned wheel points partly sideways, against the turn. It joins the demand
    // here, before the front's share per wheel is taken.
    Lf += wheelbase * curvature * Rf;
    if (D > kMin_demand) {
        // Lr and X become a direction, to be multiplied by what each wheel carries: X = 6 and Lr =
        // 8 give D = 5, hence 0.6 times the radius and 0.8.
        Lr /= 2.0f * D;
        X = X / (2.0f * D) * radius;
    }
    float amounts_r[2];
    SlideAxle(step, 0, limit_r, D, kSliding_rear, true, amounts_r);

    // Stops the wheels from winding on more lock while the rear slides and its side force still
    // points into the turn. Only the rear axle can have set sliding by now.
    if ((car->sliding != 0) && car->steering_rate * curvature > 0.0f && std::fabs(Lr) > 0.01f &&
        Lr * curvature < 0.0f && !(car->controls & (kControl_handbrake | kControl_wheel_spin))) {
        car->steering_rate = 0.0f;
    }

    // Front.
    float Df = 0.5f * std::sqrt(Tf * Tf + Lf * Lf);
    if (Df > kMin_demand) {
        Tf /= 2.0f * Df;
        Lf /= 2.0f * Df;
    }
    float limit_f[2] = {WheelLimit(car, 2, mech->front_grip, step->load[2]),
                        WheelLimit(car, 3, mech->front_grip, step->load[3])};
    car->front_grip_total = limit_f[0] + limit_f[1];
    car->rear_grip_total = total_r;
    float amounts_f[2];
    SlideAxle(step, 2, limit_f, Df, kSliding_front, false, amounts_f);

    // Each wheel's force at its contact point.
    br_vector3 rear_dir = Add(Scale(ahead, X), Scale(right, Lr));
    br_vector3 front_dir = Add(Scale(ahead, Tf), Scale(right, Lf));
    float amounts[4] = {amounts_r[0], amounts_r[1], amounts_f[0], amounts_f[1]};
    for (int i = 0; i < 4; i++) {
        br_vector3 f = Scale(i < 2 ? rear_dir : front_dir, amounts[i]);
        // The lever arm runs from the centre of mass down to the contact point, so braking and
        // cornering forces also pitch and roll the body.
        br_vector3 at = V3(w[i].v[0] - car->cmpos.v[0], w[i].v[1] - car->suspension_length[i] - car->cmpos.v[1],
                           w[i].v[2] - centre_z);
        step->force = Add(step->force, f);
        step->torque = Add(step->torque, Cross(at, f));
    }
    // The drive the rear wheels passed to the road (the gearbox reads it).
    return (amounts_r[0] + amounts_r[1]) * X;
}

}  // namespace car_dynamics
