// Smashable data: the records of what a smash does, their text readers
// (shared by the track's smash section, car files and the tail of
// GENERAL.TXT), the built-in specs and the wasted-car explosion.
//
// Each item is one data line; a line holding several numbers (a seconds
// pair, a range, a corner) gives them in order on that one line. A count
// beyond a record's fixed room, or below 0, is refused with a fatal message.
#ifndef WORLD_SMASH_SPECS_H
#define WORLD_SMASH_SPECS_H

#include <cstdint>

#include "kit/maths.h"
#include "platform/packed_file.h"

struct br_actor;
struct br_material;
struct br_model;
struct br_pixelmap;
struct tStorage_space;

enum {
    kSmash_sound_capacity = 3,
    kSmash_shrapnel_capacity = 6,
    kShrapnel_material_capacity = 7,
    kSmash_level_pixelmap_capacity = 3,
    kSmash_variable_capacity = 5,
    kDebris_frame_capacity = 10,
    kChain_smash_name_capacity = 32,
    kShrapnel_non_car_capacity = 100,
    kNon_car_file_name_capacity = 32
};

enum { kShrapnel_abstract = 0, kShrapnel_shards, kShrapnel_ghostparts, kShrapnel_noncars };
enum { kClump_sphere = 0, kClump_box, kClump_actor };
enum { kAward_none = 0, kAward_singleshot, kAward_repeated, kAward_doitregardless };

struct tLaunch_spec {
    float reference_speed[2];  // min, max
    float velocity_factor;
    float random_speed;
    float up_speed;
    float normal_speed;
    float spin;  // the file value x 0.1
};

struct tClump_spec {
    int clumping;      // kClump_...
    float radius;      // sphere
    int centre;        // sphere: 0 impact, 1 model
    float extents[3];  // box
};

struct tShrapnel_spec {
    int type;  // kShrapnel_...
    tLaunch_spec launch;
    tClump_spec clump;
    int lifetime_ms[2];
    // abstract
    int material_count;
    br_material* materials[kShrapnel_material_capacity];
    // shards
    float min_size;
    int diz_pieces;
    br_material* material;
    // ghostparts and noncars
    int count_range[2];
    int actor_count;
    br_actor** actors;
    float width;  // ghostparts from one actor's children: its bounds
    float height;
    int smoke_chance;  // noncars
    int smoke_count;
    int smoke_range[2];
};

struct tDebris_frame {
    int value;  // always 100
    br_pixelmap* pixelmap;
};

struct tDebris_spec {
    int count_range[2];
    int delay_ms[2];
    br_vector3 offset;
    float spread[3][2];  // x, y, z: min, max
    int frame_period_ms[2];
    float scale[2];
    int random_rotate;
    int frame_count;
    tDebris_frame* frames;
};

struct tDebris_list {
    int count;
    tDebris_spec* specs;  // kMem_explosion_data
};

struct tSpill_spec {
    int delay_ms;
    float full_size[2];
    float growth[2];
    float initial_size;
    float skid[2];
    float grip[2];
    br_material* material;  // null: no spill
    br_material* second_material;
};

struct tNon_car_launch {
    int delay_ms[2];
    int absolute;  // 0 relative to the smashed object, 1 absolute
    int noncar;    // negative: any
    float box[6];  // min x, y, z, max x, y, z
    tLaunch_spec launch;
};

struct tChain_smash {
    int delay_ms[2];
    int absolute;
    char name[kChain_smash_name_capacity];
    int name_kind;
    float box[6];
    int direction;  // 0 parallel, 1 toward, 2 away
    float force;    // negative: a factor of the impact force
};

struct tRace_variable_change {
    int16_t amount;  // 9999 toggles
    int16_t variable;
};

struct tSmash_effects {
    int sound_count;
    int sounds[kSmash_sound_capacity];
    int shrapnel_count;
    tShrapnel_spec shrapnel[kSmash_shrapnel_capacity];
    tDebris_list explosions;
    tSpill_spec spill;
    int launch_count;
    tNon_car_launch* launches;  // kMem_smash_side_effects
    int chain_count;
    tChain_smash* chains;  // kMem_smash_side_effects
    int reserved_value;
    int reserved_bits;
    int powerup;
    int award_mode;  // kAward_..., -1 for an unknown word
    float credits;
    float time;
    int message;
    int big_message;
    int awarded;
    uint8_t variable_count;
    tRace_variable_change variables[kSmash_variable_capacity];
};

struct tSmash_level {
    br_pixelmap* pixelmaps[kSmash_level_pixelmap_capacity];
    int pixelmap_count;
    float threshold;
    tSmash_effects effects;
    int map_flags;
    int collision_after;
};

struct tTexture_change {
    char name[64];
    int funk_index;
    br_material* material;
    int level_count;
    int current_level;
    tSmash_level* levels;  // kMem_smash_levels
    float clone_values[6];
    int clone_ints[4];
};

struct tSmashable_spec {
    int32_t flags;
    void* target;  // material (kind 0) or model (kind 1)
    uint8_t noncar_index;
    uint8_t noncar_flags;
    int kind;  // 0 material, 1 model, 2 non-car, 3 built-in, -1 free
    int mode;  // 0 nochange .. 5 crush; 3 for the built-in specs
    int last_smash_time;
    tTexture_change texture_change;  // modes 1 and 2
    float threshold;                 // other modes
    tSmash_effects effects;
    br_model* replacement_model;
    int smoke_chance;
    int smoke_count;
    int smoke_range[2];
    void* clone_faces;
    void* clone_vertices;
    br_actor* clone_decal;
    tSmashable_spec* next_clone;
    uint8_t is_clone;
};

// The built-in specs: power-up pick-ups, power-up objects, and the empty
// spec of special pick-up 14.
enum { kSmash_spec_pickup = 0, kSmash_spec_powerup_object, kSmash_spec_special_pickup, kBuilt_in_smash_spec_count };
extern tSmashable_spec gBuilt_in_smash_specs[kBuilt_in_smash_spec_count];

// The wasted-car explosion of GENERAL.TXT.
extern int gExplosion_first_value;  // read and not used
extern int gWasted_explosion_sound;
extern tDebris_list gWasted_explosions;

// Actors taken out of loaded shrapnel trees for "noncars" pieces, and the
// non-car spec files they need.
extern br_actor* gShrapnel_non_cars[kShrapnel_non_car_capacity];
extern int gShrapnel_non_car_count;
extern char (*gNon_car_file_names)[kNon_car_file_name_capacity];  // kShrapnel_non_car_capacity names

// The smash material list: materials that wait for the race's lighting
// and depth effect (at most 200; further ones are not listed).
enum { kSmash_material_list_capacity = 200 };
extern br_material* gSmash_material_list[kSmash_material_list_capacity];
extern int gSmash_material_count;
void ResetSmashMaterialList();
void AddSmashMaterial(br_material* material);
void ForgetSmashMaterial(br_material* material);

// ---- readers (sounds go into space)
// A count for a record with room for capacity entries: refused with a
// fatal message when below 0 or beyond the room.
int ReadSmashCount(tFile_handle file, int capacity, const char* what);
// A registered pixelmap named by the next line (fatal error 119 when none).
br_pixelmap* ReadSmashPixelmap(tFile_handle file);
void ReadTimeRangeMs(tFile_handle file, int* range);
void ReadBoxFromCorners(tFile_handle file, float* box);
void ReadLaunchSpec(tFile_handle file, tLaunch_spec* spec);
void ReadClumpSpec(tFile_handle file, tClump_spec* spec);
void ReadDebrisSpecs(tFile_handle file, tDebris_list* list);
void ReadSpillSpec(tFile_handle file, tSpill_spec* spec);
void ReadShrapnelSpecs(tFile_handle file, tSmash_effects* effects);
void ReadNonCarLaunches(tFile_handle file, tSmash_effects* effects);
void ReadChainSmashes(tFile_handle file, tSmash_effects* effects);
// One effects block: sounds, shrapnel, explosions, spill, launches, chain
// smashes, reserved, power-up, award and race variables.
void ReadSmashEffects(tFile_handle file, tSmash_effects* effects, tStorage_space* space);
// The levels of a texture change: level 0's pixelmap, a count, then each
// level (with the collision keyword when asked). FreeSmashLevels frees them.
void ReadSmashLevels(tFile_handle file, tTexture_change* change, bool with_collision, tStorage_space* space);
void FreeSmashLevels(tTexture_change* change);
// The kind of a chain smash's target name.
int ChainSmashNameKind(const char* name);

// The tail of GENERAL.TXT: the explosion section, then the built-in specs.
void ReadExplosionSection(tFile_handle file, int* first_value, int* sound, tDebris_list* explosions);
void ReadDefaultSmashSpec(tFile_handle file);

#endif
