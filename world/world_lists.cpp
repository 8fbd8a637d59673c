// Faults in the world sections of track and car files.
#include "world/world_lists.h"

#include <cstdarg>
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
    return track[0] != 0 ? track : "the track file";
}

void WorldListFault(tFile_handle file, const char* message) {
    char full[kFatal_message_size + 160];
    std::snprintf(full, sizeof(full), "%s (%.100s, line %d)", message, WorldListFileName(), LineOfLastRead(file));
    PDShowFatalErrorAndExit(full);
}

void WorldListFatal(tFile_handle file, int error_number, ...) {
    char message[kFatal_message_size];
    va_list args;
    va_start(args, error_number);
    ComposeErrorMessage(message, sizeof(message), error_number, 0, args);
    va_end(args);
    WorldListFault(file, message);
}
