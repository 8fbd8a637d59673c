// Car pictures from the kit datafiles of the car picture folder.
#include "installer/car_images.h"

#include <strings.h>

#include <cstring>

#include "installer/archive.h"
#include "installer/car_lists.h"
#include "kit/datafile.h"
#include "kit/filesystem.h"
#include "kit/kit.h"
#include "kit/pixelmap.h"

namespace {

// Builds each car's picture from six tiles and keeps it under the car's name. AddCarImage takes
// the tile bytes from an archive or from loose files and hands them to tCar_tiles, whose Draw
// converts a tile's pixels to 24-bit colour in the picture. The kit loads pixelmaps through a file
// system, so tCar_tiles installs one that serves a string in memory for the length of the load.
// The string reaches it through a global, so two loads must not overlap.
const char* const kPicture_folder = "data\\intrface\\carimage\\";
const char kTile_letters[] = "ABCDEF";
const int kMax_tiles_in_file = 4096;

// A file system of one file held in memory, for the kit's datafile reader.
struct tMemory_file {
    // Borrowed: the string must outlive the open file.
    const std::string* bytes;
    size_t position;
};
// Set only while the tCar_tiles constructor loads; at other times it is null and an open fails.
const std::string* gMemory_bytes = nullptr;

br_uint32 MemoryAttributes(void) { return BR_FS_ATTR_READABLE | BR_FS_ATTR_HAS_BINARY; }
// The name is ignored: any open gives gMemory_bytes from its start, with a position of its own
// that MemoryClose frees.
void* MemoryOpenRead(const char*, int* mode) {
    if (mode != nullptr) {
        *mode = BR_FS_MODE_BINARY;
    }
    return gMemory_bytes != nullptr ? new tMemory_file{gMemory_bytes, 0} : nullptr;
}
void* MemoryOpenWrite(const char*, int) { return nullptr; }
void MemoryClose(void* file) { delete static_cast<tMemory_file*>(file); }
int MemoryEof(void* file) {
    tMemory_file* f = static_cast<tMemory_file*>(file);
    return f->position >= f->bytes->size();
}
int MemoryGetChar(void* file) {
    tMemory_file* f = static_cast<tMemory_file*>(file);
    // The cast keeps a byte of 0xFF as 255, apart from the -1 that marks the end.
    return f->position < f->bytes->size() ? (unsigned char)(*f->bytes)[f->position++] : -1;
}
br_size_t MemoryRead(void* buffer, br_size_t size, br_size_t count, void* file) {
    tMemory_file* f = static_cast<tMemory_file*>(file);
    if (size == 0) {
        return 0;
    }
    // Only whole elements are read: with 10 bytes left and a size of 4, two are copied and 2 bytes
    // stay unread. The position never passes the end, so the subtraction cannot wrap.
    br_size_t whole = (f->bytes->size() - f->position) / size;
    count = count < whole ? count : whole;
    std::memcpy(buffer, f->bytes->data() + f->position, count * size);
    f->position += count * size;
    return count;
}
br_size_t MemoryGetLine(char* buffer, br_size_t size, void* file) {
    br_size_t n = 0;
    int c;
    // Room is tested before a character is taken, so the rest of an overlong line is left for the
    // next call. The newline is consumed but not stored.
    while (n + 1 < size && (c = MemoryGetChar(file)) != -1 && c != '\n') {
        buffer[n++] = (char)c;
    }
    if (size > 0) {
        buffer[n] = 0;
    }
    return n;
}
int MemoryAdvance(br_size_t count, void* file) {
    tMemory_file* f = static_cast<tMemory_file*>(file);
    if (count > f->bytes->size() - f->position) {
        f->position = f->bytes->size();
        return -1;
    }
    f->position += count;
    return 0;
}

// The entries go by position and must keep the order of br_filesystem's fields.
br_filesystem gMemory_filesystem = {"memory",      MemoryAttributes, MemoryOpenRead, MemoryOpenWrite, MemoryClose,
                                    MemoryEof,     MemoryGetChar,    nullptr,        MemoryRead,      nullptr,
                                    MemoryGetLine, nullptr,          MemoryAdvance};

// A 5-bit channel as 8 bits, its high bits repeated below.
uint8_t Widen5(uint32_t v) { return (uint8_t)((v & 31) << 3 | (v & 31) >> 2); }

// The red, green and blue of pixel x of a row, by the pixelmap's type; false
// for a type without colours of its own.
bool PixelColour(const br_pixelmap* pm, const uint8_t* row, int x, uint8_t rgb[3]) {
    switch (pm->type) {
    case BR_PMT_RGB_565: {
        // The low byte comes first: bytes 0x10 0x84 give 0x8410, whose fields 16, 32 and 16 widen
        // to 132, 130 and 132.
        uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
        rgb[0] = Widen5(v >> 11);
        rgb[1] = (uint8_t)((v >> 5 & 63) << 2 | (v >> 5 & 63) >> 4);
        rgb[2] = Widen5(v);
        return true;
    }
    case BR_PMT_RGB_555: {
        uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
        rgb[0] = Widen5(v >> 10);
        rgb[1] = Widen5(v >> 5);
        rgb[2] = Widen5(v);
        return true;
    }
    case BR_PMT_RGB_888:
    case BR_PMT_RGBX_888: {
        const uint8_t* p = row + (size_t)x * BrPixelmapPixelSize(pm->type);
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
        return true;
    }
    // rgb is left untouched, which in a new picture means black.
    default: return false;
    }
}

}  // namespace

tCar_tiles::tCar_tiles(const std::string& datafile) {
    if (datafile.empty()) {
        return;
    }
    if (!BrIsRunning()) {
        BrBegin();
    }
    // Room for the largest load, cut below to the number loaded, so that Draw and the destructor
    // meet only real pixelmaps.
    maps.resize(kMax_tiles_in_file);
    gMemory_bytes = &datafile;
    br_filesystem* previous = BrFilesystemSet(&gMemory_filesystem);
    maps.resize(BrPixelmapLoadMany("tiles", maps.data(), (br_uint32)maps.size()));
    // Put back at once, or later kit reads would still go to the memory file system.
    BrFilesystemSet(previous);
    gMemory_bytes = nullptr;
}

tCar_tiles::~tCar_tiles() {
    for (br_pixelmap* pm : maps) {
        BrPixelmapFree(pm);
    }
}

bool tCar_tiles::Draw(const std::string& tile_name, int x, int y, tCar_image* image) const {
    for (br_pixelmap* pm : maps) {
        if (pm->identifier == nullptr || strcasecmp(pm->identifier, tile_name.c_str()) != 0 || pm->pixels == nullptr) {
            continue;
        }
        // A larger tile is cropped to 64 and a smaller one leaves the rest as it was. The caller
        // chooses x and y so that a full tile fits the picture.
        int width = pm->width < kCar_tile_size ? (int)pm->width : (int)kCar_tile_size;
        int height = pm->height < kCar_tile_size ? (int)pm->height : (int)kCar_tile_size;
        size_t pixel = BrPixelmapPixelSize(pm->type);
        for (int row = 0; row < height && pixel != 0; row++) {
            const uint8_t* source = static_cast<const uint8_t*>(pm->pixels) +
                                    (ptrdiff_t)(pm->base_y + row) * pm->row_bytes + (size_t)pm->base_x * pixel;
            // Three bytes a pixel: a tile at (64, 64) starts at (64 * 192 + 64) * 3 = 37056.
            uint8_t* target = image->rgb.data() + ((size_t)(y + row) * kCar_image_width + x) * 3;
            for (int column = 0; column < width; column++) {
                PixelColour(pm, source, column, target + 3 * column);
            }
        }
        return true;
    }
    return false;
}

int CCarImages::AddCarImage(const std::string& car_file_base) {
    if (car_file_base.empty()) {
        return -1;
    }
    for (size_t k = 0; k < names.size(); k++) {
        // Case counts here, unlike in tile names: "zoom" and "ZOOM" get a picture each.
        if (names[k] == car_file_base) {
            return (int)k;
        }
    }
    if (names.size() >= kMax_car_images) {
        return -1;
    }
    std::string folder = kPicture_folder + car_file_base;
    std::string archive;
    std::string pixies;
    bool from_archive = false;
    if (ReadGameFile(folder + "CI.TWT", &archive)) {
        std::vector<tArchive_entry> entries;
        std::string error;
        // Set once the archive opens, even if its directory is bad or lacks PIXIES.P16: such a car
        // gets a black picture, and its loose tiles are not tried.
        from_archive = true;
        if (ReadArchiveDirectory(archive, &entries, &error)) {
            for (const tArchive_entry& entry : entries) {
                if (entry.name == "PIXIES.P16") {
                    pixies = archive.substr(entry.offset, entry.size);
                    break;
                }
            }
        }
    }
    std::string loose = folder + "CI\\PIX16\\" + car_file_base;
    std::string tile;
    // Tile A decides whether a loose picture exists; its bytes stay in tile for the first turn of
    // the loop below.
    if (!from_archive && !ReadGameFile(loose + "A.PIX", &tile)) {
        return -1;
    }
    tCar_image image;
    tCar_tiles archive_tiles(pixies);
    for (int k = 0; k < 6; k++) {
        std::string name = car_file_base + kTile_letters[k];
        // Three tiles a row: E, with k = 4, lands at (64, 64).
        int x = (k % 3) * kCar_tile_size;
        int y = (k / 3) * kCar_tile_size;
        if (from_archive) {
            archive_tiles.Draw(name, x, y, &image);
        } else if (k == 0 || ReadGameFile(loose + kTile_letters[k] + ".PIX", &tile)) {
            tCar_tiles(tile).Draw(name, x, y, &image);
        }
    }
    // Both lists grow together, so an index found in names also fits images.
    names.push_back(car_file_base);
    images.push_back(std::move(image));
    return (int)images.size() - 1;
}
