/*
 * Draws two spinning knots under three orbiting, fading lights into a surface that still holds the
 * shrunken earlier pictures. Process moves Fade and rewrites the light colours; Render places the
 * lights, draws into the trail, shrinks it and shows the result. Show reads the surface that
 * Shrink fills, so their order is fixed. The light helpers work on indices 0 to 2 and need the
 * three lights added beforehand.
 */
#include "parts/PartElastic.h"

#include <algorithm>
#include <array>
#include <numbers>

#include "globals/Globals.h"
#include "math/FluxMatrix.h"
#include "scene/FluxScene.h"

namespace {

constexpr std::array<TVector4, 3> OrbitStart = {{{800, 0, 0, 1}, {0, 800, 0, 1}, {0, 0, 800, 1}}};
constexpr std::array<uint32_t, 3> OrbitDiffuseColors = {0x00FF0000, 0x0000FF00, 0x000000FF};
constexpr std::array<uint32_t, 3> OrbitSpecularColors = {0x00FFBB00, 0x0000FFAB, 0x009500FF};

constexpr uint32_t KnotColor = 0x00FFFFFF;

}  // namespace

uint32_t OrbitDiffuse(int l) { return OrbitDiffuseColors[static_cast<size_t>(l)]; }
uint32_t OrbitSpecular(int l) { return OrbitSpecularColors[static_cast<size_t>(l)]; }

void AddOrbitLights(TFluxLights& lights)
{
    for (int l = 0; l < 3; ++l) {
        TFluxLight light;
        // Only a starting place: PlaceOrbitLights overwrites it whenever a part renders.
        light.Position = OrbitStart[static_cast<size_t>(l)];
        light.Range = 4000.0f;
        light.Diffuse = OrbitDiffuse(l);
        light.Specular = OrbitSpecular(l);
        lights.Add(light);
    }
}

void PlaceOrbitLights(TFluxLights& lights, TFluxMatrix& matrix, double t, const TOrbitSigns& signs)
{
    using M = TFluxMatrix;
    // Period is the number of ticks per radian, not per full turn: at 60, one turn takes about 377
    // ticks. The rows below list each light's rotations in the order they are called.
    struct TTurn {
        void (M::*Rotate)(double angle);
        double Period;
    };
    static constexpr std::array<TVector4, 3> axis = {{{250, 0, 0, 1}, {0, 250, 0, 1}, {0, 0, 250, 1}}};
    static constexpr std::array<std::array<TTurn, 3>, 3> turns = {{
        {{{&M::RotateZ, 60}, {&M::RotateY, 50}, {&M::RotateX, 40}}},
        {{{&M::RotateY, 55}, {&M::RotateZ, 40}, {&M::RotateX, 65}}},
        {{{&M::RotateX, 40}, {&M::RotateZ, 50}, {&M::RotateY, 35}}},
    }};
    for (size_t l = 0; l < 3; ++l) {
        // Starting from identity keeps one light's turns out of the next one's. Rotations preserve
        // length, so each light stays 250 units from the origin.
        matrix.LoadIdentity();
        for (size_t k = 0; k < 3; ++k)
            (matrix.*turns[l][k].Rotate)(signs[l][k] * t / turns[l][k].Period);
        lights.Items(static_cast<int>(l)).Position = Vector4Transform(axis[l], *matrix.Matrix);
    }
}

TFeedbackTrail::TFeedbackTrail(int32_t width, int32_t height)
{
    TrailSurface.SetSize(width, height);
    ShrinkSurface.SetSize(width, height);
}

void TFeedbackTrail::Shrink(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The stretch fills only the given rectangle, so without this clear the margin around it would
    // keep pixels of an older picture.
    ShrinkSurface.Clear(0);
    ShrinkSurface.StretchBilinear(TrailSurface, x, y, width, height, 0, 0, ShrinkSurface.Width,
                                  ShrinkSurface.Height);
    // The shrunken picture becomes the ground for the next frame, so each older picture is shrunk
    // once more per frame.
    TrailSurface.CopyFrom(ShrinkSurface);
}

// The enlarged crop hides the dark border that shrinking leaves.
void TFeedbackTrail::Show(TSystemSurface& target) const
{
    const int32_t width = ShrinkSurface.Width;
    const int32_t height = ShrinkSurface.Height;
    target.StretchBilinear(ShrinkSurface, 0, 0, width, height, 3, 3, width - 6, height - 6);
}

// The trail is as large as the picture it is shown in.
TOrbitTrailScript::TOrbitTrailScript(TScriptObject* owner)
    : TDemoScript3D(owner), Trail(RenderSurface->Width, RenderSurface->Height)
{
}

void TOrbitTrailScript::SkipFrame(double position)
{
    if (ShownAt(position))
        Render();
}

TElasticScript::TElasticScript(TScriptObject* owner) : TOrbitTrailScript(owner) { SetTime(8.0f, 9.0f); }

void TElasticScript::InitScene()
{
    AddOrbitLights(Lights);
    // The lights were just added at full brightness; applying a Fade of 0 makes the part start
    // dark.
    Fade = 0;
    ApplyFade();
}

void TElasticScript::ApplyFade()
{
    // Indexing below needs all three lights, which exist only after InitScene.
    if (Lights.Count() < 3)
        return;
    const TWideColor black = ColorToWide(0);
    for (int l = 0; l < 3; ++l) {
        TFluxLight& light = Lights.Items(l);
        // Blending from the base colours, not from the light's current ones, keeps rounding errors
        // from adding up and lets a black light brighten again.
        light.Diffuse = WideToColor(WideLerpFixed(black, ColorToWide(OrbitDiffuse(l)), Fade));
        light.Specular = WideToColor(WideLerpFixed(black, ColorToWide(OrbitSpecular(l)), Fade));
    }
}

void TElasticScript::Reset()
{
    // At 0 the lights are already black, so there is nothing to rewrite.
    if (Fade > 0) {
        Fade = 0;
        ApplyFade();
    }
}

// Full brightness after 11 ticks; dark within 8 once the part nears its end.
void TElasticScript::Process()
{
    if (Elapsed < 0.975f)
        Fade = std::min(Fade + 24, 255);
    else
        Fade = std::max(Fade - 32, 0);
    ApplyFade();
}

void TElasticScript::Render()
{
    if (!IsActive())
        return;
    const double t = Ticks;
    // WorldMatrix serves as scratch space here and is left holding the last light's turns, hence
    // the LoadIdentity before each knot.
    PlaceOrbitLights(Lights, *WorldMatrix, t, {{{-1, -1, -1}, {-1, 1, -1}, {1, -1, 1}}});

    RenderSurface->Clear(0x00000000);
    Scene->Clear();
    // The two knots share their place and axis and differ only in spin speed.
    for (double speed : {0.07574, 0.124}) {
        WorldMatrix->LoadIdentity();
        WorldMatrix->RotateZ(-t * speed);
        WorldMatrix->RotateX(std::numbers::pi / 2);
        AddWorldMesh(MeshMediumKnot100, KnotColor);
    }
    ViewMatrix->LoadIdentity();
    ViewMatrix->LookAt(Vector4(-300, 0, 0), Vector4(0, 0, 0), Vector4(0, 1, 0));
    // TrailSurface is deliberately not cleared before this, since its content is the trail.
    RenderScene(Trail.TrailSurface);
    Trail.Shrink(3, 1, 154, 98);
    Trail.Show(*RenderSurface);
}
