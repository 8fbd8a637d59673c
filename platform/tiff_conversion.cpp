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
#include "platform/shade_tables.h"

namespace {

// The most pixels a TIFF read whole through libtiff's RGBA reader may have.
const uint64_t kLargest_rgba_image = 1u << 24;

// An open TIFF whose rows are 8-bit samples, packed one pixel after
// another, with a row buffer of its scanline size. A true-colour reader
// takes any kind libtiff's RGBA reader knows (grey, palette, CMYK, 16-bit
// samples, tiles, separate planes, YCbCr...) and gives its rows as RGB or
// RGBA; plain 8-bit RGB(A) strips are read row by row as they are.
struct tTiff_reader {
    TIFF* tiff = nullptr;
    uint32_t width = 0, height = 0;
    uint16_t samples = 1;
    std::vector<uint8_t> row;
    std::vector<uint32_t> raster;  // the whole image from the RGBA reader, else empty
    std::string name;              // as the caller gave it
    std::string refusal;           // why the file was not read

    ~tTiff_reader() {
        if (tiff != nullptr) {
            TIFFClose(tiff);
        }
    }

    // false (error 4) for a file libtiff cannot open or, unless true_colour,
    // rows that are not whole 8-bit samples of at least min_samples per
    // pixel. A file found but not read is noted as such, with the reason.
    bool Open(const char* path, int min_samples, int* error, bool true_colour = false) {
        bool found = false;
        bool ok = TryOpen(path, min_samples, error, &found, true_colour);
        if (found) {
            name = path;
            if (!ok) {
                HostNoteFileFault(refusal.empty() ? path : (std::string(path) + ": " + refusal).c_str());
            }
        }
        return ok;
    }

    bool TryOpen(const char* path, int min_samples, int* error, bool* found, bool true_colour) {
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
            refusal = "not a TIFF file";
            return false;
        }
        uint16_t bits = 0, planar = PLANARCONFIG_CONTIG, photometric = 0;
        if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
            refusal = "no picture size";
            return false;
        }
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
        if (width == 0 || height == 0 || width > 65535 || height > 65535) {
            refusal = "a picture size of " + std::to_string(width) + " x " + std::to_string(height);
            return false;
        }
        bool plain = bits == 8 && samples >= min_samples && (samples == 1 || planar == PLANARCONFIG_CONTIG) &&
                     !TIFFIsTiled(tiff);
        if (true_colour) {
            plain = plain && TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_RGB;
            if (!plain) {
                return ReadWhole(error);
            }
        }
        if (!plain) {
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

    // The whole image through the RGBA reader: rows of RGB, or RGBA when
    // the file has an extra sample.
    bool ReadWhole(int* error) {
        char why[1024] = "";
        if (!TIFFRGBAImageOK(tiff, why)) {
            refusal = why[0] != '\0' ? why : "a kind of TIFF libtiff does not read";
            return false;
        }
        if ((uint64_t)width * height > kLargest_rgba_image) {
            refusal = "more than " + std::to_string(kLargest_rgba_image) + " pixels";
            return false;
        }
        uint16_t extra_count = 0;
        uint16_t* extra = nullptr;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
        bool alpha = extra_count > 0;
        // The reader multiplies an RGB colour by its unassociated alpha (not
        // a grey one).
        uint16_t photometric = 0;
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        bool premultiplied =
            alpha && extra != nullptr && extra[0] == EXTRASAMPLE_UNASSALPHA && photometric == PHOTOMETRIC_RGB;
        raster.assign((size_t)width * height, 0);
        if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            refusal = "its pixels could not be read";
            raster.clear();
            return false;
        }
        samples = alpha ? 4 : 3;
        if (premultiplied) {
            for (uint32_t& p : raster) {
                uint32_t a = TIFFGetA(p);
                if (a != 0 && a != 255) {
                    uint32_t r = TIFFGetR(p) * 255 / a, g = TIFFGetG(p) * 255 / a, b = TIFFGetB(p) * 255 / a;
                    p = (a << 24) | ((b > 255 ? 255 : b) << 16) | ((g > 255 ? 255 : g) << 8) | (r > 255 ? 255 : r);
                }
            }
        }
        row.assign((size_t)width * samples, 0);
        *error = kPixelmap_ok;
        return true;
    }

    bool Read(uint32_t y) {
        if (!raster.empty()) {
            const uint32_t* from = &raster[(size_t)y * width];
            for (uint32_t x = 0; x < width; x++) {
                uint8_t* to = &row[(size_t)x * samples];
                to[0] = (uint8_t)TIFFGetR(from[x]);
                to[1] = (uint8_t)TIFFGetG(from[x]);
                to[2] = (uint8_t)TIFFGetB(from[x]);
                if (samples == 4) {
                    to[3] = (uint8_t)TIFFGetA(from[x]);
                }
            }
            return true;
        }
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
    if (!reader.Open(path, 3, error, true)) {
        return nullptr;
    }
    br_uint8 type = reader.samples == 3        ? BR_PMT_RGB_565
                    : (flags & kPixelmap_1555) ? BR_PMT_ARGB_1555
                                               : BR_PMT_RGBA_4444;
    // One packing of each type for the whole game.
    br_pixelmap layout{};
    layout.type = type;
    return ConvertRows(reader, type, error, [&reader, &layout](void* row) {
        uint16_t* out = static_cast<uint16_t*>(row);
        for (uint32_t x = 0; x < reader.width; x++) {
            const uint8_t* p = &reader.row[x * reader.samples];
            out[x] = (uint16_t)PackPixelColour(&layout, p[0], p[1], p[2], reader.samples > 3 ? p[3] : 255);
        }
    });
}

br_pixelmap* ConvertTiffToPalette(const char* path, br_pixelmap* palette, int* error) {
    tTiff_reader reader;
    if (!reader.Open(path, 3, error, true)) {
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
