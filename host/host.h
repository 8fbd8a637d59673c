// The machine the game runs on: process, window, input, clock, files, registry,
// frames. Two backends stand behind this one interface: "sdl" (a real window,
// keyboard and audio) and "null" (everything in memory, a virtual clock,
// scripted input). RUCKSTORM_HOST=sdl|null selects one; null is the default
// when no display is present.
//
// Paths handed to the host are Windows paths as the game builds them: both
// separators are accepted and every component is matched case-insensitively.
#ifndef HOST_HOST_H
#define HOST_HOST_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------- start-up
// Selects and starts the backend (idempotent). Returns 1 on success.
int HostInit();
// "sdl" or "null".
const char* HostBackendName();
// Ends the backend: closes the window, audio, sockets. Safe to call twice.
void HostShutdown();

// ---------------------------------------------------------------- process
// Ends the process with code (passed to the system as it is; POSIX keeps
// the low 8 bits). When an exit hook is installed it is called first (a test
// hook throws); if it returns, the process ends as without it.
[[noreturn]] void HostExit(int code);
typedef void (*tHost_exit_hook)(int code);
void HostSetExitHook(tHost_exit_hook hook);
// A ready-made hook for tests: throws tHost_exit_record{code}.
struct tHost_exit_record {
    int code;
};
void HostThrowingExitHook(int code);
// Ends the process at once (async-signal-safe, no hook, no clean-up).
// Either exit call made while a fault signal is handled ends with the fault
// code given to HostInstallSignalHandler when the code would show as 0.
[[noreturn]] void HostExitNow(int code);

// Fault signals (SIGSEGV, SIGILL, SIGFPE, SIGABRT, SIGBUS) call handler
// with the signal number, on a signal-safe path; a handler that returns
// ends the process with fault_code. SIGTERM, SIGINT and SIGHUP become
// requests to quit: the next HostPollEvent or HostWaitEvent takes a quit
// event whose code is the signal number. SIGXFSZ is ignored: a write past
// the file-size limit fails instead. A null handler puts the system's
// defaults back.
typedef void (*tHost_signal_handler)(int signal_number);
void HostInstallSignalHandler(tHost_signal_handler handler, int fault_code);
// "SIGSEGV", "SIGTERM"... or "" for a signal the host does not handle.
const char* HostSignalName(int signal_number);

// Single-instance lock scoped to the game folder (the current directory)
// and the given window class. 1 when this process now holds it, 0 when
// another process does.
int HostAcquireInstanceLock(const char* class_name);
void HostReleaseInstanceLock();

// Starts a program (path and argument text); does not wait. 1 on success.
int HostStartProgram(const char* path, const char* arguments);
// Starts the program at path, a Windows path resolved as files are (relative
// to the current folder; never looked up on PATH), with argument_count
// arguments passed as they stand (none split, joined or lost when empty) and
// the working folder given (a Windows path; null or "" keeps the current
// one). No shell comes between. Does not wait. 1 when the program is running;
// 0 when it could not be started, with errno telling why.
int HostStartProgramIn(const char* path, const char* const* arguments, size_t argument_count, const char* folder);

// ---------------------------------------------------------------- log
// One log file (Linux path), appended to; made when missing. Anything but a
// regular file is refused with a message on stderr. 1 when it is open.
int HostLogOpen(const char* linux_path);
int HostLogIsOpen();
void HostLogClose();
// Write to the log (when one is open) and to stderr; async-signal-safe.
void HostLogWrite(const char* text, size_t length);
void HostErrorWrite(const char* text, size_t length);

// ---------------------------------------------------------------- window
// One main window. Sizes are in screen pixels. The null backend's screen is
// 640 by 480; its new window has the focus (a focus_gained event is queued),
// and a scripted minimise also takes the focus away (restore gives it back).
int HostCreateWindow(const char* class_name, const char* title, int width, int height);
void HostDestroyWindow();
int HostWindowExists();
void HostSetWindowRect(int x, int y, int width, int height);
int HostWindowIsMinimised();
// 1 when the main window has the input focus (the "foreground window").
int HostWindowIsForeground();
void HostGetScreenSize(int* width, int* height);
void HostShowCursor(int show);
// Display count of the cursor, as the system keeps it (shown when >= 0).
int HostCursorDisplayCount();

typedef enum {
    eHost_event_none,
    eHost_event_focus_gained,
    eHost_event_focus_lost,
    eHost_event_minimised,
    eHost_event_restored,
    eHost_event_close,       // the window's close request (system menu)
    eHost_event_quit,        // the process is asked to end; code: the signal that asked, or 0
    eHost_event_char,        // a typed character: code
    eHost_event_mouse_down,  // button 0 left, 1 right; x, y
    eHost_event_mouse_up,
    eHost_event_mouse_double,  // double click
    eHost_event_mouse_move,
    eHost_event_paint,
    eHost_event_key_down,  // scan code (for completeness; the state table is what the game reads)
    eHost_event_key_up,
    eHost_event_destroy
} tHost_event_kind;

typedef struct {
    tHost_event_kind kind;
    int code;    // character or scan code
    int button;  // 0 left, 1 right
    int x, y;    // screen position for mouse events
} tHost_event;

// Takes the next event without waiting: 1 when one was taken, 0 when none.
int HostPollEvent(tHost_event* event);
// Waits for the next event: 1 when one was taken, 0 on failure (no more can
// come: the null backend's script has ended and nothing else is queued).
int HostWaitEvent(tHost_event* event);
// Queues a quit event.
void HostPostQuit();

// A message box: shown and waited for (sdl), written to stderr (null).
void HostMessageBox(const char* caption, const char* text, int is_error);
// The last message box as "CAPTION: TEXT" (for tests); empty when none.
const char* HostLastMessageBoxText();

// ---------------------------------------------------------------- keyboard and mouse
// The 256-byte keyboard state indexed by the Windows (DirectInput) scan codes
// the game uses: bit 0x80 set while the key is down. 1 on success.
// (null) A scripted press shows down in the next read even when the key
// was let go before it.
int HostReadKeyboardState(unsigned char state[256]);
// The keys the last HostReadKeyboardState showed down only because they
// were pressed and let go before it (0x80 each, else 0).
void HostLastKeyboardTaps(unsigned char taps[256]);
// Scan code of a key name ("RETURN", "A", "LSHIFT", "F1"...), -1 if unknown.
int HostScanCodeFromName(const char* name);
// The cursor in screen coordinates and relative to the window's client area.
void HostGetCursorPos(int* x, int* y);
void HostGetClientCursorPos(int* x, int* y);
void HostCaptureMouse(int capture);

// ---------------------------------------------------------------- clock
// The performance counter (sdl: the real one; null: the virtual clock).
// 0 when the machine has none.
int HostQueryPerformanceFrequency(uint64_t* frequency);
int HostQueryPerformanceCounter(uint64_t* counter);
void HostSleep(uint32_t milliseconds);
// Virtual-clock milliseconds since HostInit (null) or real ones (sdl).
uint32_t HostTimeMs();
// The calendar time in seconds: the real one (sdl), or a fixed start moved by
// the virtual clock (null), so that a headless run repeats bit for bit.
int64_t HostCalendarSeconds();

// ---------------------------------------------------------------- machine
typedef struct {
    uint64_t total_physical;
    uint64_t available_physical;
    uint64_t total_page_file;
    uint64_t available_page_file;
} tHost_memory_status;
void HostGetMemoryStatus(tHost_memory_status* status);
// Tests (null backend) may set what the memory status reports.
void HostSetMemoryStatusOverride(const tHost_memory_status* status);  // null clears it
uint32_t HostPageSize();
int HostGetComputerName(char* buffer, size_t size);
int HostGetUserName(char* buffer, size_t size);
// Local date and time in the system's default short formats.
void HostGetDateString(char* buffer, size_t size);
void HostGetTimeString(char* buffer, size_t size);

// ---------------------------------------------------------------- files
// Turns a Windows path into the Linux path of an existing entry (each
// component matched case-insensitively, exact match first) or, for a new
// entry, the spelling given under the resolved folder. A relative path is
// made absolute from the current folder, unless that might pass the system's
// path limit: then it stays relative ("./..."). 1 on success, 0 when out is
// too small or a folder on the way does not exist.
int HostResolvePath(const char* path, char* out, size_t out_size);

// fopen with Windows C-library semantics: "t" (default) translates CRLF to
// LF when reading and LF to CRLF when writing; "b" is binary; a directory
// does not open; a read-only file refuses writing (even to root).
FILE* HostFopen(const char* path, const char* mode);
// Replaces the whole file at path with size bytes of data: written into a
// temporary file beside it, then renamed over it, so that a failed write
// leaves the old file as it was. The permission bits of the file replaced are
// kept; a read-only file, a folder or a folder on the way that is missing is
// refused. 1 on success, 0 when nothing was replaced.
int HostReplaceFile(const char* path, const void* data, size_t size);

// The file read last, for messages about what went wrong in it: the last
// file tried for reading through HostFopen or read from since (its path as
// given), and the line the last byte read from it stands on (0 before the
// first, -1 when a seek lost count). Readers of files held in memory note
// theirs with HostNoteFileRead (reader: what tells their opened files
// apart, or null for a file tried) and HostNoteReaderGone when it closes.
// HostLastFileRead gives 0 before any file was read.
void HostNoteFileRead(const void* reader, const char* path, int line);
void HostNoteReaderGone(const void* reader);
int HostLastFileRead(char* path, size_t size, int* line);
// The last file found but not read whole (a special file refused, data a
// reader gave up on), as its reader named it; 0 when there was none.
void HostNoteFileFault(const char* path);
int HostLastFileFault(char* path, size_t size);
// Forgets the file read last and the last file not read whole.
void HostForgetFileRead();

enum { kHost_attr_read_only = 0x01, kHost_attr_directory = 0x10, kHost_attr_normal = 0x80, kHost_attr_invalid = -1 };
// The entry's attributes, or kHost_attr_invalid when it does not exist.
int HostGetFileAttributes(const char* path);
// Sets or clears read-only (the only attribute that can change). 1 on success.
int HostSetFileAttributes(const char* path, int attributes);
int HostRemoveFile(const char* path);
int HostRenameFile(const char* from, const char* to);
int HostCopyFile(const char* from, const char* to);
int HostCreateDirectory(const char* path);
int HostRemoveDirectory(const char* path);
// Current directory, as a path the host accepts. Returns its length, or 0
// when it does not fit (size includes the terminator).
size_t HostGetCurrentDirectory(char* buffer, size_t size);
int HostSetCurrentDirectory(const char* path);

// Directory search with a Windows wildcard pattern ("DIR\*.???").
typedef struct tHost_find tHost_find;
typedef struct {
    char name[256];
    int attributes;
    uint64_t size;
} tHost_find_data;
// Null when nothing matches.
tHost_find* HostFindFirst(const char* pattern, tHost_find_data* data);
int HostFindNext(tHost_find* find, tHost_find_data* data);
void HostFindClose(tHost_find* find);
// Windows wildcard match of one name ('*', '?'; "*.???" also matches a
// name with a shorter extension or none), case-insensitive.
int HostWildcardMatch(const char* pattern, const char* name);

// ---------------------------------------------------------------- registry stand-in
// One REGEDIT4 text file; its path comes from RUCKSTORM_REGISTRY (default
// "$XDG_CONFIG_HOME/ruckstorm/registry.reg", else "~/.config/ruckstorm/registry.reg"). Key paths like
// "HKEY_LOCAL_MACHINE\SOFTWARE\...". Names are case-insensitive.
int HostRegGetString(const char* key, const char* value_name, char* out, size_t out_size);
int HostRegSetString(const char* key, const char* value_name, const char* value);
int HostRegGetDword(const char* key, const char* value_name, uint32_t* out);
int HostRegSetDword(const char* key, const char* value_name, uint32_t value);
// Points the registry at another file (tests).
void HostRegSetFile(const char* linux_path);
// 1 when the key exists (a section names it or a key below it), 0 when it
// does not or no registry file exists, -1 when the registry file is there
// but cannot be read (or no file can be named): the reads above answer 0
// for all of these.
int HostRegKeyExists(const char* key);
// The registry file in use (a Linux path, for messages). Returns its length,
// or 0 when none can be named or it does not fit (size includes the
// terminator).
size_t HostRegFileName(char* out, size_t size);

// ---------------------------------------------------------------- INI files
// GetPrivateProfileString semantics: the value of key in [section] of the
// INI file, or default_value; returns the length copied.
size_t HostIniGetString(const char* ini_path, const char* section, const char* key, const char* default_value,
                        char* out, size_t out_size);
int HostIniGetInt(const char* ini_path, const char* section, const char* key, int default_value);
int HostIniSetString(const char* ini_path, const char* section, const char* key, const char* value);

// ---------------------------------------------------------------- frames
// Shows a finished frame of 16-bit pixels (565 when is_565, else 555).
// The null backend keeps the last frame, advances the virtual clock by one
// frame step, and writes a PNG for a scripted "capture NAME" (into
// RUCKSTORM_CAPTURE_DIR, default the current directory).
void HostPresentFrame(const uint16_t* pixels, int width, int height, int stride_bytes, int is_565);
// The last presented frame (null backend): pixels, width, height; 0 if none.
int HostLastFrame(const uint16_t** pixels, int* width, int* height);
int HostFramesPresented();
// Writes 16-bit pixels as a PNG file (Linux path). 1 on success.
int HostWritePng(const char* linux_path, const uint16_t* pixels, int width, int height, int stride_bytes, int is_565);

// ---------------------------------------------------------------- scripted input (null backend)
// The script comes from RUCKSTORM_INPUT_SCRIPT (a file) or from
// HostLoadInputScript. Lines: "at MS EVENT" where EVENT is
//   key down NAME | key up NAME | text "abc" | mouse X Y | click left|right |
//   double left|right | focus lost | focus gained | minimise | restore |
//   close | quit | capture NAME
// Lines without "at MS" follow the previous line at once. '#' starts a comment.
// Reads of the keyboard, cursor, window state and an empty event queue count
// towards the clock's busy-wait step as clock reads do.
// MS counts from the moment the script is loaded (HostInit for the file) and
// never goes back. text takes \" and \\ escapes. "capture NAME" writes the
// next frame presented once it is due (a capture still waiting when the host
// shuts down takes the last frame); NAME is letters, digits, '_', '-', '.'.
// A new script replaces the rest of the old one.
// Returns 1 when the script parsed; 0 with a message on stderr (naming the
// line) otherwise, and the old script stays.
int HostLoadInputScript(const char* text);

// ---------------------------------------------------------------- sockets
// UDP sockets standing in for IPX: host/host_net.h.

#endif
