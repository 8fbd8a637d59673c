// The platform's input devices: the keyboard by scan code, the key tables,
// the mouse and the system joystick queries.
#ifndef PLATFORM_PD_INPUT_H
#define PLATFORM_PD_INPUT_H

#include <cstdint>

enum {
    kKey_count = 151,  // key codes 0..150
    kScan_code_none = 0,
    kScan_code_combined = 255  // read from two scan codes (keys 0..3)
};

// Per key code: the character typed, the one typed with Shift, the scan code.
extern uint32_t gKey_chars[kKey_count];
extern uint32_t gKey_shift_chars[kKey_count];
extern uint32_t gScan_codes[kKey_count];

// Rolling code of the keys found down by the last read: starts at 0 and
// takes each down key in key-code order through PDKeyPressCodeStep
// (code x 256 + key code + 1: one byte per key, keys 0..3 not counted).
extern uint32_t gKey_press_code;
uint32_t PDKeyPressCodeStep(uint32_t code, int key_code);

// The keyboard device and the input object: 1 while they exist.
extern int gKeyboard_device;
extern int gDirect_input;
extern int gJoystick_key_threshold;

void PDInitKeyboard();
void PDInitKeyTables();
// Writes stamp into the entry of every key that is down (151 entries).
void PDReadKeyboard(int32_t* key_stamps, int32_t stamp);
// The key's character; the shifted one while either Shift is down (key 0
// as the keyboard layer reads it; the key repeat is left alone).
uint32_t PDKeyTypedChar(int key_code);

// Acquisition of the keyboard device (the window procedure and shutdown).
void PDAcquireKeyboard();
void PDUnacquireKeyboard();
void PDReleaseKeyboard();
int PDKeyboardAcquired();

// The mouse in game coordinates.
void PDReadMousePosition(int* x, int* y);
// The cursor now, converted to game coordinates (the active-window case).
void PDConvertCursorPosition(int* x, int* y);
void PDReadMouseButtons(int* left, int* right);
int PDTakeDoubleClick(int* x, int* y);

// System joystick queries: no such joysticks here.
void PDJoystickRead();
int PDReadJoystickX();
int PDReadJoystickY();
int PDReadJoystickAxis3();
int PDReadJoystick2Y();
int PDReadJoystickButton1();
int PDReadJoystickButton2();
int PDReadJoystickButton3();
int PDReadJoystickButton4();
int PDReadJoystickButton5();
int PDReadJoystickButton6();
int PDReadJoystickButton7();
int PDReadJoystickButton8();

#endif
