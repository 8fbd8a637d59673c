// The front end's menu records: one static record per menu with its hooks
// and items; layout comes from the menu's description file.
#ifndef FRONTEND_MENUS_H
#define FRONTEND_MENUS_H

#include <cstdint>

enum {
    kFrontend_item_capacity = 100,
    kFrontend_spare_item = 100,  // the engine's blank item after the last
    kFrontend_no_selection = 99,
    kFrontend_scroll_list_capacity = 100,
    kFrontend_group_capacity = 100,
    kFrontend_bar_capacity = 100,
    kFrontend_menu_name_capacity = 256,
    kFrontend_item_text_capacity = 255,
    kFrontend_model_list_count = 3,
    kFrontend_menu_count = 14,
};

// Item kinds: 0..1024 show that interface string; the rest show the item's
// own text, 1028 sized to it, the others at the file's size.
enum {
    kItem_string_last = 1024,
    kItem_label = 1025,
    kItem_cell = 1026,
    kItem_arrow = 1027,
    kItem_text = 1028,
    kItem_fixed_text = 1029,
};

// Menu frame results and exit codes.
enum { kMenu_stay = 0, kMenu_start = 1, kMenu_leave = 2, kMenu_restart = 3, kMenu_keep_group = 4 };

struct tFrontend_menu;
typedef int tFrontend_hook(tFrontend_menu* menu);

struct tFrontend_item {
    int32_t kind;
    tFrontend_hook* handler;
    tFrontend_menu* target;  // kFrontend_back_target: the back menu
    int32_t result;
    int32_t font;
    int32_t highlight_font;
    int32_t x, y, width, height;
    int32_t selectable;  // > 0 selectable, < 0 shown disabled
    int32_t visible;
    int32_t image;  // picture table index, 0 none
    int32_t spare;
    int32_t toggleable;
    int32_t on;
    int32_t group;  // 1-based, 0 none
    int32_t bar;    // 1-based, 0 none
    int32_t fixed_size;
    int32_t pulse_group;
    int32_t home_x, home_y;
    uint8_t highlighted;
    char text[kFrontend_item_text_capacity];
};

struct tFrontend_scroll_list {
    int32_t data_count;
    int32_t visible_rows;
    int32_t top;
    int32_t first_row;
    int32_t last_row;
    int32_t values[6];
    int32_t saved_top;
    int32_t reserved;
};

struct tFrontend_group {
    int32_t words[2];
    int32_t first_item;
    int32_t last_item;
    int32_t more[7];
};

struct tFrontend_bar {
    int32_t unused[2];
    int32_t first_item;
    int32_t last_item;
    int32_t reserved[2];
};

struct tFrontend_menu {
    char name[kFrontend_menu_name_capacity];
    int32_t auto_back_ms;
    int32_t item_count;
    tFrontend_hook* on_create;
    tFrontend_hook* on_destroy;
    tFrontend_hook* on_frame;
    tFrontend_menu* back_menu;
    int32_t remembered_item;
    int32_t model_index[kFrontend_model_list_count];
    tFrontend_item items[kFrontend_item_capacity + 1];
    int32_t scroll_list_count;
    tFrontend_scroll_list scroll_lists[kFrontend_scroll_list_capacity];
    int32_t group_count;
    tFrontend_group groups[kFrontend_group_capacity];
    int32_t skip_group_on_move;
    int32_t loaded;
    char backdrop_name[kFrontend_menu_name_capacity];
    tFrontend_bar bars[kFrontend_bar_capacity];
    int32_t bar_count;
    int32_t exit_code;
};

// An item target standing for the menu's back menu.
extern tFrontend_menu* const kFrontend_back_target;

// The fourteen menus.
extern tFrontend_menu gStartGame_menu;
extern tFrontend_menu gMain_menu;
extern tFrontend_menu gNetwork_menu;
extern tFrontend_menu gNewgame_menu;
extern tFrontend_menu gCredits_menu;
extern tFrontend_menu gChangeCar_menu;
extern tFrontend_menu gLoadGame_menu;
extern tFrontend_menu gWrecks_menu;
extern tFrontend_menu gControls_menu;
extern tFrontend_menu gNetworkOptions_menu;
extern tFrontend_menu gNetSync_menu;
extern tFrontend_menu gNetworkSummary_menu;
extern tFrontend_menu gOptions_menu;
extern tFrontend_menu gGraphics_menu;
// All fourteen in their order.
extern tFrontend_menu* const gFrontend_menus[kFrontend_menu_count];

// Fills every record with its static values (names, hooks, items); called
// once before the first menu is made, and by tests to start afresh.
void FRONTEND_InitMenuRecords();

// Reads INTRFACE\<name>.TXT into the record and sets loaded.
void FRONTEND_LoadMenuFile(tFrontend_menu* menu);
// Loads the description file unless it has been read this run.
void FRONTEND_LoadMenuFileOnce(tFrontend_menu* menu);
// Width and height of every item that is not of fixed size from its text.
void FRONTEND_SizeMenuItems(tFrontend_menu* menu);
// Sets an item's text, cut to its capacity.
void FRONTEND_SetItemText(tFrontend_menu* menu, int item, const char* text);

#endif
