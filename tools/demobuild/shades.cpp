// Shade tables that need no palette.
#include "tools/demobuild/demobuild.h"

namespace demobuild {

// An identity shade table: ROWS rows of 256 entries, each its own column.
bool ShadeTab(tRecipe_state* state, const std::vector<std::string>& args) {
    double rows;
    if (args.size() != 3 || !Number(args[2], &rows) || rows < 1 || rows > 256) {
        return Fail(state, "shadetab PATH NAME ROWS");
    }
    br_pixelmap* table = BrPixelmapAllocate(BR_PMT_INDEX_8, 256, (br_uint16)rows, nullptr, 0);
    table->identifier = BrResStrDup(table, args[1].c_str());
    for (int r = 0; r < (int)rows; r++) {
        uint8_t* row = static_cast<uint8_t*>(BrPixelmapPixelAddress(table, 0, r));
        for (int c = 0; c < 256; c++) {
            row[c] = (uint8_t)c;
        }
    }
    return SavePixelmap(state, args[0], table);
}

}  // namespace demobuild
