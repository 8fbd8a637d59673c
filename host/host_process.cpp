// The process: its end, its signals, the single-instance lock, programs started.
#include "host/host.h"
#include "host/host_internal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

tHost_exit_hook gExit_hook;
volatile sig_atomic_t gIn_signal_handler;
volatile sig_atomic_t gQuit_signal;
tHost_signal_handler gSignal_handler;
int gFault_code = 1;

int gLock_fd = -1;
pid_t gLock_owner;

}  // namespace

void HostProcessReset() { gExit_hook = nullptr; }

// ---------------------------------------------------------------- process

void HostSetExitHook(tHost_exit_hook hook) { gExit_hook = hook; }

void HostThrowingExitHook(int code) { throw tHost_exit_record{code}; }

namespace {

// A process ending from a fault signal never reports success.
int SignalSafeCode(int code) { return (gIn_signal_handler && (code & 0xFF) == 0) ? gFault_code : code; }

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

const int kFault_signals[] = {SIGSEGV, SIGILL, SIGFPE, SIGABRT, SIGBUS};
const int kQuit_signals[] = {SIGTERM, SIGINT, SIGHUP};

void FaultEntry(int signal_number) {
    gIn_signal_handler = 1;
    tHost_signal_handler handler = gSignal_handler;
    if (handler) handler(signal_number);
    // The handler ends the process; one that returns still must not end it
    // as a success.
    _exit(gFault_code);
}

// Only noted here: the next look at the events takes it as a quit.
void QuitEntry(int signal_number) { gQuit_signal = signal_number; }

void SetAction(int signal_number, void (*entry)(int), int flags) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = entry;
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

void HostInstallSignalHandler(tHost_signal_handler handler, int fault_code) {
    static char* alternate_stack;
    gSignal_handler = handler;
    gFault_code = fault_code;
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
    // A fault inside the handler calls it again (the game tells it apart).
    for (int signal_number : kFault_signals)
        SetAction(signal_number, handler ? FaultEntry : SIG_DFL, handler ? SA_NODEFER | SA_ONSTACK : 0);
    // Interrupted system calls go on; the flag is seen at the next event.
    for (int signal_number : kQuit_signals) SetAction(signal_number, handler ? QuitEntry : SIG_DFL, SA_RESTART);
    // A file-size limit fails the write that meets it instead of ending the
    // program (the write then cleans up after itself).
    SetAction(SIGXFSZ, handler ? SIG_IGN : SIG_DFL, 0);
    gQuit_signal = 0;
}

int HostTakeQuitSignal() {
    int signal_number = gQuit_signal;
    if (signal_number) gQuit_signal = 0;
    return signal_number;
}

const char* HostSignalName(int signal_number) {
    switch (signal_number) {
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGSEGV: return "SIGSEGV";
    case SIGTERM: return "SIGTERM";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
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
    // The folder is known by its device and inode: its path may be longer
    // than the system can name.
    struct stat folder;
    if (stat(".", &folder) != 0) {
        fprintf(stderr, "host: cannot look at the current folder: %s\n", strerror(errno));
        return 1;
    }
    std::string key = std::to_string(static_cast<unsigned long long>(folder.st_dev)) + ':' +
                      std::to_string(static_cast<unsigned long long>(folder.st_ino)) + '\n';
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

namespace {

// Runs argv in a grandchild (in folder when not empty), found on PATH when
// search is set. A pipe closed on exec tells whether the chdir and the exec
// worked; the child ends at once, so nothing is left to reap. 1 when the
// program runs; 0 with errno set otherwise.
int Launch(std::vector<std::string> words, const std::string& folder, bool search) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return 0;
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        int error = errno;
        close(report[0]);
        close(report[1]);
        errno = error;
        return 0;
    }
    if (child == 0) {
        close(report[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild > 0) _exit(0);
        if (grandchild == 0 && (folder.empty() || chdir(folder.c_str()) == 0)) {
            if (search) {
                execvp(argv[0], argv.data());
            } else {
                execv(argv[0], argv.data());
            }
        }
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
    if (got == 0) return 1;
    errno = got == static_cast<ssize_t>(sizeof error) ? error : ECHILD;
    return 0;
}

}  // namespace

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
    return Launch(std::move(words), "", true);
}

int HostStartProgramIn(const char* path, const char* const* arguments, size_t argument_count, const char* folder) {
    if (!path || !*path || (!arguments && argument_count != 0)) {
        errno = EINVAL;
        return 0;
    }
    char resolved[PATH_MAX];
    if (!HostResolvePath(path, resolved, sizeof resolved)) {
        errno = ENOENT;
        return 0;
    }
    // A relative result stays relative to this folder, not the program's.
    std::string program = resolved;
    if (program[0] != '/') {
        char* here = getcwd(nullptr, 0);
        if (!here) return 0;
        program = std::string(here) + "/" + program;
        free(here);
    }
    std::string working;
    if (folder && *folder) {
        char resolved_folder[PATH_MAX];
        if (!HostResolvePath(folder, resolved_folder, sizeof resolved_folder)) {
            errno = ENOENT;
            return 0;
        }
        working = resolved_folder;
    }
    struct stat info;
    if (stat(program.c_str(), &info) != 0) return 0;
    if (!S_ISREG(info.st_mode)) {
        errno = EACCES;
        return 0;
    }
    std::vector<std::string> words;
    words.push_back(program);
    for (size_t i = 0; i < argument_count; i++) {
        if (!arguments[i]) {
            errno = EINVAL;
            return 0;
        }
        words.emplace_back(arguments[i]);
    }
    return Launch(std::move(words), working, false);
}
