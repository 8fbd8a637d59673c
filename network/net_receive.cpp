// Received messages: every datagram checked before use, then each contents
// handed to the handling of its type.
#include <cstdio>
#include <cstring>

#include "cars/crush.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "network/net_game_types.h"
#include "network/net_internal.h"
#include "network/net_race_setup.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/pd_services.h"
#include "platform/utility.h"
#include "race/race_state.h"
#include "world/oil_spills.h"
#include "world/powerups/powerup_net.h"
#include "world/powerups/powerup_objects.h"
#include "world/smash.h"

namespace {

enum { kLogged_senders = 16 };

tNet_address gLogged[kLogged_senders];
int gLogged_count = 0;

// A bad datagram is logged once per sender.
void LogDropped(const tNet_address* sender, const char* why) {
    for (int i = 0; i < gLogged_count; i++) {
        if (NetSameNode(&gLogged[i], sender)) return;
    }
    if (gLogged_count < kLogged_senders) gLogged[gLogged_count++] = *sender;
    // The first four bytes of a node are the IP address and the next two the port, high byte
    // first: 31 and 144 print as 31 * 256 + 144 = 8080.
    DebugPrintf("Net: dropped a datagram from %d.%d.%d.%d:%d (%s)", sender->node[0], sender->node[1], sender->node[2],
                sender->node[3], sender->node[4] << 8 | sender->node[5], why);
}

// Returns 0 for the types whose size varies from message to message; NetCheckDatagram then asks
// only for a minimum instead of an exact size.
int FixedSize(int type) {
    if (type == 16 || type == 17 || type == 26 || type == 39 || type == 41 || type == 42 || type == 46 || type == 49) {
        return 0;
    }
    return NetMessageContentsSize(type, 0);
}

// Contents of these types are skipped while no race runs. Types 30 and 46 fall in the gaps between
// the ranges, so they are still handled between races.
bool InRaceOnly(int type) {
    return type == 16 || type == 17 || (type >= 22 && type <= 29) || (type >= 31 && type <= 45) ||
           (type >= 47 && type <= 51);
}

// Contents that only the host of the game sends.
bool HostOnly(int type) {
    // NetReceivedMessage tests these types with FromHost. A new type that only the host may send
    // has to be listed here, or it is taken from other players as well.
    switch (type) {
    case eNet_player_list:
    case eNet_car_list:
    case eNet_host_quits:
    case eNet_race_over:
    case eNet_start_race:
    case eNet_race_status:
    case 17:
    case 28:
    case 24:
    case 30:
    case eNet_status_table:
    case eNet_respawn:
    case kNet_mine_contents_type:
    case kCrush_msg_bit_hangs:
    case kCrush_msg_bit_breaks:
    case kCrush_msg_bit_reattached:
    case kCrush_msg_reattach_all:
    case kCrush_msg_bit_detaches: return true;
    default: return false;
    }
}

// With no current game there is no host to compare with, so the answer is false and every
// host-only contents is skipped.
bool FromHost(const tNet_address* sender) {
    return gNet_current_game != nullptr && NetSameNode(sender, &gNet_current_game->address);
}

// Chooses between two routes. Another player whose recorded address matches the sender gets the
// number as contents addressed to that player; anybody else, such as a sender not yet in the
// player table, gets a message of its own. Both put the number at offset 2, where Handle reads it
// back.
void SendAcknowledgement(int number, const tNet_address* sender, int sender_id) {
    tNet_player* player = NetPlayerFromID(sender_id);
    if (player != nullptr && player - gNet_players != gThis_net_player_index && NetSameNode(&player->address, sender)) {
        tNet_contents* ack = NetGetToPlayerContents(eNet_acknowledge, 0, sender_id);
        if (ack != nullptr) NetPut16Contents(ack, 2, (uint16_t)number);
        return;
    }
    tNet_message* message = NetBuildMessage(eNet_acknowledge, 0);
    if (message == nullptr) return;
    NetPut16Contents(NetMessageContents(message), 2, (uint16_t)number);
    NetSendMessageToAddress(message, sender);
}

// Stays silent when the host refuses or has no game. The details start at offset 18 of the
// contents, and TakeDetails reads from the same offset, so the two must change together.
void AnswerDetails(const tNet_address* sender) {
    if (gNet_host_refuses || gNet_current_game == nullptr) return;
    tNet_message* message = NetBuildMessage(eNet_game_details, 0);
    if (message == nullptr) return;
    tNet_writer writer(NetMessageContents(message), 18, NetMessageContents(message)[0]);
    NetWriteGameDetails(&writer, gNet_current_game);
    NetSendMessageToAddress(message, sender);
}

// Takes one answer only, and only from the address of the game being asked about; later or
// unrelated answers are ignored.
void TakeDetails(const tNet_contents* contents, const tNet_address* sender) {
    if (gNet_pending_game == nullptr || gNet_details_received || !NetSameNode(sender, &gNet_pending_game->address)) {
        return;
    }
    tByte_reader reader(contents, 18, contents[0]);
    // The details are read into a copy, so contents that end too early leave the pending game
    // untouched.
    tNet_game_details details = *gNet_pending_game;
    NetReadGameDetails(&reader, &details);
    if (reader.fault) return;
    *gNet_pending_game = details;
    gNet_details_received = 1;
}

// Only a host with a game admits joiners. The joiner is built in a zeroed local record and reaches
// NetHostAcceptJoin only when it was read whole.
void TakeJoinRequest(const tNet_contents* contents, const tNet_address* sender, int sender_id) {
    if (gNet_mode != eNet_mode_host || gNet_current_game == nullptr) return;
    tByte_reader reader = NetContentsReader(contents);
    reader.Skip(2);
    tNet_player joiner = {};
    NetReadPlayer(&reader, &joiner);
    // The record's id is the joiner's own: it must be the sender's.
    if (reader.fault || joiner.id != sender_id) return;
    NetHostAcceptJoin(&joiner, sender);
}

void TakePlayerListEntry(const tNet_contents* contents) {
    tByte_reader reader = NetContentsReader(contents);
    reader.Skip(2);
    int count = reader.S32();
    int index = reader.S32();
    int list_number = reader.S32();
    tNet_player player = {};
    NetReadPlayer(&reader, &player);
    // A count of 2 takes index 0 or 1 and refuses 2. A count of 0 has no valid index, so the index
    // is not tested then.
    if (reader.fault || count > kNet_max_players || (count > 0 && (index < 0 || index >= count))) return;
    NetReceivePlayerListEntry(contents, count, index, list_number, &player);
}

// Statuses below eNet_player_racing hide the car and the others show it, except
// eNet_player_recovering, which leaves it as it is. Repeating a status is harmless, because hiding
// or showing twice moves the car once. A player without a car still gets the new status and time.
void TakeStatus(tNet_player* player, int status) {
    player->player_status = status;
    player->last_heard_time = PDGetMilliseconds();
    if (player->car == nullptr) return;
    if (status < eNet_player_racing) {
        NetHideCar(player->car);
    } else if (status != eNet_player_recovering) {
        NetShowCar(player->car);
    }
}

// Applies one status byte per player, matched by position. The count and the sum of the ids must
// first agree with the local table, or statuses would land on the wrong players: ids 10 and 20
// match a sum of 30, while a table holding 10 and 25 gives 35 and the message is ignored.
void TakeStatusTable(const tNet_contents* contents) {
    tByte_reader reader = NetContentsReader(contents);
    reader.Skip(2);
    int id_sum = reader.S32();
    int count = reader.U8();
    if (reader.fault || count != gNet_player_count || (size_t)count > reader.Left()) return;
    int sum = 0;
    for (int i = 0; i < gNet_player_count; i++) sum += gNet_players[i].id;
    if (sum != id_sum) return;
    int first = 0;
    for (int i = 0; i < count; i++) {
        int status = reader.U8();
        if (i == 0) first = status;
        // This machine keeps its own status rather than take back what the host last heard of it.
        if (i == gThis_net_player_index) continue;
        gNet_players[i].player_status = status;
        // Status 5 is stored, but the player's car and last_heard_time stay as they were.
        if (status != 5) TakeStatus(&gNet_players[i], status);
    }
    // Entry 0 is written once more after the loop, and its time renewed whatever its status, so
    // the arrival of a table counts as hearing from that player.
    gNet_players[0].player_status = first;
    gNet_players[0].last_heard_time = PDGetMilliseconds();
}

void TakeHeadup(const tNet_contents* contents) {
    if (!gRace_in_progress) return;
    tByte_reader reader = NetContentsReader(contents);
    char text[128];
    ReadText(&reader, text, sizeof text);
    if (!reader.fault) ShowHeadupMessage(4, 0, 3000, -4, text);
}

// The host answers with three numbers, in the order TakeRaceStatus reads them. During a race it
// also marks a known player as needing the world state, then calls NetStartRace after the reply
// has been handed over.
void AnswerRaceStatus(const tNet_address* sender, int sender_id) {
    if (gNet_mode != eNet_mode_host || gNet_current_game == nullptr) return;
    tNet_message* message = NetBuildGuaranteedMessage(eNet_race_status, 0);
    if (message == nullptr) return;
    tNet_writer writer = NetContentsWriter(NetMessageContents(message));
    writer.Zeros(2);
    writer.S32(gRace_in_progress);
    writer.S32(gNet_current_game->current_race);
    writer.S32(gNet_current_game->next_race);
    NetGuaranteeToAddress(message, sender);
    tNet_player* player = NetPlayerFromID(sender_id);
    if (gRace_in_progress && player != nullptr) player->needs_world_state = 1;
    if (gRace_in_progress) NetStartRace();
}

// Compares the host's race with the local one. A different race means leaving the game. For the
// same race, a running one sends the player back to the menus when open_game is 0 and otherwise
// only updates next_race; one that is not running changes nothing.
void TakeRaceStatus(const tNet_contents* contents) {
    tByte_reader reader = NetContentsReader(contents);
    reader.Skip(2);
    int running = reader.S32();
    int race = reader.S32();
    int next = reader.S32();
    if (reader.fault || gNet_current_game == nullptr) return;
    if (race == gNet_current_game->current_race) {
        if (running && gNet_current_game->options.open_game == 0) {
            NetBackToMenus(89);
        } else if (running) {
            gNet_current_game->next_race = next;
        }
    } else {
        NetLeaveGame(gNet_current_game);
        NetBackToMenus(128);
    }
}

// Moves the local race clock forward to the sender's, never back. The header word at 16 less the
// sent start gives the sender's race time: 50000 - 20000 = 30000. Against a local 29950 that is 50
// ahead, so gRace_start_time drops by 50; against 29995 it is 5 ahead and ignored.
void TakeTimeSync(const tNet_message* message, const tNet_contents* contents, uint32_t race_time) {
    tByte_reader reader = NetContentsReader(contents);
    reader.Skip(2);
    uint32_t start = reader.U32();
    if (reader.fault || !gRace_in_progress) return;
    // The unsigned difference is cast to signed afterwards, so a clock that wraps past zero still
    // gives the right small distance.
    int32_t theirs = (int32_t)(NetGet32(message, 16) - start);
    int32_t ahead = theirs - (int32_t)race_time;
    if (ahead > 10) gRace_start_time -= (uint32_t)ahead;
}

void AnswerCarList(const tNet_address* sender) {
    if (gNet_mode != eNet_mode_host) return;
    tNet_message* message = NetBuildGuaranteedMessage(eNet_car_list, 0);
    if (message == nullptr) return;
    tNet_writer writer = NetContentsWriter(NetMessageContents(message));
    writer.Zeros(2);
    writer.S32(gNet_player_count);
    for (int i = 0; i < gNet_player_count; i++) {
        writer.S32(gNet_players[i].car_index);
        writer.Text(gNet_players[i].player_name, 16);
    }
    NetGuaranteeToAddress(message, sender);
}

void TakeScoreTotals(const tNet_contents* contents) {
    tByte_reader reader = NetContentsReader(contents);
    reader.Skip(2);
    // All kNet_max_players slots are read, but those past gNet_player_count are thrown away. The
    // three reads on each pass run left to right, so their order in the declaration is the order
    // in the message.
    for (int i = 0; i < kNet_max_players; i++) {
        int played = reader.S32(), won = reader.S32(), points = reader.S32();
        if (reader.fault) return;
        if (i < gNet_player_count) {
            gNet_players[i].races_played = played;
            gNet_players[i].races_won = won;
            gNet_players[i].points = points;
        }
    }
    // Raised only after every slot has been read; NetRaceTotalsReceived reports it until
    // NetInitRaceState clears it.
    gNet_score_totals_changed = 1;
}

// Sends one contents to the code for its type, after NetReceivedMessage has applied its filters.
// The reader starts just behind the size and type bytes, at offset 2, so cases that skip two more
// bytes read from offset 4. Handlers given the contents make their own reader and do not depend on
// this one's position.
void Handle(tNet_message* message, const tNet_contents* contents, const tNet_address* sender, int sender_id,
            uint32_t race_time) {
    tByte_reader reader = NetContentsReader(contents);
    int type = contents[1];
    switch (type) {
    case eNet_details_request: AnswerDetails(sender); break;
    case eNet_game_details: TakeDetails(contents, sender); break;
    case eNet_join_request: TakeJoinRequest(contents, sender, sender_id); break;
    case eNet_player_list: TakePlayerListEntry(contents); break;
    case eNet_acknowledge: NetAcknowledge(reader.U16(), sender_id, sender); break;
    case eNet_guarantee_number: SendAcknowledgement(reader.U16(), sender, sender_id); break;
    case eNet_car_list_request: AnswerCarList(sender); break;
    case eNet_leaving:
        if (gNet_mode == eNet_mode_host) NetPlayerLeft(sender_id);
        break;
    case eNet_host_quits:
        // The flag makes a repeated notice harmless: only the first one returns the player to the
        // menus.
        if (!gNet_host_gone) {
            gNet_host_gone = 1;
            NetBackToMenus(73);
        }
        break;
    case eNet_race_over: {
        reader.Skip(2);
        int outcome = reader.S32();
        gRace_over_time = 0;
        // A client accepts any outcome while it is racing, a host only 8 and above: outcome 3 ends
        // the race for clients and is ignored by the host. The over time is cleared in either
        // case.
        if (gRace_in_progress && (gNet_mode == eNet_mode_client || outcome >= 8)) DeclareRaceOver(outcome);
        break;
    }
    case eNet_player_status: {
        tNet_player* player = NetPlayerFromID(sender_id);
        if (player != nullptr) TakeStatus(player, reader.U16());
        break;
    }
    case eNet_headup: TakeHeadup(contents); break;
    case eNet_race_status_request: AnswerRaceStatus(sender, sender_id); break;
    case eNet_race_status: TakeRaceStatus(contents); break;
    case eNet_time_sync: TakeTimeSync(message, contents, race_time); break;
    case eNet_player_ready: NetReceivePlayerReady(contents); break;
    case eNet_start_race: NetReceiveStartRace(contents); break;
    case eNet_respawn: NetReceiveRespawn(contents); break;
    case eNet_non_car_placement:
        if (gNet_mode == eNet_mode_client) NetReceiveNonCarPlacement(contents);
        break;
    case 24:
        if (gNet_mode == eNet_mode_client) NetReceiveGameStatus(contents);
        break;
    case eNet_game_event: NetGameEvent(contents, sender_id); break;
    case 30: TakeScoreTotals(contents); break;
    case eNet_status_table: TakeStatusTable(contents); break;
    case eNet_wasted: NetReceivedWasted(contents); break;
    case eNet_oil_spill:
        reader.Skip(2);
        StartOilSpillFromNet(reader.S32());
        break;
    case kNet_powerup_contents_type: ReceivePowerupMessage(contents); break;
    case kNet_repulse_contents_type: RepulseFromNet(contents); break;
    case kNet_smash_contents_type: NetReceiveSmash(contents, contents[0]); break;
    case kNet_mine_contents_type: LayMineFromNet(contents, sender_id); break;
    case kNet_smash_pieces_contents_type: NetReceiveSmashPieces(contents, contents[0]); break;
    case kCrush_msg_car_impact: ReceiveCarImpact(contents, contents[0]); break;
    case kCrush_msg_bit_hangs: ReceiveBitHang(contents, contents[0]); break;
    case kCrush_msg_bit_breaks: ReceiveBitBreak(contents, contents[0]); break;
    case kCrush_msg_bit_reattached: ReceiveBitReattach(contents, contents[0]); break;
    case kCrush_msg_detached_bit: ReceiveDetachedBit(contents, contents[0]); break;
    case kCrush_msg_bit_matrix: ReceiveDetachedBitMatrix(contents, contents[0]); break;
    case kCrush_msg_split_half: ReceiveSplitHalf(contents, contents[0]); break;
    case kCrush_msg_reattach_all: ReceiveReattachAll(contents, contents[0]); break;
    case kCrush_msg_toggle_hinged: ReceiveToggleHingedBits(contents, contents[0]); break;
    case kCrush_msg_bit_detaches: ReceiveBitDetach(contents, contents[0]); break;
    // These types are accepted and do nothing; listing them keeps them from reaching
    // NetReceivedOtherContents through the default case.
    case 20:
    case 21:
    case 26:
    case 29: break;
    default:
        if (type <= kNet_max_contents_type) NetReceivedOtherContents(type, contents, sender_id);
        break;
    }
}

}  // namespace

int gNet_score_totals_changed = 0;

// Resetting the count is enough, as entries beyond it are never read. Each sender's next bad
// datagram is logged afresh.
void NetForgetDroppedSenders() { gLogged_count = 0; }

// The offset counts from the size byte. That byte also bounds the writer, so it must be filled in
// before this is called.
void NetPut16Contents(tNet_contents* contents, int offset, uint16_t value) {
    tNet_writer writer(contents, (size_t)offset, contents[0]);
    writer.U16(value);
}

// Walks the whole datagram without touching game state and returns 1 only if every part fits. One
// bad contents rejects all of them, so none is handled from a datagram that is broken further on.
// It has to come before NetReceivedMessage, which relies on the sizes found here.
int NetCheckDatagram(const uint8_t* bytes, int size, const tNet_address* sender) {
    // A negative size is read as an empty buffer, which then fails as shorter than its header.
    tByte_reader header(bytes, (size_t)(size < 0 ? 0 : size));
    header.Skip(4);
    uint32_t magic = header.U32();
    header.Skip(12);
    int count = header.U16();
    int length = header.U16();
    const char* why = nullptr;
    // The fault comes first because the fields of a cut header mean nothing; why also keeps the
    // walk below from starting on such a header.
    if (header.fault) {
        why = "shorter than its header";
    } else if (magic != kNet_magic) {
        why = "magic";
    } else if (length != size || length > kNet_max_message) {
        why = "length";
    } else if (count == 0) {
        why = "no contents";
    }
    // The special count marks a guaranteed message, which holds two contents. NetReceivedMessage
    // makes the same replacement.
    if (count == kNet_guaranteed_count) count = 2;
    int at = kNet_header_size;
    for (int n = 0; why == nullptr && n < count; n++) {
        // Size and type are read only if both bytes lie inside the datagram. Otherwise the size
        // becomes 0, which the next test refuses.
        int contents_size = at + 2 <= size ? bytes[at] : 0;
        int type = at + 2 <= size ? bytes[at + 1] : 0;
        int fixed = FixedSize(type > kNet_max_contents_type ? 52 : type);
        // A size below 2 would loop for ever; odd or past the end is broken.
        if (contents_size < 2 || (contents_size & 1) || contents_size > size - at) {
            why = "contents size";
        } else if (type != kNet_duplicate_type && fixed != 0 ? contents_size != fixed : contents_size < 4) {
            // Types of fixed size must match it exactly. Duplicates and types of varying size need
            // at least 4 bytes.
            why = "contents size for its type";
        }
        at += contents_size;
    }
    // The contents must end exactly where the datagram does. One contents of 4 bytes behind the
    // 24-byte header ends at 28: a size of 28 passes, while 30 leaves two bytes over and is
    // dropped.
    if (why == nullptr && at != size) why = "contents count";
    if (why != nullptr) {
        LogDropped(sender, why);
        return 0;
    }
    return 1;
}

// Handles the contents in order, skipping each that fails a filter without giving up the rest. The
// datagram must already have passed NetCheckDatagram.
void NetReceivedMessage(tNet_message* message, const tNet_address* sender, uint32_t race_time) {
    int count = NetMessageCount(message);
    if (count == kNet_guaranteed_count) count = 2;
    int sender_id = (int)NetGet32(message, 8);
    // Runs before the walk, which passes over contents of kNet_duplicate_type.
    NetFilterDuplicates(message, sender_id);
    int at = kNet_header_size;
    for (int n = 0; n < count && at + 2 <= message->capacity; n++) {
        const tNet_contents* contents = message->bytes + at;
        int type = contents[1];
        // The position advances before any of the continues below, or a skipped contents would be
        // met again. A size under 2 jumps past the capacity and so ends the loop.
        at += contents[0] < 2 ? message->capacity : contents[0];
        if (type == kNet_duplicate_type) continue;
        if (InRaceOnly(type) && !gRace_in_progress) continue;
        // While this machine is leaving, acknowledgements still reach NetAcknowledge, but nothing
        // else is acted on.
        if (gNet_leaving && type != eNet_acknowledge) continue;
        if (HostOnly(type) && !FromHost(sender)) continue;
        // Types up to 7 may come from senders that are not in the player table. Above that the
        // sender must be a known player at its recorded address, and each accepted contents renews
        // the time it was last heard.
        if (type > 7) {
            // The header's id must be the player at the sender's address.
            tNet_player* player = NetPlayerFromID(sender_id);
            if (player == nullptr || !NetSameNode(&player->address, sender)) continue;
            player->last_heard_time = PDGetMilliseconds();
        }
        Handle(message, contents, sender, sender_id, race_time);
    }
}
