// Test helper: the ruckstorm program run whole under the null host, in a
// copy of the built demo game folder.
#ifndef E2E_PROGRAM_TEST_SUPPORT_H
#define E2E_PROGRAM_TEST_SUPPORT_H

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <png.h>

#include "host/test_child.h"
#include "host/test_folder.h"
#include "platform/demo_ped_density.h"
#include "platform/demo_race_drivers.h"

inline constexpr char kProgram[] = RUCKSTORM_BUILD_DIR "/ruckstorm";

// Starts the program in folder with the given environment additions;
// stdout and stderr go to output.
// folder_fd, when not -1, stands for the folder (one too deep to name);
// file_size_limit, when given, limits the size of the files it writes.
inline pid_t Start(const std::string& folder, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment, const std::string& output, int folder_fd = -1,
                   rlim_t file_size_limit = RLIM_INFINITY) {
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
    if (file_size_limit != RLIM_INFINITY) {
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = file_size_limit;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    setenv("RUCKSTORM_HOST", "null", 1);
    setenv("ASAN_OPTIONS", WholeProgramSanitizerOptions().c_str(), 1);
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
// 1000 + the signal that ended it. The timeout only guards against a hang:
// under the sanitizers on a busy machine a whole run takes several times
// its CPU time.
inline int Wait(pid_t pid, int seconds = 120) {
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

inline int RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment, const std::string& output,
                      int seconds = 120) {
    return Wait(Start(folder, arguments, environment, output), seconds);
}

// A copy of the built demo game folder, without the files the game writes
// back (a run of scripts/run leaves its options there).
inline void CopyDemoGame(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::copy(RUCKSTORM_BUILD_DIR "/game", folder, std::filesystem::copy_options::recursive, ignored);
    std::filesystem::remove(folder + "/DATA/OPTIONS.TXT", ignored);
    std::filesystem::remove(folder + "/DATA/SAVEDGAMES.ARS", ignored);
}
inline void CopyDemoGame(const TempFolder& folder) { CopyDemoGame(folder.path()); }

// The copied demo's first race without opponents, for a script whose fixed
// driving must not meet the opponents' cars.
inline void DropDemoRaceOpponents(const TempFolder& folder) {
    SetDemoRaceDrivers(folder.path() + "/DATA/RACES.TXT", {});
}

// The pixels of a captured frame (RGBA, a row after another), empty when
// it cannot be read.
inline std::vector<uint8_t> ReadCapturedFrame(const std::string& path, int* width, int* height) {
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

// A captured frame with its size; At gives a pixel's RGBA bytes.
struct tFrame {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    const uint8_t* At(int x, int y) const { return &pixels[((size_t)y * width + x) * 4]; }
};

inline tFrame ReadFrame(const std::string& path) {
    tFrame frame;
    frame.pixels = ReadCapturedFrame(path, &frame.width, &frame.height);
    return frame;
}

#endif
