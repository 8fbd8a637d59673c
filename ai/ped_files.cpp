// The pedestrian content set's folder, its file openers and the scene
// helpers of the skeleton module.
#include "ai/ped_files.h"

#include <cstdio>

#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"

// Builds paths from the data folder, gPed_folder, a subfolder and a name, opens the pedestrian
// files found there, and puts bone actors into the scene or takes them out. The text and byte
// openers share OpenPedFile, which adds the suffix and tolerates a failed open. One personality
// archive at a time is held in gPersonality_archive, from OpenPedPersonalityFile until
// ClosePedPersonalityArchive or the next such open.
char gPed_folder[kPed_folder_capacity] = "PEDS";
tStorage_space* gPed_storage = nullptr;
float gPed_body_parameter = 0.0f;

namespace {

// Negative means no archive is open, as 0 counts as a handle.
int gPersonality_archive = -1;

tFile_handle OpenPedFile(const char* folder, const char* name, const char* suffix, const char* mode) {
    char file[kPath_capacity], path[kPath_capacity];
    std::snprintf(file, sizeof(file), "%s%s", name, suffix);
    PedFilePath(path, folder, file);
    // The loaders report a missing file with their own message.
    int allowed = gAllow_open_to_fail;
    // The former value is put back afterwards, so a caller that already allowed failed opens keeps
    // its setting.
    gAllow_open_to_fail = 1;
    tFile_handle handle = WRfopen(path, mode);
    gAllow_open_to_fail = allowed;
    return handle;
}

}  // namespace

void PedFilePath(char* out, const char* folder, const char* name) {
    char set[kPath_capacity], sub[kPath_capacity];
    JoinPath(set, gApplication_path, gPed_folder);
    JoinPath(sub, set, folder);
    JoinPath(out, sub, name);
}

tFile_handle OpenPedFormFile(const char* name) { return OpenPedFile("FORMS", name, ".TXT", "rt"); }

tFile_handle OpenPedPersonalityFile(const char* name) {
    char archive[kPath_capacity], inner[kPath_capacity];
    // The handle holds one archive, so the former one is closed before it is overwritten and can
    // no longer be reached.
    ClosePedPersonalityArchive();
    PedFilePath(archive, "PEEPS", name);
    gPersonality_archive = PackedFile_OpenArchive(archive);
    JoinPath(inner, "PEEPS", name);
    return OpenPedFile(inner, name, ".TXT", "rt");
}

void ClosePedPersonalityArchive() {
    if (gPersonality_archive >= 0) {
        PackedFile_CloseArchive(gPersonality_archive);
        gPersonality_archive = -1;
    }
}

tFile_handle OpenPedMovesList(const char* name) { return OpenPedFile("MOVES", name, ".TXT", "rt"); }

tFile_handle OpenPedMoveData(const char* file) { return OpenPedFile("MOVES", file, "", "rb"); }

tFile_handle OpenPedRemapFile(const char* file) { return OpenPedFile("REMAPS", file, "", "rb"); }

void LoadPedPersonalityFolder(const char* name) {
    if (gPed_storage == nullptr) {
        return;
    }
    char path[kPath_capacity];
    PedFilePath(path, "PEEPS", name);
    LoadDirEverything(gPed_storage, path, 1);
}

void AddBoneActorToWorld(br_actor* actor) {
    // An actor that already has a parent stays where it is, so it is not linked twice.
    if (actor != nullptr && actor->parent == nullptr && gNon_track_actor != nullptr) {
        BrActorAdd(gNon_track_actor, actor);
    }
}

void RemoveBoneActorFromWorld(br_actor* actor) {
    if (actor != nullptr && actor->parent != nullptr) {
        BrActorRemove(actor);
    }
}

int BoneActorInWorld(const br_actor* actor) { return actor != nullptr && actor->parent != nullptr; }
