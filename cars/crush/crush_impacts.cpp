// Impacts recorded during the physics step and the crush's per-frame
// update that applies them after it.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "ai/ai.h"
#include "ai/drones.h"
#include "cars/car_dynamics.h"
#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush_settings.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "race/race_info.h"

using namespace crush;

// Gathers impacts, detaches and heavy blows as they are reported and works them off once a frame
// in UpdateCrush. Car impacts sit in one list for each car, filled from the front, so a null car
// ends the used lists and loops may stop there. Non-car impacts are merged by object and
// direction. A negative amount marks a car impact for bending: UpdateCrush sets the sign and
// BendCarsFromImpacts reads it later in the same frame, before the lists are emptied.
// ResetCrushForRace drops everything that waits, and ForgetCarCrushWork drops one car's deferred
// crushes, detaches, flap events and bit messages.
tCar_impact_list gCar_impact_lists[kMax_car_impact_lists];
tNon_car_impact_record gNon_car_impacts[kMax_non_car_impact_records];
int gNon_car_impact_count;
// CrushCarFromImpact fills this while gPhysics_stepping is set, with one entry for a car holding
// its largest amount.
tDeferred_crush gDeferred_crushes[kMax_deferred_crushes];
int gDeferred_crush_count;
tPending_detach gPending_detaches[kMax_pending_detaches];
int gPending_detach_count;

namespace {

tCollision_shape* gBall_shape;
// The latest due time given to a detach that was not immediate; QueueBitDetach spaces the next one
// from it.
uint32_t gLast_detach_due;

// The factor that decides whether an opponent's impact may bend it: the
// earlier the race in the list, the larger.
float OpponentImpactFactor() {
    // An empty race list would divide by zero. With 20 races the factor is 5.95 at index 0, 3.475
    // at index 10 and about 1.25 at index 19.
    if (gRace_count <= 0) {
        return 1.0f;
    }
    return 1.0f + 4.95f * (1.0f - (float)gRace_info.race_index / (float)gRace_count);
}

void EmptyCarImpactLists() {
    for (tCar_impact_list& list : gCar_impact_lists) {
        if (list.car == nullptr) {
            break;
        }
        list.car = nullptr;
        list.impact_count = 0;
    }
}

// The first impact of each car's list that is marked for bending and lies
// beyond a bend limit bends the car (one bend a frame).
void BendCarsFromImpacts() {
    for (tCar_impact_list& list : gCar_impact_lists) {
        if (list.car == nullptr) {
            break;
        }
        tCrush_data* data = list.car->crush_data;
        // A car bends once at most and never after a split, so its marked impacts are passed over
        // here and vanish when the lists are emptied.
        if (data == nullptr || data->split || data->bent) {
            continue;
        }
        for (int i = 0; i < list.impact_count; i++) {
            tCrush_impact* impact = &list.impacts[i];
            if (impact->amount >= 0.0f) {
                continue;
            }
            // Takes the mark off again, so that the angles below work with the true size.
            impact->amount = -impact->amount;
            bool front = impact->centre.v[2] > data->crush_values[2];
            bool rear = impact->centre.v[2] < data->crush_values[1];
            // A blow between the two limits bends nothing, and the search goes on to the car's
            // next marked impact.
            if (!front && !rear) {
                continue;
            }
            const br_bounds3& box = list.car->body->bounds;
            // The bend point lies at the limit nearer the blow, while far_z is the opposite end of
            // the box.
            br_vector3 point = V3(0.0f, 0.0f, front ? data->crush_values[2] : data->crush_values[1]);
            float far_z = front ? box.min.v[2] : box.max.v[2];
            const br_vector3& d = impact->direction;
            float a = impact->amount, t = gBend_threshold;
            int pitch = 0, yaw = 0;
            if (std::fabs(d.v[2]) > kCos_45) {
                // Seeding from the impact makes the choice between up and down depend on the
                // impact alone, not on what was drawn before it.
                SeedRandom(impact->seed);
                bool up = ChanceInPercent(50) != 0;
                point.v[1] = up ? box.max.v[1] : box.min.v[1];
                float s = (up == front) ? 1.0f : -1.0f;
                // The factor is 65536 / (2 x pi): angles are 16-bit, with 65536 to a full turn. A
                // push equal to the threshold gives atan2 = pi / 4, which is 8192 or 45 degrees;
                // stronger ones approach a quarter turn but never reach it.
                pitch = (int)(std::atan2(s * std::fabs(d.v[2]) * a, t) * 10430.378f);
            } else if (std::fabs(d.v[0]) > kCos_45) {
                bool positive = d.v[0] >= 0.0f;
                point.v[0] = positive ? box.min.v[0] : box.max.v[0];
                float s = (positive && rear) || (!positive && front) ? -1.0f : 1.0f;
                yaw = (int)(std::atan2(s * std::fabs(d.v[0]) * a, t) * 10430.378f);
            } else {
                bool positive = d.v[1] >= 0.0f;
                point.v[1] = positive ? box.min.v[1] : box.max.v[1];
                float s = (positive && front) || (!positive && rear) ? -1.0f : 1.0f;
                pitch = (int)(std::atan2(s * std::fabs(d.v[1]) * a, t) * 10430.378f);
            }
            // The cast wraps negative angles to the same turn: -8192 becomes 57344.
            BendCar(list.car, (uint16_t)SnapBendAngle(pitch, 12740), (uint16_t)SnapBendAngle(yaw, 9100), 0, &point,
                    far_z, 1);
            StartCrushSound(list.car, kBend_sound);
            break;
        }
    }
}

}  // namespace

namespace crush {

tCollision_shape* CrushBallShape() { return gBall_shape; }

}  // namespace crush

void InitCrush() {
    // The shape is made once and kept, so a second call does not allocate another.
    if (gBall_shape == nullptr) {
        gBall_shape = PRAXNewSphereShape(kMem_crush_data);
    }
    InitBitPool();
    InitSplitPool();
    ResetCrushForRace();
}

void ResetCrushForRace() {
    EmptyCarImpactLists();
    gNon_car_impact_count = 0;
    gDeferred_crush_count = 0;
    gPending_detach_count = 0;
    // Left over from the last race, this would hold the first queued detach back to at least 1000
    // past the old due time.
    gLast_detach_due = 0;
    ResetBitPool();
    ResetSplitPool();
    ResetFlapsForRace();
    ResetBitMessageQueues();
    ResetBodyStates();
}

void ForgetCarCrushWork(tCar_spec* car) {
    // Each queue is closed up in place: kept never passes i, so no entry is overwritten before it
    // is read, and the order survives. Removing A from A, B, A leaves B and a count of 1.
    int kept = 0;
    for (int i = 0; i < gDeferred_crush_count; i++) {
        if (gDeferred_crushes[i].car != car) {
            gDeferred_crushes[kept++] = gDeferred_crushes[i];
        }
    }
    gDeferred_crush_count = kept;
    kept = 0;
    for (int i = 0; i < gPending_detach_count; i++) {
        if (gPending_detaches[i].car != car) {
            gPending_detaches[kept++] = gPending_detaches[i];
        }
    }
    gPending_detach_count = kept;
    kept = 0;
    for (int i = 0; i < gFlap_event_count; i++) {
        if (gFlap_events[i].car != car) {
            gFlap_events[kept++] = gFlap_events[i];
        }
    }
    gFlap_event_count = kept;
    ForgetCarBitMessages(car);
}

void RecordCarImpact(tCar_spec* car, int n, const br_vector3* given, const br_vector3* impulse, uint32_t seed) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || car->race_flags[1] || data->split || n < 1) {
        return;
    }
    float size = Length(*impulse);
    float amount = car->crush_term * size;
    // A zero impulse has no direction: it records nothing.
    if (!(size > 0.0f) || !(amount > gCrush_min_contact_energy)) {
        // The test on size also protects the division by it below.
        return;
    }
    amount = std::min(amount, 10.0f);
    tCrush_impact impact = {};
    // The contact points come from the body's centre of mass: the dents
    // work in the body's frame.
    br_vector3 moved[kMax_impact_points];
    // The moved array holds kMax_impact_points, so extra contacts are cut off here;
    // ReduceImpactPoints applies the same cap and cannot read beyond it.
    for (int i = 0; i < std::min(n, (int)kMax_impact_points); i++) {
        moved[i] = Add(given[i], car->body != nullptr ? car->body->centre_of_mass : V3(0.0f, 0.0f, 0.0f));
    }
    impact.point_count = ReduceImpactPoints(n, moved, impact.points);
    br_vector3 centre = V3(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < impact.point_count; i++) {
        centre = Add(centre, impact.points[i]);
    }
    // At least one point survives the thinning, so the count is not 0. Near-duplicate contacts
    // have been dropped already and do not pull the centre their way.
    impact.centre = Scale(centre, 1.0f / (float)impact.point_count);
    impact.amount = amount;
    impact.direction = Scale(*impulse, 1.0f / size);
    impact.seed = seed;
    for (tCar_impact_list& list : gCar_impact_lists) {
        if (list.car == car) {
            if (list.impact_count < kMax_car_impacts) {
                list.impacts[list.impact_count++] = impact;
                return;
            }
            // A full list gives up its weakest impact, and only to a stronger one: among 2, 5 and
            // 3, a new 4 replaces the 2 and a new 1 is lost. No amount is negative yet, since
            // marks are set only in UpdateCrush, so they compare directly.
            int weakest = 0;
            for (int i = 1; i < kMax_car_impacts; i++) {
                if (list.impacts[i].amount < list.impacts[weakest].amount) {
                    weakest = i;
                }
            }
            if (impact.amount > list.impacts[weakest].amount) {
                list.impacts[weakest] = impact;
            }
            return;
        }
        if (list.car == nullptr) {
            list.car = car;
            list.impact_count = 1;
            list.impacts[0] = impact;
            // Keeps the rule that a null car follows the last used list. When other cars hold
            // every list, the impact is dropped.
            if (&list + 1 < std::end(gCar_impact_lists)) {
                (&list + 1)->car = nullptr;
            }
            return;
        }
    }
}

void RecordNonCarImpact(void* object, int n, const br_vector3* points, const br_vector3* impulse) {
    float e = Length(*impulse);
    if (object == nullptr || n < 1 || !(e > 0.0f)) {
        return;
    }
    br_vector3 direction = Scale(*impulse, 1.0f / e);
    tNon_car_impact impact = {};
    impact.point_count = std::min(n, (int)kMax_impact_points);
    std::copy(points, points + impact.point_count, impact.points);
    impact.amount = e;
    impact.direction = direction;
    for (int r = 0; r < gNon_car_impact_count; r++) {
        tNon_car_impact_record& record = gNon_car_impacts[r];
        for (int i = 0; record.object == object && i < record.impact_count; i++) {
            // Directions less than 45 degrees apart count as one blow: the amounts add up, while
            // the points and direction of the first are kept. A 2 followed by a 3 at 30 degrees to
            // it becomes one impact of 5.
            if (Dot(record.impacts[i].direction, direction) > kCos_45) {
                record.impacts[i].amount += e;
                return;
            }
        }
    }
    // Reached only when nothing could be merged in any record. An object whose record is full gets
    // a further one, so the same object may appear more than once.
    for (int r = 0; r < gNon_car_impact_count; r++) {
        tNon_car_impact_record& record = gNon_car_impacts[r];
        if (record.object == object && record.impact_count < kMax_non_car_impacts) {
            record.impacts[record.impact_count++] = impact;
            return;
        }
    }
    if (gNon_car_impact_count < kMax_non_car_impact_records) {
        tNon_car_impact_record& record = gNon_car_impacts[gNon_car_impact_count++];
        record.object = object;
        record.impact_count = 1;
        record.impacts[0] = impact;
    }
}

void CrushNonCarModel(void* object, int n, const br_vector3* points, const br_vector3* push) {
    const tNon_car_crush_model* crushable = GetDroneCrushModel(object);
    if (crushable == nullptr || crushable->factor == 0.0f || n < 1) {
        return;
    }
    // The factor scales the push itself, so the model's limits still decide where each vertex
    // stops.
    br_vector3 scaled = Scale(*push, crushable->factor);
    SimpleCrushModel(crushable->model, n, points, &scaled, crushable->limits);
}

void QueueBitDetach(br_actor* actor, tCar_spec* car, float value, int immediate) {
    tCrush_entry* entry = EntryOf(actor);
    if (gPending_detach_count >= kMax_pending_detaches || (gNet_mode != 0 && gNet_mode != 2) || entry == nullptr ||
        entry->detachable_bit == nullptr) {
        return;
    }
    // A part already waiting or already hanging is not queued again, which keeps repeated blows
    // from detaching it twice.
    for (int i = 0; i < gPending_detach_count; i++) {
        if (gPending_detaches[i].actor == actor) {
            return;
        }
    }
    if (car->crush_data != nullptr) {
        for (int i = 0; i < car->crush_data->hanging_bit_count; i++) {
            if (car->crush_data->hanging_bits[i].actor == actor) {
                return;
            }
        }
    }
    tPending_detach& pending = gPending_detaches[gPending_detach_count++];
    pending.actor = actor;
    pending.car = car;
    pending.value = value;
    pending.fully_detach = entry->detachable_bit->detach_type == 2;
    if (immediate) {
        pending.due_time = gPhysics_clock;
    } else {
        // Spaces detaches at least 1000 apart. At clock 5000 with nothing queued before, three
        // calls get 5000, 6000 and 7000; after a long pause the clock wins again. Immediate ones
        // neither wait for this spacing nor move it.
        gLast_detach_due = std::max(gLast_detach_due + 1000, gPhysics_clock);
        pending.due_time = gLast_detach_due;
    }
}

void UpdateCrush() {
    if (gNet_mode != 0) {
        ApplyReceivedBitStates();
        ApplyReceivedBodyStates();
    }
    // Must run after the physics step. With gPhysics_stepping still set, CrushCarFromImpact would
    // find the car already in this list and return, and the reset below would then lose the blow.
    for (int i = 0; i < gDeferred_crush_count; i++) {
        CrushCarFromImpact(gDeferred_crushes[i].car, gDeferred_crushes[i].amount);
    }
    gDeferred_crush_count = 0;
    for (tCar_impact_list& list : gCar_impact_lists) {
        if (list.car == nullptr) {
            break;
        }
        tCar_spec* car = list.car;
        for (int i = 0; i < list.impact_count; i++) {
            tCrush_impact* impact = &list.impacts[i];
            // RecordCarImpact admits only cars with crush data, so the pointer needs no check
            // here.
            float strength = impact->amount * car->crush_data->crush_values[0];
            if (car->driver != eDriver_local_human) {
                strength *= OpponentImpactFactor();
            }
            // An impact above the threshold makes no dent and is not sent as one: the draw either
            // marks it for bending or leaves it without effect.
            if (strength > gBend_threshold) {
                if (ChanceInPercent((int)gBend_percent)) {
                    impact->amount = -impact->amount;
                }
                continue;
            }
            if (gNet_mode != 0) {
                SendCarImpact(car, impact);
            }
            ApplyImpactToCar(car, car->car_model_actor, impact);
        }
    }
    for (int r = 0; r < gNon_car_impact_count; r++) {
        tNon_car_impact_record& record = gNon_car_impacts[r];
        for (int i = 0; i < record.impact_count; i++) {
            tNon_car_impact& impact = record.impacts[i];
            // Merged amounts have no upper bound when recorded, so the push is capped at 5 here.
            br_vector3 push = Scale(impact.direction, std::min(impact.amount, 5.0f));
            CrushNonCarModel(record.object, impact.point_count, impact.points, &push);
        }
    }
    gNon_car_impact_count = 0;
    // Follows the dents, so that several dents to one car cost a single rebuild.
    for (int i = 0; i < gNum_active_cars; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (car != nullptr && car->driver > 5 && car->crush_data != nullptr &&
            (car->crush_data->crush_shapes_changed & kCrush_rebuild) != 0) {
            RebuildCarCrushShape(car);
        }
    }
    UpdateSwingingFlaps();
    UpdatePendingDetaches();
    UpdateHangingBits();
    BendCarsFromImpacts();
    // Comes last because BendCarsFromImpacts still needs the marked impacts; left in place, the
    // lists would be applied again next frame.
    EmptyCarImpactLists();
}
