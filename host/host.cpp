// The host's core: start-up, process, window, events, keyboard, clock, machine.
#include "host/host.h"
#include "host/host_internal.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

tHost_backend gHost_backend = eHost_backend_null;
unsigned char gHost_key_state[256];
unsigned char gHost_key_pressed_unread[256];
tHost_window_state gHost_window;

namespace {

int gInitialised;
int gEnvironment_script_loaded;
tHost_exit_hook gExit_hook;
std::deque<tHost_event> gEvent_queue;
std::string gLast_message_box;
int gCursor_count;
int gHas_memory_override;
tHost_memory_status gMemory_override;
uint64_t gSdl_start_counter;

volatile sig_atomic_t gIn_signal_handler;
tHost_signal_handler gSignal_handler;

int gLock_fd = -1;
pid_t gLock_owner;

const int kNull_screen_width = 640;
const int kNull_screen_height = 480;

int IsNull() { return gHost_backend == eHost_backend_null; }

}  // namespace

// ---------------------------------------------------------------- start-up

void HostEnsureInit() {
    if (!gInitialised) HostInit();
}

int HostInit() {
    if (gInitialised) return 1;
    gInitialised = 1;
    int ok = 1;
    const char* wanted = getenv("RUCKSTORM_HOST");
    int use_sdl;
    if (wanted && strcmp(wanted, "sdl") == 0) {
        use_sdl = 1;
    } else if (wanted && strcmp(wanted, "null") == 0) {
        use_sdl = 0;
    } else {
        if (wanted && *wanted) fprintf(stderr, "host: unknown RUCKSTORM_HOST \"%s\" (sdl or null)\n", wanted);
        const char* display = getenv("DISPLAY");
        const char* wayland = getenv("WAYLAND_DISPLAY");
        use_sdl = (display && *display) || (wayland && *wayland);
    }
    gHost_backend = eHost_backend_null;
    if (use_sdl) {
        if (HostSdlInit()) {
            gHost_backend = eHost_backend_sdl;
            gSdl_start_counter = HostSdlCounter();
        } else {
            fprintf(stderr, "host: the sdl backend did not start; using null\n");
        }
    }
    if (!gEnvironment_script_loaded) {
        gEnvironment_script_loaded = 1;
        if (!HostScriptLoadFromEnvironment()) ok = 0;
    }
    return ok;
}

const char* HostBackendName() {
    HostEnsureInit();
    return IsNull() ? "null" : "sdl";
}

void HostShutdown() {
    if (!gInitialised) return;
    HostFramesFlushCaptures();
    if (gHost_backend == eHost_backend_sdl) HostSdlShutdown();
    gHost_window.exists = 0;
    gHost_window.foreground = 0;
    gInitialised = 0;
}

// ---------------------------------------------------------------- process

void HostSetExitHook(tHost_exit_hook hook) { gExit_hook = hook; }

void HostThrowingExitHook(int code) { throw tHost_exit_record{code}; }

namespace {

// A process ending from a fault signal never reports success.
int SignalSafeCode(int code) { return (gIn_signal_handler && (code & 0xFF) == 0) ? 700 : code; }

}  // namespace

void HostExit(int code) {
    if (gExit_hook) gExit_hook(code);
    if (gIn_signal_handler) _exit(SignalSafeCode(code));
    HostShutdown();
    fflush(nullptr);
    exit(code);
}

void HostExitNow(int code) { _exit(SignalSafeCode(code)); }

namespace {

const int kFault_signals[] = {SIGSEGV, SIGILL, SIGFPE, SIGABRT, SIGTERM, SIGBUS};

void SignalEntry(int signal_number) {
    gIn_signal_handler = 1;
    tHost_signal_handler handler = gSignal_handler;
    if (handler) handler(signal_number);
    // The game's handler ends the process; one that returns still must not
    // end it as a success.
    _exit(700);
}

}  // namespace

void HostInstallSignalHandler(tHost_signal_handler handler) {
    static char* alternate_stack;
    gSignal_handler = handler;
    if (handler && !alternate_stack) {
        // A stack overflow still reaches the handler.
        size_t size = 64 * 1024;
        alternate_stack = static_cast<char*>(malloc(size));
        if (alternate_stack) {
            stack_t stack;
            memset(&stack, 0, sizeof stack);
            stack.ss_sp = alternate_stack;
            stack.ss_size = size;
            sigaltstack(&stack, nullptr);
        }
    }
    for (int signal_number : kFault_signals) {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        sigemptyset(&action.sa_mask);
        if (handler) {
            action.sa_handler = SignalEntry;
            // A fault inside the handler calls it again (the game exits 701).
            action.sa_flags = SA_NODEFER | SA_ONSTACK;
        } else {
            action.sa_handler = SIG_DFL;
        }
        sigaction(signal_number, &action, nullptr);
    }
}

const char* HostSignalName(int signal_number) {
    switch (signal_number) {
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGSEGV: return "SIGSEGV";
    case SIGTERM: return "SIGTERM";
    case SIGABRT: return "SIGABRT";
    default: return "";
    }
}

namespace {

uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string LockFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat info;
    if (runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
        access(runtime, W_OK) == 0)
        return runtime;
    return "/tmp";
}

}  // namespace

int HostAcquireInstanceLock(const char* class_name) {
    HostEnsureInit();
    if (gLock_fd >= 0) {
        if (gLock_owner == getpid()) return 1;
        // Inherited through fork: the parent's lock is not ours. Closing our
        // copy leaves the parent's lock in place.
        close(gLock_fd);
        gLock_fd = -1;
    }
    char* folder = realpath(".", nullptr);
    std::string key = folder ? folder : ".";
    free(folder);
    key += '\n';
    key += class_name ? class_name : "";
    char name[128];
    snprintf(name, sizeof name, "/ruckstorm-%lu-%016llx.lock", static_cast<unsigned long>(getuid()),
             static_cast<unsigned long long>(Fnv1a(key)));
    std::string path = LockFolder() + name;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Without a lock file nothing can be told; do not keep the game from starting.
        fprintf(stderr, "host: cannot open the instance lock %s: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return 0;
        fprintf(stderr, "host: cannot lock %s: %s\n", path.c_str(), strerror(error));
        return 1;
    }
    gLock_fd = fd;
    gLock_owner = getpid();
    return 1;
}

void HostReleaseInstanceLock() {
    if (gLock_fd < 0) return;
    if (gLock_owner == getpid()) flock(gLock_fd, LOCK_UN);
    close(gLock_fd);
    gLock_fd = -1;
}

int HostStartProgram(const char* path, const char* arguments) {
    if (!path || !*path) return 0;
    // Arguments split at blanks, given straight to the program: no shell.
    std::vector<std::string> words;
    words.push_back(path);
    if (arguments) {
        const char* p = arguments;
        while (*p) {
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
            if (!*p) break;
            const char* start = p;
            while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') p++;
            words.emplace_back(start, p);
        }
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The grandchild runs the program; a pipe closed on exec tells whether
    // the exec worked. The child ends at once, so nothing is left to reap.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return 0;
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return 0;
    }
    if (child == 0) {
        close(report[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild < 0) {
            int error = errno;
            if (write(report[1], &error, sizeof error) < 0) {
            }
            _exit(1);
        }
        if (grandchild > 0) _exit(0);
        execvp(argv[0], argv.data());
        int error = errno;
        if (write(report[1], &error, sizeof error) < 0) {
        }
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    return got == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- window

int HostCreateWindow(const char* class_name, const char* title, int width, int height) {
    (void)class_name;
    HostEnsureInit();
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (gHost_backend == eHost_backend_sdl) {
        if (!HostSdlCreateWindow(title ? title : "", width, height)) return 0;
    }
    int was_there = gHost_window.exists;
    gHost_window.exists = 1;
    gHost_window.x = 0;
    gHost_window.y = 0;
    gHost_window.width = width;
    gHost_window.height = height;
    gHost_window.minimised = 0;
    if (IsNull() && !was_there) {
        // The new window gets the focus.
        gHost_window.foreground = 1;
        HostQueueEvent(eHost_event_focus_gained, 0, 0, 0, 0);
    }
    return 1;
}

void HostDestroyWindow() {
    HostEnsureInit();
    if (!gHost_window.exists) return;
    if (gHost_backend == eHost_backend_sdl) HostSdlDestroyWindow();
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
    if (gHost_backend == eHost_backend_sdl) HostSdlSetWindowRect(x, y, width, height);
}

int HostWindowIsMinimised() {
    HostEnsureInit();
    if (gHost_backend == eHost_backend_sdl)
        HostSdlPumpEvents();
    else
        HostScriptPump();
    HostNullCountIdleRead();
    return gHost_window.exists && gHost_window.minimised;
}

int HostWindowIsForeground() {
    HostEnsureInit();
    if (gHost_backend == eHost_backend_sdl)
        HostSdlPumpEvents();
    else
        HostScriptPump();
    HostNullCountIdleRead();
    return gHost_window.exists && gHost_window.foreground;
}

void HostGetScreenSize(int* width, int* height) {
    HostEnsureInit();
    int w = kNull_screen_width, h = kNull_screen_height;
    if (gHost_backend == eHost_backend_sdl) HostSdlGetScreenSize(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void HostShowCursor(int show) {
    HostEnsureInit();
    if (show)
        gCursor_count++;
    else
        gCursor_count--;
    if (gHost_backend == eHost_backend_sdl) HostSdlShowCursor(gCursor_count >= 0);
}

int HostCursorDisplayCount() {
    HostEnsureInit();
    return gCursor_count;
}

// ---------------------------------------------------------------- events

void HostQueueEvent(tHost_event_kind kind, int code, int button, int x, int y) {
    tHost_event event;
    event.kind = kind;
    event.code = code;
    event.button = button;
    event.x = x;
    event.y = y;
    gEvent_queue.push_back(event);
}

int HostTakeQueuedEvent(tHost_event* event) {
    if (gEvent_queue.empty()) return 0;
    tHost_event taken = gEvent_queue.front();
    gEvent_queue.pop_front();
    if (event) *event = taken;
    return 1;
}

int HostQueuedEventCount() { return static_cast<int>(gEvent_queue.size()); }

void HostClearEventQueue() { gEvent_queue.clear(); }

int HostPollEvent(tHost_event* event) {
    HostEnsureInit();
    if (gHost_backend == eHost_backend_sdl)
        HostSdlPumpEvents();
    else
        HostScriptPump();
    if (HostTakeQueuedEvent(event)) return 1;
    // A loop polling an empty queue is a busy wait too.
    HostNullCountIdleRead();
    return 0;
}

int HostWaitEvent(tHost_event* event) {
    HostEnsureInit();
    for (;;) {
        if (gHost_backend == eHost_backend_sdl)
            HostSdlPumpEvents();
        else
            HostScriptPump();
        if (HostTakeQueuedEvent(event)) return 1;
        if (gHost_backend == eHost_backend_sdl) {
            if (!HostSdlWaitEvent()) return 0;
        } else {
            // Nothing can happen until the next scripted event: go there.
            uint64_t next;
            if (!HostScriptNextTime(&next)) return 0;
            HostNullAdvanceTo(next);
        }
    }
}

void HostPostQuit() {
    HostEnsureInit();
    HostQueueEvent(eHost_event_quit, 0, 0, 0, 0);
}

void HostMessageBox(const char* caption, const char* text, int is_error) {
    HostEnsureInit();
    if (!caption) caption = "";
    if (!text) text = "";
    gLast_message_box = std::string(caption) + ": " + text;
    if (gHost_backend == eHost_backend_sdl && HostSdlMessageBox(caption, text, is_error)) return;
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
}

const char* HostLastMessageBoxText() { return gLast_message_box.c_str(); }

// ---------------------------------------------------------------- keyboard and mouse

int HostReadKeyboardState(unsigned char state[256]) {
    HostEnsureInit();
    if (!state) return 0;
    if (gHost_backend == eHost_backend_sdl) {
        HostSdlReadKeyboard(state);
    } else {
        HostNullCountIdleRead();
        HostScriptPump();
        for (int i = 0; i < 256; i++) {
            state[i] = gHost_key_state[i] | gHost_key_pressed_unread[i];
            gHost_key_pressed_unread[i] = 0;
        }
    }
    return 1;
}

namespace {

struct tKey_name {
    const char* name;
    int code;
};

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
        if (!*a && !*b) return key.code;
    }
    return -1;
}

void HostGetCursorPos(int* x, int* y) {
    HostEnsureInit();
    if (gHost_backend == eHost_backend_sdl) {
        HostSdlGetCursorPos(&gHost_window.cursor_x, &gHost_window.cursor_y);
    } else {
        HostNullCountIdleRead();
        HostScriptPump();
    }
    if (x) *x = gHost_window.cursor_x;
    if (y) *y = gHost_window.cursor_y;
}

void HostGetClientCursorPos(int* x, int* y) {
    int sx, sy;
    HostGetCursorPos(&sx, &sy);
    if (x) *x = sx - gHost_window.x;
    if (y) *y = sy - gHost_window.y;
}

void HostCaptureMouse(int capture) {
    HostEnsureInit();
    gHost_window.mouse_captured = capture ? 1 : 0;
    if (gHost_backend == eHost_backend_sdl) HostSdlCaptureMouse(capture);
}

// ---------------------------------------------------------------- clock

int HostQueryPerformanceFrequency(uint64_t* frequency) {
    HostEnsureInit();
    uint64_t value = IsNull() ? 1000000 : HostSdlFrequency();
    if (frequency) *frequency = value;
    return value != 0;
}

int HostQueryPerformanceCounter(uint64_t* counter) {
    HostEnsureInit();
    uint64_t value;
    if (IsNull()) {
        value = HostNullReadUs();
        HostScriptPump();
    } else {
        value = HostSdlCounter();
    }
    if (counter) *counter = value;
    return 1;
}

void HostSleep(uint32_t milliseconds) {
    HostEnsureInit();
    if (IsNull())
        HostNullAdvanceUs(static_cast<uint64_t>(milliseconds) * 1000);
    else
        HostSdlSleep(milliseconds);
}

uint32_t HostTimeMs() {
    HostEnsureInit();
    if (IsNull()) {
        uint64_t now = HostNullReadUs();
        HostScriptPump();
        return static_cast<uint32_t>(now / 1000);
    }
    uint64_t frequency = HostSdlFrequency();
    if (!frequency) return 0;
    uint64_t elapsed = HostSdlCounter() - gSdl_start_counter;
    return static_cast<uint32_t>(elapsed / frequency * 1000 + elapsed % frequency * 1000 / frequency);
}

// ---------------------------------------------------------------- machine

void HostGetMemoryStatus(tHost_memory_status* status) {
    if (!status) return;
    if (gHas_memory_override) {
        *status = gMemory_override;
        return;
    }
    memset(status, 0, sizeof *status);
    FILE* file = fopen("/proc/meminfo", "r");
    if (!file) return;
    char line[256];
    while (fgets(line, sizeof line, file)) {
        char name[64];
        unsigned long long kilobytes;
        if (sscanf(line, "%63[^:]: %llu", name, &kilobytes) != 2) continue;
        uint64_t bytes = static_cast<uint64_t>(kilobytes) * 1024;
        if (strcmp(name, "MemTotal") == 0)
            status->total_physical = bytes;
        else if (strcmp(name, "MemAvailable") == 0)
            status->available_physical = bytes;
        else if (strcmp(name, "SwapTotal") == 0)
            status->total_page_file = bytes;
        else if (strcmp(name, "SwapFree") == 0)
            status->available_page_file = bytes;
    }
    fclose(file);
}

void HostSetMemoryStatusOverride(const tHost_memory_status* status) {
    if (status) {
        gMemory_override = *status;
        gHas_memory_override = 1;
    } else {
        gHas_memory_override = 0;
    }
}

uint32_t HostPageSize() {
    long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<uint32_t>(size) : 4096;
}

namespace {

int CopyName(const char* name, char* buffer, size_t size) {
    if (!buffer || size == 0 || !name) return 0;
    size_t length = strlen(name);
    if (length + 1 > size) return 0;
    memcpy(buffer, name, length + 1);
    return 1;
}

}  // namespace

int HostGetComputerName(char* buffer, size_t size) {
    char name[HOST_NAME_MAX + 1];
    if (gethostname(name, sizeof name) != 0) return 0;
    name[HOST_NAME_MAX] = '\0';
    return CopyName(name, buffer, size);
}

int HostGetUserName(char* buffer, size_t size) {
    char name[256];
    if (getlogin_r(name, sizeof name) == 0 && name[0]) return CopyName(name, buffer, size);
    const char* user = getenv("USER");
    if (user && *user) return CopyName(user, buffer, size);
    struct passwd* entry = getpwuid(getuid());
    if (entry && entry->pw_name) return CopyName(entry->pw_name, buffer, size);
    return 0;
}

namespace {

void FormatNow(const char* format, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) return;
    // The system's locale as the environment names it, without the process's own settings.
    locale_t system_locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    size_t written;
    if (system_locale) {
        written = strftime_l(buffer, size, format, &local, system_locale);
        freelocale(system_locale);
    } else {
        written = strftime(buffer, size, format, &local);
    }
    if (written == 0) buffer[0] = '\0';
}

}  // namespace

void HostGetDateString(char* buffer, size_t size) { FormatNow("%x", buffer, size); }

void HostGetTimeString(char* buffer, size_t size) { FormatNow("%X", buffer, size); }

// ---------------------------------------------------------------- tests

void HostNullResetForTests() {
    HostEnsureInit();
    HostClearEventQueue();
    HostScriptClear();
    HostFramesReset();
    memset(gHost_key_state, 0, sizeof gHost_key_state);
    memset(gHost_key_pressed_unread, 0, sizeof gHost_key_pressed_unread);
    gHost_window = tHost_window_state{};
    gCursor_count = 0;
    gLast_message_box.clear();
    gHas_memory_override = 0;
    gExit_hook = nullptr;
}
