// Car shadows: six clip planes from the car box's silhouette under a light
// straight down, the ground faces under the car copied into one model and
// drawn darkened (or with the shadow material) before the scene.
#include "world/shadows.h"

#include <cmath>
#include <cstring>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "cars/cars.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "platform/errors.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/vectors.h"
#include "race/race_events.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/car_appearance.h"
#include "world/oil_spills.h"
#include "world/world.h"

using vector_ops::Cross;
using vector_ops::Dot;
using vector_ops::Neg;
using vector_ops::PointFromFrame;
using vector_ops::Scale;
using vector_ops::Sub;
using vector_ops::V3;
using vector_ops::VectorFromFrame;
using vector_ops::VectorToFrame;

// Darkens the ground below cars by drawing copies of its faces inside a clipped prism.
// RenderCarShadows picks the cars by shadow level and distance, and DrawCarShadow does the work
// for one: silhouette planes, ground faces, height, then a small scene of its own. One model, one
// actor and six clip planes are shared by all cars and rewritten for each, so they are hidden and
// disabled again after every shadow. InitShadows has to run first, and FreeShadowMaterials drops
// the borrowed track materials at the end of a race.
int gTranslucent_shadows = 1;
// Row r keeps 1 - r / 10 of the colour.
const float gShadow_darkness_keep[kShadow_darkness_rows] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f};
// Enabled just while one shadow is drawn; a plane left enabled would clip the scenes that follow.
br_actor* gShadow_clip_planes[kShadow_clip_planes];
br_actor* gShadow_actor;
// Null when the material is not found. Translucent shadows do not use it.
br_material* gShadow_material;

namespace {

// The height at which a shadow stops getting paler and smaller; greater heights count as this one.
const float kMax_height = 2.2f;
// How far below the car's box the ground is looked for.
const float kBox_drop = 4.4f;
// The square of 6: cars farther than that from the eye cast no shadow outside a replay.
const float kShadow_range_squared = 36.0f;
const br_vector3 kLight = {{0.0f, -1.0f, 0.0f}};
enum { kShadow_query_faces = 100 };

// While the car matrix carries no scale the normal has unit length, so normal . p + d is the
// distance of p from the plane. DrawCarShadow relies on this to move planes inwards.
struct tShadow_plane {
    br_vector3 normal;  // world, inwards
    float d;            // kept where normal . p + d >= 0
};

// The box's corners: bit 0 x, bit 1 y, bit 2 z (set: the maximum).
br_vector3 Corner(const br_bounds3& box, int i) {
    // Corner 5, binary 101, is the maximum x, the minimum y and the maximum z.
    return V3(i & 1 ? box.max.v[0] : box.min.v[0], i & 2 ? box.max.v[1] : box.min.v[1],
              i & 4 ? box.max.v[2] : box.min.v[2]);
}

// The planes through the silhouette edges of the box (car frame m) and the
// light; at most six.
int SilhouettePlanes(const br_bounds3& box, const br_matrix34& m, tShadow_plane planes[kShadow_clip_planes]) {
    // In the car's frame the box is axis-aligned, so the facing of each side is just the sign of
    // one light component.
    br_vector3 light = VectorToFrame(kLight, m);
    br_vector3 centre = V3(0.5f * (box.min.v[0] + box.max.v[0]), 0.5f * (box.min.v[1] + box.max.v[1]),
                           0.5f * (box.min.v[2] + box.max.v[2]));
    int count = 0;
    // Four edges run along each axis, and the signs choose among them. A tilted box outlines a
    // hexagon, hence the limit of six.
    for (int axis = 0; axis < 3 && count < kShadow_clip_planes; axis++) {
        const int b = (axis + 1) % 3, c = (axis + 2) % 3;
        for (int signs = 0; signs < 4 && count < kShadow_clip_planes; signs++) {
            // The two faces beside the edge look along +-b and +-c.
            float sb = signs & 1 ? 1.0f : -1.0f, sc = signs & 2 ? 1.0f : -1.0f;
            float d1 = sb * light.v[b], d2 = sc * light.v[c];
            // An edge is on the outline when one of its faces is turned to the light (negative)
            // and the other away from it (positive). A face parallel to the light counts as turned
            // to it. For an upright car this picks the four bottom edges and not the top ones,
            // which would give the same planes again.
            bool silhouette = (d1 < 0.0f && d2 > 0.0f) || (d1 > 0.0f && d2 < 0.0f) || (d1 == 0.0f && d2 > 0.0f) ||
                              (d2 == 0.0f && d1 > 0.0f);
            if (!silhouette) {
                continue;
            }
            // The bit of the edge's own axis is clear at the start and set at the end. With axis
            // 0, sb = -1 and sc = 1 the edge runs from corner 4 to corner 5.
            int start_index = (sb > 0.0f ? 1 << b : 0) | (sc > 0.0f ? 1 << c : 0);
            br_vector3 start = Corner(box, start_index), end = Corner(box, start_index | 1 << axis);
            br_vector3 n = Cross(Sub(end, start), light);
            // The edge is almost parallel to the light, or has hardly any length, so it defines no
            // usable plane.
            if (std::fabs(n.v[0]) < 0.01f && std::fabs(n.v[1]) < 0.01f && std::fabs(n.v[2]) < 0.01f) {
                continue;
            }
            // The cross product may point either way; the box centre has to be on the positive
            // side.
            if (Dot(n, Sub(centre, start)) < 0.0f) {
                n = Neg(n);
            }
            float length = std::sqrt(Dot(n, n));
            n = length < 2.3841858e-7f ? V3(1.0f, 0.0f, 0.0f) : Scale(n, 1.0f / length);
            br_vector3 world_n = VectorFromFrame(n, m);
            br_vector3 world_start = PointFromFrame(start, m);
            planes[count].normal = world_n;
            // Solves normal . p + d = 0 for the edge's starting corner.
            planes[count].d = -Dot(world_n, world_start);
            count++;
        }
    }
    return count;
}

// A face whose material name begins with one of these marks receives no shadow. A missing material
// or name counts as unmarked.
bool NameMarked(const br_material* material) {
    return material != nullptr && material->identifier != nullptr &&
           (material->identifier[0] == '!' || material->identifier[0] == '>');
}

// Reads the master actor without a check, so the caller has to test that pointer first. The result
// may still be null.
const br_model* CarBoxModel(const tCar_spec* car) {
    if (car->car_model_actor != nullptr && car->car_model_actor->model != nullptr) {
        return car->car_model_actor->model;
    }
    return car->car_master_actor->model;
}

void CopyFace(br_model* model, int slot, const tCollision_face& face, br_material* material) {
    for (int k = 0; k < 3; k++) {
        // Faces share no vertices: slot 2 owns vertices 6, 7 and 8. The slot must stay below
        // kShadow_max_faces, for which the model has room.
        br_vertex& v = model->vertices[3 * slot + k];
        v.p = face.vertices[k];
        v.map = face.maps[k] != nullptr ? *face.maps[k] : br_vector2{{0.0f, 0.0f}};
        model->faces[slot].vertices[k] = static_cast<br_uint16>(3 * slot + k);
    }
    model->faces[slot].material = material;
}

}  // namespace

int GetShadowLevel() { return gShadow_level; }
void SetShadowLevel(int level) { gShadow_level = level; }

void CycleShadowLevel() {
    enum { kShadow_level_count = 4, kText_first_shadow_level = 104 };
    // A level read from the options file may be anything: out of range
    // starts again at 0.
    int level = gShadow_level + 1;
    if (level < 0 || level >= kShadow_level_count) {
        level = 0;
    }
    SetShadowLevel(level);
    gRace_events.show_headup_message(4, 0, 2000, -4, GetGameText(kText_first_shadow_level + level));
}

void ToggleShadowTranslucency() {
    gTranslucent_shadows = !gTranslucent_shadows;
    gRace_events.show_headup_message(4, 0, 2000, -4, gTranslucent_shadows ? "Translucent shadow" : "Solid shadow");
}

int ShadowRowForHeight(float height) {
    float h = height > 0.0f ? (height < kMax_height ? height : kMax_height) : 0.0f;
    // Height 0 gives 7.5, row 7; 0.4 gives 2.5 + 1.8 * 5 / 2.2 = 6.59, row 6; 2.2 or more gives
    // 2.5, row 2. The two palest rows are never reached.
    int row = static_cast<int>(2.5f + (kMax_height - h) * 5.0f / kMax_height);
    return row < 0 ? 0 : (row >= kShadow_darkness_rows ? kShadow_darkness_rows - 1 : row);
}

// May be called again: existing actors are kept and just switched off. They join the root when
// they are made, so the root has to exist before the first call.
void InitShadows() {
    br_actor* root = gRoot_actor;
    for (br_actor*& plane : gShadow_clip_planes) {
        if (plane == nullptr) {
            plane = BrActorAllocate(BR_ACTOR_CLIP_PLANE, nullptr);
            if (root != nullptr) {
                BrActorAdd(root, plane);
            }
        }
        BrClipPlaneDisable(plane);
    }
    gShadow_material = BrMaterialFind("SHADOW.MAT");
    if (gShadow_material == nullptr) {
        // Solid shadows then draw with the kit's default material.
        DebugPrintf("Couldn't find %s", "SHADOW.MAT");
    }
    if (gShadow_actor == nullptr) {
        br_model* model = BrModelAllocateRoom("SHADOW", 0, 0, 3 * kShadow_max_faces, kShadow_max_faces);
        // The faces change with every car, so the model has to accept updates after its first one.
        model->flags = 6 | BR_MODF_UPDATEABLE | BR_MODF_DONT_WELD;
        gShadow_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        gShadow_actor->model = model;
        if (root != nullptr) {
            BrActorAdd(root, gShadow_actor);
        }
    }
    gShadow_actor->render_style = BR_RSTYLE_NONE;
}

void SaveShadowMaterials() {}
// The shadow model's faces are copies of the race's track faces, with their
// materials: the race's end lets them go.
void FreeShadowMaterials() {
    if (gShadow_actor == nullptr || gShadow_actor->model == nullptr) {
        return;
    }
    br_model* model = gShadow_actor->model;
    // The loop is bounded by nfaces, so the pointers have to be cleared before the count is.
    for (int i = 0; i < model->nfaces; i++) {
        model->faces[i].material = nullptr;
    }
    model->nfaces = 0;
    model->nvertices = 0;
    BrModelUpdate(model, BR_MODU_ALL);
}

void DrawCarShadow(tCar_spec* car, br_pixelmap* colour, br_pixelmap* depth, br_actor* camera) {
    // This return comes before any shared actor is touched, so nothing needs undoing.
    if (gShadow_actor == nullptr || car->car_master_actor == nullptr || CarBoxModel(car) == nullptr) {
        return;
    }
    const br_matrix34& m = car->car_master_actor->t.t.mat;
    const br_bounds3 box = CarBoxModel(car)->bounds;
    tShadow_plane planes[kShadow_clip_planes];
    int plane_count = SilhouettePlanes(box, m, planes);
    const br_vector3 position = V3(m.m[3][0], m.m[3][1], m.m[3][2]);
    const float box_height = box.max.v[1] - box.min.v[1];

    // The ground faces: the body's cached ones, or those under the box.
    tCollision_face found[kShadow_query_faces];
    tCollision_face* faces = nullptr;
    int count = 0;
    // The cached faces are asked for last, and just for a car with three or more wheels down
    // outside a replay. When an earlier test already holds, count stays 0 until the search below
    // fills it.
    bool probe = gAction_replay_playing || car->wheels_on_ground < 3 || (count = GetCarCachedFaces(car, &faces)) == 0;
    // The probe starts at roof height above the car's origin and runs straight down, 4.4 farther
    // than the box is high.
    br_vector3 probe_start = V3(position.v[0], position.v[1] + box.max.v[1], position.v[2]);
    br_vector3 probe_vector = V3(0.0f, -(box_height + kBox_drop), 0.0f);
    if (probe) {
        tFace_query query{};
        br_matrix34 identity;
        BrMatrix34Identity(&identity);
        query.matrix = &identity;
        for (int i = 0; i < 8; i++) {
            br_vector3 p = PointFromFrame(Corner(box, i), m);
            for (int k = 0; k < 3; k++) {
                // The first corner seeds both limits; otherwise the zeroed box would stretch to
                // the world origin.
                query.box.min.v[k] = i == 0 || p.v[k] < query.box.min.v[k] ? p.v[k] : query.box.min.v[k];
                query.box.max.v[k] = i == 0 || p.v[k] > query.box.max.v[k] ? p.v[k] : query.box.max.v[k];
            }
        }
        // Just the bottom is lowered, so the search covers the car itself and the ground below it.
        query.box.min.v[1] -= kBox_drop;
        count = FindFacesInBox(&query, found, kShadow_query_faces, nullptr);
        faces = found;
    }

    // Ceilings above the car give the roof height; walls above it and
    // marked faces are left out.
    bool roof = false;
    float roof_height = 0.0f;
    bool drawn[kShadow_query_faces];
    for (int i = 0; i < count && i < kShadow_query_faces; i++) {
        const tCollision_face& f = faces[i];
        float ny = f.normal.v[1];
        bool double_sided = f.material != nullptr && (f.material->flags & BR_MATF_TWO_SIDED);
        drawn[i] = false;
        // The y of the normal is 1 for flat ground, 0 for a wall and negative for a ceiling. Faces
        // from -0.1 up to 0 are neither drawn nor taken as a roof.
        if ((ny >= -0.1f || double_sided) && ny >= 0.0f) {
            bool above = false;
            for (const br_vector3& v : f.vertices) {
                above = above || v.v[1] > position.v[1];
            }
            drawn[i] = !NameMarked(f.material) && (!above || ny >= 0.1f);
        } else if (ny < -0.1f) {
            float centroid = (f.vertices[0].v[1] + f.vertices[1].v[1] + f.vertices[2].v[1]) / 3.0f;
            // The car's origin must be on the face's front side, which for a ceiling means below
            // it. The highest such face sets the roof height.
            if ((!roof || centroid > roof_height) && Dot(f.normal, position) - f.d > 0.0f) {
                roof = true;
                roof_height = centroid;
            }
        }
    }

    br_model* model = gShadow_actor->model;
    int copied = 0;
    float distance = -1.0f;
    for (int i = 0; i < count && i < kShadow_query_faces && copied < kShadow_max_faces; i++) {
        if (!drawn[i]) {
            continue;
        }
        const tCollision_face& f = faces[i];
        bool reaches = !roof;
        for (const br_vector3& v : f.vertices) {
            // Under a roof, just faces with a corner at or above it are kept, so the ground
            // beneath stays unshadowed.
            reaches = reaches || v.v[1] >= roof_height;
        }
        if (!reaches) {
            continue;
        }
        // Translucent shadows keep the ground's own material and darken it; solid ones replace it.
        CopyFace(model, copied++, f, gTranslucent_shadows ? f.material : gShadow_material);
        if (probe) {
            br_vector3 normal, point;
            br_scalar t;
            LineFaceIntersect(&f, &probe_start, &probe_vector, &normal, &t, &point);
            // t is the share of the probe travelled, so above 1 is out of reach. The nearest hit
            // wins.
            if (t <= 1.0f && (distance < 0.0f || t * -probe_vector.v[1] < distance)) {
                distance = t * -probe_vector.v[1];
            }
        }
    }
    // The probe began at the roof, so the box height comes off: a hit 3.0 down from a box 0.5 high
    // gives 2.5, clamped to 2.2. Cached faces are not probed and count as touching.
    float h = distance >= 0.0f ? distance - box_height : 0.0f;
    h = h > 0.0f ? (h < kMax_height ? h : kMax_height) : 0.0f;

    // The prism shrinks as the car rises.
    float u = 0.6f - 0.52f * (kMax_height - h) / kMax_height;
    for (int i = 0; i < plane_count; i++) {
        float from_plane = Dot(planes[i].normal, position) + planes[i].d;
        br_vector4* p = static_cast<br_vector4*>(gShadow_clip_planes[i]->type_data);
        for (int k = 0; k < 3; k++) {
            p->v[k] = planes[i].normal.v[k];
        }
        // Moves the plane inwards by the share u of its distance from the car's origin: a side 0.5
        // away ends at 0.46 on the ground and at 0.2 at full height.
        p->v[3] = planes[i].d - u * from_plane;
        // An identity transform lets the plane equation be given in world space.
        BrMatrix34Identity(&gShadow_clip_planes[i]->t.t.mat);
        gShadow_clip_planes[i]->t.type = BR_TRANSFORM_MATRIX34;
        BrClipPlaneEnable(gShadow_clip_planes[i]);
    }

    if (copied > 0) {
        model->nvertices = static_cast<br_uint16>(3 * copied);
        model->nfaces = static_cast<br_uint16>(copied);
        BrModelUpdate(model, BR_MODU_ALL);
        // The darkening is renderer state shared with other drawing, so it is put back after the
        // scene.
        const br_scalar kept_darkening = BrRenderDarkenGet();
        if (gTranslucent_shadows) {
            BrRenderDarkenSet(gShadow_darkness_keep[ShadowRowForHeight(h)]);
        }
        BrSceneBegin(gRoot_actor, camera, colour, depth);
        // The copies lie exactly on the track's own faces; the bias keeps them in front of the
        // ground drawn later.
        SetDepthBiasLevel(2);
        gShadow_actor->render_style = BR_RSTYLE_FACES;
        BrSceneRenderTree(gShadow_actor);
        for (int n = 0; n < GetOilSpillSlotCount(); n++) {
            br_actor* pool;
            float size;
            GetOilSpillDetails(n, &pool, &size);
            // Bit n stands for slot n, so slots have to stay below 32. Pools the car touches are
            // drawn again under the same clipping and darkening, so the shadow falls on them too.
            if ((car->oil_spills_touched & (1u << n)) && pool != nullptr && pool->render_style != BR_RSTYLE_NONE) {
                BrSceneRenderTree(pool);
            }
        }
        SetDepthBiasLevel(0);
        BrSceneEnd();
        BrRenderDarkenSet(kept_darkening);
    }
    gShadow_actor->render_style = BR_RSTYLE_NONE;
    // All six are disabled, whatever number this car used and even if no face was copied.
    for (br_actor* plane : gShadow_clip_planes) {
        BrClipPlaneDisable(plane);
    }
}

void RenderCarShadows(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world) {
    if (gShadow_level <= 0) {
        return;
    }
    // Level 1 covers the player's own car, level 2 adds categories 1 to 3, and level 3 adds
    // category 4.
    const int last_category = gShadow_level >= 3 ? 4 : gShadow_level == 2 ? 3 : 0;
    const br_vector3 eye = V3(camera_to_world->m[3][0], camera_to_world->m[3][1], camera_to_world->m[3][2]);
    for (int category = 0; category <= last_category; category++) {
        int cars = category == 0 ? 1 : GetCarCount(category);
        for (int i = 0; i < cars; i++) {
            tCar_spec* car = category == 0 ? gSelf_car_spec : GetCarSpec(category, i);
            // The actor is tested here because its matrix is read just below.
            if (car == nullptr || car->hidden || car->car_master_actor == nullptr || IsCarCloaked(car)) {
                continue;
            }
            const br_matrix34& m = car->car_master_actor->t.t.mat;
            br_vector3 to_car = Sub(V3(m.m[3][0], m.m[3][1], m.m[3][2]), eye);
            // Squared lengths are compared, which spares a square root. A replay ignores the
            // distance.
            if (!gAction_replay_playing && Dot(to_car, to_car) > kShadow_range_squared) {
                continue;
            }
            DrawCarShadow(car, colour, depth, camera);
        }
    }
}
