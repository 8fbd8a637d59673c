// Files and folders: attributes, removal, renames, folders made and
// removed, whole files read; the umask and whole writes the host's file
// modules share.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "host/host.h"
#include "host/host_files.h"
#include "host/host_files_internal.h"

namespace host_files {

// Setting the mask to read it would change it for other threads for a moment, so that is only the
// fallback when /proc gives no Umask line.
mode_t CurrentUmask() {
    if (FILE* status = fopen("/proc/self/status", "re")) {
        char line[256];
        while (fgets(line, sizeof(line), status)) {
            unsigned mask;
            // The value is octal: a line with 0022 gives 18, the bits for group and other write.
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

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data; the rest goes out in the next round.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace host_files

using namespace host_files;

namespace {

// stat follows links, so the attributes read and set through this are those of a link's target.
bool StatPath(const char* path, std::string* resolved, struct stat* st) {
    if (!Resolve(path, resolved)) return false;
    return stat(resolved->c_str(), st) == 0;
}

}  // namespace

int HostReadWholeFile(const char* linux_path, std::string* contents, size_t max_size) {
    contents->clear();
    // Only a regular file: a FIFO or a device would block or never end.
    struct stat st;
    if (stat(linux_path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // The path may name something else by now: O_NONBLOCK keeps the open of a FIFO from waiting,
    // and fstat checks what was really opened.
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
        // Counted while reading, not taken from st_size, so a file that grows meanwhile still
        // meets the limit. Exactly max_size bytes are accepted.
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

// Makes the parent first by calling itself. For "/a/b/" the last character that is no slash is b,
// the slash before it is at 2, and the parent is "/a". A slash at 0 ends the climb, since the root
// exists.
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
    // Something else may have made the folder since the first stat; that counts as success, a file
    // of that name does not.
    return (errno == EEXIST && stat(linux_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? 1 : 0;
}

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
        // The owner may write again, group and other only as the umask allows: 0444 under the mask
        // 002 becomes 0664.
        mode |= S_IWUSR | ((S_IWGRP | S_IWOTH) & ~CurrentUmask());
    }
    // Clearing read-only on a file that has some write bit changes nothing, so 0644 is not
    // widened.
    if (mode == (st.st_mode & 07777)) return 1;
    return chmod(resolved.c_str(), mode) == 0 ? 1 : 0;
}

int HostRemoveFile(const char* path) {
    std::string resolved;
    struct stat st;
    // lstat, so that a link is removed itself and its target stays.
    if (!Resolve(path, &resolved) || lstat(resolved.c_str(), &st) != 0) return 0;
    if (S_ISDIR(st.st_mode)) {
        errno = EACCES;
        return 0;
    }
    // unlink asks for write permission on the folder, not on the file, so the read-only state has
    // to be tested here.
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
    // Resolve gives an existing entry its spelling on disk, so "c.txt" and "c.TXT" come out as the
    // same path.
    if (source == target) {
        // Only the case changes: give the entry the spelling asked for.
        const char* given = to + strlen(to);
        while (given > to && !IsSeparator(given[-1])) given--;
        // Without a plain last name there is no new spelling to give.
        if (!*given || strcmp(given, ".") == 0 || strcmp(given, "..") == 0) return 0;
        std::string folder = source;
        DropLastComponent(&folder);
        target = JoinPath(folder, given);
        if (target == source) return 1;
        return rename(source.c_str(), target.c_str()) == 0 ? 1 : 0;
    }
    // The target must not exist, as on Windows.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 1;
    // These two errors mean that the kernel or the file system does not know RENAME_NOREPLACE;
    // other errors, an existing target among them, are final.
    if (errno != EINVAL && errno != ENOSYS) return 0;
    // lstat also finds a link to nothing, which a plain rename would replace.
    if (lstat(target.c_str(), &st) == 0) {
        errno = EEXIST;
        return 0;
    }
    return rename(source.c_str(), target.c_str()) == 0 ? 1 : 0;
}

// Makes the last folder only; unlike HostMakeFolders it fails when it exists already.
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
