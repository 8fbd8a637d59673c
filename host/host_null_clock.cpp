// The null backend's virtual clock: one count per microsecond.
#include "host/host_internal.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Counter reads in a row that leave the clock standing.
const int kReads_per_step = 1000;
const uint64_t kRead_step_us = 1000;
const uint64_t kDefault_frame_ms = 40;

uint64_t gNow_us;
int gStanding_reads;
int gFrame_step_known;
uint64_t gFrame_step_us;
std::string gFrame_step_text;

// RUCKSTORM_PACE (anything but 0): the clock never runs ahead of the wall
// clock, so that processes which talk to each other keep roughly in step.
void PaceToWallClock() {
    static int pace = -1;
    static uint64_t first_us;
    static std::chrono::steady_clock::time_point first;
    if (pace < 0) {
        const char* text = getenv("RUCKSTORM_PACE");
        pace = text != nullptr && text[0] != '\0' && std::strcmp(text, "0") != 0;
        first_us = gNow_us;
        first = std::chrono::steady_clock::now();
    }
    if (!pace || gNow_us < first_us) return;
    auto real = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - first);
    uint64_t ahead = gNow_us - first_us;
    if (ahead > (uint64_t)real.count()) usleep((useconds_t)(ahead - (uint64_t)real.count()));
}

}  // namespace

uint64_t HostNullNowUs() { return gNow_us; }

void HostNullAdvanceUs(uint64_t microseconds) {
    // A zero step (Sleep(0), a zero frame step) is no advance: a wait that
    // mixes it with reads must still end.
    if (microseconds == 0) return;
    gNow_us += microseconds;
    gStanding_reads = 0;
    PaceToWallClock();
}

void HostNullAdvanceTo(uint64_t microseconds) {
    if (microseconds > gNow_us) {
        gNow_us = microseconds;
        gStanding_reads = 0;
    }
}

uint64_t HostNullReadUs() {
    // A busy wait on the clock always ends.
    if (++gStanding_reads >= kReads_per_step) {
        gNow_us += kRead_step_us;
        gStanding_reads = 0;
    }
    return gNow_us;
}

void HostNullCountIdleRead() { HostNullReadUs(); }

uint64_t HostNullFrameStepUs() {
    // Read again only when the setting changes.
    const char* text = getenv("RUCKSTORM_FRAME_MS");
    std::string now = text ? text : "";
    if (gFrame_step_known && now == gFrame_step_text) return gFrame_step_us;
    gFrame_step_known = 1;
    gFrame_step_text = now;
    gFrame_step_us = kDefault_frame_ms * 1000;
    if (!now.empty()) {
        char* end = nullptr;
        errno = 0;
        unsigned long long ms = strtoull(now.c_str(), &end, 10);
        if (*end == '\0' && isdigit(static_cast<unsigned char>(now[0])) && errno == 0 && ms <= 3600000)
            gFrame_step_us = ms * 1000;
        else
            fprintf(stderr, "host: RUCKSTORM_FRAME_MS \"%s\" is not a number of milliseconds; using %llu\n",
                    now.c_str(), static_cast<unsigned long long>(kDefault_frame_ms));
    }
    return gFrame_step_us;
}
