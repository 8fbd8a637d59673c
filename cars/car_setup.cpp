// The starting grid and the reset of each car at the start of a race.
#include "cars/car_setup.h"

#include <cmath>
#include <cstring>

#include "cars/car_frame.h"
#include "cars/cars.h"
#include "cars/non_car_objects.h"
#include "commands/commands.h"
#include "kit/kit.h"
#include "kit/maths.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/packed_file.h"
#include "platform/random.h"
#include "platform/vectors.h"
#include "race/general_tables.h"
#include "race/race_events.h"
#include "race/race_info.h"
#include "world/world.h"

// Puts cars at their starting places and then clears what the last race left in them. Placement
// comes first: PlaceAllCarsOnGrid writes a transform into the master actors of the listed cars,
// and InitialiseAllCars reads it back to fill car_matrix, the body's matrices, the frame history
// and the recovery positions. The suspension terms are worked out during the reset, from the wheel
// data and the body's mass. The start placement is kept in three globals, and a file-level pointer
// holds the race while its cars are numbered.
br_vector3 gStart_position;
float gStart_yaw;
br_matrix34 gStart_matrix;

namespace {

// A full turn is 65536 angle units, so one degree is 65536 / 360.
const float kTurn_units_per_degree = 182.04444f;
const float kStart_point_clearance_squared = 16.0f;
const float kGround_search_range = 10.0f;

// The step through int lets a negative yaw wrap round to the matching positive angle: -90 gives
// -16384, which becomes 49152.
br_angle YawAngle(float degrees) { return (br_angle)(int)(degrees * kTurn_units_per_degree); }

// The placement of a car at a point facing yaw degrees.
void PlaceCarActor(br_actor* actor, const br_vector3* position, float yaw) {
    // The rotation fills the whole matrix and clears its translation row, so the position has to
    // be copied in afterwards.
    BrMatrix34RotateY(&actor->t.t.mat, YawAngle(yaw));
    actor->t.type = BR_TRANSFORM_MATRIX34;
    BrVector3Copy((br_vector3*)actor->t.t.mat.m[3], position);
}

// A start point no other network player's car stands within 4 units of,
// searching from a random one; -1 when all are taken.
int FreeStartPoint(const tRace_info* race_info, int entry) {
    int count = race_info->net_start_count;
    if (count > kMax_net_start_points) {
        count = kMax_net_start_points;
    }
    // With no points there is no range to draw from; the loop below is then skipped and the result
    // is -1.
    int start = count > 0 ? RandomIntInRange(0, count - 1) : 0;
    for (int tried = 0; tried < count; tried++) {
        // Wraps round so that one pass tries each point once: with 4 points and a start of 2 the
        // order is 2, 3, 0, 1.
        int k = (start + tried) % count;
        const tNet_start_point* point = &race_info->net_start_points[k];
        bool free = true;
        for (int i = 0; i < race_info->opponent_count && i < kMax_listed_opponents; i++) {
            // The test uses where the other cars' actors stand now, so cars placed earlier in the
            // same pass count at their new points. The entry's own car is left out, or its present
            // place could block the point it stands on.
            const tCar_spec* other = race_info->opponents[i].car;
            if (i == entry || other == nullptr || other->driver != eDriver_net_human ||
                other->car_master_actor == nullptr) {
                continue;
            }
            const br_scalar* t = other->car_master_actor->t.t.mat.m[3];
            float dx = t[0] - point->x, dy = t[1] - point->y, dz = t[2] - point->z;
            if (dx * dx + dy * dy + dz * dz < kStart_point_clearance_squared) {
                free = false;
                break;
            }
        }
        if (free) {
            return k;
        }
    }
    return -1;
}

// Zero is not the neutral value for everything here: the multipliers and the oil grip start at 1,
// the ground normals point straight up, and the suspension starts at ride height.
void ResetDynamics(tCar_spec* car) {
    car->controls = 0;
    car->speed = 0.0f;
    car->contact_this_frame = 0;
    car->mass_multiplier = 1.0f;
    car->grip_multiplier = 1.0f;
    car->engine_power_multiplier = 1.0f;
    car->curvature = car->steering_rate = car->zorevu_steering_offset = 0.0f;
    for (int i = 0; i < 4; i++) {
        car->suspension_length[i] = car->mechanics.ride_height;
        car->suspension_change[i] = 0.0f;
    }
    car->wheels_on_ground = car->sliding = car->front_off_edge = 0;
    car->drive_torque = car->brake_force = car->engine_torque = 0.0f;
    car->revs = car->speed_revs = 0.0f;
    car->gear = car->clutch_locked = car->gear_hold = 0;
    car->impact_strength = 0.0f;
    car->last_impact_direction = 7;
    for (float& fraction : car->impact_fractions) {
        fraction = 0.0f;
    }
    BrVector3SetZero(&car->impact_vector);
    car->frame_start_speed = 0.0f;
    car->last_hit_time = car->last_aggressor_time = 0;
    car->last_culprit = car->last_aggressor = nullptr;
    car->anim_value_a = car->anim_value_b = car->anim_value_c = 0.0f;
    car->anim_value_d = car->anim_value_e = car->anim_value_f = 0.0f;
    car->step_time_override = -1;
    for (int i = 0; i < 4; i++) {
        car->wheel_material[i] = 0;
        BrVector3Set(&car->wheel_ground_normal[i], 0.0f, 1.0f, 0.0f);
        car->wheel_zorevu_offsets[i] = 0.0f;
        car->oil_grip[i] = 1.0f;
        car->oil_skid_times[i] = 0.0f;
    }
    BrVector3SetZero(&car->ground_normal_sum);
    car->standing_on_body = nullptr;
    car->skid_point_set = 0;
    car->rear_grip_total = car->front_grip_total = 0.0f;
    car->hug_surface = car->volume_effect_reduced = 0;
    car->powerup_effect_rate = 0.0f;
    // Analogue inputs: none until the controls give some.
    car->analogue_steer_left = car->analogue_steer_right = -1;
    car->analogue_accelerate = car->analogue_brake = -1;
}

// n: the grid entries of the same driver kind before this car.
uint16_t VehicleId(const tRace_info* race_info, const tCar_spec* car) {
    if (car->driver == eDriver_local_human) {
        return 0;
    }
    int n = 0;
    // Counts the same driver kind up to the car's own entry, so the third eDriver_oppo car gets
    // 512 + 2 = 514 and the first network player 256. With a null race n stays 0.
    for (int i = 0; race_info != nullptr && i < race_info->opponent_count && i < kMax_listed_opponents; i++) {
        const tCar_spec* other = race_info->opponents[i].car;
        if (other == car) {
            break;
        }
        if (other != nullptr && other->driver == car->driver) {
            n++;
        }
    }
    return (uint16_t)((car->driver == eDriver_net_human ? 256 : 512) + n);
}

// Hands the car list to VehicleId through InitialiseCar, which has no race parameter. It is set
// only while InitialiseAllCars runs and is borrowed from that caller.
const tRace_info* gResetting_race = nullptr;

}  // namespace

// Axle a is the pair of wheels 0 and 1, axle b the pair 2 and 3. The b arguments come before the a
// ones, which is easy to get wrong in a call. The springs and their scales must be above zero,
// since the terms divide by them and take their roots.
void SetCarSuspensionGeometry(tCar_spec* car, float scale_b, float scale_a, float damping_scale, float offset_b,
                              float offset_a) {
    tCar_mechanics* m = &car->mechanics;
    tCollision_object* body = car->body;
    if (body == nullptr) {
        return;
    }
    // The ratio of the two axles' distances from the centre of mass. Axle a carries mass / (r + 1)
    // and axle b the rest: with wheels at z 3 and -3, the centre at -1 and a mass of 3, r is 4 / 2
    // = 2, so a carries 1 and b carries 2.
    float r =
        std::fabs((m->wheel_positions[0].v[2] - car->cmpos.v[2]) / (m->wheel_positions[2].v[2] - car->cmpos.v[2]));
    float ka = m->spring_a * scale_a * 6.9f;
    float kb = m->spring_b * scale_b * 6.9f;
    float mass = body->mass;
    m->susp_rate_a = mass / (r + 1.0f) * 5.0f / ka;
    // 2.236068 is the root of 5, so before the two damping scales this equals the root of axle
    // mass times rate. Doubling the spring term halves the rate but divides the damping only by
    // the root of 2.
    m->damping_a = mass / (r + 1.0f) * 2.236068f / std::sqrt(ka) * m->damp_scale * damping_scale;
    m->susp_rate_b = mass / (1.0f / r + 1.0f) * 5.0f / kb;
    m->damping_b = mass / (1.0f / r + 1.0f) * 2.236068f / std::sqrt(kb) * m->damp_scale * damping_scale;
    m->rest_a = ka + offset_a + m->ride_height;
    m->rest_b = kb + offset_b + m->ride_height;
    // Has to come last, because GetCarLowestPoint reads the rest_a and rest_b stored just above.
    body->rest_bounds.min.v[1] = GetCarLowestPoint(car);
}

float GetCarLowestPoint(const tCar_spec* car) {
    const tCar_mechanics* m = &car->mechanics;
    // The wheel's height less the rest length, divided by 6.9 to get body units. For a wheel at
    // ride height with a spring of 0.05, scale 1 and no offset, this comes to -0.345 / 6.9 =
    // -0.05.
    float lowest = (m->wheel_positions[0].v[1] - m->rest_a) * 0.14492753f;
    float front = (m->wheel_positions[2].v[1] - m->rest_b) * 0.14492753f;
    if (front < lowest) {
        lowest = front;
    }
    if (car->body != nullptr && car->body->bounds.min.v[1] < lowest) {
        lowest = car->body->bounds.min.v[1];
    }
    return lowest;
}

void PlaceAllCarsOnGrid(tRace_info* race_info) {
    for (int i = 0; i < race_info->opponent_count && i < kMax_listed_opponents; i++) {
        int n = race_info->opponents[i].grid_order;
        // A zero or positive grid order is not used as the slot number; the car's index in the
        // list takes its place.
        PlaceCarAtGridSlot(race_info, i, n < 0 ? n : i);
    }
}

void PlaceCarAtGridSlot(tRace_info* race_info, int entry, int g) {
    tCar_spec* car = race_info->opponents[entry].car;
    if (car == nullptr || car->car_master_actor == nullptr) {
        return;
    }
    br_actor* actor = car->car_master_actor;
    BrMatrix34Identity(&actor->t.t.mat);
    actor->t.type = BR_TRANSFORM_MATRIX34;
    br_vector3 position = race_info->initial_position;
    float yaw = race_info->initial_yaw;
    bool placed = false;
    // When every start point is taken, k is -1, placed stays false and the car drops through to
    // the grid slot below.
    if (gNet_mode != 0 && NetGameStartMode() == 0 && race_info->net_start_count > 0) {
        int k = FreeStartPoint(race_info, entry);
        if (k >= 0) {
            const tNet_start_point* point = &race_info->net_start_points[k];
            BrVector3Set(&position, point->x, point->y, point->z);
            yaw = point->direction;
            placed = true;
        }
    } else if (gNet_mode == 0 && g < 0 && -g - 1 < race_info->net_start_count && -g - 1 < kMax_net_start_points) {
        const tNet_start_point* point = &race_info->net_start_points[-g - 1];
        BrVector3Set(&position, point->x, point->y, point->z);
        yaw = point->direction;
        placed = true;
    }
    if (!placed) {
        // A start point the track does not have: the grid slot of that number.
        int slot = g < 0 ? -g - 1 : g;
        br_vector3 offset, turned;
        // The offset for an unturned grid: slot 3 is in the second column and second row, giving x
        // -1 and z 2 + 0.4 = 2.4.
        BrVector3Set(&offset, -(float)(slot % 2), 0.0f, 2.0f * (float)(slot / 2) + 0.4f * (float)(slot % 2));
        br_matrix34 turn;
        BrMatrix34RotateY(&turn, YawAngle(yaw));
        // Turns the offset as a vector, without translation; the grid's origin is added in the
        // next step.
        BrMatrix34ApplyV(&turned, &offset, &turn);
        BrVector3Accumulate(&position, &turned);
    }
    float above, below;
    if (gRace_events.find_ground_face(&position, kGround_search_range, &above, &below)) {
        // Ground above the point is preferred to ground below. A height of 30000 or more, or
        // -30000 or less, counts as not found, and with neither the car goes to height 0. If the
        // search itself fails, the height stays as it was.
        position.v[1] = above < 30000.0f ? above : below > -30000.0f ? below : 0.0f;
    }
    PlaceCarActor(actor, &position, yaw);
    if (gNet_mode != 0) {
        tPacked_matrix packed;
        int flag = 0;
        // Packing and unpacking at once leaves the actor with the same rounded values that anyone
        // unpacking this data would get.
        PackMatrix(&packed, &flag, &actor->t.t.mat);
        UnpackMatrix(&actor->t.t.mat, &packed, flag);
        // The placement has overwritten wherever a hidden car stood, so a car still flagged hidden
        // is hidden again if its new x is below 500.
        if (car->hidden && actor->t.t.mat.m[3][0] < 500.0f) {
            NetHideCar(car);
        }
    }
}

// Takes the car's pose from its master actor, so the car must be placed before this is called.
void InitialiseCar(tCar_spec* car, int respawn) {
    // NetShowCar runs while the flag is still set, and before the actor's transform is read
    // further down.
    if (respawn && car->hidden) {
        NetShowCar(car);
        car->hidden = 0;
    }
    ResetCarSkids(car);
    car->model_render_byte = 0;
    if (car->car_model_actor != nullptr) {
        SetCarDetailLevel(car, 0);
    }
    car->current_detail_level = 0;
    car->shell_ok = 0;
    car->light_flags = 0;
    car->roll_over = tRoll_over_watch{};
    car->fly_speed = 0.0f;
    car->fly_axis = 2;
    tCollision_object* body = car->body;
    if (body != nullptr) {
        body->contact_bits = 0;
        BrVector3SetZero(&body->velocity);
        BrVector3SetZero(&body->angular_velocity);
    }
    car->last_hit_by = nullptr;
    if (car->driver == eDriver_local_human) {
        ResetFreeRecoveries();
    }
    ResetDynamics(car);
    if (car->car_master_actor != nullptr) {
        BrTransformToMatrix34(&car->car_matrix, &car->car_master_actor->t);
    } else {
        BrMatrix34Identity(&car->car_matrix);
    }
    if (body != nullptr) {
        body->matrix = car->car_matrix;
        body->saved_matrix = car->car_matrix;
        // The car's position is its centre of mass in the world, not the actor's origin; only a
        // car without a body uses the origin.
        BrMatrix34ApplyP(&car->pos, &body->centre_of_mass, &car->car_matrix);
        body->at_rest = 0;
        body->immersion = 0.0f;
        body->rest_state = 1;
        body->surface_level = kNo_surface_level;
        // Two behind the current stamp, so it matches neither this one nor the one before, and the
        // empty face range is not taken for a fresh one. The cast lets the subtraction wrap below
        // zero.
        body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
        body->faces_start = body->faces_end = 0;
        body->pass_mark_1 = 0;
    } else {
        BrVector3Copy(&car->pos, (const br_vector3*)car->car_matrix.m[3]);
    }
    // Row 2 of the matrix is the car's z axis and cars face along negative z, hence the sign.
    BrVector3Negate(&car->direction, (const br_vector3*)car->car_matrix.m[2]);
    // The whole history gets the new pose, so nothing that looks back over frames sees a jump from
    // the last race.
    for (br_matrix34& old : car->old_frame_matrices) {
        old = car->car_matrix;
    }
    ResetRecoveryPositions(car);
    car->head_value = -1.0f;
    car->car_ID = VehicleId(gResetting_race, car);
    car->oil_spills_touched = 0;
    int marked_out = gNet_mode != 0 && NetPlayerMarkedOut(car);
    car->race_flags[0] = 0;
    for (int i = 1; i < 4; i++) {
        car->race_flags[i] = marked_out;
    }
    for (float& factor : car->power_up_factors) {
        factor = 1.0f;
    }
    car->power_up_values[0] = car->power_up_values[1] = 0.0f;
    car->knocked_out = 0;
    car->knocked_out_at_frame_start = 0;
    ForgetCloakedCar(car);
    UncloakCar(car);
    // The full repair clears the damage units too.
    RepairCarCompletely(car);
    // Starts again from the mechanics data, so terms left by an earlier call with other scales or
    // offsets do not last.
    SetCarSuspensionGeometry(car, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    std::memset(car->power_up_slots, 0, sizeof(car->power_up_slots));
    if (gNet_mode != 0 && !marked_out && gNet_current_game != nullptr) {
        // The game type picks the table column, type 0 being column 3. A type outside the table
        // leaves the car's upgrade levels and maxima as they were.
        int column = 3 + gNet_current_game->type;
        if (column >= 3 && column < kGeneral_column_count) {
            for (int k = 0; k < kUpgrade_kinds; k++) {
                car->upgrade_levels[k] = gUpgrade_race_levels[k][column];
                car->upgrade_maxima[k] = gUpgrade_ceilings[k][column];
            }
        }
    }
}

void InitialiseCarForNet(tCar_spec* car) { InitialiseCar(car, 1); }

// Call it after the cars have been placed. The player's car is done first and then passed over in
// the list, so it is not reset twice when it is also an entry there.
void InitialiseAllCars(tRace_info* race_info) {
    gStart_position = race_info->initial_position;
    gStart_yaw = race_info->initial_yaw;
    BrMatrix34RotateY(&gStart_matrix, YawAngle(gStart_yaw));
    BrVector3Copy((br_vector3*)gStart_matrix.m[3], &gStart_position);
    gResetting_race = race_info;
    ClearActiveNonCars();
    if (gSelf_car_spec->driver == eDriver_local_human) {
        InitialiseCar(gSelf_car_spec, 1);
    }
    for (int i = 0; i < race_info->opponent_count && i < kMax_listed_opponents; i++) {
        tCar_spec* car = race_info->opponents[i].car;
        if (car != nullptr && car != gSelf_car_spec) {
            InitialiseCar(car, 1);
        }
    }
    // Cleared so that a later single-car reset does not read a list whose owner may have let it
    // go.
    gResetting_race = nullptr;
    gRace_events.reset_camera_direction();
}
