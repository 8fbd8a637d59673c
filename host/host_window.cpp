// The main window, the cursor's display count and message boxes.
#include "host/host.h"
#include "host/host_backend.h"
#include "host/host_internal.h"

#include <cstdio>
#include <string>

// Keeps the window's rectangle and flags, the cursor count and the last message box text in
// globals, and passes changes on to the backend. Apart from the reset and the message text getter,
// the functions call HostEnsureInit before they touch that state. The minimised and foreground
// queries also pump events first, so that they answer from current flags.
tHost_window_state gHost_window;

namespace {

// Signed and not clamped, so each hide needs its own show.
int gCursor_count;
std::string gLast_message_box;

// The screen when the backend cannot tell.
const int kDefault_screen_width = 640;
const int kDefault_screen_height = 480;

}  // namespace

void HostWindowReset() {
    gHost_window = tHost_window_state{};
    gCursor_count = 0;
    gLast_message_box.clear();
}

// ---------------------------------------------------------------- window

int HostCreateWindow(const char* class_name, const char* title, int width, int height) {
    (void)class_name;
    HostEnsureInit();
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // The state is written only once the backend has made the window; a failure returns 0 and
    // leaves the recorded rectangle alone.
    if (!HostBackend().create_window(title ? title : "", width, height)) return 0;
    gHost_window.exists = 1;
    gHost_window.x = 0;
    gHost_window.y = 0;
    gHost_window.width = width;
    gHost_window.height = height;
    gHost_window.minimised = 0;
    return 1;
}

void HostDestroyWindow() {
    HostEnsureInit();
    // A repeated call ends here, so the backend is asked to destroy a window only while one is
    // recorded.
    if (!gHost_window.exists) return;
    HostBackend().destroy_window();
    gHost_window.exists = 0;
    gHost_window.foreground = 0;
    gHost_window.minimised = 0;
}

int HostWindowExists() {
    HostEnsureInit();
    return gHost_window.exists;
}

void HostSetWindowRect(int x, int y, int width, int height) {
    HostEnsureInit();
    if (!gHost_window.exists) return;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    gHost_window.x = x;
    gHost_window.y = y;
    gHost_window.width = width;
    gHost_window.height = height;
    HostBackend().set_window_rect(x, y, width, height);
}

namespace {

// The window's state after the events due now (a read that counts towards
// the busy-wait step).
const tHost_window_state& FreshWindowState() {
    HostEnsureInit();
    HostPumpEvents();
    HostBackend().idle_read();
    return gHost_window;
}

}  // namespace

int HostWindowIsMinimised() {
    const tHost_window_state& window = FreshWindowState();
    return window.exists && window.minimised;
}

int HostWindowIsForeground() {
    const tHost_window_state& window = FreshWindowState();
    return window.exists && window.foreground;
}

void HostGetScreenSize(int* width, int* height) {
    HostEnsureInit();
    // Filled in before the call, so a backend that writes nothing leaves 640 x 480.
    int w = kDefault_screen_width, h = kDefault_screen_height;
    HostBackend().get_screen_size(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void HostShowCursor(int show) {
    HostEnsureInit();
    if (show)
        gCursor_count++;
    else
        gCursor_count--;
    // Visible at zero or above: two hides from 0 give -2, the first show gives -1 and still hides,
    // and the second shows the cursor again.
    HostBackend().show_cursor(gCursor_count >= 0);
}

int HostCursorDisplayCount() {
    HostEnsureInit();
    return gCursor_count;
}
// ---------------------------------------------------------------- message boxes

void HostMessageBox(const char* caption, const char* text, int is_error) {
    HostEnsureInit();
    if (!caption) caption = "";
    if (!text) text = "";
    // Stored before the backend is asked, so the text is kept even when no box can be shown.
    gLast_message_box = std::string(caption) + ": " + text;
    // An error is written to stderr as well: a box may be closed unread or
    // shown where nobody looks.
    if (HostBackend().message_box(caption, text, is_error) && !is_error) return;
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
}

// Points into gLast_message_box, so the next message box or reset may invalidate it.
const char* HostLastMessageBoxText() { return gLast_message_box.c_str(); }
