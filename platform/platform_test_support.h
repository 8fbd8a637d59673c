// Shared helpers of the platform tests: the exit hook and a clean state.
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
