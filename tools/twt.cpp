// twt: lists, packs and unpacks .TWT archives.
//   twt list ARCHIVE.TWT      the entries with their sizes
//   twt pack FOLDER           writes FOLDER.TWT beside the folder, entries sorted
//   twt unpack ARCHIVE.TWT    into the folder the archive stands for
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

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
    int slot = PackedFile_LoadArchive(folder->c_str());
    if (slot < 0) {
        std::fprintf(stderr, "twt: cannot read %s (missing or malformed)\n", archive_path.c_str());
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
        std::printf("%10d  %s\n", (int)size, name);
    }
    PackedFile_UnloadArchive(slot);
    return 0;
}

int Pack(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        std::fprintf(stderr, "twt: %s is not a folder\n", folder.c_str());
        return 1;
    }
    struct tFile {
        std::string name;
        std::string data;
    };
    std::vector<tFile> files;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) {
            continue;
        }
        std::string name = fs::relative(it->path(), folder, error).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        if (name.empty() || name.size() >= kArchive_entry_name_capacity) {
            std::fprintf(stderr, "twt: %s: names hold at most %d characters\n", name.c_str(),
                         kArchive_entry_name_capacity - 1);
            return 1;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "twt: cannot read %s\n", it->path().c_str());
            return 1;
        }
        if (data.size() > 0x7fffffffu) {
            std::fprintf(stderr, "twt: %s is too large\n", it->path().c_str());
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
    if (!PackedFile_WriteArchive(archive.c_str(), sources.data(), (int)sources.size())) {
        std::fprintf(stderr, "twt: cannot write %s\n", archive.c_str());
        return 1;
    }
    std::printf("%s: %d files\n", archive.c_str(), (int)files.size());
    return 0;
}

// The entry name as a path under the folder, or empty when the name is
// absolute, names a drive or climbs out of the folder.
fs::path SafeRelativePath(const std::string& name) {
    fs::path result;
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
        if (part == "..") {
            return {};
        }
        if (part.find(':') != std::string::npos) {
            return {};
        }
        if (!part.empty() && part != ".") {
            result /= part;
        }
        start = end + 1;
    }
    return result;
}

int Unpack(const std::string& archive_path) {
    std::string folder;
    int slot = LoadNamedArchive(archive_path, &folder);
    if (slot < 0) {
        return 1;
    }
    int count = PackedFile_ArchiveEntryCount(slot);
    std::vector<fs::path> targets;
    for (int k = 0; k < count; k++) {
        const char* name;
        PackedFile_GetArchiveEntry(slot, k, &name, nullptr, nullptr);
        fs::path relative = SafeRelativePath(name);
        if (relative.empty()) {
            std::fprintf(stderr, "twt: refusing entry \"%s\": it leaves the folder\n", name);
            PackedFile_UnloadArchive(slot);
            return 1;
        }
        targets.push_back(fs::path(folder) / relative);
    }
    std::error_code error;
    fs::create_directories(folder, error);
    fs::path root = fs::weakly_canonical(folder, error);
    if (error || !fs::is_directory(root, error)) {
        std::fprintf(stderr, "twt: cannot make the folder %s\n", folder.c_str());
        PackedFile_UnloadArchive(slot);
        return 1;
    }
    for (int k = 0; k < count; k++) {
        const uint8_t* data;
        int32_t size;
        PackedFile_GetArchiveEntry(slot, k, nullptr, &data, &size);
        // A link inside the folder must not carry a file (or a folder made
        // for it) out of it: checked before anything is made.
        fs::path real = fs::weakly_canonical(targets[k], error);
        auto mismatch = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        if (error || mismatch.first != root.end()) {
            std::fprintf(stderr, "twt: refusing to write %s: it leaves the folder\n", targets[k].c_str());
            PackedFile_UnloadArchive(slot);
            return 1;
        }
        fs::create_directories(targets[k].parent_path(), error);
        std::ofstream out(targets[k], std::ios::binary | std::ios::trunc);
        out.write((const char*)data, size);
        if (!out) {
            std::fprintf(stderr, "twt: cannot write %s\n", targets[k].c_str());
            PackedFile_UnloadArchive(slot);
            return 1;
        }
    }
    std::printf("%s: %d files\n", folder.c_str(), count);
    PackedFile_UnloadArchive(slot);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return Usage();
    }
    PackedFile_Init();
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
