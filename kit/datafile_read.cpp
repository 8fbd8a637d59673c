// The kit's binary datafiles: a chunk reader driving a small stack machine.
//
// A file is read whole through the installed file system and parsed from
// memory; every read is checked against the end of the data. Known chunks
// are parsed by their structure (their stated lengths are not trusted);
// unknown chunks are skipped by their length, and so are the chunks of the
// oldest model form, which carry no counts.
#include "kit/datafile.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "kit/datafile_chunks.h"
#include "kit/diag.h"
#include "kit/filesystem.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"

namespace {

using namespace kit_datafile;

// Turns a datafile into pixelmaps, materials, models or actors by running its chunks through a
// stack. Loader::Run reads an identifier and a length, and Chunk picks a method that pushes a new
// item, fills in the top one or joins the top two. An END chunk pops the finished item and keeps
// it when it is of the kind asked for. The first fault is kept in Reader; Cleanup then frees what
// is left on the stack, and LoadMany frees the finished items. Numbers in the file are big-endian.
const br_size_t kMaxFileSize = 256u << 20;
// Counts items not yet attached. A child must be on the stack above its parent to be attached, so
// this also limits how deep a loaded actor tree can be.
const br_size_t kMaxStack = 1024;
const br_scalar kMax_placement = 1e9f;

// ---------------------------------------------------------------- reading bytes

struct Reader {
    // Borrowed, not copied: the bytes must outlive the reader.
    const br_uint8* data;
    br_size_t size;
    // Never passes size, which is what lets the checks subtract the two without wrapping.
    br_size_t pos = 0;
    const char* fault = nullptr;  // first problem met

    // Keeps the first reason and drops later ones, which are often mere results of it. Returns
    // false so that a caller can report and leave in one statement.
    bool Fail(const char* why) {
        if (!fault) fault = why;
        return false;
    }
    // Compares with the bytes left instead of adding n to pos, which a huge n could wrap. With
    // size 20 and pos 18, asking for 4 compares 4 with 2 and fails.
    bool Has(br_size_t n) { return n <= size - pos ? true : Fail("truncated"); }
    bool U8(br_uint8* v) {
        if (!Has(1)) return false;
        *v = data[pos++];
        return true;
    }
    // The high byte comes first: 0x12 0x34 reads as 0x1234. On failure neither the value nor the
    // position changes.
    bool U16(br_uint16* v) {
        if (!Has(2)) return false;
        *v = (br_uint16)((data[pos] << 8) | data[pos + 1]);
        pos += 2;
        return true;
    }
    bool I16(br_int16* v) {
        br_uint16 u;
        if (!U16(&u)) return false;
        *v = (br_int16)u;
        return true;
    }
    bool U32(br_uint32* v) {
        if (!Has(4)) return false;
        *v = ((br_uint32)data[pos] << 24) | ((br_uint32)data[pos + 1] << 16) | ((br_uint32)data[pos + 2] << 8) |
             data[pos + 3];
        pos += 4;
        return true;
    }
    bool I32(br_int32* v) {
        br_uint32 u;
        if (!U32(&u)) return false;
        *v = (br_int32)u;
        return true;
    }
    // A value that is not finite cannot be right in any chunk.
    bool F32(br_scalar* v) {
        br_uint32 u;
        if (!U32(&u)) return false;
        // Copies the bits, since a conversion would turn the integer's value into a float.
        std::memcpy(v, &u, 4);
        return std::isfinite(*v) ? true : Fail("a value that is not finite");
    }
    bool Floats(br_scalar* v, int n) {
        for (int i = 0; i < n; i++)
            if (!F32(&v[i])) return false;
        return true;
    }
    bool Colour(br_colour* c) {
        if (!Has(3)) return false;
        *c = BR_COLOUR_RGB(data[pos], data[pos + 1], data[pos + 2]);
        pos += 3;
        return true;
    }
    // A NUL-terminated name, kept to at most 255 characters.
    bool Name(std::string* out) {
        // The search stops at the end of the data, so a name that is cut off is a fault and not a
        // read past the block.
        const void* nul = pos < size ? std::memchr(data + pos, 0, size - pos) : nullptr;
        if (!nul) return Fail("a name without a terminator");
        br_size_t len = (br_size_t)(static_cast<const br_uint8*>(nul) - (data + pos));
        out->assign(reinterpret_cast<const char*>(data + pos), len < kMaxName ? len : kMaxName);
        // Steps over the full length even when the name was cut, so the next field is read from
        // the right place.
        pos += len + 1;
        return true;
    }
    bool Skip(br_size_t n) {
        if (!Has(n)) return false;
        pos += n;
        return true;
    }
};

// ---------------------------------------------------------------- items on the stack

enum ItemKind { I_PIXELMAP, I_MATERIAL, I_MODEL, I_ACTOR, I_TRANSFORM, I_LIGHT, I_CAMERA, I_BOUNDS, I_PLANE };

// Something read but not yet attached to another item. The stack owns it until it is attached,
// kept as a result or freed. The fields after p serve models, holding what later chunks need to
// know while the model is being put together.
struct Item {
    ItemKind kind;
    void* p;
    std::vector<std::string> material_names;  // a model's MATERIAL_INDEX
    // Set once the chunk has been taken, so that a second one is refused instead of replacing the
    // first array.
    bool has_vertices = false, has_faces = false;
    br_uint32 uv_count = 0, colour_count = 0, normal_count = 0;
};

// The four kinds with a free function of their own go through it; the rest are plain resource
// blocks. p is cleared so that the item no longer refers to freed memory.
void FreeItem(Item& it) {
    switch (it.kind) {
    case I_PIXELMAP: BrPixelmapFree(static_cast<br_pixelmap*>(it.p)); break;
    case I_MATERIAL: BrMaterialFree(static_cast<br_material*>(it.p)); break;
    case I_MODEL: BrModelFree(static_cast<br_model*>(it.p)); break;
    case I_ACTOR: BrActorFree(static_cast<br_actor*>(it.p)); break;
    default: BrResFree(it.p); break;
    }
    it.p = nullptr;
}

// An empty name in the file becomes a null identifier. Otherwise the copy has the item as its
// resource parent.
char* DupName(void* parent, const std::string& name) {
    return name.empty() ? nullptr : BrResStrDup(parent, name.c_str());
}

// Ignores case. The loop ends at the first terminator, and the last test holds only if both names
// end there: "bar" and "bars" compare a terminator with 's' and differ.
bool SameName(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
    return *a == *b;
}

// A name held in a file is looked up in a registry. Names may hold '?' and
// '*' themselves (the game marks special materials with a leading '?'), so
// an item of exactly that name is preferred to the newest pattern match.
template <typename T>
T* FindNamed(const std::string& name, T* (*find)(const char*), br_uint32 (*count)(const char*),
             br_uint32 (*many)(const char*, T**, int)) {
    if (name.empty()) return nullptr;
    if (name.find_first_of("?*") != std::string::npos) {
        // The first call sizes the array and the second says how many were filled in.
        std::vector<T*> found(count(name.c_str()));
        found.resize(many(name.c_str(), found.data(), (int)found.size()));
        for (T* item : found)
            if (item->identifier && SameName(item->identifier, name.c_str())) return item;
    }
    // Reached by names without wildcards, and by those with them when no item has exactly that
    // name.
    return find(name.c_str());
}

br_pixelmap* FindMap(const std::string& name) { return FindNamed(name, BrMapFind, BrMapCount, BrMapFindMany); }
br_pixelmap* FindTable(const std::string& name) { return FindNamed(name, BrTableFind, BrTableCount, BrTableFindMany); }
br_material* FindMaterial(const std::string& name) {
    return FindNamed(name, BrMaterialFind, BrMaterialCount, BrMaterialFindMany);
}
br_model* FindModel(const std::string& name) { return FindNamed(name, BrModelFind, BrModelCount, BrModelFindMany); }

// The pieces of the oldest model form, gathered until OLD_MODEL.
struct OldModelParts {
    // Indexed from 0 by the faces, unlike the names of a MATERIAL_INDEX chunk, which count from 1.
    std::vector<std::string> names;
    std::vector<br_vertex> vertices;
    struct Face {
        br_uint16 v[3];
        br_uint16 material;
        // Stored as 32 bits in the file; OldModel keeps the low 16.
        br_uint32 smoothing;
    };
    std::vector<Face> faces;
    bool any = false;
};

// The state of one load. It is used once: Run, then Cleanup, after which LoadMany hands over or
// frees the results, as Cleanup does not touch them.
struct Loader {
    Reader r;
    const char* file_name;
    ItemKind want;
    br_uint32 max;
    std::vector<void*> results;
    std::vector<Item> stack;
    OldModelParts old;
    // Set when enough items have been finished; Run then stops without looking at the remaining
    // bytes.
    bool done = false;

    Loader(const br_uint8* d, br_size_t n, const char* name, ItemKind k, br_uint32 m)
        : r{d, n}, file_name(name), want(k), max(m) {}

    bool Fail(const char* why) { return r.Fail(why); }

    // Takes over p whatever happens. At the depth limit the item is freed here, so callers must
    // not free it after a failed push.
    bool Push(ItemKind kind, void* p) {
        if (!p) return Fail("out of memory");
        Item it;
        it.kind = kind;
        it.p = p;
        if (stack.size() >= kMaxStack) {
            FreeItem(it);
            return Fail("structure nested too deeply");
        }
        stack.push_back(std::move(it));
        return true;
    }
    // Null when the stack is empty or its top is of another kind. The pointer goes into the
    // vector, so it must not be kept across a push or a pop.
    Item* Top(ItemKind kind) {
        if (stack.empty() || stack.back().kind != kind) return nullptr;
        return &stack.back();
    }
    template <typename T>
    T* TopAs(ItemKind kind) {
        Item* it = Top(kind);
        return it ? static_cast<T*>(it->p) : nullptr;
    }

    // ------------------------------------------------ pixelmaps
    bool PixelmapHeader(bool with_mip) {
        br_uint8 type;
        br_uint16 row_bytes, w, h, mip = 0;
        br_int16 ox, oy;
        std::string name;
        // All fields are read before anything is allocated, so a short chunk leaves nothing to
        // free.
        if (!r.U8(&type) || !r.U16(&row_bytes) || !r.U16(&w) || !r.U16(&h) || !r.I16(&ox) || !r.I16(&oy)) return false;
        // The older header has no such field, and the offset stays 0.
        if (with_mip && !r.U16(&mip)) return false;
        if (!r.Name(&name)) return false;
        if (type > BR_PMT_MAX) return Fail("unknown pixel type");
        if (w == 0 || h == 0) return Fail("a pixelmap of no size");
        br_pixelmap* pm = static_cast<br_pixelmap*>(BrResAllocate(nullptr, sizeof(br_pixelmap), BR_MEMORY_PIXELMAP));
        if (!pm) return Fail("out of memory");
        pm->type = type;
        pm->width = w;
        pm->height = h;
        pm->origin_x = ox;
        pm->origin_y = oy;
        pm->mip_offset = mip;
        // The stored row size is kept until the pixels come (padded rows).
        pm->row_bytes = row_bytes;
        pm->identifier = DupName(pm, name);
        return Push(I_PIXELMAP, pm);
    }

    // Reads an element count and an element size, then a block that must match the pixelmap on top
    // of the stack exactly. The pixelmap stays on the stack throughout, so a failure leaves it for
    // Cleanup.
    bool Pixels() {
        br_uint32 n, s;
        if (!r.U32(&n) || !r.U32(&s)) return false;
        br_pixelmap* pm = TopAs<br_pixelmap>(I_PIXELMAP);
        if (!pm) return Fail("pixels without a pixelmap");
        if (pm->pixels) return Fail("a pixelmap given pixels twice");
        // Multiplied in 64 bits, because 65536 elements of 65536 bytes would come out as 0 in 32.
        uint64_t bytes = (uint64_t)n * s;
        if (bytes > r.size - r.pos) return Fail("pixel count larger than the file");
        // The smallest types hold less than a byte per pixel, and the shift gives their bits: type
        // 0 has 1 bit, type 2 has 4.
        br_uint32 bits = pm->type <= BR_PMT_INDEX_4 ? (1u << pm->type) : BrPixelmapPixelSize(pm->type) * 8;
        // Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
        uint64_t packed = ((uint64_t)pm->width * bits + 7) / 8;
        uint64_t stored = pm->row_bytes;
        uint64_t src_row;
        // Two layouts are taken, rows without padding or rows of the size in the header. For 3
        // pixels of 16 bits in 2 rows with a stored row of 8, a block of 12 bytes is packed and
        // one of 16 is padded.
        if (bytes == packed * pm->height)
            src_row = packed;
        else if (stored > packed && bytes == stored * pm->height)
            src_row = stored;
        else
            return Fail("pixel block does not match the pixelmap's size");
        // Zero is tested first because of the division. A size that did not divide the row would
        // leave its last bytes unwritten in the swapping loop below.
        if (s == 0 || (packed % s) != 0) return Fail("pixel element size does not fit the rows");
        // Rows are packed, in a block with room for rows padded to a multiple
        // of 4 bytes: an application that rounds row_bytes up to 4 bytes
        // still stays inside the block.
        uint64_t room = (packed + 3) / 4 * 4 * pm->height;
        void* pixels = BrResAllocate(pm, (br_size_t)room, BR_MEMORY_PIXELS);
        if (!pixels) return Fail("out of memory");
        br_uint8* dst = static_cast<br_uint8*>(pixels);
        const br_uint8* src = r.data + r.pos;
        for (br_uint32 y = 0; y < pm->height; y++) {
            const br_uint8* sr = src + y * src_row;
            br_uint8* dr = dst + y * packed;
            // Elements of 2 to 4 bytes have their byte order reversed, so 0x12 0x34 is stored as
            // 0x34 0x12. Single bytes and larger elements are copied as they stand.
            if (s >= 2 && s <= 4) {
                for (uint64_t i = 0; i + s <= packed; i += s)
                    for (br_uint32 k = 0; k < s; k++) dr[i + k] = sr[i + s - 1 - k];
            } else {
                std::memcpy(dr, sr, (size_t)packed);
            }
        }
        // Passes the padding of the source rows too, as bytes counts the block as stored.
        r.pos += (br_size_t)bytes;
        pm->pixels = pixels;
        // From here the row size describes the block in memory and no longer the one in the file.
        pm->row_bytes = (br_int32)packed;
        pm->flags |= BR_PMF_OWN_PIXELS;
        // Left off for types whose pixel size is reported as 0.
        if (BrPixelmapPixelSize(pm->type)) pm->flags |= BR_PMF_ROWS_CONTIGUOUS;
        if (pm->type == BR_PMT_DEPTH_16 || pm->type == BR_PMT_DEPTH_32) pm->flags |= BR_PMF_DEPTH;
        return true;
    }

    bool AddMap() {
        if (stack.size() < 2 || stack.back().kind != I_PIXELMAP || stack[stack.size() - 2].kind != I_PIXELMAP)
            return Fail("a palette attach without two pixelmaps");
        br_pixelmap* palette = static_cast<br_pixelmap*>(stack.back().p);
        // Tested while both pixelmaps are still on the stack, so Cleanup frees them on failure.
        if (!palette->pixels) return Fail("a palette without pixels");
        stack.pop_back();
        br_pixelmap* pm = static_cast<br_pixelmap*>(stack.back().p);
        if (pm->map) {
            // The palette has left the stack by now, so it must be freed by hand.
            BrPixelmapFree(palette);
            return Fail("a pixelmap given two palettes");
        }
        // The palette becomes a resource child of the pixelmap it belongs to.
        BrResAdd(pm, palette);
        pm->map = palette;
        return true;
    }

    // ------------------------------------------------ materials
    bool MaterialHeader(int variant) {
        // What BrMaterialAllocate sets stays in place for fields that an older variant does not
        // hold.
        br_material* m = BrMaterialAllocate(nullptr);
        if (!m) return Fail("out of memory");
        br_uint8 opacity, base, range;
        // The order of the reads is the order in the file, and the chain stops at the first one
        // that fails.
        bool ok = r.Colour(&m->colour) && r.U8(&opacity) && r.F32(&m->ka) && r.F32(&m->kd) && r.F32(&m->ks) &&
                  r.F32(&m->power);
        if (ok) {
            // The oldest variant stores the flags in 16 bits, the later ones in 32.
            if (variant == C_MATERIAL_OLDEST) {
                br_uint16 f;
                ok = r.U16(&f);
                m->flags = f;
            } else {
                ok = r.U32(&m->flags);
            }
        }
        // Six numbers in a row, the whole of the texture mapping matrix.
        ok = ok && r.Floats(&m->map_transform.m[0][0], 6);
        if (ok && variant == C_MATERIAL) ok = r.U16(&m->mode);
        ok = ok && r.U8(&base) && r.U8(&range);
        if (ok && variant != C_MATERIAL_OLDEST) {
            ok = r.F32(&m->fog_min) && r.F32(&m->fog_max) && r.Colour(&m->fog_colour) && r.I32(&m->subdivide_tolerance);
        }
        std::string name;
        ok = ok && r.Name(&name);
        if (!ok) {
            // Not on the stack yet, so Cleanup would not find it.
            BrMaterialFree(m);
            return false;
        }
        m->opacity = opacity;
        m->index_base = base;
        m->index_range = range;
        m->identifier = DupName(m, name);
        return Push(I_MATERIAL, m);
    }

    // Sets one map or table of the material on top. A name that the registry does not hold gives
    // null and the load goes on, so maps and tables have to be registered before the materials
    // that name them are loaded.
    bool MaterialRef(br_uint32 id) {
        std::string name;
        if (!r.Name(&name)) return false;
        br_material* m = TopAs<br_material>(I_MATERIAL);
        if (!m) return Fail("a material reference without a material");
        br_pixelmap* found = id == C_COLOUR_MAP_REF ? FindMap(name) : FindTable(name);
        switch (id) {
        case C_COLOUR_MAP_REF: m->colour_map = found; break;
        case C_INDEX_SHADE_REF: m->index_shade = found; break;
        case C_INDEX_BLEND_REF: m->index_blend = found; break;
        case C_SCREENDOOR_REF: m->screendoor = found; break;
        case C_INDEX_FOG_REF: m->index_fog = found; break;
        default: break;
        }
        return true;
    }

    // ------------------------------------------------ models
    bool ModelHeader(br_uint32 id) {
        // Zeros stand in for what the older headers lack: one of them has only flags and a name,
        // the oldest only a name.
        br_uint16 flags = 0, crease = 0;
        br_vector3 pivot{};
        br_scalar radius = 0;
        br_bounds3 bounds{};
        std::string name;
        bool ok = true;
        if (id == C_MODEL)
            ok = r.U16(&flags) && r.Floats(pivot.v, 3) && r.U16(&crease) && r.F32(&radius) &&
                 r.Floats(bounds.min.v, 3) && r.Floats(bounds.max.v, 3);
        else if (id == C_OLD_MODEL_2)
            ok = r.U16(&flags);
        ok = ok && r.Name(&name);
        if (!ok) return false;
        // Starts without vertices and faces; their own chunks supply the arrays.
        br_model* m = BrModelAllocate(nullptr, 0, 0);
        if (!m) return Fail("out of memory");
        m->identifier = DupName(m, name);
        m->flags = flags;
        m->pivot = pivot;
        m->crease_angle = crease;
        m->radius = radius;
        m->bounds = bounds;
        return Push(I_MODEL, m);
    }

    // Reads the count of a counted chunk and checks count x size against the
    // data left. The chunk's stated length is not trusted: the elements are
    // read by their structure, as every known chunk is.
    bool Counted(br_uint32 elem, br_uint32* count) {
        if (!r.U32(count)) return false;
        // The product is taken in 64 bits: a count of 0x40000000 with 12-byte elements would be 0
        // in 32 and pass the test.
        if ((uint64_t)*count * elem > r.size - r.pos) return Fail("truncated (a count larger than the data left)");
        return true;
    }

    bool Vertices() {
        br_uint32 n;
        if (!Counted(12, &n)) return false;
        Item* it = Top(I_MODEL);
        if (!it) return Fail("vertices without a model");
        if (it->has_vertices) return Fail("a model given vertices twice");
        // The model's count is 16 bits wide, so a larger number would be cut when it is stored
        // below.
        if (n > 65535) return Fail("too many vertices");
        br_model* m = static_cast<br_model*>(it->p);
        if (n) {
            m->vertices = static_cast<br_vertex*>(BrResAllocate(m, n * sizeof(br_vertex), BR_MEMORY_VERTICES));
            if (!m->vertices) return Fail("out of memory");
        }
        // Counted has shown that the bytes are there, so the result is not tested. A value that is
        // not finite still records a fault, and LoadMany then gives up the whole file.
        for (br_uint32 i = 0; i < n; i++) r.Floats(m->vertices[i].p.v, 3);
        m->nvertices = m->vertex_room = (br_uint16)n;
        it->has_vertices = true;
        return true;
    }

    // Fills in one attribute of vertices that already exist. The count is 0 until a VERTICES chunk
    // has come, so data placed before it is refused. Fewer entries than vertices are accepted, and
    // the remaining vertices are left alone.
    bool VertexData(br_uint32 id) {
        // Two floats, four bytes or three floats for each vertex.
        br_uint32 elem = id == C_VERTEX_UV ? 8 : id == C_VERTEX_COLOUR ? 4 : 12;
        br_uint32 n;
        if (!Counted(elem, &n)) return false;
        Item* it = Top(I_MODEL);
        if (!it) return Fail("vertex data without a model");
        br_model* m = static_cast<br_model*>(it->p);
        if (n > m->nvertices) return Fail("more vertex data than vertices");
        for (br_uint32 i = 0; i < n; i++) {
            br_vertex& v = m->vertices[i];
            if (id == C_VERTEX_UV) {
                r.Floats(v.map.v, 2);
            } else if (id == C_VERTEX_COLOUR) {
                r.U8(&v.index);
                r.U8(&v.red);
                r.U8(&v.green);
                r.U8(&v.blue);
            } else {
                r.Floats(v.n.v, 3);
            }
        }
        if (id == C_VERTEX_UV) it->uv_count = n;
        return true;
    }

    bool Faces(br_uint32 id) {
        // Three indices take 6 bytes and the flags 1; smoothing takes 2 in the newer form and 1 in
        // the older.
        br_uint32 elem = id == C_FACES ? 9 : 8;
        br_uint32 n;
        if (!Counted(elem, &n)) return false;
        Item* it = Top(I_MODEL);
        if (!it) return Fail("faces without a model");
        if (it->has_faces) return Fail("a model given faces twice");
        if (n > 65535) return Fail("too many faces");
        br_model* m = static_cast<br_model*>(it->p);
        if (n) {
            m->faces = static_cast<br_face*>(BrResAllocate(m, n * sizeof(br_face), BR_MEMORY_FACES));
            if (!m->faces) return Fail("out of memory");
        }
        for (br_uint32 i = 0; i < n; i++) {
            br_face& f = m->faces[i];
            r.U16(&f.vertices[0]);
            r.U16(&f.vertices[1]);
            r.U16(&f.vertices[2]);
            if (id == C_FACES) {
                r.U16(&f.smoothing);
            } else {
                br_uint8 group = 0;
                r.U8(&group);
                // The older form names one group and the newer holds a mask. Group 0 belongs to
                // all 16 bits, group 1 gives bit 0, group 16 gives bit 15, and group 17 wraps
                // round to bit 0 again.
                f.smoothing = group == 0 ? (br_uint16)0xFFFF : (br_uint16)(1u << ((group - 1) % 16));
            }
            r.U8(&f.flags);
        }
        m->nfaces = m->face_room = (br_uint16)n;
        it->has_faces = true;
        return true;
    }

    // Needs the faces to be there already, as the count is compared with nfaces. Colours take 4
    // bytes for each face, equations 16: a normal and a distance.
    bool FaceData(br_uint32 id) {
        br_uint32 elem = id == C_FACE_COLOUR ? 4 : 16;
        br_uint32 n;
        if (!Counted(elem, &n)) return false;
        br_model* m = TopAs<br_model>(I_MODEL);
        if (!m) return Fail("face data without a model");
        if (n > m->nfaces) return Fail("more face data than faces");
        for (br_uint32 i = 0; i < n; i++) {
            br_face& f = m->faces[i];
            if (id == C_FACE_COLOUR) {
                br_uint32 c = 0;
                r.U32(&c);
                f.colour = c;
                // The top byte of the colour doubles as the index: 0x80FF0000 gives 0x80.
                f.index = (br_uint8)(c >> 24);
            } else {
                r.Floats(f.n.v, 3);
                r.F32(&f.d);
            }
        }
        return true;
    }

    // Older writers give this chunk a length short of the names it holds.
    bool MaterialIndex() {
        br_uint32 n;
        if (!r.U32(&n)) return false;
        Item* it = Top(I_MODEL);
        if (!it) return Fail("a material index without a model");
        // A name takes at least its terminator, so there cannot be more names than bytes left.
        // This also bounds the loop.
        if (n > r.size - r.pos) return Fail("truncated (a count larger than the data left)");
        // A second index replaces the first; it does not add to it.
        it->material_names.clear();
        for (br_uint32 i = 0; i < n; i++) {
            std::string name;
            if (!r.Name(&name)) return false;
            it->material_names.push_back(name);
        }
        return true;
    }

    // Gives faces their materials by number into the names read by MaterialIndex, which must
    // therefore come earlier in the file, as must the faces.
    bool FaceMaterial() {
        br_uint32 n, s;
        if (!r.U32(&n) || !r.U32(&s)) return false;
        if ((uint64_t)n * s > r.size - r.pos) return Fail("truncated");
        Item* it = Top(I_MODEL);
        if (!it) return Fail("face materials without a model");
        if (s != 2) return Fail("face material entries are not 16-bit");
        br_model* m = static_cast<br_model*>(it->p);
        if (n > m->nfaces) return Fail("more face materials than faces");
        std::vector<br_material*> found(it->material_names.size());
        // Names are looked up once here, not once for each face. A name that is not registered
        // leaves null, which its faces then take.
        for (size_t i = 0; i < found.size(); i++) found[i] = FindMaterial(it->material_names[i]);
        for (br_uint32 i = 0; i < n; i++) {
            br_uint16 k = 0;
            r.U16(&k);
            // Entries count from 1 and 0 means no material. With two names the values 0, 1 and 2
            // are valid, and 2 picks found[1].
            if (k > found.size()) return Fail("a face material beyond the material index");
            m->faces[i].material = k ? found[k - 1] : nullptr;
        }
        return true;
    }

    bool Pivot() {
        br_vector3 p;
        if (!r.Floats(p.v, 3)) return false;
        br_model* m = TopAs<br_model>(I_MODEL);
        if (!m) return Fail("a pivot without a model");
        m->pivot = p;
        return true;
    }

    // The oldest form.
    bool OldChunk(br_uint32 id, br_uint32 length) {
        if (length > r.size - r.pos) return Fail("truncated");
        // Without counts in these chunks, the stated length decides how much to read.
        br_size_t end = r.pos + length;
        old.any = true;
        if (id == C_OLD_MATERIAL_INDEX) {
            old.names.clear();
            while (r.pos < end) {
                std::string name;
                if (!r.Name(&name)) return false;
                old.names.push_back(name);
            }
            return true;
        }
        br_uint32 elem = id == C_OLD_VERTICES ? 12 : id == C_OLD_VERTICES_UV ? 20 : 12;
        // Whole elements only: 40 bytes of 12-byte vertices make 3, and the 4 bytes over are
        // passed when the position is set to the end of the chunk.
        br_uint32 n = length / elem;
        if (n > 65535) return Fail("too many vertices or faces");
        if (id == C_OLD_FACES) {
            // Replaces what an earlier chunk of the same kind left.
            old.faces.assign(n, OldModelParts::Face{});
            for (auto& f : old.faces) {
                r.U16(&f.v[0]);
                r.U16(&f.v[1]);
                r.U16(&f.v[2]);
                r.U16(&f.material);
                r.U32(&f.smoothing);
            }
        } else {
            old.vertices.assign(n, br_vertex{});
            for (auto& v : old.vertices) {
                r.Floats(v.p.v, 3);
                if (id == C_OLD_VERTICES_UV) r.Floats(v.map.v, 2);
            }
        }
        r.pos = end;
        return true;
    }

    // Builds a model from the pieces gathered by OldChunk, which come before this chunk and not
    // after it as in the newer forms.
    bool OldModel() {
        std::string name;
        if (!r.Name(&name)) return false;
        br_model* m = BrModelAllocate(nullptr, (int)old.vertices.size(), (int)old.faces.size());
        if (!m) return Fail("out of memory");
        m->identifier = DupName(m, name);
        for (size_t i = 0; i < old.vertices.size(); i++) m->vertices[i] = old.vertices[i];
        for (size_t i = 0; i < old.faces.size(); i++) {
            const OldModelParts::Face& of = old.faces[i];
            br_face& f = m->faces[i];
            for (int k = 0; k < 3; k++) f.vertices[k] = of.v[k];
            f.smoothing = (br_uint16)of.smoothing;
            // Without any names the material numbers are ignored.
            if (!old.names.empty()) {
                // Numbers count from 0 here, so with two names 1 is the last valid one. The model
                // is not on the stack yet and has to be freed by hand.
                if (of.material >= old.names.size()) {
                    BrModelFree(m);
                    return Fail("a face material beyond the material index");
                }
                f.material = FindMaterial(old.names[of.material]);
            }
        }
        // The pieces must not carry over into the next model of the file.
        old = OldModelParts{};
        if (!Push(I_MODEL, m)) return false;
        // Makes a later VERTICES or FACES chunk for this model a fault.
        stack.back().has_vertices = stack.back().has_faces = true;
        return true;
    }

    // Left until the end of the model because faces may come before vertices in the file. With 8
    // vertices the highest index accepted is 7.
    bool FinishModel(Item& it) {
        br_model* m = static_cast<br_model*>(it.p);
        for (br_uint32 i = 0; i < m->nfaces; i++)
            for (int k = 0; k < 3; k++)
                if (m->faces[i].vertices[k] >= m->nvertices) return Fail("a face index beyond the vertex count");
        return true;
    }

    // ------------------------------------------------ actors
    bool ActorHeader() {
        br_uint8 type, style;
        std::string name;
        if (!r.U8(&type) || !r.U8(&style) || !r.Name(&name)) return false;
        if (type > BR_ACTOR_MAX) return Fail("unknown actor type");
        if (style > BR_RSTYLE_MAX) return Fail("unknown render style");
        // Comes with the default data of its type, which stays unless an attach chunk replaces it.
        br_actor* a = BrActorAllocate(type, nullptr);
        if (!a) return Fail("out of memory");
        a->render_style = style;
        // The placement starts as an identity matrix (as for any new actor),
        // so that an application editing the matrix moves the actor.
        a->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&a->t.t.mat);
        a->identifier = DupName(a, name);
        return Push(I_ACTOR, a);
    }

    // Whether a placement can be undone: a matrix whose axes span space, a
    // quaternion of some length, a look direction and an up that are apart.
    // Whether every number of a placement lies within kMax_placement: past
    // it a float holds no useful position, and a stretch that large throws
    // the geometry it places out of the float range.
    static bool WithinReach(const br_transform& t) {
        const br_scalar* values = nullptr;
        int count = 0;
        switch (t.type) {
        case BR_TRANSFORM_MATRIX34:
        case BR_TRANSFORM_MATRIX34_LP:
            // The four rows of three lie one after another, so twelve values cover the axes and
            // the position.
            values = &t.t.mat.m[0][0];
            count = 12;
            break;
        case BR_TRANSFORM_QUAT:
            // Only the position is measured for the types without a matrix; Invertible looks at
            // the rotation of some of them.
            values = t.t.quat.t.v;
            count = 3;
            break;
        case BR_TRANSFORM_EULER:
            values = t.t.euler.t.v;
            count = 3;
            break;
        case BR_TRANSFORM_LOOK_UP:
            values = t.t.look_up.t.v;
            count = 3;
            break;
        case BR_TRANSFORM_TRANSLATION:
            values = t.t.translate.t.v;
            count = 3;
            break;
        // No numbers to test, so the count stays 0 and the transform passes.
        default: break;
        }
        for (int i = 0; i < count; i++) {
            if (std::fabs(values[i]) > kMax_placement) return false;
        }
        return true;
    }

    static bool Invertible(const br_transform& t) {
        switch (t.type) {
        case BR_TRANSFORM_MATRIX34:
        case BR_TRANSFORM_MATRIX34_LP: {
            const br_scalar(*m)[3] = t.t.mat.m;
            // The volume spanned by the three axes, worked out in double because the terms can
            // nearly cancel.
            double det = (double)m[0][0] * ((double)m[1][1] * m[2][2] - (double)m[1][2] * m[2][1]) -
                         (double)m[0][1] * ((double)m[1][0] * m[2][2] - (double)m[1][2] * m[2][0]) +
                         (double)m[0][2] * ((double)m[1][0] * m[2][1] - (double)m[1][1] * m[2][0]);
            // Judged as a float, so zero, infinite and very small values all fail. Three axes
            // scaled by 1e-13 give about 1e-39, below the smallest normal float of about 1.2e-38.
            return std::isnormal((float)det);
        }
        case BR_TRANSFORM_QUAT: {
            const br_quat& q = t.t.quat.q;
            // The squared length need not be 1, but it must not vanish, as a quaternion of all
            // zeros gives no rotation.
            double length = (double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z + (double)q.w * q.w;
            return std::isnormal((float)length);
        }
        case BR_TRANSFORM_LOOK_UP: {
            const br_scalar* a = t.t.look_up.look.v;
            const br_scalar* b = t.t.look_up.up.v;
            // The cross product of look and up is zero when they are parallel: (0, 0, -1) with (0,
            // 0, 1) gives no sideways axis, and the transform is refused.
            double x = (double)a[1] * b[2] - (double)a[2] * b[1];
            double y = (double)a[2] * b[0] - (double)a[0] * b[2];
            double z = (double)a[0] * b[1] - (double)a[1] * b[0];
            return std::isnormal((float)(x * x + y * y + z * z));
        }
        // Euler angles, translations and identity can be undone whatever their values.
        default: return true;
        }
    }

    // Reads one placement as an item of its own; Attach later copies it into an actor. It stays
    // off the stack until it has passed the tests, so a failure frees it here.
    bool Transform(br_uint32 id) {
        br_transform* t = static_cast<br_transform*>(BrResAllocate(nullptr, sizeof(br_transform), BR_MEMORY_TRANSFORM));
        if (!t) return Fail("out of memory");
        bool ok = true;
        switch (id) {
        case C_TRANSFORM_MATRIX34:
        case C_TRANSFORM_MATRIX34_LP:
            t->type = id == C_TRANSFORM_MATRIX34 ? BR_TRANSFORM_MATRIX34 : BR_TRANSFORM_MATRIX34_LP;
            ok = r.Floats(&t->t.mat.m[0][0], 12);
            break;
        case C_TRANSFORM_QUAT:
            t->type = BR_TRANSFORM_QUAT;
            ok = r.F32(&t->t.quat.q.x) && r.F32(&t->t.quat.q.y) && r.F32(&t->t.quat.q.z) && r.F32(&t->t.quat.q.w) &&
                 r.Floats(t->t.quat.t.v, 3);
            break;
        case C_TRANSFORM_EULER:
            t->type = BR_TRANSFORM_EULER;
            // The order of the axes is one byte, followed by three 16-bit angles and the position.
            ok = r.U8(&t->t.euler.e.order) && r.U16(&t->t.euler.e.a) && r.U16(&t->t.euler.e.b) &&
                 r.U16(&t->t.euler.e.c) && r.Floats(t->t.euler.t.v, 3);
            break;
        case C_TRANSFORM_LOOK_UP:
            t->type = BR_TRANSFORM_LOOK_UP;
            ok = r.Floats(t->t.look_up.look.v, 3) && r.Floats(t->t.look_up.up.v, 3) && r.Floats(t->t.look_up.t.v, 3);
            break;
        case C_TRANSFORM_TRANSLATION:
            t->type = BR_TRANSFORM_TRANSLATION;
            // Written before the position is read, so that it cannot overwrite the values from the
            // file.
            BrMatrix34Identity(&t->t.mat);
            ok = r.Floats(t->t.translate.t.v, 3);
            break;
        default:
            t->type = BR_TRANSFORM_IDENTITY;
            BrMatrix34Identity(&t->t.mat);
            break;
        }
        // Comes before the inverse test, and a transform failing here skips that test.
        if (ok && !WithinReach(*t)) ok = Fail("a transform beyond the reach of a placement");
        if (ok && !Invertible(*t)) ok = Fail("a transform that cannot be undone");
        if (!ok) {
            BrResFree(t);
            return false;
        }
        return Push(I_TRANSFORM, t);
    }

    bool Bounds() {
        br_bounds3* b = static_cast<br_bounds3*>(BrResAllocate(nullptr, sizeof(br_bounds3), BR_MEMORY_BOUNDS));
        if (!b) return Fail("out of memory");
        // The box is not on the stack yet, so it is freed here.
        if (!r.Floats(b->min.v, 3) || !r.Floats(b->max.v, 3)) {
            BrResFree(b);
            return false;
        }
        return Push(I_BOUNDS, b);
    }

    bool Plane() {
        br_vector4* p = static_cast<br_vector4*>(BrResAllocate(nullptr, sizeof(br_vector4), BR_MEMORY_CLIP_PLANE));
        if (!p) return Fail("out of memory");
        if (!r.Floats(p->v, 4)) {
            BrResFree(p);
            return false;
        }
        return Push(I_PLANE, p);
    }

    bool Camera() {
        // The chunk holds no width and height, so those keep their defaults of 1.
        br_camera* c = BrCameraAllocate();
        if (!c) return Fail("out of memory");
        std::string name;
        bool ok = r.U8(&c->type) && r.U16(&c->field_of_view) && r.F32(&c->hither_z) && r.F32(&c->yon_z) &&
                  r.F32(&c->aspect) && r.Name(&name);
        // Tested after the whole chunk has been read, while the camera is still freed by the
        // branch below.
        if (ok && c->type > BR_CAMERA_PERSPECTIVE) ok = Fail("unknown camera type");
        if (!ok) {
            BrResFree(c);
            return false;
        }
        c->identifier = DupName(c, name);
        return Push(I_CAMERA, c);
    }

    // Reads both forms of a light. They share the fields up to the cone; the newer one adds radii,
    // falloff and regions before the name.
    bool Light(br_uint32 id) {
        br_light* l = BrLightAllocate();
        if (!l) return Fail("out of memory");
        std::string name;
        // The file has the inner cone first, while the structure declares the outer one first.
        bool ok = r.U8(&l->type) && r.Colour(&l->colour) && r.F32(&l->attenuation_c) && r.F32(&l->attenuation_l) &&
                  r.F32(&l->attenuation_q) && r.U16(&l->cone_inner) && r.U16(&l->cone_outer);
        if (ok && id == C_LIGHT) {
            br_uint32 regions;
            ok = r.F32(&l->radius_inner) && r.F32(&l->radius_outer) && r.F32(&l->falloff) && r.U32(&regions) &&
                 r.Name(&name);
            // Regions are read past; the kit does not use them.
            for (br_uint32 i = 0; ok && i < regions; i++) {
                br_uint32 planes;
                // A region is a count followed by 16 bytes for each plane, so 3 planes skip 48.
                // The 64-bit comparison comes first, which keeps the 32-bit product in Skip from
                // wrapping.
                ok = r.U32(&planes) &&
                     ((uint64_t)planes * 16 <= r.size - r.pos ? r.Skip(planes * 16) : Fail("truncated"));
            }
        } else if (ok) {
            ok = r.Name(&name);
        }
        if (!ok) {
            BrResFree(l);
            return false;
        }
        l->identifier = DupName(l, name);
        return Push(I_LIGHT, l);
    }

    // A name that is not registered leaves the pointer null and is no fault. Models and materials
    // must therefore be registered before the actors that use them are loaded.
    bool ActorRef(br_uint32 id) {
        std::string name;
        if (!r.Name(&name)) return false;
        br_actor* a = TopAs<br_actor>(I_ACTOR);
        if (!a) return Fail("a reference without an actor");
        if (id == C_ACTOR_MODEL)
            a->model = FindModel(name);
        else
            a->material = FindMaterial(name);
        return true;
    }

    // Joins the top item to the actor just below it and takes it off the stack. The checks come
    // before the pop, so on a failure both items are still there for Cleanup.
    bool Attach(br_uint32 id) {
        if (stack.size() < 2) return Fail("an attach without two items");
        Item& top = stack.back();
        Item& below = stack[stack.size() - 2];
        if (below.kind != I_ACTOR) return Fail("an attach to something that is not an actor");
        br_actor* a = static_cast<br_actor*>(below.p);
        ItemKind need;
        switch (id) {
        case C_ACTOR_TRANSFORM: need = I_TRANSFORM; break;
        case C_ACTOR_LIGHT: need = I_LIGHT; break;
        case C_ACTOR_CAMERA: need = I_CAMERA; break;
        case C_ACTOR_BOUNDS: need = I_BOUNDS; break;
        case C_ACTOR_CLIP_PLANE: need = I_PLANE; break;
        default: need = I_ACTOR; break;
        }
        if (top.kind != need) return Fail("an attach of the wrong kind of item");
        bool type_ok = true;
        // The type tells other code how to read type_data, so a light's data must not end up on,
        // say, a camera actor.
        if (need == I_LIGHT) type_ok = a->type == BR_ACTOR_LIGHT;
        if (need == I_CAMERA) type_ok = a->type == BR_ACTOR_CAMERA;
        if (need == I_BOUNDS) type_ok = a->type == BR_ACTOR_BOUNDS || a->type == BR_ACTOR_BOUNDS_CORRECT;
        if (need == I_PLANE) type_ok = a->type == BR_ACTOR_CLIP_PLANE;
        if (!type_ok) return Fail("type data that does not fit the actor's type");
        // Copied out first, because the reference to the top item ends with the pop.
        void* p = top.p;
        stack.pop_back();
        if (need == I_TRANSFORM) {
            // The transform is stored by value in the actor, so its block is no longer needed.
            a->t = *static_cast<br_transform*>(p);
            BrResFree(p);
        } else if (need == I_ACTOR) {
            // Children go in at the head, so a loaded list runs in the reverse of the file's
            // order.
            BrActorAdd(a, static_cast<br_actor*>(p));
        } else {
            // Frees the default data made with the actor, but only where the actor is its resource
            // parent.
            if (a->type_data && BrResParent(a->type_data) == a) BrResFree(a->type_data);
            // Ties the new data to the actor in the same way as the default was.
            BrResAdd(a, p);
            a->type_data = p;
        }
        return true;
    }

    // ------------------------------------------------ the end of an item
    bool End() {
        // One finished item must stand alone. Anything above it should have been attached by now,
        // and leaving it would mix it into the next item.
        if (stack.size() != 1) return Fail(stack.empty() ? "an end without an item" : "an end with unattached items");
        // Off the stack from here on, so each failure below has to free the item itself.
        Item it = std::move(stack.back());
        stack.pop_back();
        if (it.kind == I_MODEL && !FinishModel(it)) {
            FreeItem(it);
            return false;
        }
        if (it.kind == I_PIXELMAP) {
            br_pixelmap* pm = static_cast<br_pixelmap*>(it.p);
            // The header alone gives a size but no block, so a pixelmap is complete only after its
            // PIXELS chunk.
            if (!pm->pixels) {
                FreeItem(it);
                return Fail("a pixelmap without pixels");
            }
        }
        if (it.kind != want) {
            FreeItem(it);  // an item of another kind: not asked for
            return true;
        }
        results.push_back(it.p);
        // Stops the run at the number asked for, so results fits the caller's array.
        if (results.size() >= max) done = true;
        return true;
    }

    // Returns false to stop the run. The length matters only to the oldest model chunks and to
    // unknown ones; the others find their own end by their structure.
    bool Chunk(br_uint32 id, br_uint32 length) {
        switch (id) {
        case C_END: return End();
        case C_PIXELMAP: return PixelmapHeader(true);
        case C_OLD_PIXELMAP: return PixelmapHeader(false);
        case C_PIXELS: return Pixels();
        case C_ADD_MAP: return AddMap();
        case C_MATERIAL:
        case C_MATERIAL_OLD:
        case C_MATERIAL_OLDEST: return MaterialHeader((int)id);
        case C_COLOUR_MAP_REF:
        case C_INDEX_BLEND_REF:
        case C_INDEX_SHADE_REF:
        case C_SCREENDOOR_REF:
        case C_INDEX_FOG_REF: return MaterialRef(id);
        case C_MODEL:
        case C_OLD_MODEL_2:
        case C_OLD_MODEL_1: return ModelHeader(id);
        case C_VERTICES: return Vertices();
        case C_VERTEX_UV:
        case C_VERTEX_COLOUR:
        case C_VERTEX_NORMAL: return VertexData(id);
        case C_FACES:
        case C_OLD_FACES_1: return Faces(id);
        case C_FACE_COLOUR:
        case C_FACE_EQUATION: return FaceData(id);
        case C_MATERIAL_INDEX: return MaterialIndex();
        case C_FACE_MATERIAL: return FaceMaterial();
        case C_PIVOT: return Pivot();
        case C_OLD_MATERIAL_INDEX:
        case C_OLD_VERTICES:
        case C_OLD_VERTICES_UV:
        case C_OLD_FACES: return OldChunk(id, length);
        case C_OLD_MODEL: return OldModel();
        case C_ACTOR: return ActorHeader();
        case C_ACTOR_MODEL:
        case C_ACTOR_MATERIAL: return ActorRef(id);
        case C_ACTOR_TRANSFORM:
        case C_ACTOR_LIGHT:
        case C_ACTOR_CAMERA:
        case C_ACTOR_BOUNDS:
        case C_ACTOR_CLIP_PLANE:
        case C_ACTOR_ADD_CHILD: return Attach(id);
        case C_TRANSFORM_MATRIX34:
        case C_TRANSFORM_MATRIX34_LP:
        case C_TRANSFORM_QUAT:
        case C_TRANSFORM_EULER:
        case C_TRANSFORM_LOOK_UP:
        case C_TRANSFORM_TRANSLATION:
        case C_TRANSFORM_IDENTITY: return Transform(id);
        case C_BOUNDS: return Bounds();
        case C_PLANE: return Plane();
        case C_CAMERA: return Camera();
        case C_LIGHT_OLD:
        case C_LIGHT: return Light(id);
        case C_FILE_INFO: return r.Skip(8);  // type and version, not checked
        default:
            // Unknown chunks (ADD_MODEL among them) are skipped by their length.
            return r.Skip(length);
        }
    }

    void Run() {
        static const br_uint8 kMagic[8] = {0, 0, 0, 0x12, 0, 0, 0, 8};
        // Eight bytes must match and eight more must be there before parsing starts.
        if (r.size < 16 || std::memcmp(r.data, kMagic, 8) != 0) {
            if (r.size >= 8 && std::memcmp(r.data, kMagic, 8) == 0) {
                Fail("truncated");
            } else {
                // The file is refused in any case; the look past leading blanks only picks a more
                // helpful message for text scripts.
                br_size_t i = 0;
                while (i < r.size && (r.data[i] == ' ' || r.data[i] == '\t' || r.data[i] == '\r' || r.data[i] == '\n'))
                    i++;
                bool script = i < r.size &&
                              (r.data[i] == '#' || (r.size - i >= 8 && std::memcmp(r.data + i, "material", 8) == 0));
                Fail(script ? "a text material script, not a binary datafile" : "not a kit datafile");
            }
            return;
        }
        // Continues after the 16 bytes whose presence was tested above.
        r.pos = 16;
        while (!done && r.pos < r.size) {
            br_uint32 id, length;
            if (!r.U32(&id) || !r.U32(&length)) break;
            if (!Chunk(id, length)) break;
        }
        // Items left on the stack at the end of the data mean that the closing chunk is missing.
        // An end between items is normal.
        if (!done && !r.fault && !stack.empty()) Fail("truncated");
    }

    // Has nothing to do after a good load, as END leaves the stack empty.
    void Cleanup() {
        for (Item& it : stack) FreeItem(it);
        stack.clear();
    }
};

// Collects the file in pieces of 64 KiB until a read gives nothing. Warnings are given here, so
// the caller just returns.
bool ReadWholeFile(const char* name, std::vector<br_uint8>* out) {
    int mode = BR_FS_MODE_BINARY;
    void* f = BrFileOpenRead(name, &mode);
    if (!f) {
        BrWarning("%s: cannot open", name ? name : "(null)");
        return false;
    }
    br_uint8 buffer[65536];
    for (;;) {
        br_size_t n = BrFileRead(buffer, 1, sizeof buffer, f);
        if (n == 0) break;
        // Tested before the piece is added, so the data never grows past the limit.
        if (out->size() + n > kMaxFileSize) {
            BrFileClose(f);
            BrWarning("%s: file too large", name);
            HostNoteFileFault(name);
            return false;
        }
        out->insert(out->end(), buffer, buffer + n);
    }
    BrFileClose(f);
    return true;
}

// Either the whole load succeeds or nothing is handed over: out is written only after the fault
// check.
br_uint32 LoadMany(const char* name, ItemKind kind, void** out, br_uint32 max) {
    if (!out || max == 0) return 0;
    std::vector<br_uint8> data;
    if (!ReadWholeFile(name, &data)) return 0;
    // The loader points into data, which therefore has to stay alive and unchanged until it is
    // finished.
    Loader l(data.data(), data.size(), name, kind, max);
    l.Run();
    // Runs for good and bad files alike, and before the results are looked at, since it frees only
    // unfinished items.
    l.Cleanup();
    if (l.r.fault) {
        // A malformed file loads as nothing: what was whole before the
        // fault is freed too.
        BrWarning("%s: %s at byte %zu", name, l.r.fault, l.r.pos);
        HostNoteFileFault(name);
        for (void* p : l.results) {
            // Wrapped as an item so that FreeItem picks the free function for the kind.
            Item it;
            it.kind = kind;
            it.p = p;
            FreeItem(it);
        }
        return 0;
    }
    for (size_t i = 0; i < l.results.size(); i++) out[i] = l.results[i];
    return (br_uint32)l.results.size();
}

// Asking for one item makes the run stop at the first of that kind; items of other kinds before it
// are read and freed.
void* LoadOne(const char* name, ItemKind kind) {
    void* p = nullptr;
    return LoadMany(name, kind, &p, 1) ? p : nullptr;
}

}  // namespace

br_pixelmap* BrPixelmapLoad(const char* name) { return static_cast<br_pixelmap*>(LoadOne(name, I_PIXELMAP)); }
br_uint32 BrPixelmapLoadMany(const char* name, br_pixelmap** out, br_uint32 max) {
    // The kind passed along must match the pointer type, because the cast hides it from the
    // compiler; END keeps only items of that kind. The three loaders below rely on the same
    // pairing.
    return LoadMany(name, I_PIXELMAP, reinterpret_cast<void**>(out), max);
}
br_material* BrMaterialLoad(const char* name) { return static_cast<br_material*>(LoadOne(name, I_MATERIAL)); }
br_uint32 BrMaterialLoadMany(const char* name, br_material** out, br_uint32 max) {
    return LoadMany(name, I_MATERIAL, reinterpret_cast<void**>(out), max);
}
br_model* BrModelLoad(const char* name) { return static_cast<br_model*>(LoadOne(name, I_MODEL)); }
br_uint32 BrModelLoadMany(const char* name, br_model** out, br_uint32 max) {
    return LoadMany(name, I_MODEL, reinterpret_cast<void**>(out), max);
}
br_actor* BrActorLoad(const char* name) { return static_cast<br_actor*>(LoadOne(name, I_ACTOR)); }
br_uint32 BrActorLoadMany(const char* name, br_actor** out, br_uint32 max) {
    return LoadMany(name, I_ACTOR, reinterpret_cast<void**>(out), max);
}
