/*
 * Runs each scene part by hand, with no music playing: the test fixes a position, ticks the script
 * tree a counted number of times, then checks the part's fields or counts pixels on the render
 * surface. The suites on TPartFixture are aliases of that one fixture, so each test starts with
 * its own stage, scene, meshes and Root. Parts hang under Root, which is what lets Tick reach
 * them; drawing is a separate call on the part itself. Tick counts matter, because fades and
 * blends advance per tick and not with the position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PartFixture.h"
#include "math/FluxMatrix.h"
#include "parts/PartCyborg.h"
#include "parts/PartCyborg2.h"
#include "parts/PartElastic.h"
#include "parts/PartMainstream.h"
#include "parts/PartTower.h"
#include "scene/FluxScene.h"

namespace {

using Cyborg = TPartFixture;

TEST_F(Cyborg, ColourScheduleBlendsRedToGreenToRedToWhiteIn32TickSteps)
{
    auto* part = NewScript<TCyborgScript>(&Root);
    SetPosition(1.25f);  // 1.22 < Elapsed < 1.5: red -> green
    Tick();
    EXPECT_EQ(part->NextColor, 1);
    // With the tick above this makes 31, one short of a full blend: the colour is in between and
    // ColorIndex still names the old one. The 32nd tick lands on pure green and sets NextColor
    // back to -1, meaning no blend is under way.
    Tick(30);
    EXPECT_EQ(part->ColorIndex, 0);
    EXPECT_NE(part->ColorA, 0x00FF0000u);
    EXPECT_NE(part->ColorA, 0x0000FF00u);
    Tick();
    EXPECT_EQ(part->ColorIndex, 1);
    EXPECT_EQ(part->ColorA, 0x0000FF00u);
    EXPECT_EQ(part->NextColor, -1);
    Tick(5);  // still below 1.47: no new change
    EXPECT_EQ(part->NextColor, -1);

    SetPosition(1.5f);  // green -> red
    Tick(32);
    EXPECT_EQ(part->ColorIndex, 0);
    EXPECT_EQ(part->ColorA, 0x00FF0000u);
    SetPosition(1.75f);  // red -> white
    Tick(32);
    EXPECT_EQ(part->ColorIndex, 2);
    EXPECT_EQ(part->ColorA, 0x00FFFFFFu);
    EXPECT_EQ(part->ColorB, part->ColorA);
}

TEST_F(Cyborg, EnergyBuildsUpThenCollapsesToMinusHalf)
{
    auto* part = NewScript<TCyborgScript>(&Root);
    SetPosition(0.5f);
    Tick(100);
    EXPECT_NEAR(part->Energy, 0.75, 1e-4);
    // The first 100 ticks gave 0.75; as many again would pass 1 at that rate, so this checks the
    // upper limit.
    Tick(100);
    EXPECT_FLOAT_EQ(part->Energy, 1.0f);
    EXPECT_GT(part->Spin, 0.0f);
    SetPosition(1.984375f);  // order 1, row 63
    // The collapse takes 0.1 a tick: 1.0 - 14 * 0.1 = -0.4, and the fifteenth tick reaches -0.5.
    Tick(14);
    EXPECT_NEAR(part->Energy, -0.4, 1e-5);
    Tick();
    EXPECT_FLOAT_EQ(part->Energy, -0.5f);
}

TEST_F(Cyborg, HitWhileInactiveRaisesThePulseInTheFirstActiveTicks)
{
    auto* part = NewScript<TCyborgScript>(&Root);
    SetPosition(3.0f);
    // The part travels as the callback's last argument, so the hit is raised here without any
    // tune. At 3.0 the part is inactive, and ten ticks must use up none of the hit.
    TPulseScript::InstrumentHit(0, 0, 0, part);
    Tick(10);
    EXPECT_EQ(part->HitTicks.load(), 4);
    EXPECT_FLOAT_EQ(part->Pulse.load(), 0.25f);
    SetPosition(0.5f);
    // Each of the four hit ticks adds 0.25 to the initial 0.25, and the fourth is held at 1.0
    // instead of reaching 1.25. After that the pulse falls by 0.1 a tick.
    const float expected[] = {0.5f, 0.75f, 1.0f, 1.0f, 0.9f, 0.8f};
    for (float pulse : expected) {
        Tick();
        EXPECT_NEAR(part->Pulse.load(), pulse, 1e-6);
    }
    EXPECT_EQ(part->HitTicks.load(), 0);
}

TEST_F(Cyborg, ShellIsRedAtTheStartAndTheSecondShellNeverChangesColour)
{
    auto* first = NewScript<TCyborgScript>(&Root);
    auto* second = NewScript<TCyborgScript2>(&Root);
    SetPosition(0.5f);
    Tick(60);
    first->RenderTree();
    EXPECT_GT(CountPixels(Lit), 500);
    // Red boxes under a white light with a yellow highlight: no blue anywhere.
    EXPECT_EQ(CountPixels([](TPixel p) { return Blue(p) > 0; }), 0);
    EXPECT_GT(CountPixels([](TPixel p) { return Red(p) > 100; }), 300);

    SetPosition(7.5f);
    Tick(60);
    EXPECT_FLOAT_EQ(second->Energy, 1.0f);
    EXPECT_EQ(second->NextColor, -1);
    second->RenderTree();
    EXPECT_GT(CountPixels(Lit), 500);
}

using Tower = TPartFixture;

TEST_F(Tower, BoxesComeOutBlueAndResetClearsSpinAndEnergy)
{
    auto* part = NewScript<TTowerScript>(&Root);
    SetPosition(2.5f);
    part->RenderTree();  // Energy 0 at the first tick: every box has zero size
    EXPECT_EQ(CountPixels(Lit), 0);
    Tick(40);
    EXPECT_FLOAT_EQ(part->Energy, 1.0f);
    part->RenderTree();
    const int lit = CountPixels(Lit);
    EXPECT_GT(lit, 500);
    EXPECT_EQ(CountPixels([](TPixel p) { return Lit(p) && Blue(p) < Red(p); }), 0);
    EXPECT_GT(CountPixels([](TPixel p) { return Blue(p) > 128; }), lit / 2);

    // Past the part's interval a single tick is enough to clear both values; they do not run down
    // gradually.
    SetPosition(3.0f);
    Tick();
    EXPECT_EQ(part->Energy, 0.0f);
    EXPECT_EQ(part->Spin, 0.0f);
}

using Elastic = TPartFixture;

TEST_F(Elastic, LightsFadeInOverElevenTicksAndOutWithinEight)
{
    auto* part = NewScript<TElasticScript>(&Root);
    SetPosition(8.0f);
    part->RenderTree();  // Fade 0: the knots are lit by nothing
    EXPECT_EQ(CountPixels(Lit), 0);
    // The lights' colours are the base colours scaled by the fade in 16 bits: red 65535 at
    // 240 / 256 is 61439 (0xEF on top), at 255 / 256 it is 65279 (0xFE).
    Tick(10);
    EXPECT_EQ(part->Lights.Items(0).Diffuse, 0x00EF0000u);
    // The fade rises 24 levels a tick: ten ticks give 240, and the eleventh would give 264 but is
    // held at 255.
    Tick();
    EXPECT_EQ(part->Lights.Items(0).Diffuse, 0x00FE0000u);
    part->RenderTree();
    EXPECT_GT(CountPixels(Lit), 300);

    SetPosition(8.984375f);  // Elapsed 0.984375: past 0.975
    Tick(7);                 // at 31 / 256: 7935, 0x1E on top
    EXPECT_EQ(part->Lights.Items(0).Diffuse, 0x001E0000u);
    // Fading out takes 32 levels a tick: 255 - 7 * 32 = 31, and the eighth step would go below
    // zero, so it stops at 0.
    Tick();
    EXPECT_EQ(part->Lights.Items(0).Diffuse, 0u);
    EXPECT_EQ(part->Lights.Items(2).Specular, 0u);
}

using SharedScene = TPartFixture;

// Every part draws in the physics scene: nothing one frame leaves in its stores may show in
// another part's picture, and the physics keeps its own light.
TEST_F(SharedScene, APartDrawsAsIfAloneAfterAnotherAndThePhysicsLightStays)
{
    TFluxLight physicsLight;
    physicsLight.Specular = 0x00123456;
    Scene.Lights.Add(physicsLight);
    auto* tower = NewScript<TTowerScript>(&Root);
    auto* elastic = NewScript<TElasticScript>(&Root);
    SetPosition(2.5f);
    Tick(40);
    tower->RenderTree();
    // A copy is needed because the later renders draw on the same surface.
    const std::vector<TPixel> alone(Render.Bits(), Render.Bits() + Render.Width * Render.Height);
    ASSERT_GT(CountPixels(Lit), 500);

    SetPosition(8.5f);
    elastic->RenderTree();  // the knots fill more of the stores than the tower's boxes
    // The position is put back and no tick runs in between, so the tower's own state is unchanged
    // and the two pictures must match pixel for pixel.
    SetPosition(2.5f);
    tower->RenderTree();
    EXPECT_TRUE(std::equal(alone.begin(), alone.end(), Render.Bits()));
    // The count shows that the parts neither cleared the scene's light nor left one of their own
    // behind.
    ASSERT_EQ(Scene.Lights.Count(), 1);
    EXPECT_EQ(Scene.Lights.Items(0).Specular, 0x00123456u);
    ASSERT_EQ(tower->Lights.Count(), 1);
    EXPECT_EQ(tower->Lights.Items(0).Specular, 0x00FFFFFFu);
}

TEST(FeedbackTrail, APictureShrinksTowardsTheMiddle)
{
    TFeedbackTrail trail(RenderWidth, RenderHeight);
    trail.TrailSurface.Clear(0);
    // A white 4 x 4 block near the top left corner, with its centroid at (11.5, 11.5).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            trail.TrailSurface.ScanLine(10 + y)[10 + x] = 0xFFFFFFFF;
    // Mean pixel position weighted by the blue byte. If the picture had gone fully black, sw would
    // be 0 and the resulting NaN would fail the comparisons below.
    auto centroid = [&] {
        double sx = 0, sy = 0, sw = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x) {
                const double w = trail.TrailSurface.GetPixel(x, y) & 255;
                sx += w * x;
                sy += w * y;
                sw += w;
            }
        return std::pair{sx / sw, sy / sw};
    };
    auto [x0, y0] = centroid();
    for (int frame = 0; frame < 20; ++frame)
        trail.Shrink(3, 1, 154, 98);
    auto [x1, y1] = centroid();
    EXPECT_GT(x1, x0 + 10);
    EXPECT_GT(y1, y0 + 3);
    // The upper bounds catch a picture that drifts past the middle of the 160 x 100 area instead
    // of closing in on it.
    EXPECT_LT(x1, 80);
    EXPECT_LT(y1, 50);
}

using Mainstream = TPartFixture;

TEST_F(Mainstream, CameraCutsEveryQuarterOrderAndPullsBackInTheSecond)
{
    auto* part = NewScript<TMainstreamScript>(&Root);
    // One camera per quarter order; the last case is 5 + 63 / 64, which must still show the fourth
    // camera.
    struct {
        float position;
        TVector3 eye;
    } cases[] = {
        {5.0f, {0, 0, -200}},      {5.25f, {0, -200, 0}},         {5.5f, {200, 0, 0}},
        {5.75f, {125, -125, 125}}, {5.984375f, {125, -125, 125}},
    };
    for (const auto& c : cases) {
        SetPosition(c.position);
        Tick();  // Elapsed follows the position at each tick
        part->RenderTree();
        const TVector3 eye = MatEyePosition(*part->ViewMatrix->Matrix);
        EXPECT_NEAR(eye.x, c.eye.x, 1e-3) << c.position;
        EXPECT_NEAR(eye.y, c.eye.y, 1e-3) << c.position;
        EXPECT_NEAR(eye.z, c.eye.z, 1e-3) << c.position;
    }
    EXPECT_GT(CountPixels(Lit), 200);

    SetPosition(5.5f);
    Tick(10);
    EXPECT_EQ(part->Zoom, 0.0f);
    // Zoom stayed at 0 in the part's first order; from here it grows by 1 a tick and stops at 200,
    // although 250 ticks have run by the end.
    SetPosition(6.0f);
    Tick(150);
    EXPECT_EQ(part->Zoom, 150.0f);
    Tick(100);
    EXPECT_EQ(part->Zoom, 200.0f);
    part->RenderTree();
    // The full zoom of 200 is added to the first camera's distance of 200.
    EXPECT_NEAR(MatEyePosition(*part->ViewMatrix->Matrix).z, -400, 1e-2);
}

}  // namespace
