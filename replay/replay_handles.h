// The replay's 32-bit handles for game objects: events name an object by
// its handle, never by a cut address. 0 is none.
#ifndef REPLAY_REPLAY_HANDLES_H
#define REPLAY_REPLAY_HANDLES_H

#include <cstdint>

// The object's handle, given at its first use (null: 0).
uint32_t ReplayHandleOf(const void* object);
// The object of a handle, or null when the handle is unknown or its object
// is gone.
void* ReplayObjectOf(uint32_t handle);
// The object is freed: its handle reads as none from now on.
void ForgetReplayHandle(const void* object);
// Every handle forgotten (race end, buffer emptied).
void ClearReplayHandles();

#endif
