// Test helper: the game's data directory (gApplication_path) pointed at a
// folder of the test's, and the path found put back when the test ends.
#ifndef PLATFORM_DATA_PATH_TEST_SUPPORT_H
#define PLATFORM_DATA_PATH_TEST_SUPPORT_H

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/shared_records.h"
#include "platform/utility.h"

// The data directory of the demo game folder the build makes.
inline std::string DemoDataPath() { return std::string(RUCKSTORM_BUILD_DIR) + "/game/DATA"; }

// Points gApplication_path at the folders a test names; Restore (or the end
// of the object) puts back the path the first Use found.
class DataPathForTest {
  public:
    DataPathForTest() = default;
    ~DataPathForTest() { Restore(); }
    DataPathForTest(const DataPathForTest&) = delete;
    DataPathForTest& operator=(const DataPathForTest&) = delete;

    // Makes path the data directory (the folder is not made).
    void Use(const std::string& path) {
        if (!in_use_) {
            std::memcpy(saved_, gApplication_path, sizeof(saved_));
            in_use_ = true;
        }
        std::snprintf(gApplication_path, kPath_capacity, "%s", path.c_str());
    }
    // Makes the build's demo data the data directory.
    void UseDemo() { Use(DemoDataPath()); }
    // Puts back the path found; nothing when no Use came since the last.
    void Restore() {
        if (in_use_) {
            std::memcpy(gApplication_path, saved_, sizeof(saved_));
            in_use_ = false;
        }
    }

  private:
    char saved_[kPath_capacity] = "";
    bool in_use_ = false;
};

#endif
