// Numbered fatal errors and the diagnostic log.
#include "platform/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "platform/game_hooks.h"
#include "platform/shared_records.h"
#include "platform/win32_main.h"

namespace {

// The log: a file named by RUCKSTORM_LOG, opened on first use.
int gLog_looked_up = 0;

// Reads the environment once, then answers from the host's state. The flag is set before the open,
// so a file that cannot be opened is not tried again for each line; CloseDiagnostics clears it.
bool LogOpen() {
    if (!gLog_looked_up) {
        gLog_looked_up = 1;
        const char* name = std::getenv("RUCKSTORM_LOG");
        if (name != nullptr && name[0] != '\0') {
            HostLogOpen(name);
        }
    }
    return HostLogIsOpen() != 0;
}

void LogLine(const char* text) {
    if (!LogOpen()) {
        return;
    }
    size_t length = std::strlen(text);
    HostLogWrite(text, length);
    // The length test comes first because an empty text has no last character to look at; it is
    // logged as a blank line.
    if (length == 0 || text[length - 1] != '\n') {
        HostLogWrite("\n", 1);
    }
}

// Appends text to the buffer, keeping room for the terminator.
void Append(char* buffer, size_t size, size_t* used, const char* text, size_t length) {
    // One byte is kept for the terminator: with size 8 and 7 used nothing more fits. Returning
    // here also keeps the subtraction below from wrapping.
    if (*used + 1 >= size) {
        return;
    }
    size_t room = size - 1 - *used;
    if (length > room) {
        length = room;
    }
    std::memcpy(buffer + *used, text, length);
    *used += length;
    buffer[*used] = '\0';
}

}  // namespace

// Walks the message once and copies arguments straight to the buffer, so a '%' or '@' inside an
// argument is not taken for a placeholder. Texts and integers have separate counters, which lets
// the two kinds mix freely in a message.
size_t ComposeErrorMessage(char* buffer, size_t size, int error_number, int texts_only,
                           const tError_arguments& arguments) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    buffer[0] = '\0';
    const char* text = ErrorMessageText(error_number);
    if (text == nullptr) {
        // Not a number of the table: say so without taking any argument.
        int length = std::snprintf(buffer, size, "Unknown error number %d", error_number);
        return length < 0 ? 0 : std::strlen(buffer);
    }
    int text_count = arguments.texts != nullptr ? arguments.text_count : 0;
    // A count of 0 sends each '@' to the last branch, which copies it unchanged.
    int number_count = arguments.numbers != nullptr && !texts_only ? arguments.number_count : 0;
    size_t used = 0;
    int next_text = 0;
    int next_number = 0;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == '%' && next_text < text_count) {
            const char* argument = arguments.texts[next_text++];
            if (argument == nullptr) {
                argument = "(null)";
            }
            // An argument ends at its first line break: "a.flc\rrest" adds only the five
            // characters "a.flc".
            Append(buffer, size, &used, argument, std::strcspn(argument, "\r\n"));
        } else if (*p == '@' && next_number < number_count) {
            // Holds the longest 32-bit integer, -2147483648: 11 characters and the terminator.
            char scratch[16];
            std::snprintf(scratch, sizeof(scratch), "%d", arguments.numbers[next_number++]);
            Append(buffer, size, &used, scratch, std::strlen(scratch));
        } else {
            Append(buffer, size, &used, p, 1);
        }
    }
    return used;
}

void FatalErrorWithArguments(int error_number, const tError_arguments& arguments) {
    char message[kFatal_message_size];
    ComposeErrorMessage(message, sizeof(message), error_number, 0, arguments);
    // Logged first, because the next call does not return.
    DebugPrintf("FATAL ERROR: %s", message);
    PDShowFatalErrorAndExit(message);
}

void NonFatalErrorWithArguments(int error_number, const tError_arguments& arguments) {
    char message[kNon_fatal_message_size];
    ComposeErrorMessage(message, sizeof(message), error_number, 1, arguments);
    PDLogErrorMessage(message);
}

void PDLogErrorMessage(const char* message) {
    DebugPrintf("*** ERROR...");
    DebugPrintf("%s", message != nullptr ? message : "");
}

int ShowTimedTextScreen(int text_number) {
    gGame_hooks.net_full_screen_message(text_number, 0);
    return 0;
}

void DebugPrintf(const char* format, ...) {
    if (!LogOpen() || format == nullptr) {
        return;
    }
    // The extra 64 bytes leave room for a prefix: "FATAL ERROR: " and a full 1023-character
    // message need 1037 bytes with the terminator. Longer lines are cut.
    char line[kFatal_message_size + 64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    LogLine(line);
}

void DebugLogProgress(int level, const char* text) { DebugPrintf("%d: %s", level, text != nullptr ? text : ""); }

void OpenDiagnostics() {}

void CloseDiagnostics() {
    HostLogClose();
    // The next log line looks up RUCKSTORM_LOG afresh.
    gLog_looked_up = 0;
}

void DebugPrintVector(const br_vector3* vector) {
    if (vector == nullptr) {
        return;
    }
    DebugPrintf("(%8.3f, %8.3f, %8.3f)", vector->v[0], vector->v[1], vector->v[2]);
}

void DebugPrintMatrix(const br_matrix34* matrix) {
    if (matrix == nullptr) {
        return;
    }
    for (int row = 0; row < 4; row++) {
        DebugPrintf("[%8.3f, %8.3f, %8.3f]", matrix->m[row][0], matrix->m[row][1], matrix->m[row][2]);
    }
}

// Bypasses LogLine, whose LogOpen may read the environment and open the file, neither of which
// belongs in a signal handler.
void DebugWriteSignalSafe(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') {
        length++;
    }
    HostLogWrite(text, length);
    HostLogWrite("\n", 1);
    HostErrorWrite(text, length);
    HostErrorWrite("\n", 1);
}
