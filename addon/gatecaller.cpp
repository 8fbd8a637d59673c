// gatecaller: starts the online add-on's client ZRK-Client.exe from the
// folder its command line names, with the one argument the line carries, or,
// given an empty command line, the add-on's server ZRK-Server.exe from the
// current folder. It does not wait for the program and always ends with exit
// code 1.
//
// The command line is the program's arguments joined by single blanks, read
// by character positions in its Windows form: the first 13 characters are
// skipped unread, the client's argument runs from there to the next blank,
// the character after that blank (an opening quote) is skipped, and the
// folder runs up to the last two characters (its closing separator and
// quote), as in
//     zrk-launch://Nick "/games/ZRK Online/"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"

namespace {

const size_t kPrefix_length = 13;
const char* const kClient_name = "ZRK-Client.exe";
const char* const kServer_name = "ZRK-Server.exe";
const int kExit_code = 1;

struct tClient_start {
    std::string argument;
    std::string folder;
};

// Cuts the command line; false when it is too short for the positions.
bool CutCommandLine(const std::string& line, tClient_start* start) {
    if (line.size() < kPrefix_length) return false;
    size_t blank = line.find(' ', kPrefix_length);
    if (blank == std::string::npos) return false;
    size_t folder_start = blank + 2;
    size_t folder_end = line.size() - 2;
    if (folder_end <= folder_start) return false;
    start->argument = line.substr(kPrefix_length, blank - kPrefix_length);
    start->folder = line.substr(folder_start, folder_end - folder_start);
    return true;
}

void Start(const std::string& folder, const char* name, const char* const* arguments, size_t argument_count) {
    int attributes = HostGetFileAttributes(folder.c_str());
    if (attributes == kHost_attr_invalid || !(attributes & kHost_attr_directory)) {
        fprintf(stderr, "gatecaller: \"%s\" is not an existing folder; nothing was started\n", folder.c_str());
        return;
    }
    const std::string program = folder + "\\" + name;
    if (!HostStartProgramIn(program.c_str(), arguments, argument_count, folder.c_str())) {
        fprintf(stderr, "gatecaller: cannot start \"%s\": %s\n", program.c_str(), strerror(errno));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; i++) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    if (line.empty()) {
        char folder[4096];
        if (!HostGetCurrentDirectory(folder, sizeof folder)) {
            fprintf(stderr, "gatecaller: the current folder cannot be named; nothing was started\n");
            return kExit_code;
        }
        Start(folder, kServer_name, nullptr, 0);
        return kExit_code;
    }
    tClient_start client;
    if (!CutCommandLine(line, &client)) {
        fprintf(stderr,
                "gatecaller: the command line is too short: 13 characters, the argument, a blank, then the folder "
                "in quotes with its closing separator, are expected; nothing was started\n");
        return kExit_code;
    }
    const char* arguments[] = {client.argument.c_str()};
    Start(client.folder, kClient_name, arguments, 1);
    return kExit_code;
}
