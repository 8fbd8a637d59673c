// The kit's renderer: actor trees drawn through a camera actor into a
// 16-bit colour pixelmap (RGB 565 or 555) with a 16-bit depth pixelmap.
//
// A frame is one or more scenes: BrSceneBegin (world root, camera, colour,
// depth), any number of BrSceneRenderTree calls, BrSceneEnd. The enabled
// lights and clip planes are taken when the scene begins; the depth bias
// when a tree is handed over. Primitives are drawn as the tree is walked,
// or, with drawing threads, queued and drawn in bands of rows on those
// threads and the caller's (the same pixels) before the scene ends and
// before anything else can see or change what they read or write: a kit
// call on a pixelmap's pixels, a model's update, a kit block freed, a hook
// into the caller.
//
// Depth: the buffer holds 0xFFFF (all ones) where nothing was drawn and a
// nearer surface has a smaller value. A vertex's depth is
// 32768 - 32767 z/w (1 at the hither plane, 65535 at yon) plus gDepth_bias.
// A pixel is written when its depth is less than the stored one.
//
// Materials: lit (enabled lights; the ambient term is ka times the enabled
// ambient lights, or times white when there are none), prelit (vertex
// colours, which take precedence over lighting), smooth (per vertex) or
// flat (per face), two-sided / always visible (no back-face culling),
// force front (drawn over everything, no depth test), fog (from fog_min to
// fog_max of view depth towards fog_colour), opacity (the OPACITY_X token
// or the opacity byte; 255 and up is opaque), colour map through the map
// transform (texel 0 is always transparent), perspective-correct and
// bilinear mapping when flagged, and for 8-bit colour maps the palette and
// the index shade table.
#ifndef KIT_RENDER_H
#define KIT_RENDER_H

#include "kit/actor.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"

// ---------------------------------------------------------------- depth bias
// The bias now in effect, in depth-buffer units, and the table of levels.
extern br_scalar gDepth_bias;
extern const br_scalar gDepth_bias_levels[7];
// Level 0..6 selects an entry of the table; any other value sets 0.
void SetDepthBiasLevel(br_uint32 level);

// ---------------------------------------------------------------- darkening
// The share of their colour the following draws keep (1, the default:
// drawn as they are; clamped to 0..1), taken as each model is drawn; no
// material changes. A darkened unlit material is drawn shaded.
void BrRenderDarkenSet(br_scalar keep);
br_scalar BrRenderDarkenGet(void);

// ---------------------------------------------------------------- renderer
// Starts the depth-buffered renderer for a colour and a depth pixel type
// with the caller's work area (kept by the caller; may be null). Only 16-bit
// colour types (RGB 565, RGB 555) and 16-bit depth are supported.
br_error BrRendererBegin(br_uint8 colour_type, br_uint8 depth_type, void* work_area, br_size_t work_size);
void BrRendererEnd(void);
br_boolean BrRendererRunning(void);

// Scenes. colour must be a 16-bit pixelmap (sub-pixelmaps included); depth a
// 16-bit depth pixelmap or null (then nothing is depth tested). The depth of
// colour pixel (x, y) is taken at the same place of the parent screen
// (colour base + (x, y)) when the depth pixelmap covers it there, else at
// (x, y). The camera actor must carry a br_camera. Returns BRE_OK or
// BRE_BAD_ARGUMENT (then the trees handed over draw nothing).
br_error BrSceneBegin(br_actor* world, br_actor* camera, br_pixelmap* colour, br_pixelmap* depth);
// Fills with value the depths a scene drawing into colour would take (as
// BrSceneBegin places them); nothing when it would take none.
void BrSceneDepthFill(br_pixelmap* colour, br_pixelmap* depth, br_uint32 value);
// Draws the tree with its root placed by its path to the world root.
void BrSceneRenderTree(br_actor* tree);
void BrSceneEnd(void);
// Begin, the world itself, end.
void BrSceneRender(br_actor* world, br_actor* camera, br_pixelmap* colour, br_pixelmap* depth);

// While on, the trees handed over draw only into the pixels no depth-tested
// face has reached yet (depth still the cleared 0xFFFF), leaving the depths
// as they are: the same pixels as those trees drawn without depth before
// every opaque, depth-tested face drawn since the clear (a background
// drawn last). Off at every scene's start.
void BrSceneBehind(br_boolean on);

// Draws every queued primitive: for code about to read or write a scene's
// pixels directly (not through the kit) while the scene runs.
void BrRenderFlush(void);
// The drawing threads beside the caller's: 0 draws as the tree is walked; a
// negative count takes the default (one fewer than the processors the
// process may run on, at most 15; none on two or fewer). The count in use.
void BrRenderThreadsSet(int count);
int BrRenderThreads(void);

// The number of draws so far (groups of faces, edges, points) that did not
// test and write the depth buffer opaquely: see-through, forced-front or
// behind faces, faces without a depth buffer, lines and points; and custom
// material and model hooks (which may do anything). Draws that
// leave it unchanged can be reordered as BrActorTreeOpaque says.
br_uint32 BrRenderLooseDrawCount(void);
// While on, the first loose draw (a custom hook included) and every draw after
// it draw nothing (still counted): what was drawn is then the opaque draws
// before the first loose one.
void BrRenderStopAtLoose(br_boolean on);

// Whether every face the tree would draw in the current scene is opaque and
// depth-tested: a scene with a depth buffer, no see-through, forced-front
// or custom-drawn material, no custom model hook, faces drawn as faces,
// every model prepared (false outside a scene). Such trees give the same
// pixels in any order, the depth buffer deciding (save pixels of equal
// depth, where the first drawn stays).
br_boolean BrActorTreeOpaque(const br_actor* tree);
// Whether the tree holds a model it would draw (false: a scene of it draws
// nothing).
br_boolean BrActorTreeDraws(const br_actor* tree);

// The renderer's state while a model is drawn, handed to custom hooks.
struct br_render_context {
    br_matrix34 model_to_view;  // the current actor's frame into the camera's
    br_matrix4 view_to_screen;  // view space into homogeneous clip space
    br_actor* actor;
    br_model* model;
    br_material* material;
    br_uint8 style;
    int on_screen;
    void* scene;  // the renderer's own
};

// The default drawing of a model, for a custom hook to call (with the
// arguments it was given). The model's prepared form is read as it is at the
// call, so a hook may prepare it again first.
void BrModelDrawDefault(br_actor* actor, br_model* model, br_material* material, br_render_context* context,
                        br_uint8 style, int on_screen);

// Points of the current actor's frame (of the world root when no model is
// being drawn) projected onto the scene's pixelmap: x and y in pixels from
// its origin, depth = -32767 z / w + gDepth_bias. Return the number of
// points projected (0 outside a scene).
br_uint32 BrProjectPointsXY(const br_vector3* points, br_vector2* out, br_uint32 count);
br_uint32 BrProjectPointsXYZ(const br_vector3* points, br_vector3* out, br_uint32 count);

// ---------------------------------------------------------------- palette
// The palette 8-bit colour maps without a palette of their own are drawn
// with (null: a grey ramp). Kept by the caller; read at every scene.
void BrRenderPaletteSet(br_pixelmap* palette);
br_pixelmap* BrRenderPaletteGet(void);

#endif
