// Placeholders for physics functions not built yet.
#include "pending/physics_calls.h"

void PRAXInitialise() {}
void PRAXDisable() {}
int PRAXReset() { return 0; }
void PRAXRaceStartHook() {}
int PRAXRemoveActiveObject(tCollision_object*) { return 0; }
void PRAXFreeShapeList(tCollision_shape*) {}
void PRAXFreeShape(tCollision_shape*) {}
