// The replay head-up: the buttons, the mode icon and the progress bar.
#ifndef REPLAY_REPLAY_HEADUP_H
#define REPLAY_REPLAY_HEADUP_H

#include <cstdint>

struct br_pixelmap;

enum {
    kReplay_image_replay,
    kReplay_image_buttons,
    kReplay_image_jump_start,
    kReplay_image_rewind,
    kReplay_image_play_backwards,
    kReplay_image_pause,
    kReplay_image_play,
    kReplay_image_fast_forward,
    kReplay_image_jump_end,
    kReplay_image_camera,
    kReplay_image_record,
    kReplay_image_count,
};
extern br_pixelmap* gReplay_images[kReplay_image_count];

struct tReplay_layout {
    int buttons_x, buttons_y;
    int mode_x, mode_y;
    int replay_x, replay_y;
    int camera_x, camera_y;
    int record_x, record_y;
    int bar_from, bar_to, bar_top;
};
extern const tReplay_layout gReplay_layouts[2];

// Loads the images not loaded yet (a missing one is not drawn).
void LoadReplayHeadupImages();
void DisposeReplayHeadupImages();
// The camera mode's name for 2000 ms after the camera changed, else null.
const char* ReplayCameraName(uint32_t now);
// The image of the mode shown now.
int ReplayModeImage();
// Where the progress bar's filled part ends for the replay clock.
int ReplayProgressX(int from, int to, uint32_t clock, uint32_t earliest, uint32_t span_end);
// Moves a text of width x height at (*x, *y) clear of the rectangle (left,
// top, right, bottom; the last two exclusive): left or up, whichever is the
// shorter move that keeps it on the screen; a text already clear stays.
void ReplayTextClearOf(const int rect[4], int width, int height, int* x, int* y);

#endif
