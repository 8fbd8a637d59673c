// The one reader of the crush's received network contents and crush-state
// records: every field is read through it, bounds-checked, so a short
// contents reads zeros and sets a fault that the receiver checks once
// before it acts.
#ifndef CARS_CRUSH_CRUSH_NET_READER_H
#define CARS_CRUSH_CRUSH_NET_READER_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kit/maths.h"
#include "platform/byte_reader.h"
#include "platform/vectors.h"

namespace crush {

struct tCrush_reader {
    tByte_reader bytes;

    tCrush_reader(const uint8_t* data, size_t size) : bytes(data, size) {}

    bool Fault() const { return bytes.fault; }
    size_t Left() const { return bytes.Left(); }
    // Moves to a field's offset from the start (a fault past the end).
    void At(size_t offset) {
        if (offset > bytes.end) {
            bytes.fault = true;
        } else if (!bytes.fault) {
            bytes.position = offset;
        }
    }
    uint8_t U8() { return bytes.U8(); }
    uint16_t U16() { return bytes.U16(); }
    uint32_t U32() { return bytes.U32(); }
    int32_t S32() { return bytes.S32(); }
    // A float that must be finite: anything else is a fault.
    float Finite() {
        uint32_t raw = bytes.U32();
        float value;
        std::memcpy(&value, &raw, sizeof(value));
        if (!std::isfinite(value)) {
            bytes.fault = true;
            return 0.0f;
        }
        return value;
    }
    float Packed(float min, float max) { return UnpackFloatInRange(bytes.U16(), min, max); }
    br_vector3 PackedVector(float min, float max) {
        uint16_t packed[3];
        for (uint16_t& p : packed) {
            p = bytes.U16();
        }
        br_vector3 v;
        UnpackVectorInRange(&v, packed, min, max);
        return v;
    }
};

// The little-endian writer the crush's messages and records are built with.
struct tCrush_writer {
    uint8_t* data;
    size_t size;
    size_t position = 0;

    tCrush_writer(uint8_t* out, size_t capacity) : data(out), size(capacity) {}
    void At(size_t offset) { position = offset; }
    void Byte(uint32_t value) { Put(value, 1); }
    void U16(uint32_t value) { Put(value, 2); }
    void U32(uint32_t value) { Put(value, 4); }
    void Float(float value) {
        uint32_t raw;
        std::memcpy(&raw, &value, sizeof(raw));
        Put(raw, 4);
    }
    void Packed(float value, float min, float max) { U16(PackFloatInRange(value, min, max)); }
    void PackedVector(const br_vector3& v, float min, float max) {
        uint16_t packed[3];
        PackVectorInRange(packed, &v, min, max);
        for (uint16_t p : packed) {
            U16(p);
        }
    }

  private:
    void Put(uint32_t value, int n) {
        for (int i = 0; i < n && position < size; i++) {
            data[position++] = (uint8_t)(value >> (8 * i));
        }
    }
};

}  // namespace crush

#endif
