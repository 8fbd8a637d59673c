// Force-feedback effects on the game controllers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_joystick.h"
#include "platform/errors.h"
#include "platform/ffb_project.h"
#include "platform/joysticks.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

// Slots fill from the front and keep their index until the reset, so callers can hold a slot
// number. Each keeps the host's effect id, the device it was made on and a description that is
// updated along with the device, which lets later calls detect that nothing changed.
tForce_feedback_slot gForce_feedback_effects[kMax_force_feedback_effects];
// Also the index of the next free slot. It rises only after the host has made an effect, so a
// failed creation leaves no gap.
int gForce_feedback_effect_count = 0;
// The three built-in slots are -1 until CreateForceFeedbackEffects makes them, and stay -1 where
// creation fails. ValidSlot turns -1 away, so their callers then do nothing.
int gFriction_effect = -1;
int gForce_effect = -1;
int gCollision_effect = -1;

namespace {

// Gains and magnitudes run to 10000, so one percent is 100. The 1500 ms limit applies to durations
// set later through SetForceFeedbackEffectParams, not to those given at creation.
enum { kMax_duration_ms = 1500, kMax_direction = 360, kFull_gain = 10000, kDegree_hundredths = 36000 };

const char kProject_file[] = "FFB.IFR";

// The periodic kinds, square to sawtooth down, as the host names them.
const tHost_waveform kWaveforms[] = {eHost_wave_square, eHost_wave_sine, eHost_wave_triangle, eHost_wave_sawtooth_up,
                                     eHost_wave_sawtooth_down};

// Parameter bytes by effect kind.
const int kParam_sizes[] = {4, 8, 16, 16, 16, 16, 16, 16, 24, 48, 24, 24, 24};

int ValidSlot(int slot) {
    // The count is tested before the table is read, so -1 and slots not yet taken are refused
    // without touching an entry.
    return slot >= 0 && slot < gForce_feedback_effect_count && gForce_feedback_effects[slot].effect >= 0;
}

int HandleOf(const tForce_feedback_slot& slot) {
    // A device index outside the table gives -1 instead of reading past the handles.
    return slot.device >= 0 && slot.device < kMax_joysticks ? gJoystick_handles[slot.device] : -1;
}

int DoesForceFeedback(int device) {
    // The range test comes first: it guards both the handle lookup and the shift of the mask.
    return device >= 0 && device < gJoystick_count && gJoystick_handles[device] >= 0 &&
           ((gForce_feedback_mask >> device) & 1u);
}

// A trigger as the description holds it: -1 none, else the button's data
// offset (a value of 32 or more already is one).
int32_t TriggerOffset(int trigger) {
    // With 32 buttons, 5 becomes the button offset + 5, while 40 is returned as it is.
    // ToHostEffect takes the offset off again.
    if (trigger < 0) return -1;
    return trigger < kJoystick_buttons ? kJoystick_button_offset + trigger : trigger;
}

// Hundredths of a degree, kept within one turn (no product overflows).
int32_t DirectionHundredths(int64_t degrees) {
    // The remainder keeps the sign of the product, so a negative one gets a full turn added: -90
    // gives -9000 and then 27000. 450 gives 9000, and 360 gives 0.
    int64_t hundredths = degrees * 100 % kDegree_hundredths;
    return static_cast<int32_t>(hundredths < 0 ? hundredths + kDegree_hundredths : hundredths);
}

// Takes six consecutive words, the 24 bytes of one condition, in the order the host's structure
// expects.
tHost_condition ConditionAt(const int32_t* words) {
    tHost_condition condition = {words[0], words[1], words[2], words[3], words[4], words[5]};
    return condition;
}

// The host's form of a description; 0 for a kind the host cannot make.
int ToHostEffect(const tForce_feedback_effect_desc& desc, tHost_effect* out) {
    // Each kind fills only its own fields, so the others have to start at zero.
    std::memset(out, 0, sizeof *out);
    // A negative duration stands for endless and gets the host's own value for that.
    out->duration_us = desc.duration < 0 ? static_cast<int64_t>(kHost_effect_infinite) : desc.duration;
    out->gain = static_cast<int32_t>(std::min<uint32_t>(desc.gain, kFull_gain));
    // Undoes TriggerOffset. A missing trigger, or an offset that does not fall on a button the
    // host knows, becomes -1.
    int32_t button = desc.trigger_button - kJoystick_button_offset;
    out->trigger_button = desc.trigger_button >= 0 && button >= 0 && button < kHost_joystick_max_buttons ? button : -1;
    out->trigger_interval_us = desc.trigger_interval;
    // Kept at 1 or 2 before the loop, which uses it as the bound for the axis arrays.
    out->axis_count = std::clamp(desc.axis_count, 1, 2);
    // Offsets count bytes, four to an axis: 0 is axis 0 and 4 is axis 1.
    for (int i = 0; i < out->axis_count; i++) out->axes[i] = desc.axis_offsets[i] / 4;
    out->direction = desc.direction;
    out->has_envelope = desc.has_envelope;
    out->envelope = {desc.envelope[0], static_cast<uint32_t>(desc.envelope[1]), desc.envelope[2],
                     static_cast<uint32_t>(desc.envelope[3])};
    const int32_t* p = desc.params;
    switch (desc.kind) {
    case kEffect_kind_constant:
        out->kind = eHost_effect_constant;
        out->magnitude = p[0];
        return 1;
    case kEffect_kind_ramp:
        out->kind = eHost_effect_ramp;
        out->ramp_start = p[0];
        out->ramp_end = p[1];
        return 1;
    case kEffect_kind_square:
    case kEffect_kind_sine:
    case kEffect_kind_triangle:
    case kEffect_kind_sawtooth_up:
    case kEffect_kind_sawtooth_down:
        out->kind = eHost_effect_periodic;
        // Works only while the kinds from square to sawtooth down are consecutive and in the order
        // of kWaveforms.
        out->variant = kWaveforms[desc.kind - kEffect_kind_square];
        out->magnitude = p[0];
        out->offset = p[1];
        out->phase = static_cast<uint32_t>(p[2]);
        out->period_us = static_cast<uint32_t>(p[3]);
        return 1;
    case kEffect_kind_spring:
    case kEffect_kind_spring_2:
    case kEffect_kind_damper:
    case kEffect_kind_inertia:
    case kEffect_kind_friction:
        out->kind = eHost_effect_condition;
        // Both spring kinds end in the last branch; they differ only in the conditions below.
        out->variant = desc.kind == kEffect_kind_damper     ? eHost_condition_damper
                       : desc.kind == kEffect_kind_inertia  ? eHost_condition_inertia
                       : desc.kind == kEffect_kind_friction ? eHost_condition_friction
                                                            : eHost_condition_spring;
        out->conditions[0] = ConditionAt(p);
        // Only the two-axis spring carries a second condition, stored behind the first. The other
        // kinds use the same one for both axes.
        out->conditions[1] = desc.kind == kEffect_kind_spring_2 ? ConditionAt(p + kSpec_param_words) : ConditionAt(p);
        return 1;
    default:
        // A custom force needs sample data no description here carries.
        return 0;
    }
}

// Writes the slot's description to the device.
void PassToDevice(const tForce_feedback_slot& slot) {
    tHost_effect effect;
    // A kind the host cannot make sends nothing, so the half-filled effect never leaves this
    // function.
    if (ToHostEffect(slot.desc, &effect)) HostForceFeedbackUpdate(HandleOf(slot), slot.effect, &effect);
}

// Takes the next slot for desc on device: the slot, or -1.
int AddEffectSlot(int device, const tForce_feedback_effect_desc& desc, const char* name) {
    if (gForce_feedback_effect_count >= kMax_force_feedback_effects) {
        DebugPrintf("Reached hardcoded limit for # of effects.");
        return -1;
    }
    if (!DoesForceFeedback(device)) return -1;
    tHost_effect effect;
    // Starting at -1 lets a kind without a host form and a failed creation take the same way out.
    int id = -1;
    if (ToHostEffect(desc, &effect)) id = HostForceFeedbackCreate(gJoystick_handles[device], &effect);
    if (id < 0) {
        DebugPrintf("Force feedback: can't create effect \"%s\"", name ? name : "");
        return -1;
    }
    // Taken only now that the host has an effect. From here the slot holds its own copy of desc,
    // so the caller's may go away.
    int slot = gForce_feedback_effect_count++;
    tForce_feedback_slot& made = gForce_feedback_effects[slot];
    made.effect = id;
    made.device = device;
    made.desc = desc;
    // A name too long for the field is cut, and FindForceFeedbackEffect compares with the cut
    // form. A null name is stored as an empty one.
    std::snprintf(made.name, sizeof made.name, "%s", name ? name : "");
    return slot;
}

}  // namespace

// Kinds outside the table give 0, which makes the parameter copy in the caller copy nothing.
int ForceFeedbackParamSize(int kind) { return kind >= 0 && kind <= kEffect_kind_friction ? kParam_sizes[kind] : 0; }

void SetForceFeedbackAxes(tForce_feedback_effect_desc* desc, int axis_mode) {
    // Any mode other than the two single axes means both. The offsets are in bytes, matching the
    // division by 4 in ToHostEffect.
    if (axis_mode == kEffect_axis_x || axis_mode == kEffect_axis_y) {
        desc->axis_count = 1;
        desc->axis_offsets[0] = axis_mode == kEffect_axis_x ? 0 : 4;
        desc->axis_offsets[1] = 0;
    } else {
        desc->axis_count = 2;
        desc->axis_offsets[0] = 0;
        desc->axis_offsets[1] = 4;
    }
}

int CreateForceFeedbackEffect(int device, const tForce_feedback_spec* spec, const char* name) {
    // Answers -1 while force feedback is off, without a spec, or for a device that lacks it;
    // callers keep that as an empty slot.
    if (!gForce_feedback_active || spec == nullptr || !DoesForceFeedback(device)) return -1;
    if (spec->kind < 0 || spec->kind > kEffect_kind_friction) {
        DebugPrintf("Illegal effect Type");
        return -1;
    }
    tForce_feedback_effect_desc desc;
    // The envelope and unused parameter words must be zero: has_envelope is not set here, and
    // later calls compare against these fields.
    std::memset(&desc, 0, sizeof desc);
    desc.size = 52;
    desc.flags = 0x22;
    // Computed in 64 bits: the built-in effects' durations exceed 32 bits.
    desc.duration = spec->duration_ms == kEffect_infinite_ms ? static_cast<int64_t>(kEffect_infinite)
                                                             : static_cast<int64_t>(spec->duration_ms) * 1000;
    // A negative gain has to be raised to 0 before the cast, which would otherwise turn it into a
    // huge unsigned value.
    desc.gain = static_cast<uint32_t>(std::clamp(spec->gain, 0, static_cast<int>(kFull_gain)));
    desc.trigger_button = TriggerOffset(spec->trigger_button);
    desc.trigger_interval = spec->trigger_interval;
    desc.direction = DirectionHundredths(spec->direction);
    // A wheel gets the X axis alone, whatever axis mode the spec asks for.
    SetForceFeedbackAxes(&desc,
                         gJoystick_devices[device].kind == kJoystick_kind_wheel ? kEffect_axis_x : spec->axis_mode);
    desc.kind = spec->kind;
    desc.param_size = ForceFeedbackParamSize(spec->kind);
    // The two-axis spring's 48 bytes are 12 words, more than the one condition the spec holds, so
    // the copy is limited to the spec's array. A constant force has 4 bytes and copies one word.
    int words = std::min(desc.param_size / 4, static_cast<int>(kSpec_param_words));
    std::copy(spec->params, spec->params + words, desc.params);
    // The caller gives one condition; the two-axis spring takes it for both.
    if (spec->kind == kEffect_kind_spring_2)
        std::copy(spec->params, spec->params + kSpec_param_words, desc.params + kSpec_param_words);
    return AddEffectSlot(device, desc, name);
}

void CreateForceFeedbackEffects() {
    if (!gForce_feedback_active) return;
    // Started and stopped explicitly: their long durations never run out.
    tForce_feedback_spec friction = {
        kEffect_kind_friction, {0, 10000, 10000, 10000, 10000, 0}, 5000000, 5000, kEffect_axis_x, -1, 0, 90};
    tForce_feedback_spec force = {kEffect_kind_constant, {0}, 5000000, 5000, kEffect_axis_x, -1, 0, 90};
    tForce_feedback_spec collision = {kEffect_kind_constant, {0}, 1000000, 5000, kEffect_axis_x, -1, 0, 90};
    // The effects belong to the device current at this moment. Each is made on its own, so one
    // failure leaves the others usable. Force and collision start with magnitude 0, and later
    // calls fill in the real one.
    gFriction_effect = CreateForceFeedbackEffect(gCurrent_joystick, &friction, "Basic Friction");
    gForce_effect = CreateForceFeedbackEffect(gCurrent_joystick, &force, "Basic Force");
    gCollision_effect = CreateForceFeedbackEffect(gCurrent_joystick, &collision, "Collision Force");
}

int ReadForceFeedbackEffectNames(const char* path, char (*names)[kEffect_name_size], int max_names) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    // An unreadable file gives -1, which differs from the 0 of a file without effects.
    if (!ReadProjectFileBytes(path, &bytes, &size)) return -1;
    int count = 0;
    // The callback stores a name before it checks the count, so it must not run at all when there
    // is no room.
    if (max_names > 0) {
        WalkForceFeedbackProject(bytes, size, [&](const char* name, const uint8_t*) {
            std::snprintf(names[count], kEffect_name_size, "%s", name);
            // Answers false once the array is full, to end the walk before a further name would be
            // written past it.
            return ++count < max_names;
        });
    }
    // The bytes belong to this function after the read. The names were copied out, so nothing
    // points into them any more.
    std::free(bytes);
    return count;
}

int LoadForceFeedbackProject() {
    EnsureJoystickDevices();
    int any = 0;
    for (int device = 0; device < gJoystick_count; device++) {
        // Scanned before the test below, which relies on the device's handle and its bit in the
        // mask.
        ScanJoystickCapabilities(device);
        if (DoesForceFeedback(device)) {
            HostForceFeedbackReset(gJoystick_handles[device]);
            any = 1;
        }
    }
    // Without a force-feedback device there is nothing to enable.
    if (!any) return 0;
    // Set before the effects are made, because UnloadForceFeedbackEffect in the loop does nothing
    // while this is 0.
    gForce_feedback_active = 1;
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, kProject_file);
    tForce_feedback_project* project = IFLoadProjectFile(path, gCurrent_joystick);
    // Having no suitable device is a quiet 0 above, but with such a device a project that does not
    // load ends the program.
    if (project == nullptr) PDShowFatalErrorAndExit("Cant enable I-Force");
    char names[kMax_project_effects][kEffect_name_size];
    int count = ReadForceFeedbackEffectNames(path, names, kMax_project_effects);
    // If the names could not be read the count is -1 and the loop does not run.
    for (int i = 0; i < count; i++) {
        int structs = 0;
        const tForce_feedback_effect_desc* desc = IFCreateEffectStructs(project, names[i], &structs);
        if (desc == nullptr || structs < 1) {
            DebugPrintf("Force feedback: no effect \"%s\" in the project", names[i]);
            continue;
        }
        // Only the first structure is used. It is copied into the slot, which is why the project
        // can be released after the loop.
        int slot = AddEffectSlot(gCurrent_joystick, *desc, names[i]);
        // The effect keeps its slot and id but is taken off the device again until it is wanted.
        if (slot >= 0) UnloadForceFeedbackEffect(slot);
    }
    IFReleaseProject(project);
    return gForce_feedback_active;
}

// A null pointer leaves that property as it is. All changes are collected in the slot's
// description first and then go to the device in a single update, and only if something differs.
void SetForceFeedbackEffectParams(int slot, int start, const int* direction_degrees, const uint32_t* duration_ms,
                                  const uint32_t* gain, const int32_t* type_params, const int* trigger_button,
                                  const int32_t* envelope) {
    if (!gForce_feedback_active || !ValidSlot(slot)) return;
    tForce_feedback_effect_desc& desc = gForce_feedback_effects[slot].desc;
    int changed = 0;
    if (direction_degrees != nullptr) {
        // Here the angle is limited rather than wrapped as at creation: -90 becomes 0, and 360
        // stays 36000.
        int32_t direction = std::clamp(*direction_degrees, 0, static_cast<int>(kMax_direction)) * 100;
        changed |= direction != desc.direction;
        desc.direction = direction;
    }
    if (duration_ms != nullptr) {
        // Endless is tested before the limit, which would otherwise cut it to 1500 ms. A request
        // for 3000 ms is stored as 1500000 microseconds.
        int64_t duration = *duration_ms == kEffect_infinite_ms
                               ? static_cast<int64_t>(kEffect_infinite)
                               : static_cast<int64_t>(std::min<uint32_t>(*duration_ms, kMax_duration_ms)) * 1000;
        changed |= duration != desc.duration;
        desc.duration = duration;
    }
    if (gain != nullptr) {
        uint32_t value = std::min<uint32_t>(*gain, kFull_gain);
        changed |= value != desc.gain;
        desc.gain = value;
    }
    if (type_params != nullptr) {
        // The caller's array must hold as many words as the effect's kind has: one for a constant
        // force, six for a friction.
        int words = desc.param_size / 4;
        changed |= !std::equal(type_params, type_params + words, desc.params);
        std::copy(type_params, type_params + words, desc.params);
    }
    if (trigger_button != nullptr) {
        int32_t trigger = TriggerOffset(*trigger_button);
        changed |= trigger != desc.trigger_button;
        desc.trigger_button = trigger;
    }
    if (envelope != nullptr) {
        // A first envelope counts as a change even if its four words equal the zeros already
        // stored, because the device has not been given one yet.
        changed |= !desc.has_envelope || !std::equal(envelope, envelope + 4, desc.envelope);
        desc.has_envelope = 1;
        std::copy(envelope, envelope + 4, desc.envelope);
    }
    if (changed) PassToDevice(gForce_feedback_effects[slot]);
    // Comes after the update so that the effect starts with the new values, and happens even when
    // nothing changed.
    if (start) StartForceFeedbackEffectAt(slot);
}

void StartForceFeedbackEffectAt(int slot) {
    if (!gForce_feedback_active || !ValidSlot(slot)) return;
    const tForce_feedback_slot& made = gForce_feedback_effects[slot];
    // Uses the device the effect was made on, so selecting another joystick later does not send
    // the id to the wrong one.
    HostForceFeedbackStart(HandleOf(made), made.effect, 1);
}

void StopForceFeedbackEffectAt(int slot) {
    if (!gForce_feedback_active || !ValidSlot(slot)) return;
    const tForce_feedback_slot& made = gForce_feedback_effects[slot];
    HostForceFeedbackStop(HandleOf(made), made.effect);
}

void DownloadForceFeedbackEffect(int slot) {
    if (!gForce_feedback_active || !ValidSlot(slot)) return;
    const tForce_feedback_slot& made = gForce_feedback_effects[slot];
    HostForceFeedbackDownload(HandleOf(made), made.effect);
}

void UnloadForceFeedbackEffect(int slot) {
    if (!gForce_feedback_active || !ValidSlot(slot)) return;
    const tForce_feedback_slot& made = gForce_feedback_effects[slot];
    // Slot and description stay, so DownloadForceFeedbackEffect can load the same effect again.
    HostForceFeedbackUnload(HandleOf(made), made.effect);
}

void StopAllForceFeedback(int device) {
    if (gForce_feedback_active && DoesForceFeedback(device)) HostForceFeedbackStopAll(gJoystick_handles[device]);
}

int FindForceFeedbackEffect(const char* name) {
    if (name == nullptr) return -1;
    for (int slot = 0; slot < gForce_feedback_effect_count; slot++) {
        // With duplicate names the first slot wins. The built-in effects are in the same table and
        // can be found by their names too.
        if (std::strcmp(gForce_feedback_effects[slot].name, name) == 0) return slot;
    }
    return -1;
}

const tForce_feedback_effect_desc* GetForceFeedbackEffect(int slot) {
    // Points into the table, so later changes to the slot show through it. The caller must not
    // keep it past the reset.
    return slot >= 0 && slot < gForce_feedback_effect_count ? &gForce_feedback_effects[slot].desc : nullptr;
}

// An unknown or null name becomes slot -1, which the unload ignores.
void UnloadForceFeedbackEffectByName(const char* name) { UnloadForceFeedbackEffect(FindForceFeedbackEffect(name)); }

void ApplyForceFeedbackGain(int percent) {
    // The limits are tested before the multiplication, so a huge percentage cannot overflow: 50
    // gives 5000, 130 gives 10000 and -3 gives 0.
    int gain = percent > 100 ? kFull_gain : (percent < 0 ? 0 : percent * 100);
    if (!gForce_feedback_active || !DoesForceFeedback(gCurrent_joystick)) return;
    // The effects come off before the gain changes and are loaded again after it, so the device
    // takes them back under the new gain.
    for (int slot = 0; slot < gForce_feedback_effect_count; slot++) UnloadForceFeedbackEffect(slot);
    HostForceFeedbackSetGain(gJoystick_handles[gCurrent_joystick], gain);
    // Loads every valid slot, including project effects that LoadForceFeedbackProject had taken
    // off the device.
    for (int slot = 0; slot < gForce_feedback_effect_count; slot++) DownloadForceFeedbackEffect(slot);
}

void SetFrictionFeedback(int gain) {
    if (!gForce_feedback_active || !ValidSlot(gFriction_effect)) return;
    if (gain > 0) {
        uint32_t value = static_cast<uint32_t>(std::min(gain, static_cast<int>(kFull_gain)));
        // Starts the friction on each call, even with an unchanged gain; only the update is
        // skipped then. The gain is above 0 here, so the cast kept its value.
        SetForceFeedbackEffectParams(gFriction_effect, 1, nullptr, nullptr, &value, nullptr, nullptr, nullptr);
    } else {
        StopForceFeedbackEffectAt(gFriction_effect);
    }
}

int SetForceFeedbackMagnitude(int magnitude) {
    if (!gForce_feedback_active || !ValidSlot(gForce_effect)) return 0;
    int32_t value = std::min(magnitude, static_cast<int>(kFull_gain));
    tForce_feedback_slot& made = gForce_feedback_effects[gForce_effect];
    // An unchanged force is neither sent nor restarted. The comparison follows the limit, so 12000
    // asked twice stores 10000 the first time and answers 0 the second.
    if (value == made.desc.params[0]) return 0;
    made.desc.params[0] = value;
    PassToDevice(made);
    StartForceFeedbackEffectAt(gForce_effect);
    return 1;
}

void PlayCollisionEffect(int magnitude, int direction) {
    if (!gForce_feedback_active || !ValidSlot(gCollision_effect)) return;
    tForce_feedback_slot& made = gForce_feedback_effects[gCollision_effect];
    made.desc.params[0] = std::min(magnitude, static_cast<int>(kFull_gain));
    // Already in hundredths of a degree, unlike the whole degrees SetForceFeedbackEffectParams
    // takes, and stored as given.
    made.desc.direction = direction;
    // Sent without comparing, so two equal impacts in a row each give an update and a start.
    PassToDevice(made);
    StartForceFeedbackEffectAt(gCollision_effect);
}

void ForceFeedbackResetForTests() {
    std::memset(gForce_feedback_effects, 0, sizeof gForce_feedback_effects);
    // A cleared slot has effect id 0, which counts as a real id, so it is the zero count that
    // makes the slots invalid.
    gForce_feedback_effect_count = 0;
    gFriction_effect = -1;
    gForce_effect = -1;
    gCollision_effect = -1;
}
