// The network game's services used elsewhere.
#ifndef NETWORK_NETWORK_H
#define NETWORK_NETWORK_H

struct tCar_spec;

extern int gNet_mode;  // 0 none, 1 searching, 2 host, 3 client

void NetService(int in_race);
void NetDisableProcessing();
void NetEnableProcessing();
// Shows interface text number full screen for 3000 ms (waiting when asked).
void NetFullScreenMessage(int text_number, int wait);

// The current network game.
struct tNet_game_details {
    int type;       // network game type 0..7
    int next_race;  // chosen by the host, -1 none
    int current_race;
    int lap_count;  // game type 5
    int starting_credits;
};
extern tNet_game_details* gNet_current_game;
struct tNet_player {
    tCar_spec* car;
    int car_index;
    int upgrades_bought[3];  // armour, power, offensive
};
enum { kNet_player_capacity = 6 };
extern tNet_player gNet_players[kNet_player_capacity];
extern int gNet_player_count;
extern int gNet_special_player;  // -1 none
extern int gThis_net_player_index;
// Set when a network game of type 3 is over.
extern int gNet_game_over;
// 1 while the network players' cars are loaded.
extern int gNet_cars_loaded;

void NetLeaveGame(tNet_game_details* game);
void NetShutdown();
void NetSendRaceOver(tNet_game_details* game, int reason);
void NetInitRaceState();
void NetSetMyStatus(int status);

// The network game's credit multiplier (0 none).
extern int gNet_credit_multiplier;
// Rewrites the network score lines of the head-up display.
void RefreshNetHeadup();

#endif
