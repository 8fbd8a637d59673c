// Picking through the actor tree and the vertical ground search.
#include "game/picking.h"

#include <cmath>

#include "cars/car_dynamics.h"
#include "game/frame_render.h"
#include "platform/actor_utilities.h"
#include "platform/mouse_pointer.h"
#include "platform/shared_records.h"
#include "race/race_state.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

// Takes points from the frame of the actor being visited to the picking view, where the ray starts
// at the origin and runs along -z. Each search sets it anew and PickActorTree changes it on the
// way down, so a callback must not start another pick: the rest of the walk would go on with the
// wrong matrix.
br_matrix34 gPick_matrix;
// Set together with gGround_material by FindGroundHeight to the model of the surface it chose, or
// to null when its search hits nothing.
br_model* gGround_model = nullptr;
br_material* gGround_material = nullptr;

namespace {

constexpr float kTiny = 2.3841858e-7f;  // 2^-22
constexpr float kHuge = 3.4028235e38f;
constexpr float kTwo_pi = 6.2831853f;

float Dot(const br_vector3& a, const br_vector3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }

// Brings an infinite quotient back to the largest float, so dividing by a very small direction
// component still gives a finite limit.
float ClampHuge(float t) { return t > kHuge ? kHuge : (t < -kHuge ? -kHuge : t); }

// The camera's projection scale on the pick matrix.
void PostCameraScale(const br_actor* camera) {
    const br_camera* data = static_cast<const br_camera*>(camera->type_data);
    // BRender angles are 16 bits wide with 65536 to a full turn. A field of view of 16384, a right
    // angle, gives a = pi/4 and a cotangent of 1.
    float a = static_cast<float>(data->field_of_view) / 2.0f * kTwo_pi / 65536.0f;
    float cot = std::cos(a) / std::sin(a);
    float aspect = data->aspect != 0.0f ? data->aspect : 1.0f;
    // z keeps its scale, so the ray parameter remains the depth in the camera's own units.
    BrMatrix34PostScale(&gPick_matrix, cot / aspect, cot, 1.0f);
}

// Barycentric weights of p for vertices 1 and 2 of the triangle (a, b, c)
// in the plane that drops the normal's largest axis.
bool Barycentric(const br_vector3& n, const br_vector3& a, const br_vector3& b, const br_vector3& c,
                 const br_vector3& p, float* w1, float* w2) {
    // The face's projection is largest along the normal's largest component, so dropping that axis
    // keeps the determinant as far from zero as possible.
    int drop = 0;
    for (int i = 1; i < 3; i++) {
        if (std::fabs(n.v[i]) > std::fabs(n.v[drop])) {
            drop = i;
        }
    }
    // The two axes kept: dropping 0 leaves 1 and 2, dropping 1 leaves 0 and 2, dropping 2 leaves 0
    // and 1.
    int i = drop == 0 ? 1 : 0;
    int j = drop == 2 ? 1 : 2;
    float e1i = b.v[i] - a.v[i], e1j = b.v[j] - a.v[j];
    float e2i = c.v[i] - a.v[i], e2j = c.v[j] - a.v[j];
    float pi = p.v[i] - a.v[i], pj = p.v[j] - a.v[j];
    float det = e1i * e2j - e2i * e1j;
    // A triangle with next to no area has no usable weights; the caller skips it.
    if (std::fabs(det) < kTiny) {
        return false;
    }
    *w1 = (pi * e2j - e2i * pj) / det;
    *w2 = (e1i * pj - pi * e1j) / det;
    return true;
}

// Carries a search through the callbacks' user pointer. top is the height at which the ray starts,
// threshold the height that parts "above" from "below".
struct tGround_search {
    float top;
    float threshold;
    tGround_faces* out;
};

int GroundFace(br_model* model, br_material*, const br_vector3*, const br_vector3*, float t, int face, int, int,
               const br_vector3*, const br_vector2*, void* user) {
    tGround_search* search = static_cast<tGround_search*>(user);
    // The ray runs straight down, so a hit at depth t lies at height top - t. Starting at 15 with
    // the threshold just over 10, t = 3 is a surface at 12 and counts as above; t = 5 is one at 10
    // and counts as below.
    float h = search->top - t;
    if (h > search->threshold) {
        // Keeps the lowest surface above and the highest one below, the two nearest the point on
        // either side. With equal heights the first one found stays.
        if (h < search->out->above) {
            search->out->above = h;
            search->out->above_model = model;
            search->out->above_face = face;
        }
    } else if (h > search->out->below) {
        search->out->below = h;
        search->out->below_model = model;
        search->out->below_face = face;
    }
    // 0 lets the walk go on: the nearest surface is known only after every face on the ray was
    // seen.
    return 0;
}

int GroundModel(br_actor*, br_model* model, br_material* material, const br_vector3* origin,
                const br_vector3* direction, float entry, float exit, void* user) {
    PickModelFaces(model, material, origin, direction, entry, exit, GroundFace, user);
    return 0;
}

// best starts at -kHuge and only rises. One such record is shared by all the columns searched, so
// the result is the highest hit among them.
struct tHeight_search {
    float top;
    float best;
    br_model* model;
    br_material* material;
};

int HeightFace(br_model* model, br_material* material, const br_vector3*, const br_vector3*, float t, int, int, int,
               const br_vector3*, const br_vector2*, void* user) {
    tHeight_search* search = static_cast<tHeight_search*>(user);
    float h = search->top - t;
    if (h > search->best) {
        search->best = h;
        search->model = model;
        search->material = material;
    }
    return 0;
}

int HeightModel(br_actor*, br_model* model, br_material* material, const br_vector3* origin,
                const br_vector3* direction, float entry, float exit, void* user) {
    // Models named with '!' or '>' are not ground.
    if (model->identifier != nullptr && (model->identifier[0] == '!' || model->identifier[0] == '>')) {
        return 0;
    }
    PickModelFaces(model, material, origin, direction, entry, exit, HeightFace, user);
    return 0;
}

}  // namespace

// direction points backwards: the points tested are origin - t * direction. With origin 10,
// direction 1 and a box from 0 to 4 on one axis, t runs from 6 to 10. entry and exit must hold the
// allowed range on the way in, and are narrowed to the part inside the box.
int RayHitsBox(const br_vector3* origin, const br_vector3* direction, const br_bounds3* box, float* entry,
               float* exit) {
    float t_in = *entry, t_out = *exit;
    for (int i = 0; i < 3; i++) {
        float o = origin->v[i], d = direction->v[i];
        float lo = box->min.v[i], hi = box->max.v[i];
        if (d > kTiny) {
            t_in = std::fmax(t_in, ClampHuge((o - hi) / d));
            t_out = std::fmin(t_out, ClampHuge((o - lo) / d));
        } else if (d < -kTiny) {
            t_in = std::fmax(t_in, ClampHuge((o - lo) / d));
            t_out = std::fmin(t_out, ClampHuge((o - hi) / d));
        } else if (o < lo || o > hi) {
            return 0;
        }
    }
    *entry = t_in;
    *exit = t_out;
    return t_in <= t_out;
}

// Visits an actor and then its children, until a callback returns nonzero; that value is passed up
// and ends the walk. A model or material found on an actor is handed down to descendants that have
// none. BR_RSTYLE_NONE leaves out the whole subtree.
int PickActorTree(br_actor* actor, br_model* model, br_material* material, tPick_model_callback* callback, void* user) {
    if (actor->render_style == BR_RSTYLE_NONE) {
        return 0;
    }
    if (actor->model != nullptr) {
        model = actor->model;
    }
    if (actor->material != nullptr) {
        material = actor->material;
    }
    // Every way out after this point has to put the matrix back, because the actor's siblings are
    // placed relative to the parent's frame.
    br_matrix34 saved = gPick_matrix;
    br_matrix34 local;
    BrTransformToMatrix34(&local, &actor->t);
    BrMatrix34Pre(&gPick_matrix, &local);
    int result = 0;
    br_matrix34 inverse;
    // A transform that flattens space has no inverse and so no ray in the actor's frame; the
    // actor's own test is then skipped.
    const bool invertible = BrMatrix34Inverse(&inverse, &gPick_matrix) != 0.0f;
    // The last row of the inverse is the ray's start in the actor's frame, the third row the
    // view's +z axis there. The ray is not normalised, so t means the same depth in every actor,
    // whatever its scale, and hits on different models can be compared.
    br_vector3 origin = {{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]}};
    br_vector3 back = {{inverse.m[2][0], inverse.m[2][1], inverse.m[2][2]}};
    if (actor->type == BR_ACTOR_MODEL && model != nullptr && invertible) {
        float entry = 0.0f, exit = kHuge;
        // A miss skips only this model's faces. The children are still visited, since they may lie
        // outside their parent's box.
        if (RayHitsBox(&origin, &back, &model->bounds, &entry, &exit)) {
            br_vector3 forward = {{-back.v[0], -back.v[1], -back.v[2]}};
            result = callback(actor, model, material, &origin, &forward, entry, exit, user);
        }
    } else if ((actor->type == BR_ACTOR_BOUNDS || actor->type == BR_ACTOR_BOUNDS_CORRECT) && invertible) {
        float entry = 0.0f, exit = kHuge;
        // For a bounds actor the box stands for everything below it, so a miss prunes the subtree.
        if (!RayHitsBox(&origin, &back, static_cast<const br_bounds3*>(actor->type_data), &entry, &exit)) {
            gPick_matrix = saved;
            return 0;
        }
    }
    for (br_actor* child = actor->children; child != nullptr && result == 0; child = child->next) {
        result = PickActorTree(child, model, material, callback, user);
    }
    gPick_matrix = saved;
    return result;
}

// x and y are offsets from the centre of the view, y pointing down: at 0, 0 the ray is the
// camera's axis. The callback receives models, not faces; it can call PickModelFaces to go on to
// those.
int PickWorldAtScreenPoint(br_actor* root, br_actor* camera, const br_pixelmap* view, int x, int y,
                           tPick_model_callback* callback, void* user) {
    br_matrix34 to_root;
    BrMatrix34Identity(&to_root);
    if (camera != root) {
        BrActorToActorMatrix34(&to_root, camera, root);
    }
    // A matrix without an inverse or a view of no size gives 0, the same result as a walk no
    // callback stopped.
    if (BrMatrix34Inverse(&gPick_matrix, &to_root) == 0.0f || view->width == 0 || view->height == 0) {
        return 0;
    }
    PostCameraScale(camera);
    // The shear turns the line of sight through the pixel onto the z axis, so the walk needs to
    // handle just one ray. In a view 640 wide, x = 160 gives 0.5, halfway from the centre to the
    // right edge.
    BrMatrix34PostShearZ(&gPick_matrix, 2.0f * static_cast<float>(x) / view->width,
                         -2.0f * static_cast<float>(y) / view->height);
    return PickActorTree(root, nullptr, BrMaterialDefault(), callback, user);
}

// Tests the prepared faces one by one and reports hits in storage order, not by distance. A
// callback that wants the nearest hit has to compare t itself and return 0 until all were seen.
int PickModelFaces(br_model* model, br_material* material, const br_vector3* origin, const br_vector3* direction,
                   float entry, float exit, tPick_face_callback* callback, void* user) {
    if (model == nullptr || model->prepared == nullptr) {
        return 0;
    }
    // A little slack, so that rounding does not lose a face lying exactly on the side of the
    // bounding box.
    float t_min = entry - 0.001f, t_max = exit + 0.001f;
    const br_prepared_model* prepared = model->prepared;
    for (br_uint32 g = 0; g < prepared->ngroups; g++) {
        const br_prep_group& group = prepared->groups[g];
        br_material* m = group.material != nullptr ? group.material : material;
        bool two_sided = m != nullptr && (m->flags & (BR_MATF_ALWAYS_VISIBLE | BR_MATF_TWO_SIDED));
        for (br_uint32 f = 0; f < group.nfaces; f++) {
            const br_prep_face& face = group.faces[f];
            float u = Dot(face.n, *direction);
            // Nearly parallel to the ray, or turned away from it. Faces seen from behind count
            // only when the material is visible from both sides.
            if (std::fabs(u) < kTiny || (u > 0.0f && !two_sided)) {
                continue;
            }
            float n = Dot(face.n, *origin) - face.d;
            // The division below would overflow. For |u| of 1 or more it cannot grow the value, so
            // the product is formed only for smaller ones.
            if (std::fabs(u) < 1.0f && std::fabs(n) > std::fabs(u) * kHuge) {
                continue;
            }
            // The plane is the set of points whose dot product with the normal is d. With normal
            // (0, 1, 0), d = 2, origin height 10 and a ray straight down, u = -1, n = 8 and t = 8,
            // a hit at height 2.
            float t = -n / u;
            if (t < t_min || t > t_max) {
                continue;
            }
            br_vector3 hit;
            for (int i = 0; i < 3; i++) {
                hit.v[i] = origin->v[i] + t * direction->v[i];
            }
            const br_prep_vertex& v0 = group.vertices[face.vertices[0]];
            const br_prep_vertex& v1 = group.vertices[face.vertices[1]];
            const br_prep_vertex& v2 = group.vertices[face.vertices[2]];
            float w1, w2;
            // Points on an edge count as inside, so a ray through an edge shared by two faces can
            // report both.
            if (!Barycentric(face.n, v0.p, v1.p, v2.p, hit, &w1, &w2) || w1 < 0.0f || w2 < 0.0f || w1 + w2 > 1.0f) {
                continue;
            }
            float w0 = 1.0f - w1 - w2;
            br_vector2 map = {{w1 * v1.map.v[0] + w2 * v2.map.v[0] + w0 * v0.map.v[0],
                               w1 * v1.map.v[1] + w2 * v2.map.v[1] + w0 * v0.map.v[1]}};
            int edge, vertex;
            if (w2 < w1) {
                edge = w1 >= 1.0f - 2.0f * w2 ? 1 : 2;
                vertex = w1 > 0.5f - 0.5f * w2 ? 2 : 0;
            } else {
                edge = w1 >= 0.5f - 0.5f * w2 ? 1 : 0;
                vertex = w1 > 1.0f - 2.0f * w2 ? 1 : 0;
            }
            if (callback(model, m, origin, direction, t, face.source, edge, vertex, &hit, &map, user)) {
                return 1;
            }
        }
    }
    return 0;
}

// Finds the nearest surfaces above and below the point on its vertical, starting offset above it;
// higher ones are not seen. It relies on gPick_camera looking straight down, and leaves that
// camera moved to the start of the ray. 30000 and -30000 with null models and face -1 mean that
// nothing was found.
void FindGroundFace(const br_vector3* point, br_actor* root, float offset, tGround_faces* out) {
    *out = tGround_faces{30000.0f, -30000.0f, nullptr, nullptr, -1, -1};
    if (gPick_camera == nullptr || root == nullptr) {
        return;
    }
    br_matrix34* place = &gPick_camera->t.t.mat;
    place->m[3][0] = point->v[0];
    place->m[3][1] = point->v[1] + offset;
    place->m[3][2] = point->v[2];
    if (BrMatrix34Inverse(&gPick_matrix, place) == 0.0f) {
        return;
    }
    PostCameraScale(gPick_camera);
    // The small addition puts a surface at the point's own height, give or take rounding, on the
    // "below" side.
    tGround_search search = {point->v[1] + offset, point->v[1] + 1.1920929e-5f, out};
    PickActorTree(root, nullptr, BrMaterialDefault(), GroundModel, &search);
}

// Returning 1 only says that a track was there to search. Whether a surface was found must be read
// from above and below, which otherwise keep 30000 and -30000.
int FindGroundFace(const br_vector3* point, br_scalar range, br_scalar* above, br_scalar* below) {
    *above = 30000.0f;
    *below = -30000.0f;
    if (gTrack_actor == nullptr) {
        return 0;
    }
    tGround_faces found;
    FindGroundFace(point, gTrack_actor, range, &found);
    *above = found.above;
    *below = found.below;
    return 1;
}

void FaceActorToCamera(br_actor* actor, const br_matrix34* camera_to_world, int axis) {
    br_vector3 position;
    ActorPositionInWorld(&position, actor);
    br_vector3 d = {{camera_to_world->m[3][0] - position.v[0], camera_to_world->m[3][1] - position.v[1],
                     camera_to_world->m[3][2] - position.v[2]}};
    br_vector3 a = {{0, 0, 0}};
    a.v[axis] = 1.0f;
    br_vector3 n;
    // At right angles both to the line towards the camera and to the kept axis.
    BrVector3Cross(&n, &d, &a);
    float length = BrVector3Length(&n);
    // The camera lies on the axis through the actor, so the cross product vanishes and cannot be
    // divided by its length; the x axis takes its place.
    if (length <= kTiny) {
        n = br_vector3{{1, 0, 0}};
    } else {
        for (float& c : n.v) {
            c /= length;
        }
    }
    br_vector3 m;
    // The direction towards the camera with its part along the kept axis removed. For axis 1 and d
    // = (3, 7, 4), n is (-0.8, 0, 0.6) and m is (0.6, 0, 0.8): the height difference 7 has no
    // influence.
    BrVector3Cross(&m, &a, &n);
    const br_vector3* columns[3][3] = {{&a, &n, &m}, {&n, &a, &m}, {&n, &m, &a}};
    br_matrix34 turn;
    BrMatrix34Identity(&turn);
    for (int c = 0; c < 3; c++) {
        for (int r = 0; r < 3; r++) {
            turn.m[r][c] = columns[axis][c]->v[r];
        }
    }
    for (int c = 0; c < 3; c++) {
        turn.m[3][c] = 0.0f;
    }
    // Multiplied in front, so the turn acts before the matrix already there: the actor keeps its
    // position, and its earlier rotation still applies.
    BrMatrix34Pre(&actor->t.t.mat, &turn);
}

// Height of the highest ground on the vertical below the point, or -kHuge if there is none. The
// ray starts at the point itself, so ground higher up is not found. The pick camera is left at the
// point.
float FindGroundHeight(const br_vector3* point) {
    tHeight_search search = {point->v[1], -kHuge, nullptr, nullptr};
    tTrack_spec* track = &gTrack_spec;
    if (gPick_camera == nullptr || track->columns == nullptr) {
        gGround_material = nullptr;
        return search.best;
    }
    int cx, cz;
    XZToColumnXZ(&cx, &cz, point->v[0], point->v[2], track);
    br_matrix34* place = &gPick_camera->t.t.mat;
    place->m[3][0] = point->v[0];
    place->m[3][1] = point->v[1];
    place->m[3][2] = point->v[2];
    // The neighbouring columns are searched too, so a model reaching over its column's border is
    // still found. At the edge of the grid the missing neighbours are skipped.
    for (int z = cz - 1; z <= cz + 1; z++) {
        for (int x = cx - 1; x <= cx + 1; x++) {
            if (x < 0 || z < 0 || x >= track->columns_x || z >= track->columns_z) {
                continue;
            }
            br_actor* column = track->columns[z][x].column_actor;
            if (column == nullptr) {
                continue;
            }
            // From the column's parent frame into the pick camera's; the walk
            // adds the column actor's own transform.
            br_matrix34 parent_to_world, world_to_parent, camera_to_parent;
            BrMatrix34Identity(&parent_to_world);
            if (column->parent != nullptr && gRoot_actor != nullptr) {
                BrActorToActorMatrix34(&parent_to_world, column->parent, gRoot_actor);
            }
            if (BrMatrix34Inverse(&world_to_parent, &parent_to_world) == 0.0f) {
                continue;
            }
            BrMatrix34Mul(&camera_to_parent, place, &world_to_parent);
            if (BrMatrix34Inverse(&gPick_matrix, &camera_to_parent) == 0.0f) {
                continue;
            }
            PostCameraScale(gPick_camera);
            // The height stays a world height in every column: t is measured in the pick camera's
            // frame, and top is the point's world height.
            PickActorTree(column, nullptr, BrMaterialDefault(), HeightModel, &search);
        }
    }
    gGround_model = search.model;
    gGround_material = search.material;
    return search.best;
}

// For a point slightly below the surface, where the ray would start under the ground. With ground
// at 5.0 and nothing beneath, a point at 4.5 misses at 4.5, 4.7 and 4.9 and finds it from 5.1.
float FindGroundHeightNear(const br_vector3* point) {
    br_vector3 probe = *point;
    float height = FindGroundHeight(&probe);
    // Any height under -100 counts as no ground. At most ten steps of 0.2 raise the probe by 2 in
    // all; if that fails too, the last result is returned. The globals set by FindGroundHeight
    // belong to the last probe.
    for (int i = 0; i < 10 && height < -100.0f; i++) {
        probe.v[1] += 0.2f;
        height = FindGroundHeight(&probe);
    }
    return height;
}
