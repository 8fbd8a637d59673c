// The host's start-up: picks the backend and loads the environment's script.
#include "host/host.h"
#include "host/host_audio_internal.h"
#include "host/host_backend.h"
#include "host/host_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds a backend even before HostInit has chosen one.
const tHost_backend* gHost_backend = &kHost_null;

namespace {

int gInitialised;
// Kept apart from gInitialised, which HostShutdown clears: a host started again does not load the
// script a second time.
int gEnvironment_script_loaded;

}  // namespace

// ---------------------------------------------------------------- start-up

void HostEnsureInit() {
    if (!gInitialised) HostInit();
}

// Returns 0 only when the environment's script fails to load; the host counts as started even
// then. An sdl backend that does not start is no failure, as null takes its place.
int HostInit() {
    if (gInitialised) return 1;
    // Set before the work, so a HostEnsureInit reached from within start-up returns at once
    // instead of starting over.
    gInitialised = 1;
    int ok = 1;
    const char* wanted = getenv("RUCKSTORM_HOST");
    int use_sdl;
    if (wanted && strcmp(wanted, "sdl") == 0) {
        use_sdl = 1;
    } else if (wanted && strcmp(wanted, "null") == 0) {
        use_sdl = 0;
    } else {
        // An empty variable counts as unset and gives no message. In both cases, and for an
        // unknown name, a non-empty display variable decides for sdl.
        if (wanted && *wanted) fprintf(stderr, "host: unknown RUCKSTORM_HOST \"%s\" (sdl or null)\n", wanted);
        const char* display = getenv("DISPLAY");
        const char* wayland = getenv("WAYLAND_DISPLAY");
        use_sdl = (display && *display) || (wayland && *wayland);
    }
    gHost_backend = &kHost_null;
    if (use_sdl) {
        if (kHost_sdl.start()) {
            gHost_backend = &kHost_sdl;
        } else {
            fprintf(stderr, "host: the sdl backend did not start; using null\n");
        }
    }
    if (!gEnvironment_script_loaded) {
        gEnvironment_script_loaded = 1;
        if (!HostScriptLoadFromEnvironment()) ok = 0;
    }
    return ok;
}

const char* HostBackendName() {
    HostEnsureInit();
    return HostBackend().name;
}

void HostShutdown() {
    if (!gInitialised) return;
    // Captures and audio are finished while the backend still runs; it stops after them.
    HostFramesFlushCaptures();
    HostAudioClose();
    HostBackend().stop();
    // A host started again hears none of the events the last one left.
    HostClearEventQueue();
    gHost_window.exists = 0;
    gHost_window.foreground = 0;
    gInitialised = 0;
}
// ---------------------------------------------------------------- tests

void HostNullResetForTests() {
    // Must come first: a start-up after HostScriptClear could load the environment's script into
    // the cleared state.
    HostEnsureInit();
    HostClearEventQueue();
    HostScriptClear();
    HostFramesReset();
    memset(gHost_key_state, 0, sizeof gHost_key_state);
    memset(gHost_key_pressed_unread, 0, sizeof gHost_key_pressed_unread);
    memset(gHost_key_taps, 0, sizeof gHost_key_taps);
    HostWindowReset();
    HostMachineReset();
    HostProcessReset();
    HostAudioClose();
    HostAudioNullKeepOutput(1);
}
