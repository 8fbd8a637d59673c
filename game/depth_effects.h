// Depth effects (darkness, fog, coloured fog), the sky band and the view
// distance of the cameras.
#ifndef GAME_DEPTH_EFFECTS_H
#define GAME_DEPTH_EFFECTS_H

#include "kit/actor.h"
#include "kit/material.h"
#include "kit/pixelmap.h"
#include "race/race_state.h"

enum {
    kDepth_effect_none = -1,
    kDepth_effect_darkness = 0,
    kDepth_effect_fog = 1,
    kDepth_effect_coloured_fog = 2,
    kSky_column_count = 22,
    kSky_vertex_count = 88,
    kSky_face_count = 126,
    kMaterial_fog_flag = 0x80000,
    kSky_material_flag = 0x20000
};

struct tDepth_effect {
    int mode;
    int start;
    int end;
    int red;
    int green;
    int blue;
    br_pixelmap* sky_picture;
};
// The one shown, the track's own, and the one parked while depth cueing is off.
extern tDepth_effect gDepth_effect;
extern tDepth_effect gTrack_depth_effect;
extern tDepth_effect gParked_depth_effect;
// The sky picture parked while the sky texture is off.
extern br_pixelmap* gParked_sky_picture;
// DEPTHCUE.TAB, FOG.TAB, ACIDFOG.TAB, BLUEGIT.TAB and their shade-bit counts.
extern int gDepth_shade_bits[kDepth_shade_table_count];
extern br_material* gSky_material;
extern br_model* gSky_model;
extern br_actor* gSky_actor;
extern int gHardware_3D;

// Start-up: the shade tables, "HORIZON.MAT", the sky model and actor.
void InitDepthEffects();
// The sky band's model and its hidden actor under the root, in gSky_material.
void CreateSkyActor();
// The track's depth effect (mode -1 makes start and end 3).
void SetDepthEffect(int mode, br_pixelmap* sky_picture, int start, int end, int red, int green, int blue);
void ApplyDepthEffectToMaterial(br_material* material);
// Applies the current effect to every material of the world.
void ApplyDepthEffectToWorld();
// Every car of the race's grid, at each of its detail levels (the car is
// left at level 0).
void ApplyDepthEffectToCars();
// The materials the smashables brought (the smash material list).
void ApplyDepthEffectToEffectMaterials();
void RestoreDepthEffectSettings();
void ApplyYonToCameras();
int GetSkyTextureOn();
void SetSkyTextureOn(int on);
int GetDepthCueingOn();
void SetDepthCueingOn(int on);
// The option toggles' exchanges with the parked sky picture and effect.
void SwapSkyPicture();
void SwapDepthEffect();
// The edit keys: the sky texture and depth cueing put away or back, the far
// distance 5 nearer (not below 5) or further, each named on the head-up
// display.
void ToggleSkyTexture();
void ToggleDepthCueing();
void LowerYon();
void RaiseYon();
// Race set-up with the option off: the new track's sky picture or depth
// effect parked, none shown.
void ParkSkyPictureForRace();
void ParkDepthEffectForRace();
// Before the track is disposed of: its sky picture, shown, the track's own or
// parked, is let go and the sky material shows none.
void DropTrackSky();
// The number of the highest set bit of a height (0 for 0).
int ShadeBitCount(int height);
// Rebuilds the sky band for a camera: field of view, aspect, far distance.
void BuildSkyModel(br_angle field_of_view, float aspect, float yon);
void UpdateSkyModel();
void RefreshSkyMaterial();
void SetSkyColour(br_colour colour);
// The sky band drawn around the camera into the current scene.
void DrawSky(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, const br_matrix34* camera_to_world);
// The per-view step of the world pass (tinted polygons and the volume shake).
void DepthEffectsViewStep(br_actor* camera, br_matrix34* camera_to_world);
// The mirror camera's far distance noted at its last render (the sky-model hook).
void NoteMirrorYon(br_actor* camera);

// Tests: forgets the sky and the tables.
void ResetDepthEffectsForTests();

#endif
