// Car detail levels: each frame before rendering a car drops to its lower
// detail model with distance from the camera, or shows its shell close up;
// after rendering every car is back at level 0.
#include <cfloat>

#include "cars/car_dynamics.h"
#include "cars/car_frame.h"
#include "cars/car_loader.h"
#include "platform/actor_utilities.h"
#include "platform/screen_modes.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"

namespace {

// Rows: the 320 x 200 and the 640 x 480 mode; columns: the simplification option.
const float kDetail_divisors[2][5] = {{50.0f, 3.0f, 1.5f, 0.75f, 0.0f}, {50.0f, 5.0f, 2.5f, 1.5f, 0.0f}};

bool IsShownCar(const tCar_spec* car) {
    return car != nullptr && car->driver > 5 && car->car_model_actor != nullptr && !car->off_screen;
}

bool HoldsNoModel(const tCar_detail_list* list) {
    return list->models[0] == nullptr && list->models[1] == nullptr && list->models[2] == nullptr;
}

// The own models of actors whose lists hold none, hidden for a shell frame
// and given back by the next level change. Only compared, never followed.
struct tHidden_model {
    br_actor* actor;
    br_model* model;
};
constexpr int kHidden_model_capacity = 32;
tHidden_model gHidden_models[kHidden_model_capacity];
int gHidden_model_count;

void* HideUngroovedActor(br_actor* actor, void*) {
    auto* list = static_cast<tCar_detail_list*>(actor->user);
    if (actor->type != BR_ACTOR_MODEL || list == nullptr || list->groove != nullptr || actor->model == nullptr) {
        return nullptr;
    }
    if (HoldsNoModel(list)) {
        // No room to keep its model: it stays drawn rather than lose it.
        if (gHidden_model_count >= kHidden_model_capacity) {
            return nullptr;
        }
        gHidden_models[gHidden_model_count++] = {actor, actor->model};
    }
    actor->model = nullptr;
    return nullptr;
}

// An actor's own model hidden by a shell frame, taken off the list; null
// when it was not hidden.
br_model* TakeHiddenModel(const br_actor* actor) {
    for (int i = 0; i < gHidden_model_count; i++) {
        if (gHidden_models[i].actor == actor) {
            br_model* model = gHidden_models[i].model;
            gHidden_models[i] = gHidden_models[--gHidden_model_count];
            return model;
        }
    }
    return nullptr;
}

}  // namespace

float CarDetailDivisor(int high_resolution, int simplification) {
    if (simplification < 0) {
        simplification = 0;
    } else if (simplification > 4) {
        simplification = 4;
    }
    return kDetail_divisors[high_resolution ? 1 : 0][simplification];
}

void* SetActorDetailLevel(br_actor* actor, void* level) {
    auto* list = static_cast<tCar_detail_list*>(actor->user);
    if (actor->type != BR_ACTOR_MODEL || list == nullptr) {
        return nullptr;
    }
    // A list the loader found no model for keeps the actor's own model.
    if (HoldsNoModel(list)) {
        if (br_model* own = TakeHiddenModel(actor)) {
            actor->model = own;
        }
        return nullptr;
    }
    intptr_t n = reinterpret_cast<intptr_t>(level);
    actor->model = n >= 0 && n < kDetail_list_slots - 1 ? list->models[n] : nullptr;
    return nullptr;
}

void SetCarDetailLevel(tCar_spec* car, int level) {
    if (car->car_model_actor != nullptr) {
        WalkActorTree(car->car_model_actor, SetActorDetailLevel, reinterpret_cast<void*>((intptr_t)level));
    }
    car->current_detail_level = level;
}

void UpdateCarDetailLevels() {
    const tGraphics_mode* mode = CurrentGraphicsMode();
    float divisor = CarDetailDivisor(mode->width >= 640, GetCarSimplificationLevel());
    const br_vector3* camera = reinterpret_cast<const br_vector3*>(gCamera_to_world.m[3]);
    for (int i = 0; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (!IsShownCar(car) || car->car_master_actor == nullptr) {
            continue;
        }
        const br_matrix34& m = car->car_master_actor->t.t.mat;
        float d2 = 0.0f;
        for (int a = 0; a < 3; a++) {
            float d = m.m[3][a] - camera->v[a];
            d2 += d * d;
        }
        float v = divisor < 0.001f ? FLT_MAX : d2 / divisor;
        int level = 0;
        for (int n = car->detail_level_count - 1; n >= 1 && n < kMax_detail_levels; n--) {
            if (car->detail_distances[n] < v) {
                level = n;
                break;
            }
        }
        if (level != 0) {
            SetCarDetailLevel(car, level);
        } else if (!gAction_replay_playing && car->shell_ok && car->shell_model != nullptr) {
            WalkActorTree(car->car_model_actor, HideUngroovedActor, nullptr);
            car->car_model_actor->type = BR_ACTOR_MODEL;
            car->car_model_actor->model = car->shell_model;
        }
    }
}

void ResetCarDetailLevels() {
    for (int i = 0; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (car != nullptr && car->driver > 5) {
            SetCarDetailLevel(car, 0);
        }
    }
}
