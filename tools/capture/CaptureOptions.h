// The command line of tarvo-capture: what to capture, how, and into which file.
#pragma once

#include <cstdint>
#include <string>

#include "app/ShowSettings.h"

enum class TOutputKind { Mp4, Webm, Gif, Cast, Wav };

struct TCaptureOptions {
    std::string Output;
    TOutputKind Kind = TOutputKind::Mp4;
    // Music positions in orders: the first frame shown at or after From, the last before To.
    double From = 0;
    double To = 9;
    int32_t Fps = 60;
    // The terminal the show is captured in: its size in cells and its cells in pixels.
    int32_t Columns = 80;
    int32_t Rows = 50;
    int32_t CellWidth = 8;
    int32_t CellHeight = 16;
    TShowOptions Show;
};

constexpr char CaptureUsage[] =
    "usage: tarvo-capture [--from POS] [--to POS] [--fps N] [--size COLSxROWS] [--cell WxH]\n"
    "                     [--look table|blocks] [--shades pattern|blend] OUTPUT.{mp4,webm,gif,cast,wav}\n";

// Fills `options` from the arguments; false with a one-line `error` (no newline) when they are wrong.
bool ParseCaptureOptions(int argc, const char* const* argv, TCaptureOptions& options, std::string& error);
