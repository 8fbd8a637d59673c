// The network game's services used elsewhere.
#ifndef NETWORK_NETWORK_H
#define NETWORK_NETWORK_H

#include <cstdint>

#include "kit/maths.h"
#include "platform/shared_records.h"

struct tCar_spec;
struct tCar_material_range;

enum { eNet_mode_none = 0, eNet_mode_searching = 1, eNet_mode_host = 2, eNet_mode_client = 3 };

void NetService(int in_race);
// Starts the network layer; 0 when no network can be used.
int NetInitialise();
void NetDisableProcessing();
void NetEnableProcessing();
// Shows interface text number full screen for 3000 ms (waiting when asked).
void NetFullScreenMessage(int text_number, int wait);
// The material ranges in gCar_storage_space of the network players' cars:
// fills ranges (up to max) and returns how many.
int NetCarMaterialRanges(tCar_material_range** ranges, int max);

// The current network game.
struct tNet_game_details {
    int type;       // network game type 0..7
    int next_race;  // chosen by the host, -1 none
    int current_race;
    int lap_count;  // game type 5
    int starting_credits;
};
extern tNet_game_details* gNet_current_game;
enum { kNet_player_name_capacity = 32 };
struct tNet_player {
    int id;
    char player_name[kNet_player_name_capacity];
    tCar_spec* car;
    int car_index;
    int upgrades_bought[3];  // armour, power, offensive
    int ranking;             // place in the race's scores; the lowest leads
    int player_status;       // 6 racing, 8 being recovered
    int recovery_mark;       // set: this player's recoveries cost nothing
};
enum { eNet_player_racing = 6, eNet_player_recovering = 8 };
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
// Whether the race totals of every player have arrived after a race.
int NetRaceTotalsReceived();
// Orders the players by their points, highest first.
void NetSortPlayersByPoints();
// Sends a game event (3: this player retires) to the host.
void NetSendGameEventToHost(int event, int argument);
// Asks the host, guaranteed, for the car of the player with that id to
// watch; the answer comes back through FindCarInNetGameToWatch.
void NetSendWatching(int player_id);
// Kept by the send until the message layer exists: the requests made and
// the id last asked for.
extern int gNet_watching_requests;
extern int gNet_watching_request_id;

// The player record of a car, or null.
tNet_player* NetPlayerFromCar(tCar_spec* car);
// Tells everybody (guaranteed) that a car was wasted, with the victim's and
// the aggressor's player ids (-2: none).
void NetSendCarWasted(int victim_id, int aggressor_id);
// The car of a player id, or null.
tCar_spec* NetCarFromPlayerID(int player_id);
// Tells everybody (guaranteed) that a car's oil spill appeared: the car's
// player id, the pool's full size, growth and size now.
void NetSendOilSpill(tCar_spec* car, float full_size, float growth_rate, float current_size);
// Tag game: a contact with the holder of the special role passes it on.
void NetPassSpecialRoleOnContact(tNet_player* player);

// The network game's credit multiplier (0 none).
extern int gNet_credit_multiplier;
// Rewrites the network score lines of the head-up display.
void RefreshNetHeadup();

// The rotation of a matrix as a quaternion in four 16-bit values, and back
// (the translation is left alone).
void NetPackOrientation(uint16_t orientation[4], const br_matrix34* matrix);
void NetUnpackOrientation(br_matrix34* matrix, const uint16_t orientation[4]);

// Per-frame steps of the network game.
void NetReceiveMessages();
void NetSendGameStatus();
void NetFlushBatches();
void RestoreNetCarMaterials();
void DrawNetScoreList(int shown_credits);

// A game-clock time until which the host holds the race (0: not held).
extern uint32_t gRace_hold_until;

// The current network game's start mode (0: start points).
int NetGameStartMode();
void NetHideCar(tCar_spec* car);
void NetShowCar(tCar_spec* car);
// 1 when the car's network player record is marked out.
int NetPlayerMarkedOut(tCar_spec* car);

// ---- guaranteed contents (smashes)
// Room for size bytes of contents of a type in a guaranteed message; the
// contents to fill, or null when none can be sent.
uint8_t* NetBuildGuaranteedMessage(int type, int size);
// Sends the message built last to every other player.
void NetGuaranteeToEverybody(tNet_game_details* game, uint8_t* contents);
// Queues non-guaranteed contents to one player.
void NetQueueMessageToPlayer(const uint8_t* contents, int size, int player);
// The network time stamp of this machine (0 before the race's clock runs).
uint32_t NetGetStamp();

#endif
