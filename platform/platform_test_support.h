// Shared helpers of the platform tests: the exit hook, fatal errors caught
// and a clean state.
#ifndef PLATFORM_PLATFORM_TEST_SUPPORT_H
#define PLATFORM_PLATFORM_TEST_SUPPORT_H

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"
#include "platform/win32_main.h"

// The exit code a call ended with through HostExit, or -1 when it returned.
inline int ExitCodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const tHost_exit_record& record) {
        return record.code;
    }
    return -1;
}

// Clears what a fatal exit leaves (its text, the pending flag, the exit code,
// the shutdown mark and the file last read) and installs the throwing exit
// hook, so that the next fatal exit is caught whole.
inline void ClearFatalError() {
    gFatal_error_text[0] = '\0';
    gFatal_error_pending = 0;
    gExit_code = 0;
    gShutdown_entered = 0;
    HostForgetFileRead();
    HostSetExitHook(HostThrowingExitHook);
}

// The text of the fatal error call ends with (its message, then the file
// lines), or "" when it returns or exits otherwise; the fatal state is
// cleared before and after.
inline std::string FatalText(const std::function<void()>& call) {
    ClearFatalError();
    std::string text = ExitCodeOf(call) == kExit_fatal_error ? gFatal_error_text : "";
    ClearFatalError();
    return text;
}

// The fatal error's message alone: the first line of FatalText.
inline std::string FatalMessage(const std::function<void()>& call) {
    std::string text = FatalText(call);
    return text.substr(0, text.find('\n'));
}

// Empties the host's event queue and script.
inline void DrainHostEvents() {
    HostLoadInputScript("");
    tHost_event event;
    while (HostPollEvent(&event)) {
    }
}

// Puts exactly the keys named in down (of those named in used) down in the
// host's keyboard state, as one keyboard read sees them.
inline bool HoldOnlyKeys(const std::vector<const char*>& used, const std::vector<const char*>& down) {
    std::string script;
    for (const char* name : used) {
        script += std::string("key up ") + name + "\n";
    }
    for (const char* name : down) {
        script += std::string("key down ") + name + "\n";
    }
    if (!HostLoadInputScript(script.c_str())) {
        return false;
    }
    unsigned char state[256];
    HostReadKeyboardState(state);
    return true;
}

// Puts the host and the platform globals in their start state, with the
// throwing exit hook installed.
inline void ResetPlatformForTest() {
    HostInit();
    HostNullResetForTests();
    HostSetExitHook(HostThrowingExitHook);
    PDResetForTests();
    DrainHostEvents();
}

inline void EndPlatformTest() {
    PDResetForTests();
    DrainHostEvents();
    HostSetExitHook(nullptr);
}

#endif
