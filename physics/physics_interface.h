// The game's side of the physics: start-up, the shared workspace and its
// bump allocator, the error handler, the collision callback table, and the
// world face records the callbacks hand over.
#ifndef PHYSICS_PHYSICS_INTERFACE_H
#define PHYSICS_PHYSICS_INTERFACE_H

#include <cstddef>
#include <cstdint>

#include "kit/actor.h"
#include "kit/material.h"
#include "physics/prax.h"

// One world triangle near a body, in world coordinates.
struct tCollision_face {
    br_material* material;
    br_vector3 vertices[3];
    br_vector2* maps[3];  // the corners' texture coordinates in the model
    br_vector3 normal;
    uint32_t flags;  // 1, 2, 4 inner edges; 0x80 the shape tests' skip mark
    br_scalar d;     // normal . first corner
    br_actor* actor;
    int16_t group;  // -1: a face of an updateable model's own list
    uint16_t face;
};

// One box query: the caller fills matrix and box.
struct tFace_query {
    const br_matrix34* matrix;  // the box's frame into the world
    br_bounds3 box;
    br_vector3 centre;  // world
    br_scalar radius;   // half the box's diagonal
    br_bounds3 world_box;
};

typedef int (*tPhysics_contact_callback)(tContact* contacts, br_scalar* impulses, int count);
typedef void (*tPhysics_faces_fetched_callback)(tCollision_object* body, tCollision_face* water_face);
typedef int (*tPhysics_find_faces_callback)(tFace_query* query, tCollision_face* faces, int room,
                                            tPhysics_callbacks* table);
typedef int (*tPhysics_actor_met_callback)(br_actor* actor);
typedef void (*tPhysics_faces_taken_callback)(br_actor* actor);
typedef br_scalar (*tPhysics_face_friction_callback)(const tCollision_face* face);
typedef void (*tPhysics_notify_callback)(tCollision_object* body, tCollision_object* other);

// The collision callback table, slot by slot.
struct tPhysics_callbacks {
    tPhysics_contact_callback contact_handler;    // 0: a group's contacts after resolution
    tPhysics_contact_callback contact_handler_2;  // 1: the joint rows, when slot 0 asked for nothing
    tPhysics_faces_fetched_callback faces_fetched;
    tPhysics_find_faces_callback find_faces;
    tPhysics_actor_met_callback actor_met;  // non-zero: skip the actor (it became a body)
    tPhysics_faces_taken_callback faces_taken;
    tPhysics_face_friction_callback face_friction;
    tPhysics_notify_callback notify;  // PRAXCollisionNotify while a step runs
};

// ---------------------------------------------------------------- workspace
enum {
    kPhysics_workspace_size = 300000,
    kPhysics_solver_area_size = 40000,
    kPhysics_contact_area_size = 40000,
    kPhysics_general_area_minimum = 50000,
};

// One buffer shared by the collision pass and the depth-buffered renderer.
extern uint8_t gPhysics_workspace[kPhysics_workspace_size];
extern uint8_t* gPhysics_solver_area_1;
extern uint8_t* gPhysics_solver_area_2;
extern uint8_t* gPhysics_contact_area;
extern uint8_t* gPhysics_work_start;
extern uint8_t* gPhysics_work_end;
extern uint8_t* gPhysics_work_next;

// Registers ReportPhysicsError and hands the library gPhysics_workspace.
void PRAXInitialise();
// Lays out the solver, contact and general areas; a general area below
// 50000 bytes is physics error 12.
void PRAXSetWorkspace(uint8_t* buffer, int size);
// The fill pointer of the general area; physics error 6 when size bytes
// from it would pass the area's end.
void* PeekWorkspaceMemory(size_t size);
// The same check, then advances the fill pointer by size and returns the
// new fill pointer (a block's start is what PeekWorkspaceMemory gave).
void* TakeWorkspaceMemory(size_t size);
void ResetWorkspaceMemory();

// The game's handler: the physics error becomes fatal error 1000 + number.
[[noreturn]] void ReportPhysicsError(int number, const char* text);
// The text the game shows for a physics error number (into buffer).
const char* PhysicsErrorText(int number, char* buffer, size_t size);

// The world faces near a query box from the track's column grid and its
// accessories: the number written (at most room).
int FindFacesInBox(tFace_query* query, tCollision_face* faces, int room, tPhysics_callbacks* table);
// The friction of a face's material from the track's material modifiers.
br_scalar GetMaterialFriction(const tCollision_face* face);

void PRAXRaceStartHook();
// The in-race command that would reset a body tree the library never holds: does nothing.
void ResetPlayerPhysicsTree();

// Takes a body out of the active list and frees it with its shapes.
void DisposePhysicsObject(tCollision_object* body);

#endif
