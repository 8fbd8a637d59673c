// Repulse beams: short-lived twisting ribbons between two cars that fade
// out over their last tenths.
#include <cmath>
#include <cstring>

#include "cars/car.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/pixelmap_loading.h"
#include "platform/vectors.h"
#include "replay/pipe_buffer.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "replay/replay_handles.h"
#include "world/powerups/powerup_objects.h"

using namespace vector_ops;

// Keeps a fixed pool of beams and redraws the running ones between their two cars until their life
// is over. AddBeamEffect or a replay event fills a slot of gBeams, UpdateBeams ages the slots, and
// Shape rebuilds the ribbon's vertices and fade. A start_time of 0 marks a slot as free, so a real
// start of 0 is stored as 1. MakeBeamActors must have run before a beam can show, since Shape
// returns at once without an actor and a model.
tBeam gBeams[kBeam_count];

namespace {

// Each station across the ribbon has two vertices, so 51 stations give 102 vertices, and the 50
// gaps between them give 100 triangles.
enum { kStations = 51, kBeam_vertices = 2 * kStations, kBeam_faces = 2 * (kStations - 1), kTwists = 5 };
static_assert(kBeam_vertices == 102 && kBeam_faces == 100, "ribbon size");
constexpr float kTwo_pi = 6.2831855f;

// Falls back to the given point when the car or its master actor is missing, so a beam's end can
// stay where it was last seen.
br_vector3 CarPosition(const tCar_spec* car, const br_vector3& otherwise) {
    if (car == nullptr || car->car_master_actor == nullptr) {
        return otherwise;
    }
    const br_matrix34& m = car->car_master_actor->t.t.mat;
    return V3(m.m[3][0], m.m[3][1], m.m[3][2]);
}

void Hide(tBeam* beam) {
    if (beam->actor != nullptr) {
        beam->actor->render_style = BR_RSTYLE_NONE;
        if (beam->actor->parent != nullptr) {
            BrActorRemove(beam->actor);
        }
    }
}

// The ribbon along from..to, its two edges turning about the line.
void Shape(tBeam* beam, uint32_t age) {
    br_actor* actor = beam->actor;
    if (actor == nullptr || actor->model == nullptr) {
        return;
    }
    br_vector3 from = CarPosition(beam->cars[0], beam->from);
    br_vector3 to = CarPosition(beam->cars[1], beam->to);
    beam->from = from;
    beam->to = to;
    br_vector3 along = Sub(to, from);
    br_vector3 axis = UnitOr(along);
    // The helper must not run nearly parallel to the axis, or the cross product would shrink
    // towards zero; a steep beam therefore takes x instead of y.
    br_vector3 helper = std::fabs(axis.v[1]) < 0.9f ? V3(0.0f, 1.0f, 0.0f) : V3(1.0f, 0.0f, 0.0f);
    br_vector3 u = UnitOr(Cross(axis, helper));
    br_vector3 v = Cross(axis, u);
    br_model* model = actor->model;
    // One full turn over the beam's life, added to five turns along its length: at age 0, station
    // 5 has s = 0.1 and stands half a turn on from station 0.
    float phase = (float)age * kTwo_pi / (float)kBeam_life_ms;
    for (int i = 0; i < kStations; i++) {
        float s = (float)i / (float)(kStations - 1);
        float angle = phase + s * (float)kTwists * kTwo_pi;
        br_vector3 ring = Add(Scale(u, std::cos(angle)), Scale(v, std::sin(angle)));
        br_vector3 centre = AddScaled(from, along, s);
        model->vertices[2 * i].p = AddScaled(centre, ring, beam->widths[0]);
        model->vertices[2 * i + 1].p = AddScaled(centre, ring, -beam->widths[1]);
        model->vertices[2 * i].map = br_vector2{{s, 0.0f}};
        model->vertices[2 * i + 1].map = br_vector2{{s, 1.0f}};
    }
    BrModelUpdate(model, BR_MODU_ALL);
    int blend = BeamBlend(age);
    // The material is updated only when the fade reaches another step, not on each redraw.
    if (blend != beam->blend && actor->material != nullptr) {
        SetMaterialBlendPercent(actor->material, blend);
        BrMaterialUpdate(actor->material, BR_MATU_ALL);
    }
    beam->blend = blend;
    // Hide detaches the actor, so a reused slot has to be attached again here.
    if (actor->parent == nullptr && gNon_track_actor != nullptr) {
        BrActorAdd(gNon_track_actor, actor);
    }
    actor->render_style = BR_RSTYLE_FACES;
}

}  // namespace

// Full strength for the first seven tenths, then three steps down. With a life of 1000 ms, age 699
// gives 100, 700 gives 75, 800 gives 50 and 900 gives 25. The latest step is tested first because
// its ages meet the other tests too.
int BeamBlend(uint32_t age_ms) {
    if (age_ms * 10 >= kBeam_life_ms * 9) return 25;
    if (age_ms * 10 >= kBeam_life_ms * 8) return 50;
    if (age_ms * 10 >= kBeam_life_ms * 7) return 75;
    return 100;
}

void MakeBeamActors(br_pixelmap* texture) {
    for (int i = 0; i < kBeam_count; i++) {
        tBeam* beam = &gBeams[i];
        if (beam->actor == nullptr) {
            br_model* model = BrModelAllocate("Beam", kBeam_vertices, kBeam_faces);
            for (int q = 0; q < kStations - 1; q++) {
                br_face* a = &model->faces[2 * q];
                br_face* b = &model->faces[2 * q + 1];
                // Neighbouring triangles share an edge: quad 0 is 0,1,2 and 2,1,3, and the last,
                // quad 49, ends at vertex 101.
                a->vertices[0] = (br_uint16)(2 * q);
                a->vertices[1] = (br_uint16)(2 * q + 1);
                a->vertices[2] = (br_uint16)(2 * q + 2);
                b->vertices[0] = (br_uint16)(2 * q + 2);
                b->vertices[1] = (br_uint16)(2 * q + 1);
                b->vertices[2] = (br_uint16)(2 * q + 3);
            }
            // Shape rewrites the vertices and updates the model again while the beam runs, which
            // needs a model flagged as updateable.
            model->flags |= BR_MODF_UPDATEABLE;
            BrModelUpdate(model, BR_MODU_ALL);
            br_material* material = BrMaterialAllocate("Beam");
            material->colour_map = texture;
            material->flags |= BR_MATF_TWO_SIDED;
            BrMaterialUpdate(material, BR_MATU_ALL);
            beam->actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
            beam->actor->model = model;
            beam->actor->material = material;
        }
        beam->actor->render_style = BR_RSTYLE_NONE;
        beam->blend = 100;
    }
}

int AddBeamEffect(uint32_t start_time, tCar_spec* from_car, tCar_spec* to_car, const br_vector3* from,
                  const br_vector3* to, float width_a, float width_b) {
    int slot = -1;
    for (int i = 0; i < kBeam_count && slot < 0; i++) {
        if (gBeams[i].start_time == 0) slot = i;
    }
    if (slot < 0) {
        slot = 0;
        for (int i = 1; i < kBeam_count; i++) {
            // The signed difference finds the earliest start even across a wrap of the millisecond
            // clock: 0xFFFFFFF0 counts as earlier than 0x10.
            if ((int32_t)(gBeams[i].start_time - gBeams[slot].start_time) < 0) slot = i;
        }
    }
    tBeam* beam = &gBeams[slot];
    beam->start_time = start_time != 0 ? start_time : 1;
    beam->cars[0] = from_car;
    beam->cars[1] = to_car;
    // A given point is just a starting value: Shape replaces it as long as the car has an actor.
    beam->from = from != nullptr ? *from : CarPosition(from_car, V3(0.0f, 0.0f, 0.0f));
    beam->to = to != nullptr ? *to : CarPosition(to_car, V3(0.0f, 0.0f, 0.0f));
    beam->widths[0] = width_a;
    beam->widths[1] = width_b;
    // BeamBlend never returns 0, so the first Shape is sure to set the material, which may still
    // hold the faded blend of the slot's last beam.
    beam->blend = 0;
    return slot;
}

void UpdateBeams(uint32_t now) {
    bool recording = PipeRecordingActive();
    if (recording) {
        StartPipeChunk(kPipe_beam);
    }
    for (int i = 0; i < kBeam_count; i++) {
        tBeam* beam = &gBeams[i];
        if (beam->start_time == 0) {
            continue;
        }
        uint32_t age = now - beam->start_time;
        // A start later than now would give a huge unsigned age and end the beam at once; it
        // counts as brand new instead.
        if ((int32_t)age < 0) {
            age = 0;
        }
        if (age >= kBeam_life_ms) {
            beam->start_time = 0;
            Hide(beam);
            continue;
        }
        Shape(beam, age);
        if (recording) {
            AddPipedBeam(i, ReplayHandleOf(beam->cars[0]), ReplayHandleOf(beam->cars[1]), beam->start_time);
        }
    }
    if (recording) {
        EndPipeChunk();
    }
}

void RemoveCarBeams(tCar_spec* car) {
    for (tBeam& beam : gBeams) {
        if (beam.start_time != 0 && (beam.cars[0] == car || beam.cars[1] == car)) {
            beam.start_time = 0;
            Hide(&beam);
        }
    }
}

void SetBeamFromReplay(int n, tCar_spec* from, tCar_spec* to, uint32_t start_time) {
    if (n < 0 || n >= kBeam_count || from == nullptr || to == nullptr) {
        return;
    }
    tBeam* beam = &gBeams[n];
    beam->start_time = start_time != 0 ? start_time : 1;
    beam->cars[0] = from;
    beam->cars[1] = to;
    // The event carries no widths, so a slot that has none yet takes these.
    if (beam->widths[0] == 0.0f && beam->widths[1] == 0.0f) {
        beam->widths[0] = 0.06f;
        beam->widths[1] = 0.12f;
    }
    uint32_t now = GameClockMs();
    uint32_t age = now - beam->start_time;
    // Held within the beam's life: a start still to come draws as new, and one long past draws in
    // the last faded step.
    Shape(beam, (int32_t)age < 0 ? 0 : age >= kBeam_life_ms ? kBeam_life_ms - 1 : age);
}

void ClearBeams() {
    for (tBeam& beam : gBeams) {
        beam.start_time = 0;
        Hide(&beam);
    }
}

void ReplayBeam(uint8_t** event) {
    tPipe_reader r = ReplayEventReader(*event);
    // Unsigned, so the single upper bound below also stops values that would turn negative in the
    // cast to int.
    uint32_t slot = r.U32();
    uint32_t from_handle = r.U32(), to_handle = r.U32(), start_time = r.U32();
    if (r.bad || slot >= kBeam_count) {
        return;
    }
    auto* from = static_cast<tCar_spec*>(ReplayObjectOf(from_handle));
    auto* to = static_cast<tCar_spec*>(ReplayObjectOf(to_handle));
    if (from != nullptr && to != nullptr) {
        SetBeamFromReplay((int)slot, from, to, start_time);
    }
}
