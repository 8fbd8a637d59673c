// The flic player: FLI and FLC animations of 8 bits per pixel decoded into
// a pixelmap (8-bit, or 16-bit through the flic palette), played from
// memory or streamed from the data folder's ANIM directory; the interface
// flic table, flics played to their end, transient flics, the two looping
// flic buffers and the captions of TRNSLATE.TXT.
#ifndef PLATFORM_FLIC_PLAYER_H
#define PLATFORM_FLIC_PLAYER_H

#include <cstdint>

#include "platform/packed_file.h"

struct br_pixelmap;

enum {
    kFlic_header_size = 128,
    kFlic_type_fli = 0xAF11,
    kFlic_type_flc = 0xAF12,
    kFlic_frame_chunk = 0xF1FA,
    kFlic_prefix_chunk = 0xF100,
    kFlic_chunk_header_size = 16,
    kFlic_sub_chunk_header_size = 6,
    // Sub-chunk types.
    kFlic_colour_256 = 4,
    kFlic_word_delta = 7,
    kFlic_colour_64 = 11,
    kFlic_byte_delta = 12,
    kFlic_black = 13,
    kFlic_byte_run = 15,
    kFlic_literal = 16,
    kFlic_postage_stamp = 18,
    kFlic_stream_buffer_size = 75000,
    kFlic_table_rows = 372,
    kFlic_screen_groups = 9,
    kFlic_buffer_slots = 2,
    kFlic_name_capacity = 32,
};

// One flic being played (a new one starts zeroed).
struct tFlic {
    const uint8_t* data = nullptr;     // memory: the caller's bytes; streaming: the buffer
    uint32_t data_size = 0;            // bytes readable at data
    uint32_t position = 0;             // read cursor into data
    uint8_t* stream_buffer = nullptr;  // owned while streaming
    char file_name[kFlic_name_capacity] = {};
    br_pixelmap* destination = nullptr;
    int32_t total_size = 0;    // from the header
    int32_t frame_period = 0;  // ms
    uint32_t last_frame_time = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t frame_count = 0;
    int32_t frames_left = 0;
    int32_t current_frame = 0;
    int32_t id = 0;
    int32_t is_flc = 0;
    int32_t play_to_end = 0;
    uint32_t bytes_left_in_file = 0;  // streaming
    tFile_handle file = 0;
    int32_t broken = 0;  // a frame could not be read: the flic plays no further
    // The colours of this flic's own colour chunks (0x00RRGGBB), which its
    // 16-bit frames are drawn in; before its first, the flic palette's.
    uint32_t palette[256] = {};
    int32_t has_palette = 0;
    tFlic* next = nullptr;
};

// ---- the flic palette (256 entries 0x00RRGGBB) and the switches
void InitFlicPalette();
br_pixelmap* FlicPalette();
// Colour chunks update the flic palette but do not pass it on.
void DisableFlicPaletteChanges();
void EnableFlicPaletteChanges();
// PlayFlicToEnd skips its per-frame FadeInFromBlackCopy; allowing it again
// also calls FadeInFromBlack.
void SuppressFlicPresent();
void AllowFlicPresent();
// Delta, run and literal chunks leave colour 0 unwritten.
void SetFlicTransparency();
void ClearFlicTransparency();
// From now on StartFlic reads from the ANIM folder and LoadFlicData loads
// nothing.
void StreamFlicsFromFiles();
int FlicsAreStreamed();

// ---- one flic
// Reads the whole of data\ANIM\<name> into a new block: 1 (also when *data
// is already set or flics are streamed, loading nothing), 0 when the file
// cannot be opened or read.
int LoadFlicData(const char* name, uint8_t** data, uint32_t* size);
// Starts a flic from data (data_size bytes; not owned), or from the ANIM
// folder while streaming, into destination at (x, y); -1 centres on the
// destination. rate > 0 gives 1000 / rate ms a frame, else the file's
// speed. 0, or -1 for data that is no FLI or FLC (or too short to be one).
// Fatal errors 13 (streamed file missing), 15 (not 8 bits deep), 16 (no
// frame rate).
int StartFlic(const char* name, int id, tFlic* flic, const uint8_t* data, uint32_t data_size, br_pixelmap* destination,
              int x, int y, int rate);
void SetFlicDestination(tFlic* flic, br_pixelmap* destination);
// Decodes the next frame; non-zero when that was the last one (or no frame
// could be read: the flic is then broken and stays ended).
int DoFlicFrame(tFlic* flic);
// Frees the streaming buffer and closes the file; forgets a memory cursor.
void EndFlic(tFlic* flic);

// ---- the interface flic table
struct tFlic_table_row {
    const char* name;  // "" holds no flic
    uint8_t* data;
    uint32_t size;
    int32_t x, y;  // default position
};
extern tFlic_table_row gFlic_table[kFlic_table_rows];
void ClearFlicTable();
void FreeFlicData(int id);
void ReleaseScreenFlics(int group);
// The flic ids of a screen group and their count.
const int16_t* ScreenFlicGroup(int group, int* count);

// Plays flic id from data (or streamed) into destination until it ends or,
// with end_on_input, until input; callback after each frame. 0, or -1
// when it cannot start.
int PlayFlicToEnd(int id, const uint8_t* data, uint32_t data_size, br_pixelmap* destination, int x, int y,
                  void (*callback)(), int end_on_input, int rate);
// Row id into gBack_screen, presenting each frame, then its data freed.
int PlayInterfaceFlic(int id, int x, int y);
// The sound PlayFlicToEnd starts on the interface outlet once the game
// clock reaches time (0: none).
void SetFlicSoundCue(int sound, uint32_t time);

// ---- transient flics: short flics over the screen at 20 frames a second
void StartTransientFlic(int id, int x, int y, int play_to_end);
void ServiceTransientFlics();
// Plays the flics marked to end to their end, then frees them all.
void FinishTransientFlics();
void ResetTransientFlics();
int TransientFlicCount();

// ---- the looping flic buffers of the front-end panels
void CreateFlicBuffer(int slot, int x, int y, int width, int height);
void DisposeFlicBuffer(int slot);
void RestartFlicInBuffer(int slot, int id, const uint8_t* data, uint32_t data_size);
void ServiceFlicBuffers(int copy);
br_pixelmap* GetFlicBuffer(int slot);
void PauseFlicBuffers();
void ResumeFlicBuffers();

// ---- captions of interface flics (TRNSLATE.TXT)
struct tFlic_text_overlay {
    int32_t flic_id;
    int32_t x, y;
    int32_t font;       // 0 ORANGHED, 1 BLUEHEAD
    int32_t alignment;  // 0 left, 1 right, 2 centred
    char* text;
};
void LoadFlicTranslations();
int GetFlicTextOverlayCount();
const tFlic_text_overlay* GetFlicTextOverlay(int index);
void DrawFlicTextOverlays(const tFlic* flic);

// Tests: every flic state back to its start (overlays, table, buffers).
void ResetFlicsForTests();

// The flic layer's part of a race's end: nothing of it ends with the race
// (streaming, once on, stays on for the rest of the run).
void FlicRaceEnd();

#endif
