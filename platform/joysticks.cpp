// The game controllers: finding, selecting and reading them.
#include "platform/joysticks.h"

#include <cstdio>
#include <cstring>

#include "host/host_joystick.h"
#include "platform/errors.h"
#include "platform/game_hooks.h"
#include "platform/joystick_config.h"
#include "platform/joystick_pickers.h"
#include "platform/shared_records.h"
#include "platform/text_fields.h"

// Every entry is spelled out as -1 because 0 counts as a usable handle; an entry left at zero
// would make JoystickResetForTests close handle 0.
int gJoystick_handles[kMax_joysticks] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
tJoystick_device gJoystick_devices[kMax_joysticks];
uint32_t gForce_feedback_mask = 0;
int gJoystick_count = 0;
int gCurrent_joystick = -1;
int gRemembered_joystick = -1;
int gForce_feedback_active = 0;
float gJoystick_x_factor = 1.0f;
float gJoystick_y_factor = 1.0f;
int gJoystick_x_enabled = 1;
int gJoystick_y_enabled = 1;
int gForce_feedback_gain = 50;

namespace {

enum { kAxis_x = 0, kAxis_y = 1, kHost_axis_half = 32767 };

// What the device stand-in keeps beside the host's handle: the range and
// dead-zone properties of the X and Y axes and what the device reported.
struct tDevice_io {
    int range_min[2];
    int range_max[2];
    int dead_zone[2];
    int acquired;
    int scanned;
    tHost_joystick_info info;
};

// Runs parallel to gJoystick_devices and gJoystick_handles: one index names the same device in all
// three.
tDevice_io gDevice_io[kMax_joysticks];
int gJoysticks_enumerated = 0;
const char kNo_name[] = "";

// Callers pass gCurrent_joystick straight in, so -1 has to be turned down here before it is used
// as an index.
int DeviceExists(int device) { return device >= 0 && device < gJoystick_count && gJoystick_handles[device] >= 0; }

// The state of a device; 0 when it cannot be read (a lost device is taken
// back for the next read).
int PollDevice(int device, tHost_joystick_state* state) {
    if (!DeviceExists(device)) return 0;
    if (HostJoystickRead(gJoystick_handles[device], state)) return 1;
    gDevice_io[device].acquired = 1;
    return 0;
}

// A host axis reading as the device's range gives it, with its dead zone
// about the centre read as the centre.
int AxisInRange(const tDevice_io& io, int axis, int32_t raw) {
    // Cutting -32768 to -32767 makes both halves equally long, so full deflection either way lands
    // exactly on an end of the range.
    int64_t value = raw < -kHost_axis_half ? -kHost_axis_half : (raw > kHost_axis_half ? kHost_axis_half : raw);
    // The default dead zone of 1000 gives 1000 * 32767 / 10000 = 3276 host steps on either side of
    // the centre.
    int64_t dead = static_cast<int64_t>(io.dead_zone[axis]) * kHost_axis_half / 10000;
    int64_t size = value < 0 ? -value : value;
    // What lies beyond the dead zone is stretched over the whole half, so the value does not jump
    // at the edge: raw 4000 gives (4000 - 3276) * 32767 / 29491 = 804. With a dead zone of 10000
    // no size exceeds dead, so the division by zero is not reached.
    size = size <= dead ? 0 : (size - dead) * kHost_axis_half / (kHost_axis_half - dead);
    int64_t signed_size = value < 0 ? -size : size;
    int64_t span = static_cast<int64_t>(io.range_max[axis]) - io.range_min[axis];
    // The product needs 64 bits: full deflection makes it 65534 * 65535, too large for a 32-bit
    // int. A centred axis gives 32767 * 65535 / 65534 = 32767, which is 0x7FFF.
    return static_cast<int>(io.range_min[axis] + (signed_size + kHost_axis_half) * span / (2 * kHost_axis_half));
}

int ReadAxis(int axis, int enabled, float factor) {
    int device = gCurrent_joystick;
    // ScanJoystickCapabilities sets the axis bits, so a device not yet scanned reads as having no
    // axes. The -1 lies outside 0..0xFFFF and cannot be mistaken for a reading.
    if (!DeviceExists(device) || !enabled || !(gJoystick_devices[device].axis_mask & (1u << axis))) return -1;
    tHost_joystick_state state;
    if (!PollDevice(device, &state)) return -1;
    return ScaleJoystickAxis(AxisInRange(gDevice_io[device], axis, state.axes[axis]), factor);
}

}  // namespace

void EnsureJoystickDevices() {
    if (gJoysticks_enumerated) return;
    // Set before the search and whatever it finds, so a later call does not pick up devices
    // attached since.
    gJoysticks_enumerated = 1;
    int attached = HostJoystickCount();
    for (int index = 0; index < attached; index++) {
        // A 0 means the table is full. A device that could not be opened returns 1, so it does not
        // end the search.
        if (!EnumJoystickCallback(index)) break;
    }
    DebugPrintf("Joysticks: %d found", gJoystick_count);
}

namespace {

void ShowJoystickMessage() {
    int device = gCurrent_joystick;
    if (!DeviceExists(device)) return;
    char text[kJoystick_name_size + 32];
    std::snprintf(text, sizeof text, "Joystick %d: %s %d", device, gJoystick_devices[device].product_name,
                  static_cast<int>((gForce_feedback_mask >> device) & 1u));
    // A boxed notice (kind 4) in head-up font 4, for three seconds.
    gGame_hooks.show_headup_message(4, 0, 3000, -4, text);
}

}  // namespace

int EnumJoystickCallback(int host_index) {
    if (gJoystick_count >= kMax_joysticks) return 0;
    // Works in the first free entry, which joins the table only when the count rises at the end.
    // After a failure the next device reuses the entry, so the table has no gaps: if host device 1
    // cannot be opened, host device 2 becomes entry 1.
    int device = gJoystick_count;
    tDevice_io& io = gDevice_io[device];
    tJoystick_device& record = gJoystick_devices[device];
    if (!HostJoystickGetInfo(host_index, &io.info)) {
        DebugPrintf("Joystick %d: no description", host_index);
        return 1;
    }
    CopyTextField(record.product_name, sizeof record.product_name, io.info.name);
    record.kind = io.info.kind == eHost_joystick_gamepad
                      ? kJoystick_kind_gamepad
                      : (io.info.kind == eHost_joystick_wheel ? kJoystick_kind_wheel : kJoystick_kind_other);
    int handle = HostJoystickOpen(host_index);
    if (handle < 0) {
        DebugPrintf("Joystick %d: can't create device", host_index);
        return 1;
    }
    gJoystick_handles[device] = handle;
    for (int axis = kAxis_x; axis <= kAxis_y; axis++) {
        io.range_min[axis] = 0;
        io.range_max[axis] = kJoystick_axis_max;
        io.dead_zone[axis] = kJoystick_dead_zone;
    }
    io.acquired = 0;
    io.scanned = 0;
    gJoystick_count++;
    return 1;
}

void ScanJoystickCapabilities(int device) {
    // Each device is scanned once, which lets SelectNextJoystick call this on every step at no
    // cost.
    if (!DeviceExists(device) || gDevice_io[device].scanned) return;
    tDevice_io& io = gDevice_io[device];
    tJoystick_device& record = gJoystick_devices[device];
    io.acquired = 1;
    io.scanned = 1;
    if (io.info.has_force_feedback) gForce_feedback_mask |= 1u << device;
    // Buttons beyond the 32 the game reads do not count.
    record.button_count = io.info.button_count > kJoystick_buttons ? kJoystick_buttons : io.info.button_count;
    record.button_mask = 0;
    // The cap of 32 buttons also keeps the shift at 31 or less; shifting a 32-bit value by 32 is
    // undefined.
    for (int button = 0; button < record.button_count; button++) record.button_mask |= 1u << button;
    record.axis_mask = 0;
    // Two axes give 0x3; eight are cut to the six slots and give 0x3F.
    for (int axis = 0; axis < kJoystick_axis_slots && axis < io.info.axis_count; axis++) record.axis_mask |= 1u << axis;
}

int StartJoysticks() {
    EnsureJoystickDevices();
    // Scanning fills gForce_feedback_mask, so it comes before the force-feedback work below.
    for (int device = 0; device < gJoystick_count; device++) ScanJoystickCapabilities(device);
    gCurrent_joystick = gJoystick_count > 0 ? 0 : -1;
    if (LoadForceFeedbackProject()) {
        StopAllForceFeedback(gCurrent_joystick);
        CreateForceFeedbackEffects();
    }
    return gJoystick_count;
}

int InitJoysticks() {
    int count = StartJoysticks();
    for (int device = 0; device < gJoystick_count; device++) {
        if ((gForce_feedback_mask >> device) & 1u) HostForceFeedbackReset(gJoystick_handles[device]);
    }
    return count;
}

void SelectJoystickIfEnabled() {
    if (gJoystick_count == 0) return;
    // The remembered index is set by DeselectJoystick, so a select after a deselect returns to the
    // same device.
    gCurrent_joystick = gRemembered_joystick >= 0 ? gRemembered_joystick : 0;
    gForce_feedback_active = (gForce_feedback_mask >> gCurrent_joystick) & 1u;
}

int DeselectJoystick() {
    // Deselecting twice keeps the device to come back to.
    if (gCurrent_joystick >= 0) gRemembered_joystick = gCurrent_joystick;
    gCurrent_joystick = -1;
    gForce_feedback_active = 0;
    return gJoystick_count;
}

int JoystickIsSelected() { return gCurrent_joystick >= 0; }

void SelectNextJoystick() {
    if (gJoystick_count == 0) return;
    // Effects are stopped while the old device is still the current one; after the switch its
    // index is gone.
    if (gCurrent_joystick >= 0) StopAllForceFeedback(gCurrent_joystick);
    // With nothing selected, -1 + 1 starts at device 0. After the last device the step wraps to 0,
    // so a single device selects itself again.
    int next = gCurrent_joystick + 1;
    if (next >= gJoystick_count || next >= kMax_joysticks) next = 0;
    gCurrent_joystick = next;
    ScanJoystickCapabilities(next);
    ShowJoystickMessage();
}

void ShowCurrentJoystick() { ShowJoystickMessage(); }

const char* GetCurrentJoystickName() {
    return DeviceExists(gCurrent_joystick) ? gJoystick_devices[gCurrent_joystick].product_name : kNo_name;
}

int ScaleJoystickAxis(int value, float factor) {
    const float centre = static_cast<float>(kJoystick_axis_centre);
    const float top = static_cast<float>(kJoystick_axis_max);
    // For example 0xFFFF with factor 0.5 gives 32768 * 0.5 + 32767 = 49151, or 0xBFFF. An infinite
    // factor at the exact centre is zero times infinity, no number, and so reads as 0.
    float scaled = (static_cast<float>(value) - centre) * factor + centre;
    // Not "scaled < 0": a factor that is no number reads as the low end.
    if (!(scaled >= 0.0f)) return 0;
    // Both limits are applied before the cast, because converting a float outside the int range is
    // undefined.
    if (scaled > top) return kJoystick_axis_max;
    return static_cast<int>(scaled);
}

int ReadJoystickAxisX() { return ReadAxis(kAxis_x, gJoystick_x_enabled, gJoystick_x_factor); }

int ReadJoystickAxisY() { return ReadAxis(kAxis_y, gJoystick_y_enabled, gJoystick_y_factor); }

uint32_t ReadJoystickButtons() {
    tHost_joystick_state state;
    // A failed read and no button pressed both return 0; callers cannot tell them apart.
    if (gCurrent_joystick < 0 || !PollDevice(gCurrent_joystick, &state)) return 0;
    uint32_t mask = 0;
    for (int button = 0; button < kJoystick_buttons; button++) {
        if (state.buttons[button]) mask |= 1u << button;
    }
    return mask;
}

void ApplyJoystickButtons(int32_t* key_table) {
    // A device without settings leaves the table untouched, so its buttons do not reach the key
    // codes until a config is attached.
    if (key_table == nullptr || gCurrent_joystick < 0 || gJoystick_devices[gCurrent_joystick].config == nullptr) return;
    uint32_t mask = ReadJoystickButtons();
    for (int button = 0; button < kJoystick_buttons; button++) {
        // Released buttons are written as 0 too, so this replaces whatever the 32 codes held.
        // After a failed read they all become 0.
        key_table[kJoystick_first_button_key + button] = (mask >> button) & 1u;
    }
}

void JoystickResetForTests() {
    for (int device = 0; device < kMax_joysticks; device++) {
        // Handles are closed before the table forgets them, since the table is where they are
        // found.
        if (gJoystick_handles[device] >= 0) HostJoystickClose(gJoystick_handles[device]);
        gJoystick_handles[device] = -1;
    }
    std::memset(gJoystick_devices, 0, sizeof gJoystick_devices);
    std::memset(gDevice_io, 0, sizeof gDevice_io);
    // Lets the next StartJoysticks search the host again; otherwise the cleared table would stay
    // empty.
    gJoysticks_enumerated = 0;
    gForce_feedback_mask = 0;
    gJoystick_count = 0;
    gCurrent_joystick = -1;
    gRemembered_joystick = -1;
    gForce_feedback_active = 0;
    gJoystick_x_factor = 1.0f;
    gJoystick_y_factor = 1.0f;
    gJoystick_x_enabled = 1;
    gJoystick_y_enabled = 1;
    gForce_feedback_gain = 50;
    ForceFeedbackResetForTests();
    JoystickConfigResetForTests();
    JoystickPickersResetForTests();
}
