// The car-icon table and the drawing of one icon.
#include "game/car_icons.h"

#include <algorithm>
#include <cstdio>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "game/headup_models.h"
#include "game/race_map.h"
#include "kit/kit.h"
#include "kit/render.h"
#include "network/network.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/pd_services.h"
#include "platform/poly_fonts.h"
#include "platform/screen_modes.h"
#include "race/game_progress.h"

// Cuts a picture of car icons, stacked one below another, into cells packed in square textures,
// and draws one of them by its row number. Building the table gives each icon its own model and
// texture number, while a single actor and material are shared and pointed at the wanted icon for
// each draw. CarIconRow turns a car into the row that DrawCarIcon takes. Before the table is built
// a draw does nothing, and building it again first frees the old one.
tCar_icon gCar_icons[kCar_icon_capacity];
int gCar_icon_count = 0;
br_pixelmap* gCar_icon_textures[kCar_icon_capacity];
int gCar_icon_texture_count = 0;
br_material* gCar_icon_material = nullptr;
br_actor* gCar_icon_actor = nullptr;
br_actor* gCar_icon_root = nullptr;

namespace {

enum { kError_cannot_make_texture = 183 };
// By screen layout: 320 x 200, 640 x 480.
const int kIcon_heights[kScreen_layout_count] = {12, 24};

// Adds a texture to the end of gCar_icon_textures. The array cannot overflow, because each texture
// holds at least one icon and the icons are capped at the same capacity.
br_pixelmap* NewIconTexture(const br_pixelmap* icons) {
    br_pixelmap* texture = BrPixelmapAllocate(icons->type, kCar_icon_texture_size, kCar_icon_texture_size, nullptr, 0);
    if (texture == nullptr) {
        FatalError(kError_cannot_make_texture, "Car Icons");
    }
    char name[32];
    std::snprintf(name, sizeof(name), "Car Icons %d", gCar_icon_texture_count);
    // The name is built in a local buffer, so the texture needs its own copy; allocated under the
    // texture, it is freed along with it.
    texture->identifier = BrResStrDup(texture, name);
    BrPixelmapFill(texture, 0);
    BrMapAdd(texture);
    gCar_icon_textures[gCar_icon_texture_count++] = texture;
    return texture;
}

br_model* NewIconModel(int width, int height, int u, int v) {
    br_model* model = CreateStringModel(width, height, u, v, "Car Icons");
    model->identifier = BrResStrDup(model, "CAR ICONS");
    model->flags &= static_cast<br_uint16>(~0x82u);
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

// Needs at least one texture in place, as the material starts out with the first.
void MakeIconDrawing() {
    gCar_icon_material = BrMaterialAllocate("Car Icon Material");
    gCar_icon_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    gCar_icon_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    if (gCar_icon_material == nullptr || gCar_icon_actor == nullptr || gCar_icon_root == nullptr) {
        FatalError(kError_cannot_make_texture, "Car Icons");
    }
    gCar_icon_material->flags = 0x2806;
    gCar_icon_material->colour_map = gCar_icon_textures[0];
    BrMaterialAdd(gCar_icon_material);
    BrMaterialUpdate(gCar_icon_material, BR_MATU_ALL);
    gCar_icon_actor->identifier = BrResStrDup(gCar_icon_actor, "Car Icon Actor");
    gCar_icon_actor->material = gCar_icon_material;
    gCar_icon_root->identifier = BrResStrDup(gCar_icon_root, "Car Icon Root");
}

}  // namespace

int CarIconHeight() {
    // An unknown layout falls back to index 1, a height of 24.
    int index = gScreen_layout_index >= 0 && gScreen_layout_index < kScreen_layout_count ? gScreen_layout_index : 1;
    return kIcon_heights[index];
}

void MakeCarIconMaterials() { MakeCarIconTable(StatusPicture(eStatus_car_icons), CarIconHeight()); }

void MakeCarIconTable(const br_pixelmap* icons, int icon_height) {
    DisposeCarIcons();
    if (icons == nullptr || icon_height <= 0) {
        return;
    }
    // An icon larger than a texture keeps its top left part.
    int width = std::min<int>(icons->width, kCar_icon_texture_size);
    int height = std::min(icon_height, static_cast<int>(kCar_icon_texture_size));
    // Whole icons only: a picture 100 high with icons of 24 gives 4 rows, and the last 4 lines are
    // ignored.
    int count = std::min(icons->height / icon_height, static_cast<int>(kCar_icon_capacity));
    if (width <= 0 || count <= 0) {
        return;
    }
    // Width and height are already capped at the texture size, so both quotients are at least 1
    // and the modulo below never divides by zero.
    int per_row = kCar_icon_texture_size / width;
    int per_texture = per_row * (kCar_icon_texture_size / height);
    br_pixelmap* texture = nullptr;
    for (int k = 0; k < count; k++) {
        int slot = k % per_texture;
        if (slot == 0) {
            texture = NewIconTexture(icons);
        }
        // If the texture were 64 wide and the icons 20 x 24, there would be 3 per row and 6 per
        // texture: icon 4 would go to u 20, v 24, and icon 7 to slot 1 of the second texture.
        int u = (slot % per_row) * width, v = (slot / per_row) * height;
        // Pixelmap coordinates count from the origin, so subtracting it reaches the picture's true
        // top left. The source steps by the full icon_height even when the copied height is
        // capped.
        BrPixelmapRectangleCopy(texture, u, v, icons, -icons->origin_x, icon_height * k - icons->origin_y, width,
                                height);
        BrMapUpdate(texture, BR_MAPU_ALL);
        gCar_icons[k] = {NewIconModel(width, height, u, v), gCar_icon_texture_count - 1};
        gCar_icon_count = k + 1;
    }
    MakeIconDrawing();
}

void DrawCarIcon(int row, int x, int y) {
    if (row < 0 || row >= gCar_icon_count || gCar_icon_actor == nullptr || gCar_icon_root == nullptr) {
        return;
    }
    const tCar_icon& icon = gCar_icons[row];
    // The material is shared, so the texture of the previous icon must be replaced and the change
    // passed on before rendering.
    gCar_icon_material->colour_map = gCar_icon_textures[icon.texture];
    BrMaterialUpdate(gCar_icon_material, BR_MATU_COLOURMAP);
    gCar_icon_actor->model = icon.model;
    gCar_icon_actor->t.type = BR_TRANSFORM_MATRIX34;
    // Screen y grows downwards and the scene's y upwards, hence the sign: x 10, y 20 becomes 10,
    // -20.
    BrMatrix34Translate(&gCar_icon_actor->t.t.mat, static_cast<float>(x), static_cast<float>(-y), 0.0f);
    BrActorAdd(gCar_icon_root, gCar_icon_actor);
    Render2dQuads(gCar_icon_root);
    // The actor is under the root just for the render, so the next draw can add it again and
    // DisposeCarIcons can free the two separately.
    BrActorRemove(gCar_icon_actor);
}

// Opponents are looked up first, then network players, and the player's own car falls back to the
// chosen one. An unmatched car gives -1, which DrawCarIcon ignores.
int CarIconRow(const tCar_spec* car) {
    if (car == nullptr) {
        return -1;
    }
    if (const tOpponent_spec* opponent = GetOpponentSpecOfCar(car)) {
        return opponent->index;
    }
    for (int i = 0; i < gNet_player_count && i < kNet_player_capacity; i++) {
        if (gNet_players[i].car == car) {
            return gNet_players[i].car_index;
        }
    }
    return car == gSelf_car_spec ? gProgress.chosen_car : -1;
}

void DisposeCarIcons() {
    // Each free also takes the thing out of the kit's registry.
    BrActorFree(gCar_icon_actor);
    BrActorFree(gCar_icon_root);
    BrMaterialFree(gCar_icon_material);
    gCar_icon_actor = gCar_icon_root = nullptr;
    gCar_icon_material = nullptr;
    // Models and textures go after the actor and material that point to them. The counts tell how
    // many exist, so a second call finds none left to free.
    for (int k = 0; k < gCar_icon_count; k++) {
        BrModelFree(gCar_icons[k].model);
        gCar_icons[k] = {};
    }
    gCar_icon_count = 0;
    for (int t = 0; t < gCar_icon_texture_count; t++) {
        BrPixelmapFree(gCar_icon_textures[t]);
        gCar_icon_textures[t] = nullptr;
    }
    gCar_icon_texture_count = 0;
}

void Render2dQuads(br_actor* root) {
    if (root == nullptr || g2d_camera == nullptr || gBack_screen == nullptr) {
        return;
    }
    br_pixelmap* screen = gBack_screen;
    br_int16 ox = screen->origin_x, oy = screen->origin_y;
    // Rendering is placed relative to the screen's origin, so it is zeroed to make positions count
    // from the top left corner, then put back for the other drawing that shares the back screen.
    screen->origin_x = screen->origin_y = 0;
    BrSceneRender(root, g2d_camera, screen, gDepth_buffer);
    screen->origin_x = ox;
    screen->origin_y = oy;
}
