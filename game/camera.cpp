// The race camera's modes, the chase camera with its swing and height
// smoothing, the in-car and free cameras, and the watched car.
#include "game/camera.h"

#include <cmath>
#include <cstring>

#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "commands/commands.h"
#include "game/camera_clearance.h"
#include "game/frame_render.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "kit/maths.h"
#include "network/network.h"
#include "physics/collision.h"
#include "physics/prax.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/packed_file.h"
#include "platform/shared_records.h"
#include "race/general_tables.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

// The mode that UpdateCamera places the camera by. It is checked against the tables below on each
// update and replaced when it is not usable, for instance when a replay ends. The chase modes
// share the gChase and gSwing state, which carries over from frame to frame and is started afresh
// by ResetCameraDirection.
int gCamera_mode = eCamera_chase;
int gReplay_camera_mode = eCamera_incident;
// Indexed by mode, 1 for usable. Modes 1 to 3 are open in replays but not live, and 5 and 6 in
// neither. CameraModeUsable adds further conditions for the drone and pedestrian modes.
const uint8_t gCamera_live_modes[kCamera_mode_count] = {1, 0, 0, 0, 1, 0, 0, 1, 1};
const uint8_t gCamera_replay_modes[kCamera_mode_count] = {1, 1, 1, 1, 1, 0, 0, 1, 1};

// Sets both distance and height: the square root is added to the distance and the square to the
// height. At 0.2 the camera is 0.447 + 0.580 = 1.027 away and 0.04 + 0.3 = 0.34 above the smoothed
// height.
float gChase_zoom = 0.2f;
// The player's turn of the view in angle units, 65536 to a full circle. It is stored unsigned and
// read through SignedYaw, so 65535 means -1.
br_angle gChase_yaw = 0;
// Set when both turn keys are down, which centres the yaw. It blocks turning until both are
// released, so letting go of one key first does not spoil the centring.
int gChase_turn_hold = 0;
// 1 when the view looks along the car's positive z axis, as when it follows a car that backs up.
// The car's front is negative z. The yaw is applied with the opposite sign while this is set.
int gChase_reversed = 0;
// Horizontal unit vector from the camera towards the target. The camera stands at the target minus
// this times the distance.
br_vector3 gChase_direction = {{0.0f, 0.0f, -1.0f}};
float gChase_height = 0.0f;
int gChase_height_frozen = 0;
// 0 follows the travel, above 0 keeps the camera where it stands, -1 marks a car that has just
// moved off from such a stay, and -2 a reset, which the next placement turns into 0.
int gChase_stay = -2;
br_vector3 gChase_last_position = {};
float gChase_min_distance = 0.6f;
// Speed of the running swing in angle units per 100 ms; 0 means that no swing is running.
uint16_t gSwing_rate = 0;
int gSwing_fast = 0;
int gIncar_return_mode = eCamera_chase;
// -1 matches no mode, so the first update counts as a mode change and sets the field of view.
int gLast_camera_mode = -1;
// 0 is the car's first camera position, 1 its second, and values between are a mix of the two.
float gIncar_eye_blend = 1.0f;

// What the free camera circles: 1 the point, 2 the car, 3 the actor. Any other value, or a missing
// car or actor, falls back to the car being viewed.
int gFree_target_kind = 0;
br_vector3 gFree_target_point = {};
tCar_spec* gFree_target_car = nullptr;
br_actor* gFree_target_actor = nullptr;

tCamera_setting gCamera_settings[2] = {};
float gCamera_distance_limits[kCamera_distance_limit_count] = {};

namespace {

constexpr float kDistance_base = 0.5797101f;
constexpr float kHeight_base = 0.3f;
constexpr float kDegree = 182.04444f;  // angle units
constexpr float kRadian_to_angle = 10430.378f;
constexpr float kShort_vector = 2.3841858e-7f;  // 2^-22
constexpr float kStanding_speed = 0.0001f;
constexpr float kMoving_speed = 0.0006f;

// Milliseconds since the travel turned against the view, or -1 when no such wait is running. At
// 500 the view may flip.
int gFlip_timer = -1;
// The travel direction used last frame, stored after any negation but before the yaw is applied.
br_vector3 gLast_travel = {{0.0f, 0.0f, -1.0f}};
br_angle gLast_yaw = 0;
// 1 while a standing car's steering angle turns the travel direction, 0 while it is held in
// gChase_yaw instead, which happens when the camera looks from the side.
int gSteer_turn_flag = 1;
int gOrbit_on = 0;
float gLast_finite_hither = 1.0f;
float gIncar_blend_rate = 0.0f;
// 1 or 0 for the end the eye is moving to, -1 when it is at rest.
int gIncar_blend_target = -1;
float gFree_turn_rate = 0.0f;
float gFree_zoom_rate = 0.0f;
float gFree_rise_rate = 0.0f;

br_camera* CameraData() { return gCamera != nullptr ? static_cast<br_camera*>(gCamera->type_data) : nullptr; }

br_matrix34* CameraMatrix() { return &gCamera->t.t.mat; }

// Turns (x, z) about the vertical by angle a.
void TurnHorizontal(br_vector3* v, float a) {
    // A positive angle takes (0, 0, -1) towards (-1, 0, 0), which it reaches at 90 degrees.
    float c = std::cos(a), s = std::sin(a);
    float x = v->v[0], z = v->v[2];
    v->v[0] = x * c + z * s;
    v->v[2] = z * c - x * s;
}

float AngleToRadians(int angle) { return static_cast<float>(angle) * (1.0f / kRadian_to_angle); }

// Normalises the horizontal part; (1, 0, 0) when too short.
void NormaliseHorizontal(br_vector3* v) {
    v->v[1] = 0.0f;
    float length = std::sqrt(v->v[0] * v->v[0] + v->v[2] * v->v[2]);
    // The velocity of a standing car comes through here, and dividing by its zero length would
    // spoil the direction.
    if (length < kShort_vector) {
        BrVector3Set(v, 1.0f, 0.0f, 0.0f);
        return;
    }
    v->v[0] /= length;
    v->v[2] /= length;
}

// The yaw as a signed angle (-32768..32767).
int SignedYaw(br_angle yaw) { return static_cast<int16_t>(yaw); }

// Brings a mode's own state up to date on entry: the chase modes start from the present travel
// instead of an old direction, and the free camera goes back to the viewed car.
void FollowModeSwitch(int mode) {
    if (mode == eCamera_chase || mode == eCamera_body_chase || mode == eCamera_swinging_chase) {
        ResetCameraDirection();
    } else if (mode == eCamera_free) {
        gFree_target_kind = 0;
        gFree_target_car = gViewed_car;
    }
}

int StepMode(int mode) {
    // With action key 8 held the modes run backwards. Both directions wrap, so mode 0 steps back
    // to kCamera_mode_count - 1, and a mode outside the range is brought into it.
    if (ActionKeyDown(8)) {
        mode--;
        return mode < 0 || mode >= kCamera_mode_count ? kCamera_mode_count - 1 : mode;
    }
    mode++;
    return mode >= kCamera_mode_count || mode < 0 ? 0 : mode;
}

// The next usable mode from the current one; the current one when none is.
int NextUsableMode(int mode) {
    // As many steps as there are modes, so the starting mode is tried last and comes back if it is
    // the one usable choice.
    for (int i = 0; i < kCamera_mode_count; i++) {
        mode = StepMode(mode);
        if (CameraModeUsable(mode)) {
            return mode;
        }
    }
    return eCamera_chase;
}

// Replays and live driving keep separate choices, so changing the view in a replay leaves the
// player's driving view alone.
void RememberMode(int mode) {
    if (gAction_replay_playing) {
        gReplay_camera_mode = mode;
    } else {
        gCamera_type = mode;
    }
}

// Swing smoothing: the wanted direction w becomes the camera's direction.
void SwingChaseDirection(const tCar_spec* car, const br_matrix34* followed, br_vector3* w, float speed,
                         uint32_t frame_time, int yaw_changed) {
    br_vector3 z_axis = {{followed->m[2][0], followed->m[2][1], followed->m[2][2]}};
    // Positive when the wanted direction points the way the car faces, negative when the car
    // travels backwards.
    float m = -BrVector3Dot(&z_axis, w);
    // The car's spin about the vertical, in radians per second. A followed pedestrian has no car
    // and counts as not spinning.
    float v = car != nullptr && car->body != nullptr ? car->body->angular_velocity.v[1] : 0.0f;
    float rate_step = gSwing_fast ? 0.06f : 0.04f;
    if (gFlip_timer > 500) {
        gFlip_timer = -1;
    }
    if (gFlip_timer >= 0) {
        gFlip_timer += static_cast<int>(frame_time);
    }
    // Travel and view agree about which way the car is going, so a pending flip is dropped.
    if ((m < 0.0f) == (gChase_reversed != 0)) {
        gFlip_timer = -1;
    } else if (BrVector3Dot(w, &gLast_travel) <= 0.0f || gFlip_timer >= 0) {
        int flipped = 0;
        // A plain chase view that is not reversed never flips on a change of travel; it stays
        // behind the car while the car backs up. Other cases wait out the timer, or flip at once
        // when the car goes forwards again.
        if (gCamera_mode != eCamera_chase || gChase_reversed) {
            if (gFlip_timer < 0) {
                gFlip_timer = 0;
            }
            if (gFlip_timer >= 500 || m > 0.0f) {
                gFlip_timer = 500;
                // Going forwards needs less speed to flip the view than backing up does, and a
                // flying car does not flip it.
                float threshold = m > 0.0f ? kStanding_speed : kMoving_speed;
                if (std::fabs(speed) > threshold && !gCar_flying) {
                    gChase_reversed = !gChase_reversed;
                    gSwing_rate = static_cast<uint16_t>(200.0f * rate_step * kDegree);
                    int yaw = SignedYaw(gChase_yaw);
                    // Keeps a side view where it is. The base direction turns by 180 degrees and
                    // the yaw changes sign, so 60 degrees (10920) becomes 120 (21840) and the
                    // camera looks the same way as before.
                    if (yaw > 45 * 182 || yaw < -45 * 182) {
                        gChase_yaw = static_cast<br_angle>(32760 - gChase_yaw);
                    }
                    flipped = 1;
                }
            }
        }
        if (!flipped) {
            // Until the flip is allowed the view holds its old direction. The negated vector also
            // goes into gLast_travel, so next frame's travel still opposes it and the wait
            // continues.
            BrVector3Negate(w, w);
        }
    } else {
        // The travel itself did not turn; the car spun round under it. The flag changes at once,
        // and negating a side yaw cancels the sign change that comes with the flag.
        gChase_reversed = !gChase_reversed;
        int yaw = std::abs(SignedYaw(gChase_yaw));
        if (yaw > 45 * 182 && yaw < 135 * 182) {
            gChase_yaw = static_cast<br_angle>(-gChase_yaw);
        }
    }
    gLast_travel = *w;
    if (!gCar_flying) {
        float yaw = AngleToRadians(SignedYaw(gChase_yaw));
        TurnHorizontal(w, gChase_reversed ? -yaw : yaw);
    }
    // q is the cosine of the angle between the present and wanted directions. The sign of side
    // tells which way round is shorter, matching the sign TurnHorizontal takes.
    float q = w->v[0] * gChase_direction.v[0] + w->v[2] * gChase_direction.v[2];
    float side = gChase_direction.v[2] * w->v[0] - gChase_direction.v[0] * w->v[2];
    // More than 60 degrees to go with a centred yaw calls for the fast swing.
    if (q < 0.5f && gChase_yaw == 0) {
        gSwing_fast = 1;
        rate_step = 0.06f;
    }
    float seconds = static_cast<float>(frame_time) * 0.001f;
    // The least turn of this frame: the car's own spin plus 5 degrees a second, so the camera
    // cannot fall behind a spinning car. At 1 radian a second and 40 ms it is about 0.043 radians.
    float min_turn = (std::fabs(v) + 5.0f * static_cast<float>(M_PI) / 180.0f) * seconds;
    // Rounding can push q just past 1, where acos has no value.
    float between = std::acos(std::fmax(-1.0f, std::fmin(1.0f, q)));
    int use_w = 1;
    if (gSwing_rate == 0 && q > 0.0f && between < min_turn) {
        use_w = 1;
    } else if (!gCar_flying && !yaw_changed) {
        if (gSwing_rate == 0) {
            // A swing starts at 2 degrees per 100 ms at the normal rate step, stored as 364.
            gSwing_rate = static_cast<uint16_t>(50.0f * rate_step * kDegree);
        }
        float turn = AngleToRadians(gSwing_rate) * static_cast<float>(frame_time) / 100.0f;
        turn = std::fmax(turn, min_turn);
        // Swings by one step while that still falls short of the wanted direction. Otherwise the
        // wanted direction is taken as it is and the swing ends below.
        if (std::cos(turn) > q) {
            float sign = side >= 0.0f ? 1.0f : -1.0f;
            // When the directions are over about 134 degrees apart and the car spins fast, the
            // shorter way is given up if it has the same sign as the spin.
            if (q < -0.7f && std::fabs(v) > 0.8f && (v >= 0.0f) == (side >= 0.0f)) {
                sign = -sign;
            }
            br_vector3 turned = gChase_direction;
            TurnHorizontal(&turned, turn * sign);
            *w = turned;
            // The swing speeds up as it goes. A 40 ms frame adds 1.6 degrees per 100 ms at the
            // normal step, up to a cap of 10, or 40 when fast.
            float grown = static_cast<float>(gSwing_rate) + static_cast<float>(frame_time) * rate_step * kDegree;
            float cap = (gSwing_fast ? 40.0f : 10.0f) * kDegree;
            gSwing_rate = static_cast<uint16_t>(std::fmin(grown, cap));
            use_w = 0;
        }
    }
    // The camera has caught up, so the next swing starts slowly again and a pending move-off ends.
    if (use_w) {
        gSwing_rate = 0;
        gChase_stay = 0;
        gSwing_fast = 0;
    }
}

// The orbit after the race: zoom and yaw kept in slot 0 while it runs.
int UpdateRaceOverOrbit() {
    int on = GetRaceVariable(99) == 0 && gRace_over_time != 0 && !gAction_replay_playing && gViewed_car != nullptr &&
             (gViewed_car == gSelf_car_spec || gViewed_car->knocked_out);
    // Acts on the change of state, so the player's zoom and yaw are saved once on entry and
    // restored once on exit, not on each frame.
    if (on && !gOrbit_on) {
        RecordCameraSetting(0);
    } else if (!on && gOrbit_on) {
        RecallCameraSetting(0);
    }
    gOrbit_on = on;
    return on;
}

// The look keys of this frame with the orbit's own.
int LookKeysForFrame(int orbit) {
    int keys = gLook_keys;
    if (orbit && !gCamera_blocked) {
        // The orbit presses the zoom keys itself in place of the player: up to 1.0 and down from
        // above it, so the zoom settles at 1. A blocked camera leaves the player's keys in force.
        keys &= ~(kLook_up | kLook_down);
        keys |= gChase_zoom <= 1.0f ? kLook_up : kLook_down;
    }
    // Once the player's own car has almost stopped, the view turns round it by a held left key.
    if (orbit && gSelf_car_spec != nullptr && std::fabs(CarSpeed(gSelf_car_spec)) < 0.0014492753f) {
        keys = (keys | kLook_left) & ~kLook_right;
    }
    return keys;
}

// Zoom and turn by the look keys; 1 when the yaw changes this frame.
int ApplyLookKeys(int keys, int orbit, uint32_t frame_time) {
    if (gMap_mode == 2 || gCockpit_on || (gAction_replay_playing && gCamera_mode > 0)) {
        return 0;
    }
    // The zoom changes by 0.5 a second, or 0.02 in a 40 ms frame, and at a third of that in the
    // orbit.
    float step = static_cast<float>(frame_time) * 0.0005f / (orbit ? 3.0f : 1.0f);
    if (keys & kLook_up) {
        float limit = orbit && gChase_zoom <= 1.0f ? 1.0f : 2.0f;
        gChase_zoom = std::fmin(gChase_zoom + step, limit);
    } else if (keys & kLook_down) {
        float limit = orbit ? 1.0f : (gCamera_mode == eCamera_pedestrian ? 0.001f : 0.1f);
        gChase_zoom = std::fmax(gChase_zoom - step, limit);
    }
    int left = (keys & kLook_left) != 0, right = (keys & kLook_right) != 0;
    if (left && right) {
        gChase_yaw = 0;
        gChase_turn_hold = 1;
        return 1;
    }
    if (!left && !right) {
        gChase_turn_hold = 0;
        return 0;
    }
    if (gChase_turn_hold) {
        return 0;
    }
    // 50 degrees a second: a 40 ms frame gives 2 degrees, or 364 units.
    int turn = static_cast<int>(static_cast<float>(frame_time) * 0.05f * kDegree);
    // The yaw is applied negated while reversed, so the keys swap to keep turning the view the
    // same way.
    int up = gChase_reversed ? left : right;
    gChase_yaw = static_cast<br_angle>(gChase_yaw + (up ? turn : -turn));
    return 1;
}

// The steering angle of a standing car, in angle units.
int StandingSteerAngle(const tCar_spec* car) {
    const br_vector3* wheels = car->mechanics.wheel_positions;
    // The distance between two wheels along the car, times the curvature, is the tangent of the
    // steering angle. A curvature of 0.2 over a length of 1 gives 0.197 radians, or 2058 units.
    float length = std::fabs(wheels[2].v[2] - wheels[0].v[2]);
    return static_cast<int>(std::atan(car->curvature * length) * kRadian_to_angle);
}

void PlaceStayingCamera(const br_vector3* position, float d, uint32_t frame_time, br_vector3* camera) {
    br_vector3 offset;
    // Starts from last frame's camera position and turns it by what the yaw has changed since.
    // Just x and z of the result count, as PlaceChaseCamera sets the height afterwards.
    BrVector3Sub(&offset, &gChase_last_position, position);
    TurnHorizontal(&offset, AngleToRadians(SignedYaw(static_cast<br_angle>(gChase_yaw - gLast_yaw))));
    float distance = std::sqrt(offset.v[0] * offset.v[0] + offset.v[2] * offset.v[2]);
    if (gCamera_mode != eCamera_chase && distance > d) {
        // Outside plain chase mode a camera that is too far away is drawn in. At distance 3 with d
        // at 1 and 40 ms, fraction is 0.053 and keep 0.964, so it moves in to about 2.89. A frame
        // so long that the fraction reaches 1 leaves it in place.
        float fraction = static_cast<float>(frame_time) * 0.001f * (distance + 1.0f) / distance;
        if (fraction < 1.0f) {
            float keep = 1.0f - fraction * (distance - d) / distance;
            offset.v[0] *= keep;
            offset.v[2] *= keep;
        }
    }
    BrVector3Add(camera, position, &offset);
}

void UpdateChaseHeight(const br_vector3* position, const br_vector3* velocity, float d, int sweeping,
                       uint32_t frame_time) {
    if (gChase_height_frozen || (gAction_replay_playing && IsReplayPaused())) {
        return;
    }
    float point = position->v[1];
    float t = static_cast<float>(frame_time) * 0.001f;
    // After a gap of five seconds or more, smoothing from the old height has no meaning.
    if (frame_time >= 5000) {
        gChase_height = point;
    } else if (sweeping) {
        // The descent at the start of a race: 5 units a second, never below the target, and at
        // most 1 unit in a call however long the frame.
        gChase_height = std::fmax(gChase_height - 5.0f * std::fmin(t, 0.2f), point);
    } else {
        // Moves towards the target by a share that stays below 1 for any frame time, so it cannot
        // overshoot. At 40 ms it closes a sixth of the gap.
        gChase_height = (point * t * 5.0f + gChase_height) / (1.0f + t * 5.0f);
    }
    // When the target climbs, the smoothed height may trail it just so far, growing with its rise
    // speed and the distance, so the camera does not sink out of sight below it.
    if (velocity->v[1] * d > 0.0f) {
        float lift = gChase_zoom * gChase_zoom + kHeight_base;
        gChase_height = std::fmax(gChase_height, point - velocity->v[1] * d - lift / 2.0f);
    }
}

void SetCameraPosition(const br_vector3* p) {
    br_matrix34* m = CameraMatrix();
    m->m[3][0] = p->v[0];
    m->m[3][1] = p->v[1];
    m->m[3][2] = p->v[2];
}

br_model* CarModel(const tCar_spec* car) { return car != nullptr ? car->shell_model : nullptr; }

const br_matrix34* CarMatrix(const tCar_spec* car) { return &car->car_master_actor->t.t.mat; }

void CarPosition(const tCar_spec* car, br_vector3* out) {
    const br_matrix34* m = CarMatrix(car);
    BrVector3Set(out, m->m[3][0], m->m[3][1], m->m[3][2]);
}

}  // namespace

float CarSpeed(const tCar_spec* car) { return car->speed; }

void CarVelocity(const tCar_spec* car, br_vector3* out) {
    if (car->body != nullptr) {
        *out = car->body->velocity;
    } else {
        BrVector3SetZero(out);
    }
}

int CameraModeUsable(int mode) {
    if (mode < 0 || mode >= kCamera_mode_count) {
        return 0;
    }
    const uint8_t* table = gAction_replay_playing ? gCamera_replay_modes : gCamera_live_modes;
    if (table[mode] != 1) {
        return 0;
    }
    // The drone mode also needs permission, and the pedestrian mode at least one pedestrian to
    // watch.
    if (mode == eCamera_drone && !IsDroneCamAllowed()) {
        return 0;
    }
    return mode != eCamera_pedestrian || gPedestrian_count > 0;
}

// Unlike CycleCameraMode this does not record the mode as the player's choice; callers that want
// that call RememberMode too.
void SetCameraMode(int mode) {
    gCamera_mode = mode;
    FollowModeSwitch(mode);
    UpdateCarBodyMaterialsForView(gSelf_car_spec, mode == eCamera_in_car);
}

void CycleCameraMode() {
    gCamera_mode = NextUsableMode(gCamera_mode);
    RememberMode(gCamera_mode);
    FollowModeSwitch(gCamera_mode);
    UpdateCarBodyMaterialsForView(gSelf_car_spec, gCamera_mode == eCamera_in_car);
}

void ToggleInCarCamera() {
    // Going in needs the player's own car in view. While the cockpit is on, the toggle works
    // whichever car is viewed.
    if (gMap_mode == 2 || (gViewed_car != gSelf_car_spec && !gCockpit_on)) {
        return;
    }
    if (gCamera_mode != eCamera_in_car) {
        gIncar_return_mode = gCamera_mode;
        gCamera_mode = eCamera_in_car;
    } else if (CameraModeUsable(gIncar_return_mode)) {
        gCamera_mode = gIncar_return_mode;
        FollowModeSwitch(gCamera_mode);
    } else {
        gCamera_mode = eCamera_chase;
        ResetCameraDirection();
    }
    UpdateCarBodyMaterialsForView(gSelf_car_spec, gCamera_mode == eCamera_in_car);
}

void UpdateCarBodyMaterialsForView(tCar_spec* car, int in_car) {
    if (car == nullptr) {
        return;
    }
    int count = car->turn_off_material_count;
    // A count outside the array is treated as an empty list, so the loop stays within the entries.
    if (count < 0 || count > kMax_turn_off_materials) {
        count = 0;
    }
    for (int i = 0; i < count; i++) {
        tTurn_off_material* entry = &car->turn_off_materials[i];
        br_material* material = entry->material;
        if (material == nullptr) {
            continue;
        }
        // From outside, each listed material is two-sided. From inside, just those showing one of
        // their listed pixelmaps stay so. The null test stops an empty entry from matching a
        // material without a colour map.
        int keep = !in_car;
        for (int k = 0; k < entry->count && k < kMax_turn_off_pixelmaps && !keep; k++) {
            keep = entry->pixelmaps[k] != nullptr && entry->pixelmaps[k] == material->colour_map;
        }
        if (keep) {
            material->flags |= BR_MATF_TWO_SIDED;
        } else {
            material->flags &= ~static_cast<br_uint32>(BR_MATF_TWO_SIDED);
        }
        // The renderer takes up changed flags through this call.
        BrMaterialUpdate(material, BR_MATU_ALL);
    }
}

void ResetCameraDirection() {
    // Outside a race the player's own car is used. Without a car or its actor the old direction
    // stays.
    tCar_spec* car = gRace_in_progress ? gViewed_car : gSelf_car_spec;
    if (car == nullptr || car->car_master_actor == nullptr) {
        return;
    }
    const br_matrix34* m = CarMatrix(car);
    gChase_height = m->m[3][1];
    CarVelocity(car, &gChase_direction);
    NormaliseHorizontal(&gChase_direction);
    br_vector3 z_axis = {{m->m[2][0], m->m[2][1], m->m[2][2]}};
    // Worked out before the yaw is applied, since its sign decides which way the yaw turns the
    // direction.
    gChase_reversed = BrVector3Dot(&gChase_direction, &z_axis) > 0.0f;
    float yaw = AngleToRadians(SignedYaw(gChase_yaw));
    TurnHorizontal(&gChase_direction, gChase_reversed ? -yaw : yaw);
    gLast_travel = gChase_direction;
    gChase_height_frozen = 0;
    gChase_stay = -2;
    gChase_min_distance = 0.6f;
    // Early in the countdown the camera starts 10 units up. PlaceChaseCamera then sees it above
    // the car and lowers it at 5 units a second, about two seconds in all.
    if (gCountdown > 4 && (gNet_mode == 0 || NetGameStartMode() != 0)) {
        gChase_height += 10.0f;
    }
}

// Holds the chase height where it is. ResetCameraDirection lifts the hold and takes the car's
// height afresh.
void RequestCameraReset() { gChase_height_frozen = 1; }

void InitRaceCamera() { ClearNetWatching(); }

void SetCameraDistanceLimits(float limit) {
    for (float& l : gCamera_distance_limits) {
        l = limit;
    }
}

void RecordCameraSetting(int slot) {
    // A slot in use is not overwritten, so the first setting saved is the one that comes back.
    // RecallCameraSetting empties the slot for the next use.
    if (slot < 0 || slot > 1 || gCamera_settings[slot].in_use) {
        return;
    }
    gCamera_settings[slot] = {1, gChase_zoom, gChase_yaw};
}

void RecallCameraSetting(int slot) {
    if (slot < 0 || slot > 1 || !gCamera_settings[slot].in_use) {
        return;
    }
    gChase_zoom = gCamera_settings[slot].zoom;
    gChase_yaw = gCamera_settings[slot].yaw;
    gCamera_settings[slot].in_use = 0;
}

void PlaceChaseCamera(tCar_spec* car, const br_matrix34* followed, const br_vector3* position, float speed,
                      const br_vector3* velocity, uint32_t frame_time) {
    // The cockpit leaves the camera alone, but the yaw is still noted so that no turn has piled up
    // when the chase view returns.
    if (gCockpit_on) {
        gLast_yaw = gChase_yaw;
        return;
    }
    // True while the camera is still coming down during the countdown. The yaw is held at zero for
    // that time and counts as changed, which also keeps the swing from easing.
    int sweeping = gCountdown != 0 && gChase_height - position->v[1] > 0.001f;
    if (sweeping) {
        gChase_yaw = 0;
    }
    int orbit = UpdateRaceOverOrbit();
    int yaw_changed = ApplyLookKeys(LookKeysForFrame(orbit), orbit, frame_time) || sweeping;

    br_vector3 z_axis = {{followed->m[2][0], followed->m[2][1], followed->m[2][2]}};
    // The target has moved off, so a staying camera starts to follow again and decides anew which
    // way the travel goes.
    if (std::fabs(speed) > kMoving_speed && gChase_stay > 0) {
        gChase_stay = -1;
        gChase_reversed = gCamera_mode == eCamera_chase ? 0 : BrVector3Dot(velocity, &z_axis) > 0.0f;
    }
    if (gCar_flying || gChase_turn_hold || gChase_stay == -2 || gCamera_mode == eCamera_body_chase) {
        gChase_stay = 0;
    }
    float d = std::sqrt(gChase_zoom) + kDistance_base;
    br_vector3 camera;
    if (gChase_stay <= 0) {
        br_vector3 w = *velocity;
        // This mode looks along the car's facing instead of its travel.
        if (gCamera_mode == eCamera_body_chase) {
            BrVector3Negate(&w, &z_axis);
        }
        w.v[1] = 0.0f;
        int theta = 0;
        if (car != nullptr && std::fabs(car->speed) <= kStanding_speed && gChase_stay == 0) {
            theta = StandingSteerAngle(car);
        }
        if (yaw_changed) {
            // Folds the yaw into half a circle. From 8190 to 24570, 45 to 135 degrees, is a view
            // from the side. On crossing that edge the steering angle moves between the direction
            // and the yaw, so their sum stays the same and the view does not jump.
            int folded = gChase_yaw > 32760 ? gChase_yaw - 32760 : gChase_yaw;
            if (folded > 8190 && folded < 24570 && gSteer_turn_flag) {
                gSteer_turn_flag = 0;
                gChase_yaw = static_cast<br_angle>(gChase_yaw + (gChase_reversed ? -theta : theta));
            } else if (!(folded > 8190 && folded < 24570) && !gSteer_turn_flag) {
                gSteer_turn_flag = 1;
                gChase_yaw = static_cast<br_angle>(gChase_yaw + (gChase_reversed ? theta : -theta));
            }
        }
        if (gSteer_turn_flag && !gCar_flying && gCamera_mode != eCamera_body_chase) {
            TurnHorizontal(&w, AngleToRadians(theta));
        }
        NormaliseHorizontal(&w);
        if (gCamera_mode == eCamera_body_chase || gCar_flying) {
            gChase_reversed = 0;
        }
        // With no time passing, a paused replay does not advance the swing.
        uint32_t swing_time = gAction_replay_playing && IsReplayPaused() ? 0 : frame_time;
        SwingChaseDirection(car, followed, &w, speed, swing_time, yaw_changed);
        NormaliseHorizontal(&w);
        camera.v[0] = position->v[0] - w.v[0] * d;
        camera.v[2] = position->v[2] - w.v[2] * d;
        gChase_direction = w;
    } else {
        PlaceStayingCamera(position, d, frame_time, &camera);
    }
    UpdateChaseHeight(position, velocity, d, sweeping, frame_time);
    camera.v[1] = gChase_height + gChase_zoom * gChase_zoom + kHeight_base;
    // Stored before the collision, so a push from a wall does not become the position that a
    // staying camera keeps.
    gChase_last_position = camera;

    CollideCameraWithWorld(position, &camera, car != nullptr ? CarModel(car) : nullptr);
    // A blocked camera starts its height again from the target instead of easing down from a
    // height it could not use.
    if (gCamera_blocked && car != nullptr) {
        gChase_height = position->v[1];
    }
    SetCameraPosition(&camera);
    AimCameraAtPoint(position, 1.0f);
    gLast_yaw = gChase_yaw;
}

int PlacePedestrianCamera(uint32_t frame_time) {
    tBoner_actor* watched = GetWatchedPedActor();
    // Returning 0 makes UpdateCamera move on to the next usable mode.
    if (watched == nullptr) {
        return 0;
    }
    const br_matrix34* m = GetBonedActorMatrix(watched);
    br_vector3 position = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
    PlaceChaseCamera(nullptr, m, &position, BrVector3Length(&watched->velocity), &watched->velocity, frame_time);
    return 1;
}

void PlaceInCarCamera(tCar_spec* car, uint32_t frame_time) {
    // With the modifier held, the up and down keys do not move the eye.
    if ((gLook_keys & kLook_modifier) == 0) {
        if (gLook_keys & kLook_down) {
            gIncar_blend_target = 0;
            gIncar_blend_rate = 0.0002f;
        } else if (gLook_keys & kLook_up) {
            gIncar_blend_target = 1;
            gIncar_blend_rate = 0.0002f;
        }
    }
    if (gIncar_blend_target >= 0) {
        float step = gIncar_blend_rate * static_cast<float>(frame_time);
        gIncar_eye_blend += gIncar_blend_target ? step : -step;
        // The rate grows by a fixed amount per call, starting from 0.0002 a ms. A held key sets it
        // back each time, so the eye gathers speed after the key is released and runs on to the
        // end by itself.
        gIncar_blend_rate += 0.0001f;
        if (gIncar_eye_blend <= 0.0f || gIncar_eye_blend >= 1.0f) {
            gIncar_eye_blend = std::fmin(1.0f, std::fmax(0.0f, gIncar_eye_blend));
            gIncar_blend_target = -1;
        }
    }
    br_vector3 eye, world_eye, position;
    BrVector3Lerp(&eye, &car->camera_positions[0], &car->camera_positions[1], gIncar_eye_blend);
    const br_matrix34* m = CarMatrix(car);
    BrMatrix34ApplyP(&world_eye, &eye, m);
    *CameraMatrix() = *m;
    CarPosition(car, &position);
    CollideCameraWithWorld(&position, &world_eye, nullptr);
    // The matrix copied from the car carries the car's own position, so the eye's position has to
    // go in after it.
    SetCameraPosition(&world_eye);
}

void PlaceFreeCamera(tCar_spec* car, uint32_t frame_time) {
    int left = (gLook_keys & kLook_left) != 0, right = (gLook_keys & kLook_right) != 0;
    // Both turn keys together bring the view back behind the car with one chase placement and make
    // that car the target again.
    if (left && right) {
        ResetCameraDirection();
        br_vector3 position, velocity;
        CarPosition(car, &position);
        CarVelocity(car, &velocity);
        PlaceChaseCamera(car, CarMatrix(car), &position, CarSpeed(car), &velocity, frame_time);
        gFree_target_kind = 0;
        gFree_target_car = car;
        return;
    }
    // The rates grow with each call while a key is held and drop to zero on release, so a longer
    // press moves faster.
    gFree_turn_rate = left ? gFree_turn_rate - 0.00025f : right ? gFree_turn_rate + 0.00025f : 0.0f;
    br_vector3 car_position;
    CarPosition(car, &car_position);
    float car_top = car_position.v[1] + (car->body != nullptr ? car->body->bounds.max.v[1] : 0.0f);
    br_vector3 start = {{CameraMatrix()->m[3][0], CameraMatrix()->m[3][1], CameraMatrix()->m[3][2]}};
    if (gLook_keys & kLook_modifier) {
        gFree_zoom_rate = 0.0f;
        gFree_rise_rate = (gLook_keys & kLook_down) ? gFree_rise_rate + 0.00025f
                          : (gLook_keys & kLook_up) ? gFree_rise_rate - 0.00025f
                                                    : 0.0f;
        // The rise stops 10 units above the top of the car.
        if (gFree_rise_rate > 0.0f && start.v[1] > car_top + 10.0f) {
            gFree_rise_rate = 0.0f;
        }
    } else {
        gFree_rise_rate = 0.0f;
        gFree_zoom_rate = (gLook_keys & kLook_down) ? gFree_zoom_rate + 0.00025f
                          : (gLook_keys & kLook_up) ? gFree_zoom_rate - 0.00025f
                                                    : 0.0f;
    }
    br_vector3 camera = start;
    camera.v[1] += gFree_rise_rate * static_cast<float>(frame_time);
    br_vector3 target = car_position;
    // The nearest the camera may come: the car's own height when it circles the viewed car, 0.2
    // for the other targets.
    float min_distance = car->body != nullptr ? car->body->bounds.max.v[1] - car->body->bounds.min.v[1] : 0.2f;
    if (gFree_target_kind == 1) {
        target = gFree_target_point;
        min_distance = 0.2f;
    } else if (gFree_target_kind == 2 && gFree_target_car != nullptr && gFree_target_car->car_master_actor) {
        CarPosition(gFree_target_car, &target);
        min_distance = 0.2f;
    } else if (gFree_target_kind == 3 && gFree_target_actor != nullptr) {
        const br_matrix34* m = &gFree_target_actor->t.t.mat;
        BrVector3Set(&target, m->m[3][0], m->m[3][1], m->m[3][2]);
        min_distance = 0.2f;
    }
    br_vector3 view = {{target.v[0] - camera.v[0], 0.0f, target.v[2] - camera.v[2]}};
    float horizontal = std::sqrt(view.v[0] * view.v[0] + view.v[2] * view.v[2]);
    // Straight above the target there is no horizontal direction to move along or turn about.
    if (horizontal > kShort_vector) {
        float move = gFree_zoom_rate * static_cast<float>(frame_time);
        // Stops the approach at the minimum distance. If the camera is already nearer, the move
        // turns negative and backs it out: 0.1 away with a minimum of 0.2 gives -0.1.
        move = std::fmin(move, horizontal - min_distance);
        camera.v[0] += view.v[0] / horizontal * move;
        camera.v[2] += view.v[2] / horizontal * move;
        horizontal -= move;
        br_vector3 offset = {{camera.v[0] - target.v[0], 0.0f, camera.v[2] - target.v[2]}};
        // Dividing by the distance keeps the speed along the circle about the same near and far.
        // The floor of 0.2 stops the turn from growing without limit close in.
        TurnHorizontal(&offset, gFree_turn_rate * static_cast<float>(frame_time) / std::fmax(horizontal, 0.2f));
        camera.v[0] = target.v[0] + offset.v[0];
        camera.v[2] = target.v[2] + offset.v[2];
    }
    CollideCameraWithWorld(&target, &camera, CarModel(car));
    // A blocked move is undone whole, and the rates are cleared so that the camera does not keep
    // pushing into the obstacle.
    if (gCamera_blocked) {
        gFree_turn_rate = gFree_zoom_rate = gFree_rise_rate = 0.0f;
        camera = start;
    }
    SetCameraPosition(&camera);
    AimCameraAtPoint(&target, 1.0f);
}

void UpdateCamera(tCar_spec* car, uint32_t frame_time) {
    br_camera* data = CameraData();
    if (data == nullptr || car == nullptr) {
        return;
    }
    // Falls back on the last good near plane when the value is infinite or not a number, since a
    // camera with such a value cannot project.
    if (std::isfinite(data->hither_z)) {
        gLast_finite_hither = data->hither_z;
    } else {
        data->hither_z = gLast_finite_hither;
    }
    // A mode can become unusable between frames, as when a replay ends or no pedestrians are left.
    // The replacement is recorded as the chosen mode as well.
    if (!CameraModeUsable(gCamera_mode)) {
        int mode = NextUsableMode(gCamera_mode);
        RememberMode(mode);
        SetCameraMode(mode);
    }
    UpdateNetWatching();
    if (gCockpit_on) {
        return;
    }
    if (gWatch_others && gAction_replay_playing && gSelf_car_spec != nullptr) {
        car = gSelf_car_spec;
    }
    if (car->car_master_actor == nullptr || CarMatrix(car)->m[3][0] > 500.0f) {
        return;
    }
    // Set on a change of mode, which restores the full angle after the tracking modes have
    // narrowed it to 0.7.
    if (gCamera_mode != gLast_camera_mode) {
        data->field_of_view = BR_ANGLE_DEG(gCamera_angle);
    }
    data->hither_z = gChase_camera_hither > 0.0f ? gChase_camera_hither : data->hither_z;
    br_vector3 position, velocity;
    CarPosition(car, &position);
    CarVelocity(car, &velocity);
    switch (gCamera_mode) {
    case eCamera_chase:
    case eCamera_body_chase:
    case eCamera_swinging_chase:
        PlaceChaseCamera(car, CarMatrix(car), &position, CarSpeed(car), &velocity, frame_time);
        break;
    case eCamera_tracking:
    case eCamera_incident:
        data->field_of_view = BR_ANGLE_DEG(gCamera_angle * 0.7f);
        // When the incident view places the camera itself the case ends here; otherwise the
        // tracking view below takes over for this frame.
        if (gCamera_mode == eCamera_incident && UpdateIncidentCamera(car, frame_time)) {
            break;
        }
        // The marked faces count for the tracking work alone; IgnoreMarkedMaterialFaces switches
        // them off again before the case ends.
        HeedMarkedFacesForTracking(car);
        // A new spot is picked on entering the mode; later frames update the view from there.
        if (gLast_camera_mode != gCamera_mode) {
            PickTrackingCameraSpot(car);
        }
        UpdateTrackingCamera(car);
        IgnoreMarkedMaterialFaces();
        break;
    case eCamera_free: PlaceFreeCamera(car, frame_time); break;
    case eCamera_pedestrian:
        if (!PlacePedestrianCamera(frame_time)) {
            CycleCameraMode();
        }
        break;
    case eCamera_in_car:
        // The view from inside has its own near plane, used in place of the chase one when it is
        // set.
        if (gCamera_hither > 0.0f) {
            data->hither_z = gCamera_hither;
        }
        PlaceInCarCamera(car, frame_time);
        break;
    default: CycleCameraMode(); break;
    }
    gLast_camera_mode = gCamera_mode;
}

void UpdateReplayChaseCamera(tCar_spec* car, uint32_t frame_time) {
    if (gAction_replay_playing && (gCamera_mode == eCamera_tracking || gCamera_mode == eCamera_incident) &&
        !gCockpit_on && gIncident_pedestrian != nullptr) {
        UpdateIncidentCamera(car, frame_time);
    }
}

void ViewCarOfActor(br_actor* actor) {
    // The player's own car is the answer when the actor is null or belongs to no loaded car.
    tCar_spec* chosen = gSelf_car_spec;
    for (tCar_spec* car : gLoaded_cars) {
        if (car != nullptr && actor != nullptr && car->car_master_actor == actor) {
            chosen = car;
        }
    }
    ViewCar(chosen);
}

void ViewCar(tCar_spec* car) {
    // Set before the reset, which reads gViewed_car during a race. The yaw is cleared first for
    // the same reason.
    gViewed_car = car;
    gChase_yaw = 0;
    ResetCameraDirection();
    // Places the camera at once as if 200 ms had passed, so the new car is in view without waiting
    // for the next frame.
    UpdateCamera(car, 200);
}
