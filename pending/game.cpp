// Placeholders for game flow functions not built yet.
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/headup.h"
#include "game/headup_models.h"
#include "game/render_detail.h"
#include "host/host.h"
#include "kit/kit.h"
#include "pending/game_calls.h"
#include "pending/placeholder_screen.h"
#include "platform/actor_utilities.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/poly_fonts.h"
#include "platform/utility.h"

// ---- race main loop: presents a race view until Escape or an exit request,
// then returns "left on request".
uint32_t gRace_frozen_until = 0;
int RaceMainLoop() {
    tPlaceholder_key escape = {kPlaceholder_key_escape, 0};
    gRace_in_progress = 1;
    for (int frame = 0;; frame++) {
        ServiceGameInRace();
        PlaceholderPresentRace(frame);
        if (gRace_exit_request || PlaceholderKeyPressed(&escape)) {
            break;
        }
    }
    gRace_in_progress = 0;
    return eRace_left;
}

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

// The race view keeps the screen shake.
int gView_offset_x = 0;
int gView_offset_y = 0;
int gCockpit_on = 0;
void StoreHUDActor(br_actor*) {}
// ---- race view, depth effects
void InitGraphicsFrameTables() {}
// Opens the screens, which the frames need.
void SetUpRenderBuffers(int, int, int, int) { PDAllocateScreenAndBack(); }
void CreatePickCamera() {}
void ResetScreenShake() {}
void ApplyRenderScreenSize() {}
void InitDepthEffects() {}

// The race view's render buffers and the head-up scene: none until the
// race view and the head-up set-up make them (2D dimming and text then
// draw nothing on 16-bit screens).
br_pixelmap* gDepth_buffer = nullptr;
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

// ---- track set-up
void* SetAccessoryActorStyle(br_actor*, void*) { return nullptr; }
void RestoreDepthEffectSettings() {}
void UpdateSkyModel() {}
void RestoreTrackMaterials() {}
