// Writing binary move files: bone names, then each frame's matrices of
// every bone in the source axes, little-endian.
#ifndef AI_SKELETON_MOVE_WRITER_H
#define AI_SKELETON_MOVE_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "kit/maths.h"

struct tBoner_move_source {
    std::vector<std::string> bones;   // names of up to 32 characters
    std::vector<br_matrix34> frames;  // frame by frame, bone by bone, in the game's axes
};

// The source-axis rows (three axes, then the position) whose conversion on
// loading gives the game matrix.
void GameToSourceMatrix(float out[12], const br_matrix34* game);
// The file's bytes; empty when a name is too long or the frames do not
// fill whole frames of every bone.
std::vector<uint8_t> WriteBonerMoveBytes(const tBoner_move_source& source);

#endif
