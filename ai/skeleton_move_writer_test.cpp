// Move files written from known bone matrices read back as the angles the
// axis conversion and the Euler angles give, and posing turns them into
// the rotation of the three angles.
#include "ai/skeleton_move_writer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/skeleton_test_support.h"

namespace {

class SkeletonMoveWriterTest : public BipedTest {};

// The rotation of three 8-bit angles as the posing rule gives it.
void ExpectedRotation(double out[3][3], const uint8_t angles[3]) {
    double a = angles[0] * 2 * M_PI / 256, b = angles[1] * 2 * M_PI / 256, g = angles[2] * 2 * M_PI / 256;
    double rows[3][3] = {
        {std::cos(g) * std::cos(b), std::sin(g) * std::cos(b), -std::sin(b)},
        {std::cos(g) * std::sin(a) * std::sin(b) - std::cos(a) * std::sin(g),
         std::sin(b) * std::sin(a) * std::sin(g) + std::cos(a) * std::cos(g), std::sin(a) * std::cos(b)},
        {std::sin(b) * std::cos(a) * std::cos(g) + std::sin(a) * std::sin(g),
         std::sin(b) * std::cos(a) * std::sin(g) - std::cos(g) * std::sin(a), std::cos(a) * std::cos(b)},
    };
    std::memcpy(out, rows, sizeof(rows));
}

TEST_F(SkeletonMoveWriterTest, WrittenMatricesReadBackAsTheirAnglesAndPoseAsTheirRotation) {
    // Angles half way through an 8-bit step, so that rounding cannot move the high byte.
    const br_euler poses[] = {
        {0x0080, 0x0080, 0x0080, 0},
        {0x2080, 0x1180, 0x3380, 0},
        {0xc080, 0x0a80, 0x7f80, 0},
        {0x4480, 0xe680, 0x9980, 0},
    };
    std::vector<tTest_pose> frames;
    for (const br_euler& e : poses) {
        frames.push_back({{{0.0f, 1.0f, 0.0f}}, {{0, 0, 0, 0}, e, {0, 0, 0, 0}}});
    }
    WriteMove("WALK.MOV", Bones(), frames);
    tBoner_form* form = GetBonerForm("BIPED");
    const tBoner_move* move = form->moves[FindBonerMoveIndex(form, 30)].move;
    ASSERT_EQ(move->frame_count, 4);

    br_matrix34 start;
    BrMatrix34Identity(&start);
    tBoner_actor* actor = CreateBonedActor("BOB", &start);
    ASSERT_EQ(MakeBonedActorBoned(actor, 0), kBoner_done);
    ASSERT_EQ(AnimateBonedActor(actor, 30, 100, 0, 0, 0), 0);
    for (int f = 0; f < 4; f++) {
        SCOPED_TRACE(f);
        const uint8_t* angles = &move->frames[f].angles[3];
        EXPECT_EQ(angles[0], poses[f].a >> 8);
        EXPECT_EQ(angles[1], poses[f].b >> 8);
        EXPECT_EQ(angles[2], poses[f].c >> 8);
        actor->frame = (int16_t)f;
        PoseBonedActor(actor, 0, 0);
        double expected[3][3];
        ExpectedRotation(expected, angles);
        const br_matrix34* head = GetBonedActorBoneMatrix(actor, 1);
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                EXPECT_NEAR(head->m[r][c], expected[r][c], 1e-5);
            }
        }
        // The neck: the parent's joint point less the head's own turned.
        br_vector3 own;
        BrMatrix34ApplyV(&own, &actor->personality->parts[1].own_joint_point, head);
        const br_matrix34* body = GetBonedActorMatrix(actor);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(head->m[3][i], body->m[3][i] + 0.3f * body->m[1][i] - own.v[i], 1e-5);
        }
    }
    FreeBonedActor(actor);
}

TEST_F(SkeletonMoveWriterTest, TheSourceAxesUndoTheLoadersConversion) {
    br_matrix34 game = PoseMatrix({0x1234, 0x5678, 0x9abc, 0}, {{1.0f, 2.0f, 3.0f}});
    float source[12];
    GameToSourceMatrix(source, &game);
    // Loading: each row (x, y, z) becomes (x, z, -y), rows taken 0, 2, -1, 3.
    float row[4][3];
    for (int r = 0; r < 4; r++) {
        row[r][0] = source[3 * r];
        row[r][1] = source[3 * r + 2];
        row[r][2] = -source[3 * r + 1];
    }
    for (int c = 0; c < 3; c++) {
        EXPECT_FLOAT_EQ(row[0][c], game.m[0][c]);
        EXPECT_FLOAT_EQ(row[2][c], game.m[1][c]);
        EXPECT_FLOAT_EQ(-row[1][c], game.m[2][c]);
        EXPECT_FLOAT_EQ(row[3][c], game.m[3][c]);
    }
    tBoner_move_source bad;
    bad.bones = {std::string(33, 'B')};
    bad.frames = {game};
    EXPECT_TRUE(WriteBonerMoveBytes(bad).empty());
    bad.bones = {"A", "B"};
    EXPECT_TRUE(WriteBonerMoveBytes(bad).empty());
}

}  // namespace
