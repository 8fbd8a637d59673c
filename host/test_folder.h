// Test helper: a fresh folder under /tmp, removed with all it holds, and
// whole-file reads and writes.
#ifndef HOST_TEST_FOLDER_H
#define HOST_TEST_FOLDER_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "ruckstorm") {
        std::string pattern = "/tmp/" + prefix + "_XXXXXX";
        char* made = mkdtemp(pattern.data());
        path_ = made != nullptr ? made : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string Path(const std::string& relative) const { return path_ + "/" + relative; }
    // Writes bytes to a file under the folder, making folders on the way;
    // returns the file's path.
    std::string Write(const std::string& relative, const std::string& bytes) const {
        std::string full = Path(relative);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
        if (FILE* file = std::fopen(full.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return full;
    }

  private:
    std::string path_;
};

// Makes levels folders of 200-character names under base, one inside the
// other (deeper than the system's path limit once levels passes 20); an open
// descriptor of the deepest, or -1. "rm -rf" removes such a tree.
inline int MakeDeepFolder(const std::string& base, int levels) {
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string name(200, 'd');
    for (int level = 0; level < levels && fd >= 0; level++) {
        mkdirat(fd, name.c_str(), 0700);
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    return fd;
}

// A file's bytes, or "<missing>" when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "<missing>";
    }
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.append(buffer, n);
    }
    std::fclose(file);
    return bytes;
}

// Waits up to ten seconds for an entry at path (a program started without
// waiting writes it): true when it is there.
inline bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 1000; i++) {
        struct stat info;
        if (stat(path.c_str(), &info) == 0) return true;
        usleep(10000);
    }
    return false;
}

// A shell script that writes down its arguments, one a line in brackets,
// and the folder it runs in ("in FOLDER"), into record; the record appears
// whole, through a rename.
inline std::string RecorderScript(const std::string& record) {
    return "#!/bin/sh\n"
           "{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; printf 'in %s\\n' \"$(pwd -P)\"; } > '" +
           record + ".part' && mv '" + record + ".part' '" + record + "'\n";
}

#endif
