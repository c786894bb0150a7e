/*
 * Turns the command line into a checked TCaptureOptions and answers, from those options, which
 * music positions are recorded. ParseCaptureOptions walks the arguments once and hands an option
 * and its value to Option, which checks that value by itself. Rules that join several settings,
 * such as --stills with the file's kind, wait until the walk is over, so for them the order of
 * arguments does not matter. The first wrong argument ends the parse with a message, and the
 * options may by then be partly filled. RecordingEnd relies on the visits being in rising order,
 * which Option enforces.
 */
#include "capture/CaptureOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace {

// GIF delays count hundredths of a second, and browsers slow down anything under two.
constexpr int32_t GifDefaultFps = 25;
// 50 frames a second is a delay of 100 / 50 = 2 hundredths, the shortest that the rule above
// allows.
constexpr int32_t GifMaxFps = 50;
constexpr int32_t MaxFps = 240;
// With the cell limit below, a terminal is at most 1000 * 64 = 64000 pixels a side, which an
// int32_t holds easily.
constexpr int32_t MaxCells = 1000;
constexpr int32_t MaxCellPixels = 64;

// strtod needs a terminating zero, which a string_view does not promise, so it reads a copy. The
// whole text must be used up: "1.5s" fails. "nan" and "inf" do parse, so the caller has to check
// the range.
bool ParseNumber(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size();
}

// from_chars skips no spaces and takes no plus sign; a number too large for int32_t comes back as
// an error in ec. A minus sign passes, so callers check the lower bound.
bool ParseInt(std::string_view text, int32_t& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "WxH" with both in 1 ... max.
bool ParsePair(std::string_view text, int32_t max, int32_t& width, int32_t& height)
{
    // Splits at the first 'x': "80x25x2" leaves "25x2" for the height, which ParseInt refuses.
    const size_t x = text.find('x');
    return x != std::string_view::npos && ParseInt(text.substr(0, x), width) &&
           ParseInt(text.substr(x + 1), height) && width >= 1 && height >= 1 && width <= max && height <= max;
}

// A position as a number or a scene's name.
bool ParseStill(std::string_view text, double& position)
{
    // The comma operator assigns first and then yields true; the `return error = ..., false` lines
    // below work the same way.
    for (const TScenePosition& scene : ScenePositions)
        if (text == scene.Name)
            return position = scene.Position, true;
    return ParseNumber(text, position);
}

bool KindOf(std::string_view path, TOutputKind& kind)
{
    struct TExtension {
        std::string_view Name;
        TOutputKind Kind;
    };
    constexpr TExtension Extensions[] = {{".mp4", TOutputKind::Mp4}, {".webm", TOutputKind::Webm},
                                         {".gif", TOutputKind::Gif}, {".cast", TOutputKind::Cast},
                                         {".wav", TOutputKind::Wav}, {".png", TOutputKind::Png}};
    // The match is case-sensitive, and the path must be longer than the ending, so a bare ".mp4"
    // has no kind.
    for (const TExtension& e : Extensions)
        if (path.size() > e.Name.size() && path.substr(path.size() - e.Name.size()) == e.Name) {
            kind = e.Kind;
            return true;
        }
    return false;
}

bool Option(std::string_view name, std::string_view value, TCaptureOptions& o, bool& fpsGiven,
            bool& chromaGiven, std::string& error)
{
    if (name == "--from" || name == "--to") {
        double& position = name == "--from" ? o.From : o.To;
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (!ParseNumber(value, position) || !(position >= 0 && position <= 9))
            return error = std::string(name) + " takes a music position from 0 to 9, not \"" +
                           std::string(value) + "\"",
                   false;
    } else if (name == "--stills" || name == "--visit") {
        std::vector<double>& positions = name == "--stills" ? o.Stills : o.Visits;
        // A repeated option replaces the earlier list instead of adding to it.
        positions.clear();
        // `<=` lets an empty last piece through to ParseStill, which refuses it: "1.5," gives
        // "1.5" and then "", an error. "1.5,tower" gives 1.5 and 2.5, and is accepted because it
        // rises.
        for (size_t at = 0; at <= value.size();) {
            const size_t comma = std::min(value.find(',', at), value.size());
            double position = 0;
            if (!ParseStill(value.substr(at, comma - at), position) || !(position >= 0 && position < 9) ||
                (!positions.empty() && position <= positions.back()))
                return error = std::string(name) +
                               " takes rising music positions from 0 to 9 or scene names, such as 1.5,tower",
                       false;
            positions.push_back(position);
            at = comma + 1;
        }
    } else if (name == "--fps") {
        if (!ParseInt(value, o.Fps) || o.Fps < 1 || o.Fps > MaxFps)
            return error = "--fps takes a whole number from 1 to " + std::to_string(MaxFps), false;
        // Tells an explicit --fps 60 from the default 60: for a GIF the first is refused, the
        // second becomes 25.
        fpsGiven = true;
    } else if (name == "--size") {
        if (!ParsePair(value, MaxCells, o.Columns, o.Rows))
            return error = "--size takes COLUMNSxROWS, such as 80x25", false;
    } else if (name == "--cell") {
        if (!ParsePair(value, MaxCellPixels, o.CellWidth, o.CellHeight) || o.CellWidth < 2 ||
            o.CellHeight < 2)
            return error = "--cell takes WIDTHxHEIGHT in pixels, 2 to 64 each, such as 8x16", false;
    } else if (name == "--chroma") {
        if (value != "420" && value != "444")
            return error = "--chroma takes 420 or 444", false;
        o.FullChroma = value == "444";
        chromaGiven = true;
    } else if (name == "--look") {
        if (!ParseLook(value, o.Show.Look))
            return error = "--look takes table, blocks, quadrants, sextants, octants or auto", false;
    } else if (name == "--colors") {
        TColourDepth depth = TColourDepth::Direct;
        if (!ParseColourDepth(value, depth))
            return error = "--colors takes 16, 256 or 24bit", false;
        o.Show.Colours = TColourSupport{depth, false};
    } else if (name == "--shades") {
        if (value != "pattern" && value != "blend")
            return error = "--shades takes pattern or blend", false;
        o.Show.Shades = value == "pattern" ? TShadeModel::Pattern : TShadeModel::Blend;
    } else {
        return error = "unknown option " + std::string(name), false;
    }
    return true;
}

// Refused before anything is allocated: a picture this large cannot be held in memory.
bool PictureFits(const TCaptureOptions& o, std::string& error)
{
    // Without stills the picture is one frame. Five stills make a strip four wide and (5 + 3) / 4
    // = 2 high. Video in 4:2:0 doubles both sides, so 80x25 cells of 8x16 count as 1280x800. The
    // 64-bit products cannot overflow within the limits on cells.
    const int64_t stills = std::max<int64_t>(1, static_cast<int64_t>(o.Stills.size()));
    const int64_t scale = IsVideo(o.Kind) && o.Kind != TOutputKind::Gif && !o.FullChroma ? 2 : 1;
    const int64_t width = int64_t{o.Columns} * o.CellWidth * std::min<int64_t>(stills, StillsPerRow) * scale;
    const int64_t height =
        int64_t{o.Rows} * o.CellHeight * ((stills + StillsPerRow - 1) / StillsPerRow) * scale;
    if (width * height <= MaxPicturePixels)
        return true;
    error = "--size " + std::to_string(o.Columns) + "x" + std::to_string(o.Rows) + " with --cell " +
            std::to_string(o.CellWidth) + "x" + std::to_string(o.CellHeight) + " makes a picture of " +
            std::to_string(width) + "x" + std::to_string(height) + " pixels, more than the " +
            std::to_string(MaxPicturePixels) + " a capture holds";
    return false;
}

}  // namespace

bool RecordsAt(const TCaptureOptions& o, double position)
{
    // To is not looked at here; the caller stops at RecordingEnd.
    if (o.Visits.empty())
        return position >= o.From;
    // Stretches may overlap: visits at 1.5 and 1.7 record 1.5 to 2.1 without a gap.
    for (const double v : o.Visits)
        if (position >= v && position < v + o.VisitLength)
            return true;
    return false;
}

double RecordingEnd(const TCaptureOptions& o)
{
    // The last visit ends latest because the list rises. One at 8.8 would end at 9.2 and is cut to
    // 9.
    return o.Visits.empty() ? o.To : std::min(9.0, o.Visits.back() + o.VisitLength);
}

bool ParseCaptureOptions(int argc, const char* const* argv, TCaptureOptions& o, std::string& error)
{
    // Set before the arguments are read, so that --shades can still change it.
    o.Show.Shades = TShadeModel::Pattern;
    bool fpsGiven = false;
    bool chromaGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Anything not longer than "--" or not starting with it is taken as the output file.
        if (arg.size() > 2 && arg.substr(0, 2) == "--") {
            if (i + 1 >= argc)
                return error = std::string(arg) + " needs a value", false;
            if (!Option(arg, argv[++i], o, fpsGiven, chromaGiven, error))
                return false;
        } else if (o.Output.empty()) {
            o.Output = arg;
        } else {
            return error = "more than one output file", false;
        }
    }
    if (o.Output.empty())
        return error = "no output file", false;
    if (!KindOf(o.Output, o.Kind))
        return error = "unknown kind of file \"" + o.Output +
                       "\": it must end in .mp4, .webm, .gif, .cast, .wav or .png",
               false;
    if (!o.Stills.empty() && o.Kind != TOutputKind::Png)
        return error = "--stills makes a .png", false;
    if (!o.Visits.empty() && (o.Kind == TOutputKind::Png || o.Kind == TOutputKind::Wav))
        return error = "--visit makes a video or a .cast", false;
    if (chromaGiven && o.Kind != TOutputKind::Mp4 && o.Kind != TOutputKind::Webm)
        return error = "--chroma is for .mp4 and .webm", false;
    // Comes after the --stills check, which would otherwise see this entry, and before
    // PictureFits, which counts the stills.
    if (o.Kind == TOutputKind::Png && o.Stills.empty())
        o.Stills.push_back(o.From);
    if (IsPicture(o.Kind) && !PictureFits(o, error))
        return false;
    if (o.From >= o.To)
        return error = "--from must come before --to", false;
    if (o.Kind == TOutputKind::Gif && !fpsGiven)
        o.Fps = GifDefaultFps;
    if (o.Kind == TOutputKind::Gif && o.Fps > GifMaxFps)
        return error = "a GIF plays at most " + std::to_string(GifMaxFps) + " frames a second", false;
    // The driven clock moves one frame's time per frame: the show must not wait on top of it.
    o.Show.MaxFps = 0;
    // The show fits its picture to cells of this shape.
    o.Show.CellAspectWidth = o.CellWidth;
    o.Show.CellAspectHeight = o.CellHeight;
    return true;
}
