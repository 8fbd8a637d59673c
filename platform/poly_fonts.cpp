// Polygon fonts: loading glyph folders into texture pages, and drawing and
// measuring text with character quads.
#include "platform/poly_fonts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/render.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/game_hooks.h"
#include "platform/packed_file.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_loading.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

// While the camera or the root below is null, RenderStringNow draws nothing but still calls the
// hook that clears the temporary actors.
br_actor* gHUD_camera = nullptr;
br_actor* gHUD_root = nullptr;

tPoly_font gPoly_fonts[kPoly_font_slot_count];
// The pages are owned here and shared: the materials of a page's characters point at it, so those
// must be freed before the page.
br_pixelmap* gFont_texture_pages[kFont_texture_page_capacity];
int gFont_page_count = 0;
// Pages below this index belong to the start-up fonts and stay. Menu font pages begin at it and
// are dropped by DisposePolyFontPages.
int gFont_page_mark = 0;
int gMenu_fonts_loaded = 0;
// Indexed by font slot, then quad corner (top left, top right, bottom left, bottom right), then
// red, green and blue.
int gFont_colours[kFont_colour_block_count][4][3];
br_actor* gString_root = nullptr;
// A pool made once by InitPolyFonts. DrawText takes actors from the front, and the count below is
// the index of the next free one.
br_actor* gTemporary_actors[kTemporary_actor_capacity];
int gTemporary_actor_count = 0;

namespace {

// The timer widths replace the measured ones, so that a running clock does not shift as its digits
// change.
enum { kPixies_capacity = 1000, kTimer_slot = 16, kTimer_width = 27, kTimer_colon_width = 11 };

// The slot also picks the block of gFont_colours, so one folder loaded into several slots gives
// the same letters, each slot with its own corner colours.
struct tFont_slot_load {
    int slot;
    const char* folder;
    int size;
};

// The head-up fonts, loaded at start-up in this order.
const tFont_slot_load kStartup_fonts[] = {
    {12, "TINYFONT", 8},        {13, "TINYFONT", 8},       {14, "TINYFONT", 8},       {15, "TINYFONT", 8},
    {16, "BIGYELLOWTIMER", 32}, {17, "MEDIUM_HEADUP", 16}, {18, "MEDIUM_HEADUP", 16}, {19, "MEDIUM_HEADUP", 16},
    {20, "MEDIUM_HEADUP", 16},  {21, "BIG_ITALIC", 32},    {22, "BIG_ITALIC", 32},    {23, "BIG_ITALIC", 32},
    {24, "BIG_ITALIC", 32},     {25, "NETPOSFONT", 16},
};
// The menu fonts, loaded on first use in this order.
const tFont_slot_load kMenu_fonts[] = {
    {0, "HAND15U", 16}, {1, "HAND15", 16}, {2, "HAND15U", 16}, {3, "HAND15", 16},  {10, "HAND10U", 16},
    {11, "HAND10", 16}, {4, "SERP15", 16}, {5, "SERP30", 32},  {6, "SERP30U", 32}, {7, "SERP30", 32},
    {8, "SERP38U", 64}, {9, "SERP38", 64}, {26, "HAND15", 16},
};

// Callers' slot numbers index gPoly_fonts directly, so the public functions reach it only after
// this check.
bool ValidSlot(int slot) { return slot >= 0 && slot < kPoly_font_slot_count; }

// A loaded slot, loading the menu fonts when it is not; null for a slot
// outside the table or one that stays unloaded.
tPoly_font* UsableFont(int slot) {
    if (!ValidSlot(slot)) {
        return nullptr;
    }
    // Any valid slot that is not loaded triggers the menu fonts, not just a menu slot. Once they
    // are marked as loaded, the call returns at once, and a slot that is still empty gives null.
    if (!gPoly_fonts[slot].loaded) {
        LoadAllPolyFonts();
    }
    return gPoly_fonts[slot].loaded ? &gPoly_fonts[slot] : nullptr;
}

// Folds a to z into capitals, so 'a' (97) is looked up as 65, and leaves other codes alone. Going
// through unsigned char keeps bytes above 127 from becoming negative array indices.
unsigned char FontChar(char c) {
    unsigned char u = (unsigned char)c;
    return u >= 'a' && u <= 'z' ? (unsigned char)(u - 'a' + 'A') : u;
}

// The advance without the gap, which callers add themselves. A character with no picture takes the
// font's missing_width, whatever its own width field says.
int CharAdvance(const tPoly_font* font, unsigned char c) {
    const tPoly_font_char& ch = font->chars[FontChar((char)c)];
    return ch.present ? ch.width : font->missing_width;
}

// '\n' (what "@R" becomes) and '\r' both start a new line.
bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// The width of the characters up to the next line break or the end.
int LineWidth(const tPoly_font* font, const char* text) {
    int width = 0, count = 0;
    for (const char* p = text; *p && !IsLineBreak(*p); p++, count++) {
        width += CharAdvance(font, (unsigned char)*p);
    }
    // Gaps lie between characters only: three characters of width 10 with a gap of 2 measure 30 +
    // 4 = 34. An empty line is 0, not a negative gap.
    return count > 0 ? width + font->gap * (count - 1) : 0;
}

// Wipes the whole record, model and material pointers included, so a slot that owns characters
// must go through FreeSlotCharacters first.
void ClearSlot(tPoly_font* font, int size) {
    std::memset(font, 0, sizeof *font);
    font->size = size;
    for (tPoly_font_char& ch : font->chars) {
        ch.width = size;
    }
}

// Models and materials were added to the BRender registry, so each is removed from it before being
// freed. The slot ends up unloaded but keeps its size. No actor may still point at these
// characters.
void FreeSlotCharacters(tPoly_font* font) {
    for (tPoly_font_char& ch : font->chars) {
        if (ch.model != nullptr) {
            BrModelRemove(ch.model);
            BrModelFree(ch.model);
        }
        if (ch.material != nullptr) {
            BrMaterialRemove(ch.material);
            BrMaterialFree(ch.material);
        }
    }
    ClearSlot(font, font->size);
}

// Frees the half-open range from first up to but not including end, cut at the table's size.
// Entries are set to null, so freeing a range twice does nothing the second time.
void FreePages(int first, int end) {
    for (int i = first; i < end && i < kFont_texture_page_capacity; i++) {
        if (gFont_texture_pages[i] != nullptr) {
            BrMapRemove(gFont_texture_pages[i]);
            BrPixelmapFree(gFont_texture_pages[i]);
            gFont_texture_pages[i] = nullptr;
        }
    }
}

// Joins in a fixed buffer of kPath_capacity and returns a string that outlives it.
std::string InFolder(const std::string& folder, const char* name) {
    char path[kPath_capacity];
    JoinPath(path, folder.c_str(), name);
    return path;
}

// The pictures of the font's PIXIES.P16, when it has one.
struct tPixies {
    // Owns the pictures until the object goes away. Find hands out borrowed pointers, which must
    // be neither freed nor used after that.
    std::vector<br_pixelmap*> maps;
    int count = 0;
    explicit tPixies(const std::string& folder) {
        std::string path = InFolder(folder, "PIXIES.P16");
        // The flag is global, so its old value is put back and not simply cleared; a caller may
        // have set it already.
        int allowed = gAllow_open_to_fail;
        gAllow_open_to_fail = 1;
        if (FileExists(path.c_str())) {
            maps.resize(kPixies_capacity);
            // count is the number actually read, and the loops go by it, since the rest of maps
            // stays null.
            count = (int)BrPixelmapLoadMany(path.c_str(), maps.data(), kPixies_capacity);
        }
        gAllow_open_to_fail = allowed;
    }
    ~tPixies() {
        for (int i = 0; i < count; i++) {
            BrPixelmapFree(maps[i]);
        }
    }
    br_pixelmap* Find(const char* base) const {
        for (int i = 0; i < count; i++) {
            // A picture stored without a name can't be looked up, and comparing its null name
            // would fail.
            if (maps[i]->identifier != nullptr && CompareNoCase(maps[i]->identifier, base) == 0) {
                return maps[i];
            }
        }
        return nullptr;
    }
};

// A glyph picture: from PIXIES.P16 (kept by it), else the loose file
// (*owned set, the caller frees it).
br_pixelmap* LoadGlyph(const tPixies& pixies, const std::string& folder, const char* base, bool* owned) {
    *owned = false;
    // When the archive has pictures it is the only place searched: a glyph missing from it is
    // missing, even if a loose file exists.
    if (pixies.count > 0) {
        return pixies.Find(base);
    }
    std::string file = std::string(base) + ".PIX";
    // A font need not have every glyph, so a file that does not open must come back as null, which
    // LoadPolyFont handles.
    int allowed = gAllow_open_to_fail;
    gAllow_open_to_fail = 1;
    br_pixelmap* pm = LoadPixelmapByPath(InFolder(folder, file.c_str()).c_str());
    gAllow_open_to_fail = allowed;
    *owned = pm != nullptr;
    return pm;
}

// The page is square and takes its pixel type from the font's BLANK picture. Running out of table
// entries or memory is fatal, and the code after each FatalError relies on it not returning.
br_pixelmap* NewFontPage(int index, const br_pixelmap* blank, const char* name) {
    if (index >= kFont_texture_page_capacity) {
        FatalError(183, name);
    }
    br_pixelmap* page = BrPixelmapAllocate(blank->type, kFont_page_size, kFont_page_size, nullptr, 0);
    if (page == nullptr) {
        FatalError(183, name);
    }
    char id[32];
    std::snprintf(id, sizeof id, "font page %d", index);
    page->identifier = BrResStrDup(page, id);
    // The page must be registered before materials that use it as their colour map are updated.
    BrMapAdd(page);
    gFont_texture_pages[index] = page;
    return page;
}

// Copies one glyph into its cell on the page and builds the material and quad that draw it. Page,
// picture and colours must be ready first. The picture is only read, so the caller may free it
// afterwards.
void AddCharacter(tPoly_font* font, int slot, int code, const br_pixelmap* picture, br_pixelmap* page, int page_index,
                  int u, int v) {
    int size = font->size;
    // Pixelmap coordinates count from the origin, so the negated origin is the picture's top-left
    // corner, wherever its origin was set.
    BrPixelmapRectangleCopy(page, u, v, picture, -picture->origin_x, -picture->origin_y, size, size);
    // The texture has changed since BrMapAdd or the last glyph, and the renderer sees the new cell
    // only after this update.
    BrMapUpdate(page, BR_MAPU_ALL);
    tPoly_font_char& ch = font->chars[code];
    ch.page = page_index;
    ch.present = 1;
    ch.u = (float)u / (float)kFont_page_size;
    ch.v = (float)v / (float)kFont_page_size;
    // The advance comes from the inked columns, while the quad below stays a full size x size
    // cell.
    ch.width = GlyphPictureWidth(picture);
    ch.material = BrMaterialAllocate("Character Material");
    if (ch.material == nullptr) {
        BrFailure("Could not create font material");
        return;
    }
    ch.material->flags = 0x2806;
    ch.material->colour_map = page;
    BrMaterialAdd(ch.material);
    BrMaterialUpdate(ch.material, BR_MATU_ALL);
    ch.model = CreateStringModel(size, size, u, v, font->name);
    // Colours are copied into the vertices here, so a later change to gFont_colours does not reach
    // fonts already loaded.
    for (int k = 0; k < 4 && k < ch.model->nvertices; k++) {
        ch.model->vertices[k].red = (br_uint8)gFont_colours[slot][k][0];
        ch.model->vertices[k].green = (br_uint8)gFont_colours[slot][k][1];
        ch.model->vertices[k].blue = (br_uint8)gFont_colours[slot][k][2];
    }
    ch.model->flags &= (br_uint16)~0x82u;
    // Has to follow the changes to colours and flags, which take effect only when the model is
    // prepared again.
    BrModelUpdate(ch.model, BR_MODU_ALL);
}

// Loads in table order, because each LoadPolyFont starts its pages where the one before left
// gFont_page_count.
void LoadSlots(const tFont_slot_load* table, size_t count) {
    for (size_t i = 0; i < count; i++) {
        LoadPolyFont(table[i].folder, table[i].size, table[i].slot);
    }
}

// A material appears once for each time its character occurs, so "AA" gives the same one twice;
// setting it again changes nothing.
std::vector<br_material*> MaterialsOfText(const tPoly_font* font, const char* text) {
    std::vector<br_material*> out;
    for (const char* p = text; *p; p++) {
        const tPoly_font_char& ch = font->chars[FontChar(*p)];
        if (ch.present && ch.material != nullptr) {
            out.push_back(ch.material);
        }
    }
    return out;
}

// Blends each character's material at the opacity (0..1).
void SetTextOpacity(const tPoly_font* font, const char* text, float opacity) {
    float clamped = std::clamp(opacity, 0.0f, 1.0f);
    // A fixed-point number with 16 fraction bits on a scale of 0 to 255: an opacity of 0.5 gives
    // 127.5 * 65536 = 0x7F8000, and 1 gives 0xFF0000.
    br_uint32 value = (br_uint32)(clamped * 255.0f * 65536.0f);
    for (br_material* m : MaterialsOfText(font, text)) {
        // The token list is allocated once, as a child of the material, and goes away with it.
        // Later calls just overwrite its values.
        if (m->extra_prim == nullptr) {
            m->extra_prim =
                static_cast<br_token_value*>(BrResAllocate(m, 3 * sizeof(br_token_value), BR_MEMORY_APPLICATION));
            if (m->extra_prim == nullptr) {
                continue;
            }
        }
        m->extra_prim[0] = {BRT_BLEND_B, 1};
        m->extra_prim[1] = {BRT_OPACITY_X, value};
        // Ends the list; the renderer reads tokens up to this one.
        m->extra_prim[2] = {BRT_NONE, 0};
        BrMaterialUpdate(m, BR_MATU_RENDERING);
    }
}

// Draws what hangs under gString_root to the back screen in one pass, then clears the temporary
// actors, whether or not anything could be drawn.
void RenderStringNow() {
    if (gHUD_root != nullptr && gHUD_camera != nullptr && gBack_screen != nullptr) {
        br_pixelmap* screen = gBack_screen;
        br_int16 ox = screen->origin_x, oy = screen->origin_y;
        br_uint16 bx = screen->base_x, by = screen->base_y;
        // The screen may be shifted to a sub-view. With origin and base at 0 the text is placed
        // against the whole screen, and the old values are put back afterwards for the other users
        // of the screen.
        screen->origin_x = screen->origin_y = 0;
        screen->base_x = screen->base_y = 0;
        BrActorAdd(gHUD_root, gString_root);
        // Without depths: the text lies over the world, whose depths would
        // hide it wherever the view is close (the car's roof, a wall).
        BrSceneRender(gHUD_root, gHUD_camera, screen, nullptr);
        // The string root hangs under the head-up root only during this render, so other renders
        // of that root do not show the text.
        BrActorRemove(gString_root);
        screen->origin_x = ox;
        screen->origin_y = oy;
        screen->base_x = bx;
        screen->base_y = by;
    }
    gGame_hooks.remove_temporary_actors();
}

// Places one actor a character under gString_root, and renders at once if render_now is set.
// Otherwise the actors stay there, taken from the pool, until the hook removes them. With a null
// opacity the materials keep whatever was last set on them.
void DrawText(const char* text, int x, int y, int slot, int alignment, int render_now, const float* opacity) {
    tPoly_font* font = UsableFont(slot);
    if (font == nullptr || text == nullptr || gString_root == nullptr) {
        return;
    }
    int length = (int)std::strlen(text);
    // Text that might not fit in the pool is dropped whole and not cut short. The length also
    // counts line breaks and characters without a picture, so it is an upper bound on the actors
    // needed.
    if (gTemporary_actor_count + length > kTemporary_actor_capacity - 1) {
        return;
    }
    // Each line aligned on its own width.
    auto LineX = [&](int at, const char* line) {
        if (alignment == kAlign_right) {
            return at - LineWidth(font, line);
        }
        return alignment == kAlign_centre ? at - LineWidth(font, line) / 2 : at;
    };
    int start_x = x;
    x = LineX(start_x, text);
    if (render_now) {
        // Clears text left from earlier calls, so that this render shows only the new string.
        // Nothing in this function lowers the actor count; that is left to the hook.
        gGame_hooks.remove_temporary_actors();
    }
    if (opacity != nullptr) {
        // Materials belong to the font and not to the string, so this also changes other text in
        // the same font that has not been rendered yet.
        SetTextOpacity(font, text, *opacity);
    }
    for (const char* p = text; *p; p++) {
        if (IsLineBreak(*p)) {
            y += font->line_height;
            // Each new line is aligned from the original x, not from where the last line ended.
            x = LineX(start_x, p + 1);
            continue;
        }
        const tPoly_font_char& ch = font->chars[FontChar(*p)];
        // A character can be marked present and still have no model, when its material could not
        // be made. It is then skipped like a missing one.
        if (!ch.present || ch.model == nullptr) {
            x += font->missing_width;
            continue;
        }
        br_actor* actor = gTemporary_actors[gTemporary_actor_count];
        // The pool is empty until InitPolyFonts has run, and after it has been freed.
        if (actor == nullptr) {
            break;
        }
        gTemporary_actor_count++;
        actor->model = ch.model;
        actor->material = ch.material;
        actor->render_style = BR_RSTYLE_DEFAULT;
        actor->t.type = BR_TRANSFORM_TRANSLATION;
        actor->t.t.translate.t.v[0] = (float)x;
        // Text coordinates grow downwards and the scene's y grows upwards, hence the sign.
        actor->t.t.translate.t.v[1] = (float)-y;
        actor->t.t.translate.t.v[2] = -1.1f;
        BrActorAdd(gString_root, actor);
        x += font->gap + ch.width;
    }
    if (render_now) {
        RenderStringNow();
    }
}

// Word wrap: lines broken at the last space that fits (or at the character
// that overflows), each drawn by draw_line.
template <typename Draw_line>
void WrapText(int slot, const char* text, int left, int top, int right, int alignment, Draw_line draw_line) {
    tPoly_font* font = UsableFont(slot);
    if (font == nullptr || text == nullptr) {
        return;
    }
    // The limit is a width, while the x passed to draw_line is a position: the middle of the box
    // for centred text, its left edge for the other alignments.
    int limit = right - left;
    int x = alignment == kAlign_centre ? (left + right) / 2 : left;
    int line_alignment = alignment == kAlign_centre ? kAlign_centre : kAlign_left;
    int y = top;
    int length = (int)std::strlen(text);
    int start = 0, sum = 0;
    // start is the first character of the current line and sum its width so far. After a line is
    // drawn, i goes back to start, so characters carried over to the next line are measured again.
    for (int i = 0; i < length; i++) {
        bool forced = IsLineBreak(text[i]);
        if (!forced) {
            sum += CharAdvance(font, (unsigned char)text[i]);
        }
        if (sum <= limit && !forced) {
            continue;
        }
        int end = i;
        if (!forced) {
            // Looks back for a space from the overflowing character itself. With "AB CD"
            // overflowing at D, the line is "AB" and the next starts at C. With no space, the line
            // ends just before the character that overflowed.
            for (int j = i; j >= start; j--) {
                if (text[j] == ' ') {
                    end = j;
                    break;
                }
            }
        }
        // A line always takes at least one character, so the walk ends.
        if (end == start && !forced && text[start] != ' ') {
            end = start + 1;
        }
        draw_line(std::string(text + start, text + end).c_str(), x, y, line_alignment);
        y += font->line_height;
        start = end;
        // Drops the spaces and line breaks at the cut, so a new line never begins with a space,
        // and several line breaks in a row count as one.
        while (start < length && (text[start] == ' ' || IsLineBreak(text[start]))) {
            start++;
        }
        sum = 0;
        // The loop's own increment then brings i to start.
        i = start - 1;
    }
    // The last line never overflows inside the loop, so it is drawn here. Nothing is left when the
    // text ended in spaces or a line break.
    if (start < length) {
        draw_line(text + start, x, y, line_alignment);
    }
}

}  // namespace

// ---------------------------------------------------------------- loading

void FontsPath(char* dest, const char* name) {
    // Builds application folder, graphics mode tag, FONTS, name. dest is both input and output of
    // the later joins, so JoinPath has to allow that, and dest must hold kPath_capacity
    // characters.
    JoinPath(dest, gApplication_path, CurrentGraphicsModeTag());
    JoinPath(dest, dest, "FONTS");
    JoinPath(dest, dest, name);
}

// One more than the rightmost column with a non-zero pixel, and at least 1: ink reaching column 9
// gives 10, and a blank picture gives 1. Only two-byte pixels are measured; other types and null
// give 1.
int GlyphPictureWidth(const br_pixelmap* pm) {
    if (pm == nullptr || BrPixelmapPixelSize(pm->type) != 2) {
        return 1;
    }
    int last = -1;
    for (int y = 0; y < pm->height; y++) {
        const uint16_t* row = static_cast<const uint16_t*>(BrPixelmapPixelAddress(pm, 0, y));
        if (row == nullptr) {
            break;
        }
        // Each row is scanned from the right and only down to the best column so far, as columns
        // further left can't change the result.
        for (int x = pm->width - 1; x > last; x--) {
            if (row[x] != 0) {
                last = x;
                break;
            }
        }
    }
    return last + 1 > 0 ? last + 1 : 1;
}

// Makes a quad of two triangles whose texture is the width x height cell at (u, v) on a font page.
// It is white until the caller sets other colours. The model is registered, so it must be removed
// before it is freed.
br_model* CreateStringModel(int width, int height, int u, int v, const char* name) {
    br_model* model = BrModelAllocate("String Model", 4, 2);
    if (model == nullptr) {
        FatalError(183, name);
    }
    const float w = (float)width, h = (float)height;
    // The quad hangs down and to the right from its own (0, 0), so an actor's position is the
    // top-left corner of its character.
    const float xs[4] = {0, w, 0, w}, ys[4] = {0, 0, -h, -h};
    const float us[4] = {0, w, 0, w}, vs[4] = {0, 0, h, h};
    for (int k = 0; k < 4; k++) {
        model->vertices[k].p = {{xs[k], ys[k], -1.2f}};
        // Page pixels become fractions of the page: a cell 16 wide at u = 32 runs from 32 to 48,
        // each divided by kFont_page_size.
        model->vertices[k].map = {
            {((float)u + us[k]) / (float)kFont_page_size, ((float)v + vs[k]) / (float)kFont_page_size}};
        model->vertices[k].red = model->vertices[k].green = model->vertices[k].blue = 255;
    }
    // Both triangles share the edge from corner 1 to corner 2 and together cover the quad.
    const br_uint16 faces[2][3] = {{0, 1, 2}, {1, 3, 2}};
    for (int f = 0; f < 2; f++) {
        std::copy(faces[f], faces[f] + 3, model->faces[f].vertices);
    }
    model->flags |= BR_MODF_UPDATEABLE;
    BrModelAdd(model);
    return model;
}

void ReadFontColours() {
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, "FontCol.TXT");
    int allowed = gAllow_open_to_fail;
    gAllow_open_to_fail = 1;
    tFile_handle file = WRfopen(path, "rt");
    gAllow_open_to_fail = allowed;
    if (!file) {
        BrFailure("Missing FONTCOL.TXT file");
        return;
    }
    // The file is read in order, one line of three numbers for each corner, four corners to a
    // block. Must run before fonts are loaded, as AddCharacter copies the colours.
    for (auto& block : gFont_colours) {
        for (auto& corner : block) {
            ReadLineThreeInts(file, &corner[0], &corner[1], &corner[2]);
            for (int& channel : corner) {
                // The values are later cast to a byte, where 300 would wrap to 44; clamped, it
                // stays at 255.
                channel = std::clamp(channel, 0, 255);
            }
        }
    }
    PackedFile_Close(file);
}

// Loads one font folder into a slot, packing its glyphs row by row into new texture pages numbered
// from gFont_page_count. Returns the new page count.
int LoadPolyFont(const char* name, int size, int slot) {
    // A refused call changes nothing and returns the current count. A size below 1 would never
    // move along the page, and one above the page size would not fit on it.
    if (!ValidSlot(slot) || name == nullptr || size < 1 || size > kFont_page_size) {
        return gFont_page_count;
    }
    tPoly_font* font = &gPoly_fonts[slot];
    char folder_path[kPath_capacity];
    FontsPath(folder_path, name);
    std::string folder = folder_path;
    // Opened before FONT.TXT and the pictures are read. The ways out below close it again, the
    // fatal ones before calling FatalError.
    int archive = PackedFile_OpenArchive(folder.c_str());
    tFile_handle file = PackedFile_Open(InFolder(folder, "FONT.TXT").c_str(), "rt");
    if (!file) {
        PackedFile_CloseArchive(archive);
        FatalError(21, name);
    }
    FreeSlotCharacters(font);  // a slot loaded again lets its old characters go
    ClearSlot(font, size);
    std::snprintf(font->name, sizeof font->name, "%s", name);
    // FONT.TXT gives these five numbers one to a line, so the order of the reads is the file
    // format.
    font->glyph_count = ReadLineInt(file);
    font->gap = ReadLineInt(file);
    font->first_code = ReadLineInt(file);
    font->line_height = ReadLineInt(file);
    font->missing_width = ReadLineInt(file);
    PackedFile_Close(file);
    // Character codes are bytes: a range reaching past 255 is cut there.
    font->first_code = std::clamp(font->first_code, 0, kPoly_font_char_count - 1);
    // first_code is clamped first because this limit depends on it: 100 glyphs from code 200 are
    // cut to 56, ending at 255.
    font->glyph_count = std::clamp(font->glyph_count, 0, kPoly_font_char_count - font->first_code);
    font->loaded = 1;

    // Lives until the function returns, so pictures borrowed from it stay valid through the whole
    // glyph loop.
    tPixies pixies(folder);
    bool blank_owned = false;
    br_pixelmap* blank = LoadGlyph(pixies, folder, "BLANK", &blank_owned);
    // BLANK gives the pages their pixel type, so a font without it can't be laid out.
    if (blank == nullptr) {
        PackedFile_CloseArchive(archive);
        FatalError(20, "BLANK.PIX");
    }
    int page_index = gFont_page_count;
    br_pixelmap* page = nullptr;
    int u = 0, v = 0;
    for (int i = 0; i < font->glyph_count; i++) {
        int code = font->first_code + i;
        char base[8];
        std::snprintf(base, sizeof base, "%d", code);
        bool owned = false;
        br_pixelmap* picture = LoadGlyph(pixies, folder, base, &owned);
        // A code without a picture takes no cell. It stays not present and is drawn as a space of
        // missing_width.
        if (picture == nullptr) {
            continue;
        }
        // Pages are made only when a glyph needs one, so a font that exactly fills its last page
        // leaves no empty page behind it.
        if (page == nullptr) {
            page = NewFontPage(page_index, blank, name);
        }
        // The copy into the page needs matching pixel types, and the page has BLANK's.
        if (picture->type != page->type) {
            std::printf("FONT:%s  CHAR:%c (%i)\n", name, code, code);
            std::fflush(stdout);
            if (owned) {
                BrPixelmapFree(picture);
            }
            PackedFile_CloseArchive(archive);
            BrFailure("BLOODY FONTS :(");
            return gFont_page_count;
        }
        AddCharacter(font, slot, code, picture, page, page_index, u, v);
        if (owned) {
            BrPixelmapFree(picture);
        }
        // Cells run left to right, then down. On a page four cells wide, the fifth glyph starts
        // the second row, and the seventeenth needs a new page.
        u += size;
        if (u > kFont_page_size - 1) {
            u = 0;
            v += size;
            if (v > kFont_page_size - 1) {
                page_index++;
                page = nullptr;
                v = 0;
            }
        }
    }
    if (blank_owned) {
        BrPixelmapFree(blank);
    }
    PackedFile_CloseArchive(archive);
    // page_index was already moved on if the last page was filled, and then page is null. Starting
    // from 5 with 16 cells a page, 16 glyphs give 6 and 17 give 7. A font with no pictures leaves
    // the count as it was.
    gFont_page_count = page != nullptr ? page_index + 1 : page_index;
    return gFont_page_count;
}

// Builds the actors, colours and start-up fonts. The slots are cleared without freeing what they
// held, so after an earlier run ResetPolyFontsForTests has to come first.
void InitPolyFonts() {
    for (tPoly_font& font : gPoly_fonts) {
        ClearSlot(&font, 0);
    }
    gTemporary_actor_count = 0;
    gString_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    if (gString_root == nullptr) {
        FatalError(94, "gString_root_actor");
    }
    gString_root->identifier = BrResStrDup(gString_root, "gString_root_actor");
    // The actors get no model here; DrawText gives them one each time they are used.
    for (br_actor*& actor : gTemporary_actors) {
        actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        if (actor == nullptr) {
            FatalError(94, "character_actor");
        }
        actor->identifier = BrResStrDup(actor, "character_actor");
    }
    ReadFontColours();
    gGame_hooks.make_car_icon_materials();
    for (const tFont_slot_load& load : kStartup_fonts) {
        LoadPolyFont(load.folder, load.size, load.slot);
        if (load.slot == kTimer_slot) {
            // The timer face is fixed-pitch.
            for (tPoly_font_char& ch : gPoly_fonts[kTimer_slot].chars) {
                // Set after loading, because AddCharacter stores each glyph's measured width.
                ch.width = kTimer_width;
            }
            gPoly_fonts[kTimer_slot].chars[(unsigned char)':'].width = kTimer_colon_width;
        }
    }
    // Fixes the boundary between the pages that stay and those of the menu fonts, so it must come
    // after the last start-up font.
    gFont_page_mark = gFont_page_count;
}

void LoadAllPolyFonts() {
    if (gMenu_fonts_loaded) {
        return;
    }
    // Set before loading: a slot that loads nothing never asks again.
    gMenu_fonts_loaded = 1;
    // Menu pages start at the mark each time, so they use the same table entries after every
    // disposal.
    gFont_page_count = gFont_page_mark;
    LoadSlots(kMenu_fonts, std::size(kMenu_fonts));
}

// Frees the menu fonts and their pages, leaving the start-up fonts alone. The next use of an
// unloaded slot loads them again through UsableFont.
void DisposePolyFontPages() {
    if (!gMenu_fonts_loaded) {
        return;
    }
    // The order matters: actors point at models and materials, and materials point at pages, so
    // each is let go before what it uses.
    gGame_hooks.remove_temporary_actors();
    for (const tFont_slot_load& load : kMenu_fonts) {
        FreeSlotCharacters(&gPoly_fonts[load.slot]);
    }
    FreePages(gFont_page_mark, gFont_page_count);
    gFont_page_count = gFont_page_mark;
    gMenu_fonts_loaded = 0;
}

// ---------------------------------------------------------------- drawing

void DrawPolyFontText(const char* text, int x, int y, int slot, int alignment, int render_now) {
    DrawText(text, x, y, slot, alignment, render_now, nullptr);
}

void DrawPolyFontTextScaled(const char* text, int x, int y, int slot, int alignment, int render_now, float opacity) {
    DrawText(text, x, y, slot, alignment, render_now, &opacity);
}

// Passing 1 is not the same as passing no opacity: it resets materials that an earlier call may
// have left partly transparent.
void DrawPolyFontTextAt(const char* text, int x, int y, int slot, int alignment, int render_now) {
    DrawPolyFontTextScaled(text, x, y, slot, alignment, render_now, 1.0f);
}

void DrawPolyFontTextInRectangle(int slot, const char* text, int left, int top, int right, int alignment,
                                 float opacity) {
    WrapText(slot, text, left, top, right, alignment, [&](const char* line, int x, int y, int line_alignment) {
        // Each wrapped line is rendered on its own, so the actor pool has to hold only one line at
        // a time.
        DrawPolyFontTextScaled(line, x, y, slot, line_alignment, 1, opacity);
    });
}

void DrawPolyFontTextInRectangleAt(int slot, const char* text, int left, int top, int right, int alignment) {
    DrawPolyFontTextInRectangle(slot, text, left, top, right, alignment, 1.0f);
}

// Unlike the opacity version this lets the caller put off rendering. With render_now at 0 the
// lines add up in the actor pool, and a line that no longer fits is left out.
void DrawTextInRectangle(int slot, const char* text, int left, int top, int right, int alignment, int render_now) {
    WrapText(slot, text, left, top, right, alignment, [&](const char* line, int x, int y, int line_alignment) {
        DrawPolyFontText(line, x, y, slot, line_alignment, render_now);
    });
}

int GetPolyFontHeight(int slot) {
    const tPoly_font* font = UsableFont(slot);
    return font != nullptr ? font->line_height : 0;
}

int GetPolyFontTextWidth(int slot, const char* text) {
    const tPoly_font* font = UsableFont(slot);
    if (font == nullptr || text == nullptr || *text == 0) {
        return 0;
    }
    // The widest line.
    int width = 0;
    // Steps from one line break to the next. After the first line, line points at the break
    // itself, which is skipped before measuring, and the loop ends when no break is left. "AB\nC"
    // measures "AB", then "C".
    for (const char* line = text; line != nullptr; line = std::strpbrk(line, "\r\n")) {
        line += IsLineBreak(*line) ? 1 : 0;
        width = std::max(width, LineWidth(font, line));
    }
    return width;
}

int GetPolyFontCharWidth(int slot, unsigned char c) {
    const tPoly_font* font = UsableFont(slot);
    return font != nullptr ? CharAdvance(font, c) : 0;
}

int GetPolyFontGap(int slot) {
    const tPoly_font* font = UsableFont(slot);
    return font != nullptr ? font->gap : 0;
}

// Frees everything, start-up fonts included, and returns the counters to zero. Actors go after the
// hook has taken them off the string root, so that freeing the root does not free them a second
// time.
void ResetPolyFontsForTests() {
    gGame_hooks.remove_temporary_actors();
    for (tPoly_font& font : gPoly_fonts) {
        FreeSlotCharacters(&font);
    }
    FreePages(0, kFont_texture_page_capacity);
    for (br_actor*& actor : gTemporary_actors) {
        if (actor != nullptr) {
            BrActorFree(actor);
            actor = nullptr;
        }
    }
    if (gString_root != nullptr) {
        BrActorFree(gString_root);
        gString_root = nullptr;
    }
    gTemporary_actor_count = 0;
    gFont_page_count = gFont_page_mark = 0;
    gMenu_fonts_loaded = 0;
}
