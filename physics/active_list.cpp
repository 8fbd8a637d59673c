// The active list: 100 slots of root bodies, the queues of list changes
// asked for during a collision pass, and the per-body state and parameters.
#include "physics/physics_internal.h"

#include <cmath>
#include <cstring>

#include "physics/physics_services.h"

// Head of the linked list of live bodies. Each of them also holds a slot in gActive_slots, and
// adding or removing a body must change both.
tCollision_object* gActive_objects = nullptr;
tPhysics_active_slot gActive_slots[kMax_active_objects];
int gActive_slot_count = 0;
// Starts at 1, so the list calls below do nothing until PRAXReset sets it to 0.
int gPhysics_off = 1;
uint32_t gPhysics_clock = 0;
int32_t gPhysics_time_left = 1;
int gPhysics_stepping = 0;
int gPhysics_in_collisions = 0;
int gPhysics_add_now = 0;
int gPhysics_extrapolated = 0;
tPhysics_step_callbacks* gPhysics_step_record = nullptr;
uint16_t gFace_cache_stamp = 0;

// While a body waits, its slot pointer leads into this array, so records must stay in place until
// the queue is carried out.
tPhysics_queued_add gQueued_adds[kMax_active_objects];
int gQueued_add_count = 0;
tCollision_object* gQueued_removals[kMax_active_objects];
int gQueued_removal_count = 0;

namespace {

// List changes wait while a collision pass runs, unless gPhysics_add_now is set for an add that
// must take effect at once.
bool Queueing() { return gPhysics_in_collisions && !gPhysics_add_now; }

// The slot (or queued record) of a body on the list or waiting for it.
tPhysics_active_slot* SlotOf(tCollision_object* body) { return body->list_state != 0 ? body->slot : nullptr; }

bool IsQueued(const tCollision_object* body) { return body->list_state == 2; }

// The cast works only while slot is the first member of tPhysics_queued_add, since body->slot
// holds the address of that member. Call it only when IsQueued is true; a live slot has no record
// around it.
tPhysics_queued_add* QueuedRecord(tCollision_object* body) { return (tPhysics_queued_add*)body->slot; }

void SetFlag16(uint16_t* word, uint16_t bit, bool on) {
    *word = on ? (uint16_t)(*word | bit) : (uint16_t)(*word & ~bit);
}

void SetFlag32(uint32_t* word, uint32_t bit, bool on) { *word = on ? (*word | bit) : (*word & ~bit); }

}  // namespace

// Both queues are dropped without being carried out, and gPhysics_off goes to 0, which is what
// lets the other calls work.
int PRAXReset() {
    std::memset((void*)gActive_slots, 0, sizeof(gActive_slots));
    std::memset((void*)gQueued_adds, 0, sizeof(gQueued_adds));
    gActive_slot_count = 0;
    gActive_objects = nullptr;
    gQueued_add_count = 0;
    gQueued_removal_count = 0;
    gPhysics_stepping = 0;
    gPhysics_in_collisions = 0;
    gPhysics_add_now = 0;
    gPhysics_extrapolated = 0;
    gPhysics_clock = 0;
    gPhysics_time_left = 1;
    gPhysics_off = 0;
    return 0;
}

void PRAXDisable() { gPhysics_off = 1; }

// Returns 0 while the physics is off, the same as for a full list. Waiting bodies are not counted:
// with 3 live and 2 waiting it gives 97, though carrying out the queue leaves 95.
int PRAXFreeSlotCount() {
    if (gPhysics_off) {
        return 0;
    }
    return kMax_active_objects - gActive_slot_count;
}

// Lists a body as resting, or queues it during a collision pass. The 0 returned while the physics
// is off means nothing was done.
int PRAXAddActiveObject(tCollision_object* body) {
    if (gPhysics_off) {
        return 0;
    }
    if (Queueing()) {
        // A body already listed or waiting keeps its slot.
        if (body->list_state != 0) {
            return kPRAX_already_listed;
        }
        // A record cancelled by PRAXRemoveActiveObject still takes up its place, so this limits
        // the adds of a pass, not the bodies still waiting.
        if (gQueued_add_count >= kMax_active_objects) {
            PRAXFatalError(kPhysics_error_list_queue_full, "Too many bodies added during a collision pass");
        }
        tPhysics_queued_add* record = &gQueued_adds[gQueued_add_count++];
        std::memset((void*)record, 0, sizeof(*record));
        record->slot.body = body;
        record->slot.state = kSlot_resting;
        body->slot = &record->slot;
        body->list_state = 2;
        return kPRAX_ok;
    }
    tPhysics_active_slot* free_slot = nullptr;
    for (auto& slot : gActive_slots) {
        if (slot.body == body) {
            return kPRAX_already_listed;
        }
        // The search goes on after a free slot is found, because the body itself may sit in a
        // later slot and must not be listed twice.
        if (slot.body == nullptr && free_slot == nullptr) {
            free_slot = &slot;
        }
    }
    if (free_slot == nullptr) {
        return kPRAX_no_free_slot;
    }
    std::memset((void*)free_slot, 0, sizeof(*free_slot));
    free_slot->body = body;
    free_slot->state = kSlot_resting;
    body->slot = free_slot;
    body->flags |= kBody_resting_on_list;
    body->list_state = 1;
    gActive_slot_count++;
    if (gActive_objects == nullptr) {
        gActive_objects = body;
        body->next = nullptr;
        body->previous = nullptr;
    } else {
        // New bodies go in right after the head, which stays first: adding A, B and C gives the
        // order A, C, B.
        tCollision_object* head = gActive_objects;
        body->next = head->next;
        body->previous = head;
        if (head->next != nullptr) {
            head->next->previous = body;
        }
        head->next = body;
    }
    if (gPhysics_stepping) {
        PRAXJoinCollisionPass(body, gActive_objects);
    }
    return kPRAX_ok;
}

// Putting back the saved value, rather than 0, keeps an outer call's setting when calls nest.
int PRAXAddActiveObjectNow(tCollision_object* body) {
    int saved = gPhysics_add_now;
    gPhysics_add_now = 1;
    int result = PRAXAddActiveObject(body);
    gPhysics_add_now = saved;
    return result;
}

int PRAXRemoveActiveObject(tCollision_object* body) {
    if (gPhysics_off) {
        return 0;
    }
    // This test comes before Queueing because a waiting body has no live slot to give up: nulling
    // the record's body is enough, and CarryOutQueuedChanges then skips it.
    if (IsQueued(body)) {
        QueuedRecord(body)->slot.body = nullptr;
        body->slot = nullptr;
        body->list_state = 0;
        return kPRAX_ok;
    }
    if (Queueing()) {
        if (gQueued_removal_count >= kMax_active_objects) {
            PRAXFatalError(kPhysics_error_list_queue_full, "Too many bodies removed during a collision pass");
        }
        // The body keeps its slot and list_state 1 until the queue is carried out, so walks of the
        // list still meet it. A second request for it ends in kPRAX_not_listed.
        gQueued_removals[gQueued_removal_count++] = body;
        return kPRAX_ok;
    }
    tPhysics_active_slot* slot = body->slot;
    if (slot == nullptr || body->list_state != 1 || slot->body != body) {
        return kPRAX_not_listed;
    }
    slot->body = nullptr;
    body->slot = nullptr;
    body->list_state = 0;
    gActive_slot_count--;
    if (gActive_objects == body) {
        gActive_objects = body->next;
        if (gActive_objects != nullptr) {
            gActive_objects->previous = nullptr;
        }
    } else {
        // Finds the predecessor by searching the slots for the body whose next is this one;
        // body->previous is not consulted. The removed body keeps its old links.
        for (auto& other : gActive_slots) {
            if (other.body != nullptr && other.body->next == body) {
                other.body->next = body->next;
                if (body->next != nullptr) {
                    body->next->previous = other.body;
                }
                break;
            }
        }
    }
    return kPRAX_ok;
}

tCollision_object* PRAXFirstActiveObject() { return gPhysics_off ? nullptr : gActive_objects; }

tCollision_object* PRAXNextActiveObject(tCollision_object* body) { return gPhysics_off ? nullptr : body->next; }

int PRAXGetObjectState(tCollision_object* body) {
    if (gPhysics_off) {
        return 0;
    }
    tPhysics_active_slot* slot = SlotOf(body);
    return slot != nullptr ? slot->state : 0;
}

int PRAXSetObjectResting(tCollision_object* body) {
    if (gPhysics_off) {
        return 0;
    }
    tPhysics_active_slot* slot = SlotOf(body);
    if (slot == nullptr) {
        return kPRAX_not_listed;
    }
    slot->state = kSlot_resting;
    body->flags |= kBody_resting_on_list;
    return kPRAX_ok;
}

// A null velocity leaves the body's present one as it is. For a waiting body the values go into
// the record instead, and the given bits tell CarryOutQueuedChanges which of them to pass on.
int PRAXSetObjectMoving(tCollision_object* body, const br_vector3* velocity, const br_vector3* angular_velocity,
                        int may_rest) {
    if (gPhysics_off) {
        return 0;
    }
    tPhysics_active_slot* slot = SlotOf(body);
    if (slot == nullptr) {
        return kPRAX_not_listed;
    }
    slot->state = kSlot_moving;
    SetFlag16(&slot->slot_flags, kSlot_may_rest, may_rest != 0);
    if (IsQueued(body)) {
        tPhysics_queued_add* record = QueuedRecord(body);
        if (velocity != nullptr) {
            record->velocity = *velocity;
            record->given |= kQueued_velocity;
        }
        if (angular_velocity != nullptr) {
            record->angular_velocity = *angular_velocity;
            record->given |= kQueued_angular_velocity;
        }
        return kPRAX_ok;
    }
    body->flags &= ~(uint32_t)kBody_resting_on_list;
    if (velocity != nullptr) {
        body->velocity = *velocity;
    }
    if (angular_velocity != nullptr) {
        body->angular_velocity = *angular_velocity;
    }
    gPhysics_services.find_surface_spec_vol(body);
    return kPRAX_ok;
}

// Writes only the actor's matrix, where PRAXSetObjectMatrices also writes body->matrix. A live
// body must be resting; a waiting one may already be marked as moving, since its matrix is applied
// before the move.
int PRAXSetObjectMatrix(tCollision_object* body, const br_matrix34* matrix) {
    if (gPhysics_off) {
        return 0;
    }
    tPhysics_active_slot* slot = SlotOf(body);
    if (slot == nullptr) {
        return kPRAX_not_listed;
    }
    if (IsQueued(body)) {
        QueuedRecord(body)->matrix = *matrix;
        QueuedRecord(body)->given |= kQueued_matrix;
        return kPRAX_ok;
    }
    if (slot->state != kSlot_resting) {
        return kPRAX_not_resting;
    }
    *BodyActorMatrix(body) = *matrix;
    return kPRAX_ok;
}

namespace {

int AddMoving(tCollision_object* body, const br_matrix34* matrix, const br_vector3* velocity,
              const br_vector3* angular_velocity) {
    // The matrix goes before the velocities because PRAXSetObjectMatrix refuses a moving body. A
    // result other than 0 ends the chain, and the later steps are not applied.
    int result = PRAXAddActiveObject(body);
    if (result == 0 && matrix != nullptr) {
        result = PRAXSetObjectMatrix(body, matrix);
    }
    if (result == 0) {
        result = PRAXSetObjectMoving(body, velocity, angular_velocity, 0);
    }
    return result;
}

}  // namespace

int PRAXAddMovingObject(tCollision_object* body, const br_matrix34* matrix, const br_vector3* velocity,
                        const br_vector3* angular_velocity) {
    if (gPhysics_off) {
        return 0;
    }
    return AddMoving(body, matrix, velocity, angular_velocity);
}

int PRAXAddMovingObjectNow(tCollision_object* body, const br_matrix34* matrix, const br_vector3* velocity,
                           const br_vector3* angular_velocity) {
    if (gPhysics_off) {
        return 0;
    }
    int saved = gPhysics_add_now;
    gPhysics_add_now = 1;
    int result = AddMoving(body, matrix, velocity, angular_velocity);
    gPhysics_add_now = saved;
    return result;
}

int PRAXSetObjectParameter(tCollision_object* body, int parameter, double value) {
    if (gPhysics_off) {
        return 0;
    }
    // For a waiting body this is the slot inside its queue record, copied to the live slot later.
    // Parameters 3, 4 and 5 are bits on the body itself and change at once.
    tPhysics_active_slot* slot = SlotOf(body);
    if (slot == nullptr) {
        return kPRAX_not_listed;
    }
    bool on = value != 0.0;
    switch (parameter) {
    case 0: slot->gravity_factor = (br_scalar)value; break;
    case 1:
        SetFlag16(&slot->slot_flags, kSlot_update_tree, on);
        if (on) {
            PRAXUpdateObjectTree(body);
        }
        break;
    case 2: slot->drag_factor = (br_scalar)value; break;
    case 3:
        SetFlag32(&body->flags, kBody_no_world_faces, on);
        // Puts the stamp two behind the current one, so the two differ. The cast wraps: a current
        // stamp of 0 gives 65534.
        body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
        break;
    case 4: SetFlag32(&body->flags, kBody_not_own_candidate, on); break;
    case 5: SetFlag32(&body->flags, kBody_no_joint_contacts, on); break;
    case 6: SetFlag16(&slot->slot_flags, kSlot_record_replay, on); break;
    case 7:
        SetFlag16(&slot->slot_flags, kSlot_special_volumes, on);
        if (on) {
            body->surface_level = kNo_surface_level;
        }
        break;
    case 8: slot->buoyancy_factor = (br_scalar)value; break;
    default: return kPRAX_bad_parameter;
    }
    return kPRAX_ok;
}

br_scalar PRAXGetObjectParameter(tCollision_object* body, int parameter) {
    if (gPhysics_off) {
        return 0.0f;
    }
    tPhysics_active_slot* slot = SlotOf(body);
    if (slot == nullptr) {
        return 0.0f;
    }
    auto bit = [](uint32_t word, uint32_t mask) { return (word & mask) != 0 ? 1.0f : 0.0f; };
    switch (parameter) {
    case 0: return slot->gravity_factor;
    case 1: return bit(slot->slot_flags, kSlot_update_tree);
    case 2: return slot->drag_factor;
    case 3: return bit(body->flags, kBody_no_world_faces);
    case 4: return bit(body->flags, kBody_not_own_candidate);
    case 5: return bit(body->flags, kBody_no_joint_contacts);
    case 6: return bit(slot->slot_flags, kSlot_record_replay);
    case 7: return bit(slot->slot_flags, kSlot_special_volumes);
    case 8: return slot->buoyancy_factor;
    default: return 5.0f;
    }
}

void PRAXSetObjectMatrices(tCollision_object* body, const br_matrix34* matrix) {
    if (gPhysics_off) {
        return;
    }
    body->matrix = *matrix;
    *BodyActorMatrix(body) = *matrix;
}

// Adds mass times speed squared and the three inertia terms without the factor of one half: mass 2
// at speed 3 with no spin gives 18, twice the kinetic energy of 9.
br_scalar PRAXObjectEnergy(const tCollision_object* body) {
    if (gPhysics_off) {
        return 0.0f;
    }
    br_scalar energy = body->mass * BrVector3LengthSquared(&body->velocity);
    for (int a = 0; a < 3; a++) {
        energy += body->inertia.v[a] * body->angular_velocity.v[a] * body->angular_velocity.v[a];
    }
    return energy;
}

// Follows next as well as first_child, so bodies after the given one are counted too; for a live
// root that means the rest of the active list.
br_scalar PRAXTreeEnergy(const tCollision_object* first) {
    if (gPhysics_off) {
        return 0.0f;
    }
    br_scalar energy = 0.0f;
    for (const tCollision_object* body = first; body != nullptr; body = body->next) {
        energy += PRAXObjectEnergy(body) + PRAXTreeEnergy(body->first_child);
    }
    return energy;
}

// Must run while Queueing is false: otherwise PRAXAddActiveObject would answer that each waiting
// body is already listed, and it would be dropped.
void CarryOutQueuedChanges() {
    for (int i = 0; i < gQueued_add_count; i++) {
        tPhysics_queued_add* record = &gQueued_adds[i];
        tCollision_object* body = record->slot.body;
        if (body == nullptr) {
            continue;
        }
        int result = PRAXAddActiveObject(body);
        // PRAXAddActiveObjectNow may have listed the body in the meantime. Its slot then points to
        // the live slot, not to this record, and must be kept.
        if (result != kPRAX_ok) {
            // The body never reached the list: it keeps no pointer to the queue.
            if (body->slot == &record->slot) {
                body->slot = nullptr;
                body->list_state = 0;
            }
            continue;
        }
        // The body has just been listed as resting, the state in which PRAXSetObjectMatrix accepts
        // a matrix, so this comes before the move.
        if (record->given & kQueued_matrix) {
            PRAXSetObjectMatrix(body, &record->matrix);
        }
        if (record->slot.state == kSlot_moving) {
            PRAXSetObjectMoving(body, (record->given & kQueued_velocity) ? &record->velocity : nullptr,
                                (record->given & kQueued_angular_velocity) ? &record->angular_velocity : nullptr, 0);
        }
        tPhysics_active_slot* slot = body->slot;
        // The may-rest bit stays as the live slot has it; the other bits come from the record.
        slot->slot_flags =
            (uint16_t)((record->slot.slot_flags & ~kSlot_may_rest) | (slot->slot_flags & kSlot_may_rest));
        slot->drag_factor = record->slot.drag_factor;
        slot->gravity_factor = record->slot.gravity_factor;
        slot->buoyancy_factor = record->slot.buoyancy_factor;
    }
    gQueued_add_count = 0;
    for (int i = 0; i < gQueued_removal_count; i++) {
        PRAXRemoveActiveObject(gQueued_removals[i]);
    }
    gQueued_removal_count = 0;
}
