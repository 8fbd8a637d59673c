// The Smacker writer. The file: a 104-byte header, the frame sizes and
// types, the Huffman trees, then per frame an optional palette record and
// the video bit stream (read least significant bit first). Blocks are
// coded through two trees: block types (solid with its colour, or full)
// and pixel pairs of full blocks; each tree holds only the values used.
#include "platform/smacker_writer.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

typedef std::vector<uint8_t> tBytes;

enum {
    kBlock_full = 1,
    kBlock_solid = 3,
};

// The run lengths a block type can carry, by index.
const int kBlock_runs[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,   16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,  29,  30,  31,   32,
                             33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,  45,  46,  47,   48,
                             49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};

void Put(tBytes* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        out->push_back(i < 4 ? (uint8_t)(value >> (8 * i)) : 0);  // wider fields: zero bytes after the value
    }
}

struct tBits {
    tBytes bytes;
    int count = 0;
    void Bit(int bit) {
        if (count % 8 == 0) {
            bytes.push_back(0);
        }
        bytes.back() |= (uint8_t)((bit & 1) << (count % 8));
        count++;
    }
    void Bits(uint32_t value, int n) {
        for (int i = 0; i < n; i++) {
            Bit((int)(value >> i) & 1);
        }
    }
    // Zero bytes up to a multiple of 4 (at least 4 bytes).
    tBytes Padded() const {
        tBytes out = bytes;
        while (out.size() < 4 || out.size() % 4 != 0) {
            out.push_back(0);
        }
        return out;
    }
};

// A code: its bits in the order read and their number.
struct tCode {
    uint32_t bits = 0;
    int length = 0;
};

// A balanced tree over sorted values: node bit 1, its halves; leaf bit 0
// and what leaf() writes. Codes take bit 0 to the first half.
template <typename Leaf>
void WriteTree(tBits* out, const std::vector<int>& values, size_t from, size_t to, tCode code,
               std::map<int, tCode>* codes, Leaf leaf) {
    if (to - from == 1) {
        out->Bit(0);
        leaf(values[from]);
        (*codes)[values[from]] = code;
        return;
    }
    out->Bit(1);
    size_t middle = from + (to - from) / 2;
    WriteTree(out, values, from, middle, tCode{code.bits, code.length + 1}, codes, leaf);
    WriteTree(out, values, middle, to, tCode{code.bits | (1u << code.length), code.length + 1}, codes, leaf);
}

// At least two values, so that every tree has a node.
std::vector<int> WithTwoAtLeast(std::set<int> values) {
    for (int filler = 0; values.size() < 2; filler++) {
        values.insert(filler);
    }
    return std::vector<int>(values.begin(), values.end());
}

// One of the header's big trees of 16-bit values: the trees of the low and
// the high bytes, three cache values no leaf uses, the big tree. Returns
// the value codes and the tree's unpacked size.
uint32_t WriteBigTree(tBits* out, const std::set<int>& used, std::map<int, tCode>* codes) {
    std::vector<int> values = WithTwoAtLeast(used);
    std::set<int> lows, highs;
    for (int v : values) {
        lows.insert(v & 0xFF);
        highs.insert(v >> 8);
    }
    std::map<int, tCode> byte_codes[2];
    int i = 0;
    for (const std::set<int>& bytes : {lows, highs}) {
        std::vector<int> sorted = WithTwoAtLeast(bytes);
        out->Bit(1);
        WriteTree(out, sorted, 0, sorted.size(), tCode{}, &byte_codes[i], [&](int v) { out->Bits((uint32_t)v, 8); });
        out->Bit(0);
        i++;
    }
    int escapes = 0;
    for (int candidate = 0xFFFF; escapes < 3; candidate--) {
        if (!std::binary_search(values.begin(), values.end(), candidate)) {
            out->Bits((uint32_t)candidate, 16);
            escapes++;
        }
    }
    WriteTree(out, values, 0, values.size(), tCode{}, codes, [&](int v) {
        const tCode& low = byte_codes[0][v & 0xFF];
        const tCode& high = byte_codes[1][v >> 8];
        out->Bits(low.bits, low.length);
        out->Bits(high.bits, high.length);
    });
    out->Bit(0);
    return (uint32_t)(2 * values.size() - 1 + 3) * 4;
}

struct tBlock {
    int type;      // kBlock_solid or kBlock_full
    int colour;    // solid
    int pairs[8];  // full: the pixel pairs in the order they are read
};

std::vector<tBlock> FrameBlocks(const tSmacker_frame& frame, int width, int height) {
    std::vector<tBlock> blocks;
    for (int by = 0; by < height; by += 4) {
        for (int bx = 0; bx < width; bx += 4) {
            const uint8_t* p = frame.pixels.data() + (size_t)by * width + bx;
            tBlock block = {kBlock_solid, p[0], {}};
            for (int y = 0; y < 4; y++) {
                const uint8_t* row = p + (size_t)y * width;
                for (int x = 0; x < 4; x++) {
                    if (row[x] != p[0]) {
                        block.type = kBlock_full;
                    }
                }
                // Per row: pixels 2 and 3, then 0 and 1, each low byte first.
                block.pairs[2 * y] = row[2] | row[3] << 8;
                block.pairs[2 * y + 1] = row[0] | row[1] << 8;
            }
            blocks.push_back(block);
        }
    }
    return blocks;
}

// Runs of blocks that one type code covers: same type (and colour).
template <typename Fn>
void ForEachRun(const std::vector<tBlock>& blocks, Fn fn) {
    size_t i = 0;
    while (i < blocks.size()) {
        size_t same = 1;
        while (i + same < blocks.size() && blocks[i + same].type == blocks[i].type &&
               (blocks[i].type != kBlock_solid || blocks[i + same].colour == blocks[i].colour)) {
            same++;
        }
        int index = 63;
        while (kBlock_runs[index] > (int)same) {
            index--;
        }
        int type = blocks[i].type | index << 2 | (blocks[i].type == kBlock_solid ? blocks[i].colour << 8 : 0);
        fn(type, i, (size_t)kBlock_runs[index]);
        i += (size_t)kBlock_runs[index];
    }
}

uint8_t SixBits(uint32_t component) { return (uint8_t)(component >> 2); }

}  // namespace

uint32_t SmackerShownColour(uint32_t colour) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t v = SixBits((colour >> shift) & 0xFF);
        out |= ((v << 2) | (v >> 4)) << shift;
    }
    return out;
}

std::vector<uint8_t> WriteSmackerMovie(int width, int height, int period_ms,
                                       const std::vector<tSmacker_frame>& frames) {
    if (width <= 0 || height <= 0 || width % 4 != 0 || height % 4 != 0 || frames.empty() ||
        frames[0].palette.size() != 256 || period_ms <= 0) {
        return {};
    }
    std::vector<std::vector<tBlock>> blocks;
    std::set<int> types, pairs;
    for (const tSmacker_frame& frame : frames) {
        if (frame.pixels.size() != (size_t)width * height || (!frame.palette.empty() && frame.palette.size() != 256)) {
            return {};
        }
        blocks.push_back(FrameBlocks(frame, width, height));
        ForEachRun(blocks.back(), [&](int type, size_t first, size_t count) {
            types.insert(type);
            for (size_t b = first; b < first + count && (type & 3) == kBlock_full; b++) {
                pairs.insert(blocks.back()[b].pairs, blocks.back()[b].pairs + 8);
            }
        });
    }
    // The trees: no mono-block trees, then the full-block and type trees.
    tBits trees;
    std::map<int, tCode> pair_codes, type_codes;
    trees.Bit(0);
    trees.Bit(0);
    trees.Bit(1);
    uint32_t full_size = WriteBigTree(&trees, pairs, &pair_codes);
    trees.Bit(1);
    uint32_t type_size = WriteBigTree(&trees, types, &type_codes);
    tBytes tree_bytes = trees.Padded();

    std::vector<tBytes> frame_data;
    for (size_t f = 0; f < frames.size(); f++) {
        tBytes data;
        if (!frames[f].palette.empty()) {
            data.push_back(0);  // its length in 4-byte units, below
            for (uint32_t entry : frames[f].palette) {
                data.push_back(SixBits((entry >> 16) & 0xFF));
                data.push_back(SixBits((entry >> 8) & 0xFF));
                data.push_back(SixBits(entry & 0xFF));
            }
            while (data.size() % 4 != 0) {
                data.push_back(0);
            }
            data[0] = (uint8_t)(data.size() / 4);
        }
        tBits video;
        ForEachRun(blocks[f], [&](int type, size_t first, size_t count) {
            video.Bits(type_codes[type].bits, type_codes[type].length);
            for (size_t b = first; b < first + count && (type & 3) == kBlock_full; b++) {
                for (int pair : blocks[f][b].pairs) {
                    video.Bits(pair_codes[pair].bits, pair_codes[pair].length);
                }
            }
        });
        tBytes bits = video.Padded();
        data.insert(data.end(), bits.begin(), bits.end());
        frame_data.push_back(data);
    }

    tBytes out;
    out.insert(out.end(), {'S', 'M', 'K', '2'});
    Put(&out, (uint32_t)width, 4);
    Put(&out, (uint32_t)height, 4);
    Put(&out, (uint32_t)frames.size(), 4);
    Put(&out, (uint32_t)period_ms, 4);  // positive: milliseconds a frame
    Put(&out, 0, 4);                    // no ring frame, no doubling
    Put(&out, 0, 28);                   // no sound
    Put(&out, (uint32_t)tree_bytes.size(), 4);
    Put(&out, 0, 4);  // mono-block trees: none
    Put(&out, 0, 4);
    Put(&out, full_size, 4);
    Put(&out, type_size, 4);
    Put(&out, 0, 28);  // no sound rates
    Put(&out, 0, 4);
    for (size_t f = 0; f < frames.size(); f++) {
        Put(&out, (uint32_t)frame_data[f].size() | (f == 0 ? 1u : 0u), 4);  // bit 0: key frame
    }
    for (const tSmacker_frame& frame : frames) {
        out.push_back(frame.palette.empty() ? 0 : 1);
    }
    out.insert(out.end(), tree_bytes.begin(), tree_bytes.end());
    for (const tBytes& data : frame_data) {
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}
