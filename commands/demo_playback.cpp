// The demo films of DEMOFILE.TXT.
#include "commands/demo_playback.h"

#include <cstdio>
#include <cstring>

#include "game/game_data_files.h"
#include "host/host.h"
#include "kit/pixelmap.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/keyboard.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/shade_tables.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "sound/sound.h"

int gDemo_index = -1;

namespace {

// A film's name stays inside the data folder.
bool NameStaysInDataFolder(const char* name) {
    return name[0] != '\0' && name[0] != '\\' && name[0] != '/' && std::strchr(name, ':') == nullptr &&
           std::strstr(name, "..") == nullptr;
}

// The name of the next film; false when the list gives none.
bool NextFilmName(char* name, size_t size) {
    tFile_handle list = OpenDataFile("DEMOFILE.TXT", "rt");
    if (list == 0) {
        return false;
    }
    int count = 0;
    bool found = ReadLineCount(list, &count) && count > 0;
    if (found) {
        // A list that shrank since the last call starts again at its first.
        gDemo_index = gDemo_index + 1 >= count || gDemo_index < -1 ? 0 : gDemo_index + 1;
        char line[kText_line_capacity];
        for (int i = 0; found && i <= gDemo_index; i++) {
            found = GetNextTextLine(list, line) != nullptr;
        }
        if (found) {
            // The line's first word.
            line[std::strcspn(line, " \t,/")] = '\0';
            std::snprintf(name, size, "%s", line);
            found = NameStaysInDataFolder(name);
        }
    }
    PackedFile_Close(list);
    return found;
}

// Until ms have passed since start or some input is active; the window's
// messages are serviced meanwhile.
bool WaitOrInput(uint32_t start, int32_t ms) {
    for (;;) {
        PDServiceMessages();
        if (AnyInputPressed()) {
            return true;
        }
        if (ms <= 0 || PDGetMilliseconds() - start >= static_cast<uint32_t>(ms)) {
            return false;
        }
        HostSleep(1);
    }
}

}  // namespace

void PlayNextDemo() {
    char name[kPath_capacity];
    name[0] = '\0';
    if (gBack_screen == nullptr || !NextFilmName(name, sizeof name)) {
        return;
    }
    tFile_handle film = OpenDataFile(name, "rb");
    if (film == 0) {
        return;
    }
    ClearEntireScreen();
    tSonk_tag music = StartSound(gInterface_outlet, kDemo_music_sound);
    SwitchToRenderPalette();
    FadeInFromBlack();
    size_t frame_size = static_cast<size_t>(gBack_screen->width) * gBack_screen->height;
    size_t room = static_cast<size_t>(gBack_screen->row_bytes) * gBack_screen->height;
    size_t copied = frame_size < room ? frame_size : room;
    for (;;) {
        ServiceSound();
        uint32_t start = PDGetMilliseconds();
        int32_t delay = FileReadS32(film);
        if (PackedFile_EOF(film)) {
            break;
        }
        // A short last frame shows what could be read.
        PDLockBackScreen();
        if (gBack_screen->pixels != nullptr) {
            PackedFile_Read(gBack_screen->pixels, 1, copied, film);
        } else {
            FileSkipBytes(film, static_cast<long>(copied));
        }
        PDUnlockBackScreen();
        FileSkipBytes(film, static_cast<long>(frame_size - copied));
        PDPresentBackScreen();
        bool input = WaitOrInput(start, delay);
        if (!SoundIsPlaying(music)) {
            music = StartSound(gInterface_outlet, kDemo_music_sound);
        }
        if (input || PackedFile_EOF(film)) {
            break;
        }
    }
    StopSound(music);
    StopOutletSounds(gInterface_outlet);
    StopAllSounds();
    PackedFile_Close(film);
    WaitForInputRelease();
}
