// A bounded reader of binary records: values read from the bytes
// [position, end) of a block, little-endian unless named big-endian. A read that does not fit reads zero
// (null for bytes in place) and sets the fault, which stays: every later
// read reads zero too, so a caller may read a whole record and check the
// fault once.
#ifndef PLATFORM_BYTE_READER_H
#define PLATFORM_BYTE_READER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct tByte_reader {
    const uint8_t* data = nullptr;
    size_t position = 0;
    size_t end = 0;
    bool fault = false;

    tByte_reader() = default;
    // The size bytes at data.
    tByte_reader(const uint8_t* bytes, size_t size) : data(bytes), end(bytes != nullptr ? size : 0) {}
    // The bytes [from, to) of data.
    tByte_reader(const uint8_t* bytes, size_t from, size_t to)
        : data(bytes), position(from), end(bytes != nullptr ? to : from) {}

    // The bytes still to read (0 after a fault).
    size_t Left() const { return fault || position > end ? 0 : end - position; }
    bool Has(size_t n) const { return Left() >= n; }

    uint8_t U8() { return (uint8_t)Take(1); }
    uint16_t U16() { return (uint16_t)Take(2); }
    uint32_t U32() { return Take(4); }
    int32_t S32() { return (int32_t)Take(4); }
    uint16_t U16BE() { return (uint16_t)TakeBigEndian(2); }
    uint32_t U32BE() { return TakeBigEndian(4); }

    // The next byte without moving past it; 0 at the end (no fault).
    uint8_t Peek() const { return Has(1) ? data[position] : 0; }

    // n bytes in place, or null when fewer are left.
    const uint8_t* Bytes(size_t n) {
        if (!Claim(n)) return nullptr;
        const uint8_t* p = data + position;
        position += n;
        return p;
    }
    // n bytes copied out; zeros when fewer are left.
    void Copy(void* out, size_t n) {
        const uint8_t* p = Bytes(n);
        if (p != nullptr) {
            std::memcpy(out, p, n);
        } else {
            std::memset(out, 0, n);
        }
    }
    void Skip(size_t n) { Bytes(n); }

    // A zero-terminated text, its first limit characters kept; false (and
    // the fault) when the bytes end before its terminator.
    bool TerminatedText(std::string* text, size_t limit) {
        text->clear();
        while (Has(1)) {
            char c = (char)data[position++];
            if (c == 0) return true;
            if (text->size() < limit) text->push_back(c);
        }
        fault = true;
        return false;
    }

  private:
    bool Claim(size_t n) {
        if (!Has(n)) {
            fault = true;
            return false;
        }
        return true;
    }
    uint32_t Take(int bytes) {
        if (!Claim((size_t)bytes)) return 0;
        uint32_t value = 0;
        for (int i = 0; i < bytes; i++) {
            value |= (uint32_t)data[position + i] << (8 * i);
        }
        position += (size_t)bytes;
        return value;
    }
    uint32_t TakeBigEndian(int bytes) {
        if (!Claim((size_t)bytes)) return 0;
        uint32_t value = 0;
        for (int i = 0; i < bytes; i++) {
            value = value << 8 | data[position + i];
        }
        position += (size_t)bytes;
        return value;
    }
};

#endif
