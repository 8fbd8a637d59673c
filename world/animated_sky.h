// The track's animated sky: a flic played into the sky picture, a frame
// at a time on the game clock.
#ifndef WORLD_ANIMATED_SKY_H
#define WORLD_ANIMATED_SKY_H

struct br_pixelmap;

// Loads and starts the flic and registers the picture it plays into; the
// picture. A flic that cannot be read is fatal error 117 with its name.
br_pixelmap* LoadAnimatedSky(const char* name);
// Non-zero while a sky flic is loaded.
int AnimatedSkyLoaded();
// Unregisters and frees the picture, the flic and its data.
void DisposeAnimatedSky();

#endif
