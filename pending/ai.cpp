// Placeholders for opponent, drone and pedestrian functions not built yet.
#include <cstring>

#include "ai/ai.h"
#include "platform/data_files.h"
#include "sound/sound.h"

// The content sets choose their sound folders; the rest comes with the
// pedestrians.
void SelectPedsContent() { UseNormalSounds(); }
void SelectZombiesContent() { UseZombieSounds(); }
void SelectBloodContent() { UseBloodSounds(); }
void SelectAliensContent() { UseAlienSounds(); }

int gPedestrian_count = 0;
float gDrone_track_floor = 0.0f;

void InitPedestrians() {}
void InitPedProcessCache() {}
void DisposePedestrians() {}

void CreatePedestrian(br_face*, br_model*) {}
void TrimPedestrianArray() {}
int IsDroneCamAllowed() { return 0; }

void LoadPanGameDroneInfo() {}
// Reads the drone path block to its end line, so that the track reader
// stays in step.
void LoadInDronePaths(tFile_handle file) {
    char line[kText_line_capacity];
    while (GetNextTextLine(file, line) != nullptr && std::strcmp(line, "END OF DRONE PATHS") != 0) {
    }
}
void LoadPerRaceDroneStuff() {}
void InitDrones() {}
void ProcessDrones() {}
void DisposeDrones() {}

void HitPedWithCar(tContact*, float, const br_vector3*) {}
void ProcessPedestrians() {}
void ProcessPedGiblets() {}
void DropPedBloodTrails() {}
void UpdateLimbsActor() {}
void DrawPedEffects(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
void NotePedestrianCameraJump() {}
const tNon_car_crush_model* GetNonCarCrushModel(void*) { return nullptr; }

// In-race commands: the watched pedestrian and the editors' cache flush.
void WatchNextActivePed() {}
void WatchPreviousActivePed() {}
void WatchNearestPed() {}
void FlushPedFaceCaches() {}
