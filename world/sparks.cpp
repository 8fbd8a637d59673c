// Sparks: created by scrapes against the track and between cars, moved,
// recorded and drawn as shaded streaks once per frame.
#include "world/sparks.h"

#include <cmath>
#include <cstring>

#include "cars/car.h"
#include "kit/raster.h"
#include "kit/render.h"
#include "physics/prax.h"
#include "platform/random.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/effects_internal.h"

using namespace effects;

// A ring of slots: bit n of gSpark_mask marks gSparks[n] as live, and gNext_spark is the slot
// NewSpark takes next. The mask has 32 bits, so kSpark_count must not exceed 32.
tSpark gSparks[kSpark_count];
uint32_t gSpark_mask = 0;
int gNext_spark = 0;

namespace {

const int kMax_world_sparks = 10;
const int kMax_attached_sparks = 10;
const int kMax_car_contact_sparks = 20;
// A 40 ms frame adds 40 * 10 / 6900, about 0.058, to the falling speed.
const float kSpark_gravity = 10.0f / 6900.0f;  // world units per s, per ms of frame

// The projection of the view being drawn.
struct tLine_projection {
    float sx, sy;  // x and y scale over the buffer's half size (pixels per unit at depth 1)
    float half_w, half_h;
    float hither, za, zb;
    // While this is false DrawShadedLine3D draws nothing.
    bool set;
} gProjection = {};

// Turns away NaN and infinity, which would otherwise spread into the slots and the pixel
// positions.
bool Usable(const br_vector3& v) { return std::isfinite(v.v[0]) && std::isfinite(v.v[1]) && std::isfinite(v.v[2]); }

bool IsCarLike(const tCar_spec* car) { return car != nullptr && car->driver > eDriver_oppo - 1; }

// A car, or another record flagged to throw sparks.
bool Sparks(const tCar_spec* car) { return IsCarLike(car) || (car != nullptr && (car->car_flags & kCar_flag_sparky)); }

// Follows the actor without a check, so HasFrame must hold for the car first.
const br_matrix34& CarMatrix(const tCar_spec* car) { return car->car_master_actor->t.t.mat; }

bool HasFrame(const tCar_spec* car) { return car != nullptr && car->car_master_actor != nullptr; }

// r drawn z, y, x.
br_vector3 RandomScatter() {
    // Three statements fix the order of the random draws; as arguments of one call their order
    // would be unspecified. The y range leans upwards.
    float z = RandomFloatInRange(-1.0f, 1.0f);
    float y = RandomFloatInRange(-0.2f, 1.0f);
    float x = RandomFloatInRange(-1.0f, 1.0f);
    return V3(x, y, z);
}

// The 16-bit pixel of each palette index for a target format.
struct tPalette_lut {
    const br_pixelmap* palette = nullptr;
    br_uint32 stamp = 0;
    int format = -1;
    bool grey = false;
    uint16_t pixels[256];
};
tPalette_lut gLut;

const uint16_t* PaletteLut(int format) {
    const br_pixelmap* pal = BrRenderPaletteGet();
    bool grey = pal == nullptr || pal->pixels == nullptr;
    if (gLut.format == format && gLut.grey == grey &&
        (grey || (gLut.palette == pal && gLut.stamp == pal->update_stamp))) {
        return gLut.pixels;
    }
    for (int i = 0; i < 256; i++) {
        int r = i, g = i, b = i;
        // Indexes past the end of a short palette keep their grey value. The test also keeps a
        // palette of zero width away from the division below.
        if (!grey && i < (int)pal->width * (int)pal->height) {
            // Pixel access counts from the pixmap's origin, so the origin is taken off the column
            // and the row.
            br_uint32 v = BrPixelmapPixelGet(pal, i % pal->width - pal->origin_x, i / pal->width - pal->origin_y);
            r = (v >> 16) & 255;
            g = (v >> 8) & 255;
            b = v & 255;
        }
        gLut.pixels[i] = BrRasterPixel(r, g, b, format);
    }
    gLut.palette = pal;
    gLut.stamp = grey ? 0 : pal->update_stamp;
    gLut.format = format;
    gLut.grey = grey;
    return gLut.pixels;
}

// Weighs 5-bit red, green and blue by 77, 150 and 29, which add up to 256, and scales the sum to
// 0..255. Pure green gives 31 * 150 * 255 / 7936 = 149. The result is used as a column of the
// shade table or directly as a palette index, so it must not pass 255.
int Brightness(uint16_t p, int format) {
    int r, g, b;
    if (format == kBr_raster_565) {
        r = (p >> 11) & 31;
        // The sixth green bit is dropped so that both formats weigh green on the same 0..31 scale.
        g = ((p >> 5) & 63) >> 1;
    } else {
        r = (p >> 10) & 31;
        g = (p >> 5) & 31;
    }
    b = p & 31;
    return ((r * 77 + g * 150 + b * 29) * 255) / (31 * 256);
}

}  // namespace

// Clears the slots too: a slot's car may be gone by the next race.
void ResetSparks() {
    // SetSparkFromReplay reads a slot's car without setting it, so an old pointer left here would
    // be followed. gNext_spark can stay where it is, since the ring may start at any slot.
    gSpark_mask = 0;
    std::memset(static_cast<void*>(gSparks), 0, sizeof gSparks);
}

// Takes the next slot, overwriting the oldest spark once the ring is full. Position, velocity and
// surface_normal still hold the values of the slot's last user, so the caller has to set them.
tSpark* NewSpark(int life_ms) {
    tSpark* s = &gSparks[gNext_spark];
    gSpark_mask |= 1u << gNext_spark;
    s->life = life_ms;
    // RenderSparks moves a new spark by this time in its first frame, in place of the whole frame,
    // unless it is 0.
    s->pending_time = gPhysics_time_left;
    s->kind = 0;
    s->car = nullptr;
    BrVector3SetZero(&s->tail);
    gNext_spark = gNext_spark == kSpark_count - 1 ? 0 : gNext_spark + 1;
    return s;
}

// Bends the caller's velocity away from the surface and throws loose sparks in world space. If
// impulse length times spark_factor reaches 10, it adds sparks that ride on the car, and shrapnel.
void CreateSparksFromWorldContact(const br_vector3* point, br_vector3* velocity, const br_vector3* impulse,
                                  float spark_factor, tCar_spec* car) {
    float n = Length(*impulse);
    // No direction, no sparks: the caller's velocity stays as it was.
    if (!(n > 0.0f) || !std::isfinite(n) || !Usable(*point) || !Usable(*velocity)) {
        return;
    }
    br_vector3 u = Scale(*impulse, 1.0f / n);
    float d = Dot(*velocity, *impulse);
    br_vector3 v = Add(*velocity, Scale(u, 0.1f));
    // Takes out the part of the velocity that runs into the surface and leaves the outward push of
    // 0.1. With velocity (3, -2, 0) and impulse (0, 20, 0), d is -40 and d / n is -2, so v goes
    // from (3, -1.9, 0) to (3, 0.1, 0).
    if (d < 0.0f) {
        v = Sub(v, Scale(u, d / n));
    }
    *velocity = v;
    // At a speed of 3 and a factor of 1 the draw lies between 0 and 2.2, which truncates to 0, 1
    // or 2 sparks.
    int count = (int)(RandomFloatInRange(0.0f, 0.7f + 0.5f * Length(v)) * spark_factor);
    if (count > kMax_world_sparks) {
        count = kMax_world_sparks;
    }
    for (int i = 0; i < count; i++) {
        tSpark* s = NewSpark(kSpark_life_ms);
        s->position = *point;
        s->surface_normal = u;
        for (int a = 0; a < 3; a++) {
            // A separate factor per axis spreads the directions as well as the speeds.
            s->velocity.v[a] = v.v[a] * RandomFloatInRange(0.5f, 0.9f);
        }
    }
    float strength = n * spark_factor;
    if (strength < 10.0f) {
        return;
    }
    // Without a car that has an actor there are no riding sparks, but the shrapnel below is still
    // made.
    if (HasFrame(car)) {
        const br_matrix34& m = CarMatrix(car);
        // Riding sparks keep position, normal and velocity in the car's frame, so they move along
        // with it. The 0.01 along the normal lifts them off the contact point.
        br_vector3 normal = VectorToFrame(u, m);
        br_vector3 local = Add(PointToFrame(*point, m), Scale(normal, 0.01f));
        // A strength of 10 gives 4 sparks; from 70 on the cap of 10 holds.
        int attached = 3 + (int)(strength / 10.0f);
        if (attached > kMax_attached_sparks) {
            attached = kMax_attached_sparks;
        }
        for (int i = 0; i < attached; i++) {
            tSpark* s = NewSpark(kSpark_life_ms);
            s->position = local;
            s->surface_normal = normal;
            s->car = car;
            br_vector3 r = RandomScatter();
            // Removes the part along the normal, so the spark starts out along the surface.
            s->velocity = Sub(r, Scale(normal, Dot(r, normal)));
        }
    }
    CreateShrapnel(point, &v, &u, n, car, car, 0, nullptr);
}

// Throws shrapnel for an impulse of 10 or more, then sparks that ride on one of the two cars,
// provided at least one of them is a record that throws sparks. The lower limit also keeps the
// divisions by n * n away from zero.
void CreateSparksFromCarContact(const br_vector3* point, br_vector3* velocity, const br_vector3* impulse,
                                tCar_spec* car_a, tCar_spec* car_b) {
    float n = Length(*impulse);
    if (!(n >= 10.0f) || !std::isfinite(n) || !Usable(*point) || !Usable(*velocity)) {
        return;
    }
    br_vector3 u = Scale(*impulse, 1.0f / n);
    // Sparks ride on car_a only when the local player drives it, otherwise on car_b.
    tCar_spec* attach = car_a != nullptr && car_a->driver == eDriver_local_human ? car_a : car_b;
    CreateShrapnel(point, velocity, &u, n, car_a, car_b, 0, nullptr);
    if (!Sparks(car_a) && !Sparks(car_b)) {
        return;
    }
    if (!HasFrame(attach)) {
        return;
    }
    const br_matrix34& m = CarMatrix(attach);
    // The impulse is not normalised here, so its length enters twice and n * n divides it out.
    // What remains is the sliding velocity across the contact.
    br_vector3 t = Sub(*velocity, Scale(*impulse, Dot(*velocity, *impulse) / (n * n)));
    br_vector3 local_t = VectorToFrame(t, m);
    br_vector3 local_point = PointToFrame(*point, m);
    br_vector3 i_local = VectorToFrame(*impulse, m);
    // An impulse of 10 gives 4 sparks, and 170 reaches the cap of 20.
    int count = 3 + (int)(n / 10.0f);
    if (count > kMax_car_contact_sparks) {
        count = kMax_car_contact_sparks;
    }
    for (int k = 0; k < count; k++) {
        tSpark* s = NewSpark(kSpark_life_ms);
        s->position = local_point;
        // With a zero normal the surface step in RenderSparks removes nothing, so these sparks can
        // leave the surface.
        BrVector3SetZero(&s->surface_normal);
        s->car = attach;
        br_vector3 r = RandomScatter();
        s->velocity = Add(local_t, Sub(r, Scale(i_local, Dot(r, i_local) / (n * n))));
    }
}

// The low byte of id is the slot and the next byte the kind, as RenderSparks records them: 261 is
// slot 5 with kind 1. The recorded position is in world space and goes into the car's frame if the
// slot has a car; RenderSparks turns it back with the car's current matrix. The tail stays in
// world space.
void SetSparkFromReplay(int id, const br_vector3* position, const br_vector3* tail) {
    int n = id & 0xFF;
    // A record naming a slot outside the pool is ignored.
    if (n >= kSpark_count || id < 0) {
        return;
    }
    tSpark* s = &gSparks[n];
    gSpark_mask |= 1u << n;
    s->position = HasFrame(s->car) ? PointToFrame(*position, CarMatrix(s->car)) : *position;
    s->tail = *tail;
    s->kind = (uint8_t)(id >> 8);
}

// RenderSparks follows the car pointer of live sparks, so this has to run before the car's record
// goes away.
void ReleaseCarSparks(const tCar_spec* car) {
    for (int n = 0; n < kSpark_count; n++) {
        if ((gSpark_mask & (1u << n)) && gSparks[n].car == car) {
            gSpark_mask &= ~(1u << n);
        }
    }
}

void SetShadedLineProjection(const br_camera* camera, const br_pixelmap* colour) {
    // Stays false on an early return, so a bad camera cannot leave the previous view's projection
    // in use.
    gProjection.set = false;
    if (camera == nullptr || colour == nullptr || colour->width == 0 || colour->height == 0) {
        return;
    }
    float h = camera->hither_z > 0.0f ? camera->hither_z : 1e-4f;
    float y = camera->yon_z;
    if (!(y > h) || !std::isfinite(y)) {
        return;
    }
    int fov = camera->field_of_view;
    // Angles count 65536 to a full turn, so half the field of view in radians is fov * pi / 65536:
    // 16384, or 90 degrees, gives pi / 4 and a cotangent of 1. The clamp keeps the sine below off
    // zero.
    fov = fov < 16 ? 16 : (fov > 65536 / 2 - 16 ? 65536 / 2 - 16 : fov);
    double a = fov * 3.14159265358979323846 / 65536.0;
    double cot = std::cos(a) / std::sin(a);
    float aspect = std::isfinite(camera->aspect) && camera->aspect > 0.0f ? camera->aspect : 1.0f;
    gProjection.half_w = colour->width * 0.5f;
    gProjection.half_h = colour->height * 0.5f;
    gProjection.sx = (float)(cot / aspect) * gProjection.half_w;
    gProjection.sy = (float)cot * gProjection.half_h;
    gProjection.hither = h;
    // With these two terms (z * za + zb) / -z is 1 at z = -h and -1 at z = -y.
    gProjection.za = (y + h) / (y - h);
    gProjection.zb = 2.0f * h * y / (y - h);
    gProjection.set = true;
}

// Stepped here, not by the kit's lines: a streak's pixel is a shade of the
// pixel already under it, which no raster state draws.
int DrawShadedLine3D(const br_vector3* first, const br_vector3* second, br_pixelmap* colour, br_pixelmap* depth,
                     const br_pixelmap* shade_table, float intensity) {
    // The result is 1 if at least one pixel was written, else 0. The negated comparisons also turn
    // away a NaN intensity.
    if (!gProjection.set || colour == nullptr || colour->pixels == nullptr || !(intensity >= 0.001f) ||
        !(intensity <= 1.0f) || !Usable(*first) || !Usable(*second)) {
        return 0;
    }
    if (colour->type != BR_PMT_RGB_565 && colour->type != BR_PMT_RGB_555) {
        return 0;
    }
    BrRenderFlush();  // the line is drawn straight into the scene's pixels
    int format = colour->type == BR_PMT_RGB_565 ? kBr_raster_565 : kBr_raster_555;
    // Hither clip (the camera looks down -z).
    br_vector3 a = *first, b = *second;
    float limit = -gProjection.hither;
    bool a_out = a.v[2] > limit, b_out = b.v[2] > limit;
    if (a_out && b_out) {
        return 0;
    }
    if (a_out || b_out) {
        br_vector3& moved = a_out ? a : b;
        const br_vector3& kept = a_out ? b : a;
        // Goes from the kept end to the plane: hither 0.1, kept z -1.1 and moved z 0.9 give t =
        // 0.5. z is then set exactly, so rounding cannot leave the depth divisor w short of
        // hither.
        float t = (limit - kept.v[2]) / (moved.v[2] - kept.v[2]);
        moved = Add(kept, Scale(Sub(moved, kept), t));
        moved.v[2] = limit;
    }
    // Project: screen x, y and buffer depth.
    float p[2][3];
    const br_vector3* ends[2] = {&a, &b};
    for (int i = 0; i < 2; i++) {
        float w = -ends[i]->v[2];
        p[i][0] = gProjection.half_w + ends[i]->v[0] * gProjection.sx / w;
        p[i][1] = gProjection.half_h - ends[i]->v[1] * gProjection.sy / w;
        float zw = (ends[i]->v[2] * gProjection.za + gProjection.zb) / w;
        // Depth comes out as 1 at the hither plane and 65535 at the yon plane, so smaller is
        // nearer.
        p[i][2] = 32768.0f - 32767.0f * zw;
    }
    // Clip to the buffer (parametric, depth along).
    float W = (float)(colour->width - 1), H = (float)(colour->height - 1);
    float t0 = 0.0f, t1 = 1.0f;
    float dx = p[1][0] - p[0][0], dy = p[1][1] - p[0][1];
    // Each pair holds a direction and a distance for one edge: left, right, top, bottom. A
    // negative direction enters and can raise t0, a positive one leaves and can lower t1. For x
    // from -100 to 700 in a buffer 640 wide, dx is 800, t0 becomes 100 / 800 = 0.125 and t1
    // becomes 739 / 800, about 0.924.
    const float q[4][2] = {{-dx, p[0][0]}, {dx, W - p[0][0]}, {-dy, p[0][1]}, {dy, H - p[0][1]}};
    for (const auto& c : q) {
        // A line parallel to an edge never crosses it: it is either wholly outside or not limited
        // by that edge.
        if (c[0] == 0.0f) {
            if (c[1] < 0.0f) {
                return 0;
            }
        } else {
            float r = c[1] / c[0];
            if (c[0] < 0.0f) {
                t0 = r > t0 ? r : t0;
            } else {
                t1 = r < t1 ? r : t1;
            }
        }
    }
    if (t0 > t1 || !std::isfinite(t0) || !std::isfinite(t1)) {
        return 0;
    }
    // The shade rows over the whole segment, before clipping.
    int rows = 1, row_base = 0;
    const uint8_t* table = nullptr;
    int table_stride = 0;
    // The table is indexed by a brightness of 0 to 255, hence the 256 columns. Without a usable
    // table the streak shows the palette colour at the pixel's own brightness.
    if (shade_table != nullptr && shade_table->pixels != nullptr && shade_table->type == BR_PMT_INDEX_8 &&
        shade_table->width >= 256 && shade_table->height > 0) {
        table = static_cast<const uint8_t*>(shade_table->pixels) +
                (std::ptrdiff_t)shade_table->base_y * shade_table->row_bytes + shade_table->base_x;
        table_stride = shade_table->row_bytes;
        rows = shade_table->height;
        row_base = shade_table->origin_y >= 0 && shade_table->origin_y < rows ? shade_table->origin_y : 0;
    }
    // Taking off 0.001 keeps the last row in range: 16 rows at intensity 1 give 15.984, so t = 1
    // lands on row 15.
    float span = (intensity - 0.001f) * (float)rows;
    const uint16_t* lut = PaletteLut(format);
    int x0 = (int)std::lround(p[0][0] + dx * t0), y0 = (int)std::lround(p[0][1] + dy * t0);
    int x1 = (int)std::lround(p[0][0] + dx * t1), y1 = (int)std::lround(p[0][1] + dy * t1);
    int adx = x1 > x0 ? x1 - x0 : x0 - x1, ady = y1 > y0 ? y1 - y0 : y0 - y1;
    int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    int steps = adx > ady ? adx : ady;
    // Depth and shade fractions along the clipped part.
    float full = std::fabs(dx) > std::fabs(dy) ? std::fabs(dx) : std::fabs(dy);
    uint8_t* base = static_cast<uint8_t*>(colour->pixels) + (std::ptrdiff_t)colour->base_y * colour->row_bytes +
                    (std::ptrdiff_t)colour->base_x * 2;
    uint8_t* depth_base = nullptr;
    if (depth != nullptr && depth->pixels != nullptr && depth->type == BR_PMT_DEPTH_16) {
        // The depth buffer may match the colour view's parent or just the view. If it is large
        // enough the view's offset is applied, otherwise it is read from its own corner. If it is
        // too small even for that, the line is drawn without a depth test.
        bool parent_place =
            depth->width >= colour->base_x + colour->width && depth->height >= colour->base_y + colour->height;
        int ox = parent_place ? colour->base_x : 0, oy = parent_place ? colour->base_y : 0;
        if (depth->width >= ox + colour->width && depth->height >= oy + colour->height) {
            depth_base = static_cast<uint8_t*>(depth->pixels) +
                         (std::ptrdiff_t)(depth->base_y + oy) * depth->row_bytes +
                         (std::ptrdiff_t)(depth->base_x + ox) * 2;
            BrPixelmapDirty(depth);  // written straight
        }
    }
    int error = (adx > ady ? adx : -ady) / 2;
    int x = x0, y = y0;
    int drawn = 0;
    for (int i = 0; i <= steps; i++) {
        // t runs over the unclipped segment, so clipping an end does not shift the depth or shade
        // of the pixels that remain.
        float t = steps == 0 ? t0 : t0 + (t1 - t0) * (float)i / (float)steps;
        if (full == 0.0f) {
            t = 0.0f;
        }
        float z = p[0][2] + (p[1][2] - p[0][2]) * t;
        bool write = true;
        uint16_t* dp = nullptr;
        if (depth_base != nullptr) {
            dp = reinterpret_cast<uint16_t*>(depth_base + (std::ptrdiff_t)y * depth->row_bytes) + x;
            uint16_t stored;
            std::memcpy(&stored, dp, 2);
            int value = z < 0.0f ? 0 : (z > 65535.0f ? 65535 : (int)z);
            // Equal depth does not count as nearer and leaves the pixel as it is.
            write = value < stored;
            if (write) {
                uint16_t v16 = (uint16_t)value;
                std::memcpy(dp, &v16, 2);
            }
        }
        if (write) {
            uint16_t* cp = reinterpret_cast<uint16_t*>(base + (std::ptrdiff_t)y * colour->row_bytes) + x;
            uint16_t pixel;
            std::memcpy(&pixel, cp, 2);
            int index = Brightness(pixel, format);
            if (table != nullptr) {
                int row = row_base + (int)(span * t);
                row = row < 0 ? 0 : (row >= rows ? rows - 1 : row);
                index = table[(std::ptrdiff_t)row * table_stride + index];
            }
            pixel = lut[index];
            std::memcpy(cp, &pixel, 2);
            drawn = 1;
        }
        if (i == steps) {
            break;
        }
        // Both tests use the old error, so one pass can step in x and in y for a diagonal.
        int e2 = error;
        if (e2 > -adx) {
            error -= ady;
            x += sx;
        }
        if (e2 < ady) {
            error += adx;
            y += sy;
        }
    }
    return drawn;
}

// Moves, records and draws the live sparks once a frame. During a replay it moves and records
// nothing and draws the stored positions and tails.
void RenderSparks(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world,
                  uint32_t frame_time) {
    if (camera == nullptr || camera->type != BR_ACTOR_CAMERA || camera_to_world == nullptr) {
        return;
    }
    SetShadedLineProjection(static_cast<const br_camera*>(camera->type_data), colour);
    const br_pixelmap* ordinary = gDepth_shade_tables[2];
    const br_pixelmap* bright = gDepth_shade_tables[1];
    float dt = (float)frame_time;
    // Opened after the early return above and closed after the loop, so the AddPipedSpark calls
    // fall inside one chunk.
    StartPipeChunk(kPipe_spark);
    for (int n = 0; n < kSpark_count; n++) {
        if (!(gSpark_mask & (1u << n))) {
            continue;
        }
        tSpark* s = &gSparks[n];
        // CarMatrix below would follow a null actor, so such a spark is dropped instead.
        if (s->car != nullptr && !HasFrame(s->car)) {
            gSpark_mask &= ~(1u << n);
            continue;
        }
        br_vector3 position;
        if (gAction_replay_playing) {
            position = s->car != nullptr ? PointFromFrame(s->position, CarMatrix(s->car)) : s->position;
        } else {
            // A spark whose life ran out in an earlier frame gives up its slot now, but is still
            // moved, recorded and drawn this last time.
            bool last = s->life < 1;
            if (last) {
                s->life = 0;
                gSpark_mask &= ~(1u << n);
            }
            // Takes out motion along the normal, including what gravity and the random push added
            // last frame, so a spark with a surface keeps sliding along it.
            s->velocity = Sub(s->velocity, Scale(s->surface_normal, Dot(s->velocity, s->surface_normal)));
            float step;
            if (s->pending_time != 0) {
                step = (float)s->pending_time;
                s->life += s->pending_time - (int32_t)frame_time;
                s->pending_time = 0;
            } else {
                step = dt;
                s->life -= (int32_t)frame_time;
            }
            s->position = Add(s->position, Scale(s->velocity, step / 1000.0f));
            // The tail covers at most the last 150 ms of travel: at a speed of 2 it is 0.3 long,
            // or 0.15 for a nonzero kind.
            int age = kSpark_life_ms - s->life;
            age = age > 150 ? 150 : age;
            br_vector3 tail = Scale(s->velocity, -(float)age / 1000.0f);
            if (s->kind != 0) {
                tail = Scale(tail, 0.5f);
            }
            float g = dt * kSpark_gravity;
            if (s->car == nullptr) {
                s->velocity.v[1] -= g;
                position = s->position;
                s->tail = tail;
            } else {
                const br_matrix34& m = CarMatrix(s->car);
                // A riding spark's velocity is in the car's frame, so world up is turned into that
                // frame before gravity acts. The tail goes the other way, because s->tail is kept
                // in world space for drawing and recording.
                s->velocity = Sub(s->velocity, Scale(VectorToFrame(V3(0.0f, 1.0f, 0.0f), m), g));
                s->tail = VectorFromFrame(tail, m);
                position = PointFromFrame(s->position, m);
            }
            AddPipedSpark(n + 256 * s->kind, &position, &s->tail);
            float z = RandomFloatInRange(-0.1f, 0.1f);
            float y = RandomFloatInRange(-0.1f, 0.1f);
            float x = RandomFloatInRange(-0.1f, 0.1f);
            s->velocity = Add(s->velocity, V3(x, y, z));
            // Drag grows with speed: 3.5 over a 40 ms frame gives a factor of 0.9. The floor of
            // 0.1 keeps a long frame from reversing the velocity.
            float drag = 1.0f - Length(s->velocity) * dt / 1400.0f;
            s->velocity = Scale(s->velocity, drag < 0.1f ? 0.1f : drag);
        }
        br_vector3 head = PointToFrame(position, *camera_to_world);
        br_vector3 end = PointToFrame(Add(position, s->tail), *camera_to_world);
        // The tail end goes first, so the shade rows run from tail to head.
        DrawShadedLine3D(&end, &head, colour, depth, s->kind == 0 ? ordinary : bright);
    }
    EndPipeChunk();
}
