// Placeholders for action replay and movie export functions not built yet.
#include "replay/replay.h"

void SetMovieExportDefaults() {}
void InitMovieExport() {}
void FinishMovieExport() {}
void DisposeActionReplay() {}
void InitCarReplayIds() {}
void PipeSound(int, int, int, int, const br_vector3*) {}

// No replay plays before the action replay is built.
int IsReplayPaused() { return 0; }
int IsReplayGoingForwards() { return 1; }
int IsReplayMovingForwards() { return 1; }
int GetReplayDirection() { return 1; }
int GetNextPipedIncident(int, int*, float*, tPiped_incident_subject*, int*) { return 0; }
void FindCarIncidentInPipe(tCar_spec*, const br_vector3* reference, float, int, int, br_vector3* position,
                           uint32_t* replay_time) {
    *position = *reference;
    *replay_time = 0;
}
void PipeCarIncident(tCar_spec*, const br_vector3*, float) {}

void PipePhysicsBodyTransform(tCollision_object*) {}
void PipeSkidMark(int, const br_matrix34*, br_material*) {}
void PipeOilSpill(int, const br_matrix34*, float, float, uint32_t, tCar_spec*, const br_vector3*) {}

void DoReplayFrame(uint32_t) {}
void PipeAllCarStates() {}
void PipeScreenShake(int, int) {}
void PipeFrameTime() {}
void PaceReplayFrame() {}
void CaptureMovieFrame(br_pixelmap*, uint32_t) {}
void RenderReplayHeadup() {}
void ProcessReplayControls(uint32_t) {}
void InitActionReplay() {}
void ToggleReplayOnKey() {}
void ToggleReplay(int, int) {}
void ResetReplayClock() {}

void ClearRaceVariables() {}
int GetRaceVariable(int) { return 0; }
