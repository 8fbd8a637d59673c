// Writing the entries of an archive under a folder without ever leaving it.
#include "host/host_entries.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// umask can only be read by setting it, so the old mask is put back at once; between the two calls
// the process-wide mask is 0.
mode_t CurrentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes counts as a failure too, so the loop cannot spin without making
        // progress.
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= (size_t)written;
    }
    return true;
}

}  // namespace

std::vector<std::string> SafeComponents(const std::string& name) {
    std::vector<std::string> result;
    // The empty list is the refusal: WriteEntry turns it into its "leaves the folder" error.
    if (name.empty() || name[0] == '\\' || name[0] == '/') {
        return {};
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        std::string part = name.substr(start, end - start);
        // ".." is refused even where the name would stay inside: "CARS\..\X.TXT" gives an empty
        // list, not X.TXT.
        if (part == ".." || part.find(':') != std::string::npos) {
            return {};
        }
        if (!part.empty() && part != ".") {
            result.push_back(part);
        }
        start = end + 1;
    }
    return result;
}

bool WriteEntry(int root, const std::vector<std::string>& parts, const std::string& shown, const uint8_t* data,
                size_t size, std::string* error) {
    if (parts.empty()) {
        *error = "refusing to write " + shown + ": it leaves the folder";
        return false;
    }
    // A duplicate, so that the loop can close each folder it leaves while the caller's root stays
    // open.
    int folder = dup(root);
    // Stops before the last part, which is the file: {NEW, DEEP, A.TXT} makes and enters NEW, then
    // DEEP.
    for (size_t k = 0; folder >= 0 && k + 1 < parts.size(); k++) {
        if (mkdirat(folder, parts[k].c_str(), 0777) != 0 && errno != EEXIST) {
            *error = "cannot make a folder for " + shown + ": " + std::strerror(errno);
            close(folder);
            return false;
        }
        // mkdirat also reports EEXIST for a link or a file of that name; O_NOFOLLOW and
        // O_DIRECTORY make this open fail on both.
        int next = openat(folder, parts[k].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(folder);
        if (next < 0) {
            *error = "refusing to write " + shown + ": it leaves the folder (a link or a file on the way)";
            return false;
        }
        folder = next;
    }
    if (folder < 0) {
        *error = "cannot write " + shown;
        return false;
    }
    const char* file = parts.back().c_str();
    struct stat st;
    if (fstatat(folder, file, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
        *error = "refusing to write " + shown + ": " + (S_ISLNK(st.st_mode) ? "it is a link" : "not a regular file");
        close(folder);
        return false;
    }
    mode_t mode = 0666 & ~CurrentUmask();
    if (fstatat(folder, file, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // Checked by hand because renameat needs write permission on the folder only and would
        // replace a read-only file.
        if ((st.st_mode & 0222) == 0) {
            *error = "refusing to write " + shown + ": it is read-only";
            close(folder);
            return false;
        }
        mode = st.st_mode & 07777;
    }
    // Written beside its name and renamed over it once whole: a failed
    // write leaves what stood there.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
        temp = "." + parts.back() + ".twt" + std::to_string(getpid()) + "_" + std::to_string(attempt);
        // O_EXCL never opens an existing file: a taken name gives EEXIST and the next number is
        // tried. Mode 0600 holds until fchmod sets the final bits.
        fd = openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    bool ok = fd >= 0 && WriteAll(fd, data, size) && fchmod(fd, mode) == 0;
    if (fd >= 0 && close(fd) != 0) {
        ok = false;
    }
    ok = ok && renameat(folder, temp.c_str(), folder, file) == 0;
    // fd is closed by now but still tells that the temporary file was made here; otherwise temp
    // may name a file this call does not own.
    if (!ok && fd >= 0) {
        unlinkat(folder, temp.c_str(), 0);
    }
    close(folder);
    if (!ok) {
        *error = "cannot write " + shown;
    }
    return ok;
}
