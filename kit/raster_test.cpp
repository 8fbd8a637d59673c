#include "kit/raster.h"
#include "kit/raster_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A colour and depth buffer with guard pixels all around the target
// rectangle, so that any write outside it shows.
struct Buffers {
    static constexpr int kGuard = 8;
    static constexpr uint16_t kGuardValue = 0xA5A5;
    int w, h, pitch;
    std::vector<uint16_t> colour, depth;
    br_raster_target target;

    Buffers(int width, int height, int format = kBr_raster_565) : w(width), h(height), pitch(width + 2 * kGuard) {
        colour.assign((size_t)pitch * (h + 2 * kGuard), kGuardValue);
        depth.assign((size_t)pitch * (h + 2 * kGuard), kGuardValue);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                C(x, y) = 0;
                Z(x, y) = 0xFFFF;
            }
        target.colour = reinterpret_cast<uint8_t*>(&colour[(size_t)kGuard * pitch + kGuard]);
        target.colour_stride = pitch * 2;
        target.depth = reinterpret_cast<uint8_t*>(&depth[(size_t)kGuard * pitch + kGuard]);
        target.depth_stride = pitch * 2;
        target.width = w;
        target.height = h;
        target.format = format;
    }
    uint16_t& C(int x, int y) { return colour[(size_t)(y + kGuard) * pitch + x + kGuard]; }
    uint16_t& Z(int x, int y) { return depth[(size_t)(y + kGuard) * pitch + x + kGuard]; }
    bool GuardsIntact() {
        for (int y = -kGuard; y < h + kGuard; ++y)
            for (int x = -kGuard; x < w + kGuard; ++x) {
                bool inside = x >= 0 && y >= 0 && x < w && y < h;
                if (!inside && (C(x, y) != kGuardValue || Z(x, y) != kGuardValue)) return false;
            }
        return true;
    }
    int CountNonZero() {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += C(x, y) != 0;
        return n;
    }
};

br_raster_vertex V(float x, float y, float z = 100.0f) {
    br_raster_vertex v;
    std::memset(&v, 0, sizeof v);
    v.x = x;
    v.y = y;
    v.z = z;
    v.q = 1.0f;
    v.r = v.g = v.b = 255.0f;
    return v;
}

br_raster_vertex VT(float x, float y, float u, float v, float z = 100.0f) {
    br_raster_vertex r = V(x, y, z);
    r.u = u;
    r.v = v;
    return r;
}

br_raster_state Flat(int r, int g, int b, uint32_t flags = kBr_raster_depth) {
    br_raster_state s;
    std::memset(&s, 0, sizeof s);
    s.flags = flags;
    s.colour[0] = (uint8_t)r;
    s.colour[1] = (uint8_t)g;
    s.colour[2] = (uint8_t)b;
    s.opacity = 256;
    return s;
}

int Quad(const br_raster_target& t, const br_raster_state& s, const br_raster_vertex& a, const br_raster_vertex& b,
         const br_raster_vertex& c, const br_raster_vertex& d) {
    return BrRasterTriangle(&t, &s, &a, &b, &c) + BrRasterTriangle(&t, &s, &a, &c, &d);
}

const uint16_t kWhite = 0xFFFF;

TEST(Raster, RectangleCoversExactlyItsPixelCentres) {
    struct Case {
        float x0, y0, x1, y1;
        int px0, py0, px1, py1;
    };
    const Case cases[] = {
        {2.0f, 3.0f, 10.0f, 8.0f, 2, 3, 10, 8},  // edges on pixel borders
        {2.5f, 3.5f, 6.5f, 5.5f, 2, 3, 6, 5},    // edges through centres: top / left in, bottom / right out
        {2.6f, 3.4f, 6.4f, 5.6f, 3, 3, 6, 6},
        {-5.0f, -5.0f, 4.25f, 30.0f, 0, 0, 4, 16},  // partly outside the target
    };
    for (const Case& k : cases) {
        Buffers buf(16, 16);
        br_raster_state s = Flat(255, 255, 255);
        int n = Quad(buf.target, s, V(k.x0, k.y0), V(k.x1, k.y0), V(k.x1, k.y1), V(k.x0, k.y1));
        int expected = (k.px1 - k.px0) * (k.py1 - k.py0);
        EXPECT_EQ(n, expected) << k.x0 << "," << k.y0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool in = x >= k.px0 && x < k.px1 && y >= k.py0 && y < k.py1;
                EXPECT_EQ(buf.C(x, y), in ? kWhite : 0) << x << "," << y << " case " << k.x0;
            }
        EXPECT_TRUE(buf.GuardsIntact());
    }
}

// A fan of triangles around an inner point with awkward coordinates: every
// pixel is written at most once, and the pixels of the whole polygon exactly
// once.
TEST(Raster, SharedEdgesNeitherGapNorOverlap) {
    const float cx = 7.37f, cy = 8.11f;
    const float ring[][2] = {{1.13f, 2.71f},   {6.5f, 0.5f},  {14.9f, 1.02f}, {15.3f, 9.5f},
                             {12.01f, 15.77f}, {4.5f, 14.5f}, {0.2f, 9.99f}};
    const int n = sizeof ring / sizeof ring[0];
    std::vector<int> count(16 * 16, 0);
    int total = 0;
    for (int i = 0; i < n; ++i) {
        Buffers buf(16, 16);
        br_raster_state s = Flat(255, 255, 255, 0);
        br_raster_vertex a = V(cx, cy), b = V(ring[i][0], ring[i][1]),
                         c = V(ring[(i + 1) % n][0], ring[(i + 1) % n][1]);
        total += BrRasterTriangle(&buf.target, &s, &a, &b, &c);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) count[y * 16 + x] += buf.C(x, y) != 0;
    }
    // The same polygon as a fan from its first corner covers the same set.
    Buffers whole(16, 16);
    br_raster_state s = Flat(255, 255, 255, 0);
    int whole_n = 0;
    for (int i = 1; i + 1 < n; ++i) {
        br_raster_vertex a = V(ring[0][0], ring[0][1]), b = V(ring[i][0], ring[i][1]),
                         c = V(ring[i + 1][0], ring[i + 1][1]);
        whole_n += BrRasterTriangle(&whole.target, &s, &a, &b, &c);
    }
    int covered = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_LE(count[y * 16 + x], 1) << x << "," << y;
            EXPECT_EQ(count[y * 16 + x] == 1, whole.C(x, y) != 0) << x << "," << y;
            covered += count[y * 16 + x];
        }
    EXPECT_EQ(total, covered);
    EXPECT_EQ(whole_n, covered);
    EXPECT_GT(covered, 150);
}

// Tiny, thin and sliver triangles, many covering no pixel centre: each
// writes exactly the pixels whose centres lie inside it or on its top or
// left edge (worked out here from the vertices alone), and drawn in bands
// of a few rows it gives the pixels and depths of drawing it whole.
TEST(Raster, SmallAndThinTrianglesCoverExactlyTheirCentres) {
    const int W = 23, H = 19;
    uint32_t seed = 99;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    // Positions in 1/256 pixel, exact in a float (no rounding in the snap).
    auto at = [&next](int lo, int span) { return lo * 256 + (int)(next() % (uint32_t)(span * 256)); };
    struct Shape {
        int w, h;  // extent in pixels
    };
    const Shape shapes[] = {{1, 1}, {2, 2}, {30, 1}, {1, 25}, {6, 6}, {12, 3}};
    br_raster_state flat = Flat(255, 255, 255, 0), shaded = Flat(0, 0, 0, kBr_raster_depth | kBr_raster_shade);
    int triangles = 0, empty = 0, covered = 0, differ = 0;
    for (int i = 0; i < 2500; ++i) {
        const Shape& sh = shapes[i % 6];
        int64_t X[3], Y[3];
        const int x0 = at(-3, W + 6), y0 = at(-3, H + 6);
        for (int k = 0; k < 3; ++k) {
            X[k] = k == 0 ? x0 : x0 + at(0, sh.w) - sh.w * 128;
            Y[k] = k == 0 ? y0 : y0 + at(0, sh.h) - sh.h * 128;
        }
        if (i % 10 == 9) {
            // A needle: the third vertex just beside the line of the other two.
            X[2] = (X[0] + X[1]) / 2 + (int)(next() % 96) - 48;
            Y[2] = (Y[0] + Y[1]) / 2 + (int)(next() % 96) - 48;
        }
        br_raster_vertex v[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = V(X[k] / 256.0f, Y[k] / 256.0f, 100.0f + 7000.0f * (float)(next() % 8));
            v[k].r = (float)(next() % 256);
        }
        // The reference: centres with top <= y < bottom and left <= x < right
        // on the row, the two edges crossing the row found exactly.
        auto inside = [&](int64_t xc, int64_t yc) {
            int64_t n[2], d[2];
            int edges = 0;
            for (int e = 0; e < 3; ++e) {
                int64_t xa = X[e], ya = Y[e], xb = X[(e + 1) % 3], yb = Y[(e + 1) % 3];
                if (ya > yb) {
                    std::swap(xa, xb);
                    std::swap(ya, yb);
                }
                if (!(ya <= yc && yc < yb)) continue;
                if (edges == 2) return false;
                d[edges] = yb - ya;  // x on the row: n / d
                n[edges++] = xa * (yb - ya) + (yc - ya) * (xb - xa);
            }
            if (edges != 2) return false;
            const int l = n[0] * d[1] <= n[1] * d[0] ? 0 : 1, r = 1 - l;
            return xc * d[l] >= n[l] && xc * d[r] < n[r];
        };
        Buffers whole(W, H), banded(W, H);
        const int n = BrRasterTriangle(&whole.target, &flat, &v[0], &v[1], &v[2]);
        int expected = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool in = inside(256 * x + 128, 256 * y + 128);
                expected += in;
                differ += in != (whole.C(x, y) == kWhite);
            }
        EXPECT_EQ(n, expected) << "triangle " << i;
        ++triangles;
        empty += expected == 0;
        covered += expected;
        // Whole and in bands of 3 rows, through ready vertices.
        br_raster_setup s, b;
        ASSERT_TRUE(BrRasterSetUp(&s, &whole.target, &shaded));
        ASSERT_TRUE(BrRasterSetUp(&b, &banded.target, &shaded));
        br_raster_ready_vertex r[3];
        for (int k = 0; k < 3; ++k) {
            r[k].v = v[k];
            BrRasterReady(&b, &r[k]);
        }
        BrRasterTriangleSetUp(&s, &v[0], &v[1], &v[2]);
        for (int row = 0; row < H; row += 3) {
            BrRasterBandSet(row, row + 3, nullptr);
            BrRasterTriangleReady(&b, &r[0], &r[1], &r[2]);
        }
        BrRasterBandSet(0, 1 << 30, nullptr);
        ASSERT_TRUE(banded.GuardsIntact());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) differ += whole.C(x, y) != banded.C(x, y) || whole.Z(x, y) != banded.Z(x, y);
    }
    EXPECT_EQ(differ, 0);
    // Both kinds are there: triangles that cover no centre and ones that do.
    EXPECT_GT(empty, triangles / 5);
    EXPECT_GT(triangles - empty, triangles / 5);
    EXPECT_GT(covered, 1000);
}

TEST(Raster, BlendedSharedEdgeIsWrittenOnce) {
    Buffers buf(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) buf.C(x, y) = BrRasterPixel(0, 0, 0, kBr_raster_565);
    br_raster_state s = Flat(255, 255, 255, kBr_raster_blend);
    s.opacity = 128;
    Quad(buf.target, s, V(1.3f, 0.7f), V(14.2f, 2.9f), V(12.6f, 15.1f), V(0.4f, 11.8f));
    const uint16_t half = (uint16_t)((15 << 11) | (31 << 5) | 15);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_TRUE(buf.C(x, y) == 0 || buf.C(x, y) == half) << x << "," << y << " " << buf.C(x, y);
}

TEST(Raster, DepthRejectsTheFartherSurface) {
    for (int order = 0; order < 2; ++order) {
        Buffers buf(16, 16);
        br_raster_state nearer = Flat(255, 0, 0), farther = Flat(0, 0, 255);
        auto draw_near = [&] {
            Quad(buf.target, nearer, V(2, 2, 1000), V(12, 2, 1000), V(12, 12, 1000), V(2, 12, 1000));
        };
        auto draw_far = [&] {
            Quad(buf.target, farther, V(6, 6, 2000), V(16, 6, 2000), V(16, 16, 2000), V(6, 16, 2000));
        };
        if (order == 0) {
            draw_near();
            draw_far();
        } else {
            draw_far();
            draw_near();
        }
        EXPECT_EQ(buf.C(8, 8), BrRasterPixel(255, 0, 0, kBr_raster_565));
        EXPECT_EQ(buf.Z(8, 8), 1000);
        EXPECT_EQ(buf.C(14, 14), BrRasterPixel(0, 0, 255, kBr_raster_565));
        EXPECT_EQ(buf.Z(14, 14), 2000);
        EXPECT_EQ(buf.C(3, 3), BrRasterPixel(255, 0, 0, kBr_raster_565));
    }
}

TEST(Raster, EqualDepthKeepsTheFirstSurface) {
    Buffers buf(8, 8);
    br_raster_state a = Flat(255, 0, 0), b = Flat(0, 255, 0);
    Quad(buf.target, a, V(0, 0, 500), V(8, 0, 500), V(8, 8, 500), V(0, 8, 500));
    EXPECT_EQ(Quad(buf.target, b, V(0, 0, 500), V(8, 0, 500), V(8, 8, 500), V(0, 8, 500)), 0);
    EXPECT_EQ(buf.C(4, 4), BrRasterPixel(255, 0, 0, kBr_raster_565));
}

TEST(Raster, ColourKeyLeavesTargetAndDepthUntouched) {
    // 2 x 2 texture: texel (1, 0) is 0.
    uint16_t texels[4] = {0x07E0, 0, 0x001F, 0xF800};
    Buffers buf(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) buf.C(x, y) = 0x1234;
    br_raster_state s = Flat(0, 0, 0, kBr_raster_depth | kBr_raster_texture | kBr_raster_colour_key);
    s.texture.pixels = reinterpret_cast<const uint8_t*>(texels);
    s.texture.stride = 4;
    s.texture.width = s.texture.height = 2;
    s.texture.kind = kBr_texels_16;
    int n = Quad(buf.target, s, VT(0, 0, 0, 0), VT(8, 0, 1, 0), VT(8, 8, 1, 1), VT(0, 8, 0, 1));
    EXPECT_EQ(n, 48);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint16_t want = texels[(y / 4) * 2 + x / 4];
            if (want == 0) {
                EXPECT_EQ(buf.C(x, y), 0x1234);
                EXPECT_EQ(buf.Z(x, y), 0xFFFF);
            } else {
                EXPECT_EQ(buf.C(x, y), want) << x << "," << y;
                EXPECT_EQ(buf.Z(x, y), 100);
            }
        }
    // Without the key the texel 0 is drawn.
    s.flags &= ~kBr_raster_colour_key;
    Buffers b2(8, 8);
    EXPECT_EQ(Quad(b2.target, s, VT(0, 0, 0, 0), VT(8, 0, 1, 0), VT(8, 8, 1, 1), VT(0, 8, 0, 1)), 64);
}

TEST(Raster, TexturesWrapAndIndexedTexelsGoThroughThePalette) {
    uint8_t idx[4] = {0, 5, 7, 5};  // 4 x 1
    uint16_t palette[256] = {};
    palette[5] = 0x1111;
    palette[7] = 0x2222;
    palette[9] = 0x3333;
    uint8_t shade[2 * 256];
    for (int i = 0; i < 256; ++i) {
        shade[i] = (uint8_t)i;
        shade[256 + i] = i == 5 ? 9 : (uint8_t)i;
    }
    for (int row = 0; row < 2; ++row) {
        Buffers buf(8, 1);
        br_raster_state s = Flat(0, 0, 0, kBr_raster_texture | kBr_raster_colour_key);
        s.texture.pixels = idx;
        s.texture.stride = 4;
        s.texture.width = 4;
        s.texture.height = 1;
        s.texture.kind = kBr_texels_8;
        s.texture.palette = palette;
        s.texture.shade = shade;
        s.texture.shade_stride = 256;
        s.texture.shade_row = row;
        // u from -1 to 1 across 8 pixels: the texture twice.
        Quad(buf.target, s, VT(0, 0, -1, 0), VT(8, 0, 1, 0), VT(8, 1, 1, 1), VT(0, 1, -1, 1));
        uint16_t five = row ? 0x3333 : 0x1111;
        const uint16_t want[8] = {0, five, 0x2222, five, 0, five, 0x2222, five};
        for (int x = 0; x < 8; ++x) EXPECT_EQ(buf.C(x, 0), want[x]) << x << " row " << row;
    }
}

// Depth-tested, colour-keyed 16-bit textures take their own row loops
// (with constants for the usual map sizes). White Gouraud shading leaves
// texels unchanged but goes through the general loops, so both must give
// the same pixels, depths and counts: maps of listed and other sizes,
// padded rows, spans cut by the left edge, depths beyond the safe range and
// a second layer that is partly hidden.
TEST(Raster, DepthTexturedRowsMatchTheGeneralPath) {
    struct Case {
        int tw, th, stride;  // stride in texels
        float x0, y0, size;  // triangle fan around the target
        float znear, zfar;
    };
    const Case cases[] = {
        {256, 256, 256, -5.0f, -3.0f, 40.0f, 100.0f, 9000.0f}, {64, 128, 64, 2.0f, 1.0f, 30.0f, 20000.0f, 300.0f},
        {128, 64, 128, -20.5f, 3.25f, 50.0f, 0.25f, 65535.0f}, {16, 8, 16, 1.5f, -7.0f, 35.0f, 1000.0f, 1001.0f},
        {64, 64, 80, -3.0f, 0.0f, 45.0f, 65000.0f, 12.0f},
    };
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (const Case& cs : cases) {
        std::vector<uint16_t> texels((size_t)cs.stride * cs.th);
        for (uint16_t& t : texels) t = (next() % 7 == 0) ? 0 : (uint16_t)next();
        Buffers fast(37, 29), general(37, 29);
        int totals[2] = {0, 0};
        for (int pass = 0; pass < 2; ++pass) {
            Buffers& buf = pass == 0 ? fast : general;
            br_raster_state s = Flat(0, 0, 0, kBr_raster_depth | kBr_raster_texture | kBr_raster_colour_key);
            if (pass == 1) s.flags |= kBr_raster_shade;
            s.texture.pixels = reinterpret_cast<const uint8_t*>(texels.data());
            s.texture.stride = cs.stride * 2;
            s.texture.width = cs.tw;
            s.texture.height = cs.th;
            s.texture.kind = kBr_texels_16;
            int total = 0;
            // Two layers of a fan of triangles: the second crosses the first in depth.
            for (int layer = 0; layer < 2; ++layer) {
                const float zc = layer == 0 ? cs.znear : (cs.znear + cs.zfar) * 0.5f;
                const float ze = layer == 0 ? cs.zfar : cs.znear;
                const float cx = cs.x0 + cs.size * 0.5f + layer * 3.0f, cy = cs.y0 + cs.size * 0.5f - layer * 2.0f;
                for (int i = 0; i < 7; ++i) {
                    const float a0 = 0.9f * i + layer * 0.4f, a1 = 0.9f * (i + 1) + layer * 0.4f;
                    const float r = cs.size * 0.7f;
                    br_raster_vertex c = VT(cx, cy, 0.37f, -1.2f, zc);
                    br_raster_vertex p = VT(cx + r * std::cos(a0), cy + r * std::sin(a0), 3.1f * std::cos(a0),
                                            2.3f * std::sin(a0) - 5.0f, ze);
                    br_raster_vertex q = VT(cx + r * std::cos(a1), cy + r * std::sin(a1), 3.1f * std::cos(a1),
                                            2.3f * std::sin(a1) - 5.0f, ze);
                    total += BrRasterTriangle(&buf.target, &s, &c, &p, &q);
                }
            }
            totals[pass] = total;
            ASSERT_TRUE(buf.GuardsIntact()) << cs.tw << "x" << cs.th;
        }
        EXPECT_EQ(totals[0], totals[1]) << cs.tw << "x" << cs.th;
        int differ = 0;
        for (int y = 0; y < fast.h; ++y)
            for (int x = 0; x < fast.w; ++x)
                differ += fast.C(x, y) != general.C(x, y) || fast.Z(x, y) != general.Z(x, y);
        EXPECT_EQ(differ, 0) << cs.tw << "x" << cs.th << " stride " << cs.stride;
        EXPECT_GT(fast.CountNonZero(), 100) << cs.tw;
    }
}

TEST(Raster, DepthTexturedTilingAtTheSidesMatchesTheGeneralPath) {
    // A mesh of triangles over the whole target whose columns of vertices
    // lie on, just inside and just outside the left and right sides.
    const int w = 23, h = 17;
    const float xs[] = {-1.3f, 0.0f, 0.5f, 3.25f, 7.49f, 12.51f, 22.5f, 23.0f, 24.2f};
    const float ys[] = {-0.7f, 0.0f, 4.5f, 9.25f, 13.5f, 17.0f};
    const int nx = 9, ny = 6;
    std::vector<uint16_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = (uint16_t)(1 + (i * 2654435761u) % 65535u);
    Buffers fast(w, h), general(w, h);
    for (int pass = 0; pass < 2; ++pass) {
        Buffers& buf = pass == 0 ? fast : general;
        br_raster_state s = Flat(0, 0, 0, kBr_raster_depth | kBr_raster_texture | kBr_raster_colour_key);
        if (pass == 1) s.flags |= kBr_raster_shade;
        s.texture.pixels = reinterpret_cast<const uint8_t*>(texels.data());
        s.texture.stride = 64 * 2;
        s.texture.width = 64;
        s.texture.height = 64;
        s.texture.kind = kBr_texels_16;
        auto at = [&](int i, int j) {
            float x = xs[i];
            if (i > 0 && i < nx - 1 && j % 2 == 1) x += ((i * 7 + j * 3) % 5 - 2) * 0.11f;
            return VT(x, ys[j], 0.31f * i + 0.05f * j, 0.27f * j - 0.04f * i, 1000.0f + 37.0f * i + 91.0f * j);
        };
        int total = 0;
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i)
                total += Quad(buf.target, s, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        EXPECT_EQ(total, w * h) << "pass " << pass;
        ASSERT_TRUE(buf.GuardsIntact()) << "pass " << pass;
    }
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differ += fast.C(x, y) != general.C(x, y) || fast.Z(x, y) != general.Z(x, y) || fast.C(x, y) == 0;
    EXPECT_EQ(differ, 0);
}

// The SSE2 spans and the plain ones give the same pixels, depths and
// counts: layers of big and small triangles crossing in depth (groups that
// all pass, all fail or part pass), colour-keyed texels, spans cut at both
// sides, depths at the ends of the range, maps of every listed size and one
// that is not listed.
TEST(Raster, SimdSpansMatchThePlainSpans) {
    struct Map {
        int w, h;
    };
    const Map maps[] = {{64, 64}, {128, 256}, {256, 64}, {256, 256}, {32, 32}};
    uint32_t seed = 777;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    auto unit = [&next]() { return (float)(next() % 10000) / 10000.0f; };
    for (const Map& map : maps) {
        std::vector<uint16_t> texels((size_t)map.w * map.h);
        for (uint16_t& t : texels) t = (next() % 5 == 0) ? 0 : (uint16_t)(1 + next() % 65535);
        br_raster_state s = Flat(0, 0, 0, kBr_raster_depth | kBr_raster_texture | kBr_raster_colour_key);
        s.texture.pixels = reinterpret_cast<const uint8_t*>(texels.data());
        s.texture.stride = map.w * 2;
        s.texture.width = map.w;
        s.texture.height = map.h;
        s.texture.kind = kBr_texels_16;
        // The same triangles for both passes.
        std::vector<br_raster_vertex> tris;
        for (int i = 0; i < 60; ++i) {
            const float size = i % 3 == 0 ? 90.0f : 14.0f;
            const float cx = -10.0f + 103.0f * unit(), cy = -8.0f + 77.0f * unit();
            const float zc = i % 7 == 0 ? 0.5f : i % 11 == 0 ? 65535.0f : 65535.0f * unit();
            for (int k = 0; k < 3; ++k) {
                const float z = k == 0 ? zc : 65535.0f * unit();
                tris.push_back(VT(cx + size * (unit() - 0.5f), cy + size * (unit() - 0.5f), 6.0f * unit() - 3.0f,
                                  6.0f * unit() - 3.0f, z));
            }
        }
        Buffers plain(83, 61), simd(83, 61);
        int totals[2] = {0, 0};
        for (int pass = 0; pass < 2; ++pass) {
            Buffers& buf = pass == 0 ? plain : simd;
            if (!raster::UseSimdSpans(pass == 1) && pass == 1) GTEST_SKIP() << "no SIMD spans built for this machine";
            br_raster_setup setup;
            ASSERT_TRUE(BrRasterSetUp(&setup, &buf.target, &s));
            for (size_t i = 0; i + 2 < tris.size(); i += 3)
                totals[pass] += BrRasterTriangleSetUp(&setup, &tris[i], &tris[i + 1], &tris[i + 2]);
            ASSERT_TRUE(buf.GuardsIntact()) << map.w << "x" << map.h;
        }
        raster::UseSimdSpans(true);
        EXPECT_EQ(totals[0], totals[1]) << map.w << "x" << map.h;
        EXPECT_GT(totals[0], 2000) << map.w << "x" << map.h;
        int differ = 0;
        for (int y = 0; y < plain.h; ++y)
            for (int x = 0; x < plain.w; ++x) differ += plain.C(x, y) != simd.C(x, y) || plain.Z(x, y) != simd.Z(x, y);
        EXPECT_EQ(differ, 0) << map.w << "x" << map.h;
    }
}

// The SIMD spans of kinds with per-pixel effects give the plain loop's
// pixels, depths and counts: interpolated colour, fog, bilinear filtering
// and blending alone and together, with and without depth (tested and
// written, kept, or forced to the front), textured and not, in both pixel formats, over maps of
// the race's sizes and others (a single texel, tall and wide ones), with
// colours and fog beyond their ranges on some vertices (clamped spans) and
// both fixed-point and plane-stepped (huge) triangles.
TEST(Raster, SimdEffectSpansMatchThePlainSpans) {
    struct Map {
        int w, h;
    };
    const Map maps[] = {{32, 32}, {16, 16}, {64, 32}, {64, 64}, {128, 256}, {1, 1}, {2, 128}};
    const uint32_t kUntextured = 0x80000000u;
    const uint32_t kinds[] = {
        kBr_raster_depth | kBr_raster_shade | kBr_raster_fog,  // the race's track and cars
        kBr_raster_bilinear,                                   // its sky
        kBr_raster_depth | kBr_raster_fog,
        kBr_raster_depth | kBr_raster_bilinear | kBr_raster_shade | kBr_raster_fog,
        kBr_raster_shade | kBr_raster_fog,
        kBr_raster_depth | kBr_raster_bilinear,
        kBr_raster_depth | kBr_raster_shade | kBr_raster_perspective | kBr_raster_fog,
        kBr_raster_depth | kBr_raster_depth_keep | kBr_raster_bilinear,  // the sky drawn behind the world
        kBr_raster_depth | kBr_raster_depth_keep | kBr_raster_shade | kBr_raster_fog,
        kUntextured | kBr_raster_depth | kBr_raster_shade | kBr_raster_fog,  // the cars' plain parts
        kUntextured | kBr_raster_depth | kBr_raster_fog,
        kUntextured | kBr_raster_fog,
        kUntextured | kBr_raster_depth | kBr_raster_depth_keep | kBr_raster_shade,
        kUntextured | kBr_raster_depth | kBr_raster_blend,  // see-through panels and glass
        kUntextured | kBr_raster_depth | kBr_raster_shade | kBr_raster_blend,
        kBr_raster_depth | kBr_raster_shade | kBr_raster_fog | kBr_raster_blend,
        kBr_raster_depth_front | kBr_raster_blend,  // the head-up panels, in front of everything
        kBr_raster_depth_front | kBr_raster_shade | kBr_raster_fog,
        kUntextured | kBr_raster_depth_front | kBr_raster_shade,
        kUntextured | kBr_raster_depth | kBr_raster_shade,  // no effect: the plain kinds
        kUntextured | kBr_raster_depth,
    };
    uint32_t seed = 9091;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    auto unit = [&next]() { return (float)(next() % 10000) / 10000.0f; };
    int cases = 0;
    for (int format : {kBr_raster_565, kBr_raster_555}) {
        for (const Map& map : maps) {
            std::vector<uint16_t> texels((size_t)map.w * map.h);
            // Keyed texels (0) in maps of more than two texels.
            for (uint16_t& t : texels) t = (texels.size() > 2 && next() % 5 == 0) ? 0 : (uint16_t)(1 + next() % 65535);
            for (uint32_t kind : kinds) {
                const uint32_t map_flags = (kind & kUntextured) ? 0 : kBr_raster_texture | kBr_raster_colour_key;
                br_raster_state s = Flat((int)(next() & 255), (int)(next() & 255), (int)(next() & 255),
                                         map_flags | (kind & ~kUntextured));
                s.texture.pixels = reinterpret_cast<const uint8_t*>(texels.data());
                s.texture.stride = map.w * 2;
                s.texture.width = map.w;
                s.texture.height = map.h;
                s.texture.kind = kBr_texels_16;
                s.opacity = 1 + (int)(next() % 255);
                s.fog_colour[0] = (uint8_t)next();
                s.fog_colour[1] = (uint8_t)next();
                s.fog_colour[2] = (uint8_t)next();
                std::vector<br_raster_vertex> tris;
                for (int i = 0; i < 40; ++i) {
                    const float size = i % 13 == 0 ? 4.0e5f : i % 3 == 0 ? 90.0f : 14.0f;
                    const float cx = -10.0f + 103.0f * unit(), cy = -8.0f + 77.0f * unit();
                    for (int k = 0; k < 3; ++k) {
                        br_raster_vertex v = VT(cx + size * (unit() - 0.5f), cy + size * (unit() - 0.5f),
                                                6.0f * unit() - 3.0f, 6.0f * unit() - 3.0f, 65535.0f * unit());
                        const bool wild = i % 5 == 4 && k == 1;
                        v.r = wild ? 400.0f : 255.0f * unit();
                        v.g = wild ? -60.0f : 255.0f * unit();
                        v.b = 255.0f * unit();
                        v.fog = wild ? 1.7f : unit();
                        v.q = 0.2f + unit();
                        tris.push_back(v);
                    }
                }
                // Colours and fog at the ends of their ranges over big triangles.
                for (int i = 0; i < 6; ++i) {
                    const float cx = 41.0f + 20.0f * (unit() - 0.5f), cy = 30.0f + 20.0f * (unit() - 0.5f);
                    for (int k = 0; k < 3; ++k) {
                        br_raster_vertex v = VT(cx + 300.0f * (unit() - 0.5f), cy + 300.0f * (unit() - 0.5f),
                                                6.0f * unit() - 3.0f, 6.0f * unit() - 3.0f, 65535.0f * unit());
                        const float end = (i + k) % 2 == 0 ? 255.0f : i < 3 ? 1.0f : 0.0f;
                        v.r = v.g = v.b = end;
                        v.fog = (i + k) % 3 == 0 ? 1.0f : 0.0f;
                        v.q = 0.2f + unit();
                        tris.push_back(v);
                    }
                }
                // Maps magnified along the rows, as the sky is drawn: u over a
                // fraction of the map either way, v nearly the same along a
                // row; some across the map's last column and row and its wrap;
                // some without fog, some lit grey.
                for (int i = 0; i < 12; ++i) {
                    const float u0 = unit(), v0 = unit(), du = (i % 2 ? -0.3f : 0.3f) * unit(), dv = 0.06f * unit();
                    const float x0 = -6.0f + 10.0f * unit(), y0 = -4.0f + 10.0f * unit();
                    const float corners[3][4] = {{x0, y0, u0, v0},
                                                 {x0 + 90.0f, y0 + 3.0f * unit(), u0 + du, v0 + 0.002f * unit()},
                                                 {x0 + 40.0f * unit(), y0 + 66.0f, u0 + du * unit(), v0 + dv}};
                    for (int k = 0; k < 3; ++k) {
                        const float* c = corners[k];
                        br_raster_vertex v = VT(c[0], c[1], c[2], c[3], 65535.0f * unit());
                        v.r = 255.0f * unit();
                        v.g = 255.0f * unit();
                        v.b = 255.0f * unit();
                        // Grey light (the same red, green and blue) on some.
                        if (i % 4 < 2) v.g = v.b = v.r;
                        // No fog at any vertex, or at all but one.
                        v.fog = i % 3 == 0 || (i % 3 == 1 && k < 2) ? 0.0f : unit();
                        v.q = 1.0f;
                        tris.push_back(v);
                    }
                }
                // The plain loop, then each family of SIMD spans the machine has
                // (SSE2, AVX2, the AVX2 spans compiled for AVX-512).
                Buffers plain(83, 61, format), sse2(83, 61, format), avx2(83, 61, format), avx512(83, 61, format);
                Buffers* const buffers[4] = {&plain, &sse2, &avx2, &avx512};
                int totals[4] = {0, 0, 0, 0};
                bool ran[4] = {};
                for (int level :
                     {raster::kSpans_plain, raster::kSpans_sse2, raster::kSpans_avx2, raster::kSpans_avx512}) {
                    ran[level] = raster::UseSpanLevel(level);
                    if (!ran[level]) continue;
                    br_raster_setup setup;
                    ASSERT_TRUE(BrRasterSetUp(&setup, &buffers[level]->target, &s));
                    for (size_t i = 0; i + 2 < tris.size(); i += 3)
                        totals[level] += BrRasterTriangleSetUp(&setup, &tris[i], &tris[i + 1], &tris[i + 2]);
                    ASSERT_TRUE(buffers[level]->GuardsIntact());
                }
                raster::UseSimdSpans(true);
                if (!ran[raster::kSpans_sse2]) GTEST_SKIP() << "no SIMD spans built for this machine";
                const std::string what = std::to_string(map.w) + "x" + std::to_string(map.h) + " kind " +
                                         std::to_string(kind) + " format " + std::to_string(format);
                EXPECT_GT(totals[0], 300) << what;
                for (int level : {raster::kSpans_sse2, raster::kSpans_avx2, raster::kSpans_avx512}) {
                    if (!ran[level]) continue;
                    Buffers& simd = *buffers[level];
                    EXPECT_EQ(totals[0], totals[level]) << what << " level " << level;
                    int differ = 0;
                    for (int y = 0; y < plain.h; ++y)
                        for (int x = 0; x < plain.w; ++x)
                            differ += plain.C(x, y) != simd.C(x, y) || plain.Z(x, y) != simd.Z(x, y);
                    EXPECT_EQ(differ, 0) << what << " level " << level;
                }
                ++cases;
            }
        }
    }
    EXPECT_EQ(cases, 2 * 7 * 21);
}

// Kept depths: pixels are drawn where the depth test passes and every
// depth stays as it was, for each kind of primitive (flat, shaded,
// textured, fogged; a line and a point); without the depth flag the keep
// flag does nothing.
TEST(Raster, KeptDepthsAreTestedAndLeft) {
    std::vector<uint16_t> texels(16 * 16, 0x1234);
    struct Case {
        uint32_t flags;
        bool kept;
    };
    const Case cases[] = {
        {kBr_raster_depth | kBr_raster_depth_keep, true},
        {kBr_raster_depth | kBr_raster_depth_keep | kBr_raster_shade, true},
        {kBr_raster_depth | kBr_raster_depth_keep | kBr_raster_texture | kBr_raster_colour_key, true},
        {kBr_raster_depth | kBr_raster_depth_keep | kBr_raster_texture | kBr_raster_fog, true},
        {kBr_raster_depth, false},
    };
    for (const Case& c : cases) {
        Buffers buf(20, 12);
        for (int y = 0; y < buf.h; ++y)
            for (int x = 0; x < buf.w; ++x) buf.Z(x, y) = x < 10 ? 1000 : 0xFFFF;
        br_raster_state s = Flat(255, 255, 255, c.flags);
        s.texture.pixels = reinterpret_cast<const uint8_t*>(texels.data());
        s.texture.stride = 32;
        s.texture.width = s.texture.height = 16;
        s.texture.kind = kBr_texels_16;
        const br_raster_vertex a = VT(0, 0, 0, 0, 2000), b = VT(20, 0, 1, 0, 2000), d = VT(20, 12, 1, 1, 2000),
                               e = VT(0, 12, 0, 1, 2000);
        const int n = BrRasterTriangle(&buf.target, &s, &a, &b, &d) + BrRasterTriangle(&buf.target, &s, &a, &d, &e);
        const br_raster_vertex p0 = V(0.5f, 5.5f, 500), p1 = V(19.5f, 5.5f, 500), p2 = V(3.5f, 9.5f, 500);
        BrRasterLine(&buf.target, &s, &p0, &p1);
        BrRasterPoint(&buf.target, &s, &p2);
        EXPECT_EQ(n, 10 * 12) << c.flags;
        int kept = 0, drawn_left = 0;
        for (int y = 0; y < buf.h; ++y)
            for (int x = 0; x < buf.w; ++x) {
                kept += buf.Z(x, y) == (x < 10 ? 1000 : 0xFFFF);
                drawn_left += x < 10 && buf.C(x, y) != 0;
            }
        EXPECT_EQ(kept, c.kept ? buf.w * buf.h : 10 * 12 - 10 - 1) << c.flags;  // the line and point on the left
        EXPECT_EQ(drawn_left, 11) << c.flags;                                   // the line's left half and the point
        EXPECT_TRUE(buf.GuardsIntact());
    }
}

// Depth tiles change no pixel, depth or count: groups of triangles of two
// states (textured and colour-keyed; flat), each group over a cover of the
// target at one depth (with nearer bands over its top and bottom rows for
// every other group) drawn before its bounds are read, its triangles big
// and small, partly off the target (whose sides cut tiles short), flat in
// depth at, just before or just behind the cover, or crossing it.
TEST(Raster, DepthTilesKeepEveryPixel) {
    uint32_t seed = 4242;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    auto unit = [&next]() { return (float)(next() % 10000) / 10000.0f; };
    std::vector<uint16_t> texels(64 * 64);
    for (uint16_t& t : texels) t = (next() % 6 == 0) ? 0 : (uint16_t)(1 + next() % 65535);
    br_raster_state textured = Flat(0, 0, 0, kBr_raster_depth | kBr_raster_texture | kBr_raster_colour_key);
    textured.texture.pixels = reinterpret_cast<const uint8_t*>(texels.data());
    textured.texture.stride = 64 * 2;
    textured.texture.width = textured.texture.height = 64;
    textured.texture.kind = kBr_texels_16;
    const br_raster_state flat = Flat(200, 40, 90);
    Buffers plain(45, 37), tiled(45, 37);
    br_raster_depth_tiles tiles;
    int differ_counts = 0, drawn = 0;
    auto draw = [&](const br_raster_state& s, bool use_tiles, const br_raster_vertex& a, const br_raster_vertex& b,
                    const br_raster_vertex& c) {
        br_raster_setup p, t;
        EXPECT_TRUE(BrRasterSetUp(&p, &plain.target, &s));
        EXPECT_TRUE(BrRasterSetUp(&t, &tiled.target, &s));
        if (use_tiles) BrRasterSetUpDepthTiles(&t, &tiles);
        const int n = BrRasterTriangleSetUp(&p, &a, &b, &c);
        differ_counts += n != BrRasterTriangleSetUp(&t, &a, &b, &c);
        drawn += n;
    };
    for (int group = 0; group < 40; ++group) {
        const float cover = 1000.0f + 0.5f * (float)(next() % 6) + (group % 3 == 0 ? 0.25f : 0.0f);
        const br_raster_vertex a = V(-1, -1, cover), b = V(46, -1, cover), c = V(46, 38, cover), d = V(-1, 38, cover);
        draw(flat, false, a, b, c);
        draw(flat, false, a, c, d);
        if (group % 2 == 1) {
            // Nearer bands over the top and bottom rows: the rows of tiles
            // they hide at a triangle's ends are not drawn.
            const float near = cover - 2.0f, y0 = 9.0f + (float)(next() % 9), y1 = 22.0f + (float)(next() % 9);
            const float bands[2][2] = {{-1.0f, y0}, {y1, 38.0f}};
            for (const auto& band : bands) {
                const br_raster_vertex p = V(-1, band[0], near), q = V(46, band[0], near), r = V(46, band[1], near),
                                       t = V(-1, band[1], near);
                draw(flat, false, p, q, r);
                draw(flat, false, p, r, t);
            }
        }
        BrRasterDepthTilesReset(&tiles, &tiled.target);
        for (int i = 0; i < 12; ++i) {
            const float size = i % 4 == 0 ? 50.0f : 9.0f;
            const float cx = -6.0f + 57.0f * unit(), cy = -5.0f + 47.0f * unit();
            const float level = cover + 0.25f * (float)((int)(next() % 13) - 6);
            br_raster_vertex v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = VT(cx + size * (unit() - 0.5f), cy + size * (unit() - 0.5f), 4.0f * unit(), 4.0f * unit(),
                          i % 3 == 2 ? cover - 3.0f + 6.0f * unit() : level);
            draw(i % 2 ? flat : textured, true, v[0], v[1], v[2]);
        }
    }
    EXPECT_EQ(differ_counts, 0);
    EXPECT_GT(drawn, 3000);
    ASSERT_TRUE(tiled.GuardsIntact());
    int differ = 0;
    for (int y = 0; y < plain.h; ++y)
        for (int x = 0; x < plain.w; ++x) differ += plain.C(x, y) != tiled.C(x, y) || plain.Z(x, y) != tiled.Z(x, y);
    EXPECT_EQ(differ, 0);
}

// The tiles keep what they read until reset: a triangle behind the bounds
// read is skipped even after the buffer is cleared behind the rasteriser's
// back, and drawn once the tiles are reset. Tiles of another buffer, or of
// a target without depth, are not used.
TEST(Raster, DepthTilesHoldUntilReset) {
    Buffers buf(20, 12), other(20, 12);
    const br_raster_state far = Flat(255, 0, 0);
    const br_raster_vertex p = V(2, 2, 5000), q = V(12, 2, 5000), r = V(2, 10, 5000);
    auto clear = [](Buffers& b, uint16_t z) {
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) b.Z(x, y) = z;
    };
    clear(buf, 100);
    br_raster_depth_tiles tiles;
    BrRasterDepthTilesReset(&tiles, &buf.target);
    br_raster_setup s;
    ASSERT_TRUE(BrRasterSetUp(&s, &buf.target, &far));
    BrRasterSetUpDepthTiles(&s, &tiles);
    EXPECT_EQ(BrRasterTriangleSetUp(&s, &p, &q, &r), 0);
    // Rectangles kept to the buffer; empty ones and missing tiles tell nothing.
    EXPECT_TRUE(BrRasterDepthTilesHidden(&tiles, -50, 50, -9, 99, 100));
    EXPECT_FALSE(BrRasterDepthTilesHidden(&tiles, 0, 19, 0, 11, 99));
    EXPECT_FALSE(BrRasterDepthTilesHidden(&tiles, 5, 4, 0, 11, 100));
    EXPECT_FALSE(BrRasterDepthTilesHidden(&tiles, 30, 40, 0, 11, 100));
    EXPECT_FALSE(BrRasterDepthTilesHidden(nullptr, 0, 19, 0, 11, 100));
    clear(buf, 0xFFFF);
    EXPECT_EQ(BrRasterTriangleSetUp(&s, &p, &q, &r), 0);  // stale bounds: the caller's to reset
    BrRasterDepthTilesReset(&tiles, &buf.target);
    const int full = BrRasterTriangleSetUp(&s, &p, &q, &r);
    EXPECT_GT(full, 30);
    EXPECT_EQ(buf.C(3, 3), BrRasterPixel(255, 0, 0, kBr_raster_565));

    // Bounds read from buf mean nothing to other.
    clear(buf, 100);
    BrRasterDepthTilesReset(&tiles, &buf.target);
    EXPECT_EQ(BrRasterTriangleSetUp(&s, &p, &q, &r), 0);
    br_raster_setup o;
    ASSERT_TRUE(BrRasterSetUp(&o, &other.target, &far));
    BrRasterSetUpDepthTiles(&o, &tiles);
    EXPECT_EQ(BrRasterTriangleSetUp(&o, &p, &q, &r), full);
    ASSERT_TRUE(other.GuardsIntact());

    // A target without depth: the tiles take nothing and do nothing.
    br_raster_target bare = buf.target;
    bare.depth = nullptr;
    BrRasterDepthTilesReset(&tiles, &bare);
    EXPECT_EQ(tiles.depth, nullptr);
    BrRasterDepthTilesReset(&tiles, nullptr);
    BrRasterSetUpDepthTiles(nullptr, &tiles);
    ASSERT_TRUE(BrRasterSetUp(&s, &buf.target, &far));
    BrRasterSetUpDepthTiles(&s, &tiles);
    clear(buf, 0xFFFF);
    EXPECT_EQ(BrRasterTriangleSetUp(&s, &p, &q, &r), full);
}

TEST(Raster, PerspectiveMappingFollowsOneOverW) {
    // A quad whose far edge has q = 1/4: texture u should follow u q / q.
    const int W = 64;
    std::vector<uint16_t> tex(W);
    for (int i = 0; i < W; ++i) tex[i] = (uint16_t)(i + 1);
    Buffers buf(64, 4);
    br_raster_state s = Flat(0, 0, 0, kBr_raster_texture | kBr_raster_colour_key | kBr_raster_perspective);
    s.texture.pixels = reinterpret_cast<const uint8_t*>(tex.data());
    s.texture.stride = W * 2;
    s.texture.width = W;
    s.texture.height = 1;
    s.texture.kind = kBr_texels_16;
    // One triangle covering pixels 0..61 of row 1; along the row q falls
    // from 1 to 1/2 and u q rises from 0 to 1/2.
    br_raster_vertex a = VT(0, 0, 0, 0), b = VT(64, 0, 1, 0), c = VT(0, 64, 0, 0);
    b.q = 0.5f;
    EXPECT_GT(BrRasterTriangle(&buf.target, &s, &a, &b, &c), 0);
    int mismatches = 0;
    for (int x = 0; x < 62; ++x) {
        double sx = (x + 0.5) / 64.0;  // screen fraction
        double q = 1.0 + (0.5 - 1.0) * sx;
        double u = (0.5 * sx) / q;  // (u q interpolated) / q
        int want = (int)std::floor(u * W) + 1;
        mismatches += buf.C(x, 1) != want;
        EXPECT_LE(std::abs((int)buf.C(x, 1) - want), 1) << x;
        if (x % 16 == 0 || x == 61) {  // where the division is made
            EXPECT_EQ(buf.C(x, 1), want) << x;
        }
    }
    EXPECT_LE(mismatches, 31);
    // The affine mapping of the same triangle is visibly different.
    Buffers aff(64, 4);
    s.flags &= ~kBr_raster_perspective;
    BrRasterTriangle(&aff.target, &s, &a, &b, &c);
    int differ = 0;
    for (int x = 0; x < 62; ++x) differ += aff.C(x, 1) != buf.C(x, 1);
    EXPECT_GT(differ, 30);
}

TEST(Raster, GouraudAndModulation) {
    Buffers buf(16, 1);
    br_raster_state s = Flat(0, 0, 0, kBr_raster_shade);
    br_raster_vertex a = V(0, 0), b = V(16, 0), c = V(16, 1), d = V(0, 1);
    a.r = d.r = 0;
    b.r = c.r = 256.0f * 16 / 16;  // beyond 255 is clamped
    a.g = b.g = c.g = d.g = 128;
    a.b = b.b = c.b = d.b = 0;
    Quad(buf.target, s, a, b, c, d);
    int last = -1;
    for (int x = 0; x < 16; ++x) {
        int r = buf.C(x, 0) >> 11;
        EXPECT_GE(r, last);
        last = r;
        EXPECT_EQ((buf.C(x, 0) >> 5) & 63, 32);
    }
    EXPECT_EQ(buf.C(0, 0) >> 11, 1);  // centre at 0.5: red 8
    EXPECT_EQ(buf.C(15, 0) >> 11, 31);

    // A white texel modulated by (255, 128, 0) gives the colour itself.
    uint16_t white = 0xFFFF;
    Buffers m(4, 4);
    br_raster_state t = Flat(0, 0, 0, kBr_raster_texture | kBr_raster_colour_key | kBr_raster_shade);
    t.texture.pixels = reinterpret_cast<const uint8_t*>(&white);
    t.texture.stride = 2;
    t.texture.width = t.texture.height = 1;
    br_raster_vertex e[4] = {VT(0, 0, 0, 0), VT(4, 0, 1, 0), VT(4, 4, 1, 1), VT(0, 4, 0, 1)};
    for (auto& v : e) {
        v.r = 255;
        v.g = 128;
        v.b = 0;
    }
    Quad(m.target, t, e[0], e[1], e[2], e[3]);
    EXPECT_EQ(m.C(2, 2), (uint16_t)((31 << 11) | (31 << 5) | 0));  // 63 x 128 / 256
}

TEST(Raster, FogAtTheFarDistanceGivesTheFogColour) {
    for (int format : {kBr_raster_565, kBr_raster_555}) {
        Buffers buf(8, 8, format);
        br_raster_state s = Flat(255, 255, 255, kBr_raster_depth | kBr_raster_fog);
        s.fog_colour[0] = 200;
        s.fog_colour[1] = 40;
        s.fog_colour[2] = 90;
        br_raster_vertex a = V(0, 0), b = V(8, 0), c = V(8, 8), d = V(0, 8);
        a.fog = b.fog = c.fog = d.fog = 1.0f;
        Quad(buf.target, s, a, b, c, d);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(buf.C(x, y), BrRasterPixel(200, 40, 90, format));
        // No fog at factor 0.
        Buffers none(8, 8, format);
        a.fog = b.fog = c.fog = d.fog = 0.0f;
        Quad(none.target, s, a, b, c, d);
        EXPECT_EQ(none.C(4, 4), BrRasterPixel(255, 255, 255, format));
    }
}

TEST(Raster, BilinearFilteringBlendsNeighbours) {
    uint16_t tex[2] = {0x0000 + 1, 0xFFFF};  // nearly black, white
    Buffers buf(2, 1);
    br_raster_state s = Flat(0, 0, 0, kBr_raster_texture | kBr_raster_colour_key | kBr_raster_bilinear);
    s.texture.pixels = reinterpret_cast<const uint8_t*>(tex);
    s.texture.stride = 4;
    s.texture.width = 2;
    s.texture.height = 1;
    // u = 0.5 lies halfway between the two texel centres, u = 0.375 a
    // quarter of the way.
    Quad(buf.target, s, VT(0, 0, 0.5f, 0.5f), VT(2, 0, 0.5f, 0.5f), VT(2, 1, 0.5f, 0.5f), VT(0, 1, 0.5f, 0.5f));
    int r = buf.C(0, 0) >> 11;
    EXPECT_GE(r, 15);
    EXPECT_LE(r, 16);
    Buffers q(2, 1);
    Quad(q.target, s, VT(0, 0, 0.25f, 0.5f), VT(2, 0, 0.75f, 0.5f), VT(2, 1, 0.75f, 0.5f), VT(0, 1, 0.25f, 0.5f));
    EXPECT_EQ(q.C(0, 0) >> 11, 8);  // 31 x 0.25, rounded
    // Without filtering the nearest texel is taken.
    s.flags &= ~kBr_raster_bilinear;
    Buffers n(2, 1);
    Quad(n.target, s, VT(0, 0, 0.25f, 0.5f), VT(2, 0, 0.75f, 0.5f), VT(2, 1, 0.75f, 0.5f), VT(0, 1, 0.25f, 0.5f));
    EXPECT_EQ(n.C(0, 0), 1);
    EXPECT_EQ(n.C(1, 0), 0xFFFF);
}

TEST(Raster, BadTrianglesDrawNothingAndStayInBounds) {
    Buffers buf(16, 16);
    br_raster_state s = Flat(255, 255, 255);
    br_raster_vertex a = V(1, 1), b = V(10, 1), c = V(5, 9);
    br_raster_vertex nan = V(NAN, 3), inf = V(3, INFINITY);
    EXPECT_EQ(BrRasterTriangle(&buf.target, &s, &a, &b, &nan), 0);
    EXPECT_EQ(BrRasterTriangle(&buf.target, &s, &inf, &b, &c), 0);
    br_raster_vertex bad_attr = c;
    bad_attr.z = NAN;  // the depth this state tests
    EXPECT_EQ(BrRasterTriangle(&buf.target, &s, &a, &b, &bad_attr), 0);
    br_raster_vertex bad_u = c;
    bad_u.u = NAN;
    uint16_t texel = 0xFFFF;
    br_raster_state ts = Flat(0, 0, 0, kBr_raster_depth | kBr_raster_texture | kBr_raster_colour_key);
    ts.texture.pixels = reinterpret_cast<const uint8_t*>(&texel);
    ts.texture.stride = 2;
    ts.texture.width = ts.texture.height = 1;
    EXPECT_EQ(BrRasterTriangle(&buf.target, &ts, &a, &b, &bad_u), 0);
    br_raster_vertex d1 = V(2, 2), d2 = V(6, 6), d3 = V(10, 10);  // collinear
    EXPECT_EQ(BrRasterTriangle(&buf.target, &s, &d1, &d2, &d3), 0);
    EXPECT_EQ(BrRasterTriangle(&buf.target, &s, &a, &a, &a), 0);
    br_raster_vertex far1 = V(-3e7f, -3e7f), far2 = V(3e7f, -3e7f), far3 = V(0, 3e7f);
    EXPECT_EQ(BrRasterTriangle(&buf.target, &s, &far1, &far2, &far3), 0);
    EXPECT_EQ(buf.CountNonZero(), 0);
    // A huge but valid triangle fills the target exactly.
    br_raster_vertex h1 = V(-9e5f, -9e5f), h2 = V(9e5f, -9e5f), h3 = V(0, 9e5f);
    EXPECT_EQ(BrRasterTriangle(&buf.target, &s, &h1, &h2, &h3), 256);
    EXPECT_EQ(buf.CountNonZero(), 256);
    // A sliver with wild attributes never leaves the buffers.
    br_raster_state g = Flat(0, 0, 0, kBr_raster_depth | kBr_raster_shade | kBr_raster_fog | kBr_raster_blend);
    g.opacity = 100;
    br_raster_vertex s1 = V(0.01f, 0.02f, -1e30f), s2 = V(15.99f, 15.98f, 1e30f), s3 = V(15.99f, 15.985f, 3e38f);
    s1.r = -1e30f;
    s2.r = 1e30f;
    s3.fog = 1e20f;
    BrRasterTriangle(&buf.target, &g, &s1, &s2, &s3);
    EXPECT_TRUE(buf.GuardsIntact());
}

TEST(Raster, EveryFieldReadIsCheckedAndOnlyThose) {
    uint16_t texel = 0xFFFF;
    br_raster_state all = Flat(0, 0, 0, kBr_raster_depth | kBr_raster_texture | kBr_raster_shade | kBr_raster_fog);
    all.texture.pixels = reinterpret_cast<const uint8_t*>(&texel);
    all.texture.stride = 2;
    all.texture.width = all.texture.height = 1;
    const br_raster_state flat = Flat(255, 255, 255, 0);
    float br_raster_vertex::*const fields[] = {
        &br_raster_vertex::x, &br_raster_vertex::y, &br_raster_vertex::z, &br_raster_vertex::q, &br_raster_vertex::u,
        &br_raster_vertex::v, &br_raster_vertex::r, &br_raster_vertex::g, &br_raster_vertex::b, &br_raster_vertex::fog};
    const float bad[] = {NAN, INFINITY, -INFINITY};
    for (size_t f = 0; f < sizeof fields / sizeof fields[0]; ++f)
        for (float value : bad)
            for (int corner = 0; corner < 3; ++corner) {
                Buffers buf(16, 16);
                br_raster_vertex v[3] = {V(1, 1), V(10, 1), V(5, 9)};
                v[corner].*fields[f] = value;
                EXPECT_EQ(BrRasterTriangle(&buf.target, &all, &v[0], &v[1], &v[2]), 0) << f << " " << corner;
                if (f >= 2) {  // a flat untested state reads only the position
                    EXPECT_GT(BrRasterTriangle(&buf.target, &flat, &v[0], &v[1], &v[2]), 0) << f << " " << corner;
                }
                EXPECT_TRUE(buf.GuardsIntact());
            }
    // Positions must lie strictly within 2^20 pixels.
    for (float x : {1048576.0f, -1048576.0f}) {
        Buffers buf(16, 16);
        br_raster_vertex a = V(1, 1), b = V(10, 1), c = V(x, 9);
        EXPECT_EQ(BrRasterTriangle(&buf.target, &flat, &a, &b, &c), 0);
        c = V(5, 9);
        c.y = x;
        EXPECT_EQ(BrRasterTriangle(&buf.target, &flat, &a, &b, &c), 0);
    }
    Buffers buf(16, 16);
    br_raster_vertex a = V(-1048575.0f, 0), b = V(16, 0), c = V(16, 16);
    EXPECT_GT(BrRasterTriangle(&buf.target, &flat, &a, &b, &c), 0);
}

// Ready vertices give the same pixels and depths as the same vertices
// taken as they come, for the states of every kind; a bad field read by the
// state makes a vertex unready and its triangles draw nothing, one not read
// does not; vertices ready for another kind are taken as they come.
TEST(Raster, ReadyVerticesDrawAsTheyCome) {
    std::vector<uint16_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = (uint16_t)(i % 9 == 0 ? 0 : 0x1111 * (i % 15) + i);
    std::vector<br_raster_state> states;
    for (uint32_t flags = 0; flags < 32; ++flags) {
        br_raster_state s = Flat(30, 200, 90, kBr_raster_colour_key);
        if (flags & 1) s.flags |= kBr_raster_depth;
        if (flags & 2) s.flags |= kBr_raster_texture;
        if (flags & 4) s.flags |= kBr_raster_shade;
        if (flags & 8) s.flags |= kBr_raster_fog;
        if (flags & 16) s.flags |= kBr_raster_perspective;
        s.texture.pixels = reinterpret_cast<const uint8_t*>(texels.data());
        s.texture.stride = 128;
        s.texture.width = s.texture.height = 64;
        states.push_back(s);
    }
    // Spans short and long (past 8 pixels), cut at the sides; 1 / w varying.
    std::vector<br_raster_vertex> grid;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i) {
            br_raster_vertex v = VT(-3.0f + 14.3f * i, -2.0f + 12.1f * j, 0.3f * i, 0.25f * j, 500.0f + 900.0f * i * j);
            v.q = 1.0f / (1.0f + 0.2f * i);
            v.r = 40.0f * j;
            v.fog = 0.1f * i;
            grid.push_back(v);
        }
    for (const br_raster_state& s : states) {
        Buffers plain(67, 47), ready(67, 47);
        br_raster_setup sp, sr;
        ASSERT_TRUE(BrRasterSetUp(&sp, &plain.target, &s));
        ASSERT_TRUE(BrRasterSetUp(&sr, &ready.target, &s));
        std::vector<br_raster_ready_vertex> rv(grid.size());
        for (size_t i = 0; i < grid.size(); ++i) {
            rv[i].v = grid[i];
            BrRasterReady(&sr, &rv[i]);
        }
        int drawn = 0;
        for (int j = 0; j + 1 < 5; ++j)
            for (int i = 0; i + 1 < 6; ++i) {
                const int a = j * 6 + i, b = a + 1, c = a + 7, d = a + 6;
                drawn += BrRasterTriangleSetUp(&sp, &grid[a], &grid[b], &grid[c]) +
                         BrRasterTriangleSetUp(&sp, &grid[a], &grid[c], &grid[d]);
                BrRasterTriangleReady(&sr, &rv[a], &rv[b], &rv[c]);
                BrRasterTriangleReady(&sr, &rv[a], &rv[c], &rv[d]);
            }
        EXPECT_GT(drawn, 300) << s.flags;
        int differ = 0;
        for (int y = 0; y < plain.h; ++y)
            for (int x = 0; x < plain.w; ++x)
                differ += plain.C(x, y) != ready.C(x, y) || plain.Z(x, y) != ready.Z(x, y);
        EXPECT_EQ(differ, 0) << s.flags;
    }

    Buffers buf(16, 16);
    const br_raster_state flat = Flat(255, 255, 255, 0), textured = states[2];  // texture, no depth
    br_raster_setup sf, st;
    ASSERT_TRUE(BrRasterSetUp(&sf, &buf.target, &flat));
    ASSERT_TRUE(BrRasterSetUp(&st, &buf.target, &textured));
    br_raster_ready_vertex r[3];
    r[0].v = VT(1, 1, 0, 0);
    r[1].v = VT(10, 1, 1, 0);
    r[2].v = VT(5, 9, 0, 1);
    r[2].v.u = NAN;  // read by the textured state only
    for (br_raster_ready_vertex& x : r) BrRasterReady(&sf, &x);
    EXPECT_TRUE(r[2].ok);
    auto drawn = [&buf](auto draw) {
        for (int y = 0; y < buf.h; ++y)
            for (int x = 0; x < buf.w; ++x) buf.C(x, y) = 0;
        draw();
        return buf.CountNonZero();
    };
    EXPECT_GT(drawn([&] { BrRasterTriangleReady(&sf, &r[0], &r[1], &r[2]); }), 0);
    // Ready for the flat kind: checked again for the textured one.
    EXPECT_EQ(drawn([&] { BrRasterTriangleReady(&st, &r[0], &r[1], &r[2]); }), 0);
    for (br_raster_ready_vertex& x : r) BrRasterReady(&st, &x);
    EXPECT_FALSE(r[2].ok);
    EXPECT_EQ(drawn([&] { BrRasterTriangleReady(&st, &r[0], &r[1], &r[2]); }), 0);
    r[2].v.x = INFINITY;
    BrRasterReady(&sf, &r[2]);
    EXPECT_FALSE(r[2].ok);
    EXPECT_EQ(drawn([&] { BrRasterTriangleReady(&sf, &r[0], &r[1], &r[2]); }), 0);
    BrRasterReady(nullptr, &r[0]);
    EXPECT_FALSE(r[0].ok);
    BrRasterReady(&sf, nullptr);
    EXPECT_EQ(drawn([&] {
                  BrRasterTriangleReady(nullptr, &r[0], &r[1], &r[2]);
                  BrRasterTriangleReady(&sf, &r[0], nullptr, &r[2]);
              }),
              0);
    EXPECT_TRUE(buf.GuardsIntact());
}

// A triangle prepared once and drawn band by band (each band with depth
// tiles of its own) gives the pixels and depths of the same triangles drawn
// whole from ready vertices, for the kinds the race draws and the fast
// depth-textured one, perspective, and vertices made ready for another
// kind; one that prepares as nothing draws nothing.
TEST(Raster, PreparedTrianglesDrawnInBandsMatchDrawingWhole) {
    std::vector<uint16_t> texels(64 * 64);
    uint32_t seed = 515;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    auto unit = [&next]() { return (float)(next() % 10000) / 10000.0f; };
    for (uint16_t& t : texels) t = next() % 6 == 0 ? 0 : (uint16_t)(1 + next() % 65535);
    const uint32_t mapped = kBr_raster_texture | kBr_raster_colour_key;
    const uint32_t kinds[] = {
        kBr_raster_depth,
        kBr_raster_depth | mapped,  // the fast depth-textured rows
        kBr_raster_depth | mapped | kBr_raster_shade | kBr_raster_fog,
        kBr_raster_depth | kBr_raster_depth_keep | mapped | kBr_raster_bilinear,
        kBr_raster_depth | mapped | kBr_raster_perspective,
        kBr_raster_shade | kBr_raster_fog,
        kBr_raster_shade | kBr_raster_blend,  // a pixel drawn twice shows
    };
    const int W = 61, H = 47, kBand = 8;
    std::vector<br_raster_vertex> verts;
    for (int i = 0; i < 300; ++i) {
        const float size = i % 17 == 0 ? 4.0e5f : i % 4 == 0 ? 70.0f : i % 4 == 1 ? 12.0f : 2.5f;
        const float cx = -8.0f + (W + 16) * unit(), cy = -8.0f + (H + 16) * unit();
        for (int k = 0; k < 3; ++k) {
            br_raster_vertex v = VT(cx + size * (unit() - 0.5f), cy + size * (unit() - 0.5f), 4.0f * unit() - 2.0f,
                                    4.0f * unit() - 2.0f, 100.0f + 60000.0f * unit());
            v.q = 0.2f + unit();
            v.r = 255.0f * unit();
            v.g = 255.0f * unit();
            v.b = 255.0f * unit();
            v.fog = unit();
            verts.push_back(v);
        }
    }
    const int n = (int)verts.size() / 3;
    for (uint32_t kind : kinds) {
        br_raster_state s = Flat(40, 180, 90, kind);
        s.texture.pixels = reinterpret_cast<const uint8_t*>(texels.data());
        s.texture.stride = 128;
        s.texture.width = s.texture.height = 64;
        s.texture.kind = kBr_texels_16;
        s.fog_colour[0] = 200;
        s.opacity = 100;
        Buffers whole(W, H), banded(W, H), scratch(W, H);
        br_raster_setup sw, sb, sn, other;
        ASSERT_TRUE(BrRasterSetUp(&sw, &whole.target, &s));
        ASSERT_TRUE(BrRasterSetUp(&sb, &banded.target, &s));
        ASSERT_TRUE(BrRasterSetUp(&sn, &scratch.target, &s));
        const br_raster_state flat = Flat(1, 2, 3, 0);
        ASSERT_TRUE(BrRasterSetUp(&other, &banded.target, &flat));
        br_raster_depth_tiles own;
        BrRasterDepthTilesReset(&own, &banded.target);
        BrRasterSetUpDepthTiles(&sb, &own);
        std::vector<br_raster_ready_vertex> rw(verts.size()), rb(verts.size());
        for (size_t i = 0; i < verts.size(); ++i) {
            rw[i].v = rb[i].v = verts[i];
            BrRasterReady(&sw, &rw[i]);
            BrRasterReady(i % 7 == 3 ? &other : &sb, &rb[i]);  // some taken as they come
        }
        std::vector<br_raster_prepared> prepared(n);
        int nothing = 0;
        for (int t = 0; t < n; ++t) {
            BrRasterTriangleReady(&sw, &rw[3 * t], &rw[3 * t + 1], &rw[3 * t + 2]);
            if (!BrRasterTrianglePrepare(&sb, &rb[3 * t], &rb[3 * t + 1], &rb[3 * t + 2], &prepared[t])) {
                ++nothing;
                EXPECT_EQ(BrRasterTriangleSetUp(&sn, &verts[3 * t], &verts[3 * t + 1], &verts[3 * t + 2]), 0)
                    << kind << " triangle " << t;
            }
        }
        br_raster_depth_tiles tiles[(H + kBand - 1) / kBand];
        for (int band = 0; band * kBand < H; ++band) {
            BrRasterDepthTilesReset(&tiles[band], &banded.target);
            BrRasterBandSet(band * kBand, (band + 1) * kBand, &tiles[band]);
            for (const br_raster_prepared& p : prepared) BrRasterPreparedTriangle(&p);
        }
        BrRasterBandSet(0, 1 << 30, nullptr);
        EXPECT_GT(nothing, 10) << kind;
        EXPECT_GT(whole.CountNonZero(), W * H / 2) << kind;
        ASSERT_TRUE(banded.GuardsIntact()) << kind;
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) differ += whole.C(x, y) != banded.C(x, y) || whole.Z(x, y) != banded.Z(x, y);
        EXPECT_EQ(differ, 0) << kind;
    }
    br_raster_prepared p;
    br_raster_ready_vertex r;
    r.v = V(1, 1);
    EXPECT_FALSE(BrRasterTrianglePrepare(nullptr, &r, &r, &r, &p));
    BrRasterPreparedTriangle(&p);
    EXPECT_FALSE(BrRasterTrianglePrepare(nullptr, &r, &r, &r, nullptr));
    BrRasterPreparedTriangle(nullptr);
}

TEST(Raster, NullsAndBadTargetsAreRefused) {
    Buffers buf(4, 4);
    br_raster_state s = Flat(255, 255, 255);
    br_raster_vertex a = V(0, 0), b = V(4, 0), c = V(0, 4);
    EXPECT_EQ(BrRasterTriangle(nullptr, &s, &a, &b, &c), 0);
    EXPECT_EQ(BrRasterTriangle(&buf.target, nullptr, &a, &b, &c), 0);
    br_raster_target t = buf.target;
    t.width = 0;
    EXPECT_EQ(BrRasterTriangle(&t, &s, &a, &b, &c), 0);
    t = buf.target;
    t.format = 7;
    EXPECT_EQ(BrRasterTriangle(&t, &s, &a, &b, &c), 0);
    // A texture without pixels is drawn untextured, never read.
    br_raster_state tx = Flat(10, 20, 30, kBr_raster_texture);
    EXPECT_EQ(BrRasterTriangle(&buf.target, &tx, &a, &b, &c), 6);  // centres with x + y < 3
    EXPECT_EQ(buf.C(0, 0), BrRasterPixel(10, 20, 30, kBr_raster_565));
}

TEST(Raster, SubTargetOfALargerBufferIsNeverLeft) {
    // The 16 x 16 target is the middle of a 32 x 32 buffer.
    std::vector<uint16_t> big(32 * 32, 0x5A5A), bigz(32 * 32, 0x5A5A);
    br_raster_target t;
    t.colour = reinterpret_cast<uint8_t*>(&big[8 * 32 + 8]);
    t.colour_stride = 64;
    t.depth = reinterpret_cast<uint8_t*>(&bigz[8 * 32 + 8]);
    t.depth_stride = 64;
    t.width = t.height = 16;
    t.format = kBr_raster_565;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) bigz[(y + 8) * 32 + x + 8] = 0xFFFF;
    br_raster_state s = Flat(255, 255, 255);
    br_raster_vertex a = V(-20, -20), b = V(40, -15), c = V(-10, 50);
    br_raster_vertex l1 = V(-30, 5), l2 = V(50, 9);
    BrRasterTriangle(&t, &s, &a, &b, &c);
    BrRasterLine(&t, &s, &l1, &l2);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool in = x >= 8 && y >= 8 && x < 24 && y < 24;
            if (!in) {
                EXPECT_EQ(big[y * 32 + x], 0x5A5A) << x << "," << y;
                EXPECT_EQ(bigz[y * 32 + x], 0x5A5A) << x << "," << y;
            }
        }
}

TEST(Raster, LinesWriteColourAndDepth) {
    Buffers buf(16, 16);
    br_raster_state s = Flat(255, 255, 255);
    br_raster_vertex a = V(2.5f, 3.5f, 1000), b = V(10.5f, 3.5f, 2000);
    EXPECT_EQ(BrRasterLine(&buf.target, &s, &a, &b), 9);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(buf.C(x, 3), x >= 2 && x <= 10 ? kWhite : 0) << x;
    EXPECT_EQ(buf.Z(2, 3), 1000);
    EXPECT_EQ(buf.Z(10, 3), 2000);
    EXPECT_EQ(buf.Z(6, 3), 1500);
    // A nearer quad hides part of a later line.
    Quad(buf.target, Flat(255, 0, 0), V(0, 8, 100), V(8, 8, 100), V(8, 12, 100), V(0, 12, 100));
    br_raster_vertex c = V(1.5f, 10.5f, 500), d = V(14.5f, 10.5f, 500);
    EXPECT_EQ(BrRasterLine(&buf.target, &s, &c, &d), 7);  // 8..14 visible
    EXPECT_EQ(buf.C(5, 10), BrRasterPixel(255, 0, 0, kBr_raster_565));
    EXPECT_EQ(buf.C(12, 10), kWhite);
    // Diagonal and steep lines reach both ends.
    Buffers d2(16, 16);
    br_raster_vertex e = V(1.5f, 1.5f), f = V(4.5f, 13.5f);
    EXPECT_EQ(BrRasterLine(&d2.target, &s, &e, &f), 13);
    EXPECT_EQ(d2.C(1, 1), kWhite);
    EXPECT_EQ(d2.C(4, 13), kWhite);
    // Out of the target, non-finite: nothing.
    br_raster_vertex o1 = V(-10, -3), o2 = V(30, -2), n1 = V(NAN, 2);
    EXPECT_EQ(BrRasterLine(&d2.target, &s, &o1, &o2), 0);
    EXPECT_EQ(BrRasterLine(&d2.target, &s, &n1, &f), 0);
    EXPECT_TRUE(buf.GuardsIntact());
    EXPECT_TRUE(d2.GuardsIntact());
}

TEST(Raster, PointsAreDepthTested) {
    Buffers buf(4, 4);
    br_raster_state s = Flat(255, 255, 255);
    br_raster_vertex p = V(1.7f, 2.2f, 300);
    EXPECT_EQ(BrRasterPoint(&buf.target, &s, &p), 1);
    EXPECT_EQ(buf.C(1, 2), kWhite);
    p.z = 400;
    EXPECT_EQ(BrRasterPoint(&buf.target, &s, &p), 0);
    p.x = 4.0f;
    EXPECT_EQ(BrRasterPoint(&buf.target, &s, &p), 0);
    EXPECT_TRUE(buf.GuardsIntact());
}

TEST(Raster, ForceFrontIgnoresDepth) {
    Buffers buf(4, 4);
    Quad(buf.target, Flat(255, 0, 0), V(0, 0, 10), V(4, 0, 10), V(4, 4, 10), V(0, 4, 10));
    br_raster_state f = Flat(0, 255, 0, kBr_raster_depth_front);
    EXPECT_EQ(Quad(buf.target, f, V(0, 0, 60000), V(4, 0, 60000), V(4, 4, 60000), V(0, 4, 60000)), 16);
    EXPECT_EQ(buf.C(1, 1), BrRasterPixel(0, 255, 0, kBr_raster_565));
    EXPECT_EQ(buf.Z(1, 1), 0);
}

TEST(Raster, PixelFormats) {
    EXPECT_EQ(BrRasterPixel(255, 255, 255, kBr_raster_565), 0xFFFF);
    EXPECT_EQ(BrRasterPixel(255, 255, 255, kBr_raster_555), 0x7FFF);
    EXPECT_EQ(BrRasterPixel(8, 4, 8, kBr_raster_565), (1 << 11) | (1 << 5) | 1);
    EXPECT_EQ(BrRasterPixel(8, 8, 8, kBr_raster_555), (1 << 10) | (1 << 5) | 1);
    EXPECT_EQ(BrRasterConvertPixel(0xFFFF, kBr_raster_565, kBr_raster_555), 0x7FFF);
    EXPECT_EQ(BrRasterConvertPixel(0x7FFF, kBr_raster_555, kBr_raster_565), 0xFFFF);
    EXPECT_EQ(BrRasterConvertPixel(BrRasterPixel(8, 8, 8, kBr_raster_555), kBr_raster_555, kBr_raster_565),
              (1 << 11) | (2 << 5) | 1);
}

// ---------------------------------------------------------------- clipping

br_raster_clip_vertex CV(float x, float y, float z, float w) {
    br_raster_clip_vertex v;
    std::memset(&v, 0, sizeof v);
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    return v;
}

br_raster_volume Volume(uint32_t planes = kBr_clip_hither | kBr_clip_yon) {
    br_raster_volume vol;
    vol.xmin = vol.ymin = -100.0f;
    vol.xmax = vol.ymax = 100.0f;
    vol.planes = planes;
    return vol;
}

TEST(RasterClip, HitherMakesVerticesOnThePlane) {
    // z > w is in front of the hither plane (outside).
    br_raster_clip_vertex in[3] = {CV(0, 0, 0.5f, 1.0f), CV(1, 0, 3.0f, 1.0f), CV(0, 1, 3.0f, 1.0f)};
    in[0].u = 0.0f;
    in[1].u = 1.0f;
    in[2].u = 1.0f;
    br_raster_volume vol = Volume();
    EXPECT_EQ(BrRasterOutcode(&in[0], &vol), 0u);
    EXPECT_EQ(BrRasterOutcode(&in[1], &vol), (uint32_t)kBr_clip_hither);
    br_raster_clip_vertex out[16];
    int n = BrRasterClipPolygon(in, 3, &vol, out, 16);
    ASSERT_EQ(n, 3);
    EXPECT_FLOAT_EQ(out[1].z, out[1].w);
    EXPECT_FLOAT_EQ(out[2].z, out[2].w);
    EXPECT_FLOAT_EQ(out[1].x, 0.2f);
    EXPECT_FLOAT_EQ(out[1].u, 0.2f);
    for (int i = 0; i < n; ++i) EXPECT_EQ(BrRasterOutcode(&out[i], &vol) & kBr_clip_hither, 0u);
}

TEST(RasterClip, WhollyOutsideAndBadInputGiveNothing) {
    br_raster_clip_vertex in[3] = {CV(0, 0, 2, 1), CV(1, 0, 3, 1), CV(0, 1, 4, 1)};
    br_raster_volume vol = Volume();
    br_raster_clip_vertex out[16];
    EXPECT_EQ(BrRasterClipPolygon(in, 3, &vol, out, 16), 0);
    br_raster_clip_vertex ok[3] = {CV(0, 0, 0, 1), CV(1, 0, 0, 1), CV(0, 1, 0, 1)};
    ok[1].x = NAN;
    EXPECT_EQ(BrRasterClipPolygon(ok, 3, &vol, out, 16), 0);
    EXPECT_NE(BrRasterOutcode(&ok[1], &vol), 0u);
    EXPECT_EQ(BrRasterClipPolygon(ok, 2, &vol, out, 16), 0);
    EXPECT_EQ(BrRasterClipPolygon(nullptr, 3, &vol, out, 16), 0);
}

TEST(RasterClip, UserPlanesAndGuardBand) {
    br_raster_clip_vertex in[4] = {CV(-4, -4, 0, 1), CV(4, -4, 0, 1), CV(4, 4, 0, 1), CV(-4, 4, 0, 1)};
    for (auto& v : in) v.user[2] = v.x - 1.0f;  // keep x >= 1
    br_raster_volume vol = Volume(kBr_clip_hither | kBr_clip_left | kBr_clip_right | (kBr_clip_user << 2));
    vol.xmin = -2.0f;
    vol.xmax = 3.0f;
    br_raster_clip_vertex out[16];
    int n = BrRasterClipPolygon(in, 4, &vol, out, 16);
    ASSERT_EQ(n, 4);
    float lo = 100, hi = -100;
    for (int i = 0; i < n; ++i) {
        lo = std::fmin(lo, out[i].x);
        hi = std::fmax(hi, out[i].x);
    }
    EXPECT_FLOAT_EQ(lo, 1.0f);
    EXPECT_FLOAT_EQ(hi, 3.0f);
    // Lines likewise.
    br_raster_clip_vertex seg[2];
    ASSERT_EQ(BrRasterClipLine(&in[0], &in[1], &vol, seg), 1);
    EXPECT_FLOAT_EQ(seg[0].x, 1.0f);
    EXPECT_FLOAT_EQ(seg[1].x, 3.0f);
    br_raster_clip_vertex l0 = CV(-4, 0, 0, 1), l1 = CV(0.5f, 0, 0, 1);
    l0.user[2] = -5;
    l1.user[2] = -0.5f;
    EXPECT_EQ(BrRasterClipLine(&l0, &l1, &vol, seg), 0);
}

TEST(RasterClip, ProjectionAddsTheBiasToEveryVertex) {
    br_raster_viewport vp = {8.0f, 8.0f, 8.0f, 8.0f, -6.0f};
    br_raster_clip_vertex c = CV(0.5f, -0.5f, 0.0f, 2.0f);
    br_raster_vertex out;
    BrRasterProject(&c, &out, &vp);
    EXPECT_FLOAT_EQ(out.x, 10.0f);
    EXPECT_FLOAT_EQ(out.y, 10.0f);
    EXPECT_FLOAT_EQ(out.z, 32762.0f);
    EXPECT_FLOAT_EQ(out.q, 0.5f);
    c.z = 2.0f;  // on the hither plane
    BrRasterProject(&c, &out, &vp);
    EXPECT_FLOAT_EQ(out.z, -5.0f);  // 1 - 6
    vp.bias = 0.0f;
    BrRasterProject(&c, &out, &vp);
    EXPECT_FLOAT_EQ(out.z, 1.0f);
    c.w = 0.0f;
    BrRasterProject(&c, &out, &vp);
    EXPECT_TRUE(std::isnan(out.x));
}

}  // namespace
