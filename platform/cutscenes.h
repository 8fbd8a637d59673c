// Cut-scenes and the loading screen: full-screen movies (MIX_INTR.SMK, the
// introduction, and TOPRANK.SMK) from the data folder's CUTSCENE directory
// or the installation source, decoded with FFmpeg and shown scaled and
// centred on the back screen at their own frame rate; any input ends one.
#ifndef PLATFORM_CUTSCENES_H
#define PLATFORM_CUTSCENES_H

#include <cstdint>

struct br_pixelmap;

// ---- playing
// Plays data\CUTSCENE\<name> (or the installation source's) to its end or
// until input; nothing when cut-scenes are off or the movie is missing.
void PlaySmackerMovie(const char* name);
void PlayIntroMovie();
void PlayTopRankMovie();
// The menu music restarted, the game serviced and LOADSCRN.PIX shown.
void ShowLoadingScreen();

// ---- one movie
struct tMovie;
// Opens a movie file (a game path); null when it is missing or no movie.
tMovie* OpenMovie(const char* path);
void CloseMovie(tMovie* movie);
int MovieWidth(const tMovie* movie);
int MovieHeight(const tMovie* movie);
// Decodes the next frame: 1, or 0 at the end (or on data that cannot be
// decoded any further).
int DecodeMovieFrame(tMovie* movie);
// The frame's 8-bit pixels (row pitch in *pitch) and palette (0x00RRGGBB);
// whether the palette differs from the previous frame's.
const uint8_t* MovieFramePixels(const tMovie* movie, int* pitch);
const uint32_t* MoviePalette(const tMovie* movie);
int MoviePaletteChanged(const tMovie* movie);
// When the decoded frame's time ends, in ms from the movie's start.
uint32_t MovieFrameEndMs(const tMovie* movie);
// The frame drawn into an 8-bit, 565 or 555 pixelmap, scaled and centred.
void DrawMovieFrame(const tMovie* movie, br_pixelmap* dest);
// Where a width x height picture goes on a screen_width x screen_height
// screen: the largest whole multiple that fits, or scaled down to fit
// (keeping its shape), centred.
void FitMovieRectangle(int width, int height, int screen_width, int screen_height, int* x, int* y, int* out_width,
                       int* out_height);

// ---- writing a movie
// A QuickTime movie of 5-5-5 pixels, time base 1/1000: the codec the
// compressor name gives ("animation", "video", "raw") when FFmpeg has an
// encoder for it, the animation codec otherwise.
struct tMovie_writer;
// Opens the file (a game path) for writing; null on failure.
tMovie_writer* OpenMovieWriter(const char* path, int width, int height, const char* compressor);
// Adds one frame of width x height 5-5-5 pixels lasting duration ms; 0
// when the encoder or the file fails.
int WriteMovieFrame(tMovie_writer* writer, const uint16_t* pixels, int duration, int key_frame);
// Completes the file (finish 1) or abandons it; 1 when it was completed.
int CloseMovieWriter(tMovie_writer* writer, int finish);

#endif
