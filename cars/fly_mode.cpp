// Lift-off flight: the viewed car steered freely through the air by the
// player's controls, outside the car physics; and the opponents' neutral
// toggle.
#include <cmath>

#include "cars/car_dynamics_internal.h"
#include "cars/car_frame.h"
#include "platform/keyboard.h"
#include "race/race_events.h"

using namespace car_dynamics;

namespace {

enum { kFirst_modifier_key = 0, kSecond_modifier_key = 1 };

const float kRadians_to_angle = 10430.378f;
const float kHover_height = 1.0f;

// Converts radians to angle units, 65536 to a full circle. Going through a signed integer lets a
// negative turn wrap round: -0.02 radians rounds to -209, the same angle as 65327.
br_angle AngleOf(float radians) { return (br_angle)(int32_t)std::lround(radians * kRadians_to_angle); }

// The car upright, keeping its heading.
void SetUpright(br_matrix34* m) {
    // Only the horizontal part of the third row is kept, so pitch and roll drop out. The position
    // row is not touched.
    br_vector3 back = V3(m->m[2][0], 0.0f, m->m[2][2]);
    back = UnitOr(back);
    // A car pointing straight up or down has no horizontal heading to keep, so +z becomes its back
    // axis.
    if (Dot(back, back) < 0.5f) {
        back = V3(0.0f, 0.0f, 1.0f);
    }
    m->m[0][0] = back.v[2];
    m->m[0][1] = 0.0f;
    m->m[0][2] = -back.v[0];
    m->m[1][0] = 0.0f;
    m->m[1][1] = 1.0f;
    m->m[1][2] = 0.0f;
    m->m[2][0] = back.v[0];
    m->m[2][1] = 0.0f;
    m->m[2][2] = back.v[2];
}

// Holds the car about kHover_height above the track below it.
void HoldAboveTrack(br_matrix34* m, float t) {
    br_vector3 from = V3(m->m[3][0], m->m[3][1], m->m[3][2]);
    // Searches downwards in one-unit probes that overlap by half, ending 10.5 units below the car.
    // If none hits, the height stays as it is.
    for (int i = 0; i < 20; i++) {
        br_vector3 to = V3(from.v[0], from.v[1] - kHover_height, from.v[2]);
        br_vector3 normal, point;
        float f = 100.0f;
        LineTrackIntersect(&from, &to, &normal, &f, &point);
        if (f <= 1.0f) {
            float height = m->m[3][1] - point.v[1];
            // Closes part of the gap in proportion to the step: at height 3 and t 0.04 the car
            // moves (1 - 3) * 0.4 = -0.8.
            m->m[3][1] += (kHover_height - height) * 10.0f * t;
            return;
        }
        from.v[1] -= 0.5f;
    }
}

}  // namespace

void FlyViewedCar(tCar_spec* car, uint32_t frame_time) {
    if (car == nullptr || car->car_master_actor == nullptr || car->body == nullptr) {
        return;
    }
    br_matrix34* m = &car->car_master_actor->t.t.mat;
    tCollision_object* body = car->body;
    float T = (float)frame_time * 0.001f;
    uint32_t c = car->controls;
    bool first = KeyIsDown(kFirst_modifier_key) != 0;
    bool second = !first && KeyIsDown(kSecond_modifier_key) != 0;
    bool left = (c & kControl_steer_left) != 0, right = (c & kControl_steer_right) != 0;
    bool up = (c & kControl_climb) != 0, down = (c & kControl_dive) != 0;

    // The axis is the matrix row the car moves along. The speed is a reference into the car, so it
    // carries over between frames.
    int axis = car->fly_axis;
    float& s = car->fly_speed;
    float fast = 10.0f * T / 6.9f, slow = 3.0f * T / 6.9f;
    if ((c & kControl_accelerate) || car->analogue_accelerate > 0) {
        axis = 2;
        s += fast;
    } else if ((c & kControl_brake) || car->analogue_brake > 0) {
        axis = 2;
        s -= fast;
    } else if (first && (up || down)) {
        axis = 1;
        s += up ? -slow : slow;
    } else if (second && (left || right)) {
        axis = 0;
        s += left ? slow : -slow;
    } else if (std::fabs(s) <= 3.0f * T) {
        s = 0.0f;
    } else {
        s += s > 0.0f ? -3.0f * T : 3.0f * T;
    }
    // One speed serves all three axes, so a change of axis drops it, including this frame's gain.
    // Movement along the new axis starts on the next frame.
    if (axis != car->fly_axis || (c & kControl_handbrake)) {
        s = 0.0f;
    }
    car->fly_axis = axis;

    // Turning: about y, or about z with the first modifier; nose up and down about x.
    br_vector3& spin = body->angular_velocity;
    // The first modifier makes left and right roll the car and frees up and down for rising. The
    // second frees left and right for sliding sideways, so they do not turn the car.
    int turn = first ? 2 : 1;
    spin.v[first ? 1 : 2] = 0.0f;
    spin.v[turn] = second ? 0.0f : (left ? T : 0.0f) - (right ? T : 0.0f);
    spin.v[0] = first ? 0.0f : (up ? T : 0.0f) - (down ? T : 0.0f);
    if (spin.v[0] != 0.0f) {
        BrMatrix34PreRotateX(m, AngleOf(spin.v[0]));
    }
    if (spin.v[1] != 0.0f) {
        br_vector3 at = V3(m->m[3][0], m->m[3][1], m->m[3][2]);
        m->m[3][0] = m->m[3][1] = m->m[3][2] = 0.0f;
        BrMatrix34PreRotateY(m, AngleOf(spin.v[1]));
        m->m[3][0] = at.v[0];
        m->m[3][1] = at.v[1];
        m->m[3][2] = at.v[2];
    }
    if (spin.v[2] != 0.0f) {
        BrMatrix34PreRotateZ(m, AngleOf(spin.v[2]));
    }

    // Taken after the turns, so the car moves along its new axes. The third row points backwards,
    // hence the minus sign that makes positive speed forward on axis 2.
    br_vector3 velocity = Scale(V3(m->m[axis][0], m->m[axis][1], m->m[axis][2]), -s);
    body->velocity = velocity;
    for (int a = 0; a < 3; a++) {
        m->m[3][a] += velocity.v[a] * T;
    }
    if ((c & kControl_second_handbrake) && !first) {
        SetUpright(m);
        HoldAboveTrack(m, T);
    }
    // These copies are taken from the finished matrix, so a change to it after this point would
    // leave them behind.
    car->direction = V3(-m->m[2][0], -m->m[2][1], -m->m[2][2]);
    car->pos = PointFromFrame(body->centre_of_mass, *m);
    body->matrix = *m;
    PRAXUpdateObjectTree(body);
}

void ToggleOpponentsNeutral() {
    // Flipped first, because the message is chosen from the new state.
    gOpponents_in_neutral = !gOpponents_in_neutral;
    gRace_events.show_headup_message(4, 0, 3000, -4, gOpponents_in_neutral ? "Opponents in neutral" : "Back in gear");
}
