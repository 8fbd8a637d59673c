// Shared helpers of the network tests: the game's network started on the
// in-memory sockets as instance 1, and peers there that send and take
// datagrams by hand.
#ifndef NETWORK_NET_TEST_SUPPORT_H
#define NETWORK_NET_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "host/host_net.h"
#include "network/net_internal.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/win32_main.h"
#include "race/race_state.h"

// A socket beside the game's, at 127.0.0.k on the game's port.
struct tNet_test_peer {
    int socket = -1;
    tNet_address address = {};
    int id = 0;

    void Open(int k) {
        tHost_net_address at = {0x7F000000u | (uint32_t)k, kNet_default_socket}, local;
        socket = HostNetOpenAt(&at, &local);
        address = {};
        for (int i = 0; i < 4; i++) address.node[i] = (uint8_t)(at.ip >> (24 - 8 * i));
        address.node[4] = kNet_default_socket >> 8;
        address.node[5] = kNet_default_socket & 0xFF;
        address.socket = kNet_default_socket;
        id = NetAddressID(&address);
    }
    // Every datagram waiting for the peer.
    std::vector<std::vector<uint8_t>> Take() {
        std::vector<std::vector<uint8_t>> got;
        uint8_t buffer[1024];
        tHost_net_address from;
        int size;
        while ((size = HostNetReceive(socket, buffer, sizeof buffer, &from)) > 0)
            got.emplace_back(buffer, buffer + size);
        return got;
    }
    void Send(const std::vector<uint8_t>& bytes) const {
        tHost_net_address to = {0x7F000001u, kNet_default_socket};
        HostNetSendTo(socket, bytes.data(), bytes.size(), &to);
    }
};

// A datagram of the game's format from a sender: the header and contents
// given as (type, payload bytes after the two header bytes).
inline std::vector<uint8_t> NetTestDatagram(int sender_id, const std::vector<std::vector<uint8_t>>& contents,
                                            int count = -1) {
    std::vector<uint8_t> bytes(24, 0);
    tNet_writer header(bytes.data(), 24);
    header.U32(0);
    header.U32(kNet_magic);
    header.S32(sender_id);
    header.S32(1);
    header.U32(0);
    header.U16((uint16_t)(count >= 0 ? count : (int)contents.size()));
    for (const std::vector<uint8_t>& c : contents) bytes.insert(bytes.end(), c.begin(), c.end());
    bytes[22] = (uint8_t)bytes.size();
    bytes[23] = (uint8_t)(bytes.size() >> 8);
    return bytes;
}

// A contents of type, its payload after the size and type bytes, zero-filled
// to the type's size.
inline std::vector<uint8_t> NetTestContents(int type, std::vector<uint8_t> payload, int payload_size = 0) {
    int size = NetMessageContentsSize(type, payload_size);
    std::vector<uint8_t> bytes = {(uint8_t)size, (uint8_t)type};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.resize((size_t)size, 0);
    return bytes;
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }

// The game's network on the in-memory half, with the hooks installed.
class NetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HostInit();
        PDInitTimers();
        ClearFatalError();
        HostNetUseMemory(1);
        unsetenv("RUCKSTORM_NET");
        unsetenv("RUCKSTORM_NET_INSTANCE");
        gNetwork_ini_path_valid = 0;
        gRace_in_progress = 0;
        ASSERT_EQ(NetInitialise(), 1);
    }
    void TearDown() override {
        NetShutdown();
        NetResetState();
        HostNetUseMemory(0);
        gRace_in_progress = 0;
        gGame_state = 0;
        ClearFatalError();
    }
    // This machine hosts a game with the peers as its other players.
    void HostWith(std::vector<tNet_test_peer*> peers) {
        ASSERT_NE(NetHostGame(0, nullptr, 0, "GAME", 0), nullptr);
        tNet_player players[kNet_max_players];
        int count = 0;
        players[count++] = gNet_players[0];
        for (tNet_test_peer* peer : peers) {
            tNet_player& p = players[count];
            p = {};
            p.address = peer->address;
            p.id = peer->id;
            p.car_index = count;
            count++;
        }
        NetPlayersChanged(count, players);
    }
};

#endif
