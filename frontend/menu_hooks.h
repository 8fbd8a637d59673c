// The hooks and item handlers of the menus built so far.
#ifndef FRONTEND_MENU_HOOKS_H
#define FRONTEND_MENU_HOOKS_H

#include "frontend/menus.h"

// Menus without hooks of their own: the description file once, items sized.
int Menu_LoadOnCreate(tFrontend_menu* menu);

// These functions share one shape, a menu in and an int out, so that they fit the hook pointers of
// a menu and the handler pointers of its items. What the int means depends on the caller.
int Main_Create(tFrontend_menu* menu);
int Main_Destroy(tFrontend_menu* menu);
// A frame function replaces the standard input: a menu whose on_frame is null is run by
// FRONTEND_ProcessMenuInput instead. Its result tells the caller whether to stay or leave.
int Main_DoFrame(tFrontend_menu* menu);
// An item handler runs when its item is chosen. FRONTEND_ChooseAndEnter ignores its result and
// then follows the item's target, unless the handler has already switched menus. A group menu does
// look at the result: kMenu_keep_group holds it open despite a target.
int Main_NetworkGame(tFrontend_menu* menu);
int Main_PreviousGroup(tFrontend_menu* menu);
int Main_NextGroup(tFrontend_menu* menu);
int Main_ChooseRace(tFrontend_menu* menu);
int Main_EditName(tFrontend_menu* menu);
int Main_Start(tFrontend_menu* menu);

int Newgame_Create(tFrontend_menu* menu);
int Newgame_Destroy(tFrontend_menu* menu);
int Newgame_DoFrame(tFrontend_menu* menu);
int Newgame_ChooseSkill(tFrontend_menu* menu);

int StartGame_Create(tFrontend_menu* menu);

int Options_Create(tFrontend_menu* menu);
int Options_Destroy(tFrontend_menu* menu);
int Options_MusicOn(tFrontend_menu* menu);
int Options_MusicOff(tFrontend_menu* menu);
int Options_AbandonRace(tFrontend_menu* menu);
int Options_LeaveGame(tFrontend_menu* menu);
int Options_Done(tFrontend_menu* menu);
// Control does not come back from this one, so neither the item's target nor anything else after
// the handler call is reached. It must not be given a path that returns.
[[noreturn]] int Options_Quit(tFrontend_menu* menu);

int ChangeCar_Create(tFrontend_menu* menu);
int ChangeCar_DoFrame(tFrontend_menu* menu);
int ChangeCar_Previous(tFrontend_menu* menu);
int ChangeCar_Next(tFrontend_menu* menu);
int ChangeCar_Accept(tFrontend_menu* menu);

int Wrecks_Create(tFrontend_menu* menu);
int Wrecks_Destroy(tFrontend_menu* menu);
int Wrecks_DoFrame(tFrontend_menu* menu);
int Wrecks_TurnForward(tFrontend_menu* menu);
int Wrecks_TurnBack(tFrontend_menu* menu);
int Wrecks_Buy(tFrontend_menu* menu);

int Credits_Create(tFrontend_menu* menu);
int Credits_Destroy(tFrontend_menu* menu);

int LoadGame_Create(tFrontend_menu* menu);
int LoadGame_Destroy(tFrontend_menu* menu);
// The saved games list is held while this menu is open; code that drops the menu without closing
// it has to call DisposeSavedGamesList itself.
int LoadGame_DoFrame(tFrontend_menu* menu);
int LoadGame_Slot(tFrontend_menu* menu);
int LoadGame_ScrollUp(tFrontend_menu* menu);
int LoadGame_ScrollDown(tFrontend_menu* menu);

int Controls_Create(tFrontend_menu* menu);
int Controls_Destroy(tFrontend_menu* menu);
int Controls_JoystickOn(tFrontend_menu* menu);
int Controls_JoystickOff(tFrontend_menu* menu);
int Controls_DpadOn(tFrontend_menu* menu);
int Controls_DpadOff(tFrontend_menu* menu);
int Controls_ChooseMap(tFrontend_menu* menu);
// A handler on a row of a menu's first scroll list also runs when the arrow keys merely reach that
// row, so it must bear repeated calls.
int Controls_ScrollUp(tFrontend_menu* menu);
int Controls_ScrollDown(tFrontend_menu* menu);
int Controls_AssignKey(tFrontend_menu* menu);
int Controls_Ok(tFrontend_menu* menu);

int Network_Create(tFrontend_menu* menu);
int Network_Destroy(tFrontend_menu* menu);
int Network_DoFrame(tFrontend_menu* menu);
int Network_ChooseType(tFrontend_menu* menu);
int Network_ChooseRace(tFrontend_menu* menu);
int Network_TypeUp(tFrontend_menu* menu);
int Network_TypeDown(tFrontend_menu* menu);
int Network_RaceUp(tFrontend_menu* menu);
int Network_RaceDown(tFrontend_menu* menu);
int Network_ChooseGame(tFrontend_menu* menu);
int Network_EditName(tFrontend_menu* menu);
int Network_Host(tFrontend_menu* menu);
int Network_Join(tFrontend_menu* menu);
int Network_Leave(tFrontend_menu* menu);

int NetworkOptions_Create(tFrontend_menu* menu);
int NetworkOptions_CreditsDown(tFrontend_menu* menu);
int NetworkOptions_CreditsUp(tFrontend_menu* menu);
int NetworkOptions_TargetDown(tFrontend_menu* menu);
int NetworkOptions_TargetUp(tFrontend_menu* menu);
int NetworkOptions_Accept(tFrontend_menu* menu);
int NetworkOptions_Cancel(tFrontend_menu* menu);

int NetSync_Create(tFrontend_menu* menu);
int NetSync_DoFrame(tFrontend_menu* menu);
int NetSync_Start(tFrontend_menu* menu);
int NetSync_Leave(tFrontend_menu* menu);

int NetworkSummary_Create(tFrontend_menu* menu);
int NetworkSummary_DoFrame(tFrontend_menu* menu);

int Graphics_Create(tFrontend_menu* menu);
int Graphics_Destroy(tFrontend_menu* menu);

#endif
