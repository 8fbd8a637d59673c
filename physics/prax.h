// The rigid-body physics library: bodies, shapes, joints and body trees,
// the active list with its fixed 40 ms world step, and the motion helpers
// that move one body or one tree. Matrices are the kit's 3x4 row-vector
// matrices; a body's linear velocity is in world axes, its angular velocity
// in its own axes.
#ifndef PHYSICS_PRAX_H
#define PHYSICS_PRAX_H

#include <cstdint>

#include "kit/actor.h"
#include "kit/maths.h"

struct tCollision_object;
struct tCollision_shape;
struct tPhysics_joint;
struct tPhysics_active_slot;
struct tPhysics_callbacks;
struct tSpecial_volume;
struct tContact;
struct tCollision_face;

// ---------------------------------------------------------------- shapes
enum {
    kShape_box = 0,
    kShape_polyhedron = 1,
    kShape_wire_frame = 2,
    kShape_polygon = 3,
    kShape_sphere = 4,
};

// An edge: two 8-bit vertex indices.
struct tHull_edge {
    uint8_t v[2];
};

// Vertices, edges and face planes of a hull (normal, then distance). A 3D
// hull's normals point inwards: normal . p + distance >= 0 inside. A flat
// polygon's one plane has distance = +(normal . first vertex).
struct tConvex_hull {
    int32_t point_count;
    int32_t edge_count;
    int32_t face_count;
    br_vector3* points;
    tHull_edge* edges;
    br_vector4* faces;
};

// The head every shape kind begins with. Boxes are min x, y, z then max x,
// y, z in the body's actor frame.
struct tCollision_shape {
    int32_t type;
    br_bounds3 box;
    br_bounds3 work_box;  // the swept box the world-contact test writes
    tCollision_shape* next;
};

// Polyhedron (type 1) and flat polygon (type 3): the hull follows the head.
struct tCollision_shape_polyhedron {
    tCollision_shape head;
    tConvex_hull hull;
};

struct tCollision_shape_wire_frame {
    tCollision_shape head;
    int32_t point_count;
    int32_t edge_count;
    br_vector3* points;
    tHull_edge* edges;
};

struct tCollision_shape_sphere {
    tCollision_shape head;
    br_scalar radius;
    br_vector3 centre;
    br_scalar radius_squared;
};

// ---------------------------------------------------------------- joints
enum {
    kJoint_none = 0,
    kJoint_hinge = 1,
    kJoint_four_rows = 2,
    kJoint_ball = 3,
    kJoint_paired_hinge = 4,
    kJoint_translation = 5,
};

// One 32-byte entry of a joint: a kind and its values (kind 10 a breakable
// link with its squared limit in `limit`; kind 11 a slab with its length).
struct tPhysics_joint_entry {
    int32_t kind;
    br_scalar limit;
    br_vector3 axis;
    br_vector3 direction;
};
static_assert(sizeof(tPhysics_joint_entry) == 32, "joint entry layout");

struct tPhysics_joint {
    int32_t type;
    br_scalar friction;
    br_vector3 body_point;    // in the body's frame
    br_vector3 parent_point;  // in the parent's frame
    br_vector3 axis_1;
    br_vector3 axis_2;
    br_vector3 axis_3;       // a hinge's line
    br_vector3 parent_axis;  // the hinge line in the parent's frame
    int32_t entry_count;
    tPhysics_joint_entry entries[];
};

// ---------------------------------------------------------------- bodies
// Body flags.
enum {
    kBody_predicted_faces = 0x1,
    kBody_shares_parent_faces = 0x2,
    kBody_no_body_contacts = 0x4,
    kBody_not_own_candidate = 0x8,
    kBody_no_joint_contacts = 0x10,
    kBody_resting_on_list = 0x20,
    kBody_no_world_faces = 0x40,
    kBody_drop_faces = 0x80,
    kBody_was_penetrating = 0x100,
    kBody_penetrating = 0x200,
    kBody_rigid_child = 0x400,
    kBody_infinite_inertia = 0x800,
    kBody_notified = 0x1000,
};

// No water plane.
#define kNo_surface_level 10000.0f

typedef int (*tBody_moved_callback)(tCollision_object* body);
typedef void (*tBody_spin_callback)(tCollision_object* body);

// A body. Its owner allocates it (cleared) and fills it in; the library
// never allocates bodies.
struct tCollision_object {
    br_actor* actor;  // its matrix is the body's (trial) placement
    br_scalar mass;
    br_vector3 inertia;  // principal moments about x, y, z
    br_vector3 centre_of_mass;
    tCollision_shape* shapes;
    br_bounds3 bounds;  // union of the shapes' boxes, actor frame
    br_bounds3 rest_bounds;
    br_vector3 gravity_step;  // this step's velocity change from gravity
    br_scalar world_friction_adjust;
    br_scalar object_friction_adjust;
    br_vector3 velocity;          // world axes
    br_vector3 angular_velocity;  // body axes
    br_vector3 world_centre;
    br_matrix34 matrix;  // as last committed
    br_matrix34 saved_matrix;
    uint8_t at_rest;
    uint8_t edge_mode;
    int32_t rest_state;  // 2 slot resting, 1 actor placement starts the trial, 0 otherwise
    br_bounds3 swept_box;
    br_bounds3 tree_box;
    br_bounds3 face_query_box;
    br_scalar bounding_radius;
    br_scalar bounding_radius_squared;
    br_matrix34 face_query_matrix;
    int16_t faces_start;
    int16_t faces_end;
    uint16_t faces_stamp;
    br_vector3 joint_point;
    tPhysics_joint* joint;
    tPhysics_joint* world_joint;
    tBody_moved_callback moved_callback;
    tBody_spin_callback spin_callback;
    uint32_t flags;
    uint32_t collision_category;
    uint32_t collision_ignore;
    br_vector3 body_velocity;
    br_vector3 pass_velocity;
    br_vector3 step_angular_velocity;
    br_vector3 pass_angular_velocity;
    tCollision_object* group_next;
    uint8_t group_number;
    uint8_t pass_mark_1;
    uint8_t pass_mark_2;
    uint8_t contact_bits;
    uint8_t pass_at_rest;
    void* constraint_row;  // its half of a paired hinge's record, or the marker -1
    br_matrix34 joint_frame;
    void* tree_workspace;
    br_scalar mass_scale;
    br_scalar pass_mass_scale;  // the part of mass_scale that also scaled `mass`
    br_scalar pass_mass;        // `mass` when the pass began
    int32_t pass_order;         // the order the pass prepared the bodies in
    tCollision_object* next;
    tCollision_object* first_child;
    tCollision_object* parent;
    tCollision_object* previous;
    tCollision_object* attachment;
    tCollision_object* candidate_next;
    uint8_t owner_kind;  // 1 a car
    uint8_t list_state;  // 0 off the list, 1 on it, 2 its addition is queued
    void* owner;
    tPhysics_active_slot* slot;  // or its queued-addition record
    br_vector3 surface_normal;
    br_scalar surface_level;  // kNo_surface_level: none
    br_scalar immersion;
    tSpecial_volume* volume;
    // Owners' fields (the library copies them with the record, nothing more).
    tSpecial_volume* surface_volume;  // the in-water mark of the special volumes
    uint16_t identifier;
    uint16_t identifier_extra;
    uint8_t drivable_on;
    uint8_t activated;       // 1 from a track object's activation on
    br_scalar wake_value;    // a track object's, 10000 when it is activated
    br_vector3 rest_offset;  // (0, -0.4, 0) / 6.9 for loose objects and parts
};

// The marker a paired hinge leaves in `constraint_row` while its pair forms.
#define kConstraint_row_forming ((void*)(intptr_t)-1)

// ---------------------------------------------------------------- contacts
// Contact kinds.
enum {
    kContact_edge_edge = 0,     // a shape edge against a world face edge
    kContact_point_face = 1,    // a shape point (or crossing edge) against a world face
    kContact_vertex_shape = 2,  // a world face vertex against the shape (also a slab limit)
    kContact_sphere_face = 3,
    kContact_sphere_edge = 4,
    kContact_body_point = 5,
    kContact_body_edge = 6,
    kContact_body_spheres = 7,
    kContact_body_sphere_shape = 8,
    kContact_zero_impulse = 9,
    kContact_joint_point = 10,
    kContact_joint_axis = 11,
    kContact_breakable = 14,
};

// One contact of body A with body B, or with the world (B null).
struct tContact {
    br_scalar time;  // the sort value: the fraction of the step it happens at
    tCollision_object* body_a;
    tCollision_object* body_b;
    tCollision_face* face;  // the cached world face met, or null
    br_scalar aux;
    br_vector3 point_a;   // from A's centre of mass, A's frame
    br_vector3 point_b;   // from B's centre of mass, B's frame
    br_vector3 normal_a;  // the push on A, A's frame
    br_vector3 normal_b;  // B's frame (a world contact: world axes)
    br_vector3 friction_a;
    br_vector3 friction_b;
    int32_t kind;
};

enum { kMax_iteration_contacts = 40 };

// ---------------------------------------------------------------- active list
enum {
    kMax_active_objects = 100,
    kPhysics_step_ms = 40,
    kMax_steps_per_call = 5,
};

// Slot flags.
enum {
    kSlot_update_tree = 0x1,
    kSlot_may_rest = 0x2,
    kSlot_record_replay = 0x4,
    kSlot_special_volumes = 0x8,
};

enum {
    kSlot_resting = 1,
    kSlot_moving = 2,
};

struct tPhysics_active_slot {
    tCollision_object* body;  // null: free
    uint16_t slot_flags;
    int32_t state;
    br_scalar drag_factor;
    br_scalar gravity_factor;
    br_scalar buoyancy_factor;
};

// What a queued addition was given.
enum {
    kQueued_velocity = 0x1,
    kQueued_angular_velocity = 0x2,
    kQueued_matrix = 0x4,
};

// An addition asked for during a collision pass; it begins as a slot does,
// so that the setters write into it while the body waits.
struct tPhysics_queued_add {
    tPhysics_active_slot slot;
    br_vector3 velocity;
    br_vector3 angular_velocity;
    br_matrix34 matrix;
    uint8_t given;
};

// Results of the active-list operations.
enum {
    kPRAX_ok = 0,
    kPRAX_no_free_slot = 1,
    kPRAX_already_listed = 2,
    kPRAX_not_listed = 3,
    kPRAX_not_resting = 4,
    kPRAX_bad_parameter = 5,
};

// The record handed to PRAXStep.
struct tPhysics_step_callbacks {
    tPhysics_callbacks* table;
    void (*pre_step)();
    void (*post_step)();
    void (*moved)(tCollision_object* body, uint32_t frame_length);
    int (*may_rest)(tCollision_object* body);                            // null: yes
    int (*may_wake)(tCollision_object* body, tCollision_object* other);  // null: yes
};

extern tCollision_object* gActive_objects;
extern tPhysics_active_slot gActive_slots[kMax_active_objects];
extern int gActive_slot_count;
extern int gPhysics_off;
extern uint32_t gPhysics_clock;
extern int32_t gPhysics_time_left;
extern int gPhysics_stepping;
extern int gPhysics_in_collisions;
extern int gPhysics_add_now;
extern int gPhysics_extrapolated;
extern tPhysics_step_callbacks* gPhysics_step_record;
// Generation of the cached world faces.
extern uint16_t gFace_cache_stamp;

// ---------------------------------------------------------------- shapes, joints
tCollision_shape* PRAXNewBoxShape(uint8_t memory_class);
tCollision_shape* PRAXNewPolyhedronShape(int point_count, uint8_t memory_class);
tCollision_shape* PRAXNewWireFrameShape(int point_count, int edge_count, uint8_t memory_class);
tCollision_shape* PRAXNewPolygonShape(int point_count, uint8_t memory_class);
tCollision_shape* PRAXNewSphereShape(uint8_t memory_class);
void PRAXFreeShape(tCollision_shape* shape);
// Frees the shapes after it first, then the shape.
void PRAXFreeShapeList(tCollision_shape* shape);
// A joint with room for entry_count entries (nothing set).
tPhysics_joint* PRAXNewJoint(int entry_count, uint8_t memory_class);
tPhysics_joint* PRAXCopyJoint(const tPhysics_joint* joint, uint8_t memory_class);
void PRAXFreeJoint(tPhysics_joint* joint);

// Completes a filled-in shape; must run before the shape is used.
void PRAXPrepareShape(tCollision_shape* shape);
void CalcPointsBounds(const br_vector3* points, int count, br_bounds3* box);
// Bounds, rest bounds and bounding radius from the shapes (nothing without shapes).
void PRAXCalcObjectBounds(tCollision_object* body);

// ---------------------------------------------------------------- trees
typedef int (*tPRAX_walk_callback)(tCollision_object* body, void* argument);

void PRAXAddChild(tCollision_object* parent, tCollision_object* child);
// Puts a chain (linked through next) in front of the parent's children.
void PRAXAppendChildren(tCollision_object* parent, tCollision_object* chain);
void PRAXUnlinkObject(tCollision_object* body);
// The body, then each child subtree depth first; the first non-zero result ends the walk.
int PRAXWalkObjectTree(tCollision_object* body, tPRAX_walk_callback callback, void* argument);
int PRAXWalkChildren(tCollision_object* body, tPRAX_walk_callback callback, void* argument);
// Moves a tree by change (null: by the move the owner already gave the actor).
void PRAXSetParentTransforms(tCollision_object* body, const br_matrix34* change);
// Copies a sibling chain and its descendants, depth first, to or from at
// most room whole records. Both return the room left.
int PRAXSaveObjectTree(const tCollision_object* first, tCollision_object* records, int room);
int PRAXRestoreObjectTree(tCollision_object* first, const tCollision_object* records, int room);

// ---------------------------------------------------------------- errors
typedef void (*tPRAX_error_handler)(int number, const char* text);
void PRAXSetErrorHandler(tPRAX_error_handler handler);
// Calls the handler; ends the process with the number as exit code if it returns.
[[noreturn]] void PRAXFatalError(int number, const char* text = nullptr);
// The library's diagnostic sink: discards the text.
void PRAXLog(const char* text);

// Physics error numbers.
enum {
    kPhysics_error_shape_type = 1,
    kPhysics_error_wire_no_points = 2,
    kPhysics_error_polyhedron_points = 3,
    kPhysics_error_polygon_points = 4,
    kPhysics_error_hinge_type = 5,
    kPhysics_error_workspace_full = 6,
    kPhysics_error_joint_type = 8,
    kPhysics_error_net_bodies = 9,
    kPhysics_error_corrupt_group = 10,
    kPhysics_error_no_attachment = 11,
    kPhysics_error_workspace_small = 12,
    kPhysics_error_list_queue_full = 13,
    kPhysics_error_shape_points = 14,  // a shape with more points than the tests hold, or a bad edge
};

// ---------------------------------------------------------------- active list
// Every call returns at once while the library is off (0, null or 0.0).
int PRAXReset();
void PRAXDisable();
int PRAXFreeSlotCount();
int PRAXAddActiveObject(tCollision_object* body);
int PRAXAddActiveObjectNow(tCollision_object* body);
int PRAXRemoveActiveObject(tCollision_object* body);
tCollision_object* PRAXFirstActiveObject();
tCollision_object* PRAXNextActiveObject(tCollision_object* body);
// 2 moving, 1 resting, 0 not on the list.
int PRAXGetObjectState(tCollision_object* body);
int PRAXSetObjectResting(tCollision_object* body);
int PRAXSetObjectMoving(tCollision_object* body, const br_vector3* velocity, const br_vector3* angular_velocity,
                        int may_rest);
int PRAXSetObjectMatrix(tCollision_object* body, const br_matrix34* matrix);
int PRAXAddMovingObject(tCollision_object* body, const br_matrix34* matrix, const br_vector3* velocity,
                        const br_vector3* angular_velocity);
int PRAXAddMovingObjectNow(tCollision_object* body, const br_matrix34* matrix, const br_vector3* velocity,
                           const br_vector3* angular_velocity);
// Parameters 0 gravity factor, 2 drag factor, 8 buoyancy factor take the
// value; the others are flags set by a non-zero value (1 slot flag 0x1,
// 3 body flag 0x40, 4 body flag 0x8, 5 body flag 0x10, 6 slot flag 0x4,
// 7 slot flag 0x8).
int PRAXSetObjectParameter(tCollision_object* body, int parameter, double value);
// The value as a float (flags 0 or 1); 0 off the list, 5.0 for a bad number.
br_scalar PRAXGetObjectParameter(tCollision_object* body, int parameter);
// Sets both the committed and the actor's matrix (the action replay).
void PRAXSetObjectMatrices(tCollision_object* body, const br_matrix34* matrix);
br_scalar PRAXObjectEnergy(const tCollision_object* body);
br_scalar PRAXTreeEnergy(const tCollision_object* first);

// ---------------------------------------------------------------- the world step
// Steps the world from its clock to start + length in 40 ms steps (at most
// five a call) and moves the bodies back to the frame's end. Returns 0.
int PRAXStep(tPhysics_step_callbacks* record, uint32_t start, uint32_t length);
void PRAXReportMovedObjects(tCollision_object* list, tPhysics_step_callbacks* record, uint32_t frame_length);
// The notification slot of the callback table during a step.
void PRAXCollisionNotify(tCollision_object* body, tCollision_object* other);
void ApplyGravity(tPhysics_active_slot* slot, tCollision_object* body, br_scalar factor);
void PRAXApplyDrag(tPhysics_active_slot* slot, tCollision_object* body, br_scalar factor, uint16_t slot_flags,
                   tSpecial_volume* volume);
void PRAXApplyFloatTorque(tCollision_object* body);

// The collision pass of one step over the list.
void DoCollisions(tCollision_object* list, tPhysics_callbacks* table);
// Brings a body added while the steps run into the running pass.
void PRAXJoinCollisionPass(tCollision_object* body, tCollision_object* list);

// ---------------------------------------------------------------- motion helpers
// The trial placement is the actor's matrix, the start placement `matrix`.
void RotateBodyByTime(tCollision_object* body, br_scalar time);
void RotateBodyOnce(tCollision_object* body, br_scalar time);
void RestoreTreePlacement(tCollision_object* body);
void RestoreListPlacements(tCollision_object* list);
// Moves a tree on by its velocities (time may be negative).
void MoveBodyByTime(tCollision_object* body, br_scalar time);
void TurnActorAboutCentre(tCollision_object* body, br_scalar time);
void SetTreeVelocityStep(tCollision_object* body, const br_vector3* increment);
void AddTreeVelocityStep(tCollision_object* body);
void PRAXIntegrateVelocities(tCollision_object* list);
// Sets rest_state of a body and all its descendants.
void SetTreeMotionState(tCollision_object* body, int state);
void MoveTreeActors(tCollision_object* body);
void PRAXUpdateObjectTree(tCollision_object* body);
// Brakes the angular velocity by torque x 0.021003991 / inertia, never reversing an axis.
void PRAXApplyAngularImpulse(tCollision_object* body, const br_vector3* torque);
void PRAXApplyAngularImpulseInverse(tCollision_object* body, const br_vector3* torque);
void RestoreTreeAngularVelocity(tCollision_object* list);
// The inverse of the 3x3 rotation part (translation row left alone).
void InvertMatrix3(br_matrix34* out, const br_matrix34* in);

// The actor's matrix of a body: its trial placement.
inline br_matrix34* BodyActorMatrix(tCollision_object* body) { return &body->actor->t.t.mat; }

#endif
