// Driving a drone along its path: straight along each section, then round
// an arc (a fillet) that joins it to the next section near their node. Cars,
// trains and choppers follow the car rules; planes take their target speed
// from the section type.
#include <cmath>

#include "ai/drones.h"
#include "ai/opponent_records.h"
#include "kit/kit.h"
#include "platform/errors.h"
#include "platform/win32_main.h"

namespace {

constexpr float kPi = 3.14159265f;
// Two to the power -22. Lengths, squared lengths and rates at or below it count as zero before
// anything is divided by them.
constexpr float kTiny = 2.3841858e-7f;
// Phases that use no time (zero-length sections, sections no longer than
// their cut) could turn for ever: a frame makes at most this many passes.
constexpr int kMax_passes_per_frame = 16;

// Returns a copy, so callers can add to it without moving the node.
br_vector3 NodePosition(int node) { return gDrone_nodes[node].position; }

bool IsPlane(const tDrone_spec* drone) { return drone->type->kind == eDrone_plane; }

// The value -1 marks a type with variable speed, so the exact comparison is intended.
bool IsConstantSpeed(const tDrone_spec* drone) { return drone->type->constant_speed != -1.0f; }

// Turns the actor to look along a direction, the world's y axis up.
void LookAlong(tDrone_spec* drone, br_vector3 look) {
    // Drones of an upright type keep level on slopes: dropping the height from the direction
    // leaves a turn about the y axis alone. Planes ignore the flag.
    if (!IsPlane(drone) && (drone->type->flags & kDrone_vertical)) {
        look.v[1] = 0.0f;
    }
    // A zero-length section, or a vertical one just flattened, gives no direction. The actor then
    // keeps the way it was facing.
    if (BrVector3LengthSquared(&look) <= kTiny) {
        return;
    }
    br_matrix34* m = &drone->root_actor->t.t.mat;
    // LookUp rewrites the whole matrix, its translation included, so the position is copied out
    // first and handed back in.
    br_vector3 position = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
    br_vector3 up = {{0.0f, 1.0f, 0.0f}};
    BrMatrix34LookUp(m, &look, &up, &position);
}

// Writes the translation row alone, so the orientation set by LookAlong survives.
void PlaceAt(tDrone_spec* drone, const br_vector3& p) {
    br_matrix34* m = &drone->root_actor->t.t.mat;
    m->m[3][0] = p.v[0];
    m->m[3][1] = p.v[1];
    m->m[3][2] = p.v[2];
}

// The angle of (x, z) from 0 to two pi, measured from +x towards +z. For (0, -1) the cosine is 0,
// acos gives pi/2, and the negative z turns that into 3pi/2. A vector of almost no length gives 0.
float AngleOf(float x, float z) {
    float length = std::sqrt(x * x + z * z);
    if (length <= kTiny) {
        return 0.0f;
    }
    float c = x / length;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    float angle = std::acos(c);
    return z / length < 0.0f ? 2.0f * kPi - angle : angle;
}

// Marks a corner without an arc. Corner recognises it by the zero cut, and the straight then runs
// right up to the node. The large radius makes SetCornerSpeed choose the top speed for ordinary
// types, so cars do not brake for such a node.
void NoArc(tDrone_spec* drone) {
    drone->radius = 1000.0f;
    drone->cut = 0.0f;
}

// Half the radius, held between the type's corner speed and its top speed, so the radius must be
// set before the call. With limits 1.5 and 6, a radius of 1 gives 1.5, a radius of 4 gives 2 and
// NoArc's 1000 gives 6.
void SetCornerSpeed(tDrone_spec* drone) {
    const tDrone_type_info* type = drone->type;
    if (IsConstantSpeed(drone)) {
        drone->corner_speed = type->constant_speed;
        return;
    }
    float vc = drone->radius / 2.0f;
    if (vc < DroneCornerSpeed(type)) {
        vc = DroneCornerSpeed(type);
    }
    if (vc > DroneTopSpeed(type)) {
        vc = DroneTopSpeed(type);
    }
    drone->corner_speed = vc;
}

// The time a straight's pass used; placed: the pass set the distance
// itself (the straight's end, the corner to come).
struct tStraight {
    float used;
    bool placed;
};

// Switches phase without using time, so the corner gets the rest of the budget in the same frame.
// Distance is set back to exactly L in case the last step went beyond it. Cars are also lowered to
// the corner speed; planes keep theirs.
void EnterCorner(tDrone_spec* drone, float L, float vc_or_vt, bool lower) {
    drone->movement = eDrone_corner;
    if (lower && drone->speed > vc_or_vt) {
        drone->speed = vc_or_vt;
    }
    drone->distance = L;
}

// Braking towards target at the end of a straight of length L.
float BrakeTowards(tDrone_spec* drone, float target, float L, float dt) {
    float v = drone->speed;
    float rest = L - drone->distance;
    // From v² - target² = 2·a·rest, the even deceleration that meets the target exactly at the
    // end. With v = 8, target = 6 and rest = 2 it is 28 / 4 = 7, so a pass of 0.04 leaves a speed
    // of 7.72.
    float a = rest > kTiny ? (v * v - target * target) / (2.0f * rest) : 0.0f;
    float time_to_target = a > kTiny ? (v - target) / a : 0.0f;
    if (time_to_target > dt) {
        drone->speed = v - a * dt;
        return dt;
    }
    // The target is reached within this pass, so just the time needed is reported and the
    // remainder goes to the next pass. With no distance left that time is 0 and the speed drops at
    // once.
    drone->speed = target;
    return time_to_target;
}

// The end of the straight is reached this pass: the drone stops there (at
// most target fast) after the time the rest takes at its speed, so that no
// pass carries it past the end and the corner starts where it stands.
float ReachTheEnd(tDrone_spec* drone, float L, float target) {
    // The callers come here when s < L and s + v·dt > L. That makes the speed positive, so the
    // division is defined, and the time less than dt.
    float used = (L - drone->distance) / drone->speed;
    drone->distance = L;
    if (drone->speed > target) {
        drone->speed = target;
    }
    return used;
}

// Picks one action for the pass by distance and speed: enter the corner, reach the end, hold a
// constant speed, brake, coast, or accelerate. The order matters, because the later cases count on
// the end not being reached at the present speed.
tStraight StraightCar(tDrone_spec* drone, float dt, float frame) {
    const tDrone_type_info* type = drone->type;
    float L = drone->current_section->length - drone->cut;
    if (IsConstantSpeed(drone)) {
        // Both speeds are set on each pass, so such a drone is at full speed from its first frame
        // and has nothing to brake for.
        drone->speed = drone->corner_speed = type->constant_speed;
    }
    float vc = drone->corner_speed;
    float s = drone->distance;
    float v = drone->speed;
    if (s >= L) {
        EnterCorner(drone, L, vc, true);
        return {0.0f, true};
    }
    float used;
    if (s + v * dt > L) {
        // The phase stays straight here. The next pass finds s >= L and enters the corner with the
        // time left over.
        return {ReachTheEnd(drone, L, vc), true};
    } else if (IsConstantSpeed(drone)) {
        used = dt;
    } else {
        float acceleration = DroneAcceleration(type);
        // The point where braking begins, reckoned at a deceleration of 1. Slowing from 6 to 1.5
        // takes (36 - 2.25) / 2 = 16.875 units before the end. BrakeTowards then works out the
        // actual rate from the distance that is left.
        float B = L - (v * v - vc * vc) / 2.0f;
        if (v > vc && s >= B) {
            used = BrakeTowards(drone, vc, L, dt);
        } else if (v > vc && (s + v * dt > B || s + v * dt + acceleration * dt * dt / 2.0f > B)) {
            // Another step, with or without acceleration, would cross the braking point, so the
            // drone holds its speed for this pass and brakes from the next.
            used = dt;
        } else {
            drone->speed = std::fmin(v + acceleration * dt, DroneTopSpeed(type));
            used = frame;
        }
    }
    return {used, false};
}

// A plane's phase is logged when it changes, not every frame.
void LogPlanePhase(tDrone_spec* drone, int phase, const char* name) {
    if (drone->logged_plane_phase != phase) {
        DebugPrintf("%s", name);
        drone->logged_plane_phase = phase;
    }
}

// The speed a plane aims for on its present section. Unlike a car's, it does not depend on the arc
// ahead: StraightPlane works with this value and not with corner_speed.
float PlaneTarget(tDrone_spec* drone) {
    const tDrone_type_info* type = drone->type;
    switch (drone->current_section->section_type) {
    case 4:
    case 5: LogPlanePhase(drone, 1, "APPROACH"); return DroneTopSpeed(type) * 0.66f;
    case 6: LogPlanePhase(drone, 2, "TAXI/LANDING"); return DroneCornerSpeed(type);
    default: LogPlanePhase(drone, 3, "TAKEOFF/INFLIGHT"); return DroneTopSpeed(type);
    }
}

tStraight StraightPlane(tDrone_spec* drone, float dt, float frame) {
    const tDrone_type_info* type = drone->type;
    float L = drone->current_section->length - drone->cut;
    float vt = PlaneTarget(drone);
    float s = drone->distance;
    float v = drone->speed;
    float acceleration = DroneAcceleration(type);
    int section_type = drone->current_section->section_type;
    // On section types 2 and 3 the plane skips the braking envelope and loses speed at its own
    // rate, further down.
    bool brakes_ahead = section_type != 2 && section_type != 3;
    float B = L - (v * v - vt * vt) / 2.0f;
    if (s >= L) {
        // The plane takes its speed into the corner unchanged, even above the target.
        EnterCorner(drone, L, vt, false);
        return {0.0f, true};
    }
    if (s + v * dt > L) {
        DebugPrintf("eDDS_straight_driving: CLAUSE 2 %f %f", v, vt);
        // Passing v as its own limit leaves the speed alone, so a plane below its target is not
        // sped up here.
        float used = v > vt ? ReachTheEnd(drone, L, vt) : ReachTheEnd(drone, L, v);
        return {used, true};
    }
    if (brakes_ahead && v > vt && s >= B) {
        DebugPrintf("eDDS_straight_driving: decel_envelope %f %f %f", s, B, L);
        return {BrakeTowards(drone, vt, L, dt), false};
    }
    if (brakes_ahead && v > vt && (s + v * dt > B || s + v * dt + acceleration * dt * dt / 2.0f > B)) {
        return {dt, false};
    }
    if (v > vt) {
        // Too fast but still short of the braking point, or on type 2 or 3: it slows at the type's
        // acceleration, though not below its corner speed. From 8, with a rate of 2 and a pass of
        // 0.04, it comes to 7.92.
        drone->speed = std::fmax(v - acceleration * dt, DroneCornerSpeed(type));
    } else {
        drone->speed = std::fmin(v + acceleration * dt, DroneTopSpeed(type));
    }
    return {frame, false};
}

float Straight(tDrone_spec* drone, float dt, float frame) {
    tStraight pass = IsPlane(drone) ? StraightPlane(drone, dt, frame) : StraightCar(drone, dt, frame);
    if (!pass.placed) {
        // Uses the speed after this pass changed it. When the pass has already put the distance at
        // the end, adding to it would overshoot.
        drone->distance += pass.used * drone->speed;
    }
    // The position is worked out afresh from the node and the distance along the section, so
    // rounding does not build up over many frames.
    br_vector3 p = NodePosition(drone->current_node);
    const br_vector3& d = drone->current_section->direction;
    for (int a = 0; a < 3; a++) {
        p.v[a] += d.v[a] * drone->distance;
    }
    PlaceAt(drone, p);
    drone->speed_copy = drone->speed;
    return pass.used;
}

float StartStraight(tDrone_spec* drone) {
    DebugPrintf("eDDS_straight_start");
    // Choosing comes first, as CalculateDrivingInfo and LookAlong both read the section and nodes
    // it selects. If there is nowhere to go the drone becomes stationary, and the negative result
    // ends its frame.
    if (!ChooseNextDroneSection(drone)) {
        NewDroneState(drone, eDrone_state_stationary);
        return -1.0f;
    }
    CalculateDrivingInfo(drone);
    LookAlong(drone, drone->current_section->offset);
    // Set here as well as in CalculateDrivingInfo, because that returns before setting the phase
    // when the corner has no arc.
    drone->movement = eDrone_straight;
    return 0.0f;
}

// Advances the drone along the arc by angle and turns it gradually towards the next section. It
// depends on the centre, angles and frames that CalculateDrivingInfo stored when the straight
// began.
float Corner(tDrone_spec* drone, float dt, float frame) {
    float r = drone->radius;
    br_vector3 corner = NodePosition(drone->next_node);
    if (r <= 0.0f || drone->cut == 0.0f || drone->next_section == nullptr) {
        // No arc: the straight ended at the node; the next one turns sharply.
        if (r > 0.0f) {
            PlaceAt(drone, corner);
        }
        // The next section is measured from this node, so its distance starts at 0. No time is
        // used and the drone turns within the same frame.
        drone->distance = 0.0f;
        drone->movement = eDrone_straight_start;
        return 0.0f;
    }
    float v = drone->speed;
    // A standing drone cannot move along the arc, and its speed is a divisor below. The negated
    // test also catches NaN.
    if (!(v > 0.0f)) {
        return frame;
    }
    // The arc length covered, divided by the radius: 0.04 s at speed 5 on a radius of 2 gives 0.1
    // radian.
    float step = dt * v / r;
    float previous = drone->current_angle;
    bool finished;
    float used;
    if (drone->left_turn) {
        finished = previous + step >= drone->end_angle;
        drone->current_angle = finished ? drone->end_angle : previous + step;
    } else {
        finished = previous - step <= drone->end_angle;
        drone->current_angle = finished ? drone->end_angle : previous - step;
    }
    // A finished arc reports just the time its last piece took, so the next straight gets the
    // remainder. An unfinished one ends the frame.
    used = finished ? r * std::fabs(drone->end_angle - previous) / v : frame;
    // The point lies in the corner's own plane, relative to the node. The inverse frame tilts it
    // back into the world before the node's position is added.
    br_vector3 local = {{drone->centre[0] + r * std::cos(drone->current_angle), 0.0f,
                         drone->centre[1] + r * std::sin(drone->current_angle)}};
    br_vector3 world;
    BrMatrix34ApplyV(&world, &local, &drone->corner_frame_inverse);
    BrVector3Accumulate(&world, &corner);
    PlaceAt(drone, world);
    float span = drone->end_angle - drone->start_angle;
    // The share of the arc covered, from 0 to 1. Both differences have the same sign whichever way
    // the angle runs.
    float t = span != 0.0f ? (drone->current_angle - drone->start_angle) / span : 1.0f;
    drone->progress = t;
    br_vector3 direction;
    for (int a = 0; a < 3; a++) {
        direction.v[a] = drone->next_section->direction.v[a] * t + drone->current_section->direction.v[a] * (1.0f - t);
    }
    LookAlong(drone, direction);
    if (finished) {
        // The arc ends a cut's length past the node, so the next straight starts from there and
        // not from the node.
        drone->distance = drone->cut;
        drone->movement = eDrone_straight_start;
    }
    drone->speed_copy = drone->speed;
    return used;
}

}  // namespace

// Works out the corner at the end of the section just chosen: its plane, the arc's radius and
// centre, the angles where it starts and ends, and the speed to take it at. The arc touches both
// sections at the same distance from the node, the cut. Any case without a usable arc goes through
// NoArc and SetCornerSpeed and returns early.
void CalculateDrivingInfo(tDrone_spec* drone) {
    const tDrone_type_info* type = drone->type;
    float d = IsPlane(drone) ? 3.0f : 0.5f;
    float minimum = IsPlane(drone) ? 0.1f : 0.02f;
    drone->progress = 0.0f;
    drone->replay_progress = 0.0f;
    DebugPrintf("CalculateDrivingInfo called - centre node %d, radius %f, section after corner %p", drone->next_node,
                drone->radius, (void*)drone->next_section);
    if (drone->next_section == nullptr || drone->node_after < 0 || !(type->flags & kDrone_smooth)) {
        // Centre and angles keep their old values here. Corner does not read them while the cut is
        // 0.
        NoArc(drone);
        SetCornerSpeed(drone);
        return;
    }
    br_vector3 corner = NodePosition(drone->next_node);
    br_vector3 a, b, n;
    br_vector3 from = NodePosition(drone->current_node), to = NodePosition(drone->node_after);
    BrVector3Sub(&a, &from, &corner);
    BrVector3Sub(&b, &to, &corner);
    BrVector3Cross(&n, &b, &a);
    // The normal of the plane through both sections is made to point upwards, so that the sign of
    // the turn does not depend on how the plane tilts.
    if (n.v[1] < 0.0f) {
        BrVector3Negate(&n, &n);
    }
    float n_length = BrVector3Length(&n);
    if (n_length > kTiny) {
        BrVector3InvScale(&n, &n, n_length);
    } else {
        // The sections lie in one line and have no plane of their own. Any normal will do, since
        // the turn then comes out without an arc.
        BrVector3Set(&n, 1.0f, 0.0f, 0.0f);
    }
    // The cross product of the normal and the world's up: turning about it brings the corner's
    // plane level. On flat ground it vanishes, but the angle is 0 then and the substitute axis has
    // no effect.
    br_vector3 axis = {{-n.v[2], 0.0f, n.v[0]}};
    float axis_length = BrVector3Length(&axis);
    if (axis_length > kTiny) {
        BrVector3InvScale(&axis, &axis, axis_length);
    } else {
        BrVector3Set(&axis, 1.0f, 0.0f, 0.0f);
    }
    float cos_tilt = n.v[1] < -1.0f ? -1.0f : (n.v[1] > 1.0f ? 1.0f : n.v[1]);
    // BRender angles have 65536 units to a turn, so a quarter turn is 16384. Theta is computed
    // back from the rounded units and so agrees with the rotation applied below.
    int units = (int)(std::acos(cos_tilt) * 65536.0f / (2.0f * kPi)) & 0xffff;
    float theta = (float)units * 2.0f * kPi / 65536.0f;
    if (theta > kPi) {
        theta = 0.0f;
    } else if (theta > kPi / 2.0f) {
        theta = kPi - theta;
    }
    if (type->kind == eDrone_car || type->kind == eDrone_train) {
        // The steeper the corner's plane, the tighter the arc for cars and trains: d is 0.5 when
        // level, 0.26 at 45 degrees and 0.02 when upright.
        d = (d - minimum) * (1.0f - theta * 2.0f / kPi) + minimum;
    }
    BrMatrix34Rotate(&drone->corner_frame, (br_angle)units, &axis);
    BrMatrix34LPInverse(&drone->corner_frame_inverse, &drone->corner_frame);
    br_vector3 ta, tb;
    BrMatrix34ApplyV(&ta, &a, &drone->corner_frame);
    BrMatrix34ApplyV(&tb, &b, &drone->corner_frame);
    float ax = ta.v[0], az = ta.v[2], bx = tb.v[0], bz = tb.v[2];
    float a_length = std::sqrt(ax * ax + az * az), b_length = std::sqrt(bx * bx + bz * bz);
    if (a_length * a_length == 0.0f || b_length * b_length == 0.0f) {
        NoArc(drone);
        SetCornerSpeed(drone);
        return;
    }
    // Cosine and sine of the angle at the node between the way back and the way on, once divided
    // by their common length. Driving straight on gives -1 and 0, a right angle gives 0 and ±1.
    float co = ax * bx + az * bz;
    float si = bx * az - ax * bz;
    float pair = std::sqrt(co * co + si * si);
    if (pair > kTiny) {
        co /= pair;
        si /= pair;
    } else {
        co = 1.0f;
        si = 0.0f;
    }
    // This flag decides which way the arc's angle runs: up when set, down when clear. A drone
    // heading along -z that turns onto +x has it set.
    drone->left_turn = si > 0.0f;
    // A sine under 0.04 is a bend of less than about 2.3 degrees, or an almost complete reversal.
    // Neither gets an arc, and the second test keeps the divisor below from vanishing.
    if (std::fabs(si) < 0.04f || co + 1.0f <= kTiny) {
        NoArc(drone);
        SetCornerSpeed(drone);
        return;
    }
    // The tangent of half the angle between the sections, which also links radius and cut: r =
    // t·cut. At a level right angle with d = 0.5, t is 1 and the cut is 0.5 + 0.707 + 0.5 = 1.707.
    float t = std::fabs(si) / (co + 1.0f);
    float f = d * (co + 1.0f) / std::fabs(si);
    float root = (t * t * d + 2.0f * t * f - d) * d;
    float cut = t * d + std::sqrt(root > 0.0f ? root : 0.0f) + f;
    // A section can have an arc at both ends. Holding each cut to a third of its length leaves at
    // least a third of it straight.
    if (9.0f * cut * cut > a_length * a_length) {
        cut = a_length / 3.0f;
    }
    if (9.0f * cut * cut > b_length * b_length) {
        cut = b_length / 3.0f;
    }
    float r = t * cut;
    drone->cut = cut;
    drone->radius = r;
    float cx, cz;
    if (drone->left_turn) {
        cx = (bx * cut - r * bz) / b_length;
        cz = (bx * r + bz * cut) / b_length;
    } else {
        cx = (bx * cut + r * bz) / b_length;
        cz = (-r * bx + bz * cut) / b_length;
    }
    drone->centre[0] = cx;
    drone->centre[1] = cz;
    drone->steering_radius = (1.0f + 7.0f * std::sin(theta)) * std::sqrt(cx * cx + cz * cz);
    drone->start_angle = AngleOf(ax * cut / a_length - cx, az * cut / a_length - cz);
    drone->end_angle = AngleOf(bx * cut / b_length - cx, bz * cut / b_length - cz);
    // Both angles come back between 0 and two pi, so an arc may cross the zero direction. Adding a
    // full turn keeps the sweep running one way: a start of 5.5 and an end of 0.8 become 5.5 and
    // 7.08. Corner's end tests rely on that.
    if (drone->left_turn) {
        while (drone->end_angle < drone->start_angle) {
            drone->end_angle += 2.0f * kPi;
        }
    } else {
        while (drone->start_angle < drone->end_angle) {
            drone->start_angle += 2.0f * kPi;
        }
    }
    drone->current_angle = drone->start_angle;
    drone->movement = eDrone_straight;
    // Comes last because it reads the radius.
    SetCornerSpeed(drone);
}

// Spends the frame's time over several passes, so that one frame can finish a straight, go round
// an arc and begin the next section. Each phase returns the time it used, and a phase may change
// the movement for the next pass.
void MoveDroneFor(tDrone_spec* drone, float frame) {
    // Also rejects NaN, which a plain test for <= 0 would let through.
    if (!(frame > 0.0f)) {
        return;
    }
    float budget = frame;
    for (int pass = 0; pass < kMax_passes_per_frame && budget > 0.0f; pass++) {
        float used;
        switch (drone->movement) {
        case eDrone_straight_start: used = StartStraight(drone); break;
        case eDrone_straight: used = Straight(drone, budget, frame); break;
        case eDrone_corner: used = Corner(drone, budget, frame); break;
        default: PDShowFatalErrorAndExit("Invalid drone movement phase");
        }
        // Negative means the drone has stopped; a whole frame means the phase has finished with
        // this frame, however much of the budget was left.
        if (used < 0.0f || used >= frame) {
            return;
        }
        budget -= used;
    }
}

// Both entry points share one driver, since the phases tell planes from cars by the type's kind.
void MoveThisDroneCar(tDrone_spec* drone) { MoveDroneFor(drone, gAI_frame_seconds); }
void MoveThisDronePlane(tDrone_spec* drone) { MoveDroneFor(drone, gAI_frame_seconds); }
