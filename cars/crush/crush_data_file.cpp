// The crush data file: a car's crush limits, bend and split values and one
// entry per named actor (how soft it is, whether it flaps or comes off).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cars/car_file_reader.h"
#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush_settings.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "platform/win32_main.h"
#include "world/smash.h"

using namespace crush;

namespace crush {

// Reads a car's crush data file line by line into a tCrush_data and ties its entries to the car's
// actors. LoadCarCrushData reads the header, limits and values itself, then hands each entry to
// ReadCrushEntry; the helpers consume lines as they go, so the order of the calls is the file
// format. A count, name or version out of range ends the program with a message, while a file that
// won't open gives a return value of 1. AttachCrushEntries needs the loaded data and matches
// entries to actors by name.
void CrushDataFault(const char* file_name, const char* entry, const char* what) {
    char text[512];
    std::snprintf(text, sizeof(text), "%s (crush data file '%s', entry '%s')", what, file_name,
                  entry != nullptr ? entry : "-");
    PDShowFatalErrorAndExit(text);
}

}  // namespace crush

namespace {

// Keyword returns an index into a word table and the value table is read at that index, so both
// must keep the same order. A new word also needs a larger count in the Keyword call.
const char* const kCrushability_words[] = {"very_soft", "soft", "normal", "hard", "very_hard", "uncrushable"};
const float kCrushabilities[] = {4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.0f};
const char* const kBit_kinds[] = {"boring", "flap", "detach"};
const char* const kDifficulty_words[] = {"very_easy", "easy", "normal", "difficult", "very_difficult"};
const float kDifficulties[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
// The index is stored as detach_type itself, so the order carries meaning: 3 makes ReadCrushEntry
// read a joint vertex, and an unflagged flap is given 2 directly.
const char* const kDetach_types[] = {"normal", "stubborn", "fully_detach", "joint_index"};
const char* const kSample_kinds[] = {"box", "poly"};

// The crush-id counter: 1, 2, 3 ... within one car.
int gNext_crush_id;

struct tEntry_reader {
    tCar_reader reader;
    const char* entry;  // the identifier, for messages
};

// Uses up one line whether or not a word matches, so the reader stays in step. Case is ignored and
// an unknown word gives -1, which most callers turn into a default.
int Keyword(const tEntry_reader* r, const char* const* words, int count) {
    tCar_line line;
    ReadCarLine(&r->reader, &line);
    for (int i = 0; i < count; i++) {
        if (CompareNoCase(line.Token(0), words[i]) == 0) {
            return i;
        }
    }
    return -1;
}

// A whole number of the next line, at least 0.
int Count(const tEntry_reader* r, const char* what) {
    tCar_line line;
    ReadCarLine(&r->reader, &line);
    char* end = nullptr;
    long value = std::strtol(line.Token(0), &end, 10);
    // A blank token, "12a", "-1" and "70000" all fault. The ceiling of 65535 lets vertex numbers
    // fit the uint16_t fields they are cast to.
    if (line.Token(0)[0] == 0 || *end != 0 || value < 0 || value > 65535) {
        CrushDataFault(r->reader.file_name, r->entry, what);
    }
    return (int)value;
}

float Float(const tEntry_reader* r) {
    tCar_line line;
    ReadCarLine(&r->reader, &line);
    return FiniteTokenAsFloat(&r->reader, line.Token(0));
}

void ReadSamples(const tEntry_reader* r, tDetachable_bit* bit) {
    // Any word but "poly" has no sample lines after it and leaves sample_count at the 0 set by
    // NewDetachableBit.
    if (Keyword(r, kSample_kinds, 2) != 1) {
        return;
    }
    int count = Count(r, "A bad sample count");
    if (count > kMax_crush_samples) {
        CrushDataFault(r->reader.file_name, r->entry, "Too many sample points in crush data");
    }
    // The sample lines are read in a network game too, because the next item of the file comes
    // after them; just the count is dropped afterwards.
    for (int i = 0; i < count; i++) {
        bit->samples[i] = Count(r, "A bad sample vertex");
    }
    // Every machine of a network game uses the part's box.
    bit->sample_count = gNet_mode != 0 ? 0 : count;
}

// Takes the difficulty line, so it has to be called where the file has that line. "difficult"
// gives twice gDetach_base_threshold; an unknown word counts as 1.
tDetachable_bit* NewDetachableBit(const tEntry_reader* r) {
    auto* bit = static_cast<tDetachable_bit*>(MemAllocate(sizeof(tDetachable_bit), kMem_crush_data));
    std::memset(bit, 0, sizeof(*bit));
    int difficulty = Keyword(r, kDifficulty_words, 5);
    bit->threshold = (difficulty >= 0 ? kDifficulties[difficulty] : 1.0f) * gDetach_base_threshold;
    return bit;
}

void ReadCrushEntry(const tCar_reader* reader, tCrush_entry* entry, tStorage_space* storage) {
    tCar_line line;
    ReadCarLine(reader, &line);
    const char* name = line.Token(0);
    // The copied reader holds the same file handle, so both go on from one file position.
    tEntry_reader r = {*reader, name};
    if (std::strlen(name) > kMax_crush_identifier) {
        CrushDataFault(reader->file_name, name, "An actor identifier of more than 31 characters");
    }
    if (std::strlen(name) < 4) {
        CrushDataFault(reader->file_name, name, "Less than 4 chars in car actor identifier");
    }
    // The terminating zero comes from the caller's memset. Lower case lets the search for "door"
    // and "dor" below find "DOOR" as well.
    for (size_t i = 0; name[i] != 0; i++) {
        entry->identifier[i] = (char)std::tolower((unsigned char)name[i]);
    }
    r.entry = entry->identifier;
    entry->crush_id = (uint8_t)gNext_crush_id++;
    int crushability = Keyword(&r, kCrushability_words, 6);
    entry->crushability = crushability >= 0 ? kCrushabilities[crushability] : 1.0f;
    int kind = Keyword(&r, kBit_kinds, 3);
    if (kind == 1) {
        auto* flap = static_cast<tFlapping_bit*>(MemAllocate(sizeof(tFlapping_bit), kMem_crush_data));
        std::memset(flap, 0, sizeof(*flap));
        entry->flapping_bit = flap;
        flap->vertex_a = (uint16_t)Count(&r, "A bad hinge vertex");
        flap->vertex_b = (uint16_t)Count(&r, "A bad hinge vertex");
        flap->vertex_c = (uint16_t)Count(&r, "A bad hinge vertex");
        flap->flags = (uint8_t)Count(&r, "Bad hinge flags");
        // A quarter turn in units of 65536 to the circle. With lower_limit left at 0 by the
        // memset, this is the closed state that ShutFlap restores.
        flap->upper_limit = flap->swing_range = 16380;
        flap->attached = 1;
        flap->is_door = std::strstr(entry->identifier, "door") != nullptr || std::strstr(entry->identifier, "dor");
        tDetachable_bit* bit = NewDetachableBit(&r);
        entry->detachable_bit = bit;
        bit->detach_type = flap->flags != 0 ? 5 : 2;
        ReadSamples(&r, bit);
    } else if (kind == 2) {
        tDetachable_bit* bit = NewDetachableBit(&r);
        entry->detachable_bit = bit;
        bit->detach_type = Keyword(&r, kDetach_types, 4);
        if (bit->detach_type == 3) {
            bit->joint_vertex = (uint16_t)Count(&r, "A bad joint vertex");
        }
        ReadSamples(&r, bit);
    }
    // Smashables end an entry of any kind, even one without a flapping or detachable bit.
    ReadCarSmashables(reader->file, entry, storage);
}

}  // namespace

int LoadCarCrushData(tCrush_entry_list* entries, const char* path, tStorage_space* storage, tCrush_data** result) {
    *result = nullptr;
    // Has to precede the open, so that a missing file comes back as 0 and the caller gets 1 with a
    // null result.
    AllowOpenToFail();
    tFile_handle file = WRfopen(path, "rt");
    if (file == 0) {
        return 1;
    }
    const char* file_name = path;
    for (const char* c = path; *c != 0; c++) {
        if (*c == '\\' || *c == '/') {
            file_name = c + 1;
        }
    }
    tCar_reader reader = {file, file_name};
    tCar_line line;
    ReadCarLine(&reader, &line);
    char* end = nullptr;
    long version = std::strtol(line.Token(1), &end, 10);
    if (line.count != 2 || CompareNoCase(line.Token(0), "VERSION") != 0 || line.Token(1)[0] == 0 || *end != 0) {
        FatalError(171, file_name, 0, 4);
    }
    auto* data = static_cast<tCrush_data*>(MemAllocate(sizeof(tCrush_data), kMem_crush_data));
    std::memset(data, 0, sizeof(*data));
    std::snprintf(data->file_name, sizeof(data->file_name), "%s", file_name);
    // Taken before the 100 is subtracted: version 104 gives 0 here and is then checked as 4, while
    // a plain 4 gives 1.
    data->old_file_version = version > 100 ? 0 : 1;
    if (version > 100) {
        version -= 100;
    }
    if (version != 4) {
        FatalError(171, file_name, (int)version, 4);
    }
    tEntry_reader r = {reader, nullptr};
    for (int axis = 0; axis < 3; axis++) {
        for (int side = 0; side < 2; side++) {
            int count = Count(&r, "A bad crush limit count");
            if (count > kMax_crush_limits) {
                FatalError(122);
            }
            data->limit_count[axis][side] = count;
            for (int i = 0; i < count; i++) {
                data->limits[axis][side][i] = Float(&r);
            }
        }
    }
    for (float& value : data->crush_values) {
        value = Float(&r);
    }
    data->fragility = Float(&r);
    data->split_height = Float(&r);
    // These three numbers share one line, unlike the values above, which have a line each.
    ReadCarLine(&reader, &line);
    for (int i = 0; i < 3; i++) {
        data->kept_side_point.v[i] = FiniteTokenAsFloat(&reader, line.Token(i));
    }
    int count = Count(&r, "A bad entry count");
    if (count > kMax_crush_entries) {
        FatalError(124);
    }
    // Restarted for each car, so the ids follow the order of the entries in its file.
    gNext_crush_id = 1;
    entries->count = 0;
    for (int i = 0; i < count; i++) {
        auto* entry = static_cast<tCrush_entry*>(MemAllocate(sizeof(tCrush_entry), kMem_crush_data));
        std::memset(entry, 0, sizeof(*entry));
        // Owned by the data until an actor takes it, so that a fault
        // below frees nothing twice.
        data->entries[data->entry_count++] = entry;
        ReadCrushEntry(&reader, entry, storage);
        // A second pointer for the caller's list; the data still owns the entry.
        entries->entries[entries->count++] = entry;
    }
    data->split_half_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    data->split_half_model_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    BrActorAdd(data->split_half_actor, data->split_half_model_actor);
    // The string is allocated under the actor, so it is released together with it.
    data->split_half_actor->identifier = BrResStrDup(data->split_half_actor, "Sx?!");
    PackedFile_Close(file);
    *result = data;
    return 0;
}

// The first entry with the actor's name wins, ignoring case, and two actors of one name share an
// entry. With null data the walk just clears the old links.
void AttachCrushEntries(tCrush_data* data, br_actor* tree) {
    ForEachActor(tree, [&](br_actor* actor) {
        tCar_detail_list* list = DetailList(actor);
        if (list == nullptr) {
            return;
        }
        list->crush_entry = nullptr;
        for (int i = 0; data != nullptr && i < data->entry_count && actor->identifier != nullptr; i++) {
            if (data->entries[i] != nullptr && CompareNoCase(data->entries[i]->identifier, actor->identifier) == 0) {
                list->crush_entry = data->entries[i];
                break;
            }
        }
    });
}
