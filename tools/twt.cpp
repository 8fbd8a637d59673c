// twt: lists, packs and unpacks .TWT archives.
//   twt list ARCHIVE.TWT      the entries with their sizes
//   twt pack FOLDER           writes FOLDER.TWT beside the folder, entries sorted
//   twt unpack ARCHIVE.TWT    into the folder the archive stands for
// Paths are read the way the game reads them (either separator, any case),
// for the archive and for the folder alike.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.h"
#include "host/host_entries.h"
#include "platform/memory.h"
#include "platform/packed_file.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
    std::fprintf(stderr,
                 "usage: twt list ARCHIVE.TWT\n"
                 "       twt pack FOLDER\n"
                 "       twt unpack ARCHIVE.TWT\n");
    return 2;
}

// A name as it can be shown on a terminal: control bytes as \xNN.
std::string Printable(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            out += escaped;
        } else {
            out += (char)c;
        }
    }
    return out;
}

// The Linux path of a path given the game's way; empty when a folder on the
// way is missing.
std::string Resolve(const std::string& path) {
    std::vector<char> out(path.size() + 4096);
    if (!HostResolvePath(path.c_str(), out.data(), out.size())) {
        return "";
    }
    return out.data();
}

// Whole-file reading and writing, without ever blocking on a special file.
bool ReadRegularFile(const fs::path& path, std::string* data) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[65536];
    while (ok) {
        ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        data->append(buffer, (size_t)got);
    }
    close(fd);
    return ok;
}

mode_t CurrentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool EndsWithTwt(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending) {
        c = (char)std::toupper((unsigned char)c);
    }
    return ending == ".TWT";
}

// Loads ARCHIVE.TWT; the slot, or -1 after a message.
int LoadNamedArchive(const std::string& archive_path, std::string* folder) {
    if (!EndsWithTwt(archive_path)) {
        std::fprintf(stderr, "twt: %s is not a .TWT archive\n", archive_path.c_str());
        return -1;
    }
    *folder = archive_path.substr(0, archive_path.size() - 4);
    // A FIFO or a device would block the read or never end: refused before
    // it is opened.
    std::string found = Resolve(archive_path);
    struct stat st;
    if (!found.empty() && stat(found.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "twt: %s is not a regular file\n", archive_path.c_str());
        return -1;
    }
    int slot = PackedFile_LoadArchive(folder->c_str());
    if (slot < 0) {
        std::fprintf(stderr, "twt: cannot read %s (missing, malformed, or too large for the memory)\n",
                     archive_path.c_str());
    }
    return slot;
}

int List(const std::string& archive_path) {
    std::string folder;
    int slot = LoadNamedArchive(archive_path, &folder);
    if (slot < 0) {
        return 1;
    }
    for (int k = 0; k < PackedFile_ArchiveEntryCount(slot); k++) {
        const char* name;
        int32_t size;
        PackedFile_GetArchiveEntry(slot, k, &name, nullptr, &size);
        std::printf("%10d  %s\n", (int)size, Printable(name).c_str());
    }
    PackedFile_UnloadArchive(slot);
    return 0;
}

// Writes the archive beside its final name and renames it over the old one
// only once it is whole: a failure leaves the old archive as it was.
bool WriteArchiveReplacing(const std::string& archive, const std::vector<tPacked_archive_source>& sources) {
    mode_t mode = 0666;
    struct stat st;
    if (stat(archive.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "twt: %s is not a regular file\n", archive.c_str());
            return false;
        }
        mode = st.st_mode & 07777;
    } else {
        mode &= ~CurrentUmask();
    }
    std::string temp = archive + ".tmpXXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        std::fprintf(stderr, "twt: cannot write beside %s: %s\n", archive.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = fchmod(fd, mode) == 0;
    close(fd);
    ok = ok && PackedFile_WriteArchive(temp.c_str(), sources.data(), (int)sources.size());
    ok = ok && rename(temp.c_str(), archive.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        std::fprintf(stderr, "twt: cannot write %s; it is left as it was\n", archive.c_str());
    }
    return ok;
}

int Pack(const std::string& given) {
    std::string folder = Resolve(given);
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) {
        std::fprintf(stderr, "twt: %s is not a folder\n", given.c_str());
        return 1;
    }
    fs::path root = fs::canonical(folder, error);
    if (error) {
        std::fprintf(stderr, "twt: cannot read %s: %s\n", given.c_str(), error.message().c_str());
        return 1;
    }
    struct tFile {
        std::string name;
        std::string data;
    };
    std::vector<tFile> files;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (it->is_directory(error) && !it->is_symlink(error)) {
            continue;  // walked into
        }
        if (!it->is_regular_file(error)) {
            // Special files, links to folders (not walked) and links to nothing.
            std::fprintf(stderr, "twt: skipping %s: not a regular file\n", path.c_str());
            error.clear();
            continue;
        }
        if (it->is_symlink(error)) {
            // A link is packed under its own name, and only when it leads to
            // a file inside the folder.
            fs::path target = fs::canonical(path, error);
            auto mismatch = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
            if (error || mismatch.first != root.end()) {
                std::fprintf(stderr, "twt: %s links to a file outside the folder\n", path.c_str());
                return 1;
            }
        }
        std::string name = path.lexically_relative(folder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        if (name.empty() || name.size() >= kArchive_entry_name_capacity) {
            std::fprintf(stderr, "twt: %s: names hold at most %d characters\n", name.c_str(),
                         kArchive_entry_name_capacity - 1);
            return 1;
        }
        std::string data;
        if (!ReadRegularFile(path, &data)) {
            std::fprintf(stderr, "twt: cannot read %s\n", path.c_str());
            return 1;
        }
        if (data.size() > 0x7fffffffu) {
            std::fprintf(stderr, "twt: %s is too large\n", path.c_str());
            return 1;
        }
        files.push_back({name, std::move(data)});
    }
    if (error) {
        std::fprintf(stderr, "twt: cannot walk %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end(), [](const tFile& a, const tFile& b) { return a.name < b.name; });
    std::vector<tPacked_archive_source> sources;
    for (const tFile& f : files) {
        sources.push_back({f.name.c_str(), f.data.data(), (int32_t)f.data.size()});
    }
    std::string archive = folder + ".TWT";
    if (!WriteArchiveReplacing(archive, sources)) {
        return 1;
    }
    std::printf("%s: %d files\n", archive.c_str(), (int)files.size());
    return 0;
}

int Unpack(const std::string& archive_path) {
    std::string folder;
    int slot = LoadNamedArchive(archive_path, &folder);
    if (slot < 0) {
        return 1;
    }
    int count = PackedFile_ArchiveEntryCount(slot);
    std::vector<std::vector<std::string>> entries;
    for (int k = 0; k < count; k++) {
        const char* name;
        PackedFile_GetArchiveEntry(slot, k, &name, nullptr, nullptr);
        std::vector<std::string> parts = SafeComponents(name);
        if (parts.empty()) {
            std::fprintf(stderr, "twt: refusing entry \"%s\": it leaves the folder\n", Printable(name).c_str());
            PackedFile_UnloadArchive(slot);
            return 1;
        }
        entries.push_back(std::move(parts));
    }
    // The folder is found the way the archive was.
    std::string linux_folder = Resolve(folder);
    std::error_code error;
    if (!linux_folder.empty()) {
        fs::create_directory(linux_folder, error);
    }
    int root = linux_folder.empty() ? -1 : open(linux_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::fprintf(stderr, "twt: cannot make the folder %s\n", folder.c_str());
        PackedFile_UnloadArchive(slot);
        return 1;
    }
    for (int k = 0; k < count; k++) {
        const uint8_t* data;
        int32_t size;
        const char* name;
        PackedFile_GetArchiveEntry(slot, k, &name, &data, &size);
        std::string shown = linux_folder + "/" + Printable(name);
        std::string error;
        if (!WriteEntry(root, entries[k], shown, data, (size_t)size, &error)) {
            std::fprintf(stderr, "twt: %s\n", error.c_str());
            close(root);
            PackedFile_UnloadArchive(slot);
            return 1;
        }
    }
    close(root);
    std::printf("%s: %d files\n", linux_folder.c_str(), count);
    PackedFile_UnloadArchive(slot);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return Usage();
    }
    PackedFile_Init();
    // Out of memory is a plain failure here, not the game's fatal box; a
    // file-size limit fails the write instead of ending the program.
    TolerateAllocFailure();
    std::signal(SIGXFSZ, SIG_IGN);
    std::string command = argv[1];
    if (command == "list") {
        return List(argv[2]);
    }
    if (command == "pack") {
        return Pack(argv[2]);
    }
    if (command == "unpack") {
        return Unpack(argv[2]);
    }
    return Usage();
}
