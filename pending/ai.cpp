// Placeholders for pedestrian functions not built yet.
#include "ai/ai.h"
