// Placeholders for track world, power-up and effect functions not built yet.
#include "world/world.h"
