// TElasticScript: the last scene of a pass. Two copies of the medium knot spin about a common
// axis under three coloured lights that orbit them and fade in and out; every frame is drawn
// over a slightly shrunken copy of the ones before, so the knots leave trails that contract
// towards the middle of the screen.
//
// The three orbiting lights and the feedback trail are shared with the mainstream part.
#pragma once

#include <array>
#include <cstdint>

#include "scripts/DemoParts.h"
#include "surfaces/SystemSurfaces.h"

class TFluxLights;
class TFluxMatrix;

// Adds the three coloured lights, red, green and blue, at full brightness.
void AddOrbitLights(TFluxLights& lights);
// The base diffuse and specular colours of orbit light l.
uint32_t OrbitDiffuse(int l);
uint32_t OrbitSpecular(int l);

// The direction (+1 or -1) of each orbit light's three turns; the axes and their speeds are
// the same in every part that uses the lights.
using TOrbitSigns = std::array<std::array<double, 3>, 3>;
// Puts each light at 250 units along its own axis, turned at tick t by its three rotations
// (built in `matrix`, which is left holding the last light's).
void PlaceOrbitLights(TFluxLights& lights, TFluxMatrix& matrix, double t, const TOrbitSigns& signs);

// Each new picture of a trail part is drawn over the previous ones, shrunk into `shrinkRect`
// (x, y, width, height) of the picture, and the result is shown enlarged from the crop that
// leaves out a 3-pixel border into the render surface.
struct TFeedbackTrail {
    explicit TFeedbackTrail(int32_t width, int32_t height);
    void Shrink(int32_t x, int32_t y, int32_t width, int32_t height);
    void Show(TSystemSurface& target) const;

    TSystemSurface TrailSurface;  // never cleared: the scene is drawn over the last picture
    TSystemSurface ShrinkSurface;
};

// A part that draws its scene under the orbit lights over a trail of its earlier pictures.
class TOrbitTrailScript : public TDemoScript3D {
public:
    explicit TOrbitTrailScript(TScriptObject* owner);

    // The trail keeps every picture of the activation: they are drawn when it is seen.
    void SkipFrame(double position) override;

    TFeedbackTrail Trail;
};

class TElasticScript : public TOrbitTrailScript {
public:
    explicit TElasticScript(TScriptObject* owner);

    void Render() override;
    void Reset() override;
    void Process() override;
    void InitScene() override;

    // The lights' colours: the base colours scaled by Fade / 256.
    void ApplyFade();

    int32_t Fade = 0;  // 0 ... 255
};
