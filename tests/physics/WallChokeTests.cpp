#include "physics/walls/OneWallChoke.h"
#include "physics/walls/ThreeWallChoke.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PhysicsFixture.h"

namespace {

class WallChokeTest : public TPhysicsFixture {
protected:
    void SetUp() override
    {
        TPhysicsFixture::SetUp();
        Root = std::make_unique<TScriptObject>(nullptr);
    }
    void TearDown() override
    {
        Root.reset();
        TPhysicsFixture::TearDown();
    }

    // The boxes of the parts, oldest first (the floor is the oldest object).
    std::vector<TDemoBox*> Boxes() const
    {
        std::vector<TDemoBox*> boxes;
        for (TNewtonCustomObject* o = NewtonObjects->First; o; o = o->Next)
            if (o->Color != 0)
                boxes.insert(boxes.begin(), static_cast<TDemoBox*>(o));
        return boxes;
    }

    std::unique_ptr<TScriptObject> Root;
};

TEST_F(WallChokeTest, WallsBuildTheirBoxesOnTheFirstActiveFrameOnly)
{
    struct Case {
        TDemoScript* Part;
        float Position;
        size_t Count;
        float DeathTime;
    };
    TDemoScript* one = NewScript<TOneWallChoke>(Root.get());
    TDemoScript* three = NewScript<TThreeWallChoke>(Root.get());
    for (const Case& c : {Case{one, 3.0f, 42, 3.95f}, Case{three, 4.0f, 175, 4.95f}}) {
        SCOPED_TRACE(c.Count);
        NewtonObjects->FreeAll();
        Stage.SetMusicPosition(c.Position - 0.01f);
        c.Part->Render();
        EXPECT_TRUE(Boxes().empty()) << "nothing before the part starts";
        Stage.SetMusicPosition(c.Position);
        c.Part->Render();
        c.Part->Render();
        const std::vector<TDemoBox*> boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.Count);
        for (const TDemoBox* box : boxes) {
            EXPECT_EQ(box->DeathTime, c.DeathTime);
            EXPECT_EQ(box->Mass, 10);
            EXPECT_EQ(box->Size.x, 2);
        }
        // After the part's interval it resets and would build again on the next pass.
        Stage.SetMusicPosition(c.Position + 1);
        c.Part->Update();
        Stage.SetMusicPosition(c.Position);
        c.Part->Render();
        EXPECT_EQ(Boxes().size(), 2 * c.Count);
    }
}

TEST_F(WallChokeTest, WallAndStackStandWhereTheyAreMeantTo)
{
    TOneWallChoke* one = NewScript<TOneWallChoke>(Root.get());
    Stage.SetMusicPosition(3.0f);
    one->BuildBoxes();
    std::vector<TDemoBox*> wall = Boxes();
    ASSERT_EQ(wall.size(), 42u);
    // Row i, column j: ((j - 2.5) * 2, i * 3.5 + 5, 0), coloured by row.
    const TMatrix4 last = wall[41]->GetMatrix();
    EXPECT_EQ(last.M[12], 5);
    EXPECT_EQ(last.M[13], 26);
    EXPECT_EQ(wall[0]->GetMatrix().M[12], -5);
    EXPECT_EQ(wall[0]->Color, OneWallColors[0]);
    EXPECT_EQ(wall[6]->Color, OneWallColors[1]);
    EXPECT_EQ(wall[41]->Color, OneWallColors[0]);

    NewtonObjects->FreeAll();
    TThreeWallChoke* three = NewScript<TThreeWallChoke>(Root.get());
    three->BuildBoxes();
    const std::vector<TDemoBox*> stack = Boxes();
    ASSERT_EQ(stack.size(), 175u);
    // Layer 24, box 6: (6, 24 * 7 + 5 + 18, 8.5).
    const TMatrix4 top = stack[174]->GetMatrix();
    EXPECT_EQ(top.M[12], 6);
    EXPECT_EQ(top.M[13], 191);
    EXPECT_EQ(top.M[14], 8.5f);
    for (const TDemoBox* box : stack)
        EXPECT_NE(std::find(std::begin(ThreeWallColors), std::end(ThreeWallColors), box->Color),
                  std::end(ThreeWallColors));
}

// Nothing is fired at 0.2 orders exactly; the first tick past it fires both heavy boxes once
// and, on every fourth tick from then on, drops one more.
TEST_F(WallChokeTest, HeavyBoxesFireOnceAfterTwoTenthsAndBoxesRainEveryFourthTick)
{
    TOneWallChoke* one = NewScript<TOneWallChoke>(Root.get());
    struct Step {
        float Elapsed;
        int32_t Ticks;
        size_t NewBoxes;
    };
    for (const Step& step : {Step{0.1f, 0, 0}, Step{0.2f, 4, 0}, Step{0.21f, 5, 2}, Step{0.22f, 6, 0},
                             Step{0.23f, 8, 1}, Step{0.9f, 12, 1}, Step{0.9f, 13, 0}}) {
        SCOPED_TRACE(step.Ticks);
        const size_t before = Boxes().size();
        one->Elapsed = step.Elapsed;
        one->Ticks = step.Ticks;
        one->Process();
        EXPECT_EQ(Boxes().size() - before, step.NewBoxes);
    }
    const std::vector<TDemoBox*> boxes = Boxes();
    EXPECT_EQ(boxes[0]->Mass, 60);
    EXPECT_EQ(boxes[0]->Color, 0xFF0000FFu);
    EXPECT_EQ(boxes[0]->GetMatrix().M[14], -15);
    EXPECT_EQ(boxes[2]->Mass, 20);
    EXPECT_EQ(boxes[2]->GetMatrix().M[13], 25);
    EXPECT_EQ(boxes[2]->DeathTime, 3.95f);

    // A drop on a tick that is a multiple of four also comes with the first firing.
    one->Reset();
    NewtonObjects->FreeAll();
    one->Elapsed = 0.25f;
    one->Ticks = 16;
    one->Process();
    EXPECT_EQ(Boxes().size(), 3u);
}

TEST_F(WallChokeTest, PartsLightTheSceneAndPlaceTheCameraEveryFrame)
{
    TOneWallChoke* one = NewScript<TOneWallChoke>(Root.get());
    TThreeWallChoke* three = NewScript<TThreeWallChoke>(Root.get());
    for (int pass = 0; pass < 2; ++pass) {
        one->PrepareScene();
        ASSERT_EQ(PhysicsScene->Lights.Count(), 1);
        EXPECT_EQ(PhysicsScene->Lights.Items(0).Specular, 0x00FFE000u);
        EXPECT_EQ(PhysicsScene->Lights.Items(0).Diffuse, 0x00FFFFFFu);
        EXPECT_EQ(PhysicsScene->Lights.Items(0).Position.x, 20);
        EXPECT_EQ(PhysicsScene->Lights.Items(0).Range, 4000);
    }
    // At tick 0 the first wall's camera is not turned: the eye is where it was put.
    const TVector3 eye = MatEyePosition(*PhysicsCamera->Matrix);
    EXPECT_NEAR(eye.x, 5, 1e-4);
    EXPECT_NEAR(eye.y, 10, 1e-4);
    EXPECT_NEAR(eye.z, -15, 1e-4);

    three->PrepareScene();
    ASSERT_EQ(PhysicsScene->Lights.Count(), 1);
    EXPECT_EQ(PhysicsScene->Lights.Items(0).Specular, 0x00FFFFFFu);
    // The stack's camera is turned about the vertical axis: same height and distance.
    const TVector3 turned = MatEyePosition(*PhysicsCamera->Matrix);
    EXPECT_NEAR(turned.y, 10, 1e-4);
    EXPECT_NEAR(turned.x * turned.x + turned.z * turned.z, 250, 1e-2);
    EXPECT_GT(std::abs(turned.x - 5), 1);
}

// The tall stack, 175 boxes from up to 191 units high, falls onto the floor and comes to
// rest on it: nothing sinks through, nothing is flung away, and it falls asleep.
TEST_F(WallChokeTest, TallStackFallsAndComesToRestOnTheFloor)
{
    TThreeWallChoke* three = NewScript<TThreeWallChoke>(Root.get());
    three->BuildBoxes();
    const std::vector<TDemoBox*> boxes = Boxes();
    float lowest = 1e9f;
    for (int t = 0; t < 900; ++t) {
        StepPhysics(1000.0f / 60);
        for (const TDemoBox* box : boxes)
            lowest = std::min(lowest, box->GetMatrix().M[13]);
    }
    // Boxes hammered by others falling from high up dip into the floor for a moment.
    EXPECT_GT(lowest, 0.0f) << "a box sank through the floor";
    int near = 0;
    for (const TDemoBox* box : boxes) {
        const TMatrix4 m = box->GetMatrix();
        EXPECT_GT(m.M[13], 0.45f) << "resting inside the floor";
        EXPECT_LT(m.M[13], 30.0f);
        const float distance = std::hypot(m.M[12], m.M[14]);
        EXPECT_LT(distance, 80.0f) << "flung away";
        near += distance < 20;
    }
    EXPECT_GT(near, 175 / 2) << "most boxes stay on the pile";
    const TMatrix4 before = boxes[100]->GetMatrix();
    StepPhysics(1000);
    const TMatrix4 after = boxes[100]->GetMatrix();
    EXPECT_NEAR(after.M[13], before.M[13], 0.05f) << "the pile should be at rest";
}

TEST_F(WallChokeTest, ActivePartShowsThePhysicsPictureOverTheWholeSurface)
{
    TThreeWallChoke* three = NewScript<TThreeWallChoke>(Root.get());
    RenderSurface->Clear(0xFF123456);
    PhysicsSurface->Clear(0x00ABCDEF);
    Stage.SetMusicPosition(4.5f);
    three->Render();
    for (int y = 0; y < 100; y += 9)
        for (int x = 0; x < 160; x += 7)
            ASSERT_EQ(RenderSurface->GetPixel(x, y), 0x00ABCDEFu);
    RenderSurface->Clear(0xFF123456);
    Stage.SetMusicPosition(5.0f);
    three->Render();
    EXPECT_EQ(RenderSurface->GetPixel(0, 0), 0xFF123456u) << "inactive: draws nothing";
}

}  // namespace
