// A heavy blow to a whole car without one contact point (explosions,
// mines): random parts knocked off and ten random dents. Every draw follows
// the car's own name hash in a network game, so all machines draw alike.
#include <algorithm>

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
    // Splitting and bending a badly damaged car come with the bend and
    // split code; a car at 75 % health or more is never split or bent.
}
