// Benchmark of the physics library: car-sized boxes and loose crates dropped
// onto a ring road (or a rolling grid) of world faces, stepped one 40 ms
// step per call. Options: --ground loop|grid, --cars N, --crates N,
// --faces N, --steps N, --awake (every body computed every step). Prints,
// as its last line:
//   step_ms=... moving_ms=... contacts=... resting=... below=...
// and, on stderr, a digest of the bodies' final placements (the same for
// any change that keeps the positions bit for bit).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_hooks.h"
#include "kit/kit.h"
#include "physics/collision.h"
#include "physics/collision_pass.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/memory.h"

namespace {

const float kUnit = 1.0f / 6.9f;  // one metre in game units
const float kPi = 3.14159265358979f;

struct tOptions {
    bool grid = false;
    int cars = 6;
    int crates = 40;
    int faces = 4000;
    int steps = 250;
    bool awake = false;
};

// The ground, in metres.
struct tGround {
    bool grid;
    int segments;  // loop: S; grid: cells per side
    float radius;  // loop: centre-line radius; grid: the circle the bodies stand on
    float Height(float x, float z) const {
        if (grid) {
            return 0.5f * std::sin(2 * kPi * x / 40) * std::cos(2 * kPi * z / 56);
        }
        float a = std::atan2(z, x);
        float u = std::sqrt(x * x + z * z) - radius;
        u = std::max(-10.0f, std::min(10.0f, u));
        return 1.0f * std::sin(3 * a) + 0.3f * std::sin(7 * a + 1) + 0.75f * std::max(0.0f, std::fabs(u) - 8);
    }
};

// The road as one static model, in game units, with each quad's diagonal
// marked as an inner edge.
br_model* GroundModel(const tGround& ground) {
    int across = ground.grid ? ground.segments : 10;
    int along = ground.segments;
    int columns = across + 1;
    int rows = ground.grid ? along + 1 : along;
    br_model* model = BrModelAllocate("ground", rows * columns, along * across * 2);
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < columns; j++) {
            float x, z;
            if (ground.grid) {
                x = 2.0f * j - across;
                z = 2.0f * i - along;
            } else {
                float a = 2 * kPi * i / along, u = -10.0f + 2.0f * j;
                x = (ground.radius + u) * std::cos(a);
                z = (ground.radius + u) * std::sin(a);
            }
            BrVector3Set(&model->vertices[i * columns + j].p, x * kUnit, ground.Height(x, z) * kUnit, z * kUnit);
        }
    }
    int f = 0;
    for (int i = 0; i < along; i++) {
        int next = ground.grid ? i + 1 : (i + 1) % along;
        for (int j = 0; j < across; j++) {
            br_uint16 a = (br_uint16)(i * columns + j), b = (br_uint16)(i * columns + j + 1);
            br_uint16 c = (br_uint16)(next * columns + j + 1), d = (br_uint16)(next * columns + j);
            // Facing up: a, d, c and a, c, b (the diagonal a-c is shared).
            br_face* first = &model->faces[f++];
            br_face* second = &model->faces[f++];
            first->vertices[0] = a, first->vertices[1] = d, first->vertices[2] = c;
            first->flags = BR_FACEF_COPLANAR_2;
            second->vertices[0] = a, second->vertices[1] = c, second->vertices[2] = b;
            second->flags = BR_FACEF_COPLANAR_0;
            first->smoothing = second->smoothing = 1;
        }
    }
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

br_actor* gGround_actor = nullptr;

int GroundFaces(tFace_query* query, tCollision_face* faces, int room, tPhysics_callbacks* table) {
    TransformFacesToBox(query);
    return room - CollectActorFacesInBox(query, gGround_actor, nullptr, nullptr, faces, room, nullptr, table);
}

br_scalar FaceFriction(const tCollision_face*) { return 1.0f; }

struct tBody {
    br_actor actor;
    tCollision_object body;
    tBody() {
        std::memset((void*)&actor, 0, sizeof(actor));
        std::memset((void*)&body, 0, sizeof(body));
        actor.t.type = BR_TRANSFORM_MATRIX34;
        body.actor = &actor;
        body.immersion = 1.0f;
        body.surface_level = kNo_surface_level;
    }
    ~tBody() { PRAXFreeShapeList(body.shapes); }
};

// A box body of the given size (metres) and mass (tonnes).
std::unique_ptr<tBody> BoxBody(float sx, float sy, float sz, float tonnes) {
    auto b = std::make_unique<tBody>();
    tCollision_shape* shape = PRAXNewBoxShape(kMem_collision_shape);
    float hx = 0.5f * sx * kUnit, hy = 0.5f * sy * kUnit, hz = 0.5f * sz * kUnit;
    BrVector3Set(&shape->box.min, -hx, -hy, -hz);
    BrVector3Set(&shape->box.max, hx, hy, hz);
    PRAXPrepareShape(shape);
    tCollision_object& body = b->body;
    body.shapes = shape;
    PRAXCalcObjectBounds(&body);
    body.mass = tonnes;
    float a = sx * kUnit, c = sy * kUnit, e = sz * kUnit;
    BrVector3Set(&body.inertia, tonnes * (c * c + e * e) / 12, tonnes * (a * a + e * e) / 12,
                 tonnes * (a * a + c * c) / 12);
    body.edge_mode = 1;
    body.collision_category = 1;
    body.object_friction_adjust = 0.4f;  // 0.35 x 1.4 x 1.4 = 0.686 between bodies
    return b;
}

// The road's frame at station s with a lateral offset (metres): x outwards,
// y up, z along the road; translation on the ground line (y 0).
br_matrix34 RoadFrame(const tGround& ground, float s, float u) {
    float a = 2 * kPi * s;
    br_matrix34 m;
    BrMatrix34Identity(&m);
    float c = std::cos(a), n = std::sin(a);
    m.m[0][0] = c, m.m[0][1] = 0, m.m[0][2] = n;
    m.m[1][0] = 0, m.m[1][1] = 1, m.m[1][2] = 0;
    m.m[2][0] = -n, m.m[2][1] = 0, m.m[2][2] = c;
    m.m[3][0] = (ground.radius + u) * c * kUnit;
    m.m[3][1] = 0;
    m.m[3][2] = (ground.radius + u) * n * kUnit;
    return m;
}

// Local turns (yaw about y, then pitch about x, then roll about z) before the frame.
br_matrix34 Turned(const br_matrix34& frame, float yaw, float pitch, float roll) {
    br_matrix34 m, t;
    BrMatrix34RotateZ(&m, BR_ANGLE_DEG(roll));
    BrMatrix34RotateX(&t, BR_ANGLE_DEG(pitch));
    BrMatrix34Post(&m, &t);
    BrMatrix34RotateY(&t, BR_ANGLE_DEG(yaw));
    BrMatrix34Post(&m, &t);
    BrMatrix34Post(&m, &frame);
    return m;
}

// Raises the placement so that the body's box starts h metres above the
// highest of nine ground samples under it.
void DropAbove(const tGround& ground, tCollision_object* body, br_matrix34* m, float h) {
    br_bounds3 box;
    TransformBoundingBox(&box, &body->bounds, m);
    float highest = -1e9f;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            float x = (box.min.v[0] + (box.max.v[0] - box.min.v[0]) * 0.5f * i) / kUnit;
            float z = (box.min.v[2] + (box.max.v[2] - box.min.v[2]) * 0.5f * j) / kUnit;
            highest = std::max(highest, ground.Height(x, z));
        }
    }
    m->m[3][1] += (highest + h) * kUnit - box.min.v[1];
}

void Place(tCollision_object* body, const br_matrix34& m) {
    body->matrix = m;
    *BodyActorMatrix(body) = m;
}

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Resting(tCollision_object* body) { return body->at_rest || PRAXGetObjectState(body) == kSlot_resting; }

int Usage() {
    std::fprintf(stderr,
                 "usage: physics_bench [--ground loop|grid] [--cars N] [--crates N] [--faces N] [--steps N] "
                 "[--awake]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    InstallGameHooks();
    tOptions options;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto number = [&](int* out, int low, int high) {
            if (i + 1 >= argc) {
                return false;
            }
            char* end = nullptr;
            long v = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || v < low || v > high) {
                return false;
            }
            *out = (int)v;
            return true;
        };
        bool ok = true;
        if (arg == "--ground" && i + 1 < argc) {
            std::string g = argv[++i];
            ok = g == "loop" || g == "grid";
            options.grid = g == "grid";
        } else if (arg == "--cars") {
            ok = number(&options.cars, 0, 50);
        } else if (arg == "--crates") {
            ok = number(&options.crates, 0, 99);
        } else if (arg == "--faces") {
            ok = number(&options.faces, 200, 60000);
        } else if (arg == "--steps") {
            ok = number(&options.steps, 1, 100000);
        } else if (arg == "--awake") {
            options.awake = true;
        } else {
            ok = false;
        }
        if (!ok) {
            return Usage();
        }
    }
    if (options.cars + options.crates > kMax_active_objects) {
        std::fprintf(stderr, "physics_bench: at most %d bodies\n", kMax_active_objects);
        return 2;
    }
    BrBegin();
    PRAXInitialise();
    PRAXSetErrorHandler([](int number, const char* text) {
        std::fprintf(stderr, "physics_bench: physics error %d %s\n", number, text != nullptr ? text : "");
        std::exit(1);
    });
    PRAXReset();

    tGround ground;
    ground.grid = options.grid;
    if (options.grid) {
        ground.segments = std::max(1, (int)std::lround(std::sqrt(options.faces / 2.0)));
        ground.radius = 0.6f * ground.segments;
    } else {
        ground.segments = std::max(3, options.faces / 20);
        ground.radius = std::max(20.0f, ground.segments / kPi);
    }
    br_model* model = GroundModel(ground);
    gGround_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    gGround_actor->model = model;

    std::vector<std::unique_ptr<tBody>> bodies;
    std::vector<br_matrix34> car_frames;
    int n = options.cars;
    for (int i = 0; i < n; i++) {
        auto car = BoxBody(1.8f, 1.3f, 4.2f, 1.2f);
        br_matrix34 m = Turned(RoadFrame(ground, (float)i / n, -4.0f), 8.0f * (i % 3 - 1), 3.0f * (i % 2), 0.0f);
        DropAbove(ground, &car->body, &m, 1.0f + (i % 3));
        Place(&car->body, m);
        car_frames.push_back(m);
        bodies.push_back(std::move(car));
    }
    int pile_crates = 0;
    for (int j = 0; j < options.crates; j++) {
        pile_crates += !(n > 0 && j % 10 == 9);
    }
    int piles = (pile_crates + 4) / 5;
    int q = 0;
    for (int j = 0; j < options.crates; j++) {
        auto crate = BoxBody(0.8f, 0.8f, 0.8f, 0.04f);
        br_matrix34 m;
        if (n > 0 && j % 10 == 9) {
            const br_matrix34& car = car_frames[(j / 10) % n];
            br_matrix34 local;
            BrMatrix34RotateY(&local, BR_ANGLE_DEG(20));
            local.m[3][1] = (0.65f + 1.0f + 0.4f) * kUnit;
            local.m[3][2] = 0.5f * kUnit;
            BrMatrix34Mul(&m, &local, &car);
        } else {
            int p = q / 5, k = q % 5;
            float s = (p + 0.5f) / piles;
            float dx = k < 4 ? (k % 2 ? 0.5f : -0.5f) : 0.0f, dz = k < 4 ? (k / 2 ? 0.5f : -0.5f) : 0.0f;
            br_matrix34 frame = RoadFrame(ground, s, 4.0f);
            br_matrix34 shift, placed;
            BrMatrix34Translate(&shift, dx * kUnit, 0, dz * kUnit);
            BrMatrix34Mul(&placed, &shift, &frame);
            m = Turned(placed, 10.0f * (q % 4), 0.0f, 6.0f * (q % 3 - 1));
            DropAbove(ground, &crate->body, &m, k < 4 ? 1.0f + 0.1f * (q % 5) : 2.6f);
            q++;
        }
        Place(&crate->body, m);
        bodies.push_back(std::move(crate));
    }
    for (auto& b : bodies) {
        PRAXAddMovingObject(&b->body, nullptr, nullptr, nullptr);
        PRAXSetObjectMoving(&b->body, nullptr, nullptr, 1);
        PRAXSetObjectParameter(&b->body, 0, 1.0);
    }

    tPhysics_callbacks table = {};
    table.find_faces = GroundFaces;
    table.face_friction = FaceFriction;
    tPhysics_step_callbacks record = {};
    record.table = &table;

    std::vector<double> times;
    std::vector<int> all_resting;
    long contacts = 0;
    for (int step = 0; step < options.steps; step++) {
        if (options.awake) {
            for (auto& b : bodies) {
                PRAXSetTreeAtRest(&b->body, 0);
                if (PRAXGetObjectState(&b->body) == kSlot_resting) {
                    PRAXSetObjectMoving(&b->body, nullptr, nullptr, 1);
                }
            }
        }
        uint32_t start = (uint32_t)step * 40;
        double t0 = Now();
        PRAXStep(&record, start, 40);
        times.push_back(Now() - t0);
        contacts += gPass_contact_count;
        int resting = 0;
        for (auto& b : bodies) {
            resting += Resting(&b->body);
        }
        all_resting.push_back(resting == (int)bodies.size());
    }
    int settled_from = options.steps;
    while (settled_from > 0 && all_resting[settled_from - 1]) {
        settled_from--;
    }
    double mean = 0;
    for (double t : times) {
        mean += t;
    }
    mean /= times.size();
    double moving = 0;
    if (settled_from > 0) {
        std::vector<double> before(times.begin(), times.begin() + settled_from);
        std::sort(before.begin(), before.end());
        moving = before[before.size() / 2];
    }
    int resting = 0, below = 0;
    uint64_t digest = 14695981039346656037ull;  // of the bodies' matrices at the end
    for (auto& b : bodies) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&b->body.matrix);
        for (size_t i = 0; i < sizeof b->body.matrix; i++) digest = (digest ^ bytes[i]) * 0x100000001B3ull;
        resting += Resting(&b->body);
        br_vector3 centre;
        BrMatrix34ApplyP(&centre, &b->body.centre_of_mass, &b->body.matrix);
        below += centre.v[1] / kUnit < ground.Height(centre.v[0] / kUnit, centre.v[2] / kUnit);
    }
    std::fprintf(stderr, "faces=%d bodies=%zu settled_from_step=%d digest=%016llx\n", (int)model->nfaces, bodies.size(),
                 settled_from, (unsigned long long)digest);
    std::printf("step_ms=%.4f moving_ms=%.4f contacts=%.2f resting=%d below=%d\n", mean, moving,
                (double)contacts / options.steps, resting, below);
    PRAXReset();
    bodies.clear();
    BrActorFree(gGround_actor);
    BrModelFree(model);
    BrEnd();
    return 0;
}
