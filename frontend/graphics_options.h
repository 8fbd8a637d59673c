// The Graphics menu's fourteen radio groups and the settings they stand
// for, and the two radio-group helpers every group menu uses.
#ifndef FRONTEND_GRAPHICS_OPTIONS_H
#define FRONTEND_GRAPHICS_OPTIONS_H

#include "frontend/menus.h"

// The first item of a group (1-based) whose on flag is set; -1 when none.
int GetSelectedGroupItem(const tFrontend_menu* menu, int group);
// Turns on item and every other item of the group off.
void SelectGroupItem(tFrontend_menu* menu, int group, int item);
// Marks one item per group from the current settings.
void ShowGraphicsOptions(tFrontend_menu* menu);
// Sets each group's setting from its marked item (a group with none, or
// with an item outside it, keeps its setting) and saves the options.
void ApplyGraphicsOptions(tFrontend_menu* menu);

#endif
