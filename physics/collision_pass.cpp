// The collision pass of one 40 ms step: trial positions, the sweep order
// along x, contact groups and their iterations, the commit and rest.
#include "physics/collision_pass.h"

#include <cmath>

#include "physics/collision.h"
#include "physics/collision_internal.h"
#include "physics/pass_internal.h"

using namespace collision;

// Runs one collision pass over a doubly linked list of bodies. DoCollisions gives each body a
// trial placement, sorts the list by x, works the contact groups, repeats the walk when a body
// joined meanwhile, then commits. During the pass body->matrix holds the placement at the start of
// the step and the actor matrix the trial one; PRAXCommitPass copies the second over the first.
// The values PRAXTrialPosition saves and scales are what the commit later restores and judges, so
// it must run first. Rest takes two stages: each body is judged alone, then a group ring sleeps
// when all its members agree.
int gContact_group_counter = 1;
// The furthest reach of a root's tree box to the right of its own x, and on the next line to the
// left. Both start at zero and only widen during a pass: a box from x - 0.5 to x + 0.7 makes them
// at least 0.7 and at most -0.5.
br_scalar gSweep_extent_right = 0.0f;
br_scalar gSweep_extent_left = 0.0f;
// Raised when a body joins during the pass; DoCollisions clears it before each walk of the list
// and walks again while it is set.
int gPass_repeat = 0;
int gExtra_contact_count = 0;
tContact gCollected_contacts[kMax_collected_contacts];
int gCollected_count = 0;
int gBreakable_contact_flag = 0;
int gImpulses_limited = 0;
int gPass_contact_count = 0;
tCollision_object* gContact_candidates = nullptr;
int gContact_candidates_open = 0;
int gContact_candidate_still = 0;

namespace {

// The list head of the running pass.
tCollision_object* gPass_list = nullptr;
// The next body's place in the order of preparation.
int32_t gPass_order = 0;

// The key comes from the start-of-step matrix, so changing a trial placement does not disturb the
// order.
br_scalar SortKey(const tCollision_object* body) { return body->matrix.m[3][0]; }

// Gaps of up to 0.01 on an axis still count as touching: a gap of 0.005 passes, 0.02 does not. The
// negated comparison makes a NaN bound count as apart.
bool SweptBoxesTouch(const tCollision_object* a, const tCollision_object* b) {
    for (int k = 0; k < 3; k++) {
        if (!(a->swept_box.min.v[k] - b->swept_box.max.v[k] <= 0.01f &&
              b->swept_box.min.v[k] - a->swept_box.max.v[k] <= 0.01f)) {
            return false;
        }
    }
    return true;
}

// Insertion sort by translation x, keeping equal keys in order.
tCollision_object* SortList(tCollision_object* list) {
    tCollision_object* sorted = nullptr;
    tCollision_object* tail = nullptr;
    tCollision_object* body = list;
    while (body != nullptr) {
        tCollision_object* next = body->next;
        // The search for the place runs backwards from the tail, so a nearly sorted list costs few
        // steps. The strict comparison stops at an equal key, which keeps the earlier body in
        // front. Keys 5, 1, 3 become 5, then 1 5, then 1 3 5.
        tCollision_object* after = tail;
        while (after != nullptr && SortKey(after) > SortKey(body)) {
            after = after->previous;
        }
        body->previous = after;
        if (after == nullptr) {
            body->next = sorted;
            if (sorted != nullptr) {
                sorted->previous = body;
            }
            sorted = body;
        } else {
            body->next = after->next;
            if (after->next != nullptr) {
                after->next->previous = body;
            }
            after->next = body;
        }
        if (body->next == nullptr) {
            tail = body;
        }
        body = next;
    }
    return sorted;
}

// Moves a body along the list until the list is sorted again.
void Resort(tCollision_object* body) {
    // Exchanges the body with its left neighbour until that one's key is no larger, then does the
    // same to the right. The other bodies must already be in order. Equal keys do not swap, so
    // neither loop can run on between two equal bodies.
    while (body->previous != nullptr && SortKey(body->previous) > SortKey(body)) {
        tCollision_object* p = body->previous;
        p->next = body->next;
        if (body->next != nullptr) {
            body->next->previous = p;
        }
        body->previous = p->previous;
        if (p->previous != nullptr) {
            p->previous->next = body;
        }
        body->next = p;
        p->previous = body;
    }
    while (body->next != nullptr && SortKey(body->next) < SortKey(body)) {
        tCollision_object* n = body->next;
        body->next = n->next;
        if (n->next != nullptr) {
            n->next->previous = body;
        }
        n->previous = body->previous;
        if (body->previous != nullptr) {
            body->previous->next = n;
        }
        n->next = body;
        body->previous = n;
    }
}

tCollision_object* ListHead(tCollision_object* body) {
    while (body->previous != nullptr) {
        body = body->previous;
    }
    return body;
}

// Wakes an articulated root and its resting tree.
void WakeRoot(tCollision_object* root) {
    root->at_rest = 0;
    // Two behind the current stamp in 16 bits, so it cannot equal the current one; a stamp of 1
    // gives 65535.
    root->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    if (root->first_child != nullptr || root->joint != nullptr || root->world_joint != nullptr) {
        // A root at rest in PRAXTrialPosition was not passed to PRAXMoveObjectTree there, so the
        // call is made up for here, with a time of zero.
        if (root->tree_workspace == nullptr) {
            PRAXMoveObjectTree(root, 0.0f);
        }
        PRAXWakeTree(root->first_child);
    }
}

// Every resting body of the list touching the woken root (or one of its
// children) wakes too, and so on.
void WakeListAgainst(tCollision_object* root, tCollision_object* list) {
    // Waking spreads by recursion: in a resting stack, the lowest box wakes the one it touches,
    // which wakes the next. It ends because WakeRoot clears at_rest before the search goes on from
    // that root, and awake bodies are skipped.
    for (tCollision_object* other = list; other != nullptr; other = other->next) {
        if (!other->at_rest) {
            continue;
        }
        // The root's children are tried when the root itself misses. One touch is enough, since it
        // has already woken the other body.
        if (PRAXWakeOverlapping(root, other, list) == 0) {
            for (tCollision_object* child = root->first_child; child != nullptr; child = child->next) {
                if (PRAXWakeOverlapping(child, other, list) != 0) {
                    break;
                }
            }
        }
        PRAXWakeOverlappingList(root, other->first_child);
    }
}

// Decides whether a body is still enough to rest. The limits are written as negated comparisons so
// that a NaN counts as moving. PRAXCommitPass must have divided mass_scale out of the inertia
// first, or the spin test would see a value up to 50 times too large.
bool SlowEnough(tCollision_object* body) {
    bool in_contact = body->contact_bits != 0;
    br_scalar speed2 = in_contact && body->pass_mark_1 == 0 ? 0.0f : LengthSquared(body->velocity);
    if (!(speed2 < 0.001f)) {
        return false;
    }
    // Spin from both the start and the end of the step counts, so a body that was only just
    // stopped does not pass. With mass 1 and inertia 1/6, a steady 0.01 about one axis gives
    // 0.000033 and passes; 0.02 gives 0.00013 and fails.
    br_scalar spin = 0.0f;
    for (int a = 0; a < 3; a++) {
        br_scalar p = body->pass_angular_velocity.v[a], w = body->angular_velocity.v[a];
        spin += body->inertia.v[a] * (p * p + w * w);
    }
    if (!(spin / body->mass < 0.00009f)) {
        return false;
    }
    // Without contacts, slowness alone proves little: a thrown body is slow at the top of its arc.
    // It must not be rising, and more than nine tenths of the gravity step must have been taken
    // from its velocity, which shows that something held it up.
    if (!in_contact) {
        br_vector3 g = UnitOr(body->gravity_step);
        if (!(-Dot(body->velocity, g) < 0.012f)) {
            return false;
        }
        br_scalar taken = Dot(Sub(body->pass_velocity, body->velocity), g);
        if (!(taken > 0.9f * std::sqrt(LengthSquared(body->gravity_step)))) {
            return false;
        }
        // Each corner of the box must also move slower than 0.02 (0.0004 squared), worked in the
        // body's own axes. This catches a slow turn that still swings a long body's end.
        for (int k = 0; k < 8; k++) {
            br_vector3 corner;
            BoxCorner(&body->bounds, k, &corner);
            br_vector3 v = Add(body->body_velocity, Cross(body->angular_velocity, Sub(corner, body->centre_of_mass)));
            if (!(LengthSquared(v) < 0.0004f)) {
                return false;
            }
        }
    }
    // 0.999 is the cosine of about 2.6 degrees, so such a body has to stand nearly upright to
    // rest.
    if (body->world_joint != nullptr && body->pass_mark_1 == 0 && !(body->matrix.m[1][1] > 0.999f)) {
        return false;
    }
    return true;
}

}  // namespace

// A ring of 100 passes; counting a 101st body raises the error, which catches a ring that does not
// lead back to its start. A null link ends the count too.
int CheckGroupRing(tCollision_object* body) {
    int n = 0;
    tCollision_object* b = body;
    do {
        if (++n > kMax_group_ring) {
            PRAXFatalError(kPhysics_error_corrupt_group, "Corrupt group");
        }
        b = b->group_next;
    } while (b != body && b != nullptr);
    return n;
}

// A child without a joint, or with one of type kJoint_none, stops the climb, so the result may
// itself still have a parent.
tCollision_object* ArticulatedRoot(tCollision_object* body) {
    while (body->parent != nullptr && body->joint != nullptr && body->joint->type != kJoint_none) {
        body = body->parent;
    }
    return body;
}

// Saves the start-of-step values, resets the pass fields, then places the body. With rest_state 2
// the actor matrix is taken as given, and a resting body is set back to its matrix. The other
// bodies are moved as whole trees from their root, after their children have been prepared. A
// parent's at_rest must be settled before the recursion, because each child copies it.
void PRAXTrialPosition(tCollision_object* body) {
    // SlowEnough divides by the mass, so zero cannot stay.
    if (body->mass == 0.0f) {
        body->mass = 0.01f;
        BrVector3Set(&body->inertia, 0.01f, 0.01f, 0.01f);
    }
    body->flags &= ~(uint32_t)(kBody_penetrating | kBody_notified);
    body->pass_order = gPass_order++;
    body->pass_mark_1 = 0;
    body->pass_mark_2 = 0;
    body->group_number = 0;
    body->constraint_row = nullptr;
    body->tree_workspace = nullptr;
    body->mass_scale = 1.0f;
    body->pass_mass_scale = 1.0f;
    body->pass_mass = body->mass;
    // A ring of one. PRAXCommitPass reads a body still linked to itself as having joined no other.
    body->group_next = body;
    body->pass_at_rest = body->at_rest;
    body->body_velocity = VectorToFrame(body->velocity, body->matrix);
    body->pass_velocity = body->velocity;
    body->pass_angular_velocity = body->angular_velocity;
    if (body->parent != nullptr) {
        body->at_rest = body->parent->at_rest;
    }
    // An awake body that carries contact_bits over from the last commit becomes fifty times harder
    // to turn for this pass. mass_scale remembers the factor so that the commit can divide it out:
    // 0.2 becomes 10, then 0.2 again.
    if (!body->at_rest && body->contact_bits != 0) {
        body->inertia = Scale(body->inertia, 50.0f);
        body->mass_scale *= 50.0f;
    }
    br_matrix34* actor = BodyActorMatrix(body);
    bool root = body->parent == nullptr;
    if (body->rest_state == 2) {
        body->attachment = body->parent;
        br_scalar d2 = 0.0f;
        for (int a = 0; a < 3; a++) {
            br_scalar d = actor->m[3][a] - body->matrix.m[3][a];
            d2 += d * d;
        }
        // The distance is squared, so more than one unit of shift is refused. The snap comes
        // before the comparison below, so a body put back matches exactly and keeps its rest,
        // while a smaller shift wakes it.
        if (d2 > 1.0f) {
            PRAXLog("Stupid trial position");
            *actor = body->matrix;
        }
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 3; j++) {
                if (actor->m[i][j] != body->matrix.m[i][j]) {
                    body->at_rest = 0;
                }
            }
        }
        for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
            PRAXTrialPosition(child);
        }
        if (root) {
            PRAXCalcSweptBox(body, nullptr);
        }
        return;
    }
    if (body->at_rest) {
        *actor = body->matrix;
        for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
            PRAXTrialPosition(child);
        }
        if (root) {
            PRAXCalcSweptBox(body, nullptr);
        }
        return;
    }
    if (body->rest_state == 1) {
        body->saved_matrix = *actor;
    } else {
        // Normalising the copy keeps rounding errors in the rotation from building up over many
        // steps.
        BrMatrix34LPNormalise(actor, &body->matrix);
    }
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        PRAXTrialPosition(child);
    }
    // The 0.04 is the 40 ms step in seconds. The swept box has to follow the move, since it reads
    // the actor matrix.
    if (root) {
        PRAXMoveObjectTree(body, 0.04f);
        PRAXCalcSweptBox(body, nullptr);
    }
}

// Joins the box at the start placement with the one at the trial placement and adds a margin of
// 0.0025. swept_box covers the body alone; tree_box also takes in its descendants, each child
// widening its parent's box through parent_box. A null parent_box marks the top of the tree, where
// the sweep extents are updated.
void PRAXCalcSweptBox(tCollision_object* body, br_bounds3* parent_box) {
    br_bounds3 start, end;
    TransformBoundingBox(&start, &body->bounds, &body->matrix);
    TransformBoundingBox(&end, &body->bounds, BodyActorMatrix(body));
    JoinBox(&start, end);
    GrowBox(&start, 0.0025f);
    body->swept_box = start;
    body->tree_box = start;
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        PRAXCalcSweptBox(child, &body->tree_box);
    }
    if (parent_box != nullptr) {
        JoinBox(parent_box, body->tree_box);
        return;
    }
    br_scalar x = SortKey(body);
    br_scalar right = body->tree_box.max.v[0] - x;
    br_scalar left = body->tree_box.min.v[0] - x;
    if (right > gSweep_extent_right) {
        gSweep_extent_right = right;
    }
    if (left < gSweep_extent_left) {
        gSweep_extent_left = left;
    }
}

// Brings a body into a running pass; outside one it does nothing. The body must already be linked
// into the list, because Resort moves it from where it stands. The repeat is needed since it may
// be sorted in behind the point the walk has reached.
void PRAXJoinCollisionPass(tCollision_object* body, tCollision_object* list) {
    if (!gPhysics_in_collisions) {
        return;
    }
    PRAXTrialPosition(body);
    gPass_repeat = 1;
    Resort(body);
    tCollision_object* head = ListHead(body);
    if (gActive_objects == list || gActive_objects == nullptr) {
        gActive_objects = head;
    }
    gPass_list = head;
    // While a candidate list is open the newcomer is put at its front, so the search under way can
    // still meet it. If it rests and the still flag is set, it is woken along with the resting
    // bodies it touches.
    if (gContact_candidates_open) {
        if (gContact_candidate_still && body->at_rest) {
            WakeRoot(ArticulatedRoot(body));
            WakeListAgainst(ArticulatedRoot(body), head);
        }
        body->candidate_next = gContact_candidates;
        gContact_candidates = body;
    }
}

// Undoes the pass's scaling, judges rest and makes the trial placement final. In contact_bits, 1
// means the body itself is slow and 2 that its children are as well: a slow body without children
// gets 1 + 2 = 3, one with a moving child gets 1. The result is 1 when each body of the chain has
// bit 2.
int PRAXCommitPass(tCollision_object* chain) {
    int result = 1;
    for (tCollision_object* body = chain; body != nullptr; body = body->next) {
        if (body->mass_scale != 1.0f) {
            body->inertia = Scale(body->inertia, 1.0f / body->mass_scale);
        }
        // The mass a spin limit scaled comes back too.
        if (body->pass_mass_scale != 1.0f) {
            body->mass = body->pass_mass;
            body->pass_mass_scale = 1.0f;
        }
        body->mass_scale = 1.0f;
        if (body->rest_state != 0) {
            body->rest_state = 0;
            body->at_rest = (body->flags & kBody_resting_on_list) != 0;
        }
        if (body->flags & kBody_penetrating) {
            body->flags |= kBody_was_penetrating;
        } else {
            body->flags &= ~(uint32_t)kBody_was_penetrating;
        }
        bool found = false;
        if (!body->at_rest) {
            // Alone in its ring, a body is judged as one without contacts and so faces the
            // stricter gravity and corner tests.
            if (body->contact_bits != 0 && body->group_next == body) {
                body->contact_bits = 0;
            }
            found = SlowEnough(body);
            if (found) {
                body->velocity = V3(0.0f, 0.0f, 0.0f);
                body->angular_velocity = V3(0.0f, 0.0f, 0.0f);
                body->step_angular_velocity = V3(0.0f, 0.0f, 0.0f);
            }
        }
        // SlowEnough has just read the old matrix for its upright test, and world_centre below
        // needs the new one, so the copy belongs between them.
        body->matrix = *BodyActorMatrix(body);
        body->contact_bits = found ? 1 : 0;
        body->world_centre = PointFromFrame(body->centre_of_mass, body->matrix);
        int children = body->first_child != nullptr ? PRAXCommitPass(body->first_child) : 1;
        if (body->contact_bits == 1) {
            body->contact_bits = (uint8_t)(1 + 2 * children);
        }
        if ((body->contact_bits & 2) == 0) {
            result = 0;
        }
    }
    return result;
}

// The descent stops at a child without a real joint, so whatever hangs below it is not numbered
// either.
void PRAXGroupJointChildren(tCollision_object* body, int group) {
    body->group_number = (uint8_t)group;
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        if (child->joint != nullptr && child->joint->type != kJoint_none) {
            PRAXGroupJointChildren(child, group);
        }
    }
}

void PRAXSetTreeAtRest(tCollision_object* body, int value) {
    body->at_rest = (uint8_t)value;
    // Left set, these bits would make the next PRAXTrialPosition multiply a woken body's inertia
    // by 50.
    body->contact_bits = 0;
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        PRAXSetTreeAtRest(child, value);
    }
}

// Covers the trees of the whole ring. The counter stops it after 100 bodies if the ring does not
// close.
void PRAXSetTreeAtRestFast(tCollision_object* body, int value) {
    int n = 0;
    tCollision_object* b = body;
    do {
        PRAXSetTreeAtRest(b, value);
        b = b->group_next;
    } while (b != nullptr && b != body && ++n < kMax_group_ring);
}

// Walks siblings as well as descendants, so callers pass a first child; passing a body would wake
// those after it in its list too.
void PRAXWakeTree(tCollision_object* chain) {
    for (tCollision_object* body = chain; body != nullptr; body = body->next) {
        if (body->at_rest) {
            body->at_rest = 0;
            body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
        }
        PRAXWakeTree(body->first_child);
    }
}

// Returns 1 for any touch, even when the other body was awake already. Callers read it as a hit,
// not as a waking.
int PRAXWakeOverlapping(tCollision_object* moving, tCollision_object* other, tCollision_object* list) {
    if (!SweptBoxesTouch(moving, other)) {
        return 0;
    }
    if (other->at_rest) {
        tCollision_object* root = ArticulatedRoot(other);
        WakeRoot(root);
        WakeListAgainst(root, list);
    }
    return 1;
}

void PRAXWakeOverlappingList(tCollision_object* moving, tCollision_object* chain) {
    for (tCollision_object* body = chain; body != nullptr; body = body->next) {
        PRAXWakeOverlapping(moving, body, gPass_list);
        PRAXWakeOverlappingList(moving, body->first_child);
    }
}

void WakeRestingBody(tCollision_object* body, tCollision_object* list) {
    if (!body->at_rest) {
        return;
    }
    tCollision_object* root = ArticulatedRoot(body);
    WakeRoot(root);
    WakeListAgainst(root, list);
}

void PRAXClearCollisionState(tCollision_object* body) {
    body->tree_workspace = nullptr;
    PRAXMoveObjectTree(body, 0.0f);
    gImpulses_limited = 1;
}

// One side ignoring the other's category is enough, and so is the flag on either body, so the
// order of the arguments does not matter.
int PRAXObjectsMayCollide(const tCollision_object* a, const tCollision_object* b) {
    if ((a->collision_category & b->collision_ignore) != 0 || (b->collision_category & a->collision_ignore) != 0) {
        return 0;
    }
    return ((a->flags | b->flags) & kBody_no_body_contacts) == 0;
}

// Scales the chosen impulses down so that they add up to limit and zeroes the others; a sum within
// the limit changes nothing and returns 0. Impulses must not be negative and chosen must hold no
// index twice, because the sign serves as a mark below. Indices out of range are skipped.
int PRAXLimitContactImpulses(tContact* contacts, br_scalar* impulses, int count, const int* chosen, int chosen_count,
                             br_scalar limit) {
    br_scalar sum = 0.0f;
    for (int k = 0; k < chosen_count; k++) {
        if (chosen[k] >= 0 && chosen[k] < count) {
            sum += impulses[chosen[k]];
        }
    }
    if (!(sum > limit)) {
        return 0;
    }
    gImpulses_limited = 1;
    br_scalar ratio = limit / sum;
    // Negating all of them marks them as not chosen; the factor -ratio turns the chosen ones
    // positive again, and what is still negative at the end becomes zero. With 1, 3, 1, the last
    // two chosen and a limit of 2, the ratio is 0.5 and the result 0, 1.5, 0.5.
    for (int i = 0; i < count; i++) {
        impulses[i] = -impulses[i];
    }
    for (int k = 0; k < chosen_count; k++) {
        int i = chosen[k];
        if (i < 0 || i >= count) {
            continue;
        }
        impulses[i] *= -ratio;
        // Has to be read before the last loop overwrites every kind.
        if (contacts[i].kind & 0x100) {
            contacts[i].friction_a = Scale(contacts[i].friction_a, ratio);
            if (contacts[i].body_b != nullptr) {
                contacts[i].friction_b = Scale(contacts[i].friction_b, ratio);
            }
        }
    }
    for (int i = 0; i < count; i++) {
        if (impulses[i] < 0.0f) {
            impulses[i] = 0.0f;
        }
        contacts[i].kind = kContact_zero_impulse;
    }
    return 1;
}

void DoCollisions(tCollision_object* list, tPhysics_callbacks* table) {
    gContact_group_counter = 1;
    gCollected_count = 0;
    gPass_contact_count = 0;
    gBreakable_contact_flag = 0;
    gSweep_extent_right = 0.0f;
    gSweep_extent_left = 0.0f;
    ResetWorkspaceMemory();
    gPass_list = list;
    gPass_order = 0;
    for (tCollision_object* body = list; body != nullptr; body = body->next) {
        PRAXTrialPosition(body);
    }
    // Compared before the sort, which may put another body at the head.
    bool head_is_active = gActive_objects == list;
    gPass_list = SortList(gPass_list);
    if (head_is_active) {
        gActive_objects = gPass_list;
    }
    tContact buffers[2][kMax_iteration_contacts];
    do {
        gPass_repeat = 0;
        for (tCollision_object* body = gPass_list; body != nullptr; body = body->next) {
            if (body->group_number != 0 || body->at_rest) {
                continue;
            }
            tCollision_object* first = body->first_child;
            if (first != nullptr && first->joint != nullptr && first->joint->type != kJoint_none) {
                body->group_number = (uint8_t)gContact_group_counter;
                for (tCollision_object* child = first; child != nullptr; child = child->next) {
                    if (child->joint != nullptr && child->joint->type != kJoint_none) {
                        PRAXGroupJointChildren(child, gContact_group_counter);
                    }
                }
                gContact_group_counter++;
            }
            gExtra_contact_count = 0;
            int current = 0;
            // The sign of the result matters: a positive count is handed to the next iteration as
            // the previous result, a negative one asks for another round with 0. The two buffers
            // trade places so that each round can see the contacts of the last.
            int result = ProcessContactGroup(gPass_list, body, buffers[current], buffers[1 - current], 0, table);
            gPass_contact_count += result > 0 ? result : -result;
            for (int iterations = 1; result != 0; iterations++) {
                // The call above is the first iteration, so this allows 29 more, 30 in all.
                if (iterations >= kMax_group_iterations) {
                    PRAXLog("Too many loops in DoCollisions");
                    break;
                }
                if (gExtra_contact_count >= kMax_extra_contacts) {
                    break;
                }
                current = 1 - current;
                result = ProcessContactGroup(gPass_list, body, buffers[current], buffers[1 - current],
                                             result > 0 ? result : 0, table);
            }
        }
    } while (gPass_repeat);
    // Resolved before the commit, while the trial matrices and scaled inertias are still in force.
    for (int i = 0; i < gCollected_count; i++) {
        ResolveCollectedPair(&gCollected_contacts[i], table);
    }
    PRAXCommitPass(gPass_list);
    for (tCollision_object* body = gPass_list; body != nullptr; body = body->next) {
        if (body->at_rest || (body->contact_bits & 2) == 0) {
            continue;
        }
        // The ring is measured first because the walk below goes on until it comes back to this
        // body.
        CheckGroupRing(body);
        int all = 1;
        tCollision_object* b = body;
        do {
            all &= (b->contact_bits & 2) != 0;
            b = b->group_next;
        } while (b != body);
        // One restless member keeps the whole ring awake: bits of 3, 3 and 1 do not rest. Members
        // put to sleep here are skipped when the outer loop reaches them.
        if (all) {
            PRAXSetTreeAtRestFast(body, 1);
        }
    }
    for (tCollision_object* body = gPass_list; body != nullptr; body = body->next) {
        if (!body->at_rest) {
            ApplyJointFriction(body);
        }
    }
    gPass_list = nullptr;
}
