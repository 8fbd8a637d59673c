// The socket calls of host_net.h: this instance's address and the broadcast
// from the settings, the datagrams through the backend's socket half or the
// in-memory one.
#include <cstdlib>
#include <cstring>

#include "host/host_backend.h"
#include "host/host_net.h"

namespace {

// Routes each socket call to one of two tables of functions, the backend's or the in-memory one,
// as gUse_memory says at that moment. Opening and broadcasting also turn the environment settings
// into addresses; the other calls pass theirs through. Handles belong to the half that opened
// them, so sockets are closed before the halves are switched.
enum { kDefault_instance = 1, kDefault_instances = 4, kBroadcast_limit = 254 };

int gUse_memory = 0;

const tHost_net_backend& NetHalf() { return gUse_memory ? kHost_net_memory : *HostBackend().net; }

int LanMode() {
    const char* mode = getenv("RUCKSTORM_NET");
    return mode != nullptr && std::strcmp(mode, "lan") == 0;
}

// A whole number 1..kBroadcast_limit from the environment, or fallback.
int SettingNumber(const char* name, int fallback) {
    const char* text = getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // Trailing text or a value out of range gives the fallback: "12x", "0" and "255" are all
    // refused, "254" is the highest accepted.
    if (*end != '\0' || value < 1 || value > kBroadcast_limit) return fallback;
    return (int)value;
}

uint32_t Loopback(int k) { return 0x7F000000u | (uint32_t)k; }

}  // namespace

int HostNetOpen(uint16_t port, tHost_net_address* local) {
    // Address 0 binds every interface in LAN mode. Otherwise instance 3 gives 0x7F000003, which is
    // 127.0.0.3.
    tHost_net_address address = {LanMode() ? 0u : Loopback(SettingNumber("RUCKSTORM_NET_INSTANCE", kDefault_instance)),
                                 port};
    return NetHalf().open(&address, LanMode(), local);
}

int HostNetOpenAt(const tHost_net_address* address, tHost_net_address* local) {
    return NetHalf().open(address, 0, local);
}

void HostNetClose(int socket) {
    if (socket >= 0) NetHalf().close(socket);
}

int HostNetSendTo(int socket, const void* data, size_t size, const tHost_net_address* to) {
    if (socket < 0) return -1;
    return NetHalf().send(socket, data, size, to);
}

int HostNetBroadcast(int socket, const void* data, size_t size, uint16_t port) {
    if (LanMode()) {
        tHost_net_address all = {0xFFFFFFFFu, port};
        return HostNetSendTo(socket, data, size, &all);
    }
    int result = 0;
    int count = SettingNumber("RUCKSTORM_NET_INSTANCES", kDefault_instances);
    for (int k = 1; k <= count; k++) {
        tHost_net_address to = {Loopback(k), port};
        // One failed send does not stop the loop: the remaining instances still get the datagram,
        // and the result becomes -1.
        if (HostNetSendTo(socket, data, size, &to) != 0) result = -1;
    }
    return result;
}

int HostNetReceive(int socket, void* buffer, size_t capacity, tHost_net_address* from) {
    if (socket < 0) return -1;
    return NetHalf().receive(socket, buffer, capacity, from);
}

void HostNetUseMemory(int on) {
    HostNetUseMemoryHalf(on);
    gUse_memory = on;
}
