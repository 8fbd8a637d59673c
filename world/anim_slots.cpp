// Speed modes, controlled animation slots and texture-bits records.
#include "world/anim_slots.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cars/car.h"
#include "kit/maths.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "world/world_lists.h"

// Turns the period texts of animated materials and actors into tPeriod records and works out their
// value at a given time. ReadSpeedMode gives the mode, ParsePeriodToken fills the record and
// ModeValue evaluates it. Controlled and absolute periods are driven from outside: the slot table
// holds a bare pointer to the record's value, SetControlledAnimValue and
// AdvanceControlledAnimValue write through it, and ModeValue finds the result in the record.
// Whoever moves or frees a block with such records must call MoveSlotsInside or UnbindSlotsInside,
// or the slots keep pointing at the old memory.
const char* const gSpeed_mode_names[kSpeed_mode_count] = {"linear",   "harmonic",   "flash",      "controlled",
                                                          "absolute", "continuous", "texturebits"};
float* gControlled_anim_slots[kControlled_slot_count];

namespace {

const char kTexture_bit_letters[] = "THBVLRF";
const char* const kDelimiters = "\t ,/";

}  // namespace

// The tokens point into line->text, which is cut up with zeros, so they last as long as that line
// and a copied tAnim_line would still point into the first. raw stays whole for comparing
// keywords. A run of delimiters counts as one: "1, 2/3" gives three tokens. Tokens past the
// twelfth are dropped.
bool ReadAnimLine(tFile_handle file, tAnim_line* line) {
    line->count = 0;
    if (GetNextTextLine(file, line->text) == nullptr) {
        line->text[0] = 0;
        line->raw[0] = 0;
        return false;
    }
    std::memcpy(line->raw, line->text, sizeof(line->raw));
    char* p = line->text;
    while (line->count < kAnim_line_tokens) {
        p += std::strspn(p, kDelimiters);
        if (*p == 0) {
            break;
        }
        line->tokens[line->count++] = p;
        p += std::strcspn(p, kDelimiters);
        if (*p != 0) {
            *p++ = 0;
        }
    }
    return true;
}

void ReadAnimList(tFile_handle file, const char* end, const char* next, int error_number, tAnim_record_reader* read_one,
                  void* data) {
    tAnim_line line;
    bool first = true;
    while (ReadAnimLine(file, &line)) {
        // Compares beginnings only, so text after the keyword does no harm. The end line is looked
        // for before next, which lets a list be empty.
        if (std::strncmp(line.raw, end, std::strlen(end)) == 0) {
            return;
        }
        if (!first) {
            if (std::strncmp(line.raw, next, std::strlen(next)) != 0) {
                WorldListFatalWithArguments(file, error_number, {});
            }
            if (!ReadAnimLine(file, &line)) {
                return;
            }
        }
        first = false;
        read_one(file, &line, data);
    }
}

float TextureBitsValue(const tTexture_bits* bits) {
    if (bits == nullptr || bits->car == nullptr) {
        return 0.0f;
    }
    float value = 0.0f;
    for (int j = 0; j < bits->count; j++) {
        // The letter's index picks the light bit, its place in the record the weight: for "HB"
        // with only B's bit (2) set, j is 1 and the value 2.
        if (bits->car->light_flags & (1u << bits->letters[j])) {
            value += (float)(1 << j);
        }
    }
    return value;
}

float ModeValue(int mode, const tPeriod* period, float a, uint32_t t) {
    float p = period->value;
    switch (mode) {
    case kSpeed_linear: {
        if (p == 0.0f) {
            return 0.0f;
        }
        // A triangle wave: with p 1000 and a 2 it is -2 at 0 ms, 0 at 250, 2 at 500 and back to -2
        // at 1000.
        float phase = std::fmod((float)t, p) / p;
        return phase < 0.5f ? a * (4.0f * phase - 1.0f) : a * (3.0f - 4.0f * phase);
    }
    case kSpeed_harmonic: {
        if (p == 0.0f) {
            return 0.0f;
        }
        float phase = std::fmod((float)t, p) / p;
        // 182.04444 is 65536 / 360, so the angle counts 65536 to the turn: a phase of 0.25 gives
        // 16384, whose sine is 1.
        br_angle angle = (br_angle)(int64_t)(phase * 360.0f * 182.04444f);
        return a * std::sin((float)angle * 6.2831855f / 65536.0f);
    }
    // a for the first half of the period, its middle included, then -a. A period of 0 makes fmod
    // give NaN, the comparison fails and the value stays at -a.
    case kSpeed_flash: return p >= 2.0f * std::fmod((float)t, p) ? a : -a;
    case kSpeed_controlled: return p * a;
    case kSpeed_absolute: return p;
    case kSpeed_continuous: return p == 0.0f ? 0.0f : a * (std::fmod((float)t, p) / p);
    case kSpeed_texturebits: return TextureBitsValue(period->bits);
    default: return 0.0f;
    }
}

// The place in the name table is the mode, so the table must keep the order of the kSpeed_ values.
int ReadSpeedMode(tFile_handle file) { return ReadLineKeyword(file, gSpeed_mode_names, kSpeed_mode_count); }

// The value is zeroed even for a negative slot, so an unbound period reads 0 and not leftover
// memory.
void BindControlledSlot(tFile_handle file, int slot, int slot_base, float* value) {
    *value = 0.0f;
    if (slot < 0) {
        return;
    }
    // The range check is on the sum: with a slot_base of 1080, slot 359 lands on 1439, the last
    // one. Binding a slot again replaces its earlier pointer.
    int n = slot + slot_base;
    if (n < 0 || n >= kControlled_slot_count) {
        WorldListFatal(file, 72);
    }
    gControlled_anim_slots[n] = value;
}

// In the slot modes the table keeps the address of p->value, so p must already be in its lasting
// place.
void ParsePeriodToken(tFile_handle file, const char* token, int mode, int slot_base, tPeriod* p) {
    p->bits = nullptr;
    p->value = 0.0f;
    if (mode == kSpeed_controlled || mode == kSpeed_absolute) {
        BindControlledSlot(file, std::atoi(token), slot_base, &p->value);
    } else if (mode == kSpeed_texturebits) {
        size_t n = std::strlen(token);
        // Checked before the copying, since letters has room for just 35.
        if (n > kMax_texture_bits) {
            WorldListFault(file, "More than 35 texture-bit letters");
        }
        tTexture_bits* bits = static_cast<tTexture_bits*>(MemAllocate(sizeof(tTexture_bits), kMem_funk_spec));
        std::memset(bits, 0, sizeof(*bits));
        bits->count = (uint8_t)n;
        bits->car = gCar_being_loaded;
        for (size_t i = 0; i < n; i++) {
            const char* at = std::strchr(kTexture_bit_letters, token[i]);
            if (at == nullptr || token[i] == 0) {
                MemFree(bits);
                WorldListFault(file, "A texture-bit letter is not one of THBVLRF");
            }
            bits->letters[i] = (uint8_t)(at - kTexture_bit_letters);
        }
        p->bits = bits;
    } else {
        float speed = (float)std::atof(token);
        // Cycles per second to ms per cycle: 2 becomes 500. A speed of 0 is kept as period 0,
        // which ModeValue tests for before dividing.
        p->value = speed == 0.0f ? 0.0f : 1000.0f / speed;
    }
}

void ReadPeriodValue(tFile_handle file, int mode, int slot_base, tPeriod* p) {
    tAnim_line line;
    ReadAnimLine(file, &line);
    ParsePeriodToken(file, line.Token(0), mode, slot_base, p);
}

void UnbindSlotsInside(const void* begin, uint32_t size) {
    const char* b = static_cast<const char*>(begin);
    for (float*& slot : gControlled_anim_slots) {
        const char* s = reinterpret_cast<const char*>(slot);
        if (slot != nullptr && s >= b && s < b + size) {
            slot = nullptr;
        }
    }
}

// Only the pointers change: a value 24 bytes into the old block is looked for 24 bytes into the
// new one. Copying the contents is the caller's part.
void MoveSlotsInside(const void* old_block, uint32_t size, void* new_block) {
    const char* b = static_cast<const char*>(old_block);
    for (float*& slot : gControlled_anim_slots) {
        const char* s = reinterpret_cast<const char*>(slot);
        if (slot != nullptr && s >= b && s < b + size) {
            slot = reinterpret_cast<float*>(static_cast<char*>(new_block) + (s - b));
        }
    }
}

void ResetControlledAnimSlots() {
    for (float*& slot : gControlled_anim_slots) {
        slot = nullptr;
    }
}

// slot is the full table index here, with any base already added. An unbound slot is passed over
// quietly.
void SetControlledAnimValue(int slot, float value) {
    if (slot < 0) {
        return;
    }
    if (slot >= kControlled_slot_count) {
        FatalError(73);
    }
    if (gControlled_anim_slots[slot] != nullptr) {
        *gControlled_anim_slots[slot] = value;
    }
}

float AdvanceControlledAnimValue(int slot, float delta) {
    if (slot < 0) {
        return 0.0f;
    }
    if (slot >= kControlled_slot_count) {
        FatalError(73);
    }
    float* target = gControlled_anim_slots[slot];
    // An unbound slot returns the same 0 as a phase that stands at 0.
    if (target == nullptr) {
        return 0.0f;
    }
    *target = std::fmod(*target + delta, 1.0f);
    return *target;
}
