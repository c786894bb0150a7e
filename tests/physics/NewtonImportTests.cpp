#include "physics/NewtonImport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using Matrix = std::array<float, 16>;

int CallbackCalls = 0;

// Gravity for a unit mass, as the show's own callback adds it.
void UnitGravity(PNewtonBody body)
{
    ++CallbackCalls;
    const float force[3] = {0, -9.8f, 0};
    NewtonBodyAddForce(body, force);
}

Matrix Translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// Row-vector rotation about z: row 0 is where the body's own x axis points.
Matrix RotationZ(float angle, float x, float y, float z)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

class NewtonImportTest : public testing::Test {
protected:
    void SetUp() override { NewWorld(); }
    void TearDown() override { NewtonDestroy(World); }

    void NewWorld()
    {
        NewtonDestroy(World);
        CallbackCalls = 0;
        World = NewtonCreate();
        const float lo[3] = {-100, -100, -100}, hi[3] = {100, 100, 100};
        NewtonSetWorldSize(World, lo, hi);
        NewtonSetPlatformArchitecture(World, 2);
    }

    PNewtonBody Box(float dx, float dy, float dz, const Matrix& pose, float mass = 0)
    {
        PNewtonCollision shape = NewtonCreateBox(World, dx, dy, dz);
        PNewtonBody body = NewtonCreateBody(World, shape);
        NewtonReleaseCollision(World, shape);
        NewtonBodySetForceAndTorqueCallback(body, UnitGravity);
        NewtonBodySetMatrix(body, pose.data());
        if (mass > 0)
            NewtonBodySetMassMatrix(body, mass, mass * (dy * dy + dz * dz) / 12,
                                    mass * (dx * dx + dz * dz) / 12, mass * (dx * dx + dy * dy) / 12);
        return body;
    }

    // The show's floor: its top face at y = -0.5.
    PNewtonBody Floor() { return Box(400, 1, 400, Translation(0, -1, 0)); }

    static Matrix Pose(PNewtonBody body)
    {
        Matrix m;
        NewtonBodyGetMatrix(body, m.data());
        return m;
    }

    void Run(float seconds, float frame)
    {
        for (float t = 0; t < seconds - 1e-6f; t += frame)
            NewtonUpdate(World, frame);
    }

    PNewtonWorld World = nullptr;
};

TEST_F(NewtonImportTest, NewBodyIsStaticAtIdentityUntilItGetsAMass)
{
    PNewtonCollision shape = NewtonCreateBox(World, 2, 2, 2);
    PNewtonBody body = NewtonCreateBody(World, shape);
    NewtonReleaseCollision(World, shape);
    NewtonBodySetForceAndTorqueCallback(body, UnitGravity);
    EXPECT_EQ(Pose(body), Translation(0, 0, 0));

    Run(0.5f, 1.0f / 60);
    EXPECT_EQ(Pose(body), Translation(0, 0, 0));
    EXPECT_EQ(CallbackCalls, 0) << "a static body gets no force callback";

    // Made dynamic after it was created static, it falls.
    NewtonBodySetMassMatrix(body, 1, 1, 1, 1);
    Run(0.5f, 1.0f / 60);
    EXPECT_LT(Pose(body)[13], -1.0f);
    EXPECT_GT(CallbackCalls, 25);
}

// Gravity added by the callback every internal tick gives the same fall whatever the frame
// pattern; forces left over from earlier ticks of the same update would pile up.
TEST_F(NewtonImportTest, FreeFallIsTheSameForEveryFramePattern)
{
    // Semi-implicit steps of h: after N ticks the drawn pose, one tick behind, is at
    // y0 - 9.8 h^2 (N - 1) N / 2; one second is 60 ticks.
    const double h = 1.0 / 60;
    const float expected = static_cast<float>(50 - 9.8 * h * h * 59 * 60 / 2);
    for (float frame : {1.0f / 60, 1.0f / 30, 0.1f, 1.0f / 7, 1.0f / 6}) {
        SCOPED_TRACE(frame);
        NewWorld();
        PNewtonBody body = Box(2, 2, 2, Translation(3, 50, -4), 1);
        Run(1.0f, frame);
        const Matrix m = Pose(body);
        EXPECT_NEAR(m[13], expected, 2e-3f);
        EXPECT_FLOAT_EQ(m[12], 3);
        EXPECT_FLOAT_EQ(m[14], -4);
        EXPECT_NEAR(CallbackCalls, 60, 1) << "one callback per internal tick";
    }
}

TEST_F(NewtonImportTest, LongStallRunsAtMostTenTicks)
{
    PNewtonBody body = Box(2, 2, 2, Translation(0, 50, 0), 1);
    NewtonUpdate(World, 1.5f);
    EXPECT_EQ(CallbackCalls, NewtonMaxTicksPerUpdate);
    EXPECT_LT(Pose(body)[13], 50.0f);
}

TEST_F(NewtonImportTest, NoTimeChangesNothing)
{
    Floor();
    PNewtonBody falling = Box(2, 2, 2, RotationZ(0.3f, 0, 10, 0), 1);
    const float spin[3] = {1, 2, 3};
    NewtonBodySetOmega(falling, spin);
    // Leave part of a tick pending, so that a re-interpolation would show.
    Run(0.3f, 0.01f);
    const Matrix before = Pose(falling);
    CallbackCalls = 0;
    for (float dt : {0.0f, -0.0f, -0.016f, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(dt);
        NewtonUpdate(World, dt);
        EXPECT_EQ(Pose(falling), before);
    }
    EXPECT_EQ(CallbackCalls, 0);
}

TEST_F(NewtonImportTest, MatrixLayoutIsRowMajorWithTranslationInRowThree)
{
    const Matrix pose = RotationZ(0.7f, 1, 2, 3);
    PNewtonBody body = Box(2, 2, 2, pose);
    const Matrix back = Pose(body);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(back[i], pose[i], 1e-6f) << i;

    // A positive spin about z turns the body's x axis towards +y: row 0 gains a +y part.
    PNewtonBody spinning = Box(2, 2, 2, Translation(0, 20, 0), 1);
    const float omega[3] = {0, 0, 1};
    NewtonBodySetOmega(spinning, omega);
    Run(0.5f, 1.0f / 60);
    const Matrix m = Pose(spinning);
    EXPECT_GT(m[1], 0.3f);
    EXPECT_LT(m[4], -0.3f);
    EXPECT_LT(m[13], 20.0f) << "falls along y, in element 13";
}

TEST_F(NewtonImportTest, RotatedBoxRestsOnItsTurnedExtent)
{
    Floor();
    // 4 units along its own x, turned upright: its centre comes to rest 2 above the floor's top.
    PNewtonBody post = Box(4, 1, 1, RotationZ(std::numbers::pi_v<float> / 2, 0, 3, 0), 1);
    PNewtonBody cube = Box(2, 2, 2, Translation(10, 3, 0), 1);
    Run(4.0f, 1.0f / 60);
    EXPECT_NEAR(Pose(post)[13], 1.5f, 0.02f);
    EXPECT_NEAR(Pose(cube)[13], 0.5f, 0.02f);
}

TEST_F(NewtonImportTest, DestroyedBodyWakesWhatRestedOnIt)
{
    Floor();
    PNewtonBody shelf = Box(4, 1, 4, Translation(0, 5, 0));
    PNewtonBody onShelf = Box(2, 2, 2, Translation(0, 6.5f, 0), 1);
    Run(5.0f, 1.0f / 60);  // long enough for the box to fall asleep
    ASSERT_NEAR(Pose(onShelf)[13], 6.5f, 0.02f);
    CallbackCalls = 0;
    Run(0.25f, 1.0f / 60);
    ASSERT_EQ(CallbackCalls, 0) << "the box should be asleep by now";

    NewtonDestroyBody(World, shelf);
    Run(2.0f, 1.0f / 60);
    EXPECT_NEAR(Pose(onShelf)[13], 0.5f, 0.02f);
}

TEST_F(NewtonImportTest, UserDataAndSharedShapesOutliveTheirFirstUser)
{
    PNewtonCollision shape = NewtonCreateBox(World, 2, 2, 2);
    PNewtonBody a = NewtonCreateBody(World, shape);
    PNewtonBody b = NewtonCreateBody(World, shape);
    NewtonReleaseCollision(World, shape);
    int tag = 0;
    NewtonBodySetUserData(b, &tag);
    EXPECT_EQ(NewtonBodyGetUserData(b), &tag);
    EXPECT_EQ(NewtonBodyGetUserData(a), nullptr);
    NewtonDestroyBody(World, a);
    // b still collides with its shape: dropped onto a floor it stops there.
    Floor();
    const Matrix high = Translation(0, 3, 0);
    NewtonBodySetMatrix(b, high.data());
    NewtonBodySetForceAndTorqueCallback(b, UnitGravity);
    NewtonBodySetMassMatrix(b, 1, 1, 1, 1);
    Run(3.0f, 1.0f / 60);
    EXPECT_NEAR(Pose(b)[13], 0.5f, 0.02f);
    // Whatever is left (bodies, and a shape the caller still holds) goes with the world.
    NewtonCreateBox(World, 1, 1, 1);
}

}  // namespace
