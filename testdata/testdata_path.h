// Test helper: the path of a fixture file under testdata/.
#ifndef TESTDATA_TESTDATA_PATH_H
#define TESTDATA_TESTDATA_PATH_H

#include <sys/stat.h>

#include <stdexcept>
#include <string>

// The path of testdata/relative. A missing fixture throws an error naming
// the file, so the test fails with that message at once and never goes on
// to use what could not be loaded.
inline std::string TestdataPath(const std::string& relative) {
    std::string path = std::string(RUCKSTORM_TESTDATA_DIR) + "/" + relative;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        throw std::runtime_error("missing fixture file " + path);
    }
    return path;
}

#endif
