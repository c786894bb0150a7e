// TElasticScript: the last scene of a pass. Two copies of the medium knot spin about a common
// axis under three coloured lights that orbit them and fade in and out; every frame is drawn
// over a slightly shrunken copy of the ones before, so the knots leave trails that contract
// towards the middle of the screen.
//
// The three orbiting lights and the feedback trail are shared with the mainstream part.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "scripts/DemoParts.h"
#include "surfaces/SystemSurfaces.h"

class TFluxLights;
class TFluxMatrix;

// Adds the three coloured lights, red, green and blue, at full brightness.
void AddOrbitLights(TFluxLights& lights);
// The base diffuse and specular colours of orbit light l.
uint32_t OrbitDiffuse(int l);
uint32_t OrbitSpecular(int l);

// One rotation of an orbit: which axis and by how much.
struct TOrbitTurn {
    void (TFluxMatrix::*Rotate)(double angle);
    double Angle;
};
// Puts light l at 250 units along axis l, turned by the rotations in the order given (built
// in `matrix`, which is left holding them).
void PlaceOrbitLight(TFluxLights& lights, int l, TFluxMatrix& matrix,
                     std::initializer_list<TOrbitTurn> turns);

// Each new picture of a trail part is drawn over the previous ones, shrunk into `shrinkRect`
// (x, y, width, height) of the 160 x 100 picture, and the result is shown enlarged from the
// crop (3, 3, 154, 94) into the render surface.
struct TFeedbackTrail {
    TFeedbackTrail();
    void Shrink(int32_t x, int32_t y, int32_t width, int32_t height);
    void Show(TSystemSurface& target) const;

    TSystemSurface TrailSurface;  // never cleared: the scene is drawn over the last picture
    TSystemSurface ShrinkSurface;
};

class TElasticScript : public TDemoScript3D {
public:
    explicit TElasticScript(TScriptObject* owner);

    void Render() override;
    // The trail keeps every picture of the activation: they are drawn when it is seen.
    void SkipFrame(double position) override;
    void Reset() override;
    void Process() override;
    void InitScene() override;

    // The lights' colours: the base colours scaled by Fade / 256.
    void ApplyFade();

    TFeedbackTrail Trail;
    int32_t Fade = 0;  // 0 ... 255
};
