// Placeholders for platform functions not built yet.
#include "pending/platform_calls.h"
#include "platform/palettes.h"
#include "platform/pixelmap_loading.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/storage.h"
#include "platform/win32_main.h"

// The screen-mode table of the 2D drawing; the game runs in mode 1.
tGraphics_mode gGraphics_modes[kGraphics_mode_count] = {{320, 200}, {640, 480}};
int gGraphics_mode_index = 1;

// The game always runs in the 640 x 480 mode.
const char* CurrentGraphicsModeTag() { return "64X48X8"; }
void EnableAllLights() {}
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
