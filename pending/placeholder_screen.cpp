// The placeholder menus' and race loop's keys and pictures.
#include "pending/placeholder_screen.h"

#include <cstring>

#include "kit/pixelmap.h"
#include "platform/pd_input.h"
#include "platform/pd_services.h"

namespace {

// Keeps the top 5, 6 and 5 bits of the channels without clamping, so each must be 0 to 255.
// Rgb565(16, 24, 72) gives 4096 + 192 + 9 = 4297.
uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

void Present() { PDPresentBackScreen(); }

}  // namespace

// While seen_up is 0, a key that is down is ignored until a poll finds it up. After that, every
// poll while it is held returns 1, not just the first.
int PlaceholderKeyPressed(tPlaceholder_key* key) {
    int32_t stamps[kKey_count];
    std::memset(stamps, 0, sizeof(stamps));
    PDReadKeyboard(stamps, 1);
    int down = stamps[key->key_code] != 0;
    if (!down) {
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

void PlaceholderPresentRace(int frame) {
    if (gBack_screen == nullptr) {
        return;
    }
    int width = gBack_screen->width;
    int height = gBack_screen->height;
    BrPixelmapRectangleFill(gBack_screen, 0, 0, width, height / 2, Rgb565(100, 160, 240));
    BrPixelmapRectangleFill(gBack_screen, 0, height / 2, width, height - height / 2, Rgb565(60, 130, 40));
    for (int y = height / 2; y < height; y++) {
        // The road widens downwards: 100 rows below the horizon half is 160, a strip 320 wide.
        int half = 10 + (y - height / 2) * 3 / 2;
        BrPixelmapRectangleFill(gBack_screen, width / 2 - half, y, 2 * half, 1, Rgb565(70, 70, 70));
    }
    // The offset runs from -60 to 56 in steps of 4 and jumps back every 30 frames.
    int x = width / 2 - 30 + ((frame * 4) % 120) - 60;
    BrPixelmapRectangleFill(gBack_screen, x, height - 110, 60, 40, Rgb565(220, 30, 30));
    Present();
}
