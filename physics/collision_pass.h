// The collision pass of a step: trial positions, contact groups and rest,
// joint rows of body trees, the matrix solver and contact resolution.
#ifndef PHYSICS_COLLISION_PASS_H
#define PHYSICS_COLLISION_PASS_H

#include <cstdint>

#include "physics/physics_interface.h"
#include "physics/prax.h"

// ---------------------------------------------------------------- joint limits
// A joint's entries are 32-byte records (tPhysics_joint_entry). Kinds:
//   0  an angle limit: `direction` (body frame) carried into the attachment's
//      frame must keep a component along `axis` (attachment frame) of at
//      least 0; `limit` unused.
//   1  a hinge with limits: one record over two consecutive entries
//      (tPhysics_hinge_limit below); the entry count counts both.
//   10 a breakable link (world joint): `limit` is the squared torque limit.
//   11 a slab (world joint): `limit` is the slab's length along axis_3.
// Both the joint contacts and whoever fills a joint read kind 1 through
// this one record.
struct tPhysics_hinge_limit {
    int32_t kind;       // 1
    br_scalar limit;    // the lowest component along `fourth`
    br_vector3 first;   // body frame, carried into the attachment's frame
    br_vector3 second;  // attachment frame, added to the carried first
    int32_t continued;  // the second entry's kind field: not read
    br_scalar spare;
    br_vector3 third;   // body frame, carried and reflected
    br_vector3 fourth;  // attachment frame: the direction the limit is measured along
};
static_assert(sizeof(tPhysics_hinge_limit) == 2 * sizeof(tPhysics_joint_entry), "hinge limit spans two entries");

enum {
    kJoint_limit_angle = 0,
    kJoint_limit_hinge = 1,
    kJoint_limit_breakable = 10,
    kJoint_limit_slab = 11,
};

// ---------------------------------------------------------------- pass state
enum {
    kMax_collected_contacts = 50,
    kMax_group_iterations = 30,
    kMax_extra_contacts = 3,
    kMax_group_ring = 100,
    kMax_system_rows = 100,
    kMax_tree_rows = 40,
    kMax_solver_iterations = 50,
    kSolver_history = 60,
};

extern int gContact_group_counter;
extern br_scalar gSweep_extent_right;
extern br_scalar gSweep_extent_left;
extern int gPass_repeat;
extern int gExtra_contact_count;
extern tContact gCollected_contacts[kMax_collected_contacts];
extern int gCollected_count;
extern int gBreakable_contact_flag;
extern int gImpulses_limited;
// The contacts the pass found in the first iteration of each group.
extern int gPass_contact_count;
// The candidate list published while a body's world faces are fetched.
extern tCollision_object* gContact_candidates;
extern int gContact_candidates_open;
extern int gContact_candidate_still;

// ---------------------------------------------------------------- trees (joint rows)
// The tree workspace of a root body, taken in one piece from the general
// area: this head, then the rows, then the two row_count^2 matrices.
struct tTree_workspace {
    int32_t row_count;
    tContact* rows;
    br_scalar* factor_l;
    br_scalar* factor_q;
    int32_t singular;  // the joint matrix had a row of zeros: no joint impulses
};

void PRAXMoveObjectTree(tCollision_object* body, br_scalar time);
int PRAXCountJointRows(tCollision_object* body, tCollision_object* attachment);
int PRAXBuildJointRows(tCollision_object* body, tContact* rows);
void PRAXMakePointRow(tCollision_object* body, tCollision_object* attachment, tContact* row,
                      const br_vector3* direction);
void PRAXMakeAxisRow(tCollision_object* body, tCollision_object* attachment, tContact* row,
                     const br_vector3* direction);
void PRAXRowVelocities(const tContact* const* rows, int count, br_scalar* velocities);
void PRAXApplyRowImpulse(const tContact* row, br_scalar impulse);
void PRAXMoveJointedTree(tCollision_object* body, br_scalar time);
void PRAXMoveJointedBody(tCollision_object* body, tCollision_object** world_jointed, br_scalar time);
void PRAXFixWorldJoint(tCollision_object* body, br_scalar time);
void PRAXFreezeToParent(tCollision_object* body);
void PRAXUpdateRigidChildren(tCollision_object* chain, const br_matrix34* ancestor);
// Re-solves a tree's joint rows for their current velocities and applies the impulses.
void SolveTreeJointRows(tTree_workspace* workspace);

// ---------------------------------------------------------------- solver
// A body's response to a unit impulse along a row: the change of its
// angular velocity and of its linear velocity, both in its axes.
struct tRow_response {
    tCollision_object* body;
    br_vector3 angular;
    br_vector3 linear;
};
// The responses of the row's one or two bodies (body B to the opposite impulse).
int RowResponses(const tContact* row, tRow_response out[2]);
void SetUpContactMatrix(br_scalar* matrix, int stride, const tContact* const* rows, int count);
// 0 solved, -1 failed (the solution then holds the last non-negative one).
int SolveContactSystem(br_scalar* matrix, br_scalar* targets, br_scalar* solution, int count, int* inactive,
                       int* inactive_count, int joint_rows, tTree_workspace* const* workspaces, int workspace_count);
// 1 when a row of the matrix is all zeros.
int FactorJointMatrix(br_scalar* matrix, br_scalar* q, int size);
int FactorSparseJointMatrix(br_scalar* matrix, br_scalar* q, int size);
// 0 solved; -1 with a zero solution when a diagonal of L is zero or the result is not finite.
int SolveFactoredSystem(const br_scalar* l, const br_scalar* q, const br_scalar* targets, br_scalar* solution,
                        int size);

// ---------------------------------------------------------------- the pass
void PRAXTrialPosition(tCollision_object* body);
void PRAXCalcSweptBox(tCollision_object* body, br_bounds3* parent_box);
int PRAXCommitPass(tCollision_object* chain);
void PRAXGroupJointChildren(tCollision_object* body, int group);
void PRAXSetTreeAtRest(tCollision_object* body, int value);
void PRAXSetTreeAtRestFast(tCollision_object* body, int value);
void PRAXWakeTree(tCollision_object* chain);
int PRAXWakeOverlapping(tCollision_object* moving, tCollision_object* other, tCollision_object* list);
void PRAXWakeOverlappingList(tCollision_object* moving, tCollision_object* chain);
void PRAXClearCollisionState(tCollision_object* body);
int PRAXObjectsMayCollide(const tCollision_object* a, const tCollision_object* b);
int PRAXLimitContactImpulses(tContact* contacts, br_scalar* impulses, int count, const int* chosen, int chosen_count,
                             br_scalar limit);
// The length of a group ring; longer than 100 bodies is physics error 10.
int CheckGroupRing(tCollision_object* body);
// The body, or its nearest ancestor reached through joints of a type other than 0.
tCollision_object* ArticulatedRoot(tCollision_object* body);

// ---------------------------------------------------------------- contact finding
int ProcessContactGroup(tCollision_object* list, tCollision_object* body, tContact* buffer, tContact* previous,
                        int previous_result, tPhysics_callbacks* table);
tCollision_object** CollectCandidateBodies(tCollision_object* body, tCollision_object* list, tCollision_object** end);
int FindBodyContacts(tCollision_object* body, tCollision_object* candidates, tContact* buffer, int count,
                     tPhysics_callbacks* table, tCollision_object* list);
void JoinContactGroups(tCollision_object* a, tCollision_object* b);
void WakeRestingBody(tCollision_object* body, tCollision_object* list);
int AddJointContacts(tCollision_object* body, tContact* buffer, int count, int capacity);
int AddTreeJointContacts(tCollision_object* chain, tContact* buffer, int count, int capacity);

// ---------------------------------------------------------------- resolution
int ResolveContactGroup(tCollision_object* body, tContact* buffer, int count, int new_count, tPhysics_callbacks* table);
int SetContactTargets(br_scalar* targets, const tContact* const* rows, int contact_rows, int new_contacts);
void ResolveCollectedPair(tContact* pair, tPhysics_callbacks* table);
void ApplyJointFriction(tCollision_object* body);
int LimitBodySpin(tCollision_object* body);
int LimitTreeSpin(tCollision_object* chain);
int LimitPairBodySpin(tCollision_object* body);
void DampJointOverturn(const tContact* const* rows, const br_scalar* solutions, int joint_rows,
                       tPhysics_callbacks* table);
void ScaleBodyMass(tCollision_object* body, br_scalar factor);

#endif
