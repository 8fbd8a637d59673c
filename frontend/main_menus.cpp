// The Main menu (race group, races, car, name, credits and the upgrade
// billboard), the newgame skill menu and the StartGame pseudo-menu.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/commands.h"
#include "commands/demo_playback.h"
#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "frontend/interface_screen.h"
#include "frontend/menu_hooks.h"
#include "game/game_data_files.h"
#include "game/game_main.h"
#include "game/options.h"
#include "game/race_cars.h"
#include "game/race_setup.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "network/network.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/interface_strings.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/poly_fonts.h"
#include "platform/shade_tables.h"
#include "platform/utility.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "race/race_info.h"
#include "sound/sound.h"

// Runs the main menu and the new-game skill menu through their create, frame and destroy hooks,
// with a create hook for StartGame. Main_DoFrame reads the input, moves the selection, calls the
// chosen item's handler and turns its result into a kMenu_ code or a switch to another menu.
// gMain_race_group picks which four races the rows show, and code that changes it calls
// FRONTEND_RefreshMainRaces so that texts, fonts and button shapes follow. The upgrade bars are
// drawn into one texture held in gBillboard, which Main_Create builds and Main_Destroy frees.
int gMain_race_group = 0;
// Whether the network layer started when the network game was chosen.
int gNet_available = 0;

namespace {

enum {
    kMain_network = 1,
    kMain_group_label = 2,
    kMain_previous_group = 3,
    kMain_first_row = 4,
    kMain_last_row = 7,
    kMain_next_group = 8,
    kMain_first_tile = 10,
    kMain_last_tile = 15,
    kMain_name = 18,
    kMain_car_name = 20,
    kMain_start = 21,
    kMain_description = 22,
    kMain_credits = 23,
    kMain_group_string = 78,
    kMain_group_count = 10,
    kRaces_per_group = 4,
    kGroup_step_ms = 400,
    kPlayed_mark = 31,
    kStart_the_race = 5,
    kNewgame_first_skill = 2,
    kNewgame_start = 5,
    kBillboard_size = 64,
    kBillboard_squares = 30,
    kDemo_idle_ms = 60000,
};

// Time of the last group step, in milliseconds, shared by both directions.
uint32_t gLast_group_step = 0;
// The race row the pointer was last over (-1 none), so that its
// description is read once.
int gMain_hovered_row = -1;

// A null camera means that nothing is built. The three colours are lit, open and closed, packed
// for the format of pixels.
struct tBillboard {
    br_actor* camera;
    br_actor* actor;
    br_model* model;
    br_material* material;
    br_pixelmap* pixels;
    uint32_t colours[3];
};
tBillboard gBillboard;

// The four rows match kRaces_per_group, so row - kMain_first_row is the race's place in its group.
int ItemIsRow(int item) { return item >= kMain_first_row && item <= kMain_last_row; }

// One flag opens both the group arrows and the last race of each group.
int RaceCheat() { return gAll_cars_open; }

// Stretches an item's button to the item's size after its text changed.
void FitButton(tFrontend_menu* menu, int item) {
    // Items beyond the buttons made, or without a model, have nothing to stretch.
    if (item >= gFrontend.button_count || gFrontend.buttons[item].model == nullptr) {
        return;
    }
    br_model* model = gFrontend.buttons[item].model;
    float right = static_cast<float>(menu->items[item].x + menu->items[item].width);
    // Vertices 1 and 2 are the right-hand edge. The width must be current, so
    // FRONTEND_SizeMenuItems has to run before this.
    model->vertices[1].p.v[0] = model->vertices[2].p.v[0] = right;
    BrModelUpdate(model, BR_MODU_VERTEX_POSITIONS);
}

void SetText(tFrontend_menu* menu, int item, const char* text) { FRONTEND_SetItemText(menu, item, text); }

void ShowCredits(tFrontend_menu* menu) { SetText(menu, kMain_credits, FormatWithThousands(gCredits)); }

void ShowCarName(tFrontend_menu* menu) {
    int car = gProgress.chosen_car;
    // Shows an empty name while the opponent list is not loaded or the car number is outside it.
    const char* name = gOpponents != nullptr && car >= 0 && car < gNumber_of_opponents ? gOpponents[car].car_name : "";
    SetText(menu, kMain_car_name, name);
}

void ShowDescription(tFrontend_menu* menu, int race) {
    char text[kText_capacity];
    FRONTEND_RaceDescription(race, text);
    SetText(menu, kMain_description, text);
    FRONTEND_SizeMenuItems(menu);
}

void MakeBillboard() {
    gBillboard.camera = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
    br_camera* camera = static_cast<br_camera*>(gBillboard.camera->type_data);
    // A parallel view of 640 by 480 units makes one unit one pixel, so the quad can be placed by
    // screen coordinates.
    camera->type = BR_CAMERA_PARALLEL;
    camera->field_of_view = 16380;
    camera->hither_z = 1.0f;
    camera->yon_z = 3.0f;
    camera->width = 640.0f;
    camera->height = 480.0f;
    camera->aspect = 640.0f / 480.0f;
    // The billboard hangs under its camera, placed in screen pixels from the
    // back screen's top left.
    BrMatrix34Identity(&gBillboard.camera->t.t.mat);
    gBillboard.pixels = BrPixelmapAllocate(BR_PMT_RGB_565, kBillboard_size, kBillboard_size, nullptr, 0);
    // The copy is allocated as a resource of the pixelmap and is freed along with it.
    gBillboard.pixels->identifier = BrResStrDup(gBillboard.pixels, "Billboard Pixels");
    BrMapAdd(gBillboard.pixels);
    gBillboard.material = BrMaterialAllocate("Billboard Material");
    gBillboard.material->colour_map = gBillboard.pixels;
    gBillboard.material->flags = BR_MATF_ALWAYS_VISIBLE | BR_MATF_FORCE_FRONT;
    BrMaterialAdd(gBillboard.material);
    BrMaterialUpdate(gBillboard.material, BR_MATU_ALL);
    gBillboard.model = BrModelAllocate("Billboard Model", 4, 2);
    // Keeps the model open to later updates. FRONTEND_DrawMainBillboard changes its texture
    // mapping three times a frame.
    gBillboard.model->flags |= BR_MODF_UPDATEABLE;
    // One strip of bars: ten squares of 4 pixels across and three down.
    const float corners[4][2] = {{0, 0}, {40, 0}, {40, 12}, {0, 12}};
    for (int k = 0; k < 4; k++) {
        // Screen y grows downwards and model y upwards, hence the minus. The depth of -1.05 falls
        // just inside the near plane at 1.0.
        gBillboard.model->vertices[k].p = {{corners[k][0], -corners[k][1], -1.05f}};
    }
    const br_uint16 faces[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int f = 0; f < 2; f++) {
        for (int k = 0; k < 3; k++) {
            gBillboard.model->faces[f].vertices[k] = faces[f][k];
        }
    }
    BrModelAdd(gBillboard.model);
    BrModelUpdate(gBillboard.model, BR_MODU_ALL);
    gBillboard.actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    gBillboard.actor->identifier = BrResStrDup(gBillboard.actor, "Billboard Actor");
    gBillboard.actor->model = gBillboard.model;
    gBillboard.actor->material = gBillboard.material;
    gBillboard.actor->render_style = BR_RSTYLE_FACES;
    BrActorAdd(gBillboard.camera, gBillboard.actor);
    // Packed only now, because the packing depends on the pixelmap's format.
    gBillboard.colours[0] = PackPixelColour(gBillboard.pixels, 255, 128, 0, 255);
    gBillboard.colours[1] = PackPixelColour(gBillboard.pixels, 0, 0, 255, 255);
    gBillboard.colours[2] = PackPixelColour(gBillboard.pixels, 0, 0, 128, 255);
}

void FreeBillboard() {
    // Lets this run when nothing is built, as happens on the first Main_Create.
    if (gBillboard.camera == nullptr) {
        return;
    }
    // Frees the billboard actor as well, since it is a child of the camera. The actor goes before
    // the material and model it uses, and the material before its colour map.
    BrActorFree(gBillboard.camera);
    BrMaterialRemove(gBillboard.material);
    BrMaterialFree(gBillboard.material);
    BrModelRemove(gBillboard.model);
    BrModelFree(gBillboard.model);
    BrMapRemove(gBillboard.pixels);
    BrPixelmapFree(gBillboard.pixels);
    // Puts back the null pointers that this function and FRONTEND_DrawMainBillboard test for.
    std::memset(&gBillboard, 0, sizeof gBillboard);
}

// Returns through the standard switch to a target, its remembered item.
int EnterTarget(tFrontend_menu* menu, int chosen) {
    tFrontend_menu* target = menu->items[chosen].target;
    // The back target is only a marker, not a menu, and must be replaced before the switch. An
    // item without a target leaves the menu as it is.
    if (target == kFrontend_back_target) {
        target = menu->back_menu;
    }
    if (target != nullptr) {
        FRONTEND_SwitchMenu(target, 1);
    }
    return 0;
}

int MainMove(tFrontend_menu* menu, int step) {
    // A selection beyond the items counts as the start button.
    int from = gFrontend.selected < menu->item_count ? gFrontend.selected : kMain_start;
    // The six car tiles count as one stop.
    if (step < 0 && from == kMain_last_tile) {
        // Moving up from tile 15 searches from tile 10, and moving down from tile 10 searches from
        // tile 15, so one key press leaves the whole block.
        from = kMain_first_tile;
    } else if (step > 0 && from == kMain_first_tile) {
        from = kMain_last_tile;
    }
    if (step > 0 && from >= kMain_start) {
        // Going down from the start button, or from an item after it, begins again at the top of
        // the menu.
        from = -1;
    }
    return step < 0 ? FRONTEND_LastEligibleItem(menu, from) : FRONTEND_NextEligibleItem(menu, from);
}

// One group back or on, at most one step per 400 ms, within groups 1 to 10.
int StepRaceGroup(tFrontend_menu* menu, int step) {
    uint32_t now = PDGetMilliseconds();
    // The unsigned difference also holds when the counter wraps.
    if (now - gLast_group_step < kGroup_step_ms) {
        return 0;
    }
    // Set before the range test, so a step refused at either end still uses up the 400 ms.
    gLast_group_step = now;
    int group = gMain_race_group + step;
    if (group >= 0 && group < kMain_group_count) {
        gMain_race_group = group;
    }
    FRONTEND_RefreshMainRaces(menu);
    return 0;
}

void MainToOptions(tFrontend_menu* menu) {
    tFrontend_menu* options = &gOptions_menu;
    // Saved before anything else changes the selection, so that coming back finds the same item.
    menu->remembered_item = gFrontend.selected;
    FRONTEND_RememberTops(menu);
    FRONTEND_DestroyMenu(menu);
    gFrontend.menu = options;
    // A back menu already set is kept.
    if (options->back_menu == nullptr) {
        options->back_menu = menu;
    }
    FRONTEND_CreateMenu(options);
    FRONTEND_StartMenuTransition(menu, options);
    if (!gRace_in_progress && (options->remembered_item < 3 || options->remembered_item > 30)) {
        options->remembered_item = 3;
    }
    // A network game's race comes back to Graphics, not to item 5.
    if (gRace_in_progress && gNet_mode != 0 && options->remembered_item == 5) {
        options->remembered_item = 3;
    }
    // Done last, after the remembered item has been corrected above.
    gFrontend.selected = options->remembered_item;
}

}  // namespace

// A race's description: the text file its races-list line names (a .TXT
// in RACES\ of the data directory), its lines joined by blanks, "@R" a line
// break, "@O" the race's opponent count and "@L" its laps. Empty for "none",
// another kind of file, a name with a folder in it, or a missing file.
void FRONTEND_RaceDescription(int race, char* text) {
    // Every early return below leaves the caller with an empty string. The buffer must hold
    // kText_capacity characters.
    text[0] = '\0';
    if (gRaces == nullptr || race < 0 || race >= gRace_count) {
        return;
    }
    const tRace_record& record = gRaces[race];
    size_t length = std::strlen(record.file_name);
    // The length is tested first so that the pointer to the last four characters stays inside the
    // name. "none" is long enough but fails the comparison.
    if (length < 4 || CompareNoCase(record.file_name + length - 4, ".TXT") != 0 ||
        std::strpbrk(record.file_name, "\\/:") != nullptr || std::strstr(record.file_name, "..") != nullptr) {
        return;
    }
    char name[kPath_capacity];
    std::snprintf(name, sizeof name, "RACES\\%s", record.file_name);
    tFile_handle file = OpenDataFile(name, "rt");
    if (file == 0) {
        return;
    }
    // A placeholder may grow to the longer number: what is read leaves room
    // for that.
    char digits[2][16];
    std::snprintf(digits[0], sizeof digits[0], "%d", record.opponent_count);
    std::snprintf(digits[1], sizeof digits[1], "%d", record.lap_count);
    size_t longest = std::max(std::strlen(digits[0]), std::strlen(digits[1]));
    // "@O" and "@L" take two characters. A count of 100 takes three, so each placeholder may grow
    // by 1, while numbers of one or two digits need no extra room.
    size_t growth = longest > 2 ? longest - 2 : 0;
    size_t used = 0;
    size_t placeholders = 0;
    char line[kText_line_capacity];
    while (GetNextTextLine(file, line) != nullptr) {
        size_t length = std::strlen(line);
        size_t ats = 0;
        for (const char* p = line; *p != '\0'; p++) {
            // Counts each '@', "@R" included, so the room kept back may be more than needed but
            // not less.
            ats += *p == '@';
        }
        size_t blank = used > 0 ? 1 : 0;
        // Cuts at whole lines, so no placeholder is split. The >= leaves a place for the
        // terminator.
        if (used + blank + length + (placeholders + ats) * growth >= kText_capacity) {
            DebugPrintf("%s: the description is cut to its first lines", name);
            break;
        }
        if (blank) {
            text[used++] = ' ';
        }
        // Copies the terminator too, so text is a complete string after every line. The next
        // line's blank overwrites it.
        std::memcpy(text + used, line, length + 1);
        used += length;
        placeholders += ats;
    }
    // Reached both at the end of the file and after a cut.
    PackedFile_Close(file);
    SubstituteChar(text, 'R', '\n');
    SubstituteNumber(text, 'O', record.opponent_count);
    SubstituteNumber(text, 'L', record.lap_count);
}

int Menu_LoadOnCreate(tFrontend_menu* menu) {
    FRONTEND_LoadMenuFileOnce(menu);
    FRONTEND_SizeMenuItems(menu);
    return 0;
}

void FRONTEND_RefreshMainRaces(tFrontend_menu* menu) {
    int n = gMain_race_group % kMain_group_count;
    char label[kFrontend_item_text_capacity];
    std::snprintf(label, sizeof label, "%s %d", IStrings_Get(kMain_group_string), n + 1);
    SetText(menu, kMain_group_label, label);
    for (int row = kMain_first_row; row <= kMain_last_row; row++) {
        tFrontend_item& item = menu->items[row];
        // Group index 2 and row 5 give race 4 * 2 + 5 - 4 = 9.
        int race = kRaces_per_group * n + row - kMain_first_row;
        if (gRaces == nullptr || race >= gRace_count) {
            // Groups the race list does not fill show blank, disabled rows.
            item.text[0] = '\0';
            item.on = 0;
            item.selectable = -1;
            continue;
        }
        SetText(menu, row, gRaces[race].name);
        item.on = race == gCurrent_race;
        int flagged = gRaces[race].flag & 1;
        // Bit 0 of the race's flag chooses between two pairs of normal and highlighted fonts.
        item.font = flagged ? 2 : 0;
        item.highlight_font = flagged ? 3 : 1;
        int last = row == kMain_last_row;
        // The last race of a group opens once races_completed reaches the number of races, or with
        // the cheat. The other three can be chosen from the start.
        item.selectable = !last || gProgress.races_completed >= gRace_count || RaceCheat() ? 1 : -1;
    }
    // FitButton reads the widths worked out here, so this must come first.
    FRONTEND_SizeMenuItems(menu);
    FitButton(menu, kMain_group_label);
    for (int row = kMain_first_row; row <= kMain_last_row; row++) {
        FitButton(menu, row);
    }
}

int Main_Create(tFrontend_menu* menu) {
    // Comes first because the code below writes into the loaded items.
    FRONTEND_LoadMenuFileOnce(menu);
    FRONTEND_SizeMenuItems(menu);
    // Without the cheat the arrows are hidden.
    menu->items[kMain_previous_group].visible = RaceCheat();
    menu->items[kMain_next_group].visible = RaceCheat();
    gFrontend.last_input = PDGetMilliseconds();
    // Opens on the group of the current race: race 9 is in group index 2. With no current race it
    // opens on the first group.
    gMain_race_group = gCurrent_race >= 0 ? (gCurrent_race / kRaces_per_group) % kMain_group_count : 0;
    SetText(menu, kMain_name, gPlayer_name);
    ShowCarName(menu);
    ShowCredits(menu);
    FRONTEND_RefreshMainRaces(menu);
    ShowDescription(menu, gCurrent_race);
    // The chosen car's tiles, in the slots the tile buttons are made from.
    FRONTEND_LoadCarTiles(gProgress.chosen_car);
    // Creating the menu twice without a destroy between would otherwise lose the first set of
    // objects.
    FreeBillboard();
    MakeBillboard();
    return 0;
}

int Main_Destroy(tFrontend_menu*) {
    FreeBillboard();
    SaveOptions();
    return 0;
}

void FRONTEND_DrawMainBillboard() {
    // Draws nothing before Main_Create or after Main_Destroy.
    if (gBillboard.pixels == nullptr || gBack_screen == nullptr) {
        return;
    }
    BrPixelmapFill(gBillboard.pixels, 0);
    for (int k = 0; k < kUpgrade_category_count; k++) {
        for (int i = 0; i < kBillboard_squares; i++) {
            int first = i < gProgress.upgrade_levels[k];
            int second = i < gProgress.upgrade_ceilings[k];
            uint32_t colour = first && second ? gBillboard.colours[0]
                              : second        ? gBillboard.colours[1]
                                              : gBillboard.colours[2];
            // Each category has its own band of 12 pixels: square 12 of category 1 lands at x 8, y
            // 16.
            BrPixelmapRectangleFill(gBillboard.pixels, 4 * (i % 10), 4 * (i / 10) + 12 * k, 3, 3, colour);
        }
    }
    // The renderer has to be told of the new pixels before the strips are drawn.
    BrMapUpdate(gBillboard.pixels, BR_MAPU_ALL);
    const int positions[kUpgrade_category_count][2] = {{95, 348}, {146, 348}, {195, 348}};
    for (int k = 0; k < kUpgrade_category_count; k++) {
        // 40 / 64 = 0.625 and 12 / 64 = 0.1875, the share of the texture that one strip covers.
        // Category 2 starts at 0.375, pixel row 24.
        const float rows[4][2] = {{0, 0}, {0.625f, 0}, {0.625f, 0.1875f}, {0, 0.1875f}};
        for (int v = 0; v < 4; v++) {
            gBillboard.model->vertices[v].map.v[0] = rows[v][0];
            gBillboard.model->vertices[v].map.v[1] = rows[v][1] + 0.1875f * static_cast<float>(k);
        }
        // The three strips share one model and one actor, so mapping, position and rendering must
        // be finished for one strip before the next.
        BrModelUpdate(gBillboard.model, BR_MODU_VERTEX_MAPPING);
        BrMatrix34Identity(&gBillboard.actor->t.t.mat);
        gBillboard.actor->t.t.mat.m[3][0] = static_cast<float>(positions[k][0]);
        gBillboard.actor->t.t.mat.m[3][1] = -static_cast<float>(positions[k][1]);
        // The camera is also the root of the scene, because the billboard hangs under it.
        BrSceneRender(gBillboard.camera, gBillboard.camera, gBack_screen, gDepth_buffer);
    }
}

int Main_NetworkGame(tFrontend_menu*) {
    gNet_available = NetInitialise();
    // The race settings are touched only if the network started. The 0 returned either way lets
    // Main_DoFrame follow the item's target.
    if (gNet_available) {
        gRace_info.opponent_count = 0;
        gNet_car_list_request_time = 0;
        ClearCarSlots();
    }
    return 0;
}

int Main_PreviousGroup(tFrontend_menu* menu) { return StepRaceGroup(menu, -1); }

int Main_NextGroup(tFrontend_menu* menu) { return StepRaceGroup(menu, 1); }

int Main_ChooseRace(tFrontend_menu* menu) {
    int row = gFrontend.selected;
    if (!ItemIsRow(row) || gRaces == nullptr) {
        return 0;
    }
    for (int race = 0; race < gRace_count; race++) {
        // The race is found by the name shown in the row, not by its number, so the first of two
        // races with equal names is taken.
        if (menu->items[row].text[0] != '\0' && CompareNoCase(gRaces[race].name, menu->items[row].text) == 0) {
            gCurrent_race = race;
            gCurrent_race_record = &gRaces[race];
            menu->items[kMain_description].font = 11;
            menu->items[kMain_description].highlight_font = 11;
            // With the mouse, Main_DoFrame has already shown the description when the pointer came
            // over the row.
            if (!gFrontend_mouse_in_use) {
                ShowDescription(menu, race);
            }
            gMain_race_group = (race / kRaces_per_group) % kMain_group_count;
            FRONTEND_RefreshMainRaces(menu);
            break;
        }
    }
    return 0;
}

int Main_EditName(tFrontend_menu* menu) {
    FRONTEND_ToggleNameEntry(menu, kMain_name);
    return 0;
}

// Without a game in progress the 0 makes Main_DoFrame follow the item's target instead of starting
// the race.
int Main_Start(tFrontend_menu*) { return gGame_in_progress ? kStart_the_race : 0; }

int Main_DoFrame(tFrontend_menu* menu) {
    // Item 0 is replaced by the start button as a place to stand.
    if (gFrontend.selected == 0) {
        gFrontend.selected = kMain_start;
        menu->remembered_item = kMain_start;
    }
    for (int row = kMain_first_row; row <= kMain_last_row; row++) {
        int race = kRaces_per_group * (gMain_race_group % kMain_group_count) + row - kMain_first_row;
        if (gRaces != nullptr && race < gRace_count && gRaces[race].play_count > 0) {
            char mark[2] = {static_cast<char>(kPlayed_mark), '\0'};
            DrawPolyFontTextAt(mark, menu->items[row].x - 10, menu->items[row].y, 3, kAlign_centre, 1);
        }
    }
    // While a name is being typed the rest of the frame is skipped, so letters and Return do not
    // also work the menu.
    if (FRONTEND_ServiceNameEntry(menu)) {
        return kMenu_stay;
    }
    FRONTEND_ReadMenuInput(menu);
    // The pointer over an enabled race row shows that race's description.
    int hovered = gFrontend.selected;
    if (gFrontend_mouse_in_use && ItemIsRow(hovered) && hovered != gMain_hovered_row &&
        FRONTEND_ItemEligible(menu, hovered)) {
        int race = kRaces_per_group * (gMain_race_group % kMain_group_count) + hovered - kMain_first_row;
        ShowDescription(menu, race);
    }
    // Set back to -1 when the keyboard takes over, so a pointer returning to the same row shows
    // its description again.
    gMain_hovered_row = gFrontend_mouse_in_use ? hovered : -1;
    if (KeyIsDown(kFe_key_up) || KeyIsDown(kFe_key_pad_up)) {
        gFrontend.selected = MainMove(menu, -1);
    } else if (KeyIsDown(kFe_key_down) || KeyIsDown(kFe_key_pad_down)) {
        gFrontend.selected = MainMove(menu, 1);
    }
    if (KeyIsDown(kFe_key_escape)) {
        StartSound(gInterface_outlet, kSound_menu_enter);
        MainToOptions(menu);
        return kMenu_stay;
    }
    int chosen = gFrontend.selected;
    int pressed = FRONTEND_ChoosePressed();
    if (pressed && chosen >= 0 && chosen < menu->item_count) {
        int by_mouse = pressed == 2;
        if (FRONTEND_TakeItemResult(menu, chosen)) {
            return kMenu_leave;
        }
        tFrontend_item& item = menu->items[chosen];
        int result = item.handler != nullptr ? item.handler(menu) : 0;
        if (ItemIsRow(chosen)) {
            // By keyboard, choosing a race only moves on to the start button, and a second press
            // is needed. A mouse choice goes ahead at once.
            if (!by_mouse) {
                gFrontend.selected = kMain_start;
                return kMenu_stay;
            }
            if (gGame_in_progress) {
                return kMenu_start;
            }
            // Without a game in progress the front end is restarted at the newgame menu, so that a
            // skill is chosen first.
            gFrontend.reentry_kind = kFrontend_newgame;
            return kMenu_restart;
        }
        if (result == kStart_the_race) {
            return kMenu_start;
        }
        // If the handler has already switched menus, following this menu's target would switch a
        // second time.
        if (gFrontend.menu == menu) {
            EnterTarget(menu, chosen);
        }
        return gFrontend.exit_code != 0;
    }
    ServiceGameInMenus();
    CheckMenuCheatCode();
    // A minute without input shows the next demo film.
    if (PDGetMilliseconds() - gFrontend.last_input >= kDemo_idle_ms) {
        PlayNextDemo();
        // Taken again after the film, since the time spent showing it would otherwise count as
        // idle and start the next one at once.
        gFrontend.last_input = PDGetMilliseconds();
    }
    return gFrontend.exit_code != 0;
}

int Newgame_Create(tFrontend_menu* menu) {
    StartSound(gInterface_outlet, kSound_menu_enter);
    FRONTEND_LoadMenuFileOnce(menu);
    FRONTEND_SizeMenuItems(menu);
    // Clears all three marks first so that only one skill shows as chosen.
    for (int i = kNewgame_first_skill; i < kNewgame_first_skill + 3; i++) {
        menu->items[i].on = 0;
    }
    if (gSkill_level == 0) {
        menu->items[2].on = 1;
    } else if (gSkill_level == 2) {
        menu->items[4].on = 1;
    } else {
        menu->items[3].on = 1;
        // A level other than 0, 1 or 2 becomes 1, to agree with the item marked.
        gSkill_level = 1;
    }
    menu->items[kNewgame_start].selectable = 1;
    gFrontend.selected = kNewgame_start;
    menu->remembered_item = kNewgame_start;
    gFrontend_mouse_in_use = 0;
    return 0;
}

int Newgame_Destroy(tFrontend_menu*) {
    SaveOptions();
    // Needed here as well, because a player who keeps the marked skill never goes through
    // Newgame_ChooseSkill.
    ApplySkillLevelStartValues();
    StartSound(gInterface_outlet, kSound_menu_back);
    return 0;
}

int Newgame_ChooseSkill(tFrontend_menu*) {
    int item = gFrontend.selected;
    if (item >= kNewgame_first_skill && item < kNewgame_first_skill + 3) {
        // Items 2, 3 and 4 stand for levels 0, 1 and 2.
        gSkill_level = item - kNewgame_first_skill;
        ApplySkillLevelStartValues();
    }
    return 0;
}

int Newgame_DoFrame(tFrontend_menu* menu) {
    FRONTEND_ReadMenuInput(menu);
    // Kept from before the move, because the return value below comes from this item and not from
    // the one moved to.
    int selected_at_start = gFrontend.selected;
    FRONTEND_StandardMove(menu);
    if (KeyIsDown(kFe_key_escape)) {
        StartSound(gInterface_outlet, kSound_interface_back_out);
        FRONTEND_SwitchMenu(&gMain_menu, 0);
        return kMenu_stay;
    }
    int chosen = gFrontend.selected;
    int pressed = FRONTEND_ChoosePressed();
    if (pressed && chosen >= 0 && chosen < menu->item_count) {
        StartSound(gInterface_outlet, kSound_menu_move);
        if (FRONTEND_TakeItemResult(menu, chosen)) {
            return kMenu_leave;
        }
        tFrontend_item& item = menu->items[chosen];
        if (item.result == kMenu_start) {
            gGame_in_progress = 1;
        }
        if (item.handler != nullptr) {
            item.handler(menu);
            // A mouse press on an item with a handler starts the game at once. By keyboard the
            // handler runs and the menu goes on to the target, if there is one.
            if (pressed == 2) {
                gGame_in_progress = 1;
                return kMenu_start;
            }
        }
        if (item.target != nullptr) {
            EnterTarget(menu, chosen);
        }
        // The range test covers a frame that began with no valid selection.
        return selected_at_start >= 0 && selected_at_start < menu->item_count ? menu->items[selected_at_start].result
                                                                              : 0;
    }
    ServiceGameInMenus();
    return gFrontend.exit_code != 0;
}

int StartGame_Create(tFrontend_menu* menu) {
    char backdrop[kFrontend_menu_name_capacity];
    // Loading the menu file may replace the backdrop name set before this call, so it is saved
    // here and put back afterwards.
    std::memcpy(backdrop, menu->backdrop_name, sizeof backdrop);
    FRONTEND_LoadMenuFileOnce(menu);
    std::memcpy(menu->backdrop_name, backdrop, sizeof backdrop);
    // Clears an exit code left from an earlier visit.
    menu->exit_code = 0;
    return 0;
}
