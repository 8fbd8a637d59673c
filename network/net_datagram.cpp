// The datagram layer: the game's one socket (UDP standing in for IPX), the
// search for games by broadcast, the answers while hosting, and the game's
// datagrams sent and received.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/host_net.h"
#include "network/net_internal.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"

namespace {

const char kJoin_tag[] = "RUK2MSG";
// The tag's seven characters follow four filler bytes, which puts the digit at 4 + 7 = 11.
enum { kJoin_tag_offset = 4, kJoin_digit_offset = 11, kSearch = 1, kAnswer = 2 };
enum { kSearch_period_ms = 3000, kJoin_forget_ms = 10000 };

// A host that answered a search, with the time of its latest answer, by which it is later
// forgotten.
struct tJoin_entry {
    tNet_address address;
    uint32_t last_answer;
};

int gSocket = -1;
uint16_t gSocket_number = kNet_default_socket;
tNet_address gLocal_address;
// PDNetGetNextMessage hands out a pointer to this, so it holds the sender of the latest datagram
// only.
tNet_address gSender_address;
uint32_t gNetworks[kNet_join_capacity];
int gNetwork_count = 0;
tJoin_entry* gJoin_list = nullptr;
int gJoin_count = 0;
uint32_t gNext_search = 0;

// Packs the IP address, high byte first, and then the port into the six node bytes. Port 0x1234
// becomes 0x12 and 0x34. Two programs on one machine with different ports therefore have different
// node bytes.
tNet_address FromHost(const tHost_net_address& h) {
    tNet_address a = {};
    for (int i = 0; i < 4; i++) a.node[i] = (uint8_t)(h.ip >> (24 - 8 * i));
    a.node[4] = (uint8_t)(h.port >> 8);
    a.node[5] = (uint8_t)h.port;
    a.socket = h.port;
    return a;
}

// Reads the node bytes alone; the socket field plays no part in where a datagram goes.
tHost_net_address ToHost(const tNet_address& a) {
    return {(uint32_t)a.node[0] << 24 | (uint32_t)a.node[1] << 16 | (uint32_t)a.node[2] << 8 | a.node[3],
            (uint16_t)(a.node[4] << 8 | a.node[5])};
}

// A number of an INI key read as hexadecimal; 0 when missing or not one.
int IniHex(const char* key, uint32_t* value) {
    char text[32];
    if (HostIniGetString(gNetwork_ini_path, "Network", key, "", text, sizeof text) == 0) return 0;
    char* end = nullptr;
    unsigned long parsed = std::strtoul(text, &end, 16);
    if (end == text) return 0;
    *value = (uint32_t)parsed;
    return 1;
}

// The join datagram's digit (1 search, 2 answer), or 0 for a game datagram.
int JoinDigit(const uint8_t* bytes, int size) {
    // The size is tested first, so a short datagram is never read past the bytes received.
    if (size < kJoin_digit_offset + 1 || std::memcmp(bytes + kJoin_tag_offset, kJoin_tag, 7) != 0) return 0;
    int digit = bytes[kJoin_digit_offset] - '0';
    return digit == kSearch || digit == kAnswer ? digit : 0;
}

// A null address means broadcast to the given port; otherwise the port is not used. A failure is
// logged and not reported to the caller.
void SendJoinDatagram(int digit, const tHost_net_address* to, uint16_t broadcast_port) {
    char text[kNet_join_datagram_size + 1];
    std::snprintf(text, sizeof text, "XXXX%s%.1d", kJoin_tag, digit);
    int failed = to != nullptr ? HostNetSendTo(gSocket, text, kNet_join_datagram_size, to)
                               : HostNetBroadcast(gSocket, text, kNet_join_datagram_size, broadcast_port);
    if (failed) DebugPrintf("PDNet: join datagram %d not sent", digit);
}

// A broadcast can come back to its sender, so both receive loops use this to drop the program's
// own datagrams.
int FromLocalNode(const tNet_address* a) { return NetSameNode(a, &gLocal_address); }

}  // namespace

int PDNetInitialise() {
    gSocket_number = kNet_default_socket;
    uint32_t value;
    if (gNetwork_ini_path_valid && IniHex("IPXSocket", &value)) gSocket_number = (uint16_t)value;
    tHost_net_address local;
    gSocket = HostNetOpen(gSocket_number, &local);
    if (gSocket < 0) return -1;
    gLocal_address = FromHost(local);
    // Entry 0 is network zero and is always in the list.
    gNetworks[0] = 0;
    gNetwork_count = 1;
    if (gNetwork_ini_path_valid) {
        for (int n = 1; n < kNet_join_capacity; n++) {
            char key[16];
            std::snprintf(key, sizeof key, "Network%d", n);
            if (IniHex(key, &value)) {
                gNetworks[gNetwork_count] = value;
                // The value is stored first and counted only if it is not zero, so a zero entry is
                // overwritten by the next key. Missing numbers are skipped: with just Network1 and
                // Network3 set, they fill entries 1 and 2.
                if (value != gNetworks[0]) gNetwork_count++;
            }
        }
    }
    // Zero makes the first look through the join list send a search at once.
    gNext_search = 0;
    return 0;
}

int PDNetShutdown() {
    HostNetClose(gSocket);
    gSocket = -1;
    return 0;
}

uint16_t PDNetSocketNumber() { return gSocket_number; }

// Copies the whole array, so the caller needs room for kNet_join_capacity entries. Those from the
// returned count on carry no meaning.
uint16_t PDNetNetworks(uint32_t networks[kNet_join_capacity]) {
    std::memcpy(networks, gNetworks, sizeof gNetworks);
    return (uint16_t)gNetwork_count;
}

// Starts from an empty list, dropping one still open. PDNetGetNextJoinGame finds nothing until
// this has been called.
void PDNetStartProducingJoinList() {
    if (gJoin_list != nullptr) MemFree(gJoin_list);
    gJoin_list = nullptr;
    gJoin_list = static_cast<tJoin_entry*>(MemAllocate(sizeof(tJoin_entry) * kNet_join_capacity, kMem_misc));
    if (gJoin_list == nullptr) PDShowFatalErrorAndExit("Can't allocate memory for joinable games");
    gJoin_count = 0;
}

void PDNetEndJoinList() {
    if (gJoin_list != nullptr) MemFree(gJoin_list);
    gJoin_list = nullptr;
    gJoin_count = 0;
}

// Meant to be called with index 0, 1, 2 and so on until it returns 0. It does not wait for
// answers: a search sent now is usually answered in time for a later pass. Of the game's details
// it fills in just the address.
int PDNetGetNextJoinGame(tNet_game_details* game, int index) {
    if (gJoin_list == nullptr) return 0;
    uint32_t now = PDGetMilliseconds();
    // Old entries are removed only at the start of a pass. Closing the gaps at a later index would
    // shift the entries and make the caller miss one.
    if (index == 0) {
        int kept = 0;
        for (int i = 0; i < gJoin_count; i++) {
            // An answer from time 1000 still counts at 11000 and is dropped at 11001.
            if (now - gJoin_list[i].last_answer <= kJoin_forget_ms) gJoin_list[kept++] = gJoin_list[i];
        }
        gJoin_count = kept;
        if (now >= gNext_search) {
            gNext_search = now + kSearch_period_ms;
            // UDP has no network numbers: one broadcast reaches what the
            // list's networks would.
            SendJoinDatagram(kSearch, nullptr, gSocket_number);
        }
    }
    uint8_t buffer[kNet_max_message];
    tHost_net_address from;
    int size;
    // Empties the socket, keeping nothing but answers from others. Game datagrams that arrive here
    // are discarded too.
    while ((size = HostNetReceive(gSocket, buffer, sizeof buffer, &from)) > 0) {
        tNet_address sender = FromHost(from);
        if (FromLocalNode(&sender) || JoinDigit(buffer, size) != kAnswer) continue;
        int i = 0;
        while (i < gJoin_count && !NetSameNode(&gJoin_list[i].address, &sender)) i++;
        // A known host has its time renewed, so repeated answers do not list it twice. When the
        // list is full, new hosts are passed over.
        if (i < gJoin_count) {
            gJoin_list[i].last_answer = now;
        } else if (gJoin_count < kNet_join_capacity) {
            gJoin_list[gJoin_count++] = {sender, now};
        }
    }
    if (index < 0 || index >= gJoin_count) return 0;
    game->address = gJoin_list[index].address;
    return 1;
}

void PDNetHostGame(tNet_game_details*, tNet_address* address) { *address = gLocal_address; }

int PDNetExtractPlayerID() { return NetAddressID(&gLocal_address); }

const tNet_address* PDNetLocalAddress() { return &gLocal_address; }

// Leaves the buffer untouched when the machine has no name to give; a long name is cut to the
// buffer's size.
int PDNetObtainSystemUserName(char* buffer, int size) {
    char name[16];
    if (size <= 0 || !HostGetComputerName(name, sizeof name) || name[0] == '\0') return 0;
    name[sizeof name - 1] = '\0';
    std::snprintf(buffer, (size_t)size, "%s", name);
    for (char* c = buffer; *c != '\0'; c++) {
        // Punctuation in the name becomes a dash, so "MY_PC" turns into "MY-PC".
        if (std::strchr("_=(){}[]<>!$%^&*/:@~;'#,?\\|`\"", *c) != nullptr) *c = '-';
    }
    return 0;
}

// Returns the next game datagram, or null when none is waiting or no message could be allocated.
// The caller owns the message; the sender's address is valid until the next call.
tNet_message* PDNetGetNextMessage(const tNet_address** sender, int* size) {
    // Join datagrams and the program's own are dealt with and released, and the loop goes on to
    // the next one, so they never look like an empty socket.
    for (;;) {
        tNet_message* message = NetAllocateMessage(kNet_max_message);
        if (message == nullptr) return nullptr;
        tHost_net_address from;
        int got = HostNetReceive(gSocket, message->bytes, kNet_max_message, &from);
        if (got <= 0) {
            NetReleaseMessage(message);
            return nullptr;
        }
        gSender_address = FromHost(from);
        int digit = JoinDigit(message->bytes, got);
        if (!FromLocalNode(&gSender_address) && digit == 0) {
            *sender = &gSender_address;
            *size = got;
            return message;
        }
        // Searches are answered as a side effect of reading messages, so a host can be found only
        // while it keeps calling this. The answer goes straight to the searcher, not by broadcast.
        if (digit == kSearch && gNet_mode == eNet_mode_host && !FromLocalNode(&gSender_address)) {
            SendJoinDatagram(kAnswer, &from, 0);
        }
        NetReleaseMessage(message);
    }
}

// Returns 0 when the datagram was handed over and 1 when not. It does not retry.
int PDNetSendBytes(const uint8_t* bytes, int size, const tNet_address* address) {
    tHost_net_address to = ToHost(*address);
    if (HostNetSendTo(gSocket, bytes, (size_t)size, &to) != 0) {
        DebugPrintf("PDNet: a datagram of %d bytes was not sent", size);
        return 1;
    }
    return 0;
}

int PDNetSendMessageToAddress(tNet_message* message, const tNet_address* address) {
    int length = NetMessageLength(message);
    // The length comes from the message itself, so it is limited to the bytes the message really
    // has.
    int result = PDNetSendBytes(message->bytes, length > message->capacity ? message->capacity : length, address);
    // The message is given up whether or not the sending worked, so the caller must not use it
    // afterwards.
    NetDisposeMessage(message);
    return result;
}
