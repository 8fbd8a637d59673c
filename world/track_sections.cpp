// The track file's section whose module is not built yet (smashable
// scenery), read and dropped so that the track reader stays in step.
#include "platform/data_files.h"
#include "world/world.h"

// Only an empty smash section (its count line) is read until the smash
// loader is built.
void LoadSmashableEnvironment(tFile_handle file, const char*) { ReadLineInt(file); }
