// The movie export's state, for the replay controls and head-up.
#ifndef REPLAY_MOVIE_EXPORT_H
#define REPLAY_MOVIE_EXPORT_H

enum {
    kMovie_idle = 0,
    kMovie_starting = 1,
    kMovie_creating = 2,
    kMovie_setting_up = 3,
    kMovie_exporting = 4,
};
extern int gMovie_export_state;

// Key 75 in the replay: starts an export, or pauses and resumes one.
void StartStopMovieExport();
// Not 0 from the start of an export to its end.
int IsMovieExporting();
int IsMovieExportPaused();

#endif
