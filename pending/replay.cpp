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
void PipePowerupAttachment(int32_t) {}

void ClearRaceVariables() {}
int GetRaceVariable(int) { return 0; }
void AddPipedActorTransform(uint16_t, br_actor*) {}
void PipeBodyWaterPlane(tCollision_object*) {}
void AddPipedImmersedBody(tCollision_object*, br_actor*) {}
void AddPipedSpark(int, const br_vector3*, const br_vector3*) {}
void AddPipedShrapnel(int, const br_vector3*, int, br_material*) {}
void AddPipedSmokePuff(int, const br_vector3*, float, float, int) {}
void AddPipedSmokeColumn(int, const tSmoke_column*, int, int) {}
void AddPipedFlame(int, int, float, float, float, float) {}
void PipeDebrisSpawn(int, const tExplosion*) {}
float GetReplayRate() { return gAction_replay_playing ? 1.0f : 0.0f; }
void PipeFunkChange(int, int) {}
void PipeGrooveTransform(int, const br_matrix34*, int, int, float, float) {}

void PipeOpponentMaterialised(tCar_spec*, int) {}

// smashable scenery
void AddToRaceVariable(int, int) {}
void ToggleRaceVariable(int) {}
void PipeSmashActorState(br_actor*, br_model*, br_model*) {}
void PipeSmashFaces(br_model*, int, const uint16_t*, br_material*) {}
void PipeSmashActorReattach(int) {}
void PipeSmashMaterial(br_material*, tCar_spec*, br_pixelmap*, br_pixelmap*) {}
