// Action replay: the state the rest of the game reads.
#ifndef REPLAY_REPLAY_H
#define REPLAY_REPLAY_H

#include <cstdint>

#include "kit/maths.h"
#include "platform/shared_records.h"
#include "replay/pipe_buffer.h"

// gAction_replay_playing and gReplay_time: platform/shared_records.h.
struct br_actor;
// Records an actor's transform under an id (a replay id, or a handle).
void AddPipedActorTransform(uint32_t id, br_actor* actor);
// Records a body's water plane (a car) or its immersion (other bodies).
struct tCollision_object;
void PipeBodyWaterPlane(tCollision_object* body);
void AddPipedImmersedBody(tCollision_object* body, br_actor* actor);
// Fills the movie export settings that the options file left unset.
void SetMovieExportDefaults();

// Movie export start-up and close, replay disposal and the cars' replay ids.
void InitMovieExport();
void FinishMovieExport();
void DisposeActionReplay();
void InitCarReplayIds();
// Records a sound start: its id, the outlet's table index, the pitch (16.16,
// -1 normal), the volume word (left + 256 x right, a point sound's volume,
// or 0) and the position (null: none).
void PipeSound(int sound_id, int outlet_index, int pitch, int volume_word, const br_vector3* position);

// Replay direction and pause state, for the cameras.
int IsReplayPaused();
int IsReplayGoingForwards();
int IsReplayMovingForwards();
int GetReplayDirection();  // -1 backwards, 0 still, 1 forwards

// What an incident of the pipe is about: kind 0 a pedestrian struck (its
// root actor and the actor of what struck it), kind 1 a car and a position.
struct br_actor;
struct tCar_spec;
struct tPiped_incident_subject {
    br_actor* pedestrian;
    br_actor* striker;
    tCar_spec* car;
    br_vector3 position;
};
// The first incident after the replay time plus start_offset in the
// direction of play: 1 with its kind, strength, subject and time offset.
int GetNextPipedIncident(int start_offset, int* kind, float* strength, tPiped_incident_subject* subject,
                         int* time_offset);
// Where the car first lies farther than sqrt(distance_squared) from
// reference within the window (or its last position met), and that
// record's replay time (0 when the window holds none of the car).
void FindCarDepartureInPipe(tCar_spec* car, const br_vector3* reference, float distance_squared, int start_offset,
                            int window_ms, br_vector3* position, uint32_t* replay_time);
// The effect events of a frame: a spark (id = slot + 256 x kind, world
// position and tail), a shrapnel piece (id = slot, bit 15 with age and
// material), a smoke puff, a smoke column start or end, a flame sprite
// (id = sprite + 16 x column; frame -1 its end) and an explosion slot.
struct br_material;
struct tSmoke_column;
struct tExplosion;
void AddPipedSpark(int id, const br_vector3* position, const br_vector3* tail);
void AddPipedShrapnel(int id, const br_vector3* position, int age, br_material* material);
void AddPipedSmokePuff(int n, const br_vector3* position, float size, float strength, int kind);
void AddPipedSmokeColumn(int n, const tSmoke_column* record, int life, int smoke_level);
void AddPipedFlame(int id, int frame, float width, float height, float offset_x, float offset_z);
void PipeDebrisSpawn(int slot, const tExplosion* record);
// The playback rate (0 paused; negative backwards).
float GetReplayRate();

// Records an incident of a car at a world point with a strength.
void PipeCarIncident(tCar_spec* car, const br_vector3* point, float strength);

struct br_material;
// Records skid-mark strip n placed by a matrix with a material.
void PipeSkidMark(int n, const br_matrix34* matrix, br_material* material);

// Records oil spill n appearing: its matrix, full size, growth, start
// time, car and origin.
void PipeOilSpill(int n, const br_matrix34* matrix, float full_size, float growth_rate, uint32_t start_time,
                  tCar_spec* car, const br_vector3* origin);

struct tCollision_object;
// Records a body's actor transform for the action replay.
void PipePhysicsBodyTransform(tCollision_object* body);

struct br_pixelmap;
// Per-frame steps of the action replay.
void DoReplayFrame(uint32_t frame_time);
void PipeAllCarStates();
void PipeScreenShake(int x, int y);
void PipeFrameTime();
void PaceReplayFrame();
void CaptureMovieFrame(br_pixelmap* screen, uint32_t frame_time);
void RenderReplayHeadup();
void ProcessReplayControls(uint32_t frame_time);
void InitActionReplay();
void ToggleReplayOnKey();
void ToggleReplay(int start, int end);
void ResetReplayClock();
// Records the player's car's power-up attachment state (0 after a recovery).
void PipePowerupAttachment(int32_t value);

// The race variables: 1000 signed bytes by number, cleared at the race
// set-up. A number outside 0..999 changes nothing and reads 0.
enum { kRace_variable_count = 1000 };
void ClearRaceVariables();
int GetRaceVariable(int index);
int SetRaceVariable(int index, int value);
int AddToRaceVariable(int index, int amount);
int ToggleRaceVariable(int index);
// Records a funk switched on (1) or off (0).
void PipeFunkChange(int funk, int on);
// Records a groove's actor transform and its four hold states.
void PipeGrooveTransform(int groove, const br_matrix34* matrix, int path_state, int object_state, float path_hold,
                         float object_hold);

// An opponent's car shown (materialised 1) or hidden, for the replay.
void PipeOpponentMaterialised(tCar_spec* car, int materialised);

// The event types the game records by number.
enum {
    kPipe_frame_time = 0,
    kPipe_incident = 1,
    kPipe_sound = 2,
    kPipe_model_geometry = 3,
    kPipe_car_state = 5,
    kPipe_car_wheel_values = 6,
    kPipe_car_damage = 7,
    kPipe_powerup_attachment = 8,
    kPipe_spark = 10,
    kPipe_shrapnel_slot = 11,
    kPipe_screen_shake = 12,
    kPipe_groove_transform = 13,
    kPipe_actor_transform = 14,
    kPipe_smoke_puff = 15,
    kPipe_oil_spill = 16,
    kPipe_smoke_column = 17,
    kPipe_flame_piece = 18,
    kPipe_car_vertex_shade = 19,
    kPipe_body_water_plane = 20,
    kPipe_ped_beam = 21,
    kPipe_skid_mark = 22,
    kPipe_car_crush_value = 23,
    kPipe_split_model = 24,
    kPipe_actor_relink = 25,
    kPipe_actor_matrix_reset = 26,
    kPipe_car_model_swap = 27,
    kPipe_smash_shrapnel = 30,
    kPipe_debris = 31,
    kPipe_smash_piece_shown = 32,
    kPipe_smash_actor_state = 33,
    kPipe_smash_faces = 34,
    kPipe_smash_actor_reattach = 35,
    kPipe_smash_material = 36,
    kPipe_beam = 37,
    kPipe_ped_state = 40,
    kPipe_ped_direction = 41,
    kPipe_ped_move = 42,
    kPipe_ped_matrix = 43,
    kPipe_ped_limb_detached = 44,
    kPipe_ped_move_rate = 45,
    kPipe_ped_position = 46,
    kPipe_ped_bone_models = 47,
    kPipe_physics_body_transform = 48,
    kPipe_ped_blood_spray = 49,
    kPipe_ped_bleed = 50,
    kPipe_groove_flags = 51,
    kPipe_lose_powerup = 52,
    kPipe_powerup_effect = 53,
    kPipe_groove_on_off = 54,
    kPipe_ped_anim_value = 55,
    kPipe_car_model_flags = 56,
    kPipe_point_offset = 58,
    kPipe_immersed_body = 59,
    kPipe_drone_rendering = 60,
    kPipe_drone_physics_move = 61,
    kPipe_drone_controlled_move = 62,
    kPipe_giblets = 64,
    kPipe_powerup_object_shown = 65,
    kPipe_mine_position = 66,
    kPipe_mine_removed = 67,
    kPipe_actor_transform_type = 68,
    kPipe_opponent_materialised = 69,
};

// ---- the writers of the other event types. Objects are recorded by their
// replay handles (replay/replay_handles.h).
struct br_model;
// A pedestrian struck: its root actor and the actor of what struck it.
void PipePedIncident(br_actor* pedestrian, br_actor* striker);
// A dent of a model: the push direction and each vertex's push (one per
// vertex of the model). More than 8187 vertices is fatal.
void PipeModelGeometry(br_model* model, const br_vector3* direction, const float* pushes);
void AddPipedModelGeometry(br_model* model, const br_vector3* direction, const float* pushes);
// The five wheel values of a car: one, then four in -0.15..0.15.
void PipeCarWheelValues(tCar_spec* car, float value, const float values[4]);
// A shrapnel slot (bit 15 of the id: age and material recorded too).
void AddPipedShrapnelSlot(int id, const br_vector3* position, int age, br_material* material);
// The flame piece of a smoke column (the column in the low 4 bits of id).
void AddPipedFlamePiece(int id, int frame, float width, float height, float offset_x, float offset_z);
// Scorch changes of a car's vertices, at most 600.
struct tPiped_vertex_shade {
    uint16_t vertex;
    int8_t change;
};
void AddPipedCarVertexShade(tCar_spec* car, uint32_t value, int count, const tPiped_vertex_shade* entries);
void AddPipedBodyWaterPlane(tCollision_object* body);
// A pedestrian's zap beam from a car.
void AddPipedPedBeam(int entry, int pedestrian_index, uint16_t car_replay_id, uint32_t start_time);
// A flap turned by a change of its hinge angle.
void PipeCarCrushValue(br_actor* part, int change);
void AddPipedCarCrushValue(br_actor* part, int change);
// Every vertex offset of a model (one per vertex). More than 2730 vertices
// is fatal.
void PipeSplitModel(br_model* model, const br_vector3* offsets);
void AddPipedSplitModel(br_model* model, const br_vector3* offsets);
void PipeActorTransform(uint32_t id, br_actor* actor);
void PipeActorRelink(br_actor* actor, br_actor* old_parent, br_actor* new_parent);
void PipeActorMatrixReset(br_actor* actor);
// A car split at a plane (flag 1) or rejoined (flag 0).
void PipeCarModelSwap(tCar_spec* car, const br_vector4* plane, int split);
// The 208-byte arguments of a smash's shrapnel pieces.
void PipeShrapnel(const void* smashable, const void* arguments);
void PipeSmashPieceShown(int index);
struct br_pixelmap;
// An actor's model replaced (new_model) or the actor hidden (null).
void PipeSmashActorState(br_actor* actor, br_model* old_model, br_model* new_model);
// Faces taken out of a model (4 words each: three corners and the
// smoothing word), all of material.
void PipeSmashFaces(br_model* model, int count, const uint16_t* faces, br_material* material);
// A decal actor slot put into the scene.
void PipeSmashActorReattach(int slot);
// A smash texture level put on a material (car: its owner or null).
void PipeSmashMaterial(br_material* material, tCar_spec* car, br_pixelmap* old_map, br_pixelmap* new_map);
void AddPipedBeam(int slot, uint32_t a, uint32_t b, uint32_t c);
// A pedestrian's articulation and physics change.
struct tPiped_ped_state {
    int8_t articulate_backwards, articulate_forwards;  // 1 boned, 0 simple, -1 unchanged
    int8_t physics_before, physics_after;              // -1 unchanged
    int8_t set_backwards, set_forwards;
    int8_t body_before, body_after;
    br_vector3 facing;
    br_vector3 up;
    br_matrix34 placement;
};
void PipePedState(const void* pedestrian, const tPiped_ped_state* state);
void PipePedDirection(uint32_t pedestrian_replay_id, const br_vector3* facing);
// A pedestrian's move change.
struct tPiped_ped_move {
    int16_t new_move, old_move;  // -1 none
    int16_t report;
    int16_t frame_before;
    float new_rate, old_rate;
    int32_t blend;
    br_vector3 position_before, position_after;
    int32_t action_before, action_after;  // -1 unchanged
    br_matrix34 placement;
};
void PipePedMove(const void* pedestrian, const tPiped_ped_move* move);
void PipePedMatrix(uint32_t pedestrian_replay_id, const br_matrix34* matrix);
void PipePedLimbDetached(const void* pedestrian, int bone, int set_before, int set_after);
void PipePedMoveRate(const void* pedestrian, float before, float after);
void PipePedPosition(const void* pedestrian, const br_vector3* before, const br_vector3* after);
void PipePedBoneModels(const void* pedestrian, int bone, int new_state, int new_variant, int old_variant,
                       br_model* old_model);
void PipePedBloodSpray(uint32_t debris_id, int first_entry, uint32_t seed, uint32_t time, float energy,
                       const br_vector3* position, const br_vector3* contact, const br_vector3* velocity);
void PipePedBleed(uint32_t debris_id, uint32_t seed, uint32_t time, const br_vector3* position,
                  const br_vector3* direction, const br_vector3* velocity);
// Groove flags set (cleared 0) or cleared (cleared 1) on an actor.
void PipeGrooveFlags(br_actor* actor, int cleared, uint32_t flags);
// Events 52 (a gain) and 53 (a loss): the power-up's number and the car.
void PipeLosePowerup(int powerup, tCar_spec* car);
void PipePowerupEffect(int powerup, tCar_spec* car);
void PipeGrooveOnOff(int groove, int value);
void PipePedAnimValue(const void* pedestrian, uint32_t before, uint32_t after);
// A model-flag change: value 1 a part's actor's models made two-sided, 0 a
// car's faces back to their own sides (object: the actor or the car).
void PipeCarModelFlags(const void* object, int value);
void PipePointOffset(const float* point, const br_vector3* offset);
// A drone shown (1) or hidden; its move along a section (section number,
// speed and distance packed); its free move (speed, corner progress and
// steering radius packed, then its three rotation rows and its position).
void PipeDroneRendering(int drone, int shown);
void PipeDroneControlledMove(int drone, int32_t section, int speed, int distance);
void PipeDronePhysicsMove(int drone, int speed, int progress, int radius, const uint16_t packed[12]);
// A pedestrian flame set: its owner and up to seven flame positions.
void AddPipedGiblets(const void* flame_set, const void* owner, int count, const br_vector3* positions);
void PipePowerupObjectShown(const void* object);
void PipeMinePosition(br_actor* mine);
void PipeMineRemoved(br_actor* mine);
void PipeActorTransformType(br_actor* actor, int old_kind, int new_kind);
// A hit of the player's car on the world: nothing is recorded for it.
void PipeWorldIncident(const br_vector3* point, float strength);

#endif
