// The binary move file writer.
#include "ai/skeleton_move_writer.h"

#include <cstring>

namespace {

// Builds a move file in memory, appending every number lowest byte first whatever the machine's
// own order. WriteBonerMoveBytes puts out the counts, the bone fields and then each matrix, which
// GameToSourceMatrix has first turned into source axes.
void PutS32(std::vector<uint8_t>* out, int32_t value) {
    uint32_t u = (uint32_t)value;
    for (int i = 0; i < 4; i++) {
        out->push_back((uint8_t)(u >> (8 * i)));
    }
}

void PutFloat(std::vector<uint8_t>* out, float value) {
    int32_t bits;
    // Copies the bits unchanged, where a cast would convert the value.
    std::memcpy(&bits, &value, sizeof(bits));
    PutS32(out, bits);
}

}  // namespace

void GameToSourceMatrix(float out[12], const br_matrix34* game) {
    // Loading turns source rows (x, y, z) into (x, z, -y) and takes rows
    // 0, 2, -1 and 3: undone row by row.
    const float sign[4] = {1.0f, -1.0f, 1.0f, 1.0f};
    const int from[4] = {0, 2, 1, 3};
    for (int r = 0; r < 4; r++) {
        const br_scalar* g = game->m[from[r]];
        float a = sign[r] * g[0], b = sign[r] * g[1], c = sign[r] * g[2];
        out[3 * r] = a;
        // The loader's (x, z, -y) turns (a, -c, b) back into (a, b, c).
        out[3 * r + 1] = -c;
        out[3 * r + 2] = b;
    }
}

std::vector<uint8_t> WriteBonerMoveBytes(const tBoner_move_source& source) {
    size_t bones = source.bones.size();
    // The zero test comes first because the remainder would otherwise divide by zero.
    if (bones == 0 || source.frames.size() % bones != 0) {
        return {};
    }
    std::vector<uint8_t> out;
    PutS32(&out, (int32_t)bones);
    PutS32(&out, (int32_t)(source.frames.size() / bones));
    for (const std::string& name : source.bones) {
        // 32 characters leave one byte of the field for the closing zero.
        if (name.size() > 32) {
            return {};
        }
        char field[33] = {};
        std::memcpy(field, name.c_str(), name.size());
        out.insert(out.end(), field, field + sizeof(field));
        PutS32(&out, 0);
    }
    for (const br_matrix34& m : source.frames) {
        float rows[12];
        GameToSourceMatrix(rows, &m);
        for (float value : rows) {
            PutFloat(&out, value);
        }
    }
    return out;
}
