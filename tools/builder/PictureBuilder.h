// The two pictures of the archive, made from formulas (no outside content): "chaos.image",
// the density of a strange attractor, and "hell.image", a wall of fire. The show loads both and
// shows neither.
#pragma once

#include "surfaces/SystemSurfaces.h"

constexpr int32_t PictureWidth = 160;
constexpr int32_t PictureHeight = 100;

TSystemSurface MakeChaosPicture();
TSystemSurface MakeHellPicture();
