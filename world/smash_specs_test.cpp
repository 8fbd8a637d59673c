/*
 * Feeds short texts through the smash data readers and compares the records they fill with the
 * numbers in the text. Most texts end in a NEXT line, and reading it back shows that a reader took
 * its own lines and no more. The fixture empties the global material list and registers two
 * materials and a picture, which the texts then refer to by name. Texts with bad counts or unknown
 * names are expected to end in a fatal message, which is caught and searched.
 */
#include "world/smash_specs.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/material.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/platform_test_support.h"
#include "world/special_volume.h"
#include "world/world_test_support.h"

namespace {

// An effects block with nothing in it, and the same followed by a marker.
const std::string kEmpty_block = "0\n0\n0\nnone\n0\n0\n0\n0\nnone\n0\n";
// Must stay below kEmpty_block: strings at namespace scope in one file are constructed in the
// order they are defined.
const std::string kEmpty_effects = kEmpty_block + "NEXT\n";

class SmashSpecsTest : public WorldDataTest {
  protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        // The list is global and outlives a test. Without this, the count and slot checks below
        // would depend on which tests ran earlier.
        ResetSmashMaterialList();
        glass_ = BrMaterialAdd(BrMaterialAllocate("GLASS.MAT"));
        oil_ = BrMaterialAdd(BrMaterialAllocate("OIL.MAT"));
        flame_ = BrMapAdd(BrPixelmapAllocate(3, 4, 4, nullptr, 0));
        // The name is allocated as a child of the pixelmap, so it is freed along with it.
        flame_->identifier = BrResStrDup(flame_, "FLAME1.PIX");
    }
    br_material* glass_;
    br_material* oil_;
    br_pixelmap* flame_;
};

TEST_F(SmashSpecsTest, AnEmptyBlockReadsItsTenLines) {
    tSmash_effects effects;
    // No storage space is needed, as the block's sound count is 0.
    ReadSmashEffects(Lines(kEmpty_effects), &effects, nullptr);
    EXPECT_EQ(NextLine(), "NEXT");
    EXPECT_EQ(effects.award_mode, kAward_none);
    EXPECT_EQ(effects.launches, nullptr);
}

TEST_F(SmashSpecsTest, ShrapnelSpillAndExplosions) {
    // The numbers are chosen to differ within a record where possible, so a reader that swaps two
    // fields or skips a line shows up in the checks.
    std::string text =
        "1\n"
        "33\n"  // a sound
        "2\n"
        // abstract: two materials
        "abstract\n2\nGLASS.MAT\nOIL.MAT\n"
        // shards: launch, lifetime, size, pieces, material
        "shards\n1, 2\n3\n4\n5\n6\n20\n0.5, 1.5\n0.25\n7\nGLASS.MAT\n"
        // one explosion burst of two frames
        "1\n2, 4\n0, 0.5\n1 2 3\n0 1\n0 1\n0.5 1\n10, 20\n1, 2\nrandomrotate\n2\n0\nFLAME1.PIX\n0\nFLAME1.PIX\n"
        // a spill with a second material
        "OIL.MAT\n100.7, 1, 2\n0.5, 3, 4\n0.1, 0.2\n0.3, 0.4\nGLASS.MAT\n"
        "0\n0\n0\n0\nsingleshot\n-1\n-2\n3\n4\n0\nNEXT\n";
    tSmash_effects effects;
    ReadSmashEffects(Lines(text), &effects, &gGeneral_storage);
    EXPECT_EQ(NextLine(), "NEXT");
    EXPECT_EQ(effects.sounds[0], 33);
    ASSERT_EQ(effects.shrapnel_count, 2);
    EXPECT_EQ(effects.shrapnel[0].type, kShrapnel_abstract);
    EXPECT_EQ(effects.shrapnel[0].materials[1], oil_);
    const tShrapnel_spec& shards = effects.shrapnel[1];
    EXPECT_EQ(shards.type, kShrapnel_shards);
    // The file's 20 is stored times 0.1.
    EXPECT_FLOAT_EQ(shards.launch.spin, 2.0f);
    // Lifetimes are seconds in the text and milliseconds in the record: 1.5 becomes 1500.
    EXPECT_EQ(shards.lifetime_ms[1], 1500);
    EXPECT_EQ(shards.diz_pieces, 7);
    EXPECT_EQ(shards.material, glass_);
    EXPECT_EQ(glass_->flags, 0x1000u);
    ASSERT_EQ(effects.explosions.count, 1);
    const tDebris_spec& burst = effects.explosions.specs[0];
    EXPECT_EQ(burst.count_range[1], 4);
    EXPECT_EQ(burst.delay_ms[1], 500);
    EXPECT_FLOAT_EQ(burst.offset.v[2], 3.0f);
    EXPECT_FLOAT_EQ(burst.spread[2][0], 0.5f);
    // The text gives frame rates and the record keeps periods: 10 a second is 1000 / 10 = 100 ms
    // and 20 a second is 50 ms. The lower rate therefore gives the longer period, and entry 0 is
    // the larger one.
    EXPECT_EQ(burst.frame_period_ms[0], 100);
    EXPECT_EQ(burst.frame_period_ms[1], 50);
    EXPECT_EQ(burst.random_rotate, 1);
    ASSERT_EQ(burst.frame_count, 2);
    EXPECT_EQ(burst.frames[1].pixelmap, flame_);
    // Both frames have 0 as their number in the text, yet 100 is stored.
    EXPECT_EQ(burst.frames[1].value, 100);
    EXPECT_EQ(effects.spill.material, oil_);
    // The delay is already in milliseconds here, and 100.7 loses its fraction instead of rounding
    // to 101.
    EXPECT_EQ(effects.spill.delay_ms, 100);
    EXPECT_FLOAT_EQ(effects.spill.full_size[1], 4.0f);
    EXPECT_FLOAT_EQ(effects.spill.grip[1], 0.4f);
    EXPECT_EQ(effects.spill.second_material, glass_);
    EXPECT_EQ(effects.award_mode, kAward_singleshot);
    EXPECT_FLOAT_EQ(effects.time, -2.0f);
    EXPECT_EQ(effects.big_message, 4);
    // Every material read waits on the smash material list.
    EXPECT_EQ(gSmash_material_count, 5);
    // The list now holds glass, oil, glass, oil, glass, since a material read twice is listed
    // twice. Forgetting one blanks its slot and does not close the gap, so oil stays at index 1
    // and users of the list must expect null entries.
    ForgetSmashMaterial(glass_);
    EXPECT_EQ(gSmash_material_list[0], nullptr);
    EXPECT_EQ(gSmash_material_list[1], oil_);
}

TEST_F(SmashSpecsTest, ASpillWithoutSkidHasNoSecondMaterial) {
    tSpill_spec spill;
    // The 0 that ends the skid line also ends the record: neither a grip pair nor a second
    // material name follows it.
    ReadSpillSpec(Lines("OIL.MAT\n1, 2, 3\n4, 5, 6\n0.5, 0\nNEXT\n"), &spill);
    EXPECT_EQ(NextLine(), "NEXT");
    EXPECT_EQ(spill.second_material, nullptr);
}

TEST_F(SmashSpecsTest, ClumpsAndBoxes) {
    tClump_spec clump;
    ReadClumpSpec(Lines("sphereclumped\n2.5\nmodel\nboxclumped\n1 2 3\nactorbased\nNEXT\n"), &clump);
    EXPECT_EQ(clump.clumping, kClump_sphere);
    EXPECT_FLOAT_EQ(clump.radius, 2.5f);
    EXPECT_EQ(clump.centre, 1);
    // Reads on from where the last call stopped in the same text, so a clump that took too many
    // lines would upset the next one.
    ReadClumpSpec(file_, &clump);
    EXPECT_EQ(clump.clumping, kClump_box);
    EXPECT_FLOAT_EQ(clump.extents[2], 3.0f);
    ReadClumpSpec(file_, &clump);
    EXPECT_EQ(clump.clumping, kClump_actor);
    EXPECT_EQ(NextLine(), "NEXT");
    float box[6];
    // The corners may come in any order, as the reader sorts each axis by itself: x 1 and -1 give
    // -1 to 1, z 3 and 0 give 0 to 3.
    ReadBoxFromCorners(Lines("1, -2, 3\n-1, 2, 0\n"), box);
    const float expected[6] = {-1, -2, 0, 1, 2, 3};
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(box[i], expected[i]) << i;
}

TEST_F(SmashSpecsTest, ChainSmashNameKinds) {
    // A leading '*' changes the kind of the same name (GLASS.MAT is 4, *GLASS.MAT is 1), letter
    // case does not matter, and names that fit no pattern fall back to 0.
    struct {
        const char* name;
        int kind;
    } cases[] = {{"*", 0},         {"*GLASS.MAT", 1}, {"*glass.mat", 1}, {"*POST.DAT", 2}, {"*POST.ACT", 2}, {"&*", 3},
                 {"GLASS.MAT", 4}, {"post.act", 5},   {"&07", 6},        {"&x", 0},        {"anything", 0},  {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(ChainSmashNameKind(c.name), c.kind) << c.name;
}

TEST_F(SmashSpecsTest, CountsBeyondTheRecordsAreRefused) {
    // The zeros ahead of a bad line step over the earlier sections: "0, 7" is no sounds, then
    // seven shrapnel entries.
    struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"4\n1\n2\n3\n4\n", "4 sounds where 0 to 3"},
        {"-1\n", "-1 sounds"},
        {"0\n7\n", "7 shrapnel entries where 0 to 6"},
        {"0\n1\nabstract\n8\n", "8 abstract shrapnel materials"},
        {"0\n0\n1\n1 1\n0 0\n0 0 0\n0 0\n0 0\n0 0\n10 10\n1 1\nnorotate\n11\n", "11 explosion frames"},
        {"0\n0\n0\nnone\n0\n0\n0\n0\nnone\n6\n", "6 race variable changes where 0 to 5"},
        {"0\n0\n0\nnone\n-3\n", "-3 non-car launches"},
        {"0\n0\n1\n1 1\n0 0\n0 0 0\n0 0\n0 0\n0 0\n0 10\n", "frame rate must be above 0"},
        {"0\n1\nabstract\n1\nMISSING.MAT\n", "Can't find smash material 'MISSING.MAT'"},
        {"0\n0\n0\nMISSING.MAT\n", "Can't find smash material 'MISSING.MAT'"},
        {"0\n0\n1\n1 1\n0 0\n0 0 0\n0 0\n0 0\n0 0\n10 10\n1 1\nnorotate\n1\n0\nNOPE.PIX\n",
         "Can't load smash pix 'NOPE.PIX'"},
        {"0\n1\nghostparts\n1 1\n1\n1\n1\n1\n1\nactorbased\n1 1\n1 2\n1\nPIECE.ACT\n",
         "Can't find smash actor/model 'PIECE.ACT'"},
    };
    for (const auto& c : cases) {
        tSmash_effects effects;
        std::string message = FatalText([&] { ReadSmashEffects(Lines(c.text), &effects, nullptr); });
        // Only part of the message is compared, so its wording around that part may change freely.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << " gave " << message;
    }
}

TEST_F(SmashSpecsTest, TheGeneralTailFillsTheBuiltInSpecs) {
    // Dropping the first two characters of the empty block removes its sound count line, and "1,
    // 5" takes its place: one sound, number 5. Two blocks serve three built-in specs, so the
    // special pick-up's has no text of its own.
    tFile_handle file = Lines("7\n42\nEXPLODE.PIX\n0\n" + ("1\n5\n" + kEmpty_block.substr(2)) + kEmpty_effects);
    ReadExplosionSection(file, &gExplosion_first_value, &gWasted_explosion_sound, &gWasted_explosions);
    ReadDefaultSmashSpec(file);
    EXPECT_EQ(gExplosion_first_value, 7);
    EXPECT_EQ(gWasted_explosion_sound, 42);
    EXPECT_EQ(gBuilt_in_smash_specs[kSmash_spec_pickup].effects.sounds[0], 5);
    EXPECT_EQ(gBuilt_in_smash_specs[kSmash_spec_special_pickup].effects.sound_count, 0);
    EXPECT_EQ(gBuilt_in_smash_specs[kSmash_spec_special_pickup].kind, 3);
    EXPECT_EQ(NextLine(), "NEXT");
}

// ---- special volume properties

TEST_F(SmashSpecsTest, SpecialVolumePropertiesWithAndWithoutASound) {
    const char* props = "0.5\n2\n0.1\n0.2\n3\n4\nFLAME1.PIX\n5\n6\n7\n8\n";
    tSpecial_volume volume;
    char name[kSpec_vol_name_capacity];
    // With 0 as the last argument the picture is kept as a name and no sound line is read. With 1
    // the picture is looked up and one more line, the sound word, is read.
    ReadSpecVolProps(Lines(std::string(props) + "NEXT\n"), &volume, name, 0);
    EXPECT_EQ(NextLine(), "NEXT");
    EXPECT_STREQ(name, "FLAME1.PIX");
    EXPECT_EQ(volume.windscreen_material, nullptr);  // kept by name
    EXPECT_EQ(volume.material_index, 8);
    EXPECT_EQ(volume.sound_type, -1);
    ReadSpecVolProps(Lines(std::string(props) + "SCATTERED\nNEXT\n"), &volume, nullptr, 1);
    EXPECT_EQ(volume.windscreen_material, flame_);
    EXPECT_EQ(volume.sound_type, 1);
    // An unknown sound word gives -1 and its line is still used up.
    ReadSpecVolProps(Lines(std::string(props) + "QUIET\nNEXT\n"), &volume, nullptr, 1);
    EXPECT_EQ(volume.sound_type, -1);
    EXPECT_EQ(NextLine(), "NEXT");
}

}  // namespace
