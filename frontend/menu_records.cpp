// The fourteen menu records and their static item values.
#include <cstring>
#include <initializer_list>

#include "frontend/frontend_internal.h"
#include "frontend/menu_hooks.h"

// Fills the fourteen menu records with their constant values. FRONTEND_InitMenuRecords first
// clears each record and copies its row of names, hooks and model indices, then one function per
// menu writes the items by index through Items and Texts. That order matters, because the clearing
// pass would wipe items written before it. The records are globals with fixed addresses, so items
// and rows can point at menus not yet filled. The pointer below is only a marker with the value 1:
// compare against it before following a target, since it must never be dereferenced.
tFrontend_menu* const kFrontend_back_target = reinterpret_cast<tFrontend_menu*>(1);

tFrontend_menu gStartGame_menu;
tFrontend_menu gMain_menu;
tFrontend_menu gNetwork_menu;
tFrontend_menu gNewgame_menu;
tFrontend_menu gCredits_menu;
tFrontend_menu gChangeCar_menu;
tFrontend_menu gLoadGame_menu;
tFrontend_menu gWrecks_menu;
tFrontend_menu gControls_menu;
tFrontend_menu gNetworkOptions_menu;
tFrontend_menu gNetSync_menu;
tFrontend_menu gNetworkSummary_menu;
tFrontend_menu gOptions_menu;
tFrontend_menu gGraphics_menu;

// Code that walks the menus dereferences each entry, so the list must stay as long as
// kFrontend_menu_count. A missing entry would compile and leave a null pointer at the end.
tFrontend_menu* const gFrontend_menus[kFrontend_menu_count] = {
    &gStartGame_menu, &gMain_menu,           &gNetwork_menu, &gNewgame_menu,  &gCredits_menu,
    &gChangeCar_menu, &gLoadGame_menu,       &gWrecks_menu,  &gControls_menu, &gNetworkOptions_menu,
    &gNetSync_menu,   &gNetworkSummary_menu, &gOptions_menu, &gGraphics_menu,
};

namespace {

// One row of the table in FRONTEND_InitMenuRecords. Hooks may be null: StartGame has no on_destroy
// and Credits no on_frame. A null back_menu, as in Main and NetSync, means the record names no
// menu to go back to.
struct tMenu_static {
    tFrontend_menu* menu;
    const char* name;
    // Must be one more than the highest index the menu's item function writes. MainItems ends at
    // item 25, so Main has 26.
    int item_count;
    tFrontend_hook* on_create;
    tFrontend_hook* on_destroy;
    tFrontend_hook* on_frame;
    tFrontend_menu* back_menu;
    int models[kFrontend_model_list_count];
};

// Items first..last: one kind (a text number or 1025..1029), selection and
// what choosing them does.
void Items(tFrontend_menu* m, int first, int last, int kind, int selectable = 0, tFrontend_hook* handler = nullptr,
           tFrontend_menu* target = nullptr, int result = 0) {
    // Both ends are included, so first equal to last writes one item. All five fields are written
    // each time, and arguments left out reset theirs to 0 or null. Other fields, such as
    // toggleable and visible, are left alone and have to be set separately.
    for (int i = first; i <= last; i++) {
        tFrontend_item& item = m->items[i];
        item.kind = kind;
        item.selectable = selectable;
        item.handler = handler;
        item.target = target;
        item.result = result;
    }
}

// Items from first on showing the listed interface strings.
void Texts(tFrontend_menu* m, int first, std::initializer_list<int> texts, int selectable = 0,
           tFrontend_hook* handler = nullptr) {
    // Indices run on from first, one per string: Texts(m, 2, {4, 3, 2}) puts string 4 in item 2,
    // string 3 in item 3 and string 2 in item 4. The target stays null and the result 0, so an
    // item that needs either goes through Items.
    for (int text : texts) {
        Items(m, first, first, text, selectable, handler);
        first++;
    }
}

void MainItems(tFrontend_menu* m) {
    Items(m, 0, 0, 9, 0, FRONTEND_NoAction);
    Items(m, 1, 1, 10, 1, Main_NetworkGame, &gNetwork_menu);
    Items(m, 2, 2, kItem_text);
    Items(m, 3, 3, kItem_arrow, 1, Main_PreviousGroup);
    Items(m, 4, 7, kItem_text, 1, Main_ChooseRace);
    // The four race rows between the arrows at 3 and 8. Items has no argument for toggleable, so
    // it is set in a second pass here and in the other menus that need it.
    for (int i = 4; i <= 7; i++) {
        m->items[i].toggleable = 1;
    }
    Items(m, 8, 8, kItem_arrow, 1, Main_NextGroup);
    Items(m, 9, 9, 15, 1, nullptr, &gOptions_menu);
    // Six cells with no handler, all leading to the same menu.
    Items(m, 10, 15, kItem_cell, 1, nullptr, &gChangeCar_menu);
    Items(m, 16, 16, 12);
    Items(m, 17, 17, kItem_text);
    Items(m, 18, 18, kItem_text, 1, Main_EditName);
    Items(m, 19, 19, 236);
    Items(m, 20, 20, kItem_text);
    Items(m, 21, 21, 14, 1, Main_Start, &gNewgame_menu);
    Items(m, 22, 23, kItem_label);
    Items(m, 24, 24, 247);
    Items(m, 25, 25, kItem_label);
}

void NewgameItems(tFrontend_menu* m) {
    Texts(m, 0, {0, 1});
    Texts(m, 2, {4, 3, 2}, 1, Newgame_ChooseSkill);
    for (int i = 2; i <= 4; i++) {
        m->items[i].toggleable = 1;
    }
    // No target here: the result kMenu_start is the only thing this item carries.
    Items(m, 5, 5, 7, 1, nullptr, nullptr, kMenu_start);
}

void NetworkItems(tFrontend_menu* m) {
    Texts(m, 0, {152, 163});
    // Each list is four text rows between two arrows: 2 to 7, 9 to 14 and 19 to 24. The arrows of
    // the third list run FRONTEND_NoAction.
    Items(m, 2, 2, kItem_arrow, 1, Network_TypeUp);
    Items(m, 3, 6, kItem_text, 1, Network_ChooseType);
    Items(m, 7, 7, kItem_arrow, 1, Network_TypeDown);
    Texts(m, 8, {228});
    Items(m, 9, 9, kItem_arrow, 1, Network_RaceUp);
    Items(m, 10, 13, kItem_text, 1, Network_ChooseRace);
    Items(m, 14, 14, kItem_arrow, 1, Network_RaceDown);
    Items(m, 15, 15, 229, 1, nullptr, &gNetworkOptions_menu);
    Items(m, 16, 16, 8, 1, Network_Leave, &gMain_menu);
    Texts(m, 17, {154}, 1, Network_Host);
    Texts(m, 18, {151});
    Items(m, 19, 19, kItem_arrow, 1, FRONTEND_NoAction);
    Items(m, 20, 23, kItem_text, 1, Network_ChooseGame);
    Items(m, 24, 24, kItem_arrow, 1, FRONTEND_NoAction);
    Texts(m, 25, {12});
    Items(m, 26, 26, kItem_text, 1, Network_EditName);
    Items(m, 27, 27, kItem_cell);
    Items(m, 28, 28, 15, 1, nullptr, &gOptions_menu);
    Texts(m, 29, {153}, 1, Network_Join);
    Items(m, 30, 30, kItem_text);
}

void ChangeCarItems(tFrontend_menu* m) {
    Items(m, 0, 0, kItem_cell, 1, ChangeCar_Previous);
    Items(m, 1, 1, kItem_cell, 1, ChangeCar_Next);
    Items(m, 2, 5, kItem_text);
    Items(m, 6, 12, kItem_cell);
    // Items 13 and 14 lead to the same menu. Only 13 has a handler, so whatever accepting involves
    // has to happen in ChangeCar_Accept.
    Items(m, 13, 13, 7, 1, ChangeCar_Accept, &gMain_menu);
    Items(m, 14, 14, 8, 1, nullptr, &gMain_menu);
}

void LoadGameItems(tFrontend_menu* m) {
    Items(m, 0, 0, kItem_label);
    // Eight slots share one handler. A hook receives just the menu, so it has to find out from
    // shared state which slot was chosen. The same holds for the other handlers given to a range
    // of items.
    Items(m, 1, 8, kItem_label, 1, LoadGame_Slot, kFrontend_back_target);
    Items(m, 9, 15, kItem_label);
    Items(m, 16, 16, kItem_label, 1, nullptr, &gOptions_menu);
    Items(m, 17, 17, kItem_label, 1, LoadGame_ScrollUp);
    Items(m, 18, 18, kItem_label, 1, LoadGame_ScrollDown);
}

void WrecksItems(tFrontend_menu* m) {
    Texts(m, 0, {215});
    Items(m, 1, 1, kItem_cell);
    Items(m, 2, 2, kItem_text);
    Items(m, 3, 3, kItem_arrow, 1, Wrecks_TurnForward);
    Items(m, 4, 4, kItem_arrow, 1, Wrecks_TurnBack);
    Texts(m, 5, {79});
    Items(m, 6, 6, kItem_text);
    Texts(m, 7, {217});
    Items(m, 8, 8, kItem_text);
    Texts(m, 9, {221}, 1, Wrecks_Buy);
    Items(m, 10, 10, 7, 1, nullptr, nullptr, kMenu_start);
    Items(m, 11, 11, kItem_cell);
}

void ControlsItems(tFrontend_menu* m) {
    Items(m, 0, 9, kItem_cell);
    Texts(m, 10, {86}, 1, Controls_JoystickOn);
    Texts(m, 11, {87}, 1, Controls_JoystickOff);
    Texts(m, 12, {89, 91});
    Items(m, 14, 16, kItem_cell, 1);
    Texts(m, 17, {90, 92});
    Items(m, 19, 21, kItem_cell, 1);
    Texts(m, 22, {99});
    Items(m, 23, 25, kItem_cell, 1);
    // Ten strings fill items 26 to 35, which is why the next call starts at 36. A string number
    // may repeat, as 97 does here; adding or removing one shifts the items after it.
    Texts(m, 26, {97, 95, 98, 97, 95, 98, 97, 96, 98, 239});
    Texts(m, 36, {241}, 1, Controls_DpadOn);
    Texts(m, 37, {242}, 1, Controls_DpadOff);
    Texts(m, 38, {104});
    Texts(m, 39, {243, 244, 245, 246}, 1, Controls_ChooseMap);
    for (int i = 39; i <= 42; i++) {
        m->items[i].toggleable = 1;
    }
    // Twenty rows, 43 to 62, lie directly after the four choices at 39 to 42. The scroll arrows
    // follow at 63 and 64.
    Items(m, 43, 62, kItem_text, 1, Controls_AssignKey);
    Items(m, 63, 63, kItem_arrow, 1, Controls_ScrollUp);
    Items(m, 64, 64, kItem_arrow, 1, Controls_ScrollDown);
    Texts(m, 65, {238, 240});
    Items(m, 67, 67, 7, 1, Controls_Ok, kFrontend_back_target);
}

void NetworkOptionsItems(tFrontend_menu* m) {
    // Pairs of item index and string number. The gaps between the indices are the choices filled
    // in below: label 1 is followed by choices 2 and 3, label 4 by 5 and 6.
    const int labels[][2] = {{0, 156},  {1, 205},  {4, 206},  {7, 207},  {10, 167},
                             {13, 230}, {16, 208}, {19, 209}, {22, 231}, {26, 200}};
    for (const auto& label : labels) {
        Items(m, label[0], label[0], label[1]);
    }
    // Each entry is the first item of a two-way choice and its two strings: {11, 158, 159} gives
    // item 11 string 158 and item 12 string 159.
    const int pairs[][3] = {{2, 241, 242},  {5, 241, 242},  {8, 241, 242}, {11, 158, 159},
                            {14, 241, 242}, {17, 198, 199}, {20, 241, 242}};
    for (const auto& pair : pairs) {
        Texts(m, pair[0], {pair[1], pair[2]}, 1, FRONTEND_NoAction);
    }
    // The one three-way choice, items 23 to 25 under label 22.
    Texts(m, 23, {211, 212, 213}, 1, FRONTEND_NoAction);
    Items(m, 27, 27, kItem_text, 1);
    Texts(m, 28, {232});
    Items(m, 29, 29, kItem_text, 1);
    Items(m, 30, 30, kItem_arrow, 1, NetworkOptions_CreditsDown);
    Items(m, 31, 31, kItem_arrow, 1, NetworkOptions_CreditsUp);
    Items(m, 32, 32, kItem_arrow, 1, NetworkOptions_TargetDown);
    Items(m, 33, 33, kItem_arrow, 1, NetworkOptions_TargetUp);
    // Both ways out use the back marker, so only the handlers tell accepting from cancelling.
    Items(m, 34, 34, 7, 1, NetworkOptions_Accept, kFrontend_back_target);
    Items(m, 35, 35, 8, 1, NetworkOptions_Cancel, kFrontend_back_target);
}

void NetSyncItems(tFrontend_menu* m) {
    Texts(m, 0, {171});
    Items(m, 1, 13, kItem_text);
    Items(m, 14, 25, kItem_cell);
    // Starting and leaving carry the same result and no target; the difference between them lies
    // in the handlers.
    Items(m, 26, 26, 14, 1, NetSync_Start, nullptr, kMenu_start);
    Items(m, 27, 27, 8, 1, NetSync_Leave, nullptr, kMenu_start);
}

void NetworkSummaryItems(tFrontend_menu* m) {
    Items(m, 0, 63, kItem_text);
    Texts(m, 64, {182});
    Items(m, 65, 76, kItem_cell);
    Texts(m, 77, {184});
    Items(m, 78, 78, kItem_text);
    // The only selectable item of the eighty.
    Items(m, 79, 79, 183, 1, nullptr, nullptr, kMenu_start);
}

void OptionsItems(tFrontend_menu* m) {
    // A selectable of -1 marks an item as disabled: FRONTEND_DrawMenuItems shows its text at
    // strength 0.4 instead of 1.0. Items 0 and 1 therefore begin disabled after every
    // initialisation.
    Texts(m, 0, {20}, -1, Options_AbandonRace);
    Texts(m, 1, {21}, -1, Options_LeaveGame);
    Items(m, 2, 2, 22, 1, nullptr, &gControls_menu);
    Items(m, 3, 3, 237, 1, nullptr, &gGraphics_menu);
    Items(m, 4, 4, 24, 1, nullptr, &gLoadGame_menu);
    Texts(m, 5, {25});
    Items(m, 6, 8, kItem_cell);
    Texts(m, 9, {26});
    // The slider's fill: the keys rest on its knob.
    Items(m, 10, 12, kItem_cell, 1);
    Texts(m, 13, {27});
    Texts(m, 14, {56}, 1, Options_MusicOn);
    Texts(m, 15, {57}, 1, Options_MusicOff);
    m->items[14].toggleable = m->items[15].toggleable = 1;
    Items(m, 16, 16, 7, 1, Options_Done, kFrontend_back_target);
    Texts(m, 17, {28}, 1, Options_Quit);
}

void GraphicsItems(tFrontend_menu* m) {
    Texts(m, 0, {249});
    Items(m, 1, 1, 7, 1, nullptr, kFrontend_back_target);
    // Fourteen radio groups, each a label and its choices.
    const int labels[] = {34, 36, 37, 35, 40, 42, 38, 39, 41, 46, 47, 248, 226, 227};
    // First string and number of choices for groups 0 to 5; a group's choices are consecutive
    // strings. Group 0 has label 34 at item 2 and strings 52 to 55 at items 3 to 6, so group 1
    // starts at item 7.
    const int first_choice[] = {52, 64, 64, 59, 68, 43};
    const int choice_count[] = {4, 4, 4, 3, 3, 3};
    int item = 2;
    // The groups make 14 labels and 37 choices, which with items 0 and 1 gives the 53 in the menu
    // table. A change to a group needs that count changed too.
    for (int group = 0; group < 14; group++) {
        Items(m, item, item, labels[group]);
        item++;
        // Groups from 6 on have two choices, strings 56 and 57. The test also keeps the index
        // inside the two six-entry arrays.
        int count = group < 6 ? choice_count[group] : 2;
        int text = group < 6 ? first_choice[group] : 56;
        // Advances item along with k, so it ends on the next group's label.
        for (int k = 0; k < count; k++, item++) {
            Items(m, item, item, text + k, 1);
            m->items[item].toggleable = 1;
        }
    }
}

// StartGame has no items to choose from, so its frame hook gives kMenu_start at once, whatever the
// state.
int StartGame_Frame(tFrontend_menu*) { return kMenu_start; }

}  // namespace

// Gives an item a handler that is not null yet changes nothing.
int FRONTEND_NoAction(tFrontend_menu*) { return 0; }

// May be called again, but that resets the records completely. What FRONTEND_LoadMenuFile read
// into a record is lost, so description files are loaded after this call.
void FRONTEND_InitMenuRecords() {
    const tMenu_static menus[kFrontend_menu_count] = {
        {&gStartGame_menu, "StartGame", 0, StartGame_Create, nullptr, StartGame_Frame, nullptr, {0, 0, 0}},
        {&gMain_menu, "Main", 26, Main_Create, Main_Destroy, Main_DoFrame, nullptr, {1, 1, 1}},
        {&gNetwork_menu, "Network", 31, Network_Create, Network_Destroy, Network_DoFrame, &gMain_menu, {2, 3, 1}},
        {&gNewgame_menu, "newgame", 6, Newgame_Create, Newgame_Destroy, Newgame_DoFrame, &gMain_menu, {2, 2, 2}},
        {&gCredits_menu, "Credits", 1, Credits_Create, Credits_Destroy, nullptr, &gMain_menu, {3, 0, 0}},
        {&gChangeCar_menu, "ChangeCar", 15, ChangeCar_Create, nullptr, ChangeCar_DoFrame, &gMain_menu, {1, 3, 0}},
        {&gLoadGame_menu,
         "LoadGame",
         19,
         LoadGame_Create,
         LoadGame_Destroy,
         LoadGame_DoFrame,
         &gOptions_menu,
         {3, 1, 0}},
        {&gWrecks_menu, "Wrecks", 12, Wrecks_Create, Wrecks_Destroy, Wrecks_DoFrame, &gMain_menu, {0, 2, 2}},
        {&gControls_menu,
         "Controls",
         68,
         Controls_Create,
         Controls_Destroy,
         FRONTEND_DoGroupMenuFrame,
         &gOptions_menu,
         {2, 0, 1}},
        {&gNetworkOptions_menu,
         "NetworkOptions",
         36,
         NetworkOptions_Create,
         nullptr,
         FRONTEND_DoGroupMenuFrame,
         &gNetwork_menu,
         {3, 3, 0}},
        {&gNetSync_menu, "NetSync", 28, NetSync_Create, nullptr, NetSync_DoFrame, nullptr, {1, 2, 0}},
        {&gNetworkSummary_menu,
         "NetworkSummary",
         80,
         NetworkSummary_Create,
         nullptr,
         NetworkSummary_DoFrame,
         nullptr,
         {2, 1, 0}},
        {&gOptions_menu,
         "Options",
         18,
         Options_Create,
         Options_Destroy,
         FRONTEND_DoGroupMenuFrame,
         &gMain_menu,
         {3, 2, 1}},
        {&gGraphics_menu,
         "Graphics",
         53,
         Graphics_Create,
         Graphics_Destroy,
         FRONTEND_DoGroupMenuFrame,
         &gOptions_menu,
         {1, 0, 2}},
    };
    // Each row names its own record, so the order of the rows does not matter to this loop.
    for (const tMenu_static& s : menus) {
        tFrontend_menu* m = s.menu;
        // Every field not set below starts as 0 or null. This also requires the record to stay
        // plain data without constructors.
        std::memset(m, 0, sizeof *m);
        // Copies at most one byte less than the array holds. The last byte keeps its zero from the
        // memset, so a name that is too long is cut but still terminated.
        std::strncpy(m->name, s.name, sizeof m->name - 1);
        m->item_count = s.item_count;
        m->on_create = s.on_create;
        m->on_destroy = s.on_destroy;
        m->on_frame = s.on_frame;
        m->back_menu = s.back_menu;
        for (int k = 0; k < kFrontend_model_list_count; k++) {
            m->model_index[k] = s.models[k];
        }
        // Covers the whole item array, not just the first item_count entries, so unused items have
        // these defaults as well.
        for (tFrontend_item& item : m->items) {
            item.font = 0;
            item.highlight_font = 1;
            item.visible = 1;
        }
    }
    // From here on the records are cleared and have their defaults, which the item functions build
    // on.
    MainItems(&gMain_menu);
    NewgameItems(&gNewgame_menu);
    NetworkItems(&gNetwork_menu);
    Items(&gCredits_menu, 0, 0, kItem_label, 1, nullptr, &gMain_menu);
    ChangeCarItems(&gChangeCar_menu);
    LoadGameItems(&gLoadGame_menu);
    WrecksItems(&gWrecks_menu);
    ControlsItems(&gControls_menu);
    NetworkOptionsItems(&gNetworkOptions_menu);
    NetSyncItems(&gNetSync_menu);
    NetworkSummaryItems(&gNetworkSummary_menu);
    OptionsItems(&gOptions_menu);
    GraphicsItems(&gGraphics_menu);
    // The other records keep the 0 from the memset. Here item 0 is a heading that cannot be
    // selected, and item 1 is the way back.
    gGraphics_menu.remembered_item = 1;
}
