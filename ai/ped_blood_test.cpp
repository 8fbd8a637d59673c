/*
 * Checks the giblet sprays by counting and comparing the pieces they leave in the debris pool. The
 * fixture installs a small table of two giblet entries, and each spray's pieces are found again by
 * the group id it was given. The tests cover the choice of spray list, the number of pieces by
 * energy, repeatability from a seed, the gore level and the playing back of recorded events.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/ped_effects.h"
#include "ai/ped_hit_test_support.h"
#include "platform/random.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "world/smash.h"
#include "world/world.h"

namespace {

// The hit fixture with the debris pool and two giblet entries of the
// settings: from energy 0.02 (one piece a 0.1) and from 0.3.
class PedBloodTest : public PedHitTest {
  protected:
    // The base setup runs first, then the settings are pointed at this fixture's own table.
    // Clumping and launch ranges are real spreads, so pieces differ with the numbers drawn and the
    // seed test has something to compare.
    void SetUp() override {
        PedHitTest::SetUp();
        InitDebrisPool();
        giblet_ = Box("GIB.DAT", {{0.05f, 0.05f, 0.05f}}, {}, Material("GIB.MAT", 0xa01010));
        entries_[0] = {0, 4, 1, 0.02f, 0.1f, {giblet_, nullptr, nullptr}};
        entries_[1] = {0, 2, 1, 0.3f, 0.1f, {giblet_, nullptr, nullptr}};
        gPed_settings.giblets = entries_;
        gPed_settings.giblet_count = 2;
        gPed_effect_specs.giblet_motion.clump.clumping = kClump_sphere;
        gPed_effect_specs.giblet_motion.clump.radius = 0.1f;
        gPed_effect_specs.giblet_motion.launch = {{0.0f, 0.0f}, 1.0f, 2.0f, 1.0f, 0.0f, 0.3f};
        gPed_effect_specs.giblet_motion.lifetime_ms[0] = 500;
        gPed_effect_specs.giblet_motion.lifetime_ms[1] = 900;
    }
    void TearDown() override {
        ProcessDebrisPieces(1);
        // Zeroed slots have an end time of 0 and count as unused, so no piece carries over into
        // the next test.
        std::memset(static_cast<void*>(gDebris_pieces), 0, sizeof(gDebris_pieces));
        std::memset(static_cast<void*>(gDecal_actors), 0, sizeof(gDecal_actors));
        // The table is a member of the fixture, so the global pointer must be dropped before the
        // fixture is destroyed.
        gPed_settings.giblets = nullptr;
        gPed_settings.giblet_count = 0;
        PedHitTest::TearDown();
    }
    // Compared field by field for exact equality, so the same seed has to give the same floats and
    // not just close ones.
    struct tPiece_seen {
        float x, y, z, vx, vy, vz;
        uint32_t hide;
        bool operator==(const tPiece_seen&) const = default;
    };
    std::vector<tPiece_seen> Pieces(uint32_t id) {
        std::vector<tPiece_seen> seen;
        for (const tDebris_piece& p : gDebris_pieces) {
            if (p.end_time != 0 && p.group == (int)id) {
                const br_matrix34& m = p.actor->t.t.mat;
                seen.push_back(
                    {m.m[3][0], m.m[3][1], m.m[3][2], p.velocity.v[0], p.velocity.v[1], p.velocity.v[2], p.hide_time});
            }
        }
        return seen;
    }
    br_model* giblet_ = nullptr;
    tPed_giblet_entry entries_[2] = {};
};

// Tests both sides of each bound; 0.05, 0.25 and 0.5 themselves belong to the lower list.
TEST(PedSprayLists, TheListByHitEnergy) {
    const struct {
        float energy;
        int list;
    } cases[] = {{0.04f, -1}, {0.05f, -1}, {0.06f, 0}, {0.25f, 0}, {0.3f, 1}, {0.5f, 1}, {0.51f, 2}, {5.0f, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(PedSprayList(c.energy), c.list) << c.energy;
    }
}

// At energy 0.6 the first entry works out at 6 pieces and is capped at 4, and the second is capped
// at 2, which makes 6 together.
TEST_F(PedBloodTest, GibletsByEnergyFromTheFirstEntryOn) {
    const struct {
        float energy;
        int first_entry;
        int pieces;
    } cases[] = {
        {0.01f, 0, 0},  // below every entry
        {0.04f, 0, 1},  // no spray list, but the first entry's lowest energy is reached
        {0.25f, 0, 3},  // (0.25 - 0.02) / 0.1 + 1
        {0.6f, 0, 6},   // 4 at most, and 2 of the second entry
        {0.6f, 1, 2},   // from the second entry on
        {0.6f, 2, 0},   // an entry outside the table: nothing
        {0.6f, -1, 0},
    };
    const br_vector3 at = {{0.0f, 1.0f, 0.0f}}, v = {};
    uint32_t id = 100;
    for (const auto& c : cases) {
        EXPECT_EQ(SpawnPedDebris(id, 20000, 77, c.energy, c.first_entry, &at, &at, &v), c.pieces)
            << c.energy << " from " << c.first_entry;
        EXPECT_EQ(Pieces(id).size(), (size_t)c.pieces);
        // A new id for each case, because earlier pieces stay in the pool and would be counted
        // again.
        id++;
    }
}

TEST_F(PedBloodTest, ASeedGivesTheSamePiecesTwiceAndTheGeneratorGoesOnFromItsFirstDraw) {
    const br_vector3 at = {{1.0f, 1.0f, 2.0f}}, v = {{3.0f, 0.0f, 0.0f}};
    SeedRandom(4242);
    SeedRandom(4242);
    // The number a spray will draw and keep for reseeding. Seeding with it gives the value
    // expected from the generator once the spray is over.
    uint32_t first_draw = (uint32_t)NextRandom();
    SeedRandom(4242);
    SpawnPedDebris(1, 20000, 99, 0.25f, 0, &at, &at, &v);
    SeedRandom(first_draw);
    int after_expected = NextRandom();
    SeedRandom(4242);
    SpawnPedDebris(2, 20000, 99, 0.25f, 0, &at, &at, &v);
    EXPECT_EQ(NextRandom(), after_expected);
    std::vector<tPiece_seen> one = Pieces(1), two = Pieces(2);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one, two);
}

TEST_F(PedBloodTest, AtGoreLevelTwoAHitSpraysNothing) {
    Make(1);
    gGore_level = 2;
    uint32_t id = gPed_giblet_id;
    SprayPedBlood(&Ped(0), PedBody(Ped(0).boned_actor), nullptr, 0.6f, &Ped(0).position, 0);
    // An unchanged id shows that the hit returned early, before a spray was numbered or recorded.
    EXPECT_EQ(gPed_giblet_id, id);
    EXPECT_TRUE(Pieces(id).empty());
    gGore_level = 0;
    SprayPedBlood(&Ped(0), PedBody(Ped(0).boned_actor), nullptr, 0.6f, &Ped(0).position, 0);
    EXPECT_EQ(gPed_giblet_id, id - 1);
    EXPECT_EQ(Pieces(id).size(), 6u);
}

// A recorded spray played forwards throws its giblets; an event cut short,
// or one naming no pedestrian, applies nothing.
TEST_F(PedBloodTest, ReplayedEventsPlayWholeOnesAndDropShortOrStrangeOnes) {
    // Builds a 56-byte record: id, first entry, seed and time as four words, energy at byte 16,
    // position at 20, contact at 32. The velocity in the last 12 bytes stays zero.
    auto spray = [](uint32_t id) {
        std::vector<uint8_t> bytes(56, 0);
        const uint32_t words[4] = {id, 0, 99, 20000};
        std::memcpy(bytes.data(), words, sizeof(words));
        const float energy = 0.25f;
        std::memcpy(bytes.data() + 16, &energy, sizeof(energy));
        const float at[3] = {1.0f, 1.0f, 2.0f};
        std::memcpy(bytes.data() + 20, at, sizeof(at));
        std::memcpy(bytes.data() + 32, at, sizeof(at));
        return bytes;
    };
    std::vector<uint8_t> whole = spray(500), cut = spray(501);
    ApplyPipedEvent(kPipe_ped_blood_spray, whole.data(), (uint32_t)whole.size());
    // One byte short of the full record, so the event must be dropped whole.
    ApplyPipedEvent(kPipe_ped_blood_spray, cut.data(), (uint32_t)cut.size() - 1);
    EXPECT_EQ(Pieces(500).size(), 3u);
    EXPECT_TRUE(Pieces(501).empty());
    Make(1);
    // The first two bytes read as 0x3039, or 12345, low byte first, while just one pedestrian
    // exists.
    uint8_t limb[8] = {0x39, 0x30, 0, 0, 1, 0, 0xff, 0xff};  // an unknown pedestrian's bone 1
    ApplyPipedEvent(kPipe_ped_limb_detached, limb, sizeof(limb));
    EXPECT_EQ(Ped(0).boned_actor->detached, 0u);
    // Nothing is asserted after this event; the test only requires that applying it returns.
    uint8_t flames[92] = {7, 0, 0, 0};  // an unknown flame set
    ApplyPipedEvent(kPipe_giblets, flames, sizeof(flames));
}

}  // namespace
