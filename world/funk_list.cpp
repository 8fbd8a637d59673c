// Reading funk lists: the records, their material, timing, motion,
// lighting and animation.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cars/cars.h"
#include "cars/crush.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/shade_tables.h"
#include "platform/shared_records.h"
#include "race/race_state.h"
#include "world/flic_pixelmaps.h"
#include "world/funks.h"
#include "world/funks_internal.h"
#include "world/smash_internal.h"
#include "world/track.h"
#include "world/world_lists.h"

tFunk_spec* gFunks = nullptr;
int gFunk_count = 0;

namespace {

const char* const kTimings[] = {"constant", "distance", "lastlap", "otherlaps"};
const char* const kMotions[] = {"spin", "rock", "throb", "slither", "roll"};
const char* const kAnimations[] = {"frames", "flic", "camera", "mirror"};
const char* const kFrame_timings[] = {"approximate", "accurate"};
const char* const kCamera_kinds[] = {"static", "tracking"};

int TokenKeyword(const char* token, const char* const* words, int count) {
    for (int i = 0; i < count; i++) {
        if (std::strcmp(token, words[i]) == 0) {
            return i;
        }
    }
    return -1;
}

// The first free record, or a new one at the end of an array grown by 16.
tFunk_spec* TakeFunkRecord() {
    for (int i = 0; i < gFunk_count; i++) {
        if (gFunks[i].owner == kFunk_free) {
            gFunks[i] = tFunk_spec{};
            return &gFunks[i];
        }
    }
    int grown = gFunk_count + kFunk_array_step;
    auto* array = static_cast<tFunk_spec*>(MemAllocate(sizeof(tFunk_spec) * grown, kMem_funk_spec));
    for (int i = 0; i < grown; i++) {
        new (&array[i]) tFunk_spec{};
    }
    if (gFunks != nullptr) {
        for (int i = 0; i < gFunk_count; i++) {
            array[i] = gFunks[i];
        }
        MoveSlotsInside(gFunks, sizeof(tFunk_spec) * gFunk_count, array);
        MemFree(gFunks);
    }
    for (int i = gFunk_count; i < grown; i++) {
        array[i].owner = kFunk_free;
    }
    gFunks = array;
    tFunk_spec* funk = &gFunks[gFunk_count];
    gFunk_count = grown;
    return funk;
}

struct tFace_collection {
    br_material* material;
    tFunk_face* faces;
    int count;
    tFile_handle file;
};

int CollectMaterialFaces(br_actor* actor, br_matrix34* to_world, void* data) {
    auto* c = static_cast<tFace_collection*>(data);
    br_model* model = actor->model;
    if (actor->type != BR_ACTOR_MODEL || model == nullptr || model->faces == nullptr || model->vertices == nullptr) {
        return 0;
    }
    for (int f = 0; f < model->nfaces; f++) {
        const br_face* face = &model->faces[f];
        br_material* material = face->material != nullptr ? face->material : actor->material;
        if (material != c->material) {
            continue;
        }
        if (c->count >= kMax_funk_faces) {
            WorldListFault(c->file, "More than 2000 faces of a distance funk's material");
        }
        tFunk_face* out = &c->faces[c->count++];
        for (int k = 0; k < 3; k++) {
            int v = face->vertices[k] < model->nvertices ? face->vertices[k] : 0;
            BrMatrix34ApplyP(&out->corners[k], &model->vertices[v].p, to_world);
        }
        br_vector3 a, b;
        BrVector3Sub(&a, &out->corners[1], &out->corners[0]);
        BrVector3Sub(&b, &out->corners[2], &out->corners[0]);
        BrVector3Cross(&out->normal, &a, &b);
        float length = BrVector3Length(&out->normal);
        if (length > 2.3841858e-7f) {
            BrVector3InvScale(&out->normal, &out->normal, length);
        }
        out->d = -BrVector3Dot(&out->normal, &out->corners[0]);
    }
    return 0;
}

void CollectFaces(tFile_handle file, tFunk_spec* funk) {
    tFace_collection c = {funk->material, nullptr, 0, file};
    c.faces = static_cast<tFunk_face*>(MemAllocate(sizeof(tFunk_face) * kMax_funk_faces, kMem_funk_prox_array));
    br_actor* scene = gRoot_actor != nullptr ? gRoot_actor : gTrack_actor;
    if (scene != nullptr) {
        WalkActorTreeTransformedRev(scene, nullptr, CollectMaterialFaces, &c);
    }
    funk->face_count = c.count;
    if (c.count > 0) {
        funk->faces = static_cast<tFunk_face*>(MemAllocate(sizeof(tFunk_face) * c.count, kMem_funk_prox_array));
        std::memcpy(funk->faces, c.faces, sizeof(tFunk_face) * c.count);
    }
    MemFree(c.faces);
}

// Two periods on one line: slots (controlled, absolute; negative binds
// nothing) or speeds.
void ReadTwoPeriods(tFile_handle file, int mode, int slot_base, tPeriod periods[2]) {
    tAnim_line line;
    ReadAnimLine(file, &line);
    for (int i = 0; i < 2; i++) {
        ParsePeriodToken(file, line.Token(i), mode, slot_base, &periods[i]);
    }
}

void ReadMotion(tFile_handle file, tFunk_spec* funk, int slot_base) {
    int mode = funk->texture_speed_mode;
    switch (funk->texture_motion) {
    case kFunk_spin: ReadPeriodValue(file, mode, slot_base, &funk->periods[0]); break;
    case kFunk_rock:
        ReadPeriodValue(file, mode, slot_base, &funk->periods[0]);
        funk->angle = ReadLineFloat(file);
        ReadLineTwoPercents(file, &funk->centre[0], &funk->centre[1]);
        break;
    case kFunk_throb:
    case kFunk_slither:
        ReadTwoPeriods(file, mode, slot_base, funk->periods);
        ReadLineTwoPercents(file, &funk->amplitudes[0], &funk->amplitudes[1]);
        if (funk->texture_motion == kFunk_throb) {
            ReadLineTwoPercents(file, &funk->centre[0], &funk->centre[1]);
        }
        // An axis that does not move is left unscaled and unmoved.
        for (int i = 0; i < 2; i++) {
            if (mode != kSpeed_controlled && funk->periods[i].value == 0.0f && funk->periods[i].bits == nullptr) {
                funk->periods[i].value = 1.0f;
                funk->amplitudes[i] = 0.0f;
            }
        }
        break;
    case kFunk_roll: ReadTwoPeriods(file, mode, slot_base, funk->periods); break;
    default: break;
    }
}

void ReadLighting(tFile_handle file, tFunk_spec* funk, int slot_base) {
    ReadPeriodValue(file, funk->lighting_speed_mode, slot_base, &funk->lighting_period);
    float a1, d1, s1, a2, d2, s2;
    ReadLineThreePercents(file, &a1, &d1, &s1);
    ReadLineThreePercents(file, &a2, &d2, &s2);
    funk->ambient_mid = (a1 + a2) / 2.0f;
    funk->ambient_swing = (a2 - a1) / 2.0f;
    funk->diffuse_mid = (d1 + d2) / 2.0f;
    funk->diffuse_swing = (d2 - d1) / 2.0f;
    funk->specular_mid = (s1 + s2) / 2.0f;
    funk->specular_swing = (s2 - s1) / 2.0f;
}

void ReadFrames(tFile_handle file, tFunk_spec* funk, int slot_base) {
    funk->frames_speed_mode = ReadSpeedMode(file);
    ReadPeriodValue(file, funk->frames_speed_mode, slot_base, &funk->frames_period);
    float count = ReadLineFloat(file);
    if (!(count >= 0.0f && count <= (float)kMax_funk_frames)) {
        WorldListFault(file, "A funk's frame count is not 0 to 8");
    }
    funk->frame_count = (int)count;
    for (int i = 0; i < funk->frame_count; i++) {
        tAnim_line line;
        ReadAnimLine(file, &line);
        funk->frame_maps[i] = BrMapFind(line.Token(0));
        if (funk->frame_maps[i] == nullptr) {
            WorldListFatal(file, 66);
        }
        BrMatrix23Identity(&funk->frame_cells[i]);
        if (line.count >= 5) {
            int nx = std::atoi(line.Token(1)), ix = std::atoi(line.Token(2));
            int ny = std::atoi(line.Token(3)), iy = std::atoi(line.Token(4));
            if (nx <= 0 || ny <= 0) {
                WorldListFault(file, "A funk frame's cell counts must be above 0");
            }
            funk->has_cells = 1;
            BrMatrix23Scale(&funk->frame_cells[i], 1.0f / (float)nx, 1.0f / (float)ny);
            BrMatrix23PostTranslate(&funk->frame_cells[i], (float)ix / (float)nx, (float)iy / (float)ny);
        }
    }
}

void ReadFlic(tFile_handle file, tFunk_spec* funk) {
    char name[kText_line_capacity];
    ReadLineString(file, name);
    if (!LoadFlicData(name, &funk->flic_data, &funk->flic_data_size) || funk->flic_data == nullptr) {
        funk->animation = -1;
        return;
    }
    br_pixelmap* map = StartFlicIntoNewPixelmap(name, &funk->flic, funk->flic_data, funk->flic_data_size);
    if (map == nullptr) {
        MemFree(funk->flic_data);
        funk->flic_data = nullptr;
        funk->animation = -1;
        return;
    }
    funk->material->colour_map = map;
    BrMaterialUpdate(funk->material, BR_MATU_ALL);
}

br_actor* NewFunkCamera(tFile_handle file, float fov_factor, float far_factor) {
    br_actor* actor = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
    if (actor == nullptr) {
        WorldListFatal(file, 5);
    }
    auto* camera = static_cast<br_camera*>(actor->type_data);
    camera->type = BR_CAMERA_PERSPECTIVE;
    if (gCamera != nullptr) {
        const auto* main = static_cast<const br_camera*>(gCamera->type_data);
        camera->field_of_view = (br_angle)(int)((float)main->field_of_view * fov_factor);
        camera->hither_z = main->hither_z;
        camera->yon_z = main->yon_z * far_factor;
    }
    camera->aspect = 1.0f;
    if (gRoot_actor != nullptr) {
        BrActorAdd(gRoot_actor, actor);
    }
    return actor;
}

void ReadCameras(tFile_handle file, tFunk_spec* funk) {
    funk->tracking = ReadLineKeyword(file, kCamera_kinds, 2);
    float f, g;
    ReadLineTwoFloats(file, &f, &g);
    funk->camera_value = ReadLineInt(file);
    int count = ReadLineInt(file);
    if (count < 0 || count > kMax_funk_cameras) {
        WorldListFault(file, "A funk's camera count is not 0 to 8");
    }
    for (int i = 0; i < count; i++) {
        br_actor* camera = NewFunkCamera(file, g, f);
        funk->cameras[funk->camera_count++] = camera;
        br_vector3 position;
        ReadLineVector(file, &position);
        BrMatrix34Identity(&camera->t.t.mat);
        if (funk->tracking == 0) {
            float a, b;
            ReadLineTwoFloats(file, &a, &b);
            br_euler euler = {BrDegreeToAngle(a), BrDegreeToAngle(360.0f - b), 0, BR_EULER_XYZ_S};
            BrEulerToMatrix34(&camera->t.t.mat, &euler);
        }
        camera->t.t.mat.m[3][0] = position.v[0];
        camera->t.t.mat.m[3][1] = position.v[1];
        camera->t.t.mat.m[3][2] = position.v[2];
    }
}

// The reflection in the first face's plane, and texture coordinates that
// spread the mirror's faces over the texture.
void ReadMirror(tFile_handle file, tFunk_spec* funk) {
    if (funk->face_count == 0) {
        tAnim_line skipped;
        ReadAnimLine(file, &skipped);
        ReadAnimLine(file, &skipped);
        funk->animation = -1;
        return;
    }
    funk->mirror_distance = ReadLineFloat(file);
    funk->mirror_value = ReadLineInt(file);
    funk->mirror_camera = NewFunkCamera(file, 1.0f, 2.0f);
    const tFunk_face* first = &funk->faces[0];
    const br_vector3& n = first->normal;
    BrMatrix34Identity(&funk->reflection);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            funk->reflection.m[r][c] -= 2.0f * n.v[r] * n.v[c];
        }
        funk->reflection.m[3][r] = -2.0f * first->d * n.v[r];
    }
    br_vector3 e1, e3;
    BrVector3Sub(&e1, &first->corners[1], &first->corners[0]);
    BrVector3Cross(&e3, &e1, &n);
    br_matrix34 basis;
    BrMatrix34Identity(&basis);
    for (int c = 0; c < 3; c++) {
        basis.m[c][0] = e1.v[c];
        basis.m[c][1] = n.v[c];
        basis.m[c][2] = e3.v[c];
    }
    BrVector3Set(&funk->mirror_min, 2147483648.0f, 2147483648.0f, 2147483648.0f);
    BrVector3Set(&funk->mirror_max, -2147483648.0f, -2147483648.0f, -2147483648.0f);
    for (int f = 0; f < funk->face_count; f++) {
        for (int k = 0; k < 3; k++) {
            br_vector3 q;
            BrMatrix34ApplyV(&q, &funk->faces[f].corners[k], &basis);
            for (int i = 0; i < 3; i++) {
                funk->mirror_min.v[i] = std::fmin(funk->mirror_min.v[i], q.v[i]);
                funk->mirror_max.v[i] = std::fmax(funk->mirror_max.v[i], q.v[i]);
            }
        }
    }
    MapMirrorVertices(funk, &basis);
}

void ReadAnimation(tFile_handle file, tFunk_spec* funk, int slot_base, int keyword) {
    funk->animation = keyword;
    if (keyword == kFunk_frames || keyword == kFunk_flic) {
        funk->frame_timing = ReadLineKeyword(file, kFrame_timings, 2);
    }
    switch (keyword) {
    case kFunk_frames: ReadFrames(file, funk, slot_base); break;
    case kFunk_flic: ReadFlic(file, funk); break;
    case kFunk_camera: ReadCameras(file, funk); break;
    case kFunk_mirror: ReadMirror(file, funk); break;
    default: funk->animation = -1; break;
    }
}

br_material* FindFunkMaterial(tFile_handle file, const char* name) {
    br_material* material = BrMaterialFind(name);
    if (material == nullptr) {
        WorldListFatal(file, 64, name);
    }
    return material;
}

// The first smashable part of the entries named name: it takes the funk's
// number; its material, or null for none.
br_material* LinkSmashablePart(const tCrush_entry_list* entries, const char* name, int funk_number) {
    for (int e = 0; entries != nullptr && e < entries->count && e < kMax_crush_entries; e++) {
        const tCrush_entry* entry = static_cast<const tCrush_entry*>(entries->entries[e]);
        tCar_smashable* parts = entry != nullptr ? static_cast<tCar_smashable*>(entry->smashables) : nullptr;
        for (int i = 0; parts != nullptr && i < entry->smashable_count; i++) {
            tTexture_change* change = &parts[i].texture_change;
            if (std::strcmp(change->name, name) == 0) {
                change->funk_index = funk_number;
                return change->material != nullptr ? change->material : BrMaterialFind(name);
            }
        }
    }
    return nullptr;
}

void ReadFunk(tFile_handle file, tFunk_spec* funk, const tAnim_line* material_line, int slot_base,
              const tCrush_entry_list* entries) {
    funk->material = LinkSmashablePart(entries, material_line->Token(0), (int)(funk - gFunks));
    if (funk->material == nullptr) {
        funk->material = FindFunkMaterial(file, material_line->Token(0));
    }
    if (std::strcmp(material_line->Token(1), "multiple") == 0) {
        // The next funk of that name finds the next material.
        if (funk->material->identifier != nullptr) {
            funk->material->identifier[0] = 0;
        }
    }
    funk->timing = ReadLineKeyword(file, kTimings, 4);
    if (funk->timing == kFunk_distance) {
        CollectFaces(file, funk);
    }
    tAnim_line line;
    ReadAnimLine(file, &line);
    funk->texture_motion = TokenKeyword(line.Token(0), kMotions, 5);
    if (funk->texture_motion >= 0) {
        funk->texture_speed_mode = ReadSpeedMode(file);
        ReadMotion(file, funk, slot_base);
    }
    funk->lighting_speed_mode = ReadSpeedMode(file);
    if (funk->lighting_speed_mode >= 0) {
        ReadLighting(file, funk, slot_base);
    }
    ReadAnimLine(file, &line);
    ReadAnimation(file, funk, slot_base, TokenKeyword(line.Token(0), kAnimations, 4));
}

}  // namespace

void AddFunks(tFile_handle file, int owner, int slot_base, tCrush_entry_list* entries) {
    struct tList {
        int owner, slot_base;
        tCrush_entry_list* entries;
    } list = {owner, slot_base, entries};
    ReadAnimList(
        file, "END OF FUNK", "NEXT FUNK", 62,
        [](tFile_handle f, const tAnim_line* first_line, void* data) {
            auto* l = static_cast<tList*>(data);
            tFunk_spec* funk = TakeFunkRecord();
            funk->owner = l->owner;
            ReadFunk(f, funk, first_line, l->slot_base, l->entries);
        },
        &list);
}
