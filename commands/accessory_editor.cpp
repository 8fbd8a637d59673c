// The track accessory editor: drops, the lock, deletion, the transform
// commands and the saves of the accessory files.
#include "commands/accessory_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/ai.h"
#include "cars/car.h"
#include "cars/non_car_objects.h"
#include "commands/commands.h"
#include "commands/special_volume_editor.h"
#include "game/camera.h"
#include "game/game_data_files.h"
#include "game/headup.h"
#include "host/host.h"
#include "kit/datafile.h"
#include "kit/kit_memory.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/keyboard.h"
#include "platform/packed_file.h"
#include "platform/pd_file_replace.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "race/race_state.h"
#include "world/grooves.h"
#include "world/special_volume.h"
#include "world/track.h"
#include "world/world.h"

// Edits the tree under gTrack_accessories_actor and the model table gAccessory_models while the
// race runs. A drop loads an actor named in a list file, places it on a track plane, renames it
// and leaves it in gLocked_actor, which the transform commands and the deletion then act on.
// Drops, changes and deletions end in AutosaveEdits, which writes the files and also bakes the
// locked actor. Names carry ownership: an '@' actor with a table model of the same stem has its
// vertices rewritten, while other actors are changed through their matrix alone.
int gAccessories_edited = 0;
br_actor* gLocked_actor = nullptr;
int gRotate_mode = eRotate_x;
int gScale_mode = eScale_all;
br_actor* gLast_dropped_actor = nullptr;
br_vector3 gLast_drop_position = {{0.0f, 0.0f, 0.0f}};

namespace {

enum {
    kKey_shift = 0,
    kKey_alt = 1,
    kKey_ctrl = 2,
    kNo_vehicle_id = 0xffff,
    kPlacing_faces = 50,
    kPlacing_doublings = 16,  // the box grows to 0.05 x 65536 at most
    kSerial_start = 4,        // '@' and '&' names: the serial at characters 4..7
    kSerial_digits = 4,
    kFirst_pickup_entry = 66,
    kLast_pickup_entry = 85,
    kFirst_created_pickup = 86,
    kLast_created_pickup = 87,
    kMax_saved_number = 9999,
    kPickup_mark = 0xA3,
};

const float kDrop_clearance = 0.001f;

void Notice(const char* text) { ShowHeadupMessage(4, 0, kAccessory_message_ms, kAccessory_message_font, text); }

const char* NameOf(const br_actor* actor) {
    return actor != nullptr && actor->identifier != nullptr ? actor->identifier : "";
}

// The copy is a resource of the actor, so it is freed along with the actor and must not be kept
// beyond it.
void Rename(br_actor* actor, const char* name) { actor->identifier = BrResStrDup(actor, name); }

// Matches "&07..." but not a pick-up, whose second character is the pick-up mark and no digit.
bool IsNonCarName(const char* name) { return name[0] == '&' && name[1] >= '0' && name[1] <= '9'; }

// The actor's transform as a matrix it keeps.
br_matrix34* MatrixOf(br_actor* actor) {
    // The conversion goes through a local matrix because the transform's forms share one union:
    // writing the result in place would overwrite its own source. The actor keeps the matrix form
    // from then on.
    if (actor->t.type != BR_TRANSFORM_MATRIX34) {
        br_matrix34 m;
        BrTransformToMatrix34(&m, &actor->t);
        actor->t.type = BR_TRANSFORM_MATRIX34;
        actor->t.t.mat = m;
    }
    return &actor->t.t.mat;
}

int AccessoryModelIndex(const br_model* model) {
    for (int i = 0; i < gNum_accessory_models; i++) {
        if (gAccessory_models[i] == model) {
            return i;
        }
    }
    return -1;
}

// An '@' actor owns the accessory model of its own name (".DAT" for
// ".ACT"); every other model may be shared by other actors.
bool OwnsModel(const br_actor* actor) {
    // "@TRE0012.ACT" owns "@TRE0012.DAT": both stems are 8 characters long and equal. Comparing
    // the lengths too keeps a longer model name with the same beginning from matching. The model
    // must also be in the accessory table.
    const char* name = NameOf(actor);
    if (name[0] != '@' || actor->model == nullptr || actor->model->identifier == nullptr ||
        AccessoryModelIndex(actor->model) < 0) {
        return false;
    }
    const char* model_name = actor->model->identifier;
    size_t stem = std::strcspn(name, ".");
    return std::strncmp(name, model_name, stem) == 0 && std::strcspn(model_name, ".") == stem;
}

// The 4-digit serial at characters 4..7 of a name, -1 when there is none.
int SerialOf(const char* name) {
    // "@TRE0012.ACT" gives 12. A name shorter than 8 characters, or with anything but digits at
    // 4..7, has no serial.
    if (std::strlen(name) < kSerial_start + kSerial_digits) {
        return -1;
    }
    int serial = 0;
    for (int i = kSerial_start; i < kSerial_start + kSerial_digits; i++) {
        if (name[i] < '0' || name[i] > '9') {
            return -1;
        }
        serial = serial * 10 + (name[i] - '0');
    }
    return serial;
}

// One more than the highest serial of the accessory tree's names beginning
// with first ('&' names: those of 12 characters).
int NextSerial(char first) {
    // Starting at -1 makes the first serial 0 when no name matches, and a name without a serial
    // (-1) never raises it. An actor counts only once it is in the tree, so a new one is named
    // before it is added.
    int highest = -1;
    std::vector<br_actor*> stack{gTrack_accessories_actor};
    while (!stack.empty()) {
        br_actor* actor = stack.back();
        stack.pop_back();
        const char* name = NameOf(actor);
        if (actor != gTrack_accessories_actor && name[0] == first && (first != '&' || std::strlen(name) == 12)) {
            int serial = SerialOf(name);
            highest = serial > highest ? serial : highest;
        }
        for (br_actor* child = actor->children; child != nullptr; child = child->next) {
            stack.push_back(child);
        }
    }
    return highest + 1;
}

// The first four characters of a name, short names padded.
void NameHead(char head[5], const char* name) {
    // Stops at the extension, so "&12.ACT" gives "&12_" and the serial that follows still lands at
    // characters 4..7.
    size_t length = std::strcspn(name, ".");
    for (size_t i = 0; i < 4; i++) {
        head[i] = i < length ? name[i] : '_';
    }
    head[4] = '\0';
}

// ---- baking transforms into owned models

// The actor's own matrix into its vertices; its children take it on so
// that nothing moves.
void BakeActor(br_actor* actor) {
    if (!OwnsModel(actor)) {
        return;
    }
    // Taken by value, since the vertices and the children both need the old matrix before the
    // actor's own is reset at the end.
    br_matrix34 m = *MatrixOf(actor);
    br_model* model = actor->model;
    for (int i = 0; i < model->nvertices; i++) {
        br_vector3 p = model->vertices[i].p;
        BrMatrix34ApplyP(&model->vertices[i].p, &p, &m);
    }
    BrModelUpdate(model, BR_MODU_ALL);
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        // The child's own transform comes first and the parent's after it, the product the tree
        // gave before. The copy keeps the multiplication from reading the matrix it is writing.
        br_matrix34 own = *MatrixOf(child);
        BrMatrix34Mul(MatrixOf(child), &own, &m);
    }
    BrMatrix34Identity(MatrixOf(actor));
}

void BakeTree(br_actor* actor) {
    // Parents go before children: a baked parent hands its matrix down, and a child that owns its
    // model then bakes that in as well. '&' objects keep their matrix, but their children are
    // still visited.
    if (NameOf(actor)[0] != '&') {
        BakeActor(actor);
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        BakeTree(child);
    }
}

// ---- saving

// The file's bytes as the kit writes them, or empty when it did not.
std::vector<char> KitFileBytes(const char* path, bool actors) {
    // The kit writes only to a path, so the file is written, read back into memory and removed.
    // The removal happens even when the write failed, so no partial file stays behind. A count of
    // 0 written means failure and gives empty bytes.
    br_uint32 written = actors ? BrActorSave(path, gTrack_accessories_actor)
                               : BrModelSaveMany(path, gAccessory_models, (br_uint32)gNum_accessory_models);
    std::vector<char> bytes;
    tFile_handle file = written != 0 ? PackedFile_Open(path, "rb") : 0;
    if (file != 0) {
        char block[4096];
        for (size_t n; (n = PackedFile_Read(block, 1, sizeof block, file)) > 0;) {
            bytes.insert(bytes.end(), block, block + n);
        }
        PackedFile_Close(file);
    }
    HostRemoveFile(path);
    return bytes;
}

// Written beside the file first, then put in its place: a failed write
// leaves the old file.
bool SaveThroughTemporary(const char* path, bool actors) {
    // A table without models has nothing to write.
    if (!actors && gNum_accessory_models == 0) {
        return true;
    }
    char temporary[kPath_capacity + 8];
    std::snprintf(temporary, sizeof temporary, "%s.new", path);
    std::vector<char> bytes = KitFileBytes(temporary, actors);
    // Empty bytes mean that the kit's write failed. The test comes first, so the real file is not
    // touched then.
    bool ok = !bytes.empty() && PDReplaceFile(path, bytes.data(), bytes.size());
    if (!ok) {
        char text[kText_capacity];
        std::snprintf(text, sizeof text, "Could not save %.200s", path);
        Notice(text);
    }
    return ok;
}

// The part of a path before the first '.' of its last component.
void PathBase(char* base, size_t size, const char* path) {
    // The search for the dot starts at the last separator of either kind, so a dot in a folder
    // name does not cut the path: "A.B\TRACK.ACT" gives "A.B\TRACK".
    std::snprintf(base, size, "%s", path);
    char* last = std::strrchr(base, '\\');
    char* slash = std::strrchr(base, '/');
    last = slash != nullptr && (last == nullptr || slash > last) ? slash : last;
    char* dot = std::strchr(last != nullptr ? last : base, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
}

// Name with " autosave" before its extension.
void AutosaveName(char* out, size_t size, const char* name) {
    char base[kPath_capacity];
    PathBase(base, sizeof base, name);
    // The base is a prefix of the name, so its length is where the extension begins: "TRACK.ACT"
    // becomes "TRACK autosave.ACT".
    std::snprintf(out, size, "%.200s autosave%.40s", base, name + std::strlen(base));
}

struct tPruned {
    br_actor* actor;
    br_actor* parent;
};

// Actors never placed, and model actors without a model, are left out of
// the saved tree.
void PruneUnsaved(br_actor* actor, std::vector<tPruned>* pruned) {
    for (br_actor* child = actor->children; child != nullptr;) {
        // Read before the child may be removed, because removal unlinks it from its siblings.
        br_actor* next = child->next;
        const char* name = NameOf(child);
        const br_matrix34* m = MatrixOf(child);
        // Only unnamed and '&' actors count as unplaced at the origin. An '@' actor is expected
        // there: baking moves its place into the vertices and leaves an identity matrix.
        bool unplaced =
            (name[0] == '\0' || name[0] == '&') && m->m[3][0] == 0.0f && m->m[3][1] == 0.0f && m->m[3][2] == 0.0f;
        if (unplaced || (child->type == BR_ACTOR_MODEL && child->model == nullptr)) {
            // The parent is recorded so that the actor can be put back after the save. Its
            // children go with it, so they are not looked at.
            pruned->push_back({child, actor});
            BrActorRemove(child);
        } else {
            PruneUnsaved(child, pruned);
        }
        child = next;
    }
}

// Changes the live tree for the length of the save: objects moved in, unsaved actors taken out,
// then both undone on success and failure alike. The baking of the locked actor is not undone.
// After the setup there must be no early return, or the tree would stay changed.
int SaveAccessoriesAs(const char* actor_file, const char* model_file) {
    if (gTrack_accessories_actor == nullptr) {
        return 0;
    }
    // Free non-car objects are saved in place among the accessories.
    std::vector<br_actor*> moved;
    for (int i = 0; i < gNum_active_non_cars; i++) {
        tNon_car_spec* object = gActive_non_car_list[i];
        if (object != nullptr && object->car_ID == kNo_vehicle_id && object->car_master_actor != nullptr &&
            gNon_track_actor != nullptr && object->car_master_actor->parent == gNon_track_actor) {
            // Relinking keeps the object's place in the world although its parent changes. The
            // list of moved actors lets the end of the save return exactly these.
            BrActorRelink(gTrack_accessories_actor, object->car_master_actor);
            moved.push_back(object->car_master_actor);
        }
    }
    std::vector<tPruned> pruned;
    PruneUnsaved(gTrack_accessories_actor, &pruned);
    if (gLocked_actor != nullptr) {
        // Puts the latest move or turn of an '@' accessory into its vertices before the models are
        // written, so that the actor file and the model file agree.
        BakeTree(gLocked_actor);
    }
    bool ok = true;
    // The whole path is searched. An autosave overwrites its one pair of files, while any other
    // save also leaves a numbered copy.
    if (std::strstr(actor_file, "autosave") != nullptr) {
        ok = SaveThroughTemporary(actor_file, true);
    } else {
        char base[kPath_capacity];
        char model_base[kPath_capacity];
        PathBase(base, sizeof base, actor_file);
        PathBase(model_base, sizeof model_base, model_file);
        char numbered[kPath_capacity + 8];
        int k = 0;
        for (; k <= kMax_saved_number; k++) {
            // The first free number is taken: with TRACK0000.ACT present, the copy is
            // TRACK0001.ACT. Only the actor file is tested, and the models take the same number so
            // that the pair belongs together. When the loop runs out, k is 10000.
            std::snprintf(numbered, sizeof numbered, "%.240s%04d.ACT", base, k);
            if (!FileExists(numbered)) {
                break;
            }
        }
        if (k > kMax_saved_number) {
            Notice("No free number to save the accessories");
            ok = false;
        } else {
            char numbered_models[kPath_capacity + 8];
            std::snprintf(numbered_models, sizeof numbered_models, "%.240s%04d.DAT", model_base, k);
            // The chain stops at the first failure, and the models under their plain name are then
            // not written either.
            ok = SaveThroughTemporary(numbered, true) && SaveThroughTemporary(actor_file, true) &&
                 SaveThroughTemporary(numbered_models, false);
        }
    }
    ok = ok && SaveThroughTemporary(model_file, false);
    // Pruned actors go back before the moved objects leave: a moved object may itself have been
    // pruned, and it must be in the tree again when it is relinked.
    for (auto it = pruned.rbegin(); it != pruned.rend(); ++it) {
        BrActorAdd(it->parent, it->actor);
    }
    for (br_actor* actor : moved) {
        BrActorRelink(gNon_track_actor, actor);
    }
    return ok ? 1 : 0;
}

// ---- dropping

// Line n (from 0) of a list file's first words; false when the list is
// shorter or the name would leave the folders the game loads from.
bool ListEntry(const char* list_name, int n, char* name, size_t size) {
    tFile_handle list = OpenDataFile(list_name, "rt");
    if (list == 0) {
        return false;
    }
    char line[kText_line_capacity];
    bool found = true;
    for (int i = 0; found && i <= n; i++) {
        // Entry 0 is the first line, so n + 1 lines are read. The loop ends early when the list
        // does.
        found = GetNextTextLine(list, line) != nullptr;
    }
    PackedFile_Close(list);
    if (!found) {
        return false;
    }
    // Cutting at '/' drops a trailing "//" remark and also any forward-slash path, which is why
    // only '\', ':' and ".." are tested below.
    line[std::strcspn(line, " \t,/")] = '\0';
    std::snprintf(name, size, "%s", line);
    return name[0] != '\0' && std::strpbrk(name, "\\:") == nullptr && std::strstr(name, "..") == nullptr;
}

// The face of the track under the player's car whose plane is nearest the
// camera: its normal and the camera's distance to it; false when none.
bool FindDropPlane(const br_actor* actor, br_vector3* normal, float* distance) {
    if (gSelf_car_spec == nullptr || gSelf_car_spec->car_master_actor == nullptr) {
        return false;
    }
    const br_vector3 camera = {{gCamera_to_world.m[3][0], gCamera_to_world.m[3][1], gCamera_to_world.m[3][2]}};
    tCollision_face faces[kPlacing_faces];
    int count = 0;
    // The box about the car starts small and doubles until some face is found, so that nearby
    // ground is preferred: 0.05, 0.1, 0.2 and so on up to 3276.8, in 17 tries.
    float half = 0.05f;
    for (int i = 0; count == 0 && i <= kPlacing_doublings; i++, half *= 2.0f) {
        tFace_query query{};
        query.matrix = &gSelf_car_spec->car_master_actor->t.t.mat;
        query.box.min = br_vector3{{-half, -half, -half}};
        query.box.max = br_vector3{{half, half, half}};
        count = FindFacesInBox(&query, faces, kPlacing_faces, nullptr);
    }
    if (count == 0) {
        return false;
    }
    // A non-car object's lowest point ends just above the plane.
    float lift = 0.0f;
    if (IsNonCarName(NameOf(actor)) && actor->model != nullptr && actor->model->bounds.min.v[1] < kDrop_clearance) {
        // The lift shortens the distance later subtracted from the camera. With a lowest point of
        // -0.5 it is -0.501: a camera 2 above flat ground gets 1.499, the origin lands at 0.501
        // and the lowest point at 0.001.
        lift = actor->model->bounds.min.v[1] - kDrop_clearance;
    }
    int best = -1;
    for (int i = 0; i < count; i++) {
        float d = BrVector3Dot(&faces[i].normal, &camera) - faces[i].d + lift;
        // The size of the distance decides, so a plane with the camera behind it counts as well;
        // the sign is kept for the placing. Testing best first keeps *distance from being read
        // before it is set.
        if (best < 0 || std::fabs(d) < std::fabs(*distance)) {
            best = i;
            *distance = d;
        }
    }
    *normal = faces[best].normal;
    return true;
}

// Up along the face normal, looking across it.
void TurnToGround(br_matrix34* m, const br_vector3& up) {
    // The reference must not be nearly parallel to up, or the cross product would shrink to
    // nothing and could not be normalised. On flat ground, up (0, 1, 0) gives look (0, 0, 1) and
    // side (1, 0, 0), so nothing is turned. The translation row is left alone.
    br_vector3 reference = std::fabs(up.v[0]) > 0.9f ? br_vector3{{0.0f, 0.0f, 1.0f}} : br_vector3{{1.0f, 0.0f, 0.0f}};
    br_vector3 look;
    br_vector3 side;
    BrVector3Cross(&look, &reference, &up);
    BrVector3Normalise(&look, &look);
    BrVector3Cross(&side, &up, &look);
    const br_vector3 rows[3] = {side, up, look};
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            m->m[r][c] = rows[r].v[c];
        }
    }
}

// Frees the actor, so it must not be in the tree yet and the caller must not use it afterwards.
// The format takes one string.
void Refuse(br_actor* actor, const char* format, const char* name) {
    char text[kText_capacity];
    std::snprintf(text, sizeof text, format, name);
    Notice(text);
    if (actor != nullptr) {
        BrActorFree(actor);
    }
}

// A plain accessory gets a model of its own, named after it.
bool GiveOwnModel(br_actor* actor) {
    char head[5];
    NameHead(head, NameOf(actor));
    char name[32];
    // "TREE.ACT" with serial 5 becomes "@REE0005.ACT". The model below takes the first 8
    // characters and ".DAT", the match that OwnsModel looks for. The modulo keeps the serial at
    // four digits.
    std::snprintf(name, sizeof name, "@%.3s%04d.ACT", head + 1, NextSerial('@') % 10000);
    const br_model* shared = actor->model;
    br_model* model = BrModelAllocate(nullptr, shared->nvertices, shared->nfaces);
    if (model == nullptr) {
        return false;
    }
    // Copied so that baking moves no other actor drawing the shared model. The faces are copied as
    // they are and keep pointing at the same materials.
    std::memcpy(model->vertices, shared->vertices, sizeof(br_vertex) * shared->nvertices);
    std::memcpy(model->faces, shared->faces, sizeof(br_face) * shared->nfaces);
    char model_name[32];
    std::snprintf(model_name, sizeof model_name, "%.8s.DAT", name);
    model->identifier = BrResStrDup(model, model_name);
    // The vertices are rewritten by each bake, so the model has to stay open to later
    // BrModelUpdate calls.
    model->flags = shared->flags | BR_MODF_UPDATEABLE;
    BrModelUpdate(model, BR_MODU_ALL);
    BrModelAdd(model);
    // There is no bound check here: the caller must have made sure that the table has room.
    gAccessory_models[gNum_accessory_models++] = model;
    actor->model = model;
    Rename(actor, name);
    return true;
}

// '&' names, then a serial; a pick-up's as the track reads them: '&', the
// pick-up mark and the power-up's number in characters 2 and 3.
void RenumberObject(br_actor* actor, int powerup, int number) {
    char head[5];
    NameHead(head, NameOf(actor));
    head[0] = '&';
    if (powerup) {
        head[1] = static_cast<char>(kPickup_mark);
        // Entry 70 gives '7' and '0'; with serial 3, characters 2..7 then read "700003". The name
        // is 12 characters long, the length NextSerial asks of '&' names.
        head[2] = static_cast<char>('0' + number / 10 % 10);
        head[3] = static_cast<char>('0' + number % 10);
    }
    char name[32];
    std::snprintf(name, sizeof name, "%.4s%04d.ACT", head, NextSerial('&') % 10000);
    Rename(actor, name);
}

// The locked actor, or nothing, as the transform commands take it.
br_actor* TransformTarget() { return gLocked_actor; }

// Turns or scales an '@' actor about its pivot: the drop position when it
// was dropped last, else its model's centre.
template <typename Change>
void ChangeAboutPivot(br_actor* actor, Change change) {
    // A shared model must not be rewritten, so the change goes into the matrix alone and works
    // about the actor's own origin.
    if (gSpecial_volume_editing || !OwnsModel(actor)) {
        change(MatrixOf(actor));
        return;
    }
    br_model* model = actor->model;
    br_vector3 pivot;
    if (actor == gLast_dropped_actor) {
        pivot = gLast_drop_position;
    } else {
        for (int i = 0; i < 3; i++) {
            pivot.v[i] = (model->bounds.min.v[i] + model->bounds.max.v[i]) * 0.5f;
        }
    }
    // The pivot is brought to the origin, the change is baked in, and the pivot is added back.
    // Scaling by 2 about x = 10 takes a vertex at 12 to 2, then 4, then 14, while one at 10 stays.
    for (int i = 0; i < model->nvertices; i++) {
        for (int k = 0; k < 3; k++) {
            model->vertices[i].p.v[k] -= pivot.v[k];
        }
    }
    change(MatrixOf(actor));
    BakeActor(actor);
    for (int i = 0; i < model->nvertices; i++) {
        for (int k = 0; k < 3; k++) {
            model->vertices[i].p.v[k] += pivot.v[k];
        }
    }
    // The update inside BakeActor came before the pivot was added back, so the model's derived
    // data has to be made again.
    BrModelUpdate(model, BR_MODU_ALL);
}

void DisposeAccessoryModels(br_actor* actor) {
    int index = AccessoryModelIndex(actor->model);
    if (index >= 0) {
        br_model* model = gAccessory_models[index];
        // The last entry fills the gap, which keeps the table dense but changes its order: an
        // index held across this call may name another model.
        gAccessory_models[index] = gAccessory_models[--gNum_accessory_models];
        gAccessory_models[gNum_accessory_models] = nullptr;
        BrModelRemove(model);
        // Cleared before the model is freed, so the actor never points at freed memory.
        actor->model = nullptr;
        BrModelFree(model);
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        DisposeAccessoryModels(child);
    }
}

// An actor counts as being under itself, so DeleteAccessory has to rule out the root separately.
bool IsUnder(const br_actor* actor, const br_actor* root) {
    for (const br_actor* a = actor; a != nullptr; a = a->parent) {
        if (a == root) {
            return true;
        }
    }
    return false;
}

}  // namespace

int SaveAccessories() { return SaveAccessoriesAs(gTrack_spec.accessory_actor_file, gTrack_spec.accessory_model_file); }

void SaveAccessoriesWithMessage() {
    // Shown before the save, so that a failure notice from the save comes after it.
    Notice("Saving Additional Stuff");
    SaveAccessories();
}

void AutosaveEdits() {
    gAccessories_edited = 1;
    if (gSpecial_volume_editing) {
        UpdateLockedSpecialVolume();
        SaveSpecialVolumes();
    } else {
        char actor_file[kPath_capacity];
        char model_file[kPath_capacity];
        AutosaveName(actor_file, sizeof actor_file, gTrack_spec.accessory_actor_file);
        AutosaveName(model_file, sizeof model_file, gTrack_spec.accessory_model_file);
        SaveAccessoriesAs(actor_file, model_file);
    }
    FlushPedFaceCaches();
}

void SaveEditsOnExit() {
    if (!gAccessories_edited || gTrack_accessories_actor == nullptr) {
        return;
    }
    AutosaveEdits();
    // AutosaveEdits sets the flag itself, so it can only be cleared afterwards.
    gAccessories_edited = 0;
}

void DropAccessory(int n, int powerup) {
    if (gTrack_accessories_actor == nullptr) {
        return;
    }
    // The held keys add up: 3 with Shift and Ctrl is entry 53.
    n += (KeyIsDown(kKey_caps_lock) ? 80 : 0) + (KeyIsDown(kKey_ctrl) ? 40 : 0) + (KeyIsDown(kKey_alt) ? 20 : 0) +
         (KeyIsDown(kKey_shift) ? 10 : 0);
    const char* list = powerup ? "POWRSHIT.TXT" : "ACCESSRY.TXT";
    char chosen[kText_line_capacity];
    if (!ListEntry(list, n, chosen, sizeof chosen)) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s ENTRY %d", list, n);
        Refuse(nullptr, "CAN'T FIND %s", entry);
        return;
    }
    br_actor* actor = LoadActor(chosen);
    if (actor == nullptr) {
        Refuse(nullptr, "CAN'T FIND %s", chosen);
        return;
    }
    const char* name = NameOf(actor);
    // An '&' object may come without a model, but a plain accessory needs vertices for its own
    // copy.
    if (name[0] != '&' && (actor->model == nullptr || actor->model->nvertices == 0)) {
        Refuse(actor, "CAN'T SHIT %s BECAUSE MODEL MUST BE IN REG OR START WITH '-'", chosen);
        return;
    }
    if (name[0] != '&' && gNum_accessory_models >= kMax_accessory_models) {
        Refuse(actor, "CAN'T SHIT %s BECAUSE THE MODEL TABLE IS FULL", chosen);
        return;
    }
    if (std::strlen(name) > 3 && std::strlen(chosen) > 3) {
        // The file's first three characters replace those of the actor's name in place, so a name
        // "&00X.ACT" from file "&12X.ACT" becomes "&12X.ACT". Both lengths were tested, so the
        // copy stays inside both strings.
        std::memcpy(actor->identifier, chosen, 3);
    }
    name = NameOf(actor);
    if (IsNonCarName(name)) {
        // "&07" gives 7. Both digits are needed, which keeps the index within 0..99.
        int spec = name[2] >= '0' && name[2] <= '9' ? (name[1] - '0') * 10 + (name[2] - '0') : -1;
        if (spec < 0 || gNon_car_spec_by_number[spec] == 0) {
            Refuse(actor, "CAN'T SHIT %s BECAUSE YOU DON'T HAVE A NONCAR.TXT FILE", chosen);
            return;
        }
    }
    br_vector3 normal;
    float distance = 0.0f;
    if (!FindDropPlane(actor, &normal, &distance)) {
        Refuse(actor, "CAN'T SHIT %s WITHOUT GROUND UNDER THE CAR", chosen);
        return;
    }
    br_matrix34* m = MatrixOf(actor);
    BrMatrix34Identity(m);
    // Caps Lock, besides adding 80 to the entry, keeps the actor upright instead of turning it to
    // the slope.
    if (!KeyIsDown(kKey_caps_lock)) {
        TurnToGround(m, normal);
    }
    for (int i = 0; i < 3; i++) {
        // Going back along the normal by the distance gives the foot of the perpendicular from the
        // camera to the plane, raised by any lift in the distance.
        m->m[3][i] = gCamera_to_world.m[3][i] - normal.v[i] * distance;
    }
    gLocked_actor = actor;
    gLast_dropped_actor = actor;
    gLast_drop_position = br_vector3{{m->m[3][0], m->m[3][1], m->m[3][2]}};
    if (powerup) {
        if (n >= kFirst_pickup_entry && n <= kLast_pickup_entry) {
            InitPowerupPickupActor(actor, 0);
        } else if (n >= kFirst_created_pickup && n <= kLast_created_pickup) {
            CreatePowerupPickup(actor);
        }
        RenumberObject(actor, 1, n);
    } else if (NameOf(actor)[0] != '&') {
        if (!GiveOwnModel(actor)) {
            // Both globals already point at the actor, so they are cleared before Refuse frees it.
            gLocked_actor = gLast_dropped_actor = nullptr;
            Refuse(actor, "CAN'T SHIT %s BECAUSE ITS MODEL CAN'T BE COPIED", chosen);
            return;
        }
    } else {
        RenumberObject(actor, 0, n);
    }
    // Added only once it has its final name, and before the save, which then includes it and bakes
    // a plain accessory's placement into its vertices.
    BrActorAdd(gTrack_accessories_actor, actor);
    AutosaveEdits();
    char text[kText_capacity];
    if (powerup) {
        std::snprintf(text, sizeof text, "SHAT OUT A %.200s", GetPowerupName(n));
    } else {
        std::snprintf(text, sizeof text, "Shat out %.200s", NameOf(actor));
    }
    Notice(text);
}

void LockOntoNearestAccessory() {
    // While another car is viewed, the command only brings the view back; a second call locks.
    if (gViewed_car != gSelf_car_spec) {
        ViewCarOfActor(nullptr);
        return;
    }
    if (gTrack_accessories_actor == nullptr) {
        return;
    }
    const br_vector3 camera = {{gCamera_to_world.m[3][0], gCamera_to_world.m[3][1], gCamera_to_world.m[3][2]}};
    br_actor* nearest = nullptr;
    float best = 0.0f;
    auto consider = [&](br_actor* actor, const br_vector3& at) {
        float d = 0.0f;
        for (int i = 0; i < 3; i++) {
            d += (at.v[i] - camera.v[i]) * (at.v[i] - camera.v[i]);
        }
        if (nearest == nullptr || d < best) {
            nearest = actor;
            best = d;
        }
    };
    for (br_actor* child = gTrack_accessories_actor->children; child != nullptr; child = child->next) {
        br_vector3 at = {{MatrixOf(child)->m[3][0], MatrixOf(child)->m[3][1], MatrixOf(child)->m[3][2]}};
        if (child->model != nullptr) {
            for (int i = 0; i < 3; i++) {
                // A baked accessory has an identity matrix, so its translation alone would put it
                // at the origin. The centre of its model's box tells where it really stands.
                at.v[i] += (child->model->bounds.min.v[i] + child->model->bounds.max.v[i]) * 0.5f;
            }
        }
        consider(child, at);
    }
    for (int i = 0; i < gNum_active_non_cars; i++) {
        tNon_car_spec* object = gActive_non_car_list[i];
        if (object != nullptr && object->car_ID == kNo_vehicle_id && object->car_master_actor != nullptr &&
            object->body != nullptr) {
            // Objects under simulation are judged by the centre of their collision body. Squared
            // distances are enough for comparing, and on a tie the first one considered stays.
            consider(object->car_master_actor, object->body->world_centre);
        }
    }
    if (nearest == nullptr) {
        return;
    }
    gLocked_actor = nearest;
    char text[kText_capacity];
    std::snprintf(text, sizeof text, "Locked onto %.200s", NameOf(nearest));
    Notice(text);
    if (IsNonCarName(NameOf(nearest))) {
        ViewCarOfActor(nearest);
        if (!gCar_flying) {
            ToggleFlying();
        }
    }
}

void DeleteAccessory() {
    br_actor* actor = gLocked_actor;
    if (actor == nullptr) {
        return;
    }
    // An active object's actor belongs to its record: only accessories go.
    if (gTrack_accessories_actor == nullptr || !IsUnder(actor, gTrack_accessories_actor) ||
        actor == gTrack_accessories_actor) {
        Notice("Only accessories can be murdered");
        return;
    }
    char text[kText_capacity];
    // The text is made while the actor still exists, since its name is freed with it.
    std::snprintf(text, sizeof text, "Murdered %.200s", NameOf(actor));
    Notice(text);
    DisposeAccessoryModels(actor);
    KillGroovesOnActor(actor);
    // Tested while the parent links are intact: the actor dropped last may be a child of the one
    // deleted and would be freed with it.
    if (gLast_dropped_actor != nullptr && IsUnder(gLast_dropped_actor, actor)) {
        gLast_dropped_actor = nullptr;
    }
    BrActorRemove(actor);
    BrActorFree(actor);
    // Must come before the autosave, which bakes whatever gLocked_actor points at.
    gLocked_actor = nullptr;
    AutosaveEdits();
}

void StraightenLocked() {
    br_actor* actor = TransformTarget();
    if (actor == nullptr) {
        return;
    }
    br_matrix34* m = MatrixOf(actor);
    br_vector3 place = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
    BrMatrix34Identity(m);
    for (int i = 0; i < 3; i++) {
        m->m[3][i] = place.v[i];
    }
    AutosaveEdits();
}

void RotateLocked(int angle) {
    br_actor* actor = TransformTarget();
    if (actor == nullptr) {
        return;
    }
    // The pre-rotation acts before the matrix, so the turn is about the actor's own axes. The cast
    // wraps to 16 bits: -182 becomes 65354, the same turn backwards.
    ChangeAboutPivot(actor, [angle](br_matrix34* m) {
        br_angle a = static_cast<br_angle>(angle);
        if (gRotate_mode == eRotate_x) {
            BrMatrix34PreRotateX(m, a);
        } else if (gRotate_mode == eRotate_y) {
            BrMatrix34PreRotateY(m, a);
        } else {
            BrMatrix34PreRotateZ(m, a);
        }
    });
    AutosaveEdits();
}

void CycleRotateMode() {
    gRotate_mode = (gRotate_mode + 1) % 3;
    static const char* const kTexts[] = {"Rotate mode: X", "Rotate mode: Y", "Rotate mode: Z"};
    Notice(kTexts[gRotate_mode]);
}

void ScaleLocked(float factor) {
    br_actor* actor = TransformTarget();
    if (actor == nullptr) {
        return;
    }
    ChangeAboutPivot(actor, [factor](br_matrix34* m) {
        float s[3] = {1.0f, 1.0f, 1.0f};
        for (int i = 0; i < 3; i++) {
            // The axis modes follow eScale_x in order, so in eScale_y only i = 1 matches and the
            // factors are 1, factor, 1.
            if (gScale_mode == eScale_all || gScale_mode == eScale_x + i) {
                s[i] = factor;
            }
        }
        BrMatrix34PreScale(m, s[0], s[1], s[2]);
    });
    AutosaveEdits();
}

void CycleScaleMode() {
    gScale_mode = (gScale_mode + 1) % 4;
    static const char* const kTexts[] = {"Scale mode: ALL", "Scale mode: X", "Scale mode: Y", "Scale mode: Z"};
    Notice(kTexts[gScale_mode]);
}

void MoveLocked(int axis, float step) {
    br_actor* actor = TransformTarget();
    if (actor == nullptr || axis < 0 || axis > 2) {
        return;
    }
    // The step goes into the translation row, so it runs along the parent's axes however the actor
    // is turned.
    MatrixOf(actor)->m[3][axis] += step;
    AutosaveEdits();
}

// Only forgets the pointers and frees nothing, as the actors belong to the track's tree. The drop
// position may stay, since it is read only for the actor dropped last.
void ResetAccessoryEditorForRace() {
    gLocked_actor = nullptr;
    gLast_dropped_actor = nullptr;
}

void ResetAccessoryEditorForTests() {
    ResetAccessoryEditorForRace();
    gRotate_mode = eRotate_x;
    gScale_mode = eScale_all;
    gLast_drop_position = br_vector3{{0.0f, 0.0f, 0.0f}};
    gAccessories_edited = 0;
}
