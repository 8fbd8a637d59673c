// The null backend: the window is state in memory, input comes from the
// script and time from the virtual clock.
#include "host/host_backend.h"
#include "host/host_internal.h"

namespace {

// Runs the host without a screen or input devices: calls that would touch them do nothing or
// change state in memory. Time is the virtual clock, moved by presenting, sleeping, waiting and
// repeated reads. Reading the keyboard, the cursor or the counter also pumps the script, so
// scripted input arrives as the program polls.
int NullStart() { return 1; }

void NullNothing() {}

int NullCreateWindow(const char*, int, int) {
    if (!gHost_window.exists) {
        // The new window gets the focus.
        gHost_window.foreground = 1;
        HostQueueEvent(eHost_event_focus_gained, 0, 0, 0, 0);
    }
    return 1;
}

void NullSetWindowRect(int, int, int, int) {}

// Writes nothing, so the caller's values stay as they were.
void NullGetScreenSize(int*, int*) {}

void NullShowCursor(int) {}

int NullMessageBox(const char*, const char*, int) { return 0; }

void NullPresent(const uint16_t*, int, int, int, int) { HostNullAdvanceUs(HostNullFrameStepUs()); }

int NullWaitEvent() {
    // Nothing can happen until the next scripted event: go there.
    uint64_t next;
    // With no scripted event left there is nothing to wait for, and 0 tells the caller so.
    if (!HostScriptNextTime(&next)) return 0;
    HostNullAdvanceTo(next);
    return 1;
}

void NullReadKeyboard(unsigned char state[256]) {
    // Counted as a clock read, so a loop that just polls the keyboard still moves time forward and
    // reaches the next scripted event.
    HostNullCountIdleRead();
    HostScriptPump();
    for (int i = 0; i < 256; i++) {
        // A key pressed and released between two reads is still reported down once, and marked as
        // a tap because it is no longer held. The pending press is cleared last, so the next read
        // shows the key up.
        state[i] = gHost_key_state[i] | gHost_key_pressed_unread[i];
        gHost_key_taps[i] = gHost_key_state[i] ? 0 : gHost_key_pressed_unread[i];
        gHost_key_pressed_unread[i] = 0;
    }
}

// The script moves the cursor.
void NullReadCursor() {
    HostNullCountIdleRead();
    HostScriptPump();
}

void NullCaptureMouse(int) {}

uint64_t NullCounterFrequency() { return 1000000; }

uint64_t NullCounter() {
    uint64_t now = HostNullReadUs();
    HostScriptPump();
    return now;
}

// Widened before multiplying, as 5000000 ms is already more microseconds than 32 bits hold.
void NullSleep(uint32_t milliseconds) { HostNullAdvanceUs(static_cast<uint64_t>(milliseconds) * 1000); }

// The cast wraps after about 49.7 days of virtual time.
uint32_t NullTimeMs() { return static_cast<uint32_t>(NullCounter() / 1000); }

// 2000-01-01 00:00:00 UTC when the virtual clock starts.
int64_t NullCalendarSeconds() { return 946684800 + static_cast<int64_t>(NullCounter() / 1000000); }

}  // namespace

// Sockets are real UDP here too, so datagrams do not follow the virtual clock.
const tHost_backend kHost_null = {
    .name = "null",
    .start = NullStart,
    .stop = NullNothing,
    .create_window = NullCreateWindow,
    .destroy_window = NullNothing,
    .set_window_rect = NullSetWindowRect,
    .get_screen_size = NullGetScreenSize,
    .show_cursor = NullShowCursor,
    .message_box = NullMessageBox,
    .present = NullPresent,
    .pump_events = HostScriptPump,
    .pump_script = HostScriptPump,
    .wait_event = NullWaitEvent,
    .idle_read = HostNullCountIdleRead,
    .read_keyboard = NullReadKeyboard,
    .read_cursor = NullReadCursor,
    .capture_mouse = NullCaptureMouse,
    .counter_frequency = NullCounterFrequency,
    .counter = NullCounter,
    .sleep = NullSleep,
    .time_ms = NullTimeMs,
    .calendar_seconds = NullCalendarSeconds,
    .joystick = &kHost_joystick_null,
    .audio = &kHost_audio_null,
    .net = &kHost_net_udp,
};
