/*
 * Checks the effect library by writing project files into the fixture's data directory and reading
 * them back. Each file is read along two paths: the list of effect names, and a loaded project
 * queried for single effects. The two differ on purpose, as a record with a whole name but a
 * broken block is listed yet yields no effect. Some inputs come from the library's own writer,
 * others are assembled byte by byte to reach cases the writer does not produce.
 */
#include "platform/ffb_project.h"

#include <string>
#include <vector>

#include "platform/joystick_test_support.h"

namespace {

class FfbProjectTest : public JoystickTest {
  protected:
    std::string ProjectPath() const { return DataFile("FFB.IFR"); }

    // A negative count becomes a marker entry, so a test can tell a file that cannot be opened
    // from one without names. max_names must not exceed kMax_project_effects, the number of rows
    // in the local array.
    std::vector<std::string> Names(int max_names = kMax_project_effects) const {
        char names[kMax_project_effects][kEffect_name_size];
        int count = ReadForceFeedbackEffectNames(ProjectPath().c_str(), names, max_names);
        std::vector<std::string> found;
        for (int i = 0; i < count; i++) found.push_back(names[i]);
        if (count < 0) found.push_back("<cannot open>");
        return found;
    }
};

TEST_F(FfbProjectTest, NamesAndEffectsRoundTrip) {
    // The values are distinct and partly negative, so a swapped field or a lost sign shows up
    // after the round trip.
    tProject_effect kangaroo = {
        "Kangeroo", "bounce", kEffect_kind_triangle,           kEffect_axes_both, 750000, 9000, 2,
        40000,      27000,    {5000, -200, 9000, 100000, 0, 0}};
    WriteProject({ProjectEffect("Mine_Shit", kEffect_kind_constant, 200000), kangaroo,
                  ProjectEffect("Ped_Ray", kEffect_kind_friction, 0xFFFFFFFFu)});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mine_Shit", "Kangeroo", "Ped_Ray"}));
    // A smaller limit must keep the first names in file order.
    EXPECT_EQ(Names(2), (std::vector<std::string>{"Mine_Shit", "Kangeroo"}));

    tForce_feedback_project* project = IFLoadProjectFile(ProjectPath().c_str(), 0);
    ASSERT_NE(project, nullptr);
    int count = 0;
    tForce_feedback_effect_desc* desc = IFCreateEffectStructs(project, "Kangeroo", &count);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(desc->size, 52u);
    EXPECT_EQ(desc->flags, 0x22u);
    EXPECT_EQ(desc->kind, kEffect_kind_triangle);
    EXPECT_EQ(desc->param_size, 16);
    EXPECT_EQ(desc->duration, 750000);
    EXPECT_EQ(desc->gain, 9000u);
    // Button 2 was written; the loaded description holds it shifted by the joystick button offset.
    EXPECT_EQ(desc->trigger_button, 50);
    EXPECT_EQ(desc->trigger_interval, 40000u);
    EXPECT_EQ(desc->direction, 27000);
    EXPECT_EQ(desc->axis_count, 2);
    EXPECT_EQ(desc->params[1], -200);
    EXPECT_EQ(desc->params[3], 100000);
    EXPECT_EQ(IFCreateEffectStructs(project, "Ped_Ray", &count)->duration, kEffect_infinite);
    EXPECT_EQ(IFCreateEffectStructs(project, "Repulse", &count), nullptr);
    // The lookup of Ped_Ray left a count of 1, so zero here shows that a failed lookup resets it.
    EXPECT_EQ(count, 0);
    IFReleaseProject(project);
}

TEST_F(FfbProjectTest, WhatIsNoProjectGivesNoNames) {
    // Nothing has written the file yet, so this covers the case of a missing file.
    EXPECT_EQ(Names(), std::vector<std::string>{"<cannot open>"});
    EXPECT_EQ(IFLoadProjectFile(ProjectPath().c_str(), 0), nullptr);
    // An empty file, one shorter than the magic, and one with the magic in the wrong case. The
    // explicit length 17 is needed because the literal contains NULs.
    for (const std::string& bytes :
         {std::string(""), std::string("ifp"), std::string("IFPR\1\0\0\0\0\0\0\0Name\0", 17)}) {
        WriteDataFile("FFB.IFR", bytes);
        EXPECT_EQ(Names(), std::vector<std::string>{}) << bytes.size();
        EXPECT_EQ(IFLoadProjectFile(ProjectPath().c_str(), 0), nullptr) << bytes.size();
    }
    // A header cut before its end is a project without effects.
    WriteDataFile("FFB.IFR", std::string("ifpr\1\0\0", 7));
    EXPECT_EQ(Names(), std::vector<std::string>{});
    tForce_feedback_project* project = IFLoadProjectFile(ProjectPath().c_str(), 0);
    ASSERT_NE(project, nullptr);
    // Starts at 1 so that the zero expected below must have been written by the call.
    int count = 1;
    EXPECT_EQ(IFCreateEffectStructs(project, "", &count), nullptr);
    EXPECT_EQ(count, 0);
    IFReleaseProject(project);
}

// Every cut of a project reads without fault: whole names only, and effects
// only with their whole parameter block.
TEST_F(FfbProjectTest, TruncatedProjectsReadWhatIsWhole) {
    WriteProject(
        {ProjectEffect("Afterburner", kEffect_kind_sine, 1000), ProjectEffect("Flamer", kEffect_kind_sine, 1000)});
    std::string whole = ReadDataFile("FFB.IFR");
    // The terminating NUL counts as part of the name: 12 + 11 + 1 = 24, so a file of 23 bytes
    // holds every letter and still gives no name.
    size_t first_name_end = kProject_header_size + std::string("Afterburner").size() + 1;
    // The 1 is the NUL of an empty comment, which puts the end of the block at 24 + 1 + 47 = 72.
    size_t first_block_end = first_name_end + 1 + kProject_block_size;
    for (size_t size = 0; size < whole.size(); size++) {
        WriteDataFile("FFB.IFR", whole.substr(0, size));
        std::vector<std::string> names = Names();
        ASSERT_LE(names.size(), 2u) << size;
        EXPECT_EQ(names.size() >= 1, size >= first_name_end) << size;
        tForce_feedback_project* project = IFLoadProjectFile(ProjectPath().c_str(), 0);
        int count = 0;
        // Matches the smallest size the walk accepts: the magic and one more byte.
        if (size < 5) {
            EXPECT_EQ(project, nullptr) << size;
            continue;
        }
        ASSERT_NE(project, nullptr) << size;
        EXPECT_EQ(IFCreateEffectStructs(project, "Afterburner", &count) != nullptr, size >= first_block_end) << size;
        // The second record's block ends three bytes before the file does.
        EXPECT_EQ(IFCreateEffectStructs(project, "Flamer", &count) != nullptr, size >= whole.size() - 3) << size;
        IFReleaseProject(project);
    }
}

TEST_F(FfbProjectTest, LongNamesAndBadKindsAreCut) {
    std::string long_name(300, 'N');
    tProject_effect effects[] = {ProjectEffect(long_name.c_str(), kEffect_kind_sine, 1000),
                                 ProjectEffect("Bad", 200, 1000)};
    // The writer keeps 128 characters; a file of another make may hold more.
    std::string bytes = "ifpr";
    // The header announces two records while only one follows, and one name is expected: the count
    // must not be relied on.
    bytes += std::string("\1\0\0\0\2\0\0\0", 8);
    bytes += long_name + std::string(1, '\0') + std::string(1, '\0') + std::string(kProject_block_size, '\4') +
             std::string(2, '\0');
    WriteDataFile("FFB.IFR", bytes);
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], std::string(128, 'N'));
    ASSERT_EQ(WriteForceFeedbackProject(ProjectPath().c_str(), effects, 2), 1);
    tForce_feedback_project* project = IFLoadProjectFile(ProjectPath().c_str(), 0);
    ASSERT_NE(project, nullptr);
    int count = 0;
    // The writer has cut the name, so the effect is found under its first 128 characters.
    EXPECT_NE(IFCreateEffectStructs(project, std::string(128, 'N').c_str(), &count), nullptr);
    EXPECT_EQ(IFCreateEffectStructs(project, "Bad", &count), nullptr);  // kind 200 is no effect
    IFReleaseProject(project);
}

}  // namespace
