// Shared set-up of the joystick tests: the null host's devices, a data
// folder of the test's own and the force-feedback record.
#ifndef PLATFORM_JOYSTICK_TEST_SUPPORT_H
#define PLATFORM_JOYSTICK_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/host_joystick.h"
#include "host/test_folder.h"
#include "platform/data_path_test_support.h"
#include "platform/ffb_project.h"
#include "platform/joystick_config.h"
#include "platform/joysticks.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

class JoystickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        HostJoystickNullReset();
        JoystickResetForTests();
        data_path_.Use(folder_.path());
    }
    void TearDown() override {
        JoystickResetForTests();
        HostJoystickNullReset();
        data_path_.Restore();
        EndPlatformTest();
    }

    std::string DataFile(const char* name) const { return folder_.Path(name); }
    void WriteDataFile(const char* name, const std::string& text) const { folder_.Write(name, text); }
    std::string ReadDataFile(const char* name) const { return ReadWholeFile(folder_.Path(name)); }
    // A text file as read in text mode (line ends written as CR LF).
    std::string ReadDataText(const char* name) const {
        std::string text = ReadDataFile(name);
        std::string plain;
        for (size_t i = 0; i < text.size(); i++) {
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain.push_back(text[i]);
        }
        return plain;
    }

    // FFB.IFR with the given effects.
    void WriteProject(const std::vector<tProject_effect>& effects) const {
        ASSERT_EQ(
            WriteForceFeedbackProject(DataFile("FFB.IFR").c_str(), effects.data(), static_cast<int>(effects.size())),
            1);
    }

    static tProject_effect ProjectEffect(const char* name, int kind, uint32_t duration_us) {
        tProject_effect effect = {name,  "", kind, kEffect_axis_x, duration_us,
                                  10000, -1, 0,    9000,           {6000, 0, 0, 0, 0, 0}};
        return effect;
    }

    // The force-feedback records of one kind of call.
    static std::vector<tHost_ff_record> Records(tHost_ff_call call) {
        std::vector<tHost_ff_record> found;
        tHost_ff_record record;
        for (int i = 0; HostForceFeedbackNullRecord(i, &record); i++) {
            if (record.call == call) found.push_back(record);
        }
        return found;
    }

    TempFolder folder_{"ruckstorm_joystick"};
    DataPathForTest data_path_;
};

#endif
