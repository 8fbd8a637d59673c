// The null backend's joysticks: devices the tests attach, and a record of
// every force-feedback call.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/host_internal.h"
#include "host/host_joystick_internal.h"

namespace {

// A device keeps its serial for life, while its index shifts when an earlier device is removed.
// Handles and effects therefore refer to the serial.
struct tNull_device {
    int serial;
    tHost_joystick_info info;
    tHost_joystick_state state;
    // Works once: the next read through whichever handle of this device comes first fails and
    // clears it.
    int lose_next_read;
    int gain;
};

struct tNull_effect {
    int serial;  // the device's
    tHost_effect effect;
    int loaded;
    // Stays 1 when the effect's time runs out; HostForceFeedbackNullIsPlaying works out the end
    // from the clock.
    int playing;
    int iterations;
    uint64_t start_us;
};

std::vector<tNull_device> gDevices;
// This list and gEffects only grow until HostJoystickNullReset, so an old handle or effect id is
// not handed out again before then.
std::vector<int> gHandles;           // handle -> device serial, -1 closed
std::vector<tNull_effect> gEffects;  // id -> effect, serial -1 destroyed
std::vector<tHost_ff_record> gRecords;
// Starts at 1, so no device can match the -1 that marks closed handles and destroyed effects.
int gNext_serial = 1;

tNull_device* DeviceBySerial(int serial) {
    for (tNull_device& device : gDevices)
        if (device.serial == serial) return &device;
    return nullptr;
}

int IndexOfSerial(int serial) {
    for (size_t i = 0; i < gDevices.size(); i++)
        if (gDevices[i].serial == serial) return static_cast<int>(i);
    return -1;
}

// Goes from handle to serial to device. The result is null for a handle out of range, for a closed
// one (-1 matches no serial) and for one whose device was removed.
tNull_device* DeviceOfHandle(int handle) {
    if (handle < 0 || handle >= static_cast<int>(gHandles.size())) return nullptr;
    return DeviceBySerial(gHandles[handle]);
}

// The pointer leads into gDevices, so adding or removing a device can make it stale.
tNull_device* DeviceAt(int index) {
    if (index < 0 || index >= static_cast<int>(gDevices.size())) return nullptr;
    return &gDevices[index];
}

// The force-feedback device of a handle, or null.
tNull_device* HapticOfHandle(int handle) {
    tNull_device* device = DeviceOfHandle(handle);
    return device && device->info.has_force_feedback ? device : nullptr;
}

// Ownership is compared by serial: every open handle of the same device reaches the effect, a
// handle of another device gets null. Destroyed effects hold serial -1 and so match no device.
tNull_effect* EffectOf(int handle, int effect_id) {
    tNull_device* device = HapticOfHandle(handle);
    if (!device || effect_id < 0 || effect_id >= static_cast<int>(gEffects.size())) return nullptr;
    tNull_effect& effect = gEffects[effect_id];
    return effect.serial == device->serial ? &effect : nullptr;
}

// Stores the device's index at the time of the call; a later removal can make that index name
// another device.
void Record(tHost_ff_call call, int serial, int effect_id, int value, const tHost_effect* effect) {
    tHost_ff_record record;
    memset(&record, 0, sizeof record);
    record.call = call;
    record.device = IndexOfSerial(serial);
    record.effect_id = effect_id;
    record.value = value;
    // Without an effect, record.effect stays all zero from the memset.
    if (effect) record.effect = *effect;
    gRecords.push_back(record);
}

// The kind test relies on constant and condition being the lowest and highest enumerators; a kind
// placed outside them is refused.
int ValidEffect(const tHost_effect* effect) {
    return effect && effect->axis_count >= 1 && effect->axis_count <= 2 && effect->kind >= eHost_effect_constant &&
           effect->kind <= eHost_effect_condition;
}

int NullCount() { return static_cast<int>(gDevices.size()); }

int NullGetInfo(int index, tHost_joystick_info* info) {
    tNull_device* device = DeviceAt(index);
    if (!device) return 0;
    *info = device->info;
    return 1;
}

int NullOpen(int index) {
    tNull_device* device = DeviceAt(index);
    if (!device) return -1;
    // Opening a device twice gives two handles, and closing one leaves the other usable.
    gHandles.push_back(device->serial);
    return static_cast<int>(gHandles.size()) - 1;
}

void NullClose(int handle) {
    if (handle >= 0 && handle < static_cast<int>(gHandles.size())) gHandles[handle] = -1;
}

int NullRead(int handle, tHost_joystick_state* state) {
    // Counted before the handle is looked up, so failed reads count as well.
    HostNullCountIdleRead();
    tNull_device* device = DeviceOfHandle(handle);
    if (!device) return 0;
    if (device->lose_next_read) {
        device->lose_next_read = 0;
        return 0;
    }
    *state = device->state;
    return 1;
}

int NullCreate(int handle, const tHost_effect* effect) {
    tNull_device* device = HapticOfHandle(handle);
    if (!device || !ValidEffect(effect)) return -1;
    // A new effect is loaded but not playing; its iterations and start time are set by NullStart.
    tNull_effect made = {device->serial, *effect, 1, 0, 0, 0};
    gEffects.push_back(made);
    int id = static_cast<int>(gEffects.size()) - 1;
    Record(eHost_ff_create, device->serial, id, 0, effect);
    return id;
}

int NullUpdate(int handle, int effect_id, const tHost_effect* effect) {
    tNull_effect* made = EffectOf(handle, effect_id);
    if (!made || !ValidEffect(effect)) return 0;
    made->effect = *effect;
    Record(eHost_ff_update, made->serial, effect_id, 0, effect);
    return 1;
}

// Applies change to the effect and records the call; 0 for no such effect.
template <typename Change>
int EffectCall(int handle, int effect_id, tHost_ff_call call, int value, Change change) {
    tNull_effect* made = EffectOf(handle, effect_id);
    if (!made) return 0;
    // Recorded before the change, because NullDestroy sets the serial to -1 and Record could then
    // no longer find the device's index.
    Record(call, made->serial, effect_id, value, nullptr);
    change(*made);
    return 1;
}

int NullStart(int handle, int effect_id, int iterations) {
    // The record keeps iterations as passed, while the effect plays at least once: a start with 0
    // records 0 and plays 1.
    return EffectCall(handle, effect_id, eHost_ff_start, iterations, [iterations](tNull_effect& made) {
        made.loaded = 1;
        made.playing = 1;
        made.iterations = iterations < 1 ? 1 : iterations;
        // Starting an effect that already plays begins its time anew.
        made.start_us = HostNullNowUs();
    });
}

int NullStop(int handle, int effect_id) {
    return EffectCall(handle, effect_id, eHost_ff_stop, 0, [](tNull_effect& made) { made.playing = 0; });
}

int NullUnload(int handle, int effect_id) {
    return EffectCall(handle, effect_id, eHost_ff_unload, 0, [](tNull_effect& made) {
        made.playing = 0;
        made.loaded = 0;
    });
}

int NullDownload(int handle, int effect_id) {
    return EffectCall(handle, effect_id, eHost_ff_download, 0, [](tNull_effect& made) { made.loaded = 1; });
}

int NullDestroy(int handle, int effect_id) {
    return EffectCall(handle, effect_id, eHost_ff_destroy, 0, [](tNull_effect& made) { made.serial = -1; });
}

// Applies change to every effect of the device.
template <typename Change>
int ForEachEffect(int handle, tHost_ff_call call, Change change) {
    tNull_device* device = HapticOfHandle(handle);
    if (!device) return 0;
    for (tNull_effect& effect : gEffects)
        if (effect.serial == device->serial) change(effect);
    // One record with effect id -1 stands for the whole device, even when it has no effects.
    Record(call, device->serial, -1, 0, nullptr);
    return 1;
}

int NullStopAll(int handle) {
    return ForEachEffect(handle, eHost_ff_stop_all, [](tNull_effect& effect) { effect.playing = 0; });
}

int NullReset(int handle) {
    return ForEachEffect(handle, eHost_ff_reset, [](tNull_effect& effect) {
        effect.playing = 0;
        effect.loaded = 0;
    });
}

int NullSetGain(int handle, int gain) {
    tNull_device* device = HapticOfHandle(handle);
    if (!device) return 0;
    // The clamped gain is both kept and recorded, so a request for 12000 shows up as 10000.
    device->gain = std::clamp(gain, 0, static_cast<int>(kHost_effect_gain_max));
    Record(eHost_ff_gain, device->serial, -1, device->gain, nullptr);
    return 1;
}

}  // namespace

// The order must match the members of tHost_joystick_backend. Several members share a signature,
// so swapping them would still compile.
const tHost_joystick_backend kHost_joystick_null = {
    NullCount, NullGetInfo, NullOpen,     NullClose,   NullRead,    NullCreate, NullUpdate,  NullStart,
    NullStop,  NullUnload,  NullDownload, NullDestroy, NullStopAll, NullReset,  NullSetGain,
};

int HostJoystickNullAdd(const char* name, tHost_joystick_kind kind, int axis_count, int button_count,
                        int has_force_feedback) {
    tNull_device device;
    // Zeroing leaves each axis at 0, each button up and no lost read pending.
    memset(&device, 0, sizeof device);
    device.serial = gNext_serial++;
    snprintf(device.info.name, sizeof device.info.name, "%s", name ? name : "");
    device.info.kind = kind;
    device.info.axis_count = std::max(axis_count, 0);
    device.info.button_count = std::max(button_count, 0);
    device.info.has_force_feedback = has_force_feedback != 0;
    device.gain = kHost_effect_gain_max;
    gDevices.push_back(device);
    return static_cast<int>(gDevices.size()) - 1;
}

void HostJoystickNullRemove(int index) {
    // Later devices move down one index, and their open handles still find them by serial. Effects
    // of the removed device stay in gEffects, but no handle reaches them any more.
    if (DeviceAt(index)) gDevices.erase(gDevices.begin() + index);
}

void HostJoystickNullSetAxis(int index, int axis, int32_t value) {
    tNull_device* device = DeviceAt(index);
    // The limit is the size of the state array, not the device's own axis_count.
    if (device && axis >= 0 && axis < kHost_joystick_max_axes)
        device->state.axes[axis] = std::clamp<int32_t>(value, -32768, 32767);
}

void HostJoystickNullSetButton(int index, int button, int down) {
    tNull_device* device = DeviceAt(index);
    if (device && button >= 0 && button < kHost_joystick_max_buttons) device->state.buttons[button] = down != 0;
}

void HostJoystickNullLoseNextRead(int index) {
    if (tNull_device* device = DeviceAt(index)) device->lose_next_read = 1;
}

int HostForceFeedbackNullRecordCount() { return static_cast<int>(gRecords.size()); }

int HostForceFeedbackNullRecord(int i, tHost_ff_record* record) {
    if (i < 0 || i >= static_cast<int>(gRecords.size())) return 0;
    *record = gRecords[i];
    return 1;
}

void HostForceFeedbackNullClearRecords() { gRecords.clear(); }

int HostForceFeedbackNullIsPlaying(int handle, int effect_id) {
    tNull_effect* made = EffectOf(handle, effect_id);
    if (!made || !made->playing) return 0;
    // A negative duration is endless, whatever the iterations.
    if (made->effect.duration_us < 0) return 1;
    // Multiplied in 64 bits, since microseconds soon outgrow 32. An effect of 100000 us started
    // twice lasts 200000 us: it plays at 150000 and has ended at 210000.
    uint64_t length = static_cast<uint64_t>(made->effect.duration_us) * static_cast<uint64_t>(made->iterations);
    return HostNullNowUs() - made->start_us < length;
}

int HostForceFeedbackNullGain(int index) {
    tNull_device* device = DeviceAt(index);
    return device ? device->gain : 0;
}

// gNext_serial runs on, while handles, effect ids and indices start from 0 again.
void HostJoystickNullReset() {
    gDevices.clear();
    gHandles.clear();
    gEffects.clear();
    gRecords.clear();
}
