// The special volume the race camera is in: its background colour, and the
// slow sway of a camera inside a volume that asks for it.
#include <cmath>

#include "kit/actor.h"
#include "platform/game_clock.h"
#include "race/race_state.h"
#include "world/special_volume.h"
#include "world/world.h"

namespace {

const float kTwo_pi = 6.28318530718f;

struct tSway_term {
    int row, column;
    float period_ms, amplitude;
};

// One term per off-diagonal element of the rotation, on the game clock.
const tSway_term kVolume_sway[] = {
    {0, 1, 3000.0f, 0.02f}, {0, 2, 3000.0f, 0.02f}, {1, 0, 4000.0f, 0.02f},
    {1, 2, 2200.0f, 0.15f}, {2, 0, 3300.0f, 0.05f}, {2, 1, 3100.0f, 0.02f},
};

tSpecial_volume* CameraVolume(const br_matrix34* camera_to_world) {
    br_vector3 position = {{camera_to_world->m[3][0], camera_to_world->m[3][1], camera_to_world->m[3][2]}};
    return FindSpecVolAtPoint(&position, nullptr, 0);
}

void ShakeCamera(br_matrix34* matrix, uint32_t now) {
    for (const tSway_term& term : kVolume_sway) {
        float phase = (float)(now % (uint32_t)term.period_ms) / term.period_ms;
        matrix->m[term.row][term.column] += term.amplitude * std::sin(phase * kTwo_pi);
    }
}

}  // namespace

void ShakeCameraInVolumes(br_actor* camera, br_matrix34* camera_to_world) {
    if (camera == nullptr || camera_to_world == nullptr) {
        return;
    }
    const tSpecial_volume* volume = CameraVolume(camera_to_world);
    if (volume != nullptr && volume->camera_effect_index == 0) {
        uint32_t now = GameClockMs();
        ShakeCamera(&camera->t.t.mat, now);
        ShakeCamera(camera_to_world, now);
    }
}

int CameraVolumeBackgroundColour() {
    const tSpecial_volume* volume = CameraVolume(&gCamera_to_world);
    return volume != nullptr ? volume->sky_colour : kNo_volume_colour;
}
