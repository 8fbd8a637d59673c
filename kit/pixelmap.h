// Pixelmaps: rectangles of pixels of one type, with an optional palette.
#ifndef KIT_PIXELMAP_H
#define KIT_PIXELMAP_H

#include "kit/maths.h"

// Pixel types (the numbers stored in datafiles).
enum {
    BR_PMT_INDEX_1 = 0,
    BR_PMT_INDEX_2 = 1,
    BR_PMT_INDEX_4 = 2,
    BR_PMT_INDEX_8 = 3,
    BR_PMT_RGB_555 = 4,
    BR_PMT_RGB_565 = 5,
    BR_PMT_RGB_888 = 6,
    BR_PMT_RGBX_888 = 7,
    BR_PMT_RGBA_8888 = 8,
    BR_PMT_YUYV_8888 = 9,
    BR_PMT_YUV_888 = 10,
    BR_PMT_DEPTH_16 = 11,
    BR_PMT_DEPTH_32 = 12,
    BR_PMT_ALPHA_8 = 13,
    BR_PMT_INDEXA_88 = 14,
    BR_PMT_NORMAL_INDEX_8 = 15,
    BR_PMT_NORMAL_XYZ = 16,
    BR_PMT_BGR_555 = 17,
    BR_PMT_RGBA_4444 = 18,
    BR_PMT_RBG_bab = 19,
    BR_PMT_RBG_1aba = 20,
    BR_PMT_RGB_332 = 21,
    BR_PMT_DEPTH_8 = 22,
    BR_PMT_ARGB_8888 = 23,
    BR_PMT_ALPHA_4 = 24,
    BR_PMT_INDEXA_44 = 25,
    BR_PMT_DEPTH_15 = 26,
    BR_PMT_DEPTH_31 = 27,
    BR_PMT_DEPTH_FP16 = 28,
    BR_PMT_DEPTH_FP15 = 29,
    BR_PMT_RGBA_5551 = 30,
    BR_PMT_ARGB_1555 = 31,
    BR_PMT_ARGB_4444 = 32,
    BR_PMT_MAX = 32,
};

// Pixelmap flags (the kit's own; never stored in files).
enum {
    BR_PMF_NO_ACCESS = 0x01,  // pixels reachable only while locked
    BR_PMF_LOCKED = 0x02,
    BR_PMF_OWN_PIXELS = 0x04,       // pixels allocated with (and freed with) the pixelmap
    BR_PMF_SUB = 0x08,              // a sub-pixelmap sharing a parent's pixels
    BR_PMF_ROWS_CONTIGUOUS = 0x10,  // row_bytes == width x pixel size: rows follow one another
    BR_PMF_DEPTH = 0x20,            // a depth buffer
};

// Kinds for BrPixelmapMatch.
enum {
    BR_PMMATCH_OFFSCREEN = 0,  // same type and size, own pixels
    BR_PMMATCH_DEPTH_16 = 1,   // a 16-bit depth buffer of the same size
    BR_PMMATCH_DEPTH = 1,
};

// Allocation flags.
enum {
    BR_PMAF_NORMAL = 0,
    BR_PMAF_INVERTED = 1,
};

// Update kinds for BrMapUpdate / BrTableUpdate.
enum {
    BR_MAPU_ALL = 0x7FFF,
    BR_TABU_ALL = 0x7FFF,
};

// The pixel (x, y) of a pixelmap, for x in [0, width) and y in [0, height),
// lies at (uint8_t *)pixels + (base_y + y) * row_bytes + (base_x + x) * pixel
// size. A sub-pixelmap keeps its parent's pixel pointer and row_bytes and
// has its own base. Drawing coordinates are relative to the origin: the
// drawing calls below take x, y with (-origin_x, -origin_y) at the top left.
struct br_pixelmap {
    char* identifier;
    void* pixels;
    br_int32 row_bytes;  // may be negative (rows bottom up)
    br_uint8 type;
    br_uint8 flags;
    br_uint16 base_x, base_y;
    br_uint16 width, height;
    br_int16 origin_x, origin_y;
    br_uint16 mip_offset;
    br_pixelmap* map;     // palette (a type-7 or type-5 pixelmap, 1 x 256) or null
    br_pixelmap* parent;  // of a sub-pixelmap
    void* user;
    void* render_data;       // the renderer's
    br_uint32 update_stamp;  // changed by BrMapUpdate / BrTableUpdate
    br_uint32 lock_count;
    void* device;  // the device owning a screen pixelmap, else null
};

// Bytes per pixel of a type (0 for the sub-byte index types and unknown types).
br_uint32 BrPixelmapPixelSize(br_uint8 type);
// Bytes per stored element of a type in a datafile (1, 2, 3 or 4; 0 unknown).
br_uint32 BrPixelmapFileElementSize(br_uint8 type);

// A new pixelmap with its own zeroed pixels (pixels null) or over the
// caller's pixels (rows of width x pixel size bytes, kept by the caller).
// flags: 0, or BR_PMAF_INVERTED for rows stored bottom up. Returns null
// for an unknown type or a size outside 1 to 65535.
br_pixelmap* BrPixelmapAllocate(br_uint8 type, br_int32 width, br_int32 height, void* pixels, int flags);
// Same with an explicit row size in bytes (positive, at least one row of pixels).
br_pixelmap* BrPixelmapAllocateRows(br_uint8 type, br_int32 width, br_int32 height, void* pixels, br_int32 row_bytes);
// A rectangle of a pixelmap sharing its pixels; the rectangle is clipped to
// the parent; null when nothing is left. Its origin is 0, 0.
br_pixelmap* BrPixelmapAllocateSub(br_pixelmap* pm, br_int32 x, br_int32 y, br_int32 w, br_int32 h);
// A pixelmap matching another's size (kinds above).
br_pixelmap* BrPixelmapMatch(br_pixelmap* pm, br_uint8 kind);
br_pixelmap* BrPixelmapMatchTyped(br_pixelmap* pm, br_uint8 kind, br_uint8 type);
br_pixelmap* BrPixelmapClone(const br_pixelmap* pm);  // same contents, own pixels
// Frees the pixelmap, its own pixels, its name and its resource children.
// The palette is freed only when it is a resource child of the pixelmap.
void BrPixelmapFree(br_pixelmap* pm);
br_error BrPixelmapResize(br_pixelmap* pm, br_int32 width, br_int32 height);

// Address of pixel (x, y) counted from the top left (not the origin);
// null outside the pixelmap or for a pixelmap without pixels.
void* BrPixelmapPixelAddress(const br_pixelmap* pm, br_int32 x, br_int32 y);
br_uint32 BrPixelmapPixelGet(const br_pixelmap* pm, br_int32 x, br_int32 y);  // origin-relative; 0 outside
void BrPixelmapPixelSet(br_pixelmap* pm, br_int32 x, br_int32 y, br_uint32 colour);

// Drawing, all clipped to the pixelmap; colours are raw pixel values.
void BrPixelmapFill(br_pixelmap* pm, br_uint32 colour);
// BrPixelmapFill made in bands of rows on the drawing threads and the
// caller's, as scenes are drawn (the same pixels).
void BrPixelmapFillBanded(br_pixelmap* pm, br_uint32 colour);
void BrPixelmapRectangleFill(br_pixelmap* pm, br_int32 x, br_int32 y, br_int32 w, br_int32 h, br_uint32 colour);
void BrPixelmapRectangle(br_pixelmap* pm, br_int32 x, br_int32 y, br_int32 w, br_int32 h, br_uint32 colour);  // outline
// Copies a rectangle of src (at sx, sy) to dst at (x, y); pixel types must match.
void BrPixelmapRectangleCopy(br_pixelmap* dst, br_int32 x, br_int32 y, const br_pixelmap* src, br_int32 sx, br_int32 sy,
                             br_int32 w, br_int32 h);
// Whole copy, both at their top left corners (types must match; the
// common size is copied).
void BrPixelmapCopy(br_pixelmap* dst, const br_pixelmap* src);
void BrPixelmapLine(br_pixelmap* pm, br_int32 x1, br_int32 y1, br_int32 x2, br_int32 y2, br_uint32 colour);

// The kit keeps, for a few 16-bit depth pixelmaps filled whole with
// BrPixelmapFill, the value and the rectangle written since (by the scenes
// taking them as depth buffers), so that a scene's depth clear fills only
// what was written. Its own calls that write a pixelmap's pixels or hand
// out their address forget it; code writing straight into the pixels
// outside a scene taking them as depth calls this first.
void BrPixelmapDirty(const br_pixelmap* pm);
// BrPixelmapFill, filling only the pixels not known to hold colour already.
void BrPixelmapRefill(br_pixelmap* pm, br_uint32 colour);

// Direct access: returns the pixel pointer while locked.
void* BrPixelmapDirectLock(br_pixelmap* pm, br_boolean block);
br_error BrPixelmapDirectUnlock(br_pixelmap* pm);

// Tell the kit that a texture or shade table's pixels changed.
void BrMapUpdate(br_pixelmap* pm, br_uint16 flags);
void BrTableUpdate(br_pixelmap* pm, br_uint16 flags);

#endif
