// The keyboard state, key names, the cursor and mouse capture.
#include "host/host.h"
#include "host/host_backend.h"
#include "host/host_internal.h"

#include <cctype>
#include <cstring>

// Answers keyboard, cursor and mouse requests by passing them to the active backend and then
// reading the state it shares through globals. In the null backend one keyboard read fills both
// the caller's table and the tap table, so taps describe the latest read and are fetched after it.
// Cursor requests follow the same path through gHost_window. Key names are looked up in a fixed
// table without touching the backend.
unsigned char gHost_key_state[256];
unsigned char gHost_key_pressed_unread[256];
unsigned char gHost_key_taps[256];

// ---------------------------------------------------------------- keyboard and mouse

int HostReadKeyboardState(unsigned char state[256]) {
    HostEnsureInit();
    // A null table ends the call before the backend runs, so presses not yet read stay pending for
    // the next call.
    if (!state) return 0;
    HostBackend().read_keyboard(state);
    return 1;
}

void HostLastKeyboardTaps(unsigned char taps[256]) {
    if (taps) memcpy(taps, gHost_key_taps, sizeof gHost_key_taps);
}

namespace {

struct tKey_name {
    const char* name;
    int code;
};

// Names must be stored in upper case, because the lookup raises just the caller's letters. The
// order is free: the search is linear.
const tKey_name kKey_names[] = {
    {"ESCAPE", 1},
    {"1", 2},
    {"2", 3},
    {"3", 4},
    {"4", 5},
    {"5", 6},
    {"6", 7},
    {"7", 8},
    {"8", 9},
    {"9", 10},
    {"0", 11},
    {"MINUS", 12},
    {"EQUALS", 13},
    {"BACKSPACE", 14},
    {"TAB", 15},
    {"Q", 16},
    {"W", 17},
    {"E", 18},
    {"R", 19},
    {"T", 20},
    {"Y", 21},
    {"U", 22},
    {"I", 23},
    {"O", 24},
    {"P", 25},
    {"LBRACKET", 26},
    {"RBRACKET", 27},
    {"RETURN", 28},
    {"LCTRL", 29},
    {"A", 30},
    {"S", 31},
    {"D", 32},
    {"F", 33},
    {"G", 34},
    {"H", 35},
    {"J", 36},
    {"K", 37},
    {"L", 38},
    {"SEMICOLON", 39},
    {"APOSTROPHE", 40},
    {"GRAVE", 41},
    {"LSHIFT", 42},
    {"BACKSLASH", 43},
    {"Z", 44},
    {"X", 45},
    {"C", 46},
    {"V", 47},
    {"B", 48},
    {"N", 49},
    {"M", 50},
    {"COMMA", 51},
    {"PERIOD", 52},
    {"SLASH", 53},
    {"RSHIFT", 54},
    {"KPMULTIPLY", 55},
    {"LALT", 56},
    {"SPACE", 57},
    {"CAPSLOCK", 58},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"NUMLOCK", 69},
    {"SCROLLLOCK", 70},
    {"KP7", 71},
    {"KP8", 72},
    {"KP9", 73},
    {"KPMINUS", 74},
    {"KP4", 75},
    {"KP5", 76},
    {"KP6", 77},
    {"KPPLUS", 78},
    {"KP1", 79},
    {"KP2", 80},
    {"KP3", 81},
    {"KP0", 82},
    {"KPDECIMAL", 83},
    {"F11", 87},
    {"F12", 88},
    {"KPENTER", 156},
    {"RCTRL", 157},
    {"KPDIVIDE", 181},
    {"PRINTSCREEN", 183},
    {"RALT", 184},
    {"HOME", 199},
    {"UP", 200},
    {"PGUP", 201},
    {"LEFT", 203},
    {"RIGHT", 205},
    {"END", 207},
    {"DOWN", 208},
    {"PGDN", 209},
    {"INSERT", 210},
    {"DELETE", 211},
};

}  // namespace

int HostScanCodeFromName(const char* name) {
    if (!name) return -1;
    for (const tKey_name& key : kKey_names) {
        const char* a = key.name;
        const char* b = name;
        while (*a && *b && *a == toupper(static_cast<unsigned char>(*b))) {
            a++;
            b++;
        }
        // Both strings must end together, so a prefix is no match: "F1" against "F11" stops with a
        // '1' left over, while "f11" gives 87.
        if (!*a && !*b) return key.code;
    }
    return -1;
}

void HostGetCursorPos(int* x, int* y) {
    HostEnsureInit();
    HostBackend().read_cursor();
    if (x) *x = gHost_window.cursor_x;
    if (y) *y = gHost_window.cursor_y;
}

void HostGetClientCursorPos(int* x, int* y) {
    int sx, sy;
    HostGetCursorPos(&sx, &sy);
    // The window's origin is taken off the cursor position: a cursor at 500 with the window at 120
    // gives 380. Left of or above the window the result is negative.
    if (x) *x = sx - gHost_window.x;
    if (y) *y = sy - gHost_window.y;
}

void HostCaptureMouse(int capture) {
    HostEnsureInit();
    // The flag is stored as 0 or 1 before the backend is called, whatever nonzero value came in.
    gHost_window.mouse_captured = capture ? 1 : 0;
    HostBackend().capture_mouse(capture);
}
