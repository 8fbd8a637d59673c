// The race view's cameras and the sight test.
#include "race/race_view.h"

#include "kit/actor.h"
#include "platform/shared_records.h"
#include "race/race_state.h"

int gCockpit_on = 0;
int gMirror_on = 0;
br_matrix34 gMirror_camera_to_world;
tScreen_camera gScreen_cameras[kScreen_camera_capacity];
int gScreen_camera_count = 0;

namespace {

// Whether a camera reaches the point: squared distance below the limit (or
// its yon squared); in_front tells whether it lies ahead of the camera.
bool CameraReaches(const br_matrix34* to_world, const br_camera* camera, const br_vector3* point, float limit,
                   bool* in_front) {
    // d runs from the camera to the point. Row 2 of the matrix is the camera's z axis and the view
    // looks along its negative side, so a negative dot product means the point is ahead.
    float d[3];
    float squared = 0.0f;
    for (int i = 0; i < 3; i++) {
        d[i] = point->v[i] - to_world->m[3][i];
        squared += d[i] * d[i];
    }
    // With no limit given, a yon_z of 50 makes the bound 2500; a point exactly on the bound is not
    // reached.
    float reach = limit != 0.0f ? limit : camera->yon_z * camera->yon_z;
    *in_front = d[0] * to_world->m[2][0] + d[1] * to_world->m[2][1] + d[2] * to_world->m[2][2] < 0.0f;
    return squared < reach;
}

}  // namespace

int PointIsOutOfSight(const br_vector3* point, float limit_squared) {
    bool in_front = false;
    if (gMirror_on && gRearview_camera != nullptr &&
        CameraReaches(&gMirror_camera_to_world, static_cast<br_camera*>(gRearview_camera->type_data), point,
                      limit_squared, &in_front) &&
        in_front) {
        return 0;
    }
    // Screen cameras count by distance alone. Only their position is copied over an identity
    // rotation, so the in_front they yield says nothing and is ignored.
    for (int i = 0; i < gScreen_camera_count; i++) {
        br_matrix34 place;
        BrMatrix34Identity(&place);
        for (int k = 0; k < 3; k++) {
            place.m[3][k] = gScreen_cameras[i].camera->t.t.mat.m[3][k];
        }
        if (CameraReaches(&place, static_cast<br_camera*>(gScreen_cameras[i].camera->type_data), point, limit_squared,
                          &in_front)) {
            return 0;
        }
    }
    // Reached only when no other view sees the point. Without a race camera the answer is then out
    // of sight.
    if (gCamera == nullptr || !CameraReaches(&gCamera_to_world, static_cast<br_camera*>(gCamera->type_data), point,
                                             limit_squared, &in_front)) {
        return 1;
    }
    return in_front ? 0 : 1;
}
