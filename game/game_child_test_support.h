// The parent's part: this test program run again in a child in folder with
// the environment given (a null value unsets a variable), its wait status.
inline int RunThisProgramInChild(const std::string& folder,
                                 std::initializer_list<std::pair<const char*, const char*>> environment) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : environment) {
            if (value != nullptr) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
        if (chdir(folder.c_str()) != 0) {
            _exit(120);
        }
        char* argv[] = {const_cast<char*>("/proc/self/exe"), nullptr};
        execv("/proc/self/exe", argv);
        _exit(121);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The child's part of a test that plays the whole game in a child process:
// the host started, memory plenty, the game played from its entry. The
// observers the test installed before the call write its result and end
// the child; a game that ends first exits 123 (122: no host).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "game/game_hooks.h"
#include "host/host.h"
#include "platform/win32_main.h"

[[noreturn]] inline void PlayTheGameInThisChild() {
    if (!HostInit()) {
        std::_Exit(122);
    }
    tHost_memory_status plenty = {64000000, 1ull << 40, 0, 0};
    HostSetMemoryStatusOverride(&plenty);
    char command_line[] = "-nocutscenes";
    InstallGameHooks();
    WinMain(nullptr, nullptr, command_line, 1);
    std::_Exit(123);
}
