/*
 * Starts the network from a NETWORK.INI written for the test and checks the socket and network
 * list it yields, then drives a client's search for games one millisecond at a time against a peer
 * playing the host. The ini path is a global, so StartWithIni sets it between shutdown and
 * initialise and TearDown clears it again.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "host/test_folder.h"
#include "network/net_internal.h"
#include "network/net_test_support.h"

namespace {

class NetDatagramTest : public NetTest {
  protected:
    // Restarts the network with a NETWORK.INI of text.
    void StartWithIni(const std::string& text) {
        // Initialising again after a shutdown lets one test go through several ini texts.
        NetShutdown();
        std::snprintf(gNetwork_ini_path, sizeof gNetwork_ini_path, "%s", folder_.Write("NETWORK.INI", text).c_str());
        gNetwork_ini_path_valid = 1;
        ASSERT_EQ(NetInitialise(), 1);
    }
    void TearDown() override {
        gNetwork_ini_path_valid = 0;
        NetTest::TearDown();
    }
    TempFolder folder_{"net_ini"};
};

TEST_F(NetDatagramTest, IniNamesTheSocketAndTheNetworks) {
    // The socket is read as hexadecimal, so 5100 gives 0x5100, and XYZ falls back to the default.
    // Network 0 heads each list; Network3 adds 0x1234, while a zero value and the keys numbered 0
    // and 16 add nothing.
    struct Case {
        const char* ini;
        uint16_t socket;
        std::vector<uint32_t> networks;
    } cases[] = {
        {"", kNet_default_socket, {0}},
        {"[Network]\nIPXSocket=XYZ\n", kNet_default_socket, {0}},
        {"[Network]\nIPXSocket=5100\nNetwork3=1234\nNetwork4=0\nNetwork0=77\nNetwork16=88\n", 0x5100, {0, 0x1234}},
    };
    for (const Case& c : cases) {
        StartWithIni(c.ini);
        EXPECT_EQ(PDNetSocketNumber(), c.socket) << c.ini;
        uint32_t networks[kNet_join_capacity];
        int count = PDNetNetworks(networks);
        EXPECT_EQ(std::vector<uint32_t>(networks, networks + count), c.networks) << c.ini;
    }
}

TEST_F(NetDatagramTest, SearchRepeatsEveryThreeSecondsAndForgetsSilentHosts) {
    tNet_test_peer host;
    host.Open(2);
    std::vector<tNet_game_details*> found;
    NetStartProducingJoinList(nullptr);
    int searches = 0;
    const char answer[] = "XXXXRUK2MSG2";
    tNet_game_details game;
    for (int ms = 0; ms < 6500; ms++) {
        searches += (int)host.Take().size();
        // The host answers the first search only.
        if (ms == 1) host.Send(std::vector<uint8_t>(answer, answer + 13));
        PDNetGetNextJoinGame(&game, 0);
        if (ms == 2) {
            EXPECT_TRUE(PDNetGetNextJoinGame(&game, 0));
            EXPECT_TRUE(NetSameNode(&game.address, &host.address));
            EXPECT_FALSE(PDNetGetNextJoinGame(&game, 1));
        }
        HostSleep(1);
    }
    // Searches go out at about 0, 3000 and 6000 ms, which makes three within the 6500 ms loop.
    EXPECT_EQ(searches, 3);
    HostSleep(10000);
    EXPECT_FALSE(PDNetGetNextJoinGame(&game, 0));
    NetEndJoinList();
}

}  // namespace
