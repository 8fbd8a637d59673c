// Platform functions and records that the game flow calls before their
// modules are built. The placeholders are in pending/platform.cpp.
#ifndef PENDING_PLATFORM_CALLS_H
#define PENDING_PLATFORM_CALLS_H

#include <cstdint>

struct br_actor;
struct br_pixelmap;

// ---- storage spaces
struct tStorage_space {
    uint32_t flags;
    int models_count;
    int materials_count;
    int shade_tables_count;
    int pixelmaps_count;
    int sounds_count;
    int pixelmaps_capacity;
    int shade_tables_capacity;
    int materials_capacity;
    int models_capacity;
    int sounds_capacity;
    void** models;
    void** pixelmaps;
    void** shade_tables;
    void** materials;
    int32_t* sounds;
    void** saved_colour_maps;
};
void CreateStorageSpace(uint32_t flags, tStorage_space* space, int pixelmap_capacity, int shade_table_capacity,
                        int material_capacity, int model_capacity, int sound_capacity);
void EmptyStorageSpace(tStorage_space* space);
void FreeStorageSpaceArrays(tStorage_space* space);
void RemoveStoredMaterials(tStorage_space* space, int start, int end);
void LoadInRegistries();
// The light actors made from the registry's LIGHTS folder.
extern br_actor* gLights[];
extern int gLight_count;

// ---- palettes and pixel conversion
extern br_pixelmap* gRender_palette;
extern int gPalette_changed;
void FindStandardColours(br_pixelmap* palette);
void Convert16BitPixelmapTo15Bit(void* pixels, int wanted_type, br_pixelmap* pixelmap);
int PDLockBackScreen();

// ---- keyboard layer, game clock
void PollKeys();
void ResetKeyStamps();
uint32_t GameClockMs();

// ---- 2D drawing and screen modes
enum { kGraphics_mode_count = 2, kDefault_graphics_mode = 1 };
extern int gGraphics_mode_index;
extern int gScreen_layout_index;
void SelectGraphicsMode();
void ClearEntireScreen();

// ---- fonts
enum { kFont_texture_page_capacity = 1024 };
extern br_pixelmap* gFont_texture_pages[kFont_texture_page_capacity];
void InitFontTable();
void LoadBRenderFont(const char* file_name);
void LoadFont(int kind);
void DisposeFont(int kind);

// ---- flics, cut-scenes, the mouse pointer
void LoadFlicTranslations();
void InitFlicPalette();
void ClearFlicTable();
int GetFlicTextOverlayCount();
void PauseFlicBuffers();
void ResumeFlicBuffers();
void PlayIntroMovie();
void ShowLoadingScreen();
extern int gMouse_pointer_visible;
void ResetMousePointer();
void ShowMousePointer();
void HideMousePointer();

#endif
