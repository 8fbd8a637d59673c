/*
 * Checks the contact solver and the joint factorisation on random and small hand-made systems. The
 * contact tests fill the corner of the fixture's matrix, run SolveContactSystem and test the
 * impulses against the conditions they must meet. They pass no tree workspaces, so the factors are
 * built purely by appending rows. The factorisation tests use their own packed arrays, because
 * those functions take the size as the stride. Random tests set a fixed seed first, so a failing
 * round can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/collision_pass.h"
#include "physics/physics_interface.h"
#include "physics/physics_test_support.h"
#include "platform/random.h"

namespace {

const int kStride = kMax_system_rows;

class MatrixSolverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PRAXSetErrorHandler(ThrowingPhysicsHandler);
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        // The solver reads rows kMax_system_rows apart whatever the row count, so the storage has
        // full size.
        matrix_.assign(kStride * kStride, 0.0f);
    }
    float& M(int i, int j) { return matrix_[i * kStride + j]; }
    // A random symmetric positive-definite n by n matrix: A A^T + 0.05 I,
    // of rank `rank` before the diagonal term when rank < n.
    void RandomMatrix(int n, int rank, float diagonal) {
        std::vector<float> a(n * rank);
        for (float& x : a) {
            x = RandomFloatSymmetric(1.0f);
        }
        // Only the n by n corner is written; values of a larger earlier round stay outside it and
        // aren't read.
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < n; j++) {
                float sum = 0.0f;
                for (int k = 0; k < rank; k++) {
                    sum += a[i * rank + k] * a[j * rank + k];
                }
                M(i, j) = sum + (i == j ? diagonal : 0.0f);
            }
        }
    }
    std::vector<float> matrix_;
};

TEST_F(MatrixSolverTest, RandomProblemsMeetTheComplementarityConditions) {
    SeedRandom(12345);
    int solved = 0;
    for (int round = 0; round < 300; round++) {
        int n = RandomIntInRange(2, 30);
        int joints = RandomIntInRange(0, n / 4);
        RandomMatrix(n, n, 0.05f);
        float targets[kMax_system_rows], original[kMax_system_rows], solution[kMax_system_rows];
        for (int i = 0; i < n; i++) {
            // The solver may replace a zero target, so the check below needs an untouched copy.
            targets[i] = original[i] = RandomFloatSymmetric(1.0f);
        }
        int inactive[kMax_system_rows];
        int inactive_count = 0;
        int result =
            SolveContactSystem(matrix_.data(), targets, solution, n, inactive, &inactive_count, joints, nullptr, 0);
        for (int i = 0; i < n; i++) {
            ASSERT_TRUE(std::isfinite(solution[i])) << round;
        }
        if (result != 0) {
            EXPECT_EQ(result, -1);
            continue;
        }
        solved++;
        for (int i = 0; i < n; i++) {
            // w is how far row i ends above its target. A joint row needs w = 0 with an impulse of
            // either sign; a contact row needs both values not negative, and w = 0 where it
            // clearly pushes.
            float w = -original[i];
            for (int j = 0; j < n; j++) {
                w += M(i, j) * solution[j];
            }
            float tolerance = 0.01f * (1.0f + std::fabs(original[i]));
            if (i < joints) {
                EXPECT_NEAR(w, 0.0f, tolerance) << round << " joint row " << i;
                continue;
            }
            EXPECT_GE(solution[i], -0.0001f) << round << " row " << i;
            EXPECT_GE(w, -tolerance) << round << " row " << i;
            if (solution[i] > 0.001f) {
                EXPECT_NEAR(w, 0.0f, tolerance) << round << " row " << i;
            }
        }
    }
    EXPECT_GT(solved, 250);
}

TEST_F(MatrixSolverTest, RankDeficientProblemsEndWithinTheLimit) {
    // Many rows of few directions: dependent rows, cycles and drops; each
    // solve ends with finite impulses, solved or with the failure code.
    SeedRandom(99);
    for (int round = 0; round < 200; round++) {
        int n = RandomIntInRange(3, 40);
        // With no diagonal term the rank is at most 3, so from 4 rows on some must depend on
        // others.
        RandomMatrix(n, RandomIntInRange(1, 3), 0.0f);
        float targets[kMax_system_rows], solution[kMax_system_rows];
        for (int i = 0; i < n; i++) {
            targets[i] = ChanceInPercent(30) ? 0.0f : RandomFloatSymmetric(1.0f);
        }
        int inactive[kMax_system_rows];
        int inactive_count = 0;
        int result = SolveContactSystem(matrix_.data(), targets, solution, n, inactive, &inactive_count, 0, nullptr, 0);
        EXPECT_TRUE(result == 0 || result == -1);
        for (int i = 0; i < n; i++) {
            ASSERT_TRUE(std::isfinite(solution[i])) << round;
            // This holds for failed solves too, because the solver stores a solution only after
            // its test for pulling rows.
            EXPECT_GE(solution[i], -0.0001f);
        }
    }
}

TEST_F(MatrixSolverTest, ASingleRowWithATinyEntryGetsNoImpulse) {
    struct {
        float entry, target, expected;
    } cases[] = {{0.0001f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.5f}, {-1.0f, 1.0f, 0.0f}};
    for (const auto& c : cases) {
        M(0, 0) = c.entry;
        // Starting at 7 shows that a zero result was really written. The entry 0.0001 lies on the
        // threshold and gives 0, while 2 gives 1 / 2 = 0.5.
        float target = c.target, solution = 7.0f;
        int inactive[1], inactive_count = 5;
        EXPECT_EQ(SolveContactSystem(matrix_.data(), &target, &solution, 1, inactive, &inactive_count, 0, nullptr, 0),
                  0);
        EXPECT_FLOAT_EQ(solution, c.expected);
    }
}

// Row 0 starts alone with 0.5, which leaves row 1 short by 0.5. Row 1 enters, the pair is found
// dependent and row 0 is dropped, so row 1 ends with 1.5 / 2 = 0.75.
TEST_F(MatrixSolverTest, TwoIdenticalRowsShareTheirTarget) {
    M(0, 0) = M(0, 1) = M(1, 0) = M(1, 1) = 2.0f;
    float targets[2] = {1.0f, 1.5f}, solution[2];
    int inactive[2], inactive_count = 0;
    EXPECT_EQ(SolveContactSystem(matrix_.data(), targets, solution, 2, inactive, &inactive_count, 0, nullptr, 0), 0);
    // One of them carries the larger target alone.
    EXPECT_FLOAT_EQ(solution[0] + solution[1], 0.75f);
    EXPECT_TRUE(solution[0] == 0.0f || solution[1] == 0.0f);
}

// Solved together, both rows get -2/3. Only the contact row is dropped for that; the joint row
// then keeps -1, and row 1 is above its target by 0.5.
TEST_F(MatrixSolverTest, AJointRowMayPull) {
    M(0, 0) = 1.0f;
    M(1, 1) = 1.0f;
    M(0, 1) = M(1, 0) = 0.5f;
    float targets[2] = {-1.0f, -1.0f}, solution[2];
    int inactive[2], inactive_count = 0;
    EXPECT_EQ(SolveContactSystem(matrix_.data(), targets, solution, 2, inactive, &inactive_count, 1, nullptr, 0), 0);
    EXPECT_FLOAT_EQ(solution[0], -1.0f);
    EXPECT_FLOAT_EQ(solution[1], 0.0f);
}

TEST_F(MatrixSolverTest, FactorsSolveTheJointMatrix) {
    SeedRandom(7);
    for (int n : {1, 3, 5, 12}) {
        std::vector<float> a(n * n), l(n * n), q(n * n);
        for (int i = 0; i < n; i++) {
            for (int j = 0; j <= i; j++) {
                a[i * n + j] = a[j * n + i] = RandomFloatSymmetric(1.0f) + (i == j ? 3.0f : 0.0f);
            }
        }
        // Factoring overwrites its input, so `a` is kept for the check of the product.
        l = a;
        EXPECT_EQ(n >= 10 ? FactorSparseJointMatrix(l.data(), q.data(), n) : FactorJointMatrix(l.data(), q.data(), n),
                  0);
        std::vector<float> b(n), x(n);
        for (float& v : b) {
            v = RandomFloatSymmetric(2.0f);
        }
        EXPECT_EQ(SolveFactoredSystem(l.data(), q.data(), b.data(), x.data(), n), 0);
        for (int i = 0; i < n; i++) {
            float sum = 0.0f;
            for (int j = 0; j < n; j++) {
                sum += a[i * n + j] * x[j];
            }
            EXPECT_NEAR(sum, b[i], 1e-4f);
        }
    }
}

// Row 1 is all zero, so the factorisation reports 1 and leaves a zero diagonal, on which the solve
// fails. The 9s in x show that the zeros are written.
TEST_F(MatrixSolverTest, ASingularJointMatrixGivesNoImpulses) {
    float a[9] = {1, 0, 2, 0, 0, 0, 2, 0, 5};
    float q[9];
    EXPECT_EQ(FactorJointMatrix(a, q, 3), 1);
    float b[3] = {1, 1, 1}, x[3] = {9, 9, 9};
    EXPECT_EQ(SolveFactoredSystem(a, q, b, x, 3), -1);
    for (float v : x) {
        EXPECT_EQ(v, 0.0f);
    }
}

}  // namespace
