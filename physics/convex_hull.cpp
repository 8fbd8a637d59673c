// Convex hulls: an incremental 3D hull over a starting tetrahedron, a
// Graham scan for coplanar points, and vertex thinning by closest pairs.
#include "physics/convex_hull.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "kit/kit_memory.h"

namespace {

// Builds convex hulls from point sets and thins a model's vertices until the hull has about the
// wanted number of corners. BuildConvexHull picks four points that are not in one plane, grows the
// solid by offering it the points in turn and packs the result into the caller's record; points in
// one plane go to BuildFlatHull instead. ReduceHullPoints chooses which vertices to keep, and
// ReduceToCount repeats thinning and building with a corrected aim. The builders rewrite
// hull->points in place, so the input order is lost and the record needs room for the points it
// starts with.
const br_scalar kPlane_tolerance = 1e-6f;
const br_scalar kShortest_normal = 2.3841858e-7f;

// Working room of the 3D hull for at most 255 vertices: live faces and
// edges plus those made while one point is added.
enum {
    kWork_faces = 1400,
    kWork_edges = 2400,
};

// The plane's normal points into the hull, so a negative PlaneValue means a point is outside this
// face. The order of v carries no facing, as MakeInwardPlane turns the normal by itself.
struct tWork_face {
    uint8_t v[3];
    uint8_t alive;
    br_vector4 plane;
};

// Links an edge to the two faces that meet at it, by index into the builder's faces. An entry of
// -1 means that side has no face yet. Compact must rewrite these indices whenever faces move.
struct tWork_edge {
    uint8_t v[2];
    uint8_t alive;
    int16_t face[2];
};

void NormaliseOrX(br_vector3* out, const br_vector3* in) {
    br_scalar length = BrVector3Length(in);
    // A triangle with almost no area has no usable normal, so the x axis stands in and the
    // division by a tiny length is avoided.
    if (length < kShortest_normal) {
        BrVector3Set(out, 1.0f, 0.0f, 0.0f);
        return;
    }
    BrVector3Set(out, in->v[0] / length, in->v[1] / length, in->v[2] / length);
}

// The cross product of b - a and c - a.
void TriangleCross(br_vector3* out, const br_vector3* a, const br_vector3* b, const br_vector3* c) {
    br_vector3 d1, d2;
    BrVector3Sub(&d1, b, a);
    BrVector3Sub(&d2, c, a);
    BrVector3Cross(out, &d1, &d2);
}

// The test is on the size of the cross product, not on an angle, so tiny triangles count as a line
// too: a right angle with sides of 0.0005 gives 2.5e-7, below the tolerance.
bool Collinear(const br_vector3* a, const br_vector3* b, const br_vector3* c) {
    br_vector3 cross;
    TriangleCross(&cross, a, b, c);
    return std::fabs(cross.v[0]) < kPlane_tolerance && std::fabs(cross.v[1]) < kPlane_tolerance &&
           std::fabs(cross.v[2]) < kPlane_tolerance;
}

// The first j of 0 .. count - 4 whose points j, j + 1, j + 2 are not on one
// line; -1 when there is none.
int FirstNonCollinearTriple(const br_vector3* points, int count) {
    // With fewer than four points the loop does not run and the answer is -1, so three points come
    // back to the builders as collinear.
    for (int j = 0; j <= count - 4; j++) {
        if (!Collinear(&points[j], &points[j + 1], &points[j + 2])) {
            return j;
        }
    }
    return -1;
}

// The signed distance of p from the plane, given a unit normal and the negative offset that
// MakeInwardPlane stores.
br_scalar PlaneValue(const br_vector4* plane, const br_vector3* p) {
    return plane->v[0] * p->v[0] + plane->v[1] * p->v[1] + plane->v[2] * p->v[2] + plane->v[3];
}

// The plane through a, b, c with its normal towards inside, distance -(n . a).
void MakeInwardPlane(br_vector4* plane, const br_vector3* a, const br_vector3* b, const br_vector3* c,
                     const br_vector3* inside) {
    br_vector3 cross, normal;
    TriangleCross(&cross, a, b, c);
    NormaliseOrX(&normal, &cross);
    BrVector4Set(plane, normal.v[0], normal.v[1], normal.v[2], -BrVector3Dot(&normal, a));
    // Flipping the four terms together keeps the same plane and changes which side is positive, so
    // inside comes out at or above zero whatever the order of a, b and c.
    if (PlaneValue(plane, inside) < 0.0f) {
        BrVector4Set(plane, -plane->v[0], -plane->v[1], -plane->v[2], -plane->v[3]);
    }
}

// Keeps the count within the fixed stack arrays and the one-byte vertex indices; a negative count
// is treated as empty.
int CappedCount(const tConvex_hull* hull) {
    int count = hull->point_count;
    if (count > kHull_max_points) {
        count = kHull_max_points;
    }
    return count < 0 ? 0 : count;
}

struct tHull_builder {
    br_vector3* vertices;
    int vertex_count;
    int vertex_room;
    br_vector3 inside;
    tWork_face faces[kWork_faces];
    int face_count;
    tWork_edge edges[kWork_edges];
    int edge_count;
};

// There is no check for room here: OfferPoint makes sure of it before adding.
void AddFace(tHull_builder* b, int v0, int v1, int v2, const br_vector4* plane) {
    tWork_face* face = &b->faces[b->face_count++];
    face->v[0] = (uint8_t)v0;
    face->v[1] = (uint8_t)v1;
    face->v[2] = (uint8_t)v2;
    face->alive = 1;
    face->plane = *plane;
}

int AddEdge(tHull_builder* b, int v0, int v1, int face_0, int face_1) {
    tWork_edge* edge = &b->edges[b->edge_count];
    edge->v[0] = (uint8_t)v0;
    edge->v[1] = (uint8_t)v1;
    edge->alive = 1;
    edge->face[0] = (int16_t)face_0;
    edge->face[1] = (int16_t)face_1;
    return b->edge_count++;
}

// Drops dead faces and edges, keeping the order of the rest.
void Compact(tHull_builder* b) {
    int16_t remap[kWork_faces];
    int kept = 0;
    for (int f = 0; f < b->face_count; f++) {
        remap[f] = -1;
        if (b->faces[f].alive) {
            remap[f] = (int16_t)kept;
            b->faces[kept++] = b->faces[f];
        }
    }
    b->face_count = kept;
    kept = 0;
    for (int e = 0; e < b->edge_count; e++) {
        tWork_edge edge = b->edges[e];
        if (!edge.alive) {
            continue;
        }
        for (int s = 0; s < 2; s++) {
            edge.face[s] = edge.face[s] >= 0 ? remap[edge.face[s]] : (int16_t)-1;
        }
        b->edges[kept++] = edge;
    }
    b->edge_count = kept;
}

// Starts from the tetrahedron of vertices 0 to 3.
void StartTetrahedron(tHull_builder* b) {
    const br_vector3* v = b->vertices;
    // The centre of the first four points stays within the hull as it grows, so it can serve for
    // the rest of the build to tell which way a new face looks.
    BrVector3Set(&b->inside, (v[0].v[0] + v[1].v[0] + v[2].v[0] + v[3].v[0]) * 0.25f,
                 (v[0].v[1] + v[1].v[1] + v[2].v[1] + v[3].v[1]) * 0.25f,
                 (v[0].v[2] + v[1].v[2] + v[2].v[2] + v[3].v[2]) * 0.25f);
    static const int kFaces[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}};
    for (const auto& f : kFaces) {
        br_vector4 plane;
        // The corner numbers 0 to 3 add up to 6, so this picks the vertex not on the face: for 0,
        // 1, 3 it is 6 - 4 = 2. That vertex lies on the inner side.
        MakeInwardPlane(&plane, &v[f[0]], &v[f[1]], &v[f[2]], &v[6 - f[0] - f[1] - f[2]]);
        AddFace(b, f[0], f[1], f[2], &plane);
    }
    // Edges in the order made: the base, then each base corner to vertex 3,
    // each with the two faces it joins.
    AddEdge(b, 0, 1, 0, 1);
    AddEdge(b, 1, 2, 0, 2);
    AddEdge(b, 0, 2, 0, 3);
    AddEdge(b, 0, 3, 1, 3);
    AddEdge(b, 1, 3, 1, 2);
    AddEdge(b, 2, 3, 2, 3);
}

// Adds p to the hull if it lies outside a face. The faces it sees are removed, and the edges
// between seen and unseen faces, the horizon, are joined to p by new ones. From a tetrahedron, a
// point seeing one face has a horizon of 3: the faces go from 4 to 6, the edges from 6 to 9.
void OfferPoint(tHull_builder* b, const br_vector3* p) {
    bool visible[kWork_faces];
    bool any = false;
    for (int f = 0; f < b->face_count; f++) {
        // A point must be beyond the tolerance to count as outside. Points inside, on the surface
        // or equal to a present vertex see nothing and leave the hull as it was.
        visible[f] = PlaneValue(&b->faces[f].plane, p) < -kPlane_tolerance;
        any = any || visible[f];
    }
    if (!any) {
        return;
    }
    // The horizon is counted before a change is made, so a point refused for lack of room leaves
    // the builder whole. A horizon edge adds one face and at most two edges.
    int horizon = 0;
    for (int e = 0; e < b->edge_count; e++) {
        const tWork_edge* edge = &b->edges[e];
        bool v0 = edge->face[0] >= 0 && visible[edge->face[0]];
        bool v1 = edge->face[1] >= 0 && visible[edge->face[1]];
        horizon += v0 != v1;
    }
    // A point that would overfill the working room or the vertices is left out.
    if (b->vertex_count >= b->vertex_room || b->face_count + horizon > kWork_faces ||
        b->edge_count + 2 * horizon > kWork_edges) {
        return;
    }
    int apex = b->vertex_count;
    b->vertices[b->vertex_count++] = *p;
    int faces_before = b->face_count;
    // For each vertex, the edge from it to the new point, or -1. Two neighbouring new faces share
    // such an edge: the first makes it and the second fills in its other side.
    int16_t spoke[kHull_max_points + 1];
    for (auto& s : spoke) {
        s = -1;
    }
    // The count is fixed here because the loop appends edges. The new ones refer to faces for
    // which visible has no entry.
    int edges_before = b->edge_count;
    for (int e = 0; e < edges_before; e++) {
        tWork_edge* edge = &b->edges[e];
        bool v0 = edge->face[0] >= 0 && visible[edge->face[0]];
        bool v1 = edge->face[1] >= 0 && visible[edge->face[1]];
        // With both faces gone the edge is inside the new solid.
        if (v0 && v1) {
            edge->alive = 0;
            continue;
        }
        if (v0 == v1) {
            continue;
        }
        int a = edge->v[0];
        int c = edge->v[1];
        br_vector4 plane;
        MakeInwardPlane(&plane, &b->vertices[a], &b->vertices[c], p, &b->inside);
        int new_face = b->face_count;
        AddFace(b, a, c, apex, &plane);
        // The new face takes the place of the seen one, so the edge keeps its unseen neighbour.
        edge->face[v0 ? 0 : 1] = (int16_t)new_face;
        for (int end : {a, c}) {
            if (spoke[end] < 0) {
                spoke[end] = (int16_t)AddEdge(b, end, apex, new_face, -1);
            } else {
                b->edges[spoke[end]].face[1] = (int16_t)new_face;
            }
        }
    }
    for (int f = 0; f < faces_before; f++) {
        if (visible[f]) {
            b->faces[f].alive = 0;
        }
    }
    // Faces and edges are dropped last, since the loops above and the visible array depend on the
    // old indices.
    Compact(b);
}

// Writes the builder's hull into the record: unused vertices dropped, the
// others in order, edges renumbered.
void WriteHull(tHull_builder* b, tConvex_hull* hull, int room_points) {
    int remap[kHull_max_points + 1];
    bool used[kHull_max_points + 1] = {};
    // A vertex swallowed by a later point is no longer on an edge, and that is how it is
    // recognised here.
    for (int e = 0; e < b->edge_count; e++) {
        used[b->edges[e].v[0]] = true;
        used[b->edges[e].v[1]] = true;
    }
    int kept = 0;
    for (int v = 0; v < b->vertex_count; v++) {
        remap[v] = -1;
        if (used[v]) {
            remap[v] = kept;
            // BuildConvexHull gives the builder the same array as the record, so this packs it in
            // place; kept is never above v, and unread points are not overwritten.
            hull->points[kept++] = b->vertices[v];
        }
    }
    // A closed hull of triangles with n corners has 3(n - 2) edges and 2(n - 2) faces, 6 and 4 for
    // a tetrahedron. The arrays were sized by this rule, and the writes are cut off at it.
    int room = room_points - 2;
    int edge_room = 3 * room;
    int face_room = 2 * room;
    int edges = b->edge_count < edge_room ? b->edge_count : edge_room;
    for (int e = 0; e < edges; e++) {
        hull->edges[e].v[0] = (uint8_t)remap[b->edges[e].v[0]];
        hull->edges[e].v[1] = (uint8_t)remap[b->edges[e].v[1]];
    }
    int faces = b->face_count < face_room ? b->face_count : face_room;
    for (int f = 0; f < faces; f++) {
        hull->faces[f] = b->faces[f].plane;
    }
    hull->point_count = kept;
    hull->edge_count = edges;
    hull->face_count = faces;
}

}  // namespace

// Gives the bytes for n points with their edges and faces. The edge part is rounded up to four
// bytes so that the planes after it are aligned. Below three points there is room for points
// alone.
int ConvexHullArrayBytes(int n) {
    if (n < 0) {
        n = 0;
    }
    int m = n > 2 ? n - 2 : 0;
    int edge_bytes = (int)sizeof(tHull_edge) * 3 * m;
    edge_bytes = (edge_bytes + 3) & ~3;
    return (int)sizeof(br_vector3) * n + edge_bytes + (int)sizeof(br_vector4) * 2 * m;
}

// Lays out points, edges and planes in one block. The sizes and the rounding must match
// ConvexHullArrayBytes, or the planes would run past the end. The counts in the record are not
// set.
void SetConvexHullArrays(tConvex_hull* hull, void* arrays, int n) {
    if (n < 0) {
        n = 0;
    }
    int m = n > 2 ? n - 2 : 0;
    uint8_t* p = (uint8_t*)arrays;
    hull->points = (br_vector3*)p;
    p += sizeof(br_vector3) * n;
    hull->edges = (tHull_edge*)p;
    p += (sizeof(tHull_edge) * 3 * m + 3) & ~(size_t)3;
    hull->faces = (br_vector4*)p;
}

// The arrays follow the record in the same allocation, so one BrMemFree on the hull releases
// everything. The caller must still set point_count, and must handle null when memory runs out.
tConvex_hull* NewConvexHull(int n) {
    tConvex_hull* hull =
        (tConvex_hull*)BrMemAllocate(sizeof(tConvex_hull) + ConvexHullArrayBytes(n), BR_MEMORY_APPLICATION);
    if (hull != nullptr) {
        SetConvexHullArrays(hull, hull + 1, n);
    }
    return hull;
}

// Replaces hull->points with the corners of their hull and fills the edges and faces. Points in
// one plane give kHull_flat, and points without a usable triple give kHull_collinear with no edges
// or faces.
int BuildConvexHull(tConvex_hull* hull) {
    int count = CappedCount(hull);
    br_vector3 copy[kHull_max_points];
    std::memcpy(copy, hull->points, sizeof(br_vector3) * count);
    int j = FirstNonCollinearTriple(copy, count);
    if (j < 0) {
        hull->point_count = count;
        hull->edge_count = 0;
        hull->face_count = 0;
        return kHull_collinear;
    }
    // The triple first, then the other points in their order.
    br_vector3* points = hull->points;
    int n = 0;
    for (int i = j; i < j + 3; i++) {
        points[n++] = copy[i];
    }
    for (int i = 0; i < count; i++) {
        if (i < j || i >= j + 3) {
            points[n++] = copy[i];
        }
    }
    br_vector3 cross, normal;
    TriangleCross(&cross, &points[0], &points[1], &points[2]);
    NormaliseOrX(&normal, &cross);
    br_vector4 base;
    BrVector4Set(&base, normal.v[0], normal.v[1], normal.v[2], -BrVector3Dot(&normal, &points[0]));
    int apex = -1;
    for (int i = 3; i < count; i++) {
        // The fourth corner must be off the plane of the first three, or the starting solid would
        // have no volume and its faces no inner side.
        if (std::fabs(PlaneValue(&base, &points[i])) > kPlane_tolerance) {
            apex = i;
            break;
        }
    }
    if (apex < 0) {
        // The reordering is undone so that BuildFlatHull finds the same triple in the same order.
        std::memcpy(hull->points, copy, sizeof(br_vector3) * count);
        hull->point_count = count;
        return BuildFlatHull(hull) == kHull_built ? kHull_flat : kHull_collinear;
    }
    tHull_builder builder;
    tHull_builder* b = &builder;
    b->vertices = points;
    // The point overwritten here is not lost, because the loop below offers points from copy. It
    // has to, as the builder writes its vertices over this array while it grows.
    points[3] = points[apex];
    b->vertex_count = 4;
    b->vertex_room = count;
    b->face_count = 0;
    b->edge_count = 0;
    StartTetrahedron(b);
    for (int i = 0; i < count; i++) {
        OfferPoint(b, &copy[i]);
    }
    WriteHull(b, hull, count);
    return kHull_built;
}

// A Graham scan in the plane of the first usable triple. The corners end up at the front of
// hull->points, anticlockwise about n, with one edge from each to the next and a single face.
int BuildFlatHull(tConvex_hull* hull) {
    int count = CappedCount(hull);
    br_vector3* p = hull->points;
    int j = FirstNonCollinearTriple(p, count);
    if (j < 0) {
        hull->point_count = count;
        hull->edge_count = 0;
        hull->face_count = 0;
        return kHull_collinear;
    }
    br_vector3 cross, n;
    TriangleCross(&cross, &p[j], &p[j + 1], &p[j + 2]);
    NormaliseOrX(&n, &cross);
    // The smallest point by x, then y, then z is bound to be a corner, so the others can be sorted
    // by direction around it.
    int lowest = 0;
    for (int i = 1; i < count; i++) {
        const br_vector3& a = p[i];
        const br_vector3& l = p[lowest];
        if (a.v[0] < l.v[0] || (a.v[0] == l.v[0] && (a.v[1] < l.v[1] || (a.v[1] == l.v[1] && a.v[2] < l.v[2])))) {
            lowest = i;
        }
    }
    br_vector3 swap = p[0];
    p[0] = p[lowest];
    p[lowest] = swap;
    const br_vector3 p0 = p[0];
    // a before b when b lies anticlockwise of a about n, else the nearer first.
    auto before = [&](const br_vector3& a, const br_vector3& b) {
        br_vector3 da, db, c;
        BrVector3Sub(&da, &a, &p0);
        BrVector3Sub(&db, &b, &p0);
        BrVector3Cross(&c, &da, &db);
        br_scalar side = BrVector3Dot(&c, &n);
        if (side > kPlane_tolerance) {
            return true;
        }
        if (side < -kPlane_tolerance) {
            return false;
        }
        return BrVector3LengthSquared(&da) < BrVector3LengthSquared(&db);
    };
    // Insertion sort: the order is not strict enough for a library sort.
    for (int i = 2; i < count; i++) {
        br_vector3 key = p[i];
        int k = i - 1;
        while (k >= 1 && before(key, p[k])) {
            p[k + 1] = p[k];
            k--;
        }
        p[k + 1] = key;
    }
    auto turn = [&](const br_vector3& a, const br_vector3& b, const br_vector3& c) {
        br_vector3 e1, e2, x;
        BrVector3Sub(&e1, &b, &a);
        BrVector3Sub(&e2, &c, &b);
        BrVector3Cross(&x, &e1, &e2);
        return BrVector3Dot(&x, &n);
    };
    int kept = 2;
    for (int i = 2; i < count; i++) {
        // Drops the last corner unless the path turns clearly left. For (0,0), (1,0), (2,0),
        // (2,2), adding (2,0) gives a turn of 0 and removes (1,0); the turn at (2,2) is 4, so
        // three corners remain. Repeated points go the same way.
        while (kept >= 2 && !(turn(p[kept - 2], p[kept - 1], p[i]) > kPlane_tolerance)) {
            kept--;
        }
        p[kept++] = p[i];
    }
    hull->point_count = kept;
    hull->edge_count = kept;
    for (int e = 0; e < kept; e++) {
        hull->edges[e].v[0] = (uint8_t)e;
        // The remainder closes the outline: the last corner joins to the first.
        hull->edges[e].v[1] = (uint8_t)((e + 1) % kept);
    }
    hull->face_count = 1;
    // The fourth term is n . p0 with a plus sign, so points of the plane satisfy n . x = v[3]; the
    // solid hull's planes store the negative.
    BrVector4Set(&hull->faces[0], n.v[0], n.v[1], n.v[2], BrVector3Dot(&n, &p0));
    return kHull_built;
}

// Removes one vertex of the closest pair, round after round, until wanted are left, and writes the
// survivors in rising order. Vertices beyond the cap are not considered. A wanted count that is
// not below the number available is refused, so callers handle that case themselves.
int ReduceHullPoints(const br_model* model, int wanted, int* indices) {
    int n = model->nvertices;
    if (n > kHull_max_reduce_vertices) {
        n = kHull_max_reduce_vertices;
    }
    if (wanted >= n) {
        return kHull_reduce_too_many;
    }
    int pairs = n * (n - 1) / 2;
    br_scalar* table = (br_scalar*)BrMemAllocate(sizeof(br_scalar) * (pairs > 0 ? pairs : 1), BR_MEMORY_APPLICATION);
    if (table == nullptr) {
        return kHull_no_memory;
    }
    // Each pair is stored once in a triangle: pair 3, 1 is at 3 * 2 / 2 + 1 = 4, and 1, 3 gives
    // the same. Equal indices have no entry and must not be asked for.
    auto at = [&](int i, int j) -> br_scalar& {
        return i > j ? table[i * (i - 1) / 2 + j] : table[j * (j - 1) / 2 + i];
    };
    for (int i = 1; i < n; i++) {
        for (int j = 0; j < i; j++) {
            br_vector3 d;
            BrVector3Sub(&d, &model->vertices[i].p, &model->vertices[j].p);
            at(i, j) = BrVector3LengthSquared(&d);
        }
    }
    bool in[kHull_max_reduce_vertices];
    for (int i = 0; i < n; i++) {
        in[i] = true;
    }
    auto summed = [&](int v) {
        br_scalar sum = 0.0f;
        for (int k = 0; k < n; k++) {
            if (in[k] && k != v) {
                sum += std::sqrt(at(v, k));
            }
        }
        return sum;
    };
    for (int round = 0; round < n - wanted; round++) {
        int best_i = -1, best_j = -1;
        br_scalar best = 0.0f;
        for (int i = 1; i < n; i++) {
            if (!in[i]) {
                continue;
            }
            for (int j = 0; j < i; j++) {
                if (in[j] && (best_i < 0 || at(i, j) < best)) {
                    best = at(i, j);
                    best_i = i;
                    best_j = j;
                }
            }
        }
        if (best_i < 0) {
            break;
        }
        br_scalar sum_i = summed(best_i);
        br_scalar sum_j = summed(best_j);
        // The one with the smaller total distance to the rest is the more central and adds less to
        // the outline, so it goes. For points at 0, 1 and 5 on a line the close pair has totals 6
        // and 5, and the point at 1 is dropped. On a tie the lower index goes.
        in[sum_i < sum_j ? best_i : best_j] = false;
    }
    int written = 0;
    for (int i = 0; i < n; i++) {
        if (in[i]) {
            indices[written++] = i;
        }
    }
    BrMemFree(table);
    return kHull_built;
}

// The indices name the model vertices given to the builder, not the corners of the hull, which
// drops and reorders points afterwards. Both hull and indices need room for the number of points
// used.
int BuildHullFromModel(tConvex_hull* hull, int* indices, const br_model* model, int count) {
    if (count < model->nvertices) {
        int result = ReduceHullPoints(model, count, indices);
        if (result != kHull_built) {
            return result;
        }
    } else {
        count = model->nvertices;
        for (int i = 0; i < count; i++) {
            indices[i] = i;
        }
    }
    for (int i = 0; i < count; i++) {
        hull->points[i] = model->vertices[indices[i]].p;
    }
    hull->point_count = count;
    return BuildConvexHull(hull);
}

namespace {

// Looks for a vertex count whose hull has lower corners, starting from upper. The last try is what
// remains in hull, indices and last_count, even if it missed the aim.
int ReduceToCount(tConvex_hull* hull, const br_model* model, int lower, int upper, int* indices, int* last_count) {
    int k = upper;
    int result = kHull_no_points;
    // Each try aims below upper, so more tries than that have met a count
    // again: a car file's points can make the aim cycle for ever.
    for (int tries = 0; tries <= upper; tries++) {
        *last_count = k;
        result = BuildHullFromModel(hull, indices, model, k);
        int d = hull->point_count;
        // An empty hull must stop the loop here, since d divides below.
        if (d == 0 || (result != kHull_built && result != kHull_flat) || d == lower) {
            break;
        }
        // Scales the count by how far the hull missed: with lower 10, 40 vertices giving 20
        // corners lead to a next try of 10 * 40 / 20 = 20. An aim at or above upper could not
        // improve on the first try, so the search ends.
        k = lower * k / d;
        if (k >= upper) {
            break;
        }
    }
    return result;
}

// The bounds of ReduceHullToCount: 0 when they may be used.
int CheckReduceBounds(const br_model* model, int* lower, int* upper) {
    if (model == nullptr) {
        return kHull_no_points;
    }
    if (*upper < 3) {
        return kHull_bound_too_small;
    }
    if (*upper > model->nvertices) {
        *upper = model->nvertices;
    }
    if (*lower < 3) {
        *lower = 3;
    }
    if (*lower > *upper) {
        *lower = *upper;
    }
    return kHull_built;
}

}  // namespace

// The hull must have room for upper points, as the first try uses that many. The bounds are
// adjusted in local copies.
int ReduceHullToCount(tConvex_hull* hull, const br_model* model, int lower, int upper, int* indices) {
    int result = CheckReduceBounds(model, &lower, &upper);
    if (result != kHull_built) {
        return result;
    }
    int last;
    return ReduceToCount(hull, model, lower, upper, indices, &last);
}

// Does the same search with a temporary hull when the vertex choice alone is wanted. The hull is
// made after the bounds are cut, so it is sized for the real upper count, and count is left
// unwritten if the bounds or the memory fail.
int ReduceHullToCountScratch(int* count, int* indices, const br_model* model, int lower, int upper) {
    int result = CheckReduceBounds(model, &lower, &upper);
    if (result != kHull_built) {
        return result;
    }
    tConvex_hull* hull = NewConvexHull(upper);
    if (hull == nullptr) {
        return kHull_no_memory;
    }
    result = ReduceToCount(hull, model, lower, upper, indices, count);
    BrMemFree(hull);
    return result;
}
