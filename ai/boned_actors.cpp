// Boned actors: moves started, queued and blended, time turned into frames,
// frames into bone matrices, facing and placing on the ground.
#include <cmath>
#include <cstring>

#include "ai/skeleton_internal.h"
#include "kit/diag.h"
#include "kit/kit_memory.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "platform/vectors.h"
#include "race/race_events.h"
#include "replay/replay.h"

using namespace skeleton;

namespace skeleton {

// The form holds what figures of one build share (bones, moves, actor sets); the personality adds
// its own parts and move settings on top.
tBoner_form* FormOf(const tBoner_actor* actor) { return actor->personality->form; }

// Null while no move has been started (move is -1), so callers test for null before they read
// frames.
tBoner_move* CurrentMove(const tBoner_actor* actor) {
    return actor->move >= 0 ? FormOf(actor)->moves[actor->move].move : nullptr;
}

bool PhysicsDrives(const tBoner_actor* actor) { return (actor->physics_state & kBoner_physics_drives) != 0; }

}  // namespace skeleton

namespace {

const uint8_t kZero_angles[3] = {0, 0, 0};
// Has two uses. On a move number it restarts the move even if it is already playing; on a blend
// value it asks for a settling transition. It must be masked off before either number is used.
constexpr int kRestart_bit = 1 << 30;

br_vector3 Position(const br_matrix34* m) { return {{m->m[3][0], m->m[3][1], m->m[3][2]}}; }

void SetPosition(br_matrix34* m, const br_vector3& p) {
    for (int i = 0; i < 3; i++) {
        m->m[3][i] = p.v[i];
    }
}

bool ReplayBackwards() { return gAction_replay_playing && GetReplayRate() < 0.0f; }

// The personality's settings run parallel to the form's move list, so one index serves both. Null
// while no move is set.
const tBoner_move_setting* Setting(const tBoner_actor* actor) {
    return actor->move >= 0 ? &actor->personality->move_settings[actor->move] : nullptr;
}

const uint8_t* FrameAngles(const tBoner_move* move, int frame, int bone) {
    // A move loaded for a form of fewer bones poses the others at angle 0.
    return bone < move->angle_bones ? &move->frames[frame].angles[3 * bone] : kZero_angles;
}

// One bit for each bone in the detached mask. A negative bone, such as the missing parent of a
// root, counts as attached.
bool BoneDetached(const tBoner_actor* actor, int bone) { return bone >= 0 && (actor->detached >> bone & 1u) != 0; }

// A limb from its three angles: the rotation followed by the placement, at
// the parent's joint point less its own turned.
void PoseLimb(tBoner_actor* actor, int bone, const uint8_t angles[3]) {
    const tBoner_form* form = FormOf(actor);
    const tBoner_part* part = &actor->personality->parts[bone];
    // The angles are relative to the figure's placement, not to the parent limb; the parent gives
    // only the joint's position. Its matrix is read as it stands, so a parent must be posed before
    // its children.
    int parent = form->bones[bone].parent;
    br_matrix34 r, m;
    AngleRotation(&r, angles);
    BrMatrix34Mul(&m, &r, &actor->placement);
    br_vector3 at, own;
    BrMatrix34ApplyP(&at, &part->parent_joint_point, GetBonedActorBoneMatrix(actor, parent >= 0 ? parent : 0));
    BrMatrix34ApplyV(&own, &part->own_joint_point, &m);
    BrVector3Sub(&at, &at, &own);
    SetPosition(&m, at);
    *GetBonedActorBoneMatrix(actor, bone) = m;
}

// The factor is read through its pointer at each call, so a change to it acts from the next limb
// posed.
bool PoseHookOn() {
    const tBoner_callbacks& c = gBoner_callbacks;
    return c.pose_limb != nullptr && c.pose_factor != nullptr && *c.pose_factor != 0.0f;
}

// A simple actor has a single matrix that answers for every bone index, so posing its limbs would
// overwrite its root.
bool LimbsPosable(const tBoner_actor* actor) { return actor->actor_set >= 0 || actor->override != nullptr; }

// Records what a blend needs: for each angle the start value and the change to frame 0 of the new
// move, the root's speed on both sides, and the rate at which progress runs from 0 to 1. The actor
// must already have its new move and period; the old ones come in as arguments.
void FillTransition(tBoner_actor* actor, tBoner_transition* t, const tBoner_move* old_move, int old_frame,
                    int old_period, int blend) {
    const tBoner_form* form = FormOf(actor);
    const tBoner_move* move = CurrentMove(actor);
    // Clears progress and leaves both speeds at 0, which is what stationary moves and stopped
    // periods keep.
    std::memset(t, 0, sizeof(*t));
    t->old_facing = old_move->facing;
    if (!old_move->stationary && old_period != 0 && old_move->frame_count != 0) {
        BrVector3InvScale(&t->old_speed, &old_move->facing, (br_scalar)(old_move->frame_count * old_period));
    }
    // The travel of the whole move spread over its duration: a travel of 2 over 20 frames of
    // period 40 gives 2 / 800 = 0.0025 per time unit.
    if (!move->stationary && actor->period != 0 && move->frame_count != 0) {
        BrVector3InvScale(&t->new_speed, &move->travel, (br_scalar)(move->frame_count * actor->period));
    }
    int total = 0;
    for (int b = 0; b < form->bone_count; b++) {
        uint8_t from[3], to[3];
        // The root's rotation comes from a frame matrix, so it is turned into angles first and can
        // then be blended like a limb's.
        if (b == 0) {
            br_matrix34 m;
            FrameRootMatrix(&m, old_move, old_frame);
            RotationAngles(from, &m);
            FrameRootMatrix(&m, move, 0);
            RotationAngles(to, &m);
        } else {
            std::memcpy(from, FrameAngles(old_move, old_frame, b), 3);
            std::memcpy(to, FrameAngles(move, 0, b), 3);
        }
        for (int i = 0; i < 3; i++) {
            t->start[b][i] = from[i];
            // The byte difference wraps, so the change is the short way round. From 250 to 10 the
            // difference is -240, which wraps to 16; halfway the angle is 250 + 8 = 258, stored as
            // 2.
            t->change[b][i] = (int8_t)(uint8_t)(to[i] - from[i]);
            // The root is left out of the total, so a change of root rotation alone gives a total
            // of 0 and no blend.
            if (b > 0) {
                total += std::abs(t->change[b][i]);
            }
        }
    }
    t->settle = (blend & kRestart_bit) != 0;
    // The blend's length grows with the mean change per angle. With 10 bones and a total of 960
    // the mean is 960 / 30 = 32; a blend value of 400 then gives 32 * 400 / 64 = 200 time units, a
    // rate of 0.005.
    br_scalar per =
        ((br_scalar)total / (br_scalar)(form->bone_count * 3)) * (br_scalar)(blend & ~kRestart_bit) * 0.015625f;
    t->rate = per > 0.0f ? 1.0f / per : 0.0f;
}

// A rate of 0 or more is the frame period itself, with 0 stopping the move. A negative rate
// multiplies the move's own period: -2 with a frame period of 40 gives 80.
int PeriodFor(int rate, const tBoner_move* move) {
    if (rate >= 0) {
        return rate;
    }
    return move != nullptr ? (int)((br_scalar)move->frame_period * (br_scalar)-rate) : 0;
}

// One step of a running transition: 1 while it runs, 0 when it ended.
int StepTransition(tBoner_actor* actor, br_scalar elapsed) {
    tBoner_transition* t = actor->transition;
    t->progress += t->rate * elapsed;
    if (t->progress >= 1.0f) {
        t->progress = 1.0f;
        // A rate of 0 marks the pool slot as free, so settle is read before the actor lets go of
        // it.
        t->rate = 0.0f;
        bool settle = t->settle != 0;
        actor->transition = nullptr;
        // A settling blend left the root alone while it ran. The placement is now worked out from
        // that root, so the pose that follows does not make it jump.
        if (settle) {
            SetPlacementFromRoot(actor);
        }
        PoseBonedActor(actor, 0, 0);
        return 0;
    }
    const tBoner_form* form = FormOf(actor);
    uint8_t angles[kBoner_max_bones][3];
    for (int b = 0; b < form->bone_count; b++) {
        for (int i = 0; i < 3; i++) {
            angles[b][i] = (uint8_t)(int)((br_scalar)t->start[b][i] + t->progress * (br_scalar)t->change[b][i]);
        }
    }
    // The root is moved only when neither physics nor a settling blend holds it. Its position is
    // saved first because the matrix product overwrites the whole matrix.
    if (!PhysicsDrives(actor) && !t->settle) {
        br_matrix34* root = GetBonedActorMatrix(actor);
        br_vector3 p = Position(root), speed, step;
        br_matrix34 r;
        AngleRotation(&r, angles[0]);
        BrMatrix34Mul(root, &r, &actor->placement);
        for (int i = 0; i < 3; i++) {
            // The speed fades from the old move's to the new one's: at progress 0.25 it is three
            // quarters old and one quarter new, times the elapsed time.
            speed.v[i] = elapsed * ((1.0f - t->progress) * t->old_speed.v[i] + t->progress * t->new_speed.v[i]);
        }
        BrMatrix34ApplyV(&step, &speed, &actor->step_direction);
        BrVector3Add(&p, &p, &step);
        SetPosition(root, p);
    }
    if (LimbsPosable(actor)) {
        for (int b = 1; b < form->bone_count; b++) {
            if (!BoneDetached(actor, b)) {
                PoseLimb(actor, b, angles[b]);
            }
        }
    }
    return 1;
}

// Only moves whose ground setting is 0 are put on the ground. The clearance is the height of the
// root above it.
void PlaceOnGround(tBoner_actor* actor) {
    const tBoner_move_setting* setting = Setting(actor);
    if (setting == nullptr || setting->ground != 0) {
        return;
    }
    br_matrix34* root = GetBonedActorMatrix(actor);
    br_vector3 p = Position(root);
    root->m[3][1] = gRace_events.find_ground_height_near(&p) + setting->clearance;
}

}  // namespace

tBoner_actor* CreateBonedActor(const char* personality_name, const br_matrix34* matrix) {
    tBoner_personality* personality = GetBonerPersonality(personality_name);
    tBoner_actor* actor = AllocateArray<tBoner_actor>(1, kBoner_mem_type_char_instance);
    actor->personality = personality;
    // 0 is a valid index for sets, bodies and moves, so -1 stands for none. Until it gets an actor
    // set, the actor lives in simple_matrix alone.
    actor->actor_set = -1;
    actor->body = -1;
    actor->spare_set = -1;
    actor->move = -1;
    actor->queued_move = -1;
    actor->simple_matrix = *matrix;
    BrMatrix34Identity(&actor->step_direction);
    BrMatrix34Identity(&actor->placement);
    return actor;
}

void FreeBonedActor(tBoner_actor* actor) {
    if (actor == nullptr) {
        return;
    }
    // Its pooled bodies and bone actors would keep pointing at it.
    LeaveBonedActorPhysics(actor);
    MakeBonedActorSimple(actor);
    // The transition belongs to a shared pool; without this its slot would keep a non-zero rate
    // and stay taken after the actor is gone.
    CancelBonedActorTransition(actor);
    if (actor->stored_pose != nullptr) {
        actor->stored_pose[0].m[0][0] = 0.0f;
    }
    BrMemFree(actor);
}

// Starts, queues or retimes a move. Returns 0 when a move was started from its first frame, 1 when
// only the rate, queue or flags changed, and 2 when the form has no such move. A negative move
// changes the rate only; a negative blend waits for the running move to end, or starts at once
// without a blend if none runs.
int AnimateBonedActor(tBoner_actor* actor, int move, int rate, int blend, int report, int allow_transition) {
    tBoner_form* form = FormOf(actor);
    bool running = actor->move >= 0;
    bool restart = move >= 0 && (move & kRestart_bit) != 0;
    int number = move >= 0 ? move & ~kRestart_bit : move;
    if (number < 0) {
        // Only the rate changes.
        if (running) {
            int period = PeriodFor(rate, CurrentMove(actor));
            if (blend < 0) {
                actor->queued_period = (int16_t)period;
            } else {
                actor->period = (int16_t)period;
            }
        }
        return 1;
    }
    int index = FindBonerMoveIndex(form, number);
    if (index < 0) {
        return 2;
    }
    if (blend < 0 && running) {
        actor->queued_move = (int8_t)index;
        // Flag 4 holds the report request of the queued move and flag 2 that of the running one,
        // so queueing does not disturb the current request.
        actor->flags = (uint8_t)((actor->flags & ~4) | (report ? 4 : 0));
        actor->queued_period = (int16_t)PeriodFor(rate, CurrentMove(actor));
        return 1;
    }
    // Taken before the fields below are overwritten, since the blend starts from the old move's
    // frame and period.
    const tBoner_move* old_move = CurrentMove(actor);
    int old_frame = actor->frame, old_period = actor->period;
    bool same = running && index == actor->move && !restart;
    actor->move = (int8_t)index;
    actor->flags = (uint8_t)((actor->flags & ~2) | (report ? 2 : 0));
    actor->queued_move = -1;
    actor->period = (int16_t)PeriodFor(rate, CurrentMove(actor));
    // The move already playing keeps its frame and any running blend, but has taken the new rate
    // and report flag and lost its queued move.
    if (same) {
        return 1;
    }
    actor->frame = 0;
    actor->fraction = 0.0f;
    // 0 means no time measured yet; UpdateBonedActor then shows the first frame and starts the
    // clock from there.
    actor->last_time = 0;
    // Frees the actor's own slot before the search below, so that a blend cut short can be
    // followed by another even when the rest of the pool is busy.
    CancelBonedActorTransition(actor);
    // A move of no frames has no angles to blend from or to.
    if (blend > 0 && old_move != nullptr && allow_transition && old_move->frame_count > 0 &&
        CurrentMove(actor)->frame_count > 0) {
        for (tBoner_transition& t : gBoner_transitions) {
            // The first free slot is used. If none is free, the new move simply starts without a
            // blend.
            if (t.rate == 0.0f) {
                FillTransition(actor, &t, old_move, old_frame, old_period, blend);
                // Nothing to cover: the blend ends at once.
                if (t.rate != 0.0f) {
                    actor->transition = &t;
                }
                break;
            }
        }
    }
    if (!gBoner_keep_placement) {
        PlaceOnGround(actor);
        PoseBonedActor(actor, 0, 0);
    } else {
        // Keeps the root where it is: the placement is derived from it for the new frame 0, and
        // mode 3 then poses the limbs only.
        SetPlacementFromRoot(actor);
        PoseBonedActor(actor, 3, 0);
    }
    return 0;
}

// Brings the actor to the given time. Returns the number of frames moved, negative when going
// back, 1 while a blend runs, or 0 when nothing advanced.
int UpdateBonedActor(tBoner_actor* actor, int32_t time) {
    tBoner_move* move = CurrentMove(actor);
    if (move == nullptr || move->frame_count == 0) {
        return 0;
    }
    // The bone bodies are driven by physics here, so playing frames would work against them.
    if (PhysicsDrives(actor) && (actor->physics_state & kBoner_boned_in_physics) && actor->override == nullptr) {
        return 0;
    }
    if (actor->transition != nullptr) {
        // Right after the start there is no last time to measure from: the
        // blend would end at its first step.
        int32_t elapsed = actor->last_time != 0 ? time - actor->last_time : 0;
        int result = StepTransition(actor, (br_scalar)elapsed);
        if (result != 0) {
            actor->last_time = time;
            return result;
        }
        // Sets the clock one period back, so the move advances by one frame in the same call that
        // ends the blend.
        actor->last_time = time - actor->period;
    }
    if (actor->period == 0) {
        actor->velocity = {};
        return 0;
    }
    if (actor->last_time == 0) {
        PoseBonedActor(actor, 0, 0);
        actor->last_time = time;
        return 0;
    }
    br_scalar d = (br_scalar)(time - actor->last_time) / (br_scalar)actor->period;
    // Limits one update to ten frames either way, so a long gap in time does not run through
    // hundreds of poses.
    d = d < -10.0f ? -10.0f : (d > 10.0f ? 10.0f : d);
    // At frame 3, fraction 0.5 and period 40, 60 time units give d = 1.5 and x = 5.0: two frames
    // forward, fraction 0. Taking the floor keeps the fraction from 0 up to 1 when time runs back
    // too: x = -0.5 gives frame -1 and fraction 0.5.
    br_scalar x = d + actor->fraction + (br_scalar)actor->frame;
    br_scalar whole = std::floor(x);
    actor->fraction = x - whole;
    int n = (int)whole - actor->frame;
    br_vector3 before = Position(GetBonedActorMatrix(actor));
    bool play_once = (move->move_flags & 1) != 0;
    for (int k = 0; k < -n; k++) {
        // Going back, a frame's root step is applied before the count drops, the mirror of the
        // forward loop, which counts first. Frames passed over use mode 2, which moves the root
        // only; the last one is posed in full.
        PoseBonedActor(actor, k < -n - 1 ? 2 : 0, 1);
        actor->frame--;
        if (actor->frame < 0) {
            if (play_once) {
                actor->frame = 0;
                PoseBonedActor(actor, 3, 1);
                break;
            }
            actor->frame = (int16_t)(move->frame_count - 1);
        }
    }
    for (int k = 1; k <= n; k++) {
        actor->frame++;
        if (actor->frame >= move->frame_count) {
            // A replay neither reports the end of a move nor starts the queued one; it holds the
            // last frame or wraps round.
            if (gAction_replay_playing) {
                if (play_once) {
                    actor->frame = (int16_t)(move->frame_count - 1);
                    break;
                }
                actor->frame = 0;
            } else {
                // Holds the last frame while the callback and the queue are asked, so that a blend
                // started by either begins from a valid frame.
                actor->frame = (int16_t)(move->frame_count - 1);
                int started = 0;
                if (actor->flags & 2) {
                    // Cleared before the call, because the callback may start a move that sets the
                    // flag again for itself.
                    actor->flags &= (uint8_t)~2;
                    started = gBoner_callbacks.move_finished != nullptr ? gBoner_callbacks.move_finished(actor) : 0;
                }
                if (!started && actor->queued_move >= 0) {
                    // AnimateBonedActor takes move numbers, not list indices. The queued period is
                    // passed as the rate and, not being negative, is used as it is.
                    int number = FormOf(actor)->moves[actor->queued_move].number;
                    AnimateBonedActor(actor, number, actor->queued_period, 0, (actor->flags & 4) != 0, 1);
                    started = 1;
                }
                if (started) {
                    PoseBonedActor(actor, 0, 0);
                    break;
                }
                actor->frame = 0;
            }
        }
        PoseBonedActor(actor, k < n ? 2 : 0, 1);
    }
    if (n != 0) {
        br_vector3 after = Position(GetBonedActorMatrix(actor));
        BrVector3Sub(&after, &after, &before);
        // The period is scaled by 0.001, so 0.4 units covered in two frames of period 40 give 0.4
        // / 0.08 = 5. With no frame moved, the last velocity stands.
        BrVector3InvScale(&actor->velocity, &after, (br_scalar)n * (br_scalar)actor->period * 0.001f);
    }
    actor->last_time = time;
    return n;
}

// Mode 0 poses root and limbs, 1 the root only, 2 only the root's position, and 3 the limbs only.
// With root_motion the frame's own step is added to the position; without it the root stays in
// place.
void PoseBonedActor(tBoner_actor* actor, int mode, int root_motion) {
    tBoner_move* move = CurrentMove(actor);
    if (move == nullptr || move->frame_count == 0) {
        return;
    }
    const tBoner_form* form = FormOf(actor);
    int frame = actor->frame;
    actor->flags &= (uint8_t)~1;
    if (mode != 3 && !PhysicsDrives(actor)) {
        br_matrix34* root = GetBonedActorMatrix(actor);
        br_vector3 p = Position(root);
        if (mode != 2) {
            br_matrix34 f;
            FrameRootMatrix(&f, move, frame);
            BrMatrix34Mul(root, &f, &actor->placement);
        }
        if (!root_motion || gBoner_root_motion_off) {
            SetPosition(root, p);
        } else {
            br_vector3 step, turned;
            BrVector3Scale(&step, &move->frames[frame].root_step, Setting(actor)->speed);
            BrMatrix34ApplyV(&turned, &step, &actor->step_direction);
            // A replay running backwards takes off the steps that forward play added.
            if (ReplayBackwards()) {
                BrVector3Negate(&turned, &turned);
            }
            BrVector3Add(&p, &p, &turned);
            SetPosition(root, p);
        }
    }
    if (mode == 1 || mode == 2 || !LimbsPosable(actor)) {
        return;
    }
    for (int b = 1; b < form->bone_count; b++) {
        // A limb whose parent has come off is skipped too, as it would otherwise be hung on the
        // loose parent's joint.
        if (BoneDetached(actor, b) || BoneDetached(actor, form->bones[b].parent)) {
            continue;
        }
        const uint8_t* angles = FrameAngles(move, frame, b);
        uint8_t changed[3];
        if (PoseHookOn()) {
            // The angles belong to the move, which other actors may be playing, so the hook gets a
            // copy to change.
            std::memcpy(changed, angles, sizeof(changed));
            gBoner_callbacks.pose_limb(actor, changed);
            angles = changed;
        }
        PoseLimb(actor, b, angles);
    }
}

// Turns the figure so that its move's own facing points along the wanted one, upright along up. A
// null facing reuses the stored directions, which lets the placement follow a changed move or a
// running blend; the limbs are then not posed again.
void SetBonedActorDirection(tBoner_actor* actor, const br_vector3* facing, const br_vector3* up) {
    tBoner_move* move = CurrentMove(actor);
    if (move == nullptr || (PhysicsDrives(actor) && !gAction_replay_playing)) {
        return;
    }
    if (facing != nullptr) {
        actor->facing = UnitOrX(*facing);
        actor->up = up != nullptr ? *up : br_vector3{{0.0f, 1.0f, 0.0f}};
    }
    br_vector3 u = UnitOrX(actor->up), f = UnitOrX(actor->facing), m = move->facing;
    if (actor->transition != nullptr) {
        br_scalar p = actor->transition->progress;
        for (int i = 0; i < 3; i++) {
            m.v[i] = (1.0f - p) * actor->transition->old_facing.v[i] + p * move->facing.v[i];
        }
        m = UnitOrX(m);
    }
    br_vector3 a, b, along;
    // Both facings are flattened onto the plane across up: a from the wanted direction, b from the
    // move. The turn about up is the one from b to a.
    BrVector3Scale(&along, &u, BrVector3Dot(&f, &u));
    BrVector3Sub(&a, &f, &along);
    a = UnitOrX(a);
    BrVector3Scale(&along, &u, BrVector3Dot(&m, &u));
    BrVector3Sub(&b, &m, &along);
    b = UnitOrX(b);
    br_vector3 axis;
    CrossOrPerpendicular(&axis, &b, &a);
    br_matrix34 turn, tilt, pitch, placement;
    AxisRotation(&turn, UnitOrX(axis), BrVector3Dot(&a, &b));
    // This axis is the cross product of the y axis and up, and up's y part is the cosine between
    // them, so the tilt carries y onto up. It is applied before the turn.
    AxisRotation(&tilt, UnitOrX({{u.v[2], 0.0f, -u.v[0]}}), u.v[1]);
    BrMatrix34Mul(&placement, &tilt, &turn);
    CrossOrPerpendicular(&axis, &a, &f);
    AxisRotation(&pitch, UnitOrX(axis), BrVector3Dot(&a, &f));
    // Root steps also follow the slope of the facing, while the body keeps to up; hence the pitch
    // is in step_direction and not in the placement.
    BrMatrix34Mul(&actor->step_direction, &placement, &pitch);
    br_matrix34* root = GetBonedActorMatrix(actor);
    br_vector3 p = Position(root);
    br_matrix34 inverse, relative, turned;
    // Taking the old placement off the root leaves the frame's own rotation, to which the new
    // placement is applied. This must come before actor->placement is replaced.
    BrMatrix34LPInverse(&inverse, &actor->placement);
    BrMatrix34Mul(&relative, root, &inverse);
    BrMatrix34Mul(&turned, &relative, &placement);
    SetPosition(&turned, p);
    // Normalising keeps rounding errors from building up in the root, which is multiplied anew at
    // each call.
    BrMatrix34LPNormalise(root, &turned);
    actor->placement = placement;
    if (facing != nullptr) {
        PoseBonedActor(actor, 3, 0);
    }
}

// Height mode 0 replaces the given height with the ground's plus the clearance, 1 adds the
// clearance to the given height, and other values take it as it is.
void SetBonedActorPosition(tBoner_actor* actor, const br_vector3* position, int height_mode) {
    if (PhysicsDrives(actor) && !gAction_replay_playing) {
        return;
    }
    br_vector3 p = *position;
    const tBoner_move_setting* setting = Setting(actor);
    br_scalar clearance = setting != nullptr ? setting->clearance : 0.0f;
    if (height_mode == 0) {
        p.v[1] = gRace_events.find_ground_height_near(&p) + clearance;
    } else if (height_mode == 1) {
        p.v[1] += clearance;
    }
    tBoner_move* move = CurrentMove(actor);
    if (move != nullptr && !move->stationary && !gAction_replay_playing) {
        br_vector3 sum = {};
        for (int f = 1; f <= actor->frame && f < move->frame_count; f++) {
            for (int i = 0; i < 3; i++) {
                // On the closed axes the given position stands for the start of the move, so the
                // steps up to the current frame are added again. With closed_axes 2 only y is
                // summed: three frames of 0.1 at speed 1 raise the root by 0.3.
                if (move->closed_axes >> i & 1) {
                    sum.v[i] += move->frames[f].root_step.v[i];
                }
            }
        }
        BrVector3Scale(&sum, &sum, setting->speed);
        BrVector3Add(&p, &p, &sum);
    }
    br_matrix34* root = GetBonedActorMatrix(actor);
    SetPosition(root, p);
    // The simple body and its actor hold matrices of their own, which would stay at the old place.
    if ((actor->physics_state & kBoner_simple_in_physics) && actor->body >= 0) {
        tCollision_object* body = FormOf(actor)->simple_bodies[actor->body].body;
        if (body->actor != nullptr) {
            body->actor->t.t.mat = *root;
        }
        body->matrix = *root;
    }
}

br_matrix34* GetBonedActorMatrix(tBoner_actor* actor) { return GetBonedActorBoneMatrix(actor, 0); }

// Gives the live matrix, so writing through it moves the bone. Without an actor set each index
// leads to the simple matrix; otherwise an override array goes before the set's actors. The bone
// is not checked against the form.
br_matrix34* GetBonedActorBoneMatrix(tBoner_actor* actor, int bone) {
    if (actor->actor_set < 0) {
        return &actor->simple_matrix;
    }
    if (actor->override != nullptr) {
        return &actor->override[bone];
    }
    return &FormOf(actor)->actor_sets[actor->actor_set].actors[bone]->t.t.mat;
}

br_actor* GetBonedActorRoot(tBoner_actor* actor) {
    return actor->actor_set >= 0 ? FormOf(actor)->actor_sets[actor->actor_set].actors[0] : nullptr;
}

// Null for a simple actor or a bone outside the form, so callers can ask without checking first.
br_model* GetBoneModel(tBoner_actor* actor, int bone) {
    if (actor->actor_set < 0 || bone < 0 || bone >= FormOf(actor)->bone_count) {
        return nullptr;
    }
    return FormOf(actor)->actor_sets[actor->actor_set].actors[bone]->model;
}

int GetBonedActorVariant(tBoner_actor* actor) { return actor->variant; }

br_scalar GetClearance(tBoner_actor* actor, int move_index) {
    if (move_index < 0 || move_index >= FormOf(actor)->move_count) {
        BrFailure("MoveNum out of range in GetClearance()");
        return 0.0f;
    }
    return actor->personality->move_settings[move_index].clearance;
}

// The root is the frame's matrix times the placement, so the placement is the frame's inverse
// times the root. Its position is cleared because a placement carries rotation only.
void SetPlacementFromRoot(tBoner_actor* actor) {
    tBoner_move* move = CurrentMove(actor);
    if (move == nullptr || move->frame_count == 0) {
        return;
    }
    br_matrix34 f, inverse;
    FrameRootMatrix(&f, move, actor->frame);
    BrMatrix34LPInverse(&inverse, &f);
    BrMatrix34Mul(&actor->placement, &inverse, GetBonedActorMatrix(actor));
    SetPosition(&actor->placement, {});
}

void CancelBonedActorTransition(tBoner_actor* actor) {
    if (actor->transition != nullptr) {
        // The zero rate gives the slot back to the pool. The pose stays as the last step left it.
        actor->transition->rate = 0.0f;
        actor->transition = nullptr;
    }
}

// These switches act on all actors and are not counted: a single On undoes several Offs, so nested
// users must take care.
void BonerRootMotionOff() { gBoner_root_motion_off = 1; }
void BonerRootMotionOn() { gBoner_root_motion_off = 0; }
void BonerKeepPlacementOn() { gBoner_keep_placement = 1; }
void BonerKeepPlacementOff() { gBoner_keep_placement = 0; }
