// Action replay: the state the rest of the game reads.
#ifndef REPLAY_REPLAY_H
#define REPLAY_REPLAY_H

#include <cstdint>

#include "kit/maths.h"
#include "platform/shared_records.h"

// gAction_replay_playing and gReplay_time: platform/shared_records.h.
struct br_actor;
// Records a track object's transform under its replay id.
void AddPipedActorTransform(uint16_t replay_id, br_actor* actor);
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
void FindCarIncidentInPipe(tCar_spec* car, const br_vector3* reference, float distance_squared, int start_offset,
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

// The race variables: every value cleared at the race set-up; a value by
// number.
void ClearRaceVariables();
int GetRaceVariable(int index);
// Records a funk switched on (1) or off (0).
void PipeFunkChange(int funk, int on);
// Records a groove's actor transform and its four hold states.
void PipeGrooveTransform(int groove, const br_matrix34* matrix, int path_state, int object_state, float path_hold,
                         float object_hold);

// An opponent's car shown (materialised 1) or hidden, for the replay.
void PipeOpponentMaterialised(tCar_spec* car, int materialised);

// ---- smashes
struct br_model;
struct br_pixelmap;
// Race variables: one added to, or toggled.
void AddToRaceVariable(int variable, int amount);
void ToggleRaceVariable(int variable);
// Event 33: an actor's model replaced (new_model) or the actor hidden (null).
void PipeSmashActorState(br_actor* actor, br_model* old_model, br_model* new_model);
// Event 34: count faces taken out of a model (4 words each: three corners
// and the smoothing word), all of material.
void PipeSmashFaces(br_model* model, int count, const uint16_t* faces, br_material* material);
// Event 35: a decal actor slot put into the scene.
void PipeSmashActorReattach(int slot);
// Event 36: a smash texture level put on a material (car: its owner or null).
void PipeSmashMaterial(br_material* material, tCar_spec* car, br_pixelmap* old_map, br_pixelmap* new_map);

#endif
