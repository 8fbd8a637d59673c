// Pedestrian moves (fallbacks and remaps), move ends, turning, the physics
// modes and the head sequences.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "physics/collision_pass.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/shared_records.h"
#include "replay/replay.h"
#include "sound/sound.h"

// StartPedHeadSequence keeps a pointer to such a table and not a copy, so a sequence must stay
// alive for as long as a process may use it.
const uint8_t kPed_short_cry[] = {4, 1, 2, 1, 99};
const uint8_t kPed_looping_cry[] = {3, 1, 2, 1, 2, 0, 99};
const uint8_t kPed_calm[] = {2, 0, 99};

namespace {

// Columns of a move's row: the move to try when the actor lacks this one, the substitutes when
// bone 3 or bone 5 is lost, and the substitutes for the three move switches.
enum { kFallback, kLeg_3, kLeg_5, kSwitch_111, kSwitch_31, kSwitch_112, kColumns };
// Cells that are not moves; all are negative, so a test for >= 0 finds a real move. In the
// fallback column kNo_move ends the search quietly, while kCore and kInvalid are fatal with
// different error numbers.
enum { kNo_move = -1, kCore = -2, kInvalid = -3 };
// Covers moves 0 to 113; a higher move needs a larger table before it gets a row.
constexpr int kMove_rows = 114;

// Rows are indexed by move number. Filling them with kInvalid first makes a number that gets no
// row below, such as 7, distinguishable from one that is deliberately without substitutes.
struct tMove_table {
    int rows[kMove_rows][kColumns];
    tMove_table() {
        for (auto& row : rows) {
            for (int& c : row) {
                c = kInvalid;
            }
        }
        auto set = [this](int move, int fallback, int leg3, int leg5, int s111, int s31, int s112) {
            int* row = rows[move];
            row[kFallback] = fallback;
            row[kLeg_3] = leg3;
            row[kLeg_5] = leg5;
            row[kSwitch_111] = s111;
            row[kSwitch_31] = s31;
            row[kSwitch_112] = s112;
        };
        // Moves that give way to the switches, whichever is on, and to the given substitutes when
        // a leg is lost.
        auto ordinary = [&](int move, int fallback, int leg3, int leg5) {
            set(move, fallback, leg3, leg5, 111, 31, 112);
        };
        // Moves that neither a switch nor a lost leg changes; only a missing animation leads
        // elsewhere.
        auto itself = [&](int move, int fallback) { set(move, fallback, move, move, move, move, move); };
        ordinary(0, kCore, 5, 6);
        ordinary(1, 0, 5, 6);
        ordinary(2, 1, 5, 6);
        ordinary(3, 2, 5, 6);
        ordinary(4, 2, 5, 6);
        ordinary(5, 2, 2, 6);
        ordinary(6, 2, 2, 6);
        ordinary(10, 2, 5, 6);
        ordinary(12, 2, 5, 6);
        // Fallbacks chain: an actor without 11 tries 10, then 2, 1 and 0. Row 0 is kCore, so the
        // search cannot go further. New entries must not form a loop.
        ordinary(11, 10, 5, 6);
        ordinary(13, 10, 5, 6);
        ordinary(14, 1, 5, 6);
        // With a switch on, StartPedMove keeps these moves, since the cell is negative. With a leg
        // lost and no switch on, the move itself becomes -1 and no animation is started.
        for (int m : {20, 21, 22, 60, 61, 62, 63, 64, 70, 73}) {
            set(m, kNo_move, kNo_move, kNo_move, kNo_move, kNo_move, kNo_move);
        }
        ordinary(30, kCore, 50, 51);
        set(31, 30, 31, 31, 111, 31, 112);
        ordinary(40, kCore, 50, 51);
        ordinary(41, 40, 50, 51);
        ordinary(42, 40, 50, 51);
        ordinary(50, 52, 50, 51);
        ordinary(51, 52, 50, 51);
        ordinary(52, 40, 50, 51);
        itself(71, 72);
        itself(72, kCore);
        itself(74, kCore);
        set(80, kCore, 82, 83, 80, 80, 80);
        set(81, kCore, 84, 85, 81, 81, 81);
        set(82, 80, 82, 83, 80, 80, 80);
        set(83, 80, 82, 83, 80, 80, 80);
        set(84, 81, 84, 85, 81, 81, 81);
        set(85, 81, 84, 85, 81, 81, 81);
        for (int m : {90, 92, 96}) {
            itself(m, 91);
        }
        for (int m : {91, 94, 95}) {
            itself(m, kCore);
        }
        itself(93, 94);
        itself(97, 72);
        itself(110, 72);
        set(111, kCore, 111, 111, 111, 31, 112);
        set(112, kCore, 112, 112, 111, 31, 112);
        itself(113, 91);
    }
};

const tMove_table kMoves;

// Returned for numbers outside the table, so callers of PedMoveRow can index the result without a
// null check.
const int kInvalid_row[kColumns] = {kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid};

// actor->move is an index into the form's own list, not the number used by the move table. This
// converts it, giving -1 when the index is out of range.
int CurrentMoveNumber(const tBoner_actor* actor) {
    const tBoner_form* form = actor->personality->form;
    return actor->move >= 0 && actor->move < form->move_count ? form->moves[actor->move].number : -1;
}

// The moves whose end PedMoveFinished acts on: their end is reported.
bool EndsWithAStep(int move) {
    // This set must match the branches of PedMoveFinished. A move handled there but absent here
    // would not have its end flagged by StartPedMove, so the follow-up move would not start.
    return (move >= 2 && move <= 6) || move == 10 || move == 11 || move == 13 || (move >= 80 && move <= 85) ||
           (move >= 90 && move <= 92) || move == 96 || move == 97 || move == 113;
}

// Bit n of detached stands for bone n, so a mask of 8 means bone 3 is gone.
bool LostBone(const tBoner_actor* actor, int bone) { return (actor->detached >> bone & 1) != 0; }

// A vector of almost no length has no direction; the x axis stands in and the division by zero is
// avoided.
br_vector3 UnitOrX(br_vector3 v) {
    float length = std::sqrt(v.v[0] * v.v[0] + v.v[1] * v.v[1] + v.v[2] * v.v[2]);
    if (length < 2.38e-7f) {
        return {{1.0f, 0.0f, 0.0f}};
    }
    return {{v.v[0] / length, v.v[1] / length, v.v[2] / length}};
}

br_vector3 Cross(const br_vector3& a, const br_vector3& b) {
    return {{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
}

float Dot(const br_vector3& a, const br_vector3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }

}  // namespace

const int* PedMoveRow(int move) { return move >= 0 && move < kMove_rows ? kMoves.rows[move] : kInvalid_row; }

// When several switches are on, move_31 wins over move_111, and that over move_112. The result is
// a column of the move row, or -1 when none is on.
int PedRemapColumn() {
    if (gPed_switches.move_31) {
        return kSwitch_31;
    }
    if (gPed_switches.move_111) {
        return kSwitch_111;
    }
    return gPed_switches.move_112 ? kSwitch_112 : -1;
}

// Remaps the move for switches or lost legs, then follows the fallback column until the actor
// accepts one, and records the change for replay. A negative action leaves the pedestrian's action
// alone.
void StartPedMove(tPedestrian* pedestrian, int move, int rate, int blend, int flags, uint32_t time, int action) {
    (void)time;
    tBoner_actor* actor = pedestrian->boned_actor;
    // The old values are gathered before the action and animation change, since the replay record
    // needs both sides.
    tPiped_ped_move piped = {};
    piped.old_move = (int16_t)CurrentMoveNumber(actor);
    piped.old_rate = (float)actor->period;
    piped.frame_before = actor->frame;
    piped.position_before = pedestrian->position;
    piped.action_before = pedestrian->action;
    if (action >= 0 && move >= 0 && pedestrian->action != ePed_dead) {
        pedestrian->action = action;
    }
    if (move >= 0) {
        // A switch takes priority over a lost leg. With both bones lost the bone 3 column decides,
        // so move 40 becomes 50 and not 51.
        int column = PedRemapColumn();
        if (column >= 0) {
            move = PedMoveRow(move)[column] >= 0 ? PedMoveRow(move)[column] : move;
        } else if (LostBone(actor, 3)) {
            move = PedMoveRow(move)[kLeg_3];
        } else if (LostBone(actor, 5)) {
            move = PedMoveRow(move)[kLeg_5];
        }
    }
    // Tested after the remap: move 30 started as walking becomes 111 under move_111, and the
    // pedestrian then counts as running.
    if (move == 31 || move == 111 || move == 112) {
        pedestrian->action = ePed_running;
    }
    // Other moves cancel a run-up in progress. StartPedWalkOrRun therefore sets its run-up values
    // after calling this function.
    if (pedestrian->process != nullptr && move != 31 && move != 40 && move != 41 && move != 42 && move != 112) {
        pedestrian->process->run_up_rate = 0.0f;
    }
    // A factor of 0 leaves the rate alone. The cast drops the fraction: a rate of 100 with a
    // factor of 1.5 becomes 66.
    if (gPed_speed_factor != 0.0f) {
        rate = (int)((float)rate / gPed_speed_factor);
    }
    int tried = move;
    for (int attempt = 0;; attempt++) {
        if (tried < 0) {
            break;
        }
        // Ten tries are allowed. The longest chains in the table need five, so reaching this
        // points to a loop among the fallbacks.
        if (attempt == 10) {
            char number[16];
            std::snprintf(number, sizeof(number), "%d", move);
            FatalError(163, number, actor->personality->name);
        }
        // A result of 2 sends the search on to the fallback. The end flag is worked out for the
        // move being tried, because a fallback may differ from the requested move in whether its
        // end matters.
        if (AnimateBonedActor(actor, tried, rate, blend, flags | (EndsWithAStep(tried) ? 1 : 0), blend != 0) != 2) {
            break;
        }
        int fallback = PedMoveRow(tried)[kFallback];
        if (fallback == kCore || fallback == kInvalid) {
            char number[16];
            std::snprintf(number, sizeof(number), "%d", tried);
            if (fallback == kCore) {
                FatalError(161, number, actor->personality->name);
            }
            FatalError(162, number, actor->personality->name);
        }
        tried = fallback;
    }
    // Playback must not record itself. The new move is read back from the actor because remaps and
    // fallbacks may have changed the one asked for.
    if (!gAction_replay_playing) {
        piped.new_move = (int16_t)CurrentMoveNumber(actor);
        piped.new_rate = (float)actor->period;
        piped.report = (int16_t)flags;
        piped.blend = blend;
        piped.position_after = pedestrian->position;
        piped.action_after = pedestrian->action;
        piped.placement = actor->placement;
        PipePedMove(pedestrian, &piped);
    }
}

void SetPedMoveRate(tBoner_actor* actor, int move, int rate, int blend, int flags, uint32_t time) {
    (void)time;
    // Unlike StartPedMove, which still animates during playback, this does nothing at all then. It
    // also applies no remap or fallback.
    if (gAction_replay_playing) {
        return;
    }
    float before = (float)actor->period;
    AnimateBonedActor(actor, move, rate, blend, flags, 0);
    PipePedMoveRate(actor->owner, before, (float)actor->period);
}

void StartPedWalkOrRun(tPedestrian* pedestrian, uint32_t time, int move) {
    tBoner_actor* actor = pedestrian->boned_actor;
    // Only a figure with both legs gets the rate of 100 and the run-up; otherwise the rate is -1
    // and StartPedMove picks the substitute move.
    if (!LostBone(actor, 3) && !LostBone(actor, 5)) {
        StartPedMove(pedestrian, move, 100, 0, 0, time, ePed_running);
        if (pedestrian->process != nullptr) {
            pedestrian->process->run_up_rate = 100.0f;
            pedestrian->process->run_up_acceleration = 0.09f;
        }
    } else {
        StartPedMove(pedestrian, move, -1, 0, 0, time, ePed_running);
    }
}

// Chooses the follow-up from the move that has just ended and returns 1 if it handled one, 0 if
// the move has no follow-up or the actor no pedestrian.
int PedMoveFinished(tBoner_actor* actor) {
    tPedestrian* pedestrian = PedOfActor(actor);
    if (pedestrian == nullptr) {
        return 0;
    }
    uint32_t now = GameClockMs();
    int move = CurrentMoveNumber(actor);
    int started = 1;
    if ((move >= 2 && move <= 6) || move == 10 || move == 11) {
        tPed_process* process = pedestrian->process;
        if (process != nullptr && process->stop_sound_at_move_end && process->sound != 0 &&
            SoundIsPlaying(process->sound)) {
            StopSound(process->sound);
        }
        if (!gPed_switches.attraction) {
            // The factor of 0 asks for an immediate turn, so the walk or run that follows sets off
            // the opposite way.
            br_vector3 back = {{-actor->facing.v[0], -actor->facing.v[1], -actor->facing.v[2]}};
            TurnPedToward(pedestrian, &back, 0.0f, now);
        }
        StartPedWalkOrRun(pedestrian, now, 41);
    } else if (move == 13) {
        StartPedWalkOrRun(pedestrian, now, 40);
    } else if (move >= 80 && move <= 85) {
        if (gPed_switches.freeze || GetPedFreezeCountdown() != 0) {
            StartPedMove(pedestrian, 30, -1, 0, 0, now, ePed_walking);
        } else {
            pedestrian->action = ePed_walking;
            StartPedWalkOrRun(pedestrian, now, 41);
            pedestrian->last_alarm_time = now;
        }
    } else if (move >= 90 && move <= 92) {
        StartPedMove(pedestrian, 97, -1, 0, 1, now, ePed_impacting);
    } else if (move == 113) {
        KnockPedDown(pedestrian, now, 1.0f, 1.0f);
    } else if (move == 96 || move == 97) {
        // Last step of the chain from 90, 91 or 92 through 97: the living go to 93 with the
        // looping cry, the others to 94. Neither end is reported, so the chain stops there.
        StartPedMove(pedestrian, pedestrian->health <= 0 ? 94 : 93, -1, 0, 0, now, ePed_impacting);
        if (pedestrian->health > 0) {
            StartPedHeadSequence(pedestrian, kPed_looping_cry);
        }
    } else {
        started = 0;
    }
    if (pedestrian->process != nullptr) {
        ReleasePedCacheNode(pedestrian->process);
    }
    return started;
}

void SetPedDirection(tBoner_actor* actor, const br_vector3* facing, const br_vector3* up) {
    SetBonedActorDirection(actor, facing, up);
    tPedestrian* pedestrian = PedOfActor(actor);
    // Recorded only when the direction is set by this code: not in playback, and not while physics
    // drives the actor.
    if (!gAction_replay_playing && pedestrian != nullptr && !(actor->physics_state & kBoner_physics_drives)) {
        PipePedDirection(PedReplayId(pedestrian), facing);
    }
}

void TurnPedToward(tPedestrian* pedestrian, const br_vector3* direction, float factor, uint32_t time) {
    tPed_process* process = pedestrian->process;
    if (process == nullptr || process->node == nullptr || process->node->current == nullptr) {
        return;
    }
    const br_vector3 up = {{0.0f, 1.0f, 0.0f}};
    const br_vector3& normal = process->node->current->normal;
    // Lays the wanted direction onto the ground plane. For direction (1, 0, 0) and normal (-0.6,
    // 0.8, 0) the result is (0.8, 0.6, 0), pointing up the slope. A vertical direction gives a
    // zero vector, which UnitOrX turns into the x axis.
    br_vector3 target = UnitOrX(Cross(normal, Cross(*direction, up)));
    process->requested_facing = target;
    // A turn already heading within about 18 degrees of the target goes on undisturbed instead of
    // starting over. This comes before the factor test, so it holds for immediate turns too.
    if (process->turn_start_time != 0 && Dot(target, process->turn_target) > 0.95f) {
        return;
    }
    tBoner_actor* actor = pedestrian->boned_actor;
    if (factor == 0.0f) {
        process->turn_start_time = 0;
        SetPedDirection(actor, &target, &normal);
        return;
    }
    float speed = std::sqrt(actor->velocity.v[0] * actor->velocity.v[0] + actor->velocity.v[2] * actor->velocity.v[2]);
    // A figure standing still takes the longest turn.
    float seconds = 0.5f;
    if (speed > 0.0f) {
        // Faster figures turn sooner, with half a second as the limit. Factor 1, period 30 and
        // speed 4 give 0.25 seconds, so the turn ends 250 ms after it starts.
        float wanted = factor * (float)actor->period / (30.0f * speed);
        seconds = wanted < 0.5f ? wanted : 0.5f;
    }
    process->turn_start = actor->facing;
    process->turn_target = target;
    // A start time of 0 means that no turn is running, so a clock value of 0 is stored as 1.
    process->turn_start_time = time != 0 ? time : 1;
    process->turn_end_time = process->turn_start_time + (uint32_t)(seconds * 1000.0f);
}

void SetPedPhysicsMode(tPedestrian* pedestrian, int mode, uint32_t time) {
    tBoner_actor* actor = pedestrian->boned_actor;
    // Read before SetBonedActorPhysics changes them; the wake-up test and the replay record depend
    // on the old values.
    uint32_t state_before = actor->physics_state;
    int body_before = actor->body;
    int before = state_before & kBoner_physics_drives ? 5 : 0;
    SetBonedActorPhysics(actor, mode, mode == 1 ? (int)time : 0);
    tCollision_object* body = PedBody(actor);
    SetPedBodyCollisionByMode(body);
    // Handed over, the body is woken: left resting, the physics would not
    // move it and would find it at rest in the same step.
    if (body != nullptr && !(state_before & kBoner_physics_drives) && (actor->physics_state & kBoner_physics_drives)) {
        PRAXSetTreeAtRest(body, 0);
    }
    // Only bit 4 counts, the difference between driven and not driven. From 0 to mode 5, or from 5
    // to mode 1, is a change; from 0 to mode 1 is not. The sequence number advances during
    // playback as well, though nothing is recorded then.
    if (((before ^ mode) & 4) != 0) {
        if (!gAction_replay_playing) {
            tPiped_ped_state state = {};
            state.articulate_backwards = state.articulate_forwards = -1;
            state.physics_before = (int8_t)state_before;
            state.physics_after = (int8_t)actor->physics_state;
            state.set_backwards = state.set_forwards = -1;
            state.body_before = (int8_t)body_before;
            state.body_after = actor->body;
            state.facing = actor->facing;
            state.up = actor->up;
            state.placement = actor->placement;
            PipePedState(pedestrian, &state);
        }
        pedestrian->sequence++;
    }
}

// Restarts from the first entry even if the same sequence is running. A pedestrian without a
// process is left unchanged.
void StartPedHeadSequence(tPedestrian* pedestrian, const uint8_t* sequence) {
    if (pedestrian->process != nullptr) {
        pedestrian->process->sequence = sequence;
        pedestrian->process->sequence_position = 0;
        pedestrian->process->sequence_time = 0;
    }
}
