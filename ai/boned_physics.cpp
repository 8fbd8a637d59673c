// Boned actors in the scene and in physics: articulating and simplifying,
// fitting bodies to bones, the hand-over between animation and physics,
// detached bones, model states, scaling and iteration.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ai/ped_files.h"
#include "ai/skeleton_internal.h"
#include "physics/prax.h"
#include "platform/random.h"
#include "platform/shared_records.h"

using namespace skeleton;

namespace {

// The bit in a body's identifier_extra that says animation places it. FitBody sets it,
// HandBonedActorToPhysics clears it on the driving body and ReturnBonedActorToAnimation sets it
// again.
enum { kAnimated = 0x1 };

bool InPhysics(const tBoner_actor* actor) {
    return (actor->physics_state & (kBoner_simple_in_physics | kBoner_boned_in_physics)) != 0;
}

// Null for a simple actor, whose actor_set is -1. The bone number is not checked here, so callers
// must have it in range.
br_actor* BoneActor(tBoner_actor* actor, int bone) {
    return actor->actor_set >= 0 ? FormOf(actor)->actor_sets[actor->actor_set].actors[bone] : nullptr;
}

// Any set number may be passed, -1 included, and gives null when it names no set.
tBoner_body_set* BodySet(tBoner_actor* actor, int set) {
    return set >= 0 && set < FormOf(actor)->boned_set_count ? &FormOf(actor)->boned_sets[set] : nullptr;
}

// Bodies without shapes are passed over, just as in EnterBonedActorPhysics. The body found is
// therefore the one added to physics there, with the others hanging from it.
tCollision_object* FirstBody(tBoner_body_set* set, int bones) {
    for (int b = 0; set != nullptr && b < bones; b++) {
        if (set->bodies[b] != nullptr && set->bodies[b]->shapes != nullptr) {
            return set->bodies[b];
        }
    }
    return nullptr;
}

// Only looks: the caller has to set in_use to claim the set. -1 when all are taken.
int FirstFreeBodySet(tBoner_form* form) {
    for (int s = 0; s < form->boned_set_count; s++) {
        if (!form->boned_sets[s].in_use) {
            return s;
        }
    }
    return -1;
}

// The body physics drives the actor through: the simple body or the first
// body of the boned set.
tCollision_object* DrivingBody(tBoner_actor* actor) {
    // actor->body counts either simple bodies or boned sets, and only the state bits tell which,
    // so they are tested before the index is used. Outside physics the result is null.
    tBoner_form* form = FormOf(actor);
    if ((actor->physics_state & kBoner_simple_in_physics) && actor->body >= 0) {
        return form->simple_bodies[actor->body].body;
    }
    if (actor->physics_state & kBoner_boned_in_physics) {
        return FirstBody(BodySet(actor, actor->body), form->bone_count);
    }
    return nullptr;
}

// Visits a body before its children. fn must leave the links alone, since each child's next is
// read after its visit.
void ForTree(tCollision_object* body, void (*fn)(tCollision_object*, const void*), const void* argument) {
    fn(body, argument);
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        ForTree(child, fn, argument);
    }
}

// Has the form ForTree calls, so the argument must point to a br_vector3.
void SetTreeVelocity(tCollision_object* body, const void* velocity) {
    body->velocity = *static_cast<const br_vector3*>(velocity);
}

// Parameters 3, 4 and 5 go to 0 while physics drives; ReturnBonedActorToAnimation sets them back
// to 1.
void SetDrivenParameters(tCollision_object* body) {
    PRAXSetObjectParameter(body, 0, 1.0);
    for (int parameter : {3, 4, 5}) {
        PRAXSetObjectParameter(body, parameter, 0.0);
    }
}

// A bone without a model gets an empty box at the origin.
br_bounds3 ModelBox(const br_model* model) { return model != nullptr ? model->bounds : br_bounds3{}; }

br_vector3 BoxCentre(const br_bounds3& box) {
    return {{(box.min.v[0] + box.max.v[0]) * 0.5f, (box.min.v[1] + box.max.v[1]) * 0.5f,
             (box.min.v[2] + box.max.v[2]) * 0.5f}};
}

// The middle line of a box: along its longest axis through the middle of
// the other two.
void MiddleLine(const br_bounds3& box, br_vector3* a, br_vector3* b) {
    int longest = 0;
    for (int i = 1; i < 3; i++) {
        // Only a strictly longer axis replaces the earlier one, so a cube uses x. A box of 1 by 4
        // by 2 gives a line along y, 4 long, at the middle of x and z.
        if (box.max.v[i] - box.min.v[i] > box.max.v[longest] - box.min.v[longest]) {
            longest = i;
        }
    }
    *a = *b = BoxCentre(box);
    a->v[longest] = box.min.v[longest];
    b->v[longest] = box.max.v[longest];
}

// Squared distances are enough to tell which end is farther and need no root.
br_scalar DistanceSquared(const br_vector3& a, const br_vector3& b) {
    br_vector3 d;
    BrVector3Sub(&d, &a, &b);
    return BrVector3LengthSquared(&d);
}

void FitLine(tBoner_actor* actor, int bone, const br_bounds3& box, tCollision_shape_wire_frame* wire) {
    const tBoner_form* form = FormOf(actor);
    const tBoner_personality* personality = actor->personality;
    // A joint point counts only where there is a joint: the bone's own when it has a parent, the
    // far one when it has a child. With both, the line runs from joint to joint; with neither, the
    // box's middle line stays.
    bool own_known = form->bones[bone].parent >= 0;
    int child = form->bones[bone].first_child;
    br_vector3 own = personality->parts[bone].own_joint_point;
    br_vector3 end = child >= 0 ? personality->parts[child].parent_joint_point : br_vector3{};
    br_vector3 a, b;
    MiddleLine(box, &a, &b);
    if (own_known && child >= 0) {
        a = own;
        b = end;
    } else if (own_known || child >= 0) {
        br_vector3 point = own_known ? own : end;
        // With one joint the line runs to it from the farther end of the box. For a middle line
        // from y 0 to y 4 and a joint at y 3.5, the squared distances are 12.25 and 0.25, so it
        // runs from 0 to 3.5.
        a = DistanceSquared(a, point) >= DistanceSquared(b, point) ? a : b;
        b = point;
    }
    wire->points[0] = a;
    wire->points[1] = b;
}

// Fits a body to a bone (bone -1: the simple body to the personality's box
// and centre); 21 when adding it to physics fails.
int FitBody(tBoner_actor* actor, tCollision_object* body, int bone, int kind, int add, int argument) {
    // The bodies come from pools shared by the actors of a form, so actor, owner, shape, inertia
    // and speeds are all written anew for each use. Mass is read, not set.
    tBoner_personality* personality = actor->personality;
    // The simple body stands in for the whole actor but takes matrix and identifier from the root
    // bone.
    int bone_index = bone < 0 ? 0 : bone;
    br_actor* bone_actor = BoneActor(actor, bone_index);
    br_bounds3 box;
    br_vector3 centre;
    if (bone < 0) {
        box = {personality->box_min, personality->box_max};
        centre = personality->centre;
    } else {
        box = ModelBox(bone_actor != nullptr ? bone_actor->model : nullptr);
        centre = BoxCentre(box);
    }
    body->actor = bone_actor;
    if (bone_actor != nullptr) {
        body->matrix = bone_actor->t.t.mat;
    }
    body->owner = actor;
    // Adding 2 turns the kinds 0 to 3 into the owner kinds 2 to 5, the range by which
    // BonedActorOfBody knows a body of a boned actor.
    body->owner_kind = (uint8_t)(kind + 2);
    body->identifier = (uint16_t)bone_index;
    body->identifier_extra = kAnimated;
    // Only the first shape of the body is fitted; a body without one still gets its inertia and
    // owner.
    if (tCollision_shape* shape = body->shapes) {
        switch (shape->type) {
        case kShape_box: shape->box = box; break;
        case kShape_wire_frame: FitLine(actor, bone_index, box, (tCollision_shape_wire_frame*)shape); break;
        case kShape_sphere: {
            tCollision_shape_sphere* sphere = (tCollision_shape_sphere*)shape;
            sphere->centre = BoxCentre(box);
            // A third of the summed sides is the mean side and half of that the radius: a box of 1
            // by 2 by 3 gives 6 / 6 = 1.
            sphere->radius =
                ((box.max.v[0] - box.min.v[0]) + (box.max.v[1] - box.min.v[1]) + (box.max.v[2] - box.min.v[2])) / 6.0f;
            break;
        }
        default: break;
        }
        // The shape has just changed, so what is derived from it is worked out again, the shape
        // first and then the bounds of the body.
        PRAXPrepareShape(shape);
        PRAXCalcObjectBounds(body);
    }
    br_scalar dx = box.max.v[0] - box.min.v[0], dy = box.max.v[1] - box.min.v[1], dz = box.max.v[2] - box.min.v[2];
    // Each axis takes the two sides across it. With mass 4 and a box of 1 by 2 by 3, k is 0.1 and
    // the inertia 1.3, 1.0 and 0.5.
    br_scalar k = body->mass * 0.025f;
    body->inertia = {{k * (dy * dy + dz * dz), k * (dx * dx + dz * dz), k * (dx * dx + dy * dy)}};
    body->centre_of_mass = centre;
    body->velocity = {};
    body->angular_velocity = {};
    // Without add the body is fitted but stays off the active list. EnterBonedActorPhysics uses
    // this for bones that join as children of the first body.
    if (!add) {
        return kBoner_done;
    }
    if (PRAXAddActiveObject(body) != kPRAX_ok) {
        return kBoner_no_free;
    }
    // The body starts at rest, because animation goes on placing it until HandBonedActorToPhysics
    // sets it moving.
    PRAXSetObjectResting(body);
    PRAXSetObjectParameter(body, 0, 1.0);
    PRAXSetObjectParameter(body, 3, argument == 0 ? 1.0 : 0.0);
    for (int parameter : {4, 5, 7}) {
        PRAXSetObjectParameter(body, parameter, 1.0);
    }
    PRAXSetObjectParameter(body, 8, gPed_body_parameter);
    if (kind == kBoner_body_detached) {
        PRAXSetObjectParameter(body, 6, 1.0);
    }
    // The hook comes last so that it can override the parameters set above. It gets the owner
    // kind, not the kind passed in.
    if (gBoner_callbacks.body_parameters != nullptr) {
        gBoner_callbacks.body_parameters(body, kind + 2);
    }
    return kBoner_done;
}

void UnlinkTree(tCollision_object* body) {
    // Takes the first child again each time, since unlinking changes the list being walked. A
    // child's own children go before it, so each body ends up alone.
    while (body->first_child != nullptr) {
        tCollision_object* child = body->first_child;
        UnlinkTree(child);
        PRAXUnlinkObject(child);
        // The joint belongs to the personality's part and was only lent to the body, so it is
        // dropped before the body is used again.
        child->joint = nullptr;
    }
}

// Gives the actor one set for its detached bones, on first need, and returns the same one
// afterwards. It comes from the same pool as the jointed sets and goes back in
// LeaveBonedActorPhysics.
int TakeSpareSet(tBoner_actor* actor) {
    if (actor->spare_set < 0) {
        int s = FirstFreeBodySet(FormOf(actor));
        if (s < 0) {
            return -1;
        }
        FormOf(actor)->boned_sets[s].in_use = 1;
        actor->spare_set = (int8_t)s;
    }
    return actor->spare_set;
}

}  // namespace

tBoner_actor* BonedActorOfBody(const tCollision_object* body) {
    // owner is an untyped pointer, so the kind must be checked before the cast.
    if (body == nullptr || body->owner_kind < 2 || body->owner_kind > 5) {
        return nullptr;
    }
    return static_cast<tBoner_actor*>(body->owner);
}

// Moves the actor from its one simple matrix to a set of bone actors in the world. The caller
// chooses the set; MakeBonedActorBonedAnySet looks for a free one.
int MakeBonedActorBoned(tBoner_actor* actor, int set) {
    tBoner_form* form = FormOf(actor);
    if (actor->actor_set >= 0) {
        return kBoner_already_boned;
    }
    if (set < 0 || set >= form->actor_set_count) {
        return kBoner_nothing;
    }
    // A replay leaves the in_use marks alone, here and in MakeBonedActorSimple.
    if (!gAction_replay_playing) {
        form->actor_sets[set].in_use = 1;
    }
    actor->actor_set = (int8_t)set;
    br_actor** actors = form->actor_sets[set].actors;
    actors[0]->t.type = BR_TRANSFORM_MATRIX34;
    actors[0]->t.t.mat = actor->simple_matrix;
    if (actor->detached != 0) {
        if (actor->stored_pose != nullptr) {
            // Detached bones are not placed by the animation, so their matrices come back from the
            // block MakeBonedActorSimple filled. The loop starts at 1 because the root cannot be
            // detached.
            for (int b = 1; b < form->bone_count; b++) {
                if (actor->detached >> b & 1u) {
                    actors[b]->t.t.mat = actor->stored_pose[b];
                }
            }
            // Element 0 of a block holds no pose: its m[0][0] is the mark for taken, and 0 gives
            // the block back.
            actor->stored_pose[0].m[0][0] = 0.0f;
            actor->stored_pose = nullptr;
        } else {
            // With no stored pose there is nowhere to put the detached bones, so they are marked
            // in moving_on and stay out of the world below.
            actor->moving_on |= actor->detached;
        }
    }
    for (int b = 0; b < form->bone_count; b++) {
        br_actor* bone = actors[b];
        // The first two models of a part are the two variants of state 0, so the bones start in
        // that state.
        br_model* model = actor->personality->parts[b].models[actor->variant];
        bone->user = actor;
        bone->model = model;
        bone->type = model != nullptr ? BR_ACTOR_MODEL : BR_ACTOR_NONE;
        bone->render_style = BR_RSTYLE_DEFAULT;
        bone->t.type = BR_TRANSFORM_MATRIX34;
        if (!(actor->moving_on >> b & 1u)) {
            AddBoneActorToWorld(bone);
        }
    }
    // Posing waits until every bone has its model and a matrix transform.
    PoseBonedActor(actor, 0, 0);
    return kBoner_done;
}

int MakeBonedActorBonedAnySet(tBoner_actor* actor) {
    tBoner_form* form = FormOf(actor);
    if (actor->actor_set >= 0) {
        return kBoner_already_boned;
    }
    for (int s = 0; s < form->actor_set_count; s++) {
        if (!form->actor_sets[s].in_use) {
            return MakeBonedActorBoned(actor, s);
        }
    }
    return kBoner_nothing;
}

// The way back from MakeBonedActorBoned. Physics is left first, while the bone actors its bodies
// stand on still belong to this actor.
int MakeBonedActorSimple(tBoner_actor* actor) {
    tBoner_form* form = FormOf(actor);
    if (actor->actor_set < 0) {
        return kBoner_already_simple;
    }
    if (!gAction_replay_playing) {
        LeaveBonedActorPhysics(actor);
        form->actor_sets[actor->actor_set].in_use = 0;
    }
    actor->simple_matrix = *GetBonedActorMatrix(actor);
    if (actor->detached != 0) {
        // Takes the first free block for the detached bones. If all are taken, nothing is stored,
        // and MakeBonedActorBoned then goes the moving_on way.
        for (int p = 0; p < form->stored_pose_count; p++) {
            br_matrix34* block = form->stored_poses[p];
            if (block[0].m[0][0] == 0.0f) {
                block[0].m[0][0] = 1.0f;
                for (int b = 1; b < form->bone_count; b++) {
                    if (actor->detached >> b & 1u) {
                        block[b] = *GetBonedActorBoneMatrix(actor, b);
                    }
                }
                actor->stored_pose = block;
                break;
            }
        }
    }
    for (int b = 0; b < form->bone_count; b++) {
        RemoveBoneActorFromWorld(BoneActor(actor, b));
    }
    // Cleared last, because BoneActor finds the bones through it.
    actor->actor_set = -1;
    return kBoner_done;
}

// Puts the actor into physics with jointed bone bodies or with one simple body. A boned request
// falls back to the simple body when the set is taken or none is free, so a caller learns from
// physics_state, not from the result, which it got.
int EnterBonedActorPhysics(tBoner_actor* actor, int boned, int argument, int set) {
    tBoner_form* form = FormOf(actor);
    if ((!boned && (actor->physics_state & kBoner_simple_in_physics)) ||
        (boned && (actor->physics_state & kBoner_boned_in_physics))) {
        return kBoner_refused;
    }
    // The bodies take their matrices from the bone actors, so a simple actor is made boned first.
    if (actor->actor_set < 0 && MakeBonedActorBonedAnySet(actor) != kBoner_done) {
        return kBoner_no_free;
    }
    if (boned) {
        int s = set >= 0 ? set : FirstFreeBodySet(form);
        tBoner_body_set* bodies = BodySet(actor, s);
        if (bodies != nullptr && !bodies->in_use) {
            bodies->in_use = 1;
            actor->body = (int8_t)s;
            tCollision_object* first = nullptr;
            for (int b = 0; b < form->bone_count; b++) {
                tCollision_object* body = bodies->bodies[b];
                if (body == nullptr || body->shapes == nullptr) {
                    continue;
                }
                // Only the first body is added to physics itself; the rest are merely fitted and
                // follow it as children.
                if (FitBody(actor, body, b, b < 2 ? kBoner_body_first_bones : kBoner_body_bone, first == nullptr,
                            argument) != kBoner_done) {
                    // Adding is the only step that can fail and happens only for the first body,
                    // so there are no children to unlink here.
                    bodies->in_use = 0;
                    actor->body = -1;
                    return kBoner_no_free;
                }
                if (first == nullptr) {
                    first = body;
                    continue;
                }
                body->joint = actor->personality->parts[b].joint;
                if (body->joint != nullptr) {
                    // Joint friction grows with the first body: an inertia of 1.3 about x gives
                    // 32.5.
                    body->joint->friction = first->inertia.v[0] * 25.0f;
                }
                int parent = form->bones[b].parent;
                // A bone whose parent has no body in the set hangs from the first body, so that it
                // still belongs to the tree.
                tCollision_object* hang =
                    parent >= 0 && bodies->bodies[parent] != nullptr ? bodies->bodies[parent] : first;
                PRAXAddChild(hang, body);
            }
            if (first != nullptr) {
                PRAXSetObjectParameter(first, 1, 1.0);
            }
            actor->physics_state |= kBoner_boned_in_physics;
            return kBoner_done;
        }
    }
    int s = -1;
    for (int i = 0; i < form->simple_body_count && s < 0; i++) {
        // For a boned request that ended up here, set meant a body set, so it is ignored and any
        // free simple body will do.
        if (!form->simple_bodies[i].in_use && (boned || set < 0 || set == i)) {
            s = i;
        }
    }
    if (s < 0) {
        return kBoner_no_free;
    }
    tCollision_object* body = form->simple_bodies[s].body;
    // The body is claimed only after it has been fitted and added, so a failure leaves the pool as
    // it was.
    if (FitBody(actor, body, -1, kBoner_body_simple, 1, argument) != kBoner_done) {
        return kBoner_no_free;
    }
    form->simple_bodies[s].in_use = 1;
    actor->body = (int8_t)s;
    actor->physics_state |= kBoner_simple_in_physics;
    // Bones detached earlier come back as bodies of their own, except those in moving_on. Without
    // a spare set the actor still enters, just without them.
    if (actor->detached != 0 && TakeSpareSet(actor) >= 0) {
        tBoner_body_set* spare = BodySet(actor, actor->spare_set);
        for (int b = 1; b < form->bone_count; b++) {
            if ((actor->detached >> b & 1u) && !(actor->moving_on >> b & 1u) && spare->bodies[b] != nullptr) {
                FitBody(actor, spare->bodies[b], b, kBoner_body_detached, 1, argument);
            }
        }
    }
    return kBoner_done;
}

int LeaveBonedActorPhysics(tBoner_actor* actor) {
    tBoner_form* form = FormOf(actor);
    if (!InPhysics(actor)) {
        return kBoner_not_in_physics;
    }
    if (actor->physics_state & kBoner_simple_in_physics) {
        tBoner_simple_body* simple = &form->simple_bodies[actor->body];
        PRAXRemoveActiveObject(simple->body);
        simple->in_use = 0;
    } else {
        tBoner_body_set* bodies = BodySet(actor, actor->body);
        if (tCollision_object* first = FirstBody(bodies, form->bone_count)) {
            // Removing the first body takes the tree off the active list; unlinking then leaves
            // the pooled bodies without children or joints for the next actor.
            PRAXRemoveActiveObject(first);
            UnlinkTree(first);
        }
        bodies->in_use = 0;
    }
    // The detached bones leave with the body: a pooled body on the list
    // would outlive its actor.
    if (tBoner_body_set* spare = BodySet(actor, actor->spare_set)) {
        for (int b = 1; b < form->bone_count; b++) {
            tCollision_object* body = spare->bodies[b];
            if (!(actor->detached >> b & 1u) || body == nullptr || body->list_state == 0) {
                continue;
            }
            // The state has to be read before the body is removed. A bone still moving is noted in
            // moving_on, and from then on MakeBonedActorBoned and EnterBonedActorPhysics leave it
            // out.
            if (PRAXGetObjectState(body) == kSlot_moving) {
                actor->moving_on |= 1u << b;
            }
            PRAXRemoveActiveObject(body);
        }
        spare->in_use = 0;
        actor->spare_set = -1;
    }
    actor->body = -1;
    // This clears kBoner_physics_drives along with the two state bits, so an actor outside physics
    // is never marked as driven by it.
    actor->physics_state = 0;
    return kBoner_done;
}

// From here the body moves the actor instead of the other way round. Refused when physics drives
// already; no_free when the actor has no driving body, as when it is not in physics.
int HandBonedActorToPhysics(tBoner_actor* actor) {
    if (PhysicsDrives(actor)) {
        return kBoner_refused;
    }
    tCollision_object* body = DrivingBody(actor);
    if (body == nullptr) {
        return kBoner_no_free;
    }
    body->identifier_extra &= (uint16_t)~kAnimated;
    // Every jointed body gets the actor's speed, so the limbs set off together with the first
    // body.
    ForTree(body, SetTreeVelocity, &actor->velocity);
    PRAXSetObjectMoving(body, &actor->velocity, nullptr, 1);
    SetDrivenParameters(body);
    actor->physics_state |= kBoner_physics_drives;
    return kBoner_done;
}

int ReturnBonedActorToAnimation(tBoner_actor* actor) {
    // The placement is taken from the root where physics left it, before the pose is built on it,
    // so the actor goes on from there.
    SetPlacementFromRoot(actor);
    actor->physics_state &= ~(uint32_t)kBoner_physics_drives;
    PoseBonedActor(actor, 3, 0);
    tCollision_object* body = DrivingBody(actor);
    // The hook may object to the new pose; then physics keeps driving and the result is 0. It is
    // asked after posing, so that it judges the body in its animated pose.
    if (gBoner_callbacks.body_at_rest != nullptr && !gBoner_callbacks.body_at_rest(actor, body)) {
        actor->physics_state |= kBoner_physics_drives;
        return 0;
    }
    if (body != nullptr) {
        actor->velocity = body->velocity;
        body->identifier_extra |= kAnimated;
        for (int parameter : {3, 4, 5}) {
            PRAXSetObjectParameter(body, parameter, 1.0);
        }
    }
    return 1;
}

// The mode is made of bits: 2 asks for jointed bodies instead of the simple one, 4 hands the actor
// to physics, and 0 leaves physics. Mode 6 is thus boned and driven, mode 5 simple and driven.
int SetBonedActorPhysics(tBoner_actor* actor, int mode, int argument) {
    // Modes 5 and up leave a driven actor driven; the others give it back to animation first.
    if (PhysicsDrives(actor) && mode <= 4) {
        ReturnBonedActorToAnimation(actor);
    }
    if (mode == 0) {
        return LeaveBonedActorPhysics(actor);
    }
    int boned = (mode & 2) != 0;
    // Changing between simple and boned means leaving first, since actor->body has room for only
    // one of them.
    if (InPhysics(actor) && ((actor->physics_state & kBoner_boned_in_physics) != 0) != boned) {
        LeaveBonedActorPhysics(actor);
    }
    int result = EnterBonedActorPhysics(actor, boned, argument, -1);
    // Refused means the actor is already in the state asked for, which counts as done here and for
    // the hand-over below.
    if (result == kBoner_refused) {
        result = kBoner_done;
    }
    if (result == kBoner_done && (mode & 4)) {
        result = HandBonedActorToPhysics(actor);
        if (result == kBoner_refused) {
            result = kBoner_done;
        }
    }
    return result;
}

// Lets physics take over after a hit. Returns 1 when the actor is not in physics and 0 otherwise.
int MakeBonedActorPhysical(tBoner_actor* actor, tCollision_object* other) {
    if (!InPhysics(actor)) {
        return 1;
    }
    // Stays null when physics was driving already, so the hook can tell the hit that caused the
    // hand-over from later ones.
    tCollision_object* handed = nullptr;
    if (!PhysicsDrives(actor)) {
        HandBonedActorToPhysics(actor);
        handed = DrivingBody(actor);
    }
    if (gBoner_callbacks.body_hit != nullptr) {
        gBoner_callbacks.body_hit(actor, handed, other);
    }
    return 0;
}

void SyncBonedActorFromPhysics(tBoner_actor* actor, void* argument) {
    if (!(actor->physics_state & kBoner_simple_in_physics)) {
        return;
    }
    tCollision_object* body = DrivingBody(actor);
    // The placement must follow the root before the pose is made from it.
    SetPlacementFromRoot(actor);
    PoseBonedActor(actor, 3, 0);
    actor->velocity = body->velocity;
    if (gBoner_callbacks.body_moved != nullptr) {
        gBoner_callbacks.body_moved(actor, body, argument);
    }
}

// Gives a bone a free body of its own from the spare set. Returns 0, with the bone still attached,
// for the root, an actor that is not boned, a bone already detached, or when no body can be had.
int DetachBone(tBoner_actor* actor, int bone, const br_vector3* velocity, const br_vector3* spin) {
    tBoner_form* form = FormOf(actor);
    if (bone <= 0 || bone >= form->bone_count || (actor->detached >> bone & 1u) || actor->actor_set < 0) {
        return 0;
    }
    int set = TakeSpareSet(actor);
    if (set < 0 || form->boned_sets[set].bodies[bone] == nullptr) {
        return 0;
    }
    br_vector3 turn;
    if (spin != nullptr) {
        turn = *spin;
    } else {
        for (br_scalar& value : turn.v) {
            // Without a given spin each axis gets a random one between -1 and 1.
            value = RandomFloatInRange(-1.0f, 1.0f);
        }
    }
    tCollision_object* body = form->boned_sets[set].bodies[bone];
    if (FitBody(actor, body, bone, kBoner_body_detached, 1, 0) != kBoner_done) {
        return 0;
    }
    // Marked only once the body is in physics, so a failure above leaves the bone attached.
    actor->detached |= 1u << bone;
    if (actor->physics_state & kBoner_boned_in_physics) {
        // The bone's jointed body leaves the tree, or the bone would be in physics twice.
        tCollision_object* jointed = form->boned_sets[actor->body].bodies[bone];
        if (jointed != nullptr && jointed->parent != nullptr) {
            PRAXUnlinkObject(jointed);
        }
    }
    PRAXUnlinkObject(body);
    body->joint = nullptr;
    // While animation drives, the new body stays at rest as FitBody left it. Otherwise it sets off
    // with the given velocity, or the actor's own if there is none.
    if (PhysicsDrives(actor)) {
        const br_vector3* v = velocity != nullptr ? velocity : &actor->velocity;
        ForTree(body, SetTreeVelocity, v);
        PRAXSetObjectMoving(body, v, &turn, 1);
        SetDrivenParameters(body);
    }
    return 1;
}

tCollision_object* PrepareSpareBoneBody(tBoner_actor* actor, int bone, int argument, int add) {
    tBoner_form* form = FormOf(actor);
    // A body needs the bone's actor to stand in.
    if (actor->spare_set < 0 || actor->actor_set < 0 || bone < 0 || bone >= form->bone_count) {
        return nullptr;
    }
    tCollision_object* body = form->boned_sets[actor->spare_set].bodies[bone];
    // Unlike DetachBone this takes no spare set itself and does not mark the bone as detached.
    if (body == nullptr || FitBody(actor, body, bone, kBoner_body_detached, add, argument) != kBoner_done) {
        return nullptr;
    }
    return body;
}

tCollision_object* GetBonedActorBody(tBoner_actor* actor) {
    if (!(actor->physics_state & kBoner_boned_in_physics)) {
        return nullptr;
    }
    return FirstBody(BodySet(actor, actor->body), FormOf(actor)->bone_count);
}

int SetBoneModelState(tBoner_actor* actor, int bone, int state, int variant) {
    if (state >= 4 || actor->actor_set < 0 || bone < 0 || bone >= FormOf(actor)->bone_count) {
        return 0;
    }
    const tBoner_part* part = &actor->personality->parts[bone];
    br_actor* shown = BoneActor(actor, bone);
    if (state >= 0) {
        actor->variant = (uint8_t)variant;
        // A part's models lie in pairs, two variants for each of four states, so state 2 with
        // variant 1 is model 5.
        br_model* model = part->models[2 * state + variant];
        if (model == nullptr) {
            return 0;
        }
        shown->model = model;
        shown->type = BR_ACTOR_MODEL;
        return 1;
    }
    // A negative state keeps the state and changes only the variant. The state is found by looking
    // for the shown model among those of the old variant, so this must come before the variant is
    // overwritten; a model that is not there counts as state 0.
    int found = 0;
    for (int s = 0; s < 4; s++) {
        if (part->models[2 * s + actor->variant] == shown->model && shown->model != nullptr) {
            found = s;
            break;
        }
    }
    actor->variant = (uint8_t)variant;
    shown->model = part->models[2 * found + variant];
    shown->type = shown->model != nullptr ? BR_ACTOR_MODEL : BR_ACTOR_NONE;
    return 1;
}

// Shows any model, not just one of the part's own, and null hides the bone. Nothing changes, the
// variant included, when the actor is simple or the bone out of range.
void SetBoneModel(tBoner_actor* actor, int bone, br_model* model, int variant) {
    br_actor* shown = bone >= 0 && bone < FormOf(actor)->bone_count ? BoneActor(actor, bone) : nullptr;
    if (shown != nullptr) {
        shown->model = model;
        shown->type = model != nullptr ? BR_ACTOR_MODEL : BR_ACTOR_NONE;
        actor->variant = (uint8_t)variant;
    }
}

// For a state of 0 or more, a bone whose part has no such model keeps the one it shows while the
// others change.
void SetAllBonesModelState(tBoner_actor* actor, int state, int variant) {
    for (int b = 0; b < FormOf(actor)->bone_count; b++) {
        SetBoneModelState(actor, b, state, variant);
    }
}

void ForEachBonerMaterial(void (*fn)(br_material* material)) {
    for (tBoner_personality* personality : gBoner_personalities) {
        if (personality != nullptr && personality->form->bone_count > 0) {
            // One material stands for a whole personality: that of the first face of the root's
            // first model. The cloned materials follow, and one shared by two personalities
            // reaches fn twice.
            br_model* first = personality->parts[0].models[0];
            if (first != nullptr && first->nfaces > 0 && first->faces[0].material != nullptr) {
                fn(first->faces[0].material);
            }
        }
    }
    for (int i = 0; i < gBoner_clone_count; i++) {
        fn(gBoner_clones[i]);
    }
}

// Visits the pooled bodies of every form whether in use or not, so fn must not count on a body
// having an owner. Bones without a body are skipped.
void ForEachBonerBody(void (*fn)(tCollision_object* body)) {
    for (tBoner_form* form : gBoner_forms) {
        if (form == nullptr) {
            continue;
        }
        for (int s = 0; s < form->boned_set_count; s++) {
            for (int b = 0; b < form->bone_count; b++) {
                if (form->boned_sets[s].bodies[b] != nullptr) {
                    fn(form->boned_sets[s].bodies[b]);
                }
            }
        }
        for (int s = 0; s < form->simple_body_count; s++) {
            fn(form->simple_bodies[s].body);
        }
    }
}

void ForEachBonerModel(void (*fn)(br_model* model)) {
    for (tBoner_personality* personality : gBoner_personalities) {
        for (int b = 0; personality != nullptr && b < personality->form->bone_count; b++) {
            // All states and variants are visited, not just what is shown. A model used in several
            // places reaches fn once for each, so fn must bear repeats.
            for (br_model* model : personality->parts[b].models) {
                if (model != nullptr) {
                    fn(model);
                }
            }
        }
    }
}
