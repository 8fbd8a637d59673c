// The renderer's drawing of prepared models: face groups per material,
// vertices transformed, lit and projected, faces culled, clipped and handed
// to the rasteriser or queued for the drawing threads; points, edges and
// bounding boxes.
#include <cstring>
#include <new>
#include <vector>

#include "kit/kit_internal.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/raster.h"
#include "kit/render.h"
#include "kit/render_internal.h"
#include "kit/render_queue.h"

using namespace render_scene;

namespace {

// The depth faces drawn behind are given: in front of the cleared value only.
const float kBehind_depth = 65534.25f;

struct DrawJob {
    Scene* sc;
    const View* view;  // the scene's, or a queued copy
    const br_matrix34* mv;
    br_matrix34 inv;  // view to model
    bool facing_known;
    float eye[3];  // perspective: the eye in model space; parallel: towards the viewer
};

bool FrontFacing(const DrawJob& job, const br_vector3& n, br_scalar d) {
    float s;
    if (job.view->perspective)
        s = n.v[0] * job.eye[0] + n.v[1] * job.eye[1] + n.v[2] * job.eye[2] - d;
    else
        s = n.v[0] * job.eye[0] + n.v[1] * job.eye[1] + n.v[2] * job.eye[2];
    return s > 0.0f;
}

void SetColour(br_raster_clip_vertex* c, const float rgb[3]) {
    c->r = rgb[0];
    c->g = rgb[1];
    c->b = rgb[2];
}

// A clip-space vertex onto the target (at the behind depth when drawing behind).
void Project(const br_raster_viewport& vp, bool behind, const br_raster_clip_vertex* c, br_raster_vertex* s) {
    BrRasterProject(c, s, &vp);
    if (behind) s->z = kBehind_depth;
}

void Project(const Scene& sc, const br_raster_clip_vertex* c, br_raster_vertex* s) { Project(sc.vp, sc.behind, c, s); }

// A set-up a group's faces are drawn with (queued: copied into the sink
// when its first triangle is).
struct FaceSetUp {
    br_raster_setup s;
    const br_raster_setup* queued = nullptr;
    void Make(const br_raster_target& target, const br_raster_state& state, br_raster_depth_tiles* tiles) {
        BrRasterSetUp(&s, &target, &state);
        BrRasterSetUpDepthTiles(&s, tiles);
        queued = nullptr;
    }
};

// What a group's vertex and face work reads, fixed as the group is handed
// over (so that it can be done later, on another thread).
struct FaceWork {
    DrawJob job;  // job.mv: mv
    br_matrix34 mv;
    br_raster_viewport vp;  // with the depth bias of the tree handed over
    bool behind;
    MaterialInfo mi;
    br_raster_state state;
    const br_prep_vertex* verts;
    br_uint32 nverts;
    const br_prep_face* faces;
    br_uint32 nfaces;
    br_raster_depth_tiles* tiles;  // for the faces' set-ups
    bool part;                     // faces of a group handed over in parts
};

// Where a group's triangles go: the rasteriser, or a queue's sink.
struct FaceOut {
    render_queue::Sink* sink = nullptr;
    const br_raster_setup* Queued(FaceSetUp& f) {
        if (!f.queued) f.queued = sink->SetUp(f.s);
        return f.queued;
    }
    void Ready(FaceSetUp& f, const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c) {
        if (sink)
            sink->Triangle(Queued(f), &a.s, &b.s, &c.s);
        else
            BrRasterTriangleReady(&f.s, &a.s, &b.s, &c.s);
    }
    void Projected(FaceSetUp& f, const br_raster_vertex& a, const br_raster_vertex& b, const br_raster_vertex& c) {
        if (sink)
            sink->Triangle(Queued(f), a, b, c);
        else
            BrRasterTriangleSetUp(&f.s, &a, &b, &c);
    }
};

void DrawClippedTriangle(const FaceWork& w, FaceOut& out, FaceSetUp& f, const br_raster_clip_vertex* in) {
    br_raster_clip_vertex clipped[3 + 12 + 1];
    int n = BrRasterClipPolygon(in, 3, &w.job.view->volume, clipped, (int)(sizeof clipped / sizeof clipped[0]));
    if (n < 3) return;
    br_raster_vertex s[3 + 12 + 1];
    for (int i = 0; i < n; ++i) Project(w.vp, w.behind, &clipped[i], &s[i]);
    for (int i = 1; i + 1 < n; ++i) out.Projected(f, s[0], s[i], s[i + 1]);
}

void DrawLine(Scene& sc, const br_raster_state& state, const TransformedVertex& a, const TransformedVertex& b) {
    if (a.out & b.out & kOut_reject) return;
    if ((a.out | b.out) & kOut_clip) {
        br_raster_clip_vertex seg[2];
        if (!BrRasterClipLine(&a.c, &b.c, &sc.volume, seg)) return;
        br_raster_vertex s[2];
        Project(sc, &seg[0], &s[0]);
        Project(sc, &seg[1], &s[1]);
        BrRasterLine(&sc.target, &state, &s[0], &s[1]);
        return;
    }
    BrRasterLine(&sc.target, &state, &a.s.v, &b.s.v);
}

// Vertex i of tv, placed by at (null: at its number).
inline TransformedVertex& At(TransformedVertex* tv, const uint32_t* at, br_uint32 i) { return at ? tv[at[i]] : tv[i]; }

// Whether each face of the group faces the camera.
void FacesFront(const FaceWork& w, uint8_t* front) {
    for (br_uint32 f = 0; f < w.nfaces; ++f) front[f] = FrontFacing(w.job, w.faces[f].n, w.faces[f].d);
}

// Whether the group's faces facing away are not drawn.
bool Culled(const MaterialInfo& mi) { return (mi.flags & (BR_MATF_TWO_SIDED | BR_MATF_ALWAYS_VISIBLE)) == 0; }

// The group's vertices into view and clip space, and, for those that can
// show, their colour, fog and place on the target (made ready for the
// set-up base of the group's faces when faces are drawn). used: a byte a
// vertex (with at, marked with the vertices to take). at: where in tv each
// vertex goes (null: at its number). front: drawing faces, whether each
// faces the camera (FacesFront); culled, only the vertices of the faces
// facing it are taken.
void TransformVertices(FaceWork& w, const FaceSetUp& base, bool draw_faces, TransformedVertex* tv, uint8_t* used,
                       const uint32_t* at, const uint8_t* front) {
    const View& sc = *w.job.view;
    const MaterialInfo& mi = w.mi;
    const br_prep_vertex* verts = w.verts;
    const br_prep_face* faces = w.faces;
    const br_uint32 nverts = w.nverts, nfaces = w.nfaces;
    const br_matrix34& mv = w.mv;
    const bool smooth_lit = mi.mode == kColour_lit && mi.smooth;
    const bool culled = draw_faces && Culled(mi);
    if (culled && !at) {
        std::memset(used, 0, nverts);
        for (br_uint32 f = 0; f < nfaces; ++f) {
            const br_uint16* v = faces[f].vertices;
            if (front[f] && v[0] < nverts && v[1] < nverts && v[2] < nverts) used[v[0]] = used[v[1]] = used[v[2]] = 1;
        }
    }
    for (br_uint32 i = 0; i < nverts; ++i) {
        if ((at || culled) && !used[i]) continue;
        TransformedVertex& t = At(tv, at, i);
        ApplyP(mv, verts[i].p.v, t.view);
        ToClip(sc, t.view, &t.c);
        t.out = Outcode(sc, t.c);
    }
    // Drawing lit or fogged faces, only the vertices of faces facing the
    // camera (or not culled) and not wholly outside the view are coloured
    // and projected (for the others the extra walk over the faces costs
    // more than it saves).
    if (draw_faces && (smooth_lit || mi.fog)) {
        std::memset(used, 0, nverts);
        for (br_uint32 f = 0; f < nfaces; ++f) {
            const br_prep_face& face = faces[f];
            const br_uint16 i0 = face.vertices[0], i1 = face.vertices[1], i2 = face.vertices[2];
            if (i0 >= nverts || i1 >= nverts || i2 >= nverts) continue;
            if (culled && !front[f]) continue;
            if (At(tv, at, i0).out & At(tv, at, i1).out & At(tv, at, i2).out & kOut_reject) continue;
            used[i0] = used[i1] = used[i2] = 1;
        }
    } else if (!at && !culled) {
        used = nullptr;
    }
    const NormalMatrix normals(w.job.inv);
    for (br_uint32 i = 0; i < nverts; ++i) {
        if (used && !used[i]) continue;
        const br_prep_vertex& pv = verts[i];
        TransformedVertex& t = At(tv, at, i);
        float u = pv.map.v[0], v = pv.map.v[1];
        if (mi.textured && !mi.identity_map) {
            u = pv.map.v[0] * mi.map.m[0][0] + pv.map.v[1] * mi.map.m[1][0] + mi.map.m[2][0];
            v = pv.map.v[0] * mi.map.m[0][1] + pv.map.v[1] * mi.map.m[1][1] + mi.map.m[2][1];
        }
        t.c.u = u;
        t.c.v = v;
        float rgb[3] = {mi.base[0], mi.base[1], mi.base[2]};
        if (mi.mode == kColour_prelit) {
            float k[3] = {(float)((pv.colour >> 16) & 255), (float)((pv.colour >> 8) & 255), (float)(pv.colour & 255)};
            for (int c = 0; c < 3; ++c) rgb[c] = k[c] * mi.base[c] / 255.0f;
        } else if (smooth_lit) {
            float n[3];
            NormalToView(normals, pv.n, n, 1.0f);
            LightVertex(sc, mi, t.view, n, rgb);
        }
        SetColour(&t.c, rgb);
        t.c.fog = 0.0f;
        if (mi.fog) {
            float zv = -t.view[2];
            float f;
            if (mi.fog_max > mi.fog_min)
                f = (zv - mi.fog_min) / (mi.fog_max - mi.fog_min);
            else
                f = zv >= mi.fog_max ? 1.0f : 0.0f;
            t.c.fog = Clamp01(f);
        }
        if (!(t.out & kOut_clip)) {
            Project(w.vp, w.behind, &t.c, &t.s.v);
            if (draw_faces) BrRasterReady(&base.s, &t.s);
        }
    }
}

// The triangles of the group's faces (its vertices transformed; facing
// as TransformVertices took it).
void DrawFaces(FaceWork& w, FaceSetUp& base, TransformedVertex* tv, const uint32_t* at, const uint8_t* facing,
               FaceOut& out) {
    const View& sc = *w.job.view;
    const MaterialInfo& mi = w.mi;
    const br_prep_vertex* verts = w.verts;
    const br_prep_face* faces = w.faces;
    const br_uint32 nverts = w.nverts, nfaces = w.nfaces;
    const bool smooth_lit = mi.mode == kColour_lit && mi.smooth;
    const bool two_sided = (mi.flags & BR_MATF_TWO_SIDED) != 0;
    const bool no_cull = (mi.flags & (BR_MATF_TWO_SIDED | BR_MATF_ALWAYS_VISIBLE)) != 0;
    const bool flat_colour = mi.mode != kColour_unlit && !(mi.mode == kColour_prelit ? mi.smooth : smooth_lit);
    // Faces whose state is the group's share one set-up; flat textured faces
    // share a shaded one; flat untextured and shade-table faces make their own.
    const bool per_face_state = (flat_colour && !mi.textured) || mi.shade_rows > 0;
    FaceSetUp shaded, own;
    bool shaded_ready = false;
    for (br_uint32 f = 0; f < nfaces; ++f) {
        const br_prep_face& face = faces[f];
        const br_uint16 i0 = face.vertices[0], i1 = face.vertices[1], i2 = face.vertices[2];
        if (i0 >= nverts || i1 >= nverts || i2 >= nverts) continue;
        const bool front = facing[f] != 0;
        if (!front && !no_cull) continue;
        const TransformedVertex& a = At(tv, at, i0);
        const TransformedVertex& b = At(tv, at, i1);
        const TransformedVertex& c = At(tv, at, i2);
        if (a.out & b.out & c.out & kOut_reject) continue;
        const bool clip = ((a.out | b.out | c.out) & kOut_clip) != 0;
        const bool back_lit = smooth_lit && !front && two_sided;
        if (!clip && !flat_colour && !back_lit && !per_face_state) {
            out.Ready(base, a, b, c);
            continue;
        }
        br_raster_clip_vertex cv[3] = {a.c, b.c, c.c};
        bool recoloured = false;
        if (back_lit) {
            // The back of a two-sided face is lit from behind.
            const br_prep_vertex* pv[3] = {&verts[i0], &verts[i1], &verts[i2]};
            for (int k = 0; k < 3; ++k) {
                float n[3], rgb[3];
                NormalToView(w.job.inv, pv[k]->n, n, -1.0f);
                LightVertex(sc, mi, At(tv, at, face.vertices[k]).view, n, rgb);
                SetColour(&cv[k], rgb);
            }
            recoloured = true;
        }
        float flat[3] = {0, 0, 0};
        if (flat_colour) {
            if (mi.mode == kColour_prelit) {
                flat[0] = a.c.r;
                flat[1] = a.c.g;
                flat[2] = a.c.b;
            } else {
                float n[3];
                NormalToView(w.job.inv, face.n, n, (!front && two_sided) ? -1.0f : 1.0f);
                float p[3];
                for (int k = 0; k < 3; ++k) p[k] = (a.view[k] + b.view[k] + c.view[k]) / 3.0f;
                LightVertex(sc, mi, p, n, flat);
            }
            for (int k = 0; k < 3; ++k) SetColour(&cv[k], flat);
            recoloured = true;
        }
        FaceSetUp* setup = &base;
        if (per_face_state) {
            br_raster_state fs = w.state;
            if (flat_colour && !mi.textured) {
                fs.flags &= ~(uint32_t)kBr_raster_shade;
                fs.colour[0] = (uint8_t)(flat[0] + 0.5f);
                fs.colour[1] = (uint8_t)(flat[1] + 0.5f);
                fs.colour[2] = (uint8_t)(flat[2] + 0.5f);
            }
            if (mi.shade_rows > 0) {
                // 8-bit maps shade through a row of the table instead of modulating.
                float level = 0.0f;
                for (int k = 0; k < 3; ++k) level += (cv[k].r + cv[k].g + cv[k].b) / (3.0f * 255.0f);
                level /= 3.0f;
                fs.texture.shade_row = (int)(Clamp01(level) * (float)(mi.shade_rows - 1) + 0.5f);
                fs.flags &= ~(uint32_t)kBr_raster_shade;
            }
            own.Make(sc.target, fs, w.tiles);
            setup = &own;
        } else if (flat_colour) {
            if (!shaded_ready) {
                br_raster_state fs = w.state;
                fs.flags |= kBr_raster_shade;
                shaded.Make(sc.target, fs, w.tiles);
                shaded_ready = true;
            }
            setup = &shaded;
        }
        if (!clip && !recoloured) {
            out.Ready(*setup, a, b, c);
        } else if (!clip) {
            br_raster_vertex s[3];
            for (int k = 0; k < 3; ++k) Project(w.vp, w.behind, &cv[k], &s[k]);
            out.Projected(*setup, s[0], s[1], s[2]);
        } else {
            DrawClippedTriangle(w, out, *setup, cv);
        }
    }
}

// Faces of a group made by one task.
const br_uint32 kFaces_a_part = 256;
// Models of at most this many vertices and faces are copied as they are queued.
const br_uint32 kCopied_vertices = 64;
// Groups of fewer faces with nothing queued before them are drawn at once.
const br_uint32 kDrawn_at_once = 64;

// A queued group's work, on a drawing thread.
void MakeFaces(void* work, render_queue::Sink& sink) {
    FaceWork& w = *static_cast<FaceWork*>(work);
    thread_local std::vector<uint8_t> used, front;
    thread_local std::vector<uint32_t> at;
    if (used.size() < w.nverts) used.resize(w.nverts);
    if (front.size() < w.nfaces) front.resize(w.nfaces);
    FacesFront(w, front.data());
    // A part keeps only the vertices its faces use (culled: those facing
    // the camera), marked and placed one after another.
    br_uint32 kept = w.nverts;
    if (w.part) {
        if (at.size() < w.nverts) at.resize(w.nverts);
        std::memset(used.data(), 0, w.nverts);
        kept = 0;
        const bool culled = Culled(w.mi);
        for (br_uint32 f = 0; f < w.nfaces; ++f) {
            const br_uint16* v = w.faces[f].vertices;
            if (v[0] >= w.nverts || v[1] >= w.nverts || v[2] >= w.nverts || (culled && !front[f])) continue;
            for (int k = 0; k < 3; ++k)
                if (!used[v[k]]) {
                    used[v[k]] = 1;
                    at[v[k]] = kept++;
                }
        }
    }
    TransformedVertex* tv = static_cast<TransformedVertex*>(sink.Room(sizeof(TransformedVertex) * (kept ? kept : 1)));
    // Faces whose state is the group's share one set-up, made before the
    // vertices so that they are made ready for it.
    FaceSetUp base;
    base.Make(w.job.view->target, w.state, w.tiles);
    TransformVertices(w, base, true, tv, used.data(), w.part ? at.data() : nullptr, front.data());
    FaceOut out;
    out.sink = &sink;
    DrawFaces(w, base, tv, w.part ? at.data() : nullptr, front.data(), out);
}

// The scene's view as the work queued into the current batch reads it: a
// copy in the batch's room, made at its first group of the scene.
const View* QueuedView(Scene& sc) {
    const uint64_t batch = render_queue::BatchSerial();
    if (sc.queued_view && sc.queued_batch == batch) return sc.queued_view;
    View* view = new (render_queue::Room(sizeof(View))) View(static_cast<const View&>(sc));
    if (sc.nlights > 0) {
        Light* lights = static_cast<Light*>(render_queue::Room(sizeof(Light) * (size_t)sc.nlights));
        std::memcpy(lights, sc.lights, sizeof(Light) * (size_t)sc.nlights);
        view->lights = lights;
    }
    sc.queued_view = view;
    sc.queued_batch = batch;
    return view;
}

// Draws one run of prepared vertices and faces with one material. reach:
// where the faces can reach, or null. queue: the faces may be queued (the
// vertices and faces last until they are drawn).
void DrawGroup(DrawJob& job, br_render_context* ctx, br_material* material, const br_prep_vertex* verts,
               br_uint32 nverts, const br_prep_face* faces, br_uint32 nfaces, br_uint8 style, br_uint32 nedges,
               const Reach* reach, bool queue, bool copy = false) {
    Scene& sc = *job.sc;
    if (!verts || nverts == 0) return;
    MaterialInfo mi;
    if (!ResolveMaterial(material, sc.target.format, sc.draw_serial, &sc.scratch, &mi)) return;
    br_raster_state state = mi.state;
    if (sc.target.depth == nullptr) state.flags &= ~(uint32_t)(kBr_raster_depth | kBr_raster_depth_front);
    if (sc.behind && sc.target.depth)
        state.flags = (state.flags & ~(uint32_t)kBr_raster_depth_front) | kBr_raster_depth | kBr_raster_depth_keep;
    const bool opaque = (state.flags & kBr_raster_depth) &&
                        !(state.flags & (kBr_raster_depth_front | kBr_raster_depth_keep | kBr_raster_blend));

    const bool draw_faces = style != BR_RSTYLE_POINTS && style != BR_RSTYLE_BOUNDING_POINTS &&
                            style != BR_RSTYLE_EDGES && style != BR_RSTYLE_BOUNDING_EDGES;
    // A custom material hook may do anything: its group is a loose draw.
    const bool hooked = (material->flags & BR_MATF_CUSTOM) && material->custom;
    if (gStopped || ((!draw_faces || !opaque || hooked) && !LooseDrawMade())) return;
    if (hooked) {
        KitRenderSettle();
        NoteDepthWrites(sc, nullptr);
        material->custom(material, ctx);
    }
    Reach behind_reach;
    if (reach && sc.behind) {
        // Every face lies at the behind depth.
        behind_reach = *reach;
        behind_reach.lower = (uint32_t)kBehind_depth - 1;
        reach = &behind_reach;
    }
    NoteDepthWrites(sc, draw_faces ? reach : nullptr);
    queue = queue && draw_faces && render_queue::Open();
    // A few faces with nothing queued before them (a custom hook's model
    // after its settle) are drawn at once: queued, they would be drawn
    // alone by the caller all the same.
    if (queue && nfaces < kDrawn_at_once && render_queue::Idle()) queue = false;
    FaceWork w;
    w.job = job;
    w.mv = *job.mv;
    w.job.mv = &w.mv;
    w.vp = sc.vp;
    w.behind = sc.behind;
    w.mi = mi;
    w.state = state;
    w.verts = verts;
    w.nverts = nverts;
    w.faces = faces;
    w.nfaces = nfaces;
    w.part = false;
    // Faces wholly behind what the target holds where they reach draw
    // nothing (queued: in each band where they are).
    const bool tested = (state.flags & kBr_raster_depth) && !(state.flags & kBr_raster_depth_front);
    if (queue) {
        if (copy) {
            // A small model's vertices and faces go with the work: the model
            // may be changed before the work is done.
            br_prep_vertex* v = static_cast<br_prep_vertex*>(render_queue::Room(sizeof(br_prep_vertex) * nverts));
            br_prep_face* f =
                static_cast<br_prep_face*>(render_queue::Room(sizeof(br_prep_face) * (nfaces ? nfaces : 1)));
            std::memcpy(v, verts, sizeof(br_prep_vertex) * nverts);
            std::memcpy(f, faces, sizeof(br_prep_face) * nfaces);
            w.verts = v;
            w.faces = f;
            faces = f;
        }
        const bool known = reach && tested;
        // Many faces are handed over in parts, made on several threads;
        // each part's work lives in the room of the batch it joins.
        w.part = nfaces > kFaces_a_part;
        for (br_uint32 first = 0; first < nfaces; first += kFaces_a_part) {
            FaceWork* part = new (render_queue::Room(sizeof(FaceWork))) FaceWork(w);
            part->job.mv = &part->mv;
            // What lives with the batch the part joins.
            part->job.view = QueuedView(sc);
            part->tiles = render_queue::SetUpTiles();
            if (mi.textured) {
                const br_raster_texture& t = state.texture;
                render_queue::Reads(t.pixels, t.stride, t.width * (t.kind == kBr_texels_8 ? 1 : 2), t.height);
            }
            part->faces = faces + first;
            part->nfaces = nfaces - first < kFaces_a_part ? nfaces - first : kFaces_a_part;
            render_queue::Group(known, known ? reach->c0 : 0, known ? reach->c1 : 0, known ? reach->r0 : 0,
                                known ? reach->r1 : 0, known ? reach->lower : 0, MakeFaces, part, part->nfaces,
                                first > 0);
        }
        return;
    }
    // Drawn at once: after what is queued.
    KitRenderSettle();
    FaceSetUp base;
    if (draw_faces) {
        // Within the group only the rasteriser writes the depth buffer.
        BrRasterDepthTilesReset(&sc.depth_tiles, &sc.target);
        w.tiles = &sc.depth_tiles;
        base.Make(sc.target, state, w.tiles);
        if (reach && tested &&
            BrRasterDepthTilesHidden(&sc.depth_tiles, reach->c0, reach->c1, reach->r0, reach->r1, reach->lower))
            return;
    }
    if (sc.tv.size() < nverts) sc.tv.resize(nverts);
    if (sc.used.size() < nverts) sc.used.resize(nverts);
    TransformedVertex* tv = sc.tv.data();
    if (draw_faces) {
        if (sc.front.size() < nfaces) sc.front.resize(nfaces);
        FacesFront(w, sc.front.data());
    }
    TransformVertices(w, base, draw_faces, tv, sc.used.data(), nullptr, sc.front.data());

    if (style == BR_RSTYLE_POINTS || style == BR_RSTYLE_BOUNDING_POINTS) {
        for (br_uint32 i = 0; i < nverts; ++i)
            if (!(tv[i].out & (kOut_clip | kOut_view))) BrRasterPoint(&sc.target, &state, &tv[i].s.v);
        return;
    }
    if (style == BR_RSTYLE_EDGES || style == BR_RSTYLE_BOUNDING_EDGES) {
        br_raster_state ls = state;
        ls.flags &= ~(uint32_t)(kBr_raster_texture | kBr_raster_perspective | kBr_raster_bilinear);
        if (mi.textured && !(ls.flags & kBr_raster_shade)) {
            // Texture-modulating colours become the line's own.
            ls.colour[0] = (uint8_t)mi.base[0];
            ls.colour[1] = (uint8_t)mi.base[1];
            ls.colour[2] = (uint8_t)mi.base[2];
        }
        for (br_uint32 f = 0; f < nfaces; ++f) {
            const br_prep_face& face = faces[f];
            for (int k = 0; k < 3; ++k) {
                br_uint16 e = face.edges[k];
                br_uint16 a = face.vertices[k], b = face.vertices[(k + 1) % 3];
                if (e == 0 || a >= nverts || b >= nverts) continue;
                if (e <= nedges) {
                    if (sc.edge_drawn[e]) continue;
                    sc.edge_drawn[e] = 1;
                }
                DrawLine(sc, ls, tv[a], tv[b]);
            }
        }
        return;
    }
    FaceOut out;
    DrawFaces(w, base, tv, nullptr, sc.front.data(), out);
}

void DrawBox(DrawJob& job, br_render_context* ctx, br_material* material, const br_bounds3& box, br_uint8 style) {
    br_prep_vertex v[8];
    std::memset(v, 0, sizeof v);
    for (int i = 0; i < 8; ++i) {
        v[i].p.v[0] = (i & 1) ? box.max.v[0] : box.min.v[0];
        v[i].p.v[1] = (i & 2) ? box.max.v[1] : box.min.v[1];
        v[i].p.v[2] = (i & 4) ? box.max.v[2] : box.min.v[2];
        v[i].colour = 0xFFFFFFu;
    }
    // Two triangles per side; the diagonals are inner edges.
    static const br_uint16 sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                          {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static const br_uint16 side_normals[6][3] = {{2, 0, 0}, {2, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}};
    br_prep_face f[12];
    std::memset(f, 0, sizeof f);
    auto edge_number = [](br_uint16 a, br_uint16 b) -> br_uint16 {
        if (a > b) {
            br_uint16 t = a;
            a = b;
            b = t;
        }
        // The 12 box edges join corners differing in one bit.
        static const br_uint16 pairs[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (int i = 0; i < 12; ++i)
            if (pairs[i][0] == a && pairs[i][1] == b) return (br_uint16)(i + 1);
        return 0;
    };
    for (int s = 0; s < 6; ++s) {
        br_vector3 n = {{0, 0, 0}};
        int axis = side_normals[s][0];
        n.v[axis] = side_normals[s][1] ? 1.0f : -1.0f;
        br_scalar d = side_normals[s][1] ? box.max.v[axis] : -box.min.v[axis];
        const br_uint16* q = sides[s];
        const br_uint16 tri[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (int t = 0; t < 2; ++t) {
            br_prep_face& face = f[s * 2 + t];
            for (int k = 0; k < 3; ++k) {
                face.vertices[k] = tri[t][k];
                face.edges[k] = edge_number(tri[t][k], tri[t][(k + 1) % 3]);
            }
            face.n = n;
            face.d = d;
        }
    }
    job.sc->edge_drawn.assign(13, 0);
    DrawGroup(job, ctx, material, v, 8, f, 12, style, 12, nullptr, false);
}

}  // namespace

namespace render_scene {

void DrawModel(Scene& sc, br_render_context* ctx, br_model* model, br_material* inherited, br_uint8 style) {
    if (!model) return;
    if (!model->prepared && model->vertices && model->faces && model->nvertices && model->nfaces)
        BrModelUpdate(model, BR_MODU_ALL);
    DrawJob job;
    job.sc = &sc;
    job.view = &sc;
    job.mv = &ctx->model_to_view;
    if (BrMatrix34Inverse(&job.inv, &ctx->model_to_view) == 0.0f) return;
    if (sc.perspective) {
        job.eye[0] = job.inv.m[3][0];
        job.eye[1] = job.inv.m[3][1];
        job.eye[2] = job.inv.m[3][2];
    } else {
        job.eye[0] = job.inv.m[2][0];
        job.eye[1] = job.inv.m[2][1];
        job.eye[2] = job.inv.m[2][2];
    }
    br_material* fallback = inherited ? inherited : BrMaterialDefault();
    if (style >= BR_RSTYLE_BOUNDING_POINTS && style <= BR_RSTYLE_BOUNDING_FACES) {
        const br_bounds3& b = model->bounds;
        for (int k = 0; k < 3; ++k)
            if (!(b.min.v[k] <= b.max.v[k])) return;
        DrawBox(job, ctx, fallback, b, (br_uint8)(style - BR_RSTYLE_BOUNDING_POINTS + BR_RSTYLE_POINTS));
        return;
    }
    br_prepared_model* prep = model->prepared;
    if (!prep || !prep->groups) return;
    if (style == BR_RSTYLE_EDGES) sc.edge_drawn.assign((size_t)prep->nedges + 1, 0);
    Reach reach;
    const bool reached = style != BR_RSTYLE_POINTS && style != BR_RSTYLE_EDGES && sc.target.depth &&
                         ModelReach(sc, model->bounds, ctx->model_to_view, &reach);
    // Queued drawing reads a model as it is drawn: a small one is copied
    // into the queued work, a larger one marked (changing or freeing it
    // draws the queue first).
    const bool copy = prep->nvertices <= kCopied_vertices && prep->nfaces <= kCopied_vertices;
    if (render_queue::Open() && !copy) prep->queued = gKit_render_queue;
    for (br_uint32 g = 0; g < prep->ngroups; ++g) {
        const br_prep_group& group = prep->groups[g];
        if (!group.faces && group.nfaces) continue;
        br_material* m = group.material ? group.material : fallback;
        DrawGroup(job, ctx, m, group.vertices, group.nvertices, group.faces, group.nfaces, style, prep->nedges,
                  reached ? &reach : nullptr, true, copy);
    }
}

}  // namespace render_scene

void BrModelDrawDefault(br_actor*, br_model* model, br_material* material, br_render_context* context, br_uint8 style,
                        int) {
    Scene& sc = gScene;
    if (!context || context->scene != &sc || !sc.active || !sc.valid || !model) return;
    br_render_context* previous = gCurrent_context;
    gCurrent_context = context;
    DrawModel(sc, context, model, material, style);
    gCurrent_context = previous;
}
