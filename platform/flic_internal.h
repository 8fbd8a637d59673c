// What the flic player's files share.
#ifndef PLATFORM_FLIC_INTERNAL_H
#define PLATFORM_FLIC_INTERNAL_H

// The palette and transparency switches as they were before a flic played
// beside the game's drawing (palette changes off, transparency on).
struct tFlic_switches {
    int palette_changes_off;
    int transparency_on;
};
tFlic_switches PushBackgroundFlicSwitches();
void PopFlicSwitches(tFlic_switches saved);
int FlicPresentSuppressed();
void ResetFlicDecoderForTests();

#endif
