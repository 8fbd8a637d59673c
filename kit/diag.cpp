// Kit diagnostics.
#include "kit/diag.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

void DefaultWarning(const char* message) { std::fprintf(stderr, "Warning: %s\n", message); }

void DefaultFailure(const char* message) {
    std::fprintf(stderr, "Failure: %s\n", message);
    std::exit(10);
}

const br_diaghandler kDefaultHandler = {"Standard diagnostics", DefaultWarning, DefaultFailure};
// Never null, so callers test only the entries. The handler is used in place and must outlive its
// installation.
const br_diaghandler* gHandler = &kDefaultHandler;

// Includes the terminating zero, which leaves 511 characters of text.
const br_size_t kMessageSize = 512;

}  // namespace

const br_diaghandler* BrDiagHandlerSet(const br_diaghandler* handler) {
    const br_diaghandler* old = gHandler;
    gHandler = handler ? handler : &kDefaultHandler;
    return old;
}

const br_diaghandler* BrDiagHandlerGet(void) { return gHandler; }

void BrWarning(const char* format, ...) {
    char text[kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (gHandler->warning) gHandler->warning(text);
}

// Returns to the caller if the handler does, or if it has no failure entry.
void BrFailure(const char* format, ...) {
    char text[kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (gHandler->failure) gHandler->failure(text);
}

void BrFatal(const char* file, int line, const char* format, ...) {
    char text[kMessageSize];
    // The file name is cut to 200 characters, so the prefix is at most 200 + 1 + 11 + 2 = 214
    // long. It always fits, and the size left for the message stays positive.
    int n = std::snprintf(text, sizeof text, "%.200s:%d: ", file ? file : "?", line);
    if (n < 0) n = 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + n, sizeof text - (br_size_t)n, format, args);
    va_end(args);
    if (gHandler->failure) gHandler->failure(text);
}
