// The network game types' rules, run by the host every frame of a race.
// Type 0: the score is the car's health, a wasted car stays out and earns
// the points of the place the cars still running give it, the last one
// running wins. Type 1: a car wasted by nobody costs its player a point
// half a second later; the first score to reach the target wins. Type 2:
// the first to the moving win target. Type 3: the checkpoints still to
// pass (a mask, the count above it); a wasted car passes one again. Type 4:
// the lowest score alone is eliminated. Type 6: wasted is caught; the last
// free wins. Type 7: the holder's time counts; a touch hands the role on,
// no sooner than 500 ms after the last hand-over and never straight back.
// Every type but 0 respawns a wasted car 5 s later.
#ifndef NETWORK_NET_GAME_TYPES_H
#define NETWORK_NET_GAME_TYPES_H

#include "network/network.h"

enum { eNet_game_event = 27 };
// Game event kinds.
enum {
    eNet_event_checkpoint = 0,
    eNet_event_wrong_checkpoint = 1,
    eNet_event_eliminated = 2,
    eNet_event_retired = 3,
    eNet_event_pause = 4,
    eNet_event_resume = 5,
};

// Type 2's current win target (the host works it out, clients take it
// from the game status).
extern int gNet_win_target;
// Set while a pause from the host holds this machine; the wait for the
// resume is due once the messages that paused it are handled.
extern int gNet_paused;
extern int gNet_pause_wait_due;
// Services the network until a resume arrives, the game goes back to the
// menus, the race ends with outcome 4 or the host is gone; then clears the
// screen and fades in.
void NetWaitForResume();
// The player indices by points, highest first (NetSortPlayersByPoints).
extern int gNet_points_order[kNet_player_capacity];
// Type 2's target: (best + second-best + map markers - race variable 1)
// / 2 + 1, at most the target setting.
int NetWinTarget(int best, int second, int markers, int variable, int setting);
// Type 6: the player is caught (his score the complement of the game
// clock); the host declares the last one free the winner.
void NetCatchPlayer(tNet_player* player);
void NetCheckLastUncaught();
// The game status (type 24) on a client.
void NetReceiveGameStatus(const tNet_contents* contents);
// Game events (type 27), guaranteed; one to oneself is handled at once.
void NetSendGameEventToPlayer(int player_id, int kind, int v0, int v1, int v2, int v3);
void NetSendGameEventToEverybody(int kind, int v0, int v1, int v2, int v3);
void NetGameEvent(const tNet_contents* contents, int sender_id);
// Whether score a leads score b in the game type: lower leads in type 3,
// in type 6 as unsigned (the free at 0 first), higher in the others.
int NetScoreLeads(int type, int a, int b);
// Points of a place (0 best), 0 past the twelfth.
int NetPointsForPlace(int place);
// Each player's place by score: equal scores share the better place.
void NetRankPlayers();
void NetRunGameTypeRules();
// Ends the race with that player (index) the winner, once per race.
void NetDeclareWinner(int index);
void NetGiveSpecialRole(tNet_player* player);
// The per-race reset of the rules.
void NetResetGameTypes();
// The game type's name is shown once at the next goal-line drawing.
void NetAnnounceGameType();
// The goal lines of a game type: the recovery price (empty while the
// credits fall short of it and the flash is off) and the goal.
void NetGoalLines(char first[256], char second[256], int price, int type, int target, int flash_on);

#endif
