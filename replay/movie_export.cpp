// The movie export: what the replay shows, one frame per 55 ms of replay,
// written between a title banner at each end into a QuickTime file, first
// in the temporary folder and then under the first free movie number.
#include "replay/movie_export.h"

#include <cstdio>
#include <vector>

#include "game/headup.h"
#include "host/host.h"
#include "kit/pixelmap.h"
#include "platform/cutscenes.h"
#include "platform/errors.h"
#include "platform/pixelmap_loading.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/race_options.h"
#include "replay/replay.h"
#include "sound/sound.h"

// Runs from idle through starting, creating and setting up to exporting. StartStopMovieExport
// leaves idle, CaptureMovieFrame makes each further step, and a failure or FinishMovieExport leads
// back to idle.
int gMovie_export_state = kMovie_idle;

namespace {

enum {
    kFrame_ms = 55,
    kBanner_frames = 18,
    kBanner_width = 320,
    kBanner_height = 200,
    kLast_movie_number = 999,
    kFailed_text = 284,
    kStarting_text = 278,
    kCreated_text = 277,
    kExporting_text = 279,
    kPaused_text = 281,
    kSecond_line = 280,
    kPause_sound_1 = 9003,
    kPause_sound_2 = 5500,
    kResume_sound = 9011,
    kCompression_quality = 512,
    kMessage_kind = 4,
    kMessage_ms = 2000,
    kMessage_font = 4,
};

// The state of the one export there can be at a time. Width and height are the movie's, half the
// screen's.
struct tMovie_export {
    int available;
    int paused;
    // Replay milliseconds not yet turned into frames; below 55 after a successful capture.
    int accumulator;
    int number;  // the next number tried
    // Asks for the next frame to be written as a key frame; AddFrame clears it.
    int key_frame_due;
    int width, height;
    int quality;  // looked up once; compression itself uses 512
    int message_pending;
    int message_text, message_line;  // game texts; line 0: none
    tMovie_writer* writer;
    // One movie picture of width * height pixels in 555 format, filled anew for the banner and for
    // each capture.
    std::vector<uint16_t> frame;
    char temp_file[kPath_capacity];
};
tMovie_export gExport = {};

// For 565 the shift drops green's lowest bit and moves red and green into their 555 places, while
// blue keeps its five bits. White 0xffff becomes 0x7fff, full green 0x07e0 becomes 0x03e0.
uint16_t To555(uint32_t p, int type) {
    if (type == BR_PMT_RGB_555) {
        return static_cast<uint16_t>(p & 0x7fff);
    }
    return static_cast<uint16_t>(((p >> 1) & 0x7fe0) | (p & 0x1f));
}

// Rows are stepped in bytes, as row_bytes may be more than the width needs. There is no range
// check and the pixels must be 16 bits wide.
uint32_t PixelAt(const br_pixelmap* pm, int x, int y) {
    const uint8_t* row = static_cast<const uint8_t*>(pm->pixels) + static_cast<ptrdiff_t>(y) * pm->row_bytes;
    return reinterpret_cast<const uint16_t*>(row)[x];
}

// The writer is closed before its file is removed, and the file goes before its folder. After a
// successful export the file has already been renamed, so only the folder and the frame memory are
// left to clear.
void Discard() {
    if (gExport.writer != nullptr) {
        CloseMovieWriter(gExport.writer, 0);
        gExport.writer = nullptr;
    }
    HostRemoveFile(gExport.temp_file);
    HostRemoveDirectory(gMovie_temp_path);
    gExport.frame.clear();
    gExport.frame.shrink_to_fit();
}

// There is one slot: a message not yet fetched is replaced.
void SetMessage(int text, int line) {
    gExport.message_pending = 1;
    gExport.message_text = text;
    gExport.message_line = line;
}

// Usable from any stage, since Discard copes with a writer that was never opened. The pending
// message is cleared so that no progress text follows the failure.
void Fail() {
    DebugPrintf("movie export failed\n");
    const char* text = GetGameText(kFailed_text);
    ShowHeadupMessage(kMessage_kind, 0, kMessage_ms, kMessage_font, text != nullptr ? text : "");
    Discard();
    ClearMovieMessage();
    gMovie_export_state = kMovie_idle;
}

int AddFrame() {
    int ok = WriteMovieFrame(gExport.writer, gExport.frame.data(), kFrame_ms, gExport.key_frame_due);
    gExport.key_frame_due = 0;
    return ok;
}

// 18 frames of the banner picture (none when it is off, missing or not 320
// x 200), then the next frame is a key frame.
int AddBanner() {
    // A banner that is off or unusable counts as success; only a failed frame write returns 0.
    if (!gMovie_banner_on) {
        return 1;
    }
    br_pixelmap* banner = LoadPixelmap(gMovie_banner_text);
    if (banner == nullptr) {
        DebugPrintf("movie banner %s not loaded\n", gMovie_banner_text);
        return 1;
    }
    int ok = 1;
    if (banner->width != kBanner_width || banner->height != kBanner_height ||
        (banner->type != BR_PMT_RGB_565 && banner->type != BR_PMT_RGB_555)) {
        DebugPrintf("movie banner %s is not a 320 x 200 picture; left out\n", gMovie_banner_text);
    } else {
        // Blackens the picture first, so that a movie larger than the banner gets a black border.
        std::fill(gExport.frame.begin(), gExport.frame.end(), 0);
        // A 320 x 240 movie gives left 0 and top 20. For a movie narrower than 320 left is
        // negative, and the bounds test below cuts off the sides.
        int left = (gExport.width - kBanner_width) / 2;
        int top = (gExport.height - kBanner_height) / 2;
        for (int y = 0; y < kBanner_height; y++) {
            for (int x = 0; x < kBanner_width; x++) {
                int mx = left + x;
                int my = top + y;
                if (mx >= 0 && mx < gExport.width && my >= 0 && my < gExport.height) {
                    gExport.frame[static_cast<size_t>(my) * gExport.width + mx] =
                        To555(PixelAt(banner, x, y), banner->type);
                }
            }
        }
        // 18 frames of 55 ms show the banner for 990 ms.
        for (int i = 0; i < kBanner_frames && ok; i++) {
            ok = AddFrame();
        }
        gExport.key_frame_due = 1;
    }
    BrPixelmapFree(banner);
    return ok;
}

// Takes every second pixel of every second row. The caller must have checked that half the
// screen's size is the movie's size, or the reads would leave the screen.
int CaptureScreen(const br_pixelmap* screen) {
    for (int y = 0; y < gExport.height; y++) {
        for (int x = 0; x < gExport.width; x++) {
            gExport.frame[static_cast<size_t>(y) * gExport.width + x] =
                To555(PixelAt(screen, 2 * x, 2 * y), screen->type);
        }
    }
    return AddFrame();
}

int Open(const br_pixelmap* screen) {
    // Only the two 16-bit formats that To555 can convert are accepted.
    if (screen == nullptr || (screen->type != BR_PMT_RGB_565 && screen->type != BR_PMT_RGB_555)) {
        return 0;
    }
    // An odd size rounds down. The size is fixed here for the whole movie, and the frame is
    // allocated to match.
    gExport.width = screen->width / 2;
    gExport.height = screen->height / 2;
    gExport.frame.assign(static_cast<size_t>(gExport.width) * gExport.height, 0);
    HostCreateDirectory(gMovie_temp_path);
    JoinPath(gExport.temp_file, gMovie_temp_path, "EXPORT.MOV");
    gExport.writer = OpenMovieWriter(gExport.temp_file, gExport.width, gExport.height, gMovie_compressor);
    return gExport.writer != nullptr;
}

}  // namespace

int MovieQualityOf(const char* name) {
    static const struct {
        const char* name;
        int quality;
    } kQualities[] = {{"normal", 512}, {"min", 0}, {"low", 256}, {"high", 768}, {"max", 1023}, {"lossless", 1024}};
    for (const auto& q : kQualities) {
        if (name != nullptr && CompareNoCase(name, q.name) == 0) {
            return q.quality;
        }
    }
    // A null or unknown name gives the same value as "low".
    return 256;
}

// Fetching does not take the message away; it stays pending until ClearMovieMessage.
int GetMovieMessage(int* text, int* line) {
    *text = gExport.message_text;
    *line = gExport.message_line;
    return gExport.message_pending;
}

void ClearMovieMessage() { gExport.message_pending = 0; }

int GetMovieQuality() { return gExport.quality; }

// Empties the paths and the banner name, which is how SetMovieExportDefaults later tells that they
// were not set. It must therefore run before the settings are read, and the defaults after.
void InitMovieExport() {
    gExport.available = 1;
    gExport.number = 0;
    gExport.quality = -1;
    gExport.message_pending = 0;
    gMovie_export_state = kMovie_idle;
    gMovie_path_stub[0] = 0;
    gMovie_temp_path[0] = 0;
    gMovie_banner_text[0] = 0;
}

void SetMovieExportDefaults() {
    auto path = [](char* setting, const char* name) {
        if (setting[0] == 0) {
            JoinPath(setting, gApplication_path, name);
        }
    };
    auto text = [](char* setting, const char* value) {
        if (setting[0] == 0) {
            std::snprintf(setting, kOption_string_capacity, "%s", value);
        }
    };
    path(gMovie_path_stub, "MOVIE");
    path(gMovie_temp_path, "QTTMP");
    // The banner is switched on only along with the default picture. When a name was given,
    // gMovie_banner_on keeps its setting.
    if (gMovie_banner_text[0] == 0) {
        gMovie_banner_on = 1;
        text(gMovie_banner_text, "ARBANNER.PIX");
    }
    text(gMovie_compressor, "animation");
    text(gMovie_quality, "normal");
}

int IsMovieExporting() { return gMovie_export_state != kMovie_idle; }
int IsMovieExportPaused() { return gExport.paused; }

// Starts an export when idle and toggles the pause while exporting. In the stages between it does
// nothing, so a second press cannot disturb the set-up.
void StartStopMovieExport() {
    if (!gExport.available) {
        return;
    }
    if (gMovie_export_state == kMovie_exporting) {
        gExport.paused = !gExport.paused;
        if (gExport.paused) {
            StartSound(gInterface_outlet, kPause_sound_1);
            StartSound(gInterface_outlet, kPause_sound_2);
            SetMessage(kPaused_text, 0);
        } else {
            StartSound(gInterface_outlet, kResume_sound);
            SetMessage(kExporting_text, 0);
        }
    } else if (gMovie_export_state == kMovie_idle) {
        SetMessage(kStarting_text, kSecond_line);
        // -1 means not looked up yet; later exports reuse the value.
        if (gExport.quality < 0) {
            gExport.quality = MovieQualityOf(gMovie_quality);
        }
        gMovie_export_state = kMovie_starting;
        gExport.paused = 0;
        gExport.accumulator = 0;
        gExport.key_frame_due = 0;
    }
}

// Makes at most one step per call until exporting, so opening the file and writing the banner fall
// on separate frames.
void CaptureMovieFrame(br_pixelmap* screen, uint32_t frame_time) {
    switch (gMovie_export_state) {
    case kMovie_starting: gMovie_export_state = kMovie_creating; break;
    case kMovie_creating:
        if (Open(screen)) {
            gMovie_export_state = kMovie_setting_up;
            SetMessage(kCreated_text, kSecond_line);
        } else {
            Fail();
        }
        break;
    case kMovie_setting_up:
        if (AddBanner()) {
            gMovie_export_state = kMovie_exporting;
            SetMessage(kExporting_text, 0);
        } else {
            Fail();
        }
        break;
    case kMovie_exporting:
        // The time of a skipped frame is not added, so a pause leaves no gap in the movie. A
        // screen of another size is skipped too, because the movie's size is fixed.
        if (gExport.paused || screen == nullptr || screen->width / 2 != gExport.width ||
            screen->height / 2 != gExport.height) {
            break;
        }
        gExport.accumulator += static_cast<int>(frame_time);
        // A replay frame of 120 ms writes the same picture twice and carries 10 ms over; frames of
        // 20 ms write one picture on the third call and carry 5.
        while (gExport.accumulator >= kFrame_ms) {
            if (!CaptureScreen(screen)) {
                Fail();
                return;
            }
            gExport.accumulator -= kFrame_ms;
        }
        break;
    default: break;
    }
}

void FinishMovieExport() {
    // Before the exporting stage there is no finished movie to keep, so what exists is thrown
    // away.
    if (gMovie_export_state != kMovie_exporting) {
        if (gMovie_export_state != kMovie_idle) {
            Discard();
            gMovie_export_state = kMovie_idle;
        }
        return;
    }
    int ok = AddBanner();
    // The close stands first in the condition so that it runs even when the banner failed; it is
    // told of that through ok.
    ok = CloseMovieWriter(gExport.writer, ok) && ok;
    gExport.writer = nullptr;
    // The first free number, so that no older movie is overwritten.
    char name[kPath_capacity + 24];
    int found = 0;
    while (ok && !found && gExport.number <= kLast_movie_number) {
        // number moves on with each try and is kept between exports, so the next search starts
        // after the last name used. The first names end in 000.MOV and 001.MOV; once 999 has been
        // tried, the export fails.
        std::snprintf(name, sizeof(name), "%s%3.3d.MOV", gMovie_path_stub, gExport.number++ % 1000);
        found = HostGetFileAttributes(name) == kHost_attr_invalid;
    }
    // The tests run in this order so that the rename happens only when name holds a free file
    // name.
    if (!ok || !found || !HostRenameFile(gExport.temp_file, name)) {
        Fail();
        return;
    }
    Discard();
    ClearMovieMessage();
    gMovie_export_state = kMovie_idle;
}
