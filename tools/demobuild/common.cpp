// The demo builder's shared readers and writers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tools/demobuild/demobuild.h"

namespace demobuild {

bool Fail(tRecipe_state* state, const std::string& message) {
    std::fprintf(stderr, "demobuild: %s: %s\n", state->where.c_str(), message.c_str());
    return false;
}

bool Colour(const std::string& text, uint32_t* out) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (text.size() != 6 || *end != 0) {
        return false;
    }
    *out = (uint32_t)value;
    return true;
}

bool Number(const std::string& text, double* out) {
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == 0;
}

// The output path of a recipe path, its folders made.
std::string Output(tRecipe_state* state, const std::string& relative) {
    fs::path path = state->game / relative;
    fs::create_directories(path.parent_path());
    return path.string();
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (uint32_t)(ca + (cb - ca) * t + 0.5) << shift;
    }
    return out;
}

int Nearest(const std::vector<uint32_t>& palette, uint32_t colour) {
    int best = 0, best_distance = 1 << 30;
    for (int i = 0; i < 256; i++) {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            int c = (int)((palette[i] >> shift) & 0xFF) - (int)((colour >> shift) & 0xFF);
            d += c * c;
        }
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

bool SavePixelmap(tRecipe_state* state, const std::string& path, br_pixelmap* pm) {
    bool ok = BrPixelmapSave(Output(state, path).c_str(), pm) == 1;
    BrPixelmapFree(pm);
    return ok || Fail(state, "cannot write " + path);
}

// The colour of a pattern at (x, y): the share of c2 from 0 to 1.
double PatternShare(const std::string& pattern, int x, int y, int w, int h, int size) {
    if (pattern == "checker") {
        return ((x / size) + (y / size)) % 2;
    }
    if (pattern == "stripes") {
        return ((x + y) / size) % 2;
    }
    if (pattern == "bricks") {
        int row = y / size;
        int offset = (row % 2) * size;
        bool mortar = y % size == 0 || (x + offset) % (2 * size) == 0;
        return mortar ? 1.0 : 0.0;
    }
    if (pattern == "gradient") {
        return h > 1 ? (double)y / (h - 1) : 0.0;
    }
    if (pattern == "ramp") {
        return w > 1 ? (double)x / (w - 1) : 0.0;
    }
    if (pattern == "frame") {
        bool edge = x < size || y < size || x >= w - size || y >= h - size;
        return edge ? 0.0 : 1.0;
    }
    if (pattern == "speckle") {
        // One texel in SIZE (on average) of the second colour, scattered.
        uint32_t hash = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u;
        hash ^= hash >> 13;
        hash *= 0x5bd1e995u;
        hash ^= hash >> 15;
        return hash % (uint32_t)size == 0 ? 1.0 : 0.0;
    }
    if (pattern == "meter") {
        // A band of 13 segments along the top eighth: the first SIZE lit,
        // the others at half share; clear below it.
        int top = h / 32, bottom = h / 8, segment = w / 13;
        if (y < top || y >= bottom || segment < 2 || x % segment == segment - 1 || x >= 13 * segment) {
            return 0.0;
        }
        return x / segment < size ? 1.0 : 0.5;
    }
    if (pattern == "digits" || pattern == "numerals") {
        // The numbers 1 to 9 and 0 (for 10), or 0 to 9 for numerals, in
        // frames of h / 10 stacked downwards, each a block letter SIZE pixels
        // a dot, centred, with a half-share outline.
        int frame = h >= 10 ? h / 10 : 1;
        int digit = y / frame;
        int first = pattern == "digits" ? 1 : 0;
        int ox = (w - 5 * size) / 2, oy = (frame - 7 * size) / 2;
        auto lit = [&](int px, int py) {
            int fy = py - digit * frame;
            return px >= ox && fy >= oy &&
                   BlockLetterPixel('0' + (digit + first) % 10, (px - ox) / size, (fy - oy) / size);
        };
        if (digit > 9) {
            return 0.0;
        }
        if (lit(x, y)) {
            return 1.0;
        }
        for (int dy = -1; dy <= 1; dy++) {
            for (int dx = -1; dx <= 1; dx++) {
                int fy = y + dy - digit * frame;
                if (fy >= 0 && fy < frame && x + dx >= 0 && x + dx < w && lit(x + dx, y + dy)) {
                    return 0.5;
                }
            }
        }
        return 0.0;
    }
    if (pattern == "rings") {
        int dx = x - w / 2, dy = y - h / 2;
        int r = 0;
        while ((r + 1) * (r + 1) <= dx * dx + dy * dy) {
            r++;
        }
        return (r / size) % 2;
    }
    return -1.0;
}

// Adds a box of the given size about centre to a model, from vertex v0 and
// face f0: each side four corners of its own (for the mapping), two faces.
void AppendBox(br_model* model, int v0, int f0, const double centre[3], const double s[3], br_material* material) {
    for (int side = 0; side < 6; side++) {
        int axis = side / 2;
        float sign = side % 2 ? 1.0f : -1.0f;
        int u_axis = (axis + 1) % 3, v_axis = (axis + 2) % 3;
        for (int k = 0; k < 4; k++) {
            br_vertex* v = &model->vertices[v0 + side * 4 + k];
            float u = (k == 1 || k == 2) ? 1.0f : -1.0f;
            float w = (k >= 2) ? 1.0f : -1.0f;
            v->p.v[axis] = (float)centre[axis] + sign * (float)s[axis] / 2;
            v->p.v[u_axis] = (float)centre[u_axis] + u * (float)s[u_axis] / 2;
            v->p.v[v_axis] = (float)centre[v_axis] + w * (float)s[v_axis] / 2;
            v->map.v[0] = (u + 1) / 2;
            v->map.v[1] = (w + 1) / 2;
            v->red = v->green = v->blue = 255;
        }
        int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; f++) {
            br_face* face = &model->faces[f0 + side * 2 + f];
            for (int k = 0; k < 3; k++) {
                int corner = sign > 0 ? order[f][k] : order[f][2 - k];
                face->vertices[k] = (br_uint16)(v0 + side * 4 + corner);
            }
            face->material = material;
            face->smoothing = 1;
        }
    }
}

// A material reference by name, owned by the model.
br_material* NamedMaterial(br_model* model, const std::string& name) {
    br_material* material = BrMaterialAllocate(name.c_str());
    BrResAdd(model, material);
    return material;
}

// Numbers from args[first..first + count).
bool Numbers(const std::vector<std::string>& args, size_t first, size_t count, double* out) {
    for (size_t i = 0; i < count; i++) {
        if (first + i >= args.size() || !Number(args[first + i], &out[i]) || out[i] < 0) {
            return false;
        }
    }
    return true;
}

bool WriteBytes(tRecipe_state* state, const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(Output(state, path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return (!bytes.empty() && (bool)out) || Fail(state, "cannot write " + path);
}

}  // namespace demobuild
