// Timed random sounds of the track files: a spec read and written back in
// the text syntax of track sound generators and special volumes.
#include <cmath>
#include <cstdio>

#include "cars/car_file_reader.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/storage.h"
#include "platform/win32_main.h"
#include "sound/sonk.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "world/track.h"

namespace {

// Turns the text lines of a timed sound into a tSound_spec and back. A keyword's place in this
// table is the spec's timing_kind in both directions, so reordering it changes what files mean.
// Reading checks each value as it comes and hands a bad one to SoundFileFault, which ends the game
// with the track file's name and line; the code after a check relies on that call not returning.
const char* const kTiming_keywords[] = {"RANDOM", "PERIODIC", "CONTINUOUS"};
// A gap or period longer than this (seconds) does not fit the ms counts.
const float kLongest_gap = 1000000.0f;

int SecondsToMs(tFile_handle file, float seconds) {
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // longest gap gives 1000000000 ms, which fits an int.
    if (!(seconds >= 0.0f && seconds <= kLongest_gap))
        SoundFileFault(file, -1, "a sound gap or period must be 0 to 1000000 seconds");
    return static_cast<int>(seconds * 1000.0f);
}

}  // namespace

// With an error number of 0 or more, text is that message's argument and may be null; with a
// negative number text is the message itself and must not be null. Call it right after reading the
// bad value, because the line reported is that of the last read.
void SoundFileFault(tFile_handle file, int error_number, const char* text) {
    char message[kFatal_message_size];
    size_t length = 0;
    if (error_number >= 0) {
        const char* texts[] = {text};
        tError_arguments arguments = {texts, text != nullptr ? 1 : 0, nullptr, 0};
        length = ComposeErrorMessage(message, sizeof(message), error_number, 0, arguments);
    } else {
        length = static_cast<size_t>(std::snprintf(message, sizeof(message), "%s", text));
    }
    const char* name = TrackFileBeingLoaded();
    // snprintf returns the length it wanted, which can exceed the buffer. Without this test the
    // remaining size would wrap round to a huge number.
    if (length < sizeof(message))
        std::snprintf(message + length, sizeof(message) - length, " in %s (line %d)",
                      name != nullptr && *name != 0 ? name : "a track file", LineOfLastRead(file));
    DebugPrintf("FATAL ERROR: %s", message);
    PDShowFatalErrorAndExit(message);
}

void ReadSoundSpec(tFile_handle file, tSound_spec* spec) {
    *spec = tSound_spec();
    spec->timing_kind = ReadLineKeyword(file, kTiming_keywords, 3);
    // A silent spec is its keyword line alone, so nothing more may be read here.
    if (spec->timing_kind < 0) {
        spec->timing_kind = -1;
        return;
    }
    if (spec->timing_kind == 0) {
        float low = 0.0f, high = 0.0f;
        ReadLineTwoFloats(file, &low, &high);
        spec->min_gap_ms = SecondsToMs(file, low);
        spec->max_gap_ms = SecondsToMs(file, high);
        // A draw from an empty range is never made.
        if (spec->min_gap_ms > spec->max_gap_ms)
            SoundFileFault(file, -1, "the shortest random sound gap is longer than the longest");
    } else if (spec->timing_kind == 1) {
        // A period is kept in min_gap_ms. The continuous kind has no timing line at all.
        spec->min_gap_ms = SecondsToMs(file, ReadLineFloat(file));
    }
    int deviation = ReadLineInt(file);
    if (deviation < 0 || deviation > 100)
        SoundFileFault(file, -1, "a sound's pitch deviation must be 0 to 100 percent");
    // A fraction of 65536, multiplied before dividing so that small percentages survive: 10 gives
    // 655360 / 100 = 6553.
    spec->pitch_deviation = deviation * 65536 / 100;
    int count = ReadLineInt(file);
    // Both count checks come before the loop, which uses the count to index the fixed array.
    if (count > kSound_spec_sound_capacity) SoundFileFault(file, 131, nullptr);
    if (count < 0) SoundFileFault(file, -1, "a negative count of sounds");
    for (int i = 0; i < count; i++) {
        int id = ReadLineInt(file);
        // Ids are kept in 16 bits; with the bank loaded every one must be in it.
        if (id < 0 || id > 32767 || (gSound_ready && SonkFindDescriptor(id) == nullptr)) {
            char text[80];
            std::snprintf(text, sizeof(text), "sound %d is not in the sound bank", id);
            SoundFileFault(file, -1, text);
        }
        spec->sounds[i] = static_cast<int16_t>(StoreSound(&gTrack_storage_space, id));
        spec->sound_count = i + 1;
    }
}

void WriteSoundSpec(FILE* file, const tSound_spec* spec) {
    // Mirrors the reader: a spec without timing is one line.
    if (spec->timing_kind < 0 || spec->timing_kind > 2) {
        std::fprintf(file, "NONE\t\t\t\t\t// sound time type\n");
        return;
    }
    std::fprintf(file, "%s\t\t\t\t\t// sound time type\n", kTiming_keywords[spec->timing_kind]);
    if (spec->timing_kind == 0)
        std::fprintf(file, "%.2f,%.2f\t\t\t\t\t// min,max gap\n", spec->min_gap_ms / 1000.0f,
                     spec->max_gap_ms / 1000.0f);
    else if (spec->timing_kind == 1)
        std::fprintf(file, "%.2f\t\t\t\t\t// period\n", spec->min_gap_ms / 1000.0f);
    // Rounded, so that a spec read and written again keeps its percentage.
    std::fprintf(file, "%d\t\t\t\t\t// max deviation\n", (spec->pitch_deviation * 100 + 32768) / 65536);
    std::fprintf(file, "%d\t\t\t\t\t// num sounds\n", spec->sound_count);
    for (int i = 0; i < spec->sound_count && i < kSound_spec_sound_capacity; i++)
        std::fprintf(file, "%d\t\t\t\t\t// sound ID\n", spec->sounds[i]);
}
