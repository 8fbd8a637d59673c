// gatecaller run as a program over stand-in client and server scripts that
// write down their arguments and the folder they run in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "addon/test_program.h"
#include "host/test_folder.h"

namespace {

namespace fs = std::filesystem;

const char* const kGatecaller = RUCKSTORM_BUILD_DIR "/gatecaller";

std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    std::string out = real ? real : path;
    free(real);
    return out;
}

class GatecallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_TRUE(fs::exists(kGatecaller)) << "build the gatecaller target first";
        root_ = RealPath(folder_.path());
        client_dir_ = root_ + "/ZRK Online (BETA)";
        server_dir_ = root_ + "/server home";
        client_record_ = root_ + "/client.record";
        server_record_ = root_ + "/server.record";
        Program("ZRK Online (BETA)/ZRK-Client.exe", RecorderScript(client_record_), 0755);
        Program("server home/ZRK-Server.exe", RecorderScript(server_record_), 0755);
        // Both are there, but cannot run.
        Program("plain/ZRK-Client.exe", RecorderScript(client_record_), 0644);
        Program("plain/ZRK-Server.exe", RecorderScript(server_record_), 0644);
    }

    void Program(const std::string& relative, const std::string& text, mode_t mode) {
        ASSERT_EQ(chmod(folder_.Write(relative, text).c_str(), mode), 0);
    }

    TempFolder folder_{"gatecaller"};
    std::string root_, client_dir_, server_dir_, client_record_, server_record_;
};

TEST_F(GatecallerTest, CommandLinesStartTheClientOrTheServer) {
    struct tCase {
        std::vector<std::string> arguments;
        std::string folder;  // where gatecaller runs ("" for root_)
        bool client;         // which stand-in starts
        std::string record;  // what it writes down
    };
    const std::string in_client = "in " + client_dir_ + "\n";
    const std::string quoted_client = "\"" + client_dir_ + "/\"";
    const tCase cases[] = {
        // Blanks inside the folder stay in it; the first blank from position 13 ends the argument.
        {{"0123456789abcNick " + quoted_client}, "", true, "[Nick]\n" + in_client},
        // A blank at position 13: one empty argument.
        {{"0123456789abc " + quoted_client}, "", true, "[]\n" + in_client},
        // Arguments are joined by single blanks before the line is cut.
        {{"0123456789abcNick", "\"" + root_ + "/ZRK", "Online", "(BETA)/\""}, "", true, "[Nick]\n" + in_client},
        // The prefix is not looked at; the argument reaches the client as it stands.
        {{"a b c d e f gN\"i;ck", quoted_client}, "", true, "[N\"i;ck]\n" + in_client},
        // A Windows separator closes the folder, named in another case.
        {{"zrk-launch://Nick \"" + root_ + "\\zrk online (beta)\\\""}, "", true, "[Nick]\n" + in_client},
        // An empty command line starts the server from the current folder.
        {{}, server_dir_, false, "in " + server_dir_ + "\n"},
        {{""}, server_dir_, false, "in " + server_dir_ + "\n"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        tProgram_run run = RunProgram(kGatecaller, c.arguments, "", c.folder.empty() ? root_ : c.folder);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, "");
        const std::string& record = c.client ? client_record_ : server_record_;
        ASSERT_TRUE(WaitForFile(record));
        EXPECT_EQ(ReadWholeFile(record), c.record);
        EXPECT_FALSE(fs::exists(c.client ? server_record_ : client_record_)) << "only one program starts";
        fs::remove(record);
    }
}

// Each line that cannot be cut or names no runnable client starts nothing
// and says why on standard error; the exit code is still 1.
TEST_F(GatecallerTest, BadCommandLinesStartNothing) {
    struct tCase {
        std::vector<std::string> arguments;
        std::string folder;
        const char* said;
    };
    const char* const kShort = "too short";
    const tCase cases[] = {
        {{"0123456789ab"}, "", kShort},           // shorter than 13 characters
        {{"0123456789abcNick"}, "", kShort},      // no blank after the argument
        {{"0123456789abcNick \"/"}, "", kShort},  // no room for a folder
        {{"0123456789abc \"ab"}, "", kShort},
        {{"0123456789abcNick \"" + root_ + "/nowhere/\""}, "", "is not an existing folder"},
        {{"0123456789abcNick \"" + client_dir_ + "/ZRK-Client.exe/\""}, "", "is not an existing folder"},
        {{"0123456789abcNick \"" + server_dir_ + "/\""}, "", "cannot start"},  // no client there
        {{"0123456789abcNick \"" + root_ + "/plain/\""}, "", "cannot start"},  // a client that cannot run
        {{}, client_dir_, "cannot start"},                                     // no server there
        {{}, root_ + "/plain", "cannot start"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? c.folder : c.arguments[0]);
        tProgram_run run = RunProgram(kGatecaller, c.arguments, "", c.folder.empty() ? root_ : c.folder);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind("gatecaller: ", 0), 0u);
    }
    // A good start afterwards is the only record: nothing before it ran.
    EXPECT_EQ(RunProgram(kGatecaller, {}, "", server_dir_).code, 1);
    ASSERT_TRUE(WaitForFile(server_record_));
    EXPECT_FALSE(fs::exists(client_record_));
}

}  // namespace
