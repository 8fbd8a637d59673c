// The drones' state machine and their frame: which drones are shown and
// which take part in physics (boxes round a point in front of the camera,
// with caps on both), the physics callbacks of their bodies, their animated
// parts, and their placement by the action replay.
#include <cmath>
#include <cstring>

#include "ai/drone_editor.h"
#include "ai/drones.h"
#include "ai/opponent_records.h"
#include "cars/car.h"
#include "cars/car_contacts.h"
#include "kit/kit.h"
#include "physics/collision.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "platform/vectors.h"
#include "race/race_state.h"
#include "replay/replay.h"

// While this is set, Show makes near drones visible without counting them, StateReset does not
// pass on to the controlled state, and ProcessDrones starts no physics.
int gDrone_paths_shown = 0;
int gDrones_shown = 0;
// Leaves out drones flagged kDrone_always, so the number of bodies in physics can be higher than
// this count and its cap.
int gDrones_processing = 0;

namespace {

// Used as a limit on a length in UpdateReferencePoint, but on a squared length in
// ReplayDroneControlledMove.
constexpr float kTiny = 2.3841858e-7f;
constexpr float kPi = 3.14159265f;

int gDrones_initialised = 0;
int gDrone_frame = 0;

// Half sizes: InBox compares distances from the centre, so an x of 15 spans 30 units.
struct tBox {
    float x, y, z;
};
// By kind: CAR, PLANE, TRAIN, CHOPPER.
const tBox kRender_boxes[4] = {{15, 12, 15}, {40, 30, 40}, {50, 20, 50}, {40, 30, 40}};
// For a car this reaches 3 further out in x and z than the render box. In that ring, from 15 to 18
// units, a drone can enter physics before it comes near enough to be shown.
const tBox kProcessing_boxes[4] = {{18, 13, 18}, {43, 31, 43}, {43, 31, 43}, {43, 31, 43}};

br_vector3 gReference_point;

typedef void (*tDrone_state_function)(tDrone_spec* drone, int phase);
void StateReset(tDrone_spec* drone, int phase);
void StateControlled(tDrone_spec* drone, int phase);
void StatePhysics(tDrone_spec* drone, int phase);
void StateStationary(tDrone_spec* drone, int phase);
// Indexed by the drone's state, so the order has to match the state numbers. A null entry is a
// state in which nothing runs.
const tDrone_state_function gDrone_state_functions[6] = {nullptr,      StateReset,      StateControlled,
                                                         StatePhysics, StateStationary, nullptr};

// A state out of range or without a function is ignored, so callers need no check of their own.
void RunState(tDrone_spec* drone, int phase) {
    if (drone->state >= 0 && drone->state < 6 && gDrone_state_functions[drone->state] != nullptr) {
        gDrone_state_functions[drone->state](drone, phase);
    }
}

bool Always(const tDrone_spec* drone) { return (drone->type->flags & kDrone_always) != 0; }

br_vector3 ActorPosition(const tDrone_spec* drone) {
    const br_matrix34& m = drone->root_actor->t.t.mat;
    return br_vector3{{m.m[3][0], m.m[3][1], m.m[3][2]}};
}

// Tests the actor's origin only, against a box along the world axes: neither the drone's size nor
// its rotation counts. A drone exactly on the border is outside.
bool InBox(const tDrone_spec* drone, const tBox& box) {
    br_vector3 p = ActorPosition(drone);
    return std::fabs(gReference_point.v[0] - p.v[0]) < box.x && std::fabs(gReference_point.v[1] - p.v[1]) < box.y &&
           std::fabs(gReference_point.v[2] - p.v[2]) < box.z;
}

// The mask keeps the index within the four boxes whatever the kind holds.
bool InRenderBox(const tDrone_spec* drone) { return InBox(drone, kRender_boxes[drone->type->kind & 3]); }
bool InProcessingBox(const tDrone_spec* drone) { return InBox(drone, kProcessing_boxes[drone->type->kind & 3]); }

// The camera looks along its negative z axis, hence the minus sign. With the camera at (17, 2, 5)
// and a z axis of (0, 0, 1) the point is (17, 2, 0). A z axis too short to divide by is replaced
// by the x direction.
void UpdateReferencePoint() {
    const br_matrix34& c = gCamera_to_world;
    br_vector3 z = {{c.m[2][0], c.m[2][1], c.m[2][2]}};
    float length = BrVector3Length(&z);
    if (length > kTiny) {
        BrVector3InvScale(&z, &z, length);
    } else {
        BrVector3Set(&z, 1.0f, 0.0f, 0.0f);
    }
    for (int a = 0; a < 3; a++) {
        gReference_point.v[a] = c.m[3][a] - 5.0f * z.v[a];
    }
}

// The early return keeps gDrones_shown right when a hidden drone is hidden again, and keeps a
// second event out of the replay.
void Hide(tDrone_spec* drone) {
    if (!drone->shown) {
        return;
    }
    DebugPrintf("STOP RENDERING: %d", drone->index);
    drone->shown = 0;
    gDrones_shown--;
    drone->root_actor->render_style = BR_RSTYLE_NONE;
    PipeDroneRendering(drone->index, 0);
}

void Show(tDrone_spec* drone) {
    if (drone->shown) {
        return;
    }
    if (gDrone_paths_shown) {
        if (drone->root_actor->render_style != BR_RSTYLE_BOUNDING_FACES) {
            drone->root_actor->render_style = BR_RSTYLE_FACES;
        }
        return;
    }
    // Only a drone in physics may be shown, and only below the cap. One that fails either test
    // goes back to its start node; if it was in physics, the reset also takes it out. Parked stays
    // set while it waits, so a drone out of physics is not reset again every frame.
    if (!drone->processing || gDrones_shown >= kMax_drones_shown) {
        // Set up once: a parked drone stays where the reset put it.
        if (drone->processing || !drone->parked) {
            NewDroneState(drone, eDrone_state_reset);
        }
        return;
    }
    DebugPrintf("START RENDERING: %d", drone->index);
    drone->shown = 1;
    gDrones_shown++;
    drone->root_actor->render_style = BR_RSTYLE_FACES;
    PipeDroneRendering(drone->index, 1);
}

// The drone has to be processing when this is called, because the count drops without a check. The
// count skips kDrone_always drones just as TryPhysics does, or the two would drift apart.
void TakeOutOfPhysics(tDrone_spec* drone) {
    drone->processing = 0;
    if (!Always(drone)) {
        gDrones_processing--;
    }
    Hide(drone);
    PRAXRemoveActiveObject(&drone->body);
    // None of the four state functions acts on this phase.
    RunState(drone, eDrone_processing_off);
    DebugPrintf("PROCESSING OFF: Frame %d, Drone %d, state %d", gDrone_frame, drone->index, drone->state);
}

// Unforced, this spares kDrone_always drones and those in the physics state: a knocked drone out
// of range stays in physics until MyDroneHathHalteth has made it stationary. Forced, it spares
// neither.
void SwitchProcessingOff(tDrone_spec* drone, bool forced) {
    if (!drone->processing) {
        return;
    }
    if (forced || (!Always(drone) && drone->state != eDrone_state_physics && gDrones_processing > 0)) {
        TakeOutOfPhysics(drone);
    }
}

// Fills the body from the actor's bounds and the type's mass, with the matrix the actor has now.
// It runs again at each attempt to enter physics, so nothing kept in the body survives from an
// earlier one except its shapes.
void BuildBody(tDrone_spec* drone) {
    br_bounds3 bounds;
    if (BrActorToBounds(&bounds, drone->root_actor) == nullptr) {
        // Without bounds from the actor, a box of 0.2 by 0.1 by 0.2 stands in, so that size and
        // inertia are not left undefined.
        BrVector3Set(&bounds.min, -0.1f, 0.0f, -0.1f);
        BrVector3Set(&bounds.max, 0.1f, 0.1f, 0.1f);
    }
    bounds.min.v[1] += 0.001f;
    tCollision_object* body = &drone->body;
    // Saved before the body is cleared. Otherwise each attempt would lose the shape and allocate
    // another.
    tCollision_shape* shapes = body->shapes;
    *body = tCollision_object{};
    if (shapes == nullptr) {
        shapes = PRAXNewBoxShape(kMem_collision_shape);
        shapes->box = bounds;
        PRAXPrepareShape(shapes);
        // Marks the shape as allocated here, for this drone.
        drone->own_shapes = 1;
    }
    body->shapes = shapes;
    const tDrone_type_info* type = drone->type;
    float m = type->mass;
    float dx = bounds.max.v[0] - bounds.min.v[0], dy = bounds.max.v[1] - bounds.min.v[1],
          dz = bounds.max.v[2] - bounds.min.v[2];
    body->mass = m;
    // Inertia of a solid box: each axis takes the squares of the other two sides. Mass 12 with
    // sides 2, 1 and 4 gives (17, 20, 5).
    BrVector3Set(&body->inertia, m * (dy * dy + dz * dz) / 12.0f, m * (dx * dx + dz * dz) / 12.0f,
                 m * (dx * dx + dy * dy) / 12.0f);
    // The percentages run z, x, y.
    body->centre_of_mass.v[0] = bounds.min.v[0] + dx * type->centre_of_mass[1] / 100.0f;
    // Each percentage is measured from the low side of the box: a low side of 1, a height of 4 and
    // 25 percent give 2.
    body->centre_of_mass.v[1] = bounds.min.v[1] + dy * type->centre_of_mass[2] / 100.0f;
    body->centre_of_mass.v[2] = bounds.min.v[2] + dz * type->centre_of_mass[0] / 100.0f;
    body->actor = drone->root_actor;
    body->owner_kind = kOwner_drone;
    body->owner = drone;
    body->matrix = drone->root_actor->t.t.mat;
    BrVector3Set(&body->rest_offset, 0.0f, -0.05797102f, 0.0f);
    // Two behind the current stamp, so the body cannot start out with a matching one. The cast
    // makes it wrap: a stamp of 0 gives 65534.
    body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    // The drone is moved by its state code, not by the physics, so its body starts at rest and
    // without world faces. MyDroneHathCollideth undoes both when something hits it.
    body->at_rest = 1;
    body->flags = kBody_no_world_faces;
    body->drivable_on = (type->flags & kDrone_drivable_on) ? 1 : 0;
    body->surface_level = kNo_surface_level;
    // The tree box is worked out from the bounds and the matrix, so the shapes and the matrix must
    // be in place before these two calls.
    PRAXCalcObjectBounds(body);
    TransformBoundingBox(&body->tree_box, &body->bounds, &body->matrix);
}

// A body that touches no other active body joins the physics.
bool TryPhysics(tDrone_spec* drone) {
    // At most one attempt a second, whether the last one worked or not. With frames of 40 ms, the
    // 24th frame after an attempt (960 ms) is refused and the 25th (1000 ms) is let through. A
    // time of 0 stands for no attempt yet.
    if (drone->last_physics_attempt != 0 && gAI_time - drone->last_physics_attempt < 1000) {
        return false;
    }
    drone->last_physics_attempt = gAI_time;
    // The overlap test below needs the box and matrix where the drone stands now. If a body is in
    // the way, the drone stays off the active list and its body is simply built again next time.
    BuildBody(drone);
    for (tCollision_object* other = PRAXFirstActiveObject(); other != nullptr; other = PRAXNextActiveObject(other)) {
        if (other != &drone->body && BodiesTouch(&drone->body, other)) {
            return false;
        }
    }
    if (PRAXAddActiveObject(&drone->body) != kPRAX_ok) {
        return false;
    }
    PRAXSetObjectParameter(&drone->body, 0, 1.0);
    // Parameter 3 follows the drone's condition: 1 while it is driven or at rest, 0 from a
    // collision until it halts.
    PRAXSetObjectParameter(&drone->body, 3, 1.0);
    PRAXSetObjectParameter(&drone->body, 7, 1.0);
    PRAXSetObjectParameter(&drone->body, 6, 1.0);
    drone->body.matrix = drone->root_actor->t.t.mat;
    drone->processing = 1;
    // From here the drone may move away from its start node, so Show has to be free to reset it
    // again.
    drone->parked = 0;
    if (!Always(drone)) {
        gDrones_processing++;
    }
    RunState(drone, eDrone_processing_on);
    DebugPrintf("PROCESSING ON: Frame %d, Drone %d, state %d", gDrone_frame, drone->index, drone->state);
    return true;
}

// Drones flagged kDrone_always pass whatever the count, which does not include them.
bool MayTryPhysics(const tDrone_spec* drone) {
    return !drone->processing && (Always(drone) || gDrones_processing < kMax_drones_processing);
}

uint16_t PackSpeed(float v) { return PackFloatInRange(v, -500.0f, 500.0f); }

// Packs nine rotation values row by row, then three of position. ReplayDronePhysicsMove unpacks
// them in the same order and with the same ranges, so a change here must be made there too.
void RecordPhysicsMove(tDrone_spec* drone) {
    const br_matrix34& m = drone->root_actor->t.t.mat;
    uint16_t packed[12];
    for (int row = 0; row < 3; row++) {
        for (int a = 0; a < 3; a++) {
            packed[row * 3 + a] = PackFloatInRange(m.m[row][a], -1.0f, 1.0f);
        }
    }
    for (int a = 0; a < 3; a++) {
        packed[9 + a] = PackFloatInRange(m.m[3][a], -1000.0f, 1000.0f);
    }
    float radius = drone->steering_radius < 100.0f ? drone->steering_radius : 100.0f;
    // The sign carries the direction of the turn: a right turn at speed 3 is recorded as -3.
    // ApplyGrooves takes the sign apart again in a replay.
    float speed = drone->left_turn ? drone->speed_copy : -drone->speed_copy;
    PipeDronePhysicsMove(drone->index, PackSpeed(speed), PackFloatInRange(drone->progress, 0.0f, 1.0f),
                         PackFloatInRange(radius, 0.0f, 100.0f), packed);
}

// On a straight the section and the distance along it are enough to place the drone, while a
// corner needs the whole matrix. The other kinds of movement record nothing.
void RecordMovement(tDrone_spec* drone) {
    if (drone->movement == eDrone_straight && drone->current_section != nullptr) {
        PipeDroneControlledMove(drone->index, DroneSectionNumber(drone->current_section), PackSpeed(drone->speed_copy),
                                PackFloatInRange(drone->distance, 0.0f, 255.0f));
    } else if (drone->movement == eDrone_corner) {
        RecordPhysicsMove(drone);
    }
}

}  // namespace

// Gives back the drone's crushed copy of its model, if it holds one. The copy gets the source's
// vertices before its slot is freed, so the next drone to take the slot starts with an undamaged
// model.
void PutDroneModelBack(tDrone_spec* drone) {
    if (drone->crush_slot < 0) {
        return;
    }
    tDrone_type_info* type = drone->type;
    br_model* source = gDrone_storage_space.models[type->crush_model_index];
    br_model* copy = type->crush_copies[drone->crush_slot];
    // Sized by the copy, so the source must have at least as many vertices.
    std::memcpy(copy->vertices, source->vertices, sizeof(br_vertex) * copy->nvertices);
    BrModelUpdate(copy, BR_MODU_VERTEX_POSITIONS);
    type->crush_copy_in_use[drone->crush_slot] = 0;
    drone->crush_slot = -1;
    if (drone->model_actor != nullptr) {
        drone->model_actor->model = source;
    }
}

// Forced, so it also stops kDrone_always drones and those in the physics state.
void SwitchDroneProcessingOff(tDrone_spec* drone) { SwitchProcessingOff(drone, true); }

// ProcessDrones then updates only the editor displays, until InitDrones runs again.
void StopDroneProcessing() { gDrones_initialised = 0; }

namespace {

// Entering this state does the work, and the next run phase passes the drone on to the controlled
// state.
void StateReset(tDrone_spec* drone, int phase) {
    if (phase == eDrone_stop) {
        DebugPrintf("Drone %d leaves Reset", drone->index);
        return;
    }
    if (phase == eDrone_run) {
        if (!gDrone_paths_shown) {
            NewDroneState(drone, eDrone_state_controlled);
        }
        return;
    }
    // This also ends a nested call: TakeOutOfPhysics below runs the state function with
    // eDrone_processing_off, and by then the drone's state is already reset.
    if (phase != eDrone_start) {
        return;
    }
    Hide(drone);
    if (drone->processing) {
        TakeOutOfPhysics(drone);
    }
    drone->current_node = drone->start_node;
    drone->next_node = drone->node_after = -1;
    drone->current_section = drone->next_section = nullptr;
    BrVector3SetZero(&drone->velocity);
    drone->previous_position = gDrone_nodes[drone->start_node].position;
    drone->speed = drone->speed_copy = 1.0f;
    drone->movement = eDrone_straight_start;
    PutDroneModelBack(drone);
    drone->near = InRenderBox(drone);
    drone->last_hitter = nullptr;
    RecordPhysicsMove(drone);
    const br_vector3& p = gDrone_nodes[drone->start_node].position;
    br_matrix34* m = &drone->root_actor->t.t.mat;
    // Only the position is written; the rotation stays as it was.
    for (int a = 0; a < 3; a++) {
        m->m[3][a] = p.v[a];
    }
    // Tells Show that the drone already stands at its start and needs no further reset.
    drone->parked = 1;
}

// Moves the drone only while it is in physics. Otherwise it keeps the state and stands still,
// which is how a parked drone waits.
void StateControlled(tDrone_spec* drone, int phase) {
    if (phase == eDrone_start) {
        drone->movement = eDrone_straight_start;
        drone->speed = 0.0f;
        drone->distance = 0.0f;
        drone->speed_copy = 0.0f;
    } else if (phase == eDrone_run && drone->processing) {
        if (drone->type->kind == eDrone_plane) {
            MoveThisDronePlane(drone);
        } else {
            MoveThisDroneCar(drone);
        }
        // The move can itself change the state, for instance at the end of the path, and then
        // there is no controlled move to record.
        if (drone->state == eDrone_state_controlled) {
            RecordMovement(drone);
        }
    }
}

// A kDrone_always drone is not switched off by distance, so for it being out of the render box is
// enough. Other drones must have left physics first.
bool RespawnDue(const tDrone_spec* drone) {
    return (drone->type->flags & kDrone_respawn) && (!drone->processing || (Always(drone) && !drone->near));
}

// While the physics moves the drone, nothing is done here except to wait for the respawn. The body
// then gets back the settings of a driven drone before the reset.
void StatePhysics(tDrone_spec* drone, int phase) {
    if (phase != eDrone_run || !RespawnDue(drone)) {
        return;
    }
    PRAXRemoveActiveObject(&drone->body);
    drone->body.at_rest = 1;
    drone->body.flags |= kBody_no_world_faces;
    drone->last_hitter = nullptr;
    NewDroneState(drone, eDrone_state_reset);
}

// ProcessDrones switches processing off before it runs the state, so a stationary drone that goes
// out of range is reset within the same frame.
void StateStationary(tDrone_spec* drone, int phase) {
    if (phase == eDrone_run && RespawnDue(drone)) {
        NewDroneState(drone, eDrone_state_reset);
    }
}

// Turns the drone's moving parts, from its live values or from the last replayed move. Spinning
// parts add a step to their matrix each time; steering parts are set anew from the progress
// through the corner.
void ApplyGrooves(tDrone_spec* drone, float dt, bool replay) {
    tDrone_groove_list* list = drone->grooves;
    if (list == nullptr) {
        return;
    }
    float t = replay ? drone->replay_progress : drone->progress;
    float v = replay ? drone->replay_speed : drone->speed_copy;
    // Recorded speeds are positive for a left turn, and 0 counts as left. The size alone is used
    // as the speed.
    bool left = replay ? drone->replay_speed >= 0.0f : drone->left_turn != 0;
    if (replay) {
        v = std::fabs(v);
    }
    // Holds for straight replayed moves too, but those set the progress to 0, which makes the
    // steering angle 0.
    bool cornering = replay || drone->movement == eDrone_corner;
    float h = replay ? drone->replay_radius : drone->steering_radius;
    for (int i = 0; i < list->count; i++) {
        tDrone_groove_entry* entry = &list->entries[i];
        if (entry->actor == nullptr) {
            continue;
        }
        br_matrix34* m = &entry->actor->t.t.mat;
        entry->actor->t.type = BR_TRANSFORM_MATRIX34;
        if (entry->kind == eDrone_spinny_groove) {
            // The entry's value is the distance covered in one turn. At speed 10, a frame of 0.04
            // s and a value of 2 give 0.2 of a turn. Without the flag, or with a value of 0, the
            // part stands still.
            float turns = (entry->flags & kGroove_dronespeed) && entry->value != 0.0f ? dt * v / entry->value : 0.0f;
            if (!(entry->flags & kGroove_reverse)) {
                turns = -turns;
            }
            static const br_vector3 kAxes[3] = {{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}};
            // An angle of 65536 is a full turn. The step through int lets negative turns wrap,
            // since converting a negative float straight to an unsigned type is undefined.
            BrMatrix34PostRotate(m, (br_angle)(int)(turns * 65536.0f), &kAxes[entry->flags & kGroove_axis_mask]);
        } else if (entry->kind == eDrone_steering_groove) {
            float factor = 0.0f;
            if (cornering) {
                // The tighter the corner, the more the part turns: 1/7 of a turn at radius 0,
                // falling evenly to none at 10 and beyond.
                factor = h < 0.0f ? 1.0f / 7.0f : (h <= 10.0f ? (10.0f - h) * 0.014285714f : 0.0f);
            }
            // Straight at both ends of the corner and turned furthest halfway. A radius of 3 gives
            // a factor of 0.1, so at progress 0.25 the part stands at 0.05 of a turn, or 18
            // degrees, and at 0.5 it reaches 0.1.
            float rot = 2.0f * factor * std::fmin(t, 1.0f - t);
            if (entry->flags & kGroove_reverse) {
                rot = -rot;
            }
            if (left) {
                rot = -rot;
            }
            // Kept aside because the identity matrix below also clears the position.
            br_vector3 position = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
            BrMatrix34Identity(m);
            m->m[3][0] = position.v[0];
            m->m[3][1] = position.v[1];
            m->m[3][2] = position.v[2];
            BrMatrix34PostRotateY(m, (br_angle)(int)(rot * 65536.0f));
            if (cornering && !replay) {
                DebugPrintf("STEERING GROOVE: rot %f, h_radius %f, reverse %d, left_turn %d", rot, h,
                            (entry->flags & kGroove_reverse) ? 1 : 0, left ? 1 : 0);
            }
        }
    }
}

// Runs the state for one frame, then measures how far the drone came. A jump made by a state
// change counts as movement too.
void UpdateDrone(tDrone_spec* drone) {
    drone->previous_position = ActorPosition(drone);
    RunState(drone, eDrone_run);
    if (drone->near && drone->state != eDrone_state_physics && drone->state != eDrone_state_stationary) {
        ApplyGrooves(drone, gAI_frame_seconds, false);
    }
    br_vector3 now = ActorPosition(drone);
    br_vector3 moved;
    BrVector3Sub(&moved, &now, &drone->previous_position);
    float moved_length = BrVector3Length(&moved);
    if (drone->processing) {
        const br_matrix34& a = drone->root_actor->t.t.mat;
        const br_matrix34& b = drone->body.matrix;
        bool turned = false;
        for (int row = 0; row < 3; row++) {
            // For unit rows this is the cosine of the angle between the actor's axis and the
            // body's; 0.92 is about 23 degrees. Past that, or after a move of more than 1 unit,
            // the body takes over the actor's matrix.
            float dot = a.m[row][0] * b.m[row][0] + a.m[row][1] * b.m[row][1] + a.m[row][2] * b.m[row][2];
            turned = turned || dot < 0.92f;
        }
        if (turned || moved_length > 1.0f) {
            drone->body.matrix = a;
            DebugPrintf("REASSERTING OBJECT MATRIX: v length %f, Frame %d, Drone %d, state %d: ", moved_length,
                        gDrone_frame, drone->index, drone->state);
        }
    }
    // A frame of no length keeps the old velocity instead of dividing by 0. MyDroneHathCollideth
    // hands this velocity to the physics.
    if (gAI_frame_seconds > 0.0f) {
        BrVector3InvScale(&drone->velocity, &moved, gAI_frame_seconds);
    }
}

// Gives null for an index outside the drones or a drone without an actor, so each replay function
// drops such a move.
tDrone_spec* ReplayDrone(int drone) {
    return drone >= 0 && drone < gNum_drones && gDrone_specs[drone].root_actor != nullptr ? &gDrone_specs[drone]
                                                                                          : nullptr;
}

float ReplayFrameSeconds() { return (float)gFrame_time * 0.001f; }

}  // namespace

// Clears everything but the index, so whatever the drone owned must be released first. The node's
// drone_type has to be a valid index, as it is used unchecked.
void InitDroneSpec(tDrone_spec* drone, int node) {
    int index = drone->index;
    *drone = tDrone_spec{};
    drone->index = index;
    drone->start_node = drone->current_node = (int16_t)node;
    drone->next_node = drone->node_after = -1;
    drone->previous_position = gDrone_nodes[node].position;
    drone->movement = eDrone_straight_start;
    // Clearing leaves 0, which is a valid slot; without this PutDroneModelBack would take the
    // drone for a crushed one.
    drone->crush_slot = -1;
    drone->type = &gDrone_types[gDrone_nodes[node].drone_type];
    drone->speed = drone->speed_copy = 1.0f;
}

// The old state gets its stop phase while it is still current, and the new one its start phase
// after the switch. Asking for the state the drone is already in does nothing: a second reset does
// not set it up again.
void NewDroneState(tDrone_spec* drone, int state) {
    DebugPrintf("NewDroneState() Drone %d, Current state %d, New state %d", drone->index, drone->state, state);
    if (state == drone->state) {
        return;
    }
    RunState(drone, eDrone_stop);
    drone->state_change_time = gAI_time;
    drone->state_before_last = drone->last_state;
    drone->last_state = drone->state;
    drone->state = state;
    RunState(drone, eDrone_start);
}

// Numbers sections by node and slot: slot 1 of node 2 is 2 * kDrone_sections_per_node + 1.
// ReplayDroneControlledMove divides the number up again. A section that belongs to no node gives
// -1.
int DroneSectionNumber(const tDrone_section* section) {
    if (section == nullptr || gDrone_nodes == nullptr) {
        return -1;
    }
    for (int i = 0; i < gNum_drone_nodes; i++) {
        const tDrone_section* first = gDrone_nodes[i].sections;
        if (section >= first && section < first + kDrone_sections_per_node) {
            return i * kDrone_sections_per_node + (int)(section - first);
        }
    }
    return -1;
}

void InitDrones() {
    gDrones_initialised = 1;
    gDrones_shown = 0;
    gDrones_processing = 0;
    gDrone_frame = 0;
    // Comes before the resets, because StateReset tests the drone against the render box.
    UpdateReferencePoint();
    for (int i = 0; i < gNum_drones; i++) {
        NewDroneState(&gDrone_specs[i], eDrone_state_reset);
    }
    // A second pass, so that each plane is tested for overlaps only once all drones have been
    // through their reset. Other kinds wait for ProcessDrones.
    for (int i = 0; i < gNum_drones; i++) {
        tDrone_spec* drone = &gDrone_specs[i];
        if (drone->type->kind == eDrone_plane && MayTryPhysics(drone)) {
            TryPhysics(drone);
        }
    }
}

// The order within a drone's turn matters: range first, then physics, then showing, which needs to
// know about physics, and last the state, so that a drone reset by Show goes on in the same frame.
void ProcessDrones() {
    UpdateDroneEditorDisplays(gAI_time);
    if (!gDrones_initialised) {
        return;
    }
    gDrone_frame++;
    UpdateReferencePoint();
    for (int i = 0; i < gNum_drones; i++) {
        tDrone_spec* drone = &gDrone_specs[i];
        // A lost drone is left out until a new state is set from elsewhere, such as by InitDrones.
        if (drone->state == eDrone_state_lost) {
            continue;
        }
        // With the track floor at 0, a drone at -49 goes on and one at -51 is lost.
        if (ActorPosition(drone).v[1] < gDrone_track_floor - 50.0f) {
            NewDroneState(drone, eDrone_state_lost);
            continue;
        }
        drone->near = InRenderBox(drone);
        bool in_range = drone->near || Always(drone) || InProcessingBox(drone);
        if (!in_range) {
            // After the first frame a drone already near is kept out of physics. As Show needs it
            // in physics, it would otherwise pop up in plain view; instead it enters from the ring
            // outside the render box.
            SwitchProcessingOff(drone, false);
        } else if ((!drone->near || gAI_first_frame) && !gDrone_paths_shown && MayTryPhysics(drone)) {
            TryPhysics(drone);
        }
        if (drone->near) {
            Show(drone);
        } else {
            Hide(drone);
        }
        UpdateDrone(drone);
        // Logged when the state changed, not every frame.
        if (drone->state != drone->logged_state) {
            DebugPrintf("FINISHED processing Drone %d, state %d", drone->index, drone->state);
            drone->logged_state = drone->state;
        }
    }
}

// Hands the drone over to the physics with the velocity it was last measured at. On a further hit
// in the physics state NewDroneState does nothing, but the velocity is set again.
int MyDroneHathCollideth(tCollision_object* body, tCollision_object* other) {
    auto* drone = static_cast<tDrone_spec*>(body->owner);
    body->at_rest = 0;
    body->velocity = drone->velocity;
    PRAXSetObjectMoving(body, &drone->velocity, nullptr, 1);
    PRAXSetObjectParameter(body, 3, 0.0);
    body->flags &= ~(uint32_t)kBody_no_world_faces;
    if (other != nullptr && other->owner_kind == kOwner_car_record && other->owner != nullptr &&
        static_cast<tVehicle_head*>(other->owner)->driver > 5) {
        drone->last_hitter = static_cast<tCar_spec*>(other->owner);
    }
    NewDroneState(drone, eDrone_state_physics);
    return 0;
}

// The body stays in physics, so others can still hit the resting drone. It leaves once out of
// range.
int MyDroneHathHalteth(tCollision_object* body) {
    auto* drone = static_cast<tDrone_spec*>(body->owner);
    body->at_rest = 1;
    PRAXSetObjectParameter(body, 3, 1.0);
    drone->last_hitter = nullptr;
    NewDroneState(drone, eDrone_state_stationary);
    return 1;
}

void MoveMyDroneBaby(tCollision_object* body) {
    auto* drone = static_cast<tDrone_spec*>(body->owner);
    DebugPrintf("MoveMyDroneBaby(): Drone %d", drone->index);
}

int IsDroneCamAllowed() { return 0; }

void ReplayDroneRendering(int index, int on) {
    tDrone_spec* drone = ReplayDrone(index);
    if (drone == nullptr) {
        return;
    }
    bool backwards = GetReplayDirection() < 0;
    DebugPrintf(backwards ? "B DRONERENDER" : "F DRONERENDER");
    // Played backwards, an event is undone: the moment a drone appeared becomes the moment it
    // vanishes. The drone's shown flag and the count are not touched.
    bool shown = backwards ? !on : on != 0;
    drone->root_actor->render_style = shown ? BR_RSTYLE_FACES : BR_RSTYLE_NONE;
}

void ReplayDroneControlledMove(int index, int section_number, uint16_t speed, uint16_t distance) {
    tDrone_spec* drone = ReplayDrone(index);
    int node = section_number / kDrone_sections_per_node, slot = section_number % kDrone_sections_per_node;
    // The number itself is tested as well as the node, because division rounds towards 0: a small
    // negative number would give node 0 with a negative slot.
    if (drone == nullptr || section_number < 0 || node >= gNum_drone_nodes) {
        return;
    }
    const tDrone_node* from = &gDrone_nodes[node];
    const tDrone_section* section = &from->sections[slot];
    // Moved away from where a reset left it.
    drone->parked = 0;
    drone->replay_speed = UnpackFloatInRange(speed, -500.0f, 500.0f);
    drone->replay_progress = 0.0f;
    float s = UnpackFloatInRange(distance, 0.0f, 255.0f);
    br_matrix34* m = &drone->root_actor->t.t.mat;
    br_vector3 p;
    for (int a = 0; a < 3; a++) {
        p.v[a] = from->position.v[a] + section->direction.v[a] * s;
    }
    br_vector3 look = section->direction;
    // Such a drone stays level while it climbs or sinks, because only the horizontal part of the
    // direction turns it.
    if (drone->type->flags & kDrone_vertical) {
        look.v[1] = 0.0f;
    }
    br_vector3 up = {{0.0f, 1.0f, 0.0f}};
    // A section straight up or down leaves no direction to look in, so the drone keeps its
    // rotation and only its position changes.
    if (BrVector3LengthSquared(&look) > kTiny) {
        BrMatrix34LookUp(m, &look, &up, &p);
    } else {
        m->m[3][0] = p.v[0];
        m->m[3][1] = p.v[1];
        m->m[3][2] = p.v[2];
    }
    ApplyGrooves(drone, ReplayFrameSeconds(), true);
}

void ReplayDronePhysicsMove(int index, uint16_t speed, uint16_t progress, uint16_t radius, const uint16_t packed[12]) {
    tDrone_spec* drone = ReplayDrone(index);
    if (drone == nullptr) {
        return;
    }
    drone->replay_speed = UnpackFloatInRange(speed, -500.0f, 500.0f);
    drone->replay_progress = UnpackFloatInRange(progress, 0.0f, 1.0f);
    drone->replay_radius = UnpackFloatInRange(radius, 0.0f, 100.0f);
    drone->parked = 0;
    br_matrix34* m = &drone->root_actor->t.t.mat;
    for (int row = 0; row < 3; row++) {
        for (int a = 0; a < 3; a++) {
            m->m[row][a] = UnpackFloatInRange(packed[row * 3 + a], -1.0f, 1.0f);
        }
    }
    for (int a = 0; a < 3; a++) {
        m->m[3][a] = UnpackFloatInRange(packed[9 + a], -1000.0f, 1000.0f);
    }
    ApplyGrooves(drone, ReplayFrameSeconds(), true);
}
