// The flic decoder: headers, frames and their sub-chunks, read through a
// bounded cursor so that no count or size in a file reaches outside the
// chunk it stands in or the flic's rectangle.
#include "platform/flic_player.h"
#include "platform/flic_internal.h"

#include <algorithm>
#include <cstring>

#include "kit/pixelmap.h"
#include "platform/byte_reader.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/palettes.h"
#include "platform/shade_tables.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

namespace {

// This state belongs to the decoder and not to one flic, so a switch set for one flic holds for
// the next until it is put back. The palette is null until first use and then holds 256 colours as
// 0xRRGGBB.
br_pixelmap* gFlic_palette;
int gPalette_changes_off;
// Decoding does not look at this switch: frames are still drawn into their destination, and
// callers ask through FlicPresentSuppressed.
int gPresent_suppressed;
// While this is on, index 0 in a flic means "leave the pixel as it is".
int gTransparency_on;
int gStreaming;

// Where one frame is drawn: the flic's rectangle of the destination, every
// write clipped to both; 16-bit destinations take the flic's own colours.
struct tTarget {
    // The pixelmap's base offset is already added in, so rows and columns count from its origin.
    uint8_t* pixels = nullptr;  // the destination's pixel (0, 0)
    int32_t row_bytes = 0;
    int pixel_size = 0;
    int x = 0, y = 0;                      // the flic in the destination
    int width = 0, height = 0;             // the flic
    // The bounds are half open and count in the flic's own columns. A flic 16 wide at x = -4 has
    // first_column 4; at x = 60 in a 64-wide destination it has end_column 4. A flic wholly
    // outside gets an empty range, and nothing is written.
    int first_column = 0, end_column = 0;  // flic columns that land inside
    int first_row = 0, end_row = 0;
    uint16_t colours[256] = {};

    // Looks up all 256 colours ahead, so that Put needs one table read a pixel. The flic's own
    // palette comes first, then the shared one left by earlier flics; with neither, the table
    // stays as it was, black in a new target. It must run again whenever a colour chunk changes
    // the palette.
    void SetColours(const tFlic* flic) {
        if (pixel_size != 2) {
            return;
        }
        const uint32_t* entries = flic->palette;
        if (!flic->has_palette) {
            if (gFlic_palette == nullptr) {
                return;
            }
            entries = static_cast<const uint32_t*>(gFlic_palette->pixels);
        }
        for (int i = 0; i < 256; i++) {
            uint32_t e = entries[i];
            colours[i] = (uint16_t)PackPixelColour(destination, (e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF, 255);
        }
    }
    br_pixelmap* destination = nullptr;

    // Fills the target from the flic's current destination, once for each frame, so the
    // destination may change between frames. On false the pixel size can still be 0; DoFlicFrame
    // then reads colour chunks but skips those that draw.
    bool Open(tFlic* flic) {
        br_pixelmap* pm = flic->destination;
        if (pm == nullptr || pm->pixels == nullptr) {
            return false;
        }
        if (pm->type == BR_PMT_INDEX_8) {
            pixel_size = 1;
        } else if (pm->type == BR_PMT_RGB_565 || pm->type == BR_PMT_RGB_555) {
            pixel_size = 2;
        } else {
            return false;
        }
        destination = pm;
        BrPixelmapDirty(pm);  // written directly: queued drawing first
        pixels = static_cast<uint8_t*>(pm->pixels) + (int64_t)pm->base_y * pm->row_bytes + pm->base_x * pixel_size;
        row_bytes = pm->row_bytes;
        x = flic->x;
        y = flic->y;
        width = flic->width;
        height = flic->height;
        first_column = x < 0 ? -x : 0;
        end_column = width < pm->width - x ? width : pm->width - x;
        first_row = y < 0 ? -y : 0;
        end_row = height < pm->height - y ? height : pm->height - y;
        SetColours(flic);
        return true;
    }
    bool RowInside(int row) const { return row >= first_row && row < end_row; }
    // Does no clipping: callers pass a row and column already held to the bounds above. The 64-bit
    // products keep the offset from overflowing.
    uint8_t* At(int row, int column) const {
        return pixels + (int64_t)(y + row) * row_bytes + (int64_t)(x + column) * pixel_size;
    }
    void Put(uint8_t* p, uint8_t value) const {
        if (pixel_size == 1) {
            *p = value;
        } else {
            uint16_t c = colours[value];
            std::memcpy(p, &c, 2);
        }
    }
    // value repeated over columns [column, column + count) of a row.
    void Repeat(int row, int column, int count, uint8_t value) const {
        // A transparent run of index 0 changes nothing, so the whole run is dropped here instead
        // of pixel by pixel.
        if (!RowInside(row) || (value == 0 && gTransparency_on)) {
            return;
        }
        int from = column > first_column ? column : first_column;
        int to = column + count < end_column ? column + count : end_column;
        if (from >= to) {
            return;
        }
        if (pixel_size == 1) {
            std::memset(At(row, from), value, (size_t)(to - from));
            return;
        }
        for (uint8_t* p = At(row, from); from < to; from++, p += 2) {
            Put(p, value);
        }
    }
    // count bytes of source over columns [column, column + count) of a row.
    void Copy(int row, int column, int count, const uint8_t* source) const {
        if (!RowInside(row)) {
            return;
        }
        int from = column > first_column ? column : first_column;
        int to = column + count < end_column ? column + count : end_column;
        if (from >= to) {
            return;
        }
        // Columns cut off on the left must use up their source bytes too. With first_column 4, a
        // copy to column 2 starts at its third byte.
        source += from - column;
        // Whole rows can be copied only when indices go out unchanged and zeros are drawn;
        // otherwise each pixel has to be looked at.
        if (pixel_size == 1 && !gTransparency_on) {
            std::memcpy(At(row, from), source, (size_t)(to - from));
            return;
        }
        for (uint8_t* p = At(row, from); from < to; from++, p += pixel_size, source++) {
            if (*source != 0 || !gTransparency_on) {
                Put(p, *source);
            }
        }
    }
};

// Only the first fault is reported. The flag stays up until StartFlic clears it, and DoFlicFrame
// returns 1 at once while it is set.
void ReportBadFlic(tFlic* flic, const char* what) {
    if (!flic->broken) {
        DebugPrintf("FLIC '%s': %s; playing stops", flic->file_name, what);
    }
    flic->broken = 1;
}

// ---- sub-chunks (each read within its own bytes)

// Colours go to the flic palette and, as they stand after passing on, to
// the flic's own.
void DecodeColours(tByte_reader* in, int shift, tFlic* flic, tTarget* target) {
    // Each packet skips some entries and then sets a run, with the index carried from packet to
    // packet: a skip of 2 and a count of 3 set entries 2 to 4, and a following skip of 1 goes on
    // at 6. A shift of 2 widens 6-bit components, so 63 becomes 252. FlicPalette also creates the
    // palette, which the direct uses of gFlic_palette below rely on.
    uint32_t* entries = static_cast<uint32_t*>(FlicPalette()->pixels);
    int packets = (int)in->U16();
    int index = 0;
    for (int p = 0; p < packets && !in->fault; p++) {
        index += (int)in->U8();
        int count = (int)in->U8();
        // The count is a single byte, so 0 stands for the full 256.
        if (count == 0) {
            count = 256;
        }
        const uint8_t* rgb = in->Bytes((uint32_t)count * 3);
        if (rgb == nullptr) {
            return;
        }
        int first = index;
        for (int i = 0; i < count; i++, index++) {
            // Entries past 255 are read, to stay in step with the data, but not stored.
            if (index < 256) {
                uint32_t r = (uint32_t)(rgb[3 * i] << shift) & 0xFF, g = (uint32_t)(rgb[3 * i + 1] << shift) & 0xFF,
                         b = (uint32_t)(rgb[3 * i + 2] << shift) & 0xFF;
                entries[index] = r << 16 | g << 8 | b;
            }
        }
        int end = index < 256 ? index : 256;
        // With palette changes off, the colours still reach the flic palette and the flic's own
        // copy; just the passing on to the screen's palette is left out.
        if (first < 256 && !gPalette_changes_off) {
            SetPaletteRange(gFlic_palette, first, end - first);
        }
        if (first < end) {
            std::memcpy(flic->palette + first, entries + first, (size_t)(end - first) * sizeof(uint32_t));
            flic->has_palette = 1;
        }
    }
    // Pixel chunks later in the same frame must already use the new colours.
    target->SetColours(flic);
}

// Counts in 16-bit words, two pixels at a time. lines counts the rows that carry packets, so rows
// passed over by a skip do not use it up.
void DecodeWordDelta(tByte_reader* in, const tTarget& t) {
    int lines = (int)in->U16();
    int row = 0;
    for (int line = 0; line < lines && !in->fault && row < t.height; line++) {
        int packets = -1;
        // Control words may stand before a row's packet count, told apart by their top two bits.
        // 0xFFFE skips 0x10000 - 0xFFFE = 2 rows. 0x80nn sets the row's last pixel to nn, which an
        // odd width needs because packets cover pairs. A word with the top bit clear is the packet
        // count and ends the loop.
        while (packets < 0 && !in->fault) {
            int word = (int)in->U16();
            if ((word & 0xC000) == 0xC000) {
                row += 0x10000 - word;  // a skip of -word lines
            } else if ((word & 0xC000) == 0x8000) {
                t.Repeat(row, t.width - 1, 1, (uint8_t)word);
            } else {
                packets = word;
            }
        }
        int column = 0;
        for (int p = 0; p < packets && !in->fault; p++) {
            column += (int)in->U8() & ~1;
            // The sign of the byte picks the form: 3 is followed by three words to copy, while
            // 0xFD, read as -3, is followed by one pair to be drawn three times over six columns.
            // A count of 0 just moves the column by its skip.
            int count = (int8_t)in->U8();
            if (count > 0) {
                const uint8_t* words = in->Bytes((uint32_t)count * 2);
                if (words != nullptr) {
                    t.Copy(row, column, count * 2, words);
                }
                column += count * 2;
            } else if (count < 0) {
                const uint8_t* pair = in->Bytes(2);
                for (int i = 0; pair != nullptr && i < -count; i++, column += 2) {
                    t.Copy(row, column, 2, pair);
                }
                if (pair == nullptr) {
                    return;
                }
            }
        }
        row++;
    }
}

// Starts at a given row and changes consecutive rows from there; an unchanged row within the range
// is stored with a packet count of 0.
void DecodeByteDelta(tByte_reader* in, const tTarget& t) {
    int row = (int)in->U16();
    int lines = (int)in->U16();
    for (int line = 0; line < lines && !in->fault && row < t.height; line++, row++) {
        int packets = (int)in->U8();
        int column = 0;
        for (int p = 0; p < packets && !in->fault; p++) {
            column += (int)in->U8();
            int count = (int8_t)in->U8();
            if (count > 0) {
                const uint8_t* bytes = in->Bytes((uint32_t)count);
                if (bytes != nullptr) {
                    t.Copy(row, column, count, bytes);
                }
                column += count;
            } else if (count < 0) {
                // The count is negative here, so it is negated for the run and subtracted to move
                // right: 0xFB is -5, which draws and passes five columns.
                t.Repeat(row, column, -count, (uint8_t)in->U8());
                column -= count;
            }
        }
    }
}

// Covers every row of the flic from the top. The signs mean the opposite of those in the delta
// chunks: negative is a stretch of bytes to copy, and zero or more is one value to repeat.
void DecodeByteRun(tByte_reader* in, const tTarget& t) {
    for (int row = 0; row < t.height && !in->fault; row++) {
        int packets = (int)in->U8();
        int column = 0;
        for (int p = 0; p < packets && !in->fault; p++) {
            int count = (int8_t)in->U8();
            if (count < 0) {
                const uint8_t* bytes = in->Bytes((uint32_t)-count);
                if (bytes != nullptr) {
                    t.Copy(row, column, -count, bytes);
                }
                column -= count;
            } else {
                uint8_t value = (uint8_t)in->U8();
                t.Repeat(row, column, count, value);
                column += count;
            }
        }
    }
}

void DecodeBlack(const tTarget& t) {
    // Black is index 0, which Repeat would drop with transparency on, so the switch is turned off
    // for the fill and then put back.
    int saved = gTransparency_on;
    gTransparency_on = 0;
    for (int row = 0; row < t.height; row++) {
        t.Repeat(row, 0, t.width, 0);
    }
    gTransparency_on = saved;
}

void DecodeLiteral(tByte_reader* in, const tTarget& t) {
    // Rows are stored whole, each as wide as the flic even where it is clipped. When the data runs
    // out, the rows already drawn stay.
    for (int row = 0; row < t.height; row++) {
        const uint8_t* bytes = in->Bytes((uint32_t)t.width);
        if (bytes == nullptr) {
            return;
        }
        t.Copy(row, 0, t.width, bytes);
    }
}

// Moves the unread bytes of a streamed flic to the start of its buffer and
// fills the rest from the file.
void RefillStream(tFlic* flic) {
    // A flic played from memory has no open file and leaves here, even if a count of unread file
    // bytes remains from an earlier streamed use of the same record.
    if (flic->stream_buffer == nullptr || flic->file == 0) {
        return;
    }
    uint32_t unread = flic->data_size - flic->position;
    // The two ranges may overlap, which memmove allows. With data_size 1000 and position 700, the
    // 300 unread bytes move to the front and new bytes follow from offset 300. flic->data keeps
    // pointing at the buffer, so resetting the position is enough.
    std::memmove(flic->stream_buffer, flic->stream_buffer + flic->position, unread);
    flic->position = 0;
    uint32_t room = kFlic_stream_buffer_size - unread;
    uint32_t want = flic->bytes_left_in_file < room ? flic->bytes_left_in_file : room;
    size_t got = want > 0 ? PackedFile_Read(flic->stream_buffer + unread, 1, want, flic->file) : 0;
    flic->bytes_left_in_file -= want;
    flic->data_size = unread + (uint32_t)got;
}

void CopyName(char* dest, const char* name) {
    // A long name is cut to the capacity and still terminated; a null name becomes an empty one.
    std::snprintf(dest, kFlic_name_capacity, "%s", name != nullptr ? name : "");
}

}  // namespace

void InitFlicPalette() {
    if (gFlic_palette == nullptr) {
        gFlic_palette = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    }
}

br_pixelmap* FlicPalette() {
    InitFlicPalette();
    return gFlic_palette;
}

void DisableFlicPaletteChanges() { gPalette_changes_off = 1; }
void EnableFlicPaletteChanges() { gPalette_changes_off = 0; }
void SuppressFlicPresent() { gPresent_suppressed = 1; }
// Lifting the suppression also fades the screen in, so it does more than undo SuppressFlicPresent.
void AllowFlicPresent() {
    gPresent_suppressed = 0;
    FadeInFromBlack();
}
int FlicPresentSuppressed() { return gPresent_suppressed; }
void SetFlicTransparency() { gTransparency_on = 1; }
void ClearFlicTransparency() { gTransparency_on = 0; }
void StreamFlicsFromFiles() { gStreaming = 1; }
int FlicsAreStreamed() { return gStreaming; }
void FlicRaceEnd() {}

// Saves and sets the switches of flics played beside the game's drawing.
tFlic_switches PushBackgroundFlicSwitches() {
    // The old values go back to the caller, so pairs of push and pop may nest as long as they are
    // undone in reverse order.
    tFlic_switches saved = {gPalette_changes_off, gTransparency_on};
    gPalette_changes_off = 1;
    gTransparency_on = 1;
    return saved;
}

void PopFlicSwitches(tFlic_switches saved) {
    gPalette_changes_off = saved.palette_changes_off;
    gTransparency_on = saved.transparency_on;
}

// Returns 1 without reading when the data is already there, and also when flics are streamed; in
// that case *data can still be null, and StartFlic opens the file itself. On failure it returns 0
// and leaves *data and *size as they were.
int LoadFlicData(const char* name, uint8_t** data, uint32_t* size) {
    if (*data != nullptr || gStreaming) {
        return 1;
    }
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, "ANIM");
    JoinPath(path, path, name);
    tFile_handle file = WRfopen(path, "rb");
    if (file == 0) {
        return 0;
    }
    long length = FileLength(file);
    uint8_t* block = length > 0 ? static_cast<uint8_t*>(MemAllocate((uint32_t)length, kMem_misc)) : nullptr;
    // A short read counts as a failure, so a caller does not get a block that is only partly
    // filled.
    if (block == nullptr || PackedFile_Read(block, 1, (size_t)length, file) != (size_t)length) {
        if (block != nullptr) {
            MemFree(block);
        }
        PackedFile_Close(file);
        return 0;
    }
    PackedFile_Close(file);
    *data = block;
    *size = (uint32_t)length;
    return 1;
}

// Reads the header and leaves the position at the first chunk; no frame is drawn yet. The file
// handle and stream buffer are tested before they are set, so the record must come in cleared or
// from an earlier use. Data passed in is not copied and has to outlive the playing. A bad header
// gives -1 with the flic already ended, while a wrong pixel depth or a missing speed is a fatal
// error.
int StartFlic(const char* name, int id, tFlic* flic, const uint8_t* data, uint32_t data_size, br_pixelmap* destination,
              int x, int y, int rate) {
    CopyName(flic->file_name, name);
    flic->broken = 0;
    flic->has_palette = 0;
    if (flic->file != 0) {  // started again without being ended
        PackedFile_Close(flic->file);
        flic->file = 0;
    }
    if (gStreaming) {
        char path[kPath_capacity];
        JoinPath(path, gApplication_path, "ANIM");
        JoinPath(path, path, name);
        flic->file = WRfopen(path, "rb");
        if (flic->file == 0) {
            FatalError(13, name);
        }
        long length = FileLength(flic->file);
        uint32_t file_size = length > 0 ? (uint32_t)length : 0;
        uint32_t buffer_size = std::min<uint32_t>(file_size, kFlic_stream_buffer_size);
        // The buffer is taken at its full size even for a small file, so a flic started again can
        // keep it whatever the next file's length.
        if (flic->stream_buffer == nullptr) {
            flic->stream_buffer = static_cast<uint8_t*>(MemAllocate(kFlic_stream_buffer_size, kMem_misc));
        }
        size_t got = PackedFile_Read(flic->stream_buffer, 1, buffer_size, flic->file);
        flic->data = flic->stream_buffer;
        flic->data_size = (uint32_t)got;
        flic->bytes_left_in_file = file_size - buffer_size;
    } else {
        flic->data = data;
        flic->data_size = data != nullptr ? data_size : 0;
    }
    flic->position = 0;
    tByte_reader in(flic->data, flic->data_size);
    // One check covers the whole header, so the fields below can be read without testing each of
    // them.
    if (!in.Has(kFlic_header_size)) {
        EndFlic(flic);
        return -1;
    }
    flic->total_size = (int32_t)in.U32();
    uint32_t type = in.U16();
    if (type != kFlic_type_fli && type != kFlic_type_flc) {
        EndFlic(flic);
        return -1;
    }
    flic->is_flc = type == kFlic_type_flc;
    flic->frame_count = (int32_t)in.U16();
    flic->width = (int32_t)in.U16();
    flic->height = (int32_t)in.U16();
    if (in.U16() != 8) {
        FatalError(15, flic->file_name);
    }
    in.U16();
    uint32_t speed = in.U16();
    flic->position = kFlic_header_size;
    // -1 asks for centring on that axis, so it cannot serve as a real position. A flic 320 wide on
    // a 640-wide destination gets x = 160.
    if (x == -1) {
        x = destination != nullptr ? (destination->width - flic->width) / 2 : 0;
    }
    if (y == -1) {
        y = destination != nullptr ? (destination->height - flic->height) / 2 : 0;
    }
    flic->x = x;
    flic->y = y;
    // A rate in frames a second overrides the file: 20 gives 50 ms. Otherwise an FLC states
    // milliseconds and an FLI ticks of 1/70 second, taken as 14 ms each, so a speed of 5 gives 70
    // ms.
    if (rate > 0) {
        flic->frame_period = 1000 / rate;
    } else if (speed != 0) {
        flic->frame_period = (int32_t)(flic->is_flc ? speed : speed * 14);
    } else {
        FatalError(16, flic->file_name);
    }
    flic->frames_left = flic->frame_count;
    flic->current_frame = 0;
    flic->id = id;
    flic->destination = destination;
    return 0;
}

void SetFlicDestination(tFlic* flic, br_pixelmap* destination) { flic->destination = destination; }

// Decodes one frame into the destination and returns 1 when it was the last or the flic cannot go
// on, else 0. Timing is the caller's business: nothing here waits for frame_period.
int DoFlicFrame(tFlic* flic) {
    ServiceGameWhileLoading();
    if (flic->broken || flic->data == nullptr) {
        flic->broken = 1;
        return 1;
    }
    tTarget target;
    bool drawable = target.Open(flic);
    // Chunks other than frames (the FLC prefix) are moved past; each chunk
    // by its own size.
    for (;;) {
        tByte_reader head(flic->data, flic->position, flic->data_size);
        uint32_t size = head.U32();
        uint32_t type = head.U16();
        uint32_t sub_chunks = head.U16();
        // The size is compared with what remains rather than added to the position, since the sum
        // could wrap around. A streamed chunk must therefore lie whole within the buffer. A
        // failure here ends the flic, because without a sound size the next chunk cannot be found.
        if (head.fault || size < kFlic_chunk_header_size || size > flic->data_size - flic->position) {
            ReportBadFlic(flic, head.fault ? "the data ends before a frame" : "a chunk does not fit its file");
            return 1;
        }
        uint32_t chunk_end = flic->position + size;
        if (type != kFlic_frame_chunk) {
            flic->position = chunk_end;
            continue;
        }
        uint32_t at = flic->position + kFlic_chunk_header_size;
        // at stays at or below chunk_end through the loop, so the unsigned difference does not
        // wrap.
        for (uint32_t s = 0; s < sub_chunks && chunk_end - at >= kFlic_sub_chunk_header_size; s++) {
            tByte_reader sub_head(flic->data, at, chunk_end);
            uint32_t sub_size = sub_head.U32();
            uint32_t sub_type = sub_head.U16();
            // A bad sub-chunk costs just the rest of its frame: the outer chunk's size is known to
            // be good, so playing goes on from chunk_end.
            if (sub_size < kFlic_sub_chunk_header_size || sub_size > chunk_end - at) {
                DebugPrintf("FLIC '%s': a sub-chunk of %u bytes leaves its frame; the rest of the frame is skipped",
                            flic->file_name, sub_size);
                break;
            }
            // The reader ends with the sub-chunk, so a wrong count inside it cannot take bytes
            // from the next one.
            tByte_reader in(flic->data, sub_head.position, at + sub_size);
            switch (sub_type) {
            // Colours are decoded even when nothing can be drawn, as later frames and other flics
            // may depend on them.
            case kFlic_colour_256: DecodeColours(&in, 0, flic, &target); break;
            case kFlic_colour_64: DecodeColours(&in, 2, flic, &target); break;
            case kFlic_word_delta:
                if (drawable) DecodeWordDelta(&in, target);
                break;
            case kFlic_byte_delta:
                if (drawable) DecodeByteDelta(&in, target);
                break;
            case kFlic_black:
                if (drawable) DecodeBlack(target);
                break;
            case kFlic_byte_run:
                if (drawable) DecodeByteRun(&in, target);
                break;
            case kFlic_literal:
                if (drawable) DecodeLiteral(&in, target);
                break;
            default: break;
            }
            // The next sub-chunk starts at an even offset from the data.
            at += sub_size;
            // A sub-chunk of 7 bytes at offset 22 ends at 29, and the next begins at 30. The test
            // against chunk_end keeps the padding step from leaving the frame.
            if ((at & 1) != 0 && at < chunk_end) {
                at++;
            }
        }
        // The position comes from the frame's own size and not from how far its sub-chunks were
        // read, so skipped or unknown ones do no harm to the next frame.
        flic->position = chunk_end;
        break;
    }
    flic->current_frame++;
    flic->frames_left--;
    int last = flic->frames_left <= 0;
    // Captions are drawn after the last frame's pixels, which would otherwise cover them.
    if (last && GetFlicTextOverlayCount() != 0) {
        DrawFlicTextOverlays(flic);
    }
    // Refilling waits until the frame is finished, because it moves the bytes the readers point
    // into.
    if (flic->bytes_left_in_file > 0) {
        RefillStream(flic);
    }
    return last;
}

// Releases what StartFlic acquired and clears the pointers, so a second call finds nothing to free
// and DoFlicFrame on an ended flic returns 1. Data passed in by the caller is merely let go of,
// not freed.
void EndFlic(tFlic* flic) {
    if (flic->stream_buffer != nullptr) {
        MemFree(flic->stream_buffer);
        flic->stream_buffer = nullptr;
    }
    if (flic->file != 0) {
        PackedFile_Close(flic->file);
        flic->file = 0;
    }
    flic->data = nullptr;
    flic->data_size = 0;
    flic->position = 0;
}

void ResetFlicDecoderForTests() {
    // The pointer is cleared along with the palette, so the next use allocates a new one and no
    // colours pass from one test to another.
    if (gFlic_palette != nullptr) {
        BrPixelmapFree(gFlic_palette);
        gFlic_palette = nullptr;
    }
    gPalette_changes_off = 0;
    gPresent_suppressed = 0;
    gTransparency_on = 0;
    gStreaming = 0;
}
