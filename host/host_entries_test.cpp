// Entry names that stay inside their folder, and entries written without
// leaving it.
#include "host/host_entries.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "host/test_folder.h"

namespace {

namespace fs = std::filesystem;

// An empty list of parts is the expected result for a name that is refused, and for the empty
// name.
TEST(HostEntries, SafeComponentsSplitNamesAndRefuseThoseThatLeave) {
    struct tCase {
        const char* name;
        std::vector<std::string> parts;
    };
    const tCase cases[] = {
        {"A.TXT", {"A.TXT"}},
        {"CARS\\X\\X.DAT", {"CARS", "X", "X.DAT"}},
        {"CARS/./X.DAT", {"CARS", "X.DAT"}},
        {"CARS\\\\X.DAT", {"CARS", "X.DAT"}},
        {"", {}},
        {"\\ROOT.TXT", {}},
        {"/etc/passwd", {}},
        {"C:X.TXT", {}},
        {"CARS\\..\\X.TXT", {}},
        {"..", {}},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(SafeComponents(c.name), c.parts) << c.name;
    }
}

TEST(HostEntries, WriteEntryWritesWholeAndRefusesLinksAndReadOnlyFiles) {
    TempFolder folder("host_entries");
    fs::create_directory(folder.Path("root"));
    fs::create_directory(folder.Path("outside"));
    // A folder link inside root that points beside it: if it were followed, {"LINK", "A.TXT"}
    // would create outside/A.TXT.
    fs::create_directory_symlink(folder.Path("outside"), folder.Path("root/LINK"));
    folder.Write("outside/target.txt", "target");
    fs::create_symlink(folder.Path("outside/target.txt"), folder.Path("root/FILELINK.TXT"));
    folder.Write("root/RO.TXT", "read-only");
    // WriteEntry looks at the permission bits itself, so 0444 is refused even when the test runs
    // as root.
    chmod(folder.Path("root/RO.TXT").c_str(), 0444);
    int root = open(folder.Path("root").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(root, 0);
    struct tCase {
        std::vector<std::string> parts;
        const char* error;  // part of the error; null: written
    };
    // The order matters: the first case makes the folder NEW, which the last one then finds in
    // place of a regular file.
    const tCase cases[] = {
        {{"NEW", "DEEP", "A.TXT"}, nullptr}, {{"LINK", "A.TXT"}, "leaves the folder"},
        {{"FILELINK.TXT"}, "it is a link"},  {{"RO.TXT"}, "read-only"},
        {{"NEW"}, "not a regular file"},
    };
    const std::string data = "entry bytes";
    for (const tCase& c : cases) {
        std::string error;
        bool written = WriteEntry(root, c.parts, c.parts.back(), reinterpret_cast<const uint8_t*>(data.data()),
                                  data.size(), &error);
        EXPECT_EQ(written, c.error == nullptr) << c.parts.back() << ": " << error;
        if (c.error != nullptr) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    close(root);
    EXPECT_EQ(ReadWholeFile(folder.Path("root/NEW/DEEP/A.TXT")), data);
    // The target keeps its bytes, so the refused FILELINK.TXT was not written through.
    EXPECT_EQ(ReadWholeFile(folder.Path("outside/target.txt")), "target");
    EXPECT_FALSE(fs::exists(folder.Path("outside/A.TXT")));
    EXPECT_EQ(ReadWholeFile(folder.Path("root/RO.TXT")), "read-only");
    // No temporary file is left behind.
    int files = 0;
    // The iterator does not descend into linked folders by default, so LINK adds nothing from
    // outside. is_regular_file follows links, hence the separate is_symlink test that leaves
    // FILELINK.TXT out.
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path("root")))
        files += entry.is_regular_file() && !entry.is_symlink();
    // NEW/DEEP/A.TXT and RO.TXT; a leftover temporary file would make it 3.
    EXPECT_EQ(files, 2);
}

}  // namespace
