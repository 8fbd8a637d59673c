// Pixelmap-font kinds, .FNT bitmap fonts and digit-strip numbers.
#include "platform/pixelmap_fonts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "platform/byte_reader.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/packed_file.h"
#include "platform/pixelmap_loading.h"
#include "platform/poly_fonts.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

// Indexed by kind. Text drawing uses only a record's kind, to find its slot; the metrics and
// widths are not used for it here.
tPixelmap_font gPixelmap_fonts[kPixelmap_font_count];

namespace {

// Indexed by kind, so the order matters. The name is also the base name of the metrics file, and
// several kinds may share a slot: GREENHED and GRNDK are both drawn in 15.
const struct {
    const char* name;
    int slot;
} kPixelmap_font_kinds[kPixelmap_font_count] = {
    {"TYPEABLE", 14}, {"ORANGHED", 12}, {"BLUEHEAD", 13}, {"GREENHED", 15}, {"MEDIUMHD", 21}, {"TIMER", 16},
    {"NEWHITE", 18},  {"NEWRED", 17},   {"NEWBIGGR", 19}, {"GRNDK", 15},    {"GRNLIT", 20},   {"GRYDK", 13},
    {"GRYLIT", 14},   {"BUTTIN", 12},   {"BUTTOUT", 13},  {"LITPLAQ", 13},  {"DRKPLAQ", 13},  {"RED1", 24},
    {"RED1GLOW", 24}, {"GRN1", 22},     {"GRN1GLOW", 22}, {"RED2", 24},     {"RED2GLOW", 24}, {"OPPOSTAT", 18},
};

bool ValidKind(int kind) { return kind >= 0 && kind < kPixelmap_font_count; }

}  // namespace

const char* PixelmapFontName(int kind) { return ValidKind(kind) ? kPixelmap_font_kinds[kind].name : nullptr; }

int PixelmapFontSlot(int kind) { return ValidKind(kind) ? kPixelmap_font_kinds[kind].slot : -1; }

int SlotOfPixelmapFont(const tPixelmap_font* font) {
    // Goes by the record's kind, not its loaded flag, so a disposed font keeps its slot. A null
    // font or a kind out of range falls back to kind 11, which is slot 13.
    int kind = font != nullptr && ValidKind(font->kind) ? font->kind : kPixelmap_font_unloaded_kind;
    return kPixelmap_font_kinds[kind].slot;
}

// Has to run before records are used: zeroed storage would read as kind 0 and draw in slot 14
// instead of 13. It releases no image.
void InitFontTable() {
    for (tPixelmap_font& font : gPixelmap_fonts) {
        font.loaded = 0;
        font.kind = kPixelmap_font_unloaded_kind;
    }
}

void LoadFont(int kind) {
    if (!ValidKind(kind) || gPixelmap_fonts[kind].loaded) {
        return;
    }
    tPixelmap_font& font = gPixelmap_fonts[kind];
    char path[kPath_capacity];
    FontsPath(path, (std::string(kPixelmap_font_kinds[kind].name) + ".TXT").c_str());
    int allowed = gAllow_open_to_fail;
    // Lets a failed open come back as null, so that the error raised below names the font. The
    // caller's setting is restored straight after the open.
    gAllow_open_to_fail = 1;
    tFile_handle file = WRfopen(path, "rt");
    gAllow_open_to_fail = allowed;
    if (!file) {
        FatalError(21, kPixelmap_font_kinds[kind].name);
    }
    // The order of the lines is the meaning: the second value says whether the pitch is fixed, the
    // fifth how many widths follow. With 9, 6, 1, 32, 64 the 6 means fixed pitch, and no widths
    // are read.
    for (int& value : font.metrics) {
        value = ReadLineInt(file);
    }
    // Cleared first, so a font loaded again after DisposeFont keeps no widths from the earlier
    // read.
    std::fill(std::begin(font.widths), std::end(font.widths), 0);
    if (font.metrics[1] < 1) {
        // Proportional: one width a line; a count past the table reads only what fits.
        int count = std::clamp(font.metrics[4], 0, (int)kPixelmap_font_width_capacity);
        for (int i = 0; i < count; i++) {
            font.widths[i] = ReadLineInt(file);
        }
    }
    PackedFile_Close(file);
    font.kind = kind;
    font.loaded = 1;
}

void DisposeFont(int kind) {
    if (!ValidKind(kind)) {
        return;
    }
    tPixelmap_font& font = gPixelmap_fonts[kind];
    if (font.image != nullptr) {
        BrPixelmapFree(font.image);
        font.image = nullptr;
    }
    // The kind and metrics stay, so text still goes to the font's own slot; clearing the flag
    // makes the next LoadFont read the file again.
    font.loaded = 0;
}

// ---------------------------------------------------------------- text

void DrawTextInFont(int x, int y, const tPixelmap_font* font, const char* text) {
    DrawPolyFontText(text, x, y, SlotOfPixelmapFont(font), kAlign_left, 1);
}

void DrawTextInFontKind(const tPixelmap_font* font, const char* text, int left, int top, int right, int centred) {
    DrawTextInRectangle(SlotOfPixelmapFont(font), text, left, top, right, centred ? kAlign_centre : kAlign_left, 1);
}

void DrawTextCentredInFont(int x, int y, const tPixelmap_font* font, const char* text) {
    DrawPolyFontText(text, x, y, SlotOfPixelmapFont(font), kAlign_centre, 1);
}

int GetTextWidthInFont(const tPixelmap_font* font, const char* text) {
    return GetPolyFontTextWidth(SlotOfPixelmapFont(font), text);
}

namespace {

// The record a switch byte names; null for one outside the table, which
// leaves the font as it is.
const tPixelmap_font* SwitchedFont(unsigned char byte) {
    // 255 gives record 1 and 233 gives 23, the last one; 232 and below fall outside. No byte
    // reaches record 0, as that would take 256.
    int index = 256 - byte;
    return index >= 0 && index < kPixelmap_font_count ? &gPixelmap_fonts[index] : nullptr;
}

}  // namespace

void DrawTextWithFontSwitches(int x, int y, const tPixelmap_font* font, const char* text) {
    if (text == nullptr) {
        return;
    }
    // Characters of one font are gathered and drawn in one call when a switch byte or the end of
    // the text comes. run_width includes the gap after the last character, so the next run starts
    // properly spaced.
    std::string run;
    int run_width = 0;
    for (const char* p = text; *p; p++) {
        unsigned char byte = (unsigned char)*p;
        int slot = SlotOfPixelmapFont(font);
        if (byte < kFont_switch_first) {
            run += *p;
            run_width += GetPolyFontCharWidth(slot, byte) + GetPolyFontGap(slot);
            continue;
        }
        // Drawn before font and y change, because the run belongs to the old font. A byte that
        // names no record also ends the run, but the text goes on in the same font.
        DrawPolyFontText(run.c_str(), x, y, slot, kAlign_left, 1);
        x += run_width;
        run.clear();
        run_width = 0;
        const tPixelmap_font* next = SwitchedFont(byte);
        if (next != nullptr) {
            // Moves the top by half the difference in height to keep the centre line: from height
            // 20 to 10 y grows by 5, and switching back takes the 5 off again.
            y += (GetPolyFontHeight(slot) - GetPolyFontHeight(SlotOfPixelmapFont(next))) / 2;
            font = next;
        }
    }
    DrawPolyFontText(run.c_str(), x, y, SlotOfPixelmapFont(font), kAlign_left, 1);
}

int GetTextWidthWithFontSwitches(const tPixelmap_font* font, const char* text) {
    if (text == nullptr) {
        return 0;
    }
    // Each character adds its width and its font's gap, and the gap after the last one is taken
    // off at the end. Width 6 with gap 1, a switch, then width 4 with gap 2 gives 7 + 6 - 2 = 11.
    // Text without characters gives 0.
    int width = 0, last_gap = 0;
    for (const char* p = text; *p; p++) {
        unsigned char byte = (unsigned char)*p;
        if (byte >= kFont_switch_first) {
            const tPixelmap_font* next = SwitchedFont(byte);
            font = next != nullptr ? next : font;
            continue;
        }
        int slot = SlotOfPixelmapFont(font);
        last_gap = GetPolyFontGap(slot);
        width += GetPolyFontCharWidth(slot, byte) + last_gap;
    }
    return width - last_gap;
}

// ---------------------------------------------------------------- .FNT fonts

tBr_font* ParseBRenderFont(const uint8_t* data, size_t size) {
    tByte_reader in(data, size);
    // Filled on the stack and copied to the heap only after all checks, so the early returns have
    // nothing to free.
    tBr_font read = {};
    read.flags = in.U32BE();
    read.glyph_width = in.U16BE();
    read.glyph_height = in.U16BE();
    read.spacing_x = in.U16BE();
    read.spacing_y = in.U16BE();
    in.Skip(12);  // not read
    const uint8_t* widths = in.Bytes(256);
    uint16_t encoding[256];
    for (uint16_t& entry : encoding) {
        entry = in.U16BE();
    }
    uint32_t glyph_size = in.U32BE();
    const uint8_t* glyphs = in.Bytes(glyph_size);
    // One test covers all the reads above, so the pointers from Bytes must not be followed before
    // it. It also catches a glyph size larger than the data that is left.
    if (in.fault) {
        return nullptr;
    }
    for (uint16_t entry : encoding) {
        // A glyph must start inside the data (an empty font has none to start).
        if (entry != 0 && entry >= glyph_size) {
            return nullptr;
        }
    }
    // The record and its three arrays are four separate blocks holding copies, so the caller may
    // drop data at once. FreeBRenderFont releases them.
    tBr_font* font = static_cast<tBr_font*>(MemAllocate(sizeof(tBr_font), kMem_br_font));
    *font = read;
    font->widths = static_cast<uint8_t*>(MemAllocate(256, kMem_br_font_wid));
    std::memcpy(font->widths, widths, 256);
    font->encoding = static_cast<uint16_t*>(MemAllocate(256 * sizeof(uint16_t), kMem_br_font_enc));
    std::memcpy(font->encoding, encoding, sizeof encoding);
    font->glyph_size = glyph_size;
    // One byte more than the data, so that an empty font has a block too.
    font->glyphs = static_cast<uint8_t*>(MemAllocate(glyph_size + 1, kMem_br_font_glyphs));
    std::memcpy(font->glyphs, glyphs, glyph_size);
    font->glyphs[glyph_size] = 0;
    return font;
}

tBr_font* LoadBRenderFont(const char* file_name) {
    char path[kPath_capacity];
    FontsPath(path, file_name);
    int allowed = gAllow_open_to_fail;
    // As in LoadFont, a failed open comes back as null, but here a missing file is logged and left
    // to the caller instead of being fatal.
    gAllow_open_to_fail = 1;
    tFile_handle file = WRfopen(path, "rb");
    gAllow_open_to_fail = allowed;
    if (!file) {
        DebugPrintf("LoadBRenderFont: cannot open %s", path);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;) {
        // Called before each chunk, so the game is serviced throughout a long read.
        ServiceGameWhileLoading();
        size_t got = PackedFile_Read(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read marks the end. A file of exactly 4096 bytes takes a second read, which gets
        // 0.
        if (got < sizeof chunk) {
            break;
        }
    }
    PackedFile_Close(file);
    tBr_font* font = ParseBRenderFont(bytes.data(), bytes.size());
    if (font == nullptr) {
        DebugPrintf("LoadBRenderFont: %s is not a whole font", path);
    }
    return font;
}

void FreeBRenderFont(tBr_font* font) {
    if (font != nullptr) {
        // The arrays go first, since their addresses are held in the record freed last.
        MemFree(font->widths);
        MemFree(font->encoding);
        MemFree(font->glyphs);
        MemFree(font);
    }
}

// ---------------------------------------------------------------- digits

void DrawNumberWithDigitPixelmaps(const br_pixelmap* strip, br_pixelmap* dest, int x, int y, int spacing,
                                  int digit_height, int value, int digits, int leading_zeros) {
    if (strip == nullptr || dest == nullptr || digit_height <= 0) {
        return;
    }
    // Negative values are drawn as 0.
    int rest = std::max(value, 0);
    // Works from the last position to the first, taking the lowest digit each time. 42 in four
    // positions puts 2 at k = 3 and 4 at k = 2; 12345 shows as 2345 because the positions run out.
    for (int k = digits - 1; k >= 0; k--) {
        int digit = rest % 10;
        // Once rest is 0, the positions to the left stay blank unless leading zeros are wanted.
        // The last position is drawn regardless, so that 0 appears as one digit.
        if (rest > 0 || leading_zeros || k == digits - 1) {
            CopyPixelmapTransparent16(dest, (int16_t)(x + spacing * k), (int16_t)y, strip, 0,
                                      (int16_t)(digit * digit_height), (int16_t)strip->width, (int16_t)digit_height);
        }
        rest /= 10;
    }
}
