// Files replaced once whole: written beside the file they replace, then
// renamed over it; the whole-file write, replacement and copy built on that.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "host/host.h"
#include "host/host_files.h"
#include "host/host_files_internal.h"

using namespace host_files;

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

int HostReplaceFile(const char* path, const void* data, size_t size) {
    if (!data && size != 0) return 0;
    std::string resolved;
    if (!Resolve(path, &resolved)) return 0;
    std::string contents;
    if (size != 0) contents.assign(static_cast<const char*>(data), size);
    return HostWriteFileAtomic(resolved.c_str(), contents);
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
