// What the animated materials (funks) and animated actors (grooves) share:
// the speed modes and their values, the controlled animation slots and the
// texture-bits records.
#ifndef WORLD_ANIM_SLOTS_H
#define WORLD_ANIM_SLOTS_H

#include <cstdint>

#include "platform/packed_file.h"

struct tCar_spec;

enum {
    kSpeed_linear = 0,
    kSpeed_harmonic = 1,
    kSpeed_flash = 2,
    kSpeed_controlled = 3,
    kSpeed_absolute = 4,
    kSpeed_continuous = 5,
    kSpeed_texturebits = 6,
    kSpeed_mode_count = 7
};
extern const char* const gSpeed_mode_names[kSpeed_mode_count];

enum {
    kControlled_slot_count = 1440,
    kTrack_slot_base = 1080,
    kSlots_per_car = 36,
    kMax_texture_bits = 35,
};

// Each slot points at the value it drives (null: unbound).
extern float* gControlled_anim_slots[kControlled_slot_count];

// A value made of a car's light bits: the letters' indices in "THBVLRF".
struct tTexture_bits {
    uint8_t count;
    uint8_t letters[kMax_texture_bits];
    tCar_spec* car;  // null for the track's
};

// A period value: the period in ms, a slot's phase or a texture-bits record.
struct tPeriod {
    float value;
    tTexture_bits* bits;  // kSpeed_texturebits only
};

// Mode value at game clock t (ms): the motion of amplitude a with period p.
float ModeValue(int mode, const tPeriod* p, float a, uint32_t t);
// The texture-bits value: the sum of 2^j over the letters j whose bit is
// set in the car's light bits; 0 without a car.
float TextureBitsValue(const tTexture_bits* bits);

// Reads a speed mode keyword (-1 for another word).
int ReadSpeedMode(tFile_handle file);
// Reads one period value line for mode: a slot number (controlled and
// absolute: the slot is bound to p->value, which starts at 0), letters
// (texturebits) or a speed in cycles per second (the period 1000 / s ms,
// 0 for 0). Out-of-range slots and bad letters are fatal.
void ReadPeriodValue(tFile_handle file, int mode, int slot_base, tPeriod* p);
// The same for one token of a line (the throb and shear periods).
void ParsePeriodToken(tFile_handle file, const char* token, int mode, int slot_base, tPeriod* p);
// Binds slot (slot_base added; negative: nothing) to value.
void BindControlledSlot(tFile_handle file, int slot, int slot_base, float* value);

// Forgets every slot pointing into [begin, begin + size).
void UnbindSlotsInside(const void* begin, uint32_t size);
// Moves every slot pointing into the old block to the same place of the new.
void MoveSlotsInside(const void* old_block, uint32_t size, void* new_block);
void ResetControlledAnimSlots();

// A slot below 0 is ignored, 1440 or above fatal; a slot without a value too.
void SetControlledAnimValue(int slot, float value);
// The slot's value advanced by delta, kept in 0..1, and returned.
float AdvanceControlledAnimValue(int slot, float delta);

// One data line split on tab, space, comma and slash.
enum { kAnim_line_tokens = 12 };
struct tAnim_line {
    char text[256];
    char raw[256];  // the line as read
    char* tokens[kAnim_line_tokens];
    int count;
    const char* Token(int i) const { return i < count ? tokens[i] : ""; }
};
// False at the end of the file.
bool ReadAnimLine(tFile_handle file, tAnim_line* line);
// Reads a list up to its end line (or the file's end): the first record
// follows at once, the others each after a line beginning with next (any
// other line is fatal error_number). read_one gets each record's first line.
typedef void tAnim_record_reader(tFile_handle file, const tAnim_line* first_line, void* data);
void ReadAnimList(tFile_handle file, const char* end, const char* next, int error_number, tAnim_record_reader* read_one,
                  void* data);

#endif
