// Pixelmaps that a flic plays into.
#include "world/flic_pixelmaps.h"

#include <cstring>

#include "kit/pixelmap.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/shade_tables.h"

br_pixelmap* StartFlicIntoNewPixelmap(const char* name, tFlic* flic, const uint8_t* data, uint32_t size) {
    *flic = tFlic{};
    int type = gBack_screen != nullptr ? (int)gBack_screen->type : (int)BR_PMT_RGB_565;
    // Start once to learn the size, then into a pixelmap of that size.
    if (StartFlic(name, -1, flic, data, size, nullptr, 0, 0, 0) != 0) {
        EndFlic(flic);
        *flic = tFlic{};
        return nullptr;
    }
    int width = flic->width, height = flic->height;
    int pixel = (int)BrPixelmapPixelSize((br_uint8)type);
    int row = ((width * pixel + 3) / 4) * 4;
    uint32_t bytes = row * height > 0 ? (uint32_t)(row * height) : 4u;
    void* pixels = MemAllocate(bytes, kMem_video_pixels);
    std::memset(pixels, 0, bytes);
    br_pixelmap* map = NewPixelmap(type, width, height, pixels, 0);
    map->row_bytes = row;
    EndFlic(flic);
    *flic = tFlic{};
    StartFlic(name, -1, flic, data, size, map, 0, 0, 0);
    return map;
}

void FreeFlicPixelmap(br_pixelmap* map) {
    if (map == nullptr) {
        return;
    }
    BrPixelmapDirty(map);  // queued drawing may read the pixels
    MemFree(map->pixels);
    map->pixels = nullptr;
    BrPixelmapFree(map);
}
