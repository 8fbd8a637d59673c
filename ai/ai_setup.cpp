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

// The opponents' paths, then the drones', from the same place in the file.
void LoadAITrackPaths(tFile_handle file) {
    LoadInOppoPaths(file);
    LoadInDronePaths(file);
}
