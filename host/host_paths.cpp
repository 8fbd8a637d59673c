// Windows paths resolved onto Linux: both separators, each component
// matched case-insensitively (the exact spelling first), new entries spelt
// as given; the current folder.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.h"
#include "host/host_files.h"
#include "host/host_files_internal.h"

namespace host_files {

// Walks a path one component at a time against the folders on disk and returns a spelling that
// Linux system calls accept. Resolve holds the walk: it starts at the root or the current folder,
// goes up through DropLastComponent and down through FindEntry and JoinPath. HostResolvePath and
// HostSetCurrentDirectory wrap it and turn failure into 0. The state they share is the process's
// current folder, so a relative path has to be resolved again after that folder changes.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder == "/") return "/" + name;
    return folder + "/" + name;
}

// Works on the text alone: after a symbolic link it goes back to the folder holding the link, not
// to the parent of the link's target.
void DropLastComponent(std::string* path) {
    if (*path == "/") return;
    if (path->empty() || (*path)[0] != '/') {
        size_t slash = path->rfind('/');
        std::string last = slash == std::string::npos ? *path : path->substr(slash + 1);
        // Nothing is left to cut here, so the path grows upwards: "." becomes ".." and ".."
        // becomes "../..". By contrast "./Data" is cut to "." below.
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
    // "/usr" has its only slash in front; erasing from there would leave an empty path instead of
    // the root.
    if (slash == 0) {
        *path = "/";
    } else {
        path->erase(slash);
    }
}

}  // namespace host_files

using namespace host_files;

namespace {

// The entry of folder called name: the exact spelling when it exists, else
// the first case-insensitive match in byte order. False when there is none.
bool FindEntry(const std::string& folder, const std::string& name, std::string* found) {
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as an existing
    // entry.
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
        // readdir gives entries in no fixed order. Keeping the smallest makes the choice
        // repeatable: with "Data" and "DATA" present, "data" finds "DATA".
        if (!any || strcmp(entry_name, found->c_str()) < 0) {
            *found = entry_name;
            any = true;
        }
    }
    closedir(dir);
    return any;
}

}  // namespace

namespace host_files {

// All components but the last must exist and lead to folders; a missing last one is allowed so
// that callers can create it. On failure *out is left alone.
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
        // The 2 covers the joining slash and the terminator.
        if (cwd && cwd[0] == '/' && strlen(cwd) + strlen(path) + 2 < PATH_MAX) {
            result = cwd;
        } else if (cwd || errno == ENAMETOOLONG) {
            // ENAMETOOLONG still leaves a usable current folder, reached as "."; other getcwd
            // failures end the call.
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
        // Doubled and trailing separators give no component, so "a\\\\b\\" yields just "a" and
        // "b".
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
                // stat follows links, so a link to a folder passes. "file.txt/." fails here,
                // because "file.txt" is not the last component.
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

}  // namespace host_files

// Bytes are compared unsigned, and a name that is the start of another sorts first: "ab" against
// "abc" gives -1.
int HostNameCompare(const char* a, const char* b) {
    for (;; a++, b++) {
        int ca = LowerAscii(static_cast<unsigned char>(*a));
        int cb = LowerAscii(static_cast<unsigned char>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// Goes by size rather than by terminator, so a zero byte inside a string is compared like the
// others.
bool HostNameEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (LowerAscii(static_cast<unsigned char>(a[i])) != LowerAscii(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

int HostResolvePath(const char* path, char* out, size_t out_size) {
    std::string resolved;
    if (!out || !Resolve(path, &resolved)) return 0;
    // The terminator must fit too: "/tmp" needs 5 bytes. Nothing is written when it does not.
    if (resolved.size() + 1 > out_size) return 0;
    memcpy(out, resolved.c_str(), resolved.size() + 1);
    return 1;
}

// Returns the length without the terminator. A buffer that is too small gives 0, not the size
// needed.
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
    // A missing last component still resolves; it is chdir that then refuses it.
    if (!Resolve(path, &resolved)) return 0;
    return chdir(resolved.c_str()) == 0 ? 1 : 0;
}
