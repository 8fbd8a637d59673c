// The game's allocator and its memory classes.
#ifndef PLATFORM_MEMORY_H
#define PLATFORM_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <cstring>

typedef uint8_t tMemory_class;

// Game classes 129..254, in table order (kit classes are 1..45).
enum {
    kBoner_mem_type_remap = 129,
    kBoner_mem_type_sequence,
    kMem_nodes_array,
    kMem_sections_array,
    kBoner_mem_type_frame_2,
    kMem_columns_z,
    kMem_columns_x,
    kMem_non_car_list,
    kMem_simp_level,
    kMem_crush_data,
    kMem_drone_collision_stuff,
    kBoner_mem_type_form,
    kBoner_mem_type_actor_sets,
    kBoner_mem_type_simple_phys,
    kBoner_mem_type_boned_phys,
    kBoner_mem_type_bone_info,
    kBoner_mem_type_boned_coll,
    kBoner_mem_type_boned_coll_obj,
    kBoner_mem_type_simple_coll_obj,
    kBoner_mem_type_actor_ptrs,
    kBoner_mem_type_moves,
    kBoner_mem_type_stored_ptrs,
    kBoner_mem_type_stored,
    kBoner_mem_type_person,
    kBoner_mem_type_person_parts,
    kBoner_mem_type_person_moves,
    kBoner_mem_type_char_instance,
    kMem_boner_type_frames,
    kMem_smash_levels,
    kMem_smash_side_effects,
    kMem_zorevu_clauses,
    kMem_undamaged_vertices,
    kMem_race_text_chunk,
    kMem_race_text_str,
    kMem_oppo_array,
    kMem_oppo_text_chunk,
    kMem_oppo_text_str,
    kMem_br_font,
    kMem_br_font_wid,
    kMem_br_font_enc,
    kMem_br_font_glyphs,
    kMem_oppo_car_spec,
    kMem_misc_string,
    kMem_mac_host_buffer_1,
    kMem_mac_host_buffer_2,
    kMem_mac_net_details,
    kMem_back_pixels,
    kMem_quit_vfy_pixels,
    kMem_quit_vfy_pal,
    kMem_net_min_messages,
    kMem_net_mid_messages,
    kMem_net_diz_messages,
    kMem_net_pid_details,
    kMem_net_car_spec,
    kMem_dynamic_message,
    kMem_player_list_join,
    kMem_player_list_leave,
    kMem_oppo_new_nodes,
    kMem_oppo_new_sections,
    kMem_drone_model_dup,
    kMem_oppo_bit_per_node,
    kMem_smash_poly_array,
    kMem_smash_vertex_array,
    kMem_ped_array_stain,
    kMem_ped_array,
    kMem_ped_instructions,
    kMem_ped_new_instruc,
    kMem_pipe_model_geometry,
    kMem_powerup_array,
    kMem_powerup_parms,
    kMem_noisey_parts,
    kMem_sound_generator,
    kMem_pratcam_flic_array,
    kMem_pratcam_flic_data,
    kMem_pratcam_sequence_array,
    kMem_pratcam_pixelmap,
    kMem_video_pixels,
    kMem_funk_prox_array,
    kMem_new_mat_id,
    kMem_packed_file,
    kMem_stored_smash,
    kMem_special_volume,
    kMem_special_screen,
    kMem_new_special_vol,
    kMem_saved_game,
    kMem_new_save_game,
    kMem_stor_space_table,
    kMem_boner,
    kMem_ped_face_cache,
    kMem_misc_poly_ped,
    kMem_physics_joint,
    kMem_funk_spec,
    kMem_groove_spec,
    kMem_non_car_spec,
    kMem_Sonk_scan_name,
    kMem_Sonk_sound_header,
    kMem_Sonk_sample,
    kMem_Sonk_mac_channel,
    kMem_Sonk_mac_path,
    kMem_Sonk_sentinel,
    kMem_Sonk_outlet,
    kMem_Sonk_channel,
    kMem_Sonk_descriptor,
    kMem_Sonk_reverse_buffer,
    kMem_Sonk_source,
    kMem_drone_specs,
    kMem_drone_paths,
    kMem_Sonk_DOS_SOS_patch,
    kMem_Sonk_DOS_SOS_song_structure,
    kMem_Sonk_DOS_SOS_song_data,
    kMem_Sonk_Windows_95_load_WAV_file,
    kMem_Sonk_Windows_95_create_temp_buffer_space_to_reverse_sample,
    kMem_Sonk_Windows_95_path,
    kMem_drone_funk_groove,
    kMem_abuse_text,
    kMem_action_replay_buffer,
    kMem_master_crush_data,
    kMem_collision_object,
    kMem_collision_shape,
    kMem_smashable_info,
    kMem_smashable_env_info,
    kMem_detached_bit_non_car_spec,
    kMem_cloned_block,
    kMem_explosion_data,
    kMem_misc,
    kMem_exception
};
static_assert(kMem_exception == 254, "memory class table");

// A block of size bytes carrying class; null for size 0. Out of memory is
// fatal (error 94 naming the class and size) unless failures are tolerated.
void* MemAllocate(uint32_t size, tMemory_class memory_class);
void MemFree(void* block);
void MemFreeAndClear(void** block);
void TolerateAllocFailure();
void StopToleratingAllocFailure();
int AllocFailureIsFatal();

// count cleared entries of T in one block of the class; null for none (or
// when a tolerated allocation failed).
template <typename T>
T* AllocateClearedEntries(int count, tMemory_class memory_class) {
    if (count <= 0) {
        return nullptr;
    }
    size_t size = sizeof(T) * (size_t)count;
    T* entries = static_cast<T*>(MemAllocate((uint32_t)size, memory_class));
    if (entries != nullptr) {
        std::memset(static_cast<void*>(entries), 0, size);
    }
    return entries;
}

// The free memory of a class (always 0) and its alignment (always 4).
uint32_t MemInquire(tMemory_class memory_class);
int MemAlign(tMemory_class memory_class);

// Reads and writes back one byte per page of a block longer than 16 pages,
// so that every page is committed at once. Returns the pages touched.
uint32_t TouchMemoryPages(void* block, uint32_t size);

// Calls fn for each live block of the allocator longer than 16 pages (up
// to kLarge_block_capacity of them).
enum { kLarge_block_capacity = 256 };
void MemForEachLargeBlock(void (*fn)(const void* block, uint32_t size, void* user), void* user);

// The class's name for messages ("" for ids without a class).
const char* MemoryClassName(int memory_class);
extern const char* const gMemory_class_names[256];

// ---- the kit hook-ups (after the kit has started, before any kit datafile
// is read: RegisterMemoryClasses, PDInstallBRenderDiagHandler,
// InstallGameAllocator, then InstallGameFilesystem)
struct br_allocator;
struct br_diaghandler;
struct br_resource_class;
// The allocator handed to the kit ("Wrenchmoor"): MemAllocate, MemFree,
// MemInquire and MemAlign.
extern const br_allocator gGame_allocator;
void InstallGameAllocator();
// Registers the 126 game classes (ids 129..254) with the kit; a class the
// kit refuses is fatal error 94 naming it.
void RegisterMemoryClasses();
extern br_resource_class gGame_memory_classes[126];

// The diagnostic handler handed to the kit ("LlantisilioBlahBlahBlahOgOgOch").
extern const br_diaghandler gGame_diag_handler;
void PDInstallBRenderDiagHandler();
// A kit warning: logged only.
void PDBRenderWarning(const char* message);
// A kit failure: logged, then the fatal exit (700) with "BRender error
// detected:" and the message.
[[noreturn]] void PDBRenderFailure(const char* message);

// Tests: replaces the process heap's allocation (null restores it).
typedef void* (*tMem_heap_allocate)(size_t size);
void MemSetHeapAllocatorForTests(tMem_heap_allocate allocate);

#endif
