// The depth effect on the materials outside the world's actor trees: the
// race's cars at every detail level and the smashables' materials.
#include <algorithm>

#include "cars/car.h"
#include "cars/car_frame.h"
#include "game/depth_effects.h"
#include "platform/actor_utilities.h"
#include "race/race_info.h"
#include "world/smash_specs.h"

void ApplyDepthEffectToCars() {
    for (int i = 0; i < gRace_info.opponent_count && i < kMax_listed_opponents; i++) {
        tCar_spec* car = gRace_info.opponents[i].car;
        if (car == nullptr || car->car_master_actor == nullptr) {
            continue;
        }
        int levels = std::clamp(car->detail_level_count, 1, static_cast<int>(kDetail_list_slots - 1));
        for (int level = 0; level < levels; level++) {
            SetCarDetailLevel(car, level);
            ApplyToActorMaterials(car->car_master_actor, ApplyDepthEffectToMaterial);
        }
        SetCarDetailLevel(car, 0);
    }
}

void ApplyDepthEffectToEffectMaterials() {
    for (int i = 0; i < gSmash_material_count && i < kSmash_material_list_capacity; i++) {
        // A forgotten material leaves its entry null.
        if (gSmash_material_list[i] != nullptr) {
            ApplyDepthEffectToMaterial(gSmash_material_list[i]);
        }
    }
}
