// 2D drawing into the back screen.
#include "platform/draw_2d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/kit.h"
#include "kit/render.h"
#include "platform/game_hooks.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/pixelmap_loading.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/win32_main.h"

// May be null. When set, ClearEntireScreen refills it, and DimThroughKit hands it to the kit's
// renderer.
br_pixelmap* gDepth_buffer = nullptr;
// This camera, the dim actor, its model and the overlay root are one set: DimThroughKit needs all
// four, and draws nothing while one of them is null.
br_actor* g2d_camera = nullptr;
br_actor* gDim_actor = nullptr;
br_model* gDim_model = nullptr;
br_actor* gOverlay_root = nullptr;

// One byte a pixel and at least 256 wide, because a row is indexed by the screen pixel's value;
// gDim_shade_row picks the row.
br_pixelmap* gDim_shade_table = nullptr;
int gDim_shade_row = 0;
// Registered in the kit's map registry as well as held here, so it has to leave both together;
// DisposeSavedScreenCopy does that.
br_pixelmap* gSaved_screen_picture = nullptr;
// Indexed by EdgeBand's results: outer, middle, inner. Each is a 256 by 256 byte table, with the
// map pixel as row and the screen pixel as column.
br_pixelmap* gMap_blend_tables[3] = {nullptr, nullptr, nullptr};

namespace {

// A null pixelmap counts as not eight bit, so callers that need it non-null test that themselves.
bool EightBit(const br_pixelmap* pm) { return pm != nullptr && BrPixelmapPixelSize(pm->type) == 1; }

// Makes the back screen's pixels reachable for the life of the guard.
class tDirect_access {
  public:
    // Locks only when pm is the back screen itself, is flagged as unreachable and is not yet
    // locked. A lock someone else took is left for them to release, so guards can nest.
    explicit tDirect_access(const br_pixelmap* pm) {
        if (pm != nullptr && pm == gBack_screen && (pm->flags & BR_PMF_NO_ACCESS) && !(pm->flags & BR_PMF_LOCKED)) {
            PDLockBackScreen();
            locked_ = true;
        }
    }
    // Runs on each way out of the drawing functions, so their early returns in the middle of a row
    // loop still release the lock.
    ~tDirect_access() {
        if (locked_) {
            PDUnlockBackScreen();
        }
    }

  private:
    bool locked_ = false;
};

// The kit draws relative to the origin; these functions count from the top left.
void KitLine(br_pixelmap* pm, int x1, int y1, int x2, int y2, uint32_t pixel) {
    // With the origin at (160, 100), the top left pixel (0, 0) becomes (-160, -100) for the kit.
    BrPixelmapLine(pm, x1 - pm->origin_x, y1 - pm->origin_y, x2 - pm->origin_x, y2 - pm->origin_y, pixel);
}

void KitFill(br_pixelmap* pm, int x, int y, int width, int height, uint32_t pixel) {
    BrPixelmapRectangleFill(pm, x - pm->origin_x, y - pm->origin_y, width, height, pixel);
}

// Callers ask for the address again on each row instead of adding a stride, and check it for null.
uint16_t* Row16(const br_pixelmap* pm, int y) { return static_cast<uint16_t*>(BrPixelmapPixelAddress(pm, 0, y)); }

}  // namespace

// On an eight bit pixelmap the colour is the palette index itself, cut to its low byte, so -1
// gives 255. Elsewhere the index is looked up in gRender_palette to get a pixel.
uint32_t ScreenColour(const br_pixelmap* pm, int colour) {
    return EightBit(pm) ? (uint32_t)colour & 0xFF : PaletteEntryToPixel(gRender_palette, colour);
}

// ---------------------------------------------------------------- screen set-up

void DrawFullScreenNotice(const char* text) {
    if (gBack_screen == nullptr) {
        return;
    }
    enum { kNotice_font = 4, kBottom_margin = 64 };
    LoadFont(kNotice_font);
    const tPixelmap_font* font = &gPixelmap_fonts[kNotice_font];
    BrPixelmapFill(gBack_screen, 0);
    int width = gBack_screen->width;
    // With a height of 480 and a metrics[0] of 20, the text starts at row 220 and the limit is row
    // 416.
    int top = gBack_screen->height / 2 - font->metrics[0];
    int bottom = gBack_screen->height - kBottom_margin;
    // On a very low screen the margin leaves no room: height 80 gives top 20 and bottom 16. The
    // notice is then left out, but the cleared screen is still presented.
    if (top < bottom) {
        DrawTextInFontKind(font, text, width / 10, top, width * 9 / 10, 1);
    }
    PDPresentBackScreen();
}

void ClearEntireScreen() {
    int background = CurrentGraphicsMode()->background;
    if (gFront_screen != nullptr) {
        BrPixelmapFill(gFront_screen, ScreenColour(gFront_screen, background));
    }
    if (gBack_screen != nullptr) {
        BrPixelmapFill(gBack_screen, ScreenColour(gBack_screen, background));
    }
    if (gDepth_buffer != nullptr) {
        // All bits set is the largest depth an unsigned buffer can hold, so whatever is drawn next
        // passes a nearer-than test.
        BrPixelmapFill(gDepth_buffer, 0xFFFFFFFFu);
    }
    PDPresentBackScreen();
    // Filled a second time because the present may leave other contents in the back screen; the
    // next drawing starts from the background either way.
    if (gBack_screen != nullptr) {
        BrPixelmapFill(gBack_screen, ScreenColour(gBack_screen, background));
    }
}

// Leaves the registry before it is freed, so a later BrMapFind cannot hand out a dead pointer.
// Clearing the global makes a second call do nothing.
void DisposeSavedScreenCopy() {
    if (gSaved_screen_picture != nullptr) {
        BrMapRemove(gSaved_screen_picture);
        BrPixelmapFree(gSaved_screen_picture);
        gSaved_screen_picture = nullptr;
    }
}

// Looks the name up in the kit's registry first and loads it only if it is not there, then copies
// it to the back screen, presents it and frees it.
void ShowFullScreenPicture(const char* name) {
    br_pixelmap* pm = BrMapFind(name);
    if (pm != nullptr && pm == gSaved_screen_picture) {
        return;
    }
    // Comes after the test above, so the picture just found cannot be the one freed here.
    DisposeSavedScreenCopy();
    if (pm == nullptr) {
        pm = LoadPixelmap(name);
        if (pm == nullptr) {
            return;
        }
        // The conversion is done on the loaded picture before the copy, and only for a 555 back
        // screen.
        if (gBack_screen != nullptr && gBack_screen->type == BR_PMT_RGB_555) {
            Convert16BitPixelmapTo15Bit(nullptr, BR_PMT_RGB_555, pm);
        }
        // Registered so that the removal at the end holds for a loaded picture just as for one
        // that was found.
        BrMapAdd(pm);
    }
    if (gBack_screen != nullptr) {
        // The inner block ends the guard's life, so the back screen is unlocked again before it is
        // presented.
        tDirect_access access(gBack_screen);
        CopyPixelmapConverting(gBack_screen, pm);
    }
    PDPresentBackScreen();
    // A picture that was already registered is removed and freed too, so no pointer to it may be
    // kept across this call.
    BrMapRemove(pm);
    BrPixelmapFree(pm);
}

// ---------------------------------------------------------------- blits

void CopyPixelmapTransparent16(br_pixelmap* dest, int16_t dx, int16_t dy, const br_pixelmap* src, int16_t sx,
                               int16_t sy, int16_t width, int16_t height) {
    // Both sides must have two bytes a pixel, as the loop below copies whole 16 bit values without
    // converting them.
    if (dest == nullptr || src == nullptr || BrPixelmapPixelSize(dest->type) != 2 ||
        BrPixelmapPixelSize(src->type) != 2) {
        return;
    }
    int x = dx, y = dy, u = sx, v = sy, w = width, h = height;
    // Cut the rectangle to the source as well as the destination: callers
    // with a rectangle past the source's edge never read beyond it.
    int cut = std::max({0, -x, -u});
    // Position and source move together so the picture does not shift: dx -5, sx 0 and width 20
    // give a cut of 5, so x is 0, u is 5 and w is 15.
    x += cut;
    u += cut;
    w -= cut;
    cut = std::max({0, -y, -v});
    y += cut;
    v += cut;
    h -= cut;
    // The far edges are cut after the near ones, from the moved x and u: x 630 on a 640 wide
    // screen leaves at most 10 columns.
    w = std::min({w, (int)dest->width - x, (int)src->width - u});
    h = std::min({h, (int)dest->height - y, (int)src->height - v});
    // Also catches rectangles wholly outside either pixelmap, whose size has become zero or
    // negative.
    if (w <= 0 || h <= 0) {
        return;
    }
    tDirect_access access(dest);
    for (int row = 0; row < h; row++) {
        uint16_t* out = Row16(dest, y + row);
        const uint16_t* in = Row16(src, v + row);
        if (out == nullptr || in == nullptr) {
            return;
        }
        out += x;
        in += u;
        for (int i = 0; i < w; i++) {
            // Zero is the transparent value: the screen pixel under it stays.
            if (in[i] != 0) {
                out[i] = in[i];
            }
        }
    }
}

// The source is tested here because its size is read for the call; a null back screen is turned
// away by the callee.
void DrawOnScreenTransparent16(int x, int y, const br_pixelmap* src) {
    if (src != nullptr) {
        CopyPixelmapTransparent16(gBack_screen, (int16_t)x, (int16_t)y, src, 0, 0, (int16_t)src->width,
                                  (int16_t)src->height);
    }
}

void CopyPixelmapZeroAs240(br_pixelmap* dest, const br_pixelmap* src) {
    if (dest == nullptr || src == nullptr) {
        return;
    }
    // The replacement of zero works on palette indices, so other depths get the kit's plain copy
    // with their zeros kept.
    if (!EightBit(dest) || !EightBit(src)) {
        BrPixelmapCopy(dest, src);
        return;
    }
    tDirect_access access(dest);
    int w = std::min(dest->width, src->width), h = std::min(dest->height, src->height);
    for (int y = 0; y < h; y++) {
        uint8_t* out = static_cast<uint8_t*>(BrPixelmapPixelAddress(dest, 0, y));
        const uint8_t* in = static_cast<const uint8_t*>(BrPixelmapPixelAddress(src, 0, y));
        if (out == nullptr || in == nullptr) {
            return;
        }
        for (int x = 0; x < w; x++) {
            // Index 0 in the source comes out as 240 and every other index unchanged, so this copy
            // writes no zero.
            out[x] = in[x] == 0 ? 240 : in[x];
        }
    }
}

// ---------------------------------------------------------------- lines and rectangles

void DrawColourLine(br_pixelmap* pm, int x1, int y1, int x2, int y2, int colour) {
    if (pm != nullptr) {
        KitLine(pm, x1, y1, x2, y2, ScreenColour(pm, colour));
    }
}

// A colour of zero or more is a plain line. A negative one asks for three parallel lines: -10
// draws neighbours in 9 and 11 and the middle in 10. The angle is in radians, expected from 0 to a
// full turn.
void DrawShadowedLine(br_pixelmap* pm, int x1, int y1, int x2, int y2, int colour, float angle) {
    if (colour >= 0) {
        DrawColourLine(pm, x1, y1, x2, y2, colour);
        return;
    }
    int k = -colour;
    // The neighbours' offsets (first in colour k - 1, second in k + 1).
    int dark_x = 0, dark_y = 0;
    // The limits are odd multiples of 45 degrees. Within 45 degrees of horizontal the neighbours
    // lie above and below; steeper lines get them left and right, with the side of the darker
    // index set by the quadrant.
    if (angle < 0.785f || angle > 5.498f || (angle > 2.356f && angle < 3.926f)) {
        dark_y = 1;
    } else if ((angle > 0.785f && angle < 1.57f) || (angle > 3.926f && angle < 4.712f)) {
        dark_x = 1;
    } else {
        dark_x = -1;
    }
    DrawColourLine(pm, x1 + dark_x, y1 + dark_y, x2 + dark_x, y2 + dark_y, k - 1);
    DrawColourLine(pm, x1 - dark_x, y1 - dark_y, x2 - dark_x, y2 - dark_y, k + 1);
    // Drawn last so the middle line wins where the neighbours overlap it.
    DrawColourLine(pm, x1, y1, x2, y2, k);
}

// The colour is a finished pixel value, not a palette index. Right and bottom are the column and
// row drawn on, and each side starts one pixel in, which leaves the corners open.
void DrawRectangleOutline(br_pixelmap* pm, int left, int top, int right, int bottom, uint32_t colour) {
    if (pm == nullptr) {
        return;
    }
    KitLine(pm, left + 1, top, right - 1, top, colour);
    KitLine(pm, left + 1, bottom, right - 1, bottom, colour);
    KitLine(pm, left, top + 1, left, bottom - 1, colour);
    KitLine(pm, right, top + 1, right, bottom - 1, colour);
}

namespace {

// Replaces each pixel by its entry in the chosen shade row. Without a usable table the picture
// stays as it is. Right and bottom are exclusive.
void DimEightBit(br_pixelmap* pm, int left, int top, int right, int bottom, int rounded) {
    const br_pixelmap* table = gDim_shade_table;
    if (table == nullptr || table->width < 256 || gDim_shade_row < 0 || gDim_shade_row >= table->height) {
        return;
    }
    const uint8_t* shade = static_cast<const uint8_t*>(BrPixelmapPixelAddress(table, 0, gDim_shade_row));
    if (shade == nullptr || BrPixelmapPixelSize(table->type) != 1) {
        return;
    }
    tDirect_access access(pm);
    // Never outside the pixelmap, whatever the caller asks.
    int x0 = std::max(left, 0), x1 = std::min(right, (int)pm->width);
    int y0 = std::max(top, 0), y1 = std::min(bottom, (int)pm->height);
    for (int y = y0; y < y1; y++) {
        uint8_t* row = static_cast<uint8_t*>(BrPixelmapPixelAddress(pm, 0, y));
        if (row == nullptr) {
            return;
        }
        // Compared with the rectangle as asked for, not as cut to the pixelmap, so a corner that
        // lies off screen does not leave a gap at the screen's edge.
        bool edge_row = y == top || y == bottom - 1;
        for (int x = x0; x < x1; x++) {
            if (rounded && edge_row && (x == left || x == right - 1)) {
                continue;
            }
            row[x] = shade[row[x]];
        }
    }
}

// Dims by rendering one quad over the rectangle, with the look coming from the dim model. There is
// no clipping here and no rounding of corners.
void DimThroughKit(br_pixelmap* pm, int left, int top, int right, int bottom) {
    if (gDim_model == nullptr || gDim_actor == nullptr || gOverlay_root == nullptr || g2d_camera == nullptr ||
        gDim_model->vertices == nullptr || gDim_model->nvertices < 4) {
        return;
    }
    // Corners in the quad's order: top left, top right, bottom right, bottom left.
    const float xs[4] = {(float)left, (float)right, (float)right, (float)left};
    // Negated because rows count downwards and the kit's y upwards: row 50 lies at y -50.
    const float ys[4] = {(float)-top, (float)-top, (float)-bottom, (float)-bottom};
    for (int i = 0; i < 4; i++) {
        gDim_model->vertices[i].p.v[0] = xs[i];
        gDim_model->vertices[i].p.v[1] = ys[i];
    }
    // The kit keeps prepared data for a model, so moved vertices show only after this update.
    BrModelUpdate(gDim_model, BR_MODU_VERTEX_POSITIONS);
    gDim_actor->render_style = BR_RSTYLE_FACES;
    if (gDim_actor->parent == nullptr) {
        BrActorAdd(gOverlay_root, gDim_actor);
    }
    BrSceneRender(gOverlay_root, g2d_camera, pm, gDepth_buffer);
    // Unlinked and switched off after the render, so another render of the overlay root does not
    // draw the last rectangle again. The actor itself lives on for the next call.
    BrActorRemove(gDim_actor);
    gDim_actor->render_style = BR_RSTYLE_NONE;
}

}  // namespace

// Picks the method by pixel size; rounded has an effect only on eight bit pixelmaps.
void DimRectangle(br_pixelmap* pm, int left, int top, int right, int bottom, int rounded) {
    if (pm == nullptr || left >= right || top >= bottom) {
        return;
    }
    if (EightBit(pm)) {
        DimEightBit(pm, left, top, right, bottom, rounded);
    } else {
        DimThroughKit(pm, left, top, right, bottom);
    }
}

// The bounds are cut before the call, which matters most for the quad, as that path does no
// cutting of its own. With rounded set, the corners left out are those of the cut rectangle.
void DimRectangleClipped(br_pixelmap* pm, int left, int top, int right, int bottom, int rounded) {
    if (pm == nullptr) {
        return;
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, (int)pm->width);
    bottom = std::min(bottom, (int)pm->height);
    if (left < right && top < bottom) {
        DimRectangle(pm, left, top, right, bottom, rounded);
    }
}

void DrawMapLine(br_pixelmap* pm, int x1, int y1, int x2, int y2, int colour, int) {
    if (pm == nullptr) {
        return;
    }
    uint32_t pixel = ScreenColour(pm, colour);
    KitLine(pm, x1, y1, x2, y2, pixel);
    if (!EightBit(pm)) {
        return;
    }
    // On eight bit pixelmaps the line is made three pixels thick across its run: (0, 0) to (10, 3)
    // gets copies one row up and down, while a steep or exact 45 degree line gets them left and
    // right.
    bool flat = std::abs(y2 - y1) < std::abs(x2 - x1);
    int ox = flat ? 0 : 1, oy = flat ? 1 : 0;
    KitLine(pm, x1 - ox, y1 - oy, x2 - ox, y2 - oy, pixel);
    KitLine(pm, x1 + ox, y1 + oy, x2 + ox, y2 + oy, pixel);
}

// ---------------------------------------------------------------- the rotated map

namespace {

enum { kBlend_outer, kBlend_middle, kBlend_inner };

// Entry [m][n] of a blend table; m itself when the table is missing.
uint8_t Blend(int table, uint8_t m, uint8_t n) {
    const br_pixelmap* t = gMap_blend_tables[table];
    if (t == nullptr || t->width < 256 || t->height < 256 || BrPixelmapPixelSize(t->type) != 1) {
        return m;
    }
    const uint8_t* row = static_cast<const uint8_t*>(BrPixelmapPixelAddress(t, 0, m));
    return row != nullptr ? row[n] : m;
}

// The dithered edge: which table (or -1 for the map pixel itself, -2 to
// leave the screen pixel) at offset (j, i) from the view's centre.
int EdgeBand(int j, int i, uint8_t m, uint8_t n, int width, int height) {
    // The low two bits of both pixels move the offset by up to one each way, which breaks up the
    // border between bands.
    int o = j + (m & 1) - (n & 1);
    int p = i + ((m >> 1) & 1) - ((n >> 1) & 1);
    int hw = width / 2, hh = height / 2;
    if (o < -hw || o > hw || p < -hh || p > hh) {
        return -2;
    }
    // For a width of 240 and a point near the middle row, offsets 111 to 120 are outer, 101 to 110
    // middle, 91 to 100 inner, and up to 90 the plain map pixel.
    int ao = std::abs(o), ap = std::abs(p);
    if (ao > hw - width / 24 || ap > hh - height / 24) {
        return kBlend_outer;
    }
    if (ao > hw - width / 12 || ap > hh - height / 12) {
        return kBlend_middle;
    }
    if (ao <= hw - width / 8 && ap <= hh - height / 8) {
        return -1;
    }
    return kBlend_inner;
}

}  // namespace

void DrawRotatedMapView(const br_matrix23* matrix, br_pixelmap* dest, int x, int y, const br_pixelmap* map, int cx,
                        int cy, int width, int height, int whole_translucent) {
    if (matrix == nullptr || dest == nullptr || map == nullptr || width <= 0 || height <= 0) {
        return;
    }
    br_uint32 size = BrPixelmapPixelSize(dest->type);
    // Pixels are copied or blended as they are, so map and destination must agree on one or two
    // bytes a pixel.
    if (size == 0 || size > 2 || BrPixelmapPixelSize(map->type) != size) {
        return;
    }
    const float m00 = matrix->m[0][0], m01 = matrix->m[0][1], m10 = matrix->m[1][0], m11 = matrix->m[1][1];
    tDirect_access access(dest);
    // Both loops run over twice the halved size, so an odd height of 5 draws four rows, from -2 to
    // 1.
    for (int i = -height / 2; i < height / 2; i++) {
        int dy = y + i + height / 2;
        uint8_t* out = static_cast<uint8_t*>(BrPixelmapPixelAddress(dest, 0, dy));
        if (out == nullptr) {
            continue;
        }
        // The map position of the row's first pixel, then one step a pixel.
        float col = (float)(cx + width / 2) + (float)(-width / 2) * m00 - (float)i * m01;
        // The map turns about the point (cx + width / 2, cy + height / 2). With an identity
        // matrix, cx 20 and width 100, the first column is 70 - 50 = 20, so the view starts at
        // (cx, cy).
        float row = (float)(cy + height / 2) + (float)i * m11 - (float)(-width / 2) * m10;
        // The map position advances in the loop header, so pixels skipped by continue still take
        // their step.
        for (int j = -width / 2; j < width / 2; j++, col += m00, row -= m10) {
            int dx = x + j + width / 2;
            int mc = (int)col, mr = (int)row;
            // Nothing is read outside the map or written outside the screen.
            if (dx < 0 || dx >= dest->width || mc < 0 || mr < 0 || mc >= map->width || mr >= map->height) {
                continue;
            }
            const uint8_t* in = static_cast<const uint8_t*>(BrPixelmapPixelAddress(map, mc, mr));
            // Two byte pixels are copied as they are: the blend tables, the dithered edge and
            // whole_translucent apply to eight bit only.
            if (size == 2) {
                reinterpret_cast<uint16_t*>(out)[dx] = *reinterpret_cast<const uint16_t*>(in);
                continue;
            }
            uint8_t m = *in, n = out[dx];
            // A wholly translucent view uses the middle table everywhere and has no soft edge. A
            // band of -2 matches neither branch below, so the screen pixel stays.
            int band = whole_translucent ? kBlend_middle : EdgeBand(j, i, m, n, width, height);
            if (band >= 0) {
                out[dx] = Blend(band, m, n);
            } else if (band == -1) {
                out[dx] = m;
            }
        }
    }
}

// ---------------------------------------------------------------- sliding wipes

namespace {

// Clears the band and copies the rows of pm at (x, y) that fall inside it.
void DrawInBand(br_pixelmap* pm, int x, int y, int top, int bottom, bool with_picture) {
    br_pixelmap* screen = gBack_screen;
    // Clearing the whole band first wipes the picture's previous position; otherwise a moving
    // picture would leave a trail.
    KitFill(screen, x, top, pm->width, bottom - top, 0);
    if (!with_picture) {
        return;
    }
    // With a band of 50 to 150 and a 60 row picture at y 30, rows 50 to 89 are drawn, starting
    // from the picture's row 20.
    int first = std::max(top, y), last = std::min(bottom, y + (int)pm->height);
    if (first < last) {
        BrPixelmapRectangleCopy(screen, x - screen->origin_x, first - screen->origin_y, pm, -pm->origin_x,
                                first - y - pm->origin_y, pm->width, last - first);
    }
}

// The position follows the clock, not a frame count, so a slow machine shows fewer steps in the
// same time. Blocks until the slide is over.
void Slide(br_pixelmap* pm, int x, int start, int end, int top, int bottom, bool in) {
    if (pm == nullptr || gBack_screen == nullptr) {
        return;
    }
    uint32_t began = PDGetMilliseconds();
    for (;;) {
        int elapsed = (int)(PDGetMilliseconds() - began);
        // The unsigned difference survives a wrap of the clock; a difference too large for int
        // turns negative and ends the slide.
        if (elapsed >= kSlide_duration_ms || elapsed < 0) {
            break;
        }
        // Moving from -100 to 20, the picture is at -40 when half the time has passed.
        DrawInBand(pm, x, start + (end - start) * elapsed / kSlide_duration_ms, top, bottom, true);
        PDPresentBackScreen();
    }
    // The loop stops short of the end, so the final position is drawn here. A slide out only
    // clears the band and does not present it, so the last step stays visible until the caller's
    // next present.
    DrawInBand(pm, x, end, top, bottom, in);
    if (in) {
        PDPresentBackScreen();
    }
}

}  // namespace

// Starts with the picture's last row just above the band and moves down to y. Null is tested here
// because the height is read before Slide can test it.
void SlidePixelmapInVertical(br_pixelmap* pm, int x, int y, int top, int bottom) {
    if (pm != nullptr) {
        Slide(pm, x, top - pm->height, y, top, bottom, true);
    }
}

// Starts just below the band and moves up to y.
void SlidePixelmapInVerticalReverse(br_pixelmap* pm, int x, int y, int top, int bottom) {
    Slide(pm, x, bottom, y, top, bottom, true);
}

void SlidePixelmapOutVertical(br_pixelmap* pm, int x, int y, int top, int bottom) {
    Slide(pm, x, y, bottom, top, bottom, false);
}

void SlidePixelmapOutVerticalReverse(br_pixelmap* pm, int x, int y, int top, int bottom) {
    if (pm != nullptr) {
        Slide(pm, x, y, top - pm->height, top, bottom, false);
    }
}

// ---------------------------------------------------------------- lights and planes

void DisableAllLights() {
    // Bounded by the array's capacity as well as the count, so a count that is too high cannot run
    // past gLights.
    for (int i = 0; i < gLight_count && i < kLight_capacity; i++) {
        if (gLights[i] != nullptr) {
            BrLightDisable(gLights[i]);
        }
    }
}

void EnableAllLights() {
    for (int i = 0; i < gLight_count && i < kLight_capacity; i++) {
        if (gLights[i] != nullptr) {
            BrLightEnable(gLights[i]);
        }
    }
}

// Unsigned, so the side of the plane is lost. The divisor is the squared length of the normal, 1
// for a unit normal: plane (0, 1, 0, -2) and a point at height 5 give 3. The normal must not be
// zero.
br_scalar PointPlaneDistance(const br_vector4* plane, const br_vector3* point) {
    const float* n = plane->v;
    const float* p = point->v;
    float dot = n[0] * p[0] + n[1] * p[1] + n[2] * p[2] + n[3];
    return std::fabs(dot) / (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// ---- view set-up

tView_rect gView_rect = {0, 0, kPD_screen_width, kPD_screen_height};
// Non-zero gives the whole mode to the view, unless a head-up layout is set, which comes first.
int gFull_view = 0;

namespace {

constexpr float kDegrees_to_radians = 3.14159265f / 180.0f;
// A full turn is 65536 units in the kit's 16 bit angles, so a degree is 65536 / 360 and 90 degrees
// come to about 16384.
constexpr float kDegrees_to_angle = 182.04444f;

// The type data is cast without a check, so the actor must be a camera.
br_camera* CameraOf(br_actor* actor) { return static_cast<br_camera*>(actor->type_data); }

}  // namespace

void CalcRenderViewport() {
    if (gHeadup_layout_set != 0) {
        // A layout index outside 0 to 2 falls back to the first rectangle.
        const int* r =
            gHeadup_view_rects[gCockpit_layout_index >= 0 && gCockpit_layout_index < 3 ? gCockpit_layout_index : 0];
        gView_rect = tView_rect{r[0], r[1], r[2], r[3]};
        return;
    }
    const tGraphics_mode* mode = CurrentGraphicsMode();
    int width = mode->width;
    int height = mode->height;
    if (gFull_view) {
        gView_rect = tView_rect{0, 0, width, height};
        return;
    }
    // Steps are rounded down to multiples of 4 across and 2 down. At 640 by 480 they are 32 and
    // 26, so size 3 gives (96, 78, 544, 402), and size 8 still leaves 128 by 64.
    int step_x = (width / 18) & ~3;
    int step_y = (height / 18) & ~1;
    // The size keys step 0..8; an option file may hold any whole number.
    int size = gScreen_size < 0 ? 0 : (gScreen_size > 8 ? 8 : gScreen_size);
    int left = step_x * size;
    int top = step_y * size;
    gView_rect = tView_rect{left, top, width - left, height - top};
}

void UpdateCameraFieldOfView() {
    if (gCamera == nullptr) {
        return;
    }
    br_camera* camera = CameraOf(gCamera);
    tCockpit_camera cockpit;
    int32_t mirror_rect[4];
    // Without a layout, a render screen or a player's cockpit the camera keeps its lens and place,
    // and only the far distance is updated below.
    if (gHeadup_layout_set != 0 && gRender_screen != nullptr && gGame_hooks.player_cockpit(&cockpit, mirror_rect)) {
        float render_height = static_cast<float>(gRender_screen->height);
        const int* first = gHeadup_view_rects[0];
        float view_height = static_cast<float>(first[3] - first[1]);
        if (view_height <= 0.0f) {
            view_height = render_height;
        }
        float half = gCamera_angle * kDegrees_to_radians / 2.0f;
        // gCamera_angle is meant for the height of the first view rectangle, so the angle is
        // widened to the full render height: 60 degrees, a view of 240 rows and a render height of
        // 480 give about 98 degrees.
        float fov = 2.0f * std::atan(std::tan(half) * render_height / view_height) / kDegrees_to_radians;
        camera->field_of_view = static_cast<br_angle>(static_cast<int32_t>(fov * kDegrees_to_angle));
        br_matrix34* m = &gCamera->t.t.mat;
        // Reset on each call, so the tilt and turn of an earlier look do not add up.
        BrMatrix34Identity(m);
        const float* offset = cockpit.eye;
        float tan_half = std::tan(fov * kDegrees_to_radians / 2.0f);
        float centre = static_cast<float>(gRender_screen->base_y) + render_height / 2.0f -
                       static_cast<float>(gView_rect.top + gView_rect.bottom) / 2.0f;
        // A shear rather than a rotation: it shifts the picture's centre to the middle of the view
        // rectangle without turning the camera. With base_y 0, render height 480 and a view from 0
        // to 300, centre is 90; it is zero when both middles agree.
        m->m[2][1] = 2.0f * tan_half * centre / render_height;
        if (gRender_view_height > 0) {
            camera->aspect = static_cast<float>(gRender_view_width) / static_cast<float>(gRender_view_height);
        }
        camera->yon_z = gGame_hooks.yon_factor() * gYon;
        // Directions 1 and 3 take their angle from look[0] and look[1]; other values look straight
        // ahead.
        if (gCamera_look_direction == 1 || gCamera_look_direction == 3) {
            float degrees = cockpit.look[gCamera_look_direction == 1 ? 0 : 1];
            BrMatrix34PostRotateY(m, static_cast<br_angle>(static_cast<int32_t>(degrees * kDegrees_to_angle)));
        }
        // Set after the rotation, because a turn applied afterwards would swing the eye's position
        // about the origin as well.
        for (int i = 0; i < 3; i++) {
            m->m[3][i] = offset[i];
        }
    }
    gGame_hooks.apply_yon_to_cameras();
}

void SetUpMirrorView() {
    tCockpit_camera cockpit;
    int32_t rect[4];
    if (gRearview_camera == nullptr || !gGame_hooks.player_cockpit(&cockpit, rect)) {
        return;
    }
    br_camera* camera = CameraOf(gRearview_camera);
    int width = rect[2] - rect[0];
    int height = rect[3] - rect[1];
    // mirror[0] is the angle in degrees, and the three values after it are the camera's position.
    camera->field_of_view = static_cast<br_angle>(static_cast<int32_t>(cockpit.mirror[0] * kDegrees_to_angle));
    if (height > 0) {
        camera->aspect = static_cast<float>(width) / static_cast<float>(height);
    }
    for (int i = 0; i < 3; i++) {
        gRearview_camera->t.t.mat.m[3][i] = cockpit.mirror[1 + i];
    }
    // The old view goes before the new rectangle is checked, so a rejected rectangle leaves null
    // and not a view of the previous car's mirror.
    if (gMirror_pixelmap != nullptr) {
        BrPixelmapFree(gMirror_pixelmap);
        gMirror_pixelmap = nullptr;
    }
    // A car without a mirror has an empty rectangle.
    if (gBack_screen == nullptr || width <= 0 || height <= 0 || rect[0] < 0 || rect[1] < 0 ||
        rect[2] > gBack_screen->width || rect[3] > gBack_screen->height) {
        return;
    }
    // A sub-pixelmap shares the back screen's pixels, so drawing into it lands on the screen
    // directly, and it must be set up again when the back screen is replaced.
    gMirror_pixelmap = BrPixelmapAllocateSub(gBack_screen, rect[0], rect[1], width, height);
    if (gMirror_pixelmap != nullptr) {
        // The kit renders around the origin, so it is put in the middle: a mirror of 200 by 50
        // gets (100, 25).
        gMirror_pixelmap->origin_x = static_cast<br_int16>(width / 2);
        gMirror_pixelmap->origin_y = static_cast<br_int16>(height / 2);
    }
}
