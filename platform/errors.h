// Numbered fatal errors and the diagnostic log.
#ifndef PLATFORM_ERRORS_H
#define PLATFORM_ERRORS_H

#include <cstddef>

#include "kit/maths.h"

#include <type_traits>

#include "platform/error_messages.h"

enum { kFatal_message_size = 1024, kNon_fatal_message_size = 512 };

// The arguments of a message: its texts and its integers, counted.
struct tError_arguments {
    const char* const* texts;
    int text_count;
    const int* numbers;
    int number_count;
};

// Builds message error_number into buffer (always terminated): each '%'
// takes the next text, each '@' the next integer; a placeholder without an
// argument, and each '@' when texts_only is set, stays as it is written.
// Returns the length of the text.
size_t ComposeErrorMessage(char* buffer, size_t size, int error_number, int texts_only,
                           const tError_arguments& arguments);

// Composes the message and ends the program with exit code 700. For a
// number known only when the program runs; FatalError checks its calls.
[[noreturn]] void FatalErrorWithArguments(int error_number, const tError_arguments& arguments);
void NonFatalErrorWithArguments(int error_number, const tError_arguments& arguments);

// The number of '%' (or '@') placeholders in message error_number; -1 for a
// number the table does not hold.
constexpr int ErrorPlaceholderCount(int error_number, char placeholder) {
    const char* text = ErrorMessageText(error_number);
    if (text == nullptr) {
        return -1;
    }
    int count = 0;
    for (; *text != '\0'; text++) {
        count += *text == placeholder ? 1 : 0;
    }
    return count;
}

template <typename T>
constexpr bool kIs_error_text = std::is_convertible_v<T, const char*>;
template <typename T>
constexpr bool kIs_error_integer = std::is_integral_v<T> || std::is_enum_v<T>;

// Whether arguments of types Args fit message error_number: as many texts
// as it has '%', then (unless texts_only) as many integers as it has '@'.
template <typename... Args>
constexpr bool ErrorArgumentsFit(int error_number, bool texts_only) {
    int texts = ErrorPlaceholderCount(error_number, '%');
    int numbers = texts_only ? 0 : ErrorPlaceholderCount(error_number, '@');
    if (texts < 0 || static_cast<int>(sizeof...(Args)) != texts + numbers) {
        return false;
    }
    bool is_text[] = {kIs_error_text<Args>..., false};
    bool is_integer[] = {kIs_error_integer<Args>..., false};
    for (int i = 0; i < texts + numbers; i++) {
        if (i < texts ? !is_text[i] : !is_integer[i]) {
            return false;
        }
    }
    return true;
}

// Not constexpr on purpose: reaching it while a call is compiled stops
// the build at the call whose arguments do not fit its message.
void ErrorArgumentsDoNotFitTheMessage();

// A message number checked, when the call is compiled, against the
// arguments that go with it.
template <bool kTexts_only, typename... Args>
struct tChecked_error_number {
    int value;
    consteval tChecked_error_number(int error_number) : value(error_number) {
        if (!ErrorArgumentsFit<Args...>(error_number, kTexts_only)) {
            ErrorArgumentsDoNotFitTheMessage();
        }
    }
};

template <typename... Args>
using tFatal_error_number = tChecked_error_number<false, std::type_identity_t<Args>...>;
template <typename... Args>
using tNon_fatal_error_number = tChecked_error_number<true, std::type_identity_t<Args>...>;

namespace error_detail {

// The arguments of a call, texts and integers apart, in their order.
template <int kCount>
struct tArgument_store {
    const char* texts[kCount + 1];
    int numbers[kCount + 1];
    int text_count = 0;
    int number_count = 0;

    template <typename T>
    void Add(const T& argument) {
        if constexpr (kIs_error_text<T>) {
            texts[text_count++] = argument;
        } else {
            numbers[number_count++] = static_cast<int>(argument);
        }
    }
    tError_arguments View() const { return {texts, text_count, numbers, number_count}; }
};

template <typename... Args>
tArgument_store<sizeof...(Args)> Store(const Args&... args) {
    tArgument_store<sizeof...(Args)> store;
    (store.Add(args), ...);
    return store;
}

}  // namespace error_detail

// Composes message number (text arguments first, then integer arguments,
// as its placeholders ask) and ends the program with exit code 700. A call
// whose arguments do not fit the message does not compile.
template <typename... Args>
[[noreturn]] void FatalError(std::type_identity_t<tFatal_error_number<Args...>> error_number, Args... args) {
    FatalErrorWithArguments(error_number.value, error_detail::Store(args...).View());
}

// As FatalError, but returns; '@' placeholders stay as they are.
template <typename... Args>
void NonFatalError(std::type_identity_t<tNon_fatal_error_number<Args...>> error_number, Args... args) {
    NonFatalErrorWithArguments(error_number.value, error_detail::Store(args...).View());
}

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
