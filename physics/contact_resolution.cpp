// Resolving a contact group: targets, the coupled solve of contacts and
// joint rows, breakable links, the game's callbacks, impulses, spin limits
// and the trial re-advance; then pair friction and joint friction.
#include <cmath>

#include "physics/collision_internal.h"
#include "physics/collision_pass.h"
#include "physics/pass_internal.h"

using namespace collision;

namespace {

// Turns the contacts of a ring of bodies, linked by group_next, into impulses and then moves the
// bodies again from their restored placements. ResolveContactGroup puts the joint rows of the
// ring's trees ahead of the contact rows, takes targets from SetContactTargets, solves both sets
// together and shows the result to the callbacks before applying it. Contacts that pushed are
// copied with their impulse into gCollected_contacts, and ResolveCollectedPair reads that layout
// to work out friction. The spin limiters bound the turn made in one step of kStep; some also
// raise the mass, after which the joint matrix must be factored again.
const br_scalar kStep = 0.04f;

// Softens the part of a speed above 0.1 by the factor 1.1 - time, held between 0.1 and 1. Speeds
// up to 0.1 pass unchanged and the curve has no jump there. With v = 1.1 and time = 0.6 the factor
// is 0.5 and the result 0.5 * 1.0 + 0.1 = 0.6.
br_scalar Reduce(br_scalar v, br_scalar time) {
    if (v > 0.1f) {
        br_scalar f = 1.1f - time;
        f = f < 0.1f ? 0.1f : (f > 1.0f ? 1.0f : f);
        v = f * (v - 0.1f) + 0.1f;
    }
    return v;
}

// The rotation response of a body to a unit impulse along direction at point.
br_vector3 RotationResponse(const tCollision_object* body, const br_vector3& point, const br_vector3& direction) {
    // A zero response drops the rotation terms from the caller's k, leaving the inverse masses,
    // and makes ApplyLinear leave the spin as it was.
    if (body->flags & kBody_infinite_inertia) {
        return V3(0.0f, 0.0f, 0.0f);
    }
    br_vector3 torque = Cross(point, direction);
    // Inertia is three diagonal terms along the body's own axes, so point and direction must be in
    // that frame for the division by axis to hold.
    return V3(torque.v[0] / body->inertia.v[0], torque.v[1] / body->inertia.v[1], torque.v[2] / body->inertia.v[2]);
}

// Both vectors are in the body's frame. The impulse must already be multiplied by j, while the
// response is for a unit impulse and is multiplied here; scaling both beforehand would count j
// twice in the spin. The linear change goes into velocity, turned out of the body's frame, and
// into body_velocity as it is, so the two stay in step.
void ApplyLinear(tCollision_object* body, const br_vector3& impulse, const br_vector3& response, br_scalar j) {
    body->angular_velocity = AddScaled(body->angular_velocity, response, j);
    br_vector3 change = Scale(impulse, 1.0f / body->mass);
    body->velocity = Add(body->velocity, VectorFromFrame(change, *BodyActorMatrix(body)));
    body->body_velocity = Add(body->body_velocity, change);
}

// Puts the ring's bodies and the trees below them back to step_angular_velocity, so that the
// targets are measured from that spin. The ring must close on the starting body, or the loop would
// not end; a body on its own has to point to itself.
void RestoreRingAngularVelocity(tCollision_object* body) {
    tCollision_object* b = body;
    do {
        b->angular_velocity = b->step_angular_velocity;
        RestoreTreeAngularVelocity(b->first_child);
        b = b->group_next;
    } while (b != body);
}

// Returns how many bodies were slowed, which the caller tests to decide whether the joint rows
// need solving again.
int SpinLimitRing(tCollision_object* body) {
    int slowed = 0;
    tCollision_object* b = body;
    do {
        slowed += LimitBodySpin(b);
        for (tCollision_object* child = b->first_child; child != nullptr; child = child->next) {
            slowed += LimitBodySpin(child);
            slowed += LimitTreeSpin(child->first_child);
        }
        b = b->group_next;
    } while (b != body);
    return slowed;
}

// The torque of the contact impulses about a breakable link's anchor: the
// link breaks when it passes the limit.
bool BreakLinks(tCollision_object* body, tContact* contacts, const br_scalar* impulses, int count) {
    bool broke = false;
    tCollision_object* b = body;
    do {
        const tPhysics_joint* world = b->world_joint;
        // The test covers a world link on a body that is at rest in this pass; other bodies keep
        // their flags.
        if (world != nullptr && b->pass_at_rest) {
            for (int e = 0; e < world->entry_count; e++) {
                if (world->entries[e].kind != kJoint_limit_breakable) {
                    continue;
                }
                br_vector3 torque = V3(0.0f, 0.0f, 0.0f);
                for (int i = 0; i < count; i++) {
                    const tContact* c = &contacts[i];
                    if (c->body_a == b) {
                        // The lever arm runs from the link's anchor to the contact. Body b takes
                        // the opposite impulse to body a, hence the minus sign in the other
                        // branch.
                        torque = AddScaled(torque, Cross(Sub(c->point_a, world->body_point), c->normal_a), impulses[i]);
                    } else if (c->body_b == b) {
                        torque =
                            AddScaled(torque, Cross(Sub(c->point_b, world->body_point), c->normal_b), -impulses[i]);
                    }
                }
                // The limit is compared with the squared torque: a limit of 100 holds up to a
                // torque of 10. Passing it clears pass_at_rest and changes the kind of the body's
                // contacts, so the caller must set up the matrix and solve again.
                if (LengthSquared(torque) > world->entries[e].limit) {
                    b->pass_at_rest = 0;
                    for (int i = 0; i < count; i++) {
                        if (contacts[i].body_a == b || contacts[i].body_b == b) {
                            contacts[i].kind = kContact_body_point;
                        }
                    }
                    broke = true;
                } else {
                    // The link held, so the body is marked at rest and the re-advance in
                    // ResolveContactGroup passes over it.
                    b->at_rest = 1;
                }
                // The first breakable entry settles the matter for this body, and later entries
                // are not read.
                break;
            }
        }
        b = b->group_next;
    } while (b != body);
    return broke;
}

// Keeps a contact for the friction stage. Once the array is full further contacts are dropped, and
// they then get no friction. The marks tested here are set by ResolveCollectedPair: bit 1 for a
// contact with the world, bit 2 for one between bodies, where both bodies must carry it before the
// contact is skipped.
void Collect(const tContact* c, br_scalar impulse) {
    if (gCollected_count >= kMax_collected_contacts) {
        return;
    }
    tCollision_object* b = RowBodyB(c);
    if (b == nullptr) {
        if (c->body_a->pass_mark_1 & 1) {
            return;
        }
    } else if ((c->body_a->pass_mark_1 & 2) && (b->pass_mark_1 & 2)) {
        return;
    }
    tContact* copy = &gCollected_contacts[gCollected_count++];
    *copy = *c;
    // The copy's time field now carries the impulse, and ResolveCollectedPair reads it back from
    // there. The contact in the group's buffer keeps its real time.
    copy->time = impulse;
}

}  // namespace

// Fills the right-hand side for the contact rows in two ways. While a new contact is still
// closing, the targets come from closing speeds and the result is 0. Once none is, they come from
// how far the points have moved between the two placements, turned into speeds. Rows past
// new_contacts keep a target of 0. The result is 1 when the second way was used and no joint axis
// needed correcting.
int SetContactTargets(br_scalar* targets, const tContact* const* rows, int contact_rows, int new_contacts) {
    bool settled = true;
    for (int i = 0; i < contact_rows; i++) {
        targets[i] = 0.0f;
    }
    for (int i = 0; i < new_contacts; i++) {
        const tContact* c = rows[i];
        tCollision_object* a = c->body_a;
        tCollision_object* b = RowBodyB(c);
        if (c->kind == kContact_joint_axis) {
            // A joint axis row acts on rotation alone, so its closing speed is taken from the
            // angular velocities and the contact points play no part.
            br_scalar v = -Dot(a->angular_velocity, c->normal_a);
            if (b != nullptr) {
                v += Dot(b->angular_velocity, c->normal_b);
            }
            if (v >= 0.001f) {
                settled = false;
            }
            targets[i] = v >= 0.001f ? v : 0.001f;
            continue;
        }
        br_scalar v = -Dot(PointVelocity(a, c->point_a), c->normal_a);
        if (b != nullptr) {
            v += Dot(PointVelocity(b, c->point_b), c->normal_b);
        }
        if (v > 0.01f) {
            settled = false;
        }
        v = Reduce(v, c->time);
        if (v < 0.0f) {
            v = 0.0f;
        }
        // Slightly more than the closing speed is asked for, so the points part instead of staying
        // level. With v = 0.5 and time = 0 the target is 0.01 + 0.5005 = 0.5105. If the bodies
        // concerned already have contact bits the margin falls to 0.0001, giving 0.5006.
        br_scalar target = 0.01f + 1.001f * v;
        if (a->contact_bits != 0 && (b == nullptr || b->contact_bits != 0)) {
            target -= 0.0099f;
        }
        targets[i] = target;
    }
    if (!settled) {
        return 0;
    }
    bool correction = false;
    for (int i = 0; i < new_contacts; i++) {
        const tContact* c = rows[i];
        tCollision_object* a = c->body_a;
        tCollision_object* b = RowBodyB(c);
        br_scalar target;
        if (c->kind == kContact_joint_axis) {
            // For this kind of row time is used as a distance to the limit, not softened by
            // Reduce. The factor 25 is 1 / 0.04, turning an overshoot into the rate that removes
            // it in one step: time = -0.039 gives 0.04 * 25 = 1.
            target = (0.001f - c->time) * 25.0f;
            if (target >= 0.001f) {
                settled = false;
            } else {
                target = 0.001f;
            }
            targets[i] = target;
            continue;
        }
        br_vector3 p = Add(a->centre_of_mass, c->point_a);
        if (b == nullptr) {
            // The contact point is carried between the body's two placements, and its shift along
            // the normal shows how far it went in during the step. Multiplying by 25 makes a speed
            // of that depth, as for the joint axis.
            br_vector3 d = Sub(CarryPoint(p, *BodyActorMatrix(a), a->matrix), p);
            target = 0.01f - 25.0f * Dot(c->normal_a, d);
        } else {
            // The point is expressed in b's frame under both placements, so the difference is the
            // motion of a relative to b and a shared motion of the two cancels out.
            br_vector3 start = CarryPoint(p, a->matrix, b->matrix);
            br_vector3 end = CarryPoint(p, *BodyActorMatrix(a), *BodyActorMatrix(b));
            br_vector3 d = Sub(end, start);
            target = -25.0f * Dot(c->normal_b, d);
            if (c->kind == kContact_body_point) {
                // If b itself turned, the normal may point elsewhere by the end of the step, so
                // the shift is measured along both directions and the larger demand wins. A
                // positive aux then sets a floor: aux = 0.02 asks for at least 0.5.
                br_vector3 turned = VectorToFrame(VectorFromFrame(c->normal_b, b->matrix), *BodyActorMatrix(b));
                br_scalar other = -25.0f * Dot(turned, d);
                if (other > target) {
                    target = other;
                }
                if (c->aux > 0.0f && target < 25.0f * c->aux) {
                    target = 25.0f * c->aux;
                }
            }
        }
        target = Reduce(target, c->time);
        if (target < 0.0f) {
            target = 0.0f;
        }
        if (target > 0.001f) {
            correction = true;
        }
        targets[i] = 0.01f + 1.001f * target;
    }
    if (!correction) {
        // No contact needed a correction, so a plain 0.05 replaces the small targets and the
        // bodies still get a push apart. Joint axis rows keep theirs.
        for (int i = 0; i < new_contacts; i++) {
            if (rows[i]->kind != kContact_joint_axis) {
                targets[i] = 0.05f;
            }
        }
    }
    return settled ? 1 : 0;
}

// Solves one ring, applies the impulses and re-advances its bodies. The size of the result is the
// number of contact rows used; it is negative when a moved_callback returned nonzero or a spin was
// limited, so three contacts give 3 or -3. The ring must be closed, and new_count refers to the
// first entries of buffer.
int ResolveContactGroup(tCollision_object* body, tContact* buffer, int count, int new_count,
                        tPhysics_callbacks* table) {
    const tContact* rows[kMax_system_rows];
    tTree_workspace* workspaces[kMax_group_ring];
    int workspace_count = 0;
    int joint_rows = 0;
    tCollision_object* b = body;
    do {
        tTree_workspace* ws = (tTree_workspace*)b->tree_workspace;
        // A tree whose rows would not fit is left out whole, since a joint needs its full set of
        // rows. The order in which workspaces are gathered fixes the order of the joint rows, and
        // later steps rely on it.
        if (ws != nullptr && ws->row_count > 0 && joint_rows + ws->row_count <= kMax_system_rows) {
            workspaces[workspace_count++] = ws;
            for (int i = 0; i < ws->row_count; i++) {
                rows[joint_rows++] = &ws->rows[i];
            }
        }
        b = b->group_next;
    } while (b != body && workspace_count < kMax_group_ring);
    int contact_rows = count;
    if (joint_rows + contact_rows > kMax_system_rows) {
        // Joint rows take their room first and contacts get what is left. With room for 10 rows
        // and 8 joint rows, 2 contacts would be solved and the rest of the buffer ignored.
        contact_rows = kMax_system_rows - joint_rows;
    }
    if (new_count > contact_rows) {
        new_count = contact_rows;
    }
    for (int i = 0; i < contact_rows; i++) {
        rows[joint_rows + i] = &buffer[i];
    }
    int n = joint_rows + contact_rows;
    br_scalar* matrix = (br_scalar*)gPhysics_contact_area;
    SetUpContactMatrix(matrix, kMax_system_rows, rows, n);
    // This has to come before the targets, because both SetContactTargets and the joint row
    // velocities start from the restored spin.
    RestoreRingAngularVelocity(body);
    br_scalar targets[kMax_system_rows], solution[kMax_system_rows];
    int settled = SetContactTargets(targets + joint_rows, rows + joint_rows, contact_rows, new_count);
    PRAXRowVelocities(rows, joint_rows, targets);
    int inactive[kMax_system_rows];
    int inactive_count = 0;
    if (SolveContactSystem(matrix, targets, solution, n, inactive, &inactive_count, joint_rows, workspaces,
                           workspace_count) != 0) {
        gExtra_contact_count++;
    }
    br_scalar* impulses = solution + joint_rows;
    if (gBreakable_contact_flag && BreakLinks(body, buffer, impulses, contact_rows)) {
        // Breaking a link changed pass_at_rest and contact kinds after the matrix was made, so the
        // matrix is built anew and the impulses are replaced by a second solution. The targets
        // array is passed again without being refilled.
        SetUpContactMatrix(matrix, kMax_system_rows, rows, n);
        if (SolveContactSystem(matrix, targets, solution, n, inactive, &inactive_count, joint_rows, workspaces,
                               workspace_count) != 0) {
            gExtra_contact_count++;
        }
    }
    for (int i = 0; i < contact_rows; i++) {
        if (impulses[i] == 0.0f) {
            // Marked before the handler runs, so it can tell idle contacts apart. The same kind is
            // tested again below, which lets a handler suppress a contact by setting it.
            buffer[i].kind = kContact_zero_impulse;
        }
    }
    gImpulses_limited = 0;
    if (table != nullptr && table->contact_handler != nullptr) {
        table->contact_handler(buffer, impulses, contact_rows);
    }
    if (!gImpulses_limited && table != nullptr && table->contact_handler_2 != nullptr) {
        int offset = 0;
        for (int w = 0; w < workspace_count && !gImpulses_limited; w++) {
            // The offset walks the solution in the order the workspaces were gathered, so each
            // tree sees its own impulses. The loop ends as soon as a call sets gImpulses_limited.
            table->contact_handler_2(workspaces[w]->rows, solution + offset, workspaces[w]->row_count);
            offset += workspaces[w]->row_count;
        }
    }
    // When the flag is set the joint impulses are withheld, but the contact impulses below are
    // still applied.
    if (!gImpulses_limited) {
        for (int i = 0; i < joint_rows; i++) {
            PRAXApplyRowImpulse(rows[i], solution[i]);
        }
    }
    for (int i = 0; i < contact_rows; i++) {
        tContact* c = &buffer[i];
        if (impulses[i] == 0.0f || c->kind == kContact_zero_impulse) {
            continue;
        }
        PRAXApplyRowImpulse(c, impulses[i]);
        if (c->kind != kContact_joint_axis) {
            Collect(c, impulses[i]);
        }
    }
    if (settled && !gImpulses_limited) {
        // This compares the spin after the joint impulses with step_angular_velocity, so it must
        // follow their application.
        DampJointOverturn(rows, solution, joint_rows, table);
    }
    CheckGroupRing(body);
    int slowed = SpinLimitRing(body);
    if (slowed) {
        for (int w = 0; w < workspace_count; w++) {
            // Slowing a body changes its spin and mass, so the joints no longer agree with the
            // velocities and their rows are solved once more before the bodies move.
            SolveTreeJointRows(workspaces[w]);
        }
    }
    int moved = 0;
    b = body;
    do {
        if (!b->at_rest) {
            // The placement is restored first; otherwise the move below would be added to the one
            // already made in this step. The swept box follows the move because it depends on the
            // new placement.
            RestoreTreePlacement(b);
            PRAXMoveJointedTree(b, kStep);
            PRAXCalcSweptBox(b, b->parent != nullptr ? &b->parent->tree_box : nullptr);
            if (b->moved_callback != nullptr) {
                moved |= b->moved_callback(b);
            }
        }
        b = b->group_next;
    } while (b != body);
    return moved != 0 || slowed ? -contact_rows : contact_rows;
}

// Applies friction for one collected contact, with pair->time holding its normal impulse. Friction
// is the impulse that would stop the sliding, cut to 0.35 times the normal impulse after
// adjustments. When one is applied it is stored in the pair and 0x100 is added to kind, so readers
// of the kind must mask with 0xff.
void ResolveCollectedPair(tContact* pair, tPhysics_callbacks* table) {
    tCollision_object* a = pair->body_a;
    tCollision_object* b = RowBodyB(pair);
    br_scalar impulse = pair->time;
    if (b != nullptr) {
        a->pass_mark_1 |= 2;
        b->pass_mark_1 |= 2;
        const br_matrix34& ta = *BodyActorMatrix(a);
        const br_matrix34& tb = *BodyActorMatrix(b);
        br_vector3 vb_world = VectorFromFrame(PointVelocity(b, pair->point_b), tb);
        br_vector3 relative = Sub(PointVelocity(a, pair->point_a), VectorToFrame(vb_world, ta));
        // The normal was recorded in a's earlier placement, so it is carried into the current one
        // to match the relative velocity.
        br_vector3 normal = VectorToFrame(VectorFromFrame(pair->normal_a, a->matrix), ta);
        br_vector3 sliding = AddScaled(relative, normal, -Dot(relative, normal));
        br_scalar s = std::sqrt(LengthSquared(sliding));
        br_scalar limit = 0.35f * impulse * (1.0f + b->object_friction_adjust) * (1.0f + a->object_friction_adjust);
        if (s >= 0.001f) {
            br_vector3 t = Scale(sliding, -1.0f / s);
            br_vector3 tb_dir = VectorToFrame(VectorFromFrame(t, ta), tb);
            br_vector3 ra = RotationResponse(a, pair->point_a, t);
            br_vector3 rb = RotationResponse(b, pair->point_b, tb_dir);
            // This is the change in sliding speed for a unit impulse along t. With masses of 1 and
            // no rotation k = 2, so sliding at 1 needs j = 0.5: one body loses 0.5 and the other
            // gains 0.5. A normal impulse of 1 without adjustments would cut j to 0.35.
            br_scalar k = Dot(Cross(ra, pair->point_a), t) + Dot(Cross(rb, pair->point_b), tb_dir) + 1.0f / a->mass +
                          1.0f / b->mass;
            if (std::fabs(k) > 0.0001f) {
                br_scalar j = s / k;
                if (j > limit) {
                    j = limit;
                }
                ApplyLinear(a, Scale(t, j), ra, j);
                ApplyLinear(b, Scale(tb_dir, -j), rb, -j);
                pair->friction_a = Scale(t, j);
                pair->friction_b = Scale(tb_dir, -j);
                pair->kind |= 0x100;
            }
        }
        LimitPairBodySpin(a);
        LimitPairBodySpin(b);
        return;
    }
    a->pass_mark_1 |= 1;
    br_vector3 point = pair->point_a;
    if ((pair->kind & 0xff) == kContact_point_face) {
        // Against a face the point is drawn in by half a percent, which shortens the lever arm of
        // the friction a little.
        point = Scale(point, 0.995f);
    }
    const br_vector3& n = pair->normal_a;
    br_vector3 v = PointVelocity(a, point);
    br_vector3 sliding = AddScaled(v, n, -Dot(v, n));
    br_scalar s = std::sqrt(LengthSquared(sliding));
    br_scalar m = impulse;
    if (table != nullptr && table->face_friction != nullptr && pair->face != nullptr) {
        m = impulse * table->face_friction(pair->face);
    }
    br_scalar limit = 0.35f * m * (1.0f + a->world_friction_adjust);
    // Written as a negated test so that a speed that is not a number also leaves here.
    if (!(s >= 0.001f)) {
        return;
    }
    br_vector3 t = Scale(sliding, -1.0f / s);
    br_vector3 ra = RotationResponse(a, point, t);
    br_scalar spin = Dot(a->angular_velocity, n);
    // A nearly still body whose friction would work against its present rotation is handled as a
    // plain slide. Its small spin about the normal is removed, the rotation response is zeroed and
    // the sliding speed is taken from the whole body. Then k is 1 / mass and j is s * mass, still
    // held to the limit found above.
    if (std::fabs(spin) < 0.1f && Dot(ra, a->angular_velocity) < 0.0f && LengthSquared(a->velocity) < 0.001f) {
        a->angular_velocity = AddScaled(a->angular_velocity, n, -spin);
        ra = V3(0.0f, 0.0f, 0.0f);
        sliding = a->body_velocity;
        s = std::sqrt(LengthSquared(sliding));
        if (s < 0.001f) {
            return;
        }
        t = Scale(sliding, -1.0f / s);
    }
    br_scalar k = Dot(Cross(ra, point), t) + 1.0f / a->mass;
    if (std::fabs(k) > 0.0001f) {
        br_scalar j = s / k;
        if (j > limit) {
            j = limit;
        }
        ApplyLinear(a, Scale(t, j), ra, j);
        pair->friction_a = Scale(t, j);
        pair->kind |= 0x100;
        LimitPairBodySpin(a);
    }
}

// Damps the spin between a body and its attachment, then its spin against a world joint, and goes
// down to the children that are not at rest. In both cases friction * 0.04, the limit times one
// step, bounds the change of angular momentum, so weak friction slows and strong friction stops.
void ApplyJointFriction(tCollision_object* body) {
    const tPhysics_joint* joint = body->joint;
    tCollision_object* other = body->attachment;
    if (joint != nullptr && joint->friction != 0.0f && other != nullptr) {
        br_vector3 axes[3], impulse;
        for (int i = 0; i < 3; i++) {
            br_vector3 unit = V3(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
            axes[i] = VectorToFrame(VectorFromFrame(unit, body->matrix), other->matrix);
            br_scalar r = Dot(other->angular_velocity, axes[i]) - body->angular_velocity.v[i];
            br_vector3 scaled = V3(axes[i].v[0] / other->inertia.v[0], axes[i].v[1] / other->inertia.v[1],
                                   axes[i].v[2] / other->inertia.v[2]);
            // The impulse that would bring both bodies to the same rate about this axis. With
            // inertias of 1 and a difference of 2 it is 2 / (1 + 1) = 1, and the two rates meet
            // halfway.
            impulse.v[i] = r / (Dot(axes[i], scaled) + 1.0f / body->inertia.v[i]);
        }
        br_scalar most = joint->friction * 0.04f;
        br_scalar length2 = LengthSquared(impulse);
        // The three axes are limited together by length, so the impulse keeps its direction. A
        // friction of 50 allows a length of 2.
        if (length2 > most * most) {
            impulse = Scale(impulse, most / std::sqrt(length2));
        }
        for (int i = 0; i < 3; i++) {
            body->angular_velocity.v[i] += impulse.v[i] / body->inertia.v[i];
            for (int a = 0; a < 3; a++) {
                other->angular_velocity.v[a] -= impulse.v[i] * axes[i].v[a] / other->inertia.v[a];
            }
        }
    }
    const tPhysics_joint* world = body->world_joint;
    if (world != nullptr && world->friction != 0.0f) {
        br_vector3 momentum =
            V3(body->angular_velocity.v[0] * body->inertia.v[0], body->angular_velocity.v[1] * body->inertia.v[1],
               body->angular_velocity.v[2] * body->inertia.v[2]);
        br_scalar most = world->friction * 0.04f;
        br_scalar length2 = LengthSquared(momentum);
        if (length2 > most * most) {
            momentum = Scale(momentum, most / std::sqrt(length2));
        }
        for (int a = 0; a < 3; a++) {
            body->angular_velocity.v[a] -= momentum.v[a] / body->inertia.v[a];
        }
    }
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        if (!child->at_rest) {
            ApplyJointFriction(child);
        }
    }
}

// Scales mass and inertia together and records the factor in both scale fields. The joint matrix
// depends on these masses, so the nearest workspace at this body or above it is rebuilt and
// factored again; without that the next joint solve would use the old masses.
void ScaleBodyMass(tCollision_object* body, br_scalar factor) {
    body->mass *= factor;
    body->inertia = Scale(body->inertia, factor);
    body->mass_scale *= factor;
    body->pass_mass_scale *= factor;
    for (tCollision_object* b = body; b != nullptr; b = b->parent) {
        tTree_workspace* ws = (tTree_workspace*)b->tree_workspace;
        if (ws == nullptr) {
            continue;
        }
        int r = ws->row_count;
        if (r > 0) {
            const tContact* pointers[kMax_tree_rows];
            for (int i = 0; i < r; i++) {
                pointers[i] = &ws->rows[i];
            }
            SetUpContactMatrix(ws->factor_l, r, pointers, r);
            ws->singular = FactorJointMatrix(ws->factor_l, ws->factor_q, r);
        }
        break;
    }
}

// Catches a body that would turn more than about a quarter turn in a step. At a spin of 50 theta
// is 2 and k about 2.55, so the spin falls to about 9.81 and the mass grows about 6.49 times. The
// spin left is the same however fast the body was, while the mass grows with the square of the
// excess.
int LimitBodySpin(tCollision_object* body) {
    br_scalar theta = std::sqrt(LengthSquared(body->angular_velocity)) * kStep;
    if (!(theta > 1.57f)) {
        return 0;
    }
    br_scalar k = theta * 1.2738852f;
    body->angular_velocity = Scale(body->angular_velocity, 1.0f / (2.0f * k));
    ScaleBodyMass(body, k * k);
    if (body->spin_callback != nullptr) {
        body->spin_callback(body);
    }
    return 1;
}

// Walks siblings by next and calls itself for their children. A null chain gives 0.
int LimitTreeSpin(tCollision_object* chain) {
    int slowed = 0;
    for (tCollision_object* body = chain; body != nullptr; body = body->next) {
        slowed += LimitBodySpin(body);
        slowed += LimitTreeSpin(body->first_child);
    }
    return slowed;
}

// The milder limit used after pair friction: the mass is left alone and the turn is cut to about
// 0.785 for a step. A spin of 50 becomes about 19.6.
int LimitPairBodySpin(tCollision_object* body) {
    br_scalar theta = std::sqrt(LengthSquared(body->angular_velocity)) * kStep;
    if (!(theta > 1.57f)) {
        return 0;
    }
    body->angular_velocity = Scale(body->angular_velocity, 1.0f / (theta * 0.6369426f * 2.0f));
    return 1;
}

// Looks for a parent whose spin was raised by the solve and would swing its joint line past the
// direction of the child's impulse within one step, and slows it heavily. It relies on a child's
// rows following directly after the last row of its parent.
void DampJointOverturn(const tContact* const* rows, const br_scalar* solutions, int joint_rows, tPhysics_callbacks*) {
    for (int i = 0; i < joint_rows; i++) {
        tCollision_object* parent = rows[i]->body_a;
        if (parent->first_child == nullptr) {
            continue;
        }
        // The rows of the parent's children follow, a joint at a time.
        int j = i + 1;
        while (j < joint_rows && rows[j]->body_b == parent) {
            tCollision_object* child = rows[j]->body_a;
            int group = 0;
            switch (child->joint != nullptr ? child->joint->type : -1) {
            // The group is the number of rows a joint of this type takes, so adding it to j
            // reaches the next child. Each type has at least three, and the sums below use the
            // first three.
            case kJoint_hinge: group = 5; break;
            case kJoint_four_rows: group = 4; break;
            case kJoint_ball: group = 3; break;
            case kJoint_paired_hinge: group = 5; break;
            default: PRAXFatalError(kPhysics_error_hinge_type);
            }
            if (j + 3 > joint_rows) {
                break;
            }
            if (LengthSquared(parent->angular_velocity) > LengthSquared(parent->step_angular_velocity) &&
                parent->joint != nullptr) {
                br_vector3 u = UnitOr(Sub(parent->joint->body_point, child->joint->parent_point));
                br_vector3 v = V3(0.0f, 0.0f, 0.0f);
                br_scalar along = 0.0f, weighted = 0.0f;
                for (int r = 0; r < 3; r++) {
                    br_vector3 impulse = Scale(rows[j + r]->normal_b, solutions[j + r]);
                    v = Add(v, impulse);
                    along += Dot(impulse, u);
                    weighted += Dot(rows[j + r]->normal_b, u) * solutions[j + r];
                }
                br_scalar half = 0.5f * parent->mass;
                br_scalar speed = std::sqrt(LengthSquared(parent->angular_velocity));
                // A weak impulse is ignored: it must reach half the parent's mass along the line
                // between the two joints. The speed test also protects the division by speed.
                if (along >= half && weighted >= half && speed > 0.0f) {
                    br_vector3 axis = Scale(parent->angular_velocity, 1.0f / speed);
                    br_scalar angle = speed * kStep;
                    // u turned by one step's rotation (Rodrigues).
                    br_vector3 turned = Add(Add(Scale(u, std::cos(angle)), Scale(Cross(axis, u), std::sin(angle))),
                                            Scale(axis, Dot(axis, u) * (1.0f - std::cos(angle))));
                    br_vector3 w = UnitOr(v);
                    // The cross products point opposite ways when u and its turned copy lie on
                    // different sides of the impulse. If u starts 10 degrees to one side and turns
                    // 15 towards it, it ends 5 degrees past, and the parent is slowed to a tenth
                    // and made 25 times heavier.
                    if (Dot(Cross(u, w), Cross(turned, w)) < 0.0f) {
                        parent->angular_velocity = Scale(parent->angular_velocity, 0.1f);
                        ScaleBodyMass(parent, 25.0f);
                    }
                }
            }
            j += group;
        }
    }
}
