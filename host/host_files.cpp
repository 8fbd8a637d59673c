// Files and folders: Windows paths resolved case-insensitively onto Linux,
// fopen with the Windows C library's text mode, attributes, searches.
#include "host/host_files.h"
#include "host/host.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const mode_t kWrite_bits = S_IWUSR | S_IWGRP | S_IWOTH;

int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder == "/") return "/" + name;
    return folder + "/" + name;
}

// The folder above path; a relative path climbs with "..".
void DropLastComponent(std::string* path) {
    if (*path == "/") return;
    if (path->empty() || (*path)[0] != '/') {
        size_t slash = path->rfind('/');
        std::string last = slash == std::string::npos ? *path : path->substr(slash + 1);
        if (last == "." || last == "..") {
            *path = *path == "." ? ".." : *path + "/..";
        } else if (slash == std::string::npos) {
            *path = ".";
        } else {
            path->erase(slash);
        }
        return;
    }
    size_t slash = path->rfind('/');
    if (slash == 0) {
        *path = "/";
    } else {
        path->erase(slash);
    }
}

// The entry of folder called name: the exact spelling when it exists, else
// the first case-insensitive match in byte order. False when there is none.
bool FindEntry(const std::string& folder, const std::string& name, std::string* found) {
    struct stat st;
    if (lstat(JoinPath(folder, name).c_str(), &st) == 0) {
        *found = name;
        return true;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (struct dirent* entry = readdir(dir)) {
        const char* entry_name = entry->d_name;
        if (strcmp(entry_name, ".") == 0 || strcmp(entry_name, "..") == 0) continue;
        if (HostNameCompare(entry_name, name.c_str()) != 0) continue;
        if (!any || strcmp(entry_name, found->c_str()) < 0) {
            *found = entry_name;
            any = true;
        }
    }
    closedir(dir);
    return any;
}

// Resolves a Windows path to a Linux one; false when it cannot.
bool Resolve(const char* path, std::string* out) {
    if (!path || !path[0]) return false;
    if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':') {
        return false;
    }
    std::string result;
    if (IsSeparator(path[0])) {
        result = "/";
    } else {
        // Made absolute from the current folder, unless the result might not
        // fit the system's path limit (a folder deeper than it can name):
        // then it stays relative to the current folder.
        char* cwd = getcwd(nullptr, 0);
        if (cwd && cwd[0] == '/' && strlen(cwd) + strlen(path) + 2 < PATH_MAX) {
            result = cwd;
        } else if (cwd || errno == ENAMETOOLONG) {
            result = ".";
        } else {
            return false;
        }
        free(cwd);
    }

    std::vector<std::string> components;
    const char* p = path;
    while (*p) {
        while (IsSeparator(*p)) p++;
        const char* start = p;
        while (*p && !IsSeparator(*p)) p++;
        if (p > start) components.emplace_back(start, p - start);
    }

    for (size_t i = 0; i < components.size(); i++) {
        const std::string& component = components[i];
        bool last = i + 1 == components.size();
        if (component == ".") continue;
        if (component == "..") {
            DropLastComponent(&result);
            continue;
        }
        std::string found;
        if (FindEntry(result, component, &found)) {
            result = JoinPath(result, found);
            if (!last) {
                struct stat st;
                if (stat(result.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
            }
        } else if (last) {
            result = JoinPath(result, component);
        } else {
            return false;
        }
    }
    *out = result;
    return true;
}

bool IsReadOnlyMode(mode_t mode) { return (mode & kWrite_bits) == 0; }

// The process's umask, read without changing it where the system tells it.
mode_t CurrentUmask() {
    if (FILE* status = fopen("/proc/self/status", "re")) {
        char line[256];
        while (fgets(line, sizeof(line), status)) {
            unsigned mask;
            if (sscanf(line, "Umask: %o", &mask) == 1) {
                fclose(status);
                return static_cast<mode_t>(mask & 0777);
            }
        }
        fclose(status);
    }
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// ---- text mode: CRLF <-> LF over a raw descriptor, raw offsets for seeks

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

// ---- the file read last, for messages about what went wrong in it

struct tRead_note {
    bool any = false;
    const void* reader = nullptr;  // still open, else null
    std::string path;
    int line = 0;
    std::string fault;  // the last file that could not be read whole
} gRead_note;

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

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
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
    if (gRead_note.reader == s) gRead_note.reader = nullptr;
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

bool StatPath(const char* path, std::string* resolved, struct stat* st) {
    if (!Resolve(path, resolved)) return false;
    return stat(resolved->c_str(), st) == 0;
}

void FillFindData(const std::string& folder, const char* name, tHost_find_data* data) {
    memset(data, 0, sizeof(*data));
    snprintf(data->name, sizeof(data->name), "%s", name);
    struct stat st;
    if (stat(JoinPath(folder, name).c_str(), &st) != 0) {
        data->attributes = kHost_attr_normal;
        return;
    }
    int attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= kHost_attr_directory;
    } else {
        data->size = static_cast<uint64_t>(st.st_size);
    }
    if (IsReadOnlyMode(st.st_mode)) attributes |= kHost_attr_read_only;
    data->attributes = attributes ? attributes : kHost_attr_normal;
}

const size_t kMax_pattern = 512;

}  // namespace

struct tHost_find {
    std::vector<tHost_find_data> entries;
    size_t next;
};

// ---------------------------------------------------------------- shared helpers

int HostNameCompare(const char* a, const char* b) {
    for (;; a++, b++) {
        int ca = LowerAscii(static_cast<unsigned char>(*a));
        int cb = LowerAscii(static_cast<unsigned char>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

bool HostNameEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (LowerAscii(static_cast<unsigned char>(a[i])) != LowerAscii(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> HostSplitLines(const std::string& contents, bool* crlf) {
    std::vector<std::string> lines;
    if (crlf) *crlf = contents.find("\r\n") != std::string::npos;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        std::string text = contents.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(std::move(text));
        start = end + 1;
    }
    return lines;
}

std::string HostTrimBlanks(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

bool HostLooksUtf16(const std::string& contents) {
    if (contents.size() >= 2) {
        unsigned char a = static_cast<unsigned char>(contents[0]);
        unsigned char b = static_cast<unsigned char>(contents[1]);
        if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) return true;
        // Without a mark: text starting with a character and a zero byte.
        if ((a == 0) != (b == 0)) return true;
    }
    return false;
}

bool HostHasLineBreak(const char* text) { return strchr(text, '\n') || strchr(text, '\r'); }

int HostReadWholeFile(const char* linux_path, std::string* contents, size_t max_size) {
    contents->clear();
    // Only a regular file: a FIFO or a device would block or never end.
    struct stat st;
    if (stat(linux_path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    int fd = open(linux_path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return 0;
    }
    char buffer[8192];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return 0;
        }
        if (n == 0) break;
        if (contents->size() + static_cast<size_t>(n) > max_size) {
            close(fd);
            contents->clear();
            return 0;
        }
        contents->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return 1;
}

namespace {

// A file that replaces linux_path once whole: made beside the file it
// replaces (beside a link's target, so that the link stays; a link to
// nothing is refused rather than followed into making a file elsewhere).
// An existing read-only file or anything but a regular file is refused.
struct tReplacement {
    std::string path;  // what is replaced
    std::string temp;  // the file being written
    mode_t mode;       // the permission bits of what is replaced
    int fd = -1;
};

bool StartReplacement(const char* linux_path, tReplacement* r) {
    r->path = linux_path;
    r->mode = 0666 & ~CurrentUmask();
    struct stat st;
    if (lstat(linux_path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* target = realpath(linux_path, nullptr);
        if (!target) return false;
        r->path = target;
        free(target);
    }
    if (stat(r->path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || IsReadOnlyMode(st.st_mode)) {
            errno = EACCES;
            return false;
        }
        r->mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    std::vector<char> name(r->path.begin(), r->path.end());
    const char suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof(suffix));
    r->fd = mkstemp(name.data());
    if (r->fd < 0) return false;
    r->temp = name.data();
    return true;
}

// Ends a replacement: when ok so far, gives it its mode, writes it out and
// renames it over the old file; otherwise (or when that fails) removes it.
bool FinishReplacement(tReplacement* r, bool ok) {
    ok = ok && fchmod(r->fd, r->mode) == 0;
    ok = ok && fsync(r->fd) == 0;
    if (close(r->fd) != 0) ok = false;
    r->fd = -1;
    if (ok && rename(r->temp.c_str(), r->path.c_str()) != 0) ok = false;
    if (!ok) unlink(r->temp.c_str());
    return ok;
}

}  // namespace

int HostWriteFileAtomic(const char* linux_path, const std::string& contents) {
    tReplacement replacement;
    if (!StartReplacement(linux_path, &replacement)) return 0;
    bool ok = WriteAll(replacement.fd, contents.data(), contents.size());
    return FinishReplacement(&replacement, ok) ? 1 : 0;
}

int HostMakeFolders(const std::string& linux_path) {
    if (linux_path.empty()) return 0;
    struct stat st;
    if (stat(linux_path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
    size_t slash = linux_path.find_last_not_of('/');
    if (slash == std::string::npos) return 0;
    slash = linux_path.rfind('/', slash);
    if (slash != std::string::npos && slash > 0) {
        if (!HostMakeFolders(linux_path.substr(0, slash))) return 0;
    }
    if (mkdir(linux_path.c_str(), 0777) == 0) return 1;
    return (errno == EEXIST && stat(linux_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? 1 : 0;
}

// ---------------------------------------------------------------- files

int HostResolvePath(const char* path, char* out, size_t out_size) {
    std::string resolved;
    if (!out || !Resolve(path, &resolved)) return 0;
    if (resolved.size() + 1 > out_size) return 0;
    memcpy(out, resolved.c_str(), resolved.size() + 1);
    return 1;
}

int HostReplaceFile(const char* path, const void* data, size_t size) {
    if (!data && size != 0) return 0;
    std::string resolved;
    if (!Resolve(path, &resolved)) return 0;
    std::string contents;
    if (size != 0) contents.assign(static_cast<const char*>(data), size);
    return HostWriteFileAtomic(resolved.c_str(), contents);
}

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

void HostNoteFileRead(const void* reader, const char* path, int line) {
    if (!gRead_note.any || reader == nullptr || reader != gRead_note.reader) {
        gRead_note.path = path != nullptr ? path : "";
        gRead_note.any = true;
    }
    gRead_note.reader = reader;
    gRead_note.line = line;
}

void HostNoteReaderGone(const void* reader) {
    if (reader != nullptr && gRead_note.reader == reader) gRead_note.reader = nullptr;
}

int HostLastFileRead(char* path, size_t size, int* line) {
    if (!gRead_note.any || path == nullptr || size == 0) return 0;
    snprintf(path, size, "%s", gRead_note.path.c_str());
    if (line != nullptr) *line = gRead_note.line;
    return 1;
}

void HostNoteFileFault(const char* path) { gRead_note.fault = path != nullptr ? path : ""; }

int HostLastFileFault(char* path, size_t size) {
    if (gRead_note.fault.empty() || path == nullptr || size == 0) return 0;
    snprintf(path, size, "%s", gRead_note.fault.c_str());
    return 1;
}

void HostForgetFileRead() { gRead_note = tRead_note{}; }

int HostGetFileAttributes(const char* path) {
    std::string resolved;
    struct stat st;
    if (!StatPath(path, &resolved, &st)) return kHost_attr_invalid;
    int attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= kHost_attr_directory;
    if (IsReadOnlyMode(st.st_mode)) attributes |= kHost_attr_read_only;
    return attributes ? attributes : kHost_attr_normal;
}

int HostSetFileAttributes(const char* path, int attributes) {
    std::string resolved;
    struct stat st;
    if (!StatPath(path, &resolved, &st)) return 0;
    if (attributes == kHost_attr_invalid) return 0;
    mode_t mode = st.st_mode & 07777;
    if (attributes & kHost_attr_read_only) {
        mode &= ~kWrite_bits;
    } else if (IsReadOnlyMode(mode)) {
        mode |= S_IWUSR | ((S_IWGRP | S_IWOTH) & ~CurrentUmask());
    }
    if (mode == (st.st_mode & 07777)) return 1;
    return chmod(resolved.c_str(), mode) == 0 ? 1 : 0;
}

int HostRemoveFile(const char* path) {
    std::string resolved;
    struct stat st;
    if (!Resolve(path, &resolved) || lstat(resolved.c_str(), &st) != 0) return 0;
    if (S_ISDIR(st.st_mode)) {
        errno = EACCES;
        return 0;
    }
    if (!S_ISLNK(st.st_mode) && IsReadOnlyMode(st.st_mode)) {
        errno = EACCES;
        return 0;
    }
    return unlink(resolved.c_str()) == 0 ? 1 : 0;
}

int HostRenameFile(const char* from, const char* to) {
    std::string source, target;
    struct stat st;
    if (!Resolve(from, &source) || !Resolve(to, &target)) return 0;
    if (lstat(source.c_str(), &st) != 0) return 0;
    if (source == target) {
        // Only the case changes: give the entry the spelling asked for.
        const char* given = to + strlen(to);
        while (given > to && !IsSeparator(given[-1])) given--;
        if (!*given || strcmp(given, ".") == 0 || strcmp(given, "..") == 0) return 0;
        std::string folder = source;
        DropLastComponent(&folder);
        target = JoinPath(folder, given);
        if (target == source) return 1;
        return rename(source.c_str(), target.c_str()) == 0 ? 1 : 0;
    }
    // The target must not exist, as on Windows.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 1;
    if (errno != EINVAL && errno != ENOSYS) return 0;
    if (lstat(target.c_str(), &st) == 0) {
        errno = EEXIST;
        return 0;
    }
    return rename(source.c_str(), target.c_str()) == 0 ? 1 : 0;
}

int HostCopyFile(const char* from, const char* to) {
    std::string source, target;
    if (!Resolve(from, &source) || !Resolve(to, &target)) return 0;
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0) return 0;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return 0;
    }
    struct stat target_st;
    if (stat(target.c_str(), &target_st) == 0 && target_st.st_dev == st.st_dev && target_st.st_ino == st.st_ino) {
        close(in);
        errno = EACCES;
        return 0;
    }
    // The copy replaces the target only once whole.
    tReplacement replacement;
    if (!StartReplacement(target.c_str(), &replacement)) {
        close(in);
        return 0;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!WriteAll(replacement.fd, buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    close(in);
    // The copy takes the source's permission bits (and so its read-only state).
    replacement.mode = st.st_mode & 0777;
    return FinishReplacement(&replacement, ok) ? 1 : 0;
}

int HostCreateDirectory(const char* path) {
    std::string resolved;
    if (!Resolve(path, &resolved)) return 0;
    return mkdir(resolved.c_str(), 0777) == 0 ? 1 : 0;
}

int HostRemoveDirectory(const char* path) {
    std::string resolved;
    if (!Resolve(path, &resolved)) return 0;
    return rmdir(resolved.c_str()) == 0 ? 1 : 0;
}

size_t HostGetCurrentDirectory(char* buffer, size_t size) {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return 0;
    size_t length = strlen(cwd);
    if (!buffer || length + 1 > size) {
        free(cwd);
        return 0;
    }
    memcpy(buffer, cwd, length + 1);
    free(cwd);
    return length;
}

int HostSetCurrentDirectory(const char* path) {
    std::string resolved;
    if (!Resolve(path, &resolved)) return 0;
    return chdir(resolved.c_str()) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- searches

tHost_find* HostFindFirst(const char* pattern, tHost_find_data* data) {
    if (!pattern || !data) return nullptr;
    size_t length = strlen(pattern);
    if (length == 0 || length >= 4096) return nullptr;
    const char* name_pattern = pattern + length;
    while (name_pattern > pattern && !IsSeparator(name_pattern[-1])) name_pattern--;
    if (!*name_pattern || strlen(name_pattern) > kMax_pattern) return nullptr;

    std::string folder;
    if (name_pattern == pattern) {
        if (!Resolve(".", &folder)) return nullptr;
    } else {
        std::string folder_path(pattern, name_pattern - pattern);
        if (!Resolve(folder_path.c_str(), &folder)) return nullptr;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) return nullptr;
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        if (strlen(entry->d_name) >= sizeof(data->name)) continue;
        if (HostWildcardMatch(name_pattern, entry->d_name)) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (names.empty()) return nullptr;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int order = HostNameCompare(a.c_str(), b.c_str());
        return order != 0 ? order < 0 : a < b;
    });

    tHost_find* find = new tHost_find;
    find->entries.resize(names.size());
    for (size_t i = 0; i < names.size(); i++) FillFindData(folder, names[i].c_str(), &find->entries[i]);
    find->next = 1;
    *data = find->entries[0];
    return find;
}

int HostFindNext(tHost_find* find, tHost_find_data* data) {
    if (!find || !data || find->next >= find->entries.size()) return 0;
    *data = find->entries[find->next++];
    return 1;
}

void HostFindClose(tHost_find* find) { delete find; }

int HostWildcardMatch(const char* pattern, const char* name) {
    if (!pattern || !name) return 0;
    size_t plen = strlen(pattern);
    size_t nlen = strlen(name);
    if (plen > kMax_pattern || nlen > kMax_pattern) return 0;

    // A '.' of the pattern may stand for the end of a name without extension.
    const bool name_has_dot = strchr(name, '.') != nullptr;
    // can[i][j]: pattern from i matches name from j; filled from the ends.
    const size_t width = nlen + 1;
    std::vector<unsigned char> can((plen + 1) * width, 0);
    auto at = [&](size_t i, size_t j) -> unsigned char& { return can[i * width + j]; };
    at(plen, nlen) = 1;
    for (size_t i = plen; i-- > 0;) {
        char p = pattern[i];
        // For '?': whether the run of '?' it starts ends the pattern or a '.' follows it.
        size_t after = i;
        while (after < plen && pattern[after] == '?') after++;
        bool run_may_vanish = after == plen || pattern[after] == '.';
        for (size_t j = nlen + 1; j-- > 0;) {
            bool end = j == nlen;
            bool match = false;
            if (p == '*') {
                match = at(i + 1, j) || (!end && at(i, j + 1));
            } else if (p == '?') {
                match = (!end && at(i + 1, j + 1)) || (run_may_vanish && (end || name[j] == '.') && at(i + 1, j));
            } else if (p == '.') {
                match = (!end && name[j] == '.' && at(i + 1, j + 1)) || (end && !name_has_dot && at(i + 1, j));
            } else {
                match = !end &&
                        LowerAscii(static_cast<unsigned char>(p)) == LowerAscii(static_cast<unsigned char>(name[j])) &&
                        at(i + 1, j + 1);
            }
            at(i, j) = match ? 1 : 0;
        }
    }
    return at(0, 0);
}
