// Polygon fonts: every character a textured quad actor of the kit, drawn
// with the head-up camera into the back screen. A font is a folder of glyph
// pictures packed at load time into 64 x 64 texture pages.
#ifndef PLATFORM_POLY_FONTS_H
#define PLATFORM_POLY_FONTS_H

#include <cstdint>

struct br_actor;
struct br_material;
struct br_model;
struct br_pixelmap;

enum {
    kPoly_font_slot_count = 27,
    kPoly_font_name_capacity = 68,
    kPoly_font_char_count = 256,
    kFont_texture_page_capacity = 1024,
    kFont_page_size = 64,
    kFont_colour_block_count = 27,
    kTemporary_actor_capacity = 256,
};

struct tPoly_font_char {
    br_model* model;
    br_material* material;
    int present;
    int page;
    int width;   // pixels
    float u, v;  // cell position in 1/64 of a page
};

struct tPoly_font {
    char name[kPoly_font_name_capacity];
    int glyph_count;
    int gap;  // pixels between characters
    int first_code;
    int line_height;
    int missing_width;  // advance of a character without a glyph
    int size;           // the glyph cell: 8, 16, 32 or 64
    int reserved;
    int loaded;
    tPoly_font_char chars[kPoly_font_char_count];  // by unsigned byte value
};
extern tPoly_font gPoly_fonts[kPoly_font_slot_count];

// Texture pages; the fonts of the start-up come first, the menu fonts'
// pages begin at the mark.
extern br_pixelmap* gFont_texture_pages[kFont_texture_page_capacity];
extern int gFont_page_count;
extern int gFont_page_mark;
extern int gMenu_fonts_loaded;

// FONTCOL.TXT: four corner colours (red, green, blue) per slot.
extern int gFont_colours[kFont_colour_block_count][4][3];

// The character actors and the root they hang under while drawn.
extern br_actor* gString_root;
extern br_actor* gTemporary_actors[kTemporary_actor_capacity];
extern int gTemporary_actor_count;

// ---- stored here, made by the head-up set-up and the race view
extern br_actor* gHUD_root;
extern br_actor* gHUD_camera;

// Text alignments.
enum { kAlign_left = 0, kAlign_right = 1, kAlign_centre = 2 };

// ---- start-up and loading
// Clears the slots, makes the actors, reads FONTCOL.TXT and loads the
// head-up fonts (slots 12 to 25).
void InitPolyFonts();
// The menu fonts (slots 0 to 11 and 26), once.
void LoadAllPolyFonts();
// Frees the menu fonts' characters and pages.
void DisposePolyFontPages();
// Loads data\<tag>\FONTS\<name> into a slot with the given cell size;
// returns the next page index.
int LoadPolyFont(const char* name, int size, int slot);
// The path of name in data\<tag>\FONTS into dest (256 bytes).
void FontsPath(char* dest, const char* name);
// Reads FONTCOL.TXT of the data folder into gFont_colours.
void ReadFontColours();
// The quad "String Model" of a glyph cell at (u, v) pixels of its page.
br_model* CreateStringModel(int width, int height, int u, int v, const char* name);

// ---- drawing and measuring (alignment kAlign_*)
void DrawPolyFontText(const char* text, int x, int y, int slot, int alignment, int render_now);
void DrawPolyFontTextScaled(const char* text, int x, int y, int slot, int alignment, int render_now, float opacity);
void DrawPolyFontTextAt(const char* text, int x, int y, int slot, int alignment, int render_now);
// Word-wrapped between left and right (alignment left or centred).
void DrawPolyFontTextInRectangle(int slot, const char* text, int left, int top, int right, int alignment,
                                 float opacity);
void DrawPolyFontTextInRectangleAt(int slot, const char* text, int left, int top, int right, int alignment);
void DrawTextInRectangle(int slot, const char* text, int left, int top, int right, int alignment, int render_now);
int GetPolyFontHeight(int slot);
int GetPolyFontTextWidth(int slot, const char* text);
int GetPolyFontCharWidth(int slot, unsigned char c);
int GetPolyFontGap(int slot);
// The width of a 16-bit glyph picture: last column with a non-zero pixel
// plus one (1 when empty).
int GlyphPictureWidth(const br_pixelmap* pm);

// Tests: frees everything the fonts made and clears the slots.
void ResetPolyFontsForTests();

#endif
