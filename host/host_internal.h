// Shared state of the host's core modules (not for the game).
#ifndef HOST_HOST_INTERNAL_H
#define HOST_HOST_INTERNAL_H

#include "host/host.h"

#include <cstdint>

// Starts the backend when no call did yet.
void HostEnsureInit();

// ---- process (host_process.cpp): clears the exit hook
void HostProcessReset();
// The quit signal received since the last call (cleared), or 0.
int HostTakeQuitSignal();

// ---- window (host_window.cpp): puts the window state back as at start
void HostWindowReset();

// ---- machine (host_machine.cpp): drops the memory status override
void HostMachineReset();

// ---- event queue (host_events.cpp) and input state (host_keyboard.cpp)
void HostQueueEvent(tHost_event_kind kind, int code, int button, int x, int y);
// Moves what the backend has (sdl: the system's events; null: the scripted
// events due) into the queue and the input state.
void HostPumpEvents();
// A change of the window's state from either backend: focus gained or lost,
// minimised, restored, close, quit, paint. Updates the window state and
// queues the event.
void HostWindowEvent(tHost_event_kind kind);
int HostTakeQueuedEvent(tHost_event* event);
int HostQueuedEventCount();
void HostClearEventQueue();

extern unsigned char gHost_key_state[256];
// Keys pressed (null backend) since the state was last read: the next read
// shows them down even when they were let go in the meantime.
extern unsigned char gHost_key_pressed_unread[256];
// Filled by each backend's keyboard read: the keys shown down by a press
// alone, the key being up again.
extern unsigned char gHost_key_taps[256];

struct tHost_window_state {
    int exists;
    int x, y, width, height;
    int minimised;
    int foreground;
    int cursor_x, cursor_y;  // screen position
    int mouse_captured;
};
extern tHost_window_state gHost_window;

// ---- virtual clock (host_null.cpp); microseconds, 1000000 counts per second
uint64_t HostNullNowUs();
void HostNullAdvanceUs(uint64_t microseconds);
// Moves the clock forward to time (never back).
void HostNullAdvanceTo(uint64_t microseconds);
uint64_t HostNullFrameStepUs();
// A reading of the clock that counts towards the busy-wait step.
uint64_t HostNullReadUs();
// A read of input or window state that found nothing new: counts towards the
// busy-wait step as a clock reading does (null backend only).
void HostNullCountIdleRead();

// ---- scripted input (host_script.cpp)
// Moves every scripted event due at the virtual clock into the queues.
void HostScriptPump();
// 1 with the time of the next scripted event when one remains.
int HostScriptNextTime(uint64_t* microseconds);
void HostScriptClear();
// Loads RUCKSTORM_INPUT_SCRIPT when set; 1 when none or it parsed.
int HostScriptLoadFromEnvironment();

// ---- frames (host_frames.cpp)
// Asks for the next presented frame to be written as NAME.png.
void HostFramesRequestCapture(const char* name);
// Writes captures still waiting from the last frame (at the end of a run).
void HostFramesFlushCaptures();
void HostFramesReset();

// ---- sdl backend (host_sdl.cpp)
// The DirectInput scan code of an SDL scancode, 0 when none.
int HostSdlScanCode(int sdl_scancode);
// A row of width 16-bit pixels (565, else 555) as 32-bit 0RGB pixels, the
// window's own.
void HostSdlWidenRow(const uint16_t* in, uint32_t* out, int width, int is_565);

// Resets the whole in-memory state of the null backend (tests); the mix is
// kept in memory from then on.
void HostNullResetForTests();

#endif
