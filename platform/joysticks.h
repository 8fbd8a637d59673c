// The game controllers: up to 16 devices, one selected at a time, whose two
// main axes and 32 buttons feed the keyboard layer, and the force-feedback
// effects played on the selected device.
#ifndef PLATFORM_JOYSTICKS_H
#define PLATFORM_JOYSTICKS_H

#include <cstdint>

enum {
    kMax_joysticks = 16,
    kJoystick_name_size = 80,  // 79 characters and the terminator
    kJoystick_buttons = 32,
    kJoystick_axis_slots = 6,  // X, Y, Z, Rx, slider 1, slider 2
    kJoystick_axis_max = 0xFFFF,
    kJoystick_axis_centre = 0x7FFF,
    kJoystick_dead_zone = 1000,  // ten-thousandths of the range
    kJoystick_kind_other = 1,
    kJoystick_kind_wheel = 2,
    kJoystick_kind_gamepad = 4,
    kJoystick_first_button_key = 107,  // key code of button 0
    kJoystick_button_offset = 48,      // the data offset of button 0 in the joystick state
    kMax_force_feedback_effects = 30,
    kMax_project_effects = 20,
    kEffect_name_size = 129,   // 128 characters and the terminator
    kEffect_param_words = 12,  // the largest type-specific parameters: 48 bytes
    kSpec_param_words = 6,     // a caller's type-specific parameters: 24 bytes
    kEffect_infinite_ms = 0xFFFFFF,
    kEffect_infinite = -1,  // an effect description's duration without end
    kEffect_kind_constant = 0,
    kEffect_kind_ramp = 1,
    kEffect_kind_custom = 2,
    kEffect_kind_square = 3,
    kEffect_kind_sine = 4,
    kEffect_kind_triangle = 5,
    kEffect_kind_sawtooth_up = 6,
    kEffect_kind_sawtooth_down = 7,
    kEffect_kind_spring = 8,
    kEffect_kind_spring_2 = 9,
    kEffect_kind_damper = 10,
    kEffect_kind_inertia = 11,
    kEffect_kind_friction = 12,
    kEffect_axis_x = 0,
    kEffect_axis_y = 1,
    kEffect_axes_both = 2
};

struct tJoystick_config;

struct tJoystick_device {
    uint32_t button_mask;  // bit i: button i exists
    uint32_t axis_mask;    // bit per axis slot
    char product_name[kJoystick_name_size];
    int kind;          // kJoystick_kind_...
    int button_count;  // at most 32
    tJoystick_config* config;
    int config_size;
};

// The host's device handle per entry (-1 none), and the records.
extern int gJoystick_handles[kMax_joysticks];
extern tJoystick_device gJoystick_devices[kMax_joysticks];
extern uint32_t gForce_feedback_mask;  // bit n: device n does force feedback
extern int gJoystick_count;
extern int gCurrent_joystick;     // -1 none
extern int gRemembered_joystick;  // -1 none
extern int gForce_feedback_active;

// Live axis settings and the live force-feedback gain (percent).
extern float gJoystick_x_factor;
extern float gJoystick_y_factor;
extern int gJoystick_x_enabled;
extern int gJoystick_y_enabled;
extern int gForce_feedback_gain;

// An effect as the device takes it. Durations in microseconds
// (kEffect_infinite none), gain 0..10000, direction in hundredths of a
// degree. params hold the kind's parameters, param_size bytes of them:
// constant {magnitude}; ramp {start, end}; custom {channels, sample period,
// samples, 0}; periodic {magnitude, offset, phase, period}; condition
// {offset, positive and negative coefficient, positive and negative
// saturation, dead band}, once per axis for the two-axis spring.
struct tForce_feedback_effect_desc {
    uint32_t size;   // 52
    uint32_t flags;  // 0x22: object offsets, polar directions
    int64_t duration;
    uint32_t sample_period;
    uint32_t gain;
    int32_t trigger_button;  // -1 none, else 48 + button
    uint32_t trigger_interval;
    int axis_count;
    int32_t axis_offsets[2];  // X 0, Y 4
    int32_t direction;
    int has_envelope;
    int32_t envelope[4];  // attack level, attack time, fade level, fade time
    int kind;
    int param_size;
    int32_t params[kEffect_param_words];
};

struct tForce_feedback_slot {
    int effect;  // the host's effect id, -1 none
    int device;  // the device it was made on
    tForce_feedback_effect_desc desc;
    char name[kEffect_name_size];
};

// What a caller gives to make an effect.
struct tForce_feedback_spec {
    int kind;
    int32_t params[kSpec_param_words];
    uint32_t duration_ms;  // kEffect_infinite_ms none
    int gain;
    int axis_mode;       // kEffect_axis_x, kEffect_axis_y, kEffect_axes_both
    int trigger_button;  // -1 none
    uint32_t trigger_interval;
    int direction;  // degrees
};

extern tForce_feedback_slot gForce_feedback_effects[kMax_force_feedback_effects];
extern int gForce_feedback_effect_count;
extern int gFriction_effect;
extern int gForce_effect;
extern int gCollision_effect;

// ---- start-up and selection
// Finds the devices (once), scans and acquires them, selects device 0 and,
// with a force-feedback device, loads the project and the built-in effects.
// Returns the device count.
int StartJoysticks();
// Creates the input object and takes the attached devices, once.
void EnsureJoystickDevices();
// StartJoysticks, then resets every force-feedback device.
int InitJoysticks();
// Takes device index of the host's list into the table (skipped when it
// cannot be opened); 1 while more devices may be taken.
int EnumJoystickCallback(int host_index);
void ScanJoystickCapabilities(int device);
// Selects the remembered device (device 0 when none is remembered).
void SelectJoystickIfEnabled();
// Remembers and deselects the current device; returns the device count.
int DeselectJoystick();
int JoystickIsSelected();
// Moves to the next device and shows which it is.
void SelectNextJoystick();
void ShowCurrentJoystick();
// The current device's product name, "" without one.
const char* GetCurrentJoystickName();

// ---- reading
// The current device's X or Y axis, 0..0xFFFF scaled by the live factor
// about the centre; -1 without a device, for a disabled or missing axis
// and when nothing could be read.
int ReadJoystickAxisX();
int ReadJoystickAxisY();
// An axis value v (0..0xFFFF) scaled about the centre:
// (v - 0x7FFF) x factor + 0x7FFF, kept within 0..0xFFFF.
int ScaleJoystickAxis(int value, float factor);
// Buttons 0..31 as bits; 0 when nothing can be read.
uint32_t ReadJoystickButtons();
// Writes button i as 1 or 0 into key code 107 + i (151 entries).
void ApplyJoystickButtons(int32_t* key_table);

// ---- force feedback (nothing happens unless gForce_feedback_active)
// The bytes of type-specific parameters of an effect kind; 0 for a kind
// above 12.
int ForceFeedbackParamSize(int kind);
// One axis X (mode 0), one axis Y (mode 1) or X and Y (otherwise).
void SetForceFeedbackAxes(tForce_feedback_effect_desc* desc, int axis_mode);
int LoadForceFeedbackProject();
// The effect names of a project file (at most max_names); -1 when it
// cannot be opened.
int ReadForceFeedbackEffectNames(const char* path, char (*names)[kEffect_name_size], int max_names);
// A new effect slot from spec on device; -1 when none can be made.
int CreateForceFeedbackEffect(int device, const tForce_feedback_spec* spec, const char* name);
void CreateForceFeedbackEffects();
// Each value given (non-null) is normalised and, when it differs from the
// slot's, written to the device; start then starts the effect. type_params
// holds the kind's parameters (ForceFeedbackParamSize bytes), envelope the
// attack level, attack time, fade level and fade time.
void SetForceFeedbackEffectParams(int slot, int start, const int* direction_degrees, const uint32_t* duration_ms,
                                  const uint32_t* gain, const int32_t* type_params, const int* trigger_button,
                                  const int32_t* envelope);
void StartForceFeedbackEffectAt(int slot);
void StopForceFeedbackEffectAt(int slot);
void DownloadForceFeedbackEffect(int slot);
void UnloadForceFeedbackEffect(int slot);
void StopAllForceFeedback(int device);
int FindForceFeedbackEffect(const char* name);
const tForce_feedback_effect_desc* GetForceFeedbackEffect(int slot);
void UnloadForceFeedbackEffectByName(const char* name);
void ApplyForceFeedbackGain(int percent);
// The car's handling: friction gain 0..10000 (0 or less stops it) and the
// constant force's magnitude (1 when it changed).
void SetFrictionFeedback(int gain);
int SetForceFeedbackMagnitude(int magnitude);
// A jolt of magnitude in direction (hundredths of a degree).
void PlayCollisionEffect(int magnitude, int direction);

// Forgets every device and effect (tests).
void JoystickResetForTests();
// Forgets the effects only.
void ForceFeedbackResetForTests();

#endif
