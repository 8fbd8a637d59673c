// Smoke puffs and wheel dust: a ring of 25 translucent sprites that rise,
// grow and fade, drawn far to near as camera-facing quads with the colour
// of their entry and their strength as opacity.
#include <algorithm>
#include <cmath>

#include "cars/car.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "physics/prax.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/palettes.h"
#include "platform/pixelmap_loading.h"
#include "platform/random.h"
#include "platform/shade_tables.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/effects_internal.h"
#include "world/track.h"

using namespace effects;

// Keeps a ring of puffs whose live slots are bits in a 32-bit mask, and draws them together with
// one sprite for each active smoke column. CreatePuffOfSmoke fills the next slot; EmitWheelDust
// reaches it by turning a wheel's speed and ground material into a puff. RenderSmoke moves the
// live puffs, lists and records them, ages them for the next frame and hands the list to DrawList.
// During a replay it lists them as they stand, since SetSmokePuffFromReplay supplies their state.
// InitSmokeSprites has to run before anything can be drawn.
tSmoke_puff gSmoke_puffs[kSmoke_puff_count];
uint32_t gSmoke_puff_mask = 0;
int gNext_smoke_puff = 0;
// Indexed by the low four bits of a puff's kind: fixed colours below 8, the track's dust colours
// from 8 up.
uint32_t gSmoke_colours[kSmoke_colour_count];
int gDust_colour_count = 0;
int gDust_colour_shift = 0;

namespace {

const int kDraw_list_capacity = (int)kSmoke_puff_count + (int)kSmoke_column_count;
const float kMax_puff_size = 0.3f;
const float kPuff_range = 25.0f;

// One sprite to draw this frame. The quads run from -1 to 1, so width is half the drawn width; the
// height scale is width / divisor, so 0.07 with a divisor of 0.5 gives 0.14.
struct tSmoke_entry {
    br_vector3 position;  // camera frame
    float width;
    float divisor;
    float strength;
    uint32_t colour;
    br_model* model;
};

br_model* gBlend_model = nullptr;
br_model* gBlend_model2 = nullptr;
br_actor* gBlend_actor = nullptr;
br_pixelmap* gSmoke_pixelmap = nullptr;
br_material* gSmoke_materials[kDraw_list_capacity] = {};
tSmoke_entry gDraw_list[kDraw_list_capacity];
int gDraw_order[kDraw_list_capacity];
int gDraw_count = 0;

void SetVertex(br_model* m, int i, float x, float y, float u, float v) {
    BrVector3Set(&m->vertices[i].p, x, y, 0.0f);
    m->vertices[i].map.v[0] = u;
    m->vertices[i].map.v[1] = v;
}

void SetFace(br_model* m, int i, int a, int b, int c) {
    m->faces[i].vertices[0] = (br_uint16)a;
    m->faces[i].vertices[1] = (br_uint16)b;
    m->faces[i].vertices[2] = (br_uint16)c;
    m->faces[i].smoothing = 1;
}

// Compares squares, so a range of 25 is tested against 625. A missing car or actor counts as out
// of range.
bool Within(const br_vector3& p, const tCar_spec* car, float range) {
    if (car == nullptr || car->car_master_actor == nullptr) {
        return false;
    }
    const br_matrix34& m = car->car_master_actor->t.t.mat;
    br_vector3 d = Sub(p, V3(m.m[3][0], m.m[3][1], m.m[3][2]));
    return Dot(d, d) <= range * range;
}

void AddEntry(const br_vector3& camera_position, float width, float divisor, float strength, uint32_t colour) {
    if (gDraw_count >= kDraw_list_capacity) {
        return;
    }
    tSmoke_entry* e = &gDraw_list[gDraw_count++];
    e->position = camera_position;
    e->width = width;
    e->divisor = divisor;
    e->strength = strength;
    e->colour = colour;
    // The model is chosen by colour value, so an entry with the colour of slot 7 gets the quad
    // with the short lower part.
    e->model = colour == gSmoke_colours[7] ? gBlend_model2 : gBlend_model;
}

// Far to near: the greatest camera-space z is the nearest (the camera looks down -z).
void DrawList(br_actor* camera) {
    if (gBlend_actor == nullptr || gDraw_count == 0) {
        return;
    }
    for (int i = 0; i < gDraw_count; i++) {
        gDraw_order[i] = i;
    }
    // The sort is stable, so entries at equal depth keep their list order, columns before puffs. A
    // z of -12 is drawn before one of -3.
    std::stable_sort(gDraw_order, gDraw_order + gDraw_count,
                     [](int a, int b) { return gDraw_list[a].position.v[2] < gDraw_list[b].position.v[2]; });
    // An actor has one parent at a time, so it is unlinked before it joins the camera. As the
    // camera's child it takes camera-frame positions directly and faces the viewer without a
    // rotation.
    if (gBlend_actor->parent != nullptr) {
        BrActorRemove(gBlend_actor);
    }
    BrActorAdd(camera, gBlend_actor);
    for (int k = 0; k < gDraw_count; k++) {
        const tSmoke_entry* e = &gDraw_list[gDraw_order[k]];
        br_material* material = gSmoke_materials[k];
        if (material == nullptr || e->model == nullptr || !(e->strength > 0.0f) || !(e->divisor > 0.0f)) {
            continue;
        }
        // Full strength gives an opacity of 150 and 0.5 gives 75, so even the densest puff stays
        // translucent. The cap keeps larger strengths within the 8-bit field.
        float opacity = e->strength * 150.0f;
        material->opacity = (br_uint8)(opacity > 255.0f ? 255.0f : opacity);
        // The colour goes straight into the prepared vertices: preparing
        // the model again for every entry would allocate.
        br_prepared_model* prepared = e->model->prepared;
        if (prepared == nullptr) {
            continue;
        }
        for (br_uint32 v = 0; v < prepared->nvertices; v++) {
            prepared->vertices[v].colour = (prepared->vertices[v].colour & 0xFF000000u) | (e->colour & 0xFFFFFFu);
        }
        br_matrix34* m = &gBlend_actor->t.t.mat;
        // The scale call rewrites the whole matrix, so the position must be set after it.
        BrMatrix34Scale(m, e->width, e->width / e->divisor, 1.0f);
        m->m[3][0] = e->position.v[0];
        m->m[3][1] = e->position.v[1];
        m->m[3][2] = e->position.v[2];
        gBlend_actor->model = e->model;
        gBlend_actor->material = material;
        BrSceneRenderTree(gBlend_actor);
    }
    BrActorRemove(gBlend_actor);
    if (gEffects_actor != nullptr) {
        BrActorAdd(gEffects_actor, gBlend_actor);
    }
}

void ReleasePuff(int n) { gSmoke_puff_mask &= ~(1u << n); }

}  // namespace

void InitSmokeColours() {
    gSmoke_colours[0] = 0x000000;
    gSmoke_colours[1] = 0x404040;
    gSmoke_colours[2] = 0x808080;
    gSmoke_colours[3] = 0xC8C8C8;
    gSmoke_colours[4] = 0xC8C8C8;
    gSmoke_colours[7] = 0xFEDF43;
}

void InitSmoke() {
    br_pixelmap* picture = LoadPixelmap("SMOKE.PIX");
    if (picture == nullptr) {
        FatalError(79, "SMOKE.PIX");
    }
    InitSmokeSprites(picture);
}

void InitSmokeSprites(br_pixelmap* picture) {
    InitSmokeColours();
    gBlend_model = BrModelAllocate("gBlend_model", 4, 2);
    gBlend_model2 = BrModelAllocate("gBlend_model2", 6, 4);
    gBlend_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    if (gBlend_model == nullptr || gBlend_model2 == nullptr || gBlend_actor == nullptr) {
        FatalError(94, "smoke sprites");
    }
    gSmoke_pixelmap = picture;
    BrMapAdd(gSmoke_pixelmap);
    // The mapping stops one texel short of 1.0, where a tiled picture starts again: a width of 64
    // gives 0.984375.
    float e = gSmoke_pixelmap->width > 1 ? 1.0f / gSmoke_pixelmap->width : 0.0f;
    float top = 0.0f, bottom = 1.0f - e, left = 0.0f, right = 1.0f - e;
    // Counter-clockwise seen from +z, the side the camera sees.
    SetVertex(gBlend_model, 0, -1.0f, -1.0f, left, bottom);
    SetVertex(gBlend_model, 1, 1.0f, -1.0f, right, bottom);
    SetVertex(gBlend_model, 2, 1.0f, 1.0f, right, top);
    SetVertex(gBlend_model, 3, -1.0f, 1.0f, left, top);
    SetFace(gBlend_model, 0, 0, 1, 2);
    SetFace(gBlend_model, 1, 0, 2, 3);
    // The top half and a strip below to -0.25.
    float mid = (top + bottom) * 0.5f;
    // The lower half of the picture is squeezed into a quarter of the height: v runs from mid to
    // bottom between y 0 and -0.25.
    SetVertex(gBlend_model2, 0, -1.0f, 0.0f, left, mid);
    SetVertex(gBlend_model2, 1, 1.0f, 0.0f, right, mid);
    SetVertex(gBlend_model2, 2, 1.0f, 1.0f, right, top);
    SetVertex(gBlend_model2, 3, -1.0f, 1.0f, left, top);
    SetVertex(gBlend_model2, 4, -1.0f, -0.25f, left, bottom);
    SetVertex(gBlend_model2, 5, 1.0f, -0.25f, right, bottom);
    SetFace(gBlend_model2, 0, 0, 1, 2);
    SetFace(gBlend_model2, 1, 0, 2, 3);
    SetFace(gBlend_model2, 2, 4, 5, 1);
    SetFace(gBlend_model2, 3, 4, 1, 0);
    // Adding a model builds its prepared vertices, which DrawList later recolours, so the vertices
    // and faces must be complete by now.
    BrModelAdd(gBlend_model);
    BrModelAdd(gBlend_model2);
    gBlend_actor->identifier = BrResStrDup(gBlend_actor, "gBlend_actor");
    gBlend_actor->model = gBlend_model;
    gBlend_actor->render_style = BR_RSTYLE_FACES;
    for (int i = 0; i < kDraw_list_capacity; i++) {
        br_material* m = BrMaterialAllocate("some smoke");
        if (m == nullptr) {
            FatalError(94, "smoke materials");
        }
        m->flags = 39 | BR_MATF_ALWAYS_VISIBLE | BR_MATF_COLOUR_KEY;
        m->colour_map = gSmoke_pixelmap;
        BrMaterialAdd(m);
        gSmoke_materials[i] = m;
    }
    if (gEffects_actor != nullptr) {
        BrActorAdd(gEffects_actor, gBlend_actor);
    }
    gSmoke_puff_mask = 0;
}

void LoadTrackDustColours(tFile_handle file) {
    int count = ReadLineInt(file);
    gDust_colour_count = count < 0 ? 0 : (count > kDust_colour_capacity ? kDust_colour_capacity : count);
    gDust_colour_shift = 0;
    // Every listed colour is read so that the file stays in step; only 8 are kept.
    for (int i = 0; i < count; i++) {
        int red = 0, green = 0, blue = 0;
        ReadLineThreeInts(file, &red, &green, &blue);
        float x, y, z;
        // The floats are read only to get past their line; nothing keeps them.
        ReadLineThreeFloats(file, &x, &y, &z);
        if (i < kDust_colour_capacity) {
            gSmoke_colours[8 + i] =
                ((uint32_t)(red & 255) << 16) | ((uint32_t)(green & 255) << 8) | (uint32_t)(blue & 255);
        }
    }
}

// Takes the slot at gNext_smoke_puff even if it is still live, so a full ring loses its oldest
// puff. The velocity comes in physics units and is scaled to world units, with one unit of rise
// added. The low four bits of kind pick the colour, and bit 16 picks the square shape in
// RenderSmoke.
void CreatePuffOfSmoke(const br_vector3* position, const br_vector3* velocity, float strength, float decay, int kind) {
    if (!gSmoke_on) {
        return;
    }
    if (!Within(*position, gSelf_car_spec, kPuff_range) &&
        (gViewed_car == gSelf_car_spec || !Within(*position, gViewed_car, kPuff_range))) {
        return;
    }
    int n = gNext_smoke_puff;
    tSmoke_puff* p = &gSmoke_puffs[n];
    bool seven = (kind & 15) == 7;
    p->velocity = Scale(*velocity, kWorld_per_physics);
    p->velocity.v[1] += kWorld_per_physics;
    p->position = *position;
    p->position.v[1] += seven ? 0.04f : 0.08f;
    p->size = seven ? 0.1f : 0.05f;
    p->strength = strength < 1.0f ? strength : 1.0f;
    p->decay = decay;
    p->kind = (uint8_t)kind;
    p->record = 1;
    // RenderSmoke uses this in place of the frame time for the puff's first move, then clears it.
    // Zero means the first move takes the full frame time.
    p->pending_time = gPhysics_time_left;
    gSmoke_puff_mask |= 1u << n;
    gNext_smoke_puff = n == kSmoke_puff_count - 1 ? 0 : n + 1;
}

void EmitWheelDust(tCar_spec* car, int wheel, uint32_t frame_time) {
    if (car == nullptr || wheel < 0 || wheel > 3 || car->body == nullptr || car->car_master_actor == nullptr) {
        return;
    }
    int32_t dt = (int32_t)frame_time;
    if (dt < car->dust_time[wheel]) {
        car->dust_time[wheel] -= dt;
        return;
    }
    // The overrun is taken off the new delay to keep the average rate: 30 ms left, a 50 ms frame
    // and a draw of 300 give 280. A long frame cannot push it below 0.
    int32_t next = RandomIntInRange(200, 400) + (car->dust_time[wheel] - dt);
    car->dust_time[wheel] = next < 0 ? 0 : next;
    tCollision_object* body = car->body;
    const br_matrix34& m = car->car_master_actor->t.t.mat;
    const br_vector3& w = car->mechanics.wheel_positions[wheel];
    br_vector3 v = Add(Cross(body->angular_velocity, w), Scale(VectorToFrame(body->velocity, m), kPhysics_per_world));
    // Below a speed of 5 there is no dust, though the timer has already restarted. Strength then
    // grows from 0.2 at 5 to 1 at 25.
    if (!(Dot(v, v) >= 25.0f)) {
        return;
    }
    float strength = 0.04f * Length(v);
    strength = strength > 1.0f ? 1.0f : strength;
    br_vector3 p = Scale(w, kWorld_per_physics);
    p.v[1] -= car->suspension_length[wheel] * kWorld_per_physics;
    // Out along the velocity to where the point leaves the box through its
    // x or z sides: the first side it crosses. (Taking the later crossing
    // sent a wheel on a side moving a hair inwards millions of units away.)
    const br_bounds3& box = body->bounds;
    // Negative means no crossing found yet. With exits at 0.1 on x and 0.4 on z, t ends as 0.1; a
    // point already past its side gives 0 and stays put.
    float t = -1.0f;
    for (int a : {0, 2}) {
        float speed = v.v[a] * kWorld_per_physics;
        if (speed != 0.0f) {
            float edge = speed > 0.0f ? box.max.v[a] : box.min.v[a];
            float exit = (edge - p.v[a]) / speed;
            exit = exit > 0.0f ? exit : 0.0f;
            t = t < 0.0f || exit < t ? exit : t;
        }
    }
    if (t > 0.0f) {
        p = Add(p, Scale(v, t * kWorld_per_physics));
    }
    br_vector3 world_point = PointFromFrame(p, m);
    br_vector3 world_velocity = VectorFromFrame(v, m);
    // This must come before the wrapping loop below, which would never end with a count of 0.
    if (gDust_colour_count <= 0) {
        return;
    }
    int index = car->wheel_material[wheel];
    // With no shift, a dust_index of 3 gives k = 1 and so kind 9. With three colours, k = 4 wraps
    // to 1. An index below 2 gives a negative k, which means no dust.
    int k = MaterialModifiers(index)->dust_index + gDust_colour_shift - 2;
    while (k >= gDust_colour_count) {
        k -= gDust_colour_count;
    }
    if (k < 0) {
        return;
    }
    // Decay is twice the strength, so strong and weak dust alike fade out within about half a
    // second.
    CreatePuffOfSmoke(&world_point, &world_velocity, strength, 2.0f * strength, k + 8);
}

void RenderSmoke(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world,
                 uint32_t frame_time) {
    (void)colour;
    (void)depth;
    if (camera == nullptr || camera_to_world == nullptr) {
        return;
    }
    gDraw_count = 0;
    for (int c = 0; c < kSmoke_column_count; c++) {
        const tSmoke_column* column = &gSmoke_columns[c];
        if (!(gSmoke_column_mask & (1u << c)) || (column->kind != 0 && column->kind != 1)) {
            continue;
        }
        float strength = column->life >= 4000 ? 0.5f : (float)column->life / 8000.0f;
        AddEntry(PointToFrame(column->position, *camera_to_world), 0.07f, RandomFloatInRange(0.5f, 0.99f), strength,
                 gSmoke_colours[7]);
    }
    float dt = (float)frame_time;
    if (!gAction_replay_playing) {
        for (int n = 0; n < kSmoke_puff_count; n++) {
            if (!(gSmoke_puff_mask & (1u << n))) {
                continue;
            }
            tSmoke_puff* p = &gSmoke_puffs[n];
            if (!(p->strength > 0.0f)) {
                ReleasePuff(n);
                continue;
            }
            float step = dt;
            if (p->pending_time != 0) {
                step = (float)p->pending_time;
                p->pending_time = 0;
            }
            p->position = Add(p->position, Scale(p->velocity, step / 1000.0f));
        }
    }
    bool paired[kSmoke_puff_count] = {};
    StartPipeChunk(kPipe_smoke_puff);
    for (int n = 0; n < kSmoke_puff_count; n++) {
        if (!(gSmoke_puff_mask & (1u << n))) {
            continue;
        }
        tSmoke_puff* p = &gSmoke_puffs[n];
        if (!gAction_replay_playing) {
            if ((p->kind & 15) == 7) {
                paired[n] = true;
            } else if (!paired[n]) {
                // Each unpaired puff takes the next live slot as its partner. One with no live
                // slot after it is halved every frame on top of its decay, so 0.8 is drawn as 0.4.
                // Kind 7 is exempt.
                for (int m = n + 1; m < kSmoke_puff_count; m++) {
                    if (gSmoke_puff_mask & (1u << m)) {
                        paired[n] = paired[m] = true;
                        break;
                    }
                }
                if (!paired[n]) {
                    p->strength *= 0.5f;
                }
            }
        }
        // A puff gets flatter as it grows: r is 1 at size 0.05 and 1.5 at 0.3, making the height
        // 0.2. With bit 16 set, both width and height are size / r, so the sprite stays square.
        float r = 1.0f + 2.0f * (p->size - 0.05f);
        bool shrinking = (p->kind & 16) != 0;
        AddEntry(PointToFrame(p->position, *camera_to_world), shrinking ? p->size / r : p->size, shrinking ? 1.0f : r,
                 p->strength, gSmoke_colours[p->kind & 15]);
        if (gAction_replay_playing) {
            continue;
        }
        if (p->record) {
            // Recorded before the ageing below, so the replay holds the size and strength drawn
            // this frame.
            AddPipedSmokePuff(n, &p->position, p->size, p->strength, p->kind);
        }
        p->size += dt / 1000.0f * p->strength * 0.5f;
        p->size = p->size > kMax_puff_size ? kMax_puff_size : p->size;
        p->strength -= p->decay * dt / 1000.0f;
        if (p->strength > 0.0f) {
            // A 50 ms frame keeps 0.9 of the velocity; from 250 ms on the factor stays at 0.5, so
            // a long frame cannot reverse it.
            float f = 1.0f - dt * 0.002f;
            p->velocity = Scale(p->velocity, f < 0.5f ? 0.5f : f);
            // Kinds below 7 settle into a rise of 3 physics units: a vertical speed of 1 is raised
            // to 3, and -1 becomes 2 and reaches 3 a frame later. Dust and kind 7 only slow down.
            if ((p->kind & 15) < 7 && std::fabs(p->velocity.v[1]) < 3.0f * kWorld_per_physics) {
                p->velocity.v[1] =
                    p->velocity.v[1] >= 0.0f ? 3.0f * kWorld_per_physics : p->velocity.v[1] + 3.0f * kWorld_per_physics;
            }
        } else {
            ReleasePuff(n);
        }
    }
    EndPipeChunk();
    DrawList(camera);
}

void SetSmokePuffFromReplay(int n, int kind, const br_vector3* position, float size, float strength) {
    // A record naming a slot outside the ring is ignored.
    if (n < 0 || n >= kSmoke_puff_count) {
        return;
    }
    tSmoke_puff* p = &gSmoke_puffs[n];
    gSmoke_puff_mask |= 1u << n;
    p->kind = (uint8_t)kind;
    p->position = *position;
    p->size = size;
    p->strength = strength;
    // Keeps RenderSmoke from recording the puff again once play resumes, until CreatePuffOfSmoke
    // reuses the slot.
    p->record = 0;
}

// Clearing the mask is enough, because a slot's contents are read only while its bit is set, and
// the ring may go on from any slot.
void ResetSmokePuffs() { gSmoke_puff_mask = 0; }

br_pixelmap* gSmoke_shade_table = nullptr;

void MakeSmokeShadeTable() {
    if (gSmoke_shade_table == nullptr && gRender_palette != nullptr) {
        gSmoke_shade_table = MakeFadeShadeTable(16, gRender_palette, 0, 255, 254, 0.25f, 0.5f, 0.75f, 0.6f);
    }
}
