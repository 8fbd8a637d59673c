// Tinted screen polygons: the grid models, their subclasses' animation and
// the overlay pass.
#include "world/powerups/tinted_polys.h"

#include <cstring>

#include "cars/car.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "kit/render.h"
#include "physics/collision.h"
#include "physics/prax.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"
#include "world/powerups/tinted_fire.h"
#include "world/special_volume.h"
#include "world/track.h"

// Draws flat coloured, textured or animated rectangles over the finished view. Each polygon is a
// slot in a fixed array that owns a grid model, a material and an actor hung under one parallel
// camera, and callers refer to it by slot number. CreateTintedPoly fills a slot and leaves it
// hidden, ProcessTintedPolys animates slots by subclass, and RenderTintedPolys draws the visible
// ones in one pass. The volume tint also follows the special volume that the viewed car is in.
tTinted_poly gTinted_polys[kTinted_poly_count];
br_actor* gTinted_poly_camera = nullptr;
// When set, any volume around the viewed car brings the tint up, not just one of low gravity.
int gTint_requested = 0;
const int gDefault_tint_colour[3] = {30, 70, 140};

namespace {

// The volume tint lets the view show through.
const int kVolume_tint_opacity = 128;

// The gate for slot numbers from outside: out of range or free gives null, which callers treat as
// nothing to do. This is what makes the -1 of a failed CreateTintedPoly harmless to pass on.
tTinted_poly* Slot(int n) {
    if (n < 0 || n >= kTinted_poly_count || !gTinted_polys[n].in_use) {
        return nullptr;
    }
    return &gTinted_polys[n];
}

void LayOutGrid(br_model* model, int x, int y, int width, int height, int nx, int ny) {
    // Whole-number cells: 642 over 4 columns gives 160, so the grid ends at 640 and its last u is
    // 640 / 642. The cell counts must not be 0.
    int cell_w = width / nx, cell_h = height / ny;
    for (int j = 0; j <= ny; j++) {
        for (int i = 0; i <= nx; i++) {
            br_vertex* v = &model->vertices[(nx + 1) * j + i];
            // y is negated because screen rows run down while the camera's y runs up. The depth of
            // -1.02 lies just inside the camera's near plane at 1.
            BrVector3Set(&v->p, (float)(x + i * cell_w), -(float)(y + j * cell_h), -1.02f);
            v->map.v[0] = width != 0 ? (float)(i * cell_w) / (float)width : 0.0f;
            v->map.v[1] = height != 0 ? (float)(j * cell_h) / (float)height : 0.0f;
            v->red = v->green = v->blue = 255;
        }
    }
}

br_model* MakeTintedPolyModel(int x, int y, int width, int height, int nx, int ny) {
    br_model* model = BrModelAllocate("Tint Poly", (nx + 1) * (ny + 1), 2 * nx * ny);
    // Welding could merge vertices that share a position, as in a rectangle of no width.
    // UPDATEABLE lets later calls change positions and colours.
    model->flags = BR_MODF_DONT_WELD | BR_MODF_UPDATEABLE;
    LayOutGrid(model, x, y, width, height, nx, ny);
    int f = 0;
    for (int j = 0; j < ny; j++) {
        for (int i = 0; i < nx; i++) {
            // g is the cell's top-left vertex and k the one below it, in the row order LayOutGrid
            // uses. In a 4 by 4 grid, cell (1, 0) has g = 1 and k = 6, giving faces 1, 2, 6 and 2,
            // 7, 6.
            br_uint16 g = (br_uint16)((nx + 1) * j + i);
            br_uint16 k = (br_uint16)(g + nx + 1);
            br_uint16 faces[2][3] = {{g, (br_uint16)(g + 1), k}, {(br_uint16)(g + 1), (br_uint16)(k + 1), k}};
            for (auto& corners : faces) {
                std::memcpy(model->faces[f++].vertices, corners, sizeof(corners));
            }
        }
    }
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

void SetOpacity(br_material* material, int opacity) {
    material->opacity = (br_uint8)(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity);
}

// The pixel's red, green and blue whatever the map's type.
void PixelColour(const br_pixelmap* map, int x, int y, int rgb[3]) {
    br_uint32 p = BrPixelmapPixelGet(map, x - map->origin_x, y - map->origin_y);
    switch (map->type) {
    // Shifting leaves the low bits 0, so full white reads as 248, 252, 248.
    case BR_PMT_RGB_565:
        rgb[0] = (int)((p >> 11) & 31) << 3, rgb[1] = (int)((p >> 5) & 63) << 2, rgb[2] = (int)(p & 31) << 3;
        break;
    case BR_PMT_RGB_555:
        rgb[0] = (int)((p >> 10) & 31) << 3, rgb[1] = (int)((p >> 5) & 31) << 3, rgb[2] = (int)(p & 31) << 3;
        break;
    case BR_PMT_INDEX_8:
        // An index is looked up in row 0 of the map's own palette, whose pixels are then split as
        // 0xRRGGBB by the default case. Without a palette the index becomes a grey: 0x40 turns
        // into 0x404040.
        if (map->map != nullptr) {
            p = BrPixelmapPixelGet(map->map, (int)p - map->map->origin_x, -map->map->origin_y);
        } else {
            p = p * 0x010101u;
        }
        [[fallthrough]];
    default: rgb[0] = (int)((p >> 16) & 255), rgb[1] = (int)((p >> 8) & 255), rgb[2] = (int)(p & 255); break;
    }
}

const tSpecial_volume* ViewedCarVolume() {
    if (gViewed_car == nullptr || gViewed_car->body == nullptr) {
        return nullptr;
    }
    return gViewed_car->body->volume;
}

// No volume means no tint, even when one is requested.
bool TintWanted(const tSpecial_volume* volume) {
    return (volume != nullptr && volume->gravity_multiplier < 1.0f) || (gTint_requested && volume != nullptr);
}

// Averages four pixels at the quarter points of the volume's picture: for 64 by 64, columns and
// rows 16 and 48. Despite its name, windscreen_material is read as a pixelmap here. A missing or
// empty one gives the default colour.
void TargetColour(const tSpecial_volume* volume, int target[3]) {
    const br_pixelmap* map = volume != nullptr ? volume->windscreen_material : nullptr;
    if (map == nullptr || map->width == 0 || map->height == 0) {
        std::memcpy(target, gDefault_tint_colour, sizeof(gDefault_tint_colour));
        return;
    }
    int sum[3] = {0, 0, 0};
    for (int fy = 1; fy <= 3; fy += 2) {
        for (int fx = 1; fx <= 3; fx += 2) {
            int rgb[3];
            PixelColour(map, map->width * fx / 4, map->height * fy / 4, rgb);
            for (int c = 0; c < 3; c++) {
                sum[c] += rgb[c];
            }
        }
    }
    for (int c = 0; c < 3; c++) {
        target[c] = sum[c] / 4;
    }
}

// Never overshoots: from 100 towards 105 in steps of 3 it gives 103, then 105.
int StepToward(int value, int target, int step) {
    if (value < target) {
        return target - value <= step ? target : value + step;
    }
    return value - target <= step ? target : value - step;
}

// The parts are packed by shifting alone, so each must be within 0 to 255 or it spills into its
// neighbour.
void WriteColour(tTinted_poly* poly) {
    poly->material->colour = (br_colour)((poly->red << 16) | (poly->green << 8) | poly->blue);
    BrMaterialUpdate(poly->material, BR_MATU_RENDERING);
}

void UpdateVolumeTint(tTinted_poly* poly, int n) {
    const tSpecial_volume* volume = ViewedCarVolume();
    if (!TintWanted(volume)) {
        if (poly->visible) {
            HideTintedPoly(n);
        }
        return;
    }
    if (!poly->visible) {
        ShowTintedPoly(n);
    }
    int target[3];
    TargetColour(volume, target);
    uint32_t now = GameClockMs();
    // All zero means no colour yet, the state HideTintedPoly leaves behind. A tint that has just
    // appeared therefore takes the target at once instead of fading up from black.
    if (poly->red == 0 && poly->green == 0 && poly->blue == 0) {
        poly->red = target[0], poly->green = target[1], poly->blue = target[2];
        poly->colour_time = now;
        WriteColour(poly);
        return;
    }
    // Unsigned subtraction, so the difference stays right when the clock wraps.
    uint32_t since = now - poly->colour_time;
    if (since < kTint_fade_period) {
        return;
    }
    // Whole fade periods since colour_time, at least 1 after the test above.
    int step = (int)(since / kTint_fade_period);
    int red = StepToward(poly->red, target[0], step);
    int green = StepToward(poly->green, target[1], step);
    int blue = StepToward(poly->blue, target[2], step);
    if (red != poly->red || green != poly->green || blue != poly->blue) {
        poly->red = red, poly->green = green, poly->blue = blue;
        WriteColour(poly);
    }
}

void UpdateShimmer(tTinted_poly* poly) {
    if (!poly->visible) {
        return;
    }
    // A sawtooth that repeats every 256 ms; a higher rate narrows its range. At 0x1C0 ms and rate
    // 1, v is 192 >> 1 = 96.
    int v = (int)((GameClockMs() & 0xFF) >> poly->rate);
    for (int j = 0; j < poly->model->nvertices; j++) {
        br_vertex* vertex = &poly->model->vertices[j];
        // The casts wrap modulo 256 on purpose of the pattern: with v = 96, red is 224, and green
        // at vertex 5 is 96 + 150 = 246. The offset of 30 a vertex is what makes the colour vary
        // across the grid.
        vertex->red = (br_uint8)(v - 128);
        vertex->green = (br_uint8)(v + 30 * j);
        vertex->blue = (br_uint8)v;
    }
    BrModelUpdate(poly->model, BR_MODU_VERTEX_COLOURS);
}

void UpdatePulse(tTinted_poly* poly) {
    uint32_t shifted = GameClockMs() >> poly->rate;
    int f = (int)(shifted & 0xFF);
    // Bit 8 marks the falling half of the wave: shifted 0x40 gives 64, and 0x140 gives 254 - 64 =
    // 190.
    if (shifted & 0x100) {
        f = 254 - f;
    }
    // f masks the bits of the pulse colour and does not scale it: 200 with f at 100 gives 64.
    poly->red = poly->pulse_red & f;
    poly->green = poly->pulse_green & f;
    poly->blue = poly->pulse_blue & f;
    WriteColour(poly);
}

}  // namespace

// Clears the slots without freeing what they hold, so polygons in use have to be disposed of
// first. An existing camera is kept.
void InitTintedPolys() {
    for (tTinted_poly& poly : gTinted_polys) {
        poly = tTinted_poly{};
    }
    if (gTinted_poly_camera == nullptr) {
        gTinted_poly_camera = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
        // The string is allocated as a child of the actor and goes when the actor is freed.
        gTinted_poly_camera->identifier = BrResStrDup(gTinted_poly_camera, "tinted_poly_camera");
        auto* camera = static_cast<br_camera*>(gTinted_poly_camera->type_data);
        camera->type = BR_CAMERA_PARALLEL;
        camera->hither_z = 1.0f;
        camera->yon_z = 3.0f;
        camera->width = 640.0f;
        camera->height = 480.0f;
    }
}

// Takes the first free slot and returns its number, or -1 when all are taken. The three values
// depend on the subclass: a rate for shimmer, the cooling for fire, colour and opacity for a plain
// tint. For pulse, value picks the kind: 0 reads value2 as 0xRRGGBB and value3 as the rate, 1
// reads value2 as the rate.
int CreateTintedPoly(int x, int y, int width, int height, int subclass, int value, int value2, int value3) {
    if (gTinted_poly_camera == nullptr) {
        InitTintedPolys();
    }
    int n = 0;
    while (n < kTinted_poly_count && gTinted_polys[n].in_use) {
        n++;
    }
    if (n == kTinted_poly_count) {
        return -1;
    }
    if (subclass == kTint_pulse && value != 0 && value != 1) {
        PDShowFatalErrorAndExit("Invalid Pulse Poly subclass");
    }
    tTinted_poly* poly = &gTinted_polys[n];
    *poly = tTinted_poly{};
    poly->subclass = subclass;
    // Shimmer colours each vertex by its number, so it gets 25 vertices; the others need only the
    // four corners.
    poly->cells_x = poly->cells_y = subclass == kTint_shimmer ? 4 : 1;
    poly->material = BrMaterialAllocate("Tint Poly Mat");
    br_material* m = poly->material;
    m->flags = BR_MATF_ALWAYS_VISIBLE;
    poly->model = MakeTintedPolyModel(x, y, width, height, poly->cells_x, poly->cells_y);
    switch (subclass) {
    case kTint_volume: SetOpacity(m, kVolume_tint_opacity); break;
    case kTint_shimmer:
        // Prelit and smooth make the material show the vertex colours that UpdateShimmer writes.
        m->flags |= BR_MATF_PRELIT | BR_MATF_SMOOTH;
        SetOpacity(m, kVolume_tint_opacity);
        poly->rate = value;
        break;
    case kTint_steady:
        m->flags |= BR_MATF_PRELIT | BR_MATF_SMOOTH;
        m->colour = 0;
        break;
    case kTint_pulse:
        if (value == 0) {
            poly->pulse_red = (value2 >> 16) & 255;
            poly->pulse_green = (value2 >> 8) & 255;
            poly->pulse_blue = value2 & 255;
            poly->rate = value3;
            m->colour = (br_colour)(value2 & 0xFFFFFF);
        } else {
            m->flags |= BR_MATF_PRELIT | BR_MATF_SMOOTH;
            poly->rate = value2;
        }
        poly->pulse_kind = value;
        break;
    case kTint_fire:
        m->colour = 0xC8C8C8;
        m->flags |= BR_MATF_CUSTOM;
        poly->fire = NewTintedFire(value);
        // Without its pictures the fire is null; the polygon still exists, untextured, and
        // UpdateTintedPoly skips it.
        m->colour_map = poly->fire != nullptr ? poly->fire->picture : nullptr;
        break;
    default:
        // A plain tint: colour and opacity.
        m->colour = (br_colour)value;
        SetOpacity(m, value2);
        break;
    }
    BrMaterialUpdate(m, BR_MATU_ALL);
    poly->actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    poly->actor->model = poly->model;
    poly->actor->material = m;
    // New polygons start hidden, matching visible = 0, until ShowTintedPoly.
    poly->actor->render_style = BR_RSTYLE_NONE;
    BrActorAdd(gTinted_poly_camera, poly->actor);
    poly->in_use = 1;
    return n;
}

void PositionTintedPoly(int n, int x, int y, int width, int height) {
    tTinted_poly* poly = Slot(n);
    if (poly == nullptr) {
        return;
    }
    // Uses the cell counts from creation, as the vertex array was sized for them. It also turns
    // the vertices white again, so a shimmer regains its colours at its next update.
    LayOutGrid(poly->model, x, y, width, height, poly->cells_x, poly->cells_y);
    BrModelUpdate(poly->model, BR_MODU_ALL);
}

void ShowTintedPoly(int n) {
    if (tTinted_poly* poly = Slot(n)) {
        poly->visible = 1;
        poly->actor->render_style = BR_RSTYLE_FACES;
    }
}

void HideTintedPoly(int n) {
    if (tTinted_poly* poly = Slot(n)) {
        poly->visible = 0;
        poly->actor->render_style = BR_RSTYLE_NONE;
        // Forgets the colour, which makes a volume tint start directly at its target when next
        // shown.
        poly->red = poly->green = poly->blue = 0;
    }
}

int IsTintedPolyVisible(int n) {
    tTinted_poly* poly = Slot(n);
    return poly != nullptr && poly->visible;
}

void UpdateTintedPoly(int n) {
    tTinted_poly* poly = Slot(n);
    if (poly == nullptr) {
        return;
    }
    switch (poly->subclass) {
    case kTint_volume: UpdateVolumeTint(poly, n); break;
    case kTint_shimmer: UpdateShimmer(poly); break;
    // A fire steps whether or not its polygon is visible, since its keys are read here.
    case kTint_fire:
        if (poly->fire != nullptr) {
            UpdateTintedFire(poly->fire);
        }
        break;
    case kTint_pulse:
        if (poly->pulse_kind == 0) {
            UpdatePulse(poly);
        } else {
            UpdateShimmer(poly);
        }
        break;
    // Steady and plain tints have no animation; their colour changes through SetTintedPolyColour.
    default: break;
    }
}

void ProcessTintedPolys() {
    for (int n = 0; n < kTinted_poly_count; n++) {
        UpdateTintedPoly(n);
    }
}

void RenderTintedPolys() {
    if (gTinted_poly_camera == nullptr || gBack_screen == nullptr) {
        return;
    }
    bool any = false;
    for (const tTinted_poly& poly : gTinted_polys) {
        any = any || (poly.in_use && poly.visible);
    }
    if (!any) {
        return;
    }
    auto* camera = static_cast<br_camera*>(gTinted_poly_camera->type_data);
    // One unit equals one pixel at any screen size, which is what lets the models be laid out in
    // pixels.
    camera->width = (float)gBack_screen->width;
    camera->height = (float)gBack_screen->height;
    // The overlay's view centre is the screen's top-left corner.
    br_int16 ox = gBack_screen->origin_x, oy = gBack_screen->origin_y;
    // With the origin at 0, a vertex at (100, -50) lands on pixel (100, 50). The old origin must
    // be put back because the rest of the drawing uses the same screen.
    gBack_screen->origin_x = 0;
    gBack_screen->origin_y = 0;
    // Without depth: the overlay lies over the whole view, and the head-up
    // drawn after it must still pass its depth test.
    BrSceneRender(gTinted_poly_camera, gTinted_poly_camera, gBack_screen, nullptr);
    gBack_screen->origin_x = ox;
    gBack_screen->origin_y = oy;
}

void SetTintedPolyColour(int n, int red, int green, int blue) {
    tTinted_poly* poly = Slot(n);
    // An unchanged colour returns early and saves the material update.
    if (poly == nullptr || (poly->red == red && poly->green == green && poly->blue == blue)) {
        return;
    }
    poly->red = red, poly->green = green, poly->blue = blue;
    WriteColour(poly);
}

void SetTintedPolyTexture(int n, br_pixelmap* texture, int angle) {
    tTinted_poly* poly = Slot(n);
    if (poly == nullptr) {
        return;
    }
    br_material* m = poly->material;
    m->colour_map = texture;
    // Turns the texture about its middle rather than its corner. At half a turn, (0, 0) moves to
    // (-0.5, -0.5), then (0.5, 0.5), then (1, 1). The texture stays the caller's, and
    // DisposeTintedPoly does not free it.
    BrMatrix23Translate(&m->map_transform, -0.5f, -0.5f);
    BrMatrix23PostRotate(&m->map_transform, (br_angle)angle);
    BrMatrix23PostTranslate(&m->map_transform, 0.5f, 0.5f);
    BrMaterialUpdate(m, BR_MATU_ALL);
}

void MoveViewTintedPolys(int x, int y, int width, int height) {
    for (int n = 0; n < kTinted_poly_count; n++) {
        const tTinted_poly* poly = Slot(n);
        // Only these two subclasses cover the whole view and follow its size; the others keep the
        // rectangle they were given.
        if (poly != nullptr && (poly->subclass == kTint_volume || poly->subclass == kTint_shimmer)) {
            PositionTintedPoly(n, x, y, width, height);
        }
    }
}

// Casts a ray upwards from the point and remembers a marked material close above it for
// GetSurfaceAbove. When no tint is wanted it returns before clearing, so the previous answer
// stands.
void FindSurfaceAbove(int n, const br_vector3* point) {
    tTinted_poly* poly = Slot(n);
    if (poly == nullptr || ViewedCarVolume() == nullptr || !TintWanted(ViewedCarVolume())) {
        return;
    }
    br_vector3 up = {{0.0f, 200.0f, 0.0f}};
    br_vector3 normal;
    // Starts far above the 0.5 limit: with no track, t stays 100 and material null, and nothing is
    // recorded.
    br_scalar t = 100.0f;
    br_material* material = nullptr;
    br_actor* actor = nullptr;
    poly->surface_mark = 0;
    poly->surface_material = nullptr;
    HeedMarkedMaterialFaces();
    if (gTrack_actor != nullptr) {
        LineActorIntersect(point, &up, gTrack_actor, &normal, &t, &material, &actor);
    }
    // Paired with the call before the ray, so the special treatment of marked faces lasts for this
    // one test only.
    IgnoreMarkedMaterialFaces();
    if (t < 0.5f && material != nullptr && material->identifier != nullptr &&
        (material->identifier[0] == '!' || material->identifier[0] == '#')) {
        // Both '!' and '#' names are stored as '#', the one mark GetSurfaceAbove checks. The
        // material itself belongs to the track.
        poly->surface_mark = '#';
        poly->surface_material = material;
    }
}

br_material* GetSurfaceAbove(int n) {
    tTinted_poly* poly = Slot(n);
    return poly != nullptr && poly->surface_mark == '#' ? poly->surface_material : nullptr;
}

void DisposeTintedPoly(int n) {
    tTinted_poly* poly = Slot(n);
    if (poly == nullptr) {
        return;
    }
    if (poly->actor->parent != nullptr) {
        BrActorRemove(poly->actor);
    }
    // The model and material are detached before the actor is freed, then freed on their own.
    // Resetting the slot at the end clears in_use, so disposing of it twice does nothing.
    poly->actor->model = nullptr;
    poly->actor->material = nullptr;
    BrActorFree(poly->actor);
    BrModelFree(poly->model);
    BrMaterialFree(poly->material);
    FreeTintedFire(poly->fire);
    *poly = tTinted_poly{};
}

void DisposeAllTintedPolys() {
    for (int n = 0; n < kTinted_poly_count; n++) {
        DisposeTintedPoly(n);
    }
}
