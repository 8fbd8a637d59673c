// Models and their prepared form.
#include "kit/model.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "kit/diag.h"
#include "kit/kit_internal.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"

namespace {

// Prepared faces store 16-bit vertex indices, so a group is capped at 65535 vertices and its
// highest index is 65534.
const br_uint32 kMaxGroupVertices = 65535;

// The normal is (v1 - v0) x (v2 - v0), so it follows the winding, and points p on the plane
// satisfy n.p = d. Corners (0,0,2), (1,0,2), (0,1,2) give n = (0,0,1) and d = 2. The caller must
// have checked the vertex indices.
void FacePlane(const br_vertex* v, const br_face& f, br_vector3* n, br_scalar* d) {
    br_vector3 a, b, c;
    BrVector3Sub(&a, &v[f.vertices[1]].p, &v[f.vertices[0]].p);
    BrVector3Sub(&b, &v[f.vertices[2]].p, &v[f.vertices[0]].p);
    BrVector3Cross(&c, &a, &b);
    br_scalar l = BrVector3Length(&c);
    if (l > 1e-20f && std::isfinite(l))
        BrVector3Scale(n, &c, 1.0f / l);
    else
        BrVector3SetZero(n);  // degenerate face: no plane
    *d = BrVector3Dot(n, &v[f.vertices[0]].p);
}

// Identifies a prepared vertex within one group by its source vertex and the bit patterns of its
// normal. Using bits keeps equality in step with the hash; 0 and -0 count as different, which
// costs only an extra vertex.
struct CornerKey {
    br_uint32 source;
    br_uint32 nx, ny, nz;
    bool operator==(const CornerKey& o) const { return source == o.source && nx == o.nx && ny == o.ny && nz == o.nz; }
};
struct CornerHash {
    size_t operator()(const CornerKey& k) const {
        size_t h = k.source;
        h = h * 1000003u ^ k.nx;
        h = h * 1000003u ^ k.ny;
        h = h * 1000003u ^ k.nz;
        return h;
    }
};

br_uint32 Bits(br_scalar f) {
    br_uint32 u;
    std::memcpy(&u, &f, 4);
    return u;
}

// One output group while it grows; the final sizes are known only once the faces are placed.
// corner_index belongs to the group, so a source vertex used by two materials is stored in both
// groups.
struct GroupBuild {
    br_material* material;
    std::vector<br_prep_face> faces;
    std::vector<br_prep_vertex> vertices;
    std::unordered_map<CornerKey, br_uint32, CornerHash> corner_index;
};

// Rebuilds model->prepared from the current vertices and faces. Corner normals are sums of the
// stored face normals, so BrModelUpdate has to refresh f.n first. If an allocation fails, the
// model is left with no prepared data.
void Prepare(br_model* model) {
    BrModelClearPrepared(model);
    br_prepared_model* prep =
        static_cast<br_prepared_model*>(BrResAllocate(model, sizeof(br_prepared_model), BR_MEMORY_PREPARED_MODEL));
    if (!prep) return;
    model->prepared = prep;
    br_uint32 nv = model->vertices ? model->nvertices : 0;
    br_uint32 nf = model->faces ? model->nfaces : 0;
    if (nv == 0 || nf == 0) return;
    const br_vertex* vs = model->vertices;
    const br_face* fs = model->faces;

    // Faces using each vertex (valid faces only).
    std::vector<br_uint32> valid;
    valid.reserve(nf);
    std::vector<std::vector<br_uint32>> vertex_faces(nv);
    br_uint32 bad = 0;
    for (br_uint32 i = 0; i < nf; i++) {
        const br_face& f = fs[i];
        if (f.vertices[0] >= nv || f.vertices[1] >= nv || f.vertices[2] >= nv) {
            bad++;
            continue;
        }
        valid.push_back(i);
        for (int k = 0; k < 3; k++) {
            std::vector<br_uint32>& list = vertex_faces[f.vertices[k]];
            // Faces come in rising order, so a repeat of i can only be the last entry. A face with
            // corners 4, 4, 7 is listed once under vertex 4.
            if (list.empty() || list.back() != i) list.push_back(i);
        }
    }
    if (bad)
        BrWarning("Model \"%s\": %u faces refer to vertices beyond %u; left out",
                  model->identifier ? model->identifier : "", bad, nv);

    // Groups by material, in order of first use; full groups are split.
    std::vector<GroupBuild> groups;
    std::vector<int> open_group;  // per material seen: index of its current group
    std::unordered_map<br_material*, size_t> material_slot;
    std::unordered_map<unsigned long long, br_uint16> edge_numbers;
    br_uint32 edge_count = 0;

    for (br_uint32 fi : valid) {
        const br_face& f = fs[fi];
        auto it = material_slot.find(f.material);
        size_t slot;
        if (it == material_slot.end()) {
            slot = open_group.size();
            material_slot.emplace(f.material, slot);
            open_group.push_back(-1);
        } else {
            slot = it->second;
        }
        // A face can add three vertices, so room for all three is checked beforehand and no face
        // straddles two groups. At 65532 vertices it still fits; at 65533 a new group opens.
        if (open_group[slot] < 0 || groups[(size_t)open_group[slot]].vertices.size() + 3 > kMaxGroupVertices) {
            groups.emplace_back();
            groups.back().material = f.material;
            open_group[slot] = (int)groups.size() - 1;
        }
        // Taken only now, because emplace_back may move the groups and leave older references
        // dangling.
        GroupBuild& g = groups[(size_t)open_group[slot]];

        br_prep_face pf;
        std::memset(&pf, 0, sizeof pf);
        pf.n = f.n;
        pf.d = f.d;
        pf.source = (br_uint16)fi;
        pf.smoothing = f.smoothing;
        pf.flags = f.flags;
        pf.index = f.index;
        pf.colour = f.colour;
        for (int k = 0; k < 3; k++) {
            br_uint32 src = f.vertices[k];
            // Corner normal: the faces at this vertex sharing a smoothing group.
            br_vector3 n = f.n;
            if (f.smoothing) {
                BrVector3SetZero(&n);
                // Smoothing is a bit mask: 1 and 3 share a bit and blend, while 1 and 2 do not and
                // keep a hard edge. The normals are summed unweighted, so a face's area does not
                // matter.
                for (br_uint32 other : vertex_faces[src])
                    if (other == fi || (fs[other].smoothing & f.smoothing)) BrVector3Accumulate(&n, &fs[other].n);
                // Opposite normals can cancel. Normalising such a sum would give (1, 0, 0), so the
                // face's own normal is used instead.
                if (BrVector3LengthSquared(&n) > 1e-30f)
                    BrVector3Normalise(&n, &n);
                else
                    n = f.n;
            }
            // Corners merge only when source and normal both match. Two flat triangles of one
            // material that share an edge at an angle need 6 prepared vertices for 4 source ones.
            CornerKey key{src, Bits(n.v[0]), Bits(n.v[1]), Bits(n.v[2])};
            auto ci = g.corner_index.find(key);
            br_uint32 index;
            if (ci != g.corner_index.end()) {
                index = ci->second;
            } else {
                br_prep_vertex pv;
                std::memset(&pv, 0, sizeof pv);
                const br_vertex& v = vs[src];
                pv.p = v.p;
                pv.map = v.map;
                pv.n = n;
                // Packed from the top byte down: index 1, red 2, green 3, blue 4 gives 0x01020304.
                pv.colour = ((br_uint32)v.index << 24) | ((br_uint32)v.red << 16) | ((br_uint32)v.green << 8) | v.blue;
                pv.source = (br_uint16)src;
                index = (br_uint32)g.vertices.size();
                g.vertices.push_back(pv);
                g.corner_index.emplace(key, index);
            }
            pf.vertices[k] = (br_uint16)index;
        }
        for (int k = 0; k < 3; k++) {
            // Flag bit k leaves out the edge from corner k to the next one. It gets number 0,
            // which counted edges never use.
            if (f.flags & (1 << k)) {
                pf.edges[k] = 0;
                continue;
            }
            br_uint32 a = f.vertices[k], b = f.vertices[(k + 1) % 3];
            // Sorting the source indices gives neighbouring faces the same key whichever way they
            // run the edge: 7 to 3 matches 3 to 7. An edge keeps one number even where normals or
            // materials split its vertices.
            if (a > b) std::swap(a, b);
            unsigned long long key = ((unsigned long long)a << 32) | b;
            auto ei = edge_numbers.find(key);
            if (ei != edge_numbers.end()) {
                pf.edges[k] = ei->second;
            } else {
                edge_count++;
                // Numbers start at 1 and stop at 0xFFFF, which the 65535th edge and all later ones
                // share; edge_count itself keeps counting.
                br_uint16 number = edge_count < 0xFFFF ? (br_uint16)edge_count : (br_uint16)0xFFFF;
                edge_numbers.emplace(key, number);
                pf.edges[k] = number;
            }
        }
        g.faces.push_back(pf);
    }

    br_uint32 total_faces = 0, total_vertices = 0;
    for (const GroupBuild& g : groups) {
        total_faces += (br_uint32)g.faces.size();
        total_vertices += (br_uint32)g.vertices.size();
    }
    if (groups.empty()) return;
    prep->groups =
        static_cast<br_prep_group*>(BrResAllocate(prep, groups.size() * sizeof(br_prep_group), BR_MEMORY_GROUPS));
    prep->faces =
        static_cast<br_prep_face*>(BrResAllocate(prep, total_faces * sizeof(br_prep_face), BR_MEMORY_PREPARED_FACES));
    prep->vertices = static_cast<br_prep_vertex*>(
        BrResAllocate(prep, total_vertices * sizeof(br_prep_vertex), BR_MEMORY_PREPARED_VERTICES));
    // Some of the arrays may exist by now, so the whole prepared model is dropped rather than left
    // half filled.
    if (!prep->groups || !prep->faces || !prep->vertices) {
        BrModelClearPrepared(model);
        return;
    }
    br_uint32 fb = 0, vb = 0;
    for (size_t i = 0; i < groups.size(); i++) {
        const GroupBuild& g = groups[i];
        // Each group is a slice of the shared arrays: groups of 10 and 4 faces get face_base 0 and
        // 10. Vertex indices inside the faces stay relative to the group's own first vertex.
        br_prep_group& pg = prep->groups[i];
        pg.material = g.material;
        pg.face_base = fb;
        pg.vertex_base = vb;
        pg.nfaces = (br_uint32)g.faces.size();
        pg.nvertices = (br_uint32)g.vertices.size();
        pg.faces = prep->faces + fb;
        pg.vertices = prep->vertices + vb;
        std::memcpy(pg.faces, g.faces.data(), g.faces.size() * sizeof(br_prep_face));
        std::memcpy(pg.vertices, g.vertices.data(), g.vertices.size() * sizeof(br_prep_vertex));
        fb += pg.nfaces;
        vb += pg.nvertices;
    }
    prep->ngroups = (br_uint32)groups.size();
    prep->nfaces = total_faces;
    prep->nvertices = total_vertices;
    prep->nedges = edge_count;
}

}  // namespace

// Counts outside 0 to 65535 are refused, but room is only adjusted: 100 vertices with room 20 get
// room 100, and room 70000 becomes 65535.
br_model* BrModelAllocateRoom(const char* name, int nvertices, int nfaces, int vertex_room, int face_room) {
    if (nvertices < 0 || nfaces < 0 || nvertices > 65535 || nfaces > 65535) return nullptr;
    if (vertex_room < nvertices) vertex_room = nvertices;
    if (face_room < nfaces) face_room = nfaces;
    if (vertex_room > 65535) vertex_room = 65535;
    if (face_room > 65535) face_room = 65535;
    br_model* m = static_cast<br_model*>(BrResAllocate(nullptr, sizeof(br_model), BR_MEMORY_MODEL));
    if (!m) return nullptr;
    if (name) m->identifier = BrResStrDup(m, name);
    if (vertex_room) {
        m->vertices =
            static_cast<br_vertex*>(BrResAllocate(m, (size_t)vertex_room * sizeof(br_vertex), BR_MEMORY_VERTICES));
        if (!m->vertices) {
            BrResFree(m);
            return nullptr;
        }
    }
    if (face_room) {
        m->faces = static_cast<br_face*>(BrResAllocate(m, (size_t)face_room * sizeof(br_face), BR_MEMORY_FACES));
        if (!m->faces) {
            // The name and the vertices were allocated under m, so freeing m is the only cleanup
            // done here.
            BrResFree(m);
            return nullptr;
        }
    }
    m->nvertices = (br_uint16)nvertices;
    m->nfaces = (br_uint16)nfaces;
    m->vertex_room = (br_uint16)vertex_room;
    m->face_room = (br_uint16)face_room;
    return m;
}

br_model* BrModelAllocate(const char* name, int nvertices, int nfaces) {
    return BrModelAllocateRoom(name, nvertices, nfaces, nvertices, nfaces);
}

void BrModelFree(br_model* model) {
    if (!model) return;
    BrModelRemove(model);
    BrResFree(model);
}

// Prepared data whose parent is another object is detached, not freed. The pointer ends up null
// either way, so a repeated call does nothing.
void BrModelClearPrepared(br_model* model) {
    if (!model || !model->prepared) return;
    if (BrResParent(model->prepared) == model) {
        if (KitRenderReads(model->prepared->queued))
            BrResFree(model->prepared);
        else
            KitResFreeUnread(model->prepared);
    }
    model->prepared = nullptr;
}

// Arrays with another parent are only detached. The prepared data, bounds and radius stay, and a
// later BrModelUpdate keeps them because it finds no geometry to build from.
void BrModelFreeGeometry(br_model* model) {
    if (!model) return;
    if (model->vertices && BrResParent(model->vertices) == model) BrResFree(model->vertices);
    if (model->faces && BrResParent(model->faces) == model) BrResFree(model->faces);
    model->vertices = nullptr;
    model->faces = nullptr;
    model->nvertices = model->nfaces = 0;
    model->vertex_room = model->face_room = 0;
}

// Refreshes what is derived from the geometry, in order: bounds, face planes, then the prepared
// form. flags is only tested against 0; its bits select nothing here.
void BrModelUpdate(br_model* model, br_uint16 flags) {
    if (!model || flags == 0) return;
    if (model->prepared && KitRenderReads(model->prepared->queued)) KitRenderSettle();
    model->update_stamp++;
    br_uint32 nv = model->vertices ? model->nvertices : 0;
    br_uint32 nf = model->faces ? model->nfaces : 0;
    // Nothing to build from (the geometry was freed): keep what was prepared.
    if (nv == 0 && nf == 0 && model->prepared) return;

    if (!(model->flags & BR_MODF_CUSTOM_BOUNDS)) {
        if (nv) {
            BrBoundsEmpty(&model->bounds);
            // The radius is measured from the model's origin, not the box centre: a lone vertex at
            // (3, 4, 0) gives 5. Comparing squares leaves a single square root for the end.
            br_scalar r2 = 0;
            for (br_uint32 i = 0; i < nv; i++) {
                BrBoundsAddPoint(&model->bounds, &model->vertices[i].p);
                br_scalar l = BrVector3LengthSquared(&model->vertices[i].p);
                if (l > r2) r2 = l;
            }
            model->radius = std::sqrt(r2);
        } else {
            std::memset(&model->bounds, 0, sizeof model->bounds);
            model->radius = 0;
        }
    }
    for (br_uint32 i = 0; i < nf; i++) {
        br_face& f = model->faces[i];
        // A face with a bad index keeps its old n and d; Prepare leaves it out by the same test.
        if (f.vertices[0] < nv && f.vertices[1] < nv && f.vertices[2] < nv) FacePlane(model->vertices, f, &f.n, &f.d);
    }
    Prepare(model);
}
