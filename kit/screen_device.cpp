// The software screen device: front screens in memory, presented through
// the host.
#include "kit/screen_device.h"

#include <strings.h>
#include <cstddef>
#include <cstring>

#include "host/host.h"
#include "kit/kit_internal.h"
#include "kit/kit_memory.h"
#include "kit/render.h"
#include "kit/render_internal.h"

namespace {

// The limit is per device: a ninth screen open at once is refused with null.
const int kMaxScreens = 8;

// A null slot is free. The device owns both the screens and the palette; the palette is made on
// the first palette call and lasts until the device ends.
struct ScreenState {
    br_pixelmap* screens[kMaxScreens];
    br_pixelmap* palette;  // 1 x 256 RGBX, the device's own
};

void EndDevice(br_device* device);

ScreenState gStates[2];
// Entry i here belongs with gStates[i]; StateOf relies on the two arrays keeping the same order.
br_device gDevices[2] = {
    {"3DFX_WIN", BrScreenDeviceBegin, EndDevice, &gStates[0]},
    {"D3D", BrScreenDeviceBegin, EndDevice, &gStates[1]},
};

// Matches by address, so a device registered by other code yields null even if its name is the
// same.
ScreenState* StateOf(const br_device* device) {
    for (int i = 0; i < 2; ++i)
        if (device == &gDevices[i]) return &gStates[i];
    return nullptr;
}

int ScreenSlot(ScreenState* st, const br_pixelmap* pm) {
    for (int i = 0; i < kMaxScreens; ++i)
        if (pm && st->screens[i] == pm) return i;
    return -1;
}

// The device state of an open screen, or null.
ScreenState* ScreenOf(const br_pixelmap* pm, int* slot) {
    // Both tests are needed: a pixelmap may carry the device pointer without being one of its open
    // screens. The pixelmap must still be allocated, since its device field is read first.
    if (!pm) return nullptr;
    ScreenState* st = StateOf(static_cast<const br_device*>(pm->device));
    if (!st) return nullptr;
    int s = ScreenSlot(st, pm);
    if (s < 0) return nullptr;
    if (slot) *slot = s;
    return st;
}

// Leaves the static state empty, so the same device can be registered and opened again later.
void EndDevice(br_device* device) {
    ScreenState* st = StateOf(device);
    if (!st) return;
    for (int i = 0; i < kMaxScreens; ++i) {
        if (st->screens[i]) {
            br_pixelmap* pm = st->screens[i];
            st->screens[i] = nullptr;
            BrPixelmapFree(pm);
        }
    }
    if (st->palette) {
        // The renderer must let go of this palette before it is freed. A palette set by the other
        // device or by the program is left in place.
        if (BrRenderPaletteGet() == st->palette) BrRenderPaletteSet(nullptr);
        BrPixelmapFree(st->palette);
        st->palette = nullptr;
    }
}

}  // namespace

br_device* BrScreenDeviceBegin(const char* arguments) {
    if (arguments && strcasecmp(arguments, "D3D") == 0) return &gDevices[1];
    return &gDevices[0];
}

br_pixelmap* BrScreenOpen(const char* device_name, void*, br_int32 width, br_int32 height, br_int32 bits_per_pixel,
                          br_uint8 type, const br_token_value*) {
    if (!device_name) return nullptr;
    // An unregistered device is added on demand. The name is passed on as the begin arguments,
    // which is how BrScreenDeviceBegin picks the right one of the two.
    br_device* dev = BrDevFind(device_name);
    if (!dev) {
        if (strcasecmp(device_name, "3DFX_WIN") != 0 && strcasecmp(device_name, "D3D") != 0) return nullptr;
        if (BrDevAddStatic(&dev, BrScreenDeviceBegin, device_name) != BRE_OK || !dev) return nullptr;
    }
    ScreenState* st = StateOf(dev);
    if (!st) return nullptr;
    // The default size needs both values to be zero; 0 x 480 falls through to the range check and
    // is refused.
    if (width == 0 && height == 0) {
        width = 640;
        height = 480;
    }
    if (type == 0) type = BR_PMT_RGB_565;
    if (width < 1 || height < 1 || width > 4096 || height > 4096 || bits_per_pixel != 16 ||
        (type != BR_PMT_RGB_565 && type != BR_PMT_RGB_555))
        return nullptr;
    // Looking up null gives -1, which lets the loop below take the first free slot.
    int slot = ScreenSlot(st, nullptr);
    for (int i = 0; i < kMaxScreens && slot < 0; ++i)
        if (!st->screens[i]) slot = i;
    if (slot < 0) return nullptr;
    br_pixelmap* pm = BrPixelmapAllocate(type, width, height, nullptr, 0);
    if (!pm) return nullptr;
    // The copy is allocated under the pixelmap, so it is freed along with it.
    pm->identifier = BrResStrDup(pm, dev->identifier);
    pm->device = dev;
    st->screens[slot] = pm;
    return pm;
}

// A pixelmap that is not an open screen is ignored. The slot becomes free for reuse, and the
// device's palette stays.
void BrScreenClose(br_pixelmap* screen) {
    int slot;
    ScreenState* st = ScreenOf(screen, &slot);
    if (!st) return;
    st->screens[slot] = nullptr;
    BrPixelmapFree(screen);
}

br_error BrScreenDoubleBuffer(br_pixelmap* front, br_pixelmap* back) {
    if (!ScreenOf(front, nullptr) || !front->pixels) return BRE_BAD_ARGUMENT;
    KitRenderSettle();
    // With back null or equal to front nothing is copied, and the front is presented as it stands.
    if (back && back != front) {
        if (back->type != front->type) return BRE_BAD_ARGUMENT;
        BrPixelmapCopy(front, back);
    }
    // Address of the visible top left pixel at two bytes a pixel: base 3,2 with 1280-byte rows
    // gives 2 * 1280 + 3 * 2 = 2566. Rows may be wider than the picture, so the row size is passed
    // on separately.
    const uint8_t* p = static_cast<const uint8_t*>(front->pixels) + (std::ptrdiff_t)front->base_y * front->row_bytes +
                       (std::ptrdiff_t)front->base_x * 2;
    HostPresentFrame(reinterpret_cast<const uint16_t*>(p), front->width, front->height, front->row_bytes,
                     front->type == BR_PMT_RGB_565);
    return BRE_OK;
}

br_error BrScreenPaletteSetRange(br_pixelmap* screen, br_pixelmap* palette, br_int32 first, br_int32 count) {
    ScreenState* st = ScreenOf(screen, nullptr);
    if (!st || !palette || !palette->pixels || palette->width == 0 || palette->height == 0) return BRE_BAD_ARGUMENT;
    const int bytes = RenderPixelBytes(palette->type);
    // Indexed pixels are refused because they hold no colours of their own.
    if (!bytes || palette->type == BR_PMT_INDEX_8) return BRE_BAD_ARGUMENT;
    if (!st->palette) {
        st->palette = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
        if (!st->palette) return BRE_NO_MEMORY;
    }
    // A negative start is cut off the count: first -5, count 1000 becomes 0 and 995. With count 3
    // it becomes -2, no entry is copied and the call still succeeds.
    if (first < 0) {
        count += first;
        first = 0;
    }
    const int n = palette->width * palette->height;
    // Entries are numbered row by row, so in a palette 16 wide entry 20 is column 4 of row 1. A
    // source with fewer than 256 entries leaves the rest as they were.
    for (int i = first; i < first + count && i < 256 && i < n; ++i) {
        const uint8_t* src = static_cast<const uint8_t*>(palette->pixels) +
                             (std::ptrdiff_t)(palette->base_y + i / palette->width) * palette->row_bytes +
                             (std::ptrdiff_t)(palette->base_x + i % palette->width) * bytes;
        int r, g, b, a;
        // An entry that cannot be decoded keeps its former value; alpha is dropped.
        if (!RenderDecodePixel(palette->type, RenderLoadPixel(src, bytes), &r, &g, &b, &a)) continue;
        uint32_t v = ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
        std::memcpy(static_cast<uint8_t*>(st->palette->pixels) + (std::ptrdiff_t)i * st->palette->row_bytes, &v, 4);
    }
    // The map is updated after its entries are written and before the renderer is given it.
    BrMapUpdate(st->palette, BR_MAPU_ALL);
    BrRenderPaletteSet(st->palette);
    return BRE_OK;
}

br_error BrScreenPaletteSet(br_pixelmap* screen, br_pixelmap* palette) {
    return BrScreenPaletteSetRange(screen, palette, 0, 256);
}

// The device keeps ownership, so the caller must not free the result, which goes away with the
// device.
br_pixelmap* BrScreenPalette(br_pixelmap* screen) {
    ScreenState* st = ScreenOf(screen, nullptr);
    return st ? st->palette : nullptr;
}
