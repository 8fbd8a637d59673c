// Placeholders for opponent, drone and pedestrian functions not built yet.
#include "ai/ai.h"
#include "game/opponents.h"
#include "game/race_cars.h"

#include <cstring>

#include "platform/data_files.h"

void SelectPedsContent() {}
void SelectZombiesContent() {}
void SelectBloodContent() {}
void SelectAliensContent() {}
void ResetOpponentPursuitLevel(int) {}

int gPedestrian_count = 0;

// The opponents are read here, as the opponents' game start-up will.
void LoadAIGameStuff() { LoadOpponents(); }
void InitPedestrians() {}
// The race's cars are loaded here, as the opponents' race set-up will.
void LoadAIRaceStuff(tRace_info* race_info) { LoadOpponentsCars(race_info); }
void InitPedProcessCache() {}
void DisposeAIStuff() {}
void DisposePedestrians() {}

// The spawn materials read and dropped.
void LoadPedSpawnMaterials(tFile_handle file) {
    int count = ReadLineInt(file);
    for (int i = 0; i < count; i++) {
        for (int k = 0; k < 4; k++) {
            ReadLineInt(file);
        }
        int barriers = ReadLineInt(file);
        for (int k = 0; k < 2 * barriers; k++) {
            ReadLineInt(file);
        }
        int passes = ReadLineInt(file);
        for (int k = 0; k < passes; k++) {
            ReadLineInt(file);
        }
    }
}
void CreatePedestrian(br_face*, br_model*) {}
void TrimPedestrianArray() {}
// The opponent and drone path blocks read and dropped.
void LoadAITrackPaths(tFile_handle file) {
    char line[kText_line_capacity];
    while (GetNextTextLine(file, line) != nullptr && std::strcmp(line, "END OF DRONE PATHS") != 0) {
    }
}
void DisposeOpponentPaths() {}
int IsDroneCamAllowed() { return 0; }

void ProcessAI(uint32_t) {}
void ProcessPedestrians() {}
void ProcessPedGiblets() {}
void DropPedBloodTrails() {}
void UpdateLimbsActor() {}
void DrawPedEffects(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
void NotePedestrianCameraJump() {}
