// The placeholder menus' keys and picture.
#include "frontend/placeholder_screen.h"

#include <cstring>

#include "kit/pixelmap.h"
#include "platform/pd_input.h"
#include "platform/pd_services.h"

namespace {

// Keeps the top 5, 6 and 5 bits of the colours: 16, 24, 72 become 2, 6 and 9, packed as 0x10C9.
uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

void Present() { PDPresentBackScreen(); }

}  // namespace

int PlaceholderKeyPressed(tPlaceholder_key* key) {
    int32_t stamps[kKey_count];
    std::memset(stamps, 0, sizeof(stamps));
    PDReadKeyboard(stamps, 1);
    int down = stamps[key->key_code] != 0;
    if (!down) {
        // A key still held from the screen before gives 0 until it is let go once. After that,
        // each call while it is down gives 1.
        key->seen_up = 1;
        return 0;
    }
    return key->seen_up;
}

void PlaceholderPresentMenu(int frame) {
    if (gBack_screen == nullptr) {
        return;
    }
    BrPixelmapFill(gBack_screen, Rgb565(16, 24, 72));
    for (int i = 0; i < 4; i++) {
        uint16_t colour = i == 0 ? Rgb565(240, 150, 20) : Rgb565(120, 120, 140);
        BrPixelmapRectangleFill(gBack_screen, 200, 140 + i * 60, 240, 40, colour);
    }
    // A blinking marker by the lit bar.
    if ((frame / 10) % 2 == 0) {
        BrPixelmapRectangleFill(gBack_screen, 170, 150, 20, 20, Rgb565(250, 250, 250));
    }
    Present();
}
