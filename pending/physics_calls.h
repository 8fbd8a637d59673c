// Physics library functions that the game flow calls before the library is
// built. The placeholders are in pending/physics.cpp.
#ifndef PENDING_PHYSICS_CALLS_H
#define PENDING_PHYSICS_CALLS_H

struct tCollision_shape;
// The fields of a body the game flow reads.
struct tCollision_object {
    void* actor;
    tCollision_shape* shapes;
};

void PRAXInitialise();
void PRAXDisable();
int PRAXReset();
void PRAXRaceStartHook();
int PRAXRemoveActiveObject(tCollision_object* body);
void PRAXFreeShapeList(tCollision_shape* shape);
void PRAXFreeShape(tCollision_shape* shape);

#endif
