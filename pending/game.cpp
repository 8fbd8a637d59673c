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

// No head-up slot exists before the head-up display is built.
int ShowHeadupMessage(int, int, int, int, const char*) { return -1; }
void SetHeadupSlotText(int, const char*) {}
void SetHeadupSlotFont(int, int) {}
void SetHeadupSlotCoords(int, int, int) {}

// No overlay scene exists before the head-up models are built.
br_actor* gOverlay_root = nullptr;
// ---- camera
void SetCameraMode(int) {}

// ---- race loop: the checkpoint test waits for the track's checkpoint quads.
void CheckCheckpointCrossings() {}

// ---- head-up display, map and status displays
void InitHeadups() {}
void LoadHeadupImages() {}
void ResetHeadups() {}
void ShowBigHeadupMessage(int) {}
void AwardCredits(int) {}
int SpendCredits(int) { return 0; }
void CreateHeadupCamera() {}
void CreateLineModel() {}
void CreateHeadupModels() {}
void LoadStatusDisplays() {}
void ClearMapMarkers() {}
void SetDefaultHeadupMapSize() {}

// The head-up scene: none until the head-up set-up makes it (2D dimming
// and text then draw nothing on 16-bit screens).
br_model* gDim_model = nullptr;
br_actor* gDim_actor = nullptr;
br_actor* g2d_camera = nullptr;
br_actor* gHUD_root = nullptr;
br_actor* gHUD_camera = nullptr;
void MakeCarIconMaterials() {}
