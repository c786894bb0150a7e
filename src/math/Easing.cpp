#include "math/Easing.h"

#include <cmath>
#include <numbers>

namespace {
constexpr long double Pi = std::numbers::pi_v<long double>;
}

float SineIn(float t) { return static_cast<float>(std::sin(Pi / 2 * t - Pi / 2) + 1); }
float SineOut(float t) { return static_cast<float>(std::sin(Pi / 2 * t)); }
float SineInOut(float t) { return static_cast<float>((std::sin(Pi * t - Pi / 2) + 1) * 0.5L); }
float SinePulse(float t) { return static_cast<float>((std::sin(2 * Pi * t - Pi / 2) + 1) * 0.5L); }
