// Placeholders for game flow, camera, picking and head-up display functions
// not built yet.
#include "game/camera.h"
#include "game/picking.h"

void InitRaceCamera() {}
void SetCameraDistanceLimits(float) {}
int gCockpit_setting = 0;
int gHeadup_view_mode = 0;
int gHeadup_view_changing = 0;
void DoHeadupViewChange() {}

int FindGroundFace(const br_vector3*, br_scalar, br_scalar* above, br_scalar* below) {
    *above = 30000.0f;
    *below = -30000.0f;
    return 0;
}
