#include "compose/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double Rate = 44100.0;
constexpr double TwoPi = 2.0 * std::numbers::pi;
// The pitch of C-5: IT note numbers coincide with MIDI note numbers, A-5 (69) is 440 Hz.
constexpr double MiddleC = 261.6255653005986;

using TSignal = std::vector<double>;

// A noise source whose sequence is fixed by its seed on every platform: std::mt19937's
// output is specified, the standard distributions are not.
class TNoise {
public:
    explicit TNoise(uint32_t seed) : Engine(seed) {}
    double operator()() { return static_cast<double>(Engine()) / 2147483648.0 - 1.0; }

private:
    std::mt19937 Engine;
};

// A biquad of the usual cookbook forms, run over a whole signal.
struct TBiquad {
    double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;

    static TBiquad Make(double b0, double b1, double b2, double a0, double a1, double a2)
    {
        TBiquad f;
        f.B0 = b0 / a0;
        f.B1 = b1 / a0;
        f.B2 = b2 / a0;
        f.A1 = a1 / a0;
        f.A2 = a2 / a0;
        return f;
    }
    static TBiquad HighPass(double hz, double q)
    {
        const double w = TwoPi * hz / Rate, c = std::cos(w), a = std::sin(w) / (2 * q);
        return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
    }
    static TBiquad LowPass(double hz, double q)
    {
        const double w = TwoPi * hz / Rate, c = std::cos(w), a = std::sin(w) / (2 * q);
        return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
    }
    static TBiquad BandPass(double hz, double q)
    {
        const double w = TwoPi * hz / Rate, c = std::cos(w), a = std::sin(w) / (2 * q);
        return Make(a, 0, -a, 1 + a, -2 * c, 1 - a);
    }
    double operator()(double x)
    {
        const double y = B0 * x + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
        X2 = X1;
        X1 = x;
        Y2 = Y1;
        Y1 = y;
        return y;
    }
    void Run(TSignal& s)
    {
        for (double& v : s)
            v = (*this)(v);
    }
};

size_t Samples(double seconds) { return static_cast<size_t>(seconds * Rate); }

// Scales to the peak, then fades the last few milliseconds so one-shots end in silence.
TItSample ToSample(const std::string& name, TSignal s, double peak, double fadeSeconds = 0.005)
{
    const size_t fade = std::min(s.size(), Samples(fadeSeconds));
    for (size_t i = 0; i < fade; ++i)
        s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    double max = 1e-9;
    for (double v : s)
        max = std::max(max, std::abs(v));
    TItSample out;
    out.Name = name;
    out.C5Speed = static_cast<uint32_t>(Rate);
    out.Data.reserve(s.size());
    for (double v : s)
        out.Data.push_back(static_cast<int16_t>(std::lround(v / max * peak * 32767.0)));
    return out;
}

// Looped from loopBegin to the end; the tonal generators make that span a whole number of
// periods, each `period` samples long, so the loop joins without a click.
TItSample ToLoopedSample(const std::string& name, const TSignal& s, size_t loopBegin, double peak,
                         size_t period)
{
    TItSample out = ToSample(name, s, peak, 0.0);
    out.Loop = true;
    out.LoopBegin = static_cast<uint32_t>(loopBegin);
    out.LoopEnd = static_cast<uint32_t>(s.size());
    out.C5Speed = static_cast<uint32_t>(std::lround(MiddleC * static_cast<double>(period)));
    return out;
}

// Magnitude of a resonant two-pole low-pass at frequency f for cutoff fc: the gentle slope
// with a bump at the cutoff that gives the plucked sounds their vowel.
double LowPassGain(double f, double fc, double resonance)
{
    const double r = f / fc;
    const double bump = resonance * std::exp(-(r - 1) * (r - 1) * 16.0);
    return 1.0 / std::sqrt(1.0 + r * r * r * r) + bump;
}

// Band-limited periodic tone: harmonic h of a wave with `period` samples gets amplitude
// amp(h, t). Harmonics stop well below Nyquist and below `topHz`.
template <typename Amplitude>
void AddHarmonics(TSignal& s, double cyclesPerSample, double topHz, Amplitude amp, double phase0 = 0)
{
    const double f0 = cyclesPerSample * Rate;
    const int harmonics = static_cast<int>(std::min(topHz, 0.45 * Rate) / f0);
    for (int h = 1; h <= harmonics; ++h) {
        const double w = TwoPi * cyclesPerSample * h;
        const double p = phase0 * h;
        for (size_t i = 0; i < s.size(); ++i) {
            const double a = amp(h, static_cast<double>(i) / Rate);
            if (a != 0)
                s[i] += a * std::sin(w * static_cast<double>(i) + p);
        }
    }
}

// The clangorous bank of six square waves behind every metallic drum: its frequencies are
// mutually inharmonic, so together they never settle into a pitch.
TSignal MetalSource(size_t n, uint32_t seed)
{
    static constexpr double Freqs[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    TSignal s(n);
    TNoise noise(seed);
    for (size_t i = 0; i < n; ++i) {
        double v = 0;
        for (double f : Freqs)
            v += std::fmod(static_cast<double>(i) * f * 2.2 / Rate, 1.0) < 0.5 ? 1.0 : -1.0;
        s[i] = v / 6.0 * 0.6 + noise() * 0.5;
    }
    return s;
}

}  // namespace

TItSample SynthKick()
{
    TSignal s(Samples(0.42));
    TNoise noise(11);
    double phase = 0;
    TBiquad click = TBiquad::LowPass(5000, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = 46 + 120 * std::exp(-t / 0.03) + 300 * std::exp(-t / 0.004);
        phase += TwoPi * f / Rate;
        const double body = std::sin(phase) * std::exp(-t / 0.2) * std::min(1.0, t / 0.0008);
        const double attack = click(noise()) * std::exp(-t / 0.003) * 0.5;
        s[i] = std::tanh(1.8 * (body + attack));
    }
    return ToSample("kick", std::move(s), 0.98, 0.02);
}

TItSample SynthSnare()
{
    TSignal s(Samples(0.5));
    TNoise noise(12), air(20);
    TBiquad hp = TBiquad::HighPass(1800, 0.7);
    TBiquad lp = TBiquad::LowPass(9000, 0.7);
    TBiquad roomLp = TBiquad::LowPass(4500, 0.6), roomHp = TBiquad::HighPass(400, 0.6);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double tone = std::sin(TwoPi * 185 * t) * std::exp(-t / 0.045) * 0.55 +
                            std::sin(TwoPi * 330 * t) * std::exp(-t / 0.025) * 0.3;
        const double hiss = lp(hp(noise())) * (std::exp(-t / 0.11) * 0.9 + std::exp(-t / 0.02) * 0.4);
        // A dull, later tail: the room answering the hit.
        const double room = t < 0.012 ? 0.0 : roomHp(roomLp(air())) * 0.3 * std::exp(-(t - 0.012) / 0.16);
        s[i] = std::tanh(1.4 * (tone + hiss + room));
    }
    return ToSample("snare", std::move(s), 0.95, 0.02);
}

TItSample SynthClap()
{
    TSignal s(Samples(0.42));
    TNoise noise(13);
    TBiquad bp = TBiquad::BandPass(1250, 1.4);
    TBiquad hp = TBiquad::HighPass(600, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        // Three hands a few milliseconds apart, then the room.
        double env = 0;
        for (int k = 0; k < 3; ++k) {
            const double dt = t - 0.0095 * k;
            if (dt >= 0)
                env = std::max(env, std::exp(-dt / 0.0045));
        }
        const double tail = t >= 0.028 ? std::exp(-(t - 0.028) / 0.12) * 0.75 : 0;
        s[i] = hp(bp(noise())) * std::max(env, tail);
    }
    return ToSample("clap", std::move(s), 0.9, 0.02);
}

static TSignal HatSignal(double seconds, double decay, uint32_t seed)
{
    TSignal s = MetalSource(Samples(seconds), seed);
    TBiquad hp1 = TBiquad::HighPass(7000, 0.7), hp2 = TBiquad::HighPass(7000, 0.7);
    TBiquad bp = TBiquad::BandPass(10500, 0.8);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double x = hp2(hp1(s[i]));
        s[i] = (x * 0.7 + bp(x) * 0.6) * std::exp(-t / decay) * std::min(1.0, t / 0.0005);
    }
    return s;
}

TItSample SynthClosedHat() { return ToSample("closed hat", HatSignal(0.14, 0.028, 14), 0.85, 0.01); }

TItSample SynthOpenHat() { return ToSample("open hat", HatSignal(0.55, 0.2, 15), 0.85, 0.05); }

TItSample SynthCrash()
{
    TSignal s = MetalSource(Samples(1.9), 16);
    TNoise noise(17);
    TBiquad hp = TBiquad::HighPass(3500, 0.6), lp = TBiquad::LowPass(12000, 0.6);
    TBiquad ring = TBiquad::BandPass(5200, 2.0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double x = hp(s[i] * 0.6 + noise() * 0.8);
        s[i] = (lp(x) + ring(x) * 0.5) * (std::exp(-t / 0.55) * 0.85 + std::exp(-t / 0.05) * 0.4);
    }
    return ToSample("crash", std::move(s), 0.85, 0.2);
}

TItSample SynthImpact()
{
    TSignal s(Samples(1.4));
    TNoise noise(18);
    TBiquad lp = TBiquad::LowPass(900, 0.8);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = 31 + 70 * std::exp(-t / 0.12);
        phase += TwoPi * f / Rate;
        const double boom = std::sin(phase) * std::exp(-t / 0.75);
        const double debris = lp(noise()) * std::exp(-t / 0.09) * 1.2;
        s[i] = std::tanh(2.2 * (boom + debris));
    }
    return ToSample("impact", std::move(s), 0.97, 0.3);
}

TItSample SynthRiser()
{
    // Noise through a band-pass that sweeps up over one bar while it swells.
    const double seconds = 1.92;
    TSignal s(Samples(seconds));
    TNoise noise(19);
    TBiquad bp;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate, x = t / seconds;
        if (i % 32 == 0) {
            TBiquad next = TBiquad::BandPass(250 * std::pow(40.0, x), 2.5);
            next.X1 = bp.X1;
            next.X2 = bp.X2;
            next.Y1 = bp.Y1;
            next.Y2 = bp.Y2;
            bp = next;
        }
        s[i] = bp(noise()) * (0.1 + 0.9 * x * x);
    }
    return ToSample("riser", std::move(s), 0.8, 0.01);
}

TItSample SynthBass()
{
    // A saw whose resonant filter closes over 0.35 s and then holds: from there on every
    // harmonic is steady, so the last period loops exactly.
    constexpr size_t Period = 672;  // 65.6 Hz, near C2
    constexpr double Settle = 0.35;
    const size_t loopBegin = (Samples(Settle) / Period + 1) * Period;
    TSignal s(loopBegin + Period);
    const double f0 = Rate / Period;
    const double tail = std::exp(-Settle / 0.08);
    auto cutoff = [&](double t) {
        const double e = t >= Settle ? 0.0 : (std::exp(-t / 0.08) - tail) / (1 - tail);
        return 220.0 + 2600.0 * e;
    };
    AddHarmonics(s, 1.0 / Period, 9000,
                 [&](int h, double t) { return (1.0 / h) * LowPassGain(h * f0, cutoff(t), 0.8); });
    // A sine at the fundamental keeps the weight once the filter has closed.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += 0.35 * std::sin(TwoPi * static_cast<double>(i) / Period);
    return ToLoopedSample("bass", s, loopBegin, 0.9, Period);
}

TItSample SynthPad()
{
    // Three saws detuned by one cycle in 96 (+-18 cents) and a soft octave: over the loop of
    // 96 periods every oscillator completes a whole number of cycles.
    constexpr size_t Period = 336;  // 131.25 Hz, near C3
    constexpr size_t Cycles = 96;
    constexpr size_t Length = Period * Cycles;
    TSignal s(Length);
    const struct {
        double Cycles, Gain, Phase;
    } oscs[] = {{Cycles - 1.0, 0.8, 0.3},
                {static_cast<double>(Cycles), 1.0, 1.7},
                {Cycles + 1.0, 0.8, 4.1},
                {2.0 * Cycles + 1.0, 0.35, 2.2}};
    for (const auto& o : oscs) {
        const double f0 = o.Cycles / Length * Rate;
        AddHarmonics(
            s, o.Cycles / Length, 7000,
            [&](int h, double) { return o.Gain / h * LowPassGain(h * f0, 1800, 0.25); }, o.Phase);
    }
    return ToLoopedSample("pad", s, 0, 0.8, Period);
}

TItSample SynthPluck()
{
    // Native an octave above middle C, where the arpeggios play, so that the resampler
    // never has to raise harmonics past Nyquist.
    constexpr size_t Period = 84;  // 525 Hz, near C5
    TSignal s(Samples(0.5));
    const double f0 = Rate / Period;
    constexpr double Width = 0.3;
    AddHarmonics(s, 1.0 / Period, 14000, [&](int h, double t) {
        const double fc = 900 + 5200 * std::exp(-t / 0.06);
        const double pulse = 2.0 / (h * std::numbers::pi) * std::sin(std::numbers::pi * h * Width);
        return pulse * LowPassGain(h * f0, fc, 0.5) * std::exp(-t / 0.13);
    });
    TItSample out = ToSample("pluck", std::move(s), 0.9, 0.03);
    out.C5Speed = static_cast<uint32_t>(std::lround(MiddleC * Period));
    return out;
}

TItSample SynthLead()
{
    // Native near C5, the middle of the melodies. The second saw runs two cycles in 200
    // ahead (17 cents), the square an octave below.
    constexpr size_t Period = 84;
    constexpr size_t Cycles = 200;
    constexpr size_t Length = Period * Cycles;
    TSignal s(Length);
    const struct {
        double Cycles, Gain, Phase;
        bool Square;
    } oscs[] = {{static_cast<double>(Cycles), 1.0, 0.0, false},
                {Cycles + 2.0, 0.9, 2.5, false},
                {static_cast<double>(Cycles) / 2, 0.45, 1.0, true}};
    for (const auto& o : oscs) {
        const double f0 = o.Cycles / Length * Rate;
        AddHarmonics(
            s, o.Cycles / Length, 12000,
            [&](int h, double) {
                if (o.Square && h % 2 == 0)
                    return 0.0;
                return o.Gain / h * LowPassGain(h * f0, 3800, 0.35);
            },
            o.Phase);
    }
    TItSample out = ToLoopedSample("lead", s, 0, 0.85, Period);
    out.VibratoSpeed = 8;
    out.VibratoDepth = 6;
    out.VibratoRate = 40;
    return out;
}

TItSample SynthBell()
{
    // Modulator at 3.5 times the carrier: the inharmonic partials of struck metal, fading
    // brighter-to-purer as the modulation index decays.
    // Native two octaves above middle C, near the top of its use, so that its sidebands
    // are never raised past Nyquist.
    TSignal s(Samples(1.6));
    const double fc = 4 * MiddleC;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double index = 2.8 * std::exp(-t / 0.25) + 0.3;
        const double mod = std::sin(TwoPi * fc * 3.5 * t) * index;
        s[i] = std::sin(TwoPi * fc * t + mod) * std::exp(-t / 0.5) * std::min(1.0, t / 0.002);
    }
    TItSample out = ToSample("bell", std::move(s), 0.85, 0.1);
    out.C5Speed = static_cast<uint32_t>(Rate / 4);
    return out;
}
