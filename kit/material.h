// Materials: how the faces of models are drawn.
#ifndef KIT_MATERIAL_H
#define KIT_MATERIAL_H

#include "kit/maths.h"
#include "kit/pixelmap.h"

// Material flags (the values stored in datafiles).
enum {
    BR_MATF_LIGHT = 0x00000001,   // lit by the enabled lights
    BR_MATF_PRELIT = 0x00000002,  // vertex colours give the lighting
    BR_MATF_SMOOTH = 0x00000004,  // smooth (per-vertex) shading
    BR_MATF_ENVIRONMENT_I = 0x00000008,
    BR_MATF_ENVIRONMENT_L = 0x00000010,
    BR_MATF_PERSPECTIVE = 0x00000020,  // perspective-correct mapping
    BR_MATF_I_FROM_U = 0x00000080,
    BR_MATF_I_FROM_V = 0x00000100,
    BR_MATF_U_FROM_I = 0x00000200,
    BR_MATF_V_FROM_I = 0x00000400,
    BR_MATF_ALWAYS_VISIBLE = 0x00000800,  // never culled as back-facing
    BR_MATF_TWO_SIDED = 0x00001000,       // both sides drawn and lit
    BR_MATF_COLOUR_KEY = 0x00002000,      // texel 0 is transparent
    BR_MATF_DECAL = BR_MATF_COLOUR_KEY,
    BR_MATF_FORCE_FRONT = 0x00004000,  // drawn in front of everything
    BR_MATF_DITHER = 0x00008000,
    BR_MATF_MAP_ANTIALIASING = 0x00010000,
    BR_MATF_MAP_INTERPOLATION = 0x00020000,  // bilinear filtering
    BR_MATF_MIP_INTERPOLATION = 0x00040000,
    BR_MATF_FOG = 0x00080000,  // fog from fog_min to fog_max towards fog_colour
    BR_MATF_SUBDIVIDE = 0x00100000,
    BR_MATF_QUAD_MAPPING = 0x00200000,
    BR_MATF_CUSTOM = 0x00400000,  // the custom hook is called while drawing
};

// Update kinds for BrMaterialUpdate (any combination; BR_MATU_ALL for everything).
enum {
    BR_MATU_MAP_TRANSFORM = 0x0001,
    BR_MATU_RENDERING = 0x0002,
    BR_MATU_LIGHTING = 0x0004,
    BR_MATU_COLOURMAP = 0x0008,
    BR_MATU_ALL = 0x7FFF,
};

struct br_material;
struct br_render_context;  // the renderer's per-draw state

// Called by the renderer for a material with BR_MATF_CUSTOM before faces
// of it are drawn.
typedef void br_material_custom_cbfn(br_material* material, br_render_context* context);

struct br_material {
    char* identifier;
    br_colour colour;      // 0x00RRGGBB
    br_uint8 opacity;      // 255 = opaque
    br_scalar ka, kd, ks;  // ambient, diffuse, specular
    br_scalar power;       // specular power
    br_uint32 flags;
    br_matrix23 map_transform;  // texture coordinates are carried through it
    br_uint16 mode;
    br_uint8 index_base;      // first palette index of the shading ramp
    br_uint8 index_range;     // its length - 1
    br_pixelmap* colour_map;  // texture
    br_pixelmap* screendoor;
    br_pixelmap* index_shade;    // shade table (8-bit)
    br_pixelmap* index_blend;    // blend table (8-bit)
    br_pixelmap* index_fog;      // fog table (8-bit)
    br_scalar fog_min, fog_max;  // view distances where fog starts and is whole
    br_colour fog_colour;
    br_int32 subdivide_tolerance;
    br_token_value* extra_prim;  // primitive tokens (opacity, blending), ended by BRT_NONE; may be null
    br_material_custom_cbfn* custom;
    void* custom_data;
    void* user;              // the application's word
    void* render_data;       // the renderer's
    br_uint32 update_stamp;  // changed by every BrMaterialUpdate
    br_uint16 update_flags;  // kinds of the last BrMaterialUpdate
};

// A new material with the defaults: white, opaque, ka 0, kd 0.75, ks 0,
// power 20, flags lit, identity map transform, index range 0. The name is
// copied (may be null).
br_material* BrMaterialAllocate(const char* name);
// Frees the material, its name and its resource children (not its maps).
void BrMaterialFree(br_material* material);
// Tells the kit that fields changed (see BR_MATU_*).
void BrMaterialUpdate(br_material* material, br_uint16 flags);
// Opacity from the token list (OPACITY_X) or the opacity byte, 0..255.
br_uint32 BrMaterialOpacity(const br_material* material);
// The material used where none is given.
br_material* BrMaterialDefault(void);

#endif
