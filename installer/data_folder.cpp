// Unpacking the game's archive and backing up its opponent file.
#include "installer/data_folder.h"

#include <cstring>

#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.h"
#include "host/host_entries.h"
#include "installer/archive.h"
#include "installer/car_lists.h"

namespace {

const char* const kArchive = "data.twt";
const char* const kUnpacked_archive = "data.twat";
const char* const kBackup_written = "data\\OPPONENT.OLD";

// Whether the linux path names an entry at all (a dangling link counts).
bool EntryPresent(const char* path, struct stat* st) {
    char resolved[4096];
    return HostResolvePath(path, resolved, sizeof(resolved)) && lstat(resolved, st) == 0;
}

// The entry index of the archive's opponent file, -1 when it has none.
int OpponentEntry(const std::vector<tArchive_entry>& entries) {
    for (size_t k = 0; k < entries.size(); k++) {
        if (strcasecmp(entries[k].name.c_str(), "OPPONENT.TXT") == 0) {
            return (int)k;
        }
    }
    return -1;
}

// Before an unpack replaces the player's opponent file with other bytes,
// those bytes must be kept: backed up now, or already the backup's.
bool OpponentFileKept(const std::string& bytes, const std::vector<tArchive_entry>& entries,
                      std::vector<std::string>* notes) {
    int k = OpponentEntry(entries);
    std::string current;
    if (k < 0 || !ReadGameFile(kOpponent_file, &current) ||
        current.compare(0, std::string::npos, bytes, entries[k].offset, entries[k].size) == 0) {
        return true;
    }
    struct stat st;
    if (!EntryPresent(kOpponent_backup, &st)) {
        return BackUpOpponentFile(notes);
    }
    std::string backup;
    if (OpponentBackupIsRegularFile() && ReadGameFile(kOpponent_backup, &backup) && backup == current) {
        return true;
    }
    notes->push_back(std::string(kArchive) + " holds another " + kOpponent_file + " and " + kBackup_written +
                     " does not hold the one there; nothing was unpacked.");
    return false;
}

// The folder data, made when missing; -1 when it cannot be opened.
int OpenDataFolder() {
    char resolved[4096];
    if (!HostResolvePath("data", resolved, sizeof(resolved))) {
        return -1;
    }
    mkdir(resolved, 0777);
    return open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The entry's names as they stand in the data folder where an entry of
// another case exists (the game finds either): an archive's OPPONENT.TXT
// replaces data/opponent.txt rather than standing beside it.
std::vector<std::string> ExistingSpelling(const std::vector<std::string>& parts) {
    std::vector<std::string> spelled = parts;
    std::string path = "data";
    for (std::string& part : spelled) {
        path += "\\" + part;
        char resolved[4096];
        if (!HostResolvePath(path.c_str(), resolved, sizeof(resolved))) {
            break;  // a new folder: the rest is made as given
        }
        const char* name = std::strrchr(resolved, '/');
        part = name != nullptr ? name + 1 : resolved;
    }
    return spelled;
}

}  // namespace

void UnpackDataArchive(std::vector<std::string>* notes) {
    if (HostGetFileAttributes(kArchive) == kHost_attr_invalid) {
        return;
    }
    std::string bytes;
    std::vector<tArchive_entry> entries;
    std::string error;
    if (!ReadGameFile(kArchive, &bytes)) {
        notes->push_back(std::string(kArchive) + " cannot be read; it is kept as it is.");
        return;
    }
    if (!ReadArchiveDirectory(bytes, &entries, &error)) {
        notes->push_back(std::string(kArchive) + " is damaged (" + error + "); nothing was unpacked.");
        return;
    }
    std::vector<std::vector<std::string>> parts;
    for (const tArchive_entry& entry : entries) {
        parts.push_back(ExistingSpelling(SafeComponents(entry.name)));
        if (parts.back().empty()) {
            notes->push_back(std::string(kArchive) + ": the entry \"" + entry.name +
                             "\" leaves the data folder; nothing was unpacked.");
            return;
        }
    }
    if (!OpponentFileKept(bytes, entries, notes)) {
        return;
    }
    int root = OpenDataFolder();
    if (root < 0) {
        notes->push_back("The folder data cannot be opened; nothing was unpacked.");
        return;
    }
    for (size_t k = 0; k < entries.size(); k++) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data()) + entries[k].offset;
        if (!WriteEntry(root, parts[k], "data\\" + entries[k].name, data, entries[k].size, &error)) {
            close(root);
            notes->push_back("Unpacking " + std::string(kArchive) + ": " + error + "; the archive is kept.");
            return;
        }
    }
    close(root);
    bool done = HostGetFileAttributes(kUnpacked_archive) != kHost_attr_invalid
                    ? HostRemoveFile(kArchive) != 0
                    : HostRenameFile(kArchive, kUnpacked_archive) != 0;
    if (!done) {
        notes->push_back(std::string(kArchive) + " was unpacked but cannot be renamed or deleted.");
    }
}

bool OpponentBackupIsRegularFile() {
    struct stat st;
    return EntryPresent(kOpponent_backup, &st) && S_ISREG(st.st_mode);
}

bool BackUpOpponentFile(std::vector<std::string>* notes) {
    struct stat st;
    if (EntryPresent(kOpponent_backup, &st)) {
        if (S_ISREG(st.st_mode)) {
            return true;
        }
        notes->push_back(std::string(kBackup_written) + " is not a regular file; " + kOpponent_file +
                         " cannot be backed up.");
        return false;
    }
    // Read back: only a backup holding every byte counts.
    std::string text, written;
    if (!ReadGameFile(kOpponent_file, &text) || !HostReplaceFile(kBackup_written, text.data(), text.size()) ||
        !ReadGameFile(kOpponent_backup, &written) || written != text) {
        notes->push_back(std::string("Cannot back up ") + kOpponent_file + " as " + kBackup_written + ".");
        return false;
    }
    return true;
}
