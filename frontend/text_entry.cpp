// Text entry on a menu item, and the player-name entry built on it.
#include <cstring>

#include "frontend/frontend_internal.h"
#include "frontend/interface_screen.h"
#include "game/game_main.h"
#include "game/options.h"
#include "host/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/pd_input.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"

namespace {

enum { kName_length = 8, kWait_step_ms = 10 };

// The short wait before an entry reads keys, so that the key that began it
// is not typed; the window's events are served meanwhile, so a close still
// quits and the wait ends under the null host.
void WaitBeforeTyping() {
    uint32_t start = PDGetMilliseconds();
    while (PDGetMilliseconds() - start < kFrontend_edit_wait_ms) {
        PDServiceMessages();
        HostSleep(kWait_step_ms);
    }
}

}  // namespace

void FRONTEND_StartItemTextEntry(tFrontend_menu* menu, int item, const char* text, int max_length) {
    tFrontend_item& it = menu->items[item];
    if (max_length >= static_cast<int>(sizeof it.text)) {
        max_length = sizeof it.text - 1;
    }
    std::strncpy(gFrontend.edit_old, it.text, sizeof gFrontend.edit_old - 1);
    gFrontend.edit_old[sizeof gFrontend.edit_old - 1] = '\0';
    std::strncpy(it.text, text, sizeof it.text - 1);
    it.text[sizeof it.text - 1] = '\0';
    gFrontend.editing_item = item;
    gFrontend.edit_text = it.text;
    gFrontend.edit_max = max_length;
    gTyping_field = item;
    WaitBeforeTyping();
}

int FRONTEND_EditItemText() {
    char* text = gFrontend.edit_text;
    if (text == nullptr) {
        return -1;
    }
    // A text longer than the maximum (a name given elsewhere) stays whole
    // until it is edited; typing adds nothing past the maximum.
    int length = static_cast<int>(std::strlen(text));
    FRONTEND_PollKeys();
    int code = ReadPressedKeyCode();
    if (code < 0) {
        return 0;
    }
    if (code == kFe_key_backspace) {
        if (length > 0) {
            text[length - 1] = '\0';
        }
        return 1;
    }
    if (code == kFe_key_return) {
        if (text[0] == '\0') {
            std::strcpy(text, gFrontend.edit_old);
        }
        return -1;
    }
    if (code == kFe_key_escape) {
        std::strcpy(text, gFrontend.edit_old);
        return -2;
    }
    uint32_t c = PDKeyTypedChar(code);
    if (c >= ' ' && c < 0x7F && length < gFrontend.edit_max) {
        text[length] = static_cast<char>(c);
        text[length + 1] = '\0';
    }
    return 1;
}

void FRONTEND_EndItemTextEntry(tFrontend_menu* menu) {
    (void)menu;
    gFrontend.editing_item = -1;
    gFrontend.edit_text = nullptr;
    gTyping_field = -1;
}

void FRONTEND_ToggleNameEntry(tFrontend_menu* menu, int item) {
    tFrontend_item& it = menu->items[item];
    if (gFrontend.editing_item != item) {
        gFrontend.hide_pointer = 1;
        HideMousePointer();
        it.font = 2;
        it.highlight_font = 3;
        FRONTEND_StartItemTextEntry(menu, item, gPlayer_name, kName_length);
        return;
    }
    gFrontend.hide_pointer = 0;
    ShowMousePointer();
    it.font = 1;
    it.highlight_font = 1;
    gFrontend.edit_old[0] = '\0';
    FRONTEND_EndItemTextEntry(menu);
    SaveOptions();
    // Left as it was, the name stays whole; an edited one is cut to 8.
    if (it.text[0] != '\0' && std::strcmp(it.text, gPlayer_name) != 0) {
        std::strncpy(gPlayer_name, it.text, kName_length);
        gPlayer_name[kName_length] = '\0';
        SaveOptions();
    }
    FRONTEND_SizeMenuItems(menu);
}

int FRONTEND_ServiceNameEntry(tFrontend_menu* menu) {
    if (gFrontend.editing_item < 0 || gFrontend.editing_item >= menu->item_count) {
        return 0;
    }
    EnableKeyRepeat();
    if (FRONTEND_EditItemText() < 0) {
        FRONTEND_ToggleNameEntry(menu, gFrontend.editing_item);
    }
    ServiceGameInMenus();
    return 1;
}
