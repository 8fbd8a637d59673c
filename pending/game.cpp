// Placeholders for game flow functions not built yet.
#include "game/game_main.h"
#include "host/host.h"
#include "platform/errors.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

int gRace_in_progress = 0;
char gApplication_path[kPath_capacity];
int gBRender_running = 0;
int gStartup_archive_open = 0;

// Keeps the window serviced until a quit or close request ends the program.
void GameMain(int, char**) {
    for (;;) {
        PDServiceMessages();
        HostSleep(10);
    }
}

void QuitGame() {
    DebugPrintf("QuitGame()");
    PDShutdownSystem();
}
