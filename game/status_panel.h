// The opponent status panel: a chosen opponent's name, car icon, condition
// with its coloured bar and a remark from STATUS.TXT on what it is doing;
// the altitude meter against the player; and the two key commands that
// choose the opponent and switch the panel.
#ifndef GAME_STATUS_PANEL_H
#define GAME_STATUS_PANEL_H

#include <cstdint>

struct br_model;
struct br_pixelmap;
struct tCar_spec;

enum {
    kStatus_remark_ms = 2500,  // a wasted opponent's remark stays this long
    kStatus_notice_ms = 1500,
    kCondition_bar_width = 20,
    kCondition_bar_height = 7,
    kCondition_bar_full = 100,
};

// The opponent shown by the status panel (null none) and whether it is on.
extern tCar_spec* gStatus_opponent;
extern int gStatus_panel_on;
// The remark shown: its group (the opponent's status code, -1 none), its
// line in the group (-1 none) and when either last changed (platform ms).
extern int gStatus_remark_kind;
extern int gStatus_remark_index;
extern uint32_t gStatus_remark_time;

// The condition bar's right edge for a condition in percent (0..100).
int ConditionBarLength(int condition);
// The bar model "OppoBar Model" (made on first use): right edge at the
// condition's length, vertex colours from red (0) to green (100).
br_model* SetConditionBar(int condition);
// The altitude meter's bar in pixels from the strip's centre (positive:
// down, the opponent below the player) for half a strip of half pixels.
int AltitudeBarLength(float player_height, float opponent_height, int half);
// The altitude meter: the strip at (x, y) of screen (16-bit) with ticks 5 %
// of its height from each end, a centre line and the bar.
void DrawAltitudeMeter(br_pixelmap* screen, const br_pixelmap* strip, int x, int y, float player_height,
                       float opponent_height);

// The panel's screen rectangle while it is shown (left, top, right and
// bottom, the last two exclusive): 1, else 0.
int StatusPanelRectangle(int rect[4]);

// Before the map each frame: no opponent in network game type 7, and a
// wasted opponent's panel goes once its remark has shown for 2500 ms.
void PrepareOpponentStatus();
// After the map: the panel (while on) and the altitude meter (while an
// opponent is chosen); now is the game clock, for the flashing title.
void DrawOpponentStatus(uint32_t now);
// The remark follows the chosen opponent's status: a new random line of
// its group when the opponent or the status changes (computer opponents
// only). now is the platform clock.
void UpdateStatusRemark(uint32_t now);
// The remark shown, its '%' and '&' filled in, into text (capacity bytes);
// "" when none.
void GetStatusRemark(char* text, int capacity);

// Key commands: switch the panel for the chosen opponent; choose the next
// opponent that is still in and switch the panel on. Each shows a notice.
void ToggleTargetLock();
void CycleTarget();
// The race's end: the chosen opponent's car goes with the race, so the
// panel chooses none.
void DropStatusOpponent();

// Tests: forgets the panel's state and frees what it made.
void ResetStatusPanelForTests();

#endif
