// The sdl backend: one real window, its events, the keyboard, the real clock.
#include "host/host_backend.h"
#include "host/host_internal.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Null means there is no window, before creation and again after SdlDestroyWindow. The functions
// below test it or pass it on with that meaning.
SDL_Window* gWindow;
// The counter at start-up, where HostTimeMs counts from.
uint64_t gStart_counter;
// Can stay null while the window exists: SdlCreateWindow still succeeds without a renderer, and
// SdlPresent then shows nothing.
SDL_Renderer* gRenderer;
// Kept from frame to frame and made again by SdlPresent only when the frame's size or pixel format
// changes.
SDL_Texture* gTexture;
int gTexture_width, gTexture_height;
// Means something only while gTexture is set; DestroyTexture leaves it as it was.
Uint32 gTexture_format;
// Frames are made into the window's 32-bit pixels here (SDL's software
// renderer converts 16-bit ones a pixel at a time).
bool gConvert_frames;
// A renderer that does not wait for the display: presents are spaced by
// the display's period here instead, sleeping (0: not paced).
int64_t gPresent_period_ns;
// On the monotonic clock. A tv_sec of 0 stands for no present yet, so a new window's first frame
// is not held back.
struct timespec gLast_present;
// Keys that went down since the keyboard state was last read: a press and
// release between two reads still shows as down once.
unsigned char gPressed_since_read[256];

// Frames are shown at least this large.
const int kFrame_window_width = 640;
const int kFrame_window_height = 480;

// One row of the key table. Two SDL keys may share a code (BACKSLASH and NONUSHASH are both 43),
// so a code does not lead back to a single SDL key.
struct tScan_pair {
    SDL_Scancode sdl;
    int code;
};

// SDL scancodes (USB usages) to the DirectInput keyboard scan codes.
const tScan_pair kScan_pairs[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

// SDL gives mouse positions inside the window, while the host's cursor is kept in screen
// coordinates. With the window at (100, 50), an event at (20, 30) becomes (120, 80). Without a
// window the position passes through unchanged.
void ScreenPosition(int window_x, int window_y, int* x, int* y) {
    int wx = 0, wy = 0;
    if (gWindow) SDL_GetWindowPosition(gWindow, &wx, &wy);
    *x = wx + window_x;
    *y = wy + window_y;
}

// The -1 for middle and extra buttons makes Translate drop the event before it moves the cursor.
int MouseButton(Uint8 button) {
    if (button == SDL_BUTTON_LEFT) return 0;
    if (button == SDL_BUTTON_RIGHT) return 1;
    return -1;
}

// Both SdlPumpEvents and SdlWaitEvent hand their SDL events to this function. It changes
// gHost_window in place and queues host events; keys and characters carry the cursor position last
// stored by a mouse event or by SdlReadCursor.
void Translate(const SDL_Event& event) {
    tHost_window_state& window = gHost_window;
    switch (event.type) {
    case SDL_QUIT: HostWindowEvent(eHost_event_quit); break;
    case SDL_WINDOWEVENT:
        // Events may still be waiting in SDL's queue after their window is gone, so the id must
        // match the present window.
        if (!gWindow || event.window.windowID != SDL_GetWindowID(gWindow)) break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: HostWindowEvent(eHost_event_focus_gained); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: HostWindowEvent(eHost_event_focus_lost); break;
        case SDL_WINDOWEVENT_MINIMIZED: HostWindowEvent(eHost_event_minimised); break;
        case SDL_WINDOWEVENT_RESTORED: HostWindowEvent(eHost_event_restored); break;
        case SDL_WINDOWEVENT_CLOSE: HostWindowEvent(eHost_event_close); break;
        case SDL_WINDOWEVENT_EXPOSED: HostWindowEvent(eHost_event_paint); break;
        // Moves and size changes only update the stored rectangle; no host event is queued for
        // them.
        case SDL_WINDOWEVENT_MOVED:
            window.x = event.window.data1;
            window.y = event.window.data2;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            window.width = event.window.data1;
            window.height = event.window.data2;
            break;
        default: break;
        }
        break;
    case SDL_TEXTINPUT:
        // Only ASCII is typed; the bytes of other characters are dropped.
        for (const char* p = event.text.text; *p; p++) {
            // SDL text is UTF-8, where each byte of a multi-byte character is 0x80 or more, so
            // testing single bytes drops such a character whole: an e-acute arrives as C3 A9 and
            // both bytes go.
            unsigned char c = static_cast<unsigned char>(*p);
            if (c < 0x80) HostQueueEvent(eHost_event_char, c, 0, window.cursor_x, window.cursor_y);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int code = HostSdlScanCode(event.key.keysym.scancode);
        // 0 means the key has no row in kScan_pairs; its press and its release are both dropped.
        if (!code) break;
        int down = event.type == SDL_KEYDOWN;
        // This note outlives the release. SdlReadKeyboard reports it once and clears it.
        if (down && code > 0 && code < 256) gPressed_since_read[code] = 1;
        HostQueueEvent(down ? eHost_event_key_down : eHost_event_key_up, code, 0, window.cursor_x, window.cursor_y);
        if (down) {
            // The control characters these keys type (text input gives none).
            int typed = 0;
            // The key-down is queued first and its character after it, so a reader sees the press
            // before the text. Repeated key-downs from a held key type the character again.
            switch (event.key.keysym.scancode) {
            case SDL_SCANCODE_RETURN:
            case SDL_SCANCODE_KP_ENTER: typed = 13; break;
            case SDL_SCANCODE_BACKSPACE: typed = 8; break;
            case SDL_SCANCODE_TAB: typed = 9; break;
            case SDL_SCANCODE_ESCAPE: typed = 27; break;
            default: break;
            }
            if (typed) HostQueueEvent(eHost_event_char, typed, 0, window.cursor_x, window.cursor_y);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = MouseButton(event.button.button);
        if (button < 0) break;
        int x, y;
        ScreenPosition(event.button.x, event.button.y, &x, &y);
        // Stored before the event is queued, so that later key events carry the place of this
        // click.
        window.cursor_x = x;
        window.cursor_y = y;
        tHost_event_kind kind = eHost_event_mouse_up;
        // SDL counts quick clicks in a row. Only the second is a double click; a third arrives
        // with clicks at 3 and is a plain press again. A release is a mouse-up whatever the count.
        if (event.type == SDL_MOUSEBUTTONDOWN)
            kind = event.button.clicks == 2 ? eHost_event_mouse_double : eHost_event_mouse_down;
        HostQueueEvent(kind, 0, button, x, y);
        break;
    }
    case SDL_MOUSEMOTION: {
        int x, y;
        ScreenPosition(event.motion.x, event.motion.y, &x, &y);
        window.cursor_x = x;
        window.cursor_y = y;
        // Motion is queued with button 0 whether or not a button is held, so the button field
        // tells nothing here.
        HostQueueEvent(eHost_event_mouse_move, 0, 0, x, y);
        break;
    }
    default: break;
    }
}

// Has to run before the renderer is destroyed: SDL frees a renderer's textures along with it, and
// gTexture would then point at freed memory. Calling it with no texture is harmless.
void DestroyTexture() {
    if (gTexture) SDL_DestroyTexture(gTexture);
    gTexture = nullptr;
    gTexture_width = gTexture_height = 0;
}

// The hints come before SDL_Init because SDL looks at the signal one while it initialises. Returns
// 0 with the reason on stderr when SDL cannot start.
int SdlStart() {
    // The host installs its own fault and termination handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window is the window's close request, not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Otherwise SDL may minimise a fullscreen window as soon as it loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        fprintf(stderr, "host: SDL: %s\n", SDL_GetError());
        return 0;
    }
    gStart_counter = SDL_GetPerformanceCounter();
    return 1;
}

// Whether the renderer draws through an OpenGL that rasterises on the
// processor (Mesa's llvmpipe, softpipe), unless a driver was asked for.
bool GlRasterisesInSoftware() {
    // A driver named through the hint, which SDL also reads from the environment, is respected
    // even if it turns out slow.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked && *asked) return false;
    SDL_RendererInfo info;
    // Comparing six letters also accepts SDL's opengles and opengles2 renderers. For other
    // renderers there is no GL context to ask, so the check ends here.
    if (SDL_GetRendererInfo(gRenderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    typedef const unsigned char* GetStringFn(unsigned int);
    // Looked up at run time, so this code needs neither the OpenGL headers nor a link to the
    // library.
    GetStringFn* get_string = reinterpret_cast<GetStringFn*>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(0x1F01) : nullptr;  // GL_RENDERER
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    return std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") || std::strstr(text, "Software Rasterizer");
}

// A second call keeps the window and its renderer and changes only the title and, if both sides
// are positive, the size. Returns 0 only when the window itself cannot be made.
int SdlCreateWindow(const char* title, int width, int height) {
    if (gWindow) {
        SDL_SetWindowTitle(gWindow, title);
        if (width > 0 && height > 0) SDL_SetWindowSize(gWindow, width, height);
        return 1;
    }
    // A new window needs some size, so 0 or less becomes 1; SdlPresent enlarges it when the first
    // frame comes.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    gWindow = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    if (!gWindow) {
        fprintf(stderr, "host: SDL window: %s\n", SDL_GetError());
        return 0;
    }
    gRenderer = SDL_CreateRenderer(gWindow, -1, SDL_RENDERER_PRESENTVSYNC);
    // Some drivers refuse a renderer that waits for the display. One without the wait is better
    // than none, and the pacing set up below takes over.
    if (!gRenderer) gRenderer = SDL_CreateRenderer(gWindow, -1, 0);
    gConvert_frames = false;
    if (gRenderer && GlRasterisesInSoftware()) {
        // A frame copied through a software OpenGL costs several cores;
        // SDL's own software renderer puts it on the window directly.
        // (The window's own surface, not one SDL would make through OpenGL.)
        SDL_DestroyRenderer(gRenderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        gRenderer = SDL_CreateRenderer(gWindow, -1, SDL_RENDERER_SOFTWARE);
        // Widening here pays only if the window holds the same 32-bit format, since SDL can then
        // copy the pixels without converting them again.
        gConvert_frames = gRenderer && SDL_GetWindowPixelFormat(gWindow) == SDL_PIXELFORMAT_RGB888;
    }
    SDL_RendererInfo info;
    gPresent_period_ns = 0;
    // (The software renderer reports the display's wait it was asked for
    // without waiting.)
    if (gRenderer && SDL_GetRendererInfo(gRenderer, &info) == 0 &&
        (!(info.flags & SDL_RENDERER_PRESENTVSYNC) || (info.flags & SDL_RENDERER_SOFTWARE))) {
        SDL_DisplayMode mode;
        // SDL reports a rate of 0 when it is unknown, which would divide by zero below, so 60 is
        // used. That gives a period of 16666666 ns.
        const int hz = SDL_GetWindowDisplayMode(gWindow, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
        gPresent_period_ns = 1000000000LL / hz;
        // Forgets the time of a previous window's last frame.
        gLast_present = timespec{};
    }
    if (!gRenderer) fprintf(stderr, "host: SDL renderer: %s\n", SDL_GetError());
    SDL_StartTextInput();
    SDL_RaiseWindow(gWindow);
    // Without a window manager raising gives no keyboard focus: keys would
    // go elsewhere until the window was clicked.
    if (SDL_SetWindowInputFocus(gWindow) != 0) fprintf(stderr, "host: SDL focus: %s\n", SDL_GetError());
    return 1;
}

// Takes things down in the reverse order of their making: texture, renderer, window. Each step
// tests its pointer, so SdlStop can call this when the window is already gone.
void SdlDestroyWindow() {
    DestroyTexture();
    if (gRenderer) SDL_DestroyRenderer(gRenderer);
    gRenderer = nullptr;
    if (gWindow) {
        SDL_StopTextInput();
        SDL_DestroyWindow(gWindow);
    }
    gWindow = nullptr;
}

void SdlStop() {
    SdlDestroyWindow();
    SDL_Quit();
}

// Without a window the request is dropped, not kept for a later one. The move still happens when
// the size is 0 by 0.
void SdlSetWindowRect(int x, int y, int width, int height) {
    if (!gWindow) return;
    SDL_SetWindowPosition(gWindow, x, y);
    // A window cannot be 0 by 0; it keeps its size then.
    if (width > 0 && height > 0) SDL_SetWindowSize(gWindow, width, height);
}

// The seconds are widened to 64 bits before multiplying, as a 32-bit product would overflow after
// about two seconds.
int64_t Nanoseconds(const struct timespec& t) { return (int64_t)t.tv_sec * 1000000000LL + t.tv_nsec; }

// Sleeps until a display period has passed since the last present (a
// late frame is shown at once and the periods count from it).
void PacePresent() {
    if (gPresent_period_ns == 0) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // With a last present at 1000000000 ns and a 60 Hz period of 16666666 ns, the next is due at
    // 1016666666 ns.
    int64_t due = Nanoseconds(gLast_present) + gPresent_period_ns;
    if (gLast_present.tv_sec != 0 && Nanoseconds(now) < due) {
        const struct timespec until = {(time_t)(due / 1000000000LL), (long)(due % 1000000000LL)};
        // The deadline is an absolute time, so sleeping again after a signal does not make the
        // wait longer.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        // The planned time is stored, not the time of waking. Waking 1 ms late therefore does not
        // push back the next frame, and small delays do not add up.
        gLast_present = until;
    } else {
        gLast_present = now;
    }
}

// The 32-bit 0RGB pixel of each 16-bit one of a format, as SDL converts
// it (made once per format).
const uint32_t* WideningTable(int is_565) {
    // Slot 1 is for 565 and slot 0 for 555. A table is filled at its first use and not resized
    // afterwards, so the returned pointer stays good.
    static std::vector<uint32_t> tables[2];
    std::vector<uint32_t>& table = tables[is_565 ? 1 : 0];
    if (table.empty()) {
        std::vector<uint16_t> all(65536);
        // Each possible 16-bit value in order, treated as an image 65536 pixels wide and one high:
        // the converted pixel at position n is then the answer for value n.
        for (size_t i = 0; i < all.size(); i++) all[i] = (uint16_t)i;
        table.resize(all.size());
        // If SDL fails, the table becomes all zeros and frames come out black. It is no longer
        // empty by then, so the conversion is not tried again.
        if (SDL_ConvertPixels((int)all.size(), 1, is_565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555, all.data(),
                              (int)all.size() * 2, SDL_PIXELFORMAT_RGB888, table.data(), (int)table.size() * 4) != 0)
            std::fill(table.begin(), table.end(), 0u);
        // Clears the unused top byte, whatever SDL put there, so that widened pixels are plain
        // 0RGB.
        for (uint32_t& pixel : table) pixel &= 0xFFFFFFu;
    }
    return table.data();
}

// Enlarges the window if needed, gets a matching texture, fills it from the 16-bit frame, then
// draws, waits and presents. Rows start stride_bytes apart, which may be more than width * 2.
void SdlPresent(const uint16_t* pixels, int width, int height, int stride_bytes, int is_565) {
    if (!gWindow || !gRenderer) return;
    int window_width, window_height;
    SDL_GetWindowSize(gWindow, &window_width, &window_height);
    // The window grows to fit but does not shrink here. For a 640 by 480 frame an 800 by 400
    // window becomes 800 by 480; a 320 by 200 frame still asks for 640 by 480 and is stretched
    // over the window.
    int wanted_width = width > kFrame_window_width ? width : kFrame_window_width;
    int wanted_height = height > kFrame_window_height ? height : kFrame_window_height;
    if (window_width < wanted_width || window_height < wanted_height) {
        if (window_width < wanted_width) window_width = wanted_width;
        if (window_height < wanted_height) window_height = wanted_height;
        SDL_SetWindowSize(gWindow, window_width, window_height);
        // Stored at once, so the host knows the new size before SDL's size event has been pumped.
        gHost_window.width = window_width;
        gHost_window.height = window_height;
    }
    Uint32 format = gConvert_frames ? SDL_PIXELFORMAT_RGB888 : is_565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
    // A switch between 565 and 555 also needs a new texture, unless frames are widened here, when
    // both use the same 32-bit format.
    if (!gTexture || gTexture_width != width || gTexture_height != height || gTexture_format != format) {
        DestroyTexture();
        gTexture = SDL_CreateTexture(gRenderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        // The frame is lost, but gTexture is null now, so the next present tries again.
        if (!gTexture) {
            fprintf(stderr, "host: SDL texture: %s\n", SDL_GetError());
            return;
        }
        gTexture_width = width;
        gTexture_height = height;
        gTexture_format = format;
    }
    if (gConvert_frames) {
        void* out;
        int out_stride;
        if (SDL_LockTexture(gTexture, nullptr, &out, &out_stride) != 0) return;
        // Both sides step by their own stride in bytes, since the locked texture's rows may be
        // longer than width * 4.
        for (int y = 0; y < height; y++)
            HostSdlWidenRow(reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                              (ptrdiff_t)y * stride_bytes),
                            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + (ptrdiff_t)y * out_stride), width,
                            is_565);
        SDL_UnlockTexture(gTexture);
    } else {
        SDL_UpdateTexture(gTexture, nullptr, pixels, stride_bytes);
    }
    // The copy covers the whole window: nothing to clear first.
    SDL_RenderCopy(gRenderer, gTexture, nullptr, nullptr);
    // Waits after the drawing, so the time spent on it counts as part of the display period.
    PacePresent();
    SDL_RenderPresent(gRenderer);
}

void SdlPumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(event);
}

// Returns 1 even if the time ran out with no event, so a caller cannot take the result as a sign
// that something was queued. At most one event is translated.
int SdlWaitEvent() {
    // Bounded, so that a quit signal is seen while nothing else comes.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100)) Translate(event);
    return 1;
}

// Sets 0x80, DirectInput's mark for a key that is down, at each held or tapped code. Keys that
// were tapped but are up again are also marked in gHost_key_taps, which is rebuilt by this read.
void SdlReadKeyboard(unsigned char state[256]) {
    // The events first, so that a press the state shows is already noted.
    SdlPumpEvents();
    memset(state, 0, 256);
    memset(gHost_key_taps, 0, sizeof(gHost_key_taps));
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (!keys) return;
    for (const tScan_pair& pair : kScan_pairs) {
        // SDL's array has count entries, so the scancode is checked before it is used as an index.
        int held = pair.sdl < count && keys[pair.sdl];
        // A quick tap of Return leaves gPressed_since_read[28] at 1 with the key up: state[28] and
        // gHost_key_taps[28] both become 0x80. At the next read the note is gone and both stay 0.
        if (held || gPressed_since_read[pair.code]) state[pair.code] = 0x80;
        if (!held && gPressed_since_read[pair.code]) gHost_key_taps[pair.code] = 0x80;
    }
    memset(gPressed_since_read, 0, sizeof(gPressed_since_read));
}

// On failure the two outputs are left untouched, so they should hold usable values before the
// call. Uses the display the window is on, or the first one if there is no window.
void SdlGetScreenSize(int* width, int* height) {
    SDL_DisplayMode mode;
    int display = gWindow ? SDL_GetWindowDisplayIndex(gWindow) : 0;
    if (display < 0) display = 0;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

// Asks for the screen position directly, in the same coordinates ScreenPosition produces, without
// waiting for a mouse event.
void SdlReadCursor() { SDL_GetGlobalMouseState(&gHost_window.cursor_x, &gHost_window.cursor_y); }

void SdlShowCursor(int visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

// While captured, mouse events keep coming when the pointer is outside the window.
void SdlCaptureMouse(int capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

// Blocks until the box is dismissed. Returns 1 if it was shown and 0 if SDL could not show it.
int SdlMessageBox(const char* caption, const char* text, int is_error) {
    Uint32 flags = is_error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    return SDL_ShowSimpleMessageBox(flags, caption, text, gWindow) == 0;
}

uint64_t SdlCounter() { return SDL_GetPerformanceCounter(); }

uint64_t SdlCounterFrequency() { return SDL_GetPerformanceFrequency(); }

void SdlSleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

// Wraps to 0 after 2^32 ms, about 49.7 days. Differences taken in uint32_t stay right across the
// wrap.
uint32_t SdlTimeMs() {
    uint64_t frequency = SDL_GetPerformanceFrequency();
    if (!frequency) return 0;
    uint64_t elapsed = SDL_GetPerformanceCounter() - gStart_counter;
    // Whole seconds and the rest are scaled apart, so that elapsed * 1000 cannot overflow on a
    // long run. At 1000000000 ticks a second, 2500000000 ticks give 2 * 1000 + 500 = 2500.
    return static_cast<uint32_t>(elapsed / frequency * 1000 + elapsed % frequency * 1000 / frequency);
}

// Wall-clock time, which can jump when the system clock is set; intervals belong to the counter.
int64_t SdlCalendarSeconds() { return static_cast<int64_t>(time(nullptr)); }

// Input comes from the system alone.
void SdlNothing() {}

}  // namespace

// Both rows must hold at least width pixels; a width of 0 writes nothing. Any nonzero is_565
// selects the 565 table.
void HostSdlWidenRow(const uint16_t* in, uint32_t* out, int width, int is_565) {
    const uint32_t* table = WideningTable(is_565);
    for (int x = 0; x < width; x++) out[x] = table[in[x]];
}

// Searches the table from the start and returns the first match. No row uses code 0, so 0 can only
// mean an unknown key.
int HostSdlScanCode(int sdl_scancode) {
    for (const tScan_pair& pair : kScan_pairs)
        if (pair.sdl == sdl_scancode) return pair.code;
    return 0;
}

// The designated initialisers must keep the order in which tHost_backend declares its members, or
// C++ rejects them. The script and idle entries point to a function that does nothing, so they can
// be called like the others.
const tHost_backend kHost_sdl = {
    .name = "sdl",
    .start = SdlStart,
    .stop = SdlStop,
    .create_window = SdlCreateWindow,
    .destroy_window = SdlDestroyWindow,
    .set_window_rect = SdlSetWindowRect,
    .get_screen_size = SdlGetScreenSize,
    .show_cursor = SdlShowCursor,
    .message_box = SdlMessageBox,
    .present = SdlPresent,
    .pump_events = SdlPumpEvents,
    .pump_script = SdlNothing,
    .wait_event = SdlWaitEvent,
    .idle_read = SdlNothing,
    .read_keyboard = SdlReadKeyboard,
    .read_cursor = SdlReadCursor,
    .capture_mouse = SdlCaptureMouse,
    .counter_frequency = SdlCounterFrequency,
    .counter = SdlCounter,
    .sleep = SdlSleep,
    .time_ms = SdlTimeMs,
    .calendar_seconds = SdlCalendarSeconds,
    .joystick = &kHost_joystick_sdl,
    .audio = &kHost_audio_sdl,
    .net = &kHost_net_udp,
};
