/*
 * Checks the list pickers: the panel's actor, model and material, the list's selection and window,
 * and the texts and fonts of the button-map rows. The picker keeps its panel, list and open state
 * in globals, so each test ends by resetting them. No key is pressed here; the tests call the
 * toggle, insert, delete, move and row functions directly.
 */
#include "platform/joystick_pickers.h"

#include <string>

#include "game/headup_models.h"
#include "kit/material.h"
#include "kit/model.h"
#include "platform/joystick_test_support.h"

namespace {

class JoystickPickersTest : public JoystickTest {
  protected:
    // The panel goes first: it may still hang under the overlay root, and freeing the root takes
    // its children along, which would leave gPanel_actor pointing at freed memory.
    void TearDown() override {
        JoystickPickersResetForTests();
        if (gOverlay_root != nullptr) BrActorFree(gOverlay_root);
        gOverlay_root = nullptr;
        JoystickTest::TearDown();
    }

    // A row without an entry gives a marker text, so it differs from an entry whose name is empty;
    // font then keeps its old value.
    std::string Row(int row, int* font) {
        char text[64];
        return NamedItemPickerRow(row, text, sizeof text, font) ? std::string(text) : std::string("<none>");
    }
};

TEST_F(JoystickPickersTest, ThePanelIsATintedQuadUnderTheOverlay) {
    EXPECT_NE(ShowPickerPanel(8.0f, 118.0f, 130.0f, 224.0f), nullptr);  // no overlay yet: made, not hung
    gOverlay_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* panel = ShowPickerPanel(8.0f, 118.0f, 130.0f, 224.0f);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent, gOverlay_root);
    // The new size is ignored: the panel that exists comes back.
    EXPECT_EQ(ShowPickerPanel(0, 0, 1, 1), panel);
    // The count takes in the root itself, so root and panel make 2.
    EXPECT_EQ(BrActorCount(gOverlay_root), 2u);  // hung once

    ASSERT_NE(panel->model, nullptr);
    EXPECT_STREQ(panel->model->identifier, "Tint Poly");
    ASSERT_EQ(panel->model->nvertices, 4);
    ASSERT_EQ(panel->model->nfaces, 2);
    EXPECT_EQ(panel->model->bounds.min.v[0], 8.0f);
    EXPECT_EQ(panel->model->bounds.max.v[0], 138.0f);
    EXPECT_EQ(panel->model->bounds.min.v[1], 118.0f);
    EXPECT_EQ(panel->model->bounds.max.v[1], 342.0f);
    EXPECT_EQ(panel->model->bounds.min.v[2], -1.01f);
    br_material* material = panel->material;
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->identifier, "Acc Poly Mat");
    EXPECT_EQ(material->flags, 0x800u);
    EXPECT_EQ(material->opacity, 128);
    EXPECT_EQ(BrMaterialOpacity(material), 128u);
    EXPECT_EQ(panel->model->faces[1].material, material);

    HidePickerPanel();
    EXPECT_EQ(panel->parent, nullptr);
}

TEST_F(JoystickPickersTest, TheButtonMapPickerListsTheActions) {
    gOverlay_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    ToggleNamedItemPicker();
    EXPECT_EQ(NamedItemPickerIsOpen(), 1);
    tPicker_list* list = NamedItemPickerList();
    ASSERT_EQ(list->count, kButton_action_count);
    int i = 0;
    for (tPicker_entry* entry = list->first; entry != nullptr; entry = entry->next)
        EXPECT_STREQ(entry->name, gButton_actions[i++].name);
    // A selection other than the first one shows below that closing and reopening keep it.
    MovePickerSelection(list, 4);
    ToggleNamedItemPicker();
    EXPECT_EQ(NamedItemPickerIsOpen(), 0);
    EXPECT_EQ(gOverlay_root->children, nullptr);
    ToggleNamedItemPicker();  // the list is kept
    EXPECT_EQ(list->count, kButton_action_count);
    EXPECT_EQ(list->selected_index, 4);
    EXPECT_NE(gOverlay_root->children, nullptr);
}

TEST_F(JoystickPickersTest, TheWindowFollowsTheSelection) {
    tPicker_list list = {};
    for (int n = 0; n < 50; n++) ASSERT_EQ(AddPickerEntry(&list, ("Entry " + std::to_string(n)).c_str()), 1);
    // Each step goes on from the last one. From 1, a move of 21 selects 22 and pulls the window to
    // 1; -2 stays inside it; 100 stops at entry 49 with the last page from 28; -21 then lands on
    // 28, the top row, and one more step up scrolls.
    struct {
        int delta;
        int selected;
        int first;
    } steps[] = {{1, 1, 0},     {21, 22, 1},   {-2, 20, 1},  {-21, 0, 0},
                 {100, 49, 28}, {-21, 28, 28}, {-1, 27, 27}, {-100, 0, 0}};
    for (const auto& step : steps) {
        MovePickerSelection(&list, step.delta);
        EXPECT_EQ(list.selected_index, step.selected) << step.delta;
        EXPECT_EQ(list.first_visible_index, step.first) << step.delta;
        EXPECT_EQ(list.selected->name, "Entry " + std::to_string(step.selected));
        EXPECT_EQ(list.first_visible->name, "Entry " + std::to_string(step.first));
    }
    FreePickerList(&list);
    EXPECT_EQ(list.count, 0);
    MovePickerSelection(&list, 3);  // an empty list stays empty
    EXPECT_EQ(list.selected, nullptr);
    AddPickerEntry(&list, std::string(60, 'x').c_str());
    // 60 characters are cut to 40, as the 41st byte holds the terminator.
    EXPECT_EQ(std::string(list.first->name), std::string(40, 'x'));
    FreePickerList(&list);
}

TEST_F(JoystickPickersTest, RowsShowTheButtonOfEachAction) {
    HostJoystickNullAdd("Ruck Pad", eHost_joystick_gamepad, 2, 12, 0);
    ASSERT_EQ(StartJoysticks(), 1);
    CreateDefaultJoystickConfigs();
    tJoystick_config* config = GetCurrentJoystickConfig();
    for (int32_t& entry : config->button_map) entry = -1;
    // Action 0 gets two buttons, to show which one the row names.
    config->button_map[3] = 0;
    config->button_map[7] = 0;
    config->button_map[20] = 1;  // beyond the button count: not shown
    ToggleNamedItemPicker();
    int font = 0;
    EXPECT_EQ(Row(0, &font), "Recover      #07");
    EXPECT_EQ(font, -1);
    EXPECT_EQ(Row(1, &font), "Reapir");
    EXPECT_EQ(font, -2);
    EXPECT_EQ(Row(20, &font), "Right");
    // The 21 actions fill rows 0 to 20, so the last of the 22 rows is empty.
    EXPECT_EQ(Row(21, &font), "<none>");

    NamedItemPickerInsert();
    EXPECT_EQ(NamedItemPickerWaitingRow(), 0);
    EXPECT_EQ(Row(0, &font), "Recover      ???");
    EXPECT_EQ(font, -3);
    NamedItemPickerDelete();  // cancels the wait, keeps the map
    EXPECT_EQ(NamedItemPickerWaitingRow(), -1);
    EXPECT_EQ(config->button_map[7], 0);
    NamedItemPickerDelete();  // unmaps the selected action's buttons
    EXPECT_EQ(config->button_map[3], -1);
    EXPECT_EQ(config->button_map[7], -1);
    // This entry holds action 1, so unmapping action 0 passes it by.
    EXPECT_EQ(config->button_map[20], 1);
    EXPECT_EQ(Row(0, &font), "Recover");
}

}  // namespace
