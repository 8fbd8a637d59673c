// The 2D interface screen runner: a screen of up to two selection slots,
// each with a value moved by the direction keys and hooks for drawing,
// vetoes and the result; and the key-repeat switch of every menu.
#ifndef FRONTEND_INTERFACE_SCREEN_H
#define FRONTEND_INTERFACE_SCREEN_H

#include <cstdint>

enum {
    kInterface_slot_count = 2,
    kInterface_direction_count = 4,  // left, right, up, down
    kInterface_disabled_capacity = 10,
    kInterface_flic_arrays = 3,
};
enum { eInterface_left, eInterface_right, eInterface_up, eInterface_down };

// A hook of a screen: (value, slot), either may be changed.
typedef int tInterface_hook(int* value, int* slot);
// The result filter: (value, slot, frame-hook result, escaped, timed out).
typedef int tInterface_result_filter(int value, int slot, int frame_result, int escaped, int timed_out);
// The typed text of a field: (0, text, length).
typedef void tInterface_text_hook(int field, char* text, int* length);

struct tInterface_direction {
    int32_t next_slot[kInterface_slot_count];  // -1 keeps the slot
    int32_t step[kInterface_slot_count];       // 0: the key does nothing
    int32_t minimum[kInterface_slot_count];
    int32_t maximum[kInterface_slot_count];
    tInterface_hook* veto[kInterface_slot_count];
};

struct tInterface_spec {
    int32_t initial_slot;
    int32_t unused_1[6];
    tInterface_direction directions[kInterface_direction_count];
    int32_t unused_2[2];
    tInterface_hook* frame_hook[kInterface_slot_count];
    int32_t escape_result[kInterface_slot_count];
    tInterface_hook* escape_hook[kInterface_slot_count];
    tInterface_hook* exit_test;
    int32_t unused_3;
    int32_t time_out_ms;  // 0: none
    tInterface_hook* start_hook_1;
    tInterface_hook* start_hook_2;
    tInterface_result_filter* result_filter;
    int32_t typeable;
    int32_t follow_typing[kInterface_slot_count];
    tInterface_text_hook* get_text;
    int32_t escape_value;
    int32_t unused_4;
    int32_t flic_triple_count;
    const int32_t* flics[kInterface_flic_arrays];
};

// The quit confirmation: value 0 no, 1 yes.
extern tInterface_spec* gQuit_interface_spec;
enum { kQuit_value_no = 0, kQuit_value_yes = 1 };

// Runs a screen from a value; returns its result (the final value, or the
// result filter's answer).
int DoInterfaceScreen(tInterface_spec* spec, int initial_value);
// Adds a value to the running screen's disabled values (once); its index,
// or -1 when the list is full.
int DisableInterfaceEntry(int value);
// Key polling in menu mode (first press and auto-repeat), and back.
void EnableKeyRepeat();
void DisableKeyRepeat();
void LetArrowsNavigateWhileTyping();
void StopArrowsNavigatingWhileTyping();
void RestartInterfaceTimeout();

// The field being typed into (-1 none); the menus' text entry sets it.
extern int gTyping_field;

// The typing pool of a typeable screen: 500 animated characters, made when
// such a screen starts (with the typing font) and freed when it ends. A
// character added shows random capitals for a few frames, then itself.
enum { kTyping_pool_size = 500, kTyping_roll_frames = 4 };
// Entries of the pool now (0 while no typeable screen runs).
int TypingPoolSize();
// Takes the next entry for c: its index, or -1 when there is no room.
int AddTypingChar(char c);
// One frame of an entry: the character to show now (0 for no entry).
char StepTypingChar(int index);

// Tests: the runner's state back to its start.
void ResetInterfaceScreenForTests();

#endif
