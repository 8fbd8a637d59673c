// What playback does with each recorded event, forwards and backwards.
// Every handler reads its whole event first and applies nothing when the
// event does not read whole or names an object that is gone.
#include "replay/playback_handlers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ai/drones.h"
#include "ai/opponent_records.h"
#include "cars/car.h"
#include "cars/crush.h"
#include "cars/non_car_objects.h"
#include "game/frame_render.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/shared_records.h"
#include "race/race_state.h"
#include "replay/pipe_search.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "replay/replay_handles.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/funks.h"
#include "world/grooves.h"
#include "world/oil_spills.h"
#include "world/skid_marks.h"
#include "world/smash.h"
#include "world/sparks.h"

namespace {

// Decodes recorded events and applies them to cars, actors, models and effects. A handler takes
// the id and then the fields off a reader in the order they were laid down, has ReplayReadWhole
// confirm the read, turns handles into objects and then makes its change. Where one payload serves
// both directions, the forward and reverse entry points share a helper and pass it a sign or a
// direction flag. Events that hold a plain state instead of a change are undone by applying the
// earlier event, or by clearing the state when there is none.
constexpr float kSpeed_factor = 2.1362956633198035e-6f;
// In the scaled unit of car->speed. The largest recorded speed, 65535, scales to about 0.14, so
// this limit is reached from a recorded value of about 46810 upwards.
constexpr float kFacing_speed = 0.1f;
// A signed 16-bit offset times this reaches about 40.96 units to either side of the camera on each
// axis.
constexpr float kPuff_offset_scale = 0.00125f;
constexpr float kAngle_factor = 546.1166666666667f;
// Sizes a fixed array on the stack in VertexShadeBy, so the count from the event must be held
// against it before the entries are read.
constexpr uint32_t kMost_shade_entries = 600;
constexpr float kHeight_factor = 846.6666666666667f;

// An object by its handle: 0 is none; an unknown handle fails the event.
template <typename T>
bool Resolve(uint32_t handle, T** out, const char* what) {
    *out = static_cast<T*>(ReplayObjectOf(handle));
    // The cast checks nothing about the object's type, so a caller must ask for the type that its
    // event's handle was recorded for.
    if (handle != 0 && *out == nullptr) {
        DebugPrintf("replay: %s event names no live object; skipped\n", what);
        return false;
    }
    return true;
}

// An object that must be there.
template <typename T>
bool ResolveLive(uint32_t handle, T** out, const char* what) {
    // Handle 0 passes Resolve without a message and is turned down here by the null test, so only
    // a dead handle is logged.
    return Resolve(handle, out, what) && *out != nullptr;
}

// Only the low 16 bits of the id name the car. The result may be null, which callers take as the
// sign to drop the event.
tCar_spec* CarOf(uint32_t id, const char* what) {
    tCar_spec* car = CarOfReplayId(id & 0xffff);
    if (car == nullptr) {
        DebugPrintf("replay: %s event names no car; skipped\n", what);
    }
    return car;
}

// For handlers that have a single entry point and must turn their own meaning round when playback
// walks backwards.
int RunningBackwards() { return gReplay.walking_backwards; }

// The two offsets are signed bytes, so 0xfe means -2. They replace the view offset and do not add
// to it, which is why undoing needs an earlier event.
void ScreenShakeOf(const uint8_t* event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    int x = static_cast<int8_t>(r.U8());
    int y = static_cast<int8_t>(r.U8());
    if (ReplayReadWhole(r, "screen shake")) {
        SetViewOffset(x, y);
    }
}

// The event holds a signed change for each unit, so sign 1 applies it and sign -1 takes the same
// amount away: a level of 40 with a change of 7 goes to 47 and back to 40. The sum is not clamped
// here, since a clamped step could not be undone by subtraction.
void DamageBy(uint8_t* event, int sign) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    int8_t deltas[kZorevu_unit_count];
    for (int8_t& d : deltas) {
        d = static_cast<int8_t>(r.U8());
    }
    tCar_spec* car = nullptr;
    if (!ReplayReadWhole(r, "car damage") || (car = CarOf(id, "car damage")) == nullptr) {
        return;
    }
    for (int u = 0; u < kZorevu_unit_count; u++) {
        car->zorevu_units[u].zorevu_level += sign * deltas[u];
    }
}

void WaterPlaneOf(const uint8_t* event, tCollision_object* target) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    float level = r.F32();
    br_vector3 normal = r.Vector();
    tCollision_object* body = nullptr;
    if (!ReplayReadWhole(r, "water plane") || !ResolveLive(id, &body, "water plane")) {
        return;
    }
    // A target limits the write to that one body, while null accepts whichever body the event
    // names.
    if (target != nullptr && body != target) {
        return;
    }
    body->surface_level = level;
    body->surface_normal = normal;
}

void SkidMarkOf(const uint8_t* event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    br_matrix34 m = r.Matrix();
    uint32_t material_handle = r.U32();
    br_material* material = nullptr;
    // Material handle 0 is allowed and passes a null material on, but a handle whose material is
    // gone drops the mark.
    if (ReplayReadWhole(r, "skid mark") && Resolve(material_handle, &material, "skid mark")) {
        SetSkidmarkFromReplay(static_cast<int>(id), &m, material);
    }
}

// The part is found by the handle in the payload, not by the id. The change is widened to int
// before the sign is applied, so even -32768 can be negated.
void CrushValueBy(uint8_t* event, int sign) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t part = r.U32();
    int change = static_cast<int16_t>(r.U16());
    br_actor* actor = nullptr;
    if (ReplayReadWhole(r, "crush value") && ResolveLive(part, &actor, "crush value")) {
        ReplayFlapAngle(actor, sign * change);
    }
}

// The event records both the old and the new parent, so either direction can be played from it
// alone. Parent handle 0 means that the actor hangs from nothing on that side of the change.
void RelinkTo(uint8_t* event, int forwards) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t actor_handle = r.U32();
    uint32_t old_handle = r.U32();
    uint32_t new_handle = r.U32();
    br_actor* actor = nullptr;
    br_actor* parent = nullptr;
    if (!ReplayReadWhole(r, "relink") || !ResolveLive(actor_handle, &actor, "relink") ||
        !Resolve(forwards ? new_handle : old_handle, &parent, "relink")) {
        return;
    }
    // What to do depends on the parent the actor has now as well as the one it should get: both
    // present moves it, only a present one detaches it, only a wanted one attaches it, and neither
    // leaves it alone.
    if (actor->parent != nullptr) {
        if (parent != nullptr) {
            BrActorRelink(parent, actor);
        } else {
            BrActorRemove(actor);
        }
    } else if (parent != nullptr) {
        BrActorAdd(parent, actor);
    }
}

void ModelSwap(uint8_t* event, int forwards) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    br_vector4 plane;
    for (float& v : plane.v) {
        v = r.F32();
    }
    uint32_t split = r.U32();
    tCar_spec* car = nullptr;
    if (!ReplayReadWhole(r, "model swap") || (car = CarOf(id, "model swap")) == nullptr) {
        return;
    }
    // Splits when a split is played forwards or a restore is played backwards, and restores in the
    // other two cases. The plane is therefore needed from a restore event too, because going
    // backwards over it cuts the car again.
    if ((split != 0) == (forwards != 0)) {
        ReplaySplit(car, &plane);
    } else {
        RestoreCarOriginalModels(car);
    }
}

void GrooveFlags(uint8_t* event, int forwards) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t cleared = r.U32();
    uint32_t flags = r.U32();
    br_actor* actor = nullptr;
    if (!ReplayReadWhole(r, "groove flags") || !ResolveLive(id, &actor, "groove flags")) {
        return;
    }
    // Setting flags forwards and undoing a clear both set them; clearing forwards and undoing a
    // set both clear them. With cleared 1 and playback going backwards, both sides of the
    // comparison are false, so the flags are set.
    if ((cleared == 0) == (forwards != 0)) {
        SetGrooveFlags(actor, flags);
    } else {
        ClearGrooveFlags(actor, flags);
    }
}

void GrooveOnOff(uint8_t* event, int forwards) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t value = r.U16();
    if (!ReplayReadWhole(r, "groove switch")) {
        return;
    }
    // Going backwards the recorded switch is inverted: an event that turned the funk on suspends
    // it, and one that turned it off resumes it.
    int on = forwards ? value != 0 : value == 0;
    if (on) {
        ResumeFunk(static_cast<int>(id));
    } else {
        SuspendFunk(static_cast<int>(id));
    }
}

// The handle must lead to at least three consecutive floats, which are changed in place. The
// offset is a difference, so the reverse handler passes -1 and needs no earlier event.
void PointOffsetBy(uint8_t* event, float sign) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    br_vector3 offset = r.Vector();
    float* point = nullptr;
    if (ReplayReadWhole(r, "point offset") && ResolveLive(id, &point, "point offset")) {
        for (int i = 0; i < 3; i++) {
            point[i] += sign * offset.v[i];
        }
    }
}

void TransformType(uint8_t* event, int forwards) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t old_kind = r.U8();
    uint32_t new_kind = r.U8();
    br_actor* actor = nullptr;
    if (ReplayReadWhole(r, "transform kind") && ResolveLive(id, &actor, "transform kind")) {
        // Only the tag that says how the transform is to be read changes here; the values stored
        // in the transform stay as they are.
        actor->t.type = static_cast<br_uint16>(forwards ? new_kind : old_kind);
    }
}

// An immersed body's record: its owner as the table knows it, its kind, its
// water plane and its box.
struct tImmersed_event {
    // Not null once ImmersedEventOf has returned true.
    void* owner;
    int kind;
    float plane_offset;
    br_vector3 plane_normal;
    br_bounds3 box;
};

// Fills fields of out before it knows whether the event is good, so the contents count only when
// it returns true. The event names the body, and the owner is looked up from it at playback time.
bool ImmersedEventOf(const uint8_t* event, tImmersed_event* out) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    out->kind = r.U8();
    // The kind takes one byte and the three after it are passed over, so the plane offset starts
    // four bytes into the payload.
    r.Skip(3);
    out->plane_offset = r.F32();
    out->plane_normal = r.Vector();
    out->box.min = r.Vector();
    out->box.max = r.Vector();
    tCollision_object* body = nullptr;
    if (!ReplayReadWhole(r, "immersed body") || !ResolveLive(id, &body, "immersed body")) {
        return false;
    }
    out->owner = ImmersedBodyOwner(body);
    return out->owner != nullptr;
}

void RecordImmersed(const tImmersed_event& e) {
    RecordImmersedBody(e.owner, e.kind, e.plane_offset, &e.plane_normal, &e.box);
}

// Shade changes of a car's model: each entry's change added to the top
// (index) byte of its prepared vertex's colour word, and to the model's own
// vertex when the model keeps its arrays. Every index is checked first.
void VertexShadeBy(uint8_t* event, int sign) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t count = r.U16();
    r.Skip(6);
    // Tested before the loop below so that a large count cannot write past the array; exactly 600
    // entries still pass.
    if (count > kMost_shade_entries) {
        DebugPrintf("replay: vertex shade event holds too many entries; skipped\n");
        return;
    }
    tPiped_vertex_shade entries[kMost_shade_entries];
    for (uint32_t i = 0; i < count; i++) {
        entries[i].vertex = r.U16();
        entries[i].change = static_cast<int8_t>(r.U8());
        r.Skip(1);
    }
    tCar_spec* car = nullptr;
    if (!ReplayReadWhole(r, "vertex shade") || (car = CarOf(id, "vertex shade")) == nullptr) {
        return;
    }
    br_model* model = car->car_model_actor != nullptr ? car->car_model_actor->model : nullptr;
    br_prepared_model* prepared = model != nullptr ? model->prepared : nullptr;
    if (prepared == nullptr) {
        return;
    }
    // A separate pass before any change. If a bad index were met halfway through the update, the
    // earlier entries would stay changed, and the reverse handler, which turns down the same
    // event, would not take them back.
    for (uint32_t i = 0; i < count; i++) {
        if (entries[i].vertex >= prepared->nvertices) {
            DebugPrintf("replay: vertex shade event names a vertex outside the model; skipped\n");
            return;
        }
    }
    // The model's own vertices are touched only if it is marked updateable and still has them;
    // otherwise the prepared copy is the only one changed.
    bool keeps_arrays = (model->flags & BR_MODF_UPDATEABLE) != 0 && model->vertices != nullptr;
    for (uint32_t i = 0; i < count; i++) {
        br_prep_vertex* v = &prepared->vertices[entries[i].vertex];
        // The sum wraps within one byte, which keeps the undo exact: 250 plus 10 gives 4, and 4
        // minus 10 gives 250 again. A vertex listed twice receives both changes, and both come off
        // in reverse.
        uint32_t top = ((v->colour >> 24) + static_cast<uint32_t>(sign * entries[i].change)) & 0xffu;
        v->colour = (v->colour & 0x00ffffffu) | top << 24;
        // The prepared vertex says which original vertex it came from. If that index lies outside
        // the model's vertices, just the prepared colour changes.
        if (keeps_arrays && v->source < model->nvertices) {
            model->vertices[v->source].index = static_cast<br_uint8>(top);
        }
    }
}

// The payload after the id handed to one of the crush's own readers.
void PlayRawPayload(uint8_t* event, void (*play)(const uint8_t* payload, size_t size)) {
    tPipe_reader r = ReplayEventReader(event);
    // The first four bytes are the id. Without this test the size handed on could fall below zero;
    // an event of exactly four bytes passes on an empty payload.
    if (!r.bad && r.size >= 4) {
        play(event + 4, r.size - 4);
    }
}

}  // namespace

void ReplayFrameTime(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    uint32_t t = r.U32();
    if (ReplayReadWhole(r, "frame time")) {
        // The clock is set to the recorded time, not moved on by a step, so the result does not
        // depend on which frame was played before.
        gReplay_time = t;
    }
}

void ReplaySound(uint8_t** event) {
    // No sound is started while playback jumps to another place, so the events passed over on the
    // way stay silent.
    if (gReplay.jumping) {
        return;
    }
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    int32_t pitch = static_cast<int32_t>(r.U32());
    br_vector3 position = r.Vector();
    int outlet_index = r.U16();
    uint32_t volume = r.U16();
    tSonk_outlet* outlet = OutletForIndex(outlet_index);
    if (!ReplayReadWhole(r, "sound") || outlet == nullptr) {
        return;
    }
    // The sign is dropped because the rate also scales the pitch: playing backwards at -0.5 sounds
    // the same as forwards at 0.5.
    float rate = std::fabs(gReplay.rate);
    // A recorded pitch of -1 stands for the plain pitch of 65536, so at rate 0.5 it becomes 32768.
    double p = pitch == -1 ? 65536.0 : static_cast<double>(pitch);
    int scaled = static_cast<int>(rate * p);
    int sound = static_cast<int>(id);
    // Volume 0 is a mark, not silence: the sound starts with -1 for both volume arguments and a
    // pitch taken from the rate alone. A position of exactly zero is a mark as well and means that
    // the sound has no place in the world.
    if (volume == 0) {
        StartSoundFull(outlet, sound, 1, -1, -1, static_cast<int>(rate * 65536.0f), 65536);
    } else if (position.v[0] != 0.0f || position.v[1] != 0.0f || position.v[2] != 0.0f) {
        br_vector3 still = {{0.0f, 0.0f, 0.0f}};
        StartSoundAtPoint(outlet, sound, &position, &still, 1, static_cast<int>(volume), scaled, 65536);
    } else {
        // Without a position the 16-bit volume holds two separate bytes: 0x4030 gives 48 as the
        // first and 64 as the second.
        StartSoundFull(outlet, sound, 1, static_cast<int>(volume & 0xff), static_cast<int>(volume >> 8), scaled, 65536);
    }
}

void ReplayModelGeometry(uint8_t** event) { PlayRawPayload(*event, ReplayCrush); }
void UnreplayModelGeometry(uint8_t** event, uint8_t*) { PlayRawPayload(*event, UnreplayCrush); }

// Sets the car's state outright from one event instead of adding to it. The matrix, speed,
// direction and centre all come from the same event so that they agree with each other.
void ReplayCarState(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    br_matrix34 m = r.Matrix();
    br_vector3 velocity = r.Vector();
    uint32_t speed = r.U16();
    uint32_t word = r.U16();
    uint32_t lights = r.U32();
    tCar_spec* car = nullptr;
    if (!ReplayReadWhole(r, "car state") || (car = CarOf(id, "car state")) == nullptr ||
        car->car_master_actor == nullptr) {
        return;
    }
    car->car_master_actor->t.t.mat = m;
    // The velocity is stored only if the car has a body, but the direction below is still worked
    // out from the recorded one.
    if (car->body != nullptr) {
        car->body->velocity = velocity;
    }
    car->speed = static_cast<float>(speed) * kSpeed_factor;
    float length =
        std::sqrt(velocity.v[0] * velocity.v[0] + velocity.v[1] * velocity.v[1] + velocity.v[2] * velocity.v[2]);
    // At low speed the velocity says little about where the car points, so the direction is taken
    // from the matrix, as its third row negated. The test on length also keeps a zero velocity
    // from being divided by zero.
    for (int i = 0; i < 3; i++) {
        car->direction.v[i] = car->speed >= kFacing_speed && length > 0.0f ? velocity.v[i] / length : -m.m[2][i];
    }
    car->pos = CarCentreOf(car, m);
    // One 16-bit word packs three values: revs in tens in the low 11 bits, sliding in the next
    // bit, and the gear plus one in the top four. 0x3928 gives 2960 revs, sliding, gear 2; a top
    // part of 0 gives gear -1.
    car->revs = static_cast<float>((word & 0x7ff) * 10);
    car->sliding = (word & 0x800) != 0;
    car->gear = static_cast<int32_t>(word / 4096) - 1;
    car->light_flags = lights;
}

// The steering angle and the four wheel heights, by the writer's factors.
void ReplayCarWheelValues(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    int angle = static_cast<int16_t>(r.U16());
    int heights[4];
    for (int& h : heights) {
        h = static_cast<int8_t>(r.U8());
    }
    tCar_spec* car = nullptr;
    if (!ReplayReadWhole(r, "wheel values") || (car = CarOf(id, "wheel values")) == nullptr) {
        return;
    }
    // The largest recorded angle, 32767, comes out as 60.
    car->anim_value_a = static_cast<float>(angle) / kAngle_factor;
    // The order of this list must match the order of the four height bytes in the event. A byte of
    // 127 becomes 0.15.
    float* values[4] = {&car->anim_value_c, &car->anim_value_d, &car->anim_value_e, &car->anim_value_f};
    for (int i = 0; i < 4; i++) {
        *values[i] = static_cast<float>(heights[i]) / kHeight_factor;
    }
}

// On: a part's models two-sided; off: the car's faces back to their sides.
void ReplayCarModelFlags(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    uint32_t value = r.U16();
    if (!ReplayReadWhole(r, "model flags")) {
        return;
    }
    br_actor* actor = nullptr;
    tCar_spec* car = nullptr;
    // The value decides what the id is a handle of: a part's actor when it is not zero, the car
    // itself when it is. It must be tested before the handle is resolved, because Resolve casts to
    // whatever type it is asked for.
    if (value != 0) {
        if (ResolveLive(id, &actor, "model flags")) {
            ReplayPartTwoSided(actor);
        }
    } else if (ResolveLive(id, &car, "model flags")) {
        ReplayCarFacesRestored(car);
    }
}

void ReplayCarDamage(uint8_t** event) { DamageBy(*event, 1); }
void UnreplayCarDamage(uint8_t** event, uint8_t*) { DamageBy(*event, -1); }

void ReplaySpark(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    br_vector3 position = r.Vector();
    br_vector3 tail = r.Vector();
    if (ReplayReadWhole(r, "spark")) {
        SetSparkFromReplay(static_cast<int>(id), &position, &tail);
    }
}

void ReplayShrapnelSlot(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    br_vector3 position = r.Vector();
    int age = 0;
    br_material* material = nullptr;
    uint32_t material_handle = 0;
    // Bit 15 of the id says that an age and a material follow the position. Without it those
    // fields are not in the event, and reading them would run past its end; age 0 and a null
    // material are used instead. The id is handed on with the bit still in it.
    if (id & 0x8000) {
        age = static_cast<int16_t>(r.U16());
        r.Skip(2);
        material_handle = r.U32();
    }
    if (ReplayReadWhole(r, "shrapnel") && Resolve(material_handle, &material, "shrapnel")) {
        SetShrapnelFromReplay(static_cast<int>(id), &position, age, material);
    }
}

void ReplayScreenShake(uint8_t** event) { ScreenShakeOf(*event); }
// With no earlier shake to return to, the view goes back to its unshifted place.
void UnreplayScreenShake(uint8_t**, uint8_t* earlier) {
    if (earlier != nullptr) {
        ScreenShakeOf(earlier);
    } else {
        SetViewOffset(0, 0);
    }
}
void ResetReplayScreenShake() { ResetScreenShake(); }

void ReplayGrooveTransform(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    int path_state = static_cast<int32_t>(r.U32());
    int object_state = static_cast<int32_t>(r.U32());
    float path_hold = r.F32();
    float object_hold = r.F32();
    br_matrix34 m = r.Matrix();
    if (ReplayReadWhole(r, "groove transform")) {
        ApplyGrooveReplayState(static_cast<int>(id), &m, path_state, object_state, path_hold, object_hold);
    }
}

void ReplayActorTransform(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    uint32_t actor_handle = r.U32();
    br_matrix34 m = r.Matrix();
    br_actor* actor = nullptr;
    if (ReplayReadWhole(r, "actor transform") && ResolveLive(actor_handle, &actor, "actor transform")) {
        // The actor comes from the handle in the payload. Its matrix is not written directly but
        // goes through MoveActorToTrackColumn, so that call must stay in the path.
        MoveActorToTrackColumn(actor, &m);
    }
}

void ReplaySmokePuff(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    br_vector3 position;
    for (int i = 0; i < 3; i++) {
        // Offsets are relative to the camera, so gCamera_to_world must already hold the camera for
        // this frame or the puff lands in the wrong place. A raw 800 is one unit from the camera.
        position.v[i] =
            gCamera_to_world.m[3][i] + static_cast<float>(static_cast<int16_t>(r.U16())) * kPuff_offset_scale;
    }
    // Size counts in steps of 1/1024, so 512 is 0.5. Alpha counts in 1/256, so its largest value,
    // 255, stays just below 1.
    float size = static_cast<float>(r.U16()) / 1024.0f;
    float alpha = static_cast<float>(r.U8()) / 256.0f;
    int kind = r.U8();
    if (ReplayReadWhole(r, "smoke puff")) {
        SetSmokePuffFromReplay(static_cast<int>(id), kind, &position, size, alpha);
    }
}

void ReplayOilSpill(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    br_matrix34 m = r.Matrix();
    float full_size = r.F32();
    float growth = r.F32();
    uint32_t start_time = r.U32();
    r.Skip(4);
    uint32_t car_handle = r.U32();
    br_vector3 origin = r.Vector();
    tCar_spec* car = nullptr;
    // A spill may belong to no car, which handle 0 records. If it names a car that is gone, the
    // spill is dropped.
    if (ReplayReadWhole(r, "oil spill") && Resolve(car_handle, &car, "oil spill")) {
        SetOilSpillFromReplay(static_cast<int>(id), &m, full_size, growth, start_time, car, &origin);
    }
}

void ReplaySmokeColumn(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    // Cleared first so that the fields the event does not carry are zero when the record is handed
    // on.
    tSmoke_column record = {};
    record.kind = static_cast<int32_t>(r.U32());
    uint32_t car = r.U32();
    uint32_t body = r.U32();
    uint32_t actor = r.U32();
    int life = r.U16();
    if (ReplayReadWhole(r, "smoke column") && Resolve(car, &record.car, "smoke column") &&
        Resolve(body, &record.body, "smoke column") && Resolve(actor, &record.actor, "smoke column")) {
        // The id carries two numbers: the low 14 bits, and the bits above them as a separate last
        // argument. 0x4003 splits into 3 and 1.
        SetSmokeColumnFromReplay(static_cast<int>(id & 0x3fff), &record, life, static_cast<int>(id >> 14));
    }
}

void ReplayFlamePiece(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    int frame = static_cast<int16_t>(r.U16());
    r.Skip(2);
    float width = r.F32();
    float height = r.F32();
    float offset_x = r.F32();
    float offset_z = r.F32();
    if (ReplayReadWhole(r, "flame")) {
        SetFlameFromReplay(static_cast<int>(id), frame, width, height, offset_x, offset_z);
    }
}

void ReplayCarVertexShade(uint8_t** event) { VertexShadeBy(*event, 1); }
void UnreplayCarVertexShade(uint8_t** event, uint8_t*) { VertexShadeBy(*event, -1); }

void ReplayBodyWaterPlane(uint8_t** event) { WaterPlaneOf(*event, nullptr); }
void UnreplayBodyWaterPlane(uint8_t** event, uint8_t* earlier) {
    if (earlier != nullptr) {
        WaterPlaneOf(earlier, nullptr);
        return;
    }
    // With no earlier plane the body is marked as having no surface level. Its normal is left as
    // it was.
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    tCollision_object* body = nullptr;
    if (ReplayReadWhole(r, "water plane") && ResolveLive(id, &body, "water plane")) {
        body->surface_level = kNo_surface_level;
    }
}

void ReplayImmersedBody(uint8_t** event) {
    tImmersed_event e;
    if (ImmersedEventOf(*event, &e)) {
        RecordImmersed(e);
    }
}
void UnreplayImmersedBody(uint8_t** event, uint8_t* earlier) {
    tImmersed_event e;
    // The event being undone must resolve first even when an earlier one exists, because its owner
    // is the one to forget if the earlier one cannot be used.
    if (!ImmersedEventOf(*event, &e)) {
        return;
    }
    tImmersed_event before;
    if (earlier != nullptr && ImmersedEventOf(earlier, &before)) {
        RecordImmersed(before);
    } else {
        ForgetImmersedBody(e.owner);
    }
}

void ReplaySkidMark(uint8_t** event) { SkidMarkOf(*event); }
void UnreplaySkidMark(uint8_t** event, uint8_t* earlier) {
    if (earlier != nullptr) {
        SkidMarkOf(earlier);
        return;
    }
    uint32_t id;
    // Only the id is needed to hide the mark, so the rest of the payload is left unread.
    ReplayPayload(*event, &id);
    HideSkidmark(static_cast<int>(id));
}

void ReplayCarCrushValue(uint8_t** event) { CrushValueBy(*event, 1); }
void UnreplayCarCrushValue(uint8_t** event, uint8_t*) { CrushValueBy(*event, -1); }

void ReplaySplitModel(uint8_t** event) { PlayRawPayload(*event, ReplayVertexOffsets); }
void UnreplaySplitModel(uint8_t** event, uint8_t*) { PlayRawPayload(*event, UnreplayVertexOffsets); }

void ReplayActorRelink(uint8_t** event) { RelinkTo(*event, 1); }
void UnreplayActorRelink(uint8_t** event, uint8_t*) { RelinkTo(*event, 0); }

void ReplayActorMatrixReset(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    uint32_t actor_handle = r.U32();
    br_actor* actor = nullptr;
    if (ReplayReadWhole(r, "matrix reset") && ResolveLive(actor_handle, &actor, "matrix reset")) {
        // The event holds no old matrix, only the actor's handle, so it cannot by itself bring
        // back what the identity replaces.
        BrMatrix34Identity(&actor->t.t.mat);
    }
}

void ReplayCarModelSwap(uint8_t** event) { ModelSwap(*event, 1); }
void UnreplayCarModelSwap(uint8_t** event, uint8_t*) { ModelSwap(*event, 0); }

void ReplayDebris(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    tExplosion e = {};
    e.start_time = static_cast<int32_t>(r.U32());
    e.frame_period = static_cast<int32_t>(r.U32());
    e.current_frame = static_cast<int8_t>(r.U8());
    e.frame_count = static_cast<int8_t>(r.U8());
    e.finished = static_cast<uint8_t>(r.U8());
    r.Skip(1);
    uint32_t attached = r.U32();
    uint32_t sprite = r.U32();
    e.scale = r.F32();
    e.rotation = static_cast<uint16_t>(r.U16());
    r.Skip(2);
    e.offset = r.Vector();
    uint32_t frames[10];
    for (uint32_t& f : frames) {
        f = r.U32();
    }
    if (!ReplayReadWhole(r, "explosion") || !Resolve(attached, &e.attached_actor, "explosion") ||
        !Resolve(sprite, &e.sprite, "explosion")) {
        return;
    }
    // Frame handles of 0 leave their entry null. One dead handle among the ten drops the whole
    // explosion, which is why the slot is set only after the loop.
    for (int i = 0; i < 10; i++) {
        if (!Resolve(frames[i], &e.frames[i], "explosion")) {
            return;
        }
    }
    SetExplosionFromReplay(static_cast<int>(id), &e);
}

void ReplayGrooveFlags(uint8_t** event) { GrooveFlags(*event, 1); }
void UnreplayGrooveFlags(uint8_t** event, uint8_t*) { GrooveFlags(*event, 0); }
void ReplayGrooveOnOff(uint8_t** event) { GrooveOnOff(*event, 1); }
void UnreplayGrooveOnOff(uint8_t** event, uint8_t*) { GrooveOnOff(*event, 0); }
void ReplayPointOffset(uint8_t** event) { PointOffsetBy(*event, 1.0f); }
void UnreplayPointOffset(uint8_t** event, uint8_t*) { PointOffsetBy(*event, -1.0f); }

void ReplayDroneRenderingEvent(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    int shown = r.U16() != 0;
    if (ReplayReadWhole(r, "drone rendering")) {
        // The same handler runs in both directions, so going backwards over a "shown" event hides
        // the drone, and over a "hidden" one shows it.
        ReplayDroneRendering(static_cast<int>(id), RunningBackwards() ? !shown : shown);
    }
}

void ReplayDronePhysicsMoveEvent(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    uint16_t speed = r.U16();
    uint16_t progress = r.U16();
    uint16_t radius = r.U16();
    // These and the three values before them are passed on as raw 16-bit numbers; turning them
    // into a position is left to ReplayDronePhysicsMove.
    uint16_t packed[12];
    for (uint16_t& p : packed) {
        p = r.U16();
    }
    if (ReplayReadWhole(r, "drone move")) {
        ReplayDronePhysicsMove(static_cast<int>(id), speed, progress, radius, packed);
    }
}

void ReplayDroneControlledMoveEvent(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    int section = static_cast<int32_t>(r.U32());
    uint16_t speed = r.U16();
    uint16_t distance = r.U16();
    if (ReplayReadWhole(r, "drone path move")) {
        ReplayDroneControlledMove(static_cast<int>(id), section, speed, distance);
    }
}

// Backwards the opposite of what was recorded.
void ReplayOpponentMaterialised(uint8_t** event) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(*event, &id);
    int materialised = r.U16() != 0;
    tCar_spec* car = nullptr;
    tOpponent_spec* spec = nullptr;
    // The spec is looked up last, once the car is known to be live. A car with no opponent spec
    // drops the event without a message.
    if (!ReplayReadWhole(r, "opponent shown") || !ResolveLive(id, &car, "opponent shown") ||
        (spec = GetOpponentSpecOfCar(car)) == nullptr) {
        return;
    }
    SetOpponentVisibilityFromReplay(spec, RunningBackwards() ? !materialised : materialised);
}

// The smashes' events: a thrown piece shown, an actor's model replaced or
// the actor hidden, faces taken out, a decal slot put in, a texture level.
void SmashPieceShown(uint8_t* event, int direction) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t index = r.U32();
    // An index above 9999 is dropped without a message. The direction passed on is 1 for forwards
    // and -1 for backwards, as in the other smash helpers.
    if (ReplayReadWhole(r, "smash piece") && index <= 9999) {
        ReplaySmashPieceShown((int)index, direction);
    }
}

void SmashActorState(uint8_t* event, int direction) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    // Initialisers in one declaration run from left to right, so the old handle is read before the
    // new one. Joining the reads as arguments of one call would lose that order.
    uint32_t old_handle = r.U32(), new_handle = r.U32();
    br_actor* actor = nullptr;
    br_model* old_model = nullptr;
    br_model* new_model = nullptr;
    // Both models are resolved whichever way playback goes, so an event with one dead model is
    // skipped in both directions. Handle 0 is passed on as a null model.
    if (ReplayReadWhole(r, "smash actor") && ResolveLive(id, &actor, "smash actor") &&
        Resolve(old_handle, &old_model, "smash actor") && Resolve(new_handle, &new_model, "smash actor")) {
        ReplaySmashActorState(actor, old_model, new_model, direction);
    }
}

void SmashFaces(uint8_t* event, int direction) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t material_handle = r.U32(), count = r.U32();
    // The writer keeps a list within the 16384-byte scratch block.
    if (count > 2047) {
        DebugPrintf("replay: smash faces event holds too many faces; skipped\n");
        return;
    }
    // Each face takes four 16-bit words, or 8 bytes. The count is checked before this so that a
    // damaged event cannot ask for a huge block: 2047 faces need 16376 bytes.
    std::vector<uint16_t> faces(4 * (size_t)count);
    for (uint16_t& word : faces) {
        word = r.U16();
    }
    br_model* model = nullptr;
    br_material* material = nullptr;
    if (ReplayReadWhole(r, "smash faces") && ResolveLive(id, &model, "smash faces") &&
        Resolve(material_handle, &material, "smash faces")) {
        ReplaySmashFaces(model, (int)count, faces.data(), material, direction);
    }
}

void SmashActorReattach(uint8_t* event, int direction) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t slot = r.U32();
    // The slot is held against the number of decal actors before it is used as an index.
    if (ReplayReadWhole(r, "smash decal") && slot < kDecal_actor_count) {
        ReplaySmashActorReattach((int)slot, direction);
    }
}

void SmashMaterial(uint8_t* event, int direction) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    uint32_t car_handle = r.U32(), old_handle = r.U32(), new_handle = r.U32();
    br_material* material = nullptr;
    tCar_spec* car = nullptr;
    br_pixelmap* old_map = nullptr;
    br_pixelmap* new_map = nullptr;
    // Only the material has to exist. The car and either map may be handle 0 and are then passed
    // on as null.
    if (ReplayReadWhole(r, "smash material") && ResolveLive(id, &material, "smash material") &&
        Resolve(car_handle, &car, "smash material") && Resolve(old_handle, &old_map, "smash material") &&
        Resolve(new_handle, &new_map, "smash material")) {
        ReplaySmashMaterial(material, car, old_map, new_map, direction);
    }
}

// A recorded throw of shrapnel: its entry by handle and its arguments whole.
void SmashShrapnel(uint8_t* event, int direction) {
    uint32_t id;
    tPipe_reader r = ReplayPayload(event, &id);
    // Sets the record's bytes aside as a reader of their own. Its length is the size of the
    // struct, so the struct's layout must stay the same as when the event was recorded.
    tPipe_reader bytes = r.Sub(sizeof(tPiped_smash_pieces));
    tPiped_smash_pieces record;
    tShrapnel_spec* shrapnel = nullptr;
    if (ReplayReadWhole(r, "smash shrapnel") && ResolveLive(id, &shrapnel, "smash shrapnel")) {
        // Copied only after the read is known to be whole, and with memcpy because the bytes in
        // the event need not be aligned for the struct.
        std::memcpy(&record, bytes.data + bytes.at, sizeof(record));
        // The throw is timed from the game clock as it stands now, not from a time in the event.
        ReplaySmashPieces(GameClockMs(), shrapnel, &record, direction);
    }
}

void ReplaySmashShrapnelEvent(uint8_t** event) { SmashShrapnel(*event, 1); }
void UnreplaySmashShrapnelEvent(uint8_t** event, uint8_t*) { SmashShrapnel(*event, -1); }
void ReplaySmashPieceShownEvent(uint8_t** event) { SmashPieceShown(*event, 1); }
void UnreplaySmashPieceShownEvent(uint8_t** event, uint8_t*) { SmashPieceShown(*event, -1); }
void ReplaySmashActorStateEvent(uint8_t** event) { SmashActorState(*event, 1); }
void UnreplaySmashActorStateEvent(uint8_t** event, uint8_t*) { SmashActorState(*event, -1); }
void ReplaySmashFacesEvent(uint8_t** event) { SmashFaces(*event, 1); }
void UnreplaySmashFacesEvent(uint8_t** event, uint8_t*) { SmashFaces(*event, -1); }
void ReplaySmashActorReattachEvent(uint8_t** event) { SmashActorReattach(*event, 1); }
void UnreplaySmashActorReattachEvent(uint8_t** event, uint8_t*) { SmashActorReattach(*event, -1); }
void ReplaySmashMaterialEvent(uint8_t** event) { SmashMaterial(*event, 1); }
void UnreplaySmashMaterialEvent(uint8_t** event, uint8_t*) { SmashMaterial(*event, -1); }

void ReplayActorTransformType(uint8_t** event) { TransformType(*event, 1); }
void UnreplayActorTransformType(uint8_t** event, uint8_t*) { TransformType(*event, 0); }
