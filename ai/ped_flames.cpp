// Fireballs that set pedestrians alight, the zap ray's beams and the
// limbs rendered in a frame.
#include <cmath>
#include <cstring>

#include "ai/ai.h"
#include "ai/ped_effects.h"
#include "ai/pedestrians.h"
#include "cars/car.h"
#include "kit/kit.h"
#include "kit/render.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "race/race_state.h"
#include "replay/pipe_search.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/sparks.h"

// Drives fireballs that chase a pedestrian until a flame enters its box, and draws jagged beams
// from a car to a pedestrian. ProcessPedFlames steers each owned set, shows its trail through
// ShowFlame and hands a hit to CatchFire. The set points at its owner, while the owner's
// process->burn names the set as -(index + 1), so both sides must be released together. In a
// replay the positions come through SetPedFlameSetFromReplay instead. MakePedFlames must build the
// actors before ResetPedFlamesAndBeams can put them in the scene.
tPed_flame_set gPed_flame_sets[kPed_flame_sets];
tPed_beam gPed_beams[kPed_beams];
int gPed_limb_count = 0;
br_actor* gPed_limbs[kPed_limb_list];

namespace {

enum { kCatch_sound = 3702, kBurn_ms = 15000, kBurn_smoke_ms = 25000 };
const float kFlame_sizes[kPed_flames] = {0.275f, 0.225f, 0.2f, 0.175f, 0.15f, 0.075f, 0.05f};
// Six of the eight entries are move 2, so an even draw picks it three times in four.
const int kPanic_moves[8] = {2, 2, 2, 2, 2, 2, 3, 4};

br_model* gFlame_models[kPed_flames];
br_material* gFlame_materials[kPed_flames];
// Replay: the flames the replay showed this step.
bool gReplay_shown[kPed_flame_sets][kPed_flames];

float Dot(const br_vector3& a, const br_vector3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }

// The translation row is where a flame's place is kept: ProcessPedFlames reads the leading flame's
// place back from it on the next frame.
br_vector3 FlamePosition(const br_actor* flame) {
    const br_matrix34& m = flame->t.t.mat;
    return {{m.m[3][0], m.m[3][1], m.m[3][2]}};
}

void PlaceFlame(br_actor* flame, const br_vector3& at) {
    for (int a = 0; a < 3; a++) {
        flame->t.t.mat.m[3][a] = at.v[a];
    }
}

void HideSet(tPed_flame_set* set) {
    for (br_actor* flame : set->flames) {
        if (flame != nullptr) {
            flame->render_style = BR_RSTYLE_NONE;
        }
    }
}

// Ends a set without setting its owner alight. The owner's burn is cleared only if it still names
// this set: set 2 is stored as -3. A positive burn, the time at which a fire ends, is left alone.
void FreeSet(tPed_flame_set* set) {
    HideSet(set);
    if (set->owner != nullptr && set->owner->process != nullptr &&
        set->owner->process->burn == -(int32_t)(set - gPed_flame_sets + 1)) {
        set->owner->process->burn = 0;
    }
    set->owner = nullptr;
    set->started = 0;
    set->hitter = nullptr;
}

// A camera-facing square of the flame's size at its place, turned by an
// angle hashed from the place.
void ShowFlame(br_actor* flame, int k, const br_vector3& at) {
    const br_matrix34& camera = gCamera_to_world;
    float size = kFlame_sizes[k];
    const br_material* material = flame->material != nullptr ? flame->material : gFlame_materials[k];
    // The table size holds for a map 128 pixels wide. A map of 64 pixels halves it, so flame 0
    // goes from 0.275 to 0.1375.
    if (material != nullptr && material->colour_map != nullptr) {
        size *= (float)material->colour_map->width / 128.0f;
    }
    // The angle depends on the place alone, so a replay given the same positions turns the flames
    // the same way without drawing random numbers. A low half of 0x4000 is 16384 of 65536, a
    // quarter turn.
    uint32_t hash = (uint32_t)(int32_t)(at.v[0] * 97.0f) ^ (uint32_t)(int32_t)(at.v[1] * 89.0f) ^
                    (uint32_t)(int32_t)(at.v[2] * 83.0f);
    float angle = (float)(hash & 0xffff) * (6.2831853f / 65536.0f);
    float c = std::cos(angle) * size, s = std::sin(angle) * size;
    br_matrix34& m = flame->t.t.mat;
    for (int a = 0; a < 3; a++) {
        m.m[0][a] = c * camera.m[0][a] + s * camera.m[1][a];
        m.m[1][a] = -s * camera.m[0][a] + c * camera.m[1][a];
        m.m[2][a] = camera.m[2][a] * size;
    }
    PlaceFlame(flame, at);
    flame->render_style = BR_RSTYLE_DEFAULT;
}

// Projects the point on each axis of the actor's matrix, whose rows must be at right angles.
// Dividing by the squared length takes out the row's scale: with a row of (2, 0, 0) and an offset
// of 1 along x, the local value is 2 / 4 = 0.5. A row of no length gives 0.
bool InsideBox(tPedestrian* pedestrian, const br_vector3& at) {
    const tBoner_personality* personality = pedestrian->boned_actor->personality;
    const br_matrix34* m = GetBonedActorMatrix(pedestrian->boned_actor);
    br_vector3 d = {{at.v[0] - m->m[3][0], at.v[1] - m->m[3][1], at.v[2] - m->m[3][2]}};
    for (int a = 0; a < 3; a++) {
        br_vector3 row = {{m->m[a][0], m->m[a][1], m->m[a][2]}};
        float length2 = Dot(row, row);
        float local = length2 > 0.0f ? Dot(d, row) / length2 : 0.0f;
        if (local < personality->box_min.v[a] || local > personality->box_max.v[a]) {
            return false;
        }
    }
    return true;
}

// Turns the fireball's target into a burning pedestrian. The caller has checked that the owner and
// its process exist. burn changes here from the negative set number to a positive end time, so the
// set then lets go of its owner without touching burn again.
void CatchFire(tPed_flame_set* set, uint32_t now) {
    tPedestrian* pedestrian = set->owner;
    tPed_process* process = pedestrian->process;
    tBoner_actor* actor = pedestrian->boned_actor;
    br_actor* root = GetBonedActorRoot(actor);
    if (root != nullptr) {
        SpawnDebris(&gPed_effect_specs.fire_debris, root, nullptr, nullptr);
    }
    process->burn = (int32_t)(now + kBurn_ms);
    process->hitter = set->hitter;
    process->hit_kind |= kPed_hit_fire;
    // One that is getting up keeps that move, and so misses the sound and the cry too.
    if (pedestrian->action != ePed_getting_up) {
        StartPedMove(pedestrian, kPanic_moves[RandomIntInRange(0, 7)], -1, 0, 0, now, ePed_panicking);
        PlayPedSound(pedestrian, 6, 0, nullptr);
        if (pedestrian->health > 0) {
            StartPedHeadSequence(pedestrian, kPed_short_cry);
        }
    }
    pedestrian->last_alarm_time = now;
    StartSmokeColumn(2, root, nullptr, PedBody(actor), 0, -1, kBurn_smoke_ms);
    const br_vector3 still = {};
    StartSoundAtPoint(gRace_outlet, kCatch_sound, &pedestrian->position, &still, 1, 255, 65536, 65536);
    // An incident is recorded only for a living victim of the local player's car, and not while a
    // replay is playing.
    if (pedestrian->health > 0 && set->hitter != nullptr && set->hitter->driver == eDriver_local_human &&
        !gAction_replay_playing) {
        PipePedIncident(root, set->hitter->car_master_actor);
    }
    set->owner = nullptr;
    HideSet(set);
    set->started = 0;
    set->hitter = nullptr;
}

void PipeSet(tPed_flame_set* set, int count) {
    br_vector3 positions[kPed_flames];
    for (int k = 0; k < count; k++) {
        positions[k] = FlamePosition(set->flames[k]);
    }
    AddPipedGiblets(set, set->owner, count, positions);
}

}  // namespace

// Models and materials are made once per place in the trail and shared by all sets, while each set
// gets its own actors. The map must be loaded beforehand or FatalError is raised. The actors start
// hidden and without a parent.
void MakePedFlames() {
    br_pixelmap* map = BrMapFind("Ex00006");
    if (map == nullptr) {
        FatalError(168, "Ex00006");
    }
    for (int k = 0; k < kPed_flames; k++) {
        br_model* model = BrModelAllocate(nullptr, 4, 2);
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int v = 0; v < 4; v++) {
            BrVector3Set(&model->vertices[v].p, corners[v][0], corners[v][1], 0.0f);
            model->vertices[v].map.v[0] = corners[v][0] + 0.5f;
            model->vertices[v].map.v[1] = corners[v][1] + 0.5f;
        }
        const int faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        br_material* material = BrMaterialAllocate("BURN!");
        material->flags &= ~(br_uint32)BR_MATF_LIGHT;
        material->flags |= 0x800;
        material->colour_map = map;
        BrMaterialAdd(material);
        for (int f = 0; f < 2; f++) {
            for (int c = 0; c < 3; c++) {
                model->faces[f].vertices[c] = (br_uint16)faces[f][c];
            }
            model->faces[f].material = material;
        }
        BrModelUpdate(model, BR_MODU_ALL);
        BrModelAdd(model);
        gFlame_models[k] = model;
        gFlame_materials[k] = material;
    }
    for (tPed_flame_set& set : gPed_flame_sets) {
        set = {};
        for (int k = 0; k < kPed_flames; k++) {
            set.flames[k] = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
            set.flames[k]->model = gFlame_models[k];
            set.flames[k]->material = gFlame_materials[k];
            set.flames[k]->render_style = BR_RSTYLE_NONE;
        }
    }
}

// Actors go first because they point at the shared models and materials. Clearing each pointer
// lets a second call pass over what is already freed.
void FreePedFlames() {
    for (tPed_flame_set& set : gPed_flame_sets) {
        for (br_actor*& flame : set.flames) {
            if (flame != nullptr) {
                if (flame->parent != nullptr) {
                    BrActorRemove(flame);
                }
                BrActorFree(flame);
                flame = nullptr;
            }
        }
        set = {};
    }
    for (int k = 0; k < kPed_flames; k++) {
        if (gFlame_models[k] != nullptr) {
            BrModelRemove(gFlame_models[k]);
            BrModelFree(gFlame_models[k]);
            gFlame_models[k] = nullptr;
        }
        if (gFlame_materials[k] != nullptr) {
            BrMaterialRemove(gFlame_materials[k]);
            BrMaterialFree(gFlame_materials[k]);
            gFlame_materials[k] = nullptr;
        }
    }
}

// The owners' burn values are not touched here, so their process records must be cleared as well;
// InitPedProcessCache does that before it calls this.
void ResetPedFlamesAndBeams() {
    for (tPed_flame_set& set : gPed_flame_sets) {
        HideSet(&set);
        set.owner = nullptr;
        set.started = 0;
        set.hitter = nullptr;
        for (br_actor* flame : set.flames) {
            if (flame != nullptr && flame->parent == nullptr && gNon_track_actor != nullptr) {
                BrActorAdd(gNon_track_actor, flame);
            }
        }
    }
    std::memset(static_cast<void*>(gPed_beams), 0, sizeof(gPed_beams));
    gPed_limb_count = 0;
}

// Takes the actors out of the scene but keeps them allocated, so ResetPedFlamesAndBeams can attach
// them again.
void DetachPedFlames() {
    for (tPed_flame_set& set : gPed_flame_sets) {
        set.owner = nullptr;
        for (br_actor* flame : set.flames) {
            if (flame != nullptr && flame->parent != nullptr) {
                BrActorRemove(flame);
            }
        }
    }
}

// burn is negative only while a fireball is on its way: -3 gives index 2. Zero or the end time of
// a fire returns at once.
void ReleasePedFlameSet(tPedestrian* pedestrian) {
    tPed_process* process = pedestrian->process;
    if (process == nullptr || process->burn >= 0) {
        return;
    }
    int n = -process->burn - 1;
    if (n < kPed_flame_sets) {
        FreeSet(&gPed_flame_sets[n]);
    }
    // FreeSet leaves burn alone when the set no longer names this pedestrian as its owner, so it
    // is cleared here in any case.
    process->burn = 0;
}

// Looks for a set without an owner and frees nothing. A set whose actors have not been made is
// passed over, so before MakePedFlames the answer is -1.
int FreePedFlameSet() {
    for (int n = 0; n < kPed_flame_sets; n++) {
        if (gPed_flame_sets[n].owner == nullptr && gPed_flame_sets[n].flames[0] != nullptr) {
            return n;
        }
    }
    return -1;
}

// A start time of 0 marks a free entry, so a beam begun at clock 0 is stored as 1. With all
// entries taken the beam is dropped and -1 returned.
int StartPedBeam(tCar_spec* car, tPedestrian* pedestrian, uint32_t now) {
    for (int n = 0; n < kPed_beams; n++) {
        if (gPed_beams[n].start_time == 0) {
            gPed_beams[n] = {car, pedestrian, now != 0 ? now : 1};
            return n;
        }
    }
    return -1;
}

void ProcessPedFlames() {
    uint32_t now = GameClockMs();
    float frame = (float)gFrame_time;
    tPed_draws draws;
    for (int n = 0; n < kPed_flame_sets; n++) {
        tPed_flame_set* set = &gPed_flame_sets[n];
        if (gAction_replay_playing) {
            for (int k = 0; k < kPed_flames; k++) {
                // Flames the replay placed stay visible; their marks stand until HideAllPedFlames
                // clears them.
                if (set->flames[k] != nullptr && !gReplay_shown[n][k]) {
                    set->flames[k]->render_style = BR_RSTYLE_NONE;
                }
            }
            continue;
        }
        if (set->owner == nullptr) {
            continue;
        }
        tPedestrian* owner = set->owner;
        // An owner that fell asleep or lost its record cannot be set alight, as CatchFire writes
        // to the process.
        if (!(owner->flags & kPed_active) || owner->process == nullptr) {
            FreeSet(set);
            continue;
        }
        // Only the newest direction is used: the history moves on every frame.
        for (int h = 4; h > 0; h--) {
            set->directions[h] = set->directions[h - 1];
        }
        br_vector3 lead = FlamePosition(set->flames[0]);
        br_vector3 d = {
            {owner->position.v[0] - lead.v[0], owner->position.v[1] - lead.v[1], owner->position.v[2] - lead.v[2]}};
        float length = std::sqrt(Dot(d, d));
        if (length > 0.0f) {
            for (float& c : d.v) {
                // Each component gets its own random factor, which bends the direction as well as
                // changing the speed.
                c = c / length * RandomFloatInRange(0.8f, 1.25f);
            }
        }
        uint32_t elapsed = now - set->start_time;
        if (elapsed < 500) {
            // The lift fades over the first half second, so the fireball rises before it closes
            // in: 1.0 at the start, 0.5 after 250 ms, 0 at 500 ms.
            d.v[1] += (float)(500 - elapsed) * 0.002f;
        }
        set->directions[0] = d;
        for (int a = 0; a < 3; a++) {
            lead.v[a] += d.v[a] * frame * 0.002f;
        }
        br_vector3 places[kPed_flames];
        int shown = 1;
        places[0] = lead;
        // The trail gains one flame per elapsed millisecond: at 0 ms the lead stands alone, at 3
        // ms there are four.
        for (int k = 1; k < kPed_flames && elapsed >= (uint32_t)k; k++) {
            for (int a = 0; a < 3; a++) {
                places[k].v[a] = places[k - 1].v[a] - 0.036f * d.v[a];
            }
            shown++;
        }
        bool caught = false;
        for (int k = 0; k < shown && !caught; k++) {
            caught = InsideBox(owner, places[k]);
        }
        if (caught) {
            PlaceFlame(set->flames[0], lead);
            CatchFire(set, now);
            continue;
        }
        for (int k = 0; k < shown; k++) {
            ShowFlame(set->flames[k], k, places[k]);
        }
        if (!gAction_replay_playing) {
            PipeSet(set, shown);
        }
    }
}

void HideAllPedFlames() {
    for (int n = 0; n < kPed_flame_sets; n++) {
        HideSet(&gPed_flame_sets[n]);
        for (bool& shown : gReplay_shown[n]) {
            shown = false;
        }
    }
}

// Places flames without giving the set an owner; owner_index is only checked for its range. An
// all-zero position ends the trail early.
void SetPedFlameSetFromReplay(int set, int owner_index, int count, const br_vector3* positions) {
    if (set < 0 || set >= kPed_flame_sets || owner_index < 0 || owner_index >= gPedestrian_count || count < 0) {
        return;
    }
    tPed_flame_set* s = &gPed_flame_sets[set];
    for (int k = 0; k < count && k < kPed_flames; k++) {
        const br_vector3& p = positions[k];
        if ((p.v[0] == 0.0f && p.v[1] == 0.0f && p.v[2] == 0.0f) || s->flames[k] == nullptr) {
            break;
        }
        ShowFlame(s->flames[k], k, p);
        gReplay_shown[set][k] = true;
    }
}

void SetPedBeamFromReplay(int entry, uint16_t car_replay_id, int pedestrian_index, uint32_t start_time) {
    if (entry < 0 || entry >= kPed_beams || pedestrian_index < 0 || pedestrian_index >= gPedestrian_count) {
        return;
    }
    tCar_spec* car = CarOfReplayId(car_replay_id);
    if (car == nullptr) {
        return;
    }
    gPed_beams[entry] = {car, &gPedestrian_array[pedestrian_index], start_time != 0 ? start_time : 1};
}

void ClearPedBeams() { std::memset(static_cast<void*>(gPed_beams), 0, sizeof(gPed_beams)); }

void DrawPedEffects(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world,
                    uint32_t frame_time) {
    (void)frame_time;
    uint32_t now = GameClockMs();
    bool projected = false;
    br_matrix34 to_camera;
    for (int n = 0; n < kPed_beams; n++) {
        tPed_beam* beam = &gPed_beams[n];
        if (beam->start_time == 0) {
            continue;
        }
        // The unsigned difference also drops a beam whose start lies ahead of the clock, for the
        // result wraps to a very large number.
        if (now - beam->start_time >= kPed_beam_ms || beam->car == nullptr || beam->pedestrian == nullptr) {
            *beam = {};
            continue;
        }
        if (!gAction_replay_playing) {
            AddPipedPedBeam(n, (int)(beam->pedestrian - gPedestrian_array), beam->car->car_ID, beam->start_time);
        }
        if (camera == nullptr || camera->type != BR_ACTOR_CAMERA || camera_to_world == nullptr || colour == nullptr) {
            continue;
        }
        if (!projected) {
            SetShadedLineProjection(static_cast<const br_camera*>(camera->type_data), colour);
            BrMatrix34LPInverse(&to_camera, camera_to_world);
            projected = true;
        }
        br_vector3 start = beam->car->pos;
        if (beam->car->body != nullptr) {
            start.v[1] += 0.2f * (beam->car->body->bounds.max.v[1] - beam->car->body->bounds.min.v[1]);
        }
        br_vector3 end = beam->pedestrian->position;
        br_vector3 d = {{end.v[0] - start.v[0], end.v[1] - start.v[1], end.v[2] - start.v[2]}};
        float length = std::sqrt(Dot(d, d));
        // Pieces are about 0.1 units long: a length of 1.25 gives 12 + 1 = 13. Past the cap of 200
        // the pieces grow longer instead of more numerous.
        int pieces = length > 0.0f ? (int)(length / 0.1f) + 1 : 1;
        pieces = pieces > 200 ? 200 : pieces;
        br_vector3 from = start;
        tPed_draws draws;
        for (int p = 1; p <= pieces; p++) {
            br_vector3 to = end;
            // Only the inner joints are shaken; the last piece ends exactly on the pedestrian's
            // position.
            if (p < pieces) {
                for (int a = 0; a < 3; a++) {
                    to.v[a] = start.v[a] + d.v[a] * (float)p / (float)pieces + RandomFloatInRange(-0.1f, 0.1f);
                }
            }
            br_vector3 a, b;
            BrMatrix34ApplyP(&a, &from, &to_camera);
            BrMatrix34ApplyP(&b, &to, &to_camera);
            DrawShadedLine3D(&a, &b, colour, depth, gDepth_shade_tables[1]);
            from = to;
        }
    }
}

namespace {

// The renderer calls this in place of its own drawing, so the model must be passed on or the limb
// would not appear.
void LimbRendered(br_actor* actor, br_model* model, br_material* material, br_render_context* context, br_uint8 style,
                  int on_screen) {
    NotePedLimbRendered(actor);
    BrModelDrawDefault(actor, model, material, context, style, on_screen);
}

}  // namespace

// The models belong to the personality, so hooking one actor hooks all that share it. The renderer
// calls custom only with the flag set. Repeating the call changes nothing.
void HookPedLimbModels(tBoner_actor* actor) {
    const tBoner_personality* personality = actor->personality;
    for (int b = 0; b < personality->form->bone_count; b++) {
        for (br_model* model : personality->parts[b].models) {
            if (model != nullptr) {
                model->custom = LimbRendered;
                model->flags |= BR_MODF_CUSTOM;
            }
        }
    }
}

void NotePedLimbRendered(br_actor* actor) {
    if (gPed_limb_count < kPed_limb_list) {
        gPed_limbs[gPed_limb_count++] = actor;
    }
}

// The limbs drawn this frame stand where they are in the scene (their
// actors stay under the non-track actor): the render hook lists them and
// the list is emptied once a frame.
void UpdateLimbsActor() { gPed_limb_count = 0; }
