// Whole-frame benchmark of the kit's renderer: textured (perspective-correct
// material), depth-tested layers covering a 640 x 480 RGB 565 frame three
// times, against a fill of the same number of colour and depth pixels
// with the kit's pixelmap fill in bands (three fills of the colour and of the depth
// pixelmap) on as many threads: the frames are drawn in turn on all the
// drawing threads and on the calling thread alone. The standard scene splits each layer into about 6,700
// triangles (20,000 in all); `--scene big` draws each layer as two, so that
// the cost of the pixels is seen apart from that of the triangles.
// `--scene race` draws the layers as a race frame's world is drawn: layers
// lit by a light (interpolated colour) and fogged, with small maps of the
// track's and the cars' sizes (nearest texels, as the default options set
// them), front to back as the track's opaque columns; then a filtered sky
// behind them (the pixels of a sky drawn first without depth), and last a
// see-through layer over a quarter of the view. Prints the best of
// repeated frames on all the threads, then on one, then the ratio of the
// first to a plain scalar fill on one thread:
//   render_ms=... fill_ms=... ratio=... threads=... render_1_ms=... fill_1_ms=... ratio_1=...
//   scalar_fill_ms=... scalar_ratio=...
// and, on stderr, the scene's size, the medians and a bare store loop over
// the same pixels for comparison.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/kit.h"
#include "kit/render.h"

namespace {

const int kWidth = 640, kHeight = 480;
const int kGrid = 58;  // quads per side of each layer in the standard scene
const int kFrames = 41;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// A fill of 16-bit pixels one at a time (not vectorised).
__attribute__((optimize("no-tree-vectorize"))) void ScalarFill(br_pixelmap* pm, uint16_t value) {
    for (int y = 0; y < pm->height; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(pm->pixels) + y * pm->row_bytes);
        for (int x = 0; x < pm->width; ++x) row[x] = value;
    }
}

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A layer of grid x grid quads facing the camera at distance d, just
// covering a 60 degree, 4:3 view (or the part cover of it, from its
// lower left), its texture repeated four times across.
br_model* Layer(float d, int grid, float cover = 1.0f) {
    const int n = grid + 1;
    br_model* m = BrModelAllocate("layer", n * n, grid * grid * 2);
    const float hw = 0.7698f * d * 1.01f * cover, hh = 0.5774f * d * 1.01f * cover;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            br_vertex& v = m->vertices[j * n + i];
            BrVector3Set(&v.p, -hw * (2.0f - cover) / cover + 2 * hw * i / grid,
                         -hh * (2.0f - cover) / cover + 2 * hh * j / grid, -d);
            BrVector2Set(&v.map, 4.0f * i / grid, 4.0f * j / grid);
            v.red = v.green = v.blue = 255;
        }
    int f = 0;
    for (int j = 0; j < grid; ++j)
        for (int i = 0; i < grid; ++i) {
            br_uint16 a = (br_uint16)(j * n + i), b = (br_uint16)(a + 1), c = (br_uint16)(a + n + 1),
                      e = (br_uint16)(a + n);
            const br_uint16 t[2][3] = {{a, b, c}, {a, c, e}};
            for (int k = 0; k < 2; ++k, ++f)
                for (int q = 0; q < 3; ++q) m->faces[f].vertices[q] = t[k][q];
        }
    BrModelUpdate(m, BR_MODU_ALL);
    return m;
}

// A map of w x h texels of a pattern in RGB 565.
br_pixelmap* Texture(int w, int h, int seed) {
    br_pixelmap* texture = BrPixelmapAllocate(BR_PMT_RGB_565, w, h, nullptr, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            BrPixelmapPixelSet(
                texture, x, y,
                (br_uint32)((((x ^ y) + seed) & 31) << 11 | (((x * 3 + seed) & 63) << 5) | ((y >> 3) | 1)));
    return texture;
}

// What the race scene adds and frees.
struct RaceScene {
    br_actor* opaque = nullptr;  // trees under the root: the lit layers, the sky, the see-through layer
    br_actor* sky = nullptr;
    br_actor* glass = nullptr;
    std::vector<br_model*> models;
    std::vector<br_material*> materials;
    std::vector<br_pixelmap*> maps;
};

br_material* Material(RaceScene& race, br_pixelmap* map, br_uint32 flags) {
    br_material* m = BrMaterialAllocate("race");
    m->flags = flags;
    m->colour_map = map;
    m->ka = 0.4f;
    m->kd = 0.6f;
    m->fog_min = 4.0f;
    m->fog_max = 30.0f;
    m->fog_colour = 0xB0A890;
    BrMaterialUpdate(m, BR_MATU_ALL);
    race.materials.push_back(m);
    return m;
}

void AddLayer(RaceScene& race, br_actor* root, br_model* model, br_material* material) {
    race.models.push_back(model);
    br_actor* a = BrActorAdd(root, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    a->model = model;
    a->material = material;
}

// The race scene's trees: lit and fogged layers of 64 x 64, 32 x 32 and
// 16 x 16 maps, a sky and a see-through quarter.
void BuildRace(RaceScene& race, br_actor* root, int grid) {
    race.opaque = BrActorAdd(root, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    race.sky = BrActorAdd(root, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    race.glass = BrActorAdd(root, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    br_pixelmap *sky = Texture(64, 32, 5), *road = Texture(32, 32, 1), *kerb = Texture(16, 16, 2),
                *car = Texture(64, 64, 3);
    race.maps = {sky, road, kerb, car};
    AddLayer(race, race.sky, Layer(40.0f, 4), Material(race, sky, BR_MATF_MAP_INTERPOLATION));
    AddLayer(race, race.glass, Layer(4.5f, 8, 0.5f), Material(race, nullptr, BR_MATF_LIGHT | BR_MATF_SMOOTH));
    race.materials.back()->opacity = 128;
    BrMaterialUpdate(race.materials.back(), BR_MATU_ALL);
    // Drawn near, middle, far (added at the head: drawn in reverse).
    const br_uint32 lit = BR_MATF_LIGHT | BR_MATF_SMOOTH | BR_MATF_FOG;
    AddLayer(race, race.opaque, Layer(12.0f, grid), Material(race, kerb, lit));
    AddLayer(race, race.opaque, Layer(9.5f, grid), Material(race, road, lit));
    AddLayer(race, race.opaque, Layer(6.0f, grid), Material(race, car, lit));
    br_actor* light = BrActorAdd(root, BrActorAllocate(BR_ACTOR_LIGHT, nullptr));
    br_light* l = static_cast<br_light*>(light->type_data);
    l->type = BR_LIGHT_DIRECT;
    l->colour = 0xFFFFFF;
    BrMatrix34RotateX(&light->t.t.mat, BR_ANGLE_DEG(30));
    light->t.type = BR_TRANSFORM_MATRIX34;
    BrLightEnable(light);
}

}  // namespace

int main(int argc, char** argv) {
    int grid = kGrid;
    bool race_scene = false;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--scene") == 0 && has_value && std::strcmp(argv[i + 1], "standard") == 0) {
            ++i;
        } else if (std::strcmp(argv[i], "--scene") == 0 && has_value && std::strcmp(argv[i + 1], "big") == 0) {
            grid = 1;
            ++i;
        } else if (std::strcmp(argv[i], "--scene") == 0 && has_value && std::strcmp(argv[i + 1], "race") == 0) {
            race_scene = true;
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--scene standard|big|race]\n", argv[0]);
            return 2;
        }
    }
    BrBegin();
    br_pixelmap* colour = BrPixelmapAllocate(BR_PMT_RGB_565, kWidth, kHeight, nullptr, 0);
    colour->origin_x = kWidth / 2;
    colour->origin_y = kHeight / 2;
    br_pixelmap* depth = BrPixelmapMatch(colour, BR_PMMATCH_DEPTH_16);

    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* camera = BrActorAdd(root, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
    br_camera* cam = static_cast<br_camera*>(camera->type_data);
    cam->type = BR_CAMERA_PERSPECTIVE;
    cam->field_of_view = BR_ANGLE_DEG(60);
    cam->aspect = (float)kWidth / kHeight;
    cam->hither_z = 0.5f;
    cam->yon_z = 100.0f;

    br_pixelmap* texture = Texture(256, 256, 0);
    br_material* material = BrMaterialAllocate("bench");
    material->flags = BR_MATF_PERSPECTIVE;
    material->colour_map = texture;
    BrMaterialUpdate(material, BR_MATU_ALL);

    RaceScene race;
    if (race_scene) {
        BuildRace(race, root, grid);
    } else {
        // Drawn far, near, middle: the middle layer fails the depth test.
        const float distances[3] = {9.5f, 6.0f, 12.0f};  // added at the head: drawn in reverse
        for (float d : distances) AddLayer(race, root, Layer(d, grid), material);
    }
    int triangles = 0;
    for (br_model* m : race.models) triangles += m->nfaces;
    static uint8_t work_area[300000];
    BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, work_area, sizeof work_area);
    const int threads = BrRenderThreads() + 1;
    std::vector<double> render_ms, render_1_ms;
    // On all the threads and on one in turn (the last frame on all).
    for (int frame = 0; frame < 2 * kFrames + 2; ++frame) {
        const bool one = frame % 2 == 0;
        BrRenderThreadsSet(one ? 0 : -1);
        BrPixelmapFill(colour, 0);
        BrPixelmapFill(depth, 0xFFFF);
        double t0 = Now();
        if (race.opaque) {
            BrSceneBegin(root, camera, colour, depth);
            BrSceneRenderTree(race.opaque);
            BrSceneBehind(1);
            BrSceneRenderTree(race.sky);
            BrSceneBehind(0);
            BrSceneRenderTree(race.glass);
            BrSceneEnd();
        } else {
            BrSceneRender(root, camera, colour, depth);
        }
        BrRenderFlush();  // the frame is drawn once its pixels are there
        double t1 = Now();
        if (frame > 1) (one ? render_1_ms : render_ms).push_back(t1 - t0);
    }
    // Pixels covered, and a digest of the frame's colour and depth (the
    // same for any change that keeps the pixels).
    long covered = 0;
    uint32_t digest = 2166136261u;
    for (int y = 0; y < kHeight; ++y) {
        const uint16_t* row =
            reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(colour->pixels) + y * colour->row_bytes);
        const uint16_t* zrow =
            reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(depth->pixels) + y * depth->row_bytes);
        for (int x = 0; x < kWidth; ++x) {
            covered += row[x] != 0;
            digest = (digest ^ row[x]) * 16777619u;
            digest = (digest ^ zrow[x]) * 16777619u;
        }
    }
    BrRendererEnd();

    // The fill: the same number of colour and depth pixels (three screens),
    // on all the threads, on one and scalar (each kind in a row: the threads
    // stay awake from one to the next).
    std::vector<double> fill_ms, fill_1_ms, scalar_ms;
    for (int frame = 0; frame < 3 * kFrames + 3; ++frame) {
        const int kind = frame / (kFrames + 1);
        BrRenderThreadsSet(kind == 0 ? -1 : 0);
        double t0 = Now();
        for (int pass = 0; pass < 3; ++pass) {
            if (kind == 2) {
                ScalarFill(colour, (uint16_t)(0x1234 + pass));
                ScalarFill(depth, (uint16_t)(0xFFFF - pass));
            } else {
                BrPixelmapFillBanded(colour, (br_uint32)(0x1234 + pass));
                BrPixelmapFillBanded(depth, (br_uint32)(0xFFFF - pass));
            }
        }
        double t1 = Now();
        if (frame % (kFrames + 1) > 0) (kind == 0 ? fill_ms : kind == 1 ? fill_1_ms : scalar_ms).push_back(t1 - t0);
    }
    BrRenderThreadsSet(-1);
    // A bare store loop over the same pixels (what memory bandwidth allows).
    std::vector<uint16_t> fc((size_t)kWidth * kHeight), fz((size_t)kWidth * kHeight);
    std::vector<double> store_ms;
    uint32_t sum = 0;
    for (int frame = 0; frame < kFrames + 1; ++frame) {
        double t0 = Now();
        for (int pass = 0; pass < 3; ++pass) {
            uint16_t c = (uint16_t)(0x1234 + pass + frame), z = (uint16_t)(0x4321 + pass);
            for (size_t i = 0; i < fc.size(); ++i) {
                fc[i] = c;
                fz[i] = z;
            }
            sum += fc[(size_t)(pass * 997 + frame) % fc.size()] + fz[(size_t)(pass * 991) % fz.size()];
        }
        double t1 = Now();
        if (frame > 0) store_ms.push_back(t1 - t0);
    }

    double r = Best(render_ms), f = Best(fill_ms), r1 = Best(render_1_ms), f1 = Best(fill_1_ms), fs = Best(scalar_ms);
    std::fprintf(stderr,
                 "triangles=%d covered=%ld of %d digest=%08x median render_ms=%.3f fill_ms=%.3f store_loop_ms=%.3f "
                 "(%u)\n",
                 triangles, covered, kWidth * kHeight, digest, Median(render_ms), Median(fill_ms), Best(store_ms),
                 sum & 1);
    std::printf(
        "render_ms=%.3f fill_ms=%.3f ratio=%.2f threads=%d render_1_ms=%.3f fill_1_ms=%.3f ratio_1=%.2f "
        "scalar_fill_ms=%.3f scalar_ratio=%.2f\n",
        r, f, f > 0 ? r / f : 0.0, threads, r1, f1, f1 > 0 ? r1 / f1 : 0.0, fs, fs > 0 ? r / fs : 0.0);

    BrActorFree(root);
    for (br_model* m : race.models) BrModelFree(m);
    for (br_material* m : race.materials) BrMaterialFree(m);
    for (br_pixelmap* p : race.maps) BrPixelmapFree(p);
    BrMaterialFree(material);
    BrPixelmapFree(texture);
    BrPixelmapFree(depth);
    BrPixelmapFree(colour);
    BrEnd();
    return 0;
}
