// The kit's diagnostics and device hooks as the game installs them.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/kit.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"

namespace {

// The diagnostic log written to a temporary file for the life of the object.
class CapturedLog {
  public:
    CapturedLog() {
        // mkstemp needs a writable array, since it replaces the X's with the name it chose.
        char pattern[] = "/tmp/ruckstorm_kit_log_XXXXXX";
        int fd = mkstemp(pattern);
        if (fd >= 0) {
            close(fd);
            path_ = pattern;
        }
        // The log is closed before the variable changes, so that one already open elsewhere
        // doesn't go on receiving the text.
        CloseDiagnostics();
        setenv("RUCKSTORM_LOG", path_.c_str(), 1);
    }
    ~CapturedLog() {
        CloseDiagnostics();
        unsetenv("RUCKSTORM_LOG");
        std::remove(path_.c_str());
    }
    std::string Text() {
        // Closing first makes sure that everything logged so far is in the file when it is read.
        CloseDiagnostics();
        std::string text;
        if (FILE* file = std::fopen(path_.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
                text.append(buffer, n);
            }
            std::fclose(file);
        }
        return text;
    }

  private:
    std::string path_;
};

// The line of 79 stars that frames a failure in the log.
const std::string kRule(79, '*');

class KitHooksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        // Must come before the install, which replaces the handler that TearDown puts back.
        previous_handler_ = BrDiagHandlerGet();
        PDInstallBRenderDiagHandler();
    }
    void TearDown() override {
        BrDiagHandlerSet(previous_handler_);
        // BrDevFind with null gives some remaining device, so the loop runs until the list is
        // empty and the next test counts from 0.
        while (br_device* device = BrDevFind(nullptr)) {
            BrDevRemove(device);
        }
        gBRender_running = 0;
        EndPlatformTest();
    }
    const br_diaghandler* previous_handler_ = nullptr;
};

TEST_F(KitHooksTest, TheHandlerIsInstalled) {
    ASSERT_EQ(BrDiagHandlerGet(), &gGame_diag_handler);
    EXPECT_STREQ(gGame_diag_handler.identifier, "LlantisilioBlahBlahBlahOgOgOch");
}

TEST_F(KitHooksTest, AWarningIsLoggedAndTheGameGoesOn) {
    CapturedLog log;
    // -1 means that the code returned without ending the program.
    EXPECT_EQ(ExitCodeOf([] { BrWarning("model \"%s\" has %d stray faces", "cube", 3); }), -1);
    EXPECT_EQ(gShutdown_entered, 0);
    EXPECT_EQ(gFatal_error_pending, 0);
    EXPECT_EQ(log.Text(), "BRender WARNING: 'model \"cube\" has 3 stray faces'\n");
}

TEST_F(KitHooksTest, AFailureEndsWith700AndTheKitsMessage) {
    CapturedLog log;
    EXPECT_EQ(ExitCodeOf([] { BrFailure("Unable to do %s", "that"); }), kExit_fatal_error);
    EXPECT_EQ(gExit_code, kExit_fatal_error);
    EXPECT_EQ(HostLastMessageBoxText(),
              std::string(kFatal_error_caption) + ": BRender error detected:\nUnable to do that\n");
    std::string text = log.Text();
    std::string framed = kRule + "\nBRender FAILURE: 'Unable to do that'\n" + kRule + "\n";
    // Only the beginning is compared, as more may be logged on the way out.
    EXPECT_EQ(text.substr(0, framed.size()), framed) << text;
}

TEST_F(KitHooksTest, AFailureWithoutAMessageSaysSo) {
    // A null message is replaced by a fixed text instead of being read as a string.
    EXPECT_EQ(ExitCodeOf([] { PDBRenderFailure(nullptr); }), kExit_fatal_error);
    EXPECT_EQ(HostLastMessageBoxText(), std::string(kFatal_error_caption) + ": BRender error detected:\nNULL str2\n");
}

// The heading takes 24 characters and the message 700, more than the buffer holds. The text is cut
// to one less than its size, which leaves room for the ending zero.
TEST_F(KitHooksTest, ALongFailureIsCutToTheFatalTextsSize) {
    std::string message(700, 'm');
    EXPECT_EQ(ExitCodeOf([&] { PDBRenderFailure(message.c_str()); }), kExit_fatal_error);
    EXPECT_EQ(std::string(gFatal_error_text).size(), static_cast<size_t>(kFatal_error_text_size - 1));
    EXPECT_EQ(std::string(gFatal_error_text).substr(0, 24), "BRender error detected:\n");
}

// A device for the device hooks: counts its ends.
int gEnded = 0;
// The third member is called when the device is removed. The lambda captures nothing, so it
// converts to a plain function pointer, and it counts in a global.
br_device gDevice_a = {"first", nullptr, [](br_device*) { gEnded++; }, nullptr};
br_device gDevice_b = {"second", nullptr, [](br_device*) { gEnded++; }, nullptr};
// Both begin functions hand out a static device, so removing one must not free its memory.
br_device* BeginA(const char*) { return &gDevice_a; }
br_device* BeginB(const char*) { return &gDevice_b; }

// gBRender_running decides whether anything happens. At 0 the call gives 0x1006 and leaves both
// devices in place; at 1 it removes them, clears the flag and gives 0, so a further call is
// refused again.
TEST_F(KitHooksTest, ShuttingTheKitsDevicesDownRemovesEveryOne) {
    gEnded = 0;
    ASSERT_EQ(BrDevAdd(nullptr, BeginA, nullptr), BRE_OK);
    ASSERT_EQ(BrDevAdd(nullptr, BeginB, nullptr), BRE_OK);
    gBRender_running = 0;
    EXPECT_EQ(ShutdownBRenderDevices(), 0x1006);
    EXPECT_EQ(BrDevCount(nullptr), 2u);
    gBRender_running = 1;
    EXPECT_EQ(ShutdownBRenderDevices(), 0);
    EXPECT_EQ(gBRender_running, 0);
    EXPECT_EQ(BrDevCount(nullptr), 0u);
    EXPECT_EQ(gEnded, 2);
    EXPECT_EQ(ShutdownBRenderDevices(), 0x1006);
}

TEST_F(KitHooksTest, TheFatalExitRemovesTheKitsDevices) {
    gEnded = 0;
    ASSERT_EQ(BrDevAdd(nullptr, BeginA, nullptr), BRE_OK);
    // Without this the shutdown would refuse with 0x1006 and the device would stay.
    gBRender_running = 1;
    EXPECT_EQ(ExitCodeOf([] { BrFailure("gone"); }), kExit_fatal_error);
    // ExitCodeOf catches the exit and returns here, so the state the fatal exit left behind can be
    // checked.
    EXPECT_EQ(BrDevCount(nullptr), 0u);
    EXPECT_EQ(gEnded, 1);
    EXPECT_EQ(gBRender_running, 0);
}

}  // namespace
