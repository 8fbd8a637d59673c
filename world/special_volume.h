// Special effects volumes: the record and the reader of one volume's
// properties (track files, the built-in default of GENERAL.TXT).
#ifndef WORLD_SPECIAL_VOLUME_H
#define WORLD_SPECIAL_VOLUME_H

#include "kit/maths.h"
#include "platform/packed_file.h"
#include "sound/sound.h"

struct br_pixelmap;

enum { kSpec_vol_box = 0, kSpec_vol_plane = 1, kSpec_vol_default = 2 };

struct tSpecial_volume {
    int kind;
    br_matrix34 matrix;   // box: the unit cube to the world; plane: normal and d first
    br_matrix34 inverse;  // box: the world to the unit cube
    float axis_scale[3];
    float bounds[6];  // min x, y, z, max x, y, z
    float gravity_multiplier;
    float viscosity_multiplier;
    float car_zorevu_per_ms;
    float ped_zorevu_per_ms;
    int camera_effect_index;
    int sky_colour;
    int entry_sound;  // negative: none
    int exit_sound;
    int engine_noise_index;
    br_pixelmap* windscreen_material;
    int material_index;
    int sound_type;  // -1 none, 0 SATURATED, 1 SCATTERED
    tSound_spec sound_spec;
};

enum { kSpec_vol_name_capacity = 32 };

// The built-in default volume whose properties GENERAL.TXT gives.
extern tSpecial_volume gBuilt_in_special_volume;
// The track's DEFAULT volume, or the built-in one.
extern tSpecial_volume* gDefault_special_volume;
// The windscreen pixelmap name of the built-in volume, looked up once the
// registries are loaded (FinishLoadingGeneral).
extern char gBuilt_in_windscreen_name[kSpec_vol_name_capacity];

// Reads one volume's property lines. With name set, the windscreen
// texture's name is stored there (kSpec_vol_name_capacity bytes) and not
// looked up; otherwise it is looked up among the registered pixelmaps
// (none for a name not found). The sound type line is read only with
// with_sound.
void ReadSpecVolProps(tFile_handle file, tSpecial_volume* volume, char* name, int with_sound);
tSpecial_volume* GetDefaultSpecialVolume();

struct tTrack_spec;
struct tCollision_object;

// Sets the body's immersion from its rest bounds against its water plane.
void CalcSpecVolImmersion(tCollision_object* body);
// Finds the special volume the body is in.
void UpdateCarSpecVol(tCollision_object* body);
// Gives the body the track's default volume when it stands under water.
void FindSurfaceSpecVol(tCollision_object* body);

// The most volumes a track may hold.
enum { kMax_special_volumes = 1000 };

// The track file's special volume section into the track record.
void LoadSpecialVolumes(tFile_handle file, tTrack_spec* track_spec);
// A box's bounds (without the sound widening), inverse and axis scales from
// its matrix; 0 when the matrix has no inverse.
int UpdateSpecVolMatrix(tSpecial_volume* volume);
// Writes the track's volumes as SPECSAVE.TXT into the track folder; 0 when
// the file could not be written.
int SaveSpecialVolumes();

// The first volume of the track holding the point, or null. With
// sound_mode set every volume is visited and those with a sound within 10
// units have it serviced (listener: the hearing actor, may be null).
tSpecial_volume* FindSpecVolAtPoint(const br_vector3* point, void* listener, int sound_mode);
// The same over a given array of volumes (the track's by default).
tSpecial_volume* FindSpecVolAtPointIn(const tSpecial_volume* volumes, int count, const br_vector3* point,
                                      void* listener, int sound_mode);
// Each frame: nothing to do.
void ProcessSpecialVolumes();

#endif
