// Track circuits: road pieces, the actor tree, the map picture and accessories.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "tools/demobuild/demobuild.h"

namespace demobuild {

// ---- track circuits

struct tCircuit_quad {
    // Each maker in this file lists corners 0 to 3 round the outline in a fixed direction, so that
    // the normal of a road, ground or patch quad points up and that of a wall points to the road.
    br_vector3 p[4];
    std::string material;
    br_vector2 uv[4] = {{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}};
};

// World lengths per repeat of a texture across the ground and up a wall.
const double kGround_tile = 0.5, kWall_tile = 0.5;
// The kerb's outer edge above the road: a slope from the road's edge.
const double kKerb_rise = 0.015;
// The sandy ground around the road, and a patch's height above it.
const double kGround_level = -0.05, kPatch_rise = 0.005;
// The verge: a strip of ground outside each wall, a patch of its own
// material (the ground runs on under the road; the verge does not).
const double kVerge_width = 0.5;

// Texture coordinates laid over the quad from its world place, so that a
// texture repeats at one size however long or wide the quad is: the
// ground seen from above, a wall along its length.
void MapFromWorld(tCircuit_quad* q, bool wall) {
    // On the ground a coordinate depends on world place alone: x = 3 gives u = 6 in every quad, so
    // the texture runs on across shared edges. A wall's u starts from zero at its own corner 0,
    // while its v follows the world height. The corners must be set before this is called.
    for (int k = 0; k < 4; k++) {
        const br_vector3& p = q->p[k];
        if (wall) {
            const br_vector3& a = q->p[0];
            double along = std::hypot(p.v[0] - a.v[0], p.v[2] - a.v[2]);
            q->uv[k] = br_vector2{{(float)(along / kWall_tile), (float)(p.v[1] / kWall_tile)}};
        } else {
            q->uv[k] = br_vector2{{(float)(p.v[0] / kGround_tile), (float)(p.v[2] / kGround_tile)}};
        }
    }
}

// The circuit being built. Circuit resets it, Straight and Bend lay road from its current place
// and move that place on, Loose and Patch add to its lists, and EndCircuit turns the whole into
// models and an actor file.
struct tCircuit {
    std::string models, actor, name;
    // Cells along each side, so 4 means a grid of 16 track pieces.
    int cells = 1;
    double width = 6, kerb = 0.5, wall = 0.8, margin = 4, cone = 0.4;
    double x = 0, y = 0, z = 0, heading = 0;  // heading 0 along -z, increasing to the right
    std::vector<tCircuit_quad> quads;
    struct tLoose {
        double x, z;
        int number;
        std::string model;  // empty: the cone
        // Filled only along with a model name; the cone takes its size from the circuit's cone
        // setting.
        double size[3];
        std::string material;
    };
    std::vector<tLoose> loose;
    // Flat patches just above the ground (not on the race map).
    std::vector<tCircuit_quad> patches;
    // True from Circuit to EndCircuit. The quads outlive it, because CircuitMap draws them once
    // the circuit is ended.
    bool open = false;
};
tCircuit gCircuit;

br_vector3 V(double x, double y, double z) { return br_vector3{{(float)x, (float)y, (float)z}}; }

// One cross-section of the road: centre, heading, height and bank (radians).
struct tSection {
    // Bank is positive in a right bend and negative in a left one.
    double x, y, z, heading, bank;
};

// Joins two cross-sections, a behind b in the driving direction; swapping them would turn the
// surfaces over. With width 6 and kerb 0.5 the road spans -3 to 3, the kerbs reach 3.5 either
// side, the walls stand there, and the verges run on to 4.
void AddSection(const tSection& a, const tSection& b) {
    double w = gCircuit.width / 2, k = gCircuit.kerb;
    auto at = [](const tSection& s, double lateral, double raise) {
        // The unit vector to the driver's right: heading 0 gives +x, and a quarter turn to the
        // right gives +z.
        double rx = std::cos(s.heading), rz = std::sin(s.heading);
        // The outside of a right bend (negative lateral) is the higher one.
        return V(s.x + rx * lateral, s.y - lateral * std::tan(s.bank) + raise, s.z + rz * lateral);
    };
    // Kerbs slope up from the road's edges, so a wheel rolls onto them.
    struct {
        double from, to, raise_from, raise_to;
        const char* material;
    } strips[] = {{-w - k, -w, kKerb_rise, 0.0, "1KERB.MAT"},
                  {-w, w, 0.0, 0.0, "ROAD.MAT"},
                  {w, w + k, 0.0, kKerb_rise, "1KERB.MAT"}};
    for (const auto& strip : strips) {
        // Going a-from, a-to, b-to, b-from makes the face look up.
        gCircuit.quads.push_back({{at(a, strip.from, strip.raise_from), at(a, strip.to, strip.raise_to),
                                   at(b, strip.to, strip.raise_to), at(b, strip.from, strip.raise_from)},
                                  strip.material});
        MapFromWorld(&gCircuit.quads.back(), false);
    }
    // Walls face the road: the right-hand wall's corners go the other way.
    for (double side : {-(w + k), w + k}) {
        const tSection& first = side < 0 ? a : b;
        const tSection& second = side < 0 ? b : a;
        // The wall starts at the kerb's raised outer edge, so no gap shows between them, and it
        // follows the bank and hill through the same helper.
        gCircuit.quads.push_back(
            {{at(first, side, kKerb_rise), at(second, side, kKerb_rise), at(second, side, kKerb_rise + gCircuit.wall),
              at(first, side, kKerb_rise + gCircuit.wall)},
             "WALL.MAT"});
        MapFromWorld(&gCircuit.quads.back(), true);
    }
    // Takes only x and z from the section and drops its height, so a verge lies at -0.045 even
    // beside a hill or a banked bend. The small step above the ground keeps the two surfaces from
    // sharing one plane.
    auto flat = [&](const tSection& s, double lateral) {
        br_vector3 p = at(s, lateral, 0.0);
        p.v[1] = (float)(kGround_level + kPatch_rise);
        return p;
    };
    for (double from : {-(w + k + kVerge_width), w + k}) {
        double to = from + kVerge_width;
        gCircuit.patches.push_back({{flat(a, from), flat(a, to), flat(b, to), flat(b, from)}, "2VERGE.MAT"});
        MapFromWorld(&gCircuit.patches.back(), false);
    }
}

bool Circuit(tRecipe_state* state, const std::vector<std::string>& args) {
    // The last value is the cone's size when CONE is not given.
    double n[6] = {0, 0, 0, 0, 0, 0.4};
    // The argument count is tested first, since the later tests index into the list.
    if ((args.size() != 8 && args.size() != 9) || !Number(args[3], &n[0]) || !Number(args[4], &n[1]) ||
        !Number(args[5], &n[2]) || !Number(args[6], &n[3]) || !Number(args[7], &n[4]) ||
        (args.size() == 9 && !Number(args[8], &n[5])) || n[0] < 1 || n[0] > 50 || n[1] <= 0 || n[5] <= 0) {
        return Fail(state, "circuit MODELS ACTOR TRACK CELLS WIDTH KERB WALL MARGIN [CONE]");
    }
    // Start from a fresh circuit at the origin with heading 0. Without this the road, patches and
    // loose objects of an earlier circuit would be built again into the new one.
    gCircuit = tCircuit();
    gCircuit.models = args[0];
    gCircuit.actor = args[1];
    gCircuit.name = args[2];
    gCircuit.cells = (int)n[0];
    gCircuit.width = n[1];
    gCircuit.kerb = n[2];
    gCircuit.wall = n[3];
    gCircuit.margin = n[4];
    gCircuit.cone = n[5];
    gCircuit.open = true;
    return true;
}

// Height of a hill t along a straight: a smooth climb over the first 0.6, level to 0.75, an even
// drop to 0.9, then flat. With length 20 and height 2, t = 6 gives s = 0.5 and height 1, t = 13
// gives 2, and t = 16 gives 2 * 0.1 / 0.15 = 1.33.
double HillHeight(double t, double length, double height) {
    double u = t / length;
    if (u < 0.6) {
        double s = u / 0.6;
        // This curve has no slope at either end, so the climb meets the level road before it and
        // the top after it without a crease.
        return height * s * s * (3 - 2 * s);
    }
    if (u < 0.75) {
        return height;
    }
    if (u < 0.9) {
        return height * (0.9 - u) / 0.15;
    }
    return 0.0;
}

bool Straight(tRecipe_state* state, const std::vector<std::string>& args) {
    double length, hill;
    if (!gCircuit.open || args.size() != 2 || !Number(args[0], &length) || !Number(args[1], &hill) || length <= 0) {
        return Fail(state, "straight LENGTH HILL (inside a circuit)");
    }
    // A hill needs about four sections per unit to show its curve; flat road gets pieces of at
    // most one unit. Length 20 gives 80 steps with a hill and 20 without, and a flat 2.5 gives 3.
    // A HILL of zero or less means flat.
    int steps = hill > 0 ? (int)(length * 4) : (int)std::ceil(length);
    double hx = std::sin(gCircuit.heading), hz = -std::cos(gCircuit.heading);
    tSection previous = {gCircuit.x, gCircuit.y, gCircuit.z, gCircuit.heading, 0};
    for (int i = 1; i <= steps; i++) {
        // Each section is measured from the start of the straight and not from the one before, so
        // rounding does not build up.
        double t = length * i / steps;
        tSection next = {gCircuit.x + hx * t, gCircuit.y + (hill > 0 ? HillHeight(t, length, hill) : 0),
                         gCircuit.z + hz * t, gCircuit.heading, 0};
        AddSection(previous, next);
        previous = next;
    }
    // The height is not carried over, because HillHeight is back at 0 by the end and the next
    // piece starts at the circuit's own level.
    gCircuit.x = previous.x;
    gCircuit.z = previous.z;
    return true;
}

bool Bend(tRecipe_state* state, const std::vector<std::string>& args) {
    double radius, degrees, bank;
    // The radius must exceed half the road plus the kerb, or the inner wall would reach the bend's
    // centre and the sections would fold over. Width 6 and kerb 0.5 need more than 3.5.
    if (!gCircuit.open || args.size() != 3 || !Number(args[0], &radius) || !Number(args[1], &degrees) ||
        !Number(args[2], &bank) || radius <= gCircuit.width / 2 + gCircuit.kerb) {
        return Fail(state, "bend RADIUS DEGREES BANK (inside a circuit, wider than the road)");
    }
    const double pi = 3.14159265358979;
    double sign = degrees >= 0 ? 1 : -1;
    // The centre lies one radius to the right for positive degrees and to the left for negative.
    // From the origin at heading 0, radius 10 and 90 degrees put it at (10, 0), and the bend ends
    // at x = 10, z = -10.
    double cx = gCircuit.x + sign * radius * std::cos(gCircuit.heading);
    double cz = gCircuit.z + sign * radius * std::sin(gCircuit.heading);
    // At most five degrees a step: 90 degrees give 18 steps, 92 give 19 slightly shorter ones.
    int steps = (int)std::ceil(std::fabs(degrees) / 5);
    // The bank rises in over the first and out over the last fifth.
    auto bank_at = [&](int i) {
        double u = (double)i / steps;
        // Zero at both ends, so the bend meets a level straight without a tear. With 18 steps the
        // ramp is 0.28 at step 1 and reaches its full 1 by step 4.
        double ramp = std::min(1.0, std::min(u, 1 - u) * 5);
        return sign * bank * ramp * pi / 180;
    };
    tSection previous = {gCircuit.x, gCircuit.y, gCircuit.z, gCircuit.heading, bank_at(0)};
    for (int i = 1; i <= steps; i++) {
        double heading = gCircuit.heading + degrees * pi / 180 * i / steps;
        tSection next = {cx - sign * radius * std::cos(heading), gCircuit.y, cz - sign * radius * std::sin(heading),
                         heading, bank_at(i)};
        AddSection(previous, next);
        previous = next;
    }
    gCircuit.x = previous.x;
    gCircuit.z = previous.z;
    // The heading is read by the sections above until the loop ends, so it may change only here.
    gCircuit.heading = previous.heading;
    return true;
}

bool Loose(tRecipe_state* state, const std::vector<std::string>& args) {
    double x, z, number;
    // The braces zero the size, which the three-argument form leaves unset.
    tCircuit::tLoose l{};
    bool shaped =
        args.size() == 8 && Number(args[4], &l.size[0]) && Number(args[5], &l.size[1]) && Number(args[6], &l.size[2]);
    // NUMBER stops at 99 because the actor's name gives it two digits.
    if (!gCircuit.open || (args.size() != 3 && !shaped) || !Number(args[0], &x) || !Number(args[1], &z) ||
        !Number(args[2], &number) || number < 0 || number > 99) {
        return Fail(state, "loose X Z NUMBER [MODEL SX SY SZ MATERIAL] (inside a circuit, NUMBER 0..99)");
    }
    l.x = x;
    l.z = z;
    l.number = (int)number;
    if (shaped) {
        l.model = args[3];
        l.material = args[7];
    }
    gCircuit.loose.push_back(l);
    return true;
}

// A patch of a surface lying on the ground, from (x0, z0) to (x1, z1).
bool Patch(tRecipe_state* state, const std::vector<std::string>& args) {
    double x0, z0, x1, z1;
    if (!gCircuit.open || args.size() != 5 || !Number(args[0], &x0) || !Number(args[1], &z0) || !Number(args[2], &x1) ||
        !Number(args[3], &z1) || x1 <= x0 || z1 <= z0) {
        return Fail(state, "patch X0 Z0 X1 Z1 MATERIAL (inside a circuit, X0 < X1, Z0 < Z1)");
    }
    const double y = kGround_level + kPatch_rise;
    // Patches stay out of the road's quads, so they neither show on the map nor widen the track's
    // box in EndCircuit. The corners go round so that the face looks up.
    gCircuit.patches.push_back({{V(x0, y, z0), V(x0, y, z1), V(x1, y, z1), V(x1, y, z0)}, args[4]});
    MapFromWorld(&gCircuit.patches.back(), false);
    return true;
}

// Quads (corners in order) into a model, two faces each.
br_model* QuadModel(const std::string& name, const std::vector<const tCircuit_quad*>& quads) {
    // Corners are not shared between quads, as neighbours may differ in texture coordinates and
    // material. Vertex numbers are stored in 16 bits, so a model must not go beyond 16384 quads.
    br_model* model = BrModelAllocate(name.c_str(), (int)quads.size() * 4, (int)quads.size() * 2);
    std::map<std::string, br_material*> materials;
    for (size_t q = 0; q < quads.size(); q++) {
        // A material is made once per model for each name, at its first use; the reference writes
        // it back into the map.
        br_material*& material = materials[quads[q]->material];
        if (material == nullptr) {
            material = NamedMaterial(model, quads[q]->material);
        }
        for (int k = 0; k < 4; k++) {
            br_vertex* v = &model->vertices[q * 4 + k];
            v->p = quads[q]->p[k];
            v->map = quads[q]->uv[k];
            v->red = v->green = v->blue = 255;
        }
        // Both triangles keep the quad's direction round, split from corner 0 to corner 2. Quad 3
        // has vertices 12 to 15 and gives faces 12, 13, 14 and 12, 14, 15.
        int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; f++) {
            br_face* face = &model->faces[q * 2 + f];
            for (int k = 0; k < 3; k++) {
                face->vertices[k] = (br_uint16)(q * 4 + order[f][k]);
            }
            face->material = material;
            face->smoothing = 1;
        }
    }
    // Must come after all the vertices and faces are filled, as it prepares the model from them.
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

// The name belongs to the actor and goes with it, but the model does not: the caller must keep it
// while the actor is in use and see to its freeing.
br_actor* ModelActor(const std::string& name, br_model* model) {
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    actor->identifier = BrResStrDup(actor, name.c_str());
    actor->model = model;
    return actor;
}

// Whether pixel centre (x, y) lies inside the quad's top-down outline.
bool InsideFromAbove(const tCircuit_quad& q, double scale, double ox, double oy, double x, double y) {
    // The point is inside when it lies on the same side of all four edges, whichever way round
    // they go, which holds for convex quads. A point exactly on an edge still counts; a quad with
    // no area seen from above gives false.
    int sign = 0;
    for (int i = 0; i < 4; i++) {
        const br_vector3& a = q.p[i];
        const br_vector3& b = q.p[(i + 1) % 4];
        double ax = scale * a.v[0] + ox, ay = scale * a.v[2] + oy;
        double bx = scale * b.v[0] + ox, by = scale * b.v[2] + oy;
        double cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        int side = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (side != 0) {
            if (sign != 0 && side != sign) {
                return false;
            }
            sign = side;
        }
    }
    return sign != 0;
}

bool CircuitMap(tRecipe_state* state, const std::vector<std::string>& args) {
    double w, h, scale, ox, oy;
    uint32_t colours[4];
    bool ok = args.size() == 10 && Number(args[1], &w) && Number(args[2], &h) && Number(args[3], &scale) &&
              Number(args[4], &ox) && Number(args[5], &oy) && w >= 1 && h >= 1 && w <= 1024 && h <= 1024 && scale > 0;
    // The colours are read only when the checks before passed, so the index never runs past the
    // ten arguments.
    for (int i = 0; ok && i < 4; i++) {
        ok = Colour(args[6 + i], &colours[i]);
    }
    // The circuit must be ended first, but its quads must still be there.
    if (!ok || gCircuit.open || gCircuit.quads.empty()) {
        return Fail(state, "circuitmap PATH W H SCALE OX OY GROUND ROAD KERB WALL (after a circuit)");
    }
    int width = (int)w, height = (int)h;
    // Walls drawn last, so that they outline the road.
    std::vector<uint32_t> pixels((size_t)width * height, colours[0]);
    for (int pass = 0; pass < 2; pass++) {
        for (const tCircuit_quad& q : gCircuit.quads) {
            bool wall = q.material == "WALL.MAT";
            if (wall != (pass == 1)) {
                continue;
            }
            uint32_t colour = wall ? colours[3] : q.material == "ROAD.MAT" ? colours[1] : colours[2];
            double lo_x = 1e9, lo_y = 1e9, hi_x = -1e9, hi_y = -1e9;
            for (const br_vector3& p : q.p) {
                // World x goes across the picture and world z down it: with SCALE 4 and OX 32, x =
                // 5 falls at pixel 52.
                lo_x = std::min(lo_x, scale * p.v[0] + ox);
                hi_x = std::max(hi_x, scale * p.v[0] + ox);
                lo_y = std::min(lo_y, scale * p.v[2] + oy);
                hi_y = std::max(hi_y, scale * p.v[2] + oy);
            }
            // InsideFromAbove can't serve here: from above, a wall's top edge covers its bottom
            // edge, so the quad has no area.
            if (wall) {
                // A wall is an edge seen from above: mark the pixels it crosses.
                for (int y = std::max(0, (int)std::floor(lo_y)); y <= std::min(height - 1, (int)hi_y); y++) {
                    for (int x = std::max(0, (int)std::floor(lo_x)); x <= std::min(width - 1, (int)hi_x); x++) {
                        pixels[(size_t)y * width + x] = colour;
                    }
                }
                continue;
            }
            // Only the quad's own box is searched, cut to the picture, so parts of the road
            // outside it are left out.
            for (int y = std::max(0, (int)std::floor(lo_y)); y <= std::min(height - 1, (int)hi_y); y++) {
                for (int x = std::max(0, (int)std::floor(lo_x)); x <= std::min(width - 1, (int)hi_x); x++) {
                    if (InsideFromAbove(q, scale, ox, oy, x + 0.5, y + 0.5)) {
                        pixels[(size_t)y * width + x] = colour;
                    }
                }
            }
        }
    }
    return WriteRgbTiff(state, args[0], width, height, [&](int x, int y) { return pixels[(size_t)y * width + x]; });
}

bool EndCircuit(tRecipe_state* state, const std::vector<std::string>& args) {
    if (!gCircuit.open || !args.empty()) {
        return Fail(state, "endcircuit (after a circuit)");
    }
    // Closed before the checks, so a circuit that fails here can't be added to any more.
    gCircuit.open = false;
    // The road began at the origin and must come back to it. The small tolerance takes up the
    // rounding of the bends' sines and cosines.
    if (std::fabs(gCircuit.x) > 0.01 || std::fabs(gCircuit.z) > 0.01) {
        return Fail(state, "the circuit does not close: it ends at " + std::to_string(gCircuit.x) + ", " +
                               std::to_string(gCircuit.z));
    }
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (const tCircuit_quad& q : gCircuit.quads) {
        for (const br_vector3& p : q.p) {
            for (int a = 0; a < 2; a++) {
                // Index 0 is x and 1 is z, hence the doubled index into the vector.
                lo[a] = std::min(lo[a], (double)p.v[a * 2]);
                hi[a] = std::max(hi[a], (double)p.v[a * 2]);
            }
        }
    }
    int n = gCircuit.cells;
    double size[2];
    for (int a = 0; a < 2; a++) {
        lo[a] -= gCircuit.margin;
        hi[a] += gCircuit.margin;
        // Cells may be oblong, as each axis is divided by itself. Road from -10 to 30 with margin
        // 4 and 4 cells gives -14 to 34, cells of 12.
        size[a] = (hi[a] - lo[a]) / n;
    }
    // The ground: one quad per cell, so the track's box is the grid's.
    std::vector<tCircuit_quad> ground;
    for (int cz = 0; cz < n; cz++) {
        for (int cx = 0; cx < n; cx++) {
            double x0 = lo[0] + cx * size[0], z0 = lo[1] + cz * size[1];
            ground.push_back({{V(x0, kGround_level, z0), V(x0, kGround_level, z0 + size[1]),
                               V(x0 + size[0], kGround_level, z0 + size[1]), V(x0 + size[0], kGround_level, z0)},
                              "2GRASS.MAT"});
            MapFromWorld(&ground.back(), false);
        }
    }
    // The cells hold pointers into the three quad lists, so none of these may grow from here until
    // the models are made.
    std::vector<std::vector<const tCircuit_quad*>> cells((size_t)n * n);
    auto cell_of = [&](double x, double z) {
        // Clamping gives an object placed beyond the grid the nearest edge cell instead of an
        // index outside the list.
        int cx = std::clamp((int)((x - lo[0]) / size[0]), 0, n - 1);
        int cz = std::clamp((int)((z - lo[1]) / size[1]), 0, n - 1);
        return (size_t)cz * n + cx;
    };
    for (const std::vector<tCircuit_quad>* list : {&gCircuit.quads, &gCircuit.patches, &ground}) {
        for (const tCircuit_quad& q : *list) {
            // A quad goes whole to the cell holding the mean of its corners, even if it overhangs
            // the next. Each ground quad's centre is in its own cell, so no piece is left empty.
            double x = 0, z = 0;
            for (const br_vector3& p : q.p) {
                x += p.v[0] / 4;
                z += p.v[2] / 4;
            }
            cells[cell_of(x, z)].push_back(&q);
        }
    }
    char root_name[64];
    // A track "Town" with 4 cells and 3 loose objects gives "PPT1 4 4 0 3".
    std::snprintf(root_name, sizeof(root_name), "PP%c1 %d %d 0 %d", gCircuit.name.empty() ? 'T' : gCircuit.name[0], n,
                  n, (int)gCircuit.loose.size());
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    root->identifier = BrResStrDup(root, root_name);
    std::vector<br_model*>& models = state->models[gCircuit.models];
    std::vector<br_actor*> pieces((size_t)n * n, nullptr);
    for (int cz = 0; cz < n; cz++) {
        for (int cx = 0; cx < n; cx++) {
            char name[32];
            // The column comes first in the name, though the lists are stored row by row. The
            // model and its actor share this name.
            std::snprintf(name, sizeof(name), "%d %d %s", cx, cz, gCircuit.name.c_str());
            br_model* model = QuadModel(name, cells[(size_t)cz * n + cx]);
            // The piece's model stays in the recipe's list after the actors are freed.
            models.push_back(model);
            pieces[(size_t)cz * n + cx] = BrActorAdd(root, ModelActor(name, model));
        }
    }
    // The cone, and each other loose object's model: a box standing on its base.
    auto standing_box = [&](const std::string& model_name, const double size[3], const std::string& material) {
        br_model* box = BrModelAllocate(model_name.c_str(), 8, 12);
        br_material* box_material = NamedMaterial(box, material);
        for (int i = 0; i < 8; i++) {
            // The bits of i choose the corner: 1 for the x side, 2 for the top, 4 for the z side.
            // So i = 5 is the base corner at +x, +z, and the origin is the middle of the base.
            box->vertices[i].p =
                V(i & 1 ? size[0] / 2 : -size[0] / 2, i & 2 ? size[1] : 0.0, i & 4 ? size[2] / 2 : -size[2] / 2);
            box->vertices[i].red = box->vertices[i].green = box->vertices[i].blue = 255;
        }
        // Two triangles a side, ordered so that each faces outwards.
        int box_faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
        for (int f = 0; f < 12; f++) {
            for (int k = 0; k < 3; k++) {
                box->faces[f].vertices[k] = (br_uint16)box_faces[f][k];
            }
            box->faces[f].material = box_material;
        }
        BrModelUpdate(box, BR_MODU_ALL);
        models.push_back(box);
        return box;
    };
    // Twice as high as it is wide: 0.4 gives 0.8.
    const double cone_size[3] = {gCircuit.cone, 2 * gCircuit.cone, gCircuit.cone};
    br_model* cone = standing_box("CONE", cone_size, "CONE.MAT");
    std::map<std::string, br_model*> loose_models;
    for (size_t i = 0; i < gCircuit.loose.size(); i++) {
        const tCircuit::tLoose& l = gCircuit.loose[i];
        br_model* model = cone;
        if (!l.model.empty()) {
            // The first object to name a model sets its size and material; later ones with the
            // same name share that box, and their own values are not used.
            br_model*& made = loose_models[l.model];
            if (made == nullptr) {
                made = standing_box(l.model, l.size, l.material);
            }
            model = made;
        }
        char name[32];
        // NUMBER 7 as the thirteenth object gives "&07A0012"; the running index keeps names apart
        // when numbers repeat.
        std::snprintf(name, sizeof(name), "&%02dA%04d", l.number, (int)i);
        br_actor* actor = ModelActor(name, model);
        actor->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&actor->t.t.mat);
        // Row 3 of the matrix is the move. Its y stays 0, the level of unraised road.
        actor->t.t.mat.m[3][0] = (float)l.x;
        actor->t.t.mat.m[3][2] = (float)l.z;
        BrActorAdd(pieces[cell_of(l.x, l.z)], actor);
    }
    std::vector<br_model*> prop_models;
    for (const tProp& prop : state->props[gCircuit.actor]) {
        // An empty model that only carries the name for the actor file to refer to. It is kept in
        // a list of its own because, unlike the pieces and boxes, it must be freed here.
        prop_models.push_back(BrModelAllocate(prop.model.c_str(), 0, 0));
        br_actor* actor = ModelActor(prop.name, prop_models.back());
        actor->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&actor->t.t.mat);
        for (int a = 0; a < 3; a++) {
            actor->t.t.mat.m[3][a] = (float)prop.p[a];
        }
        BrActorAdd(pieces[cell_of(prop.p[0], prop.p[2])], actor);
    }
    bool ok = BrActorSave(Output(state, gCircuit.actor).c_str(), root) == 1;
    // The actors go before the models they point to, and both only after the save.
    BrActorFree(root);
    for (br_model* model : prop_models) {
        BrModelFree(model);
    }
    return ok || Fail(state, "cannot write " + gCircuit.actor);
}

bool Accessory(tRecipe_state* state, const std::vector<std::string>& args) {
    double p[3];
    if (args.size() != 6 || !Number(args[3], &p[0]) || !Number(args[4], &p[1]) || !Number(args[5], &p[2])) {
        return Fail(state, "accessory PATH NAME MODEL X Y Z");
    }
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    // Again an empty model, there for its name alone; it is not added to the recipe's models and
    // is freed below.
    br_model* model = BrModelAllocate(args[2].c_str(), 0, 0);
    br_actor* actor = BrActorAdd(root, ModelActor(args[1], model));
    actor->t.type = BR_TRANSFORM_MATRIX34;
    BrMatrix34Identity(&actor->t.t.mat);
    for (int a = 0; a < 3; a++) {
        actor->t.t.mat.m[3][a] = (float)p[a];
    }
    bool ok = BrActorSave(Output(state, args[0]).c_str(), root) == 1;
    BrActorFree(root);
    BrModelFree(model);
    return ok || Fail(state, "cannot write " + args[0]);
}

}  // namespace demobuild
