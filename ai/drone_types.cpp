// The drone types of DRONES\DRONE.TXT and their files, the per-race loading
// of each drone's actor, shapes and grooves, the crushable copies, the
// race's disposal and the "DronesOn" option.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/drone_editor.h"
#include "ai/drones.h"
#include "kit/kit.h"
#include "kit/kit_memory.h"
#include "physics/non_car_spec.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pixelmap_loading.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

tDrone_type_info gDrone_types[kMax_drone_types];
int gNum_drone_types = 0;
tStorage_space gDrone_storage_space;
int gDrones_off = 0;
float gDrone_track_floor = 0.0f;

void SetDronesOn(int on) { gDrones_off = on ? 0 : 1; }
int GetDronesOn() { return gDrones_off ? 0 : 1; }

namespace {

const char* const kKind_names[] = {"CAR", "PLANE", "TRAIN", "CHOPPER"};
const char* const kGroove_names[] = {"spinnyGroove", "steeringGroove", "spinnyFunk"};
const char* const kDelimiters = "\t ,/";

[[noreturn]] void RefuseDroneFile(const char* text) { FatalError(175, text); }

// The first two tokens of the next data line ("" when missing).
struct tDrone_line {
    char text[kText_line_capacity];
    char first[kText_line_capacity];
    char second[kText_line_capacity];
};

bool ReadDroneLine(tFile_handle file, tDrone_line* line) {
    line->first[0] = line->second[0] = 0;
    if (GetNextTextLine(file, line->text) == nullptr) {
        return false;
    }
    char copy[kText_line_capacity];
    std::snprintf(copy, sizeof(copy), "%s", line->text);
    char* rest = nullptr;
    char* token = strtok_r(copy, kDelimiters, &rest);
    if (token != nullptr) {
        std::snprintf(line->first, sizeof(line->first), "%s", token);
        token = strtok_r(nullptr, kDelimiters, &rest);
        if (token != nullptr) {
            std::snprintf(line->second, sizeof(line->second), "%s", token);
        }
    }
    return true;
}

bool IsDecimal(const char* text) {
    if (*text == 0) {
        return false;
    }
    for (; *text != 0; text++) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

// The index of the line's first token among two words; fatal for any other.
int ReadChoice(tFile_handle file, const char* name, const char* zero, const char* one) {
    tDrone_line line;
    if (!ReadDroneLine(file, &line)) {
        RefuseDroneFile(name);
    }
    if (std::strcmp(line.first, zero) == 0) {
        return 0;
    }
    if (std::strcmp(line.first, one) == 0) {
        return 1;
    }
    RefuseDroneFile(name);
}

void JoinDroneFolder(char* out, const char* name) {
    char drones[kPath_capacity];
    JoinPath(drones, gApplication_path, "DRONES");
    JoinPath(out, drones, name);
}

// The type's file, opened in its folder (its archive pushed first).
tFile_handle OpenTypeFile(const char* name, int* archive) {
    char folder[kPath_capacity], file_name[kPath_capacity], path[kPath_capacity];
    JoinDroneFolder(folder, name);
    *archive = PackedFile_OpenArchive(folder);
    std::snprintf(file_name, sizeof(file_name), "%s.TXT", name);
    JoinPath(path, folder, file_name);
    tFile_handle file = WRfopen(path, "rt");
    if (file == 0) {
        PackedFile_CloseArchive(*archive);
        RefuseDroneFile(path);
    }
    return file;
}

void ReadTypeFile(tFile_handle file, const char* listed_name, tDrone_type_info* type) {
    tDrone_line line;
    if (!ReadDroneLine(file, &line) || std::strcmp(line.first, "VERSION") != 0) {
        RefuseDroneFile(listed_name);
    }
    int version = std::atoi(line.second);
    if (!IsDecimal(line.second) || version < 2) {
        RefuseDroneFile(listed_name);
    }
    if (!ReadDroneLine(file, &line) || std::strcmp(line.first, listed_name) != 0) {
        RefuseDroneFile(listed_name);
    }
    std::snprintf(type->name, sizeof(type->name), "%.12s", line.first);
    if (!ReadDroneLine(file, &line)) {
        RefuseDroneFile(listed_name);
    }
    type->kind = -1;
    for (int k = 0; k < 4; k++) {
        if (std::strcmp(line.first, kKind_names[k]) == 0) {
            type->kind = k;
        }
    }
    if (type->kind < 0) {
        RefuseDroneFile(listed_name);
    }
    type->mass = ReadLineFloat(file);
    ReadLineThreeFloats(file, &type->centre_of_mass[0], &type->centre_of_mass[1], &type->centre_of_mass[2]);
    int flags = ReadChoice(file, listed_name, "sharp", "smooth") ? kDrone_smooth : 0;
    if (ReadChoice(file, listed_name, "constant", "variable") == 0) {
        type->constant_speed = ReadLineFloat(file);
    } else {
        type->constant_speed = -1.0f;
        for (int i = 2; i >= 0; i--) {
            type->variable_speed[i] = ReadLineFloat(file);
        }
    }
    type->crush_factor = ReadLineFloat(file);
    if (type->crush_factor != 0.0f) {
        for (auto& pair : type->crush_insets) {
            ReadLineTwoFloats(file, &pair[0], &pair[1]);
        }
    }
    flags |= ReadChoice(file, listed_name, "norespawn", "respawn") ? kDrone_respawn : 0;
    flags |= ReadChoice(file, listed_name, "inline", "vertical") ? kDrone_vertical : 0;
    flags |= ReadChoice(file, listed_name, "distance", "always") ? kDrone_always : 0;
    if (version > 2) {
        flags |= ReadChoice(file, listed_name, "not_drivable_on", "drivable_on") ? kDrone_drivable_on : 0;
    }
    type->flags = flags;
}

// Reads lines up to the one that is exactly text; fatal at the end first.
void SkipTo(tFile_handle file, const char* text, const char* name) {
    char line[kText_line_capacity];
    while (GetNextTextLine(file, line) != nullptr) {
        if (std::strcmp(line, text) == 0) {
            return;
        }
    }
    RefuseDroneFile(name);
}

br_actor* FindGrooveActor(tDrone_spec* drone, tFile_handle file, const char* name) {
    tDrone_line line;
    ReadDroneLine(file, &line);
    br_actor* actor = FindActorByName(drone->model_actor, line.first);
    if (line.first[0] == 0 || actor == nullptr) {
        RefuseDroneFile(name);
    }
    return actor;
}

void ReadGrooves(tDrone_spec* drone, tFile_handle file) {
    const char* name = drone->type->name;
    SkipTo(file, "START OF FUNKYGROOVY STUFF", name);
    if (drone->grooves == nullptr) {
        drone->grooves =
            static_cast<tDrone_groove_list*>(BrMemAllocate(sizeof(tDrone_groove_list), kMem_drone_funk_groove));
    }
    tDrone_groove_list* list = drone->grooves;
    list->count = 0;
    tDrone_line line;
    while (ReadDroneLine(file, &line) && std::strcmp(line.text, "END OF FUNKYGROOVY STUFF") != 0) {
        if (list->count > kMax_drone_grooves - 1) {
            RefuseDroneFile(name);
        }
        tDrone_groove_entry* entry = &list->entries[list->count];
        *entry = tDrone_groove_entry{};
        entry->kind = kDrone_groove_unknown;
        for (int k = 0; k < 3; k++) {
            if (std::strcmp(line.first, kGroove_names[k]) == 0) {
                entry->kind = (uint8_t)k;
            }
        }
        if (entry->kind == eDrone_spinny_groove) {
            entry->actor = FindGrooveActor(drone, file, name);
            tDrone_line axis;
            ReadDroneLine(file, &axis);
            int a = std::strcmp(axis.first, "x") == 0   ? 0
                    : std::strcmp(axis.first, "y") == 0 ? 1
                    : std::strcmp(axis.first, "z") == 0 ? 2
                                                        : -1;
            if (a < 0) {
                RefuseDroneFile(name);
            }
            entry->flags = (uint8_t)a;
            entry->flags |= ReadChoice(file, name, "controlled", "dronespeed") ? kGroove_dronespeed : 0;
            entry->flags |= ReadChoice(file, name, "forward", "reverse") ? kGroove_reverse : 0;
            entry->value = ReadLineFloat(file) * 3.14159265f;
        } else if (entry->kind == eDrone_steering_groove) {
            entry->actor = FindGrooveActor(drone, file, name);
            int reverse = ReadChoice(file, name, "forward", "reverse");
            entry->value = (float)reverse;
            entry->flags = reverse ? kGroove_reverse : 0;
        }
        list->count++;
    }
}

struct tModel_range {
    const tDrone_type_info* type;
};

void* GiveDroneModel(br_actor* actor, void* data) {
    const auto* type = static_cast<const tDrone_type_info*>(data);
    if (actor->type != BR_ACTOR_MODEL) {
        return nullptr;
    }
    actor->render_style = BR_RSTYLE_DEFAULT;
    const char* wanted = actor->model != nullptr ? actor->model->identifier : nullptr;
    br_model* found = nullptr;
    for (int i = 0; wanted != nullptr && i < type->model_count; i++) {
        br_model* model = gDrone_storage_space.models[type->first_model_index + i];
        if (model != nullptr && model->identifier != nullptr && CompareNoCase(model->identifier, wanted) == 0) {
            found = model;
            break;
        }
    }
    if (found == nullptr) {
        PDShowFatalErrorAndExit("No drone model");
    }
    actor->model = found;
    return nullptr;
}

void LoadTypeResources(tDrone_type_info* type, const char* folder) {
    int first_material = gDrone_storage_space.materials_count;
    LoadDirPixelmaps(&gDrone_storage_space, folder);
    LoadDirShadeTables(&gDrone_storage_space, folder);
    LoadDirMaterials(&gDrone_storage_space, folder, 2);
    for (int i = first_material; i < gDrone_storage_space.materials_count; i++) {
        br_material* material = gDrone_storage_space.materials[i];
        if (material != nullptr && material->colour_map != nullptr) {
            material->flags |= BR_MATF_LIGHT | BR_MATF_PRELIT | BR_MATF_SMOOTH;
            BrMaterialUpdate(material, BR_MATU_ALL);
        }
    }
    int before = gDrone_storage_space.models_count;
    LoadDirModels(&gDrone_storage_space, folder);
    type->first_model_index = before;
    type->model_count = gDrone_storage_space.models_count - before;
    if (type->crush_factor != 0.0f) {
        for (int i = 0; i < type->model_count; i++) {
            br_model* model = gDrone_storage_space.models[before + i];
            if (model != nullptr && model->identifier != nullptr && CompareNoCase(model->identifier, type->name) == 0) {
                type->crush_model_index = before + i;
                break;
            }
        }
        if (type->crush_model_index < 0) {
            char message[128];
            std::snprintf(message, sizeof(message), "Can't find model called '%s' for drone '%s'", type->name,
                          type->name);
            PDShowFatalErrorAndExit(message);
        }
    }
}

void ComputeCrushBox(tDrone_type_info* type, const br_model* model) {
    const br_bounds3& b = model->bounds;
    float size[3];
    for (int a = 0; a < 3; a++) {
        size[a] = b.max.v[a] - b.min.v[a];
    }
    // Pair 1 is z (max, min), pair 2 x (min, max), pair 3 y (min, max).
    float inset_min[3] = {type->crush_insets[1][0], type->crush_insets[2][0], type->crush_insets[0][1]};
    float inset_max[3] = {type->crush_insets[1][1], type->crush_insets[2][1], type->crush_insets[0][0]};
    for (int a = 0; a < 3; a++) {
        type->crush_box[a] = b.min.v[a] + inset_min[a] * size[a] / 100.0f;
        type->crush_box[3 + a] = b.max.v[a] - inset_max[a] * size[a] / 100.0f;
    }
    type->flags |= kDrone_crush_box_done;
}

void MakeCrushCopies(tDrone_type_info* type) {
    br_model* source = gDrone_storage_space.models[type->crush_model_index];
    int count = type->use_count < kMax_drone_crush_copies ? type->use_count : kMax_drone_crush_copies;
    type->crush_copy_count = count;
    type->crush_copy_in_use = static_cast<uint8_t*>(BrMemAllocate(count, kMem_drone_model_dup));
    type->crush_copies = static_cast<br_model**>(BrMemAllocate(sizeof(br_model*) * count, kMem_drone_model_dup));
    for (int i = 0; i < count; i++) {
        br_model* copy = BrModelAllocate(source->identifier, source->nvertices, 0);
        std::memcpy(copy->vertices, source->vertices, sizeof(br_vertex) * source->nvertices);
        copy->faces = source->faces;
        copy->nfaces = source->nfaces;
        copy->flags |= BR_MODF_UPDATEABLE;
        BrModelAdd(copy);
        type->crush_copies[i] = copy;
    }
}

void FreeCrushCopies(tDrone_type_info* type) {
    if (type->crush_copies == nullptr) {
        return;
    }
    BrMemFree(type->crush_copy_in_use);
    for (int i = 0; i < type->crush_copy_count; i++) {
        br_model* copy = type->crush_copies[i];
        BrModelRemove(copy);
        copy->faces = nullptr;
        copy->nfaces = 0;
        BrModelFree(copy);
    }
    BrMemFree(type->crush_copies);
    type->crush_copies = nullptr;
    type->crush_copy_in_use = nullptr;
    type->crush_copy_count = 0;
}

}  // namespace

void LoadPanGameDroneInfo() {
    char path[kPath_capacity];
    JoinDroneFolder(path, "DRONE.TXT");
    tFile_handle file = WRfopen(path, "rt");
    if (file == 0) {
        RefuseDroneFile(path);
    }
    tDrone_line line;
    if (!ReadDroneLine(file, &line) || std::strcmp(line.first, "VERSION") != 0 || !IsDecimal(line.second)) {
        PackedFile_Close(file);
        RefuseDroneFile(path);
    }
    std::memset((void*)gDrone_types, 0, sizeof(gDrone_types));
    gNum_drone_types = 0;
    while (gNum_drone_types < kMax_drone_types && ReadDroneLine(file, &line) &&
           std::strcmp(line.text, "END OF DRONES") != 0) {
        int archive;
        tFile_handle type_file = OpenTypeFile(line.first, &archive);
        tDrone_type_info* type = &gDrone_types[gNum_drone_types];
        ReadTypeFile(type_file, line.first, type);
        type->first_model_index = -1;
        type->crush_model_index = -1;
        PackedFile_Close(type_file);
        PackedFile_CloseArchive(archive);
        gNum_drone_types++;
    }
    PackedFile_Close(file);
}

void LoadDroneActor(tDrone_spec* drone) {
    tDrone_type_info* type = drone->type;
    ServiceGameWhileLoading();
    if (drone->model_actor != nullptr) {
        BrActorFree(drone->model_actor);
        drone->model_actor = nullptr;
    }
    br_matrix34 kept;
    BrMatrix34Identity(&kept);
    if (drone->root_actor != nullptr) {
        kept = drone->root_actor->t.t.mat;
        BrActorFree(drone->root_actor);
        drone->root_actor = nullptr;
    }
    std::snprintf(gCurrent_load_directory, sizeof(gCurrent_load_directory), "DRONES");
    std::snprintf(gCurrent_load_name, sizeof(gCurrent_load_name), "%s", type->name);
    char folder[kPath_capacity];
    JoinDroneFolder(folder, type->name);
    if (type->first_model_index < 0) {
        LoadTypeResources(type, folder);
    }
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    root->t.type = BR_TRANSFORM_MATRIX34;
    root->t.t.mat = kept;
    char name[32];
    std::snprintf(name, sizeof(name), "Drone%d", drone->index);
    root->identifier = BrResStrDup(root, name);
    BrActorAdd(gNon_track_actor, root);
    drone->root_actor = root;
    char file_name[kPath_capacity], path[kPath_capacity];
    std::snprintf(file_name, sizeof(file_name), "%s.ACT", type->name);
    JoinPath(path, folder, file_name);
    br_actor* loaded = BrActorLoad(path);
    if (loaded == nullptr) {
        char message[128];
        std::snprintf(message, sizeof(message), "Can't load drone car actor file for %s", type->name);
        PDShowFatalErrorAndExit(message);
    }
    WalkActorTree(loaded, GiveDroneModel, type);
    root->render_style = BR_RSTYLE_NONE;
    BrActorAdd(root, loaded);
    drone->model_actor = loaded;
    drone->shown = 0;
    if (!(type->flags & kDrone_crush_box_done) && type->crush_factor != 0.0f && loaded->model != nullptr) {
        ComputeCrushBox(type, loaded->model);
    }
}

void LoadPerRaceDroneStuff() {
    for (int t = 0; t < gNum_drone_types; t++) {
        tDrone_type_info* type = &gDrone_types[t];
        type->use_count = 0;
        type->first_model_index = -1;
        type->model_count = 0;
        type->crush_model_index = -1;
        type->crush_copy_count = 0;
        type->crush_copies = nullptr;
        type->crush_copy_in_use = nullptr;
    }
    for (int i = 0; i < gNum_drones; i++) {
        gDrone_specs[i].type->use_count++;
        LoadDroneResources(&gDrone_specs[i]);
    }
    for (int t = 0; t < gNum_drone_types; t++) {
        tDrone_type_info* type = &gDrone_types[t];
        if (type->use_count > 0 && type->crush_factor != 0.0f && type->crush_model_index >= 0) {
            MakeCrushCopies(type);
        }
    }
}

void LoadDroneResources(tDrone_spec* drone) {
    tDrone_type_info* type = drone->type;
    char folder[kPath_capacity];
    JoinDroneFolder(folder, type->name);
    int folder_archive = PackedFile_OpenArchive(folder);
    LoadDroneActor(drone);
    int archive;
    tFile_handle file = OpenTypeFile(type->name, &archive);
    SkipTo(file, "START OF BOUNDING SHAPES", type->name);
    // A reload (another type) reads the new type's shapes in place of the old.
    if (drone->own_shapes) {
        PRAXFreeShapeList(drone->body.shapes);
    }
    drone->body.shapes = nullptr;
    ReadBoundingShapes(&drone->body.shapes, file);
    drone->own_shapes = drone->body.shapes != nullptr;
    ReadGrooves(drone, file);
    PackedFile_Close(file);
    PackedFile_CloseArchive(archive);
    PackedFile_CloseArchive(folder_archive);
}

const tNon_car_crush_model* GetDroneCrushModel(void* object) {
    static tNon_car_crush_model crush;
    auto* drone = static_cast<tDrone_spec*>(object);
    if (drone == nullptr || drone->type == nullptr || drone->type->crush_factor == 0.0f) {
        return nullptr;
    }
    tDrone_type_info* type = drone->type;
    if (drone->crush_slot < 0) {
        int free_slot = -1;
        for (int i = 0; i < type->crush_copy_count; i++) {
            if (!type->crush_copy_in_use[i]) {
                free_slot = i;
                break;
            }
        }
        if (free_slot < 0) {
            return nullptr;
        }
        type->crush_copy_in_use[free_slot] = 1;
        drone->crush_slot = free_slot;
        if (drone->model_actor != nullptr) {
            drone->model_actor->model = type->crush_copies[free_slot];
        }
    }
    crush.model = type->crush_copies[drone->crush_slot];
    crush.factor = type->crush_factor;
    std::memcpy(crush.limits, type->crush_box, sizeof(crush.limits));
    return &crush;
}

void DisposeDrones() {
    DisposeDroneEditor();
    if (gDrone_specs == nullptr && gDrone_nodes == nullptr) {
        return;
    }
    for (int i = 0; i < gNum_drones; i++) {
        tDrone_spec* drone = &gDrone_specs[i];
        if (drone->root_actor != nullptr) {
            BrActorFree(drone->root_actor);
        }
        PRAXRemoveActiveObject(&drone->body);
        if (drone->own_shapes) {
            PRAXFreeShapeList(drone->body.shapes);
        }
        BrMemFree(drone->grooves);
    }
    for (int t = 0; t < gNum_drone_types; t++) {
        FreeCrushCopies(&gDrone_types[t]);
    }
    EmptyStorageSpace(&gDrone_storage_space);
    BrMemFree(gDrone_specs);
    BrMemFree(gDrone_nodes);
    gDrone_specs = nullptr;
    gDrone_nodes = nullptr;
    gNum_drones = 0;
    gNum_drone_nodes = 0;
    gDrones_shown = 0;
    gDrones_processing = 0;
}
