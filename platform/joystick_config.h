// Per-device joystick settings (JOYSTICK.TXT), the named force-feedback
// effects of weapons and power-ups, and the collision jolt.
#ifndef PLATFORM_JOYSTICK_CONFIG_H
#define PLATFORM_JOYSTICK_CONFIG_H

#include <cstdint>
#include <string>
#include <vector>

#include "kit/maths.h"
#include "platform/joysticks.h"

enum {
    kButton_action_count = 21,   // rows of the button-action table
    kJoystick_file_minimum = 32  // a JOYSTICK.TXT shorter than this is never rewritten
};

struct tJoystick_config {
    char name[kJoystick_name_size];
    int32_t button_count;
    int32_t button_map[kJoystick_buttons];  // row of the button-action table, -1 none
    int32_t y_axis;
    float x_factor;  // 0.0..2.0
    float y_factor;
    int32_t dpad_mode;  // 0 or 1
    int32_t gain;       // percent 0..100
    int32_t enabled;    // 0 or 1
};

// The button-action table: the name shown and the game action.
struct tButton_action {
    const char* name;
    int action;
};
extern const tButton_action gButton_actions[kButton_action_count];

// The settings of a device without a block: button b on row b below the
// button count, Y axis on, factors 1.0, D-pad mode 0, gain 50, disabled.
void FillDefaultJoystickConfig(tJoystick_config* config, const char* name, int button_count);
// Gives every attached device without settings the default ones.
void CreateDefaultJoystickConfigs();

// The settings below belong to the selected device or, while none is
// selected, to the one last selected; without such a device or settings
// they do nothing and answer 0.
tJoystick_config* GetCurrentJoystickConfig();
void EnableJoystick();
// Returns the device count.
int DisableJoystick();
// Flips the Y axis on or off; the new value.
int ToggleJoystickYAxis();
int GetJoystickDPadMode();
void SetJoystickDPadMode(int value);
// Percent, kept within 0..100, applied to the device.
void SetForceFeedbackGain(int percent);
int GetForceFeedbackGain();
// The live gain + 25, back to 0 above 100; applied and returned.
int CycleForceFeedbackGain();
// Kept within 0.0..2.0 (what is not at least 0, a NaN included, is 0).
void SetJoystickAxisFactorX(float factor);
void SetJoystickAxisFactorY(float factor);
float GetJoystickAxisFactorX();
float GetJoystickAxisFactorY();
// Selects the next device and makes its factors and Y axis live.
void ApplyJoystickDeadZones();

// Reads the current device's block of JOYSTICK.TXT (by its whole name) and
// applies it; 0 without settings or without the file.
int LoadJoystickConfig();
// Writes every attached device's settings into JOYSTICK.TXT, keeping the
// blocks of other devices; 1 when the file was written.
int SaveJoystickConfig();

// The lines of a JOYSTICK.TXT without their line ends.
typedef std::vector<std::string> tJoystick_lines;
// The line holding the block of name ('&' and the name with '_' for each
// space, the whole line), or -1.
int FindJoystickBlock(const tJoystick_lines& lines, const char* name);
// Reads the block that starts at line first into config; what the block
// lacks keeps its value. 1 when the block was whole, 0 when it ended early
// (logged).
int ReadJoystickBlock(const tJoystick_lines& lines, int first, tJoystick_config* config);
// The text of config's block.
std::string WriteJoystickBlock(const tJoystick_config* config);

// Named effects of the force-feedback project (nothing happens unless force
// feedback is active; names without an effect are ignored).
void PlayForceFeedbackEffect(const char* name, int restart);
void StartNamedForceFeedbackEffect(const char* name);
void StopForceFeedbackEffect();

// The jolt of an impact: impact vector in the car's frame and a strength
// (0.5..2.7 counts).
void PlayCollisionFeedback(const br_vector3* impact, float strength);

// Forgets every setting and the playing effect (tests).
void JoystickConfigResetForTests();

#endif
