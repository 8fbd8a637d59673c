// The Controls menu: four key maps, the keys of 29 driving and game
// actions, the joystick on or off with its two sensitivities, its force
// feedback strength and its D-pad mode.
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/frontend_internal.h"
#include "frontend/graphics_options.h"
#include "frontend/interface_screen.h"
#include "frontend/menu_hooks.h"
#include "game/game_data_files.h"
#include "game/game_main.h"
#include "game/general_params.h"
#include "host/host.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/joystick_config.h"
#include "platform/joysticks.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/pd_file_replace.h"
#include "platform/pd_services.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/race_options.h"
#include "sound/sound.h"

namespace {

// The first values index menu->items: the ten shown rows take items 43..52 for the action names
// and 53..62 for their keys, so kShown_rows cannot grow without moving the items that follow.
enum {
    kMarker = 0,
    kJoystick_on = 10,
    kJoystick_off = 11,
    kDpad_on = 36,
    kDpad_off = 37,
    kFirst_map_item = 39,
    kMap_group = 1,
    kFirst_action_item = 43,
    kFirst_key_item = 53,
    kShown_rows = 10,
    kScroll_up = 63,
    kScroll_down = 64,
    kListed_count = 29,
    // These bounds cover every action in kListed (35 to 76) and also some that the list leaves
    // out, which TakeKey has to know about.
    kFirst_checked_action = 28,
    kLast_checked_action = 76,
    kFirst_joystick_code = 107,
    kLast_joystick_code = 142,
    // The lowest key code, stored for an action without a key. It is also the offset of the key
    // name table, whose entry 0 belongs to code -2.
    kUnassigned = -2,
    kFirst_action_text = 140,
    kMarker_row_step = 17,
    kMarker_height = 20,
    kSlider_track = 236,
    kKey_map_count = 4,
    kWait_step_ms = 10,
    kSound_refused = 3100,
};
// List row to action, the index into gKey_mapping. The order must follow the game texts from
// kFirst_action_text on: row 0 is action 49 with text 140, row 28 is action 66 with text 168.
const int kListed[kListed_count] = {49, 50, 47, 48, 54, 45, 60, 58, 56, 46, 57, 67, 68, 69, 71,
                                    61, 62, 63, 64, 74, 59, 70, 72, 73, 75, 76, 35, 65, 66};
// Shown disabled while the joystick is off.
const int kJoystick_labels[] = {12, 13, 17, 18, 22, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
const float kFactor_range = 2.0f;  // the axis factors run 0 .. 2

// Indexed by key code plus 2, since the codes start at -2.
char gKey_names[kKey_name_count][kKey_name_capacity];
int gKey_names_loaded = 0;
// The maps as last read from or written to their files. The one being edited lives in gKey_mapping
// and is copied back here when another map is chosen.
int32_t gKey_maps[kKey_map_count][kKey_action_count];
// Set by Controls_Create and cleared by Controls_Destroy. The functions that read it take a null
// group as offset 0 or do nothing.
tFrontend_row_group* gKey_rows = nullptr;
tFrontend_slider* gSliders[3] = {};

// A missing configuration counts as a joystick that is off.
int JoystickOn() {
    const tJoystick_config* config = GetCurrentJoystickConfig();
    return config != nullptr && config->enabled;
}

// The inverse of kListed: action 54 gives row 4. The answer -1 marks an action the player cannot
// see, whose key TakeKey refuses to take and which Controls_Ok does not ask for.
int ListedRow(int action) {
    for (int r = 0; r < kListed_count; r++) {
        if (kListed[r] == action) {
            return r;
        }
    }
    return -1;
}

void KeyMapName(char* name, size_t size, int map) { std::snprintf(name, size, "KEYMAP_%d.TXT", map); }

// A map's table from its file, read as the game reads the current one.
void ReadKeyMap(int map, int32_t* table) {
    // LoadKeyMapping works on the globals gKey_map_index and gKey_mapping, so both are kept and
    // put back around the call. Without that, the loop in Controls_Create would leave the index at
    // 3 and the menu would open on the last map.
    int current = gKey_map_index;
    int32_t kept[kKey_action_count];
    std::memcpy(kept, gKey_mapping, sizeof kept);
    gKey_map_index = map;
    LoadKeyMapping();
    std::memcpy(table, gKey_mapping, sizeof gKey_mapping);
    std::memcpy(gKey_mapping, kept, sizeof kept);
    gKey_map_index = current;
}

// Rewrites both columns from the scroll offset. With offset 5, item 43 gets text 145 and item 53
// the key of kListed[5], action 45. The offset must stay within 0..19, as the last row reads
// kListed[offset + 9].
void RefreshList(tFrontend_menu* menu) {
    int offset = gKey_rows != nullptr ? gKey_rows->offset : 0;
    for (int r = 0; r < kShown_rows; r++) {
        int row = offset + r;
        // Printed through "%s" so that a percent sign in a text or key name is copied and not
        // taken as a format.
        std::snprintf(menu->items[kFirst_action_item + r].text, sizeof menu->items[0].text, "%s",
                      GetGameText(kFirst_action_text + row));
        std::snprintf(menu->items[kFirst_key_item + r].text, sizeof menu->items[0].text, "%s",
                      FRONTEND_KeyName(gKey_mapping[kListed[row]]));
    }
    FRONTEND_SizeMenuItems(menu);
}

// Plain and highlighted font are set alike, so moving the highlight over an option does not make
// it look chosen.
void SetFonts(tFrontend_menu* menu, int item, int lit) {
    menu->items[item].font = lit;
    menu->items[item].highlight_font = lit;
}

// Reads the settings back and writes them into items and sliders, so handlers change a setting
// first and then call this.
void RefreshJoystick(tFrontend_menu* menu) {
    int on = JoystickOn();
    SetFonts(menu, kJoystick_on, on);
    SetFonts(menu, kJoystick_off, !on);
    int state = on ? 1 : -1;
    for (int item : kJoystick_labels) {
        menu->items[item].selectable = state;
    }
    for (int s = 0; s < 3; s++) {
        if (gSliders[s] == nullptr) {
            continue;
        }
        gSliders[s]->flags = on ? 0 : 1;
        // A slider is drawn from three consecutive fill items and three consecutive frame items.
        // The frames get 0 and not 1 while the joystick is on, so they never become selectable
        // like the fills.
        for (int k = 0; k < 3; k++) {
            menu->items[gSliders[s]->fill_item + k].selectable = state;
            menu->items[gSliders[s]->frame_item + k].selectable = on ? 0 : -1;
        }
    }
    menu->items[kDpad_on].selectable = menu->items[kDpad_off].selectable = state;
    int dpad = GetJoystickDPadMode();
    SetFonts(menu, kDpad_on, dpad != 0);
    SetFonts(menu, kDpad_off, dpad == 0);
    if (gSliders[0] != nullptr) {
        // Sliders run 0 .. 1: an axis factor of 1 sits at 0.5 and a feedback gain of 40 at 0.4.
        gSliders[0]->value = GetJoystickAxisFactorX() / kFactor_range;
        gSliders[1]->value = GetJoystickAxisFactorY() / kFactor_range;
        gSliders[2]->value = static_cast<float>(GetForceFeedbackGain()) * 0.01f;
        for (tFrontend_slider* slider : gSliders) {
            FRONTEND_ShowSliderValue(menu, slider);
        }
    }
}

// The scaled value is cut to a whole number before it is stored: a slider at 0.7 gives 1.4 and
// stores 1, and only the full slider reaches 2.
void HorizontalChanged(float value) {
    SetJoystickAxisFactorX(static_cast<float>(static_cast<int>(kFactor_range * value)));
}
void VerticalChanged(float value) {
    SetJoystickAxisFactorY(static_cast<float>(static_cast<int>(kFactor_range * value)));
}
// Undoes the 0.01 scaling of RefreshJoystick, dropping the fraction: 0.256 stores 25.
void FeedbackChanged(float value) { SetForceFeedbackGain(static_cast<int>(value * 100.0f)); }

// Shows the marker over the shown row of the action being waited for.
void ShowMarker(tFrontend_menu* menu, int shown_row, int visible) {
    tFrontend_item& marker = menu->items[kMarker];
    marker.visible = visible;
    // The visible flag is already set at this point, so hiding works even when the marker has no
    // model.
    if (!visible || kMarker >= gFrontend.button_count || gFrontend.buttons[kMarker].model == nullptr) {
        return;
    }
    br_model* model = gFrontend.buttons[kMarker].model;
    // Vertices 0 and 1 form the top edge, 2 and 3 the bottom one, with y negated for the model.
    // Shown row 3 puts the top 3 * 17 = 51 below the marker item's own y and the bottom 20 further
    // down.
    float top = static_cast<float>(marker.y + kMarker_row_step * shown_row);
    model->vertices[0].p.v[1] = model->vertices[1].p.v[1] = -top;
    model->vertices[2].p.v[1] = model->vertices[3].p.v[1] = -(top + static_cast<float>(kMarker_height));
    // The vertices were changed in place, so BRender has to be told to take over the new
    // positions.
    BrModelUpdate(model, BR_MODU_VERTEX_POSITIONS);
}

// One frame of the wait: the menu drawn and shown; the host's events are
// served on the game's clock so the wait ends headless and a closed window
// still quits.
void WaitFrame(tFrontend_menu* menu) {
    if (gBack_screen != nullptr) {
        if (gFrontend.backdrop != nullptr) {
            BrPixelmapCopy(gBack_screen, gFrontend.backdrop);
        } else {
            BrPixelmapFill(gBack_screen, 0);
        }
    }
    // The depth buffer goes back to the farthest value, or the previous frame's depths would hide
    // parts of the scene.
    if (gDepth_buffer != nullptr) {
        BrPixelmapFill(gDepth_buffer, 0xFFFF);
    }
    FRONTEND_RenderScene();
    FRONTEND_DrawMenuItems(menu);
    // Drawn after the scene and the items so that the pointer lies on top of them.
    DrawMousePointer();
    PDPresentBackScreen();
    if (gFrontend_frame_observer != nullptr) {
        gFrontend_frame_observer();
    }
}

// Returns once no key and no mouse button is down, drawing frames meanwhile. AssignKey needs it on
// both sides of its wait: the press that chose the row must not count as the answer, nor the
// answer as the next menu command.
void WaitForRelease(tFrontend_menu* menu) {
    for (;;) {
        ServiceGameInMenus();
        if (!FRONTEND_AnyKeyDown() && GetMouseButtons() == 0) {
            return;
        }
        WaitFrame(menu);
    }
}

// 1 when the key may be given to the action; another listed action with
// it loses it, one the list does not show keeps it and the key is refused.
int TakeKey(int action, int code) {
    // Two passes, so that a refusal changes nothing: the first only looks for an unlisted holder,
    // the second takes the key away. Down held by brake leaves brake at -2; Down held by the
    // unlisted action 31 returns 0 with the map as it was.
    for (int other = kFirst_checked_action; other <= kLast_checked_action; other++) {
        if (other != action && gKey_mapping[other] == code && ListedRow(other) < 0) {
            return 0;
        }
    }
    for (int other = kFirst_checked_action; other <= kLast_checked_action; other++) {
        if (other != action && gKey_mapping[other] == code) {
            gKey_mapping[other] = kUnassigned;
        }
    }
    return 1;
}

// The row counts from the top of the whole list, 0..28, and must be scrolled into view, as the
// marker is placed by row minus offset. The function keeps its own loop and returns only after a
// key is accepted, Escape, or a mouse button.
void AssignKey(tFrontend_menu* menu, int row) {
    int action = kListed[row];
    int offset = gKey_rows != nullptr ? gKey_rows->offset : 0;
    ResetKeyStamps();
    WaitForRelease(menu);
    ShowMarker(menu, row - offset, 1);
    for (;;) {
        WaitFrame(menu);
        ServiceGameInMenus();
        int code = ReadPressedKeyCode();
        int mouse = GetMouseButtons() != 0;
        // Escape is tested before TakeKey because TakeKey already strips the key from its other
        // holder; a cancelled wait must not cost another action its key.
        if (code >= 0 && code != kFe_key_escape && !TakeKey(action, code)) {
            StartSound(gInterface_outlet, kSound_refused);
            WaitForRelease(menu);
            continue;
        }
        // A negative code means no key was read. Escape or a mouse press alone also ends the wait,
        // but leaves the action its old key.
        if (code >= 0 || mouse) {
            ShowMarker(menu, 0, 0);
            StartSound(gInterface_outlet, kSound_menu_move);
            WaitForRelease(menu);
            if (code >= 0 && code != kFe_key_escape) {
                gKey_mapping[action] = code;
            }
            break;
        }
        HostSleep(kWait_step_ms);
    }
    // The whole list is rewritten because TakeKey may have emptied another row.
    RefreshList(menu);
}

// Scrolls no further than needed: from offset 0, row 14 gives offset 5 and shows rows 5..14. Row
// 28 gives 19, the last offset Controls_ScrollDown allows.
void ShowRow(tFrontend_menu* menu, int row) {
    if (gKey_rows == nullptr) {
        return;
    }
    if (row < gKey_rows->offset) {
        gKey_rows->offset = row;
    } else if (row >= gKey_rows->offset + kShown_rows) {
        gKey_rows->offset = row - kShown_rows + 1;
    }
    RefreshList(menu);
}

}  // namespace

// Never returns null, so callers can print the result directly. Code -2 reads entry 0 and code 3
// entry 5. The pointer leads into the shared table, which the next FRONTEND_ReadKeyNames
// overwrites.
const char* FRONTEND_KeyName(int code) {
    // Codes outside the table show as no key.
    if (!gKey_names_loaded || code < kUnassigned || code >= int{kKey_name_count} + int{kUnassigned}) {
        return "";
    }
    return gKey_names[code - kUnassigned];
}

void FRONTEND_ReadKeyNames() {
    // Cleared first and set again only after a full table was read, so FRONTEND_KeyName gives
    // empty names in between.
    gKey_names_loaded = 0;
    tFile_handle file = OpenDataFile("KEYNAMES.TXT", "rb");
    if (file == 0) {
        FatalError(106);
    }
    int line = 0;
    int length = 0;
    int c = PackedFile_GetC(file);
    while (c != -1 && line < kKey_name_count) {
        // Only the line feed ends a name; the carriage return before it is dropped below with the
        // other control characters. An empty line still uses up a code.
        if (c == '\n') {
            gKey_names[line][length] = '\0';
            line++;
            length = 0;
        } else if (static_cast<unsigned char>(c) >= 32 && c != 127 && length < kKey_name_capacity - 1) {
            // Control characters go; a name longer than its field is cut.
            gKey_names[line][length++] = static_cast<char>(c);
        }
        c = PackedFile_GetC(file);
    }
    // A last name without a line end counts too.
    if (line < kKey_name_count && length > 0) {
        gKey_names[line][length] = '\0';
        line++;
    }
    PackedFile_Close(file);
    // Lines beyond the table are ignored, but too few are fatal, since the later codes would have
    // no name.
    if (line < kKey_name_count) {
        char path[kPath_capacity];
        DataFilePath(path, "KEYNAMES.TXT");
        char text[64];
        std::snprintf(text, sizeof text, "%d of %d key names", line, kKey_name_count);
        FatalError(178, text, path);
    }
    gKey_names_loaded = 1;
}

// One code a line in action order, so the line number is the action's index. The map number is not
// checked here and goes straight into the file name.
int FRONTEND_WriteKeyMap(int map, const int32_t* table) {
    std::string text;
    for (int action = 0; action < kKey_action_count; action++) {
        char line[24];
        std::snprintf(line, sizeof line, "%d\r\n", table[action]);
        text += line;
    }
    char name[32];
    char path[kPath_capacity];
    KeyMapName(name, sizeof name, map);
    DataFilePath(path, name);
    // A key map the player made read-only stays as it is.
    return PDReplaceFileAsItIs(path, text.data(), text.size());
}

int Controls_Create(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    FRONTEND_SizeMenuItems(menu);
    // Emptied before the group and sliders are added below, so that none of another menu's remain.
    gFrontend.slider_count = gFrontend.value_row_count = gFrontend.row_group_count = 0;
    FRONTEND_ReadKeyNames();
    for (int map = 0; map < kKey_map_count; map++) {
        ReadKeyMap(map, gKey_maps[map]);
    }
    // An index outside the four maps falls back to map 0 before it is used to index gKey_maps.
    if (gKey_map_index < 0 || gKey_map_index >= kKey_map_count) {
        gKey_map_index = 0;
    }
    std::memcpy(gKey_mapping, gKey_maps[gKey_map_index], sizeof gKey_mapping);
    SelectGroupItem(menu, kMap_group, kFirst_map_item + gKey_map_index);
    const int columns[2] = {kFirst_action_item, kFirst_key_item};
    gKey_rows = FRONTEND_AddRowGroup(kListed_count, kShown_rows, columns, 2, RefreshList);
    // The sliders start at 0 and get their real values from RefreshJoystick below, which therefore
    // has to come after them.
    gSliders[0] = FRONTEND_AddSlider(14, 1, kSlider_track, 0.0f, HorizontalChanged);
    gSliders[1] = FRONTEND_AddSlider(19, 4, kSlider_track, 0.0f, VerticalChanged);
    gSliders[2] = FRONTEND_AddSlider(23, 7, kSlider_track, 0.0f, FeedbackChanged);
    menu->items[kMarker].visible = 0;
    RefreshJoystick(menu);
    RefreshList(menu);
    return 0;
}

// The edited map is written here and not in Controls_Ok, so key changes reach the file whenever
// the menu is destroyed.
int Controls_Destroy(tFrontend_menu*) {
    gKey_names_loaded = 0;
    gKey_rows = nullptr;
    gSliders[0] = gSliders[1] = gSliders[2] = nullptr;
    FRONTEND_WriteKeyMap(gKey_map_index, gKey_mapping);
    return 0;
}

int Controls_JoystickOn(tFrontend_menu* menu) {
    EnableJoystick();
    RefreshJoystick(menu);
    return 0;
}

int Controls_JoystickOff(tFrontend_menu* menu) {
    DisableJoystick();
    RefreshJoystick(menu);
    return 0;
}

int Controls_DpadOn(tFrontend_menu* menu) {
    SetJoystickDPadMode(1);
    RefreshJoystick(menu);
    return 0;
}

int Controls_DpadOff(tFrontend_menu* menu) {
    SetJoystickDPadMode(0);
    RefreshJoystick(menu);
    return 0;
}

// The old map goes to its file and to gKey_maps before the index changes; the other way round, its
// keys would land in the newly chosen map.
int Controls_ChooseMap(tFrontend_menu* menu) {
    int map = gFrontend.selected - kFirst_map_item;
    if (map < 0 || map >= kKey_map_count) {
        return 0;
    }
    FRONTEND_WriteKeyMap(gKey_map_index, gKey_mapping);
    std::memcpy(gKey_maps[gKey_map_index], gKey_mapping, sizeof gKey_mapping);
    gKey_map_index = map;
    // Read afresh from the file, so a map whose file is read-only comes back as the file has it,
    // without the edits made in this menu.
    ReadKeyMap(map, gKey_maps[map]);
    std::memcpy(gKey_mapping, gKey_maps[map], sizeof gKey_mapping);
    SelectGroupItem(menu, kMap_group, kFirst_map_item + map);
    RefreshList(menu);
    return 0;
}

int Controls_ScrollUp(tFrontend_menu* menu) {
    if (gKey_rows != nullptr && gKey_rows->offset > 0) {
        gKey_rows->offset--;
        RefreshList(menu);
    }
    return 0;
}

int Controls_ScrollDown(tFrontend_menu* menu) {
    if (gKey_rows != nullptr && gKey_rows->offset < kListed_count - kShown_rows) {
        gKey_rows->offset++;
        RefreshList(menu);
    }
    return 0;
}

// Either column may be clicked: items 45 and 55 both give shown row 2. The scroll offset then
// turns it into a list row.
int Controls_AssignKey(tFrontend_menu* menu) {
    int item = gFrontend.selected;
    int shown = item >= kFirst_key_item ? item - kFirst_key_item : item - kFirst_action_item;
    if (shown < 0 || shown >= kShown_rows) {
        return 0;
    }
    AssignKey(menu, shown + (gKey_rows != nullptr ? gKey_rows->offset : 0));
    return 0;
}

// Asks for one key at a time: after a wait it returns kMenu_keep_group, and the player accepts
// again until nothing is wanted and it returns 0.
int Controls_Ok(tFrontend_menu* menu) {
    // The first listed action still without a key, else (with the joystick
    // off) the last one bound to a joystick button, is asked for before the
    // menu goes.
    int unassigned = -1;
    int on_joystick = -1;
    // Goes by action number, not by list row. The loop stops at the first action without a key,
    // while on_joystick is overwritten on the way and ends up as the last match.
    for (int action = kFirst_checked_action; action <= kLast_checked_action && unassigned < 0; action++) {
        int code = gKey_mapping[action];
        if (ListedRow(action) < 0) {
            continue;
        }
        if (code == kUnassigned) {
            unassigned = action;
        } else if (!JoystickOn() && code >= kFirst_joystick_code && code <= kLast_joystick_code) {
            on_joystick = action;
        }
    }
    int wanted = unassigned >= 0 ? unassigned : on_joystick;
    if (wanted < 0) {
        SaveJoystickConfig();
        return 0;
    }
    // Kept across the wait, so that the selection is the same afterwards.
    int selected = gFrontend.selected;
    // Scrolling comes first, because AssignKey needs the row among the ten shown to place the
    // marker.
    ShowRow(menu, ListedRow(wanted));
    AssignKey(menu, ListedRow(wanted));
    gFrontend.selected = selected;
    return kMenu_keep_group;
}
