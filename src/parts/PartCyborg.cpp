/*
 * Turns instrument hits and elapsed time into a pulse, a spin, an energy and two colours, and
 * draws a shell of wobbling boxes from them. The sync callback touches just the two atomics;
 * Process turns them into the pulse once per tick and moves the other values. Render reads these
 * values without changing them: it rebuilds the scene, places the camera and then draws. The pulse
 * spreads the boxes, the spin turns the shell and the energy also steers the camera's aim.
 */
#include "parts/PartCyborg.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "globals/Globals.h"
#include "math/Easing.h"
#include "math/FluxMatrix.h"
#include "scene/FluxScene.h"
#include "surfaces/SystemSurfaces.h"

namespace {

constexpr double Pi = std::numbers::pi;

const TCyborgPalette CyborgColorsA = {0x00FF0000, 0x0000FF00, 0x00FFFFFF, 0x00FF00FF};
const TCyborgPalette CyborgColorsB = {0x00FF0000, 0x0000FF00, 0x00FFFFFF, 0x00FF00FF};
const TPulseStyle CyborgStyle{CyborgColorsA, CyborgColorsB, 0.0075, 1.97, true};

// Instrument syncs match any note of the instrument in the low word.
constexpr QWORD InstrumentSync(uint32_t instrument)
{
    // For instrument 11 this gives 0xFFFFFFFFFFFF000B. The number must fit in 16 bits, since
    // everything above is already all ones.
    return 0xFFFFFFFF00000000ull | 0xFFFF0000u | instrument;
}

}  // namespace

// Style is kept by reference, and so are its palettes, so they must outlive the part. HitSyncs is
// declared last and so initialised last: a hit that arrives during construction finds both atomics
// ready. The colours start on entry 0 to agree with ColorIndex.
TPulseScript::TPulseScript(TScriptObject* owner, const TPulseStyle& style)
    : TDemoScript3D(owner),
      ColorA(style.ColorsA[0]),
      ColorB(style.ColorsB[0]),
      Style(style),
      HitSyncs{BASS_ChannelSetSync(MusicHandle, BASS_SYNC_MUSICINST, InstrumentSync(11), InstrumentHit, this),
               BASS_ChannelSetSync(MusicHandle, BASS_SYNC_MUSICINST, InstrumentSync(12), InstrumentHit, this)}
{
}

// The music plays on after the parts are gone, so the part's callbacks must go with it.
TPulseScript::~TPulseScript()
{
    for (HSYNC sync : HitSyncs)
        BASS_ChannelRemoveSync(MusicHandle, sync);
}

void TPulseScript::InstrumentHit(HSYNC, DWORD, DWORD, void* user)
{
    auto* part = static_cast<TPulseScript*>(user);
    // Four ticks of rise. From silence the pulse starts at 0.25, Process takes it to 0.5, 0.75, 1
    // and 1, and then it falls by 0.1 per tick.
    part->HitTicks.store(4, std::memory_order_relaxed);
    // The maximum makes a hit visible at once without pulling down a pulse that is already higher.
    part->Pulse.store(std::max(part->Pulse.load(std::memory_order_relaxed), 0.25f),
                      std::memory_order_relaxed);
}

void TPulseScript::Process()
{
    const int32_t hits = HitTicks.load(std::memory_order_relaxed);
    const double pulse = Pulse.load(std::memory_order_relaxed);
    if (hits > 0) {
        Pulse.store(static_cast<float>(std::min(pulse + 0.25, 1.0)), std::memory_order_relaxed);
        HitTicks.store(std::max(hits - 1, 0), std::memory_order_relaxed);
    } else {
        Pulse.store(static_cast<float>(std::max(pulse - 0.1, 0.0)), std::memory_order_relaxed);
    }

    // Uses the energy of the previous tick, because Energy changes only below. Spin is a running
    // sum, so a change of energy alters the speed and never makes the angle jump.
    Spin = static_cast<float>(Spin + static_cast<double>(SineInOut(Energy)));

    // A rise of 0.0075 needs 134 ticks from 0 to 1, while an infinite rise is clamped to 1 on the
    // first tick. The collapse runs past zero to -0.5, about 15 ticks from full energy.
    if (Elapsed < Style.CollapseAt)
        Energy = static_cast<float>(std::min(Energy + Style.EnergyRise, 1.0));
    else
        Energy = static_cast<float>(std::max(Energy - 0.1, -0.5));

    if (Style.ChangesColors)
        ScheduleColors();
    BlendColors();
}

void TPulseScript::ScheduleColors()
{
    // A change is requested only while none is running (NextColor is -1), so a blend is never
    // redirected half-way. Entry 0 leads to 1, 1 back to 0, and 0 finally to 2, where no test
    // matches any more.
    const double e = Elapsed;
    if (ColorIndex == 0 && NextColor == -1 && 1.22 < e && e < 1.5)
        NextColor = 1;
    if (ColorIndex == 1 && NextColor == -1 && e > 1.47)
        NextColor = 0;
    if (ColorIndex == 0 && NextColor == -1 && e > 1.72)
        NextColor = 2;
}

// A change blends in steps of 8 and lands exactly on the palette entry: 32 ticks.
void TPulseScript::BlendColors()
{
    if (NextColor == -1)
        return;
    const auto& a = Style.ColorsA;
    const auto& b = Style.ColorsB;
    const auto from = static_cast<size_t>(ColorIndex), to = static_cast<size_t>(NextColor);
    ColorA = WideToColor(WideLerpFixed(ColorToWide(a[from]), ColorToWide(a[to]), ColorBlend));
    ColorB = WideToColor(WideLerpFixed(ColorToWide(b[from]), ColorToWide(b[to]), ColorBlend));
    ColorBlend = std::min(ColorBlend + 8, 255);
    // ColorBlend runs 0, 8 ... 248, and the next step, 256, is clamped to 255 on the 32nd tick.
    // The last blend used 248 and falls short of the target, so the entries are copied instead.
    if (ColorBlend == 255) {
        ColorA = a[to];
        ColorB = b[to];
        ColorIndex = NextColor;
        ColorBlend = 0;
        NextColor = -1;
    }
}

void TPulseScript::AddCameraLight(uint32_t specular)
{
    // Clearing first keeps a repeated InitScene from piling up lights.
    Lights.Clear();
    TFluxLight light;
    light.Position = {20, 20, -20, 1};
    light.Range = 4000.0f;
    light.Diffuse = 0x00FFFFFF;
    light.Specular = specular;
    Lights.Add(light);
}

TCyborgScript::TCyborgScript(TScriptObject* owner) : TCyborgScript(owner, CyborgStyle, 0.0f, 2.0f) {}

TCyborgScript::TCyborgScript(TScriptObject* owner, const TPulseStyle& style, float start, float end)
    : TPulseScript(owner, style)
{
    SetTime(start, end);
}

void TCyborgScript::InitScene() { AddCameraLight(0x00FFE000); }

void TCyborgScript::Render()
{
    if (!IsActive())
        return;
    RenderSurface->Clear(0x00000000);
    Scene->Clear();
    BuildShell();
    ViewMatrix->LoadIdentity();
    PlaceCamera();
    RenderScene(*RenderSurface);
}

void TCyborgScript::PlaceCamera()
{
    // The eye's height swings between 8 and 16 and its z between -24 and -16, at different rates.
    // The target's height depends on 1 - Energy, so the aim shifts as the energy builds up and
    // collapses.
    const double t = Ticks;
    ViewMatrix->LookAt(Vector4(0, static_cast<float>(12 + 4 * std::cos(0.01 * t)),
                               static_cast<float>(-20 + 4 * std::cos(0.008 * t))),
                       Vector4(0, 16 * SineInOut(1 - Energy), 0), Vector4(0, 1, 0));
}

namespace {

// The four wobble values of the box in column j, row i.
struct TWobble {
    float a0, a1, a2, a3;
};

TWobble ShellWobble(double t, int j, int i)
{
    // Each value lies in -1 ... 1. Two depend on the column and two on the row; the layer is no
    // input, so the front and back faces wobble alike.
    return {static_cast<float>(std::sin(0.1 * t + j * 0.5 * Pi / 4)),
            static_cast<float>(std::cos(0.1231 * t + i * 0.5 * Pi / 4)),
            static_cast<float>(std::sin(0.08941 * t + j * 0.471 * Pi / 4)),
            static_cast<float>(std::cos(0.09581 * t + i * 0.531 * Pi / 4))};
}

}  // namespace

void TCyborgScript::BuildShell()
{
    // Between 1 and 1.75. With a spacing of 2 the outer boxes sit at -4 and 4 at rest and at -7
    // and 7 on a full pulse.
    const double expand = Pulse.load(std::memory_order_relaxed) * 0.75 + 1;
    const double spacing = 8.0 * 0.25;
    const double t = Ticks;
    const TMatrix4 r0 =
        MatRotateY(static_cast<float>(static_cast<uint32_t>(Id()) * 0.25 * Pi + Spin * 0.03431));
    const TWideColor wideA = ColorToWide(ColorA);
    const TWideColor wideB = ColorToWide(ColorB);

    auto addBox = [&](const TWobble& w, const TMatrix4& matrix) {
        *WorldMatrix->Matrix = matrix;
        const float mix = static_cast<float>((static_cast<double>(w.a2) + w.a3 + 2) * 0.25);
        AddWorldMesh(MeshChamfer1, WideToColor(WideLerp(wideA, wideB, mix)));
    };
    auto grid = [&](int n) { return static_cast<float>((n - 2) * spacing * expand); };

    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                // The two full faces, 25 boxes each, at z = -4 and 4 before spreading.
                const TWobble w = ShellWobble(t, j, i);
                const TVector3 p{grid(j), grid(i), static_cast<float>((k - 0.5) * 8 * expand)};
                // The order matters: a box is scaled and turned about its own centre before it is
                // moved out, and only then does r0 turn the whole shell.
                addBox(w, Chain({MatScale({1.8f, 1.8f, 1.8f}), MatRotateY(WobbleAngle(w.a0, w.a1)),
                                 MatRotateX(WobbleAngle(w.a2, w.a3)), MatTranslate(p), r0}));
            }
    for (int s = 0; s < 4; ++s) {
        const TMatrix4 side = MatRotateZ(static_cast<float>(s * Pi / 2));
        // Twelve boxes per side. Layers 0 and 4 belong to the full faces, and row 4 is left out
        // because a neighbouring side supplies that edge with its row 0; otherwise boxes would
        // coincide.
        for (int i = 0; i < 4; ++i)
            for (int j = 1; j < 4; ++j) {
                const TWobble w = ShellWobble(t, j, i);
                const TVector3 p{static_cast<float>(8 * 0.5 * expand), grid(i), grid(j)};
                addBox(w, Chain({MatScale({1.8f, 1.8f, 1.8f}), MatRotateY(WobbleAngle(w.a0, w.a1)),
                                 MatRotateZ(WobbleAngle(w.a2, w.a3)), MatTranslate(p), side, r0}));
            }
    }
}
