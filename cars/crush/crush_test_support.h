// The crush tests' fixture on the demo cars: the crush settings of the demo,
// the cars loaded into the active list, a hit on a car's nose and a
// snapshot of its vertices and shape points.
#ifndef CARS_CRUSH_CRUSH_TEST_SUPPORT_H
#define CARS_CRUSH_CRUSH_TEST_SUPPORT_H

#include <cstdio>
#include <memory>
#include <vector>

#include "cars/car_dynamics.h"
#include "cars/cars.h"
#include "cars/cars_test_support.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush_settings.h"
#include "cars/non_car_objects.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "race/general_tables.h"

using crush::V3;

// The crush settings the tests dent the demo cars with.
inline void UseTestCrushSettings() {
    gCrush_contact_factor = 0.5f;
    gCrush_min_contact_energy = 0.05f;
    gCrush_diz_impact_amount = 0.8f;
    gCrush_depth_factor = 0.15f;
    gCrush_radius_squared = 0.25f;
    gBend_threshold = 5.0f;
    gBend_percent = 25.0f;
    gDetach_base_threshold = 10.0f;
}

class DemoCrushTest : public CarTest {
  protected:
    void SetUp() override {
        CarTest::SetUp();
        data_path_.UseDemo();
        std::snprintf(gPlayer_car_resolution_file, sizeof(gPlayer_car_resolution_file), "RESDATA.TXT");
        UseTestCrushSettings();
        gRace_count = 0;
        gRace_info.race_index = 0;
        gNum_active_cars = 0;
        ResetCrushForRace();
    }
    void TearDown() override {
        ResetCrushForRace();
        gNum_active_cars = 0;
        gRace_count = 0;
        CarTest::TearDown();
    }
    tCar_spec* LoadDemo(const char* name, int driver) {
        cars_.push_back(std::make_unique<tCar_spec>());
        Load(name, driver, cars_.back().get(), (int)cars_.size());
        tCar_spec* car = cars_.back().get();
        gActive_car_list[gNum_active_cars++] = car;
        return car;
    }
    // A demo car placed at the origin.
    tCar_spec* Car(const char* name) {
        tCar_spec* car = LoadDemo(name, eDriver_local_human);
        BrMatrix34Identity(&car->body->matrix);
        car->car_master_actor->t.type = BR_TRANSFORM_MATRIX34;
        car->car_master_actor->t.t.mat = car->body->matrix;
        return car;
    }
    br_model* Body(tCar_spec* car) { return crush::DetailList(car->car_model_actor)->models[0]; }
    // A hit on the car's front, from ahead, to the right and from below; x is
    // across the nose, -0.3 to 0.3 spanning about the demo car's width.
    void Hit(tCar_spec* car, float x, float strength) {
        x *= 0.5f;
        br_vector3 points[2] = {V3(x, 0.05f, -0.3f), V3(x + 0.01f, 0.06f, -0.3f)};
        for (br_vector3& p : points) p = crush::Sub(p, car->body->centre_of_mass);
        br_vector3 impulse = V3(0.3f * strength, 0.4f * strength, strength);
        RecordCarImpact(car, 2, points, &impulse, 99);
    }
    std::vector<float> Snapshot(tCar_spec* car) {
        std::vector<float> v;
        crush::ForEachActor(car->car_model_actor, [&](br_actor* actor) {
            tCar_detail_list* list = crush::DetailList(actor);
            for (int level = 0; list != nullptr && level < 2; level++) {
                br_model* m = list->models[level];
                for (int i = 0; m != nullptr && i < m->nvertices; i++)
                    v.insert(v.end(), m->vertices[i].p.v, m->vertices[i].p.v + 3);
            }
        });
        tCrush_data* data = car->crush_data;
        for (int k = 0; k < data->crush_shape_count; k++) {
            for (int i = 0; i < data->crush_shapes[k].point_count; i++) {
                const br_vector3& p = data->crush_shapes[k].points[i].current_position;
                v.insert(v.end(), p.v, p.v + 3);
            }
        }
        return v;
    }
    std::vector<std::unique_ptr<tCar_spec>> cars_;
};

// A demo-car crush test with the crush pools made and the physics and the
// loose objects empty before and after.
class DemoCrushPhysicsTest : public DemoCrushTest {
  protected:
    void SetUp() override {
        DemoCrushTest::SetUp();
        InitCrush();
        PRAXReset();
        ClearActiveNonCars();
    }
    void TearDown() override {
        ClearActiveNonCars();
        PRAXReset();
        DemoCrushTest::TearDown();
    }
};

// A still box body on the physics' active list, for parts and cars to run
// into; Remove takes it off and frees it.
struct tTest_wall {
    tCollision_object body;
    br_actor* actor = nullptr;
    bool Add(const br_vector3& min, const br_vector3& max) {
        body = tCollision_object{};
        actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        body.actor = actor;
        body.mass = 1.0f;
        body.shapes = PRAXNewBoxShape(kMem_collision_shape);
        body.shapes->box.min = min;
        body.shapes->box.max = max;
        PRAXPrepareShape(body.shapes);
        BrMatrix34Identity(&body.matrix);
        PRAXCalcObjectBounds(&body);
        body.swept_box = body.tree_box = body.bounds;
        body.collision_category = 0xFFFF;
        return PRAXAddActiveObject(&body) == kPRAX_ok;
    }
    void Remove() {
        PRAXRemoveActiveObject(&body);
        PRAXFreeShape(body.shapes);
        BrActorFree(actor);
    }
};

#endif
