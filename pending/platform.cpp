// Placeholders for platform functions not built yet.
#include "platform/win32_main.h"

// The back screen is never locked before the screens exist.
int PDUnlockBackScreen() {
    return 0;
}

// The kit is not running: its failure code, nothing done.
int ShutdownBRenderDevices() {
    return 0x1006;
}
