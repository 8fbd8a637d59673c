// Changes of a car's look: translucent and camouflaged while cloaked,
// painted solid green.
#ifndef WORLD_CAR_APPEARANCE_H
#define WORLD_CAR_APPEARANCE_H

struct tCar_spec;

enum { kMax_cloaked_cars = 11 };
// The cloaked cars (IsCarCloaked, UncloakCar, ForgetCloakedCar: world/world.h).
extern tCar_spec* gCloaked_cars[kMax_cloaked_cars];
extern int gNumber_of_cloaked_cars;

void MakeCarTranslucent(tCar_spec* car);
void FreezeCarFunks(tCar_spec* car);
void PaintCarSolidGreen(tCar_spec* car);
// Each cloaked car takes the texture of the ground under it.
void RefreshCloakedCars();

#endif
