// The box-shell parts and what they share with the tower: a pulse that the music's
// instruments 11 and 12 set off, a spin driven by an energy that builds up and collapses,
// and a colour schedule that blends between palette entries.
//
// TCyborgScript opens the show: a hollow 5 x 5 x 5 shell of 98 small chamfered boxes that
// wobble, spread out on the hits, spin and change colour.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <numbers>

#include "audio/Dynamic_Bass.h"
#include "math/Matrices4.h"
#include "scripts/DemoParts.h"

// The product of the factors in the order given, evaluated from the left, so the left-most
// acts first on a box's points.
inline TMatrix4 Chain(std::initializer_list<TMatrix4> factors)
{
    TMatrix4 m = *factors.begin();
    for (auto f = factors.begin() + 1; f != factors.end(); ++f)
        m = MatMultiply(m, *f);
    return m;
}

// The turn of a box that wobbles by the sum of two of its wobble values.
inline float WobbleAngle(float u, float v)
{
    return static_cast<float>((static_cast<double>(u) + v) * 0.1 * std::numbers::pi);
}

using TCyborgPalette = std::array<uint32_t, 4>;

// How a pulse part's energy and colours move; the rest of its per-tick logic is common.
struct TPulseStyle {
    const TCyborgPalette& ColorsA;
    const TCyborgPalette& ColorsB;
    double EnergyRise;   // per tick, up to 1
    double CollapseAt;   // Elapsed from which the energy falls
    bool ChangesColors;  // whether the colour schedule runs
};

class TPulseScript : public TDemoScript3D {
public:
    TPulseScript(TScriptObject* owner, const TPulseStyle& style);
    ~TPulseScript() override;

    // Runs on the audio thread whenever instrument 11 or 12 plays, also while inactive.
    static void InstrumentHit(HSYNC handle, DWORD channel, DWORD data, void* user);

    void Process() override;

    // Written by InstrumentHit on the audio thread; lost or late updates are tolerated.
    std::atomic<int32_t> HitTicks{0};
    std::atomic<float> Pulse{0};
    float Spin = 0;
    float Energy = 0;
    uint32_t ColorA;
    uint32_t ColorB;
    int32_t ColorIndex = 0;
    int32_t ColorBlend = 0;
    int32_t NextColor = -1;

protected:
    // One light beside the camera; the shells' and the tower's differ only in its specular.
    void AddCameraLight(uint32_t specular);

private:
    void ScheduleColors();
    void BlendColors();

    const TPulseStyle& Style;
    HSYNC HitSyncs[2];
};

class TCyborgScript : public TPulseScript {
public:
    explicit TCyborgScript(TScriptObject* owner);

    void Render() override;
    void InitScene() override;

protected:
    TCyborgScript(TScriptObject* owner, const TPulseStyle& style, float start, float end);
    virtual void PlaceCamera();

private:
    void BuildShell();
};
