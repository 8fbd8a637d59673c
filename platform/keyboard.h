// The keyboard layer: key stamps by game key code and the questions the
// game asks of them.
#ifndef PLATFORM_KEYBOARD_H
#define PLATFORM_KEYBOARD_H

// Whether the key is down; in repeat mode keys above the modifiers count
// only on their first press and on auto-repeat.
int KeyIsDown(int code);
// Until no key, joystick button, double click or mouse button is active.
void WaitForInputRelease();

#endif
