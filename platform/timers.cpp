// The frame-timing profiler.
#include "platform/timers.h"

#include <cstring>

#include "platform/pd_services.h"
#include "platform/win32_main.h"

// Splits a frame's microseconds among slots, charging time to whichever slot is on top of a stack,
// or to the base slot when the stack is empty. Push and Pop close the running interval and open
// the next from a single clock reading, so nested work is not counted twice. Timers_Init comes
// first; then each frame runs StartFrame, balanced pushes and pops, and EndFrame, which publishes
// the totals.
tTimer_slot gTimer_slots[kTimer_slot_count];
int gTimer_stack[kTimer_stack_capacity];
int gTimer_stack_depth = 0;
int gTimer_base_slot = kTimer_base_slot;
uint32_t gTimer_frame_count = 0;
uint32_t gTimer_frame_start = 0;
uint32_t gTimer_untimed = 0;

namespace {

// Shared by Push, Pop and EndFrame.
const char kMismatch[] = "Timers_EndFrame(): Timer stack mismatch.";

struct tTimer_look {
    // Three letters, so that the four bytes Timers_Init copies include the terminator.
    const char* name;
    uint8_t red, green, blue;  // 5 bits each
};

// Indexed by slot number; the last entry, 18, is the base slot.
const tTimer_look kTimer_looks[kTimer_slot_count] = {
    {"MNG", 0, 0, 21}, {"ROB", 31, 0, 0}, {"RWL", 0, 31, 0},  {"R??", 31, 31, 0},  {"PHS", 31, 31, 31},
    {"PED", 31, 0, 0}, {"DRN", 0, 31, 0}, {"OPP", 31, 31, 0}, {"CRS", 31, 31, 31}, {"LLR", 0, 0, 21},
    {"CRC", 31, 0, 0}, {"SRC", 0, 31, 0}, {"PRC", 31, 31, 0}, {"CHK", 31, 31, 31}, {"MAN", 31, 0, 0},
    {"GUA", 0, 0, 21}, {"REC", 0, 31, 0}, {"SER", 31, 31, 0}, {"O??", 31, 31, 31},
};

int TopSlot() { return gTimer_stack_depth > 0 ? gTimer_stack[gTimer_stack_depth - 1] : gTimer_base_slot; }

// Gives the time since the running stamp to the slot on top and restamps.
void AccountToTop(uint32_t now) {
    tTimer_slot& slot = gTimer_slots[TopSlot()];
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32. The
    // stamp itself is not changed here; callers use StampTop once the new top is in place.
    slot.current += now - slot.start_stamp;
}

void StampTop(uint32_t now) { gTimer_slots[TopSlot()].start_stamp = now; }

}  // namespace

void Timers_Init() {
    std::memset(gTimer_slots, 0, sizeof(gTimer_slots));
    std::memset(gTimer_stack, 0, sizeof(gTimer_stack));
    gTimer_stack_depth = 0;
    gTimer_frame_count = 0;
    gTimer_frame_start = 0;
    gTimer_untimed = 0;
    gTimer_base_slot = kTimer_base_slot;
    // Colours are packed for the screen format found now, so the type must be set before this
    // call.
    int is_565 = gBack_screen_type == 5;
    for (int i = 0; i < kTimer_slot_count; i++) {
        const tTimer_look& look = kTimer_looks[i];
        std::memcpy(gTimer_slots[i].name, look.name, 4);
        // Five-bit green goes in the upper bits of the six-bit field, hence the shift by 6: 31
        // becomes 1984.
        gTimer_slots[i].colour = is_565 ? static_cast<uint16_t>((look.red << 11) | (look.green << 6) | look.blue)
                                        : static_cast<uint16_t>((look.red << 10) | (look.green << 5) | look.blue);
    }
}

void Timers_StartFrame() {
    uint32_t now = PDGetMicroseconds();
    for (tTimer_slot& slot : gTimer_slots) {
        slot.current = 0;
    }
    gTimer_frame_start = now;
    // Only the base slot is stamped, since EndFrame insists on an empty stack between frames.
    gTimer_slots[gTimer_base_slot].start_stamp = now;
}

void Timers_Push(int slot) {
    if (slot < 0 || slot >= kTimer_slot_count || gTimer_stack_depth >= kTimer_stack_capacity) {
        PDShowFatalErrorAndExit(kMismatch);
    }
    uint32_t now = PDGetMicroseconds();
    AccountToTop(now);
    gTimer_stack[gTimer_stack_depth++] = slot;
    StampTop(now);
}

void Timers_Pop() {
    if (gTimer_stack_depth <= 0) {
        PDShowFatalErrorAndExit(kMismatch);
    }
    uint32_t now = PDGetMicroseconds();
    AccountToTop(now);
    // Must follow the accounting, or the finished work would be charged to the slot beneath.
    gTimer_stack_depth--;
    StampTop(now);
}

void Timers_EndFrame() {
    if (gTimer_stack_depth != 0) {
        PDShowFatalErrorAndExit(kMismatch);
    }
    uint32_t now = PDGetMicroseconds();
    AccountToTop(now);
    gTimer_frame_count++;
    uint32_t sum = 0;
    for (tTimer_slot& slot : gTimer_slots) {
        slot.frame_total = slot.current;
        // The count has just been raised, so maxima start with the 65th frame.
        if (gTimer_frame_count > kTimer_frames_before_maxima && slot.current > slot.max_total) {
            slot.max_total = slot.current;
        }
        sum += slot.current;
    }
    uint32_t length = now - gTimer_frame_start;
    // Takes the larger minus the smaller, as an unsigned difference would otherwise wrap.
    gTimer_untimed = length > sum ? length - sum : sum - length;
}
