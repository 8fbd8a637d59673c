// Shared by the tests of the cheats, edit keys and editors: a started
// keyboard with no action on a key, game texts "text N", the head-up
// display empty, and every cheat and edit state off.
#ifndef COMMANDS_COMMANDS_TEST_SUPPORT_H
#define COMMANDS_COMMANDS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cars/cars_test_support.h"
#include "commands/accessory_editor.h"
#include "commands/cheat_codes.h"
#include "commands/commands.h"
#include "commands/edit_modes.h"
#include "commands/special_volume_editor.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "host/host.h"
#include "kit/datafile.h"
#include "kit/registry.h"
#include "network/network.h"
#include "platform/keyboard_test_support.h"
#include "platform/utility.h"
#include "race/race_state.h"
#include "world/track.h"

// Every cheat and edit state off, the head-up display empty.
inline void ResetCommandState() {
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
inline std::vector<std::string> Notices() {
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
inline std::string LastNotice() {
    std::vector<std::string> texts = Notices();
    return texts.empty() ? "" : texts.back();
}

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
    KeyboardForTest keyboard_;
    std::string texts_[kGame_text_count];
};

// The demo track with the editors' registered models and materials, the
// player's car (a bare record) standing on the start straight under the
// camera, and the editors' files (the accessory pair, SPECSAVE.TXT) in a
// folder of the test's own.
class EditorTrackTest : public CarTest {
  protected:
    void SetUp() override {
        CarTest::SetUp();
        UseDemoDataForCars(data_path_);
        // The keyboard as KeyboardForTest starts it, without a second
        // platform reset.
        PDInitKeyboard();
        PDInitTimers();
        ResetKeyboardForTests();
        ResetCommandState();
        char path[kPath_capacity];
        JoinPath(path, gApplication_path, "REG/MATERIAL/EDITORS.MAT");
        materials_.resize(16);
        int count = (int)BrMaterialLoadMany(path, materials_.data(), (br_uint32)materials_.size());
        materials_.resize(count);
        BrMaterialAddMany(materials_.data(), count);
        JoinPath(path, gApplication_path, "REG/MODELS/EDITORS.DAT");
        models_.resize(16);
        count = (int)BrModelLoadMany(path, models_.data(), (br_uint32)models_.size());
        models_.resize(count);
        BrModelAddMany(models_.data(), count);
        track_.Load();
        std::filesystem::create_directories(folder_.Path("EDIT"));
        std::snprintf(gTrack_spec.accessory_actor_file, kPath_capacity, "%s", Edit("DUSTACC.ACT").c_str());
        std::snprintf(gTrack_spec.accessory_model_file, kPath_capacity, "%s", Edit("DUSTACC.DAT").c_str());
        std::memcpy(saved_load_folder_, gTrack_load_folder, sizeof saved_load_folder_);
        std::snprintf(gTrack_load_folder, kPath_capacity, "%s", folder_.Path("EDIT").c_str());
        car_ = tCar_spec{};
        car_.car_master_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        car_.car_master_actor->t.t.mat.m[3][0] = 0.5f;
        car_.car_master_actor->t.t.mat.m[3][2] = -3.0f;
        saved_self_ = gSelf_car_spec;
        saved_viewed_ = gViewed_car;
        gSelf_car_spec = gViewed_car = &car_;
        saved_camera_ = gCamera_to_world;
        BrMatrix34Identity(&gCamera_to_world);
        gCamera_to_world.m[3][0] = 0.5f;
        gCamera_to_world.m[3][1] = 0.5f;
        gCamera_to_world.m[3][2] = -3.0f;
    }
    void TearDown() override {
        HoldOnlyKeys({"LSHIFT", "LALT", "LCTRL", "CAPSLOCK"}, {});
        ResetCommandState();
        if (gSpecial_volume_editing) {
            StopSpecialVolumeEditing();
        }
        gCamera_to_world = saved_camera_;
        gSelf_car_spec = saved_self_;
        gViewed_car = saved_viewed_;
        BrActorFree(car_.car_master_actor);
        std::memcpy(gTrack_load_folder, saved_load_folder_, sizeof saved_load_folder_);
        track_.Dispose();
        BrModelRemoveMany(models_.data(), (int)models_.size());
        for (br_model* model : models_) {
            BrModelFree(model);
        }
        BrMaterialRemoveMany(materials_.data(), (int)materials_.size());
        for (br_material* material : materials_) {
            BrMaterialFree(material);
        }
        ResetKeyboardForTests();
        CarTest::TearDown();
    }
    std::string Edit(const std::string& name) const { return folder_.Path("EDIT/" + name); }
    // Exactly these modifier keys held, as the next frame reads them.
    void Hold(const std::vector<const char*>& keys) {
        ASSERT_TRUE(HoldOnlyKeys({"LSHIFT", "LALT", "LCTRL", "CAPSLOCK"}, keys));
        ResetKeyStamps();
        PollKeys();
    }

    DemoTrackForTest track_;
    tCar_spec car_{};
    std::vector<br_material*> materials_;
    std::vector<br_model*> models_;
    char saved_load_folder_[kPath_capacity] = "";
    tCar_spec* saved_self_ = nullptr;
    tCar_spec* saved_viewed_ = nullptr;
    br_matrix34 saved_camera_{};
};

#endif
