// The whole show run offline, exactly and repeatably: a driven clock that moves 1/60 s per
// frame, so each frame runs one tick; the music on the no-sound device, pulled forward by the
// same 1/60 s (735 samples) before each frame, so its rows and hits fire in step; a terminal in
// memory; the text lines thrown away. The archive is found as the show finds it.
#pragma once

#include <functional>

#include "app/ShowSettings.h"

// Before every frame, `atFrame` is asked whether to go on (the previous frame's picture is
// still in RenderSurface and the console's cells); false ends the show there. False when the
// show did not reach its frame loop (content missing or damaged). The options are the user's,
// with the seed 0 unless they name one.
bool RunShowOffline(const std::function<bool()>& atFrame, const TShowOptions& options = {});
