// The child's part of a test that plays the whole game in a child process:
// the host started, memory plenty, the game played from its entry. The
// observers the test installed before the call write its result and end
// the child; a game that ends first exits 123 (122: no host).
#pragma once

#include <cstdlib>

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
