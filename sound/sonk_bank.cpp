// The sound bank (SOUND.TXT) and the sample cache: descriptors read from
// the bank's text, RIFF WAVE samples loaded into back-end buffers.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host.h"
#include "host/host_audio.h"
#include "kit/diag.h"
#include "kit/kit_memory.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "sound/sonk.h"
#include "sound/sonk_internal.h"

namespace {

// Files larger than these are not read.
const long kLargest_bank = 4L * 1024 * 1024;
const long kLargest_wave = 256L * 1024 * 1024;

// The whole file, zero-terminated, in a block of the memory class; null with
// the error (4, or 3 without memory) when it cannot be read or is empty.
char* ReadWholeFile(FILE* file, long largest, br_uint8 mem_class, size_t* size, int* error) {
    *error = kSonk_error_file;
    // The function owns the file from here on and closes it whatever the outcome. A null file is
    // accepted, so callers can pass the result of an open straight in.
    if (file == nullptr) return nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    char* text = nullptr;
    if (length > 0 && length <= largest && std::fseek(file, 0, SEEK_SET) == 0) {
        // The extra byte holds the terminator that strtol and strtod need to stop at the end of
        // the text; size does not count it.
        text = static_cast<char*>(BrMemAllocate(static_cast<size_t>(length) + 1, mem_class));
        if (text == nullptr) {
            *error = kSonk_error_memory;
        } else if (std::fread(text, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
            BrMemFree(text);
            text = nullptr;
        } else {
            text[length] = '\0';
            *size = static_cast<size_t>(length);
            *error = 0;
        }
    }
    std::fclose(file);
    return text;
}

// Cuts after the last separator of either kind, so A\B/C.WAV gives C.WAV; a name without one comes
// back whole.
std::string BaseName(const char* path) {
    const char* cut = std::strrchr(path, '\\');
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr && (cut == nullptr || slash > cut)) cut = slash;
    return cut != nullptr ? cut + 1 : path;
}

// The hook's name for a file of the sound folder.
std::string HookName(const char* name) { return std::string("DATA\\SOUNDS\\") + BaseName(name); }

// In hook mode path is ignored and only the base name of name counts; otherwise path alone decides
// which file is opened.
FILE* OpenSoundFile(const char* name, const char* path) {
    if (gSonk.file_hook_mode) return PDOpenSoundDataFile(HookName(name).c_str());
    return HostFopen(path, "rb");
}

// ---- the bank's scanner: values stand at the start of value lines
int IsValueStart(char c) {
    // A line whose first character is anything else, a blank, a slash or a point included, is
    // passed over as no value. A factor must therefore be written 0.5, since a line starting with
    // .5 would be skipped.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// The cursor must stand inside the text with left bytes after it. A last line without a newline
// uses up the rest, which leaves left at 0 and ends the scan.
void SkipLine(tSonk_scanner* scanner) {
    const char* end = static_cast<const char*>(std::memchr(scanner->cursor, '\n', scanner->left));
    size_t step = end != nullptr ? static_cast<size_t>(end - scanner->cursor) + 1 : scanner->left;
    scanner->cursor += step;
    scanner->left -= step;
}

// Moves to the start of the next value line: 1 when there is one.
int NextValueLine(tSonk_scanner* scanner) {
    while (scanner->left > 0 && !IsValueStart(*scanner->cursor)) SkipLine(scanner);
    return scanner->left > 0;
}

// Clamps where long is wider than int: 3000000000 becomes 2147483647 instead of wrapping to a
// negative number.
int ToInt(long value) { return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value)); }

// An integer at text (base 0: any literal form); the end of it, or null.
const char* ScanInt(const char* text, int base, int* out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, base);
    if (end == text) return nullptr;
    *out = ToInt(value);
    return end;
}

// A factor as 16.16: value x 65536 truncated, 0 meaning 1.0.
const char* ScanFactor(const char* text, int* out) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value)) return nullptr;
    // The bound keeps the product within an int: 32767 x 65536 is 2147418112, just below the
    // largest int. Within it, 1.5 gives 98304.
    if (value > 32767.0) value = 32767.0;
    if (value < -32767.0) value = -32767.0;
    *out = value == 0.0 ? 65536 : static_cast<int>(value * 65536.0);
    return end;
}

// The second of two values: a comma straight after the first, then blanks.
const char* AfterComma(const char* text) {
    // Null is passed through, so a failed first scan needs no test of its own. A blank before the
    // comma is refused: "10, 20" is a pair, "10 , 20" is not.
    if (text == nullptr || *text != ',') return nullptr;
    text++;
    while (*text == ' ' || *text == '\t') text++;
    return text;
}

// Text after the value is ignored, because the whole line is skipped. On failure the cursor stays
// on the line that could not be read.
int ReadInt(tSonk_scanner* scanner, int base, int* out) {
    if (!NextValueLine(scanner) || ScanInt(scanner->cursor, base, out) == nullptr) return 0;
    SkipLine(scanner);
    return 1;
}

int ReadIntPair(tSonk_scanner* scanner, int* first, int* second) {
    if (!NextValueLine(scanner)) return 0;
    const char* next = AfterComma(ScanInt(scanner->cursor, 0, first));
    if (next == nullptr || ScanInt(next, 0, second) == nullptr) return 0;
    SkipLine(scanner);
    return 1;
}

int ReadFactorPair(tSonk_scanner* scanner, int* first, int* second) {
    if (!NextValueLine(scanner)) return 0;
    const char* next = AfterComma(ScanFactor(scanner->cursor, first));
    if (next == nullptr || ScanFactor(next, second) == nullptr) return 0;
    SkipLine(scanner);
    return 1;
}

// The word ends at the first blank, so a sample name cannot contain spaces. It is copied out
// because the bank's text is freed after parsing.
int ReadWord(tSonk_scanner* scanner, std::string* word) {
    if (!NextValueLine(scanner)) return 0;
    size_t n = 0;
    while (n < scanner->left && scanner->cursor[n] != '\0' && !std::strchr(" \t\r\n", scanner->cursor[n])) n++;
    word->assign(scanner->cursor, n);
    SkipLine(scanner);
    return n > 0;
}

// "BANK line N" for a line of the scanner's text; "" when it has none.
std::string Place(const tSonk_scanner* scanner, const char* line) {
    if (scanner->text == nullptr || scanner->path == nullptr || line < scanner->text) return "";
    size_t number = 1;
    for (const char* c = scanner->text; c < line; c++) number += *c == '\n';
    return std::string(scanner->path) + " line " + std::to_string(number);
}

// Does not touch the list's links: a descriptor must be unlinked first, unless the whole list is
// being freed as in SonkFreeDescriptors.
void FreeDescriptor(tSonk_descriptor* descriptor) {
    if (descriptor->buffer != 0) SonkReleaseBuffer(descriptor->buffer);
    BrMemFree(descriptor->header);
    BrMemFree(descriptor->file_name);
    BrMemFree(descriptor);
}

// Needs the sentinel in place, because last_descriptor is followed without a null test.
void Append(tSonk_descriptor* descriptor) {
    descriptor->previous = gSonk.last_descriptor;
    gSonk.last_descriptor->next = descriptor;
    gSonk.last_descriptor = descriptor;
}

// Never call this on the sentinel. Every real descriptor has a previous one, so only the end of
// the list needs a special case, where last_descriptor moves back.
void Unlink(tSonk_descriptor* descriptor) {
    descriptor->previous->next = descriptor->next;
    if (descriptor->next != nullptr)
        descriptor->next->previous = descriptor->previous;
    else
        gSonk.last_descriptor = descriptor->previous;
}

// The earliest descriptor wins when an id occurs twice, so a later one with the same id is not
// reached by id.
tSonk_descriptor* FirstWithId(int id) {
    if (gSonk.sentinel == nullptr) return nullptr;
    for (tSonk_descriptor* d = gSonk.sentinel->next; d != nullptr; d = d->next)
        if (d->id == static_cast<uint32_t>(id)) return d;
    return nullptr;
}

int DescriptorCount() {
    int count = 0;
    if (gSonk.sentinel != nullptr)
        for (tSonk_descriptor* d = gSonk.sentinel->next; d != nullptr; d = d->next) count++;
    return count;
}

// A MIDI header is only forgotten, not freed. For the other types the cleared header is what lets
// SonkLoadDescriptorSample load the sample again.
void ReleaseDescriptorSample(tSonk_descriptor* descriptor) {
    if (descriptor->type == kSonk_type_midi) {
        descriptor->header = nullptr;
        return;
    }
    if (descriptor->header == nullptr) return;
    if (descriptor->buffer != 0) SonkReleaseBuffer(descriptor->buffer);
    descriptor->buffer = 0;
    BrMemFree(descriptor->header);
    descriptor->header = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the bank

int SonkLoadSoundBank(const char* bank_path, int alias_column) {
    if (bank_path == nullptr) return SonkFail(kSonk_error_file);
    std::string prefix;
    std::string path = bank_path;
    // Alias columns count from 1, so column 0 selects no alias. The hook mode stays on after this
    // call and also decides how samples are opened later; the sample prefix stays empty.
    if (alias_column == kSonk_file_hook_column) {
        alias_column = 0;
        gSonk.file_hook_mode = 1;
    } else {
        // Samples lie beside the bank.
        size_t cut = path.find_last_of("\\/");
        // Keeps the separator: for A\B\BANK.TXT the prefix is A\B\. It comes from the path given,
        // even when the bank itself is read from the variant folder, since SonkSamplePath changes
        // the folder when a sample is loaded.
        if (cut != std::string::npos) prefix = path.substr(0, cut + 1);
        if (!gSonk.variant_folder.empty()) path = gSonk.variant_folder + "\\" + BaseName(bank_path);
    }
    size_t size = 0;
    int error = 0;
    char* text = ReadWholeFile(OpenSoundFile(bank_path, path.c_str()), kLargest_bank, kMem_Sonk_sample, &size, &error);
    if (text == nullptr) return SonkFail(error);
    tSonk_scanner scanner = {text, size, text, bank_path};
    // Stops at the first record that cannot be taken, be it the end of the text or a line that
    // does not parse. Descriptors added before it stay in the list, and the result is still 0.
    while (SonkParseDescriptor(&scanner, prefix.c_str(), alias_column)) {
    }
    BrMemFree(text);
    return 0;
}

// Reads one record, whose lines must come in the order of the reads below, with one alias id per
// line at the end. Nothing is allocated until the whole record is read, so a broken one leaves no
// memory to free.
int SonkParseDescriptor(tSonk_scanner* scanner, const char* sample_prefix, int alias_column) {
    int id, type, flags, priority, repeats, volume_min, volume_max, pitch_min, pitch_max, speed_min, speed_max;
    int reversed, alias_count;
    std::string word;
    if (!ReadInt(scanner, 0, &id) || !ReadIntPair(scanner, &type, &flags) || !NextValueLine(scanner)) return 0;
    // NextValueLine has already moved to the name's line, and calling it again from ReadWord does
    // not move on. The position is kept so that a load failure can name that line.
    const char* word_line = scanner->cursor;
    if (!ReadWord(scanner, &word) || !ReadInt(scanner, 0, &priority) || !ReadInt(scanner, 0, &repeats) ||
        !ReadIntPair(scanner, &volume_min, &volume_max) || !ReadFactorPair(scanner, &pitch_min, &pitch_max) ||
        !ReadFactorPair(scanner, &speed_min, &speed_max) || !ReadInt(scanner, 0, &reversed) ||
        !ReadInt(scanner, 10, &alias_count))
        return 0;
    // -1 means no alias and remains when the column is 0 or beyond the count. With aliases 100 and
    // 205, column 2 picks 205.
    int alias = -1;
    for (int k = 1; k <= alias_count; k++) {
        int alias_id;
        // Every alias is read, even after the wanted one, to bring the cursor to the next record.
        // Base 10 makes 0100 mean 100, where the id line, read with base 0, would take it as octal
        // 64.
        if (!ReadInt(scanner, 10, &alias_id)) return 0;
        if (k == alias_column) alias = alias_id;
    }
    tSonk_descriptor* descriptor =
        static_cast<tSonk_descriptor*>(BrMemAllocate(sizeof(tSonk_descriptor), kMem_Sonk_descriptor));
    if (descriptor == nullptr) return 0;
    // A CD entry keeps the bare word because PlayTrack reads the track number from its first
    // character.
    std::string name = type == kSonk_type_cd ? word : std::string(sample_prefix) + word;
    descriptor->file_name = static_cast<char*>(BrMemAllocate(name.size() + 1, kMem_Sonk_scan_name));
    if (descriptor->file_name == nullptr) {
        BrMemFree(descriptor);
        return 0;
    }
    std::memcpy(descriptor->file_name, name.c_str(), name.size() + 1);
    // The fields next, header and buffer are not assigned here: the code relies on BrMemAllocate
    // returning zeroed memory, as BRender's does.
    descriptor->id = static_cast<uint32_t>(id);
    descriptor->type = type;
    descriptor->flags = flags;
    descriptor->priority = priority;
    descriptor->repeats = repeats;
    descriptor->volume_min = volume_min;
    descriptor->volume_max = volume_max;
    descriptor->pitch_min = pitch_min;
    descriptor->pitch_max = pitch_max;
    descriptor->speed_min = speed_min;
    descriptor->speed_max = speed_max;
    descriptor->reversed = reversed;
    descriptor->alias = alias;
    Append(descriptor);
    // An aliased entry is not loaded with the bank, since SonkFindDescriptor goes past it to the
    // entry it points to.
    if ((flags & kSonk_flag_load_with_bank) && alias == -1 && type == kSonk_type_sample &&
        SonkLoadDescriptorSample(descriptor, Place(scanner, word_line).c_str()) != 0) {
        std::printf("\nSound bank file: couldn't load '%s'\n", descriptor->file_name);
        // The descriptor is already in the list, so it must be unlinked before it is freed. The 0
        // returned afterwards also ends the reading of the bank.
        Unlink(descriptor);
        FreeDescriptor(descriptor);
        return 0;
    }
    return 1;
}

void SonkFreeDescriptors() {
    if (gSonk.sentinel == nullptr) return;
    tSonk_descriptor* descriptor = gSonk.sentinel->next;
    while (descriptor != nullptr) {
        // Read before the free, as the link lies in the block that goes away.
        tSonk_descriptor* next = descriptor->next;
        FreeDescriptor(descriptor);
        descriptor = next;
    }
    BrMemFree(gSonk.sentinel);
    gSonk.sentinel = nullptr;
    gSonk.last_descriptor = nullptr;
}

tSonk_descriptor* SonkFindDescriptor(int id) {
    tSonk_descriptor* descriptor = FirstWithId(id);
    // An alias chain longer than the bank leads back to itself: unknown.
    int hops_left = DescriptorCount();
    // A chain without a loop needs fewer hops than there are descriptors. In a bank of 3 where 10
    // points to 20 and 20 back to 10, three hops are made and the fourth test returns null. An
    // alias to an id that does not exist gives null too.
    while (descriptor != nullptr && descriptor->alias != -1) {
        if (hops_left-- <= 0) return nullptr;
        descriptor = FirstWithId(descriptor->alias);
    }
    return descriptor;
}

// ---------------------------------------------------------------- the sample cache

std::string SonkSamplePath(const char* stored_name) {
    // The variant folder replaces the stored folder entirely: with variant V, A\B\C.WAV becomes
    // V\C.WAV.
    if (!gSonk.variant_folder.empty()) return gSonk.variant_folder + "\\" + BaseName(stored_name);
    return stored_name;
}

int SonkLoadDescriptorSample(tSonk_descriptor* descriptor, const char* where) {
    // A set header marks a loaded sample, so a repeated load costs nothing. Types that have no
    // sample to load also count as success.
    if (descriptor->type != kSonk_type_sample || descriptor->header != nullptr) return 0;
    tSonk_sound_header* header =
        static_cast<tSonk_sound_header*>(BrMemAllocate(sizeof(tSonk_sound_header), kMem_Sonk_sound_header));
    if (header == nullptr) return SonkFail(kSonk_error_memory);
    // Cleared first, so the message below cannot carry the reason of an earlier failure.
    gSonk.sample_refusal.clear();
    int buffer = SonkLoadWaveFile(descriptor->file_name, header);
    if (buffer == 0) {
        BrMemFree(header);
        int error = gSonk.error != 0 ? gSonk.error : kSonk_error_file;
        // A lack of memory is returned to the caller without the failure message; the other errors
        // are reported with the file, the reason and the place in the bank, as far as these are
        // known.
        if (error != kSonk_error_memory) {
            std::string text = descriptor->file_name;
            if (!gSonk.sample_refusal.empty()) text += ": " + gSonk.sample_refusal;
            if (where != nullptr && *where != '\0') text += std::string(" (") + where + ")";
            BrFailure("Could not load sample:%s", text.c_str());
        }
        return error;
    }
    // The new buffer holds the samples in file order, so the mark starts again at 0, whatever the
    // bank's line gave.
    descriptor->reversed = 0;
    // Header and buffer are stored only once both exist, so a sample with a header also has a
    // buffer.
    descriptor->header = header;
    descriptor->buffer = buffer;
    return 0;
}

int SonkLoadSample(int id) {
    if (!gSound_enabled) return 0;
    tSonk_descriptor* descriptor = SonkFindDescriptor(id);
    if (descriptor == nullptr) return SonkFail(kSonk_error_unknown_id);
    return SonkFail(SonkLoadDescriptorSample(descriptor));
}

int SonkReleaseSample(int id) {
    if (!gSound_enabled) return 0;
    tSonk_descriptor* descriptor = SonkFindDescriptor(id);
    if (descriptor == nullptr) return SonkFail(kSonk_error_unknown_id);
    ReleaseDescriptorSample(descriptor);
    return 0;
}

// Null covers sound being off, an unknown id and a sample that is not loaded. The descriptor still
// owns the header, and releasing the sample frees it.
tSonk_sound_header* SonkGetSoundHeader(int id) {
    if (!gSound_enabled) return nullptr;
    tSonk_descriptor* descriptor = SonkFindDescriptor(id);
    return descriptor != nullptr ? descriptor->header : nullptr;
}

// The three outputs are written only on success; after a 0 they hold what they held before.
int SonkParseWave(const void* image, size_t size, tHost_audio_format* format, const uint8_t** data, size_t* data_size) {
    tHost_wave wave;
    if (!HostAudioParseWave(image, size, &wave)) return 0;
    *format = wave.format;
    *data = wave.data;
    *data_size = wave.bytes;
    return 1;
}

// Returns the new buffer, or 0 with the reason in sample_refusal, except when memory ran out. The
// header stays the caller's, who frees it on failure.
int SonkLoadWaveFile(const char* file_name, tSonk_sound_header* header) {
    std::string path = SonkSamplePath(file_name);
    size_t size = 0;
    int error = 0;
    char* image = ReadWholeFile(OpenSoundFile(file_name, path.c_str()), kLargest_wave,
                                kMem_Sonk_Windows_95_load_WAV_file, &size, &error);
    if (image == nullptr) {
        if (error != kSonk_error_memory) gSonk.sample_refusal = "missing, empty or unreadable";
        SonkFail(error);
        return 0;
    }
    tHost_audio_format format;
    const uint8_t* data = nullptr;
    size_t data_size = 0;
    int buffer = 0;
    tHost_wave wave;
    if (!HostAudioParseWave(image, size, &wave)) {
        DebugPrintf("ERROR: .WAV file '%s' is crap", file_name);
        gSonk.sample_refusal = wave.refusal;
    } else {
        format = wave.format;
        data = wave.data;
        data_size = wave.bytes;
        // For 16-bit stereo this is 2 x 16 / 8 = 4 bytes, which at 22050 Hz makes 88200 bytes per
        // second.
        int frame_bytes = format.channels * format.bits / 8;
        header->data_size = static_cast<uint32_t>(data_size);
        header->sample_rate = format.rate;
        header->bytes_per_second = format.rate * frame_bytes;
        header->channels = format.channels;
        header->frame_bytes = frame_bytes;
        header->bits = format.bits;
        buffer = SonkCreateBuffer(&format, data, data_size);
        if (buffer == 0) gSonk.sample_refusal = "the mixer refused its samples";
    }
    // Must come after SonkCreateBuffer, as the parsed data may point into this image.
    BrMemFree(image);
    if (buffer == 0) SonkFail(kSonk_error_file);
    return buffer;
}

// ---------------------------------------------------------------- lists of ids

int SonkLoadSampleList(const int* ids) {
    // Id 0 ends the list and a null list counts as empty. Single results are dropped, so an id
    // that fails does not keep the later ones from loading.
    for (; ids != nullptr && *ids != 0; ids++) SonkLoadSample(*ids);
    return 0;
}

int SonkReleaseSampleList(const int* ids) {
    for (; ids != nullptr && *ids != 0; ids++) SonkReleaseSample(*ids);
    return 0;
}

// Ids in both lists are left alone and stay loaded: going from 1, 2, 3 to 2, 3, 4 releases 1 and
// loads 4.
int SonkSwapSampleLists(const int* old_ids, const int* new_ids) {
    auto holds = [](const int* ids, int id) {
        for (; ids != nullptr && *ids != 0; ids++)
            if (*ids == id) return true;
        return false;
    };
    // Releasing comes first, so that samples no longer needed do not take up memory while the new
    // ones load.
    for (const int* id = old_ids; id != nullptr && *id != 0; id++)
        if (!holds(new_ids, *id)) SonkReleaseSample(*id);
    for (const int* id = new_ids; id != nullptr && *id != 0; id++)
        if (!holds(old_ids, *id)) SonkLoadSample(*id);
    return 0;
}
