// The kit's binary datafiles: a writer of one variant of each kind.
#include "kit/datafile.h"

#include <cstring>
#include <vector>

#include "kit/datafile_chunks.h"
#include "kit/diag.h"
#include "kit/filesystem.h"
#include "kit/kit_internal.h"

namespace {

using namespace kit_datafile;

// Collects a datafile in memory as a run of chunks, with numbers stored high byte first. A chunk
// is a four-byte id, a four-byte length and then the payload, and the length counts the payload
// alone. Each Begin needs its End once the payload is in, or the length stays 0.
struct Writer {
    std::vector<br_uint8> out;

    // Keeps the low eight bits, which the wider writers rely on: U16 passes v >> 8 and then v, so
    // 0x1234 goes out as 12 34.
    void U8(br_uint32 v) { out.push_back((br_uint8)v); }
    void U16(br_uint32 v) {
        U8(v >> 8);
        U8(v);
    }
    void U32(br_uint32 v) {
        U16(v >> 16);
        U16(v);
    }
    // Copies the bit pattern into an integer so that floats get the byte order of U32: 1.0f goes
    // out as 3F 80 00 00.
    void F32(br_scalar f) {
        br_uint32 u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Floats(const br_scalar* v, int n) {
        for (int i = 0; i < n; i++) F32(v[i]);
    }
    // The top byte of the colour is dropped: 0x11223344 goes out as 22 33 44.
    void Colour(br_colour c) {
        U8(c >> 16);
        U8(c >> 8);
        U8(c);
    }
    // Writes at most kMaxName characters and then a zero byte. A null name gives just the zero, so
    // the field is there either way.
    void Name(const char* s) {
        br_size_t n = s ? std::strlen(s) : 0;
        if (n > kMaxName) n = kMaxName;
        for (br_size_t i = 0; i < n; i++) U8((br_uint8)s[i]);
        U8(0);
    }
    // Starts a chunk; End patches its length.
    size_t Begin(br_uint32 id) {
        U32(id);
        U32(0);
        // An offset rather than a pointer, as the buffer may move when it grows.
        return out.size();
    }
    // start is what Begin returned, so the length field is the four bytes just before it. At the
    // head of a file FileInfo gets start 8 and adds 8 bytes; End then sets bytes 4 to 7 to 00 00
    // 00 08.
    void End(size_t start) {
        br_uint32 len = (br_uint32)(out.size() - start);
        for (int k = 0; k < 4; k++) out[start - 4 + k] = (br_uint8)(len >> (24 - 8 * k));
    }
    void Empty(br_uint32 id) { End(Begin(id)); }
    void FileInfo(br_uint32 type) {
        size_t c = Begin(C_FILE_INFO);
        U32(type);
        U32(2);
        End(c);
    }
};

bool WriteFile(const char* name, const std::vector<br_uint8>& data) {
    void* f = BrFileOpenWrite(name, 0);
    if (!f) {
        BrWarning("%s: cannot open for writing", name ? name : "(null)");
        return false;
    }
    // Elements are one byte long, so the count that comes back can be compared with the buffer
    // size. An empty buffer skips the call and counts as complete.
    br_size_t n = data.empty() ? 0 : BrFileWrite(data.data(), 1, data.size(), f);
    BrFileClose(f);
    if (n != data.size()) {
        BrWarning("%s: short write", name);
        return false;
    }
    return true;
}

// Writes the description chunk, without the pixels. The checks all come before Begin, so a false
// return has added nothing to w and the caller can simply leave the pixelmap out.
bool WritePixelmapBody(Writer& w, const br_pixelmap* pm) {
    if (!pm || pm->type > BR_PMT_MAX || !pm->pixels || !pm->width || !pm->height) return false;
    KitRenderSettle();
    br_uint32 s = BrPixelmapFileElementSize(pm->type);
    br_uint32 bits = pm->type <= BR_PMT_INDEX_4 ? (1u << pm->type) : BrPixelmapPixelSize(pm->type) * 8;
    // Bytes in one row without padding, rounded up: a 4-bit map 5 wide takes (20 + 7) / 8 = 3.
    // This goes into the chunk instead of pm->row_bytes, and WritePixels must work it out the same
    // way.
    br_uint32 packed = (pm->width * bits + 7) / 8;
    if (s == 0 || packed % s) s = 1;
    size_t c = w.Begin(C_PIXELMAP);
    w.U8(pm->type);
    w.U16(packed);
    w.U16(pm->width);
    w.U16(pm->height);
    // A negative origin is stored as its low 16 bits: -1 becomes FF FF.
    w.U16((br_uint16)pm->origin_x);
    w.U16((br_uint16)pm->origin_y);
    w.U16(pm->mip_offset);
    w.Name(pm->identifier);
    w.End(c);
    return true;
}

// Reads pm without checking it, so WritePixelmapBody must have accepted the same pixelmap first.
void WritePixels(Writer& w, const br_pixelmap* pm) {
    br_uint32 s = BrPixelmapFileElementSize(pm->type);
    br_uint32 psize = BrPixelmapPixelSize(pm->type);
    br_uint32 bits = pm->type <= BR_PMT_INDEX_4 ? (1u << pm->type) : psize * 8;
    br_uint32 packed = (pm->width * bits + 7) / 8;
    // A row must hold a whole number of elements. With s = 2 and packed = 3 the inner loops would
    // run past the row, so such a row goes out as single bytes.
    if (s == 0 || packed % s) s = 1;
    size_t c = w.Begin(C_PIXELS);
    // Counts elements, not bytes, over all rows: packed 6, s 2 and height 4 give 12.
    w.U32(packed / s * pm->height);
    w.U32(s);
    for (br_uint32 y = 0; y < pm->height; y++) {
        // Steps through memory by row_bytes but copies only packed bytes, so padding at the end of
        // a row stays out of the file.
        const br_uint8* row = static_cast<const br_uint8*>(pm->pixels) + (ptrdiff_t)(pm->base_y + y) * pm->row_bytes +
                              (ptrdiff_t)pm->base_x * psize;
        // The bytes of each element go out last first, which turns little-endian pixels into the
        // file's order: 34 12 in memory becomes 12 34. With s = 1 this is a plain copy.
        for (br_uint32 i = 0; i < packed; i += s)
            for (br_uint32 k = 0; k < s; k++) w.U8(row[i + s - 1 - k]);
    }
    w.End(c);
}

// A usable map goes between the description and the pixels of pm, followed by C_ADD_MAP. Only one
// level is written: a map of the map is not followed. If WritePixelmapBody turns the map down, pm
// is still saved without it.
bool WritePixelmap(Writer& w, const br_pixelmap* pm) {
    if (!WritePixelmapBody(w, pm)) return false;
    if (pm->map && pm->map->pixels && pm->map->type <= BR_PMT_MAX && pm->map != pm) {
        if (WritePixelmapBody(w, pm->map)) {
            WritePixels(w, pm->map);
            w.Empty(C_ADD_MAP);
        }
    }
    WritePixels(w, pm);
    w.Empty(C_END);
    return true;
}

// Stores the name alone, never the pixels. A pixelmap without a name cannot be referred to, so it
// leaves no chunk.
void WriteRef(Writer& w, br_uint32 id, const br_pixelmap* pm) {
    if (!pm || !pm->identifier) return;
    size_t c = w.Begin(id);
    w.Name(pm->identifier);
    w.End(c);
}

// The maps go in as references after the material's own chunk, so their pixels have to be saved
// separately, for instance with BrPixelmapSaveMany.
bool WriteMaterial(Writer& w, const br_material* m) {
    if (!m) return false;
    size_t c = w.Begin(C_MATERIAL);
    w.Colour(m->colour);
    w.U8(m->opacity);
    w.F32(m->ka);
    w.F32(m->kd);
    w.F32(m->ks);
    w.F32(m->power);
    w.U32(m->flags);
    // Reads the transform as one run of six values from m[0][0], so its rows must lie next to each
    // other.
    w.Floats(&m->map_transform.m[0][0], 6);
    w.U16(m->mode);
    w.U8(m->index_base);
    w.U8(m->index_range);
    w.F32(m->fog_min);
    w.F32(m->fog_max);
    w.Colour(m->fog_colour);
    w.U32((br_uint32)m->subdivide_tolerance);
    w.Name(m->identifier);
    w.End(c);
    WriteRef(w, C_COLOUR_MAP_REF, m->colour_map);
    WriteRef(w, C_INDEX_SHADE_REF, m->index_shade);
    WriteRef(w, C_INDEX_BLEND_REF, m->index_blend);
    WriteRef(w, C_SCREENDOOR_REF, m->screendoor);
    WriteRef(w, C_INDEX_FOG_REF, m->index_fog);
    w.Empty(C_END);
    return true;
}

// Each attribute has a chunk of its own that starts with a count. Entry i of every vertex chunk
// belongs to vertex i, and the face chunks line up in the same way.
bool WriteModel(Writer& w, const br_model* m) {
    if (!m) return false;
    br_uint32 nv = m->vertices ? m->nvertices : 0;
    // Faces whose corners lie beyond the vertices are left out (as the
    // prepared form leaves them out), so that the file reads back.
    std::vector<const br_face*> faces;
    for (br_uint32 i = 0; m->faces && i < m->nfaces; i++) {
        const br_face& f = m->faces[i];
        // With four vertices, a corner index of 4 drops the face. Without a vertex array nv is 0,
        // no face passes and the face chunks are left out too.
        if (f.vertices[0] < nv && f.vertices[1] < nv && f.vertices[2] < nv) faces.push_back(&f);
    }
    // The face chunks below use this filtered count and list, not m->nfaces, so that they stay in
    // step with each other.
    br_uint32 nf = (br_uint32)faces.size();
    size_t c = w.Begin(C_MODEL);
    w.U16(m->flags);
    w.Floats(m->pivot.v, 3);
    w.U16(m->crease_angle);
    w.F32(m->radius);
    w.Floats(m->bounds.min.v, 3);
    w.Floats(m->bounds.max.v, 3);
    w.Name(m->identifier);
    w.End(c);
    if (nv) {
        c = w.Begin(C_VERTICES);
        w.U32(nv);
        for (br_uint32 i = 0; i < nv; i++) w.Floats(m->vertices[i].p.v, 3);
        w.End(c);
        c = w.Begin(C_VERTEX_UV);
        w.U32(nv);
        for (br_uint32 i = 0; i < nv; i++) w.Floats(m->vertices[i].map.v, 2);
        w.End(c);
        c = w.Begin(C_VERTEX_COLOUR);
        w.U32(nv);
        for (br_uint32 i = 0; i < nv; i++) {
            w.U8(m->vertices[i].index);
            w.U8(m->vertices[i].red);
            w.U8(m->vertices[i].green);
            w.U8(m->vertices[i].blue);
        }
        w.End(c);
        c = w.Begin(C_VERTEX_NORMAL);
        w.U32(nv);
        for (br_uint32 i = 0; i < nv; i++) w.Floats(m->vertices[i].n.v, 3);
        w.End(c);
    }
    if (nf) {
        c = w.Begin(C_FACES);
        w.U32(nf);
        for (br_uint32 i = 0; i < nf; i++) {
            const br_face& f = *faces[i];
            w.U16(f.vertices[0]);
            w.U16(f.vertices[1]);
            w.U16(f.vertices[2]);
            w.U16(f.smoothing);
            w.U8(f.flags);
        }
        w.End(c);
        c = w.Begin(C_FACE_COLOUR);
        w.U32(nf);
        for (br_uint32 i = 0; i < nf; i++) w.U32(faces[i]->colour);
        w.End(c);
        // Materials by name, in order of first use.
        std::vector<const br_material*> used;
        // 0 stands for no material; other values are one more than the place in used. Faces with
        // materials A, none, B, A give 1, 0, 2, 1.
        std::vector<br_uint16> index(nf, 0);
        for (br_uint32 i = 0; i < nf; i++) {
            const br_material* mat = faces[i]->material;
            if (!mat) continue;
            // Materials are told apart by address, so two with the same name take two entries.
            size_t k = 0;
            while (k < used.size() && used[k] != mat) k++;
            if (k == used.size()) used.push_back(mat);
            index[i] = (br_uint16)(k + 1);
        }
        if (!used.empty()) {
            c = w.Begin(C_MATERIAL_INDEX);
            w.U32((br_uint32)used.size());
            // An unnamed material still takes its place, as an empty name; skipping it would shift
            // the indices after it.
            for (const br_material* mat : used) w.Name(mat->identifier);
            w.End(c);
            c = w.Begin(C_FACE_MATERIAL);
            w.U32(nf);
            w.U32(2);
            for (br_uint32 i = 0; i < nf; i++) w.U16(index[i]);
            w.End(c);
        }
    }
    w.Empty(C_END);
    return true;
}

// Writes the actor, what hangs on it, and then its children by recursion. C_END is left to the
// caller, since a call for a child must not end the file entry. The siblings of the top actor are
// not followed.
void WriteActorTree(Writer& w, const br_actor* a) {
    size_t c = w.Begin(C_ACTOR);
    w.U8(a->type);
    w.U8(a->render_style);
    w.Name(a->identifier);
    w.End(c);
    // An identity transform leaves no chunk. Every other kind is saved as a matrix, so the form it
    // was given in is lost; the chunk id only tells BR_TRANSFORM_MATRIX34 from the rest.
    if (a->t.type != BR_TRANSFORM_IDENTITY) {
        br_matrix34 m;
        BrTransformToMatrix34(&m, &a->t);
        c = w.Begin(a->t.type == BR_TRANSFORM_MATRIX34 ? C_TRANSFORM_MATRIX34 : C_TRANSFORM_MATRIX34_LP);
        w.Floats(&m.m[0][0], 12);
        w.End(c);
        w.Empty(C_ACTOR_TRANSFORM);
    }
    if (a->material && a->material->identifier) {
        c = w.Begin(C_ACTOR_MATERIAL);
        w.Name(a->material->identifier);
        w.End(c);
    }
    if (a->model && a->model->identifier) {
        c = w.Begin(C_ACTOR_MODEL);
        w.Name(a->model->identifier);
        w.End(c);
    }
    // The actor type decides what type_data points to, so each cast holds only under its own case
    // label. Data of types not listed is not saved.
    if (a->type_data) {
        switch (a->type) {
        case BR_ACTOR_LIGHT: {
            const br_light* l = static_cast<const br_light*>(a->type_data);
            c = w.Begin(C_LIGHT);
            w.U8(l->type);
            w.Colour(l->colour);
            w.F32(l->attenuation_c);
            w.F32(l->attenuation_l);
            w.F32(l->attenuation_q);
            w.U16(l->cone_inner);
            w.U16(l->cone_outer);
            w.F32(l->radius_inner);
            w.F32(l->radius_outer);
            w.F32(l->falloff);
            w.U32(0);
            w.Name(l->identifier);
            w.End(c);
            w.Empty(C_ACTOR_LIGHT);
            break;
        }
        case BR_ACTOR_CAMERA: {
            const br_camera* cam = static_cast<const br_camera*>(a->type_data);
            c = w.Begin(C_CAMERA);
            w.U8(cam->type);
            w.U16(cam->field_of_view);
            w.F32(cam->hither_z);
            w.F32(cam->yon_z);
            w.F32(cam->aspect);
            w.Name(cam->identifier);
            w.End(c);
            w.Empty(C_ACTOR_CAMERA);
            break;
        }
        case BR_ACTOR_BOUNDS:
        case BR_ACTOR_BOUNDS_CORRECT: {
            const br_bounds3* b = static_cast<const br_bounds3*>(a->type_data);
            c = w.Begin(C_BOUNDS);
            w.Floats(b->min.v, 3);
            w.Floats(b->max.v, 3);
            w.End(c);
            w.Empty(C_ACTOR_BOUNDS);
            break;
        }
        case BR_ACTOR_CLIP_PLANE: {
            const br_vector4* p = static_cast<const br_vector4*>(a->type_data);
            c = w.Begin(C_PLANE);
            w.Floats(p->v, 4);
            w.End(c);
            w.Empty(C_ACTOR_CLIP_PLANE);
            break;
        }
        default: break;
        }
    }
    // Children are added at the head when read: write them last first.
    std::vector<const br_actor*> children;
    for (const br_actor* ch = a->children; ch; ch = ch->next) children.push_back(ch);
    // Testing before the decrement lets the unsigned index stop at 0 without wrapping. Children A,
    // B, C go out as C, B, A, and adding each at the head gives A, B, C again.
    for (size_t i = children.size(); i-- > 0;) {
        WriteActorTree(w, children[i]);
        w.Empty(C_ACTOR_ADD_CHILD);
    }
}

// Builds the whole file in memory before opening it, so when no item can be written an existing
// file of that name is left alone. Null and rejected items are skipped, so the result may be less
// than n; it is 0 when the file itself fails.
template <typename T, typename Fn>
br_uint32 SaveMany(const char* name, T* const* items, br_uint32 n, br_uint32 file_type, Fn write_one) {
    if (!items) return 0;
    Writer w;
    w.FileInfo(file_type);
    br_uint32 written = 0;
    for (br_uint32 i = 0; i < n; i++)
        if (items[i] && write_one(w, items[i])) written++;
    if (!written) return 0;
    return WriteFile(name, w.out) ? written : 0;
}

}  // namespace

br_uint32 BrPixelmapSaveMany(const char* name, br_pixelmap* const* pms, br_uint32 n) {
    return SaveMany(name, pms, n, BR_DATAFILE_PIXELMAPS, WritePixelmap);
}
br_uint32 BrPixelmapSave(const char* name, const br_pixelmap* pm) {
    // The cast only makes the pointer fit the array type; the writer takes it back as const. A
    // null pm becomes a null entry, which SaveMany skips, so the result is 0.
    br_pixelmap* p = const_cast<br_pixelmap*>(pm);
    return BrPixelmapSaveMany(name, &p, 1);
}
br_uint32 BrMaterialSaveMany(const char* name, br_material* const* materials, br_uint32 n) {
    return SaveMany(name, materials, n, BR_DATAFILE_MATERIALS, WriteMaterial);
}
br_uint32 BrMaterialSave(const char* name, const br_material* material) {
    br_material* m = const_cast<br_material*>(material);
    return BrMaterialSaveMany(name, &m, 1);
}
br_uint32 BrModelSaveMany(const char* name, br_model* const* models, br_uint32 n) {
    return SaveMany(name, models, n, BR_DATAFILE_MODELS, WriteModel);
}
br_uint32 BrModelSave(const char* name, const br_model* model) {
    br_model* m = const_cast<br_model*>(model);
    return BrModelSaveMany(name, &m, 1);
}
br_uint32 BrActorSaveMany(const char* name, br_actor* const* actors, br_uint32 n) {
    // The tree writer returns nothing, so this wrapper closes the entry once the whole tree is out
    // and counts every actor that is not null.
    return SaveMany(name, actors, n, BR_DATAFILE_ACTORS, [](Writer& w, const br_actor* a) {
        WriteActorTree(w, a);
        w.Empty(C_END);
        return true;
    });
}
br_uint32 BrActorSave(const char* name, const br_actor* actor) {
    br_actor* a = const_cast<br_actor*>(actor);
    return BrActorSaveMany(name, &a, 1);
}
