// Real UDP sockets, non-blocking, for both backends.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/host_net_internal.h"

namespace {

// Implements the socket table on non-blocking IPv4 UDP sockets, with the file descriptor as the
// handle. Addresses are in host byte order on the caller's side and are converted to network order
// on the way into the system and back on the way out. Opening binds the socket and reports the
// address others can reach, which for a socket on every interface is looked up from the interface
// list.
sockaddr_in SocketAddress(const tHost_net_address* address) {
    sockaddr_in out = {};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(address->ip);
    out.sin_port = htons(address->port);
    return out;
}

// The IPv4 address of the interface RUCKSTORM_NET_INTERFACE names, else of
// the first one up that is not loopback; 0 when there is none.
uint32_t InterfaceAddress() {
    const char* wanted = getenv("RUCKSTORM_NET_INTERFACE");
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    uint32_t found = 0;
    for (ifaddrs* i = list; i != nullptr && found == 0; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        // The test before the question mark picks the rule: with a name set, interfaces of another
        // name are skipped and a loopback one may be chosen; without one, loopback interfaces are
        // skipped.
        if (wanted != nullptr && *wanted != '\0' ? std::strcmp(i->ifa_name, wanted) != 0
                                                 : (i->ifa_flags & IFF_LOOPBACK)) {
            continue;
        }
        found = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    }
    freeifaddrs(list);
    return found;
}

int UdpOpen(const tHost_net_address* address, int broadcast, tHost_net_address* local) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return -1;
    int on = 1;
    // Without this option the system refuses sends to 255.255.255.255.
    if (broadcast) setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    int flags = fcntl(s, F_GETFL, 0);
    sockaddr_in bound = SocketAddress(address);
    // Non-blocking mode is set before the bind, and a failure of either closes the descriptor so
    // that it does not leak.
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0 ||
        bind(s, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
        close(s);
        return -1;
    }
    socklen_t length = sizeof bound;
    // Asks for the address really bound: when port 0 was requested, this is where the chosen port
    // becomes known.
    if (getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        close(s);
        return -1;
    }
    local->ip = ntohl(bound.sin_addr.s_addr);
    local->port = ntohs(bound.sin_port);
    // Bound to every interface (to hear broadcasts): the address others see
    // is the interface's, which also makes the player's id.
    if (local->ip == INADDR_ANY) local->ip = InterfaceAddress();
    // Still 0 means no usable interface was found, so the open fails instead of reporting an
    // address nobody can reach.
    if (local->ip == INADDR_ANY) {
        close(s);
        return -1;
    }
    return s;
}

void UdpClose(int socket) { close(socket); }

int UdpSend(int socket, const void* data, size_t size, const tHost_net_address* to) {
    sockaddr_in target = SocketAddress(to);
    ssize_t sent = sendto(socket, data, size, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    // A full send buffer also gives -1, since the socket does not wait for room.
    return sent == (ssize_t)size ? 0 : -1;
}

int UdpReceive(int socket, void* buffer, size_t capacity, tHost_net_address* from) {
    sockaddr_in sender = {};
    socklen_t length = sizeof sender;
    ssize_t got;
    for (;;) {
        got = recvfrom(socket, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&sender), &length);
        if (got < 0 && errno == EINTR) continue;
        // An empty queue is the normal case for a polled socket and gives 0; other errors give -1.
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        // An empty datagram would read as nothing waiting: skip it.
        if (got > 0) break;
    }
    from->ip = ntohl(sender.sin_addr.s_addr);
    from->port = ntohs(sender.sin_port);
    return (int)got;
}

}  // namespace

const tHost_net_backend kHost_net_udp = {UdpOpen, UdpClose, UdpSend, UdpReceive};
