// The pedestrians' effect events played forwards and backwards: zap
// beams, lost limbs, blood sprays, bleeding and flame sets. Each reads its
// whole event first and applies nothing when it is short or names what is
// not there.
#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "replay/playback.h"
#include "replay/replay_handles.h"

namespace {

// A pedestrian record by its handle, only when it is one of the array's.
tPedestrian* PedOfHandle(uint32_t handle) {
    auto* p = static_cast<tPedestrian*>(ReplayObjectOf(handle));
    // The handle table can give back objects of other kinds, so the pointer counts as a pedestrian
    // only when it lies inside the array.
    if (p == nullptr || gPedestrian_array == nullptr || p < gPedestrian_array ||
        p >= gPedestrian_array + gPedestrian_count) {
        return nullptr;
    }
    return p;
}

// The number of the flame set behind a handle, or -1 when the handle leads to nothing or to
// something outside gPed_flame_sets.
int FlameSetOfHandle(uint32_t handle) {
    auto* set = static_cast<tPed_flame_set*>(ReplayObjectOf(handle));
    if (set == nullptr || set < gPed_flame_sets || set >= gPed_flame_sets + kPed_flame_sets) {
        return -1;
    }
    return (int)(set - gPed_flame_sets);
}

struct tSpray {
    uint32_t id;
    int first_entry;
    uint32_t seed;
    uint32_t time;
    float energy;
    br_vector3 position, contact, velocity;
};

// Reads the fields in the order they lie in the event, then lets ReplayReadWhole judge the whole
// read. After a false the struct may hold rubbish, so callers use it only on true.
bool ReadSpray(const uint8_t* event, tSpray* s) {
    tPipe_reader r = ReplayPayload(event, &s->id);
    s->first_entry = (int)r.U32();
    s->seed = r.U32();
    s->time = r.U32();
    s->energy = r.F32();
    s->position = r.Vector();
    s->contact = r.Vector();
    s->velocity = r.Vector();
    return ReplayReadWhole(r, "blood spray");
}

struct tBleed {
    uint32_t id;
    uint32_t seed;
    uint32_t time;
    br_vector3 position, direction, velocity;
};

bool ReadBleed(const uint8_t* event, tBleed* b) {
    tPipe_reader r = ReplayPayload(event, &b->id);
    b->seed = r.U32();
    b->time = r.U32();
    b->position = r.Vector();
    b->direction = r.Vector();
    b->velocity = r.Vector();
    return ReplayReadWhole(r, "bleeding");
}

// Usable only when ReadFlameSet returned true; otherwise set may be -1, owner null, or both left
// unset by a short event.
struct tFlame_record {
    int set;
    tPedestrian* owner;
    int count;
    br_vector3 positions[kPed_flames];
};

bool ReadFlameSet(const uint8_t* event, tFlame_record* f) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t owner = r.U32();
    // The event carries no count: it holds kPed_flames positions each time, so count is filled in
    // from the constant.
    for (br_vector3& p : f->positions) {
        p = r.Vector();
    }
    if (!ReplayReadWhole(r, "flame set")) {
        return false;
    }
    f->set = FlameSetOfHandle(id);
    f->owner = PedOfHandle(owner);
    f->count = kPed_flames;
    return f->set >= 0 && f->owner != nullptr;
}

void ShowFlameSet(const tFlame_record& f) {
    // The owner goes on as its index in the array, which the subtraction gives correctly because
    // PedOfHandle admits only the array's records.
    SetPedFlameSetFromReplay(f.set, (int)(f.owner - gPedestrian_array), f.count, f.positions);
}

// The bone's model actor into the scene (forwards) or out of it.
void PlaceBoneActor(tBoner_actor* actor, int bone, bool in) {
    if (actor->actor_set < 0) {
        return;
    }
    br_actor* shown = actor->personality->form->actor_sets[actor->actor_set].actors[bone];
    if (shown == nullptr) {
        return;
    }
    // The parent tells whether the model is in the scene already, so playing the same event twice
    // neither adds it twice nor removes it when it is out.
    if (in && shown->parent == nullptr && gNon_track_actor != nullptr) {
        BrActorAdd(gNon_track_actor, shown);
    } else if (!in && shown->parent != nullptr) {
        BrActorRemove(shown);
    }
}

// Gets the pedestrian, the bone and the spare set numbers before and after the loss. The sets are
// read as signed bytes, so 255 becomes -1, and only their upper end is checked. Bone 0 is refused,
// as is any bone the form does not have.
bool ReadLimb(const uint8_t* event, tPedestrian** pedestrian, int* bone, int* before, int* after) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    *bone = r.U16();
    *before = (int8_t)r.U8();
    *after = (int8_t)r.U8();
    if (!ReplayReadWhole(r, "limb")) {
        return false;
    }
    *pedestrian = PedOfHandle(id);
    if (*pedestrian == nullptr) {
        return false;
    }
    const tBoner_form* form = (*pedestrian)->boned_actor->personality->form;
    return *bone > 0 && *bone < form->bone_count && *before < form->boned_set_count && *after < form->boned_set_count;
}

}  // namespace

void ReplayPedBeam(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    int pedestrian = r.U16();
    uint16_t car = r.U16();
    uint32_t start = r.U32();
    if (ReplayReadWhole(r, "beam")) {
        SetPedBeamFromReplay((int)id, car, pedestrian, start);
    }
}

void ReplayPedLimbDetached(uint8_t** event) {
    tPedestrian* pedestrian;
    int bone, before, after;
    if (!ReadLimb(*event, &pedestrian, &bone, &before, &after)) {
        return;
    }
    tBoner_actor* actor = pedestrian->boned_actor;
    // One bit for each bone: bone 3 sets 0x8. The bit and the spare set go in first, because
    // PrepareSpareBoneBody is handed the actor and can find them only there.
    actor->detached |= 1u << bone;
    actor->spare_set = (int8_t)after;
    PrepareSpareBoneBody(actor, bone, 1, 0);
    PlaceBoneActor(actor, bone, true);
}

// Takes the limb's loss back. The event holds the spare set from before as well as after, so the
// earlier event is not needed and its parameter has no name.
void UnreplayPedLimbDetached(uint8_t** event, uint8_t*) {
    tPedestrian* pedestrian;
    int bone, before, after;
    if (!ReadLimb(*event, &pedestrian, &bone, &before, &after)) {
        return;
    }
    tBoner_actor* actor = pedestrian->boned_actor;
    actor->detached &= ~(1u << bone);
    // Cleared along with the detached bit, though the forward replay above does not set it itself,
    // so no trace of the loose bone stays in either mask.
    actor->moving_on &= ~(1u << bone);
    actor->spare_set = (int8_t)before;
    PoseBonedActor(actor, 3, 0);
    PlaceBoneActor(actor, bone, false);
}

void ReplayPedBloodSpray(uint8_t** event) {
    tSpray s;
    if (ReadSpray(*event, &s)) {
        SpawnPedDebris(s.id, s.time, s.seed, s.energy, s.first_entry, &s.position, &s.contact, &s.velocity);
    }
}

// Going backwards past a spray brings back the one before it, at the age it had when this one
// began: with times 1000 and 1240 it is spawned advanced by 240. With no earlier event nothing is
// done. The time check keeps the unsigned subtraction from wrapping to a huge age.
void UnreplayPedBloodSpray(uint8_t** event, uint8_t* earlier) {
    tSpray now, then;
    if (earlier != nullptr && ReadSpray(*event, &now) && ReadSpray(earlier, &then) && now.time >= then.time) {
        SpawnPedDebrisAdvanced(then.id, then.time, then.seed, then.energy, then.first_entry, &then.position,
                               &then.contact, &then.velocity, now.time - then.time);
    }
}

void ReplayPedBleed(uint8_t** event) {
    tBleed b;
    if (ReadBleed(*event, &b)) {
        SprayPedDrops(b.id, b.time, b.seed, &b.position, &b.direction, &b.velocity);
    }
}

// Works as the blood spray does: the earlier bleeding returns, advanced by the time between the
// two events.
void UnreplayPedBleed(uint8_t** event, uint8_t* earlier) {
    tBleed now, then;
    if (earlier != nullptr && ReadBleed(*event, &now) && ReadBleed(earlier, &then) && now.time >= then.time) {
        SprayPedDropsAdvanced(then.id, then.time, then.seed, &then.position, &then.direction, &then.velocity,
                              now.time - then.time);
    }
}

void ReplayPedFlameSet(uint8_t** event) {
    tFlame_record f;
    if (ReadFlameSet(*event, &f)) {
        ShowFlameSet(f);
    }
}

// A flame set has no time to advance by, so the earlier positions are shown as recorded. When the
// earlier event belonged to another pedestrian, the set is left as it is.
void UnreplayPedFlameSet(uint8_t** event, uint8_t* earlier) {
    tFlame_record now, then;
    if (earlier != nullptr && ReadFlameSet(*event, &now) && ReadFlameSet(earlier, &then) && now.owner == then.owner) {
        ShowFlameSet(then);
    }
}
