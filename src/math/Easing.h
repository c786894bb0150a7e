// Easing curves for animations over t = 0 … 1: computed in extended precision and rounded to
// 32 bits; none clamps its argument.
#pragma once

float SineIn(float t);     // 1 - cos(pi/2 t): 0 -> 1, slow start
float SineOut(float t);    // sin(pi/2 t): 0 -> 1, slow end
float SineInOut(float t);  // (1 - cos(pi t)) / 2: 0 -> 1, slow at both ends
float SinePulse(float t);  // (1 - cos(2 pi t)) / 2: 0 -> 1 at t = 0.5 -> 0
