// The flic writer.
#include "platform/flic_writer.h"

#include <algorithm>

#include "platform/flic_player.h"

namespace {

// Encodes a list of frames as the bytes of an FLI or FLC animation. WriteFlic checks the frames,
// fills a 128-byte header and appends one chunk per frame, made of optional colours, pixels and a
// stamp. Sizes and counts are first written as zero and patched with PutAt once the data after
// them is known. It carries the palette and picture from frame to frame, because ColourChunk,
// ByteDelta and WordDelta store only differences from them. RowRuns and ChangedSpans find the
// stretches of a row that the encoders turn into packets.
typedef std::vector<uint8_t> tBytes;

void Put(tBytes* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        // Shifting a 32-bit value by 32 or more is undefined, so the shift stops at the fourth
        // byte; the 10-byte fields rely on this.
        out->push_back(i < 4 ? (uint8_t)(value >> (8 * i)) : 0);  // wider fields: zero bytes after the value
    }
}

// Overwrites bytes already in the buffer and never extends it, so the field must have been written
// before. The value has 32 bits, which limits bytes to 4.
void PutAt(tBytes* out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        (*out)[at + i] = (uint8_t)(value >> (8 * i));
    }
}

// A sub-chunk of the type with its data, padded to an even size.
void PutSubChunk(tBytes* out, int type, const tBytes& data) {
    uint32_t size = (uint32_t)(kFlic_sub_chunk_header_size + data.size());
    // The declared size includes the pad byte: 5 bytes of data give 11, rounded up to 12.
    size += size & 1;
    Put(out, size, 4);
    Put(out, (uint32_t)type, 2);
    out->insert(out->end(), data.begin(), data.end());
    if ((data.size() & 1) != 0) {
        out->push_back(0);
    }
}

tBytes ColourChunk(const std::vector<uint32_t>& palette, const std::vector<uint32_t>& before, int shift) {
    // One packet per run of changed entries (runs a few entries apart are
    // joined); indices below 256 never need a skip over 255.
    std::vector<std::pair<int, int>> runs;  // first, count
    for (int i = 0; i < 256; i++) {
        if (palette[i] == before[i]) {
            continue;
        }
        // A gap of up to two unchanged entries is absorbed. Changes at 10 and 13 become one run of
        // 4, and entries 11 and 12 are written again with the colours they already have.
        if (!runs.empty() && i - (runs.back().first + runs.back().second) <= 2) {
            runs.back().second = i - runs.back().first + 1;
        } else {
            runs.push_back({i, 1});
        }
    }
    tBytes data;
    Put(&data, (uint32_t)runs.size(), 2);
    int index = 0;
    for (auto [first, count] : runs) {
        // The skip counts from the end of the previous run and not from entry 0, so runs at 10 to
        // 11 and at 200 have skips of 10 and 188.
        data.push_back((uint8_t)(first - index));
        // A full palette of 256 does not fit the count byte and is stored as 0.
        data.push_back((uint8_t)(count == 256 ? 0 : count));
        for (int i = first; i < first + count; i++) {
            data.push_back((uint8_t)(((palette[i] >> 16) & 0xFF) >> shift));
            data.push_back((uint8_t)(((palette[i] >> 8) & 0xFF) >> shift));
            data.push_back((uint8_t)((palette[i] & 0xFF) >> shift));
        }
        index = first + count;
    }
    return data;
}

// Runs of one row as packets: repeats of 3 or more, literals between.
struct tRun {
    int start;
    int length;
    bool repeat;
};
// The runs cover the columns from up to, but not including, to without gaps. The row 5 5 5 5 7 7 8
// gives a repeat of 4 and a literal of 3, as two equal pixels are too few for a repeat. Longer
// stretches are split at the two limits.
std::vector<tRun> RowRuns(const uint8_t* row, int from, int to, int max_repeat, int max_literal) {
    std::vector<tRun> runs;
    int i = from;
    while (i < to) {
        int same = 1;
        while (i + same < to && row[i + same] == row[i] && same < max_repeat) {
            same++;
        }
        if (same >= 3) {
            runs.push_back({i, same, true});
            i += same;
            continue;
        }
        if (!runs.empty() && !runs.back().repeat && runs.back().length < max_literal) {
            runs.back().length++;
        } else {
            runs.push_back({i, 1, false});
        }
        i++;
    }
    return runs;
}

tBytes ByteRun(const tFlic_write_spec& spec, const tBytes& pixels) {
    tBytes data;
    for (int y = 0; y < spec.height; y++) {
        const uint8_t* row = pixels.data() + (size_t)y * spec.width;
        // The packet's count is a signed byte, here positive for a repeat and negative for a copy,
        // hence the limits of 127 and 128.
        std::vector<tRun> runs = RowRuns(row, 0, spec.width, 127, 128);
        data.push_back((uint8_t)runs.size());
        for (const tRun& run : runs) {
            if (run.repeat) {
                data.push_back((uint8_t)run.length);
                data.push_back(row[run.start]);
            } else {
                data.push_back((uint8_t)(-run.length));
                data.insert(data.end(), row + run.start, row + run.start + run.length);
            }
        }
    }
    return data;
}

// The spans of changed pixels of a row, [start, end) pairs, close spans
// joined.
std::vector<std::pair<int, int>> ChangedSpans(const uint8_t* row, const uint8_t* before, int width, int unit) {
    std::vector<std::pair<int, int>> spans;
    // Only whole units are compared, so spans start and end on multiples of unit and a pixel left
    // over at the end of the row is not looked at.
    for (int x = 0; x + unit <= width; x += unit) {
        bool changed = false;
        for (int k = 0; k < unit; k++) {
            changed = changed || row[x + k] != before[x + k];
        }
        if (!changed) {
            continue;
        }
        // Spans with at most two unchanged units between them are merged. Changes at columns 2 to
        // 7 and at 9 give the one span [2, 10), which includes the unchanged column 8.
        if (!spans.empty() && x - spans.back().second <= 2 * unit) {
            spans.back().second = x + unit;
        } else {
            spans.push_back({x, x + unit});
        }
    }
    return spans;
}

tBytes ByteDelta(const tFlic_write_spec& spec, const tBytes& pixels, const tBytes& before) {
    std::vector<tBytes> lines(spec.height);
    int first = -1, last = -1;
    for (int y = 0; y < spec.height; y++) {
        const uint8_t* row = pixels.data() + (size_t)y * spec.width;
        auto spans = ChangedSpans(row, before.data() + (size_t)y * spec.width, spec.width, 1);
        if (spans.empty()) {
            // An unchanged row between changed ones still needs its packet count of 0, since the
            // player reads one count for every row in the range.
            lines[y].push_back(0);
            continue;
        }
        first = first < 0 ? y : first;
        last = y;
        tBytes packets;
        int count = 0, column = 0;
        for (auto [start, end] : spans) {
            // The limits are the reverse of ByteRun's, because in a delta the negative count means
            // repeat and the positive one copy.
            for (const tRun& run : RowRuns(row, start, end, 128, 127)) {
                // A skip is one byte. A gap of 300 becomes a packet that skips 255 and copies
                // nothing, followed by a skip of 45.
                while (run.start - column > 255) {  // a long gap: no-op packets
                    packets.push_back(255);
                    packets.push_back(0);
                    column += 255;
                    count++;
                }
                packets.push_back((uint8_t)(run.start - column));
                if (run.repeat) {
                    packets.push_back((uint8_t)(-run.length));
                    packets.push_back(row[run.start]);
                } else {
                    packets.push_back((uint8_t)run.length);
                    packets.insert(packets.end(), row + run.start, row + run.start + run.length);
                }
                column = run.start + run.length;
                count++;
            }
        }
        lines[y].push_back((uint8_t)count);
        lines[y].insert(lines[y].end(), packets.begin(), packets.end());
    }
    tBytes data;
    // With nothing changed the chunk still describes one row, row 0 with no packets, which comes
    // to the bytes 0, 0, 1, 0, 0.
    if (first < 0) {
        first = last = 0;
    }
    Put(&data, (uint32_t)first, 2);
    Put(&data, (uint32_t)(last - first + 1), 2);
    for (int y = first; y <= last; y++) {
        data.insert(data.end(), lines[y].begin(), lines[y].end());
    }
    return data;
}

tBytes WordDelta(const tFlic_write_spec& spec, const tBytes& pixels, const tBytes& before) {
    tBytes data;
    // Holds the place of the line count, which is known only after the last row.
    Put(&data, 0, 2);
    int lines = 0, skipped = 0;
    int pairs_end = spec.width & ~1;
    for (int y = 0; y < spec.height; y++) {
        const uint8_t* row = pixels.data() + (size_t)y * spec.width;
        const uint8_t* old = before.data() + (size_t)y * spec.width;
        auto spans = ChangedSpans(row, old, pairs_end, 2);
        bool last_changed = (spec.width & 1) != 0 && row[spec.width - 1] != old[spec.width - 1];
        if (spans.empty() && !last_changed) {
            skipped++;
            continue;
        }
        if (skipped > 0) {
            // Skipped rows are a negative 16-bit word, so 3 rows give 0xFFFD. They are not part of
            // the line count, and unchanged rows at the bottom are not written.
            Put(&data, (uint32_t)(0x10000 - skipped), 2);
            skipped = 0;
        }
        if (last_changed) {
            // The top bits 10 mark a word whose low byte is the last pixel of an odd-width row:
            // colour 150 is stored as 0x8096. It has to come before the packet count.
            Put(&data, 0x8000u | row[spec.width - 1], 2);
        }
        tBytes packets;
        int count = 0, column = 0;
        for (auto [start, end] : spans) {
            int x = start;
            while (x < end) {
                // 254 is the largest even skip that fits a byte; an odd one would put the
                // following pairs out of step.
                while (x - column > 254) {
                    packets.push_back(254);
                    packets.push_back(0);
                    column += 254;
                    count++;
                }
                int same = 1;
                while (x + 2 * same < end && same < 128 && row[x + 2 * same] == row[x] &&
                       row[x + 2 * same + 1] == row[x + 1]) {
                    same++;
                }
                packets.push_back((uint8_t)(x - column));
                if (same >= 2) {
                    packets.push_back((uint8_t)(-same));
                    packets.push_back(row[x]);
                    packets.push_back(row[x + 1]);
                    x += 2 * same;
                } else {
                    // The copy takes the rest of the span, up to 127 pairs, even if equal pairs
                    // follow further on.
                    int words = std::min((end - x) / 2, 127);
                    packets.push_back((uint8_t)words);
                    packets.insert(packets.end(), row + x, row + x + 2 * words);
                    x += 2 * words;
                }
                column = x;
                count++;
            }
        }
        Put(&data, (uint32_t)count, 2);
        data.insert(data.end(), packets.begin(), packets.end());
        lines++;
    }
    PutAt(&data, 0, (uint32_t)lines, 2);
    return data;
}

}  // namespace

std::vector<uint8_t> WriteFlic(const tFlic_write_spec& spec) {
    size_t frame_size = (size_t)spec.width * spec.height;
    for (const tFlic_write_frame& frame : spec.frames) {
        // Encoders index the pixels by width and height and the palette by 256, so a frame of
        // another size is refused here and the result is empty.
        if (frame.pixels.size() != frame_size || (!frame.palette.empty() && frame.palette.size() != 256)) {
            return {};
        }
    }
    tBytes out(kFlic_header_size, 0);
    PutAt(&out, 4, spec.flc ? kFlic_type_flc : kFlic_type_fli, 2);
    PutAt(&out, 6, (uint32_t)spec.frames.size(), 2);
    PutAt(&out, 8, (uint32_t)spec.width, 2);
    PutAt(&out, 10, (uint32_t)spec.height, 2);
    PutAt(&out, 12, 8, 2);
    // The speed field is 4 bytes wide in an FLC and 2 in an FLI.
    PutAt(&out, 16, (uint32_t)spec.speed, spec.flc ? 4 : 2);
    if (spec.flc && spec.prefix_chunk) {
        Put(&out, kFlic_chunk_header_size, 4);
        Put(&out, kFlic_prefix_chunk, 2);
        Put(&out, 0, 10);
    }
    std::vector<uint32_t> palette(256, 0);
    tBytes pixels(frame_size, 0);
    for (size_t f = 0; f < spec.frames.size(); f++) {
        const tFlic_write_frame& frame = spec.frames[f];
        if (spec.flc && f < 2) {
            // An FLC header stores the offsets of its first two frames at 80 and 84. After a
            // prefix chunk the first of them is 128 + 16 = 144.
            PutAt(&out, 80 + 4 * f, (uint32_t)out.size(), 4);
        }
        size_t start = out.size();
        Put(&out, 0, 4);
        Put(&out, kFlic_frame_chunk, 2);
        Put(&out, 0, 10);
        int sub_chunks = 0;
        if (!frame.palette.empty()) {
            int shift = frame.colour_levels == 64 ? 2 : 0;
            std::vector<uint32_t> wanted(256);
            for (int i = 0; i < 256; i++) {
                uint32_t e = frame.palette[i];
                // The colours are reduced to what the chunk can hold before they are compared, so
                // a change in the two lost bits alone produces no packet.
                wanted[i] = shift == 0 ? e & 0xFFFFFF : e & 0xFCFCFC;
            }
            // The first frame is compared with 0xFFFFFFFF, which no masked colour can equal, so
            // all 256 entries are written. Colours go ahead of the pixels so that a 16-bit
            // destination draws the frame in them.
            PutSubChunk(&out, shift == 0 ? kFlic_colour_256 : kFlic_colour_64,
                        ColourChunk(wanted, f == 0 ? std::vector<uint32_t>(256, 0xFFFFFFFF) : palette, shift));
            palette = wanted;
            sub_chunks++;
        }
        switch (frame.kind) {
        case eFlic_pixels_none: break;
        case eFlic_pixels_byte_run: PutSubChunk(&out, kFlic_byte_run, ByteRun(spec, frame.pixels)); break;
        case eFlic_pixels_literal: PutSubChunk(&out, kFlic_literal, frame.pixels); break;
        case eFlic_pixels_byte_delta: PutSubChunk(&out, kFlic_byte_delta, ByteDelta(spec, frame.pixels, pixels)); break;
        case eFlic_pixels_word_delta: PutSubChunk(&out, kFlic_word_delta, WordDelta(spec, frame.pixels, pixels)); break;
        case eFlic_pixels_black: PutSubChunk(&out, kFlic_black, {}); break;
        }
        sub_chunks += frame.kind != eFlic_pixels_none;
        if (frame.postage_stamp) {
            PutSubChunk(&out, kFlic_postage_stamp, tBytes(12, 0x55));
            sub_chunks++;
        }
        // Keeps what a player would be showing after this frame. Without a pixel chunk the picture
        // is unchanged, and taking over frame.pixels would make the next delta start from
        // something never drawn.
        pixels = frame.kind == eFlic_pixels_black  ? tBytes(frame_size, 0)
                 : frame.kind == eFlic_pixels_none ? pixels
                                                   : frame.pixels;
        PutAt(&out, start, (uint32_t)(out.size() - start), 4);
        PutAt(&out, start + 6, (uint32_t)sub_chunks, 2);
    }
    PutAt(&out, 0, (uint32_t)out.size(), 4);
    return out;
}
