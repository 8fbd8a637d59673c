// Placeholders for platform functions not built yet.
#include "pending/platform_calls.h"
#include "platform/win32_main.h"

// The back screen is never locked before the screens exist.
int PDUnlockBackScreen() { return 0; }

void CreateStorageSpace(uint32_t flags, tStorage_space* space, int pixelmap_capacity, int shade_table_capacity,
                        int material_capacity, int model_capacity, int sound_capacity) {
    *space = tStorage_space{};
    space->flags = flags;
    space->pixelmaps_capacity = pixelmap_capacity;
    space->shade_tables_capacity = shade_table_capacity;
    space->materials_capacity = material_capacity;
    space->models_capacity = model_capacity;
    space->sounds_capacity = sound_capacity;
}
void EmptyStorageSpace(tStorage_space*) {}
void FreeStorageSpaceArrays(tStorage_space*) {}
void RemoveStoredMaterials(tStorage_space*, int, int) {}
void LoadInRegistries() {}
br_actor* gLights[1];
int gLight_count = 0;

br_pixelmap* gRender_palette = nullptr;
int gPalette_changed = 0;
void FindStandardColours(br_pixelmap*) {}
void Convert16BitPixelmapTo15Bit(void*, int, br_pixelmap*) {}
int PDLockBackScreen() { return 0; }

void PollKeys() {}
void ResetKeyStamps() {}
uint32_t GameClockMs() { return 0; }

int gGraphics_mode_index = 0;
int gScreen_layout_index = 0;
void SelectGraphicsMode() {}
void ClearEntireScreen() {}

br_pixelmap* gFont_texture_pages[kFont_texture_page_capacity];
void InitFontTable() {}
void LoadBRenderFont(const char*) {}
void LoadFont(int) {}
void DisposeFont(int) {}

void LoadFlicTranslations() {}
void InitFlicPalette() {}
void ClearFlicTable() {}
int GetFlicTextOverlayCount() { return 0; }
void PauseFlicBuffers() {}
void ResumeFlicBuffers() {}
void PlayIntroMovie() {}
void ShowLoadingScreen() {}
int gMouse_pointer_visible = 0;
void ResetMousePointer() {}
void ShowMousePointer() {}
void HideMousePointer() {}
