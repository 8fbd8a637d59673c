// The opponents' game and race set-up as they stand until the opponents are
// built (the opponent list, the race's opponent cars), and the track file's
// pedestrian and path sections, read and dropped so that the track reader
// stays in step.
#include <cstring>

#include "ai/ai.h"
#include "game/opponents.h"
#include "game/race_cars.h"
#include "platform/data_files.h"

// The opponents are read at the game's start-up.
void LoadAIGameStuff() { LoadOpponents(); }
// The race's cars are loaded at the race set-up.
void LoadAIRaceStuff(tRace_info* race_info) { LoadOpponentsCars(race_info); }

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
// The opponent and drone path blocks read and dropped.
void LoadAITrackPaths(tFile_handle file) {
    char line[kText_line_capacity];
    while (GetNextTextLine(file, line) != nullptr && std::strcmp(line, "END OF DRONE PATHS") != 0) {
    }
}
