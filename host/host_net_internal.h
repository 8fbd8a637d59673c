// The halves behind host_net.h (not for the game).
#ifndef HOST_HOST_NET_INTERNAL_H
#define HOST_HOST_NET_INTERNAL_H

#include "host/host_net.h"

struct tHost_net_backend {
    // A handle, or -1; local gets the bound address.
    int (*open)(const tHost_net_address* address, int broadcast, tHost_net_address* local);
    void (*close)(int socket);
    int (*send)(int socket, const void* data, size_t size, const tHost_net_address* to);
    int (*receive)(int socket, void* buffer, size_t capacity, tHost_net_address* from);
};

// Real UDP sockets, for the sdl and null backends alike.
extern const tHost_net_backend kHost_net_udp;
extern const tHost_net_backend kHost_net_memory;
// Forgets every in-memory socket, datagram and the filter.
void HostNetUseMemoryHalf(int on);

#endif
