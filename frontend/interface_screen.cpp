// The interface screen runner and the menus' key-repeat switch.
#include "frontend/interface_screen.h"

#include <cstring>

#include "frontend/frontend_internal.h"
#include "platform/flic_player.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_pointer.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/random.h"
#include "race/race_state.h"
#include "sound/sound.h"

// Runs a modal screen in which direction keys change a value and a slot, with hooks that may alter
// both, until a hook, the escape key or a timeout ends it. The running screen's state is kept in a
// single gInterface, so its spec, value and disabled list belong to one screen at a time. Each
// pass takes keys first, then the frame hook, escape and the exit test, and steps off disabled
// values in between. A typeable screen also owns a pool of animated characters that lives only as
// long as the screen.
int gTyping_field = -1;

namespace {

struct tInterface_state {
    tInterface_spec* spec;
    int slot;
    int value;
    uint32_t time_out_start;
    int disabled[kInterface_disabled_capacity];
    int disabled_count;
    int arrows_navigate_while_typing;
    int first_skip;
};
tInterface_state gInterface;

enum { kInterface_key_ignored = 4, kTyping_font_kind = 0 };

struct tTyping_char {
    char own;
    int frames_left;  // of random capitals before it settles
};
tTyping_char* gTyping_pool = nullptr;
int gTyping_used = 0;

// Reuses a pool that still exists and clears it either way, so a new screen starts with no entries
// in use.
void MakeTypingPool() {
    if (gTyping_pool == nullptr) {
        gTyping_pool = static_cast<tTyping_char*>(MemAllocate(sizeof(tTyping_char) * kTyping_pool_size, kMem_misc));
    }
    std::memset(gTyping_pool, 0, sizeof(tTyping_char) * kTyping_pool_size);
    gTyping_used = 0;
}

// May be called with no pool. The null pointer afterwards is what makes the functions on typing
// characters report that there is no entry.
void FreeTypingPool() {
    if (gTyping_pool != nullptr) {
        MemFreeAndClear(reinterpret_cast<void**>(&gTyping_pool));
    }
    gTyping_used = 0;
}

const int kDirection_keys[kInterface_direction_count][2] = {
    {kFe_key_left, kFe_key_pad_left},
    {kFe_key_right, kFe_key_pad_right},
    {kFe_key_up, kFe_key_pad_up},
    {kFe_key_down, kFe_key_pad_down},
};

int IsDisabled(int value) {
    for (int i = 0; i < gInterface.disabled_count; i++) {
        if (gInterface.disabled[i] == value) {
            return 1;
        }
    }
    return 0;
}

// Moves a disabled value on in its direction of travel, wrapping within the
// slot's Up bounds. The walk ends after one full cycle, so a screen whose
// every value is disabled cannot hang.
void SkipDisabledValues(int previous) {
    if (!IsDisabled(gInterface.value)) {
        return;
    }
    if (gInterface.first_skip) {
        gInterface.first_skip = 0;
        gInterface.value = previous;
        return;
    }
    // The Up bounds serve every direction of travel, so a slot with disabled values needs them
    // filled in even if only left and right move it.
    const tInterface_direction& up = gInterface.spec->directions[eInterface_up];
    int slot = gInterface.slot >= 0 && gInterface.slot < kInterface_slot_count ? gInterface.slot : 0;
    int low = up.minimum[slot];
    int high = up.maximum[slot];
    if (high < low) {
        return;
    }
    // With bounds 0 to 4, moving from 1 onto a disabled 2 gives step 1 and tries 3 next.
    int step = previous < gInterface.value ? 1 : -1;
    int value = gInterface.value;
    for (int n = 0; n <= high - low; n++) {
        value += step;
        if (value > high) {
            value = low;
        } else if (value < low) {
            value = high;
        }
        // Reaching the previous value also ends the walk, so the selection returns there when
        // nothing else is enabled.
        if (value == previous || !IsDisabled(value)) {
            break;
        }
    }
    gInterface.value = value;
}

// Hooks can write any number to the slot, so it is checked before it indexes a spec array.
int ValidSlot(int slot) { return slot >= 0 && slot < kInterface_slot_count; }

// One direction key of the current slot.
void HandleDirection(int direction) {
    const tInterface_direction& d = gInterface.spec->directions[direction];
    int slot = gInterface.slot;
    if (!ValidSlot(slot)) {
        return;
    }
    if (d.step[slot] != 0) {
        gInterface.value += d.step[slot];
        // Overshooting a bound lands on the opposite one, whatever the step: with bounds 0 to 4, a
        // step of 1 from 4 gives 0.
        if (gInterface.value < d.minimum[slot]) {
            gInterface.value = d.maximum[slot];
        } else if (gInterface.value > d.maximum[slot]) {
            gInterface.value = d.minimum[slot];
        }
        StartSound(gInterface_outlet, kSound_interface_move);
    }
    // The veto runs even when the step is 0 and sees the value already moved. A nonzero answer
    // only blocks the slot change; undoing the move is up to the hook, which can write the value.
    int vetoed = d.veto[slot] != nullptr ? d.veto[slot](&gInterface.value, &gInterface.slot) : 0;
    if (!vetoed && d.next_slot[slot] >= 0) {
        gInterface.slot = d.next_slot[slot];
    }
}

// Called after each stage that can change the value, with the last settled value telling the
// direction of travel. A value that did not change is not checked, even if it has just been
// disabled.
void SkipIfChanged(int* last_value) {
    if (gInterface.value != *last_value) {
        SkipDisabledValues(*last_value);
        *last_value = gInterface.value;
    }
}

}  // namespace

void EnableKeyRepeat() { gKey_repeat_mode = 1; }

void DisableKeyRepeat() { gKey_repeat_mode = 0; }

// The flag outlasts the screen: starting another one does not clear it, so it holds until the
// matching stop call.
void LetArrowsNavigateWhileTyping() { gInterface.arrows_navigate_while_typing = 1; }

void StopArrowsNavigatingWhileTyping() { gInterface.arrows_navigate_while_typing = 0; }

void RestartInterfaceTimeout() { gInterface.time_out_start = PDGetMilliseconds(); }

// A value already listed gives its existing index. The list is emptied when a screen starts,
// before its start hooks, so entries have to be added from those hooks or later.
int DisableInterfaceEntry(int value) {
    for (int i = 0; i < gInterface.disabled_count; i++) {
        if (gInterface.disabled[i] == value) {
            return i;
        }
    }
    if (gInterface.disabled_count >= kInterface_disabled_capacity) {
        return -1;
    }
    gInterface.disabled[gInterface.disabled_count] = value;
    return gInterface.disabled_count++;
}

int TypingPoolSize() { return gTyping_pool != nullptr ? int{kTyping_pool_size} : 0; }

int AddTypingChar(char c) {
    if (gTyping_pool == nullptr || gTyping_used >= kTyping_pool_size) {
        return -1;
    }
    gTyping_pool[gTyping_used] = {c, kTyping_roll_frames};
    return gTyping_used++;
}

// Each call uses up one frame, so it should be called once per drawn frame: the first 4 calls give
// random capitals, the fifth and later ones the character itself.
char StepTypingChar(int index) {
    if (gTyping_pool == nullptr || index < 0 || index >= gTyping_used) {
        return 0;
    }
    tTyping_char& ch = gTyping_pool[index];
    if (ch.frames_left <= 0) {
        return ch.own;
    }
    ch.frames_left--;
    return static_cast<char>(RandomIntInRange('A', 'Z'));
}

int DoInterfaceScreen(tInterface_spec* spec, int initial_value) {
    if (spec == nullptr) {
        return initial_value;
    }
    // Kept so that the loop can notice a hook moving the game to the main menus.
    int state_at_start = gGame_state;
    gTyping_field = -1;
    EnableKeyRepeat();
    gInterface.spec = spec;
    gInterface.disabled_count = 0;
    ResetTransientFlics();
    RestartInterfaceTimeout();
    gInterface.value = initial_value;
    gInterface.slot = spec->initial_slot;
    gInterface.first_skip = 1;
    // The pool and font must exist before the start hooks run, as these may already add
    // characters.
    if (spec->typeable) {
        MakeTypingPool();
        LoadFont(kTyping_font_kind);
    }
    if (spec->start_hook_1 != nullptr) {
        spec->start_hook_1(&gInterface.value, &gInterface.slot);
    }
    if (spec->start_hook_2 != nullptr) {
        spec->start_hook_2(&gInterface.value, &gInterface.slot);
    }
    // The first skip of a screen: a disabled start value is dropped.
    if (IsDisabled(gInterface.value)) {
        gInterface.value = -1;
    }
    gInterface.first_skip = 0;
    // Keeps the key or button that opened the screen from acting on it as well.
    WaitForInputRelease();
    gFrontend_mouse_in_use = 0;

    int last_value = gInterface.value;
    int frame_result = 1;
    int escaped = 0;
    int timed_out = 0;
    for (;;) {
        SkipIfChanged(&last_value);
        // Repeat is off for this poll, so the key code is read in the plain mode; the direction
        // keys below then use the menu mode.
        DisableKeyRepeat();
        FRONTEND_PollKeys();
        int code = ReadPressedKeyCode();
        // Any key code but the ignored one counts as activity, which restarts the timeout and
        // hands control back to the keyboard.
        if (code >= 0 && code != kInterface_key_ignored) {
            gFrontend_mouse_in_use = 0;
            RestartInterfaceTimeout();
        }
        EnableKeyRepeat();
        int typing = gTyping_field >= 0;
        for (int direction = 0; direction < kInterface_direction_count; direction++) {
            int sideways = direction == eInterface_left || direction == eInterface_right;
            // Left and right do not change the value during typing unless a screen asked for that;
            // up and down still do.
            if (sideways && typing && !gInterface.arrows_navigate_while_typing) {
                continue;
            }
            if (KeyIsDown(kDirection_keys[direction][0]) || KeyIsDown(kDirection_keys[direction][1])) {
                HandleDirection(direction);
            }
        }
        // In a slot that follows typing, the value is tied to the field being edited.
        if (typing && !gInterface.arrows_navigate_while_typing && ValidSlot(gInterface.slot) &&
            spec->follow_typing[gInterface.slot] && gTyping_field != gInterface.value) {
            gInterface.value = gTyping_field;
        }
        SkipIfChanged(&last_value);
        // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
        // 0x100 is 512 ms.
        timed_out = spec->time_out_ms != 0 &&
                    PDGetMilliseconds() - gInterface.time_out_start >= static_cast<uint32_t>(spec->time_out_ms);
        RestoreMouseBackgrounds(1);
        // Read again because a direction key may have changed the slot; an invalid one uses the
        // hooks of slot 0.
        int slot = ValidSlot(gInterface.slot) ? gInterface.slot : 0;
        // A slot without a frame hook ends the screen after this pass.
        int done = 1;
        frame_result = 1;
        if (spec->frame_hook[slot] != nullptr) {
            frame_result = spec->frame_hook[slot](&gInterface.value, &gInterface.slot);
            done = frame_result;
        }
        escaped = 0;
        if (KeyIsDown(kFe_key_escape)) {
            StartSound(gInterface_outlet, kSound_interface_back_out);
            escaped = spec->escape_hook[slot] != nullptr ? spec->escape_hook[slot](&gInterface.value, &gInterface.slot)
                                                         : spec->escape_result[slot];
            // Escape during typing only leaves the field; a further press is needed to leave the
            // screen.
            if (escaped && gTyping_field >= 0 && !gInterface.arrows_navigate_while_typing) {
                if (spec->get_text != nullptr) {
                    char text[256] = "";
                    int length = 0;
                    spec->get_text(0, text, &length);
                }
                gTyping_field = -1;
                escaped = 0;
            }
        }
        SkipIfChanged(&last_value);
        // A hook that sent the game to the main menus ends this screen as if it had been escaped.
        if (gGame_state == eGame_main_menus && state_at_start != eGame_main_menus) {
            escaped = 1;
        }
        // Runs on every pass, even one that is already ending, and may still change the value that
        // is returned.
        int exit_now = spec->exit_test != nullptr && spec->exit_test(&gInterface.value, &gInterface.slot);
        if (exit_now || done || timed_out || escaped) {
            break;
        }
    }
    gTyping_field = -1;
    // Mirrors the setup: the font is released just when it was loaded.
    if (spec->typeable) {
        FreeTypingPool();
        DisposeFont(kTyping_font_kind);
    }
    RestoreMouseBackgrounds(1);
    FinishTransientFlics();
    for (int array = 0; array < kInterface_flic_arrays; array++) {
        for (int i = 0; spec->flics[array] != nullptr && i < spec->flic_triple_count; i++) {
            FreeFlicData(spec->flics[array][i]);
        }
    }
    // Settling on the escape value counts as escaping, even if it was confirmed normally, and the
    // filter then gets a frame result of 0.
    if (gInterface.value == spec->escape_value) {
        escaped = 1;
        frame_result = 0;
    }
    if (escaped) {
        gInterface.value = spec->escape_value;
    }
    int result = gInterface.value;
    // The filter sees the value after the escape replacement and has the last word on the result.
    if (spec->result_filter != nullptr) {
        result = spec->result_filter(gInterface.value, gInterface.slot, frame_result, escaped, timed_out);
    }
    HideMousePointer();
    DisableKeyRepeat();
    gInterface.spec = nullptr;
    return result;
}

void ResetInterfaceScreenForTests() {
    // The pool pointer lies outside gInterface, so clearing that struct alone would leave the pool
    // allocated.
    FreeTypingPool();
    std::memset(&gInterface, 0, sizeof gInterface);
    gTyping_field = -1;
    gKey_repeat_mode = 0;
}
