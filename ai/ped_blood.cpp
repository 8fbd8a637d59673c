// Pedestrians' blood: sprays and giblets from hits, drops bleeding from
// lost limbs, pools under corpses and smears of bodies sliding on the track.
#include <cmath>

#include "ai/ai.h"
#include "ai/ped_effects.h"
#include "ai/pedestrians.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/skid_marks.h"
#include "world/smash.h"
#include "world/smash_internal.h"

// Group ids for the thrown pieces: a spray takes the current value, then counts it down. The two
// counters start 0x40000000 apart, so giblets and bleeding drops keep distinct ids until that many
// sprays of giblets have been made.
uint32_t gPed_giblet_id = 0xffffffffu;
uint32_t gPed_bleed_id = 0xbfffffffu;

namespace {

// The gathered bit lasts from a frame's first contact until the trail step has used it; the laying
// bit stays from frame to frame while a trail goes on.
enum { kSmear_laying = 0x01, kSmear_gathered = 0x02, kNo_mark = 0xffff };

// Shared by the whole crowd: one twitching corpse's attempt holds back those of all the others for
// 300 ms.
uint32_t gTwitch_spray_time = 0;

// Bleeding directions of wounds on the root bone, bones 0 to 9.
const br_vector3 kRoot_directions[kPed_bleeding_bones] = {
    {{0.0f, 0.0f, 0.0f}},  {{0.0f, 1.0f, 0.0f}}, {{0.0f, -1.0f, 0.0f}}, {{0.0f, -1.0f, 0.0f}}, {{0.0f, -1.0f, 0.0f}},
    {{0.0f, -1.0f, 0.0f}}, {{1.0f, 0.0f, 0.0f}}, {{1.0f, 0.0f, 0.0f}},  {{-1.0f, 0.0f, 0.0f}}, {{-1.0f, 0.0f, 0.0f}},
};

float Dot(const br_vector3& a, const br_vector3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }

br_vector3 Cross(const br_vector3& a, const br_vector3& b) {
    return {{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
}

br_vector3 Scaled(const br_vector3& v, float k) { return {{v.v[0] * k, v.v[1] * k, v.v[2] * k}}; }

bool IsZero(const br_vector3& v) { return v.v[0] == 0.0f && v.v[1] == 0.0f && v.v[2] == 0.0f; }

// Coordinates are cut to whole units, so points in the same unit cell give the same value; callers
// mix in the time to tell sprays apart.
uint32_t PointSeed(const br_vector3& p) {
    return (uint32_t)(int32_t)p.v[0] ^ (uint32_t)(int32_t)p.v[1] ^ (uint32_t)(int32_t)p.v[2];
}

// One piece of a spray: placed by the motion's clumping round the point,
// launched, timed.
bool ThrowPiece(br_model* model, uint32_t id, const tPed_debris_motion& motion, uint32_t time,
                const br_vector3* position, const br_vector3* contact, const br_vector3* velocity,
                const br_vector3* normal) {
    // A null piece ends the attempt, and the false result tells the spray loops to stop asking for
    // more.
    tDebris_piece* piece = NewDebrisPiece(model, (int)id, 0);
    if (piece == nullptr) {
        return false;
    }
    float factor =
        SetDebrisPieceMotion(piece->actor, &motion.clump, nullptr, position, contact, nullptr, nullptr, nullptr);
    const br_matrix34& m = piece->actor->t.t.mat;
    // Read after the clumping has moved the actor, because the launch depends on where the piece
    // ended up and not on the spray's centre.
    br_vector3 at = {{m.m[3][0], m.m[3][1], m.m[3][2]}};
    CalcLaunchMotion(&motion.launch, velocity, &piece->velocity, &piece->spin, factor > 0.0f ? factor : 1.0f, normal,
                     contact, &at);
    piece->start_time = time;
    piece->last_time = time;
    // The piece hides at a random moment between the two lifetimes and ends at the longer one:
    // with 500 and 900 ms it hides 500 to 900 ms after the start and ends at 900. When the range
    // is empty no number is drawn.
    int shortest = motion.lifetime_ms[0], longest = motion.lifetime_ms[1];
    piece->end_time = time + (uint32_t)longest;
    piece->hide_time = time + (uint32_t)(shortest < longest ? RandomIntInRange(shortest, longest) : shortest);
    // An end time of 0 marks an unused slot, so a sum that wraps round to exactly 0 is moved to 1
    // to keep the piece alive.
    if (piece->end_time == 0) {
        piece->end_time = 1;
    }
    return true;
}

// Carries every live piece of one spray forward in a single step of the given length, for sprays
// that must appear as they would be some time after their start.
void Advance(uint32_t id, uint32_t time, uint32_t advance) {
    for (tDebris_piece& piece : gDebris_pieces) {
        if (piece.end_time != 0 && piece.group == (int)id) {
            piece.just_started = 0;
            MoveFlyingPiece(&piece, time + advance, advance);
            piece.last_time = time + advance;
        }
    }
}

// The generator seeded for a spray and put back after it on the value it
// gave first.
class tSeeded_draws {
  public:
    // One number is drawn before reseeding, and the destructor seeds with it. The random sequence
    // after a spray therefore doesn't depend on the spray's seed or on how many numbers it drew.
    // Copying is deleted because a second destructor would rewind the generator.
    explicit tSeeded_draws(uint32_t seed) : resume_((uint32_t)NextRandom()) { SeedRandom(seed); }
    ~tSeeded_draws() { SeedRandom(resume_); }
    tSeeded_draws(const tSeeded_draws&) = delete;
    tSeeded_draws& operator=(const tSeeded_draws&) = delete;

  private:
    uint32_t resume_;
};

}  // namespace

// Picks the index of the spray list, or -1 for none. The bounds are exclusive: 0.25 still gives
// list 0 and 0.05 gives none.
int PedSprayList(float energy) {
    if (energy > 0.5f) {
        return 2;
    }
    if (energy > 0.25f) {
        return 1;
    }
    return energy > 0.05f ? 0 : -1;
}

// Throws the spray for one hit: sparks a list chosen by energy at the root actor, then giblets
// from the table starting at first_entry. The two are independent, so a hit too weak for a list
// can still throw a giblet.
void SprayPedBlood(tPedestrian* pedestrian, tCollision_object* body, tCollision_object* other, float energy,
                   const br_vector3* contact, int first_entry) {
    if (PedGoreValue() == 0) {
        return;
    }
    uint32_t now = GameClockMs();
    br_actor* root = GetBonedActorRoot(pedestrian->boned_actor);
    int list = PedSprayList(energy);
    if (list >= 0 && root != nullptr) {
        SpawnDebris(&gPed_effect_specs.sprays[list], root, nullptr, nullptr);
    }
    // The seed goes into the recording along with the other inputs, so a replay can draw the same
    // pieces without storing each of them.
    uint32_t seed = PointSeed(*contact) ^ now ^ (uint32_t)(pedestrian - gPedestrian_array) ^
                    (other != nullptr ? (uint32_t)other->owner_kind << 24 : 0u);
    // The pieces take the speed of whatever struck the pedestrian, else of its own body, else
    // none. The factor 6.9 turns body velocity into metres a second.
    br_vector3 velocity = other != nullptr ? other->velocity : (body != nullptr ? body->velocity : br_vector3{});
    velocity = Scaled(velocity, 6.9f);
    br_vector3 position = pedestrian->position;
    SpawnPedDebris(gPed_giblet_id, now, seed, energy, first_entry, &position, contact, &velocity);
    // While a replay is playing the spray is not recorded again. The id is counted down only
    // afterwards, so the pieces and their record share it.
    if (!gAction_replay_playing) {
        PipePedBloodSpray(gPed_giblet_id, first_entry, seed, now, energy, &position, contact, &velocity);
    }
    gPed_giblet_id--;
}

// Returns the number of pieces thrown. An entry index outside the table returns 0 before the
// generator is touched, and a failed throw ends the spray with the count so far.
int SpawnPedDebris(uint32_t id, uint32_t time, uint32_t seed, float energy, int first_entry, const br_vector3* position,
                   const br_vector3* contact, const br_vector3* velocity) {
    const tPed_settings& s = gPed_settings;
    if (first_entry < 0 || first_entry >= s.giblet_count) {
        return 0;
    }
    tSeeded_draws draws(seed);
    int thrown = 0;
    for (int e = first_entry; e < s.giblet_count; e++) {
        const tPed_giblet_entry& entry = s.giblets[e];
        if (energy < entry.lowest_energy || entry.model_count == 0) {
            continue;
        }
        // One piece on reaching the lowest energy and one more for each full step above it: energy
        // 0.25 with lowest 0.02 and step 0.1 gives 2.3, cut to 2, plus 1, so 3. A step of 0 takes
        // the maximum and avoids the division.
        int count = entry.energy_per_piece > 0.0f ? (int)((energy - entry.lowest_energy) / entry.energy_per_piece) + 1
                                                  : entry.most_pieces;
        count = count < entry.most_pieces ? count : entry.most_pieces;
        for (int n = 0; n < count; n++) {
            br_model* model = entry.models[RandomIntInRange(0, entry.model_count - 1)];
            if (!ThrowPiece(model, id, gPed_effect_specs.giblet_motion, time, position, contact, velocity, nullptr)) {
                return thrown;
            }
            thrown++;
        }
    }
    return thrown;
}

int SpawnPedDebrisAdvanced(uint32_t id, uint32_t time, uint32_t seed, float energy, int first_entry,
                           const br_vector3* position, const br_vector3* contact, const br_vector3* velocity,
                           uint32_t advance) {
    int thrown = SpawnPedDebris(id, time, seed, energy, first_entry, position, contact, velocity);
    Advance(id, time, advance);
    return thrown;
}

// The spray's position doubles as its contact point, and the direction takes the place of the
// surface normal in the launch.
int SprayPedDrops(uint32_t id, uint32_t time, uint32_t seed, const br_vector3* position, const br_vector3* direction,
                  const br_vector3* velocity) {
    tSeeded_draws draws(seed);
    int thrown = 0;
    for (int n = 0; n < gPed_settings.drops_per_spray; n++) {
        if (!ThrowPiece(gPed_effect_specs.drop_model, id, gPed_effect_specs.drop_motion, time, position, position,
                        velocity, direction)) {
            break;
        }
        thrown++;
    }
    return thrown;
}

int SprayPedDropsAdvanced(uint32_t id, uint32_t time, uint32_t seed, const br_vector3* position,
                          const br_vector3* direction, const br_vector3* velocity, uint32_t advance) {
    int thrown = SprayPedDrops(id, time, seed, position, direction, velocity);
    Advance(id, time, advance);
    return thrown;
}

// The point is transformed with the bone's translation, the direction by its rotation part alone.
// What gets recorded is already in world space, so playback needs no bone matrix.
void BleedFromBone(const br_matrix34* matrix, const br_vector3* point, const br_vector3* direction,
                   const br_vector3* velocity) {
    uint32_t now = GameClockMs();
    br_vector3 at, toward;
    BrMatrix34ApplyP(&at, point, matrix);
    BrMatrix34ApplyV(&toward, direction, matrix);
    br_vector3 speed = Scaled(*velocity, 6.9f);
    uint32_t seed = PointSeed(at) ^ now;
    SprayPedDrops(gPed_bleed_id, now, seed, &at, &toward, &speed);
    if (!gAction_replay_playing) {
        PipePedBleed(gPed_bleed_id, seed, now, &at, &toward, &speed);
    }
    gPed_bleed_id--;
}

void BleedPed(tPedestrian* pedestrian, uint32_t now) {
    tPed_process* process = pedestrian->process;
    tBoner_actor* actor = pedestrian->boned_actor;
    tCollision_object* body = PedBody(actor);
    if (process == nullptr || PedGoreValue() == 0 || PedBodyInWater(body)) {
        return;
    }
    // The time is stored before the draw, so a failed 40 in 100 chance also waits 300 ms. Energy
    // 0.06 lies just above the 0.05 bound and gives the weakest spray list.
    if (gPed_switches.twitch != 0.0f && pedestrian->health <= 0 && pedestrian->action == ePed_dead &&
        now - gTwitch_spray_time >= 300) {
        gTwitch_spray_time = now;
        if (RandomIntInRange(0, 99) < 40) {
            SprayPedBlood(pedestrian, body, nullptr, 0.06f, &pedestrian->position, gPed_settings.first_impact_giblet);
        }
    }
    if (actor->detached == 0 || actor->actor_set < 0) {
        return;
    }
    // An interval of 0 means no waiting, so such a pedestrian goes through its wounds on every
    // call.
    if (process->bleeding_interval != 0 && now - process->last_bleed <= process->bleeding_interval) {
        return;
    }
    // A corpse bleeds ever more slowly: an interval of 500 ms grows to 600, 720 and 864, and the
    // next step, 1036, exceeds 1000 and becomes 0. From then on the parent side of a wound bleeds
    // only while it moves.
    if (pedestrian->health <= 0 && process->bleeding_interval != 0) {
        uint32_t longer = (uint32_t)(1.2f * (float)process->bleeding_interval);
        process->bleeding_interval = longer > 1000 ? 0 : longer;
    }
    process->last_bleed = now;
    const tBoner_form* form = actor->personality->form;
    // The cap keeps the bone index inside the direction table. The loop starts at 1 because bone 0
    // is the root, which has no parent to be torn from.
    int bones = form->bone_count < (int)kPed_bleeding_bones ? (int)form->bone_count : (int)kPed_bleeding_bones;
    const tBoner_body_set* spare = actor->spare_set >= 0 ? &form->boned_sets[actor->spare_set] : nullptr;
    for (int b = 1; b < bones; b++) {
        if (!(actor->detached >> b & 1u) || (actor->moving_on >> b & 1u)) {
            continue;
        }
        const tCollision_object* limb = spare != nullptr ? spare->bodies[b] : nullptr;
        br_vector3 limb_velocity = limb != nullptr ? limb->velocity : br_vector3{};
        uint8_t& stump = process->bleeding[b];
        int drops = gPed_settings.drops_per_spray;
        // The counter is the blood left in a severed limb. With 4 drops a spray, a resting limb
        // holding 10 goes to 6, then 2, then is emptied without a spray. A moving limb bleeds even
        // when its counter is 0.
        if (stump < drops && IsZero(limb_velocity)) {
            stump = 0;
        } else {
            stump = stump != 0 ? (uint8_t)(stump > drops ? stump - drops : 0) : 0;
            const br_matrix34* m = GetBonedActorBoneMatrix(actor, b);
            if (m != nullptr) {
                br_vector3 first = {{m->m[0][0], m->m[0][1], m->m[0][2]}};
                BleedFromBone(m, &actor->personality->parts[b].own_joint_point, &first, &limb_velocity);
            }
        }
        // The other side of the wound, on the bone the limb was torn from.
        int parent = form->bones[b].parent;
        if (parent < 0) {
            continue;
        }
        br_vector3 velocity;
        // A parent still on the body moves with the actor. One that has come off too has its own
        // velocity, and bleeds here only while the limb's counter, already reduced above, is not
        // 0.
        if (!(actor->detached >> parent & 1u)) {
            velocity = actor->velocity;
        } else {
            const tCollision_object* parent_body = spare != nullptr ? spare->bodies[parent] : nullptr;
            velocity = parent_body != nullptr ? parent_body->velocity : br_vector3{};
            if (stump == 0) {
                continue;
            }
        }
        if (IsZero(velocity) && process->bleeding_interval == 0) {
            continue;
        }
        const br_matrix34* pm = GetBonedActorBoneMatrix(actor, parent);
        if (pm == nullptr) {
            continue;
        }
        // Wounds on the root take their direction from the table, indexed by the lost bone, since
        // several limbs join there and point different ways.
        br_vector3 direction = parent == 0 ? kRoot_directions[b] : br_vector3{{pm->m[0][0], pm->m[0][1], pm->m[0][2]}};
        BleedFromBone(pm, &actor->personality->parts[b].parent_joint_point, &direction, &velocity);
    }
}

// Lays a pool at most once, with a chance of 75 in 100. A failed draw leaves the flag clear, so a
// later call draws again.
void LayPedPool(tPedestrian* pedestrian) {
    if ((pedestrian->flags & kPed_pool_laid) || PedGoreValue() == 0 || RandomIntInRange(0, 99) >= 75) {
        return;
    }
    br_actor* root = GetBonedActorRoot(pedestrian->boned_actor);
    if (root != nullptr) {
        StartSpillFromSpec(&gPed_effect_specs.spill, root);
    }
    pedestrian->flags |= kPed_pool_laid;
}

// Collects one body contact for the frame's smear. The first contact fixes the surface and the
// sideways axis; later ones count only if they lie on the same surface, and widen the range along
// that axis.
void GatherPedSmear(tPedestrian* pedestrian, const tContact* contact, const br_vector3* point) {
    tPed_process* process = pedestrian->process;
    if (process == nullptr) {
        return;
    }
    br_vector3 normal = contact->face != nullptr ? contact->face->normal : br_vector3{{0.0f, 1.0f, 0.0f}};
    if (!(process->smear_flags & kSmear_gathered)) {
        tCollision_object* body = PedBody(pedestrian->boned_actor);
        br_vector3 v = body != nullptr ? body->velocity : br_vector3{};
        float length = std::sqrt(Dot(v, v));
        // A body almost at rest has no direction to normalise, so +x stands in and the division by
        // a tiny length is avoided.
        v = length < 2.38e-7f ? br_vector3{{1.0f, 0.0f, 0.0f}} : Scaled(v, 1.0f / length);
        process->smear_flags |= kSmear_gathered;
        process->smear_sum = *point;
        process->smear_contacts = 1;
        process->smear_normal = normal;
        // The axis runs across the slide: normal (0, 1, 0) and motion (0, 0, -1) give (-1, 0, 0).
        // The spread of contacts along it becomes the smear's width.
        process->smear_tangent = Cross(normal, v);
        process->smear_low = process->smear_high = Dot(process->smear_tangent, *point);
        return;
    }
    // A cosine of 0.997 allows about 4.4 degrees between normals. Stopping at 255 bounds the
    // contact count.
    if (Dot(normal, process->smear_normal) <= 0.997f || process->smear_contacts == 255) {
        return;
    }
    br_vector3 mean = Scaled(process->smear_sum, 1.0f / (float)process->smear_contacts);
    float plane = Dot(process->smear_normal, mean);
    // The point must lie within 0.01 of the plane through the mean of the contacts so far, which
    // rejects parallel surfaces at another height.
    if (std::fabs(Dot(process->smear_normal, *point) - plane) > 0.01f) {
        return;
    }
    for (int a = 0; a < 3; a++) {
        process->smear_sum.v[a] += point->v[a];
    }
    process->smear_contacts++;
    float along = Dot(process->smear_tangent, *point);
    process->smear_low = along < process->smear_low ? along : process->smear_low;
    process->smear_high = along > process->smear_high ? along : process->smear_high;
}

// Turns the contacts gathered since the last call into one more stretch of each active
// pedestrian's trail, so it must run after the gathering. Fewer than two contacts end the trail,
// and the next good frame begins a new one.
void DropPedBloodTrails() {
    for (tPedestrian* pedestrian = gPed_active_list; pedestrian != nullptr; pedestrian = pedestrian->next_active) {
        tPed_process* process = pedestrian->process;
        if (process == nullptr || process->owner != pedestrian) {
            continue;
        }
        bool gathered = (process->smear_flags & kSmear_gathered) && process->smear_contacts >= 2;
        if (!gathered) {
            process->smear_flags = 0;
            process->smear_contacts = 0;
            continue;
        }
        br_vector3 centre = Scaled(process->smear_sum, 1.0f / (float)process->smear_contacts);
        // The extra 0.01 gives a width even to contacts in one line: a range from 0.3 to 0.5 lays
        // 0.21.
        float width = process->smear_high - process->smear_low + 0.01f;
        // The first frame only remembers its centre, since a stretch needs two points.
        if (!(process->smear_flags & kSmear_laying)) {
            process->smear_mark = kNo_mark;
            process->smear_start = centre;
            process->smear_last_point = centre;
            process->smear_flags = kSmear_laying;
        } else if (AddSkidmark(&process->smear_mark, &process->smear_start, &process->smear_last_point,
                               gPed_effect_specs.smear, &centre, &process->smear_normal, &process->smear_centre,
                               &process->smear_laid_normal, 0.0f, width)) {
            process->smear_flags = 0;
        }
        // Updated after the mark is laid, because the call above still needs the previous frame's
        // centre and normal.
        process->smear_centre = centre;
        process->smear_laid_normal = process->smear_normal;
        // Clearing this bit makes the next contact start a new sum and axis, while the laying bit
        // keeps the trail going.
        process->smear_flags &= (uint32_t)~kSmear_gathered;
        process->smear_contacts = 0;
    }
}
