// The DirectX set-up layer.
#include "platform/dx_setup.h"

#include "platform/errors.h"

tTVDX_state gTVDX = {};

int TVDXStart(int window, int windowed, int exclusive, int features) {
    gTVDX.window = window;
    gTVDX.windowed = windowed != 0;
    gTVDX.exclusive = exclusive != 0 && windowed == 0;
    if (features & kTVDX_feature_sound) {
        // The machine has no sound output of its own yet: the device is
        // this layer's record, which the sound library asks for.
        gTVDX.sound_object = 1;
    }
    return kTVDX_ok;
}

void TVDXStop() {
    // Only the display-surface path, never taken here, owns objects to
    // release or a display mode to restore.
    gTVDX.display_mode_changed = 0;
    gTVDX.clipper = nullptr;
    gTVDX.palette = nullptr;
    gTVDX.attached_surface = nullptr;
    gTVDX.primary_surface = nullptr;
}

void TVDXStopObjects() {
    gTVDX.display_2 = nullptr;
    gTVDX.display = nullptr;
    gTVDX.sound_object = 0;
}

const char* TVDXErrorName(int result) {
    switch (result) {
    case kTVDX_ok: return "No error";
    case kTVDX_error_generic: return "DDERR_GENERIC";
    case kTVDX_error_out_of_memory: return "DDERR_OUTOFMEMORY";
    case kTVDX_error_invalid_params: return "DDERR_INVALIDPARAMS";
    default: return "Unknown error";
    }
}

void TVDXHandleError(int result) { DebugPrintf("%s", TVDXErrorName(result)); }
