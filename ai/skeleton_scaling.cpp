// Scaling every figure: the models of chosen bones, their joint points,
// the simple bodies' masses and, when asked, the bone actors' heights
// above the ground.
#include <set>

#include "ai/skeleton_internal.h"
#include "physics/prax.h"
#include "race/race_events.h"

using namespace skeleton;

namespace {

// The scale vector through a bone's scaling triple (no triple: as given).
br_vector3 BoneScale(const tBoner_bone& bone, const br_vector3& scale) {
    if (bone.remap == nullptr) {
        return scale;
    }
    br_vector3 out;
    for (int i = 0; i < 3; i++) {
        // The remainder folds values three apart onto one component, so 1 and 4 both pick y. A
        // size has no sign to lose.
        out.v[i] = scale.v[bone.remap->scale_axes[i] % 3];
    }
    return out;
}

// Here -1 chooses every bone, -2 the form's default one, and other values a single index.
bool Chosen(const tBoner_form* form, int bone, int which) {
    if (which == -1) {
        return true;
    }
    if (which == -2) {
        return bone == form->values[kBoner_default_scale_bone];
    }
    return bone == which;
}

void Scale(br_vector3* v, const br_vector3& s) {
    for (int i = 0; i < 3; i++) {
        v->v[i] *= s.v[i];
    }
}

}  // namespace

void ScaleAllBoners(int bone, const br_vector3* scale, int flag) {
    // Personalities can share a model, and scaling it twice would square the factor.
    std::set<br_model*> scaled;
    for (tBoner_personality* personality : gBoner_personalities) {
        if (personality == nullptr) {
            continue;
        }
        const tBoner_form* form = personality->form;
        for (int b = 0; b < form->bone_count; b++) {
            if (!Chosen(form, b, bone)) {
                continue;
            }
            br_vector3 s = BoneScale(form->bones[b], *scale);
            tBoner_part* part = &personality->parts[b];
            for (br_model* model : part->models) {
                // The insertion fails for a model already scaled in this call.
                if (model == nullptr || !scaled.insert(model).second) {
                    continue;
                }
                for (int v = 0; v < model->nvertices; v++) {
                    Scale(&model->vertices[v].p, s);
                }
                // The prepared model data must be rebuilt after its vertices change.
                BrModelUpdate(model, BR_MODU_ALL);
            }
            // Joint points belong to the personality, so they are scaled even when the model was
            // already done.
            Scale(&part->own_joint_point, s);
            int parent = form->bones[b].parent;
            // This point lies in the parent's axes and so takes the parent's triple. The root has
            // no parent and uses its own.
            Scale(&part->parent_joint_point, parent >= 0 ? BoneScale(form->bones[parent], *scale) : s);
            if (part->joint != nullptr) {
                // The joint holds copies of both points, which would otherwise keep the old size.
                part->joint->body_point = part->own_joint_point;
                part->joint->parent_point = part->parent_joint_point;
            }
        }
    }
    for (tBoner_form* form : gBoner_forms) {
        if (form == nullptr) {
            continue;
        }
        for (int s = 0; s < form->simple_body_count; s++) {
            // Mass follows volume: a scale of (2, 2, 2) makes it eight times as large.
            form->simple_bodies[s].body->mass *= scale->v[0] * scale->v[1] * scale->v[2];
        }
        if (!flag) {
            continue;
        }
        for (int s = 0; s < form->actor_set_count; s++) {
            if (!form->actor_sets[s].in_use) {
                continue;
            }
            for (int b = 0; b < form->bone_count; b++) {
                br_matrix34* m = &form->actor_sets[s].actors[b]->t.t.mat;
                br_vector3 at = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
                br_scalar ground = gRace_events.find_ground_height_near(&at);
                // A height of -100 or less leaves the actor where it is.
                if (ground > -100.0f) {
                    // Scales only the height above ground: ground 2, height 5 and scale 1.5 give 2
                    // + 3 * 1.5 = 6.5.
                    m->m[3][1] = ground + (m->m[3][1] - ground) * scale->v[0];
                }
            }
        }
    }
}
