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
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <png.h>

#include "host/test_folder.h"

namespace fs = std::filesystem;

namespace {

const char kProgram[] = RUCKSTORM_BUILD_DIR "/ruckstorm";

std::string ReadFile(const std::string& path) {
    std::string bytes = ReadWholeFile(path);
    return bytes == "<missing>" ? "" : bytes;
}

// Starts the program in folder with the given environment additions;
// stdout and stderr go to output.
// folder_fd, when not -1, stands for the folder (one too deep to name).
pid_t Start(const std::string& folder, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment, const std::string& output, int folder_fd = -1) {
    pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    if (folder_fd >= 0 ? fchdir(folder_fd) != 0 : chdir(folder.c_str()) != 0) {
        _exit(120);
    }
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    setenv("RUCKSTORM_HOST", "null", 1);
    unsetenv("RUCKSTORM_LOG");
    unsetenv("RUCKSTORM_INPUT_SCRIPT");
    for (const auto& [name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kProgram));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(kProgram, argv.data());
    _exit(121);
}

// The exit code, or -1 after a timeout (the process is then killed), or
// 1000 + the signal that ended it.
int Wait(pid_t pid, int seconds = 30) {
    for (int i = 0; i < seconds * 100; i++) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) {
                return WEXITSTATUS(status);
            }
            return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

int RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment, const std::string& output, int seconds = 30) {
    return Wait(Start(folder, arguments, environment, output), seconds);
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

// A copy of the built demo game folder, without the files the game writes
// back (a run of scripts/run leaves its options there).
void CopyDemoGame(const TempFolder& folder) {
    std::error_code ignored;
    fs::copy(RUCKSTORM_BUILD_DIR "/game", folder.path(), fs::copy_options::recursive, ignored);
    fs::remove(folder.path() + "/DATA/OPTIONS.TXT", ignored);
    fs::remove(folder.path() + "/DATA/SAVEDGAMES.ARS", ignored);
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

// The pixels of a PNG file (RGBA), empty when it cannot be read.
std::vector<uint8_t> ReadPng(const std::string& path, int* width, int* height) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return pixels;
    }
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        pixels.clear();
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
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
    int code = RunProgram(
        folder.path(), {"-nocutscenes"},
        {{"RUCKSTORM_INPUT_SCRIPT", kDemo_script}, {"RUCKSTORM_LOG", log}, {"RUCKSTORM_CAPTURE_DIR", captures}},
        output);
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

    // The race frames are drawn by the race view: the demo world's scene
    // from the player's car on its grid slot (sky, walls, road), not the
    // menus' picture.
    size_t rendered = text.find("race frames rendered ");
    ASSERT_NE(rendered, std::string::npos) << text;
    EXPECT_GT(std::atoi(text.c_str() + rendered + 21), 20) << text;
    const std::pair<const char*, bool> frames[] = {
        {"1-menu", false}, {"2-race-start", true}, {"3-racing", true}, {"4-menu-after-race", false}};
    int menu_width = 0, menu_height = 0;
    std::vector<uint8_t> menu = ReadPng(captures + "/1-menu.png", &menu_width, &menu_height);
    for (const auto& [name, race] : frames) {
        SCOPED_TRACE(name);
        int width = 0;
        int height = 0;
        std::vector<uint8_t> pixels = ReadPng(captures + "/" + name + ".png", &width, &height);
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        EXPECT_GE(ColourCount(pixels, 8), 3u);
        if (race) {
            EXPECT_NE(pixels, menu);
        }
    }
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
    // No race ran and sound is off: no accessory save, no sound shutdown.
    const std::vector<std::string> shutdown = {
        "SaveOptions", "FinishMovieExport",      "PRAXDisable",     "SaveOptions", "NetShutdown", "ClearEntireScreen",
        "StopMusic",   "ShutdownBRenderDevices", "PDShutdownSystem"};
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
// first checkpoint's gate (across the road at z = -20, the car starting at
// z = -6 and facing -z); the same input gives the same end bit for bit.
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
        EXPECT_LT(position[2], -20.0f) << end;
        EXPECT_EQ(checkpoint, 2) << "the first checkpoint counted as passed: " << end;
        EXPECT_TRUE(std::isfinite(position[0]) && std::isfinite(position[1])) << end;
    }
    EXPECT_EQ(ends[0], ends[1]);
}

// Throttle held from the grid: the car hits the first bend's wall, scrapes
// round it, jumps the hill and lands against the next wall, which wastes
// it. The race ends lost as wasted; the damage grows the same way, frame
// by frame, on every run. The two runs go side by side (slow under the
// sanitizers).
TEST(DrivingEndToEnd, TheCrashScriptWastesTheCarTheSameEachRun) {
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
        EXPECT_NE(text.find("race outcome 6"), std::string::npos) << text;
        std::istringstream in(text);
        std::string line;
        int changes = 0;
        while (std::getline(in, line)) {
            size_t at = line.find("player damage ");
            if (at != std::string::npos) {
                damage[r] += line.substr(at) + "\n";
                changes++;
            }
        }
        EXPECT_GE(changes, 3) << text;
        EXPECT_NE(damage[r].find("player damage at race end: 99"), std::string::npos) << damage[r];
    }
    EXPECT_EQ(damage[0], damage[1]);
}

namespace {

// The mean red, green and blue of a captured frame; false when it cannot be read.
bool MeanColour(const std::string& path, double mean[3]) {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = ReadPng(path, &width, &height);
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

// Throttle and a touch of left steering take the car into the pond on the
// left half of the start straight: its body takes the water's gravity and
// drag, the view is tinted the water's blue, and two runs give the same
// frames (funks and grooves included) and the same end.
TEST(DrivingEndToEnd, TheCarDrivesIntoThePondTheSameEachRun) {
    TempFolder folders[2] = {TempFolder("ruckstorm_pond_a"), TempFolder("ruckstorm_pond_b")};
    pid_t runs[2];
    for (int r = 0; r < 2; r++) {
        CopyDemoGame(folders[r]);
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
