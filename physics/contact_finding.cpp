// Finding a contact group's contacts: candidates along the sweep in x,
// world and body contacts, groups, waking what is hit, joint contacts and
// the contacts carried from the previous iteration.
#include <cmath>
#include <cstdint>

#include "physics/collision.h"
#include "physics/collision_internal.h"
#include "physics/collision_pass.h"
#include "physics/pass_internal.h"
#include "platform/shared_records.h"

using namespace collision;

namespace {

// The end argument is the address of the link to fill, so no separate tail search is needed. The
// body's own candidate_next is cleared, which means a body can sit in one candidate list at a time
// and a caller walking a list must read that link before appending.
tCollision_object** Append(tCollision_object** end, tCollision_object* body) {
    *end = body;
    body->candidate_next = nullptr;
    return &body->candidate_next;
}

// Siblings are tested one by one against the swept body's tree box, with no early stop, since
// nothing here relies on their order in x.
tCollision_object** CollectChildList(tCollision_object* body, tCollision_object* list, tCollision_object** end) {
    for (tCollision_object* other = list; other != nullptr; other = other->next) {
        if (BoxesOverlap(&other->tree_box, &body->tree_box)) {
            end = Append(end, other);
        }
    }
    return end;
}

bool IsParentOf(const tCollision_object* a, const tCollision_object* b) { return b->parent == a; }

// A body whose slot rests and was touched: its tree moves again.
void StartSlotTree(tCollision_object* body, tCollision_object* other, tPhysics_callbacks* table) {
    if (body->rest_state != 2) {
        return;
    }
    tCollision_object* root = ArticulatedRoot(body);
    SetTreeMotionState(root, 0);
    if (table != nullptr && table->notify != nullptr) {
        table->notify(root, other);
    }
    // A root with neither children nor joints, or one that already has its tree_workspace, skips
    // this move.
    if ((root->first_child != nullptr || root->joint != nullptr || root->world_joint != nullptr) &&
        root->tree_workspace == nullptr) {
        PRAXMoveObjectTree(root, 0.0f);
    }
}

// Gives every member of a closed ring the new number. The count turns a ring that never returns to
// its start into a fatal error instead of an endless loop.
void Renumber(tCollision_object* ring, int group) {
    tCollision_object* b = ring;
    int n = 0;
    do {
        PRAXGroupJointChildren(b, group);
        b = b->group_next;
        if (++n > kMax_group_ring) {
            PRAXFatalError(kPhysics_error_corrupt_group, "Corrupt group");
        }
    } while (b != ring);
}

// Exchanging the next links of two separate rings makes one: a to a2 and b to b2 become a, b2, b,
// a2 and back to a. Within a single ring the same exchange would split it, so callers must rule
// that out first. A lone body has to link to itself by this point.
void Splice(tCollision_object* a, tCollision_object* b) {
    tCollision_object* t = a->group_next;
    a->group_next = b->group_next;
    b->group_next = t;
}

// Goes from one frame to the other through world space, for directions, so no translation is
// applied.
br_vector3 CarryVector(const br_vector3& v, const br_matrix34& from, const br_matrix34& to) {
    return VectorToFrame(VectorFromFrame(v, from), to);
}

tCollision_object* RigidAncestor(tCollision_object* body) {
    while ((body->flags & kBody_rigid_child) && body->parent != nullptr) {
        body = body->parent;
    }
    return body;
}

// Rewrites one side of a contact in terms of the nearest ancestor that is not a rigid child.
// Contact points are kept relative to the centre of mass, so the child's centre is added before
// the change of frame and the ancestor's subtracted after it. With equal orientation, a child
// offset of 5 in x, a child centre at 1 and an ancestor centre at 1, a point at 2 becomes 2 + 1 +
// 5 - 1 = 7.
void MoveToRigidAncestor(tCollision_object** body, br_vector3* point, br_vector3* normal) {
    tCollision_object* child = *body;
    if (child == nullptr || (child->flags & kBody_rigid_child) == 0) {
        return;
    }
    tCollision_object* ancestor = RigidAncestor(child);
    br_vector3 absolute = Add(*point, child->centre_of_mass);
    *point = Sub(CarryPoint(absolute, child->matrix, ancestor->matrix), ancestor->centre_of_mass);
    *normal = CarryVector(*normal, child->matrix, ancestor->matrix);
    *body = ancestor;
}

// Puts the moving members of the ring back to their saved placement and moves them again. The
// swept box comes after the move because it has to match the new placement. Unlike the other ring
// walks, this one ends quietly at kMax_group_ring.
void NetworkPutBack(tCollision_object* body) {
    int n = 0;
    tCollision_object* b = body;
    do {
        if (!b->at_rest) {
            RestoreTreePlacement(b);
            PRAXMoveJointedTree(b, 0.04f);
            PRAXCalcSweptBox(b, nullptr);
            if (b->moved_callback != nullptr) {
                b->moved_callback(b);
            }
        }
        b = b->group_next;
    } while (b != body && ++n < kMax_group_ring);
}

// A joint-limit contact about an axis (kind 11).
void WriteAxisContact(tContact* c, tCollision_object* body, tCollision_object* attachment, br_scalar violation,
                      const br_vector3& normal_a, const br_vector3& normal_b) {
    *c = tContact{};
    // For this kind of contact, time holds the signed amount by which the limit is passed and not
    // a fraction of the step.
    c->time = violation;
    c->body_a = body;
    c->body_b = attachment;
    c->kind = kContact_joint_axis;
    c->normal_a = normal_a;
    c->normal_b = normal_b;
    // Without a joint to an attachment, as for a world joint, both points stay zero from the reset
    // above.
    if (body->joint != nullptr && attachment != nullptr) {
        c->point_a = body->joint->body_point;
        c->point_b = body->joint->parent_point;
    }
}

// Mirrors v in the plane whose normal is n, which must have unit length: (1, 2, 0) with n = (0, 1,
// 0) gives (1, -2, 0).
br_vector3 Reflect(const br_vector3& v, const br_vector3& n) { return AddScaled(v, n, -2.0f * Dot(v, n)); }

// The limit direction of a hinge limit for one pair of placements, and the
// normalised sum it is made from.
br_vector3 JointLimitDirections(const tPhysics_hinge_limit* limit, const br_matrix34& body, const br_matrix34& other,
                                br_vector3* sum) {
    // The sum lies halfway between the carried first direction and the second. Reflecting in it
    // and then in the second direction is a rotation that takes first onto second, so third is
    // returned with that misalignment removed and the remaining twist can be measured. With first
    // (0, 1, 0) and second (1, 0, 0), a third of (-1, 0, 0) becomes (0, 1, 0).
    br_vector3 first = CarryVector(limit->first, body, other);
    *sum = UnitOr(Add(first, limit->second));
    br_vector3 third = CarryVector(limit->third, body, other);
    return Reflect(Reflect(third, *sum), limit->second);
}

// The normal of an angle limit: turning the body about it carries the
// direction back towards the allowed side.
br_vector3 AngleLimitNormal(const br_vector3& carried, const br_vector3& axis, bool* found) {
    // A positive turn about this cross product moves the carried direction towards the axis and so
    // raises their dot product. When the two are nearly parallel there is no such normal: found is
    // false and the result is not normalised, so callers must check it.
    br_vector3 n = Cross(carried, axis);
    br_scalar length = std::sqrt(LengthSquared(n));
    *found = length > 1e-6f;
    return *found ? Scale(n, 1.0f / length) : n;
}

// Compacts the buffer in place and keeps the order of what remains. Entries from the returned
// count onwards are stale.
int RemoveWorldContacts(tCollision_object* body, tContact* buffer, int count) {
    int kept = 0;
    for (int i = 0; i < count; i++) {
        if (buffer[i].body_a == body && buffer[i].body_b == nullptr) {
            continue;
        }
        buffer[kept++] = buffer[i];
    }
    return kept;
}

}  // namespace

// Extends the list whose last link is end and returns the new last link. That link must be null on
// entry, because the loop over children reads it even when nothing was appended.
tCollision_object** CollectCandidateBodies(tCollision_object* body, tCollision_object* list, tCollision_object** end) {
    tCollision_object** start = end;
    if (list != nullptr && list->parent != nullptr) {
        end = CollectChildList(body, list, end);
    } else if (body->parent != nullptr) {
        // A child's next link leads to its siblings and not along the top-level list, so the walk
        // in x from its own position cannot be used.
        end = CollectChildList(body, list, end);
    } else {
        // The walks in both directions stop at the first body out of range, which depends on the
        // top-level list being sorted by x position. The sweep extents are signed offsets from
        // position to box edge. With a box from 10 to 12 and extents of -2 and 3, positions from 7
        // to 14 are examined.
        br_scalar left = body->tree_box.min.v[0] - gSweep_extent_right;
        br_scalar right = body->tree_box.max.v[0] - gSweep_extent_left;
        for (tCollision_object* other = body->previous; other != nullptr && other->matrix.m[3][0] >= left;
             other = other->previous) {
            if (BoxesOverlap(&other->tree_box, &body->tree_box)) {
                end = Append(end, other);
            }
        }
        for (tCollision_object* other = body->next; other != nullptr && !(other->matrix.m[3][0] > right);
             other = other->next) {
            if (BoxesOverlap(&other->tree_box, &body->tree_box)) {
                end = Append(end, other);
            }
        }
        // Adding the body itself lets the loop below reach its own children. FindBodyContacts
        // skips the entry when it meets the body.
        if ((body->flags & kBody_not_own_candidate) == 0) {
            end = Append(end, body);
        }
    }
    for (tCollision_object* c = *start; c != nullptr; c = c->candidate_next) {
        if (c->first_child != nullptr) {
            end = CollectCandidateBodies(body, c->first_child, end);
        }
    }
    return end;
}

// Appends to the buffer from count and returns the new total, taking in the body, the candidates
// and, by recursion, its jointed children.
int FindBodyContacts(tCollision_object* body, tCollision_object* candidates, tContact* buffer, int count,
                     tPhysics_callbacks* table, tCollision_object* list) {
    // The candidate list is published in globals while the world faces are cached and its head is
    // read back afterwards, since it may have changed in between. The globals are then cleared so
    // that the list is not reachable after this step.
    gContact_candidates = candidates;
    gContact_candidates_open = 1;
    gContact_candidate_still =
        body->pass_velocity.v[0] == 0.0f && body->pass_velocity.v[1] == 0.0f && body->pass_velocity.v[2] == 0.0f;
    CacheBodyWorldFaces(body, table);
    candidates = gContact_candidates;
    gContact_candidates = nullptr;
    gContact_candidates_open = 0;
    gContact_candidate_still = 0;
    int added = FindBodyWorldContacts(body, buffer, count);
    count += added;
    if (added > 0) {
        StartSlotTree(body, nullptr, table);
    }
    for (tCollision_object* other = candidates; other != nullptr; other = other->candidate_next) {
        if (other == body) {
            continue;
        }
        // A pair within a group is tried once, from its body prepared first
        // (an order that does not hang on where the bodies lie in memory).
        if (body->group_number != 0 && other->group_number == body->group_number &&
            other->pass_order <= body->pass_order) {
            // With pass orders 3 and 5 in one group, the pair is tried while handling 3 and
            // skipped while handling 5.
            continue;
        }
        // A parent and its direct child are never tested against each other, whatever the
        // collision filter says.
        if (IsParentOf(body, other) || IsParentOf(other, body) || !PRAXObjectsMayCollide(body, other)) {
            continue;
        }
        added = FindBodyBodyContacts(body, other, buffer, count);
        if (added <= 0) {
            continue;
        }
        count += added;
        StartSlotTree(body, other, table);
        StartSlotTree(other, body, table);
        if (other->at_rest) {
            WakeRestingBody(other, list);
        }
        JoinContactGroups(body, other);
    }
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        if (child->joint == nullptr || child->joint->type == kJoint_none) {
            continue;
        }
        // Move the candidates near the child to the end, in their order.
        tCollision_object* kept = nullptr;
        tCollision_object** kept_end = &kept;
        tCollision_object* moved = nullptr;
        tCollision_object** moved_end = &moved;
        for (tCollision_object* c = candidates; c != nullptr;) {
            // Append clears candidate_next, so the rest of the list would be lost if the link were
            // read later.
            tCollision_object* next = c->candidate_next;
            if (c == child || BoxesOverlap(&c->tree_box, &child->tree_box)) {
                moved_end = Append(moved_end, c);
            } else {
                kept_end = Append(kept_end, c);
            }
            c = next;
        }
        *kept_end = moved;
        // The list stays whole for the next child, while this child gets just its tail part. If B
        // and D are near the child, A B C D becomes A C B D and the recursion receives B D.
        candidates = kept;
        count = FindBodyContacts(child, moved, buffer, count, table, list);
    }
    return count;
}

// Groups are formed from articulated roots, so a contact on any part brings in the whole tree. A
// null b stands for no second body and gives an ungrouped root a ring of its own.
void JoinContactGroups(tCollision_object* a, tCollision_object* b) {
    a = ArticulatedRoot(a);
    if (b == nullptr) {
        if (a->group_number == 0) {
            PRAXGroupJointChildren(a, gContact_group_counter++);
            a->group_next = a;
        }
        return;
    }
    b = ArticulatedRoot(b);
    if (a == b) {
        return;
    }
    if (a->group_number != 0 && b->group_number != 0) {
        if (a->group_number == b->group_number) {
            return;
        }
        // Renumbering has to come before the splice, while b's ring still holds just the bodies
        // whose number changes.
        Renumber(b, a->group_number);
        Splice(a, b);
    } else if (a->group_number != 0) {
        PRAXGroupJointChildren(b, a->group_number);
        Splice(a, b);
    } else if (b->group_number != 0) {
        PRAXGroupJointChildren(a, b->group_number);
        Splice(b, a);
    } else {
        int group = gContact_group_counter++;
        PRAXGroupJointChildren(a, group);
        PRAXGroupJointChildren(b, group);
        Splice(a, b);
    }
}

// Appends a contact for each joint limit that the trial placement reaches, and returns the new
// total. Limits against an attachment are measured in the attachment's frame, world joint limits
// in world space. Once capacity is reached, further limits are dropped without an error.
int AddJointContacts(tCollision_object* body, tContact* buffer, int count, int capacity) {
    const tPhysics_joint* joint = body->joint;
    if (joint != nullptr) {
        tCollision_object* attachment = body->attachment;
        if (attachment == nullptr) {
            PRAXFatalError(kPhysics_error_no_attachment);
        }
        const br_matrix34& trial = *BodyActorMatrix(body);
        const br_matrix34& other_trial = *BodyActorMatrix(attachment);
        for (int e = 0; e < joint->entry_count && count < capacity; e++) {
            const tPhysics_joint_entry* entry = &joint->entries[e];
            if (entry->kind == kJoint_limit_angle) {
                br_vector3 carried = CarryVector(entry->direction, trial, other_trial);
                br_scalar t = Dot(carried, entry->axis);
                // The allowed side is where the dot product is positive. The small margin reports
                // a limit just before it is crossed.
                if (!(t < 0.001f)) {
                    continue;
                }
                br_scalar s = Dot(CarryVector(entry->direction, body->matrix, attachment->matrix), entry->axis);
                // The start placement must be on the allowed side, or the limit is ignored. A
                // start value of 0.0005 counts when rest_state is nonzero, but with rest_state 0
                // at least 0.001 is needed.
                if (!(s >= 0.0f && (s >= 0.001f || body->rest_state != 0))) {
                    continue;
                }
                bool found;
                br_vector3 n = AngleLimitNormal(carried, entry->axis, &found);
                if (!found) {
                    // The direction is parallel to the axis and gives no turning normal, so the
                    // relative angular velocity, expressed in the attachment's frame, supplies
                    // one.
                    br_vector3 relative =
                        Sub(CarryVector(body->angular_velocity, trial, other_trial), attachment->angular_velocity);
                    n = UnitOr(relative);
                }
                // A start value of 0.2 and a trial value of -0.1 are stored as -0.3. The normal is
                // found in the attachment's frame, so it is carried back for the body's side.
                WriteAxisContact(&buffer[count++], body, attachment, t - s, CarryVector(n, other_trial, trial), n);
            } else if (entry->kind == kJoint_limit_hinge) {
                // A hinge limit occupies two consecutive entries that are read as one record,
                // hence the check that a second exists and the extra step of e.
                if (e + 1 >= joint->entry_count) {
                    PRAXFatalError(kPhysics_error_joint_type);
                }
                const tPhysics_hinge_limit* limit = (const tPhysics_hinge_limit*)entry;
                e++;
                br_vector3 trial_sum, start_sum;
                br_vector3 trial_dir = JointLimitDirections(limit, trial, other_trial, &trial_sum);
                br_vector3 start_dir = JointLimitDirections(limit, body->matrix, attachment->matrix, &start_sum);
                br_scalar trial_value = Dot(trial_dir, limit->fourth);
                br_scalar start_value = Dot(start_dir, limit->fourth);
                // The limit must be crossed from above during the step. With a limit of 0.5, a
                // start of 0.6 and a trial of 0.4 give a contact with -0.2, while a start of 0.5
                // gives none.
                if (!(trial_value < limit->limit + 0.001f && start_value > limit->limit)) {
                    continue;
                }
                br_vector3 n = start_sum;
                // The cross product is the axis of the turn from start to trial, and the sign is
                // chosen so that the normal points along it.
                if (Dot(n, Cross(start_dir, trial_dir)) < 0.0f) {
                    n = Neg(n);
                }
                WriteAxisContact(&buffer[count++], body, attachment, trial_value - start_value,
                                 CarryVector(n, other_trial, trial), n);
            } else {
                PRAXFatalError(kPhysics_error_joint_type);
            }
        }
    }
    const tPhysics_joint* world = body->world_joint;
    if (world == nullptr) {
        return count;
    }
    const br_matrix34& trial = *BodyActorMatrix(body);
    for (int e = 0; e < world->entry_count; e++) {
        const tPhysics_joint_entry* entry = &world->entries[e];
        switch (entry->kind) {
        case kJoint_limit_angle: {
            if (count >= capacity) {
                return count;
            }
            br_vector3 carried = VectorFromFrame(entry->direction, trial);
            br_scalar t = Dot(carried, entry->axis);
            // Unlike the attachment case, the start placement is not consulted, and the trial
            // value itself is stored as the violation.
            if (!(t < 0.001f)) {
                break;
            }
            bool found;
            br_vector3 n = AngleLimitNormal(carried, entry->axis, &found);
            if (!found) {
                break;
            }
            WriteAxisContact(&buffer[count++], body, nullptr, t, VectorToFrame(n, trial), n);
            break;
        }
        case kJoint_limit_breakable:
            if (!body->pass_at_rest) {
                break;
            }
            gBreakable_contact_flag = 1;
            // World contacts must go before the exchange below, which would otherwise move their
            // null body_b into body_a.
            count = RemoveWorldContacts(body, buffer, count);
            for (int i = 0; i < count; i++) {
                tContact* c = &buffer[i];
                // The contact is turned round so that this body is always body_b. Points change
                // sides with their bodies, and the normals also change sign because the roles are
                // reversed.
                if (c->body_a == body) {
                    tCollision_object* t = c->body_a;
                    c->body_a = c->body_b;
                    c->body_b = t;
                    br_vector3 p = c->point_a;
                    c->point_a = c->point_b;
                    c->point_b = p;
                    br_vector3 n = c->normal_a;
                    c->normal_a = Neg(c->normal_b);
                    c->normal_b = Neg(n);
                }
                if (c->body_b == body) {
                    c->kind = kContact_breakable;
                }
            }
            break;
        case kJoint_limit_slab: {
            if (count >= capacity) {
                return count;
            }
            // The slab runs from a to b along the joint's third axis, and the body's position is
            // followed from s to t. With a = 0, a limit of 2, s = 1.5 and t = 2.5, the upper face
            // is met at (2 - 1.5) / (2.5 - 1.5) = 0.5. The normal points back into the slab, and
            // the margins let a start slightly outside still count.
            br_vector3 axis = VectorFromFrame(world->axis_3, body->matrix);
            br_scalar a = Dot(body->joint_point, axis);
            br_scalar b = a + entry->limit;
            br_scalar t = Dot(Row(trial, 3), axis);
            br_scalar s = Dot(Row(body->matrix, 3), axis);
            br_scalar time;
            br_vector3 normal;
            if (t > b && s < b + 0.001f) {
                time = (b - s) / (t - s);
                normal = Neg(world->axis_3);
            } else if (t < a - 0.001f && s > a - 0.002f) {
                time = (a - s) / (t - s);
                normal = world->axis_3;
            } else {
                break;
            }
            tContact* c = &buffer[count++];
            *c = tContact{};
            // Here time is a fraction of the step. body_b stays null and point_a stays zero, which
            // is the body's centre of mass.
            c->time = time;
            c->body_a = body;
            c->kind = kContact_vertex_shape;
            c->normal_a = normal;
            break;
        }
        default: PRAXFatalError(kPhysics_error_joint_type);
        }
    }
    return count;
}

// Visits siblings through next and descends through first_child, so a null chain returns the count
// unchanged.
int AddTreeJointContacts(tCollision_object* chain, tContact* buffer, int count, int capacity) {
    for (tCollision_object* body = chain; body != nullptr; body = body->next) {
        count = AddJointContacts(body, buffer, count, capacity);
        count = AddTreeJointContacts(body->first_child, buffer, count, capacity);
    }
    return count;
}

// Returns -1 when bodies were put back for the network case, 0 when no new contact was found, and
// otherwise the result of ResolveContactGroup.
int ProcessContactGroup(tCollision_object* list, tCollision_object* body, tContact* buffer, tContact* previous,
                        int previous_result, tPhysics_callbacks* table) {
    int count = 0;
    bool network_moved = false;
    int visited = 0;
    tCollision_object* b = body;
    do {
        tCollision_object* candidates = nullptr;
        // Candidate links are stored in the bodies themselves, so the list is rebuilt for each
        // ring member and used up before the next one.
        tCollision_object** end = CollectCandidateBodies(b, list, &candidates);
        *end = nullptr;
        int before = count;
        count = FindBodyContacts(b, candidates, buffer, count, table, list);
        if (gNet_mode == 2 && b->rest_state == 1 && count > before) {
            br_vector3 moved = Sub(Row(b->matrix, 3), Row(b->saved_matrix, 3));
            // The factor 25 is the reciprocal of the 0.04 used in NetworkPutBack, so the distance
            // is compared as a speed. A move of 0.1 counts as 2.5 and exceeds a velocity of 1.5
            // plus the 0.5 margin.
            if (std::sqrt(LengthSquared(moved)) * 25.0f > std::sqrt(LengthSquared(b->velocity)) + 0.5f) {
                b->flags |= kBody_notified;
                b->rest_state = 0;
                network_moved = true;
            }
        }
        // The link is read after the contacts are found, so bodies spliced in behind b are visited
        // in this same walk.
        b = b->group_next;
        if (++visited > kMax_group_ring) {
            PRAXFatalError(kPhysics_error_corrupt_group, "Corrupt group");
        }
    } while (b != body);
    // The contacts gathered so far are abandoned, because they belong to placements that are about
    // to change.
    if (network_moved) {
        NetworkPutBack(body);
        return -1;
    }
    // Joint contacts need the body contacts of the whole ring to be in the buffer already, since a
    // breakable joint removes and rewrites entries there.
    b = body;
    do {
        if ((b->flags & kBody_no_joint_contacts) == 0) {
            int before = count;
            count = AddJointContacts(b, buffer, count, kMax_iteration_contacts);
            for (tCollision_object* child = b->first_child; child != nullptr; child = child->next) {
                count = AddJointContacts(child, buffer, count, kMax_iteration_contacts);
                count = AddTreeJointContacts(child->first_child, buffer, count, kMax_iteration_contacts);
            }
            if (count > before) {
                StartSlotTree(b, nullptr, table);
            }
        }
        b = b->group_next;
    } while (b != body);
    if (count == 0) {
        return 0;
    }
    // Taken before the earlier contacts are appended, so the resolver can tell the new entries at
    // the front from the carried ones.
    int new_count = count;
    for (int i = 0; i < count; i++) {
        tContact* c = &buffer[i];
        MoveToRigidAncestor(&c->body_a, &c->point_a, &c->normal_a);
        if (c->body_b != nullptr) {
            MoveToRigidAncestor(&c->body_b, &c->point_b, &c->normal_b);
        }
    }
    // Limits the earlier result to between 0 and kMax_iteration_contacts, so a negative result
    // such as -1 carries nothing over.
    int carried = previous_result < kMax_iteration_contacts ? previous_result : kMax_iteration_contacts;
    count = AppendPreviousContacts(buffer, count, previous, carried > 0 ? carried : 0);
    return ResolveContactGroup(body, buffer, count, new_count, table);
}
