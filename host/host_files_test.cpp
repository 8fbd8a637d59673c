/*
 * Runs the host's file calls on real files: Windows paths resolved onto Linux, CR LF translation
 * in text mode, attributes, renames, copies, searches and whole-file replacement. The calls under
 * test mostly get backslash paths, often in another case than the entry on disk, while the set-up
 * and the checks use Linux paths through the folder helpers. Tests on the fixture share its folder
 * and get the working directory back afterwards; the others make a folder of their own, except the
 * wildcard table, which needs none.
 */
#include "host/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/test_folder.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under /tmp, removed afterwards; the current directory is restored.
class HostFilesTest : public ::testing::Test {
  protected:
    // The working directory is noted before a test can change it; TearDown depends on saved_cwd_
    // being filled here.
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        root_ = folder_.path();
        char* cwd = getcwd(nullptr, 0);
        ASSERT_NE(cwd, nullptr);
        saved_cwd_ = cwd;
        free(cwd);
    }
    void TearDown() override {
        // Some tests change into the folder; without the way back, later tests would start from a
        // folder that is removed.
        if (chdir(saved_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot restore the current directory";
    }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
    void Write(const std::string& relative, const std::string& bytes) const { folder_.Write(relative, bytes); }
    static std::string Read(const std::string& linux_path) { return ReadWholeFile(linux_path); }
    // chunk is the size asked of each fread, so a caller can move the places where one read ends
    // and the next begins.
    static std::string ReadAll(FILE* f, size_t chunk) {
        std::string bytes;
        std::vector<char> buffer(chunk);
        size_t n;
        while ((n = fread(buffer.data(), 1, chunk, f)) > 0) bytes.append(buffer.data(), n);
        return bytes;
    }
    TempFolder folder_{"host_files"};
    std::string root_;
    std::string saved_cwd_;
};

// What a Windows text-mode read makes of bytes.
std::string Translated(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); i++) {
        // Only a CR directly before an LF is dropped: "c\r\r\n" gives "c\r\n", and a CR at the
        // very end stays.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        out += raw[i];
    }
    return out;
}

// Each row gives a Windows path and the Linux path it must become. The last part may be missing,
// since a file may be about to be made; a missing folder before it makes the path fail.
TEST_F(HostFilesTest, ResolveTable) {
    Write("Data/General.txt", "g");
    // Two entries that differ only in case: an exact spelling picks its own, and "Abc.TXT" gets
    // ABC.txt because 'A' (65) sorts before 'a' (97).
    Write("Data/abc.txt", "lower");
    Write("Data/ABC.txt", "upper");
    Write("Data/Mixed.Txt", "m");
    fs::create_directories(Path("Data/Sub Folder"));

    struct Case {
        std::string windows;
        bool ok;
        std::string linux_path;
    };
    const std::string r = root_;
    const Case cases[] = {
        {r + "\\DATA\\GENERAL.TXT", true, r + "/Data/General.txt"},
        {r + "\\Data\\General.txt", true, r + "/Data/General.txt"},
        {r + "/data\\general.TXT", true, r + "/Data/General.txt"},
        {r + "\\\\data//\\General.txt", true, r + "/Data/General.txt"},
        {r + "\\Data\\.\\..\\DATA\\General.txt", true, r + "/Data/General.txt"},
        {r + "\\DATA\\abc.txt", true, r + "/Data/abc.txt"},  // exact spelling first
        {r + "\\DATA\\ABC.txt", true, r + "/Data/ABC.txt"},
        {r + "\\DATA\\Abc.TXT", true, r + "/Data/ABC.txt"},          // first in byte order
        {r + "\\DATA\\mixed.txt", true, r + "/Data/Mixed.Txt"},      // existing entry keeps its case
        {r + "\\DATA\\NewFile.Txt", true, r + "/Data/NewFile.Txt"},  // new file keeps the spelling
        {r + "\\DATA\\sub folder\\X.TXT", true, r + "/Data/Sub Folder/X.TXT"},
        {r + "\\DATA\\", true, r + "/Data"},
        {r + "\\DATA\\..", true, r},
        {r + "\\MISSING\\X.TXT", false, ""},        // missing middle folder
        {r + "\\DATA\\GENERAL.TXT\\X", false, ""},  // a file is not a folder
        {"\\..\\..", true, "/"},
        {"/", true, "/"},
        {"C:\\DATA\\GENERAL.TXT", false, ""},
        {"c:data", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        char out[4096];
        int ok = HostResolvePath(c.windows.c_str(), out, sizeof(out));
        EXPECT_EQ(ok, c.ok ? 1 : 0) << c.windows;
        // The path is compared only when the call succeeded and was meant to; a wrong result code
        // has already been reported above.
        if (ok && c.ok) {
            EXPECT_EQ(std::string(out), c.linux_path) << c.windows;
        }
    }
    char out[16];
    EXPECT_EQ(HostResolvePath(nullptr, out, sizeof(out)), 0);
}

TEST_F(HostFilesTest, ResolveRelativeAndBufferSize) {
    Write("Data/General.txt", "g");
    // From here the relative names start at the test folder, and the results are still expected as
    // absolute paths.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    std::string want = root_ + "/Data/General.txt";
    // Exactly the path and its terminator, so the first calls also test the tightest buffer that
    // must do.
    std::vector<char> out(want.size() + 1);
    ASSERT_EQ(HostResolvePath("data\\GENERAL.txt", out.data(), out.size()), 1);
    EXPECT_EQ(std::string(out.data()), want);
    ASSERT_EQ(HostResolvePath(".\\Data\\..\\data\\general.txt", out.data(), out.size()), 1);
    EXPECT_EQ(std::string(out.data()), want);
    // One byte short of the terminator: refused, not cut.
    memset(out.data(), 'x', out.size());
    // want.size() bytes hold the path but not its terminator.
    EXPECT_EQ(HostResolvePath("data\\GENERAL.txt", out.data(), want.size()), 0);
    EXPECT_EQ(HostResolvePath("data\\GENERAL.txt", out.data(), 0), 0);
    EXPECT_EQ(HostResolvePath("data\\GENERAL.txt", nullptr, 100), 0);
}

TEST_F(HostFilesTest, TextModeReadTranslatesCrlf) {
    // Holds a CR without an LF, which must survive, an empty line, and a last line without an end.
    const std::string raw = "line1\r\nline2\rX\r\n\r\nend";
    Write("t.txt", raw);
    std::string windows = root_ + "\\T.TXT";

    FILE* f = HostFopen(windows.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[64];
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "line1\n");
    // "line1" and CR LF take 7 bytes in the file, though only 6 characters were returned.
    EXPECT_EQ(ftell(f), 7);  // raw offset, as on Windows
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "line2\rX\n");
    // The second line takes 9 bytes, "line2", the lone CR, "X" and CR LF: 7 + 9 = 16.
    EXPECT_EQ(ftell(f), 16);
    EXPECT_EQ(fgetc(f), '\n');
    // One character was returned, but both bytes of the pair are used up.
    EXPECT_EQ(ftell(f), 18);
    EXPECT_EQ(fgetc(f), 'e');
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "nd");
    EXPECT_EQ(fgetc(f), EOF);
    EXPECT_TRUE(feof(f));

    // 7 is the offset ftell gave after the first line, so a reported position must also work as a
    // target. The seek clears the end-of-file state as well.
    ASSERT_EQ(fseek(f, 7, SEEK_SET), 0);
    EXPECT_FALSE(feof(f));
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "line2\rX\n");
    // From 16 back to 13, the 'X': the CR is at 14 and the LF at 15.
    ASSERT_EQ(fseek(f, -3, SEEK_CUR), 0);  // back onto "\r\n"... raw offsets
    EXPECT_EQ(ftell(f), 13);
    EXPECT_EQ(fgetc(f), 'X');
    ASSERT_EQ(fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(ftell(f), static_cast<long>(raw.size()));
    rewind(f);
    // Chunks of 5 characters, so the text is cut at places that have nothing to do with its line
    // ends.
    EXPECT_EQ(ReadAll(f, 5), Translated(raw));
    fclose(f);

    f = HostFopen(windows.c_str(), "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f, 1000), "line1\nline2\rX\n\nend");
    fclose(f);

    // Binary mode is the counterpart: the same file comes back byte for byte.
    f = HostFopen(windows.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f, 1000), raw);
    fclose(f);
}

// The data readers peek with fgetc/ungetc, read on with fgets, skip with a
// relative fseek and test feof.
TEST_F(HostFilesTest, TextModePeekSkipAndEnd) {
    // Raw offsets: "ab" at 0, "cd" at 4, the empty line's CR LF at 8, "xyz" at 10.
    Write("p.txt", "ab\r\ncd\r\n\r\nxyz");
    FILE* f = HostFopen((root_ + "\\P.TXT").c_str(), "rt");
    ASSERT_NE(f, nullptr);
    char line[64];
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "ab\n");
    EXPECT_EQ(fgetc(f), 'c');
    EXPECT_EQ(ungetc('c', f), 'c');
    // The character given back moves the position back from 5 to 4.
    EXPECT_EQ(ftell(f), 4);
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "cd\n");
    EXPECT_EQ(ftell(f), 8);
    // A peeked line end (CR LF in the file) is given back as one '\n'.
    EXPECT_EQ(fgetc(f), '\n');
    EXPECT_EQ(ungetc('\n', f), '\n');
    // The position after giving back a line end is not fixed here; what counts is that a seek to
    // it reads the same empty line again.
    long here = ftell(f);
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "\n");
    ASSERT_EQ(fseek(f, here, SEEK_SET), 0);
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "\n");
    EXPECT_EQ(ftell(f), 10);
    // Peek, then skip one byte from the peeked position.
    EXPECT_EQ(fgetc(f), 'x');
    EXPECT_EQ(ungetc('x', f), 'x');
    // Relative to the peeked position: 10 + 1 = 11, the 'y'. Counting from behind the peeked 'x'
    // would land on 'z'.
    ASSERT_EQ(fseek(f, 1, SEEK_CUR), 0);
    EXPECT_EQ(fgetc(f), 'y');
    EXPECT_EQ(fgetc(f), 'z');
    EXPECT_FALSE(feof(f));
    // The end shows only when a read finds nothing, so feof is still false after the last
    // character.
    EXPECT_EQ(fgetc(f), EOF);
    EXPECT_TRUE(feof(f));
    EXPECT_EQ(fgets(line, sizeof(line), f), nullptr);
    // A character given back at the end clears the end.
    EXPECT_EQ(ungetc('z', f), 'z');
    EXPECT_FALSE(feof(f));
    EXPECT_EQ(fgetc(f), 'z');
    EXPECT_EQ(fgetc(f), EOF);
    EXPECT_EQ(fclose(f), 0);
}

TEST_F(HostFilesTest, TextModeReadAcrossBufferBoundaries) {
    // CRLF pairs at every alignment around several buffer sizes, lone CRs,
    // a CR as the last byte of the file.
    std::string raw(4095, 'a');
    // The CR lies at offset 4095 and the LF at 4096, so a 4096-byte buffer splits the pair.
    raw += "\r\n";
    // 4097 + 8190 = 12287 for this CR and 12288 for its LF, which is 3 * 4096: split again.
    raw += std::string(8190, 'b');
    raw += "\r\n";
    // Line lengths from 0 to 52 shift the pairs through many alignments; one line in seven ends in
    // a lone CR, which has to stay.
    for (int i = 0; raw.size() < 40000; i++) {
        raw += std::string(i % 53, static_cast<char>('c' + i % 20));
        raw += (i % 7 == 3) ? "\r" : "\r\n";
    }
    // No LF can follow this one, so a reader that holds back a CR to look at the next byte must
    // still deliver it at the end.
    raw += "\r";
    Write("big.txt", raw);
    const std::string want = Translated(raw);
    const std::string windows = root_ + "\\BIG.TXT";

    // Sizes of one character, just around 4096, and more than the whole file.
    for (size_t chunk : {1u, 2u, 7u, 4095u, 4096u, 4097u, 8192u, 100000u}) {
        FILE* f = HostFopen(windows.c_str(), "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ReadAll(f, chunk), want) << "chunk " << chunk;
        fclose(f);
    }

    // Line by line, with ftell at each line start matching the raw offset.
    FILE* f = HostFopen(windows.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string got;
    size_t raw_offset = 0;
    char line[256];
    // The buffer is shorter than the long first lines, so fgets returns those in pieces without
    // '\n', and the offset is checked in the middle of a line too.
    while (fgets(line, sizeof(line), f)) {
        got += line;
        size_t raw_len = strlen(line);
        // The text has no LF on its own, so a '\n' read stands for two bytes of the file.
        if (raw_len && line[raw_len - 1] == '\n') raw_len++;  // each LF came from CRLF
        raw_offset += raw_len;
        ASSERT_EQ(ftell(f), static_cast<long>(raw_offset));
    }
    EXPECT_EQ(got, want);
    fclose(f);

    f = HostFopen(windows.c_str(), "r");
    ASSERT_NE(f, nullptr);
    got.clear();
    // An int, so that EOF stays distinct from every byte value.
    int c;
    while ((c = fgetc(f)) != EOF) got += static_cast<char>(c);
    EXPECT_EQ(got, want);
    fclose(f);
}

TEST_F(HostFilesTest, TextModeWriteMakesCrlf) {
    std::string windows = root_ + "\\Out.txt";
    FILE* f = HostFopen(windows.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("a\nb", f);
    fputc('\n', f);
    // "a", CR LF, "b", CR LF: the 4 characters written count as 6 bytes.
    EXPECT_EQ(ftell(f), 6);
    fprintf(f, "%d\n", 42);
    // A CR already there does not spare the LF its own: "c\r\n" is stored as "c\r\r\n".
    fwrite("c\r\n", 1, 3, f);
    fclose(f);
    EXPECT_EQ(Read(Path("Out.txt")), "a\r\nb\r\n42\r\nc\r\r\n");

    // The other spelling must reach the same file; otherwise the check below would not find "z" in
    // Out.txt.
    f = HostFopen((root_ + "\\OUT.TXT").c_str(), "a");
    ASSERT_NE(f, nullptr);
    fputs("z\n", f);
    fclose(f);
    EXPECT_EQ(Read(Path("Out.txt")), "a\r\nb\r\n42\r\nc\r\r\nz\r\n");

    // Update mode: read, seek, write, read back.
    f = HostFopen((root_ + "\\out.txt").c_str(), "r+");
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "a\n");
    // C requires a positioning call between reading and writing on an update stream, even one that
    // does not move.
    ASSERT_EQ(fseek(f, 0, SEEK_CUR), 0);
    // Replaces "b\r\n" with "B\r\n", 3 bytes each, so the lines after it keep their places.
    fputs("B\n", f);
    ASSERT_EQ(fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadAll(f, 3), "a\nB\n42\nc\r\nz\n");
    fclose(f);

    // Opening for writing empties the file, and binary mode adds no CR.
    f = HostFopen(windows.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("x\ny\r\n", f);
    fclose(f);
    EXPECT_EQ(Read(Path("Out.txt")), "x\ny\r\n");

    f = HostFopen(windows.c_str(), "w+t");
    ASSERT_NE(f, nullptr);
    fputs("p\nq\n", f);
    // What was written must be flushed and then translated on the way back: the reader sees LF,
    // the file holds CR LF.
    rewind(f);
    EXPECT_EQ(ReadAll(f, 64), "p\nq\n");
    fclose(f);
    EXPECT_EQ(Read(Path("Out.txt")), "p\r\nq\r\n");
}

// Three kinds of refusal: a folder in place of a file, a path that does not exist, and a mode
// string that is not valid.
TEST_F(HostFilesTest, OpenRefusals) {
    fs::create_directories(Path("Folder"));
    for (const char* mode : {"r", "rb", "w", "wb", "a", "r+"}) {
        // Cleared each time, so that a value left by an earlier call cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(HostFopen((root_ + "\\FOLDER").c_str(), mode), nullptr) << mode;
        EXPECT_EQ(errno, EACCES) << mode;
    }
    EXPECT_EQ(HostFopen((root_ + "\\missing.txt").c_str(), "r"), nullptr);
    EXPECT_EQ(HostFopen((root_ + "\\missing.txt").c_str(), "rb"), nullptr);
    EXPECT_EQ(HostFopen((root_ + "\\nofolder\\x.txt").c_str(), "w"), nullptr);
    // Empty, unknown first letter, a second 'r', '+' twice, 'b' together with 't', an unknown
    // letter after 'r', and '+' in front.
    for (const char* mode : {"", "x", "rr", "r+b+", "rbt", "rq", "+r"}) {
        errno = 0;
        EXPECT_EQ(HostFopen((root_ + "\\new.txt").c_str(), mode), nullptr) << mode;
        EXPECT_EQ(errno, EINVAL) << mode;
    }
    EXPECT_EQ(HostFopen((root_ + "\\new.txt").c_str(), nullptr), nullptr);
    EXPECT_EQ(HostFopen(nullptr, "r"), nullptr);
    // A bad mode must be noticed before anything is created.
    EXPECT_FALSE(fs::exists(Path("new.txt")));
}

// The system lets root write to a file of mode 0444, so these refusals have to come from the
// host's own look at the permission bits.
TEST_F(HostFilesTest, ReadOnlyRefusesWritingEvenToRoot) {
    Write("locked.txt", "keep\r\n");
    ASSERT_EQ(chmod(Path("locked.txt").c_str(), 0444), 0);
    std::string windows = root_ + "\\LOCKED.TXT";
    EXPECT_EQ(HostGetFileAttributes(windows.c_str()), kHost_attr_read_only);
    // Modes that can write, "r+" included: being able to read the file is not enough for them.
    for (const char* mode : {"w", "wb", "a", "ab", "r+", "r+b", "w+", "a+t"}) {
        errno = 0;
        EXPECT_EQ(HostFopen(windows.c_str(), mode), nullptr) << mode;
        EXPECT_EQ(errno, EACCES) << mode;
    }
    // A "w" that reached the system's open could have emptied the file before the refusal.
    EXPECT_EQ(Read(Path("locked.txt")), "keep\r\n");  // not truncated
    FILE* f = HostFopen(windows.c_str(), "r");
    ASSERT_NE(f, nullptr);
    fclose(f);

    EXPECT_EQ(HostRemoveFile(windows.c_str()), 0);
    EXPECT_TRUE(fs::exists(Path("locked.txt")));
    EXPECT_EQ(HostCopyFile((root_ + "\\other.txt").c_str(), windows.c_str()), 0);

    // A known mask makes the expected bits exact. It is put back before the assertion, which may
    // leave the test.
    mode_t old_mask = umask(002);
    int cleared = HostSetFileAttributes(windows.c_str(), kHost_attr_normal);
    umask(old_mask);
    ASSERT_EQ(cleared, 1);
    struct stat st;
    ASSERT_EQ(stat(Path("locked.txt").c_str(), &st), 0);
    // 0444 plus owner write 0200 plus 0022 without the masked 0002, which is 0020: together 0664.
    EXPECT_EQ(st.st_mode & 0777, 0664u);  // owner write, group and other as the umask allows
    EXPECT_EQ(HostGetFileAttributes(windows.c_str()), kHost_attr_normal);
    f = HostFopen(windows.c_str(), "a");
    ASSERT_NE(f, nullptr);
    fclose(f);
    ASSERT_EQ(HostSetFileAttributes(windows.c_str(), kHost_attr_read_only), 1);
    ASSERT_EQ(stat(Path("locked.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
    // 0 lacks the read-only bit just as kHost_attr_normal does, so the write bits return and the
    // removal below can succeed.
    ASSERT_EQ(HostSetFileAttributes(windows.c_str(), 0), 1);
    EXPECT_EQ(HostRemoveFile(windows.c_str()), 1);
    EXPECT_FALSE(fs::exists(Path("locked.txt")));
}

TEST_F(HostFilesTest, Attributes) {
    Write("Plain.dat", "x");
    fs::create_directories(Path("Dir"));
    EXPECT_EQ(HostGetFileAttributes((root_ + "\\PLAIN.DAT").c_str()), kHost_attr_normal);
    EXPECT_EQ(HostGetFileAttributes((root_ + "\\dir").c_str()), kHost_attr_directory);
    // 0555 leaves no write bit, which is all that read-only means here, for folders as for files.
    ASSERT_EQ(chmod(Path("Dir").c_str(), 0555), 0);
    EXPECT_EQ(HostGetFileAttributes((root_ + "\\dir").c_str()), kHost_attr_directory | kHost_attr_read_only);
    // Write permission comes back so that the folder can be cleaned up as usual.
    ASSERT_EQ(chmod(Path("Dir").c_str(), 0755), 0);
    // A missing entry gives the invalid value, which cannot be mistaken for an entry without
    // special attributes.
    EXPECT_EQ(HostGetFileAttributes((root_ + "\\missing").c_str()), kHost_attr_invalid);
    EXPECT_EQ(HostGetFileAttributes((root_ + "\\missing\\x").c_str()), kHost_attr_invalid);
    EXPECT_EQ(HostGetFileAttributes(nullptr), kHost_attr_invalid);
    EXPECT_EQ(HostSetFileAttributes((root_ + "\\missing").c_str(), kHost_attr_read_only), 0);
}

// The steps build on each other: C.txt comes from A.txt, Copy.txt is written twice, and NewDir can
// go only once it is empty.
TEST_F(HostFilesTest, RemoveRenameCopyFolders) {
    Write("A.txt", "alpha");
    Write("B.txt", "beta");
    const std::string r = root_ + "\\";

    EXPECT_EQ(HostRenameFile((r + "a.TXT").c_str(), (r + "b.txt").c_str()), 0);  // target exists
    EXPECT_EQ(Read(Path("B.txt")), "beta");
    EXPECT_EQ(HostRenameFile((r + "a.TXT").c_str(), (r + "C.txt").c_str()), 1);
    EXPECT_EQ(Read(Path("C.txt")), "alpha");
    // Both names lead to the same entry, so this is a change of spelling and not a clash with an
    // existing target.
    EXPECT_EQ(HostRenameFile((r + "c.txt").c_str(), (r + "c.TXT").c_str()), 1);  // case only
    EXPECT_EQ(Read(Path("c.TXT")), "alpha");
    EXPECT_EQ(HostRenameFile((r + "nothing").c_str(), (r + "D.txt").c_str()), 0);

    EXPECT_EQ(HostCopyFile((r + "B.TXT").c_str(), (r + "Copy.txt").c_str()), 1);
    EXPECT_EQ(Read(Path("Copy.txt")), "beta");
    // "copy.TXT" resolves to the Copy.txt already there, so its content is replaced and no second
    // file appears.
    EXPECT_EQ(HostCopyFile((r + "c.txt").c_str(), (r + "copy.TXT").c_str()), 1);  // overwrites
    EXPECT_EQ(Read(Path("Copy.txt")), "alpha");
    // Source and target are the same file by device and inode; the copy is refused and the content
    // stays.
    EXPECT_EQ(HostCopyFile((r + "copy.txt").c_str(), (r + "COPY.TXT").c_str()), 0);  // itself
    EXPECT_EQ(Read(Path("Copy.txt")), "alpha");
    EXPECT_EQ(HostCopyFile((r + "nothing").c_str(), (r + "E.txt").c_str()), 0);

    EXPECT_EQ(HostCreateDirectory((r + "NewDir").c_str()), 1);
    EXPECT_TRUE(fs::is_directory(Path("NewDir")));
    // Only the case differs, so the name is taken, as it would be on Windows.
    EXPECT_EQ(HostCreateDirectory((r + "newdir").c_str()), 0);  // exists
    // One level is made per call; the missing folder "no" is not made on the way.
    EXPECT_EQ(HostCreateDirectory((r + "no\\such").c_str()), 0);
    EXPECT_EQ(HostRemoveFile((r + "NEWDIR").c_str()), 0);  // not a file
    Write("NewDir/f", "");
    EXPECT_EQ(HostRemoveDirectory((r + "NEWDIR").c_str()), 0);  // not empty
    // Emptying the folder is what lets the same HostRemoveDirectory call succeed next.
    EXPECT_EQ(HostRemoveFile((r + "newdir\\F").c_str()), 1);
    EXPECT_EQ(HostRemoveDirectory((r + "NEWDIR").c_str()), 1);
    EXPECT_FALSE(fs::exists(Path("NewDir")));
    EXPECT_EQ(HostRemoveFile((r + "gone").c_str()), 0);
}

TEST_F(HostFilesTest, CurrentDirectory) {
    fs::create_directories(Path("Game"));
    ASSERT_EQ(HostSetCurrentDirectory((root_ + "\\GAME").c_str()), 1);
    const std::string want = root_ + "/Game";
    // Room for the path and its terminator and no more.
    std::vector<char> buffer(want.size() + 1);
    // The length returned leaves out the terminator.
    EXPECT_EQ(HostGetCurrentDirectory(buffer.data(), buffer.size()), want.size());
    EXPECT_EQ(std::string(buffer.data()), want);
    // One byte short gives 0 and not a shortened path.
    EXPECT_EQ(HostGetCurrentDirectory(buffer.data(), want.size()), 0u);
    EXPECT_EQ(HostGetCurrentDirectory(nullptr, 0), 0u);
    // The failed call must leave the current directory alone: the ".." after it still has to lead
    // from Game to the test folder.
    EXPECT_EQ(HostSetCurrentDirectory("..\\missing"), 0);
    ASSERT_EQ(HostSetCurrentDirectory(".."), 1);
    EXPECT_EQ(HostGetCurrentDirectory(buffer.data(), buffer.size()), root_.size());

    // The game's own way: the current directory, then backslash-joined parts.
    Write("Game/DATA/GENERAL.TXT", "x\r\n");
    ASSERT_EQ(HostSetCurrentDirectory("game"), 1);
    std::vector<char> cwd(1024);
    ASSERT_GT(HostGetCurrentDirectory(cwd.data(), cwd.size()), 0u);
    std::string path = std::string(cwd.data()) + "\\data\\general.txt";
    FILE* f = HostFopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f, 16), "x\n");
    fclose(f);
}

TEST(HostFilesWildcard, Table) {
    struct Case {
        const char* pattern;
        const char* name;
        int match;
    };
    const Case cases[] = {
        {"*", "anything.txt", 1},
        {"*", "", 1},
        {"*.TXT", "general.txt", 1},
        {"*.txt", "GENERAL.TXT", 1},
        {"*.txt", "general.txt.bak", 0},
        {"*.txt", "general", 0},
        {"GEN*.TXT", "general.txt", 1},
        {"GEN*.TXT", "gen.txt", 1},
        {"?.TXT", "a.txt", 1},
        {"?.TXT", "ab.txt", 0},
        {"??.TXT", "a.txt", 1},
        {"A?C", "abc", 1},
        {"A?C", "ac", 0},
        {"A?C", "a.c", 1},
        {"*.???", "A.TXT", 1},
        {"*.???", "A.TX", 1},
        {"*.???", "A.T", 1},
        {"*.???", "A", 1},
        {"*.???", "A.TEXT", 0},
        {"*.???", "A.B.TXT", 1},
        {"CAR??", "CAR1", 1},
        {"CAR??", "CAR123", 0},
        {"*.*", "README", 1},
        {"*.*", "a.b", 1},
        {"*.", "README", 1},
        {"*.", "README.TXT", 0},
        {"A.TXT", "A", 0},
        {"*A*B*C*", "xxaxxbxxcxx", 1},
        {"*A*B*C*", "xxaxxcxxbxx", 0},
        {"abc", "ABC", 1},
        {"abc", "abcd", 0},
        {"", "", 1},
        {"", "a", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
    }
    EXPECT_EQ(HostWildcardMatch(nullptr, "a"), 0);
    EXPECT_EQ(HostWildcardMatch("a", nullptr), 0);
    // Long hostile patterns: bounded work, no crash.
    std::string stars(400, '*');
    std::string name(400, 'a');
    EXPECT_EQ(HostWildcardMatch((stars + "b").c_str(), name.c_str()), 0);
    // Over the limit, so it is refused before a table is set up.
    std::string huge(100000, '?');
    EXPECT_EQ(HostWildcardMatch(huge.c_str(), "a"), 0);
}

// c.dat must be filtered out, and the folder Sub.txt must be found, since the pattern looks at
// names and not at kinds.
TEST_F(HostFilesTest, FindOrderAndData) {
    Write("Cars/b.txt", "bb");
    Write("Cars/A.TXT", "a");
    Write("Cars/c.dat", "ccc");
    Write("Cars/D.Txt", "dddd");
    fs::create_directories(Path("Cars/Sub.txt"));
    ASSERT_EQ(chmod(Path("Cars/D.Txt").c_str(), 0444), 0);

    tHost_find_data data;
    tHost_find* find = HostFindFirst((root_ + "\\CARS\\*.TXT").c_str(), &data);
    ASSERT_NE(find, nullptr);
    std::vector<std::string> names;
    std::vector<int> attributes;
    std::vector<uint64_t> sizes;
    // HostFindFirst has already filled data, so the body runs once before the first HostFindNext.
    do {
        names.push_back(data.name);
        attributes.push_back(data.attributes);
        sizes.push_back(data.size);
    } while (HostFindNext(find, &data));
    // Asking again after the end gives 0 again.
    EXPECT_EQ(HostFindNext(find, &data), 0);
    HostFindClose(find);
    // Ignoring case the order is a, b, d, s; plain byte order would put "b.txt" last.
    EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "b.txt", "D.Txt", "Sub.txt"}));
    EXPECT_EQ(attributes,
              (std::vector<int>{kHost_attr_normal, kHost_attr_normal, kHost_attr_read_only, kHost_attr_directory}));
    // The lengths of the contents written above; a folder reports 0 and not its size on disk.
    EXPECT_EQ(sizes, (std::vector<uint64_t>{1, 2, 4, 0}));

    // A pattern without a folder part searches the current directory.
    ASSERT_EQ(chdir(Path("Cars").c_str()), 0);
    find = HostFindFirst("*.dat", &data);
    ASSERT_NE(find, nullptr);
    EXPECT_STREQ(data.name, "c.dat");
    EXPECT_EQ(HostFindNext(find, &data), 0);
    HostFindClose(find);

    EXPECT_EQ(HostFindFirst("*.wav", &data), nullptr);
    EXPECT_EQ(HostFindFirst("missing\\*", &data), nullptr);
    // The folder exists, but nothing after the separator says what to look for.
    EXPECT_EQ(HostFindFirst("sub.txt\\", &data), nullptr);
    EXPECT_EQ(HostFindFirst("", &data), nullptr);
    EXPECT_EQ(HostFindFirst(nullptr, &data), nullptr);
    // 5000 characters exceed the length HostFindFirst accepts.
    EXPECT_EQ(HostFindFirst(std::string(5000, '*').c_str(), &data), nullptr);
    EXPECT_EQ(HostFindNext(nullptr, &data), 0);
    // Closing null does nothing, so a caller need not test a search that found nothing.
    HostFindClose(nullptr);
}

}  // namespace

namespace {

// A working folder deeper than the system's path limit: relative paths
// resolve from it all the same.
TEST(HostFilesDeep, RelativePathsWorkBelowThePathLimit) {
    TempFolder folder("host_files_deep");
    int deep = MakeDeepFolder(folder.path(), 24);
    ASSERT_GE(deep, 0);
    // A descriptor for the starting folder, so that the way back needs no path.
    int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(back, 0);
    ASSERT_EQ(fchdir(deep), 0);
    // Made with a capital and then named "sub", so the lookup that ignores case has to work at
    // this depth too.
    ASSERT_EQ(mkdir("Sub", 0700), 0);
    FILE* file = HostFopen("sub\\Data.txt", "w");
    ASSERT_NE(file, nullptr);
    fputs("deep\n", file);
    fclose(file);
    // The file was opened in text mode, so its LF is stored as CR LF.
    EXPECT_EQ(ReadWholeFile("Sub/Data.txt"), "deep\r\n");
    EXPECT_EQ(HostGetFileAttributes("SUB\\DATA.TXT"), kHost_attr_normal);
    EXPECT_EQ(HostGetFileAttributes("sub\\..\\Sub"), kHost_attr_directory);
    tHost_find_data data;
    tHost_find* find = HostFindFirst("sub\\*.TXT", &data);
    ASSERT_NE(find, nullptr);
    EXPECT_STREQ(data.name, "Data.txt");
    HostFindClose(find);
    EXPECT_EQ(HostRemoveFile("Sub\\data.txt"), 1);
    // Leave the deep folder before it is deleted below.
    EXPECT_EQ(fchdir(back), 0);
    close(back);
    close(deep);
    EXPECT_EQ(std::system(("rm -rf '" + folder.path() + "'").c_str()), 0);
}

// Only a regular file opens for reading: a FIFO (here with a writer, so
// that an open would not wait) or a device is refused in every read mode.
TEST(HostFilesSpecial, OnlyRegularFilesOpenForReading) {
    TempFolder folder("host_files_fifo");
    std::string fifo = folder.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // On Linux, opening a FIFO for both directions does not wait for a partner, and it keeps a
    // writer present.
    int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // With data waiting, an open that wrongly succeeded could even read, so a null result shows a
    // real refusal.
    ASSERT_EQ(write(writer, "x\n", 2), 2);
    folder.Write("plain.txt", "x\n");
    const char* const paths[] = {"fifo", "FIFO", "/dev/null", "/dev/zero"};
    for (const char* path : paths) {
        // The devices are absolute Linux paths and go in as they are; the other names are joined
        // to the folder with a backslash.
        std::string full = path[0] == '/' ? std::string(path) : folder.path() + "\\" + path;
        for (const char* mode : {"rb", "rt", "r", "r+b"}) {
            SCOPED_TRACE(full + " " + mode);
            FILE* file = HostFopen(full.c_str(), mode);
            EXPECT_EQ(file, nullptr);
            // Reached with a file only when the check above has failed; closed so that the
            // remaining cases go on cleanly.
            if (file != nullptr) fclose(file);
        }
    }
    close(writer);
    // The counterpart: a regular file in the same folder opens, so the refusals above are not due
    // to the folder or the modes.
    for (const char* mode : {"rb", "rt", "r+t"}) {
        FILE* file = HostFopen((folder.path() + "\\PLAIN.TXT").c_str(), mode);
        ASSERT_NE(file, nullptr) << mode;
        EXPECT_EQ(fgetc(file), 'x');
        fclose(file);
    }
}

// This FIFO has no writer, so a registry read that simply opened it would wait for ever.
TEST(HostFilesSpecial, FifosAreNotReadWhole) {
    TempFolder folder("host_files_fifo");
    std::string fifo = folder.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    HostRegSetFile(fifo.c_str());
    char out[16];
    EXPECT_EQ(HostRegGetString("HKEY_LOCAL_MACHINE\\X", "A", out, sizeof out), 0);
    EXPECT_EQ(HostRegSetString("HKEY_LOCAL_MACHINE\\X", "A", "1"), 0);
    // Takes the FIFO's path back, so that tests run later in this process do not meet it.
    HostRegSetFile(nullptr);
}

}  // namespace

namespace {

// A write cut short (here by a file-size limit) leaves the old file as it was
// and nothing beside it; a whole one replaces it, through a link.
TEST(HostFilesReplace, FailedWritesLeaveTheOldFile) {
    TempFolder folder("host_files_replace");
    std::string old_file = folder.Write("old.txt", "old");
    // Far above the 4096-byte limit set below, so the copy is certain to break off midway.
    std::string big = folder.Write("big.bin", std::string(100000, 'b'));
    fs::create_symlink("old.txt", folder.Path("link.txt"));
    std::string windows = folder.path() + "\\link.txt";

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it leaves
    // write to fail with an error the host can handle.
    void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit goes down; lowering the hard one could not be undone without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int copied = HostCopyFile((folder.path() + "\\big.bin").c_str(), windows.c_str());
    HostRegSetFile(old_file.c_str());
    // A value of 8000 characters makes the registry file exceed the limit too, so a second writer
    // is tested on the same old file.
    int registry = HostRegSetString("HKEY_LOCAL_MACHINE\\X", "A", std::string(8000, 'v').c_str());
    // Limit and handler are restored before the checks, so that a failing check cannot leave them
    // in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
    HostRegSetFile(nullptr);

    EXPECT_EQ(copied, 0);
    EXPECT_EQ(registry, 0);
    EXPECT_EQ(ReadWholeFile(old_file), "old");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename());
    // The order of a directory listing is not defined, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    // The three files made at the start: neither failed write left its temporary file.
    EXPECT_EQ(names, (std::vector<std::string>{"big.bin", "link.txt", "old.txt"}));

    // The same copy as before, now without the limit, which shows that the limit was the cause of
    // the failure.
    EXPECT_EQ(HostCopyFile((folder.path() + "\\big.bin").c_str(), windows.c_str()), 1);
    // The link is still a link and the file behind it has the new content; a plain rename onto the
    // link would have replaced it.
    EXPECT_TRUE(fs::is_symlink(folder.Path("link.txt")));
    EXPECT_EQ(ReadWholeFile(old_file).size(), 100000u);
}

}  // namespace

namespace {

// The public whole-file replacement takes a Windows path, keeps the file's
// permission bits, and refuses what it must not replace.
TEST(HostFilesReplace, ReplaceFileTakesAWindowsPath) {
    TempFolder folder("host_files_replace_public");
    std::string old_file = folder.Write("Addon Dir/Config.TXT", "old\n");
    // 0640 is not what a new file gets under the common mask 022, which would be 0644, so the
    // check below can tell kept bits from fresh ones.
    ASSERT_EQ(chmod(old_file.c_str(), 0640), 0);
    const std::string text = "A 1\r\nB two words\r\n";
    EXPECT_EQ(HostReplaceFile((folder.path() + "\\addon dir\\config.txt").c_str(), text.data(), text.size()), 1);
    EXPECT_EQ(ReadWholeFile(old_file), text) << "the existing spelling is kept";
    struct stat info;
    ASSERT_EQ(stat(old_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A size of 0 is valid and makes an empty file, here one that did not exist, in a folder named
    // in another case.
    EXPECT_EQ(HostReplaceFile((folder.path() + "\\ADDON DIR\\New.txt").c_str(), "", 0), 1);
    EXPECT_EQ(ReadWholeFile(folder.Path("Addon Dir/New.txt")), "");

    std::string locked = folder.Write("locked.txt", "keep");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    struct tCase {
        std::string path;
        const char* data;
        size_t size;
    };
    const tCase refused[] = {
        {locked, "x", 1},                                 // read-only, even to root
        {folder.Path("Addon Dir"), "x", 1},               // a folder
        {folder.Path("no such dir/file.txt"), "x", 1},    // a folder on the way is missing
        {folder.Path("Addon Dir/null.txt"), nullptr, 1},  // no data for a size
        {"", "x", 1},
    };
    // Each case must return 0; the checks below then make sure that none of them changed or
    // created anything.
    for (const tCase& c : refused) EXPECT_EQ(HostReplaceFile(c.path.c_str(), c.data, c.size), 0) << c.path;
    EXPECT_EQ(HostReplaceFile(nullptr, "x", 1), 0);
    EXPECT_EQ(ReadWholeFile(locked), "keep");
    // Data that is null with a size of 1 is turned down before a file is made.
    EXPECT_FALSE(fs::exists(folder.Path("Addon Dir/null.txt")));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path("Addon Dir"))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Config.TXT", "New.txt"})) << "no temporary file is left";
}

}  // namespace
