// What a smash sets off: its sound, pieces, explosions and spill, the
// player's awards, race-variable changes, and the delayed launches of
// nearby objects and chain smashes of nearby smashables.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cars/car.h"
#include "cars/non_car_objects.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "platform/actor_utilities.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/vectors.h"
#include "race/race_events.h"
#include "race/race_info.h"
#include "race/race_view.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/oil_spills.h"
#include "world/smash.h"
#include "world/smash_internal.h"
#include "world/track.h"

// Carries out the side effects of a smash, at once or after a delay. DoSmash plays the sound,
// throws pieces, gives awards, starts explosions and the spill and changes race variables, while
// launches and chain smashes go into the shared table below. A slot with a null body is free; type
// 0 holds a group of objects to launch, type 1 a single chain smash. ProcessPendingEffects works
// through the table against the game clock and hands chain smashes back to the ordinary impact
// functions. The slots keep raw pointers to bodies, actors and effect records, so these must
// outlive them or ResetPendingEffects must empty the table first.
tPending_effect gPending_effects[kMax_pending_effects];

using namespace vector_ops;

namespace {

const int kMax_chain_faces = 400;
// 1 / 6.9, which undoes the factor ProcessPendingEffects puts on the velocity before
// CalcLaunchMotion.
const float kWorld_per_physics = 0.14492753f;

// An equal or reversed range gives its first value without drawing a random number: {500, 500}
// gives 500 and {300, 100} gives 300.
int RandomInRange(const int range[2]) { return range[0] < range[1] ? RandomIntInRange(range[0], range[1]) : range[0]; }

bool IsLocalPlayersCar(const tCollision_object* body) {
    tCar_spec* car = CarOfBody(body);
    return car != nullptr && car->driver == eDriver_local_human;
}

br_vector3 ActorPosition(br_actor* actor) {
    br_vector3 p;
    ActorPositionInWorld(&p, actor);
    return p;
}

// The box is three minima followed by three maxima, edges included. An axis whose minimum exceeds
// its maximum lets no point in, hence the sorting in PlaceBox.
bool InsideBox(const float* box, const br_vector3& p) {
    for (int a = 0; a < 3; a++) {
        if (p.v[a] < box[a] || p.v[a] > box[a + 3]) return false;
    }
    return true;
}

// A box given relative to a frame: both corners carried through it and
// sorted again per axis.
void PlaceBox(float* out, const float* box, bool absolute, const br_matrix34* frame) {
    std::memcpy(out, box, sizeof(float) * 6);
    // An absolute box is already in world coordinates and stays as copied.
    if (absolute || frame == nullptr) {
        return;
    }
    br_vector3 a = {{box[0], box[1], box[2]}}, b = {{box[3], box[4], box[5]}}, ta, tb;
    BrMatrix34ApplyP(&ta, &a, frame);
    BrMatrix34ApplyP(&tb, &b, frame);
    // A frame turned half round about y at the origin takes x values 1 and 3 to -1 and -3; sorting
    // makes that -3 to -1 again.
    for (int i = 0; i < 3; i++) {
        out[i] = ta.v[i] < tb.v[i] ? ta.v[i] : tb.v[i];
        out[i + 3] = ta.v[i] < tb.v[i] ? tb.v[i] : ta.v[i];
    }
}

// Null when the table is full, in which case the callers drop the effect. Since a null body marks
// a free slot, both queueing functions refuse to work without a body.
tPending_effect* FreeEffectSlot() {
    for (tPending_effect& slot : gPending_effects) {
        if (slot.body == nullptr) return &slot;
    }
    return nullptr;
}

// Without a body or its actor the frame is the identity, so relative boxes are then measured from
// the world origin.
br_matrix34 BodyFrame(tCollision_object* body) {
    br_matrix34 m;
    BrMatrix34Identity(&m);
    if (body != nullptr && body->actor != nullptr) {
        BrActorToActorMatrix34(&m, body->actor, nullptr);
    }
    return m;
}

// Builds one group per launch entry: the non-car objects that stand in its box now, each with its
// own due time. The group is put together on the stack and takes a slot only if it holds at least
// one object.
void QueueNonCarLaunches(br_actor* actor, tSmash_effects* effects, tCollision_object* body, uint32_t now) {
    if (body == nullptr) {
        return;
    }
    br_matrix34 reference;
    // A smashed non-car object is itself the reference for boxes and launch directions; for other
    // targets it is the body that hit.
    if (actor != nullptr && actor->identifier != nullptr && actor->identifier[0] == '&') {
        BrActorToActorMatrix34(&reference, actor, nullptr);
    } else {
        reference = BodyFrame(body);
    }
    for (int i = 0; i < effects->launch_count; i++) {
        const tNon_car_launch* launch = &effects->launches[i];
        float box[6];
        PlaceBox(box, launch->box, launch->absolute == 1, &reference);
        tPending_effect group = {};
        // Objects are taken in track order, and those beyond kMax_launch_objects are left out.
        for (int n = 0; n < gTrack_spec.non_car_count && group.count < kMax_launch_objects; n++) {
            br_actor* object = gTrack_spec.non_car_actors[n];
            int number = object != nullptr ? NonCarNumberOfName(object->identifier) : -1;
            // A negative noncar accepts every number. A null object has number -1 and is rejected
            // by the first test, before ActorPosition would read it.
            if (number < 0 || (launch->noncar >= 0 && launch->noncar != number) ||
                !InsideBox(box, ActorPosition(object))) {
                continue;
            }
            group.actors[group.count] = object;
            // Each object draws its own delay: with now 10000 and a range of 100 to 300 they go
            // off at scattered times from 10100 to 10300.
            group.due_times[group.count] = now + (uint32_t)RandomInRange(launch->delay_ms);
            group.count++;
        }
        tPending_effect* slot = group.count > 0 ? FreeEffectSlot() : nullptr;
        if (slot == nullptr) {
            continue;
        }
        group.type = 0;
        group.body = body;
        // Copied now, because the body will have a different velocity by the time the objects are
        // launched.
        group.velocity = body->velocity;
        group.reference = {{reference.m[3][0], reference.m[3][1], reference.m[3][2]}};
        // Points into the effects record, which therefore has to stay in place until the launch is
        // done.
        group.launch = &launch->launch;
        *slot = group;
    }
}

// A box query can return many faces of one actor, and this keeps them to a single pending smash.
// Actor targets are matched by actor; face targets by material and exact vertices, because the
// slot holds a copy of the face.
bool ChainAlreadyPending(const tCollision_face* face, br_actor* actor, bool is_actor) {
    for (const tPending_effect& slot : gPending_effects) {
        if (slot.body == nullptr || slot.type != 1) continue;
        if (is_actor && slot.target_is_actor && slot.face.actor == actor) return true;
        if (!is_actor && !slot.target_is_actor && slot.face.material == face->material &&
            std::memcmp(slot.face.vertices, face->vertices, sizeof(face->vertices)) == 0) {
            return true;
        }
    }
    return false;
}

// The chain's target of a face, or null: its record, point and whether the
// target is the face's actor.
tSmashable_spec* ChainTarget(const tChain_smash* chain, const tCollision_face* face, br_vector3* point, int* is_actor) {
    // The material comes first: a face with a smashable material is never tried as part of its
    // actor, even when the chain does not accept that material.
    tSmashable_spec* record = face->material != nullptr ? SmashableOfName(face->material->identifier) : nullptr;
    if (record != nullptr) {
        // Kind 0 accepts everything. Kinds 1, 2 and 3 accept any material, any other named actor
        // or any non-car object; 4, 5 and 6 accept only the one that the chain names.
        bool accept = chain->name_kind == 0 || chain->name_kind == 1 ||
                      (chain->name_kind == 4 && std::strcmp(face->material->identifier, chain->name) == 0);
        if (!accept) return nullptr;
        *point = Scale(Add(Add(face->vertices[0], face->vertices[1]), face->vertices[2]), 1.0f / 3.0f);
        *is_actor = 0;
        return record;
    }
    br_actor* actor = face->actor;
    const char* name = actor != nullptr ? actor->identifier : nullptr;
    if (name == nullptr) return nullptr;
    int number = NonCarNumberOfName(name);
    bool accept = false;
    if (number >= 0) {
        record = gNon_car_smash_specs[number];
        // ProcessPendingEffects writes '!' at index 3 when a chain smash sets the object off, so
        // it is not chosen again. The length test comes first because a name may end before that
        // index.
        if (record == nullptr || (std::strlen(name) > 3 && name[3] == '!')) return nullptr;
        accept = chain->name_kind == 0 || chain->name_kind == 3 ||
                 (chain->name_kind == 6 && chain->name[1] == name[1] && chain->name[2] == name[2]);
    } else {
        record = SmashableOfName(name);
        if (record == nullptr) return nullptr;
        accept = chain->name_kind == 0 || chain->name_kind == 2 ||
                 (chain->name_kind == 5 && std::strcmp(name, chain->name) == 0);
    }
    if (!accept) return nullptr;
    *point = ActorPosition(actor);
    *is_actor = 1;
    return record;
}

// Finds the faces in each chain's box and queues one delayed smash per new target. Nothing is
// smashed here, so the face list stays valid throughout the loop.
void QueueChainSmashes(tCollision_object* body, tSmash_effects* effects, const br_vector3* direction, float force,
                       uint32_t now) {
    if (body == nullptr || effects->chain_count == 0) {
        return;
    }
    // One buffer shared by all calls, which works because nothing in the loop calls this function
    // again. Faces beyond its size are not considered.
    static tCollision_face faces[kMax_chain_faces];
    br_matrix34 frame = BodyFrame(body);
    br_vector3 body_position = {{frame.m[3][0], frame.m[3][1], frame.m[3][2]}};
    br_matrix34 identity;
    BrMatrix34Identity(&identity);
    for (int i = 0; i < effects->chain_count; i++) {
        const tChain_smash* chain = &effects->chains[i];
        float box[6];
        PlaceBox(box, chain->box, chain->absolute == 1, &frame);
        tFace_query query{};
        query.matrix = &identity;
        query.box.min = {{box[0], box[1], box[2]}};
        query.box.max = {{box[3], box[4], box[5]}};
        int count = FindFacesInBox(&query, faces, kMax_chain_faces, nullptr);
        for (int f = 0; f < count; f++) {
            const tCollision_face* face = &faces[f];
            // The hitting body's own faces may lie in the box and must not become targets.
            if (face->actor != nullptr && face->actor == body->actor) continue;
            br_vector3 target_point;
            int is_actor = 0;
            tSmashable_spec* record = ChainTarget(chain, face, &target_point, &is_actor);
            if (record == nullptr || ChainAlreadyPending(face, face->actor, is_actor)) continue;
            br_vector3 unit;
            if (chain->direction == 0) {
                // This is a unit vector when direction is as long as force: (0, 0, -3) with force
                // 3 gives (0, 0, -1). A zero force leaves a zero vector for the fallback below.
                unit = direction != nullptr && force != 0.0f ? Scale(*direction, 1.0f / force) : br_vector3{};
            } else {
                // Points from the target to the body, and kind 2 turns it round: with the body at
                // x 5 and the target at x 2 it is +1, or -1 for kind 2.
                unit = Sub(body_position, target_point);
                if (chain->direction == 2) unit = Scale(unit, -1.0f);
                float length = Length(unit);
                unit = length > 0.0f ? Scale(unit, 1.0f / length) : br_vector3{};
            }
            // The negated comparison also catches NaN. The fallback axis makes sure that the
            // impact vector has a direction.
            if (!(LengthSquared(unit) > 0.0f) || !std::isfinite(LengthSquared(unit))) {
                unit = {{1.0f, 0.0f, 0.0f}};
            }
            tPending_effect* slot = FreeEffectSlot();
            // Once the table is full no later face or chain could find a slot either, so the whole
            // search ends.
            if (slot == nullptr) return;
            std::memset(static_cast<void*>(slot), 0, sizeof(*slot));
            slot->type = 1;
            slot->body = body;
            slot->velocity = body->velocity;
            slot->due = now + (uint32_t)RandomInRange(chain->delay_ms);
            // A negative chain force is a share of the force of this smash: -0.5 with force 3
            // gives 1.5.
            slot->force = chain->force >= 0.0f ? chain->force : -(force * chain->force);
            slot->impact_vector = Scale(unit, slot->force);
            slot->point = target_point;
            slot->target_is_actor = is_actor;
            // Copied by value, since the next query overwrites the buffer.
            slot->face = *face;
            slot->record = record;
        }
    }
}

// The repeated and single-shot modes pay only for the local player's car, while
// kAward_doitregardless pays whatever body did it. The awarded mark sits in the effects record, so
// a single shot is spent once for all smashes that share the record.
void Awards(tCollision_object* body, tSmash_effects* effects, float force) {
    bool mine = IsLocalPlayersCar(body);
    bool due = (mine && effects->award_mode == kAward_repeated) ||
               (mine && effects->award_mode == kAward_singleshot && !effects->awarded) ||
               effects->award_mode == kAward_doitregardless;
    if (!due) {
        return;
    }
    effects->awarded = 1;
    if (effects->credits > 0.0f) {
        gRace_events.award_credits((int)effects->credits);
    } else if (effects->credits < 0.0f) {
        // A negative amount is a rate per unit of force: -100 with force 30 gives 3000. The cap is
        // applied before the conversion to int, so a huge force cannot overflow it.
        float amount = -force * effects->credits;
        gRace_events.award_credits_rounded(amount > 20000.0f ? 20000 : (int)amount);
    }
    if (effects->time > 0.0f) {
        gRace_events.award_time((int)effects->time);
    } else if (effects->time < 0.0f) {
        // The same scheme with a cap of 60: -2 gives 20 at force 10 and 60 from force 30 upwards.
        float amount = -force * effects->time;
        gRace_events.award_time_rounded(amount > 60.0f ? 60 : (int)amount);
    }
    if (effects->message != 0) {
        gRace_events.show_headup_message(4, 0, 3000, -4, GetGameText(effects->message));
    }
    if (effects->big_message != 0) {
        gRace_events.show_big_headup_message(effects->big_message);
    }
}

void ChangeRaceVariables(const tSmash_effects* effects) {
    for (int i = 0; i < effects->variable_count; i++) {
        const tRace_variable_change& change = effects->variables[i];
        // 9999 is a marker for toggling and is never added as an amount.
        if (change.amount == 9999) {
            ToggleRaceVariable(change.variable);
        } else {
            AddToRaceVariable(change.variable, change.amount);
        }
    }
    // Tested after all changes, and only when this smash made some. kind_values[0] selects the
    // variable and kind_values[1] is its goal: with a goal of 10, a step from 9 to 10 ends the
    // race.
    if (effects->variable_count > 0 && RaceKind() >= 4 && gRace_info.race != nullptr &&
        GetRaceVariable(gRace_info.race->kind_values[0]) >= gRace_info.race->kind_values[1]) {
        gRace_events.declare_race_over(3);
    }
}

void StartSpill(const tSpill_spec* spill, br_actor* actor) {
    // A null material means that the effects have no spill.
    if (spill->material == nullptr || actor == nullptr) {
        return;
    }
    StartOilSpill(nullptr, actor, actor->model, (uint32_t)spill->delay_ms, spill->full_size[0], spill->full_size[1],
                  spill->growth[0], spill->growth[1], spill->initial_size, spill->skid[0], spill->skid[1],
                  spill->grip[0], spill->grip[1], spill->material, 0);
}

}  // namespace

// With from_network set, the launches, chain smashes, power-up and awards are skipped; sound,
// pieces, explosions, spill and race variables still happen. The seed is handed on unchanged to
// the code that makes the pieces.
void DoSmash(tCollision_object* body, tSmashable_spec* record, tTexture_change* texture_change, tSmash_effects* effects,
             uint32_t seed, const br_vector3* velocity, const br_vector3* point, const br_vector3* sound_point,
             br_actor* actor, uint32_t now, const br_matrix34* matrix, const br_bounds3* bounds, float force,
             const br_vector3* direction, int from_network) {
    (void)record;
    if (effects->sound_count > 0) {
        int sound = effects->sounds[RandomIntInRange(0, effects->sound_count - 1)];
        StartSoundAtPoint(gEffects_outlet, sound, sound_point, &gZero_vector3, 1, 255, RandomIntInRange(57344, 73728),
                          65536);
    }
    if (!from_network) {
        QueueNonCarLaunches(actor, effects, body, now);
        QueueChainSmashes(body, effects, direction, force, now);
        if (effects->powerup != 0 && IsLocalPlayersCar(body) && body->actor != nullptr) {
            br_vector3 p;
            ActorPositionInWorld(&p, body->actor);
            // Compares squared distance, so the car has to be within about 1.41 units of the smash
            // point.
            if (LengthSquared(Sub(p, *point)) < 2.0f) {
                QueueSmashPowerup(body, effects->powerup, nullptr);
            }
        }
    }
    // Stays at the origin when there is no body or it has no actor.
    br_vector3 body_position = {};
    if (body != nullptr && body->actor != nullptr) {
        ActorPositionInWorld(&body_position, body->actor);
    }
    for (int i = 0; i < effects->shrapnel_count; i++) {
        CreateSmashPieces(texture_change, &effects->shrapnel[i], seed, velocity, point, sound_point, actor, now, matrix,
                          bounds, force, &body_position, from_network);
    }
    if (!from_network) {
        Awards(body, effects, force);
    }
    if (actor != nullptr && effects->explosions.count > 0) {
        br_vector3 where = ActorPosition(actor);
        // Explosions out of sight are not started, except during action replay.
        if (gAction_replay_playing || !PointIsOutOfSight(&where, 0.0f)) {
            // Explosions spread over the bounds passed in, else over those of the model, else over
            // an empty box at the origin.
            br_bounds3 spread = bounds != nullptr         ? *bounds
                                : actor->model != nullptr ? actor->model->bounds
                                                          : br_bounds3{};
            SpawnDebris(&effects->explosions, actor, &spread, nullptr);
        }
    }
    StartSpill(&effects->spill, actor);
    // Not tied to from_network, so a smash received from another machine changes the variables
    // here too.
    ChangeRaceVariables(effects);
}

void ProcessPendingEffects() {
    uint32_t now = GameClockMs();
    for (tPending_effect& slot : gPending_effects) {
        if (slot.body == nullptr) continue;
        if (slot.type == 1) {
            if (now < slot.due) continue;
            // Copied and freed before the smash runs, because that smash may queue new effects and
            // could be given this very slot. Clearing it afterwards would lose the new entry.
            tPending_effect chain = slot;
            slot.body = nullptr;
            br_actor* actor = chain.face.actor;
            if (chain.target_is_actor && actor != nullptr && NonCarNumberOfName(actor->identifier) >= 0) {
                ActivateNonCarObject(actor);
                // Marks the object as set off, the mark ChainTarget looks for. In a
                // three-character name such as "&07" index 3 is the terminator, so such a name is
                // left alone.
                if (std::strlen(actor->identifier) > 3) actor->identifier[3] = '!';
                // The impact vector also serves as direction. Its length equals the force, which
                // is what a further chain of direction kind 0 needs to get a unit vector.
                SmashNonCarActor(chain.body, actor, chain.force, &chain.point, &chain.impact_vector,
                                 &chain.impact_vector, 1, 0);
            } else {
                DoSmashOnImpact(chain.body, &chain.face, chain.force, &chain.point, &chain.impact_vector,
                                &chain.impact_vector, 1, 0);
            }
            continue;
        }
        // Counts the objects still waiting; the slot is kept until none is left.
        int left = 0;
        for (int i = 0; i < slot.count; i++) {
            br_actor* actor = slot.actors[i];
            if (actor == nullptr) continue;
            if (now < slot.due_times[i]) {
                left++;
                continue;
            }
            // Cleared before the checks below, so an object that cannot be launched is not tried
            // again every frame.
            slot.actors[i] = nullptr;
            tNon_car_spec* object = ActivateNonCarObject(actor);
            if (object == nullptr || object->body == nullptr) continue;
            // Triggered objects are not thrown. Outside net mode 3 the low byte of their flags
            // becomes 1 and the higher bits stay, as in 0x1234 to 0x1201.
            if (object->spec_flags & kNon_car_triggered) {
                if (gNet_mode != 3) {
                    object->spec_flags = (object->spec_flags & ~0xffu) | 1u;
                }
                continue;
            }
            // The object's position is read now, as it may have moved during the delay, whereas
            // reference and velocity date from the smash.
            br_vector3 position = ActorPosition(actor);
            br_vector3 velocity, spin;
            br_vector3 world_velocity = Scale(slot.velocity, 6.9f);
            CalcLaunchMotion(slot.launch, &world_velocity, &velocity, &spin, 1.0f, &gZero_vector3, &slot.reference,
                             &position);
            object->body->velocity = Scale(velocity, kWorld_per_physics);
            object->body->angular_velocity = Scale(spin, 0.0958738f);
            // The object now has a velocity, so it no longer counts as resting.
            object->body->at_rest = 0;
        }
        if (left == 0) {
            slot.body = nullptr;
        }
    }
}

// Follows the same rules as DoSmash for sound, explosions and spill, but with no body involved it
// throws no pieces, gives no awards and queues nothing.
void SmashPowerupObject(br_actor* actor) {
    tSmash_effects* effects = &gBuilt_in_smash_specs[kSmash_spec_powerup_object].effects;
    if (actor == nullptr) {
        return;
    }
    br_vector3 where = ActorPosition(actor);
    if (effects->sound_count > 0) {
        int sound = effects->sounds[RandomIntInRange(0, effects->sound_count - 1)];
        StartSoundAtPoint(gEffects_outlet, sound, &where, &gZero_vector3, 1, 255, RandomIntInRange(57344, 73728),
                          65536);
    }
    if (effects->explosions.count > 0 && (gAction_replay_playing || !PointIsOutOfSight(&where, 0.0f))) {
        br_bounds3 bounds = actor->model != nullptr ? actor->model->bounds : br_bounds3{};
        SpawnDebris(&effects->explosions, actor, &bounds, nullptr);
    }
    StartSpill(&effects->spill, actor);
}

// Lets other code reach StartSpill, which is local to the unnamed namespace.
void StartSpillFromSpec(const tSpill_spec* spill, br_actor* actor) { StartSpill(spill, actor); }

// All-zero slots have a null body and so count as free; whatever was still waiting is dropped
// without being carried out.
void ResetPendingEffects() { std::memset(static_cast<void*>(gPending_effects), 0, sizeof(gPending_effects)); }
