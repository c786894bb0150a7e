// tarvo-capture [options] OUTPUT: the show rendered offline into a file, exactly and
// repeatably, through the frame path of the live show: a terminal in memory of the chosen size
// and cells takes the bytes the show writes. A video (.mp4, .webm) or a GIF shows those bytes
// as a terminal does (libvterm's screen, drawn with DejaVu Sans Mono) with the music in step;
// a terminal recording (.cast) keeps the bytes themselves; a .wav is the music alone; a .png is
// one still, or a strip of stills at chosen positions. Frames are 1/fps apart; the music plays
// from the first captured frame on, each frame followed by its share.
//
// The file is written under OUTPUT.partial and renamed when complete, so a failure leaves no
// file behind. Ctrl-C ends the show as it ends live, and the file holds what was captured; a
// second Ctrl-C, or a signal that ends a process, leaves no file and kills it by that signal.
// Exit status: 0 done, 1 failed, 2 wrong arguments, 130 stopped by a signal (file kept).
// The archive `tarvo` is found as the show finds it.
#include <cstdio>
#include <cstring>

#include "capture/ShowCapture.h"

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(CaptureUsage, stdout);
        return 0;
    }
    TCaptureOptions options;
    std::string error;
    if (!ParseCaptureOptions(argc, argv, options, error)) {
        // Without arguments the usage says what is missing; otherwise the one line says it.
        if (argc == 1)
            std::fputs(CaptureUsage, stderr);
        else
            std::fprintf(stderr, "tarvo-capture: %s\n", error.c_str());
        return 2;
    }
    const TCaptureResult result = CaptureShow(options);
    if (!result.Done) {
        std::fprintf(stderr, "tarvo-capture: %s\n", result.Error.c_str());
        return 1;
    }
    std::printf("%s: %lld frames, %.2f s%s\n", options.Output.c_str(), static_cast<long long>(result.Frames),
                static_cast<double>(result.Frames) / options.Fps,
                result.Interrupted ? ", stopped early" : "");
    return result.Interrupted ? 130 : 0;
}
