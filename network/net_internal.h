// What the network game's files share: the wire format's constants and
// records, the datagram layer, the guarantee list and the membership state.
#ifndef NETWORK_NET_INTERNAL_H
#define NETWORK_NET_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "network/net_wire.h"
#include "network/network.h"

enum {
    kNet_magic = 0x763A5059,
    kNet_header_size = 24,
    kNet_max_message = 512,
    kNet_contents_header = 2,
    kNet_guaranteed_count = 255,  // the count of a guaranteed message not yet sent
    kNet_duplicate_type = 254,    // the dispatcher skips a contents of this type
    kNet_player_record_size = 212,
    kNet_game_details_size = 106,
    kNet_max_players = 12,
    kNet_max_contents_type = 51,
};

// Contents types.
enum {
    eNet_details_request = 0,
    eNet_game_details = 1,
    eNet_join_request = 2,
    eNet_player_list = 3,
    eNet_acknowledge = 4,
    eNet_guarantee_number = 5,
    eNet_car_list_request = 6,
    eNet_car_list = 7,
    eNet_leaving = 8,
    eNet_host_quits = 9,
    eNet_race_over = 10,
    eNet_player_status = 11,
    eNet_start_race = 12,
    eNet_headup = 13,
    eNet_race_status_request = 14,
    eNet_race_status = 15,
    eNet_time_sync = 18,
    eNet_player_ready = 19,
    eNet_wasted = 25,
    eNet_oil_spill = 31,
    eNet_status_table = 46,
    eNet_watching = 47,
};

// The size of a contents of type, header included, rounded up to even. The
// variable types 16, 17, 39, 41 and 49 take payload_size as their whole
// size, 42 and 46 as the number of players, 26 as its sub-kind. Above 255:
// fatal error 114.
int NetMessageContentsSize(int type, int payload_size);

// ---- header fields (offsets of the 24-byte header)
uint32_t NetGet32(const tNet_message* message, int offset);
uint16_t NetGet16(const tNet_message* message, int offset);
void NetPut32(tNet_message* message, int offset, uint32_t value);
void NetPut16(tNet_message* message, int offset, uint16_t value);
inline int NetMessageCount(const tNet_message* m) { return NetGet16(m, 20); }
inline int NetMessageLength(const tNet_message* m) { return NetGet16(m, 22); }
inline void NetSetMessageCount(tNet_message* m, int count) { NetPut16(m, 20, (uint16_t)count); }
inline void NetSetMessageLength(tNet_message* m, int length) { NetPut16(m, 22, (uint16_t)length); }
// A writer over a contents' payload-and-header bytes (its size byte).
inline tNet_writer NetContentsWriter(tNet_contents* contents) { return tNet_writer(contents, 2, contents[0]); }
inline tByte_reader NetContentsReader(const tNet_contents* contents) { return tByte_reader(contents, 2, contents[0]); }

// A 16-bit value into a contents at offset (within its size).
void NetPut16Contents(tNet_contents* contents, int offset, uint16_t value);
// Set when the score totals of the players changed.
extern int gNet_score_totals_changed;
// The log of dropped datagrams forgets which senders it named.
void NetForgetDroppedSenders();

// ---- records field by field
void NetWriteAddress(tNet_writer* writer, const tNet_address* address);
void NetReadAddress(tByte_reader* reader, tNet_address* address);
void NetWritePlayer(tNet_writer* writer, const tNet_player* player);
void NetReadPlayer(tByte_reader* reader, tNet_player* player);
void NetWriteGameDetails(tNet_writer* writer, const tNet_game_details* game);
void NetReadGameDetails(tByte_reader* reader, tNet_game_details* game);
int NetSameNode(const tNet_address* a, const tNet_address* b);
// The 32-bit id of an address: the last four node bytes, first most significant.
int NetAddressID(const tNet_address* address);

// ---- the datagram layer
enum { kNet_default_socket = 0x2FFE, kNet_join_capacity = 16, kNet_join_datagram_size = 13 };
int PDNetInitialise();
int PDNetShutdown();
void PDNetStartProducingJoinList();
void PDNetEndJoinList();
int PDNetGetNextJoinGame(tNet_game_details* game, int index);
void PDNetHostGame(tNet_game_details* game, tNet_address* address);
int PDNetExtractPlayerID();
const tNet_address* PDNetLocalAddress();
int PDNetObtainSystemUserName(char* buffer, int size);
// The next game datagram and its sender (valid until the next call), or null.
tNet_message* PDNetGetNextMessage(const tNet_address** sender, int* size);
int PDNetSendMessageToAddress(tNet_message* message, const tNet_address* address);
// Sends the bytes of message to address without releasing it; 0 sent.
int PDNetSendBytes(const uint8_t* bytes, int size, const tNet_address* address);
uint16_t PDNetSocketNumber();
uint16_t PDNetNetworks(uint32_t networks[kNet_join_capacity]);

// ---- the message layer
extern int gNet_service_guard;
extern int gNet_processing_disabled;
extern int gNet_initialised;
extern uint32_t gNet_last_flush;
void NetStampMessage(tNet_message* message);
// Room for n bytes in player's batch (sent first when it would pass 512).
uint8_t* NetReserveInBatch(tNet_player* player, int n, int contents_added);
void NetSendBatch(tNet_player* player);
void NetReceivedMessage(tNet_message* message, const tNet_address* sender, uint32_t race_time);
// Contents of types handled by other parts of the game (crush, car states,
// race set-up, game types, power-ups, smashing, mines).
void NetReceivedOtherContents(int type, const tNet_contents* contents, int sender_id);
uint32_t NetRaceTime();
// Whether the datagram is sound: sizes, magic and every contents' size; a
// bad one is logged once per sender.
int NetCheckDatagram(const uint8_t* bytes, int size, const tNet_address* sender);
// Makes the three pools, every slot free.
void NetMakePools();
// Frees a message whatever its count says.
void NetReleaseMessage(tNet_message* message);
// Frees the pools and overflow messages (tests and shutdown).
void NetFreeMessages();
int NetMessagesInUse();

// ---- guarantees
enum { kNet_guarantee_capacity = 200, kNet_duplicate_ring = 15 };
// 0 when the list is full and the entry was not added: the caller then
// releases the message once it has sent it.
int NetAddToGuaranteeList(tNet_message* message, const tNet_address* address, int player_id, tNet_give_up_test test);
// Sends a guaranteed message whole to an address, with an entry by address.
void NetGuaranteeToAddress(tNet_message* message, const tNet_address* address);
// Frees a guaranteed message unless an entry of the list still holds it.
void NetReleaseIfUnlisted(tNet_message* message);
void NetResendGuaranteedMessages();
void NetClearGuarantees();
int NetGuaranteeCount();
// Finishes the entries of number addressed to the sender.
void NetAcknowledge(int number, int sender_id, const tNet_address* sender);
// Marks duplicated contents of a received message (type-5 filter).
void NetFilterDuplicates(tNet_message* message, int sender_id);
extern uint16_t gNet_next_guarantee;

// ---- membership
extern int gNet_host_gone;
extern int gNet_leaving;
extern int gNet_refused;
extern int gNet_refused_car_taken;
extern int gNet_host_refuses;
extern int gNet_details_received;
extern int gNet_start_pending;
extern int gNet_list_number;
extern tNet_game_details* gNet_pending_game;
void NetPlayersChanged(int count, const tNet_player* players);
void NetPlayerLeft(int player_id);
// Takes a player's car out of the race (and the replay buffer with it).
void NetRemovePlayerCar(int index);
void NetCheckPlayerTimeouts();
void NetSendStatusTable();
void NetReceivePlayerListEntry(const tNet_contents* contents, int list_count, int index, int list_number,
                               const tNet_player* player);
void NetHostAcceptJoin(const tNet_player* joiner, const tNet_address* sender);
void NetMakeLocalPlayerRecord(const tNet_game_details* game, tNet_player* player, int car_index, int host);
void NetSearchStep();
// A wasted contents (25): the knock-out, its scoring and notices.
void NetReceivedWasted(const tNet_contents* contents);
// The game text of the last full-screen notice (-1 none).
extern int gNet_last_notice;
// One step of a wait: the host's events pumped, a millisecond slept (the
// waits count the host's clock, which every sleep moves).
void NetWaitStep();
// Goes back to the menus (game state 2) after a notice.
void NetBackToMenus(int text_number);
// Clears every network record (tests and start-up).
void NetResetState();

#endif
