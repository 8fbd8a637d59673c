// The network game types' rules, run by the host every frame of a race.
// Type 0: the score is the car's health, a wasted car stays out and earns
// the points of the place the cars still running give it, the last one
// running wins. Type 1: a car wasted by nobody costs its player a point
// half a second later; the first score to reach the target wins. Type 7: a
// touch hands the role on, no sooner than 500 ms after the last hand-over
// and never straight back. Respawns and the other types' rules are not
// built yet.
#ifndef NETWORK_NET_GAME_TYPES_H
#define NETWORK_NET_GAME_TYPES_H

#include "network/network.h"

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
