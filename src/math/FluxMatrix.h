// TFluxMatrix, the colour records and the scalar and fixed-point helpers.
//
// TFluxMatrix builds transforms by post-multiplication: every operation but LoadIdentity and
// LoadRotation sets Matrix := Matrix x X, so the latest operation applies last to a vector
// (LoadIdentity, RotateY(a), Scale(s) rotates first, then scales).
//
// Packed colours are 0xAARRGGBB. Wide colours hold each channel as 0 … 65535. Colour
// arithmetic multiplies and shifts right instead of dividing (255 * 255 >> 8 = 254), always
// with 64-bit products; fixed-point weights are 8.8 (256 = 1.0).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "math/Matrices4.h"
#include "math/Vectors2.h"
#include "math/Vectors3.h"
#include "math/Vectors4.h"

class TFluxMatrix {
public:
    TFluxMatrix() = default;
    TFluxMatrix(const TFluxMatrix&) = delete;
    TFluxMatrix& operator=(const TFluxMatrix&) = delete;

    void LoadIdentity() { *Matrix = IdentityMatrix; }
    void RotateX(double angle) { Multiply(MatRotateX(static_cast<float>(angle))); }
    void RotateY(double angle) { Multiply(MatRotateY(static_cast<float>(angle))); }
    void RotateZ(double angle) { Multiply(MatRotateZ(static_cast<float>(angle))); }
    void Scale(double x, double y, double z)
    {
        Multiply(MatScale({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}));
    }
    void Multiply(const TMatrix4& m) { *Matrix = MatMultiply(*Matrix, m); }
    void LookAt(const TVector4& eye, const TVector4& at, const TVector4& up)
    {
        Multiply(MatLookAt(Vector4To3(eye), Vector4To3(at), Vector4To3(up)));
    }
    // The upper-left 3 x 3 part of m alone: no translation, no projection.
    void LoadRotation(const TMatrix4& m);

private:
    alignas(16) TMatrix4 FStorage = IdentityMatrix;

public:
    // 16-byte aligned; users read and write the matrix through it.
    TMatrix4* const Matrix = &FStorage;
};

// Colour records ------------------------------------------------------------------------------

struct TWideColor {
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t a = 0;
};

// Corner order: top-left, top-right, bottom-right, bottom-left.
using TCornerColors = std::array<uint32_t, 4>;

struct TColorPair {
    uint32_t first = 0;
    uint32_t second = 0;
};

// Scalar and fixed-point helpers ----------------------------------------------------------------

// a + (b - a) * t in double, rounded once to float32.
constexpr float Lerp(float a, float b, float t)
{
    return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

// lo is applied first, so hi wins when lo > hi.
constexpr int32_t IntClamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }
constexpr int32_t IntMin(int32_t a, int32_t b) { return a < b ? a : b; }
constexpr int32_t IntMax(int32_t a, int32_t b) { return a > b ? a : b; }
constexpr int32_t Min3(int32_t a, int32_t b, int32_t c) { return IntMin(IntMin(a, b), c); }
constexpr int32_t Max3(int32_t a, int32_t b, int32_t c) { return IntMax(IntMax(a, b), c); }

// The nearest whole number, ties to even, for |v| < 2^51: adding and taking away 2^52 + 2^51
// leaves no fraction bits, so the processor's own rounding (to nearest, ties to even) does the
// work without a library call.
inline double NearestEven(double v)
{
    constexpr double magic = 6755399441055744.0;
    return (v + magic) - magic;
}

// Bits 8 … 39 of the 64-bit product: a 24.8 (or 8.8-weighted) product.
constexpr int32_t FixMul8(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>((static_cast<int64_t>(a) * b) >> 8));
}
// Bits 16 … 47 of the 64-bit product: a 16.16 product.
constexpr int32_t FixMul16(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>((static_cast<int64_t>(a) * b) >> 16));
}
// The smallest whole number not below a 24.8 value.
constexpr int32_t FixCeil8(int32_t a) { return static_cast<int32_t>((static_cast<int64_t>(a) + 255) >> 8); }
// a / b in 24.8, truncated toward zero; b must not be 0.
constexpr int32_t FixDiv8(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) * 256 / b));
}

// Colour functions -----------------------------------------------------------------------------

// v * 65535 / 255 is exactly v * 257.
constexpr TWideColor ColorToWide(uint32_t c)
{
    return {static_cast<int32_t>((c >> 16 & 255) * 257), static_cast<int32_t>((c >> 8 & 255) * 257),
            static_cast<int32_t>((c & 255) * 257), static_cast<int32_t>((c >> 24) * 257)};
}

// Channels must lie in 0 … 65535: larger ones spill into the neighbouring channel.
constexpr uint32_t WideToColor(const TWideColor& w)
{
    return (static_cast<uint32_t>(w.b) >> 8) | ((static_cast<uint32_t>(w.g) >> 8) << 8) |
           ((static_cast<uint32_t>(w.r) >> 8) << 16) | ((static_cast<uint32_t>(w.a) >> 8) << 24);
}

// x + NearestEven((y - x) * t): the step is rounded, not the sum. The result saturates to the
// int32 range (a NaN step counts as none), so a t far outside 0 … 1, as a hostile font's
// glyph edge gives, yields a clamped channel instead of an out-of-range conversion.
inline int32_t WideLerpChannel(int32_t x, int32_t y, float t)
{
    constexpr double stepLimit = 4294967296.0;  // 2^32: any larger step saturates the sum anyway
    const double step = static_cast<double>(int64_t{y} - x) * t;
    const double bounded = std::isnan(step) ? 0.0 : std::clamp(step, -stepLimit, stepLimit);
    const double sum = x + NearestEven(bounded);
    return static_cast<int32_t>(std::clamp(sum, double{INT32_MIN}, double{INT32_MAX}));
}

// Per channel a + (b - a) * t as WideLerpChannel rounds it.
inline TWideColor WideLerp(const TWideColor& a, const TWideColor& b, float t)
{
    return {WideLerpChannel(a.r, b.r, t), WideLerpChannel(a.g, b.g, t), WideLerpChannel(a.b, b.b, t),
            WideLerpChannel(a.a, b.a, t)};
}

// Per channel a + (b - a) * t / 256.
constexpr TWideColor WideLerpFixed(const TWideColor& a, const TWideColor& b, int32_t t)
{
    return {a.r + FixMul8(b.r - a.r, t), a.g + FixMul8(b.g - a.g, t), a.b + FixMul8(b.b - a.b, t),
            a.a + FixMul8(b.a - a.a, t)};
}

// Per channel a * (b + 1) >> 16, so that full intensity in b leaves a unchanged.
constexpr TWideColor WideModulate(const TWideColor& a, const TWideColor& b)
{
    return {FixMul16(a.r, b.r + 1), FixMul16(a.g, b.g + 1), FixMul16(a.b, b.b + 1), FixMul16(a.a, b.a + 1)};
}

constexpr uint32_t AlphaWhite(uint8_t alpha) { return static_cast<uint32_t>(alpha) << 24 | 0x00FFFFFFu; }

// Red, green and blue stay; alpha becomes ((a * 257 * (alpha * 257 + 1)) >> 16) >> 8.
constexpr uint32_t ModulateAlpha(uint32_t c, uint8_t alpha)
{
    return WideToColor(WideModulate(ColorToWide(c), ColorToWide(AlphaWhite(alpha))));
}

constexpr TCornerColors ColorsWithAlpha(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint8_t a0,
                                        uint8_t a1, uint8_t a2, uint8_t a3)
{
    return {ModulateAlpha(c0, a0), ModulateAlpha(c1, a1), ModulateAlpha(c2, a2), ModulateAlpha(c3, a3)};
}

constexpr TColorPair ColorPair(uint32_t c1, uint32_t c2) { return {c1, c2}; }
