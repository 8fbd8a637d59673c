// Depth effects, the sky band and the view distance.
#include "game/depth_effects.h"

#include <cmath>
#include <utility>

#include "cars/car_dynamics.h"
#include "cars/cars.h"
#include "game/game_main.h"
#include "game/game_texts.h"
#include "game/headup.h"
#include "game/options.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "platform/errors.h"
#include "platform/mouse_pointer.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

// The setting that materials and the sky are drawn from. SetDepthEffect and the two toggles write
// it together with the track's copy.
tDepth_effect gDepth_effect = {kDepth_effect_none, 3, 3, 0, 0, 0, nullptr};
tDepth_effect gTrack_depth_effect = {kDepth_effect_none, 3, 3, 0, 0, 0, nullptr};
// What the depth cueing toggle has put away; it trades places with the track's copy.
tDepth_effect gParked_depth_effect = {kDepth_effect_none, 3, 3, 0, 0, 0, nullptr};
// The picture the sky toggle has put away, null when there is none. The code here only passes sky
// pictures about and does not free them.
br_pixelmap* gParked_sky_picture = nullptr;
int gDepth_shade_bits[kDepth_shade_table_count];
br_material* gSky_material = nullptr;
br_model* gSky_model = nullptr;
br_actor* gSky_actor = nullptr;
// The kit's renderer fogs every material itself, as a 3D card does.
int gHardware_3D = 1;

namespace {

// A name's place here is also its index in gDepth_shade_tables and gDepth_shade_bits.
const char* const kShade_table_names[kDepth_shade_table_count] = {"DEPTHCUE.TAB", "FOG.TAB", "ACIDFOG.TAB",
                                                                  "BLUEGIT.TAB"};
constexpr float kTwo_pi = 6.2831853f;
constexpr float kFog_white = 248.0f;

int gSky_repeat = 1;
br_angle gSky_fov = 0;
float gSky_aspect = 0.0f;
float gSky_yon = 0.0f;
// The band built for the other view drawn last (a screen camera's and the
// main view's differ in aspect): kept to be swapped in rather than built
// again each frame. Unbuilt: model null or repeat 0.
struct tSky_band {
    br_model* model = nullptr;
    int repeat = 0;
    br_angle fov = 0;
    float aspect = 0.0f, yon = 0.0f;
};
tSky_band gSky_spare;

// The repeat, angle, aspect and distance must travel with the model they were built for, since
// DrawSky compares them to tell whether a band fits its camera. The actor is pointed at the new
// model as well, or it would go on showing the other band.
void SwapSkyBands() {
    std::swap(gSky_model, gSky_spare.model);
    std::swap(gSky_repeat, gSky_spare.repeat);
    std::swap(gSky_fov, gSky_spare.fov);
    std::swap(gSky_aspect, gSky_spare.aspect);
    std::swap(gSky_yon, gSky_spare.yon);
    if (gSky_actor != nullptr) {
        gSky_actor->model = gSky_model;
    }
}
float gMirror_yon_noted = -1.0f;
// Row heights of the band, as multiples of the far distance's half view height.
const float kSky_rows[4] = {-1.5f, 0.0f, 0.75f, 1.5f};
const char kSky_material_name[] = "HORIZON.MAT";

// Turns the table upside down in place by exchanging rows from both ends: of five rows, 0 and 4
// then 1 and 3 change places and row 2 stays. A second call would undo the first, so a table is
// flipped once, when loaded.
void FlipRows(br_pixelmap* table) {
    int width = table->width;
    int pixel = static_cast<int>(BrPixelmapPixelSize(table->type));
    for (int r = 0; r < table->height / 2; r++) {
        unsigned char* a = static_cast<unsigned char*>(BrPixelmapPixelAddress(table, 0, r));
        unsigned char* b = static_cast<unsigned char*>(BrPixelmapPixelAddress(table, 0, table->height - 1 - r));
        for (int i = 0; i < width * pixel; i++) {
            unsigned char t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
}

// Vertices run column by column, four to a column from the bottom up, the same layout
// AllocateSkyModel and BuildSkyModel use. Across the band u runs from 0 to gSky_repeat.
void SetSkyTextureCoords() {
    if (gSky_model == nullptr) {
        return;
    }
    br_pixelmap* picture = gDepth_effect.sky_picture;
    float x = 0.0f;
    if (picture != nullptr && picture->height > 0 && gSky_material != nullptr &&
        (gSky_material->flags & kSky_material_flag)) {
        // One picture row, by which the top and bottom of the band stay inside the picture's
        // edges. For a height of 100, v is 0.99, 0.663, 0.337 and 0.01 from the bottom row up;
        // without a picture it runs from 1 to 0.
        x = 1.0f / static_cast<float>(picture->height);
    }
    for (int j = 0; j < kSky_column_count; j++) {
        float u = static_cast<float>(gSky_repeat) * static_cast<float>(j) / (kSky_column_count - 1);
        for (int k = 0; k < 4; k++) {
            float v = k == 0 ? 1.0f - x : (k == 3 ? x : 1.0f - x - (1.0f - 2.0f * x) * static_cast<float>(k) / 3.0f);
            gSky_model->vertices[4 * j + k].map.v[0] = u;
            gSky_model->vertices[4 * j + k].map.v[1] = v;
        }
    }
    // BuildSkyModel leaves the update of its moved vertices to this call too.
    BrModelUpdate(gSky_model, BR_MODU_ALL);
}

// To be called after each change of the current sky picture, which may be null. The coordinates
// are set again because they depend on the picture's height.
void ShowSkyPicture() {
    if (gSky_material == nullptr) {
        return;
    }
    gSky_material->colour_map = gDepth_effect.sky_picture;
    BrMaterialUpdate(gSky_material, BR_MATU_ALL);
    SetSkyTextureCoords();
    gSky_spare.repeat = 0;  // the kept band has the old picture's coordinates
}

// The sky actor hangs in the world's tree, so a walk over that tree meets its material. The band
// stands close to the far distance and would be fogged over if it were not left out.
void ApplyToMaterialUnlessSky(br_material* material) {
    if (material != nullptr && material != gSky_material) {
        ApplyDepthEffectToMaterial(material);
    }
}

// A name that is not registered is passed over without an error.
void ApplyToNamedMaterial(const char* name) {
    if (br_material* material = BrMaterialFind(name)) {
        ApplyDepthEffectToMaterial(material);
    }
}

}  // namespace

// The place of the highest set bit, which for a power of two is its logarithm: 256 gives 8. Other
// heights round down, so 100 gives 6, and 0 gives 0 just as 1 does. Bits above the 16th are not
// looked at.
int ShadeBitCount(int height) {
    int bits = 0;
    for (int b = 0; b < 16; b++) {
        if (height & (1 << b)) {
            bits = b;
        }
    }
    return bits;
}

// Makes the faces only; BuildSkyModel places the vertices. Each pair of neighbouring columns is
// joined by three quads of two triangles, so the face count has to be six for each gap between
// columns, or the loop runs past the array.
br_model* AllocateSkyModel() {
    br_model* model = BrModelAllocate("sky", kSky_vertex_count, kSky_face_count);
    int f = 0;
    for (int j = 0; j + 1 < kSky_column_count; j++) {
        for (int k = 0; k < 3; k++) {
            int a = 4 * j + k;
            // Vertex a + 1 is the next row up and a + 4 the same row in the next column. The first
            // quad gives the triangles 0, 1, 5 and 0, 5, 4.
            const int corners[2][3] = {{a, a + 1, a + 5}, {a, a + 5, a + 4}};
            for (const auto& c : corners) {
                br_face* face = &model->faces[f++];
                face->vertices[0] = static_cast<br_uint16>(c[0]);
                face->vertices[1] = static_cast<br_uint16>(c[1]);
                face->vertices[2] = static_cast<br_uint16>(c[2]);
                face->flags = 1;
            }
        }
    }
    model->flags |= 2;
    return model;
}

void CreateSkyActor() {
    gSky_model = AllocateSkyModel();
    gSky_spare = tSky_band{};
    gSky_spare.model = AllocateSkyModel();
    // A first shape so that the model is never without positions; DrawSky rebuilds it when the
    // camera's view differs. The spare stays at repeat 0, which marks it as unbuilt.
    BuildSkyModel(BR_ANGLE_DEG(45), 1.0f, 100.0f);
    gSky_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    gSky_actor->model = gSky_model;
    gSky_actor->material = gSky_material;
    // The actor stays hidden in the world's tree and is shown by DrawSky only for its own render.
    gSky_actor->render_style = BR_RSTYLE_NONE;
    if (gRoot_actor != nullptr) {
        BrActorAdd(gRoot_actor, gSky_actor);
    }
}

// The material has to be found before CreateSkyActor, which hands it to the actor and sets texture
// coordinates that depend on its flags.
void InitDepthEffects() {
    for (int i = 0; i < kDepth_shade_table_count; i++) {
        gDepth_shade_tables[i] = LoadShadeTable(kShade_table_names[i]);
        if (gDepth_shade_tables[i] == nullptr) {
            FatalError(87);
        }
        gDepth_shade_bits[i] = ShadeBitCount(gDepth_shade_tables[i]->height);
        FlipRows(gDepth_shade_tables[i]);
    }
    gSky_material = BrMaterialFind(kSky_material_name);
    if (gSky_material == nullptr) {
        FatalError(89, kSky_material_name);
    }
    // Always visible means both sides of a face are drawn, so the band shows from within whatever
    // the order of its corners. The sky flag is also what SetSkyTextureCoords tests before it
    // insets the picture.
    gSky_material->flags |= static_cast<br_uint32>(kSky_material_flag) | BR_MATF_ALWAYS_VISIBLE;
    BrMaterialUpdate(gSky_material, BR_MATU_ALL);
    CreateSkyActor();
}

// Shapes the current band as part of an upright cylinder round the camera, centred on -z. The view
// it is built for is noted first, so that DrawSky can tell when it no longer fits.
void BuildSkyModel(br_angle field_of_view, float aspect, float yon) {
    if (gSky_model == nullptr) {
        return;
    }
    gSky_fov = field_of_view;
    gSky_aspect = aspect;
    gSky_yon = yon;
    // Half the vertical view in radians; a full turn is 65536 angle units. For 45 degrees, 8192
    // units, this is 0.393.
    float half_v = static_cast<float>(field_of_view) * kTwo_pi / 65536.0f / 2.0f;
    float half_h = std::atan(std::tan(half_v) * (aspect > 0.0f ? aspect : 1.0f));
    // The band spans the view with a margin, a little inside the far plane.
    float span = 2.0f * half_h * 1.3f;
    float radius = yon * 0.9f;
    // The margin of 1.3 cancels out, leaving the number of view widths in a full turn: 45 degrees
    // at aspect 1 gives a span of 1.02 and a repeat of 8. It is rounded because DrawSky shifts the
    // map by this many pictures per turn; with a whole number there is no jump where the heading
    // wraps round.
    gSky_repeat = static_cast<int>(std::lround(1.3f * kTwo_pi / (span > 0.0f ? span : 1.0f)));
    if (gSky_repeat < 1) {
        gSky_repeat = 1;
    }
    float height = radius * std::tan(half_v);
    for (int j = 0; j < kSky_column_count; j++) {
        // From half the span on one side to half on the other, both ends included.
        float angle = -span / 2.0f + span * static_cast<float>(j) / (kSky_column_count - 1);
        for (int k = 0; k < 4; k++) {
            br_vertex* v = &gSky_model->vertices[4 * j + k];
            v->p.v[0] = radius * std::sin(angle);
            v->p.v[1] = height * kSky_rows[k];
            v->p.v[2] = -radius * std::cos(angle);
        }
    }
    SetSkyTextureCoords();
}

void UpdateSkyModel() {
    if (gCamera == nullptr) {
        return;
    }
    const br_camera* camera = static_cast<br_camera*>(gCamera->type_data);
    BuildSkyModel(camera->field_of_view, camera->aspect, camera->yon_z);
}

void RefreshSkyMaterial() {
    if (gSky_material != nullptr) {
        BrMaterialUpdate(gSky_material, BR_MATU_COLOURMAP);
    }
}

void SetSkyColour(br_colour colour) {
    if (gSky_material != nullptr) {
        gSky_material->colour = colour;
        BrMaterialUpdate(gSky_material, BR_MATU_RENDERING);
    }
}

void DrawSky(br_pixelmap*, br_pixelmap*, br_actor* camera, const br_matrix34* camera_to_world) {
    if (gSky_actor == nullptr || gDepth_effect.sky_picture == nullptr) {
        return;
    }
    const br_camera* data = static_cast<br_camera*>(camera->type_data);
    // Exact comparison serves here, as the noted values are plain copies of a camera's fields.
    if (data->field_of_view != gSky_fov || data->yon_z != gSky_yon || data->aspect != gSky_aspect) {
        if (gSky_spare.model != nullptr) {
            // The band last drawn is kept for its view.
            SwapSkyBands();
        }
        // After the swap the band may fit already. If not, or if ShowSkyPicture has set its repeat
        // to 0, it is built over. With two views drawn in turn, each is built once and later draws
        // only swap, until a view or the picture changes.
        if (gSky_spare.model == nullptr || gSky_repeat == 0 || data->field_of_view != gSky_fov ||
            data->yon_z != gSky_yon || data->aspect != gSky_aspect) {
            BuildSkyModel(data->field_of_view, data->aspect, data->yon_z);
        }
    }
    // The heading of the camera's forward (-z) axis.
    float heading = std::atan2(-camera_to_world->m[2][0], -camera_to_world->m[2][2]);
    // The heading may be negative, and converting a negative float straight to an unsigned type is
    // undefined, so it goes through int and wraps there: a quarter turn back is -16384 and becomes
    // 49152.
    br_angle angle = static_cast<br_angle>(static_cast<int>(heading * 65536.0f / kTwo_pi));
    br_matrix34* m = &gSky_actor->t.t.mat;
    // The band is built round -z, whose heading by this measure is 32768. An unturned camera thus
    // gives 65536, which wraps to 0: no turn. Only the heading is followed, not pitch or roll.
    BrMatrix34RotateY(m, static_cast<br_angle>(angle + 32768));
    // Setting the rotation overwrites the whole matrix, so the position is copied after it. The
    // band stays centred on the camera and is never driven nearer to.
    for (int i = 0; i < 3; i++) {
        m->m[3][i] = camera_to_world->m[3][i];
    }
    float repeat_angle = 65536.0f / static_cast<float>(gSky_repeat);
    // In units of one picture: with a repeat of 8 a picture takes 8192 angle units, so a heading
    // of 8192 shifts the map by -1.
    gSky_material->map_transform.m[2][0] = -static_cast<float>(angle) / repeat_angle;
    BrMaterialUpdate(gSky_material, BR_MATU_MAP_TRANSFORM);
    gSky_actor->render_style = BR_RSTYLE_FACES;
    BrSceneRenderTree(gSky_actor);
    gSky_actor->render_style = BR_RSTYLE_NONE;
}

void DepthEffectsViewStep(br_actor* camera, br_matrix34* camera_to_world) {
    ShakeCameraInVolumes(camera, camera_to_world);
}

void NoteMirrorYon(br_actor* camera) {
    const br_camera* data = static_cast<br_camera*>(camera->type_data);
    if (data->yon_z != gMirror_yon_noted) {
        gMirror_yon_noted = data->yon_z;
    }
}

// Sets the current effect and the track's copy alike; what the toggles have parked is untouched.
// The effect is stored before the two calls below, since both read it from gDepth_effect.
void SetDepthEffect(int mode, br_pixelmap* sky_picture, int start, int end, int red, int green, int blue) {
    if (mode == kDepth_effect_none) {
        start = 3;
        end = 3;
    }
    gDepth_effect = tDepth_effect{mode, start, end, red, green, blue, sky_picture};
    gTrack_depth_effect = gDepth_effect;
    ShowSkyPicture();
    if (gHardware_3D) {
        ApplyDepthEffectToWorld();
    }
}

void ApplyDepthEffectToMaterial(br_material* material) {
    if (material == nullptr) {
        return;
    }
    // Clearing the flag is enough to end the fog; the old distances and colour stay in the
    // material unused.
    if (gDepth_effect.mode == kDepth_effect_none) {
        material->flags &= ~static_cast<br_uint32>(kMaterial_fog_flag);
    } else {
        float yon = GetYon();
        // The distances are the far distance scaled by powers of ten in tenths. At a yon of 100,
        // start 3 and end 3 give about 50 and 200; a larger start brings the fog nearer and a
        // larger end thins it.
        material->fog_min = yon * std::pow(10.0f, -static_cast<float>(gDepth_effect.start) / 10.0f);
        material->fog_max = yon * std::pow(10.0f, static_cast<float>(gDepth_effect.end) / 10.0f);
        if (gDepth_effect.mode == kDepth_effect_darkness) {
            material->fog_colour = 0;
        } else if (gDepth_effect.mode == kDepth_effect_fog) {
            // 248 in each of the three channels, 0xF8F8F8.
            br_colour w = static_cast<br_colour>(kFog_white);
            material->fog_colour = (w << 16) | (w << 8) | w;
        } else {
            material->fog_colour =
                static_cast<br_colour>(gDepth_effect.red * 65536 + gDepth_effect.green * 256 + gDepth_effect.blue);
        }
        material->flags |= kMaterial_fog_flag;
    }
    BrMaterialUpdate(material, BR_MATU_ALL);
}

// The effect is kept in each material, not in the renderer, so a change of mode or distance shows
// only once this has gone over the materials again.
void ApplyDepthEffectToWorld() {
    if (gRoot_actor != nullptr) {
        ApplyToActorMaterials(gRoot_actor, ApplyToMaterialUnlessSky);
    }
    ApplyDepthEffectToCars();
    ApplyToNamedMaterial("GIBSLICK");
    ApplyToNamedMaterial("PEDSMEAR");
    ApplyDepthEffectToEffectMaterials();
}

// Writes settings only and updates no material, so it is light enough for every frame.
void RestoreDepthEffectSettings() {
    gDepth_effect.mode = gTrack_depth_effect.mode;
    gDepth_effect.start = gTrack_depth_effect.start;
    gDepth_effect.end = gTrack_depth_effect.end;
    gDepth_effect.sky_picture = gTrack_depth_effect.sky_picture;
}

// Null places in the camera list are passed over. The sky needs no call here: DrawSky sees the
// changed yon and rebuilds its band.
void ApplyYonToCameras() {
    float yon = GetYonFactor() * GetYon();
    for (br_actor* camera : gCamera_list) {
        if (camera != nullptr) {
            static_cast<br_camera*>(camera->type_data)->yon_z = yon;
        }
    }
    if (gRearview_camera != nullptr) {
        static_cast<br_camera*>(gRearview_camera->type_data)->yon_z = yon;
    }
}

int GetSkyTextureOn() { return gSky_texture_on; }

// The sky toggle and depth cueing act on the track's own copy, which the
// race loop makes current every frame.
void SwapSkyPicture() {
    // An exchange, so a second call brings the first state back. On a track without a sky both are
    // null and nothing changes.
    br_pixelmap* shown = gTrack_depth_effect.sky_picture;
    gTrack_depth_effect.sky_picture = gParked_sky_picture;
    gParked_sky_picture = shown;
    gDepth_effect.sky_picture = gTrack_depth_effect.sky_picture;
    ShowSkyPicture();
}

// Puts the sky away by overwriting the parked picture, not by exchange. A second call in a row
// would park null and lose the picture.
void ParkSkyPictureForRace() {
    gParked_sky_picture = gTrack_depth_effect.sky_picture;
    gTrack_depth_effect.sky_picture = nullptr;
    gDepth_effect.sky_picture = nullptr;
    ShowSkyPicture();
}

// Clears every place here that may hold the track's picture, so that no toggle can bring it back
// afterwards.
void DropTrackSky() {
    gDepth_effect.sky_picture = nullptr;
    gTrack_depth_effect.sky_picture = nullptr;
    gParked_depth_effect.sky_picture = nullptr;
    gParked_sky_picture = nullptr;
    ShowSkyPicture();
}

void SetSkyTextureOn(int on) {
    // Both sides are reduced to on or off, so going from 1 to 2 swaps nothing. A swap without a
    // change of state would leave the switch and the picture at odds.
    if ((on != 0) != (gSky_texture_on != 0)) {
        SwapSkyPicture();
    }
    gSky_texture_on = on;
}

int GetDepthCueingOn() { return gDepth_cueing_on; }

namespace {

// Makes the track's copy current in full and carries it to the sky and the materials; callers
// change the track's copy first.
void ShowTrackDepthEffect() {
    if (gTrack_depth_effect.mode == kDepth_effect_none) {
        gTrack_depth_effect.start = 3;
        gTrack_depth_effect.end = 3;
    }
    gDepth_effect = gTrack_depth_effect;
    ShowSkyPicture();
    if (gHardware_3D) {
        ApplyDepthEffectToWorld();
    }
}

}  // namespace

void SwapDepthEffect() {
    tDepth_effect shown = gTrack_depth_effect;
    gTrack_depth_effect = gParked_depth_effect;
    gParked_depth_effect = shown;
    ShowTrackDepthEffect();
}

// Like the sky's, this overwrites the parked effect, so a second call in a row would park the
// empty effect and lose the real one.
void ParkDepthEffectForRace() {
    gParked_depth_effect = gTrack_depth_effect;
    gTrack_depth_effect = tDepth_effect{kDepth_effect_none, 3, 3, 0, 0, 0, nullptr};
    ShowTrackDepthEffect();
}

void SetDepthCueingOn(int on) {
    if ((on != 0) != (gDepth_cueing_on != 0)) {
        SwapDepthEffect();
    }
    gDepth_cueing_on = on;
}

namespace {

enum {
    kText_sky_shown = 108,
    kText_sky_put_away = 109,
    kText_no_sky = 110,
    kText_depth_cue_on = 111,
    kText_depth_cue_off = 112,
    kText_no_depth_cue = 113,
    kText_yon_raised = 114,
    kText_yon_lowered = 115,
};

void ShowDepthNotice(const char* text) { ShowHeadupMessage(4, 0, 2000, -4, text); }

void ChangeYon(float by, int text) {
    SetYon(GetYon() + by);
    ApplyYonToCameras();
    char message[kText_capacity];
    // The yon is read back after SetYon, so the notice gives the value now in force. The fraction
    // is cut off: 37.5 shows as 37.
    FormatGameTextNumber(message, sizeof message, text, static_cast<int>(GetYon()));
    ShowDepthNotice(message);
}

}  // namespace

void ToggleSkyTexture() {
    SetSkyTextureOn(!GetSkyTextureOn());
    // The text follows where the picture is, not the switch: a track with none in either place
    // reports no sky, although the switch has still turned.
    int text = gTrack_depth_effect.sky_picture != nullptr ? kText_sky_shown
               : gParked_sky_picture != nullptr           ? kText_sky_put_away
                                                          : kText_no_sky;
    ShowDepthNotice(GetGameText(text));
}

void ToggleDepthCueing() {
    SetDepthCueingOn(!GetDepthCueingOn());
    int text = gTrack_depth_effect.mode != kDepth_effect_none    ? kText_depth_cue_on
               : gParked_depth_effect.mode != kDepth_effect_none ? kText_depth_cue_off
                                                                 : kText_no_depth_cue;
    ShowDepthNotice(GetGameText(text));
}

void LowerYon() { ChangeYon(-5.0f, kText_yon_lowered); }

void RaiseYon() { ChangeYon(5.0f, kText_yon_raised); }

void ResetDepthEffectsForTests() {
    if (gSky_actor != nullptr) {
        if (gSky_actor->parent != nullptr) {
            BrActorRemove(gSky_actor);
        }
        // The models are freed on their own below, so the actor lets go of its model first.
        gSky_actor->model = nullptr;
        BrActorFree(gSky_actor);
    }
    if (gSky_model != nullptr) {
        BrModelFree(gSky_model);
    }
    if (gSky_spare.model != nullptr) {
        BrModelFree(gSky_spare.model);
    }
    // The freed pointers are cleared here and below, so a second call finds nothing to free. The
    // material is only forgotten, not freed.
    gSky_spare = tSky_band{};
    gSky_actor = nullptr;
    gSky_model = nullptr;
    gSky_material = nullptr;
    gParked_sky_picture = nullptr;
    gDepth_effect = gTrack_depth_effect = gParked_depth_effect =
        tDepth_effect{kDepth_effect_none, 3, 3, 0, 0, 0, nullptr};
}
