// A heavy blow to a whole car without one contact point (explosions,
// mines): random parts knocked off and ten random dents; a badly damaged
// car may then be cut in two or bent. Every draw follows
// the car's own name hash in a network game, so all machines draw alike.
#include <algorithm>
#include <cmath>

#include "cars/car_damage.h"
#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "physics/prax.h"
#include "platform/random.h"
#include "platform/shared_records.h"

using namespace crush;

namespace {

constexpr int kRandom_dents = 10;
constexpr float kDent_box_margin = 0.028985508f;

// A dent from a random point of a random face of the box towards a random
// point of the opposite face.
tCrush_impact RandomDent(const br_bounds3& box, float amount) {
    int face = RandomIntInRange(0, 5);
    int axis = face / 2;
    br_vector3 start, end;
    start.v[axis] = face % 2 ? box.min.v[axis] : box.max.v[axis];
    end.v[axis] = face % 2 ? box.max.v[axis] : box.min.v[axis];
    for (int a = 0; a < 3; a++) {
        if (a != axis) {
            start.v[a] = RandomFloatInRange(box.min.v[a], box.max.v[a]);
            end.v[a] = RandomFloatInRange(box.min.v[a], box.max.v[a]);
        }
    }
    tCrush_impact impact = {};
    impact.point_count = 1;
    impact.points[0] = start;
    impact.centre = start;
    br_vector3 d = Sub(end, start);
    float length = Length(d);
    impact.direction = length > kTiny_length ? Scale(d, 1.0f / length) : V3(1.0f, 0.0f, 0.0f);
    impact.amount = 1.5f * amount;
    impact.seed = gPhysics_clock;
    return impact;
}

}  // namespace

void CrushCarFromImpact(tCar_spec* car, float amount) {
    if (car == nullptr) {
        return;
    }
    if (gPhysics_stepping) {
        for (int i = 0; i < gDeferred_crush_count; i++) {
            if (gDeferred_crushes[i].car == car) {
                gDeferred_crushes[i].amount = std::max(gDeferred_crushes[i].amount, amount);
                return;
            }
        }
        if (gDeferred_crush_count < kMax_deferred_crushes) {
            gDeferred_crushes[gDeferred_crush_count++] = tDeferred_crush{car, amount};
        }
        return;
    }
    tCrush_data* data = car->crush_data;
    if (data == nullptr || car->race_flags[1] || data->split || data->bent || car->body == nullptr) {
        return;
    }
    if (gNet_mode != 0) {
        SeedRandom(data->name_hash);
        data->name_hash = (uint16_t)NextRandom();
    }
    BlowOffRandomBits(car);
    br_bounds3 box = car->body->bounds;
    for (int a = 0; a < 3; a++) {
        box.min.v[a] -= kDent_box_margin;
        box.max.v[a] += kDent_box_margin;
    }
    for (int i = 0; i < kRandom_dents; i++) {
        tCrush_impact impact = RandomDent(box, amount);
        ApplyImpactToCar(car, car->car_model_actor, &impact);
    }
    if (CalcCarHealth(car) >= 75) {
        return;
    }
    // A fragility of 0 or less never splits; the chance is a percentage.
    float fragility = car->crush_term * data->fragility > 0.0f ? data->fragility : 0.0f;
    int chance = (int)std::clamp(fragility * 25.0f, 0.0f, 100.0f);
    if (chance > 0 && ChanceInPercent(chance)) {
        SplitCarAtRandomAngle(car);
        return;
    }
    if (data->crush_values[0] == 0.0f) {
        return;
    }
    const br_bounds3& b = car->body->bounds;
    br_vector3 centre = Scale(Add(b.min, b.max), 0.5f);
    float lower = data->crush_values[1], upper = data->crush_values[2];
    int draw = RandomIntInRange(1, 8);
    const struct {
        uint16_t pitch, yaw, roll;
        br_vector3 point;
        float far_z;
    } bends[5] = {
        {0xE002, 0, 0, V3(0.0f, b.max.v[1], lower), b.max.v[2]},
        {0x1FFE, 0, 0, V3(0.0f, b.min.v[1], lower), b.max.v[2]},
        {0, 0xE002, 0, V3(b.min.v[0], 0.0f, lower), b.max.v[2]},
        {0, 0x1FFE, 0, V3(b.max.v[0], 0.0f, lower), b.max.v[2]},
        {0, 0, 0x1FFE, V3(centre.v[0], centre.v[1], upper), b.min.v[2]},
    };
    const auto& bend = bends[std::min(draw, 5) - 1];
    BendCar(car, bend.pitch, bend.yaw, bend.roll, &bend.point, bend.far_z, 0);
}
