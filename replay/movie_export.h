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
// The message the head-up shows for the export: its game text and second
// line (0 none); 0 when none is pending.
int GetMovieMessage(int* text, int* line);
void ClearMovieMessage();
// A quality name's number (normal 512, min 0, low 256, high 768, max 1023,
// lossless 1024; another name 256), and the one looked up for the export
// (-1 before the first).
int MovieQualityOf(const char* name);
int GetMovieQuality();

#endif
