/*
 * Pins the wire format byte by byte: contents sizes, the message header, the player and game
 * records, and the search datagrams. The record tests write into a buffer, check fields at fixed
 * offsets, then read the bytes back to show that writer and reader agree. The last test sends real
 * datagrams between this machine and a peer, first while searching and then while hosting.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "network/net_internal.h"
#include "network/net_test_support.h"

namespace {

using NetFormatTest = NetTest;

// The rows cover fixed sizes, the three forms of type 26, sizes worked out from the payload and
// odd sizes rounded up, such as 57 to 58. Type 200 lies past the table and gets 4.
TEST(NetContentsSize, FollowsTheTypesTable) {
    struct Case {
        int type, payload, size;
    } cases[] = {{0, 0, 2},    {1, 0, 124},  {2, 0, 216}, {3, 0, 228},  {4, 0, 4},   {5, 0, 4},   {7, 0, 248},
                 {12, 0, 246}, {13, 0, 130}, {15, 0, 16}, {16, 57, 58}, {22, 0, 20}, {24, 0, 56}, {25, 0, 12},
                 {26, 0, 24},  {26, 1, 36},  {26, 2, 60}, {30, 0, 148}, {42, 3, 28}, {46, 5, 18}, {46, 12, 24},
                 {48, 0, 8},   {50, 0, 32},  {51, 0, 28}, {52, 0, 4},   {200, 0, 4}};
    for (const Case& c : cases) EXPECT_EQ(NetMessageContentsSize(c.type, c.payload), c.size) << "type " << c.type;
    // A payload of 256 is over the one-byte limit, and the fatal message must name the type.
    EXPECT_EQ(FatalMessage([] { NetMessageContentsSize(16, 256); }), "Net contents too big  type 16");
}

TEST_F(NetFormatTest, HeaderIsByteExact) {
    gThis_net_player_id = 0x11223344;
    tNet_message* m = NetBuildMessage(eNet_race_over, 0);
    NetStampMessage(m);
    const uint8_t expected_start[] = {0x59, 0x50, 0x3A, 0x76, 0x44, 0x33, 0x22, 0x11, 1, 0, 0, 0};
    // The comparison starts at byte 4 and leaves the first four bytes unchecked. The player id
    // follows the four bytes after that, low byte first.
    EXPECT_EQ(std::memcmp(m->bytes + 4, expected_start, sizeof expected_start), 0);
    EXPECT_EQ(NetGet32(m, 16), PDGetMilliseconds());
    // The 32 is the whole length, a 24-byte header plus 8 bytes of contents; the contents open at
    // byte 24 with their size and type.
    const uint8_t expected_end[] = {1, 0, 32, 0, 8, eNet_race_over};
    EXPECT_EQ(std::memcmp(m->bytes + 20, expected_end, sizeof expected_end), 0);
    // A guaranteed join request is 24 + 216 + 4 bytes, count 255 until sent.
    tNet_message* g = NetBuildGuaranteedMessage(eNet_join_request, 0);
    EXPECT_EQ(NetMessageLength(g), 244);
    EXPECT_EQ(NetMessageCount(g), 255);
    // The guarantee number is a second contents of 4 bytes, placed straight after the 216 of the
    // join request.
    EXPECT_EQ(g->bytes[24 + 216], 4);
    EXPECT_EQ(g->bytes[24 + 217], eNet_guarantee_number);
}

TEST(NetRecords, PlayerRecordIsByteExact) {
    tNet_player p = {};
    p.address.node[0] = 127;
    p.address.node[3] = 2;
    p.address.node[4] = 0x2F;
    p.address.node[5] = 0xFE;
    p.address.socket = 0x2FFE;
    p.made_time = 0x01020304;
    p.last_heard_time = 5;
    p.host = 1;
    p.id = 0x2FFE;
    std::strcpy(p.player_name, "ANNA");
    p.player_status = 6;
    p.car_index = 3;
    p.points = 44;
    p.ranking = 2;
    p.grid_matrix.m[3][2] = 1.0f;
    p.watched_id = 77;
    // The eight spare bytes and the 0xEE fill show up a write past the record and any byte the
    // writer leaves unset.
    uint8_t bytes[212 + 8];
    std::memset(bytes, 0xEE, sizeof bytes);
    tNet_writer w(bytes, 212);
    NetWritePlayer(&w, &p);
    ASSERT_FALSE(w.fault);
    EXPECT_EQ(w.position, 212u);
    EXPECT_EQ(bytes[212], 0xEE);
    // Offset 116 is the constant 1 in a slot without a field, 196 is grid_matrix.m[3][2] as the
    // bits of 1.0f, and 200 is the first of the pointer slots sent as zero.
    struct Field {
        int offset;
        uint32_t value;
    } fields[] = {{0, 6},  {2, 0},   {16, 0x01020304}, {20, 5},  {32, 1},           {36, 0x2FFE}, {72, 6},
                  {76, 3}, {116, 1}, {144, 44},        {148, 2}, {196, 0x3F800000}, {200, 0},     {208, 77}};
    std::vector<uint8_t> v(bytes, bytes + 212);
    for (const Field& f : fields) EXPECT_EQ(Le32(v, (size_t)f.offset), f.value) << "offset " << f.offset;
    // Six node bytes and then the socket, high byte first, starting after the family and network.
    const uint8_t node[] = {127, 0, 0, 2, 0x2F, 0xFE, 0x2F, 0xFE};
    EXPECT_EQ(std::memcmp(bytes + 6, node, sizeof node), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(bytes + 40), "ANNA");
    tByte_reader r(bytes, 212);
    tNet_player back = {};
    NetReadPlayer(&r, &back);
    EXPECT_FALSE(r.fault);
    EXPECT_EQ(back.id, p.id);
    EXPECT_EQ(back.points, 44);
    EXPECT_EQ(back.grid_matrix.m[3][2], 1.0f);
    EXPECT_TRUE(NetSameNode(&back.address, &p.address));
    // One byte short cuts into the last field, at 208 to 211, so the reader must report a fault.
    tByte_reader short_reader(bytes, 211);
    NetReadPlayer(&short_reader, &back);
    EXPECT_TRUE(short_reader.fault);
}

TEST(NetRecords, GameDetailsAreByteExact) {
    tNet_game_details g = {};
    std::strcpy(g.name, "DUSTBOWL");
    g.host_id = 0x1234;
    g.player_count = 3;
    g.start_value = 9;
    g.not_started = 1;
    g.options.show_cars_on_map = 11;
    g.options.car_choice = 22;
    g.type = 5;
    uint8_t bytes[106];
    tNet_writer w(bytes, sizeof bytes);
    NetWriteGameDetails(&w, &g);
    ASSERT_FALSE(w.fault);
    EXPECT_EQ(w.position, 106u);
    std::vector<uint8_t> v(bytes, bytes + 106);
    // Offsets of the game record, less the 14 bytes of the address before.
    EXPECT_STREQ(reinterpret_cast<char*>(bytes), "DUSTBOWL");
    EXPECT_EQ(Le32(v, 48 - 14), 0x1234u);
    EXPECT_EQ(Le32(v, 52 - 14), 3u);
    EXPECT_EQ(Le32(v, 56 - 14), 9u);
    EXPECT_EQ(Le32(v, 60 - 14), 1u);
    EXPECT_EQ(Le32(v, 68 - 14), 11u);
    EXPECT_EQ(Le32(v, 68 + 44 - 14), 22u);
    EXPECT_EQ(Le32(v, 116 - 14), 5u);
    tByte_reader r(bytes, sizeof bytes);
    tNet_game_details back = {};
    NetReadGameDetails(&r, &back);
    EXPECT_FALSE(r.fault);
    EXPECT_STREQ(back.name, "DUSTBOWL");
    EXPECT_EQ(back.options.car_choice, 22);
    EXPECT_EQ(back.type, 5);
}

TEST_F(NetFormatTest, SearchDatagramIsThirteenBytesAndHostsAnswerIt) {
    tNet_test_peer peer;
    peer.Open(2);
    NetStartProducingJoinList(nullptr);
    NetService(0);
    auto got = peer.Take();
    ASSERT_EQ(got.size(), 1u);
    // The thirteenth byte is the string's terminating zero, which belongs to the datagram.
    const char search[] = "XXXXRUK2MSG1";
    EXPECT_EQ(got[0], std::vector<uint8_t>(search, search + 13));
    // A machine that is not hosting never answers; a host answers every search.
    peer.Send(got[0]);
    // Still searching, not hosting, so the peer's own search gets no reply.
    NetService(0);
    EXPECT_TRUE(peer.Take().empty());
    NetEndJoinList();
    // The same bytes now reach a host and must bring exactly one answer.
    HostWith({});
    peer.Send(got[0]);
    NetService(0);
    got = peer.Take();
    ASSERT_EQ(got.size(), 1u);
    const char answer[] = "XXXXRUK2MSG2";
    EXPECT_EQ(got[0], std::vector<uint8_t>(answer, answer + 13));
}

}  // namespace
