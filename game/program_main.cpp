// The program: installs the game's hooks, builds the command-line text from
// the arguments and enters the platform's entry.
#include <cstdio>
#include <string>
#include <vector>

#include "game/game_hooks.h"
#include "host/host.h"
#include "platform/win32_main.h"

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; i++) {
        if (!line.empty()) {
            line += ' ';
        }
        line += argv[i];
    }
    std::vector<char> command_line(line.begin(), line.end());
    command_line.push_back('\0');
    if (!HostInit()) {
        std::fprintf(stderr, "ruckstorm: the machine layer could not start\n");
        return 1;
    }
    HostInstallSignalHandler(PDSignalHandler, kExit_fatal_error);
    InstallGameHooks();
    return WinMain(nullptr, nullptr, command_line.data(), 1);
}
