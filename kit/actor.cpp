// Actors, cameras, lights and clip planes.
#include "kit/actor.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kit/diag.h"
#include "kit/kit_internal.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"

namespace {

// Builds and edits the actor tree, answers questions about it (matrices, bounds, searches, counts)
// and holds the enabled lights, the enabled clip planes and the environment root. Tree edits go
// through Unlink and SetDepths, so sibling links, parent pointers and depths change together.
// BrActorFree takes each actor out of the file-level lists before releasing it, which keeps those
// pointers from dangling. Queries climb the parent pointers or walk the children with an explicit
// stack; the path search recurses instead.
br_actor* gLights[BR_MAX_LIGHTS];
// Entries 0 to count - 1 are set and the rest are null, because Forget closes gaps and clears the
// slot it frees.
br_uint32 gLight_count;
br_actor* gClip_planes[BR_MAX_CLIP_PLANES];
br_uint32 gClip_plane_count;
// Not owned. KitForgetEnabled resets it when the actor it points at is freed.
br_actor* gEnvironment;

// Gives a the stated depth and its descendants their parent's plus one. An actor is stamped before
// it is pushed, so x->depth is already right when its children are reached.
void SetDepths(br_actor* a, br_uint16 depth) {
    // Iterative walk of a's subtree.
    std::vector<br_actor*> stack{a};
    a->depth = depth;
    while (!stack.empty()) {
        br_actor* x = stack.back();
        stack.pop_back();
        for (br_actor* c = x->children; c; c = c->next) {
            c->depth = (br_uint16)(x->depth + 1);
            stack.push_back(c);
        }
    }
}

// Takes a out of its sibling list without searching. prev points at whichever pointer refers to a,
// the parent's children or the previous sibling's next, so the head of the list needs no case of
// its own. Depths are left as they were; BrActorAdd and BrActorRemove set them afterwards.
void Unlink(br_actor* a) {
    if (!a->parent) return;
    *a->prev = a->next;
    // The next sibling takes over a's back pointer; otherwise its own unlinking would later write
    // into a.
    if (a->next) a->next->prev = a->prev;
    a->next = nullptr;
    a->prev = nullptr;
    a->parent = nullptr;
}

// A camera or light with the kit's defaults, owned by parent (or by nobody).
br_camera* NewCamera(void* parent) {
    br_camera* c = static_cast<br_camera*>(BrResAllocate(parent, sizeof(br_camera), BR_MEMORY_CAMERA));
    if (c) {
        c->type = BR_CAMERA_PERSPECTIVE;
        c->field_of_view = BR_ANGLE_DEG(45);
        c->hither_z = 1.0f;
        c->yon_z = 10.0f;
        c->aspect = 1.0f;
        c->width = c->height = 1.0f;
    }
    return c;
}

br_light* NewLight(void* parent) {
    br_light* l = static_cast<br_light*>(BrResAllocate(parent, sizeof(br_light), BR_MEMORY_LIGHT));
    if (l) {
        l->type = BR_LIGHT_DIRECT;
        l->colour = BR_COLOUR_RGB(255, 255, 255);
        l->attenuation_c = 1.0f;
        l->cone_outer = BR_ANGLE_DEG(15);
        l->cone_inner = BR_ANGLE_DEG(10);
    }
    return l;
}

// The data is allocated with a as its resource parent, and the datafile reader tests that link
// before it frees a default it replaces. Null means either a type without data or a failed
// allocation.
void* DefaultTypeData(br_actor* a) {
    switch (a->type) {
    case BR_ACTOR_CAMERA: return NewCamera(a);
    case BR_ACTOR_LIGHT: return NewLight(a);
    case BR_ACTOR_BOUNDS:
    case BR_ACTOR_BOUNDS_CORRECT: return BrResAllocate(a, sizeof(br_bounds3), BR_MEMORY_BOUNDS);
    case BR_ACTOR_CLIP_PLANE: {
        br_vector4* p = static_cast<br_vector4*>(BrResAllocate(a, sizeof(br_vector4), BR_MEMORY_CLIP_PLANE));
        // Keeps the half space z >= 0 of the actor's frame, as 0x + 0y + 1z + 0 >= 0.
        if (p) BrVector4Set(p, 0, 0, 1, 0);
        return p;
    }
    default: return nullptr;
    }
}

// Compares the dot products of the three axis rows with the identity, within 1e-4. A row stretched
// to length 2 gives 4 with itself and fails. The translation row is not looked at, and a mirror
// image passes because it keeps lengths.
bool Rigid(const br_matrix34& m) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            br_scalar d = m.m[i][0] * m.m[j][0] + m.m[i][1] * m.m[j][1] + m.m[i][2] * m.m[j][2];
            if (std::fabs(d - (i == j ? 1.0f : 0.0f)) > 1e-4f) return false;
        }
    return true;
}

// Matrix from a's frame up to (not including) the frame of `stop`
// (null: the world above a's root, the root's own transform included).
br_matrix34 UpTo(const br_actor* a, const br_actor* stop, bool* general) {
    br_matrix34 m;
    BrMatrix34Identity(&m);
    // Transforms are appended going up, so a point passes through a's own transform first and the
    // outermost last.
    for (const br_actor* x = a; x && x != stop; x = x->parent) {
        if (x->t.type == BR_TRANSFORM_IDENTITY) continue;
        // Plain matrices may stretch or shear, while the other types count as length preserving.
        // The flag is set here but not cleared, so the caller must start it at false.
        if (x->t.type == BR_TRANSFORM_MATRIX34) *general = true;
        BrMatrix34PostTransform(&m, &x->t);
    }
    return m;
}

const br_actor* Root(const br_actor* a) {
    while (a && a->parent) a = a->parent;
    return a;
}

bool IsAncestorOrSelf(const br_actor* anc, const br_actor* a) {
    for (; a; a = a->parent)
        if (a == anc) return true;
    return false;
}

// Adds an actor of the given type to an enabled list once.
void Remember(br_actor** list, br_uint32* count, br_uint32 capacity, br_actor* a, int type, const char* what) {
    if (!a || a->type != type) return;
    // The search comes before the capacity check, so enabling a listed actor again gives no
    // warning even when the list is full.
    for (br_uint32 i = 0; i < *count; i++)
        if (list[i] == a) return;
    if (*count >= capacity) {
        BrWarning("Too many enabled %s (%u)", what, static_cast<unsigned>(capacity));
        return;
    }
    list[(*count)++] = a;
}

// Later entries move down one place, which keeps the order of enabling: {p, q, r} without q
// becomes {p, r, null} with a count of 2. An actor that is not listed changes nothing.
void Forget(br_actor** list, br_uint32* count, br_actor* a) {
    for (br_uint32 i = 0; i < *count; i++)
        if (list[i] == a) {
            for (br_uint32 j = i + 1; j < *count; j++) list[j - 1] = list[j];
            list[--*count] = nullptr;
            return;
        }
}

// Returns false for an empty box, so that BrActorToBounds does not take it for something with
// extent.
bool AddBounds(br_bounds3* acc, const br_bounds3& b, const br_matrix34& m) {
    if (BrBoundsIsEmpty(&b)) return false;
    br_bounds3 t;
    BrBoundsTransform(&t, &b, &m);
    BrBoundsAddPoint(acc, &t.min);
    BrBoundsAddPoint(acc, &t.max);
    return true;
}

}  // namespace

// Forgets the enabled actors without touching them; gEnvironment keeps its value.
void KitClearEnabledLists() {
    std::memset(gLights, 0, sizeof gLights);
    std::memset(gClip_planes, 0, sizeof gClip_planes);
    gLight_count = gClip_plane_count = 0;
}

void KitForgetEnabled(br_actor* actor) {
    Forget(gLights, &gLight_count, actor);
    Forget(gClip_planes, &gClip_plane_count, actor);
    if (gEnvironment == actor) gEnvironment = nullptr;
}

br_actor* BrActorAllocate(br_uint8 type, void* type_data) {
    if (type > BR_ACTOR_MAX) return nullptr;
    br_actor* a = static_cast<br_actor*>(BrResAllocate(nullptr, sizeof(br_actor), BR_MEMORY_ACTOR));
    if (!a) return nullptr;
    a->type = type;
    a->render_style = BR_RSTYLE_DEFAULT;
    // UpTo skips an IDENTITY transform, so the type is MATRIX34 to let later edits of the matrix
    // take effect.
    a->t.type = BR_TRANSFORM_MATRIX34;
    BrMatrix34Identity(&a->t.t.mat);
    // Type data from the caller is stored as the pointer it is, with no resource parent set here.
    a->type_data = type_data ? type_data : DefaultTypeData(a);
    return a;
}

void BrActorFree(br_actor* actor) {
    if (!actor) return;
    // Must come first, or the parent's child list would keep a pointer to a freed actor.
    Unlink(actor);
    // Free the subtree bottom up without recursion.
    std::vector<br_actor*> order{actor};
    // The vector grows while it is read, hence the index instead of an iterator. Parents land
    // before their children: root with children a and b, and a1 under a, gives root, a, b, a1.
    for (size_t i = 0; i < order.size(); i++)
        for (br_actor* c = order[i]->children; c; c = c->next) order.push_back(c);
    // Going backwards frees children before their parents.
    for (size_t i = order.size(); i-- > 0;) {
        KitForgetEnabled(order[i]);
        BrResFree(order[i]);
    }
}

br_actor* BrActorAdd(br_actor* parent, br_actor* child) {
    if (!parent || !child) return nullptr;
    if (IsAncestorOrSelf(child, parent)) return nullptr;  // would make a loop
    // Follows the refusals above, so a rejected call leaves the child where it was.
    Unlink(child);
    child->parent = parent;
    child->next = parent->children;
    // The old head's back pointer must move to child->next, which is now the pointer that refers
    // to it.
    if (parent->children) parent->children->prev = &child->next;
    parent->children = child;
    child->prev = &parent->children;
    SetDepths(child, (br_uint16)(parent->depth + 1));
    return child;
}

// The actor becomes a root of depth 0 with its transform unchanged, so it loses the placement its
// former parents gave it.
br_actor* BrActorRemove(br_actor* actor) {
    if (!actor) return nullptr;
    Unlink(actor);
    SetDepths(actor, 0);
    return actor;
}

br_actor* BrActorRelink(br_actor* parent, br_actor* actor) {
    if (!parent || !actor) return nullptr;
    // Already in place: the actor is not moved to the head of the list.
    if (actor->parent == parent) return actor;
    if (IsAncestorOrSelf(actor, parent)) return nullptr;
    // The new transform takes the actor's frame into the new parent's.
    br_matrix34 m;
    // Needs the old parent chain, so it must run before BrActorAdd. An unrotated actor at x = 5
    // under a parent at 10, moved to a parent at 3, gets 5 + 10 - 3 = 12.
    BrActorToActorMatrix34(&m, actor, parent);
    BrActorAdd(parent, actor);
    actor->t.type = Rigid(m) ? BR_TRANSFORM_MATRIX34_LP : BR_TRANSFORM_MATRIX34;
    actor->t.t.mat = m;
    return actor;
}

// Climbs from a to the lowest common ancestor and comes down to b through the inverse of b's own
// climb. Siblings at x = 5 and x = 2, unrotated, give a translation of 3. Actors in separate
// trees, or a null on one side, have no common ancestor, and the climbs then take in the roots'
// transforms too.
br_uint16 BrActorToActorMatrix34(br_matrix34* m, const br_actor* a, const br_actor* b) {
    if (a == b) {
        BrMatrix34Identity(m);
        return BR_TRANSFORM_IDENTITY;
    }
    // The lowest common ancestor, or null (the world above the roots).
    const br_actor* common = nullptr;
    if (a && b) {
        for (const br_actor* x = a; x; x = x->parent)
            if (IsAncestorOrSelf(x, b)) {
                common = x;
                break;
            }
        if (!common && Root(a) != Root(b)) common = nullptr;
    }
    bool general = false;
    br_matrix34 ma, mb;
    BrMatrix34Identity(&ma);
    BrMatrix34Identity(&mb);
    if (a) ma = UpTo(a, common, &general);
    bool general_b = false;
    if (b) mb = UpTo(b, common, &general_b);
    br_matrix34 inv;
    if (general_b) {
        // A matrix without an inverse is replaced by identity, so the result is then just a's
        // climb.
        if (BrMatrix34Inverse(&inv, &mb) == 0) BrMatrix34Identity(&inv);
    } else {
        BrMatrix34LPInverse(&inv, &mb);
    }
    BrMatrix34Mul(m, &ma, &inv);
    // Judged by the transform types met, not the numbers: a pure rotation stored as MATRIX34 still
    // reports MATRIX34.
    return (general || general_b) ? BR_TRANSFORM_MATRIX34 : BR_TRANSFORM_MATRIX34_LP;
}

br_bounds3* BrActorToBounds(br_bounds3* b, const br_actor* actor) {
    if (!b || !actor) return nullptr;
    br_bounds3 acc;
    BrBoundsEmpty(&acc);
    bool any = false;
    // An actor still to visit, with the matrix from its frame to the starting actor's.
    struct Item {
        const br_actor* a;
        br_matrix34 m;
    };
    std::vector<Item> stack;
    Item first{actor, {}};
    // The starting actor's own transform is left out, since the result is in its frame.
    BrMatrix34Identity(&first.m);
    stack.push_back(first);
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        const br_actor* a = it.a;
        if (a->type == BR_ACTOR_MODEL && a->model) {
            const br_model* m = a->model;
            if (m->prepared || (m->flags & BR_MODF_CUSTOM_BOUNDS)) {
                any |= AddBounds(&acc, m->bounds, it.m);
            } else if (m->vertices && m->nvertices) {
                // Not prepared yet: the box of its vertices.
                br_bounds3 mb;
                BrBoundsEmpty(&mb);
                for (br_uint32 i = 0; i < m->nvertices; i++) BrBoundsAddPoint(&mb, &m->vertices[i].p);
                any |= AddBounds(&acc, mb, it.m);
            }
        }
        if ((a->type == BR_ACTOR_BOUNDS || a->type == BR_ACTOR_BOUNDS_CORRECT) && a->type_data)
            any |= AddBounds(&acc, *static_cast<const br_bounds3*>(a->type_data), it.m);
        for (const br_actor* c = a->children; c; c = c->next) {
            Item ci{c, {}};
            BrTransformToMatrix34(&ci.m, &c->t);
            // The child's transform applies first, then its parent's way up.
            BrMatrix34Post(&ci.m, &it.m);
            stack.push_back(ci);
        }
    }
    // The caller's box is left unwritten in this case.
    if (!any) return nullptr;
    *b = acc;
    return b;
}

br_uint32 BrActorEnum(br_actor* parent, br_actor_enum_cbfn* fn, void* arg) {
    if (!parent || !fn) return 0;
    for (br_actor *c = parent->children, *next; c; c = next) {
        // Read before the call, so fn may remove or free the actor it is given.
        next = c->next;
        if (br_uint32 r = fn(c, arg)) return r;
    }
    return 0;
}

br_uint32 BrActorWalk(br_actor* actor, br_actor_enum_cbfn* fn, void* arg) {
    if (!actor || !fn) return 0;
    std::vector<br_actor*> stack{actor};
    while (!stack.empty()) {
        br_actor* a = stack.back();
        stack.pop_back();
        if (br_uint32 r = fn(a, arg)) return r;
        // Children pushed last first so that they come out in list order.
        size_t mark = stack.size();
        // Children are read after fn returns, so fn may change them but must not free the actor
        // itself.
        for (br_actor* c = a->children; c; c = c->next) stack.push_back(c);
        if (stack.size() > mark + 1)
            for (size_t i = mark, j = stack.size() - 1; i < j; i++, j--) std::swap(stack[i], stack[j]);
    }
    return 0;
}

namespace {

// Matches path components from index k at the children of `parent`.
br_uint32 SearchFrom(br_actor* parent, const std::vector<std::string_view>& parts, size_t k, bool anchored,
                     br_actor** out, br_uint32 max, br_uint32 n) {
    for (br_actor* c = parent->children; c && n < max; c = c->next) {
        // The matcher takes a terminated string, and the view ends in the middle of the pattern.
        std::string part(parts[k]);
        if (BrNamePatternMatch(part.c_str(), c->identifier)) {
            if (k + 1 == parts.size()) {
                if (out) out[n] = c;
                n++;
            } else {
                // Once a part has matched, the next must match a direct child: "a/b" does not find
                // b two levels below a.
                n = SearchFrom(c, parts, k + 1, true, out, max, n);
            }
        }
        // Without an anchor the first part is also tried at deeper levels, under c whether it
        // matched or not.
        if (!anchored && n < max) n = SearchFrom(c, parts, k, false, out, max, n);
    }
    return n;
}

}  // namespace

br_uint32 BrActorSearchMany(br_actor* root, const char* pattern, br_actor** out, br_uint32 max) {
    if (!root || !pattern) return 0;
    bool anchored = pattern[0] == '/';
    std::string_view p(pattern + (anchored ? 1 : 0));
    std::vector<std::string_view> parts;
    // "a/b" gives the parts "a" and "b"; a pattern without a slash gives one part.
    while (true) {
        size_t s = p.find('/');
        parts.push_back(p.substr(0, s));
        if (s == std::string_view::npos) break;
        p = p.substr(s + 1);
    }
    // Matching begins at root's children, so root itself is not a candidate.
    return SearchFrom(root, parts, 0, anchored, out, max, 0);
}

br_actor* BrActorSearch(br_actor* root, const char* pattern) {
    br_actor* a = nullptr;
    return BrActorSearchMany(root, pattern, &a, 1) ? a : nullptr;
}

br_uint32 BrActorCount(const br_actor* actor) {
    if (!actor) return 0;
    br_uint32 n = 0;
    std::vector<const br_actor*> stack{actor};
    while (!stack.empty()) {
        const br_actor* a = stack.back();
        stack.pop_back();
        n++;
        for (const br_actor* c = a->children; c; c = c->next) stack.push_back(c);
    }
    return n;
}

br_camera* BrCameraAllocate(void) { return NewCamera(nullptr); }

br_light* BrLightAllocate(void) { return NewLight(nullptr); }

void BrLightEnable(br_actor* light) {
    Remember(gLights, &gLight_count, BR_MAX_LIGHTS, light, BR_ACTOR_LIGHT, "lights");
}

void BrLightDisable(br_actor* light) { Forget(gLights, &gLight_count, light); }
br_uint32 BrLightEnabledCount(void) { return gLight_count; }
// Null past the end, so a caller's loop may stop there.
br_actor* BrLightEnabled(br_uint32 i) { return i < gLight_count ? gLights[i] : nullptr; }

void BrClipPlaneEnable(br_actor* plane) {
    Remember(gClip_planes, &gClip_plane_count, BR_MAX_CLIP_PLANES, plane, BR_ACTOR_CLIP_PLANE, "clip planes");
}

void BrClipPlaneDisable(br_actor* plane) { Forget(gClip_planes, &gClip_plane_count, plane); }
br_uint32 BrClipPlaneEnabledCount(void) { return gClip_plane_count; }
br_actor* BrClipPlaneEnabled(br_uint32 i) { return i < gClip_plane_count ? gClip_planes[i] : nullptr; }

// Returns the former root, which lets a caller put it back later.
br_actor* BrEnvironmentSet(br_actor* root) {
    br_actor* old = gEnvironment;
    gEnvironment = root;
    return old;
}

br_actor* BrEnvironmentGet(void) { return gEnvironment; }
