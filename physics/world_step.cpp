// The fixed-step world step: 40 ms steps of gravity, drag, buoyancy and the
// collision pass, then the bodies moved back to the frame's end.
#include <cmath>

#include "physics/physics_interface.h"
#include "physics/physics_internal.h"
#include "physics/physics_services.h"
#include "platform/vectors.h"

namespace {

// The game's own notification, kept while the step puts its own in the table.
tPhysics_notify_callback gGame_notify = nullptr;

const br_scalar kStep_seconds = 0.04f;
// Compared with a strict greater-than: a viscosity of exactly 2 does not count as thick.
const br_scalar kThick_viscosity = 2.0f;

bool InVolumeMode(const tPhysics_active_slot* slot, const tCollision_object* body) {
    return (slot->slot_flags & kSlot_special_volumes) && body->volume != nullptr;
}

br_scalar Gravity(const tSpecial_volume* volume) {
    br_scalar gravity, viscosity;
    gPhysics_services.volume_multipliers(volume, &gravity, &viscosity);
    return gravity;
}

br_scalar Viscosity(const tSpecial_volume* volume) {
    br_scalar gravity, viscosity;
    gPhysics_services.volume_multipliers(volume, &gravity, &viscosity);
    return viscosity;
}

bool Thick(const tSpecial_volume* volume) { return volume != nullptr && Viscosity(volume) > kThick_viscosity; }

// The linear loss grows with speed squared over mass: k 0.002, speed 11.18 and mass 2 give s of
// about 0.077, a loss of 7.7%. ReduceTowardsZero keeps an s above 1 from reversing the body. Each
// child is slowed by its own speed and mass.
void DragTree(tCollision_object* body, br_scalar k) {
    br_scalar speed = BrVector3Length(&body->velocity);
    // A body of mass 0 is simulated with mass 0.01 (set by the pass after the first step's drag).
    br_scalar mass = body->mass != 0.0f ? body->mass : 0.01f;
    br_scalar s = 6.9f * k * speed / mass;
    br_vector3 loss;
    BrVector3Scale(&loss, &body->velocity, s);
    ReduceTowardsZero(&body->velocity, &loss);
    br_vector3 torque;
    BrVector3Scale(&torque, &body->angular_velocity, BrVector3Length(&body->angular_velocity) * k);
    PRAXApplyAngularImpulse(body, &torque);
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        DragTree(child, k);
    }
}

// Forces of one step on a moving body that is not resting.
void ApplyStepForces(tPhysics_active_slot* slot, tCollision_object* body) {
    // Read before the refresh below, which may change both; the entry and exit test compares old
    // with new.
    tSpecial_volume* old_volume = body->volume;
    br_scalar old_immersion = body->immersion;
    bool volumes = (slot->slot_flags & kSlot_special_volumes) != 0;
    if (volumes) {
        if (body->surface_level != kNo_surface_level) {
            gPhysics_services.calc_spec_vol_immersion(body);
        }
        gPhysics_services.update_car_spec_vol(body);
    }
    bool in_volume = InVolumeMode(slot, body);
    // A factor of 0 turns gravity off outside a volume, but inside one it counts as 1. Drag below
    // follows the same rule.
    if (slot->gravity_factor != 0.0f || in_volume) {
        ApplyGravity(slot, body, slot->gravity_factor != 0.0f ? slot->gravity_factor : 1.0f);
    }
    if (slot->drag_factor != 0.0f || in_volume) {
        PRAXApplyDrag(slot, body, slot->drag_factor != 0.0f ? slot->drag_factor : 1.0f, slot->slot_flags, body->volume);
    }
    if (volumes) {
        // Extra drag is applied when a body becomes fully immersed in a thick volume, say from 0.8
        // to 1, and when it leaves one. On leaving, body->volume is already the new volume or
        // null, and the drag is reckoned with that.
        bool entered = Thick(body->volume) && body->immersion == 1.0f && (!Thick(old_volume) || old_immersion < 1.0f);
        bool left = !Thick(body->volume) && Thick(old_volume);
        if (entered || left) {
            PRAXApplyDrag(slot, body, 1.0f, slot->slot_flags, body->volume);
        }
    }
    if (slot->buoyancy_factor != 0.0f && Thick(body->volume) && body->immersion < 1.0f) {
        PRAXApplyFloatTorque(body);
    }
    if (slot->slot_flags & kSlot_update_tree) {
        PRAXUpdateObjectTree(body);
    }
}

// The order matters: pre_step may wake bodies, the forces change velocities before the collision
// pass, and queued changes wait until the pass and post_step are over and the list is no longer
// being walked.
void RunOneStep(tPhysics_step_callbacks* record) {
    if (record->pre_step != nullptr) {
        record->pre_step();
    }
    for (tCollision_object* body = gActive_objects; body != nullptr; body = body->next) {
        tPhysics_active_slot* slot = body->slot;
        // A body with at_rest set but still in the moving state is skipped too;
        // PRAXReportMovedObjects decides later whether it becomes resting.
        if (body->at_rest || slot->state != kSlot_moving) {
            if (slot->state == kSlot_resting) {
                SetTreeMotionState(body, 2);
            }
            continue;
        }
        ApplyStepForces(slot, body);
    }
    gPhysics_in_collisions = 1;
    if (gActive_objects != nullptr) {
        DoCollisions(gActive_objects, record->table);
    }
    gPhysics_in_collisions = 0;
    if (record->post_step != nullptr) {
        record->post_step();
    }
    CarryOutQueuedChanges();
    gPhysics_clock += kPhysics_step_ms;
    gPhysics_time_left -= kPhysics_step_ms;
}

// The seconds by which the last step overshot the frame's end (0 when it
// fell short or overshot by more than a step); moves the moving bodies back.
void MoveBodiesBack(uint32_t target) {
    // The unsigned difference is read as signed, so falling short comes out negative: clock 1040
    // and target 1030 give 0.01 s, while clock 1200 and target 1500 give -0.3 and hence 0.
    br_scalar back = (br_scalar)(int32_t)(gPhysics_clock - target) * 0.001f;
    if (back > 0.04f || back < 0.0f) {
        back = 0.0f;
    }
    gPhysics_extrapolated = back > 0.0f;
    if (back == 0.0f) {
        return;
    }
    for (tCollision_object* body = gActive_objects; body != nullptr; body = body->next) {
        if (body->slot->state == kSlot_moving) {
            MoveBodyByTime(body, -back);
        }
    }
}

}  // namespace

// Must not be called again from one of its own callbacks: the inner call would save
// PRAXCollisionNotify as the game's notification.
int PRAXStep(tPhysics_step_callbacks* record, uint32_t start, uint32_t length) {
    if (gPhysics_off) {
        return 0;
    }
    gPhysics_step_record = record;
    tPhysics_callbacks* table = record->table;
    if (table != nullptr) {
        gGame_notify = table->notify;
        table->notify = PRAXCollisionNotify;
    }
    uint32_t target = start + length;
    if (gPhysics_clock < start) {
        // Lost time is dropped, not caught up, and the clock lands on a multiple of the step: a
        // start of 1013 gives 1000.
        gPhysics_clock = start - start % kPhysics_step_ms;
    }
    if (target <= gPhysics_clock) {
        // An earlier step already covers this frame. Placements are restored first because
        // MoveBodiesBack applies the full overshoot, which would otherwise add to the shift of the
        // previous frame.
        RestoreListPlacements(gActive_objects);
        MoveBodiesBack(target);
    } else {
        gPhysics_stepping = 1;
        gPhysics_time_left = (int32_t)(target - gPhysics_clock);
        for (int steps = 0; gPhysics_clock < target && steps < kMax_steps_per_call; steps++) {
            RunOneStep(record);
        }
        MoveBodiesBack(target);
        PRAXReportMovedObjects(gActive_objects, record, length);
        gPhysics_time_left = 1;
        gPhysics_stepping = 0;
    }
    if (table != nullptr) {
        table->notify = gGame_notify;
    }
    return 0;
}

void PRAXReportMovedObjects(tCollision_object* list, tPhysics_step_callbacks* record, uint32_t frame_length) {
    for (tCollision_object* body = list; body != nullptr; body = body->next) {
        tPhysics_active_slot* slot = body->slot;
        if (slot->state != kSlot_moving) {
            continue;
        }
        if (body->at_rest) {
            // A null may_rest means yes. A body that may not rest stays in the moving state, but
            // is not reported as moved.
            if ((slot->slot_flags & kSlot_may_rest) && (record->may_rest == nullptr || record->may_rest(body))) {
                slot->state = kSlot_resting;
                body->flags |= kBody_resting_on_list;
            }
            continue;
        }
        if (record->moved != nullptr) {
            record->moved(body, frame_length);
        }
        if (slot->slot_flags & kSlot_record_replay) {
            for (tCollision_object* b = body; b != nullptr; b = b->first_child) {
                gPhysics_services.pipe_body_transform(b);
            }
        }
    }
}

void PRAXCollisionNotify(tCollision_object* body, tCollision_object* other) {
    // The slot is read just for a body with list_state 1; another body is treated as having none
    // and is merely marked below.
    tPhysics_active_slot* slot = body->list_state == 1 ? body->slot : nullptr;
    if (slot != nullptr && slot->state == kSlot_resting) {
        if (gGame_notify != nullptr) {
            gGame_notify(body, other);
        }
        tPhysics_step_callbacks* record = gPhysics_step_record;
        // With no record or no may_wake the wake goes ahead. The last argument, 1, lets the body
        // come to rest again later.
        if (record == nullptr || record->may_wake == nullptr || record->may_wake(body, other)) {
            PRAXSetObjectMoving(body, nullptr, nullptr, 1);
        }
        return;
    }
    body->flags |= kBody_notified;
}

// Gives the tree one step's vertical velocity change. With factor and multiplier 1 outside a
// volume it is -9.8 / 6.9 * 0.04, about -0.0568. The tests compare floats exactly, so regrouping
// these products can break them.
void ApplyGravity(tPhysics_active_slot* slot, tCollision_object* body, br_scalar factor) {
    br_scalar g = gGravity_multiplier;
    br_scalar dvy;
    tSpecial_volume* volume = body->volume;
    if (!InVolumeMode(slot, body)) {
        dvy = -factor * g * 9.8f / 6.9f * 0.04f;
    } else if (slot->buoyancy_factor != 0.0f && Thick(volume)) {
        // Lift grows with immersion and works against the full weight: buoyancy 2, volume gravity
        // 0.5 and immersion 0.5 give 0.04 * (0.5 - 1.42), about -0.037.
        dvy = 0.04f * (slot->buoyancy_factor * (1.0f - Gravity(volume)) * body->immersion - factor * g * 9.8f / 6.9f);
    } else {
        dvy = -Gravity(volume) * body->immersion * factor * g * 9.8f / 6.9f * 0.04f;
    }
    br_vector3 step;
    BrVector3Set(&step, 0.0f, dvy, 0.0f);
    // The step is recorded on the whole tree, bodies at rest included, but added just to those not
    // at rest.
    SetTreeVelocityStep(body, &step);
    AddTreeVelocityStep(body);
}

void PRAXApplyDrag(tPhysics_active_slot* slot, tCollision_object* body, br_scalar factor, uint16_t slot_flags,
                   tSpecial_volume* volume) {
    br_scalar k = factor * 0.00002f;
    if (volume != nullptr && (slot_flags & kSlot_special_volumes)) {
        br_scalar viscosity = Viscosity(volume);
        // A fully immersed body in a volume of viscosity 3 gets three times the drag, or one and a
        // half times if it is buoyant.
        k = k * viscosity * body->immersion;
        if (slot->buoyancy_factor != 0.0f && viscosity > kThick_viscosity) {
            k = k * 0.5f;
        }
    }
    DragTree(body, k);
}

void PRAXApplyFloatTorque(tCollision_object* body) {
    const br_vector3& inertia = body->inertia;
    int axis;
    if (inertia.v[0] > inertia.v[1] && inertia.v[0] > inertia.v[2]) {
        axis = 0;
    } else if (inertia.v[1] > inertia.v[0] && inertia.v[1] > inertia.v[2]) {
        axis = 1;
    } else {
        axis = 2;
    }
    const br_matrix34* m = BodyActorMatrix(body);
    br_vector3 a;
    BrVector3Set(&a, -m->m[axis][0], -m->m[axis][1], -m->m[axis][2]);
    br_scalar d = BrVector3Dot(&body->surface_normal, &a);
    // d near -1 means the chosen axis already points along the normal. Written as a negation, the
    // test also returns when d is not a number.
    if (!(d > -0.99f)) {
        return;
    }
    br_vector3 r;
    BrVector3Cross(&r, &body->surface_normal, &a);
    for (int i = 0; i < 3; i++) {
        br_scalar length = BrVector3Length(&r);
        // Upright along the normal already: nothing to turn by.
        if (!(length > 0.0f)) {
            return;
        }
        r.v[i] = r.v[i] * (1.0f + d) / length;
    }
    br_vector3 turn;
    // Brings the turn from world axes into the body's own, in which angular_velocity is kept.
    BrMatrix34TApplyV(&turn, &r, m);
    BrVector3Accumulate(&body->angular_velocity, &turn);
}
