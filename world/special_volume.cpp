// Special effects volumes: properties.
#include "world/special_volume.h"

#include <cstring>

#include "game/options.h"
#include "kit/registry.h"
#include "platform/data_files.h"
#include "world/world.h"

tSpecial_volume gBuilt_in_special_volume;
tSpecial_volume* gDefault_special_volume = &gBuilt_in_special_volume;
char gBuilt_in_windscreen_name[kSpec_vol_name_capacity];

void ReadSpecVolProps(tFile_handle file, tSpecial_volume* volume, char* name, int with_sound) {
    volume->gravity_multiplier = ReadLineFloat(file);
    if (volume->gravity_multiplier < 0.0f && !gDorwicks_fannies) {
        volume->gravity_multiplier = 1.0f;
    }
    volume->viscosity_multiplier = ReadLineFloat(file);
    volume->car_zorevu_per_ms = ReadLineFloat(file);
    volume->ped_zorevu_per_ms = ReadLineFloat(file);
    volume->camera_effect_index = ReadLineInt(file);
    volume->sky_colour = ReadLineInt(file);
    char texture[kSpec_vol_name_capacity];
    ReadLineString(file, texture);
    if (name != nullptr) {
        std::memcpy(name, texture, sizeof(texture));
        volume->windscreen_material = nullptr;
    } else {
        volume->windscreen_material = BrMapFind(texture);
    }
    volume->entry_sound = ReadLineInt(file);
    volume->exit_sound = ReadLineInt(file);
    volume->engine_noise_index = ReadLineInt(file);
    volume->material_index = ReadLineInt(file);
    volume->sound_type = -1;
    volume->sound_spec.timing_kind = -1;
    if (with_sound) {
        static const char* const kSound_types[] = {"SATURATED", "SCATTERED"};
        volume->sound_type = ReadLineKeyword(file, kSound_types, 2);
        if (volume->sound_type >= 0) {
            ReadSoundSpec(file, &volume->sound_spec);
        }
    }
}

tSpecial_volume* GetDefaultSpecialVolume() { return gDefault_special_volume; }

// The section read and dropped: the volumes are not kept yet.
void LoadSpecialVolumes(tFile_handle file, tTrack_spec*) {
    static const char* const kKinds[] = {"BOX", "PLANE", "DEFAULT", "NEW"};
    ReadLineInt(file);
    int count = ReadLineInt(file);
    for (int i = 0; i < count; i++) {
        tSpecial_volume volume;
        char name[kSpec_vol_name_capacity];
        int kind = ReadLineKeyword(file, kKinds, 4);
        if (kind == 0 || kind == 3) {
            for (int r = 0; r < 4; r++) {
                ReadLineInt(file);
            }
        } else if (kind == 1) {
            ReadLineInt(file);
        }
        ReadSpecVolProps(file, &volume, name, kind == 0 || kind == 1);
    }
}
