// The program entry, the main window and its messages, the shutdown.
#ifndef PLATFORM_WIN32_MAIN_H
#define PLATFORM_WIN32_MAIN_H

#include <cstdint>

// ---- state
extern int gMain_window;  // 1 while the main window exists
extern void* gInstance;
extern int gCmd_show;
extern int gScreen_width;
extern int gScreen_height;
enum { kNetwork_ini_path_size = 253, kCurrent_directory_limit = 240 };
extern char gNetwork_ini_path[kNetwork_ini_path_size];
extern int gNetwork_ini_path_valid;
extern int gApp_state;              // 2 active; 1 background (3DFX_WIN); 0 background (D3D)
extern const char* gRenderer_name;  // "3DFX_WIN" or "D3D"
extern int gScaled_mouse;
extern int gNo_cutscenes;
extern int gAfe_mode;
extern int gExit_code;
extern int gFatal_error_pending;
enum { kFatal_error_text_size = 512 };
extern char gFatal_error_text[kFatal_error_text_size];
extern int gShutdown_entered;
extern volatile int gSignal_received;
extern uint32_t gActivation_time;
enum { kTyped_char_capacity = 20 };
extern char gTyped_chars[kTyped_char_capacity];
extern int gTyped_char_count;
extern int gMouse_left_down;
extern int gMouse_right_down;
// Buttons pressed and let go before a read saw them down (1 left, 2 right):
// such a press still reads as down until the pump after the first read.
extern int gMouse_presses;
extern int gMouse_presses_reported;
extern int gMouse_captured;
extern int gDouble_click_pending;
extern int gDouble_click_x;
extern int gDouble_click_y;
extern int gLast_cursor_x;
extern int gLast_cursor_y;

// The window class, the window's title and the fatal message box caption.
extern const char kMain_window_class[];
extern const char kMain_window_title[];
extern const char kFatal_error_caption[];

// ---- exit codes
enum {
    kExit_fatal_error = 700,
    kExit_repeated_signal = 701,
    kExit_shutdown_reentered = 702,
    kExit_already_running = 703
};

// ---- window messages
enum tPD_message {
    kPD_msg_activate_app,  // word parameter: 1 when the application becomes active
    kPD_msg_move,
    kPD_msg_size,
    kPD_msg_destroy,
    kPD_msg_paint,
    kPD_msg_char,         // word parameter: the character code
    kPD_msg_sys_command,  // word parameter: the command (masked with 0xFFF0)
    kPD_msg_left_down,
    kPD_msg_left_up,
    kPD_msg_right_down,
    kPD_msg_right_up,
    kPD_msg_left_double,
    kPD_msg_right_double,
    kPD_msg_quit,
    kPD_msg_other
};
enum { kPD_sys_command_close = 0xF060 };

// ---- entry and messages
// The program entry; command_line is upper-cased in place.
int WinMain(void* instance, void* previous_instance, char* command_line, int show_command);
// Upper-cases command_line in place and applies its options.
void PDReadCommandLineOptions(char* command_line);
intptr_t PDWindowProc(int window, int message, uintptr_t word_parameter, intptr_t long_parameter);
int PDServiceMessages();
int PDIsAppInBackground();
int PDGetNextTypedChar();
void PDClearTypedChars();

// ---- endings
[[noreturn]] void PDShutdownSystem();
[[noreturn]] void PDShowFatalErrorAndExit(const char* message);
[[noreturn]] void PDSignalHandler(int signal_number);
void PDEnterDebugger(const char* message);

// ---- from the 2D utility library
// Unlocks the back screen when its pixels are reachable: 1, else 0.
int PDUnlockBackScreen();

// Tests: puts every platform global back to its value at load.
void PDResetForTests();

#endif
