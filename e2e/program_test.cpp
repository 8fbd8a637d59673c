// The ruckstorm program run whole under the null host.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <png.h>

#include "e2e/program_test_support.h"
#include "host/host_audio.h"
#include "host/test_folder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
    std::string bytes = ReadWholeFile(path);
    return bytes == "<missing>" ? "" : bytes;
}

// Whether the process holds the single-instance lock file open.
bool HoldsInstanceLock(pid_t pid) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.find("ruckstorm-") != std::string::npos && target.find(".lock") != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool WaitForInstanceLock(pid_t pid) {
    for (int i = 0; i < 2000; i++) {
        if (HoldsInstanceLock(pid)) {
            // The program goes on into its message loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The calls a run noted under phase ("startup" or "shutdown"), in order:
// each the text of the call up to its argument list.
std::vector<std::string> NotedCalls(const std::string& log, const std::string& phase) {
    std::vector<std::string> calls;
    std::istringstream lines(log);
    std::string line;
    std::string prefix = phase + " ";
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            std::string call = line.substr(prefix.size());
            calls.push_back(call.substr(0, call.find_first_of("( ")));
        }
    }
    return calls;
}

// Distinct colours in a picture (counting stops at limit).
size_t ColourCount(const std::vector<uint8_t>& pixels, size_t limit) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i + 3 < pixels.size() && seen.size() < limit; i += 4) {
        uint32_t colour = pixels[i] | (pixels[i + 1] << 8) | (pixels[i + 2] << 16);
        if (std::find(seen.begin(), seen.end(), colour) == seen.end()) {
            seen.push_back(colour);
        }
    }
    return seen.size();
}

const char kDemo_script[] = RUCKSTORM_SOURCE_DIR "/demo/run.script";

TEST(GameFlowEndToEnd, TheDemoRunPlaysARaceAndQuitsThroughQuitGame) {
    TempFolder folder("ruckstorm_flow");
    CopyDemoGame(folder);
    std::string captures = folder.path() + "/captures";
    fs::create_directories(captures);
    std::string log = folder.path() + "/run.log";
    std::string output = folder.path() + "/run.out";
    // Some 18 s of work under the sanitizers: a loaded machine needs more than 30 s.
    int code = RunProgram(
        folder.path(), {"-nocutscenes"},
        {{"RUCKSTORM_INPUT_SCRIPT", kDemo_script}, {"RUCKSTORM_LOG", log}, {"RUCKSTORM_CAPTURE_DIR", captures}}, output,
        120);
    ASSERT_EQ(code, 0) << ReadFile(output);
    std::string text = ReadFile(log);

    // The states walk 0, 1, 2, 4, 5 and back to 2.
    std::vector<int> states;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("game state ", 0) == 0) {
            states.push_back(std::atoi(line.c_str() + 11));
        }
    }
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 4, 5, 2})) << text;
    EXPECT_NE(text.find("race result 1"), std::string::npos) << text;
    size_t quit = text.find("QuitGame()");
    ASSERT_NE(quit, std::string::npos) << text;
    EXPECT_LT(quit, text.find("shutdown SaveOptions()"));
    EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(folder.path() + "/DATA/OPTIONS.TXT"));

    // The menus are walked: Main, newgame, the StartGame exit, the in-race
    // Options and its StartGame exit, Main again after the race, and the
    // Options the quit is chosen in.
    std::vector<std::string> menus;
    std::istringstream created(text);
    while (std::getline(created, line)) {
        const std::string start = "START OF FRONTEND_CreateMenu for menu '";
        if (line.rfind(start, 0) == 0) {
            menus.push_back(line.substr(start.size(), line.size() - start.size() - 1));
        }
    }
    EXPECT_EQ(menus,
              (std::vector<std::string>{"Main", "newgame", "StartGame", "Options", "StartGame", "Main", "Options"}))
        << text;

    // The race frames are drawn by the race view: the demo world's scene
    // from the player's car on its grid slot (sky, walls, road), not the
    // menus' picture; the menus' captures are the menus'.
    size_t rendered = text.find("race frames rendered ");
    ASSERT_NE(rendered, std::string::npos) << text;
    EXPECT_GT(std::atoi(text.c_str() + rendered + 21), 20) << text;
    const char* const names[] = {"1-main",    "2-newgame",         "3-race-start",  "4-racing",
                                 "5-options", "6-main-after-race", "7-options-quit"};
    std::vector<std::vector<uint8_t>> frames;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        int width = 0;
        int height = 0;
        frames.push_back(ReadCapturedFrame(captures + "/" + name + ".png", &width, &height));
        ASSERT_FALSE(frames.back().empty());
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        EXPECT_GE(ColourCount(frames.back(), 8), 3u);
    }
    // Main, newgame and the race differ from each other; Main after the
    // race is a menu picture too, not a race frame.
    for (int a = 0; a < 3; a++) {
        for (int b = a + 1; b < 4; b++) {
            EXPECT_NE(frames[a], frames[b]) << names[a] << " " << names[b];
        }
    }
    // Options over the race and Options from Main are menu pictures: the
    // race's items lit, then dim.
    EXPECT_NE(frames[4], frames[3]);
    EXPECT_NE(frames[4], frames[6]);
    EXPECT_NE(frames[5], frames[2]);
    EXPECT_NE(frames[5], frames[3]);
    EXPECT_NE(frames[5], frames[1]);
}

TEST(GameFlowEndToEnd, StartUpAndShutdownCallInTheirOrder) {
    TempFolder folder("ruckstorm_flow");
    CopyDemoGame(folder);
    std::string script = folder.Write("quit.script", "at 300 quit\n");
    std::string log = folder.path() + "/run.log";
    std::string output = folder.path() + "/run.out";
    ASSERT_EQ(RunProgram(folder.path(), {}, {{"RUCKSTORM_INPUT_SCRIPT", script}, {"RUCKSTORM_LOG", log}}, output), 0)
        << ReadFile(output);
    std::string text = ReadFile(log);
    const std::vector<std::string> startup = {
        // 1-7: keyboard, movie export, font pages, archives, random, kit, hook-ups
        "PDInitKeyboard", "InitMovieExport", "ClearFontTexturePages", "PackedFile_Init", "SeedRandom", "BrBeginHookSet",
        "BrEndHookSet", "BrBegin", "RegisterMemoryClasses", "PDInstallBRenderDiagHandler", "InstallGameAllocator",
        "InstallGameFilesystem",
        // 8-13: the archive, the clock, general parameters, options, keys
        "OpenStartupArchive", "ResetSmashMaterialList", "PDInitTimers", "InitGraphicsFrameTables",
        "LoadGeneralParameters", "SetDefaultPlayerName", "LoadOptions", "LoadKeyMapping",
        // 14-15: the graphics mode, the screens, roots and cameras
        "ChooseGraphicsMode", "SelectGraphicsMode", "gBRender_running", "SetUpRenderBuffers", "CreateWorldRoots",
        "CreateRootActors", "CreateCameras",
        // 16-19: fonts, texts, the general storage, the head-up models, tints
        "InitFontTable", "LoadBRenderFont", "LoadBRenderFont", "LoadBRenderFont", "InitExplosions", "LoadMiscStrings",
        "CreateStorageSpace", "LoadInRegistries", "LoadStatusDisplays", "CreateHeadupCamera", "CreateLineModel",
        "InitSmoke", "CreateHeadupModels", "InitTintedPolys", "MakeFullScreenTints",
        // 20-24
        "LoadFlicTranslations", "PRAXInitialise", "InitCrush", "InitFlicPalette", "ResetMousePointer", "InitSound",
        "InitHeadups", "MakeDefaultTrackMaterial", "LoadPowerupModels", "InitShadows", "ClearFlicTable",
        "AttachGameLights",
        // 25-29
        "LoadAIGameStuff", "LoadPowerups", "LoadRaces", "gPalette_changed", "CreatePickCamera", "InitDepthEffects",
        "InitDebrisPool", "CreateStorageSpace", "CreateStorageSpace", "CreateStorageSpace", "CreateStorageSpace",
        "CreateStorageSpace", "FinishLoadingGeneral",
        // 30-36
        "InitOilSpills", "ClearEntireScreen", "InitSkids", "InitPedestrians", "gPedestrian_count", "LoadHeadupImages",
        "PrepareNewGame", "ResetCameraMatrices", "ClearPowerupTables", "CloseStartupArchive"};
    EXPECT_EQ(NotedCalls(text, "startup"), startup) << text;
    // No race ran: no accessory save; sound is on, and is shut down.
    const std::vector<std::string> shutdown = {"SaveOptions",       "FinishMovieExport", "PRAXDisable",
                                               "SaveOptions",       "NetShutdown",       "ShutdownSound",
                                               "ClearEntireScreen", "StopMusic",         "ShutdownBRenderDevices",
                                               "PDShutdownSystem"};
    EXPECT_EQ(NotedCalls(text, "shutdown"), shutdown) << text;
    EXPECT_LT(text.find("startup CloseStartupArchive"), text.find("game state 0"));
    EXPECT_LT(text.find("QuitGame()"), text.find("shutdown SaveOptions"));
}

TEST(GameFlowEndToEnd, AnEmptyFolderEndsAtOnceWithTheFirstMissingFile) {
    TempFolder folder("ruckstorm_flow");
    std::string output = folder.path() + "/run.out";
    int code = Wait(Start(folder.path(), {}, {}, output), 10);
    EXPECT_EQ(code, 700 & 0xFF) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("Couldn't open General Settings file"), std::string::npos) << ReadFile(output);
}

TEST(ProgramRun, CloseRequestEndsThroughTheOrderlyQuit) {
    TempFolder folder("ruckstorm_run");
    CopyDemoGame(folder);
    std::string script = folder.Write("close.script", "at 300 close\n");
    std::string log = folder.path() + "/run.log";
    std::string output = folder.path() + "/run.out";
    int code = RunProgram(folder.path(), {"-nocutscenes"}, {{"RUCKSTORM_INPUT_SCRIPT", script}, {"RUCKSTORM_LOG", log}},
                          output);
    EXPECT_EQ(code, 0) << ReadFile(output);
    std::string text = ReadFile(log);
    size_t quit = text.find("QuitGame()");
    size_t shutdown = text.find("PDShutdownSystem()");
    ASSERT_NE(quit, std::string::npos) << text;
    ASSERT_NE(shutdown, std::string::npos) << text;
    EXPECT_LT(quit, shutdown);
    EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
}

TEST(ProgramRun, SecondInstanceEndsWith703AndTheFirstRunsOn) {
    TempFolder folder("ruckstorm_run");
    CopyDemoGame(folder);
    std::string log = folder.path() + "/first.log";
    // Without a script the first runs until it is asked to quit.
    pid_t first = Start(folder.path(), {}, {{"RUCKSTORM_LOG", log}}, folder.path() + "/first.out");
    ASSERT_TRUE(WaitForInstanceLock(first)) << ReadFile(folder.path() + "/first.out");

    std::string script = folder.Write("close.script", "at 200 close\n");
    int second =
        RunProgram(folder.path(), {"-d3d"}, {{"RUCKSTORM_INPUT_SCRIPT", script}}, folder.path() + "/second.out");
    EXPECT_EQ(second, 703 & 0xFF) << ReadFile(folder.path() + "/second.out");
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);

    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), 0) << ReadFile(folder.path() + "/first.out");
    EXPECT_NE(ReadFile(log).find("QuitGame()"), std::string::npos) << ReadFile(log);

    // With the first gone, the folder is free again.
    EXPECT_EQ(RunProgram(folder.path(), {}, {{"RUCKSTORM_INPUT_SCRIPT", script}}, folder.path() + "/third.out"), 0);
}

// A folder deeper than the system's path limit cannot hold the data folder's
// paths: the start-up ends at once with its fatal error, never a hang.
TEST(ProgramRun, AFolderDeeperThanThePathLimitEndsWithAFatalError) {
    TempFolder folder("ruckstorm_run");
    fs::create_directories(folder.Path("a"));
    int deep = MakeDeepFolder(folder.Path("a"), 24);
    ASSERT_GE(deep, 0);
    EXPECT_EQ(Wait(Start("", {}, {}, folder.Path("run.out"), deep), 10), 700 & 0xFF)
        << ReadFile(folder.Path("run.out"));
    close(deep);
    EXPECT_EQ(std::system(("rm -rf '" + folder.path() + "/a'").c_str()), 0);
}

TEST(ProgramRun, QuitSignalsEndThroughTheOrderlyQuit) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        TempFolder folder("ruckstorm_run");
        CopyDemoGame(folder);
        std::string log = folder.path() + "/run.log";
        std::string output = folder.path() + "/run.out";
        pid_t pid = Start(folder.path(), {}, {{"RUCKSTORM_LOG", log}}, output);
        ASSERT_TRUE(WaitForInstanceLock(pid));
        kill(pid, signal_number);
        EXPECT_EQ(Wait(pid), 0) << ReadFile(output);
        std::string text = ReadFile(log);
        size_t quit = text.find("QuitGame()");
        ASSERT_NE(quit, std::string::npos) << text;
        EXPECT_LT(quit, text.find("PDShutdownSystem()")) << text;
        EXPECT_EQ(text.find("SIGNAL RECEIVED"), std::string::npos) << text;
    }
}

TEST(ProgramRun, FaultSignalEndsWith700) {
    TempFolder folder("ruckstorm_run");
    CopyDemoGame(folder);
    std::string output = folder.path() + "/run.out";
    pid_t pid = Start(folder.path(), {}, {}, output);
    ASSERT_TRUE(WaitForInstanceLock(pid));
    kill(pid, SIGSEGV);
    EXPECT_EQ(Wait(pid), 700 & 0xFF);
    EXPECT_NE(ReadFile(output).find("*** SIGNAL RECEIVED: SIGSEGV"), std::string::npos) << ReadFile(output);
}

// A FIFO named as the log or the input script would block the program: both
// are refused with a message and the program runs on.
TEST(ProgramRun, SpecialFilesAsLogOrScriptAreRefused) {
    TempFolder folder("ruckstorm_run");
    CopyDemoGame(folder);
    std::string fifo = folder.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string script = folder.Write("quit.script", "at 50 quit\n");
    std::string output = folder.path() + "/run.out";
    EXPECT_EQ(RunProgram(folder.path(), {}, {{"RUCKSTORM_INPUT_SCRIPT", script}, {"RUCKSTORM_LOG", fifo}}, output, 10),
              0)
        << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("not a regular file"), std::string::npos) << ReadFile(output);
    pid_t pid = Start(folder.path(), {}, {{"RUCKSTORM_INPUT_SCRIPT", fifo}}, output);
    int code = Wait(pid, 10);
    EXPECT_NE(code, -1) << "blocked on the FIFO";
    EXPECT_NE(ReadFile(output).find("not a regular file"), std::string::npos) << ReadFile(output);
}

}  // namespace

namespace {

// The player's car position the run logged at race end; false without one.
bool LoggedPlayerCar(const std::string& log, float position[3], int* checkpoint, std::string* line_text) {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (std::sscanf(line.c_str(), "player car %f %f %f checkpoint %d", &position[0], &position[1], &position[2],
                        checkpoint) == 4) {
            *line_text = line;
            return true;
        }
    }
    return false;
}

}  // namespace

// Throttle held down the start straight takes the player's car through the
// first checkpoint's gate (across the road at z = -10, the car starting at
// z = -4 and facing -z); the same input gives the same end bit for bit.
// Some 400 race frames: slow under the sanitizers.
const int kDrive_run_seconds = 140;

TEST(DrivingEndToEnd, TheDriveScriptTakesTheCarPastTheFirstCheckpointTheSameEachRun) {
    std::string ends[2];
    for (std::string& end : ends) {
        TempFolder folder("ruckstorm_drive");
        CopyDemoGame(folder);
        std::string log = folder.path() + "/run.log";
        std::string output = folder.path() + "/run.out";
        int code =
            RunProgram(folder.path(), {"-nocutscenes"},
                       {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/drive.script"}, {"RUCKSTORM_LOG", log}},
                       output, kDrive_run_seconds);
        ASSERT_EQ(code, 0) << ReadFile(output);
        std::string text = ReadFile(log);
        EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
        float position[3];
        int checkpoint = 0;
        ASSERT_TRUE(LoggedPlayerCar(text, position, &checkpoint, &end)) << text;
        EXPECT_LT(position[2], -10.0f) << end;
        EXPECT_EQ(checkpoint, 2) << "the first checkpoint counted as passed: " << end;
        EXPECT_TRUE(std::isfinite(position[0]) && std::isfinite(position[1])) << end;
    }
    EXPECT_EQ(ends[0], ends[1]);
}

// Throttle held from the grid and a right turn before the first bend, then
// backing off and driving on again and again: an opponent's shunt and a hard
// blow in the bend damage the car, the same way, frame by frame, on every
// run, and it takes them without being wasted (one hard hit does not waste
// a car at full health). The two runs go side by side (slow under the
// sanitizers).
TEST(DrivingEndToEnd, TheCrashScriptDamagesTheCarTheSameEachRunWithoutWastingIt) {
    TempFolder folders[2] = {TempFolder("ruckstorm_crash_a"), TempFolder("ruckstorm_crash_b")};
    pid_t runs[2];
    for (int r = 0; r < 2; r++) {
        CopyDemoGame(folders[r]);
        runs[r] = Start(folders[r].path(), {"-nocutscenes"},
                        {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/crash.script"},
                         {"RUCKSTORM_LOG", folders[r].path() + "/run.log"}},
                        folders[r].path() + "/run.out");
    }
    std::string damage[2];
    for (int r = 0; r < 2; r++) {
        EXPECT_EQ(Wait(runs[r], 2 * kDrive_run_seconds), 0) << ReadFile(folders[r].path() + "/run.out");
        std::string text = ReadFile(folders[r].path() + "/run.log");
        EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
        EXPECT_EQ(text.find("race outcome 6"), std::string::npos) << text;
        std::istringstream in(text);
        std::string line;
        int changes = 0;
        std::vector<int> last;
        while (std::getline(in, line)) {
            size_t at = line.find("player damage ");
            if (at != std::string::npos) {
                damage[r] += line.substr(at) + "\n";
                changes++;
                std::istringstream levels(line.substr(line.find(':', at) + 1));
                last.assign(std::istream_iterator<int>(levels), std::istream_iterator<int>());
            }
        }
        EXPECT_GE(changes, 2) << text;
        ASSERT_EQ(last.size(), 12u) << damage[r];
        // A hard blow: a unit past half, the engine among the hurt ones, yet
        // engine, gearbox and driver short of the end.
        EXPECT_GE(*std::max_element(last.begin(), last.end()), 50) << damage[r];
        EXPECT_GT(last[0], 0) << damage[r];
        for (int unit = 0; unit < 3; unit++) {
            EXPECT_LT(last[unit], 99) << "unit " << unit << "\n" << damage[r];
        }
    }
    EXPECT_EQ(damage[0], damage[1]);
}

namespace {

// The magnitude of frequency hz in count frames of the left channel from first.
double ToneLevel(const std::vector<int16_t>& stereo, size_t first, size_t count, double hz, int rate) {
    double k = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < first + count; i++) {
        double s = stereo[i * 2] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / static_cast<double>(count);
}

// The times (ms from the mix's start) at which a tone of hz sets in.
std::vector<int> ToneOnsets(const std::vector<int16_t>& stereo, double hz, int rate) {
    const size_t window = static_cast<size_t>(rate) / 50;  // 20 ms
    std::vector<int> onsets;
    bool sounding = false;
    for (size_t first = 0; first + window <= stereo.size() / 2; first += window) {
        bool now = ToneLevel(stereo, first, window, hz, rate) > 1000.0;
        if (now && !sounding) onsets.push_back(static_cast<int>(first * 1000 / rate));
        sounding = now;
    }
    return onsets;
}

// The mean red, green and blue of a captured frame; false when it cannot be read.
bool MeanColour(const std::string& path, double mean[3]) {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = ReadCapturedFrame(path, &width, &height);
    if (pixels.empty()) {
        return false;
    }
    mean[0] = mean[1] = mean[2] = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        for (int c = 0; c < 3; c++) {
            mean[c] += pixels[i + c];
        }
    }
    for (int c = 0; c < 3; c++) {
        mean[c] /= (double)(pixels.size() / 4);
    }
    return true;
}

}  // namespace

// Heard headless: the drive run's mix holds the menu music from the start and
// the countdown's five beeps a second apart, then the go a second later;
// muted (no audio device: the game runs silent), the same race ends at the
// same place bit for bit.
TEST(SoundEndToEnd, TheDriveIsHeardAndEndsAlikeMuted) {
    std::string ends[2];
    std::vector<int16_t> mix;
    int rate = 0;
    for (int muted = 0; muted < 2; muted++) {
        SCOPED_TRACE(muted ? "muted" : "with sound");
        TempFolder folder("ruckstorm_sound");
        CopyDemoGame(folder);
        std::string log = folder.path() + "/run.log";
        std::string output = folder.path() + "/run.out";
        std::string heard = folder.path() + "/heard.wav";
        int code = RunProgram(folder.path(), {"-nocutscenes"},
                              {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/drive.script"},
                               {"RUCKSTORM_LOG", log},
                               {"RUCKSTORM_AUDIO_WAV", heard},
                               {"RUCKSTORM_MUTE", muted ? "1" : "0"}},
                              output, kDrive_run_seconds);
        ASSERT_EQ(code, 0) << ReadFile(output);
        float position[3];
        int checkpoint = 0;
        ASSERT_TRUE(LoggedPlayerCar(ReadFile(log), position, &checkpoint, &ends[muted])) << ReadFile(log);
        std::string image = ReadFile(heard);
        if (muted) {
            EXPECT_TRUE(image.empty());
            continue;
        }
        tHost_wave wave;
        ASSERT_EQ(HostAudioParseWave(image.data(), image.size(), &wave), 1);
        ASSERT_EQ(wave.format.channels, 2);
        rate = wave.format.rate;
        mix.resize(wave.bytes / 2);
        std::memcpy(mix.data(), wave.data, mix.size() * 2);
    }
    EXPECT_EQ(ends[0], ends[1]);
    ASSERT_GT(mix.size() / 2, static_cast<size_t>(rate) * 15);
    // Music from the menus on: the first second is not silent.
    double sum = 0;
    for (int i = rate / 4; i < rate; i++) sum += double(mix[i * 2]) * mix[i * 2];
    EXPECT_GT(std::sqrt(sum / (rate * 3 / 4)), 1000.0);
    // The countdown: 880 Hz beeps at 5, 4, 3, 2, 1 and the 1320 Hz go.
    std::vector<int> beeps = ToneOnsets(mix, 880, rate);
    std::vector<int> go = ToneOnsets(mix, 1320, rate);
    ASSERT_GE(beeps.size(), 5u);
    ASSERT_GE(go.size(), 1u);
    for (size_t i = 1; i < 5; i++) EXPECT_NEAR(beeps[i] - beeps[i - 1], 1000, 40) << "beep " << i;
    // The go's chirp reaches 1320 Hz some 100 ms after it starts.
    EXPECT_NEAR(go[0] - beeps[4], 1100, 50);
}

// The lap script drives a whole lap of the demo track: the game counts the
// lap (the second one has begun when the race is left), and the captures of
// the run show the chase view as meant: dark road texels across the middle
// of the view, the car within a third of it, beyond the road (sky or far
// ground) near the top, and the head-up map in its box at the bottom left,
// on the straights and over the hill.
TEST(DrivingEndToEnd, TheLapScriptDrivesAWholeLapWithTheRoadInView) {
    TempFolder folder("ruckstorm_lap");
    CopyDemoGame(folder);
    // The opponents, slower through the bends, would meet the scripted car;
    // the walkers on the kerbs it runs along stay.
    DropDemoRaceOpponents(folder);
    // The demo's own options (where the head-up map stands), as shipped.
    fs::copy_file(RUCKSTORM_SOURCE_DIR "/demo/game/DATA/OPTIONS.TXT", folder.path() + "/DATA/OPTIONS.TXT");
    std::string log = folder.path() + "/run.log";
    std::string output = folder.path() + "/run.out";
    std::string captures = folder.path() + "/captures";
    std::filesystem::create_directories(captures);
    int code = RunProgram(folder.path(), {"-nocutscenes"},
                          {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/lap.script"},
                           {"RUCKSTORM_LOG", log},
                           {"RUCKSTORM_CAPTURE_DIR", captures}},
                          output, kDrive_run_seconds * 3);
    ASSERT_EQ(code, 0) << ReadFile(output);
    std::string text = ReadFile(log);
    float position[3];
    int checkpoint = 0, lap = 0;
    std::string end;
    int walkers = 0;
    size_t counted = text.find(" pedestrians,");
    ASSERT_NE(counted, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + text.rfind('\n', counted) + 1, "%d pedestrians,", &walkers), 1);
    EXPECT_GT(walkers, 0);
    ASSERT_TRUE(LoggedPlayerCar(text, position, &checkpoint, &end)) << text;
    ASSERT_EQ(std::sscanf(end.c_str(), "player car %*f %*f %*f checkpoint %*d lap %d", &lap), 1) << end;
    EXPECT_EQ(lap, 2) << end;
    for (const char* name : {"lap-2-start-straight", "lap-4-hill", "lap-6-back-straight", "lap-7-last-straight"}) {
        SCOPED_TRACE(name);
        int width = 0, height = 0;
        std::vector<uint8_t> pixels = ReadCapturedFrame(captures + "/" + name + ".png", &width, &height);
        ASSERT_FALSE(pixels.empty());
        // The road's greys: about equal channels, dark. Counted along the
        // row a quarter of the way up from the bottom, across the middle
        // half of the view (the car hides the centre).
        int road = 0, looked = 0;
        for (int y = height * 5 / 8; y < height * 3 / 4; y += 4) {
            for (int x = width / 4; x < width * 3 / 4; x += 4) {
                const uint8_t* p = &pixels[((size_t)y * width + x) * 4];
                int r = p[0], g = p[1], b = p[2];
                looked++;
                road += std::abs(r - g) < 16 && std::abs(g - b) < 20 && r < 130;
            }
        }
        EXPECT_GT(road * 3, looked) << road << " of " << looked;
        // The car: the box of its body's yellow and its cabin's blue, below
        // the head-up's top band, covers at most a third of the view.
        int left = width, right = -1, top = height, bottom = -1;
        for (int y = 70; y < height; y++) {
            for (int x = 140; x < width; x++) {
                const uint8_t* p = &pixels[((size_t)y * width + x) * 4];
                // By hue, whatever the light on the faces.
                bool yellow = p[0] > 120 && p[1] * 4 > p[0] * 3 && p[2] * 5 < p[0] * 2;
                bool blue = p[2] > p[0] + 60 && p[2] > p[1] + 20;
                if (yellow || blue) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(right, left) << "the car is in view";
        EXPECT_LE((right - left + 1) * (bottom - top + 1) * 3, width * height);
        // And the view reaches beyond the road: over the car the top rows
        // below the head-up band are sky or far ground, not the road.
        int far = 0, seen = 0;
        for (int x = 0; x < width; x += 4) {
            const uint8_t* p = &pixels[((size_t)80 * width + x) * 4];
            seen++;
            far += !(std::abs(p[0] - p[1]) < 16 && std::abs(p[1] - p[2]) < 20 && p[0] < 130);
        }
        EXPECT_GT(far * 2, seen) << far << " of " << seen;
        // The head-up map stands in the dark box at the bottom left (the
        // demo's options put its 64 x 56 window at 36, 400): the map's olive
        // ground and pale road fill most of it.
        int map = 0, box = 0;
        for (int y = 402; y < 454; y += 2) {
            for (int x = 38; x < 98; x += 2) {
                const uint8_t* p = &pixels[((size_t)y * width + x) * 4];
                box++;
                bool ground = std::abs(p[0] - 0x4A) < 12 && std::abs(p[1] - 0x4A) < 12 && std::abs(p[2] - 0x28) < 12;
                bool road = std::abs(p[0] - 0x9A) < 12 && std::abs(p[1] - 0x90) < 12 && std::abs(p[2] - 0x80) < 12;
                map += ground || road;
            }
        }
        EXPECT_GT(map * 2, box) << map << " of " << box;
    }
}

// Throttle and a touch of left steering take the car into the pond on the
// left half of the start straight: its body takes the water's gravity and
// drag, the view is tinted the water's blue, and two runs give the same
// frames (funks and grooves included) and the same end.
TEST(DrivingEndToEnd, TheCarDrivesIntoThePondTheSameEachRun) {
    TempFolder folders[2] = {TempFolder("ruckstorm_pond_a"), TempFolder("ruckstorm_pond_b")};
    pid_t runs[2];
    for (int r = 0; r < 2; r++) {
        CopyDemoGame(folders[r]);
        // The opponent behind on the left would run into the car turning left.
        DropDemoRaceOpponents(folders[r]);
        fs::create_directories(folders[r].path() + "/captures");
        runs[r] = Start(folders[r].path(), {"-nocutscenes"},
                        {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/pond.script"},
                         {"RUCKSTORM_LOG", folders[r].path() + "/run.log"},
                         {"RUCKSTORM_CAPTURE_DIR", folders[r].path() + "/captures"}},
                        folders[r].path() + "/run.out");
    }
    std::string ends[2];
    for (int r = 0; r < 2; r++) {
        EXPECT_EQ(Wait(runs[r], 2 * kDrive_run_seconds), 0) << ReadFile(folders[r].path() + "/run.out");
        std::string text = ReadFile(folders[r].path() + "/run.log");
        EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
        EXPECT_NE(text.find("player car in volume 0: gravity 0.50 viscosity 2.50"), std::string::npos) << text;
        float position[3];
        int checkpoint = 0;
        ASSERT_TRUE(LoggedPlayerCar(text, position, &checkpoint, &ends[r])) << text;
        double dry[3], wet[3];
        ASSERT_TRUE(MeanColour(folders[r].path() + "/captures/pond-a.png", dry));
        ASSERT_TRUE(MeanColour(folders[r].path() + "/captures/pond-e.png", wet));
        EXPECT_LT(dry[2], dry[0] + 20) << "the dry view is not blue";
        EXPECT_GT(wet[2], wet[0] + 60) << "the view in the pond is tinted blue";
    }
    EXPECT_EQ(ends[0], ends[1]);
    for (const char* frame : {"pond-b", "pond-d", "pond-e"}) {
        EXPECT_EQ(ReadFile(folders[0].path() + "/captures/" + frame + ".png"),
                  ReadFile(folders[1].path() + "/captures/" + frame + ".png"))
            << frame;
    }
}
