// The skeleton module: axis remaps, moves, forms and personalities loaded
// once from the pedestrian content set, and the boned actors made of them:
// their moves, posing, bone actors and physics bodies.
#ifndef AI_SKELETON_H
#define AI_SKELETON_H

#include <cstdint>

#include "kit/actor.h"
#include "kit/material.h"
#include "kit/maths.h"
#include "kit/model.h"
#include "platform/packed_file.h"

struct tCollision_object;
struct tPhysics_joint;

enum {
    kBoner_name_size = 40,  // a name of up to 40 characters
    kBoner_max_bones = 32,  // the detached-bone sets are 32-bit
    kBoner_max_moves = 127,
    kBoner_max_sets = 127,
    kBoner_remap_slots = 10,
    kBoner_move_slots = 250,
    kBoner_form_slots = 20,
    kBoner_personality_slots = 50,
    kBoner_clone_slots = 50,
    kBoner_transition_slots = 20,
    kBoner_form_values = 8,
    kBoner_default_scale_bone = 1,  // the form value naming the bone ScaleAllBoners(-2) scales
};

// Axis codes of the remap and form files.
enum { kAxis_plus_x, kAxis_plus_y, kAxis_plus_z, kAxis_minus_x, kAxis_minus_y, kAxis_minus_z };

struct tBoner_remap_entry {
    char bone_name[kBoner_name_size + 1];
    int32_t axes[3];        // the bone's own vectors
    int32_t scale_axes[3];  // scaling
};

struct tBoner_remap {
    char name[kBoner_name_size + 1];
    int32_t bone_count;
    tBoner_remap_entry* entries;
};

struct tBoner_frame {
    br_scalar root_rotation[3][3];
    br_vector3 root_step;
    uint8_t* angles;  // x, y, z per bone of the form that loaded the move
};

struct tBoner_move {
    char name[kBoner_name_size + 1];
    int16_t frame_count;
    uint8_t stationary;
    uint8_t closed_axes;  // bit 0 x, 1 y, 2 z
    int32_t frame_period;
    int32_t move_flags;  // bit 0: plays once
    br_vector3 travel;
    br_vector3 facing;
    int32_t angle_bones;  // bones per frame in angles
    tBoner_frame* frames;
};

struct tBoner_bone {
    char name[kBoner_name_size + 1];
    int8_t parent;
    tBoner_remap_entry* remap;
    tPhysics_joint* joint;
    br_scalar mass;
    int32_t shape;  // the form file's shape keyword
    int32_t first_child;
};

struct tBoner_actor_set {
    uint8_t in_use;
    br_actor** actors;
};

struct tBoner_body_set {
    uint8_t in_use;
    tCollision_object** bodies;  // per bone, null without
};

struct tBoner_simple_body {
    uint8_t in_use;
    tCollision_object* body;
};

struct tBoner_move_entry {
    int32_t number;
    tBoner_move* move;
};

struct tBoner_form {
    char name[kBoner_name_size + 1];
    uint8_t move_count;
    uint8_t bone_count;
    uint8_t actor_set_count;
    uint8_t simple_body_count;
    uint8_t boned_set_count;
    uint8_t stored_pose_count;
    tBoner_actor_set* actor_sets;
    tBoner_body_set* boned_sets;
    tBoner_simple_body* simple_bodies;
    tBoner_bone* bones;
    tBoner_move_entry* moves;
    tBoner_remap* remap;
    br_matrix34** stored_poses;
    uint8_t values[kBoner_form_values];  // the caller's form callback fills them
};

struct tBoner_part {
    br_model* models[8];  // state s, variant v at 2s + v
    br_vector3 own_joint_point;
    br_vector3 parent_joint_point;
    tPhysics_joint* joint;
};

struct tBoner_move_setting {
    int32_t ground;  // 0 follows the ground, -1 not
    br_scalar clearance;
    br_scalar speed;
};

struct tBoner_personality {
    char name[kBoner_name_size + 1];
    tBoner_form* form;
    tBoner_part* parts;
    tBoner_move_setting* move_settings;
    br_vector3 box_min;
    br_vector3 box_max;
    br_scalar mass;
    br_vector3 centre;
    br_scalar radius;
    void* extra;  // the caller's
};

struct tBoner_transition {
    br_scalar progress;
    br_scalar rate;
    br_vector3 old_speed;
    br_vector3 new_speed;
    br_vector3 old_facing;
    uint8_t settle;
    uint8_t start[kBoner_max_bones][3];
    int8_t change[kBoner_max_bones][3];
};

struct tBoner_actor {
    tBoner_personality* personality;
    int8_t actor_set;
    int8_t body;
    int8_t spare_set;
    int8_t move;
    int8_t queued_move;
    uint8_t flags;  // bit 0 cleared by posing, 1 report the move's end, 2 the queued move's
    uint8_t variant;
    uint32_t detached;
    uint32_t moving_on;
    uint32_t physics_state;  // bit 0 simple body in physics, 1 boned set, 2 physics drives
    br_scalar fraction;
    int16_t frame;
    int16_t period;
    int16_t queued_period;
    int32_t last_time;
    br_matrix34* stored_pose;
    br_matrix34 simple_matrix;
    br_matrix34 step_direction;
    br_matrix34 placement;
    tBoner_transition* transition;
    br_vector3 facing;
    br_vector3 up;
    br_vector3 velocity;
    void* owner;
    br_matrix34* override;
};

enum {
    kBoner_simple_in_physics = 0x1,
    kBoner_boned_in_physics = 0x2,
    kBoner_physics_drives = 0x4,
};

// Kinds of bodies (the owner kind is kind + 2).
enum { kBoner_body_simple, kBoner_body_first_bones, kBoner_body_bone, kBoner_body_detached };

struct tBoner_callbacks {
    void (*body_hit)(tBoner_actor* actor, tCollision_object* body, tCollision_object* other);
    int (*body_at_rest)(tBoner_actor* actor, tCollision_object* body);  // 0 vetoes
    void (*body_moved)(tBoner_actor* actor, tCollision_object* body, void* argument);
    int (*move_finished)(tBoner_actor* actor);  // non-zero: it started another move
    void (*body_parameters)(tCollision_object* body, int kind);
    void (*form_extra)(tBoner_form* form, tFile_handle file);
    void (*form_freed)(tBoner_form* form);
    void (*personality_extra)(tBoner_personality* personality, tFile_handle file);
    void (*personality_freed)(tBoner_personality* personality);
    // May change a limb's three joint angles before posing builds its
    // rotation; called only while *pose_factor is not 0 (none: never).
    void (*pose_limb)(tBoner_actor* actor, uint8_t angles[3]);
    const float* pose_factor;
};

// ---------------------------------------------------------------- tables
extern tBoner_callbacks gBoner_callbacks;
extern tBoner_remap* gBoner_remaps[kBoner_remap_slots];
extern tBoner_move* gBoner_moves[kBoner_move_slots];
extern tBoner_form* gBoner_forms[kBoner_form_slots];
extern tBoner_personality* gBoner_personalities[kBoner_personality_slots];
extern tBoner_transition gBoner_transitions[kBoner_transition_slots];
extern br_material* gBoner_clones[kBoner_clone_slots];
extern int gBoner_clone_count;
extern int gBoner_root_motion_off;
extern int gBoner_keep_placement;
extern br_scalar gBoner_sin[256];
extern br_scalar gBoner_cos[256];

// Keeps the callbacks (null: none), clears the tables and the switches.
void InitBoner(const tBoner_callbacks* callbacks);
// Frees every definition, the transitions and the cloned materials.
void DisposeBoner();

// By name (exact), loaded when absent. GetBonerRemap("NONE") is null.
tBoner_remap* GetBonerRemap(const char* name);
tBoner_move* GetBonerMove(const char* file_name, tBoner_form* form, const char* loop_letters, const br_vector3* facing,
                          int move_flags);
tBoner_form* GetBonerForm(const char* name);
tBoner_personality* GetBonerPersonality(const char* name);

void FreeBonerRemap(tBoner_remap* remap);
void FreeBonerMove(tBoner_move* move);
void FreeBonerForm(tBoner_form* form);
void FreeBonerPersonality(tBoner_personality* personality);
void DisposeAllBonerRemaps();
void DisposeAllBonerMoves();
void DisposeAllBonerForms();
void DisposeAllBonerPersonalities();

// Multiplies every vertex of the model by factor and prepares it again.
void ScaleModelUniformly(br_model* model, float factor);

// ---------------------------------------------------------------- loading
tBoner_remap* LoadBonerRemap(const char* name);
tBoner_move* LoadBonerMove(const char* file_name, tBoner_form* form, const char* loop_letters, const br_vector3* facing,
                           int move_flags);
tBoner_form* LoadBonerForm(const char* name);
tBoner_personality* LoadBonerPersonality(const char* name);

// w[i] = v[axes[i] mod 3], negated for codes 3 to 5; no entry: unchanged.
void RemapBonerVector(br_vector3* out, const br_vector3* v, const tBoner_remap_entry* entry);
// The form's move index of a move number, -1 when it has none.
int FindBonerMoveIndex(const tBoner_form* form, int number);

// ---------------------------------------------------------------- boned actors
tBoner_actor* CreateBonedActor(const char* personality_name, const br_matrix34* matrix);
void FreeBonedActor(tBoner_actor* actor);

// 0 started, 1 nothing new started, 2 no such move. Bit 30 of move
// restarts a running move; a negative blend queues it; bit 30 of blend
// settles the placement at the transition's end.
int AnimateBonedActor(tBoner_actor* actor, int move, int rate, int blend, int report, int allow_transition);
// Whole frames advanced (negative backwards), or the transition's result.
int UpdateBonedActor(tBoner_actor* actor, int32_t time);
// Modes: 0 root and limbs, 1 root only, 2 root step only, 3 limbs only.
void PoseBonedActor(tBoner_actor* actor, int mode, int root_motion);
void SetBonedActorDirection(tBoner_actor* actor, const br_vector3* facing, const br_vector3* up);
// Height mode -1 as given, 0 on the ground plus clearance, 1 the given height plus clearance.
void SetBonedActorPosition(tBoner_actor* actor, const br_vector3* position, int height_mode);
br_matrix34* GetBonedActorMatrix(tBoner_actor* actor);
br_matrix34* GetBonedActorBoneMatrix(tBoner_actor* actor, int bone);
br_actor* GetBonedActorRoot(tBoner_actor* actor);
br_model* GetBoneModel(tBoner_actor* actor, int bone);
int GetBonedActorVariant(tBoner_actor* actor);
br_scalar GetClearance(tBoner_actor* actor, int move_index);
void BonerRootMotionOff();
void BonerRootMotionOn();
void BonerKeepPlacementOn();
void BonerKeepPlacementOff();

// ---------------------------------------------------------------- scene and physics
// Result codes.
enum {
    kBoner_done = 0,
    kBoner_nothing = 1,
    kBoner_already_boned = 2,
    kBoner_already_simple = 11,
    kBoner_no_free = 21,
    kBoner_refused = 23,
    kBoner_not_in_physics = 31,
};

int MakeBonedActorBoned(tBoner_actor* actor, int set);
int MakeBonedActorBonedAnySet(tBoner_actor* actor);
int MakeBonedActorSimple(tBoner_actor* actor);
int SetBonedActorPhysics(tBoner_actor* actor, int mode, int argument);
int EnterBonedActorPhysics(tBoner_actor* actor, int boned, int argument, int set);
int LeaveBonedActorPhysics(tBoner_actor* actor);
int HandBonedActorToPhysics(tBoner_actor* actor);
int ReturnBonedActorToAnimation(tBoner_actor* actor);
int MakeBonedActorPhysical(tBoner_actor* actor, tCollision_object* other);
void SyncBonedActorFromPhysics(tBoner_actor* actor, void* argument);
int DetachBone(tBoner_actor* actor, int bone, const br_vector3* velocity, const br_vector3* spin);
tCollision_object* PrepareSpareBoneBody(tBoner_actor* actor, int bone, int argument, int add);
tCollision_object* GetBonedActorBody(tBoner_actor* actor);
void SetPlacementFromRoot(tBoner_actor* actor);
void CancelBonedActorTransition(tBoner_actor* actor);
int SetBoneModelState(tBoner_actor* actor, int bone, int state, int variant);
void SetBoneModel(tBoner_actor* actor, int bone, br_model* model, int variant);
void SetAllBonesModelState(tBoner_actor* actor, int state, int variant);
// Scales the models and joint points of a bone (-1 every bone, -2 each
// form's default bone) per axis through its scaling triple, and the simple
// bodies' masses; with flag, every bone actor shown stands that much
// higher (x factor) above the ground under it.
void ScaleAllBoners(int bone, const br_vector3* scale, int flag);
void ForEachBonerMaterial(void (*fn)(br_material* material));
void ForEachBonerBody(void (*fn)(tCollision_object* body));
void ForEachBonerModel(void (*fn)(br_model* model));

// The boned actor of a skeleton body, or null (owner kinds 2 to 5).
tBoner_actor* BonedActorOfBody(const tCollision_object* body);

#endif
