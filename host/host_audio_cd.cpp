// The CD-audio stand-in: a folder of numbered WAV tracks played through the
// mixer, one track after another within the range asked for.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_audio_internal.h"

namespace {

const int kMax_tracks = 99;
// A track file larger than this is not read.
const long kLargest_track = 512L * 1024 * 1024;

int gVoice;    // the playing track's buffer, 0 when none
int gCurrent;  // its number
int gLast;     // the first track not played
int gPaused;
// Tracks already reported as refused: each once while the device is open.
bool gReported[kMax_tracks + 1];

std::string TrackPath(int track) {
    const char* folder = getenv("RUCKSTORM_CD_DIR");
    std::string path = (folder != nullptr && *folder != '\0') ? folder : "CD";
    char name[16];
    snprintf(name, sizeof name, "TRACK%02d.WAV", track);
    if (path.back() != '/' && path.back() != '\\') path += '/';
    return path + name;
}

int TrackExists(int track) {
    int attributes = HostGetFileAttributes(TrackPath(track).c_str());
    return attributes != kHost_attr_invalid && !(attributes & kHost_attr_directory);
}

void DropVoice() {
    if (gVoice != 0) HostAudioDestroyBuffer(gVoice);
    gVoice = 0;
    gCurrent = 0;
    gPaused = 0;
}

// Starts a track: 1 when its file read as a wave the mixer plays.
int StartTrack(int track) {
    DropVoice();
    FILE* file = HostFopen(TrackPath(track).c_str(), "rb");
    if (file == nullptr) return 0;
    std::vector<uint8_t> image;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size > 0 && size <= kLargest_track && fseek(file, 0, SEEK_SET) == 0) {
        image.resize(static_cast<size_t>(size));
        if (fread(image.data(), 1, image.size(), file) != image.size()) image.clear();
    }
    fclose(file);
    tHost_wave wave;
    if (image.empty() || !HostAudioParseWave(image.data(), image.size(), &wave)) {
        if (!gReported[track]) {
            gReported[track] = true;
            fprintf(stderr, "host: CD track %d (%s) is not a wave file the mixer plays: %s\n", track,
                    TrackPath(track).c_str(), image.empty() ? "it cannot be read" : wave.refusal);
        }
        return 0;
    }
    gVoice = HostAudioCreateBuffer(&wave.format, wave.data, wave.bytes);
    if (gVoice == 0 || !HostAudioPlay(gVoice, 0)) {
        DropVoice();
        return 0;
    }
    gCurrent = track;
    return 1;
}

}  // namespace

int HostCdTrackCount() {
    int count = 0;
    while (count < kMax_tracks && TrackExists(count + 1)) count++;
    return count;
}

int HostCdPlay(int first, int last) {
    if (!HostAudioIsOpen()) return 0;
    int count = HostCdTrackCount();
    if (first < 1 || first > count) {
        DropVoice();
        return 0;
    }
    gLast = (last == 0 || last > count + 1) ? count + 1 : last;
    if (gLast <= first) gLast = first + 1;
    return StartTrack(first);
}

void HostCdStop() { DropVoice(); }

void HostCdPause() {
    if (gVoice != 0 && !gPaused && HostAudioStatus(gVoice) != 0) {
        HostAudioStop(gVoice);
        gPaused = 1;
    }
}

void HostCdResume() {
    if (gVoice != 0 && gPaused) {
        HostAudioPlay(gVoice, 0);
        gPaused = 0;
    }
}

tHost_cd_mode HostCdMode() {
    if (gVoice == 0) return HostCdTrackCount() > 0 ? eHost_cd_stopped : eHost_cd_no_disc;
    if (gPaused) return eHost_cd_paused;
    if (HostAudioStatus(gVoice) != 0) return eHost_cd_playing;
    int next = gCurrent + 1;
    if (next < gLast && StartTrack(next)) return eHost_cd_playing;
    DropVoice();
    return HostCdTrackCount() > 0 ? eHost_cd_stopped : eHost_cd_no_disc;
}

int HostCdCurrentTrack() { return gVoice != 0 ? gCurrent : 0; }

void HostCdReset() {
    DropVoice();
    for (bool& reported : gReported) reported = false;
}
