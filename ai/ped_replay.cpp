// The pedestrians' replay events played back. Each handler reads its
// whole event first and applies nothing when it is short or names a
// pedestrian, model or body that is gone.
#include "ai/ped_replay.h"

#include <cstdint>
#include <initializer_list>

#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "replay/playback.h"
#include "replay/replay_handles.h"

namespace {

// The record a handle names, when it is one of the track's pedestrians.
tPedestrian* PedOfHandle(uint32_t handle, const char* what) {
    // The handle may stand for some other kind of object, so its address is checked as a plain
    // integer against the bounds of the array before it is used as a pedestrian.
    uintptr_t at = reinterpret_cast<uintptr_t>(ReplayObjectOf(handle));
    uintptr_t first = reinterpret_cast<uintptr_t>(gPedestrian_array);
    // A negative count is taken as 0 before the cast, because as a size_t it would wrap to a huge
    // value. With a count of 0, end equals first and no address passes.
    uintptr_t end = first + sizeof(tPedestrian) * (size_t)(gPedestrian_count > 0 ? gPedestrian_count : 0);
    // The remainder test refuses an address inside a record. Two whole records past first gives
    // index 2, while four bytes further on is refused.
    if (at == 0 || first == 0 || at < first || at >= end || (at - first) % sizeof(tPedestrian) != 0) {
        DebugPrintf("replay: %s event names no pedestrian; skipped\n", what);
        return nullptr;
    }
    return &gPedestrian_array[(at - first) / sizeof(tPedestrian)];
}

// The pedestrian of a replay id (its index in the low 16 bits).
tPedestrian* PedOfReplayId(uint32_t id, const char* what) {
    // The high 16 bits are dropped, so the index cannot be negative: id 0x00030005 gives index 5,
    // which needs a count of at least 6.
    int index = (int)(id & 0xffff);
    if (gPedestrian_array == nullptr || index >= gPedestrian_count) {
        DebugPrintf("replay: %s event names no pedestrian; skipped\n", what);
        return nullptr;
    }
    return &gPedestrian_array[index];
}

// True when the physics rather than the animation moves the figure. ApplyMove leaves the position
// alone in that case.
bool PhysicsDrives(const tBoner_actor* actor) { return (actor->physics_state & kBoner_physics_drives) != 0; }

// The actor keeps an index into its form's moves, while events carry a move's number, so the index
// is translated before the two are compared. An index outside the form's table gives -1.
int MoveNumber(const tBoner_actor* actor) {
    const tBoner_form* form = actor->personality->form;
    return actor->move >= 0 && actor->move < form->move_count ? form->moves[actor->move].number : -1;
}

// The position is read back from the figure after the move, so the pedestrian's own copy agrees
// with where the figure was really put.
void PlaceFrom(tPedestrian* pedestrian, const br_vector3& position) {
    SetBonedActorPosition(pedestrian->boned_actor, &position, -1);
    pedestrian->position = BonedActorPosition(pedestrian->boned_actor);
}

// ---- 40: articulation and the physics state
struct tState_event {
    // Element 0 of each pair is used to undo the event and element 1 to play it. A physics value
    // of -1 means that the event leaves the physics state alone.
    tPedestrian* pedestrian;
    int8_t articulate[2];  // backwards, forwards
    int8_t physics[2];     // before, after
    int8_t set[2];         // backwards, forwards
    int8_t body[2];        // before, after
    br_vector3 facing, up;
    br_matrix34 placement;
};

// Fills s from a payload of 80 bytes: four pairs of bytes (8), two vectors (24) and a matrix (48).
// The fields are written before the length is checked, so s may be used only when this returns
// true.
bool ReadState(const uint8_t* event, tState_event* s) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    // The order of this list is the order of the bytes in the event and must match the writer's.
    // The signed cast turns a byte of 0xff into -1.
    for (int8_t* pair : {s->articulate, s->physics, s->set, s->body}) {
        pair[0] = (int8_t)r.U8();
        pair[1] = (int8_t)r.U8();
    }
    s->facing = r.Vector();
    s->up = r.Vector();
    s->placement = r.Matrix();
    if (!ReplayReadWhole(r, "pedestrian state")) {
        return false;
    }
    s->pedestrian = PedOfHandle(id, "pedestrian state");
    return s->pedestrian != nullptr;
}

// Makes the figure boned for 1 and simple for 0; other values, such as -1, change nothing. The
// active flag is changed together with the figure so that the two stay in step. A negative set
// leaves the choice of bone set to the callee.
void Articulate(tPedestrian* pedestrian, int how, int set) {
    tBoner_actor* actor = pedestrian->boned_actor;
    if (how == 1) {
        if (set >= 0) {
            MakeBonedActorBoned(actor, set);
        } else {
            MakeBonedActorBonedAnySet(actor);
        }
        pedestrian->flags |= kPed_active;
    } else if (how == 0) {
        MakeBonedActorSimple(actor);
        pedestrian->flags &= (uint16_t)~kPed_active;
    }
}

// A replay neither steps nor rebuilds the physics world: which of the
// figure's bodies are in it (and so its body index) stays as it is, and only
// whether the physics drives the figure is played.
void SetPhysics(tBoner_actor* actor, int8_t state, int8_t) {
    // The two in-world bits come from the actor and the remaining bits from the event. An in-world
    // bit that is set in the event but clear in the actor therefore stays clear. Callers filter
    // out a state of -1 first, since it would set every other bit.
    const uint8_t in_world = kBoner_simple_in_physics | kBoner_boned_in_physics;
    actor->physics_state = (uint8_t)((actor->physics_state & in_world) | ((uint8_t)state & ~in_world));
}

// ---- 42 and 45: moves and rates
struct tMove_event {
    // A move of -1 means that no move is applied, and an action of -1 that the action is kept. The
    // before fields serve the undo and the others the play, except placement, which both
    // directions use.
    tPedestrian* pedestrian;
    int16_t new_move, old_move, report, frame_before;
    float new_rate, old_rate;
    int32_t blend;
    br_vector3 before, after;
    int32_t action_before, action_after;
    br_matrix34 placement;
};

// The reads follow the payload's layout of 100 bytes: four 16-bit values, two rates, the blend,
// two positions, two actions and the matrix. The 16-bit values are cast to signed so that 0xffff
// becomes -1. As in ReadState, the result counts only when true is returned.
bool ReadMove(const uint8_t* event, tMove_event* m) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    m->new_move = (int16_t)r.U16();
    m->old_move = (int16_t)r.U16();
    m->report = (int16_t)r.U16();
    m->frame_before = (int16_t)r.U16();
    m->new_rate = r.F32();
    m->old_rate = r.F32();
    m->blend = (int32_t)r.U32();
    m->before = r.Vector();
    m->after = r.Vector();
    m->action_before = (int32_t)r.U32();
    m->action_after = (int32_t)r.U32();
    m->placement = r.Matrix();
    if (!ReplayReadWhole(r, "pedestrian move")) {
        return false;
    }
    m->pedestrian = PedOfHandle(id, "pedestrian move");
    return m->pedestrian != nullptr;
}

// Starts the new move, or the old one when going backwards, then puts the figure in its place and
// sets the action. Both directions share the code so that the order of the steps stays the same.
void ApplyMove(const tMove_event& m, bool backwards) {
    tPedestrian* pedestrian = m.pedestrian;
    tBoner_actor* actor = pedestrian->boned_actor;
    int move = backwards ? m.old_move : m.new_move;
    if (move != -1) {
        // This must be read before AnimateBonedActor, which may change the actor's move; the
        // comparison below needs the earlier one.
        int playing = MoveNumber(actor);
        actor->placement = m.placement;
        // An undo starts the old move without a blend, so the figure does not ease out of the move
        // being taken back.
        int blend = backwards ? 0 : m.blend;
        AnimateBonedActor(actor, move, (int)(backwards ? m.old_rate : m.new_rate), blend, backwards ? 0 : m.report & 1,
                          blend != 0);
        // While the physics drives the figure, the recorded position is not applied.
        if (!PhysicsDrives(actor)) {
            PlaceFrom(pedestrian, backwards ? m.before : m.after);
        }
        // A move that was already playing keeps its frame. A different one starts at frame 0
        // forwards, or at the frame saved in the event backwards, and is posed at once.
        if (playing != move) {
            actor->frame = backwards ? m.frame_before : 0;
            PoseBonedActor(actor, 0, 0);
            // The restored frame is paired with the present game time, not with the time at which
            // it was recorded.
            if (backwards) {
                actor->last_time = (int32_t)GameClockMs();
            }
        }
    }
    // The action is handled apart from the move, so an event with a move of -1 can still change
    // it.
    int action = backwards ? m.action_before : m.action_after;
    if (action != -1) {
        pedestrian->action = action;
    }
}

// Reads an event made of two 32-bit values, before and after. Both are written even when the event
// is refused, so the caller uses them only on true.
bool ReadPair(const uint8_t* event, const char* what, tPedestrian** pedestrian, uint32_t* before, uint32_t* after) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    *before = r.U32();
    *after = r.U32();
    if (!ReplayReadWhole(r, what)) {
        return false;
    }
    *pedestrian = PedOfHandle(id, what);
    return *pedestrian != nullptr;
}

// Passes -1 as the move, since the event holds rates only. The rates are recorded as floats and
// truncated, so 90.7 is played as 90.
void MoveRate(const uint8_t* event, bool backwards) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    float before = r.F32();
    float after = r.F32();
    if (!ReplayReadWhole(r, "pedestrian move rate")) {
        return;
    }
    if (tPedestrian* pedestrian = PedOfHandle(id, "pedestrian move rate")) {
        AnimateBonedActor(pedestrian->boned_actor, -1, (int)(backwards ? before : after), 0, 0, 0);
    }
}

// ---- 46: positions
void Position(const uint8_t* event, bool backwards) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    br_vector3 before = r.Vector();
    br_vector3 after = r.Vector();
    if (!ReplayReadWhole(r, "pedestrian position")) {
        return;
    }
    tPedestrian* pedestrian = PedOfHandle(id, "pedestrian position");
    if (pedestrian == nullptr) {
        return;
    }
    const br_vector3& at = backwards ? before : after;
    // A position of exactly zero on all three axes stands for a removed pedestrian: the flag is
    // set and the figure is not moved. Any other position places the figure and clears the flag,
    // which is how undoing a removal brings the pedestrian back.
    if (at.v[0] == 0.0f && at.v[1] == 0.0f && at.v[2] == 0.0f) {
        pedestrian->flags |= kPed_removed;
    } else {
        PlaceFrom(pedestrian, at);
        pedestrian->flags &= (uint16_t)~kPed_removed;
    }
}

// ---- 47: bone models
void BoneModels(const uint8_t* event, bool backwards) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    // The cast keeps the sign, so 0xffff reads as -1, and a negative bone means all the bones.
    int bone = (int16_t)r.U16();
    int state = (int16_t)r.U16();
    int variant = (int16_t)r.U16();
    int old_variant = (int16_t)r.U16();
    uint32_t old_model_handle = r.U32();
    if (!ReplayReadWhole(r, "pedestrian bone models")) {
        return;
    }
    tPedestrian* pedestrian = PedOfHandle(id, "pedestrian bone models");
    br_model* old_model = static_cast<br_model*>(ReplayObjectOf(old_model_handle));
    // Undoing a single bone needs its old model, so a handle whose model is gone refuses the
    // event. A handle of 0 is let through and puts back no model. Playing forwards does not use
    // the old model.
    if (pedestrian == nullptr || (backwards && bone >= 0 && old_model_handle != 0 && old_model == nullptr)) {
        return;
    }
    tBoner_actor* actor = pedestrian->boned_actor;
    // Only a boned figure has bone models to change. A negative bone passes the upper limit on
    // purpose and is dealt with below.
    if (actor->actor_set < 0 || bone >= actor->personality->form->bone_count) {
        return;
    }
    if (!backwards) {
        if (bone < 0) {
            SetAllBonesModelState(actor, state, variant);
        } else {
            SetBoneModelState(actor, bone, state, variant);
        }
    } else if (bone < 0) {
        // For all the bones the event holds no models, only the old variant, so that is set with a
        // state of -1. A single bone gets its exact old model back instead.
        SetAllBonesModelState(actor, -1, old_variant);
    } else {
        SetBoneModel(actor, bone, old_model, old_variant);
    }
}

// The set of moving bones is replaced as a whole, so neither direction depends on the value it
// finds.
void AnimValue(const uint8_t* event, bool backwards) {
    tPedestrian* pedestrian;
    uint32_t before, after;
    if (ReadPair(event, "pedestrian moving bones", &pedestrian, &before, &after)) {
        pedestrian->boned_actor->moving_on = backwards ? before : after;
    }
}

}  // namespace

void ReplayPedState(uint8_t** event) {
    tState_event s;
    if (!ReadState(*event, &s)) {
        return;
    }
    tBoner_actor* actor = s.pedestrian->boned_actor;
    // The figure is made boned or simple first, and the physics state is then applied to the
    // figure in its new form.
    Articulate(s.pedestrian, s.articulate[1], s.set[1]);
    if (s.physics[1] != -1) {
        SetPhysics(actor, s.physics[1], s.body[1]);
        // When the physics lets go, the figure lies where the bodies left it. The placement is
        // taken from its root so that the animation carries on from there.
        if ((s.physics[0] & kBoner_physics_drives) && !(s.physics[1] & kBoner_physics_drives)) {
            SetPlacementFromRoot(actor);
        }
    }
}

// Plays the first element of each pair. The facing, up and placement in the event are used only
// where control passed between the animation and the physics.
void UnreplayPedState(uint8_t** event, uint8_t*) {
    tState_event s;
    if (!ReadState(*event, &s)) {
        return;
    }
    tBoner_actor* actor = s.pedestrian->boned_actor;
    Articulate(s.pedestrian, s.articulate[0], s.set[0]);
    if (s.physics[0] == -1) {
        return;
    }
    bool drove_before = (s.physics[0] & kBoner_physics_drives) != 0;
    bool drives_after = (s.physics[1] & kBoner_physics_drives) != 0;
    // The event gave the figure to the physics, so the undo takes it back: the state is set first,
    // then the saved direction and placement are restored and the figure is posed.
    if (!drove_before && drives_after) {
        SetPhysics(actor, s.physics[0], s.body[0]);
        SetBonedActorDirection(actor, &s.facing, &s.up);
        actor->placement = s.placement;
        PoseBonedActor(actor, 0, 0);
    } else if (drove_before && !drives_after) {
        actor->placement = s.placement;
        PoseBonedActor(actor, 0, 0);
        SetPhysics(actor, s.physics[0], s.body[0]);
    } else {
        SetPhysics(actor, s.physics[0], s.body[0]);
    }
}

void ReplayPedDirection(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    br_vector3 facing = r.Vector();
    if (!ReplayReadWhole(r, "pedestrian direction")) {
        return;
    }
    if (tPedestrian* pedestrian = PedOfReplayId(id, "pedestrian direction")) {
        // The event holds only the facing; up is taken to be the y axis.
        const br_vector3 up = {{0.0f, 1.0f, 0.0f}};
        SetBonedActorDirection(pedestrian->boned_actor, &facing, &up);
    }
}

void ReplayPedMove(uint8_t** event) {
    tMove_event m;
    if (ReadMove(*event, &m)) {
        ApplyMove(m, false);
    }
}

void UnreplayPedMove(uint8_t** event, uint8_t*) {
    tMove_event m;
    // A move that was blended in is not undone at all. ReadMove has to come first in the test,
    // since it fills in the blend.
    if (ReadMove(*event, &m) && m.blend == 0) {
        ApplyMove(m, true);
    }
}

void ReplayPedMatrix(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    br_matrix34 matrix = r.Matrix();
    if (!ReplayReadWhole(r, "pedestrian matrix")) {
        return;
    }
    tPedestrian* pedestrian = PedOfReplayId(id, "pedestrian matrix");
    if (pedestrian == nullptr) {
        return;
    }
    tBoner_actor* actor = pedestrian->boned_actor;
    *GetBonedActorMatrix(actor) = matrix;
    // Row 3 of the matrix is its translation, so the pedestrian's position follows the root that
    // was just written. The placement is then derived from that root before the figure is posed.
    pedestrian->position = {{matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]}};
    SetPlacementFromRoot(actor);
    PoseBonedActor(actor, 3, 0);
}

// The handlers read through *event and leave the pointer as it is. The backwards forms ignore the
// earlier event, because the event itself holds both the old and the new values.
void ReplayPedMoveRate(uint8_t** event) { MoveRate(*event, false); }
void UnreplayPedMoveRate(uint8_t** event, uint8_t*) { MoveRate(*event, true); }
void ReplayPedPosition(uint8_t** event) { Position(*event, false); }
void UnreplayPedPosition(uint8_t** event, uint8_t*) { Position(*event, true); }
void ReplayPedBoneModels(uint8_t** event) { BoneModels(*event, false); }
void UnreplayPedBoneModels(uint8_t** event, uint8_t*) { BoneModels(*event, true); }
void ReplayPedAnimValue(uint8_t** event) { AnimValue(*event, false); }
void UnreplayPedAnimValue(uint8_t** event, uint8_t*) { AnimValue(*event, true); }

void ReplayPhysicsBodyTransform(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    br_matrix34 matrix = r.Matrix();
    if (!ReplayReadWhole(r, "body transform")) {
        return;
    }
    auto* body = static_cast<tCollision_object*>(ReplayObjectOf(id));
    if (body == nullptr) {
        DebugPrintf("replay: body transform event names no body; skipped\n");
        return;
    }
    // The body and its actor each hold a matrix, and both are written so that they agree. A body
    // may have no actor.
    body->matrix = matrix;
    if (body->actor != nullptr) {
        body->actor->t.t.mat = matrix;
    }
}
