// Numbered fatal errors and the diagnostic log.
#ifndef PLATFORM_ERRORS_H
#define PLATFORM_ERRORS_H

// Composes message number (text arguments first, then integer arguments,
// as its placeholders ask) and ends the program with exit code 700.
[[noreturn]] void FatalError(int error_number, ...);
void NonFatalError(int error_number, ...);

// The diagnostic log (silent unless RUCKSTORM_LOG names a file).
void DebugPrintf(const char* format, ...);
void DebugLogProgress(int level, const char* text);
void OpenDiagnostics();
void CloseDiagnostics();

#endif
