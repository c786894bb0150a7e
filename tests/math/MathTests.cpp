// Vectors, matrices and the vector transform: directions, orders and the two transform paths.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "math/FluxMatrix.h"
#include "math/TransformLanes.h"

namespace {

constexpr float HalfPi = std::numbers::pi_v<float> / 2;

// The tolerance is absolute, so this suits values near 1. A caller that leaves out w also checks
// that it came out as 1.
void ExpectNear(const TVector4& v, float x, float y, float z, float w = 1)
{
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
    EXPECT_NEAR(v.w, w, 1e-6f);
}

// Compares bytes, so 0 and -0 count as different and a NaN equals one with the same bits, which a
// float comparison would judge the other way round.
bool SameBits(const TVector4& a, const TVector4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Matrices, RotationsTurnEachAxisTowardsTheNext)
{
    struct Case {
        const char* name;
        TMatrix4 m;
        TVector4 from, to;
    } cases[] = {
        {"Z carries x to y", MatRotateZ(HalfPi), Vector4(1, 0, 0), Vector4(0, 1, 0)},
        {"X carries y to z", MatRotateX(HalfPi), Vector4(0, 1, 0), Vector4(0, 0, 1)},
        {"Y carries z to x", MatRotateY(HalfPi), Vector4(0, 0, 1), Vector4(1, 0, 0)},
        {"Y carries x to -z", MatRotateY(HalfPi), Vector4(1, 0, 0), Vector4(0, 0, -1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(Vector4Transform(c.from, c.m), c.to.x, c.to.y, c.to.z);
    }
}

TEST(Matrices, MultiplyAppliesTheLeftMatrixFirst)
{
    // Translate, then rotate: the translated point turns about the origin.
    const TMatrix4 m = MatMultiply(MatTranslate({1, 0, 0}), MatRotateZ(HalfPi));
    // The origin moves to (1, 0, 0) and then turns to (0, 1, 0). In the other order below, the
    // rotation leaves the origin where it is and the point ends at (1, 0, 0).
    ExpectNear(Vector4Transform(Vector4(0, 0, 0), m), 0, 1, 0);
    const TMatrix4 n = MatMultiply(MatRotateZ(HalfPi), MatTranslate({1, 0, 0}));
    ExpectNear(Vector4Transform(Vector4(0, 0, 0), n), 1, 0, 0);
}

TEST(Matrices, LookAtAlongZIsATranslation)
{
    // The eye looks along +z with y up, so the view's axes are the world's and only the shift of
    // 10 remains, held in row 3.
    const TMatrix4 m = MatLookAt({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    TMatrix4 expected = IdentityMatrix;
    expected(3, 2) = 10;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m.M[i], expected.M[i]) << "element " << i;
}

TEST(Matrices, LookAtPutsTheTargetAheadAndEyePositionFindsTheEye)
{
    const TVector3 eye{3, 4, -5}, at{-1, 0.5f, 2};
    const TMatrix4 view = MatLookAt(eye, at, {0, 1, 0});
    // The target must land on the view's z axis, as far out as it is from the eye: the difference
    // (-4, -3.5, 7) has length sqrt(77.25), about 8.79.
    const TVector4 target = Vector4Transform(Vector4From3(at), view);
    EXPECT_NEAR(target.x, 0, 1e-5f);
    EXPECT_NEAR(target.y, 0, 1e-5f);
    EXPECT_NEAR(target.z, Vector3Length(Vector3Sub(at, eye)), 1e-5f);
    // Left-handed: something to the camera's right (up x forward) lands at positive x.
    const TVector3 forward = Vector3Normalize(Vector3Sub(at, eye));
    const TVector3 right = Vector3Normalize(Vector3Cross({0, 1, 0}, forward));
    // Taking away right scaled by -1 adds it, which gives a point one unit to the right of the
    // target. Its x should be about 1, so 0.5 tests the side, not the exact value.
    EXPECT_GT(Vector4Transform(Vector4From3(Vector3Sub(at, Vector3Scale(right, -1))), view).x, 0.5f);

    const TVector3 found = MatEyePosition(view);
    EXPECT_NEAR(found.x, eye.x, 1e-5f);
    EXPECT_NEAR(found.y, eye.y, 1e-5f);
    EXPECT_NEAR(found.z, eye.z, 1e-5f);
}

TEST(FluxMatrix, OperationsPostMultiply)
{
    TFluxMatrix m;
    m.RotateZ(std::numbers::pi / 2);
    m.Scale(2, 1, 1);
    // Rotated first (x to y), then scaled along x, which the rotated vector no longer has.
    ExpectNear(Vector4Transform(Vector4(1, 0, 0), *m.Matrix), 0, 1, 0);
    m.LoadIdentity();
    m.Scale(2, 1, 1);
    // The scale now comes first: (1, 0, 0) becomes (2, 0, 0) and the turn carries it to (0, 2, 0).
    m.RotateZ(std::numbers::pi / 2);
    ExpectNear(Vector4Transform(Vector4(1, 0, 0), *m.Matrix), 0, 2, 0);
}

TEST(FluxMatrix, MatrixIsAlignedAndLoadRotationKeepsOnlyTheRotation)
{
    TFluxMatrix m;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.Matrix) % 16, 0u);
    TMatrix4 source = MatMultiply(MatRotateY(0.7f), MatTranslate({5, 6, 7}));
    // The source gets a value in the fourth column besides its translation in row 3, so the test
    // sees both being dropped.
    source(0, 3) = 0.25f;
    m.LoadRotation(source);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const float expected = r < 3 && c < 3 ? source(r, c) : r == 3 && c == 3 ? 1.0f : 0.0f;
            EXPECT_EQ((*m.Matrix)(r, c), expected) << r << "," << c;
        }
}

TEST(Vectors, ZeroLengthNormalisesToZero)
{
    const TVector3 v3 = Vector3Normalize({0, 0, 0});
    EXPECT_EQ(v3.x, 0);
    EXPECT_EQ(v3.y, 0);
    EXPECT_EQ(v3.z, 0);
    ExpectNear(Vector4Normalize(ZeroVector4), 0, 0, 0, 1);
    // The length is 5, from 3 and -4 alone. Counting w = 1 would make it sqrt(26) and shrink the
    // result.
    ExpectNear(Vector4Normalize(Vector4(3, 0, -4)), 0.6f, 0, -0.8f, 1);
    EXPECT_EQ(Vector4Length({3, 4, 0, 123}), 5);  // w plays no part
}

TEST(Vectors, CrossFollowsTheRightHandRuleOnComponents)
{
    const TVector4 c = Vector4Cross(Vector4(1, 0, 0), Vector4(0, 1, 0));
    ExpectNear(c, 0, 0, 1);
    EXPECT_EQ(Vector4Dot(Vector4(1, 2, 3), {4, 5, 6, 100}), 32);
}

// The transform counts in pairs: three vectors make (3 + 1) / 2 = 2 pairs, so four slots are read
// and written. Both lists need memory for the fourth, which growth in steps of 512 gives. The 99s
// put a known value in the spare source slot, and the -1s show whether its result was written.
TEST(TransformVectors4, OddCountWritesOneSlotMoreAndMatchesVector4Transform)
{
    TVectors4 list;
    list.Add(Vector4(1, 2, 3));
    list.Add(Vector4(-4, 5, 0.5f));
    list.Add(Vector4(7, -8, 9));
    *list.Items(3) = {99, 99, 99, 99};
    const TMatrix4 m = MatMultiply(MatRotateX(0.3f), MatTranslate({1, -2, 3}));
    TVectors4 out;
    out.Grow(list.Count);
    *out.Items(3) = {-1, -1, -1, -1};
    TransformVectors4(list.Items(0), out.Items(0), (list.Count + 1) / 2, m);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameBits(*out.Items(i), Vector4Transform(*list.Items(i), m))) << "vector " << i;
    EXPECT_NE(out.Items(3)->x, -1) << "the slot after an odd count is written too";
}

// The wide form only where the processor has AVX2.
TEST(TransformVectors4, EveryPathGivesTheSameBitsForWOne)
{
#if defined(TARVO_X86)
    ASSERT_TRUE(CpuFeatures().SSE) << "every x86-64 processor has SSE";
#endif
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1000, 1000);
    constexpr int count = 4096;
    TVectors4 source, scalar, vector, wide;
    // Vector4 with three arguments sets w to 1, the case for which the paths are held to equal
    // bits.
    for (int i = 0; i < count; ++i)
        source.Add(Vector4(value(random), value(random), value(random)));
    scalar.Grow(count);
    vector.Grow(count);
    wide.Grow(count);
    TFluxMatrix m;
    for (int trial = 0; trial < 8; ++trial) {
        // Without this each trial would pile its operations on those of the last.
        m.LoadIdentity();
        m.RotateX(value(random));
        m.RotateY(value(random));
        m.Scale(value(random) / 100, value(random) / 100, value(random) / 100);
        m.Multiply(MatTranslate({value(random), value(random), value(random)}));
        TransformVectors4With<false>(source.Items(0), scalar.Items(0), count / 2, *m.Matrix);
        TransformVectors4With<true>(source.Items(0), vector.Items(0), count / 2, *m.Matrix);
        // Differences are counted so that a broken path gives one failure a trial, not thousands.
        int differing = 0;
        for (int i = 0; i < count; ++i)
            differing += !SameBits(*scalar.Items(i), *vector.Items(i));
        EXPECT_EQ(differing, 0) << "trial " << trial;
        if (CpuFeatures().AVX2) {
            TransformVectors4Wide(source.Items(0), wide.Items(0), count / 2, *m.Matrix);
            int wideDiffering = 0;
            for (int i = 0; i < count; ++i)
                wideDiffering += !SameBits(*scalar.Items(i), *wide.Items(i));
            EXPECT_EQ(wideDiffering, 0) << "wide, trial " << trial;
        }
    }
    // In place (the scene transforms its face points that way) gives what out of place gave.
    TVectors4 copy;
    // The copy must be taken before the next transform overwrites source. vector and m still hold
    // the last trial's result and matrix, so they serve as the reference for both in-place runs.
    copy.Grow(count);
    std::copy_n(source.Items(0), count, copy.Items(0));
    TransformVectors4With<true>(source.Items(0), source.Items(0), count / 2, *m.Matrix);
    int differing = 0;
    for (int i = 0; i < count; ++i)
        differing += !SameBits(*source.Items(i), *vector.Items(i));
    EXPECT_EQ(differing, 0);
    if (CpuFeatures().AVX2) {
        TransformVectors4Wide(copy.Items(0), copy.Items(0), count / 2, *m.Matrix);
        int wideDiffering = 0;
        for (int i = 0; i < count; ++i)
            wideDiffering += !SameBits(*copy.Items(i), *vector.Items(i));
        EXPECT_EQ(wideDiffering, 0) << "wide, in place";
    }
}

}  // namespace
