// The Options menu (effects volume, music, the way to Controls, Graphics
// and LoadGame, abandoning the race or the game, quitting) and the
// Graphics menu of detail groups.
#include "frontend/frontend_internal.h"
#include "frontend/graphics_options.h"
#include "frontend/menu_hooks.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/options.h"
#include "network/network.h"
#include "platform/joysticks.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "sound/sound.h"

namespace {

// Item numbers of the Options menu, which have to match its menu file, followed by the slider's
// track length and the music volumes.
enum {
    kOptions_abandon = 0,
    kOptions_leave = 1,
    kOptions_load_game = 4,
    kOptions_volume_frame = 6,
    kOptions_volume_fill = 10,
    kOptions_music_on = 14,
    kOptions_music_off = 15,
    kOptions_music_group = 1,
    kSlider_track = 236,
    kMusic_on_volume = 255,
    kMusic_threshold = 128,
};

// Set only between Options_Create and Options_Destroy; SetMusic tests it before use.
tFrontend_slider* gVolume_slider = nullptr;

void EffectsVolumeChanged(float value) {
    // The slider's 0 to 1 becomes 0 to 255 with the fraction cut off, so one half gives 127.
    gEffects_volume = static_cast<int>(value * 255.0f);
    SetSoundVolumes(0);
    StartSound(gInterface_outlet, kSound_interface_move);
}

int SetMusic(tFrontend_menu* menu, int volume, int item) {
    gMusic_volume = volume;
    if (gVolume_slider != nullptr) {
        // The slider is set again from gEffects_volume, so it shows the volume in force after the
        // music changes.
        gVolume_slider->value = static_cast<float>(gEffects_volume) / 255.0f;
        FRONTEND_ShowSliderValue(menu, gVolume_slider);
    }
    SelectGroupItem(menu, kOptions_music_group, item);
    SetSoundVolumes(1);
    return 0;
}

}  // namespace

int Options_Create(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    FRONTEND_SizeMenuItems(menu);
    // The counts are cleared before the slider is added, so sliders and rows of the menu shown
    // before do not remain.
    gFrontend.slider_count = 0;
    gFrontend.value_row_count = 0;
    gVolume_slider = FRONTEND_AddSlider(kOptions_volume_fill, kOptions_volume_frame, kSlider_track,
                                        static_cast<float>(gEffects_volume) / 255.0f, EffectsVolumeChanged);
    // This only chooses which item is marked. A stored volume of 200 shows as on and stays 200
    // until one of the music items is taken.
    SelectGroupItem(menu, kOptions_music_group,
                    gMusic_volume >= kMusic_threshold ? kOptions_music_on : kOptions_music_off);
    // Abandoning and leaving can be chosen only during a race, and loading a game only outside a
    // network game.
    int in_race = gRace_in_progress ? 1 : -1;
    menu->items[kOptions_abandon].selectable = in_race;
    menu->items[kOptions_leave].selectable = in_race;
    menu->items[kOptions_load_game].selectable = gNet_mode == 0 ? 1 : -1;
    return 0;
}

int Options_Destroy(tFrontend_menu*) {
    // The pointer is dropped with the menu, and the volumes are saved on the way out rather than
    // at every slider step.
    gVolume_slider = nullptr;
    SaveOptions();
    return 0;
}

int Options_MusicOn(tFrontend_menu* menu) { return SetMusic(menu, kMusic_on_volume, kOptions_music_on); }

int Options_MusicOff(tFrontend_menu* menu) { return SetMusic(menu, 0, kOptions_music_off); }

int Options_AbandonRace(tFrontend_menu*) {
    if (gRace_in_progress) {
        gRace_exit_request = 1;
        // A host's game state is left as it is; for the others the main menus follow the race.
        if (gNet_mode != eNet_mode_host) {
            gGame_state = eGame_main_menus;
        }
    }
    return kMenu_start;
}

int Options_LeaveGame(tFrontend_menu*) {
    if (gRace_in_progress) {
        gRace_exit_request = 1;
    }
    // Leaving also works between the races of a network game, where no race is there to end. With
    // neither a race nor a network game, only the menu changes.
    if (gRace_in_progress || gNet_mode != 0) {
        gGame_state = eGame_main_menus;
        gRaces_need_loading = 1;
    }
    return kMenu_start;
}

int Options_Done(tFrontend_menu*) { return 0; }

int Options_Quit(tFrontend_menu*) {
    InitJoysticks();
    QuitGame();
}

int Graphics_Create(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    FRONTEND_SizeMenuItems(menu);
    gFrontend.slider_count = 0;
    gFrontend.value_row_count = 0;
    gFrontend.row_group_count = 0;
    ShowGraphicsOptions(menu);
    return 0;
}

// The marked details take effect when the menu closes; until then the groups only hold the choice.
int Graphics_Destroy(tFrontend_menu* menu) {
    ApplyGraphicsOptions(menu);
    return 0;
}
