// Placeholders for platform functions not built yet.
#include "platform/keyboard.h"
#include "platform/win32_main.h"

// The back screen is never locked before the screens exist.
int PDUnlockBackScreen() { return 0; }

// No key is down before the keyboard layer is built.
int KeyIsDown(int) { return 0; }
void WaitForInputRelease() {}
