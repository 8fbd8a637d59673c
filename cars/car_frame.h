// Per-frame car work outside the physics step: detail levels, wheel and
// steering animations with the lights and the roll-over bonus, lift-off
// flight, the water plane of bodies and the player's submersion, and line
// queries against the track.
#ifndef CARS_CAR_FRAME_H
#define CARS_CAR_FRAME_H

#include <cstdint>

#include "cars/car.h"
#include "kit/maths.h"

struct br_actor;
struct tCollision_face;
struct tCollision_object;

// ---- detail levels
// Walk step: the actor shows its detail list's model of that level, or nothing.
void* SetActorDetailLevel(br_actor* actor, void* level);
// Every model actor of the car at that level; the level is recorded.
void SetCarDetailLevel(tCar_spec* car, int level);
// Before rendering: each car's level by its distance from the camera (or its
// shell close up).
void UpdateCarDetailLevels();
// After rendering: every car back at level 0.
void ResetCarDetailLevels();
// The distance divisor of a screen mode (0 low, 1 high resolution) and
// simplification option 0..4.
float CarDetailDivisor(int high_resolution, int simplification);

// ---- animations, lights and the roll-over bonus
// Once a frame after the dynamics: off-screen marks, oil spills touched, the
// computer cars' revs, the wheel and steering animations, the roll-over watch.
void UpdateCarAnimations(uint32_t frame_time);
void UpdateCarLightFlags();
// Clears every car body's contact link, then UpdateCarAnimations.
void RefreshCarAnimations(uint32_t frame_time);
// Restarts the roll-over watch of the player's car.
void ResetRollOverTimers();
// One frame of the roll-over watch of a car at platform time t; 1 when it
// paid the bonus.
int WatchRollOver(tCar_spec* car, uint32_t t);
// The credits a roll-over earns at a skill level.
int RollOverAward(int skill_level);

// ---- lift-off flight
// Moves the viewed car freely by its controls for a frame of T ms.
void FlyViewedCar(tCar_spec* car, uint32_t frame_time);
// Flips gOpponents_in_neutral and says so.
void ToggleOpponentsNeutral();

// ---- water and submersion
// 0 dry, 1 under the surface, 2 just came out.
extern int gPlayer_submerged;
// Collision slot 2: after a face fetch, the water face the fetch met (or none).
void UpdateBodyVolumeState(tCollision_object* body, tCollision_face* water_face);
int GetPlayerCarSubmerged();

// ---- line queries
// The segment start..end against the track's actors; fraction 100 or more: no hit.
void LineTrackIntersect(const br_vector3* start, const br_vector3* end, br_vector3* normal, float* fraction,
                        br_vector3* point);
// The same with both ends in physics units.
void LineTrackIntersectScaled(const br_vector3* start, const br_vector3* end, br_vector3* normal, float* fraction,
                              br_vector3* point);
// The segment against the body's cached world faces; fraction starts at 2.
// Returns 1..10 for a nearest face whose material name begins "0".."9",
// else 0 (also no hit, and a stale cache).
int LineCachedFacesIntersect(const br_vector3* start, const br_vector3* end, br_vector3* normal, float* fraction,
                             tCollision_object* body);

#endif
