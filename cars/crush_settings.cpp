// The crush settings of GENERAL.TXT.
#include "cars/crush_settings.h"

#include <cstring>

#include "platform/data_files.h"
#include "platform/win32_main.h"

float gCrush_contact_factor;
float gCrush_min_contact_energy;
float gCrush_diz_impact_amount;
float gCrush_depth_factor;
float gCrush_radius_squared;
float gSplit_edge_factor;
float gSplit_top_factor;
int gSplit_zorevu_min;
int gSplit_zorevu_diz;
float gFlap_start_percent;
float gFlap_swing_factor;
float gFlap_gravity;
float gBreak_off_factor;
float gDetach_delay;
float gDetach_base_threshold;
float gBend_threshold;
float gBend_percent;
int gWhole_crush_zorevu_min;
int gWhole_crush_zorevu_diz;

namespace {

// Reads data lines until one equals line; fatal with message at the end.
void SkipToLine(tFile_handle file, const char* line, const char* message) {
    char text[kText_line_capacity];
    // The loop ends in just two ways: the wanted line is found, or the file runs out and the fatal
    // error is raised. The comparison below therefore sees only text that was really read.
    for (;;) {
        if (GetNextTextLine(file, text) == nullptr) {
            PDShowFatalErrorAndExit(message);
        }
        // The whole line must match, case included. Other sections' lines are read and dropped,
        // and the matched line itself is used up, so the next read gives the line after it.
        if (std::strcmp(text, line) == 0) {
            return;
        }
    }
}

}  // namespace

// The handle stays open and belongs to the caller. It is left just after the end line.
void LoadCrushSettings(tFile_handle file) {
    SkipToLine(file, "START OF CRUSH SETTINGS", "Can't find start of CRUSH SETTINGS in .TXT file");
    if (ReadLineInt(file) != 4) {
        PDShowFatalErrorAndExit("Wrong version of CRUSH SETTINGS");
    }
    // The file gives no names: a value is known only by its position, so these reads must stay in
    // the file's order.
    gCrush_contact_factor = ReadLineFloat(file);
    gCrush_min_contact_energy = ReadLineFloat(file);
    gCrush_diz_impact_amount = ReadLineFloat(file);
    gCrush_depth_factor = ReadLineFloat(file);
    gCrush_radius_squared = ReadLineFloat(file);
    gSplit_edge_factor = ReadLineFloat(file);
    gSplit_top_factor = ReadLineFloat(file);
    gSplit_zorevu_min = ReadLineInt(file);
    gSplit_zorevu_diz = ReadLineInt(file);
    gFlap_start_percent = ReadLineFloat(file);
    gFlap_swing_factor = ReadLineFloat(file);
    gFlap_gravity = ReadLineFloat(file);
    gBreak_off_factor = ReadLineFloat(file);
    gDetach_delay = ReadLineFloat(file);
    gDetach_base_threshold = ReadLineFloat(file);
    gBend_threshold = ReadLineFloat(file);
    gBend_percent = ReadLineFloat(file);
    ReadLineFloat(file);  // not used
    gWhole_crush_zorevu_min = ReadLineInt(file);
    gWhole_crush_zorevu_diz = ReadLineInt(file);
    SkipToLine(file, "END OF CRUSH SETTINGS", "Can't find end of CRUSH SETTINGS in .TXT file");
}
