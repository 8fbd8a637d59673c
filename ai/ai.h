// Opponents, drones and pedestrians: the services used elsewhere.
#ifndef AI_AI_H
#define AI_AI_H

#include <cstdint>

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
void ProcessPedFlames();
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
// The pedestrian effects the power-ups switch (all off at race start);
// the speed and gravity factors are gPed_speed_factor and
// gPed_gravity_factor (ai/pedestrians.h).
struct tPed_effect_switches {
    int no_kill;
    int attraction;
    int freeze;
    int ray_immunity;
    int move_111;
    int move_31;
    int move_112;
    int exploding;
    int giblets;
    float twitch;  // dead figures twitch while non-zero
    br_vector3 scale;
    float uniform_scale;
    float pitch;  // the pedestrians' sound pitch factor
};
extern tPed_effect_switches gPed_switches;
struct tPedestrian;
struct tCollision_object;
// The power-ups' weapons on pedestrians; each returns whether any was hit.
// A squared range of 0 has no limit.
int ApplyPedRay(tCar_spec* car, float range_squared);
int ApplyPedRepulse(tCar_spec* car, float push, float spin, float least_up, float range_squared);
int ApplyPedFlamer(tCar_spec* car);
// Rescales every pedestrian (a component or factor of 0 is refused).
void ScaleAllPeds(const br_vector3* scale);
void ScaleAllPedsUniformly(float scale);
void MakePedsGhosts();
void MakePedsSolid();
void CalmAllPeds();
// Damages a pedestrian (other: the body that hit it, or null); whether it
// is dead afterwards.
int ZorevuPed(tPedestrian* pedestrian, float damage, int survive_move, int death_move, tCollision_object* other);
// After the track's accessories or volumes changed: the pedestrians'
// cached ground faces let go.
void FlushPedFaceCaches();
// Each physics step: the spin of every loose limb in the physics is
// braked by its own square (never past zero).
void SpinPedBodies();
struct tBoner_actor;
// The skeleton's pose hook while the twitch factor is not 0: a dead figure
// lying dead jitters each joint angle by -30..30 in a frame whose game
// clock moved on.
void TwitchDeadPed(tBoner_actor* actor, uint8_t angles[3]);

#endif
