// Skid marks: the ring of 100 strips, the two smear materials, and the
// per-wheel chains of strips that sliding and smeared tyres lay.
#include "world/skid_marks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "cars/car.h"
#include "kit/registry.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/pixelmap_loading.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/vectors.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/world.h"

using vector_ops::Add;
using vector_ops::Cross;
using vector_ops::Dot;
using vector_ops::PointFromFrame;
using vector_ops::Scale;
using vector_ops::Sub;
using vector_ops::UnitOr;
using vector_ops::V3;

tSkidmark gSkidmarks[kSkidmark_count];
// The slot for the next new strip. Stretching an existing strip does not advance it.
uint16_t gNext_skidmark;
br_material* gSkid_materials[kSkid_material_count];

namespace {

const float kMark_width = 0.05f;
const float kMin_step = 0.05f;
const float kMin_strip_length = 0.001f;
const float kMax_strip_length = 0.5f;
// About 4.4 degrees between the two normals.
const float kSame_surface_cosine = 0.997f;
const float kMax_normal_step = 0.01f;
const float kMax_deviation = 0.05f;
const float kWheel_inset = 0.1725f;  // physics units towards the centre line
// This is 1 / 6.9, so the wheel inset of 0.1725 comes to 0.025 in the world, half a mark's width.
const float kWorld_per_physics = 0.14492753f;

const char* const kSmear_names[kSkid_material_count] = {"OILSMEAR.MAT", "GIBSMEAR.MAT"};

float Length(const br_vector3& a) { return std::sqrt(Dot(a, a)); }

// A smear by name: the registered one, else its picture (which must exist)
// and its material file.
br_material* FindOrBuildSkidMaterial(const char* name) {
    // A registered material is taken as it is, with no file read and no change to its lighting.
    br_material* material = BrMaterialFind(name);
    if (material != nullptr) {
        return material;
    }
    char picture[64];
    // The name is cut at its first dot, so OILSMEAR.MAT asks for OILSMEAR.PIX.
    std::snprintf(picture, sizeof(picture), "%.*s.PIX", static_cast<int>(std::strcspn(name, ".")), name);
    br_pixelmap* map = LoadPixelmap(picture);
    if (map == nullptr) {
        FatalError(79, picture);
    }
    // Registered before the material is loaded, since a BRender material file refers to its map by
    // name.
    BrMapAdd(map);
    material = LoadMaterial(name);
    if (material != nullptr) {
        SetMaterialsLighting(&material, 1, 1);
    } else {
        // A missing material file is not fatal: a plain material carrying the picture takes its
        // place.
        DebugPrintf("Couldn't find %s", name);
        material = BrMaterialAllocate(name);
        material->colour_map = map;
    }
    BrMaterialAdd(material);
    return material;
}

br_actor* SkidRoot() {
    // The root is made on first use and shared afterwards, so InitSkids can run again without
    // stacking up roots.
    if (gDepth_bias_roots[kBias_root_skids] == nullptr) {
        gDepth_bias_roots[kBias_root_skids] = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    }
    return gDepth_bias_roots[kBias_root_skids];
}

// A unit square in x-z, u along x, v 0 and 1 on the two long sides.
br_model* NewStripModel() {
    br_model* model = BrModelAllocate("SKIDMARK", 4, 2);
    static const float kCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; i++) {
        model->vertices[i].p = V3(kCorners[i][0], 0.0f, kCorners[i][1]);
        model->vertices[i].map.v[0] = kCorners[i][0] + 0.5f;
        model->vertices[i].map.v[1] = kCorners[i][1] + 0.5f;
    }
    static const br_uint16 kFaces[2][3] = {{0, 2, 1}, {0, 3, 2}};
    for (int f = 0; f < 2; f++) {
        std::memcpy(model->faces[f].vertices, kFaces[f], sizeof(kFaces[f]));
    }
    // The model must stay updateable, because SetStripGeometry rewrites its u coordinates whenever
    // the strip is laid or stretched.
    model->flags |= BR_MODF_UPDATEABLE;
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

// The strip's matrix, midpoint and texture from start to end; the texture
// repeats every width along the chain, c0 being the chain's length at the
// start.
void SetStripGeometry(tSkidmark* mark, const br_vector3& start, const br_vector3& end, float c0, float width) {
    br_matrix34* m = &mark->actor->t.t.mat;
    br_vector3 along = Sub(end, start);
    float length = Length(along);
    // Too short to give a direction, the strip becomes a tiny square, while mark->position and the
    // texture coordinates keep their former values.
    if (length < kMin_strip_length) {
        BrMatrix34Scale(m, kMin_strip_length, 1.0f, kMin_strip_length);
        return;
    }
    // A strip along its own normal has no width direction: any will do.
    br_vector3 across = Scale(UnitOr(Cross(along, mark->normal)), width);
    // The rows carry the unit square's x, y and z to the strip's length, normal and width. Row 0
    // is therefore as long as the strip and row 2 as long as its width, which MayStretch reads
    // back.
    const br_vector3 rows[3] = {along, mark->normal, across};
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            m->m[r][c] = rows[r].v[c];
        }
    }
    mark->position = Scale(Add(start, end), 0.5f);
    for (int c = 0; c < 3; c++) {
        m->m[3][c] = mark->position.v[c];
    }
    br_model* model = mark->actor->model;
    // Keeps the division below away from a zero or negative width.
    float w = width > 0.0f ? width : kMark_width;
    for (int i = 0; i < 4; i++) {
        bool end_edge = model->vertices[i].p.v[0] > 0.0f;
        // With a width of 0.05, a strip 0.5 long that starts 0.5 into the chain runs from u = 10
        // to u = 20, and the next strip starts at 20.
        model->vertices[i].map.v[0] = (end_edge ? length + c0 : c0) / w;
    }
    BrModelUpdate(model, BR_MODU_VERTEX_MAPPING);
}

void RecordStrip(int n) {
    // Strips touched during playback are not piped again.
    if (!gAction_replay_playing) {
        PipeSkidMark(n, &gSkidmarks[n].actor->t.t.mat, gSkidmarks[n].actor->material);
    }
}

// The stretch rules: same material, a width within a factor of sqrt 2, at
// most 0.5 long, the new point near the strip's line and ahead.
bool MayStretch(const tSkidmark* mark, const br_vector3& start, const br_vector3& last, br_material* material,
                const br_vector3& point, const br_vector3& previous, float width) {
    if (mark->actor->material != material) {
        return false;
    }
    const br_matrix34& m = mark->actor->t.t.mat;
    // Squares are compared to save the roots: a strip 0.05 wide accepts widths from about 0.035 to
    // 0.071. A strip shrunk to the tiny square has width 0.001 and fails here, so a mark of normal
    // width goes on in a new strip.
    float w2 = m.m[2][0] * m.m[2][0] + m.m[2][1] * m.m[2][1] + m.m[2][2] * m.m[2][2];
    float v2 = width * width;
    if (w2 > 2.0f * v2 || v2 > 2.0f * w2) {
        return false;
    }
    br_vector3 along = Sub(last, start);
    float length = Length(along);
    // Measures the strip before the new point is added, so a finished strip can pass 0.5 by one
    // step: 0.48 is still stretched by 0.06 to 0.54.
    if (length > kMax_strip_length) {
        return false;
    }
    br_vector3 to_point = Sub(point, start);
    // The cross product in x-z is the strip's length times the point's distance from its line, so
    // scaling the limit by the length avoids a division. For a length of 0.4 and a point 0.06 off
    // the line, 0.024 exceeds 0.02 and the strip ends.
    float deviation = along.v[0] * to_point.v[2] - along.v[2] * to_point.v[0];
    if (std::fabs(deviation) > kMax_deviation * length) {
        return false;
    }
    br_vector3 behind = Sub(previous, start);
    br_vector3 step = Sub(point, previous);
    // Refuses a step that turns back against the strip. Zero passes, so a step that begins at the
    // strip's own start is allowed.
    return behind.v[0] * step.v[0] + behind.v[2] * step.v[2] >= 0.0f;
}

// Where the wheel's tyre meets the ground now, in the world.
br_vector3 WheelContactPoint(const tCar_spec* car, int wheel) {
    const br_vector3& w = car->mechanics.wheel_positions[wheel];
    // The point moves sideways towards the centre line, whichever side the wheel is on, and down
    // by the suspension length. Scaling comes before the car's frame is applied, because that
    // frame is in world units.
    br_vector3 p =
        V3(w.v[0] + (w.v[0] < 0.0f ? kWheel_inset : -kWheel_inset), w.v[1] - car->suspension_length[wheel], w.v[2]);
    return PointFromFrame(Scale(p, kWorld_per_physics), car->car_master_actor->t.t.mat);
}

}  // namespace

void InitSkids() {
    for (int i = 0; i < kSkid_material_count; i++) {
        gSkid_materials[i] = FindOrBuildSkidMaterial(kSmear_names[i]);
    }
    br_actor* root = SkidRoot();
    for (tSkidmark& mark : gSkidmarks) {
        // Actors and models are made once and kept, so a later call just hides the strips and
        // restarts the ring. Each strip needs its own model because its texture coordinates
        // differ.
        if (mark.actor == nullptr) {
            mark.actor = BrActorAdd(root, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
            mark.actor->model = NewStripModel();
        }
        mark.actor->render_style = BR_RSTYLE_NONE;
        mark.actor->t.type = BR_TRANSFORM_MATRIX34;
        mark.normal = V3(0.0f, 1.0f, 0.0f);
    }
    gNext_skidmark = 0;
}

// Hides the strips but leaves the indices held by cars. Stretching does not show a hidden strip
// again, so a car's chain has to be restarted with ResetCarSkids.
void ResetSkidmarks() {
    for (tSkidmark& mark : gSkidmarks) {
        if (mark.actor != nullptr) {
            mark.actor->render_style = BR_RSTYLE_NONE;
        }
    }
    gNext_skidmark = 0;
}

void RefreshSkidmarks() {
    for (tSkidmark& mark : gSkidmarks) {
        if (mark.actor != nullptr && mark.actor->render_style != BR_RSTYLE_NONE) {
            for (int c = 0; c < 3; c++) {
                // Just the translation row is restored; the rows for direction and width stay as
                // laid.
                mark.actor->t.t.mat.m[3][c] = mark.position.v[c];
            }
        }
    }
}

// Chain lengths, starts and lasts need no clearing, as they are written when a new chain or strip
// begins.
void ResetCarSkids(tCar_spec* car) {
    car->skid_point_set = 0;
    car->skid_in_progress = 0;
    for (int i = 0; i < 4; i++) {
        car->smear_left[i] = 0.0f;
        car->skid_strips[i] = kNo_skidmark;
    }
}

// Tests the surface first, then tries to stretch the caller's strip, and otherwise takes the next
// slot of the ring. The caller must pass the same index, start and last back on each step, since
// the strip itself doesn't store its ends.
int AddSkidmark(uint16_t* strip_index, br_vector3* start, br_vector3* last, br_material* material,
                const br_vector3* point, const br_vector3* normal, const br_vector3* previous_point,
                const br_vector3* previous_normal, float chain_length, float width) {
    // The second test compares the two points' heights along the current normal, so it catches a
    // step up to a parallel surface, such as a kerb, that the angle test lets through.
    if (Dot(*normal, *previous_normal) < kSame_surface_cosine ||
        std::fabs(Dot(*normal, *point) - Dot(*normal, *previous_point)) > kMax_normal_step) {
        *strip_index = kNo_skidmark;
        return 1;
    }
    // kNo_skidmark is far above the ring's size, so this check also sends a chain with no strip to
    // the new-strip path.
    if (*strip_index < kSkidmark_count) {
        tSkidmark* mark = &gSkidmarks[*strip_index];
        if (mark->actor != nullptr && MayStretch(mark, *start, *last, material, *point, *previous_point, width)) {
            // The chain's length at the strip's start keeps the texture running on.
            float c0 = chain_length - Length(Sub(*previous_point, *start));
            // If the chain is 0.9 long and the previous point lies 0.4 from the strip's start, c0
            // is 0.5. The clamp catches small negative results.
            SetStripGeometry(mark, *start, *point, c0 > 0.0f ? c0 : 0.0f, width);
            *last = *point;
            RecordStrip(*strip_index);
            return 0;
        }
    }
    int n = gNext_skidmark;
    tSkidmark* mark = &gSkidmarks[n];
    // With no actor nothing is laid and the index stays as it was, yet the chain is reported as
    // going on.
    if (mark->actor == nullptr) {
        return 0;
    }
    *start = *previous_point;
    *last = *point;
    mark->actor->render_style = BR_RSTYLE_DEFAULT;
    mark->actor->material = material;
    // Has to be set before SetStripGeometry, which builds the matrix from it. A stretched strip
    // keeps this first normal.
    mark->normal = *normal;
    SetStripGeometry(mark, *start, *point, chain_length, width);
    RecordStrip(n);
    *strip_index = static_cast<uint16_t>(n);
    gNext_skidmark = static_cast<uint16_t>((n + 1) % kSkidmark_count);
    return 0;
}

// Runs a small state machine per wheel on its bit in skid_in_progress: the first sliding step
// notes a point, later steps lay strips between points, and a step without sliding ends the chain.
// The previous point and normal carry over between calls.
void DoCarWheelSkid(tCar_spec* car, int wheel) {
    if (wheel < 0 || wheel >= 4 || car->car_master_actor == nullptr) {
        return;
    }
    const uint32_t bit = 1u << wheel;
    int index = car->wheel_material[wheel];
    br_material* material = MaterialModifiers(index)->skid_material;
    bool skidding = (car->skid_point_set & bit) != 0;
    br_vector3 point = car->skid_points[wheel];
    const br_vector3& normal = car->wheel_ground_normal[wheel];
    float rest = wheel < 2 ? car->mechanics.rest_a : car->mechanics.rest_b;
    // Smear is laid only while the suspension is shorter than its rest length; a wheel hanging at
    // rest length counts as off the ground. Smear also replaces the surface's own skid material
    // when the wheel slides.
    if (car->smear_left[wheel] != 0.0f && car->suspension_length[wheel] < rest) {
        if (!skidding) {
            // A wheel that rolls without sliding has no current skid point, so the contact point
            // is worked out from the car's pose.
            point = WheelContactPoint(car, wheel);
        }
        skidding = true;
        car->skid_point_set |= bit;
        material = car->smear_materials[wheel] != nullptr ? car->smear_materials[wheel] : gSkid_materials[0];
    }
    const bool in_progress = (car->skid_in_progress & bit) != 0;
    // A surface with no skid material ends the chain, so the mark doesn't bridge the gap when the
    // wheel leaves it.
    if (material == nullptr) {
        car->skid_in_progress &= ~bit;
        return;
    }
    if (!skidding && !in_progress) {
        return;
    }
    if (skidding && in_progress) {
        float d = Length(Sub(point, car->skid_previous_points[wheel]));
        // Returns without moving the previous point, so slow steps add up until they reach 0.05.
        if (d < kMin_step) {
            return;
        }
        if (AddSkidmark(&car->skid_strips[wheel], &car->skid_starts[wheel], &car->skid_lasts[wheel], material, &point,
                        &normal, &car->skid_previous_points[wheel], &car->skid_previous_normals[wheel],
                        car->skid_chain_lengths[wheel], kMark_width)) {
            // The surface changed. The point is still stored below, and the next sliding step
            // opens a new chain.
            car->skid_in_progress &= ~bit;
        }
        car->skid_chain_lengths[wheel] += d;
        // Smear is used up by distance: 0.5 left and a step of 0.1 leaves 0.4, and the last step
        // stops at zero.
        car->smear_left[wheel] = car->smear_left[wheel] > d ? car->smear_left[wheel] - d : 0.0f;
    } else if (skidding) {
        // A strip needs two points, so the first sliding step only opens the chain.
        car->skid_in_progress |= bit;
        car->skid_chain_lengths[wheel] = 0.0f;
        car->skid_strips[wheel] = kNo_skidmark;
    } else {
        car->skid_in_progress &= ~bit;
    }
    car->skid_previous_points[wheel] = point;
    car->skid_previous_normals[wheel] = normal;
}

void SetSkidmarkFromReplay(int n, const br_matrix34* matrix, br_material* material) {
    if (n < 0 || n >= kSkidmark_count || gSkidmarks[n].actor == nullptr) {
        return;
    }
    tSkidmark* mark = &gSkidmarks[n];
    mark->actor->t.t.mat = *matrix;
    // The midpoint is copied as well, because RefreshSkidmarks would otherwise put the strip back
    // at its old place.
    mark->position = V3(matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]);
    mark->actor->material = material;
    mark->actor->render_style = BR_RSTYLE_DEFAULT;
}

void HideSkidmark(int n) {
    if (n >= 0 && n < kSkidmark_count && gSkidmarks[n].actor != nullptr) {
        gSkidmarks[n].actor->render_style = BR_RSTYLE_NONE;
    }
}
