// Wires the game into the floors below it: fills the platform's table of
// game functions and the physics' table of world services.
#ifndef GAME_GAME_HOOKS_H
#define GAME_GAME_HOOKS_H

// Installs the game's hooks; the program calls it before it enters the
// platform's entry, and so does every program that runs game code.
void InstallGameHooks();

#endif
