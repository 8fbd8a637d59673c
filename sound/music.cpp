// CD music: tracks chosen from the music lists, followed by others as they
// end; the music volume works as a switch at 128.
#include "platform/data_files.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "race/race_options.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

// Plays one music track at a time and remembers it by its tag. StartMusicTrack keeps a list choice
// in gMusic_track, and the volume and periodic checks start from that choice again once nothing
// plays. A non-zero gMusic_tag blocks a new start, so ForgetMusic has to clear it before the next
// track.
int gMusic_track = 9998;

namespace {

const int kMusic_on_volume = 128;
const uint32_t kRecheck_delay_ms = 10000;

int gLast_track = -1;
tSonk_tag gMusic_tag;
int gMusic_started;
uint32_t gRecheck_time;
int gMusic_outlet_exists;
// Music draws its own numbers: the game's sequence stays as it was.
tRandom_stream gMusic_random;

int MusicOn() { return gMusic_volume >= kMusic_on_volume; }

void ForgetMusic() {
    StopSound(gMusic_tag);
    gMusic_tag = 0;
}

int DrawTrack(int first, int last) {
    // Scales the draw to the list's length: for 9600 to 9603, a draw of 16384 gives 9600 + 16384 x
    // 4 / 32768 = 9602. The product is 64-bit so it cannot overflow.
    return first + static_cast<int>(static_cast<int64_t>(NextRandomOf(&gMusic_random)) * (last - first + 1) / 32768);
}

// The track a choice plays, never the last one again for a list.
int ChooseTrack(int choice) {
    int first, last;
    switch (choice) {
    case 9999: first = 9600, last = 9607; break;
    case 9998: first = 9600, last = 9603; break;
    case 9997: first = 9604, last = 9607; break;
    default: return choice;
    }
    int track = DrawTrack(first, last);
    while (track == gLast_track) track = DrawTrack(first, last);
    return track;
}

}  // namespace

void SoundNoteMusicOutlet(int exists) { gMusic_outlet_exists = exists; }

int SoundMusicStarted() { return gMusic_started; }

void SoundApplyMusicVolume() {
    if (!gMusic_started) return;
    if (MusicOn()) {
        if (!SonkCDIsPlaying()) StartMusicTrack(gMusic_track);
    } else if (gFull_install) {
        ForgetMusic();
    }
}

void SoundMusicCheck() {
    // After a restart at 5000 ms this does nothing until the clock has passed 15000.
    if (!gMusic_started || PDGetMilliseconds() <= gRecheck_time || SonkCDIsPlaying()) return;
    if (gFull_install) ForgetMusic();
    if (MusicOn() && !SonkCDIsPlaying()) StartMusicTrack(gMusic_track);
}

tSonk_tag StartMusicTrack(int track) {
    if (track >= 9997 && track <= 9999) gMusic_track = track;
    if (!gMusic_outlet_exists || gMusic_tag != 0 || !SonkCDEnabled()) return gMusic_tag;
    // Set before the sound switch is tested, so music asked for while sound is off can still be
    // started by the later checks.
    gMusic_started = 1;
    StopOutletSounds(gMusic_outlet);
    if (!gSound_on) return 0;
    SonkService(SoundAttenuationFlag(), 0);
    gLast_track = ChooseTrack(track);
    gMusic_tag = SonkStartSound(gMusic_outlet, gLast_track);
    return gMusic_tag;
}

void RestartMusicTrack(int track) {
    if (gFull_install) ForgetMusic();
    if (MusicOn()) {
        gRecheck_time = PDGetMilliseconds() + kRecheck_delay_ms;
        StartMusicTrack(track);
    }
}

void StopMusic() {
    if (gFull_install) ForgetMusic();
}

void SoundResetMusic() {
    gMusic_track = 9998;
    gLast_track = -1;
    gMusic_tag = 0;
    gMusic_started = 0;
    gRecheck_time = 0;
    gMusic_outlet_exists = 0;
    gMusic_random = tRandom_stream();
}
