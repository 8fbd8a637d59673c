// The race camera: its modes, the chase camera behind the viewed car, the
// in-car and free cameras, and which car is watched.
#ifndef GAME_CAMERA_H
#define GAME_CAMERA_H

#include <cstdint>

#include "kit/maths.h"

struct br_actor;
struct tCar_spec;

enum {
    kCamera_mode_count = 9,
    eCamera_chase = 0,
    eCamera_tracking = 1,
    eCamera_incident = 2,
    eCamera_free = 3,
    eCamera_body_chase = 4,
    eCamera_pedestrian = 5,
    eCamera_drone = 6,
    eCamera_swinging_chase = 7,
    eCamera_in_car = 8,
};

// Look keys: bit 0 the modifier, bits 1 to 4 the key-map actions 31 to 34.
enum { kLook_modifier = 1, kLook_down = 2, kLook_up = 4, kLook_left = 8, kLook_right = 16 };

extern int gCamera_mode;
extern int gReplay_camera_mode;
extern const uint8_t gCamera_live_modes[kCamera_mode_count];
extern const uint8_t gCamera_replay_modes[kCamera_mode_count];

extern float gChase_zoom;
extern br_angle gChase_yaw;
extern int gChase_turn_hold;
extern int gChase_reversed;
extern br_vector3 gChase_direction;
extern float gChase_height;
extern int gChase_height_frozen;
extern int gChase_stay;  // -2 reset, -1 released, 0 following, 1 staying
extern br_vector3 gChase_last_position;
extern float gChase_min_distance;
extern uint16_t gSwing_rate;
extern int gSwing_fast;
extern int gIncar_return_mode;
extern int gLast_camera_mode;
extern float gIncar_eye_blend;

// Free camera target: 0 the car, 1 a point, 2 another car, 3 a pedestrian.
extern int gFree_target_kind;
extern br_vector3 gFree_target_point;
extern tCar_spec* gFree_target_car;
extern br_actor* gFree_target_actor;

struct tCamera_setting {
    int in_use;
    float zoom;
    br_angle yaw;
};
extern tCamera_setting gCamera_settings[2];

// Watching others in a network game once the race is over: the flag, the
// player index watched (-1 the leader, -2 none yet), the place in the list
// the watch key cycles, and the id of the player asked from the host (-1
// when no answer is awaited).
extern int gWatch_others;
extern int gWatch_index;
extern int gWatch_cycle_index;
extern int gWatch_request_id;

// 1 when the mode may be used now (live or in the replay).
int CameraModeUsable(int mode);
// The per-frame camera step for the viewed car.
void UpdateCamera(tCar_spec* car, uint32_t frame_time);
void SetCameraMode(int mode);
void CycleCameraMode();
void ToggleInCarCamera();
// Points the chase camera behind the viewed car.
void ResetCameraDirection();
void RequestCameraReset();
void RecordCameraSetting(int slot);
void RecallCameraSetting(int slot);
// Replay, modes 1 and 2: the pedestrian shot's camera once more.
void UpdateReplayChaseCamera(tCar_spec* car, uint32_t frame_time);
void UpdateCarBodyMaterialsForView(tCar_spec* car, int in_car);
// Makes the actor's car (or the player's) the viewed car.
void ViewCarOfActor(br_actor* actor);
// Makes car the viewed car with the camera straight behind it.
void ViewCar(tCar_spec* car);
// Key command: the next car (single player: the opponent car list; host:
// the next player's; client: asked from the host).
void WatchNextCar();
// While watching others: the next player, or the leader after the last.
void WatchNextPlayer();
// The host's answer on a client: the car of the player with that id
// becomes the viewed car.
void FindCarInNetGameToWatch(int player_id);
// The leader's car: in game type 7 the special role's holder, else the
// player of the lowest ranking value; null when none.
tCar_spec* FindNetLeaderCar();
// The per-frame part of the network watching (game types 0 and 4).
void UpdateNetWatching();
// Ends the watching of others: no player watched, none asked for.
void ClearNetWatching();

// The chase camera following a matrix (car or none).
void PlaceChaseCamera(tCar_spec* car, const br_matrix34* followed, const br_vector3* position, float speed,
                      const br_vector3* velocity, uint32_t frame_time);
void PlaceInCarCamera(tCar_spec* car, uint32_t frame_time);
void PlaceFreeCamera(tCar_spec* car, uint32_t frame_time);
// The chase camera on the watched pedestrian; 0 when there is none.
int PlacePedestrianCamera(uint32_t frame_time);

// The car's heading-relative values the chase camera reads.
float CarSpeed(const tCar_spec* car);
void CarVelocity(const tCar_spec* car, br_vector3* out);

// The race camera's per-race set-up, before the first frame: the watching
// of others (which lasts from a race's end) ends.
void InitRaceCamera();
// The camera's three distance limits, all set to limit.
enum { kCamera_distance_limit_count = 3 };
extern float gCamera_distance_limits[kCamera_distance_limit_count];
void SetCameraDistanceLimits(float limit);

#endif
