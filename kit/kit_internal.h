// Calls between the kit's own modules (not for users of the kit).
#ifndef KIT_KIT_INTERNAL_H
#define KIT_KIT_INTERNAL_H

#include "kit/kit_types.h"

// actor.cpp: forget every enabled light and clip plane.
void KitClearEnabledLists();
// actor.cpp: forget one actor in the enabled lists.
void KitForgetEnabled(struct br_actor* actor);

#endif
