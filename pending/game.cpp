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

void MakeCarIconMaterials() {}

// ---- key commands being built on other branches
void ToggleTargetLock() {}
void CycleTarget() {}
