// Joysticks and force feedback. sdl: SDL's joystick and haptic devices;
// null: devices that tests attach, move and press, and a record of every
// force-feedback call made on them.
//
// Devices are found by index (0 .. HostJoystickCount() - 1, in the order
// the machine lists them) and read through the handle HostJoystickOpen
// gives. Axes read -32768..32767, buttons 1 while down.
#ifndef HOST_HOST_JOYSTICK_H
#define HOST_HOST_JOYSTICK_H

#include <cstdint>

enum {
    kHost_joystick_name_size = 128,
    kHost_joystick_max_axes = 8,
    kHost_joystick_max_buttons = 128,
    kHost_effect_gain_max = 10000,  // gains, magnitudes and coefficients
    kHost_effect_infinite = -1      // duration_us of an effect without end
};

typedef enum { eHost_joystick_other, eHost_joystick_gamepad, eHost_joystick_wheel } tHost_joystick_kind;

typedef struct {
    char name[kHost_joystick_name_size];
    tHost_joystick_kind kind;
    int axis_count;    // as the device reports (may exceed the state's axes)
    int button_count;  // as the device reports (may exceed the state's buttons)
    int has_force_feedback;
} tHost_joystick_info;

typedef struct {
    int32_t axes[kHost_joystick_max_axes];
    uint8_t buttons[kHost_joystick_max_buttons];
} tHost_joystick_state;

// ---------------------------------------------------------------- devices
int HostJoystickCount();
// 1 with the device's description, 0 for an index without a device.
int HostJoystickGetInfo(int index, tHost_joystick_info* info);
// Opens device index: a handle (0 or more), or -1.
int HostJoystickOpen(int index);
void HostJoystickClose(int handle);
// 1 with the state; 0 when the device is gone or its reading was lost (the
// state is then left as it was).
int HostJoystickRead(int handle, tHost_joystick_state* state);

// ---------------------------------------------------------------- force feedback
typedef enum {
    eHost_effect_constant,  // magnitude
    eHost_effect_ramp,      // ramp_start to ramp_end
    eHost_effect_periodic,  // waveform: magnitude, offset, phase, period_us
    eHost_effect_condition  // condition: conditions[0] (and [1] for a second axis)
} tHost_effect_kind;

typedef enum {
    eHost_wave_sine,
    eHost_wave_square,
    eHost_wave_triangle,
    eHost_wave_sawtooth_up,
    eHost_wave_sawtooth_down
} tHost_waveform;

typedef enum {
    eHost_condition_spring,
    eHost_condition_damper,
    eHost_condition_inertia,
    eHost_condition_friction
} tHost_condition_kind;

typedef struct {
    int32_t offset;  // -10000..10000
    int32_t positive_coefficient;
    int32_t negative_coefficient;
    int32_t positive_saturation;  // 0..10000
    int32_t negative_saturation;
    int32_t dead_band;
} tHost_condition;

typedef struct {
    int32_t attack_level;  // 0..10000
    uint32_t attack_time_us;
    int32_t fade_level;
    uint32_t fade_time_us;
} tHost_envelope;

typedef struct {
    tHost_effect_kind kind;
    int variant;          // tHost_waveform or tHost_condition_kind
    int64_t duration_us;  // kHost_effect_infinite for none
    int32_t gain;         // 0..10000
    int trigger_button;   // -1 none
    uint32_t trigger_interval_us;
    int axis_count;     // 1 or 2
    int axes[2];        // 0 X, 1 Y
    int32_t direction;  // polar, hundredths of a degree (0 north, 9000 east)
    int32_t magnitude;  // constant and periodic: -10000..10000
    int32_t ramp_start, ramp_end;
    int32_t offset;  // periodic
    uint32_t phase;  // periodic, hundredths of a degree
    uint32_t period_us;
    tHost_condition conditions[2];
    int has_envelope;
    tHost_envelope envelope;
} tHost_effect;

// Each returns 1 on success, 0 otherwise (a device without force feedback,
// an unknown effect, a refused description).
// A new effect on the device, made ready to start: its id (0 or more) or -1.
int HostForceFeedbackCreate(int handle, const tHost_effect* effect);
// Replaces the effect's description (a playing effect goes on with it).
int HostForceFeedbackUpdate(int handle, int effect_id, const tHost_effect* effect);
// Plays the effect iterations times from its start (unloaded effects are
// loaded again first).
int HostForceFeedbackStart(int handle, int effect_id, int iterations);
int HostForceFeedbackStop(int handle, int effect_id);
// Takes the effect off the device; its description is kept for Download.
int HostForceFeedbackUnload(int handle, int effect_id);
int HostForceFeedbackDownload(int handle, int effect_id);
// Forgets the effect.
int HostForceFeedbackDestroy(int handle, int effect_id);
// Stops every effect of the device.
int HostForceFeedbackStopAll(int handle);
// Stops and unloads every effect (they stay known and can be downloaded).
int HostForceFeedbackReset(int handle);
// The device's overall strength, 0..10000.
int HostForceFeedbackSetGain(int handle, int gain);

// ---------------------------------------------------------------- null backend (tests)
// Attaches a device at the end of the list; its index.
int HostJoystickNullAdd(const char* name, tHost_joystick_kind kind, int axis_count, int button_count,
                        int has_force_feedback);
// Detaches device index (later devices move down); its open handles read 0.
void HostJoystickNullRemove(int index);
void HostJoystickNullSetAxis(int index, int axis, int32_t value);
void HostJoystickNullSetButton(int index, int button, int down);
// The next read of the device fails once, as a lost device does.
void HostJoystickNullLoseNextRead(int index);

typedef enum {
    eHost_ff_create,
    eHost_ff_update,
    eHost_ff_start,
    eHost_ff_stop,
    eHost_ff_unload,
    eHost_ff_download,
    eHost_ff_destroy,
    eHost_ff_stop_all,
    eHost_ff_reset,
    eHost_ff_gain
} tHost_ff_call;

typedef struct {
    tHost_ff_call call;
    int device;           // the device's index when the call was made
    int effect_id;        // -1 for the device calls
    int value;            // iterations (start), gain (gain)
    tHost_effect effect;  // create and update: the description given
} tHost_ff_record;

// The force-feedback calls that reached a device, oldest first.
int HostForceFeedbackNullRecordCount();
int HostForceFeedbackNullRecord(int i, tHost_ff_record* record);
void HostForceFeedbackNullClearRecords();
// 1 while the effect plays (started, not stopped, its duration not over).
int HostForceFeedbackNullIsPlaying(int handle, int effect_id);
// The device's gain (10000 until set).
int HostForceFeedbackNullGain(int index);
// Detaches every device, closes every handle and clears the record.
void HostJoystickNullReset();

#endif
