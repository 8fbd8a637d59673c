// Sockets in memory for unit tests: datagrams pass between the sockets of
// this process on the virtual clock, each sent through the test's filter.
#include <algorithm>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "host/host_net_internal.h"

namespace {

// Keeps a table of sockets whose index is the handle, each with its own queue of datagrams. A send
// asks the filter for a fate and puts that many copies, stamped with a due time and a running
// order number, into the queue of the open socket at the target address. A receive takes the
// earliest copy already due. Turning the half on or off clears the table, the filter and both
// counters.
struct tDatagram {
    uint32_t due;
    uint64_t order;
    tHost_net_address from;
    std::vector<uint8_t> bytes;
};

struct tMemory_socket {
    bool open = false;
    tHost_net_address address = {};
    std::vector<tDatagram> waiting;
};

std::vector<tMemory_socket> gSockets;
tHost_net_filter gFilter = nullptr;
int gSequence = 0;
uint64_t gOrder = 0;

bool SameAddress(const tHost_net_address& a, const tHost_net_address& b) { return a.ip == b.ip && a.port == b.port; }

int MemoryOpen(const tHost_net_address* address, int, tHost_net_address* local) {
    for (const tMemory_socket& s : gSockets) {
        if (s.open && SameAddress(s.address, *address)) return -1;  // the address is taken
    }
    tMemory_socket socket;
    socket.open = true;
    socket.address = *address;
    gSockets.push_back(socket);
    *local = *address;
    return (int)gSockets.size() - 1;
}

void MemoryClose(int socket) {
    // The slot is reset, not erased, because erasing it would shift the handles of later sockets.
    // Its queue is dropped with it.
    if (socket < (int)gSockets.size()) gSockets[socket] = tMemory_socket();
}

int MemorySend(int socket, const void* data, size_t size, const tHost_net_address* to) {
    if (socket >= (int)gSockets.size() || !gSockets[socket].open) return -1;
    tHost_net_address from = gSockets[socket].address;
    tHost_net_fate fate = {1, 0};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (gFilter != nullptr) fate = gFilter(gSequence, &from, to, bytes, size);
    // Counted once for each send, even when the datagram is lost, so a filter can plan fates by
    // position.
    gSequence++;
    for (tMemory_socket& s : gSockets) {
        if (!s.open || !SameAddress(s.address, *to)) continue;
        for (int c = 0; c < fate.copies; c++) {
            s.waiting.push_back(
                {HostTimeMs() + fate.delay_ms, gOrder++, from, std::vector<uint8_t>(bytes, bytes + size)});
        }
    }
    return 0;
}

int MemoryReceive(int socket, void* buffer, size_t capacity, tHost_net_address* from) {
    if (socket >= (int)gSockets.size() || !gSockets[socket].open) return -1;
    std::vector<tDatagram>& waiting = gSockets[socket].waiting;
    uint32_t now = HostTimeMs();
    auto next = waiting.end();
    for (auto d = waiting.begin(); d != waiting.end(); ++d) {
        // The signed difference survives the wrap of the millisecond clock: with now at 5 and due
        // at 0xFFFFFFFB it is 10, so the datagram is due.
        if ((int32_t)(now - d->due) < 0) continue;
        // Equal due times fall back to the order of sending, which keeps undelayed datagrams in
        // sequence.
        if (next == waiting.end() || (int32_t)(d->due - next->due) < 0 ||
            (d->due == next->due && d->order < next->order)) {
            next = d;
        }
    }
    if (next == waiting.end()) return 0;
    // A longer datagram is cut to capacity and its rest is lost, as the whole entry is erased
    // below.
    size_t size = std::min(capacity, next->bytes.size());
    std::memcpy(buffer, next->bytes.data(), size);
    *from = next->from;
    waiting.erase(next);
    return (int)size;
}

}  // namespace

const tHost_net_backend kHost_net_memory = {MemoryOpen, MemoryClose, MemorySend, MemoryReceive};

void HostNetUseMemoryHalf(int) {
    gSockets.clear();
    gFilter = nullptr;
    gSequence = 0;
    gOrder = 0;
}

// Set the filter after HostNetUseMemory, which removes it.
void HostNetSetMemoryFilter(tHost_net_filter filter) { gFilter = filter; }

int HostNetMemoryPending() {
    int count = 0;
    for (const tMemory_socket& s : gSockets) count += (int)s.waiting.size();
    return count;
}
