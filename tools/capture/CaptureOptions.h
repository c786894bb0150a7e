// The command line of tarvo-capture: what to capture, how, and into which file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ShowSettings.h"

enum class TOutputKind { Mp4, Webm, Gif, Cast, Wav, Png };

// The kinds whose frames are pictures of the terminal.
constexpr bool IsPicture(TOutputKind kind) { return kind != TOutputKind::Cast && kind != TOutputKind::Wav; }
// The kinds written through FFmpeg's encoders.
constexpr bool IsVideo(TOutputKind kind) { return IsPicture(kind) && kind != TOutputKind::Png; }
// The kinds that keep the music.
constexpr bool HasSound(TOutputKind kind)
{
    return kind == TOutputKind::Mp4 || kind == TOutputKind::Webm || kind == TOutputKind::Wav;
}

struct TCaptureOptions {
    std::string Output;
    TOutputKind Kind = TOutputKind::Mp4;
    // Music positions in orders: the first frame shown at or after From, the last before To.
    double From = 0;
    double To = 9;
    // For a PNG: the positions of its stills, rising; each is the first frame at or after one.
    std::vector<double> Stills;
    int32_t Fps = 60;
    // The terminal the show is captured in: its size in cells and its cells in pixels.
    int32_t Columns = 80;
    int32_t Rows = 25;
    int32_t CellWidth = 8;
    int32_t CellHeight = 16;
    TShowOptions Show;
};

constexpr char CaptureUsage[] =
    "usage: tarvo-capture [--from POS] [--to POS] [--fps N] [--size COLSxROWS] [--cell WxH]\n"
    "                     [--look table|blocks] [--shades pattern|blend] [--stills POS,POS,...]\n"
    "                     OUTPUT.{mp4,webm,gif,cast,wav,png}\n";

// Fills `options` from the arguments; false with a one-line `error` (no newline) when they are wrong.
bool ParseCaptureOptions(int argc, const char* const* argv, TCaptureOptions& options, std::string& error);
