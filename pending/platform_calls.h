// Platform functions and records that the game flow calls before their
// modules are built. The placeholders are in pending/platform.cpp.
#ifndef PENDING_PLATFORM_CALLS_H
#define PENDING_PLATFORM_CALLS_H

#include <cstdint>

#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/palettes.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/storage.h"

struct br_actor;
struct br_pixelmap;

// ---- 2D drawing and screen modes
enum { kDefault_graphics_mode = 1 };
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
