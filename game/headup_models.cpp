// The head-up scene: cameras, the line model, the textured quads, the
// head-up pictures, the gauges and the choice of quads per detail level.
#include "game/headup_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cars/car.h"
#include "game/frame_render.h"
#include "game/headup_images.h"
#include "kit/kit.h"
#include "network/network.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/pixelmap_loading.h"
#include "platform/poly_fonts.h"
#include "platform/utility.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"

br_model* gLine_model = nullptr;
br_actor* gLine_actor = nullptr;
// Filled by CreateHeadupModels in the order of kQuad_rows, and indexed with the eHUD_ values.
tHUD_quad gHUD_quads[kHUD_quad_count];
br_pixelmap* gRev_pictures[kRev_picture_count];

namespace {

enum { kOpacity_dim = 128, kOpacity_panel = 112, kError_cannot_make = 94 };
enum { kBar_rows = 3, kBar_blocks_per_row = 10 };
constexpr float kPi = 3.14159265f;

// One quad's fixed look and place. The rectangle is in screen pixels with y downwards; full set to
// 1 stretches the whole texture over the quad, while 0 maps only the part that the rectangle's
// size covers.
struct tQuad_row {
    const char* name;  // "gX": models "gX_model" and so on
    uint8_t red, green, blue;
    uint32_t flags;
    uint8_t opacity;  // 255 none
    int x, y, w, h;   // w 0: unplaced
    int full;
};

// The row order must match the eHUD_ values, since both the creation loop and the later lookups
// use those as row numbers.
const tQuad_row kQuad_rows[kHUD_quad_count] = {
    {"gDim", 0, 0, 0, 0x2800, kOpacity_dim, 0, 0, 0, 0, 0},
    {"gPrat", 255, 255, 255, 0x2800, 255, 0, 0, 0, 0, 1},
    {"gHeadup", 4, 14, 74, 0x2800, kOpacity_panel, 0, 0, 0, 0, 0},
    {"gHeadup2", 4, 14, 74, 0x2800, kOpacity_panel, 292, 451, 184, 23, 0},
    {"gPowerupHUD", 150, 150, 150, 0x2800, 255, 10, 140, 64, 256, 0},
    {"gStatbarHUD1", 150, 150, 150, 0x22800, 255, 0, 0, 128, 128, 0},
    {"gHUDcurve", 150, 150, 150, 0x2800, 255, 0, 0, 0, 0, 1},
    {"gStatbarHUD3", 4, 14, 74, 0x2800, kOpacity_panel, 128, 10, 142, 38, 0},
    {"gHUDsquare", 150, 150, 150, 0x2800, 255, 384, 0, 128, 64, 0},
    {"gStatbarHUD5", 150, 150, 150, 0x2800, 255, 576, 0, 64, 128, 0},
    {"gTimerLeftHUD", 150, 150, 150, 0x22800, 255, 270, 0, 64, 64, 1},
    {"gTimerRightHUD", 150, 150, 150, 0x22800, 255, 334, 0, 64, 64, 0},
    {"gStatbarRightHUD", 4, 14, 74, 0x2800, kOpacity_panel, 398, 10, 178, 38, 0},
    {"gMapHUD", 150, 150, 150, 0x2800, 255, 0, 0, 0, 0, 1},
    {"gTestFont", 34, 53, 81, 0x2800, 255, 0, 0, 0, 0, 0},
    {"gArmour", 150, 150, 150, 0x22800, 255, 149, 49, 128, 16, 1},
    {"gPower", 34, 53, 81, 0x22800, 255, 298, 49, 128, 16, 1},
    {"gOffence", 34, 53, 81, 0x22800, 255, 448, 49, 128, 16, 1},
};

// The pictures of the gauges and bars.
br_pixelmap* gPowerbar_picture = nullptr;
// Each bar has its own texture because DrawAPOHeadups paints a different level into each, while
// gPowerbar_picture stays unpainted as the background to start from.
br_pixelmap* gBar_textures[3] = {};  // armour, power, offence
br_pixelmap* gDamage_background = nullptr;
// Working copy: DrawZorevuHeadup refreshes it from gDamage_background and paints the units on top.
br_pixelmap* gDamage_texture = nullptr;
br_pixelmap* gTimer_pictures[2] = {};
br_pixelmap* gBar_icons[3] = {};
br_pixelmap* gBlocks[3] = {};  // grey, lit, green
br_pixelmap* gKept_pictures[4] = {};
// Points at one of gRev_pictures and is not an allocation of its own. The gear strip and
// speedometer are painted straight into that picture.
br_pixelmap* gRev_texture = nullptr;
// Level and ceiling last painted into each bar; -1 makes the first ordinary pair count as a
// change.
int gBar_drawn[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
int gTexture_flip = 0;

[[noreturn]] void CannotMake(const char* what) { FatalError(kError_cannot_make, what); }

// Builds a camera without perspective whose view is as wide and high as the back screen, so one
// unit is one pixel. The 640 x 480 size serves only while there is no back screen.
br_actor* MakeParallelCamera(const char* name) {
    br_actor* actor = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
    if (actor == nullptr) {
        CannotMake(name);
    }
    actor->identifier = BrResStrDup(actor, name);
    br_camera* camera = static_cast<br_camera*>(actor->type_data);
    camera->type = BR_CAMERA_PARALLEL;
    // The quads lie at z -2.0 and -1.5, between these two planes; a depth outside 1 to 3 would be
    // clipped away.
    camera->hither_z = 1.0f;
    camera->yon_z = 3.0f;
    camera->width = 640.0f;
    camera->height = 480.0f;
    if (gBack_screen != nullptr) {
        camera->width = static_cast<br_scalar>(gBack_screen->width);
        camera->height = static_cast<br_scalar>(gBack_screen->height);
    }
    camera->aspect = camera->width / camera->height;
    return actor;
}

// Sets the four corners of a quad from a screen rectangle.
void PlaceQuad(br_model* model, int x, int y, int w, int h) {
    // Corners run top left, top right, bottom right, bottom left. Screen y is negated because the
    // scene's y points up: the rectangle 10, 140, 64, 256 spans x 10 to 74 and y -140 to -396.
    float xs[4] = {static_cast<float>(x), static_cast<float>(x + w), static_cast<float>(x + w), static_cast<float>(x)};
    float ys[4] = {static_cast<float>(-y), static_cast<float>(-y), static_cast<float>(-(y + h)),
                   static_cast<float>(-(y + h))};
    for (int i = 0; i < 4; i++) {
        model->vertices[i].p.v[0] = xs[i];
        model->vertices[i].p.v[1] = ys[i];
    }
}

// Uses the corner order of PlaceQuad; changing one without the other would twist the picture.
void SetQuadMapping(br_model* model, float u, float v) {
    float us[4] = {0.0f, u, u, 0.0f};
    float vs[4] = {0.0f, 0.0f, v, v};
    for (int i = 0; i < 4; i++) {
        model->vertices[i].map.v[0] = us[i];
        model->vertices[i].map.v[1] = vs[i];
    }
}

// Gives the smallest power of two that is not below size: 184 becomes 256, 23 becomes 32 and 64
// stays 64.
int RoundedTextureSize(int size) {
    int rounded = 1;
    while (rounded < size) {
        rounded *= 2;
    }
    return rounded;
}

br_model* MakeQuadModel(const char* name, float z) {
    br_model* model = BrModelAllocate(name, 4, 2);
    if (model == nullptr) {
        CannotMake(name);
    }
    model->flags |= 2;
    // Two triangles share the diagonal from corner 0 to corner 2.
    const br_uint16 corners[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int f = 0; f < 2; f++) {
        for (int k = 0; k < 3; k++) {
            model->faces[f].vertices[k] = corners[f][k];
        }
    }
    for (int i = 0; i < 4; i++) {
        model->vertices[i].p.v[2] = z;
        model->vertices[i].red = model->vertices[i].green = model->vertices[i].blue = 255;
    }
    // A starting rectangle, which rows without a width in the table keep.
    PlaceQuad(model, 150, 20, 50, 80);
    return model;
}

br_pixelmap* Picture(const char* name) { return LoadPixelmap(name); }

// Allocates a picture of the source's size without filling it; the drawing code copies a
// background in before use. A missing source gives null, which the later steps test for.
br_pixelmap* TextureLike(const br_pixelmap* source, const char* name) {
    if (source == nullptr) {
        return nullptr;
    }
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, source->width, source->height, nullptr, 0);
    if (pm != nullptr) {
        pm->identifier = BrResStrDup(pm, name);
    }
    return pm;
}

// Does nothing without a material or a texture, so a picture that failed to load leaves the
// previous map in place. The material update hands the change to the renderer.
void GiveTexture(int row, br_pixelmap* texture) {
    br_material* material = gHUD_quads[row].material;
    if (material == nullptr || texture == nullptr) {
        return;
    }
    BrMapAdd(texture);
    material->colour_map = texture;
    BrMaterialUpdate(material, BR_MATU_ALL);
}

// Replaces the whole matrix, so the values are a shift from the quad's own corners and do not add
// up over repeated calls.
void MoveActor(br_actor* actor, float x, float y) {
    if (actor == nullptr) {
        return;
    }
    BrMatrix34Translate(&actor->t.t.mat, x, y, 0.0f);
    actor->t.type = BR_TRANSFORM_MATRIX34;
}

void Register(int row) {
    if (gHUD_quads[row].actor != nullptr) {
        StoreHUDActor(gHUD_quads[row].actor);
    }
}

// Pixels by their top-left position (the kit's pixel calls count from the
// origin).
br_uint32 PixelAt(const br_pixelmap* pm, int x, int y) {
    return BrPixelmapPixelGet(pm, x - pm->origin_x, y - pm->origin_y);
}
void SetPixelAt(br_pixelmap* pm, int x, int y, br_uint32 colour) {
    BrPixelmapPixelSet(pm, x - pm->origin_x, y - pm->origin_y, colour);
}

// Copies src onto dst at (x, y), leaving its 0 pixels out.
void CopyTransparent(br_pixelmap* dst, int x, int y, const br_pixelmap* src, int sy, int height) {
    if (dst == nullptr || src == nullptr) {
        return;
    }
    // Stops at the source's last row, so a frame that reaches past the end of a strip is cut
    // short.
    for (int row = 0; row < height && sy + row < src->height; row++) {
        for (int col = 0; col < src->width; col++) {
            br_uint32 pixel = PixelAt(src, col, sy + row);
            int dx = x + col, dy = y + row;
            // Clips pixel by pixel, so a position partly or wholly outside the target is allowed.
            if (pixel != 0 && dx >= 0 && dy >= 0 && dx < dst->width && dy < dst->height) {
                SetPixelAt(dst, dx, dy, pixel);
            }
        }
    }
}

// Reduces any non-zero setting to 1, as the car's layout arrays are indexed with the result.
int LayoutSet() { return gHeadup_layout_set != 0 ? 1 : 0; }

}  // namespace

// Makes two separate roots and two cameras. The HUD camera hangs under gHUD_root, while g2d_camera
// gets no parent here.
void CreateHeadupCamera() {
    gHUD_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    if (gHUD_root == nullptr) {
        CannotMake("HUD root");
    }
    gHUD_camera = BrActorAdd(gHUD_root, MakeParallelCamera("HUD Camera"));
    g2d_camera = MakeParallelCamera("A 2D camera, possibly even g2d_camera");
    gOverlay_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    if (gOverlay_root == nullptr) {
        CannotMake("overlay root");
    }
}

void CreateLineModel() {
    gLine_model = BrModelAllocate("gLine_model", 2, 1);
    br_material* material = BrMaterialAllocate("gLine_material");
    gLine_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    if (gLine_model == nullptr || material == nullptr || gLine_actor == nullptr) {
        CannotMake("gLine_model");
    }
    gLine_model->flags |= 0x12;
    // The face names vertex 0 twice, so it collapses to the segment from 0 to 1, and the edge
    // render style draws it as a line. The end points are not set here.
    gLine_model->faces[0].vertices[0] = 0;
    gLine_model->faces[0].vertices[1] = 0;
    gLine_model->faces[0].vertices[2] = 1;
    gLine_model->faces[0].flags = 5;
    material->flags = 0x1007;
    BrMaterialAdd(material);
    BrModelAdd(gLine_model);
    gLine_actor->identifier = BrResStrDup(gLine_actor, "gLine_actor");
    gLine_actor->model = gLine_model;
    gLine_actor->material = material;
    gLine_actor->render_style = BR_RSTYLE_EDGES;
    // The line joins the scene only if the effects actor already exists, so that actor has to be
    // made first.
    if (gEffects_actor != nullptr) {
        BrActorAdd(gEffects_actor, gLine_actor);
    }
}

// Builds a model, a material and an actor for each table row, then sets the corners and the
// texture mapping before registering them with the renderer.
void CreateHeadupModels() {
    for (int row = 0; row < kHUD_quad_count; row++) {
        const tQuad_row* spec = &kQuad_rows[row];
        char name[64];
        std::snprintf(name, sizeof(name), "%s_model", spec->name);
        // The armour quad sits at -1.5, nearer to the camera than the others at -2.0.
        br_model* model = MakeQuadModel(name, row == eHUD_armour ? -1.5f : -2.0f);
        std::snprintf(name, sizeof(name), "%s_material", spec->name);
        br_material* material = BrMaterialAllocate(name);
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        if (material == nullptr || actor == nullptr) {
            CannotMake(name);
        }
        // Packs the parts as 0xRRGGBB: 4, 14, 74 becomes 0x040E4A.
        material->colour = (static_cast<br_colour>(spec->red) << 16) | (spec->green << 8) | spec->blue;
        material->flags = spec->flags;
        material->opacity = spec->opacity;
        // The offence actor's name is spelled differently from its model and material, so a lookup
        // by name must use this form.
        std::snprintf(name, sizeof(name), row == eHUD_offence ? "gOffense_actor" : "%s_actor", spec->name);
        actor->identifier = BrResStrDup(actor, name);
        actor->model = model;
        actor->material = material;
        if (spec->w > 0) {
            PlaceQuad(model, spec->x, spec->y, spec->w, spec->h);
        }
        float u = 1.0f, v = 1.0f;
        if (!spec->full && spec->w > 0) {
            // A 184 x 23 quad uses 184 / 256 and 23 / 32 of its texture, about 0.72 each way.
            // Sizes that are already powers of two give 1.
            u = static_cast<float>(spec->w) / static_cast<float>(RoundedTextureSize(spec->w));
            v = static_cast<float>(spec->h) / static_cast<float>(RoundedTextureSize(spec->h));
        } else if (row == eHUD_headup) {
            // This row has no size in the table, so its used part is given directly: 0.75 across
            // and 0.59375 down.
            u = 192.0f / 256.0f;
            v = 38.0f / 64.0f;
        }
        SetQuadMapping(model, u, v);
        BrModelAdd(model);
        BrMaterialAdd(material);
        gHUD_quads[row] = {model, material, actor};
    }
    MoveActor(gHUD_quads[eHUD_headup].actor, 270.0f, -454.0f);
    gDim_model = gHUD_quads[eHUD_dim].model;
    gDim_actor = gHUD_quads[eHUD_dim].actor;
    // The dimming quad starts hidden, and its model and actor are also reachable through the two
    // globals above.
    gDim_actor->render_style = BR_RSTYLE_NONE;
    for (tHUD_quad& quad : gHUD_quads) {
        BrModelUpdate(quad.model, BR_MODU_ALL);
    }
}

// Loads the gauge pictures, hands the first textures to their quads and ends with the big message
// pictures. The quads must exist by then, since GiveTexture skips a row without a material.
void LoadHeadupImages() {
    for (int i = 0; i < kRev_picture_count; i++) {
        char name[16];
        // File numbers start at 1, so index 0 holds rev1.tif.
        std::snprintf(name, sizeof(name), "rev%d.tif", i + 1);
        gRev_pictures[i] = Picture(name);
    }
    gPowerbar_picture = Picture("powerbar.tif");
    gBar_textures[0] = TextureLike(gPowerbar_picture, "Armour_area");
    gBar_textures[1] = Picture("powerbar.tif");
    gBar_textures[2] = Picture("powerbar.tif");
    gDamage_background = Picture("greytop5.tif");
    gDamage_texture = TextureLike(gDamage_background, "Damage_area");
    gTimer_pictures[0] = Picture("timerlhs.tif");
    gTimer_pictures[1] = Picture("timerrhs.tif");
    gBar_icons[0] = Picture("iconarmour.tif");
    gBar_icons[1] = Picture("iconpower.tif");
    gBar_icons[2] = Picture("iconoffense.tif");
    gBlocks[0] = Picture("greybloc1.tif");
    gBlocks[1] = Picture("litbloc1.tif");
    gBlocks[2] = Picture("grnblock1.tif");
    const char* kept[4] = {"icontest.tif", "hudcurve1.tif", "hudcurve2.tif", "hudcurve3.tif"};
    for (int i = 0; i < 4; i++) {
        gKept_pictures[i] = Picture(kept[i]);
    }
    gRev_texture = gRev_pictures[0];
    GiveTexture(eHUD_statbar1, gRev_texture);
    GiveTexture(eHUD_statbar5, gDamage_texture);
    GiveTexture(eHUD_timer_left, gTimer_pictures[0]);
    GiveTexture(eHUD_timer_right, gTimer_pictures[1]);
    for (int i = 0; i < 3; i++) {
        // The bar textures are new at this point, so the remembered levels are forgotten to have
        // every bar painted again.
        gBar_drawn[i][0] = gBar_drawn[i][1] = -1;
    }
    LoadHeadupMessageImages();
}

void DrawHeadupBackdrops() {
    if (gSelf_car_spec == nullptr || gBack_screen == nullptr) {
        return;
    }
    const tCockpit_lists* lists = &gSelf_car_spec->cockpit_lists;
    int set = LayoutSet();
    // The count comes from the car's data; the clamp keeps the loop inside the group arrays and
    // turns a negative count into none.
    int count = std::clamp(lists->group_counts[set], 0, static_cast<int>(kCockpit_group_entries));
    for (int i = 0; i < count; i++) {
        DimRectangle(gBack_screen, lists->group_left[set][i], lists->group_top[set][i], lists->group_right[set][i],
                     lists->group_bottom[set][i], 0);
    }
}

void DrawZorevuHeadup(uint32_t now) {
    tCar_spec* car = gSelf_car_spec;
    // Paints only while the player's own car is the one in view.
    if (car == nullptr || gViewed_car != car || gDamage_texture == nullptr || gDamage_background == nullptr) {
        return;
    }
    int ox = LayoutSet() ? gView_offset_x : 0;
    int oy = LayoutSet() ? gView_offset_y : 0;
    // Restoring the background first wipes the previous frames, which would otherwise show through
    // the transparent pixels of the new ones.
    BrPixelmapRectangleCopy(gDamage_texture, 0, 0, gDamage_background, 0, 0, gDamage_background->width,
                            gDamage_background->height);
    for (int i = 0; i < kZorevu_unit_count; i++) {
        const tZorevu_unit* unit = &car->zorevu_units[i];
        if (i == 2 || unit->images == nullptr) {
            continue;
        }
        // Each 20 points of level move one row on: 50 gives 250 / 100 = 2. A level of 100 or more
        // could run past the last row, hence the clamp.
        int row = std::clamp(unit->zorevu_level * 5 / 100, 0, kZorevu_flash_steps - 1);
        // The strip holds ten frames, two flash phases for each of five rows, so row 2 in phase 1
        // is frame 5.
        int frame_height = unit->images->height / 2 / 5;
        int phase = ZorevuFlashPhase(now, unit->periods[row]);
        CopyTransparent(gDamage_texture, ox + unit->x_coord, oy + unit->y_coord, unit->images,
                        (row * 2 + phase) * frame_height, frame_height);
    }
}

// With a period of 250 ms the phase is 0 from 0 to 249, 1 from 250 to 499, and so on.
int ZorevuFlashPhase(uint32_t now, int period) {
    // A flash period of 0 (or less) in the car's data holds the first frame.
    return period > 0 ? static_cast<int>((now / static_cast<uint32_t>(period)) & 1) : 0;
}

int RevPictureIndex(float revs, float max_revs, int kind) {
    int index;
    if (kind >= 0) {
        // Whole-number division: 8000 gives steps of 727, so picture 11 is reached at 7997 revs. A
        // maximum below 11 gives a step of 0, which would divide by zero and therefore selects
        // picture 0.
        int step = static_cast<int>(max_revs) / 11;
        index = step > 0 ? static_cast<int>(revs) / step : 0;
        return std::clamp(index, 0, 11);
    }
    // The picture of revs / 11 has no bound of its own: keep it to the table.
    index = static_cast<int>(revs) / 11;
    return std::clamp(index, 0, kRev_picture_count - 1);
}

// Chooses the rev picture first, then paints the gear strip and the speedometer onto it. Another
// order would leave them on the picture of the previous call. Only the needle goes to the back
// screen.
void DrawInstruments(uint32_t) {
    tCar_spec* car = gViewed_car;
    if (car == nullptr || car->driver <= 5) {
        return;
    }
    // Converts to the displayed unit and drops the fraction: 0.01 gives 155. Negative speeds show
    // as 0.
    int speed = std::max(0, static_cast<int>(car->speed * 6.9f * 2250.0f));
    // These are the levels at which PlaceHeadupActors registers no gauge quads, so the speed is
    // printed as text instead, except during a replay.
    if (gHeadup_detail_level == 0 || gHeadup_detail_level == 3) {
        if (!gAction_replay_playing) {
            char text[16];
            std::snprintf(text, sizeof(text), "%03i", std::min(speed, 999));
            DrawPolyFontText(text, 1, 1, 20, kAlign_left, 1);
        }
        return;
    }
    int ox = LayoutSet() ? gView_offset_x : 0;
    int oy = LayoutSet() ? gView_offset_y : 0;
    const tCockpit_positions& positions = car->cockpit_positions;
    const tCockpit_gauge& revs = positions.gauges[1];
    int index = RevPictureIndex(car->revs, static_cast<float>(car->diz_revs), revs.kind);
    if (revs.kind >= 0) {
        // If the picture is missing, the one chosen before stays in use.
        if (gRev_pictures[index] != nullptr) {
            gRev_texture = gRev_pictures[index];
        }
    } else if (gRev_texture != nullptr && gRev_pictures[index] != nullptr && gRev_pictures[index] != gRev_texture) {
        // The rectangle copy counts from each pixelmap's origin, so subtracting the origin turns
        // top-left positions into its coordinates.
        BrPixelmapRectangleCopy(gRev_texture, revs.x[0] - gRev_texture->origin_x, revs.y[0] - gRev_texture->origin_y,
                                gRev_pictures[index], -gRev_pictures[index]->origin_x, -gRev_pictures[index]->origin_y,
                                gRev_pictures[index]->width, gRev_pictures[index]->height);
    }
    DrawGearStrip(car, gRev_texture);
    const tCockpit_gauge& speedo = positions.gauges[0];
    br_pixelmap* picture = car->cockpit_images.gauges[0];
    if (speedo.kind < 0) {
        if (picture != nullptr && gRev_texture != nullptr) {
            DrawNumberWithDigitPixelmaps(picture, gRev_texture, speedo.x[0], speedo.y[0], picture->width,
                                         speedo.digit_height, std::min(speed, 999), 3, 1);
        }
        return;
    }
    // The dial picture is laid on only in layout set 0.
    if (!LayoutSet() && picture != nullptr) {
        CopyTransparent(gRev_texture, speedo.x[0], speedo.y[0], picture, 0, picture->height);
    }
    if (gBack_screen == nullptr) {
        return;
    }
    float angle =
        NeedleAngle(static_cast<float>(speed), static_cast<float>(speedo.last_value),
                    static_cast<float>(speedo.needle[kNeedle_start]), static_cast<float>(speedo.needle[kNeedle_end]));
    float c = std::cos(angle), s = std::sin(angle);
    float inner = static_cast<float>(speedo.needle[kNeedle_inner]);
    float length = static_cast<float>(speedo.needle[kNeedle_length]);
    int cx = speedo.centre_x[0] + ox, cy = speedo.centre_y[0] + oy;
    // The sine is subtracted because screen y grows downwards while the angles run anticlockwise.
    // The line starts at the inner radius, leaving the hub free.
    DrawShadowedLine(gBack_screen, cx + static_cast<int>(inner * c), cy - static_cast<int>(inner * s),
                     cx + static_cast<int>(length * c), cy - static_cast<int>(length * s),
                     speedo.needle[kNeedle_colour], angle);
}

// Gear -1 is frame 0 and gear 0 is frame 1; gears beyond the strip hold its first or last frame.
int GearStripFrame(int gear) { return std::clamp(gear + 1, 0, static_cast<int>(kGear_strip_frames) - 1); }

void DrawGearStrip(const tCar_spec* car, br_pixelmap* texture) {
    const br_pixelmap* strip = car->gear_strip;
    if (strip == nullptr || texture == nullptr) {
        return;
    }
    int set = LayoutSet();
    int frame_height = strip->height / kGear_strip_frames;
    CopyTransparent(texture, car->gear_strip_x[set], car->gear_strip_y[set], strip,
                    GearStripFrame(car->gear) * frame_height, frame_height);
}

// Forgets the borrowed picture so that a test can free gRev_pictures.
void ResetHeadupGaugesForTests() { gRev_texture = nullptr; }

float NeedleAngle(float speed, float full_scale, float start, float end) {
    // Past full scale the needle rests at the end angle, and a scale of 0 also goes there, which
    // avoids the division. Half scale from 225 to -45 gives 225 - 270 / 2 = 90 degrees.
    float degrees = speed > full_scale || full_scale <= 0.0f ? end : start + (end - start) * speed / full_scale;
    float radians = std::fmod(degrees * kPi / 180.0f, 2.0f * kPi);
    // std::fmod keeps the sign of its input, so a negative angle needs one more turn to land
    // between 0 and 2 pi.
    return radians < 0.0f ? radians + 2.0f * kPi : radians;
}

// Splits the 30 blocks so that the three counts always add up to 30. Level 12 with ceiling 20
// gives 12 lit, 8 green and 10 grey.
void UpgradeBarBlocks(int level, int ceiling, int* lit, int* green, int* grey) {
    const int total = kBar_rows * kBar_blocks_per_row;
    *lit = std::clamp(level, 0, total);
    *green = std::clamp(ceiling - level, 0, total - *lit);
    *grey = total - *lit - *green;
}

void DrawAPOHeadups() {
    const int rows[3] = {eHUD_armour, eHUD_power, eHUD_offence};
    tCar_spec* car = gSelf_car_spec;
    for (int k = 0; car != nullptr && k < 3; k++) {
        int level = car->upgrade_levels[k], ceiling = car->upgrade_maxima[k];
        br_pixelmap* texture = gBar_textures[k];
        // A bar is repainted only when its level or ceiling differs from what it last showed.
        if ((gBar_drawn[k][0] == level && gBar_drawn[k][1] == ceiling) || texture == nullptr ||
            gPowerbar_picture == nullptr) {
            continue;
        }
        gBar_drawn[k][0] = level;
        gBar_drawn[k][1] = ceiling;
        // Starts again from the empty bar, so blocks of a former level do not remain under the new
        // ones.
        BrPixelmapRectangleCopy(texture, 0, 0, gPowerbar_picture, 0, 0, gPowerbar_picture->width,
                                gPowerbar_picture->height);
        int icon_width = 0;
        if (gBar_icons[k] != nullptr) {
            CopyTransparent(texture, 2, 0, gBar_icons[k], 0, gBar_icons[k]->height);
            icon_width = gBar_icons[k]->width;
        }
        int lit, green, grey;
        UpgradeBarBlocks(level, ceiling, &lit, &green, &grey);
        for (int b = 0; b < kBar_rows * kBar_blocks_per_row; b++) {
            // Lit blocks come first, then green, then grey.
            br_pixelmap* block = b < lit ? gBlocks[1] : b < lit + green ? gBlocks[2] : gBlocks[0];
            if (block == nullptr) {
                continue;
            }
            int r = b / kBar_blocks_per_row, i = b % kBar_blocks_per_row;
            // Each row starts 2 pixels further left and 5 lower than the one before. Block 13 is
            // row 1, column 3: x is icon_width + 2 + 3 block widths, y is 5.
            CopyTransparent(texture, (2 - 2 * r) + icon_width + 2 + i * block->width, 5 * r, block, 0, block->height);
        }
        GiveTexture(rows[k], texture);
    }
    // Runs even without a car or a repaint, so the bar quads are made visible on every call.
    for (int row : rows) {
        if (gHUD_quads[row].actor != nullptr) {
            gHUD_quads[row].actor->render_style = BR_RSTYLE_FACES;
        }
    }
}

void PlaceHeadupActors() {
    int d = gHeadup_detail_level;
    // Levels repeat in threes: remainder 0 registers no gauges, 1 the main ones and 2 the upgrade
    // bars as well.
    int m = d % 3;
    gTexture_flip = !gTexture_flip;
    // Only one of the two changing textures is handed over per call, so each is refreshed every
    // second call.
    GiveTexture(gTexture_flip ? eHUD_statbar1 : eHUD_statbar5, gTexture_flip ? gRev_texture : gDamage_texture);
    const int bars[3] = {eHUD_armour, eHUD_power, eHUD_offence};
    if (gNet_mode != 0) {
        if (m > 0) {
            // The quad's own left edge is 576, so it moves to 128, directly right of the 128-pixel
            // rev quad.
            MoveActor(gHUD_quads[eHUD_statbar5].actor, -448.0f, 0.0f);
            Register(eHUD_statbar5);
            Register(eHUD_statbar1);
        }
        if (m > 1) {
            // Stacks the bars in a column: left edges 149 + 48 = 197, then 298 - 102 and 448 -
            // 252, both 196. Their tops come to 14, 44 and 74.
            const float places[3][2] = {{48.0f, 35.0f}, {-102.0f, 5.0f}, {-252.0f, -25.0f}};
            for (int k = 0; k < 3; k++) {
                MoveActor(gHUD_quads[bars[k]].actor, places[k][0], places[k][1]);
                Register(bars[k]);
            }
        }
    } else {
        for (int row : bars) {
            // Back to the table positions, undoing the stacked layout that a network game may have
            // left.
            MoveActor(gHUD_quads[row].actor, 0.0f, 0.0f);
        }
        if (m > 0) {
            // Closes the gauges around the timer: the rev quad now spans 142 to 270, where the
            // left timer half begins, and the damage quad starts at 576 - 178 = 398, where the
            // right half ends.
            MoveActor(gHUD_quads[eHUD_statbar1].actor, 142.0f, 0.0f);
            MoveActor(gHUD_quads[eHUD_statbar5].actor, -178.0f, 0.0f);
            Register(eHUD_statbar1);
            Register(eHUD_statbar5);
            Register(eHUD_timer_left);
            Register(eHUD_timer_right);
        }
        if (m > 1) {
            for (int row : bars) {
                Register(row);
            }
            Register(eHUD_statbar_right);
            Register(eHUD_statbar3);
            MoveActor(gHUD_quads[eHUD_statbar_right].actor, 0.0f, 0.0f);
            MoveActor(gHUD_quads[eHUD_statbar3].actor, 0.0f, 0.0f);
        }
    }
    // Levels above 2 also get the message backing quad, whatever their remainder.
    if (d > 2) {
        Register(eHUD_headup);
    }
}
