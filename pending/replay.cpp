// Placeholders for action replay and movie export functions not built yet.
#include "replay/replay.h"

int gAction_replay_playing = 0;
uint32_t gReplay_time = 0;
void SetMovieExportDefaults() {}
void InitMovieExport() {}
void FinishMovieExport() {}
void DisposeActionReplay() {}
void InitCarReplayIds() {}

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
void PipeFunkChange(int, int) {}
void PipeGrooveTransform(int, const br_matrix34*, int, int, float, float) {}
