// Hiding an unseen opponent's car and putting it back into the world: on
// its path, on the ground, at a free spot.
#include <algorithm>
#include <cmath>

#include "ai/ai.h"
#include "ai/opponents_internal.h"
#include "ai/physics_set.h"
#include "cars/car.h"
#include "cars/car_frame.h"
#include "cars/non_car_objects.h"
#include "kit/kit.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "replay/replay.h"
#include "world/special_volume.h"

using namespace opponents;

namespace {

// Hides an opponent's car, shows it again where there is room, or moves it hidden along its route.
// The public calls first choose a spot on the path network, then hand over to
// MassageOpponentPosition, which keeps only the car's heading, sets it on the nearest surface,
// resets its body and tests it against the other bodies. When a try is blocked it shifts the car a
// little and starts again; after the last one it hides the car and walks it along its route. The
// kOpponent_materialised flag records which state the car is in, and ShowCar is where it changes.
constexpr int kMaterialise_tries = 24;
// SetOnGround's other numbers hang on this length: its upper ray starts 101 m up, and its twenty
// slices of 5 m are each 0.05 of it.
constexpr float kRay_metres = 100.0f;

void ZeroMotion(tCar_spec* car) {
    ReleaseCarControls(car);
    car->controls = 0;
    car->steering_rate = 0.0f;
    if (car->body != nullptr) {
        car->body->velocity = V3(0.0f, 0.0f, 0.0f);
        car->body->angular_velocity = V3(0.0f, 0.0f, 0.0f);
    }
}

// Keeps render style, replay record and flag in step. It only marks the physics set as changed; a
// caller that needs the new set at once must call RebuildOpponentPhysicsList itself.
void ShowCar(tOpponent_spec* spec, bool shown) {
    tCar_spec* car = spec->car_spec;
    if (car->car_master_actor != nullptr) {
        car->car_master_actor->render_style = shown ? BR_RSTYLE_DEFAULT : BR_RSTYLE_NONE;
    }
    PipeOpponentMaterialised(car, shown ? 1 : 0);
    spec->flags = shown ? spec->flags | kOpponent_materialised : spec->flags & ~kOpponent_materialised;
    gOpponent_physics_changed = 1;
}

// The ray down from start (metres) of length 100 m: its hit parameter (above
// 1 none) and normal.
float RayDown(const br_vector3& start, float length, br_vector3* normal) {
    br_vector3 end = V3(start.v[0], start.v[1] - length, start.v[2]);
    br_vector3 point;
    float t;
    // The parameter is a fraction of the ray's own length, so 0.5 means 50 m on a 100 m ray but
    // about 2.5 m on a 5.01 m one.
    LineTrackIntersectScaled(&start, &end, normal, &t, &point);
    // The track's "no hit" is 100 or more; these tests read above 1 as none.
    return t;
}

// Puts the car 1 m above the nearest surface below or above it (metres in
// m), tilted onto it.
void SetOnGround(br_matrix34* m) {
    br_vector3 pos = V3(m->m[3][0], m->m[3][1], m->m[3][2]);
    br_vector3 normal_a = V3(0.0f, 1.0f, 0.0f), normal_b = normal_a;
    // The lower ray starts 1 m above the car, so a surface the car has sunk slightly into still
    // counts as below it. The upper ray ends at that same point, and together they cover the
    // column without a gap.
    float ta = RayDown(V3(pos.v[0], pos.v[1] + 1.0f, pos.v[2]), kRay_metres, &normal_a);
    float tb = RayDown(V3(pos.v[0], pos.v[1] + 101.0f, pos.v[2]), kRay_metres, &normal_b);
    // The upper ray reports the highest surface, but the one closest to the car is wanted. Short
    // rays therefore climb from the car in 5 m steps and stop at the first hit; the extra
    // centimetre makes neighbouring slices overlap. A hit halfway down the first slice gives 0.05
    // - 0.025 = 0.025, which is 2.5 m above the lower ray's start.
    if (tb <= 1.0f) {
        for (int i = 0; i < 20; i++) {
            br_vector3 start = V3(pos.v[0], pos.v[1] + 1.0f + 5.0f * static_cast<float>(i + 1), pos.v[2]);
            float h = RayDown(start, 5.01f, &normal_b);
            if (h <= 1.0f) {
                tb = static_cast<float>(i + 1) * 0.05f - h * 0.05f;
                break;
            }
        }
    }
    float t;
    br_vector3 normal;
    // The nearer surface wins, and a negative t means it lies above. With the car at 3 m, the road
    // at 0 and a deck at 9, ta is 0.04 and tb about 0.05, so the road is taken.
    if (tb < ta) {
        t = -tb;
        normal = normal_b;
    } else {
        t = ta;
        normal = normal_a;
    }
    // With no surface in reach the matrix is left as it came.
    if (std::fabs(t) > 1.0f) {
        return;
    }
    // The 2 is the ray's 1 m head start plus the 1 m clearance: from 3 m over a road at 0, 3 - (4
    // - 2) = 1.
    m->m[3][1] -= kRay_metres * t - 2.0f;
    br_vector3 row2 = V3(m->m[2][0], m->m[2][1], m->m[2][2]);
    br_vector3 row0 = V3(m->m[0][0], m->m[0][1], m->m[0][2]);
    float ax = Dot(row2, normal), az = Dot(row0, normal);
    // Rounding can push a dot product just past 1, where asin gives no number.
    ax = ax > 1.0f ? 1.0f : ax < -1.0f ? -1.0f : ax;
    az = az > 1.0f ? 1.0f : az < -1.0f ? -1.0f : az;
    BrMatrix34PreRotateX(m, BrRadianToAngle(std::asin(ax)));
    BrMatrix34PreRotateZ(m, BrRadianToAngle(-std::asin(az)));
}

// Takes the actor's matrix as the truth and copies it to the car and body, so the matrix must be
// back in world units by now. Speed is capped at 10 and follows the car's forward direction.
void PlaceBody(tCar_spec* car, float speed) {
    br_matrix34* m = &car->car_master_actor->t.t.mat;
    tCollision_object* body = car->body;
    br_vector3 forward = CarForward(car);
    float length = Length(forward);
    br_vector3 heading = length >= kTiny_length ? Scale(forward, 1.0f / length) : V3(1.0f, 0.0f, 0.0f);
    float s = speed < 10.0f ? speed : 10.0f;
    car->curvature = 0.0f;
    car->car_matrix = *m;
    for (float& travel : car->suspension_length) {
        travel = car->mechanics.ride_height;
    }
    car->steering_rate = 0.0f;
    car->zorevu_steering_offset = 0.0f;
    car->head_value = 1.0f;
    if (body != nullptr) {
        body->velocity = Scale(heading, s);
        body->angular_velocity = V3(0.0f, 0.0f, 0.0f);
        body->matrix = *m;
        body->saved_matrix = *m;
        BrMatrix34ApplyP(&car->pos, &body->centre_of_mass, m);
        // A stamp that differs from the current one, with an empty range, keeps faces cached at
        // the old place from being used at the new one.
        body->faces_stamp = static_cast<uint16_t>(gFace_cache_stamp - 2);
        body->faces_start = body->faces_end = 0;
        body->at_rest = 0;
    } else {
        car->pos = V3(m->m[3][0], m->m[3][1], m->m[3][2]);
    }
    car->direction = CarForward(car);
}

// The tries of every rematerialisation so far, for the log.
int gRematerialisations = 0;
int gMassage_tries = 0;
int gMassage_most_tries = 0;

void NoteRematerialisation(const tCar_spec* car, const br_matrix34& from, const br_matrix34& to, int tries) {
    DebugPrintf(
        "%s: Rematerialised (took %d attempts, orig. pos. (%7.3f,%7.3f,%7.3f), actual pos. "
        "(%7.3f,%7.3f,%7.3f))",
        car->driver_name, tries, from.m[3][0], from.m[3][1], from.m[3][2], to.m[3][0], to.m[3][1], to.m[3][2]);
    // Counted before the division below, so the divisor is at least 1. Failed placements count
    // too, with all their tries.
    gRematerialisations++;
    gMassage_tries += tries;
    gMassage_most_tries = std::max(gMassage_most_tries, tries);
    DebugPrintf("MassageOpponentPosition() called an avg of %.1f times (max %d) per ReMaterialisation",
                static_cast<double>(gMassage_tries) / static_cast<double>(gRematerialisations), gMassage_most_tries);
}

// Whether a node of the path network lies beyond distance of the point.
bool AnyNodeBeyond(const br_vector3& point, float distance) {
    for (int i = 0; i < gNum_opponent_path_nodes; i++) {
        if (Distance(gOpponent_path_nodes[i].p, point) > distance) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace opponents {

// Integer division by 4 sets the distance and the remainder the direction: forward, back, side,
// other side. k = 9 gives 2 * 0.5 = 1 back, and k = 0 to 3 give no shift. From 21 on the car is
// raised instead; since SetOnGround resets the height, that matters only if it changes which
// surface is found.
br_vector3 MaterialiseRetryOffset(int k, const br_vector3& forward, const br_vector3& side) {
    if (k >= 21) {
        return V3(0.0f, 2.0f * static_cast<float>(k - 20), 0.0f);
    }
    float sign = k % 2 == 1 ? -1.0f : 1.0f;
    if (k % 4 < 2) {
        return Scale(forward, sign * static_cast<float>(k / 4) * 0.5f);
    }
    return Scale(side, sign * static_cast<float>(k / 4) * 0.1f);
}

// Motion is cleared even for a car already hidden, but the change of visibility is recorded only
// once.
void DematerialiseOpponent(tOpponent_spec* spec) {
    tCar_spec* car = spec->car_spec;
    ZeroMotion(car);
    if (spec->flags & kOpponent_materialised) {
        ShowCar(spec, false);
    }
}

// Returns 1 on every path, even when no free spot was found and the car is hidden again; the flag
// tells the outcome.
int MassageOpponentPosition(tOpponent_spec* spec, float speed) {
    tCar_spec* car = spec->car_spec;
    if (spec->flags & kOpponent_materialised) {
        DebugPrintf("%s: Actually, we're already materialised", car->driver_name);
        return 1;
    }
    if (car->car_master_actor == nullptr) {
        return 1;
    }
    br_matrix34* m = &car->car_master_actor->t.t.mat;
    // 10430.378 turns radians into 65536ths of a turn. An unturned car gives 16380 - 16384, about
    // -4, which wraps to just under a full turn: practically no rotation.
    br_angle heading = static_cast<br_angle>(16380 - static_cast<int>(std::atan2(m->m[2][2], m->m[2][0]) * 10430.378f));
    br_matrix34 saved = *m;
    if (car->body != nullptr) {
        car->body->flags |= 0x100;
    }
    ShowCar(spec, true);
    RebuildOpponentPhysicsList();
    br_vector3 forward = CarForward(car);
    br_vector3 side = V3(-m->m[2][2], 0.0f, m->m[2][0]);
    float side_length = Length(side);
    side = side_length > kTiny_length ? Scale(side, 1.0f / side_length) : V3(1.0f, 0.0f, 0.0f);
    bool free = false;
    int tries = 0;
    for (int attempt = 0; attempt < kMaterialise_tries && !free; attempt++) {
        tries = attempt + 1;
        // BrMatrix34RotateY overwrites the whole matrix, dropping pitch, roll and position, so the
        // place is saved first and put back in metres for SetOnGround.
        br_vector3 place = V3(m->m[3][0], m->m[3][1], m->m[3][2]);
        BrMatrix34RotateY(m, heading);
        m->m[3][0] = place.v[0] * kMetres_per_unit;
        m->m[3][1] = place.v[1] * kMetres_per_unit;
        m->m[3][2] = place.v[2] * kMetres_per_unit;
        SetOnGround(m);
        for (int i = 0; i < 3; i++) {
            m->m[3][i] /= kMetres_per_unit;
        }
        PlaceBody(car, speed);
        br_vector3 separation;
        // A non-zero result is read as no collision.
        if (TestCarAgainstBodies(car, &separation) != 0) {
            free = true;
            break;
        }
        // Leaving before the matrix is restored lets the log show the last place tried.
        if (attempt == kMaterialise_tries - 1) {
            break;
        }
        *m = saved;
        // Each offset is measured from the original place, not the previous try, so shifts do not
        // add up. The final try uses offset 22, 4 units up.
        br_vector3 moved =
            Add(V3(saved.m[3][0], saved.m[3][1], saved.m[3][2]), MaterialiseRetryOffset(attempt, forward, side));
        m->m[3][0] = moved.v[0];
        m->m[3][1] = moved.v[1];
        m->m[3][2] = moved.v[2];
    }
    NoteRematerialisation(car, saved, *m, tries);
    if (free) {
        if (car->body != nullptr) {
            FindSurfaceSpecVol(car->body);
        }
        return 1;
    }
    ZeroMotion(car);
    ShowCar(spec, false);
    RebuildOpponentPhysicsList();
    RelocateOpponentAlongRoute(spec);
    return 1;
}

// Returns 1 if the car was already shown and 0 after an attempt, whether or not it succeeded.
// Without a section nearby the car is tried where it stands.
int RematerialiseOpponentHere(tOpponent_spec* spec, float speed) {
    tCar_spec* car = spec->car_spec;
    if (spec->flags & kOpponent_materialised) {
        DebugPrintf("%s: Actually, we're already materialised", car->driver_name);
        return 1;
    }
    br_vector3 place = CarPlace(car), direction, nearest;
    float distance;
    int section = FindNearestSection(nullptr, &place, &direction, &nearest, &distance);
    if (section >= 0) {
        PutCarAt(car, nearest);
        TurnCarToLook(car, direction);
    }
    MassageOpponentPosition(spec, speed);
    float mass = CarMass(car);
    SetAccelerationForce(car, 0.0f);
    SetBrakeForce(car, 0.0f);
    // A car put down within 5 units of the section's second node starts out braking; otherwise it
    // gets a gentle push forward.
    if (section >= 0 &&
        Distance(nearest, gOpponent_path_nodes[gOpponent_path_sections[section].node_indices[1]].p) < 5.0f) {
        SetBrakeForce(car, 15.0f * mass);
    } else {
        SetAccelerationForce(car, 0.5f * mass);
    }
    return 0;
}

int RematerialiseOpponentOnSection(tOpponent_spec* spec, int section_number, float speed) {
    tCar_spec* car = spec->car_spec;
    if (spec->flags & kOpponent_materialised) {
        DebugPrintf("%s: Actually, we're already materialised", car->driver_name);
        return 1;
    }
    const br_vector3* start = GetOpponentsSectionStartNodePoint(spec, section_number);
    const br_vector3* end = GetOpponentsSectionFinishNodePoint(spec, section_number);
    // A section of no length would divide by zero in the projection below; the car then keeps its
    // place and heading.
    if (start != nullptr && end != nullptr && Distance(*start, *end) > 0.0f) {
        br_vector3 a = *start, b = *end;
        br_vector3 ab = Sub(b, a);
        // Projects the car onto the section and clamps to its ends. From (0,0,0) to (0,0,-10), a
        // car at (3,0,-4) gives 40 / 100 = 0.4 and lands at (0,0,-4).
        float t = Dot(Sub(CarPlace(car), a), ab) / Dot(ab, ab);
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        PutCarAt(car, Add(a, Scale(ab, t)));
        TurnCarToLook(car, ab);
    }
    return MassageOpponentPosition(spec, speed);
}

// The car ends up hidden, exactly on a node, with no search for ground or free space. Without a
// section or a player's car nothing changes.
void RelocateOpponentAlongRoute(tOpponent_spec* spec) {
    tCar_spec* car = spec->car_spec;
    br_vector3 place = CarPlace(car), direction, nearest;
    float distance;
    int section = FindNearestSection(nullptr, &place, &direction, &nearest, &distance);
    if (section < 0 || gSelf_car_spec == nullptr) {
        return;
    }
    // Only the distance is refreshed on the way: a node passed within reach
    // must not make the car count as seen.
    spec->last_near_player_time = 0;
    ZeroMotion(car);
    DematerialiseOpponent(spec);
    spec->route_count = 0;
    AppendRouteEntry(spec, section, Dot(CarForward(car), direction) < 0.0f ? 1 : 0);
    TopUpRandomRoute(spec, -1);
    // A network wholly within the near distance has no spot far enough: the
    // walk stops after one full route, at its farthest node. Otherwise it
    // goes on until the car is out of reach, within a bound for far nodes
    // the route can never lead to.
    const br_vector3 player = CarPlace(gSelf_car_spec);
    int bound = kOpponent_route_capacity;
    if (AnyNodeBeyond(player, gNear_player_distance)) {
        int sections = gNum_opponent_path_sections > 0 ? gNum_opponent_path_sections : 1;
        // Grows with the square of the network, as a random route may double back often: 40
        // sections allow 6400 steps.
        bound = std::max(bound, 4 * sections * sections);
    }
    float farthest = -1.0f;
    br_vector3 farthest_place = place;
    for (int i = 1, steps = 0; steps < bound; i++, steps++) {
        // The route is used up: all but its last entry are dropped, so the new entries continue
        // from where the car is, and the walk resumes at index 1.
        if (i >= spec->route_count) {
            DropRouteEntries(spec, i - 1);
            TopUpRandomRoute(spec, -1);
            i = 1;
        }
        const tRoute_entry& entry = spec->next_section[i];
        const br_vector3& node =
            gOpponent_path_nodes[gOpponent_path_sections[entry.section].node_indices[entry.direction]].p;
        PutCarAt(car, node);
        spec->distance_to_player = Distance(node, player);
        if (spec->distance_to_player > gNear_player_distance) {
            return;
        }
        if (spec->distance_to_player > farthest) {
            farthest = spec->distance_to_player;
            farthest_place = node;
        }
    }
    // Nothing visited was out of reach, so the car goes back to the best node seen, with the
    // distance that belongs to it.
    PutCarAt(car, farthest_place);
    spec->distance_to_player = farthest;
}

}  // namespace opponents

// Changes visibility only; position and motion are left alone.
void SetOpponentVisibilityFromReplay(tOpponent_spec* spec, int materialised) {
    if (spec != nullptr && spec->car_spec != nullptr) {
        ShowCar(spec, materialised != 0);
    }
}
