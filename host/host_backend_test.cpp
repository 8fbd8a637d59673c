/*
 * Checks the null and sdl backend tables for missing entries, then the null backend at work. The
 * first test only compares pointers and calls nothing through the tables, so it needs neither a
 * display nor a sound device. The others begin with HostNullResetForTests, which makes the null
 * table the chosen one, and then go through the host's own calls, watching the shared event queue
 * and gHost_window.
 */
#include "host/host_backend.h"
#include "host/host_internal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every call of both tables is there: a missing one would be a null call
// only on the backend that lacks it.
TEST(HostBackend, BothTablesAreWhole) {
    for (const tHost_backend* backend : {&kHost_null, &kHost_sdl}) {
        // The trace is built before the name is asserted, so it has to cope with a null name
        // itself.
        SCOPED_TRACE(backend->name ? backend->name : "(unnamed)");
        ASSERT_NE(backend->name, nullptr);
        // The casts let calls of different signatures share one array. The list is kept by hand: a
        // pointer added to tHost_backend is checked once it is added here.
        const void* calls[] = {
            reinterpret_cast<const void*>(backend->start),
            reinterpret_cast<const void*>(backend->stop),
            reinterpret_cast<const void*>(backend->create_window),
            reinterpret_cast<const void*>(backend->destroy_window),
            reinterpret_cast<const void*>(backend->set_window_rect),
            reinterpret_cast<const void*>(backend->get_screen_size),
            reinterpret_cast<const void*>(backend->show_cursor),
            reinterpret_cast<const void*>(backend->message_box),
            reinterpret_cast<const void*>(backend->present),
            reinterpret_cast<const void*>(backend->pump_events),
            reinterpret_cast<const void*>(backend->pump_script),
            reinterpret_cast<const void*>(backend->wait_event),
            reinterpret_cast<const void*>(backend->idle_read),
            reinterpret_cast<const void*>(backend->read_keyboard),
            reinterpret_cast<const void*>(backend->read_cursor),
            reinterpret_cast<const void*>(backend->capture_mouse),
            reinterpret_cast<const void*>(backend->counter_frequency),
            reinterpret_cast<const void*>(backend->counter),
            reinterpret_cast<const void*>(backend->sleep),
            reinterpret_cast<const void*>(backend->time_ms),
            reinterpret_cast<const void*>(backend->calendar_seconds),
            backend->joystick,
            backend->audio,
        };
        // The number shown counts from 0 in the order above, so entry 2 is create_window.
        for (size_t i = 0; i < sizeof calls / sizeof calls[0]; i++) EXPECT_NE(calls[i], nullptr) << "entry " << i;
    }
    // Comparing addresses catches a table that carries the other backend's half, which the null
    // check would let through.
    EXPECT_EQ(kHost_null.joystick, &kHost_joystick_null);
    EXPECT_EQ(kHost_sdl.joystick, &kHost_joystick_sdl);
    EXPECT_EQ(kHost_null.audio, &kHost_audio_null);
    EXPECT_EQ(kHost_sdl.audio, &kHost_audio_sdl);
}

TEST(HostBackend, TheChosenTableNamesTheBackend) {
    HostNullResetForTests();
    EXPECT_EQ(&HostBackend(), &kHost_null);
    EXPECT_STREQ(HostBackendName(), "null");
}

// A window made while one is there (a new title or size) is no new focus.
TEST(HostBackend, NullWindowTakesTheFocusOnceWhenMade) {
    HostNullResetForTests();
    ASSERT_EQ(HostCreateWindow("Ruck2MainWndClass", "Ruckstorm II", 4, 4), 1);
    ASSERT_EQ(HostCreateWindow("Ruck2MainWndClass", "Ruckstorm II", 8, 8), 1);
    EXPECT_EQ(HostQueuedEventCount(), 1);
    tHost_event event;
    ASSERT_EQ(HostTakeQueuedEvent(&event), 1);
    EXPECT_EQ(event.kind, eHost_event_focus_gained);
    EXPECT_EQ(gHost_window.width, 8);
    EXPECT_EQ(gHost_window.foreground, 1);
    HostDestroyWindow();
    // Destroying the window ends the focus, so this one counts as new and queues one event again.
    ASSERT_EQ(HostCreateWindow("Ruck2MainWndClass", "Ruckstorm II", 4, 4), 1);
    EXPECT_EQ(HostQueuedEventCount(), 1);
    HostDestroyWindow();
    // The last focus event was not taken, so it is cleared here and does not stay behind for a
    // later test.
    HostClearEventQueue();
}

}  // namespace
