// Flapping bits: doors, bonnets and boot lids that an impact creases and
// opens, and that then swing about their hinges with the car's acceleration
// until a repair closes them. A hinge-flagged bit never swings: when it
// would open it comes off instead.
#include <algorithm>
#include <cmath>

#include "cars/car_dynamics.h"
#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush_settings.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "race/race_state.h"
#include "replay/replay.h"

using namespace crush;

// Creases flap panels on impact, queues requests to open or shut them, and swings the open ones.
// StartFlapSwing and ToggleCarHingedBits put requests in the queue; UpdateSwingingFlaps carries
// them out, empties the queue and then turns each open flap by the car's acceleration. Angles are
// 16-bit with 65536 to a turn and wrap round, so they are compared by wrapped differences, not by
// size. SetFlapTransform has to follow a change of hinge_angle or of the vertices at the hinge, or
// the panel is drawn in its old place.
tFlap_event gFlap_events[kMax_flap_events];
int gFlap_event_count;

namespace {

// 65536 / (2 * pi), from radians to 16-bit angle units.
constexpr float kRadians_to_angle = 10430.378f;
constexpr int kQuarter_turn = 16380;
constexpr int kHalf_turn = 32760;

uint32_t gLast_swing_time;

// Negative angles become their equivalent in one turn: -1000 gives 64536.
uint16_t Wrap(int64_t a) { return (uint16_t)(a & 0xFFFF); }

// A vector too short to have a direction becomes the X axis, which avoids a division by almost
// zero when hinge vertices coincide.
br_vector3 UnitOrX(const br_vector3& v) {
    float length = Length(v);
    return length > kTiny_length ? Scale(v, 1.0f / length) : V3(1.0f, 0.0f, 0.0f);
}

// The hinge frame of a flap in its model: the axis, the panel's direction,
// the normal N and the in-plane direction M.
struct tHinge_frame {
    br_vector3 origin, axis, panel, normal, in_plane;
};

// Built afresh from the current vertices, so it follows a crushed panel. Callers check HasVertices
// first, as the three indices are used unchecked here.
tHinge_frame HingeFrame(const tFlapping_bit* flap, const br_model* model) {
    tHinge_frame h;
    h.origin = model->vertices[flap->vertex_a].p;
    h.axis = UnitOrX(Sub(model->vertices[flap->vertex_b].p, h.origin));
    h.panel = UnitOrX(Sub(model->vertices[flap->vertex_c].p, h.origin));
    h.normal = UnitOrX(Cross(h.axis, h.panel));
    // The part of the panel direction square to the axis, negated: it points from the panel back
    // towards the hinge.
    h.in_plane = UnitOrX(Sub(Scale(h.axis, Dot(h.axis, h.panel)), h.panel));
    return h;
}

// The angle of a point about the hinge, 0 along the panel and growing towards the normal. A point
// with no extent along the panel gives 0 and false, which lets FitSwingLimits pass over it.
bool AngleOf(const tHinge_frame& h, const br_vector3& p, uint16_t* angle) {
    br_vector3 d = Sub(p, h.origin);
    float x = -Dot(h.in_plane, d);
    if (x == 0.0f) {
        *angle = 0;
        return false;
    }
    *angle = Wrap((int64_t)(std::atan2(Dot(h.normal, d), x) * kRadians_to_angle));
    return true;
}

br_model* ModelOf(const br_actor* actor) {
    tCar_detail_list* list = DetailList(actor);
    return list != nullptr ? list->models[0] : nullptr;
}

// Checking the highest of the three indices covers them all.
bool HasVertices(const tFlapping_bit* flap, const br_model* model) {
    int top = std::max({(int)flap->vertex_a, (int)flap->vertex_b, (int)flap->vertex_c});
    return model != nullptr && model->nvertices > top;
}

// The parent model's vertex that carries the panel's far edge, in the
// bit's model space.
br_vector3 ParentVertexInBitSpace(const br_actor* actor, int vertex, const br_vector3& offset) {
    br_model* parent = ModelOf(actor->parent);
    if (parent == nullptr || vertex >= parent->nvertices) {
        return V3(0.0f, 0.0f, 0.0f);
    }
    br_matrix34 m, inverse;
    // The actor's transform includes its present hinge turn, so the result is relative to the
    // panel as it now stands.
    BrTransformToMatrix34(&m, &actor->t);
    BrMatrix34LPInverse(&inverse, &m);
    br_vector3 p, at = Add(parent->vertices[vertex].p, offset);
    BrMatrix34ApplyP(&p, &at, &inverse);
    return p;
}

// Limits of the swing from the hinge-side vertices (steps common to the
// first crease and a refit): the angle is brought inside its range.
void FitSwingLimits(br_actor* actor, tFlapping_bit* flap, const br_model* model, const tCrush_model_data* block) {
    tHinge_frame h = HingeFrame(flap, model);
    uint16_t current;
    AngleOf(h, ParentVertexInBitSpace(actor, flap->parent_vertex_c, flap->parent_offset[1]), &current);
    // The start values are -16380 and 16380. Despite their names, lo climbs to the largest vertex
    // angle and hi falls to the smallest: angles 1000 and -1000 leave lo = 1000 and hi = 64536.
    uint16_t lo = 49156, hi = kQuarter_turn;
    for (int i = 0; i < model->nvertices; i++) {
        uint16_t a;
        // Uses just the vertices with flag 2, the hinge-side ones.
        if ((block->vertices[i].flags & 2) == 0 || !AngleOf(h, model->vertices[i].p, &a)) {
            continue;
        }
        if (Wrap(a - lo) < kHalf_turn) {
            lo = a;
        }
        if (Wrap(hi - a) < kHalf_turn) {
            hi = a;
        }
    }
    // The current angle is measured on the already turned panel, so hinge_angle is added to make
    // the limits absolute. With lo 1000, hi -1000 and both other angles 0, the limits are 1000 and
    // 15380 and the range is 14380.
    flap->lower_limit = Wrap((int)current + flap->hinge_angle - hi);
    flap->upper_limit = Wrap((int)current - lo + kQuarter_turn + flap->hinge_angle);
    flap->swing_range = Wrap((int)hi - lo + kQuarter_turn);
    // The right side equals hinge_angle - lower_limit, wrapped, so this asks whether the flap lies
    // outside its range. In the example 0 - 1000 wraps to 64536, above 14380, and the flap is
    // moved to the nearer limit, 1000.
    if (flap->swing_range < Wrap((int)hi - current)) {
        int r = (int)current - lo + kQuarter_turn;
        flap->hinge_angle = Wrap(-r) > kHalf_turn - 1 ? flap->lower_limit : flap->upper_limit;
    }
}

}  // namespace

uint16_t HingeAngle(const tFlapping_bit* flap, const br_model* model, const br_vector3* point) {
    uint16_t angle;
    AngleOf(HingeFrame(flap, model), *point, &angle);
    return angle;
}

void SetFlapTransform(br_actor* actor) {
    tCrush_entry* entry = EntryOf(actor);
    br_model* model = ModelOf(actor);
    br_model* parent = ModelOf(actor->parent);
    tFlapping_bit* flap = entry != nullptr ? entry->flapping_bit : nullptr;
    if (flap == nullptr || !HasVertices(flap, model) || parent == nullptr ||
        flap->parent_vertex_a >= parent->nvertices) {
        return;
    }
    tHinge_frame h = HingeFrame(flap, model);
    br_vector3 to = Add(parent->vertices[flap->parent_vertex_a].p, flap->parent_offset[0]);
    br_matrix34 m;
    // Moves the hinge vertex to the origin, turns about the axis, then moves it onto the parent's
    // vertex. The order matters: the rotation only turns about lines through the origin.
    BrMatrix34Translate(&m, -h.origin.v[0], -h.origin.v[1], -h.origin.v[2]);
    BrMatrix34PostRotate(&m, flap->hinge_angle, &h.axis);
    BrMatrix34PostTranslate(&m, to.v[0], to.v[1], to.v[2]);
    actor->t.type = BR_TRANSFORM_MATRIX34;
    actor->t.t.mat = m;
}

// Keeps one event per actor, and the first one queued wins. A full queue drops the request.
void AddFlapEvent(br_actor* actor, tCar_spec* car, int open, int value) {
    if (gFlap_event_count >= kMax_flap_events) {
        return;
    }
    for (int i = 0; i < gFlap_event_count; i++) {
        if (gFlap_events[i].actor == actor) {
            return;
        }
    }
    gFlap_events[gFlap_event_count++] = tFlap_event{actor, car, (uint8_t)(open != 0), value};
}

// Folds the panel between the hit vertex and the hinge when the push runs towards the hinge, then
// refits the swing and asks for the flap to open. Returns without a change when the bit is no
// longer attached or the model exceeds the size of the moves array.
void StartFlapSwing(tCar_spec* car, br_actor* actor, const br_vector3* direction, float depth, int vertex,
                    uint32_t seed) {
    tCrush_entry* entry = EntryOf(actor);
    br_model* model = ModelOf(actor);
    tCrush_model_data* block = ModelData(model);
    tFlapping_bit* flap = entry != nullptr ? entry->flapping_bit : nullptr;
    if (flap == nullptr || block == nullptr || block->vertices == nullptr || !flap->attached ||
        !HasVertices(flap, model) || vertex < 0 || vertex >= model->nvertices ||
        model->nvertices > kMax_crush_vertices) {
        return;
    }
    tHinge_frame h = HingeFrame(flap, model);
    float k = Dot(h.in_plane, *direction);
    // The push must have a clear part towards the hinge. This also keeps k well away from zero for
    // the divisions below.
    if (k <= 0.2f) {
        return;
    }
    const br_vector3 hit = model->vertices[vertex].p;
    // Distance from the hit to the hinge measured along the push; it must be positive, so that the
    // hinge lies ahead.
    float w = Dot(h.in_plane, Sub(h.origin, hit)) / k;
    if (!(w > 0.0f) || !(depth > 0.0f)) {
        return;
    }
    // Both random choices below, the side and the fold line, follow from the seed, so their order
    // must stay fixed for a seed to give the same crease.
    SeedRandom(seed);
    bool other_way = ChanceInPercent((int)gFlap_start_percent) != 0;
    // Height of the fold by Pythagoras, halved: with w = 0.4 and depth = 0.1 it is sqrt(0.25 -
    // 0.16) / 2 = 0.15.
    float crease = std::sqrt((depth + w) * (depth + w) - w * w) / 2.0f;
    if (other_way) {
        crease = -crease;
    }
    flap->bend += crease;
    // Past half_length the bit stops being attached, and later calls return early while it stays
    // so. The crease is cut by the excess but never changes side: 0.15 with an excess of 0.05
    // becomes 0.10.
    if (std::fabs(flap->bend) > flap->half_length) {
        flap->attached = 0;
        float excess = std::fabs(flap->bend) - flap->half_length;
        crease = crease > 0.0f ? std::max(0.0f, crease - excess) : std::min(0.0f, crease + excess);
    }
    // The fold line lies 30 to 70 percent of the way from the hit to the hinge.
    float t = w * RandomFloatInRange(0.3f, 0.7f);
    // The moves all go along the normal, on the crease's side.
    float moves[kMax_crush_vertices] = {};
    for (int i = 0; i < model->nvertices; i++) {
        br_vector3* v = &model->vertices[i].p;
        float e = Dot(*direction, Sub(*v, hit));
        float move = 0.0f;
        if (e <= 0.0f) {
            continue;
        }
        // The move grows from 0 at the hit to the full crease at the fold line. With t = 0.2 and
        // crease = 0.15, a vertex at e = 0.1 moves 0.075.
        if (e <= t) {
            move = e * crease / t;
        } else {
            // Beyond the fold the move shrinks to 0 at the hinge. With w = 0.4 and t = 0.2, a
            // vertex at e = 0.3 has l = 0.1 and moves 0.15 * 0.1 / 0.2 = 0.075.
            float l = Dot(h.in_plane, Sub(h.origin, *v)) / k;
            float span = l + e - t;
            move = l > 0.0f && span != 0.0f ? crease * l / span : 0.0f;
        }
        *v = Add(*v, Scale(h.normal, move));
        moves[i] = std::fabs(move);
    }
    uint16_t angle = flap->hinge_angle;
    FitSwingLimits(actor, flap, model, block);
    // Goes to the pipe as a wrapped difference, so a backward turn is a large 16-bit number.
    if (flap->hinge_angle != angle) {
        PipeCarCrushValue(actor, Wrap((int)flap->hinge_angle - angle));
    }
    SetFlapTransform(actor);
    // The moves were stored without sign, so the direction carries the side of the crease.
    br_vector3 side = Scale(h.normal, crease < 0.0f ? -1.0f : 1.0f);
    AddPipedModelGeometry(model, &side, moves);
    MarkModelChanged(model);
    flap->moved = 1;
    if (!flap->open) {
        AddFlapEvent(actor, car, 1, 0);
    }
}

// Fits the limits and place again after the vertices changed by other means. Closed, never creased
// and hinge-flagged bits are left alone.
void RefitFlapHinge(br_actor* actor) {
    tCrush_entry* entry = EntryOf(actor);
    br_model* model = ModelOf(actor);
    tCrush_model_data* block = ModelData(model);
    tFlapping_bit* flap = entry != nullptr ? entry->flapping_bit : nullptr;
    if (flap == nullptr || flap->flags != 0 || !flap->open || !flap->moved || block == nullptr ||
        block->vertices == nullptr || !HasVertices(flap, model)) {
        return;
    }
    FitSwingLimits(actor, flap, model, block);
    SetFlapTransform(actor);
}

namespace crush {

void MakeModelsTwoSided(br_actor* actor) {
    tCar_detail_list* list = DetailList(actor);
    // The last slot of the list is left out.
    for (int level = 0; list != nullptr && level < kDetail_list_slots - 1; level++) {
        br_model* model = list->models[level];
        for (int f = 0; model != nullptr && f < model->nfaces; f++) {
            br_material* material = model->faces[f].material;
            if (material != nullptr && (material->flags & kTwo_sided) == 0) {
                // Set on the material itself, so other faces that use it become two-sided too. The
                // update runs just when the flag is new.
                material->flags |= kTwo_sided;
                BrMaterialUpdate(material, BR_MATU_ALL);
            }
        }
    }
}

void ResetFlapsForRace() {
    gFlap_event_count = 0;
    // Keeps the first step of a race from spanning the time before it.
    gLast_swing_time = gPhysics_clock;
}

}  // namespace crush

namespace {

// Expects a closed flap, as the count goes up on each call. The materials become two-sided because
// an open panel shows its back.
void OpenFlap(br_actor* actor, tCar_spec* car, tFlapping_bit* flap) {
    MakeModelsTwoSided(actor);
    PipeCarModelFlags(actor, 1);
    if (car->crush_data != nullptr) {
        car->crush_data->open_flap_count++;
    }
    flap->open = 1;
}

// One open flap turns by the torque the car's acceleration gives it.
void SwingFlap(br_actor* actor, const br_vector3& acceleration) {
    tCrush_entry* entry = EntryOf(actor);
    br_model* model = ModelOf(actor);
    tFlapping_bit* flap = entry != nullptr ? entry->flapping_bit : nullptr;
    if (flap == nullptr || !flap->open || flap->flags != 0 || !HasVertices(flap, model)) {
        return;
    }
    tHinge_frame h = HingeFrame(flap, model);
    br_matrix34 m;
    BrTransformToMatrix34(&m, &actor->t);
    br_vector3 lever, axis;
    // The lever and axis go through the actor's transform, so they include the present hinge turn.
    BrMatrix34ApplyV(&lever, &h.panel, &m);
    BrMatrix34ApplyV(&axis, &h.axis, &m);
    float torque = Dot(Cross(lever, axis), acceleration) * gFlap_swing_factor;
    // The arctangent keeps a step below a quarter turn for a positive mass, however hard the car
    // is hit: a torque equal to the mass gives 45 degrees, about 8192 units.
    int step = (int)(std::atan2(torque, entry->bit_mass) * kRadians_to_angle);
    if ((step & 0xFFFF) == 0) {
        return;
    }
    uint16_t angle = Wrap((int)flap->hinge_angle + step);
    // Outside the range the flap stops at a limit. With limits 1000 and 15380, angle 16000 is 620
    // past the upper one and stops there, while 500 wraps to 50656 past it and goes to the lower.
    if (Wrap((int)angle - flap->lower_limit) > flap->swing_range) {
        angle = Wrap((int)angle - flap->upper_limit) > kQuarter_turn - 1 ? flap->lower_limit : flap->upper_limit;
    }
    if (angle != flap->hinge_angle) {
        AddPipedCarCrushValue(actor, Wrap((int)angle - flap->hinge_angle));
    }
    flap->hinge_angle = angle;
    SetFlapTransform(actor);
}

// A swinging flap back at its closed place and limits.
void ShutFlap(br_actor* actor, tCar_spec* car, tFlapping_bit* flap) {
    if (flap->open && car->crush_data != nullptr && car->crush_data->open_flap_count > 0) {
        car->crush_data->open_flap_count--;
    }
    // The turn back is sent before hinge_angle is cleared, since it is worked out from that angle.
    if (flap->hinge_angle != 0) {
        PipeCarCrushValue(actor, Wrap(-(int)flap->hinge_angle));
    }
    flap->hinge_angle = 0;
    flap->lower_limit = 0;
    flap->upper_limit = kQuarter_turn;
    flap->swing_range = kQuarter_turn;
    flap->open = 0;
    SetFlapTransform(actor);
}

}  // namespace

void CloseFlap(br_actor* actor, tCar_spec* car) {
    tCrush_entry* entry = EntryOf(actor);
    tFlapping_bit* flap = entry != nullptr ? entry->flapping_bit : nullptr;
    if (flap == nullptr) {
        return;
    }
    // Plain flaps are shut in place. Hinge-flagged bits came off, so they are put back from the
    // hanging and loose lists, or a network host sends the reattachment instead.
    if (flap->flags == 0) {
        ShutFlap(actor, car, flap);
    } else if (gNet_mode == 0 && car->crush_data != nullptr) {
        tCrush_data* data = car->crush_data;
        for (int i = 0; i < data->hanging_bit_count; i++) {
            if (data->hanging_bits[i].actor == actor) {
                ReattachBit(car, data->hanging_bits[i].parent, actor, data->hanging_bits[i].body);
            }
        }
        for (int i = 0; i < data->loose_bit_count; i++) {
            if (data->loose_bits[i].actor == actor) {
                ReattachBit(car, data->loose_bits[i].parent, actor, nullptr);
            }
        }
        SortCarBitLists(data);
    } else if (gNet_mode == eNet_mode_host && car->crush_data != nullptr) {
        SendBitReattach(car, actor);
    }
    StartCrushSound(car, kFlap_shut_sound);
}

void CloseAllFlaps(tCar_spec* car) {
    if (car == nullptr) {
        return;
    }
    ForEachActor(car->car_model_actor, [&](br_actor* actor) {
        tCrush_entry* entry = EntryOf(actor);
        // Closed ones too, unheard: a crease may have turned a panel before
        // its hinge opened, and its place follows the repaired vertices.
        tFlapping_bit* flap = entry != nullptr ? entry->flapping_bit : nullptr;
        if (flap != nullptr && flap->flags == 0) {
            if (flap->open) {
                CloseFlap(actor, car);
            } else {
                ShutFlap(actor, car, flap);
            }
        }
    });
    // Bits that have left the car's tree are not visited by the walk, so the count is set
    // outright.
    if (car->crush_data != nullptr) {
        car->crush_data->open_flap_count = 0;
    }
}

void UpdateSwingingFlaps() {
    for (int i = 0; i < gFlap_event_count; i++) {
        tFlap_event& event = gFlap_events[i];
        tCrush_entry* entry = EntryOf(event.actor);
        tFlapping_bit* flap = entry != nullptr ? entry->flapping_bit : nullptr;
        if (flap == nullptr || event.car == nullptr) {
            continue;
        }
        // A request for the state the flap already has does nothing. The value matters just for a
        // hinge-flagged bit, which is queued to come off.
        if (!flap->open && event.open) {
            if (flap->flags != 0) {
                QueueBitDetach(event.actor, event.car, (float)event.value, 1);
            } else {
                OpenFlap(event.actor, event.car, flap);
            }
            event.car->crush_clean = 0;
        } else if (flap->open && !event.open) {
            CloseFlap(event.actor, event.car);
        }
    }
    gFlap_event_count = 0;
    // Physics clock milliseconds to seconds.
    float dt = (float)(gPhysics_clock - gLast_swing_time) * 0.001f;
    for (int i = 0; i < gNum_active_cars; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (car == nullptr || car->driver <= 5 || car->crush_data == nullptr || car->body == nullptr) {
            continue;
        }
        tCrush_data* data = car->crush_data;
        // Acceleration is the velocity change over dt: a change of 0.2 in 40 ms gives 5. The test
        // on dt prevents a division by zero when the clock has not moved.
        if (data->open_flap_count > 0 && dt > 0.0f) {
            br_vector3 world =
                Add(Scale(Sub(car->body->velocity, data->flap_velocity), 1.0f / dt), V3(0.0f, gFlap_gravity, 0.0f));
            br_vector3 local;
            // The transposed matrix turns the world vector into the car's space, where SwingFlap
            // has its lever and axis.
            BrMatrix34TApplyV(&local, &world, &car->body->matrix);
            // The chunk stays open round the walk because SwingFlap adds its angle changes to it.
            StartPipeChunk(kPipe_car_crush_value);
            ForEachActor(car->car_model_actor, [&](br_actor* actor) { SwingFlap(actor, local); });
            EndPipeChunk();
        }
        // Stored even with no flap open, so that a newly opened one does not get the velocity
        // change of a long stretch at once.
        data->flap_velocity = car->body->velocity;
    }
    gLast_swing_time = gPhysics_clock;
}

void ToggleHingedBits() {
    tCar_spec* car = gSelf_car_spec;
    if (gCountdown != 0 || car == nullptr || car->body == nullptr || car->crush_data == nullptr) {
        return;
    }
    // Only the host decides bits: a client asks it.
    if (gNet_mode != 0 && gNet_mode != eNet_mode_host) {
        SendToggleHingedBits(car);
        return;
    }
    ToggleCarHingedBits(car);
}

void crush::ToggleCarHingedBits(tCar_spec* car) {
    if (car == nullptr || car->crush_data == nullptr) {
        return;
    }
    ForEachActor(car->car_model_actor, [&](br_actor* actor) {
        tCrush_entry* entry = EntryOf(actor);
        if (entry == nullptr || entry->flapping_bit == nullptr || entry->flapping_bit->flags == 0) {
            return;
        }
        // Asks for the opposite of the present state; 20 is the value passed on to QueueBitDetach
        // when the bit opens.
        AddFlapEvent(actor, car, entry->flapping_bit->open ? 0 : 1, 20);
    });
    // A hinged part hangs under another body; its actor left the car's tree.
    tCrush_data* data = car->crush_data;
    for (int i = 0; i < data->hanging_bit_count; i++) {
        tCrush_entry* entry = EntryOf(data->hanging_bits[i].actor);
        if (entry != nullptr && entry->flapping_bit != nullptr && entry->flapping_bit->flags != 0) {
            // A request to shut, which leads CloseFlap to put the part back.
            AddFlapEvent(data->hanging_bits[i].actor, car, 0, 0);
        }
    }
}
