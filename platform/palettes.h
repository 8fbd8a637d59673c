// Palettes: the render palette, the race flic palette, the palette shown
// and the scratch palette of dimmed views; the nine standard colours.
#ifndef PLATFORM_PALETTES_H
#define PLATFORM_PALETTES_H

#include <cstdint>

struct br_pixelmap;

// Every palette: 1 x 256 pixels of kit type 7, entries 0x00RRGGBB.
enum { kPalette_entries = 256, kPalette_bytes = 1024 };

// The registered "WRRENDER.PAL" the world and its shade tables are made for.
extern br_pixelmap* gRender_palette;
// The registered "WRACEFLC.PAL" of the race flics.
extern br_pixelmap* gRace_flic_palette;
// The palette shown (its own 1024 bytes).
extern br_pixelmap* gCurrent_palette;
// Set when a palette other than the render palette was made current.
extern int gPalette_changed;
// Keeps palette changes from the platform; nothing sets it.
extern int gPalette_faded_out;
// Cleared by every palette change: the 16-bit copy of a palette is stale.
extern int gPalette_16_bit_valid;

enum {
    kStandard_black,
    kStandard_white,
    kStandard_red,
    kStandard_green,
    kStandard_blue,
    kStandard_yellow,
    kStandard_cyan,
    kStandard_magenta,
    kStandard_orange,
    kStandard_colour_count
};
// Render palette indices of the standard colours (FindStandardColours).
extern int gStandard_colours[kStandard_colour_count];
// The colours the map lines cycle through: -1, three map colours, 0.
extern int32_t gMap_line_colours[5];
// The three map colours gMap_line_colours takes (the map drawing's settings).
extern int32_t gMap_colour_settings[3];

// Start-up, once the registry palettes are registered: finds the render and
// race flic palettes (fatal error 10 when missing), makes the render
// palette safe, keeps a copy of it and makes it current.
void InitPalettes();
// Makes a palette current: its entry 0 becomes black (in the palette
// itself), its entries are copied into gCurrent_palette and handed to the
// platform.
void SetCurrentPalette(br_pixelmap* palette);
// Entries first .. first + count - 1 only (the flic colour chunks).
void SetPaletteRange(br_pixelmap* palette, int first, int count);
// Makes the registered palette of that name current, when there is one.
void LoadAndSetPalette(const char* name);
// The render palette restored from its start-up copy and made current.
void ResetRenderPaletteFromCopy();
// Makes the render palette current; returns gPalette_changed (left as it is).
int SwitchToRenderPalette();
// When gPalette_changed: the render palette made current, the flag cleared.
void RestoreRenderPaletteIfChanged();
// Shows the current palette with every byte scaled by factor / 256.
void DimPalette(int factor);
// Fading from black never happens: both return 0.
int FadeInFromBlack();
int FadeInFromBlackCopy();
// The nearest entries of a palette to the nine standard colours.
void FindStandardColours(br_pixelmap* palette);
// Tests: frees the palette buffers and forgets every palette.
void ResetPalettesForTests();

#endif
