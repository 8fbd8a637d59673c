// The pedestrians' frame: waking and sleeping by the camera, the
// processing records, walking on the ground, turning, steering and alarms.
#include <cmath>
#include <cstring>

#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "race/race_events.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/effects.h"

// Runs the pedestrians' frame. ProcessPedestrians sets the active flags by distance from the
// camera, puts to sleep those left inactive, articulates the others, links them into
// gPed_active_list with a record from TakePedProcess, and last calls ProcessActive for each. A
// record can be handed to another pedestrian, so it counts as one's own only while its owner
// points back. Random draws run inside a tPed_draws, which keeps them apart from the game's
// sequence. While a replay plays, waking, walking and steering are skipped and only the pose
// advances.
tPed_process gPed_processes[kPed_process_count];
tPedestrian* gPed_active_list = nullptr;
int gPed_active_count = 0;
int gPed_force_wake = 0;
int gPed_killed_count = 0;
int gPed_target_count = 0;
float gPed_speed_factor = 1.0f;
float gPed_gravity_factor = 1.0f;
uint32_t gPed_random_state = 1;

namespace {
int gPed_draws_depth = 0;
}  // namespace

// Nested draws keep the outer sequence running.
tPed_draws::tPed_draws() : game_state_(GetRandomState()) {
    // Only the outermost draw swaps in the pedestrians' sequence, with the game's state already
    // kept in game_state_. A nested one finds a depth of 1 or more and leaves the generator alone.
    if (gPed_draws_depth++ == 0) {
        SeedRandom(gPed_random_state);
    }
}

tPed_draws::~tPed_draws() {
    // The draw that brings the depth back to 0 stores the sequence and restores the game's state.
    // An inner one doing so would rewind the sequence and repeat numbers.
    if (--gPed_draws_depth == 0) {
        gPed_random_state = GetRandomState();
        SeedRandom(game_state_);
    }
}

namespace {

enum { kGround_points = 20, kAlarm_candidates = 10 };

br_vector3 gGround_points[kGround_points];
int gGround_point_count = 0;
uint32_t gAlarm_tick = 0;
uint32_t gFreeze_countdown = 0;
tPed_process gReplay_process;

const int kPanic_moves[8] = {2, 2, 2, 2, 2, 2, 3, 4};

float Dot(const br_vector3& a, const br_vector3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }

br_vector3 Cross(const br_vector3& a, const br_vector3& b) {
    return {{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
}

br_vector3 Sub(const br_vector3& a, const br_vector3& b) {
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}};
}

// A shortest pause above the longest is brought down to it, so 5000 and 3000 give exactly 3000. No
// move set, or a longest pause of 0, gives 0.
int RandomPause(const tPed_move_set* set) {
    if (set == nullptr || set->longest_pause == 0) {
        return 0;
    }
    return RandomIntInRange(set->shortest_pause < set->longest_pause ? set->shortest_pause : set->longest_pause,
                            set->longest_pause);
}

// Records a change between simple and articulated. It reads actor_set, so it has to run while the
// actor holds its set: before MakeBonedActorSimple in PutToSleep, after MakeBonedActorBonedAnySet
// in Articulate.
void PipeArticulation(tPedestrian* pedestrian, int boned_before, int boned_after) {
    if (gAction_replay_playing) {
        return;
    }
    tBoner_actor* actor = pedestrian->boned_actor;
    tPiped_ped_state state = {};
    state.articulate_backwards = (int8_t)boned_before;
    state.articulate_forwards = (int8_t)boned_after;
    state.physics_before = state.physics_after = -1;
    // The set it is articulated with, or leaves.
    state.set_backwards = (int8_t)(boned_before == 1 ? actor->actor_set : -1);
    state.set_forwards = (int8_t)(boned_after == 1 ? actor->actor_set : -1);
    state.body_before = state.body_after = -1;
    state.facing = actor->facing;
    state.up = actor->up;
    state.placement = actor->placement;
    PipePedState(pedestrian, &state);
}

bool PhysicsDrives(const tPedestrian* pedestrian) {
    return (pedestrian->boned_actor->physics_state & kBoner_physics_drives) != 0;
}

// Brings a pedestrian that is no longer active back to a simple actor. One still under physics or
// burning cannot finish its fall or fire asleep, so it is settled now: removed, and awarded as a
// kill if it was alive. A fireball still on its way is merely given up.
void PutToSleep(tPedestrian* pedestrian) {
    tBoner_actor* actor = pedestrian->boned_actor;
    PipeArticulation(pedestrian, 1, 0);
    CancelBonedActorTransition(actor);
    if (PhysicsDrives(pedestrian) && !(pedestrian->flags & kPed_removed)) {
        RemovePedestrian(pedestrian);
        if (pedestrian->health > 0) {
            br_vector3 at = pedestrian->position;
            float ground = gRace_events.find_ground_height_near(&at);
            AwardPedKill(pedestrian, ground > -100.0f ? at.v[1] - ground : 0.0f);
        }
    }
    uint32_t moving_before = actor->moving_on;
    SetBonedActorPhysics(actor, 0, 0);
    MakeBonedActorSimple(actor);
    if (actor->moving_on != moving_before && !gAction_replay_playing) {
        PipePedAnimValue(pedestrian, moving_before, actor->moving_on);
    }
    tPed_process* process = pedestrian->process;
    // A record taken over by another pedestrian must not be touched, since its burn belongs to the
    // new owner.
    if (process != nullptr && process->owner == pedestrian) {
        if (process->burn < 0) {
            ReleasePedFlameSet(pedestrian);
        } else if (process->burn > 0) {
            if (pedestrian->health > 0) {
                AwardPedKill(pedestrian, 0.0f);
            }
            DetachSmokeColumnsFrom(GetBonedActorRoot(actor));
            process->burn = 0;
            if (!(pedestrian->flags & kPed_removed)) {
                RemovePedestrian(pedestrian);
            }
        }
    }
}

// Articulates a waking pedestrian and enters its simple body into the
// physics, where cars strike it.
bool Articulate(tPedestrian* pedestrian) {
    tBoner_actor* actor = pedestrian->boned_actor;
    if (MakeBonedActorBonedAnySet(actor) == kBoner_nothing) {
        return false;
    }
    // With no room in the physics the actor goes back to simple, so a failed waking does not keep
    // an actor set.
    if (EnterBonedActorPhysics(actor, 0, 0, -1) == kBoner_no_free) {
        MakeBonedActorSimple(actor);
        return false;
    }
    PipeArticulation(pedestrian, 0, 1);
    return true;
}

void StartPanic(tPedestrian* pedestrian, uint32_t now) {
    StartPedMove(pedestrian, kPanic_moves[RandomIntInRange(0, 7)], -1, 0, 0, now, ePed_panicking);
    if (pedestrian->health > 0) {
        StartPedHeadSequence(pedestrian, kPed_short_cry);
    }
    pedestrian->last_alarm_time = now;
}

void KnockDownBurnt(tPedestrian* pedestrian, uint32_t now) { KnockPedDown(pedestrian, now, 1.0f, 1.0f); }

// The power-ups' move remaps: a switch on maps the move by its column;
// with every switch off a remapped move goes back to walking.
void RemapPedMove(tPedestrian* pedestrian, uint32_t now) {
    const tBoner_actor* actor = pedestrian->boned_actor;
    const tBoner_form* form = actor->personality->form;
    // actor->move is an index into the form's moves, while the remap rows and StartPedMove go by
    // the move's number.
    int current = actor->move >= 0 && actor->move < form->move_count ? form->moves[actor->move].number : -1;
    if (current < 0) {
        return;
    }
    int column = PedRemapColumn();
    if (column >= 0) {
        int wanted = PedMoveRow(current)[column];
        if (wanted >= 0 && wanted != current) {
            StartPedMove(pedestrian, wanted, -1, 0, 0, now, -1);
        }
    } else if (current == 31 || current == 111 || current == 112) {
        StartPedMove(pedestrian, 30, -1, 0, 0, now, -1);
    }
}

// Settles a walker whose ground was just looked up. Ground that is flat enough and not too far
// below the feet takes it; otherwise it falls, or is removed if it has not been processed twice
// yet. fresh makes Turning measure the way again, and gone makes ProcessActive skip turning and
// threats.
void StandOrFall(tPedestrian* pedestrian, tPed_cache_node* node, const br_vector3& ground, uint32_t now, int* fresh,
                 bool* gone) {
    tPed_process* process = pedestrian->process;
    tBoner_actor* actor = pedestrian->boned_actor;
    const tCollision_face* face = node != nullptr ? node->current : nullptr;
    const tPed_personality_extra* extra = PedPersonalityExtra(actor->personality);
    float jump = extra != nullptr ? extra->jump_height : 0.0f;
    float clearance = actor->move >= 0 ? GetClearance(actor, actor->move) : 0.0f;
    float feet = pedestrian->position.v[1] - clearance;
    // normal.v[1] is the cosine of the slope. Only the drop is limited, so ground above the feet
    // passes too. With a jump height of 0.5 a drop of up to 0.9348 is accepted.
    if (face != nullptr && face->normal.v[1] > gPed_settings.max_slope_cos && feet - ground.v[1] <= jump + 0.4348f) {
        br_vector3 before = pedestrian->position;
        SetBonedActorPosition(actor, &ground, 1);
        pedestrian->position = BonedActorPosition(actor);
        if (!PhysicsDrives(pedestrian) && !gAction_replay_playing) {
            PipePedPosition(pedestrian, &before, &pedestrian->position);
        }
        // A running turn is begun again from the new position toward the same target, which is
        // copied first because it lies in the record that TurnPedToward works on.
        if (process->turn_start_time != 0) {
            br_vector3 target = process->turn_target;
            process->turn_start_time = 0;
            TurnPedToward(pedestrian, &target, 0.0f, now);
        } else {
            br_vector3 facing = actor->facing;
            TurnPedToward(pedestrian, &facing, 0.0f, now);
        }
        *fresh = 1;
        return;
    }
    if (pedestrian->flags & kPed_processed_twice) {
        DebugPrintf("!!!!!! %0x turned on physics due to falling (%s)", (unsigned)PedReplayId(pedestrian),
                    actor->personality->name);
        if (node != nullptr) {
            node->current = nullptr;
        }
        process->turn_start_time = 0;
        SetPedPhysicsMode(pedestrian, 5, now);
        StartPedMove(pedestrian, 72, -1, 0, 0, now, ePed_falling);
        *gone = true;
    } else if (!(pedestrian->flags & kPed_removed)) {
        RemovePedestrian(pedestrian);
        *gone = true;
    }
}

// Solves the face's plane for the height at the present x and z. With normal (0, 0.8, 0.6), d = 8
// and z = 5 it gives (8 - 3) / 0.8 = 6.25. The division needs a normal that points upward, which
// the caller checks.
void KeepOnFace(tPedestrian* pedestrian, const tCollision_face* face) {
    br_vector3 on = pedestrian->position;
    on.v[1] = (face->d - face->normal.v[0] * on.v[0] - face->normal.v[2] * on.v[2]) / face->normal.v[1];
    tBoner_actor* actor = pedestrian->boned_actor;
    float clearance = actor->move >= 0 ? GetClearance(actor, actor->move) : 0.0f;
    if (std::fabs(on.v[1] + clearance - pedestrian->position.v[1]) > 0.0001f) {
        SetBonedActorPosition(actor, &on, 1);
        pedestrian->position = BonedActorPosition(actor);
    }
}

// Carries a turn forward, or starts an idle one when none is running, which a turn_start_time of 0
// stands for. SetPedDirection is given the face's normal, so without a face nothing is turned.
void Turning(tPedestrian* pedestrian, int fresh, uint32_t now) {
    tPed_process* process = pedestrian->process;
    tBoner_actor* actor = pedestrian->boned_actor;
    bool has_face = process->node != nullptr && process->node->current != nullptr;
    // A dot product of 0.9998 is about 1.1 degrees. A zero heading, as Steer leaves behind, gives
    // 0 and so forces a new measure.
    if (fresh || Dot(actor->facing, process->heading) <= 0.9998f) {
        if (!has_face) {
            return;
        }
        if (process->turn_start_time == 0) {
            MeasurePedWayAhead(pedestrian, nullptr);
        }
    }
    if (!has_face) {
        return;
    }
    if (process->turn_start_time == 0) {
        // 1820 of 65536 is about 10 degrees, the smallest idle turn. The test of greatest_turn
        // keeps the random range the right way round. A next_idle of 0 switches idle turns off.
        if (process->next_idle != 0 && now >= process->next_idle && pedestrian->move_set != nullptr &&
            pedestrian->move_set->greatest_turn >= 1820) {
            process->next_idle = now + (uint32_t)RandomPause(pedestrian->move_set);
            int angle = RandomIntInRange(1820, pedestrian->move_set->greatest_turn);
            if (RandomIntInRange(0, 1) == 0) {
                angle = -angle;
            }
            float radians = (float)angle * (6.2831853f / 65536.0f);
            br_vector3 f = actor->facing;
            f.v[1] = 0.0f;
            float c = std::cos(radians), s = std::sin(radians);
            // A turn about the vertical axis: with an angle of 16384, a quarter turn, facing (1,
            // 0, 0) becomes (0, 0, -1).
            br_vector3 turned = {{c * f.v[0] + s * f.v[2], 0.0f, -s * f.v[0] + c * f.v[2]}};
            // Saved after next_idle was moved on, so a turn that is undone because something is in
            // the way still waits out its pause before the next try.
            tPed_process saved = *process;
            br_vector3 former = actor->facing;
            TurnPedToward(pedestrian, &turned, 1.0f, now);
            MeasurePedWayAhead(pedestrian, &turned);
            if (process->avoid != 0) {
                *process = saved;
                TurnPedToward(pedestrian, &former, 0.0f, now);
            }
        }
        return;
    }
    if (now < process->turn_end_time) {
        float span = (float)(process->turn_end_time - process->turn_start_time);
        // A turn from 1000 to 1400 ms is a quarter done at 1100, so k is 0.25.
        float k = span > 0.0f ? (float)(now - process->turn_start_time) / span : 1.0f;
        br_vector3 f;
        for (int a = 0; a < 3; a++) {
            f.v[a] = (1.0f - k) * process->turn_start.v[a] + k * process->turn_target.v[a];
        }
        SetPedDirection(actor, &f, &process->node->current->normal);
    } else {
        process->turn_start_time = 0;
        SetPedDirection(actor, &process->turn_target, &process->node->current->normal);
        MeasurePedWayAhead(pedestrian, nullptr);
    }
}

// Turns the pedestrian to go along what it avoids. The side nearer its present facing is tried
// first, unless that runs against the threat's motion. If there is still something to avoid, the
// opposite side is measured too and kept only when its way is longer.
void Steer(tPedestrian* pedestrian, uint32_t now) {
    tPed_process* process = pedestrian->process;
    tBoner_actor* actor = pedestrian->boned_actor;
    br_vector3 offset = Sub(process->avoid_point, pedestrian->position);
    float d2 = Dot(offset, offset);
    if (d2 >= gPed_settings.flee_far2) {
        // Far enough away: the zero heading makes Turning measure the way ahead again once no turn
        // is running.
        process->heading = {};
        return;
    }
    float d = std::sqrt(d2);
    float factor = 0.0f;
    if (d2 > gPed_settings.flee_near2) {
        // The factor is 0 inside the near distance, then rises to at most 0.5. With a near
        // distance of 2 and a random 0.8, d = 2.4 gives 0.32, and d = 4 gives 1.6, cut to 0.5.
        factor = RandomFloatInRange(0.7f, 1.0f) * (d - std::sqrt(gPed_settings.flee_near2));
        factor = factor < 0.5f ? factor : 0.5f;
    }
    if (process->avoid == kPed_back_face_ahead) {
        if (factor == 0.0f && pedestrian->action == ePed_running) {
            process->avoid = 0;
        }
        return;
    }
    if (process->avoid == kPed_fleeing) {
        if (now < process->recheck_time) {
            return;
        }
        process->recheck_time = now + (uint32_t)RandomIntInRange(200, 500);
    }
    br_vector3 n = process->avoid_normal;
    br_vector3 f = actor->facing;
    // Crossing twice with a unit normal leaves the part of the facing that runs along the
    // obstacle. For n = (1, 0, 0) and f = (0.6, 0, 0.8), first is (0, -0.8, 0) and the direction
    // (0, 0, 0.8).
    br_vector3 first = Cross(n, f);
    // Within about 10 degrees of the normal that part is close to nothing, so a vertical axis of
    // random sign picks one side or the other.
    if (std::fabs(Dot(n, f)) > 0.985f) {
        first = {{0.0f, RandomIntInRange(0, 1) == 0 ? 1.0f : -1.0f, 0.0f}};
    }
    br_vector3 direction = d == 0.0f ? n : Cross(first, n);
    bool moving = Dot(process->threat_velocity, process->threat_velocity) != 0.0f;
    if (d != 0.0f && moving && Dot(direction, process->threat_velocity) < 0.0f) {
        first = {{-first.v[0], -first.v[1], -first.v[2]}};
        direction = Cross(first, n);
    }
    TurnPedToward(pedestrian, &direction, factor, now);
    float way = MeasurePedWayAhead(pedestrian, &direction);
    if (process->avoid != 0 && d != 0.0f) {
        // The other side is tried on the live record, so this copy is needed to undo the trial
        // when it is no better.
        tPed_process saved = *process;
        br_vector3 other_first = {{-first.v[0], -first.v[1], -first.v[2]}};
        br_vector3 other = Cross(other_first, n);
        TurnPedToward(pedestrian, &other, factor, now);
        float other_way = MeasurePedWayAhead(pedestrian, &other);
        if (other_way <= way) {
            *process = saved;
            TurnPedToward(pedestrian, &direction, factor, now);
            process->heading = {};
        }
    }
}

// Shows the next state once more than 125 ms have passed. Byte 0 is the position at which the
// sequence wraps to 1, so a value of 4 repeats bytes 1, 2 and 3. A state of 99 ends it.
void StepHeadSequence(tPedestrian* pedestrian, uint32_t now) {
    tPed_process* process = pedestrian->process;
    if (process->sequence == nullptr || now - process->sequence_time <= 125) {
        return;
    }
    const uint8_t* sequence = process->sequence;
    process->sequence_position++;
    if (process->sequence_position >= sequence[0]) {
        process->sequence_position = 1;
    }
    uint8_t state = sequence[process->sequence_position];
    if (state == 99) {
        process->sequence = nullptr;
        return;
    }
    tBoner_actor* actor = pedestrian->boned_actor;
    int head = (int8_t)actor->personality->form->values[kPed_form_head_bone];
    int variant = pedestrian->health <= 0 ? 1 : 0;
    if (head < 0) {
        int old_variant = actor->variant;
        SetAllBonesModelState(actor, state, variant);
        if (!gAction_replay_playing) {
            PipePedBoneModels(pedestrian, -1, state, variant, old_variant, nullptr);
        }
    } else {
        br_model* old = GetBoneModel(actor, head);
        int old_variant = actor->variant;
        SetBoneModelState(actor, head, state, variant);
        if (!gAction_replay_playing) {
            PipePedBoneModels(pedestrian, head, state, variant, old_variant, old);
        }
    }
    process->sequence_time = now;
}

// The order matters: water and fire come first, then ground, turning and threats for a walker,
// then the move remap. The pose is updated after them, so it shows the move they settled on.
void ProcessActive(tPedestrian* pedestrian, uint32_t now, tPedestrian** candidates, int candidate_count,
                   bool alarm_tick) {
    tPed_process* process = pedestrian->process;
    tBoner_actor* actor = pedestrian->boned_actor;
    tCollision_object* body = PedBody(actor);
    bool replay = gAction_replay_playing != 0;
    if (!replay && body != nullptr && body->surface_level != kNo_surface_level && body->immersion < 1.0f) {
        if (process->burn < 0) {
            ReleasePedFlameSet(pedestrian);
        } else if (process->burn > 0) {
            DetachSmokeColumnsFrom(GetBonedActorRoot(actor));
            process->burn = 0;
        }
        // 0 means out of the water, so an entry at clock 0 is stored as 1. More than 30 seconds
        // after it a living pedestrian is killed.
        if (process->water_entry == 0) {
            process->water_entry = now != 0 ? now : 1;
        }
        int wanted = pedestrian->health > 0 ? 110 : 94;
        const tBoner_form* form = actor->personality->form;
        int current = actor->move >= 0 ? form->moves[actor->move].number : -1;
        if (current != wanted) {
            StartPedMove(pedestrian, wanted, -1, 0, 0, now, ePed_impacting);
        }
        if (pedestrian->health > 0 && now - process->water_entry > 30000) {
            KillPed(pedestrian, nullptr);
        }
    } else if (!replay) {
        process->water_entry = 0;
    }
    if (!replay && process->burn > 0) {
        // A positive burn is the time the fire ends. While no_kill is on that end is not acted on
        // and the burning goes on.
        if ((uint32_t)process->burn > now || gPed_switches.no_kill) {
            PlayPedSound(pedestrian, 6, 0, nullptr);
        } else {
            if (pedestrian->health > 0) {
                KillPed(pedestrian, nullptr);
                KnockDownBurnt(pedestrian, now);
            }
            DetachSmokeColumnsFrom(GetBonedActorRoot(actor));
            process->burn = 0;
        }
    }
    bool gone = false;
    if (!replay && !PhysicsDrives(pedestrian) &&
        (pedestrian->action == ePed_walking || pedestrian->action == ePed_running)) {
        if (process->run_up_rate != 0.0f) {
            // The rate runs down to 30, is set one last time, and then becomes 0 to end the
            // slowing. From 50 with an acceleration of 0.1, a 40 ms frame gives 46, and a speed
            // factor of 2 makes that 23.
            process->run_up_rate -= (float)gFrame_time * process->run_up_acceleration;
            if (process->run_up_rate <= 30.0f) {
                process->run_up_rate = 30.0f;
            }
            float rate = gPed_speed_factor != 0.0f ? process->run_up_rate / gPed_speed_factor : process->run_up_rate;
            SetPedMoveRate(actor, -1, (int)rate, 0, 0, now);
            if (process->run_up_rate <= 30.0f) {
                process->run_up_rate = 0.0f;
            }
        }
        pedestrian->flags &= (uint16_t) ~(kPed_steep_contact | kPed_body_contact);
        bool refill = false;
        for (int i = 0; i < gGround_point_count; i++) {
            br_vector3 off = Sub(pedestrian->position, gGround_points[i]);
            // 400 is 20 units squared: a ground change that near asks FindPedGround to refill.
            refill = refill || Dot(off, off) < 400.0f;
        }
        int looked_up = 0, fresh = 0;
        br_vector3 ground = pedestrian->position;
        tPed_cache_node* node = FindPedGround(pedestrian, &looked_up, &fresh, &ground, refill, now);
        if (looked_up) {
            StandOrFall(pedestrian, node, ground, now, &fresh, &gone);
        } else if (node != nullptr && node->current != nullptr && node->current->normal.v[1] > 0.0f) {
            // The same face: kept on its plane, or a walker going up a bank
            // sinks into it and finds the ground under it next.
            KeepOnFace(pedestrian, node->current);
        }
        // A removed pedestrian needs no further update. One that has begun to fall goes on to the
        // pose below.
        if (gone && (pedestrian->flags & kPed_removed)) {
            return;
        }
        if (!gone && pedestrian->health > 0 && !PhysicsDrives(pedestrian)) {
            Turning(pedestrian, fresh, now);
            LookForPedThreats(pedestrian, now);
            if (process->avoid != 0) {
                Steer(pedestrian, now);
            }
        }
    }
    if (!replay && !PhysicsDrives(pedestrian) && body != nullptr && body->surface_level != kNo_surface_level &&
        body->immersion < 1.0f && gPed_gravity_factor == 1.0f && PRAXGetObjectParameter(body, 0) == 1.0f) {
        process->turn_start_time = 0;
        SetPedPhysicsMode(pedestrian, 5, now);
    }
    if (!replay) {
        RemapPedMove(pedestrian, now);
    }
    UpdateBonedActor(actor, (int32_t)now);
    pedestrian->position = BonedActorPosition(actor);
    if (replay) {
        return;
    }
    StepHeadSequence(pedestrian, now);
    BleedPed(pedestrian, now);
    if (alarm_tick && (pedestrian->action == ePed_running || pedestrian->action == ePed_dead ||
                       pedestrian->action == ePed_impacting)) {
        for (int i = 0; i < candidate_count; i++) {
            tPedestrian* other = candidates[i];
            br_vector3 off = Sub(other->position, pedestrian->position);
            // The reach is 3 units, squared. The action is tested again because a candidate may
            // have stopped walking since it was collected.
            if (other->action == ePed_walking && Dot(off, off) < 9.0f) {
                StartPanic(other, now);
            }
        }
    }
}

}  // namespace

// Seeding with 1 starts the pedestrians' random sequence from the same point each time. Records
// are cleared before the flame sets, whose reset leaves the owners' burn as it finds it.
void InitPedProcessCache() {
    gPed_random_state = 1;
    std::memset(static_cast<void*>(gPed_processes), 0, sizeof(gPed_processes));
    gReplay_process = {};
    gPedestrian_count = 0;
    gPed_killed_count = 0;
    gPed_target_count = 0;
    gPed_speed_factor = 1.0f;
    gPed_gravity_factor = 1.0f;
    gFreeze_countdown = 0;
    gPed_force_wake = 0;
    gGround_point_count = 0;
    gPed_active_list = nullptr;
    gPed_active_count = 0;
    gAlarm_tick = 0;
    LinkPedCacheRings();
    ResetPedHits();
    ResetPedFlamesAndBeams();
}

void SetPedFreezeCountdown(uint32_t ms) { gFreeze_countdown = ms; }
uint32_t GetPedFreezeCountdown() { return gFreeze_countdown; }

void WakeAllNearPeds() { gPed_force_wake = 1; }

void AddPedGroundChangePoint(const br_vector3* point) {
    if (gGround_point_count < kGround_points) {
        gGround_points[gGround_point_count++] = *point;
    }
}

// Keeps the pedestrian's record if that still names it as owner. Otherwise a free one is taken, or
// the one used longest ago: last uses of 900, 400 and 700 give the second. In a replay all share
// one record, which gets no owner here and is exchanged for a real one afterwards.
tPed_process* TakePedProcess(tPedestrian* pedestrian, uint32_t now) {
    if (gAction_replay_playing) {
        pedestrian->process = &gReplay_process;
        return pedestrian->process;
    }
    tPed_process* process = pedestrian->process;
    if (process == nullptr || process == &gReplay_process || process->owner != pedestrian) {
        process = nullptr;
        for (tPed_process& p : gPed_processes) {
            if (p.owner == nullptr) {
                process = &p;
                break;
            }
        }
        if (process == nullptr) {
            process = &gPed_processes[0];
            for (tPed_process& p : gPed_processes) {
                if (p.last_use < process->last_use) {
                    process = &p;
                }
            }
            // The former owner must lose its pointer, or two pedestrians would write to one
            // record. ProcessPedFlames gives up a flame set when it finds its owner's process
            // gone.
            process->owner->process = nullptr;
        }
        // The node is released while the record still points at it, as the record is cleared next.
        ReleasePedCacheNode(process);
        *process = {};
        process->next_idle = pedestrian->move_set != nullptr && pedestrian->move_set->longest_pause != 0
                                 ? now + (uint32_t)RandomPause(pedestrian->move_set)
                                 : 0;
        process->bleeding_interval = (uint32_t)gPed_settings.bleeding_interval;
        process->sound_kind = -1;
        pedestrian->process = process;
    }
    process->owner = pedestrian;
    process->last_use = now;
    return process;
}

// kPed_removed keeps ProcessPedestrians from waking the pedestrian again. Physics is switched off
// before the actor becomes simple. The kill is counted here, but awarding it is left to the
// caller.
void RemovePedestrian(tPedestrian* pedestrian) {
    if (!gAction_replay_playing) {
        const br_vector3 zero = {};
        PipePedPosition(pedestrian, &pedestrian->position, &zero);
    }
    pedestrian->flags |= kPed_removed;
    SetPedPhysicsMode(pedestrian, 0, GameClockMs());
    MakeBonedActorSimple(pedestrian->boned_actor);
    CountPedKill(pedestrian);
}

void ProcessPedestrians() {
    tPed_draws draws;
    uint32_t now = GameClockMs();
    bool replay = gAction_replay_playing != 0;
    if (gFreeze_countdown != 0) {
        gFreeze_countdown = gFreeze_countdown > gFrame_time ? gFreeze_countdown - gFrame_time : 0;
    }
    gPed_active_count = 0;
    gPed_active_list = nullptr;
    tPedestrian* candidates[kAlarm_candidates];
    int candidate_count = 0;
    bool alarm_tick = false;
    if (now - gAlarm_tick > 300 && gFreeze_countdown == 0 && !gPed_switches.freeze) {
        gAlarm_tick = now;
        alarm_tick = true;
    }
    const float* camera = gCamera_to_world.m[3];
    const tPed_settings& s = gPed_settings;
    if (!replay) {
        for (int i = 0; i < gPedestrian_count; i++) {
            tPedestrian* pedestrian = &gPedestrian_array[i];
            float dx = std::fabs(pedestrian->position.v[0] - camera[0]);
            float dy = std::fabs(pedestrian->position.v[1] - camera[1]);
            float dz = std::fabs(pedestrian->position.v[2] - camera[2]);
            const tPed_process* process = pedestrian->process;
            // A hit within the last 7.5 seconds keeps a pedestrian active beyond the outer limits.
            bool blasted = process != nullptr && process->owner == pedestrian && process->last_hit != 0 &&
                           now - process->last_hit < 7500;
            if ((pedestrian->flags & kPed_removed) ||
                ((dx >= s.outer_distance || dz >= s.outer_distance || dy >= s.outer_height) && !blasted)) {
                pedestrian->flags &= (uint16_t)~kPed_active;
            } else if ((pedestrian->flags & kPed_active) || gPed_force_wake || dx > s.inner_distance ||
                       dz > s.inner_distance || dy > s.inner_height) {
                // Waking needs a place past an inner limit on some axis, so a sleeper does not
                // change close to the camera. With limits of 10 and 40, one at 25 wakes and one at
                // 5 sleeps on unless gPed_force_wake is set. One already active stays so at 5.
                pedestrian->flags |= kPed_active;
            }
        }
        // Sleeping is a pass of its own before waking, so the actor sets given back can serve
        // those that wake this frame.
        for (int i = 0; i < gPedestrian_count; i++) {
            tPedestrian* pedestrian = &gPedestrian_array[i];
            if (!(pedestrian->flags & kPed_active) && pedestrian->boned_actor->actor_set >= 0) {
                PutToSleep(pedestrian);
            }
        }
    }
    for (int i = 0; i < gPedestrian_count; i++) {
        tPedestrian* pedestrian = &gPedestrian_array[i];
        if (!(pedestrian->flags & kPed_active)) {
            continue;
        }
        if (!replay && pedestrian->boned_actor->actor_set < 0 && !Articulate(pedestrian)) {
            // Without an actor set or room in the physics it goes back to sleep, and must pass the
            // wake test again to get another try.
            pedestrian->flags &= (uint16_t)~kPed_active;
            continue;
        }
        pedestrian->next_active = gPed_active_list;
        gPed_active_list = pedestrian;
        if (!replay) {
            // The first processed frame sets one flag and the next sets the other, which
            // StandOrFall requires before it lets a pedestrian fall.
            pedestrian->flags |= pedestrian->flags & kPed_processed_once ? kPed_processed_twice : kPed_processed_once;
        }
        gPed_active_count++;
        TakePedProcess(pedestrian, now);
        if (alarm_tick && pedestrian->action == ePed_walking && candidate_count < kAlarm_candidates) {
            candidates[candidate_count++] = pedestrian;
        }
    }
    // Processing waits until the list is complete, so an alarm can also reach walkers found late
    // in the array.
    for (tPedestrian* pedestrian = gPed_active_list; pedestrian != nullptr; pedestrian = pedestrian->next_active) {
        ProcessActive(pedestrian, now, candidates, candidate_count, alarm_tick);
    }
    MovePedMapMarks();
    gPed_force_wake = 0;
    gGround_point_count = 0;
}
