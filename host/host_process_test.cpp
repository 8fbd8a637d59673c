// Programs started without waiting: argument lists as they stand, working
// folders, and the starts that are refused.
#include "host/host.h"
#include "host/test_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

TEST(HostProcess, StartProgramInPassesArgumentsAsTheyStandInItsFolder) {
    TempFolder folder("host_start");
    ASSERT_FALSE(folder.path().empty());
    const std::string record = folder.Path("record");
    std::string program = folder.Write("Tools Dir/Recorder.sh", RecorderScript(record));
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    folder.Write("Work Dir/.keep", "");
    char* real = realpath(folder.Path("Work Dir").c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string work = real;
    free(real);

    // Windows separators and another case reach the same program.
    const std::string windows = folder.path() + "\\TOOLS DIR\\recorder.SH";
    const char* arguments[] = {"", "two words", "\"quoted\"", "a;touch x", " "};
    ASSERT_EQ(HostStartProgramIn(windows.c_str(), arguments, 5, (folder.path() + "\\work dir").c_str()), 1);
    ASSERT_TRUE(WaitForFile(record));
    EXPECT_EQ(ReadWholeFile(record), "[]\n[two words]\n[\"quoted\"]\n[a;touch x]\n[ ]\nin " + work + "\n");
    EXPECT_FALSE(Exists(folder.Path("Work Dir/x")));
}

// Each start that cannot happen is refused with the reason, and nothing runs
// by another way: no PATH search, no shell for a file without its #! line.
TEST(HostProcess, StartProgramInRefusals) {
    TempFolder folder("host_start_refused");
    ASSERT_FALSE(folder.path().empty());
    const std::string touched = folder.Path("touched");
    std::string plain = folder.Write("plain.sh", "#!/bin/sh\ntouch '" + touched + "'\n");
    ASSERT_EQ(chmod(plain.c_str(), 0644), 0);
    std::string bare = folder.Write("bare", "touch '" + touched + "'\n");
    ASSERT_EQ(chmod(bare.c_str(), 0755), 0);
    // Runs without the folder, which may be gone before it starts.
    const std::string good = "/bin/true";
    folder.Write("dir/.keep", "");

    struct tCase {
        std::string program;
        std::string folder;
        int error;
    };
    const tCase cases[] = {
        {plain, "", EACCES},                         // cannot run
        {bare, "", ENOEXEC},                         // no #! line: not handed to a shell
        {"touch", "", ENOENT},                       // a bare name is not looked up on PATH
        {folder.Path("missing.sh"), "", ENOENT},     // no such program
        {folder.Path("no/such.sh"), "", ENOENT},     // no such folder on the way
        {folder.Path("dir"), "", EACCES},            // a folder is no program
        {good, folder.Path("no such dir"), ENOENT},  // the working folder is missing
        {good, plain, ENOTDIR},                      // the working folder is a file
        {"", "", EINVAL},
    };
    for (const tCase& c : cases) {
        errno = 0;
        EXPECT_EQ(HostStartProgramIn(c.program.c_str(), nullptr, 0, c.folder.c_str()), 0) << c.program;
        EXPECT_EQ(errno, c.error) << c.program << " in " << c.folder;
    }
    EXPECT_EQ(HostStartProgramIn(nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(HostStartProgramIn(good.c_str(), nullptr, 1, nullptr), 0) << "a count without arguments";
    EXPECT_EQ(HostStartProgramIn(good.c_str(), nullptr, 0, nullptr), 1);
    EXPECT_FALSE(Exists(touched)) << "a refused start ran nothing";
}

}  // namespace
