// Kit diagnostics: warnings and failures go to a replaceable handler.
#ifndef KIT_DIAG_H
#define KIT_DIAG_H

#include "kit/kit_types.h"

struct br_diaghandler {
    const char* identifier;
    void (*warning)(const char* message);
    void (*failure)(const char* message);
};

// Installs a handler (null: the default) and returns the previous one.
// The default handler writes warnings and failures to stderr; a failure
// then ends the process with exit code 10.
const br_diaghandler* BrDiagHandlerSet(const br_diaghandler* handler);
const br_diaghandler* BrDiagHandlerGet(void);

// printf-style. Messages are cut to 511 characters. A warning always
// returns; a failure returns only when the handler returns.
void BrWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void BrFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A failure naming its source position: "file:line: message".
void BrFatal(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

#endif
