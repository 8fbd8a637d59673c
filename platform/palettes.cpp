// Palettes: the render palette, the race flic palette, the palette shown
// and the scratch palette of dimmed views.
#include "platform/palettes.h"

#include <cstring>

#include "kit/kit.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/shade_tables.h"

// Finds the registered palettes, keeps private copies of entries and hands the palette to show to
// the platform. InitPalettes has to run first: until it has made the buffers, switching, range and
// dimming calls return without effect. Whole-palette switches go through SetCurrentPalette, while
// SetPaletteRange and DimPalette update their own buffers. These three mark the 16-bit copy stale,
// and gPalette_changed tells RestoreRenderPaletteIfChanged that there is something to undo.
br_pixelmap* gRender_palette = nullptr;
br_pixelmap* gRace_flic_palette = nullptr;
br_pixelmap* gCurrent_palette = nullptr;
int gPalette_changed = 0;
int gPalette_faded_out = 0;
int gPalette_16_bit_valid = 0;
int gStandard_colours[kStandard_colour_count];
int32_t gMap_line_colours[5];
int32_t gMap_colour_settings[3];

namespace {

uint32_t* gCurrent_palette_pixels = nullptr;
br_pixelmap* gScratch_palette = nullptr;
uint32_t* gScratch_palette_pixels = nullptr;
br_pixelmap* gSaved_render_palette = nullptr;
uint32_t* gSaved_render_pixels = nullptr;

const uint32_t kStandard_colour_values[kStandard_colour_count] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                                                  0xFFFF00, 0x00FFFF, 0xFF00FF, 0xD04702};

uint32_t* Entries(br_pixelmap* palette) { return static_cast<uint32_t*>(palette->pixels); }

// 256 contiguous entries of 32 bits: anything else is never read as a palette.
bool UsablePalette(const br_pixelmap* palette) {
    // One pixel per row and 4-byte rows put entry i at pixels[i], which the 1024-byte copies rely
    // on. A taller palette passes, but only its first 256 entries are used.
    return palette != nullptr && palette->pixels != nullptr && palette->type == BR_PMT_RGBX_888 &&
           palette->width == 1 && palette->height >= kPalette_entries &&
           palette->row_bytes == (br_int32)sizeof(uint32_t) && palette->base_x == 0 && palette->base_y == 0;
}

// A 1 x 256 palette over a new 1024-byte buffer of the game's heap.
br_pixelmap* NewPaletteBuffer(uint32_t** pixels) {
    *pixels = static_cast<uint32_t*>(MemAllocate(kPalette_bytes, kMem_misc));
    std::memset(*pixels, 0, kPalette_bytes);
    return BrPixelmapAllocate(BR_PMT_RGBX_888, 1, kPalette_entries, *pixels, 0);
}

// The pixels were allocated apart from the pixelmap, so they are given back apart. Nulling both
// pointers makes a later InitPalettes allocate again.
void FreePaletteBuffer(br_pixelmap** palette, uint32_t** pixels) {
    BrPixelmapFree(*palette);
    if (*pixels != nullptr) {
        MemFree(*pixels);
    }
    *palette = nullptr;
    *pixels = nullptr;
}

// A failed lookup gives null, which UsablePalette also rejects, so a missing palette and a
// misshapen one end in the same fatal error.
br_pixelmap* FindRequiredPalette(const char* name) {
    br_pixelmap* palette = BrTableFind(name);
    // A registered table that is not 256 entries of 32 bits cannot serve.
    if (!UsablePalette(palette)) {
        FatalError(10);
    }
    return palette;
}

void ShowPalette(br_pixelmap* palette) {
    if (!gPalette_faded_out) {
        PDApplyPalette(palette);
    }
}

}  // namespace

void InitPalettes() {
    // The buffers are made once; a repeated call keeps them and only refreshes their contents.
    if (gCurrent_palette == nullptr) {
        gCurrent_palette = NewPaletteBuffer(&gCurrent_palette_pixels);
    }
    gRender_palette = FindRequiredPalette("WRRENDER.PAL");
    // The blacks are fixed before the copy below is taken, so ResetRenderPaletteFromCopy brings
    // back the fixed entries.
    FixPaletteBlacks(gRender_palette);
    if (gSaved_render_palette == nullptr) {
        gSaved_render_palette = NewPaletteBuffer(&gSaved_render_pixels);
    }
    std::memcpy(gSaved_render_pixels, Entries(gRender_palette), kPalette_bytes);
    gRace_flic_palette = FindRequiredPalette("WRACEFLC.PAL");
    SetCurrentPalette(gRender_palette);
    if (gScratch_palette == nullptr) {
        gScratch_palette = NewPaletteBuffer(&gScratch_palette_pixels);
    }
    gMap_line_colours[0] = -1;
    for (int i = 0; i < 3; i++) {
        gMap_line_colours[1 + i] = gMap_colour_settings[i];
    }
    gMap_line_colours[4] = 0;
}

void SetCurrentPalette(br_pixelmap* palette) {
    if (!UsablePalette(palette) || gCurrent_palette == nullptr) {
        return;
    }
    // Entry 0 is cleared before the copy, so the caller's palette, gCurrent_palette and the
    // platform all get the same black.
    Entries(palette)[0] = 0;
    std::memcpy(gCurrent_palette_pixels, Entries(palette), kPalette_bytes);
    gPalette_16_bit_valid = 0;
    ShowPalette(palette);
    // Going back to the render palette does not clear the flag; RestoreRenderPaletteIfChanged does
    // that.
    if (palette != gRender_palette) {
        gPalette_changed = 1;
    }
}

void SetPaletteRange(br_pixelmap* palette, int first, int count) {
    if (!UsablePalette(palette) || gCurrent_palette == nullptr) {
        return;
    }
    // A range reaching outside the 256 entries is cut to them.
    if (first < 0) {
        // A negative start uses up part of the count: first -3 with count 5 becomes first 0 with
        // count 2.
        count += first;
        first = 0;
    }
    if (count > kPalette_entries - first) {
        count = kPalette_entries - first;
    }
    if (count <= 0) {
        return;
    }
    if (first == 0) {
        Entries(palette)[0] = 0;
    }
    std::memcpy(gCurrent_palette_pixels + first, Entries(palette) + first, count * sizeof(uint32_t));
    gPalette_16_bit_valid = 0;
    if (!gPalette_faded_out) {
        PDApplyPaletteRange(palette, first, count);
    }
    // Set even when the range came from the render palette, unlike in SetCurrentPalette.
    gPalette_changed = 1;
}

void LoadAndSetPalette(const char* name) {
    if (br_pixelmap* palette = BrTableFind(name)) {
        SetCurrentPalette(palette);
    }
}

void ResetRenderPaletteFromCopy() {
    if (gRender_palette == nullptr || gSaved_render_palette == nullptr) {
        return;
    }
    std::memcpy(Entries(gRender_palette), gSaved_render_pixels, kPalette_bytes);
    SetCurrentPalette(gRender_palette);
}

int SwitchToRenderPalette() {
    SetCurrentPalette(gRender_palette);
    return gPalette_changed;
}

void RestoreRenderPaletteIfChanged() {
    if (gPalette_changed) {
        SetCurrentPalette(gRender_palette);
        gPalette_changed = 0;
    }
}

// Reads the current palette and writes only the scratch one, so dimming twice by 128 gives half
// brightness, not a quarter.
void DimPalette(int factor) {
    if (gCurrent_palette == nullptr || gScratch_palette == nullptr) {
        return;
    }
    for (int i = 0; i < kPalette_entries; i++) {
        uint32_t entry = gCurrent_palette_pixels[i];
        uint32_t dimmed = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // The product is shifted after the multiplication: with factor 128, 0x80FF40 becomes
            // 0x407F20. Factors from 0 to 256 keep the result within a byte.
            uint32_t byte = ((entry >> shift) & 0xFF) * (uint32_t)factor >> 8;
            dimmed |= (byte & 0xFF) << shift;
        }
        gScratch_palette_pixels[i] = dimmed;
    }
    gScratch_palette_pixels[0] = 0;
    gPalette_16_bit_valid = 0;
    ShowPalette(gScratch_palette);
    gPalette_changed = 1;
}

int FadeInFromBlack() { return 0; }

int FadeInFromBlackCopy() { return 0; }

void FindStandardColours(br_pixelmap* palette) {
    if (!UsablePalette(palette)) {
        return;
    }
    const uint32_t* entries = Entries(palette);
    for (int c = 0; c < kStandard_colour_count; c++) {
        uint32_t want = kStandard_colour_values[c];
        // One more than any distance would do: the largest is 3 * 255 * 255 = 195075, below this 3
        // * 256 * 256, so entry 0 is always accepted first.
        int best = 196608;
        for (int i = 0; i < kPalette_entries; i++) {
            int dr = (int)((entries[i] >> 16) & 0xFF) - (int)((want >> 16) & 0xFF);
            int dg = (int)((entries[i] >> 8) & 0xFF) - (int)((want >> 8) & 0xFF);
            int db = (int)(entries[i] & 0xFF) - (int)(want & 0xFF);
            int distance = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index when several entries are equally near.
            if (distance < best) {
                best = distance;
                gStandard_colours[c] = i;
            }
        }
    }
}

// The render and race flic palettes belong to whoever registered them, so they are only forgotten
// here, while the three buffers made by InitPalettes are freed.
void ResetPalettesForTests() {
    FreePaletteBuffer(&gCurrent_palette, &gCurrent_palette_pixels);
    FreePaletteBuffer(&gScratch_palette, &gScratch_palette_pixels);
    FreePaletteBuffer(&gSaved_render_palette, &gSaved_render_pixels);
    gRender_palette = nullptr;
    gRace_flic_palette = nullptr;
    gPalette_changed = 0;
    gPalette_faded_out = 0;
    gPalette_16_bit_valid = 0;
}
