// The screen device: the software renderer's screen, opened by device name
// ("3DFX_WIN" or "D3D": both the same software device). A screen is a
// 16-bit front pixelmap; the game draws into an off-screen pixelmap
// matching it (BrPixelmapMatch) and double buffers: the back is copied to
// the front and the front is shown through the host (HostPresentFrame).
#ifndef KIT_SCREEN_DEVICE_H
#define KIT_SCREEN_DEVICE_H

#include "kit/device.h"
#include "kit/kit_types.h"
#include "kit/pixelmap.h"

// The device's begin entry, for static registration (BrDevAddStatic). The
// arguments name the device ("3DFX_WIN" when null or unknown, or "D3D").
br_device* BrScreenDeviceBegin(const char* arguments);

// Opens a screen of the named device (registering it when it is one of the
// two names and not yet registered): width x height (0: 640 x 480), 16 bits
// per pixel, pixel type RGB 565 or RGB 555 (0: 565). The window handle is the
// host's own and is not used; the option tokens (ended by BRT_NONE, may be
// null) are accepted and ignored. Null when the name is unknown or the
// format is not one the device offers.
br_pixelmap* BrScreenOpen(const char* device_name, void* window, br_int32 width, br_int32 height,
                          br_int32 bits_per_pixel, br_uint8 type, const br_token_value* options);
// Frees a screen pixelmap the device opened.
void BrScreenClose(br_pixelmap* screen);

// Copies back onto front (same type; the common size) and presents the
// front screen. BRE_BAD_ARGUMENT when front is not an open screen or the
// types differ.
br_error BrScreenDoubleBuffer(br_pixelmap* front, br_pixelmap* back);

// Hands a 256-entry palette (a 1 x 256 or 256 x 1 pixelmap of 0x00RRGGBB
// values, or any pixel type the kit reads) to the screen's device. On 16-bit
// screens it is only recorded: it becomes the palette 8-bit colour maps
// without one of their own are drawn with. Entries first .. first + count - 1
// of the palette are taken (others keep their values).
br_error BrScreenPaletteSet(br_pixelmap* screen, br_pixelmap* palette);
br_error BrScreenPaletteSetRange(br_pixelmap* screen, br_pixelmap* palette, br_int32 first, br_int32 count);
// The palette recorded for the screen's device (1 x 256, 0x00RRGGBB), or null.
br_pixelmap* BrScreenPalette(br_pixelmap* screen);

#endif
