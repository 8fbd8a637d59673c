/*
 * Tests the loading and saving of pixelmap, material, model and actor files against an independent
 * reading of the same bytes. Walk splits a fixture file into chunks, and the helpers beside it
 * read big-endian values at given offsets, so the expected values do not come from the loader
 * under test. Builder makes files in memory for old, odd or damaged forms, and LoadBytes feeds
 * them to the loader of the wanted kind. The KitDatafile fixture owns what a test passes to Keep,
 * frees it at the end and compares the count of kit blocks with the one at the start. Items that
 * files refer to by name must therefore be registered before the load and freed or kept
 * afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kit/datafile_chunks.h"
#include "kit/kit.h"
#include "kit/kit_test_support.h"
#include "testdata/testdata_path.h"

namespace {

using namespace kit_datafile;

using Bytes = std::vector<unsigned char>;

// A kit fixture file; a missing one fails the test with its name.
std::string Fixture(const std::string& name) { return TestdataPath("kit/" + name); }

// A file that cannot be opened gives an empty vector rather than an error, so tests that would
// compute offsets or a modulus from the size check for emptiness first.
Bytes ReadFixture(const std::string& name) {
    std::ifstream in(Fixture(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------- an independent chunk walker

uint32_t Be32(const Bytes& b, size_t o) {
    // The casts come before the shifts so that a top byte of 0x80 or more does not shift into the
    // sign bit of an int. The checked at() throws past the end, which fails the test instead of
    // reading stray memory. Bytes 00 00 FA CE give 0xFACE.
    return (uint32_t)b.at(o) << 24 | (uint32_t)b.at(o + 1) << 16 | (uint32_t)b.at(o + 2) << 8 | b.at(o + 3);
}
uint16_t Be16(const Bytes& b, size_t o) { return (uint16_t)(b.at(o) << 8 | b.at(o + 1)); }
// Builds the integer first and then copies its bits, so the result does not depend on the host's
// byte order: 3F 80 00 00 becomes 0x3F800000, which is 1.0f.
float BeF(const Bytes& b, size_t o) {
    uint32_t u = Be32(b, o);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// Leaves out the zero byte, so a caller that steps over a stored name must add size() + 1. If no
// zero follows, at() throws at the end of the bytes.
std::string CStr(const Bytes& b, size_t o) {
    std::string s;
    while (b.at(o)) s += (char)b[o++];
    return s;
}

// The body offset points just past the 8-byte header of id and length. The length is not kept,
// because the readers of a body go by the counts and terminators inside it.
struct Chunk {
    uint32_t id;
    size_t body;
};

// Chunks made only of names carry untrustworthy lengths: their end is found
// from the names themselves.
std::vector<Chunk> Walk(const Bytes& b) {
    std::vector<Chunk> out;
    // Skips the leading FILE_INFO chunk: 8 bytes of header and 8 of body, the same 16 bytes that
    // Builder's constructor writes.
    size_t o = 16;
    // A whole header must fit, so fewer than 8 bytes left at the end finish the walk without a
    // chunk.
    while (o + 8 <= b.size()) {
        uint32_t id = Be32(b, o), len = Be32(b, o + 4);
        size_t body = o + 8, end = body + len;
        if (id == C_MATERIAL_INDEX) {
            // The body is a 32-bit count and that many zero-terminated names. With the two names
            // "ab" and "c" the end is 4 + 3 + 2 = 9 bytes after the body's start, whatever the
            // length field says.
            end = body + 4;
            for (uint32_t i = Be32(b, body); i > 0; i--) end += CStr(b, end).size() + 1;
        } else if (id == C_COLOUR_MAP_REF || id == C_INDEX_BLEND_REF || id == C_INDEX_SHADE_REF ||
                   id == C_SCREENDOOR_REF || id == C_ACTOR_MODEL || id == C_ACTOR_MATERIAL || id == C_INDEX_FOG_REF) {
            end = body + CStr(b, body).size() + 1;
        }
        out.push_back({id, body});
        // For the chunks not handled above, the stated length decides where the next header is
        // looked for.
        o = end;
    }
    return out;
}

// Keeps file order, which lets the tests pair the i-th header with the i-th vertex or face chunk.
std::vector<Chunk> Only(const std::vector<Chunk>& all, std::initializer_list<uint32_t> ids) {
    std::vector<Chunk> out;
    for (const Chunk& c : all)
        for (uint32_t id : ids)
            if (c.id == id) out.push_back(c);
    return out;
}

// ---------------------------------------------------------------- a byte builder for bad files

struct Builder {
    Bytes b;
    // Starts each built file with a FILE_INFO chunk, so a case needs to add just the chunks it is
    // about. Material and actor files pass another type number than the default.
    explicit Builder(uint32_t type = 0xFACE) {
        Chunk(C_FILE_INFO, [type](Builder& x) {
            x.U32(type);
            x.U32(2);
        });
    }
    // Keeps the low 8 bits. U16 and U32 depend on this when they pass shifted values down, high
    // part first: U32(0x01020304) appends 01 02 03 04.
    void U8(uint32_t v) { b.push_back((unsigned char)v); }
    void U16(uint32_t v) {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v) {
        U16(v >> 16);
        U16(v);
    }
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Name(const char* s) {
        for (; *s; s++) U8((unsigned char)*s);
        U8(0);
    }
    // Writes the length last, once the body has shown how long it is. A body of U16(0) and
    // Name("m") takes 2 + 2 bytes, so the four length bytes become 00 00 00 04. The body receives
    // this same builder, not a new one.
    void Chunk(uint32_t id, const std::function<void(Builder&)>& body) {
        U32(id);
        // An index, not a pointer, because appending the body may move the vector's storage.
        size_t at = b.size();
        U32(0);
        body(*this);
        // The 4 taken off are the length field itself, which is not part of the stated length.
        uint32_t len = (uint32_t)(b.size() - at - 4);
        b[at] = (unsigned char)(len >> 24);
        b[at + 1] = (unsigned char)(len >> 16);
        b[at + 2] = (unsigned char)(len >> 8);
        b[at + 3] = (unsigned char)len;
    }
    // For chunks that act on the items read so far, such as the attach commands and C_END, and
    // carry no body.
    void Empty(uint32_t id) {
        U32(id);
        U32(0);
    }
    // A model of n vertices and one face over the given corners.
    void Model(const char* name, int n, int a, int c, int d) {
        // The name sits 2 bytes into the body, the offset that FixtureModelsMatchTheirBytes also
        // uses for this chunk.
        Chunk(C_OLD_MODEL_2, [&](Builder& x) {
            x.U16(0);
            x.Name(name);
        });
        Chunk(C_VERTICES, [&](Builder& x) {
            x.U32(n);
            for (int i = 0; i < n; i++) {
                x.F32(i);
                x.F32(0);
                x.F32(1);
            }
        });
        // A face takes 9 bytes: three 16-bit corners, 16 bits of smoothing and a flag byte. The
        // corners are written unchecked, so Model("m", 3, 0, 1, 3) makes a file whose last corner
        // is out of range on purpose.
        Chunk(C_FACES, [&](Builder& x) {
            x.U32(1);
            x.U16(a);
            x.U16(c);
            x.U16(d);
            x.U16(1);
            x.U8(0);
        });
        Empty(C_END);
    }
};

// Holds the ownership rule for these tests: a loaded or allocated item that nothing else owns is
// either passed to Keep once or freed by the test. An item missed out shows up as a leak, and one
// kept twice would be freed twice.
class KitDatafile : public ::testing::Test {
  protected:
    void SetUp() override { blocks_ = BrMemBlockCount(); }
    void TearDown() override {
        // The registries let go of their items before the items are freed, so that no registry is
        // left pointing at freed memory when the next test begins.
        BrRegistriesClear();
        for (br_pixelmap* p : pixelmaps_) BrPixelmapFree(p);
        for (br_material* m : materials_) BrMaterialFree(m);
        for (br_model* m : models_) BrModelFree(m);
        for (br_actor* a : actors_) BrActorFree(a);
        // Compares with the count from SetUp, not with zero, so blocks that existed before the
        // test do not matter. This also covers what a loader made before it gave up on a bad file.
        EXPECT_EQ(BrMemBlockCount(), blocks_) << "kit blocks leaked";
    }
    // Takes null and passes the pointer through, so a load can be wrapped directly and checked
    // afterwards. Keeping comes before the ASSERT because a failed ASSERT leaves the test at once,
    // and TearDown still has to free the item.
    br_pixelmap* Keep(br_pixelmap* p) {
        if (p) pixelmaps_.push_back(p);
        return p;
    }
    br_material* Keep(br_material* m) {
        if (m) materials_.push_back(m);
        return m;
    }
    br_model* Keep(br_model* m) {
        if (m) models_.push_back(m);
        return m;
    }
    br_actor* Keep(br_actor* a) {
        if (a) actors_.push_back(a);
        return a;
    }

    // Loads from bytes held in the in-memory file system.
    template <typename T>
    br_uint32 LoadBytes(const Bytes& bytes, br_uint32 (*load)(const char*, T**, br_uint32), std::vector<T*>* out,
                        br_uint32 max = 64) {
        // Lives for this call only. The loaded items outlast it and belong to the caller.
        kit_test::MemoryFs fs;
        kit_test::MemoryFs::Files()["f"] = bytes;
        out->assign(max, nullptr);
        br_uint32 n = load("f", out->data(), max);
        // Cuts the vector to the items really loaded, so after a refused file it is empty and a
        // loop over it does nothing.
        out->resize(n);
        return n;
    }

    // The count of kit blocks before the test made anything.
    br_uint32 blocks_ = 0;
    std::vector<br_pixelmap*> pixelmaps_;
    std::vector<br_material*> materials_;
    std::vector<br_model*> models_;
    std::vector<br_actor*> actors_;
};

// ---------------------------------------------------------------- fixtures

TEST_F(KitDatafile, FixturePixelmapsMatchTheirBytes) {
    kit_test::DiagCapture diag;
    for (const char* file :
         {"checkerboard.pix", "earth15.pix", "smpte_type05_rgb_565_small.pix", "shade.tab", "std.pal", "tile.pix"}) {
        SCOPED_TRACE(file);
        Bytes bytes = ReadFixture(file);
        ASSERT_FALSE(bytes.empty());
        std::vector<Chunk> chunks = Walk(bytes);
        // The first header is the pixelmap itself and a second one, if there is one, is its
        // palette. Both header forms are collected because they may be mixed in one file.
        std::vector<Chunk> headers = Only(chunks, {C_PIXELMAP, C_OLD_PIXELMAP});
        std::vector<Chunk> pixels = Only(chunks, {C_PIXELS});
        ASSERT_FALSE(headers.empty());
        std::vector<br_pixelmap*> got;
        // The comma expression resizes the vector before its data pointer is taken, and the 8
        // slots match the limit passed as the last argument.
        br_uint32 n = BrPixelmapLoadMany(Fixture(file).c_str(), (got.resize(8), got.data()), 8);
        got.resize(n);
        for (br_pixelmap* p : got) Keep(p);
        // A C_END closes one item, so the number of these chunks is the number of pixelmaps to
        // expect.
        ASSERT_EQ(n, Only(chunks, {C_END}).size());
        br_pixelmap* pm = got[0];
        const Chunk& h = headers[0];
        EXPECT_EQ(pm->type, bytes[h.body]);
        EXPECT_EQ(pm->width, Be16(bytes, h.body + 3));
        EXPECT_EQ(pm->height, Be16(bytes, h.body + 5));
        // Origins may be negative, so the unsigned 16 bits are turned into a signed value: FF FE
        // stands for -2.
        EXPECT_EQ(pm->origin_x, (int16_t)Be16(bytes, h.body + 7));
        EXPECT_EQ(pm->origin_y, (int16_t)Be16(bytes, h.body + 9));
        // The two forms differ by one 16-bit field before the name: 1 + 6 x 2 = 13 bytes against 1
        // + 5 x 2 = 11.
        EXPECT_EQ(pm->identifier, CStr(bytes, h.body + (h.id == C_PIXELMAP ? 13 : 11)));
        // The pixelmap's own pixels are the last block (a palette's come first).
        const Chunk& px = pixels.back();
        // The pixel body is a count, the element size and then the elements, so the data starts 8
        // bytes in.
        uint32_t size = Be32(bytes, px.body + 4);
        int x = pm->width - 1, y = pm->height / 2;
        // Checks the last pixel of the middle row, which a wrong width or stride would miss. For a
        // 4 by 4 image of 2-byte pixels it is x = 3, y = 2, at 8 + (2 x 4 + 3) x 2 = 30 bytes into
        // the body.
        size_t at = px.body + 8 + ((size_t)y * pm->width + x) * size;
        uint32_t want = 0;
        // The file's bytes are joined high byte first, while the loaded pixel is copied as it lies
        // in memory. The two agree because the loader swaps elements to the host's order: file
        // bytes 12 34 give 0x1234, stored as 34 12 on a little-endian host.
        for (uint32_t k = 0; k < size; k++) want = want << 8 | bytes[at + k];
        const unsigned char* p = static_cast<const unsigned char*>(BrPixelmapPixelAddress(pm, x, y));
        ASSERT_NE(p, nullptr);
        uint32_t have = 0;
        std::memcpy(&have, p, size);
        EXPECT_EQ(have, want);
        if (headers.size() > 1) {
            ASSERT_NE(pm->map, nullptr);
            EXPECT_EQ(pm->map->identifier, CStr(bytes, headers[1].body + 11));
            EXPECT_EQ(pm->map->type, BR_PMT_RGBX_888);
            EXPECT_EQ(pm->map->height, 256);
            uint32_t entry;
            std::memcpy(&entry, BrPixelmapPixelAddress(pm->map, 0, 2), 4);
            // Entry 2 of the palette. The palette is one pixel wide, so entries run down the rows,
            // and its pixel block is the first in the file.
            EXPECT_EQ(entry, Be32(bytes, pixels[0].body + 8 + 2 * 4));
        } else {
            EXPECT_EQ(pm->map, nullptr);
        }
    }
    EXPECT_TRUE(diag.Warnings().empty());
}

TEST_F(KitDatafile, FixtureMaterialFindsItsColourMap) {
    kit_test::DiagCapture diag;
    Bytes bytes = ReadFixture("checkerboard.mat");
    std::vector<Chunk> chunks = Walk(bytes);
    const Chunk mc = Only(chunks, {C_MATERIAL})[0];
    const Chunk ref = Only(chunks, {C_COLOUR_MAP_REF})[0];

    // Loaded while no map is registered: the reference stays null, and the check at the end of the
    // test shows that this gives no warning.
    br_material* alone = Keep(BrMaterialLoad(Fixture("checkerboard.mat").c_str()));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->colour_map, nullptr);  // not registered yet

    br_pixelmap* map = Keep(BrPixelmapLoad(Fixture("checkerboard.pix").c_str()));
    ASSERT_NE(map, nullptr);
    BrMapAdd(map);
    EXPECT_EQ(map->identifier, CStr(bytes, ref.body));
    // The second load finds the map because names are looked up during loading, which is why
    // BrMapAdd has to come before it.
    br_material* m = Keep(BrMaterialLoad(Fixture("checkerboard.mat").c_str()));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->colour_map, map);
    size_t o = mc.body;
    // Colour and opacity take the first 4 bytes, four floats follow up to 20, the flags up to 24,
    // and the six floats of the map transform up to 48.
    EXPECT_EQ(m->colour, (br_colour)(bytes[o] << 16 | bytes[o + 1] << 8 | bytes[o + 2]));
    EXPECT_EQ(m->opacity, bytes[o + 3]);
    EXPECT_EQ(m->ka, BeF(bytes, o + 4));
    EXPECT_EQ(m->kd, BeF(bytes, o + 8));
    EXPECT_EQ(m->power, BeF(bytes, o + 16));
    EXPECT_EQ(m->flags, Be32(bytes, o + 20));
    // The transform is stored as three rows of two floats, so m[1][1] is the fourth: 24 + 3 x 4 =
    // 36.
    EXPECT_EQ(m->map_transform.m[1][1], BeF(bytes, o + 24 + 12));
    EXPECT_EQ(m->mode, Be16(bytes, o + 48));
    EXPECT_EQ(m->index_base, bytes[o + 50]);
    EXPECT_EQ(m->index_range, bytes[o + 51]);
    // Between the index range and the name lie two floats, three colour bytes and a 32-bit value:
    // 52 + 8 + 3 + 4 = 67.
    EXPECT_EQ(m->identifier, CStr(bytes, o + 67));
    EXPECT_TRUE(diag.Warnings().empty());
}

TEST_F(KitDatafile, MaterialScriptIsRefused) {
    kit_test::DiagCapture diag;
    EXPECT_EQ(BrMaterialLoad(Fixture("std.mat").c_str()), nullptr);
    // Refusing a text script counts as a warning about the file, not as a failure of the kit.
    EXPECT_TRUE(diag.Warned("material script"));
    EXPECT_TRUE(diag.Failures().empty());
}

TEST_F(KitDatafile, FixtureModelsMatchTheirBytes) {
    kit_test::DiagCapture diag;
    for (const char* file : {"cube.dat", "quad.dat", "tri.dat", "torus.dat", "robo.dat"}) {
        SCOPED_TRACE(file);
        Bytes bytes = ReadFixture(file);
        std::vector<Chunk> chunks = Walk(bytes);
        // Register the materials the file names, so faces find them.
        std::vector<br_material*> named;
        // This has to happen before the models are loaded, since the names in a file are resolved
        // at that time.
        for (const Chunk& c : Only(chunks, {C_MATERIAL_INDEX})) {
            size_t o = c.body + 4;
            for (uint32_t i = Be32(bytes, c.body); i > 0; i--) {
                std::string name = CStr(bytes, o);
                o += name.size() + 1;
                // A file can hold several indexes that repeat a name. Asking first avoids
                // registering a second material under it, which would make the comparison by
                // pointer below ambiguous.
                if (!BrMaterialFind(name.c_str()))
                    named.push_back(BrMaterialAdd(Keep(BrMaterialAllocate(name.c_str()))));
            }
        }
        std::vector<br_model*> got(100);
        br_uint32 n = BrModelLoadMany(Fixture(file).c_str(), got.data(), 100);
        got.resize(n);
        for (br_model* m : got) Keep(m);
        std::vector<Chunk> heads = Only(chunks, {C_OLD_MODEL_2, C_MODEL});
        ASSERT_EQ(n, heads.size());
        ASSERT_EQ(n, Only(chunks, {C_END}).size());
        std::vector<Chunk> verts = Only(chunks, {C_VERTICES}), faces = Only(chunks, {C_FACES}),
                           uvs = Only(chunks, {C_VERTEX_UV});
        // Needed before the loop, which takes the i-th vertex chunk to belong to the i-th model.
        ASSERT_EQ(verts.size(), n);
        for (br_uint32 i = 0; i < n; i++) {
            const br_model* m = got[i];
            // The name follows the fixed fields, 2 bytes long in the old form and 44 in the other.
            // A model without a name has a null identifier and counts as the empty string.
            EXPECT_EQ(m->identifier ? std::string(m->identifier) : "",
                      CStr(bytes, heads[i].body + (heads[i].id == C_OLD_MODEL_2 ? 2 : 44)));
            EXPECT_EQ(m->nvertices, Be32(bytes, verts[i].body));
            EXPECT_EQ(m->nfaces, Be32(bytes, faces[i].body));
            // The last vertex, the last face, a uv.
            size_t v = verts[i].body + 4 + (size_t)(m->nvertices - 1) * 12;
            EXPECT_EQ(m->vertices[m->nvertices - 1].p.v[0], BeF(bytes, v));
            EXPECT_EQ(m->vertices[m->nvertices - 1].p.v[2], BeF(bytes, v + 8));
            // Faces are 9 bytes apart: corners at 0, 2 and 4, smoothing at 6 and flags at 8.
            size_t f = faces[i].body + 4 + (size_t)(m->nfaces - 1) * 9;
            const br_face& face = m->faces[m->nfaces - 1];
            EXPECT_EQ(face.vertices[0], Be16(bytes, f));
            EXPECT_EQ(face.vertices[2], Be16(bytes, f + 4));
            EXPECT_EQ(face.smoothing, Be16(bytes, f + 6));
            EXPECT_EQ(face.flags, bytes[f + 8]);
            if (i < uvs.size()) {
                // Skips the count and the u of the first pair to reach its v.
                EXPECT_EQ(m->vertices[0].map.v[1], BeF(bytes, uvs[i].body + 4 + 4));
            }
        }
        // Face materials: the k-th name of the index (from 1).
        std::vector<Chunk> index = Only(chunks, {C_MATERIAL_INDEX}), fm = Only(chunks, {C_FACE_MATERIAL});
        if (!fm.empty()) {
            size_t o = index[0].body + 4;
            std::vector<std::string> names;
            for (uint32_t k = Be32(bytes, index[0].body); k > 0; k--) {
                names.push_back(CStr(bytes, o));
                o += names.back().size() + 1;
            }
            // The first model with face materials is the one the first index belongs to.
            size_t model_index = 0;
            while (model_index + 1 < heads.size() && heads[model_index + 1].body < index[0].body) model_index++;
            // The loop above moves on while the next model still begins before the index chunk, so
            // it stops at the last model in front of it. With models at 24 and 900 and the index
            // at 500, that is model 0.
            const br_model* m = got[model_index];
            uint32_t count = Be32(bytes, fm[0].body);
            for (uint32_t fi = 0; fi < count; fi++) {
                // The entries come after the count and an element size, 8 bytes in, and are 2
                // bytes each. Zero means no material, so a number k above zero takes names[k - 1].
                uint16_t k = Be16(bytes, fm[0].body + 8 + fi * 2);
                if (k == 0)
                    EXPECT_EQ(m->faces[fi].material, nullptr);
                else
                    EXPECT_EQ(m->faces[fi].material, BrMaterialFind(names[k - 1].c_str()));
            }
        }
        // Empties the registries between files, so a face cannot find a material registered for an
        // earlier one. The materials themselves stay alive until TearDown, because the kept models
        // may still point at them.
        BrRegistriesClear();
    }
    EXPECT_TRUE(diag.Warnings().empty());
}

// The actor tree of a file, built from the bytes by the file's own rules.
struct NameTree {
    std::string name;
    int type;
    // Empty when the file gives the actor no model; CompareTree then leaves the model unchecked.
    std::string model;
    std::vector<NameTree> children;  // in list order
};

// Replays the file as a stack. For the chunks actor A, actor B, add child, actor C, add child, the
// stack goes A, then A B, then A holding B, then A C, and ends as A holding C and B.
NameTree ExpectedTree(const Bytes& bytes) {
    std::vector<NameTree> stack;
    NameTree result;
    for (const Chunk& c : Walk(bytes)) {
        // The body starts with the type byte and one more byte, so the name is at offset 2.
        if (c.id == C_ACTOR) stack.push_back({CStr(bytes, c.body + 2), bytes[c.body], "", {}});
        if (c.id == C_ACTOR_MODEL) stack.back().model = CStr(bytes, c.body);
        if (c.id == C_ACTOR_ADD_CHILD) {
            // Copied before the pop, because the reference returned by back() would not survive
            // it.
            NameTree child = stack.back();
            stack.pop_back();
            // A new child goes to the front of its parent's list, so the child attached last is
            // the first one met when the loaded list is walked.
            stack.back().children.insert(stack.back().children.begin(), child);
        }
        // Takes the tree of the first item and ignores the rest of the file.
        if (c.id == C_END) {
            result = stack.back();
            break;
        }
    }
    return result;
}

// Walks both trees side by side and calls itself for the children. A failed ASSERT leaves only the
// current call, so the remaining siblings of the callers are still compared.
void CompareTree(const NameTree& want, const br_actor* a) {
    EXPECT_EQ(a->identifier ? std::string(a->identifier) : "", want.name);
    EXPECT_EQ(a->type, want.type);
    if (!want.model.empty()) {
        ASSERT_NE(a->model, nullptr) << want.name;
        EXPECT_EQ(std::string(a->model->identifier), want.model);
    }
    size_t i = 0;
    for (const br_actor* c = a->children; c; c = c->next, i++) {
        // Stops before indexing past the expected children when the loaded list is longer; the
        // comparison after the loop catches one that is shorter.
        ASSERT_LT(i, want.children.size());
        CompareTree(want.children[i], c);
    }
    EXPECT_EQ(i, want.children.size());
}

TEST_F(KitDatafile, FixtureActorTreeMatchesItsBytes) {
    kit_test::DiagCapture diag;
    std::vector<br_model*> models(100);
    br_uint32 n = BrModelLoadMany(Fixture("robo.dat").c_str(), models.data(), 100);
    models.resize(n);
    // The models are registered before the actor file is read, or its model references would find
    // nothing and CompareTree would stop at a null model.
    for (br_model* m : models) BrModelAdd(Keep(m));
    Bytes bytes = ReadFixture("robo.act");
    br_actor* root = Keep(BrActorLoad(Fixture("robo.act").c_str()));
    ASSERT_NE(root, nullptr);
    std::vector<Chunk> chunks = Walk(bytes);
    // Every actor chunk must have ended up somewhere under the root, so none was dropped or left
    // beside it.
    EXPECT_EQ(BrActorCount(root), Only(chunks, {C_ACTOR}).size());
    CompareTree(ExpectedTree(bytes), root);
    // The first matrix belongs to the root: its translation row.
    const Chunk mat = Only(chunks, {C_TRANSFORM_MATRIX34})[0];
    br_matrix34 m;
    BrTransformToMatrix34(&m, &root->t);
    // Three rows of three floats come before the translation: 3 x 3 x 4 = 36 bytes.
    for (int j = 0; j < 3; j++) EXPECT_EQ(m.m[3][j], BeF(bytes, mat.body + 36 + 4 * j));
    EXPECT_EQ(m.m[0][0], BeF(bytes, mat.body));
    EXPECT_TRUE(diag.Warnings().empty());
}

TEST_F(KitDatafile, EveryFixtureWritesBackTheSame) {
    kit_test::DiagCapture diag;
    kit_test::MemoryFs fs;
    for (const char* file : {"checkerboard.pix", "earth15.pix", "tile.pix", "std.pal", "shade.tab"}) {
        kit_test::MemoryFs::Files()["in"] = ReadFixture(file);
        br_pixelmap* a = Keep(BrPixelmapLoad("in"));
        ASSERT_NE(a, nullptr) << file;
        // Saving returns the number of items written, so 1 means success here.
        ASSERT_EQ(BrPixelmapSave("out", a), 1u);
        br_pixelmap* b = Keep(BrPixelmapLoad("out"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->type, a->type);
        EXPECT_EQ(b->width, a->width);
        EXPECT_EQ(b->origin_x, a->origin_x);
        EXPECT_STREQ(b->identifier, a->identifier);
        // Compares whole rows in one go, with the size taken from the first load.
        EXPECT_EQ(std::memcmp(a->pixels, b->pixels, (size_t)a->row_bytes * a->height), 0);
        // Only the presence of a palette is compared, not its contents.
        EXPECT_EQ(!!a->map, !!b->map);
    }
    for (const char* file : {"cube.dat", "torus.dat", "robo.dat"}) {
        kit_test::MemoryFs::Files()["in"] = ReadFixture(file);
        std::vector<br_model*> a(64), b(64);
        br_uint32 n = BrModelLoadMany("in", a.data(), 64);
        ASSERT_GT(n, 0u);
        ASSERT_EQ(BrModelSaveMany("out", a.data(), n), n);
        ASSERT_EQ(BrModelLoadMany("out", b.data(), 64), n);
        for (br_uint32 i = 0; i < n; i++) {
            Keep(a[i]);
            Keep(b[i]);
            ASSERT_EQ(a[i]->nvertices, b[i]->nvertices);
            ASSERT_EQ(a[i]->nfaces, b[i]->nfaces);
            // Compares all of br_vertex, so the loader must also give the same value to the parts
            // of a vertex that the file does not set.
            EXPECT_EQ(std::memcmp(a[i]->vertices, b[i]->vertices, a[i]->nvertices * sizeof(br_vertex)), 0);
            for (int f = 0; f < a[i]->nfaces; f++) {
                // The 6 bytes are the three 16-bit corners.
                EXPECT_EQ(std::memcmp(a[i]->faces[f].vertices, b[i]->faces[f].vertices, 6), 0);
                EXPECT_EQ(a[i]->faces[f].smoothing, b[i]->faces[f].smoothing);
            }
        }
    }
    EXPECT_TRUE(diag.Warnings().empty());
}

// ---------------------------------------------------------------- round trips of made records

TEST_F(KitDatafile, MadeRecordsRoundTrip) {
    kit_test::DiagCapture diag;
    kit_test::MemoryFs fs;
    // A pixelmap of each game type, with a palette on the 8-bit one.
    for (br_uint8 type : {3, 4, 5, 7, 8, 18, 31}) {
        br_pixelmap* pm = Keep(BrPixelmapAllocate(type, 5, 3, nullptr, 0));
        pm->identifier = BrResStrDup(pm, "made");
        pm->origin_x = -2;
        pm->origin_y = 7;
        // The factor 37 is odd, so the byte pattern does not repeat within 256 bytes, and data
        // shifted or swapped on the way would not match.
        for (int i = 0; i < 5 * 3 * (int)BrPixelmapPixelSize(type); i++)
            static_cast<br_uint8*>(pm->pixels)[i] = (br_uint8)(i * 37 + 1);
        if (type == 3) {
            pm->map = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
            // Makes the palette a child of the pixelmap's resources. It is freed with the
            // pixelmap, and keeping it as well would free it twice.
            BrResAdd(pm, pm->map);
            pm->map->identifier = BrResStrDup(pm->map, "pal");
            BrPixelmapPixelSet(pm->map, 0, 9, 0x00112233);
        }
        ASSERT_EQ(BrPixelmapSave("p", pm), 1u);
        br_pixelmap* back = Keep(BrPixelmapLoad("p"));
        ASSERT_NE(back, nullptr) << int(type);
        EXPECT_EQ(back->type, type);
        EXPECT_EQ(back->origin_x, -2);
        EXPECT_EQ(back->origin_y, 7);
        EXPECT_STREQ(back->identifier, "made");
        // Goes row by row through the pixel addresses, so the two pixelmaps may use different row
        // sizes in memory.
        for (int y = 0; y < 3; y++)
            EXPECT_EQ(std::memcmp(BrPixelmapPixelAddress(back, 0, y), BrPixelmapPixelAddress(pm, 0, y),
                                  5 * BrPixelmapPixelSize(type)),
                      0)
                << int(type) << " row " << y;
        if (type == 3) {
            ASSERT_NE(back->map, nullptr);
            EXPECT_EQ(BrPixelmapPixelGet(back->map, 0, 9), 0x00112233u);
            // The loader sets up the same ownership, so the caller has just the pixelmap to free.
            EXPECT_EQ(BrResParent(back->map), back);
        }
    }

    // Materials with every field and references.
    br_pixelmap* tex = BrMapAdd(Keep(BrPixelmapAllocate(BR_PMT_RGB_565, 2, 2, nullptr, 0)));
    tex->identifier = BrResStrDup(tex, "tex.pix");
    br_pixelmap* shade = BrTableAdd(Keep(BrPixelmapAllocate(BR_PMT_INDEX_8, 256, 2, nullptr, 0)));
    shade->identifier = BrResStrDup(shade, "shade.tab");
    br_material* m = Keep(BrMaterialAllocate("mat one"));
    m->colour = 0x123456;
    m->opacity = 128;
    m->ka = 0.25f;
    m->kd = 0.5f;
    m->ks = 0.125f;
    m->power = 7;
    m->flags = BR_MATF_LIGHT | BR_MATF_SMOOTH | BR_MATF_FOG | BR_MATF_TWO_SIDED;
    // The file stores the float's 32 bits, so even a value such as 0.02f, which has no exact
    // binary form, must come back identical.
    m->map_transform.m[2][0] = 0.02f;
    m->mode = 3;
    m->index_base = 10;
    m->index_range = 31;
    m->fog_min = 5;
    m->fog_max = 50;
    m->fog_colour = 0xF8F8F8;
    // A negative value, to show that the sign survives the 32-bit field.
    m->subdivide_tolerance = -4;
    m->colour_map = tex;
    m->index_shade = shade;
    m->index_fog = shade;
    // A second material without references, so the file holds two items and the load has to stop
    // each at its own end.
    br_material* plain = Keep(BrMaterialAllocate("plain"));
    br_material* list[] = {m, plain};
    ASSERT_EQ(BrMaterialSaveMany("m", list, 2), 2u);
    std::vector<br_material*> mats(4);
    ASSERT_EQ(BrMaterialLoadMany("m", mats.data(), 4), 2u);
    br_material* b = Keep(mats[0]);
    Keep(mats[1]);
    EXPECT_STREQ(b->identifier, "mat one");
    EXPECT_EQ(b->colour, m->colour);
    EXPECT_EQ(b->opacity, 128);
    EXPECT_EQ(b->ks, 0.125f);
    EXPECT_EQ(b->flags, m->flags);
    EXPECT_EQ(b->map_transform.m[2][0], 0.02f);
    EXPECT_EQ(b->mode, 3);
    EXPECT_EQ(b->index_range, 31);
    EXPECT_EQ(b->fog_max, 50.0f);
    EXPECT_EQ(b->fog_colour, 0xF8F8F8u);
    EXPECT_EQ(b->subdivide_tolerance, -4);
    EXPECT_EQ(b->colour_map, tex);
    EXPECT_EQ(b->index_shade, shade);
    EXPECT_EQ(b->index_fog, shade);
    EXPECT_EQ(b->index_blend, nullptr);
    EXPECT_STREQ(mats[1]->identifier, "plain");
    // Registered after the materials were read back. The model and actor files below name "mat
    // one", and they must find this material and not the loaded copy of the same name, which is
    // never registered.
    BrMaterialAdd(m);

    // A model with everything a vertex and a face hold.
    br_model* model = Keep(BrModelAllocate("model.dat", 3, 2));
    for (int i = 0; i < 3; i++) {
        BrVector3Set(&model->vertices[i].p, (float)i, 2.0f * i, -1.0f);
        BrVector2Set(&model->vertices[i].map, 0.5f * i, 1.0f - i);
        model->vertices[i].index = (br_uint8)(100 + i);
        model->vertices[i].red = 1;
        model->vertices[i].green = 2;
        model->vertices[i].blue = (br_uint8)i;
    }
    // Smoothing 5, material m, flags 3 and the colour all differ, so a mix-up between fields would
    // show. The second face has no material, the case stored as number 0.
    model->faces[0] = {{0, 1, 2}, 5, m, 0, 3, 0x01020304u, {}, 0};
    model->faces[1] = {{2, 1, 0}, 0, nullptr, 0, 0, 0, {}, 0};
    model->flags = BR_MODF_UPDATEABLE;
    BrVector3Set(&model->pivot, 1, 2, 3);
    // Works out the radius and bounds that are compared after loading. The largest y is 2.0 x 2 =
    // 4, which is the bounds value expected below.
    BrModelUpdate(model, BR_MODU_ALL);
    ASSERT_EQ(BrModelSave("d", model), 1u);
    br_model* mb = Keep(BrModelLoad("d"));
    ASSERT_NE(mb, nullptr);
    EXPECT_STREQ(mb->identifier, "model.dat");
    EXPECT_EQ(mb->flags, BR_MODF_UPDATEABLE);
    EXPECT_EQ(mb->pivot.v[2], 3.0f);
    EXPECT_EQ(mb->radius, model->radius);
    EXPECT_EQ(mb->bounds.max.v[1], 4.0f);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(std::memcmp(&mb->vertices[i].p, &model->vertices[i].p, sizeof(br_vector3)), 0);
        EXPECT_EQ(mb->vertices[i].map.v[1], model->vertices[i].map.v[1]);
        EXPECT_EQ(mb->vertices[i].index, 100 + i);
        EXPECT_EQ(mb->vertices[i].blue, i);
    }
    EXPECT_EQ(mb->faces[0].material, m);
    EXPECT_EQ(mb->faces[1].material, nullptr);
    EXPECT_EQ(mb->faces[0].smoothing, 5);
    EXPECT_EQ(mb->faces[0].flags, 3);
    EXPECT_EQ(mb->faces[0].colour, 0x01020304u);
    EXPECT_EQ(mb->faces[1].vertices[0], 2);
    // The actor file refers to the model by name, so the model has to be registered before that
    // file is read.
    BrModelAdd(model);

    // An actor tree with each kind of type data.
    br_actor* root = Keep(BrActorAllocate(BR_ACTOR_NONE, nullptr));
    root->identifier = BrResStrDup(root, "root");
    BrMatrix34RotateY(&root->t.t.mat, 1234);
    BrMatrix34PostTranslate(&root->t.t.mat, 1, 2, 3);
    // The numeric types become part of the names: "kind1" is the model actor, "kind2" the light,
    // "kind3" the camera, "kind5" the bounds and "kind7" the clip plane. The searches below rely
    // on these numbers.
    const br_uint8 types[] = {BR_ACTOR_MODEL, BR_ACTOR_LIGHT, BR_ACTOR_CAMERA, BR_ACTOR_BOUNDS, BR_ACTOR_CLIP_PLANE};
    for (br_uint8 t : types) {
        br_actor* a = BrActorAllocate(t, nullptr);
        // The string is a resource of the actor and goes away with it.
        a->identifier = BrResStrDup(a, ("kind" + std::to_string(t)).c_str());
        a->render_style = BR_RSTYLE_EDGES;
        BrActorAdd(root, a);
    }
    br_actor* ma = BrActorSearch(root, "kind1");
    ma->model = model;
    ma->material = m;
    // A child with no name one level down, so the file must carry nesting and a null identifier as
    // well.
    BrActorAdd(ma, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    // The actor comes from BrActorAllocate with its light data in place, so the test fills it in
    // and does not allocate it.
    br_light* light = static_cast<br_light*>(BrActorSearch(root, "kind2")->type_data);
    light->type = BR_LIGHT_SPOT | BR_LIGHT_LINEAR_FALLOFF;
    light->colour = 0xFF8000;
    light->attenuation_l = 0.5f;
    light->cone_outer = 9000;
    light->radius_outer = 20;
    light->identifier = BrResStrDup(light, "spot");
    br_camera* cam = static_cast<br_camera*>(BrActorSearch(root, "kind3")->type_data);
    cam->type = BR_CAMERA_PERSPECTIVE;
    cam->field_of_view = 12743;
    cam->hither_z = 0.001f;
    cam->yon_z = 1000;
    *static_cast<br_bounds3*>(BrActorSearch(root, "kind5")->type_data) = {{{-1, -2, -3}}, {{4, 5, 6}}};
    BrVector4Set(static_cast<br_vector4*>(BrActorSearch(root, "kind7")->type_data), 0, 1, 0, -2);
    ASSERT_EQ(BrActorSave("a", root), 1u);
    br_actor* ab = Keep(BrActorLoad("a"));
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(BrActorCount(ab), BrActorCount(root));
    // Same children in the same order.
    const br_actor *x = root->children, *y = ab->children;
    for (; x && y; x = x->next, y = y->next) {
        EXPECT_STREQ(x->identifier, y->identifier);
        EXPECT_EQ(x->type, y->type);
        EXPECT_EQ(y->render_style, BR_RSTYLE_EDGES);
    }
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(y, nullptr);
    br_matrix34 mr;
    BrTransformToMatrix34(&mr, &ab->t);
    // The matrix must match bit for bit, which holds because its floats are stored whole and not
    // rebuilt from angles.
    EXPECT_EQ(std::memcmp(&mr, &root->t.t.mat, sizeof mr), 0);
    br_actor* mab = BrActorSearch(ab, "kind1");
    EXPECT_EQ(mab->model, model);
    EXPECT_EQ(mab->material, m);
    EXPECT_NE(mab->children, nullptr);
    const br_light* lb = static_cast<const br_light*>(BrActorSearch(ab, "kind2")->type_data);
    EXPECT_EQ(lb->type, light->type);
    EXPECT_EQ(lb->colour, 0xFF8000u);
    EXPECT_EQ(lb->attenuation_l, 0.5f);
    EXPECT_EQ(lb->cone_outer, 9000);
    EXPECT_EQ(lb->radius_outer, 20.0f);
    EXPECT_STREQ(lb->identifier, "spot");
    const br_camera* cb = static_cast<const br_camera*>(BrActorSearch(ab, "kind3")->type_data);
    EXPECT_EQ(cb->field_of_view, 12743);
    EXPECT_EQ(cb->hither_z, 0.001f);
    EXPECT_EQ(static_cast<const br_bounds3*>(BrActorSearch(ab, "kind5")->type_data)->max.v[2], 6.0f);
    EXPECT_EQ(static_cast<const br_vector4*>(BrActorSearch(ab, "kind7")->type_data)->v[3], -2.0f);
    EXPECT_TRUE(diag.Warnings().empty());
}

TEST_F(KitDatafile, SavesThroughTheDefaultFileSystem) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kit_df_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string file = (dir / "one.dat").string();
    br_model* m = Keep(BrModelAllocate("one", 3, 1));
    // The corners must stay below the vertex count of 3, since the writer leaves out faces that
    // reach beyond it and the face count checked below would be 0.
    m->faces[0].vertices[1] = 1;
    m->faces[0].vertices[2] = 2;
    ASSERT_EQ(BrModelSave(file.c_str(), m), 1u);
    br_model* back = Keep(BrModelLoad(file.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->nfaces, 1);
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- bad input

TEST_F(KitDatafile, MalformedFilesLoadAsNothing) {
    // Describes one damaged file: what to add after the valid FILE_INFO chunk and a piece of text
    // that must occur in the warning. Changing the wording of a loader's warning can therefore
    // break a case.
    struct Case {
        const char* what;
        std::function<void(Builder&)> build;
        const char* warning;
    };
    const Case cases[] = {
        {"count larger than the file",
         [](Builder& b) {
             b.Chunk(C_OLD_MODEL_2, [](Builder& x) {
                 x.U16(0);
                 x.Name("m");
             });
             b.Chunk(C_VERTICES, [](Builder& x) {
                 // Announces 1000 vertices, which would need 12000 bytes, while the 9 floats take
                 // 36.
                 x.U32(1000);
                 for (int i = 0; i < 9; i++) x.F32(0);
             });
             b.Empty(C_END);
         },
         "count larger"},
        {"face index beyond the vertices", [](Builder& b) { b.Model("m", 3, 0, 1, 3); }, "beyond the vertex count"},
        {"uv count above the vertex count",
         [](Builder& b) {
             b.Chunk(C_OLD_MODEL_2, [](Builder& x) {
                 x.U16(0);
                 x.Name("m");
             });
             b.Chunk(C_VERTICES, [](Builder& x) {
                 x.U32(1);
                 x.F32(0);
                 x.F32(0);
                 x.F32(0);
             });
             b.Chunk(C_VERTEX_UV, [](Builder& x) {
                 // The two pairs are complete in the file. What is wrong is that there is one
                 // vertex to receive them.
                 x.U32(2);
                 for (int i = 0; i < 4; i++) x.F32(0);
             });
             b.Empty(C_END);
         },
         "more vertex data"},
        {"face material beyond the index",
         [](Builder& b) {
             b.Chunk(C_OLD_MODEL_2, [](Builder& x) {
                 x.U16(0);
                 x.Name("m");
             });
             b.Chunk(C_VERTICES, [](Builder& x) {
                 x.U32(3);
                 for (int i = 0; i < 9; i++) x.F32(0);
             });
             b.Chunk(C_FACES, [](Builder& x) {
                 x.U32(1);
                 x.U16(0);
                 x.U16(1);
                 x.U16(2);
                 x.U16(0);
                 x.U8(0);
             });
             b.Chunk(C_MATERIAL_INDEX, [](Builder& x) {
                 x.U32(1);
                 x.Name("a");
             });
             b.Chunk(C_FACE_MATERIAL, [](Builder& x) {
                 x.U32(1);
                 x.U32(2);
                 // The face asks for the second name of an index that holds one.
                 x.U16(2);
             });
             b.Empty(C_END);
         },
         "face material beyond"},
        {"name without a terminator",
         [](Builder& b) {
             // Written by hand because Chunk would fill in a true length. It announces 10 bytes,
             // but the file ends after 4, in the middle of the name.
             b.U32(C_OLD_MODEL_2);
             b.U32(10);
             b.U16(0);
             b.U8('a');
             b.U8('b');
         },
         "terminator"},
        {"end with unattached items",
         [](Builder& b) {
             b.Chunk(C_OLD_MODEL_2, [](Builder& x) {
                 x.U16(0);
                 x.Name("m");
             });
             // Leaves two models open when the end chunk arrives, where exactly one finished item
             // is expected.
             b.Chunk(C_OLD_MODEL_2, [](Builder& x) {
                 x.U16(0);
                 x.Name("n");
             });
             b.Empty(C_END);
         },
         "unattached"},
        {"end without an item", [](Builder& b) { b.Empty(C_END); }, "without an item"},
        {"truncated vertices",
         [](Builder& b) {
             b.Chunk(C_OLD_MODEL_2, [](Builder& x) {
                 x.U16(0);
                 x.Name("m");
             });
             b.U32(C_VERTICES);
             // The length 40 is right for 3 vertices, 4 + 3 x 12, but a single float follows the
             // count.
             b.U32(40);
             b.U32(3);
             b.F32(1);
         },
         "truncated"},
        {"no end",
         [](Builder& b) {
             // A whole model chunk is not enough: without an end chunk the item is never finished,
             // and the file counts as cut off.
             b.Chunk(C_OLD_MODEL_2, [](Builder& x) {
                 x.U16(0);
                 x.Name("m");
             });
         },
         "truncated"},
        {"unknown chunk longer than the file",
         [](Builder& b) {
             // An unknown chunk can be passed over only by its stated length, so that length has
             // to fit in the file.
             b.U32(999);
             b.U32(0x7FFFFFFF);
         },
         "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that a warning from one case does not satisfy the next.
        kit_test::DiagCapture diag;
        Builder b;
        c.build(b);
        std::vector<br_model*> got;
        EXPECT_EQ(LoadBytes(b.b, BrModelLoadMany, &got), 0u);
        // On a mismatch the message shows the first warning that did arrive, which tells a
        // different refusal from no refusal at all.
        EXPECT_TRUE(diag.Warned(c.warning)) << (diag.Warnings().empty() ? "no warning" : diag.Warnings()[0]);
        EXPECT_TRUE(diag.Failures().empty());
    }
}

TEST_F(KitDatafile, MalformedPixelmapsAndActors) {
    struct Case {
        const char* what;
        std::function<void(Builder&)> build;
        // Chooses between the actor and the pixelmap loader for the case.
        bool actor;
        const char* warning;
    };
    // Writes a pixelmap header with no pixels behind it, so a case decides what follows. The width
    // is used for the row size field as well.
    auto header = [](Builder& x, int type, int w, int h) {
        x.Chunk(C_PIXELMAP, [=](Builder& y) {
            y.U8(type);
            y.U16(w);
            y.U16(w);
            y.U16(h);
            y.U16(0);
            y.U16(0);
            y.U16(0);
            y.Name("p");
        });
    };
    const Case cases[] = {
        {"palette attach with one pixelmap",
         [&](Builder& b) {
             header(b, 3, 1, 1);
             // The attach needs a pixelmap and a palette, and just one has been read.
             b.Empty(C_ADD_MAP);
             b.Empty(C_END);
         },
         false, "palette attach"},
        {"pixel block of the wrong size",
         [&](Builder& b) {
             header(b, 3, 4, 4);
             b.Chunk(C_PIXELS, [](Builder& x) {
                 // A 4 by 4 image of 8-bit pixels needs 16 elements, and this block has 15.
                 x.U32(15);
                 x.U32(1);
                 for (int i = 0; i < 15; i++) x.U8(i);
             });
             b.Empty(C_END);
         },
         false, "does not match"},
        {"pixel count larger than the file",
         [&](Builder& b) {
             header(b, 5, 4, 4);
             b.U32(C_PIXELS);
             b.U32(8);
             // 0x40000000 elements of 4 bytes make 2^32 bytes, which is 0 in 32-bit arithmetic. A
             // size check on a wrapped product would let this count through.
             b.U32(0x40000000);
             b.U32(4);
         },
         false, "larger than the file"},
        {"pixelmap without pixels",
         [&](Builder& b) {
             header(b, 3, 2, 2);
             b.Empty(C_END);
         },
         false, "without pixels"},
        {"unknown pixel type",
         [&](Builder& b) {
             header(b, 77, 2, 2);
             b.Empty(C_END);
         },
         false, "pixel type"},
        {"add child with one actor",
         [](Builder& b) {
             b.Chunk(C_ACTOR, [](Builder& x) {
                 x.U8(0);
                 x.U8(0);
                 x.Name("a");
             });
             // Attaching a child needs two actors, the child on top and its parent below it.
             b.Empty(C_ACTOR_ADD_CHILD);
             b.Empty(C_END);
         },
         true, "attach without two"},
        {"light data on a model actor",
         [](Builder& b) {
             b.Chunk(C_ACTOR, [](Builder& x) {
                 // Type 1 is a model actor, so the light data that follows, though well formed,
                 // has nowhere to go.
                 x.U8(1);
                 x.U8(0);
                 x.Name("a");
             });
             b.Chunk(C_LIGHT_OLD, [](Builder& x) {
                 x.U8(1);
                 x.U8(1);
                 x.U8(2);
                 x.U8(3);
                 for (int i = 0; i < 3; i++) x.F32(1);
                 x.U16(0);
                 x.U16(0);
                 x.Name("l");
             });
             b.Empty(C_ACTOR_LIGHT);
             b.Empty(C_END);
         },
         true, "does not fit the actor"},
        {"transform attached to a transform",
         [](Builder& b) {
             // The attach takes the upper item as the transform and expects an actor beneath it,
             // where it finds another transform.
             b.Chunk(C_TRANSFORM_IDENTITY, [](Builder&) {});
             b.Chunk(C_TRANSFORM_IDENTITY, [](Builder&) {});
             b.Empty(C_ACTOR_TRANSFORM);
             b.Empty(C_END);
         },
         true, "not an actor"},
        {"unknown actor type",
         [](Builder& b) {
             b.Chunk(C_ACTOR, [](Builder& x) {
                 x.U8(9);
                 x.U8(0);
                 x.Name("a");
             });
             b.Empty(C_END);
         },
         true, "actor type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit_test::DiagCapture diag;
        Builder b;
        c.build(b);
        br_uint32 n;
        if (c.actor) {
            std::vector<br_actor*> got;
            n = LoadBytes(b.b, BrActorLoadMany, &got);
        } else {
            std::vector<br_pixelmap*> got;
            n = LoadBytes(b.b, BrPixelmapLoadMany, &got);
        }
        EXPECT_EQ(n, 0u);
        EXPECT_TRUE(diag.Warned(c.warning)) << (diag.Warnings().empty() ? "no warning" : diag.Warnings()[0]);
    }
}

// A placement that cannot be right (a value that is not finite, axes that
// do not span space) makes the file load as nothing; a small scale loads.
TEST_F(KitDatafile, PlacementsThatCannotBeRightLoadAsNothing) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* what;
        uint32_t id;
        // Written as they stand into the chunk, so their number must suit its kind: 12 for a
        // matrix, 4 + 3 for a quaternion, 9 for a look-up and 3 for a translation.
        std::vector<float> floats;
        const char* warning;  // null: loads
    };
    // Equal rows, a zero row or a look direction parallel to the up vector span no space. A scale
    // of 0.01 has a determinant of 1e-6 and loads, while 1e-20 gives 1e-60, which is zero as a
    // float. Translations of 1e8 and 1e12 sit on either side of the accepted reach.
    const Case cases[] = {
        {"a scaled matrix", C_TRANSFORM_MATRIX34, {0.01f, 0, 0, 0, 0.01f, 0, 0, 0, 0.01f, 1, -87, 3}, nullptr},
        {"a matrix with NaN", C_TRANSFORM_MATRIX34, {1, 0, 0, 0, nan, 0, 0, 0, 1, 0, 0, 0}, "not finite"},
        {"a translation past the floats",
         C_TRANSFORM_MATRIX34_LP,
         {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, inf, 0},
         "not finite"},
        {"a flattened matrix", C_TRANSFORM_MATRIX34, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "cannot be undone"},
        {"a matrix of equal rows", C_TRANSFORM_MATRIX34_LP, {1, 2, 3, 1, 2, 3, 0, 0, 1, 0, 0, 0}, "cannot be undone"},
        {"a matrix of tiny scale",
         C_TRANSFORM_MATRIX34,
         {1e-20f, 0, 0, 0, 1e-20f, 0, 0, 0, 1e-20f, 0, 0, 0},
         "cannot be undone"},
        {"a quaternion of no length", C_TRANSFORM_QUAT, {0, 0, 0, 0, 1, 2, 3}, "cannot be undone"},
        {"a look along the up", C_TRANSFORM_LOOK_UP, {0, 1, 0, 0, 2, 0, 1, 2, 3}, "cannot be undone"},
        {"a translation with NaN", C_TRANSFORM_TRANSLATION, {1, nan, 3}, "not finite"},
        // A flipped exponent: still finite, but no placement.
        {"a shear of -1.7e38", C_TRANSFORM_MATRIX34, {1, 0, 0, 0, 1, -1.7e38f, 0, 0, 1, 0, 0, 0}, "beyond the reach"},
        {"a translation of 1e12", C_TRANSFORM_TRANSLATION, {0, 1e12f, 0}, "beyond the reach"},
        {"a far but usable translation", C_TRANSFORM_TRANSLATION, {0, -1e8f, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit_test::DiagCapture diag;
        Builder b;
        b.Chunk(C_ACTOR, [](Builder& x) {
            x.U8(0);
            x.U8(0);
            x.Name("placed");
        });
        b.Chunk(c.id, [&](Builder& x) {
            for (float f : c.floats) x.F32(f);
        });
        // Joins the transform to the actor read before it, so the transform is judged as part of
        // loading that actor.
        b.Empty(C_ACTOR_TRANSFORM);
        b.Empty(C_END);
        std::vector<br_actor*> got;
        br_uint32 n = LoadBytes(b.b, BrActorLoadMany, &got);
        if (c.warning == nullptr) {
            EXPECT_EQ(n, 1u);
            // Frees the actor directly; as it was not kept, TearDown does not touch it.
            for (br_actor* a : got) BrActorFree(a);
        } else {
            EXPECT_EQ(n, 0u);
            EXPECT_TRUE(diag.Warned(c.warning)) << (diag.Warnings().empty() ? "no warning" : diag.Warnings()[0]);
        }
    }
}

TEST_F(KitDatafile, ManyLoadsNothingFromAFaultyFile) {
    kit_test::DiagCapture diag;
    Builder b;
    b.Model("first", 3, 0, 1, 2);
    b.Model("second", 3, 0, 1, 2);
    // Third in the file and faulty: corner 9 with 3 vertices. The models on both sides of it are
    // whole.
    b.Model("bad", 3, 0, 1, 9);
    b.Model("after", 3, 0, 1, 2);
    std::vector<br_model*> got;
    // The two whole models before the fault are freed (the fixture checks leaks).
    EXPECT_EQ(LoadBytes(b.b, BrModelLoadMany, &got), 0u);
    EXPECT_EQ(diag.Warnings().size(), 1u);
    // Asking for two stops before the fault is met.
    std::vector<br_model*> two;
    // With a limit of two the loader returns before it reads the third model, so the same file now
    // succeeds.
    ASSERT_EQ(LoadBytes(b.b, BrModelLoadMany, &two, 2), 2u);
    for (br_model* m : two) Keep(m);
    EXPECT_STREQ(two[1]->identifier, "second");
    // Still the one warning from the first load, which shows that the second load added none.
    EXPECT_EQ(diag.Warnings().size(), 1u);
    // A trailing partial chunk header is a truncated file too.
    Builder cut;
    cut.Model("whole", 3, 0, 1, 2);
    // Two bytes after the last end chunk are too few for a header, and they cause the whole file
    // to be refused, including the complete model.
    cut.U16(0);
    EXPECT_EQ(LoadBytes(cut.b, BrModelLoadMany, &got), 0u);
    EXPECT_TRUE(diag.Warned("truncated"));
    // A single load of a file whose first item is faulty gives null.
    Builder bad_first;
    bad_first.Model("bad", 3, 0, 1, 9);
    {
        // The block ends this file system before LoadBytes makes its own further down.
        kit_test::MemoryFs fs;
        kit_test::MemoryFs::Files()["one"] = bad_first.b;
        EXPECT_EQ(BrModelLoad("one"), nullptr);
    }
    // Old-style lengths two bytes short of the names are read by structure.
    Builder old;
    old.Chunk(C_OLD_MODEL_2, [](Builder& x) {
        x.U16(0);
        x.Name("short");
    });
    old.Chunk(C_VERTICES, [](Builder& x) {
        x.U32(3);
        for (int i = 0; i < 9; i++) x.F32(0);
    });
    old.Chunk(C_FACES, [](Builder& x) {
        x.U32(1);
        x.U16(0);
        x.U16(1);
        x.U16(2);
        x.U16(0);
        x.U8(0);
    });
    // The body really takes 4 + 3 + 2 = 9 bytes. Going by the stated length would look for the
    // next chunk header inside the names.
    old.U32(C_MATERIAL_INDEX);
    old.U32(4 + 2);  // says 6 for 4 + "ab\0c\0"
    old.U32(2);
    old.Name("ab");
    old.Name("c");
    old.Chunk(C_FACE_MATERIAL, [](Builder& x) {
        x.U32(1);
        x.U32(2);
        // Picks the second name, "c", so the face gets its material only if both names were read
        // whole.
        x.U16(2);
    });
    old.Empty(C_END);
    br_material* c = BrMaterialAdd(Keep(BrMaterialAllocate("c")));
    std::vector<br_model*> got_old;
    ASSERT_EQ(LoadBytes(old.b, BrModelLoadMany, &got_old), 1u);
    Keep(got_old[0]);
    EXPECT_EQ(got_old[0]->faces[0].material, c);
}

// Counted chunks and FILE_INFO go by their structure too: a stated length
// that disagrees with the elements held does not change what is read.
TEST_F(KitDatafile, CountedChunksAreReadByTheirStructure) {
    kit_test::DiagCapture diag;
    // The true lengths are 40 for the vertices, 28 for the uvs and 13 for the face. The value 13
    // is thus right for one chunk and wrong for two, and the others are wrong for all three.
    for (uint32_t stated : {0u, 4u, 13u, 1000u}) {
        SCOPED_TRACE(stated);
        Builder b;
        b.Chunk(C_OLD_MODEL_2, [](Builder& x) {
            x.U16(0);
            x.Name("m");
        });
        b.U32(C_VERTICES);
        b.U32(stated);  // the body holds 4 + 3 x 12 bytes
        b.U32(3);
        // Counts up from 0, so the third vertex is (6, 7, 8). With steps of 0.5 the third uv pair
        // below is (2.0, 2.5).
        for (int i = 0; i < 9; i++) b.F32((float)i);
        b.U32(C_VERTEX_UV);
        b.U32(stated);
        b.U32(3);
        for (int i = 0; i < 6; i++) b.F32(0.5f * i);
        b.U32(C_FACES);
        b.U32(stated);
        b.U32(1);
        b.U16(0);
        b.U16(1);
        b.U16(2);
        b.U16(1);
        b.U8(4);
        b.Empty(C_END);
        std::vector<br_model*> got;
        ASSERT_EQ(LoadBytes(b.b, BrModelLoadMany, &got), 1u);
        br_model* m = Keep(got[0]);
        ASSERT_EQ(m->nvertices, 3);
        EXPECT_EQ(m->vertices[2].p.v[2], 8.0f);
        EXPECT_EQ(m->vertices[2].map.v[1], 2.5f);
        ASSERT_EQ(m->nfaces, 1);
        EXPECT_EQ(m->faces[0].flags, 4);
    }
    // A second FILE_INFO with a wrong length is still 8 bytes of body.
    Builder b;
    // The body is 8 bytes though 99 are announced. If the length were followed, the model behind
    // it would be skipped.
    b.U32(C_FILE_INFO);
    b.U32(99);
    b.U32(0xFACE);
    b.U32(2);
    b.Model("after info", 3, 0, 1, 2);
    std::vector<br_model*> got;
    ASSERT_EQ(LoadBytes(b.b, BrModelLoadMany, &got), 1u);
    EXPECT_STREQ(Keep(got[0])->identifier, "after info");
    EXPECT_TRUE(diag.Warnings().empty());
}

TEST_F(KitDatafile, OldestModelForm) {
    kit_test::DiagCapture diag;
    br_material* mat = BrMaterialAdd(Keep(BrMaterialAllocate("green")));
    Builder b;
    // This form has no count in front, so the names run until the chunk's length is used up.
    b.Chunk(C_OLD_MATERIAL_INDEX, [](Builder& x) {
        x.Name("red");
        x.Name("green");
    });
    // Has no count either. Five floats make 20 bytes per vertex, position and then uv, and the 60
    // bytes of the chunk give 3 vertices.
    b.Chunk(C_OLD_VERTICES_UV, [](Builder& x) {
        for (int i = 0; i < 3; i++) {
            x.F32((float)i);
            x.F32(1);
            x.F32(2);
            x.F32(0.5f);
            x.F32(0.25f * i);
        }
    });
    b.Chunk(C_OLD_FACES, [](Builder& x) {
        x.U16(0);
        x.U16(1);
        x.U16(2);
        // The material number counts from 0 in this form, so 1 means "green", the second name. In
        // the later face material chunk the first name is number 1.
        x.U16(1);
        x.U32(3);
    });
    // The model chunk comes last here and takes up the names, vertices and faces read before it.
    b.Chunk(C_OLD_MODEL, [](Builder& x) { x.Name("oldest"); });
    b.Empty(C_END);
    std::vector<br_model*> got;
    ASSERT_EQ(LoadBytes(b.b, BrModelLoadMany, &got), 1u);
    br_model* m = Keep(got[0]);
    EXPECT_STREQ(m->identifier, "oldest");
    EXPECT_EQ(m->nvertices, 3);
    EXPECT_EQ(m->vertices[2].map.v[1], 0.5f);
    EXPECT_EQ(m->faces[0].material, mat);
    EXPECT_EQ(m->faces[0].smoothing, 3);
    EXPECT_TRUE(diag.Warnings().empty());
}

TEST_F(KitDatafile, OlderMaterialVariants) {
    kit_test::DiagCapture diag;
    // The start that both old forms share with the current one: three colour bytes, opacity and
    // four floats.
    auto common = [](Builder& x) {
        x.U8(10);
        x.U8(20);
        x.U8(30);
        x.U8(200);
        x.F32(0.1f);
        x.F32(0.2f);
        x.F32(0.3f);
        x.F32(4);
    };
    auto transform = [](Builder& x) {
        // Puts 2.0 at places 0 and 3, which are m[0][0] and m[1][1], and 0.5 in the other four.
        for (int i = 0; i < 6; i++) x.F32(i == 0 || i == 3 ? 2.0f : 0.5f);
    };
    Builder b;
    b.Chunk(C_MATERIAL_OLD, [&](Builder& x) {  // no mode
        common(x);
        x.U32(0x80005);
        // The index base follows the transform directly. A reader that expected the 16-bit mode
        // here would take the 7 and the 8 for it and shift all later fields.
        transform(x);
        x.U8(7);
        x.U8(8);
        x.F32(1);
        x.F32(2);
        x.U8(1);
        x.U8(2);
        x.U8(3);
        x.U32(9);
        x.Name("old");
    });
    b.Chunk(C_INDEX_SHADE_REF, [](Builder& x) { x.Name("shade"); });
    b.Empty(C_END);
    b.Chunk(C_MATERIAL_OLDEST, [&](Builder& x) {  // 16-bit flags, no fog
        common(x);
        x.U16(0x1001);
        transform(x);
        x.U8(64);
        x.U8(63);
        x.Name("oldest");
    });
    b.Empty(C_END);
    br_pixelmap* shade = BrTableAdd(Keep(BrPixelmapAllocate(BR_PMT_INDEX_8, 256, 1, nullptr, 0)));
    // Written in capitals while the file says "shade", so the lookup must ignore case.
    shade->identifier = BrResStrDup(shade, "SHADE");
    std::vector<br_material*> got;
    ASSERT_EQ(LoadBytes(b.b, BrMaterialLoadMany, &got), 2u);
    for (br_material* m : got) Keep(m);
    EXPECT_STREQ(got[0]->identifier, "old");
    // The bytes 10, 20 and 30 are 0A, 14 and 1E in hexadecimal.
    EXPECT_EQ(got[0]->colour, 0x0A141Eu);
    EXPECT_EQ(got[0]->opacity, 200);
    EXPECT_EQ(got[0]->flags, 0x80005u);
    EXPECT_EQ(got[0]->map_transform.m[1][1], 2.0f);
    EXPECT_EQ(got[0]->index_base, 7);
    EXPECT_EQ(got[0]->fog_max, 2.0f);
    EXPECT_EQ(got[0]->fog_colour, 0x010203u);
    EXPECT_EQ(got[0]->subdivide_tolerance, 9);
    EXPECT_EQ(got[0]->index_shade, shade);
    EXPECT_STREQ(got[1]->identifier, "oldest");
    EXPECT_EQ(got[1]->flags, 0x1001u);
    EXPECT_EQ(got[1]->ks, 0.3f);
    EXPECT_EQ(got[1]->index_range, 63);
    EXPECT_TRUE(diag.Warnings().empty());
}

TEST_F(KitDatafile, OlderModelVariants) {
    kit_test::DiagCapture diag;
    Builder b;
    b.Chunk(C_OLD_MODEL_1, [](Builder& x) { x.Name("one"); });  // a name only
    b.Chunk(C_VERTICES, [](Builder& x) {
        x.U32(3);
        for (int i = 0; i < 9; i++) x.F32((float)i);
    });
    b.Chunk(C_VERTEX_NORMAL, [](Builder& x) {
        // One normal for three vertices: a count below the vertex count is accepted and fills the
        // first entries.
        x.U32(1);
        x.F32(0);
        x.F32(1);
        x.F32(0);
    });
    b.Chunk(C_OLD_FACES_1, [](Builder& x) {  // 8-bit smoothing groups
        x.U32(3);
        // A face here takes 8 bytes, with one byte for the group. The three groups stand for none,
        // the first one and one beyond the 16 bits available.
        for (int g : {0, 1, 18}) {
            x.U16(0);
            x.U16(1);
            x.U16(2);
            x.U8(g);
            x.U8(g == 1 ? 4 : 0);
        }
    });
    b.Chunk(C_FACE_EQUATION, [](Builder& x) {
        x.U32(1);
        x.F32(0);
        x.F32(0);
        x.F32(1);
        x.F32(-5);
    });
    b.Chunk(C_FACE_COLOUR, [](Builder& x) {
        x.U32(2);
        x.U32(0x11223344);
        x.U32(0x55667788);
    });
    b.Chunk(C_ADD_MODEL, [](Builder& x) { x.U32(0xDEADBEEF); });  // not used: skipped by its length
    b.Chunk(C_PIVOT, [](Builder& x) {
        x.F32(1);
        x.F32(2);
        x.F32(3);
    });
    b.Empty(C_END);
    std::vector<br_model*> got;
    ASSERT_EQ(LoadBytes(b.b, BrModelLoadMany, &got), 1u);
    br_model* m = Keep(got[0]);
    EXPECT_STREQ(m->identifier, "one");
    EXPECT_EQ(m->flags, 0);
    EXPECT_EQ(m->vertices[2].p.v[2], 8.0f);
    EXPECT_EQ(m->vertices[0].n.v[1], 1.0f);
    ASSERT_EQ(m->nfaces, 3);
    // Group 0 sets every bit, while group n sets bit n - 1, so group 1 gives 0x0001.
    EXPECT_EQ(m->faces[0].smoothing, 0xFFFF);
    EXPECT_EQ(m->faces[1].smoothing, 0x0001);
    EXPECT_EQ(m->faces[2].smoothing, 0x0002);  // group 18: bit (18 - 1) mod 16
    EXPECT_EQ(m->faces[1].flags, 4);
    EXPECT_EQ(m->faces[0].d, -5.0f);
    EXPECT_EQ(m->faces[1].colour, 0x55667788u);
    // The index comes from the top byte of the face colour: 0x55667788 gives 0x55.
    EXPECT_EQ(m->faces[1].index, 0x55);
    EXPECT_EQ(m->pivot.v[1], 2.0f);
    EXPECT_TRUE(diag.Warnings().empty());
}

TEST_F(KitDatafile, EveryTransformAndLightVariant) {
    kit_test::DiagCapture diag;
    br_matrix34 rot;
    // A full turn is 65536 units, so 16384 is 90 degrees. The rows become (0, 0, -1), (0, 1, 0)
    // and (1, 0, 0), and the rotating cases below express this same placement in their own forms.
    BrMatrix34RotateY(&rot, 16384);
    BrMatrix34PostTranslate(&rot, 1, 2, 3);
    struct Case {
        uint32_t id;
        std::function<void(Builder&)> body;
        br_uint16 type;
        br_matrix34 want;
    };
    br_matrix34 shift;
    BrMatrix34Translate(&shift, 1, 2, 3);
    br_matrix34 id;
    BrMatrix34Identity(&id);
    auto t = [](Builder& x) {
        x.F32(1);
        x.F32(2);
        x.F32(3);
    };
    const std::vector<Case> cases = {
        {C_TRANSFORM_MATRIX34,
         [&](Builder& x) {
             x.F32(0);
             x.F32(0);
             x.F32(-1);
             x.F32(0);
             x.F32(1);
             x.F32(0);
             x.F32(1);
             x.F32(0);
             x.F32(0);
             t(x);
         },
         BR_TRANSFORM_MATRIX34, rot},
        {C_TRANSFORM_MATRIX34_LP,
         [&](Builder& x) {
             x.F32(0);
             x.F32(0);
             x.F32(-1);
             x.F32(0);
             x.F32(1);
             x.F32(0);
             x.F32(1);
             x.F32(0);
             x.F32(0);
             t(x);
         },
         BR_TRANSFORM_MATRIX34_LP, rot},
        {C_TRANSFORM_QUAT,
         [&](Builder& x) {
             x.F32(0);
             // A quaternion holds the half angle. For 90 degrees about y this is 45 degrees, whose
             // sine and cosine are both the square root of 0.5.
             x.F32(std::sqrt(0.5f));
             x.F32(0);
             x.F32(std::sqrt(0.5f));
             t(x);
         },
         BR_TRANSFORM_QUAT, rot},
        {C_TRANSFORM_EULER,
         [&](Builder& x) {
             // The order byte comes before the three 16-bit angles. Only the middle one is set,
             // the quarter turn about y.
             x.U8(0);
             x.U16(0);
             x.U16(16384);
             x.U16(0);
             t(x);
         },
         BR_TRANSFORM_EULER, rot},
        {C_TRANSFORM_LOOK_UP,
         [&](Builder& x) {
             // The third row of the matrix points away from the look direction, so looking along
             // -x gives the row (1, 0, 0) that the expected matrix has.
             x.F32(-1);
             x.F32(0);
             x.F32(0);
             x.F32(0);
             x.F32(1);
             x.F32(0);
             t(x);
         },
         BR_TRANSFORM_LOOK_UP, rot},
        {C_TRANSFORM_TRANSLATION, [&](Builder& x) { t(x); }, BR_TRANSFORM_TRANSLATION, shift},
        {C_TRANSFORM_IDENTITY, [](Builder&) {}, BR_TRANSFORM_IDENTITY, id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Builder b;
        b.Chunk(C_ACTOR, [](Builder& x) {
            x.U8(0);
            x.U8(0);
            x.Name("a");
        });
        b.Chunk(c.id, c.body);
        b.Empty(C_ACTOR_TRANSFORM);
        b.Empty(C_END);
        std::vector<br_actor*> got;
        ASSERT_EQ(LoadBytes(b.b, BrActorLoadMany, &got), 1u);
        br_actor* a = Keep(got[0]);
        // The transform keeps the form it had in the file. It is turned into a matrix here only
        // for the comparison.
        EXPECT_EQ(a->t.type, c.type);
        br_matrix34 m;
        BrTransformToMatrix34(&m, &a->t);
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 3; j++) EXPECT_NEAR(m.m[i][j], c.want.m[i][j], 1e-4f) << i << "," << j;
    }
    // Both light forms; the newer one's regions are read past.
    Builder b;
    b.Chunk(C_ACTOR, [](Builder& x) {
        x.U8(2);
        x.U8(0);
        x.Name("old light");
    });
    b.Chunk(C_LIGHT_OLD, [](Builder& x) {
        x.U8(BR_LIGHT_POINT);
        x.U8(1);
        x.U8(2);
        x.U8(3);
        x.F32(1);
        x.F32(0.5f);
        x.F32(0.25f);
        x.U16(100);
        x.U16(200);
        x.Name("o");
    });
    b.Empty(C_ACTOR_LIGHT);
    b.Empty(C_END);
    b.Chunk(C_ACTOR, [](Builder& x) {
        x.U8(2);
        x.U8(0);
        x.Name("new light");
    });
    b.Chunk(C_LIGHT, [](Builder& x) {
        x.U8(BR_LIGHT_SPOT | BR_LIGHT_VIEW);
        x.U8(9);
        x.U8(9);
        x.U8(9);
        x.F32(1);
        x.F32(0);
        x.F32(0);
        x.U16(1);
        x.U16(2);
        x.F32(3);
        x.F32(4);
        x.F32(5);
        x.U32(2);
        x.Name("n");
        // Two counted lists follow the name, with four floats for an entry: 1 entry makes 4 floats
        // and 2 entries make 8. The attach chunk after them is met only if both are read to their
        // full size.
        x.U32(1);
        for (int i = 0; i < 4; i++) x.F32(1);
        x.U32(2);
        for (int i = 0; i < 8; i++) x.F32(2);
    });
    b.Empty(C_ACTOR_LIGHT);
    b.Chunk(C_ACTOR, [](Builder& x) {
        x.U8(3);
        x.U8(0);
        x.Name("cam");
    });
    b.Chunk(C_CAMERA, [](Builder& x) {
        x.U8(0);
        x.U16(0);
        x.F32(0.5f);
        x.F32(50);
        x.F32(1.5f);
        x.Name("c");
    });
    // The camera data goes to the camera actor on top. The next chunk then makes that actor a
    // child of the light actor below it, so the order of the two matters.
    b.Empty(C_ACTOR_CAMERA);
    b.Empty(C_ACTOR_ADD_CHILD);
    b.Empty(C_END);
    std::vector<br_actor*> got;
    ASSERT_EQ(LoadBytes(b.b, BrActorLoadMany, &got), 2u);
    for (br_actor* a : got) Keep(a);
    const br_light* o = static_cast<const br_light*>(got[0]->type_data);
    EXPECT_EQ(o->colour, 0x010203u);
    EXPECT_EQ(o->attenuation_q, 0.25f);
    EXPECT_EQ(o->cone_inner, 100);
    EXPECT_EQ(o->cone_outer, 200);
    EXPECT_STREQ(o->identifier, "o");
    const br_light* n = static_cast<const br_light*>(got[1]->type_data);
    EXPECT_EQ(n->type, BR_LIGHT_SPOT | BR_LIGHT_VIEW);
    EXPECT_EQ(n->radius_inner, 3.0f);
    EXPECT_EQ(n->falloff, 5.0f);
    EXPECT_STREQ(n->identifier, "n");
    ASSERT_NE(got[1]->children, nullptr);
    const br_camera* cam = static_cast<const br_camera*>(got[1]->children->type_data);
    EXPECT_EQ(cam->type, BR_CAMERA_PARALLEL);
    EXPECT_EQ(cam->aspect, 1.5f);
    EXPECT_TRUE(diag.Warnings().empty());
}

// Loaded rows are packed, in a block with room for rows padded to 4 bytes:
// the game rounds a loaded pixelmap's row size up to a multiple of 4, which
// must never reach outside the pixels (and changes nothing for rows that
// already are a multiple of 4 bytes long).
TEST_F(KitDatafile, LoadedRowsLeaveRoomForFourByteRounding) {
    kit_test::DiagCapture diag;
    struct Case {
        br_uint8 type;
        int width;
        // Bytes per element as stated in the pixel chunk.
        int element;
    };
    const Case cases[] = {{BR_PMT_INDEX_8, 5, 1},  {BR_PMT_RGB_565, 3, 2}, {BR_PMT_RGB_888, 3, 3},
                          {BR_PMT_RGBX_888, 3, 4}, {BR_PMT_INDEX_8, 8, 1}, {BR_PMT_INDEX_4, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type) * 100 + c.width);
        const int height = 4;
        // Two 4-bit pixels share a byte, so a width of 3 takes (3 + 1) / 2 = 2 bytes. The other
        // types take their width times the element size.
        const int packed = c.type == BR_PMT_INDEX_4 ? (c.width + 1) / 2 : c.width * c.element;
        // Rounds up to a multiple of 4: a row of 5 bytes becomes 8, and one of 8 stays 8.
        const int rounded = (packed + 3) / 4 * 4;
        Builder b;
        b.Chunk(C_PIXELMAP, [&](Builder& x) {
            x.U8(c.type);
            x.U16(packed);
            x.U16(c.width);
            x.U16(height);
            x.U16(0);
            x.U16(0);
            x.U16(0);
            x.Name("p");
        });
        b.Chunk(C_PIXELS, [&](Builder& x) {
            x.U32(packed / c.element * height);
            x.U32(c.element);
            // Numbers the bytes from 1, so row y starts with y x packed + 1, cut to 8 bits.
            for (int i = 0; i < packed * height; i++) x.U8(i + 1);
        });
        b.Empty(C_END);
        std::vector<br_pixelmap*> got;
        ASSERT_EQ(LoadBytes(b.b, BrPixelmapLoadMany, &got), 1u);
        br_pixelmap* pm = Keep(got[0]);
        EXPECT_EQ(pm->row_bytes, packed);
        // For the row of 5 bytes the pixels take 20 bytes, but the block must hold at least 8 x 4
        // = 32.
        EXPECT_GE(BrResSize(pm->pixels), (br_size_t)rounded * height);
        // The first stored byte of each row's first element, swapped to native order.
        const unsigned char* pixels = static_cast<const unsigned char*>(pm->pixels);
        // Swapping turns the first byte of an element into its last one: 01 02 in the file lies as
        // 02 01 in memory, so the 1 is found at offset 1.
        for (int y = 0; y < height; y++) EXPECT_EQ(pixels[y * packed + c.element - 1], (unsigned char)(y * packed + 1));
        pm->row_bytes = (pm->row_bytes + 3) & ~3;  // what the game does
        if (rounded == packed) {
            for (int y = 0; y < height; y++)
                EXPECT_EQ(pixels[y * pm->row_bytes + c.element - 1], (unsigned char)(y * packed + 1));
        }
        BrPixelmapFill(pm, 0);  // every row at the rounded stride is inside the block
    }
    EXPECT_TRUE(diag.Warnings().empty());
}

// Names in files may themselves hold '?' (the game marks special materials
// so): the item of exactly that name wins over a newer pattern match.
TEST_F(KitDatafile, NamesInFilesFindTheirOwnItemFirst) {
    kit_test::DiagCapture diag;
    br_material* marked = BrMaterialAdd(Keep(BrMaterialAllocate("?water")));
    // Matches because a '?' in a pattern stands for any one character, including the '!'.
    // Registering it second makes it the answer of a plain find.
    br_material* other = BrMaterialAdd(Keep(BrMaterialAllocate("!water")));  // newer, also matches "?water"
    br_pixelmap* map = BrMapAdd(Keep(BrPixelmapAllocate(BR_PMT_INDEX_8, 1, 1, nullptr, 0)));
    map->identifier = BrResStrDup(map, "?map");
    br_pixelmap* newer = BrMapAdd(Keep(BrPixelmapAllocate(BR_PMT_INDEX_8, 1, 1, nullptr, 0)));
    newer->identifier = BrResStrDup(newer, "!map");
    ASSERT_EQ(BrMaterialFind("?water"), other);  // a plain find is a pattern find
    Builder b;
    b.Chunk(C_OLD_MODEL_2, [](Builder& x) {
        x.U16(0);
        x.Name("m");
    });
    b.Chunk(C_VERTICES, [](Builder& x) {
        x.U32(3);
        for (int i = 0; i < 9; i++) x.F32(0);
    });
    b.Chunk(C_FACES, [](Builder& x) {
        x.U32(3);
        for (int i = 0; i < 3; i++) {
            x.U16(0);
            x.U16(1);
            x.U16(2);
            x.U16(0);
            x.U8(0);
        }
    });
    b.Chunk(C_MATERIAL_INDEX, [](Builder& x) {
        x.U32(3);
        // Three lookups with different outcomes. "?WATER" is the name of an item when case is
        // ignored. "*ater" is nobody's name but matches both as a pattern. "?ater" allows one
        // character before "ater", and both items have two.
        x.Name("?WATER");
        x.Name("*ater");
        x.Name("?ater");
    });
    b.Chunk(C_FACE_MATERIAL, [](Builder& x) {
        x.U32(3);
        x.U32(2);
        x.U16(1);
        x.U16(2);
        x.U16(3);
    });
    b.Empty(C_END);
    std::vector<br_model*> got;
    ASSERT_EQ(LoadBytes(b.b, BrModelLoadMany, &got), 1u);
    br_model* m = Keep(got[0]);
    EXPECT_EQ(m->faces[0].material, marked);   // exact name, any case
    EXPECT_EQ(m->faces[1].material, other);    // no item of that name: the newest match
    EXPECT_EQ(m->faces[2].material, nullptr);  // nothing matches
    Builder mat(6);
    mat.Chunk(C_MATERIAL, [](Builder& x) {
        // Everything before the name is zero and takes 67 bytes, which keeps the name at the
        // offset that the material layout requires.
        for (int i = 0; i < 4; i++) x.U8(0);
        for (int i = 0; i < 4; i++) x.F32(0);
        x.U32(0);
        for (int i = 0; i < 6; i++) x.F32(0);
        x.U16(0);
        x.U8(0);
        x.U8(0);
        x.F32(0);
        x.F32(0);
        x.U8(0);
        x.U8(0);
        x.U8(0);
        x.U32(0);
        x.Name("textured");
    });
    mat.Chunk(C_COLOUR_MAP_REF, [](Builder& x) { x.Name("?map"); });
    mat.Empty(C_END);
    std::vector<br_material*> mats;
    ASSERT_EQ(LoadBytes(mat.b, BrMaterialLoadMany, &mats), 1u);
    // The exact name "?map" wins over the newer "!map", so map references follow the same rule as
    // materials.
    EXPECT_EQ(Keep(mats[0])->colour_map, map);
    Builder act(1);
    act.Chunk(C_ACTOR, [](Builder& x) {
        x.U8(BR_ACTOR_MODEL);
        x.U8(0);
        x.Name("a");
    });
    act.Chunk(C_ACTOR_MATERIAL, [](Builder& x) { x.Name("?water"); });
    act.Empty(C_END);
    std::vector<br_actor*> actors;
    ASSERT_EQ(LoadBytes(act.b, BrActorLoadMany, &actors), 1u);
    EXPECT_EQ(Keep(actors[0])->material, marked);
    EXPECT_TRUE(diag.Warnings().empty());
}

// An actor read without a transform chunk is placed by an identity matrix
// that the application can edit (the game moves loaded wheels and pivots by
// their matrices' translation rows).
TEST_F(KitDatafile, ActorWithoutTransformHasAnEditableMatrix) {
    kit_test::DiagCapture diag;
    Builder b;
    b.Chunk(C_ACTOR, [](Builder& x) {
        x.U8(BR_ACTOR_NONE);
        x.U8(0);
        x.Name("root");
    });
    b.Chunk(C_ACTOR, [](Builder& x) {
        x.U8(BR_ACTOR_NONE);
        x.U8(0);
        x.Name("wheel");
    });
    // Neither actor has a transform chunk by this point, so the loader has to supply a placement
    // for both parent and child.
    b.Empty(C_ACTOR_ADD_CHILD);
    b.Empty(C_END);
    std::vector<br_actor*> got;
    ASSERT_EQ(LoadBytes(b.b, BrActorLoadMany, &got), 1u);
    br_actor* root = Keep(got[0]);
    br_actor* wheel = root->children;
    ASSERT_NE(wheel, nullptr);
    for (br_actor* a : {root, wheel}) {
        EXPECT_EQ(a->t.type, BR_TRANSFORM_MATRIX34);
        EXPECT_TRUE(BrMatrix34IsIdentity(&a->t.t.mat));
    }
    // Changes the matrix in place through the union member, which means something only because the
    // transform type is the matrix form checked above.
    wheel->t.t.mat.m[3][0] += 2.5f;
    br_matrix34 m;
    // The root is not moved, so the wheel's matrix relative to it is the wheel's own, with the 2.5
    // in the translation row.
    EXPECT_EQ(BrActorToActorMatrix34(&m, wheel, root), BR_TRANSFORM_MATRIX34);
    EXPECT_EQ(m.m[3][0], 2.5f);
    EXPECT_TRUE(diag.Warnings().empty());
}

// Whatever a model holds, what the writer makes reads back: faces whose
// corners lie beyond the vertices are left out, with their face data.
TEST_F(KitDatafile, WrittenModelsAlwaysReadBack) {
    kit_test::DiagCapture diag;
    kit_test::MemoryFs fs;
    br_material* red = BrMaterialAdd(Keep(BrMaterialAllocate("red")));
    br_material* blue = BrMaterialAdd(Keep(BrMaterialAllocate("blue")));
    br_model* m = Keep(BrModelAllocate("m", 3, 3));
    for (int i = 0; i < 3; i++) BrVector3Set(&m->vertices[i].p, (float)i, (float)(i * i), 0);
    // The faces carry flags 1, 2 and 4 and different colours, so a saved face can be told from its
    // neighbours.
    m->faces[0] = {{0, 1, 2}, 1, red, 0, 1, 0x11u, {}, 0};
    m->faces[1] = {{0, 1, 7}, 1, blue, 0, 2, 0x22u, {}, 0};  // beyond the vertices
    m->faces[2] = {{2, 1, 0}, 1, blue, 0, 4, 0x33u, {}, 0};
    ASSERT_EQ(BrModelSave("d", m), 1u);
    br_model* back = Keep(BrModelLoad("d"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->nfaces, 2);
    EXPECT_EQ(back->faces[0].material, red);
    EXPECT_EQ(back->faces[1].material, blue);
    // The third face has moved to place 1 and must bring its own data. Had only the corners of the
    // bad face been dropped, the flags here would be 2 and the colour 0x22. The material alone
    // would not show it, as both faces use the blue one.
    EXPECT_EQ(back->faces[1].flags, 4);
    EXPECT_EQ(back->faces[1].colour, 0x33u);
    EXPECT_EQ(back->faces[1].vertices[0], 2);
    // Source geometry freed (as the game does after preparing): an empty model.
    EXPECT_TRUE(diag.Warnings().empty());
    BrModelUpdate(m, BR_MODU_ALL);
    EXPECT_TRUE(diag.Warned("beyond"));  // the bad face, left out of the prepared form
    // Drops the expected warning, so the last check of the test concerns just the save and load of
    // the emptied model.
    kit_test::DiagCapture::Clear();
    BrModelFreeGeometry(m);
    ASSERT_EQ(BrModelSave("e", m), 1u);
    br_model* empty = Keep(BrModelLoad("e"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->nvertices, 0);
    EXPECT_EQ(empty->nfaces, 0);
    EXPECT_TRUE(diag.Warnings().empty());
}

// Mutated and cut copies of every fixture: each load ends with a result or a
// warning, never a memory fault (the sanitizer build checks that), and frees
// everything it made.
TEST_F(KitDatafile, FuzzedFixturesNeverFault) {
    kit_test::DiagCapture diag;
    struct Target {
        const char* file;
        // Selects the loader and the matching free function: 0 for pixelmaps, 1 for materials, 2
        // for models and 3 for actors.
        int kind;
    };
    const Target targets[] = {{"checkerboard.pix", 0}, {"earth15.pix", 0}, {"tile.pix", 0},
                              {"shade.tab", 0},        {"std.pal", 0},     {"smpte_type05_rgb_565_small.pix", 0},
                              {"checkerboard.mat", 1}, {"std.mat", 1},     {"cube.dat", 2},
                              {"quad.dat", 2},         {"tri.dat", 2},     {"torus.dat", 2},
                              {"robo.dat", 2},         {"robo.act", 3}};
    // A fixed seed repeats the same damage in every run, so a fault can be found again.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The 32-bit product and sum wrap, as this kind of generator intends. The low bits of such
        // a sequence repeat after few steps, so the lowest 8 are dropped.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    kit_test::MemoryFs fs;
    for (const Target& t : targets) {
        Bytes original = ReadFixture(t.file);
        // Beyond catching a missing file, this keeps the remainder by the size below from dividing
        // by zero.
        ASSERT_FALSE(original.empty()) << t.file;
        int rounds = original.size() > 20000 ? 40 : 400;
        for (int round = 0; round < rounds; round++) {
            Bytes bytes = original;
            if (round % 3 == 0) {
                // Cuts to a length from 0 to one less than the original, so an empty file is among
                // the possible inputs.
                bytes.resize(next() % bytes.size());
            } else {
                int flips = 1 + (int)(next() % 8);
                for (int i = 0; i < flips; i++) {
                    size_t at = next() % bytes.size();
                    // Hit the chunk headers and small counts as often as the data.
                    if (round % 3 == 2 && at > 16) at = 16 + (at % 64);
                    // Every third round moves offsets past 16 into the range 16 to 79, just behind
                    // the file header: offset 100 becomes 16 + 36 = 52. The new byte may happen to
                    // equal the old one.
                    bytes[at] = (unsigned char)next();
                }
            }
            kit_test::MemoryFs::Files()["fuzz"] = bytes;
            // Not cleared, so just the first n entries may be read after the load.
            void* out[16];
            br_uint32 n = 0;
            switch (t.kind) {
            case 0: n = BrPixelmapLoadMany("fuzz", reinterpret_cast<br_pixelmap**>(out), 16); break;
            case 1: n = BrMaterialLoadMany("fuzz", reinterpret_cast<br_material**>(out), 16); break;
            case 2: n = BrModelLoadMany("fuzz", reinterpret_cast<br_model**>(out), 16); break;
            default: n = BrActorLoadMany("fuzz", reinterpret_cast<br_actor**>(out), 16); break;
            }
            // Frees at once and keeps nothing, so the blocks do not pile up over the rounds, and a
            // refused load, with n = 0, has nothing to free here.
            for (br_uint32 i = 0; i < n; i++) {
                switch (t.kind) {
                case 0: BrPixelmapFree(static_cast<br_pixelmap*>(out[i])); break;
                case 1: BrMaterialFree(static_cast<br_material*>(out[i])); break;
                case 2: {
                    br_model* m = static_cast<br_model*>(out[i]);
                    BrModelUpdate(m, BR_MODU_ALL);  // a loaded model always prepares
                    BrModelFree(m);
                    break;
                }
                default: BrActorFree(static_cast<br_actor*>(out[i])); break;
                }
            }
        }
    }
    // Warnings are expected from damaged files and are not looked at here; a reported failure is
    // not acceptable for any input.
    EXPECT_TRUE(diag.Failures().empty());
}

}  // namespace
