#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/packed_file.h"

namespace {

namespace fs = std::filesystem;

const char* const kTwt = RUCKSTORM_BUILD_DIR "/twt";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TwtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kTwt)) << "build the twt target first";
        char pattern[] = "/tmp/rs_twt_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        PackedFile_Init();
    }

    void TearDown() override {
        PackedFile_Init();
        fs::remove_all(dir_);
    }

    void Write(const std::string& relative, const std::string& contents) {
        fs::path path = fs::path(dir_) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    // Runs twt with the arguments; its exit status, output in *output.
    int Run(const std::string& arguments, std::string* output = nullptr) {
        std::string out = dir_ + "/out.txt";
        std::string command = std::string(kTwt) + " " + arguments + " >" + out + " 2>&1";
        int status = std::system(command.c_str());
        if (output != nullptr) {
            *output = ReadFile(out);
        }
        fs::remove(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir_;
};

TEST_F(TwtTest, PackListUnpackRoundTrip) {
    std::string binary("\x00\xff\x10\r\n", 5);
    Write("DATA/GENERAL.TXT", "@\n1\n");
    Write("DATA/CARS/EAGLE.TXT", "@\neagle\n");
    Write("DATA/CARS/Blank.dat", "");
    Write("DATA/A.BIN", binary);

    ASSERT_EQ(Run(dir_ + "/DATA/"), 2);  // no command
    std::string output;
    ASSERT_EQ(Run("pack " + dir_ + "/DATA/", &output), 0) << output;
    ASSERT_TRUE(fs::exists(dir_ + "/DATA.TWT"));

    // The archive reads back through the game's own loader, sorted.
    int slot = PackedFile_LoadArchive((dir_ + "/DATA").c_str());
    ASSERT_EQ(slot, 0);
    std::vector<std::string> names;
    for (int k = 0; k < PackedFile_ArchiveEntryCount(slot); k++) {
        const char* name;
        PackedFile_GetArchiveEntry(slot, k, &name, nullptr, nullptr);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.BIN", "CARS\\Blank.dat", "CARS\\EAGLE.TXT", "GENERAL.TXT"}));
    tFile_handle f = PackedFile_Open((dir_ + "/DATA\\cars\\eagle.txt").c_str(), "rb");
    ASSERT_GE(f, 1);
    ASSERT_LE(f, kPacked_file_count);
    char line[32];
    PackedFile_GetS(line, sizeof(line), f);
    PackedFile_GetS(line, sizeof(line), f);
    EXPECT_STREQ(line, "eagle\n");
    PackedFile_Close(f);
    PackedFile_UnloadArchive(slot);

    ASSERT_EQ(Run("list " + dir_ + "/DATA.TWT", &output), 0);
    EXPECT_NE(output.find("5  A.BIN"), std::string::npos) << output;
    EXPECT_NE(output.find("0  CARS\\Blank.dat"), std::string::npos) << output;
    EXPECT_LT(output.find("A.BIN"), output.find("GENERAL.TXT"));

    fs::remove_all(dir_ + "/DATA");
    ASSERT_EQ(Run("unpack " + dir_ + "/data.twt", &output), 0) << output;  // any case
    EXPECT_EQ(ReadFile(dir_ + "/data/A.BIN"), binary);
    EXPECT_EQ(ReadFile(dir_ + "/data/CARS/EAGLE.TXT"), "@\neagle\n");
    EXPECT_TRUE(fs::exists(dir_ + "/data/CARS/Blank.dat"));
    EXPECT_EQ(ReadFile(dir_ + "/data/GENERAL.TXT"), "@\n1\n");
}

TEST_F(TwtTest, PackRefusesNamesTooLong) {
    Write("LONG/" + std::string(40, 'd') + "/" + std::string(10, 'f'), "x");
    std::string output;
    EXPECT_EQ(Run("pack " + dir_ + "/LONG", &output), 1);
    EXPECT_NE(output.find("at most 47"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir_ + "/LONG.TWT"));
    EXPECT_EQ(Run("pack " + dir_ + "/NOWHERE"), 1);
}

TEST_F(TwtTest, UnpackRefusesNamesLeavingTheFolder) {
    const char* hostile[] = {"..\\evil.txt",          "\\abs.txt",          "/abs.txt", "C:\\x.txt",
                             "SUB\\..\\..\\evil.txt", "SUB/../../evil.txt", ".."};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        tPacked_archive_source entries[] = {{"FINE.TXT", "ok", 2}, {name, "bad", 3}};
        ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/IN/BAD.TWT").c_str(), entries, 2), 0) << "no IN folder yet";
        fs::create_directories(dir_ + "/IN");
        ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/IN/BAD.TWT").c_str(), entries, 2), 1);
        std::string output;
        EXPECT_EQ(Run("unpack " + dir_ + "/IN/BAD.TWT", &output), 1);
        EXPECT_NE(output.find("leaves the folder"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(dir_ + "/IN/BAD/FINE.TXT"));
        EXPECT_FALSE(fs::exists(dir_ + "/IN/evil.txt"));
        EXPECT_FALSE(fs::exists(dir_ + "/evil.txt"));
        fs::remove_all(dir_ + "/IN");
    }
}

TEST_F(TwtTest, UnpackDoesNotFollowALinkOutOfTheFolder) {
    fs::create_directories(dir_ + "/PK");
    fs::create_directories(dir_ + "/OUTSIDE");
    fs::create_directory_symlink(dir_ + "/OUTSIDE", dir_ + "/PK/LINK");
    // Neither the file nor a folder on the way to it is made outside.
    const char* names[] = {"LINK\\x.txt", "LINK\\SUB\\DEEPER\\x.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        tPacked_archive_source entries[] = {{name, "bad", 3}};
        ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/PK.TWT").c_str(), entries, 1), 1);
        std::string output;
        EXPECT_EQ(Run("unpack " + dir_ + "/PK.TWT", &output), 1);
        EXPECT_NE(output.find("leaves the folder"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(dir_ + "/OUTSIDE/x.txt")) << output;
        EXPECT_FALSE(fs::exists(dir_ + "/OUTSIDE/SUB")) << output;
    }
}

TEST_F(TwtTest, BadArchivesAndArguments) {
    Write("TRUNC.TWT", std::string("\x40\x00\x00\x00\x01\x00\x00\x00", 8));
    std::string output;
    EXPECT_EQ(Run("list " + dir_ + "/TRUNC.TWT", &output), 1);
    EXPECT_NE(output.find("malformed"), std::string::npos) << output;
    EXPECT_EQ(Run("unpack " + dir_ + "/TRUNC.TWT"), 1);
    EXPECT_FALSE(fs::exists(dir_ + "/TRUNC"));
    EXPECT_EQ(Run("list " + dir_ + "/MISSING.TWT"), 1);
    EXPECT_EQ(Run("list " + dir_ + "/NOT_AN_ARCHIVE.ZIP"), 1);
    EXPECT_EQ(Run("shuffle x"), 2);
    EXPECT_EQ(Run(""), 2);
}

}  // namespace
