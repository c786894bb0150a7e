#include "physics/PhysObjects.h"

#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

namespace {

class DemoBoxTest : public TPhysicsFixture {
protected:
    // Half the widest x extent of what the box put into the scene, or -1 when it drew nothing.
    float DrawnHalfWidth()
    {
        PhysicsScene->Clear();
        NewtonObjects->RenderAll(*PhysicsScene);
        if (PhysicsScene->VertexCount == 0)
            return -1;
        float x = 0;
        for (int32_t i = 0; i < PhysicsScene->VertexCount; ++i)
            x = std::max(x, std::abs(PhysicsScene->WorldVertices.Items(i)->x));
        return x;
    }
};

// A box made after its death time grows and shrinks at once, 16 levels a tick, and is freed at
// the end of the 16th tick's update, before anything could draw it again.
TEST_F(DemoBoxTest, BoxPastItsDeathTimeGrowsAndShrinksAtOnceAndIsFreedAfter16Ticks)
{
    Stage.SetMusicPosition(4.96f);
    TDemoBox* box = NewtonObjects->Create<TDemoBox>(Vector3(2, 2, 2));
    box->DeathTime = 4.95f;
    const int32_t id = box->Id;
    EXPECT_EQ(DrawnHalfWidth(), 0) << "not grown yet: drawn at scale 0";
    for (int tick = 1; tick <= 15; ++tick) {
        NewtonObjects->UpdateAll();
        ASSERT_EQ(NewtonObjects->FindById(id), box) << tick;
        EXPECT_EQ(box->GrowLevel, 16 * tick);
        EXPECT_EQ(box->ShrinkLevel, 16 * tick);
        const double s = (1 - 16 * tick / 255.0) * (16 * tick / 255.0);
        EXPECT_NEAR(DrawnHalfWidth(), s, 1e-5) << tick;
    }
    NewtonObjects->UpdateAll();
    EXPECT_EQ(NewtonObjects->FindById(id), nullptr);
    EXPECT_EQ(ObjectCount(), 1) << "only the floor is left";
    EXPECT_EQ(DrawnHalfWidth(), -1) << "the floor is never drawn";
}

TEST_F(DemoBoxTest, BoxGrowsInThenLivesUntilTheMusicReachesItsDeathTime)
{
    Stage.SetMusicPosition(3.5f);
    TDemoBox* box = NewtonObjects->Create<TDemoBox>(Vector3(2, 2, 2));
    box->DeathTime = 3.95f;
    box->Color = 0x00FF0000;
    for (int tick = 0; tick < 40; ++tick)
        NewtonObjects->UpdateAll();
    EXPECT_EQ(box->GrowLevel, 255);
    EXPECT_EQ(box->ShrinkLevel, 0);
    EXPECT_NEAR(DrawnHalfWidth(), 1, 1e-5) << "a 2-unit box at full size";

    Stage.SetMusicPosition(3.95f);
    NewtonObjects->UpdateAll();
    EXPECT_EQ(box->ShrinkLevel, 16);
    // Without a death time a box is full-sized from its first tick and never goes.
    TDemoBox* forever = NewtonObjects->Create<TDemoBox>(Vector3(2, 2, 2));
    forever->SetPosition(Vector3(0, 50, 0));
    Stage.SetMusicPosition(100);
    for (int tick = 0; tick < 20; ++tick)
        NewtonObjects->UpdateAll();
    EXPECT_EQ(forever->GrowLevel, 255);
    EXPECT_EQ(forever->ShrinkLevel, 0);
    EXPECT_EQ(ObjectCount(), 2) << "the floor and the box without a death time";
}

TEST_F(DemoBoxTest, BoxesAreDrawnWhereTheirBodiesAre)
{
    TDemoBox* box = NewtonObjects->Create<TDemoBox>(Vector3(2, 2, 2));
    box->SetPosition(Vector3(0, 0.5f, 0));
    NewtonObjects->UpdateAll();
    TFluxLight light;
    light.Position = Vector4(20, 20, -20);
    light.Range = 4000;
    light.Diffuse = 0x00FFFFFF;
    PhysicsScene->Lights.Add(light);
    PhysicsCamera->LookAt(Vector4(5, 10, -15), Vector4(0, 0, 0), Vector4(0, 1, 0));
    RenderPhysics();
    int lit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            lit += PhysicsSurface->GetPixel(x, y) != 0;
    EXPECT_GT(lit, 50) << "a white box in the middle of the picture";
    EXPECT_NE(PhysicsSurface->GetPixel(80, 50), 0u);
    EXPECT_EQ(PhysicsSurface->GetPixel(2, 2), 0u);
}

}  // namespace
