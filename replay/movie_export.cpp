// The movie export's settings; the export itself is not available.
#include <cstdio>

#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/race_options.h"
#include "replay/replay.h"

namespace {

int gMovie_export_available = 0;

void DefaultPath(char* setting, const char* name) {
    if (setting[0] == 0) {
        JoinPath(setting, gApplication_path, name);
    }
}

void DefaultText(char* setting, const char* text) {
    if (setting[0] == 0) {
        std::snprintf(setting, kOption_string_capacity, "%s", text);
    }
}

}  // namespace

static_assert(int{kOption_string_capacity} == int{kPath_capacity}, "a movie path is a path");

void InitMovieExport() {
    gMovie_export_available = 0;
    gMovie_path_stub[0] = 0;
    gMovie_temp_path[0] = 0;
    gMovie_banner_text[0] = 0;
}

void SetMovieExportDefaults() {
    DefaultPath(gMovie_path_stub, "MOVIE");
    DefaultPath(gMovie_temp_path, "QTTMP");
    if (gMovie_banner_text[0] == 0) {
        gMovie_banner_on = 1;
        DefaultText(gMovie_banner_text, "ARBANNER.PIX");
    }
    DefaultText(gMovie_compressor, "animation");
    DefaultText(gMovie_quality, "normal");
}
