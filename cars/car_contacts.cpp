// The car contact handler: smashes first, then splits, then the contact
// groups' damage, crush, sparks and sounds.
#include "cars/car_contacts.h"

#include <cstring>

#include "ai/ai.h"
#include "cars/car_damage.h"
#include "cars/car_dynamics_internal.h"
#include "cars/crush.h"
#include "network/network.h"
#include "physics/collision_pass.h"
#include "physics/non_car_spec.h"
#include "platform/joystick_config.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "platform/whole_numbers.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/smash.h"
#include "world/track.h"
#include "world/world.h"

using namespace car_dynamics;
using vector_ops::LengthSquared;

// At 0 no bounce is applied; any other value scales the extra velocity that Bounce gives a body
// hitting the world.
float gBounce_factor = 0.0f;
// One slot for all crash sounds, so a single one plays at a time. Tag 0 means none has been
// started.
tContact_sound_slot gCrash_sound_slot = {0, 0};
tContact_sound_slot gScrape_sound_slot = {0, 0};
// The smashing functions are called through this table, so they can be exchanged;
// ResetContactSmashCalls puts these back.
tContact_smash_calls gContact_smash_calls = {DoSmashOnImpact, SmashNonCarActor, ProcessPendingSmashes};

namespace {

// The first two limits are the sizes of fixed arrays filled per group and per smash pass. The last
// sizes the grouped flags, and CarContactCallback cuts its count to it before indexing them.
enum { kMax_group_contacts = 4, kMax_smashing_contacts = 20, kMax_handled_contacts = 128 };

const float kAct_impulse = 0.02f;  // below it a contact neither smashes nor hurts
const float kHard_landing_speed = -2.8985507f;
// Compared with squared lengths, so it stands for a speed of 0.03.
const float kMoving_squared = 0.0009f;
const int kBounce_sound = 9010;
const int kPower_up_offensive = 1;  // the entry of power_up_factors that scales a car's blows

// True for cars and also for loose objects, which share the owner kind; BodyRecord then tells
// which of the two a body is.
bool IsCarRecord(const tCollision_object* body) {
    return body != nullptr && body->owner_kind == kOwner_car_record && body->owner != nullptr;
}
bool IsPedBody(const tCollision_object* body) {
    return body != nullptr && body->owner_kind >= kOwner_ped_first && body->owner_kind <= kOwner_ped_last;
}
bool IsHumanCar(const tCar_spec* car) { return car != nullptr && car->driver > eDriver_oppo; }

// A breakable contact is treated as having no second body, whatever body_b holds. Its group
// therefore takes the path for hits on the world.
tCollision_object* OtherBody(const tContact* c) { return c->kind == kContact_breakable ? nullptr : c->body_b; }

const br_matrix34& BodyMatrix(const tCollision_object* body) { return body->actor->t.t.mat; }

// A point relative to a body's centre of mass (its frame) into the world.
br_vector3 WorldPoint(const tCollision_object* body, const br_vector3& relative) {
    return PointFromFrame(Add(body->centre_of_mass, relative), BodyMatrix(body));
}

// The body's velocity at a point relative to its centre (world).
br_vector3 PointVelocity(const tCollision_object* body, const br_vector3& relative) {
    // The angular velocity and the point are in the body's frame, so their cross product is turned
    // into the world before it is added to the velocity, which is in world terms already.
    return Add(body->velocity, VectorFromFrame(Cross(body->angular_velocity, relative), BodyMatrix(body)));
}

// A smashable face: a material name of the smash form (twelve characters,
// "|" sixth), or an actor named so or as a power-up pick-up.
bool HasSmashName(const char* name) { return name != nullptr && std::strlen(name) == 12 && name[5] == '|'; }
// The material's name is tried first, then the actor's. The cast to uint8_t is needed: where char
// is signed, 0xA3 would read as a negative number and never match. The test of actor[0] keeps an
// empty name from being read past its end.
bool IsSmashableFace(const tCollision_face* face) {
    if (face == nullptr) {
        return false;
    }
    if (face->material != nullptr && HasSmashName(face->material->identifier)) {
        return true;
    }
    const char* actor = face->actor != nullptr ? face->actor->identifier : nullptr;
    return HasSmashName(actor) || (actor != nullptr && actor[0] != 0 && (uint8_t)actor[1] == 0xA3);
}

// A body whose actor is named as a smashable non-car object: "&" and two
// digits (the smash module decides whether its entry is set).
br_actor* SmashableNonCarActor(const tCollision_object* body) {
    if (body == nullptr || body->actor == nullptr || body->actor->identifier == nullptr) {
        return nullptr;
    }
    const char* name = body->actor->identifier;
    // The tests run left to right and stop at the first failure, so a name shorter than three
    // characters ends at its terminating zero and nothing behind it is read.
    bool form = name[0] == '&' && name[1] >= '0' && name[1] <= '9' && name[2] >= '0' && name[2] <= '9';
    return form ? body->actor : nullptr;
}

// A point on a face's plane kept inside its triangle; outside, it goes to
// the nearest corner (pulled a little towards the others).
br_vector3 PointOnFace(const tCollision_face* face, const br_vector3& p) {
    const br_vector3* v = face->vertices;
    // Drops p onto the plane along the normal, which has to be of unit length for this distance to
    // be right.
    br_vector3 on = Sub(p, Scale(face->normal, Dot(face->normal, p) - face->d));
    br_vector3 e1 = Sub(v[1], v[0]), e2 = Sub(v[2], v[0]), w = Sub(on, v[0]);
    float d11 = Dot(e1, e1), d12 = Dot(e1, e2), d22 = Dot(e2, e2);
    float dw1 = Dot(w, e1), dw2 = Dot(w, e2);
    float det = d11 * d22 - d12 * d12;
    // Zero for a triangle without area, which has no inside; the nearest corner is used then.
    if (det != 0.0f) {
        // b1 and b2 are the weights of corners 1 and 2 for the projected point, and b0 is what
        // remains for corner 0. At the middle of the triangle all three are a third, and the point
        // is returned as it is.
        float b1 = (d22 * dw1 - d12 * dw2) / det;
        float b2 = (d11 * dw2 - d12 * dw1) / det;
        float b0 = 1.0f - b1 - b2;
        if (b0 >= 0.0001f && b1 >= 0.0001f && b2 >= 0.0001f && b1 + b2 <= 0.999f) {
            return on;
        }
    }
    // Measured from the point itself, not from its projection. On a tie the lower corner index
    // stays.
    int nearest = 0;
    float best = LengthSquared(Sub(p, v[0]));
    for (int k = 1; k < 3; k++) {
        float d = LengthSquared(Sub(p, v[k]));
        if (d < best) {
            best = d;
            nearest = k;
        }
    }
    // The weights 0.98, 0.01 and 0.01 add up to 1, so the result is in the triangle's plane and
    // just inside its edges.
    br_vector3 out = Scale(v[nearest], 0.98f);
    for (int k = 0; k < 3; k++) {
        if (k != nearest) {
            out = Add(out, Scale(v[k], 0.01f));
        }
    }
    return out;
}

// Phase 1: smashable scenery gives way. 1 when something smashed (the
// impulses are then capped and the contacts resolved).
int SmashOnContacts(tContact* contacts, float* impulses, int count) {
    int smashed[kMax_smashing_contacts];
    int smashed_count = 0;
    // -1 means no result yet. A smash call also returns -1 when nothing gave way, so the two tests
    // below share the one value.
    float limit = -1.0f;
    for (int i = 0; i < count; i++) {
        tContact* c = &contacts[i];
        // Written as a negated "greater than" so that an impulse that is not a number is skipped
        // too.
        if (!(impulses[i] > kAct_impulse) || c->body_a == nullptr || c->body_a->actor == nullptr) {
            continue;
        }
        tCollision_object* a = c->body_a;
        tCollision_object* b = OtherBody(c);
        float result = -1.0f;
        br_vector3 impulse = Scale(VectorFromFrame(c->normal_a, BodyMatrix(a)), impulses[i]);
        br_vector3 point = WorldPoint(a, c->point_a);
        br_vector3 velocity = PointVelocity(a, c->point_a);
        if (b == nullptr && IsSmashableFace(c->face)) {
            // For this kind of contact the point belongs to the car and may lie off the face, so
            // it is moved onto it before the smash is placed there.
            if (c->kind == kContact_point_face) {
                point = PointOnFace(c->face, point);
            }
            result = gContact_smash_calls.smash_face(a, c->face, impulses[i], &point, &impulse, &velocity, 1, 0);
        } else if (b != nullptr && b->actor != nullptr) {
            // B is tried as the smashable object first and A after it; whichever is left over is
            // the hitter, and its velocity at its own contact point is the one passed on.
            br_actor* target = SmashableNonCarActor(b);
            tCollision_object* hitter = a;
            if (target == nullptr) {
                target = SmashableNonCarActor(a);
                hitter = b;
            }
            if (target != nullptr) {
                // The call for non-car objects gets impulse and velocity scaled by
                // kPhysics_per_world, while the call for faces above gets them unscaled.
                br_vector3 scaled_impulse = Scale(impulse, kPhysics_per_world);
                br_vector3 scaled_velocity =
                    Scale(PointVelocity(hitter, hitter == a ? c->point_a : c->point_b), kPhysics_per_world);
                result = gContact_smash_calls.smash_non_car(hitter, target, impulses[i], &point, &scaled_impulse,
                                                            &scaled_velocity, 0, 0);
            }
        }
        if (result != -1.0f) {
            // The first smash of the pass sets the limit; later results only add their contacts to
            // the list.
            if (limit == -1.0f) {
                limit = result;
            }
            // Beyond twenty, objects still smash, but their contacts are no longer listed for the
            // limiting below.
            if (smashed_count < kMax_smashing_contacts) {
                smashed[smashed_count++] = i;
            }
        }
    }
    // Runs whether or not anything smashed in this pass, so it has to stay ahead of the early
    // return.
    gContact_smash_calls.process_pending(1);
    if (smashed_count == 0) {
        return 0;
    }
    PRAXLimitContactImpulses(contacts, impulses, count, smashed, smashed_count, limit);
    return 1;
}

// One contact group: up to four contacts between the same two bodies
// pushing the same way, summed as seen from A and from B.
struct tContact_group {
    // b is null for a hit on the world. While contacts are being added, point_a and point_b hold
    // sums weighted by impulse; CarContactCallback divides them by j to make them means. The two
    // impulses stay sums.
    tCollision_object* a;
    tCollision_object* b;
    tContact* first;
    float j;
    int count;
    br_vector3 point_a, point_b;      // impulse-weighted means, each body's frame
    br_vector3 impulse_a, impulse_b;  // each body's frame
    br_vector3 points_a[kMax_group_contacts];
    br_vector3 points_b[kMax_group_contacts];
};

// A reversed contact has the group's bodies the other way about, so its points and pushes are
// swapped before they are added. The caller keeps count below kMax_group_contacts, since nothing
// here checks the arrays.
void AddToGroup(tContact_group* g, const tContact* c, float impulse, bool reversed) {
    const br_vector3& on_a = reversed ? c->point_b : c->point_a;
    const br_vector3& on_b = reversed ? c->point_a : c->point_b;
    // The push on a contact's A is normal_a and the push on its B is normal_b turned round; with
    // the bodies swapped, the group's A therefore takes the negated normal_b.
    br_vector3 push_a = reversed ? Scale(c->normal_b, -1.0f) : c->normal_a;
    br_vector3 push_b = reversed ? c->normal_a : Scale(c->normal_b, -1.0f);
    g->points_a[g->count] = on_a;
    g->points_b[g->count] = on_b;
    g->count++;
    g->j += impulse;
    g->point_a = Add(g->point_a, Scale(on_a, impulse));
    g->point_b = Add(g->point_b, Scale(on_b, impulse));
    g->impulse_a = Add(g->impulse_a, Scale(push_a, impulse));
    g->impulse_b = Add(g->impulse_b, Scale(push_b, impulse));
}

// Which way contact c joins the group started by s: 1 the same way, -1 the
// other way about, 0 not.
int JoinsGroup(const tContact* s, const tContact* c) {
    tCollision_object* sb = OtherBody(s);
    tCollision_object* cb = OtherBody(c);
    // 0.707107 is the cosine of 45 degrees. Two hits on the world both have a null second body and
    // so can join, even on different faces, if their normals are close enough.
    if (c->body_a == s->body_a && cb == sb && Dot(c->normal_a, s->normal_a) > 0.707107f) {
        return 1;
    }
    // Here the contact's A is the group's B. The push on that body was the negated normal_b of s,
    // so a push the same way shows as a strongly negative product.
    if (sb != nullptr && c->body_a == sb && cb == s->body_a && Dot(c->normal_a, s->normal_b) < -0.707107f) {
        return -1;
    }
    return 0;
}

float GroupMaterialSpark(const tCollision_face* face, int* material) {
    *material = face != nullptr ? MaterialModifierIndex(face->material) : 0;
    return gRace_info.material_modifiers[*material].spark_factor;
}

void PlayScrapeSound(const br_vector3& point, float contact_speed, int material) {
    // -1 marks a material without a scrape sound. It returns before the random numbers, so such a
    // contact draws none.
    if (gRace_info.material_modifiers[material].scrape_sound == -1) {
        return;
    }
    // A contact speed of 1 gives 7 and then 7 x 6.9 = 48; the result is held to 255 below.
    int volume = WholeNumber((double)WholeNumber(contact_speed * 7.0f) * 6.9);
    if (volume > 255) {
        volume = 255;
    }
    // Drawn whether or not a sound starts: a muted run keeps the same random sequence.
    int id = 5010 + RandomIntInRange(0, 2);
    int pitch = RandomIntInRange(49152, 81920);
    tContact_sound_slot* slot = &gScrape_sound_slot;
    // A new scrape starts only when the last has ended. While one plays, a louder contact raises
    // its volume and a quieter one changes nothing: at 100, a 150 raises it and a 60 is ignored.
    if (slot->tag == 0 || !SoundIsPlaying(slot->tag)) {
        if (volume > 30) {
            br_vector3 still = V3(0.0f, 0.0f, 0.0f);
            slot->tag = StartSoundAtPoint(gEffects_outlet, id, &point, &still, 1, volume, pitch, 65536);
            slot->volume = volume;
        }
    } else if (volume > slot->volume) {
        SetSoundVolume(slot->tag, volume);
        slot->volume = volume;
    }
}

// A collision has doubled (or cut to a tenth) the car's increase since its
// last levels: the next collision of the frame, in this physics step or the
// next, starts from here, so that a hit counts once however long the frame.
void SettleCollisionLevels(tCar_spec* car) {
    // Null when the body in the group was an object and not a car.
    if (car == nullptr) {
        return;
    }
    for (tZorevu_unit& unit : car->zorevu_units) {
        unit.last_level = unit.zorevu_level;
    }
}

// The world part of a car record's group: damage, blame, sparks, sounds.
void GroupWithWorld(tContact_group* g, tBody_record ra) {
    tCollision_object* a = g->a;
    const tCollision_face* face = g->first->face;
    // A fast fall onto a face doubles the impulse in the group itself, so damage, sparks, the
    // crash sound and a later Bounce all work with the larger value.
    if (face != nullptr && a->velocity.v[1] < kHard_landing_speed) {
        g->impulse_a = Scale(g->impulse_a, 2.0f);
    }
    if (ra.car != nullptr) {
        CrashCar(ra.car, &g->point_a, &g->impulse_a, nullptr, g->count, g->points_a, a->shapes);
    }
    // Without a face, as for a breakable contact, the group ends after the damage: no blame,
    // settling, sparks or sounds.
    if (face == nullptr) {
        return;
    }
    // Blame reads the rise since the last levels, and settling wipes that rise out, so this order
    // has to stay. CrashCar comes before both because it adds the strength and damage that blame
    // looks at.
    ZorevuCarsInCollision(a, nullptr);
    SettleCollisionLevels(ra.car);
    if (!(LengthSquared(a->velocity) > kMoving_squared)) {
        return;
    }
    br_vector3 point = WorldPoint(a, g->point_a);
    br_vector3 velocity = PointVelocity(a, g->point_a);
    float speed = Length(velocity);
    br_vector3 impulse = VectorFromFrame(g->impulse_a, BodyMatrix(a));
    int material;
    float spark_factor = GroupMaterialSpark(face, &material);
    // Cars always qualify for sparks, objects only when their spec has the sparky flag.
    if (ra.car != nullptr || (ra.object != nullptr && (ra.object->spec_flags & kNon_car_sparky))) {
        CreateSparksFromWorldContact(&point, &velocity, &impulse, spark_factor, ra.car);
    }
    PlayCrashSound(&impulse, &point, material);
    PlayScrapeSound(point, speed, material);
}

void NoteObjectHitBy(tNon_car_spec* object, tCar_spec* car) {
    // Only the first car to touch an object is kept; later ones don't replace it while the field
    // is set.
    if (object != nullptr && car != nullptr && object->last_hit_by == nullptr) {
        object->last_hit_by = car;
    }
}

// Two car records met.
void GroupWithCarRecord(tContact_group* g, tBody_record ra, tBody_record rb) {
    tCollision_object* a = g->a;
    tCollision_object* b = g->b;
    // Noted before the blame call below, which follows an object's last_hit_by to the car that set
    // it moving.
    NoteObjectHitBy(ra.object, rb.car);
    NoteObjectHitBy(rb.object, ra.car);
    // Each side is crashed with its own point and impulse and with the other's car, which is null
    // when the other is an object. CrashCar then treats the hit like one on the world.
    if (ra.car != nullptr) {
        CrashCar(ra.car, &g->point_a, &g->impulse_a, rb.car, g->count, g->points_a, a->shapes);
    }
    if (rb.car != nullptr) {
        CrashCar(rb.car, &g->point_b, &g->impulse_b, ra.car, g->count, g->points_b, b->shapes);
    }
    ZorevuCarsInCollision(a, b);
    SettleCollisionLevels(ra.car);
    SettleCollisionLevels(rb.car);
    // One moving body is enough; when both are almost at rest there are no sparks and no sound.
    if (LengthSquared(a->velocity) > kMoving_squared || LengthSquared(b->velocity) > kMoving_squared) {
        br_vector3 point = WorldPoint(a, g->point_a);
        br_vector3 velocity = Scale(Add(a->velocity, b->velocity), 0.5f);
        br_vector3 impulse = VectorFromFrame(g->impulse_a, BodyMatrix(a));
        CreateSparksFromCarContact(&point, &velocity, &impulse, ra.car, rb.car);
        PlayCrashSound(&impulse, &point, 0);
    }
}

void Bounce(tContact_group* g, tBody_record ra) {
    tCollision_object* a = g->a;
    // The impulse is divided by the mass below, so a body without mass is left alone.
    if (!(a->mass > 0.0f)) {
        return;
    }
    br_vector3 impulse = VectorFromFrame(g->impulse_a, BodyMatrix(a));
    br_vector3 gain = Scale(impulse, kPhysics_per_world * gBounce_factor / a->mass * 0.2f);
    float size = LengthSquared(gain);
    if (size > 500.0f) {
        gain = Scale(gain, 500.0f / size);
        size = LengthSquared(gain);
    }
    a->velocity = Add(a->velocity, gain);
    if (size > 1.0f) {
        // The player's own car is heard without a place; any other body sounds from its centre of
        // mass in the world.
        if (ra.car != nullptr && ra.car == gSelf_car_spec) {
            StartSound(gEffects_outlet, kBounce_sound);
        } else {
            br_vector3 still = V3(0.0f, 0.0f, 0.0f);
            br_vector3 at = PointFromFrame(a->centre_of_mass, BodyMatrix(a));
            StartSoundAtPoint(gEffects_outlet, kBounce_sound, &at, &still, 1, 255, 65536, 65536);
        }
    }
}

void HandleGroup(tContact_group* g) {
    tCollision_object* a = g->a;
    tCollision_object* b = g->b;
    float j = g->j;
    tBody_record ra = BodyRecord(a);
    tBody_record rb = BodyRecord(b);
    // Whichever of the two bodies is the player's car, feedback gets the impulse in that car's own
    // frame.
    if (j > kAct_impulse && gSelf_car_spec != nullptr) {
        if (ra.car == gSelf_car_spec) {
            PlayCollisionFeedback(&g->impulse_a, j);
        } else if (rb.car == gSelf_car_spec) {
            PlayCollisionFeedback(&g->impulse_b, j);
        }
    }
    if (IsCarRecord(a) && j > kAct_impulse) {
        if (IsCarRecord(b)) {
            GroupWithCarRecord(g, ra, rb);
        } else {
            GroupWithWorld(g, ra);
        }
    }
    // Exactly one of the two has to be a ped: two peds together, or none, do nothing here. The
    // threshold is far below kAct_impulse, so a touch too light to damage a car still counts.
    if (j > 0.0005f && IsPedBody(a) != IsPedBody(b)) {
        br_vector3 point = WorldPoint(a, g->point_a);
        HitPedWithCar(g->first, j, &point);
    }
    if (j > 0.06f) {
        tCollision_object* bodies[2] = {a, b};
        const br_vector3* impulses[2] = {&g->impulse_a, &g->impulse_b};
        const br_vector3* points[2] = {g->points_a, g->points_b};
        // Either body or both may be drones. Each records its own points and impulse. The sound
        // can take an impulse in the body's frame, because PlayCrashSound uses only its length.
        for (int k = 0; k < 2; k++) {
            if (bodies[k] != nullptr && bodies[k]->owner_kind == kOwner_drone) {
                RecordNonCarImpact(bodies[k]->owner, g->count, points[k], impulses[k]);
                br_vector3 point = WorldPoint(a, g->point_a);
                PlayCrashSound(impulses[k], &point, 0);
            }
        }
    }
    if (j > 0.001f &&
        (a->owner_kind == kOwner_powerup_object || (b != nullptr && b->owner_kind == kOwner_powerup_object))) {
        TouchPowerupObject(a, b, j);
    }
    // Only hits on the world bounce, and not until the damage above has been worked out from the
    // same impulse.
    if (gBounce_factor != 0.0f && b == nullptr && j > 0.0002f) {
        Bounce(g, ra);
    }
}

// The general settings' column: the skill level, or the network game type.
int SettingsColumn() {
    // Columns start with the skill levels and go on with the network game types, so type 0 is the
    // first column after them. A type outside the table falls back to the skill level.
    if (gNet_mode != eNet_mode_none && gNet_current_game != nullptr) {
        int column = kSkill_level_count + gNet_current_game->type;
        if (column >= kSkill_level_count && column < kGeneral_column_count) {
            return column;
        }
    }
    return SkillIndex();
}

// Levels outside the table use its nearest end: -1 reads entry 0, and one past the end reads the
// last entry.
float LevelFactor(const float* table, int level) {
    return table[level < 0 ? 0 : (level >= kLevel_factor_count ? kLevel_factor_count - 1 : level)];
}

}  // namespace

// Also forgets the two sound slots. A sound still playing is not stopped, but the next one no
// longer waits for it.
void ResetContactSmashCalls() {
    gContact_smash_calls = {DoSmashOnImpact, SmashNonCarActor, ProcessPendingSmashes};
    gCrash_sound_slot = {0, 0};
    gScrape_sound_slot = {0, 0};
}

// The phases exclude each other: after a smash, a split or a broken hanging bit, this call does no
// grouping and so no damage. Each path returns 0.
int CarContactCallback(tContact* contacts, float* impulses, int count) {
    if (contacts == nullptr || impulses == nullptr || count <= 0) {
        return 0;
    }
    if (SmashOnContacts(contacts, impulses, count)) {
        return 0;
    }
    if (SplitCarByContacts(contacts, impulses, count) || BreakHangingBitOnContact(contacts, impulses, count)) {
        return 0;
    }
    // Only the grouping is cut short here; the smash and split phases above have seen the full
    // count.
    if (count > kMax_handled_contacts) {
        count = kMax_handled_contacts;
    }
    bool grouped[kMax_handled_contacts] = {};
    for (int i = 0; i < count; i++) {
        if (grouped[i] || contacts[i].body_a == nullptr || contacts[i].body_a->actor == nullptr) {
            continue;
        }
        tContact* start = &contacts[i];
        tContact_group group = {};
        group.a = start->body_a;
        group.b = OtherBody(start);
        group.first = start;
        AddToGroup(&group, start, impulses[i], false);
        grouped[i] = true;
        // Each contact is compared with the first of the group, not with its running sum. A full
        // group leaves the rest to start their own: six matching contacts become groups of four
        // and two.
        for (int k = i + 1; k < count && group.count < kMax_group_contacts; k++) {
            int way = grouped[k] ? 0 : JoinsGroup(start, &contacts[k]);
            if (way != 0) {
                AddToGroup(&group, &contacts[k], impulses[k], way < 0);
                grouped[k] = true;
            }
        }
        // Tested only after the contacts are marked as grouped, so that they go out together.
        // HandleGroup would need this body's actor for its matrix.
        if (group.b != nullptr && group.b->actor == nullptr) {
            continue;
        }
        // Turns the weighted sums into means: impulses 1 and 3 at x = 0 and x = 4 give 12 / 4 = 3.
        // With no impulse at all the division is left out and the points stay zero.
        if (group.j > 0.0f) {
            group.point_a = Scale(group.point_a, 1.0f / group.j);
            group.point_b = Scale(group.point_b, 1.0f / group.j);
        }
        HandleGroup(&group);
    }
    return 0;
}

// Turns one group's impulse into a factor e, then into damage for the units and a crush for the
// bodywork. point, points and impulse are in the car's frame; other is null for hits on the world
// or an object.
void CrashCar(tCar_spec* car, const br_vector3* point, const br_vector3* impulse, tCar_spec* other, int point_count,
              const br_vector3* points, tCollision_shape*) {
    if (car == nullptr) {
        return;
    }
    // Recorded ahead of the returns below, so it holds even for cars that take no damage here.
    if (other != nullptr) {
        car->last_hit_by = other;
        other->last_hit_by = car;
    }
    if (car->driver <= 5) {
        return;
    }
    int column = SettingsColumn();
    float e = gCar_general_rows[kCar_row_damage][column];
    // An opponent more than about 14 units from the camera (200 is the squared distance) takes no
    // damage, whether it met a car or the world.
    if (car->driver == eDriver_oppo) {
        const float* camera = gCamera_to_world.m[3];
        float dx = car->pos.v[0] - camera[0], dy = car->pos.v[1] - camera[1], dz = car->pos.v[2] - camera[2];
        if (dx * dx + dy * dy + dz * dz > 200.0f) {
            return;
        }
    }
    if (other != nullptr) {
        NoteCarsCollided(car, other);
        // Armour belongs to the car that is struck, the offensive factors below to the one it met.
        // Between two human cars both apply.
        if (IsHumanCar(car)) {
            e *= LevelFactor(gArmour_level_factors, car->upgrade_levels[0]) * 1.2f;
        }
        if (IsHumanCar(other)) {
            float offensive = gCar_general_rows[kCar_row_offensive][column] *
                              LevelFactor(gOffensive_level_factors, other->upgrade_levels[2]) *
                              other->power_up_factors[kPower_up_offensive];
            e *= offensive * 0.9f;
        }
        if (car->driver == eDriver_oppo && other->driver == eDriver_oppo) {
            e *= 0.2f;
        }
        // The other car's crush_term divides the blow: 0 gives a divisor of 0.7 / 0.7 = 1, and 0.7
        // gives 2 and halves it.
        e /= (float)((other->crush_term + 0.7f) * 1.4285714285714286);
    } else if (car->driver == eDriver_oppo) {
        // Against the world an opponent's damage follows its own crush_term, and falls to a fifth
        // unless its last_hit_time lies within the last five seconds.
        e *= car->crush_term;
        if (PDGetMilliseconds() - car->last_hit_time > 5000) {
            e *= 0.2f;
        }
    }
    e *= 0.2f;
    br_vector3 damage = Scale(*impulse, e);
    // A squared length: twice the damage adds four times the strength. Strength builds up over the
    // groups until ZorevuCarsInCollision reads it; a set race_flags[2] keeps it from growing.
    float s = LengthSquared(damage);
    if (!car->race_flags[2]) {
        car->impact_strength += s;
    }
    // The player's car's crush vector goes to no handling of its own: the
    // damage units take its share below.
    br_vector3 crush;
    if (!IsHumanCar(car)) {
        crush = Scale(damage, 1.5f);
    } else {
        // A mass multiplier of 0 counts as 1.
        float mass = car->mass_multiplier != 1.0f && car->mass_multiplier != 0.0f ? car->mass_multiplier : 1.0f;
        crush = Scale(damage, 0.5f / mass);
    }
    if (gNet_mode == eNet_mode_host && gNet_current_game != nullptr && gNet_current_game->type == 7 &&
        other != nullptr && IsHumanCar(car) && IsHumanCar(other)) {
        tNet_player* holder = NetPlayerFromCar(other);
        // The index is checked against the player count before its address is taken, as it may
        // name no player.
        if (holder != nullptr && gNet_special_player >= 0 && gNet_special_player < gNet_player_count &&
            &gNet_players[gNet_special_player] == holder) {
            NetPassSpecialRoleOnContact(NetPlayerFromCar(car));
        }
    }
    // A network client leaves out the unit damage of hits between cars, but still applies that of
    // hits on the world and still records the crush below.
    if (!(gNet_mode == eNet_mode_client && other != nullptr) && car->body != nullptr) {
        // The point is relative to the centre of mass; adding the centre gives it in the frame of
        // the car's model.
        br_vector3 on_box = Add(*point, car->body->centre_of_mass);
        ApplyImpactZorevu(car, &on_box, &damage, other != nullptr);
    }
    RecordCarImpact(car, point_count, points, &crush, gPhysics_clock);
    if (s > 0.003f && car->body != nullptr && car->body->actor != nullptr) {
        br_vector3 world = WorldPoint(car->body, *point);
        // An incident is recorded only when the player's car takes part: here as the one the
        // damaged car met, below as the one that hit the world.
        if (other != nullptr && other == gSelf_car_spec) {
            PipeCarIncident(car, &world, s);
        } else if (other == nullptr && car == gSelf_car_spec) {
            PipeWorldIncident(&world, s);
        }
    }
}

void PlayCrashSound(const br_vector3* impulse, const br_vector3* point, int material) {
    // An index outside the table is silent, as is a material without an impact sound, and neither
    // draws random numbers.
    if (material < 0 || material >= kMaterial_modifier_count ||
        gRace_info.material_modifiers[material].impact_sound == -1) {
        return;
    }
    // An impulse of length 1 gives 60. Lengths up to 0.5 give no more than 30 and start nothing;
    // from 4.25 the volume is full.
    int volume = WholeNumber(Length(*impulse) * 60.0f);
    if (volume > 255) {
        volume = 255;
    }
    // Drawn whether or not a sound starts: a muted run keeps the same random sequence.
    int id = 5000 + RandomIntInRange(0, 4);
    int pitch = RandomIntInRange(49152, 81920);
    tContact_sound_slot* slot = &gCrash_sound_slot;
    // Unlike a scrape, a crash that comes while another is heard is dropped, even if it is louder.
    if ((slot->tag != 0 && SoundIsPlaying(slot->tag)) || volume <= 30) {
        return;
    }
    slot->volume = volume;
    br_vector3 still = V3(0.0f, 0.0f, 0.0f);
    slot->tag = StartSoundAtPoint(gEffects_outlet, id, point, &still, 1, volume, pitch, 65536);
}
