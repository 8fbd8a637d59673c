// The event queue both backends fill and the calls that take from it.
#include "host/host.h"
#include "host/host_backend.h"
#include "host/host_internal.h"

#include <deque>

namespace {

// First in, first out: HostQueueEvent adds at the back and HostTakeQueuedEvent takes from the
// front.
std::deque<tHost_event> gEvent_queue;

}  // namespace

// ---------------------------------------------------------------- events

void HostQueueEvent(tHost_event_kind kind, int code, int button, int x, int y) {
    tHost_event event;
    event.kind = kind;
    event.code = code;
    event.button = button;
    event.x = x;
    event.y = y;
    gEvent_queue.push_back(event);
}

void HostPumpEvents() { HostBackend().pump_events(); }

// The window state changes at once, while the event waits its turn, so gHost_window can be ahead
// of what the caller has taken.
void HostWindowEvent(tHost_event_kind kind) {
    switch (kind) {
    case eHost_event_focus_gained: gHost_window.foreground = 1; break;
    case eHost_event_focus_lost: gHost_window.foreground = 0; break;
    case eHost_event_minimised: gHost_window.minimised = 1; break;
    case eHost_event_restored: gHost_window.minimised = 0; break;
    default: break;
    }
    HostQueueEvent(kind, 0, 0, 0, 0);
}

// With a null event the front event is still removed, and 1 is returned.
int HostTakeQueuedEvent(tHost_event* event) {
    if (gEvent_queue.empty()) return 0;
    tHost_event taken = gEvent_queue.front();
    gEvent_queue.pop_front();
    if (event) *event = taken;
    return 1;
}

int HostQueuedEventCount() { return static_cast<int>(gEvent_queue.size()); }

void HostClearEventQueue() { gEvent_queue.clear(); }

namespace {

// A quit signal goes before anything queued.
int TakeEvent(tHost_event* event) {
    // The signal number travels in code; a quit from HostPostQuit carries 0 there.
    if (int signal_number = HostTakeQuitSignal()) {
        if (event) *event = tHost_event{eHost_event_quit, signal_number, 0, 0, 0};
        return 1;
    }
    return HostTakeQueuedEvent(event);
}

}  // namespace

// Pumping comes first, so that an event that has just arrived is returned by this call and
// idle_read runs only when there is nothing to take.
int HostPollEvent(tHost_event* event) {
    HostEnsureInit();
    HostPumpEvents();
    if (TakeEvent(event)) return 1;
    // A loop polling an empty queue is a busy wait too.
    HostBackend().idle_read();
    return 0;
}

int HostWaitEvent(tHost_event* event) {
    HostEnsureInit();
    // Waking up does not promise an event, so each round pumps and looks again. A zero from
    // wait_event ends the wait without one.
    for (;;) {
        HostPumpEvents();
        if (TakeEvent(event)) return 1;
        if (!HostBackend().wait_event()) return 0;
    }
}

void HostPostQuit() {
    HostEnsureInit();
    HostQueueEvent(eHost_event_quit, 0, 0, 0, 0);
}
