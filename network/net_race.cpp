// The per-race state of a network game.
#include "network/net_car_state.h"
#include "network/net_game_types.h"
#include "network/net_internal.h"

void NetInitRaceState() {
    int type = gNet_current_game != nullptr ? gNet_current_game->type : 0;
    int credits = gNet_current_game != nullptr ? gNet_current_game->starting_credits : 0;
    for (int i = 0; i < gNet_player_count; i++) {
        tNet_player* p = &gNet_players[i];
        p->score = type == 0 ? 100 : type == 3 ? 65535 : 0;
        p->credits = credits;
        p->knocked_out = 0;
        p->respawn_time = 0;
        p->watched_id = 0;
        p->caught = 0;
    }
    gNet_special_player = -1;
    NetForgetCarStates();
    NetResetGameTypes();
    NetAnnounceGameType();
}
