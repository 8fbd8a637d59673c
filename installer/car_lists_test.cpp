// The installer's records, lists, opponent file and packages.
#include "installer/car_lists.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "game/game_main.h"
#include "game/opponents.h"
#include "host/test_folder.h"
#include "platform/data_files.h"
#include "platform/data_path_test_support.h"
#include "platform/packed_file.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/opponent_list.h"

namespace {

// One record as a package or the opponent file holds it.
std::string Record(const std::string& car, const std::string& car_file = "ZIPPER.TXT") {
    // Exactly eleven meaningful lines, the number a record needs. The car name is the third and
    // the car file the seventh, which the line numbers expected in the error tests build on. The
    // lines end in a bare LF, and the strength line carries a comment.
    return "Driver " + car + "\nShort\n" + car + "\n3 // strength\n0\nall\n" + car_file +
           "\nline one\nline two\nline three\nThe description.\n";
}

// Mixes what a hand-edited file may hold: CR LF in the first record and bare LF in the second,
// blank lines, tabs, comments after values, between lines and between records. Both records still
// have eleven meaningful lines.
const char* const kFixture =
    "@ OPPONENT.TXT: the drivers\r\n"
    "// The first line gives the number of drivers.\r\n"
    "2\r\n"
    "\r\n"
    "// Opponent 0\r\n"
    "Rir Aruzav   // the driver\r\n"
    "Rir\r\n"
    "\t Zipper Mk1 \r\n"
    "3\t// strength\r\n"
    "\r\n"
    "0\r\n"
    "all\r\n"
    "ZIPPER.TXT\r\n"
    "A small quick car\r\n"
    "// a comment inside the record\r\n"
    "with nothing\r\n"
    "to lose\r\n"
    "and a lot to prove.\r\n"
    "// ---- driver 1\r\n"
    "\r\n"
    "// Opponent 1\r\n"
    "Mabel Krunch\nMabel\nGrinder\n4\n0\nhawk\nGRINDER.TXT\nRetired\ndemolition\nexpert.\nStill.\n"
    "END\r\n";

// Runs each test with a temporary folder as the current directory, because the lists find the
// packages and the opponent file by relative paths.
class CarListsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Kept so that TearDown can go back; the current directory belongs to the whole process
        // and would otherwise carry over into later tests.
        ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    }
    // Runs before folder_ is destroyed, so the process is no longer inside the folder by then.
    void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }

    std::string File(const std::string& name) {
        std::string text;
        // The result is dropped, so a failed read shows only in the text that a test compares.
        ReadGameFile(name, &text);
        return text;
    }
    // Both lists read from the folder; the error text, empty on success.
    std::string Load(std::vector<std::string>* notes = nullptr) {
        std::vector<std::string> ignored;
        std::string error;
        // Notes about skipped packages are lost unless the test passes its own vector.
        return lists_.LoadCarLists(kNo_image, notes != nullptr ? notes : &ignored, &error) ? "" : error;
    }

    // Gives the records no picture, so the tests need no image files.
    static int NoImage(const std::string&) { return -1; }
    const tImage_lookup kNo_image = NoImage;
    TempFolder folder_{"installer"};
    char previous_[4096];
    // Shared by the cases of a table test. That works because loading clears the lists before
    // filling them.
    CCarLists lists_;
};

// Takes one file through the installer, the game's own loader and the installer again, so the
// written text is judged by both readers.
TEST_F(CarListsTest, OpponentFileRoundTripKeepsCommentsAndLoadsInTheGame) {
    // Upper case on disk, while the installer asks for "data\opponent.txt": the load also proves
    // that letter case and separator do not matter.
    folder_.Write("data/OPPONENT.TXT", kFixture);
    ASSERT_EQ(Load(), "");
    ASSERT_EQ(lists_.installed.size(), 2u);
    // Refers into installed, so it must not be used after the second Load() below.
    const CCarRecord& zipper = lists_.installed[0];
    EXPECT_EQ(zipper.car_name, "Zipper Mk1");
    EXPECT_EQ(zipper.car_file_base, "ZIPPER");
    EXPECT_EQ(zipper.description,
              "Driver: Rir Aruzav\r\nCar: Zipper Mk1\r\nStrength: 3\r\nCost: 0\r\nNetwork Availability: all\r\n"
              "A small quick car\r\nwith nothing\r\nto lose\r\nDescription: and a lot to prove.\r\n");
    EXPECT_NE(zipper.record_text.find("Rir Aruzav   // the driver\r\n"), std::string::npos);
    EXPECT_NE(zipper.record_text.find("// a comment inside the record\r\n"), std::string::npos);
    EXPECT_NE(zipper.record_text.find("// ---- driver 1\r\n"), std::string::npos);
    // The numbered heading must not stay in the record's text. OpponentFileText() adds its own,
    // and a kept one would be doubled by the next round trip.
    EXPECT_EQ(zipper.record_text.find("// Opponent"), std::string::npos);
    EXPECT_EQ(lists_.installed[1].car_name, "Grinder");

    std::string written = lists_.OpponentFileText();
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this string.
    EXPECT_EQ(written.rfind("@ OPPONENT.TXT: the drivers\r\n// The first line gives the number of drivers.\r\n2\r\n\r\n"
                            "// Opponent 0\r\n",
                            0),
              0u);
    EXPECT_NE(written.find("\r\n\r\n// Opponent 1\r\nMabel Krunch\r\n"), std::string::npos);
    // Nine characters: two line ends, "END" and one more line end.
    EXPECT_EQ(written.substr(written.size() - 9), "\r\n\r\nEND\r\n");
    // The second record came in with bare LF, so this shows that line ends are made uniform.
    // Looking at k - 1 is fine because the text starts with '@', never with a line feed.
    for (size_t k = 0; k < written.size(); k++) {
        if (written[k] == '\n') {
            ASSERT_EQ(written[k - 1], '\r') << "at " << k;
        }
    }

    // The game reads what was written.
    folder_.Write("data/OPPONENT.TXT", written);
    // The game's loader works on global platform state, which is set up here and taken down again
    // before the installer reads the folder once more.
    ResetPlatformForTest();
    PackedFile_Init();
    DataPathForTest data_path;
    data_path.Use(folder_.Path("data"));
    LoadOpponents();
    ASSERT_EQ(gNumber_of_opponents, 2);
    EXPECT_STREQ(gOpponents[0].car_name, "Zipper Mk1");
    EXPECT_STREQ(gOpponents[1].car_file_name, "GRINDER.TXT");
    data_path.Restore();
    EndPlatformTest();

    // Read again and written again: the same bytes.
    ASSERT_EQ(Load(), "");
    // Equal bytes show that headings, blank lines and the marker line do not pile up from one save
    // to the next.
    EXPECT_EQ(lists_.OpponentFileText(), written);
}

// Covers a header with the marker, one with only a comment, and none at all. In the first case the
// indented note is trimmed and the blank line is gone; in the others a bare "@" line is put on
// top.
TEST_F(CarListsTest, WrittenFileAlwaysBeginsWithTheGamesMarkerLine) {
    struct tCase {
        std::string file;
        const char* written_start;
    };
    const tCase cases[] = {
        {"@ marker\n  // note  \n\n1\n" + Record("A") + "END\n", "@ marker\r\n// note\r\n1\r\n\r\n// Opponent 0\r\n"},
        {"// no marker\n1\n" + Record("A") + "END\n", "@\r\n// no marker\r\n1\r\n"},
        {"1\n" + Record("A") + "END\n", "@\r\n1\r\n"},
    };
    // Parses from memory without touching the folder. ReadInstalled() clears both the records and
    // the header, so no case sees the one before.
    for (const tCase& c : cases) {
        tText_reader file;
        file.name = "test";
        file.text = c.file;
        std::string error;
        ASSERT_TRUE(lists_.ReadInstalled(&file, kNo_image, &error)) << error;
        EXPECT_EQ(lists_.OpponentFileText().rfind(c.written_start, 0), 0u) << lists_.OpponentFileText();
    }
}

// Every case starts with A, B, C installed and P, Q available, runs one command and compares both
// lists and the package files on disk.
TEST_F(CarListsTest, CommandsChangeTheListsAsTheButtonsSay) {
    struct tCase {
        const char* what;
        std::function<void(CCarLists*)> command;
        std::vector<std::string> installed;
        std::vector<std::string> available;
        std::vector<std::string> packages;  // .RKC files afterwards
    };
    const std::vector<tCase> cases = {
        {"install appends",
         [](CCarLists* l) { EXPECT_EQ(l->InstallCar(1), 3); },
         {"A", "B", "C", "Q"},
         {"P", "Q"},
         {"P.RKC", "Q.RKC"}},
        {"install twice",
         [](CCarLists* l) { l->InstallCar(0), l->InstallCar(0); },
         {"A", "B", "C", "P", "P"},
         {"P", "Q"},
         {"P.RKC", "Q.RKC"}},
        {"install without a selection",
         [](CCarLists* l) { EXPECT_EQ(l->InstallCar(-1), -1); },
         {"A", "B", "C"},
         {"P", "Q"},
         {"P.RKC", "Q.RKC"}},
        {"uninstall writes a package",
         [](CCarLists* l) {
             // Neither a valid index nor -1, so the check fails if the command leaves it unset. B
             // joins P and Q, hence index 2.
             int added = -2;
             std::string error;
             EXPECT_TRUE(l->UninstallCar(1, &added, &error)) << error;
             EXPECT_EQ(added, 2);
         },
         {"A", "C"},
         {"P", "Q", "B"},
         {"B.RKC", "P.RKC", "Q.RKC"}},
        {"uninstall of an available car only removes",
         [](CCarLists* l) {
             int added = -2;
             std::string error;
             // The copy of P lands at index 3 behind A, B and C. Its name is still in the
             // available list, so uninstalling it writes no package and adds nothing.
             l->InstallCar(0);
             EXPECT_TRUE(l->UninstallCar(3, &added, &error));
             EXPECT_EQ(added, -1);
         },
         {"A", "B", "C"},
         {"P", "Q"},
         {"P.RKC", "Q.RKC"}},
        {"up on the first",
         [](CCarLists* l) { EXPECT_EQ(l->MoveInstalledCar(0, true), 0); },
         {"A", "B", "C"},
         {"P", "Q"},
         {"P.RKC", "Q.RKC"}},
        {"down on the last",
         [](CCarLists* l) { EXPECT_EQ(l->MoveInstalledCar(2, false), 2); },
         {"A", "B", "C"},
         {"P", "Q"},
         {"P.RKC", "Q.RKC"}},
        {"up",
         [](CCarLists* l) { EXPECT_EQ(l->MoveInstalledCar(2, true), 1); },
         {"A", "C", "B"},
         {"P", "Q"},
         {"P.RKC", "Q.RKC"}},
        {"down",
         [](CCarLists* l) { EXPECT_EQ(l->MoveInstalledCar(0, false), 1); },
         {"B", "A", "C"},
         {"P", "Q"},
         {"P.RKC", "Q.RKC"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One case writes B.RKC. Left there, it would be loaded as a third available car in the
        // cases that follow.
        std::filesystem::remove_all(folder_.path() + "/B.RKC");
        folder_.Write("data/opponent.txt", "@\n3\n" + Record("A") + Record("B") + Record("C") + "END\n");
        folder_.Write("P.RKC", Record("P"));
        folder_.Write("Q.RKC", Record("Q"));
        // Also puts the lists back to their starting state after the previous case's command.
        ASSERT_EQ(Load(), "");
        std::string before = File("data/opponent.txt");
        c.command(&lists_);
        std::vector<std::string> installed, available, packages;
        for (const CCarRecord& r : lists_.installed) installed.push_back(r.car_name);
        for (const CCarRecord& r : lists_.available) available.push_back(r.car_name);
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            // This comparison is case-sensitive, and it passes over the data folder, which has no
            // such extension.
            if (entry.path().extension() == ".RKC") packages.push_back(entry.path().filename());
        }
        // Directory iteration has no defined order, so the names are sorted to match the expected
        // lists.
        std::sort(packages.begin(), packages.end());
        EXPECT_EQ(installed, c.installed);
        // Not sorted: available keeps the order in which the packages were found, with an
        // uninstalled car at the end.
        EXPECT_EQ(available, c.available);
        EXPECT_EQ(packages, c.packages);
        // Nothing reaches the opponent file before Ok.
        EXPECT_EQ(File("data/opponent.txt"), before);
    }
}

// The package must equal the record's text in memory, start at the driver line without the "//
// Opponent 0" heading, and have CR LF where the source had LF.
TEST_F(CarListsTest, UninstalledPackageHoldsTheRecordText) {
    folder_.Write("data/opponent.txt", "@\n1\n// Opponent 0\n" + Record("Zap") + "// after\nEND\n");
    ASSERT_EQ(Load(), "");
    int added;
    std::string error;
    ASSERT_TRUE(lists_.UninstallCar(0, &added, &error)) << error;
    // The folder held no packages, so the uninstalled car is the first available one.
    EXPECT_EQ(File("Zap.RKC"), lists_.available[0].record_text);
    EXPECT_EQ(File("Zap.RKC").rfind("Driver Zap\r\nShort\r\nZap\r\n3 // strength\r\n", 0), 0u);
}

// After a refusal the car must still be installed, a message must be given and a package already
// there must keep its bytes.
TEST_F(CarListsTest, UnsafeUninstallsAreRefusedAndLoseNothing) {
    struct tCase {
        const char* car;
        const char* existing_package;  // file name, or null
        const char* existing_text;
    };
    // The first five cases have no package in the way, so the name alone must cause the refusal.
    // In the last two the name is fine but the file is taken: once by text that is no record, once
    // by the record of another car.
    const tCase cases[] = {
        {"../Escape", nullptr, nullptr}, {"a/b", nullptr, nullptr}, {"C:car", nullptr, nullptr},
        {"tab\tcar", nullptr, nullptr},  {"..", nullptr, nullptr},  {"Zap", "zap.rkc", "not a record\n"},
        {"Zap", "ZAP.RKC", nullptr},  // holds another car
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.car);
        // Both spellings are removed, or the package of one case would still stand beside that of
        // the next.
        std::filesystem::remove_all(folder_.path() + "/zap.rkc");
        std::filesystem::remove_all(folder_.path() + "/ZAP.RKC");
        folder_.Write("data/opponent.txt", "@\n1\n" + Record(c.car) + "END\n");
        std::string package_text;
        if (c.existing_package != nullptr) {
            // A null text beside a package name stands for a valid record of a different car.
            package_text = c.existing_text != nullptr ? c.existing_text : Record("Other");
            // Named like a package, but the package list skips it or lists another car.
            folder_.Write(c.existing_package, package_text);
        }
        ASSERT_EQ(Load(), "");
        // Starts at 5 so that the later check proves a refused uninstall sets it to -1.
        int added = 5;
        std::string error;
        EXPECT_FALSE(lists_.UninstallCar(0, &added, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(added, -1);
        EXPECT_EQ(lists_.installed.size(), 1u);
        if (c.existing_package != nullptr) {
            EXPECT_EQ(File(c.existing_package), package_text);
        }
    }
}

TEST_F(CarListsTest, OkWritesOnlyWithABackupAndWithinTheGamesLimit) {
    folder_.Write("data/opponent.txt", "@\n1\n" + Record("A") + "END\n");
    ASSERT_EQ(Load(), "");
    std::string error;
    // No backup exists yet, so this write must fail although the list is small and valid.
    EXPECT_FALSE(lists_.WriteOpponentFile(&error));
    EXPECT_NE(error.find("backup"), std::string::npos);
    folder_.Write("data/OPPONENT.old", "old");
    // Gives InstallCar() a source without needing a package file.
    lists_.available.push_back(lists_.installed[0]);
    // Adds 999 copies to the one car loaded, which makes exactly 1000, the largest count that may
    // be written.
    for (int k = 1; k < kMax_game_opponents; k++) lists_.InstallCar(0);
    ASSERT_TRUE(lists_.WriteOpponentFile(&error)) << error;
    EXPECT_EQ(File("data/opponent.txt").rfind("@\r\n1000\r\n", 0), 0u);
    // Car 1001 crosses the limit. The last check shows that the file still holds the 1000 cars of
    // the accepted write.
    lists_.InstallCar(0);
    EXPECT_FALSE(lists_.WriteOpponentFile(&error));
    EXPECT_NE(error.find("1000"), std::string::npos);
    EXPECT_EQ(File("data/opponent.txt").rfind("@\r\n1000\r\n", 0), 0u);
}

TEST_F(CarListsTest, BadFilesGiveMessagesNamingFileAndLine) {
    struct tCase {
        const char* what;
        std::string opponents;
        const char* expected;  // part of the error, empty: it loads
    };
    const tCase cases[] = {
        {"missing", "", "data\\opponent.txt: missing"},
        {"record broken before END", "@\n2\n" + Record("A") + "Half\nrecord\n", "data\\opponent.txt line 14"},
        {"no END", "@\n1\n" + Record("A"), "no END"},
        {"car file with a path", "@\n1\n" + Record("A", "..\\CARS\\X.TXT") + "END\n", "line 9: the car file"},
        {"a line the game skips", "@\n1\nDriver\nShort\n#Car\n3\n0\nall\nX.TXT\na\nb\nc\nd\nEND\n", "line 5: \"#Car\""},
        {"no count", "@ only a header\n// and comments\n", "no opponent count"},
        {"good", "@\n1\n" + Record("A") + "END\n", ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the folder makes the "missing" case real: its text is empty, so no file is
        // written in its place.
        std::filesystem::remove_all(folder_.path() + "/data");
        if (!c.opponents.empty()) folder_.Write("data/opponent.txt", c.opponents);
        std::string error = Load();
        if (*c.expected == 0) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        }
    }
}

TEST_F(CarListsTest, ShortOrRefusedPackagesAreSkippedWithAMessage) {
    // A count of 0 followed directly by "END" is a valid opponent file, so the load succeeds with
    // no cars installed.
    folder_.Write("data/opponent.txt", "@\n0\nEND\n");
    folder_.Write("good.rkc", Record("Good"));
    // Only nine meaningful lines; the comment and the blank line do not count towards the eleven.
    folder_.Write("short.RKC", "Driver\nShort\nCar\n3\n0\nall\nX.TXT\na\nb\n// c\n\n");
    folder_.Write("path.rkc", Record("Path", "/etc/X.TXT"));
    folder_.Write("skipped.rkc", "Driver\nShort\nCar\n[3]\n0\nall\nX.TXT\na\nb\nc\nd\n");
    // Holds a valid record, but its extension does not match the search, so it must give neither a
    // car nor a note.
    folder_.Write("other.txt", Record("NotAPackage"));
    std::vector<std::string> notes;
    ASSERT_EQ(Load(&notes), "");
    ASSERT_EQ(lists_.available.size(), 1u);
    EXPECT_EQ(lists_.available[0].car_name, "Good");
    std::string all;
    for (const std::string& note : notes) all += note + "\n";
    // One note for each of the three bad packages and none for the good one or the text file.
    EXPECT_EQ(notes.size(), 3u) << all;
    EXPECT_NE(all.find("short.RKC: fewer than eleven meaningful lines"), std::string::npos) << all;
    EXPECT_NE(all.find("path.rkc line 7"), std::string::npos) << all;
    EXPECT_NE(all.find("skipped.rkc line 4"), std::string::npos) << all;
}

}  // namespace
