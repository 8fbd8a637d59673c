// Placeholders for track world, power-up and effect functions not built yet.
#include "world/world.h"
#include "platform/data_files.h"
#include "world/car_appearance.h"
#include "world/effects.h"
#include "world/powerups/powerup_objects.h"
#include "world/smash.h"

void LoadPowerupModels() {}
void DisposePowerupObjects() {}

void InitPowerupPickupActor(br_actor*, int) {}
void CreatePowerupPickup(br_actor*) {}

void TouchPowerupObject(tCollision_object*, tCollision_object*, float) {}

int IsCarCloaked(const tCar_spec*) { return 0; }
void ForgetCloakedCar(tCar_spec*) {}
void UncloakCar(tCar_spec*) {}

void ProcessMines(uint32_t) {}

// The smashes' kick of a non-car body.
void KickNonCarBody(tCollision_object*, int) {}

// Power-up objects and car appearance, called by the actions.
int LayMine(tPowerup*, tCar_spec*) { return -1; }
int gTail_state = 0;
int AttachTail(tCar_spec*) { return 0; }
void DropTail() {}
void AddBeamEffect(uint32_t, tCar_spec*, tCar_spec*, const br_vector3*, const br_vector3*, float, float) {}
void UpdateBeams(uint32_t) {}
void ClearBeams() {}
tCar_spec* gCloaked_cars[kMax_cloaked_cars];
int gNumber_of_cloaked_cars = 0;
void MakeCarTranslucent(tCar_spec*) {}
void FreezeCarFunks(tCar_spec*) {}
void PaintCarSolidGreen(tCar_spec*) {}
void RefreshCloakedCars() {}
