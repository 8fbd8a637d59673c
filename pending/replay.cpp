// Placeholders for action replay and movie export functions not built yet.
#include "replay/replay.h"

void FinishMovieExport() {}

// No replay plays before the action replay is built.
int IsReplayPaused() { return 0; }
int IsReplayGoingForwards() { return 1; }
int IsReplayMovingForwards() { return 1; }
int GetReplayDirection() { return 1; }

void DoReplayFrame(uint32_t) {}
void PaceReplayFrame() {}
void CaptureMovieFrame(br_pixelmap*, uint32_t) {}
void RenderReplayHeadup() {}
void ProcessReplayControls(uint32_t) {}
void ToggleReplayOnKey() {}
void ToggleReplay(int, int) {}
void ResetReplayClock() {}
float GetReplayRate() { return gAction_replay_playing ? 1.0f : 0.0f; }
