/*
 * Runs one object's state through both ends of the exchange: the host sends it to a peer, and the
 * captured bytes are then fed to the receiver in client mode. The first half checks the layout of
 * the contents, the second that a distant client moves the actor and marks its name. Damaged
 * copies of the same bytes must leave the actor, and an active object's body, as they were. The
 * track table and active list are globals pointing into the fixture, so they are reset after use.
 */
#include "network/net_non_car_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "cars/non_car_objects.h"
#include "cars/test_car_test_support.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "network/net_car_state.h"
#include "network/net_internal.h"
#include "network/net_test_support.h"
#include "physics/non_car_spec.h"
#include "world/track.h"

namespace {

class NetNonCarStateTest : public NetTest {
  protected:
    TestCar holder_;  // lends its free body to the object
    br_actor* actor_ = nullptr;
    br_actor* table_[2] = {};
    tNon_car_spec object_ = {};

    void SetUp() override {
        NetTest::SetUp();
        actor_ = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        // The name suits the code under test: a digit second, and the moved mark as the fourth
        // character.
        actor_->identifier = BrResStrDup(nullptr, "&04!CRATE");
        // Entry 0 stays null, which gives the test an index that is in range but has no actor.
        table_[1] = actor_;
        gTrack_spec.non_car_actors = table_;
        gTrack_spec.non_car_count = 2;
        holder_.At(0, 0, 0).WithBody();
        BrMatrix34Translate(&holder_.body->matrix, 3, 4, 5);
        object_.driver = eDriver_non_car;
        object_.body = holder_.body;
        object_.car_master_actor = actor_;
        object_.rest_flag = 1;
        // Far beyond the 30 units of OwnCarNear, so the receiver places the actor instead of
        // activating it.
        gSelf_car_spec->pos = {{500, 0, 0}};
    }
    void TearDown() override {
        // These globals point into the fixture and must be cleared before its members are gone.
        gActive_non_car_list[0] = nullptr;
        gNum_active_non_cars = 0;
        gTrack_spec.non_car_actors = nullptr;
        gTrack_spec.non_car_count = 0;
        gSelf_car_spec->pos = {};
        BrActorFree(actor_);
        NetTest::TearDown();
    }
};

TEST_F(NetNonCarStateTest, TheHostSendsMovingObjectsAndAFarClientPlacesThem) {
    tNet_test_peer a;
    a.Open(2);
    HostWith({&a});
    gActive_non_car_list[0] = &object_;
    gNum_active_non_cars = 1;
    gPhysics_clock = 160;
    NetSendCarState(160);
    NetFlushBatches();
    std::vector<uint8_t> state;
    for (const auto& d : a.Take()) {
        // Walks the contents by their size bytes, starting after the 24-byte header. A size below
        // 2 ends the walk, since a zero would hold it in place for ever.
        for (size_t at = 24; at + 2 <= d.size() && d[at] >= 2; at += d[at]) {
            if (d[at + 1] == eNet_non_car_state) state.assign(d.begin() + (long)at, d.begin() + (long)at + d[at]);
        }
    }
    // The 18-byte head, then one free record of 40 bytes for a body without children.
    ASSERT_EQ(state.size(), 18u + 40u);
    EXPECT_EQ(Le32(state, 4), 1u);
    EXPECT_EQ(Le32(state, 8), 160u);
    // Moved, from the exclamation mark in the name, and at rest; is_free is 0, so bit 2 stays
    // clear.
    EXPECT_EQ(Le16(state, 16), 1 | 2);
    gActive_non_car_list[0] = nullptr;
    gNum_active_non_cars = 0;
    gPhysics_clock = 0;

    // A client far from it: the object is placed, its name marked moved or not.
    gNet_mode = eNet_mode_client;
    BrMatrix34Identity(&actor_->t.t.mat);
    actor_->identifier[3] = 'x';
    NetReceiveNonCarState(state.data());
    EXPECT_EQ(actor_->t.t.mat.m[3][1], 4.0f);
    EXPECT_EQ(actor_->identifier[3], '!');
    // Indices outside the table, or a tree cut short, change nothing.
    for (auto [at, value] : {std::pair<int, int>{4, 2}, {4, 0}, {0, 30}}) {
        // Index 2 equals the table's count, index 0 has no actor, and a size of 30 leaves 12 bytes
        // for a tree that needs 40.
        std::vector<uint8_t> bad = state;
        bad[(size_t)at] = (uint8_t)value;
        // A marker value; the good state would have set 4.
        actor_->t.t.mat.m[3][1] = -1.0f;
        NetReceiveNonCarState(bad.data());
        EXPECT_EQ(actor_->t.t.mat.m[3][1], -1.0f) << at;
    }
    // Nor does a float of the tree that is no number, placed or moving.
    const float kNot_finite[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (bool active : {false, true}) {
        // Inside the record, 8 is the first velocity float and 32 is the height of the position.
        for (int at : {18 + 8, 18 + 32}) {
            for (float value : kNot_finite) {
                std::vector<uint8_t> bad = state;
                std::memcpy(bad.data() + at, &value, 4);
                // With the object in the active list the tree would go into its body; without it
                // the actor would be placed.
                gActive_non_car_list[0] = active ? &object_ : nullptr;
                gNum_active_non_cars = active ? 1 : 0;
                actor_->t.t.mat.m[3][1] = -1.0f;
                holder_.body->matrix.m[3][1] = -1.0f;
                BrVector3Set(&holder_.body->velocity, 0.0f, 0.0f, 0.0f);
                NetReceiveNonCarState(bad.data());
                EXPECT_EQ(actor_->t.t.mat.m[3][1], -1.0f) << at;
                EXPECT_EQ(holder_.body->matrix.m[3][1], -1.0f) << at;
                EXPECT_EQ(holder_.body->velocity.v[0], 0.0f) << at;
            }
        }
    }
    gActive_non_car_list[0] = nullptr;
    gNum_active_non_cars = 0;
    gNet_mode = eNet_mode_host;
}

}  // namespace
