// The quit confirmation: two values, no and yes, moved by left and right;
// Return takes the value shown, Escape answers no.
#include "frontend/frontend_internal.h"
#include "frontend/interface_screen.h"
#include "game/game_main.h"
#include "host/host.h"
#include "kit/pixelmap.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/poly_fonts.h"
#include "platform/win32_main.h"

namespace {

enum { kQuit_font = 17, kPanel_w = 280, kPanel_h = 110, kQuit_frame_ms = 20 };

const char* const kQuit_words[2] = {"NO", "YES"};

// Draws the question with the value shown lit; done when Return or keypad
// Enter takes it.
int QuitFrame(int* value, int*) {
    if (gBack_screen != nullptr) {
        int x = (gBack_screen->width - kPanel_w) / 2;
        int y = (gBack_screen->height - kPanel_h) / 2;
        BrPixelmapRectangleFill(gBack_screen, x, y, kPanel_w, kPanel_h, 0x10A2);
        BrPixelmapRectangle(gBack_screen, x, y, kPanel_w, kPanel_h, 0xFD20);
        DrawPolyFontText("QUIT?", x + kPanel_w / 2, y + 18, kQuit_font, kAlign_centre, 1);
        for (int v = 0; v < 2; v++) {
            float opacity = v == *value ? 1.0f : 0.35f;
            DrawPolyFontTextScaled(kQuit_words[v], x + kPanel_w / 4 + v * kPanel_w / 2, y + 64, kQuit_font,
                                   kAlign_centre, 1, opacity);
        }
        PDPresentBackScreen();
    }
    PDServiceMessages();
    // One frame at a time, not a spin.
    HostSleep(kQuit_frame_ms);
    return KeyIsDown(kFe_key_return) || KeyIsDown(kFe_key_enter);
}

// The game's context of the question; none of the values is forbidden in
// the contexts the game asks from.
int QuitStart(int* value, int*) {
    if (*value != kQuit_value_no && *value != kQuit_value_yes) {
        *value = kQuit_value_no;
    }
    return 0;
}

tInterface_spec MakeQuitSpec() {
    tInterface_spec spec = {};
    spec.initial_slot = 0;
    for (int d = 0; d < kInterface_direction_count; d++) {
        for (int s = 0; s < kInterface_slot_count; s++) {
            spec.directions[d].next_slot[s] = -1;
            spec.directions[d].minimum[s] = kQuit_value_no;
            spec.directions[d].maximum[s] = kQuit_value_yes;
        }
    }
    spec.directions[eInterface_left].step[0] = -1;
    spec.directions[eInterface_right].step[0] = 1;
    spec.frame_hook[0] = QuitFrame;
    spec.escape_result[0] = 1;
    spec.start_hook_1 = QuitStart;
    spec.escape_value = kQuit_value_no;
    spec.unused_4 = 1;
    spec.flic_triple_count = 1;
    spec.flics[0] = &gQuit_flic;
    return spec;
}

tInterface_spec gQuit_spec = MakeQuitSpec();

}  // namespace

tInterface_spec* gQuit_interface_spec = &gQuit_spec;
