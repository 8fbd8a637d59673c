// The track: its record, the track file loader and its disposal, the
// checkpoints and the per-surface material modifiers of the race
// information.
//
// The track file is read once from top to bottom; the sections other
// modules own are handed to their readers, each consuming its own lines.
#ifndef WORLD_TRACK_H
#define WORLD_TRACK_H

#include <cstdint>

#include "kit/maths.h"
#include "platform/packed_file.h"
#include "platform/utility.h"
#include "race/race_info.h"

struct br_actor;
struct br_material;
struct br_model;
struct br_pixelmap;
struct tNon_car_spec;
struct tRace_info;
struct tSpecial_volume;

enum {
    kMax_non_car_types = 40,
    kReserved_non_car_specs = 40,
    kNon_car_number_count = 100,
    kMax_accessory_models = 1000,
    kTrack_named_pixelmap_count = 3,
    kMax_special_screens = 1000,
    kTrack_name_length = 63  // the longest file name a track section may give
};

enum { kDepth_cue_dark = 0, kDepth_cue_fog = 1, kDepth_cue_colour = 2 };

// One cell of the column grid.
struct tTrack_column {
    br_actor* column_actor;  // a dummy made for the cell
    br_actor* track_piece;   // the actor named for the cell
    br_actor* smash_faces;   // the cell's smashable faces, or null
};

// A material a camera's view may be shown on, and four values.
struct tSpecial_screen {
    br_material* material;
    float values[4];
};

struct tTrack_spec {
    // ---- the column grid
    uint8_t columns_x;
    uint8_t columns_z;
    float column_size_x;
    float column_size_z;
    float origin_x;
    float origin_z;
    br_actor* track_actor;
    tTrack_column** columns;  // columns_z rows of columns_x cells
    int non_car_count;
    br_actor** non_car_actors;
    // ---- the track's own depth effect and sky
    int depth_cue_mode;
    int depth_cue_start;
    int depth_cue_end;
    int depth_cue_colour[3];
    br_pixelmap* sky_texture;
    // ---- volumes, sounds, screens
    int special_volume_count;
    tSpecial_volume* special_volumes;
    int sound_generator_count;
    void* sound_generators;
    br_pixelmap* named_pixelmaps[kTrack_named_pixelmap_count];
    int special_screen_count;
    tSpecial_screen* special_screens;
    // ---- the accessories' two files (paths)
    char accessory_actor_file[kPath_capacity];
    char accessory_model_file[kPath_capacity];
};

extern tTrack_spec gTrack_spec;
extern int gTrack_version;
extern br_actor* gTrack_actor;
extern br_actor* gTrack_accessories_actor;
extern br_model* gAccessory_models[kMax_accessory_models];
extern int gNum_accessory_models;
// The track's accessory models and tree loaded again from its two files;
// refused while non-car objects are active. FreeAccessories lets both go.
void LoadAccessories();
void FreeAccessories();
// 16-bit angles (65536 a turn).
extern int gSky_repeat_angle;
extern int gSky_height_angle;
extern int gSky_horizon_angle;
extern tNon_car_spec* gNon_car_specs;
extern int gNum_non_car_specs;
// Object number 0..99 to 1 + its place in the file's non-car list; 0 none.
extern uint8_t gNon_car_spec_by_number[kNon_car_number_count];
extern float gCamera_yon_multiplier;

// Loads the track of a track file name ("NAME.TXT": its folder is
// data\RACES\NAME) into the record and the race information. Every failure
// is fatal.
void LoadTrack(const char* file_name, tTrack_spec* track_spec, tRace_info* race_info);
// The name of the track file being loaded ("" between loads).
const char* TrackFileBeingLoaded();
// Frees the texture settings a track load holds while it reads (left behind
// by a load that ended in a fatal error).
void FreeTrackTextureSettings();
// Frees everything LoadTrack made.
void DisposeTrack(tTrack_spec* track_spec);

// The sky's angles from its repetitions, height in degrees and horizon row
// (a repetition count below 1 counts as 1; a sky height of 0 as 100 rows).
void SetSkyAngles(int repetitions, float height_degrees, int horizon_row, int sky_height);
// Gives each listed non-car actor's spec body that actor (the first one
// found of each spec); an actor whose object number no spec claimed binds
// to none.
void BindNonCarActors(tTrack_spec* track_spec);
// Reads the material modifiers section into the race information's table.
void LoadMaterialModifiers(tFile_handle file, const char* file_name, tRace_info* race_info);

#endif
