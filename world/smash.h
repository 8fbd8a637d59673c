// Smashable scenery: what a contact with a smashable face or non-car
// actor sets off.
#ifndef WORLD_SMASH_H
#define WORLD_SMASH_H

#include <cstdint>

#include "kit/maths.h"
#include "platform/packed_file.h"

struct br_actor;
struct br_material;
struct br_model;
struct br_pixelmap;
struct tSmashable_spec;
struct tShrapnel_spec;
struct tSpill_spec;
struct tTexture_change;
struct tSmash_level;
struct tCar_spec;
struct tCollision_face;
struct tCollision_object;
struct tCrush_entry;
struct tStorage_space;

// The geometry of the contact that smashes, set by the car code: three
// contact points and their normal. "actorbased" ghost parts are fitted to
// it; a pending smash carries a copy.
struct tSmash_impact_geometry {
    br_vector3 points[3];
    br_vector3 normal;
};
static_assert(sizeof(tSmash_impact_geometry) == 48);
extern tSmash_impact_geometry gSmash_impact_geometry;
extern int gSmash_contact_flag;  // 1 while gSmash_impact_geometry holds a contact
void SetSmashImpactGeometry(const tSmash_impact_geometry* geometry);

// A body hit a smashable face with force at a world point (the impact
// vector and the body's velocity there with it). contact_kind: 0 from the
// force model, 1 from the contact callback. The smashable's threshold when
// something smashed, 0 for a power-up pick-up, -1 otherwise.
float DoSmashOnImpact(tCollision_object* body, tCollision_face* face, float force, const br_vector3* point,
                      const br_vector3* impact_vector, const br_vector3* direction, int contact_kind, int from_network);
// The same for an actor named as a smashable non-car object ("&" and two
// digits); -1 when it may not be smashed.
float SmashNonCarActor(tCollision_object* body, br_actor* actor, float force, const br_vector3* point,
                       const br_vector3* impact_vector, const br_vector3* direction, int contact_kind,
                       int from_network);

// A moving non-car object struck by a car or another object: the smash of
// the strike (contact kind 1, the velocity's length as force).
void SmashNonCarOnContact(tCollision_object* body, const br_vector3* point, const br_vector3* impact_vector,
                          const br_vector3* velocity);
// An actor-targeted smashable hit with force: its threshold when it
// smashed (result 1), else -1.
float SmashModelSmashable(tSmashable_spec* spec, tCollision_object* body, br_actor* actor, float force,
                          const br_vector3* point, const br_vector3* impact_vector, const br_vector3* direction,
                          int* result, int from_network);
// Queues a level advance of a texture change for the end of the frame;
// the level to reach, or null.
tSmash_level* QueuePendingSmash(tCar_spec* owner, tCollision_object* body, const br_vector3* point,
                                const br_vector3* impact_vector, br_actor* actor, tSmashable_spec* record,
                                tTexture_change* change, float force, int is_texture_change, int from_network);
// A dropped power-up object runs out: the built-in object spec's sound,
// explosions and spill at the actor.
void SmashPowerupObject(br_actor* actor);
void StartSpillFromSpec(const tSpill_spec* spill, br_actor* actor);
// Race set-up: no delayed launch or chain smash left.
void ResetPendingEffects();

// A car part's smashable sub-parts from its crush entry's file lines (a
// count, then per sub-part a name and a smash clause).
void ReadCarSmashables(tFile_handle file, tCrush_entry* entry, tStorage_space* storage);
void FreeCarSmashables(tCrush_entry* entry);
// Binds a model's smashable parts to the car's materials (the actor tree
// holding them); fatal error 120 for a material that is not there.
void PrepareCarSmashables(br_actor* actor, tCrush_entry* entry);
// An impact reached a car part's smashable sub-part with force.
void SmashCarPart(tCar_spec* car, tCrush_entry* entry, int index, float force);
// Every smashable part of every crush entry of the car, force 1000.
void SmashCarSmashables(tCar_spec* car);
void SetCarTextureLevel(tCar_spec* car, tTexture_change* change, int level);
// Repair steps: every part one level back, then back to 0 every 150 ms.
void StepBackCarTextureChanges(tCar_spec* car);
// Full repair: every part at level 0.
void RestoreCarSmashTextures(tCar_spec* car);
void ClearCarTextureChanges(tCar_spec* car);

// ---- flying pieces and decals
enum { kDebris_piece_count = 200, kDecal_actor_count = 50 };
struct tDebris_piece {
    br_actor* actor;
    br_model* default_model;  // one face, updateable
    uint32_t end_time;        // 0 free
    uint32_t start_time;
    uint32_t hide_time;
    uint32_t last_time;
    int group;
    br_vector3 velocity;  // world units per second x 6.9
    br_vector3 spin;      // axis x angular speed
    uint8_t just_started;
    uint8_t priority;  // 3 shards, 4 ghost parts
};
extern tDebris_piece gDebris_pieces[kDebris_piece_count];
struct tDecal_actor {
    br_actor* actor;
    br_actor* parent;  // the smashed actor it lies on
    int in_use;
};
extern tDecal_actor gDecal_actors[kDecal_actor_count];
extern const br_vector3 gZero_vector3;
// A free piece, or the in-use piece of the lowest priority when that is
// below priority; null when none.
tDebris_piece* NewDebrisPiece(br_model* model, int group, int priority);
void MoveFlyingPiece(tDebris_piece* piece, uint32_t now, uint32_t elapsed_ms);
// A decal over a face of the target's model, in the next free slot.
br_actor* MakeDecalActor(br_actor* target, int face_index, br_material* material);
// The decal actor of a slot back into the scene, or out of it.
void ReattachSmashActor(int slot);
void DetachSmashActor(int slot);

// ---- network contents and replay events
enum { kNet_smash_contents_type = 33, kNet_smash_pieces_contents_type = 34, kNet_smash_contents_size = 56 };
// Sends a smash caused here to the other machines (the host keeps it).
void NetSendSmash(tCollision_object* body, tCollision_face* face, float force, const br_vector3* point,
                  const br_vector3* impact_vector, const br_vector3* direction, int contact_kind);
// The 56 bytes of a smash's contents (type 33).
void BuildSmashContents(uint8_t* out, uint32_t stamp, int player, float force, const br_vector3* point,
                        const br_vector3* impact_vector, const br_vector3* direction, uint32_t flags);
// A received smash (contents of size bytes): applied when due, else kept
// until its stamp is reached; malformed contents are dropped.
void NetReceiveSmash(const uint8_t* contents, int size);
// After each physics step of a network game: the received smashes now due.
void ApplyDueNetSmashes();
// A joining player gets every smash stored so far.
void NetSendSmashStates(int player_id);
enum { kNet_smash_pieces_size = 100 };
// The contents of a thrown non-car piece (type 34).
void BuildSmashPiecesContents(uint8_t* out, uint32_t seed, int piece, const char* kind, const br_matrix34* matrix,
                              const br_vector3* velocity, const br_vector3* spin, int smoke_chance, int smoke_count,
                              const int* smoke_range);
void NetReceiveSmashPieces(const uint8_t* contents, int size);
// A throw's recorded arguments (replay event 30, 208 bytes): objects by
// replay handle; present bit 0 a sound point, bit 1 a matrix, bit 2 bounds.
struct tPiped_smash_pieces {
    uint32_t texture_change;
    uint32_t actor;
    uint32_t seed;
    uint32_t now;
    int32_t group;
    uint32_t present;
    float force;
    br_vector3 velocity;
    br_vector3 point;
    br_vector3 sound_point;
    br_vector3 body_position;
    br_matrix34 matrix;
    br_bounds3 bounds;
    tSmash_impact_geometry geometry;  // present bit 3
    uint8_t spare[12];
};
static_assert(sizeof(tPiped_smash_pieces) == 208);
// Replay playback (direction 1 forwards, -1 backwards).
// A recorded throw of shrapnel: forwards thrown again as recorded and its
// pieces moved on to now; backwards its pieces end.
void ReplaySmashPieces(uint32_t now, tShrapnel_spec* shrapnel, const tPiped_smash_pieces* record, int direction);
// A thrown non-car piece (event 32): shown forwards, hidden backwards.
void ReplaySmashPieceShown(int index, int direction);
void ReplaySmashActorState(br_actor* actor, br_model* old_model, br_model* new_model, int direction);
void ReplaySmashFaces(br_model* model, int count, const uint16_t* faces, br_material* material, int direction);
void ReplaySmashActorReattach(int slot, int direction);
void ReplaySmashMaterial(br_material* material, tCar_spec* car, br_pixelmap* old_map, br_pixelmap* new_map,
                         int direction);

// Each frame after the oil spills: smash times other than now are
// forgotten once the physics clock has moved.
void ForgetStaleSmashTimes(uint32_t now);
// Each frame: the smashes' delayed launches and chain smashes.
void ProcessPendingEffects();
// Each frame (end_all 0) and at race end (1): the flying smash pieces.
void ProcessDebrisPieces(int end_all);

#endif
