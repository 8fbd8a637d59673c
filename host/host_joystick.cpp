// Joysticks and force feedback: the calls go to the backend's half.
#include "host/host_joystick.h"

#include "host/host_backend.h"
#include "host/host_internal.h"

namespace {

// Every call here goes through this, so the backend is started before its joystick table is read,
// whichever function is called first. The table pointer is followed without a check, so a backend
// has to provide one.
const tHost_joystick_backend& Backend() {
    HostEnsureInit();
    return *HostBackend().joystick;
}

}  // namespace

int HostJoystickCount() { return Backend().count(); }

// A null info returns 0 before Backend() runs, so such a call does not start the backend either.
int HostJoystickGetInfo(int index, tHost_joystick_info* info) { return info ? Backend().get_info(index, info) : 0; }

// Indexes, handles and effect ids are passed on as given; checking them is left to the backend.
int HostJoystickOpen(int index) { return Backend().open(index); }

void HostJoystickClose(int handle) { Backend().close(handle); }

int HostJoystickRead(int handle, tHost_joystick_state* state) { return state ? Backend().read(handle, state) : 0; }

int HostForceFeedbackCreate(int handle, const tHost_effect* effect) {
    // A null effect gives -1 because 0 is a valid effect id.
    return effect ? Backend().create(handle, effect) : -1;
}

int HostForceFeedbackUpdate(int handle, int effect_id, const tHost_effect* effect) {
    // Here 0 means failure, unlike in HostForceFeedbackCreate.
    return effect ? Backend().update(handle, effect_id, effect) : 0;
}

int HostForceFeedbackStart(int handle, int effect_id, int iterations) {
    return Backend().start(handle, effect_id, iterations);
}

int HostForceFeedbackStop(int handle, int effect_id) { return Backend().stop(handle, effect_id); }

int HostForceFeedbackUnload(int handle, int effect_id) { return Backend().unload(handle, effect_id); }

int HostForceFeedbackDownload(int handle, int effect_id) { return Backend().download(handle, effect_id); }

int HostForceFeedbackDestroy(int handle, int effect_id) { return Backend().destroy(handle, effect_id); }

int HostForceFeedbackStopAll(int handle) { return Backend().stop_all(handle); }

int HostForceFeedbackReset(int handle) { return Backend().reset(handle); }

int HostForceFeedbackSetGain(int handle, int gain) { return Backend().set_gain(handle, gain); }
