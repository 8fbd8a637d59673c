// The visual effects with every pool full, in a 640 x 480 RGB 565 view over
// a ground quad: each frame throws a scrape's sparks and shrapnel, keeps ten
// burning columns smoking, splashes a body through the water and bursts 50
// explosion sprites, then moves and draws them all (32 sparks, 30 fragments,
// 25 puffs and the column glows, 32 splashes, 50 explosions). The effects'
// share (their frame step and their drawing) and the whole frame (clear,
// ground, effects) are timed over a fixed number of frames against the
// kit's plain fill of the frame's colour and depth pixels. Prints, as its
// last line:
//   effects_ms=... frame_ms=... fill_ms=... ratio=...
// Argument: [frames].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cars/car.h"
#include "kit/kit.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/effects.h"
#include "world/smash_specs.h"
#include "world/sparks.h"

namespace {

// Builds a small scene by hand, filling in the globals, pools and sprites that the effects code
// works from, and then runs it on a simulated clock of 40 ms a frame. Each pass of the main loop
// spawns effects, steps them and draws them inside one scene, with time stamps splitting off the
// effects' share. A second loop times plain fills of the same two pixelmaps as a yardstick. The
// setup has to be finished before the first frame, and nothing is freed before the program ends.
const int kWidth = 640, kHeight = 480;
// These frames do the full work but are left out of the sums, which gives the pools 400 ms of
// simulated time to fill.
const int kWarm_up_frames = 10;

// Milliseconds on a clock that never runs backwards. Its zero point is arbitrary, so only
// differences between two calls mean something.
double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

br_pixelmap* Picture(int w, int h, br_uint32 colour) {
    br_pixelmap* p = BrPixelmapAllocate(BR_PMT_RGB_565, w, h, nullptr, 0);
    BrPixelmapFill(p, colour);
    return p;
}

br_model* Quad(const char* name, float x0, float x1, float y, float z0, float z1) {
    br_model* m = BrModelAllocate(name, 4, 2);
    // The corners run counter-clockwise seen from above when x0 < x1 and z0 < z1, so both
    // triangles face up. They share the diagonal from corner 0 to corner 2.
    const float p[4][2] = {{x0, z1}, {x1, z1}, {x1, z0}, {x0, z0}};
    for (int i = 0; i < 4; i++) {
        m->vertices[i].p = br_vector3{{p[i][0], y, p[i][1]}};
    }
    const int f[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int k = 0; k < 2; k++) {
        for (int c = 0; c < 3; c++) {
            m->faces[k].vertices[c] = (br_uint16)f[k][c];
        }
    }
    BrModelAdd(m);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    // atoi gives 0 for text that is no number, so such an argument, zero and negative counts all
    // become 300. The averages below divide by frames and need it above zero.
    frames = frames > 0 ? frames : 300;
    BrBegin();
    BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, nullptr, 0);
    br_pixelmap* colour = BrPixelmapAllocate(BR_PMT_RGB_565, kWidth, kHeight, nullptr, 0);
    br_pixelmap* depth = BrPixelmapMatch(colour, BR_PMMATCH_DEPTH_16);
    // Puts the origin at pixel (320, 240), so that the projected view is centred in the picture.
    colour->origin_x = kWidth / 2;
    colour->origin_y = kHeight / 2;

    gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    gNon_track_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    gEffects_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    br_actor* camera = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
    br_camera* c = static_cast<br_camera*>(camera->type_data);
    c->type = BR_CAMERA_PERSPECTIVE;
    c->field_of_view = BR_ANGLE_DEG(55);
    c->hither_z = 0.05f;
    c->yon_z = 50.0f;
    c->aspect = (float)kWidth / (float)kHeight;
    // Row 3 holds the translation: the camera stands 0.6 above the ground quad, looking along
    // negative z. The quad's far edge at z = -40 lies within the far plane of 50.
    camera->t.t.mat.m[3][1] = 0.6f;
    gCamera = camera;
    // The camera hangs directly under the root, which is never moved, so its own matrix is also
    // its world matrix. It stays put during the run, so one copy is enough.
    gCamera_to_world = camera->t.t.mat;

    br_material* ground_material = BrMaterialAllocate("ground");
    ground_material->colour = BR_COLOUR_RGB(128, 112, 96);
    ground_material->flags = BR_MATF_ALWAYS_VISIBLE;
    BrMaterialAdd(ground_material);
    br_actor* ground = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    ground->model = Quad("ground", -20.0f, 20.0f, 0.0f, -40.0f, 0.0f);
    ground->material = ground_material;

    static tCar_spec car{};
    static tCollision_object body{};
    car.driver = eDriver_local_human;
    car.car_master_actor = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    // Four units in front of the camera, so the car's place is in view.
    car.car_master_actor->t.t.mat.m[3][2] = -4.0f;
    car.body = &body;
    body.actor = car.car_master_actor;
    body.owner = &car;
    body.owner_kind = 1;
    body.bounds.min = br_vector3{{-0.3f, -0.2f, -0.7f}};
    body.bounds.max = br_vector3{{0.3f, 0.2f, 0.7f}};
    gSelf_car_spec = gViewed_car = &car;
    gSmoke_on = 1;
    gPhysics_time_left = 1;
    gFrame_start_time = 1000;
    // A fixed seed repeats the same random sequence on each run, which keeps runs comparable.
    SeedRandom(1);

    for (int n = 0; n < kShrapnel_count; n++) {
        // The shrapnel slots get their actors and models here, before the first sparks are thrown.
        // Even slots use the FRAG4.DAT name and odd ones FRAG5.DAT.
        gShrapnel[n].actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        gShrapnel[n].actor->model = Quad(n % 2 ? "FRAG5.DAT" : "FRAG4.DAT", -0.02f, 0.02f, 0.0f, -0.03f, 0.03f);
        gShrapnel[n].spin_axis = br_vector3{{0.0f, 0.0f, 1.0f}};
    }
    gDefault_shrapnel_material = ground_material;
    InitSmokeSprites(Picture(16, 16, 0xC618));
    br_pixelmap* splash = Picture(32, 32, 0xAEDF);
    InitSplashSprites(&splash, 1);
    InitExplosions();
    tDebris_frame frame{100, Picture(32, 32, 0xFC00)};
    tDebris_spec spec{};
    // Equal ends make the range a fixed number: each burst asks for as many explosions as the pool
    // holds.
    spec.count_range[0] = spec.count_range[1] = kExplosion_count;
    spec.frame_period_ms[0] = spec.frame_period_ms[1] = 40;
    spec.spread[0][1] = spec.spread[2][1] = 1.0f;
    spec.scale[0] = spec.scale[1] = 2.0f;
    spec.frame_count = 1;
    // bursts points to spec and spec to frame. All three are locals of main, so they outlive the
    // loop that uses them.
    spec.frames = &frame;
    tDebris_list bursts{1, &spec};
    br_actor* object = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    object->model = BrModelAllocate("columns", 1, 1);
    // The model's single vertex lies three units ahead of the camera. The same object serves the
    // smoke columns and the debris.
    object->model->vertices[0].p = br_vector3{{0.0f, 0.0f, -3.0f}};

    double effects_ms = 0, frame_ms = 0;
    // With the default of 300 this makes 310 passes: 0 to 9 are not counted and 10 to 309 are,
    // which matches the divisor used for the averages.
    for (int i = 0; i < kWarm_up_frames + frames; i++) {
        double t0 = Now();
        BrPixelmapFill(colour, 0x4208);
        // Sets the depth to its farthest value, so that nothing left from the previous frame hides
        // this one.
        BrPixelmapFill(depth, 0xFFFFFFFFu);
        BrSceneBegin(gRoot_actor, camera, colour, depth);
        BrSceneRenderTree(ground);
        // The clear and the ground end here: they count towards the whole frame but not towards
        // the effects.
        double t1 = Now();
        br_vector3 point{{0.5f, 0.0f, -3.0f}}, velocity{{4.0f, 0.0f, -1.0f}}, impulse{{0.0f, 30.0f, 0.0f}};
        CreateSparksFromWorldContact(&point, &velocity, &impulse, 1.0f, &car);
        for (int k = 0; k < kSmoke_column_count; k++) {
            // A set bit marks a column still burning, so a new one is started only for a clear
            // bit. A column that has run out is thus replaced on the next pass, and the load stays
            // level.
            if (!(gSmoke_column_mask & (1u << k))) {
                StartSmokeColumn(2, object, nullptr, nullptr, 0, 0, 3000);
            }
        }
        br_vector3 through{{0.0f, 0.0f, -5.0f}}, spin{{0.0f, 0.0f, 0.0f}}, up{{0.0f, 1.0f, 0.0f}};
        for (int k = 0; k < 8; k++) {
            SplashBody(&body, &through, &spin, &up, 0.0f, &body.bounds, &car.car_master_actor->t.t.mat, 40);
        }
        SpawnDebris(&bursts, object, &body.bounds, nullptr);
        // The step follows the spawning, so new effects are moved once before they are first
        // drawn.
        ProcessVisualEffects(40);
        ProcessExplosions();
        BrSceneRenderTree(gNon_track_actor);
        // Sparks and smoke are drawn straight into the pixelmaps, after the actor tree and before
        // the scene is closed.
        RenderSparks(colour, depth, camera, &gCamera_to_world, 40);
        RenderSmoke(colour, depth, camera, &gCamera_to_world, 40);
        double t2 = Now();
        BrSceneEnd();
        // The clock moves by the same 40 ms that the step and the drawing calls were given,
        // whatever the frame really took. The simulated time therefore does not depend on the
        // machine's speed.
        gFrame_start_time += 40;
        if (i >= kWarm_up_frames) {
            effects_ms += t2 - t1;
            frame_ms += t2 - t0;
        }
    }
    double fill_ms = 0;
    for (int i = 0; i < frames; i++) {
        double t0 = Now();
        // The values change with i, so a pass never writes what the pass before it left there.
        BrPixelmapFill(colour, (br_uint32)(0x1234 + i));
        BrPixelmapFill(depth, (br_uint32)(0xFFFF - i));
        fill_ms += Now() - t0;
    }
    effects_ms /= frames;
    frame_ms /= frames;
    fill_ms /= frames;
    // The set bits of the pool masks count the effects alive after the last frame, which shows
    // whether the pools were really full. They go to stderr, leaving stdout to the result line.
    std::fprintf(stderr, "frames=%d sparks=%d shrapnel=%d puffs=%d columns=%d splashes=%d\n", frames,
                 __builtin_popcount(gSpark_mask), __builtin_popcount(gShrapnel_mask),
                 __builtin_popcount(gSmoke_puff_mask), __builtin_popcount(gSmoke_column_mask),
                 __builtin_popcount(gSplash_mask));
    // Flushed before the result is printed, so that the result still comes last when both streams
    // go to the same place.
    std::fflush(stderr);
    // The ratio compares the effects alone, not the whole frame, with the fill: 2 ms of effects
    // against a 0.5 ms fill prints 4.00. A fill time of zero prints 0.00 instead of dividing by
    // it.
    std::printf("effects_ms=%.3f frame_ms=%.3f fill_ms=%.3f ratio=%.2f\n", effects_ms, frame_ms, fill_ms,
                fill_ms > 0 ? effects_ms / fill_ms : 0.0);
    return 0;
}
