// Functions of other subsystems that the car loader and the race start of
// the cars call before their modules are built. The placeholders are in
// pending/cars_services.cpp.
#ifndef PENDING_CARS_SERVICES_CALLS_H
#define PENDING_CARS_SERVICES_CALLS_H

#include "kit/maths.h"
#include "platform/packed_file.h"

struct br_actor;
struct tCar_spec;
struct tCrush_entry_list;
struct tStorage_space;

// ---- track world (world/)
void FlushSmashMaterialsIfOn();
void ResetCarSkids(tCar_spec* car);
void ForgetCloakedCar(tCar_spec* car);
void UncloakCar(tCar_spec* car);

// ---- game flow (game/)
// A vertical ray through the point over range: the heights of the faces
// above (30000 when none) and below (-30000 when none); 0 when no track is
// loaded.
int FindGroundFace(const br_vector3* point, br_scalar range, br_scalar* above, br_scalar* below);
void ResetCameraDirection();  // built in game/camera.cpp

// ---- network game (network/)
// The current network game's start mode (0: start points).
int NetGameStartMode();
void NetHideCar(tCar_spec* car);
void NetShowCar(tCar_spec* car);
// 1 when the car's network player record is marked out.
int NetPlayerMarkedOut(tCar_spec* car);

#endif
