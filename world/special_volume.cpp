// Special effects volumes: properties, the track's section and SPECSAVE.TXT.
#include "world/special_volume.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/registry.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pd_file_replace.h"
#include "platform/utility.h"
#include "race/race_options.h"
#include "world/track.h"
#include "world/world.h"
#include "world/world_lists.h"

tSpecial_volume gBuilt_in_special_volume;
// Points at the built-in volume or into the loaded track's own array. LoadSpecialVolumes sets it
// back before reading, so an entry of an earlier list is not kept.
tSpecial_volume* gDefault_special_volume = &gBuilt_in_special_volume;
char gBuilt_in_windscreen_name[kSpec_vol_name_capacity];

// Reads one property per line in a fixed order, the same one SaveSpecialVolumes writes. with_sound
// has to agree with the file: if the sound type line is there but not asked for, or the reverse,
// every later read is one line off. With a name buffer the texture name is handed back and the
// material left null; without one the material is looked up at once.
void ReadSpecVolProps(tFile_handle file, tSpecial_volume* volume, char* name, int with_sound) {
    volume->gravity_multiplier = ReadLineFloat(file);
    // Only negative values are replaced, so a multiplier of 0 stands. With gDorwicks_fannies set,
    // negative ones are kept as well.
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
        // Copies the whole buffer and not just the string, so name must have room for
        // kSpec_vol_name_capacity bytes.
        std::memcpy(name, texture, sizeof(texture));
        volume->windscreen_material = nullptr;
    } else {
        volume->windscreen_material = BrMapFind(texture);
    }
    volume->entry_sound = ReadLineInt(file);
    volume->exit_sound = ReadLineInt(file);
    volume->engine_noise_index = ReadLineInt(file);
    volume->material_index = ReadLineInt(file);
    // Set before the optional part, so a volume without sound lines reads as having no sound.
    volume->sound_type = -1;
    volume->sound_spec.timing_kind = -1;
    if (with_sound) {
        static const char* const kSound_types[] = {"SATURATED", "SCATTERED"};
        // The index is stored, so this list and the one in SaveSpecialVolumes must keep the same
        // order. A word outside it, such as the NONE written there, gives a negative type, and no
        // sound spec is read.
        volume->sound_type = ReadLineKeyword(file, kSound_types, 2);
        if (volume->sound_type >= 0) {
            ReadSoundSpec(file, &volume->sound_spec);
        }
    }
}

tSpecial_volume* GetDefaultSpecialVolume() { return gDefault_special_volume; }

namespace {

// LoadSpecialVolumes compares against these positions (0 BOX, 1 PLANE, 3 NEW, the rest DEFAULT),
// so the order matters.
const char* const kVolume_kinds[] = {"BOX", "PLANE", "DEFAULT", "NEW"};

// The unit cube's corners through the matrix into the box's bounds.
void BoxBoundsFromMatrix(tSpecial_volume* volume) {
    br_bounds3 cube = {{{-1.0f, -1.0f, -1.0f}}, {{1.0f, 1.0f, 1.0f}}};
    br_bounds3 world;
    BrBoundsTransform(&world, &cube, &volume->matrix);
    for (int i = 0; i < 3; i++) {
        // Minimum in 0..2, maximum in 3..5, along the world axes. An unrotated box centred at x =
        // 10 with an x axis of length 4 gives 6 and 14. For a rotated box the bounds enclose more
        // than the box itself.
        volume->bounds[i] = world.min.v[i];
        volume->bounds[i + 3] = world.max.v[i];
    }
}

void ReadMatrixRow(tFile_handle file, br_matrix34* matrix, int row) {
    ReadLineThreeFloats(file, &matrix->m[row][0], &matrix->m[row][1], &matrix->m[row][2]);
}

}  // namespace

// Derives the bounds, inverse and axis scales from the matrix, so it has to run again whenever the
// matrix changes. It returns 0 when there is no inverse; the bounds are already rewritten by then,
// the axis scales are not.
int UpdateSpecVolMatrix(tSpecial_volume* volume) {
    BoxBoundsFromMatrix(volume);
    if (BrMatrix34Inverse(&volume->inverse, &volume->matrix) == 0.0f) {
        return 0;
    }
    for (int i = 0; i < 3; i++) {
        // Row i of the inverse is what one world unit along axis i becomes in box coordinates. Its
        // length is therefore the scale from world to box distance: 0.25 for an unrotated box
        // whose half-size is 4.
        br_vector3 row = {{volume->inverse.m[i][0], volume->inverse.m[i][1], volume->inverse.m[i][2]}};
        volume->axis_scale[i] = BrVector3Length(&row);
    }
    return 1;
}

void LoadSpecialVolumes(tFile_handle file, tTrack_spec* spec) {
    ReadLineInt(file);
    // Done before the count is known, so a track with an empty list, which returns early, also
    // gets the built-in volume.
    gDefault_special_volume = &gBuilt_in_special_volume;
    int count = ReadLineInt(file);
    if (count < 0 || count > kMax_special_volumes) {
        char message[120];
        std::snprintf(message, sizeof(message), "%d special volumes where 0 to %d are allowed", count,
                      (int)kMax_special_volumes);
        WorldListFault(file, message);
    }
    spec->special_volume_count = count;
    spec->special_volumes = nullptr;
    if (count == 0) {
        return;
    }
    spec->special_volumes =
        static_cast<tSpecial_volume*>(MemAllocate((uint32_t)(sizeof(tSpecial_volume) * count), kMem_special_volume));
    // Fields that a kind does not fill, such as the inverse and bounds of a plane, stay zero.
    std::memset(spec->special_volumes, 0, sizeof(tSpecial_volume) * count);
    for (int i = 0; i < count; i++) {
        tSpecial_volume* volume = &spec->special_volumes[i];
        int keyword = ReadLineKeyword(file, kVolume_kinds, 4);
        if (keyword < 0) {
            WorldListFatal(file, 130, i);
        }
        // BOX and NEW have the same geometry lines, but NEW has no sound type line.
        // SaveSpecialVolumes writes both as BOX, with NONE as the sound type when there is no
        // sound.
        if (keyword == 0 || keyword == 3) {
            volume->kind = kSpec_vol_box;
            // Three axes, then the centre in row 3.
            for (int row = 0; row < 4; row++) {
                ReadMatrixRow(file, &volume->matrix, row);
            }
            // A flat or degenerate box holds no point and cannot be tested.
            if (!UpdateSpecVolMatrix(volume)) {
                WorldListFault(file, "A special volume's box matrix has no inverse");
            }
            ReadSpecVolProps(file, volume, nullptr, keyword == 0);
            // Has to wait for ReadSpecVolProps, which sets the sound type. A volume with sound
            // gets bounds 10 units wider on each side, so 6..14 becomes -4..24, while its matrix
            // and inverse keep the true size.
            if (volume->sound_type != -1) {
                for (int k = 0; k < 3; k++) {
                    volume->bounds[k] -= 10.0f;
                    volume->bounds[k + 3] += 10.0f;
                }
            }
        } else if (keyword == 1) {
            volume->kind = kSpec_vol_plane;
            // The four numbers are only stored in the matrix, which is no transform here, so
            // nothing is derived from it.
            ReadLineFourFloats(file, &volume->matrix.m[0][0], &volume->matrix.m[0][1], &volume->matrix.m[0][2],
                               &volume->matrix.m[1][0]);
            ReadSpecVolProps(file, volume, nullptr, 1);
        } else {
            volume->kind = kSpec_vol_default;
            ReadSpecVolProps(file, volume, nullptr, 0);
            // The last DEFAULT in the list wins. The pointer is good only as long as the track's
            // array.
            gDefault_special_volume = volume;
        }
    }
}

// Builds the whole text in memory and hands it to PDReplaceFile in one piece, so running out of
// memory for the stream leaves the file alone. It returns 0 when the stream cannot be opened or
// the file cannot be written. The line order must stay in step with LoadSpecialVolumes and
// ReadSpecVolProps.
int SaveSpecialVolumes() {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (out == nullptr) {
        return 0;
    }
    std::fprintf(out, "// SPECIAL EFFECTS VOLUMES\n\n");
    // The track file's section begins with a number its reader skips.
    std::fprintf(out, "0\t\t\t\t\t// (not read)\n");
    std::fprintf(out, "%d\t\t\t\t// # special effects volumes\n\n", gTrack_spec.special_volume_count);
    for (int i = 0; i < gTrack_spec.special_volume_count; i++) {
        const tSpecial_volume* v = &gTrack_spec.special_volumes[i];
        const br_matrix34* m = &v->matrix;
        if (v->kind == kSpec_vol_box) {
            std::fprintf(out, "BOX\n");
            for (int row = 0; row < 4; row++) {
                std::fprintf(out, "%.3f, %.3f, %.3f\n", m->m[row][0], m->m[row][1], m->m[row][2]);
            }
        } else if (v->kind == kSpec_vol_plane) {
            std::fprintf(out, "PLANE\n%.3f, %.3f, %.3f, %.3f\n", m->m[0][0], m->m[0][1], m->m[0][2], m->m[1][0]);
        } else {
            std::fprintf(out, "DEFAULT\n");
        }
        std::fprintf(out, "%.2f\t\t\t\t// gravity multiplier\n", v->gravity_multiplier);
        std::fprintf(out, "%.2f\t\t\t\t// viscosity multiplier\n", v->viscosity_multiplier);
        std::fprintf(out, "%.2f\t\t\t\t// Car damage per millisecond\n", v->car_zorevu_per_ms);
        std::fprintf(out, "%.2f\t\t\t\t// Pedestrian damage per millisecond\n", v->ped_zorevu_per_ms);
        std::fprintf(out, "%d\t\t\t\t\t// camera effect index\n", v->camera_effect_index);
        std::fprintf(out, "%d\t\t\t\t\t// sky colour\n", v->sky_colour);
        // A material that is null or has no identifier is saved as NONE.
        const char* texture = v->windscreen_material != nullptr && v->windscreen_material->identifier != nullptr
                                  ? v->windscreen_material->identifier
                                  : "NONE";
        std::fprintf(out, "%s\t\t\t\t// Windscreen texture to use\n", texture);
        std::fprintf(out, "%d\t\t\t\t\t// Sound ID of entry noise\n", v->entry_sound);
        std::fprintf(out, "%d\t\t\t\t\t// Sound ID of exit noise\n", v->exit_sound);
        std::fprintf(out, "%d\t\t\t\t\t// Engine noise index\n", v->engine_noise_index);
        std::fprintf(out, "%d\t\t\t\t\t// material index\n", v->material_index);
        // The loader reads no sound type line for a DEFAULT volume, so none is written.
        if (v->kind != kSpec_vol_default) {
            // The range check also protects the index into the two-entry table below.
            if (v->sound_type < 0 || v->sound_type > 1) {
                std::fprintf(out, "NONE\t\t\t\t\t// sound type\n");
            } else {
                static const char* const kSound_types[] = {"SATURATED", "SCATTERED"};
                std::fprintf(out, "%s\t\t\t\t\t// sound type\n", kSound_types[v->sound_type]);
                WriteSoundSpec(out, &v->sound_spec);
            }
        }
        std::fprintf(out, "\n");
    }
    // The stream sets text and size for good only when flushed or closed, so this has to come
    // before they are used.
    std::fclose(out);
    char path[kPath_capacity];
    JoinPath(path, gTrack_load_folder, "SPECSAVE.TXT");
    int written = PDReplaceFile(path, text, size);
    // The buffer of open_memstream belongs to the caller and is freed whether or not the write
    // worked.
    std::free(text);
    if (!written) {
        char message[kPath_capacity + 40];
        std::snprintf(message, sizeof(message), "Could not write %s", path);
        PDLogErrorMessage(message);
    }
    return written;
}

void ProcessSpecialVolumes() {}
