// The whole show run offline, exactly and repeatably: a driven clock that moves 1/60 s per
// frame, so each frame runs one tick; the music on the no-sound device, pulled forward by the
// same 1/60 s (735 samples) before each frame, so its rows and hits fire in step; a terminal in
// memory; the text lines thrown away. The archive is found as the show finds it.
#pragma once

#include <functional>

#include "app/ShowSettings.h"

// Before every frame, `atFrame` is asked whether to go on (the previous frame's picture is
// still in RenderSurface and the console's cells, and what it sent is in the terminal's Output);
// false ends the show there. False when the show did not reach its frame loop (content missing
// or damaged). The terminal in memory is 80 x 50 cells of 1 : 2 and does not answer the
// cell-size query; the options go to the show, with the seed 0 unless they name one.
bool RunShowOffline(const std::function<bool()>& atFrame, const TShowOptions& options = {});
