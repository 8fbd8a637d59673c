// The Graphics menu's groups: which item of which group stands for which
// setting, read from the settings and applied back to them.
#include "frontend/graphics_options.h"

#include "ai/drones.h"
#include "game/depth_effects.h"
#include "game/options.h"
#include "sound/sound.h"
#include "world/shadows.h"

namespace {

// Translates between the marked item of each Graphics radio group and the setting behind it, with
// a position counted from 0 as the middle step. Showing goes from setting to position to item, and
// applying goes back the same way. Groups are numbered from 1 while the tables are indexed from 0.
// The two switches must stay matched, or accepting an untouched menu would change settings.
enum { kGroup_count = 14 };

// Items of each group; group g's values come from kValues[g] in item order.
const int kFirst_items[kGroup_count] = {3, 8, 13, 18, 22, 26, 30, 33, 36, 39, 42, 45, 48, 51};
const int kItem_counts[kGroup_count] = {4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2};
const int kYon_values[4] = {35, 30, 25, 20};
const float kYon_factors[4] = {1.0f, 0.5f, 0.25f, 0.125f};
const int kShadow_levels[3] = {3, 1, 0};
const int kSound_detail_levels[3] = {2, 1, 0};

// The on/off settings of groups 7 to 14, in group order (group 9, the
// drones, through their option calls).
int* const kSwitches[kGroup_count - 6] = {&gSky_texture_on,   &gDepth_cueing_on, nullptr,         &gAnimals_on,
                                          &gFlame_thrower_on, &gMines_on,        &gAmbient_sound, &gAuto_load};

// The position (0..) of a setting's item within its group; -1 for none.
int ItemPosition(int group) {
    switch (group) {
    case 1: return gCar_simplification_level >= 0 && gCar_simplification_level <= 3 ? gCar_simplification_level : -1;
    case 2: {
        // A yon of 25 gives (35 - 25) * 0.2 = 2, the index of 25 in kYon_values; 20 gives 3, the
        // last item.
        int n = static_cast<int>((35.0f - GetYon()) * 0.2f);
        return n >= 0 && n <= 2 ? n : 3;
    }
    case 3: {
        float factor = GetYonFactor();
        // Thresholds instead of equality let a factor between two table entries still mark an
        // item: 0.6 marks position 1.
        return factor >= 1.0f ? 0 : factor >= 0.5f ? 1 : factor >= 0.25f ? 2 : 3;
    }
    case 4: return gShadow_level == 0 ? 2 : gShadow_level == 1 ? 1 : 0;
    // Levels run opposite to items, so level 2 is position 0; a level out of range gives -1 and
    // leaves the group unmarked.
    case 5: return gSound_detail_level >= 0 && gSound_detail_level <= 2 ? 2 - gSound_detail_level : -1;
    case 6: return gGore_level >= 0 && gGore_level <= 2 ? gGore_level : -1;
    case 9: return GetDronesOn() ? 0 : 1;
    // Group 9 needs its own case above because its entry here is null; group 10 reads
    // kSwitches[3].
    default: return *kSwitches[group - 7] ? 0 : 1;
    }
}

// The position must already be checked against kItem_counts, since it indexes the value tables
// untested.
void ApplyPosition(int group, int position) {
    switch (group) {
    case 1: SetCarSimplificationLevel(position); break;
    case 2: SetYon(static_cast<float>(kYon_values[position])); break;
    case 3: SetYonFactor(kYon_factors[position]); break;
    case 4: SetShadowLevel(kShadow_levels[position]); break;
    case 5: SetSoundDetailLevel(kSound_detail_levels[position]); break;
    case 6: gGore_level = position; break;
    case 7: SetSkyTextureOn(position == 0); break;
    case 8: SetDepthCueingOn(position == 0); break;
    case 9: SetDronesOn(position == 0); break;
    default: *kSwitches[group - 7] = position == 0; break;
    }
}

}  // namespace

int GetSelectedGroupItem(const tFrontend_menu* menu, int group) {
    if (group < 1 || group > menu->group_count) {
        return -1;
    }
    const tFrontend_group& g = menu->groups[group - 1];
    for (int i = g.first_item; i <= g.last_item && i < menu->item_count; i++) {
        if (menu->items[i].on) {
            return i;
        }
    }
    return -1;
}

void SelectGroupItem(tFrontend_menu* menu, int group, int item) {
    if (group < 1 || group > menu->group_count) {
        return;
    }
    const tFrontend_group& g = menu->groups[group - 1];
    for (int i = g.first_item; i <= g.last_item && i < menu->item_count; i++) {
        // An item of -1 matches no index and so clears the whole group.
        menu->items[i].on = i == item;
    }
}

void ShowGraphicsOptions(tFrontend_menu* menu) {
    for (int group = 1; group <= kGroup_count; group++) {
        int position = ItemPosition(group);
        SelectGroupItem(menu, group, position >= 0 ? kFirst_items[group - 1] + position : -1);
    }
}

void ApplyGraphicsOptions(tFrontend_menu* menu) {
    for (int group = 1; group <= kGroup_count; group++) {
        // With item 10 marked, group 2 gives 10 - 8 = 2 and sets yon 25; unmarked, it gives -1 - 8
        // = -9 and is skipped.
        int position = GetSelectedGroupItem(menu, group) - kFirst_items[group - 1];
        if (position >= 0 && position < kItem_counts[group - 1]) {
            ApplyPosition(group, position);
        }
    }
    SaveOptions();
}
