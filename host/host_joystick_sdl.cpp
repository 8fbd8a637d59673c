// The sdl backend's joysticks: SDL's joystick and haptic devices.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/host_internal.h"
#include "host/host_joystick_internal.h"

namespace {

// An effect can outlive its place on the device: after an unload the tHost_effect copy stays, and
// SdlStart or SdlDownload loads it again from there.
struct tSdl_effect {
    int known;   // 0 once destroyed
    int loaded;  // on the device (sdl_id valid)
    int sdl_id;
    tHost_effect effect;
};

struct tSdl_device {
    SDL_Joystick* joystick;  // null once closed
    SDL_Haptic* haptic;
    // The index is the effect id. Destroyed entries stay in place so that the other ids keep their
    // meaning.
    std::vector<tSdl_effect> effects;
};

std::vector<tSdl_device> gDevices;  // by handle

// Starts the joystick and haptic subsystems when they are not running. A
// shutdown of SDL ends them with every device; handles of that time are
// forgotten without closing.
int EnsureSubsystems() {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {
        // Ending the subsystem has already closed these joysticks, so closing them here would use
        // dead pointers. With the list empty, old handles fail the range check in DeviceOf.
        gDevices.clear();
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            fprintf(stderr, "host: SDL joysticks: %s\n", SDL_GetError());
            return 0;
        }
    }
    if (!SDL_WasInit(SDL_INIT_HAPTIC) && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        // Joysticks can be read without force feedback, so this failure still returns 1. The start
        // is tried again on every call, hence the flag that prints the message once.
        static int reported;
        if (!reported) fprintf(stderr, "host: SDL force feedback: %s\n", SDL_GetError());
        reported = 1;
    }
    return 1;
}

tSdl_device* DeviceOf(int handle) {
    // EnsureSubsystems has to come first: it may empty gDevices, and the range check must see the
    // list after that.
    if (!EnsureSubsystems() || handle < 0 || handle >= static_cast<int>(gDevices.size())) return nullptr;
    tSdl_device* device = &gDevices[handle];
    return device->joystick ? device : nullptr;
}

// Null also for a device that opened without haptics, which is how the force-feedback calls refuse
// it.
tSdl_device* HapticOf(int handle) {
    tSdl_device* device = DeviceOf(handle);
    return device && device->haptic ? device : nullptr;
}

// The pointer leads into the device's effects vector, so it is good only until the next SdlCreate
// or SdlClose on that device.
tSdl_effect* EffectOf(int handle, int effect_id) {
    tSdl_device* device = HapticOf(handle);
    if (!device || effect_id < 0 || effect_id >= static_cast<int>(device->effects.size())) return nullptr;
    tSdl_effect* effect = &device->effects[effect_id];
    return effect->known ? effect : nullptr;
}

// value of -range..range in 0..10000 units as SDL's -max..max.
Sint16 Level(int64_t value, int64_t gain) {
    // 64-bit steps keep the products from overflowing. A value of 5000 at gain 5000 becomes 2500,
    // then 2500 * 32767 / 10000 = 8191.
    int64_t scaled = value * gain / kHost_effect_gain_max * 32767 / kHost_effect_gain_max;
    return static_cast<Sint16>(std::clamp<int64_t>(scaled, -32767, 32767));
}

// Maps 0..10000 onto 0..full and raises negative values to 0: 5000 with full 65535 gives 32767.
Uint16 Unsigned(int64_t value, int64_t full) {
    return static_cast<Uint16>(std::clamp<int64_t>(value * full / kHost_effect_gain_max, 0, full));
}

// Rounds down to whole milliseconds and stops at 65535, about 65.5 seconds, instead of wrapping in
// the 16-bit field.
Uint16 Milliseconds16(uint64_t microseconds) {
    return static_cast<Uint16>(std::min<uint64_t>(microseconds / 1000, 65535));
}

Uint32 Length(int64_t duration_us) {
    if (duration_us < 0) return SDL_HAPTIC_INFINITY;
    // The cap sits one below SDL_HAPTIC_INFINITY, so a very long finite effect cannot turn into an
    // endless one.
    return static_cast<Uint32>(std::min<int64_t>(duration_us / 1000, SDL_HAPTIC_INFINITY - 1));
}

void Direction(const tHost_effect& effect, SDL_HapticDirection* direction) {
    direction->type = SDL_HAPTIC_POLAR;
    // SDL's polar form takes hundredths of a degree. The remainder keeps the sign in C++, so -9000
    // needs a full turn added to become 27000, while 45000 becomes 9000.
    int32_t hundredths = effect.direction % 36000;
    direction->dir[0] = hundredths < 0 ? hundredths + 36000 : hundredths;
}

// Triggers: SDL counts buttons from 1, 0 is none.
Uint16 TriggerButton(const tHost_effect& effect) {
    return effect.trigger_button < 0 ? 0 : static_cast<Uint16>(effect.trigger_button + 1);
}

// The fields the constant, ramp and periodic forms share.
template <typename Form>
void FillShared(const tHost_effect& effect, Uint16 type, Form* form) {
    // SDL_HapticEffect is a union of forms that begin with the type, so the type tells SDL which
    // form was filled.
    form->type = type;
    Direction(effect, &form->direction);
    form->length = Length(effect.duration_us);
    form->button = TriggerButton(effect);
    form->interval = Milliseconds16(effect.trigger_interval_us);
    // Without an envelope the attack and fade fields keep the zeros from Translate's memset.
    if (effect.has_envelope) {
        form->attack_length = Milliseconds16(effect.envelope.attack_time_us);
        form->attack_level = Unsigned(effect.envelope.attack_level, 32767);
        form->fade_length = Milliseconds16(effect.envelope.fade_time_us);
        form->fade_level = Unsigned(effect.envelope.fade_level, 32767);
    }
}

// The SDL form of an effect, and the capability bit it needs.
unsigned int Translate(const tHost_effect& effect, SDL_HapticEffect* out) {
    memset(out, 0, sizeof *out);
    int64_t gain = std::clamp<int64_t>(effect.gain, 0, kHost_effect_gain_max);
    switch (effect.kind) {
    case eHost_effect_constant:
        FillShared(effect, SDL_HAPTIC_CONSTANT, &out->constant);
        out->constant.level = Level(effect.magnitude, gain);
        return SDL_HAPTIC_CONSTANT;
    case eHost_effect_ramp:
        FillShared(effect, SDL_HAPTIC_RAMP, &out->ramp);
        out->ramp.start = Level(effect.ramp_start, gain);
        out->ramp.end = Level(effect.ramp_end, gain);
        return SDL_HAPTIC_RAMP;
    case eHost_effect_periodic: {
        // SDL 2 has no square wave; the sine stands in for it.
        static const Uint16 kWaves[] = {SDL_HAPTIC_SINE, SDL_HAPTIC_SINE, SDL_HAPTIC_TRIANGLE, SDL_HAPTIC_SAWTOOTHUP,
                                        SDL_HAPTIC_SAWTOOTHDOWN};
        SDL_HapticPeriodic& p = out->periodic;
        // The clamp keeps an out-of-range variant inside the table: -1 picks the first wave and 9
        // the last.
        FillShared(effect, kWaves[std::clamp(effect.variant, 0, 4)], &p);
        p.period = Milliseconds16(effect.period_us);
        p.magnitude = Level(effect.magnitude, gain);
        p.offset = Level(effect.offset, gain);
        p.phase = static_cast<Uint16>(effect.phase % 36000);
        return p.type;
    }
    case eHost_effect_condition: {
        SDL_HapticCondition& c = out->condition;
        static const Uint16 kConditions[] = {SDL_HAPTIC_SPRING, SDL_HAPTIC_DAMPER, SDL_HAPTIC_INERTIA,
                                             SDL_HAPTIC_FRICTION};
        c.type = kConditions[std::clamp(effect.variant, 0, 3)];
        c.length = Length(effect.duration_us);
        c.button = TriggerButton(effect);
        c.interval = Milliseconds16(effect.trigger_interval_us);
        for (int axis = 0; axis < 3; axis++) {
            // SDL's condition has three axes, the host's effect at most two. An axis beyond
            // axis_count takes the first axis's values: with axis_count 2 the sources are 0, 1, 0.
            const tHost_condition& from = effect.conditions[axis < effect.axis_count && axis < 2 ? axis : 0];
            // Saturations and coefficients are strengths and scale with the gain. The dead band
            // and center are positions, so they do not.
            c.right_sat[axis] = Unsigned(from.positive_saturation * gain / kHost_effect_gain_max, 65535);
            c.left_sat[axis] = Unsigned(from.negative_saturation * gain / kHost_effect_gain_max, 65535);
            c.right_coeff[axis] = Level(from.positive_coefficient, gain);
            c.left_coeff[axis] = Level(from.negative_coefficient, gain);
            c.deadband[axis] = Unsigned(from.dead_band, 65535);
            // Passing the full gain makes Level's gain step change nothing.
            c.center[axis] = Level(from.offset, kHost_effect_gain_max);
        }
        return c.type;
    }
    }
    return 0;
}

// Call this only for an effect that is not loaded, since a new sdl_id overwrites the old one and
// the old effect could no longer be freed. On failure the effect is left as it was.
int Load(tSdl_device* device, tSdl_effect* effect) {
    SDL_HapticEffect sdl;
    unsigned int needs = Translate(effect->effect, &sdl);
    if (!needs || !(SDL_HapticQuery(device->haptic) & needs)) return 0;
    int id = SDL_HapticNewEffect(device->haptic, &sdl);
    if (id < 0) return 0;
    effect->sdl_id = id;
    effect->loaded = 1;
    return 1;
}

// Does nothing on the device when the effect is not loaded, so it can be repeated.
void Unload(tSdl_device* device, tSdl_effect* effect) {
    if (effect->loaded) SDL_HapticDestroyEffect(device->haptic, effect->sdl_id);
    effect->loaded = 0;
}

int SdlCount() {
    if (!EnsureSubsystems()) return 0;
    int count = SDL_NumJoysticks();
    return count < 0 ? 0 : count;
}

int SdlGetInfo(int index, tHost_joystick_info* info) {
    if (index < 0 || index >= SdlCount()) return 0;
    // The axis and button counts need an open joystick. SDL counts opens, so the close below does
    // not end a handle that already has this device open.
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) return 0;
    memset(info, 0, sizeof *info);
    const char* name = SDL_JoystickName(joystick);
    snprintf(info->name, sizeof info->name, "%s", name ? name : "");
    switch (SDL_JoystickGetType(joystick)) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER: info->kind = eHost_joystick_gamepad; break;
    case SDL_JOYSTICK_TYPE_WHEEL: info->kind = eHost_joystick_wheel; break;
    default: info->kind = eHost_joystick_other; break;
    }
    info->axis_count = std::max(SDL_JoystickNumAxes(joystick), 0);
    info->button_count = std::max(SDL_JoystickNumButtons(joystick), 0);
    // The haptic calls need their subsystem, which may have failed to start; the device then
    // counts as having no force feedback.
    info->has_force_feedback = SDL_WasInit(SDL_INIT_HAPTIC) && SDL_JoystickIsHaptic(joystick) == SDL_TRUE;
    SDL_JoystickClose(joystick);
    return 1;
}

int SdlOpen(int index) {
    if (index < 0 || index >= SdlCount()) return -1;
    tSdl_device device;
    device.joystick = SDL_JoystickOpen(index);
    if (!device.joystick) return -1;
    device.haptic = nullptr;
    if (SDL_WasInit(SDL_INIT_HAPTIC) && SDL_JoystickIsHaptic(device.joystick) == SDL_TRUE)
        device.haptic = SDL_HapticOpenFromJoystick(device.joystick);
    gDevices.push_back(device);
    return static_cast<int>(gDevices.size()) - 1;
}

void SdlClose(int handle) {
    tSdl_device* device = DeviceOf(handle);
    if (!device) return;
    if (device->haptic) {
        // Effects go before their haptic device, and the haptic device before the joystick it was
        // opened from.
        for (tSdl_effect& effect : device->effects) Unload(device, &effect);
        SDL_HapticClose(device->haptic);
    }
    SDL_JoystickClose(device->joystick);
    // The emptied entry stays in gDevices so that later handles keep their index; the null
    // joystick makes DeviceOf refuse this one.
    device->joystick = nullptr;
    device->haptic = nullptr;
    device->effects.clear();
}

int SdlRead(int handle, tHost_joystick_state* state) {
    tSdl_device* device = DeviceOf(handle);
    if (!device) return 0;
    // Polls the devices now; without it the getters below would return the values of the last
    // update.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(device->joystick)) return 0;
    // Axes and buttons the device lacks read as 0.
    memset(state, 0, sizeof *state);
    int axes = std::min(SDL_JoystickNumAxes(device->joystick), static_cast<int>(kHost_joystick_max_axes));
    for (int axis = 0; axis < axes; axis++) state->axes[axis] = SDL_JoystickGetAxis(device->joystick, axis);
    int buttons = std::min(SDL_JoystickNumButtons(device->joystick), static_cast<int>(kHost_joystick_max_buttons));
    for (int button = 0; button < buttons; button++)
        state->buttons[button] = SDL_JoystickGetButton(device->joystick, button) != 0;
    return 1;
}

int SdlCreate(int handle, const tHost_effect* effect) {
    tSdl_device* device = HapticOf(handle);
    if (!device) return -1;
    tSdl_effect made = {1, 0, -1, *effect};
    // Nothing is stored when loading fails, so a failed create uses up no id.
    if (!Load(device, &made)) return -1;
    device->effects.push_back(made);
    return static_cast<int>(device->effects.size()) - 1;
}

int SdlUpdate(int handle, int effect_id, const tHost_effect* effect) {
    tSdl_effect* made = EffectOf(handle, effect_id);
    if (!made) return 0;
    made->effect = *effect;
    // An unloaded effect only needs its copy changed; the next Load translates the new values.
    if (!made->loaded) return 1;
    SDL_HapticEffect sdl;
    if (!Translate(*effect, &sdl)) return 0;
    return SDL_HapticUpdateEffect(HapticOf(handle)->haptic, made->sdl_id, &sdl) == 0;
}

int SdlStart(int handle, int effect_id, int iterations) {
    tSdl_effect* made = EffectOf(handle, effect_id);
    if (!made) return 0;
    tSdl_device* device = HapticOf(handle);
    // Starting an unloaded effect loads it first, which can fail when the device has no room left.
    if (!made->loaded && !Load(device, made)) return 0;
    return SDL_HapticRunEffect(device->haptic, made->sdl_id, iterations < 1 ? 1 : iterations) == 0;
}

int SdlStop(int handle, int effect_id) {
    tSdl_effect* made = EffectOf(handle, effect_id);
    if (!made) return 0;
    // An unloaded effect cannot be playing, so stopping it succeeds without asking SDL.
    return !made->loaded || SDL_HapticStopEffect(HapticOf(handle)->haptic, made->sdl_id) == 0;
}

int SdlUnload(int handle, int effect_id) {
    tSdl_effect* made = EffectOf(handle, effect_id);
    if (!made) return 0;
    Unload(HapticOf(handle), made);
    return 1;
}

int SdlDownload(int handle, int effect_id) {
    tSdl_effect* made = EffectOf(handle, effect_id);
    if (!made) return 0;
    return made->loaded || Load(HapticOf(handle), made);
}

int SdlDestroy(int handle, int effect_id) {
    tSdl_effect* made = EffectOf(handle, effect_id);
    if (!made) return 0;
    Unload(HapticOf(handle), made);
    // The entry stays but EffectOf refuses it from now on, so the id is not reused.
    made->known = 0;
    return 1;
}

int SdlStopAll(int handle) {
    tSdl_device* device = HapticOf(handle);
    return device && SDL_HapticStopAll(device->haptic) == 0;
}

int SdlReset(int handle) {
    tSdl_device* device = HapticOf(handle);
    if (!device) return 0;
    SDL_HapticStopAll(device->haptic);
    // The effects stay known, and a later start or download puts them back on the device.
    for (tSdl_effect& effect : device->effects) Unload(device, &effect);
    return 1;
}

int SdlSetGain(int handle, int gain) {
    tSdl_device* device = HapticOf(handle);
    if (!device || !(SDL_HapticQuery(device->haptic) & SDL_HAPTIC_GAIN)) return 0;
    // SDL takes the gain as 0..100, so 7550 becomes 75 and 12000 becomes 100.
    int percent = std::clamp(gain, 0, static_cast<int>(kHost_effect_gain_max)) / 100;
    return SDL_HapticSetGain(device->haptic, percent) == 0;
}

}  // namespace

// Keep the order of tHost_joystick_backend's members.
const tHost_joystick_backend kHost_joystick_sdl = {
    SdlCount, SdlGetInfo, SdlOpen,     SdlClose,   SdlRead,    SdlCreate, SdlUpdate,  SdlStart,
    SdlStop,  SdlUnload,  SdlDownload, SdlDestroy, SdlStopAll, SdlReset,  SdlSetGain,
};
