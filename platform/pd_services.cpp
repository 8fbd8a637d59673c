// Platform services: clock, application path, files and directories,
// screens and kit hooks, action-replay memory, date and time.
#include "platform/pd_services.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "kit/kit.h"
#include "kit/screen_device.h"
#include "platform/dx_setup.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

// ---------------------------------------------------------------- clock

int gHas_performance_counter = 0;

namespace {

// PDInitTimers sets these four together. A divisor is 0 when the counter ticks more slowly than
// its unit.
uint64_t gCounter_start = 0;
uint64_t gCounter_frequency = 0;
uint64_t gMillisecond_divisor = 0;
uint64_t gMicrosecond_divisor = 0;

// Counts since start-up in units of frequency / divisor; a counter slower
// than the unit asked for is scaled instead of divided by zero.
uint32_t CounterUnits(uint64_t divisor, uint64_t units_per_second) {
    // The clock reads 0 until PDInitTimers has succeeded.
    if (!gHas_performance_counter) {
        return 0;
    }
    uint64_t now = 0;
    if (!HostQueryPerformanceCounter(&now)) {
        return 0;
    }
    uint64_t elapsed = now - gCounter_start;
    if (divisor != 0) {
        // At 10,000,000 counts a second the millisecond divisor is 10,000, so 25,000 counts give
        // 2. The cast to 32 bits wraps after about 49.7 days of milliseconds or 71.6 minutes of
        // microseconds.
        return static_cast<uint32_t>(elapsed / divisor);
    }
    // At 500,000 counts a second the microsecond divisor is 0, and 250 counts give 250 x 1,000,000
    // / 500,000 = 500. The 128-bit product cannot overflow, and the frequency is nonzero because
    // PDInitTimers refuses 0.
    return static_cast<uint32_t>(static_cast<unsigned __int128>(elapsed) * units_per_second / gCounter_frequency);
}

}  // namespace

// The flag is dropped first and raised only after both queries succeed, so a failure leaves a
// clock that reads 0. Calling it again restarts the count from zero.
void PDInitTimers() {
    gHas_performance_counter = 0;
    uint64_t frequency = 0;
    if (!HostQueryPerformanceFrequency(&frequency) || frequency == 0) {
        return;
    }
    uint64_t start = 0;
    if (!HostQueryPerformanceCounter(&start)) {
        return;
    }
    gHas_performance_counter = 1;
    gCounter_start = start;
    gCounter_frequency = frequency;
    gMillisecond_divisor = frequency / 1000;
    gMicrosecond_divisor = frequency / 1000000;
}

uint32_t PDGetMilliseconds() { return CounterUnits(gMillisecond_divisor, 1000); }

uint32_t PDGetMicroseconds() { return CounterUnits(gMicrosecond_divisor, 1000000); }

// ---------------------------------------------------------------- screens

br_pixelmap* gFront_screen = nullptr;
br_pixelmap* gBack_screen = nullptr;
int gBack_screen_type = 0;
int gScreen_depth = 0;

namespace {

// The screen device's option token the game sets to 1.
const br_token kScreen_option_token = 0x196;

}  // namespace

// The order matters: the DirectX layer starts before the screen opens, and the back screen is
// matched to the open front one. Each failure returns before the missing screen is used.
void PDAllocateScreenAndBack() {
    TVDXStart(gMain_window, 0, 1, kTVDX_feature_sound);
    gScreen_depth = 16;
    const br_token_value options[] = {{kScreen_option_token, 1}, {BRT_NONE, 0}};
    gFront_screen = BrScreenOpen(gRenderer_name, reinterpret_cast<void*>(static_cast<intptr_t>(gMain_window)),
                                 kPD_screen_width, kPD_screen_height, gScreen_depth, BR_PMT_RGB_565, options);
    if (gFront_screen == nullptr) {
        BrFailure("Unable to allocate Main Front Screen");
        return;
    }
    gFront_screen->origin_x = 0;
    gFront_screen->origin_y = 0;
    gBack_screen = BrPixelmapMatch(gFront_screen, BR_PMMATCH_OFFSCREEN);
    if (gBack_screen == nullptr) {
        BrFailure("Unable to allocate Back Screen");
        return;
    }
    gBack_screen_type = gScreen_depth == 16 ? BR_PMT_RGB_565 : BR_PMT_RGB_555;
    // Cleared before the first present, so that the first picture shown is black and not leftover
    // memory.
    BrPixelmapFill(gBack_screen, 0);
    PDPresentBackScreen();
}

// Does nothing while either screen is missing, so it may be called before the screens are opened.
void PDPresentBackScreen() {
    if (gFront_screen != nullptr && gBack_screen != nullptr) {
        BrScreenDoubleBuffer(gFront_screen, gBack_screen);
    }
}

void PDApplyPalette(br_pixelmap* palette) {
    if (gFront_screen != nullptr && palette != nullptr) {
        BrScreenPaletteSet(gFront_screen, palette);
    }
}

void PDApplyPaletteRange(br_pixelmap*, int, int) {
    // The 16-bit screen has no window palette to change: only the present.
    PDPresentBackScreen();
}

// ---------------------------------------------------------------- kit hooks

void PDAddStaticRenderDriver() { BrDevAddStatic(nullptr, BrScreenDeviceBegin, nullptr); }

void PDBRenderEndHook() {}

// A second call returns BRE_NOT_RUNNING, because the first one clears the flag.
int ShutdownBRenderDevices() {
    if (!gBRender_running) {
        return BRE_NOT_RUNNING;
    }
    PDBRenderEndHook();
    gBRender_running = 0;
    // Takes whichever device is found first until none is left. A failed removal ends the loop,
    // since the same device would be found again forever.
    while (br_device* device = BrDevFind(nullptr)) {
        if (BrDevRemove(device) != BRE_OK) {
            break;
        }
    }
    // The front screen went with its device.
    gFront_screen = nullptr;
    return 0;
}

// ---------------------------------------------------------------- paths and files

namespace {

// Falls back to a backslash while gDir_separator is still empty.
const char* Separator() { return gDir_separator[0] != '\0' ? gDir_separator : "\\"; }

// The current directory, however long; false when it cannot be read.
bool CurrentDirectory(std::string* out) {
    // Tries 260, 1040, 4160 and 16640 bytes; the next size, 66560, is over the limit. A length of
    // 0 or one that does not fit counts as a failed try.
    for (size_t size = 260; size <= 65536; size *= 4) {
        std::vector<char> buffer(size);
        size_t length = HostGetCurrentDirectory(buffer.data(), buffer.size());
        if (length != 0 && length < size) {
            out->assign(buffer.data(), length);
            return true;
        }
    }
    return false;
}

}  // namespace

void PDSetDirectorySeparator() { std::strcpy(gDir_separator, "\\"); }

// A directory of 7 characters needs a size of at least 9. The copy below relies on FatalError not
// returning, as buffer may be null there.
void PDGetApplicationPath(char* buffer, size_t size) {
    std::string directory;
    // Room for the directory, the separator and the terminator, or nothing.
    if (buffer == nullptr || !CurrentDirectory(&directory) || directory.size() + 2 > size) {
        FatalError(4);
    }
    std::memcpy(buffer, directory.data(), directory.size());
    buffer[directory.size()] = '\\';
    buffer[directory.size() + 1] = '\0';
}

// Works in three steps: collect the names, go back to the previous directory, then call action.
// The action can thus create or delete files without disturbing the search, and a relative
// directory still resolves. The result tells whether the previous directory was restored; it is 0
// as well if the walk could not start.
int PDWalkDirectory(const char* directory, void (*action)(const char* path)) {
    if (directory == nullptr) {
        return 0;
    }
    std::string previous;
    if (!CurrentDirectory(&previous)) {
        return 0;
    }
    if (!HostSetCurrentDirectory(directory)) {
        return 0;
    }
    std::vector<std::string> names;
    tHost_find_data data;
    tHost_find* find = HostFindFirst("*.???", &data);
    if (find != nullptr) {
        do {
            // Ends the name within its array before it is used as a string.
            data.name[sizeof(data.name) - 1] = '\0';
            if (std::strcmp(data.name, ".") != 0 && std::strcmp(data.name, "..") != 0) {
                names.emplace_back(data.name);
            }
        } while (HostFindNext(find, &data));
        HostFindClose(find);
    }
    int result = HostSetCurrentDirectory(previous.c_str());
    // JoinPath ends the program with a clear error for a path too long.
    if (action != nullptr) {
        for (const std::string& name : names) {
            char path[kPath_capacity];
            JoinPath(path, directory, name.c_str());
            action(path);
        }
    }
    return result;
}

// Clears just the read-only bit and keeps the other attributes; a file whose attributes cannot be
// read is left alone.
void PDMakeFileWritable(const char* path) {
    if (path == nullptr) {
        return;
    }
    int attributes = HostGetFileAttributes(path);
    if (attributes != kHost_attr_invalid && (attributes & kHost_attr_read_only)) {
        HostSetFileAttributes(path, attributes & ~kHost_attr_read_only);
    }
}

int PDRemoveFile(const char* path, int clear_read_only_first) {
    if (path == nullptr) {
        return 0;
    }
    if (clear_read_only_first) {
        PDMakeFileWritable(path);
    }
    return HostRemoveFile(path);
}

// With a name, the entry tested is path, separator and name; without one it is path itself.
int PDFileSizeAtLeast(const char* path, const char* name, uint32_t minimum_size) {
    if (path == nullptr) {
        return 0;
    }
    std::string full = path;
    if (name != nullptr) {
        full += Separator();
        full += name;
    } else if (full.size() == 2 && full[1] == ':') {
        // A bare drive such as "D:" means the current directory on that drive, so the separator is
        // added to name its root.
        full += Separator();
    }
    // Neither the folder nor the entry named in it may be missing (a missing
    // file is never reported present, whatever the minimum).
    if (HostGetFileAttributes(path) == kHost_attr_invalid ||
        HostGetFileAttributes(full.c_str()) == kHost_attr_invalid) {
        return 0;
    }
    FILE* file = HostFopen(full.c_str(), "rb");
    if (file == nullptr) {
        // The entry exists but cannot be opened, as can happen with a directory: that is enough
        // only when no minimum is asked for.
        return minimum_size == 0;
    }
    int result = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        // ftell gives -1 on failure, so the sign is checked before the cast, which would turn it
        // into a huge size.
        result = size >= 0 && static_cast<uint64_t>(size) >= minimum_size;
    }
    std::fclose(file);
    return result;
}

// ---------------------------------------------------------------- action replay memory

namespace {

char* gReplay_buffer = nullptr;
uint32_t gReplay_buffer_size = 0;
// Records that an allocation was tried, not that it succeeded.
int gReplay_buffer_allocated = 0;

// The step is also the smallest buffer accepted. The 64-bit type lets the subtraction of the
// reserve go below zero.
enum : int64_t { kReplay_step = 65536, kReplay_reserve = 1048576 };

}  // namespace

void Win32AllocateActionReplayBuffer() {
    if (gReplay_buffer_allocated) {
        return;
    }
    // Set before the attempt, so a failed allocation is not repeated at each request.
    gReplay_buffer_allocated = 1;
    tHost_memory_status status = {};
    HostGetMemoryStatus(&status);
    int64_t wanted;
    // Picks the size by installed memory: 40,000,000 bytes, for example, ask for a 4,000,000 byte
    // buffer.
    if (status.total_physical < 24000000) {
        wanted = 500000;
    } else if (status.total_physical < 32000000) {
        wanted = 2000000;
    } else if (status.total_physical < 48000000) {
        wanted = 4000000;
    } else {
        wanted = 8000000;
    }
    uint64_t available = status.available_physical + status.available_page_file;
    if (available < status.available_physical) {
        available = UINT64_MAX;  // the sum overflowed: plenty
    }
    if (static_cast<uint64_t>(wanted) > available) {
        // With 8,000,000 wanted and 3,000,000 available this asks for 1,951,424. With 1,000,000
        // available the difference is negative, and the smallest size is used.
        wanted = static_cast<int64_t>(available) - kReplay_reserve;
        if (wanted < kReplay_step) {
            wanted = kReplay_step;
        }
    }
    // Remembers the caller's setting, so that toleration is switched off afterwards only if it was
    // off before. Without it a failed try could be fatal instead of leading to a smaller one.
    int was_tolerated = !AllocFailureIsFatal();
    TolerateAllocFailure();
    char* buffer = nullptr;
    // Shrinks the request by one step per failure: from 500,000 there are seven tries, the last
    // for 106,784 bytes, as 41,248 would be below the step.
    for (; wanted >= kReplay_step; wanted -= kReplay_step) {
        buffer = static_cast<char*>(MemAllocate(static_cast<uint32_t>(wanted), kMem_action_replay_buffer));
        if (buffer != nullptr) {
            break;
        }
    }
    if (!was_tolerated) {
        StopToleratingAllocFailure();
    }
    if (buffer != nullptr) {
        gReplay_buffer = buffer;
        // No pause after it: a second of the virtual clock at the first
        // race would move every scripted race against its script.
        gReplay_buffer_size = static_cast<uint32_t>(wanted);
    } else {
        gReplay_buffer = nullptr;
        gReplay_buffer_size = 0;
    }
}

// The first call allocates, later ones return the same buffer. Callers must expect null with size
// 0 when no memory was found; either output pointer may be null.
void PDGetActionReplayBuffer(char** buffer, uint32_t* size) {
    Win32AllocateActionReplayBuffer();
    if (buffer != nullptr) {
        *buffer = gReplay_buffer;
    }
    if (size != nullptr) {
        *size = gReplay_buffer_size;
    }
}

// Keeps the buffer, so the next PDGetActionReplayBuffer returns the same memory.
void PDFreeActionReplayBuffer() {}

void PDResetActionReplayBufferForTests() {
    if (gReplay_buffer != nullptr) {
        MemFree(gReplay_buffer);
    }
    gReplay_buffer = nullptr;
    gReplay_buffer_size = 0;
    // Clearing this flag is what lets the next request measure memory and allocate again.
    gReplay_buffer_allocated = 0;
}

// ---------------------------------------------------------------- date and time

void PDGetDateString(char* buffer, size_t size) {
    // With no room even for a terminator, nothing is written.
    if (buffer == nullptr || size == 0) {
        return;
    }
    // Passes on the smaller of the two sizes: 64 stays 64, and 1000 becomes 256.
    HostGetDateString(buffer,
                      size < static_cast<size_t>(kPD_date_time_size) ? size : static_cast<size_t>(kPD_date_time_size));
}

void PDGetTimeString(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    // Limited in the same way as the date.
    HostGetTimeString(buffer,
                      size < static_cast<size_t>(kPD_date_time_size) ? size : static_cast<size_t>(kPD_date_time_size));
}
