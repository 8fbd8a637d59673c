// Placeholders for game flow functions not built yet.
#include "game/game_flow.h"
#include "game/game_main.h"
#include "pending/game_calls.h"
#include "pending/placeholder_screen.h"
#include "platform/pd_services.h"
#include "platform/utility.h"

char* gGame_texts[kGame_text_count];

// ---- game progress, general parameters, races, opponents, options
tGame_progress gProgress;
int gCredits = 0;
int gSkill_level = 1;
int gCurrent_race = 0;
float gCamera_hither = 0.1f;
float gYon = 100.0f;
float gCamera_angle = 60.0f;
int gCheckpoint_credits[3];
int gJump_start_price[3];
int gStarting_credits[3];
int gUpgrade_start_values[kUpgrade_category_count][kGeneral_columns];
int gUpgrade_ceiling_values[kUpgrade_category_count][kGeneral_columns];
int gUpgrade_race_values[kUpgrade_category_count][kGeneral_columns];
int gUpgrade_price[kGeneral_columns];
float gBase_gravity_multiplier = 1.0f;
void LoadGeneralParameters() {}
void FinishLoadingGeneral() {}
void LoadKeyMapping() {}
tRace_record* gRaces = nullptr;
int gRace_count = 0;
tRace_info gRace_info;
tOpponent* gOpponents = nullptr;
int gNumber_of_opponents = 0;
void LoadRaces(tRace_record*, int* count, int) { *count = 0; }
void FillRaceInfo(int, tRace_info*) {}
void NoteCurrentRaceName() {}
void ClearCarSlots() {}
void LoadMiscStrings() {}
int gAuto_load = 0;
int gScreen_size = 0;
int gCamera_type = 0;
int LoadOptions() { return 1; }
int SaveOptions() { return 0; }
void AppendSavedGame() {}
void LoadLatestSavedGame() {}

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

// ---- camera, race view, depth effects
void SetCameraMode(int) {}
void InitGraphicsFrameTables() {}
// Opens the screens, which the frames need.
void SetUpRenderBuffers(int, int, int, int) { PDAllocateScreenAndBack(); }
void CreatePickCamera() {}
void ResetScreenShake() {}
void ApplyRenderScreenSize() {}
void InitDepthEffects() {}

// ---- head-up display, map and status displays
int gMap_mode = 1;
void InitHeadups() {}
void LoadHeadupImages() {}
void ResetHeadups() {}
int ShowHeadupMessage(int, int, int, int, const char*) { return -1; }
void ShowBigHeadupMessage(int) {}
void AwardCredits(int) {}
int SpendCredits(int) { return 0; }
void CreateHeadupCamera() {}
void CreateLineModel() {}
void CreateHeadupModels() {}
void LoadStatusDisplays() {}
void ClearMapMarkers() {}
void SetDefaultHeadupMapSize() {}
