// The menu records with the demo's description files: every item that shows
// an interface string has one of its own.
#include <string>

#include "frontend/frontend_test_support.h"

namespace {

// An interface string the demo has not written reads "Text N" (or nothing).
bool Missing(int number) {
    std::string text = IStrings_Get(number);
    return text.empty() || text == "Text " + std::to_string(number);
}

TEST_F(FrontendTest, EveryInterfaceStringAMenuShowsIsWritten) {
    LoadInterfaceStrings();
    FRONTEND_InitMenuRecords();
    int shown = 0;
    for (tFrontend_menu* menu : gFrontend_menus) {
        FRONTEND_LoadMenuFile(menu);
        ASSERT_TRUE(menu->loaded) << menu->name;
        for (int i = 0; i < menu->item_count; i++) {
            int kind = menu->items[i].kind;
            if (kind < 0 || kind > kItem_string_last) {
                continue;
            }
            shown++;
            EXPECT_FALSE(Missing(kind)) << menu->name << " item " << i << " shows interface string " << kind;
        }
    }
    EXPECT_GT(shown, 100);
    // The check itself sees a string the demo has not written.
    EXPECT_TRUE(Missing(5));
}

}  // namespace
