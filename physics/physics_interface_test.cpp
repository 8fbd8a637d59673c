/*
 * Checks how the physics workspace is divided and handed out, and how physics errors become text
 * and end the program. The tests share the workspace globals and the error handler, so each one
 * sets up what it needs and the first and last put a usable state back. PhysicsErrorOf turns a
 * raised error into its number, or -1 when the call returns.
 */
#include "physics/physics_interface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <string>
#include <vector>

#include "physics/physics_test_support.h"
#include "platform/errors.h"
#include "platform/platform_test_support.h"

namespace {

TEST(PhysicsWorkspace, TheGeneralAreaIsWhatFollowsTheSolverAndContactAreas) {
    PRAXSetErrorHandler(ThrowingPhysicsHandler);
    PRAXSetWorkspace(gPhysics_workspace, 300000);
    EXPECT_EQ(gPhysics_solver_area_1, gPhysics_workspace);
    EXPECT_EQ(gPhysics_solver_area_2, gPhysics_workspace + 40000);
    EXPECT_EQ(gPhysics_contact_area, gPhysics_workspace + 80000);
    // Three areas of 40000 bytes come first, so 300000 - 120000 leaves 180000.
    EXPECT_EQ(gPhysics_work_end - gPhysics_work_start, 180000);
    std::vector<uint8_t> small(170000);
    EXPECT_EQ(PhysicsErrorOf([&] { PRAXSetWorkspace(small.data(), 170000); }), -1);
    EXPECT_EQ(gPhysics_work_end - gPhysics_work_start, 50000);
    std::string text;
    EXPECT_EQ(PhysicsErrorOf([&] { PRAXSetWorkspace(small.data(), 169999); }, &text), 12);
    EXPECT_EQ(text, "Physics workspace too small");
    EXPECT_EQ(PhysicsErrorOf([&] { PRAXSetWorkspace(small.data(), 1000); }), 12);
    // Without this the workspace globals would go on pointing into `small`, which is freed when
    // the test ends.
    PRAXSetWorkspace(gPhysics_workspace, 300000);
}

TEST(PhysicsWorkspace, BumpAllocationStopsAtTheAreasEnd) {
    PRAXSetErrorHandler(ThrowingPhysicsHandler);
    PRAXSetWorkspace(gPhysics_workspace, 300000);
    uint8_t* start = (uint8_t*)PeekWorkspaceMemory(100);
    EXPECT_EQ(start, gPhysics_work_start);
    // The result is the address after the block taken; the block's start comes from the peek
    // before it.
    EXPECT_EQ(TakeWorkspaceMemory(100), start + 100);
    EXPECT_EQ(PeekWorkspaceMemory(16), start + 100);
    EXPECT_EQ(PhysicsErrorOf([] { TakeWorkspaceMemory(180000 - 100 + 1); }), 6);
    EXPECT_EQ(PhysicsErrorOf([] { PeekWorkspaceMemory(SIZE_MAX); }), 6);
    // An exact fit succeeds, which also shows that the two failed requests took nothing.
    EXPECT_EQ(PhysicsErrorOf([] { TakeWorkspaceMemory(180000 - 100); }), -1);
    EXPECT_EQ(gPhysics_work_next, gPhysics_work_end);
    ResetWorkspaceMemory();
    EXPECT_EQ(gPhysics_work_next, gPhysics_work_start);
}

TEST(PhysicsErrorsToGame, TextsByNumber) {
    struct {
        int number;
        const char* text;
    } cases[] = {
        {1, "Unknown shape type"},
        {2, "Wire frame shape has no points"},
        {3, "Polyhedron shape has no points"},
        {5, "Unknown hinge type"},
        {7, "7 "},
        {12, "12 "},
        {13, "Too many list changes during a collision pass"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        EXPECT_STREQ(PhysicsErrorText(c.number, buffer, sizeof(buffer)), c.text);
    }
}

TEST(PhysicsErrorsToGame, APhysicsErrorIsFatalError1000AndUp) {
    ResetPlatformForTest();
    PRAXInitialise();
    // Exit code 700 instead of 5 means the installed handler ended the run before PRAXFatalError
    // reached its own exit.
    EXPECT_EQ(ExitCodeOf([] { PRAXFatalError(5, "ignored"); }), 700);
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("Physics Error: Unknown hinge type"), std::string::npos);
    EndPlatformTest();
    ResetPlatformForTest();
    EXPECT_EQ(ExitCodeOf([] { ReportPhysicsError(7, nullptr); }), 700);
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("Physics Error: 7 "), std::string::npos);
    EndPlatformTest();
    PRAXSetErrorHandler(ThrowingPhysicsHandler);
}

}  // namespace
