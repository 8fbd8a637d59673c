// The demo films: the entries of DEMOFILE.TXT shown in turn, full screen,
// frame by frame with a music loop, until a key or button is pressed.
#ifndef COMMANDS_DEMO_PLAYBACK_H
#define COMMANDS_DEMO_PLAYBACK_H

enum { kDemo_music_sound = 10000 };

// The entry played last (-1 before the first).
extern int gDemo_index;

// Plays the next film of DEMOFILE.TXT (the first after the last). A film
// is a run of frames up to its end, each a 32-bit little-endian delay in
// ms and screen width x height bytes copied to the start of the back
// screen. Nothing plays without the list, with a count of 0 or less, with
// too few names, with a name leaving the data folder or a missing film.
void PlayNextDemo();

#endif
