// Track world, power-up and effect functions called by the game flow before
// their modules are built. The placeholders are in pending/world.cpp.
#ifndef PENDING_WORLD_CALLS_H
#define PENDING_WORLD_CALLS_H

#include <cstdint>

#include "platform/packed_file.h"
#include "world/smash_specs.h"
#include "world/track.h"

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
void LoadTrackDustColours(tFile_handle file);
void InitTrackEffects(tFile_handle track_file);
void DisposeTrackEffects();
void InitPowerupPickupActor(br_actor* actor, int kind);
void CreatePowerupPickup(br_actor* actor);

void FlushSmashMaterials(int flag);
void EnableSmashMaterialFlush();
void DisableSmashMaterialFlush();
void InitExplosions();
void InitSmoke();
void LoadPowerupModels();
void InitShadows();
void LoadPowerups();
void InitDebrisPool();
void InitOilSpills();
void InitSkids();
// The two power-up tables the start-up clears.
extern int32_t gPowerup_slots[100];
extern int32_t gPowerup_gift_slots[20];

void ClearRaceVariables();
void ResetSmashState();
void ResetTextureRestores();
void ResetExplosions();
void ResetOilSpills();
void ResetSkidmarks();
void ResetPowerupsForRace();
void ResetSparks();

void DisposePowerupObjects();
void DisposeSmashedActors();
void CancelAllPowerups();

// The held power-ups' key commands: show or hide their icons, and select
// the previous or next held one.
void TogglePowerupDisplay();
void SelectPreviousPowerup();
void SelectNextPowerup();

#endif
