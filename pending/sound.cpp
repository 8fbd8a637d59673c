// Placeholders for sound functions not built yet.
#include "sound/sound.h"

void ServiceSound() {}
