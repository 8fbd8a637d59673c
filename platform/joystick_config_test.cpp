/*
 * Runs the joystick settings, the JOYSTICK.TXT reader and writer, the named effects and the
 * collision jolt, and compares the results with worked values. Settings tests attach pretend
 * devices, start the joysticks, create the default settings and then load, save or change them,
 * while the parsing tests hand lines straight to the block reader. Expected blocks come from the
 * writer itself, so reader and writer check each other. Effect tests put a project in place before
 * the start and afterwards count the calls recorded by the host. Devices have to be added before
 * the joysticks start, since one that is absent then has no settings.
 */
#include "platform/joystick_config.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/joystick_test_support.h"
#include "platform/pd_input.h"

namespace {

// Attach gives a device 12 buttons and Config fills defaults for 12 as well, so Config(name)
// equals the settings of a freshly attached device byte for byte. The memcmp checks below depend
// on that match, so change both counts together.
class JoystickConfigTest : public JoystickTest {
  protected:
    // Attaches the named devices (no force feedback) and starts as the
    // keyboard start-up does, without reading JOYSTICK.TXT.
    void Attach(std::initializer_list<const char*> names) {
        // Adding comes before StartJoysticks, whose answer must then equal the number of names.
        // ASSERT_EQ can only stand in a function returning void, which is why Attach hands nothing
        // back.
        for (const char* name : names) HostJoystickNullAdd(name, eHost_joystick_gamepad, 2, 12, 0);
        ASSERT_EQ(StartJoysticks(), static_cast<int>(names.size()));
        CreateDefaultJoystickConfigs();
    }

    static tJoystick_config Config(const char* name) {
        tJoystick_config config;
        FillDefaultJoystickConfig(&config, name, 12);
        return config;
    }

    // A block with distinct values: buttons reversed within the table,
    // Y axis off, factors 1.5 and 0.25, D-pad 1, gain 80, enabled.
    static std::string Block(const char* name) {
        tJoystick_config config = Config(name);
        // The map has 32 entries but the table 21 rows, so the rows repeat: button 0 gets 20,
        // button 20 gets 0, button 21 starts again at 20 and button 31 gets 10. Each differs from
        // the default, b below 12 and -1 above, except button 10, which gets its default row 10.
        for (int b = 0; b < kJoystick_buttons; b++) config.button_map[b] = (kButton_action_count - 1) - b % 21;
        config.y_axis = 0;
        // 1.5 and 0.25 are exact both in binary and in the three decimals of the file, so they can
        // be compared for equality after a round trip.
        config.x_factor = 1.5f;
        config.y_factor = 0.25f;
        config.dpad_mode = 1;
        config.gain = 80;
        config.enabled = 1;
        return WriteJoystickBlock(&config);
    }

    // Splits at '\n' and keeps empty lines between line ends. A final line end adds no extra line:
    // "&Pad\n" gives one line, "a\n\n" gives "a" and an empty one.
    static tJoystick_lines Lines(const std::string& text) {
        tJoystick_lines lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // A last line without a line end still counts. Setting end to the text's size moves
            // start past it, which ends the loop.
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
};

TEST_F(JoystickConfigTest, DefaultSettings) {
    tJoystick_config config = Config("Pad");
    EXPECT_STREQ(config.name, "Pad");
    EXPECT_EQ(config.button_count, 12);
    // Buttons 0 to 11 sit on the row of their own number; entries 12 to 31 belong to no button and
    // hold -1.
    for (int b = 0; b < kJoystick_buttons; b++) EXPECT_EQ(config.button_map[b], b < 12 ? b : -1) << b;
    EXPECT_EQ(config.y_axis, 1);
    EXPECT_EQ(config.x_factor, 1.0f);
    EXPECT_EQ(config.y_factor, 1.0f);
    EXPECT_EQ(config.dpad_mode, 0);
    EXPECT_EQ(config.gain, 50);
    EXPECT_EQ(config.enabled, 0);
    // More buttons than the map holds count as 32.
    FillDefaultJoystickConfig(&config, "Big", 40);
    EXPECT_EQ(config.button_count, 32);
    EXPECT_EQ(config.button_map[31], 31);
}

TEST_F(JoystickConfigTest, ABlockRoundTripsWithSpacesAsUnderscores) {
    std::string text = Block("Ruck Pad Pro");
    EXPECT_EQ(text.substr(0, text.find('\n')), "&Ruck_Pad_Pro");
    tJoystick_lines lines = Lines(text);
    // The 40 lines are the name, the button count, 32 map lines, the Y axis (index 34), both
    // factors on one line (35), D-pad mode (36), gain (37), enabled (38) and an empty line. All 32
    // map entries are written although the device has only 12 buttons.
    EXPECT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[35], "1.500, 0.250");
    EXPECT_EQ(lines[39], "");
    // Starts from another name and the default values, so what matches below must have come from
    // the block.
    tJoystick_config read = Config("other");
    EXPECT_EQ(ReadJoystickBlock(lines, 0, &read), 1);
    EXPECT_STREQ(read.name, "Ruck Pad Pro");
    EXPECT_EQ(read.button_map[0], 20);
    EXPECT_EQ(read.button_map[31], 10);
    EXPECT_EQ(read.y_axis, 0);
    EXPECT_EQ(read.x_factor, 1.5f);
    EXPECT_EQ(read.y_factor, 0.25f);
    EXPECT_EQ(read.dpad_mode, 1);
    EXPECT_EQ(read.gain, 80);
    EXPECT_EQ(read.enabled, 1);
}

TEST_F(JoystickConfigTest, LoadingReadsTheDevicesOwnBlockByItsWholeName) {
    Attach({"Pad"});
    // "&Gamepad_Pro" holds "Pad", and comes first.
    WriteDataFile("JOYSTICK.TXT", Block("Gamepad Pro") + "&Pad\n2\n7\n8\n1\n0.500, 2.000\n0\n30\n1\n\n");
    ASSERT_EQ(LoadJoystickConfig(), 1);
    tJoystick_config* config = GetCurrentJoystickConfig();
    ASSERT_NE(config, nullptr);
    // A search for part of the name would have stopped at the first block and given 20 here.
    EXPECT_EQ(config->button_map[0], 7);
    EXPECT_EQ(config->button_map[1], 8);
    EXPECT_EQ(config->button_map[2], -1);  // fewer button lines: the rest -1
    EXPECT_EQ(config->x_factor, 0.5f);
    EXPECT_EQ(config->gain, 30);
    // Enabled: selected, and the settings are live.
    EXPECT_EQ(JoystickIsSelected(), 1);
    EXPECT_EQ(gJoystick_x_factor, 0.5f);
    EXPECT_EQ(gJoystick_y_factor, 2.0f);
    EXPECT_EQ(gForce_feedback_gain, 30);
}

TEST_F(JoystickConfigTest, ADeviceWithoutABlockKeepsItsSettingsAndTheFile) {
    Attach({"Ruck Wheel"});
    // One name begins with the device's name and the other ends with it, so neither a prefix nor a
    // suffix may count as a match.
    std::string text = Block("Ruck Wheel Two") + Block("Wheel");
    WriteDataFile("JOYSTICK.TXT", text);
    // The answer is 1 because the device has settings and the file exists; a missing block does
    // not turn it into 0.
    ASSERT_EQ(LoadJoystickConfig(), 1);
    tJoystick_config defaults = Config("Ruck Wheel");
    tJoystick_config* config = GetCurrentJoystickConfig();
    EXPECT_EQ(std::memcmp(config, &defaults, sizeof defaults), 0);
    EXPECT_EQ(ReadDataFile("JOYSTICK.TXT"), text);
    // Not enabled by default: deselected.
    EXPECT_EQ(JoystickIsSelected(), 0);
}

TEST_F(JoystickConfigTest, ADeviceAbsentAtStartIsNone) {
    // The file holds a block for the device, but no device is attached, so there are no settings
    // to load it into.
    WriteDataFile("JOYSTICK.TXT", Block("Ruck Wheel"));
    EXPECT_EQ(StartJoysticks(), 0);
    CreateDefaultJoystickConfigs();
    EXPECT_EQ(LoadJoystickConfig(), 0);
    EXPECT_EQ(GetCurrentJoystickConfig(), nullptr);
    EXPECT_STREQ(GetCurrentJoystickName(), "");
    EXPECT_EQ(JoystickIsSelected(), 0);
    EXPECT_EQ(GetJoystickDPadMode(), 0);
    EXPECT_EQ(DisableJoystick(), 0);
}

TEST_F(JoystickConfigTest, KeyboardStartUpLoadsTheSettings) {
    HostJoystickNullAdd("Ruck Pad", eHost_joystick_gamepad, 2, 12, 0);
    WriteDataFile("JOYSTICK.TXT", Block("Ruck Pad"));
    // The keyboard start alone must start the joysticks, create the settings and load the file.
    // The values checked below, D-pad mode 1 and Y axis off, differ from the defaults and so show
    // that the file was read.
    PDInitKeyboard();
    ASSERT_EQ(gJoystick_count, 1);
    EXPECT_EQ(JoystickIsSelected(), 1);
    EXPECT_EQ(GetJoystickDPadMode(), 1);
    EXPECT_EQ(gJoystick_y_enabled, 0);
    EXPECT_EQ(gJoystick_key_threshold, 8000);
}

TEST_F(JoystickConfigTest, TheDemoSettingsRead) {
    Attach({"Ruckstorm Demo Pad"});
    std::string demo = ReadWholeFile(std::string(RUCKSTORM_SOURCE_DIR) + "/demo/game/DATA/JOYSTICK.TXT");
    ASSERT_NE(demo, "<missing>");
    WriteDataFile("JOYSTICK.TXT", demo);
    ASSERT_EQ(LoadJoystickConfig(), 1);
    tJoystick_lines lines = Lines(demo);
    tJoystick_config read = Config("");
    // Loading answers 1 even for a short or absent block, so the block is also read directly,
    // where only a whole one gives 1.
    EXPECT_EQ(ReadJoystickBlock(lines, FindJoystickBlock(lines, "Ruckstorm Demo Pad"), &read), 1);
    EXPECT_EQ(gButton_actions[GetCurrentJoystickConfig()->button_map[0]].action, 49);  // Accelerate
    EXPECT_EQ(JoystickIsSelected(), 1);
}

// A block cut short at each of its lines keeps the defaults for the rest.
TEST_F(JoystickConfigTest, AShortBlockKeepsTheDefaultsForWhatItLacks) {
    tJoystick_lines full = Lines(Block("Pad"));
    // 39 lines make a whole block, since the empty line after it is not needed. The loop therefore
    // stops at 38, where just the enabled line is missing.
    for (size_t keep = 1; keep < 39; keep++) {
        tJoystick_lines lines(full.begin(), full.begin() + keep);
        tJoystick_config config = Config("Pad");
        EXPECT_EQ(ReadJoystickBlock(lines, 0, &config), 0) << keep;
        // The first two lines are name and count. With keep at 5 three map lines are left: buttons
        // 0 to 2 read 20, 19 and 18, buttons 3 to 11 keep their own number and the rest -1.
        size_t map_lines = keep > 2 ? keep - 2 : 0;
        for (size_t b = 0; b < kJoystick_buttons; b++) {
            int expected = b < map_lines ? static_cast<int>((kButton_action_count - 1) - b % 21) : (b < 12 ? b : -1);
            ASSERT_EQ(config.button_map[b], expected) << keep << " " << b;
        }
        // The value on line index n is present once keep is above n, so the Y axis at index 34
        // needs 35 lines.
        EXPECT_EQ(config.y_axis, keep > 34 ? 0 : 1) << keep;
        EXPECT_EQ(config.x_factor, keep > 35 ? 1.5f : 1.0f) << keep;
        EXPECT_EQ(config.dpad_mode, keep > 36 ? 1 : 0) << keep;
        EXPECT_EQ(config.gain, keep > 37 ? 80 : 50) << keep;
        EXPECT_EQ(config.enabled, 0) << keep;
    }
}

TEST_F(JoystickConfigTest, BadValuesAreKeptInRange) {
    // The field whole is the expected answer of the reader. It stays 1 when values were only
    // pulled into range and is 0 when the block ended early or a line could not be read as a
    // number.
    struct {
        const char* text;
        int whole;
        int map0;
        int map1;
        float x_factor;
        float y_factor;
        int gain;
    } cases[] = {
        {"&Pad\n2\n99\n-7\n1\n3.5, nan\n0\n500\n1\n", 1, -1, -1, 2.0f, 0.0f, 100},
        {"&Pad\n-5\n1\n-1, 0.5\n0\n-20\n1\n", 1, -1, -1, 0.0f, 0.5f, 0},
        {"&Pad\n1000000000\n3\n4\n", 0, 3, 4, 1.0f, 1.0f, 50},
        {"&Pad\n99999999999999999999\n3\n", 0, 0, 1, 1.0f, 1.0f, 50},
        {"&Pad\nabc\n3\n", 0, 0, 1, 1.0f, 1.0f, 50},
        {"&Pad\n2\n5\n6\n1\nwide, 1\n0\n10\n1\n", 0, 5, 6, 1.0f, 1.0f, 50},
        // The next block begins inside this one: it ends there.
        {"&Pad\n32\n5\n&Other\n1\n2\n3\n", 0, 5, 1, 1.0f, 1.0f, 50},
        {"&Pad\n\n2\n\n5\n6\n\n1\n0.5,0.75\n0\n10\n1\n", 1, 5, 6, 0.5f, 0.75f, 10},
    };
    // In the first case rows 99 and -7 lie outside 0..20 and become -1, 3.5 becomes 2.0, nan 0 and
    // 500 percent 100. A count of -5 reads no map lines, so the next line is already the Y axis. A
    // count too large for the lines present takes 3 and 4 and then ends. A count that is no usable
    // number leaves the map at its defaults. Blank lines are skipped.
    for (const auto& c : cases) {
        tJoystick_config config = Config("Pad");
        EXPECT_EQ(ReadJoystickBlock(Lines(c.text), 0, &config), c.whole) << c.text;
        EXPECT_EQ(config.button_map[0], c.map0) << c.text;
        EXPECT_EQ(config.button_map[1], c.map1) << c.text;
        EXPECT_EQ(config.x_factor, c.x_factor) << c.text;
        // A NaN must have turned into 0 here, as a NaN would not equal even itself.
        EXPECT_EQ(config.y_factor, c.y_factor) << c.text;
        EXPECT_EQ(config.gain, c.gain) << c.text;
    }
    tJoystick_config config = Config("Pad");
    // A first line without '&' is not a block, and a start index beyond the last line is refused;
    // both answer 0.
    EXPECT_EQ(ReadJoystickBlock(Lines("2\n"), 0, &config), 0);
    EXPECT_EQ(ReadJoystickBlock(Lines("&Pad\n"), 5, &config), 0);
}

TEST_F(JoystickConfigTest, BadFilesLoadAsNoBlock) {
    Attach({"Pad"});
    // Shorter than a block can be, a name split in two, no name line.
    std::string long_name = "&" + std::string(300, 'P') + "\n2\n3\n4\n";
    const std::string texts[] = {"", "&Pad\n", "&P\nad\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n",
                                 std::string("Pad\n") + std::string(40, '1') + "\n", long_name};
    for (const std::string& text : texts) {
        WriteDataFile("JOYSTICK.TXT", text);
        ASSERT_EQ(LoadJoystickConfig(), 1) << text;
        tJoystick_config defaults = Config("Pad");
        // Each text must leave the defaults untouched, so one device serves the whole loop. The
        // loads leave it deselected because enabled is 0, and the settings are then found through
        // the device last selected.
        EXPECT_EQ(std::memcmp(GetCurrentJoystickConfig(), &defaults, sizeof defaults), 0) << text;
    }
}

TEST_F(JoystickConfigTest, AShortFileGivesWhatItHolds) {
    Attach({"Pad"});
    WriteDataFile("JOYSTICK.TXT", "&Pad\n2\n7\n");
    ASSERT_EQ(LoadJoystickConfig(), 1);
    tJoystick_config expected = Config("Pad");
    // The list ended after one of its two lines, so buttons 1 to 11 keep their defaults. Only a
    // complete list sets the remaining buttons to -1.
    expected.button_map[0] = 7;
    EXPECT_EQ(std::memcmp(GetCurrentJoystickConfig(), &expected, sizeof expected), 0);
}

TEST_F(JoystickConfigTest, SavingKeepsOtherDevicesBlocks) {
    Attach({"Ruck Pad", "Ruck Wheel"});
    // The old "Ruck Pad" block sits between others and holds values unlike the defaults, so a
    // leftover line or a changed order would show.
    std::string others = Block("One") + Block("Ruck Pad") + Block("Two") + Block("Three");
    WriteDataFile("JOYSTICK.TXT", "# settings\n" + others);
    SetJoystickDPadMode(1);  // device 0, "Ruck Pad"
    ASSERT_EQ(SaveJoystickConfig(), 1);
    // The file was not loaded before saving, so the settings in memory replace the block: gain 50
    // is written where the file had 80.
    tJoystick_config pad = Config("Ruck Pad");
    pad.dpad_mode = 1;
    tJoystick_config wheel = Config("Ruck Wheel");
    // The known block is replaced in its place, the leading comment line stays, and the device
    // without a block is added at the end.
    std::string expected = "# settings\n" + Block("One") + WriteJoystickBlock(&pad) + Block("Two") + Block("Three") +
                           WriteJoystickBlock(&wheel);
    EXPECT_EQ(ReadDataText("JOYSTICK.TXT"), expected);
    // Saving again changes nothing.
    ASSERT_EQ(SaveJoystickConfig(), 1);
    EXPECT_EQ(ReadDataText("JOYSTICK.TXT"), expected);
}

TEST_F(JoystickConfigTest, SavingWithoutAFileWritesEveryDevice) {
    Attach({"Ruck Pad", "Ruck Wheel"});
    ASSERT_EQ(SaveJoystickConfig(), 1);
    tJoystick_config pad = Config("Ruck Pad");
    tJoystick_config wheel = Config("Ruck Wheel");
    EXPECT_EQ(ReadDataText("JOYSTICK.TXT"), WriteJoystickBlock(&pad) + WriteJoystickBlock(&wheel));
    // And the blocks read back.
    SetJoystickAxisFactorX(0.5f);
    ASSERT_EQ(LoadJoystickConfig(), 1);
    // The setter changed only the memory, so loading brings back the saved 1.0.
    EXPECT_EQ(GetJoystickAxisFactorX(), 1.0f);
}

TEST_F(JoystickConfigTest, SavingLeavesAFileWithoutBlocksAlone) {
    Attach({"Ruck Pad"});
    // The first text is below the 32-byte minimum. The second is long enough and is left alone
    // because it has no block.
    for (const char* text : {"short\n", "no blocks in this file at all, just words\n"}) {
        WriteDataFile("JOYSTICK.TXT", text);
        EXPECT_EQ(SaveJoystickConfig(), 0);
        EXPECT_EQ(ReadDataFile("JOYSTICK.TXT"), text);
    }
}

TEST_F(JoystickConfigTest, SettersKeepTheirRanges) {
    Attach({"Ruck Pad"});
    struct {
        float given;
        float stored;
    } factors[] = {{3.5f, 2.0f}, {-1.0f, 0.0f}, {0.75f, 0.75f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : factors) {
        SetJoystickAxisFactorX(c.given);
        SetJoystickAxisFactorY(c.given);
        EXPECT_EQ(GetJoystickAxisFactorX(), c.stored);
        EXPECT_EQ(GetJoystickAxisFactorY(), c.stored);
        EXPECT_EQ(gJoystick_x_factor, c.stored);
    }
    SetForceFeedbackGain(130);
    EXPECT_EQ(GetForceFeedbackGain(), 100);
    SetForceFeedbackGain(-3);
    EXPECT_EQ(GetForceFeedbackGain(), 0);
    // The live gain is set directly because the cycle starts from it and not from the stored
    // setting: 100 + 25 exceeds 100 and gives 0, 50 + 25 gives 75.
    gForce_feedback_gain = 100;
    EXPECT_EQ(CycleForceFeedbackGain(), 0);
    gForce_feedback_gain = 50;
    EXPECT_EQ(CycleForceFeedbackGain(), 75);
    EXPECT_EQ(ToggleJoystickYAxis(), 0);
    EXPECT_EQ(gJoystick_y_enabled, 0);
    EXPECT_EQ(ToggleJoystickYAxis(), 1);
    SetJoystickDPadMode(1);
    EXPECT_EQ(GetJoystickDPadMode(), 1);
}

TEST_F(JoystickConfigTest, ADisabledJoystickCanBeEnabledAgain) {
    Attach({"Ruck Pad"});
    EXPECT_EQ(DisableJoystick(), 1);
    EXPECT_EQ(JoystickIsSelected(), 0);
    EXPECT_EQ(GetCurrentJoystickConfig()->enabled, 0);
    // Nothing is selected at this point, so enabling has to fall back on the device last selected.
    EnableJoystick();
    EXPECT_EQ(JoystickIsSelected(), 1);
    EXPECT_EQ(GetCurrentJoystickConfig()->enabled, 1);
}

TEST_F(JoystickConfigTest, DeadZonesFollowTheNextDevice) {
    Attach({"Ruck Pad", "Ruck Wheel"});
    // Device 0 is current after Attach. The values go straight into device 1's settings and become
    // live only when the call moves on to it.
    gJoystick_devices[1].config->x_factor = 1.25f;
    gJoystick_devices[1].config->y_axis = 0;
    ApplyJoystickDeadZones();
    EXPECT_EQ(gCurrent_joystick, 1);
    EXPECT_EQ(gJoystick_x_factor, 1.25f);
    EXPECT_EQ(gJoystick_y_enabled, 0);
}

// Named effects and the collision jolt on a force-feedback wheel.
class NamedEffectsTest : public JoystickConfigTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, then the device and the project are put in place, because
        // StartJoysticks makes the effects from them. Clearing the records afterwards keeps the
        // calls of the start out of the counts.
        JoystickConfigTest::SetUp();
        HostJoystickNullAdd("Ruck Wheel", eHost_joystick_wheel, 2, 10, 1);
        WriteProject({ProjectEffect("Afterburner", kEffect_kind_constant, 500000),
                      ProjectEffect("Oil_Slick", kEffect_kind_sine, 0xFFFFFFFFu),
                      ProjectEffect("Instant_Handbrake", kEffect_kind_constant, 100000)});
        ASSERT_EQ(StartJoysticks(), 1);
        HostForceFeedbackNullClearRecords();
    }
    // The host's id of a loaded effect. The name must be in the table, since the search answers -1
    // otherwise.
    static int Id(const char* name) { return gForce_feedback_effects[FindForceFeedbackEffect(name)].effect; }
};

TEST_F(NamedEffectsTest, NamedEffectsRestartOrRunOn) {
    PlayForceFeedbackEffect("Afterburner", 1);
    PlayForceFeedbackEffect("Afterburner", 1);
    EXPECT_EQ(Records(eHost_ff_start).size(), 2u);
    // A finite effect asked again without restart starts again.
    PlayForceFeedbackEffect("Afterburner", 0);
    EXPECT_EQ(Records(eHost_ff_start).size(), 3u);
    // Another effect stops and unloads the one playing.
    PlayForceFeedbackEffect("Oil_Slick", 0);
    // The three starts of Afterburner recorded no stop, so this single one comes from the change
    // of effect.
    ASSERT_EQ(Records(eHost_ff_stop).size(), 1u);
    EXPECT_EQ(Records(eHost_ff_stop)[0].effect_id, Id("Afterburner"));
    EXPECT_EQ(Records(eHost_ff_unload).size(), 1u);
    EXPECT_EQ(Records(eHost_ff_start).size(), 4u);
    // An endless effect asked again without restart runs on as it is.
    PlayForceFeedbackEffect("Oil_Slick", 0);
    EXPECT_EQ(Records(eHost_ff_start).size(), 4u);
    PlayForceFeedbackEffect("Repulse", 1);  // not in the project
    // An unknown name also leaves the playing effect alone: the stop below still reaches
    // Oil_Slick.
    EXPECT_EQ(Records(eHost_ff_start).size(), 4u);
    StopForceFeedbackEffect();
    EXPECT_EQ(Records(eHost_ff_stop).back().effect_id, Id("Oil_Slick"));
    EXPECT_FALSE(HostForceFeedbackNullIsPlaying(gJoystick_handles[0], Id("Oil_Slick")));
    StartNamedForceFeedbackEffect("Instant_Handbrake");
    EXPECT_EQ(Records(eHost_ff_start).back().effect_id, Id("Instant_Handbrake"));
    UnloadForceFeedbackEffectByName("Instant_Handbrake");
    EXPECT_EQ(Records(eHost_ff_unload).back().effect_id, Id("Instant_Handbrake"));
}

TEST_F(NamedEffectsTest, ImpactsTurnIntoSidewaysJolts) {
    struct {
        float x, y, z;
        float strength;
        int magnitude;
        int direction;
    } cases[] = {
        {1, 0, 0, 1.0f, 3703, 8900},
        {0, 0, -1, 1.0f, 3703, 27000},
        {0, 0, 0, 0.1f, 1851, 8900},
        {-1, 0, 0, 2.7f, 10000, 27100},
        {0, 0, 1, 9.0f, 10000, 26900},
        {3, 5, 0, 0.5f, 1851, 8900},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, std::numeric_limits<float>::quiet_NaN(), 1851, 8900},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that exactly one update and one start must follow from each
        // impact.
        HostForceFeedbackNullClearRecords();
        br_vector3 impact = {{c.x, c.y, c.z}};
        PlayCollisionFeedback(&impact, c.strength);
        ASSERT_EQ(Records(eHost_ff_update).size(), 1u) << c.x << " " << c.z;
        tHost_ff_record update = Records(eHost_ff_update)[0];
        EXPECT_EQ(update.effect.magnitude, c.magnitude) << c.x << " " << c.z;
        EXPECT_EQ(update.effect.direction, c.direction) << c.x << " " << c.z;
        // The jolt goes through the built-in collision effect, which must exist after SetUp;
        // without a valid slot nothing would be recorded.
        EXPECT_EQ(update.effect_id, gForce_feedback_effects[gCollision_effect].effect);
        EXPECT_EQ(Records(eHost_ff_start).size(), 1u);
    }
}

}  // namespace
