// Test helper: the sanitizer options of a program a test runs whole. The
// test programs themselves run without leak detection (their fatal-error
// cases end readers part way, leaving what a process exit frees); a whole
// program must free what it took, so its run checks for leaks.
#ifndef HOST_TEST_CHILD_H
#define HOST_TEST_CHILD_H

#include <cstdlib>
#include <string>

// ASAN_OPTIONS for a whole program: the test run's own, leak detection on
// (a later option wins).
inline std::string WholeProgramSanitizerOptions() {
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string text = options != nullptr ? options : "";
    return text.empty() ? "detect_leaks=1" : text + ":detect_leaks=1";
}

#endif
