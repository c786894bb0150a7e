// The show captured into a file: the frames of a range of music positions through a terminal
// in memory, as a video, a GIF, a terminal recording, a WAV or a strip of stills (see
// capture/CaptureOptions.h). The file is written as OUTPUT.partial and renamed when complete;
// on a failure nothing is left. A termination signal (Ctrl-C) ends the show as it ends live,
// and the file is completed with the frames so far; a second one, or any other signal that ends
// the process, removes the partial file before the process dies of it. The archive is found as
// the show finds it.
#pragma once

#include <cstdint>
#include <string>

#include "capture/CaptureOptions.h"
#include "common/OfflineShow.h"

struct TCaptureResult {
    bool Done = false;  // the file is complete
    bool Interrupted = false;
    int64_t Frames = 0;
    std::string Error;  // one line: why not done
};

TCaptureResult CaptureShow(const TCaptureOptions& options);

// How many frames the capture of the options takes (0 when the music cannot be read).
int64_t CapturedFrames(const TCaptureOptions& options);

// The offline show the capture runs for the options, without its hooks.
TOfflineShow OfflineShowFor(const TCaptureOptions& options);
