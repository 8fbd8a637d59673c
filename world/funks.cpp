// Funks each frame: texture motion, lighting swings and animations; and
// switching funks off, stopping and freeing them.
#include "world/funks.h"
#include "world/flic_pixelmaps.h"

#include <cmath>
#include <cstring>

#include "cars/car.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "platform/actor_utilities.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "race/race_events.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/funks_internal.h"

// Walks the funk array once a frame and changes each running funk's material: texture transform
// first, then lighting, then its animation. Values come from ModeValue, fed by a single clock
// reading or by a slot that other code writes into a period inside the record. Changes reach the
// renderer through BrMaterialUpdate, while camera and mirror pictures are passed to the race
// through add_screen_camera. ReleaseFunk is the common way out: it unbinds the slots before it
// frees what the record holds, and leaves the record in the array, marked free. The view point,
// camera matrix and range must be set before ProcessFunks for distance funks to be judged
// properly.
float gFunk_yon_squared = 0.0f;
br_vector3 gFunk_view_point;

namespace {

// BRender angles divide a turn into 65536 steps, so one degree is 65536 / 360 of them.
const float kDegrees_to_angle = 182.04444f;

bool ReplayPaused() { return gAction_replay_playing && IsReplayPaused(); }

// In these modes the value comes from the period's own field, not from the clock. That is why such
// funks still follow their slots in a paused replay and survive StopFunksOfOwner.
bool SlotDriven(int mode) { return mode == kSpeed_controlled || mode == kSpeed_absolute; }

// The part of a period below one turn, counted the other way: controlled
// and absolute spins turn one way as their value grows.
float ReducedSpinPeriod(float p) {
    // 0.25 gives 0.75 and 1.25 gives the same; a whole number gives 1, which wraps to angle 0 as a
    // full turn. Negative input keeps its fraction with the sign dropped: -0.25 gives 0.25.
    if (p > 0.0f) {
        return 1.0f - (p - std::floor(p));
    }
    return -p - std::floor(-p);
}

// One corner is enough if it passes three tests: within range of the view point, on a face whose
// front is towards the camera, and ahead of the camera. Range is measured from gFunk_view_point
// but the other two from the camera, so the two positions must not be swapped.
bool DistanceFunkInView(const tFunk_spec* funk) {
    const br_vector3 camera = {{gCamera_to_world.m[3][0], gCamera_to_world.m[3][1], gCamera_to_world.m[3][2]}};
    const br_vector3 z_axis = {{gCamera_to_world.m[2][0], gCamera_to_world.m[2][1], gCamera_to_world.m[2][2]}};
    for (int f = 0; f < funk->face_count; f++) {
        const tFunk_face* face = &funk->faces[f];
        for (const br_vector3& corner : face->corners) {
            br_vector3 from_car, from_camera;
            BrVector3Sub(&from_car, &corner, &gFunk_view_point);
            if (BrVector3LengthSquared(&from_car) > gFunk_yon_squared) {
                continue;
            }
            BrVector3Sub(&from_camera, &corner, &camera);
            // A BRender camera looks along its negative z axis, so a negative product with z_axis
            // means the corner lies ahead. A negative product with the normal means the camera is
            // on the front side of the face.
            if (BrVector3Dot(&from_camera, &face->normal) < 0.0f && BrVector3Dot(&from_camera, &z_axis) < 0.0f) {
                return true;
            }
        }
    }
    return false;
}

// The last lap test uses >=, so a last lap funk goes on running if the lap count passes the total.
// A distance funk without recorded faces has nothing to measure and runs at any distance.
bool FunkRunsNow(const tFunk_spec* funk) {
    switch (funk->timing) {
    case kFunk_last_lap: return gLap >= gTotal_laps;
    case kFunk_other_laps: return gLap < gTotal_laps;
    case kFunk_distance: return funk->face_count == 0 || DistanceFunkInView(funk);
    default: return true;
    }
}

// Spin, rock and throb rebuild the whole matrix, starting with a translation that brings the
// centre to the origin. Slither and roll write just the translation row, so a scale or rotation
// already in the material stays.
void MoveTexture(tFunk_spec* funk, uint32_t t) {
    int mode = funk->texture_speed_mode;
    br_matrix23* m = &funk->material->map_transform;
    switch (funk->texture_motion) {
    case kFunk_spin: {
        // Works on a copy, because the slot's value in the record must stay as it was written.
        tPeriod q = funk->periods[0];
        if (SlotDriven(mode)) {
            q.value = ReducedSpinPeriod(q.value);
        }
        BrMatrix23Translate(m, -0.5f, -0.5f);
        // The cast goes through a 64-bit integer because converting a negative or too large float
        // straight to a 16-bit angle is undefined. The integer step wraps instead, so 65536
        // becomes 0.
        BrMatrix23PostRotate(m, (br_angle)(int64_t)ModeValue(mode, &q, 65536.0f, t));
        BrMatrix23PostTranslate(m, 0.5f, 0.5f);
        break;
    }
    case kFunk_rock: {
        float degrees = ModeValue(mode, &funk->periods[0], funk->angle, t);
        // Adds enough whole turns to make the angle zero or more: -30 becomes 330, and -400 gains
        // 720 and becomes 320.
        if (degrees < 0.0f) {
            degrees += 360.0f * std::ceil(-degrees / 360.0f);
        }
        BrMatrix23Translate(m, -funk->centre[0], -funk->centre[1]);
        BrMatrix23PostRotate(m, (br_angle)(int64_t)(degrees * kDegrees_to_angle));
        BrMatrix23PostTranslate(m, funk->centre[0], funk->centre[1]);
        break;
    }
    case kFunk_throb:
        BrMatrix23Translate(m, -funk->centre[0], -funk->centre[1]);
        // The value is added to 1, so 0 leaves an axis unscaled and each axis can throb at its own
        // period.
        BrMatrix23PostScale(m, 1.0f + ModeValue(mode, &funk->periods[0], funk->amplitudes[0], t),
                            1.0f + ModeValue(mode, &funk->periods[1], funk->amplitudes[1], t));
        BrMatrix23PostTranslate(m, funk->centre[0], funk->centre[1]);
        break;
    case kFunk_slither:
        m->m[2][0] = ModeValue(mode, &funk->periods[0], funk->amplitudes[0], t);
        m->m[2][1] = ModeValue(mode, &funk->periods[1], funk->amplitudes[1], t);
        break;
    case kFunk_roll:
        m->m[2][0] = ModeValue(mode, &funk->periods[0], 1.0f, t);
        m->m[2][1] = ModeValue(mode, &funk->periods[1], 1.0f, t);
        break;
    // An unknown motion returns here, before the update, and leaves the material alone.
    default: return;
    }
    BrMaterialUpdate(funk->material, BR_MATU_MAP_TRANSFORM);
}

// The three terms share one period and so swing together. Each moves around its middle by its own
// swing: a middle of 0.3 and a swing of 0.2 run between 0.1 and 0.5.
void SwingLighting(tFunk_spec* funk, uint32_t t) {
    int mode = funk->lighting_speed_mode;
    br_material* material = funk->material;
    material->ka = funk->ambient_mid + ModeValue(mode, &funk->lighting_period, funk->ambient_swing, t);
    material->kd = funk->diffuse_mid + ModeValue(mode, &funk->lighting_period, funk->diffuse_swing, t);
    material->ks = funk->specular_mid + ModeValue(mode, &funk->lighting_period, funk->specular_swing, t);
    BrMaterialUpdate(material, BR_MATU_LIGHTING);
}

// Accurate timing works the frame out from the mode's value and can skip frames. Approximate
// timing steps one frame at most per call, once the period has passed, and drops any further time
// that went by.
void ShowFrame(tFunk_spec* funk, uint32_t t) {
    if (funk->frame_count <= 0) {
        return;
    }
    if (funk->frame_timing == kFunk_accurate) {
        int frame = (int)ModeValue(funk->frames_speed_mode, &funk->frames_period, (float)funk->frame_count, t);
        // Values outside the frames (a flash's negative half, a slot past 1) wrap.
        frame %= funk->frame_count;
        // In C++ the remainder keeps the sign of the dividend: with 3 frames, -1 stays -1 and
        // becomes frame 2 here.
        funk->current_frame = frame < 0 ? frame + funk->frame_count : frame;
    } else if ((float)t - funk->last_frame_time >= funk->frames_period.value) {
        funk->last_frame_time = (float)t;
        funk->current_frame = (funk->current_frame + 1) % funk->frame_count;
    }
    br_material* material = funk->material;
    // Gathers what really changed, so that the renderer is told once, or not at all when the same
    // frame stays up.
    br_uint16 changed = 0;
    br_pixelmap* map = funk->frame_maps[funk->current_frame];
    if (map != material->colour_map) {
        material->colour_map = map;
        changed |= BR_MATU_COLOURMAP;
    }
    const br_matrix23* cell = &funk->frame_cells[funk->current_frame];
    // The cell replaces the whole transform. ProcessFunks moves the texture before it animates, so
    // a funk with cells loses its texture motion to the cell.
    if (funk->has_cells && std::memcmp(cell, &material->map_transform, sizeof(br_matrix23)) != 0) {
        material->map_transform = *cell;
        changed |= BR_MATU_MAP_TRANSFORM;
    }
    if (changed != 0) {
        BrMaterialUpdate(material, changed);
    }
}

void PlayFlic(tFunk_spec* funk, uint32_t t) {
    br_pixelmap* map = funk->material->colour_map;
    if (funk->flic_data == nullptr || map == nullptr) {
        return;
    }
    float last = funk->last_frame_time;
    // When the clock has gone back, as it may in a replay, the step is mirrored and counted
    // forwards: last 1000 and t 900 give 1100, a step of 100.
    float now = (float)t < last ? 2.0f * last - (float)t : (float)t;
    float period = (float)funk->flic.frame_period;
    uint32_t frames;
    if (funk->frame_timing == kFunk_accurate) {
        // A last time of 0 means nothing has played yet, so a single frame is shown. The same
        // branch keeps a zero period out of the division.
        frames = last == 0.0f || period <= 0.0f ? 1u : (uint32_t)((now - last) / period);
    } else {
        frames = now - last >= period ? 1u : 0u;
    }
    // A long pause plays the flic once through, not more.
    uint32_t length = funk->flic.frame_count > 0 ? (uint32_t)funk->flic.frame_count : 1u;
    if (frames > length) {
        frames = length;
    }
    for (uint32_t i = 0; i < frames; i++) {
        // At its end the flic is started again from the same buffer into the same pixelmap, so it
        // loops. The buffer must therefore live as long as the funk.
        if (DoFlicFrame(&funk->flic)) {
            EndFlic(&funk->flic);
            StartFlic(funk->flic.file_name, -1, &funk->flic, funk->flic_data, funk->flic_data_size, map, 0, 0, 0);
        }
    }
    if (frames > 0) {
        BrMapUpdate(map, BR_MAPU_ALL);
        BrMaterialUpdate(funk->material, BR_MATU_COLOURMAP);
    }
    funk->last_frame_time = (float)t;
}

// The translation row of the actor's matrix relative to the root actor is its place in the world.
br_vector3 ActorWorldPosition(br_actor* actor) {
    br_matrix34 m;
    BrActorToActorMatrix34(&m, actor, gRoot_actor);
    return br_vector3{{m.m[3][0], m.m[3][1], m.m[3][2]}};
}

// Takes the camera nearest to the view point and hands it on with the material that is to show its
// picture. Without cameras nothing is chosen and the material is left as it is.
void ShowCameraPicture(tFunk_spec* funk) {
    br_actor* chosen = nullptr;
    float nearest = 2147483648.0f;
    for (int i = 0; i < funk->camera_count; i++) {
        br_vector3 p = ActorWorldPosition(funk->cameras[i]);
        br_vector3 d;
        BrVector3Sub(&d, &p, &gFunk_view_point);
        float d2 = BrVector3LengthSquared(&d);
        // A lone camera is taken whatever its distance; with several, the squared distance must be
        // below the starting limit.
        if (funk->camera_count == 1 || d2 < nearest) {
            nearest = d2;
            chosen = funk->cameras[i];
        }
    }
    if (chosen == nullptr) {
        return;
    }
    if (funk->tracking == 1) {
        br_vector3 position = ActorWorldPosition(chosen), look, up = {{0.0f, 1.0f, 0.0f}};
        BrVector3Sub(&look, &gFunk_view_point, &position);
        // A camera exactly at the view point has no direction to look in and keeps its old
        // orientation.
        if (BrVector3LengthSquared(&look) > 0.0f) {
            BrMatrix34LookUp(&chosen->t.t.mat, &look, &up, &position);
        }
    }
    gRace_events.add_screen_camera(chosen, funk->material);
}

void ShowMirrorPicture(tFunk_spec* funk) {
    if (funk->mirror_camera == nullptr) {
        return;
    }
    // BRender multiplies row vectors, so the view camera's matrix applies first and the reflection
    // after it. This has to be redone each frame because the view camera moves.
    BrMatrix34Mul(&funk->mirror_camera->t.t.mat, &gCamera_to_world, &funk->reflection);
    gRace_events.add_screen_camera(funk->mirror_camera, funk->material);
}

// A paused replay holds every animation except frames driven by a slot, whose value does not
// depend on the clock.
void Animate(tFunk_spec* funk, uint32_t t) {
    switch (funk->animation) {
    case kFunk_frames:
        if (!ReplayPaused() || SlotDriven(funk->frames_speed_mode)) {
            ShowFrame(funk, t);
        }
        break;
    case kFunk_flic:
        if (!ReplayPaused()) {
            PlayFlic(funk, t);
        }
        break;
    case kFunk_camera:
        if (!ReplayPaused()) {
            ShowCameraPicture(funk);
        }
        break;
    case kFunk_mirror:
        if (!ReplayPaused()) {
            ShowMirrorPicture(funk);
        }
        break;
    default: break;
    }
}

void FreeBits(tPeriod* p) {
    if (p->bits != nullptr) {
        MemFree(p->bits);
        p->bits = nullptr;
    }
}

// Detaches the actor from its parent before freeing it, since the parent's child list would
// otherwise still point at it. The caller's pointer is cleared, so a second call does nothing.
void FreeCamera(br_actor** camera) {
    if (*camera != nullptr) {
        if ((*camera)->parent != nullptr) {
            BrActorRemove(*camera);
        }
        BrActorFree(*camera);
        *camera = nullptr;
    }
}

// Everything a funk holds, and every slot that points into it.
void ReleaseFunk(tFunk_spec* funk) {
    // Slots hold addresses inside this record. Were they left bound, a later write to a slot would
    // land in whichever funk takes the record next.
    UnbindSlotsInside(funk, sizeof(tFunk_spec));
    funk->owner = kFunk_free;
    if (funk->faces != nullptr) {
        MemFree(funk->faces);
        funk->faces = nullptr;
    }
    funk->face_count = 0;
    FreeBits(&funk->periods[0]);
    FreeBits(&funk->periods[1]);
    FreeBits(&funk->lighting_period);
    FreeBits(&funk->frames_period);
    if (funk->animation == kFunk_flic && funk->flic_data != nullptr) {
        MemFree(funk->flic_data);
        funk->flic_data = nullptr;
        EndFlic(&funk->flic);
        // The flic's pixelmap goes with the funk, so the material must let go of it and the
        // renderer be told. The material itself and the maps of a frames funk are not freed here.
        br_pixelmap* map = funk->material != nullptr ? funk->material->colour_map : nullptr;
        if (map != nullptr) {
            FreeFlicPixelmap(map);
            funk->material->colour_map = nullptr;
            BrMaterialUpdate(funk->material, BR_MATU_COLOURMAP);
        }
    }
    for (int i = 0; i < funk->camera_count; i++) {
        FreeCamera(&funk->cameras[i]);
    }
    funk->camera_count = 0;
    FreeCamera(&funk->mirror_camera);
    // Cleared last, because the flic branch above still needs the old animation kind.
    funk->animation = -1;
}

}  // namespace

void MapMirrorVertices(tFunk_spec* funk, const br_matrix34* basis) {
    br_vector3 extent;
    // Written as negated comparisons so that a NaN extent is turned away too, before it is divided
    // by.
    BrVector3Sub(&extent, &funk->mirror_max, &funk->mirror_min);
    // Faces without extent across the texture keep their coordinates.
    if (!(extent.v[0] > 0.0f) || !(extent.v[2] > 0.0f) || gRoot_actor == nullptr) {
        return;
    }
    // The walker takes a plain function and one data pointer, so the lambda cannot capture and
    // gets its arguments through this struct.
    struct tMap {
        tFunk_spec* funk;
        const br_matrix34* basis;
        const br_vector3* extent;
    } map = {funk, basis, &extent};
    WalkActorTreeTransformedRev(
        gRoot_actor, nullptr,
        [](br_actor* actor, br_matrix34* to_world, void* data) -> int {
            auto* m = static_cast<tMap*>(data);
            br_model* model = actor->model;
            if (actor->type != BR_ACTOR_MODEL || model == nullptr || model->faces == nullptr ||
                model->vertices == nullptr) {
                return 0;
            }
            bool changed = false;
            for (int f = 0; f < model->nfaces; f++) {
                br_face* face = &model->faces[f];
                // A face without a material of its own is drawn with the actor's, so that one is
                // compared instead.
                if ((face->material != nullptr ? face->material : actor->material) != m->funk->material) {
                    continue;
                }
                for (br_uint16 v : face->vertices) {
                    if (v >= model->nvertices) {
                        continue;
                    }
                    br_vector3 world, q;
                    BrMatrix34ApplyP(&world, &model->vertices[v].p, to_world);
                    // ApplyV uses the rotation part alone. Of the result, x and z become the
                    // texture position and y is dropped. With a minimum of 2 and an extent of 4, 3
                    // maps to 0.25.
                    BrMatrix34ApplyV(&q, &world, m->basis);
                    model->vertices[v].map.v[0] = (q.v[0] - m->funk->mirror_min.v[0]) / m->extent->v[0];
                    model->vertices[v].map.v[1] = (q.v[2] - m->funk->mirror_min.v[2]) / m->extent->v[2];
                    changed = true;
                }
            }
            if (changed) {
                BrModelUpdate(model, BR_MODU_VERTEX_MAPPING);
            }
            return 0;
        },
        &map);
}

// All funks share one clock reading and so stay in step. Any flag, switched off or frozen, is
// enough to skip a funk. Lighting has no paused replay test, unlike motion and animation.
void ProcessFunks() {
    // Held off while flics play into textures, and switched on again after the loop. The loop must
    // not return early, or the changes would stay disabled.
    DisableFlicPaletteChanges();
    uint32_t t = GameClockMs();
    for (int i = 0; i < gFunk_count; i++) {
        tFunk_spec* funk = &gFunks[i];
        if (funk->owner == kFunk_free || funk->flags != 0 || funk->material == nullptr || !FunkRunsNow(funk)) {
            continue;
        }
        if (funk->texture_motion >= 0 && (!ReplayPaused() || SlotDriven(funk->texture_speed_mode))) {
            MoveTexture(funk, t);
        }
        if (funk->lighting_speed_mode >= 0) {
            SwingLighting(funk, t);
        }
        Animate(funk, t);
    }
    EnableFlicPaletteChanges();
}

// Freed records stay in the array, so the numbers of the other funks do not shift.
void DisposeFunks(int owner) {
    for (int i = 0; i < gFunk_count; i++) {
        if (gFunks[i].owner == owner) {
            ReleaseFunk(&gFunks[i]);
        }
    }
}

// A funk is kept whole if its texture or its lighting follows a slot, even when its other parts
// run on the clock.
void StopFunksOfOwner(int owner) {
    for (int i = 0; i < gFunk_count; i++) {
        tFunk_spec* funk = &gFunks[i];
        if (funk->owner != owner || SlotDriven(funk->texture_speed_mode) || SlotDriven(funk->lighting_speed_mode)) {
            continue;
        }
        if (funk->animation == kFunk_frames &&
            (funk->frames_speed_mode == kSpeed_controlled || funk->frames_speed_mode == kSpeed_texturebits)) {
            continue;
        }
        // Freed as well as stopped: the record is taken again by the next list.
        ReleaseFunk(funk);
    }
}

// Adds a margin of 2 percent and stores the square, so the range test needs no square root: 100
// becomes 102, stored as 10404.
void SetFunkYon(float far_distance) {
    float d = far_distance * 1.02f;
    gFunk_yon_squared = d * d;
}

// Numbers outside the array are ignored and not recorded. The flag has its own bit, so resuming
// does not thaw a frozen funk.
void SuspendFunk(int funk) {
    if (funk >= 0 && funk < gFunk_count) {
        gFunks[funk].flags |= kFunk_switched_off;
        PipeFunkChange(funk, 0);
    }
}

void ResumeFunk(int funk) {
    if (funk >= 0 && funk < gFunk_count) {
        gFunks[funk].flags &= ~(uint32_t)kFunk_switched_off;
        PipeFunkChange(funk, 1);
    }
}

void FreezeFunk(int funk) {
    if (funk >= 0 && funk < gFunk_count) {
        gFunks[funk].flags |= kFunk_frozen;
    }
}

void UnfreezeFunk(int funk) {
    if (funk >= 0 && funk < gFunk_count) {
        gFunks[funk].flags &= ~(uint32_t)kFunk_frozen;
    }
}

// Funks are released while the array still exists, because unbinding compares slots with addresses
// inside it. With the count at 0 every funk number is then out of range, and a second call finds
// nothing to do.
void ResetFunks() {
    for (int i = 0; i < gFunk_count; i++) {
        if (gFunks[i].owner != kFunk_free) {
            ReleaseFunk(&gFunks[i]);
        }
    }
    if (gFunks != nullptr) {
        MemFree(gFunks);
    }
    gFunks = nullptr;
    gFunk_count = 0;
}
