// Head-up models, gauges and the overlay actors drawn over the race view:
// the head-up and 2D cameras, the line model, the textured quads and the
// pictures they show.
#ifndef GAME_HEADUP_MODELS_H
#define GAME_HEADUP_MODELS_H

#include <cstdint>

#include "kit/actor.h"

struct tCar_spec;

// The root of the single quads drawn with g2d_camera (null until made).
extern br_actor* gOverlay_root;
extern br_actor* gHUD_root;
extern br_actor* gHUD_camera;
extern br_actor* g2d_camera;
extern br_model* gLine_model;
extern br_actor* gLine_actor;

// The head-up quads by table row.
enum {
    eHUD_dim,
    eHUD_prat,
    eHUD_headup,
    eHUD_headup2,
    eHUD_powerup,
    eHUD_statbar1,
    eHUD_curve,
    eHUD_statbar3,
    eHUD_square,
    eHUD_statbar5,
    eHUD_timer_left,
    eHUD_timer_right,
    eHUD_statbar_right,
    eHUD_map,
    eHUD_test_font,
    eHUD_armour,
    eHUD_power,
    eHUD_offence,
    kHUD_quad_count
};
struct tHUD_quad {
    br_model* model;
    br_material* material;
    br_actor* actor;
};
extern tHUD_quad gHUD_quads[kHUD_quad_count];

enum { kRev_picture_count = 13 };
extern br_pixelmap* gRev_pictures[kRev_picture_count];

// Start-up, in this order.
void CreateHeadupCamera();
void CreateLineModel();
void CreateHeadupModels();
// The head-up pictures (a missing one stays null and is not drawn).
void LoadHeadupImages();

// Per frame, from the frame renderer.
void DrawHeadupBackdrops();
void DrawZorevuHeadup(uint32_t now);
void DrawInstruments(uint32_t now);
void PlaceHeadupActors();
void DrawAPOHeadups();
// The upgrade-bar blocks lit, green and grey for a level and ceiling (of
// 30 blocks).
void UpgradeBarBlocks(int level, int ceiling, int* lit, int* green, int* grey);
// The frame (0 or 1) of a damage unit flashing with period ms.
int ZorevuFlashPhase(uint32_t now, int period);
// The speedometer needle's values as a needle gauge line gives them.
enum { kNeedle_inner, kNeedle_length, kNeedle_start, kNeedle_end, kNeedle_colour };
// The needle's angle in radians (0..2 pi) for a speed on a dial from start to
// end degrees, held at the end above full scale.
float NeedleAngle(float speed, float full_scale, float start, float end);
// The gear strip's frame for a gear (reverse, any negative gear, is frame
// 0), bounded to the strip.
int GearStripFrame(int gear);
// The car's gear strip frame copied onto texture at the strip's place
// (pixels of 0 left out); nothing without a strip.
void DrawGearStrip(const tCar_spec* car, br_pixelmap* texture);
// Forgets the rev texture (tests free their pictures).
void ResetHeadupGaugesForTests();
// The rev picture of the revs (0..12), bounded to the table.
int RevPictureIndex(float revs, float max_revs, int kind);

#endif
