// TIFF conversion through libtiff: indexed sources to 8-bit pixelmaps,
// true-colour sources to 565, 1555 or 4444, or reduced to a palette.
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "kit/kit.h"
#include "platform/pixelmap_loading.h"

namespace {

// An open TIFF whose rows are 8-bit samples, packed one pixel after
// another, with a row buffer of its scanline size.
struct tTiff_reader {
    TIFF* tiff = nullptr;
    uint32_t width = 0, height = 0;
    uint16_t samples = 1;
    std::vector<uint8_t> row;
    std::string name;  // as the caller gave it

    ~tTiff_reader() {
        if (tiff != nullptr) {
            TIFFClose(tiff);
        }
    }

    // false (error 4) for a file libtiff cannot open or rows that are not
    // whole 8-bit samples of at least min_samples per pixel. A file found
    // but not read is noted as such.
    bool Open(const char* path, int min_samples, int* error) {
        bool found = false;
        bool ok = TryOpen(path, min_samples, error, &found);
        if (found) {
            name = path;
            if (!ok) {
                HostNoteFileFault(path);
            }
        }
        return ok;
    }

    bool TryOpen(const char* path, int min_samples, int* error, bool* found) {
        *error = kPixelmap_bad_tiff;
        char linux_path[1024];
        if (!HostResolvePath(path, linux_path, sizeof(linux_path))) {
            return false;
        }
        HostNoteFileRead(nullptr, path, 0);
        // Only a regular file: a FIFO or a device would block or never end.
        int fd = open(linux_path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat st;
        if (fd < 0) {
            return false;
        }
        *found = true;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            close(fd);
            return false;
        }
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        tiff = TIFFFdOpen(fd, linux_path, "r");
        if (tiff == nullptr) {
            close(fd);
            return false;
        }
        uint16_t bits = 0, planar = PLANARCONFIG_CONTIG;
        if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
            return false;
        }
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
        if (bits != 8 || samples < min_samples || (samples > 1 && planar != PLANARCONFIG_CONTIG) || width == 0 ||
            height == 0 || width > 65535 || height > 65535) {
            return false;
        }
        tmsize_t size = TIFFScanlineSize(tiff);
        if (size <= 0 || (uint64_t)size < (uint64_t)width * samples) {
            return false;
        }
        row.assign((size_t)size, 0);
        *error = kPixelmap_ok;
        return true;
    }

    bool Read(uint32_t y) {
        if (TIFFReadScanline(tiff, row.data(), y, 0) >= 0) {
            return true;
        }
        HostNoteFileFault(name.c_str());
        return false;
    }
};

br_pixelmap* Allocate(br_uint8 type, const tTiff_reader& reader, int* error) {
    br_pixelmap* pm = BrPixelmapAllocate(type, (br_int32)reader.width, (br_int32)reader.height, nullptr, 0);
    if (pm == nullptr) {
        *error = kPixelmap_no_memory;
    }
    return pm;
}

br_pixelmap* Fail(br_pixelmap* pm, int* error, int code) {
    BrPixelmapFree(pm);
    *error = code;
    return nullptr;
}

// A new pixelmap of the type, each of its rows made by convert(row, reader)
// from the TIFF's row; a row that cannot be read is error 4.
template <typename Convert>
br_pixelmap* ConvertRows(tTiff_reader& reader, br_uint8 type, int* error, Convert convert) {
    br_pixelmap* pm = Allocate(type, reader, error);
    if (pm == nullptr) {
        return nullptr;
    }
    for (uint32_t y = 0; y < reader.height; y++) {
        if (!reader.Read(y)) {
            return Fail(pm, error, kPixelmap_bad_tiff);
        }
        convert(BrPixelmapPixelAddress(pm, 0, (br_int32)y));
    }
    *error = kPixelmap_ok;
    return pm;
}

uint32_t SafeEntry(uint32_t rgb) { return (rgb & 0xFFFFFF) == 0 ? 0x010101 : rgb; }

// A palette from a TIFF colour map (three arrays of 256 16-bit values):
// their high bytes give the entries.
br_pixelmap* PaletteFromColourMap(const uint16_t* r, const uint16_t* g, const uint16_t* b, int flags) {
    uint8_t rgb[3 * kPixelmap_palette_size];
    for (int i = 0; i < kPixelmap_palette_size; i++) {
        rgb[3 * i] = (uint8_t)(r[i] >> 8);
        rgb[3 * i + 1] = (uint8_t)(g[i] >> 8);
        rgb[3 * i + 2] = (uint8_t)(b[i] >> 8);
    }
    return MakePaletteFromRgb(rgb, flags, "palette");
}

uint32_t PaletteColour(br_pixelmap* palette, int i) {
    if (palette->type == BR_PMT_RGB_565) {
        uint16_t p = static_cast<uint16_t*>(palette->pixels)[i];
        return (uint32_t)((p >> 11) * 8) << 16 | (uint32_t)(((p >> 5) & 0x3F) * 4) << 8 | (uint32_t)((p & 0x1F) * 8);
    }
    return static_cast<uint32_t*>(palette->pixels)[i];
}

}  // namespace

br_pixelmap* MakePaletteFromRgb(const uint8_t* rgb, int flags, const char* name) {
    bool entries_565 = flags & kPixelmap_palette_565;
    br_pixelmap* palette =
        BrPixelmapAllocate(entries_565 ? BR_PMT_RGB_565 : BR_PMT_RGBX_888, 1, kPixelmap_palette_size, nullptr, 0);
    if (palette == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < kPixelmap_palette_size; i++) {
        uint32_t r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        if (entries_565) {
            static_cast<uint16_t*>(palette->pixels)[i] = (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        } else {
            static_cast<uint32_t*>(palette->pixels)[i] = i == 0 ? 0 : SafeEntry(r << 16 | g << 8 | b);
        }
    }
    if (name != nullptr) {
        palette->identifier = BrResStrDup(palette, name);
    }
    return palette;
}

int FindNearestPaletteIndex(uint32_t colour, br_pixelmap* palette) {
    // Only 256 contiguous entries of 32 or 16 bits serve as a palette.
    if (palette == nullptr || palette->pixels == nullptr ||
        (palette->type != BR_PMT_RGBX_888 && palette->type != BR_PMT_RGB_565) ||
        palette->width * palette->height < kPixelmap_palette_size ||
        palette->row_bytes != (br_int32)(palette->width * BrPixelmapPixelSize(palette->type)) || palette->base_x != 0 ||
        palette->base_y != 0) {
        return 1;
    }
    int red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
    int best = 1;
    int best_distance = 0x7FFFFFFF;
    for (int i = 1; i < kPixelmap_palette_size; i++) {
        uint32_t entry = PaletteColour(palette, i);
        int dr = (int)((entry >> 16) & 0xFF) - red;
        int dg = (int)((entry >> 8) & 0xFF) - green;
        int db = (int)(entry & 0xFF) - blue;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

br_pixelmap* ConvertTiffTo8Bit(const char* path, int flags, int* error) {
    tTiff_reader reader;
    if (!reader.Open(path, 1, error)) {
        return nullptr;
    }
    br_pixelmap* pm = ConvertRows(reader, BR_PMT_INDEX_8, error, [&reader](void* row) {
        uint8_t* out = static_cast<uint8_t*>(row);
        if (reader.samples == 1) {
            std::memcpy(out, reader.row.data(), reader.width);
            return;
        }
        for (uint32_t x = 0; x < reader.width; x++) {
            const uint8_t* p = &reader.row[x * reader.samples];
            out[x] = (p[1] & 0x80) ? p[0] : 0;
        }
    });
    if (pm == nullptr) {
        return nullptr;
    }
    if (flags & kPixelmap_attach_palette) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (TIFFGetField(reader.tiff, TIFFTAG_COLORMAP, &r, &g, &b) && r != nullptr && g != nullptr && b != nullptr) {
            br_pixelmap* palette = PaletteFromColourMap(r, g, b, flags);
            if (palette == nullptr || palette->identifier == nullptr) {
                BrPixelmapFree(palette);
                return Fail(pm, error, kPixelmap_no_memory);
            }
            pm->map = palette;
            BrResAdd(pm, palette);
        }
    }
    *error = kPixelmap_ok;
    return pm;
}

br_pixelmap* ConvertTiffTo16Bit(const char* path, int flags, int* error) {
    tTiff_reader reader;
    if (!reader.Open(path, 3, error)) {
        return nullptr;
    }
    br_uint8 type = reader.samples == 3        ? BR_PMT_RGB_565
                    : (flags & kPixelmap_1555) ? BR_PMT_ARGB_1555
                                               : BR_PMT_RGBA_4444;
    return ConvertRows(reader, type, error, [&reader, type](void* row) {
        uint16_t* out = static_cast<uint16_t*>(row);
        for (uint32_t x = 0; x < reader.width; x++) {
            const uint8_t* p = &reader.row[x * reader.samples];
            uint32_t r = p[0], g = p[1], b = p[2], a = reader.samples > 3 ? p[3] : 255;
            switch (type) {
            case BR_PMT_RGB_565: out[x] = (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); break;
            case BR_PMT_ARGB_1555:
                out[x] = (uint16_t)((a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
                break;
            default: out[x] = (uint16_t)((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)); break;
            }
        }
    });
}

br_pixelmap* ConvertTiffToPalette(const char* path, br_pixelmap* palette, int* error) {
    tTiff_reader reader;
    if (!reader.Open(path, 3, error)) {
        return nullptr;
    }
    return ConvertRows(reader, BR_PMT_INDEX_8, error, [&reader, palette](void* row) {
        uint8_t* out = static_cast<uint8_t*>(row);
        for (uint32_t x = 0; x < reader.width; x++) {
            const uint8_t* p = &reader.row[x * reader.samples];
            if (reader.samples >= 4 && p[3] < 128) {
                out[x] = 0;
            } else {
                out[x] = (uint8_t)FindNearestPaletteIndex((uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2], palette);
            }
        }
    });
}

br_pixelmap* LoadTiffDirect(const char* path, int flags) {
    int error = 0;
    uint16_t photometric = 0;
    {
        tTiff_reader reader;
        if (!reader.Open(path, 1, &error) || !TIFFGetField(reader.tiff, TIFFTAG_PHOTOMETRIC, &photometric)) {
            return nullptr;
        }
    }
    if (photometric == PHOTOMETRIC_RGB) {
        return ConvertTiffTo16Bit(path, 0, &error);
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        return ConvertTiffTo8Bit(path, kPixelmap_attach_palette | (flags != 0 ? kPixelmap_palette_565 : 0), &error);
    }
    return nullptr;
}
