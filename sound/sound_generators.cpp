// The track file's sound generator section, read so that the track reader
// stays in step until the generators are built.
#include "platform/data_files.h"
#include "sound/sound.h"

// Only an empty generator list (its count line) is read until the
// generators are built.
void LoadSoundGenerators(tFile_handle file, tTrack_spec*) { ReadLineInt(file); }
