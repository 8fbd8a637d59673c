// The network's full-screen notice, shown alone on the screen and, unless
// asked not to wait, held for three seconds before the screen comes back.
#include <cstring>

#include "game/game_flow.h"
#include "host/host.h"
#include "kit/pixelmap.h"
#include "network/net_internal.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

namespace {

enum { kNotice_ms = 3000 };

// Zero when there is no back screen, which also keeps NetFullScreenMessage from saving one.
size_t ScreenBytes() { return gBack_screen != nullptr ? (size_t)gBack_screen->row_bytes * gBack_screen->height : 0; }

}  // namespace

int gNet_last_notice = -1;

// With no_wait the notice is left on the screen and the call returns at once. Otherwise it is held
// while NetWaitStep runs, and the saved screen and palette are put back.
void NetFullScreenMessage(int text_number, int no_wait) {
    gNet_last_notice = text_number;
    DebugPrintf("Net notice %d: %s", text_number, GetGameText(text_number));
    void* pixels = nullptr;
    void* palette = nullptr;
    size_t bytes = ScreenBytes();
    // The screen is saved only for a waiting notice while no race is running or the race is
    // paused. In other cases a waiting notice ends with the screen cleared.
    if (!no_wait && (!gRace_in_progress || gRace_paused) && bytes != 0 && gBack_screen->pixels != nullptr) {
        pixels = MemAllocate((uint32_t)bytes, kMem_quit_vfy_pixels);
        std::memcpy(pixels, gBack_screen->pixels, bytes);
        if (gCurrent_palette != nullptr && gCurrent_palette->pixels != nullptr) {
            palette = MemAllocate(kPalette_bytes, kMem_quit_vfy_pal);
            std::memcpy(palette, gCurrent_palette->pixels, kPalette_bytes);
        }
    }
    DrawFullScreenNotice(GetGameText(text_number));
    if (gBack_screen != nullptr) FadeInFromBlack();
    if (no_wait) return;
    // The elapsed time is an unsigned difference, so it stays right when the clock wraps.
    uint32_t start = HostTimeMs();
    while (HostTimeMs() - start < kNotice_ms) NetWaitStep();
    if (pixels != nullptr) {
        std::memcpy(gBack_screen->pixels, pixels, bytes);
        MemFree(pixels);
        // The palette may be missing even when the pixels were saved.
        if (palette != nullptr) {
            std::memcpy(gCurrent_palette->pixels, palette, kPalette_bytes);
            MemFree(palette);
        }
        PDPresentBackScreen();
        FadeInFromBlack();
    } else if (gBack_screen != nullptr) {
        ClearEntireScreen();
    }
}
