// The playback handlers of the event types, as the event-type table names
// them: forward handlers apply an event, reverse handlers undo it.
#ifndef REPLAY_PLAYBACK_HANDLERS_H
#define REPLAY_PLAYBACK_HANDLERS_H

#include <cstdint>

// Declares the functions that playback calls through the event-type table to apply a recorded
// event or take it back. They read the event through the pointer they are given and leave that
// pointer where it was, so moving on to the next event is the caller's work. A reverse function
// also receives an earlier event, which may be null. Some forward functions have no reverse
// partner here and look up the playback direction themselves.
void ReplayFrameTime(uint8_t** event);
void ReplaySound(uint8_t** event);
void ReplayModelGeometry(uint8_t** event);
void UnreplayModelGeometry(uint8_t** event, uint8_t* earlier);
void ReplayCarState(uint8_t** event);
void ReplayCarWheelValues(uint8_t** event);
void ReplayCarModelFlags(uint8_t** event);
void ReplayCarDamage(uint8_t** event);
// Takes the recorded changes off again, so it gives the right levels only if the same event was
// applied before. The earlier event is not used.
void UnreplayCarDamage(uint8_t** event, uint8_t* earlier);
void ReplaySpark(uint8_t** event);
void ReplayShrapnelSlot(uint8_t** event);
void ReplayScreenShake(uint8_t** event);
void UnreplayScreenShake(uint8_t** event, uint8_t* earlier);
void ReplayGrooveTransform(uint8_t** event);
void ReplayActorTransform(uint8_t** event);
void ReplaySmokePuff(uint8_t** event);
void ReplayOilSpill(uint8_t** event);
void ReplaySmokeColumn(uint8_t** event);
void ReplayFlamePiece(uint8_t** event);
void ReplayCarVertexShade(uint8_t** event);
void UnreplayCarVertexShade(uint8_t** event, uint8_t* earlier);
void ReplayBodyWaterPlane(uint8_t** event);
// Puts back the plane from the earlier event; with null the body is left with no surface level.
void UnreplayBodyWaterPlane(uint8_t** event, uint8_t* earlier);
void ReplayImmersedBody(uint8_t** event);
// Falls back to forgetting the body's owner when the earlier event is null or cannot be used.
void UnreplayImmersedBody(uint8_t** event, uint8_t* earlier);
void ReplaySkidMark(uint8_t** event);
// Redraws the mark from the earlier event, or hides it when there is none.
void UnreplaySkidMark(uint8_t** event, uint8_t* earlier);
void ReplayCarCrushValue(uint8_t** event);
void UnreplayCarCrushValue(uint8_t** event, uint8_t* earlier);
void ReplaySplitModel(uint8_t** event);
void UnreplaySplitModel(uint8_t** event, uint8_t* earlier);
void ReplayActorRelink(uint8_t** event);
void UnreplayActorRelink(uint8_t** event, uint8_t* earlier);
void ReplayActorMatrixReset(uint8_t** event);
void ReplayCarModelSwap(uint8_t** event);
void UnreplayCarModelSwap(uint8_t** event, uint8_t* earlier);
void ReplayDebris(uint8_t** event);
void ReplayGrooveFlags(uint8_t** event);
void UnreplayGrooveFlags(uint8_t** event, uint8_t* earlier);
void ReplayGrooveOnOff(uint8_t** event);
void UnreplayGrooveOnOff(uint8_t** event, uint8_t* earlier);
void ReplayPointOffset(uint8_t** event);
void UnreplayPointOffset(uint8_t** event, uint8_t* earlier);
void ReplayDroneRenderingEvent(uint8_t** event);
void ReplayDronePhysicsMoveEvent(uint8_t** event);
void ReplayDroneControlledMoveEvent(uint8_t** event);
// Called for both directions; it inverts the recorded state itself when playback runs backwards.
void ReplayOpponentMaterialised(uint8_t** event);
void ReplaySmashShrapnelEvent(uint8_t** event);
void UnreplaySmashShrapnelEvent(uint8_t** event, uint8_t* earlier);
void ReplaySmashPieceShownEvent(uint8_t** event);
void UnreplaySmashPieceShownEvent(uint8_t** event, uint8_t* earlier);
void ReplaySmashActorStateEvent(uint8_t** event);
void UnreplaySmashActorStateEvent(uint8_t** event, uint8_t* earlier);
void ReplaySmashFacesEvent(uint8_t** event);
void UnreplaySmashFacesEvent(uint8_t** event, uint8_t* earlier);
void ReplaySmashActorReattachEvent(uint8_t** event);
void UnreplaySmashActorReattachEvent(uint8_t** event, uint8_t* earlier);
void ReplaySmashMaterialEvent(uint8_t** event);
void UnreplaySmashMaterialEvent(uint8_t** event, uint8_t* earlier);
void ReplayActorTransformType(uint8_t** event);
void UnreplayActorTransformType(uint8_t** event, uint8_t* earlier);

// The pre-step hooks: the effect pools that each frame fills again.
void ResetReplayScreenShake();

#endif
