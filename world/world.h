// Track world, power-ups and effects: the services used elsewhere.
#ifndef WORLD_WORLD_H
#define WORLD_WORLD_H

#include <cstdint>

#include "platform/packed_file.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "world/smash_specs.h"
#include "world/track.h"

struct br_material;

// tMaterial_setting, gMaterial_settings and gTrack_load_folder:
// platform/shared_records.h.

// ForgetSmashMaterial: world/smash_specs.h.

struct br_actor;
struct br_matrix34;
struct br_pixelmap;
// Per-frame steps of the track world, power-ups and effects (the visual
// effects: world/effects.h).
void ClearPendingSmashes();
void ResetGrooveFrameFlags();
void ProcessPowerups(uint32_t frame_time);
void ProcessFunks();
void ProcessGrooves();
void ProcessOilSpills(uint32_t frame_time);
// The smashables' timed state, on the game clock.
void ProcessTimedWorldEffects(uint32_t game_clock);
// The world's steps before the visual effects: the special volumes' hook,
// the smashes' delayed consequences and their flying pieces.
void ProcessRemainingWorldEffects();
void ProcessPowerupObjects(uint32_t frame_time);
void RefreshSkidmarks();
// keep_powerups 1 (the contact callback): the queued power-ups wait.
void ProcessPendingSmashes(int keep_powerups);
void ProcessTextureRestores();
void UpdateAnimatedSky();
void MoveViewTintedPolys(int x, int y, int width, int height);
void RenderCarShadows(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world);
void DrawPowerupIcons(uint32_t now);
// Sways the camera while it is inside a special volume whose camera
// effect is 0 (the view under water).
void ShakeCameraInVolumes(br_actor* camera, br_matrix34* camera_to_world);
// The sky colour of the special volume the race camera is in, or
// kNo_volume_colour outside every volume.
enum { kNo_volume_colour = -1000 };
int CameraVolumeBackgroundColour();

struct br_actor;
struct br_face;
struct br_material;
struct br_model;
struct tRace_info;
struct tCrush_entry_list;

// ---- sections of the track file and track set-up owned by other modules;
// the placeholders consume their sections' lines
void LoadSmashableEnvironment(tFile_handle file, const char* track_path);
void DisposeSmashables();
void RenameSmashMaterials();
void RenameSmashActor(br_actor* actor);
int IsSmashChangedMaterial(br_material* material);
void EstimateSmashSplitRoom(br_model* model, int* extra_vertices, int* extra_faces);
void FreeNonCarNameList();
void LoadSpecialVolumes(tFile_handle file, tTrack_spec* track_spec);
// Funk and groove lists up to "END OF FUNK" / "END OF GROOVE"; the track passes
// owner -2 and slot base 1080, a car its index and 36 x its loading slot.
void AddFunks(tFile_handle file, int owner, int slot_base, tCrush_entry_list* entries);
void AddGrooves(tFile_handle file, int owner, br_actor* tree, int slot_base, int proxy_allowed);
void InitPowerupPickupActor(br_actor* actor, int kind);
void CreatePowerupPickup(br_actor* actor);

void FlushSmashMaterials(int kind);
void EnableSmashMaterialFlush();
void DisableSmashMaterialFlush();
void InitTintedPolys();
int CreateTintedPoly(int x, int y, int width, int height, int subclass, int kind_1, int kind_2, int further);
void ShowTintedPoly(int index);
void HideTintedPoly(int index);
void PositionTintedPoly(int index, int x, int y, int width, int height);
void UpdateTintedPoly(int index);
void RenderTintedPolys();
// The polygon's texture, turned by angle (16-bit angle units).
struct br_pixelmap;
void SetTintedPolyTexture(int index, br_pixelmap* texture, int angle);
void LoadPowerupModels();
void InitShadows();
void LoadPowerups();
void InitDebrisPool();
void InitOilSpills();
void InitSkids();
// The two power-up tables the start-up clears.
extern int32_t gPowerup_slots[100];
extern int32_t gPowerup_gift_slots[20];

void ResetSmashState();
void ResetTextureRestores();
void ResetOilSpills();
void ResetSkidmarks();
void ResetPowerupsForRace();

void DisposePowerupObjects();
void DisposeSmashedActors();
void CancelAllPowerups();
void DisposeFunks(int owner);
void DisposeGrooves(int owner);

// The held power-ups' key commands: show or hide their icons, and select
// the previous or next held one.
void TogglePowerupDisplay();
void SelectPreviousPowerup();
void SelectNextPowerup();
// Set by power-ups: the handbrake key stops the player's car dead; the
// driving keys and the joystick swap accelerate with brake and left with
// right.
extern int gInstant_handbrake;
extern int gSwapped_controls;
// The tail power-up: 2 while attached to the player's car, 1 once
// released (at gTail_release_time, ms), 0 none. Its links and ball are
// bodies of owner kind 32; the ball's mass is gPed_hit_value.
extern int gTail_state;
extern uint32_t gTail_release_time;
struct tCar_spec;
// The car picks power-up n up with the plain message and holds it as its
// current one; numbers not below the count of power-ups do nothing.
void GivePowerup(tCar_spec* car, int powerup);
// The name of power-up n.
const char* GetPowerupName(int powerup);
// The content sets' power-up file: "POWERUP.TXT", "POWERUP.TXT",
// "ZOMPOWERUP.TXT", "ALPOWERUP.TXT".
void SetPowerupFileDefault();
void SetPowerupFileBlood();
void SetPowerupFileZombie();
void SetPowerupFileAlien();

struct tCar_spec;
// FindGrooveByActor: world/grooves.h.
void FlushSmashMaterialsIfOn();
void ResetCarSkids(tCar_spec* car);
// Whether a power-up hides the car (it then casts no shadow).
int IsCarCloaked(const tCar_spec* car);
// The race's shadow bookkeeping (the shadows darken per draw: nothing is held).
void SaveShadowMaterials();
void FreeShadowMaterials();
void ForgetCloakedCar(tCar_spec* car);
void UncloakCar(tCar_spec* car);
struct tCollision_object;
// ClearBodyImmersion: world/effects.h.
// GetOilSpillSlotCount, GetOilSpillDetails: world/oil_spills.h.

// Controlled animation slots that the car code drives (wheels, steering):
// a slot's value, and a step added to it.
// SetControlledAnimValue, AdvanceControlledAnimValue: world/anim_slots.h.

// The opponents' activity: 1 normally, 0 while a power-up freezes them.
extern float gOpponent_activity_factor;
// The mines' frame (AI clock, ms).
void ProcessMines(uint32_t now);

// Power-ups a smash hands out (stand-ins until the power-ups come).
void GivePowerup(tCar_spec* car, int number);
void ScheduleRespawn(br_actor* actor);
void KickNonCarBody(tCollision_object* body, int number);

#endif
