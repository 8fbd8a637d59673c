// The cars' services of cars/cars.h that no other file of the folder holds.
#include "cars/cars.h"

void CarsRaceEnd() {}
