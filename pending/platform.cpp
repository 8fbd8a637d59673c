// Placeholders for platform functions not built yet.
#include "pending/platform_calls.h"
#include "platform/palettes.h"
#include "platform/pixelmap_loading.h"
#include "platform/shade_tables.h"
#include "platform/storage.h"
#include "platform/win32_main.h"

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
