// Placeholders for game flow functions not built yet.
#include "game/game_main.h"
#include "game/headup.h"
#include "game/headup_models.h"
#include "game/render_detail.h"
#include "host/host.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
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

// The player never confirms quitting until the quit screen exists.
int AskQuitGame() { return 0; }

// The race loop's frame timing keeps these.
uint32_t gFrame_start_time = 0;
uint32_t gFrame_time = 0;
uint32_t gRace_start_time = 0;

// Render detail: full texturing until the options exist.
int GetRoadTexturingLevel() { return 1; }
int GetWallTexturingLevel() { return 2; }
br_material* GetRoadVariantMaterial(br_model*, int) { return nullptr; }
br_material* GetPwallVariantMaterial(br_model*, int) { return nullptr; }
br_material* GetWallVariantMaterial(br_model*, int) { return nullptr; }
void ApplyToModelFaceMaterials(br_model*, br_material* (*)(br_model*, int)) {}
void ApplyToActorMaterials(br_actor*, void (*)(br_material*)) {}

br_actor* gNon_track_actor = nullptr;
// No head-up slot exists before the head-up display is built.
int ShowHeadupMessage(int, int, int, int, const char*) { return -1; }
void SetHeadupSlotText(int, const char*) {}
void SetHeadupSlotFont(int, int) {}
void SetHeadupSlotCoords(int, int, int) {}

// No overlay scene exists before the head-up models are built.
br_actor* gOverlay_root = nullptr;
