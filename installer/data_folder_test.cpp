// Unpacking the game's archive and backing up its opponent file.
#include "installer/data_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "addon/test_program.h"
#include "host/test_folder.h"
#include "installer/car_lists.h"

namespace {

namespace fs = std::filesystem;

// Runs the unpacking and the backup on real files in a temporary folder and compares the resulting
// trees byte for byte. The archives come from the twt program once and otherwise from a builder in
// memory, which writes its numbers as four bytes, lowest first, and whose fixed layout lets a test
// damage a chosen field by its offset. The fixture makes the temporary folder the current one,
// since the code under test names its files relative to it. Tests that loop over cases clear the
// data folder before each case.
std::string Word(uint32_t v) { return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}; }

// An archive of (name, data) entries, the directory's names written as given
// (52 bytes with the NUL, unless the name fills them).
std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The layout is total size, entry count, 56 bytes of directory for each entry, then the data.
    // A single entry of 3 bytes gives 4 + 4 + 56 + 4 = 68 bytes, and the first word holds 68.
    std::string directory, data;
    for (const auto& [name, bytes] : entries) {
        std::string field = name.substr(0, 52);
        field.resize(52, 0);
        directory += Word((uint32_t)bytes.size()) + field;
        // Pads the data to a multiple of four. The outer % 4 keeps an aligned size from getting
        // four bytes more: 3 bytes get 1, 4 bytes get 0.
        data += bytes + std::string((4 - bytes.size() % 4) % 4, 0);
    }
    std::string body = Word((uint32_t)entries.size()) + directory + data;
    // The first word counts itself, hence the 4 added.
    return Word((uint32_t)(body.size() + 4)) + body;
}

// Maps the path of each regular file below root, written with forward slashes, to its bytes.
// Folders are left out, so an empty one does not show in a comparison.
std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            std::string text;
            ReadGameFile(entry.path().string(), &text);
            files[entry.path().lexically_relative(root).generic_string()] = text;
        }
    }
    return files;
}

class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    }
    // Steps out while folder_ still exists; it is destroyed with the fixture after this.
    void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }
    // Unpacks before backing up, so an opponent file that came only with the archive gets its
    // backup too.
    void Prepare(std::vector<std::string>* notes) {
        UnpackDataArchive(notes);
        BackUpOpponentFile(notes);
    }
    TempFolder folder_{"installer"};
    char previous_[4096];
};

TEST_F(DataFolderTest, ArchiveMadeByTwtUnpacksByteForByteAndRunsTwiceWithoutChange) {
    std::string binary(1000, 0);
    // Seven shares no factor with 256, so the 1000 bytes run through all byte values, NUL, CR and
    // LF among them, and any text handling on the way would show.
    for (size_t k = 0; k < binary.size(); k++) binary[k] = (char)(k * 7);
    folder_.Write("pack/DATA/OPPONENT.TXT", "@\n0\nEND\n");
    folder_.Write("pack/DATA/CARS/X/X.DAT", binary);
    folder_.Write("pack/DATA/odd.txt", "abc");
    tProgram_run run;
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    int code = WaitForProgram(StartProgram(RUCKSTORM_BUILD_DIR "/twt", {"pack", "pack/DATA"}, "", {}, 0, out, err));
    fclose(out);
    fclose(err);
    ASSERT_EQ(code, 0);
    // The unpacker asks for data.twt, so this name in capitals also checks that case does not
    // matter.
    fs::rename("pack/DATA.TWT", "DATA.TWT");
    fs::create_directory("data");
    std::vector<std::string> notes;
    Prepare(&notes);
    EXPECT_TRUE(notes.empty()) << notes[0];
    EXPECT_EQ(Tree("data"), (std::map<std::string, std::string>{{"CARS/X/X.DAT", binary},
                                                                {"OPPONENT.OLD", "@\n0\nEND\n"},
                                                                {"OPPONENT.TXT", "@\n0\nEND\n"},
                                                                {"odd.txt", "abc"}}));
    EXPECT_FALSE(fs::exists("DATA.TWT"));
    EXPECT_TRUE(fs::exists("data.twat"));

    // A second run changes no byte; a new archive beside data.twat is
    // unpacked and deleted; the first backup stays whatever its case.
    fs::rename("data/OPPONENT.OLD", "data/opponent.OLD");
    // The opponent file now differs from its backup, so a backup made anew would show in the
    // comparison below.
    folder_.Write("data/OPPONENT.TXT", "@\n1\nchanged by an Ok\n");
    std::map<std::string, std::string> before = Tree(".");
    Prepare(&notes);
    EXPECT_EQ(Tree("."), before);
    folder_.Write("data.twt", Archive({{"NEW.TXT", "new"}}));
    Prepare(&notes);
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(fs::exists("data.twt"));
    EXPECT_TRUE(fs::exists("data.twat"));
    EXPECT_EQ(Tree("data")["opponent.OLD"], "@\n0\nEND\n");
    EXPECT_EQ(Tree("data")["NEW.TXT"], "new");
}

TEST_F(DataFolderTest, EntriesReplaceLooseFilesOfAnotherCase) {
    folder_.Write("data/opponent.txt", "old");
    folder_.Write("data/cars/keep.txt", "kept");
    folder_.Write("DATA.TWT", Archive({{"OPPONENT.TXT", "new"}, {"CARS\\X.DAT", "x"}, {"NEW\\Y.DAT", "y"}}));
    std::vector<std::string> notes;
    UnpackDataArchive(&notes);
    EXPECT_TRUE(notes.empty()) << notes[0];
    // OPPONENT.OLD comes from the unpack itself: the loose file differed from the archive's and
    // had no backup yet. CARS lands in the cars folder already there, while NEW has no counterpart
    // and is made as spelled.
    EXPECT_EQ(Tree("data"), (std::map<std::string, std::string>{{"NEW/Y.DAT", "y"},
                                                                {"OPPONENT.OLD", "old"},
                                                                {"cars/X.DAT", "x"},
                                                                {"cars/keep.txt", "kept"},
                                                                {"opponent.txt", "new"}}));
}

TEST_F(DataFolderTest, ThePlayersOpponentFileIsBackedUpBeforeAnUnpackReplacesIt) {
    const std::string player = "@\n1\nthe player's\n";
    const std::string archived = "@\n0\nEND\n";
    struct tCase {
        const char* what;
        const char* backup;  // nullptr: none
        bool unpacked;
        const char* backup_after;
    };
    const tCase cases[] = {
        {"no backup yet: the player's file is backed up first", nullptr, true, "@\n1\nthe player's\n"},
        {"a backup of the same bytes", "@\n1\nthe player's\n", true, "@\n1\nthe player's\n"},
        {"a backup of other bytes: nothing is replaced", "@\n2\nolder\n", false, "@\n2\nolder\n"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left behind. With data.twat gone too, a successful unpack
        // ends in the rename and not in the deletion.
        fs::remove_all("data");
        fs::remove("data.twat");
        folder_.Write("data/opponent.txt", player);
        if (c.backup != nullptr) {
            folder_.Write("data/OPPONENT.OLD", c.backup);
        }
        std::string archive = Archive({{"OPPONENT.TXT", archived}, {"A.TXT", "a"}});
        folder_.Write("data.twt", archive);
        std::vector<std::string> notes;
        Prepare(&notes);
        EXPECT_EQ(notes.empty(), c.unpacked) << (notes.empty() ? "" : notes[0]);
        std::map<std::string, std::string> tree = Tree("data");
        EXPECT_EQ(tree["OPPONENT.OLD"], c.backup_after);
        EXPECT_EQ(tree["opponent.txt"], c.unpacked ? archived : player);
        // A.TXT would replace nothing, yet a refusal over the opponent file holds it back as well.
        EXPECT_EQ(tree.count("A.TXT"), c.unpacked ? 1u : 0u);
        EXPECT_EQ(fs::exists("data.twt"), !c.unpacked);
    }
    // An archive copy equal to the player's file needs no backup.
    fs::remove_all("data");
    folder_.Write("data/opponent.txt", archived);
    folder_.Write("data.twt", Archive({{"OPPONENT.TXT", archived}}));
    std::vector<std::string> notes;
    // Called without Prepare, which would go on to make the very backup whose absence is checked.
    UnpackDataArchive(&notes);
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(fs::exists("data/OPPONENT.OLD"));
}

TEST_F(DataFolderTest, ABackupThatIsNotARegularFileIsRefusedAndNothingIsWritten) {
    const std::string opponents = "@\n0\nEND\n";
    const char* const kinds[] = {"folder", "link to the opponent file", "link to a file", "dangling link"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        fs::remove_all("data");
        fs::remove("other.txt");
        folder_.Write("data/OPPONENT.TXT", opponents);
        std::string what = kind;
        if (what == "folder") {
            fs::create_directory("data/OPPONENT.OLD");
        } else if (what == "link to the opponent file") {
            fs::create_symlink("OPPONENT.TXT", "data/OPPONENT.OLD");
        } else if (what == "link to a file") {
            // Holds the same bytes as the opponent file, so it is the kind of entry and not its
            // content that causes the refusal.
            folder_.Write("other.txt", opponents);
            fs::create_symlink(folder_.Path("other.txt"), "data/OPPONENT.OLD");
        } else {
            fs::create_symlink(folder_.Path("nowhere.txt"), "data/OPPONENT.OLD");
        }
        std::vector<std::string> notes;
        BackUpOpponentFile(&notes);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find("not a regular file"), std::string::npos) << notes[0];
        CCarLists lists;
        std::string error;
        // Writing the lists has to fail on the same ground, and the opponent file must keep its
        // bytes.
        EXPECT_FALSE(lists.WriteOpponentFile(&error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        EXPECT_EQ(Tree("data")["OPPONENT.TXT"], opponents);
    }
}

TEST_F(DataFolderTest, BadArchivesAreRefusedWholeAndKept) {
    std::string good = Archive({{"A.TXT", "aaaa"}, {"B.TXT", "bb"}});
    std::string long_name = Archive({{std::string(52, 'N'), "x"}});
    std::string huge_count = good;
    // Offset 4 is the entry count, right after the total size.
    huge_count.replace(4, 4, Word(1000));
    std::string huge_size = good;
    // Offset 8 + 56 = 64 lies past both header words and the first entry, at the size field of the
    // second.
    huge_size.replace(8 + 56, 4, Word(0x7ffffff0));
    struct tCase {
        const char* what;
        std::string archive;
        const char* message;
    };
    // For "truncated data", the good archive ends in "bb" and two bytes of padding, so cutting
    // five bytes reaches past the padding into the data.
    const tCase cases[] = {
        {"truncated header", good.substr(0, 6), "damaged"},
        {"count past the end", huge_count, "entry count"},
        {"size past the end", huge_size, "size runs past"},
        {"truncated data", good.substr(0, good.size() - 5), "size runs past"},
        {"name without its NUL", long_name, "without its end"},
        {"absolute name", Archive({{"A.TXT", "a"}, {"\\etc\\passwd", "x"}}), "leaves the data folder"},
        {"drive", Archive({{"C:\\X.TXT", "x"}}), "leaves the data folder"},
        {"climbing out", Archive({{"A.TXT", "a"}, {"CARS\\..\\..\\X.TXT", "x"}}), "leaves the data folder"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("data");
        fs::create_directory("data");
        folder_.Write("data.twt", c.archive);
        std::vector<std::string> notes;
        UnpackDataArchive(&notes);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(c.message), std::string::npos) << notes[0];
        // Two of the archives hold a good A.TXT before the bad name. It must not appear either, as
        // the names are all checked before the first write.
        EXPECT_TRUE(Tree("data").empty());
        EXPECT_EQ(Tree(".")["data.twt"], c.archive);
        EXPECT_EQ(Tree(".").size(), 1u);
    }
}

TEST_F(DataFolderTest, ArchiveIsKeptWhenAnEntryCannotBeWritten) {
    fs::create_directory("data");
    fs::create_directory("outside");
    // CARS now leads out of the data folder. The entry's name passes the check of names, so it is
    // the write itself that has to fail.
    fs::create_directory_symlink(folder_.Path("outside"), "data/CARS");
    // A.TXT comes first and may already be written when CARS\X.TXT fails, so the checks below look
    // at the archive and the outside folder.
    std::string archive = Archive({{"A.TXT", "a"}, {"CARS\\X.TXT", "x"}});
    folder_.Write("data.twt", archive);
    std::vector<std::string> notes;
    UnpackDataArchive(&notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("archive is kept"), std::string::npos) << notes[0];
    EXPECT_TRUE(fs::is_empty("outside"));
    EXPECT_EQ(Tree(".")["data.twt"], archive);
}

}  // namespace
