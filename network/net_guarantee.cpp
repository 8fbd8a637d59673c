// Guaranteed delivery: numbered contents resent with a growing interval
// until acknowledged or given up, and the receiver's duplicate filter.
#include <cstring>

#include "network/net_internal.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"

namespace {

enum { kFirst_interval_ms = 100, kGive_up_ms = 10000, kFull_drop = 10 };

// One recipient's claim on a message. A message sent to several players is shared by as many
// entries, each with a number of its own, so it can be released only when no entry points to it
// any more.
struct tNet_guarantee {
    tNet_message* message;
    uint32_t first_sent;
    uint32_t next_send;
    int interval;
    // Set when the message is acknowledged, given up or its player is gone; the entry stays in the
    // list until NetResendGuaranteedMessages next runs.
    int finished;
    tNet_address address;
    int player_id;
    // When set, this alone decides when to give up, and the fixed time limit does not apply.
    tNet_give_up_test test;
    uint16_t number;
    // 1 sends straight to address, 0 puts the message into the batch of player_id; the same choice
    // decides how an acknowledgement is matched.
    int by_address;
};

// The contents' type is compared along with sender and number, so a number used again for another
// type is not taken for a repeat.
struct tRemembered {
    int sender_id;
    uint16_t number;
    uint16_t type;
};

tNet_guarantee gList[kNet_guarantee_capacity];
int gCount = 0;
tRemembered gRing[kNet_duplicate_ring];
int gRing_index = 0;

bool Listed(const tNet_message* message) {
    for (int i = 0; i < gCount; i++) {
        if (gList[i].message == message) return true;
    }
    return false;
}

void Free(tNet_message* message) {
    NetSetMessageCount(message, 0);
    NetReleaseMessage(message);
}

// Where the number of a guaranteed message goes: behind its first contents.
int NumberOffset(const tNet_message* message) { return kNet_header_size + message->bytes[kNet_header_size] + 2; }

void WriteNumber(tNet_message* message, uint16_t number) { NetPut16(message, NumberOffset(message), number); }

// The two contents of a guaranteed message appended to a player's batch.
void AppendPair(tNet_player* player, const tNet_message* message) {
    int bytes = NetMessageLength(message) - kNet_header_size;
    uint8_t* room = NetReserveInBatch(player, bytes, 2);
    // If the batch has no room nothing is sent this time; an entry still in the list tries again
    // at its next resend.
    if (room != nullptr) std::memcpy(room, message->bytes + kNet_header_size, (size_t)bytes);
}

void Resend(tNet_guarantee& entry) {
    // Entries share the message, whose bytes hold the number written last. Each resend must put
    // its own number back, or the recipient would acknowledge another player's entry.
    WriteNumber(entry.message, entry.number);
    if (entry.by_address == 1) {
        NetStampMessage(entry.message);
        PDNetSendBytes(entry.message->bytes, NetMessageLength(entry.message), &entry.address);
    } else if (entry.by_address == 0) {
        tNet_player* player = NetPlayerFromID(entry.player_id);
        if (player == nullptr) {
            entry.finished = 1;
            return;
        }
        AppendPair(player, entry.message);
    } else {
        PDShowFatalErrorAndExit("oops - guaranteed messages");
    }
}

}  // namespace

uint16_t gNet_next_guarantee = 1;

void NetClearGuarantees() {
    gCount = 0;
    gRing_index = 0;
    std::memset(gRing, 0, sizeof gRing);
    // The cleared ring would otherwise look like contents already seen from sender 0.
    for (tRemembered& r : gRing) r.sender_id = -1;
    gNet_next_guarantee = 1;
}

int NetGuaranteeCount() { return gCount; }

void NetReleaseIfUnlisted(tNet_message* message) {
    if (message != nullptr && !Listed(message)) Free(message);
}

int NetAddToGuaranteeList(tNet_message* message, const tNet_address* address, int player_id, tNet_give_up_test test) {
    if (NetMessageCount(message) != kNet_guaranteed_count)
        PDShowFatalErrorAndExit("Guaranteed message not built correctly");
    if (gCount == kNet_guarantee_capacity) {
        // The oldest ten entries make room. Entries of one message stand next to each other after
        // a send to everybody, so the cut moves on until it no longer splits such a group.
        int drop = kFull_drop;
        while (drop < gCount && gList[drop].message == gList[drop - 1].message) drop++;
        for (int i = 0; i < drop; i++) {
            tNet_message* old = gList[i].message;
            gList[i].message = nullptr;
            bool held = false;
            for (int k = drop; k < gCount; k++) held = held || gList[k].message == old;
            if (!held && old != message) Free(old);
        }
        std::memmove(gList, gList + drop, sizeof(tNet_guarantee) * (size_t)(gCount - drop));
        gCount -= drop;
    }
    if (gCount == kNet_guarantee_capacity) return 0;
    tNet_guarantee& entry = gList[gCount++];
    uint32_t now = PDGetMilliseconds();
    entry = {};
    entry.message = message;
    entry.number = gNet_next_guarantee;
    WriteNumber(message, entry.number);
    // Numbers run from 1 to 65535 and start again at 1, leaving out 0.
    gNet_next_guarantee = gNet_next_guarantee == 65535 ? 1 : (uint16_t)(gNet_next_guarantee + 1);
    entry.first_sent = now;
    entry.next_send = now + kFirst_interval_ms;
    entry.interval = kFirst_interval_ms;
    entry.by_address = address != nullptr;
    if (address != nullptr) entry.address = *address;
    entry.player_id = player_id;
    entry.test = test;
    return 1;
}

void NetGuaranteeToAddress(tNet_message* message, const tNet_address* address) {
    // Listing comes before sending because it writes the number into the message. With no test
    // given, the entry is dropped once it is more than 10000 ms old.
    int listed = NetAddToGuaranteeList(message, address, -1, nullptr);
    NetStampMessage(message);
    PDNetSendBytes(message->bytes, NetMessageLength(message), address);
    if (!listed) NetReleaseIfUnlisted(message);
}

int NetGuaranteeToPlayer(tNet_message* message, int player_id, tNet_give_up_test test) {
    if (NetMessageCount(message) != kNet_guaranteed_count)
        PDShowFatalErrorAndExit("Guaranteed message not built properly");
    if (player_id == gThis_net_player_id) {
        NetStampMessage(message);
        // A message to oneself gets no entry. A count of 1 lets the receiver handle the first
        // contents and leaves out the number behind it, so nothing waits for an acknowledgement.
        NetSetMessageCount(message, 1);
        NetReceivedMessage(message, PDNetLocalAddress(), NetRaceTime());
        NetReleaseMessage(message);
        return 0;
    }
    tNet_player* player = NetPlayerFromID(player_id);
    if (player == nullptr) {
        NetReleaseIfUnlisted(message);
        return -1;
    }
    NetAddToGuaranteeList(message, nullptr, player_id, test);
    // The batch gets a copy that already holds this player's number, so the next recipient's
    // number can overwrite it in the shared message.
    AppendPair(player, message);
    NetReleaseIfUnlisted(message);  // a full list kept no entry of it
    return 0;
}

int NetGuaranteeToEverybody(tNet_message* message, tNet_give_up_test test) {
    int result = 0;
    int sent = 0;
    for (int i = 0; i < gNet_player_count; i++) {
        if (i == gThis_net_player_index) continue;
        // One failed recipient makes the whole result -1.
        result |= NetGuaranteeToPlayer(message, gNet_players[i].id, test);
        sent = 1;
    }
    // With nobody else in the game no entry took the message over, so it is released here.
    if (!sent) Free(message);
    return result;
}

void NetGuaranteeToEverybodyAndSelf(tNet_message* message, tNet_give_up_test test) {
    NetStampMessage(message);
    if (NetMessageCount(message) != kNet_guaranteed_count)
        PDShowFatalErrorAndExit("Guarantee message not built proper");
    NetSetMessageCount(message, 1);
    NetReceivedMessage(message, PDNetLocalAddress(), NetRaceTime());
    // The local delivery needed a count of 1; the list refuses a message without the guaranteed
    // count, so it has to be restored before the others are served.
    NetSetMessageCount(message, kNet_guaranteed_count);
    NetGuaranteeToEverybody(message, test);
}

int NetGuaranteeToHost(tNet_message* message, tNet_give_up_test test) {
    return NetGuaranteeToPlayer(message, gNet_player_count > 0 ? gNet_players[0].id : 0, test);
}

void NetResendGuaranteedMessages() {
    uint32_t now = PDGetMilliseconds();
    for (int i = 0; i < gCount; i++) {
        tNet_guarantee& entry = gList[i];
        if (entry.finished) continue;
        if (NetMessageCount(entry.message) != kNet_guaranteed_count)
            PDShowFatalErrorAndExit("Dodgy message in guarantee list");
        // The unsigned difference stays right when the millisecond clock wraps round.
        uint32_t age = now - entry.first_sent;
        entry.finished = entry.test != nullptr ? entry.test(age, entry.message) != 0 : age > kGive_up_ms;
        // A resend is due only after next_send has passed, so the first goes out at 101 ms or
        // later. The signed difference keeps the comparison right across a clock wrap.
        if (!entry.finished && (int32_t)(entry.next_send - now) < 0) {
            Resend(entry);
            // Whole numbers drop the fraction: 100, 120, 144, 172, 206. The next time is added to
            // the old due time rather than to now, so a late call does not shift the schedule.
            entry.interval = entry.interval * 12 / 10;
            entry.next_send += (uint32_t)entry.interval;
        }
    }
    // Finished entries leave; a message goes once no entry holds it.
    int kept = 0;
    for (int i = 0; i < gCount; i++) {
        if (!gList[i].finished) gList[kept++] = gList[i];
    }
    for (int i = 0; i < gCount; i++) {
        if (!gList[i].finished) continue;
        tNet_message* message = gList[i].message;
        bool held = false;
        for (int k = 0; k < kept; k++) held = held || gList[k].message == message;
        for (int k = 0; k < i; k++) held = held || (gList[k].finished && gList[k].message == message);
        if (!held) Free(message);
    }
    gCount = kept;
}

void NetAcknowledge(int number, int sender_id, const tNet_address* sender) {
    for (int i = 0; i < gCount; i++) {
        tNet_guarantee& entry = gList[i];
        if (entry.number != number) continue;
        // The number alone is not enough: an acknowledgement from someone other than the recipient
        // leaves the entry waiting.
        bool from_recipient = entry.by_address ? NetSameNode(&entry.address, sender) : entry.player_id == sender_id;
        if (from_recipient) entry.finished = 1;
    }
}

void NetFilterDuplicates(tNet_message* message, int sender_id) {
    int count = NetMessageCount(message);
    // The guaranteed count is a marker, not a real count; such a message holds two contents, the
    // payload and its number.
    if (count == kNet_guaranteed_count) count = 2;
    if (count < 2) return;
    uint8_t* bytes = message->bytes;
    int at = kNet_header_size, previous = -1;
    for (int n = 0; n < count; n++) {
        // The number stands behind the contents it belongs to, so the previous position is the one
        // judged. A number with nothing before it is ignored.
        if (bytes[at + 1] == eNet_guarantee_number && previous >= 0) {
            uint16_t number = (uint16_t)(bytes[at + 2] | bytes[at + 3] << 8);
            uint16_t type = bytes[previous + 1];
            bool seen = false;
            for (const tRemembered& r : gRing) {
                seen = seen || (r.sender_id == sender_id && r.number == number && r.type == type);
            }
            if (seen) {
                // Only the type byte changes; the length stays, so the walk and later readers
                // still find the contents that follow.
                bytes[previous + 1] = kNet_duplicate_type;
            } else {
                gRing[gRing_index] = {sender_id, number, type};
                // The ring overwrites its oldest place when full, so a repeat that arrives after
                // kNet_duplicate_ring newer ones is no longer recognised.
                gRing_index = (gRing_index + 1) % kNet_duplicate_ring;
            }
        }
        previous = at;
        at += bytes[at];
    }
}
