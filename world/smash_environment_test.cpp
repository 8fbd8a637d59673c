/*
 * Checks the smashables against small hand-written smash sections: loading, fatal errors for
 * missing targets, smash names, split room and the material flush. The fixture registers the
 * materials and models that the sections name, and each test then calls the loader or a helper and
 * compares the global table or the changed identifiers. The shared section has one record for each
 * smash mode and covers all three target kinds, so its line order must follow the reader exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/actor.h"
#include "race/race_events.h"
#include "world/smash_test_support.h"

namespace {

class SmashEnvironmentTest : public SmashTest {
  protected:
    // The base set-up runs first, then the names are registered, since the loader treats an
    // unknown target as fatal. The two ampersand names are models because neither is exactly an
    // ampersand and two digits.
    void SetUp() override {
        SmashTest::SetUp();
        glass_ = Material("GLASS.MAT");
        wall_ = Material("WALL.MAT");
        sign_ = Material("SIGN.MAT");
        post_ = BrModelAdd(BrModelAllocate("&07x", 0, 0));
        crate_ = BrModelAdd(BrModelAllocate("&ab", 0, 0));
        bent_ = BrModelAdd(BrModelAllocate("BENT.DAT", 0, 0));
    }
    br_material *glass_, *wall_, *sign_;
    br_model *post_, *crate_, *bent_;
};

// Every line of a smash section holds its own value.
const std::string kSection =
    "6\n"
    // 0: texture change of a material, one further level
    "1\nGLASS.MAT\ntexturechange\nCRACK0.PIX\n1\n250.5\n4\npassthrough\n" +
    kEmpty_smash_block +
    "2\nCRACK1.PIX\nCRACK2.PIX\n11\n12\n13\n14\n"
    // 1: a decal with no level beyond level 0
    "2\nWALL.MAT\ndecal\nCRACK0.PIX\n0\n21\n22\n23\n24\n"
    // 2: a trigger that pays: its threshold and a full award
    "0\nSIGN.MAT\nnochange\n33.5\n"
    "1\n33\n0\n0\nnone\n0\n0\n1\n77\n5\nrepeated\n-5\n-0.25\n9\n10\n1\n3, 42\n"
    "0\n0\n0\n0\n"
    // 3: a model (an ampersand, two digits and one more character)
    "3\n&07x\nremove\n44\n" +
    kEmpty_smash_block +
    "0\n0\n0\n0\n"
    // 4: a model swapped, with smoke
    "0\n&ab\nreplacemodel\n55\n" +
    kEmpty_smash_block +
    "BENT.DAT\n50\n2\n3, 4\n0\n0\n0\n0\n"
    // 5: non-car object 7 and its flags
    "0\n&07\n5\ncrush\n66\n" +
    kEmpty_smash_block +
    "0\n0\n0\n0\n"
    "NEXT\n";

// Nearly every line has its own number, so two fields read in the wrong order show up as wrong
// values.
TEST_F(SmashEnvironmentTest, EveryLineOfTheSectionLandsInItsField) {
    LoadSmashableEnvironment(Lines(kSection), "DUSTBOWL");
    // The marker after the last record is still the next line only if the loader consumed exactly
    // the section's lines.
    EXPECT_EQ(NextLine(), "NEXT");
    // An assertion, as the checks below index the records.
    ASSERT_EQ(gSmashable_count, 6);
    EXPECT_EQ(gSmashable_capacity, 5 * 6 + 150);
    // Record 6 is the first spare one; with the last record it checks both ends of the spare
    // range.
    EXPECT_EQ(gSmashable_specs[6].kind, -1);
    EXPECT_EQ(gSmashable_specs[gSmashable_capacity - 1].kind, -1);

    const tSmashable_spec& glass = gSmashable_specs[0];
    EXPECT_EQ(glass.flags, 1);
    EXPECT_EQ(glass.kind, 0);
    EXPECT_EQ(glass.target, glass_);
    EXPECT_EQ(glass.mode, kSmash_texturechange);
    const tTexture_change& change = glass.texture_change;
    EXPECT_STREQ(change.name, "GLASS.MAT");
    EXPECT_EQ(change.funk_index, -1);
    EXPECT_EQ(change.material, glass_);
    ASSERT_EQ(change.level_count, 2);
    EXPECT_EQ(change.levels[0].pixelmaps[0], Map("CRACK0.PIX"));
    // Level 0 has its pixelmap set directly and its count left at 0, unlike the levels read from
    // the file.
    EXPECT_EQ(change.levels[0].pixelmap_count, 0);
    EXPECT_FLOAT_EQ(change.levels[1].threshold, 250.5f);
    EXPECT_EQ(change.levels[1].map_flags, 4);
    EXPECT_EQ(change.levels[1].collision_after, kCollision_passthrough);
    EXPECT_EQ(change.levels[1].pixelmap_count, 2);
    EXPECT_EQ(change.levels[1].pixelmaps[1], Map("CRACK2.PIX"));

    const tSmashable_spec& decal = gSmashable_specs[1];
    EXPECT_EQ(decal.mode, kSmash_decal);
    // The file gives 0 further levels, and level 0 itself makes the count 1.
    EXPECT_EQ(decal.texture_change.level_count, 1);

    const tSmashable_spec& sign = gSmashable_specs[2];
    EXPECT_EQ(sign.mode, kSmash_nochange);
    EXPECT_FLOAT_EQ(sign.threshold, 33.5f);
    const tSmash_effects& paid = sign.effects;
    EXPECT_EQ(paid.sound_count, 1);
    EXPECT_EQ(paid.sounds[0], 33);
    EXPECT_EQ(paid.reserved_bits, 1);
    EXPECT_EQ(paid.reserved_value, 77);
    EXPECT_EQ(paid.powerup, 5);
    EXPECT_EQ(paid.award_mode, kAward_repeated);
    EXPECT_FLOAT_EQ(paid.credits, -5.0f);
    EXPECT_FLOAT_EQ(paid.time, -0.25f);
    EXPECT_EQ(paid.message, 9);
    EXPECT_EQ(paid.big_message, 10);
    ASSERT_EQ(paid.variable_count, 1);
    EXPECT_EQ(paid.variables[0].variable, 3);
    EXPECT_EQ(paid.variables[0].amount, 42);

    // The name "&07x" has a fourth character, so it must give a model and not non-car 7.
    EXPECT_EQ(gSmashable_specs[3].kind, 1);
    EXPECT_EQ(gSmashable_specs[3].target, post_);
    EXPECT_EQ(gSmashable_specs[3].flags, 3);
    EXPECT_EQ(gSmashable_specs[3].mode, kSmash_remove);
    EXPECT_EQ(gSmashable_specs[3].effects.award_mode, kAward_none);

    const tSmashable_spec& swap = gSmashable_specs[4];
    EXPECT_EQ(swap.kind, 1);
    EXPECT_EQ(swap.target, crate_);
    EXPECT_EQ(swap.replacement_model, bent_);
    EXPECT_EQ(swap.smoke_chance, 50);
    EXPECT_EQ(swap.smoke_count, 2);
    EXPECT_EQ(swap.smoke_range[0], 3);
    EXPECT_EQ(swap.smoke_range[1], 4);

    const tSmashable_spec& object = gSmashable_specs[5];
    EXPECT_EQ(object.kind, 2);
    EXPECT_EQ(object.noncar_index, 7);
    EXPECT_EQ(object.noncar_flags, 5);
    EXPECT_EQ(object.mode, kSmash_crush);
    EXPECT_FLOAT_EQ(object.threshold, 66.0f);
    // The table must point at the record itself, not at a copy.
    EXPECT_EQ(gNon_car_smash_specs[7], &object);
}

// Covers the four lookups that can fail: material, model, pixelmap and replacement model. Each
// text ends at the missing name, as reading should go no further.
TEST_F(SmashEnvironmentTest, AMissingTargetIsFatalWithItsName) {
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"1\n0\nNONE.MAT\nremove\n", "NONE.MAT"},
        {"1\n0\n&99z\nremove\n", "&99z"},
        {"1\n0\nGLASS.MAT\ntexturechange\nNOPIX.PIX\n", "NOPIX.PIX"},
        {"1\n0\nGLASS.MAT\nreplacemodel\n1\n" + kEmpty_smash_block + "GONE.DAT\n", "GONE.DAT"},
    };
    for (const auto& c : cases) {
        std::string text = FatalText([&] { LoadSmashableEnvironment(Lines(c.text), "DUSTBOWL"); });
        EXPECT_NE(text.find(c.message), std::string::npos) << c.text << " gave " << text;
        // Loading overwrites the table pointer without freeing the old block, so each case has to
        // be disposed of before the next.
        DisposeSmashables();
    }
}

// The names cover a stem of exactly five characters, longer ones that are cut, a short one that is
// padded, and the highest index, 99.
TEST_F(SmashEnvironmentTest, SmashNames) {
    const struct {
        const char* name;
        int index;
        const char* smash_name;
    } cases[] = {
        {"GLASS.MAT", 7, "GLASS|07.MAT"},
        {"WINDOW1.MAT", 12, "WINDO|12.MAT"},
        {"AB.MAT", 3, "AB   |03.MAT"},
        {"ABCDEFGH.ACT", 99, "ABCDE|99.ACT"},
    };
    for (const auto& c : cases) {
        char out[13] = {};
        ASSERT_TRUE(MakeSmashName(out, c.name, c.index));
        EXPECT_STREQ(out, c.smash_name);
    }
    std::string text = FatalText([] {
        char out[13];
        MakeSmashName(out, "ABC", 1);
    });
    EXPECT_NE(text.find("Smash material ABC has a name that is less than 4 characters long"), std::string::npos);
}

// Two digits can't hold 100 or more, so the buffer and the identifier must both stay as they were.
TEST_F(SmashEnvironmentTest, ARecordBeyondNinetyNineKeepsItsOldName) {
    char out[13] = "untouched";
    EXPECT_FALSE(MakeSmashName(out, "GLASS.MAT", 100));
    EXPECT_STREQ(out, "untouched");
    br_material* late = Material("LONGNAME1.MAT");
    RenameSmashMaterial(late, 123);
    EXPECT_STREQ(late->identifier, "LONGNAME1.MAT");
}

// Follows a name both ways: the record's index goes into the identifier, and the identifier leads
// back to the record.
TEST_F(SmashEnvironmentTest, MaterialsAndActorsTakeTheirRecordsNames) {
    LoadSmashableEnvironment(Lines(kSection), "DUSTBOWL");
    RenameSmashMaterials();
    EXPECT_STREQ(glass_->identifier, "GLASS|00.MAT");
    EXPECT_STREQ(sign_->identifier, "SIGN |02.MAT");
    EXPECT_EQ(SmashableOfName(glass_->identifier), &gSmashable_specs[0]);
    br_actor* post = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    post->identifier = BrResStrDup(post, "POST.ACT");
    post->model = post_;
    RenameSmashActor(post);
    // The digits come from record 3, whose target is the actor's model; the actor's own name
    // supplies only the stem and extension.
    EXPECT_STREQ(post->identifier, "POST |03.ACT");
    // a name's digits must name a record in use
    EXPECT_EQ(SmashableOfName("GLASS|06.MAT"), nullptr);
    // A character that is no digit must be refused before an index is worked out from it.
    EXPECT_EQ(SmashableOfName("GLASS|4x.MAT"), nullptr);
    EXPECT_TRUE(IsSmashChangedMaterial(glass_));
    // The wall is a decal without further levels, so no smash changes the material itself.
    EXPECT_FALSE(IsSmashChangedMaterial(wall_));
    BrActorFree(post);
}

TEST_F(SmashEnvironmentTest, SplitRoomGrowsWithTheTextureSpreadAndStopsAt250) {
    br_model* small = Faces("SMALL", 2, glass_, true);
    int vertices = 0, faces = 0;
    EstimateSmashSplitRoom(small, &vertices, &faces);
    // each face spreads 1 x 1 in texture space: (1.9 x 1.9) = 3 each
    EXPECT_EQ(vertices, 2 * 3 + 50);
    EXPECT_EQ(faces, vertices);
    br_model* big = Faces("BIG", 80, glass_, true);
    EstimateSmashSplitRoom(big, &vertices, &faces);
    // At 3 for each face, 80 faces make 240 + 50 = 290, which is cut to 250.
    EXPECT_EQ(vertices, 250);
}

// Replaces the depth effect callback with a recorder to see which materials a flush reaches and in
// what order.
TEST_F(SmashEnvironmentTest, AFlushSetsUpEveryListedMaterialOnceAndSkipsForgottenOnes) {
    std::vector<br_material*> seen;
    // The callback is a plain function pointer, so the lambda can't capture the vector and reaches
    // it through this static pointer.
    static std::vector<br_material*>* record;
    record = &seen;
    tRace_events saved = gRace_events;
    gRace_events.apply_depth_effect_to_material = [](br_material* m) { record->push_back(m); };
    AddSmashMaterial(glass_);
    AddSmashMaterial(glass_);
    AddSmashMaterial(wall_);
    ForgetSmashMaterial(wall_);
    FlushSmashMaterials(1);
    // The glass was listed twice and is handled twice; the forgotten wall doesn't appear.
    EXPECT_EQ(seen, (std::vector<br_material*>{glass_, glass_}));
    EXPECT_EQ(gSmash_material_count, 0);
    AddSmashMaterial(sign_);
    FlushSmashMaterialsIfOn();
    // With the switch off nothing is handled, and the sign stays listed for the flush that
    // follows.
    EXPECT_EQ(seen.size(), 2u);
    EnableSmashMaterialFlush();
    FlushSmashMaterialsIfOn();
    DisableSmashMaterialFlush();
    EXPECT_EQ(seen.back(), sign_);
    // Put back so that no later test calls the recorder after its vector is gone.
    gRace_events = saved;
}

}  // namespace
