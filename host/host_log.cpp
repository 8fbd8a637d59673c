// The log file and the standard error, written with plain write calls.
#include "host/host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int gLog_fd = -1;

void WriteAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

}  // namespace

int HostLogOpen(const char* linux_path) {
    HostLogClose();
    if (!linux_path || !*linux_path) return 0;
    // A FIFO or a device would block or swallow the log: only a regular
    // file, checked before the open and again on what was opened.
    struct stat st;
    if (stat(linux_path, &st) == 0 && !S_ISREG(st.st_mode)) {
        fprintf(stderr, "host: the log %s is not a regular file; no log is written\n", linux_path);
        return 0;
    }
    int fd = open(linux_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
        fprintf(stderr, "host: cannot open the log %s: %s\n", linux_path, strerror(errno));
        return 0;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        fprintf(stderr, "host: the log %s is not a regular file; no log is written\n", linux_path);
        return 0;
    }
    gLog_fd = fd;
    return 1;
}

int HostLogIsOpen() { return gLog_fd >= 0; }

void HostLogClose() {
    if (gLog_fd >= 0) close(gLog_fd);
    gLog_fd = -1;
}

void HostLogWrite(const char* text, size_t length) {
    if (gLog_fd >= 0 && text) WriteAll(gLog_fd, text, length);
}

void HostErrorWrite(const char* text, size_t length) {
    if (text) WriteAll(2, text, length);
}
