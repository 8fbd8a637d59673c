// Track world, power-up and effect functions called by the game flow before
// their modules are built. The placeholders are in pending/world.cpp.
#ifndef PENDING_WORLD_CALLS_H
#define PENDING_WORLD_CALLS_H

#include <cstdint>

#include "world/smash_specs.h"

struct br_actor;
struct tRace_info;

// A cell of the track's column grid: its column actor, the track piece
// named for it and its smashable-faces actor.
struct tTrack_column {
    br_actor* column_actor;
    br_actor* piece;
    br_actor* smashable;
};
// The current track's record.
struct tTrack_spec {
    int loaded;
    // The column grid: columns_z rows of columns_x cells.
    uint8_t columns_x;
    uint8_t columns_z;
    tTrack_column** columns;
};
extern tTrack_spec gTrack_spec;
extern br_actor* gTrack_accessories_actor;

void LoadTrack(const char* track_file, tTrack_spec* track_spec, tRace_info* race_info);
void DisposeTrack(tTrack_spec* track_spec);

void FlushSmashMaterials(int flag);
void EnableSmashMaterialFlush();
void DisableSmashMaterialFlush();
void InitExplosions();
void InitSmoke();
void InitTintedPolys();
int CreateTintedPoly(int x, int y, int width, int height, int subclass, int kind_1, int kind_2, int further);
void ShowTintedPoly(int index);
void HideTintedPoly(int index);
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
void DisposeFunks(int owner);
void DisposeGrooves(int owner);

#endif
