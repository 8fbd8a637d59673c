// Explosion sprites: 50 camera-facing animated quads placed around an
// actor by a burst spec list, each after its own delay, following the actor.
#include <cstring>

#include "cars/car.h"
#include "kit/registry.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "race/race_state.h"
#include "race/race_view.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/effects_internal.h"
#include "world/smash.h"
#include "world/smash_specs.h"

using namespace effects;

tExplosion gExplosions[kExplosion_count];

namespace {

int gLast_reused_explosion = 0;

int FindSlot() {
    for (int i = 0; i < kExplosion_count; i++) {
        if (gExplosions[i].start_time == 0) {
            return i;
        }
    }
    for (int k = 1; k <= kExplosion_count; k++) {
        int i = (gLast_reused_explosion + k) % kExplosion_count;
        if (gExplosions[i].finished) {
            gLast_reused_explosion = i;
            return i;
        }
    }
    return -1;
}

float Spread(float low, float high, float corner) {
    float magnitude = RandomFloatInRange(low * corner, high * corner);
    return RandomIntInRange(0, 1) ? magnitude : -magnitude;
}

int RandomWhole(const int range[2]) { return range[0] < range[1] ? RandomIntInRange(range[0], range[1]) : range[0]; }

}  // namespace

void InitExplosions() {
    for (int i = 0; i < kExplosion_count; i++) {
        tExplosion* e = &gExplosions[i];
        std::memset(e, 0, sizeof *e);
        const float corners[4][4] = {
            {-0.5f, -0.5f, 0.0f, 1.0f}, {-0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f}, {0.5f, -0.5f, 1.0f, 1.0f}};
        br_model* model = NewSpriteModel(nullptr, corners, true);
        br_material* material = BrMaterialAllocate("BANG!");
        e->sprite = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        if (model == nullptr || material == nullptr || e->sprite == nullptr) {
            FatalError(94, "explosion sprites");
        }
        material->flags = (material->flags & ~(br_uint32)BR_MATF_LIGHT) | BR_MATF_ALWAYS_VISIBLE | BR_MATF_COLOUR_KEY;
        material->colour_map = gBack_screen;
        SetMaterialsLighting(&material, 1, 4);
        BrMaterialAdd(material);
        e->sprite->model = model;
        e->sprite->material = material;
        e->sprite->render_style = BR_RSTYLE_FACES;
    }
    gLast_reused_explosion = 0;
}

void ResetExplosions() {
    for (tExplosion& e : gExplosions) {
        TakeOutOfScene(e.sprite);
        e.start_time = 0;
        e.finished = 0;
    }
    ResetPendingEffects();
}

void SpawnDebris(const tDebris_list* specs, br_actor* actor, const br_bounds3* bounds, const br_vector3* offset) {
    if (specs == nullptr || actor == nullptr || gExplosions[0].sprite == nullptr) {
        return;
    }
    br_vector3 corner = bounds != nullptr ? bounds->max : V3(0.0f, 0.0f, 0.0f);
    int32_t now = (int32_t)GameClockMs();
    for (int s = 0; s < specs->count; s++) {
        const tDebris_spec* spec = &specs->specs[s];
        int n = RandomWhole(spec->count_range);
        for (int k = 0; k < n; k++) {
            br_vector3 p;
            for (int a = 0; a < 3; a++) {
                p.v[a] = Spread(spec->spread[a][0], spec->spread[a][1], corner.v[a]);
            }
            if (offset != nullptr) {
                p = Add(p, *offset);
            }
            p = Add(p, spec->offset);
            uint16_t rotation = spec->random_rotate ? (uint16_t)RandomIntInRange(0, 65535) : 0;
            float scale = RandomFloatInRange(spec->scale[0], spec->scale[1]) / kPhysics_per_world;
            int period = RandomWhole(spec->frame_period_ms);
            int32_t start = now + RandomWhole(spec->delay_ms);
            int i = FindSlot();
            if (i < 0) {
                return;
            }
            tExplosion* e = &gExplosions[i];
            e->start_time = start != 0 ? start : 1;
            int frames = spec->frame_count < 0 ? 0 : (spec->frame_count > 10 ? 10 : spec->frame_count);
            e->frame_count = (int8_t)frames;
            e->frame_period = period > 0 ? period : 1;
            e->scale = scale;
            e->attached_actor = actor;
            e->finished = 0;
            e->current_frame = -1;
            for (int f = 0; f < 10; f++) {
                e->frames[f] = f < frames && spec->frames != nullptr ? spec->frames[f].pixelmap : nullptr;
            }
            e->offset = p;
            e->rotation = rotation;
            PipeDebrisSpawn(i, e);
        }
    }
}

void ProcessExplosions() {
    int32_t now = (int32_t)GameClockMs();
    for (int i = 0; i < kExplosion_count; i++) {
        tExplosion* e = &gExplosions[i];
        if (e->start_time == 0 || e->sprite == nullptr) {
            continue;
        }
        if (now < e->start_time) {
            TakeOutOfScene(e->sprite);
            continue;
        }
        int frame = (now - e->start_time) / e->frame_period;
        if (frame >= e->frame_count) {
            TakeOutOfScene(e->sprite);
            e->finished = 1;
            continue;
        }
        br_vector3 where;
        if (e->attached_actor != nullptr) {
            ActorPositionInWorld(&where, e->attached_actor);
        } else {
            where = V3(0.0f, 0.0f, 0.0f);
        }
        if (!gAction_replay_playing && PointIsOutOfSight(&where, 0.0f)) {
            TakeOutOfScene(e->sprite);
            continue;
        }
        if (e->sprite->parent == nullptr && gNon_track_actor != nullptr) {
            BrActorAdd(gNon_track_actor, e->sprite);
        }
        br_pixelmap* picture = e->frames[frame];
        if (frame != e->current_frame) {
            e->current_frame = (int8_t)frame;
            e->sprite->material->colour_map = picture;
            BrMaterialUpdate(e->sprite->material, BR_MATU_ALL);
        }
        if (picture == nullptr) {
            TakeOutOfScene(e->sprite);
            continue;
        }
        br_matrix34* m = &e->sprite->t.t.mat;
        *m = gCamera_to_world;
        br_vector3 turned =
            e->attached_actor != nullptr ? VectorFromFrame(e->offset, e->attached_actor->t.t.mat) : e->offset;
        br_vector3 p = Add(where, turned);
        m->m[3][0] = p.v[0];
        m->m[3][1] = p.v[1];
        m->m[3][2] = p.v[2];
        BrMatrix34PreScale(m, picture->width * e->scale / 128.0f, picture->height * e->scale / 128.0f, 1.0f);
        BrMatrix34PreRotateZ(m, e->rotation);
    }
}

void DetachCarExplosions(tCar_spec* car) {
    br_actor* actor = car != nullptr ? car->car_master_actor : nullptr;
    for (tExplosion& e : gExplosions) {
        if (e.start_time != 0 && actor != nullptr && e.attached_actor == actor) {
            TakeOutOfScene(e.sprite);
            e.finished = 1;
        }
    }
}

void SetExplosionFromReplay(int slot, const tExplosion* record) {
    // A record naming a slot outside the pool is ignored.
    if (slot < 0 || slot >= kExplosion_count || record == nullptr) {
        return;
    }
    tExplosion* e = &gExplosions[slot];
    br_actor* sprite = e->sprite;
    *e = *record;
    e->sprite = sprite;
    e->current_frame = -1;
    e->frame_count = record->frame_count < 0 ? 0 : (record->frame_count > 10 ? 10 : record->frame_count);
    e->frame_period = record->frame_period > 0 ? record->frame_period : 1;
}
