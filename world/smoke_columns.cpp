// Smoke and flame columns: up to 10 lasting sources of smoke fixed to a
// vertex of a car's or an object's model, three flame sprites each while
// they burn; and the visual-effects frame step.
#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cars/car.h"
#include "cars/crush.h"
#include "kit/registry.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/pixelmap_loading.h"
#include "platform/random.h"
#include "platform/storage.h"
#include "platform/win32_main.h"
#include "race/race_events.h"
#include "race/race_options.h"
#include "race/race_view.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/effects_internal.h"
#include "world/sparks.h"
#include "world/special_volume.h"

using namespace effects;

// Runs a ring of smoke sources that follow a model vertex and feed puffs to CreatePuffOfSmoke.
// StartSmokeColumn claims a slot; each frame ProcessSmokeColumns counts down its life, finds its
// place again, steps its flames and emits smoke. Code that wants a column gone shortens its life
// and leaves the cleanup to EndColumn, which also writes the replay record. In a replay, the two
// FromReplay functions set the slots and only the flames are stepped here. InitFlames must come
// first, since it builds the flame actors that the slots keep and reuse.
tSmoke_column gSmoke_columns[kSmoke_column_count];
uint32_t gSmoke_column_mask = 0;
int gNext_smoke_column = 0;
br_pixelmap* gFlame_frames[kFlame_frame_count] = {};

namespace {

const uint32_t kEmit_delay_ms = 200;
const float kColumn_rise = 2.898550724637681f;  // 20 / 6.9
const float kFlame_speed_squared = 11.594202898550725f;

br_model* gLollipop_model = nullptr;
// One material for each sprite, because the sprites show different frames at the same time.
br_material* gFlame_materials[kSmoke_column_count][kFlame_sprites] = {};

bool InUse(int n) { return (gSmoke_column_mask & (1u << n)) != 0; }

// Level 0 is the burning one; higher levels give smoke without flames.
bool Burning(const tSmoke_column* c) { return c->smoke_level == 0; }

// The render style doubles as the visible flag, so a sprite already hidden is not recorded again.
// The replay id packs both indices: sprite 2 of column 3 is 50. Frame -1 records a hidden flame.
void HideFlames(int n, bool record) {
    tSmoke_column* c = &gSmoke_columns[n];
    for (int s = 0; s < kFlame_sprites; s++) {
        if (c->flame_sprites[s] != nullptr && c->flame_sprites[s]->render_style != BR_RSTYLE_NONE) {
            if (record) {
                AddPipedFlame(s + 16 * n, -1, 0.0f, 0.0f, 0.0f, 0.0f);
            }
            c->flame_sprites[s]->render_style = BR_RSTYLE_NONE;
        }
    }
}

// A record with life 0 marks the end of the column. The flame root is only taken out of the scene,
// not freed, as the slot will use it again.
void EndColumn(int n) {
    tSmoke_column* c = &gSmoke_columns[n];
    if (c->kind != 0 || c->car != nullptr) {
        AddPipedSmokeColumn(n, c, 0, c->smoke_level);
    }
    gSmoke_column_mask &= ~(1u << n);
    if (Burning(c)) {
        HideFlames(n, true);
        TakeOutOfScene(c->flame_root);
    }
}

bool InWater(const tCar_spec* car) {
    return car->body != nullptr && car->body->volume != nullptr && car->body->volume->gravity_multiplier < 1.0f;
}

// The column's place this frame; false when its vertex is gone.
bool UpdateColumnPosition(tSmoke_column* c) {
    br_actor* actor = c->actor;
    if (actor == nullptr) {
        return false;
    }
    br_vector3 local;
    const br_matrix34& m = actor->t.t.mat;
    if (c->kind == 1 && c->car != nullptr) {
        br_actor* model_actor = c->car->car_main_model_actor != nullptr ? c->car->car_main_model_actor : actor;
        const br_model* model = model_actor->model;
        const br_prepared_model* prepared = model != nullptr ? model->prepared : nullptr;
        // A vertex beyond the model (a split, a detail change) ends the column.
        if (prepared == nullptr || c->vertex < 0 || (br_uint32)c->vertex >= prepared->nvertices) {
            return false;
        }
        const br_matrix34& mm = model_actor->t.t.mat;
        local = Add(prepared->vertices[c->vertex].p, V3(mm.m[3][0], mm.m[3][1], mm.m[3][2]));
        // So does a vertex on the half a split car lost.
        if (IsPointBeyondSplitPlane(c->car, &local)) {
            return false;
        }
        // This is how far the car's up axis points upwards. Between -0.1 and 0.1 the car lies on
        // its side and the last state holds, so the smoke does not jump back and forth.
        if (m.m[1][1] > 0.1f) {
            c->above_ground = 1;
        } else if (m.m[1][1] < -0.1f) {
            c->above_ground = 0;
        }
        // From the cockpit the smoke is dropped below the driver's sight,
        // unless it rises well ahead of his head (cars face -z).
        if (gCockpit_on && c->car == gSelf_car_spec && gViewed_car == gSelf_car_spec &&
            !(local.v[2] < c->car->camera_positions[0].v[2] - 0.2f)) {
            local.v[1] -= 0.07f;
        }
        // On its roof the car smokes from its floor, now its highest side.
        if (!c->above_ground && c->car->body != nullptr) {
            local.v[1] = c->car->body->bounds.min.v[1];
        }
    } else {
        const br_model* model = actor->model;
        if (model == nullptr || c->vertex < 0 || c->vertex >= model->nvertices) {
            return false;
        }
        local = model->vertices[c->vertex].p;
    }
    c->position = PointFromFrame(local, m);
    c->position.v[1] -= 0.03f;
    return true;
}

// Steps each flame by one frame per call, whatever the frame time. A counter past the last frame
// hides the sprite, draws a new size and offset, and waits at a negative value: from -3 it stays
// hidden for two more calls and shows on the third.
void AnimateFlames(int n, uint32_t frame_time) {
    tSmoke_column* c = &gSmoke_columns[n];
    if (c->flame_root == nullptr || gCamera == nullptr) {
        return;
    }
    // The root faces the camera about y and stands at the column.
    const br_matrix34& cam = gCamera->t.t.mat;
    br_vector3 to_camera = Sub(V3(cam.m[3][0], cam.m[3][1], cam.m[3][2]), c->position);
    float angle = std::atan2(to_camera.v[0], to_camera.v[2]);
    // The rotation call rewrites the whole matrix, so the position is filled in after it.
    BrMatrix34RotateY(&c->flame_root->t.t.mat, BrRadianToAngle(angle));
    c->flame_root->t.t.mat.m[3][0] = c->position.v[0];
    c->flame_root->t.t.mat.m[3][1] = c->position.v[1];
    c->flame_root->t.t.mat.m[3][2] = c->position.v[2];
    for (int s = 0; s < kFlame_sprites; s++) {
        br_actor* sprite = c->flame_sprites[s];
        if (sprite == nullptr) {
            continue;
        }
        int32_t& frame = c->flame_frame[s];
        frame++;
        if (frame >= kFlame_frame_count) {
            AddPipedFlame(s + 16 * n, -1, 0.0f, 0.0f, 0.0f, 0.0f);
            sprite->render_style = BR_RSTYLE_NONE;
            frame = -RandomIntInRange(1, 5);
            float width = RandomFloatInRange(1.0f, 1.5f) * 0.003f;
            // A negative width mirrors the picture, so about half the flames are flipped.
            c->flame_width[s] = RandomIntInRange(0, 1) ? width : -width;
            c->flame_height[s] = RandomFloatInRange(0.5f, 1.0f) * 0.003f;
            c->flame_offset_x[s] = RandomFloatInRange(-0.03f, 0.03f);
            c->flame_offset_z[s] = RandomFloatInRange(-0.03f, 0.0f);
            continue;
        }
        if (frame == 0) {
            bool fast = c->body != nullptr && Dot(c->body->velocity, c->body->velocity) > kFlame_speed_squared;
            // No new flame starts on a fast body or with under 30 frames of life left, which is
            // 1200 ms at 40 ms a frame. It tries again five calls later, while flames already
            // showing run to their end.
            if (fast || c->life < 30 * frame_time) {
                frame = -5;
                continue;
            }
            sprite->render_style = BR_RSTYLE_FACES;
        }
        if (frame < 0 || frame > kFlame_frame_count - 1) {
            continue;
        }
        br_pixelmap* picture = gFlame_frames[frame];
        br_material* material = gFlame_materials[n][s];
        if (picture == nullptr || material == nullptr) {
            continue;
        }
        material->colour_map = picture;
        BrMaterialUpdate(material, BR_MATU_ALL);
        BrMatrix34Scale(&sprite->t.t.mat, picture->width * c->flame_width[s], picture->height * c->flame_height[s],
                        1.0f);
        sprite->t.t.mat.m[3][0] = c->flame_offset_x[s];
        sprite->t.t.mat.m[3][2] = c->flame_offset_z[s];
        AddPipedFlame(s + 16 * n, frame, c->flame_width[s], c->flame_height[s], c->flame_offset_x[s],
                      c->flame_offset_z[s]);
    }
}

void EmitColumnPuff(tSmoke_column* c) {
    // Bit 1 means the present phase goes on, with a one in four chance of ending at each puff.
    // From 0 the value goes to -1, the weak phase at 0.5; that ends as 1, which becomes 2, the
    // strong phase at 1.0; that ends as 0 again.
    if (c->flicker & 2) {
        if (RandomIntInRange(0, 3) == 0) {
            c->flicker &= 1;
        }
    } else {
        c->flicker = c->flicker > 0 ? 2 : -1;
    }
    float strength = c->flicker > 0 ? 1.0f : 0.5f;
    // The smoke thins over the last four seconds: 1000 ms left gives a quarter of the strength.
    if (c->life < 4000) {
        strength *= (float)c->life / 4000.0f;
    }
    float x = RandomFloatInRange(-0.03f, 0.03f);
    float z = RandomFloatInRange(-0.03f, 0.03f);
    br_vector3 p = Add(c->position, V3(x, Burning(c) ? 0.05f : 0.0f, z));
    br_vector3 v = V3(0.0f, kColumn_rise, 0.0f);
    // The puff starts with the velocity of the body at that point, including its spin, plus the
    // rise. Without a body it goes straight up.
    if (c->body != nullptr) {
        const br_matrix34& m = c->body->actor != nullptr ? c->body->actor->t.t.mat : c->body->matrix;
        br_vector3 offset = PointToFrame(p, m);
        br_vector3 spin = VectorFromFrame(Cross(c->body->angular_velocity, offset), m);
        v = Add(Add(spin, Scale(c->body->velocity, kPhysics_per_world)), v);
    }
    // Decay equals strength, so a puff lasts a second at most. Adding 16 keeps the level as colour
    // index and sets the square-shape bit.
    CreatePuffOfSmoke(&p, &v, strength, strength, c->smoke_level + 16);
}

void ProcessSmokeColumns(uint32_t frame_time) {
    if (gAction_replay_playing) {
        for (int n = 0; n < kSmoke_column_count; n++) {
            if (InUse(n) && Burning(&gSmoke_columns[n]) && GetReplayRate() != 0.0f) {
                AnimateFlames(n, frame_time);
            }
        }
        return;
    }
    int32_t kept = gPhysics_time_left;
    // CreatePuffOfSmoke copies this into the new puff as its first step. At 1 ms the puff is first
    // drawn close to its column instead of a frame's travel away. The real value is put back after
    // the loop.
    gPhysics_time_left = 1;
    for (int n = 0; n < kSmoke_column_count; n++) {
        if (!InUse(n)) {
            continue;
        }
        tSmoke_column* c = &gSmoke_columns[n];
        // Life is unsigned, so the test must come before the subtraction, which would otherwise
        // wrap to a huge value.
        if (c->life < frame_time) {
            EndColumn(n);
            continue;
        }
        c->life -= frame_time;
        if (!UpdateColumnPosition(c)) {
            // The slot stays in use for now; the next call with a nonzero frame time sees life 0
            // and ends it through EndColumn.
            c->life = 0;
            continue;
        }
        if (Burning(c)) {
            AnimateFlames(n, frame_time);
            if (c->kind == 1) {
                c->burn_timer -= (int32_t)frame_time;
                if (c->burn_timer <= 0) {
                    c->burn_timer += 2000;
                }
            }
        }
        if (c->emit_time + frame_time > kEmit_delay_ms) {
            EmitColumnPuff(c);
        } else {
            c->emit_time += frame_time;
        }
    }
    gPhysics_time_left = kept;
}

}  // namespace

void InitFlames() {
    gSmoke_column_mask = 0;
    gNext_smoke_column = 0;
    char kept_directory[sizeof(gCurrent_load_directory)];
    // The load directory is global, so it is switched for this one load and restored before a
    // failure can be reported.
    std::strcpy(kept_directory, gCurrent_load_directory);
    std::strcpy(gCurrent_load_directory, "COMMON");
    int count = LoadPixelmapsForScreenMode("FLAMES.PIX", gFlame_frames, kFlame_frame_count);
    std::strcpy(gCurrent_load_directory, kept_directory);
    if (count < kFlame_frame_count) {
        FatalError(79, "FLAMES.PIX");
    }
    // The folder lists its files in no set order: the frames follow their names.
    std::sort(gFlame_frames, gFlame_frames + kFlame_frame_count, [](const br_pixelmap* a, const br_pixelmap* b) {
        return a->identifier != nullptr && b->identifier != nullptr && strcasecmp(a->identifier, b->identifier) < 0;
    });
    BrMapAddMany(gFlame_frames, kFlame_frame_count);
    gLollipop_model = NewSpriteModel("Lollipop", kStanding_quad, false);
    for (int n = 0; n < kSmoke_column_count; n++) {
        tSmoke_column* c = &gSmoke_columns[n];
        c->flame_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        for (int s = 0; s < kFlame_sprites; s++) {
            br_actor* sprite = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
            br_material* material = BrMaterialAllocate("flame");
            sprite->model = gLollipop_model;
            material->flags =
                (material->flags & ~(br_uint32)BR_MATF_LIGHT) | BR_MATF_ALWAYS_VISIBLE | BR_MATF_COLOUR_KEY;
            material->colour_map = gFlame_frames[0];
            BrMaterialAdd(material);
            sprite->material = material;
            sprite->render_style = BR_RSTYLE_NONE;
            gFlame_materials[n][s] = material;
            c->flame_sprites[s] = BrActorAdd(c->flame_root, sprite);
            // A value meant to lie past the last frame, so that the first step hides the sprite
            // and gives it a random size and delay.
            c->flame_frame[s] = 100;
        }
    }
}

// Works from users to what they use: actors, then materials, then the model and pixelmaps. Freeing
// a root also frees the sprites under it, so their pointers are only cleared. Pointers are nulled
// as they go, so a second call finds nothing to free.
void DisposeFlames() {
    for (int n = 0; n < kSmoke_column_count; n++) {
        tSmoke_column* c = &gSmoke_columns[n];
        if (c->flame_root != nullptr) {
            TakeOutOfScene(c->flame_root);
            BrActorFree(c->flame_root);
            c->flame_root = nullptr;
        }
        for (int s = 0; s < kFlame_sprites; s++) {
            c->flame_sprites[s] = nullptr;
            if (gFlame_materials[n][s] != nullptr) {
                BrMaterialRemove(gFlame_materials[n][s]);
                BrMaterialFree(gFlame_materials[n][s]);
                gFlame_materials[n][s] = nullptr;
            }
        }
    }
    gSmoke_column_mask = 0;
    if (gLollipop_model != nullptr) {
        BrModelRemove(gLollipop_model);
        BrModelFree(gLollipop_model);
        gLollipop_model = nullptr;
    }
    for (br_pixelmap*& frame : gFlame_frames) {
        if (frame != nullptr) {
            BrMapRemove(frame);
            BrPixelmapFree(frame);
            frame = nullptr;
        }
    }
}

// Takes the next slot in the ring even if it is live. The old column's end is recorded first,
// while the slot still holds its data. A missing body is taken from the car, and a negative life
// becomes 0.
void StartSmokeColumn(int kind, br_actor* actor, tCar_spec* car, tCollision_object* body, int smoke_level, int vertex,
                      int life_ms) {
    if (!gSmoke_on) {
        return;
    }
    int n = gNext_smoke_column;
    tSmoke_column* c = &gSmoke_columns[n];
    bool was_burning = InUse(n) && Burning(c);
    if (InUse(n)) {
        AddPipedSmokeColumn(n, c, 0, c->smoke_level);
        if (was_burning) {
            HideFlames(n, true);
        }
    }
    if (smoke_level == 0) {
        // If the old column was burning, its root is already in the scene and must not be added a
        // second time.
        if (!was_burning && c->flame_root != nullptr && gNon_track_actor != nullptr) {
            TakeOutOfScene(c->flame_root);
            BrActorAdd(gNon_track_actor, c->flame_root);
        }
    } else if (was_burning) {
        TakeOutOfScene(c->flame_root);
    }
    c->kind = kind;
    c->actor = actor;
    c->car = car;
    c->body = body != nullptr ? body : (car != nullptr ? car->body : nullptr);
    c->emit_time = 0;
    c->life = life_ms < 0 ? 0u : (uint32_t)life_ms;
    c->smoke_level = smoke_level;
    c->vertex = vertex;
    c->burn_timer = 1000;
    c->above_ground = 1;
    c->flicker = 0;
    for (int s = 0; s < kFlame_sprites; s++) {
        c->flame_frame[s] = 100;
    }
    AddPipedSmokeColumn(n, c, (int)c->life, smoke_level);
    gSmoke_column_mask |= 1u << n;
    gNext_smoke_column = n == kSmoke_column_count - 1 ? 0 : n + 1;
    // Gives the column a position at once, so it can be drawn before the next ProcessSmokeColumns.
    // A failure is ignored here, as that call tests again.
    UpdateColumnPosition(c);
}

// The vertex argument is a slot in the car's smoke_points, not a model vertex. A car in a volume
// with gravity below 1 gets no smoke.
void StartCarSmokeColumn(tCar_spec* car, int smoke_level, int vertex, int life_ms) {
    if (car == nullptr || InWater(car) || vertex < 0 || vertex >= kZorevu_unit_count) {
        return;
    }
    StartSmokeColumn(1, car->car_master_actor, car, nullptr, smoke_level, car->smoke_points[vertex], life_ms);
}

// Lower levels are more severe. If the car has a column at level 1, a request for 2 changes
// nothing; if it has one at 2, a request for 1 cuts that to two seconds and starts a new one.
// Drivers below eDriver_net_human get level 1 instead of flames.
void StartCarZorevuSmoke(tCar_spec* car, int vertex_slot, int smoke_level) {
    if (car == nullptr || vertex_slot < 0 || vertex_slot >= kZorevu_unit_count) {
        return;
    }
    if (smoke_level == 0 && car->driver < eDriver_net_human) {
        smoke_level = 1;
    }
    for (int n = 0; n < kSmoke_column_count; n++) {
        tSmoke_column* c = &gSmoke_columns[n];
        if (InUse(n) && c->car == car && c->life != 0) {
            if (c->smoke_level <= smoke_level) {
                return;
            }
            c->life = 2000;
        }
    }
    StartCarSmokeColumn(car, smoke_level, vertex_slot, 10000000);
}

namespace {
// Shortens life and never extends it. Since EmitColumnPuff weakens the smoke below 4000 ms, a
// doused column fades out rather than stopping dead.
void DouseWhere(bool (*match)(const tSmoke_column*, const void*), const void* what) {
    for (int n = 0; n < kSmoke_column_count; n++) {
        if (InUse(n) && match(&gSmoke_columns[n], what) && gSmoke_columns[n].life > 2000) {
            gSmoke_columns[n].life = 2000;
        }
    }
}
}  // namespace

void DouseSmokeColumns(tCar_spec* car) {
    DouseWhere([](const tSmoke_column* c, const void* w) { return c->car == w; }, car);
}

void DouseObjectSmokeColumns(tCollision_object* body) {
    DouseWhere([](const tSmoke_column* c, const void* w) { return c->body == w; }, body);
}

// A column that is fading or has life 0 still counts until EndColumn clears its bit.
int IsCarSmoking(const tCar_spec* car) {
    for (int n = 0; n < kSmoke_column_count; n++) {
        if (InUse(n) && gSmoke_columns[n].car == car) {
            return 1;
        }
    }
    return 0;
}

// Sets only the life, so that ProcessSmokeColumns ends the column through EndColumn, with its
// flames hidden and its end recorded.
void RemoveCarSmokeColumns(tCar_spec* car) {
    for (int n = 0; n < kSmoke_column_count; n++) {
        if (InUse(n) && gSmoke_columns[n].car == car) {
            gSmoke_columns[n].life = 0;
        }
    }
}

void DetachSmokeColumnsFrom(br_actor* actor) {
    for (int n = 0; n < kSmoke_column_count; n++) {
        if (InUse(n) && gSmoke_columns[n].actor == actor) {
            gSmoke_columns[n].life = 0;
        }
    }
}

// Also clears the car and actor pointers, so the columns no longer reach them while they wait to
// be ended. If this car was being watched, the view returns to the player's own.
void KillCarSmokeColumns(tCar_spec* car) {
    for (int n = 0; n < kSmoke_column_count; n++) {
        tSmoke_column* c = &gSmoke_columns[n];
        if (InUse(n) && c->car == car) {
            c->car = nullptr;
            c->actor = nullptr;
            c->life = 0;
        }
    }
    ReleaseCarSparks(car);
    if (gViewed_car == car && car != gSelf_car_spec) {
        gViewed_car = gSelf_car_spec;
        gRace_events.update_camera(gSelf_car_spec, 200);
    }
}

void SetSmokeColumnFromReplay(int n, const tSmoke_column* record, int life, int smoke_level) {
    // A record naming a slot outside the pool is ignored.
    if (n < 0 || n >= kSmoke_column_count || record == nullptr) {
        return;
    }
    tSmoke_column* c = &gSmoke_columns[n];
    bool was_burning = InUse(n) && Burning(c);
    // Flips the slot, so the same record starts a column that is off and ends one that is on. The
    // old burning state is read above, before the flip and the new level change it.
    gSmoke_column_mask ^= 1u << n;
    c->kind = record->kind;
    c->car = record->car;
    c->body = record->body;
    c->actor = record->actor;
    c->life = life < 0 ? 0u : (uint32_t)life;
    c->smoke_level = smoke_level;
    for (int s = 0; s < kFlame_sprites; s++) {
        c->flame_frame[s] = 100;
    }
    bool burning = InUse(n) && Burning(c);
    if (burning && !was_burning && c->flame_root != nullptr && gNon_track_actor != nullptr) {
        BrActorAdd(gNon_track_actor, c->flame_root);
    } else if (!burning && was_burning) {
        // Hidden without recording, since this change itself comes from the replay.
        HideFlames(n, false);
        TakeOutOfScene(c->flame_root);
    }
}

void SetFlameFromReplay(int id, int frame, float width, float height, float offset_x, float offset_z) {
    int n = id / 16, s = id % 16;
    // A record naming a column or sprite outside the pool is ignored.
    if (id < 0 || n >= kSmoke_column_count || s >= kFlame_sprites) {
        return;
    }
    tSmoke_column* c = &gSmoke_columns[n];
    c->flame_frame[s] = frame;
    c->flame_width[s] = width;
    c->flame_height[s] = height;
    c->flame_offset_x[s] = offset_x;
    c->flame_offset_z[s] = offset_z;
}

int gFlash_tick = 0;
uint32_t gFlash_tick_time = 0;

void ProcessVisualEffects(uint32_t frame_time) {
    if (gAfe_mode) {
        const uint32_t now = GameClockMs();
        // The tick is 1 for a single call each time kFlash_tick_ms has passed, and 0 in between.
        // Unsigned subtraction keeps the interval right when the clock wraps.
        if (now - gFlash_tick_time < kFlash_tick_ms) {
            gFlash_tick = 0;
        } else {
            gFlash_tick = 1;
            gFlash_tick_time = now;
        }
    }
    ProcessSmokeColumns(frame_time);
    ProcessSplashes(frame_time);
    MoveShrapnel(frame_time);
}
