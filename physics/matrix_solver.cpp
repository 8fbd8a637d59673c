// The matrix of a group's rows and its active-set solver: joint rows are
// equalities, contact rows complementarity conditions. The active block is
// kept as L Q (L lower triangular, Q orthogonal).
#include <cmath>
#include <cstring>

#include "physics/collision_internal.h"
#include "physics/collision_pass.h"
#include "physics/pass_internal.h"

using namespace collision;

namespace {

const int kStride = kMax_system_rows;

// The change of row's closing velocity from a body's response.
br_scalar Effect(const tContact* row, const tRow_response& r) {
    // Closing velocity is A's motion minus B's. RowResponses already gives B's response a minus
    // sign, so a row's effect on itself through B comes out positive. A body that the row doesn't
    // touch contributes 0.
    br_scalar total = 0.0f;
    tCollision_object* b = RowBodyB(row);
    if (r.body == row->body_a) {
        total += row->kind == kContact_joint_axis ? Dot(r.angular, row->normal_a)
                                                  : Dot(Add(Cross(r.angular, row->point_a), r.linear), row->normal_a);
    }
    if (b != nullptr && r.body == b) {
        total -= row->kind == kContact_joint_axis ? Dot(r.angular, row->normal_b)
                                                  : Dot(Add(Cross(r.angular, row->point_b), r.linear), row->normal_b);
    }
    return total;
}

bool Finite(br_scalar x) { return std::isfinite(x); }

// The two solver areas as the active block's factors.
struct tFactors {
    br_scalar* l;
    br_scalar* q;
    int size;
};

// Both areas are global, so a new solve overwrites the factors of the last one.
tFactors SolverFactors() { return tFactors{(br_scalar*)gPhysics_solver_area_1, (br_scalar*)gPhysics_solver_area_2, 0}; }

// The larger-scaled length of (x, y).
br_scalar Hypot(br_scalar x, br_scalar y) {
    br_scalar ax = std::fabs(x), ay = std::fabs(y);
    br_scalar m = ax > ay ? ax : ay;
    if (m == 0.0f) {
        return 0.0f;
    }
    // Dividing by the larger part keeps the squares from overflowing or vanishing: (3, 4) gives u
    // = 0.75 and w = 1, and 4 * 1.25 is 5.
    br_scalar u = x / m, w = y / m;
    return m * std::sqrt(u * u + w * w);
}

// Appends active row `row` (matrix row index) to the factors of `active`.
void AppendFactorRow(tFactors* f, const br_scalar* matrix, const int* active, int row) {
    // The first k entries of `active` must be the rows already factored, in the same order.
    // Rotations clear the new column, which costs about k squared steps against k cubed for a new
    // factorisation.
    int k = f->size;
    br_scalar* l = f->l;
    br_scalar* q = f->q;
    for (int j = 0; j < k; j++) {
        br_scalar sum = 0.0f;
        for (int m = 0; m < k; m++) {
            // Q is orthogonal, so A = L Q gives the new row of L as A's row times Q^T.
            sum += matrix[row * kStride + active[m]] * q[j * kStride + m];
        }
        l[k * kStride + j] = sum;
        l[j * kStride + k] = matrix[active[j] * kStride + row];
        q[k * kStride + j] = 0.0f;
        q[j * kStride + k] = 0.0f;
    }
    l[k * kStride + k] = matrix[row * kStride + row];
    q[k * kStride + k] = 1.0f;
    for (int i = 0; i < k; i++) {
        br_scalar x = l[i * kStride + i], y = l[i * kStride + k];
        if (y == 0.0f) {
            continue;
        }
        br_scalar r = Hypot(x, y);
        // The rotation mixes columns i and k of L and, to match, rows i and k of Q, so the product
        // L Q is unchanged. With x = 3 and y = 4, c is 0.6 and s is 0.8: the diagonal becomes 5
        // and the entry in column k becomes 0.
        br_scalar c = x / r, s = y / r;
        for (int p = i; p <= k; p++) {
            br_scalar li = l[p * kStride + i], lk = l[p * kStride + k];
            l[p * kStride + i] = c * li + s * lk;
            l[p * kStride + k] = -s * li + c * lk;
        }
        l[i * kStride + k] = 0.0f;
        for (int m = 0; m <= k; m++) {
            br_scalar qi = q[i * kStride + m], qk = q[k * kStride + m];
            q[i * kStride + m] = c * qi + s * qk;
            q[k * kStride + m] = -s * qi + c * qk;
        }
    }
    f->size = k + 1;
}

void AppendFactorRows(tFactors* f, const br_scalar* matrix, const int* active, int from, int to) {
    for (int p = from; p < to; p++) {
        AppendFactorRow(f, matrix, active, active[p]);
    }
}

// Builds the factors of the active list: each tree's own factors as a
// diagonal block, then the other active rows appended.
void SeedActiveFactors(tFactors* f, const br_scalar* matrix, const int* active, int active_count,
                       tTree_workspace* const* workspaces, int workspace_count, int joint_rows) {
    // The active list must start with the joint rows in matrix order, tree after tree as in
    // `workspaces`. Entries between two trees are set to zero without reading the matrix, so their
    // rows must not act on each other. Trees of 3 and 2 rows fill rows 0..2 and 3..4, and
    // appending starts at 5.
    f->size = 0;
    int offset = 0;
    for (int w = 0; w < workspace_count; w++) {
        const tTree_workspace* ws = workspaces[w];
        int r = ws->row_count;
        // The blocks must follow each other from row 0, so the first tree that is singular or
        // doesn't fit ends the seeding. Its rows and those after it are appended one by one.
        if (ws->singular || offset + r > joint_rows || offset + r > active_count) {
            break;
        }
        for (int i = offset; i < offset + r; i++) {
            for (int j = 0; j < offset + r; j++) {
                bool inside = j >= offset;
                f->l[i * kStride + j] = inside ? ws->factor_l[(i - offset) * r + (j - offset)] : 0.0f;
                f->q[i * kStride + j] = inside ? ws->factor_q[(i - offset) * r + (j - offset)] : 0.0f;
                f->l[j * kStride + i] = j < offset ? 0.0f : f->l[j * kStride + i];
                f->q[j * kStride + i] = j < offset ? 0.0f : f->q[j * kStride + i];
            }
        }
        offset += r;
        f->size = offset;
    }
    AppendFactorRows(f, matrix, active, offset, active_count);
}

// y = L^-1 b; a zero diagonal gives 0 for its entry.
void ForwardSubstitute(const br_scalar* l, int stride, const br_scalar* b, br_scalar* y, int n) {
    for (int i = 0; i < n; i++) {
        br_scalar sum = b[i];
        for (int j = 0; j < i; j++) {
            sum -= l[i * stride + j] * y[j];
        }
        br_scalar d = l[i * stride + i];
        y[i] = d != 0.0f ? sum / d : 0.0f;
    }
}

// x = Q^T y
void TransposeApply(const br_scalar* q, int stride, const br_scalar* y, br_scalar* x, int n) {
    // With A = L Q, ForwardSubstitute gives y = Q x, and this step recovers x. The two arrays must
    // differ, since each entry of x reads the whole of y.
    for (int m = 0; m < n; m++) {
        br_scalar sum = 0.0f;
        for (int i = 0; i < n; i++) {
            sum += q[i * stride + m] * y[i];
        }
        x[m] = sum;
    }
}

bool InHistory(const uint64_t* history, int count, uint64_t mask) {
    for (int i = 0; i < count; i++) {
        if (history[i] == mask) {
            return true;
        }
    }
    return false;
}

// Factors the packed n by n matrix in place as A = L Q. Step i reflects columns i..n-1 so that row
// i keeps nothing right of its diagonal, and q collects the reflections. Returns 1 if a row had
// nothing left, else 0. n must not exceed kMax_system_rows, the size of u.
int Householder(br_scalar* a, br_scalar* q, int n, bool skip_zeros) {
    int singular = 0;
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++) {
            q[i * n + j] = i == j ? 1.0f : 0.0f;
        }
    }
    br_scalar u[kMax_system_rows];
    for (int i = 0; i < n; i++) {
        br_scalar scale = 0.0f;
        for (int j = i; j < n; j++) {
            br_scalar v = std::fabs(a[i * n + j]);
            if (v > scale) {
                scale = v;
            }
        }
        // Row i depends on the rows above it. Its diagonal stays 0, which SolveFactoredSystem
        // later rejects.
        if (scale == 0.0f) {
            singular = 1;
            continue;
        }
        br_scalar norm2 = 0.0f;
        for (int j = i; j < n; j++) {
            u[j] = a[i * n + j] / scale;
            norm2 += u[j] * u[j];
        }
        br_scalar norm = std::sqrt(norm2);
        // alpha takes the sign opposite to u[i], so the subtraction below loses no digits. For the
        // row (3, 4), u is (0.75, 1), alpha is -1.25, u[0] becomes 2 and the diagonal ends as
        // -1.25 * 4 = -5.
        br_scalar alpha = u[i] >= 0.0f ? -norm : norm;
        u[i] -= alpha;
        br_scalar uu = 0.0f;
        for (int j = i; j < n; j++) {
            uu += u[j] * u[j];
        }
        if (uu == 0.0f) {
            continue;
        }
        // Rows below: a_p -= 2 (a_p . u) / (u . u) u, on columns i..n-1.
        for (int p = i + 1; p < n; p++) {
            br_scalar dot = 0.0f;
            for (int j = i; j < n; j++) {
                if (skip_zeros && u[j] == 0.0f) {
                    continue;
                }
                dot += a[p * n + j] * u[j];
            }
            br_scalar k = 2.0f * dot / uu;
            for (int j = i; j < n; j++) {
                a[p * n + j] -= k * u[j];
            }
        }
        // Q = H Q: rows i..n-1 of Q.
        for (int m = 0; m < n; m++) {
            br_scalar dot = 0.0f;
            for (int j = i; j < n; j++) {
                dot += u[j] * q[j * n + m];
            }
            br_scalar k = 2.0f * dot / uu;
            for (int j = i; j < n; j++) {
                q[j * n + m] -= k * u[j];
            }
        }
        a[i * n + i] = alpha * scale;
        for (int j = i + 1; j < n; j++) {
            a[i * n + j] = 0.0f;
        }
    }
    return singular;
}

}  // namespace

// Gives each body's velocity change for a unit impulse along the row, with B pushed the opposite
// way. A missing body is left out without a gap, so only the returned number of entries is valid.
int RowResponses(const tContact* row, tRow_response out[2]) {
    int n = 0;
    tCollision_object* bodies[2] = {row->body_a, RowBodyB(row)};
    const br_vector3* points[2] = {&row->point_a, &row->point_b};
    const br_vector3* normals[2] = {&row->normal_a, &row->normal_b};
    for (int k = 0; k < 2; k++) {
        tCollision_object* body = bodies[k];
        if (body == nullptr) {
            continue;
        }
        br_scalar sign = k == 0 ? 1.0f : -1.0f;
        const br_vector3& normal = *normals[k];
        tRow_response& r = out[n++];
        r.body = body;
        if (row->kind == kContact_joint_axis) {
            for (int a = 0; a < 3; a++) {
                r.angular.v[a] = sign * normal.v[a] / body->inertia.v[a];
            }
            r.linear = V3(0.0f, 0.0f, 0.0f);
            continue;
        }
        br_vector3 torque = Cross(*points[k], normal);
        for (int a = 0; a < 3; a++) {
            // A body with infinite inertia isn't turned by the row but still takes the linear
            // part.
            r.angular.v[a] = (body->flags & kBody_infinite_inertia) ? 0.0f : sign * torque.v[a] / body->inertia.v[a];
        }
        r.linear = Scale(normal, sign / body->mass);
    }
    return n;
}

// Entry (j, i) is the change of row j's closing velocity from a unit impulse on row i. Mirroring
// it saves half the work and makes both halves exactly equal. A contact on a mass of 2 with no
// body B, its point lying along the normal, gets 0.5 on the diagonal.
void SetUpContactMatrix(br_scalar* matrix, int stride, const tContact* const* rows, int count) {
    for (int i = 0; i < count; i++) {
        tRow_response responses[2];
        int n = RowResponses(rows[i], responses);
        for (int j = 0; j <= i; j++) {
            br_scalar entry = 0.0f;
            for (int k = 0; k < n; k++) {
                entry += Effect(rows[j], responses[k]);
            }
            matrix[j * stride + i] = entry;
            matrix[i * stride + j] = entry;
        }
    }
}

int FactorJointMatrix(br_scalar* matrix, br_scalar* q, int size) { return Householder(matrix, q, size, false); }

int FactorSparseJointMatrix(br_scalar* matrix, br_scalar* q, int size) { return Householder(matrix, q, size, true); }

// A size out of range, a zero on the diagonal or a result that isn't finite sets the whole
// solution to zero and returns -1, so no partial result is left.
int SolveFactoredSystem(const br_scalar* l, const br_scalar* q, const br_scalar* targets, br_scalar* solution,
                        int size) {
    br_scalar y[kMax_system_rows];
    bool sound = size > 0 && size <= kMax_system_rows;
    for (int i = 0; sound && i < size; i++) {
        sound = l[i * size + i] != 0.0f;
    }
    if (sound) {
        ForwardSubstitute(l, size, targets, y, size);
        TransposeApply(q, size, y, solution, size);
        for (int i = 0; i < size; i++) {
            sound = sound && Finite(solution[i]);
        }
    }
    if (!sound) {
        for (int i = 0; i < size; i++) {
            solution[i] = 0.0f;
        }
        return -1;
    }
    return 0;
}

// Solves the active rows as equalities, then drops a contact row that is dependent or pulls, or
// else adds the inactive row furthest short of its target, until none is short. The first
// joint_rows rows must be the joints. Returns -1 at the pass limit or on a result that isn't
// finite. `targets` may be changed.
int SolveContactSystem(br_scalar* matrix, br_scalar* targets, br_scalar* solution, int count, int* inactive,
                       int* inactive_count, int joint_rows, tTree_workspace* const* workspaces, int workspace_count) {
    *inactive_count = 0;
    for (int i = 0; i < count; i++) {
        solution[i] = 0.0f;
    }
    if (count <= 0) {
        return 0;
    }
    if (count == 1) {
        br_scalar d = matrix[0];
        // An entry of 0.0001 or less, zero and negative included, gives no impulse instead of a
        // huge quotient.
        solution[0] = d > 0.0001f ? targets[0] / d : 0.0f;
        return 0;
    }
    int s = joint_rows < count ? joint_rows : count;
    int active[kMax_system_rows];
    int active_count = 0;
    // Starts with the joint rows and the first contact row: with 5 rows and 2 joints, rows 0 to 2
    // are active and rows 3 and 4 inactive.
    for (int i = 0; i <= s && i < count; i++) {
        active[active_count++] = i;
    }
    for (int i = s + 1; i < count; i++) {
        inactive[(*inactive_count)++] = i;
    }
    // One bit per contact row, counted from s, makes an active set a single number to look up in
    // the history. Rows 64 or more past s have no bit, so sets that differ only there compare
    // equal.
    auto bit = [s](int row) { return row - s < 64 ? (uint64_t)1 << (row - s) : (uint64_t)0; };
    uint64_t mask = s < count ? bit(s) : 0;
    uint64_t history[kSolver_history];
    int history_count = 0;
    tFactors f = SolverFactors();
    SeedActiveFactors(&f, matrix, active, active_count, workspaces, workspace_count, joint_rows);
    bool none_negative = true;
    bool dropped_for_dependence = false;
    br_scalar b[kMax_system_rows], y[kMax_system_rows], x[kMax_system_rows];
    for (int iteration = 0;; iteration++) {
        // Past the iteration limit the loop continues only while the last solved set had a pulling
        // row; a full history ends it in either case. `solution` then holds the last set solved
        // without a pull, or zeros.
        if ((iteration >= kMax_solver_iterations && none_negative) || history_count >= kSolver_history) {
            PRAXLog("Matrix solve loop overflow");
            return -1;
        }
        history[history_count++] = mask;
        int n = active_count;
        for (int i = 0; i < n; i++) {
            b[i] = targets[active[i]];
        }
        ForwardSubstitute(f.l, kStride, b, y, n);
        // The row appended last depends on the others.
        bool dependent = false;
        // With two or more contact rows active, a last diagonal tiny beside its row means
        // dependence. Two rows whose four entries are all 2 factor to a last row of about 2.83 and
        // 0.
        if (n - 1 > s) {
            br_scalar d = std::fabs(f.l[(n - 1) * kStride + (n - 1)]);
            for (int j = 0; j < n - 1 && !dependent; j++) {
                dependent = std::fabs(f.l[(n - 1) * kStride + j]) > 100000.0f * d;
            }
        }
        int drop = -1;
        if (dependent) {
            br_scalar best = -1.0f;
            for (int m = s; m < n - 1; m++) {
                // The last row of Q then holds weights with which the active rows nearly cancel.
                // The older contact row of largest weight goes, unless that would repeat a set
                // already tried; the newest row stays.
                br_scalar v = std::fabs(f.q[(n - 1) * kStride + m]);
                if (v > best && !InHistory(history, history_count, mask & ~bit(active[m]))) {
                    best = v;
                    drop = m;
                }
            }
            if (drop < 0) {
                drop = s;
            }
            dropped_for_dependence = true;
        } else {
            TransposeApply(f.q, kStride, y, x, n);
            bool finite = true;
            for (int i = 0; i < n; i++) {
                finite = finite && Finite(x[i]);
            }
            if (!finite) {
                for (int i = 0; i < count; i++) {
                    solution[i] = 0.0f;
                }
                PRAXLog("Matrix solve not finite");
                return -1;
            }
            if (dropped_for_dependence && *inactive_count > 0) {
                // The last inactive row is the one just dropped for dependence. Replacing its zero
                // target, in the caller's array, adds 10000 to its residual, which keeps it from
                // entering again straight away.
                br_scalar& t = targets[inactive[*inactive_count - 1]];
                if (t == 0.0f) {
                    t = -10000.0f;
                }
            }
            dropped_for_dependence = false;
            int negative = -1;
            for (int p = s; p < n; p++) {
                if (x[p] < -0.0001f && (negative < 0 || x[p] < x[negative])) {
                    negative = p;
                }
            }
            none_negative = negative < 0;
            if (negative >= 0) {
                // Active contact rows stand in order of entry, and m becomes the last one that
                // pushes, unless the newest pulls. With s = 0, x = (-0.2, 0.5) gives m = 1 and
                // drops entry 0; x = (0.5, -0.2) leaves m at 0 and goes on to the test of the
                // inverse.
                int m = 0;
                if (x[n - 1] >= 0.0f) {
                    m = s;
                    for (int p = n - 1; p >= s; p--) {
                        if (x[p] > 0.0f) {
                            m = p;
                            break;
                        }
                    }
                }
                if (negative < m) {
                    drop = negative;
                } else {
                    br_scalar best = -1.0f;
                    br_scalar e[kMax_system_rows], z[kMax_system_rows];
                    for (int p = s; p < n; p++) {
                        for (int i = 0; i < n; i++) {
                            e[i] = i == p ? 1.0f : 0.0f;
                        }
                        ForwardSubstitute(f.l, kStride, e, z, n);
                        br_scalar diagonal = 0.0f;
                        for (int i = 0; i < n; i++) {
                            // Q^T z is column p of the inverse, so this sums its entry (p, p). The
                            // row dropped has the largest such entry among those whose x has the
                            // opposite sign.
                            diagonal += f.q[i * kStride + p] * z[i];
                        }
                        if (x[p] * diagonal < 0.0f && std::fabs(diagonal) > best) {
                            best = std::fabs(diagonal);
                            drop = p;
                        }
                    }
                    if (drop < 0) {
                        drop = s;
                    }
                }
            }
        }
        if (drop >= 0) {
            int row = active[drop];
            inactive[(*inactive_count)++] = row;
            mask &= ~bit(row);
            // Shifting keeps the order, and drop is at least s, so the joint rows stay in front as
            // SeedActiveFactors needs. The factors can't shed a row, hence the rebuild.
            for (int p = drop; p < active_count - 1; p++) {
                active[p] = active[p + 1];
            }
            active_count--;
            SeedActiveFactors(&f, matrix, active, active_count, workspaces, workspace_count, joint_rows);
            continue;
        }
        for (int i = 0; i < count; i++) {
            solution[i] = 0.0f;
        }
        for (int i = 0; i < n; i++) {
            solution[active[i]] = x[i];
        }
        // The current set was stored in this pass, so the newest entry is left out of the search.
        // Once a set has come back, a row leading to another known set is used only as a fallback.
        bool repeating = InHistory(history, history_count - 1, mask);
        int entering = -1, fallback = -1;
        br_scalar best = 0.0f, fallback_best = 0.0f;
        for (int k = 0; k < *inactive_count; k++) {
            int row = inactive[k];
            br_scalar d = matrix[row * kStride + row];
            if (!(d > 0.0f)) {
                continue;
            }
            // With a target of 1, 0.4 reached and d = 2, the residual is -0.6 and the normalised
            // value -0.3; the most negative one enters.
            br_scalar residual = -targets[row];
            for (int j = 0; j < count; j++) {
                residual += matrix[row * kStride + j] * solution[j];
            }
            if (!(residual < -0.001f)) {
                continue;
            }
            br_scalar normalised = residual / d;
            if (repeating && InHistory(history, history_count, mask | bit(row))) {
                if (fallback < 0 || normalised < fallback_best) {
                    fallback = k;
                    fallback_best = normalised;
                }
                continue;
            }
            if (entering < 0 || normalised < best) {
                entering = k;
                best = normalised;
            }
        }
        if (entering < 0) {
            entering = fallback;
        }
        if (entering < 0) {
            return 0;
        }
        int row = inactive[entering];
        for (int k = entering; k < *inactive_count - 1; k++) {
            inactive[k] = inactive[k + 1];
        }
        (*inactive_count)--;
        active[active_count++] = row;
        mask |= bit(row);
        AppendFactorRow(&f, matrix, active, row);
    }
}
