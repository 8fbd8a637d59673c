// Track world effects the cars start: sparks, smoke and flame columns, oil
// spills and debris bursts; the owners' world animations; power-up objects
// touched by a contact.
#ifndef WORLD_EFFECTS_H
#define WORLD_EFFECTS_H

#include <cstdint>

#include "kit/actor.h"
#include "kit/maths.h"
#include "platform/packed_file.h"

struct br_material;
struct br_model;
struct br_pixelmap;
struct tCar_spec;
struct tCollision_object;
struct tDebris_list;

// ---- track effects: built with each track, freed with it
// After the track's data: the fragment pool, the flames and the splashes
// (the track file's splash section).
void InitTrackEffects(tFile_handle track_file);
void DisposeTrackEffects();
// The frame step of the columns, the splashes and the shrapnel.
void ProcessVisualEffects(uint32_t frame_time);
// With "-AFE": 1 for one frame every kFlash_tick_ms of game clock (the car
// flash), else 0; the game clock of the last tick.
enum { kFlash_tick_ms = 101 };
extern int gFlash_tick;
extern uint32_t gFlash_tick_time;

// ---- sparks
// A car scraping the track: point and velocity in the world (velocity is
// deflected in place), impulse along the contact normal.
void CreateSparksFromWorldContact(const br_vector3* point, br_vector3* velocity, const br_vector3* impulse,
                                  float spark_factor, tCar_spec* car);
// Two cars scraping.
void CreateSparksFromCarContact(const br_vector3* point, br_vector3* velocity, const br_vector3* impulse,
                                tCar_spec* car_a, tCar_spec* car_b);

// ---- shrapnel: a ring of 30 fragment actors
enum { kShrapnel_count = 30 };
struct tShrapnel {
    br_actor* actor;  // FRAG4.DAT in even slots, FRAG5.DAT in odd
    br_vector3 velocity;
    int32_t pending_time;
    int32_t age;  // ms since thrown; -1 over
    float shear_y, shear_z;
    br_vector3 spin_axis;
};
extern tShrapnel gShrapnel[kShrapnel_count];
extern uint32_t gShrapnel_mask;
extern int gNext_shrapnel;
extern br_material* gDefault_shrapnel_material;
void InitShrapnel();
void DisposeShrapnel();
// Throws 12 pieces per whole 10 of strength (at most 20, none below 10),
// their materials from the list, else from the cars or the default one.
void CreateShrapnel(const br_vector3* point, const br_vector3* velocity, const br_vector3* normal, float strength,
                    tCar_spec* car_a, tCar_spec* car_b, int material_count, br_material* const* materials);
void CreateShrapnelWithMaterials(const br_vector3* point, const br_vector3* velocity, const br_vector3* normal,
                                 float strength, int material_count, br_material* const* materials);
void MoveShrapnel(uint32_t frame_time);
// Replay: id low 15 bits the slot; bit 15: age and material given.
void SetShrapnelFromReplay(int id, const br_vector3* position, int age, br_material* material);
void ResetShrapnel();

// ---- smoke puffs and wheel dust: a ring of 25 camera-facing sprites
enum { kSmoke_puff_count = 25, kSmoke_colour_count = 16, kDust_colour_capacity = 8 };
struct tSmoke_puff {
    int32_t pending_time;
    br_vector3 position;  // world
    br_vector3 velocity;  // world units per second
    float size;
    float strength;  // opacity 0..1
    float decay;     // strength lost per second
    uint8_t kind;    // low 4 bits the colour entry; 16 shrinking; 7 rises faster
    uint8_t record;
};
extern tSmoke_puff gSmoke_puffs[kSmoke_puff_count];
extern uint32_t gSmoke_puff_mask;
extern int gNext_smoke_puff;
extern uint32_t gSmoke_colours[kSmoke_colour_count];  // 0xRRGGBB
extern int gDust_colour_count;
extern int gDust_colour_shift;
// Start-up: the sprite models, actor and materials ("SMOKE.PIX").
void InitSmoke();
// The same over a given sprite picture (kept until the end).
void InitSmokeSprites(br_pixelmap* picture);
void InitSmokeColours();
// The smoke's 16-level fade table towards (0, 255, 254), made once from the
// render palette (saved beside the other generated tables) and kept; null
// without a render palette.
extern br_pixelmap* gSmoke_shade_table;
void MakeSmokeShadeTable();
// The track's dust colours (at most 8 kept; the surplus read and dropped).
void LoadTrackDustColours(tFile_handle file);
// velocity in physics units per second.
void CreatePuffOfSmoke(const br_vector3* position, const br_vector3* velocity, float strength, float decay, int kind);
// A wheel of a car on a dusty surface (dust_index above 1).
void EmitWheelDust(tCar_spec* car, int wheel, uint32_t frame_time);
void RenderSmoke(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world,
                 uint32_t frame_time);
void SetSmokePuffFromReplay(int n, int kind, const br_vector3* position, float size, float strength);
void ResetSmokePuffs();

// ---- smoke and flame columns: 10 slots in ring order
enum { kSmoke_column_count = 10, kFlame_frame_count = 20, kFlame_sprites = 3 };
struct tSmoke_column {
    int32_t kind;  // 1 on a car
    tCar_spec* car;
    tCollision_object* body;
    br_actor* actor;
    uint32_t emit_time;
    uint32_t life;
    int32_t smoke_level;  // 0 burning
    int32_t flicker;
    br_actor* flame_root;
    br_actor* flame_sprites[kFlame_sprites];
    int32_t flame_frame[kFlame_sprites];
    float flame_width[kFlame_sprites], flame_height[kFlame_sprites];
    float flame_offset_x[kFlame_sprites], flame_offset_z[kFlame_sprites];
    br_vector3 position;
    int32_t burn_timer;
    int32_t vertex;
    int32_t above_ground;
};
extern tSmoke_column gSmoke_columns[kSmoke_column_count];
extern uint32_t gSmoke_column_mask;
extern int gNext_smoke_column;
extern br_pixelmap* gFlame_frames[kFlame_frame_count];
void InitFlames();
void DisposeFlames();
void StartSmokeColumn(int kind, br_actor* actor, tCar_spec* car, tCollision_object* body, int smoke_level, int vertex,
                      int life_ms);
void RemoveCarSmokeColumns(tCar_spec* car);
void DetachSmokeColumnsFrom(br_actor* actor);
void KillCarSmokeColumns(tCar_spec* car);
// Replay: a column event flips the slot; a flame event (id = sprite + 16 x column).
void SetSmokeColumnFromReplay(int n, const tSmoke_column* record, int life, int smoke_level);
void SetFlameFromReplay(int id, int frame, float width, float height, float offset_x, float offset_z);

// ---- splashes where bodies cut a water plane: 32 one-frame sprites
enum { kSplash_count = 32, kSplash_image_capacity = 20, kImmersed_body_count = 10 };
struct tSplash {
    br_actor* actor;
    int32_t fresh;
    float size;
    float flip;
};
extern tSplash gSplashes[kSplash_count];
extern uint32_t gSplash_mask;
extern int gNext_splash;
extern int gSplash_image_count;
// The track file's splash section (null: the one picture "SPLSHBLU.PIX").
void InitSplashes(tFile_handle track_file);
// The materials, model and sprites over loaded pictures (kept until disposal).
void InitSplashSprites(br_pixelmap* const* images, int count);
void DisposeSplashes();
// One body against its water plane (plane in the world, box in the body
// frame, velocity in physics units).
void SplashBody(tCollision_object* body, const br_vector3* velocity, const br_vector3* angular_velocity,
                const br_vector3* plane_normal, float plane_offset, const br_bounds3* box, const br_matrix34* matrix,
                uint32_t frame_time);
// Places the sprites of the frame and removes the last frame's.
void UpdateSplashSprites(br_matrix34* camera_to_world);
// The frame's splashes of every body in water, then the sprites.
void ProcessSplashes(uint32_t frame_time);
// Takes the body out of its water plane, telling the replay when the
// immersed-body table knows its owner.
void ClearBodyImmersion(tCollision_object* body);

// ---- the immersed bodies the replay splashes: 10 records by owner
enum { kImmersed_car = 1, kImmersed_recorded_body = 255 };
struct tImmersed_body {
    void* owner;   // a car's actor, an actor or another owner
    uint8_t kind;  // kImmersed_car, an owner kind 2..4 or kImmersed_recorded_body
    float plane_offset;
    br_vector3 plane_normal;
    br_bounds3 box;
};
extern tImmersed_body gImmersed_bodies[kImmersed_body_count];
extern uint32_t gImmersed_body_mask;
// The owner the table knows the body by; null for a body it leaves out.
void* ImmersedBodyOwner(tCollision_object* body);
// Updates the owner's record, else takes a free one, else a random one.
void RecordImmersedBody(void* owner, int kind, float plane_offset, const br_vector3* plane_normal,
                        const br_bounds3* box);
// Empties the table and records every body now in a water plane but the
// player's and the network players' cars.
void RebuildImmersedBodies();
// Clears the owner's records.
void ForgetImmersedBody(const void* owner);

// ---- explosion sprites: 50 camera-facing slots
enum { kExplosion_count = 50 };
struct tExplosion {
    int32_t start_time;  // 0 free
    int32_t frame_period;
    int8_t current_frame;
    int8_t frame_count;
    uint8_t finished;
    br_actor* attached_actor;
    br_actor* sprite;
    float scale;
    uint16_t rotation;
    br_vector3 offset;
    br_pixelmap* frames[10];
};
extern tExplosion gExplosions[kExplosion_count];
void InitExplosions();
void ResetExplosions();
void ProcessExplosions();
void DetachCarExplosions(tCar_spec* car);
void SetExplosionFromReplay(int slot, const tExplosion* record);

// ---- smoke and flame columns on cars
// A column on a wasted car at smoke point vertex (0..11) for life_ms.
void StartCarSmokeColumn(tCar_spec* car, int smoke_level, int vertex, int life_ms);
// The smoke of a damaged unit at the car's smoke point vertex_slot.
void StartCarZorevuSmoke(tCar_spec* car, int vertex_slot, int smoke_level);
// Every column of the car keeps at most 2000 ms of its life.
void DouseSmokeColumns(tCar_spec* car);
void DouseObjectSmokeColumns(tCollision_object* body);
// Whether a column in use belongs to the car.
int IsCarSmoking(const tCar_spec* car);

// ---- oil spills and debris
// A spill growing under the car.
void StartCarOilSpill(tCar_spec* car);
// The bursts of a list on an actor, spread by the bounds' maximum corner
// (offset, may be null, added to every position).
void SpawnDebris(const tDebris_list* specs, br_actor* actor, const br_bounds3* bounds, const br_vector3* offset);

// ---- world animations of an owner (a car's index)

// ---- power-up objects: a contact touched one (body of kind 64)
void TouchPowerupObject(tCollision_object* a, tCollision_object* b, float impact);

#endif
