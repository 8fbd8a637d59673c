// Faults in the track's and cars' world sections (special volumes, funk and
// groove lists): the numbered message with the file and the line.
#ifndef WORLD_WORLD_LISTS_H
#define WORLD_WORLD_LISTS_H

#include "platform/errors.h"
#include "platform/packed_file.h"

// The file a world section is read from: the car being loaded, else the
// track file.
const char* WorldListFileName();
// Ends the game with message number error_number (its arguments), the file's
// name and the line of the last read; a call whose arguments do not fit the
// message does not compile.
[[noreturn]] void WorldListFatalWithArguments(tFile_handle file, int error_number, const tError_arguments& arguments);
template <typename... Args>
[[noreturn]] void WorldListFatal(tFile_handle file, std::type_identity_t<tFatal_error_number<Args...>> error_number,
                                 Args... args) {
    WorldListFatalWithArguments(file, error_number.value, error_detail::Store(args...).View());
}
// The same with a message of its own.
[[noreturn]] void WorldListFault(tFile_handle file, const char* message);

#endif
