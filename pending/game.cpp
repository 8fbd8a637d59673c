// Placeholders for game flow functions not built yet.
#include "game/game_main.h"
#include "game/render_detail.h"
#include "host/host.h"
#include "kit/kit.h"
#include "platform/actor_utilities.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/poly_fonts.h"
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

// The player never confirms quitting until the quit screen exists.
int AskQuitGame() { return 0; }

// The key map loader fills this; until then every action is on key 62,
// which no key sets.
int32_t gKey_mapping[kKey_action_count];
namespace {
const int kKey_mapping_unset = [] {
    for (int32_t& key : gKey_mapping) {
        key = 62;
    }
    return 0;
}();
}  // namespace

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

br_actor* gNon_track_actor = nullptr;

// The race view's render buffers and the head-up scene: none until the
// race view and the head-up set-up make them (2D dimming and text then
// draw nothing on 16-bit screens).
br_pixelmap* gDepth_buffer = nullptr;
br_actor* gOverlay_root = nullptr;
br_model* gDim_model = nullptr;
br_actor* gDim_actor = nullptr;
br_actor* g2d_camera = nullptr;
br_actor* gHUD_root = nullptr;
br_actor* gHUD_camera = nullptr;
void MakeCarIconMaterials() {}

// The frame renderer's clean-up of the characters of polygon-font text.
int RemoveTemporaryActors() {
    int count = gTemporary_actor_count;
    for (int i = 0; i < count && i < kTemporary_actor_capacity; i++) {
        if (gTemporary_actors[i] != nullptr && gTemporary_actors[i]->parent != nullptr) {
            BrActorRemove(gTemporary_actors[i]);
        }
    }
    gTemporary_actor_count = 0;
    return count;
}
