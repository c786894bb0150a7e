// The whole show run offline, exactly and repeatably: a driven clock that moves one frame's
// time per frame (1/60 s by default, so each frame runs one tick); the music on the no-sound
// device, pulled forward by the same time before each frame, so its rows and hits fire in
// step; a terminal in memory; the text lines thrown away. The archive is found as the show
// finds it, and the show's random draws are seeded with 0 unless the options name a seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "app/ShowSettings.h"

class TMemoryTerminal;

struct TOfflineShow {
    int32_t FramesPerSecond = 60;
    // The in-memory terminal's size in cells, and in pixels as its size report gives it (0 x 0
    // says nothing). It does not answer the cell-size query.
    int32_t Columns = 80;
    int32_t Rows = 50;
    int32_t PixelWidth = 0;
    int32_t PixelHeight = 0;
    TShowOptions Options;
    // Before every frame: whether to go on (false ends the show there). The previous frame's
    // picture is in RenderSurface and the console's cells, and the terminal's Output holds what
    // the show wrote since the previous call (for the first call: what it wrote on taking the
    // terminal over); it is cleared after the call.
    std::function<bool(TMemoryTerminal&)> AtFrame;
    // After the music of one frame's time was rendered, before the frame is drawn: MusicPosition
    // is the one the frame will show, and `samples` (stereo, interleaved, 44100 a second) is
    // what plays from it to the next, silence past the music's end (then `ended` is true).
    // Unset, the music is rendered without keeping it.
    std::function<void(TMemoryTerminal&, std::span<const float> samples, bool ended)> AtMusic;
    // False: AtMusic is given no samples, and the music is rendered as unheard, three times as
    // fast, with the same rows and timing.
    bool KeepMusic = true;
};

// The music's samples before frame `frame` at `fps`: whole samples, spread so that none are
// lost over time.
uint32_t MusicSamplesOfFrame(int64_t frame, int32_t fps);

// False when the show did not reach its frame loop (content missing or damaged).
bool RunShowOffline(const TOfflineShow& show);

// The show at 60 frames a second on an 80 x 50 terminal of 1 : 2 cells, with only a frame hook
// and the options.
bool RunShowOffline(const std::function<bool()>& atFrame, const TShowOptions& options = {});
