// The AI's game, track and race set-up and disposal: the opponent list,
// the race's opponent cars, the track file's pedestrian section (read and
// dropped until the pedestrians come) and its path sections.
#include "ai/ai.h"
#include "ai/opponent_paths.h"
#include "ai/opponent_records.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "race/race_events.h"

void LoadAIGameStuff() {
    DebugLogProgress(0, "BEFORE gRace_events.load_opponents()");
    gRace_events.load_opponents();
    DebugLogProgress(0, "AFTER gRace_events.load_opponents(), BEFORE LoadPanGameDroneInfo()");
    LoadPanGameDroneInfo();
    DebugLogProgress(0, "AFTER LoadPanGameDroneInfo()");
}

// The race's cars; no cop takes part in a race.
void LoadAIRaceStuff(tRace_info* race_info) {
    gRace_events.load_opponents_cars(race_info);
    gNum_cop_start_points = 0;
    LoadPerRaceDroneStuff();
}

void DisposeAIStuff() {
    // The cops' cars: none.
    DisposeDrones();
}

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

// The opponents' paths, then the drones', from the same place in the file.
void LoadAITrackPaths(tFile_handle file) {
    LoadInOppoPaths(file);
    LoadInDronePaths(file);
}
