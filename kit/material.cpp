// Materials.
#include "kit/material.h"

#include "kit/kit_memory.h"
#include "kit/registry.h"

namespace {

void SetDefaults(br_material* m) {
    m->colour = BR_COLOUR_RGB(255, 255, 255);
    m->opacity = 255;
    m->ka = 0.0f;
    m->kd = 0.75f;
    m->ks = 0.0f;
    m->power = 20.0f;
    m->flags = BR_MATF_LIGHT;
    BrMatrix23Identity(&m->map_transform);
    m->index_base = 0;
    m->index_range = 0;
}

// Shared instance handed out by BrMaterialDefault. It has static storage, so it must not reach
// BrResFree.
br_material gDefault_material;
bool gDefault_ready;

}  // namespace

br_material* BrMaterialAllocate(const char* name) {
    br_material* m = static_cast<br_material*>(BrResAllocate(nullptr, sizeof(br_material), BR_MEMORY_MATERIAL));
    if (!m) return nullptr;
    SetDefaults(m);
    // The copy is made with the material as its parent, and a null name leaves identifier unset
    // here.
    if (name) m->identifier = BrResStrDup(m, name);
    return m;
}

void BrMaterialFree(br_material* material) {
    // Null and the shared default are ignored. For others, BrMaterialRemove must run while the
    // pointer is still valid, before BrResFree.
    if (!material || material == &gDefault_material) return;
    BrMaterialRemove(material);
    BrResFree(material);
}

void BrMaterialUpdate(br_material* material, br_uint16 flags) {
    if (!material) return;
    material->update_stamp++;
    material->update_flags = flags;
}

br_uint32 BrMaterialOpacity(const br_material* material) {
    if (!material) return 255;
    if (material->extra_prim) {
        // The list is read until its end pair, at most a few dozen entries.
        for (int i = 0; i < 64 && material->extra_prim[i].t != BRT_NONE; i++)
            if (material->extra_prim[i].t == BRT_OPACITY_X) {
                // The whole part of the 16.16 value: 0x00800000 gives 128, while 0x01000000 gives
                // 256 and is clamped to 255. The first opacity pair found wins over the opacity
                // byte.
                br_uint32 v = material->extra_prim[i].v >> 16;
                return v > 255 ? 255 : v;
            }
    }
    return material->opacity;
}

br_material* BrMaterialDefault(void) {
    // Filled on first use. Later calls keep whatever changes callers have made to it.
    if (!gDefault_ready) {
        SetDefaults(&gDefault_material);
        gDefault_material.identifier = const_cast<char*>("default");
        gDefault_ready = true;
    }
    return &gDefault_material;
}
