// Faults in the world sections of track and car files.
#include "world/world_lists.h"

#include <cstdio>

#include "cars/car.h"
#include "cars/car_file_reader.h"
#include "platform/errors.h"
#include "platform/win32_main.h"
#include "world/track.h"

const char* WorldListFileName() {
    if (gCar_being_loaded != nullptr) {
        return gCar_being_loaded->name;
    }
    const char* track = TrackFileBeingLoaded();
    // The name is tested by its first character, so it must not be null; an empty one gets wording
    // that still reads properly inside the brackets.
    return track[0] != 0 ? track : "the track file";
}

void WorldListFault(tFile_handle file, const char* message) {
    // The 160 spare bytes hold the suffix: a name cut to 100 characters, the line number and the
    // punctuation come to about 121.
    char full[kFatal_message_size + 160];
    std::snprintf(full, sizeof(full), "%s (%.100s, line %d)", message, WorldListFileName(), LineOfLastRead(file));
    PDShowFatalErrorAndExit(full);
}

void WorldListFatalWithArguments(tFile_handle file, int error_number, const tError_arguments& arguments) {
    char message[kFatal_message_size];
    ComposeErrorMessage(message, sizeof(message), error_number, 0, arguments);
    // The composed text goes in as a %s argument, so a percent sign in it prints as it stands.
    WorldListFault(file, message);
}
