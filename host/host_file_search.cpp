// Directory searches with Windows wildcard patterns, and the match itself.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "host/host.h"
#include "host/host_files.h"
#include "host/host_files_internal.h"

using namespace host_files;

namespace {

void FillFindData(const std::string& folder, const char* name, tHost_find_data* data) {
    memset(data, 0, sizeof(*data));
    snprintf(data->name, sizeof(data->name), "%s", name);
    struct stat st;
    // An entry that cannot be examined, such as a link to nothing, stays in the results as a
    // normal file of size 0.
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
    // Normal stands alone: it is reported only when neither the directory nor the read-only bit is
    // set.
    data->attributes = attributes ? attributes : kHost_attr_normal;
}

// Bounds the match table: at most 513 * 513 = 263169 cells for a pattern and a name of 512
// characters each.
const size_t kMax_pattern = 512;

}  // namespace

struct tHost_find {
    std::vector<tHost_find_data> entries;
    // Index of the entry HostFindNext hands out next; equal to entries.size() when the search is
    // used up.
    size_t next;
};

// Collects, sorts and examines the matches at once, so files made or removed later do not change a
// running search. The caller frees the result with HostFindClose.
tHost_find* HostFindFirst(const char* pattern, tHost_find_data* data) {
    if (!pattern || !data) return nullptr;
    size_t length = strlen(pattern);
    if (length == 0 || length >= 4096) return nullptr;
    const char* name_pattern = pattern + length;
    while (name_pattern > pattern && !IsSeparator(name_pattern[-1])) name_pattern--;
    // A pattern that ends in a separator names no entry and is refused.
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
        // A name that would not fit with its terminator is left out rather than returned cut.
        if (strlen(entry->d_name) >= sizeof(data->name)) continue;
        if (HostWildcardMatch(name_pattern, entry->d_name)) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (names.empty()) return nullptr;
    // Names that differ only in case compare equal at first, so byte order decides: "ABC" comes
    // before "abc". The result does not depend on the order of readdir.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int order = HostNameCompare(a.c_str(), b.c_str());
        return order != 0 ? order < 0 : a < b;
    });

    tHost_find* find = new tHost_find;
    find->entries.resize(names.size());
    for (size_t i = 0; i < names.size(); i++) FillFindData(folder, names[i].c_str(), &find->entries[i]);
    // Entry 0 goes out through data in this call.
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
    // Rows run from the pattern's end and columns from the name's end, because a cell reads row i
    // + 1 and, for '*', the cell to its right.
    for (size_t i = plen; i-- > 0;) {
        char p = pattern[i];
        // For '?': whether the run of '?' it starts ends the pattern or a '.' follows it.
        size_t after = i;
        while (after < plen && pattern[after] == '?') after++;
        // In "A?C" a 'C' follows the run, so the '?' must take a character and "ac" does not
        // match.
        bool run_may_vanish = after == plen || pattern[after] == '.';
        for (size_t j = nlen + 1; j-- > 0;) {
            bool end = j == nlen;
            bool match = false;
            if (p == '*') {
                // '*' either stands for nothing more or takes one character and stays in force.
                match = at(i + 1, j) || (!end && at(i, j + 1));
            } else if (p == '?') {
                match = (!end && at(i + 1, j + 1)) || (run_may_vanish && (end || name[j] == '.') && at(i + 1, j));
            } else if (p == '.') {
                // "*." matches "README", where the '.' stands for the end, but not "README.TXT".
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
