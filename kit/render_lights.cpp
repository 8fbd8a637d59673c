// The renderer's lights and user clip planes: the enabled ones taken into
// the camera's frame as a scene begins, and vertices lit by them.
#include <cmath>
#include <cstring>

#include "kit/actor.h"
#include "kit/maths.h"
#include "kit/render_internal.h"

namespace render_scene {

// Brings the enabled lights and clip planes into view space for a scene, replacing what it held
// before. TakeLights sums ambient lights into one colour and lists the others; TakeClipPlanes
// fills the user plane slots. Both place actors relative to the scene's camera, so that must be
// set first. Entries that are null, of another actor type or without type data are skipped.
void TakeLights(Scene& sc) {
    sc.light_list.clear();
    float ambient[3] = {0, 0, 0};
    bool any_ambient = false;
    br_uint32 n = BrLightEnabledCount();
    for (br_uint32 i = 0; i < n; ++i) {
        br_actor* a = BrLightEnabled(i);
        if (!a || a->type != BR_ACTOR_LIGHT || !a->type_data) continue;
        const br_light* l = static_cast<const br_light*>(a->type_data);
        float col[3] = {BR_RED(l->colour) / 255.0f, BR_GRN(l->colour) / 255.0f, BR_BLU(l->colour) / 255.0f};
        int kind = l->type & BR_LIGHT_TYPE;
        if (kind == BR_LIGHT_AMBIENT) {
            for (int c = 0; c < 3; ++c) ambient[c] += col[c];
            any_ambient = true;
            continue;
        }
        br_matrix34 m;
        // A view light's own transform already places it in view space; the others go through the
        // hierarchy to the camera.
        if (l->type & BR_LIGHT_VIEW)
            BrTransformToMatrix34(&m, &a->t);
        else
            BrActorToActorMatrix34(&m, a, sc.camera);
        Light li;
        std::memset(&li, 0, sizeof li);
        li.kind = kind;
        for (int c = 0; c < 3; ++c) {
            li.colour[c] = col[c];
            li.pos[c] = m.m[3][c];
        }
        float z[3] = {m.m[2][0], m.m[2][1], m.m[2][2]};
        float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
        // Negated so that a NaN length also takes the fallback axis (0, 0, 1).
        if (!(zl > 1e-20f)) {
            z[0] = z[1] = 0.0f;
            z[2] = zl = 1.0f;
        }
        // Direct lights shine along -z: towards the light is +z. Spots shine along -z.
        float sign = kind == BR_LIGHT_DIRECT ? 1.0f : -1.0f;
        for (int c = 0; c < 3; ++c) li.dir[c] = sign * z[c] / zl;
        li.att_c = l->attenuation_c;
        li.att_l = l->attenuation_l;
        li.att_q = l->attenuation_q;
        li.cos_outer = std::cos(BrAngleToRadian(l->cone_outer));
        li.cos_inner = std::cos(BrAngleToRadian(l->cone_inner));
        li.falloff = (l->type & BR_LIGHT_LINEAR_FALLOFF) != 0;
        li.radius_inner = l->radius_inner;
        li.radius_outer = l->radius_outer;
        bool finite = true;
        for (float f : {li.pos[0], li.pos[1], li.pos[2], li.dir[0], li.dir[1], li.dir[2], li.att_c, li.att_l, li.att_q})
            finite = finite && std::isfinite(f);
        if (finite) sc.light_list.push_back(li);
    }
    // Taken once the list has stopped growing, as push_back can move its storage.
    sc.lights = sc.light_list.data();
    sc.nlights = (int)sc.light_list.size();
    // With no ambient light the term is full, 1.0. Sums are not clamped here: two white ones give
    // 2.0.
    for (int c = 0; c < 3; ++c) sc.ambient[c] = any_ambient ? ambient[c] : 1.0f;
}

void TakeClipPlanes(Scene& sc) {
    sc.user_count = 0;
    br_uint32 n = BrClipPlaneEnabledCount();
    for (br_uint32 i = 0; i < n && sc.user_count < kBr_raster_user_planes; ++i) {
        br_actor* a = BrClipPlaneEnabled(i);
        if (!a || a->type != BR_ACTOR_CLIP_PLANE || !a->type_data) continue;
        const br_vector4* p = static_cast<const br_vector4*>(a->type_data);
        br_matrix34 m, q;
        BrActorToActorMatrix34(&m, a, sc.camera);
        if (BrMatrix34Inverse(&q, &m) == 0.0f) continue;
        // For n = (0, 0, 1), d = 0 on an actor moved to z = -5, Q.t is (0, 0, 5), so d' is 5 and a
        // view point at z = -5 gives 0.
        float* out = sc.user[sc.user_count];
        // In view space: n' = Q3x3 n, d' = d + Q.t . n
        for (int k = 0; k < 3; ++k) out[k] = q.m[k][0] * p->v[0] + q.m[k][1] * p->v[1] + q.m[k][2] * p->v[2];
        out[3] = p->v[3] + q.m[3][0] * p->v[0] + q.m[3][1] * p->v[1] + q.m[3][2] * p->v[2];
        // Only a finite plane advances the count; a rejected one's slot is overwritten by the
        // next.
        if (std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]) && std::isfinite(out[3]))
            ++sc.user_count;
    }
}

}  // namespace render_scene
