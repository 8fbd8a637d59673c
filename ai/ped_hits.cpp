// Pedestrians struck: who is blamed, the damage and lost limbs, flying,
// bouncing and landing, deaths, the race's kill count, the kill awards and
// the pedestrians' sounds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "cars/car.h"
#include "cars/car_contacts.h"
#include "cars/non_car_objects.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/general_tables.h"
#include "race/race_events.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/powerups/powerup_objects.h"
#include "world/world.h"

// Turns blows, knocks and falls of pedestrians into damage, lost limbs, moves, sounds, blood and,
// when the player is to blame, credits and time. PedBodyHit and HitPedWithCar settle the blame
// through AttributePedHit, then hand a damage to ZorevuPed, which lowers the health and calls
// KillPed when none is left. KillPed goes on to CountPedKill for the race's goal and AwardPedKill
// for the payment. Blame has to come before damage, because the award reads the hitter and hit
// kind from the pedestrian's process. PedBodyMoved follows a body in flight, and PedBodyAtRest
// settles it or sends it tumbling again.
int gPed_combo = 0;
// Game clock of the player's last kill; 0 stands for no kill yet, so the next one starts a combo
// at 1.
uint32_t gPed_last_kill_time = 0;
// The credits last paid by AwardPedKill. HitPedWithCar pays them once more if the same pedestrian
// is splatted soon after, then clears both this and the pedestrian below.
int gPed_last_award = 0;
tPedestrian* gPed_last_award_ped = nullptr;
// Effects that hold for all pedestrians at once: exploding, giblets and no_kill steer ZorevuPed,
// pitch steers PlayPedSound. The scales and the pitch are zero here until ResetPedHits makes them
// 1.
tPed_effect_switches gPed_switches = {};

// Each row holds a multiplier and a headup message. The order is the priority, and it must match
// the order of the conditions in PedAwardCase, which returns an index into this table. Message -1
// shows nothing and -2 picks a message by the combo's size.
const tPed_award_case kPed_award_table[kPed_award_cases] = {
    {20, 32},  // the tail after its release
    {5, 31},   // the tail
    {2, 2},    // a power-up object lying in the world
    {4, 17},   // blame passed on
    {2, 30},   // set on fire
    {4, 3},    // a wild car, or burning
    {2, 6},    // a fall
    {4, 5},    // a fast body
    {2, 2},    // struck sideways or backwards
    {1, -2},   // a combo
    {2, 0},    // more than four limbs
    {1, -1},   // nothing special
};

namespace {

// The grace time is how long a dropped tail still earns the player blame; the splat time is how
// long after a death a splat can repeat the award.
enum { kOwner_tail = 32, kTail_grace_ms = 7500, kSplat_repeat_ms = 750 };
// Bit n stands for sound kind n. Of the kinds 0 to 5 only 4, the cry of a survivor in ZorevuPed,
// is left out and so can be cut short by the others.
enum { kSound_high_kinds = (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 5) };

float Dot(const br_vector3& a, const br_vector3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }

// Owner kinds 2 to 5 are the ones whose bodies belong to boned figures; a null body or another
// kind gives null, so callers can use this as the test for "is a pedestrian".
tPedestrian* PedOfBody(const tCollision_object* body) {
    return body != nullptr && body->owner_kind >= 2 && body->owner_kind <= 5 ? PedOfActor(BonedActorOfBody(body))
                                                                             : nullptr;
}

// Car records are also the owners of non-car vehicles, so the driver is checked before the record
// is taken for a car.
tCar_spec* CarOfOther(const tCollision_object* body) {
    if (body == nullptr || body->owner_kind != kOwner_car_record || body->owner == nullptr) {
        return nullptr;
    }
    tCar_spec* car = static_cast<tCar_spec*>(body->owner);
    return car->driver > eDriver_non_car ? car : nullptr;
}

bool IsPlayerCar(const void* car) {
    return car != nullptr && static_cast<const tCar_spec*>(car)->driver == eDriver_local_human;
}

// In state 1 the tail counts for a while after gTail_drop_time: dropped at 10000, it still counts
// at 17499 and no longer at 17500.
bool TailCounts(uint32_t now) {
    return gTail_state == 2 || (gTail_state == 1 && now - gTail_drop_time < kTail_grace_ms);
}

// The owner kind alone does not single out the ball; its mass must also equal gTail_ball_mass
// exactly, so the two have to be set from the same value.
bool IsTailBall(const tCollision_object* body) {
    return body != nullptr && body->owner_kind == kOwner_tail && body->mass == gTail_ball_mass;
}

// (0.068 / mass) squared: the hit scaled to a figure of the standard mass.
float MassFactor(const tCollision_object* body, const tBoner_actor* actor) {
    float mass = body != nullptr ? body->mass : actor->personality->mass;
    if (!(mass > 0.0f)) {
        return 1.0f;
    }
    float k = 0.068f / mass;
    return k * k;
}

// The cast makes the stored byte signed, so 255 reads as -1. Callers depend on that: a negative
// head bone means no head, and a negative get-up code a reversed axis.
int FormValue(const tBoner_actor* actor, int value) { return (int8_t)actor->personality->form->values[value]; }

bool NonHumanoid(const tBoner_actor* actor) { return actor->personality->form->values[kPed_form_non_humanoid] != 0; }

// The actor keeps an index into its form's moves, while the code here compares move numbers, hence
// the lookup. An index out of range gives -1, which matches no move.
int CurrentMove(const tBoner_actor* actor) {
    const tBoner_form* form = actor->personality->form;
    return actor->move >= 0 && actor->move < form->move_count ? form->moves[actor->move].number : -1;
}

// Records a change of physics mode for the action replay, with the placement at that moment.
// Callers pass 1 to 5 when a body takes off and 5 to 1 when it settles; the fields for things that
// did not change stay at -1.
void PipePhysicsChange(tPedestrian* pedestrian, int before, int after) {
    if (gAction_replay_playing) {
        return;
    }
    tBoner_actor* actor = pedestrian->boned_actor;
    tPiped_ped_state state = {};
    state.articulate_backwards = state.articulate_forwards = -1;
    state.physics_before = (int8_t)before;
    state.physics_after = (int8_t)after;
    state.set_backwards = state.set_forwards = -1;
    state.body_before = state.body_after = -1;
    state.facing = actor->facing;
    state.up = actor->up;
    state.placement = actor->placement;
    PipePedState(pedestrian, &state);
}

void PipeIncident(tPedestrian* pedestrian, const tCar_spec* car) {
    if (!gAction_replay_playing) {
        PipePedIncident(GetBonedActorRoot(pedestrian->boned_actor), car != nullptr ? car->car_master_actor : nullptr);
    }
}

// The moves of a flight become lying (dead) or knocked down (alive).
void LieDown(tPedestrian* pedestrian, uint32_t now) {
    int move = CurrentMove(pedestrian->boned_actor);
    // Other moves are left alone, so calling this on a figure already lying in 93 or 94 does not
    // restart it.
    if ((move >= 90 && move <= 92) || move == 97 || move == 113) {
        if (pedestrian->health <= 0) {
            StartPedMove(pedestrian, 94, -1, 0, 0, now, ePed_impacting);
        } else {
            StartPedMove(pedestrian, 93, -1, 0, 0, now, ePed_impacting);
            StartPedHeadSequence(pedestrian, kPed_looping_cry);
        }
    }
}

void Twitch(tPedestrian* pedestrian, uint32_t now) {
    SetPedMoveRate(pedestrian->boned_actor, -1, (int)-gPed_switches.twitch, 0, 0, now);
}

// Paid at most once per process: the bonus_paid bit is shared with the pushing bonus in
// HitPedWithCar, so earning either rules out the other.
void CripplingBonus(tPedestrian* pedestrian) {
    tPed_process* process = pedestrian->process;
    if (process == nullptr || (process->hit_kind & kPed_hit_bonus_paid) || !IsPlayerCar(process->hitter)) {
        return;
    }
    process->hit_kind |= kPed_hit_bonus_paid;
    gRace_events.award_credits(gPed_settings.credits_per_kill[SkillIndex()]);
    gRace_events.show_big_headup_message(4);
}

// The row of the actor's matrix a figure getting up faces: 0 to 2, or a
// negative number for that row reversed.
br_vector3 GetUpAxis(tBoner_actor* actor, int code) {
    const br_matrix34* m = GetBonedActorMatrix(actor);
    int row = code < 0 ? -code : code;
    row = row > 2 ? 2 : row;
    float sign = code < 0 ? -1.0f : 1.0f;
    return {{m->m[row][0] * sign, m->m[row][1] * sign, m->m[row][2] * sign}};
}

}  // namespace

// The same body index is read in two ways: as a slot among the form's simple bodies while the
// figure is in physics in its simple shape, otherwise through the boned actor. The result
// therefore depends on physics_state and should be fetched again after a mode change.
tCollision_object* PedBody(tBoner_actor* actor) {
    if (actor == nullptr || actor->body < 0) {
        return nullptr;
    }
    const tBoner_form* form = actor->personality->form;
    if ((actor->physics_state & kBoner_simple_in_physics) && actor->body < form->simple_body_count) {
        return form->simple_bodies[actor->body].body;
    }
    return GetBonedActorBody(actor);
}

// An immersion of 1.0 counts as dry, as does a body with no surface level whatever its immersion
// says.
bool PedBodyInWater(const tCollision_object* body) {
    return body != nullptr && body->surface_level != kNo_surface_level && body->immersion < 1.0f;
}

// Walks down the whole tree of child bodies, so that limbs follow the same rules as the body they
// hang from. The siblings of the body passed in are not touched.
void SetPedBodyCollision(tCollision_object* body, uint32_t category, uint32_t ignore) {
    if (body == nullptr) {
        return;
    }
    body->collision_category = category;
    body->collision_ignore = ignore;
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        SetPedBodyCollision(child, category, ignore);
    }
}

// Both walker categories go into the ignore mask, which lets walkers pass through each other in
// either mode. kPed_collide_struck is not in it, so a figure struck in PedBodyHit still meets
// them.
void SetPedBodyCollisionByMode(tCollision_object* body) {
    const tBoner_actor* actor = BonedActorOfBody(body);
    bool active = actor != nullptr && (actor->physics_state & kBoner_physics_drives) != 0;
    SetPedBodyCollision(body, active ? kPed_collide_active : kPed_collide_passive,
                        kPed_collide_passive | kPed_collide_active);
}

void ResetPedHits() {
    gPed_combo = 0;
    gPed_last_kill_time = 0;
    gPed_last_award = 0;
    gPed_last_award_ped = nullptr;
    // Clearing alone would leave the scales and the pitch at 0, so the neutral value 1 is put back
    // into them below.
    gPed_switches = {};
    gPed_switches.scale = {{1.0f, 1.0f, 1.0f}};
    gPed_switches.uniform_scale = 1.0f;
    gPed_switches.pitch = 1.0f;
}

void AttributePedHit(tPedestrian* pedestrian, tCollision_object* other) {
    tPed_process* process = pedestrian->process;
    if (process == nullptr || other == nullptr) {
        return;
    }
    // Struck by another pedestrian, this one inherits that one's hitter, so a body thrown by a car
    // passes the blame on. A hitter already known is kept.
    if (tPedestrian* striker = PedOfBody(other)) {
        if (process->hitter == nullptr && striker->process != nullptr) {
            process->hitter = striker->process->hitter;
        }
        return;
    }
    uint32_t now = GameClockMs();
    tVehicle_head* vehicle = nullptr;
    uint16_t kind = 0;
    if (other->owner_kind == kOwner_car_record) {
        vehicle = static_cast<tVehicle_head*>(other->owner);
    } else if (other->owner_kind == kOwner_tail && TailCounts(now)) {
        vehicle = gSelf_car_spec;
        // A released tail carries both bits; PedAwardCase looks at the released one first, so it
        // gets the higher multiplier.
        kind = kPed_hit_tail | (gTail_state == 1 ? kPed_hit_tail_released : 0);
    }
    if (vehicle == nullptr) {
        return;
    }
    // A car that hits directly replaces any earlier hitter. A non-car vehicle only passes on the
    // blame of whoever last hit it, and only if nobody is blamed yet. Kinds are added to those
    // already set, so earlier circumstances still count for the award.
    if (vehicle->driver > eDriver_non_car) {
        process->hitter = static_cast<tCar_spec*>(vehicle);
        process->hit_kind |= kind;
    } else if (process->hitter == nullptr && vehicle->last_hit_by != nullptr) {
        process->hitter = vehicle->last_hit_by;
        process->hit_kind |= kPed_hit_blame_passed;
    }
}

// A high kind cuts off a low one, and nothing cuts off a high one. A negative playing kind means
// there is nothing to protect.
bool PedSoundReplaces(int kind, int playing_kind) {
    if (playing_kind < 0) {
        return true;
    }
    bool high = (kSound_high_kinds >> kind & 1) != 0;
    bool playing_low = !(kSound_high_kinds >> playing_kind & 1);
    return high && playing_low;
}

// One voice per pedestrian: a sound still playing blocks the new one unless PedSoundReplaces lets
// it through. Without a process there is nowhere to keep the handle, so nothing plays.
void PlayPedSound(tPedestrian* pedestrian, int kind, int stop_at_move_end, tCollision_object* other) {
    tPed_process* process = pedestrian->process;
    if (process == nullptr || kind < 0 || kind >= kPed_sound_lists) {
        return;
    }
    if (process->sound != 0 && SoundIsPlaying(process->sound)) {
        if (!PedSoundReplaces(kind, process->sound_kind)) {
            return;
        }
        StopSound(process->sound);
    }
    process->stop_sound_at_move_end = (uint8_t)(stop_at_move_end != 0);
    process->sound_kind = kind;
    // Cleared before the personality's list is looked up, so a kind without sounds does not leave
    // the old handle behind.
    process->sound = 0;
    const tPed_personality_extra* extra = PedPersonalityExtra(pedestrian->boned_actor->personality);
    if (extra == nullptr || extra->sound_counts[kind] <= 0) {
        return;
    }
    int id = extra->sounds[kind][RandomIntInRange(0, extra->sound_counts[kind] - 1)];
    // The switch divides the pitch: 2 gives 32768, half of the normal 65536. A pitch that is not
    // above zero counts as 1, which avoids dividing by it.
    float factor = gPed_switches.pitch > 0.0f ? gPed_switches.pitch : 1.0f;
    int pitch = (int)(65536.0f / factor);
    int repeats = stop_at_move_end ? 0 : 1;
    // A hit by the player's own car is started without a position at full volume; any other comes
    // from where the pedestrian is.
    if (other != nullptr && IsPlayerCar(CarOfOther(other))) {
        process->sound = StartSoundFull(gRace_outlet, id, repeats, 255, 255, pitch, 65536);
    } else {
        const br_vector3 still = {};
        process->sound =
            (uint32_t)StartSoundAtPoint(gRace_outlet, id, &pedestrian->position, &still, repeats, 255, pitch, 65536);
    }
}

// Takes off a bone and everything hanging from it, and returns how many pieces came off. Children
// go first, each as a piece of its own. Bone 0 never comes off itself, and one already gone adds
// nothing.
int DetachPedLimb(tPedestrian* pedestrian, int bone) {
    tBoner_actor* actor = pedestrian->boned_actor;
    const tBoner_form* form = actor->personality->form;
    int count = 0;
    for (int b = 1; b < form->bone_count; b++) {
        if (form->bones[b].parent == bone && !(actor->detached >> b & 1u)) {
            count += DetachPedLimb(pedestrian, b);
        }
    }
    if (bone <= 0 || bone >= form->bone_count || (actor->detached >> bone & 1u)) {
        return count;
    }
    if (pedestrian->process != nullptr && bone < kPed_bleeding_bones) {
        pedestrian->process->bleeding[bone] = (uint8_t)gPed_settings.bleeding_amount;
    }
    // Read before DetachBone, which may change it; the replay's record needs the set from before
    // and after.
    int set_before = actor->spare_set;
    int done;
    if (gPed_switches.exploding) {
        // When exploding, a piece keeps the figure's velocity and gets a random throw on top. The
        // vertical part is 0 to 3, so the throw never adds a downward push.
        br_vector3 velocity = actor->velocity;
        velocity.v[0] += RandomFloatInRange(-3.0f, 3.0f);
        velocity.v[1] += RandomFloatInRange(0.0f, 3.0f);
        velocity.v[2] += RandomFloatInRange(-3.0f, 3.0f);
        br_vector3 spin;
        for (float& s : spin.v) {
            s = RandomFloatInRange(-20.0f, 20.0f);
        }
        done = DetachBone(actor, bone, &velocity, &spin);
    } else {
        done = DetachBone(actor, bone, nullptr, nullptr);
    }
    if (!done) {
        return count;
    }
    if (!gAction_replay_playing) {
        PipePedLimbDetached(pedestrian, bone, set_before, actor->spare_set);
    }
    return count + 1;
}

// Applies a damage on a scale where 100 kills outright, and returns 1 if the pedestrian is dead
// afterwards. The damage is scaled by mass in here, so callers pass it unscaled. A move of -1
// means none is started for that outcome. A figure already dead can still lose limbs, but is not
// killed again.
int ZorevuPed(tPedestrian* pedestrian, float damage, int survive_move, int death_move, tCollision_object* other) {
    tBoner_actor* actor = pedestrian->boned_actor;
    uint32_t now = GameClockMs();
    damage *= MassFactor(PedBody(actor), actor);
    bool forced = gPed_switches.exploding || gPed_switches.giblets;
    // With exploding or giblets on, a hit on a non-humanoid is raised to a killing one.
    if (NonHumanoid(actor) && forced && damage < 100.0f) {
        damage = 100.0f;
    }
    int step = gPed_switches.giblets ? 5 : gPed_settings.damage_per_limb;
    // Limbs need another body as the striker, so the ground takes none. A step of 0 is shut out
    // because the loop below would never advance, and a single-bone form because there is no bone
    // from 1 up to choose.
    if (other != nullptr && !gPed_switches.no_kill && PedGoreValue() == 2 && step > 0 &&
        actor->personality->form->bone_count > 1) {
        int limbs = 0;
        int bones = actor->personality->form->bone_count;
        // One roll for each full step of damage: with a step of 20, a damage of 50 rolls at 20 and
        // at 40. Rolling stops once more than four limbs are off, and a single roll can add
        // several if the bone has children.
        for (float covered = (float)step; covered <= damage && limbs <= 4; covered += (float)step) {
            if (forced || RandomIntInRange(0, 99) < gPed_settings.limb_chance) {
                limbs += DetachPedLimb(pedestrian, RandomIntInRange(1, bones - 1));
            }
        }
        if (limbs > 4 && pedestrian->process != nullptr) {
            pedestrian->process->hit_kind |= kPed_hit_many_limbs;
        }
    }
    if (pedestrian->health > 0) {
        int head = FormValue(actor, kPed_form_head_bone);
        int health;
        // A non-humanoid does not survive the loss of any bone; others die of losing the head. The
        // test for 100 also comes before the conversion to int, so a huge damage is never
        // converted.
        if (NonHumanoid(actor) && actor->detached != 0) {
            health = 0;
        } else if ((head > 0 && (actor->detached >> head & 1u)) || damage >= 100.0f) {
            health = 0;
        } else {
            // The fraction of the damage is dropped: a health of 60 less 45.7 leaves 15, and a
            // damage below 1 takes nothing.
            health = pedestrian->health - (int)damage;
        }
        // With no_kill on, even a deadly hit leaves a health of 1, so the surviving branch below
        // is taken.
        if (gPed_switches.no_kill && health < 1) {
            health = 1;
        }
        pedestrian->health = (int8_t)(health < 0 ? 0 : health);
        if (pedestrian->health > 0) {
            if (survive_move >= 0) {
                StartPedMove(pedestrian, survive_move, -1, 0, 0, now, ePed_impacting);
            }
            PlayPedSound(pedestrian, 4, 0, other);
        } else {
            if (death_move >= 0) {
                StartPedMove(pedestrian, death_move, -1, 0, 0, now, ePed_impacting);
            }
            PlayPedSound(pedestrian, 1, 0, other);
            KillPed(pedestrian, other);
        }
    } else if (damage > 2.0f) {
        PlayPedSound(pedestrian, 5, 0, other);
    }
    return pedestrian->health <= 0;
}

// Handles everything a death sets off. The dead look and the blood depend on gore, water and the
// actor set; the count and the award happen in any case. The award gets a fall height of 0, which
// keeps its wild-car and sideways rows open.
void KillPed(tPedestrian* pedestrian, tCollision_object* other) {
    (void)other;
    tBoner_actor* actor = pedestrian->boned_actor;
    tCollision_object* body = PedBody(actor);
    if (!PedBodyInWater(body) && PedGoreValue() > 0 && actor->actor_set >= 0) {
        int head = FormValue(actor, kPed_form_head_bone);
        const tBoner_form* form = actor->personality->form;
        for (int b = 0; b < form->bone_count; b++) {
            // The head gets state 2 and the other bones 0; in a form without a head every bone
            // gets 2.
            int state = (head < 0 || b == head) ? 2 : 0;
            // The model and variant are read before SetBoneModelState replaces them, since the
            // replay's record takes the old ones.
            br_model* old = GetBoneModel(actor, b);
            int old_variant = actor->variant;
            if (SetBoneModelState(actor, b, state, 1) && !gAction_replay_playing) {
                PipePedBoneModels(pedestrian, b, state, 1, old_variant, old);
            }
        }
        if (pedestrian->process != nullptr) {
            pedestrian->process->sequence = nullptr;
        }
        SprayPedBlood(pedestrian, body, nullptr, 0.3f, &pedestrian->position, 1);
    }
    CountPedKill(pedestrian);
    AwardPedKill(pedestrian, 0.0f);
}

// The kPed_killed flag makes each pedestrian count once, however often a dead body is struck.
// Without a race record the checkpoint rules apply. Race kinds not named here set the flag and
// count nothing.
void CountPedKill(tPedestrian* pedestrian) {
    if (pedestrian->flags & kPed_killed) {
        return;
    }
    pedestrian->flags |= kPed_killed;
    const tRace_record* race = gRace_info.race;
    int kind = race != nullptr ? race->kind : kRace_checkpoints;
    bool target = (pedestrian->flags & kPed_target) != 0;
    if (kind == kRace_checkpoints) {
        gPed_killed_count++;
        if (gPed_killed_count == gPedestrian_count) {
            gRace_events.show_headup_message(4, 0, 5000, -4, GetGameText(26));
            gRace_events.declare_race_over(1);
        }
    } else if (kind == kRace_ped_targets) {
        if (target) {
            gPed_killed_count++;
            if (gPed_killed_count == gPed_target_count) {
                gRace_events.declare_race_over(1);
            }
        }
    } else if (kind == kRace_variable_5 && target) {
        // The first kind value names the race variable that counts the targets killed, the second
        // the number that ends the race.
        AddToRaceVariable(race->kind_values[0], 1);
        if (GetRaceVariable(race->kind_values[0]) >= race->kind_values[1]) {
            gRace_events.declare_race_over(3);
        }
    }
}

// The first condition that holds wins, not the most generous one: a kill that is both burning and
// part of a combo gets the burning row. The last entry is always true, which ends the loop inside
// the array.
int PedAwardCase(const tPed_award_facts& f) {
    const bool applies[kPed_award_cases] = {
        (f.hit_kind & kPed_hit_tail_released) != 0,
        (f.hit_kind & kPed_hit_tail) != 0,
        (f.hit_kind & kPed_hit_powerup_object) != 0,
        (f.hit_kind & kPed_hit_blame_passed) != 0,
        (f.hit_kind & kPed_hit_fire) != 0,
        (f.fall_height == 0.0f && f.car_wild) || f.burning,
        f.fall_height > 1.0f,
        f.body_fast,
        f.fall_height == 0.0f && f.sideways_or_backwards,
        f.combo >= 2,
        (f.hit_kind & kPed_hit_many_limbs) != 0,
        true,
    };
    int n = 0;
    while (!applies[n]) {
        n++;
    }
    return n;
}

// Marks the pedestrian dead whoever did it, then pays only if the hitter is the player's car.
// Kills by others leave the combo alone.
void AwardPedKill(tPedestrian* pedestrian, float fall_height) {
    uint32_t now = GameClockMs();
    pedestrian->health = 0;
    if (pedestrian->action != ePed_dead) {
        // Recorded before the action changes, so that the record holds the old one. A pedestrian
        // already dead adds no second record.
        if (!gAction_replay_playing) {
            tPiped_ped_move piped = {};
            piped.new_move = piped.old_move = -1;
            piped.position_before = piped.position_after = pedestrian->position;
            piped.action_before = pedestrian->action;
            piped.action_after = ePed_dead;
            piped.placement = pedestrian->boned_actor->placement;
            PipePedMove(pedestrian, &piped);
        }
        pedestrian->action = ePed_dead;
    }
    pedestrian->death_time = now;
    tPed_process* process = pedestrian->process;
    tCar_spec* car = process != nullptr ? static_cast<tCar_spec*>(process->hitter) : nullptr;
    // A missing process gives a null car and leaves here too, which is why process is used
    // unchecked below.
    if (!IsPlayerCar(car)) {
        return;
    }
    // Kills at 5000, 5600 and 6700 ms make combos of 1, 2 and 1, since the last gap is over 1000.
    // The factor stops growing at 10.
    gPed_combo = gPed_last_kill_time == 0 || now - gPed_last_kill_time > 1000 ? 1 : std::min(gPed_combo + 1, 10);
    gPed_last_kill_time = now;
    int skill = SkillIndex();
    int award = gPed_settings.credits_per_kill[skill] * gPed_combo;
    tPed_award_facts facts = {};
    facts.hit_kind = process->hit_kind;
    facts.fall_height = fall_height;
    facts.burning = process->burn != 0;
    facts.combo = gPed_combo;
    tCollision_object* body = PedBody(pedestrian->boned_actor);
    // Both limits are on squared lengths, so 2.0 means a speed of about 1.41.
    if (body != nullptr) {
        facts.body_fast =
            Dot(body->velocity, body->velocity) >= 2.0f || Dot(body->angular_velocity, body->angular_velocity) >= 2.0f;
    }
    if (car->body != nullptr && car->car_master_actor != nullptr) {
        const br_matrix34& m = car->car_master_actor->t.t.mat;
        const br_vector3& w = car->body->angular_velocity;
        br_vector3 offset = {{pedestrian->position.v[0] - m.m[3][0], pedestrian->position.v[1] - m.m[3][1],
                              pedestrian->position.v[2] - m.m[3][2]}};
        // Wild means rolling or pitching fast, tipped so far that its up axis is nearly level or
        // points down, or above the pedestrian by more than 0.05.
        facts.car_wild =
            std::fabs(w.v[0]) > 5.0f || std::fabs(w.v[2]) > 5.0f || m.m[1][1] < 0.1f || offset.v[1] < -0.05f;
        // The figure and the car's velocity in the car's frame (forward -z).
        br_vector3 at, velocity;
        // The matrix rows are the car's axes, so the dot products with them turn world vectors
        // into its own frame.
        for (int a = 0; a < 3; a++) {
            at.v[a] = offset.v[0] * m.m[a][0] + offset.v[1] * m.m[a][1] + offset.v[2] * m.m[a][2];
            velocity.v[a] = car->body->velocity.v[0] * m.m[a][0] + car->body->velocity.v[1] * m.m[a][1] +
                            car->body->velocity.v[2] * m.m[a][2];
        }
        bool beside = std::fabs(at.v[0]) >= 0.5f * std::fabs(at.v[2]);
        bool sliding = std::fabs(velocity.v[0]) > std::fabs(velocity.v[2]);
        // Needs almost no speed along the car: a spin of 3 passes only if that speed is below
        // 0.005.
        bool spinning = std::fabs(w.v[1]) > 600.0f * std::fabs(velocity.v[2]);
        // Positive z is the car's rear, so this is a pedestrian behind a car that is reversing.
        bool behind = at.v[2] > 0.0f && velocity.v[2] > 0.0f;
        facts.sideways_or_backwards = (beside && (sliding || spinning)) || behind;
    }
    const tPed_award_case& chosen = kPed_award_table[PedAwardCase(facts)];
    // The combo and the row multiply: with 100 credits per kill, the second kill of a combo struck
    // sideways pays 100 * 2 * 2 = 400.
    award *= chosen.multiplier;
    // A combo of 2 shows message 8, and the highest, 10, shows message 16.
    int message = chosen.message == -2 ? gPed_combo + 6 : chosen.message;
    if (message >= 0) {
        gRace_events.show_big_headup_message(message);
    }
    gRace_events.award_credits(award);
    gPed_last_award = award;
    gPed_last_award_ped = pedestrian;
    gRace_events.award_time(gPed_settings.time_per_kill[skill]);
}

// The blow that hands a pedestrian over to physics. It finds the damage from the difference in
// momentum, lets ZorevuPed apply it, and opens the body to collisions with walkers. Ignored during
// a replay and until the pedestrian has the kPed_processed_twice flag.
void PedBodyHit(tBoner_actor* actor, tCollision_object* body, tCollision_object* other) {
    tPedestrian* pedestrian = PedOfActor(actor);
    if (pedestrian == nullptr || !(pedestrian->flags & kPed_processed_twice) || gAction_replay_playing) {
        return;
    }
    uint32_t now = GameClockMs();
    tPed_process* process = pedestrian->process;
    pedestrian->sequence++;
    if (process != nullptr) {
        // A new hit starts the count of tumbles afresh for PedBodyAtRest.
        process->bounces = 0;
        process->turn_start_time = 0;
    }
    AttributePedHit(pedestrian, other);
    // Taken before the damage, so the incident at the end is recorded only for a pedestrian that
    // was alive when hit.
    bool alive = pedestrian->health > 0;
    tCollision_object* own = body != nullptr ? body : PedBody(actor);
    br_vector3 momentum = {};
    for (int a = 0; a < 3; a++) {
        float theirs = other != nullptr ? other->mass * other->velocity.v[a] : 0.0f;
        float mine = own != nullptr ? own->mass * own->velocity.v[a] : 0.0f;
        momentum.v[a] = theirs - mine;
    }
    // A body of mass 1.2 at speed 3 against a standing figure gives 3.6 squared, 12.96, which is
    // enough for death move 92; below 10 it is 91.
    float g = Dot(momentum, momentum);
    if (IsTailBall(other)) {
        g *= 10.0f;
    }
    float damage;
    if (gPed_switches.exploding) {
        damage = (float)gPed_settings.damage_per_limb * 5.0f;
    } else {
        damage = gPed_settings.hit_energy_scale != 0.0f ? g / gPed_settings.hit_energy_scale * 100.0f : 0.0f;
    }
    int dead = ZorevuPed(pedestrian, damage, 90, g >= 10.0f ? 92 : 91, other);
    if (!dead) {
        PlayPedSound(pedestrian, damage > 66.0f ? 1 : 0, 0, other);
    } else {
        PlayPedSound(pedestrian, damage > 200.0f ? 2 : 1, 0, other);
        StartPedMove(pedestrian, 94, -1, 0, 0, now, ePed_dead);
    }
    if (own != nullptr) {
        // A detached bone stays in the active category, which walkers ignore; a whole figure
        // becomes struck, which they meet. Either way the body stops ignoring passive walkers.
        bool bone = own->owner_kind == kBoner_body_detached + 2;
        SetPedBodyCollision(own, bone ? kPed_collide_active : kPed_collide_struck, kPed_collide_active);
    }
    PipePhysicsChange(pedestrian, 1, 5);
    if (alive && process != nullptr &&
        (IsPlayerCar(process->hitter) || (other != nullptr && other->owner_kind == kOwner_tail && TailCounts(now)))) {
        PipeIncident(pedestrian, static_cast<tCar_spec*>(process->hitter));
    }
}

// Takes contacts with the world as well as with cars and other bodies; a null other below stands
// for the world or a breakable. Two pedestrians touching are left out.
void HitPedWithCar(tContact* contact, float impulse, const br_vector3* point) {
    if (gAction_replay_playing || contact == nullptr) {
        return;
    }
    tCollision_object* body = contact->body_a;
    tCollision_object* other = contact->kind == kContact_breakable ? nullptr : contact->body_b;
    // The contact can name the pedestrian on either side, so the two are swapped to have it in
    // body.
    if (PedOfBody(body) == nullptr) {
        std::swap(body, other);
    }
    tPedestrian* pedestrian = PedOfBody(body);
    if (pedestrian == nullptr || PedOfBody(other) != nullptr) {
        return;
    }
    uint32_t now = GameClockMs();
    tBoner_actor* actor = pedestrian->boned_actor;
    tPed_process* process = pedestrian->process;
    AttributePedHit(pedestrian, other);
    float impact = impulse;
    // Blows of the tail's ball, and contacts while falling faster than 1.7, count ten times.
    if (IsTailBall(other) || body->velocity.v[1] < -1.7f) {
        impact *= 10.0f;
    }
    float damage;
    if (gPed_switches.exploding) {
        damage = (float)(actor->personality->form->bone_count * gPed_settings.damage_per_limb);
    } else {
        damage = impact * gPed_settings.impact_scale * (other == nullptr ? 1.5f : 1.0f);
    }
    if (!(damage > 0.0f)) {
        return;
    }
    // A survivor keeps its present move, since -1 starts none; only a death changes it.
    int dead = ZorevuPed(pedestrian, damage, -1, 94, other);
    tCar_spec* car = CarOfOther(other);
    // Each contact with the player's moving car that the pedestrian survives counts as a push. The
    // 80th pays the crippling bonus, unless it was paid before.
    if (!dead && process != nullptr && IsPlayerCar(car) && car->body != nullptr &&
        Dot(car->body->velocity, car->body->velocity) > 0.001f && !(process->hit_kind & kPed_hit_bonus_paid)) {
        process->pushed++;
        if (process->pushed >= 80 && IsPlayerCar(process->hitter)) {
            process->hit_kind |= kPed_hit_bonus_paid;
            gRace_events.award_credits(gPed_settings.credits_per_kill[SkillIndex()]);
            gRace_events.show_big_headup_message(4);
        }
    }
    if (impact >= 0.01f) {
        if (other != nullptr) {
            pedestrian->flags |= kPed_body_contact;
        } else {
            // A normal whose upward part is below 0.707 belongs to a face steeper than 45 degrees,
            // that is a wall. A contact without a face counts as level ground.
            float up = contact->face != nullptr ? contact->face->normal.v[1] : 1.0f;
            if (up < 0.707f) {
                pedestrian->flags |= kPed_steep_contact;
            }
        }
        // The two flags may come from different contacts: a splat needs the pedestrian to have met
        // both another body and a steep face. The splatted flag keeps it from happening again
        // until the pedestrian is on its feet.
        if ((pedestrian->flags & kPed_body_contact) && (pedestrian->flags & kPed_steep_contact) &&
            !(pedestrian->flags & kPed_splatted)) {
            StartPedMove(pedestrian, 96, -1, 0, 0, now, ePed_impacting);
            pedestrian->flags |= kPed_splatted;
            if (gPed_last_award_ped == pedestrian && pedestrian->health <= 0 &&
                now - pedestrian->death_time < kSplat_repeat_ms) {
                gRace_events.show_big_headup_message(1);
                gRace_events.award_credits(gPed_last_award);
                // Clearing the pedestrian and the amount makes the repeated award a one-time
                // payment.
                gPed_last_award_ped = nullptr;
                gPed_last_award = 0;
            }
        }
    }
    // Only the blood is skipped from here on; damage, bonus and splat have already been dealt
    // with.
    if (PedBodyInWater(body) || PedGoreValue() == 0) {
        return;
    }
    // ZorevuPed scaled only its own copy of the damage, so the impact needs the mass factor here
    // for the blood.
    float k = MassFactor(body, actor);
    SprayPedBlood(pedestrian, body, other, impact * k, point, gPed_settings.first_impact_giblet);
    if (other == nullptr && pedestrian->health <= 0 && process != nullptr) {
        const br_material* material = contact->face != nullptr ? contact->face->material : nullptr;
        // These materials take no smears; a contact without a material does. The length is checked
        // before the sixth character is read, so a short identifier is never read past its end.
        bool unmarked =
            material != nullptr && ((material->colour_map != nullptr && material->colour_map->type == 18) ||
                                    (material->identifier != nullptr && std::strlen(material->identifier) == 12 &&
                                     material->identifier[5] == '|'));
        if (!unmarked) {
            GatherPedSmear(pedestrian, contact, point);
        }
    }
}

// Called for a body that has come to rest. Returns 0 when it has just been given a new tumble, and
// 1 when it is left to settle: the dead get their pool, while the living walk on, get up or stay
// down.
int PedBodyAtRest(tBoner_actor* actor, tCollision_object* body) {
    tPedestrian* pedestrian = PedOfActor(actor);
    if (pedestrian == nullptr || gAction_replay_playing || body == nullptr) {
        return 1;
    }
    uint32_t now = GameClockMs();
    tPed_process* process = pedestrian->process;
    if (pedestrian->flags & kPed_removed) {
        PipePhysicsChange(pedestrian, 5, 1);
        return 1;
    }
    const br_matrix34& m = body->actor != nullptr ? body->actor->t.t.mat : body->matrix;
    pedestrian->position = {{m.m[3][0], m.m[3][1], m.m[3][2]}};
    const br_vector3 normal = {{0.0f, 1.0f, 0.0f}};
    bool alive = pedestrian->health > 0;
    // Only the living count as upright, with the body's up axis within about 21 degrees of the
    // vertical.
    bool upright = m.m[1][1] > 0.93f && alive;
    int longest = 0;
    for (int a = 1; a < 3; a++) {
        if (body->bounds.max.v[a] - body->bounds.min.v[a] > body->bounds.max.v[longest] - body->bounds.min.v[longest]) {
            longest = a;
        }
    }
    br_vector3 axis = {{-m.m[longest][0], -m.m[longest][1], -m.m[longest][2]}};
    float u = Dot(normal, axis);
    bool flat = !upright && std::fabs(u) < 0.706f;
    int bounces = process != nullptr ? process->bounces : 0;
    if (flat && bounces < (alive ? 3 : 2) && process != nullptr) {
        LieDown(pedestrian, now);
        // The first tumble goes in the positive direction; each later one flips it half of the
        // time.
        if (process->bounce_sign == 0 || RandomIntInRange(0, 1) == 0) {
            process->bounce_sign = process->bounce_sign == 1 ? -1 : 1;
        }
        PlayPedSound(pedestrian, 3, 0, nullptr);
        br_vector3 tumble = {{axis.v[0] * 8.0f * process->bounce_sign, axis.v[1] * 8.0f * process->bounce_sign,
                              axis.v[2] * 8.0f * process->bounce_sign}};
        SpinBodyFromImpulse(body, &tumble, 1.39f, 0.0f);
        process->bounces++;
        return 0;
    }
    PipePhysicsChange(pedestrian, 5, 1);
    pedestrian->sequence++;
    LieDown(pedestrian, now);
    if (process != nullptr) {
        process->bounces = 0;
    }
    // The dead stay where they are, and in water they leave no pool.
    if (!alive) {
        Twitch(pedestrian, now);
        if (!PedBodyInWater(body)) {
            LayPedPool(pedestrian);
        }
    } else {
        int looked_up = 0, fresh = 0;
        br_vector3 ground = pedestrian->position;
        FindPedGround(pedestrian, &looked_up, &fresh, &ground, 1, now);
        if ((flat || (upright && gPed_switches.attraction)) && !gPed_switches.no_kill) {
            PlayPedSound(pedestrian, 5, 0, nullptr);
            KillPed(pedestrian, nullptr);
            LieDown(pedestrian, now);
            Twitch(pedestrian, now);
        } else if ((actor->detached >> 3 & 1u) && (actor->detached >> 5 & 1u)) {
            StartPedMove(pedestrian, 93, -1, 0, 0, now, ePed_impacting);
            StartPedHeadSequence(pedestrian, kPed_looping_cry);
            CripplingBonus(pedestrian);
        } else {
            if (actor->detached != 0) {
                CripplingBonus(pedestrian);
            }
            // Cleared for one that recovers, so that it can be splatted again later.
            pedestrian->flags &= (uint16_t)~kPed_splatted;
            if (upright) {
                br_vector3 facing = actor->facing;
                TurnPedToward(pedestrian, &facing, 0.0f, now);
                pedestrian->action = ePed_walking;
                StartPedWalkOrRun(pedestrian, now, 41);
                pedestrian->last_alarm_time = now;
            } else {
                br_vector3 facing =
                    GetUpAxis(actor, FormValue(actor, u > 0.0f ? kPed_form_get_up_a : kPed_form_get_up_b));
                // Flattened so that the figure turns only about the vertical, however the body
                // lies.
                facing.v[1] = 0.0f;
                TurnPedToward(pedestrian, &facing, 0.0f, now);
                StartPedMove(pedestrian, u > 0.0f ? 80 : 81, -1, 0, 0, now, ePed_getting_up);
            }
            MeasurePedWayAhead(pedestrian, nullptr);
            LookForPedThreats(pedestrian, now);
        }
    }
    // Ends the struck state given by PedBodyHit, so walkers pass through this body again.
    SetPedBodyCollisionByMode(body);
    ClearBodyImmersion(body);
    return 1;
}

// Runs while physics moves the body. Position and velocity are copied to the pedestrian during a
// replay too; the move rates, the struggle in water and the recording are for live play only.
void PedBodyMoved(tBoner_actor* actor, tCollision_object* body, void* argument) {
    (void)argument;
    tPedestrian* pedestrian = PedOfActor(actor);
    if (pedestrian == nullptr || body == nullptr) {
        return;
    }
    const br_matrix34& m = body->actor != nullptr ? body->actor->t.t.mat : body->matrix;
    pedestrian->position = {{m.m[3][0], m.m[3][1], m.m[3][2]}};
    actor->velocity = body->velocity;
    br_vector3 velocity = body->velocity;
    SpinBodyFromImpulse(body, &velocity, 1.39f, 0.1f);
    if (gAction_replay_playing) {
        return;
    }
    uint32_t now = GameClockMs();
    bool water = PedBodyInWater(body);
    int move = CurrentMove(actor);
    if (move == 93 || move == 94 || move == 97) {
        float speed = std::sqrt(Dot(body->velocity, body->velocity));
        // Faster bodies get a lower rate: a speed of 0.5 gives 50 times 0.6 to 1.4, so 30 to 70. A
        // still body gets 150, and the next line holds the rate between 20 and 150. Water raises
        // it after that limit, up to 225.
        float rate = speed > 0.0f ? 25.0f / speed * RandomFloatInRange(0.6f, 1.4f) : 150.0f;
        rate = rate < 20.0f ? 20.0f : (rate > 150.0f ? 150.0f : rate);
        if (water) {
            rate *= 1.5f;
        }
        SetPedMoveRate(actor, -1, (int)rate, 0, 0, now);
    }
    // A living body in water that has nearly stopped turning gets a new random spin, so it keeps
    // struggling. It is also pushed down a little unless it is already sinking.
    if (water && pedestrian->health > 0 && Dot(body->angular_velocity, body->angular_velocity) < 1.0f) {
        for (float& w : body->angular_velocity.v) {
            w = RandomFloatInRange(-5.0f, 5.0f);
        }
        if (body->immersion < 1.0f && body->velocity.v[1] >= -0.02f) {
            body->velocity.v[1] -= RandomFloatInRange(0.0f, 0.3f);
        }
    }
    PipePedMatrix(PedReplayId(pedestrian), &m);
}

// Throws a pedestrian down without a strike. The health is not touched here, only used to choose
// between lying dead and lying crying.
void KnockPedDown(tPedestrian* pedestrian, uint32_t time, float speed, float spin) {
    tBoner_actor* actor = pedestrian->boned_actor;
    if (pedestrian->health <= 0) {
        StartPedMove(pedestrian, 94, -1, 0, 0, time, ePed_impacting);
    } else {
        StartPedMove(pedestrian, 93, -1, 0, 0, time, ePed_impacting);
        StartPedHeadSequence(pedestrian, kPed_looping_cry);
    }
    if (!(actor->physics_state & kBoner_physics_drives)) {
        SetPedPhysicsMode(pedestrian, 5, time);
    }
    // Fetched after the switch to physics, because PedBody's answer depends on the mode.
    tCollision_object* body = PedBody(actor);
    if (body == nullptr) {
        return;
    }
    // A speed of 2 gives up to 1.4 either way sideways and 0 to 1.4 upward, so the throw is never
    // into the ground.
    br_vector3 velocity = {{RandomFloatInRange(-0.7f, 0.7f) * speed, RandomFloatInRange(0.0f, 0.7f) * speed,
                            RandomFloatInRange(-0.7f, 0.7f) * speed}};
    br_vector3 turn;
    for (float& w : turn.v) {
        w = RandomFloatInRange(-4.0f, 4.0f) * spin;
    }
    PRAXSetObjectMoving(body, &velocity, &turn, 1);
}
