// Shade tables, colours and pixel conversion: palette entries and colours
// as 15-bit or 16-bit pixels, 8-bit pixelmaps drawn onto 16-bit ones
// through a cached 16-bit copy of a palette, generated fade shade tables,
// and thin helpers over the kit's pixelmaps.
#ifndef PLATFORM_SHADE_TABLES_H
#define PLATFORM_SHADE_TABLES_H

#include <cstdint>

struct br_pixelmap;

// ---- colours and pixels
// A palette entry as a pixel of the back screen's type (565 or 555; any
// other type is a kit failure "Unsupported back buffer type.").
uint32_t PaletteEntryToPixel(br_pixelmap* palette, int index);
uint32_t ColourToPixel(uint32_t colour);
// A pixel of the pixelmap's type from 8-bit channels.
uint32_t PackPixelColour(br_pixelmap* pixelmap, int red, int green, int blue, int alpha);
// The render palette index (0 included) nearest to 0xRRGGBB.
int FindNearestRenderPaletteColour(uint32_t colour);
// Entry 0 becomes 0 and every other pure black 0x010101.
void FixPaletteBlacks(br_pixelmap* palette);
// A 565 pixelmap rewritten as 555 when type 4 is wanted.
void Convert16BitPixelmapTo15Bit(void* pixels, int wanted_type, br_pixelmap* pixelmap);

// ---- 8-bit onto 16-bit
br_pixelmap* Get16BitPalette(br_pixelmap* palette);
void CopyPixelmapConverting(br_pixelmap* dest, br_pixelmap* src);
void Copy8BitTo16Bit(br_pixelmap* dest, br_pixelmap* src, br_pixelmap* palette);
void Copy8BitTo16BitDestSize(br_pixelmap* dest, br_pixelmap* src, br_pixelmap* palette);
void Double8BitTo16BitPixelmap(br_pixelmap* dest, br_pixelmap* src, br_pixelmap* palette, int top, int width,
                               int height);
// Index 0 is transparent in the three blitters.
void Blit8BitTo16BitClipped(br_pixelmap* dest, int x, int y, br_pixelmap* src, int sx, int sy, int width, int height,
                            br_pixelmap* palette);
void Blit8BitTo16BitClippedNoOrigin(br_pixelmap* dest, int x, int y, br_pixelmap* src, int sx, int sy, int width,
                                    int height, br_pixelmap* palette);
void Blit8BitTo16BitUnclipped(br_pixelmap* dest, int x, int y, br_pixelmap* src, int sx, int sy, int width, int height,
                              br_pixelmap* palette);
// Rows shift right by shear / 65536 pixels per row.
void Blit8BitTo16BitSheared(br_pixelmap* dest, int x, int y, br_pixelmap* src, int sx, int sy, int width, int height,
                            int shear, br_pixelmap* palette);

// ---- fade shade tables
// data\SHADETAB\stRRGGBB.TAB when it exists, else computed and saved there;
// registered either way. Only the target colour names the file.
br_pixelmap* MakeFadeShadeTable(int levels, br_pixelmap* palette, int red, int green, int blue, float k1, float k2,
                                float k3, float brightness);
br_pixelmap* MakeFadeShadeTableServicing(int levels, br_pixelmap* palette, int red, int green, int blue, float k1,
                                         float k2, float k3, float brightness);
// The file name of the fade table towards a colour ("stPPAAPP.TAB"); dest
// holds 16 bytes.
void FadeShadeTableName(char* dest, int red, int green, int blue);

// ---- pixelmap helpers
br_pixelmap* NewPixelmap(int type, int width, int height, void* pixels, int flags);
br_pixelmap* NewMatchingPixelmap(br_pixelmap* pixelmap, int type, int width, int height, int kind);
void CopyPixelmapRect(br_pixelmap* dest, int16_t x, int16_t y, br_pixelmap* src, int16_t sx, int16_t sy, int16_t width,
                      int16_t height);
void FillPixelmapRect(br_pixelmap* dest, int16_t x, int16_t y, int16_t width, int16_t height, uint32_t colour);
// Locks the back screen for direct access unless its pixels are reachable.
void PDLockBackScreen();
// Tests: forgets the cached 16-bit palette.
void ResetShadeTablesForTests();

#endif
