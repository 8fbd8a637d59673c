// The renderer's actor tree walk: placements down the tree, render styles,
// inherited models and materials, bounds pruning, custom model hooks, loose
// draws counted, and what a tree would draw.
#include "kit/actor.h"
#include "kit/kit_internal.h"
#include "kit/material.h"
#include "kit/render.h"
#include "kit/render_internal.h"

using namespace render_scene;

namespace {

// Depth 0 is the root handed in, so 513 levels are walked at most. RenderActor silently leaves out
// what lies deeper, while the two query walks give the cautious answer there: not opaque, and yes,
// it draws.
const int kMaxTreeDepth = 512;

// Nothing resets this count, so a caller compares two readings.
br_uint32 gLoose_draws;
bool gStop_at_loose;  // loose draws stop the drawing

}  // namespace

namespace render_scene {

// Points at a context on RenderActor's stack while that actor's model is drawn, so the pointer
// must not be kept past the draw.
br_render_context* gCurrent_context;
bool gStopped;

// Counts the draw first, then says whether it may go ahead. With stopping on, even the first loose
// draw is counted but refused, and later ones are refused too until BrRenderStopAtLoose clears
// gStopped.
bool LooseDrawMade() {
    ++gLoose_draws;
    if (gStop_at_loose) gStopped = true;
    return !gStopped;
}

}  // namespace render_scene

namespace {

// mv already takes the actor's own space to view space. Model, material and style are passed by
// value, so what an actor sets reaches its descendants but not its siblings.
void RenderActor(Scene& sc, br_actor* a, const br_matrix34& mv, br_model* model, br_material* material, br_uint8 style,
                 int depth) {
    if (!a || depth > kMaxTreeDepth || a->render_style == BR_RSTYLE_NONE) return;
    if (a->render_style != BR_RSTYLE_DEFAULT && a->render_style <= BR_RSTYLE_MAX) style = a->render_style;
    if (a->model) model = a->model;
    if (a->material) material = a->material;
    if (a->type == BR_ACTOR_MODEL && model) {
        // A box off the screen skips this model only. The children are still walked, since they
        // may lie outside the parent's box.
        int on = BoxOnScreen(sc, model->bounds, mv);
        if (on != 0) {
            br_render_context ctx;
            ctx.model_to_view = mv;
            ctx.view_to_screen = sc.view_to_screen;
            ctx.actor = a;
            ctx.model = model;
            ctx.material = material;
            ctx.style = style;
            ctx.on_screen = on;
            ctx.scene = &sc;
            // Kept so that a walk started within this draw gives the outer context back when it
            // ends.
            br_render_context* previous = gCurrent_context;
            gCurrent_context = &ctx;
            // The hook runs only when both the pointer and the flag are set; with either one alone
            // the model is drawn the ordinary way.
            if (model->custom && (model->flags & BR_MODF_CUSTOM)) {
                if (LooseDrawMade()) {
                    KitRenderSettle();
                    NoteDepthWrites(sc, nullptr);
                    model->custom(a, model, material, &ctx, style, on);
                }
            } else
                DrawModel(sc, &ctx, model, material, style);
            gCurrent_context = previous;
        }
    } else if ((a->type == BR_ACTOR_BOUNDS || a->type == BR_ACTOR_BOUNDS_CORRECT) && a->type_data) {
        // Unlike a model's box, a bounds actor off the screen prunes everything below it.
        if (BoxOnScreen(sc, *static_cast<const br_bounds3*>(a->type_data), mv) == 0) return;
    }
    for (br_actor* child = a->children; child; child = child->next) {
        br_matrix34 m;
        if (child->t.type == BR_TRANSFORM_IDENTITY) {
            m = mv;
        } else {
            br_matrix34 t;
            BrTransformToMatrix34(&t, &child->t);
            // The child's transform applies first, then the parent's: a child at x 2 under a
            // parent at x 5 ends at x 7 before the view transform.
            BrMatrix34Mul(&m, &t, &mv);
        }
        RenderActor(sc, child, m, model, material, style, depth + 1);
    }
}

}  // namespace

void BrSceneRenderTree(br_actor* tree) {
    Scene& sc = gScene;
    if (!sc.active || !sc.valid || !tree) return;
    const float previous_bias = sc.vp.bias;
    sc.vp.bias = gDepth_bias;  // the value in effect as the tree is handed over
    br_matrix34 to_world, mv;
    // RenderActor applies only the children's transforms, so the root's placement has to be in
    // to_world beforehand. Models and materials set on actors above the tree are not picked up.
    if (tree == sc.world)
        BrMatrix34Identity(&to_world);
    else
        BrActorToActorMatrix34(&to_world, tree, sc.world);
    BrMatrix34Mul(&mv, &to_world, &sc.world_to_view);
    RenderActor(sc, tree, mv, nullptr, nullptr, BR_RSTYLE_FACES, 0);
    sc.vp.bias = previous_bias;
}

br_uint32 BrRenderLooseDrawCount(void) { return gLoose_draws; }

void BrRenderStopAtLoose(br_boolean on) {
    gStop_at_loose = on != 0;
    // Cleared whichever way the switch goes, so turning it on again rearms the stop.
    gStopped = false;
}

namespace {

// Whether the material draws opaque, depth-tested faces by itself.
bool MaterialOpaque(const br_material* m) {
    if (!m || m->opacity < 255 || (m->flags & (BR_MATF_FORCE_FRONT | BR_MATF_CUSTOM))) return false;
    if (m->extra_prim) {
        // The list ends at BRT_NONE or after 64 entries. Opacity is 16.16 fixed point and its
        // fraction is dropped: 0x00FE8000 gives 254 and fails, 0x00FF0000 gives 255 and passes.
        for (int i = 0; i < 64 && m->extra_prim[i].t != BRT_NONE; ++i)
            if (m->extra_prim[i].t == BRT_OPACITY_X && (m->extra_prim[i].v >> 16) < 255) return false;
    }
    return true;
}

// The same for a tree drawn with the model and material it inherits.
bool TreeOpaque(const br_actor* a, const br_model* model, const br_material* material, int depth) {
    if (depth > kMaxTreeDepth) return false;
    // A hidden subtree draws nothing, so it cannot spoil the answer.
    if (a->render_style == BR_RSTYLE_NONE) return true;
    if (a->render_style != BR_RSTYLE_DEFAULT && a->render_style != BR_RSTYLE_FACES) return false;
    if (a->model) model = a->model;
    if (a->material) material = a->material;
    if (a->type == BR_ACTOR_MODEL && model) {
        // The custom flag alone is enough to refuse, even without a hook, because the answer rests
        // on the prepared groups.
        if ((model->flags & BR_MODF_CUSTOM) || !model->prepared) return false;
        const br_prepared_model* prep = model->prepared;
        // A group's own material comes first, then the inherited one, then the default. A single
        // group that is not opaque decides for the whole tree.
        for (br_uint32 g = 0; g < prep->ngroups; ++g)
            if (!MaterialOpaque(prep->groups[g].material ? prep->groups[g].material
                                : material               ? material
                                                         : BrMaterialDefault()))
                return false;
    }
    for (const br_actor* child = a->children; child; child = child->next)
        if (!TreeOpaque(child, model, material, depth + 1)) return false;
    return true;
}

// Whether drawing the tree, as RenderActor walks it, reaches a model (or
// goes deeper than it would look).
bool TreeDraws(const br_actor* a, const br_model* model, int depth) {
    if (depth > kMaxTreeDepth) return true;
    if (a->render_style == BR_RSTYLE_NONE) return false;
    if (a->model) model = a->model;
    // Bounds and screen position are not tested, so a yes does not promise visible pixels.
    if (a->type == BR_ACTOR_MODEL && model) return true;
    for (const br_actor* child = a->children; child; child = child->next)
        if (TreeDraws(child, model, depth + 1)) return true;
    return false;
}

}  // namespace

br_boolean BrActorTreeDraws(const br_actor* tree) { return tree && TreeDraws(tree, nullptr, 0); }

// Outside an active, valid scene with a depth target the answer is no, however opaque the
// materials are.
br_boolean BrActorTreeOpaque(const br_actor* tree) {
    const Scene& sc = gScene;
    return tree && sc.active && sc.valid && sc.target.depth && !sc.behind && TreeOpaque(tree, nullptr, nullptr, 0);
}
