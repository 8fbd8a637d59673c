/*
 * Checks that messages reach the installed handler formatted and cut to length, that installing a
 * handler returns the previous one, and that the default failure ends the process. The first two
 * tests collect messages through DiagCapture.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/diag.h"
#include "kit/kit_test_support.h"

namespace {

TEST(KitDiag, HandlerReceivesFormattedMessages) {
    kit_test::DiagCapture diag;
    BrWarning("value %d of %s", 7, "x");
    BrFailure("failed %u", 3u);
    BrFatal("Oppoproc", 1266, "phase %d", 9);
    ASSERT_EQ(diag.Warnings().size(), 1u);
    EXPECT_EQ(diag.Warnings()[0], "value 7 of x");
    ASSERT_EQ(diag.Failures().size(), 2u);
    EXPECT_EQ(diag.Failures()[0], "failed 3");
    EXPECT_EQ(diag.Failures()[1], "Oppoproc:1266: phase 9");
}

TEST(KitDiag, SetReturnsPreviousAndLongMessagesAreCut) {
    kit_test::DiagCapture diag;
    const br_diaghandler* mine = BrDiagHandlerGet();
    static const br_diaghandler other = {"other", nullptr, nullptr};
    EXPECT_EQ(BrDiagHandlerSet(&other), mine);
    BrWarning("dropped");  // no entry: nothing happens
    // Puts the capturing handler back before the long message, so that message is the only one
    // collected.
    EXPECT_EQ(BrDiagHandlerSet(mine), &other);
    std::string big(2000, 'a');
    BrWarning("%s", big.c_str());
    ASSERT_EQ(diag.Warnings().size(), 1u);
    EXPECT_EQ(diag.Warnings()[0].size(), 511u);
}

// EXPECT_EXIT runs the block in a child process, so neither the exit nor the handler change
// reaches the other tests.
TEST(KitDiagDeathTest, DefaultFailureEndsTheProcess) {
    EXPECT_EXIT(
        {
            BrDiagHandlerSet(nullptr);
            BrFailure("boom");
        },
        ::testing::ExitedWithCode(10), "Failure: boom");
}

}  // namespace
