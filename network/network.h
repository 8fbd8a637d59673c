// The network game's services used elsewhere.
#ifndef NETWORK_NETWORK_H
#define NETWORK_NETWORK_H

#include <cstdint>

#include "kit/maths.h"
#include "platform/shared_records.h"
#include "race/race_options.h"

struct tCar_spec;
struct tCar_material_range;

enum { eNet_mode_none = 0, eNet_mode_host = 2, eNet_mode_client = 3 };
// Set while this machine searches for games to join.
extern int gNet_joining;

// An IPX address: network number, node (the IPv4 address and UDP port, most
// significant byte first) and socket number (the port).
struct tNet_address {
    uint8_t network[4];
    uint8_t node[6];
    uint16_t socket;
};

// The message layer's buffer: a datagram of at most 512 bytes, header
// first. Its use is its own flag, never a byte of the datagram.
struct tNet_message {
    uint8_t* bytes;
    uint16_t capacity;
    uint8_t pool;  // 0..2 the pools, 3 the heap
    uint8_t in_use;
    tNet_message* overflow_next;
};
// A contents inside a message: size byte, type byte, payload.
typedef uint8_t tNet_contents;

void NetService(int in_race);
// Starts the network layer; 0 when no network can be used.
int NetInitialise();
void NetDisableProcessing();
void NetEnableProcessing();
// Shows game text number alone on the screen; unless no_wait, waits 3000
// ms and puts the screen back as it was.
void NetFullScreenMessage(int text_number, int no_wait);
// The material ranges in gCar_storage_space of the network players' cars:
// fills ranges (up to max) and returns how many.
int NetCarMaterialRanges(tCar_material_range** ranges, int max);

// The current network game: the host's address and the game's details.
enum { kNet_game_name_capacity = 34 };
struct tNet_game_details {
    tNet_address address;
    char name[kNet_game_name_capacity];
    int host_id;
    int player_count;
    int start_value;  // given by the host's front end
    int not_started;  // 1 until the host starts its first race
    tNet_settings options;
    int type;       // network game type 0..7
    int next_race;  // chosen by the host, -1 none
    int current_race;
    int lap_count;  // game type 5
    int starting_credits;
};
extern tNet_game_details* gNet_current_game;
enum { kNet_player_name_capacity = 32 };
struct tNet_player {
    tNet_address address;
    uint32_t made_time;
    uint32_t last_heard_time;
    uint32_t respawn_time;
    uint32_t wasted_time;  // game clock; 0 alive
    int host;              // 1 for the host's own record
    int id;
    char player_name[kNet_player_name_capacity];
    int player_status;  // 2 menus, 4 after the race, 6 racing, 7 race menu, 8 being recovered
    int car_index;      // the chosen car in the opponent list; -1 the host chooses
    int grid_index;
    int grid_placed;
    int needs_world_state;
    int race_car_index;
    int awaiting_start;
    int score;
    int credits;
    int knocked_out;
    int wasting_counted;
    int races_played;
    int caught;
    int races_won;
    int second_car_index;  // -1 none
    int points;
    int ranking;  // place in the race's scores; the lowest leads
    br_matrix34 grid_matrix;
    tCar_spec* car;
    tNet_message* batch;  // the contents queued for this player
    int watched_id;
    int upgrades_bought[3];  // armour, power, offensive
    int recovery_mark;       // set: this player's recoveries cost nothing
};
enum {
    eNet_player_sync = 1,
    eNet_player_menus = 2,
    eNet_player_post_race = 4,
    eNet_player_racing = 6,
    eNet_player_race_menu = 7,
    eNet_player_recovering = 8
};
enum { kNet_player_capacity = 12 };
extern tNet_player gNet_players[kNet_player_capacity];
extern int gNet_player_count;
extern int gNet_special_player;  // -1 none
extern int gThis_net_player_index;
extern int gThis_net_player_id;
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
// Sends a game event of a kind and four values to every player, guaranteed.
void NetSendGameEventToEverybody(int kind, int value_1, int value_2, int value_3, int value_4);
// Asks the host, guaranteed, for the car of the player with that id to
// watch; the answer comes back through FindCarInNetGameToWatch.
void NetSendWatching(int player_id);

// A body tree's packed physics state (its size, -1 when room is too small),
// the size it packs to, and unpacked into a body tree (target 2: its
// physics state); the size of a packed tree read from its own bytes.
struct tCollision_object;
int NetPackPhysicsTree(tCollision_object* body, uint8_t* out, int room);
int NetPackedTreeSize(tCollision_object* body);
int NetUnpackPhysicsTree(const uint8_t* packed, tCollision_object* body, int target);
int NetPackedRecordSize(const uint8_t* packed);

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

// True when a car-state send cycle is due (it then starts); one send
// cycle of the cars' states at that physics time.
int NetCarStateDue();
void NetSendCarState(uint32_t physics_time);

// The network car table, one entry per opponent-list car.
enum { kNet_car_slot_capacity = 1000, kNet_car_free = 0, kNet_car_taken = 1, kNet_car_not_offered = 3 };
extern int gNet_car_slots[kNet_car_slot_capacity];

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

// ---------------------------------------------------------------- messages
// A message with room for size bytes (magic and the 1 at 12 written); null
// when no memory is left.
tNet_message* NetAllocateMessage(int size);
// -1 for a guaranteed message still in its sender's hands (kept for its
// resends); otherwise frees it and returns 0.
int NetDisposeMessage(tNet_message* message);
// A message of one contents of type (payload size for the variable types).
tNet_message* NetBuildMessage(int type, int payload_size);
// The contents followed by its guarantee number: count 255 until sent.
tNet_message* NetBuildGuaranteedMessage(int type, int payload_size);
// The first contents of a message.
tNet_contents* NetMessageContents(tNet_message* message);
int NetSendMessageToAddress(tNet_message* message, const tNet_address* address);
int NetSendMessageToPlayer(tNet_message* message, int player_id);
int NetSendMessageToHost(tNet_message* message);
// A new contents inside a player's (the host's, the broadcast's) batch, its
// size and type set, for the caller to fill; null when there is no such
// player.
tNet_contents* NetGetToPlayerContents(int type, int payload_size, int player_id);
tNet_contents* NetGetToHostContents(int type, int payload_size);
tNet_contents* NetGetBroadcastContents(int type, int payload_size);
// Copies the broadcast contents into every other player's batch.
void NetSendContentsToEverybody(tNet_contents* contents);
int NetQueueMessageToPlayer(tNet_message* message, int player_id);
void NetQueueMessageToEverybody(tNet_message* message);
void NetSendHeadupToAllPlayers(const char* text);
void NetSendHeadupToEverybody(const char* text);
void NetSendHeadupToPlayer(const char* text, int player_id);
// The network time stamp of this machine: the race's time (0 before the
// race's clock runs).
uint32_t NetGetStamp();

// ---------------------------------------------------------------- guarantees
// Called with an entry's age and its message: non-zero gives it up.
typedef int (*tNet_give_up_test)(uint32_t age, tNet_message* message);
int NetGuaranteeToPlayer(tNet_message* message, int player_id, tNet_give_up_test test);
int NetGuaranteeToEverybody(tNet_message* message, tNet_give_up_test test);
void NetGuaranteeToEverybodyAndSelf(tNet_message* message, tNet_give_up_test test);
int NetGuaranteeToHost(tNet_message* message, tNet_give_up_test test);

// ---------------------------------------------------------------- games and players
// Called with each game found (the callee keeps the record).
typedef void (*tNet_join_callback)(tNet_game_details* game);
void NetStartProducingJoinList(tNet_join_callback callback);
void NetEndJoinList();
void NetDisposeGameDetails(tNet_game_details* game);
int NetExtractGameID(const tNet_game_details* game);
tNet_game_details* NetHostGame(int game_type, const tNet_settings* settings, int start_value, const char* name,
                               int car_index);
// 0 joined, -1 no answer in 30 s, -2 refused, -4 refused: the car is taken.
int NetJoinGame(tNet_game_details* game, int car_index);
int NetMyPlayerStatus();
tNet_player* NetPlayerFromID(int player_id);
// The player at an address (same node), or null.
tNet_player* NetPlayerFromAddress(const tNet_address* address);
// The player's name becomes the computer's, at most 9 characters, with the
// characters an address text would not take as '-'.
void NetObtainUserName();

#endif
