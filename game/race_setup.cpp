// Preparing a new game and setting up one race.
#include "game/race_setup.h"

#include <cstring>
#include <initializer_list>

#include "ai/ai.h"
#include "cars/cars.h"
#include "commands/commands.h"
#include "game/camera.h"
#include "game/depth_effects.h"
#include "game/frame_render.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "game/race_loop.h"
#include "game/race_map.h"
#include "network/network.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/cutscenes.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/flic_player.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/poly_fonts.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/storage.h"
#include "platform/win32_main.h"
#include "race/general_tables.h"
#include "race/opponent_list.h"
#include "race/race_options.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/sparks.h"
#include "world/world.h"

// Resets progress for a new game and brings one race from its record to a state ready to start.
// PrepareNewGame points gRace_info at a record of gRaces and applies the starting credits and
// upgrades; InitRace then clears the state of the last race, loads fonts and track, opens the
// head-up slots and sets the race counters. PrepareNewGame sets just the record pointer in
// gRace_info, so the lap count and start times must also be there before InitRace reads them. Both
// split on GeneralColumn, where columns from 3 up stand for network game types.
int gRace_start_upgrade_level[kUpgrade_category_count];
int gRace_time_left = 0;
int gGeneral_headup_slots[kGeneral_headup_slot_count];
tRace_headup_slots gRace_headup_slots;

namespace {

enum { kHeadup_font = -6, kNet_status_in_menus = 2 };

// Maps the table column back to a network game type: column 8 gives type 5, while columns 0 to 2
// give -1, which the callers here treat as no network game.
int NetworkGameType() { return GeneralColumn() >= 3 ? GeneralColumn() - 3 : -1; }

int NewHeadupSlot(int kind, int font) { return ShowHeadupMessage(kind, 0, 0, font, ""); }

void OpenRaceHeadupSlots() {
    // Slot i shows kind 16 + i, so the 22 slots cover kinds 16 to 37, clear of the lower kinds
    // opened below.
    for (int i = 0; i < kGeneral_headup_slot_count; i++) {
        gGeneral_headup_slots[i] = NewHeadupSlot(kFirst_general_headup_kind + i, kHeadup_font);
    }
    // Every handle starts at -1 because a race opens either the network pair or the single-player
    // six; the other group must not keep handles from an earlier race.
    gRace_headup_slots = tRace_headup_slots{-1, -1, -1, -1, -1, -1, -1, -1};
    if (gNet_mode != 0) {
        gRace_headup_slots.network_1 = NewHeadupSlot(13, kHeadup_font);
        gRace_headup_slots.network_2 = NewHeadupSlot(14, kHeadup_font);
        return;
    }
    gRace_headup_slots.credits = NewHeadupSlot(1, kHeadup_font);
    gRace_headup_slots.pedestrians = NewHeadupSlot(2, kHeadup_font);
    gRace_headup_slots.opponents = NewHeadupSlot(12, kHeadup_font);
    gRace_headup_slots.time = NewHeadupSlot(7, -5);
    gRace_headup_slots.status = NewHeadupSlot(11, -2);
    gRace_headup_slots.checkpoint = NewHeadupSlot(8, kHeadup_font);
}

// Network games read their level straight from the table column of the game type. Otherwise the
// level depends on how far gCurrent_race stands in the list, so gCurrent_race and gRace_count must
// be set before InitRace calls this.
void SetRaceStartUpgradeLevels() {
    int type = NetworkGameType();
    for (int k = 0; k < kUpgrade_category_count; k++) {
        if (type >= 0) {
            gRace_start_upgrade_level[k] = gUpgrade_race_levels[k][3 + type];
        } else {
            gRace_start_upgrade_level[k] = RaceStartUpgradeLevel(
                gUpgrade_ceilings[k][SkillIndex()], gUpgrade_race_levels[k][SkillIndex()], gCurrent_race, gRace_count);
        }
    }
}

// Font kinds of the race.
enum {
    kFont_ORANGHED = 1,
    kFont_BLUEHEAD = 2,
    kFont_GREENHED = 3,
    kFont_MEDIUMHD = 4,
    kFont_TIMER = 5,
    kFont_NEWHITE = 6,
    kFont_NEWRED = 7,
    kFont_NEWBIGGR = 8,
    kFont_OPPOSTAT = 23
};

void LoadRaceFonts() {
    if (GetFlicTextOverlayCount() == 0) {
        LoadFont(kFont_ORANGHED);
        LoadFont(kFont_BLUEHEAD);
    }
    for (int kind :
         {kFont_GREENHED, kFont_MEDIUMHD, kFont_TIMER, kFont_NEWHITE, kFont_NEWRED, kFont_NEWBIGGR, kFont_OPPOSTAT}) {
        LoadFont(kind);
    }
}

}  // namespace

int RaceStartUpgradeLevel(int lo, int hi, int race_index, int race_count) {
    // A list of one race counts as race 0 of 2.
    if (race_count < 2) {
        race_count = 2;
        race_index = 0;
    }
    // Multiplying before the integer division keeps the steps even; dividing first would give 0
    // for every race but the last. With lo 2, hi 8 and 11 races, race 5 gives 3 + 25 / 10 = 5 and
    // race 10 gives 3 + 50 / 10 = 8.
    return lo + 1 + (hi - lo - 1) * race_index / (race_count - 1);
}

// Credits go by skill while upgrades go by the general column, so network game types have upgrade
// columns of their own. In a network game InitRace later replaces these credits with the game's
// own amount.
void ApplySkillLevelStartValues() {
    int column = GeneralColumn();
    gCredits = gStarting_credits[SkillIndex()];
    for (int k = 0; k < kUpgrade_category_count; k++) {
        gPlayer_upgrade_level[k] = gUpgrade_start_values[k][column];
        gPlayer_upgrade_ceiling[k] = gUpgrade_ceilings[k][column];
    }
}

void PrepareNewGame(int race_index) {
    gProgress.races_completed = 0;
    gGame_in_progress = 0;
    gRace_frozen_until = 0;
    gRaces_need_loading = 0;
    gNet_cars_loaded = 0;
    ResetSmashMaterialList();
    DisableSmashMaterialFlush();
    gPrepared_net_mode = gNet_mode;
    NetSetMyStatus(kNet_status_in_menus);
    gCurrent_race = race_index;
    // An index outside the list, or a list not loaded, leaves the record null, and InitRace then
    // loads no track. gCurrent_race keeps the index as given.
    gRace_info.race = gRaces != nullptr && race_index >= 0 && race_index < gRace_count ? &gRaces[race_index] : nullptr;
    for (int i = 0; i < gRace_count && gRaces != nullptr; i++) {
        gRaces[i].play_count = 0;
    }
    for (int i = 0; i < gNumber_of_opponents && gOpponents != nullptr; i++) {
        gOpponents[i].races_taken_part_in = 0;
    }
    ApplySkillLevelStartValues();
    gProgress.chosen_car = 0;
    gProgress.cars_owned_count = 0;
}

void InitRace() {
    gMap_mode = 1;
    ResetSmashMaterialList();
    ClearMapMarkers();
    ClearRaceVariables();
    PRAXReset();
    PRAXRaceStartHook();
    ResetSmashState();
    ResetTextureRestores();
    ResetExplosions();
    ResetScreenShake();
    // Has to stay ahead of OpenRaceHeadupSlots, which stores the handles of the slots the race
    // will write into.
    ResetHeadups();
    ResetOilSpills();
    ResetSkidmarks();
    InitPedProcessCache();
    FindStandardColours(gRender_palette);
    ServiceGameWhileLoading();

    LoadRaceFonts();
    ServiceGameWhileLoading();

    ResetFreeRecoveries();
    gAction_replay_playing = 0;
    SetDefaultHeadupMapSize();
    ApplyRenderScreenSize();
    ServiceGameWhileLoading();

    // The race record's second name token is its track file.
    if (gRace_info.race != nullptr && gRace_info.race->name_tokens[1][0] != 0) {
        // Comes before SetDepthEffect below, which takes its settings from gTrack_spec.
        LoadTrack(gRace_info.race->name_tokens[1], &gTrack_spec, &gRace_info);
    }
    ServiceGameWhileLoading();
    ResetCrushForRace();
    SaveShadowMaterials();
    LoadAIRaceStuff(&gRace_info);
    WakeAllNearPeds();
    ServiceGameWhileLoading();

    OpenRaceHeadupSlots();
    SetRaceStartUpgradeLevels();

    // The track's depth effect; with the options off its sky and effect start parked.
    SetDepthEffect(gTrack_spec.depth_cue_mode, gTrack_spec.sky_texture, gTrack_spec.depth_cue_start,
                   gTrack_spec.depth_cue_end, gTrack_spec.depth_cue_colour[0], gTrack_spec.depth_cue_colour[1],
                   gTrack_spec.depth_cue_colour[2]);
    // Both checks follow SetDepthEffect because they park what it has just set up.
    if (!GetSkyTextureOn()) {
        ParkSkyPictureForRace();
    }
    if (!GetDepthCueingOn()) {
        ParkDepthEffectForRace();
    }

    gCountdown = 7;
    gLap = 1;
    // The record gives a time for each skill level in seconds and the race counts milliseconds: 90
    // becomes 90000.
    gRace_time_left = gRace_info.start_times[SkillIndex()] * 1000;
    int type = NetworkGameType();
    // Network type 5 takes its laps from the game being played, so gNet_current_game must be set
    // by then; other types use the race's own count.
    gTotal_laps = type == 5 ? gNet_current_game->lap_count : gRace_info.lap_count;
    gCheckpoint = 1;
    gCheckpoint_count = gRace_info.checkpoint_count;
    gTimer_frozen = 0;
    gRace_over_time = 0;
    gRace_outcome = -1;
    gGravity_multiplier = gDefault_gravity_multiplier;
    gOpponent_activity_factor = 1.0f;

    SetCarSuspensionGeometry(gSelf_car_spec, 1.0f, 1.0f, 1.0f, 0, 0);
    ResetPowerupsForRace();
    ResetSparks();
    NetInitRaceState();
    // Overrides the skill-based credits from ApplySkillLevelStartValues, which know nothing of the
    // network game's settings.
    if (type >= 0) {
        gCredits = gNet_current_game->starting_credits;
    }
    SetCameraMode(gCamera_type);
    ServiceGameWhileLoading();

    if (gBack_screen != nullptr) {
        PDLockBackScreen();
        PDUnlockBackScreen();
    }
}
