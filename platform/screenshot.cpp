// Screenshots and the actor tree dump.
#include "platform/screenshot.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/actor.h"
#include "kit/pixelmap.h"
#include "platform/data_files.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/shade_tables.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

namespace {

// 14 + 40 + 1024 = 1078 bytes precede the pixels with a palette, 54 without; the headers and the
// 256 entries written must add up to these.
enum {
    kBmp_file_header_size = 14,
    kBmp_info_header_size = 40,
    kBmp_palette_size = 1024,
    kBmp_8_bit_pixel_offset = kBmp_file_header_size + kBmp_info_header_size + kBmp_palette_size,
    kBmp_24_bit_pixel_offset = kBmp_file_header_size + kBmp_info_header_size
};

const char* const kUnknown_name = "******** UNKNOWN ********";
// Listed in the order of the BR_RSTYLE values, since RenderStyleName uses the style as the index.
const char* const kStyle_names[] = {
    "BR_RSTYLE_DEFAULT",        "BR_RSTYLE_NONE",           "BR_RSTYLE_POINTS",
    "BR_RSTYLE_EDGES",          "BR_RSTYLE_FACES",          "BR_RSTYLE_BOUNDING_POINTS",
    "BR_RSTYLE_BOUNDING_EDGES", "BR_RSTYLE_BOUNDING_FACES",
};

// Fills path with the first numbered name that does not open; 0 when all do
// (or the name does not fit).
int FindFreeNumberedPath(const char* prefix, const char* extension, char* path) {
    for (int number = 0; number < kNumbered_file_count; number++) {
        int length = std::snprintf(path, kPath_capacity, "%s%s%s%04d.%s", gApplication_path, gDir_separator, prefix,
                                   number, extension);
        // snprintf returns the length without the terminator, so a length equal to the capacity
        // already means a cut name.
        if (length < 0 || length >= kPath_capacity) {
            return 0;
        }
        // A name is taken if it opens as a data file; the open file is closed at once and the next
        // number is tried. With DUMP and BMP the first candidate ends in DUMP0000.BMP.
        tFile_handle existing = WRfopen(path, "rt");
        if (existing != 0) {
            PackedFile_Close(existing);
            continue;
        }
        // A .TXT file without its '@' line does not open as a data file but
        // is there all the same: never written over.
        if (!FileExists(path)) {
            return 1;
        }
    }
    return 0;
}

// Rows of a bitmap file are padded to a multiple of 4 bytes.
uint32_t BmpRowBytes(uint32_t data_bytes) { return (data_bytes + 3) & ~3u; }

void WriteBmpHeaders(tFile_handle file, uint32_t pixel_offset, uint32_t row_bytes, uint32_t width, uint32_t height,
                     uint16_t bits) {
    FileWriteU8(file, 'B');
    FileWriteU8(file, 'M');
    // For 640 x 480 with 8 bits: 640 * 480 + 1078 = 308278.
    FileWriteU32(file, row_bytes * height + pixel_offset);
    FileWriteU16(file, 0);
    FileWriteU16(file, 0);
    FileWriteU32(file, pixel_offset);
    FileWriteU32(file, kBmp_info_header_size);
    FileWriteU32(file, width);
    FileWriteU32(file, height);
    FileWriteU16(file, 1);
    FileWriteU16(file, bits);
    // Compression, image size, both resolutions and the number of colours used; zero there means
    // uncompressed and, at 8 bits, a full palette of 256.
    for (int i = 0; i < 5; i++) {
        FileWriteU32(file, 0);
    }
    FileWriteU32(file, 256);
}

int PixelsReachable(const br_pixelmap* pm) {
    // A pixelmap marked as having no access can still be read while it is locked.
    return pm->pixels != nullptr && ((pm->flags & BR_PMF_NO_ACCESS) == 0 || (pm->flags & BR_PMF_LOCKED) != 0);
}

// The 16-bit back screen as 24-bit rows, bottom row first.
void WriteScreenBmp24(tFile_handle file) {
    const br_pixelmap* screen = gBack_screen;
    // A width of 5 gives 15 bytes, padded to 16; the padding stays zero, as the row starts zeroed
    // and only the pixel bytes are rewritten.
    uint32_t row_bytes = BmpRowBytes(screen->width * 3u);
    WriteBmpHeaders(file, kBmp_24_bit_pixel_offset, row_bytes, screen->width, screen->height, 24);
    int is_555 = screen->type == BR_PMT_RGB_555;
    std::vector<uint8_t> row(row_bytes, 0);
    for (int y = screen->height - 1; y >= 0; y--) {
        const uint8_t* pixels = static_cast<const uint8_t*>(BrPixelmapPixelAddress(screen, 0, y));
        for (int x = 0; x < screen->width; x++) {
            uint16_t p;
            std::memcpy(&p, pixels + 2 * x, sizeof(p));
            uint8_t* out = &row[3 * x];
            // Bitmap files store blue, green, red. The top five bits of each channel land in the
            // top of a byte, so full intensity becomes 0xF8, not 0xFF. In 565 green has six bits
            // and the mask drops the lowest.
            out[0] = static_cast<uint8_t>((p << 3) & 0xF8);
            if (is_555) {
                out[1] = static_cast<uint8_t>((p >> 2) & 0xF8);
                out[2] = static_cast<uint8_t>((p >> 7) & 0xF8);
            } else {
                out[1] = static_cast<uint8_t>((p >> 3) & 0xF8);
                out[2] = static_cast<uint8_t>((p >> 8) & 0xF8);
            }
        }
        PackedFile_Write(row.data(), 1, row.size(), file);
    }
    FileWriteU16(file, 0);
}

const char* IdentifierOrNone(const char* identifier) { return identifier != nullptr ? identifier : "No Identifier"; }

// "\tLabel:\t0x%08x", then the identifier in brackets when there is a resource.
void PrintResourceLine(const char* label, const void* resource, const char* identifier) {
    std::printf("\t%s:\t0x%08" PRIxPTR, label, reinterpret_cast<uintptr_t>(resource));
    if (resource != nullptr) {
        std::printf(" (\"%s\")\n", IdentifierOrNone(identifier));
    } else {
        std::fputs("\n", stdout);
    }
}

// Walks depth first, printing each child before its own children. The actor passed in is not
// itself printed.
void DumpActorChildren(const br_actor* actor) {
    for (const br_actor* child = actor->children; child != nullptr; child = child->next) {
        // A child whose style is BR_RSTYLE_NONE is left out of the listing, but its children are
        // still visited below.
        if (child->render_style != BR_RSTYLE_NONE) {
            static const char* const type_lines[] = {
                "DUMMY ACTOR\n", "MODEL ACTOR\n",  "LIGHT ACTOR\n",          "CAMERA ACTOR\n",
                nullptr,         "BOUNDS ACTOR\n", "BOUNDS-CORRECT ACTOR\n", "CLIP-PLANE ACTOR\n",
            };
            // The type is checked against BR_ACTOR_MAX before it indexes the table; the null entry
            // and larger values print as unknown.
            const char* type_line = child->type <= BR_ACTOR_MAX ? type_lines[child->type] : nullptr;
            if (type_line != nullptr) {
                std::fputs(type_line, stdout);
            } else {
                std::printf("%s\n", kUnknown_name);
            }
            std::printf("\tName:\t\t\"%s\"\n", IdentifierOrNone(child->identifier));
            std::printf("\tAddress:\t%08" PRIxPTR "\n", reinterpret_cast<uintptr_t>(child));
            std::printf("\tParent:\t\t%08" PRIxPTR "\n", reinterpret_cast<uintptr_t>(child->parent));
            std::printf("\tDepth:\t\t%i\n", child->depth);
            PrintResourceLine("ModelPtr", child->model, child->model != nullptr ? child->model->identifier : nullptr);
            PrintResourceLine("MaterialPtr", child->material,
                              child->material != nullptr ? child->material->identifier : nullptr);
            std::printf("\tRenderStyle:\t%s\n\n", RenderStyleName(child->render_style));
        }
        DumpActorChildren(child);
    }
}

}  // namespace

tFile_handle OpenNextNumberedFile(const char* prefix, const char* extension) {
    char path[kPath_capacity];
    if (!FindFreeNumberedPath(prefix != nullptr ? prefix : "", extension, path)) {
        return 0;
    }
    // The search creates nothing; the file comes into being with this open, and closing it is left
    // to the caller.
    return WRfopen(path, "wb");
}

void WriteScreenBmp8(tFile_handle file) {
    const br_pixelmap* screen = gBack_screen;
    // The screen's row bytes stand as the width (the pitch shows as columns).
    uint32_t stride = static_cast<uint32_t>(screen->row_bytes < 0 ? -screen->row_bytes : screen->row_bytes);
    uint32_t row_bytes = BmpRowBytes(stride);
    WriteBmpHeaders(file, kBmp_8_bit_pixel_offset, row_bytes, stride, screen->height, 8);
    const uint8_t* palette =
        gCurrent_palette != nullptr ? static_cast<const uint8_t*>(gCurrent_palette->pixels) : nullptr;
    // All 256 entries are written even without a palette, as zeros, because the header promises
    // pixels at byte 1078. The top byte, reserved in the bitmap format, is cleared.
    for (int i = 0; i < 256; i++) {
        uint32_t entry = 0;
        if (palette != nullptr) {
            std::memcpy(&entry, palette + 4 * i, sizeof(entry));
        }
        FileWriteU32(file, entry & 0xFFFFFF);
    }
    // Beyond the pixels each row holds zeros (never bytes outside the screen).
    std::vector<uint8_t> row(row_bytes, 0);
    // With a width of 320 and 324 bytes a row, 320 bytes are copied and the rest stay zero; taking
    // the smaller of the two also keeps the copy inside the row buffer.
    uint32_t copied = screen->width < stride ? screen->width : stride;
    for (int y = screen->height - 1; y >= 0; y--) {
        std::memcpy(row.data(), BrPixelmapPixelAddress(screen, 0, y), copied);
        PackedFile_Write(row.data(), 1, row.size(), file);
    }
    FileWriteU16(file, 0);
}

void SaveScreenshot() {
    br_pixelmap* screen = gBack_screen;
    if (screen == nullptr ||
        (screen->type != BR_PMT_INDEX_8 && screen->type != BR_PMT_RGB_565 && screen->type != BR_PMT_RGB_555)) {
        return;
    }
    char path[kPath_capacity];
    // Found before the lock, so running out of names returns with nothing to undo.
    if (!FindFreeNumberedPath("DUMP", "BMP", path)) {
        return;
    }
    // Remembers whether the lock was taken here, so a screen that was already locked on entry
    // stays locked.
    int locked = 0;
    if (!PixelsReachable(screen)) {
        PDLockBackScreen();
        locked = 1;
    }
    // Tested again because the lock may not have made the pixels reachable; then no file is
    // created.
    if (PixelsReachable(screen)) {
        tFile_handle file = WRfopen(path, "wb");
        if (file != 0) {
            if (screen->type == BR_PMT_INDEX_8) {
                WriteScreenBmp8(file);
            } else {
                WriteScreenBmp24(file);
            }
            PackedFile_Close(file);
        }
    }
    if (locked) {
        PDUnlockBackScreen();
    }
}

void DumpActorTree(br_actor* actor, const char* message) {
    std::printf("MSG:\"%s\"\n", message != nullptr ? message : "");
    // A null actor leaves just the message and the dividing line.
    if (actor != nullptr) {
        DumpActorChildren(actor);
    }
    std::fputs("----------------------------------\n\n", stdout);
    std::fflush(stdout);
}

const char* RenderStyleName(int style) {
    // Any style outside the table gives the unknown name, so the result is never null.
    return style >= 0 && style <= BR_RSTYLE_MAX ? kStyle_names[style] : kUnknown_name;
}
