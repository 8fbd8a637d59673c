// The game played whole in a test program's own process, watched by the
// flow's observers: the test runs itself again alone, so that nothing the
// tests before it left in the game's globals is carried into the game.
#ifndef RUCKSTORM_E2E_WATCHED_GAME_TEST_SUPPORT_H
#define RUCKSTORM_E2E_WATCHED_GAME_TEST_SUPPORT_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "e2e/program_test_support.h"
#include "game/game_hooks.h"
#include "host/host.h"
#include "platform/win32_main.h"

// The key=value lines of a record a watched game wrote.
inline std::map<std::string, std::string> ReadRecord(const std::string& path) {
    std::map<std::string, std::string> values;
    std::istringstream in(ReadWholeFile(path));
    for (std::string line; std::getline(in, line);) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return values;
}

// Plays the game in this process on the copy in folder, headless, with the
// input script given (none: no script); the caller has set its observers.
// Never returns.
[[noreturn]] inline void PlayWatchedGame(const std::string& folder, const char* input_script) {
    if (chdir(folder.c_str()) != 0) {
        _exit(120);
    }
    setenv("RUCKSTORM_HOST", "null", 1);
    if (input_script != nullptr) {
        setenv("RUCKSTORM_INPUT_SCRIPT", input_script, 1);
    } else {
        unsetenv("RUCKSTORM_INPUT_SCRIPT");
    }
    unsetenv("RUCKSTORM_CAPTURE_DIR");
    HostSetExitHook(nullptr);
    if (!HostInit()) {
        _exit(121);
    }
    char command_line[] = "-nocutscenes";
    InstallGameHooks();
    WinMain(nullptr, nullptr, command_line, 1);
    _exit(122);
}

// Runs the test named (Suite.Name) alone in a new run of this test program,
// its output into output, with folder_variable naming the folder it plays
// on; with count_leaks the sanitizers count the whole run's leaks.
inline pid_t StartThisTestAlone(const char* test_name, const char* folder_variable, const std::string& folder,
                                const std::string& output, bool count_leaks) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv(folder_variable, folder.c_str(), 1);
        if (count_leaks) {
            setenv("ASAN_OPTIONS", WholeProgramSanitizerOptions().c_str(), 1);
        }
        std::string filter = std::string("--gtest_filter=") + test_name;
        execl("/proc/self/exe", "e2e_tests", filter.c_str(), static_cast<char*>(nullptr));
        _exit(123);
    }
    return pid;
}

#endif
