// The two backends of the host core (not for the game): each offers the
// same table of calls; HostInit chooses one and every module asks it.
#ifndef HOST_HOST_BACKEND_H
#define HOST_HOST_BACKEND_H

#include <cstdint>

#include "host/host_audio_internal.h"
#include "host/host_joystick_internal.h"
#include "host/host_net_internal.h"

struct tHost_backend {
    const char* name;
    // 1 when the backend is ready (the null one always is).
    int (*start)();
    void (*stop)();

    // ---- window: the shared window state is kept by host_window.cpp
    // Called before the state shows the window; 0 when it cannot be made.
    int (*create_window)(const char* title, int width, int height);
    void (*destroy_window)();
    void (*set_window_rect)(int x, int y, int width, int height);
    // Overwrites the sizes given (the defaults) when the backend knows better.
    void (*get_screen_size)(int* width, int* height);
    void (*show_cursor)(int visible);
    // 1 when the backend showed the box; 0 sends it to stderr.
    int (*message_box)(const char* caption, const char* text, int is_error);

    // ---- frames: after the frame is kept and its captures written
    void (*present)(const uint16_t* pixels, int width, int height, int stride_bytes, int is_565);

    // ---- events and input
    // Moves what the backend has (sdl: the system's events; null: the
    // scripted events due) into the queue and the input state.
    void (*pump_events)();
    // Moves the scripted input due now into the queues (sdl: none).
    void (*pump_script)();
    // Waits until an event may have come; 0 when none ever can.
    int (*wait_event)();
    // A read of input or window state that found nothing new.
    void (*idle_read)();
    void (*read_keyboard)(unsigned char state[256]);
    // Brings gHost_window's cursor position up to date.
    void (*read_cursor)();
    void (*capture_mouse)(int capture);

    // ---- clock
    uint64_t (*counter_frequency)();
    uint64_t (*counter)();
    void (*sleep)(uint32_t milliseconds);
    uint32_t (*time_ms)();
    // Seconds of the calendar (null: a fixed start moved by the virtual clock).
    int64_t (*calendar_seconds)();

    // ---- the backend's joystick, audio and socket halves
    const tHost_joystick_backend* joystick;
    const tHost_audio_backend* audio;
    const tHost_net_backend* net;
};

extern const tHost_backend kHost_null;
extern const tHost_backend kHost_sdl;

// The backend HostInit chose (the null one until it runs).
extern const tHost_backend* gHost_backend;
inline const tHost_backend& HostBackend() { return *gHost_backend; }

#endif
