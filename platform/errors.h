// Numbered fatal errors and the diagnostic log.
#ifndef PLATFORM_ERRORS_H
#define PLATFORM_ERRORS_H

#include <cstdarg>
#include <cstddef>

#include "kit/maths.h"

enum {
    kError_message_count = 184,  // numbers 0..183
    kPhysics_error_base = 1000,  // 1000 and up: "Physics Error: %"
    kFatal_message_size = 1024,
    kNon_fatal_message_size = 512
};

// The message texts: '%' takes the next text argument, '@' the next integer.
extern const char* const gError_messages[kError_message_count];

// The text of a message number ("Physics Error: %" from 1000 up); null for
// a number the table does not hold.
const char* ErrorMessageText(int error_number);

// Composes message number (text arguments first, then integer arguments,
// as its placeholders ask) and ends the program with exit code 700.
[[noreturn]] void FatalError(int error_number, ...);
void NonFatalError(int error_number, ...);

// Builds a message by the rules of FatalError into buffer (always
// terminated). With texts_only set, '@' placeholders stay as they are.
// Returns the length of the text.
size_t ComposeErrorMessage(char* buffer, size_t size, int error_number, int texts_only, va_list args);

// Writes "*** ERROR..." and the message to the diagnostic log.
void PDLogErrorMessage(const char* message);

// Shows interface text number full screen for three seconds; returns 0.
int ShowTimedTextScreen(int text_number);

// The diagnostic log (silent unless RUCKSTORM_LOG names a file).
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLogProgress(int level, const char* text);
void OpenDiagnostics();
void CloseDiagnostics();
void DebugPrintVector(const br_vector3* vector);
void DebugPrintMatrix(const br_matrix34* matrix);
// Writes text and a line feed to the log and to stderr with plain write
// calls only (safe inside a signal handler; opens nothing).
void DebugWriteSignalSafe(const char* text);

#endif
