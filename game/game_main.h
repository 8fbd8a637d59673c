// Game main, start-up and quitting.
#ifndef GAME_GAME_MAIN_H
#define GAME_GAME_MAIN_H

void GameMain(int argc, char** argv);
// The orderly quit from anywhere: saves, shuts down, never returns.
[[noreturn]] void QuitGame();
// Asks whether to quit the game: non-zero when the player confirms.
int AskQuitGame();

extern int gRace_in_progress;
// The game folder's path, set at start-up.
extern char gApplication_path[];
// Set while the start-up holds the data archive open.
extern int gStartup_archive_open;
// Set while the 3D kit runs (from just before the screens are opened).
extern int gBRender_running;

#endif
