// The performance counter, sleeping and milliseconds since start-up.
#include "host/host.h"
#include "host/host_backend.h"
#include "host/host_internal.h"

// ---------------------------------------------------------------- clock

int HostQueryPerformanceFrequency(uint64_t* frequency) {
    // Initialise first: until HostInit has run, HostBackend() is the null table, whichever backend
    // is chosen later.
    HostEnsureInit();
    uint64_t value = HostBackend().counter_frequency();
    // A null pointer is accepted; the result still tells whether the backend has a usable
    // frequency.
    if (frequency) *frequency = value;
    return value != 0;
}

int HostQueryPerformanceCounter(uint64_t* counter) {
    HostEnsureInit();
    uint64_t value = HostBackend().counter();
    // Unlike the frequency call, this one reports success whatever the value.
    if (counter) *counter = value;
    return 1;
}

void HostSleep(uint32_t milliseconds) {
    HostEnsureInit();
    HostBackend().sleep(milliseconds);
}

uint32_t HostTimeMs() {
    HostEnsureInit();
    return HostBackend().time_ms();
}

int64_t HostCalendarSeconds() {
    HostEnsureInit();
    return HostBackend().calendar_seconds();
}
