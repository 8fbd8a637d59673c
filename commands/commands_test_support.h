// Shared by the tests of the cheats, edit keys and editors: a started
// keyboard with no action on a key, game texts "text N", the head-up
// display empty, and every cheat and edit state off.
#ifndef COMMANDS_COMMANDS_TEST_SUPPORT_H
#define COMMANDS_COMMANDS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/accessory_editor.h"
#include "commands/cheat_codes.h"
#include "commands/commands.h"
#include "commands/edit_modes.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "host/host.h"
#include "network/network.h"
#include "platform/keyboard_test_support.h"
#include "platform/utility.h"
#include "race/race_state.h"

class CommandStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        keyboard_.Start({});
        for (int n = 0; n < kGame_text_count; n++) {
            texts_[n] = "text " + std::to_string(n);
            gGame_texts[n] = texts_[n].data();
        }
        ResetCommandState();
    }
    void TearDown() override {
        ResetCommandState();
        for (char*& text : gGame_texts) {
            text = nullptr;
        }
        keyboard_.End();
    }
    static void ResetCommandState() {
        ResetHeadups();
        ResetEditModesForTests();
        ResetAccessoryEditorForTests();
        gCheat_state = 0;
        gFlying_allowed = 0;
        gCar_flying = 0;
        gNet_mode = 0;
        gRace_exit_request = 0;
        gRace_outcome = -1;
    }
    // Every kind-4 text on the head-up display or waiting for it, oldest
    // first.
    static std::vector<std::string> Notices() {
        std::vector<std::string> texts;
        for (const tHeadup_slot& slot : gHeadup_slots) {
            if (slot.state != eHeadup_free && slot.kind == 4) {
                texts.push_back(slot.text);
            }
        }
        for (int i = 0; i < gHeadup_queue_count; i++) {
            texts.push_back(gHeadup_queue[i].text);
        }
        return texts;
    }
    static std::string LastNotice() {
        std::vector<std::string> texts = Notices();
        return texts.empty() ? "" : texts.back();
    }

    KeyboardForTest keyboard_;
    std::string texts_[kGame_text_count];
};

#endif
