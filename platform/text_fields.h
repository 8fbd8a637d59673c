// Copying texts into fixed fields of records.
#ifndef PLATFORM_TEXT_FIELDS_H
#define PLATFORM_TEXT_FIELDS_H

#include <cstddef>
#include <cstring>

// Copies text into dest (capacity bytes), cut to capacity - 1 characters
// and terminated; the rest of dest is cleared. Returns 1 when it was cut.
inline int CopyTextField(char* dest, size_t capacity, const char* text) {
    if (capacity == 0) {
        return text[0] != 0;
    }
    size_t length = strnlen(text, capacity);
    int cut = length == capacity;
    if (cut) {
        length = capacity - 1;
    }
    std::memcpy(dest, text, length);
    std::memset(dest + length, 0, capacity - length);
    return cut;
}

#endif
