// The mechanics section of a car file: engine and brake terms, the physics
// body, the four wheel blocks, the grip terms, shrapnel colours and smoke
// points.
#include <cmath>
#include <cstring>

#include "cars/car_file_reader.h"
#include "cars/car_loader.h"
#include "kit/kit.h"
#include "physics/non_car_spec.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/memory.h"
#include "platform/random.h"

namespace {

// Reads the mechanics section line by line in file order and turns it into the terms the car's
// physics uses. ReadCarMechanics leads: it makes the body, has the wheel blocks, shapes, shrapnel
// colours and smoke points read in turn, and derives the values that depend on several lines once
// those are in. Wheel positions stay in world units through the reading and checks, and are scaled
// to physics units just before DeriveGripTerms uses them.
const float kPhysics_per_world = 6.9f;
// The inverse of 6.9; the two constants must change together.
const float kWorld_per_physics = 0.14492753f;
// This is 3.14 / 180, so 90 degrees becomes 1.57, just under half pi, and its tangent stays
// positive.
const float kRadians_per_degree = 0.017444444f;

// The wheel actor's place in the car: its translation and its parents' up
// to the car's root.
void WheelActorPosition(const tCar_spec* car, const char* name, br_vector3* out) {
    // Cleared first, so a name that matches no wheel actor gives a zero position.
    BrVector3SetZero(out);
    for (int i = 0; i < 4; i++) {
        br_actor* wheel = car->wheel_actors[i];
        if (wheel == nullptr || wheel->identifier == nullptr || std::strcmp(wheel->identifier, name) != 0) {
            continue;
        }
        // Adds plain translations, which suits parents that do not rotate. The walk stops before
        // the root, so the car's own place in the world is not included.
        for (br_actor* a = wheel; a != nullptr && a != car->car_master_actor; a = a->parent) {
            BrVector3Accumulate(out, &a->t.t.translate.t);
        }
        return;
    }
}

// One wheel block; returns its slot.
int ReadWheelBlock(const tCar_reader* reader, tCar_spec* car, br_vector3* position, bool* front) {
    tFile_handle file = reader->file;
    tCar_mechanics* m = &car->mechanics;
    ReadLineInt(file);
    char line[kText_line_capacity];
    GetNextTextLine(file, line);
    char name[kText_line_capacity];
    ReadCarString(reader, name);
    ReadLineVector(file, position);
    // An all-zero position in the file means the wheel's place is taken from the model.
    if (position->v[0] == 0.0f && position->v[1] == 0.0f && position->v[2] == 0.0f) {
        WheelActorPosition(car, name, position);
    }
    *front = ReadLineInt(file) != 0;
    ReadLineInt(file);
    tAxle_data* axle = *front ? &m->front : &m->rear;
    axle->w1 = ReadLineFloat(file);
    RequirePositive(reader, axle->w1);
    float w2 = ReadLineFloat(file);
    float w3 = ReadLineFloat(file);
    float p, q;
    ReadLineTwoFloats(file, &p, &q);
    float w4 = ReadLineFloat(file);
    axle->w5 = ReadLineFloat(file);
    axle->p = p;
    // Front blocks carry these two values as well; they are read above to keep the place in the
    // file, then dropped.
    if (!*front) {
        // The share of its grip a sliding tyre keeps.
        if (!(w4 > 0.0f && w4 < 1.0f)) {
            CarFileFault(reader);
        }
        axle->q = q;
        axle->w4 = w4;
    }
    // Both axles share these, so the last block read decides them.
    m->front.w2 = m->rear.w2 = w2;
    m->front.w3 = m->rear.w3 = w3;
    m->damp_scale = w2;
    // Rear wheels take slots 0 and 1, front wheels 2 and 3, the odd one at positive x: a front
    // wheel at x = -0.4 gets slot 2, at 0.4 slot 3.
    return (*front ? 2 : 0) + (position->v[0] > 0.0f ? 1 : 0);
}

void ReadWheelBlocks(const tCar_reader* reader, tCar_spec* car) {
    bool filled[4] = {};
    for (int block = 0; block < 4; block++) {
        br_vector3 position;
        bool front;
        int slot = ReadWheelBlock(reader, car, &position, &front);
        // Each slot once: a second wheel for a slot leaves another missing.
        if (filled[slot]) {
            CarFileFault(reader);
        }
        filled[slot] = true;
        car->mechanics.wheel_positions[slot] = position;
    }
    car->mechanics.spring_a = car->mechanics.front.w1;
    car->mechanics.spring_b = car->mechanics.rear.w1;
    // The axle shares divide by the wheelbase and need the centre of mass
    // between the axles.
    float z_front = car->mechanics.wheel_positions[2].v[2], z_rear = car->mechanics.wheel_positions[0].v[2];
    float z_cm = car->mechanics.centre_of_mass.v[2];
    float wheelbase = z_front - z_rear;
    RequireNonZero(reader, wheelbase);
    // Dividing by the signed wheelbase makes the test work whichever way z runs. Front at -1.2,
    // rear at 1.3 and centre at 0.1 give -1.3 / -2.5 = 0.52 and -1.2 / -2.5 = 0.48, which pass.
    if (!((z_front - z_cm) / wheelbase > 0.0f && (z_cm - z_rear) / wheelbase > 0.0f)) {
        CarFileFault(reader);
    }
}

void ReadShrapnelColours(const tCar_reader* reader, tCar_spec* car) {
    char line[kText_line_capacity];
    GetNextTextLine(reader->file, line);
    car->shrapnel_material_count = ReadCarCount(reader, kMax_shrapnel_materials);
    for (int i = 0; i < car->shrapnel_material_count; i++) {
        GetNextTextLine(reader->file, line);
        car->shrapnel_materials[i] = GetSimpleMaterial(line, 1);
    }
}

// Vertex numbers of the main model become places in its prepared order.
void ReadSmokePoints(const tCar_reader* reader, tCar_spec* car) {
    // The main model actor must be set by now; its model may be null, and then the points stay 0.
    br_model* model = car->car_main_model_actor->model;
    const br_prepared_model* prepared = model != nullptr ? model->prepared : nullptr;
    int count = prepared != nullptr ? (int)prepared->nvertices : 0;
    bool all_zero = true;
    for (uint16_t& point : car->smoke_points) {
        int n = ReadLineInt(reader->file);
        point = 0;
        if (n > 0 && n < count) {
            for (int k = 0; k < count; k++) {
                // If the file says 7 and prepared vertex 12 has source 7, the point becomes 12.
                // The first match wins, and a number without a match stays 0.
                if (prepared->vertices[k].source == n) {
                    point = (uint16_t)k;
                    break;
                }
            }
        }
        all_zero = all_zero && point == 0;
    }
    // With no point resolved, random vertices are used; the count test keeps the range from ending
    // at -1.
    if (all_zero && count > 0) {
        for (uint16_t& point : car->smoke_points) {
            point = (uint16_t)RandomIntInRange(0, count - 1);
        }
    }
}

}  // namespace

// Expects wheel positions in physics units but the centre of mass in world units, which it scales
// itself. The distance from the front axle to the centre gives the rear share, and the other way
// round; the shares add up to 1. A front share of 0.4 and a mass of 2 give a load of sqrt(4) = 2,
// and a p of 45 then gives a grip of about 0.5.
void DeriveGripTerms(tCar_mechanics* m, float mass, float driven_wheel_radius) {
    float z_front = m->wheel_positions[2].v[2];
    float z_rear = m->wheel_positions[0].v[2];
    float z_cm = m->centre_of_mass.v[2] * kPhysics_per_world;
    float wheelbase = z_front - z_rear;
    float rear_share = (z_front - z_cm) / wheelbase;
    float front_share = (z_cm - z_rear) / wheelbase;
    float rear_load = std::sqrt(rear_share * 5.0f * mass);
    float front_load = std::sqrt(front_share * 5.0f * mass);
    m->front_grip = std::tan(m->front.p * kRadians_per_degree) / 4.0f * front_load;
    m->rear_grip = std::tan(m->rear.p * kRadians_per_degree) / 4.0f * rear_load;
    m->rear_grip_free = std::tan(m->rear.q * kRadians_per_degree) / 4.0f * rear_load;
    m->slide_factor = m->rear.w4;
    m->front_rolling_resistance = m->front.w5;
    m->rear_rolling_resistance = m->rear.w5;
    m->rear_wheel_radius = driven_wheel_radius * kPhysics_per_world;
}

void ReadCarMechanics(const tCar_reader* reader, tCar_spec* car) {
    tFile_handle file = reader->file;
    tCar_mechanics* m = &car->mechanics;
    float turning_circle = ReadLineFloat(file);
    RequireNonZero(reader, turning_circle);
    float brake_base = ReadLineFloat(file);
    float brake_rate = ReadLineFloat(file);
    m->gear_count = ReadLineInt(file);
    // The gear count is a divisor further down, so zero cannot be accepted.
    if (m->gear_count <= 0) {
        CarFileFault(reader);
    }
    float k5 = ReadLineFloat(file);
    float k6 = ReadLineFloat(file);

    auto* body = static_cast<tCollision_object*>(MemAllocate(sizeof(tCollision_object), kMem_collision_object));
    *body = tCollision_object{};
    body->owner = car;
    body->owner_kind = 1;
    body->collision_category = 0xFFFF;
    body->collision_ignore = 0;
    body->actor = car->car_master_actor;
    body->surface_level = kNo_surface_level;
    car->body = body;
    char line[kText_line_capacity];
    // Four lines are passed over to reach the centre of mass.
    for (int i = 0; i < 4; i++) {
        GetNextTextLine(file, line);
    }
    ReadLineVector(file, &m->centre_of_mass);
    body->centre_of_mass = m->centre_of_mass;
    float mass = ReadLineFloat(file);
    RequirePositive(reader, mass);
    body->mass = mass;
    br_vector3 size;
    ReadLineVector(file, &size);
    float sx = size.v[0], sy = size.v[1], sz = size.v[2];
    // The inertia of a solid box, mass / 12 times the sum of two squared sides: mass 1.2 and size
    // 2 by 1 by 4 give 1.7, 2.0 and 0.5.
    BrVector3Set(&body->inertia, mass * (sy * sy + sz * sz) * 0.083333336f, mass * (sx * sx + sz * sz) * 0.083333336f,
                 mass * (sx * sx + sy * sy) * 0.083333336f);
    m->downforce_speed = ReadLineFloat(file);
    // ReadWheelBlocks reads exactly four blocks, so another number would put the later reads on
    // the wrong lines.
    if (ReadLineInt(file) != 4) {
        CarFileFault(reader);
    }
    ReadWheelBlocks(reader, car);
    body->object_friction_adjust = 0.4f;
    ReadBoundingShapes(&body->shapes, file);
    PRAXCalcObjectBounds(body);

    m->diz_curvature = 1.0f / turning_circle * kWorld_per_physics;
    m->brake_force_base = brake_base * mass * 12.0f;
    m->brake_force_rate = brake_rate * mass * 12.0f;
    m->speed_per_rev = k5 * 0.44444445f / (float)m->gear_count * 0.00016666666f;
    m->engine_inertia_factor = mass * k6 * (float)m->gear_count;
    // Needs the bounds computed above. A lowest point of -0.31 gives -0.30 * 6.9 = -2.07, which
    // then replaces each wheel's own height.
    m->ride_height = (body->bounds.min.v[1] + 0.01f) * kPhysics_per_world;
    BrVector3Scale(&car->cmpos, &m->centre_of_mass, kPhysics_per_world);
    for (br_vector3& wheel : m->wheel_positions) {
        BrVector3Scale(&wheel, &wheel, kPhysics_per_world);
        wheel.v[1] = m->ride_height;
    }
    DeriveGripTerms(m, mass, car->driven_wheel_circumference / 6.2831855f);

    ReadLineInt(file);
    body->rest_bounds = body->bounds;
    ReadShrapnelColours(reader, car);
    ReadSmokePoints(reader, car);
}
