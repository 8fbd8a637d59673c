// The program entry, the main window and its messages, the shutdown.
#include "platform/win32_main.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "host/host.h"
#include "kit/pixelmap.h"
#include "platform/dx_setup.h"
#include "platform/errors.h"
#include "platform/game_hooks.h"
#include "platform/pd_input.h"
#include "platform/pd_services.h"
#include "platform/shared_records.h"

int gMain_window = 0;
void* gInstance = nullptr;
int gCmd_show = 0;
int gScreen_width = 0;
int gScreen_height = 0;
char gNetwork_ini_path[kNetwork_ini_path_size] = "";
// Set once WinMain has built the path from a current directory that fitted its buffer; otherwise
// the path is left empty.
int gNetwork_ini_path_valid = 0;
// 2 is active, 1 is in the background, and 0 is in the background with the D3D renderer, where
// ServiceMessageLoop may block.
int gApp_state = 2;
const char* gRenderer_name = "3DFX_WIN";
int gScaled_mouse = 1;
int gNo_cutscenes = 0;
int gAfe_mode = 0;
int gExit_code = 0;
// The fatal text is only stored at first; PDShutdownSystem shows it once the window is out of the
// way.
int gFatal_error_pending = 0;
char gFatal_error_text[kFatal_error_text_size] = "";
// Set at the start of PDShutdownSystem and cleared only by PDResetForTests. It stops a close
// request or a signal from starting the quit again.
int gShutdown_entered = 0;
// Volatile because it is written inside a signal handler.
volatile int gSignal_received = 0;
uint32_t gActivation_time = 0;
// A queue with the oldest character first and no terminator; only the first gTyped_char_count
// bytes mean anything.
char gTyped_chars[kTyped_char_capacity] = {};
int gTyped_char_count = 0;
int gMouse_left_down = 0;
int gMouse_right_down = 0;
// Bit 1 is the left button and bit 2 the right. A press stays set after the release, until its bit
// is in gMouse_presses_reported and messages are serviced again.
int gMouse_presses = 0;
int gMouse_presses_reported = 0;
int gMouse_captured = 0;
int gDouble_click_pending = 0;
int gDouble_click_x = 0;
int gDouble_click_y = 0;
int gLast_cursor_x = 0;
int gLast_cursor_y = 0;

// Also the name of the lock that keeps a second instance from starting.
const char kMain_window_class[] = "Ruck2MainWndClass";
const char kMain_window_title[] = "Ruckstorm II";
const char kFatal_error_caption[] = "Ruckstorm Fatal Error";

namespace {

// Where the main window stands; resizing keeps it.
int gWindow_x = 0;
int gWindow_y = 0;

int RendererIsD3D() { return std::strcmp(gRenderer_name, "D3D") == 0; }

// Whether the back screen is locked for direct pixel access.
int BackScreenLocked() { return gBack_screen != nullptr && (gBack_screen->flags & BR_PMF_LOCKED) != 0; }

void ActivateApp() {
    if (gKeyboard_device) {
        PDAcquireKeyboard();
    }
    // The screen size is zero until WinMain has read it, so an activation before that leaves the
    // small starting window alone.
    if (gScreen_width != 0 && gMain_window) {
        HostSetWindowRect(gWindow_x, gWindow_y, gScreen_width, gScreen_height);
    }
    gActivation_time = gHas_performance_counter ? PDGetMilliseconds() : 0;
    gApp_state = 2;
}

// Shrinks the window to nothing but leaves gWindow_x and gWindow_y as they are, so ActivateApp can
// bring it back to the same place.
void DeactivateApp() {
    if (gKeyboard_device) {
        PDUnacquireKeyboard();
    }
    if (gMain_window) {
        HostSetWindowRect(gWindow_x, gWindow_y, 0, 0);
    }
    gApp_state = RendererIsD3D() ? 0 : 1;
}

void TypeChar(int code) {
    // As a signed char, a code such as 200 becomes -56 and fails the lower limit, so one pair of
    // tests keeps printable ASCII only.
    signed char character = static_cast<signed char>(code);
    if (character < 32 || character > 126) {
        return;
    }
    // When full, the oldest character is dropped to make room, so the latest typing is kept.
    if (gTyped_char_count >= kTyped_char_capacity) {
        std::memmove(gTyped_chars, gTyped_chars + 1, kTyped_char_capacity - 1);
        gTyped_char_count = kTyped_char_capacity - 1;
    }
    gTyped_chars[gTyped_char_count++] = character;
}

// A press counts only while the application is active; in the background the button is recorded as
// up.
void ButtonDown(int* button_state, int press_bit) {
    *button_state = gApp_state == 2;
    if (*button_state) {
        gMouse_presses |= press_bit;
        // A new press must count as unreported, or the next ServiceMessageLoop would clear it
        // together with the old one.
        gMouse_presses_reported &= ~press_bit;
    }
    // gMouse_captured pairs each capture with one release, so a second button pressed meanwhile
    // does not capture again.
    if (!gMouse_captured && gApp_state == 2) {
        HostCaptureMouse(1);
        gMouse_captured = 1;
    }
}

// Acts in any application state, so a button let go in the background does not stay recorded as
// held.
void ButtonUp(int* button_state) {
    *button_state = 0;
    if (gMouse_captured) {
        HostCaptureMouse(0);
        gMouse_captured = 0;
    }
}

// A path the game built, as the host opens it (a Linux user's path); left
// as it is when the host cannot follow it (an archive's entry).
void ShowHostPath(char* path, size_t size) {
    char resolved[kFatal_error_text_size - 32];
    // The strict comparison leaves room for the terminator; a path that would not fit is left as
    // the game wrote it, not cut.
    if (HostResolvePath(path, resolved, sizeof(resolved)) && std::strlen(resolved) < size) {
        std::memcpy(path, resolved, std::strlen(resolved) + 1);
    }
}

// In the background the cursor is not read; the click gets the position of the last double click
// made while active.
void DoubleClick() {
    if (gApp_state == 2) {
        int x = 0;
        int y = 0;
        PDConvertCursorPosition(&x, &y);
        gDouble_click_x = x;
        gDouble_click_y = y;
        gLast_cursor_x = x;
        gLast_cursor_y = y;
    } else {
        gDouble_click_x = gLast_cursor_x;
        gDouble_click_y = gLast_cursor_y;
    }
    gDouble_click_pending = 1;
}

// The host's events as the window procedure's messages.
void DispatchEvent(const tHost_event& event) {
    // Events without a case of their own keep this value, and PDWindowProc ignores it.
    int message = kPD_msg_other;
    uintptr_t word = 0;
    switch (event.kind) {
    case eHost_event_focus_gained:
    case eHost_event_restored:
        message = kPD_msg_activate_app;
        word = 1;
        break;
    // The word stays 0, which asks for deactivation, but PDWindowProc goes by the host's window
    // state when there is a window.
    case eHost_event_focus_lost: message = kPD_msg_activate_app; break;
    case eHost_event_minimised: message = kPD_msg_size; break;
    case eHost_event_close:
        message = kPD_msg_sys_command;
        word = kPD_sys_command_close;
        break;
    case eHost_event_char:
        message = kPD_msg_char;
        word = static_cast<uintptr_t>(event.code);
        break;
    // Button 1 is the right one; any other number is treated as the left.
    case eHost_event_mouse_down: message = event.button == 1 ? kPD_msg_right_down : kPD_msg_left_down; break;
    case eHost_event_mouse_up: message = event.button == 1 ? kPD_msg_right_up : kPD_msg_left_up; break;
    case eHost_event_mouse_double: message = event.button == 1 ? kPD_msg_right_double : kPD_msg_left_double; break;
    case eHost_event_paint: message = kPD_msg_paint; break;
    case eHost_event_destroy: message = kPD_msg_destroy; break;
    default: break;
    }
    PDWindowProc(gMain_window, message, word, 0);
}

// Takes and dispatches messages until none is left. may_wait: while the
// application stands in the background with the D3D renderer, wait for the
// next message instead.
int ServiceMessageLoop(int may_wait) {
    // Presses already reported are dropped before new events are taken, so one that arrives during
    // this call lasts at least until the next call.
    gMouse_presses &= ~gMouse_presses_reported;
    gMouse_presses_reported = 0;
    for (;;) {
        tHost_event event = {};
        // Tested again on each pass: once an activation has been dispatched the state is 2, and
        // the loop goes back to polling and can return.
        if (may_wait && gApp_state == 0) {
            if (!HostWaitEvent(&event)) {
                return 0;
            }
        } else if (!HostPollEvent(&event)) {
            return 0;
        }
        if (event.kind == eHost_event_quit && event.code != 0) {
            // A quit signal quits in order, as the close request does; once
            // the shutdown runs it has nothing to add.
            if (gShutdown_entered) {
                continue;
            }
            DebugPrintf("PDServiceMessages(): %s: quitting", HostSignalName(static_cast<int>(event.code)));
            gGame_hooks.quit_game();
        }
        if (event.kind == eHost_event_quit) {
            // The quit hook runs only for an active application, but the shutdown follows in
            // either case.
            if (gApp_state == 2) {
                gGame_hooks.quit_game();
            }
            PDShutdownSystem();
        }
        DispatchEvent(event);
    }
}

}  // namespace

// Upper-cases the line in place, so the buffer must be writable and options match in any case:
// "-d3d" selects D3D. Words that are not known are skipped.
void PDReadCommandLineOptions(char* command_line) {
    if (command_line == nullptr || command_line[0] == '\0') {
        return;
    }
    for (char* p = command_line; *p != '\0'; p++) {
        if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<char>(*p - 'a' + 'A');
        }
    }
    const char* blanks = " \t\n";
    char* p = command_line;
    while (*p != '\0') {
        p += std::strspn(p, blanks);
        size_t length = std::strcspn(p, blanks);
        // Only blanks were left after the last word.
        if (length == 0) {
            break;
        }
        // The word in the line has no terminator of its own, so its length is compared too;
        // otherwise "-NOCUTSCENES" would match "-NOCUTSCENE".
        auto is = [&](const char* word) { return std::strlen(word) == length && std::strncmp(p, word, length) == 0; };
        if (is("-NOCUTSCENE") || is("-NOCUTSCENES")) {
            gNo_cutscenes = 1;
        } else if (is("-D3D")) {
            gRenderer_name = "D3D";
        } else if (is("-ZOMBIE")) {
            gGame_hooks.select_zombies_content();
        } else if (is("-BLOOD")) {
            gGame_hooks.select_blood_content();
        } else if (is("-ALIEN")) {
            gGame_hooks.select_aliens_content();
        } else if (is("-AFE")) {
            gAfe_mode = 1;
        } else if (is("-OLDMOUSE")) {
            gScaled_mouse = 0;
        }
        p += length;
    }
}

int WinMain(void* instance, void*, char* command_line, int show_command) {
    gAfe_mode = 0;
    // The default content is chosen before the options are read, so an option can replace it.
    gGame_hooks.select_peds_content();
    PDReadCommandLineOptions(command_line);

    // Another instance in this game folder: leave before any window exists.
    if (!HostAcquireInstanceLock(kMain_window_class)) {
        HostExit(kExit_already_running);
    }

    gWindow_x = 0;
    gWindow_y = 0;
    // The window starts at 4 by 4 and gets the screen's size when ActivateApp runs. gMain_window
    // is just a flag for whether it exists.
    gMain_window = HostCreateWindow(kMain_window_class, kMain_window_title, 4, 4) ? 1 : 0;
    if (gMain_window) {
        HostSetWindowRect(gWindow_x, gWindow_y, 4, 4);
    }
    DebugPrintf("WinMain(): main window %s", gMain_window ? "open" : "not made");

    HostGetScreenSize(&gScreen_width, &gScreen_height);
    gInstance = instance;
    gCmd_show = show_command;

    char directory[kCurrent_directory_limit];
    size_t length = HostGetCurrentDirectory(directory, sizeof(directory));
    gNetwork_ini_path[0] = '\0';
    gNetwork_ini_path_valid = 0;
    // An empty, cut or inconsistent result is refused, so a path to the wrong directory is never
    // marked valid.
    if (length != 0 && length < sizeof(directory) && length == std::strlen(directory)) {
        std::snprintf(gNetwork_ini_path, sizeof(gNetwork_ini_path), "%s\\%s", directory, "NETWORK.INI");
        gNetwork_ini_path_valid = 1;
    }

    static char program_name[] = "Ruckstorm";
    // The options have already been turned into globals, so the game gets only a program name and
    // the usual closing null.
    static char* arguments[] = {program_name, nullptr};
    gGame_hooks.game_main(1, arguments);
    return 0;
}

// Returns 0 for a message dealt with or ignored, and 1 only when a deactivation is refused.
intptr_t PDWindowProc(int, int message, uintptr_t word_parameter, intptr_t) {
    switch (message) {
    case kPD_msg_activate_app: {
        int active = word_parameter != 0;
        if (gMain_window) {
            // With a window, the host's present state overrides the message, so a focus event that
            // is out of date when it is taken does no harm.
            active = HostWindowIsForeground() && !HostWindowIsMinimised();
        }
        if (active) {
            ActivateApp();
        } else if (BackScreenLocked()) {
            // Refused while the back screen is being drawn into directly.
            return 1;
        } else {
            DeactivateApp();
        }
        return 0;
    }
    case kPD_msg_move:
    case kPD_msg_size:
        // Only minimising matters here; growing the window again is left to the activation
        // message.
        if (HostWindowIsMinimised()) {
            DeactivateApp();
        }
        return 0;
    case kPD_msg_destroy: DebugPrintf("PDWindowProc(): destroy"); return 0;
    case kPD_msg_paint: return 0;
    case kPD_msg_char: TypeChar(static_cast<int>(word_parameter)); return 0;
    case kPD_msg_sys_command:
        // The low four bits of a system command are reserved for Windows itself, so they are
        // masked off before the comparison.
        if ((word_parameter & 0xFFF0) == kPD_sys_command_close) {
            // The close request quits in order (options and the unsaved game
            // are written); once the shutdown runs it has nothing to add.
            if (!gShutdown_entered) {
                gGame_hooks.quit_game();
            }
        }
        return 0;
    case kPD_msg_left_down: ButtonDown(&gMouse_left_down, 1); return 0;
    case kPD_msg_right_down: ButtonDown(&gMouse_right_down, 2); return 0;
    case kPD_msg_left_up: ButtonUp(&gMouse_left_down); return 0;
    case kPD_msg_right_up: ButtonUp(&gMouse_right_down); return 0;
    case kPD_msg_left_double:
    case kPD_msg_right_double: DoubleClick(); return 0;
    default: return 0;
    }
}

int PDServiceMessages() { return ServiceMessageLoop(1); }

// State 0 does not count: there PDServiceMessages itself waits until the application is active
// again.
int PDIsAppInBackground() { return gApp_state == 1; }

// Services messages first, so keys typed since the last call are already queued. 0 means none and
// cannot be a typed character, since TypeChar stores only 32..126.
int PDGetNextTypedChar() {
    PDServiceMessages();
    if (gTyped_char_count <= 0) {
        return 0;
    }
    unsigned char character = static_cast<unsigned char>(gTyped_chars[0]);
    std::memmove(gTyped_chars, gTyped_chars + 1, kTyped_char_capacity - 1);
    gTyped_char_count--;
    return character;
}

void PDClearTypedChars() { gTyped_char_count = 0; }

void PDShutdownSystem() {
    // Cleared first, so BackScreenLocked is false and a deactivation taken from the queue below is
    // not refused.
    gBack_screen = nullptr;
    // Messages are serviced during the shutdown, so it can be entered again; the second entry
    // exits with its own code instead of repeating the steps.
    if (gShutdown_entered) {
        HostExit(kExit_shutdown_reentered);
    }
    gShutdown_entered = 1;
    DebugPrintf("PDShutdownSystem()");
    TVDXStop();
    TVDXStopObjects();
    PDReleaseKeyboard();
    HostShowCursor(1);
    if (gMain_window) {
        // At -100 with a size of 64 the window ends at -36, left of and above the screen's origin.
        // The globals change too because ActivateApp and DeactivateApp place the window from them.
        gWindow_x = -100;
        gWindow_y = -100;
        HostSetWindowRect(gWindow_x, gWindow_y, 64, 64);
    }
    // Drained without waiting: a game in the background must not hang here.
    ServiceMessageLoop(0);
    if (gFatal_error_pending) {
        HostMessageBox(kFatal_error_caption, gFatal_error_text, 1);
    }
    if (gMain_window) {
        HostDestroyWindow();
        gMain_window = 0;
    }
    HostReleaseInstanceLock();
    // Closed near the end, because messages taken from the queue above may still be logged.
    CloseDiagnostics();
    HostExit(gExit_code);
}

void PDShowFatalErrorAndExit(const char* message) {
    // The file the game read last, on a line of its own: what a message
    // about a file may not say itself.
    char file_line[kFatal_error_text_size] = "";
    // The 32 bytes held back leave room for "File: ", ", line " and a number of ten digits, 23
    // characters in all, so the line below fits whole.
    char path[kFatal_error_text_size - 32] = "";
    int line = 0;
    if (HostLastFileRead(path, sizeof(path), &line)) {
        ShowHostPath(path, sizeof(path));
        if (line > 0) {
            std::snprintf(file_line, sizeof(file_line), "File: %s, line %d", path, line);
        } else {
            std::snprintf(file_line, sizeof(file_line), "File: %s", path);
        }
    }
    // And the last file found but not read whole, when it is another: what
    // a later look-up may miss.
    char fault[kFatal_error_text_size - 32];
    if (HostLastFileFault(fault, sizeof(fault))) {
        ShowHostPath(fault, sizeof(fault));
        // Both paths have been through ShowHostPath, so the same file compares equal and is not
        // named twice.
        if (std::strcmp(fault, path) != 0) {
            size_t used = std::strlen(file_line);
            std::snprintf(file_line + used, sizeof(file_line) - used, "%sNot read whole: %s", used ? "\n" : "", fault);
        }
    }
    // Put together without allocating: the fatal error may be running out of memory.
    size_t used = 0;
    // The message goes first, so if the text is too long it is the file lines that are cut. A null
    // message gets a fixed text.
    for (const char* part : {message != nullptr ? message : "NULL str1", "\n", static_cast<const char*>(file_line)}) {
        for (; *part != '\0' && used + 1 < sizeof(gFatal_error_text); part++) {
            gFatal_error_text[used++] = *part;
        }
    }
    gFatal_error_text[used] = '\0';
    DebugPrintf("FATAL ERROR: %s", gFatal_error_text);
    gFatal_error_pending = 1;
    gExit_code = kExit_fatal_error;
    // Has to come before PDShutdownSystem, which clears gBack_screen and with it the only way to
    // tell that the screen is locked.
    if (BackScreenLocked()) {
        PDUnlockBackScreen();
    }
    if (gBRender_running) {
        ShutdownBRenderDevices();
    }
    PDShutdownSystem();
}

void PDSignalHandler(int signal_number) {
    // A second signal, such as a fault raised while the first is being handled, leaves at once
    // instead of running this again.
    if (gSignal_received) {
        HostExitNow(kExit_repeated_signal);
    }
    gSignal_received = 1;
    // Only async-signal-safe work here: no shutdown, no allocation.
    static char text[64];
    const char* prefix = "*** SIGNAL RECEIVED: ";
    const char* name = HostSignalName(signal_number);
    size_t used = 0;
    // Copied by hand because snprintf is not async-signal-safe. The prefix takes 21 of the 63
    // usable characters, so a name longer than 42 is cut.
    for (const char* p = prefix; *p != '\0' && used + 1 < sizeof(text); p++) {
        text[used++] = *p;
    }
    for (const char* p = name; *p != '\0' && used + 1 < sizeof(text); p++) {
        text[used++] = *p;
    }
    text[used] = '\0';
    DebugWriteSignalSafe(text);
    HostExitNow(kExit_fatal_error);
}

void PDEnterDebugger(const char* message) {
    DebugPrintf("PDEnterDebugger(): %s", message != nullptr ? message : "");
    HostShowCursor(1);
    HostShowCursor(0);
}

// Puts the globals back to their starting values, so a global added above needs a line here too,
// or its value leaks from one test into the next. The window goes first, while gMain_window still
// tells whether there is one.
void PDResetForTests() {
    if (gMain_window) {
        HostDestroyWindow();
    }
    HostReleaseInstanceLock();
    gMain_window = 0;
    gInstance = nullptr;
    gCmd_show = 0;
    gScreen_width = 0;
    gScreen_height = 0;
    gNetwork_ini_path[0] = '\0';
    gNetwork_ini_path_valid = 0;
    gApp_state = 2;
    gRenderer_name = "3DFX_WIN";
    gScaled_mouse = 1;
    gNo_cutscenes = 0;
    gAfe_mode = 0;
    gExit_code = 0;
    gFatal_error_pending = 0;
    gFatal_error_text[0] = '\0';
    HostForgetFileRead();
    gShutdown_entered = 0;
    gSignal_received = 0;
    gActivation_time = 0;
    std::memset(gTyped_chars, 0, sizeof(gTyped_chars));
    gTyped_char_count = 0;
    gMouse_left_down = 0;
    gMouse_right_down = 0;
    gMouse_presses = 0;
    gMouse_presses_reported = 0;
    gMouse_captured = 0;
    gDouble_click_pending = 0;
    gDouble_click_x = 0;
    gDouble_click_y = 0;
    gLast_cursor_x = 0;
    gLast_cursor_y = 0;
    gWindow_x = 0;
    gWindow_y = 0;
    gTVDX = tTVDX_state{};
    PDReleaseKeyboard();
    gFront_screen = nullptr;
    gBack_screen = nullptr;
}
