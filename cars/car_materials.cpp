// The materials of a car's folder.
#include "cars/car_materials.h"

#include "cars/car.h"
#include "kit/material.h"
#include "platform/pd_services.h"
#include "platform/storage.h"

// Reads the space's material count before and after the load, so the car's range is half open: a
// count going from 40 to 52 gives materials 40 to 51.
void LoadCarDirMaterials(tStorage_space* space, const char* folder, tCar_spec* car) {
    car->first_material = (uint16_t)space->materials_count;
    LoadDirMaterials(space, folder, 2);
    car->last_material = (uint16_t)space->materials_count;
    for (int i = car->first_material; i < car->last_material; i++) {
        br_material* material = space->materials[i];
        // An empty slot still lies within the range, so code walking it must expect null.
        if (material == nullptr) {
            continue;
        }
        if (gScreen_depth == 16) {
            material->ka = 0.6f;
            material->kd = 0.2f;
            material->flags = (material->flags & ~BR_MATF_PRELIT) | BR_MATF_LIGHT | BR_MATF_SMOOTH;
            BrMaterialUpdate(material, BR_MATU_ALL);
        }
        material->user = material->colour_map;
    }
}
