// Placeholders for car functions not built yet.
#include "cars/cars.h"

void ApplyDepthEffectToCars() {}
