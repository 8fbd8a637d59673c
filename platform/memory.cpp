// The game's allocator and its memory classes.
#include "platform/memory.h"

#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "kit/diag.h"
#include "kit/kit_memory.h"
#include "platform/errors.h"
#include "platform/win32_main.h"

// MemoryClassName indexes this by the low byte of a class id, so position decides and the numbers
// in the margin are only a reading aid. Entries 129 to 254 must keep the order of the enum in
// memory.h: an entry out of place makes out-of-memory errors and the kit's registered classes
// carry the wrong name. Ids 0, 46 to 128 and 255 hold an empty string rather than null, so callers
// can print the result without a test.
const char* const gMemory_class_names[256] = {
    /*   0 */ "",
    /*   1 */ "BR_MEMORY_SCRATCH",
    /*   2 */ "BR_MEMORY_PIXELMAP",
    /*   3 */ "BR_MEMORY_PIXELS",
    /*   4 */ "BR_MEMORY_VERTICES",
    /*   5 */ "BR_MEMORY_FACES",
    /*   6 */ "BR_MEMORY_GROUPS",
    /*   7 */ "BR_MEMORY_MODEL",
    /*   8 */ "BR_MEMORY_MATERIAL",
    /*   9 */ "BR_MEMORY_MATERIAL_INDEX",
    /*  10 */ "BR_MEMORY_ACTOR",
    /*  11 */ "BR_MEMORY_PREPARED_VERTICES",
    /*  12 */ "BR_MEMORY_PREPARED_FACES",
    /*  13 */ "BR_MEMORY_LIGHT",
    /*  14 */ "BR_MEMORY_CAMERA",
    /*  15 */ "BR_MEMORY_BOUNDS",
    /*  16 */ "BR_MEMORY_CLIP_PLANE",
    /*  17 */ "BR_MEMORY_STRING",
    /*  18 */ "BR_MEMORY_REGISTRY",
    /*  19 */ "BR_MEMORY_TRANSFORM",
    /*  20 */ "BR_MEMORY_RESOURCE_CLASS",
    /*  21 */ "BR_MEMORY_FILE",
    /*  22 */ "BR_MEMORY_ANCHOR",
    /*  23 */ "BR_MEMORY_POOL",
    /*  24 */ "BR_MEMORY_RENDER_MATERIAL",
    /*  25 */ "BR_MEMORY_DATAFILE",
    /*  26 */ "BR_MEMORY_IMAGE",
    /*  27 */ "BR_MEMORY_IMAGE_ARENA",
    /*  28 */ "BR_MEMORY_IMAGE_SECTIONS",
    /*  29 */ "BR_MEMORY_IMAGE_NAMES",
    /*  30 */ "BR_MEMORY_EXCEPTION_HANDLER",
    /*  31 */ "BR_MEMORY_RENDER_DATA",
    /*  32 */ "BR_MEMORY_TOKEN",
    /*  33 */ "BR_MEMORY_TOKEN_MAP",
    /*  34 */ "BR_MEMORY_OBJECT",
    /*  35 */ "BR_MEMORY_OBJECT_DATA",
    /*  36 */ "BR_MEMORY_DRIVER",
    /*  37 */ "BR_MEMORY_LEXER",
    /*  38 */ "BR_MEMORY_OBJECT_LIST",
    /*  39 */ "BR_MEMORY_OBJECT_LIST_ENTRY",
    /*  40 */ "BR_MEMORY_ENABLED_ACTORS",
    /*  41 */ "BR_MEMORY_FMT_RESULTS",
    /*  42 */ "BR_MEMORY_PREPARED_MODEL",
    /*  43 */ "BR_MEMORY_ORDER_TABLE",
    /*  44 */ "BR_MEMORY_TOKEN_VALUE",
    /*  45 */ "BR_MEMORY_TOKEN_TEMPLATE",
    /*  46 */ "",
    /*  47 */ "",
    /*  48 */ "",
    /*  49 */ "",
    /*  50 */ "",
    /*  51 */ "",
    /*  52 */ "",
    /*  53 */ "",
    /*  54 */ "",
    /*  55 */ "",
    /*  56 */ "",
    /*  57 */ "",
    /*  58 */ "",
    /*  59 */ "",
    /*  60 */ "",
    /*  61 */ "",
    /*  62 */ "",
    /*  63 */ "",
    /*  64 */ "",
    /*  65 */ "",
    /*  66 */ "",
    /*  67 */ "",
    /*  68 */ "",
    /*  69 */ "",
    /*  70 */ "",
    /*  71 */ "",
    /*  72 */ "",
    /*  73 */ "",
    /*  74 */ "",
    /*  75 */ "",
    /*  76 */ "",
    /*  77 */ "",
    /*  78 */ "",
    /*  79 */ "",
    /*  80 */ "",
    /*  81 */ "",
    /*  82 */ "",
    /*  83 */ "",
    /*  84 */ "",
    /*  85 */ "",
    /*  86 */ "",
    /*  87 */ "",
    /*  88 */ "",
    /*  89 */ "",
    /*  90 */ "",
    /*  91 */ "",
    /*  92 */ "",
    /*  93 */ "",
    /*  94 */ "",
    /*  95 */ "",
    /*  96 */ "",
    /*  97 */ "",
    /*  98 */ "",
    /*  99 */ "",
    /* 100 */ "",
    /* 101 */ "",
    /* 102 */ "",
    /* 103 */ "",
    /* 104 */ "",
    /* 105 */ "",
    /* 106 */ "",
    /* 107 */ "",
    /* 108 */ "",
    /* 109 */ "",
    /* 110 */ "",
    /* 111 */ "",
    /* 112 */ "",
    /* 113 */ "",
    /* 114 */ "",
    /* 115 */ "",
    /* 116 */ "",
    /* 117 */ "",
    /* 118 */ "",
    /* 119 */ "",
    /* 120 */ "",
    /* 121 */ "",
    /* 122 */ "",
    /* 123 */ "",
    /* 124 */ "",
    /* 125 */ "",
    /* 126 */ "",
    /* 127 */ "",
    /* 128 */ "",
    /* 129 */ "kBoner_mem_type_remap",
    /* 130 */ "kBoner_mem_type_sequence",
    /* 131 */ "kMem_nodes_array",
    /* 132 */ "kMem_sections_array",
    /* 133 */ "kBoner_mem_type_frame_2",
    /* 134 */ "kMem_columns_z",
    /* 135 */ "kMem_columns_x",
    /* 136 */ "kMem_non_car_list",
    /* 137 */ "kMem_simp_level",
    /* 138 */ "kMem_crush_data",
    /* 139 */ "kMem_drone_collision_stuff",
    /* 140 */ "kBoner_mem_type_form",
    /* 141 */ "kBoner_mem_type_actor_sets",
    /* 142 */ "kBoner_mem_type_simple_phys",
    /* 143 */ "kBoner_mem_type_boned_phys",
    /* 144 */ "kBoner_mem_type_bone_info",
    /* 145 */ "kBoner_mem_type_boned_coll",
    /* 146 */ "kBoner_mem_type_boned_coll_obj",
    /* 147 */ "kBoner_mem_type_simple_coll_obj",
    /* 148 */ "kBoner_mem_type_actor_ptrs",
    /* 149 */ "kBoner_mem_type_moves",
    /* 150 */ "kBoner_mem_type_stored_ptrs",
    /* 151 */ "kBoner_mem_type_stored",
    /* 152 */ "kBoner_mem_type_person",
    /* 153 */ "kBoner_mem_type_person_parts",
    /* 154 */ "kBoner_mem_type_person_moves",
    /* 155 */ "kBoner_mem_type_char_instance",
    /* 156 */ "kMem_boner_type_frames",
    /* 157 */ "kMem_smash_levels",
    /* 158 */ "kMem_smash_side_effects",
    /* 159 */ "kMem_zorevu_clauses",
    /* 160 */ "kMem_undamaged_vertices",
    /* 161 */ "kMem_race_text_chunk",
    /* 162 */ "kMem_race_text_str",
    /* 163 */ "kMem_oppo_array",
    /* 164 */ "kMem_oppo_text_chunk",
    /* 165 */ "kMem_oppo_text_str",
    /* 166 */ "kMem_br_font",
    /* 167 */ "kMem_br_font_wid",
    /* 168 */ "kMem_br_font_enc",
    /* 169 */ "kMem_br_font_glyphs",
    /* 170 */ "kMem_oppo_car_spec",
    /* 171 */ "kMem_misc_string",
    /* 172 */ "kMem_mac_host_buffer_1",
    /* 173 */ "kMem_mac_host_buffer_2",
    /* 174 */ "kMem_mac_net_details",
    /* 175 */ "kMem_back_pixels",
    /* 176 */ "kMem_quit_vfy_pixels",
    /* 177 */ "kMem_quit_vfy_pal",
    /* 178 */ "kMem_net_min_messages",
    /* 179 */ "kMem_net_mid_messages",
    /* 180 */ "kMem_net_diz_messages",
    /* 181 */ "kMem_net_pid_details",
    /* 182 */ "kMem_net_car_spec",
    /* 183 */ "kMem_dynamic_message",
    /* 184 */ "kMem_player_list_join",
    /* 185 */ "kMem_player_list_leave",
    /* 186 */ "kMem_oppo_new_nodes",
    /* 187 */ "kMem_oppo_new_sections",
    /* 188 */ "kMem_drone_model_dup",
    /* 189 */ "kMem_oppo_bit_per_node",
    /* 190 */ "kMem_smash_poly_array",
    /* 191 */ "kMem_smash_vertex_array",
    /* 192 */ "kMem_ped_array_stain",
    /* 193 */ "kMem_ped_array",
    /* 194 */ "kMem_ped_instructions",
    /* 195 */ "kMem_ped_new_instruc",
    /* 196 */ "kMem_pipe_model_geometry",
    /* 197 */ "kMem_powerup_array",
    /* 198 */ "kMem_powerup_parms",
    /* 199 */ "kMem_noisey_parts",
    /* 200 */ "kMem_sound_generator",
    /* 201 */ "kMem_pratcam_flic_array",
    /* 202 */ "kMem_pratcam_flic_data",
    /* 203 */ "kMem_pratcam_sequence_array",
    /* 204 */ "kMem_pratcam_pixelmap",
    /* 205 */ "kMem_video_pixels",
    /* 206 */ "kMem_funk_prox_array",
    /* 207 */ "kMem_new_mat_id",
    /* 208 */ "kMem_packed_file",
    /* 209 */ "kMem_stored_smash",
    /* 210 */ "kMem_special_volume",
    /* 211 */ "kMem_special_screen",
    /* 212 */ "kMem_new_special_vol",
    /* 213 */ "kMem_saved_game",
    /* 214 */ "kMem_new_save_game",
    /* 215 */ "kMem_stor_space_table",
    /* 216 */ "kMem_boner",
    /* 217 */ "kMem_ped_face_cache",
    /* 218 */ "kMem_misc_poly_ped",
    /* 219 */ "kMem_physics_joint",
    /* 220 */ "kMem_funk_spec",
    /* 221 */ "kMem_groove_spec",
    /* 222 */ "kMem_non_car_spec",
    /* 223 */ "kMem_Sonk_scan_name",
    /* 224 */ "kMem_Sonk_sound_header",
    /* 225 */ "kMem_Sonk_sample",
    /* 226 */ "kMem_Sonk_mac_channel",
    /* 227 */ "kMem_Sonk_mac_path",
    /* 228 */ "kMem_Sonk_sentinel",
    /* 229 */ "kMem_Sonk_outlet",
    /* 230 */ "kMem_Sonk_channel",
    /* 231 */ "kMem_Sonk_descriptor",
    /* 232 */ "kMem_Sonk_reverse_buffer",
    /* 233 */ "kMem_Sonk_source",
    /* 234 */ "kMem_drone_specs",
    /* 235 */ "kMem_drone_paths",
    /* 236 */ "kMem_Sonk_DOS_SOS_patch",
    /* 237 */ "kMem_Sonk_DOS_SOS_song_structure",
    /* 238 */ "kMem_Sonk_DOS_SOS_song_data",
    /* 239 */ "kMem_Sonk_Windows_95_load_WAV_file",
    /* 240 */ "kMem_Sonk_Windows_95_create_temp_buffer_space_to_reverse_sample",
    /* 241 */ "kMem_Sonk_Windows_95_path",
    /* 242 */ "kMem_drone_funk_groove",
    /* 243 */ "kMem_abuse_text",
    /* 244 */ "kMem_action_replay_buffer",
    /* 245 */ "kMem_master_crush_data",
    /* 246 */ "kMem_collision_object",
    /* 247 */ "kMem_collision_shape",
    /* 248 */ "kMem_smashable_info",
    /* 249 */ "kMem_smashable_env_info",
    /* 250 */ "kMem_detached_bit_non_car_spec",
    /* 251 */ "kMem_cloned_block",
    /* 252 */ "kMem_explosion_data",
    /* 253 */ "kMem_misc",
    /* 254 */ "kMem_exception",
    /* 255 */ "",
};

namespace {

// A flag, not a counter: one StopToleratingAllocFailure ends tolerance however many times
// TolerateAllocFailure was called before it.
int gAlloc_failure_tolerated = 0;
// Zero means not asked yet; PageSize fills it on first use.
uint32_t gPage_size = 0;
// Null selects std::malloc in MemAllocate.
tMem_heap_allocate gHeap_allocate = nullptr;

// Blocks up to and including this many pages are neither touched nor listed. With 4096-byte pages
// the limit is 65536 bytes.
enum { kUntouched_pages = 16 };

// Asks the host once and keeps the answer. The fallback keeps the result above zero, which
// TouchMemoryPages relies on: it steps by this value, and a step of zero would never reach the end
// of the block.
uint32_t PageSize() {
    if (gPage_size == 0) {
        gPage_size = HostPageSize();
        if (gPage_size == 0) {
            gPage_size = 4096;
        }
    }
    return gPage_size;
}

}  // namespace

// The mask keeps the index inside the 256 entries for whatever int comes in: 0x1FD, for example,
// gives entry 253.
const char* MemoryClassName(int memory_class) { return gMemory_class_names[memory_class & 0xFF]; }

// Replaces the allocating half only. MemFree still hands blocks to std::free, so a replacement
// that returns real memory must get it from std::malloc or its kin.
void MemSetHeapAllocatorForTests(tMem_heap_allocate allocate) { gHeap_allocate = allocate; }

// Walks two positions 16 pages apart, the trailing one starting at byte 0 and the leading one at
// page 16. The result counts steps, not bytes touched: a block of 17 pages and one byte has steps
// at pages 16 and 17 and returns 2, while exactly 16 pages gives no step and returns 0.
uint32_t TouchMemoryPages(void* block, uint32_t size) {
    if (block == nullptr) {
        return 0;
    }
    // 64-bit arithmetic keeps the offset from wrapping when size lies within a page of 4 GB; a
    // wrapped 32-bit offset would drop below size again and the loop would go on.
    uint64_t page = PageSize();
    uint64_t span = page * kUntouched_pages;
    // Without volatile the compiler could drop a store that writes back the value just read, and
    // no page would be touched.
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(block);
    uint32_t touched = 0;
    for (uint64_t offset = span; offset < size; offset += page) {
        // Writing back the same value leaves the contents as they were, so the walk also suits a
        // block already in use.
        bytes[offset - span] = bytes[offset - span];
        bytes[offset] = bytes[offset];
        touched++;
    }
    return touched;
}

namespace {

// Out of memory: fatal naming the class and size, unless tolerated.
void* AllocationFailed(uint64_t size, tMemory_class memory_class) {
    // The size is 64 bits wide so that a kit request too big for MemAllocate is still reported in
    // full.
    if (!gAlloc_failure_tolerated) {
        // The longest class name has 63 characters; with the slash, up to 20 digits and the
        // terminator that makes 85 bytes, so the text fits.
        char text[96];
        std::snprintf(text, sizeof(text), "%s/%llu", MemoryClassName(memory_class),
                      static_cast<unsigned long long>(size));
        FatalError(94, text);
    }
    return nullptr;
}

}  // namespace

namespace {

// The live blocks longer than 16 pages, for the race's pre-touch (a block
// that finds the list full is just not listed).
struct tLarge_block {
    // The address MemAllocate returned, used as the key when the block is freed. The list does not
    // own it.
    void* block;
    // The size asked for, in bytes, not rounded up to pages.
    uint32_t size;
};
// Entries 0 to gLarge_block_count - 1 are in use, in no lasting order; what lies beyond them is
// stale.
tLarge_block gLarge_blocks[kLarge_block_capacity];
int gLarge_block_count = 0;

// The comparison is strict, matching TouchMemoryPages: with 4096-byte pages 65536 bytes are not
// listed and 65537 are.
void NoteLargeBlock(void* block, uint32_t size) {
    if (size > PageSize() * kUntouched_pages && gLarge_block_count < kLarge_block_capacity) {
        gLarge_blocks[gLarge_block_count++] = tLarge_block{block, size};
    }
}

// A block that isn't listed, being small or having found the list full, falls through without
// effect, so MemFree can call this for whatever it frees.
void ForgetLargeBlock(void* block) {
    for (int i = 0; i < gLarge_block_count; i++) {
        if (gLarge_blocks[i].block == block) {
            // The last entry fills the hole, which keeps the used part unbroken without shifting.
            // Removing entry 0 of 3 moves entry 2 to the front and leaves a count of 2.
            gLarge_blocks[i] = gLarge_blocks[--gLarge_block_count];
            return;
        }
    }
}

}  // namespace

// The class is used only to name a failure; it is not stored with the block. Size 0 is answered
// before the heap is asked, since what malloc(0) returns varies between libraries. The contents of
// a new block are not cleared; AllocateClearedEntries does that for its callers.
void* MemAllocate(uint32_t size, tMemory_class memory_class) {
    if (size == 0) {
        return nullptr;
    }
    void* block = gHeap_allocate != nullptr ? gHeap_allocate(size) : std::malloc(size);
    if (block == nullptr) {
        return AllocationFailed(size, memory_class);
    }
    // Touching comes before the block is handed out, so the cost of committing its pages falls
    // here and not on the caller's first use.
    TouchMemoryPages(block, size);
    NoteLargeBlock(block, size);
    return block;
}

// Unlike std::free, null is a fatal error here, so callers must test a pointer that may be empty.
// Blocks must come from MemAllocate.
void MemFree(void* block) {
    if (block == nullptr) {
        FatalError(94, "NULL POINTER BEING FREED");
    }
    // The entry goes before the memory does. One left behind would hand a dead pointer to the next
    // MemForEachLargeBlock.
    ForgetLargeBlock(block);
    std::free(block);
}

// The callback must not free listed blocks: ForgetLargeBlock moves the last entry into the hole,
// and the walk would then pass over it.
void MemForEachLargeBlock(void (*fn)(const void* block, uint32_t size, void* user), void* user) {
    for (int i = 0; i < gLarge_block_count; i++) {
        fn(gLarge_blocks[i].block, gLarge_blocks[i].size, user);
    }
}

// Takes the address of the pointer. A null address is caught here, a null pointer stored at it by
// MemFree, both with the same error. Because the pointer is cleared, a second call through it ends
// in that error instead of freeing the block twice.
void MemFreeAndClear(void** block) {
    if (block == nullptr) {
        FatalError(94, "NULL POINTER BEING FREED");
    }
    MemFree(*block);
    *block = nullptr;
}

// Holds for all allocations until StopToleratingAllocFailure, including those the kit makes
// through GameAllocatorAllocate, so callers in between must test for null.
void TolerateAllocFailure() { gAlloc_failure_tolerated = 1; }

void StopToleratingAllocFailure() { gAlloc_failure_tolerated = 0; }

int AllocFailureIsFatal() { return !gAlloc_failure_tolerated; }

// No count of free memory is kept, so the answer is 0 for whatever class is asked.
uint32_t MemInquire(tMemory_class) { return 0; }

// Only reported to those who ask; MemAllocate doesn't consult it.
int MemAlign(tMemory_class) { return 4; }

// ---------------------------------------------------------------- kit hook-ups

namespace {

// The kit's entries over the game's allocator. The kit asks in sizes of its
// own width: a size the allocator cannot take is out of memory.
void* GameAllocatorAllocate(br_size_t size, br_uint8 memory_class) {
    // Tested before the cast, which would cut the size down: 5368709120 would become 1073741824,
    // and the kit would get a block far smaller than it asked for.
    if (size > UINT32_MAX) {
        return AllocationFailed(size, memory_class);
    }
    return MemAllocate(static_cast<uint32_t>(size), memory_class);
}

// The null rule of MemFree holds for the kit as well.
void GameAllocatorFree(void* block) { MemFree(block); }

br_size_t GameAllocatorInquire(br_uint8 memory_class) { return MemInquire(memory_class); }

br_uint32 GameAllocatorAlign(br_uint8 memory_class) { return static_cast<br_uint32>(MemAlign(memory_class)); }

// The last id is 129 + 126 - 1 = 254, the value of kMem_exception. A class added to the enum must
// raise the count here and the array size in memory.h.
enum { kGame_class_first = 129, kGame_class_count = 126 };

const char kFailure_rule[] = "*******************************************************************************";
static_assert(sizeof(kFailure_rule) == 80, "79 asterisks");

}  // namespace

const br_allocator gGame_allocator = {
    "Wrenchmoor", GameAllocatorAllocate, GameAllocatorFree, GameAllocatorInquire, GameAllocatorAlign,
};

// The kit keeps pointers to these records and finds classes through them, so they live in static
// storage and must not move.
br_resource_class gGame_memory_classes[kGame_class_count];

// From here on the kit's requests share the game's failure rules, page touching and list of large
// blocks.
void InstallGameAllocator() { BrAllocatorSet(&gGame_allocator); }

// Fills and adds one record per id, from 129 up. A second run writes the same values into the same
// records and adds them again, which the kit accepts.
void RegisterMemoryClasses() {
    for (int i = 0; i < kGame_class_count; i++) {
        br_resource_class* record = &gGame_memory_classes[i];
        int id = kGame_class_first + i;
        *record = br_resource_class{};
        // The largest id, 254, fits the 8-bit field.
        record->res_class = static_cast<br_uint8>(id);
        // The kit learns the names too, for its own messages.
        record->identifier = MemoryClassName(id);
        // Null means the kit refused the record, as it does when another record already holds the
        // id. The text is the bare name, with no size after it.
        if (BrResClassAdd(record) == nullptr) {
            FatalError(94, MemoryClassName(id));
        }
    }
}

const br_diaghandler gGame_diag_handler = {
    "LlantisilioBlahBlahBlahOgOgOch",
    PDBRenderWarning,
    PDBRenderFailure,
};

void PDInstallBRenderDiagHandler() { BrDiagHandlerSet(&gGame_diag_handler); }

// A null message is logged as an empty one, since passing null for %s is undefined.
void PDBRenderWarning(const char* message) { DebugPrintf("BRender WARNING: '%s'", message != nullptr ? message : ""); }

// Does not return. The log lines come first because PDShowFatalErrorAndExit ends the program.
void PDBRenderFailure(const char* message) {
    const char* shown = message != nullptr ? message : "NULL str2";
    DebugPrintf("%s", kFailure_rule);
    DebugPrintf("BRender FAILURE: '%s'", shown);
    DebugPrintf("%s", kFailure_rule);
    char text[kFatal_error_text_size];
    // A message too long for the buffer is cut off by snprintf, still terminated.
    std::snprintf(text, sizeof(text), "BRender error detected:\n%s", shown);
    PDShowFatalErrorAndExit(text);
}
