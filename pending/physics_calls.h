// The physics library as the game flow sees it.
#ifndef PENDING_PHYSICS_CALLS_H
#define PENDING_PHYSICS_CALLS_H

#include "physics/physics_interface.h"
#include "physics/prax.h"

#endif
