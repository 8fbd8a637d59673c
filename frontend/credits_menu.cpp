// The Credits menu: the lines of INTRFACE\creditslist.txt scrolling up over
// the menu, 30 pixels a second, round and round.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend_internal.h"
#include "frontend/menu_hooks.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/pd_services.h"
#include "platform/poly_fonts.h"
#include "platform/utility.h"
#include "sound/sound.h"

namespace {

// Lines are drawn only between the rows kTop and kBottom, both excluded. kFirst_font holds until
// the list names a font, and kRestart_gap is the extra scrolling after the last line.
enum {
    kCredits_line_cap = 1000,
    kFirst_font = 3,
    kNumber_field = 10,
    kTop = 30,
    kBottom = 430,
    kRestart_gap = 480,
    kCentre_x = 320,
    kMenu_music = 9998,
};
const float kScroll_rate = 0.03f;  // pixels a ms

// The spacing is a line's whole step down from the one before: the height of its own font plus any
// SPACE before it.
struct tCredit_line {
    std::string text;
    int font;
    float spacing;  // pixels above the line
    int throb;
};

std::vector<tCredit_line> gCredit_lines;
// The sum of all spacings; Credits_Create adds the restart gap, which makes it the length of one
// round.
float gCredits_height = 0.0f;
uint32_t gCredits_start = 0;

// A value the list has no room for ends the game naming the file.
[[noreturn]] void BadCredits(tFile_handle file, const char* path, const char* what, int value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %d", what, value);
    PackedFile_Close(file);
    FatalError(178, text, path);
}

// The number after a keyword's first characters, at most ten of them.
std::string Field(const char* line, size_t from) {
    // The length test keeps a short line from being read past its end: "FONT" alone has four
    // characters, so reading from 5 gives an empty string, which atoi turns into 0.
    return std::strlen(line) > from ? std::string(line + from).substr(0, kNumber_field) : std::string();
}

}  // namespace

// The first number is how many text lines to read; keyword lines do not count towards it. A
// keyword acts on the text that follows it, so the order in the file matters.
void FRONTEND_ReadCreditsList() {
    gCredit_lines.clear();
    gCredits_height = 0.0f;
    char folder[kPath_capacity];
    char path[kPath_capacity];
    JoinPath(folder, gApplication_path, "INTRFACE");
    JoinPath(path, folder, "creditslist.txt");
    tFile_handle file = WRfopen(path, "rt");
    if (file == 0) {
        FatalError(178, "creditslist.txt", "INTRFACE");
    }
    int count = ReadLineInt(file);
    if (count < 0 || count > kCredits_line_cap) {
        BadCredits(file, path, "count", count);
    }
    // Carries the state from line to line: font and throb stay until changed, text and spacing
    // start anew after each stored line.
    tCredit_line next = {"", kFirst_font, 0.0f, 0};
    char line[kText_line_capacity];
    // A count larger than the file's lines ends with the file.
    while (static_cast<int>(gCredit_lines.size()) < count && GetNextTextLine(file, line) != nullptr) {
        if (std::strncmp(line, "FONT", 4) == 0) {
            next.font = std::atoi(Field(line, 5).c_str());
            if (next.font < 0 || next.font >= kPoly_font_slot_count) {
                BadCredits(file, path, "FONT", next.font);
            }
        } else if (std::strncmp(line, "SPACE", 5) == 0) {
            // Measured in heights of the font in force at this point: SPACE 1.5 with a font 20
            // high adds 30 pixels. Several SPACE lines before one text add up.
            next.spacing += static_cast<float>(std::atof(Field(line, 6).c_str())) *
                            static_cast<float>(GetPolyFontHeight(next.font));
        } else if (std::strncmp(line, "THROB", 5) == 0) {
            // True only if the field begins with "ON"; anything else switches the throb off.
            next.throb = Field(line, 6).rfind("ON", 0) == 0;
        } else {
            next.text = line;
            next.spacing += static_cast<float>(GetPolyFontHeight(next.font));
            gCredits_height += next.spacing;
            gCredit_lines.push_back(next);
            next.text.clear();
            next.spacing = 0.0f;
        }
    }
    PackedFile_Close(file);
}

int FRONTEND_CreditsLineCount() { return static_cast<int>(gCredit_lines.size()); }

// An index outside the list returns 0 and leaves the outputs untouched. The text pointer belongs
// to the list and ends with the next read or Credits_Destroy.
int FRONTEND_CreditsLine(int i, const char** text, int* font, float* spacing, int* throb) {
    if (i < 0 || i >= FRONTEND_CreditsLineCount()) {
        return 0;
    }
    *text = gCredit_lines[i].text.c_str();
    *font = gCredit_lines[i].font;
    *spacing = gCredit_lines[i].spacing;
    *throb = gCredit_lines[i].throb;
    return 1;
}

float FRONTEND_CreditsHeight() { return gCredits_height; }

int Credits_Create(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    FRONTEND_SizeMenuItems(menu);
    FRONTEND_ReadCreditsList();
    // Added after the read, which resets the height to 0. Lines of 600 pixels then make a round of
    // 1080, or 36 seconds.
    gCredits_height += static_cast<float>(kRestart_gap);
    // The clock starts after loading, so the time spent reading does not scroll lines away.
    gCredits_start = PDGetMilliseconds();
    RestartMusicTrack(kMenu_music);
    gFrontend.selected = 0;
    return 0;
}

int Credits_Destroy(tFrontend_menu*) {
    gCredit_lines.clear();
    // Clearing alone would keep the vector's memory.
    gCredit_lines.shrink_to_fit();
    return 0;
}

int FRONTEND_DrawCredits() {
    uint32_t now = PDGetMilliseconds();
    // The unsigned difference stays right when the millisecond counter wraps.
    float scrolled = static_cast<float>(now - gCredits_start) * kScroll_rate;
    if (scrolled > gCredits_height) {
        gCredits_start = now;
        scrolled = 0.0f;
    }
    // Whole pixels only, so that all lines move together: after 1000 ms, 30 pixels are gone and y
    // starts at 400. At the end of a round the last line is at 430 - 480 = -50, well above the
    // top.
    float y = static_cast<float>(kBottom) - static_cast<float>(static_cast<int>(scrolled));
    int drawn = 0;
    for (const tCredit_line& line : gCredit_lines) {
        y += line.spacing;
        int row = static_cast<int>(y);
        // Skips and does not stop, because the lines already gone at the top come before the
        // visible ones.
        if (row <= kTop || row >= kBottom) {
            continue;
        }
        drawn++;
        // A throbbing line is drawn twice: steadily in the font one below, then over it in its own
        // font with the menu's pulse. Font 0 has none below it and is drawn plainly.
        if (line.throb && line.font > 0) {
            DrawPolyFontTextAt(line.text.c_str(), kCentre_x, row, line.font - 1, kAlign_centre, 1);
            DrawPolyFontTextScaled(line.text.c_str(), kCentre_x, row, line.font, kAlign_centre, 1, gFrontend.pulse);
        } else {
            DrawPolyFontTextAt(line.text.c_str(), kCentre_x, row, line.font, kAlign_centre, 1);
        }
    }
    return drawn;
}
