// The bounded little-endian writer of network records, the partner of
// platform/byte_reader.h: a write that does not fit writes nothing and sets
// the fault, which stays, so a caller may write a whole record and check
// the fault once.
#ifndef NETWORK_NET_WIRE_H
#define NETWORK_NET_WIRE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_reader.h"

struct tNet_writer {
    uint8_t* data = nullptr;
    size_t position = 0;
    size_t end = 0;
    bool fault = false;

    tNet_writer(uint8_t* bytes, size_t size) : data(bytes), end(bytes != nullptr ? size : 0) {}
    tNet_writer(uint8_t* bytes, size_t from, size_t to)
        : data(bytes), position(from), end(bytes != nullptr ? to : from) {}

    void U8(uint8_t value) { Put(value, 1); }
    void U16(uint16_t value) { Put(value, 2); }
    void U32(uint32_t value) { Put(value, 4); }
    void S32(int32_t value) { Put((uint32_t)value, 4); }
    void F32(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        Put(bits, 4);
    }
    void U16BE(uint16_t value) {
        U8((uint8_t)(value >> 8));
        U8((uint8_t)value);
    }
    void Bytes(const void* bytes, size_t n) {
        if (Claim(n)) {
            std::memcpy(data + position, bytes, n);
            position += n;
        }
    }
    void Zeros(size_t n) {
        if (Claim(n)) {
            std::memset(data + position, 0, n);
            position += n;
        }
    }
    // A text in a field of n bytes: cut to n - 1 characters, NUL-padded.
    void Text(const char* text, size_t n) {
        if (!Claim(n) || n == 0) return;
        size_t length = strnlen(text, n - 1);
        std::memcpy(data + position, text, length);
        std::memset(data + position + length, 0, n - length);
        position += n;
    }

  private:
    bool Claim(size_t n) {
        if (fault || position > end || end - position < n) {
            fault = true;
            return false;
        }
        return true;
    }
    void Put(uint32_t value, int bytes) {
        if (!Claim((size_t)bytes)) return;
        for (int i = 0; i < bytes; i++) data[position + i] = (uint8_t)(value >> (8 * i));
        position += (size_t)bytes;
    }
};

// A float read as its 32 bits.
inline float ReadF32(tByte_reader* reader) {
    uint32_t bits = reader->U32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// A text field of n bytes, kept terminated in out (capacity n or more).
inline void ReadText(tByte_reader* reader, char* out, size_t n) {
    reader->Copy(out, n);
    if (n > 0) out[n - 1] = '\0';
}

#endif
