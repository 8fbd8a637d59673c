// The car record: one car of a race (the player's, an opponent's or another
// network player's), its damage units and clauses, cockpit and head-up
// layout, mechanics and physics body.
#ifndef CARS_CAR_H
#define CARS_CAR_H

#include <cstdint>

#include "kit/maths.h"
#include "physics/vehicle_head.h"
#include "platform/game_hooks.h"

struct br_actor;
struct br_material;
struct br_model;
struct br_pixelmap;
struct tCollision_object;
struct tCrush_data;

// Driver kinds; a value above 5 marks a car (non-car records hold 4 while
// active, 0 while free).
enum tDriver {
    eDriver_non_car_unused = 0,
    eDriver_non_car = 4,
    eDriver_oppo = 6,
    eDriver_net_human = 7,
    eDriver_local_human = 8
};

enum {
    kZorevu_unit_count = 12,
    kZorevu_direction_count = 6,  // top, bottom, -x, +x, front, rear
    kZorevu_flash_steps = 5,
    kMax_clause_conditions = 2,
    kMax_clause_effects = 4,
    kMax_shrapnel_materials = 10,
    kMax_anim_steer = 6,
    kMax_detail_levels = 2,
    kDetail_list_slots = 4,  // three detail models and the actor's groove
    kOld_frame_matrices = 20,
    kRecovery_position_count = 20,
    kCar_wheel_actors = 6,
    kCar_name_capacity = 32,
    kCar_extra_name_capacity = 14,
    kMax_turn_off_materials = 5,
    kMax_turn_off_pixelmaps = 3,
    kCar_power_up_slots = 100,
    kUpgrade_kinds = 3,  // armour, power, offensive
    kHeadup_layout_items = 20,
    kCockpit_list_entries = 7,
    kCockpit_group_entries = 4,
    kCar_loading_slots = 30,  // 0 the player's car, 1..29 the others
    kCar_slot_animation_span = 36,
    kGear_strip_frames = 8
};

// Units by index; their names in car files are gZorevu_unit_names.
enum {
    eUnit_engine,
    eUnit_transmission,
    eUnit_driver,
    eUnit_steering,
    eUnit_lf_brake,
    eUnit_rf_brake,
    eUnit_lr_brake,
    eUnit_rr_brake,
    eUnit_lf_wheel,
    eUnit_rf_wheel,
    eUnit_lr_wheel,
    eUnit_rr_wheel
};
extern const char* const gZorevu_unit_names[kZorevu_unit_count];

struct tZorevu_unit {
    int32_t x_coord;  // cockpit image place (player's car only)
    int32_t y_coord;
    int32_t zorevu_level;  // 0..99
    int32_t last_level;
    int32_t smoke_last_level;
    int32_t periods[kZorevu_flash_steps];  // flash half-periods, ms
    br_pixelmap* images;
};

struct tZorevu_condition {
    int32_t axis;       // 0 x, 1 y, 2 z
    int32_t operator_;  // 0 "<", 1 ">"
    float value;        // fraction of the body box from its minimum face
};

struct tZorevu_effect {
    int32_t unit;
    float weight;
};

struct tZorevu_clause {
    tZorevu_condition conditions[kMax_clause_conditions];
    int32_t effect_count;
    int32_t condition_count;
    tZorevu_effect effects[kMax_clause_effects];
};

struct tZorevu_clause_list {
    int32_t count;
    tZorevu_clause* clauses;  // kMem_zorevu_clauses
};

// One item of a head-up layout.
struct tHeadup_item {
    int32_t value;
    int32_t numbers[3];
    int32_t justification;  // 0 left, 1 right, 2 centre
    int32_t second_flag;    // a second letter "c"
    int32_t slot;           // the integer after the justification
    int32_t extras[3];
    int32_t has_extras;  // slot was 0 or more
};

struct tHeadup_layout {
    int32_t count;
    tHeadup_item items[kHeadup_layout_items];
};

// A cockpit gauge: digital (kind -1) or a needle.
struct tCockpit_gauge {
    int32_t kind;  // -1 digital, else 0
    int32_t x[2];  // the line fills the first element; the screen shift the second
    int32_t y[2];
    int32_t centre_x[2];
    int32_t centre_y[2];
    int32_t needle[5];   // inner length, length, start and end angles (degrees), colour
    int32_t last_value;  // the speedometer's: its full-scale speed
    int32_t digit_height;
};

struct tCockpit_images {
    br_pixelmap* view_pictures[3];  // filled by the cockpit view
    br_pixelmap* overlays[4];
    br_pixelmap* gauges[2];
    br_pixelmap* panel;
    br_pixelmap* lists[kCockpit_list_entries];
    br_pixelmap* backdrop;
};

struct tCockpit_positions {
    int32_t left[3], top[3], right[3], bottom[3];  // the three cockpit rectangles
    int32_t view_rectangles[2][4];                 // left, top, right, bottom
    tCockpit_gauge gauges[2];                      // speedometer, second gauge
    int32_t backdrop_x, backdrop_y;
};

struct tCockpit_lists {
    int32_t x[kCockpit_list_entries], y[kCockpit_list_entries];
    int32_t x2[kCockpit_list_entries], y2[kCockpit_list_entries];
    int32_t list_count;
    int32_t panel[4];
    int32_t group_counts[2];
    int32_t group_left[2][kCockpit_group_entries], group_top[2][kCockpit_group_entries];
    int32_t group_right[2][kCockpit_group_entries], group_bottom[2][kCockpit_group_entries];
};

// tCockpit_camera: platform/game_hooks.h.

struct tTurn_off_material {
    br_material* material;
    int32_t count;
    br_pixelmap* pixelmaps[kMax_turn_off_pixelmaps];
};

// One axle's wheel data as the car file writes it (the rear alone has Q
// and W4).
struct tAxle_data {
    float w1, w2, w3, w4, w5;
    float p, q;  // degrees
};

// The mechanics section after conversion. Lengths are physics units
// (world units x 6.9) unless noted.
struct tCar_mechanics {
    float diz_curvature;  // 1 / turning circle, / 6.9
    float brake_force_base;
    float brake_force_rate;
    int32_t gear_count;
    float speed_per_rev;
    float engine_inertia_factor;
    float downforce_speed;          // the float after the body size
    br_vector3 centre_of_mass;      // world units, as the file gives it
    br_vector3 wheel_positions[4];  // rear-left, rear-right, front-left, front-right
    float ride_height;
    tAxle_data front;  // the flagged (steering) blocks
    tAxle_data rear;
    float spring_a;    // W1 of the flagged blocks
    float spring_b;    // W1 of the others
    float damp_scale;  // W2 of the last block
    // Grip terms (see cars/car_loader.h for their derivation).
    float front_grip;
    float rear_grip;
    float rear_grip_free;
    float slide_factor;
    float front_rolling_resistance;
    float rear_rolling_resistance;
    float rear_wheel_radius;
    // Suspension terms (SetCarSuspensionGeometry).
    float susp_rate_a, susp_rate_b;
    float damping_a, damping_b;
    float rest_a, rest_b;
};

// The times (platform ms, 0 unset) the roll-over watch keeps.
struct tRoll_over_watch {
    uint32_t spin_start;
    uint32_t take_off;
    uint32_t landing;
    uint32_t settle;
    uint32_t upside_down;
    uint32_t last_award;
};

enum { kLight_brake = 4, kLight_reverse = 8 };

enum { kCar_hit_counted = 0x1, kCar_hit_big_bang = 0x2, kCar_hit_very_big = 0x4 };
enum { kTrail_point_capacity = 25 };

// The way a pursued car went, oldest point first, for pursuers that lost
// sight of it.
struct tPursuee_trail {
    int32_t trail_users;  // 0: not recording
    br_vector3 trail_points[kTrail_point_capacity];
    br_vector3 trail_last_direction;
    uint32_t trail_next_sample_time;
    uint8_t trail_point_count;  // 2..25 while recording
    uint8_t trail_turned;       // turned more than 30 degrees since the last point
    uint8_t trail_moved_on;     // the oldest point was dropped this frame
};

struct tCar_frame_state {
    br_matrix34 matrix;
    br_vector4 direction;
    br_vector3 velocity;
    br_vector3 impact;
};

struct tSonk_source;

// index, hidden, body, driver (tDriver), car_master_actor, car_ID,
// head_value and last_hit_by are the shared head.
// A car flag: sparks fly from the record's scrapes whatever its driver kind.
constexpr uint32_t kCar_flag_sparky = 1u << 21;

struct tCar_spec : tVehicle_head {
    br_matrix34 car_matrix;
    br_vector3 pos;
    br_vector3 cmpos;
    int32_t shrapnel_material_count;
    br_vector3 direction;
    br_material* shrapnel_materials[kMax_shrapnel_materials];
    uint16_t smoke_points[kZorevu_unit_count];
    char name[kCar_name_capacity];
    char driver_name[kCar_name_capacity];
    char extra_names[3][kCar_extra_name_capacity];
    tCockpit_images cockpit_images;
    // The gear strip: kGear_strip_frames frames stacked (reverse, neutral,
    // then the forward gears), drawn on the rev texture at its place per
    // head-up layout set; null: none.
    br_pixelmap* gear_strip;
    int32_t gear_strip_x[2], gear_strip_y[2];
    int32_t anim_slot;
    int32_t race_flags[4];
    uint32_t car_flags;  // kCar_flag_sparky
    int32_t stealworthy;
    int32_t physics_on;
    int32_t knocked_out;
    int32_t knocked_out_at_frame_start;
    tCockpit_positions cockpit_positions;
    int32_t diz_revs;
    tCockpit_lists cockpit_lists;
    int32_t is_not_player;
    int32_t anim_count;
    int32_t anim_steer[kMax_anim_steer];
    int32_t anim_wheel_a[4], anim_wheel_b[4];
    int32_t anim_extra_a[2], anim_extra_b[2];
    int32_t anim_driven_spin[4];
    int32_t anim_free_spin[4];
    int32_t grid_values[3];
    tCockpit_camera cockpit_camera;
    // The rear-view mirror's screen rectangle (left, top, right, bottom); empty: no mirror.
    int32_t mirror_rect[4];
    float anim_value_a, anim_value_b, anim_value_c, anim_value_d, anim_value_e, anim_value_f;
    float driven_wheel_circumference;
    float free_wheel_circumference;
    float power_up_values[2];
    float power_up_factors[4];
    tZorevu_unit zorevu_units[kZorevu_unit_count];
    int32_t last_impact_direction;
    tZorevu_clause_list zorevu_clauses[kZorevu_direction_count];
    tHeadup_layout headup_layouts[2];
    br_actor* car_model_actor;
    br_actor* car_main_model_actor;
    int32_t detail_level_count;
    int32_t current_detail_level;
    float detail_distances[kMax_detail_levels];
    br_model* shell_model;
    br_matrix34 old_frame_matrices[kOld_frame_matrices];
    tCar_mechanics mechanics;
    br_actor* wheel_actors[kCar_wheel_actors];
    br_actor* pivot_actors[kCar_wheel_actors];
    tCar_frame_state frame_start_state;
    uint32_t oil_spills_touched;
    float ped_radius_squared;
    int32_t power_up_slots[kCar_power_up_slots];
    br_pixelmap* camouflage_texture;  // forced onto every material by a power-up; null none
    int32_t upgrade_levels[kUpgrade_kinds];
    int32_t upgrade_maxima[kUpgrade_kinds];
    int32_t driver_sex;  // 0 "BOY", 1 "GIRL"
    float crush_term;
    tCrush_data* crush_data;
    int32_t crush_clean;   // nothing to repair: set by a finished repair, cleared by every dent
    uint32_t repair_time;  // grows by the time spent repairing (and 100000 a full repair)
    br_vector3 camera_positions[2];
    int32_t turn_off_material_count;
    tTurn_off_material turn_off_materials[kMax_turn_off_materials];
    uint16_t first_material, last_material;

    // ---- dynamics state (the values the reset starts them from)
    uint32_t controls;
    int32_t analogue_steer_left, analogue_steer_right;  // -1 none
    int32_t analogue_accelerate, analogue_brake;        // -1 none
    int32_t step_time_override;                         // -1: the physics step's own time
    float speed;
    int32_t contact_this_frame;
    float mass_multiplier;
    float grip_multiplier;
    float engine_power_multiplier;
    float curvature;
    float steering_rate;
    float zorevu_steering_offset;
    float suspension_length[4];
    float suspension_change[4];
    int32_t wheels_on_ground;
    int32_t sliding;
    int32_t front_off_edge;
    float drive_torque;
    float brake_force;
    float engine_torque;
    float revs;
    float speed_revs;
    int32_t gear;
    int32_t clutch_locked;
    int32_t gear_hold;
    float impact_strength;  // the frame's summed contact strength (squared damage vectors)
    // Where the frame's first damaging contact lay along the body box's x,
    // y and z (0..1 from the minimum face; 0 on an axis of no size).
    float impact_fractions[3];
    // The car-frame velocity at the frame's start: its largest component
    // gives the direction the car met a collision from.
    br_vector3 impact_vector;
    float frame_start_speed;
    uint32_t last_hit_time;  // platform clock, ms
    tCar_spec* last_culprit;
    uint32_t last_aggressor_time;
    tCar_spec* last_aggressor;
    int32_t model_render_byte;
    // The force model's per-wheel state, slots rear-left, rear-right,
    // front-left, front-right: the ground's material modifier entry, its
    // normal (world) and the damage offsets (front-left, front-right,
    // rear-left, rear-right).
    int32_t wheel_material[4];
    br_vector3 wheel_ground_normal[4];
    float wheel_zorevu_offsets[4];
    // The damage level whose tilt each wheel actor carries (30 or below: none).
    int32_t wheel_tilt_levels[4];
    br_vector3 ground_normal_sum;  // car frame
    tCollision_object* standing_on_body;
    uint32_t skid_point_set;    // a bit per wheel, cleared every step
    uint32_t wheels_touching;   // a bit per wheel on the ground in the last step
    int32_t dust_time[4];       // ms to each wheel's next dust puff
    br_vector3 skid_points[4];  // world
    float oil_grip[4];          // 1 off oil
    // Skid marks per wheel: the strip being laid (0xffff none), its start
    // and last points, the previous contact point and normal, the length
    // laid in the chain, the smear left on the tyre (world units) and its
    // material (null: the default smear); a bit per wheel while a mark is
    // in progress.
    uint16_t skid_strips[4];
    br_vector3 skid_starts[4];
    br_vector3 skid_lasts[4];
    br_vector3 skid_previous_points[4];
    br_vector3 skid_previous_normals[4];
    float skid_chain_lengths[4];
    float smear_left[4];
    br_material* smear_materials[4];
    uint32_t skid_in_progress;
    // Oil under the wheels: the skid time left (seconds of physics steps),
    // the grip and the value the last pool gave.
    float oil_skid_times[4];
    float oil_wheel_grips[4];
    int32_t oil_wheel_values[4];
    float rear_grip_total, front_grip_total;
    int32_t hug_surface;
    int32_t volume_effect_reduced;
    float powerup_effect_rate;
    uint8_t split_state;  // 0 whole; 1 split in two; 2 a rebuilt car

    // ---- kept for the race flow
    int32_t is_target;  // a car to kill in a race of kind 1

    // ---- the action replay: the damage levels last recorded, and whether
    // the car's damage changes are recorded (the player's car)
    int8_t piped_damage[kZorevu_unit_count];
    int32_t damage_piped;

    // ---- per-frame car work (cleared by the car reset)
    int32_t shell_ok;      // close up the car may be drawn as its shell
    uint8_t off_screen;    // the root actor's mark: out of every camera's sight
    uint32_t light_flags;  // kLight_brake, kLight_reverse
    tRoll_over_watch roll_over;
    float fly_speed;   // lift-off flight: the travel speed
    int32_t fly_axis;  // and the row of the matrix it follows (starts at 2)

    // ---- engine sound
    int32_t engine_sound_id;     // 0: the sound layer's default engine
    br_vector3 engine_velocity;  // the body's velocity, copied for the source each frame
    tSonk_source* engine_source;
    // ---- the opponents' view of the car (reset at each race start)
    // The hits of the last frame: kCar_hit_counted, kCar_hit_big_bang and
    // kCar_hit_very_big, with the car that hit this one and the car it hit.
    uint32_t ai_hit_flags;
    tCar_spec* ai_last_attacker;
    tCar_spec* ai_last_hit_car;
    uint32_t ai_last_hit_time;            // AI clock, ms
    uint32_t last_collision_with_player;  // AI clock, ms
    tPursuee_trail trail;                 // the player's car only
    int16_t nearest_path_section;         // the player's car only: -1 when not known
    uint32_t nearest_path_section_due;    // when it is looked up again
    // ---- recovery and the driving keys
    // Where a recovery puts the car back, newest first: all the start
    // placement at set-up (ResetRecoveryPositions), then the player's safe
    // placements pushed in front while the car drives.
    br_matrix34 recovery_positions[kRecovery_position_count];
    uint32_t recovery_due_time;  // race ms of a network recovery; 0 none
    // The wheel-spin key: its level (negative: no wheel spin), the pressed
    // marker and the hold value.
    int32_t wheel_spin_level;
    int32_t wheel_spin_pressed;
    int32_t wheel_spin_hold;
};

// Every recovery position becomes the car's placement (its root actor's
// transform): called where the car is placed at set-up.
void ResetRecoveryPositions(tCar_spec* car);

// The player's car: one record for the whole run.
extern tCar_spec gSelf_car;
extern tCar_spec* gSelf_car_spec;
// The car the camera follows.
extern tCar_spec* gViewed_car;
// The car being loaded (null between loads).
extern tCar_spec* gCar_being_loaded;
// The cars by loading slot (slot 0 the player's).
extern tCar_spec* gLoaded_cars[kCar_loading_slots];
// The player's car's root actor and car file name.
extern br_actor* gSelf_car_actor;
extern char gPlayer_car_name[kCar_name_capacity];

#endif
