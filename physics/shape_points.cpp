// The point sets of collision shapes: corners, points and edges.
#include "physics/collision.h"

// Corner numbers follow the bits used by BoxCorner. The two ends of an edge differ in exactly one
// bit: bit 0 (y) in the first four edges, bit 1 (x) in the next four, bit 2 (z) in the last four.
// Renumbering the corners would break this table.
const tHull_edge kBox_edges[12] = {{{0, 1}}, {{2, 3}}, {{4, 5}}, {{6, 7}}, {{0, 2}}, {{1, 3}},
                                   {{4, 6}}, {{5, 7}}, {{0, 4}}, {{1, 5}}, {{2, 6}}, {{3, 7}}};

// A set bit picks the minimum. Bit 1 selects x and bit 0 selects y, so k = 0 is the maximum corner
// and k = 3 has minimum x, minimum y and maximum z.
void BoxCorner(const br_bounds3* box, int k, br_vector3* out) {
    out->v[0] = (k & 2) != 0 ? box->min.v[0] : box->max.v[0];
    out->v[1] = (k & 1) != 0 ? box->min.v[1] : box->max.v[1];
    out->v[2] = (k & 4) != 0 ? box->min.v[2] : box->max.v[2];
}

namespace {

void TakePoints(tShape_points* points, const br_vector3* source, int count, const tHull_edge* edges, int edge_count) {
    // Hulls built from models may hold more points than the tests work on.
    if (count < 0 || count > kMax_shape_points || edge_count < 0 || (count > 0 && source == nullptr) ||
        (edge_count > 0 && edges == nullptr)) {
        PRAXFatalError(kPhysics_error_shape_points, "Shape has more points than collisions can test");
    }
    // Edges are checked before anything is written, because later users index the points by them.
    for (int e = 0; e < edge_count; e++) {
        if (edges[e].v[0] >= count || edges[e].v[1] >= count) {
            PRAXFatalError(kPhysics_error_shape_points, "Shape edge names a missing point");
        }
    }
    points->count = count;
    for (int i = 0; i < count; i++) {
        points->local[i] = source[i];
    }
    // The points are copied but the edges are only borrowed, so the shape must outlive the point
    // set.
    points->edges = edges;
    points->edge_count = edge_count;
}

}  // namespace

void BuildShapePoints(const tCollision_shape* shape, tShape_points* points) {
    switch (shape->type) {
    case kShape_box:
        points->count = 8;
        for (int k = 0; k < 8; k++) {
            BoxCorner(&shape->box, k, &points->local[k]);
        }
        points->edges = kBox_edges;
        points->edge_count = 12;
        break;
    case kShape_polyhedron:
    case kShape_polygon: {
        const tConvex_hull& hull = ((const tCollision_shape_polyhedron*)shape)->hull;
        TakePoints(points, hull.points, hull.point_count, hull.edges, hull.edge_count);
        break;
    }
    case kShape_wire_frame: {
        const tCollision_shape_wire_frame* wire = (const tCollision_shape_wire_frame*)shape;
        TakePoints(points, wire->points, wire->point_count, wire->edges, wire->edge_count);
        break;
    }
    case kShape_sphere:
        points->count = 1;
        points->local[0] = ((const tCollision_shape_sphere*)shape)->centre;
        points->edges = nullptr;
        points->edge_count = 0;
        break;
    default: PRAXFatalError(kPhysics_error_shape_type, "Unknown shape type");
    }
    // Only the marks of points in use are cleared; entries past count keep old values.
    for (int i = 0; i < points->count; i++) {
        points->mark[i] = 0;
    }
}

// Uses the same numbering as BuildShapePoints without building the set. k must be below that
// shape's count. A type without a case here, the sphere included, leaves *out unchanged.
void ShapePointInOwnFrame(br_vector3* out, const tCollision_shape* shape, int k) {
    switch (shape->type) {
    case kShape_box: BoxCorner(&shape->box, k, out); break;
    case kShape_polyhedron:
    case kShape_polygon: *out = ((const tCollision_shape_polyhedron*)shape)->hull.points[k]; break;
    case kShape_wire_frame: *out = ((const tCollision_shape_wire_frame*)shape)->points[k]; break;
    default: break;
    }
}
