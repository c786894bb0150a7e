/*
 * Checks how the object list and its boxes work with a physics world, which each test gets freshly
 * made and gives back at the end. Boxes come from the list's Create, which links them in and gives
 * them an id; UpdateAll and RenderAll then reach them through virtual calls. A probe box counts
 * those calls and keeps the matrix it was drawn with, so the tests can see what the list did.
 */
#include "physics/TalvexPhysics.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "scene/FluxScene.h"

namespace {

// Records what the list asks of it.
class TProbeBox : public TNewtonCustomBox {
public:
    TProbeBox(TNewtonObjects* owner, TVector3 size) : TNewtonCustomBox(owner, size) {}
    ~TProbeBox() override { ++Freed; }

    void Move() override { ++Moves; }
    void Draw(TFluxScene&, const TMatrix4& world) override
    {
        Drawn = world;
        ++Draws;
    }

    // Static because it has to outlive the boxes it counts; SetUp zeroes it so that counts don't
    // carry over between tests.
    static inline int Freed = 0;
    int Moves = 0;
    int Draws = 0;
    TMatrix4 Drawn{};
};

class PhysicsWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        CreatePhysicsWorld(Vector3(200, 200, 200));
        TProbeBox::Freed = 0;
    }
    void TearDown() override
    {
        // The boxes refer to bodies of the world, so they go while it still exists.
        Objects.FreeAll();
        DestroyPhysicsWorld();
    }

    // With the default mass of 0 SetMass isn't called, and the box hangs where it was put.
    TProbeBox* Box(TVector3 position, float mass = 0)
    {
        TProbeBox* box = Objects.Create<TProbeBox>(Vector3(2, 2, 2));
        box->SetPosition(position);
        if (mass > 0)
            box->SetMass(mass);
        return box;
    }

    std::vector<int32_t> Listed() const
    {
        std::vector<int32_t> ids;
        for (const TNewtonCustomObject* o = Objects.First; o; o = o->Next) {
            // Walking forward also checks each back link, so a removal that mends only one
            // direction fails here.
            if (o->Next) {
                EXPECT_EQ(o->Next->Prev, o);
            }
            ids.push_back(o->Id);
        }
        return ids;
    }

    TNewtonObjects Objects;
};

TEST_F(PhysicsWorldTest, FindByIdFindsExactlyTheLivingAfterInsertionsAndRemovals)
{
    std::vector<TProbeBox*> boxes;
    for (int i = 0; i < 6; ++i)
        boxes.push_back(Box(Vector3(0, 0, static_cast<float>(i) * 3)));
    EXPECT_EQ(Listed(), (std::vector<int32_t>{5, 4, 3, 2, 1, 0})) << "newest first";

    Objects.FreeById(5);   // the head
    Objects.FreeById(0);   // the tail
    Objects.FreeById(2);   // the middle
    Objects.FreeById(42);  // nobody
    // Kill leaves the freeing to UpdateAll; with ids 5, 0 and 2 already freed that makes four, and
    // the unknown id 42 adds none.
    boxes[3]->Kill();
    Objects.UpdateAll();
    EXPECT_EQ(TProbeBox::Freed, 4);
    EXPECT_EQ(Listed(), (std::vector<int32_t>{4, 1}));

    TProbeBox* late = Box(Vector3(9, 0, 0));
    EXPECT_EQ(late->Id, 6);
    // The range takes in negative ids, the freed ones and 7, one past the newest.
    for (int32_t id = -2; id <= 7; ++id) {
        const TNewtonCustomObject* found = Objects.FindById(id);
        if (id == 1 || id == 4 || id == 6) {
            ASSERT_NE(found, nullptr) << id;
            EXPECT_EQ(found->Id, id);
        } else {
            EXPECT_EQ(found, nullptr) << id;
        }
    }
    EXPECT_EQ(Objects.IndexCount, 3);
    EXPECT_EQ(Objects.IdIndex.size() % 64, 0u);
}

TEST_F(PhysicsWorldTest, IdsSkipTheLivingAndNeverTakeMinusOne)
{
    Box(ZeroVector3);  // 0
    Box(ZeroVector3);  // 1
    Objects.NextId = 0;
    EXPECT_EQ(Box(ZeroVector3)->Id, 2) << "ids still in use are skipped";

    // -1 is passed over, and the counter wraps from the largest to the smallest int32_t.
    Objects.NextId = -1;
    EXPECT_EQ(Objects.GenerateId(), 0);
    Objects.NextId = INT32_MAX;
    EXPECT_EQ(Objects.GenerateId(), INT32_MAX);
    EXPECT_EQ(Objects.GenerateId(), INT32_MIN);
}

TEST_F(PhysicsWorldTest, UpdateAllMovesTheLivingAndFreesTheDeadBeforeTheNextFrame)
{
    TProbeBox* a = Box(ZeroVector3);
    TProbeBox* b = Box(Vector3(5, 0, 0));
    b->Kill();
    Objects.UpdateAll();
    EXPECT_EQ(a->Moves, 1);
    EXPECT_EQ(TProbeBox::Freed, 1) << "killed during the tick, freed at its end";
    TFluxScene scene;
    Objects.RenderAll(scene);
    EXPECT_EQ(a->Draws, 1);
    EXPECT_EQ(Listed(), (std::vector<int32_t>{a->Id}));

    Objects.FreeAll();
    EXPECT_EQ(Objects.First, nullptr);
    EXPECT_EQ(TProbeBox::Freed, 2);
}

TEST_F(PhysicsWorldTest, MassGivesGravityAndTheSolidBoxInertia)
{
    TProbeBox* still = Box(Vector3(-10, 20, 0));
    TProbeBox* light = Box(Vector3(0, 50, 0), 1);
    TProbeBox* heavy = Box(Vector3(10, 50, 0), 60);
    for (int i = 0; i < 60; ++i)
        StepPhysics(1000.0f / 60);
    // One second of ticks of 1/60 s; the drawn pose is one tick behind.
    const double h = 1.0 / 60;
    // Speed is updated before position, so n ticks drop a box by g h² n(n + 1) / 2. With n = 59
    // that is about 4.82, leaving it near 45.18.
    const float expected = static_cast<float>(50 - 9.8 * h * h * 59 * 60 / 2);
    EXPECT_NEAR(light->GetMatrix().M[13], expected, 2e-3f);
    EXPECT_NEAR(heavy->GetMatrix().M[13], expected, 2e-3f) << "gravity does not depend on mass";
    EXPECT_EQ(still->GetMatrix().M[13], 20.0f) << "no mass, no gravity";

    TNewtonCustomBox* plank = Objects.Create<TNewtonCustomBox>(Vector3(1, 2, 3));
    const TVector3 inertia = plank->GetInertia(12);
    EXPECT_FLOAT_EQ(inertia.x, 13);  // 12 (4 + 9) / 12
    EXPECT_FLOAT_EQ(inertia.y, 10);  // 12 (1 + 9) / 12
    EXPECT_FLOAT_EQ(inertia.z, 5);   // 12 (1 + 4) / 12
}

TEST_F(PhysicsWorldTest, RenderScalesBySizeInTheBoxFrameBeforePlacingIt)
{
    TProbeBox* box = Objects.Create<TProbeBox>(Vector3(2, 4, 6));
    const TMatrix4 pose = MatMultiply(MatRotateZ(0.5f), MatTranslate(Vector3(1, 2, 3)));
    NewtonBodySetMatrix(box->Body, pose.M);
    // Replaces only the translation (1, 2, 3), held in elements 12 to 14.
    box->SetPosition(Vector3(7, 8, 9));
    const TMatrix4 placed = box->GetMatrix();
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(placed.M[i], pose.M[i], 1e-6f) << "the position keeps the rotation";
    EXPECT_EQ(placed.M[12], 7);
    EXPECT_EQ(placed.M[13], 8);
    EXPECT_EQ(placed.M[14], 9);

    TFluxScene scene;
    box->Render(scene);
    // Scaling first multiplies whole rows of the pose and leaves row 3 alone. Scaling after
    // placing would also stretch the position, from (7, 8, 9) to (14, 32, 54).
    const float scale[3] = {2, 4, 6};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(box->Drawn(r, c), scale[r] * placed(r, c), 1e-6f) << r << "," << c;
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(box->Drawn(3, c), placed(3, c));
}

}  // namespace
