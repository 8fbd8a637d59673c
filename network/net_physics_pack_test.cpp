/*
 * Checks the packed form of body trees from both ends: bytes and sizes on the way out, placements
 * and rates on the way in. The tree tests build a tTest_tree, take its bytes with Packed() and
 * either read fields at fixed offsets or unpack them again. Two further tests work on bare numbers
 * and matrices, for the limits of the codes and the drift over repeated trips. Malformed input is
 * made by altering one byte of a good tree, shortening the length given or chaining records too
 * deep, and must come back as -1.
 */
#include "network/net_physics_pack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "network/network.h"
#include "physics/physics_test_support.h"
#include "physics/prax.h"
#include "platform/memory.h"

namespace {

br_vector3 V(float x, float y, float z) {
    br_vector3 v;
    BrVector3Set(&v, x, y, z);
    return v;
}

float F32At(const std::vector<uint8_t>& b, int at) {
    float f;
    std::memcpy(&f, b.data() + at, 4);
    return f;
}
int U16At(const std::vector<uint8_t>& b, int at) { return b[at] | b[at + 1] << 8; }

// A root with n hinged children (joint kind `kind`), its placement turned
// and moved.
struct tTest_tree {
    tTest_body root;
    tTest_body children[3];
    tPhysics_joint* joints[3] = {};
    int count;
    tTest_tree(int n, int kind) : count(n) {
        BrMatrix34RotateY(&root->matrix, BR_ANGLE_DEG(30));
        BrMatrix34PostTranslate(&root->matrix, 5.0f, 1.0f, -2.0f);
        root->velocity = V(1.5f, 0.0f, -3.0f);
        root->angular_velocity = V(0.0f, 2.0f, 0.0f);
        // Children go in last to first, and children[1] is still expected as the record with index
        // 1: a body added later comes ahead of those already there, so a loop running upwards
        // would reverse the records.
        for (int i = n - 1; i >= 0; i--) {
            joints[i] = PRAXNewJoint(0, kMem_physics_joint);
            joints[i]->type = kind;
            joints[i]->axis_3 = V(1, 0, 0);
            joints[i]->body_point = V(0, 0, 0);
            joints[i]->parent_point = V(i == 0 ? 1.0f : -1.0f, 0, 1);
            children[i]->joint = joints[i];
            PRAXAddChild(root.get(), children[i].get());
        }
    }
    ~tTest_tree() {
        for (int i = 0; i < count; i++) PRAXFreeJoint(joints[i]);
    }
    std::vector<uint8_t> Packed() {
        // Filled with 0xEE, not 0, so that a field left unwritten does not pass for a zero. The
        // largest tree the constructor can make takes 40 + 3 * 16 = 88 bytes.
        std::vector<uint8_t> out(256, 0xEE);
        int size = NetPackPhysicsTree(root.get(), out.data(), (int)out.size());
        out.resize(size < 0 ? 0 : (size_t)size);
        return out;
    }
};

// The largest departure of the rows' dot products from the identity: 0 for a pure rotation, about
// 0.02 for a matrix shrunk by 1 percent. The translation row is left out.
float Orthonormality(const br_matrix34& m) {
    float worst = 0;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            float dot = 0;
            for (int k = 0; k < 3; k++) dot += m.m[i][k] * m.m[j][k];
            worst = std::fmax(worst, std::fabs(dot - (i == j ? 1.0f : 0.0f)));
        }
    }
    return worst;
}

TEST(NetPhysicsPack, FreeBodyPacksIntoFortyBytesAtItsOffsets) {
    tTest_tree tree(0, kJoint_none);
    std::vector<uint8_t> b = tree.Packed();
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(NetPackedTreeSize(tree.root.get()), 40);
    EXPECT_EQ(NetPackedRecordSize(b.data()), 40);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(U16At(b, 2), NetPackRate(0.0f));
    EXPECT_EQ(U16At(b, 4), NetPackRate(2.0f));
    EXPECT_EQ(F32At(b, 8), 1.5f);
    EXPECT_EQ(F32At(b, 16), -3.0f);
    EXPECT_EQ(F32At(b, 28), 5.0f);
    EXPECT_EQ(F32At(b, 32), 1.0f);
    EXPECT_EQ(F32At(b, 36), -2.0f);
    // A turn of 30 degrees about y: quaternion (0, sin 15, 0, cos 15).
    EXPECT_EQ(U16At(b, 20), NetPackUnit(0.0f));
    EXPECT_NEAR(NetUnpackUnit((uint16_t)U16At(b, 22)), std::sin(M_PI / 12), 1e-4);
    EXPECT_NEAR(NetUnpackUnit((uint16_t)U16At(b, 26)), std::cos(M_PI / 12), 1e-4);
}

TEST(NetPhysicsPack, HingedChildrenPackTwelveBytesEachWithTheTreeBits) {
    tTest_tree tree(2, kJoint_hinge);
    tree.children[1]->angular_velocity = V(3.0f, 7.0f, 0.0f);
    std::vector<uint8_t> b = tree.Packed();
    // 40 for the root and 12 for each of two hinges, so the children's records start at 40 and 52.
    // The first child's 0x41 is kind 1 with the sibling bit; the second, being last, has 0x01.
    ASSERT_EQ(b.size(), 64u);
    EXPECT_EQ(NetPackedTreeSize(tree.root.get()), 64);
    EXPECT_EQ(NetPackedRecordSize(b.data()), 64);
    EXPECT_EQ(b[0], 0x80);
    EXPECT_EQ(b[40], 0x41);
    EXPECT_EQ(b[41], 0);
    EXPECT_EQ(b[52], 0x01);
    EXPECT_EQ(b[53], 1);
    // Only the turn along the hinge's axis travels.
    EXPECT_EQ(U16At(b, 54), NetPackRate(3.0f));
    // Room for less than the whole tree packs nothing.
    std::vector<uint8_t> small(63);
    EXPECT_EQ(NetPackPhysicsTree(tree.root.get(), small.data(), 63), -1);
}

TEST(NetPhysicsPack, EncodingsAtTheirLimits) {
    // Rates beyond the range stick at the end codes and do not wrap: 100 and 39.269909 both give
    // 65534, -100 gives 0. A rate of 0 falls on the middle code, 65534 / 2 = 32767.
    struct {
        float rate;
        int code;
    } rates[] = {{100.0f, 65534}, {39.269909f, 65534}, {-100.0f, 0}, {0.0f, 32767}};
    for (const auto& c : rates) EXPECT_EQ(NetPackRate(c.rate), c.code) << c.rate;
    EXPECT_EQ(NetPackUnit(1.0f), 65534);
    EXPECT_EQ(NetPackUnit(2.0f), 65534);
    EXPECT_EQ(NetPackUnit(-1.0f), 0);
    // Because the two divisors differ, 1.0 comes back as 1 - 2 / 65535, about 0.99997.
    EXPECT_EQ(NetUnpackUnit(65534), 65534.0f * (1.0f / 65535.0f) * 2.0f - 1.0f);
    EXPECT_LT(NetUnpackUnit(65534), 1.0f);
    EXPECT_NEAR(NetUnpackRate(NetPackRate(12.5f)), 12.5f, 0.002f);
}

TEST(NetPhysicsPack, OrientationRoundTripsStayOrthonormal) {
    struct {
        float x, z;
    } turns[] = {{37, 71}, {180, 0}, {0, 90}, {0, 0}};
    for (const auto& t : turns) {
        br_matrix34 m, turn;
        BrMatrix34RotateX(&m, BR_ANGLE_DEG(t.x));
        BrMatrix34RotateZ(&turn, BR_ANGLE_DEG(t.z));
        BrMatrix34Pre(&m, &turn);
        m.m[3][0] = 9.0f;
        // Unpacking loses about 3e-5 on a component near 1, more than the 1e-5 allowed after 10000
        // trips, so the test passes only if the loss does not build up in the matrix.
        for (int i = 0; i < 10000; i++) {
            uint16_t q[4];
            NetPackOrientation(q, &m);
            NetUnpackOrientation(&m, q);
        }
        EXPECT_LT(Orthonormality(m), 1e-5f) << t.x << " " << t.z;
        EXPECT_EQ(m.m[3][0], 9.0f);
    }
}

TEST(NetPhysicsPack, UnpackedTreeMatchesTheSentOneAndJointsFollowTheParent) {
    tTest_tree sent(2, kJoint_hinge);
    sent.children[0]->angular_velocity = V(4.0f, 0.0f, 0.0f);
    PRAXUpdateObjectTree(sent.root.get());
    std::vector<uint8_t> b = sent.Packed();
    tTest_tree got(2, kJoint_hinge);
    ASSERT_EQ(NetUnpackPhysicsTree(b.data(), got.root.get(), eNet_unpack_physics), 64);
    for (int r = 0; r < 4; r++) {
        for (int a = 0; a < 3; a++) {
            EXPECT_NEAR(got.root->matrix.m[r][a], sent.root->matrix.m[r][a], 1e-4) << r << a;
            EXPECT_NEAR(got.root.trial().m[r][a], sent.root->matrix.m[r][a], 1e-4) << r << a;
            EXPECT_NEAR(got.children[0]->matrix.m[r][a], sent.children[0]->matrix.m[r][a], 1e-4) << r << a;
        }
    }
    EXPECT_NEAR(got.root->angular_velocity.v[1], 2.0f, 0.002f);
    EXPECT_EQ(got.root->velocity.v[0], 1.5f);
    // The child turns with the root about y and on its own about its hinge.
    br_vector3 world;
    // The child's angular velocity is in its own axes, so it is turned into the world before the
    // hinge's share, 4 times the axis, is taken off; what is left about y is the root's 2.
    BrMatrix34ApplyV(&world, &got.children[0]->angular_velocity, &got.children[0]->matrix);
    br_vector3 hinge;
    BrMatrix34ApplyV(&hinge, &got.joints[0]->axis_3, &got.children[0]->matrix);
    EXPECT_NEAR(BrVector3Dot(&got.children[0]->angular_velocity, &got.joints[0]->axis_3), 4.0f, 0.002f);
    EXPECT_NEAR(world.v[1] - 4.0f * hinge.v[1], 2.0f, 0.002f);
    // The display target moves the model alone.
    tTest_tree shown(2, kJoint_hinge);
    br_matrix34 before = shown.root->matrix;
    ASSERT_EQ(NetUnpackPhysicsTree(b.data(), shown.root.get(), eNet_unpack_display), 64);
    EXPECT_EQ(std::memcmp(&shown.root->matrix, &before, sizeof before), 0);
    EXPECT_NEAR(shown.root.trial().m[3][0], 5.0f, 1e-5);
}

TEST(NetPhysicsPack, ExtraChildRecordsAreSkippedAndCounted) {
    tTest_tree sent(2, kJoint_hinge);
    std::vector<uint8_t> b = sent.Packed();
    // The receiver has one child to the sender's two. The size returned still covers both records,
    // so a reader can find what follows the tree; a null body gives the same size.
    tTest_tree got(1, kJoint_hinge);
    EXPECT_EQ(NetUnpackPhysicsTree(b.data(), got.root.get(), eNet_unpack_physics), 64);
    EXPECT_EQ(NetUnpackPhysicsTree(b.data(), nullptr, eNet_unpack_physics), 64);
    EXPECT_NEAR(got.root->matrix.m[3][0], 5.0f, 1e-5);
}

TEST(NetPhysicsPack, BadTreesAreDroppedAndLeaveTheBodyAlone) {
    tTest_tree sent(2, kJoint_ball);
    std::vector<uint8_t> good = sent.Packed();
    ASSERT_EQ(good.size(), 72u);
    // Each case writes one byte and states how many bytes may be read. Writing 0x80 at 0 changes
    // nothing and leaves the length to spoil the tree; 39 is one short of the root's own record.
    // 0x43 at 56 puts the sibling bit on the last record, so a further one is looked for at 72,
    // past the end.
    struct {
        const char* what;
        int at;
        uint8_t value;
        size_t available;
    } cases[] = {
        {"root kind 5", 0, 0x85, 72}, {"child kind 15", 40, 0x4F, 72}, {"root index", 1, 3, 72},
        {"cut short", 0, 0x80, 71},   {"record cut", 0, 0x80, 39},     {"claims a third child", 56, 0x43, 72},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = good;
        b[c.at] = c.value;
        tTest_tree got(2, kJoint_ball);
        br_matrix34 before = got.root->matrix;
        EXPECT_EQ(NetUnpackTreeIn(b.data(), c.available, got.root.get(), eNet_unpack_physics), -1) << c.what;
        EXPECT_EQ(std::memcmp(&got.root->matrix, &before, sizeof before), 0) << c.what;
    }
    // Children nested past any car's depth.
    std::vector<uint8_t> deep(40 + 12 * 40, 0);
    deep[0] = 0x80;
    for (int i = 0; i < 40; i++) deep[40 + 12 * i] = 0x81;
    EXPECT_EQ(NetTreeSizeIn(deep.data(), deep.size()), -1);
}

TEST(NetPhysicsPack, PlacementOfOneRecord) {
    tTest_tree sent(1, kJoint_ball);
    sent.children[0]->matrix = sent.root->matrix;
    std::vector<uint8_t> b = sent.Packed();
    br_matrix34 m;
    BrMatrix34Identity(&m);
    EXPECT_EQ(NetUnpackPlacement(b.data(), &m), 40);
    EXPECT_NEAR(m.m[3][2], -2.0f, 1e-6);
    EXPECT_NEAR(m.m[0][2], sent.root->matrix.m[0][2], 1e-4);
    // A ball record carries no position, so the 8 put here must survive the second unpack.
    m.m[3][2] = 8.0f;
    EXPECT_EQ(NetUnpackPlacement(b.data() + 40, &m), 16);
    EXPECT_EQ(m.m[3][2], 8.0f);
    EXPECT_NEAR(m.m[2][0], sent.root->matrix.m[2][0], 1e-4);
}

}  // namespace
