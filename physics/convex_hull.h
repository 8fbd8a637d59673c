// Convex hulls of loose points: the 3D hull, the flat polygon when every
// point lies in one plane, and the thinning of a model's vertices.
#ifndef PHYSICS_CONVEX_HULL_H
#define PHYSICS_CONVEX_HULL_H

#include "kit/model.h"
#include "physics/prax.h"

enum {
    kHull_built = 0,
    kHull_collinear = 1,
    kHull_flat = 2,
    kHull_reduce_too_many = 3,
    kHull_no_memory = 4,
    kHull_no_points = 5,
    kHull_bound_too_small = 6,
};

enum {
    kHull_max_points = 255,  // vertex indices are 8-bit
    kHull_max_reduce_vertices = 512,
};

// A hull record with room for n input points, in one block of the kit's
// application memory class: n vertices, 3(n - 2) edges, 2(n - 2) faces.
tConvex_hull* NewConvexHull(int n);
// Bytes after the head for the arrays of a hull of n input points.
int ConvexHullArrayBytes(int n);
// Points the three arrays into the block that follows.
void SetConvexHullArrays(tConvex_hull* hull, void* arrays, int n);

// Builds the hull of hull->point_count points in place (more than 255 are
// cut to 255). 0 built, 1 every point on one line, 2 a flat polygon.
int BuildConvexHull(tConvex_hull* hull);
// Orders coplanar points into a convex polygon in place: 0, or 1 when the
// points lie on one line.
int BuildFlatHull(tConvex_hull* hull);
// Chooses wanted of the model's vertices by merging the closest pairs and
// writes their indices in ascending order: 0, 3 or 4.
int ReduceHullPoints(const br_model* model, int wanted, int* indices);
// Copies count chosen vertices (or all of them) into the hull and builds it.
int BuildHullFromModel(tConvex_hull* hull, int* indices, const br_model* model, int count);
// A hull whose vertex count comes as close as it can to the lower bound
// using at most the upper bound of input points. The hull has room for
// the upper bound.
int ReduceHullToCount(tConvex_hull* hull, const br_model* model, int lower, int upper, int* indices);
// The same with a hull of its own; stores the last input count tried.
int ReduceHullToCountScratch(int* count, int* indices, const br_model* model, int lower, int upper);

#endif
