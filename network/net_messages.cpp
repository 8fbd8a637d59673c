// The message layer: the three pools of message buffers and the heap's
// overflow, building messages, sending them, the per-player batches, the
// head-up texts and receiving.
#include <cstring>

#include "game/headup.h"
#include "network/net_game_types.h"
#include "network/net_internal.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"

namespace {

// kHeap_pool is one past the last pool index. It marks a heap message in the pool field and must
// not be used to index gPools.
enum { kPool_slots = 200, kPool_count = 3, kHeap_pool = 3 };
// Bytes per slot, header included, so the smallest pool takes 92 * 200 = 18400 bytes. The limits
// below have to rise from pool to pool, because NetAllocateMessage takes the first one that fits.
const int kSlot_sizes[kPool_count] = {92, 132, 516};
// The largest message each pool serves.
const int kPool_limits[kPool_count] = {88, 128, kNet_max_message};
const tMemory_class kPool_classes[kPool_count] = {kMem_net_min_messages, kMem_net_mid_messages, kMem_net_diz_messages};

// The slot records lie apart from the message bytes they point to, so a datagram written into a
// slot cannot change its in_use flag. The storage is one block cut into equal slots, and stop is
// where the next search begins.
struct tPool {
    tNet_message slots[kPool_slots];
    uint8_t* storage;
    int stop;
};

tPool gPools[kPool_count];
tNet_message* gOverflow_first = nullptr;
// The player whose batch holds a broadcast that is opened but not yet copied to the others, or -1
// when none is open.
int gBroadcast_index = -1;

// Searches from the slot served last and wraps at the end: with stop at 199 it tries 199, 0, 1 and
// so on. It does not mark the slot, so NetAllocateMessage has to set in_use before the next
// search.
tNet_message* TakeFromPool(int p) {
    tPool& pool = gPools[p];
    if (pool.storage == nullptr) return nullptr;
    for (int n = 0; n < kPool_slots; n++) {
        int i = (pool.stop + n) % kPool_slots;
        if (!pool.slots[i].in_use) {
            pool.stop = i;
            return &pool.slots[i];
        }
    }
    return nullptr;
}

tNet_message* TakeFromHeap(int size) {
    // The record and its bytes in one block, chained for NetShutdown.
    uint8_t* block = static_cast<uint8_t*>(MemAllocate((uint32_t)(sizeof(tNet_message) + size), kMem_dynamic_message));
    if (block == nullptr) return nullptr;
    tNet_message* message = reinterpret_cast<tNet_message*>(block);
    message->bytes = block + sizeof(tNet_message);
    message->capacity = (uint16_t)size;
    message->pool = kHeap_pool;
    message->overflow_next = nullptr;
    tNet_message** end = &gOverflow_first;
    while (*end != nullptr) end = &(*end)->overflow_next;
    *end = message;
    return message;
}

bool InGame() { return gNet_mode != eNet_mode_none && gNet_current_game != nullptr; }

// A guaranteed message stores a marker in place of its count. It holds two contents, the payload
// and the guarantee number, and a batch must add that real number to its own count.
int MessageContentsCount(const tNet_message* m) {
    int count = NetMessageCount(m);
    return count == kNet_guaranteed_count ? 2 : count;
}

// Appends the contents of message to player's batch.
void AppendContents(tNet_player* player, const tNet_message* message) {
    int bytes = NetMessageLength(message) - kNet_header_size;
    // Empty contents, or more than a fresh batch can hold after its header, are dropped.
    if (bytes <= 0 || bytes > kNet_max_message - kNet_header_size) return;
    uint8_t* room = NetReserveInBatch(player, bytes, MessageContentsCount(message));
    std::memcpy(room, message->bytes + kNet_header_size, (size_t)bytes);
}

// Opens one contents record in the player's batch: a size byte, a type byte and a zeroed payload
// for the caller to fill.
tNet_contents* NewContents(tNet_player* player, int type, int payload_size) {
    int size = NetMessageContentsSize(type, payload_size);
    uint8_t* contents = NetReserveInBatch(player, size, 1);
    std::memset(contents, 0, (size_t)size);
    contents[0] = (uint8_t)size;
    contents[1] = (uint8_t)type;
    return contents;
}

// Steps through the player indices without this machine's own, from -1 until it returns -1. With
// three players and own index 0 it gives 1, 2, -1.
int OtherPlayer(int after) {
    for (int i = after + 1; i < gNet_player_count; i++) {
        if (i != gThis_net_player_index) return i;
    }
    return -1;
}

void ShowHeadupWhileRacing(const char* text) {
    if (gRace_in_progress) ShowHeadupMessage(4, 0, 3000, -4, text);
}

}  // namespace

int gNet_service_guard = 0;
int gNet_processing_disabled = 0;
int gNet_initialised = 0;
uint32_t gNet_last_flush = 0;

// Overwrites the storage pointers and the heap chain, so existing pools must go through
// NetFreeMessages first or their memory is lost.
void NetMakePools() {
    for (int p = 0; p < kPool_count; p++) {
        gPools[p].storage = static_cast<uint8_t*>(MemAllocate(kSlot_sizes[p] * kPool_slots, kPool_classes[p]));
        gPools[p].stop = 0;
        for (int i = 0; i < kPool_slots; i++) {
            gPools[p].slots[i] = {gPools[p].storage + i * kSlot_sizes[p], (uint16_t)kSlot_sizes[p], (uint8_t)p, 0,
                                  nullptr};
        }
    }
    gOverflow_first = nullptr;
    gBroadcast_index = -1;
}

// The batches point into the memory freed here, so they are cleared with it. A null storage makes
// TakeFromPool pass over the pool until NetMakePools runs again.
void NetFreeMessages() {
    for (tPool& pool : gPools) {
        if (pool.storage != nullptr) MemFree(pool.storage);
        pool.storage = nullptr;
    }
    while (gOverflow_first != nullptr) {
        tNet_message* next = gOverflow_first->overflow_next;
        MemFree(gOverflow_first);
        gOverflow_first = next;
    }
    for (tNet_player& player : gNet_players) player.batch = nullptr;
    gBroadcast_index = -1;
}

int NetMessagesInUse() {
    int count = 0;
    for (const tPool& pool : gPools) {
        // The slot flags outlive NetFreeMessages, so a pool without storage has to count as empty.
        for (const tNet_message& slot : pool.slots) count += pool.storage != nullptr && slot.in_use;
    }
    for (const tNet_message* m = gOverflow_first; m != nullptr; m = m->overflow_next) count += m->in_use;
    return count;
}

// The size includes the header. A full pool passes the request on to the next larger one, and the
// heap comes last: 90 bytes go to the second pool, 600 to the heap. Bytes not set here keep what
// the slot's last use left, so the builders clear their contents themselves.
tNet_message* NetAllocateMessage(int size) {
    tNet_message* message = nullptr;
    for (int p = 0; p < kPool_count && message == nullptr; p++) {
        if (size <= kPool_limits[p]) message = TakeFromPool(p);
    }
    // The header fields are written below whatever size was asked for, so the block must at least
    // hold the header.
    if (message == nullptr) message = TakeFromHeap(size < kNet_header_size ? kNet_header_size : size);
    if (message == nullptr) return nullptr;
    message->in_use = 1;
    NetPut32(message, 4, kNet_magic);
    NetPut32(message, 12, 1);
    // A count left by the slot's last datagram must not make it guaranteed.
    NetSetMessageCount(message, 0);
    return message;
}

// Frees the message whatever its count says, so this also ends a guaranteed one. A heap message is
// merely marked, and its memory stays until NetFreeMessages.
void NetReleaseMessage(tNet_message* message) {
    if (message != nullptr) message->in_use = 0;
}

// Refuses a guaranteed message with -1 and leaves it in use, so paths that dispose of what they
// were given do not end one early.
int NetDisposeMessage(tNet_message* message) {
    if (message == nullptr) return 0;
    if (NetMessageCount(message) == kNet_guaranteed_count) return -1;
    NetReleaseMessage(message);
    return 0;
}

tNet_contents* NetMessageContents(tNet_message* message) { return message->bytes + kNet_header_size; }

tNet_message* NetBuildMessage(int type, int payload_size) {
    int size = NetMessageContentsSize(type, payload_size);
    tNet_message* message = NetAllocateMessage(kNet_header_size + size);
    if (message == nullptr) return nullptr;
    std::memset(message->bytes + kNet_header_size, 0, (size_t)size);
    NetSetMessageCount(message, 1);
    NetSetMessageLength(message, kNet_header_size + size);
    message->bytes[kNet_header_size] = (uint8_t)size;
    message->bytes[kNet_header_size + 1] = (uint8_t)type;
    return message;
}

// Puts two contents in one message: the caller's, then an eNet_guarantee_number record whose
// payload stays zero here. The marker in the count makes NetDisposeMessage refuse it, so it ends
// through NetReleaseMessage.
tNet_message* NetBuildGuaranteedMessage(int type, int payload_size) {
    int size = NetMessageContentsSize(type, payload_size);
    int number_size = NetMessageContentsSize(eNet_guarantee_number, 0);
    tNet_message* message = NetAllocateMessage(kNet_header_size + size + number_size);
    if (message == nullptr) return nullptr;
    uint8_t* contents = message->bytes + kNet_header_size;
    std::memset(contents, 0, (size_t)(size + number_size));
    contents[0] = (uint8_t)size;
    contents[1] = (uint8_t)type;
    contents[size] = (uint8_t)number_size;
    contents[size + 1] = eNet_guarantee_number;
    NetSetMessageCount(message, kNet_guaranteed_count);
    NetSetMessageLength(message, kNet_header_size + size + number_size);
    return message;
}

// Called at sending, not at building, so a batch that has waited carries the time it left.
void NetStampMessage(tNet_message* message) {
    NetPut32(message, 8, (uint32_t)gThis_net_player_id);
    NetPut32(message, 16, PDGetMilliseconds());
}

int NetSendMessageToAddress(tNet_message* message, const tNet_address* address) {
    if (message == nullptr) return -3;
    if (!InGame() && !gNet_joining) {
        NetDisposeMessage(message);
        return -3;
    }
    NetStampMessage(message);
    return PDNetSendMessageToAddress(message, address);
}

// An ordinary message that cannot be sent is disposed of here, so the caller must not use it after
// -3. NetDisposeMessage accepts null, which lets one branch serve both failures.
int NetSendMessageToPlayer(tNet_message* message, int player_id) {
    tNet_player* player = InGame() ? NetPlayerFromID(player_id) : nullptr;
    if (message == nullptr || player == nullptr) {
        NetDisposeMessage(message);
        return -3;
    }
    return NetSendMessageToAddress(message, &player->address);
}

int NetSendMessageToHost(tNet_message* message) {
    if (message == nullptr || !InGame()) {
        NetDisposeMessage(message);
        return -3;
    }
    return NetSendMessageToAddress(message, &gNet_current_game->address);
}

// The batch is detached before it is sent, so the next reservation starts a new one. Outside a
// game the queued contents are discarded.
void NetSendBatch(tNet_player* player) {
    tNet_message* batch = player->batch;
    player->batch = nullptr;
    if (batch == nullptr) return;
    if (InGame()) {
        NetStampMessage(batch);
        PDNetSendMessageToAddress(batch, &player->address);
    } else {
        NetReleaseMessage(batch);
    }
}

// Makes room for n bytes and raises the count, sending the batch first when they do not fit: with
// 480 bytes queued, 40 more send the 480 and begin a new batch. The returned bytes must be filled
// before another reservation or a flush, since either may send them.
uint8_t* NetReserveInBatch(tNet_player* player, int n, int contents_added) {
    if (player - gNet_players == gThis_net_player_index)
        PDShowFatalErrorAndExit("Trying to send network message to self");
    if (player->batch != nullptr && NetMessageLength(player->batch) + n > kNet_max_message) NetSendBatch(player);
    if (player->batch == nullptr) {
        player->batch = NetAllocateMessage(kNet_max_message);
        if (player->batch == nullptr) return nullptr;
        NetSetMessageLength(player->batch, kNet_header_size);
        NetSetMessageCount(player->batch, 0);
    }
    tNet_message* batch = player->batch;
    int at = NetMessageLength(batch);
    NetSetMessageLength(batch, at + n);
    NetSetMessageCount(batch, NetMessageCount(batch) + contents_added);
    return batch->bytes + at;
}

tNet_contents* NetGetToPlayerContents(int type, int payload_size, int player_id) {
    tNet_player* player = NetPlayerFromID(player_id);
    return player != nullptr ? NewContents(player, type, payload_size) : nullptr;
}

// Player 0 is taken as the host, so on the host itself this ends in the fatal error for sending to
// self.
tNet_contents* NetGetToHostContents(int type, int payload_size) {
    return gNet_player_count > 0 ? NewContents(&gNet_players[0], type, payload_size) : nullptr;
}

// Opens the contents in the first other player's batch. The caller fills them, and
// NetSendContentsToEverybody copies them to the rest and closes the broadcast; opening a second
// one before that is fatal. With no other player it returns null and leaves nothing open.
tNet_contents* NetGetBroadcastContents(int type, int payload_size) {
    if (gBroadcast_index != -1) PDShowFatalErrorAndExit("Broadcast stacks messed up");
    int first = OtherPlayer(-1);
    if (first < 0) return nullptr;
    gBroadcast_index = first;
    return NewContents(&gNet_players[first], type, payload_size);
}

void NetSendContentsToEverybody(tNet_contents* contents) {
    int first = gBroadcast_index;
    // Cleared before the null test, so a caller that got no contents can still close with null.
    gBroadcast_index = -1;
    if (contents == nullptr) return;
    // The size is a single byte, at most 255, so the copy fits.
    uint8_t copy[256];
    std::memcpy(copy, contents, contents[0]);
    for (int i = OtherPlayer(-1); i >= 0; i = OtherPlayer(i)) {
        // This player's batch already holds the contents, which were written there in place.
        if (i == first) continue;
        uint8_t* room = NetReserveInBatch(&gNet_players[i], copy[0], 1);
        if (room != nullptr) std::memcpy(room, copy, copy[0]);
    }
}

// Copies the contents into the batch and disposes of the message; its own header is not sent.
int NetQueueMessageToPlayer(tNet_message* message, int player_id) {
    tNet_player* player = NetPlayerFromID(player_id);
    if (player == nullptr || message == nullptr) {
        NetDisposeMessage(message);
        return -3;
    }
    AppendContents(player, message);
    NetDisposeMessage(message);
    return 0;
}

void NetQueueMessageToEverybody(tNet_message* message) {
    if (message == nullptr) return;
    for (int i = OtherPlayer(-1); i >= 0; i = OtherPlayer(i)) AppendContents(&gNet_players[i], message);
    NetDisposeMessage(message);
}

void NetFlushBatches() {
    for (int i = 0; i < gNet_player_count; i++) NetSendBatch(&gNet_players[i]);
    gNet_last_flush = PDGetMilliseconds();
}

namespace {

void WriteHeadupText(tNet_contents* contents, const char* text) {
    tNet_writer writer = NetContentsWriter(contents);
    writer.Text(text, 128);
}

}  // namespace

void NetSendHeadupToAllPlayers(const char* text) {
    if (!InGame()) return;
    tNet_contents* contents = NetGetBroadcastContents(eNet_headup, 0);
    if (contents != nullptr) WriteHeadupText(contents, text);
    NetSendContentsToEverybody(contents);
}

void NetSendHeadupToEverybody(const char* text) {
    if (!InGame()) return;
    NetSendHeadupToAllPlayers(text);
    ShowHeadupWhileRacing(text);
}

void NetSendHeadupToPlayer(const char* text, int player_id) {
    if (!InGame()) return;
    if (player_id == gThis_net_player_id) {
        ShowHeadupWhileRacing(text);
        return;
    }
    tNet_message* message = NetBuildGuaranteedMessage(eNet_headup, 0);
    if (message == nullptr) return;
    WriteHeadupText(NetMessageContents(message), text);
    // NetDisposeMessage would refuse a guaranteed message, so a failed hand-over has to release it
    // directly.
    if (NetGuaranteeToPlayer(message, player_id, nullptr) != 0) NetReleaseMessage(message);
}

uint32_t NetRaceTime() { return gRace_in_progress ? PDGetMilliseconds() - gRace_start_time : 0; }

uint32_t NetGetStamp() { return NetRaceTime(); }

void NetReceiveMessages() {
    if (!InGame() && !gNet_joining) return;
    // The former value is put back afterwards, so a call made with the guard already up leaves it
    // up.
    int held = gNet_service_guard;
    gNet_service_guard = 1;
    const tNet_address* sender;
    int size;
    tNet_message* message;
    while ((message = PDNetGetNextMessage(&sender, &size)) != nullptr) {
        if (NetCheckDatagram(message->bytes, size, sender)) NetReceivedMessage(message, sender, NetRaceTime());
        // Released rather than disposed of: a received datagram may carry the guaranteed count,
        // and NetDisposeMessage would then leave the buffer in use. Nothing may keep a pointer
        // into the message past this point.
        NetReleaseMessage(message);
    }
    gNet_service_guard = held;
    NetWaitForResume();
}
