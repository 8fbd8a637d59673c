// The game's sound layer.
#ifndef SOUND_SOUND_H
#define SOUND_SOUND_H

void ServiceSound();

#endif
