// The car icons: CARICONS.PIX holds one icon per car, stacked vertically;
// they are cut into 64 x 64 textures and drawn as quads with the 2D camera.
#ifndef GAME_CAR_ICONS_H
#define GAME_CAR_ICONS_H

struct br_actor;
struct br_material;
struct br_model;
struct br_pixelmap;
struct tCar_spec;

// Cuts the car-icon table from the loaded status picture (called from the
// font set-up).
void MakeCarIconMaterials();

enum { kCar_icon_capacity = 64, kCar_icon_texture_size = 64 };

struct tCar_icon {
    br_model* model;  // "CAR ICONS": the icon's place on its texture
    int texture;      // index into gCar_icon_textures
};
extern tCar_icon gCar_icons[kCar_icon_capacity];
extern int gCar_icon_count;
extern br_pixelmap* gCar_icon_textures[kCar_icon_capacity];
extern int gCar_icon_texture_count;
extern br_material* gCar_icon_material;
extern br_actor* gCar_icon_actor;
extern br_actor* gCar_icon_root;

// The icon height of the current screen layout.
int CarIconHeight();
// Cuts icons of the given height from a picture of stacked icons (a
// picture shorter than its rows gives only the rows it holds); forgets any
// table made before. A texture that cannot be made is fatal error 183.
void MakeCarIconTable(const br_pixelmap* icons, int icon_height);
// Draws icon row with its top left at screen (x, y) of the back screen; a
// row without an icon draws nothing.
void DrawCarIcon(int row, int x, int y);
// The icon row of a car: its driver's entry in the opponent list; -1 none.
int CarIconRow(const tCar_spec* car);
// Frees the table, its textures, material and actors.
void DisposeCarIcons();
// Renders a root of quads with the 2D camera into the back screen, screen
// coordinates counting from its top left whatever origin the 3D view set.
void Render2dQuads(br_actor* root);

#endif
