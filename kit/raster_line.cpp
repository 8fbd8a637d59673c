// Lines and points: a clipped, stepped segment of pixels, and single
// pixels, with their attributes interpolated directly.
#include "kit/raster_internal.h"
#include "kit/raster_pixel.h"

using namespace raster;

namespace {

// A pixel of a line or point with attributes given directly.
int PlotPixel(const Common& k, int x, int y, double z, double r, double g, double b, double f) {
    // Pixel writes without a bounds check, so this test alone keeps a plot inside the buffers.
    // Clipped lines need it too: the half pixel of slack lets an end land in column -1 or in
    // column width.
    if (x < 0 || y < 0 || x >= k.width || y >= k.height) return 0;
    uint16_t* c = reinterpret_cast<uint16_t*>(k.colour + (std::ptrdiff_t)y * k.cstride) + x;
    uint16_t* zp = k.depth ? reinterpret_cast<uint16_t*>(k.depth + (std::ptrdiff_t)y * k.dstride) + x : nullptr;
    // The negated test also sends NaN to 0. Clamping comes before scaling so the result fits
    // int32_t: the largest depth gives 65535 * 32768 = 2147450880, just under 2^31.
    auto fix = [](double value, double hi, double scale) {
        if (!(value >= 0.0)) value = 0.0;
        if (value > hi) value = hi;
        return (int32_t)(value * scale);
    };
    int32_t zf = fix(z, 65535.0, 32768.0);
    int32_t rf = fix(r, 255.0, 65536.0), gf = fix(g, 255.0, 65536.0), bf = fix(b, 255.0, 65536.0);
    // Fog 0..1 becomes 0..256 in 16.16, because Effects shifts its product right by 8: at 256 the
    // fog colour replaces the pixel's entirely.
    int32_t ff = fix(f * 256.0, 256.0, 65536.0);
    // Lines and points are untextured; choose among the untextured pixel kinds.
    const Hot h = HotOf(k);
    if (k.z) {
        return k.shade ? Pixel<true, false, true, true>(k, h, c, zp, zf, 0, 0, rf, gf, bf, ff)
                       : Pixel<true, false, false, true>(k, h, c, zp, zf, 0, 0, rf, gf, bf, ff);
    }
    return k.shade ? Pixel<false, false, true, true>(k, h, c, zp, zf, 0, 0, rf, gf, bf, ff)
                   : Pixel<false, false, false, true>(k, h, c, zp, zf, 0, 0, rf, gf, bf, ff);
}

}  // namespace

int BrRasterLine(const br_raster_target* target, const br_raster_state* s, const br_raster_vertex* a,
                 const br_raster_vertex* b) {
    Common k;
    if (!a || !b || !VertexOk(a) || !VertexOk(b) || !SetUp(k, target, s, false)) return 0;
    // Clip the segment to the target (with half a pixel to spare).
    double x0 = a->x, y0 = a->y, x1 = b->x, y1 = b->y;
    double t0 = 0.0, t1 = 1.0;
    const double dxs = x1 - x0, dys = y1 - y0;
    // Inside when p t <= q for each of the four sides.
    const double p[4] = {-dxs, dxs, -dys, dys};
    const double q[4] = {x0 + 0.5, target->width + 0.5 - x0, y0 + 0.5, target->height + 0.5 - y0};
    for (int side = 0; side < 4; ++side) {
        // A segment parallel to this side never crosses it, so q alone decides and a division by
        // zero is avoided.
        if (p[side] == 0.0) {
            if (q[side] < 0.0) return 0;
            continue;
        }
        double r = q[side] / p[side];
        // With a negative p the segment enters through this side and raises t0; with a positive
        // one it leaves and lowers t1. From x = -10.5 to 9.5 the left side gives -10 / -20 = 0.5,
        // so the line starts at x = -0.5.
        if (p[side] < 0.0) {
            if (r > t0) t0 = r;
        } else if (r < t1) {
            t1 = r;
        }
        if (t0 > t1) return 0;
    }
    auto lerp = [](double from, double to, double u) { return from + (to - from) * u; };
    double ax = lerp(x0, x1, t0), ay = lerp(y0, y1, t0), bx = lerp(x0, x1, t1), by = lerp(y0, y1, t1);
    double az = lerp(a->z, b->z, t0), bz = lerp(a->z, b->z, t1);
    double ar = lerp(a->r, b->r, t0), br = lerp(a->r, b->r, t1);
    double ag = lerp(a->g, b->g, t0), bg = lerp(a->g, b->g, t1);
    double ab = lerp(a->b, b->b, t0), bb = lerp(a->b, b->b, t1);
    double af = lerp(a->fog, b->fog, t0), bf = lerp(a->fog, b->fog, t1);
    int ix0 = (int)std::floor(ax), iy0 = (int)std::floor(ay), ix1 = (int)std::floor(bx), iy1 = (int)std::floor(by);
    int dx = ix1 - ix0, dy = iy1 - iy0;
    int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int steps = adx > ady ? adx : ady;
    int written = 0;
    int px = ix0, py = iy0;
    int err = (adx > ady ? adx : -ady) / 2;
    for (int i = 0; i <= steps; ++i) {
        double u = steps ? (double)i / steps : 0.0;
        written +=
            PlotPixel(k, px, py, lerp(az, bz, u), lerp(ar, br, u), lerp(ag, bg, u), lerp(ab, bb, u), lerp(af, bf, u));
        // Both tests use the error from before either update, so one pass can step in x and y
        // together. From (0, 0) to (4, 2) the pixels are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
        int e2 = err;
        if (e2 > -adx) {
            err -= ady;
            px += sx;
        }
        if (e2 < ady) {
            err += adx;
            py += sy;
        }
    }
    return written;
}

int BrRasterPoint(const br_raster_target* target, const br_raster_state* s, const br_raster_vertex* a) {
    Common k;
    if (!a || !VertexOk(a) || !SetUp(k, target, s, false)) return 0;
    // No clipping is needed here, as PlotPixel drops a point outside the target.
    return PlotPixel(k, (int)std::floor(a->x), (int)std::floor(a->y), a->z, a->r, a->g, a->b, a->fog);
}
