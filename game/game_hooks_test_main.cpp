// Linked into every test program of the game library: its tests run with
// the game's hooks installed, as the program runs.
#include <gtest/gtest.h>

#include "game/game_hooks.h"

namespace {

class GameHooksEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { InstallGameHooks(); }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new GameHooksEnvironment);

}  // namespace
