// The two halves behind host_joystick.h (not for the game).
#ifndef HOST_HOST_JOYSTICK_INTERNAL_H
#define HOST_HOST_JOYSTICK_INTERNAL_H

#include "host/host_joystick.h"

// Each backend half offers the same calls as host_joystick.h.
struct tHost_joystick_backend {
    // The tables that fill this struct list their functions by position, so a new or moved member
    // needs the same change in both backends.
    int (*count)();
    // Returns 1 with info filled, or 0 for an index outside 0..count()-1.
    int (*get_info)(int index, tHost_joystick_info* info);
    int (*open)(int index);
    void (*close)(int handle);
    int (*read)(int handle, tHost_joystick_state* state);
    // Returns an effect id, or -1 on failure; the int calls below return 1 or 0.
    int (*create)(int handle, const tHost_effect* effect);
    int (*update)(int handle, int effect_id, const tHost_effect* effect);
    int (*start)(int handle, int effect_id, int iterations);
    int (*stop)(int handle, int effect_id);
    int (*unload)(int handle, int effect_id);
    int (*download)(int handle, int effect_id);
    int (*destroy)(int handle, int effect_id);
    int (*stop_all)(int handle);
    int (*reset)(int handle);
    int (*set_gain)(int handle, int gain);
};

extern const tHost_joystick_backend kHost_joystick_null;
extern const tHost_joystick_backend kHost_joystick_sdl;

#endif
