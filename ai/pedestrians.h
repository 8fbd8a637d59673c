// The pedestrians: their records, the track's spawn materials, the
// settings of the content set, the per-frame step and the moves.
#ifndef AI_PEDESTRIANS_H
#define AI_PEDESTRIANS_H

#include <cstdint>

#include "ai/skeleton.h"
#include "kit/maths.h"
#include "physics/physics_interface.h"
#include "platform/packed_file.h"

struct br_actor;
struct br_material;
struct br_model;

enum {
    kMax_pedestrians = 2000,
    kPed_process_count = 100,
    kPed_group_name_size = 15,
    kPed_animal_name_size = 31,
    kPed_giblet_models = 3,
    kPed_sound_lists = 11,
    kPed_sounds_per_list = 5,
    kPed_bleeding_bones = 10,
    kPed_scratch_faces = 76,
    kPed_cache_face_limit = 75,
    kPed_cache_pools = 4,
};

// tPedestrian flags.
enum {
    kPed_active = 0x0001,
    kPed_steep_contact = 0x0002,
    kPed_body_contact = 0x0004,
    kPed_splatted = 0x0008,
    kPed_pool_laid = 0x0010,
    kPed_processed_once = 0x0020,
    kPed_processed_twice = 0x0040,
    kPed_removed = 0x0080,
    kPed_killed = 0x0100,
    kPed_target = 0x0200,
};

enum tPed_action {
    ePed_walking = 0,
    ePed_running = 1,
    ePed_panicking = 2,
    ePed_falling = 3,
    ePed_getting_up = 4,
    ePed_impacting = 5,
    ePed_dead = 6,
};

// Avoid flags of a processing record.
enum {
    kPed_back_face_ahead = 0x01,
    kPed_wall_ahead = 0x02,
    kPed_fleeing = 0x04,
    kPed_barrier_ahead = 0x08,
};

struct tPed_move_set {
    int32_t shortest_pause;  // ms
    int32_t longest_pause;
    int32_t lowest_rate;  // ms per animation frame
    int32_t highest_rate;
    int32_t greatest_turn;  // 16-bit angle
};

struct tPed_group {
    int count;
    char (*names)[kPed_group_name_size + 1];
};

struct tPed_giblet_entry {
    uint8_t kind;
    uint8_t most_pieces;
    uint8_t model_count;
    float lowest_energy;
    float energy_per_piece;
    br_model* models[kPed_giblet_models];
};

struct tPed_barrier {
    int32_t number;
    br_material* material;
};

struct tPed_walking_rules {
    uint8_t barrier_count;
    uint8_t pass_count;
    uint8_t all_odd;
    tPed_barrier* barriers;
    br_material** passes;
};

struct tPed_spawn_material {
    tPed_move_set* move_set;
    tPed_group* group;
    br_material* material;
    float density;
    float carry;
    tPed_walking_rules rules;
};

struct tPed_process;

struct tPedestrian {
    tBoner_actor* boned_actor;
    int8_t health;
    uint16_t sequence;
    uint16_t flags;
    tPed_process* process;
    int32_t action;
    tPed_move_set* move_set;
    tPed_walking_rules* rules;
    br_vector3 position;
    uint32_t last_alarm_time;
    uint32_t last_reaction_time;
    uint32_t death_time;
    float speed_factor;
    tPedestrian* next_active;
};

struct tPed_cache_node {
    tCollision_face* faces;
    uint8_t count;
    uint8_t capacity;
    uint32_t fill_time;
    tPed_cache_node* next;
    tPed_cache_node* previous;
    tPedestrian* owner;
    br_bounds3 box;
    tCollision_face* current;
};

struct tPed_process {
    br_vector3 ground_normal;
    br_vector3 heading;
    uint8_t avoid;
    uint8_t bounces;
    uint8_t sequence_position;
    const uint8_t* sequence;
    uint8_t stop_sound_at_move_end;
    uint8_t pushed;
    uint8_t bleeding[kPed_bleeding_bones];
    uint16_t hit_kind;
    br_vector3 threat_velocity;
    br_vector3 avoid_point;
    br_vector3 requested_facing;
    br_vector3 turn_target;
    br_vector3 turn_start;
    uint32_t turn_start_time;
    uint32_t turn_end_time;
    uint32_t last_use;
    uint32_t sequence_time;
    uint32_t next_idle;
    float run_up_rate;
    uint32_t bleeding_interval;
    uint32_t last_bleed;
    uint32_t last_hit;
    uint32_t recheck_time;
    uint32_t water_entry;
    int32_t burn;
    uint32_t sound;
    int32_t sound_kind;
    br_vector3 avoid_normal;
    tPed_cache_node* node;
    tPedestrian* owner;
    float run_up_acceleration;
    float obstacle_distance2;
    void* hitter;
};

// Per personality: the sound lists and the jump height.
struct tPed_personality_extra {
    int sound_counts[kPed_sound_lists];
    int sounds[kPed_sound_lists][kPed_sounds_per_list];
    float jump_height;
};

// The form values the form callback fills.
enum { kPed_form_non_humanoid = 0, kPed_form_head_bone = 1, kPed_form_get_up_a = 2, kPed_form_get_up_b = 3 };

struct tPed_settings {
    float outer_distance;
    float outer_height;
    float inner_distance;
    float inner_height;
    float max_slope_cos;
    float flee_near2;
    float flee_far2;
    float body_parameter;
    int credits_per_kill[3];
    int time_per_kill[3];
    int damage_per_limb;
    int limb_chance;
    float hit_energy_scale;
    float impact_scale;
    int first_impact_giblet;
    int drops_per_spray;
    int bleeding_interval;
    int bleeding_amount;
    int move_set_count;
    tPed_move_set* move_sets;
    int group_count;
    tPed_group* groups;
    int animal_count;
    char (*animals)[kPed_animal_name_size + 1];
    int giblet_count;
    tPed_giblet_entry* giblets;
};

extern tPed_settings gPed_settings;
extern tPedestrian* gPedestrian_array;
extern tPed_spawn_material* gPed_spawn_materials;
extern int gPed_spawn_material_count;
extern tPed_process gPed_processes[kPed_process_count];
extern tPedestrian* gPed_active_list;
extern int gPed_active_count;
extern int gPed_force_wake;
extern int gPed_killed_count;
extern int gPed_target_count;
extern float gPed_speed_factor;
extern float gPed_gravity_factor;
extern tCollision_face gPed_scratch_faces[kPed_scratch_faces];
extern tPed_cache_node* gPed_cache_rings[kPed_cache_pools];

// Where a boned actor's root stands.
inline br_vector3 BonedActorPosition(tBoner_actor* actor) {
    const br_matrix34* m = GetBonedActorMatrix(actor);
    return {{m->m[3][0], m->m[3][1], m->m[3][2]}};
}

// The pedestrians draw from the game's generator with a sequence of their
// own: the game's is put aside while they draw and taken up again after,
// so that waking, walking and fleeing figures leave every other draw of a
// race as it was.
extern uint32_t gPed_random_state;
class tPed_draws {
  public:
    tPed_draws();
    ~tPed_draws();
    tPed_draws(const tPed_draws&) = delete;
    tPed_draws& operator=(const tPed_draws&) = delete;

  private:
    uint32_t game_state_;
};

// ---- settings (ped_settings.cpp)
// Reads SETTINGS.TXT of the content set's folder into gPed_settings.
void ReadPedSettings();
void DisposePedSettings();
extern const tBoner_callbacks gPed_callbacks;
tPed_personality_extra* PedPersonalityExtra(const tBoner_personality* personality);
// The gore value (2 less the option) and its option form.
int PedGoreValue();
int GetGoreLevel();
void SetGoreLevel(int level);
int GetAnimalsOn();
void SetAnimalsOn(int on);
int GetFlameThrowerOn();
void SetFlameThrowerOn(int on);
int GetMinesOn();
void SetMinesOn(int on);

// ---- records and spawning (ped_spawn.cpp)
// Renames a spawn material so that its eighth character is '?'.
void MarkPedSpawnMaterial(br_material* material);
int GetPedCount();
int GetPedMapPosition(int index, br_vector3* position);
uint32_t PedReplayId(const tPedestrian* pedestrian);
tPedestrian* PedOfActor(const tBoner_actor* actor);
// Takes a pedestrian out of the world for good (counted as killed).
void RemovePedestrian(tPedestrian* pedestrian);

// ---- moves, ground and reactions (ped_moves.cpp)
// A rate in ms per animation frame; -1: the move's own.
void StartPedMove(tPedestrian* pedestrian, int move, int rate, int blend, int flags, uint32_t time, int action);
void SetPedMoveRate(tBoner_actor* actor, int move, int rate, int blend, int flags, uint32_t time);
int PedMoveFinished(tBoner_actor* actor);
void TurnPedToward(tPedestrian* pedestrian, const br_vector3* direction, float factor, uint32_t time);
void SetPedDirection(tBoner_actor* actor, const br_vector3* facing, const br_vector3* up);
void StartPedWalkOrRun(tPedestrian* pedestrian, uint32_t time, int move);
void SetPedPhysicsMode(tPedestrian* pedestrian, int mode, uint32_t time);
tPed_cache_node* FindPedGround(tPedestrian* pedestrian, int* looked_up, int* fresh, br_vector3* ground, int refill,
                               uint32_t time);
float MeasurePedWayAhead(tPedestrian* pedestrian, const br_vector3* direction);
void LookForPedThreats(tPedestrian* pedestrian, uint32_t time);
void ReleasePedCacheNode(tPed_process* process);
void LinkPedCacheRings();
void MakePedCachePools();
void FreePedCachePools();
// The three head sequences.
extern const uint8_t kPed_short_cry[];
extern const uint8_t kPed_looping_cry[];
extern const uint8_t kPed_calm[];
void StartPedHeadSequence(tPedestrian* pedestrian, const uint8_t* sequence);
// A move's row of the move table: fallback, leg 3, leg 5, 111, 31, 112.
const int* PedMoveRow(int move);
// Counts of face queries made by the ground finding (tests).
extern int gPed_face_queries;
// Counts of pedestrians struck by a car's pedestrian-kill radius (tests).
extern int gPed_kill_radius_strikes;

// ---- the frame step (ped_frame.cpp)
void WakeAllNearPeds();
void AddPedGroundChangePoint(const br_vector3* point);
tPed_process* TakePedProcess(tPedestrian* pedestrian, uint32_t now);

// ---- the watched pedestrian (ped_watch.cpp); the edit keys' handlers
// and the editors' flush are in ai.h
// The boned actor the pedestrian camera follows; null without pedestrians.
tBoner_actor* GetWatchedPedActor();
int WatchedPedIndex();
void ResetWatchedPed();
// Cancels its turn and hands its body to the physics (mode 5).
void MakePedPhysical(tPedestrian* pedestrian, uint32_t time);

// ---- power-up effects
// The ray-immunity switch: no ray, blast or flame finds a pedestrian, and
// no car strikes one by its pedestrian-kill radius.
extern int gPed_ray_immune;
// A pedestrian zapped by a car's ray.
struct tCar_spec;
void ZapPedWithRay(tPedestrian* pedestrian, tCar_spec* car, uint32_t time);

// ---- the race's targets (ped_targets.cpp)
// Marks a spawned pedestrian of a group by the race's kind.
void MarkPedRaceTarget(tPedestrian* pedestrian, int group, int index);
// The map marks follow their pedestrians; freed with the pedestrians.
void MovePedMapMarks();
br_actor* PedMapMark(int index);
void FreePedMapMarks();

#endif
