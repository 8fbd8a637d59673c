// UDP sockets standing in for IPX. An address is an IPv4 address and a UDP
// port (the IPX node's six bytes); the IPX socket number is the port.
// Loopback mode (the default): instance k binds 127.0.0.k and a broadcast
// goes to 127.0.0.1 .. 127.0.0.N on the same port. LAN mode binds every
// interface, is known by the address of its interface and broadcasts to
// 255.255.255.255. Sockets never block: the game polls them once a frame.
// Settings (read at each open):
//   RUCKSTORM_NET=loopback|lan, RUCKSTORM_NET_INSTANCE=k (1..254, default 1),
//   RUCKSTORM_NET_INSTANCES=N (the loopback broadcast range, default 4),
//   RUCKSTORM_NET_INTERFACE=name (LAN: the interface, default the first up
//   that is not loopback).
#ifndef HOST_HOST_NET_H
#define HOST_HOST_NET_H

#include <cstddef>
#include <cstdint>

struct tHost_net_address {
    uint32_t ip;    // host byte order: 127.0.0.1 is 0x7F000001
    uint16_t port;  // host byte order
};

// Opens the game's socket on port at this instance's address; fills local
// with the bound address. A handle (>= 0), or -1 when no socket can be had.
int HostNetOpen(uint16_t port, tHost_net_address* local);
// Opens a socket at a chosen address (tests, in-memory half).
int HostNetOpenAt(const tHost_net_address* address, tHost_net_address* local);
void HostNetClose(int socket);
// 0 when the datagram was sent, -1 when it was not.
int HostNetSendTo(int socket, const void* data, size_t size, const tHost_net_address* to);
// Sends to every address of the broadcast (on port); 0 when all were sent.
int HostNetBroadcast(int socket, const void* data, size_t size, uint16_t port);
// The next waiting datagram: its size (cut to capacity) and sender; 0 when
// nothing waits, -1 on an error.
int HostNetReceive(int socket, void* buffer, size_t capacity, tHost_net_address* from);

// ---------------------------------------------------------------- in-memory half (tests)
// Every socket opened while it is on lives in memory: datagrams travel
// between sockets of this process on the virtual clock, through a filter
// that may lose, repeat, delay and so reorder them.
struct tHost_net_fate {
    int copies;         // 0 lost, 1 delivered, 2 or more repeated
    uint32_t delay_ms;  // after HostTimeMs() of the send
};
typedef tHost_net_fate (*tHost_net_filter)(int sequence, const tHost_net_address* from, const tHost_net_address* to,
                                           const uint8_t* data, size_t size);
// Turns the in-memory half on or off; either way every in-memory socket and
// datagram is forgotten and the filter removed.
void HostNetUseMemory(int on);
// sequence counts the datagrams sent since the half was turned on, from 0.
void HostNetSetMemoryFilter(tHost_net_filter filter);
// Datagrams waiting in memory (delivered or not yet due).
int HostNetMemoryPending();

#endif
