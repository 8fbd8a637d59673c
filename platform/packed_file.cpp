// The packed-file layer: archives held in memory and the stream operations
// that serve their entries or fall through to the C library.
#include "platform/packed_file.h"

#include <cstring>
#include <string>

#include "host/host.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/utility.h"

// Serves reads of named entries out of archives held whole in memory, and passes other files to
// the C library behind the same handle type. Loading fills an archive slot and works out where
// each entry lies; opening a path searches the slots first and takes an entry record on a match,
// or else opens the disk file. The stream functions tell the two apart by the handle's value, and
// the binary readers and writers are built on them. The archive mode is kept on a stack of its
// own, and the path lookup does not consult it.
int gPacked_data_mode = 0;
int gArchive_stack_depth = 0;

namespace {

const int kError_write_to_packed_file = 182;

// A loaded archive. The slot owns image and data_offsets, and open entries point straight into
// image, so it must not move or be freed without DetachEntries. An archive with no entries has an
// image but null data_offsets.
struct tArchive_slot {
    uint8_t* image;  // null: free slot
    uint32_t image_size;
    int32_t entry_count;
    uint32_t* data_offsets;  // where each entry's data begins in the image
    uint32_t generation;     // changes on every load, for walks that call out
    // The name as given to the load, without the ".TWT" ending; paths are matched against it as if
    // it were a folder.
    char name[kArchive_name_capacity];
};

// An open entry. The cursor is kept as an offset into the entry; a byte
// pushed back with a value other than the entry's own is held here, never
// written into the shared image.
struct tPacked_file {
    // Borrowed from the archive image, never freed through the entry; null once the archive has
    // been unloaded.
    const uint8_t* start;
    uint32_t size;
    // Stays within 0 to size; at size the entry is at its end.
    uint32_t position;
    int32_t status;
    int pushed_back;  // -1 none, else the byte at position
    int in_use;
    // For the note of the file read: its path and its lines up to counted.
    std::string path;
    // True when the open mode had no 'b'; lines are counted for such entries alone.
    bool text;
    // The number of bytes already looked at for line counting, so that reading on does not scan
    // them again.
    uint32_t counted;
    int line;
    // True when the next byte begins a line. The line number goes up at that byte, not at the '\n'
    // before it.
    bool at_line_start;
};

tArchive_slot gArchive_slots[kArchive_slot_count];
tPacked_file gPacked_files[kPacked_file_count];
uint32_t gNext_generation = 1;

// One cell per open archive and one above them for SuspendArchiveMode.
int gArchive_mode_stack[kArchive_slot_count + 1];

// Built byte by byte, so it needs neither an aligned address nor a little-endian machine.
uint32_t ReadLE32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

void WriteLE32(uint8_t* p, uint32_t value) {
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
    p[2] = (uint8_t)(value >> 16);
    p[3] = (uint8_t)(value >> 24);
}

const uint8_t* EntryRecord(const tArchive_slot* slot, int index) {
    return slot->image + kArchive_header_size + (size_t)kArchive_entry_size * (size_t)index;
}

// The name follows the 4-byte size. It can be used as a C string because LayOutDirectory refuses a
// record whose name field has no terminating zero.
const char* EntryName(const tArchive_slot* slot, int index) { return (const char*)(EntryRecord(slot, index) + 4); }

int32_t EntrySize(const tArchive_slot* slot, int index) { return (int32_t)ReadLE32(EntryRecord(slot, index)); }

// Entries still open on an image that goes away read as empty from then on
// instead of reading freed memory; they are closed as usual.
void DetachEntries(const tArchive_slot* slot) {
    uintptr_t begin = (uintptr_t)slot->image;
    uintptr_t end = begin + slot->image_size;
    for (tPacked_file& entry : gPacked_files) {
        uintptr_t start = (uintptr_t)entry.start;
        // The end is included because an empty last entry starts exactly there: in a 200-byte
        // image at 1000 it would start at 1200. The record stays in use, so its handle can still
        // be closed.
        if (entry.in_use && entry.start != nullptr && start >= begin && start <= end) {
            entry.start = nullptr;
            entry.size = 0;
            entry.position = 0;
            entry.pushed_back = -1;
        }
    }
}

// Also clears a half-filled slot, as after a failed load, and does no harm to an empty one.
// Entries are detached while image and image_size still describe the block, since that range is
// how they are found.
void FreeSlot(tArchive_slot* slot) {
    if (slot->image != nullptr) {
        DetachEntries(slot);
        MemFree(slot->image);
    }
    if (slot->data_offsets != nullptr) {
        MemFree(slot->data_offsets);
    }
    slot->image = nullptr;
    slot->data_offsets = nullptr;
    slot->image_size = 0;
    slot->entry_count = 0;
    slot->name[0] = 0;
}

// Checks the directory against the image and works out where each entry's
// data lies. 1 when every entry lies wholly inside the image.
int LayOutDirectory(tArchive_slot* slot) {
    // A negative count is taken as an empty archive. The count is widened to 64 bits so that the
    // directory size below cannot wrap and slip past the check.
    int32_t stated_count = (int32_t)ReadLE32(slot->image + 4);
    uint64_t count = stated_count > 0 ? (uint64_t)stated_count : 0;
    uint64_t data_start = kArchive_header_size + kArchive_entry_size * count;
    // The header and whole directory must fit before any record is read.
    if (data_start > slot->image_size) {
        return 0;
    }
    slot->entry_count = (int32_t)count;
    if (count == 0) {
        return 1;
    }
    slot->data_offsets = (uint32_t*)MemAllocate((uint32_t)(count * sizeof(uint32_t)), kMem_packed_file);
    if (slot->data_offsets == nullptr) {
        return 0;
    }
    uint64_t offset = data_start;
    for (uint64_t k = 0; k < count; k++) {
        const uint8_t* record = EntryRecord(slot, (int)k);
        int32_t size = (int32_t)ReadLE32(record);
        // Without a zero inside the field, later name comparisons would run on into the next
        // record.
        if (size < 0 || std::memchr(record + 4, 0, kArchive_entry_name_capacity) == nullptr) {
            return 0;
        }
        // The check uses the unpadded size, so the last entry may end the image without padding.
        // It also proves that the offset fits in 32 bits.
        if (offset + (uint64_t)size > slot->image_size) {
            return 0;
        }
        slot->data_offsets[k] = (uint32_t)offset;
        // Data is laid out in steps of 4 bytes: an entry of 5 bytes takes up 8, while one of 8
        // takes up just 8.
        offset += ((uint64_t)size + 3) & ~(uint64_t)3;
    }
    return 1;
}

// Handle n stands for record n - 1. Zero, a stream's handle and the number of a closed record give
// null; a closed record's number becomes valid again when the record is reused.
tPacked_file* EntryOf(tFile_handle file) {
    if (file >= 1 && file <= kPacked_file_count && gPacked_files[file - 1].in_use) {
        return &gPacked_files[file - 1];
    }
    return nullptr;
}

// Handles above the record count are FILE pointers cast to a number. This relies on no stream
// lying at so low an address. A closed entry's number gives null here too, so the callers end in
// their failure result.
FILE* StreamOf(tFile_handle file) { return file > kPacked_file_count ? (FILE*)file : nullptr; }

// The cursor must be before the end. A pushed-back byte stands in for the entry's own byte at that
// position, so the position goes up by one either way.
int TakeByte(tPacked_file* entry) {
    int c;
    if (entry->pushed_back >= 0) {
        c = entry->pushed_back;
        entry->pushed_back = -1;
    } else {
        c = entry->start[entry->position];
    }
    entry->position++;
    return c;
}

// Any move drops the pushed-back byte, since it belongs to the old position.
void MoveTo(tPacked_file* entry, uint32_t position) {
    entry->position = position;
    entry->pushed_back = -1;
}

// Notes an entry as the file read, at the line its cursor stands on.
void NoteEntryRead(tPacked_file* entry) {
    // The cursor has gone back, by a seek, a rewind or a pushed-back byte, so the lines are
    // counted again from the start.
    if (entry->counted > entry->position) {
        entry->counted = 0;
        entry->line = 0;
        entry->at_line_start = true;
    }
    for (; entry->text && entry->counted < entry->position && entry->counted < entry->size; entry->counted++) {
        if (entry->at_line_start) {
            entry->line++;
        }
        entry->at_line_start = entry->start[entry->counted] == '\n';
    }
    // The record's address identifies the reader; PackedFile_Close reports the same address as
    // gone.
    HostNoteFileRead(entry, entry->path.c_str(), entry->line);
}

// Takes the first free record and returns its number plus one, which leaves 0 to mean that all
// records are taken.
int AllocateEntryRecord(const uint8_t* start, uint32_t size, const char* path, const char* mode) {
    for (int i = 0; i < kPacked_file_count; i++) {
        tPacked_file* entry = &gPacked_files[i];
        if (!entry->in_use) {
            entry->start = start;
            entry->size = size;
            entry->position = 0;
            entry->status = 0;
            entry->pushed_back = -1;
            entry->in_use = 1;
            entry->path = path;
            entry->text = std::strchr(mode, 'b') == nullptr;
            entry->counted = 0;
            entry->line = 0;
            entry->at_line_start = true;
            NoteEntryRead(entry);
            return i + 1;
        }
    }
    return 0;
}

// The disk side of ForEveryFileWithArg: bare names, the folder made the
// current directory, ".lnk" endings removed, stopping at a non-zero result.
int WalkDiskFolderWithArg(const char* dir, int (*fn)(const char* path, void* arg), void* arg) {
    char previous[1024];
    // The current directory is shared by the whole process, so it is remembered first; if that
    // fails, nothing is changed and no file is visited.
    if (HostGetCurrentDirectory(previous, sizeof(previous)) == 0) {
        return 0;
    }
    if (!HostSetCurrentDirectory(dir)) {
        return 0;
    }
    int result = 0;
    tHost_find_data data;
    tHost_find* find = HostFindFirst("*.???", &data);
    if (find != nullptr) {
        do {
            if (data.attributes != kHost_attr_invalid && (data.attributes & kHost_attr_directory)) {
                // In a do-while loop this goes to the condition, so the search still moves on to
                // the next file.
                continue;
            }
            char name[sizeof(data.name)];
            // The ending is cut off in a copy, so the data that HostFindNext works with is left
            // alone.
            std::memcpy(name, data.name, sizeof(name));
            name[sizeof(name) - 1] = 0;
            size_t length = std::strlen(name);
            // "RACE.TXT.LNK" is passed on as "RACE.TXT"; the case of the ending does not matter.
            if (length >= 4 && CompareNoCase(name + length - 4, ".lnk") == 0) {
                name[length - 4] = 0;
            }
            result = fn(name, arg);
        } while (result == 0 && HostFindNext(find, &data));
        HostFindClose(find);
    }
    // Reached also when no file was found, or when the callback stopped the walk.
    HostSetCurrentDirectory(previous);
    return result;
}

// Calls fn for every entry of the archive slot named dir; 0 when none is.
template <typename Call>
int WalkArchive(const char* dir, Call call) {
    for (int s = 0; s < kArchive_slot_count; s++) {
        tArchive_slot* slot = &gArchive_slots[s];
        if (slot->image == nullptr || CompareNoCase(slot->name, dir) != 0) {
            continue;
        }
        // The callback may unload this archive and load another into the same slot. The image
        // would then be non-null again, and the changed generation alone shows that the entries
        // are not the ones being walked.
        uint32_t generation = slot->generation;
        for (int k = 0; k < slot->entry_count; k++) {
            char path[kPath_capacity];
            JoinPath(path, dir, EntryName(slot, k));
            call(path);
            if (slot->image == nullptr || slot->generation != generation) {
                break;  // the callback unloaded the archive
            }
        }
        // An archive without entries also counts as found, so the callers do not go on to the disk
        // folder.
        return 1;
    }
    return 0;
}

}  // namespace

// The entry records are cleared before the slots, so FreeSlot has no open entry left to detach.
// Streams opened on disk are not closed, and the archive mode keeps its value.
void PackedFile_Init() {
    for (int i = 0; i < kPacked_file_count; i++) {
        gPacked_files[i] = tPacked_file{};
    }
    for (int s = 0; s < kArchive_slot_count; s++) {
        FreeSlot(&gArchive_slots[s]);
    }
    gArchive_stack_depth = 0;
}

// Returns the slot number, or -1 with the slot left free on any failure. Loading a name that is
// already loaded takes a second slot.
int PackedFile_LoadArchive(const char* name) {
    if (name == nullptr) {
        return -1;
    }
    size_t name_length = std::strlen(name);
    if (name_length >= kArchive_name_capacity) {
        return -1;
    }
    char path[kArchive_name_capacity + 8];
    std::memcpy(path, name, name_length);
    // Five bytes, so that the terminator is copied along with the ending.
    std::memcpy(path + name_length, ".TWT", 5);

    FILE* file = HostFopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    int s = 0;
    while (s < kArchive_slot_count && gArchive_slots[s].image != nullptr) {
        s++;
    }
    if (s == kArchive_slot_count) {
        std::fclose(file);
        return -1;
    }
    tArchive_slot* slot = &gArchive_slots[s];

    // The stated size must not exceed the real one: a shorter file is a
    // truncated archive.
    long real_size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        real_size = std::ftell(file);
    }
    std::rewind(file);
    uint8_t header[kArchive_header_size];
    // The size is checked before the read, so a file too short for a header is refused without
    // reading it. The upper limit is what the 32-bit size field can express.
    if (real_size < kArchive_header_size || (uint64_t)real_size > 0xFFFFFFFFull ||
        std::fread(header, 1, sizeof(header), file) != sizeof(header)) {
        std::fclose(file);
        return -1;
    }
    uint32_t stated_size = ReadLE32(header);
    // Bytes in the file after the stated size are allowed and are not loaded.
    if (stated_size < kArchive_header_size || stated_size > (uint64_t)real_size) {
        std::fclose(file);
        return -1;
    }
    // The header is read again as part of the image, so offsets in the image equal offsets in the
    // file.
    std::rewind(file);
    slot->image = (uint8_t*)MemAllocate(stated_size, kMem_packed_file);
    slot->image_size = stated_size;
    slot->data_offsets = nullptr;
    int ok = slot->image != nullptr && std::fread(slot->image, 1, stated_size, file) == stated_size;
    std::fclose(file);
    // The short-circuit keeps LayOutDirectory from touching an image that is null or partly read.
    // FreeSlot then gives back whatever was allocated.
    if (!ok || !LayOutDirectory(slot)) {
        FreeSlot(slot);
        return -1;
    }
    std::memcpy(slot->name, name, name_length + 1);
    slot->generation = gNext_generation++;
    return s;
}

// Frees the slot without touching the mode stack; an archive opened through PackedFile_OpenArchive
// is closed with PackedFile_CloseArchive to get the earlier mode back.
void PackedFile_UnloadArchive(int slot) {
    if (slot >= 0 && slot < kArchive_slot_count) {
        FreeSlot(&gArchive_slots[slot]);
    }
}

// Loads the archive, remembers the present mode and switches to mode 1. A failed load changes
// neither the mode nor the stack.
int PackedFile_OpenArchive(const char* name) {
    int slot = PackedFile_LoadArchive(name);
    if (slot >= 0) {
        if (gArchive_stack_depth < kArchive_slot_count) {
            gArchive_mode_stack[gArchive_stack_depth] = gPacked_data_mode;
            gArchive_stack_depth++;
        }
        gPacked_data_mode = 1;
    }
    return slot;
}

// The mode restored is the one on top of the stack, whichever slot is named, so archives should be
// closed in reverse order of opening. From mode 0, opening A and B stores 0 and 1; closing B gives
// 1 and closing A gives 0. A failed open's -1 can be passed and does nothing.
void PackedFile_CloseArchive(int slot) {
    if (slot < 0) {
        return;
    }
    if (gArchive_stack_depth > 0) {
        gArchive_stack_depth--;
        gPacked_data_mode = gArchive_mode_stack[gArchive_stack_depth];
    }
    PackedFile_UnloadArchive(slot);
}

// Goes back to the mode from before the newest open and keeps the present one in the cell above
// the stack's top, without raising the depth. With 0 stored and mode 1 set, suspending gives 0 and
// resuming gives 1. Another open or suspend before the resume overwrites that cell.
void PackedFile_SuspendArchiveMode() {
    if (gArchive_stack_depth != 0) {
        gArchive_mode_stack[gArchive_stack_depth] = gPacked_data_mode;
        gPacked_data_mode = gArchive_mode_stack[gArchive_stack_depth - 1];
    }
}

void PackedFile_ResumeArchiveMode() {
    if (gArchive_stack_depth != 0) {
        gPacked_data_mode = gArchive_mode_stack[gArchive_stack_depth];
    }
}

// A loaded archive of that name takes the place of the disk folder; the two are not merged.
void PackedFile_ForEveryFile(const char* dir, void (*fn)(const char* path)) {
    if (dir == nullptr || fn == nullptr) {
        return;
    }
    if (!WalkArchive(dir, [fn](const char* path) { fn(path); })) {
        PDWalkDirectory(dir, fn);
    }
}

// The callback's result matters for a disk folder alone: there a non-zero one ends the walk and is
// returned. For an archive the results are ignored and 0 is returned. Archive entries also arrive
// with the folder in front, disk files as bare names.
int PackedFile_ForEveryFileWithArg(const char* dir, int (*fn)(const char* path, void* arg), void* arg) {
    if (dir == nullptr || fn == nullptr) {
        return 0;
    }
    if (WalkArchive(dir, [fn, arg](const char* path) { fn(path, arg); })) {
        return 0;
    }
    return WalkDiskFolderWithArg(dir, fn, arg);
}

tFile_handle PackedFile_Open(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        return 0;
    }
    size_t path_length = std::strlen(path);
    for (int s = 0; s < kArchive_slot_count; s++) {
        const tArchive_slot* slot = &gArchive_slots[s];
        if (slot->image == nullptr) {
            continue;
        }
        size_t name_length = std::strlen(slot->name);
        // The archive part of the path must match in case, while the entry name below need not.
        // The length test guarantees at least one character after the archive name.
        if (path_length <= name_length || std::strncmp(path, slot->name, name_length) != 0) {
            continue;
        }
        // Steps over the separator, whichever character it is: with an archive "CARS", the path
        // "CARS/A.TXT" leaves "A.TXT".
        const char* rest = path + name_length + 1;
        for (int k = 0; k < slot->entry_count; k++) {
            if (CompareNoCase(rest, EntryName(slot, k)) == 0) {
                // The lowest slot holding the entry wins. When all records are taken this returns
                // 0 and the disk is not tried. The mode decides just whether lines are counted, so
                // a write mode still opens the entry for reading.
                return AllocateEntryRecord(slot->image + slot->data_offsets[k], (uint32_t)EntrySize(slot, k), path,
                                           mode);
            }
        }
    }
    // Also reached when an archive's name matched but no entry did. A failed open gives a null
    // pointer and so handle 0.
    return (tFile_handle)HostFopen(path, mode);
}

int PackedFile_Close(tFile_handle file) {
    ForgetWholeFile(file);
    if (tPacked_file* entry = EntryOf(file)) {
        // Reported before the record is cleared, because the next open may reuse the same address
        // for another file. Opening sets every field again, including pushed_back, which clearing
        // leaves at 0 and not at its "none" value of -1.
        HostNoteReaderGone(entry);
        *entry = tPacked_file{};
        return 0;
    }
    if (FILE* stream = StreamOf(file)) {
        return std::fclose(stream);
    }
    return EOF;
}

// Bytes come back as 0 to 255, so a byte of 0xFF is 255 and cannot be mistaken for the -1 at the
// end.
int PackedFile_GetC(tFile_handle file) {
    if (tPacked_file* entry = EntryOf(file)) {
        if (entry->position >= entry->size) {
            entry->status = -1;
            return -1;
        }
        entry->status = 0;
        int c = TakeByte(entry);
        NoteEntryRead(entry);
        return c;
    }
    if (FILE* stream = StreamOf(file)) {
        return std::fgetc(stream);
    }
    return -1;
}

int PackedFile_GetChar(tFile_handle file) { return PackedFile_GetC(file); }

char* PackedFile_GetS(char* buffer, int size, tFile_handle file) {
    if (buffer == nullptr || size <= 0) {
        return nullptr;
    }
    if (tPacked_file* entry = EntryOf(file)) {
        if (entry->position >= entry->size) {
            // At the end of an entry the buffer is made an empty string, where fgets would leave
            // it unchanged.
            buffer[0] = 0;
            entry->status = -1;
            return nullptr;
        }
        int copied = 0;
        // Keeps one place for the terminator and keeps the '\n'. With size 4, "abcdef" is returned
        // as "abc" and then "def".
        while (copied < size - 1 && entry->position < entry->size) {
            int c = TakeByte(entry);
            buffer[copied++] = (char)c;
            if (c == '\n') {
                break;
            }
        }
        buffer[copied] = 0;
        entry->status = 0;
        NoteEntryRead(entry);
        return buffer;
    }
    if (FILE* stream = StreamOf(file)) {
        return std::fgets(buffer, size, stream);
    }
    buffer[0] = 0;
    return nullptr;
}

int PackedFile_UngetC(int c, tFile_handle file) {
    if (tPacked_file* entry = EntryOf(file)) {
        // While a pushed-back byte is held no further one is taken.
        if (entry->position == 0 || c == -1 || entry->pushed_back >= 0) {
            entry->status = -1;
            return -1;
        }
        uint8_t byte = (uint8_t)c;
        entry->position--;
        // A byte equal to the entry's own needs just the step back; a different one is held. After
        // 'a' of "abc" is read, pushing back 'x' makes the next reads give 'x' and then 'b'.
        if (byte != entry->start[entry->position]) {
            entry->pushed_back = byte;
        }
        entry->status = 0;
        return byte;
    }
    if (FILE* stream = StreamOf(file)) {
        return std::ungetc(c, stream);
    }
    return -1;
}

size_t PackedFile_Read(void* buffer, size_t size, size_t count, tFile_handle file) {
    if (tPacked_file* entry = EntryOf(file)) {
        uint64_t remaining = entry->size - entry->position;
        size_t elements = count;
        uint64_t bytes;
        // Dividing avoids a product of size and count that could overflow. With 10 bytes left, 3
        // elements of 4 bytes become 2 elements and 8 bytes. For size 0 nothing is copied and
        // count is returned.
        if (size != 0 && count > remaining / size) {
            elements = (size_t)(remaining / size);
            bytes = (uint64_t)elements * size;
        } else {
            bytes = (uint64_t)size * count;
        }
        uint8_t* out = (uint8_t*)buffer;
        // The held byte goes out first and moves the cursor by one, so bytes then counts just the
        // rest to copy and to add to the position.
        if (bytes > 0 && entry->pushed_back >= 0) {
            *out++ = (uint8_t)TakeByte(entry);
            bytes--;
        }
        if (bytes > 0) {
            std::memcpy(out, entry->start + entry->position, (size_t)bytes);
        }
        // A short read uses up the odd bytes as well: in the example above the cursor goes to 10,
        // not 8, and the last 2 bytes are not delivered.
        if (elements < count) {
            MoveTo(entry, entry->size);
        } else {
            entry->position += (uint32_t)bytes;
        }
        // A short read is not recorded as an error; the caller sees it from the returned count.
        entry->status = 0;
        NoteEntryRead(entry);
        return elements;
    }
    if (FILE* stream = StreamOf(file)) {
        return std::fread(buffer, size, count, stream);
    }
    return 0;
}

size_t PackedFile_Write(const void* buffer, size_t size, size_t count, tFile_handle file) {
    // Entries are read-only, so writing to one is a fatal error. Its handle is no stream either,
    // so fwrite is not reached with it.
    if (EntryOf(file) != nullptr) {
        FatalError(kError_write_to_packed_file, "unknown");
    }
    if (FILE* stream = StreamOf(file)) {
        return std::fwrite(buffer, size, count, stream);
    }
    return 0;
}

long PackedFile_Tell(tFile_handle file) {
    if (tPacked_file* entry = EntryOf(file)) {
        entry->status = 0;
        return (long)entry->position;
    }
    if (FILE* stream = StreamOf(file)) {
        return std::ftell(stream);
    }
    return -1;
}

int PackedFile_Seek(tFile_handle file, long offset, int origin) {
    if (tPacked_file* entry = EntryOf(file)) {
        int64_t base;
        switch (origin) {
        case 0: base = 0; break;
        case 1: base = entry->position; break;
        case 2: base = entry->size; break;
        default: entry->status = -1; return -1;
        }
        // Added in 64 bits, so a large offset cannot wrap into the valid range. In an entry of 100
        // bytes, -4 from the end gives 96; 1 past the end is refused, and the cursor and any
        // pushed-back byte stay as they were.
        int64_t target = base + (int64_t)offset;
        if (target < 0 || target > (int64_t)entry->size) {
            entry->status = -1;
            return -1;
        }
        MoveTo(entry, (uint32_t)target);
        entry->status = 0;
        return 0;
    }
    if (FILE* stream = StreamOf(file)) {
        return std::fseek(stream, offset, origin);
    }
    return -1;
}

void PackedFile_Rewind(tFile_handle file) {
    if (tPacked_file* entry = EntryOf(file)) {
        MoveTo(entry, 0);
        entry->status = 0;
    } else if (FILE* stream = StreamOf(file)) {
        std::rewind(stream);
    }
}

// An entry is at its end as soon as the cursor reaches it, while feof reports the end of a stream
// after a read has failed there. A handle of neither kind counts as ended, so reading loops stop.
int PackedFile_EOF(tFile_handle file) {
    if (tPacked_file* entry = EntryOf(file)) {
        return entry->position >= entry->size;
    }
    if (FILE* stream = StreamOf(file)) {
        return std::feof(stream);
    }
    return 1;
}

int PackedFile_GetPos(tFile_handle file, tFile_position* position) {
    if (position == nullptr) {
        return -1;
    }
    if (tPacked_file* entry = EntryOf(file)) {
        position->offset = entry->position;
        entry->status = 0;
        return 0;
    }
    if (FILE* stream = StreamOf(file)) {
        // The -1 marks a stream's position; PackedFile_SetPos refuses it when it is given for an
        // entry.
        position->offset = -1;
        return std::fgetpos(stream, &position->stream);
    }
    return -1;
}

int PackedFile_SetPos(tFile_handle file, const tFile_position* position) {
    if (tPacked_file* entry = EntryOf(file)) {
        if (position == nullptr || position->offset < 0 || position->offset > (int64_t)entry->size) {
            entry->status = -1;
            return -1;
        }
        MoveTo(entry, (uint32_t)position->offset);
        entry->status = 0;
        return 0;
    }
    if (FILE* stream = StreamOf(file)) {
        return position != nullptr ? std::fsetpos(stream, &position->stream) : -1;
    }
    return -1;
}

// For an entry this is the outcome of the last operation that set it, so reading at the end also
// shows as -1 here, unlike with ferror.
int PackedFile_Error(tFile_handle file) {
    if (tPacked_file* entry = EntryOf(file)) {
        return entry->status;
    }
    if (FILE* stream = StreamOf(file)) {
        return std::ferror(stream);
    }
    return -1;
}

void PackedFile_ClearError(tFile_handle file) {
    if (tPacked_file* entry = EntryOf(file)) {
        entry->status = 0;
    } else if (FILE* stream = StreamOf(file)) {
        std::clearerr(stream);
    }
}

// ---- binary values

namespace {

// The width may be 1 to 4. The bytes start as zeros, so the unread high ones add nothing, and an
// entry with too few bytes left gives 0. The bytes 34 12 read at width 2 give 0x1234.
uint32_t ReadLittleEndian(tFile_handle file, int width) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    PackedFile_Read(bytes, (size_t)width, 1, file);
    return ReadLE32(bytes);
}

// Writes the low bytes of the value, lowest first, so callers with a narrow type can pass it
// widened.
void WriteLittleEndian(tFile_handle file, uint32_t value, int width) {
    uint8_t bytes[4];
    WriteLE32(bytes, value);
    PackedFile_Write(bytes, (size_t)width, 1, file);
}

}  // namespace

uint32_t FileReadU32(tFile_handle file) { return ReadLittleEndian(file, 4); }
int32_t FileReadS32(tFile_handle file) { return (int32_t)ReadLittleEndian(file, 4); }
uint16_t FileReadU16(tFile_handle file) { return (uint16_t)ReadLittleEndian(file, 2); }
// Narrowed to 16 bits before it counts as signed: the bytes FE FF give 0xFFFE, which is -2.
int16_t FileReadS16(tFile_handle file) { return (int16_t)ReadLittleEndian(file, 2); }
uint8_t FileReadU8(tFile_handle file) { return (uint8_t)ReadLittleEndian(file, 1); }
int8_t FileReadS8(tFile_handle file) { return (int8_t)ReadLittleEndian(file, 1); }

float FileReadFloat(tFile_handle file) {
    uint32_t bits = ReadLittleEndian(file, 4);
    float value;
    // Copies the bits as they are; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void FileWriteU32(tFile_handle file, uint32_t value) { WriteLittleEndian(file, value, 4); }
void FileWriteS32(tFile_handle file, int32_t value) { WriteLittleEndian(file, (uint32_t)value, 4); }
void FileWriteU16(tFile_handle file, uint16_t value) { WriteLittleEndian(file, value, 2); }
void FileWriteS16(tFile_handle file, int16_t value) { WriteLittleEndian(file, (uint16_t)value, 2); }
void FileWriteU8(tFile_handle file, uint8_t value) { WriteLittleEndian(file, value, 1); }
void FileWriteS8(tFile_handle file, int8_t value) { WriteLittleEndian(file, (uint8_t)value, 1); }

// Moves relative to the cursor, so a negative count goes back. Skipping past the end of an entry
// fails and moves nothing.
int FileSkipBytes(tFile_handle file, long count) { return PackedFile_Seek(file, count, 1); }

// ---- flic memory cursor

uint32_t FlicMemoryCursorReadU32(uint8_t** cursor) {
    // The cursor carries no end, so the caller must know that 4 bytes are left; the same holds for
    // the other cursor readers with their widths.
    uint32_t value = ReadLE32(*cursor);
    *cursor += 4;
    return value;
}

int32_t FlicMemoryCursorReadS32(uint8_t** cursor) { return (int32_t)FlicMemoryCursorReadU32(cursor); }

uint16_t FlicMemoryCursorReadU16(uint8_t** cursor) {
    uint16_t value = (uint16_t)((*cursor)[0] | ((*cursor)[1] << 8));
    *cursor += 2;
    return value;
}

int16_t FlicMemoryCursorReadS16(uint8_t** cursor) { return (int16_t)FlicMemoryCursorReadU16(cursor); }

uint8_t FlicMemoryCursorReadU8(uint8_t** cursor) {
    uint8_t value = **cursor;
    *cursor += 1;
    return value;
}

int8_t FlicMemoryCursorReadS8(uint8_t** cursor) { return (int8_t)FlicMemoryCursorReadU8(cursor); }

void FlicMemoryCursorSkip(uint8_t** cursor, int count) { *cursor += count; }

// ---- archive writing and listing

int PackedFile_WriteArchive(const char* path, const tPacked_archive_source* entries, int count) {
    if (path == nullptr || count < 0 || (count > 0 && entries == nullptr)) {
        return 0;
    }
    // The total is worked out and all entries are checked before the file is opened, so a bad list
    // leaves an existing file untouched. It must match what LayOutDirectory expects: header,
    // directory, then data padded to 4 bytes.
    uint64_t total = kArchive_header_size + (uint64_t)kArchive_entry_size * (uint64_t)count;
    for (int k = 0; k < count; k++) {
        const tPacked_archive_source* e = &entries[k];
        if (e->name == nullptr || e->size < 0 || (e->size > 0 && e->data == nullptr)) {
            return 0;
        }
        size_t length = std::strlen(e->name);
        if (length == 0 || length >= kArchive_entry_name_capacity) {
            return 0;
        }
        total += ((uint64_t)e->size + 3) & ~(uint64_t)3;
    }
    // The total goes into a 32-bit field of the header.
    if (total > 0xFFFFFFFFull) {
        return 0;
    }
    FILE* file = HostFopen(path, "wb");
    if (file == nullptr) {
        return 0;
    }
    int ok = 1;
    uint8_t header[kArchive_header_size];
    WriteLE32(header, (uint32_t)total);
    WriteLE32(header + 4, (uint32_t)count);
    ok &= std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
    for (int k = 0; k < count && ok; k++) {
        // The zeros supply the name's terminator, for which the length check above left room.
        uint8_t record[kArchive_entry_size] = {};
        WriteLE32(record, (uint32_t)entries[k].size);
        std::memcpy(record + 4, entries[k].name, std::strlen(entries[k].name));
        ok &= std::fwrite(record, 1, sizeof(record), file) == sizeof(record);
    }
    static const uint8_t kPadding[4] = {0, 0, 0, 0};
    for (int k = 0; k < count && ok; k++) {
        size_t size = (size_t)entries[k].size;
        if (size > 0) {
            ok &= std::fwrite(entries[k].data, 1, size, file) == size;
        }
        // A size of 5 needs 3 bytes of padding, a size of 8 none.
        size_t padding = ((size + 3) & ~(size_t)3) - size;
        if (padding > 0) {
            ok &= std::fwrite(kPadding, 1, padding, file) == padding;
        }
    }
    // Closing can still fail while buffered data is written out, so it counts towards the result.
    // It is done after a failed write too, which leaves a partial file behind.
    ok &= std::fclose(file) == 0;
    return ok;
}

int PackedFile_ArchiveEntryCount(int slot) {
    if (slot < 0 || slot >= kArchive_slot_count || gArchive_slots[slot].image == nullptr) {
        return 0;
    }
    return gArchive_slots[slot].entry_count;
}

int PackedFile_GetArchiveEntry(int slot, int index, const char** name, const uint8_t** data, int32_t* size) {
    // The count is 0 for a slot out of range or empty, so this one test covers the slot and the
    // index. On failure the outputs are not touched.
    if (index < 0 || index >= PackedFile_ArchiveEntryCount(slot)) {
        return 0;
    }
    const tArchive_slot* s = &gArchive_slots[slot];
    // Each output may be null when it is not wanted. The name and data point into the archive's
    // image and last until it is unloaded.
    if (name != nullptr) {
        *name = EntryName(s, index);
    }
    if (data != nullptr) {
        *data = s->image + s->data_offsets[index];
    }
    if (size != nullptr) {
        *size = EntrySize(s, index);
    }
    return 1;
}
