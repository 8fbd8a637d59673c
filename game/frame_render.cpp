// Frame rendering: one frame of the race view drawn into the back screen.
#include "game/frame_render.h"
#include "platform/actor_utilities.h"
#include "platform/whole_numbers.h"
#include "race/race_options.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ai/ai.h"
#include "cars/car_dynamics.h"
#include "commands/commands.h"
#include "game/camera.h"
#include "game/depth_effects.h"
#include "game/headup.h"
#include "game/headup_models.h"
#include "game/headup_view.h"
#include "game/race_map.h"
#include "kit/diag.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "network/network.h"
#include "physics/physics_interface.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/mouse_pointer.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/poly_fonts.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/shared_records.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/powerups/tinted_polys.h"
#include "world/sparks.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

// Draws one frame of the race view into the back screen and presents it. RenderFrame is the
// driver: it sets the frame's flags, shifts the camera for the shake, draws the main view and then
// the mirror through RenderCameraView, and lays the head-ups over them. Each view goes through
// RenderWorldPass, which screen cameras use too, with their small maps as the target. The passes
// share the depth buffer, the view offsets and the per-frame actor lists, so clears and restores
// have to stay in their order. SetUpRenderBuffers must have made the buffers before the first
// frame, and ApplyRenderScreenSize later resizes the view in place.
br_pixelmap* gScreen_camera_pixelmap = nullptr;
namespace {
// The screen cameras' own depth buffer: their drawing then shares no
// memory with the view's, and is drawn beside it.
br_pixelmap* gScreen_camera_depth = nullptr;
}  // namespace
// The view's place in the back screen as given to SetUpRenderBuffers; RenderFrame uses it to bound
// how far the cockpit shift may move the view.
int gRender_view_left = 0;
int gRender_view_top = 0;

// A slot whose start_time is 0 is free, so zeroed memory means no shake is running.
tScreen_shake gScreen_shakes[kScreen_shake_count];
// Filled by InitGraphicsFrameTables; until then the entries are 0 and a shake moves nothing.
float gShake_cosines[kShake_cosine_count];
// The shake in pixels. ComputeScreenShake overwrites both offsets, so a value from SetViewOffset
// lasts only until its next run.
int gView_offset_x = 0;
int gView_offset_y = 0;

// Nonzero just while RenderCameraView draws the second view.
int gRendering_mirror = 0;
int gCockpit_setting = 0;
int gMirror_setting = 1;

// Actors queued for one frame by StoreHUDActor. The list holds pointers and frees nothing;
// RenderHUDActors attaches the actors, draws them and empties the list.
br_actor* gHUD_actors[kHUD_actor_capacity];
int gHUD_actor_count = 0;
// 0 from the start of RenderFrame until RenderHUDActors sets it back to 1.
int gPoly_text_immediate = 1;

br_actor* gPick_camera = nullptr;

namespace {

// The shake limits of the 320 x 200 layout (the 640 x 480 one has none).
enum { kWithdraw_hold_ms = 500, kShake_life_ms = 1000, kShake_limit_320_x = 15, kShake_limit_320_y = 10 };
constexpr float kTwo_pi = 6.2831853f;
constexpr float kWorld_scale = 0.14492753f;

// The cosine of h (0..2 pi) from the quarter-wave table.
float ShakeCosine(float h) {
    // The angle is folded into the first quarter turn and the sign put back at the end. For h =
    // 3.0 the fold gives 0.1416 and sign -1, index 5 and cos(0.1227), so the result is -0.992
    // where the true cosine is -0.990.
    const float pi = kTwo_pi / 2.0f;
    float folded = h;
    float sign = 1.0f;
    if (h <= pi / 2.0f) {
        folded = h;
    } else if (h <= pi) {
        folded = pi - h;
        sign = -1.0f;
    } else if (h <= 3.0f * pi / 2.0f) {
        folded = h - pi;
        sign = -1.0f;
    } else {
        folded = kTwo_pi - h;
    }
    // A whole turn has 256 steps and the folded angle is at most a quarter turn, so the index
    // reaches about 64. The bounds below keep rounding at the ends from reading outside the table.
    int index = static_cast<int>(folded * 256.0f / kTwo_pi);
    if (index < 0) {
        index = 0;
    } else if (index >= kShake_cosine_count) {
        index = kShake_cosine_count - 1;
    }
    return sign * gShake_cosines[index];
}

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// The contiguous-rows flag of a pixelmap whose rows hold only its pixels.
void SetContiguousFlag(br_pixelmap* pm) {
    // Needed whenever a width changes in place, since row_bytes stays as allocated. A 16-bit map
    // with rows of 128 bytes is contiguous at width 64; narrowed to 32 its pixels take 64 bytes a
    // row and the flag must go.
    if (pm->row_bytes == static_cast<br_int32>(pm->width * BrPixelmapPixelSize(pm->type))) {
        pm->flags |= BR_PMF_ROWS_CONTIGUOUS;
    } else {
        pm->flags &= static_cast<br_uint8>(~BR_PMF_ROWS_CONTIGUOUS);
    }
}

// Takes x and y from the top left corner; the origin is subtracted because pixelmap drawing calls
// count from the map's origin. Empty or negative sizes draw nothing, so callers need not test for
// a missing band.
void FillBand(int x, int y, int width, int height) {
    if (width > 0 && height > 0) {
        BrPixelmapRectangleFill(gBack_screen, x - gBack_screen->origin_x, y - gBack_screen->origin_y, width, height,
                                ScreenColour(gBack_screen, 0));
    }
}

// The top and bottom bands span the whole width and the side bands fill just the rows between, so
// no corner is filled twice. With a 320 x 200 screen and a view from (20, 10) to (300, 190) that
// is two bands of 320 x 10 and two of 20 x 180.
void FillBorderBands() {
    if (gScreen_size == 0 || gMap_mode == 2 || gBack_screen == nullptr) {
        return;
    }
    int w = gBack_screen->width;
    int h = gBack_screen->height;
    int left = gView_rect.left, top = gView_rect.top, right = gView_rect.right, bottom = gView_rect.bottom;
    FillBand(0, 0, w, top);
    FillBand(0, bottom, w, h - bottom);
    FillBand(0, top, left, bottom - top);
    FillBand(right, top, w - right, bottom - top);
}

// Step 7 of the frame: the camera moved by the view shift while in the cockpit.
void ShiftCockpitView(int shift_x, int shift_y) {
    // The shear moves each point sideways in proportion to its depth, which shifts the whole
    // picture evenly on the screen without turning the camera. RenderFrame must put back both the
    // camera matrix and the pixels pointer changed here, or the shifts would add up from frame to
    // frame.
    br_matrix34 shear;
    BrMatrix34Identity(&shear);
    float width = static_cast<float>(gRender_view_width > 0 ? gRender_view_width : 1);
    float height = static_cast<float>(gRender_view_height > 0 ? gRender_view_height : 1);
    shear.m[2][0] = -static_cast<float>(shift_x) / width;
    shear.m[2][1] = static_cast<float>(shift_y) / height;
    BrMatrix34Pre(&gCamera->t.t.mat, &shear);
    // The camera itself also moves a little, by the unclamped offsets: an x offset of 15 in a view
    // 320 wide gives 15 * 1.5 / 320 * 0.1449, about 0.0102.
    gCamera->t.t.mat.m[3][0] -= static_cast<float>(gView_offset_x) * 1.5f / width * kWorld_scale;
    gCamera->t.t.mat.m[3][1] += static_cast<float>(gView_offset_y) * 1.5f / width * kWorld_scale;
    // Moves the start of the view's pixels by whole rows and pixels. This stays inside the back
    // screen because RenderFrame has clamped the shift to the room around the view.
    int pixel = static_cast<int>(BrPixelmapPixelSize(gRender_screen->type));
    gRender_screen->pixels = static_cast<unsigned char*>(gRender_screen->pixels) +
                             static_cast<ptrdiff_t>(shift_y) * gRender_screen->row_bytes + shift_x * pixel;
}

void DrawHeadupSteps(uint32_t now) {
    if (gMap_mode == 2) {
        return;
    }
    // The order is the stacking order, later steps drawing over earlier ones. During an action
    // replay the backdrops, DrawZorevuHeadup and the instruments still run, while the other steps
    // are left out.
    DrawHeadupBackdrops();
    DrawZorevuHeadup(now);
    if (!gAction_replay_playing) {
        DrawHeadups(now);
    }
    DrawInstruments(now);
    if (!gAction_replay_playing) {
        DrawPowerupIcons(now);
        PlaceHeadupActors();
        DrawAPOHeadups();
    }
}

void RenderScreenCameras(br_pixelmap* depth) {
    for (int i = 0; i < gScreen_camera_count; i++) {
        tScreen_camera* entry = &gScreen_cameras[i];
        br_pixelmap* map = entry->material->colour_map;
        br_pixelmap* scratch = gScreen_camera_pixelmap;
        if (map == nullptr || scratch == nullptr) {
            continue;
        }
        // One scratch map serves every screen camera, so its size, origin and contiguous flag are
        // set again for each. Its memory stays as allocated, which is why AddScreenCamera refuses
        // maps larger than it.
        scratch->base_x = 0;
        scratch->base_y = 0;
        scratch->width = map->width;
        scratch->height = map->height;
        scratch->origin_x = static_cast<br_int16>(map->width / 2);
        scratch->origin_y = static_cast<br_int16>(map->height / 2);
        SetContiguousFlag(scratch);
        br_matrix34 to_root;
        BrActorToActorMatrix34(&to_root, entry->camera, gRoot_actor);
        // Falls back to the view's depth buffer if there is no own one or it is too small. That
        // works because the main view's pass clears its depths after the screen cameras are done.
        br_pixelmap* own = gScreen_camera_depth;
        const bool fits = own != nullptr && own->width >= map->width && own->height >= map->height;
        RenderWorldPass(&to_root, entry->camera, scratch, fits ? own : depth, 0, 0);
        // The picture has to be copied before the next camera reuses the scratch map, and the
        // updates tell the renderer that the texture's contents have changed.
        CopyPixelmapZeroAs240(map, scratch);
        BrMapUpdate(map, BR_MAPU_ALL);
        BrMaterialUpdate(entry->material, BR_MATU_COLOURMAP);
    }
}

// The colour index the background is filled with when no sky is drawn.
int BackgroundColourIndex(int volume_colour) {
    // Fog in either effect wins with 255. Otherwise the volume's colour counts only if neither
    // effect is darkness (mode 0): with both modes -1 a volume colour of 40 gives 40, but with one
    // of them 0 the result is 0.
    if (gDepth_effect.mode == kDepth_effect_fog || gTrack_depth_effect.mode == kDepth_effect_fog) {
        return 255;
    }
    if (gDepth_effect.mode != 0 && gTrack_depth_effect.mode != 0 && volume_colour != kNo_volume_colour) {
        return volume_colour < 0 ? 0 : volume_colour;
    }
    return 0;
}

void DrawBackground(br_matrix34* camera_to_world, br_actor* camera, br_pixelmap* colour, br_pixelmap* depth) {
    // A target as wide as the back screen has the plain fill applied to the whole back screen; a
    // narrower one is filled by itself. The sky is drawn into the given map in both cases.
    br_pixelmap* target = gBack_screen != nullptr && colour->width == gBack_screen->width ? gBack_screen : colour;
    int volume_colour = CameraVolumeBackgroundColour();
    if (gDepth_effect.sky_picture != nullptr && (volume_colour == kNo_volume_colour || volume_colour < 0)) {
        // Without depth: the world drawn next lies in front of the sky everywhere.
        BrSceneBegin(gRoot_actor, camera, colour, nullptr);
        DrawSky(colour, depth, camera, camera_to_world);
        BrSceneEnd();
        return;
    }
    int index = BackgroundColourIndex(volume_colour);
    uint32_t pixel = static_cast<uint32_t>(index);
    if (target->type != BR_PMT_INDEX_8) {
        pixel = gRender_palette != nullptr ? PaletteEntryToPixel(gRender_palette, index) : 0u;
        // The 16-bit pixel is repeated in both halves of the 32-bit fill value, so 0xF800 becomes
        // 0xF800F800.
        pixel = (pixel & 0xFFFFu) | ((pixel & 0xFFFFu) << 16);
    }
    BrPixelmapFill(target, pixel);
}

// Whether the sky is drawn last in the pass, into the pixels the world
// leaves: a sky over the whole view, a depth buffer covering the view.
bool SkyDrawnLast(br_pixelmap* colour, br_pixelmap* depth) {
    // The sky and volume tests must match those in DrawBackground. If they differed, a pass could
    // leave the background for last and then draw a sky where a plain fill was due.
    int volume_colour = CameraVolumeBackgroundColour();
    return gDepth_effect.sky_picture != nullptr && (volume_colour == kNo_volume_colour || volume_colour < 0) &&
           depth != nullptr && colour->width <= depth->width && colour->height <= depth->height;
}

// The depths a world pass starts from: a screen camera's small map takes
// only its corner of the screen's buffer (the view's pass clears it all
// next); the views clear it all. Only what was written since the last
// whole clear is filled.
void ClearWorldDepths(br_pixelmap* colour, br_pixelmap* depth) {
    if (depth == nullptr) {
        return;
    }
    if (colour == gScreen_camera_pixelmap) {
        BrSceneDepthFill(colour, depth, 0xFFFFFFFFu);
    } else {
        BrPixelmapRefill(depth, 0xFFFFFFFFu);
    }
}

// The world pass's steps after the background, up to the track.
void DrawWorldToTrack(br_matrix34* camera_to_world, br_actor* camera, br_pixelmap* colour, br_pixelmap* depth,
                      int shadows) {
    // Shadows come before the scene is begun here. The scene is left open on return so that
    // RenderWorldPass can add the sky, the other actors and the effects; that caller has to end
    // it, also before calling this a second time.
    if (shadows) {
        RenderCarShadows(colour, depth, camera, camera_to_world);
    }
    BrSceneBegin(gRoot_actor, camera, colour, depth);
    // Each level is both the depth bias and the index of the root drawn with it. The level goes
    // back to 0 afterwards so that the track is drawn without bias.
    for (int level : {kBias_root_skids, kBias_root_oil, kBias_root_smash}) {
        SetDepthBiasLevel(static_cast<br_uint32>(level));
        if (gDepth_bias_roots[level] != nullptr) {
            BrSceneRenderTree(gDepth_bias_roots[level]);
        }
    }
    SetDepthBiasLevel(0);
    DrawTrackColumns(gRoot_actor, &gTrack_spec, camera, camera_to_world);
}

}  // namespace

void InitGraphicsFrameTables() {
    for (int i = 0; i < kShake_cosine_count; i++) {
        // Entry i is the cosine of i steps of 1/256 turn, so entry 32 is cos(pi / 4), about 0.707.
        // ShakeCosine relies on the same step.
        gShake_cosines[i] = std::cos(static_cast<float>(i) * kTwo_pi / 256.0f);
    }
    ResetScreenShake();
}

void ResetScreenShake() { std::memset(gScreen_shakes, 0, sizeof(gScreen_shakes)); }

uint32_t AddScreenShake(double x_amplitude, double y_amplitude, double ms_per_radian) {
    // Takes the first free slot, or the shake with the earliest start when none is free, so a new
    // shake always gets in. The returned start time is the clock value stored in the slot.
    tScreen_shake* chosen = nullptr;
    for (tScreen_shake& shake : gScreen_shakes) {
        if (shake.start_time == 0) {
            chosen = &shake;
            break;
        }
    }
    if (chosen == nullptr) {
        chosen = &gScreen_shakes[0];
        for (tScreen_shake& shake : gScreen_shakes) {
            if (shake.start_time < chosen->start_time) {
                chosen = &shake;
            }
        }
    }
    chosen->start_time = GameClockMs();
    chosen->x_amplitude = static_cast<float>(x_amplitude);
    chosen->y_amplitude = static_cast<float>(y_amplitude);
    chosen->ms_per_radian = static_cast<float>(ms_per_radian);
    return chosen->start_time;
}

void SetViewOffset(int x, int y) {
    gView_offset_x = x;
    gView_offset_y = y;
}

void ClearViewOffset() { SetViewOffset(0, 0); }

// Sums the running shakes into one offset for the frame, each a cosine that fades with its age.
// The sum is limited at the end, so strong shakes can cancel each other before the limit applies.
void ComputeScreenShake(uint32_t now) {
    gView_offset_x = 0;
    gView_offset_y = 0;
    for (tScreen_shake& shake : gScreen_shakes) {
        if (shake.start_time == 0) {
            continue;
        }
        // Unsigned subtraction stays right when the clock wraps round. A shake still counts at
        // exactly 1000 ms and its slot is freed after that; a start later than now gives a huge
        // age and is freed too.
        uint32_t elapsed = now - shake.start_time;
        if (elapsed > kShake_life_ms) {
            shake.start_time = 0;
            continue;
        }
        // A period of 0 is taken as 1 ms per radian to avoid dividing by zero. A negative one
        // makes fmod return a negative angle, which is brought into 0..2 pi below.
        float per_radian = shake.ms_per_radian != 0.0f ? shake.ms_per_radian : 1.0f;
        float h = std::fmod(static_cast<float>(elapsed) / per_radian, kTwo_pi);
        if (h < 0.0f) {
            h += kTwo_pi;
        }
        if (!(h >= 0.0f)) {
            h = 0.0f;  // a period so short it gave no number
        }
        // The fade divides by 1 at the start, 2.75 after 500 ms and 4.5 after 1000 ms, so an
        // amplitude of 18 has peaks of about 4 pixels by the end.
        float k = ShakeCosine(h) / (1.0f + 0.0035f * static_cast<float>(elapsed));
        // Amplitudes come from impacts of any size: whole numbers are clamped.
        gView_offset_x = WholeNumber(static_cast<float>(gView_offset_x) + shake.x_amplitude * k);
        gView_offset_y = WholeNumber(static_cast<float>(gView_offset_y) + shake.y_amplitude * k);
    }
    // With layout 0 the offsets stay within 15 and 10 pixels either way; for another layout both
    // limits are 0, so both offsets come out as 0.
    int limit_x = gScreen_layout_index == 0 ? kShake_limit_320_x : 0;
    int limit_y = gScreen_layout_index == 0 ? kShake_limit_320_y : 0;
    gView_offset_x = Clamp(gView_offset_x, -limit_x, limit_x);
    gView_offset_y = Clamp(gView_offset_y, -limit_y, limit_y);
    PipeScreenShake(gView_offset_x, gView_offset_y);
}

void ClearScreenCameraList() { gScreen_camera_count = 0; }

// Returns 1 if the camera was listed and 0 if it was refused. The list keeps the two pointers, so
// both must outlive it. The map's size is checked only here, so a map given to the material later
// has to fit the scratch map as well.
int AddScreenCamera(br_actor* camera, br_material* material) {
    if (gScreen_camera_count >= kScreen_camera_capacity || camera == nullptr || material == nullptr) {
        return 0;
    }
    const br_pixelmap* map = material->colour_map;
    // The views render through one 64 x 64 scratch map.
    if (map == nullptr || map->width > kScreen_camera_map_size || map->height > kScreen_camera_map_size) {
        return 0;
    }
    gScreen_cameras[gScreen_camera_count++] = tScreen_camera{camera, material};
    return 1;
}

void StoreHUDActor(br_actor* actor) {
    if (gHUD_actor_count >= kHUD_actor_capacity) {
        BrFailure("Not enough HUD actor storage");
        return;
    }
    gHUD_actors[gHUD_actor_count++] = actor;
}

// The queued actors hang under the HUD root only while this scene is drawn, then are detached
// again, so the next frame starts with an empty tree. An actor that already has a parent is not
// moved under the root, but is detached at the end all the same.
void RenderHUDActors() {
    if (gHUD_root != nullptr && gHUD_camera != nullptr && gRender_screen != nullptr) {
        if (gTemporary_actor_count > 0 && gString_root != nullptr && gString_root->parent == nullptr) {
            BrActorAdd(gHUD_root, gString_root);
        }
        for (int i = 0; i < gHUD_actor_count; i++) {
            if (gHUD_actors[i]->parent == nullptr) {
                BrActorAdd(gHUD_root, gHUD_actors[i]);
            }
        }
        // The base and origin describe the world view's place and centre. They are zeroed for this
        // scene and must be put back, as the next world pass draws with them.
        br_pixelmap* screen = gRender_screen;
        br_int16 ox = screen->origin_x, oy = screen->origin_y;
        br_uint16 bx = screen->base_x, by = screen->base_y;
        screen->origin_x = screen->origin_y = 0;
        screen->base_x = screen->base_y = 0;
        // The head-up scene lies over the world: the world's depths would
        // hide it wherever the view is close (an in-car view, low ground).
        // (Cleared once the world was drawn: what was written since.)
        if (gDepth_buffer != nullptr) {
            BrPixelmapRefill(gDepth_buffer, 0xFFFFFFFFu);
        }
        // (A scene that draws nothing would only leave the cleared depths
        // unknown to the next clear.)
        if (BrActorTreeDraws(gHUD_root)) {
            BrSceneRender(gHUD_root, gHUD_camera, screen, gDepth_buffer);
        }
        screen->origin_x = ox;
        screen->origin_y = oy;
        screen->base_x = bx;
        screen->base_y = by;
        if (gString_root != nullptr && gString_root->parent != nullptr) {
            BrActorRemove(gString_root);
        }
        for (int i = 0; i < gHUD_actor_count; i++) {
            if (gHUD_actors[i]->parent != nullptr) {
                BrActorRemove(gHUD_actors[i]);
            }
        }
    }
    // Done even when the scene could not be drawn, so entries queued this frame do not pile up.
    RemoveTemporaryActors();
    gHUD_actor_count = 0;
    gPoly_text_immediate = 1;
}

// Detaches the actors from their parents without freeing them, and returns how many were counted.
// The capacity test keeps the loop inside the array even if the count went past it.
int RemoveTemporaryActors() {
    int count = gTemporary_actor_count;
    for (int i = 0; i < count && i < kTemporary_actor_capacity; i++) {
        if (gTemporary_actors[i] != nullptr && gTemporary_actors[i]->parent != nullptr) {
            BrActorRemove(gTemporary_actors[i]);
        }
    }
    gTemporary_actor_count = 0;
    return count;
}

void RenderWorldPass(br_matrix34* camera_to_world, br_actor* camera, br_pixelmap* colour, br_pixelmap* depth,
                     int shadows, int effects) {
    ClearWorldDepths(colour, depth);
    // The sky, drawn first over the whole view, is drawn after the track
    // into the pixels the world leaves when everything drawn up to there is
    // opaque and depth-tested (the same pixels, those behind the world never
    // textured). Else the drawing stops at the first loose draw and the pass
    // starts again with the sky first: the opaque draws made before it are
    // made again over the same pixels.
    const bool sky_last = SkyDrawnLast(colour, depth);
    // Copies from before the view step, which is handed both the camera and its matrix and may
    // change them. They show whether the sky drawn last would be seen from the same place as a sky
    // drawn first.
    const br_matrix34 kept_to_world = *camera_to_world;
    const br_transform kept_place = camera->t;
    if (!sky_last) {
        DrawBackground(camera_to_world, camera, colour, depth);
    }
    DepthEffectsViewStep(camera, camera_to_world);
    // The stop is armed only when the sky waits for the end, and is lifted straight after the
    // track so that the later draws are not cut short. A changed count means a loose draw was met
    // and the picture is incomplete.
    const br_uint32 loose = BrRenderLooseDrawCount();
    BrRenderStopAtLoose(sky_last);
    DrawWorldToTrack(camera_to_world, camera, colour, depth, shadows);
    BrRenderStopAtLoose(0);
    if (sky_last) {
        const bool camera_kept = std::memcmp(&kept_to_world, camera_to_world, sizeof(kept_to_world)) == 0 &&
                                 std::memcmp(&kept_place, &camera->t, sizeof(kept_place)) == 0;
        if (camera_kept && BrRenderLooseDrawCount() == loose) {
            // The scene begun in DrawWorldToTrack is still open, and the sky goes into it behind
            // what is there. The mode is switched off at once, or the actors and effects that
            // follow would be drawn behind the world too.
            BrSceneBehind(1);
            DrawSky(colour, depth, camera, camera_to_world);
            BrSceneBehind(0);
        } else {
            // The unfinished scene is closed and its depths cleared before starting over; depths
            // left from the first try would hide parts of the world drawn again.
            BrSceneEnd();
            ClearWorldDepths(colour, depth);
            // The sky from where the camera was before the view step.
            br_matrix34 moved_to_world = *camera_to_world;
            br_transform moved_place = camera->t;
            *camera_to_world = kept_to_world;
            camera->t = kept_place;
            DrawBackground(camera_to_world, camera, colour, depth);
            *camera_to_world = moved_to_world;
            // The moved camera comes back before the world is redrawn, since the first try drew
            // the world from there as well.
            camera->t = moved_place;
            DrawWorldToTrack(camera_to_world, camera, colour, depth, shadows);
        }
    }
    // Comes after the sky on both paths, so see-through actors under this root blend over a
    // finished background.
    if (gNon_track_actor != nullptr) {
        BrSceneRenderTree(gNon_track_actor);
    }
    UpdateLimbsActor();
    if (effects) {
        RenderSparks(colour, depth, camera, camera_to_world, gFrame_time);
        RenderSmoke(colour, depth, camera, camera_to_world, gFrame_time);
        DrawPedEffects(colour, depth, camera, camera_to_world, gFrame_time);
    }
    BrSceneEnd();
}

// The main view (second = 0) first refreshes the screen cameras' textures, so the world drawn next
// shows this frame's pictures. The mirror reuses those textures and goes without car shadows,
// sparks, smoke and DrawPedEffects.
void RenderCameraView(int second, br_matrix34* camera_to_world, br_actor* camera, br_pixelmap* colour,
                      br_pixelmap* depth) {
    gRendering_mirror = second;
    if (second) {
        NoteMirrorYon(camera);
    } else {
        RenderScreenCameras(depth);
    }
    RenderWorldPass(camera_to_world, camera, colour, depth, !second, !second);
    gRendering_mirror = 0;
}

void RenderFrame() {
    if (gRender_screen == nullptr || gBack_screen == nullptr || gCamera == nullptr) {
        return;
    }
    // The view has no pixels of its own but points into the back screen. The pointer is set afresh
    // each frame and kept, because ShiftCockpitView moves it.
    gRender_screen->pixels = gBack_screen->pixels;
    void* kept_pixels = gRender_screen->pixels;
    uint32_t now = GameClockMs();
    // The mirror depends on the cockpit flag, so gCockpit_on has to be worked out first.
    gCockpit_on = gCockpit_setting && gCockpit_layout_index >= 0 && gMap_mode != 2;
    gMirror_on = gMirror_setting && gCockpit_on && gHeadup_view_mode == 2 && gMirror_pixelmap != nullptr &&
                 gRearview_camera != nullptr;

    RemoveTemporaryActors();
    gHUD_actor_count = 0;
    gPoly_text_immediate = 0;
    PrepareMapFrame();

    // While an action replay plays or the head-up view is changing, the offsets are not recomputed
    // and the last ones set stay in force.
    if (!gAction_replay_playing && !gHeadup_view_changing) {
        ComputeScreenShake(now);
    }
    int shift_x = 0, shift_y = 0;
    if (gCockpit_on) {
        // Keeps the shifted view within the back screen: a view 240 wide at left 40 on a screen
        // 320 wide may shift from -40 to 40.
        shift_x =
            Clamp(gView_offset_x, -gRender_view_left, gBack_screen->width - gRender_view_left - gRender_screen->width);
        shift_y =
            Clamp(gView_offset_y, -gRender_view_top, gBack_screen->height - gRender_view_top - gRender_screen->height);
    }
    br_matrix34 camera_kept = gCamera->t.t.mat;
    br_matrix34 mirror_kept;
    if (gMirror_on) {
        mirror_kept = gRearview_camera->t.t.mat;
    }
    if (gCockpit_on) {
        ShiftCockpitView(shift_x, shift_y);
    }
    FillBorderBands();
    RenderCameraView(0, &gCamera_to_world, gCamera, gRender_screen, gDepth_buffer);
    // Restored before the mirror is drawn, so the shake shift applies to the main view's camera
    // alone.
    gCamera->t.t.mat = camera_kept;
    if (gMirror_on) {
        RenderCameraView(1, &gMirror_camera_to_world, gRearview_camera, gMirror_pixelmap, gDepth_buffer);
        gRearview_camera->t.t.mat = mirror_kept;
    }
    ProcessTintedPolys();
    RenderTintedPolys();
    // The world's depths are done with: cleared for the head-up scene and
    // the next frame, by the drawing threads after the world's drawing.
    if (gDepth_buffer != nullptr) {
        BrPixelmapRefill(gDepth_buffer, 0xFFFFFFFFu);
    }
    DrawHeadupSteps(now);
    DrawMapAndStatus(now);
    if (gNet_mode != 0) {
        DrawChatTyping();
    }
    // The frame is captured before the replay head-up and the HUD actors are drawn, so neither is
    // in the back screen at that point.
    if (gAction_replay_playing) {
        CaptureMovieFrame(gBack_screen, gFrame_time);
        RenderReplayHeadup();
    }
    RenderHUDActors();
    if (gAction_replay_playing) {
        PaceReplayFrame();
    } else {
        PipeFrameTime();
    }
    // Undoes the cockpit shift of the pixels, which stayed in force through the head-up drawing
    // above.
    gRender_screen->pixels = kept_pixels;
    // A car just withdrawn from a network game keeps the previous frame up.
    if (gNet_withdraw_time == 0 || static_cast<int32_t>(GameClockMs() - gNet_withdraw_time) > kWithdraw_hold_ms) {
        PDPresentBackScreen();
    }
    if (gAction_replay_playing) {
        RestoreMouseBackgrounds(1);
    }
}

void SetUpRenderBuffers(int x, int y, int width, int height) {
    PDAllocateScreenAndBack();
    if (gBack_screen == nullptr) {
        FatalError(1);
    }
    // A width or height of 0 stands for the back screen's full size.
    if (width == 0) {
        width = gBack_screen->width;
    }
    if (height == 0) {
        height = gBack_screen->height;
    }
    if (gRender_screen != nullptr) {
        BrPixelmapFree(gRender_screen);
    }
    // A sub-pixelmap shares the back screen's memory, so it is made after the back screen and must
    // be made again if that is replaced.
    gRender_screen = BrPixelmapAllocateSub(gBack_screen, x, y, width, height);
    gRender_view_left = x;
    gRender_view_top = y;
    gRender_view_width = width;
    gRender_view_height = height;
    if (gFront_screen != nullptr) {
        gFront_screen->base_x = 0;
        gFront_screen->base_y = 0;
        gFront_screen->origin_x = 0;
        gFront_screen->origin_y = 0;
    }
    if (gDepth_buffer != nullptr) {
        BrPixelmapFree(gDepth_buffer);
    }
    // Matched to the whole back screen and not to the view, so ApplyRenderScreenSize can resize
    // the view without a new depth buffer.
    gDepth_buffer = BrPixelmapMatch(gBack_screen, BR_PMMATCH_DEPTH_16);
    if (gDepth_buffer == nullptr) {
        FatalError(2);
    }
    if (gRender_screen != nullptr) {
        BrRendererBegin(gRender_screen->type, gDepth_buffer->type, gPhysics_workspace, sizeof(gPhysics_workspace));
    }
    // The screen cameras' two buffers are made once and kept on later calls, unlike the view and
    // its depth buffer, which are freed and made again.
    if (gScreen_camera_pixelmap == nullptr) {
        br_uint8 type = gFront_screen != nullptr ? gFront_screen->type : gBack_screen->type;
        gScreen_camera_pixelmap =
            BrPixelmapAllocate(type, kScreen_camera_map_size, kScreen_camera_map_size, nullptr, BR_PMAF_NORMAL);
        if (gScreen_camera_pixelmap != nullptr) {
            gScreen_camera_pixelmap->identifier = BrResStrDup(gScreen_camera_pixelmap, "gScreen_camera_pixelmap");
            BrMapAdd(gScreen_camera_pixelmap);
        }
    }
    if (gScreen_camera_pixelmap != nullptr && gScreen_camera_depth == nullptr) {
        gScreen_camera_depth = BrPixelmapMatch(gScreen_camera_pixelmap, BR_PMMATCH_DEPTH_16);
    }
}

void ApplyRenderScreenSize() {
    if (gRender_screen == nullptr) {
        return;
    }
    CalcRenderViewport();
    int x, y, width, height;
    if (gMap_mode == 2) {
        x = static_cast<int>(gMap_render_x);
        y = static_cast<int>(gMap_render_y);
        width = static_cast<int>(gMap_render_width);
        height = static_cast<int>(gMap_render_height);
    } else {
        x = gView_rect.left;
        y = gView_rect.top;
        width = gView_rect.right - gView_rect.left;
        height = gView_rect.bottom - gView_rect.top;
    }
    // A rectangle that is empty or leaves the back screen is ignored and the former view stays: x
    // = 300 with width 40 would end at 340 on a screen 320 wide.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > gBack_screen->width ||
        y + height > gBack_screen->height) {
        return;
    }
    // Only the description of the view changes; its memory is still the back screen's. The
    // contiguous flag and the centred origin depend on the size and have to follow it, as do the
    // field of view and the tinted polygons.
    gRender_screen->base_x = static_cast<br_uint16>(x);
    gRender_screen->base_y = static_cast<br_uint16>(y);
    gRender_screen->width = static_cast<br_uint16>(width);
    gRender_screen->height = static_cast<br_uint16>(height);
    SetContiguousFlag(gRender_screen);
    gRender_screen->origin_x = static_cast<br_int16>(width / 2);
    gRender_screen->origin_y = static_cast<br_int16>(height / 2);
    gRender_view_width = width;
    gRender_view_height = height;
    UpdateCameraFieldOfView();
    MoveViewTintedPolys(x, y, width, height);
}

// The size runs from 0 to 8, and at 0 no border bands are filled. It is locked in map mode 2,
// where the view's rectangle comes from the map values instead.
void IncreaseScreenSize() {
    if (gMap_mode == 2 || gScreen_size >= 8) {
        return;
    }
    gScreen_size++;
    ApplyRenderScreenSize();
}

void DecreaseScreenSize() {
    if (gMap_mode == 2 || gScreen_size <= 0) {
        return;
    }
    gScreen_size--;
    ApplyRenderScreenSize();
}

void CreatePickCamera() {
    gPick_camera = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
    br_camera* camera = static_cast<br_camera*>(gPick_camera->type_data);
    camera->type = BR_CAMERA_PERSPECTIVE;
    // Angles count 65536 to the turn, so 12743 is about 70 degrees.
    camera->field_of_view = 12743;
    camera->hither_z = 0.001f;
    camera->yon_z = 1000.0f;
    camera->aspect = 1.0f;
    br_matrix34* m = &gPick_camera->t.t.mat;
    BrMatrix34Identity(m);
    // Tips the camera to look straight down: its forward axis, -z, becomes world -y, and its up
    // axis becomes world -z.
    m->m[1][1] = 0.0f;
    m->m[1][2] = -1.0f;
    m->m[2][1] = 1.0f;
    m->m[2][2] = 0.0f;
}

void ResetFrameRenderForTests() {
    if (gRender_screen != nullptr) {
        BrPixelmapFree(gRender_screen);
    }
    // Cleared after the free so that SetUpRenderBuffers does not free the same map again.
    gRender_screen = nullptr;
    gScreen_camera_count = 0;
    gHUD_actor_count = 0;
    gMirror_on = 0;
    gRendering_mirror = 0;
    gView_offset_x = gView_offset_y = 0;
    ResetScreenShake();
}
