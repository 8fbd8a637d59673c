// Reading the opponent list.
#include "game/opponents.h"

#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "game/game_data_files.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/text_fields.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/opponent_list.h"

namespace {

// A keyword's place in this table is the value stored in network_availability, 0 for never up to 3
// for all, so the order must not change.
const char* const kAvailability[] = {"never", "eagle", "hawk", "all"};

const char* const kOpponent_file_name = "OPPONENT.TXT";

// GetNextTextLine is given no capacity, so it reads into a buffer of full line size and the copy
// is then bounded by dest's own capacity.
void ReadWholeLine(tFile_handle file, char* dest, size_t capacity) {
    char line[kText_line_capacity];
    if (GetNextTextLine(file, line) == nullptr) {
        EndOfWholeFile(file);
    }
    CopyTextField(dest, capacity, line);
}

// A car file is named, never reached through a path.
bool IsPlainFileName(const char* name) {
    // An empty name is refused as well. Two dots in a row are refused wherever they stand, so
    // "A..TXT" fails like "..\A.TXT".
    return name[0] != 0 && std::strpbrk(name, "\\/:") == nullptr && std::strstr(name, "..") == nullptr;
}

// The count goes to 0 together with the list, so no loop over the count can reach freed entries.
// Works with no list loaded.
void ForgetOpponents() {
    if (gOpponents != nullptr) {
        MemFreeAndClear(reinterpret_cast<void**>(&gOpponents));
    }
    gNumber_of_opponents = 0;
}

// For a file whose count and entries disagree. FatalError does not come back, so the list and the
// file are released first.
[[noreturn]] void Mismatch(tFile_handle file) {
    ForgetOpponents();
    PackedFile_Close(file);
    FatalError(55);
}

// A value not of its kind (a number, a keyword): named with its line, as a
// line left out or two lines swapped end up here.
[[noreturn]] void BadLine(tFile_handle file) {
    char where[64];
    // The line number is taken while the file is still open.
    std::snprintf(where, sizeof(where), "%s (line %d)", kOpponent_file_name, LineOfLastRead(file));
    ForgetOpponents();
    PackedFile_Close(file);
    FatalError(115, where);
}

int ReadWholeInt(tFile_handle file) {
    int value = 0;
    if (!ReadLineWholeInt(file, &value)) {
        BadLine(file);
    }
    return value;
}

}  // namespace

void LoadOpponents() {
    tFile_handle file = OpenDataFile(kOpponent_file_name, "rt");
    if (file == 0) {
        FatalError(54);
    }
    RequireWholeFile(file, kOpponent_file_name);
    int count = 0;
    // A count of 0 is accepted: the list is then null, the loop is skipped and END must follow at
    // once.
    if (!ReadLineCount(file, &count) || count > kMax_opponent_count) {
        Mismatch(file);
    }
    ForgetOpponents();
    tOpponent* list = nullptr;
    if (count > 0) {
        list = static_cast<tOpponent*>(MemAllocate(sizeof(tOpponent) * (uint32_t)count, kMem_oppo_array));
        std::memset(list, 0, sizeof(tOpponent) * count);
    }
    // The entries are the opponent list while they are read (the pursuit
    // reset writes into them).
    gOpponents = list;
    gNumber_of_opponents = count;
    char line[kText_line_capacity];
    for (int i = 0; i < count; i++) {
        tOpponent* opponent = &list[i];
        // END in place of a name means fewer entries than the count promised.
        if (GetNextTextLine(file, line) == nullptr || std::strcmp(line, "END") == 0) {
            Mismatch(file);
        }
        CopyTextField(opponent->name, sizeof(opponent->name), line);
        ReadLineString(file, opponent->short_name);
        ReadWholeLine(file, opponent->car_name, sizeof(opponent->car_name));
        opponent->strength_rating = ReadWholeInt(file);
        opponent->second_value = ReadWholeInt(file);
        opponent->network_availability = ReadLineKeyword(file, kAvailability, 4);
        if (opponent->network_availability < 0) {
            BadLine(file);
        }
        ReadLineString(file, line, sizeof(line));
        // A name too long for its field is refused, not cut, because a cut name would mean a
        // different file.
        if (!IsPlainFileName(line) || std::strlen(line) >= sizeof(opponent->car_file_name)) {
            char message[kText_line_capacity + 96];
            std::snprintf(message, sizeof(message),
                          "OPPONENT.TXT (line %d): opponent %d's car file '%s' is not a plain file name",
                          LineOfLastRead(file), i, line);
            ForgetOpponents();
            PackedFile_Close(file);
            PDShowFatalErrorAndExit(message);
        }
        CopyTextField(opponent->car_file_name, sizeof(opponent->car_file_name), line);
        for (char* text : opponent->text_lines) {
            ReadWholeLine(file, text, kOpponent_text_capacity);
        }
        ResetOpponentPursuitLevel(i);
    }
    // Anything but END here means more entries than the count, and the whole list is dropped.
    if (GetNextTextLine(file, line) == nullptr || std::strcmp(line, "END") != 0) {
        Mismatch(file);
    }
    PackedFile_Close(file);
}
