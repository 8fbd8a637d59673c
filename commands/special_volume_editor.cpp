// The special-volume editor: the display boxes, drops from the templates,
// the lock and deletion.
#include "commands/special_volume_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "cars/non_car_objects.h"
#include "commands/accessory_editor.h"
#include "commands/commands.h"
#include "game/game_data_files.h"
#include "game/headup.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "physics/non_car_spec.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/memory.h"
#include "world/special_volume.h"
#include "world/track.h"

int gSpecial_volume_editing = 0;
// Entry i belongs to gTrack_spec.special_volumes[i] and gDisplays[i]. Whatever moves one of the
// three must move the others, as DeleteSpecialVolume does.
br_actor* gSpecial_volume_actors[kMax_edited_volumes];

namespace {

// Six sides of four corners make 24 vertices. Six sides of two triangles, each present once facing
// out and once facing in, make 24 faces.
enum {
    kSide_pairs = 3,  // the x, y and z sides
    kCube_vertices = 24,
    kCube_faces = 24,
};

// A box's display: its actor, model and a copy of each material for each
// pair of sides (inside, outside).
struct tVolume_display {
    // The model and materials belong to this entry until FreeDisplay releases them; null means
    // there is none. Copying the struct copies only pointers, so one of the two copies has to be
    // cleared afterwards.
    br_model* model;
    br_material* inside[kSide_pairs];
    br_material* outside[kSide_pairs];
};
tVolume_display gDisplays[kMax_edited_volumes];

void Notice(const char* text) { ShowHeadupMessage(4, 0, kAccessory_message_ms, kAccessory_message_font, text); }

// The number of volumes that can have a display slot: a track of 130 gives 100. Loops bounded by
// it can't run past the arrays.
int VolumeCount() {
    int count = gTrack_spec.special_volume_count;
    return count < kMax_edited_volumes ? count : kMax_edited_volumes;
}

// The length of a matrix row, which is how far the transform stretches that axis: a row of (3, 0,
// 4) gives 5.
float AxisLength(const br_matrix34& m, int axis) {
    return std::sqrt(m.m[axis][0] * m.m[axis][0] + m.m[axis][1] * m.m[axis][1] + m.m[axis][2] * m.m[axis][2]);
}

// Each pair of sides shows its texture 6 times per unit along the two
// axes that span it (x and y, y and z, x and z).
void SetTextureScales(int index, const br_matrix34& m) {
    // Entry n holds the two axes other than n. The x sides, pair 0, span y and z: with axis
    // lengths of 2 and 0.5, u becomes 12 and v becomes 3.
    static const int kSpans[kSide_pairs][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (int pair = 0; pair < kSide_pairs; pair++) {
        float u = 6.0f * AxisLength(m, kSpans[pair][0]);
        float v = 6.0f * AxisLength(m, kSpans[pair][1]);
        for (br_material* material : {gDisplays[index].inside[pair], gDisplays[index].outside[pair]}) {
            // A slot without a display has null materials and is passed over.
            if (material != nullptr) {
                material->map_transform.m[0][0] = u;
                material->map_transform.m[1][1] = v;
                BrMaterialUpdate(material, BR_MATU_ALL);
            }
        }
    }
}

// The cube from -1 to +1: four corners a side, each side's two faces
// facing out, then the same faces turned in.
br_model* MakeCubeModel(const tVolume_display& display) {
    br_model* model = BrModelAllocate(nullptr, kCube_vertices, kCube_faces);
    if (model == nullptr) {
        return nullptr;
    }
    static const float kCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    int v = 0;
    int f = 0;
    for (int axis = 0; axis < 3; axis++) {
        // Taking the other two axes in cyclic order (for y they are z and x) keeps the same
        // handedness for all three, so one corner list serves every side.
        int a = (axis + 1) % 3;
        int b = (axis + 2) % 3;
        for (int sign = -1; sign <= 1; sign += 2) {
            int first = v;
            for (const auto& corner : kCorners) {
                br_vertex& vertex = model->vertices[v++];
                vertex.p.v[axis] = static_cast<float>(sign);
                vertex.p.v[a] = corner[0];
                // On the negative side the corners are mirrored along b. That reverses their
                // winding, so the same triangles face outward there too.
                vertex.p.v[b] = corner[1] * static_cast<float>(sign);
                // Corners at -1 and +1 become texture coordinates 0 and 1; SetTextureScales does
                // the repeating.
                vertex.map.v[0] = (corner[0] + 1.0f) * 0.5f;
                vertex.map.v[1] = (corner[1] + 1.0f) * 0.5f;
            }
            const br_uint16 out[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& tri : out) {
                br_face& outward = model->faces[f];
                // f counts the outward faces only, 0 to 11; each inward twin sits 12 places later.
                br_face& inward = model->faces[f + 12];
                for (int k = 0; k < 3; k++) {
                    outward.vertices[k] = static_cast<br_uint16>(first + tri[k]);
                }
                inward = outward;
                // Swapping two corners, (0, 1, 2) to (0, 2, 1), turns the triangle round so that
                // the box is also visible from inside.
                std::swap(inward.vertices[1], inward.vertices[2]);
                // The faces take their materials from the display here, so its materials must be
                // set before the model is made.
                outward.material = display.outside[axis];
                inward.material = display.inside[axis];
                f++;
            }
        }
    }
    model->flags |= BR_MODF_UPDATEABLE;
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

// Releases whatever the slot holds, which may be nothing or a half-built box.
void FreeDisplay(int index) {
    tVolume_display& display = gDisplays[index];
    if (gSpecial_volume_actors[index] != nullptr) {
        // The lock must not outlive the actor it points at.
        if (gLocked_actor == gSpecial_volume_actors[index]) {
            gLocked_actor = nullptr;
        }
        BrActorFree(gSpecial_volume_actors[index]);
        gSpecial_volume_actors[index] = nullptr;
    }
    if (display.model != nullptr) {
        BrModelFree(display.model);
    }
    for (int pair = 0; pair < kSide_pairs; pair++) {
        for (br_material* material : {display.inside[pair], display.outside[pair]}) {
            if (material != nullptr) {
                // Taken out of the registry before it is freed, so that no lookup can find a dead
                // material.
                BrMaterialRemove(material);
                BrMaterialFree(material);
            }
        }
    }
    // Clearing the slot makes a second call harmless.
    display = tVolume_display{};
}

// Makes the display of one volume in slot index, which must be empty. The volume itself is only
// read.
void BuildSpecialVolumeActor(tSpecial_volume* volume, int index) {
    br_material* inside = BrMaterialFind("SPECVOL.MAT");
    br_material* outside = BrMaterialFind("SPECVOL2.MAT");
    tVolume_display& display = gDisplays[index];
    // The boxes are seen through.
    for (int pair = 0; pair < kSide_pairs; pair++) {
        // Each box needs its own copies because SetTextureScales writes the box's size into them;
        // shared ones would take the scale of the last box updated.
        display.inside[pair] = CloneMaterial(inside, 0);
        // Without SPECVOL2.MAT the outside uses the inside's material.
        display.outside[pair] = CloneMaterial(outside != nullptr ? outside : inside, 0);
        SetMaterialBlendPercent(display.inside[pair], 50);
        SetMaterialBlendPercent(display.outside[pair], 50);
    }
    display.model = MakeCubeModel(display);
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    if (display.model == nullptr || actor == nullptr || gNon_track_actor == nullptr) {
        // The actor isn't in gSpecial_volume_actors yet, so FreeDisplay wouldn't find it and it is
        // freed here. The volume then stays on the track without a box and can't be locked onto.
        BrActorFree(actor);
        FreeDisplay(index);
        return;
    }
    actor->model = display.model;
    actor->t.type = BR_TRANSFORM_MATRIX34;
    // A copy: from here on the actor's matrix is the one being edited, and
    // UpdateLockedSpecialVolume brings it back to the volume.
    actor->t.t.mat = volume->matrix;
    BrActorAdd(gNon_track_actor, actor);
    gSpecial_volume_actors[index] = actor;
    SetTextureScales(index, volume->matrix);
}

int LockedIndex() {
    // The null test matters: empty slots are null as well, so with nothing locked the first of
    // them would match.
    for (int i = 0; gLocked_actor != nullptr && i < kMax_edited_volumes; i++) {
        if (gSpecial_volume_actors[i] == gLocked_actor) {
            return i;
        }
    }
    return -1;
}

// Bodies keep the volume they are in: after the array changed, each takes
// the same record in the new one (none when it went).
void RepointBodies(tSpecial_volume* old_array, int old_count, tSpecial_volume* new_array, int removed) {
    // Takes the pointer by reference and changes it in place. Pointers outside the old array, such
    // as one to the built-in volume, are left alone.
    auto repoint = [&](tSpecial_volume*& volume) {
        if (volume == nullptr || volume < old_array || volume >= old_array + old_count) {
            return;
        }
        int index = static_cast<int>(volume - old_array);
        if (index == removed) {
            volume = nullptr;
            return;
        }
        // With record 1 removed, a pointer to record 2 goes to the new record 1, and one to record
        // 0 keeps its index. A removed of -1 means that nothing went and all indexes stay.
        volume = &new_array[removed >= 0 && index > removed ? index - 1 : index];
    };
    auto repoint_body = [&](tCollision_object* body) {
        if (body != nullptr) {
            repoint(body->volume);
            repoint(body->surface_volume);
        }
    };
    for (tCollision_object* body = PRAXFirstActiveObject(); body != nullptr; body = PRAXNextActiveObject(body)) {
        repoint_body(body);
    }
    for (int i = 0; i < gNum_active_cars; i++) {
        if (gActive_car_list[i] != nullptr) {
            repoint_body(gActive_car_list[i]->body);
        }
    }
    for (int i = 0; i < gNum_active_non_cars; i++) {
        if (gActive_non_car_list[i] != nullptr) {
            repoint_body(gActive_non_car_list[i]->body);
        }
    }
    // The built-in volume is no part of the track's array. If the track's own default record was
    // the one removed, the built-in one takes over, so the pointer isn't left null.
    if (gDefault_special_volume != &gBuilt_in_special_volume) {
        repoint(gDefault_special_volume);
        if (gDefault_special_volume == nullptr) {
            gDefault_special_volume = &gBuilt_in_special_volume;
        }
    }
}

// Block n (1..) of SPECVOL.TXT; false when the file is missing or shorter.
bool ReadTemplate(int n, tSpecial_volume* volume) {
    tFile_handle file = OpenDataFile("SPECVOL.TXT", "rt");
    if (file == 0) {
        return false;
    }
    int count = 0;
    // The file starts with its number of blocks, and an n outside 1 to that number finds nothing.
    bool found = ReadLineCount(file, &count) && n >= 1 && n <= count;
    // The blocks are read in order up to the wanted one, each replacing the last: n = 3 parses
    // three and keeps the third. The volume is cleared each time so that nothing carries over.
    for (int i = 0; found && i < n; i++) {
        *volume = tSpecial_volume{};
        ReadSpecVolProps(file, volume, nullptr, 1);
    }
    PackedFile_Close(file);
    return found;
}

}  // namespace

void StartSpecialVolumeEditing() {
    if (gSpecial_volume_editing) {
        return;
    }
    // Checked before anything is changed, so a refusal leaves the editor off and the lock as it
    // was.
    if (BrMaterialFind("SPECVOL.MAT") == nullptr) {
        Notice("Can't edit special volumes without SPECVOL.MAT");
        return;
    }
    // The accessory editor's transform commands use the same lock, so one left on another actor is
    // dropped.
    gLocked_actor = nullptr;
    gSpecial_volume_editing = 1;
    for (int i = 0; i < VolumeCount(); i++) {
        if (gTrack_spec.special_volumes[i].kind == kSpec_vol_box) {
            BuildSpecialVolumeActor(&gTrack_spec.special_volumes[i], i);
        }
    }
}

void StopSpecialVolumeEditing() {
    gSpecial_volume_editing = 0;
    // Goes through all the slots, not just VolumeCount() of them; empty ones cost nothing.
    for (int i = 0; i < kMax_edited_volumes; i++) {
        FreeDisplay(i);
    }
}

void UpdateLockedSpecialVolume() {
    int index = LockedIndex();
    if (index < 0 || index >= gTrack_spec.special_volume_count) {
        return;
    }
    tSpecial_volume* volume = &gTrack_spec.special_volumes[index];
    // Kept for the case that the new matrix is refused.
    br_matrix34 kept = volume->matrix;
    volume->matrix = gLocked_actor->t.t.mat;
    // A flat box holds nothing: the last good matrix stays.
    if (!UpdateSpecVolMatrix(volume)) {
        volume->matrix = kept;
        // Run again with the old matrix, so that what is worked out from it, such as the bounds,
        // agrees with it. The actor goes back as well, or the box would show a shape the volume
        // doesn't have.
        UpdateSpecVolMatrix(volume);
        gLocked_actor->t.t.mat = kept;
    }
    // The texture scale depends on the axis lengths, which the transform may have changed.
    SetTextureScales(index, volume->matrix);
}

void DropSpecialVolume(int n) {
    if (!gSpecial_volume_editing || gSelf_car_spec == nullptr || gSelf_car_spec->car_master_actor == nullptr) {
        return;
    }
    tSpecial_volume dropped;
    // Comes before the limit check, so a missing template is passed over without a message even on
    // a full track.
    if (!ReadTemplate(n, &dropped)) {
        return;
    }
    int count = gTrack_spec.special_volume_count;
    if (count >= kMax_edited_volumes) {
        Notice("Can't shit more than 100 special volumes");
        return;
    }
    dropped.kind = kSpec_vol_box;
    // The box takes the car's whole matrix, its direction as well as its place.
    dropped.matrix = gSelf_car_spec->car_master_actor->t.t.mat;
    UpdateSpecVolMatrix(&dropped);
    tSpecial_volume* old_array = gTrack_spec.special_volumes;
    auto* grown = static_cast<tSpecial_volume*>(
        MemAllocate(static_cast<uint32_t>(sizeof(tSpecial_volume) * (count + 1)), kMem_special_volume));
    // With no volumes the old array may be null, which memcpy must not be given.
    if (count > 0) {
        std::memcpy(grown, old_array, sizeof(tSpecial_volume) * count);
    }
    grown[count] = dropped;
    // Needs the address range of the old array and has to run before MemFree, or bodies would keep
    // pointers into freed memory.
    RepointBodies(old_array, count, grown, -1);
    gTrack_spec.special_volumes = grown;
    gTrack_spec.special_volume_count = count + 1;
    MemFree(old_array);
    BuildSpecialVolumeActor(&grown[count], count);
    // Null if the box couldn't be built; the update below then finds no locked index and returns.
    gLocked_actor = gSpecial_volume_actors[count];
    UpdateLockedSpecialVolume();
    char text[80];
    std::snprintf(text, sizeof text, "Shat out special volume #%d (type %d)", count, n);
    Notice(text);
    gAccessories_edited = 1;
    SaveSpecialVolumes();
}

void LockOntoNearestSpecialVolume() {
    if (gSelf_car_spec == nullptr || gSelf_car_spec->car_master_actor == nullptr) {
        return;
    }
    const br_matrix34& car = gSelf_car_spec->car_master_actor->t.t.mat;
    int nearest = -1;
    float best = 0.0f;
    for (int i = 0; i < VolumeCount(); i++) {
        // Volumes that aren't boxes, and boxes whose display couldn't be built, can't be locked
        // onto.
        if (gSpecial_volume_actors[i] == nullptr) {
            continue;
        }
        const br_matrix34& m = gTrack_spec.special_volumes[i].matrix;
        float d = 0.0f;
        for (int k = 0; k < 3; k++) {
            // The squared distance between the box's centre and the car is enough to compare; no
            // root is needed. On a tie the lower index stays.
            d += (m.m[3][k] - car.m[3][k]) * (m.m[3][k] - car.m[3][k]);
        }
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (nearest < 0) {
        gLocked_actor = nullptr;
        Notice("No special volumes to lock onto");
        return;
    }
    gLocked_actor = gSpecial_volume_actors[nearest];
    char text[64];
    std::snprintf(text, sizeof text, "Locked onto Special Volume #%d", nearest);
    Notice(text);
}

void DeleteSpecialVolume() {
    int index = LockedIndex();
    int count = gTrack_spec.special_volume_count;
    if (index < 0 || index >= count) {
        return;
    }
    // Done while index still names this box, before the slots move; it also drops the lock.
    FreeDisplay(index);
    tSpecial_volume* volumes = gTrack_spec.special_volumes;
    tSpecial_volume* old_copy = volumes;
    // The same block: records after the removed one move down one place.
    RepointBodies(old_copy, count, volumes, index);
    // Deleting record 0 of 3 moves two records; deleting the last moves none.
    std::memmove(&volumes[index], &volumes[index + 1], sizeof(tSpecial_volume) * (count - index - 1));
    for (int i = index; i + 1 < kMax_edited_volumes; i++) {
        // The pointers move down with their records, so the remaining boxes needn't be rebuilt.
        gSpecial_volume_actors[i] = gSpecial_volume_actors[i + 1];
        gDisplays[i] = gDisplays[i + 1];
    }
    // After the shift the last two slots hold the same pointers. The last is cleared without
    // freeing, since the one before it now owns them.
    gSpecial_volume_actors[kMax_edited_volumes - 1] = nullptr;
    gDisplays[kMax_edited_volumes - 1] = tVolume_display{};
    // The block keeps its size and only the count drops; the next DropSpecialVolume allocates a
    // new one from the count.
    gTrack_spec.special_volume_count = count - 1;
    // A track of more than 100 shows its next box once one goes.
    if (count - 1 >= kMax_edited_volumes && volumes[kMax_edited_volumes - 1].kind == kSpec_vol_box) {
        BuildSpecialVolumeActor(&volumes[kMax_edited_volumes - 1], kMax_edited_volumes - 1);
    }
    Notice("There's been a special volumes MURDER!!");
    gLocked_actor = nullptr;
    gAccessories_edited = 1;
    SaveSpecialVolumes();
}
