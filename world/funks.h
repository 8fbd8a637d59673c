// Funks: animated materials of the track and the cars. A funk list of a
// track or car file gives each funk its material, when it runs, how the
// texture moves, how the lighting swings and what animation plays into the
// texture (frames, a flic, another camera's picture or a mirror).
#ifndef WORLD_FUNKS_H
#define WORLD_FUNKS_H

#include <cstdint>

#include "kit/maths.h"
#include "platform/flic_player.h"
#include "platform/packed_file.h"
#include "world/anim_slots.h"

struct br_actor;
struct br_material;
struct br_pixelmap;
struct tCrush_entry_list;

enum {
    kFunk_free = -999,
    kFunk_track_owner = -2,
    kFunk_switched_off = 1,  // recorded in the action replay
    kFunk_frozen = 2,        // by a car's appearance effects
    kMax_funk_frames = 8,
    kMax_funk_faces = 2000,
    kMax_funk_cameras = 8,
    kFunk_array_step = 16,
};

enum { kFunk_constant = 0, kFunk_distance = 1, kFunk_last_lap = 2, kFunk_other_laps = 3 };
enum { kFunk_spin = 0, kFunk_rock = 1, kFunk_throb = 2, kFunk_slither = 3, kFunk_roll = 4 };
enum { kFunk_frames = 0, kFunk_flic = 1, kFunk_camera = 2, kFunk_mirror = 3 };
enum { kFunk_approximate = 0, kFunk_accurate = 1 };

// A face of the funk's material: corners, unit normal and offset d
// (normal . p + d = 0 on its plane).
struct tFunk_face {
    br_vector3 corners[3];
    br_vector3 normal;
    float d;
};

struct tFunk_spec {
    int32_t owner;
    uint32_t flags;
    br_material* material;
    int32_t timing;
    int32_t texture_motion;  // -1 none
    int32_t texture_speed_mode;
    // spin: periods[0]; rock: periods[0], centre, angle; throb: periods,
    // centre, amplitudes; slither: periods, amplitudes; roll: periods.
    tPeriod periods[2];
    float centre[2];
    float amplitudes[2];
    float angle;
    int32_t lighting_speed_mode;  // -1 none
    tPeriod lighting_period;
    float ambient_mid, ambient_swing, diffuse_mid, diffuse_swing, specular_mid, specular_swing;
    int32_t animation;  // -1 none
    int32_t frame_timing;
    float last_frame_time;
    // frames
    int32_t frames_speed_mode;
    tPeriod frames_period;
    int32_t frame_count;
    int32_t current_frame;
    int32_t has_cells;
    br_pixelmap* frame_maps[kMax_funk_frames];
    br_matrix23 frame_cells[kMax_funk_frames];
    // flic
    uint8_t* flic_data;
    uint32_t flic_data_size;
    tFlic flic;
    // camera
    int32_t tracking;
    int32_t camera_value;
    int32_t camera_count;
    br_actor* cameras[kMax_funk_cameras];
    // mirror
    int32_t mirror_value;
    float mirror_distance;
    br_actor* mirror_camera;
    br_matrix34 reflection;
    br_vector3 mirror_min, mirror_max;
    int32_t face_count;
    tFunk_face* faces;
};

extern tFunk_spec* gFunks;
extern int gFunk_count;
extern float gFunk_yon_squared;
// The point distance funks measure from (the player's car), set each frame
// by the camera.
extern br_vector3 gFunk_view_point;

// Reads one funk list up to "END OF FUNK" for an owner (-2 the track, else
// a car's index); slot numbers are offset by slot_base. A car passes its
// crush entries (may be null).
void AddFunks(tFile_handle file, int owner, int slot_base, tCrush_entry_list* entries);
// Frees the funks of an owner: faces, flic, texture bits and cameras.
void DisposeFunks(int owner);
// Frees the funks of a wasted car that run on the clock.
void StopFunksOfOwner(int owner);
// Animates every funk once a frame.
void ProcessFunks();
// The range of distance funks from the camera's far distance.
void SetFunkYon(float far_distance);
// Switch a funk (number) off or on again, recorded for the replay.
void SuspendFunk(int funk);
void ResumeFunk(int funk);
// Freeze or thaw a funk, not recorded.
void FreezeFunk(int funk);
void UnfreezeFunk(int funk);
// Tests and start-up: every record freed, the array and the slots emptied.
void ResetFunks();

#endif
