/*
 * Checks how the pedestrian settings text is parsed into gPed_settings, and how the neighbouring
 * gore, personality and content-folder calls behave. Most tests write small data files through the
 * fixture, load them, then compare the globals with hand-worked values. The loaded settings and
 * the skeleton's personalities are shared global state, so a test that needs a second reading
 * disposes of the first and initialises again. The failure cases capture the fatal message and
 * look in it for the name of the offending file or form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/ai.h"
#include "ai/ped_figure_test_support.h"
#include "platform/pixelmap_loading.h"
#include "platform/platform_test_support.h"
#include "sound/sound.h"
#include "world/world.h"

namespace {

class PedSettingsTest : public PedFigureTest {};

TEST_F(PedSettingsTest, EveryLineLandsInItsField) {
    // The three texts are the move sets, the groups and the animals, each led by its count. The
    // second group holds two names, so a reader that lost its place after the first group would
    // miss FIDO.
    Settings(PedSettingsText("2\n2, 6, 90, 1, 2\n0.5, 1.25, 45, 0.5, 4\n", "2\n1\nBOB\n2\nBOB\nFIDO\n", "1\nfido\n"));
    const tPed_settings& s = gPed_settings;
    EXPECT_FLOAT_EQ(s.outer_distance, 11.0f);
    // The expected heights are six tenths of the distances: 0.6 * 11 = 6.6 here and 0.6 * 7 = 4.2
    // for the inner pair.
    EXPECT_FLOAT_EQ(s.outer_height, 6.6f);
    EXPECT_FLOAT_EQ(s.inner_distance, 7.0f);
    EXPECT_FLOAT_EQ(s.inner_height, 4.2f);
    // 30 degrees: 5460 of 65536 to the turn.
    EXPECT_FLOAT_EQ(s.max_slope_cos, std::cos(5460.0f * 6.2831853f / 65536.0f));
    // Held as squares: 2 * 2 = 4 and 8 * 8 = 64.
    EXPECT_FLOAT_EQ(s.flee_near2, 4.0f);
    EXPECT_FLOAT_EQ(s.flee_far2, 64.0f);
    EXPECT_FLOAT_EQ(s.body_parameter, 1.5f);
    EXPECT_FLOAT_EQ(gPed_body_parameter, 1.5f);
    EXPECT_EQ(s.credits_per_kill[0], 500);
    EXPECT_EQ(s.credits_per_kill[2], 100);
    EXPECT_EQ(s.time_per_kill[1], 3);
    EXPECT_EQ(s.damage_per_limb, 20);
    EXPECT_EQ(s.limb_chance, 30);
    EXPECT_FLOAT_EQ(s.hit_energy_scale, 1.25f);
    EXPECT_FLOAT_EQ(s.impact_scale, 0.75f);
    EXPECT_EQ(s.drops_per_spray, 4);
    EXPECT_EQ(s.bleeding_interval, 200);
    EXPECT_EQ(s.bleeding_amount, 10);
    ASSERT_EQ(s.move_set_count, 2);
    const tPed_move_set& b = s.move_sets[1];
    // Pauses of 0.5 and 1.25 in the text are held in thousandths, as 500 and 1250.
    EXPECT_EQ(b.shortest_pause, 500);
    EXPECT_EQ(b.longest_pause, 1250);
    EXPECT_EQ(b.greatest_turn, 45 * 182);
    // The rate is a reciprocal, cut to a whole number: 0.5 gives 66 and 4 gives 8, so the lowest
    // rate is the larger number.
    EXPECT_EQ(b.lowest_rate, (int)(1000.0f / (0.5f * 30.0f)));
    EXPECT_EQ(b.highest_rate, (int)(1000.0f / (4.0f * 30.0f)));
    ASSERT_EQ(s.group_count, 2);
    EXPECT_STREQ(s.groups[1].names[1], "FIDO");
    ASSERT_EQ(s.animal_count, 1);
    EXPECT_STREQ(s.animals[0], "fido");
    ASSERT_NE(BrMaterialFind("GIBSLICK"), nullptr);
    // The lighting of kind 0 gives it ka 1.
    EXPECT_FLOAT_EQ(BrMaterialFind("GIBSLICK")->ka, 1.0f);
}

TEST_F(PedSettingsTest, TheGoreValueIsTwoLessTheOption) {
    SetGoreLevel(2);
    EXPECT_EQ(PedGoreValue(), 0);
    EXPECT_EQ(GetGoreLevel(), 2);
    SetGoreLevel(0);
    EXPECT_EQ(PedGoreValue(), 2);
}

TEST_F(PedSettingsTest, ThePersonalityGivesItsJumpHeightOrZero) {
    Settings();
    EXPECT_FLOAT_EQ(PedPersonalityExtra(GetBonerPersonality("BOB"))->jump_height, 0.1f);
    // The same name must give a different height below, so the skeleton code is started afresh
    // before BOB's file is rewritten, this time with no jump height in it.
    DisposeBoner();
    InitBoner(&gPed_callbacks);
    WritePed("PEEPS/BOB/BOB.TXT",
             "BIPED\nBIPED\nSTART OF BONES\nBODY\nTORSO.DAT\nHEAD\nHEAD.DAT\n0, 0.1, 0\n0, 0.3, 0\n"
             "LEG\nLEG.DAT\n0, 0.25, 0\n0, -0.3, 0\nEND OF BONES\nSTART OF MOVES\nEND OF MOVES\n"
             "-0.3, -0.6, -0.2\n0.3, 0.6, 0.2\n0, 0, 0\nBOBSOUND.TXT\n");
    EXPECT_FLOAT_EQ(PedPersonalityExtra(GetBonerPersonality("BOB"))->jump_height, 0.0f);
}

TEST_F(PedSettingsTest, TheContentSetsChooseTheirFolders) {
    struct Case {
        void (*select)();
        const char* folder;
        const char* pixelmaps;
    };
    const Case cases[] = {{SelectPedsContent, "PEDS", "PIXELMAP"},
                          {SelectBloodContent, "PEDS", "PIXELMAP"},
                          {SelectZombiesContent, "ZOMBIES", "ZOMPIXELMAP"},
                          {SelectAliensContent, "ALIENS", "ALPIXELMAP"}};
    for (const Case& c : cases) {
        c.select();
        EXPECT_STREQ(gPed_folder, c.folder);
        EXPECT_STREQ(gPixelmap_folder_name, c.pixelmaps);
    }
    // The folders are globals that outlast the test, so the ordinary set is selected again.
    SelectPedsContent();
}

TEST_F(PedSettingsTest, BadFilesAreFatalNamingTheFile) {
    struct Case {
        const char* what;
        std::string settings;
        std::string sounds;
        const char* expected;
    };
    const std::string too_long(16, 'N');
    // Where a value is refused the message must also give a line; a file that runs out early is
    // matched by its name alone.
    const Case cases[] = {
        {"move sets below 0", PedSettingsText("-1\n"), "", "SETTINGS.TXT (line"},
        {"names beyond a group", PedSettingsText("1\n2, 6, 90, 1, 2\n", "1\n256\nBOB\n"), "", "SETTINGS.TXT (line"},
        {"a name too long", PedSettingsText("1\n2, 6, 90, 1, 2\n", "1\n1\n" + too_long + "\n"), "",
         "SETTINGS.TXT (line"},
        {"ending early", PedSettingsText("1\n2, 6, 90, 1, 2\n", "1\n2\nBOB\n", ""), "", "SETTINGS.TXT"},
        {"giblet models beyond 3",
         "11\n7\n30\n2\n8\n1.5\n500, 300, 100\n5, 3, 2\n20\n30\n1.25\n0.75\n0\nsphereclumped\n0.02\nimpact\n"
         "0.5, 2\n0.5\n0.3\n0.4\n0.1\n10\n0.6, 1.2\n1\n0\n0.05\n0.05\n2\n4\n",
         "", "SETTINGS.TXT (line"},
        {"six sound ids", PedSettingsText(), "6\n1\n2\n3\n4\n5\n6\n", "BOBSOUND.TXT (line"},
        {"a sound list short", PedSettingsText(), "0\n0\n0\n", "BOBSOUND.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no personality and no settings loaded, so both files are read
        // again.
        DisposeBoner();
        DisposePedSettings();
        InitBoner(&gPed_callbacks);
        WritePed("SETTINGS.TXT", c.settings);
        if (!c.sounds.empty()) {
            WritePed("SOUND/BOBSOUND.TXT", c.sounds);
        }
        std::string message = FatalText([&] {
            // Bad settings must fail in this call. The sound cases have good settings and get past
            // it, failing only when the personality is fetched.
            ReadPedSettings();
            GetBonerPersonality("BOB");
        });
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        // Puts back a full list of eleven zeros, so a bad sound list cannot spoil the case that
        // follows.
        WritePed("SOUND/BOBSOUND.TXT", "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
    }
}

TEST_F(PedSettingsTest, AFormOfMoreThanTenBonesIsRefusedByName) {
    Settings();
    tBoner_form form{};
    std::snprintf(form.name, sizeof(form.name), "CENTIPEDE");
    // One more than the ten allowed. The callback is called directly, with a form that has nothing
    // but a name and this count.
    form.bone_count = 11;
    std::string message = FatalMessage([&] { gPed_callbacks.form_extra(&form, 0); });
    EXPECT_NE(message.find("CENTIPEDE"), std::string::npos) << message;
}

}  // namespace
