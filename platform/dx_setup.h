// The DirectX set-up layer: the sound device of the game and the records of
// a display-surface path that this system never takes.
#ifndef PLATFORM_DX_SETUP_H
#define PLATFORM_DX_SETUP_H

enum {
    kTVDX_feature_sound = 2,  // feature bit: open the sound device
    kTVDX_ok = 0,
    kTVDX_error_generic = 1,
    kTVDX_error_out_of_memory = 2,
    kTVDX_error_invalid_params = 3
};

struct tTVDX_state {
    int window;
    int windowed;
    int exclusive;
    int sound_object;  // 1 while the sound device is open
    // The display-surface records: never made in this system.
    void* display;
    void* display_2;
    void* primary_surface;
    void* attached_surface;
    void* clipper;
    void* palette;
    int display_mode_changed;
};
extern tTVDX_state gTVDX;

// Records the window and flags; with feature bit 2 opens the sound device.
// Returns 0 or the failing call's result code (only logged).
int TVDXStart(int window, int windowed, int exclusive, int features);
void TVDXStop();
void TVDXStopObjects();
void TVDXHandleError(int result);
// The logged name of a result code.
const char* TVDXErrorName(int result);

#endif
