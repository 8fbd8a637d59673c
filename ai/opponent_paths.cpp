// The opponents' path network: its loader, its disposal and the
// nearest-section search.
#include "ai/opponent_paths.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "ai/opponents_internal.h"
#include "cars/car.h"
#include "kit/kit_memory.h"
#include "network/network.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/win32_main.h"

// Builds the network in file order, since each stage leans on the one before: section ends are
// checked against the nodes already read, and a cop point is aimed by searching the finished
// sections. The graph's arrays stay in the globals below until the next load or
// DisposeOpponentPaths. FindNearestSection runs one search over either these sections or the
// segments of a trail; with a trail it leaves the globals unread.
tOpponent_path_node* gOpponent_path_nodes = nullptr;
int gNum_opponent_path_nodes = 0;
tOpponent_path_section* gOpponent_path_sections = nullptr;
int gNum_opponent_path_sections = 0;
uint8_t* gOpponent_path_node_visited = nullptr;
tCop_start_point gCop_start_points[kMax_cop_start_points];
int gNum_cop_start_points = 0;
int gSpecial_cop_start_point = -1;

using namespace opponents;

namespace {

// More than any track needs; a bigger count is a broken file.
constexpr int kMax_path_count = 30000;

// Must not return: ReadPathCount would go on to hand back the bad count, and ReadSections would
// index the node array with the bad number.
[[noreturn]] void RefusePaths(const char* what, int value) {
    char message[200];
    std::snprintf(message, sizeof(message), "Opponent paths: %s %d is out of range", what, value);
    PDShowFatalErrorAndExit(message);
}

// Accepts 0 and 30000 themselves. The upper limit also keeps node and section indices, at most
// 29999, within the int16_t that stores them.
int ReadPathCount(tFile_handle file, const char* what) {
    int count = ReadLineInt(file);
    if (count < 0 || count > kMax_path_count) {
        RefusePaths(what, count);
    }
    return count;
}

// Grows an array by extra entries, keeping the old ones.
template <typename T>
T* ReallocExtra(T* old, int old_count, int extra, int mem_class) {
    size_t bytes = sizeof(T) * static_cast<size_t>(old_count + extra);
    T* grown = static_cast<T*>(BrMemAllocate(bytes > 0 ? bytes : 1, static_cast<br_uint8>(mem_class)));
    // The zeroing starts number_of_sections at 0 in new nodes; the loader fills in only p, and
    // AttachSection counts up from there.
    std::memset(grown, 0, bytes);
    if (old != nullptr && old_count > 0) {
        std::memcpy(grown, old, sizeof(T) * static_cast<size_t>(old_count));
    }
    BrMemFree(old);
    return grown;
}

// A full node is not fatal: the section stays in the array with both its ends and is only missing
// from this node's list. A section joining a node to itself takes two slots.
void AttachSection(int node, int section) {
    tOpponent_path_node* n = &gOpponent_path_nodes[node];
    if (n->number_of_sections >= kMax_sections_per_node) {
        DebugPrintf("ERROR: Too many sections (including section #%d) attached to node #%d", section, node);
        return;
    }
    n->sections[n->number_of_sections++] = static_cast<int16_t>(section);
}

// Drops the fraction, then clamps: 12.9 gives 12, -3 gives 0 and 300 gives 255, where a bare cast
// to a byte would wrap 300 to 44.
uint8_t SpeedByte(float value) {
    int v = static_cast<int>(value);
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

void ReadSections(tFile_handle file) {
    int count = ReadPathCount(file, "section count");
    gOpponent_path_sections =
        ReallocExtra(gOpponent_path_sections, gNum_opponent_path_sections, count, kMem_oppo_new_sections);
    DebugPrintf("ReallocExtraPathSections(): Allocated %d bytes for %d path sections",
                static_cast<int>(sizeof(tOpponent_path_section)) * count, count);
    for (int i = 0; i < count; i++) {
        ServiceGameWhileLoading();
        float f[8];
        ReadLineFloatArray(file, 8, f);
        int nodes[2] = {static_cast<int>(f[0]), static_cast<int>(f[1])};
        for (int node : nodes) {
            // Checked before the narrowing to int16_t, which could wrap a large bad number into a
            // valid index.
            if (node < 0 || node >= gNum_opponent_path_nodes) {
                RefusePaths("node number", node);
            }
        }
        tOpponent_path_section* s = &gOpponent_path_sections[i];
        s->node_indices[0] = static_cast<int16_t>(nodes[0]);
        s->node_indices[1] = static_cast<int16_t>(nodes[1]);
        s->min_speed[0] = SpeedByte(f[2]);
        s->diz_speed[0] = SpeedByte(f[3]);
        s->min_speed[1] = SpeedByte(f[4]);
        s->diz_speed[1] = SpeedByte(f[5]);
        s->width = f[6];
        int type = static_cast<int>(f[7]);
        s->one_way = type >= kOne_way_type_offset ? 1 : 0;
        // The offset comes off before the cast to a byte: 1002 becomes one-way type 2, while
        // casting 1002 itself would give 234.
        s->type = static_cast<uint8_t>(s->one_way ? type - kOne_way_type_offset : type);
        s->length = Distance(gOpponent_path_nodes[nodes[0]].p, gOpponent_path_nodes[nodes[1]].p);
        gNum_opponent_path_sections++;
        AttachSection(nodes[0], i);
        AttachSection(nodes[1], i);
    }
}

void ReadCopStartPoints(tFile_handle file) {
    int count = ReadPathCount(file, "cop start point count");
    bool keep = gNet_mode == 0;
    for (int i = 0; i < count; i++) {
        ServiceGameWhileLoading();
        float f[6];
        ReadLineFloatArray(file, 6, f);
        // The store holds ten; further lines are read and dropped.
        if (!keep || gNum_cop_start_points >= kMax_cop_start_points) {
            continue;
        }
        tCop_start_point* point = &gCop_start_points[gNum_cop_start_points];
        point->p = V3(f[0], f[1], f[2]);
        // Three nines mark the special point. Its index is the count before the increment below;
        // if several kept points are marked, the last one wins.
        if (f[3] == 9.0f && f[4] == 9.0f && f[5] == 9.0f) {
            gSpecial_cop_start_point = gNum_cop_start_points;
        }
        br_vector3 direction, nearest;
        float distance;
        point->direction = V3(0.0f, 0.0f, 0.0f);
        if (FindNearestSection(nullptr, &point->p, &direction, &nearest, &distance) >= 0) {
            // A quarter turn in the horizontal plane, flipped if it points away from the section.
            // For (5, 0, -1) beside a section along +x, (1, 0, 0) turns into (0, 0, -1); the way
            // to the nearest point is (0, 0, 1), the dot product is -1, so the result is (0, 0,
            // 1). Without sections the direction stays zero.
            point->direction = V3(direction.v[2], 0.0f, -direction.v[0]);
            if (Dot(point->direction, Sub(nearest, point->p)) < 0.0f) {
                point->direction = Scale(point->direction, -1.0f);
            }
        }
        gNum_cop_start_points++;
    }
}

// The squared distance with heights counted double.
float WeightedSquare(const br_vector3& a, const br_vector3& b) {
    // A node 3 above scores 36 and loses to one 5 to the side, which scores 25.
    float dx = a.v[0] - b.v[0], dy = 2.0f * (a.v[1] - b.v[1]), dz = a.v[2] - b.v[2];
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Leaves the cop start points alone; LoadInOppoPaths resets their count and the special index
// itself. Nulling the pointers keeps a second call from freeing the arrays twice.
void DisposeOpponentPaths() {
    BrMemFree(gOpponent_path_nodes);
    BrMemFree(gOpponent_path_sections);
    BrMemFree(gOpponent_path_node_visited);
    gOpponent_path_nodes = nullptr;
    gOpponent_path_sections = nullptr;
    gOpponent_path_node_visited = nullptr;
    gNum_opponent_path_nodes = 0;
    gNum_opponent_path_sections = 0;
}

void LoadInOppoPaths(tFile_handle file) {
    DisposeOpponentPaths();
    gNum_cop_start_points = 0;
    gSpecial_cop_start_point = -1;
    char line[kText_line_capacity];
    for (;;) {
        if (GetNextTextLine(file, line) == nullptr) {
            return;
        }
        if (std::strcmp(line, "START OF OPPONENT PATHS") == 0) {
            break;
        }
    }
    int node_count = ReadPathCount(file, "node count");
    gOpponent_path_nodes = ReallocExtra(gOpponent_path_nodes, 0, node_count, kMem_oppo_new_nodes);
    DebugPrintf("ReallocExtraPathNodes(): Allocated %d bytes for %d path nodes",
                static_cast<int>(sizeof(tOpponent_path_node)) * node_count, node_count);
    for (int i = 0; i < node_count; i++) {
        ReadLineVector(file, &gOpponent_path_nodes[i].p);
        gNum_opponent_path_nodes++;
    }
    ReadSections(file);
    ReadCopStartPoints(file);
    while (GetNextTextLine(file, line) != nullptr && std::strcmp(line, "END OF OPPONENT PATHS") != 0) {
    }
    if (gNum_opponent_path_sections > 0) {
        // Rounds up to whole bytes: 5 nodes need 1, 9 need 2.
        gOpponent_path_node_visited = static_cast<uint8_t*>(
            BrMemCalloc(static_cast<br_size_t>((gNum_opponent_path_nodes + 7) / 8), 1, kMem_oppo_bit_per_node));
    }
    DebugPrintf("End of LoadInOppoPaths(), totals:");
    DebugPrintf("Nodes: %d", gNum_opponent_path_nodes);
    DebugPrintf("Sections: %d", gNum_opponent_path_sections);
}

// Runs two contests in one pass, nearest end point and nearest foot of a perpendicular inside a
// section, and settles them afterwards. Strict comparisons leave a tie with the earlier candidate.
// Scores use the doubled heights, but the distance written is the plain one.
int FindNearestSection(const tPursuee_trail* trail, const br_vector3* point, br_vector3* direction, br_vector3* nearest,
                       float* distance) {
    int count = trail != nullptr ? trail->trail_point_count - 1 : gNum_opponent_path_sections;
    float best_node = FLT_MAX, best_perpendicular = FLT_MAX, best_t = 0.0f;
    int node_candidate = -1, node_point = -1, perpendicular_candidate = -1;
    auto ends = [&](int i, br_vector3* a, br_vector3* b, int* ia, int* ib) {
        if (trail != nullptr) {
            *a = trail->trail_points[i];
            *b = trail->trail_points[i + 1];
            *ia = i;
            *ib = i + 1;
        } else {
            const tOpponent_path_section* s = &gOpponent_path_sections[i];
            *ia = s->node_indices[0];
            *ib = s->node_indices[1];
            *a = gOpponent_path_nodes[*ia].p;
            *b = gOpponent_path_nodes[*ib].p;
        }
    };
    for (int i = 0; i < count; i++) {
        br_vector3 a, b;
        int ia, ib;
        ends(i, &a, &b, &ia, &ib);
        float d = WeightedSquare(*point, b);
        if (d < best_node) {
            best_node = d;
            node_candidate = i;
            node_point = ib;
        }
        d = WeightedSquare(*point, a);
        if (d < best_node) {
            best_node = d;
            node_candidate = i;
            node_point = ia;
        }
        br_vector3 ab = Sub(b, a), ap = Sub(*point, a);
        // Doubled in both vectors, so that d can be compared with the node scores from
        // WeightedSquare.
        ab.v[1] *= 2.0f;
        ap.v[1] *= 2.0f;
        float length_squared = Dot(ab, ab);
        // Avoids dividing by nearly zero; a section this short still competes through its end
        // nodes.
        if (length_squared >= 0.0001f) {
            float t = Dot(ap, ab) / length_squared;
            if (t >= 0.0f && t <= 1.0f) {
                br_vector3 off = Sub(ap, Scale(ab, t));
                d = Dot(off, off);
                if (d < best_perpendicular) {
                    best_perpendicular = d;
                    perpendicular_candidate = i;
                    best_t = t;
                }
            }
        }
    }
    if (node_candidate < 0) {
        return -1;
    }
    int winner;
    br_vector3 a, b, at;
    int ia, ib;
    // On a tie the perpendicular wins, as when its foot falls on a node at t = 0 or 1.
    if (perpendicular_candidate >= 0 && best_perpendicular <= best_node) {
        winner = perpendicular_candidate;
        ends(winner, &a, &b, &ia, &ib);
        // best_t is a fraction of the section, so it holds for the undoubled ends too.
        at = Add(a, Scale(Sub(b, a), best_t));
    } else {
        winner = node_candidate;
        ends(winner, &a, &b, &ia, &ib);
        at = trail != nullptr ? trail->trail_points[node_point] : gOpponent_path_nodes[node_point].p;
    }
    br_vector3 along = Sub(b, a);
    float length = Length(along);
    *direction = length > 0.0f ? Scale(along, 1.0f / length) : V3(0.0f, 0.0f, 0.0f);
    *nearest = at;
    *distance = Distance(*point, at);
    return trail != nullptr ? winner + kTrail_section_base : winner;
}
