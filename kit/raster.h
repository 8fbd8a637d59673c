// The software rasteriser under the renderer: triangles, lines and points
// in screen space into 16-bit colour targets with a 16-bit depth buffer,
// and polygon / line clipping in homogeneous space.
//
// Screen space: pixel (i, j) covers [i, i + 1) x [j, j + 1); its centre is
// (i + 0.5, j + 0.5). A triangle covers the pixels whose centres lie inside
// it or on a top or left edge, so triangles sharing an edge never leave a
// gap nor write a pixel twice. Depth values are those of the buffer: the
// buffer is cleared to 0xFFFF (all ones) and a nearer surface is smaller;
// a pixel passes when its depth is strictly less than the stored one.
#ifndef KIT_RASTER_H
#define KIT_RASTER_H

#include <cstdint>
#include <vector>

enum {
    kBr_raster_565 = 0,  // 5 red, 6 green, 5 blue bits
    kBr_raster_555 = 1,  // 1 unused, 5 red, 5 green, 5 blue bits
};

// A rectangle of 16-bit pixels (and depths). Nothing outside
// [0, width) x [0, height) is ever touched.
struct br_raster_target {
    uint8_t* colour;    // pixel (0, 0)
    int colour_stride;  // bytes from one row to the next (may be negative)
    uint8_t* depth;     // depth of pixel (0, 0); null: no depth buffer
    int depth_stride;
    int width, height;
    int format;  // kBr_raster_565 or kBr_raster_555
};

enum {
    kBr_texels_16 = 0,    // 16-bit texels in the target's format
    kBr_texels_16_other,  // 16-bit texels in the other 16-bit format
    kBr_texels_8,         // 8-bit indices through palette (and shade)
};

struct br_raster_texture {
    const uint8_t* pixels;  // texel (0, 0)
    int stride;             // bytes per row (may be negative)
    int width, height;      // both at least 1
    int kind;
    const uint16_t* palette;  // kBr_texels_8: 256 pixels in the target's format
    // kBr_texels_8 with a shade table: the index is first looked up in row
    // shade_row of the table (256 entries per row).
    const uint8_t* shade;
    int shade_stride;
    int shade_row;
};

enum {
    kBr_raster_depth = 0x01,         // test against and write the depth buffer
    kBr_raster_texture = 0x02,       // colour from the texture at (u, v); power-of-two maps of 16-bit
                                     // texels in the target's format take the fastest path
    kBr_raster_perspective = 0x04,   // perspective-correct (u, v) using q = 1 / w (a triangle whose q
                                     // varies too little to move a texel by 1/8 is mapped affinely)
    kBr_raster_bilinear = 0x08,      // bilinear texel filtering
    kBr_raster_shade = 0x10,         // interpolated vertex colours (they modulate texels)
    kBr_raster_blend = 0x20,         // blend with the target by opacity
    kBr_raster_fog = 0x40,           // blend towards fog_colour by the vertex fog factor
    kBr_raster_colour_key = 0x80,    // texel value 0 (index 0) leaves the pixel untouched
    kBr_raster_depth_front = 0x100,  // no depth test; writes depth 0 (drawn in front of everything)
    kBr_raster_depth_keep = 0x200,   // with kBr_raster_depth: tested, the depths left as they are
};

struct br_raster_state {
    uint32_t flags;
    uint8_t colour[3];  // red, green, blue of flat untextured primitives
    int opacity;        // 0..256 with kBr_raster_blend (256 opaque)
    uint8_t fog_colour[3];
    br_raster_texture texture;
};

// A projected vertex. u, v: 1.0 spans the texture once. r, g, b: 0..255
// (255 leaves a texel unchanged). fog: 0 none .. 1 all fog colour.
struct br_raster_vertex {
    float x, y;  // screen position in pixels
    float z;     // depth in buffer units (0..65535)
    float q;     // 1 / w (1 for parallel projection)
    float u, v;
    float r, g, b;
    float fog;
};

// Draw calls return the number of pixels written (0 for nothing, for a
// degenerate or non-finite primitive, or one too large: coordinates beyond
// +-2^20 pixels).
int BrRasterTriangle(const br_raster_target* target, const br_raster_state* state, const br_raster_vertex* a,
                     const br_raster_vertex* b, const br_raster_vertex* c);
// The same for many triangles of one state: the state's constants are made
// once. A set-up holds pointers into the target and the state's texture and
// palette, not copies. BrRasterSetUp returns false when the state draws
// nothing (then every triangle of the set-up draws nothing).
struct br_raster_setup {
    alignas(16) unsigned char storage[512];
};
bool BrRasterSetUp(br_raster_setup* setup, const br_raster_target* target, const br_raster_state* state);
int BrRasterTriangleSetUp(const br_raster_setup* setup, const br_raster_vertex* a, const br_raster_vertex* b,
                          const br_raster_vertex* c);
// A projected vertex made ready for the triangles of a set-up: checked for
// the fields they read and snapped as they take it, once for all the
// triangles that share it.
struct br_raster_ready_vertex {
    br_raster_vertex v;
    int32_t x, y;  // position in 1/256 pixel
    int kind;      // the kind of state it was made ready for (-1: none)
    bool ok;       // every field read usable
};
// Makes the vertex (whose v is set) ready for the set-up's triangles.
void BrRasterReady(const br_raster_setup* setup, br_raster_ready_vertex* vertex);
// BrRasterTriangleSetUp for ready vertices: the same pixels, not counted.
// Vertices made ready for a state of another kind are checked and snapped
// again.
void BrRasterTriangleReady(const br_raster_setup* setup, const br_raster_ready_vertex* a,
                           const br_raster_ready_vertex* b, const br_raster_ready_vertex* c);

// A triangle of ready vertices set up once for drawing in several bands of
// rows: what does not depend on the band (its planes and its span kind) is
// made by BrRasterTrianglePrepare, and BrRasterPreparedTriangle draws it in
// this thread's band (see BrRasterBandSet) with the pixels
// BrRasterTriangleReady gives there. It holds a pointer into the set-up.
struct br_raster_prepared {
    alignas(16) unsigned char storage[544];
};
// Prepares the triangle; false when it draws nothing in any band (then
// drawing it draws nothing).
bool BrRasterTrianglePrepare(const br_raster_setup* setup, const br_raster_ready_vertex* a,
                             const br_raster_ready_vertex* b, const br_raster_ready_vertex* c,
                             br_raster_prepared* triangle);
// Draws a prepared triangle in this thread's band (its set-up still there).
void BrRasterPreparedTriangle(const br_raster_prepared* triangle);

// Bounds of a depth buffer over tiles of 8 x 8 pixels, for skipping hidden
// triangles: each tile's bound is the farthest depth it holds, read when a
// triangle first needs it. The rasteriser's depth-tested drawing only ever
// lowers depths, so the bounds stay true while nothing else writes the
// buffer; reset them after anything else has (a fill, a copy, drawing that
// does not go through the rasteriser). A triangle of a depth-tested set-up
// whose nearest vertex lies at or behind the bound of every tile it touches
// draws nothing and is not set up further. Where a run of triangles finds
// nothing hidden, the tiles rest for the next ones (reading bounds no
// triangle is hidden behind costs more than it saves).
struct br_raster_depth_tiles {
    std::vector<uint32_t> tiles;  // generation << 16 | bound (tiles of other generations unread)
    uint32_t generation = 0;
    int seen = 0;  // triangles found not hidden in a row
    int rest = 0;  // triangles left before the tiles are consulted again
    const uint8_t* depth = nullptr;
    int stride = 0, width = 0, height = 0, columns = 0;
};
// Forgets every bound and takes the target's depth buffer (none: tiles
// attached to a set-up do nothing).
void BrRasterDepthTilesReset(br_raster_depth_tiles* tiles, const br_raster_target* target);
// Triangles of the set-up read and keep these bounds (null: none). They are
// used only when reset for the set-up's own depth buffer.
void BrRasterSetUpDepthTiles(br_raster_setup* setup, br_raster_depth_tiles* tiles);
// Whether every pixel of columns c0 .. c1 and rows r0 .. r1 (kept to the
// buffer) holds a depth at or below lower, by the bounds (false when they
// tell nothing, or the rectangle is empty).
bool BrRasterDepthTilesHidden(br_raster_depth_tiles* tiles, int c0, int c1, int r0, int r1, uint32_t lower);

// Triangles drawn by this thread from now on draw only rows row0 .. row1 - 1,
// and their depth-tiled set-ups use tiles (non-null; reset for the same
// buffer) instead of their own: drawing a frame in bands of rows on several
// threads gives the pixels of drawing it whole. (0, 1 << 30, null: all rows,
// the set-ups' own tiles.) Lines and points take no band.
void BrRasterBandSet(int row0, int row1, br_raster_depth_tiles* tiles);

// A line from a to b, both end pixels included (pixels (floor x, floor y)).
// Texturing is ignored.
int BrRasterLine(const br_raster_target* target, const br_raster_state* state, const br_raster_vertex* a,
                 const br_raster_vertex* b);
// The pixel (floor x, floor y).
int BrRasterPoint(const br_raster_target* target, const br_raster_state* state, const br_raster_vertex* a);

// A target-format pixel from 8-bit red, green, blue.
uint16_t BrRasterPixel(int red, int green, int blue, int format);
// Converts a 16-bit pixel between the two formats (from is the pixel's format).
uint16_t BrRasterConvertPixel(uint16_t pixel, int from, int to);

// ---------------------------------------------------------------- clipping
// Vertices in homogeneous clip space, with their attributes and the
// distances from up to six user planes (>= 0 inside). The view volume is
// -w <= z <= w (z = w at the hither plane, z = -w at yon) and the guard
// rectangle xmin w <= x <= xmax w, ymin w <= y <= ymax w.
enum { kBr_raster_user_planes = 6 };

struct br_raster_clip_vertex {
    float x, y, z, w;
    float u, v, r, g, b, fog;
    float user[kBr_raster_user_planes];
};

enum {
    kBr_clip_hither = 0x01,
    kBr_clip_yon = 0x02,
    kBr_clip_left = 0x04,
    kBr_clip_right = 0x08,
    kBr_clip_top = 0x10,
    kBr_clip_bottom = 0x20,
    kBr_clip_user = 0x40,  // user plane i: kBr_clip_user << i
    kBr_clip_all = 0xFFF,
};

struct br_raster_volume {
    float xmin, xmax, ymin, ymax;  // guard rectangle in x / w, y / w
    uint32_t planes;               // the planes in force (kBr_clip_*)
};

// Bits of the planes in force that the vertex lies outside of (a vertex
// with a non-finite coordinate lies outside all of them).
uint32_t BrRasterOutcode(const br_raster_clip_vertex* v, const br_raster_volume* volume);
// Clips a convex polygon of count vertices against the planes in force.
// New vertices are made on the clipped edges (interpolated from the inside
// vertex). Returns the number of vertices written to out (0 when nothing is
// left or the input holds a non-finite value); capacity should be at least
// count + 12.
int BrRasterClipPolygon(const br_raster_clip_vertex* in, int count, const br_raster_volume* volume,
                        br_raster_clip_vertex* out, int capacity);
// Clips a segment; 1 with the clipped ends in out[0], out[1], 0 when nothing is left.
int BrRasterClipLine(const br_raster_clip_vertex* a, const br_raster_clip_vertex* b, const br_raster_volume* volume,
                     br_raster_clip_vertex out[2]);

// Projection of clip-space vertices onto a target: x = ox + x/w * sx,
// y = oy - y/w * sy, depth = 32768 - 32767 z/w + bias, q = 1/w. The bias is
// added to every vertex projected, clip-made or not. (Triangles keep the
// depths of their pixels within 0..65535.)
struct br_raster_viewport {
    float ox, oy;  // screen position of the view centre (x/w = y/w = 0)
    float sx, sy;  // pixels per unit of x/w and y/w
    float bias;    // depth bias in buffer units
};
void BrRasterProject(const br_raster_clip_vertex* in, br_raster_vertex* out, const br_raster_viewport* viewport);

#endif
