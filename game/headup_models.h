// Head-up models, gauges and the overlay actors drawn over the race view.
#ifndef GAME_HEADUP_MODELS_H
#define GAME_HEADUP_MODELS_H

#include "kit/actor.h"

// The root of the actors drawn over the 3D view (null until it is made).
extern br_actor* gOverlay_root;

#endif
