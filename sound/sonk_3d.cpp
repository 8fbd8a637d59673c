// The sound library's 3D sound: the listener, one-shot sounds at a point and
// the sources whose sounds the service starts and keeps up to date, each
// placed by distance (volume), side (pan) and relative speed (Doppler).
#include <cmath>
#include <cstring>

#include "kit/kit_memory.h"
#include "platform/memory.h"
#include "sound/sonk.h"
#include "sound/sonk_internal.h"

namespace {

// Places sounds around the listener and keeps them placed while they play. Each service copies the
// registered listener vectors, then SonkServiceSources starts the bound sounds that are due.
// Sources and one-shots take the same path: a temporary channel is filled in, SonkUpdate3DChannel
// works out volume, pan and frequency or refuses it, and only then is a real channel taken.
// SonkService3DChannel repeats that calculation for playing channels. A source and its channel
// point at each other, and the link counts only while their tags agree, since a channel can pass
// to another sound.
const int kUnity = 65536;
// Compared with a squared distance, so one-shots are heard up to about 12.2 units away.
const float kPoint_range = 150.0f;
const float kShort_vector = 2.384185791015625e-07f;  // 2^-22

// 65536 is 1.0 in 16.16, so -1 leaves the rate alone and 32768 halves it.
int FactorOf(int factor) { return factor == -1 ? kUnity : factor; }

int Finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// A null vector clears the target, which is how a missing velocity comes to mean standing still.
void Copy3(float* to, const float* from) {
    if (from != nullptr)
        std::memcpy(to, from, 3 * sizeof(float));
    else
        to[0] = to[1] = to[2] = 0.0f;
}

// The unit vector of v, or (1, 0, 0) for one too short to have a direction.
void Normalise(float* out, const float* v) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negated comparison so that a length that is not a number also takes the fixed
    // direction. A sound exactly at the listener comes through here, with an offset of zero.
    if (!(length >= kShort_vector)) {
        out[0] = 1.0f, out[1] = 0.0f, out[2] = 0.0f;
        return;
    }
    for (int i = 0; i < 3; i++) out[i] = v[i] / length;
}

int SampleRate(const tSonk_descriptor* descriptor) {
    return descriptor->header != nullptr ? descriptor->header->sample_rate : 0;
}

int IsSource(const tSonk_source* source) {
    // Compares addresses without reading the source passed in, so a pointer to a source already
    // released can be refused without touching freed memory.
    for (const tSonk_source* s = gSonk.first_source; s != nullptr; s = s->next)
        if (s == source) return 1;
    return 0;
}

int PlaysFor(const tSonk_channel* channel, const tSonk_source* source) {
    // The tag is what tells the source's own sound from a later one on the same channel; tag 0
    // stands for no sound and matches nothing.
    return channel != nullptr && channel->source == source && channel->tag != 0 && channel->tag == source->tag;
}

// The source loses its channel: it is stopped when it still plays for it.
void ForgetChannel(tSonk_source* source) {
    // Stops the channel only if PlaysFor confirms the link. A channel that has gone to another
    // sound keeps playing, and just the source's side of the link is cleared.
    tSonk_channel* channel = source->channel;
    if (channel != nullptr && PlaysFor(channel, source)) {
        channel->mode_3d = 0;
        SonkStopChannel(channel);
    }
    if (channel != nullptr && channel->source == source) channel->source = nullptr;
    source->channel = nullptr;
    source->tag = 0;
}

// Silences a source as a change of its volume to 0 does.
void Silence(tSonk_source* source) { SonkChangeSourceSound(nullptr, -1, source, -1.0f, -1, -1, 0, -1, -1); }

// A sample's descriptor loaded for play: 0, or the error.
int LoadForPlay(tSonk_descriptor* descriptor) {
    if (descriptor->header != nullptr) return 0;
    return SonkLoadDescriptorSample(descriptor) != 0 ? kSonk_error_sample : 0;
}

// Starts a source's bound sound; out of range, or any failure, leaves it
// without channel and tag.
void StartSourceSound(tSonk_source* source) {
    tSonk_descriptor* descriptor = SonkFindDescriptor(source->sound_id);
    // These cases return without an error, and the source is tried again at a later service.
    if (descriptor == nullptr || descriptor->type != kSonk_type_sample || source->outlet == nullptr) return;
    if (LoadForPlay(descriptor) != 0) {
        SonkFail(kSonk_error_sample);
        return;
    }
    tSonk_channel values = {};
    values.mode_3d = 2;
    values.source = source;
    values.range = source->range;
    values.base_volume = source->volume;
    // The sample's rate times the drawn pitch, the source's pitch and its speed. With 22050 Hz, a
    // drawn pitch of 1.0, pitch 40960 and speed 65536 the result is 13781 Hz.
    values.base_frequency =
        static_cast<int>(SonkDrawPitch(descriptor) * SampleRate(descriptor) *
                         (static_cast<double>(source->pitch) / kUnity) * (static_cast<double>(source->speed) / kUnity));
    values.frequency = values.base_frequency;
    if (source->position == nullptr) return;
    Copy3(values.position, source->position);
    Copy3(values.velocity, source->velocity);
    if (!SonkUpdate3DChannel(&values, 1)) return;
    tSonk_start start = {};
    start.volume = values.volume;
    start.pan = values.pan;
    start.repeats = source->repeats;
    start.three_d = &values;
    tSonk_tag tag = SonkStartOnChannel(source->outlet, descriptor, start);
    // Channel and tag are still empty here, which is the state in which SonkServiceSources may try
    // again.
    if (tag == 0) return;
    // The real channel is looked up by its tag, because values is a local that ends with this
    // call.
    source->channel = SonkFindChannel(tag);
    source->tag = tag;
}

// A one-shot 3D sound (3D mode 1, no Doppler) at a point, or following a
// source when one is given; repeats -1 are the bank entry's.
tSonk_tag StartOneShot(tSonk_outlet* outlet, int id, const float* position, const float* velocity, tSonk_source* source,
                       int repeats, int volume, int pitch, int speed) {
    // A null outlet is reported with the same error as an unknown id.
    tSonk_descriptor* descriptor = outlet != nullptr ? SonkFindDescriptor(id) : nullptr;
    if (descriptor == nullptr) {
        SonkFail(kSonk_error_unknown_id);
        return 0;
    }
    if (descriptor->type != kSonk_type_sample) return 0;
    if (LoadForPlay(descriptor) != 0) {
        SonkFail(kSonk_error_sample);
        return 0;
    }
    if (volume > 255) volume = 255;
    // Any negative volume is replaced by one drawn from the bank entry, while a volume above 255
    // has already been cut to 255.
    if (volume < 0) volume = SonkDrawVolume(descriptor);
    tSonk_channel values = {};
    values.mode_3d = 1;
    // With a source given, SonkUpdate3DChannel reads that source's vectors at every update, so the
    // sound follows it. The source's own channel and tag are not set, so its bound sound is left
    // alone.
    values.source = source;
    values.range = kPoint_range;
    values.base_volume = volume;
    values.base_frequency = static_cast<int>(SonkDrawPitch(descriptor) * SampleRate(descriptor) *
                                             (static_cast<double>(FactorOf(pitch)) / kUnity) *
                                             (static_cast<double>(FactorOf(speed)) / kUnity));
    values.frequency = values.base_frequency;
    Copy3(values.position, position);
    Copy3(values.velocity, velocity);
    // Out of range returns 0 without recording an error, and Doppler is off for one-shots.
    if (position == nullptr || !SonkUpdate3DChannel(&values, 0)) return 0;
    tSonk_start start = {};
    start.volume = values.volume;
    start.pan = values.pan;
    start.repeats = repeats;
    start.three_d = &values;
    return SonkStartOnChannel(outlet, descriptor, start);
}

tSonk_tag StartAtSource(tSonk_outlet* outlet, int id, tSonk_source* source, int volume, int pitch, int speed) {
    if (!gSound_enabled) return 0;
    if (source == nullptr || !IsSource(source)) {
        SonkFail(kSonk_error_source);
        return 0;
    }
    return StartOneShot(outlet, id, source->position, source->velocity, source, -1, volume, pitch, speed);
}

// The 3D channel playing a tag: 0, 7 for an unknown tag, 11 for a sound
// that is not 3D.
int Find3DChannel(tSonk_tag tag, tSonk_channel** found) {
    *found = SonkFindChannel(tag);
    if (*found == nullptr) return SonkFail(kSonk_error_unknown_tag);
    if ((*found)->mode_3d == 0) return SonkFail(kSonk_error_not_3d);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- set-up and listener

int SonkSetup3D(float world_scale, float air_density, float air_pressure) {
    float scale = world_scale == -1.0f ? 0.25f : world_scale;
    float density = air_density == -1.0f ? 1.2f : air_density;
    float pressure = air_pressure == -1.0f ? 130000.0f : air_pressure;
    // With the defaults this is the root of 130000 / 1.2, about 329; the scale of 0.25 brings it
    // to about 82 world units a second, the figure the Doppler step divides by.
    gSonk.speed_of_sound = std::sqrt(pressure / density);
    gSonk.scaled_speed_of_sound = gSonk.speed_of_sound * scale;
    Copy3(gSonk.listener_position, nullptr);
    Copy3(gSonk.listener_velocity, nullptr);
    Copy3(gSonk.listener_orientation, nullptr);
    return 0;
}

int SonkSetListenerPosition(const float* position) {
    // Only the pointer is kept, and it is read again at each listener service, so the vector must
    // stay valid for as long as it is registered. The same holds for the velocity and the
    // orientation.
    gSonk.listener_position_source = position;
    return 0;
}

int SonkSetListenerVelocity(const float* velocity) {
    gSonk.listener_velocity_source = velocity;
    return 0;
}

int SonkSetListenerOrientation(const float* orientation) {
    gSonk.listener_orientation_source = orientation;
    return 0;
}

// ---------------------------------------------------------------- the 3D update

int SonkUpdate3DChannel(tSonk_channel* channel, int doppler) {
    // A channel tied to a source takes the source's vectors first, so a position set on the
    // channel by hand lasts only until the next update.
    tSonk_source* source = channel->source;
    if (source != nullptr && source->position != nullptr) {
        Copy3(channel->position, source->position);
        if (source->velocity != nullptr) Copy3(channel->velocity, source->velocity);
    }
    const float* listener = gSonk.listener_position;
    // Values that are not finite are never handed to the mixer: such a
    // sound is out of range.
    if (!Finite3(channel->position) || !Finite3(channel->velocity) || !Finite3(listener) ||
        !Finite3(gSonk.listener_velocity) || !Finite3(gSonk.listener_orientation))
        return 0;
    float offset[3];
    for (int i = 0; i < 3; i++) offset[i] = channel->position[i] - listener[i];
    float squared = offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2];
    // The range is set against the squared distance, which saves a root for sounds too far away: a
    // range of 250 reaches about 15.8 units. The negated test also refuses a range that is not a
    // number. Volume, pan and frequency are still untouched at this point.
    if (!(channel->range >= squared)) return 0;
    float distance = squared != 0.0f ? std::sqrt(squared) : 0.0f;
    int frequency = channel->base_frequency;
    // A sound at the listener's own place has no direction to move along, so its frequency is left
    // as it is; this also avoids a division by zero.
    if (doppler && distance != 0.0f && gSonk.scaled_speed_of_sound > 0.0f) {
        float closing = 0.0f;
        // The sum is positive when the sound moves away from the listener, which lowers the factor
        // below 1.
        for (int i = 0; i < 3; i++) closing += offset[i] * (channel->velocity[i] - gSonk.listener_velocity[i]);
        // At a scaled speed of sound of 82.3, a sound leaving at 20 units a second gets about 0.76
        // and one approaching at 20 gets about 1.24. The clamp after it limits the shift to half
        // or double the frequency.
        float factor = 1.0f - closing / distance / gSonk.scaled_speed_of_sound;
        if (std::isnan(factor)) return 0;
        factor = factor < 0.5f ? 0.5f : (factor > 2.0f ? 2.0f : factor);
        frequency = static_cast<int>(static_cast<double>(channel->base_frequency) * factor);
    }
    // Volume halves at 6 units and falls to a third at 12. A base volume of 240 heard from 3 units
    // becomes 160, or 208 with the 1.3 boost used when attenuation is 0.
    float attenuation = 1.0f / (distance / 6.0f + 1.0f);
    if (gSonk.attenuation == 0) attenuation *= 1.3f;
    float orientation[3], direction[3];
    Normalise(orientation, gSonk.listener_orientation);
    Normalise(direction, offset);
    // The orientation points to the listener's left, so the sign is turned to make right positive:
    // with (-1, 0, 0), a sound straight along +x gives a pan of +1.
    channel->pan = -(orientation[0] * direction[0] + orientation[1] * direction[1] + orientation[2] * direction[2]);
    float volume = static_cast<float>(channel->base_volume) * attenuation;
    // The boost can carry a near sound past the top, as 255 x 1.3 does, so the result is held
    // within 0 to 255.
    channel->volume = volume < 0.0f ? 0 : (volume > 255.0f ? 255 : static_cast<int>(volume));
    channel->frequency = frequency;
    return 1;
}

int SonkService3DChannel(tSonk_channel* channel) {
    tSonk_source* source = channel->source;
    // True for a source's bound sound. A one-shot that follows a source has 3D mode 1, so it gets
    // no Doppler and is stopped by itself without changing the source.
    int for_source = channel->mode_3d == 2 && source != nullptr && source->active;
    // Out of range, a bound sound is silenced through its source, which unlinks both sides; a
    // plain stop is enough for a one-shot.
    if (!SonkUpdate3DChannel(channel, for_source)) {
        if (for_source)
            Silence(source);
        else
            SonkStopChannel(channel);
        return 0;
    }
    // A bound sound that has ended is silenced too, so its client has to give the source a volume
    // again before it can restart.
    if (for_source && !SonkChannelIsPlaying(channel)) {
        Silence(source);
        return 0;
    }
    SonkApplyVolume(channel);
    SonkApplyFrequency(channel);
    return 1;
}

// ---------------------------------------------------------------- one-shot sounds

tSonk_tag SonkStartSoundAtPoint(tSonk_outlet* outlet, int id, const float* position, const float* velocity, int repeats,
                                int volume, int pitch, int speed) {
    if (!gSound_enabled) return 0;
    // A negative count becomes 0 here, so the -1 that StartOneShot passes on for the bank entry's
    // count comes only from StartAtSource.
    return StartOneShot(outlet, id, position, velocity, nullptr, repeats < 0 ? 0 : repeats, volume, pitch, speed);
}

// ---------------------------------------------------------------- sources

tSonk_source* SonkCreateSource(const float* position, const float* velocity, tSonk_outlet* outlet) {
    if (!gSound_enabled) return nullptr;
    tSonk_source* source = static_cast<tSonk_source*>(BrMemAllocate(sizeof(tSonk_source), kMem_Sonk_source));
    if (source == nullptr) {
        SonkFail(kSonk_error_memory);
        return nullptr;
    }
    // Zeroed fields leave the new source inactive and silent until a sound is bound to it.
    std::memset(source, 0, sizeof *source);
    // The client's vectors are pointed at, not copied, so they must outlive the source or be
    // replaced through SonkSetSourceVectors.
    source->position = position;
    source->velocity = velocity;
    source->outlet = outlet;
    source->previous = gSonk.last_source;
    if (gSonk.last_source != nullptr)
        gSonk.last_source->next = source;
    else
        gSonk.first_source = source;
    gSonk.last_source = source;
    return source;
}

int SonkReleaseSource(tSonk_source* source) {
    if (source == nullptr || !IsSource(source)) return SonkFail(kSonk_error_source);
    // Runs while the source is still on the list and readable. After it, no channel may keep a
    // pointer to the source, because SonkUpdate3DChannel would read it after the free below.
    ForgetChannel(source);
    // A finishing channel may still name it.
    for (tSonk_outlet* outlet = gSonk.first_outlet; outlet != nullptr; outlet = outlet->next)
        for (tSonk_channel* channel = outlet->first_channel; channel != nullptr; channel = channel->next)
            if (channel->source == source) channel->source = nullptr;
    if (source->previous != nullptr)
        source->previous->next = source->next;
    else
        gSonk.first_source = source->next;
    if (source->next != nullptr)
        source->next->previous = source->previous;
    else
        gSonk.last_source = source->previous;
    BrMemFree(source);
    return 0;
}

int SonkBindSourceSound(tSonk_outlet* outlet, int id, tSonk_source* source, float range, int period, int repeats,
                        int volume, int pitch, int speed) {
    // All the checks and the loading come before anything is changed, so a bind that fails leaves
    // the source's present sound as it was.
    if (source == nullptr || !IsSource(source)) return SonkFail(kSonk_error_source);
    tSonk_descriptor* descriptor = SonkFindDescriptor(id);
    if (descriptor == nullptr) return SonkFail(kSonk_error_unknown_id);
    // A sound that is not a sample answers 0, but nothing is bound.
    if (descriptor->type != kSonk_type_sample) return 0;
    if (descriptor->header == nullptr && SonkLoadDescriptorSample(descriptor) != 0) return SonkFail(kSonk_error_sample);
    // The old sound is dropped before the new values are written, so that stopping it cannot
    // overwrite them.
    ForgetChannel(source);
    source->outlet = outlet;
    source->sound_id = id;
    source->volume = volume < 0 ? 128 : (volume > 255 ? 255 : volume);
    source->range = range;
    source->period = period;
    source->pitch = pitch < 0 ? kUnity : pitch;
    source->speed = speed < 0 ? kUnity : speed;
    source->repeats = repeats <= 0 ? 0 : repeats;
    // Makes a periodic sound due at once: with a period of 5000 and a 40 ms frame, the next
    // service counts 5040, which is past the period.
    source->elapsed = period;
    source->active = 1;
    return 0;
}

// Updates the source and, if it still plays its own sound, the channel as well, so most changes
// are heard without a restart. The outlet argument is ignored, which is why Silence can pass null.
// A new sound or volume 0 ends the present one; SonkServiceSources starts the new sound later.
int SonkChangeSourceSound(tSonk_outlet*, int id, tSonk_source* source, float range, int period, int repeats, int volume,
                          int pitch, int speed) {
    if (source == nullptr || !IsSource(source)) return SonkFail(kSonk_error_source);
    int changed = 0;
    if (id != -1 && id != source->sound_id) {
        tSonk_descriptor* descriptor = SonkFindDescriptor(id);
        if (descriptor == nullptr) return SonkFail(kSonk_error_unknown_id);
        if (descriptor->type == kSonk_type_sample) {
            source->sound_id = id;
            if (descriptor->header == nullptr && SonkLoadDescriptorSample(descriptor) != 0)
                return SonkFail(kSonk_error_sample);
            changed = 1;
        }
    }
    // Null when the channel has passed to another sound, so that none of the changes below reach a
    // sound that is not this source's.
    tSonk_channel* channel = PlaysFor(source->channel, source) ? source->channel : nullptr;
    // Speed is stored for the next start; the channel now playing is not changed by it.
    if (speed != -1) source->speed = speed <= 0 ? kUnity : speed;
    if (pitch != -1) {
        // The channel receives a new base frequency, which SonkUpdate3DChannel turns into the one
        // heard. For 22050 Hz, a drawn pitch of 1.0 and pitch 70960, the base is 23874.
        source->pitch = pitch <= 0 ? kUnity : pitch;
        if (channel != nullptr && channel->type == kSonk_type_sample && channel->descriptor != nullptr)
            channel->base_frequency = static_cast<int>(SonkDrawPitch(channel->descriptor) *
                                                       SampleRate(channel->descriptor) * source->pitch / kUnity);
    }
    if (repeats != -1) {
        source->repeats = repeats <= 0 ? 0 : repeats;
        if (channel != nullptr) channel->repeats = source->repeats;
    }
    if (range != -1.0f) {
        source->range = range;
        if (channel != nullptr) channel->range = range;
    }
    if (period != -1) source->period = period;
    if (volume != -1) {
        // A negative volume other than -1 counts as 0 here, whereas SonkBindSourceSound takes a
        // negative one as 128.
        source->volume = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
        if (channel != nullptr) channel->base_volume = source->volume;
    }
    if (source->channel != nullptr) {
        // A channel taken by another sound is only forgotten.
        if (channel == nullptr) {
            ForgetChannel(source);
        } else if ((volume != -1 && source->volume == 0) || changed) {
            // A detach through SonkDetachChannelSource would zero the volume, and a source changed
            // to a new sound needs its volume to be started again.
            int kept_volume = source->volume;
            ForgetChannel(source);
            source->volume = kept_volume;
        }
    }
    return 0;
}

// Ends the link from the channel's side. It acts only if the source names this same channel, so a
// one-shot that merely follows the source does not disturb it. Volume 0 keeps the source quiet
// until its client sets one, and a periodic source counts its period from zero.
void SonkDetachChannelSource(tSonk_channel* channel) {
    tSonk_source* source = channel->source;
    if (source == nullptr || source->channel != channel) return;
    source->channel = nullptr;
    source->tag = 0;
    source->elapsed = 0;
    source->volume = 0;
}

// Cuts sources loose from an outlet so that none keeps a pointer to it or to its channels. It
// stops no sound itself. The sources stay on the list but are inactive, and need a new
// SonkBindSourceSound before they play again.
void SonkForgetOutletSources(const tSonk_outlet* outlet) {
    for (tSonk_source* source = gSonk.first_source; source != nullptr; source = source->next) {
        if (source->outlet != outlet) continue;
        source->outlet = nullptr;
        source->active = 0;
        source->channel = nullptr;
        source->tag = 0;
    }
}

// Frees every source without stopping channels or clearing their source pointers, so no channel
// tied to a source may be serviced afterwards. Clients' pointers to sources end here as well.
void SonkFreeSources() {
    while (gSonk.first_source != nullptr) {
        tSonk_source* next = gSonk.first_source->next;
        BrMemFree(gSonk.first_source);
        gSonk.first_source = next;
    }
    gSonk.last_source = nullptr;
}

// ---------------------------------------------------------------- the service

void SonkServiceSources() {
    for (tSonk_source* source = gSonk.first_source; source != nullptr; source = source->next) {
        if (!source->active) continue;
        // Time is counted only for periodic sources, and it runs on while their sound is playing.
        if (source->period > 0) source->elapsed += static_cast<int>(gSonk.frame_time);
        // The channel now carries another sound; the link is dropped so that the source can be
        // started again in this same pass.
        if (source->channel != nullptr && source->channel->tag != source->tag) ForgetChannel(source);
        if (source->channel != nullptr) continue;
        // A periodic source gets one try each time its period has passed. The count restarts even
        // if it was silent or out of range, so with a period of 5000 ms a missed turn waits for
        // more than another 5000.
        if (source->period != 0 && source->elapsed > source->period && source->tag == 0) {
            if (source->volume > 0) StartSourceSound(source);
            source->elapsed = 0;
            continue;
        }
        // Finite periodic sounds wait for the branch above. Looping or continuous ones go on and
        // are tried at every service while they have no channel, which is how they come back when
        // the listener returns to their range.
        if ((source->repeats != 0 && source->period != 0) || source->tag != 0) continue;
        if (source->volume > 0) StartSourceSound(source);
        source->elapsed = 0;
    }
}

void SonkService3DListenerAndSources() {
    // The listener is brought up to date before the sources, because new sounds are placed against
    // these copies. A null position or orientation keeps the last copy, but a null velocity clears
    // it.
    if (gSonk.listener_position_source != nullptr) Copy3(gSonk.listener_position, gSonk.listener_position_source);
    Copy3(gSonk.listener_velocity, gSonk.listener_velocity_source);
    if (gSonk.listener_orientation_source != nullptr)
        Copy3(gSonk.listener_orientation, gSonk.listener_orientation_source);
    SonkServiceSources();
}

// ---------------------------------------------------------------- not used by the game

tSonk_tag SonkStartSoundAtSource(tSonk_outlet* outlet, int id, tSonk_source* source) {
    // The three -1 values ask for a volume drawn from the bank entry and for pitch and speed of
    // 1.0.
    return StartAtSource(outlet, id, source, -1, -1, -1);
}

tSonk_tag SonkStartSoundAtSourceFull(tSonk_outlet* outlet, int id, tSonk_source* source, int volume, int pitch,
                                     int speed) {
    return StartAtSource(outlet, id, source, volume, pitch, speed);
}

int SonkSetSourceVectors(tSonk_source* source, const float* position, const float* velocity) {
    if (!gSound_enabled) return 0;
    if (source == nullptr || !IsSource(source)) return SonkFail(kSonk_error_source);
    // A sound already playing for the source moves to the new vectors at its next update, without
    // a restart.
    source->position = position;
    source->velocity = velocity;
    return 0;
}

int SonkSetSoundPosition(tSonk_tag tag, const float* position) {
    if (!gSound_enabled) return 0;
    tSonk_channel* channel = nullptr;
    int result = Find3DChannel(tag, &channel);
    // Only the stored position changes here; volume and pan follow when the channel is next
    // serviced.
    if (result == 0 && position != nullptr) Copy3(channel->position, position);
    return result;
}

int SonkSetSoundVelocity(tSonk_tag tag, const float* velocity) {
    if (!gSound_enabled) return 0;
    tSonk_channel* channel = nullptr;
    int result = Find3DChannel(tag, &channel);
    // One-shots are updated without Doppler, so this does not alter their pitch, but a velocity
    // that is not finite makes the next update treat the sound as out of range.
    if (result == 0 && velocity != nullptr) Copy3(channel->velocity, velocity);
    return result;
}

int SonkRegisterListener(const float* position, const float* velocity, const float* orientation) {
    // All three pointers are replaced, nulls included, and nothing is copied before the next
    // listener service.
    SonkSetListenerPosition(position);
    SonkSetListenerVelocity(velocity);
    SonkSetListenerOrientation(orientation);
    return 0;
}
