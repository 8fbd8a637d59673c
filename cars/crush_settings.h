// The game-wide crush tuning values: the "CRUSH SETTINGS" section of
// GENERAL.TXT.
#ifndef CARS_CRUSH_SETTINGS_H
#define CARS_CRUSH_SETTINGS_H

#include "platform/packed_file.h"

extern float gCrush_contact_factor;
extern float gCrush_min_contact_energy;
extern float gCrush_diz_impact_amount;
extern float gCrush_depth_factor;
extern float gCrush_radius_squared;
extern float gSplit_edge_factor;
extern float gSplit_top_factor;
extern int gSplit_zorevu_min;
extern int gSplit_zorevu_diz;
extern float gFlap_start_percent;
extern float gFlap_swing_factor;
extern float gFlap_gravity;
extern float gBreak_off_factor;
extern float gDetach_delay;
extern float gDetach_base_threshold;
extern float gBend_threshold;
extern float gBend_percent;
extern int gWhole_crush_zorevu_min;
extern int gWhole_crush_zorevu_diz;

// Skips lines up to "START OF CRUSH SETTINGS", reads the version (4) and
// the twenty values (one data line each), then skips up to "END OF CRUSH
// SETTINGS". A missing start or end line or another version is fatal.
void LoadCrushSettings(tFile_handle file);

#endif
