// Grooves: reading groove lists, moving the actors each frame and when a
// body touches them, stopping and freeing them.
#include "world/grooves.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kit/actor.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/storage.h"
#include "race/race_state.h"
#include "race/race_view.h"
#include "replay/replay.h"
#include "world/track.h"
#include "world/world_lists.h"

// Animates actors from text lists: a groove is a record in one growing array that ties an actor to
// a path, a motion about its centre or a turn to the camera. In a frame the moved flags are
// cleared, touches move and hold grooves at the last groove clock, and ProcessGrooves moves the
// rest at the new one. Within a move the path runs first and leaves its result in base_position,
// from which the object motion rebuilds the matrix. Records are released in place, so an index
// outlives growth, while a pointer does not.
tGroove_spec* gGrooves = nullptr;
int gGroove_count = 0;
float gGroove_sight_distance = 0.0f;
br_actor* gGroove_proxy_actor = nullptr;

namespace {

// A br_angle counts 65536 to a full turn, so one degree is 65536 / 360 of them and 90 degrees is
// about 16384.
const float kDegrees_to_angle = 182.04444f;
// Constant grooves move only this near a camera.
const float kConstant_groove_sight = 36.0f;
// How far back a touched groove looks to tell which way it was moving (one
// physics step).
const uint32_t kDirection_step = 40;

// A keyword's place in its list is the number stored in the record, so these lists must keep the
// order of the header's enums. For lollipops and axes the place is also a matrix row: 0 x, 1 y, 2
// z.
const char* const kLollipops[] = {"xlollipop", "ylollipop", "zlollipop"};
const char* const kTimings[] = {"constant", "distance"};
const char* const kPaths[] = {"straight", "circular"};
const char* const kObjects[] = {"spin", "rock", "throb", "shear"};
const char* const kAxes[] = {"x", "y", "z"};

// The clock of the last ProcessGrooves. Touches use it, so a touched actor is held where that
// frame put it and not at a newer place.
uint32_t gPrevious_groove_clock = 0;

// These modes take their value from an animation slot and not from the clock, so they go on moving
// in a paused replay and outlive StopGroovesOfOwner.
bool SlotDriven(int mode) { return mode == kSpeed_controlled || mode == kSpeed_absolute; }
bool ReplayPaused() { return gAction_replay_playing && IsReplayPaused(); }

// Reuses the first free record, else grows the array by kGroove_array_step (0, 16, 32 and so on).
// The record comes back zeroed, which also sets both hold states to kGroove_moving. Growing frees
// the old array, so no tGroove_spec pointer may be kept across a call.
tGroove_spec* TakeGrooveRecord() {
    for (int i = 0; i < gGroove_count; i++) {
        if (gGrooves[i].owner == kGroove_free) {
            std::memset(&gGrooves[i], 0, sizeof(tGroove_spec));
            return &gGrooves[i];
        }
    }
    int grown = gGroove_count + kGroove_array_step;
    auto* array = static_cast<tGroove_spec*>(MemAllocate(sizeof(tGroove_spec) * grown, kMem_groove_spec));
    std::memset(array, 0, sizeof(tGroove_spec) * grown);
    if (gGrooves != nullptr) {
        std::memcpy(array, gGrooves, sizeof(tGroove_spec) * gGroove_count);
        // Slots refer to periods by their address inside the records, so they must be moved to the
        // new array before the old one is freed.
        MoveSlotsInside(gGrooves, sizeof(tGroove_spec) * gGroove_count, array);
        MemFree(gGrooves);
    }
    for (int i = gGroove_count; i < grown; i++) {
        array[i].owner = kGroove_free;
    }
    gGrooves = array;
    tGroove_spec* groove = &gGrooves[gGroove_count];
    gGroove_count = grown;
    std::memset(groove, 0, sizeof(tGroove_spec));
    return groove;
}

// Built at the first missing name and then shared, so several grooves may move this one actor.
br_actor* ProxyActor() {
    if (gGroove_proxy_actor == nullptr) {
        br_model* model = LoadModel("PROXY.DAT");
        if (model != nullptr) {
            BrModelAdd(model);
        }
        gGroove_proxy_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        gGroove_proxy_actor->model = model;
        if (gEffects_actor != nullptr) {
            BrActorAdd(gEffects_actor, gGroove_proxy_actor);
        }
    }
    return gGroove_proxy_actor;
}

// A centre of exactly 0,0,0 stands for the actor's own place, read from its matrix at load time.
// An actor at (0, 0, -5) with centre 0,0,0 therefore moves about (0, 0, -5).
void ReadCentre(tFile_handle file, br_actor* actor, br_vector3* centre) {
    ReadLineVector(file, centre);
    if (centre->v[0] == 0.0f && centre->v[1] == 0.0f && centre->v[2] == 0.0f) {
        for (int i = 0; i < 3; i++) {
            centre->v[i] = actor->t.t.mat.m[3][i];
        }
    }
}

// The order of reads is the order of lines in the list: centre, period, then an amplitude for each
// axis (straight) or a radius and an axis (circular). The speed mode must be known already,
// because it decides how the period line is read.
void ReadPath(tFile_handle file, tGroove_spec* g, int slot_base) {
    ReadCentre(file, g->actor, &g->path_centre);
    ReadPeriodValue(file, g->path_speed_mode, slot_base, &g->path_period);
    if (g->path == kGroove_straight) {
        ReadLineVector(file, &g->path_amplitude);
    } else {
        g->path_radius = ReadLineFloat(file);
        g->path_axis = ReadLineKeyword(file, kAxes, 3);
    }
}

// Spin and rock use one period and an axis; throb and shear have a period and a percentage for
// each of x, y and z. The centre is an offset from the actor's place, not a position in the world.
void ReadObject(tFile_handle file, tGroove_spec* g, int slot_base) {
    int mode = g->object_speed_mode;
    switch (g->object) {
    case kGroove_spin:
    case kGroove_rock:
        ReadPeriodValue(file, mode, slot_base, &g->object_periods[0]);
        ReadLineVector(file, &g->object_centre);
        g->object_axis = ReadLineKeyword(file, kAxes, 3);
        if (g->object == kGroove_rock) {
            g->rock_angle = ReadLineFloat(file);
        }
        break;
    case kGroove_throb:
    case kGroove_shear: {
        tAnim_line line;
        ReadAnimLine(file, &line);
        for (int i = 0; i < 3; i++) {
            ParsePeriodToken(file, line.Token(i), mode, slot_base, &g->object_periods[i]);
        }
        ReadLineVector(file, &g->object_centre);
        ReadLineThreePercents(file, &g->object_amplitudes.v[0], &g->object_amplitudes.v[1], &g->object_amplitudes.v[2]);
        break;
    }
    default: break;
    }
}

// The caller has already read the first line, the actor's name. A keyword of -1 for path or object
// means that its speed mode and its other lines are absent, so nothing more may be read for it.
void ReadGroove(tFile_handle file, tGroove_spec* g, const tAnim_line* actor_line, br_actor* tree, int slot_base,
                int proxy_allowed) {
    const char* name = actor_line->Token(0);
    g->actor = tree != nullptr ? FindActorByName(tree, name) : nullptr;
    if (g->actor == nullptr) {
        if (!proxy_allowed) {
            WorldListFatal(file, 65, name);
        }
        g->actor = ProxyActor();
    }
    g->lollipop = ReadLineKeyword(file, kLollipops, 3);
    g->timing = ReadLineKeyword(file, kTimings, 2);
    g->path = ReadLineKeyword(file, kPaths, 2);
    if (g->path >= 0) {
        g->path_speed_mode = ReadSpeedMode(file);
        ReadPath(file, g, slot_base);
    }
    g->object = ReadLineKeyword(file, kObjects, 4);
    if (g->object >= 0) {
        g->object_speed_mode = ReadSpeedMode(file);
        ReadObject(file, g, slot_base);
    }
    // MoveObject rebuilds the matrix from identity and takes the position from here, so a groove
    // without a path needs the loaded place kept.
    for (int i = 0; i < 3; i++) {
        g->base_position.v[i] = g->actor->t.t.mat.m[3][i];
    }
}

// The record stays in the array, so later grooves keep their indices. Slots are unbound first,
// while the periods they refer to are still whole; the bits belong to the record and are freed
// with it. The actor stays as the last move left it.
void ReleaseGroove(tGroove_spec* g) {
    UnbindSlotsInside(g, sizeof(tGroove_spec));
    for (tPeriod& p : g->object_periods) {
        if (p.bits != nullptr) {
            MemFree(p.bits);
            p.bits = nullptr;
        }
    }
    if (g->path_period.bits != nullptr) {
        MemFree(g->path_period.bits);
        g->path_period.bits = nullptr;
    }
    g->owner = kGroove_free;
}

// Places the straight path's axis at value, holding while a touch asks: a
// touched actor waits until its motion comes back past the touch (rising
// into what touched it, until the value falls below; falling, until it
// rises above).
void MoveStraightAxis(tGroove_spec* g, br_matrix34* m, int axis, float value, float before, int touched) {
    // Equal values count as rising. A piston at -1.2 that stood at -1.52 one step earlier is
    // rising, so it waits for a value below -1.2.
    if (touched) {
        g->path_hold = value;
        g->path_state = value >= before ? kGroove_wait_lower : kGroove_wait_higher;
    } else if (g->path_state == kGroove_wait_lower) {
        // The test is strict: a value equal to the touch goes on waiting. Returning here leaves
        // the matrix alone, which is what holds the actor.
        if (!(value < g->path_hold)) {
            return;
        }
        g->path_state = kGroove_moving;
    } else if (g->path_state == kGroove_wait_higher) {
        if (!(value > g->path_hold)) {
            return;
        }
        g->path_state = kGroove_moving;
    }
    // The position is set from the centre each time and never added to the last one, so no error
    // builds up over the frames.
    for (int i = 0; i < 3; i++) {
        m->m[3][i] = g->path_centre.v[i];
    }
    m->m[3][axis] = value;
}

// A straight path is worked out for each axis with an amplitude and can be held by a touch. A
// circular path ignores touches and follows the clock.
void MovePath(tGroove_spec* g, br_matrix34* m, uint32_t t, int touched) {
    if (g->path == kGroove_straight) {
        for (int axis = 0; axis < 3; axis++) {
            if (g->path_amplitude.v[axis] != 0.0f) {
                float a = g->path_amplitude.v[axis];
                float value = ModeValue(g->path_speed_mode, &g->path_period, a, t) + g->path_centre.v[axis];
                float before =
                    ModeValue(g->path_speed_mode, &g->path_period, a, t - kDirection_step) + g->path_centre.v[axis];
                MoveStraightAxis(g, m, axis, value, before, touched);
            }
        }
    } else if (g->path == kGroove_circular) {
        for (int i = 0; i < 3; i++) {
            m->m[3][i] = g->path_centre.v[i];
        }
        float period = g->path_period.value;
        // The remainder keeps turn from 0 up to 1, however long the clock has run. A period of 0
        // would divide by nothing, so the actor then stays at angle 0.
        float turn = period != 0.0f ? std::fmod((float)t, period) / period : 0.0f;
        br_angle a = (br_angle)(int64_t)(turn * 360.0f * kDegrees_to_angle);
        float r = g->path_radius, s = r * BrAngleSin(a), c = r * BrAngleCos(a);
        // The circle lies in the plane across the axis. About y with radius 2, a quarter turn
        // gives s = 2 and c = 0, so the actor stands 2 along z from the centre.
        if (g->path_axis == 0) {
            m->m[3][1] += s;
            m->m[3][2] += c;
        } else if (g->path_axis == 1) {
            m->m[3][0] += c;
            m->m[3][2] += s;
        } else {
            m->m[3][0] += s;
            m->m[3][1] += c;
        }
    }
    // Passes the place on to MoveObject, which wipes the matrix later in the same move.
    for (int i = 0; i < 3; i++) {
        g->base_position.v[i] = m->m[3][i];
    }
}

void RotateAbout(br_matrix34* m, int axis, float degrees) {
    // Going through a wide integer lets negative or large angles wrap round the turn; a float
    // outside the range of br_angle has no defined direct conversion.
    br_angle a = (br_angle)(int64_t)(degrees * kDegrees_to_angle);
    if (axis == 0) {
        BrMatrix34PostRotateX(m, a);
    } else if (axis == 1) {
        BrMatrix34PostRotateY(m, a);
    } else {
        BrMatrix34PostRotateZ(m, a);
    }
}

// Holds the angle as MoveStraightAxis holds a position: a touch keeps the value and its direction,
// and the rock goes on once its value has passed back.
void Rock(tGroove_spec* g, br_matrix34* m, uint32_t t, int touched) {
    float value = ModeValue(g->object_speed_mode, &g->object_periods[0], g->rock_angle, t);
    if (touched) {
        float before = ModeValue(g->object_speed_mode, &g->object_periods[0], g->rock_angle, t - kDirection_step);
        g->object_hold = value;
        g->object_state = value >= before ? kGroove_wait_lower : kGroove_wait_higher;
        g->current_angle = value;
    } else if (g->object_state == kGroove_moving) {
        // During an action replay a held rock is not let go here; its state is set through
        // ApplyGrooveReplayState.
        g->current_angle = value;
    } else if (!gAction_replay_playing) {
        bool passed = g->object_state == kGroove_wait_lower ? value < g->object_hold : value > g->object_hold;
        if (passed) {
            g->object_state = kGroove_moving;
            g->current_angle = value;
        }
    }
    // Runs while held too: the matrix began as identity, so skipping the turn would snap the actor
    // upright.
    RotateAbout(m, g->object_axis, g->current_angle);
}

// A shear tilts the model by a fraction of its own extent; a flat axis
// does not shear.
float ShearFactor(const tGroove_spec* g, int axis, uint32_t t) {
    const br_model* model = g->actor->model;
    float extent = model != nullptr ? model->bounds.max.v[axis] - model->bounds.min.v[axis] : 0.0f;
    // Catches a missing model, a flat axis and bounds that are the wrong way round before the
    // division. A value of 0.5 over an extent of 2 gives 0.25.
    if (!(extent > 0.0f)) {
        return 0.0f;
    }
    return ModeValue(g->object_speed_mode, &g->object_periods[axis], g->object_amplitudes.v[axis], t) / extent;
}

// The axes with an amplitude choose the shear, which takes two factors at most: x and y, else x
// and z, else y and z. With both x and y set, z is not used.
void Shear(const tGroove_spec* g, br_matrix34* m, uint32_t t) {
    const br_vector3& a = g->object_amplitudes;
    if (a.v[0] != 0.0f && a.v[1] != 0.0f) {
        BrMatrix34PostShearZ(m, ShearFactor(g, 0, t), ShearFactor(g, 1, t));
    } else if (a.v[0] != 0.0f) {
        BrMatrix34PostShearY(m, ShearFactor(g, 0, t), ShearFactor(g, 2, t));
    } else {
        BrMatrix34PostShearX(m, ShearFactor(g, 1, t), ShearFactor(g, 2, t));
    }
}

void MoveObject(tGroove_spec* g, br_matrix34* m, uint32_t t, int touched) {
    // About the object's centre, then back to its place on the path.
    BrMatrix34Identity(m);
    // The offset by minus the centre is turned or scaled with the rest, and the centre is added
    // back below. With centre (1, 0, 0), a quarter turn about z takes (-1, 0, 0) to (0, -1, 0),
    // and the origin ends at (1, -1, 0) from its place.
    for (int i = 0; i < 3; i++) {
        m->m[3][i] = -g->object_centre.v[i];
    }
    int mode = g->object_speed_mode;
    switch (g->object) {
    case kGroove_spin: RotateAbout(m, g->object_axis, ModeValue(mode, &g->object_periods[0], 360.0f, t)); break;
    case kGroove_rock: Rock(g, m, t, touched); break;
    case kGroove_throb:
        // Scales by 1 plus the value, so an axis with no amplitude keeps its size.
        BrMatrix34PostScale(m, 1.0f + ModeValue(mode, &g->object_periods[0], g->object_amplitudes.v[0], t),
                            1.0f + ModeValue(mode, &g->object_periods[1], g->object_amplitudes.v[1], t),
                            1.0f + ModeValue(mode, &g->object_periods[2], g->object_amplitudes.v[2], t));
        break;
    case kGroove_shear: Shear(g, m, t); break;
    default: break;
    }
    for (int i = 0; i < 3; i++) {
        m->m[3][i] += g->base_position.v[i] + g->object_centre.v[i];
    }
    // Must come last: it reads the finished position and replaces the three rotation rows, keeping
    // only the direction of the chosen axis.
    if (g->lollipop >= 0) {
        TurnActorToCamera(g->actor, &gCamera_to_world, g->lollipop);
    }
}

}  // namespace

void AddGrooves(tFile_handle file, int owner, br_actor* tree, int slot_base, int proxy_allowed) {
    // Without a scene (a track loaded on its own) the track's tree is searched.
    if (tree == nullptr) {
        tree = gTrack_actor;
    }
    // The callback captures nothing, so the arguments travel through the data pointer. They live
    // on this stack frame and are good only while ReadAnimList runs.
    struct tList {
        int owner;
        br_actor* tree;
        int slot_base, proxy_allowed;
    } list = {owner, tree, slot_base, proxy_allowed};
    ReadAnimList(
        file, "END OF GROOVE", "NEXT GROOVE", 63,
        [](tFile_handle f, const tAnim_line* first_line, void* data) {
            auto* l = static_cast<tList*>(data);
            tGroove_spec* groove = TakeGrooveRecord();
            groove->owner = l->owner;
            ReadGroove(f, groove, first_line, l->tree, l->slot_base, l->proxy_allowed);
        },
        &list);
}

// The groove counts as moved even when it is out of sight, so it is tested once a frame. The path
// must run before the object motion, which reads base_position.
void MoveGroove(tGroove_spec* g, uint32_t t, int touched) {
    g->moved = 1;
    int path_state = g->path_state, object_state = g->object_state;
    br_vector3 position;
    ActorPositionInWorld(&position, g->actor);
    float sight = g->timing == kGroove_constant ? kConstant_groove_sight : gGroove_sight_distance;
    if (PointIsOutOfSight(&position, sight * sight)) {
        return;
    }
    br_matrix34* m = &g->actor->t.t.mat;
    bool paused = ReplayPaused();
    // In a paused replay only slot-driven motions go on. The path and the object are tested apart,
    // so one may stop while the other runs.
    if (g->path >= 0 && !(g->flags & kGroove_stop_path) && (!paused || SlotDriven(g->path_speed_mode))) {
        MovePath(g, m, t, touched);
    }
    if ((g->object >= 0 || g->lollipop >= 0) && !(g->flags & kGroove_stop_object) &&
        (!paused || SlotDriven(g->object_speed_mode))) {
        MoveObject(g, m, t, touched);
    }
    // Only a change of hold state is sent to the replay, not each move. The groove is named by its
    // index, so g must point into gGrooves.
    if (path_state != g->path_state || object_state != g->object_state) {
        PipeGrooveTransform((int)(g - gGrooves), m, g->path_state, g->object_state, g->path_hold, g->object_hold);
    }
}

// Skips grooves that a touch has already moved this frame; moving them again at the new clock
// could undo the hold at once.
void ProcessGrooves() {
    uint32_t t = GameClockMs();
    gPrevious_groove_clock = t;
    for (int i = 0; i < gGroove_count; i++) {
        tGroove_spec* g = &gGrooves[i];
        if (g->owner != kGroove_free && !g->moved && g->actor != nullptr) {
            MoveGroove(g, t, 0);
        }
    }
}

void ResetGrooveFrameFlags() {
    for (int i = 0; i < gGroove_count; i++) {
        gGrooves[i].moved = 0;
    }
}

void OnGrooveActorTouched(br_actor* actor) {
    tGroove_spec* g = FindGrooveByActor(actor);
    // A groove already held keeps its first touch: another one would replace the hold value and
    // the direction it waits for.
    if (g == nullptr || g->path_state != kGroove_moving || g->object_state != kGroove_moving) {
        return;
    }
    MoveGroove(g, gPrevious_groove_clock, 1);
}

// A released record keeps its actor pointer, so the owner must be tested too. The result is good
// until the next AddGrooves.
tGroove_spec* FindGrooveByActor(br_actor* actor) {
    for (int i = 0; i < gGroove_count; i++) {
        if (gGrooves[i].owner != kGroove_free && gGrooves[i].actor == actor) {
            return &gGrooves[i];
        }
    }
    return nullptr;
}

// Sets bits on the first groove of the actor only, and does nothing if there is none. Values come
// from the clock or a slot, so a motion let go later jumps to its current value and does not
// resume where it stopped.
void SetGrooveFlags(br_actor* actor, uint32_t bits) {
    if (tGroove_spec* g = FindGrooveByActor(actor)) {
        g->flags |= bits;
    }
}

void ClearGrooveFlags(br_actor* actor, uint32_t bits) {
    if (tGroove_spec* g = FindGrooveByActor(actor)) {
        g->flags &= ~bits;
    }
}

void DisposeGrooves(int owner) {
    for (int i = 0; i < gGroove_count; i++) {
        if (gGrooves[i].owner == owner) {
            ReleaseGroove(&gGrooves[i]);
        }
    }
}

// One slot-driven mode is enough to keep the whole groove, including a part that runs on the
// clock.
void StopGroovesOfOwner(int owner) {
    for (int i = 0; i < gGroove_count; i++) {
        tGroove_spec* g = &gGrooves[i];
        if (g->owner == owner && !SlotDriven(g->path_speed_mode) && !SlotDriven(g->object_speed_mode)) {
            ReleaseGroove(g);
        }
    }
}

// Goes on past the first match, since several grooves may move one actor.
void KillGroovesOnActor(br_actor* actor) {
    for (int i = 0; i < gGroove_count; i++) {
        if (gGrooves[i].owner != kGroove_free && gGrooves[i].actor == actor) {
            ReleaseGroove(&gGrooves[i]);
        }
    }
}

// The hold values are restored with the states, so a later MoveGroove compares against the
// recorded touch. An index out of range is ignored.
void ApplyGrooveReplayState(int groove, const br_matrix34* matrix, int path_state, int object_state, float path_hold,
                            float object_hold) {
    if (groove < 0 || groove >= gGroove_count || gGrooves[groove].actor == nullptr) {
        return;
    }
    tGroove_spec* g = &gGrooves[groove];
    g->path_state = path_state;
    g->object_state = object_state;
    g->path_hold = path_hold;
    g->object_hold = object_hold;
    g->actor->t.t.mat = *matrix;
}

// Live records are released first, so that slots let go and bits are freed before the array goes.
// The proxy is only forgotten, not freed: it may hang in the scene's tree.
void ResetGrooves() {
    for (int i = 0; i < gGroove_count; i++) {
        if (gGrooves[i].owner != kGroove_free) {
            ReleaseGroove(&gGrooves[i]);
        }
    }
    if (gGrooves != nullptr) {
        MemFree(gGrooves);
    }
    gGrooves = nullptr;
    gGroove_count = 0;
    gGroove_proxy_actor = nullptr;
}

// Keeps the actor's position and the direction of row axis, and builds the other two rows around
// it. The actor turns about that axis only and never tilts towards the camera. The rows come out
// with length 1, so any scale is lost.
void TurnActorToCamera(br_actor* actor, const br_matrix34* camera_to_world, int axis) {
    if (actor == nullptr || axis < 0 || axis > 2) {
        return;
    }
    br_matrix34* m = &actor->t.t.mat;
    br_vector3 camera = {{camera_to_world->m[3][0], camera_to_world->m[3][1], camera_to_world->m[3][2]}};
    // The actor's matrix is relative to its parent, so the camera is brought into the parent's
    // space first. An inverse of 0 means the matrix has none, and the camera's place is then used
    // as it is.
    if (actor->parent != nullptr && gRoot_actor != nullptr) {
        br_matrix34 to_root, from_root;
        BrActorToActorMatrix34(&to_root, actor->parent, gRoot_actor);
        if (BrMatrix34Inverse(&from_root, &to_root) != 0.0f) {
            br_vector3 world = camera;
            BrMatrix34ApplyP(&camera, &world, &from_root);
        }
    }
    br_vector3 a = {{m->m[axis][0], m->m[axis][1], m->m[axis][2]}};
    br_vector3 to_camera = {{camera.v[0] - m->m[3][0], camera.v[1] - m->m[3][1], camera.v[2] - m->m[3][2]}};
    float length = BrVector3Length(&a);
    if (!(length > 2.3841858e-7f)) {
        return;
    }
    BrVector3InvScale(&a, &a, length);
    // The facing axis is z (y for a z-axis turn); the third completes a
    // right-handed frame.
    int facing = axis == 2 ? 1 : 2;
    // The three row numbers add up to 3, so this is the one left over: for axis 1 with facing 2 it
    // is 0.
    int other = 3 - axis - facing;
    br_vector3 side;
    // The order of the cross product keeps the frame right-handed: y by z gives x, but z by x
    // gives y and y by z gives x for the other two axes. Swapping it would mirror the actor.
    if (axis == 1) {
        BrVector3Cross(&side, &a, &to_camera);
    } else {
        BrVector3Cross(&side, &to_camera, &a);
    }
    float side_length = BrVector3Length(&side);
    // A camera on the axis itself gives no direction to face, so the actor keeps its last
    // rotation.
    if (!(side_length > 2.3841858e-7f)) {
        return;
    }
    BrVector3InvScale(&side, &side, side_length);
    br_vector3 face;
    if (axis == 1) {
        BrVector3Cross(&face, &side, &a);
    } else {
        BrVector3Cross(&face, &a, &side);
    }
    for (int i = 0; i < 3; i++) {
        m->m[axis][i] = a.v[i];
        m->m[other][i] = side.v[i];
        m->m[facing][i] = face.v[i];
    }
}
