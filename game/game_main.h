// Game main, start-up and quitting.
#ifndef GAME_GAME_MAIN_H
#define GAME_GAME_MAIN_H

void GameMain(int argc, char** argv);
// The orderly quit from anywhere: saves, shuts down, never returns.
[[noreturn]] void QuitGame();

extern int gRace_in_progress;

#endif
