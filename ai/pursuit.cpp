// The pursuit objective: drive at the pursued car while it is in sight,
// along its trail when it is not, back off when stuck against it.
#include "ai/opponents_internal.h"
#include "cars/car.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/win32_main.h"

using namespace opponents;

namespace {

const char* Name(const tOpponent_spec* spec) { return spec->car_spec != nullptr ? spec->car_spec->driver_name : ""; }

// Builds a path of two nodes joined by one section, which stands in for the road network while the
// pursued car is in sight. The node places are zeroed here and filled in by FollowLineOfSight on
// each run.
void LayOutPrivatePath(tOpponent_spec* spec) {
    tPursuit_block* p = &spec->pursuit;
    for (tOpponent_path_node& node : p->private_nodes) {
        node = tOpponent_path_node{};
        node.sections[0] = kPrivate_section_number;
        node.number_of_sections = 1;
    }
    p->private_section = tOpponent_path_section{};
    p->private_section.node_indices[0] = kPrivate_node_first;
    p->private_section.node_indices[1] = kPrivate_node_second;
    p->private_section.diz_speed[0] = p->private_section.diz_speed[1] = 255;
    p->private_section.width = 0.5f;
    p->private_section.length = 3.0f;
}

// Returns the trail section nearest to the opponent's car; callers take a negative result as none
// found.
int NearestTrailSegment(tOpponent_spec* spec, br_vector3* nearest, float* distance) {
    br_vector3 place = CarPlace(spec->car_spec), direction;
    return FindNearestSection(&spec->pursuit.pursued_car->trail, &place, &direction, nearest, distance);
}

// Replaces the pursuit with another objective, so callers must stop working on the pursuit
// straight after.
void GiveUp(tOpponent_spec* spec) { NewObjective(spec, eObjective_get_near_player, nullptr); }

// Decides between the line of sight and the trail; false when the pursuit
// ended.
bool ChooseWay(tOpponent_spec* spec) {
    tPursuit_block* p = &spec->pursuit;
    tCar_spec* car = spec->car_spec;
    tCar_spec* pursued = p->pursued_car;
    uint32_t now = gAI_time;
    float distance = spec->distance_to_player;
    if (spec->flags & kOpponent_cheating) {
        // A cheating opponent gets no memory of a sighting: last_seen drops to 0 as soon as the
        // line is blocked or the distance reaches 30.
        p->last_seen = distance < 30.0f && SightLineClear(CarPlace(pursued), CarPlace(car)) ? now : 0;
    } else if ((spec->flags & kOpponent_player_spotted) ||
               (p->next_sight_check < now && distance < 35.0f && SightLineClear(CarPlace(pursued), CarPlace(car)))) {
        // Only a success postpones the next check. Seen at 5000, the line is not cast again until
        // after 5900, whereas a failed cast is repeated on the next call. The spotted flag skips
        // both the timer and the distance limit.
        p->last_seen = now;
        p->next_sight_check = now + 900;
    }
    // A sighting holds for 3000: seen at 5000, the car is still chased directly at 7999 and by its
    // trail from 8000.
    if (p->last_seen + 3000 > now) {
        if (p->pursuit_state != ePCS_following_line_of_sight) {
            DebugPrintf("%s: Commencing ePCS_following_line_of_sight state", Name(spec));
            p->pursuit_state = ePCS_following_line_of_sight;
            // The path is started only on entering the state; later calls just run it from
            // FollowLineOfSight.
            ProcessFollowPath(spec, ePOC_start, 1, 1, 0);
        }
        return true;
    }
    // Fewer than two points make no section to follow.
    if (pursued->trail.trail_point_count < 2) {
        DebugPrintf("%s: Giving up pursuit - not visible & no trail yet", Name(spec));
        GiveUp(spec);
        return false;
    }
    // The nearest section is looked up only on entering the state; from then on FollowTrail keeps
    // current_section right.
    if (p->pursuit_state != ePCS_following_trail) {
        p->pursuit_state = ePCS_following_trail;
        br_vector3 nearest;
        float d = 0.0f;
        int segment = NearestTrailSegment(spec, &nearest, &d);
        if (segment < 0 || d > 20.0f) {
            DebugPrintf("%s: Giving up pursuit - not visible & trail ain't close enough (%f)", Name(spec),
                        static_cast<double>(d));
            GiveUp(spec);
            return false;
        }
        DebugPrintf("%s: Commencing ePCS_following_trail state", Name(spec));
        spec->follow.current_section = static_cast<int16_t>(segment);
        ProcessFollowPath(spec, ePOC_start, 1, 0, 0);
    }
    return true;
}

void FollowTrail(tOpponent_spec* spec) {
    tCar_spec* pursued = spec->pursuit.pursued_car;
    if (pursued->trail.trail_moved_on) {
        if (spec->follow.current_section == kTrail_section_base) {
            // The section being followed was the first one and has dropped off the trail, so a new
            // one must be found.
            br_vector3 nearest;
            float d = 0.0f;
            int segment = NearestTrailSegment(spec, &nearest, &d);
            DebugPrintf("%s: Trail got away; found new trail section %d", Name(spec), segment);
            // Stricter than on entering the trail: the nearest point must also be in clear sight.
            if (segment < 0 || d > 20.0f || !SightLineClear(CarPlace(spec->car_spec), nearest)) {
                DebugPrintf("%s: ...which unfortunately is too far away (%fBRU) or not visible - end of pursuit",
                            Name(spec), static_cast<double>(d));
                GiveUp(spec);
                return;
            }
            spec->follow.current_section = static_cast<int16_t>(segment);
            ProcessFollowPath(spec, ePOC_start, 1, 0, 0);
        } else if (spec->follow.current_section > kTrail_section_base) {
            // The trail's sections have moved down by one, so the index follows to stay on the
            // same stretch: base + 3 becomes base + 2.
            spec->follow.current_section--;
        }
    }
    int result = ProcessFollowPath(spec, ePOC_run, 1, 0, 0);
    if (result == 1 || result == 2) {
        GiveUp(spec);
    }
}

// Steers at a point ahead of the pursued car, rewriting both private nodes on each run because
// both cars move. A car without a body counts as standing still.
void FollowLineOfSight(tOpponent_spec* spec) {
    tPursuit_block* p = &spec->pursuit;
    tCar_spec* car = spec->car_spec;
    tCar_spec* pursued = p->pursued_car;
    br_vector3 v_pursued = pursued->body != nullptr ? pursued->body->velocity : V3(0.0f, 0.0f, 0.0f);
    br_vector3 v_own = car->body != nullptr ? car->body->velocity : V3(0.0f, 0.0f, 0.0f);
    float between = Distance(CarPlace(car), CarPlace(pursued));
    float relative = Length(Sub(v_pursued, v_own));
    // The lead is half the time needed to cover the gap at the relative speed: 20 apart at a
    // relative speed of 10 gives 1, so the aim is where the pursued car will be one time unit on.
    // Below a relative speed of 1 there is no lead, which also keeps the division away from zero.
    float k = relative >= 1.0f ? 0.5f * between / relative : 0.0f;
    p->private_nodes[0].p = CarPlace(car);
    p->private_nodes[1].p = Add(CarPlace(pursued), Scale(v_pursued, k));
    ProcessFollowPath(spec, ePOC_run, 1, 1, between < 2.0f ? 1 : 0);
}

// Works in three stages by the time since backing up began: reverse up to 2200, brake up to 3000,
// then release. Forces are multiplied by the mass so that light and heavy cars get the same
// acceleration.
void BackUp(tOpponent_spec* spec) {
    tPursuit_block* p = &spec->pursuit;
    tCar_spec* car = spec->car_spec;
    uint32_t since = gAI_time - p->backing_up_since;
    float mass = CarMass(car);
    if (since <= 2200) {
        car->curvature = 0.0f;
        SetBrakeForce(car, 0.0f);
        SetAccelerationForce(car, -8.0f * mass);
        return;
    }
    SetAccelerationForce(car, 0.0f);
    SetBrakeForce(car, 15.0f * mass);
    // Undoes the brake set just above. Going back to what_now makes the next run choose a way
    // afresh and start its path again.
    if (since > 3000) {
        SetBrakeForce(car, 0.0f);
        p->pursuit_state = ePCS_what_now;
        DebugPrintf("%s: Finished backing up.", Name(spec));
    }
}

}  // namespace

namespace opponents {

// Both ends are raised, by 0.15 and 0.3, so that the line does not run along the ground. The
// heights differ, so swapping the arguments tests a slightly different line.
int SightLineClear(const br_vector3& from, const br_vector3& to) {
    br_vector3 a = V3(from.v[0], from.v[1] + 0.15f, from.v[2]);
    br_vector3 b = V3(to.v[0], to.v[1] + 0.3f, to.v[2]);
    // The track's faces are one-sided: a wall seen from its back would let
    // the line through, so the line is also cast the other way.
    return TrackSegmentClear(a, b) && TrackSegmentClear(b, a);
}

// Needs the start phase before any run phase; other phases do nothing. A run first checks whether
// the pursuit is over, then settles the state, and lastly acts on it.
void ProcessPursueAndTwat(tOpponent_spec* spec, int phase) {
    tPursuit_block* p = &spec->pursuit;
    uint32_t now = gAI_time;
    if (phase == ePOC_start) {
        DebugPrintf("%s: ProcessPursueAndTwat() - new objective started", Name(spec));
        LayOutPrivatePath(spec);
        p->next_sight_check = p->backing_up_since = p->last_seen = p->last_collided_with_pursuee = 0;
        // Set to now rather than 0, so the wait of 7000 for being too close counts from the start
        // of the pursuit.
        p->last_far_from_pursuee = now;
        p->pursuit_state = ePCS_what_now;
        return;
    }
    if (phase != ePOC_run || p->pursued_car == nullptr) {
        return;
    }
    float distance = spec->distance_to_player;
    // The private section's length follows the distance but never falls below 3: 12 gives 12, 1.2
    // gives 3.
    p->private_section.length = distance > 3.0f ? distance : 3.0f;
    if (distance > 3.0f) {
        p->last_far_from_pursuee = now;
    }
    // An opponent of attitude 3 never ends the pursuit this way, however low its level.
    if (spec->attitude != 3 && PursuitLevel(spec) < 15) {
        DebugPrintf("%s: Completing pursuit objective because I'm happy now", Name(spec));
        CompleteObjective(spec);
        return;
    }
    // While backing up no new way is chosen; BackUp itself leaves the state when its time has run
    // out.
    if (p->pursuit_state != ePCS_backing_up) {
        uint32_t since_collision = now - p->last_collided_with_pursuee;
        const tCollision_object* body = p->pursued_car->body;
        float pursued_speed = body != nullptr ? Length(body->velocity) : 0.0f;
        // The zero test keeps a pursuit without any collision out of this case. The limit of 0.3
        // is in metres and is converted, as velocities are in world units.
        if (p->last_collided_with_pursuee != 0 && since_collision > 1000 && since_collision < 3000 &&
            pursued_speed < 0.3f / kMetres_per_unit) {
            DebugPrintf("%s: Backing up because we're 'stationary' after colliding with pursuee", Name(spec));
            p->backing_up_since = now;
            p->pursuit_state = ePCS_backing_up;
        } else if (p->last_far_from_pursuee + 7000 < now && p->last_collided_with_pursuee + 7000 < now &&
                   p->backing_up_since + 10000 < now) {
            // Reached after more than 7000 spent within 3 of the pursued car with no collision in
            // that time, and more than 10000 after the last backing up began.
            DebugPrintf("%s: Backing up because we're too close to pursuee without having twatted him", Name(spec));
            p->backing_up_since = now;
            p->pursuit_state = ePCS_backing_up;
        } else if (!ChooseWay(spec)) {
            // ChooseWay has already replaced the objective, so the switch must not act on the
            // ended pursuit.
            return;
        }
    }
    switch (p->pursuit_state) {
    case ePCS_following_trail: FollowTrail(spec); break;
    case ePCS_following_line_of_sight: FollowLineOfSight(spec); break;
    case ePCS_backing_up: BackUp(spec); break;
    // Not reached in normal running: by now the state is backing up or one of the two that
    // ChooseWay sets when it returns true.
    default: PDEnterDebugger("ERROR: what_now state called in ProcessPursueAndTwat()"); break;
    }
}

}  // namespace opponents
