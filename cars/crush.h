// The crush: how a car's bodywork and physics shape dent where it is hit,
// and how they are repaired. Impacts are recorded during the physics step
// and applied after it by UpdateCrush (cars/cars.h).
//
// Lengths are world units in the car body's frame unless noted.
#ifndef CARS_CRUSH_H
#define CARS_CRUSH_H

#include <cstdint>

#include "kit/actor.h"
#include "kit/maths.h"

struct br_actor;
struct br_model;
struct tCar_spec;
struct tContact;
struct tCollision_shape;
struct tCollision_object;
struct tNon_car_spec;

enum {
    kMax_crush_vertices = 1024,  // per crushable model
    kMax_crush_limits = 2,       // per axis and side in the file
    kMax_crush_samples = 16,     // "poly" sample points per bit
    kMax_crush_identifier = 31,
    kMax_hanging_bits = 3,
    kMax_loose_bits = 24,
    kMax_cut_actors = 8,
    kMax_car_impact_lists = 8,
    kMax_car_impacts = 4,
    kMax_impact_points = 4,
    kMax_non_car_impact_records = 4,
    kMax_non_car_impacts = 2,
    kMax_deferred_crushes = 8,
    kMax_pending_detaches = 16,
    kMax_flap_events = 16,
    kMax_bit_bodies = 16,
    kMax_bit_joints = 32,
    kDefault_crush_id = 233,
};

// A part that swings on a hinge.
struct tFlapping_bit {
    int16_t open;  // 0 closed, 1 swinging
    uint16_t lower_limit, hinge_angle, upper_limit, swing_range;
    uint16_t vertex_a, parent_vertex_a, vertex_b, vertex_c, parent_vertex_c;
    uint8_t attached;
    uint8_t moved;
    float bend;
    float half_length;
    uint8_t flags;  // non-zero: hinged; bit 1 keeps the file's hinge orientation
    uint8_t is_door;
    tCollision_object* body;  // the body it hangs from while it hangs on its hinge
    // How far vertex a and vertex c sat from their parent vertices at load
    // (parent frame): the hinge keeps that place on the parent.
    br_vector3 parent_offset[2];
};

// A part that can come off.
struct tDetachable_bit {
    float zorevu;  // accumulated detaching force
    float threshold;
    uint16_t parent_vertex_min, parent_vertex_diz;
    int32_t detach_type;  // 0 normal, 1 stubborn, 2 fully_detach, 3 joint_index, 5 a hinged flap's; -1 unknown
    int32_t state;        // 0 attached, 1 hanging on a joint, 2 detached
    tCar_spec* car;
    uint16_t joint_vertex;
    uint8_t corner;  // 0..7: bit 0 x, bit 1 y, bit 2 z at the box maximum
    uint8_t face;    // 0..5: 2 x axis + side
    int32_t sample_count;
    int32_t samples[kMax_crush_samples];
    // Where the two attach points of the car's model were when it left,
    // its transform on the car then, and its name's fourth character.
    br_vector3 left_at[2];
    br_transform home;
    char mark;
};

// One named actor's crush settings (kMem_crush_data).
struct tCrush_entry {
    char identifier[kMax_crush_identifier + 1];  // lower case
    uint8_t crush_id;
    float bit_mass;
    float crushability;
    uint8_t smashed;
    tFlapping_bit* flapping_bit;
    tDetachable_bit* detachable_bit;
    uint16_t smashable_count;
    void* smashables;
};

// A model vertex's rest position packed over -10..10, its flags (bit 1: it
// swings with its flapping bit) and zone code.
struct tCrush_vertex {
    uint16_t rest[3];
    uint8_t flags;
    uint8_t spare;
    uint16_t zone_code;
};

// The user record of a crushable car model (kMem_crush_data).
struct tCrush_model_data {
    int32_t changed;
    tCrush_vertex* vertices;
    void* spare;
};

struct tCrush_shape_point {
    br_vector3 rest_position;
    br_vector3 committed_position;
    br_vector3 current_position;
    float crush_factor;  // 0: rigid
    uint16_t zone_code;
    br_vector3 unbent_position;
};

// A dentable copy of one physics shape of the car body.
struct tCrush_shape {
    tCollision_shape* working_shape;
    tCollision_shape* spare_shape;
    int32_t cut_off;
    int32_t point_count;
    int32_t capacity;  // point_count + 8
    int32_t saved_point_count;
    tCrush_shape_point* points;
};

struct tCrush_sync_entry {
    int32_t player_id;
    uint8_t resend;
};

// A part that hangs on a joint or came off.
struct tHanging_bit {
    br_actor* actor;
    br_actor* parent;  // its parent on the car
    tCollision_object* body;
    tDetachable_bit* bit;
    uint32_t start_time;  // ms of the physics clock
};

// Change flags of crush_shapes_changed.
enum {
    kCrush_rebuild = 0x1,
    kCrush_copy_points = 0x2,
    kCrush_clamp_points = 0x4,
    kCrush_set_centre = 0x8,
};

// The bend of a whole car: beyond a plane of constant z the car turns about
// a point; between the plane and the far end it blends over.
struct tCrush_bend {
    uint16_t angles[3];  // pitch, yaw, roll
    br_vector3 point;
    float plane_z, far_z;
    uint8_t side;          // 1 when the far end lies above the plane
    uint8_t at_lower;      // the plane is the lower (rear) limit
    br_matrix34 matrix;    // from the angles
    br_vector3 origin;     // min x, min y, far z of the blend box
    br_vector3 size;       // its x, y and z extents (z: plane z - far z)
    br_vector3 corner[4];  // offsets at (min, min), (max, min), (min, max), (max, max)
    br_vector3 centre;     // the body's centre of mass before the bend
    br_vector3 suspension[4];
    br_vector3 wheels[4];  // the wheel actors' places
    // Each crushable vertex's place before the bend, packed over -10..10,
    // three values a vertex in the walk's order; sized at load.
    uint16_t* store;
    int32_t store_size;  // vertices
    br_bounds3 inner_box;
    int32_t loose_at_bend;
};

// A car's crush data (kMem_crush_data), read from its crush data file.
struct tCrush_data {
    int32_t crush_shape_count;
    tCrush_shape* crush_shapes;
    int32_t crush_shapes_changed;
    tCollision_shape* saved_body_shapes;
    int32_t old_file_version;  // 1: the version line gave 100 or less
    tCrush_sync_entry* net_sync;
    uint16_t net_counters[2];
    int32_t limit_count[3][2];  // per axis, low / high side
    float limits[3][2][4];
    int32_t zone_count[3][2];
    float zones[3][2][4];
    uint8_t contact_flag;
    uint8_t bent;           // the whole car is bent
    float crush_values[3];  // bend strength factor, lower and upper bend limits (z)
    int32_t hanging_bit_count;
    tHanging_bit hanging_bits[kMax_hanging_bits];
    int32_t loose_bit_count;
    tHanging_bit loose_bits[kMax_loose_bits];
    int32_t cut_actor_count;
    br_actor* cut_actors[kMax_cut_actors];
    uint8_t split;
    float fragility;
    float split_height;
    br_actor* split_half_actor;
    br_actor* split_half_model_actor;
    br_vector4 split_plane;
    br_vector3 kept_side_point;
    tCollision_shape* wheel_probes[4];
    uint16_t name_hash;
    int32_t entry_count;
    // The file's entries, owned here until an actor's disposal takes its own.
    tCrush_entry* entries[64];
    br_vector3 saved_centre_of_mass;
    char file_name[32];  // for messages
    int32_t open_flap_count;
    br_vector3 flap_velocity;  // the body's velocity at the last swing
    tCrush_bend bend;
    // While split: the half's pool record (null once the pool took it
    // back), each detail level's unsplit model and the body before the cut.
    tNon_car_spec* split_half_record;
    br_model* unsplit_models[3];
    float split_saved_mass;
    br_vector3 split_saved_centre, split_saved_inertia;
    br_bounds3 split_saved_bounds, split_saved_rest_bounds;
    // Set when the shape was rebuilt or the car rejoined: the network's
    // crush serial moves on at the next send.
    uint8_t state_changed;
    // The crush part of the last network car state received: its flags
    // (bit 0 record, bit 1 bent, bit 2 split), bend state and split plane.
    uint8_t received_flags;
    uint8_t received_bend[3];
    uint8_t received_plane[8];
};

// One recorded impact on a car, in the car body's frame.
struct tCrush_impact {
    int32_t point_count;  // 1..4
    br_vector3 points[kMax_impact_points];
    br_vector3 centre;
    float amount;  // 0..10; negated while marked for bending
    br_vector3 direction;
    uint32_t seed;
};

struct tCar_impact_list {
    tCar_spec* car;  // null ends the table
    int32_t impact_count;
    tCrush_impact impacts[kMax_car_impacts];
};

struct tNon_car_impact {
    int32_t point_count;
    br_vector3 points[kMax_impact_points];
    float amount;
    br_vector3 direction;
};

struct tNon_car_impact_record {
    void* object;
    int32_t impact_count;
    tNon_car_impact impacts[kMax_non_car_impacts];
};

struct tDeferred_crush {
    tCar_spec* car;
    float amount;
};

struct tFlap_event {
    br_actor* actor;
    tCar_spec* car;
    uint8_t open;  // 1 open, 0 close
    int32_t value;
};

struct tPending_detach {
    br_actor* actor;
    tCar_spec* car;
    float value;
    uint32_t due_time;
    uint8_t fully_detach;
};

extern tCar_impact_list gCar_impact_lists[kMax_car_impact_lists];
extern tNon_car_impact_record gNon_car_impacts[kMax_non_car_impact_records];
extern int gNon_car_impact_count;
extern tDeferred_crush gDeferred_crushes[kMax_deferred_crushes];
extern int gDeferred_crush_count;
extern tPending_detach gPending_detaches[kMax_pending_detaches];
extern int gPending_detach_count;
extern tFlap_event gFlap_events[kMax_flap_events];
extern int gFlap_event_count;

// While set, putting a part back and rejoining a split car are heard.
extern int gCrush_sounds_on;

// Records an impact of n points (from the body's centre of mass, its frame)
// for the crush after the step.
void RecordCarImpact(tCar_spec* car, int point_count, const br_vector3* points, const br_vector3* impulse,
                     uint32_t seed);
// The same for a non-car object (a drone's body).
void RecordNonCarImpact(void* object, int point_count, const br_vector3* points, const br_vector3* impulse);
// Queues a detachable part of a car to come off (at once when immediate).
void QueueBitDetach(br_actor* actor, tCar_spec* car, float value, int immediate);
// Removes every queued piece of crush work that names the car.
void ForgetCarCrushWork(tCar_spec* car);
// 1 when a contact set split a car in two (the set is then resolved).
int SplitCarByContacts(tContact* contacts, float* impulses, int count);
// 1 when a contact set broke a hanging part off a car.
int BreakHangingBitOnContact(tContact* contacts, float* impulses, int count);

// ---- geometry
// Squared distance from v to an impact of n points (0: none; 2 a segment, 3
// a triangle, 4 a rectangle on the first three, more the nearest triangle).
float PointToImpactDistanceSquared(const br_vector3* v, int n, const br_vector3* points);
float PointSegmentDistanceSquared(const br_vector3* p, const br_vector3* p1, const br_vector3* p2);
float PointTriangleDistanceSquared(const br_vector3* p, const br_vector3* p1, const br_vector3* p2,
                                   const br_vector3* p3);
float PointRectangleDistanceSquared(const br_vector3* p, const br_vector3* p1, const br_vector3* p2,
                                    const br_vector3* p3);
// True when no vertex of the model can lie within the radius of the impact.
bool ImpactOutOfReach(const br_model* model, int n, const br_vector3* points, float radius_squared);
// 1 - distance / radius within the radius (at least 0), else 0; 0 for radius 0.
float CrushFalloff(const br_vector3* point, int n, const br_vector3* points, float radius_squared);
int DominantAxis(const br_vector3* unit);
// Keeps the points that differ by 0.005 from every earlier kept one (at most
// 4); returns how many.
int ReduceImpactPoints(int n, const br_vector3* points, br_vector3* out);
// Dents a model along push with a linear fall-off, stopping at the limit box
// (min x, y, z, max x, y, z).
void SimpleCrushModel(br_model* model, int n, const br_vector3* points, const br_vector3* push, const float limits[6]);
// Schedules a deformed model for re-preparation before its next drawing.
void MarkModelChanged(br_model* model);
// Crushes a non-car object's crushable model.
void CrushNonCarModel(void* object, int n, const br_vector3* points, const br_vector3* push);

// ---- a car
// Dents the car's shape and models from one impact.
void ApplyImpactToCar(tCar_spec* car, br_actor* model_actor, const tCrush_impact* impact);
// Pushes the car's shape points only (the whole-car crush).
void CrushCarShape(tCar_spec* car, const tCrush_impact* impact, float amount);
// Turns moved shape points into the body's shapes: 1 when the new shape was
// rejected (the car could not be freed from other bodies), else 0.
int RebuildCarCrushShape(tCar_spec* car);
// Makes the car a ball: its main model's vertices on a sphere, its body
// one sphere shape; it no longer dents until the next race start.
void TurnCarIntoBall(tCar_spec* car);
// Returns a car to its loaded shape at once.
void RepairCarCompletely(tCar_spec* car);
void RepairPlayerCar();
// One step of gradual repair over elapsed ms; the crush still to repair.
float RepairCarGradually(tCar_spec* car, uint32_t elapsed, float* remaining_on_bits);
// The same by vehicle id (256 and above: category x 256 + index; else the
// player's car); 0 for an id that names no car.
float RepairCarGraduallyById(int id, uint32_t elapsed, float* remaining_on_bits);
// The hinged-bits key: swings the player's hinged parts open or shut.
void ToggleHingedBits();
// Frees a car's crush data, putting the body's own shapes back.
void DisposeCarCrushData(tCrush_data* crush_data, tCar_spec* car);
// Frees an entry with its bits.
void DisposeCrushEntry(tCrush_entry* entry);
// Frees the crush records of a car's model actors and their models (the
// crush blocks and the entries).
void DisposeCarCrush(tCar_spec* car);

// ---- a heavy blow to a whole car (explosions, mines): bits blown off and
// ten random dents; deferred while the physics steps.
void CrushCarFromImpact(tCar_spec* car, float amount);

// ---- flapping bits
// Creases a panel from an impact (local direction, deepest push, its
// vertex) and asks for its hinge to open.
void StartFlapSwing(tCar_spec* car, br_actor* actor, const br_vector3* direction, float depth, int vertex,
                    uint32_t seed);
// Handles the frame's flap events, then swings the open flaps with their
// cars' accelerations.
void UpdateSwingingFlaps();
// Closes one flap (a hinged part goes back on the car).
void CloseFlap(br_actor* actor, tCar_spec* car);
// Closes every flap of the car that has no hinge flag, each set in its
// place from its vertices.
void CloseAllFlaps(tCar_spec* car);
// Swing limits of an open flap from its present shape.
void RefitFlapHinge(br_actor* actor);
// Adds a flap event unless the actor has one or the list is full.
void AddFlapEvent(br_actor* actor, tCar_spec* car, int open, int value);
// The angle of a point about a flap's hinge (16-bit units).
uint16_t HingeAngle(const tFlapping_bit* flap, const br_model* model, const br_vector3* point);
// Rebuilds a flap's transform from its hinge angle.
void SetFlapTransform(br_actor* actor);

// ---- detaching bits
void UpdatePendingDetaches();
void UpdateHangingBits();
// Makes a part a free body (corners: its box's two new corners, or null);
// the body, or null when refused.
tCollision_object* DetachBit(tCar_spec* car, br_actor* actor, const br_vector3* corners);
// Hangs a part on a joint; null when refused (failed set when it could not
// be placed clear of other bodies).
tCollision_object* HangBitOnJoint(tCar_spec* car, br_actor* actor, float push_speed, int* failed);
// The same from a part's five state vectors (GetBitStateVectors) as another
// machine sent them: its joint at their hinge or joint point, its body the
// box of their corners.
tCollision_object* HangBitOnJointAs(tCar_spec* car, br_actor* actor, float push_speed, int* failed,
                                    const br_vector3* state);
// Puts a part back on the car (body: the one it hangs from, or null).
void ReattachBit(tCar_spec* car, br_actor* parent, br_actor* actor, tCollision_object* body);
void ReattachAllBits(tCar_spec* car);
// 1 when the hanging part has swung 45 degrees from where it hung.
int BitJointAligned(tCollision_object* body);
// Frees a hanging part from its joint: it falls free.
void BreakOffHangingBit(tCar_spec* car, tCollision_object* body);
// Moves entries between the hanging and the loose lists by their state.
void SortCarBitLists(tCrush_data* data);
// Ten random crush ids: their detachable parts come off, thrown outwards.
void BlowOffRandomBits(tCar_spec* car);
// The ten crush ids the last BlowOffRandomBits drew.
extern int gBlown_crush_ids[10];
// The bit pool's bodies in use.
int BitBodiesInUse();

// ---- bending a whole car
// Bends a car that is not bent or split: beyond the plane of constant z
// through the point the car turns by pitch, yaw and roll (16-bit angles);
// between the plane and far_z it blends. With damage every unit is hurt.
void BendCar(tCar_spec* car, uint16_t pitch, uint16_t yaw, uint16_t roll, const br_vector3* point, float far_z,
             int with_damage);
// Turns a bent car's angles back towards 0 by 8 units a ms; the bend left
// (0 when straight).
float StraightenBentCar(tCar_spec* car, uint32_t elapsed, float* remaining_on_bits);
// StraightenBentCar with 2000 ms.
float StraightenCarStep(tCar_spec* car);
// Takes a bend back at once (the full repair; the models are restored by
// it): shapes, wheels, suspension, centre of mass and steering.
void UnbendCar(tCar_spec* car);
// A bend angle snapped as the impacts ask: beyond the limit either way it
// stops at the limit, else it goes down to a multiple of 3640 (20 degrees).
int SnapBendAngle(int angle, int limit);
// The vertices a bend may store for the car (at load).
void AllocateBendStore(tCar_spec* car);

// ---- splitting a car in two
// 1 when a contact against a sharp world edge split a car.
int SplitCarOnEdge(tContact* contacts, float* impulses, int count);
// A split plane for the car, quantised alike on every machine: mode 1 a
// horizontal plane at input[0]; mode 0 the vertical plane through the line
// input[0] x + input[1] z = input[2]. 1 with a valid plane.
int ComputeSplitPlane(tCar_spec* car, int mode, const float* input, br_vector4* plane);
// Snaps value to the grid of about step between low and high; 0 when it
// lies off the grid (and for a range of no size).
int SnapToGrid(float* value, float step, float low, float high);
// Cuts the car along the plane (points p with normal . p - d < 0 go); with
// notify every damage unit takes random damage. 1 when it split; a split
// that cannot be carried out whole leaves the car untouched.
int SplitCar(tCar_spec* car, const br_vector4* plane, int notify);
// 1 when the car is split and the point (body frame) lies on the lost half.
int IsPointBeyondSplitPlane(const tCar_spec* car, const br_vector3* point);
// Makes a split car whole again.
void RejoinSplitCar(tCar_spec* car);
// Cuts a car in two along a vertical plane through its box centre at a
// random angle.
void SplitCarAtRandomAngle(tCar_spec* car);
// Split halves of the pool in use.
int SplitHalvesInUse();
// The id of the car's split half, 0 when it has none.
uint16_t SplitHalfId(const tCar_spec* car);

// ---- the action replay
// The replay event types of the crush.
// A model's replay handle (made on first use), and back (null when the
// model is gone).
uint32_t ReplayModelHandle(br_model* model);
br_model* ReplayModelFromHandle(uint32_t handle);
// A model about to be freed: its handle reads as none from now on.
void ForgetReplayModel(const br_model* model);
// A dent payload (10 + 2 x vertices bytes): the model's handle, the push's
// unit direction and each vertex's push times the direction's length. Its
// size, 0 when out cannot hold it.
size_t RecordCrushForReplay(uint8_t* out, size_t capacity, br_model* model, const br_vector3* direction,
                            const float* pushes);
// Plays a dent payload forwards (each moved vertex pushed) or backwards.
void ReplayCrush(const uint8_t* payload, size_t size);
void UnreplayCrush(const uint8_t* payload, size_t size);
// A vertex-offset payload (4 + 6 x vertices bytes): the handle and each
// vertex's offset over -10..10; its size, 0 when out cannot hold it.
size_t PackVerticesForReplay(uint8_t* out, size_t capacity, br_model* model, const br_vector3* offsets);
void ReplayVertexOffsets(const uint8_t* payload, size_t size);
void UnreplayVertexOffsets(const uint8_t* payload, size_t size);
// Turns a flap by a recorded change of its hinge angle, without limits.
void ReplayFlapAngle(br_actor* actor, int change);
// Shows a car split along a plane of its body's frame, and whole again.
void ReplaySplit(tCar_spec* car, const br_vector4* plane);
void RestoreCarOriginalModels(tCar_spec* car);
// A model-flag event: a part's models made two-sided, or a car's faces
// back to their own sides.
void ReplayPartTwoSided(br_actor* actor);
void ReplayCarFacesRestored(tCar_spec* car);

// ---- the network game
// The crush's network contents types.
enum {
    kCrush_msg_car_impact = 32,
    kCrush_msg_bit_hangs = 36,
    kCrush_msg_bit_breaks = 37,
    kCrush_msg_bit_reattached = 38,
    kCrush_msg_detached_bit = 39,
    kCrush_msg_bit_matrix = 40,
    kCrush_msg_split_half = 41,
    kCrush_msg_reattach_all = 43,
    kCrush_msg_toggle_hinged = 44,
    kCrush_msg_bit_detaches = 51,
};
enum {
    kCrush_msg_impact_size = 48,
    kCrush_msg_bit_state_size = 48,
    kCrush_msg_bit_reattached_size = 16,
    kCrush_msg_reattach_all_size = 12,
    kCrush_msg_toggle_hinged_size = 8,
    kCrush_msg_bit_detaches_size = 28,
    kCrush_msg_detached_bit_head = 34,  // then the packed tree
    kCrush_msg_bit_matrix_size = 60,
    kCrush_msg_split_half_head = 22,  // then the packed tree
    kMax_packed_tree = 72,
    kCar_impact_record_size = 40,
    kMax_crush_sync_players = 12,
    kMax_bit_messages = 8,     // per receive queue
    kCrush_apply_delay = 120,  // ms after the host's physics clock
};
// How a contents goes: to every other player; guaranteed to everybody and
// handled here too; guaranteed to one player; to the host; in one player's
// batch, not guaranteed.
enum {
    eCrush_send_broadcast,
    eCrush_send_everybody_and_self,
    eCrush_send_player,
    eCrush_send_host,
    eCrush_send_player_batch,
};
// What the crush asks of the message layer; the network's own calls unless
// a test put others in.
struct tCrush_net_calls {
    // Sends a built contents (byte 0 its size, byte 1 its type).
    void (*send)(const uint8_t* contents, int route, int player_id);
    tCar_spec* (*car_from_player_id)(int player_id);
    // The id of the car's player, -1 when it has none.
    int (*player_id_of_car)(tCar_spec* car);
    // A body tree's packed physics state: written (its size, -1 when it
    // does not fit room), the size it packs to, and unpacked into the tree.
    int (*pack_tree)(tCollision_object* body, uint8_t* out, int room);
    int (*tree_size)(tCollision_object* body);
    void (*unpack_tree)(const uint8_t* packed, tCollision_object* body);
};
extern tCrush_net_calls gCrush_net;
// Puts the message layer's calls back.
void UseNetworkForCrush();

// The impact part of message 32 (its bytes 8..47): points over -2.5..2.5,
// amount over 0..10, direction over -1..1. Unpacking gives 0 (and changes
// nothing) for a point count outside 1..4.
void PackCarImpact(uint8_t out[kCar_impact_record_size], const tCrush_impact* impact);
int UnpackCarImpact(tCrush_impact* impact, const uint8_t record[kCar_impact_record_size]);
// Sends a car's impact to the other players and gives the impact the
// quantised values they receive.
void SendCarImpact(tCar_spec* car, tCrush_impact* impact);
// The receivers of the crush's contents (the whole contents, size bytes).
// A contents that is short or long, names an unknown player, car or part,
// or holds values out of range is dropped whole.
void ReceiveCarImpact(const uint8_t* contents, size_t size);
void ReceiveBitHang(const uint8_t* contents, size_t size);
void ReceiveBitDetach(const uint8_t* contents, size_t size);
void ReceiveBitBreak(const uint8_t* contents, size_t size);
void ReceiveBitReattach(const uint8_t* contents, size_t size);
void ReceiveReattachAll(const uint8_t* contents, size_t size);
void ReceiveToggleHingedBits(const uint8_t* contents, size_t size);
// Applies the received bit messages whose apply time has come (each
// machine, after the physics step); a hang that cannot be placed yet stays.
void ApplyReceivedBitStates();
// Empties the receive queues (a race start), or only a car's entries.
void ResetBitMessageQueues();
void ForgetCarBitMessages(tCar_spec* car);
// The host's messages that a part hangs (36, also sent for a part hanging
// when a player joins: player id, else -1 for everybody and here), falls
// free (51), breaks off (37), goes back (38) and that all go back (43).
void SendBitState(tCar_spec* car, br_actor* actor, float push_speed, int player_id);
void SendAllCarsBitStates(int player_id);
void SendBitDetach(tCar_spec* car, br_actor* actor);
void SendBitBreak(tCar_spec* car, br_actor* actor);
void SendBitReattach(tCar_spec* car, br_actor* actor);
void SendReattachAll(tCar_spec* car);
// A client's hinged-bits key: asks the host to swing its car's parts.
void SendToggleHingedBits(tCar_spec* car);
// A loose part (message 39) or a split half (41) as a body: its box or
// split plane and its packed physics tree, applied at the time given
// (-1: at once); to one player, else to everybody.
void SendDetachedBit(tNon_car_spec* record, int32_t apply_time, int player_id);
void SendAllDetachedBits(int player_id);
void SendSplitHalf(tNon_car_spec* record, int32_t apply_time, int player_id);
void SendAllSplitHalves(int player_id);
void ReceiveDetachedBit(const uint8_t* contents, size_t size);
void ReceiveDetachedBitMatrix(const uint8_t* contents, size_t size);
void ReceiveSplitHalf(const uint8_t* contents, size_t size);
// Received body states whose time has come go into their bodies.
void ApplyReceivedBodyStates();
// A part's five state vectors (hinge or joint points, then its model box's
// corners); 1 when the actor is no part that can come off.
int GetBitStateVectors(br_vector3 out[5], const br_actor* actor);
// The network counters cleared and, on the host, the sync table made.
void InitCarNetCrushState(tCrush_data* data);

// ---- crush state in the network car states
enum { kCrush_state_record = 0x1, kCrush_state_bent = 0x2, kCrush_state_split = 0x4 };
// The bend byte: the rear (lower) limit, then the angle it carries.
enum { kBend_rear = 0x01, kBend_pitch = 0x02, kBend_yaw = 0x04, kBend_roll = 0x08 };
enum { kBend_state_size = 3, kSplit_plane_size = 8 };
// Advances the crush serial when the shape changed since the last send (a
// changed serial is odd) and marks every player for the record; the serial.
uint16_t UpdateCrushSerial(tCar_spec* car);
// Sets every sync entry of a player to be sent the record again.
void MarkCrushSyncDirty(tCrush_sync_entry* sync);
// The record's size for the car now, and a received record's size read
// from its bytes (0 when they do not hold a whole record).
int CountCrushStateBytes(const tCar_spec* car);
int CrushStateRecordSize(const uint8_t* record, size_t size);
// Packs the record; its size (0 when out cannot hold it).
int PackCrushState(uint8_t* out, size_t capacity, const tCar_spec* car);
// Rebuilds the car's shape from a record with the sender's serial; 0 (and
// nothing changed) when the record does not fit this car.
int UnpackCrushState(tCar_spec* car, const uint8_t* record, size_t size, uint16_t serial);
// The bend state: 0 for a car that is not bent.
int PackBendState(uint8_t out[kBend_state_size], const tCar_spec* car);
void PackSplitPlane(uint8_t out[kSplit_plane_size], const br_vector4* plane);
void UnpackSplitPlane(br_vector4* plane, const uint8_t packed[kSplit_plane_size]);
// Bends or splits the car as its received state says.
void ApplyNetworkBend(tCar_spec* car);
void ApplyNetworkSplit(tCar_spec* car);
// A received car state's crush part: its flags, bend state, split plane,
// serial and record (null with flag bit 0 clear).
void ReceiveCarCrushState(tCar_spec* car, int flags, const uint8_t bend[kBend_state_size],
                          const uint8_t plane[kSplit_plane_size], uint16_t serial, const uint8_t* record,
                          size_t record_size);
// The car's crush points over every shape, and the most a bend adds.
int CountCrushPoints(const tCar_spec* car);

#endif
