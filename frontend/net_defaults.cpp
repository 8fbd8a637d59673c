// The network settings' defaults: NETDEFLT.TXT's first block is the current
// one, then its blocks in order the eight game types'. Every line is
// wanted: a file cut short is fatal, naming it and its last line.
#include <cstring>

#include "frontend/frontend.h"
#include "game/game_data_files.h"
#include "game/options.h"
#include "platform/data_files.h"
#include "platform/packed_file.h"
#include "race/race_options.h"

void LoadNetworkDefaults() {
    static const char kName[] = "NETDEFLT.TXT";
    tFile_handle file = OpenDataFile(kName, "rt");
    if (file == 0) return;
    RequireWholeFile(file, kName);
    ReadNetSettings(file, &gNet_settings[0]);
    PackedFile_Rewind(file);
    for (int type = 0; type < kNet_game_type_count; type++) ReadNetSettings(file, &gNet_settings[1 + type]);
    PackedFile_Close(file);
}
