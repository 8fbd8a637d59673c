// Front-end functions called by the game flow before the front end is
// built. The placeholders are in pending/frontend.cpp.
#ifndef PENDING_FRONTEND_CALLS_H
#define PENDING_FRONTEND_CALLS_H

#include "frontend/race_grid.h"

struct tStorage_space;

void DoPostRaceMenus(int result, int progress);
void SaveRaceStartChoices();
int UpdateRaceProgress(int result);
void ApplyPendingSavedGame();

#endif
