/*
 * Tests the socket calls over real loopback sockets and over the in-memory half. The fixture
 * starts each test on the real half with a broadcast range of three instances, records the handles
 * its helper opens, and afterwards closes them and clears the settings. The real-socket test polls
 * for arrivals, while the in-memory one moves time on by sleeping.
 */
#include "host/host_net.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host.h"

namespace {

const uint32_t kLoop2 = 0x7F000002u, kLoop3 = 0x7F000003u;

class HostNetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HostInit();
        HostNetUseMemory(0);
        setenv("RUCKSTORM_NET_INSTANCES", "3", 1);
        unsetenv("RUCKSTORM_NET");
    }
    void TearDown() override {
        // Closed before the switch below, because the handles mean something just to the half that
        // opened them.
        for (int s : opened_) HostNetClose(s);
        HostNetUseMemory(0);
        unsetenv("RUCKSTORM_NET_INSTANCES");
        unsetenv("RUCKSTORM_NET_INSTANCE");
    }
    int Open(uint32_t ip, uint16_t port, tHost_net_address* local) {
        tHost_net_address at = {ip, port};
        int s = HostNetOpenAt(&at, local);
        if (s >= 0) opened_.push_back(s);
        return s;
    }
    // The next datagram's text on a real socket, waiting at most a second.
    static std::string ReceiveText(int socket, tHost_net_address* from) {
        char buffer[64];
        // A hundred tries of at most 10 ms each make up the second; poll returns early once data
        // arrives. An empty string means none came.
        for (int tries = 0; tries < 100; tries++) {
            int got = HostNetReceive(socket, buffer, sizeof buffer, from);
            if (got > 0) return std::string(buffer, (size_t)got);
            pollfd wait = {socket, POLLIN, 0};
            poll(&wait, 1, 10);
        }
        return "";
    }
    std::vector<int> opened_;
};

TEST_F(HostNetTest, LoopbackInstancesExchangeAndBroadcast) {
    tHost_net_address a, b;
    int sa = Open(kLoop2, 0, &a);
    ASSERT_GE(sa, 0);
    EXPECT_EQ(a.ip, kLoop2);
    ASSERT_NE(a.port, 0);
    int sb = Open(kLoop3, a.port, &b);
    ASSERT_GE(sb, 0);
    // Two instances never share an address.
    tHost_net_address taken;
    EXPECT_LT(Open(kLoop3, a.port, &taken), 0);
    tHost_net_address from;
    EXPECT_EQ(HostNetReceive(sb, nullptr, 0, &from), 0);  // nothing waits, no block
    ASSERT_EQ(HostNetSendTo(sa, "hello", 5, &b), 0);
    EXPECT_EQ(ReceiveText(sb, &from), "hello");
    EXPECT_EQ(from.ip, kLoop2);
    EXPECT_EQ(from.port, a.port);
    // The broadcast reaches every instance of the range, the sender too.
    HostNetBroadcast(sb, "all", 3, a.port);
    EXPECT_EQ(ReceiveText(sa, &from), "all");
    EXPECT_EQ(from.ip, kLoop3);
    EXPECT_EQ(ReceiveText(sb, &from), "all");
}

TEST_F(HostNetTest, InstanceSettingChoosesTheLoopbackAddress) {
    HostNetUseMemory(1);
    setenv("RUCKSTORM_NET_INSTANCE", "3", 1);
    tHost_net_address local;
    // Opened without the fixture's helper, so both handles are closed by hand at the end.
    int s = HostNetOpen(0x2FFE, &local);
    ASSERT_GE(s, 0);
    EXPECT_EQ(local.ip, kLoop3);
    EXPECT_EQ(local.port, 0x2FFE);
    // Not a number, so the instance falls back to 1 and the address to 127.0.0.1.
    setenv("RUCKSTORM_NET_INSTANCE", "nonsense", 1);
    int t = HostNetOpen(0x2FFE, &local);
    EXPECT_EQ(local.ip, 0x7F000001u);
    EXPECT_LT(HostNetOpen(0x2FFE, &local), 0);  // the address is taken
    HostNetClose(t);
    HostNetClose(s);
}

tHost_net_fate Fates(int sequence, const tHost_net_address*, const tHost_net_address*, const uint8_t*, size_t) {
    // 0 lost, 1 repeated, 2 held 50 ms (so 3 passes it), 3 on time.
    const tHost_net_fate fates[] = {{0, 0}, {2, 0}, {1, 50}, {1, 0}};
    return fates[sequence % 4];
}

TEST_F(HostNetTest, MemoryHalfLosesRepeatsDelaysAndReorders) {
    HostNetUseMemory(1);
    HostNetSetMemoryFilter(Fates);
    tHost_net_address a, b, from;
    int sa = Open(kLoop2, 7, &a);
    int sb = Open(kLoop3, 7, &b);
    for (const char* text : {"0", "1", "2", "3"}) HostNetSendTo(sa, text, 1, &b);
    std::string got;
    char c;
    while (HostNetReceive(sb, &c, 1, &from) > 0) got += c;
    // "0" is lost, "1" arrives twice, and "3" overtakes "2", which is still held and so makes up
    // the one pending datagram.
    EXPECT_EQ(got, "113");
    EXPECT_EQ(HostNetMemoryPending(), 1);
    // Moves the clock to the point where "2" falls due.
    HostSleep(50);
    ASSERT_EQ(HostNetReceive(sb, &c, 1, &from), 1);
    EXPECT_EQ(c, '2');
    EXPECT_EQ(from.ip, kLoop2);
    EXPECT_EQ(HostNetMemoryPending(), 0);
}

}  // namespace
