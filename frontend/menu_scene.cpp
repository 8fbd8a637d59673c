// The front end's scene: the orthographic camera, the three menu-model
// actors, one flat button per item, the backdrop picture, the shared
// pictures and models, and the per-frame drawing of items.
#include <cstdio>
#include <cstring>

#include "frontend/frontend_internal.h"
#include "game/race_disposal.h"
#include "kit/actor.h"
#include "kit/datafile.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/packed_file.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_loading.h"
#include "platform/poly_fonts.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

// Builds and draws a small 3D scene that stands in for a flat 640 by 480 screen.
// FRONTEND_CreateBackdropMaterials makes the root, the camera and three model actors, and must run
// before FRONTEND_LoadMenuModels hangs models on those actors or FRONTEND_CreateItemButton adds
// buttons under the root. In a frame, FRONTEND_DrawMenuItems draws the texts and sets the button
// opacities, while FRONTEND_RenderScene renders models and buttons. All of it shares gFrontend. A
// bad shared list or a missing model is fatal; a missing backdrop is only logged.
const int kFrontend_model_list_room[kFrontend_model_list_count] = {12, 12, 6};

namespace {

const char kBackdrop_name[] = "Backdrop";
const br_angle kFrontend_field_of_view = 8190;
// The three lists' models: amber, teal and rose.
const br_colour kModel_colours[kFrontend_model_list_count] = {0xE08030, 0x30A0B0, 0xC04890};

// Builds a token list closed by BRT_NONE. The opacity must stay at index 1, where
// FRONTEND_SetButtonOpacity overwrites it. It is 16.16 fixed point, so 255 is passed as 255 << 16,
// or 16711680. Materials keep a pointer to the list, so the array has to live as long as the
// material.
void SetPrims(br_token_value prims[3], int opacity_16_16) {
    prims[0] = {BRT_BLEND_B, 1};
    prims[1] = {BRT_OPACITY_X, static_cast<br_uint32>(opacity_16_16)};
    prims[2] = {BRT_NONE, 0};
}

void InterfacePath(char* path, const char* name) {
    char folder[kPath_capacity];
    JoinPath(folder, gApplication_path, "INTRFACE");
    JoinPath(path, folder, name);
}

br_pixelmap* LoadInterfaceTiff(const char* name) {
    char path[kPath_capacity];
    char file[kPath_capacity];
    // The stem is limited to 240 characters, so an overlong name loses its tail and not its
    // extension, given a buffer of at least 245.
    std::snprintf(file, sizeof file, "%.240s.TIF", name);
    InterfacePath(path, file);
    return LoadTiffDirect(path, 1);
}

// Returns an open handle that the caller must close. The full path is left in path, which the
// callers need for their error messages.
tFile_handle OpenShared(const char* name, char* path) {
    InterfacePath(path, name);
    tFile_handle file = WRfopen(path, "rt");
    if (file == 0) {
        FatalError(178, name, "INTRFACE");
    }
    return file;
}

// Fatal error 178 for what, naming the list file and its line.
[[noreturn]] void SharedListFault(tFile_handle file, const char* path, const char* what) {
    // The extra 32 bytes hold the line number text after a path of full length.
    char where[kPath_capacity + 32];
    // Has to come before the close, because the line number is read through the open handle.
    std::snprintf(where, sizeof where, "%s (line %d)", path, LineOfLastRead(file));
    PackedFile_Close(file);
    FatalError(178, what, where);
}

[[noreturn]] void SharedCountTooLarge(tFile_handle file, const char* path, int count) {
    char text[32];
    std::snprintf(text, sizeof text, "count %d", count);
    SharedListFault(file, path, text);
}

// A backdrop name names a file in its own folder under INTRFACE\BACKDROP:
// it must be longer than its four-character extension and hold no
// separator, drive or parent step, so the picture stays in the data folder.
int BackdropNameIsSafe(const char* name) {
    size_t length = std::strlen(name);
    // The length test also protects the caller, which subtracts 4 to get the stem: "A.TIF" passes
    // with 5 characters, ".TIF" is refused.
    return length > 4 && std::strpbrk(name, "\\/:") == nullptr && std::strstr(name, "..") == nullptr;
}

// Looks for the picture in the folder's PIXIES.P16 first and loads the single named file only if
// that gives no pictures. For "SKY.TIF" the folder is INTRFACE\BACKDROP\SKY and the picture wanted
// is "SKY". The result is a 565 pixelmap that the caller must free, or null.
br_pixelmap* LoadBackdropPicture(const char* name) {
    if (!BackdropNameIsSafe(name)) {
        DebugPrintf("FRONTEND: Backdrop name '%s' refused", name);
        return nullptr;
    }
    char stem[kPath_capacity];
    std::snprintf(stem, sizeof stem, "%.*s", static_cast<int>(std::strlen(name) - 4), name);
    char folder[kPath_capacity];
    InterfacePath(folder, "BACKDROP");
    JoinPath(folder, folder, stem);
    // The archive has to stay open through both kinds of load below. There is no return before it
    // is closed, so keep it that way or close the slot on the new path.
    int slot = PackedFile_OpenArchive(folder);
    char path[kPath_capacity];
    JoinPath(path, folder, "PIXIES.P16");
    br_pixelmap* picture = nullptr;
    // Static, so the function cannot be entered again while it runs. Only the first count entries
    // belong to the current call; the rest may be left from an earlier one.
    static br_pixelmap* pixies[kFrontend_backdrop_pixie_capacity];
    int count = 0;
    // Tests that the file can be opened. If not, count stays 0 and the single file is tried
    // instead.
    tFile_handle probe = PackedFile_Open(path, "rb");
    if (probe != 0) {
        PackedFile_Close(probe);
        count = static_cast<int>(BrPixelmapLoadMany(path, pixies, kFrontend_backdrop_pixie_capacity));
    }
    if (count > 0) {
        char wanted[kPath_capacity];
        std::snprintf(wanted, sizeof wanted, "%s", name);
        char* dot = std::strchr(wanted, '.');
        if (dot != nullptr) {
            *dot = '\0';
        }
        for (int i = 0; i < count; i++) {
            // Keeps the first picture whose name matches, ignoring case, and frees all others,
            // later duplicates included. If none matches, the result is null; the single file is
            // not tried.
            if (picture == nullptr && pixies[i]->identifier != nullptr &&
                CompareNoCase(pixies[i]->identifier, wanted) == 0) {
                picture = pixies[i];
            } else {
                BrPixelmapFree(pixies[i]);
            }
        }
    } else {
        JoinPath(path, folder, name);
        picture = BrPixelmapLoad(path);
    }
    PackedFile_CloseArchive(slot);
    // Applies to both ways of loading: a picture in another pixel format is freed and counts as a
    // failed load.
    if (picture != nullptr && picture->type != BR_PMT_RGB_565) {
        BrPixelmapFree(picture);
        picture = nullptr;
    }
    return picture;
}

}  // namespace

void FRONTEND_FreeBackdrop() {
    if (gFrontend.backdrop != nullptr) {
        BrPixelmapFree(gFrontend.backdrop);
        // Clearing the pointer lets the function be called again with nothing loaded.
        gFrontend.backdrop = nullptr;
    }
}

void FRONTEND_LoadBackdrop(tFrontend_menu* menu) {
    // Returns before anything is freed, so a menu without a backdrop name keeps the picture of the
    // menu before it.
    if (menu->backdrop_name[0] == '\0') {
        return;
    }
    // A failed load leaves no picture; the next menu still loads its own.
    FRONTEND_FreeBackdrop();
    gFrontend.backdrop = LoadBackdropPicture(menu->backdrop_name);
    if (gFrontend.backdrop == nullptr) {
        DebugPrintf("FRONTEND: Error loading background graphics.");
    }
}

void FRONTEND_LoadMenuImages() {
    // Picture 0 is none; 1 to 7 are the run-time slots.
    gFrontend.pictures[0] = nullptr;
    for (int i = 1; i <= kFrontend_picture_slots; i++) {
        gFrontend.pictures[i] = LoadInterfaceTiff("64by64");
    }
    // The extra one counts the empty picture 0. With seven slots the listed pictures start at
    // number 8.
    gFrontend.picture_count = kFrontend_picture_slots + 1;
    char path[kPath_capacity];
    tFile_handle file = OpenShared("MENUIMAGES.TXT", path);
    RequireWholeFile(file, "MENUIMAGES.TXT");
    // The menus show pictures from 8 on: a list of none is no list.
    int count = 0;
    // The limit is the room left after the fixed slots, so the appending loop below cannot run
    // past the array.
    if (!ReadLineCount(file, &count) || count < 1 || count > kFrontend_picture_capacity - gFrontend.picture_count) {
        SharedCountTooLarge(file, path, count);
    }
    for (int i = 0; i < count; i++) {
        char name[kPath_capacity];
        ReadLineString(file, name);
        gFrontend.pictures[gFrontend.picture_count++] = LoadInterfaceTiff(name);
    }
    PackedFile_Close(file);
}

// The file holds one list per model actor, each a count followed by that many names. The actors
// must exist already, because the first model of each list is attached to one.
void FRONTEND_LoadMenuModels() {
    char path[kPath_capacity];
    tFile_handle file = OpenShared("MENUMODELS.TXT", path);
    RequireWholeFile(file, "MENUMODELS.TXT");
    for (int list = 0; list < kFrontend_model_list_count; list++) {
        int count = 0;
        // Unlike the picture list, a list of no models is accepted. Its actor then gets no model
        // here, and FRONTEND_RenderScene skips an actor whose model is null.
        if (!ReadLineCount(file, &count) || count > kFrontend_model_list_room[list]) {
            SharedCountTooLarge(file, path, count);
        }
        gFrontend.model_counts[list] = 0;
        for (int i = 0; i < count; i++) {
            char name[kPath_capacity];
            char file_name[kPath_capacity];
            char model_path[kPath_capacity];
            ReadLineString(file, name);
            std::snprintf(file_name, sizeof file_name, "%.240s.DAT", name);
            InterfacePath(model_path, file_name);
            br_model* model = BrModelLoad(model_path);
            if (model == nullptr) {
                // Named with the list the name came from.
                SharedListFault(file, path, file_name);
            }
            // Set before the model is added, so that BRender keeps its vertices and faces open to
            // later updates.
            model->flags |= BR_MODF_UPDATEABLE;
            BrModelAdd(model);
            gFrontend.models[list][gFrontend.model_counts[list]++] = model;
            if (i == 0) {
                // A second load of the first file gives the actor a model of its own. Changes to
                // the working model's vertices then leave the entry in models untouched.
                br_model* working = BrModelLoad(model_path);
                working->flags |= BR_MODF_UPDATEABLE;
                BrModelAdd(working);
                gFrontend.working_models[list] = working;
                gFrontend.backdrops[list]->model = working;
            }
        }
    }
    PackedFile_Close(file);
}

void FRONTEND_CreateBackdropMaterials() {
    gFrontend.root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    gFrontend.camera = BrActorAdd(gFrontend.root, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
    br_camera* camera = static_cast<br_camera*>(gFrontend.camera->type_data);
    camera->type = BR_CAMERA_PARALLEL;
    camera->field_of_view = kFrontend_field_of_view;
    camera->hither_z = 1.0f;
    camera->yon_z = 3.0f;
    // One unit equals one pixel of a 640 by 480 screen. Only depths from -1 to -3 are visible: the
    // buttons lie at -1.1 and the models between -2.5 and -2.3.
    camera->width = 640.0f;
    camera->height = 480.0f;
    camera->aspect = 640.0f / 480.0f;
    // Buttons are placed in screen pixels with y downwards as -y.
    BrMatrix34Identity(&gFrontend.camera->t.t.mat);
    // Moves the camera to the middle of the screen area, so the view runs from x 0 to 640 and from
    // y 0 to -480, with the top left corner at the origin.
    gFrontend.camera->t.t.mat.m[3][0] = 320.0f;
    gFrontend.camera->t.t.mat.m[3][1] = -240.0f;
    for (int k = 0; k < kFrontend_model_list_count; k++) {
        char name[32];
        std::snprintf(name, sizeof name, "Backdrop_material%d", k + 1);
        br_material* m = BrMaterialAllocate(name);
        m->flags = BR_MATF_ALWAYS_VISIBLE | BR_MATF_TWO_SIDED;
        m->colour = kModel_colours[k];
        // The models start with opacity 0. The list sits in gFrontend, not on the stack, because
        // the material goes on pointing at it.
        SetPrims(gFrontend.backdrop_prims[k], 0);
        m->extra_prim = gFrontend.backdrop_prims[k];
        BrMaterialAdd(m);
        BrMaterialUpdate(m, BR_MATU_ALL);
        gFrontend.backdrop_materials[k] = m;
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        // The copy is allocated under the actor, so it is freed along with it.
        actor->identifier = BrResStrDup(actor, kBackdrop_name);
        actor->material = m;
        actor->render_style = BR_RSTYLE_FACES;
        // The scale comes first; the translation applied after it is then not scaled and stays in
        // screen pixels.
        BrMatrix34Scale(&actor->t.t.mat, 1.25f, 1.25f, 1.0f);
        // Each list a little nearer than the one before, so that the
        // depth test shows all three.
        BrMatrix34PostTranslate(&actor->t.t.mat, 300.0f, -250.0f, -2.5f + 0.1f * static_cast<float>(k));
        gFrontend.backdrops[k] = BrActorAdd(gFrontend.root, actor);
    }
}

// A button without a material, such as a cleared one, is ignored. The material is updated only
// when the value differs from the last one set, so repeating the same opacity each frame costs no
// update.
void FRONTEND_SetButtonOpacity(tFrontend_button* button, int opacity_16_16) {
    if (button->material == nullptr) {
        return;
    }
    button->prims[1].v = static_cast<br_uint32>(opacity_16_16);
    if (button->opacity != opacity_16_16) {
        button->opacity = opacity_16_16;
        BrMaterialUpdate(button->material, BR_MATU_RENDERING);
    }
}

// Makes a textured rectangle at screen pixels x, y. The button is overwritten without freeing
// anything, so one already in use must go through FRONTEND_DestroyButton first.
void FRONTEND_CreateItemButton(tFrontend_button* button, int x, int y, int w, int h, br_pixelmap* picture,
                               const char* text) {
    std::memset(button, 0, sizeof *button);
    button->actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    button->model = BrModelAllocate("ButtonModel", 4, 2);
    button->material = BrMaterialAllocate("ButtonMaterial");
    if (button->actor == nullptr || button->model == nullptr || button->material == nullptr) {
        FatalError(94, "FRONTEND_CreateItemButton");
    }
    int map_w = 8;
    int map_h = 8;
    for (br_pixelmap*& map : button->maps) {
        // Each map is a clone, so the button can free its maps without touching the shared
        // picture. With no picture, or one in another pixel format, small 8 by 8 maps are used,
        // matching the sizes set above.
        if (picture != nullptr && picture->type == BR_PMT_RGB_565) {
            map = BrPixelmapClone(picture);
            map_w = picture->width;
            map_h = picture->height;
        } else {
            map = BrPixelmapAllocate(BR_PMT_RGB_565, 8, 8, nullptr, 0);
            BrPixelmapFill(map, kFrontend_button_opacity);
            map->identifier = BrResStrDup(map, text != nullptr ? text : "");
        }
    }
    // Only the first map is registered and shown by the material. FRONTEND_DestroyButton
    // accordingly removes that one but frees them all.
    BrMapAdd(button->maps[0]);
    br_material* m = button->material;
    m->colour_map = button->maps[0];
    m->flags = BR_MATF_ALWAYS_VISIBLE | BR_MATF_FORCE_FRONT;
    SetPrims(button->prims, kFrontend_button_opacity << 16);
    button->opacity = kFrontend_button_opacity << 16;
    m->extra_prim = button->prims;
    BrMaterialAdd(m);
    BrMaterialUpdate(m, BR_MATU_ALL);

    br_model* model = button->model;
    model->flags |= BR_MODF_UPDATEABLE;
    // Corners clockwise from the top left, as fractions of the width and height.
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Scales by the size the renderer gives the texture, so texels match pixels instead of
    // stretching over the item. An item 48 wide on a texture 64 wide ends at 0.75.
    float u_end = static_cast<float>(w) / static_cast<float>(RoundTextureSizeForRenderer(map_w));
    float v_end = static_cast<float>(h) / static_cast<float>(RoundTextureSizeForRenderer(map_h));
    for (int k = 0; k < 4; k++) {
        br_vertex& v = model->vertices[k];
        v.p.v[0] = static_cast<float>(x + corners[k][0] * w);
        // Screen y grows downwards and scene y upwards. With y 20 and h 30 the top edge lies at
        // -20 and the bottom at -50.
        v.p.v[1] = -static_cast<float>(y + corners[k][1] * h);
        v.p.v[2] = -1.1f;
        v.map.v[0] = corners[k][0] * u_end;
        v.map.v[1] = corners[k][1] * v_end;
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const br_uint16 faces[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int f = 0; f < 2; f++) {
        for (int k = 0; k < 3; k++) {
            model->faces[f].vertices[k] = faces[f][k];
        }
    }
    BrModelAdd(model);
    BrModelUpdate(model, BR_MODU_ALL);
    button->actor->identifier = BrResStrDup(button->actor, "Button");
    button->actor->model = model;
    button->actor->material = m;
    button->actor->render_style = BR_RSTYLE_FACES;
    // The button is drawn from the buttons array, but it still has to hang under the same root as
    // the camera.
    BrActorAdd(gFrontend.root, button->actor);
}

void FRONTEND_DestroyButton(tFrontend_button* button) {
    if (button->actor == nullptr) {
        return;
    }
    // Frees users before what they use: the actor points at the model and material, and the
    // material at the map.
    BrActorFree(button->actor);
    BrMaterialRemove(button->material);
    BrMaterialFree(button->material);
    BrModelRemove(button->model);
    BrModelFree(button->model);
    BrMapRemove(button->maps[0]);
    for (br_pixelmap* map : button->maps) {
        BrPixelmapFree(map);
    }
    // Leaves the actor null, which makes a second call return at once.
    std::memset(button, 0, sizeof *button);
}

void FRONTEND_CentreOrigin(int centre) {
    // On a 640 by 480 screen the origin becomes 320, 240; a centre of 0 puts it back in the
    // corner.
    gBack_screen->origin_x = centre ? static_cast<br_int16>(gBack_screen->width / 2) : 0;
    gBack_screen->origin_y = centre ? static_cast<br_int16>(gBack_screen->height / 2) : 0;
}

void FRONTEND_RenderScene() {
    if (gBack_screen == nullptr || gFrontend.root == nullptr) {
        return;
    }
    // The kit puts the view's centre at the pixelmap's origin.
    FRONTEND_CentreOrigin(1);
    if (BrSceneBegin(gFrontend.root, gFrontend.camera, gBack_screen, gDepth_buffer) != BRE_OK) {
        // The origin has to be restored on this path too, or drawing that follows would be shifted
        // by half a screen.
        FRONTEND_CentreOrigin(0);
        return;
    }
    // The models behind, then the buttons in item order over them.
    for (br_actor* backdrop : gFrontend.backdrops) {
        if (backdrop != nullptr && backdrop->model != nullptr) {
            BrSceneRenderTree(backdrop);
        }
    }
    for (int i = 0; i < gFrontend.button_count; i++) {
        // Cleared buttons are skipped, so gaps in the array do no harm.
        if (gFrontend.buttons[i].actor != nullptr) {
            BrSceneRenderTree(gFrontend.buttons[i].actor);
        }
    }
    BrSceneEnd();
    FRONTEND_CentreOrigin(0);
}

// Marks the selected item or its row, draws each visible text, sets button opacities, then moves
// the pulse on and clears the marks. Once an exit code is set it does nothing, and the pulse
// stands still.
void FRONTEND_DrawMenuItems(tFrontend_menu* menu) {
    if (gFrontend.exit_code != 0 || menu->item_count == 0) {
        return;
    }
    int selected = gFrontend.selected;
    int has_selection = selected >= 0 && selected < menu->item_count;
    if (has_selection) {
        int lit = 0;
        for (int g = 0; g < gFrontend.row_group_count && !lit; g++) {
            const tFrontend_row_group& rows = gFrontend.row_groups[g];
            for (int run = 0; run < rows.run_count && !lit; run++) {
                // Items at the same offset k in each run form one row. With runs starting at 10,
                // 20 and 30 and a run length of 4, selecting 22 gives k = 2 and lights 12, 22 and
                // 32. The first run that contains the selection ends the search.
                int k = selected - rows.first_items[run];
                if (k >= 0 && k < rows.run_length) {
                    for (int r = 0; r < rows.run_count; r++) {
                        int item = rows.first_items[r] + k;
                        if (item >= 0 && item < menu->item_count) {
                            menu->items[item].highlighted |= 1;
                        }
                    }
                    lit = 1;
                }
            }
        }
        // An item outside all row groups lights up alone.
        if (!lit) {
            menu->items[selected].highlighted |= 1;
        }
    }
    // This is the value worked out at the end of the previous call, between 0 and 1.
    float p = gFrontend.pulse;
    for (int i = 0; i < menu->item_count && i < gFrontend.button_count; i++) {
        tFrontend_item& item = menu->items[i];
        tFrontend_button& button = gFrontend.buttons[i];
        if (!item.visible) {
            // A hidden item also loses its button. The style is set back below, so an item can be
            // shown again at any time.
            button.actor->render_style = BR_RSTYLE_NONE;
            continue;
        }
        button.actor->render_style = BR_RSTYLE_FACES;
        const char* text = FRONTEND_ItemText(menu, i);
        int right = item.x + item.width;
        if (item.highlighted & 1) {
            DrawPolyFontTextInRectangle(item.font, text, item.x, item.y, right, kAlign_left, 0.6f);
            // Drawn over the plain text in the highlight font. At p = 0.5 the strength is 0.65 for
            // an item that is on and 0.3 for one that is off; only the latter fades out fully.
            float lit = item.on ? 0.3f + 0.7f * p : p * 0.6f;
            DrawPolyFontTextInRectangle(item.highlight_font, text, item.x, item.y, right, kAlign_left, lit);
        } else if (item.selectable < 0) {
            if (item.image != 0) {
                FRONTEND_SetButtonOpacity(&button, kFrontend_disabled_opacity << 16);
            }
            DrawPolyFontTextInRectangle(item.font, text, item.x, item.y, right, kAlign_left, 0.4f);
        } else {
            if (item.on) {
                DrawPolyFontTextInRectangle(item.highlight_font, text, item.x, item.y, right, kAlign_centre, 1.0f);
            } else {
                DrawPolyFontTextInRectangle(item.font, text, item.x, item.y, right, kAlign_left, 1.0f);
            }
            // Brings a button back to normal after the selection has left it.
            FRONTEND_SetButtonOpacity(&button, kFrontend_button_opacity << 16);
        }
    }
    // Runs after the loop so that the pulsing opacity overrides what the loop set for the selected
    // button.
    if (has_selection && selected < gFrontend.button_count) {
        // In 16.16 fixed point, from about 76.5 at p = 0 up to 255 at p = 1.
        int opacity = static_cast<int>((0.3f + 0.7f * p) * 255.0f * 65536.0f);
        FRONTEND_SetButtonOpacity(&gFrontend.buttons[selected], opacity);
        int pulse_group = menu->items[selected].pulse_group;
        // Group 0 means no group. Otherwise every button with the same number pulses along with
        // the selected one.
        for (int i = 0; pulse_group != 0 && i < menu->item_count && i < gFrontend.button_count; i++) {
            if (menu->items[i].pulse_group == pulse_group) {
                FRONTEND_SetButtonOpacity(&gFrontend.buttons[i], opacity);
            }
        }
    }
    uint32_t t = PDGetMilliseconds() % kFrontend_pulse_period;
    // Folds the time into a triangle wave. With a period of 1000, times 250, 500 and 750 give
    // pulses of 0.5, 1.0 and 0.5.
    if (t >= kFrontend_pulse_period / 2) {
        t = kFrontend_pulse_period - t;
    }
    gFrontend.pulse = static_cast<float>(t) / (static_cast<float>(kFrontend_pulse_period) / 2.0f);
    ServiceGameWhileLoading();
    for (int i = 0; i < menu->item_count; i++) {
        // Clears only bit 0, the bit set above, and keeps the others. The next call marks the
        // items afresh from the selection at that time.
        menu->items[i].highlighted &= ~1;
    }
}
