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
struct tCar_spec;
struct tContact;

enum {
    kMax_pedestrians = 2000,
    kPed_process_count = 100,
    kPed_group_name_size = 15,
    kPed_animal_name_size = 31,
    kPed_giblet_models = 3,
    kPed_sound_lists = 11,
    kPed_sounds_per_list = 5,
    // Bleeding counters and the wounds' root directions cover bones 0 to 9,
    // enough: a form of more than ten bones is refused.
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
    // The smear of a dead body sliding on the track (ped_blood.cpp).
    uint32_t smear_flags;
    uint16_t smear_mark;
    uint8_t smear_contacts;
    br_vector3 smear_start;
    br_vector3 smear_last_point;
    br_vector3 smear_sum;
    br_vector3 smear_normal;
    br_vector3 smear_centre;
    br_vector3 smear_laid_normal;
    br_vector3 smear_tangent;
    float smear_high;
    float smear_low;
    int8_t bounce_sign;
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

// Hit kinds of a processing record.
enum {
    kPed_hit_blame_passed = 0x01,
    kPed_hit_many_limbs = 0x02,
    kPed_hit_bonus_paid = 0x04,
    kPed_hit_tail = 0x08,
    kPed_hit_tail_released = 0x10,
    kPed_hit_fire = 0x20,
    kPed_hit_powerup_object = 0x40,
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
// The column of the power-up switch that remaps moves (31, then 111, then
// 112), or -1 with none on.
int PedRemapColumn();
void KnockPedDown(tPedestrian* pedestrian, uint32_t time, float speed, float spin);
// Counts of face queries made by the ground finding (tests).
extern int gPed_face_queries;
// Counts of pedestrians struck by a car's pedestrian-kill radius (tests).
extern int gPed_kill_radius_strikes;

// ---- the frame step (ped_frame.cpp)
void WakeAllNearPeds();
void AddPedGroundChangePoint(const br_vector3* point);
tPed_process* TakePedProcess(tPedestrian* pedestrian, uint32_t now);
void SetPedFreezeCountdown(uint32_t ms);
uint32_t GetPedFreezeCountdown();

// ---- hits, damage, deaths and kill awards (ped_hits.cpp)
// The body a boned actor has in the physics (simple or the boned set's
// first), or null.
tCollision_object* PedBody(tBoner_actor* actor);
// Partly in a water volume.
bool PedBodyInWater(const tCollision_object* body);
void ResetPedHits();
// Collision categories of the figures' bodies: walking (animated) and
// physical figures pass through each other; a struck one meets walkers.
enum { kPed_collide_passive = 0x10000, kPed_collide_struck = 0x20000, kPed_collide_active = 0x40000 };
// Sets a body's category and ignore mask, and those of the bodies hanging
// from it.
void SetPedBodyCollision(tCollision_object* body, uint32_t category, uint32_t ignore);
// The categories by the actor's physics mode: active (physics drives) or
// passive.
void SetPedBodyCollisionByMode(tCollision_object* body);
void AttributePedHit(tPedestrian* pedestrian, tCollision_object* other);
void PedBodyHit(tBoner_actor* actor, tCollision_object* body, tCollision_object* other);
int PedBodyAtRest(tBoner_actor* actor, tCollision_object* body);
void PedBodyMoved(tBoner_actor* actor, tCollision_object* body, void* argument);
int DetachPedLimb(tPedestrian* pedestrian, int bone);
void KillPed(tPedestrian* pedestrian, tCollision_object* other);
void CountPedKill(tPedestrian* pedestrian);
void AwardPedKill(tPedestrian* pedestrian, float fall_height);
void PlayPedSound(tPedestrian* pedestrian, int kind, int stop_at_move_end, tCollision_object* other);
// Whether a sound of a kind cuts a playing one of another (-1: none plays).
bool PedSoundReplaces(int kind, int playing_kind);
// What decides a kill's award: the first case of the table that applies.
struct tPed_award_facts {
    uint16_t hit_kind;
    float fall_height;
    bool car_wild;  // spinning fast, on its side or roof, or above the figure
    bool burning;
    bool body_fast;
    bool sideways_or_backwards;
    int combo;
};
struct tPed_award_case {
    int multiplier;
    int message;  // -1 none; -2 the combo's (combo + 6)
};
enum { kPed_award_cases = 12 };
extern const tPed_award_case kPed_award_table[kPed_award_cases];
int PedAwardCase(const tPed_award_facts& facts);
// Kill bookkeeping of the race.
extern int gPed_combo;
extern uint32_t gPed_last_kill_time;
extern int gPed_last_award;
extern tPedestrian* gPed_last_award_ped;

// ---- blood, giblets, smears (ped_blood.cpp)
void SprayPedBlood(tPedestrian* pedestrian, tCollision_object* body, tCollision_object* other, float energy,
                   const br_vector3* contact, int first_entry);
// The spray list of a hit energy (0 to 2), or -1.
int PedSprayList(float energy);
// Throws giblets: returns the pieces thrown.
int SpawnPedDebris(uint32_t id, uint32_t time, uint32_t seed, float energy, int first_entry, const br_vector3* position,
                   const br_vector3* contact, const br_vector3* velocity);
int SpawnPedDebrisAdvanced(uint32_t id, uint32_t time, uint32_t seed, float energy, int first_entry,
                           const br_vector3* position, const br_vector3* contact, const br_vector3* velocity,
                           uint32_t advance);
int SprayPedDrops(uint32_t id, uint32_t time, uint32_t seed, const br_vector3* position, const br_vector3* direction,
                  const br_vector3* velocity);
int SprayPedDropsAdvanced(uint32_t id, uint32_t time, uint32_t seed, const br_vector3* position,
                          const br_vector3* direction, const br_vector3* velocity, uint32_t advance);
void BleedFromBone(const br_matrix34* matrix, const br_vector3* point, const br_vector3* direction,
                   const br_vector3* velocity);
// The frame's blood of an active pedestrian: twitching sprays and bleeding.
void BleedPed(tPedestrian* pedestrian, uint32_t now);
void LayPedPool(tPedestrian* pedestrian);
void GatherPedSmear(tPedestrian* pedestrian, const tContact* contact, const br_vector3* point);
extern uint32_t gPed_giblet_id;
extern uint32_t gPed_bleed_id;

// ---- flames, beams and limbs (ped_flames.cpp)
enum { kPed_flame_sets = 5, kPed_flames = 7, kPed_beams = 20, kPed_limb_list = 30, kPed_beam_ms = 500 };
struct tPed_flame_set {
    tPedestrian* owner;
    br_actor* flames[kPed_flames];
    int started;
    uint32_t direction_time;
    uint32_t start_time;
    br_vector3 directions[5];  // newest first; only the newest is read
    tCar_spec* hitter;
};
struct tPed_beam {
    tCar_spec* car;
    tPedestrian* pedestrian;
    uint32_t start_time;  // 0 free
};
extern tPed_flame_set gPed_flame_sets[kPed_flame_sets];
extern tPed_beam gPed_beams[kPed_beams];
void MakePedFlames();
void FreePedFlames();
void ResetPedFlamesAndBeams();
// The flames out of the scene (race end).
void DetachPedFlames();
void ReleasePedFlameSet(tPedestrian* pedestrian);
// A free flame set's index, or -1.
int FreePedFlameSet();
// Takes the first free beam: its index, or -1 when all are in use.
int StartPedBeam(tCar_spec* car, tPedestrian* pedestrian, uint32_t now);
void ProcessPedFlames();
void HideAllPedFlames();
void SetPedFlameSetFromReplay(int set, int owner_index, int count, const br_vector3* positions);
void SetPedBeamFromReplay(int entry, uint16_t car_replay_id, int pedestrian_index, uint32_t start_time);
void ClearPedBeams();
// The render hook's list of limbs shown this frame: the hook goes on each
// of a figure's models (up to 8 a bone).
void NotePedLimbRendered(br_actor* actor);
void HookPedLimbModels(tBoner_actor* actor);
extern int gPed_limb_count;
extern br_actor* gPed_limbs[kPed_limb_list];

// ---- replay playback (ped_replay.cpp): zap beams, lost limbs, blood
// sprays, bleeding and flame sets.
void ReplayPedBeam(uint8_t** event);
void ReplayPedLimbDetached(uint8_t** event);
void UnreplayPedLimbDetached(uint8_t** event, uint8_t* earlier);
void ReplayPedBloodSpray(uint8_t** event);
void UnreplayPedBloodSpray(uint8_t** event, uint8_t* earlier);
void ReplayPedBleed(uint8_t** event);
void UnreplayPedBleed(uint8_t** event, uint8_t* earlier);
void ReplayPedFlameSet(uint8_t** event);
void UnreplayPedFlameSet(uint8_t** event, uint8_t* earlier);

// ---- the watched pedestrian (ped_watch.cpp); the edit keys' handlers
// and the editors' flush are in ai.h
// The boned actor the pedestrian camera follows; null without pedestrians.
tBoner_actor* GetWatchedPedActor();
int WatchedPedIndex();
void ResetWatchedPed();
// Cancels its turn and hands its body to the physics (mode 5).
void MakePedPhysical(tPedestrian* pedestrian, uint32_t time);

// ---- power-up effects
// A pedestrian zapped by a car's ray (the threat check's kill radius and
// the ray power-up); the ray-immunity switch keeps both off.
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
