// Reading the races list and filling the race information.
#include "game/races.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/game_data_files.h"
#include "game/game_main.h"
#include "network/network.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/text_fields.h"
#include "platform/utility.h"
#include "platform/whole_numbers.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"
#include "replay/replay.h"

namespace {

// Reads a races list from text into an array of records, completes the values the text leaves open
// and copies one record into the race information. LoadRaces calls ReadRaceRecord until "END", and
// a number that a record cannot hold ends the program with a message naming the file and race.
// Each record owns two allocated lists, which DisposeRaces frees along with the array. Loading
// into gRaces itself also replaces the old list and rebuilds gRace_groups. FillRaceInfo reads from
// gRaces, so it has to run again after such a load.
const char* const kValue_delimiters = "\t ,/";

// Does not return, and ReadRaceRecord relies on that: the refused counts would otherwise be used
// as array bounds straight after.
[[noreturn]] void RefuseRaces(const char* file_name, int race, const char* what, int value) {
    char message[200];
    std::snprintf(message, sizeof(message), "%s: race %d has %s %d, which a race record cannot hold", file_name, race,
                  what, value);
    PDShowFatalErrorAndExit(message);
}

// A race variable a race names must be one of the table's.
void RefuseRaceVariable(const char* file_name, int race, int variable) {
    if (variable < 0 || variable >= kRace_variable_count) {
        char message[200];
        std::snprintf(message, sizeof(message), "%s: race %d names race variable %d, outside 0 to %d", file_name, race,
                      variable, kRace_variable_count - 1);
        PDShowFatalErrorAndExit(message);
    }
}

// The integer tokens of the next data line.
int ReadLineInts(tFile_handle file, int* values, int max) {
    char line[kText_line_capacity];
    if (GetNextTextLine(file, line) == nullptr) {
        EndOfWholeFile(file);
    }
    int count = 0;
    for (char* token = std::strtok(line, kValue_delimiters); token != nullptr && count < max;
         token = std::strtok(nullptr, kValue_delimiters)) {
        // A token without leading digits reads as 0 and still counts, so "12, 7/x" gives 12, 7 and
        // 0.
        values[count++] = WholeNumber((double)std::strtol(token, nullptr, 10));
    }
    return count;
}

// Overlong text is cut and logged, and loading goes on; out-of-range counts are fatal instead.
void CopyField(char* dest, size_t capacity, const char* text, const char* file_name, const char* what) {
    if (CopyTextField(dest, capacity, text)) {
        DebugPrintf("%s: %s \"%s\" cut to %d characters", file_name, what, text, (int)capacity - 1);
    }
}

// A count of zero or less gives null, which FreeRaceLists accepts.
void* AllocateInts(int count) { return count > 0 ? MemAllocate(sizeof(int) * (uint32_t)count, kMem_misc) : nullptr; }

// Frees the lists but not the record itself. A record that is dropped must pass through here,
// since the next read into it would wipe the pointers.
void FreeRaceLists(tRace_record* race) {
    if (race->extra_values != nullptr) {
        MemFreeAndClear(reinterpret_cast<void**>(&race->extra_values));
    }
    if (race->targets != nullptr) {
        MemFreeAndClear(reinterpret_cast<void**>(&race->targets));
    }
}

// Reads one record after its name line; 0 at "END" (the list's last line:
// the file's end before it is fatal).
int ReadRaceRecord(tFile_handle file, tRace_record* race, int number, const char* file_name) {
    char line[kText_line_capacity];
    if (GetNextTextLine(file, line) == nullptr) {
        EndOfWholeFile(file);
        return 0;
    }
    if (std::strcmp(line, "END") == 0) {
        return 0;
    }
    // Overwrites the list pointers without freeing them, so the caller must already have kept or
    // freed the previous record's lists. The zeros also stand for fields that this kind of race
    // does not read.
    std::memset(race, 0, sizeof(*race));
    CopyField(race->name, sizeof(race->name), line, file_name, "race name");
    if (GetNextTextLine(file, line) == nullptr) {
        EndOfWholeFile(file);
    }
    char* first = std::strtok(line, kValue_delimiters);
    char* second = first != nullptr ? std::strtok(nullptr, kValue_delimiters) : nullptr;
    // Missing tokens become empty strings. InitRace loads no track when the second one is empty.
    CopyField(race->name_tokens[0], kRace_name_field, first != nullptr ? first : "", file_name, "race name token");
    CopyField(race->name_tokens[1], kRace_name_field, second != nullptr ? second : "", file_name, "race name token");
    // A negative count is allowed here and means that LoadRaces works it out from the race's place
    // in the list.
    race->opponent_count = ReadLineInt(file);
    race->listed_count = ReadLineInt(file);
    if (race->listed_count < 0 || race->listed_count > kMax_listed_opponents) {
        RefuseRaces(file_name, number, "a listed-opponent count of", race->listed_count);
    }
    for (int i = 0; i < race->listed_count; i++) {
        race->listed[i] = ReadLineInt(file);
    }
    race->real_value = ReadLineFloat(file);
    // Each token needs a character and a delimiter between it and the next, so half the line's
    // capacity is room for every token a line can hold.
    int extra[kText_line_capacity / 2];
    int found = ReadLineInts(file, extra, (int)(sizeof(extra) / sizeof(extra[0])));
    int extra_count = 0;
    // The first negative number ends the list, or else the end of the line does: "4,9,-1,7" keeps
    // 4 and 9.
    while (extra_count < found && extra[extra_count] >= 0) {
        extra_count++;
    }
    race->extra_count = extra_count;
    race->extra_values = static_cast<int*>(AllocateInts(extra_count));
    if (extra_count > 0) {
        std::memcpy(race->extra_values, extra, sizeof(int) * extra_count);
    }
    ReadLineTwoInts(file, &race->lap_count, &race->network_group_start);
    race->kind = ReadLineInt(file);
    ReadLineThreeInts(file, &race->start_times[0], &race->start_times[1], &race->start_times[2]);
    // One place more than the targets, because the line starts with their count.
    int values[kMax_race_targets + 1] = {};
    switch (race->kind) {
    case kRace_kill_targets:
    case kRace_ped_targets: {
        found = ReadLineInts(file, values, kMax_race_targets + 1);
        race->target_count = found > 0 ? values[0] : 0;
        if (race->target_count > kMax_race_targets) {
            RefuseRaces(file_name, number, "a target count of", race->target_count);
        }
        race->targets = static_cast<int*>(AllocateInts(race->target_count));
        // Targets missing from the line become 0: "3, 5, 8" gives a count of 3 and the targets 5,
        // 8 and 0. A negative count gives no list and no pass through this loop.
        for (int i = 0; i < race->target_count; i++) {
            race->targets[i] = i + 1 < found ? values[i + 1] : 0;
        }
        break;
    }
    case kRace_variable_4:
        ReadLineTwoInts(file, &race->kind_values[0], &race->kind_values[1]);
        RefuseRaceVariable(file_name, number, race->kind_values[0]);
        break;
    case kRace_variable_5:
        ReadLineThreeInts(file, &race->kind_values[0], &race->kind_values[1], &race->kind_values[2]);
        RefuseRaceVariable(file_name, number, race->kind_values[0]);
        // The kills count in a race variable, a signed byte.
        if (race->kind_values[1] > 127) {
            char message[200];
            std::snprintf(message, sizeof(message),
                          "%s: race %d has a kill goal of %d, which a race variable cannot reach", file_name, number,
                          race->kind_values[1]);
            PDShowFatalErrorAndExit(message);
        }
        break;
    default: race->kind_values[0] = ReadLineInt(file); break;
    }
    // Checkpoint races have three lines of awards and other kinds one; their remaining triples
    // stay 0 from the clearing above.
    int triples = race->kind == kRace_checkpoints ? 3 : 1;
    for (int t = 0; t < triples; t++) {
        ReadLineThreeInts(file, &race->awards[t][0], &race->awards[t][1], &race->awards[t][2]);
    }
    ReadLineString(file, line, sizeof(line));
    // The word "none", in upper or lower case, is stored as an empty name.
    CopyField(race->file_name, sizeof(race->file_name), CompareNoCase(line, "none") == 0 ? "" : line, file_name,
              "race file name");
    // Keeps just the lowest bit, so 3 is stored as 1 and 2 as 0.
    race->flag = ReadLineInt(file) & 1;
    return 1;
}

// The fraction of the list that race i stands at: 0 for a list of one.
float PlaceInList(int i, int count) { return count > 1 ? (float)i / (float)(count - 1) : 0.0f; }

}  // namespace

// The count must be the one loaded with this array, since it decides which records have their
// lists freed. A null array is accepted.
void DisposeRaces(tRace_record* races, int count) {
    if (races == nullptr) {
        return;
    }
    for (int i = 0; i < count; i++) {
        FreeRaceLists(&races[i]);
    }
    MemFree(races);
}

// Works in two passes: the first reads and filters the records, the second fills open values,
// which depend on how many races were kept. When races is not &gRaces, the caller owns the new
// array, no groups are built and whatever *races held before is not freed.
void LoadRaces(tRace_record** races, int* count, int game_type) {
    // Other types, -1 among them, read RACES.TXT. With -1 every kind of race is kept; with the
    // rest only checkpoint races are.
    bool network_list = game_type == 0 || game_type == 1 || game_type == 2 || game_type == 6 || game_type == 7;
    const char* file_name = network_list ? "NETRACES.TXT" : "RACES.TXT";
    int archive = -1;
    // An archive is opened here only if the startup one is not already open; otherwise the handle
    // stays -1.
    if (!gStartup_archive_open) {
        archive = PackedFile_OpenArchive(gApplication_path);
    }
    tFile_handle file = OpenDataFile(file_name, "rt");
    if (file == 0) {
        PackedFile_CloseArchive(archive);
        FatalError(50);
    }
    // A list cut short is named, not read on as zeros.
    RequireWholeFile(file, file_name);
    ReadLineInt(file);  // not used
    gStart_race = 0;
    float o1, o2, w1, w2;
    float strength_first[2], strength_last[2];
    // Of this pair, o1 applies to the first race and o2 to the last; w1 and w2 work the same way
    // for real_value. The strength pairs instead hold the first and last unnamed opponent of a
    // race, with one pair for each end of the list.
    ReadLineTwoFloats(file, &o1, &o2);
    ReadLineTwoFloats(file, &strength_first[0], &strength_first[1]);
    ReadLineTwoFloats(file, &strength_last[0], &strength_last[1]);
    ReadLineTwoFloats(file, &w1, &w2);

    tRace_record* list = static_cast<tRace_record*>(MemAllocate(sizeof(tRace_record) * kMax_race_count, kMem_misc));
    std::memset(list, 0, sizeof(tRace_record) * kMax_race_count);
    int kept = 0;
    tRace_record record;
    int number = 0;
    // The number also advances over skipped records, so messages from ReadRaceRecord count races
    // as they stand in the file, from 0.
    for (; ReadRaceRecord(file, &record, number, file_name); number++) {
        if (game_type != -1 && record.kind != kRace_checkpoints) {
            FreeRaceLists(&record);
            continue;
        }
        // Checked after the filter, so skipped races do not use up room in the list.
        if (kept == kMax_race_count) {
            FreeRaceLists(&record);
            PackedFile_Close(file);
            PackedFile_CloseArchive(archive);
            char message[160];
            std::snprintf(message, sizeof(message), "%s holds more than %d races", file_name, kMax_race_count);
            PDShowFatalErrorAndExit(message);
        }
        // The copy takes over both allocated lists, so the local record's pointers must not be
        // freed from here on.
        list[kept++] = record;
    }
    PackedFile_Close(file);
    PackedFile_CloseArchive(archive);
    // Without a race there is no track to start a race on.
    if (kept == 0) {
        MemFree(list);
        char message[160];
        std::snprintf(message, sizeof(message), "%s holds no race%s", file_name,
                      number > 0 ? " of this game's kind" : "");
        PDShowFatalErrorAndExit(message);
    }

    for (int i = 0; i < kept; i++) {
        tRace_record* race = &list[i];
        float place = PlaceInList(i, kept);
        // Written as a negated test so that a NaN is replaced as well as zero and negative values.
        // With w1 1, w2 3 and five races, the second stands at 0.25 and gets 1.5.
        if (!(race->real_value > 0.0f)) {
            race->real_value = w1 + (w2 - w1) * place;
        }
        if (race->opponent_count < 0) {
            race->opponent_count = WholeNumber(o1 + (o2 - o1) * place);
        }
        // Limits the count before the loop below, which writes listed[] up to it.
        if (race->opponent_count > kMax_listed_opponents) {
            DebugPrintf("%s: race %d has %d opponents; cut to %d", file_name, i, race->opponent_count,
                        kMax_listed_opponents);
            race->opponent_count = kMax_listed_opponents;
        }
        if (race->listed_count < race->opponent_count) {
            float start = strength_first[0] + (strength_last[0] - strength_first[0]) * place;
            float end = strength_first[1] + (strength_last[1] - strength_first[1]) * place;
            // Opponents the list does not name are stored as negative strengths, spread evenly
            // from start to end. With start 1, end 4 and four places to fill, the entries are -1,
            // -2, -3 and -4.
            int random_count = race->opponent_count - race->listed_count;
            for (int j = race->listed_count; j < race->opponent_count; j++) {
                float fraction = random_count > 1 ? (float)(j - race->listed_count) / (float)(random_count - 1) : 0.0f;
                int s = WholeNumber(std::floor(start + (end - start) * fraction + 0.5f));
                // Strength is held between 1 and 5, so 0 is stored as -1 and 7 as -5. The sign
                // separates these entries from the listed numbers.
                race->listed[j] = s <= 0 ? -1 : -(s > 5 ? 5 : s);
            }
        }
    }

    if (races == &gRaces && gRace_groups != nullptr) {
        MemFreeAndClear(reinterpret_cast<void**>(&gRace_groups));
        gRace_group_count = 0;
    }
    // Records of the old list are gone after this, so a tRace_info still pointing at one must be
    // filled again before use.
    if (races == &gRaces) {
        DisposeRaces(gRaces, gRace_count);
        // A race starts at most one group, so this size always suffices. The array is not moved
        // while groups are added, which keeps the group pointers stored in the records valid.
        gRace_groups = static_cast<tRace_group*>(MemAllocate(sizeof(tRace_group) * kMax_race_count, kMem_misc));
        gRace_group_count = 0;
        for (int i = 0; i < kept; i++) {
            // The first race opens a group even without the mark. Marks of 0, 0, 1, 0 give two
            // groups of two races, starting at races 0 and 2.
            if (list[i].network_group_start || gRace_group_count == 0) {
                gRace_groups[gRace_group_count].first_race = i;
                gRace_groups[gRace_group_count].count = 0;
                gRace_group_count++;
            }
            tRace_group* group = &gRace_groups[gRace_group_count - 1];
            group->count++;
            list[i].group = group;
        }
    }
    *races = list;
    *count = kept;
}

// An index outside gRaces leaves info as it was, including its old record pointer.
void FillRaceInfo(int race_index, tRace_info* info) {
    if (race_index < 0 || race_index >= gRace_count) {
        return;
    }
    tRace_record* race = &gRaces[race_index];
    info->race_index = race_index;
    info->race = race;
    // In a network game the opponent count already in info is left alone.
    if (gNet_mode == 0) {
        info->opponent_count = race->opponent_count;
    }
    info->lap_count = race->lap_count;
    for (int k = 0; k < 3; k++) {
        info->start_times[k] = race->start_times[k];
        for (int t = 0; t < kRace_award_triples; t++) {
            info->awards[t][k] = race->awards[t][k];
        }
    }
    for (int i = 0; i < kMax_listed_opponents; i++) {
        // Negative entries are copied as they are; they are the strengths LoadRaces stored for
        // opponents the list does not name.
        info->opponents[i].index = race->listed[i];
        info->opponents[i].car = nullptr;
    }
}

// Stores the record's second name token, the one InitRace loads the track by, and not its name
// field. Without a record the earlier name stays.
void NoteCurrentRaceName(const tRace_info* info) {
    if (info == nullptr || info->race == nullptr) {
        return;
    }
    CopyTextField(gProgress.race_name, sizeof(gProgress.race_name), info->race->name_tokens[1]);
}
