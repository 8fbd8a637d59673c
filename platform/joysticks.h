// DirectInput joysticks: the selected device's buttons and axes.
#ifndef PLATFORM_JOYSTICKS_H
#define PLATFORM_JOYSTICKS_H

#include <cstdint>

// Writes the selected joystick's 32 buttons into key codes 107..138 as 1 or
// 0; nothing when none is selected or it has no configuration.
void ApplyJoystickButtons(int32_t* key_stamps);

#endif
