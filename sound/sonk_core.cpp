// The sound library's core: start-up, outlets and channels, starting and
// stopping sounds by tag, volumes and pitches, the service and reverse mode.
#include <cmath>
#include <cstring>

#include "kit/kit_memory.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "sound/sonk.h"
#include "sound/sonk_internal.h"

// A start looks up a descriptor, draws its volume and pitch, claims a channel of an outlet, loads
// the sample if needed and answers a tag; later calls find the channel again by that tag. All of
// it hangs off gSonk: a linked list of outlets, each with its own list of channels, beside
// descriptors that channels share. Stopping a sound only marks its channel as finishing, and
// SonkService is what makes the channel free, so it has to run regularly. SonkInit leaves the
// library disabled, and until SonkEnable is called starts answer 0 without recording an error.
tSonk_state gSonk;
// Kept outside gSonk, so the reset in SonkInit does not touch it; SonkInit clears it through
// SonkDisable instead.
int gSound_enabled = 0;

namespace {

// Stands in when the bank gives -1 as the lowest volume and when a caller passes a negative one.
const int kDefault_volume = 128;
// 1.0 in the 16.16 fixed point used for pitch and speed factors; 32768 is half speed and 131072
// double.
const int kUnity = 65536;

// A negative volume means the default, not silence: -5 gives 128, 0 stays 0 and 400 gives 255.
int ClampVolume(int volume) { return volume < 0 ? kDefault_volume : (volume > 255 ? 255 : volume); }

}  // namespace

int SonkDrawVolume(const tSonk_descriptor* descriptor) {
    if (descriptor->volume_min == -1) return kDefault_volume;
    // The upper bound is left out: 10 to 20 draws 10 + (0 to 9), so at most 19. The test also
    // keeps the divisor above 0; equal or reversed bounds answer the lower one without using up a
    // random number.
    if (descriptor->volume_min < descriptor->volume_max)
        return descriptor->volume_min + NextRandomOf(&gSonk.random) % (descriptor->volume_max - descriptor->volume_min);
    return descriptor->volume_min;
}

// The pitch factor drawn log-uniformly in the entry's range; 1.0 without one.
// A range that does not start above 0 has no logarithm: it plays at 1.0.
double SonkDrawPitch(const tSonk_descriptor* descriptor) {
    // Equal or reversed bounds count as no range here, and these early returns leave the random
    // stream where it was.
    if (descriptor->type != kSonk_type_sample || descriptor->pitch_min == -1 ||
        descriptor->pitch_min >= descriptor->pitch_max || descriptor->pitch_min <= 0)
        return 1.0;
    double low = std::log(static_cast<double>(descriptor->pitch_min));
    double high = std::log(static_cast<double>(descriptor->pitch_max));
    // Drawing between logarithms makes equal ratios equally likely. For 32768 to 131072, a draw of
    // 0 gives 0.5, a draw of 32767 gives 2.0 and one halfway gives about 1.0. Dividing by kUnity
    // turns the fixed-point value into a plain factor.
    return std::exp(low + NextRandomOf(&gSonk.random) * (high - low) / 32767.0) / kUnity;
}

namespace {

// Without a loaded header the rate is 0, so a song or CD track ends up with a frequency of 0.
int SampleRate(const tSonk_descriptor* descriptor) {
    return descriptor->header != nullptr ? descriptor->header->sample_rate : 0;
}

// -1 is the callers' way to say "unchanged".
int FactorOf(int factor) { return factor == -1 ? kUnity : factor; }

// How hard a channel is to displace. Priority counts in full and volume adds at most 6 (255 / 40),
// so priority 50 at volume 0 stands at 50 and priority 0 at volume 255 at 6.
int Standing(const tSonk_channel* channel) {
    return channel->descriptor != nullptr ? channel->descriptor->priority + channel->volume / 40 : 0;
}

// A free channel of the outlet, or the weakest playing one when its standing
// is below the claim (its sound is stopped), or null.
tSonk_channel* AllocateChannel(tSonk_outlet* outlet, int claim) {
    tSonk_channel* candidate = outlet->first_channel;
    if (candidate == nullptr) return nullptr;
    int lowest = Standing(candidate);
    for (tSonk_channel* channel = outlet->first_channel; channel != nullptr; channel = channel->next) {
        // The first free channel wins at once, even if a weaker playing one was already noted. A
        // finishing channel is not free: the service has yet to release it.
        if (!channel->in_use && !channel->finishing) {
            channel->in_use = 1;
            return channel;
        }
        // With <= the later of two equally weak channels is chosen.
        if (channel->in_use && !channel->finishing && Standing(channel) <= lowest) {
            candidate = channel;
            lowest = Standing(channel);
        }
    }
    // The search begins with the first channel as candidate, which may itself be finishing and
    // then can't be taken. A claim must be strictly higher: a standing of 2 resists a claim of 2
    // and yields to 3.
    if (candidate->finishing || Standing(candidate) >= claim) return nullptr;
    // The stop leaves the finishing mark set on the channel. SonkStartOnChannel clears it for the
    // new sound; otherwise the next service would free the channel while that sound plays.
    SonkStopChannel(candidate);
    candidate->in_use = 1;
    return candidate;
}

// The upper 24 bits count starts in steps of 256 and the low 8 hold the outlet's id: counter 512
// on outlet 258 gives 512 + 2 = 514. A counter that wraps to 0 is moved on to 256, since outlet 0
// would then produce tag 0, which means "no sound".
tSonk_tag NextTag(const tSonk_outlet* outlet) {
    gSonk.tag_counter += 256;
    if (gSonk.tag_counter == 0) gSonk.tag_counter = 256;
    return gSonk.tag_counter | (outlet->id & 0xFF);
}

// The mark sits on the descriptor because its channels share one buffer: the hook runs only when
// the buffer's direction differs from the mode, not at each start. The hook receives the channel's
// tag and may look the channel up by it, so tag, type and descriptor must be set before this call.
void ApplyReverseMode(tSonk_channel* channel) {
    tSonk_descriptor* descriptor = channel->descriptor;
    if (gSonk.reverse_mode && !descriptor->reversed) {
        if (gSonk.reverse_hooks[0] != nullptr) gSonk.reverse_hooks[0](1, channel->tag);
        descriptor->reversed = 1;
    } else if (!gSonk.reverse_mode && descriptor->reversed) {
        if (gSonk.reverse_hooks[1] != nullptr) gSonk.reverse_hooks[1](1, channel->tag);
        descriptor->reversed = 0;
    }
}

}  // namespace

// The start every form shares, from the channel choice on.
tSonk_tag SonkStartOnChannel(tSonk_outlet* outlet, tSonk_descriptor* descriptor, const tSonk_start& values) {
    // The claim weighs the other way round from Standing: volume counts in full and priority by
    // 40ths. Volume 40 at priority 0 claims 40 and displaces a full-volume sound of priority 0,
    // which stands at 6.
    tSonk_channel* channel = AllocateChannel(outlet, values.volume + descriptor->priority / 40);
    if (channel == nullptr) {
        SonkFail(kSonk_error_no_channel);
        return 0;
    }
    channel->volume = values.volume;
    channel->pan = values.pan;
    if (descriptor->type == kSonk_type_sample && descriptor->header == nullptr &&
        SonkLoadDescriptorSample(descriptor) != 0) {
        // AllocateChannel has already marked the channel in use, and the service clears that only
        // for finishing channels, so without this mark the failed start would go on occupying it.
        channel->finishing = 1;
        SonkFail(kSonk_error_sample);
        return 0;
    }
    // Has to follow the load, since the rate comes from the sample's header. A rate of 22050 with
    // pitch 1.0 and scale 0.5 plays at 11025.
    channel->frequency = static_cast<int>(values.pitch * SampleRate(descriptor) * values.scale);
    // A MIDI channel keeps its descriptor after it finishes, so the earlier song is let go here,
    // when a different sound takes over. This must come before the type and descriptor are
    // overwritten below.
    if (channel->type == kSonk_type_midi && channel->descriptor != nullptr && channel->descriptor != descriptor)
        SonkReleaseSample(static_cast<int>(channel->descriptor->id));
    channel->mode_3d = 0;
    channel->source = nullptr;
    // The channel passed in serves as a template for the 3D state, and its frequency replaces the
    // one worked out above. The previous position starts equal to the current one.
    if (values.three_d != nullptr) {
        const tSonk_channel* from = values.three_d;
        std::memcpy(channel->position, from->position, sizeof channel->position);
        std::memcpy(channel->velocity, from->velocity, sizeof channel->velocity);
        std::memcpy(channel->previous_position, from->position, sizeof channel->previous_position);
        channel->base_volume = from->base_volume;
        channel->base_frequency = from->base_frequency;
        channel->range = from->range;
        channel->frequency = from->frequency;
        channel->mode_3d = from->mode_3d;
        channel->source = from->source;
    }
    channel->descriptor = descriptor;
    channel->type = descriptor->type;
    // A negative count defers to the bank's entry, and a negative count there becomes 0.
    int repeats = values.repeats >= 0 ? values.repeats : descriptor->repeats;
    channel->repeats = repeats < 0 ? 0 : repeats;
    // Also clears the mark left by SonkStopChannel when the channel was taken from another sound.
    channel->finishing = 0;
    channel->stop_mode = 0;
    // Set before the reverse hook and the play call, both of which work on a channel that already
    // has its tag.
    channel->tag = NextTag(outlet);
    if (channel->type == kSonk_type_sample) ApplyReverseMode(channel);
    int result = SonkPlayChannel(channel);
    if (result != 0) {
        channel->finishing = 1;
        SonkFail(result);
        return 0;
    }
    return channel->tag;
}

namespace {

// Writes the outlet's previous link but not its next, which must be null on entry or the list
// would not end here.
void AppendOutlet(tSonk_outlet* outlet) {
    outlet->previous = gSonk.last_outlet;
    if (gSonk.last_outlet != nullptr)
        gSonk.last_outlet->next = outlet;
    else
        gSonk.first_outlet = outlet;
    gSonk.last_outlet = outlet;
    gSonk.outlet_count++;
}

// The outlet's own links stay as they were, so it has to be freed or appended anew afterwards.
void UnlinkOutlet(tSonk_outlet* outlet) {
    if (outlet->previous != nullptr)
        outlet->previous->next = outlet->next;
    else
        gSonk.first_outlet = outlet->next;
    if (outlet->next != nullptr)
        outlet->next->previous = outlet->previous;
    else
        gSonk.last_outlet = outlet->previous;
    gSonk.outlet_count--;
}

int SetChannelPitch(tSonk_tag tag, int factor) {
    tSonk_channel* channel = SonkFindChannel(tag);
    if (channel == nullptr) return SonkFail(kSonk_error_unknown_tag);
    // A song or CD track accepts the call and stays unchanged.
    if (channel->type != kSonk_type_sample || channel->descriptor == nullptr) return 0;
    // The factor applies to the sample's own rate, not to the current frequency, so repeated calls
    // don't build up. The product needs 64 bits: 22050 x 131072 is about 2.9 billion, past the
    // 32-bit signed limit, before the division brings it to 44100.
    channel->frequency =
        static_cast<int>(static_cast<int64_t>(SampleRate(channel->descriptor)) * FactorOf(factor) / kUnity);
    SonkApplyFrequency(channel);
    return 0;
}

}  // namespace

// Passes the code through so callers can record and return in one step. A 0 leaves the stored
// error alone, so SonkLastError may answer a failure from before several successful calls.
int SonkFail(int code) {
    if (code != 0) gSonk.error = code;
    return code;
}

int SonkLastError() { return gSonk.error; }

tSonk_channel* SonkFindChannel(tSonk_tag tag) {
    // Every outlet's channels are searched for the whole tag: outlet ids
    // past 255 share their low 8 bits.
    if (tag == 0) return nullptr;
    for (tSonk_outlet* outlet = gSonk.first_outlet; outlet != nullptr; outlet = outlet->next)
        for (tSonk_channel* channel = outlet->first_channel; channel != nullptr; channel = channel->next)
            if (channel->tag == tag) return channel;
    return nullptr;
}

// ---------------------------------------------------------------- start-up

int SonkInit(const char* bank_path, int alias_column, const char* variant_folder) {
    // A start that failed halfway leaves the back end or the sentinel behind, so either one is
    // enough to call for a shutdown before the state is wiped.
    if (gSonk.back_end_started || gSonk.sentinel != nullptr) SonkShutdown();
    // The random stream is carried across the reset, so a restart continues the sequence instead
    // of repeating it.
    tRandom_stream random = gSonk.random;
    gSonk = tSonk_state();
    gSonk.random = random;
    SonkDisable();
    SonkStopAllMidiAndCD();
    if (!SonkStartBackEnd()) return SonkFail(kSonk_error_no_back_end);
    // From here on a failing return leaves what was built in place; SonkShutdown or the next
    // SonkInit clears it.
    gSonk.sentinel = static_cast<tSonk_descriptor*>(BrMemAllocate(sizeof(tSonk_descriptor), kMem_Sonk_sentinel));
    if (gSonk.sentinel == nullptr) return SonkFail(kSonk_error_memory);
    gSonk.sentinel->id = kSonk_sentinel_id;
    gSonk.sentinel->alias = -1;
    gSonk.last_descriptor = gSonk.sentinel;
    if (variant_folder != nullptr && *variant_folder != '\0') {
        std::string path = bank_path != nullptr ? bank_path : "";
        // Both kinds of separator are accepted. "DATA/SOUND/SOUND.TXT" with "ZOMSOUND" gives
        // "DATA/SOUND/ZOMSOUND", and a path without a separator gives the bare folder name.
        size_t cut = path.find_last_of("\\/");
        gSonk.variant_folder = (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + variant_folder;
    }
    if (SonkLoadSoundBank(bank_path, alias_column) != 0) return SonkFail(kSonk_error_no_bank);
    // Makes the first frame time count from the start-up instead of from 0.
    gSonk.last_service_time = PDGetMilliseconds();
    gSonk.spare_channels = nullptr;
    return 0;
}

int SonkShutdown() {
    // Comes before SonkDisable because stopping does nothing once the library is disabled.
    SonkStopAllSounds();
    SonkStopAllMidiAndCD();
    SonkDisable();
    // Everything the library holds goes, whether or not it was enabled; the
    // channels first, as they play the descriptors.
    while (gSonk.first_outlet != nullptr) SonkReleaseOutlet(gSonk.first_outlet);
    SonkFreeSources();
    SonkFreeDescriptors();
    // SonkReleaseOutlet parks channels on this list and does not free them, so it is emptied after
    // the last outlet is gone.
    while (gSonk.spare_channels != nullptr) {
        tSonk_channel* next = gSonk.spare_channels->next;
        BrMemFree(gSonk.spare_channels);
        gSonk.spare_channels = next;
    }
    // Last, because stopping channels above still calls into the back end. The flag keeps a second
    // shutdown from stopping it again.
    if (gSonk.back_end_started) SonkStopBackEnd();
    gSonk.back_end_started = 0;
    return 0;
}

int SonkEnable() {
    gSound_enabled = 1;
    return 0;
}

// The sounds must be stopped while the flag is still set. Their channels stay finishing until a
// service runs after the library is enabled again.
int SonkDisable() {
    SonkStopAllSounds();
    gSound_enabled = 0;
    return 0;
}

int SonkToggleEnabled() { return gSound_enabled ? SonkDisable() : SonkEnable(); }

int SonkIsEnabled() { return gSound_enabled; }

// ---------------------------------------------------------------- outlets

tSonk_outlet* SonkCreateOutlet(int channel_count) {
    if (!gSound_enabled) return nullptr;
    if (channel_count <= 0) {
        SonkFail(kSonk_error_no_channel);
        return nullptr;
    }
    tSonk_outlet* outlet = static_cast<tSonk_outlet*>(BrMemAllocate(sizeof(tSonk_outlet), kMem_Sonk_outlet));
    if (outlet == nullptr) {
        SonkFail(kSonk_error_memory);
        return nullptr;
    }
    // Appending through the tail pointer keeps the channels in creation order, the order in which
    // AllocateChannel offers them.
    tSonk_channel** tail = &outlet->first_channel;
    for (int i = 0; i < channel_count; i++) {
        // Only the outlet link is written below, so the remaining fields, next among them, depend
        // on the block arriving filled with zeros.
        tSonk_channel* channel = static_cast<tSonk_channel*>(BrMemAllocate(sizeof(tSonk_channel), kMem_Sonk_channel));
        // Running out of memory partway still yields an outlet with the channels made so far;
        // channel_count tells how many. Only an outlet without a single channel is given up.
        if (channel == nullptr) break;
        channel->outlet = outlet;
        *tail = channel;
        tail = &channel->next;
        outlet->channel_count++;
    }
    if (outlet->channel_count == 0) {
        BrMemFree(outlet);
        SonkFail(kSonk_error_memory);
        return nullptr;
    }
    outlet->volume = 255;
    // Ids rise and are not handed out again when an outlet is released, so after 256 creations the
    // low 8 bits used in tags repeat.
    outlet->id = gSonk.next_outlet_id++;
    AppendOutlet(outlet);
    return outlet;
}

int SonkReleaseOutlet(tSonk_outlet* outlet) {
    if (outlet == nullptr) return SonkFail(kSonk_error_unknown_id);
    tSonk_channel* channel = outlet->first_channel;
    while (channel != nullptr) {
        // Read first, because the channel is wiped and relinked into the spare list below.
        tSonk_channel* next = channel->next;
        if (channel->in_use) SonkStopChannel(channel);
        // SonkStopChannel is skipped for a free channel and returns early for one without a tag,
        // so the source is detached here in either case.
        SonkDetachChannelSource(channel);
        // Also clears the tag, so an old tag no longer leads to this channel.
        std::memset(channel, 0, sizeof *channel);
        channel->next = gSonk.spare_channels;
        gSonk.spare_channels = channel;
        channel = next;
    }
    SonkForgetOutletSources(outlet);
    UnlinkOutlet(outlet);
    BrMemFree(outlet);
    return 0;
}

// A stopped channel still counts until the service frees it.
int SonkCountChannelsInUse(tSonk_outlet* outlet) {
    if (!gSound_enabled || outlet == nullptr) return 0;
    int count = 0;
    for (tSonk_channel* channel = outlet->first_channel; channel != nullptr; channel = channel->next)
        count += channel->in_use ? 1 : 0;
    return count;
}

int SonkSetOutletVolume(tSonk_outlet* outlet, int volume) {
    if (!gSound_enabled) return 0;
    if (outlet == nullptr) return SonkFail(kSonk_error_unknown_id);
    // The floor is 10, so an outlet can't be silenced this way: 0 is stored as 10.
    outlet->volume = volume < 10 ? 10 : (volume > 255 ? 255 : volume);
    for (tSonk_channel* channel = outlet->first_channel; channel != nullptr; channel = channel->next)
        if (channel->in_use) SonkApplyVolume(channel);
    return 0;
}

// No master value is kept. The call overwrites the volume of the outlets that exist now, a 0 ends
// up as 10 in each, and an outlet created later starts at 255.
int SonkSetMasterVolume(int volume) {
    if (!gSound_enabled) return 0;
    volume = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
    for (tSonk_outlet* outlet = gSonk.first_outlet; outlet != nullptr; outlet = outlet->next)
        SonkSetOutletVolume(outlet, volume);
    return 0;
}

// ---------------------------------------------------------------- starting and stopping

tSonk_tag SonkStartSound(tSonk_outlet* outlet, int id) {
    if (!gSound_enabled) return 0;
    // A missing outlet is reported with the same error as an unknown id.
    tSonk_descriptor* descriptor = outlet != nullptr ? SonkFindDescriptor(id) : nullptr;
    if (descriptor == nullptr) {
        SonkFail(kSonk_error_unknown_id);
        return 0;
    }
    tSonk_start values = {};
    // Volume is drawn before pitch, and SonkStartSoundFull keeps that order, so both forms use up
    // the random stream alike.
    values.volume = SonkDrawVolume(descriptor);
    values.pitch = SonkDrawPitch(descriptor);
    values.pan = 0.0f;
    values.scale = 1.0;
    // Leaves the repeat count to the bank's entry.
    values.repeats = -1;
    return SonkStartOnChannel(outlet, descriptor, values);
}

tSonk_tag SonkStartSoundFull(tSonk_outlet* outlet, int id, int repeats, int left_volume, int right_volume, int pitch,
                             int speed) {
    if (!gSound_enabled) return 0;
    tSonk_descriptor* descriptor = outlet != nullptr ? SonkFindDescriptor(id) : nullptr;
    if (descriptor == nullptr) {
        SonkFail(kSonk_error_unknown_id);
        return 0;
    }
    left_volume = ClampVolume(left_volume);
    right_volume = ClampVolume(right_volume);
    tSonk_start values = {};
    SonkDrawVolume(descriptor);  // drawn as for a plain start, then replaced
    // Sides of -5 and 400 are clamped to 128 and 255, giving volume 191 and a pan of 127 / 255,
    // about 0.5. Pan runs from -1 (left only) to 1 (right only).
    values.volume = (left_volume + right_volume) / 2;
    values.pitch = SonkDrawPitch(descriptor);
    values.pan = static_cast<float>(right_volume - left_volume) / 255.0f;
    // Pitch and speed multiply: 32768 for both gives 0.25, and -1 for either leaves it out.
    values.scale = static_cast<double>(FactorOf(pitch)) / kUnity * FactorOf(speed) / kUnity;
    // Clamped to 0 so that a negative count does not fall back to the bank's own count.
    values.repeats = repeats < 0 ? 0 : repeats;
    return SonkStartOnChannel(outlet, descriptor, values);
}

int SonkStopChannel(tSonk_channel* channel) {
    // Returned without being recorded; SonkStopSound passes the result through SonkFail.
    if (channel->tag == 0) return kSonk_error_unknown_tag;
    SonkDetachChannelSource(channel);
    channel->stop_mode = 1;
    // A freed MIDI channel can still be reached by the tag it kept, and it must not be marked as
    // finishing again.
    if (channel->in_use) channel->finishing = 1;
    int result = SonkStopChannelBackEnd(channel);
    tSonk_descriptor* descriptor = channel->descriptor;
    // Tests the bit, so flags 3 unload here, whereas the service compares the whole value and
    // unloads for flags 2 alone.
    if (descriptor != nullptr && (descriptor->flags & kSonk_flag_unload_after_play))
        SonkReleaseSample(static_cast<int>(descriptor->id));
    channel->repeats = 1;
    return result;
}

int SonkStopSound(tSonk_tag tag) {
    if (!gSound_enabled) return 0;
    tSonk_channel* channel = SonkFindChannel(tag);
    if (channel == nullptr) return SonkFail(kSonk_error_unknown_tag);
    int result = SonkStopChannel(channel);
    channel->base_volume = 0;
    return SonkFail(result);
}

int SonkStopOutlet(tSonk_outlet* outlet) {
    if (!gSound_enabled || outlet == nullptr) return 0;
    for (tSonk_channel* channel = outlet->first_channel; channel != nullptr; channel = channel->next) {
        if (!channel->in_use) continue;
        channel->mode_3d = 0;
        SonkStopChannel(channel);
    }
    return 0;
}

int SonkStopAllSounds() {
    if (!gSound_enabled) return 0;
    for (tSonk_outlet* outlet = gSonk.first_outlet; outlet != nullptr; outlet = outlet->next) SonkStopOutlet(outlet);
    return 0;
}

// An unknown tag simply answers 0 and records no error.
int SonkSoundIsPlaying(tSonk_tag tag) {
    if (!gSound_enabled) return 0;
    tSonk_channel* channel = SonkFindChannel(tag);
    return channel != nullptr && SonkChannelIsPlaying(channel) ? 1 : 0;
}

// ---------------------------------------------------------------- a playing sound

int SonkSetVolume(tSonk_tag tag, int volume) {
    if (!gSound_enabled) return 0;
    tSonk_channel* channel = SonkFindChannel(tag);
    if (channel == nullptr) return SonkFail(kSonk_error_unknown_tag);
    // Songs and CD tracks ignore the volume and still answer 0.
    if (channel->type == kSonk_type_sample) {
        channel->volume = ClampVolume(volume);
        SonkApplyVolume(channel);
    }
    return 0;
}

// Pan is fixed when a sound starts; while the library is enabled this call fails with the back-end
// error.
int SonkSetPan(tSonk_tag, int) {
    if (!gSound_enabled) return 0;
    return SonkFail(kSonk_error_back_end);
}

int SonkSetPitch(tSonk_tag tag, int factor) {
    if (!gSound_enabled) return 0;
    return SetChannelPitch(tag, factor);
}

// Speed and pitch set the same frequency from the sample's own rate, so the later of the two calls
// replaces the earlier one instead of combining with it.
int SonkSetSpeed(tSonk_tag tag, int factor) { return SonkSetPitch(tag, factor); }

int SonkSetPitchAndTempo(tSonk_tag tag, int factor) {
    if (!gSound_enabled) return 0;
    tSonk_channel* channel = SonkFindChannel(tag);
    if (channel == nullptr) return SonkFail(kSonk_error_unknown_tag);
    // MIDI output is off: a song has no tempo to change; a CD track none.
    return channel->type == kSonk_type_sample ? SetChannelPitch(tag, factor) : 0;
}

int SonkSampleLengthMs(int id) {
    if (!gSound_enabled) return 0;
    tSonk_descriptor* descriptor = SonkFindDescriptor(id);
    // Answers 0 for a sample that isn't loaded, so the length is known only after a load.
    if (descriptor == nullptr || descriptor->header == nullptr || descriptor->header->sample_rate <= 0) return 0;
    // Widened before the multiplication, as 32 bits would overflow beyond about 2.1 million bytes.
    return static_cast<int>(static_cast<int64_t>(descriptor->header->data_size) * 1000 /
                            descriptor->header->sample_rate);
}

// ---------------------------------------------------------------- service

int SonkService(int attenuation, int mode) {
    gSonk.attenuation = attenuation;
    if (!gSound_enabled) return 0;
    uint32_t now = PDGetMilliseconds();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 5 it
    // gives 11.
    gSonk.frame_time = now - gSonk.last_service_time;
    gSonk.last_service_time = now;
    // Runs before the walk over the channels, so a sound that has played out is freed in this same
    // call.
    SonkBackEndPoll();
    if (mode == 1) SonkService3DListenerAndSources();
    for (tSonk_outlet* outlet = gSonk.first_outlet; outlet != nullptr; outlet = outlet->next) {
        for (tSonk_channel* channel = outlet->first_channel; channel != nullptr; channel = channel->next) {
            // Tested first, so a stopped 3D sound or song is released and not serviced or started
            // again.
            if (channel->finishing) {
                channel->finishing = 0;
                tSonk_descriptor* descriptor = channel->descriptor;
                // Compares the whole value: a sample with flags 3 stays loaded when it ends by
                // itself.
                if (descriptor != nullptr && descriptor->flags == kSonk_flag_unload_after_play)
                    SonkReleaseSample(static_cast<int>(descriptor->id));
                channel->in_use = 0;
                // A MIDI channel keeps its tag.
                if (channel->type != kSonk_type_midi) channel->tag = 0;
            } else if (channel->in_use && channel->mode_3d != 0) {
                SonkService3DChannel(channel);
            } else if (channel->in_use && channel->type == kSonk_type_midi && !SonkChannelIsPlaying(channel)) {
                SonkPlayChannel(channel);  // songs loop
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------- reverse mode

int SonkSetReverseMode(tSonk_reverse_hook forward_restore, tSonk_reverse_hook reverse) {
    // A null first hook switches the mode off but keeps the stored hook, because samples already
    // reversed still need it to be turned back. Buffers are not touched here; ApplyReverseMode
    // does that at each sample's next start.
    if (forward_restore != nullptr) gSonk.reverse_hooks[0] = forward_restore;
    gSonk.reverse_hooks[1] = reverse != nullptr ? reverse : gSonk.reverse_hooks[0];
    gSonk.reverse_mode = forward_restore != nullptr;
    return 0;
}

// The first argument is ignored. The turn is made in the descriptor's buffer, so it reaches the
// other channels playing that sample, and a second call undoes it. The reversed mark is left to
// ApplyReverseMode.
int SonkReverseSoundSample(int, tSonk_tag tag) {
    if (!gSound_enabled) return 0;
    tSonk_channel* channel = SonkFindChannel(tag);
    if (channel == nullptr) return SonkFail(kSonk_error_unknown_tag);
    if (channel->type == kSonk_type_sample && channel->descriptor != nullptr) SonkReverseBuffer(channel->descriptor);
    return 0;
}
