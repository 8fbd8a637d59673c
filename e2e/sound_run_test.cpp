// The game run whole under the null host, heard: the drive down the demo
// track's start straight with the ambient sounds on and off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_test_support.h"
#include "host/host_audio.h"
#include "host/test_folder.h"
#include "sound/sound_listening.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct tHeard_run {
    std::string log;
    std::vector<int16_t> mix;
    int rate = 0;
};

// The engine as the log notes it: its pitch at a time of the platform clock.
struct tEngine_note {
    int pitch;
    double ms;
};

std::vector<tEngine_note> EngineNotes(const std::string& log, double* sound_start_ms) {
    std::vector<tEngine_note> notes;
    std::istringstream lines(log);
    std::string line;
    unsigned at = 0;
    float revs = 0;
    int pitch = 0, volume = 0;
    while (std::getline(lines, line)) {
        if (std::sscanf(line.c_str(), "sound started at %u ms", &at) == 1) *sound_start_ms = at;
        if (std::sscanf(line.c_str(), "engine revs %f pitch %d volume %d at %u ms", &revs, &pitch, &volume, &at) == 4)
            notes.push_back({pitch, static_cast<double>(at)});
    }
    return notes;
}

std::string PlayerCar(const std::string& log) {
    size_t at = log.find("player car ");
    return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
}

// Some 500 frames each: slow under the sanitizers.
const int kDrive_run_seconds = 140;
// The crowd's loop at the grandstand beside the grid (CROWD.WAV).
const double kCrowd_hz = 1500;
// The engine loop's tone at pitch 1.0 (ENGINE.WAV).
const double kEngine_hz = 110;
// The mix's time of the start, near enough (the countdown ends some 11.4 s
// into the script).
const double kStart_ms = 11000;

// With the ambient sounds on, the grandstand's crowd is heard while the car
// waits on the grid; off, it is not; the car ends the drive at the same
// place bit for bit. The engine's tone follows its pitch (from the revs)
// through the drive. Music is off, so that only the game's sounds are
// heard. The runs go one after the other (the heaviest tests run side by
// side).
TEST(SoundEndToEnd, ADriveIsHeardWithItsEngineAndTheAmbientSoundsOnlyWhenSwitchedOn) {
    TempFolder folders[2] = {TempFolder("ruckstorm_heard_on"), TempFolder("ruckstorm_heard_off")};
    tHeard_run heard[2];
    for (int off = 0; off < 2; off++) {
        SCOPED_TRACE(off ? "ambient sound off" : "ambient sound on");
        const std::string& path = folders[off].path();
        CopyDemoGame(folders[off]);
        folders[off].Write("DATA/OPTIONS.TXT", std::string("AmbientSound ") + (off ? "0" : "1") + "\nMVolume 0\n");
        int code = RunProgram(path, {"-nocutscenes"},
                              {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/drive.script"},
                               {"RUCKSTORM_LOG", path + "/run.log"},
                               {"RUCKSTORM_AUDIO_WAV", path + "/heard.wav"}},
                              path + "/run.out", kDrive_run_seconds);
        ASSERT_EQ(code, 0) << ReadText(path + "/run.out");
        heard[off].log = ReadText(path + "/run.log");
        EXPECT_EQ(heard[off].log.find("FATAL"), std::string::npos) << heard[off].log;
        std::string image = ReadText(path + "/heard.wav");
        tHost_wave wave;
        ASSERT_EQ(HostAudioParseWave(image.data(), image.size(), &wave), 1);
        ASSERT_EQ(wave.format.channels, 2);
        heard[off].rate = wave.format.rate;
        heard[off].mix.resize(wave.bytes / 2);
        std::memcpy(heard[off].mix.data(), wave.data, heard[off].mix.size() * 2);
    }
    std::string end = PlayerCar(heard[0].log);
    ASSERT_FALSE(end.empty()) << heard[0].log;
    EXPECT_EQ(end, PlayerCar(heard[1].log));

    // The crowd: its loudest 200 ms before the start (the checkpoint
    // sounds after it lie near its tone).
    double crowd[2] = {0, 0};
    for (int off = 0; off < 2; off++) {
        listening::tMix mix = {heard[off].mix.data(), heard[off].mix.size() / 2, heard[off].rate};
        for (double t = 0; t < kStart_ms; t += 100)
            crowd[off] = std::max(crowd[off], listening::ToneLevel(mix, t, 200, kCrowd_hz));
    }
    EXPECT_GT(crowd[0], 300.0);
    EXPECT_GT(crowd[0], 10 * crowd[1]) << crowd[0] << " against " << crowd[1];

    // The engine, heard in the mix without ambient sounds: the strongest
    // tone of the engine's band just after each note is its pitch's, from
    // the start on (before it the camera sweeps round the car, and its
    // speed shifts the tone).
    listening::tMix mix = {heard[1].mix.data(), heard[1].mix.size() / 2, heard[1].rate};
    double start_ms = 0;
    std::vector<tEngine_note> notes = EngineNotes(heard[1].log, &start_ms);
    size_t followed = 0;
    std::string misses;
    size_t heard_notes = 0;
    for (const tEngine_note& note : notes) {
        if (note.ms - start_ms < kStart_ms) continue;
        heard_notes++;
        double expected = kEngine_hz * note.pitch / 65536.0;
        double got = listening::StrongestFrequency(mix, note.ms - start_ms + 40, 120, 40, 400);
        if (std::fabs(got - expected) <= 0.05 * expected)
            followed++;
        else
            misses +=
                std::to_string(note.ms) + ": " + std::to_string(expected) + " Hz, heard " + std::to_string(got) + "\n";
    }
    ASSERT_GT(heard_notes, 30u);
    EXPECT_GE(followed * 100, heard_notes * 90) << followed << " of " << heard_notes << "\n" << misses;
}

}  // namespace
