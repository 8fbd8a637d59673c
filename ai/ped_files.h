// The pedestrian content set's folder and the openers and scene helpers
// the skeleton module loads and shows its figures with.
#ifndef AI_PED_FILES_H
#define AI_PED_FILES_H

#include "kit/actor.h"
#include "platform/packed_file.h"

struct tStorage_space;

enum { kPed_folder_capacity = 16 };

// The content set's folder under the data folder: "PEDS" by default.
extern char gPed_folder[kPed_folder_capacity];
// Where a personality's pictures, materials and models are stored (the
// game's pedestrian storage space, set at start-up).
extern tStorage_space* gPed_storage;
// Physics parameter 8 of every skeleton body that enters physics (the
// pedestrians' settings give it).
extern float gPed_body_parameter;

// Each opens a file of the content set's folder, or returns null.
// FORMS\<name>.TXT as text.
tFile_handle OpenPedFormFile(const char* name);
// PEEPS\<name>\<name>.TXT as text, the archive PEEPS\<name> opened first
// when there is one (closed by ClosePedPersonalityArchive).
tFile_handle OpenPedPersonalityFile(const char* name);
void ClosePedPersonalityArchive();
// MOVES\<name>.TXT as text.
tFile_handle OpenPedMovesList(const char* name);
// MOVES\<file> and REMAPS\<file> in byte mode.
tFile_handle OpenPedMoveData(const char* file);
tFile_handle OpenPedRemapFile(const char* file);
// The path of a file of the content set's folder (folder, then name).
void PedFilePath(char* out, const char* folder, const char* name);
// Loads PEEPS\<name>'s shade tables, pixelmaps, materials and models.
void LoadPedPersonalityFolder(const char* name);

// Puts a bone's actor under the non-track actor when it has no parent yet.
// Every bone actor shown stands there: their matrices are all in its frame.
void AddBoneActorToWorld(br_actor* actor);
void RemoveBoneActorFromWorld(br_actor* actor);
int BoneActorInWorld(const br_actor* actor);

#endif
