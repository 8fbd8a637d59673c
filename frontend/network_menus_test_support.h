// Shared by the network menus' tests: the front-end fixture with the demo's
// race lists, named game texts and the network on the in-memory sockets.
#ifndef FRONTEND_NETWORK_MENUS_TEST_SUPPORT_H
#define FRONTEND_NETWORK_MENUS_TEST_SUPPORT_H

#include <filesystem>
#include <string>

#include "frontend/frontend_test_support.h"
#include "frontend/menu_hooks.h"
#include "game/races.h"
#include "host/host_net.h"
#include "network/net_internal.h"
#include "platform/memory.h"
#include "platform/storage.h"
#include "race/race_options.h"
#include "race/race_state.h"

// Each test starts from known global state. SetUp saves the game texts, the network settings
// blocks and the game type before it replaces them, and TearDown puts them back, so a test may
// write these globals freely.
class NetworkMenusTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        namespace fs = std::filesystem;
        std::string demo = DemoDataPath();
        std::string data = gData_folder->path() + "/DATA";
        for (const char* name : {"RACES.TXT", "NETRACES.TXT"}) {
            // Overwriting matters because the data folder may already hold a list of the same
            // name.
            fs::copy_file(demo + "/" + name, data + "/" + name, fs::copy_options::overwrite_existing);
        }
        for (int i = 0; i < kGame_text_count; i++) {
            saved_texts_[i] = gGame_texts[i];
        }
        // Texts 50 to 239 become "T50" to "T239", so a test can tell by the text alone which
        // number a menu item shows. The range takes in the target labels, 232 to 235.
        for (int i = 50; i < 240; i++) {
            std::snprintf(texts_[i], sizeof texts_[i], "T%d", i);
            gGame_texts[i] = texts_[i];
        }
        saved_settings_[0] = gNet_settings[0];
        for (int i = 0; i < kNet_settings_block_count; i++) {
            saved_settings_[i] = gNet_settings[i];
            // Each block is zeroed first, so just the open game flag and the 3000 credits are set
            // when a test begins.
            gNet_settings[i] = {};
            gNet_settings[i].open_game = 1;
            gNet_settings[i].starting_credits = 3000;
        }
        saved_type_ = gNet_game_type;
        gNet_game_type = 0;
        gGame_state = eGame_main_menus;
        unsetenv("RUCKSTORM_NET");
        unsetenv("RUCKSTORM_NET_INSTANCE");
        // The in-memory sockets have to be chosen before NetInitialise brings the network up.
        HostNetUseMemory(1);
        gNetwork_ini_path_valid = 0;
        ASSERT_EQ(NetInitialise(), 1);
        FRONTEND_ResetNetworkMenuForTests();
        FRONTEND_InitMenuRecords();
        LoadInterfaceStrings();
        // The menus load the lists they show (and free the one before).
        gRaces = nullptr;
        gRace_count = 0;
    }
    void TearDown() override {
        // The menu lets go of its network state while the network is still running; the shutdown
        // and the switch away from the in-memory sockets come after.
        FRONTEND_ResetNetworkMenuForTests();
        if (gCar_storage_space.models != nullptr) {
            FreeStorageSpaceArrays(&gCar_storage_space);
        }
        NetShutdown();
        NetResetState();
        HostNetUseMemory(0);
        ApplyPendingSavedGame();
        for (int i = 0; i < kGame_text_count; i++) {
            gGame_texts[i] = saved_texts_[i];
        }
        for (int i = 0; i < kNet_settings_block_count; i++) {
            gNet_settings[i] = saved_settings_[i];
        }
        gNet_game_type = saved_type_;
        gNet_start_hold = gNet_race_started = 0;
        gNet_car_list_request_time = 0;
        gGame_state = 0;
        // Only a list loaded by a menu is freed here. The fixture's own races_ is kept and becomes
        // the current list again, with its six races.
        if (gRaces != races_) {
            DisposeRaces(gRaces, gRace_count);
        }
        gRaces = races_;
        gRace_count = 6;
        FrontendTest::TearDown();
    }
    // A game found on the network, as the search hands it over.
    static tNet_game_details* FoundGame(int k, int players, int open = 1, int not_started = 1, int type = 0) {
        // The record comes from the game's allocator, not from new, and is zeroed before use. Its
        // node bytes read 127, 0, 0, k, so games with different k below 256 have different
        // addresses.
        tNet_game_details* game =
            static_cast<tNet_game_details*>(MemAllocate(sizeof(tNet_game_details), kMem_net_pid_details));
        std::memset(game, 0, sizeof *game);
        game->address.node[0] = 127;
        game->address.node[3] = (uint8_t)k;
        std::snprintf(game->name, sizeof game->name, "GAME %d", k);
        game->player_count = players;
        game->options.open_game = open;
        game->not_started = not_started;
        game->type = type;
        return game;
    }

    // gGame_texts points straight into these buffers during a test, so the saved pointers must be
    // back before the fixture is destroyed.
    char texts_[kGame_text_count][16] = {};
    char* saved_texts_[kGame_text_count] = {};
    tNet_settings saved_settings_[kNet_settings_block_count];
    int saved_type_ = 0;
};

#endif
