// The key-command table, its dispatcher and the commands of its own.
#include "commands/key_commands.h"

#include "cars/car_dynamics.h"
#include "cars/cars.h"
#include "commands/accessory_editor.h"
#include "commands/commands.h"
#include "commands/edit_modes.h"
#include "commands/special_volume_editor.h"
#include "game/camera.h"
#include "game/frame_render.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "game/race_map.h"
#include "game/status_panel.h"
#include "network/network.h"
#include "platform/game_clock.h"
#include "platform/mouse_pointer.h"
#include "platform/pd_services.h"
#include "platform/screenshot.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

// Turns held keys into single presses. DispatchKeyCommands scans gKey_commands, RowDown tells
// whether a row's combination is held, and last_state lets the handler run only on the change from
// up to down. Edit keys reach RunEditKey through EditKey, which carries their slot. In a race the
// held-key poll follows the scan, so what a handler asks for can be acted on in the same frame.
// KeyCommandsRaceStart and KeyCommandsRaceEnd bracket the race and keep the editors' state from
// outliving it.
uint32_t gMap_open_time = 0;

namespace {

enum {
    kNone = kKey_command_none,
    kNotice_kind = 4,
    kNotice_font = -4,
    kHeadup_detail_max = 5,
    kText_mini_map_on = 2,
    kText_mini_map_off = 3,
    kText_map_refused = 214,
    kText_first_camera_mode = 262,
    kText_first_headup_detail = 287,
    kSpecial_player_game_type = 7,
};

// The modifier key codes: either Shift, either Alt, and the two Ctrl codes.
constexpr int kModifier_codes[] = {0, 1, 2, 3};

// Holds a value only while the full-screen map is open: ToggleMap writes it on opening and reads
// it on closing.
int gScreen_size_before_map = 0;

void ShowNotice(int text, int duration, int may_queue) {
    PlaceHeadupMessage(kNotice_kind, 0, duration, kNotice_font, GetGameText(text), may_queue);
}

// The edit keys: one row per key slot.
template <int kSlot>
void EditKey() {
    // The slot is a template argument because the table's handlers are plain functions without
    // parameters.
    RunEditKey(kSlot);
}

bool AnyModifierDown() {
    for (int code : kModifier_codes) {
        if (KeyIsDown(code)) {
            return true;
        }
    }
    return false;
}

// The result must be exactly 0 or 1, since the dispatcher compares it with last_state.
int RowDown(const tKey_command& row) {
    if (row.key_1 != kNone && !ActionKeyDownNoPoll(row.key_1)) {
        return 0;
    }
    // The flag counts only for rows without a second key. The edit rows leave it at 0, so Shift,
    // Alt and Ctrl get through to RunEditKey, which uses them to choose the handler.
    if (row.key_2 == kNone && row.no_modifiers) {
        return !AnyModifierDown();
    }
    return ActionKeyDown(row.key_2) != 0;
}

// The null test comes before the type is read, as a network game may have no current game set.
bool SpecialPlayerOfTagGame() {
    return gNet_mode != 0 && gNet_current_game != nullptr && gNet_current_game->type == kSpecial_player_game_type &&
           gNet_special_player == gThis_net_player_index;
}

}  // namespace

// Example: {5, 8, 0, 1, 0, SaveScreenshot} needs entries 5 and 8 together and also works outside a
// race; its no_modifiers has no effect because key 2 is set. The count must match
// kKey_command_count: a row too many does not compile, and one too few leaves a zeroed row without
// a handler.
tKey_command gKey_commands[kKey_command_count] = {
    {35, kNone, 1, 1, 0, ToggleMiniMap},
    {74, kNone, 1, 1, 0, ToggleHingedBits},
    {57, kNone, 1, 1, 0, ToggleMap},
    {57, 7, 1, 1, 0, ToggleMapOverlay},
    {57, 9, 1, 1, 0, ToggleMapTransparency},
    {60, kNone, 1, 1, 0, RequestCarRecovery},
    {4, 7, 1, 0, 0, RequestRaceAbort},
    {37, kNone, 0, 1, 0, ToggleSound},
    {5, 8, 0, 1, 0, SaveScreenshot},
    {76, kNone, 1, 1, 0, CycleHeadupDetail},
    {18, kNone, 0, 0, 0, CycleEditMode},
    {19, kNone, 1, 0, 0, EditKey<0>},
    {20, kNone, 1, 0, 0, EditKey<1>},
    {21, kNone, 1, 0, 0, EditKey<2>},
    {22, kNone, 1, 0, 0, EditKey<3>},
    {23, kNone, 1, 0, 0, EditKey<4>},
    {24, kNone, 1, 0, 0, EditKey<5>},
    {15, kNone, 1, 0, 0, EditKey<7>},
    {38, kNone, 1, 0, 0, EditKey<8>},
    {39, kNone, 1, 0, 0, EditKey<9>},
    {40, kNone, 1, 0, 0, EditKey<10>},
    {41, kNone, 1, 0, 0, EditKey<11>},
    {42, kNone, 1, 0, 0, EditKey<12>},
    {43, kNone, 1, 0, 0, EditKey<13>},
    {44, kNone, 1, 0, 0, EditKey<14>},
    {16, kNone, 1, 0, 0, EditKey<15>},
    {17, kNone, 1, 0, 0, EditKey<16>},
    {11, 7, 1, 1, 0, ToggleFlying},
    {65, kNone, 1, 0, 0, IncreaseScreenSize},
    {66, kNone, 1, 0, 0, DecreaseScreenSize},
    {67, kNone, 1, 0, 0, BuyArmour},
    {68, kNone, 1, 0, 0, BuyPower},
    {69, kNone, 1, 0, 0, BuyOffensive},
    {70, kNone, 1, 0, 0, WatchNextCar},
    {71, kNone, 1, 0, 0, StartChatTyping},
    {72, kNone, 1, 0, 0, ToggleTargetLock},
    {73, kNone, 1, 0, 0, CycleTarget},
    {62, kNone, 1, 0, 0, ToggleShowHeldPowerups},
    {63, kNone, 1, 0, 0, SelectPreviousPowerup},
    {64, kNone, 1, 0, 0, SelectNextPowerup},
    {75, kNone, 1, 0, 0, CycleCameraView},
    {46, kNone, 1, 0, 0, ToggleInCarCamera},
};

void DispatchKeyCommands(int in_race) {
    // A quit question does not eat race time.
    uint32_t before = PDGetMilliseconds();
    CheckQuitKeys();
    AddLostTime(static_cast<int>(PDGetMilliseconds() - before));
    // Comes before the scan because RowDown reads key 1 without polling.
    RefreshKeysIfStale();
    for (tKey_command& row : gKey_commands) {
        // A skipped row keeps its last state, so a key last seen down runs nothing until a later
        // scan has seen it up.
        if (row.race_only && !in_race) {
            continue;
        }
        // Typed text never runs a single-key command.
        if (gChat_typing && row.key_2 == kNone) {
            continue;
        }
        int down = RowDown(row);
        // A key held over many frames stops here, so its handler runs once per press.
        if (down == row.last_state) {
            continue;
        }
        // Stored before the handler runs: if a handler leads back into this function, the row
        // already counts as down.
        row.last_state = down;
        if (down && row.handler != nullptr) {
            row.handler();
        }
    }
    // While a replay plays, held keys must not recover, repair or retire the car.
    if (in_race && !gAction_replay_playing) {
        PollHeldKeyCommands();
    }
}

void ToggleMiniMap() {
    if (gMap_mode == 2) {
        return;
    }
    gMini_map_visible = !gMini_map_visible;
    ShowNotice(gMini_map_visible ? kText_mini_map_on : kText_mini_map_off, 500, 1);
    ReloadStatusDisplays();
}

void ToggleMap() {
    // Closing is tested first, so an open map can be closed even during a replay or by the special
    // player, who are both kept from opening it.
    if (gMap_mode == 2) {
        gMap_mode = 1;
        gScreen_size = gScreen_size_before_map;
    } else if (gAction_replay_playing) {
        // The replay keeps its view.
    } else if (SpecialPlayerOfTagGame()) {
        ShowNotice(kText_map_refused, 1000, 1);
    } else {
        // Saved before the size is set to 0; the other way round, closing the map would bring back
        // 0.
        gScreen_size_before_map = gScreen_size;
        gScreen_size = 0;
        gMap_mode = 2;
        gMap_open_time = PDGetMilliseconds();
    }
    // Runs on every path, also when opening was refused and nothing changed.
    ApplyRenderScreenSize();
}

void RequestRaceAbort() {
    if (gRace_over_time == 0) {
        gRace_exit_request = 1;
    }
}

void CycleHeadupDetail() {
    int level = gHeadup_detail_level + 1;
    // A level read from the options file may be anything: out of range
    // starts again at 0.
    if (level < 0 || level > kHeadup_detail_max) {
        level = 0;
    }
    gHeadup_detail_level = level;
    // Six levels share three texts: levels 0 to 5 show 287, 288, 289, 287, 288, 289.
    ShowNotice(kText_first_headup_detail + level % 3, 250, 1);
}

void CycleCameraView() {
    if (gAction_replay_playing) {
        return;
    }
    // The mode is stepped first, so the notice names the new camera and not the one just left.
    CycleCameraMode();
    ShowNotice(kText_first_camera_mode + gCamera_mode, 1000, 0);
}

void KeyCommandsRaceStart() {
    // The reset stands outside the condition below: every race needs it, whatever the edit mode.
    ResetHeldKeyCommandsForRace();
    // A race begun in edit mode "Special Volumes" shows its track's boxes.
    if (gEdit_mode == eEdit_mode_special_volumes && EditKeysAllowed()) {
        StartSpecialVolumeEditing();
    }
}

void KeyCommandsRaceEnd() {
    // The editors' boxes and locks belong to the race's track.
    if (gSpecial_volume_editing) {
        StopSpecialVolumeEditing();
    }
    // Unlike the volume editor, which is stopped only if it is running, the accessory editor is
    // reset after every race.
    ResetAccessoryEditorForRace();
}
