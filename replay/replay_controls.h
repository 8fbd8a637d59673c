// The replay's keys, buttons and rates, and the pacing of replay frames.
#ifndef REPLAY_REPLAY_CONTROLS_H
#define REPLAY_REPLAY_CONTROLS_H

#include <cstdint>

enum {
    kReplay_key_none = -1,
    kReplay_button_count = 9,
    kReplay_layout_count = 2,
};

struct tReplay_controls {
    int last_key;  // the previous frame's key code (-1 none)
    int key;       // this frame's
    int mouse_held;
    int camera_text;
    uint32_t camera_change_time;
    uint32_t hold_start;  // 0: not accelerating
    uint32_t last_control_time;
    float saved_rate;
    int single_step;
    uint32_t last_frame_time;
    uint32_t last_progress_time;
    int saved_camera_mode;
    int replay_key_was_down;
};
extern tReplay_controls gReplay_controls;

struct tReplay_button {
    int key;
    int left, top, right, bottom;
};
extern const tReplay_button gReplay_buttons[kReplay_layout_count][kReplay_button_count];

// The button's key code under a point of the layout, or -1.
int ReplayButtonAt(int layout, int x, int y);
// Tests and race start: every control back to its start.
void ResetReplayControls();

#endif
