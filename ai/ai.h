// Opponents, drones and pedestrians: the services used elsewhere.
#ifndef AI_AI_H
#define AI_AI_H

#include "kit/maths.h"
#include "platform/packed_file.h"

// The content sets: the pedestrian folder and the variants of the game's
// texts, sounds, pixelmaps and power-up file.
void SelectPedsContent();
void SelectZombiesContent();
void SelectBloodContent();
void SelectAliensContent();

// Clears the pursuit readiness of an entry of the opponent list.
void ResetOpponentPursuitLevel(int opponent_index);
struct tRace_info;

struct br_model;
// A drone's crushable model, its crush factor and limit box (min x, y, z,
// max x, y, z).
struct tNon_car_crush_model {
    br_model* model;
    float factor;
    float limits[6];
};

// Game start-up: the opponents and the drones' game data; the pedestrians.
void LoadAIGameStuff();
void InitPedestrians();
// Number of pedestrians of the current race.
extern int gPedestrian_count;
// Race start: the AI timing, opponents and drones; the opponents' cars.
void InitAIRace(tRace_info* race_info);
void LoadAIRaceStuff(tRace_info* race_info);
void InitPedProcessCache();
// Gives every opponent a random start delay of at most seconds.
void StaggerOpponentStarts(float seconds);
void RequestOpponentPhysicsUpdate();
// The drone camera: never allowed.
int IsDroneCamAllowed();
// Race disposal.
void DisposeAIStuff();

// The drones' halves of the entry points: their game data, their paths of
// the track file, their race set-up, start, frame and disposal.
void LoadPanGameDroneInfo();
void LoadInDronePaths(tFile_handle file);
void LoadPerRaceDroneStuff();
void InitDrones();
void ProcessDrones();
void DisposeDrones();
// The lowest height of the track, for the drones (set at each race start).
extern float gDrone_track_floor;
void DisposePedestrians();

// Track loading: the pedestrian spawn materials section, each track face
// offered while the column grid is built, and the array trimmed after it;
// the opponent and drone paths of the track file.
struct br_face;
struct br_model;
void LoadPedSpawnMaterials(tFile_handle file);
void CreatePedestrian(br_face* face, br_model* model);
void TrimPedestrianArray();
void LoadAITrackPaths(tFile_handle file);
void DisposeOpponentPaths();

// Car contacts: a hit for the opponents' reactions; two cars met (the
// player's car's other gets the game clock as its last collision time); a
// car hit a pedestrian's body (impulse, world point).
struct tCar_spec;
struct tContact;
void LogCarHit(tCar_spec* aggressor, tCar_spec* victim);
void NoteCarsCollided(tCar_spec* car, tCar_spec* other);
void HitPedWithCar(tContact* contact, float impulse, const br_vector3* world_point);
struct br_actor;
struct br_matrix34;
struct br_pixelmap;
// Per-frame steps of the opponents, drones and pedestrians.
void ProcessAI(uint32_t frame_time);
void ProcessPedestrians();
void ProcessPedGiblets();
void DropPedBloodTrails();
void UpdateLimbsActor();
void DrawPedEffects(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world,
                    uint32_t frame_time);
// A camera cut: every pedestrian near the camera wakes in the next frame.
void WakeAllNearPeds();
// The edit keys' watched pedestrian: the next or previous active one
// (round), or the one nearest the player's car.
void WatchNextActivePed();
void WatchPreviousActivePed();
void WatchNearestPed();
// After the track's accessories or volumes changed: the pedestrians'
// cached ground faces let go.
void FlushPedFaceCaches();

// ---- the pedestrians' side of the power-ups: switches and factors the
// power-up actions set and clear, and the operations they call
struct tCar_spec;
struct tCollision_object;
extern int gPed_no_kill;          // pedestrians cannot die
extern int gPed_attraction;       // they turn toward moving bodies
extern int gPed_freeze;           // no alarms nor threat reactions
extern int gPed_ray_immunity;     // the ray, repulse and flamer find nobody
extern int gPed_move_111;         // every ordinary move becomes move 111
extern int gPed_move_31;          // ... move 31 (before the other two)
extern int gPed_move_112;         // ... move 112
extern int gPed_exploding;        // any hit kills, limbs fly
extern int gPed_giblets;          // giblet steps of 5
extern float gPed_twitch_factor;  // dead pedestrians twitch while non-zero
// Each returns whether it reached a pedestrian.
int ApplyPedRay(tCar_spec* car, float range_squared);
int ApplyPedRepulse(tCar_spec* car, float push, float spin, float least_upward, float range_squared);
int ApplyPedFlamer(tCar_spec* car);
void ScaleAllPeds(const br_vector3* scale);
void ScaleAllPedsUniformly(float scale);
void MakePedsGhosts();
void MakePedsSolid();
void CalmAllPeds();
struct tPedestrian;
// Damages a pedestrian with two moves; other is the body that hit it.
void ZorevuPed(tPedestrian* ped, int amount, int move, int second_move, tCollision_object* other);

#endif
