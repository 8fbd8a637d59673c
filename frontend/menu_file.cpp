// Menu description files INTRFACE\<name>.TXT and the sizing of item texts.
#include <cstdio>
#include <cstring>

#include "frontend/frontend_internal.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/interface_strings.h"
#include "platform/poly_fonts.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

namespace {

enum { kMenu_file_version = 3, kGroup_pairs = 5 };

// The open file together with its path, which is kept for error messages. The handle is closed by
// FRONTEND_LoadMenuFile on success and by the function reporting the error on failure.
struct tMenu_reader {
    tFile_handle file;
    char path[kPath_capacity];
};

// A value the record has no room for, or that names something outside the
// menu, ends the game naming the file, its line and the value.
[[noreturn]] void BadValue(const tMenu_reader& r, const char* what, int value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %d", what, value);
    char where[kPath_capacity + 32];
    // The line number comes from the open file, so it is fetched before the file is closed.
    std::snprintf(where, sizeof where, "%s (line %d)", r.path, LineOfLastRead(r.file));
    PackedFile_Close(r.file);
    FatalError(178, text, where);
}

// Both limits are allowed values. Call it straight after the read it checks, because BadValue
// reports the line read last.
void CheckRange(const tMenu_reader& r, const char* what, int value, int low, int high) {
    if (value < low || value > high) {
        BadValue(r, what, value);
    }
}

// The tokens of a line: blanks, tabs, commas and slashes separate them.
int Tokens(char* line, char* tokens[], int max) {
    int n = 0;
    for (char* t = std::strtok(line, " \t,/"); t != nullptr && n < max; t = std::strtok(nullptr, " \t,/")) {
        tokens[n++] = t;
    }
    return n;
}

// The first line must hold the word VERSION, in any case, and then 3. A missing line or another
// word ends in error 176, a missing or different number in error 177.
void ReadVersion(const tMenu_reader& r, const tFrontend_menu* menu) {
    char line[kText_line_capacity];
    char* tokens[2] = {nullptr, nullptr};
    int n = GetNextTextLine(r.file, line) != nullptr ? Tokens(line, tokens, 2) : 0;
    if (n < 1 || CompareNoCase(tokens[0], "VERSION") != 0) {
        PackedFile_Close(r.file);
        FatalError(176, menu->name, "VERSION");
    }
    // The number is compared as text, so "3" passes while "03" does not.
    if (n < 2 || std::strcmp(tokens[1], "3") != 0) {
        char version[32];
        std::snprintf(version, sizeof version, "%s", n < 2 ? "" : tokens[1]);
        PackedFile_Close(r.file);
        FatalError(177, version, menu->name);
    }
}

// XXX in the file stands for an empty text, and underscores stand for blanks, so "New_Game"
// becomes "New Game".
void ReadItemText(const tMenu_reader& r, tFrontend_item* item) {
    ReadLineString(r.file, item->text, sizeof item->text);
    if (CompareNoCase(item->text, "XXX") == 0) {
        item->text[0] = '\0';
    }
    for (char* c = item->text; *c != '\0'; c++) {
        if (*c == '_') {
            *c = ' ';
        }
    }
}

// The reads follow the line order of the file, so a field can be added or moved only together with
// the files. Each coordinate and size is checked on its own against the screen.
void ReadItem(const tMenu_reader& r, tFrontend_item* item) {
    ReadItemText(r, item);
    ReadLineTwoInts(r.file, &item->x, &item->y);
    CheckRange(r, "x", item->x, 0, kFrontend_screen_width);
    CheckRange(r, "y", item->y, 0, kFrontend_screen_height);
    // Keeps the position given by the file, apart from x and y.
    item->home_x = item->x;
    item->home_y = item->y;
    ReadLineTwoInts(r.file, &item->width, &item->height);
    CheckRange(r, "width", item->width, 0, kFrontend_screen_width);
    CheckRange(r, "height", item->height, 0, kFrontend_screen_height);
    ReadLineTwoInts(r.file, &item->font, &item->highlight_font);
    CheckRange(r, "font", item->font, 0, kPoly_font_slot_count - 1);
    CheckRange(r, "font", item->highlight_font, 0, kPoly_font_slot_count - 1);
    item->image = ReadLineInt(r.file);
    CheckRange(r, "picture", item->image, 0, kFrontend_picture_capacity - 1);
    // The count of loaded pictures is meaningful only after the first set-up; a menu read earlier
    // gets just the capacity check above.
    if (gFrontend.set_up && item->image >= gFrontend.picture_count) {
        BadValue(r, "picture", item->image);
    }
    item->spare = ReadLineInt(r.file);
    item->toggleable = ReadLineInt(r.file);
    item->group = ReadLineInt(r.file);
    CheckRange(r, "group", item->group, 0, kFrontend_group_capacity);
    item->bar = ReadLineInt(r.file);
    CheckRange(r, "bar", item->bar, 0, kFrontend_bar_capacity);
    item->fixed_size = ReadLineInt(r.file);
    item->pulse_group = ReadLineInt(r.file);
}

// Reads the scroll lists and marks which item rows show at first. In a menu without items the
// allowed row range is 0 to -1, so a list there is an error.
void ReadScrollLists(const tMenu_reader& r, tFrontend_menu* menu, int items) {
    int count = ReadLineInt(r.file);
    CheckRange(r, "scroll lists", count, 0, kFrontend_scroll_list_capacity);
    menu->scroll_list_count = count;
    for (int i = 0; i < count; i++) {
        tFrontend_scroll_list& list = menu->scroll_lists[i];
        // The first number of this line is read to keep the place in the file and then dropped.
        int unused = 0;
        ReadLineTwoInts(r.file, &unused, &list.data_count);
        ReadLineTwoInts(r.file, &list.visible_rows, &list.top);
        ReadLineTwoInts(r.file, &list.first_row, &list.last_row);
        list.values[0] = ReadLineInt(r.file);
        ReadLineTwoInts(r.file, &list.values[1], &list.values[2]);
        ReadLineTwoInts(r.file, &list.values[3], &list.values[4]);
        CheckRange(r, "row", list.first_row, 0, items - 1);
        CheckRange(r, "row", list.last_row, list.first_row, items - 1);
        // The top may equal the item count; it then lies past last_row and the loop below does
        // nothing.
        CheckRange(r, "row", list.top, 0, items);
        // With top 4, visible_rows 3 and last_row 9, rows 4 to 6 become visible and 7 to 9 hidden.
        // Rows before the top are not touched. The checks above keep each index inside the items
        // read.
        for (int row = list.top; row <= list.last_row; row++) {
            menu->items[row].visible = row - list.top < list.visible_rows;
        }
        // Gives FRONTEND_RestoreTops a valid value even if the menu is entered before
        // FRONTEND_RememberTops has run for it.
        list.saved_top = list.top;
    }
}

void ReadGroups(const tMenu_reader& r, tFrontend_menu* menu, int items) {
    int count = ReadLineInt(r.file);
    CheckRange(r, "groups", count, 0, kFrontend_group_capacity);
    menu->group_count = count;
    for (int i = 0; i < count; i++) {
        tFrontend_group& g = menu->groups[i];
        // Words 1-2, 3-4, 10-5, 6-7 and 8-9 of the group, in that order.
        int32_t* pairs[kGroup_pairs][2] = {{&g.words[0], &g.words[1]},
                                           {&g.first_item, &g.last_item},
                                           {&g.more[5], &g.more[0]},
                                           {&g.more[1], &g.more[2]},
                                           {&g.more[3], &g.more[4]}};
        // All five lines are read before the checks, so an error in the item range is reported
        // with the line of the last pair.
        for (auto& pair : pairs) {
            ReadLineTwoInts(r.file, pair[0], pair[1]);
        }
        CheckRange(r, "group item", g.first_item, 0, items - 1);
        CheckRange(r, "group item", g.last_item, g.first_item, items - 1);
    }
}

void ReadBars(const tMenu_reader& r, tFrontend_menu* menu, int items) {
    int count = ReadLineInt(r.file);
    CheckRange(r, "bars", count, 0, kFrontend_bar_capacity);
    menu->bar_count = count;
    for (int i = 0; i < count; i++) {
        tFrontend_bar& bar = menu->bars[i];
        ReadLineTwoInts(r.file, &bar.unused[0], &bar.unused[1]);
        ReadLineTwoInts(r.file, &bar.first_item, &bar.last_item);
        CheckRange(r, "bar item", bar.first_item, 0, items - 1);
        CheckRange(r, "bar item", bar.last_item, bar.first_item, items - 1);
    }
}

}  // namespace

// Reads a whole menu description into the record, in file order: version, name, item count, flags,
// backdrop, items, scroll lists, groups and bars. Bad values end the game, so a return means the
// record is filled and loaded is set.
void FRONTEND_LoadMenuFile(tFrontend_menu* menu) {
    tMenu_reader r;
    char folder[kPath_capacity];
    char name[kPath_capacity];
    JoinPath(folder, gApplication_path, "INTRFACE");
    // At most 200 characters of the name are used for the file name.
    std::snprintf(name, sizeof name, "%.200s.TXT", menu->name);
    JoinPath(r.path, folder, name);
    r.file = WRfopen(r.path, "rt");
    if (r.file == 0) {
        FatalError(178, name, "INTRFACE");
    }
    ReadVersion(r, menu);
    // The name in the file replaces the one that was used to find it, so a second load would look
    // for a file under the new name.
    ReadLineString(r.file, menu->name, sizeof menu->name);
    int count = ReadLineInt(r.file);
    // A count that differs from the one already in the record is only logged; the count from the
    // file is then used, provided it is within capacity.
    if (count != menu->item_count) {
        DebugPrintf("Error - Menu item number mismatch ");
    }
    CheckRange(r, "items", count, 0, kFrontend_item_capacity);
    menu->item_count = count;
    menu->skip_group_on_move = ReadLineInt(r.file);
    ReadLineString(r.file, menu->backdrop_name, sizeof menu->backdrop_name);
    // An empty backdrop name stands for "none", in any case.
    if (CompareNoCase(menu->backdrop_name, "none") == 0) {
        menu->backdrop_name[0] = '\0';
    }
    for (int i = 0; i < count; i++) {
        ReadItem(r, &menu->items[i]);
    }
    tFrontend_item& spare = menu->items[kFrontend_spare_item];
    std::memset(&spare, 0, sizeof spare);
    ReadScrollLists(r, menu, count);
    ReadGroups(r, menu, count);
    ReadBars(r, menu, count);
    // Items come before the bars in the file, so their bar numbers can be compared with the real
    // bar count only now. With 2 bars, the values 0, 1 and 2 pass.
    for (int i = 0; i < count; i++) {
        if (menu->items[i].bar > menu->bar_count) {
            BadValue(r, "bar", menu->items[i].bar);
        }
    }
    PackedFile_Close(r.file);
    menu->loaded = 1;
}

// Guards the load with the loaded flag, so changes made to the record at run time are not
// overwritten by the file.
void FRONTEND_LoadMenuFileOnce(tFrontend_menu* menu) {
    if (!menu->loaded) {
        FRONTEND_LoadMenuFile(menu);
    }
}

// The kind decides the source of the text. From 0 up to the string capacity it is an index into
// the interface strings, beyond that up to kItem_string_last the text is empty, and for other
// kinds, negative ones included, it is the item's own text.
const char* FRONTEND_ItemText(const tFrontend_menu* menu, int item) {
    const tFrontend_item& it = menu->items[item];
    if (it.kind >= 0 && it.kind < kInterface_string_capacity) {
        return IStrings_Get(it.kind);
    }
    return it.kind >= 0 && it.kind <= kItem_string_last ? "" : it.text;
}

// Cuts the text to fit and always terminates it. The source must not overlap the item's own
// buffer, because memcpy does not allow that. The item's size is not updated here;
// FRONTEND_SizeMenuItems does that.
void FRONTEND_SetItemText(tFrontend_menu* menu, int item, const char* text) {
    char* dest = menu->items[item].text;
    std::size_t length = std::strlen(text);
    length = length < kFrontend_item_text_capacity - 1 ? length : kFrontend_item_text_capacity - 1;
    std::memcpy(dest, text, length);
    dest[length] = '\0';
}

// Replaces the width and height from the file with the measured size of the text. Items with
// fixed_size, and kinds above kItem_string_last other than kItem_text, keep theirs.
// FRONTEND_CreateMenu passes these sizes to the buttons, so new sizes must be in place before it
// builds them.
void FRONTEND_SizeMenuItems(tFrontend_menu* menu) {
    for (int i = 0; i < menu->item_count; i++) {
        tFrontend_item& item = menu->items[i];
        if (item.fixed_size || (item.kind > kItem_string_last && item.kind != kItem_text)) {
            continue;
        }
        const char* text = FRONTEND_ItemText(menu, i);
        // Measured in the normal font, not highlight_font, so the size does not depend on the
        // selection.
        item.width = GetPolyFontTextWidth(item.font, text);
        item.height = GetPolyFontHeight(item.font);
    }
}
