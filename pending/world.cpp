// Placeholders for track world functions not built yet.
#include "world/world.h"

tNamed_record* gMaterial_settings = nullptr;
char gTrack_load_folder[kPath_capacity];
