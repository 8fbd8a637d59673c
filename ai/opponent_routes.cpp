// Routes through the path network and the section numbers the follower
// drives: route entries, the pursued car's trail and the private pursuit
// section.
#include <algorithm>
#include <cfloat>

#include "ai/opponents_internal.h"
#include "cars/car.h"
#include "kit/kit.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "platform/win32_main.h"

using namespace opponents;

namespace opponents {

// One value serves all opponents: the target section of the last CalcGetNearPlayerRoute() that ran
// to its end. A different target makes the next call realign the route with the car. -1 never
// equals a usable target, so the first call realigns.
int gNear_player_route_target = -1;

namespace {

// Counts the given start entry as well, so a search reaches at most nine sections beyond the end
// of the route.
constexpr int kSearch_capacity = 10;

// Only numbers of entries now in the route pass. With a base of 20000 and three entries that is
// 20000 to 20002; 20003 fails.
bool IsRouteNumber(const tOpponent_spec* spec, int number) {
    return number >= kRoute_section_base && number - kRoute_section_base < spec->route_count;
}

// A trail segment joins two points, so there is one segment fewer than points: four points give
// segments 0 to 2. The finish point at index + 1 therefore stays inside the trail.
bool IsTrailNumber(const tOpponent_spec* spec, int number) {
    const tCar_spec* pursued = spec->pursuit.pursued_car;
    return number >= kTrail_section_base && number < kRoute_section_base && pursued != nullptr &&
           number - kTrail_section_base < pursued->trail.trail_point_count - 1;
}

// Does no range check of its own; callers test IsRouteNumber() first.
const tRoute_entry& RouteEntry(const tOpponent_spec* spec, int number) {
    return spec->next_section[number - kRoute_section_base];
}

bool Cheating(const tOpponent_spec* spec) { return (spec->flags & kOpponent_cheating) != 0; }

// The node where travel along an entry ends.
int EndNode(const tRoute_entry& entry) { return gOpponent_path_sections[entry.section].node_indices[entry.direction]; }

// One bit per node: node 10 is bit 2 of byte 1.
bool NodeVisited(int node) { return (gOpponent_path_node_visited[node / 8] >> (node % 8)) & 1; }
void MarkNode(int node, bool on) {
    uint8_t bit = static_cast<uint8_t>(1u << (node % 8));
    gOpponent_path_node_visited[node / 8] = static_cast<uint8_t>(on ? gOpponent_path_node_visited[node / 8] | bit
                                                                    : gOpponent_path_node_visited[node / 8] & ~bit);
}

// State shared by all levels of one search. The caller fills work[0], spec, target and deepest,
// and the first level resets the rest. work is the path being tried and best a copy of the best
// path found, whose first out_count entries are valid, the start entry included.
struct tSearch {
    tRoute_entry work[kSearch_capacity];
    tRoute_entry best[kSearch_capacity];
    float best_distance;
    int found;
    int out_count;
    int target;
    const tOpponent_spec* spec;
    int deepest;  // the deepest level reached, for the log
};

// The searches of every route so far, for the log.
int gSearches = 0;
// Sum of the deepest level of each search; divided by gSearches it gives the logged average.
int gSearch_depths = 0;
int gDeepest_search = 0;

// Depth-first search from the end node of work[depth - 1]. A return of 1 only tells the callers to
// stop at once; a search that found the target just once still returns 0. Whether there is a path
// must be read from out_count.
int SearchForSection(tSearch* search, int depth, float distance) {
    search->deepest = std::max(search->deepest, depth);
    // The early return of 1 leaves the nodes of its path marked, so each new search has to clear
    // the bits first. Rounding up covers a part-filled last byte: nine nodes take two bytes.
    if (depth == 1) {
        for (int i = 0; i < (gNum_opponent_path_nodes + 7) / 8; i++) {
            gOpponent_path_node_visited[i] = 0;
        }
        search->best_distance = FLT_MAX;
        search->found = 0;
        search->out_count = 0;
    }
    if (depth >= kSearch_capacity) {
        return 0;
    }
    int n = EndNode(search->work[depth - 1]);
    // Marked only while it is on the current path, so the path cannot loop but another branch may
    // still pass through it. The start node of work[0] is not marked, so the first step may turn
    // back along the start section.
    MarkNode(n, true);
    const tOpponent_path_node* node = &gOpponent_path_nodes[n];
    for (int k = 0; k < node->number_of_sections; k++) {
        int e = node->sections[k];
        const tOpponent_path_section* s = &gOpponent_path_sections[e];
        // Direction 1 travels from node_indices[0] to node_indices[1], direction 0 the other way;
        // node_indices[direction] is thus the far end.
        int direction = s->node_indices[0] == n ? 1 : 0;
        int far = s->node_indices[direction];
        // A one-way section can be entered only at its first node. The test for a visited far node
        // applies to the target section too.
        if (NodeVisited(far) || (s->one_way && s->node_indices[1] == n) ||
            (s->type == kSection_cheat_only && !Cheating(search->spec))) {
            continue;
        }
        search->work[depth].section = static_cast<int16_t>(e);
        search->work[depth].direction = static_cast<uint8_t>(direction);
        // Counts the whole length of the section entered, the target's included, but nothing of
        // the start entry.
        float further = distance + s->length;
        if (e == search->target && further < search->best_distance) {
            search->best_distance = further;
            // The path is work[0] to work[depth]: a target entered at level 5 gives six entries.
            search->out_count = depth + 1;
            for (int i = 0; i <= depth; i++) {
                search->best[i] = search->work[i];
            }
            // The second find, which must be shorter than the first, ends the whole search. After
            // the first, this level gives up its remaining sections and the levels above go on
            // looking for a shorter way.
            if (++search->found >= 2) {
                return 1;
            }
            MarkNode(n, false);
            return 0;
        }
        // At level 9 the last slot of work has just been filled and compared with the target, so
        // there is no room to go deeper.
        if (depth < kSearch_capacity - 1 && SearchForSection(search, depth + 1, further) == 1) {
            return 1;
        }
    }
    MarkNode(n, false);
    return 0;
}

int NearestSectionToCar(const tCar_spec* car, br_vector3* nearest, br_vector3* direction) {
    br_vector3 place = CarPlace(car);
    float distance;
    return FindNearestSection(nullptr, &place, direction, nearest, &distance);
}

}  // namespace

// Only route numbers have node indices here. Trail segments and the private section have just
// points, which GetOpponentsSectionStartNodePoint() gives; for them this reports an error and
// returns -1.
int GetOpponentsSectionStartNode(tOpponent_spec* spec, int number) {
    if (IsRouteNumber(spec, number)) {
        const tRoute_entry& entry = RouteEntry(spec, number);
        return gOpponent_path_sections[entry.section].node_indices[1 - entry.direction];
    }
    DebugPrintf("BIG ERROR - GetOpponentsSectionStartNode() - section not found in next_section array for opponent %s",
                spec->car_spec != nullptr ? spec->car_spec->driver_name : "");
    PDEnterDebugger("BIG ERROR - GetOpponentsSectionStartNode()");
    return -1;
}

int GetOpponentsSectionFinishNode(tOpponent_spec* spec, int number) {
    if (IsRouteNumber(spec, number)) {
        return EndNode(RouteEntry(spec, number));
    }
    DebugPrintf("BIG ERROR - GetOpponentsSectionFinishNode() - section not found in next_section array for opponent %s",
                spec->car_spec != nullptr ? spec->car_spec->driver_name : "");
    PDEnterDebugger("BIG ERROR - GetOpponentsSectionFinishNode()");
    return -1;
}

// The pointer leads into the graph, the pursued car's trail or the spec itself, not to a copy, so
// later changes there show through it. A number that fits none of the three gives nullptr.
const br_vector3* GetOpponentsSectionStartNodePoint(tOpponent_spec* spec, int number) {
    if (IsRouteNumber(spec, number)) {
        return &gOpponent_path_nodes[GetOpponentsSectionStartNode(spec, number)].p;
    }
    if (IsTrailNumber(spec, number)) {
        return &spec->pursuit.pursued_car->trail.trail_points[number - kTrail_section_base];
    }
    if (number == kPrivate_section_number) {
        return &spec->pursuit.private_nodes[0].p;
    }
    PDEnterDebugger("BIG ERROR - GetOpponentsSectionStartNodePoint()");
    return nullptr;
}

const br_vector3* GetOpponentsSectionFinishNodePoint(tOpponent_spec* spec, int number) {
    if (IsRouteNumber(spec, number)) {
        return &gOpponent_path_nodes[GetOpponentsSectionFinishNode(spec, number)].p;
    }
    if (IsTrailNumber(spec, number)) {
        return &spec->pursuit.pursued_car->trail.trail_points[number - kTrail_section_base + 1];
    }
    if (number == kPrivate_section_number) {
        return &spec->pursuit.private_nodes[1].p;
    }
    PDEnterDebugger("BIG ERROR - GetOpponentsSectionFinishNodePoint()");
    return nullptr;
}

// The order of the tests matters: a route number past the end of the route fails the first one and
// gets the trail's 0.5. Unlike the speed accessors, this also takes a plain graph section number.
float GetOpponentsSectionWidth(tOpponent_spec* spec, int number) {
    if (IsRouteNumber(spec, number)) {
        return gOpponent_path_sections[RouteEntry(spec, number).section].width;
    }
    if (number >= kTrail_section_base) {
        return 0.5f;
    }
    if (number == kPrivate_section_number) {
        return spec->pursuit.private_section.width;
    }
    if (number >= 0 && number < gNum_opponent_path_sections) {
        return gOpponent_path_sections[number].width;
    }
    return 0.5f;
}

// A section holds one value for each direction of travel, picked by the entry's direction. The
// private section uses index 0 alone.
int GetOpponentsSectionMinSpeed(tOpponent_spec* spec, int number) {
    if (IsRouteNumber(spec, number)) {
        const tRoute_entry& entry = RouteEntry(spec, number);
        return gOpponent_path_sections[entry.section].min_speed[entry.direction];
    }
    if (number >= kTrail_section_base) {
        return 0;
    }
    if (number == kPrivate_section_number) {
        return spec->pursuit.private_section.min_speed[0];
    }
    DebugPrintf("WARNING - GetOpponentsSectionMinSpeed() - section not found in next_section array for opponent %s",
                spec->car_spec != nullptr ? spec->car_spec->driver_name : "");
    PDEnterDebugger("WARNING - GetOpponentsSectionMinSpeed()");
    return 0;
}

// Chosen as in GetOpponentsSectionMinSpeed(), but trail segments and numbers not found give 255
// instead of 0.
int GetOpponentsSectionDizSpeed(tOpponent_spec* spec, int number) {
    if (IsRouteNumber(spec, number)) {
        const tRoute_entry& entry = RouteEntry(spec, number);
        return gOpponent_path_sections[entry.section].diz_speed[entry.direction];
    }
    if (number >= kTrail_section_base) {
        return 255;
    }
    if (number == kPrivate_section_number) {
        return spec->pursuit.private_section.diz_speed[0];
    }
    DebugPrintf("WARNING - GetOpponentsSectionDizSpeed() - section not found in next_section array for opponent %s",
                spec->car_spec != nullptr ? spec->car_spec->driver_name : "");
    PDEnterDebugger("WARNING - GetOpponentsSectionDizSpeed()");
    return 255;
}

// Only a route number is turned into a graph section index. A trail number becomes its segment
// index, 15002 giving 2, and any other number comes back unchanged, including a route number past
// the end.
int GetRealSection(tOpponent_spec* spec, int number) {
    if (IsRouteNumber(spec, number)) {
        return RouteEntry(spec, number).section;
    }
    if (number >= kTrail_section_base && number < kRoute_section_base) {
        return number - kTrail_section_base;
    }
    return number;
}

// Does not check that the route has an entry, so with an empty route the number returned fails
// IsRouteNumber().
int GetFirstSectionNumber(tOpponent_spec* spec) {
    if (spec->objective == eObjective_pursue_and_twat) {
        if (spec->pursuit.pursuit_state == ePCS_following_trail) {
            return spec->follow.current_section;
        }
        if (spec->pursuit.pursuit_state == ePCS_following_line_of_sight) {
            return kPrivate_section_number;
        }
    }
    return kRoute_section_base;
}

int GetNextSectionNumber(tOpponent_spec* spec, int number) {
    if (number >= kTrail_section_base && number < kRoute_section_base) {
        const tCar_spec* pursued = spec->pursuit.pursued_car;
        int i = number - kTrail_section_base;
        // The last segment starts at the last point but one: with four points 15001 leads to
        // 15002, and 15002 to -1.
        return pursued != nullptr && i + 1 <= pursued->trail.trail_point_count - 2 ? number + 1 : -1;
    }
    if (number >= kRoute_section_base) {
        int i = number - kRoute_section_base + 1;
        // CalcRaceRoute() does not look at the cheat-only type when it picks sections, so an
        // opponent that is not cheating is stopped here, before such an entry.
        if (i < spec->route_count &&
            (Cheating(spec) || gOpponent_path_sections[spec->next_section[i].section].type != kSection_cheat_only)) {
            return number + 1;
        }
    }
    return -1;
}

// Removes the first n entries but never the last one left: with three entries n = 2 leaves one,
// while n = 3 changes nothing and returns 0. On an empty route it returns 0 for every n.
int DropRouteEntries(tOpponent_spec* spec, int n) {
    if (n < 0 || n >= spec->route_count) {
        return 0;
    }
    for (int i = n; i < kOpponent_route_capacity; i++) {
        spec->next_section[i - n] = spec->next_section[i];
    }
    spec->route_count -= n;
    return 1;
}

// Returns 0 and leaves the route alone when it is full.
int AppendRouteEntry(tOpponent_spec* spec, int section, int direction) {
    if (spec->route_count >= kOpponent_route_capacity) {
        return 0;
    }
    spec->next_section[spec->route_count].section = static_cast<int16_t>(section);
    spec->next_section[spec->route_count].direction = static_cast<uint8_t>(direction);
    spec->route_count++;
    return 1;
}

// Leaves the race flags as they are; CalcRaceRoute() resets them when it finds the route empty.
void ClearRoute(tOpponent_spec* spec) { spec->route_count = 0; }

// Dropping entries renumbers those behind them, so the current section must move with them: at
// 20002 two entries go and the same section becomes 20000. Trail numbers lie below the base and
// are left alone.
void DropPassedRouteEntries(tOpponent_spec* spec) {
    int number = spec->follow.current_section;
    if (number > kRoute_section_base) {
        DropRouteEntries(spec, number - kRoute_section_base);
        spec->follow.current_section = kRoute_section_base;
    }
}

// Gives 1 when the nearest point lies on the positive side of the car's z axis or level with the
// car, otherwise 0. The world's z axis stands in for a car without a master actor.
int DirectionFromCarAxis(const tCar_spec* car, const br_vector3& nearest) {
    br_vector3 z = car->car_master_actor != nullptr
                       ? V3(car->car_master_actor->t.t.mat.m[2][0], car->car_master_actor->t.t.mat.m[2][1],
                            car->car_master_actor->t.t.mat.m[2][2])
                       : V3(0.0f, 0.0f, 1.0f);
    return Dot(Sub(nearest, CarPlace(car)), z) >= 0.0f ? 1 : 0;
}

// Adds n random entries, or fills the route when n is negative or would reach its capacity. An
// empty route stays empty, because there is no last entry to go on from.
void TopUpRandomRoute(tOpponent_spec* spec, int n) {
    if (n == 0) {
        PDEnterDebugger("TopUpRandomRoute() called with no seed (woof, bark, etc.)");
        return;
    }
    if (spec->route_count == 0) {
        return;
    }
    int target = n < 0 || spec->route_count + n > kOpponent_route_capacity - 1 ? kOpponent_route_capacity
                                                                               : spec->route_count + n;
    while (spec->route_count < target) {
        const tRoute_entry last = spec->next_section[spec->route_count - 1];
        int end = EndNode(last);
        const tOpponent_path_node* node = &gOpponent_path_nodes[end];
        int candidates[kMax_sections_per_node];
        int count = 0;
        if (node->number_of_sections >= 2) {
            for (int k = 0; k < node->number_of_sections; k++) {
                int e = node->sections[k];
                const tOpponent_path_section* s = &gOpponent_path_sections[e];
                // The section just driven is left out, so turning back happens only when no other
                // section is open.
                if (e == last.section || (s->one_way && s->node_indices[1] == end) ||
                    (s->type == kSection_cheat_only && !Cheating(spec))) {
                    continue;
                }
                candidates[count++] = e;
            }
        }
        // A dead end is left by the same section in reverse, even a one-way one. Each pass of the
        // loop therefore adds an entry, and the loop is sure to end.
        if (count == 0) {
            AppendRouteEntry(spec, last.section, 1 - last.direction);
            continue;
        }
        int e = count == 1 ? candidates[0] : candidates[RandomIntInRange(0, count - 1)];
        AppendRouteEntry(spec, e, gOpponent_path_sections[e].node_indices[1] != end ? 1 : 0);
    }
}

// Extends the route until it is full or the race line has run out. Once race_route_finished is set
// nothing more is added until the route has been emptied.
void CalcRaceRoute(tOpponent_spec* spec) {
    if (spec->route_count >= kOpponent_route_capacity) {
        DebugPrintf("CalcRaceRoute() - Pissing off 'cos projected route full up");
        return;
    }
    if (spec->route_count == 0) {
        DebugPrintf("CalcRaceRoute() - Projected route empty; starting from nearest section");
        spec->race_route_finished = 0;
        spec->race_section_seen = 0;
        br_vector3 nearest, direction;
        int section = NearestSectionToCar(spec->car_spec, &nearest, &direction);
        if (section < 0) {
            return;
        }
        // The first entry is always taken from node 0 to node 1, whichever way the car faces.
        AppendRouteEntry(spec, section, 1);
        if (gOpponent_path_sections[section].type == kSection_race_line) {
            spec->race_section_seen = 1;
        }
    }
    while (spec->route_count < kOpponent_route_capacity && !spec->race_route_finished) {
        const tRoute_entry last = spec->next_section[spec->route_count - 1];
        int end = EndNode(last);
        const tOpponent_path_node* node = &gOpponent_path_nodes[end];
        int classes[3][kMax_sections_per_node];
        int counts[3] = {0, 0, 0};
        for (int k = 0; k < node->number_of_sections; k++) {
            int e = node->sections[k];
            if (e == last.section) {
                continue;
            }
            const tOpponent_path_section* s = &gOpponent_path_sections[e];
            // Sections fall into three classes in order of preference: race line leaving its first
            // node, other sections leaving their first node, and two-way sections driven
            // backwards. A lower class may already hold entries when a higher one turns up; the
            // choice below ignores them.
            if (s->node_indices[0] == end) {
                if (s->type == kSection_race_line) {
                    spec->race_section_seen = 1;
                    classes[0][counts[0]++] = e;
                } else if (counts[0] == 0) {
                    classes[1][counts[1]++] = e;
                }
            } else if (!s->one_way && counts[0] == 0 && counts[1] == 0) {
                classes[2][counts[2]++] = e;
            }
        }
        int chosen = -1;
        for (int c = 0; c < 3; c++) {
            if (counts[c] > 0) {
                int e = classes[c][RandomIntInRange(0, counts[c] - 1)];
                // The first two classes leave from node 0 and so run in direction 1; the third
                // runs in direction 0.
                AppendRouteEntry(spec, e, c < 2 ? 1 : 0);
                chosen = e;
                break;
            }
        }
        if (chosen >= 0) {
            continue;
        }
        // With nowhere left to go, the route ends if it has met race line; otherwise it turns back
        // and keeps looking. On a line of two sections, race line gives a route of two entries,
        // while normal sections fill the route with U-turns.
        if (spec->race_section_seen) {
            spec->race_route_finished = 1;
            break;
        }
        AppendRouteEntry(spec, last.section, 1 - last.direction);
    }
}

// Works in three steps: find the section nearest the player, line the start of the route up with
// the opponent's own car, then extend the end of the route with searches toward the player's
// section. A route that is already full is left as it is.
void CalcGetNearPlayerRoute(tOpponent_spec* spec, tCar_spec* player, int force) {
    if (spec->route_count >= kOpponent_route_capacity || player == nullptr) {
        return;
    }
    uint32_t now = gAI_time;
    // The result is kept on the player's car, so all opponents share one lookup for 900 to 1100
    // units of gAI_time. A failed lookup is repeated on the next call.
    if (player->nearest_path_section < 0 || player->nearest_path_section_due < now) {
        player->nearest_path_section_due = now + static_cast<uint32_t>(1000 + RandomIntInRange(-100, 100));
        br_vector3 nearest, direction;
        player->nearest_path_section = static_cast<int16_t>(NearestSectionToCar(player, &nearest, &direction));
    }
    int target = player->nearest_path_section;
    if (target < 0) {
        PDEnterDebugger("No path section near player. THIS CAN'T HAPPEN!");
        return;
    }
    if (force || spec->route_count == 0 || target != gNear_player_route_target) {
        br_vector3 nearest, direction;
        int e = NearestSectionToCar(spec->car_spec, &nearest, &direction);
        if (e < 0) {
            PDEnterDebugger("No path section near us. THIS CAN'T HAPPEN!");
            return;
        }
        int at = -1;
        for (int i = 0; i < spec->route_count; i++) {
            if (spec->next_section[i].section == e) {
                at = i;
                break;
            }
        }
        // The car has left its route, so the old entries are useless and a new route starts from
        // the section it is near.
        if (at < 0) {
            spec->route_count = 0;
            AppendRouteEntry(spec, e, DirectionFromCarAxis(spec->car_spec, nearest));
        } else {
            const tCollision_object* body = spec->car_spec->body;
            float v2 = body != nullptr ? Dot(body->velocity, body->velocity) : 0.0f;
            // A look-ahead distance that grows with the square of the speed and is zero or less up
            // to a speed of 10, where no further entries are skipped.
            float s = (v2 - 100.0f) / 16.0f / kMetres_per_unit;
            if (s > 0.0f) {
                float d = Distance(nearest, gOpponent_path_nodes[EndNode(spec->next_section[at])].p);
                // Skips entries that end within the look-ahead, but never the last. With s = 25
                // and 10 left on each entry, s falls to 15 and then 5, and the route starts two
                // entries further on.
                while (at < spec->route_count - 1 && d < s) {
                    s -= d;
                    at++;
                    d = gOpponent_path_sections[spec->next_section[at].section].length;
                }
            }
            DropRouteEntries(spec, at);
        }
    }
    if (spec->route_count == 0) {
        return;
    }
    tSearch search;
    search.spec = spec;
    search.target = target;
    while (spec->route_count < kOpponent_route_capacity) {
        search.work[0] = spec->next_section[spec->route_count - 1];
        search.deepest = 0;
        SearchForSection(&search, 1, 0.0f);
        gSearches++;
        gSearch_depths += search.deepest;
        gDeepest_search = std::max(gDeepest_search, search.deepest);
        DebugPrintf(">>>SearchForSection() - max %d, avg %.1f", gDeepest_search,
                    static_cast<double>(gSearch_depths) / static_cast<double>(gSearches));
        // Even a target entered at the first level gives two entries, so fewer means it was not
        // found. The route then gets a few random sections and stays short of full, to be extended
        // by a later call.
        if (search.out_count < 2) {
            if (spec->route_count < kOpponent_route_capacity) {
                TopUpRandomRoute(spec, StrengthRating(spec) < 5 ? 4 : 2);
            }
            break;
        }
        // Starts at 1 because best[0] is the entry already at the end of the route.
        for (int i = 1; i < search.out_count && spec->route_count < kOpponent_route_capacity; i++) {
            AppendRouteEntry(spec, search.best[i].section, search.best[i].direction);
        }
        if (spec->next_section[spec->route_count - 1].section == target) {
            // Goes at least one section past the target, so the next round searches for a way back
            // to it from there, until the route is full or a search fails.
            TopUpRandomRoute(spec, StrengthRating(spec) > 4 ? 1 : RandomIntInRange(1, 2));
        }
    }
    gNear_player_route_target = target;
}

}  // namespace opponents
