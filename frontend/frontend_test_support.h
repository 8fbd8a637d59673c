// Shared by the front-end tests: a data folder holding the demo menus and
// fonts, a 640 x 480 back screen with its renderer, a small race list, and a
// record of every menu frame FRONTEND_RunMenus presents.
#ifndef FRONTEND_FRONTEND_TEST_SUPPORT_H
#define FRONTEND_FRONTEND_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "frontend/interface_screen.h"
#include "host/host.h"
#include "host/test_folder.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "platform/data_files.h"
#include "platform/data_path_test_support.h"
#include "platform/draw_2d.h"
#include "platform/game_filesystem.h"
#include "platform/interface_strings.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/packed_file.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/poly_fonts.h"
#include "platform/shared_records.h"
#include "platform/timers.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "race/race_info.h"

// One presented menu frame.
struct tMenu_frame {
    std::string menu;
    int selected;
    int selected_opacity;  // the selected button's opacity, -1 when none
    // Whole-number opacities of the backdrop models, read from the material tokens in the same way
    // as the button's.
    int model_opacity[kFrontend_model_list_count];
    // The transition's countdown at this frame; 0 means no transition was running.
    int transition;
    uint32_t time;
    uint64_t hash;  // of the presented pixels
};

// Thrown by the frame record when a run goes on too long.
struct tRun_too_long {};

// Fixture that swaps the game's globals for small known ones in SetUp and puts the saved ones back
// in TearDown. A test either calls the engine directly, as the credits tests do, or drives whole
// menu runs with Run and then looks through the recorded frames.
class FrontendTest : public ::testing::Test {
  protected:
    // Runs once per suite, so its tests share one copied folder. A test that rewrites a file there
    // must put it back, or later tests in the suite read the changed one.
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        gData_folder = new TempFolder("rs_frontend");
        std::string demo = DemoDataPath();
        std::string data = gData_folder->path() + "/DATA";
        fs::create_directories(data + "/64X48X8");
        fs::copy(demo + "/INTRFACE", data + "/INTRFACE", fs::copy_options::recursive);
        fs::copy(demo + "/64X48X8/FONTS", data + "/64X48X8/FONTS", fs::copy_options::recursive);
        fs::copy_file(demo + "/FontCol.TXT", data + "/FontCol.TXT");
    }
    static void TearDownTestSuite() {
        delete gData_folder;
        gData_folder = nullptr;
    }

    void SetUp() override {
        ResetPlatformForTest();
        BrRegistriesClear();
        PackedFile_Init();
        data_path_.Use(gData_folder->Path("DATA"));
        gAllow_open_to_fail = 1;
        gFull_install = 1;
        gBack_screen_type = BR_PMT_RGB_565;
        gPacked_data_mode = 0;
        // Kit files through the game's opening, so archives are seen.
        previous_filesystem_ = BrFilesystemGet();
        // Must come after the previous filesystem has been fetched, since TearDown reinstalls that
        // one.
        InstallGameFilesystem();
        // A key a run ended on stays down in the host unless let go here.
        HoldOnlyKeys({"ESCAPE", "RETURN", "UP", "DOWN", "LEFT", "RIGHT", "BACKSPACE", "A", "B"}, {});
        // The pointer back at the corner, no click pending, the window as
        // the tests found it.
        saved_app_state_ = gApp_state;
        HostLoadInputScript("mouse 0 0");
        PDServiceMessages();
        int ignored_x = 0;
        int ignored_y = 0;
        // Called for its side effect: reading a pending double click takes it, so it can't choose
        // an item in this test. The coordinates are thrown away.
        PDTakeDoubleClick(&ignored_x, &ignored_y);
        GetMousePosition(&ignored_x, &ignored_y);
        PDInitTimers();
        PDInitKeyboard();
        ResetKeyboardForTests();
        ResetMousePointerForTests();
        HostSleep(1000);
        // The renderer is given work_ as its memory, so the buffer is a member that lasts until
        // BrRendererEnd in TearDown.
        ASSERT_EQ(BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, work_, sizeof work_), (br_error)BRE_OK);
        gBack_screen = BrPixelmapAllocate(BR_PMT_RGB_565, 640, 480, nullptr, 0);
        // Matched to the back screen, so the depth buffer takes its 640 x 480 size from there.
        gDepth_buffer = BrPixelmapMatch(gBack_screen, BR_PMMATCH_DEPTH_16);
        // Zeroed first, so every race field apart from the name starts at 0.
        std::memset(races_, 0, sizeof races_);
        const char* names[] = {"Alpha Run", "Bravo Loop", "Charlie Dash", "Delta Ring", "Echo Bend", "Foxtrot Hill"};
        for (int i = 0; i < 6; i++) {
            std::snprintf(races_[i].name, sizeof races_[i].name, "%s", names[i]);
        }
        saved_races_ = gRaces;
        saved_race_count_ = gRace_count;
        // The global now points into this fixture object, so TearDown must restore it before the
        // object goes. The count has to agree with the array's six records.
        gRaces = races_;
        gRace_count = 6;
        // Four drivers; the player owns the first.
        std::memset(opponents_, 0, sizeof opponents_);
        const char* cars[] = {"ZIPPER.TXT", "GRINDER.TXT", "TUMBLER.TXT", "BRUISER.TXT"};
        for (int i = 0; i < 4; i++) {
            std::snprintf(opponents_[i].name, sizeof opponents_[i].name, "Driver %d", i);
            std::snprintf(opponents_[i].short_name, sizeof opponents_[i].short_name, "D%d", i);
            std::snprintf(opponents_[i].car_name, sizeof opponents_[i].car_name, "Car %d", i);
            std::snprintf(opponents_[i].car_file_name, sizeof opponents_[i].car_file_name, "%s", cars[i]);
            for (int line = 0; line < kOpponent_text_line_count; line++) {
                std::snprintf(opponents_[i].text_lines[line], sizeof opponents_[i].text_lines[line], "Line %d.%d", i,
                              line);
            }
            // Gives 1000, 2000, 3000 and 4000, so each driver can be told apart by value.
            opponents_[i].second_value = 1000 * (i + 1);
            opponents_[i].network_availability = 3;
        }
        saved_opponents_ = gOpponents;
        saved_opponent_count_ = gNumber_of_opponents;
        gOpponents = opponents_;
        gNumber_of_opponents = 4;
        // Copied whole, unlike the races and opponents: the progress record is changed in place,
        // so saving a pointer would not keep its old contents.
        saved_progress_ = gProgress;
        std::memset(&gProgress, 0, sizeof gProgress);
        gProgress.cars_owned_count = 1;
        gProgress.cars_owned[0] = 0;
        gProgress.chosen_car = 0;
        saved_credits_ = gCredits;
        gCredits = 0;
        gCurrent_race = 0;
        gGame_in_progress = 0;
        gAll_cars_open = 0;
        std::snprintf(gPlayer_name, sizeof gPlayer_name, "%s", "DRIVER");
        frames_.clear();
        // Set before the observer is installed, because Record follows this pointer without
        // testing it.
        gRecording = this;
        gFrontend_frame_observer = Record;
        ResetInterfaceScreenForTests();
        FRONTEND_DisposeForTests();
    }
    void TearDown() override {
        // Taken out first, the reverse of SetUp, so no frame can reach Record once gRecording is
        // null.
        gFrontend_frame_observer = nullptr;
        gRecording = nullptr;
        // The engine's buttons, models and materials are released while the renderer and the
        // registries still exist; both are shut down further below.
        FRONTEND_DisposeForTests();
        ResetPolyFontsForTests();
        DisposeInterfaceStrings();
        ResetInterfaceScreenForTests();
        gRaces = saved_races_;
        gRace_count = saved_race_count_;
        gOpponents = saved_opponents_;
        gNumber_of_opponents = saved_opponent_count_;
        gProgress = saved_progress_;
        gCredits = saved_credits_;
        gGame_in_progress = 0;
        gAll_cars_open = 0;
        BrPixelmapFree(gDepth_buffer);
        BrPixelmapFree(gBack_screen);
        gDepth_buffer = gBack_screen = nullptr;
        BrRendererEnd();
        BrRegistriesClear();
        PackedFile_Init();
        data_path_.Restore();
        gBack_screen_type = 0;
        gApp_state = saved_app_state_;
        BrFilesystemSet(previous_filesystem_);
        EndPlatformTest();
    }

    // Runs the menus from an entry kind with a script of timed input.
    int Run(int kind, const std::string& script, size_t frame_limit = 1500) {
        // The limit counts all frames since SetUp, not only this run's: frames_ is not emptied
        // here. After a run of 1000 frames, a second run with the default 1500 has 500 left.
        frame_limit_ = frame_limit;
        EXPECT_TRUE(HostLoadInputScript(script.c_str()));
        try {
            return FRONTEND_RunMenus(kind);
        } catch (const tRun_too_long&) {
            // frames_ can't be empty here, as Record stores the frame before it throws.
            ADD_FAILURE() << "the menus ran on past " << frame_limit << " frames in " << frames_.back().menu;
        } catch (const tHost_exit_record& exit) {
            ADD_FAILURE() << "the menus ended the program with " << exit.code << ": " << HostLastMessageBoxText();
        }
        // Reached only after a caught exception; -1 differs from both the true and false results
        // of FRONTEND_RunMenus.
        return -1;
    }
    // The frames presented in a menu, in order.
    std::vector<tMenu_frame> FramesOf(const std::string& menu) const {
        std::vector<tMenu_frame> out;
        for (const tMenu_frame& f : frames_) {
            if (f.menu == menu) {
                out.push_back(f);
            }
        }
        return out;
    }

    // Static because the observer is a plain function pointer without arguments; the running test
    // is found through gRecording.
    static void Record() {
        FrontendTest* t = gRecording;
        tMenu_frame f;
        f.menu = gFrontend.menu->name;
        f.selected = gFrontend.selected;
        int s = gFrontend.selected;
        // The token holds a 16.16 fixed-point opacity, so the shift drops the fraction: 128 is
        // stored as 0x800000 and comes back as 128. A selection outside the created buttons gives
        // -1 instead of reading past them.
        f.selected_opacity =
            s >= 0 && s < gFrontend.button_count ? static_cast<int>(gFrontend.buttons[s].prims[1].v >> 16) : -1;
        for (int k = 0; k < kFrontend_model_list_count; k++) {
            f.model_opacity[k] = static_cast<int>(gFrontend.backdrop_prims[k][1].v >> 16);
        }
        f.transition = gFrontend.transition.countdown;
        f.time = PDGetMilliseconds();
        f.hash = 1469598103934665603ull;
        for (int y = 0; y < gBack_screen->height; y++) {
            // Asked for row by row, so nothing is assumed about padding between rows. The cast
            // relies on the 16-bit 565 format chosen in SetUp.
            const uint16_t* row = static_cast<const uint16_t*>(BrPixelmapPixelAddress(gBack_screen, 0, y));
            for (int x = 0; x < gBack_screen->width; x++) {
                // Xor then multiply makes the result depend on pixel order as well as values; the
                // unsigned product simply wraps at 64 bits.
                f.hash = (f.hash ^ row[x]) * 1099511628211ull;
            }
        }
        t->frames_.push_back(f);
        // With a limit of 1500 the 1501st frame throws. The exception unwinds through
        // FRONTEND_RunMenus to the handler in Run, which ends a script that never leaves the
        // menus.
        if (t->frames_.size() > t->frame_limit_) {
            throw tRun_too_long();
        }
    }

    static TempFolder* gData_folder;
    static FrontendTest* gRecording;
    unsigned char work_[300000];
    tRace_record races_[6];
    tRace_record* saved_races_ = nullptr;
    tOpponent opponents_[4];
    tOpponent* saved_opponents_ = nullptr;
    int saved_opponent_count_ = 0;
    tGame_progress saved_progress_;
    int saved_credits_ = 0;
    int saved_race_count_ = 0;
    std::vector<tMenu_frame> frames_;
    size_t frame_limit_ = 1500;
    br_filesystem* previous_filesystem_ = nullptr;
    int saved_app_state_ = 0;
    DataPathForTest data_path_;
};

// Inline lets this header be included by several test sources without defining the member twice.
inline TempFolder* FrontendTest::gData_folder = nullptr;
inline FrontendTest* FrontendTest::gRecording = nullptr;

#endif
