// What the smash files share: the track's smashable table, the queues of
// one frame and the helpers the triggering, consequence and piece code use.
#ifndef WORLD_SMASH_INTERNAL_H
#define WORLD_SMASH_INTERNAL_H

#include <cstdint>

#include "kit/maths.h"
#include "physics/physics_interface.h"
#include "platform/memory.h"
#include "world/smash.h"
#include "world/smash_specs.h"

struct br_actor;
struct br_material;
struct br_model;
struct tCar_spec;
struct tCollision_object;

enum {
    kNon_car_smash_capacity = 100,
    kMax_pending_smashes = 20,
    kMax_smash_powerups = 50,
    kMax_smash_recursion = 16,
    kMax_texture_restores = 20,
    kMax_pending_effects = 20,
    kMax_launch_objects = 20,
    kMax_removed_faces = 256,
    kTexture_restore_period = 150
};

enum { kSmash_nochange = 0, kSmash_decal, kSmash_texturechange, kSmash_remove, kSmash_replacemodel, kSmash_crush };
enum { kCollision_solid = 0, kCollision_passthrough, kCollision_edges };

// The track's smashables: gSmashable_count in use (clones included) of
// gSmashable_capacity records; spare records have kind -1.
extern tSmashable_spec* gSmashable_specs;
extern int gSmashable_count;
extern int gSmashable_capacity;
extern tSmashable_spec* gNon_car_smash_specs[kNon_car_smash_capacity];

// One car's smashable part (its crush entry's list).
struct tCar_smashable {
    tTexture_change texture_change;
    br_vector3 centre;
    int face_count;
    uint16_t* faces;  // kMem_smash_poly_array
    int vertex_count;
    uint16_t* vertices;  // kMem_smash_vertex_array
};

// A level advance waiting for the end of the frame.
struct tPending_smash {
    tCollision_object* body;
    tCar_spec* owner;
    br_actor* actor;
    tTexture_change* texture_change;
    int level;
    br_vector3 velocity;
    br_vector3 impact_vector;
    br_vector3 point;
    int from_network;
    int is_texture_change;
    int has_geometry;
    tSmash_impact_geometry geometry;
    tSmashable_spec* record;
};
extern tPending_smash gPending_smashes[kMax_pending_smashes];
extern int gPending_smash_count;
// Drops the queued advances of a texture change that is freed.
void ForgetPendingSmashesOf(const tTexture_change* change);

struct tSmash_powerup {
    tCar_spec* car;
    int number;
    br_actor* actor;
};
extern tSmash_powerup gSmash_powerups[kMax_smash_powerups];
extern int gSmash_powerup_count;

// A delayed launch group (type 0) or chain smash (type 1); free when body
// is null.
struct tPending_effect {
    int type;
    tCollision_object* body;
    br_vector3 velocity;
    // launch group
    br_vector3 reference;
    const tLaunch_spec* launch;
    int count;
    br_actor* actors[kMax_launch_objects];
    uint32_t due_times[kMax_launch_objects];
    // chain smash
    uint32_t due;
    br_vector3 impact_vector;
    br_vector3 point;
    float force;
    int target_is_actor;
    tCollision_face face;
    tSmashable_spec* record;
};
extern tPending_effect gPending_effects[kMax_pending_effects];

// The piece group a throw belongs to.
extern int gSmash_piece_group;
// Race set-up: the stale smash times are looked at again from the first
// physics step.
void ResetSmashTimesClock();

// The smashes the host stored for late joiners.
extern int gStored_smash_count;
// The host's stored smashes freed with the track.
void DisposeStoredSmashes();

// Frees a block of the game's allocator, if any, and clears the pointer.
template <typename T>
void FreeSmashBlock(T*& block) {
    if (block != nullptr) {
        MemFree(block);
        block = nullptr;
    }
}

// ---- names
// The smash name of name for index into out (13 bytes); fatal for a name
// shorter than 4 characters; false (out untouched) for an index above 99.
bool MakeSmashName(char* out, const char* name, int index);
// The record a 12-character smash name points at, or null.
tSmashable_spec* SmashableOfName(const char* name);
// A non-car actor's name ("&" and two digits): its number, or -1.
int NonCarNumberOfName(const char* name);
void RenameSmashMaterial(br_material* material, int index);

// ---- consequences
// Runs one effects block of a smash.
void DoSmash(tCollision_object* body, tSmashable_spec* record, tTexture_change* texture_change, tSmash_effects* effects,
             uint32_t seed, const br_vector3* velocity, const br_vector3* point, const br_vector3* sound_point,
             br_actor* actor, uint32_t now, const br_matrix34* matrix, const br_bounds3* bounds, float force,
             const br_vector3* direction, int from_network);
void QueueSmashPowerup(tCollision_object* body, int number, br_actor* actor);
// The car that owns a body (owner kind 1 with a driver above 5), or null.
tCar_spec* CarOfBody(const tCollision_object* body);
// Marks a body's cached world faces stale.
void MarkBodyFacesStale(tCollision_object* body);

// ---- pieces
void CalcLaunchMotion(const tLaunch_spec* launch, const br_vector3* velocity, br_vector3* out_velocity,
                      br_vector3* out_spin, float factor, const br_vector3* normal, const br_vector3* reference,
                      const br_vector3* position);
// Places a piece by a clump spec round the point; its motion factor.
float SetDebrisPieceMotion(br_actor* piece_actor, const tClump_spec* clump, br_actor* template_actor,
                           const br_vector3* point, const br_vector3* model_point, br_actor* target_actor,
                           const br_bounds3* bounds, const br_matrix34* matrix);
void CreateSmashPieces(tTexture_change* texture_change, tShrapnel_spec* shrapnel, uint32_t seed,
                       const br_vector3* velocity, const br_vector3* point, const br_vector3* sound_point,
                       br_actor* actor, uint32_t now, const br_matrix34* matrix, const br_bounds3* bounds, float force,
                       const br_vector3* body_position, int from_network);

// ---- texture levels
// Puts a level above 0 on a texture change (owner: the car, or null).
void ApplySmashLevel(tCar_spec* owner, tTexture_change* texture_change, int level);
// Sets the material's map to pixelmap (through the second map field) and
// records it for the replay.
void SetSmashMaterialMap(tCar_spec* owner, br_material* material, br_pixelmap* pixelmap);

#endif
