// The materials of a car's folder.
#ifndef CARS_CAR_MATERIALS_H
#define CARS_CAR_MATERIALS_H

struct tCar_spec;
struct tStorage_space;

// Loads every ".MAT" file of the car's folder into the space (lighting
// kind 2) and notes the car's range of the space's materials; on 16-bit
// screens the car's materials get the car lighting. Each keeps its colour
// map in its user word.
void LoadCarDirMaterials(tStorage_space* space, const char* folder, tCar_spec* car);

#endif
