// The pedestrians' replay events played forwards and backwards: state,
// direction, move, matrix, move rate, position, bone models, the
// moving-bones set, and a physics body's transform.
#ifndef AI_PED_REPLAY_H
#define AI_PED_REPLAY_H

#include <cstdint>

void ReplayPedState(uint8_t** event);
void UnreplayPedState(uint8_t** event, uint8_t* earlier);
void ReplayPedDirection(uint8_t** event);
void ReplayPedMove(uint8_t** event);
void UnreplayPedMove(uint8_t** event, uint8_t* earlier);
void ReplayPedMatrix(uint8_t** event);
void ReplayPedMoveRate(uint8_t** event);
void UnreplayPedMoveRate(uint8_t** event, uint8_t* earlier);
void ReplayPedPosition(uint8_t** event);
void UnreplayPedPosition(uint8_t** event, uint8_t* earlier);
void ReplayPedBoneModels(uint8_t** event);
void UnreplayPedBoneModels(uint8_t** event, uint8_t* earlier);
void ReplayPedAnimValue(uint8_t** event);
void UnreplayPedAnimValue(uint8_t** event, uint8_t* earlier);
void ReplayPhysicsBodyTransform(uint8_t** event);

#endif
