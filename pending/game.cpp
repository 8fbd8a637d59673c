// Placeholders for game flow, camera and head-up display functions not built
// yet.
#include "game/camera.h"

void InitRaceCamera() {}
void SetCameraDistanceLimits(float) {}
int gCockpit_setting = 0;
int gHeadup_view_mode = 0;
int gHeadup_view_changing = 0;
void DoHeadupViewChange() {}
