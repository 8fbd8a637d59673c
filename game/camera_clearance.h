// Keeping the camera clear of the world and the car, aiming it, and the
// replay's tracking and incident cameras.
#ifndef GAME_CAMERA_CLEARANCE_H
#define GAME_CAMERA_CLEARANCE_H

#include <cstdint>

#include "kit/maths.h"

struct br_actor;
struct br_model;
struct tCar_spec;

extern int gCamera_blocked;
extern br_vector3 gStart_look_point;
// The tracking camera's near flag and hold time (replay clock ms; 0 none).
extern int gTracking_near;
extern uint32_t gTracking_hold_time;
// The pedestrian of a pedestrian incident shot in progress, else null.
extern br_actor* gIncident_pedestrian;

// Moves camera out of the world, the marked scenery and the car's model
// (none: no car), on the line from target; sets gCamera_blocked.
void CollideCameraWithWorld(const br_vector3* target, br_vector3* camera, br_model* car_model);
// Turns the camera actor to look at point, pitched down by scale x 0.2 of
// the field of view.
void AimCameraAtPoint(const br_vector3* point, float scale);
void AimCameraAtIncident(const br_vector3* point);
// The point looked at during the start countdown.
void SetLookAtStartPoint();
void UpdateTrackingCamera(tCar_spec* car);
void PickTrackingCameraSpot(tCar_spec* car);
// Free camera: the car under the screen point (640 by 480) becomes the
// target, else the far point the pointer shows; flag must be 0.
void PickCarUnderPointer(int x, int y, int flag);
// 1 while an incident is shown.
int UpdateIncidentCamera(tCar_spec* car, uint32_t frame_time);

// The camera's one under-water rule: the car's lowest point (the lowest
// corner of its bounds plus its height x 0.14492753) lies below the water
// surface of its special volume.
int CarLowestPointUnderWater(const tCar_spec* car);
// Before the tracking step: water faces count unless the car is above a
// water surface.
void HeedMarkedFacesForTracking(const tCar_spec* car);

#endif
