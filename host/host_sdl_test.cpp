/*
 * Checks the sdl backend's key table, its pixel widening and a full run from start-up to shutdown.
 * The key and pixel tests call the helper functions directly and need no window. The other two run
 * in child processes on SDL's dummy video driver, because they set environment variables and start
 * the host. There each step that fails returns its own number, which becomes the exit code and so
 * tells which step went wrong.
 */
#include "host/host.h"
#include "host/host_internal.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Ties two separate mappings together: the scan code found for an SDL key must equal the one found
// for the key's name. A changed row in either one shows up with the name in the message.
TEST(HostSdl, ScanCodesFollowTheKeyNames) {
    const struct {
        SDL_Scancode sdl;
        const char* name;
    } cases[] = {
        {SDL_SCANCODE_RETURN, "RETURN"},
        {SDL_SCANCODE_KP_ENTER, "KPENTER"},
        {SDL_SCANCODE_ESCAPE, "ESCAPE"},
        {SDL_SCANCODE_SPACE, "SPACE"},
        {SDL_SCANCODE_TAB, "TAB"},
        {SDL_SCANCODE_BACKSPACE, "BACKSPACE"},
        {SDL_SCANCODE_LSHIFT, "LSHIFT"},
        {SDL_SCANCODE_RSHIFT, "RSHIFT"},
        {SDL_SCANCODE_LCTRL, "LCTRL"},
        {SDL_SCANCODE_RCTRL, "RCTRL"},
        {SDL_SCANCODE_LALT, "LALT"},
        {SDL_SCANCODE_RALT, "RALT"},
        {SDL_SCANCODE_UP, "UP"},
        {SDL_SCANCODE_DOWN, "DOWN"},
        {SDL_SCANCODE_LEFT, "LEFT"},
        {SDL_SCANCODE_RIGHT, "RIGHT"},
        {SDL_SCANCODE_A, "A"},
        {SDL_SCANCODE_Q, "Q"},
        {SDL_SCANCODE_Z, "Z"},
        {SDL_SCANCODE_0, "0"},
        {SDL_SCANCODE_1, "1"},
        {SDL_SCANCODE_F1, "F1"},
        {SDL_SCANCODE_F10, "F10"},
        {SDL_SCANCODE_F11, "F11"},
        {SDL_SCANCODE_F12, "F12"},
        {SDL_SCANCODE_INSERT, "INSERT"},
        {SDL_SCANCODE_DELETE, "DELETE"},
        {SDL_SCANCODE_HOME, "HOME"},
        {SDL_SCANCODE_END, "END"},
        {SDL_SCANCODE_PAGEUP, "PGUP"},
        {SDL_SCANCODE_PAGEDOWN, "PGDN"},
        {SDL_SCANCODE_KP_0, "KP0"},
        {SDL_SCANCODE_KP_7, "KP7"},
        {SDL_SCANCODE_KP_DIVIDE, "KPDIVIDE"},
        {SDL_SCANCODE_KP_MULTIPLY, "KPMULTIPLY"},
        {SDL_SCANCODE_KP_MINUS, "KPMINUS"},
        {SDL_SCANCODE_KP_PLUS, "KPPLUS"},
        {SDL_SCANCODE_KP_PERIOD, "KPDECIMAL"},
        {SDL_SCANCODE_NUMLOCKCLEAR, "NUMLOCK"},
        {SDL_SCANCODE_SCROLLLOCK, "SCROLLLOCK"},
        {SDL_SCANCODE_PRINTSCREEN, "PRINTSCREEN"},
        {SDL_SCANCODE_CAPSLOCK, "CAPSLOCK"},
        {SDL_SCANCODE_GRAVE, "GRAVE"},
        {SDL_SCANCODE_MINUS, "MINUS"},
        {SDL_SCANCODE_EQUALS, "EQUALS"},
        {SDL_SCANCODE_LEFTBRACKET, "LBRACKET"},
        {SDL_SCANCODE_RIGHTBRACKET, "RBRACKET"},
        {SDL_SCANCODE_SEMICOLON, "SEMICOLON"},
        {SDL_SCANCODE_APOSTROPHE, "APOSTROPHE"},
        {SDL_SCANCODE_BACKSLASH, "BACKSLASH"},
        {SDL_SCANCODE_COMMA, "COMMA"},
        {SDL_SCANCODE_PERIOD, "PERIOD"},
        {SDL_SCANCODE_SLASH, "SLASH"},
    };
    for (const auto& c : cases) EXPECT_EQ(HostSdlScanCode(c.sdl), HostScanCodeFromName(c.name)) << c.name;
    // Keys without a row must give 0, the value on which Translate drops them.
    EXPECT_EQ(HostSdlScanCode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(HostSdlScanCode(SDL_SCANCODE_F24), 0);
}

// The sdl backend on SDL's display-less video driver, in a child process.
int RunSdlBackend() {
    // Ends whatever host is running first, so that HostInit starts again with the variables set
    // below.
    HostShutdown();
    setenv("RUCKSTORM_HOST", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!HostInit()) return 10;
    if (strcmp(HostBackendName(), "sdl") != 0) return 11;
    if (!HostCreateWindow("Ruck2MainWndClass", "Ruckstorm II", 4, 4)) return 12;
    if (!HostWindowExists()) return 13;
    // The window was asked for at 4 by 4, so this frame also forces SdlPresent to enlarge it,
    // which the size check below relies on.
    std::vector<uint16_t> frame(640 * 480, 0xF800);
    HostPresentFrame(frame.data(), 640, 480, 640 * 2, 1);
    // The same pixels as 555. When frames are not widened, the format change makes SdlPresent
    // replace its texture.
    HostPresentFrame(frame.data(), 640, 480, 640 * 2, 0);
    if (HostFramesPresented() < 2) return 14;
    if (gHost_window.width < 640 || gHost_window.height < 480) return 15;
    unsigned char keys[256];
    if (!HostReadKeyboardState(keys)) return 16;
    uint64_t frequency = 0;
    if (!HostQueryPerformanceFrequency(&frequency) || frequency == 0) return 17;
    uint32_t start = HostTimeMs();
    HostSleep(20);
    uint32_t elapsed = HostTimeMs() - start;
    // Allows 1 ms less than the 20 asked for, and up to 5 seconds for a busy machine.
    if (elapsed < 19 || elapsed > 5000) return 18;
    tHost_event event;
    // Empties the queue so that the quit posted next is the event the wait returns. The limit
    // keeps a steady stream of events from hanging the test.
    int taken = 0;
    while (HostPollEvent(&event) && taken < 10000) taken++;
    HostPostQuit();
    if (!HostWaitEvent(&event) || event.kind != eHost_event_quit) return 19;
    HostShowCursor(0);
    // An empty rectangle must be accepted; the sdl backend keeps the window's size then.
    HostSetWindowRect(0, 0, 0, 0);
    HostDestroyWindow();
    HostShutdown();
    return 0;
}

TEST(HostSdl, BackendRunsWithoutADisplay) {
    // The empty pattern accepts any stderr output, so only the exit code decides.
    EXPECT_EXIT(HostExitNow(RunSdlBackend()), ::testing::ExitedWithCode(0), "");
}

// A key pressed and released between two reads of the keyboard state shows
// as down in the next read only: a quick tap of Return is not lost.
int RunQuickTap() {
    HostShutdown();
    setenv("RUCKSTORM_HOST", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!HostInit() || !HostCreateWindow("Ruck2MainWndClass", "Ruckstorm II", 4, 4)) return 10;
    int code = HostScanCodeFromName("RETURN");
    unsigned char keys[256];
    // Clears any presses noted before the test's own events.
    HostReadKeyboardState(keys);
    // Both events are pushed before the keyboard is read again, which makes this a tap between two
    // reads.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event = {};
        event.type = type;
        // Translate goes by the scancode alone and does not look at this id for keys.
        event.key.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
        event.key.keysym.scancode = SDL_SCANCODE_RETURN;
        if (SDL_PushEvent(&event) != 1) return 11;
    }
    tHost_event event;
    // Taking the events first also shows that noting the tap does not cost the queue its key-down:
    // exactly one must arrive.
    int downs = 0;
    while (HostPollEvent(&event)) downs += event.kind == eHost_event_key_down && event.code == code;
    if (downs != 1) return 12;
    // Pushed events do not alter SDL's own key state, so Return is up there and the 0x80 can only
    // come from the noted press.
    if (!HostReadKeyboardState(keys) || !(keys[code] & 0x80)) return 13;
    // The read above used up the note, so a second one must show the key as up.
    if (!HostReadKeyboardState(keys) || (keys[code] & 0x80)) return 14;
    HostDestroyWindow();
    HostShutdown();
    return 0;
}

TEST(HostSdl, AQuickTapShowsInTheNextKeyboardRead) {
    EXPECT_EXIT(HostExitNow(RunQuickTap()), ::testing::ExitedWithCode(0), "");
}

// Every 16-bit pixel of both formats widened as SDL widens it, in a long
// row and a short one.
TEST(HostSdl, FramesAreWidenedAsSdlConvertsThem) {
    std::vector<uint16_t> row(65536 + 5);
    // The multiplier is odd, so the products modulo 65536 reach each 16-bit value once in the
    // first 65536 entries: 0, 40503, 15470 and so on. The last five repeat the first five and give
    // the row an uneven length.
    for (size_t i = 0; i < row.size(); i++) row[i] = (uint16_t)(i * 40503u);
    for (int is_565 : {1, 0}) {
        for (int width : {(int)row.size(), 7}) {
            std::vector<uint32_t> ours(width), sdl(width);
            HostSdlWidenRow(row.data(), ours.data(), width, is_565);
            ASSERT_EQ(SDL_ConvertPixels(width, 1, is_565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555, row.data(),
                                        width * 2, SDL_PIXELFORMAT_RGB888, sdl.data(), width * 4),
                      0);
            for (int x = 0; x < width; x++) {
                // The top byte is masked off in this comparison because SDL's value there does not
                // matter.
                ASSERT_EQ(ours[x] & 0xFFFFFFu, sdl[x] & 0xFFFFFFu) << "pixel " << row[x] << " 565 " << is_565;
                // The host's own pixels must have it at zero, as WideningTable clears it.
                ASSERT_EQ(ours[x] >> 24, 0u);
            }
        }
    }
}

}  // namespace
