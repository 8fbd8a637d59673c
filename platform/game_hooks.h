// What the platform asks of the game above it: the functions of the game's
// subsystems that the platform calls. The game installs the table at
// start-up (InstallGameHooks); until then every entry does nothing and
// returns 0 or null.
#ifndef PLATFORM_GAME_HOOKS_H
#define PLATFORM_GAME_HOOKS_H

#include <cstdint>

struct br_material;
struct br_model;
struct br_pixelmap;
struct tCar_material_range;
struct tSonk_outlet;

// The car file's cockpit camera lines, in the order read.
struct tCockpit_camera {
    float eye[3];
    float look[2];
    float mirror[4];
};

struct tPlatform_game_hooks {
    // ---- game flow
    // The game itself, entered from the program's entry.
    void (*game_main)(int argc, char** argv);
    // Quits in order (options and the unsaved game written); does not return
    // once installed.
    void (*quit_game)();
    // Asks whether to quit: 1 yes.
    int (*ask_quit_game)(int context);
    // Services the window, the network and the sound while a menu runs.
    void (*service_game_in_menus)();

    // ---- the 3D view and the head-up display
    // The far distance's factor of the options.
    float (*yon_factor)();
    // Gives every camera its far distance.
    void (*apply_yon_to_cameras)();
    // The player's car's cockpit camera and mirror rectangle (left, top,
    // right, bottom); 0 when there is no player's car.
    int (*player_cockpit)(tCockpit_camera* camera, int32_t mirror_rect[4]);
    // Detaches every temporary actor that has a parent and empties the list;
    // returns the former count.
    int (*remove_temporary_actors)();
    // Cuts the car-icon materials (called from the font set-up).
    void (*make_car_icon_materials)();
    // A head-up message; its slot, or -1.
    int (*show_headup_message)(int kind, int flash_rate, int duration, int font, const char* text);
    void (*set_headup_slot_text)(int slot, const char* text);
    void (*set_headup_slot_font)(int slot, int font);
    void (*set_headup_slot_coords)(int slot, int x, int y);

    // ---- render detail of loaded models
    int (*road_texturing_level)();
    int (*wall_texturing_level)();
    br_material* (*road_variant_material)(br_model* model, int face);
    br_material* (*wall_variant_material)(br_model* model, int face);
    br_material* (*pwall_variant_material)(br_model* model, int face);
    void (*apply_to_model_face_materials)(br_model* model, br_material* (*fn)(br_model* model, int face));

    // ---- opponents, drones and pedestrians: the command line's content
    void (*select_peds_content)();
    void (*select_zombies_content)();
    void (*select_blood_content)();
    void (*select_aliens_content)();

    // ---- cars and the track world
    // The network players' car material ranges; their count.
    int (*net_car_material_ranges)(tCar_material_range** ranges, int max);
    // Drops a material freed from a storage space from the smash lists.
    void (*forget_smash_material)(br_material* material);
    // The tinted overlay polygons the mouse pointer is drawn with.
    int (*create_tinted_poly)(int x, int y, int width, int height, int subclass, int kind_1, int kind_2, int further);
    void (*show_tinted_poly)(int index);
    void (*hide_tinted_poly)(int index);
    void (*position_tinted_poly)(int index, int x, int y, int width, int height);
    void (*update_tinted_poly)(int index);
    void (*render_tinted_polys)();
    void (*set_tinted_poly_texture)(int index, br_pixelmap* texture, int angle);

    // ---- network game
    void (*net_service)(int in_race);
    void (*net_full_screen_message)(int text_number, int no_wait);

    // ---- sound
    void (*service_sound)();
    void (*stop_all_sounds)();
    void (*stop_music)();
    void (*restart_music_track)(int track);
    int (*start_sound)(tSonk_outlet* outlet, int sound_id);
    void* (*sonk_get_sound_header)(int id);
    void (*sonk_load_sample)(int id);
};

// The installed hooks.
extern tPlatform_game_hooks gGame_hooks;

#endif
