// Placeholders for game flow functions not built yet.
#include "game/game_main.h"
#include "game/headup.h"
#include "game/headup_models.h"
#include "host/host.h"
#include "platform/errors.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

int gRace_in_progress = 0;
char gApplication_path[kPath_capacity];
char* gGame_texts[kGame_text_count];
int gBRender_running = 0;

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

// No head-up slot exists before the head-up display is built.
int ShowHeadupMessage(int, int, int, int, const char*) { return -1; }
void SetHeadupSlotText(int, const char*) {}
void SetHeadupSlotFont(int, int) {}
void SetHeadupSlotCoords(int, int, int) {}

// No overlay scene exists before the head-up models are built.
br_actor* gOverlay_root = nullptr;
