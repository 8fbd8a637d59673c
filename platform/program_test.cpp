// The ruckstorm program run whole under the null host.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/test_folder.h"

namespace fs = std::filesystem;

namespace {

const char kProgram[] = RUCKSTORM_BUILD_DIR "/ruckstorm";

std::string ReadFile(const std::string& path) {
    std::string bytes = ReadWholeFile(path);
    return bytes == "<missing>" ? "" : bytes;
}

// Starts the program in folder with the given environment additions;
// stdout and stderr go to output.
// folder_fd, when not -1, stands for the folder (one too deep to name).
pid_t Start(const std::string& folder, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment, const std::string& output, int folder_fd = -1) {
    pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    if (folder_fd >= 0 ? fchdir(folder_fd) != 0 : chdir(folder.c_str()) != 0) {
        _exit(120);
    }
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    setenv("RUCKSTORM_HOST", "null", 1);
    unsetenv("RUCKSTORM_LOG");
    unsetenv("RUCKSTORM_INPUT_SCRIPT");
    for (const auto& [name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kProgram));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(kProgram, argv.data());
    _exit(121);
}

// The exit code, or -1 after a timeout (the process is then killed), or
// 1000 + the signal that ended it.
int Wait(pid_t pid, int seconds = 30) {
    for (int i = 0; i < seconds * 100; i++) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) {
                return WEXITSTATUS(status);
            }
            return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

int RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment, const std::string& output, int seconds = 30) {
    return Wait(Start(folder, arguments, environment, output), seconds);
}

// Whether the process holds the single-instance lock file open.
bool HoldsInstanceLock(pid_t pid) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.find("ruckstorm-") != std::string::npos && target.find(".lock") != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool WaitForInstanceLock(pid_t pid) {
    for (int i = 0; i < 2000; i++) {
        if (HoldsInstanceLock(pid)) {
            // The program goes on into its message loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(ProgramRun, CloseRequestEndsThroughTheOrderlyQuit) {
    TempFolder folder("ruckstorm_run");
    std::error_code ignored;
    if (fs::is_directory(RUCKSTORM_BUILD_DIR "/game")) {
        fs::copy(RUCKSTORM_BUILD_DIR "/game", folder.path(), fs::copy_options::recursive, ignored);
    }
    std::string script = folder.Write("close.script", "at 300 close\n");
    std::string log = folder.path() + "/run.log";
    std::string output = folder.path() + "/run.out";
    int code = RunProgram(folder.path(), {"-nocutscenes"}, {{"RUCKSTORM_INPUT_SCRIPT", script}, {"RUCKSTORM_LOG", log}},
                          output);
    EXPECT_EQ(code, 0) << ReadFile(output);
    std::string text = ReadFile(log);
    size_t quit = text.find("QuitGame()");
    size_t shutdown = text.find("PDShutdownSystem()");
    ASSERT_NE(quit, std::string::npos) << text;
    ASSERT_NE(shutdown, std::string::npos) << text;
    EXPECT_LT(quit, shutdown);
    EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
}

TEST(ProgramRun, QuitInAnEmptyFolderEndsWithZero) {
    TempFolder folder("ruckstorm_run");
    std::string script = folder.Write("quit.script", "at 50 quit\n");
    std::string output = folder.path() + "/run.out";
    EXPECT_EQ(RunProgram(folder.path(), {}, {{"RUCKSTORM_INPUT_SCRIPT", script}}, output), 0) << ReadFile(output);
}

TEST(ProgramRun, SecondInstanceEndsWith703AndTheFirstRunsOn) {
    TempFolder folder("ruckstorm_run");
    std::string log = folder.path() + "/first.log";
    // Without a script the first runs until it is asked to quit.
    pid_t first = Start(folder.path(), {}, {{"RUCKSTORM_LOG", log}}, folder.path() + "/first.out");
    ASSERT_TRUE(WaitForInstanceLock(first)) << ReadFile(folder.path() + "/first.out");

    std::string script = folder.Write("close.script", "at 200 close\n");
    int second =
        RunProgram(folder.path(), {"-d3d"}, {{"RUCKSTORM_INPUT_SCRIPT", script}}, folder.path() + "/second.out");
    EXPECT_EQ(second, 703 & 0xFF) << ReadFile(folder.path() + "/second.out");
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);

    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), 0) << ReadFile(folder.path() + "/first.out");
    EXPECT_NE(ReadFile(log).find("QuitGame()"), std::string::npos) << ReadFile(log);

    // With the first gone, the folder is free again.
    EXPECT_EQ(RunProgram(folder.path(), {}, {{"RUCKSTORM_INPUT_SCRIPT", script}}, folder.path() + "/third.out"), 0);
}

// Deeper than the system's path limit, two folders still hold a lock each.
TEST(ProgramRun, InstancesInTwoDeepFoldersRunSideBySide) {
    TempFolder folder("ruckstorm_run");
    fs::create_directories(folder.Path("a"));
    fs::create_directories(folder.Path("b"));
    int deep_a = MakeDeepFolder(folder.Path("a"), 24);
    int deep_b = MakeDeepFolder(folder.Path("b"), 24);
    ASSERT_GE(deep_a, 0);
    ASSERT_GE(deep_b, 0);
    pid_t first = Start("", {}, {}, folder.Path("first.out"), deep_a);
    ASSERT_TRUE(WaitForInstanceLock(first)) << ReadFile(folder.Path("first.out"));
    std::string script = folder.Write("quit.script", "at 50 quit\n");
    EXPECT_EQ(Wait(Start("", {}, {{"RUCKSTORM_INPUT_SCRIPT", script}}, folder.Path("second.out"), deep_b)), 0)
        << ReadFile(folder.Path("second.out"));
    EXPECT_EQ(Wait(Start("", {}, {{"RUCKSTORM_INPUT_SCRIPT", script}}, folder.Path("third.out"), deep_a)), 703 & 0xFF)
        << ReadFile(folder.Path("third.out"));
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), 0) << ReadFile(folder.Path("first.out"));
    close(deep_a);
    close(deep_b);
    EXPECT_EQ(std::system(("rm -rf '" + folder.path() + "/a' '" + folder.path() + "/b'").c_str()), 0);
}

TEST(ProgramRun, QuitSignalsEndThroughTheOrderlyQuit) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        TempFolder folder("ruckstorm_run");
        std::string log = folder.path() + "/run.log";
        std::string output = folder.path() + "/run.out";
        pid_t pid = Start(folder.path(), {}, {{"RUCKSTORM_LOG", log}}, output);
        ASSERT_TRUE(WaitForInstanceLock(pid));
        kill(pid, signal_number);
        EXPECT_EQ(Wait(pid), 0) << ReadFile(output);
        std::string text = ReadFile(log);
        size_t quit = text.find("QuitGame()");
        ASSERT_NE(quit, std::string::npos) << text;
        EXPECT_LT(quit, text.find("PDShutdownSystem()")) << text;
        EXPECT_EQ(text.find("SIGNAL RECEIVED"), std::string::npos) << text;
    }
}

TEST(ProgramRun, FaultSignalEndsWith700) {
    TempFolder folder("ruckstorm_run");
    std::string output = folder.path() + "/run.out";
    pid_t pid = Start(folder.path(), {}, {}, output);
    ASSERT_TRUE(WaitForInstanceLock(pid));
    kill(pid, SIGSEGV);
    EXPECT_EQ(Wait(pid), 700 & 0xFF);
    EXPECT_NE(ReadFile(output).find("*** SIGNAL RECEIVED: SIGSEGV"), std::string::npos) << ReadFile(output);
}

// A FIFO named as the log or the input script would block the program: both
// are refused with a message and the program runs on.
TEST(ProgramRun, SpecialFilesAsLogOrScriptAreRefused) {
    TempFolder folder("ruckstorm_run");
    std::string fifo = folder.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string script = folder.Write("quit.script", "at 50 quit\n");
    std::string output = folder.path() + "/run.out";
    EXPECT_EQ(RunProgram(folder.path(), {}, {{"RUCKSTORM_INPUT_SCRIPT", script}, {"RUCKSTORM_LOG", fifo}}, output, 10),
              0)
        << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("not a regular file"), std::string::npos) << ReadFile(output);
    pid_t pid = Start(folder.path(), {}, {{"RUCKSTORM_INPUT_SCRIPT", fifo}}, output);
    int code = Wait(pid, 10);
    EXPECT_NE(code, -1) << "blocked on the FIFO";
    EXPECT_NE(ReadFile(output).find("not a regular file"), std::string::npos) << ReadFile(output);
}

}  // namespace
