// The cars' pictures under INTRFACE\CARIMAGE: six tiles and a small
// picture per car, from the car's folder (a PIXIES.P16 there, or one file
// each), into the menus' picture slots and onto their buttons.
#include <cstdio>
#include <cstring>

#include "frontend/frontend_internal.h"
#include "kit/datafile.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/packed_file.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_loading.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/opponent_list.h"

namespace {

enum { kTile_count = 6, kTile_size = 64, kFirst_tile_slot = 1, kSmall_picture_slot = 7, kPixie_capacity = 16 };

// A picture name cuts off the last four characters of the car file name:
// a shorter one, or one naming a path, gives no pictures.
int CarFileNameIsSafe(const char* name) {
    return std::strlen(name) > 4 && std::strpbrk(name, "\\/:") == nullptr && std::strstr(name, "..") == nullptr;
}

// The name up to its last '.'.
void Stem(char* out, size_t size, const char* name) {
    const char* dot = std::strrchr(name, '.');
    int length = dot != nullptr ? static_cast<int>(dot - name) : static_cast<int>(std::strlen(name));
    std::snprintf(out, size, "%.*s", length, name);
}

struct tPicture_folder {
    char path[kPath_capacity];
    int archive;
    br_pixelmap* pixies[kPixie_capacity];
    int pixie_count;
};

int OpenPictureFolder(tPicture_folder* folder, const tOpponent* car) {
    std::memset(folder, 0, sizeof *folder);
    folder->archive = -1;
    if (!CarFileNameIsSafe(car->car_file_name) || std::strpbrk(car->short_name, "\\/:.") != nullptr) {
        DebugPrintf("FRONTEND: car pictures of '%s' refused", car->car_file_name);
        return 0;
    }
    char images[kPath_capacity];
    char name[kPath_capacity];
    JoinPath(images, gApplication_path, "INTRFACE");
    JoinPath(images, images, "CARIMAGE");
    std::snprintf(name, sizeof name, "%.*sCI", static_cast<int>(std::strlen(car->car_file_name) - 4),
                  car->car_file_name);
    JoinPath(folder->path, images, name);
    folder->archive = PackedFile_OpenArchive(folder->path);
    char pixies[kPath_capacity];
    JoinPath(pixies, folder->path, "PIXIES.P16");
    tFile_handle probe = PackedFile_Open(pixies, "rb");
    if (probe != 0) {
        PackedFile_Close(probe);
        folder->pixie_count = static_cast<int>(BrPixelmapLoadMany(pixies, folder->pixies, kPixie_capacity));
    }
    return 1;
}

// The picture of that name: taken out of the folder's PIXIES.P16 when it
// has one, else loaded on its own.
br_pixelmap* TakePicture(tPicture_folder* folder, const char* name) {
    if (folder->pixie_count > 0) {
        for (int i = 0; i < folder->pixie_count; i++) {
            br_pixelmap* pm = folder->pixies[i];
            if (pm != nullptr && pm->identifier != nullptr && CompareNoCase(pm->identifier, name) == 0) {
                folder->pixies[i] = nullptr;
                return pm;
            }
        }
        return nullptr;
    }
    // One file each: PIX16\<name>.PIX, probed first so a missing one is
    // no warning.
    char file[kPath_capacity];
    char path[kPath_capacity];
    std::snprintf(file, sizeof file, "%.200s.PIX", name);
    JoinPath(path, folder->path, "PIX16");
    JoinPath(path, path, file);
    tFile_handle probe = PackedFile_Open(path, "rb");
    if (probe == 0) {
        return nullptr;
    }
    PackedFile_Close(probe);
    return BrPixelmapLoad(path);
}

void ClosePictureFolder(tPicture_folder* folder) {
    for (int i = 0; i < folder->pixie_count; i++) {
        if (folder->pixies[i] != nullptr) {
            BrPixelmapFree(folder->pixies[i]);
        }
    }
    if (folder->archive >= 0) {
        PackedFile_CloseArchive(folder->archive);
    }
    folder->pixie_count = 0;
    folder->archive = -1;
}

// A missing picture leaves a blank one of the tiles' size in the slot, so
// the buttons made from the slot keep room for the next car's.
void PutInSlot(int slot, br_pixelmap* picture) {
    if (gFrontend.pictures[slot] != nullptr) {
        BrPixelmapFree(gFrontend.pictures[slot]);
    }
    if (picture != nullptr && picture->type != BR_PMT_RGB_565) {
        BrPixelmapFree(picture);
        picture = nullptr;
    }
    if (picture == nullptr) {
        picture = BrPixelmapAllocate(BR_PMT_RGB_565, kTile_size, kTile_size, nullptr, 0);
        BrPixelmapFill(picture, 0);
    }
    gFrontend.pictures[slot] = picture;
}

const tOpponent* CarOf(int opponent) {
    return gOpponents != nullptr && opponent >= 0 && opponent < gNumber_of_opponents ? &gOpponents[opponent] : nullptr;
}

}  // namespace

int FRONTEND_LoadCarTiles(int opponent) {
    int loaded = 0;
    tPicture_folder folder;
    const tOpponent* car = CarOf(opponent);
    int open = car != nullptr && OpenPictureFolder(&folder, car);
    char stem[kPath_capacity];
    if (open) {
        Stem(stem, sizeof stem, car->car_file_name);
    }
    for (int k = 0; k < kTile_count; k++) {
        br_pixelmap* tile = nullptr;
        if (open) {
            char name[kPath_capacity];
            std::snprintf(name, sizeof name, "%.200s%c", stem, 'A' + k);
            tile = TakePicture(&folder, name);
        }
        loaded += tile != nullptr;
        PutInSlot(kFirst_tile_slot + k, tile);
    }
    if (open) {
        ClosePictureFolder(&folder);
    }
    return loaded;
}

int FRONTEND_LoadCarSmallPicture(int opponent) {
    tPicture_folder folder;
    const tOpponent* car = CarOf(opponent);
    br_pixelmap* picture = nullptr;
    if (car != nullptr && OpenPictureFolder(&folder, car)) {
        char stem[kPath_capacity];
        char name[kPath_capacity];
        Stem(stem, sizeof stem, car->short_name);
        std::snprintf(name, sizeof name, "%.200s64", stem);
        picture = TakePicture(&folder, name);
        ClosePictureFolder(&folder);
    }
    PutInSlot(kSmall_picture_slot, picture);
    return picture != nullptr;
}

void FRONTEND_ShowPictureOnButton(int slot, int button) {
    if (button < 0 || button >= gFrontend.button_count || slot < 0 || slot >= gFrontend.picture_count) {
        return;
    }
    tFrontend_button& b = gFrontend.buttons[button];
    const br_pixelmap* picture = gFrontend.pictures[slot];
    for (br_pixelmap* map : b.maps) {
        if (map == nullptr) {
            continue;
        }
        if (picture != nullptr && picture->type == map->type && picture->width == map->width &&
            picture->height == map->height) {
            BrPixelmapCopy(map, picture);
        } else {
            BrPixelmapFill(map, 0);
        }
    }
    if (b.maps[0] != nullptr) {
        BrMapUpdate(b.maps[0], BR_MAPU_ALL);
    }
    if (b.material != nullptr) {
        BrMaterialUpdate(b.material, BR_MATU_ALL);
    }
}
