// What the simulation asks of the game flow and the race view above it:
// head-up messages, awards, the end of the race, the camera and the view.
// The game installs the table at start-up (InstallGameHooks); until then
// every entry does nothing and returns 0 (a head-up message -1).
#ifndef RACE_RACE_EVENTS_H
#define RACE_RACE_EVENTS_H

#include <cstdint>

#include "kit/maths.h"

struct br_actor;
struct br_material;
struct tCar_spec;
struct tRace_info;

struct tRace_events {
    // ---- head-up messages and awards
    // A head-up message; its slot, or -1.
    int (*show_headup_message)(int kind, int flash_rate, int duration, int font, const char* text);
    // The big centred image n of the head-up.
    void (*show_big_headup_message)(int n);
    void (*award_credits)(int amount);
    // Takes amount from the player's credits: 0, or the (negative)
    // shortfall when there was not enough.
    int (*spend_credits)(int amount);
    void (*award_time)(int seconds);
    // Credits with a label before the amount.
    void (*award_credits_with_label)(int amount, const char* label);
    // The race timer's freeze.
    int (*timer_frozen)();
    void (*set_timer_frozen)(int frozen);
    // A billboard actor drawn in this frame's head-up pass.
    void (*store_hud_actor)(br_actor* actor);

    // ---- the race flow
    // Starts the end of the race; returns the countdown length.
    int (*declare_race_over)(int outcome);
    // Queues the knock-out notice of an opponent of the race.
    void (*queue_knock_out_notice)(int opponent_index);
    // The opponent list, and the cars of a race's opponents.
    void (*load_opponents)();
    void (*load_opponents_cars)(tRace_info* race_info);

    // ---- the camera and the race view
    void (*update_camera)(tCar_spec* car, uint32_t frame_time);
    void (*reset_camera_direction)();
    void (*request_camera_reset)();
    // Starts a screen shake; its start time.
    uint32_t (*add_screen_shake)(double x_amplitude, double y_amplitude, double ms_per_radian);
    // A camera whose view is drawn on a material; its index, or -1.
    int (*add_screen_camera)(br_actor* camera, br_material* material);
    void (*apply_render_screen_size)();
    void (*update_sky_model)();
    // The sky picture's pixels changed.
    void (*refresh_sky_material)();
    void (*restore_depth_effect_settings)();
    void (*set_accessory_rendering)(int on);
    void (*restore_track_materials)(br_actor* track);
    // The ground faces above and below a point within range: their heights
    // (30000 / -30000 when none); non-zero when one was found.
    int (*find_ground_face)(const br_vector3* point, br_scalar range, br_scalar* above, br_scalar* below);
    // The ground height under a point, retried from higher up; below -100
    // when there is none.
    br_scalar (*find_ground_height_near)(const br_vector3* point);
    // ---- smashes
    // Credits rounded to the nearest 100, and seconds to the nearest 5, awarded.
    void (*award_credits_rounded)(int amount);
    void (*award_time_rounded)(int seconds);
    // A material the race's depth effect reaches.
    void (*apply_depth_effect_to_material)(br_material* material);
    // A car material's map changed: in the in-car camera the player's car
    // body materials are set for it again.
    void (*refresh_in_car_view)();
    // ---- the in-race map
    // An actor marked on the map (a full list ignores it).
    void (*add_map_marker)(void* model_record, br_actor* actor, int kind);
};

// The installed table.
extern tRace_events gRace_events;

#endif
