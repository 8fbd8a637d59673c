// Placeholders for platform functions not built yet.
#include "platform/win32_main.h"

// The back screen is never locked before the screens exist.
int PDUnlockBackScreen() { return 0; }
