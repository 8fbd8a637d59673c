// Shade tables, colours and pixel conversion: direct access to the back
// screen.
#ifndef PLATFORM_SHADE_TABLES_H
#define PLATFORM_SHADE_TABLES_H

// Locks the back screen for direct access unless its pixels are reachable.
void PDLockBackScreen();

#endif
