// Test helper: a built program run as a child process, its arguments given
// as they stand (no shell), its standard input from a text or a descriptor,
// its output and exit code kept.
#ifndef ADDON_TEST_PROGRAM_H
#define ADDON_TEST_PROGRAM_H

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct tProgram_run {
    int code = -1;  // the exit code; -1 when it ended by a signal (a run cut short)
    std::string out;
    std::string err;
};

typedef std::vector<std::pair<std::string, std::string>> tEnvironment;

// Starts program with arguments in folder ("" keeps the current one),
// variables set in its environment, input_fd as its standard input and out
// and err as its output. A run that hangs is ended after 30 seconds. The
// process id, or -1.
inline pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& folder, const tEnvironment& environment, int input_fd, FILE* out,
                          FILE* err) {
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    fflush(nullptr);
    pid_t child = fork();
    if (child != 0) return child;
    if (dup2(input_fd, 0) < 0 || dup2(fileno(out), 1) < 0 || dup2(fileno(err), 2) < 0) _exit(126);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    alarm(30);
    execv(argv[0], argv.data());
    _exit(127);
}

// Waits for a started program; its exit code, or -1.
inline int WaitForProgram(pid_t child) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadBack(FILE* file) {
    std::string text;
    rewind(file);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    fclose(file);
    return text;
}

// Runs program to its end with input as its standard input.
inline tProgram_run RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& input, const std::string& folder = "",
                               const tEnvironment& environment = {}) {
    tProgram_run run;
    FILE* in = tmpfile();
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    if (!in || !out || !err) return run;
    fwrite(input.data(), 1, input.size(), in);
    fflush(in);
    rewind(in);
    run.code = WaitForProgram(StartProgram(program, arguments, folder, environment, fileno(in), out, err));
    fclose(in);
    run.out = ReadBack(out);
    run.err = ReadBack(err);
    return run;
}

#endif
