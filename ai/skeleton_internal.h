// What the skeleton module's files share.
#ifndef AI_SKELETON_INTERNAL_H
#define AI_SKELETON_INTERNAL_H

#include <cstddef>

#include "ai/skeleton.h"

namespace skeleton {

// Zero-filled; no memory is fatal error 135.
void* Allocate(size_t size, uint8_t memory_class);
template <typename T>
T* AllocateArray(size_t count, uint8_t memory_class) {
    return static_cast<T*>(Allocate(count * sizeof(T), memory_class));
}
// Copies a name of up to kBoner_name_size characters.
void CopyName(char* dest, const char* name);
// Enters a definition in the first free slot of a table, or ends the game
// with error (the table is full).
void EnterRemap(tBoner_remap* remap);
void EnterMove(tBoner_move* move);
void EnterForm(tBoner_form* form);
void EnterPersonality(tBoner_personality* personality);

// The unit vector of v; (1, 0, 0) when v is not longer than 2.3841858e-7.
br_vector3 UnitOrX(const br_vector3& v);
// The rotation about a unit axis whose cosine is k (no translation).
void AxisRotation(br_matrix34* out, const br_vector3& axis, br_scalar k);
// The rotation of three 8-bit angles (x, y, z) from the 256-step tables.
void AngleRotation(br_matrix34* out, const uint8_t angles[3]);
// The high bytes of the static x-y-z Euler angles of a rotation.
void RotationAngles(uint8_t out[3], const br_matrix34* rotation);
// The current frame's root rotation and step as one matrix.
void FrameRootMatrix(br_matrix34* out, const tBoner_move* move, int frame);
// The form of an actor, and its current move (null for none).
tBoner_form* FormOf(const tBoner_actor* actor);
tBoner_move* CurrentMove(const tBoner_actor* actor);
// Whether physics drives the actor.
bool PhysicsDrives(const tBoner_actor* actor);
// Frees a body of a form's pools with its shapes.
void FreeBody(tCollision_object* body);

}  // namespace skeleton

#endif
