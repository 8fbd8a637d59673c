// Shade tables, colours and pixel conversion.
#include "platform/shade_tables.h"

#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

namespace {

// One shared 256-entry table of screen pixels and the palette it was last built from. The source
// is compared by address only, so a palette whose colours change in place needs
// gPalette_16_bit_valid cleared before the table is built again.
br_pixelmap* g16_bit_palette = nullptr;
br_pixelmap* g16_bit_palette_source = nullptr;

// Reads an entry as 0x00RRGGBB whatever the palette's layout. The index runs along the rows, so a
// 1 x 256 and a 256 x 1 palette give the same entry 5. A missing palette, an index out of range or
// a pixel type not handled below gives 0, which is black.
uint32_t EntryOf(br_pixelmap* palette, int index) {
    if (palette == nullptr || palette->pixels == nullptr || palette->width == 0 || index < 0 ||
        index >= (int)palette->width * palette->height) {
        return 0;
    }
    const void* at = BrPixelmapPixelAddress(palette, index % palette->width, index / palette->width);
    if (palette->type == BR_PMT_RGB_565) {
        uint16_t p = *static_cast<const uint16_t*>(at);
        // Moves each channel to the top of its byte and leaves the low bits zero, so 0xFFFF
        // becomes 0xF8FCF8.
        return ((uint32_t)(p >> 11) << 19) | ((uint32_t)((p >> 5) & 0x3F) << 10) | ((uint32_t)(p & 0x1F) << 3);
    }
    if (BrPixelmapPixelSize(palette->type) != 4) {
        return 0;
    }
    return *static_cast<const uint32_t*>(at) & 0xFFFFFF;
}

// Packs 0x00RRGGBB in the layout of the back screen by dropping the low bits of each channel. For
// 0xFF8040 the result is 0x7E08 in 5-5-5 and 0xFC08 in 5-6-5. gBack_screen_type must be one of
// these two before any 16-bit pixel is made.
uint32_t ColourToScreenPixel(uint32_t c) {
    switch (gBack_screen_type) {
    case BR_PMT_RGB_555: return ((c >> 9) & 0x7C00) | ((c >> 6) & 0x3E0) | ((c >> 3) & 0x1F);
    case BR_PMT_RGB_565: return ((c >> 8) & 0xF800) | ((c >> 5) & 0x7E0) | ((c >> 3) & 0x1F);
    default: BrFailure("Unsupported back buffer type."); return 0;
    }
}

// The differences are signed and squared, so their direction does not matter. For channels from 0
// to 255 the largest sum is 3 * 255 * 255 = 195075, far below the starting limit in NearestEntry.
int SquaredDistance(uint32_t a, int red, int green, int blue) {
    int dr = (int)((a >> 16) & 0xFF) - red;
    int dg = (int)((a >> 8) & 0xFF) - green;
    int db = (int)(a & 0xFF) - blue;
    return dr * dr + dg * dg + db * db;
}

// The first of the nearest entries of a 32-bit palette; start is the
// answer before any entry is compared.
int NearestEntry(const uint32_t* entries, int red, int green, int blue, int start) {
    int best = start;
    int best_distance = 0x7FFFFFFF;
    for (int i = 0; i < kPalette_entries; i++) {
        int distance = SquaredDistance(entries[i], red, green, blue);
        // The strict comparison keeps the lowest index when several entries are equally near.
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

uint16_t* Row16(br_pixelmap* pm, int y) { return static_cast<uint16_t*>(BrPixelmapPixelAddress(pm, 0, y)); }
const uint8_t* Row8(br_pixelmap* pm, int y) { return static_cast<uint8_t*>(BrPixelmapPixelAddress(pm, 0, y)); }

// Goes by pixel size, so 5-5-5 and 5-6-5 destinations both pass. The values written come from
// Get16BitPalette and follow the back screen's layout, not the type of this pixelmap.
bool Is16Bit(const br_pixelmap* pm) {
    return pm != nullptr && pm->pixels != nullptr && BrPixelmapPixelSize(pm->type) == 2;
}
bool Is8Bit(const br_pixelmap* pm) { return pm != nullptr && pm->pixels != nullptr && pm->type == BR_PMT_INDEX_8; }

// Copies a rectangle of an 8-bit pixelmap (sx, sy: from its top left) to
// (x, y) of a 16-bit one through the 16-bit palette, clipped to both; rows
// step right by shear / 65536 pixels each. Index 0 is skipped when
// transparent.
void BlitRect(br_pixelmap* dest, int x, int y, br_pixelmap* src, int sx, int sy, int width, int height,
              br_pixelmap* palette, bool transparent, int shear) {
    if (!Is16Bit(dest) || !Is8Bit(src) || width <= 0 || height <= 0) {
        return;
    }
    // Fetched after the checks above, so a rejected call does not rebuild the shared table.
    const uint16_t* table = static_cast<const uint16_t*>(Get16BitPalette(palette)->pixels);
    int32_t shift = 0;
    // The shift advances in the loop header so that a row skipped by clipping still counts;
    // otherwise the rows below a clipped top would lean from the wrong place.
    for (int row = 0; row < height; row++, shift += shear) {
        int src_y = sy + row;
        int dest_y = y + row;
        if (src_y < 0 || src_y >= src->height || dest_y < 0 || dest_y >= dest->height) {
            continue;
        }
        const uint8_t* in = Row8(src, src_y);
        uint16_t* out = Row16(dest, dest_y);
        // The shift is 16.16 fixed point and rounds down. A shear of 0x8000 offsets successive
        // rows by 0, 0, 1, 1 and one of -0x8000 by 0, -1, -1, -2.
        int offset = x + (shift >> 16);
        for (int column = 0; column < width; column++) {
            int src_x = sx + column;
            int dest_x = offset + column;
            // Clipping pixel by pixel keeps each source column paired with its own destination
            // column, so a rectangle that starts at x = -3 shows its fourth column at the left
            // edge.
            if (src_x < 0 || src_x >= src->width || dest_x < 0 || dest_x >= dest->width) {
                continue;
            }
            uint8_t index = in[src_x];
            if (index != 0 || !transparent) {
                out[dest_x] = table[index];
            }
        }
    }
}

// path must have room for kPath_capacity characters. The tables live in the SHADETAB folder under
// the application path.
void FadeTablePath(char* path, const char* name) {
    char folder[kPath_capacity];
    JoinPath(folder, gApplication_path, "SHADETAB");
    JoinPath(path, folder, name);
}

// The fade amount at t through (0, 0), (0.25, k1), (0.5, k2), (0.75, k3), (1, 1).
float FadeAmount(float t, float k1, float k2, float k3) {
    // Each quarter is a straight line, and the factor 4 stretches its width to 1. With k1 = 0.2
    // and k2 = 0.6, t = 0.375 is halfway through the second quarter and gives 0.4.
    if (t < 0.25f) {
        return 4.0f * t * k1;
    }
    if (t < 0.5f) {
        return k1 + 4.0f * (t - 0.25f) * (k2 - k1);
    }
    if (t < 0.75f) {
        return k2 + 4.0f * (t - 0.5f) * (k3 - k2);
    }
    // Measured back from the end: at t = 1 this is exactly 1 and at t = 0.75 it is k3, so it joins
    // the quarter before it.
    return 1.0f - 4.0f * (1.0f - t) * (1.0f - k3);
}

br_pixelmap* ComputeFadeTable(int levels, br_pixelmap* palette, int red, int green, int blue, float k1, float k2,
                              float k3, float brightness) {
    // One row for each level, one column for each palette index; a cell holds the index to draw in
    // place of its column at that level. The caller owns the table and gets null when it cannot be
    // allocated.
    br_pixelmap* table = BrPixelmapAllocate(BR_PMT_INDEX_8, kPalette_entries, levels, nullptr, 0);
    if (table == nullptr) {
        return nullptr;
    }
    uint32_t entries[kPalette_entries];
    for (int i = 0; i < kPalette_entries; i++) {
        // All entries are unpacked once, since every cell below searches the whole palette.
        entries[i] = EntryOf(palette, i);
    }
    for (int n = 0; n < levels; n++) {
        // The levels spread evenly from 0 to 1, so five levels give 0, 0.25, 0.5, 0.75 and 1. A
        // single level would divide by zero and is taken as the full fade.
        float t = levels == 1 ? 1.0f : (float)n / (float)(levels - 1);
        float k = FadeAmount(t, k1, k2, k3);
        uint8_t* row = static_cast<uint8_t*>(BrPixelmapPixelAddress(table, 0, n));
        for (int i = 0; i < kPalette_entries; i++) {
            // Brightness is applied first and cut to a whole number, then the result is mixed
            // towards the target. A channel of 200 at brightness 0.5 becomes 100, and with k =
            // 0.25 and a target of 0 it ends at 75. The target itself is not scaled.
            float base[3] = {(float)(int)((float)((entries[i] >> 16) & 0xFF) * brightness),
                             (float)(int)((float)((entries[i] >> 8) & 0xFF) * brightness),
                             (float)(int)((float)(entries[i] & 0xFF) * brightness)};
            int target[3] = {red, green, blue};
            int faded[3];
            for (int c = 0; c < 3; c++) {
                faded[c] = (int)((1.0f - k) * base[c] + k * (float)target[c]);
            }
            row[i] = (uint8_t)NearestEntry(entries, faded[0], faded[1], faded[2], 127);
        }
    }
    return table;
}

}  // namespace

uint32_t PaletteEntryToPixel(br_pixelmap* palette, int index) { return ColourToScreenPixel(EntryOf(palette, index)); }

uint32_t ColourToPixel(uint32_t colour) { return ColourToScreenPixel(colour); }

uint32_t PackPixelColour(br_pixelmap* pixelmap, int red, int green, int blue, int alpha) {
    // Only the low 8 bits of each channel count, so 256 wraps to 0 instead of being held at 255.
    uint32_t r = (uint32_t)red & 0xFF, g = (uint32_t)green & 0xFF, b = (uint32_t)blue & 0xFF,
             a = (uint32_t)alpha & 0xFF;
    uint32_t rgb555 = ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3);
    // A null pixelmap is treated as type 0, which has no case of its own and so gets the plain
    // 0x00RRGGBB value.
    switch (pixelmap != nullptr ? pixelmap->type : 0) {
    case BR_PMT_RGB_555: return rgb555;
    case BR_PMT_RGB_565: return ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
    // Red in the top bits, alpha in the bottom, as the kit's types are laid out.
    case BR_PMT_RGBA_8888: return r << 24 | g << 16 | b << 8 | a;
    // Keeps the top four bits of each channel: red 255, green 128, blue 64 and alpha 255 pack to
    // 0xF84F.
    case BR_PMT_RGBA_4444: return (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4);
    // One bit of alpha is left, set from 128 upwards.
    case BR_PMT_ARGB_1555: return (a >> 7) << 15 | rgb555;
    default: return r << 16 | g << 8 | b;
    }
}

// Searches the render palette, not the current one. A result of 0 can mean that entry 0 is nearest
// or that there is no palette.
int FindNearestRenderPaletteColour(uint32_t colour) {
    if (gRender_palette == nullptr || gRender_palette->pixels == nullptr) {
        return 0;
    }
    uint32_t entries[kPalette_entries];
    for (int i = 0; i < kPalette_entries; i++) {
        entries[i] = EntryOf(gRender_palette, i);
    }
    return NearestEntry(entries, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, 0);
}

// Leaves index 0 as the only pure black: entry 0 is forced to zero and any other entry with no
// colour becomes 0x010101. Only 32-bit RGBX palettes are touched, up to the first kPalette_entries
// entries.
void FixPaletteBlacks(br_pixelmap* palette) {
    if (palette == nullptr || palette->pixels == nullptr || palette->type != BR_PMT_RGBX_888 || palette->width == 0) {
        return;
    }
    int count = palette->width * palette->height;
    bool changed = false;
    for (int i = 0; i < count && i < kPalette_entries; i++) {
        uint32_t* entry =
            static_cast<uint32_t*>(BrPixelmapPixelAddress(palette, i % palette->width, i / palette->width));
        uint32_t wanted = i == 0 ? 0 : ((*entry & 0xFFFFFF) == 0 ? 0x010101 : *entry);
        if (*entry != wanted) {
            *entry = wanted;
            changed = true;
        }
    }
    if (changed) {
        // The renderer is told only after a real change, so running this again on the same palette
        // costs no update.
        BrTableUpdate(palette, BR_TABU_ALL);
    }
}

void Convert16BitPixelmapTo15Bit(void*, int wanted_type, br_pixelmap* pixelmap) {
    if (wanted_type != BR_PMT_RGB_555 || pixelmap == nullptr || pixelmap->type != BR_PMT_RGB_565 ||
        pixelmap->pixels == nullptr) {
        return;
    }
    for (int y = 0; y < pixelmap->height; y++) {
        uint16_t* row = Row16(pixelmap, y);
        for (int x = 0; x < pixelmap->width; x++) {
            // Keeps red and the top five green bits, moves them down one place and leaves blue
            // where it is. This drops the lowest green bit: 0xFFFF becomes 0x7FFF and 0x07E0
            // becomes 0x03E0.
            row[x] = (uint16_t)(((row[x] & 0xFFC0) >> 1) | (row[x] & 0x1F));
        }
    }
    // Changing the type after the pixels marks the map as done; a second call then fails the type
    // check above and cannot shift the pixels twice.
    pixelmap->type = BR_PMT_RGB_555;
}

// Returns the shared table, which callers must not free. A call with another palette overwrites
// the same pixels, so a pointer into them is good only until then.
br_pixelmap* Get16BitPalette(br_pixelmap* palette) {
    if (g16_bit_palette == nullptr) {
        g16_bit_palette = BrPixelmapAllocate(BR_PMT_RGB_565, 1, kPalette_entries, nullptr, 0);
        if (g16_bit_palette == nullptr) {
            FatalError(94, "16-bit palette");
        }
    }
    if (!gPalette_16_bit_valid || palette != g16_bit_palette_source) {
        // The pixels are filled as one plain array of 256 values, and the copying functions read
        // them the same way, without going through row addresses.
        uint16_t* out = static_cast<uint16_t*>(g16_bit_palette->pixels);
        for (int i = 0; i < kPalette_entries; i++) {
            // The map is allocated as 5-6-5, but the values follow gBack_screen_type and are 5-5-5
            // when the screen is.
            out[i] = (uint16_t)PaletteEntryToPixel(palette, i);
        }
        g16_bit_palette_source = palette;
        gPalette_16_bit_valid = 1;
    }
    return g16_bit_palette;
}

void CopyPixelmapConverting(br_pixelmap* dest, br_pixelmap* src) {
    if (dest == nullptr || src == nullptr) {
        return;
    }
    // Equal types are copied as they are. An 8-bit source goes through the current palette to a
    // 16-bit destination, and any other pair leaves dest unchanged.
    if (dest->type == src->type) {
        BrPixelmapCopy(dest, src);
    } else if (src->type == BR_PMT_INDEX_8) {
        // Over dest's size, but never past the source's pixels.
        BlitRect(dest, 0, 0, src, 0, 0, dest->width, dest->height, gCurrent_palette, false, 0);
    }
}

void Copy8BitTo16Bit(br_pixelmap* dest, br_pixelmap* src, br_pixelmap* palette) {
    // Checked here because the size is read from src before BlitRect can test it. Index 0 is
    // copied as a colour.
    if (src != nullptr) {
        BlitRect(dest, 0, 0, src, 0, 0, src->width, src->height, palette, false, 0);
    }
}

void Copy8BitTo16BitDestSize(br_pixelmap* dest, br_pixelmap* src, br_pixelmap* palette) {
    if (dest != nullptr) {
        BlitRect(dest, 0, 0, src, 0, 0, dest->width, dest->height, palette, false, 0);
    }
}

void Double8BitTo16BitPixelmap(br_pixelmap* dest, br_pixelmap* src, br_pixelmap* palette, int top, int width,
                               int height) {
    if (width > 640) {
        FatalError(94, "Double8BitTo16BitPixelmap");
    }
    if (!Is16Bit(dest) || !Is8Bit(src)) {
        return;
    }
    const uint16_t* table = static_cast<const uint16_t*>(Get16BitPalette(palette)->pixels);
    for (int y = 0; y < height && y < src->height; y++) {
        const uint8_t* in = Row8(src, y);
        for (int copy = 0; copy < 2; copy++) {
            // Source row y fills rows top + 2y and the one below it. The two copies are clipped
            // separately, so with top = -1 row 0 still appears once, in destination row 0.
            int dest_y = top + 2 * y + copy;
            if (dest_y < 0 || dest_y >= dest->height) {
                continue;
            }
            uint16_t* out = Row16(dest, dest_y);
            // A pixel is drawn only when both halves of its pair fit. A destination 5 wide gets
            // two pairs and its last column is left alone.
            for (int x = 0; x < width && x < src->width && 2 * x + 1 < dest->width; x++) {
                out[2 * x] = out[2 * x + 1] = table[in[x]];
            }
        }
    }
}

void Blit8BitTo16BitClipped(br_pixelmap* dest, int x, int y, br_pixelmap* src, int sx, int sy, int width, int height,
                            br_pixelmap* palette) {
    // The origins are read on the next line, before BlitRect makes its own null checks.
    if (dest == nullptr || src == nullptr) {
        return;
    }
    // The coordinates are relative to each pixelmap's origin and are turned into distances from
    // the top left here. With a destination origin of 320, an x of -10 lands in column 310.
    BlitRect(dest, x + dest->origin_x, y + dest->origin_y, src, sx + src->origin_x, sy + src->origin_y, width, height,
             palette, true, 0);
}

void Blit8BitTo16BitClippedNoOrigin(br_pixelmap* dest, int x, int y, br_pixelmap* src, int sx, int sy, int width,
                                    int height, br_pixelmap* palette) {
    // The coordinates already count from the top left, and BlitRect deals with null pixelmaps
    // itself.
    BlitRect(dest, x, y, src, sx, sy, width, height, palette, true, 0);
}

void Blit8BitTo16BitUnclipped(br_pixelmap* dest, int x, int y, br_pixelmap* src, int sx, int sy, int width, int height,
                              br_pixelmap* palette) {
    // Clipped all the same: a rectangle outside either pixelmap writes nothing.
    Blit8BitTo16BitClipped(dest, x, y, src, sx, sy, width, height, palette);
}

void Blit8BitTo16BitSheared(br_pixelmap* dest, int x, int y, br_pixelmap* src, int sx, int sy, int width, int height,
                            int shear, br_pixelmap* palette) {
    if (dest == nullptr || src == nullptr) {
        return;
    }
    // The origins are added once, before the shear, so the first row starts exactly at x and the
    // lean grows from there.
    BlitRect(dest, x + dest->origin_x, y + dest->origin_y, src, sx + src->origin_x, sy + src->origin_y, width, height,
             palette, true, shear);
}

void FadeShadeTableName(char* dest, int red, int green, int blue) {
    int channels[3] = {red, green, blue};
    char letters[7];
    for (int c = 0; c < 3; c++) {
        // Clamped so that both hexadecimal digits stay within the letters A to P.
        int value = channels[c] < 0 ? 0 : (channels[c] > 255 ? 255 : channels[c]);
        letters[2 * c] = (char)('A' + value / 16);
        letters[2 * c + 1] = (char)('A' + value % 16);
    }
    letters[6] = 0;
    // dest must hold 16 characters; the name takes 13 with its ending zero. Red 255, green 128 and
    // blue 0 give stPPIAAA.TAB.
    std::snprintf(dest, 16, "st%s.TAB", letters);
}

br_pixelmap* MakeFadeShadeTable(int levels, br_pixelmap* palette, int red, int green, int blue, float k1, float k2,
                                float k3, float brightness) {
    // Raised to 1 so that the table has at least one row.
    if (levels < 1) {
        levels = 1;
    }
    char name[16];
    char path[kPath_capacity];
    // The file name is built from the target colour alone; the number of levels is compared with
    // the height of the table after loading.
    FadeShadeTableName(name, red, green, blue);
    FadeTablePath(path, name);
    br_pixelmap* table = nullptr;
    if (FileExists(path)) {
        table = BrPixelmapLoad(path);
        // A saved table of another height (or not a table at all) is made again.
        if (table != nullptr &&
            (table->type != BR_PMT_INDEX_8 || table->width != kPalette_entries || table->height != levels)) {
            BrPixelmapFree(table);
            table = nullptr;
        }
    }
    if (table == nullptr) {
        table = ComputeFadeTable(levels, palette, red, green, blue, k1, k2, k3, brightness);
        if (table == nullptr) {
            FatalError(109);
        }
        // name is a local array, so the table gets its own copy, tied to the table's memory. It is
        // set before saving so that the file carries the name too.
        table->identifier = BrResStrDup(table, name);
        BrPixelmapSave(path, table);
    }
    // Loaded and newly made tables both pass through here, so the caller always gets a table
    // already registered with the renderer.
    BrTableAdd(table);
    return table;
}

br_pixelmap* MakeFadeShadeTableServicing(int levels, br_pixelmap* palette, int red, int green, int blue, float k1,
                                         float k2, float k3, float brightness) {
    ServiceGameWhileLoading();
    return MakeFadeShadeTable(levels, palette, red, green, blue, k1, k2, k3, brightness);
}

br_pixelmap* NewPixelmap(int type, int width, int height, void* pixels, int flags) {
    br_pixelmap* pm = BrPixelmapAllocate((br_uint8)type, width, height, pixels, flags);
    if (pm != nullptr) {
        pm->origin_x = 0;
        pm->origin_y = 0;
    }
    return pm;
}

br_pixelmap* NewMatchingPixelmap(br_pixelmap* pixelmap, int type, int width, int height, int kind) {
    if (pixelmap == nullptr) {
        return nullptr;
    }
    br_pixelmap* pm =
        kind == BR_PMMATCH_OFFSCREEN && type == pixelmap->type && width == pixelmap->width && height == pixelmap->height
            ? BrPixelmapMatch(pixelmap, (br_uint8)kind)
            : BrPixelmapAllocate((br_uint8)type, width, height, nullptr, 0);
    if (pm != nullptr) {
        // The origin is put at the top left, so the new map does not depend on the origin of the
        // one it was matched to.
        pm->origin_x = 0;
        pm->origin_y = 0;
    }
    return pm;
}

void CopyPixelmapRect(br_pixelmap* dest, int16_t x, int16_t y, br_pixelmap* src, int16_t sx, int16_t sy, int16_t width,
                      int16_t height) {
    BrPixelmapRectangleCopy(dest, x, y, src, sx, sy, width, height);
}

void FillPixelmapRect(br_pixelmap* dest, int16_t x, int16_t y, int16_t width, int16_t height, uint32_t colour) {
    BrPixelmapRectangleFill(dest, x, y, width, height, colour);
}

namespace {
// Pixels are reachable when the back screen needs no lock or holds one.
bool BackScreenReachable() {
    return gBack_screen != nullptr && gBack_screen->pixels != nullptr &&
           ((gBack_screen->flags & BR_PMF_LOCKED) != 0 || (gBack_screen->flags & BR_PMF_NO_ACCESS) == 0);
}
}  // namespace

void PDLockBackScreen() {
    // Locks only when the pixels cannot be reached yet, so repeated calls do not stack locks and a
    // screen that needs none is left alone.
    if (gBack_screen != nullptr && !BackScreenReachable()) {
        BrPixelmapDirectLock(gBack_screen, 1);
    }
}

int PDUnlockBackScreen() {
    // Returns 1 when the pixels were reachable on entry, even if no lock was held, and 0 when
    // there is no screen or its pixels are out of reach. The test comes before the unlock, since
    // unlocking can change the answer.
    if (!BackScreenReachable()) {
        return 0;
    }
    if (gBack_screen->flags & BR_PMF_LOCKED) {
        BrPixelmapDirectUnlock(gBack_screen);
    }
    return 1;
}

void ResetShadeTablesForTests() {
    BrPixelmapFree(g16_bit_palette);
    g16_bit_palette = nullptr;
    // With the source cleared, the next call with a real palette fills the new table even if
    // gPalette_16_bit_valid is still set.
    g16_bit_palette_source = nullptr;
}
