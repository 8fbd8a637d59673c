// What the physics library's files share.
#ifndef PHYSICS_PHYSICS_INTERNAL_H
#define PHYSICS_PHYSICS_INTERNAL_H

#include "physics/prax.h"

// The list changes asked for during a collision pass, room for as many
// bodies as the list holds.
extern tPhysics_queued_add gQueued_adds[kMax_active_objects];
extern int gQueued_add_count;
extern tCollision_object* gQueued_removals[kMax_active_objects];
extern int gQueued_removal_count;

// Carries out the queued additions, then the queued removals, in the order asked.
void CarryOutQueuedChanges();

#endif
