// The crush on a demo car: 1000 impacts applied through the per-frame
// update (each dents the shape and every detail level of the models), the
// shape rebuilds among them, then a full and a gradual repair; compared
// with one plain pass over the same vertices (a copy of every vertex of the
// car's crushable models) measured in the same run; then bends of the
// whole car and their straightening, and cuts of the car in two. Prints, as its last line:
//   impact_us=... rebuild_us=... repair_us=... bend_ms=... straighten_ms=...
//   split_ms=... plain_us=... ratio=...
// (impact_us per impact, rebuild_us per shape rebuild, repair_us a full
// repair and a gradual repair to the end, bend_ms per bend, straighten_ms
// per straightening in 100 ms steps with the shape rebuilt each step,
// split_ms per cut of the car in two; ratio impact_us / plain_us).
// Argument: [game folder (default: the build's demo folder)].
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cars/car_dynamics.h"
#include "cars/car_loader.h"
#include "cars/cars.h"
#include "cars/crush.h"
#include "cars/crush_settings.h"
#include "game/game_hooks.h"
#include "game/race_disposal.h"
#include "host/host.h"
#include "kit/kit.h"
#include "platform/data_files.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/general_tables.h"

namespace {

double Now() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<br_model*> CrushModels(tCar_spec* car) {
    std::vector<br_model*> models;
    std::vector<br_actor*> stack = {car->car_model_actor};
    while (!stack.empty()) {
        br_actor* actor = stack.back();
        stack.pop_back();
        for (br_actor* c = actor->children; c != nullptr; c = c->next) stack.push_back(c);
        auto* list = actor->type == BR_ACTOR_MODEL ? static_cast<tCar_detail_list*>(actor->user) : nullptr;
        for (int level = 0; list != nullptr && list->crush_entry != nullptr && level < car->detail_level_count;
             level++) {
            if (list->models[level] != nullptr) models.push_back(list->models[level]);
        }
    }
    return models;
}

}  // namespace

int main(int argc, char** argv) {
    HostInit();
    InstallGameHooks();
    PackedFile_Init();
    std::snprintf(gApplication_path, kPath_capacity, "%s/DATA", argc > 1 ? argv[1] : RUCKSTORM_DEMO_DIR);
    gFull_install = 1;
    gAllow_open_to_fail = 1;
    gBack_screen_type = BR_PMT_RGB_565;
    std::snprintf(gPlayer_car_resolution_file, sizeof(gPlayer_car_resolution_file), "RESDATA.TXT");
    gNon_track_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    tStorage_space space{};
    CreateStorageSpace(0, &space, 100, 10, 100, 100, 0);
    ClearCarLoadingSlots();
    gCrush_contact_factor = 0.5f;
    gCrush_min_contact_energy = 0.05f;
    gCrush_diz_impact_amount = 0.8f;
    gCrush_depth_factor = 0.15f;
    gCrush_radius_squared = 0.25f;
    gBend_threshold = 5.0f;
    InitCrush();
    static tCar_spec car;
    LoadCar("ZIPPER.TXT", eDriver_local_human, &car, 0, "Bench", &space);
    gSelf_car_spec = &car;
    gActive_car_list[0] = &car;
    gNum_active_cars = 1;
    ResetCrushForRace();
    std::vector<br_model*> models = CrushModels(&car);

    // The plain pass: every vertex of the crushable models copied once.
    int vertices = 0;
    for (br_model* m : models) vertices += m->nvertices;
    std::vector<br_vertex> copy((size_t)vertices);
    const int kPlain_repeats = 2000;
    double start = Now();
    for (int r = 0; r < kPlain_repeats; r++) {
        size_t at = 0;
        for (br_model* m : models) {
            std::memcpy(&copy[at], m->vertices, sizeof(br_vertex) * m->nvertices);
            at += m->nvertices;
        }
        copy[(size_t)r % copy.size()].p.v[0] += 1.0f;
    }
    double plain_us = (Now() - start) / kPlain_repeats;

    const int kImpacts = 1000;
    SeedRandom(11);
    double impact_total = 0.0;
    int rebuilds = 0;
    for (int i = 0; i < kImpacts; i++) {
        br_vector3 point;
        BrVector3Set(&point, (float)RandomIntInRange(-28, 28) * 0.01f, (float)RandomIntInRange(0, 20) * 0.01f, -0.6f);
        br_vector3 impulse;
        BrVector3Set(&impulse, (float)RandomIntInRange(-10, 10) * 0.02f, 0.0f, 0.2f + (float)(i % 7) * 0.05f);
        RecordCarImpact(&car, 1, &point, &impulse, (uint32_t)i);
        rebuilds++;
        double t = Now();
        UpdateCrush();
        impact_total += Now() - t;
    }
    // A rebuild alone: the points copied and the shape prepared again.
    const int kRebuilds = 200;
    double rebuild_total = 0.0;
    for (int i = 0; i < kRebuilds; i++) {
        car.crush_data->crush_shapes_changed = 7;
        double t = Now();
        RebuildCarCrushShape(&car);
        rebuild_total += Now() - t;
    }
    start = Now();
    RepairCarCompletely(&car);
    for (int i = 0; i < 200; i++) {
        br_vector3 point;
        BrVector3Set(&point, (float)(i % 5) * 0.05f - 0.1f, 0.1f, -0.6f);
        br_vector3 impulse;
        BrVector3Set(&impulse, 0.0f, 0.0f, 0.5f);
        RecordCarImpact(&car, 1, &point, &impulse, (uint32_t)i);
        UpdateCrush();
    }
    int steps = 0;
    while (RepairCarGradually(&car, 100, nullptr) > 0.0f && steps < 100000) steps++;
    double repair_us = Now() - start;
    (void)rebuilds;
    // Bends at the front and the rear, each straightened again.
    const int kBends = 50;
    double bend_total = 0.0, straighten_total = 0.0;
    const br_bounds3& box = car.car_main_model_actor->model->bounds;
    for (int i = 0; i < kBends; i++) {
        RepairCarCompletely(&car);
        bool rear = i % 2 != 0;
        br_vector3 point;
        BrVector3Set(&point, 0.0f, box.max.v[1], car.crush_data->crush_values[rear ? 1 : 2]);
        double t = Now();
        BendCar(&car, (uint16_t)(i % 4 < 2 ? 10920 : 0), (uint16_t)(i % 4 < 2 ? 0 : 56436), 0, &point,
                rear ? box.max.v[2] : box.min.v[2], 0);
        bend_total += Now() - t;
        t = Now();
        while (StraightenBentCar(&car, 100, nullptr) > 0.0f) RebuildCarCrushShape(&car);
        RebuildCarCrushShape(&car);
        straighten_total += Now() - t;
    }
    // Cuts through the box's centre at angles across the car, each one
    // rejoined (the rejoin not timed).
    const int kSplits = 50;
    double split_total = 0.0;
    int splits = 0;
    for (int i = 0; i < kSplits; i++) {
        RepairCarCompletely(&car);
        const br_bounds3& b = car.body->bounds;
        float angle = 1.5707964f + ((float)(i % 11) - 5.0f) * 0.06f;
        float a = std::sin(angle), c = std::cos(angle);
        float line[3] = {a, c, a * 0.5f * (b.min.v[0] + b.max.v[0]) + c * 0.5f * (b.min.v[2] + b.max.v[2])};
        br_vector4 plane;
        if (!ComputeSplitPlane(&car, 0, line, &plane)) continue;
        double t = Now();
        splits += SplitCar(&car, &plane, 0);
        split_total += Now() - t;
        RejoinSplitCar(&car);
    }
    DisposeCar(&car, 0);
    EmptyStorageSpace(&space);
    FreeStorageSpaceArrays(&space);
    double impact_us = impact_total / kImpacts;
    std::printf("vertices=%d gradual_steps=%d splits=%d\n", vertices, steps, splits);
    std::printf(
        "impact_us=%.3f rebuild_us=%.3f repair_us=%.1f bend_ms=%.4f straighten_ms=%.4f split_ms=%.4f plain_us=%.4f "
        "ratio=%.2f\n",
        impact_us, rebuild_total / kRebuilds, repair_us, bend_total / kBends / 1000.0,
        straighten_total / kBends / 1000.0, splits > 0 ? split_total / splits / 1000.0 : 0.0, plain_us,
        plain_us > 0.0 ? impact_us / plain_us : 0.0);
    return 0;
}
