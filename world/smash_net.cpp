// Smashes over the network (contents 33 and 34: smashes redone from their
// impact, thrown non-car pieces; the host's history for late joiners) and
// the action replay's smash events played either way.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cars/car.h"
#include "cars/non_car_objects.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/material.h"
#include "kit/model.h"
#include "network/network.h"
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "platform/actor_utilities.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/vectors.h"
#include "race/race_events.h"
#include "world/effects.h"
#include "world/smash.h"
#include "world/smash_internal.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

using namespace vector_ops;

// Number of records in use at the front of gStored_smashes; it goes back to 0 whenever that block
// is freed or replaced.
int gStored_smash_count = 0;

namespace {

// Limits for the host's history, for smashes waiting for their time, and for the faces examined
// around one impact point.
enum { kMax_stored_smashes = 1000, kMax_waiting_smashes = 50, kMax_net_smash_faces = 20 };

// The host's history as raw message contents, packed one after another in the order they were
// stored.
uint8_t* gStored_smashes = nullptr;  // kMem_stored_smash
// Whole contents of smashes that arrived before their stamp was due. A slot means something only
// while its gWaiting_used flag is set.
uint8_t gWaiting_smashes[kMax_waiting_smashes][kNet_smash_contents_size];
bool gWaiting_used[kMax_waiting_smashes];
// Nonzero while ApplyNetSmash redoes a smash from the host's history; other code reads it through
// SmashWorldStateApplying.
int gApplying_world_state = 0;

// Copies bytes instead of casting the pointer, so the offset needs no alignment. The value goes
// out in the machine's own byte order.
template <typename T>
void Put(uint8_t* out, int offset, T value) {
    std::memcpy(out + offset, &value, sizeof(T));
}
template <typename T>
T Get(const uint8_t* in, int offset) {
    T value;
    std::memcpy(&value, in + offset, sizeof(T));
    return value;
}

// Writes 12 bytes. A null vector is sent as zeros, so the fields behind it keep their offsets.
void PutVector(uint8_t* out, int offset, const br_vector3* v) {
    for (int k = 0; k < 3; k++) Put<float>(out, offset + 4 * k, v != nullptr ? v->v[k] : 0.0f);
}
br_vector3 GetVector(const uint8_t* in, int offset) {
    return {{Get<float>(in, offset), Get<float>(in, offset + 4), Get<float>(in, offset + 8)}};
}

// Checks the floats from one offset up to, but not including, another. The range 12 to 52 covers
// ten floats: force, point, impact vector and direction.
bool FiniteFloats(const uint8_t* in, int from, int to) {
    for (int offset = from; offset < to; offset += 4) {
        if (!std::isfinite(Get<float>(in, offset))) return false;
    }
    return true;
}

// The length is checked twice, as received and as written in the first byte, and before any field
// is read. The pointer and size tests come first, so a null or short message is not read at all.
bool HasHeader(const uint8_t* contents, int size, int type, int expected) {
    return contents != nullptr && size == expected && contents[0] == expected && contents[1] == type;
}

// Does nothing unless this machine is the host. When the history is full the oldest records stay
// and later ones are not added.
void StoreSmash(const uint8_t* contents) {
    if (gNet_mode == eNet_mode_host && gStored_smashes != nullptr && gStored_smash_count < kMax_stored_smashes) {
        std::memcpy(gStored_smashes + gStored_smash_count * kNet_smash_contents_size, contents,
                    kNet_smash_contents_size);
        gStored_smash_count++;
    }
}

// The point lies within 0.5 of the face's plane and, moved onto it and seen
// along the normal's largest axis, inside its triangle.
bool FindSmashFace(const tCollision_face* face, const br_vector3& point) {
    float distance = Dot(face->normal, point) - face->d;
    // Written as a negated <= so that a distance that is not a number is refused too.
    if (!(std::fabs(distance) <= 0.5f)) return false;
    br_vector3 p = Sub(point, Scale(face->normal, distance));
    // Leaving out the axis where the normal is largest keeps the flattened triangle from shrinking
    // to a line. A floor with normal (0, 1, 0) gives axis 1, so u is 2 and v is 0, and the test
    // runs in z and x.
    int axis = 0;
    for (int a = 1; a < 3; a++) {
        if (std::fabs(face->normal.v[a]) > std::fabs(face->normal.v[axis])) axis = a;
    }
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    // The point is inside when the cross products of the three edges share one sign. Either
    // winding will do, and a product of 0, a point in line with an edge, rules nothing out.
    float sign = 0.0f;
    for (int k = 0; k < 3; k++) {
        const br_vector3& a = face->vertices[k];
        const br_vector3& b = face->vertices[(k + 1) % 3];
        float cross = (b.v[u] - a.v[u]) * (p.v[v] - a.v[v]) - (b.v[v] - a.v[v]) * (p.v[u] - a.v[u]);
        if (cross != 0.0f) {
            if (sign != 0.0f && (cross > 0.0f) != (sign > 0.0f)) return false;
            sign = cross;
        }
    }
    return true;
}

// The car of a received smash's player, or null.
tCar_spec* SenderCar(const uint8_t* contents) {
    int player = Get<int32_t>(contents, 8);
    // The number comes from the network, so it is held against both the player count and the size
    // of the array before it is used as an index.
    if (player < 0 || player >= gNet_player_count || player >= kNet_player_capacity) {
        return nullptr;
    }
    return gNet_players[player].car;
}

// Redoes a received smash on this machine's own track. The message holds a point and no face, so
// the faces around the point are collected and the first one that contains it is smashed. If the
// sender has no car or no face fits, nothing happens.
void ApplyNetSmash(const uint8_t* contents) {
    tCar_spec* car = SenderCar(contents);
    if (car == nullptr) {
        return;
    }
    tCollision_object* body = car->body;
    float force = Get<float>(contents, 12);
    br_vector3 point = GetVector(contents, 16);
    br_vector3 impact = GetVector(contents, 28);
    br_vector3 direction = GetVector(contents, 40);
    uint32_t flags = Get<uint32_t>(contents, 52);
    br_matrix34 identity;
    BrMatrix34Identity(&identity);
    tFace_query query{};
    query.matrix = &identity;
    // A box of 0.1 a side around the point: a coordinate of 2.0 is searched from 1.95 to 2.05.
    query.box.min = {{point.v[0] - 0.05f, point.v[1] - 0.05f, point.v[2] - 0.05f}};
    query.box.max = {{point.v[0] + 0.05f, point.v[1] + 0.05f, point.v[2] + 0.05f}};
    TransformFacesToBox(&query);
    tCollision_face faces[kMax_net_smash_faces];
    int count = FindFacesInBox(&query, faces, kMax_net_smash_faces, nullptr);
    for (int i = 0; i < count; i++) {
        if (!FindSmashFace(&faces[i], point)) continue;
        // Bit 0 of the flags marks a smash from the history, bit 1 is passed on as the contact
        // flag. The pending smashes are processed before the mark is taken down, so what this
        // impact queues runs under it as well.
        gApplying_world_state = (flags & 1) != 0;
        DoSmashOnImpact(body, &faces[i], force, &point, &impact, &direction, (flags >> 1) & 1, 1);
        ProcessPendingSmashes(0);
        gApplying_world_state = 0;
        return;
    }
}

}  // namespace

// Puts the smash state back to empty for a new start. Debris and decal actors are taken out of the
// scene but not freed, so their pools can be used again. The host also gets a fresh block for its
// history.
void ResetSmashState() {
    for (tDebris_piece& piece : gDebris_pieces) {
        // An actor that hangs nowhere can't be removed from a parent, hence the second test.
        if (piece.actor != nullptr && piece.actor->parent != nullptr) BrActorRemove(piece.actor);
        piece.end_time = 0;
    }
    for (tDecal_actor& decal : gDecal_actors) {
        if (decal.actor != nullptr && decal.actor->parent != nullptr) BrActorRemove(decal.actor);
        decal.in_use = 0;
        decal.parent = nullptr;
    }
    // Clearing the flags is enough: contents in an unused slot are not read.
    std::memset(gWaiting_used, 0, sizeof(gWaiting_used));
    gSmash_powerup_count = 0;
    gPending_smash_count = 0;
    gSmash_contact_flag = 0;
    gStored_smash_count = 0;
    gSmash_piece_group = 0;
    ResetSmashTimesClock();
    ResetPendingEffects();
    // The old block goes before a new one is allocated, so repeated resets don't pile up memory.
    FreeSmashBlock(gStored_smashes);
    if (gNet_mode == eNet_mode_host) {
        gStored_smashes = static_cast<uint8_t*>(
            MemAllocate((uint32_t)kMax_stored_smashes * (uint32_t)kNet_smash_contents_size, kMem_stored_smash));
    }
}

void DisposeStoredSmashes() {
    FreeSmashBlock(gStored_smashes);
    gStored_smash_count = 0;
}

// Lays out the 56 bytes: size and type in the first two, stamp at 4, player at 8, force at 12,
// three vectors at 16, 28 and 40, flags at 52. NetReceiveSmash and ApplyNetSmash read by the same
// offsets, so a change here must be made there too.
void BuildSmashContents(uint8_t* out, uint32_t stamp, int player, float force, const br_vector3* point,
                        const br_vector3* impact_vector, const br_vector3* direction, uint32_t flags) {
    // Bytes 2 and 3 are written by nothing else; the memset keeps stray memory out of the message.
    std::memset(out, 0, kNet_smash_contents_size);
    out[0] = kNet_smash_contents_size;
    out[1] = kNet_smash_contents_type;
    Put<uint32_t>(out, 4, stamp);
    Put<int32_t>(out, 8, player);
    Put<float>(out, 12, force);
    PutVector(out, 16, point);
    PutVector(out, 28, impact_vector);
    PutVector(out, 40, direction);
    Put<uint32_t>(out, 52, flags);
}

// Announces a smash made on this machine to the other players and, on the host, adds it to the
// history.
void NetSendSmash(tCollision_object* body, tCollision_face* face, float force, const br_vector3* point,
                  const br_vector3* impact_vector, const br_vector3* direction, int contact_kind) {
    if (gNet_mode == eNet_mode_none) {
        return;
    }
    tCar_spec* car = CarOfBody(body);
    if (car != nullptr && car->driver > 5 && car->driver != eDriver_local_human) {
        return;  // another player's car: its own machine sends
    }
    // Receivers look for the face by the point, so the point is moved onto the face's plane first.
    // With normal (0, 1, 0), d of 2 and a point at height 2.3, the distance is 0.3 and height 2.0
    // is sent.
    br_vector3 on_face = *point;
    if (face != nullptr) {
        on_face = Sub(*point, Scale(face->normal, Dot(face->normal, *point) - face->d));
    }
    int player = -1;
    if (car != nullptr) {
        tNet_player* record = NetPlayerFromCar(car);
        // The player number is the record's position in gNet_players; -1 stands for no player.
        player = record != nullptr ? (int)(record - gNet_players) : -1;
    }
    uint8_t contents[kNet_smash_contents_size];
    // The stamp lies 40 ahead, which gives the message time to arrive: sent at 1000, it is due at
    // 1040. Receivers hold it until then.
    BuildSmashContents(contents, NetGetStamp() + 40, player, force, &on_face, impact_vector, direction,
                       contact_kind == 1 ? 2u : 0u);
    tNet_message* message = NetBuildGuaranteedMessage(kNet_smash_contents_type, 0);
    if (message != nullptr) {
        std::memcpy(NetMessageContents(message), contents, kNet_smash_contents_size);
        NetGuaranteeToEverybody(message, nullptr);
    }
    // Outside the test for a message, so the history gets the smash even when no message could be
    // built.
    StoreSmash(contents);
}

// Sends the stored smashes to one player in the order they happened, so that player's track ends
// up in the same state.
void NetSendSmashStates(int player_id) {
    for (int i = 0; gStored_smashes != nullptr && i < gStored_smash_count; i++) {
        uint8_t contents[kNet_smash_contents_size];
        std::memcpy(contents, gStored_smashes + i * kNet_smash_contents_size, kNet_smash_contents_size);
        // Bit 0 is set in the copy alone; the history keeps the flags as they came.
        Put<uint32_t>(contents, 52, Get<uint32_t>(contents, 52) | 1u);
        if (tNet_contents* out = NetGetToPlayerContents(kNet_smash_contents_type, 0, player_id)) {
            std::memcpy(out, contents, kNet_smash_contents_size);
        }
    }
}

// Takes in a smash from another machine. A bad length, a number that is not finite or a sender
// without a car drops it before it is stored, so it can't be handed on to late joiners.
void NetReceiveSmash(const uint8_t* contents, int size) {
    if (!HasHeader(contents, size, kNet_smash_contents_type, kNet_smash_contents_size) ||
        !FiniteFloats(contents, 12, 52) || SenderCar(contents) == nullptr) {
        return;
    }
    uint32_t stamp = Get<uint32_t>(contents, 4);
    uint32_t now = NetGetStamp();
    // Applied at once when it is due, and also when the local stamp is 0; a smash that is still
    // ahead of the clock goes into a waiting slot.
    if (now == 0 || now >= stamp) {
        StoreSmash(contents);
        ApplyNetSmash(contents);
        return;
    }
    for (int i = 0; i < kMax_waiting_smashes; i++) {
        if (!gWaiting_used[i]) {
            std::memcpy(gWaiting_smashes[i], contents, kNet_smash_contents_size);
            gWaiting_used[i] = true;
            // Stored on arrival and not when applied, so ApplyDueNetSmashes must not store it a
            // second time.
            StoreSmash(contents);
            return;
        }
    }
}

// Applies the waiting smashes whose stamp has been reached. It goes by slot, so smashes that fall
// due in the same call run in slot order and not by stamp.
void ApplyDueNetSmashes() {
    uint32_t now = NetGetStamp();
    for (int i = 0; i < kMax_waiting_smashes; i++) {
        if (gWaiting_used[i] && now >= Get<uint32_t>(gWaiting_smashes[i], 4)) {
            gWaiting_used[i] = false;
            ApplyNetSmash(gWaiting_smashes[i]);
        }
    }
}

int SmashWorldStateApplying() { return gApplying_world_state; }

// Describes one thrown piece in 100 bytes. The seed travels along so that the receiver's random
// draws start from the sender's value.
void BuildSmashPiecesContents(uint8_t* out, uint32_t seed, int piece, const char* kind, const br_matrix34* matrix,
                              const br_vector3* velocity, const br_vector3* spin, int smoke_chance, int smoke_count,
                              const int* smoke_range) {
    std::memset(out, 0, kNet_smash_pieces_size);
    out[0] = kNet_smash_pieces_size;
    out[1] = kNet_smash_pieces_contents_type;
    Put<uint32_t>(out, 4, seed);
    Put<uint16_t>(out, 8, (uint16_t)piece);
    out[10] = (uint8_t)kind[0];
    out[11] = (uint8_t)kind[1];
    for (int r = 0; r < 4; r++) {
        // Twelve floats, row by row, from offset 12 to 60. Row 3, column 1 lands at 12 + 4 * 10 =
        // 52.
        for (int c = 0; c < 3; c++) Put<float>(out, 12 + 4 * (3 * r + c), matrix->m[r][c]);
    }
    PutVector(out, 60, velocity);
    PutVector(out, 72, spin);
    Put<int32_t>(out, 84, smoke_chance);
    Put<int32_t>(out, 88, smoke_count);
    Put<int32_t>(out, 92, smoke_range[0]);
    Put<int32_t>(out, 96, smoke_range[1]);
}

// Builds a piece thrown on another machine: finds a source actor of the same kind, clones it,
// enters it in the track's list under the sender's number and sets it moving.
void NetReceiveSmashPieces(const uint8_t* contents, int size) {
    if (!HasHeader(contents, size, kNet_smash_pieces_contents_type, kNet_smash_pieces_size) ||
        !FiniteFloats(contents, 12, 84)) {
        return;
    }
    int piece = Get<uint16_t>(contents, 8);
    // The number has to fit the list and the four digits of the name, and its slot must be empty,
    // so a message that arrives twice makes one piece.
    if (gTrack_spec.non_car_actors == nullptr || piece >= gNon_car_list_capacity || piece > 9999 ||
        (piece < gTrack_spec.non_car_count && gTrack_spec.non_car_actors[piece] != nullptr)) {
        return;
    }
    br_actor* source = nullptr;
    for (int i = 0; i < gShrapnel_non_car_count && source == nullptr; i++) {
        br_actor* a = gShrapnel_non_cars[i];
        // The kind is held in characters 1 and 2 of the identifier. The length is tested first, so
        // neither is read past the end of a short name.
        if (a != nullptr && a->identifier != nullptr && std::strlen(a->identifier) >= 5 &&
            a->identifier[1] == (char)contents[10] && a->identifier[2] == (char)contents[11]) {
            source = a;
        }
    }
    if (source == nullptr) {
        return;
    }
    br_actor* clone = CloneActorTreeFromRecord(source);
    if (clone == nullptr) {
        return;
    }
    char name[24];
    // The first four characters of the source's name, then the number in four digits: "ABCD" and 7
    // would give "ABCD0007.ACT".
    std::snprintf(name, sizeof(name), "%.4s%04d.ACT", source->identifier, piece);
    if (clone->identifier != nullptr && BrResIsBlock(clone->identifier)) BrResFree(clone->identifier);
    clone->identifier = BrResStrDup(clone, name);
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 3; c++) clone->t.t.mat.m[r][c] = Get<float>(contents, 12 + 4 * (3 * r + c));
    }
    // A number beyond the end leaves a gap, which has to read as empty. With a count of 2 and
    // piece 5, slots 2 to 4 become null and the count ends up at 6.
    for (int i = gTrack_spec.non_car_count; i < piece; i++) gTrack_spec.non_car_actors[i] = nullptr;
    gTrack_spec.non_car_actors[piece] = clone;
    if (gNon_track_actor != nullptr) BrActorAdd(gNon_track_actor, clone);
    tNon_car_spec* object = ActivateNonCarObject(clone);
    if (object == nullptr || object->body == nullptr) {
        // Undoes the entry before the clone is freed, so the list holds no dangling pointer. The
        // count has not been raised yet and needs no undoing.
        gTrack_spec.non_car_actors[piece] = nullptr;
        BrActorFree(clone);
        return;
    }
    if (piece >= gTrack_spec.non_car_count) gTrack_spec.non_car_count = piece + 1;
    // Set after the activation, which creates the body. Clearing at_rest lets the piece move from
    // the start.
    object->body->velocity = GetVector(contents, 60);
    object->body->angular_velocity = GetVector(contents, 72);
    object->body->at_rest = 0;
    // Seeded right before the draws, so the same message gives the same smoke on each machine that
    // receives it.
    SeedRandom(Get<uint32_t>(contents, 4));
    int chance = Get<int32_t>(contents, 84);
    int count = Get<int32_t>(contents, 88);
    int low = Get<int32_t>(contents, 92), high = Get<int32_t>(contents, 96);
    // The draw gives 0 to 99, so a chance of 50 succeeds for 0 to 49, half the cases.
    if (chance > 0 && RandomIntInRange(0, 99) < chance) {
        for (int s = 0; s < count && s < kSmoke_column_count; s++) {
            StartSmokeColumn(2, clone, nullptr, object->body, low < high ? RandomIntInRange(low, high) : low, 0,
                             10000000);
        }
    }
}

// ---- replay events

void ReplaySmashActorState(br_actor* actor, br_model* old_model, br_model* new_model, int direction) {
    if (actor == nullptr) {
        return;
    }
    // Without a new model the event is one of hiding: forwards the actor vanishes, backwards its
    // faces are drawn again.
    if (new_model != nullptr) {
        actor->model = direction > 0 ? new_model : old_model;
    } else {
        actor->render_style = direction > 0 ? BR_RSTYLE_NONE : BR_RSTYLE_FACES;
    }
}

void ReplaySmashFaces(br_model* model, int count, const uint16_t* faces, br_material* material, int direction) {
    if (model == nullptr || count <= 0) {
        return;
    }
    // Forwards takes the faces off the end of the array, where the backwards branch puts them, so
    // the two undo each other.
    if (direction > 0) {
        model->nfaces = (br_uint16)(model->nfaces > count ? model->nfaces - count : 0);
    } else {
        if (model->nfaces + count > model->face_room) {
            return;  // the faces went from an array that keeps its room; more cannot be ours
        }
        for (int i = 0; i < count; i++) {
            // Each face takes four words of the record: three corners and the smoothing. Face 1
            // starts at faces[4]. The rest of the face is zeroed, as the slot may hold old data.
            br_face* face = &model->faces[model->nfaces + i];
            std::memset(static_cast<void*>(face), 0, sizeof(*face));
            std::memcpy(face->vertices, &faces[4 * i], sizeof(uint16_t) * 3);
            face->smoothing = faces[4 * i + 3];
            face->material = material;
        }
        model->nfaces = (br_uint16)(model->nfaces + count);
    }
    // The face count has changed either way, and BRender draws from data it prepares out of the
    // faces.
    BrModelUpdate(model, BR_MODU_ALL);
}

void ReplaySmashActorReattach(int slot, int direction) {
    if (direction > 0) {
        ReattachSmashActor(slot);
    } else {
        DetachSmashActor(slot);
    }
}

void ReplaySmashMaterial(br_material* material, tCar_spec* car, br_pixelmap* old_map, br_pixelmap* new_map,
                         int direction) {
    // Sets the map without piping it, so playing the replay adds no new events to it.
    if (material != nullptr) {
        SetSmashMaterialMap(car, material, direction > 0 ? new_map : old_map);
        gRace_events.refresh_in_car_view();
    }
}
