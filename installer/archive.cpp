// Reading a .TWT archive's directory: a 4-byte total size, a 4-byte entry
// count, 56-byte directory entries (a 4-byte data size and a NUL-terminated
// name), then the data in directory order, each padded to 4 bytes.
#include "installer/archive.h"

#include <cstring>

namespace {

const size_t kDirectory_entry = 56;
const size_t kName_capacity = kDirectory_entry - 4;

uint32_t Word(const std::string& bytes, size_t at) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

bool ReadArchiveDirectory(const std::string& bytes, std::vector<tArchive_entry>* entries, std::string* error) {
    entries->clear();
    if (bytes.size() < 8) {
        *error = "shorter than its header";
        return false;
    }
    uint32_t count = Word(bytes, 4);
    if (count > (bytes.size() - 8) / kDirectory_entry) {
        *error = "its entry count (" + std::to_string(count) + ") runs past the end of the file";
        return false;
    }
    size_t position = 8 + kDirectory_entry * count;
    for (uint32_t k = 0; k < count; k++) {
        size_t at = 8 + kDirectory_entry * k;
        uint32_t size = Word(bytes, at);
        const char* name = bytes.data() + at + 4;
        const void* nul = std::memchr(name, 0, kName_capacity);
        if (nul == nullptr) {
            *error = "entry " + std::to_string(k) + " has a name without its end";
            return false;
        }
        if (size > bytes.size() || position > bytes.size() - size) {
            *error = "entry " + std::to_string(k) + "'s size runs past the end of the file";
            return false;
        }
        entries->push_back({std::string(name, static_cast<const char*>(nul) - name), position, size});
        position += ((size_t)size + 3) / 4 * 4;
    }
    return true;
}
