// fopen with the Windows C library's semantics: text mode translates CRLF
// and LF over a raw descriptor (raw offsets for seeks), directories and
// special files do not open, read-only files refuse writing; files opened
// for reading are noted as the file read.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "host/host.h"
#include "host/host_files_internal.h"

using namespace host_files;

namespace {

struct tText_stream {
    int fd;
    size_t pos;             // next unconsumed byte of raw
    size_t len;             // bytes held in raw
    bool translate = true;  // CRLF <-> LF; off for a binary stream read
    std::string path;       // as it was given, for the note of the file read
    int line = 0;           // of the last byte handed out; -1 after a seek
    bool at_line_start = true;
    unsigned char raw[4096];
};

// Counts the lines of what a stream hands out and notes it as the file read.
void NoteStreamRead(tText_stream* s, const char* data, size_t size) {
    if (s->path.empty()) return;
    // Lines only where the file is read as text.
    if (s->translate && s->line >= 0) {
        for (size_t i = 0; i < size; i++) {
            if (s->at_line_start) s->line++;
            s->at_line_start = data[i] == '\n';
        }
    }
    HostNoteFileRead(s, s->path.c_str(), s->line);
}

ssize_t ReadSome(int fd, unsigned char* buffer, size_t size) {
    for (;;) {
        ssize_t n = read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

ssize_t TranslatedRead(tText_stream* s, char* buffer, size_t size) {
    size_t out = 0;
    while (out < size) {
        if (s->pos >= s->len) {
            ssize_t n = ReadSome(s->fd, s->raw, sizeof(s->raw));
            if (n < 0) return out ? static_cast<ssize_t>(out) : -1;
            s->pos = 0;
            s->len = static_cast<size_t>(n);
            if (n == 0) break;
        }
        unsigned char c = s->raw[s->pos];
        if (c != '\r' || !s->translate) {
            // Copy the run up to the next CR at once.
            size_t avail = std::min(s->len - s->pos, size - out);
            const void* cr = s->translate ? memchr(s->raw + s->pos, '\r', avail) : nullptr;
            size_t run = cr ? static_cast<size_t>(static_cast<const unsigned char*>(cr) - (s->raw + s->pos)) : avail;
            memcpy(buffer + out, s->raw + s->pos, run);
            out += run;
            s->pos += run;
            continue;
        }
        if (s->pos + 1 >= s->len) {
            // A CR ends the buffer: keep it and read what follows it.
            s->raw[0] = '\r';
            s->pos = 0;
            s->len = 1;
            ssize_t n = ReadSome(s->fd, s->raw + 1, sizeof(s->raw) - 1);
            if (n < 0) return out ? static_cast<ssize_t>(out) : -1;
            s->len += static_cast<size_t>(n);
        }
        if (s->pos + 1 < s->len && s->raw[s->pos + 1] == '\n') {
            buffer[out++] = '\n';
            s->pos += 2;
        } else {
            buffer[out++] = '\r';
            s->pos += 1;
        }
    }
    return static_cast<ssize_t>(out);
}

ssize_t TextRead(void* cookie, char* buffer, size_t size) {
    tText_stream* s = static_cast<tText_stream*>(cookie);
    ssize_t n = TranslatedRead(s, buffer, size);
    if (n > 0) NoteStreamRead(s, buffer, static_cast<size_t>(n));
    return n;
}

// Gives back read-ahead so that the descriptor stands at the stream's position.
bool DropReadAhead(tText_stream* s) {
    if (s->len > s->pos) {
        off_t back = static_cast<off_t>(s->len - s->pos);
        if (lseek(s->fd, -back, SEEK_CUR) < 0) return false;
    }
    s->pos = s->len = 0;
    return true;
}

ssize_t TextWrite(void* cookie, const char* buffer, size_t size) {
    tText_stream* s = static_cast<tText_stream*>(cookie);
    if (!DropReadAhead(s)) return -1;
    char chunk[8192];
    size_t done = 0;
    while (done < size) {
        size_t used = 0;
        size_t taken = done;
        while (taken < size && used + 2 <= sizeof(chunk)) {
            char c = buffer[taken++];
            if (c == '\n') chunk[used++] = '\r';
            chunk[used++] = c;
        }
        if (!WriteAll(s->fd, chunk, used)) return done ? static_cast<ssize_t>(done) : -1;
        done = taken;
    }
    return static_cast<ssize_t>(size);
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
    tText_stream* s = static_cast<tText_stream*>(cookie);
    off64_t target;
    if (whence == SEEK_SET) {
        target = *offset;
    } else if (whence == SEEK_CUR) {
        off64_t here = lseek(s->fd, 0, SEEK_CUR);
        if (here < 0) return -1;
        here -= static_cast<off64_t>(s->len - s->pos);
        if (*offset == 0) {
            *offset = here;
            return 0;
        }
        target = here + *offset;
    } else if (whence == SEEK_END) {
        struct stat st;
        if (fstat(s->fd, &st) != 0) return -1;
        target = st.st_size + *offset;
    } else {
        errno = EINVAL;
        return -1;
    }
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    off64_t result = lseek(s->fd, target, SEEK_SET);
    if (result < 0) return -1;
    s->pos = s->len = 0;
    // Back at the start the lines count again; elsewhere they are not known.
    s->line = result == 0 ? 0 : -1;
    s->at_line_start = true;
    *offset = result;
    return 0;
}

int TextClose(void* cookie) {
    tText_stream* s = static_cast<tText_stream*>(cookie);
    int result = close(s->fd);
    HostNoteReaderGone(s);
    delete s;
    return result;
}

struct tOpen_mode {
    char kind;    // 'r', 'w' or 'a'
    bool update;  // '+'
    bool binary;  // 'b'
};

bool ParseMode(const char* mode, tOpen_mode* parsed) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
    parsed->kind = mode[0];
    parsed->update = false;
    parsed->binary = false;
    bool text = false;
    for (const char* p = mode + 1; *p; p++) {
        if (*p == '+' && !parsed->update) {
            parsed->update = true;
        } else if (*p == 'b' && !parsed->binary && !text) {
            parsed->binary = true;
        } else if (*p == 't' && !parsed->binary && !text) {
            text = true;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

FILE* HostFopen(const char* path, const char* mode) {
    tOpen_mode parsed;
    if (!ParseMode(mode, &parsed)) {
        errno = EINVAL;
        return nullptr;
    }
    bool reads = parsed.kind == 'r';
    // A file tried for reading is the file read, found or not.
    if (reads) HostNoteFileRead(nullptr, path, 0);
    std::string resolved;
    if (!Resolve(path, &resolved)) {
        errno = ENOENT;
        return nullptr;
    }
    bool writes = parsed.kind != 'r' || parsed.update;
    int flags = O_CLOEXEC | O_NOCTTY;
    if (parsed.update) {
        flags |= O_RDWR;
    } else {
        flags |= parsed.kind == 'r' ? O_RDONLY : O_WRONLY;
    }
    if (parsed.kind != 'r') flags |= O_CREAT;
    if (parsed.kind == 'a') flags |= O_APPEND;
    // Only a regular file is read: a FIFO or a device would block or never
    // end. Opened without waiting, so that one put in its place meanwhile
    // is refused too.
    if (reads) flags |= O_NONBLOCK;
    // Something found but not readable as a file is noted as such.
    auto refused = [&](const struct stat& st) {
        if (reads && !S_ISREG(st.st_mode)) HostNoteFileFault(path);
        return S_ISDIR(st.st_mode) || (reads && !S_ISREG(st.st_mode)) || (writes && IsReadOnlyMode(st.st_mode));
    };

    struct stat st;
    if (stat(resolved.c_str(), &st) == 0 && refused(st)) {
        errno = EACCES;
        return nullptr;
    }
    int fd = open(resolved.c_str(), flags, 0666);
    if (fd < 0) {
        // A link that leads nowhere or round in a loop.
        int error = errno;
        if (reads && lstat(resolved.c_str(), &st) == 0) HostNoteFileFault(path);
        errno = error;
        return nullptr;
    }
    // Checked again on what was opened; truncation waits until it passed.
    if (fstat(fd, &st) != 0 || refused(st) || (reads && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
        close(fd);
        errno = EACCES;
        return nullptr;
    }
    if (parsed.kind == 'w' && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }

    char stdio_mode[4] = {parsed.kind, 0, 0, 0};
    if (parsed.update) stdio_mode[1] = '+';

    if (parsed.binary && writes) {
        FILE* file = fdopen(fd, stdio_mode);
        if (!file) {
            int error = errno;
            close(fd);
            errno = error;
        }
        return file;
    }

    if (parsed.kind == 'a') lseek(fd, 0, SEEK_END);
    tText_stream* stream = new tText_stream;
    stream->fd = fd;
    stream->pos = stream->len = 0;
    stream->translate = !parsed.binary;
    if (reads) {
        stream->path = path;
        HostNoteFileRead(stream, path, 0);
    }
    cookie_io_functions_t functions;
    functions.read = TextRead;
    functions.write = TextWrite;
    functions.seek = TextSeek;
    functions.close = TextClose;
    FILE* file = fopencookie(stream, stdio_mode, functions);
    if (!file) {
        int error = errno;
        close(fd);
        delete stream;
        errno = error;
        return nullptr;
    }
    // Unbuffered so that positions seen through ftell stay raw file offsets;
    // the stream buffers raw bytes itself.
    setvbuf(file, nullptr, _IONBF, 0);
    return file;
}
