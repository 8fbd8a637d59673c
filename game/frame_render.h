// Frame rendering: the render targets, the screen shake, the screen
// cameras, the mirror, the world pass with its depth-bias levels, the
// head-up actor pass and the visibility test.
#ifndef GAME_FRAME_RENDER_H
#define GAME_FRAME_RENDER_H

#include <cstdint>

#include "kit/actor.h"
#include "kit/maths.h"
#include "kit/pixelmap.h"
#include "platform/shared_records.h"
#include "race/race_view.h"

enum { kScreen_shake_count = 5, kShake_cosine_count = 65, kScreen_camera_map_size = 64, kHUD_actor_capacity = 128 };

struct tScreen_shake {
    float x_amplitude;
    float y_amplitude;
    float ms_per_radian;
    uint32_t start_time;  // game clock; 0 = free
};

// Detaches every temporary actor that has a parent and empties the list;
// returns the former count.
int RemoveTemporaryActors();

// ---- render targets
extern br_pixelmap* gScreen_camera_pixelmap;
extern int gRender_view_left;
extern int gRender_view_top;

// ---- shake and view offset
extern tScreen_shake gScreen_shakes[kScreen_shake_count];
extern float gShake_cosines[kShake_cosine_count];
extern int gView_offset_x;
extern int gView_offset_y;

// ---- mirror and extra views
extern int gRendering_mirror;
// The view flags the frame reads: the cockpit and mirror settings (the
// mirror's on at game start; the cockpit flag of this frame is the race view's).
extern int gCockpit_setting;
extern int gMirror_setting;

// ---- head-up actors
extern br_actor* gHUD_actors[kHUD_actor_capacity];
extern int gHUD_actor_count;
extern int gPoly_text_immediate;

extern br_actor* gPick_camera;

// Draws and presents one frame of the race view.
void RenderFrame();
// The world from one camera (second 0 the main view with its screen
// cameras first, 1 the mirror).
void RenderCameraView(int second, br_matrix34* camera_to_world, br_actor* camera, br_pixelmap* colour,
                      br_pixelmap* depth);
// One depth-buffered pass of the world.
void RenderWorldPass(br_matrix34* camera_to_world, br_actor* camera, br_pixelmap* colour, br_pixelmap* depth,
                     int shadows, int effects);
void RenderHUDActors();
// Appends to the head-up actors; a 129th in a frame is a kit failure.
void StoreHUDActor(br_actor* actor);
void ClearScreenCameraList();
// Appends a screen camera; 0 (nothing stored) when six are already listed
// or the material's map is not a map of at most 64 x 64.
int AddScreenCamera(br_actor* camera, br_material* material);

// Opens the screens, the render screen at (x, y, width, height) (0 = the
// back screen's size), the depth buffer, the renderer and the scratch map.
void SetUpRenderBuffers(int x, int y, int width, int height);
void ApplyRenderScreenSize();
void IncreaseScreenSize();
void DecreaseScreenSize();
void InitGraphicsFrameTables();
void ResetScreenShake();
// Starts a shake impulse; returns its start time.
uint32_t AddScreenShake(double x_amplitude, double y_amplitude, double ms_per_radian);
void SetViewOffset(int x, int y);
void ClearViewOffset();
// Sums the shake table into the view offsets at now (freeing old entries).
void ComputeScreenShake(uint32_t now);
void CreatePickCamera();

// Tests: frees the render buffers and forgets the frame's lists.
void ResetFrameRenderForTests();

#endif
