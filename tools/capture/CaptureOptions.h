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
    // For a video or a recording: the positions, rising, each of which begins a stretch of
    // VisitLength orders that is recorded; From and To then do not count.
    std::vector<double> Visits;
    double VisitLength = 0.4;
    int32_t Fps = 60;
    // The terminal the show is captured in: its size in cells and its cells in pixels.
    int32_t Columns = 80;
    int32_t Rows = 25;
    int32_t CellWidth = 8;
    int32_t CellHeight = 16;
    // For .mp4 and .webm: colour at every pixel (4:4:4) instead of the picture doubled in
    // size and its colour kept at every other pixel (4:2:0), which every player takes.
    bool FullChroma = false;
    TShowOptions Show;
};

// The largest picture (a frame, or a strip of stills) the capture makes, in pixels: 1 GiB of
// 32-bit pixels.
constexpr int64_t MaxPicturePixels = int64_t{1} << 28;
// A strip of stills has up to this many in a row.
constexpr int32_t StillsPerRow = 4;

// Scenes by name, at a moment inside each where the picture is not a transition.
struct TScenePosition {
    const char* Name;
    double Position;
};
constexpr TScenePosition ScenePositions[] = {
    {"titles", 0.5},  {"shell", 1.5}, {"tower", 2.5},  {"wall", 3.5},   {"walls", 4.6},
    {"credits", 5.5}, {"knots", 6.5}, {"shell2", 7.5}, {"trails", 8.5},
};

constexpr char CaptureUsage[] =
    "usage: tarvo-capture [--from POS] [--to POS] [--fps N] [--size COLSxROWS] [--cell WxH]\n"
    "                     [--look table|blocks|quadrants|sextants|octants|auto]\n"
    "                     [--colors 16|256|24bit] [--shades pattern|blend] [--chroma 420|444]\n"
    "                     [--stills POS,POS,...] [--visit POS,POS,...]\n"
    "                     OUTPUT.{mp4,webm,gif,cast,wav,png}\n"
    "\n"
    "POS is a music position in orders, 0 to 9 (the show is 9 orders of 7.68 s). --stills also\n"
    "takes scenes by name: titles, shell, tower, wall, walls, credits, knots, shell2, trails.\n"
    "--visit (as --stills takes them) records 0.4 orders (3 s) from each position instead of\n"
    "--from to --to.\n"
    "--chroma 420 (the default) doubles the picture so every player keeps its one-pixel dots;\n"
    "--chroma 444 keeps the size with full colour, which ffmpeg, mpv and VLC play, and browsers\n"
    "only in a .webm. The show runs by itself: no key is read. Ctrl-C stops it and keeps the\n"
    "frames so far.\n";

// Whether the frame at a music position is recorded (the stills aside), and the position the
// recording ends at.
bool RecordsAt(const TCaptureOptions& options, double position);
double RecordingEnd(const TCaptureOptions& options);

// Fills `options` from the arguments; false with a one-line `error` (no newline) when they are wrong.
bool ParseCaptureOptions(int argc, const char* const* argv, TCaptureOptions& options, std::string& error);
