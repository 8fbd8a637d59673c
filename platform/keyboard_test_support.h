// Shared by the tests of the keyboard layer and its users: a started
// keyboard with a key map of the test's choosing.
#ifndef PLATFORM_KEYBOARD_TEST_SUPPORT_H
#define PLATFORM_KEYBOARD_TEST_SUPPORT_H

#include <cstring>
#include <initializer_list>
#include <utility>

#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"

// Starts the platform, the keyboard and the clock; every action is on key 62
// (no key) except the (action, key code) pairs given. End restores the map.
class KeyboardForTest {
  public:
    void Start(std::initializer_list<std::pair<int, int>> actions) {
        ResetPlatformForTest();
        PDInitKeyboard();
        PDInitTimers();
        ResetKeyboardForTests();
        std::memcpy(saved_mapping_, gKey_mapping, sizeof(saved_mapping_));
        for (int32_t& key : gKey_mapping) {
            key = 62;
        }
        for (const auto& [action, code] : actions) {
            gKey_mapping[action] = code;
        }
    }
    void End() {
        std::memcpy(gKey_mapping, saved_mapping_, sizeof(saved_mapping_));
        ResetKeyboardForTests();
        EndPlatformTest();
    }

  private:
    int32_t saved_mapping_[kKey_action_count];
};

#endif
