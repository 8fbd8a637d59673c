// Pixelmap-font kinds (the looks interface code names text by, each drawn
// in a polygon-font slot), the kit's bitmap fonts read from .FNT files, and
// numbers drawn from a strip of digit pictures.
#ifndef PLATFORM_PIXELMAP_FONTS_H
#define PLATFORM_PIXELMAP_FONTS_H

#include <cstddef>
#include <cstdint>

struct br_pixelmap;

enum {
    kPixelmap_font_count = 24,
    kPixelmap_font_width_capacity = 224,
    kPixelmap_font_unloaded_kind = 11,
    kFont_switch_first = 128,  // text bytes from here switch the font
};

struct tPixelmap_font {
    br_pixelmap* image;  // nothing fills it
    int loaded;
    int metrics[5];  // the five values of the kind's metrics file
    int kind;        // its own index once loaded; 11 before
    int widths[kPixelmap_font_width_capacity];
};
extern tPixelmap_font gPixelmap_fonts[kPixelmap_font_count];

// The kind's name ("TYPEABLE", "TIMER"...) and the polygon-font slot it is
// drawn in; null and -1 outside the table.
const char* PixelmapFontName(int kind);
int PixelmapFontSlot(int kind);
// The slot a record is drawn in (that of kind 11 for a record never loaded).
int SlotOfPixelmapFont(const tPixelmap_font* font);

// Reads data\<tag>\FONTS\<NAME>.TXT once (fatal error 21 when missing).
void LoadFont(int kind);
void DisposeFont(int kind);
// All records unloaded, kind 11.
void InitFontTable();

// ---- text in a kind's slot
void DrawTextInFont(int x, int y, const tPixelmap_font* font, const char* text);
void DrawTextInFontKind(const tPixelmap_font* font, const char* text, int left, int top, int right, int centred);
void DrawTextCentredInFont(int x, int y, const tPixelmap_font* font, const char* text);
int GetTextWidthInFont(const tPixelmap_font* font, const char* text);
// A byte b of 128 or more switches to record 256 - b; the fonts share a
// centre line.
void DrawTextWithFontSwitches(int x, int y, const tPixelmap_font* font, const char* text);
int GetTextWidthWithFontSwitches(const tPixelmap_font* font, const char* text);

// ---- the kit's bitmap fonts
struct tBr_font {
    uint32_t flags;
    uint16_t glyph_width;
    uint16_t glyph_height;
    uint16_t spacing_x;
    uint16_t spacing_y;
    uint8_t* widths;     // 256
    uint16_t* encoding;  // 256 offsets into glyphs
    uint8_t* glyphs;
    uint32_t glyph_size;
};
enum { kBr_font_header_size = 796 };
// Reads data\<tag>\FONTS\<name>; null (with a logged message) when the file
// is missing, truncated or an offset lies past its glyph data.
tBr_font* LoadBRenderFont(const char* file_name);
// The same from bytes in memory.
tBr_font* ParseBRenderFont(const uint8_t* data, size_t size);
void FreeBRenderFont(tBr_font* font);

// ---- digits
// value in `digits` positions right to left from x (spacing apart), digit d
// taken from rows d x digit_height of the strip.
void DrawNumberWithDigitPixelmaps(const br_pixelmap* strip, br_pixelmap* dest, int x, int y, int spacing,
                                  int digit_height, int value, int digits, int leading_zeros);

#endif
