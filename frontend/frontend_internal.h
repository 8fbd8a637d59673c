// What the front end's files share: the engine's state, its buttons and
// scene, the key codes and sounds of the menus, and the calls between the
// engine, the navigation and the menus.
#ifndef FRONTEND_FRONTEND_INTERNAL_H
#define FRONTEND_FRONTEND_INTERNAL_H

#include <cstdint>

#include "frontend/menus.h"
#include "kit/kit_types.h"

struct br_actor;
struct br_material;
struct br_model;
struct br_pixelmap;

// The game's key codes the menus read.
enum {
    kFe_key_backspace = 50,
    kFe_key_return = 51,
    kFe_key_enter = 52,
    kFe_key_escape = 63,
    kFe_key_left = 70,
    kFe_key_right = 71,
    kFe_key_up = 72,
    kFe_key_down = 73,
    kFe_key_pad_down = 83,
    kFe_key_pad_left = 85,
    kFe_key_pad_right = 87,
    kFe_key_pad_up = 89,
};

// Interface sounds.
enum {
    kSound_interface_move = 3000,
    kSound_menu_move = 3004,
    kSound_interface_back_out = 3005,
    kSound_menu_enter = 3006,
    kSound_menu_back = 3007,
};

// The menus' screen: every place and size a menu file gives lies on it.
enum { kFrontend_screen_width = 640, kFrontend_screen_height = 480 };

enum {
    kFrontend_picture_slots = 7,  // filled at run time; 4 and 5 the bar cells
    kFrontend_filled_cell = 4,
    kFrontend_empty_cell = 5,
    kFrontend_picture_capacity = 64,
    kFrontend_backdrop_pixie_capacity = 1000,
    kFrontend_transition_frames = 16,
    kFrontend_model_opacity = 176,
    kFrontend_button_opacity = 128,
    kFrontend_disabled_opacity = 64,
    kFrontend_pulse_period = 750,  // ms
    kFrontend_slider_capacity = 8,
    kFrontend_value_row_capacity = 16,
    kFrontend_row_group_capacity = 4,
    kFrontend_row_group_runs = 4,
    kFrontend_edit_wait_ms = 200,
};
extern const int kFrontend_model_list_room[kFrontend_model_list_count];  // 12, 12, 6

// One button per created item: a flat textured rectangle.
struct tFrontend_button {
    br_actor* actor;
    br_model* model;
    br_material* material;
    br_pixelmap* maps[2];  // the colour map and the copy bar cells use
    br_token_value prims[3];
    int opacity;  // the opacity the material was last updated with
};

struct tFrontend_transition {
    int countdown;  // 0: none
    br_model* source[kFrontend_model_list_count];
    br_model* target[kFrontend_model_list_count];
    int direction[kFrontend_model_list_count];  // 1 appear, -1 disappear, 0 morph, -2 absent
};
enum { kTransition_appear = 1, kTransition_disappear = -1, kTransition_morph = 0, kTransition_absent = -2 };

// Group frame lists, emptied when a menu is destroyed.
struct tFrontend_slider {
    int flags;  // bit 0: disabled
    int fill_item;
    int frame_item;
    int length;  // track length in pixels
    float value;
    void (*changed)(float value);
};
struct tFrontend_value_row {
    int value_item;
    int raise_item;
    int lower_item;
};
struct tFrontend_row_group {
    int data_rows;
    int run_length;
    int offset;
    int run_count;
    int first_items[kFrontend_row_group_runs];
    void (*refresh)(tFrontend_menu* menu);
};

struct tFrontend_state {
    tFrontend_menu* menu;
    int selected;
    int exit_code;
    uint32_t last_input;
    int reentry_kind;
    int set_up;
    int in_set_up;
    tFrontend_button buttons[kFrontend_item_capacity + 1];
    int button_count;
    tFrontend_button extra_button;
    br_actor* root;
    br_actor* camera;
    br_actor* backdrops[kFrontend_model_list_count];
    br_material* backdrop_materials[kFrontend_model_list_count];
    br_token_value backdrop_prims[kFrontend_model_list_count][3];
    br_pixelmap* pictures[kFrontend_picture_capacity];
    int picture_count;
    br_model* models[kFrontend_model_list_count][12];
    int model_counts[kFrontend_model_list_count];
    br_model* working_models[kFrontend_model_list_count];
    br_pixelmap* backdrop;
    tFrontend_transition transition;
    float pulse;
    // Text entry.
    int editing_item;  // -1 none
    char* edit_text;
    int edit_max;
    char edit_old[kFrontend_item_text_capacity];
    int hide_pointer;
    // Group frame.
    tFrontend_slider sliders[kFrontend_slider_capacity];
    int slider_count;
    tFrontend_value_row value_rows[kFrontend_value_row_capacity];
    int value_row_count;
    tFrontend_row_group row_groups[kFrontend_row_group_capacity];
    int row_group_count;
    int first_group_frame;
    int grabbed_slider;  // -1 none
    int previous_mouse_x, previous_mouse_y;
};
extern tFrontend_state gFrontend;
// Called after each presented menu frame when set (tests record frames).
extern void (*gFrontend_frame_observer)();
// Mouse in use: the pointer chooses (set when it moves, cleared by keys).
extern int gFrontend_mouse_in_use;

// ---- engine (menu_engine.cpp, menu_scene.cpp)
void FRONTEND_Setup(int kind);
void FRONTEND_CreateMenu(tFrontend_menu* menu);
void FRONTEND_DestroyMenu(tFrontend_menu* menu);
void FRONTEND_StartMenuTransition(tFrontend_menu* old_menu, tFrontend_menu* new_menu);
void FRONTEND_CreateBackdropMaterials();
void FRONTEND_CreateItemButton(tFrontend_button* button, int x, int y, int w, int h, br_pixelmap* picture,
                               const char* text);
void FRONTEND_DestroyButton(tFrontend_button* button);
void FRONTEND_SetButtonOpacity(tFrontend_button* button, int opacity_16_16);
void FRONTEND_DrawMenuItems(tFrontend_menu* menu);
void FRONTEND_RenderScene();
// The back screen's origin at its centre (1) while the scene is drawn, or
// back at the top left (0).
void FRONTEND_CentreOrigin(int centre);
// Loads the menu's backdrop picture (see the checks on the name).
void FRONTEND_LoadBackdrop(tFrontend_menu* menu);
void FRONTEND_FreeBackdrop();
// The shared resources of the first set-up: pictures and models.
void FRONTEND_LoadMenuImages();
void FRONTEND_LoadMenuModels();
// The text an item shows.
const char* FRONTEND_ItemText(const tFrontend_menu* menu, int item);
// Makes menu current from the current one: destroy, create, transition.
void FRONTEND_SwitchMenu(tFrontend_menu* to, int set_back_menu);
// Back to the current menu's back menu, its selection and list tops restored.
void FRONTEND_GoBack();
// Frees everything the engine made (tests).
void FRONTEND_DisposeForTests();

// ---- navigation (menu_input.cpp, group_menu_frame.cpp)
int FRONTEND_ProcessMenuInput(tFrontend_menu* menu);
int FRONTEND_DoGroupMenuFrame(tFrontend_menu* menu);
// The group frame's lists, emptied when the menu is destroyed: a slider
// (fill items fill..fill + 2, frame items frame..frame + 2), and a
// scrolling row group of columns starting at the given items.
tFrontend_slider* FRONTEND_AddSlider(int fill_item, int frame_item, int length, float value,
                                     void (*changed)(float value));
tFrontend_row_group* FRONTEND_AddRowGroup(int data_rows, int run_length, const int* first_items, int run_count,
                                          void (*refresh)(tFrontend_menu* menu));
// Shows a slider at its value again (after the value was set from outside).
void FRONTEND_ShowSliderValue(tFrontend_menu* menu, tFrontend_slider* slider);
int FRONTEND_ItemAtPoint(tFrontend_menu* menu, int x, int y);
void FRONTEND_ChooseItemState(tFrontend_menu* menu);
int FRONTEND_LastEligibleItem(tFrontend_menu* menu, int from);
int FRONTEND_NextEligibleItem(tFrontend_menu* menu, int from);
void FRONTEND_RefreshLists(tFrontend_menu* menu);
int FRONTEND_ItemEligible(const tFrontend_menu* menu, int item);
// Polls the mouse; 1 when it is in use (the selection follows it).
int FRONTEND_TrackMouse(tFrontend_menu* menu);
int FRONTEND_ChoosePressed();
// The same from the mouse buttons of this frame, read once (a double click
// is taken by the read that sees it).
int FRONTEND_ChoosePressedFrom(int buttons);
// A frame's reading of keys and mouse: key repeat on, a fresh poll, the
// mouse-in-use state and the selection under the pointer.
void FRONTEND_ReadMenuInput(tFrontend_menu* menu);
// Up and down of the standard input; 1 when either moved the selection.
int FRONTEND_StandardMove(tFrontend_menu* menu);
// Left (-1) or right (1) pressed in this frame's poll; 0 for neither.
int FRONTEND_LeftOrRight();
// A chosen item's toggles, radio group, bar and exit code; 1 when its
// result leaves the front end.
int FRONTEND_TakeItemResult(tFrontend_menu* menu, int chosen);
// The standard choice: the item's state and result, its handler, then its
// target entered; 1 when the result leaves the front end.
int FRONTEND_ChooseAndEnter(tFrontend_menu* menu, int chosen);
// A fresh poll of the keys: only keys down now are stamped.
void FRONTEND_PollKeys();
// Whether any key but Caps Lock is down in the last poll (read without
// taking a key's first press from the menu's own key tests).
int FRONTEND_AnyKeyDown();
void FRONTEND_RememberTops(tFrontend_menu* menu);
void FRONTEND_RestoreTops(tFrontend_menu* menu);
// The handler that does nothing.
int FRONTEND_NoAction(tFrontend_menu* menu);

// ---- text entry (text_entry.cpp)
void FRONTEND_StartItemTextEntry(tFrontend_menu* menu, int item, const char* text, int max_length);
// One step: 1 changed, 0 nothing, -1 ended, -2 escaped.
int FRONTEND_EditItemText();
void FRONTEND_EndItemTextEntry(tFrontend_menu* menu);
// Name entry on an item: started, or ended when it runs.
void FRONTEND_ToggleNameEntry(tFrontend_menu* menu, int item);
// A running name entry's step; 1 while it runs.
int FRONTEND_ServiceNameEntry(tFrontend_menu* menu);

// ---- car pictures (car_pictures.cpp)
// The six tiles of an opponent's car into picture slots 1 to 6 (how many
// were found), and its small picture into slot 7 (1 when found); a slot
// whose picture is missing holds none.
int FRONTEND_LoadCarTiles(int opponent);
int FRONTEND_LoadCarSmallPicture(int opponent);
// Copies a picture slot onto an item's button (blank without a picture).
void FRONTEND_ShowPictureOnButton(int slot, int button);

// ---- Wrecks (wrecks_menu.cpp)
// Draws the turntable's view over the menu's scene.
void FRONTEND_DrawWrecksView();
// Tests: the turntable's angle, remaining turn, buy animation and wreck
// count; returns the front wreck.
int FRONTEND_WrecksTestState(int* angle, int* remaining, float* buy, int* wrecks);
// The wreck drawn at a screen point, -1 for none.
int FRONTEND_WrecksWreckAt(int x, int y);

// ---- Credits (credits_menu.cpp)
// Reads INTRFACE\creditslist.txt into the list (a missing file, a count
// below 0 or above 1000, or a FONT outside the font table is fatal).
void FRONTEND_ReadCreditsList();
int FRONTEND_CreditsLineCount();
// Line i's text, font, spacing above it and throb flag; 0 outside the list.
int FRONTEND_CreditsLine(int i, const char** text, int* font, float* spacing, int* throb);
// The spacings' sum (and, once the menu is made, the 480 of the gap).
float FRONTEND_CreditsHeight();
// Draws the lines now on screen; how many were drawn.
int FRONTEND_DrawCredits();

// ---- LoadGame (load_game_menu.cpp)
// The saved game shown in the first slot (tests).
int FRONTEND_LoadGameTop();

// ---- Controls (controls_menu.cpp)
enum { kKey_name_count = 153, kKey_name_capacity = 32 };
// Reads KEYNAMES.TXT: the names of the codes -2, -1 and 0 to 150, one a
// line, control characters removed, each cut to its field; a missing file
// or fewer lines is fatal.
void FRONTEND_ReadKeyNames();
// A code's name; "" for a code outside the names.
const char* FRONTEND_KeyName(int code);
// Writes KEYMAP_<map>.TXT whole: one "%d" line per action, CR LF.
int FRONTEND_WriteKeyMap(int map, const int32_t* table);

// ---- the menus (main_menus.cpp)
void FRONTEND_RefreshMainRaces(tFrontend_menu* menu);
// A race's description with its line breaks and numbers put in (empty when
// it has none), into text of kText_capacity bytes.
void FRONTEND_RaceDescription(int race, char* text);
// The upgrade billboard of Main, drawn each frame over the scene.
void FRONTEND_DrawMainBillboard();
// The group of the current race; with the rows 4n .. 4n + 3.
extern int gMain_race_group;

// ---- the network menus (network_menu.cpp, network_options_menu.cpp,
// net_sync_menus.cpp)
enum {
    kNet_join_slot_count = 6,
    kNet_type_name_text = 59,  // game text of type 0; the others follow
    kNet_closed_text = 71,
    kNet_open_text = 72,
    kNet_joined_text = 58,
    kNet_waiting_text = 79,  // the status texts of the menus and of racing
    kNet_racing_text = 83,
};
// The settings a hosted game is sent with, built from the current block and
// the chosen type's; NetworkOptions edits them for gNet_options_type.
struct tNet_settings;
extern tNet_settings gNet_game_settings;
extern int gNet_options_type;
void BuildNetGameSettings();
// The last attempt of the Network menu: 1 join, 2 host.
extern int gNet_attempt_mode;
// The chosen join slot (-1 none) and a slot's game (tests), and the
// search's report of a game (the menu keeps the record).
struct tNet_game_details;
int FRONTEND_NetworkChosenSlot();
void FRONTEND_NetworkGameFound(tNet_game_details* game);
const tNet_game_details* FRONTEND_NetworkSlotGame(int slot);
void FRONTEND_ResetNetworkMenuForTests();
// A network game type's target as NetworkOptions shows it.
void FRONTEND_NetTargetText(int type, int target, char* text, int size);
// The summary's share of a player and its order of the players by points,
// highest first (ties in player order).
struct tNet_player;
int FRONTEND_NetSummaryPercent(const tNet_player& player);
void FRONTEND_SortNetSummary(int* order);

#endif
