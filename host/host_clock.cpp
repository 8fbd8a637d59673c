// The performance counter, sleeping and milliseconds since start-up.
#include "host/host.h"
#include "host/host_internal.h"

namespace {

uint64_t gSdl_start_counter;

}  // namespace

void HostClockStart() {
    if (gHost_backend == eHost_backend_sdl) gSdl_start_counter = HostSdlCounter();
}

// ---------------------------------------------------------------- clock

int HostQueryPerformanceFrequency(uint64_t* frequency) {
    HostEnsureInit();
    uint64_t value = HostIsNull() ? 1000000 : HostSdlFrequency();
    if (frequency) *frequency = value;
    return value != 0;
}

int HostQueryPerformanceCounter(uint64_t* counter) {
    HostEnsureInit();
    uint64_t value;
    if (HostIsNull()) {
        value = HostNullReadUs();
        HostScriptPump();
    } else {
        value = HostSdlCounter();
    }
    if (counter) *counter = value;
    return 1;
}

void HostSleep(uint32_t milliseconds) {
    HostEnsureInit();
    if (HostIsNull())
        HostNullAdvanceUs(static_cast<uint64_t>(milliseconds) * 1000);
    else
        HostSdlSleep(milliseconds);
}

uint32_t HostTimeMs() {
    HostEnsureInit();
    if (HostIsNull()) {
        uint64_t now = HostNullReadUs();
        HostScriptPump();
        return static_cast<uint32_t>(now / 1000);
    }
    uint64_t frequency = HostSdlFrequency();
    if (!frequency) return 0;
    uint64_t elapsed = HostSdlCounter() - gSdl_start_counter;
    return static_cast<uint32_t>(elapsed / frequency * 1000 + elapsed % frequency * 1000 / frequency);
}
