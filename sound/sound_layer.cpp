// The game's sound layer: start-up, the seven outlets, the volume settings
// and the wrappers of the library's calls.
#include <initializer_list>
#include "sound/sound.h"

#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/pd_services.h"
#include "platform/utility.h"
#include "race/race_options.h"
#include "replay/replay.h"
#include "sound/sound_internal.h"

// Starts the sound library once, keeps its outlets in named globals and in gSound_outlets, and
// stands between the game and the library's calls. InitSound must run before sounds can play; it
// can be called again, and then makes only outlets that are absent or were sized for another
// detail level. gSound_on gates the play and control wrappers, while gSound_ready says that the
// library and its outlets came up, so ToggleSound changes only the first. The start wrappers also
// hand most sounds to PipeSound for the replay before playing them.
int gSound_on = 0;
int gSound_ready = 0;
tSonk_outlet* gSound_outlets[kSound_outlet_count];
tSonk_outlet* gSpare_outlet = nullptr;
tSonk_outlet* gEngine_outlet = nullptr;
tSonk_outlet* gMusic_outlet = nullptr;
tSonk_outlet* gEffects_outlet = nullptr;
tSonk_outlet* gRace_outlet = nullptr;
tSonk_outlet* gAmbient_outlet = nullptr;
// gInterface_outlet is stored with the platform's shared records (the interface screens start its sounds).
const char* gSound_variant_folder = nullptr;

namespace {

// The reduced start-up mode's alias column; the game has no such mode yet.
const int kAlias_column = 0;
const float kWorld_scale = 0.14492753f;  // one world unit is 6.9 metres

int gLibrary_started;
int gOutlets_level = -1;  // the level the resizable outlets were made for

// The outlets a stop of every sound reaches (not music, not spare).
tSonk_outlet** const kStoppable[] = {&gEffects_outlet, &gEngine_outlet, &gAmbient_outlet, &gInterface_outlet,
                                     &gRace_outlet};

// Makes an outlet as a table entry: 0 when it could not be made.
int MakeOutlet(tSonk_outlet** outlet, int index, int channels, int volume) {
    *outlet = SonkCreateOutlet(channels);
    // Stored before the null check, so the table and the named global agree even when creation
    // fails.
    gSound_outlets[index] = *outlet;
    if (*outlet == nullptr) return 0;
    // A negative volume leaves the new outlet at the library's own setting.
    if (gSound_on && volume >= 0) SonkSetOutletVolume(*outlet, volume);
    return 1;
}

// Clears both the global and its table entry, so neither keeps a pointer to a released outlet. An
// outlet not made yet is accepted, as on the first InitSound.
void ReleaseOutlet(tSonk_outlet** outlet, int index) {
    if (*outlet != nullptr) SonkReleaseOutlet(*outlet);
    *outlet = nullptr;
    gSound_outlets[index] = nullptr;
}

void SetEffectsOutletVolumes() {
    if (!gSound_on) return;
    for (tSonk_outlet* outlet : {gInterface_outlet, gEffects_outlet, gEngine_outlet, gSpare_outlet, gRace_outlet})
        if (outlet != nullptr) SonkSetOutletVolume(outlet, gEffects_volume);
}

// The outlets of a detail level.
struct tOutlet_counts {
    int engine, effects, race, ambient;
};
// Channels per outlet, in the field order engine, effects, race, ambient. Levels 0 and 1 are
// picked out and any other value gets the largest set: level 0 makes 8 channels in all, level 2
// makes 20.
tOutlet_counts CountsFor(int level) {
    if (level == 0) return {2, 2, 3, 1};
    if (level == 1) return {4, 3, 4, 3};
    return {6, 4, 5, 5};
}

// Zero from SonkInit means success and sets both flags. The variant folder is handed over here, so
// the Use...Sounds calls have to come before the first InitSound for this start to see their
// choice.
void StartLibrary() {
    char folder[kPath_capacity];
    char bank[kPath_capacity];
    JoinPath(folder, gApplication_path, "SOUND");
    JoinPath(bank, folder, "SOUND.TXT");
    int result = SonkInit(bank, kAlias_column, gSound_variant_folder);
    if (result == 0) DebugPrintf("sound started at %u ms", PDGetMilliseconds());
    gSound_on = result == 0;
    gSound_ready = result == 0;
    SonkSetup3D(kWorld_scale, -1.0f, -1.0f);
    ReadInstallPaths();
}

}  // namespace

// ---------------------------------------------------------------- start-up

void InitSound() {
    // Marked before the attempt, so a failed start is not tried again by later calls; they return
    // at the gSound_ready check.
    if (!gLibrary_started) {
        gLibrary_started = 1;
        StartLibrary();
    }
    if (!gSound_ready) return;
    tOutlet_counts counts = CountsFor(gSound_detail_level);
    int made = 1;
    if (gSpare_outlet == nullptr) made = MakeOutlet(&gSpare_outlet, kSound_outlet_spare, 1, -1);
    if (made && gMusic_outlet == nullptr) {
        made = MakeOutlet(&gMusic_outlet, kSound_outlet_music, 1, gMusic_volume);
        SoundNoteMusicOutlet(made);
    }
    // Rebuilt only when the level differs from the one last built for, so a repeated call at the
    // same level leaves these four outlets alone. Going from level 0 to 2, for example, replaces
    // the ambient outlet's 1 channel with 5.
    if (made && gSound_detail_level != gOutlets_level) {
        ReleaseOutlet(&gEffects_outlet, kSound_outlet_effects);
        ReleaseOutlet(&gRace_outlet, kSound_outlet_race);
        ReleaseOutlet(&gEngine_outlet, kSound_outlet_engine);
        ReleaseOutlet(&gAmbient_outlet, kSound_outlet_ambient);
        // The chain stops at the first failure; the outlets after it stay null from the release
        // above.
        made = MakeOutlet(&gEngine_outlet, kSound_outlet_engine, counts.engine, gEffects_volume) &&
               MakeOutlet(&gEffects_outlet, kSound_outlet_effects, counts.effects, gEffects_volume) &&
               MakeOutlet(&gRace_outlet, kSound_outlet_race, counts.race, gEffects_volume) &&
               MakeOutlet(&gAmbient_outlet, kSound_outlet_ambient, counts.ambient, gEffects_volume);
    }
    if (made && gInterface_outlet == nullptr) {
        // Made with -1 because MakeOutlet sets a volume only while gSound_on is set; the next line
        // sets it in either case.
        made = MakeOutlet(&gInterface_outlet, kSound_outlet_interface, 2, -1);
        if (made) SonkSetOutletVolume(gInterface_outlet, gEffects_volume);
    }
    if (!made) {
        gSound_ready = 0;
        return;
    }
    // Recorded only after every outlet exists, so the level never describes a partly built set.
    gOutlets_level = gSound_detail_level;
    SetEffectsOutletVolumes();
    SoundApplyMusicVolume();
}

// The flag goes down first, so the wrappers return 0 instead of calling a library that has been
// shut down.
void ShutdownSound() {
    gSound_on = 0;
    SonkShutdown();
}

void UseNormalSounds() { gSound_variant_folder = nullptr; }
void UseBloodSounds() { gSound_variant_folder = nullptr; }
void UseZombieSounds() { gSound_variant_folder = "ZOMSOUND"; }
void UseAlienSounds() { gSound_variant_folder = "ALSOUND"; }

// ---------------------------------------------------------------- wrappers

int SoundIsRecorded(int sound_id) {
    // Left out of the replay are 1000, 3000 to 3007 and 5300 to 5320, ends included; 5321 is
    // recorded.
    return !(sound_id == 1000 || (sound_id >= 3000 && sound_id <= 3007) || (sound_id >= 5300 && sound_id <= 5320));
}

tSonk_tag StartSound(tSonk_outlet* outlet, int sound_id) {
    if (!gSound_on) return 0;
    // Recorded before the start and whatever its outcome, with -1 for pitch, 0 for volume and no
    // position.
    if (SoundIsRecorded(sound_id)) PipeSound(sound_id, IndexOfOutlet(outlet), -1, 0, nullptr);
    return SonkStartSound(outlet, sound_id);
}

tSonk_tag StartSoundUnrecorded(tSonk_outlet* outlet, int sound_id) {
    return gSound_on ? SonkStartSound(outlet, sound_id) : 0;
}

tSonk_tag StartSoundFull(tSonk_outlet* outlet, int sound_id, int repeats, int left_volume, int right_volume, int pitch,
                         int speed) {
    if (!gSound_on) return 0;
    // Music and sounds started silent on both sides are played but not recorded. The two volumes
    // share one number, right times 256 plus left: left 100 and right 50 give 12900.
    if (outlet != gMusic_outlet && (left_volume != 0 || right_volume != 0) && SoundIsRecorded(sound_id))
        PipeSound(sound_id, IndexOfOutlet(outlet), pitch, left_volume + 256 * right_volume, nullptr);
    return SonkStartSoundFull(outlet, sound_id, repeats, left_volume, right_volume, pitch, speed);
}

int StartSoundAtPoint(tSonk_outlet* outlet, int sound_id, const br_vector3* position, const br_vector3* velocity,
                      int repeats, int volume, int pitch, int speed) {
    // A missing position stops the call before anything is recorded or played; a missing velocity
    // is allowed and passed on as null.
    if (!gSound_on || position == nullptr) return 0;
    if (volume != 0 && SoundIsRecorded(sound_id)) PipeSound(sound_id, IndexOfOutlet(outlet), pitch, volume, position);
    return static_cast<int>(SonkStartSoundAtPoint(
        outlet, sound_id, position->v, velocity != nullptr ? velocity->v : nullptr, repeats, volume, pitch, speed));
}

int StopSound(tSonk_tag tag) { return gSound_on ? SonkStopSound(tag) : 0; }
int SoundIsPlaying(tSonk_tag tag) { return gSound_on ? SonkSoundIsPlaying(tag) : 0; }
int SetSoundVolume(tSonk_tag tag, int volume) { return gSound_on ? SonkSetVolume(tag, volume) : 0; }
int SetSoundPan(tSonk_tag tag, int pan) { return gSound_on ? SonkSetPan(tag, pan) : 0; }
int SetSoundPitch(tSonk_tag tag, int factor) { return gSound_on ? SonkSetPitch(tag, factor) : 0; }
int SetSoundPitchAndTempo(tSonk_tag tag, int factor) { return gSound_on ? SonkSetPitchAndTempo(tag, factor) : 0; }
int SetSoundSpeed(tSonk_tag tag, int factor) { return gSound_on ? SonkSetSpeed(tag, factor) : 0; }
int LoadSoundSample(int sound_id) { return gSound_on ? SonkLoadSample(sound_id) : 0; }
int ReleaseSoundSample(int sound_id) { return gSound_on ? SonkReleaseSample(sound_id) : 0; }
int StopOutletSounds(tSonk_outlet* outlet) { return gSound_on ? SonkStopOutlet(outlet) : 0; }

int StopAllSounds() {
    if (!gSound_on) return 0;
    for (tSonk_outlet** outlet : kStoppable) SonkStopOutlet(*outlet);
    return 1;
}

// Stops every outlet in the table, music and spare included, while the library is still enabled.
// StopAllSounds leaves those two playing.
void ToggleSound() {
    if (gSound_on) {
        for (tSonk_outlet* outlet : gSound_outlets) SonkStopOutlet(outlet);
        SonkDisable();
        gSound_on = 0;
    } else {
        SonkEnable();
        gSound_on = 1;
    }
}

// ---------------------------------------------------------------- settings

void SetSoundVolumes(int force) {
    SetEffectsOutletVolumes();
    // Without force, music that has not started is left alone, so a change of volume does not
    // begin a track.
    if (force || SoundMusicStarted()) SoundApplyMusicVolume();
}

// Only stores the level; the outlets keep their channels until the next InitSound.
// ChangeSoundDetailLevel applies it at once.
void SetSoundDetailLevel(int level) { gSound_detail_level = level; }

int GetSoundDetailLevel() { return gSound_detail_level; }

// The order matters: sounds and sources stop while the old outlets still exist, InitSound then
// replaces those sized by level, and the sources start again on the new ones.
void ChangeSoundDetailLevel(int level) {
    if (gSound_on)
        for (tSonk_outlet** outlet : kStoppable) SonkStopOutlet(*outlet);
    StopSoundSources();
    gSound_detail_level = level;
    InitSound();
    StartSoundSources();
}

tSonk_outlet* OutletForIndex(int index) {
    return index >= 0 && index < kSound_outlet_count ? gSound_outlets[index] : nullptr;
}

// A null or unlisted outlet gives 0, the same answer as the outlet stored at index 0.
int IndexOfOutlet(const tSonk_outlet* outlet) {
    for (int i = 0; i < kSound_outlet_count; i++)
        if (outlet != nullptr && gSound_outlets[i] == outlet) return i;
    return 0;
}

int SoundAttenuationFlag() { return gHeadup_layout_set != 0 && gScreen_size >= 0 ? 1 : 0; }

// The library is shut down first, so the outlet pointers are simply dropped rather than released
// one by one. Clearing gLibrary_started and setting the level to -1 makes the next InitSound start
// the library and build every outlet afresh.
void ResetSoundLayerForTests() {
    SonkShutdown();
    ResetSoundSourcesForTests();
    ResetSoundGeneratorsForTests();
    gSound_on = 0;
    gSound_ready = 0;
    gLibrary_started = 0;
    gOutlets_level = -1;
    for (tSonk_outlet*& outlet : gSound_outlets) outlet = nullptr;
    gSpare_outlet = gEngine_outlet = gMusic_outlet = gEffects_outlet = nullptr;
    gRace_outlet = gAmbient_outlet = gInterface_outlet = nullptr;
    gSound_variant_folder = nullptr;
    SoundResetMusic();
}
