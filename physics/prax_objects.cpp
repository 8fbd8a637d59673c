// Shapes, joints, body bounds, body trees and the library's error path.
#include <cmath>
#include <cstring>

#include "host/host.h"
#include "kit/kit_memory.h"
#include "physics/convex_hull.h"
#include "physics/prax.h"
#include "platform/win32_main.h"

namespace {

// While this is null, PRAXFatalError goes straight to HostExit.
tPRAX_error_handler gError_handler = nullptr;

// A shape of the given fixed size followed by array bytes, cleared.
tCollision_shape* AllocateShape(size_t fixed, int array_bytes, int type, uint8_t memory_class) {
    // The head and its arrays share one block, so a single BrMemFree in PRAXFreeShape releases
    // both.
    tCollision_shape* shape = (tCollision_shape*)BrMemAllocate(fixed + array_bytes, memory_class);
    if (shape != nullptr) {
        shape->type = type;
    }
    return shape;
}

// Five edges need 10 bytes and get (10 + 3) & ~3 = 12. In a polygon this keeps the face planes
// that follow the edges on a 4-byte boundary.
int RoundUp4(int bytes) { return (bytes + 3) & ~3; }

}  // namespace

tCollision_shape* PRAXNewBoxShape(uint8_t memory_class) {
    return AllocateShape(sizeof(tCollision_shape), 0, kShape_box, memory_class);
}

tCollision_shape* PRAXNewPolyhedronShape(int point_count, uint8_t memory_class) {
    tCollision_shape* shape = AllocateShape(sizeof(tCollision_shape_polyhedron), ConvexHullArrayBytes(point_count),
                                            kShape_polyhedron, memory_class);
    if (shape != nullptr) {
        tCollision_shape_polyhedron* poly = (tCollision_shape_polyhedron*)shape;
        // The arrays start at the first byte after the fixed struct. The count must be the one
        // given to ConvexHullArrayBytes, or the arrays would not match the space allocated.
        SetConvexHullArrays(&poly->hull, poly + 1, point_count);
    }
    return shape;
}

// Negative counts become 0 before the sizes are worked out. The points come first and the edges
// follow: 8 points and 12 edges take 96 + 24 = 120 bytes after the struct.
tCollision_shape* PRAXNewWireFrameShape(int point_count, int edge_count, uint8_t memory_class) {
    if (point_count < 0) {
        point_count = 0;
    }
    if (edge_count < 0) {
        edge_count = 0;
    }
    int point_bytes = (int)sizeof(br_vector3) * point_count;
    int edge_bytes = RoundUp4((int)sizeof(tHull_edge) * edge_count);
    tCollision_shape* shape =
        AllocateShape(sizeof(tCollision_shape_wire_frame), point_bytes + edge_bytes, kShape_wire_frame, memory_class);
    if (shape != nullptr) {
        tCollision_shape_wire_frame* wire = (tCollision_shape_wire_frame*)shape;
        wire->point_count = point_count;
        wire->edge_count = edge_count;
        wire->points = (br_vector3*)(wire + 1);
        wire->edges = (tHull_edge*)((uint8_t*)wire->points + point_bytes);
    }
    return shape;
}

tCollision_shape* PRAXNewPolygonShape(int point_count, uint8_t memory_class) {
    if (point_count < 0) {
        point_count = 0;
    }
    int point_bytes = (int)sizeof(br_vector3) * point_count;
    int edge_bytes = RoundUp4((int)sizeof(tHull_edge) * point_count);
    // A closed outline has one edge per point, and room is kept for two planes more than points.
    // Four points take 48 + 8 + 96 = 152 bytes.
    int face_bytes = (int)sizeof(br_vector4) * (point_count + 2);
    tCollision_shape* shape = AllocateShape(sizeof(tCollision_shape_polyhedron), point_bytes + edge_bytes + face_bytes,
                                            kShape_polygon, memory_class);
    if (shape != nullptr) {
        tCollision_shape_polyhedron* poly = (tCollision_shape_polyhedron*)shape;
        poly->hull.point_count = point_count;
        poly->hull.points = (br_vector3*)(poly + 1);
        poly->hull.edges = (tHull_edge*)((uint8_t*)poly->hull.points + point_bytes);
        poly->hull.faces = (br_vector4*)((uint8_t*)poly->hull.edges + edge_bytes);
    }
    return shape;
}

tCollision_shape* PRAXNewSphereShape(uint8_t memory_class) {
    return AllocateShape(sizeof(tCollision_shape_sphere), 0, kShape_sphere, memory_class);
}

void PRAXFreeShape(tCollision_shape* shape) { BrMemFree(shape); }

void PRAXFreeShapeList(tCollision_shape* shape) {
    if (shape == nullptr) {
        return;
    }
    // The rest of the list goes first because `next` cannot be read once this shape is freed. The
    // recursion uses one stack frame per shape.
    PRAXFreeShapeList(shape->next);
    PRAXFreeShape(shape);
}

// The count only sizes the block and is not stored. The caller must set entry_count itself, since
// PRAXCopyJoint sizes its copy from that field.
tPhysics_joint* PRAXNewJoint(int entry_count, uint8_t memory_class) {
    if (entry_count < 0) {
        entry_count = 0;
    }
    return (tPhysics_joint*)BrMemAllocate(sizeof(tPhysics_joint) + sizeof(tPhysics_joint_entry) * entry_count,
                                          memory_class);
}

tPhysics_joint* PRAXCopyJoint(const tPhysics_joint* joint, uint8_t memory_class) {
    tPhysics_joint* copy = PRAXNewJoint(joint->entry_count, memory_class);
    if (copy != nullptr) {
        // The same clamp as in PRAXNewJoint, so the copy never exceeds the new block; a negative
        // count would otherwise wrap to a huge size.
        int entries = joint->entry_count > 0 ? joint->entry_count : 0;
        std::memcpy((void*)copy, joint, sizeof(tPhysics_joint) + sizeof(tPhysics_joint_entry) * entries);
    }
    return copy;
}

void PRAXFreeJoint(tPhysics_joint* joint) { BrMemFree(joint); }

// Needs at least one point, since points[0] is read unconditionally; PRAXPrepareShape checks its
// counts first. Starting from a real point instead of zero keeps the box tight: x values 2 and 5
// give 2 to 5, not 0 to 5.
void CalcPointsBounds(const br_vector3* points, int count, br_bounds3* box) {
    box->min = points[0];
    box->max = points[0];
    for (int i = 1; i < count; i++) {
        for (int a = 0; a < 3; a++) {
            if (points[i].v[a] < box->min.v[a]) {
                box->min.v[a] = points[i].v[a];
            }
            if (points[i].v[a] > box->max.v[a]) {
                box->max.v[a] = points[i].v[a];
            }
        }
    }
}

void PRAXPrepareShape(tCollision_shape* shape) {
    switch (shape->type) {
    case kShape_box: break;
    case kShape_polyhedron: {
        tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
        // Four points are the fewest that can enclose a volume.
        if (hull->point_count < 4) {
            PRAXFatalError(kPhysics_error_polyhedron_points);
        }
        int result = BuildConvexHull(hull);
        if (result == kHull_flat) {
            // The kind can change in place because polyhedra and polygons share one struct. Code
            // that reads the type after this call may therefore find a polygon where a polyhedron
            // was allocated.
            shape->type = kShape_polygon;
        } else if (result != kHull_built) {
            PDShowFatalErrorAndExit("This polyhedron is too wierd for me");
        }
        CalcPointsBounds(hull->points, hull->point_count, &shape->box);
        break;
    }
    case kShape_wire_frame: {
        tCollision_shape_wire_frame* wire = (tCollision_shape_wire_frame*)shape;
        if (wire->point_count <= 0) {
            PRAXFatalError(kPhysics_error_wire_no_points);
        }
        CalcPointsBounds(wire->points, wire->point_count, &shape->box);
        break;
    }
    case kShape_polygon: {
        tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
        if (hull->point_count < 3) {
            PRAXFatalError(kPhysics_error_polygon_points);
        }
        BuildFlatHull(hull);
        CalcPointsBounds(hull->points, hull->point_count, &shape->box);
        break;
    }
    case kShape_sphere: {
        tCollision_shape_sphere* sphere = (tCollision_shape_sphere*)shape;
        // A centre at x = 2 with radius 0.5 gives 1.5 to 2.5. The box and radius_squared are both
        // derived, so a later change of centre or radius needs another call.
        for (int a = 0; a < 3; a++) {
            shape->box.min.v[a] = sphere->centre.v[a] - sphere->radius;
            shape->box.max.v[a] = sphere->centre.v[a] + sphere->radius;
        }
        sphere->radius_squared = sphere->radius * sphere->radius;
        break;
    }
    default: PRAXFatalError(kPhysics_error_shape_type);
    }
}

// Only the shapes' boxes are read, so each shape must be filled in and prepared beforehand. Call
// it again after the shape list changes.
void PRAXCalcObjectBounds(tCollision_object* body) {
    tCollision_shape* shape = body->shapes;
    if (shape == nullptr) {
        return;
    }
    body->bounds = shape->box;
    for (shape = shape->next; shape != nullptr; shape = shape->next) {
        for (int a = 0; a < 3; a++) {
            if (shape->box.min.v[a] < body->bounds.min.v[a]) {
                body->bounds.min.v[a] = shape->box.min.v[a];
            }
            if (shape->box.max.v[a] > body->bounds.max.v[a]) {
                body->bounds.max.v[a] = shape->box.max.v[a];
            }
        }
    }
    body->rest_bounds = body->bounds;
    // Taking the larger square on each axis gives the box corner farthest from the actor frame's
    // origin, not from the centre of mass. Min (-1, -1, -1) and max (2, 1, 3) give 4 + 1 + 9 = 14,
    // a radius of about 3.74.
    br_scalar sum = 0.0f;
    for (int a = 0; a < 3; a++) {
        br_scalar lo = body->bounds.min.v[a] * body->bounds.min.v[a];
        br_scalar hi = body->bounds.max.v[a] * body->bounds.max.v[a];
        sum += lo > hi ? lo : hi;
    }
    body->bounding_radius_squared = sum;
    body->bounding_radius = std::sqrt(sum);
}

// The newest child comes first. The child must not be on another list, because its `next` is
// overwritten and that list would then run on into this parent's children.
void PRAXAddChild(tCollision_object* parent, tCollision_object* child) {
    child->next = parent->first_child;
    parent->first_child = child;
    child->parent = parent;
}

void PRAXAppendChildren(tCollision_object* parent, tCollision_object* chain) {
    if (chain == nullptr) {
        return;
    }
    tCollision_object* last = chain;
    // Every member gets the new parent on the way to the tail, which is then joined to the old
    // children. Chain A, B before child C gives A, B, C, so the chain must end in null.
    for (;;) {
        last->parent = parent;
        if (last->next == nullptr) {
            break;
        }
        last = last->next;
    }
    last->next = parent->first_child;
    parent->first_child = chain;
}

// A body without a parent is left as it is, including its `next`. The body's own children stay
// attached to it.
void PRAXUnlinkObject(tCollision_object* body) {
    tCollision_object* parent = body->parent;
    if (parent == nullptr) {
        return;
    }
    // Walking the links themselves instead of the bodies lets the first child be removed in the
    // same way as a later one.
    for (tCollision_object** link = &parent->first_child; *link != nullptr; link = &(*link)->next) {
        if (*link == body) {
            *link = body->next;
            break;
        }
    }
    body->parent = nullptr;
    body->next = nullptr;
}

// `next` is read after the callback has run, so a callback must not free or unlink the body it is
// given; an unlinked child has a null `next` and would end the walk early.
int PRAXWalkChildren(tCollision_object* body, tPRAX_walk_callback callback, void* argument) {
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        int result = PRAXWalkObjectTree(child, callback, argument);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

int PRAXWalkObjectTree(tCollision_object* body, tPRAX_walk_callback callback, void* argument) {
    int result = callback(body, argument);
    if (result != 0) {
        return result;
    }
    return PRAXWalkChildren(body, callback, argument);
}

void PRAXSetParentTransforms(tCollision_object* body, const br_matrix34* change) {
    br_matrix34* actor = BodyActorMatrix(body);
    br_matrix34 move;
    if (change != nullptr) {
        move = *change;
        // With row vectors the old placement is applied first and then the move.
        BrMatrix34Mul(actor, &body->matrix, &move);
    } else {
        // The owner has already written the actor, so the move is inverse(old matrix) x actor. An
        // unrotated body going from x = 3 to x = 5 gives a move of +2, which carries a child from
        // 1 to 3. The inverse holds only for a matrix of rotation and translation without scale,
        // and normalising stops rounding errors from reaching the children.
        br_matrix34 inverse, raw;
        BrMatrix34LPInverse(&inverse, &body->matrix);
        BrMatrix34Mul(&raw, &inverse, actor);
        BrMatrix34LPNormalise(&move, &raw);
    }
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        PRAXSetParentTransforms(child, &move);
    }
    // The commit comes last because both branches above need the old matrix.
    body->matrix = *actor;
}

namespace {

// A body's record is followed by those of its descendants, then its siblings: A with child B and
// sibling C is stored as A, B, C. The shared `used` counter keeps the nested calls on one run of
// records.
void SaveChain(const tCollision_object* body, tCollision_object* records, int* used, int room) {
    for (; body != nullptr && *used < room; body = body->next) {
        std::memcpy((void*)&records[(*used)++], body, sizeof(tCollision_object));
        SaveChain(body->first_child, records, used, room);
    }
}

void RestoreChain(tCollision_object* body, const tCollision_object* records, int* used, int room) {
    for (; body != nullptr && *used < room; body = body->next) {
        // This also overwrites the links, so the walk goes on along the saved `first_child` and
        // `next`. The bodies they point to must still exist, and the start must be the body the
        // save began with.
        std::memcpy((void*)body, &records[(*used)++], sizeof(tCollision_object));
        RestoreChain(body->first_child, records, used, room);
    }
}

}  // namespace

int PRAXSaveObjectTree(const tCollision_object* first, tCollision_object* records, int room) {
    int used = 0;
    SaveChain(first, records, &used, room);
    // Three bodies with room for ten return 7. A result of 0 can mean an exact fit or a tree cut
    // short, as bodies beyond the room are skipped without an error.
    return room - used;
}

// Give it the same room as the save, so that a shortened save stops at the same body instead of
// reading records that were not written.
int PRAXRestoreObjectTree(tCollision_object* first, const tCollision_object* records, int room) {
    int used = 0;
    RestoreChain(first, records, &used, room);
    return room - used;
}

void PRAXSetErrorHandler(tPRAX_error_handler handler) { gError_handler = handler; }

void PRAXFatalError(int number, const char* text) {
    if (gError_handler != nullptr) {
        // PRAXPrepareShape passes only a number, so a handler must accept null text. It may also
        // leave by throwing, and then HostExit is not reached.
        gError_handler(number, text);
    }
    HostExit(number);
}

void PRAXLog(const char*) {}
