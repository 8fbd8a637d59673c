// The menu engine: set-up, menu creation and destruction, the model
// transitions between menus and the run loop.
#include <cstring>
#include <iterator>

#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "frontend/interface_screen.h"
#include "game/game_main.h"
#include "kit/actor.h"
#include "kit/datafile.h"
#include "kit/registry.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/interface_strings.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/pd_services.h"
#include "platform/poly_fonts.h"
#include "sound/sound.h"
#include "world/world.h"

int gFrontend_start_race = 0;
tFrontend_state gFrontend;
// While this is nonzero, FRONTEND_CreateMenu starts a menu with kFrontend_no_selection instead of
// item 0.
int gFrontend_mouse_in_use = 0;
// Called once per pass of the run loop, just after the back screen is presented; null switches it
// off.
void (*gFrontend_frame_observer)() = nullptr;

namespace {

enum { kFull_screen_tint_count = 3 };

// Indexed by the entry kind given to FRONTEND_Setup, so kinds 0 to 6 pick a menu here and the
// order of the entries must match the numbers callers pass.
tFrontend_menu* const kEntry_menus[] = {&gMain_menu,           &gOptions_menu, &gWrecks_menu, &gNetSync_menu,
                                        &gNetworkSummary_menu, &gCredits_menu, &gNewgame_menu};

// An index outside the list gives null rather than an error. StepTransition then leaves the
// vertices of that list alone but still handles its material.
br_model* ListModel(int list, int index) {
    if (index < 0 || index >= gFrontend.model_counts[list]) {
        return nullptr;
    }
    return gFrontend.models[list][index];
}

// Applies one step of the running transition to each model list: it blends the working model
// between source and target, then sets the opacity of the matching backdrop material. It leaves
// the countdown alone; FRONTEND_RunMenus lowers that later in the same frame, so call this only
// while the countdown is nonzero.
void StepTransition() {
    tFrontend_transition& tr = gFrontend.transition;
    // The countdown falls as the steps advance, so t rises: a countdown of
    // kFrontend_transition_frames gives t = 1, and a countdown of 1 gives t =
    // kFrontend_transition_frames.
    int t = kFrontend_transition_frames + 1 - tr.countdown;
    for (int k = 0; k < kFrontend_model_list_count; k++) {
        br_model* working = gFrontend.working_models[k];
        br_model* from = tr.source[k];
        br_model* to = tr.target[k];
        if (working != nullptr && from != nullptr && to != nullptr) {
            // The three models may differ in size, so the blend stops at the smallest vertex count
            // and never indexes past any of the vertex arrays.
            int n = working->nvertices;
            n = n < from->nvertices ? n : from->nvertices;
            n = n < to->nvertices ? n : to->nvertices;
            for (int v = 0; v < n; v++) {
                // Just the first two coordinates move; the third keeps whatever the working model
                // holds.
                for (int axis = 0; axis < 2; axis++) {
                    float a = from->vertices[v].p.v[axis];
                    float b = to->vertices[v].p.v[axis];
                    // The blend starts from the source each time, not from the last working
                    // position, so rounding does not build up. With a = 10, b = 26 and t = 4 the
                    // result is 10 + 16 * 4 / 16 = 14.
                    working->vertices[v].p.v[axis] = a + (b - a) * static_cast<float>(t) / 16.0f;
                }
            }
            BrModelUpdate(working, BR_MODU_VERTEX_POSITIONS);
        }
        br_material* m = gFrontend.backdrop_materials[k];
        // A morph has a model at both ends, so its material keeps the opacity it already has.
        if (m == nullptr || tr.direction[k] == kTransition_morph) {
            continue;
        }
        // Zero is the value for kTransition_absent, which neither branch below handles. At t = 4 a
        // disappearing list has 12/16 of kFrontend_model_opacity and an appearing one 4/16,
        // rounded down by the integer division.
        int opacity = 0;
        if (tr.direction[k] == kTransition_disappear) {
            opacity = (16 - t) * kFrontend_model_opacity / 16;
        } else if (tr.direction[k] == kTransition_appear) {
            opacity = t * kFrontend_model_opacity / 16;
        }
        // The primitive value is fixed point with the whole number in the upper 16 bits, hence the
        // shift. BRender takes up the change when BrMaterialUpdate is called.
        gFrontend.backdrop_prims[k][1].v = static_cast<br_uint32>(opacity) << 16;
        BrMaterialUpdate(m, BR_MATU_RENDERING);
    }
}

// The frame result of a menu: its hook, else the standard input.
int MenuFrame(tFrontend_menu* menu) {
    return menu->on_frame != nullptr ? menu->on_frame(menu) : FRONTEND_ProcessMenuInput(menu);
}

// Decides where in the loop MenuFrame runs. For these three menus it is called after the scene is
// rendered and the depth buffer cleared again, so what their hooks draw is not covered by the
// scene; for other menus it runs before rendering, so their changes show in the same frame.
int DrawsItsOwnContent(const tFrontend_menu* menu) {
    return menu == &gLoadGame_menu || menu == &gNetSync_menu || menu == &gNetworkSummary_menu;
}

// Runs once, guarded by gFrontend.set_up in FRONTEND_Setup. The two fields set to -1 need it
// because 0 is a valid index.
void FirstSetUp() {
    gFrontend.editing_item = -1;
    gFrontend.grabbed_slider = -1;
    FRONTEND_InitMenuRecords();
    LoadInterfaceStrings();
    InitPolyFonts();
    FRONTEND_CreateBackdropMaterials();
    FRONTEND_LoadMenuImages();
    // Set only after the images are loaded, because from here on ReadItem also checks picture
    // numbers against gFrontend.picture_count. Before that it can check them only against the
    // fixed capacity.
    gFrontend.set_up = 1;
    FRONTEND_LoadMenuModels();
}

}  // namespace

// Makes sure a menu is current and starts the transition that brings in its models. A kind outside
// kEntry_menus, such as -1, keeps the current menu, or falls back to the main menu if there is
// none.
void FRONTEND_Setup(int kind) {
    if (!gFrontend.set_up) {
        FirstSetUp();
    }
    if (kind >= 0 && kind < static_cast<int>(std::size(kEntry_menus))) {
        gFrontend.menu = kEntry_menus[kind];
        FRONTEND_CreateMenu(gFrontend.menu);
    }
    if (gFrontend.menu == nullptr) {
        gFrontend.menu = &gMain_menu;
        FRONTEND_CreateMenu(gFrontend.menu);
    }
    tFrontend_menu* menu = gFrontend.menu;
    // An entry menu has no predecessor, so a link left from an earlier visit is cut.
    menu->back_menu = nullptr;
    tFrontend_transition& tr = gFrontend.transition;
    for (int k = 0; k < kFrontend_model_list_count; k++) {
        // Entry is treated as coming from model 0, the index that stands for no model when
        // directions are chosen. Lists where the menu also has 0 are marked absent and stay
        // transparent.
        tr.source[k] = ListModel(k, 0);
        tr.target[k] = ListModel(k, menu->model_index[k]);
        tr.direction[k] = menu->model_index[k] != 0 ? kTransition_appear : kTransition_absent;
    }
    tr.countdown = kFrontend_transition_frames;
}

// Chooses a direction for each list from the two model indices, where 0 means no model: 0 to 3
// appears, 3 to 0 disappears, 2 to 3 morphs and 0 to 0 is absent. A null old_menu counts as 0 in
// every list. Setting the countdown is what starts the steps and suspends menu input.
void FRONTEND_StartMenuTransition(tFrontend_menu* old_menu, tFrontend_menu* new_menu) {
    tFrontend_transition& tr = gFrontend.transition;
    for (int k = 0; k < kFrontend_model_list_count; k++) {
        int from = old_menu != nullptr ? old_menu->model_index[k] : 0;
        int to = new_menu->model_index[k];
        tr.source[k] = ListModel(k, from);
        tr.target[k] = ListModel(k, to);
        if (from == 0 && to == 0) {
            tr.direction[k] = kTransition_absent;
        } else if (from == 0) {
            tr.direction[k] = kTransition_appear;
        } else if (to == 0) {
            tr.direction[k] = kTransition_disappear;
        } else {
            tr.direction[k] = kTransition_morph;
        }
    }
    tr.countdown = kFrontend_transition_frames;
}

void FRONTEND_CreateMenu(tFrontend_menu* menu) {
    DebugPrintf("START OF FRONTEND_CreateMenu for menu '%s'", menu->name);
    // Selected before the hook runs, so a menu that chooses its own first
    // selection keeps it.
    gFrontend.selected = gFrontend_mouse_in_use ? kFrontend_no_selection : 0;
    // The hook runs before the backdrop name, item count and items are read, so changes it makes
    // to them take effect in this same creation.
    if (menu->on_create != nullptr) {
        menu->on_create(menu);
    }
    FRONTEND_LoadBackdrop(menu);
    ShowMousePointer();
    menu->exit_code = 0;
    gFrontend.button_count = 0;
    for (int i = 0; i < menu->item_count; i++) {
        const tFrontend_item& item = menu->items[i];
        // Image 0 means no picture, and a number beyond the loaded pictures is also treated as
        // none.
        br_pixelmap* picture =
            item.image > 0 && item.image < gFrontend.picture_count ? gFrontend.pictures[item.image] : nullptr;
        FRONTEND_CreateItemButton(&gFrontend.buttons[i], item.x, item.y, item.width, item.height, picture,
                                  FRONTEND_ItemText(menu, i));
        gFrontend.button_count++;
    }
    FRONTEND_CreateItemButton(&gFrontend.extra_button, 0, 0, 0, 0, nullptr, "");
    gFrontend.last_input = PDGetMilliseconds();
    gFrontend.first_group_frame = 1;
    DebugPrintf("END OF FRONTEND_CreateMenu for menu '%s'", menu->name);
}

// Undoes FRONTEND_CreateMenu: calls the menu's hook, strips the scene back to the backdrop actors,
// then destroys the buttons and resets the per-menu counts. The menu record itself stays, so
// remembered items and list tops survive for the next visit.
void FRONTEND_DestroyMenu(tFrontend_menu* menu) {
    DebugPrintf("START OF FRONTEND_DestroyMenu for menu '%s'", menu->name);
    if (menu->on_destroy != nullptr) {
        menu->on_destroy(menu);
    }
    // Everything added after the backdrop actors goes.
    while (gFrontend.root->children != nullptr && (gFrontend.root->children->identifier == nullptr ||
                                                   std::strcmp(gFrontend.root->children->identifier, "Backdrop"))) {
        br_actor* child = gFrontend.root->children;
        if (child == gFrontend.camera) {
            break;
        }
        BrActorRemove(child);
        // A button still holds a pointer to its actor when it goes to FRONTEND_DestroyButton
        // below, so such an actor is only unlinked here. Other actors have no later owner in this
        // function and are freed at once. The search relies on button_count, which must not be
        // reset before this loop.
        int owned = 0;
        for (int i = 0; i < gFrontend.button_count; i++) {
            owned |= gFrontend.buttons[i].actor == child;
        }
        owned |= gFrontend.extra_button.actor == child;
        if (!owned) {
            BrActorFree(child);
        }
    }
    for (int i = 0; i < gFrontend.button_count; i++) {
        FRONTEND_DestroyButton(&gFrontend.buttons[i]);
    }
    FRONTEND_DestroyButton(&gFrontend.extra_button);
    gFrontend.button_count = 0;
    gFrontend.slider_count = 0;
    gFrontend.value_row_count = 0;
    gFrontend.row_group_count = 0;
    HideMousePointer();
    DebugPrintf("END OF FRONTEND_DestroyMenu for menu '%s'", menu->name);
}

void FRONTEND_RememberTops(tFrontend_menu* menu) {
    for (int i = 0; i < menu->scroll_list_count; i++) {
        menu->scroll_lists[i].saved_top = menu->scroll_lists[i].top;
    }
}

void FRONTEND_RestoreTops(tFrontend_menu* menu) {
    for (int i = 0; i < menu->scroll_list_count; i++) {
        menu->scroll_lists[i].top = menu->scroll_lists[i].saved_top;
    }
}

// Leaves the current menu for another and restores the place the player had there. Selection and
// list tops are saved first, because FRONTEND_CreateMenu overwrites gFrontend.selected.
void FRONTEND_SwitchMenu(tFrontend_menu* to, int set_back_menu) {
    tFrontend_menu* from = gFrontend.menu;
    from->remembered_item = gFrontend.selected;
    FRONTEND_RememberTops(from);
    FRONTEND_DestroyMenu(from);
    gFrontend.menu = to;
    FRONTEND_CreateMenu(to);
    // The test stops two menus from pointing back at each other. If A opened B, then B's back menu
    // is A, and switching from B to A leaves A's own back link as it was.
    if (set_back_menu && from->back_menu != to) {
        to->back_menu = from;
    }
    FRONTEND_StartMenuTransition(from, to);
    // Must follow FRONTEND_CreateMenu, which sets its own first selection. The lists are refreshed
    // last so that they use the restored tops.
    gFrontend.selected = to->remembered_item;
    FRONTEND_RestoreTops(to);
    FRONTEND_RefreshLists(to);
}

// Needs a current menu with a back menu: FRONTEND_CreateMenu reads the target without a null test,
// and FRONTEND_Setup leaves the entry menu with none. Back links are not changed, so repeated
// calls walk up the chain.
void FRONTEND_GoBack() {
    tFrontend_menu* from = gFrontend.menu;
    tFrontend_menu* to = from->back_menu;
    from->remembered_item = gFrontend.selected;
    FRONTEND_DestroyMenu(from);
    gFrontend.menu = to;
    FRONTEND_CreateMenu(to);
    FRONTEND_StartMenuTransition(from, to);
    gFrontend.selected = to->remembered_item;
    FRONTEND_RestoreTops(to);
    FRONTEND_RefreshLists(to);
}

// Runs the menus until one ends with an exit code, and returns 0 for kMenu_leave and 1 for other
// final codes. Each pass copies the backdrop, takes input, steps the transition, renders the
// scene, draws the texts and presents the result. Start and restart codes change the menu and stay
// in the loop.
int FRONTEND_RunMenus(int entry_kind) {
    WaitForInputRelease();
    gFrontend.in_set_up = 0;
    for (int i = 0; i < kFull_screen_tint_count; i++) {
        HideTintedPoly(i);
    }
    FRONTEND_Setup(entry_kind);
    gFrontend.in_set_up = 1;
    gFrontend.exit_code = 0;
    gFrontend.last_input = PDGetMilliseconds();
    StartSound(gInterface_outlet, kSound_menu_enter);
    gFrontend.menu->exit_code = 0;
    for (;;) {
        tFrontend_menu* menu = gFrontend.menu;
        if (gBack_screen != nullptr) {
            gBack_screen->origin_x = 0;
            gBack_screen->origin_y = 0;
            if (gFrontend.backdrop != nullptr) {
                BrPixelmapCopy(gBack_screen, gFrontend.backdrop);
            } else {
                BrPixelmapFill(gBack_screen, 0);
            }
        }
        int transition = gFrontend.transition.countdown != 0;
        if (!DrawsItsOwnContent(menu) && !transition) {
            int result = MenuFrame(menu);
            // The frame may have switched menus, so the current one is read again before the
            // result is stored. The rest of the pass then draws the new menu, not the destroyed
            // one.
            menu = gFrontend.menu;
            menu->exit_code = result;
        }
        if (gDepth_buffer != nullptr) {
            BrPixelmapFill(gDepth_buffer, 0xFFFF);
        }
        if (gFrontend.transition.countdown != 0) {
            StepTransition();
        }
        FRONTEND_RenderScene();
        // Texts and the billboard go over the buttons, which hold the front.
        if (gDepth_buffer != nullptr) {
            BrPixelmapFill(gDepth_buffer, 0xFFFF);
        }
        if (menu == &gWrecks_menu) {
            FRONTEND_DrawWrecksView();
        } else if (menu == &gCredits_menu) {
            FRONTEND_DrawCredits();
        }
        if (DrawsItsOwnContent(menu) && gFrontend.transition.countdown == 0) {
            int result = MenuFrame(menu);
            menu = gFrontend.menu;
            menu->exit_code = result;
        }
        if (gFrontend.transition.countdown != 0) {
            // No menu input while the models move; the game and the window
            // are still served, so keys let go meanwhile are seen up.
            gFrontend.transition.countdown--;
            ServiceGameInMenus();
        } else {
            if (menu == &gMain_menu) {
                FRONTEND_DrawMainBillboard();
            }
            FRONTEND_DrawMenuItems(menu);
            // Once an exit code is set, the last frame is presented without the pointer.
            if (menu->exit_code == 0 && !gFrontend.hide_pointer) {
                DrawMousePointer();
            }
        }
        PDPresentBackScreen();
        if (gFrontend_frame_observer != nullptr) {
            gFrontend_frame_observer();
        }
        int code = menu->exit_code;
        // The start code leads to gStartGame_menu first. When that menu itself returns it, the
        // code falls through to the final branch and ends the loop.
        if (code == kMenu_start && menu != &gStartGame_menu) {
            FRONTEND_DestroyMenu(menu);
            // Copied before FRONTEND_CreateMenu loads the backdrop, so the start menu takes over
            // the picture of the menu it came from.
            std::memcpy(gStartGame_menu.backdrop_name, menu->backdrop_name, sizeof menu->backdrop_name);
            FRONTEND_StartMenuTransition(menu, &gStartGame_menu);
            gFrontend.menu = &gStartGame_menu;
            FRONTEND_CreateMenu(&gStartGame_menu);
        } else if (code == kMenu_restart) {
            FRONTEND_DestroyMenu(menu);
            FRONTEND_Setup(gFrontend.reentry_kind);
            gFrontend.menu->exit_code = 0;
            gFrontend.exit_code = 0;
        } else if (code != 0) {
            FRONTEND_DestroyMenu(menu);
            FRONTEND_FreeBackdrop();
            DisposePolyFontPages();
            return code != kMenu_leave;
        }
    }
}

// Frees what the menus built and clears the state, including set_up, so the next FRONTEND_Setup
// performs the first set-up again. Buttons go before the root actor, and materials and models
// after it, since the actors in the tree may refer to them.
void FRONTEND_DisposeForTests() {
    if (gFrontend.root != nullptr) {
        for (int i = 0; i < gFrontend.button_count; i++) {
            FRONTEND_DestroyButton(&gFrontend.buttons[i]);
        }
        FRONTEND_DestroyButton(&gFrontend.extra_button);
        BrActorFree(gFrontend.root);
        for (br_material* m : gFrontend.backdrop_materials) {
            if (m != nullptr) {
                BrMaterialRemove(m);
                BrMaterialFree(m);
            }
        }
        for (int k = 0; k < kFrontend_model_list_count; k++) {
            for (int i = 0; i < gFrontend.model_counts[k]; i++) {
                BrModelRemove(gFrontend.models[k][i]);
                BrModelFree(gFrontend.models[k][i]);
            }
            if (gFrontend.working_models[k] != nullptr) {
                BrModelRemove(gFrontend.working_models[k]);
                BrModelFree(gFrontend.working_models[k]);
            }
        }
    }
    for (int i = 0; i < gFrontend.picture_count; i++) {
        if (gFrontend.pictures[i] != nullptr) {
            BrPixelmapFree(gFrontend.pictures[i]);
        }
    }
    FRONTEND_FreeBackdrop();
    std::memset(&gFrontend, 0, sizeof gFrontend);
    // The memset leaves 0 here, which would name a real item and slider.
    gFrontend.editing_item = -1;
    gFrontend.grabbed_slider = -1;
    gFrontend_mouse_in_use = 0;
}
