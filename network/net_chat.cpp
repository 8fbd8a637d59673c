// Chat in a network race: a line typed and sent to the other players as a
// head-up message behind the sender's name; the keypad digits put in one
// of the ten taunt lines of ABUSE.TXT.
#include "network/net_chat.h"

#include <cstdio>
#include <cstring>

#include "commands/commands.h"
#include "game/headup.h"
#include "host/host.h"
#include "kit/kit_memory.h"
#include "kit/pixelmap.h"
#include "network/net_internal.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/poly_fonts.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/race_options.h"

// Zero is off, 1 waits until no key is down, and 2 takes keys. ProcessChatTyping makes the step
// from 1 to 2, so the key that opened the chat never types into it.
int gChat_typing = 0;
uint32_t gNet_withdraw_time = 0;

namespace {

enum {
    kName_room = 20,
    kChat_text_capacity = 64,
    kFirst_repeat_ms = 500,
    kRepeat_ms = 100,
    kChat_key_entry = 71,
    kChat_font_kind = 6,
    kPrompt_text = 227,
    kCursor_bit = 1 << 9,
};

// The name and ": " go into the room in front of the text when it is sent.
char gMessage[kName_room + kChat_text_capacity] = {};
// The sent string must be one block, so the text starts 20 bytes into gMessage and the name is
// later written backwards from here.
char* const gText = gMessage + kName_room;
char* gTaunt_lines[kNet_taunt_lines] = {};
// Set once the line is sent or given up. Typing stays on but takes no further keys until all are
// released, so a closing key still held down has no second effect.
int gFinishing = 0;
int gLast_key = -1;
uint32_t gNext_repeat = 0;

int TextLength() { return (int)std::strlen(gText); }

bool AllowsMessages() {
    // The null test must come before the options are read through the pointer.
    return gNet_mode != eNet_mode_none && gNet_current_game != nullptr &&
           gNet_current_game->options.enable_text_messages;
}

// Builds the message in place instead of copying the text. For a three-letter name, start is gText
// - 5: three bytes of name, a colon and a space, then the text already there.
void Send() {
    tNet_player* me = NetPlayerFromID(gThis_net_player_id);
    const char* name = me != nullptr ? me->player_name : "";
    size_t length = strnlen(name, kNet_player_name_capacity);
    // The room of 20 bytes holds at most 18 characters of name plus the two separators. A longer
    // one would put start in front of gMessage.
    if (length > kName_room - 2) return;
    char* start = gText - length - 2;
    std::memcpy(start, name, length);
    start[length] = ':';
    start[length + 1] = ' ';
    gText[kChat_text_capacity - 1] = '\0';
    NetSendHeadupToAllPlayers(start);
    gText[0] = '\0';
    ShowHeadupMessage(4, 0, 1000, -4, GetGameText(226));
    gFinishing = 1;
}

void TakeTypedCharacters() {
    for (int c = PDGetNextTypedChar(); c != 0 && c != -1; c = PDGetNextTypedChar()) {
        int length = TextLength();
        // When 63 characters are in, the loop goes on without storing, so the queue is still
        // emptied and the surplus does not turn up at a later key press.
        if (length >= kChat_text_capacity - 1) continue;
        if (c < 32 || c > 255) continue;
        gText[length] = (char)c;
        gText[length + 1] = '\0';
        DebugPrintf("NETMESSAGE: '%s'", gText);
    }
}

}  // namespace

void StartChatTyping() {
    if (AllowsMessages()) gChat_typing = 1;
}

void ProcessChatTyping() {
    if (!gChat_typing || !AllowsMessages()) return;
    int key = ReadPressedKeyCode();
    // Characters queued before this point are thrown away, among them any that the opening key
    // produced.
    if (gChat_typing == 1) {
        if (key == -1) {
            gChat_typing = 2;
            PDClearTypedChars();
        }
        return;
    }
    if (gFinishing) {
        if (key == -1) {
            gFinishing = 0;
            gChat_typing = 0;
        }
        return;
    }
    uint32_t now = PDGetMilliseconds();
    // A change of key acts at once and sets the long delay. Releasing counts as a change to -1,
    // which is why pressing the same key twice quickly works twice.
    if (key != gLast_key) {
        gLast_key = key;
        // The difference is taken as signed, so the test still holds when the millisecond counter
        // wraps round.
        gNext_repeat = now + kFirst_repeat_ms;
    } else if ((int32_t)(now - gNext_repeat) >= 0) {
        gNext_repeat = now + kRepeat_ms;
    } else {
        return;
    }
    if (key == -1 || key == 0) return;
    if (key == 2 || key == 3 || key == 53 || key == 63 || key == gKey_mapping[kChat_key_entry]) {
        gFinishing = 1;
    } else if (key == 50 || key == 65 || key == 70) {
        int length = TextLength();
        if (length > 0) gText[length - 1] = '\0';
    } else if (key == 51 || key == 52) {
        Send();
    } else if (key >= 81 && key <= 90) {
        int line = key == 81 ? 9 : key - 82;
        if (gTaunt_lines[line] != nullptr) {
            std::snprintf(gText, kChat_text_capacity, "%s", gTaunt_lines[line]);
        }
    } else if ((key >= 75 && key <= 80) || (key >= 91 && key <= 105)) {
        // These keys close the chat at once, without the wait through gFinishing.
        gChat_typing = 0;
    } else {
        TakeTypedCharacters();
    }
}

void DrawChatTyping() {
    if (!gChat_typing || gNet_mode == eNet_mode_none || gBack_screen == nullptr) return;
    int length = TextLength();
    // Bit 9 of the clock flips every 512 ms, giving the blink. The cursor needs a free place
    // before the terminator, so a full line of 63 shows none.
    int cursor = length < kChat_text_capacity - 1 && (PDGetMilliseconds() & kCursor_bit);
    if (cursor) {
        gText[length] = '_';
        gText[length + 1] = '\0';
    }
    const tPixelmap_font* font = &gPixelmap_fonts[kChat_font_kind];
    int w = gBack_screen->width;
    int h = GetPolyFontHeight(SlotOfPixelmapFont(font));
    int y = NetChatLineY(gBack_screen->height);
    DimRectangle(gBack_screen, w * 15 / 100, y - h, w * 85 / 100, y + 6 * h, 1);
    DrawTextInFont(w * 20 / 100, y, font, GetGameText(kPrompt_text));
    DrawTextInFontKind(font, gText, w * 20 / 100, y + 2 * h, w * 80 / 100, 0);
    // Takes the cursor out again. If it stayed, it would be sent or edited as part of the text.
    gText[length] = '\0';
}

int NetChatLineY(int screen_height) { return screen_height / 5; }

const char* NetChatText() { return gText; }

void NetResetChat() {
    gChat_typing = 0;
    gFinishing = 0;
    gLast_key = -1;
    gNext_repeat = 0;
    gText[0] = '\0';
}

void LoadTauntLines() {
    gText[0] = '\0';
    // The pointers are overwritten, not freed, so lines from an earlier load must go through
    // FreeTauntLines first.
    for (char*& line : gTaunt_lines) line = nullptr;
    char path[512];
    // The 16 bytes held back leave room for the nine characters of the file name and the
    // terminator.
    PDGetApplicationPath(path, sizeof path - 16);
    std::strcat(path, "ABUSE.TXT");
    FILE* file = HostFopen(path, "rt");
    if (file == nullptr) return;
    char line[256];
    for (int i = 0; i < kNet_taunt_lines && std::fgets(line, sizeof line, file) != nullptr; i++) {
        // Cuts before the line end is stripped; a shorter line has its own terminator earlier and
        // is not changed. An empty line in the file is stored as an empty string, not as null.
        line[kChat_text_capacity - 1] = '\0';
        size_t length = std::strlen(line);
        while (length > 0 && (signed char)line[length - 1] < 32) line[--length] = '\0';
        gTaunt_lines[i] = (char*)BrMemAllocate(length + 1, kMem_abuse_text);
        if (gTaunt_lines[i] != nullptr) std::memcpy(gTaunt_lines[i], line, length + 1);
    }
    std::fclose(file);
}

void FreeTauntLines() {
    for (char*& line : gTaunt_lines) {
        BrMemFree(line);
        line = nullptr;
    }
}

const char* NetTauntLine(int index) { return index >= 0 && index < kNet_taunt_lines ? gTaunt_lines[index] : nullptr; }
