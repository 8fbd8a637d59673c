// The game texts.
#include "game/game_texts.h"

#include <cstdio>
#include <cstring>

#include "game/game_data_files.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/utility.h"

namespace {

// Choosing a content set only changes this name; the texts themselves change at the next
// LoadMiscStrings.
const char* gText_file_name = "TEXT.TXT";

enum { kThousands_separator_text = 294 };

}  // namespace

void SelectTextFilePlain() { gText_file_name = "TEXT.TXT"; }
void SelectTextFileBlood() { gText_file_name = "TEXT.TXT"; }
void SelectTextFileZombie() { gText_file_name = "ZOMTEXT.TXT"; }
void SelectTextFileAlien() { gText_file_name = "ALTEXT.TXT"; }
const char* GetTextFileName() { return gText_file_name; }

void LoadMiscStrings() {
    tFile_handle file = OpenDataFile(gText_file_name, "rt");
    if (file == 0) {
        FatalError(99);
    }
    // A second load frees the old texts first, as the loop below overwrites their pointers.
    for (char*& text : gGame_texts) {
        if (text != nullptr) {
            MemFreeAndClear(reinterpret_cast<void**>(&text));
        }
    }
    char line[kText_line_capacity];
    // A file with fewer lines is accepted here, and surplus lines are not read.
    for (int i = 0; i < kGame_text_count && GetNextTextLine(file, line) != nullptr; i++) {
        size_t length = std::strlen(line);
        gGame_texts[i] = static_cast<char*>(MemAllocate((uint32_t)length + 1, kMem_misc_string));
        std::memcpy(gGame_texts[i], line, length + 1);
    }
    PackedFile_Close(file);
    char* separator = gGame_texts[kThousands_separator_text];
    if (separator != nullptr) {
        switch (separator[0]) {
        case 'C': separator[0] = ','; break;
        case 'P': separator[0] = '.'; break;
        case 'S': separator[0] = ' '; break;
        default: break;
        }
        // An empty text owns a single byte, its terminator, so writing separator[1] would run past
        // its block.
        if (separator[0] != 0) {
            separator[1] = 0;
        }
    }
}

void FormatGameTextNumber(char* out, size_t size, int index, int n) {
    if (size == 0) {
        return;
    }
    const char* text = GetGameText(index);
    const char* mark = std::strstr(text, "%d");
    if (mark == nullptr) {
        std::snprintf(out, size, "%s", text);
        return;
    }
    // The text is passed as an argument and not as the format, so its other '%' signs are
    // harmless: "Lap %d, 100%" with n = 3 gives "Lap 3, 100%". The + 2 steps over the "%d".
    std::snprintf(out, size, "%.*s%d%s", static_cast<int>(mark - text), text, n, mark + 2);
}
