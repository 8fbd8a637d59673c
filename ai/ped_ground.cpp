// The pedestrians' ground: the face caches, the face below a pedestrian
// and the free way ahead of it.
#include <cmath>
#include <cstring>

#include "ai/pedestrians.h"
#include "kit/kit_memory.h"
#include "physics/collision.h"
#include "platform/memory.h"

// Shared by the queries as their output buffer. Its contents last until the next query, which is
// why Refill copies the faces into a node.
tCollision_face gPed_scratch_faces[kPed_scratch_faces];
// The head of each ring is the node to be reused next, the one before it the most recently filled.
tPed_cache_node* gPed_cache_rings[kPed_cache_pools];
// Counts box queries as well as nearest-face lookups.
int gPed_face_queries = 0;

namespace {

// Many small nodes and a few large ones; a refill takes the first pool whose nodes are big enough,
// so 12 faces go to the pool of 40. The last size must not be below kPed_cache_face_limit, or the
// search in Refill would run past the table, and sizes must fit the uint8_t capacity.
constexpr int kPool_nodes[kPed_cache_pools] = {40, 25, 15, 5};
constexpr int kPool_faces[kPed_cache_pools] = {5, 10, 40, 75};

tPed_cache_node* gPools[kPed_cache_pools];
tCollision_face* gPool_faces[kPed_cache_pools];

float Dot(const br_vector3& a, const br_vector3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }

// A vector too short to have a direction gives the x axis, which spares callers a division by
// zero. A facing straight up, once flattened in Refill, ends up here.
br_vector3 UnitOrX(br_vector3 v) {
    float length = std::sqrt(Dot(v, v));
    if (length < 2.38e-7f) {
        return {{1.0f, 0.0f, 0.0f}};
    }
    return {{v.v[0] / length, v.v[1] / length, v.v[2] / length}};
}

br_vector3 Cross(const br_vector3& a, const br_vector3& b) {
    return {{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
}

// Finds the pool by address, since a node doesn't store it. A null node gives -1, which matches no
// pool.
int PoolOf(const tPed_cache_node* node) {
    for (int p = 0; p < kPed_cache_pools; p++) {
        if (gPools[p] != nullptr && node >= gPools[p] && node < gPools[p] + kPool_nodes[p]) {
            return p;
        }
    }
    return -1;
}

// A node alone in its ring stays as it is. The removed node keeps its old links, so the caller has
// to set them again.
void Unlink(tPed_cache_node* node, int pool) {
    if (node->next == node) {
        return;
    }
    node->previous->next = node->next;
    node->next->previous = node->previous;
    if (gPed_cache_rings[pool] == node) {
        gPed_cache_rings[pool] = node->next;
    }
}

// Puts node last in its ring (just before the head).
void MoveToEnd(tPed_cache_node* node, int pool) {
    tPed_cache_node*& head = gPed_cache_rings[pool];
    if (head == node) {
        // The ring is circular, so moving the head on by one is enough: with A B C and head A, the
        // head becomes B and A is now last.
        head = node->next;
        return;
    }
    // A node alone in its ring is its own head and has returned above, so here the unlinking
    // really takes place and leaves the head where it was.
    Unlink(node, pool);
    node->next = head;
    node->previous = head->previous;
    head->previous->next = node;
    head->previous = node;
}

// Tests on the xz plane only, height ignored. The point is inside when it lies on the same side of
// all three edges, whichever way the face is wound; a zero, on an edge's line, decides nothing.
// For the corners (0,0), (4,0), (0,4), the point (1,1) gives 4, 8, 4 and is inside, while (3,3)
// gives 12 and then -8 and is out.
bool InsideFlat(const tCollision_face* face, const br_vector3& p) {
    float sign = 0.0f;
    for (int k = 0; k < 3; k++) {
        const br_vector3& a = face->vertices[k];
        const br_vector3& b = face->vertices[(k + 1) % 3];
        float c = (b.v[0] - a.v[0]) * (p.v[2] - a.v[2]) - (b.v[2] - a.v[2]) * (p.v[0] - a.v[0]);
        if (c != 0.0f) {
            if (sign != 0.0f && (c > 0.0f) != (sign > 0.0f)) {
                return false;
            }
            sign = c;
        }
    }
    return true;
}

float JumpHeight(const tPedestrian* pedestrian) {
    const tPed_personality_extra* extra = PedPersonalityExtra(pedestrian->boned_actor->personality);
    return extra != nullptr ? extra->jump_height : 0.0f;
}

// The move index is checked against the form first; one out of range counts as no clearance.
br_scalar Clearance(tBoner_actor* actor) {
    return actor->move >= 0 && actor->move < actor->personality->form->move_count ? GetClearance(actor, actor->move)
                                                                                  : 0.0f;
}

tCollision_face* NearestBelow(tPedestrian* pedestrian, tPed_cache_node* node, br_vector3* ground) {
    gPed_face_queries++;
    // Starts as the pedestrian's own position, so that ground receives a defined point even if the
    // lookup leaves it untouched.
    br_vector3 out = pedestrian->position;
    tCollision_face* face = FindNearestFaceWithRetry(&pedestrian->position, node->faces, node->count,
                                                     Clearance(pedestrian->boned_actor), &out);
    if (ground != nullptr) {
        *ground = out;
    }
    return face;
}

// Collects the faces around the pedestrian into a cache node. The box is turned with its facing
// and reaches much farther ahead (1.4493) than behind (0.2899), so that one fill serves for a
// stretch of walking. The process must exist, and the pools must have been made.
void Refill(tPedestrian* pedestrian, uint32_t time) {
    tPed_process* process = pedestrian->process;
    tBoner_actor* actor = pedestrian->boned_actor;
    // A higher jump can land on ground farther up or down, so the box grows both ways with it.
    float reach = 0.3623f + JumpHeight(pedestrian);
    br_vector3 up = {{0.0f, 1.0f, 0.0f}};
    br_vector3 ahead = actor->facing;
    ahead.v[1] = 0.0f;
    ahead = UnitOrX(ahead);
    br_vector3 side = Cross(up, ahead);
    br_matrix34 frame;
    // The rows are side, up and ahead, then the position. Facing +z, side comes out as +x.
    for (int a = 0; a < 3; a++) {
        frame.m[0][a] = side.v[a];
        frame.m[1][a] = up.v[a];
        frame.m[2][a] = ahead.v[a];
        frame.m[3][a] = pedestrian->position.v[a];
    }
    tFace_query query{};
    query.matrix = &frame;
    query.box.min = {{-0.4348f, -reach, -0.2899f}};
    query.box.max = {{0.4348f, reach, 1.4493f}};
    TransformFacesToBox(&query);
    gPed_face_queries++;
    int count = FindFacesInBox(&query, gPed_scratch_faces, kPed_scratch_faces, nullptr);
    // Faces beyond the limit are dropped, which keeps the pool search and the uint8_t count within
    // range.
    if (count > kPed_cache_face_limit) {
        count = kPed_cache_face_limit;
    }
    int pool = 0;
    while (kPool_faces[pool] < count) {
        pool++;
    }
    tPed_cache_node* node = process->node;
    // A node of the right size is filled again in place. Otherwise the old one is given back and
    // the head of the fitting ring taken, even if another pedestrian still holds it.
    if (node == nullptr || PoolOf(node) != pool) {
        ReleasePedCacheNode(process);
        node = gPed_cache_rings[pool];
        // The former holder must let go, or two processes would share one node. Its pointer is
        // compared first because it may have moved on to another node since.
        if (node->owner != nullptr && node->owner->process != nullptr && node->owner->process->node == node) {
            node->owner->process->node = nullptr;
        }
    }
    // Now the last in its ring, so all the others there are reused before it.
    MoveToEnd(node, pool);
    std::memcpy(static_cast<void*>(node->faces), gPed_scratch_faces, sizeof(tCollision_face) * (size_t)count);
    node->count = (uint8_t)count;
    node->fill_time = time;
    node->owner = pedestrian;
    node->box = query.world_box;
    process->node = node;
    // Comes last, since the lookup reads the node's faces and count.
    node->current = NearestBelow(pedestrian, node, nullptr);
}

}  // namespace

// Pools already allocated are kept, but the rings are linked afresh each time, which empties every
// node.
void MakePedCachePools() {
    for (int p = 0; p < kPed_cache_pools; p++) {
        if (gPools[p] != nullptr) {
            continue;
        }
        gPools[p] = static_cast<tPed_cache_node*>(
            MemAllocate((uint32_t)(sizeof(tPed_cache_node) * kPool_nodes[p]), kMem_ped_face_cache));
        gPool_faces[p] = static_cast<tCollision_face*>(
            MemAllocate((uint32_t)(sizeof(tCollision_face) * kPool_nodes[p] * kPool_faces[p]), kMem_ped_face_cache));
    }
    LinkPedCacheRings();
}

void FreePedCachePools() {
    for (int p = 0; p < kPed_cache_pools; p++) {
        if (gPools[p] != nullptr) {
            MemFree(gPools[p]);
            MemFree(gPool_faces[p]);
        }
        // Cleared pointers let MakePedCachePools allocate again and make a second call here do
        // nothing.
        gPools[p] = nullptr;
        gPool_faces[p] = nullptr;
        gPed_cache_rings[p] = nullptr;
    }
}

// Resets all nodes and deals out each pool's block of faces in equal slices: in the pool of 10,
// node 3 starts at face 30. Pools not allocated are skipped.
void LinkPedCacheRings() {
    for (int p = 0; p < kPed_cache_pools; p++) {
        tPed_cache_node* nodes = gPools[p];
        if (nodes == nullptr) {
            continue;
        }
        int n = kPool_nodes[p];
        for (int i = 0; i < n; i++) {
            tPed_cache_node* node = &nodes[i];
            *node = {};
            node->faces = gPool_faces[p] + i * kPool_faces[p];
            node->capacity = (uint8_t)kPool_faces[p];
            node->next = &nodes[(i + 1) % n];
            // Adding n keeps the index from going negative: of 5 nodes, node 0 gets node 4 as its
            // previous.
            node->previous = &nodes[(i + n - 1) % n];
        }
        gPed_cache_rings[p] = nodes;
    }
}

// The node is wiped only if it still belongs to this process's pedestrian, since it may have been
// handed to another. It keeps its place in the ring.
void ReleasePedCacheNode(tPed_process* process) {
    tPed_cache_node* node = process->node;
    if (node != nullptr) {
        if (node->owner == process->owner) {
            node->owner = nullptr;
            node->current = nullptr;
        }
        process->node = nullptr;
    }
}

// Tries the cheapest way first: still over the same face, then another face of the cached node,
// then a new fill. On the first way both results stay 0 and ground isn't written. Null comes back
// for a pedestrian without a process, or for one with no health left that would need a fill.
tPed_cache_node* FindPedGround(tPedestrian* pedestrian, int* looked_up, int* fresh, br_vector3* ground, int refill,
                               uint32_t time) {
    *looked_up = 0;
    *fresh = 0;
    tPed_process* process = pedestrian->process;
    if (process == nullptr) {
        return nullptr;
    }
    tPed_cache_node* node = process->node;
    const br_vector3& p = pedestrian->position;
    if (!refill && node != nullptr && node->owner == pedestrian) {
        // Demands a margin to the box's sides, so that a new fill comes before the pedestrian
        // reaches the edge of what it knows. Facing along z after a fill, it can go 1.4493 -
        // 0.2174 = 1.2319 ahead or 0.2174 sideways.
        const float spare = 0.2174f;
        bool inside = true;
        for (int a = 0; a < 3; a++) {
            if (p.v[a] < node->box.min.v[a] + spare || p.v[a] > node->box.max.v[a] - spare) {
                inside = false;
            }
        }
        if (inside) {
            if (node->current != nullptr && InsideFlat(node->current, p)) {
                return node;
            }
            tCollision_face* previous = node->current;
            node->current = NearestBelow(pedestrian, node, ground);
            *looked_up = 1;
            *fresh = !(previous != nullptr && node->current != nullptr &&
                       Dot(previous->normal, process->ground_normal) > 0.99f);
            return node;
        }
    }
    // With no health left no new faces are fetched; the pedestrian is put into its dead action
    // where it is.
    if (pedestrian->health <= 0) {
        StartPedMove(pedestrian, 94, -1, 0, 0, time, ePed_dead);
        return nullptr;
    }
    Refill(pedestrian, time);
    node = process->node;
    if (node != nullptr && ground != nullptr && node->current != nullptr) {
        // Refill found the face but passed no point on, so the lookup is repeated for it. This way
        // costs three counted queries in all.
        NearestBelow(pedestrian, node, ground);
    }
    *fresh = 1;
    *looked_up = node != nullptr;
    return node;
}

// Returns the distance along the heading to the nearest obstacle among the cached faces, 10000 if
// there is none, and leaves its point, normal and kind in the process. Steep faces are met as
// planes, barriers by their edges on the flat. Without a current ground face it returns at once
// and the process keeps its earlier values.
float MeasurePedWayAhead(tPedestrian* pedestrian, const br_vector3* direction) {
    tPed_process* process = pedestrian->process;
    if (process == nullptr || process->node == nullptr || process->node->current == nullptr) {
        return 10000.0f;
    }
    tPed_cache_node* node = process->node;
    tBoner_actor* actor = pedestrian->boned_actor;
    const tCollision_face* ground = node->current;
    process->ground_normal = ground->normal;
    br_vector3 heading = UnitOrX(direction != nullptr ? *direction : actor->facing);
    process->heading = heading;
    // Only the three kinds found here are cleared. Other bits stay set and count in the test for
    // avoid != 0 below.
    process->avoid &= (uint8_t) ~(kPed_back_face_ahead | kPed_wall_ahead | kPed_barrier_ahead);
    float best = 10000.0f;
    const br_vector3 P = BonedActorPosition(actor);
    float flat_length = std::sqrt(heading.v[0] * heading.v[0] + heading.v[2] * heading.v[2]);
    // A vertical heading walks nowhere on the flat.
    br_vector3 flat = flat_length > 0.0f ? br_vector3{{heading.v[0] / flat_length, 0.0f, heading.v[2] / flat_length}}
                                         : br_vector3{{0.0f, 0.0f, 0.0f}};
    const br_vector3 up = {{0.0f, 1.0f, 0.0f}};
    br_vector3 side = UnitOrX(Cross(up, heading));
    // Half the width of the lane that is checked, somewhat wider than the body: a box_max of 0.2
    // gives 0.26.
    float w = 1.3f * actor->personality->box_max.v[0];
    float ahead_p = Dot(heading, P), side_p = Dot(side, P), ground_p = Dot(process->ground_normal, P);
    bool running = pedestrian->action == ePed_running;
    const tPed_walking_rules* rules = pedestrian->rules;
    float cos_slope = gPed_settings.max_slope_cos;
    for (int i = 0; i < node->count; i++) {
        tCollision_face* face = &node->faces[i];
        // For a unit normal, y is the cosine of the slope, so a larger value means flatter ground.
        bool walkable = face->normal.v[1] > cos_slope;
        bool barrier = false;
        float t = 0.0f;
        if (walkable) {
            // Flat ground can only be in the way as a barrier, so without rules, or when running
            // under all_odd, it is passed over.
            if (rules == nullptr || (running && rules->all_odd)) {
                continue;
            }
            for (int b = 0; b < rules->barrier_count; b++) {
                // A barrier numbered 0 holds at any pace, the others only while the pedestrian
                // isn't running.
                if (rules->barriers[b].material == face->material && (rules->barriers[b].number == 0 || !running)) {
                    barrier = true;
                    break;
                }
            }
            if (!barrier) {
                continue;
            }
        } else {
            bool pass = false;
            for (int k = 0; rules != nullptr && k < rules->pass_count; k++) {
                pass = pass || rules->passes[k] == face->material;
            }
            if (pass) {
                continue;
            }
            float along = Dot(face->normal, heading);
            // The distance to the face's plane along the heading. With normal (-1,0,0), d = -3,
            // the pedestrian at the origin and heading +x, it is -3 / -1 = 3. A heading almost
            // parallel to the plane gets the limit of 20 instead of a division by nearly zero.
            t = std::fabs(along) < 0.001f ? 20.0f : (face->d - Dot(face->normal, P)) / along;
            if (!(t >= 0.0f && t <= 20.0f) || t > best) {
                continue;
            }
        }
        // The three conditions may be met by different corners, so a large face spanning the lane
        // is kept though no corner lies in it: with corners at -5 and 5 to the side, one satisfies
        // right and the other left.
        bool ahead = false, left = false, right = false;
        for (const br_vector3& x : face->vertices) {
            ahead = ahead || Dot(heading, x) >= ahead_p;
            left = left || Dot(side, x) >= side_p - w;
            right = right || Dot(side, x) <= side_p + w;
        }
        if (!ahead || !left || !right) {
            continue;
        }
        if (!walkable) {
            float along = Dot(face->normal, heading);
            bool two_sided = face->material != nullptr && (face->material->flags & BR_MATF_TWO_SIDED) != 0;
            uint8_t flag = 0;
            if (along <= 0.0f || two_sided) {
                if (along > 0.0f) {
                    // Seen from behind: the stored plane turns round.
                    for (float& c : face->normal.v) {
                        c = -c;
                    }
                    // Normal and d have to turn together to describe the same plane. The t worked
                    // out above still holds, as both parts of its fraction change sign. The change
                    // is made in the node's copy and lasts until the next fill.
                    face->d = -face->d;
                }
                // One corner at or above the ground's plane makes it a wall; a steep face wholly
                // beneath, such as the side of a ledge stood upon, doesn't stop anyone.
                for (const br_vector3& x : face->vertices) {
                    if (Dot(ground->normal, x) >= ground->d) {
                        flag = kPed_wall_ahead;
                    }
                }
            } else {
                // Measured against the plane through the pedestrian's position: a back face
                // hanging wholly above it is ignored.
                for (const br_vector3& x : face->vertices) {
                    if (Dot(process->ground_normal, x) <= ground_p) {
                        flag = kPed_back_face_ahead;
                    }
                }
            }
            // A face setting no flag of its own still counts once a flag is set.
            if (flag != 0 || process->avoid != 0) {
                process->avoid |= flag;
                best = t;
                process->obstacle_distance2 = t * t;
                for (int a = 0; a < 3; a++) {
                    process->avoid_point.v[a] = P.v[a] + t * heading.v[a];
                }
                process->threat_velocity = {};
                process->avoid_normal = face->normal;
            }
            continue;
        }
        float u[3];
        for (int e = 0; e < 3; e++) {
            const br_vector3& s = face->vertices[e];
            const br_vector3& f = face->vertices[(e + 1) % 3];
            float ex = f.v[0] - s.v[0], ez = f.v[2] - s.v[2];
            float denominator = flat.v[0] * ez - flat.v[2] * ex;
            float numerator = (s.v[0] - P.v[0]) * ez - (s.v[2] - P.v[2]) * ex;
            // Stands for no crossing, when the edge is parallel to the way or its line is crossed
            // behind. As best starts at 10000 and only falls, such a value can't replace it.
            u[e] = 1e30f;
            if (std::fabs(denominator) > 0.0001f) {
                // How far along the flat way the edge's line is met. From the origin towards +z,
                // an edge from x = -1 to 1 at z = 2 gives -4 / -2 = 2.
                float crossing = numerator / denominator;
                if (crossing >= 0.0f) {
                    u[e] = crossing;
                }
            }
        }
        int e = u[0] < u[1] && u[0] < u[2] ? 0 : (u[1] < u[0] && u[1] < u[2] ? 1 : 2);
        if (u[e] < best) {
            best = u[e];
            const br_vector3& s = face->vertices[e];
            const br_vector3& f = face->vertices[(e + 1) % 3];
            process->avoid_normal = UnitOrX(br_vector3{{f.v[0] - s.v[0], 0.0f, -(f.v[2] - s.v[2])}});
            // A barrier farther than 20 still shortens the returned distance but sets no flag and
            // no point to avoid.
            if (best <= 20.0f) {
                process->obstacle_distance2 = best * best;
                process->threat_velocity = {};
                process->avoid_point = {{P.v[0] + best * flat.v[0], P.v[1], P.v[2] + best * flat.v[2]}};
                process->avoid |= kPed_barrier_ahead;
            }
        }
    }
    return best;
}
