// Prints the hash pair of each cheat code read from the input, one code a
// line (letters and digits), as rows of the cheat table take them.
#include <cstdio>
#include <cstring>

#include "commands/cheat_codes.h"

int main() {
    char line[256];
    int status = 0;
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0') {
            continue;
        }
        uint32_t pair[2];
        if (!CheatWordHash(line, pair)) {
            std::fprintf(stderr, "cheathash: a code holds only letters A to Z and digits: %s\n", line);
            status = 1;
            continue;
        }
        std::printf("    {0x%08xu, 0x%08xu},\n", pair[0], pair[1]);
    }
    return status;
}
