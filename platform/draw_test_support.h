// Shared helpers of the 2D drawing and font tests.
#ifndef PLATFORM_DRAW_TEST_SUPPORT_H
#define PLATFORM_DRAW_TEST_SUPPORT_H

#include "kit/actor.h"

// A camera actor like the head-up set-up's: parallel over width x height
// screen pixels, near 1 and far 3; its view centre is the target's origin.
inline br_actor* MakeScreenCamera(int width, int height) {
    br_actor* actor = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
    br_camera* camera = static_cast<br_camera*>(actor->type_data);
    camera->type = BR_CAMERA_PARALLEL;
    camera->width = (br_scalar)width;
    camera->height = (br_scalar)height;
    camera->hither_z = 1.0f;
    camera->yon_z = 3.0f;
    return actor;
}

#endif
