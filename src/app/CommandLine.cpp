/*
 * Turns the argument array into a filled set of options, or into text to print. ParseCommandLine
 * has AddOptions register the options, and CLI11 runs their callbacks while it parses; a callback
 * that takes a value checks the text and either stores the result or throws. The throw is caught
 * in ParseCommandLine and ends in Failure, which builds a new result, so half-filled options are
 * not handed back. Run is set only after the last check has passed.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "audio/AudioVersions.h"
#include "physics/NewtonImport.h"
#include "platform/PrintableText.h"

#ifndef TARVO_VERSION
#define TARVO_VERSION "0"
#endif

namespace {

// These limits serve both the checks and the wording of the messages. They fit in 32 bits, which
// is why the callers can narrow a checked value without losing anything.
constexpr int32_t MaxGridSide = 1000;
constexpr int32_t MaxAspectTerm = 100;
constexpr int64_t MaxFramesPerSecond = 1000;

std::string ProgramName(const char* arg0)
{
    // A null or empty argument falls back to the fixed name, so the messages have a name to begin
    // with.
    const std::string_view path = arg0 != nullptr && *arg0 != '\0' ? arg0 : "tarvo-demo";
    // Windows starts a program with its whole path, in either kind of separator.
    return PrintableText(path.substr(path.find_last_of("/\\") + 1));
}

// The whole text is one decimal number within [low, high].
bool ParseWhole(std::string_view text, int64_t low, int64_t high, int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Reaching the end of the text is part of the test: "12x" stops at the x and fails, as do
    // empty text, a leading space or plus sign, and a number too large for 64 bits. A number
    // outside the range has already been written to value by then, so callers must not use it
    // after false.
    return error == std::errc() && stop == end && value >= low && value <= high;
}

// "A<separator>B", each a whole number within [low, high].
bool ParsePair(std::string_view text, char separator, int32_t low, int32_t high, int32_t& a, int32_t& b)
{
    // The split is at the first separator, so "120x40" gives 120 and 40, while "1x2x3" fails
    // because "2x3" is not a whole number. A missing side is empty text and fails too.
    const size_t split = text.find(separator);
    int64_t first = 0;
    int64_t second = 0;
    if (split == std::string_view::npos || !ParseWhole(text.substr(0, split), low, high, first) ||
        !ParseWhole(text.substr(split + 1), low, high, second))
        return false;
    // Written only once both halves have passed, so a refused pair leaves the caller's values as
    // they were.
    a = static_cast<int32_t>(first);
    b = static_cast<int32_t>(second);
    return true;
}

bool ParsePosition(std::string_view text, double& value)
{
    const char* end = text.data() + text.size();
    // Fixed format takes "5" and "8.9" but no exponent: "1e0" stops at the e and is refused.
    // from_chars also reads "nan" and "inf"; the range test below turns both away, since
    // comparisons with a NaN are false.
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return error == std::errc() && stop == end && value >= 0 && value < ShowLength;
}

// Read in both directions: from the user's word to the model when parsing, and from the default
// model to its word for the help text.
constexpr std::pair<const char*, TShadeModel> ShadeNames[] = {
    {"pattern", TShadeModel::Pattern}, {"blend", TShadeModel::Blend}, {"auto", TShadeModel::Auto}};

// Gives the first name listed for the value, or an empty string when the table has none. The
// result points into the table's literals, so it needs no freeing.
template <typename T, size_t N>
const char* NameOf(const std::pair<const char*, T> (&names)[N], T value)
{
    for (const auto& [name, v] : names)
        if (v == value)
            return name;
    return "";
}

// ValidationError is a CLI::ParseError, so throwing it from a callback leaves app.parse and
// reaches the last catch in ParseCommandLine. For "--fps abc" the message reads "--fps: 'abc' is
// not a whole number from 0 to 1000".
[[noreturn]] void Reject(const std::string& option, const std::string& text, const std::string& expected)
{
    throw CLI::ValidationError(option, "'" + text + "' is not " + expected);
}

// What keeps the path from being read as the archive, as the user would put it; empty when
// nothing does.
std::string ArchivePathProblem(const std::string& path)
{
    if (path.empty())
        return "is not a file";
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Tested before the error code, because a missing file can set that code as well and would
    // then get the vaguer message below. status follows symbolic links, so a link to nothing also
    // counts as missing.
    if (status.type() == std::filesystem::file_type::not_found)
        return "does not exist";
    if (error)
        return "cannot be looked at: " + error.message();
    if (status.type() == std::filesystem::file_type::directory)
        return "is a folder, not a file";
    return "";
}

// Every option the show takes, writing into `options`.
void AddOptions(CLI::App& app, TShowOptions& options)
{
    // Used only while the help texts are put together, so the defaults they quote come from
    // TShowOptions itself.
    const TShowOptions defaults;
    const std::string side = "from 1 to " + std::to_string(MaxGridSide);
    // The callbacks hold options by reference and run inside app.parse, so the object must outlive
    // the parsing. The local side is copied into the lambda because it is gone by then.
    app.add_option_function<std::string>(
           "--size",
           [&options, side](const std::string& text) {
               if (!ParsePair(text, 'x', 1, MaxGridSide, options.GridColumns, options.GridRows))
                   Reject("--size", text, "COLSxROWS with each " + side + ", e.g. 120x40");
           },
           "A fixed grid of cells (default: fit the terminal)")
        ->type_name("COLSxROWS");
    app.add_flag("--classic", options.Classic, "Exactly 80 x 50 cells at the top left, as designed");
    app.add_option_function<std::string>(
           "--look",
           [&options](const std::string& text) {
               if (!ParseName(text, LookNames, options.Look))
                   Reject("--look", text, "table, blocks, quadrants, sextants, octants or auto");
           },
           std::string("table: characters from the colour table; blocks: two pixels a cell; "
                       "quadrants, sextants, octants: 2 x 2, 2 x 3, 2 x 4 a cell; auto: the finest the "
                       "terminal draws (default: ") +
               NameOf(LookNames, defaults.Look) + ")")
        ->type_name("LOOK");
    app.add_option_function<std::string>(
           "--colors",
           [&options](const std::string& text) {
               // Parsed into a local first, so options.Colours is assigned only for a known name
               // and otherwise keeps its default.
               TColourDepth depth = TColourDepth::Direct;
               if (!ParseName(text, ColourDepthNames, depth))
                   Reject("--colors", text, "16, 256 or 24bit");
               options.Colours = TColourSupport{depth, false};
           },
           "The terminal's colours (default: found from its environment and terminfo entry)")
        ->type_name("16|256|24bit");
    app.add_option_function<std::string>(
           "--shades",
           [&options](const std::string& text) {
               if (!ParseName(text, ShadeNames, options.Shades))
                   Reject("--shades", text, "pattern, blend or auto");
           },
           std::string("How the terminal draws shade characters (default: ") +
               NameOf(ShadeNames, defaults.Shades) + ")")
        ->type_name("pattern|blend|auto");
    app.add_option_function<std::string>(
           "--cell-aspect",
           [&options](const std::string& text) {
               if (!ParsePair(text, ':', 1, MaxAspectTerm, options.CellAspectWidth, options.CellAspectHeight))
                   Reject("--cell-aspect", text,
                          "W:H with each from 1 to " + std::to_string(MaxAspectTerm) + ", e.g. 1:2");
           },
           "A terminal cell's width to height (default: asked, else 1:2)")
        ->type_name("W:H");
    app.add_option_function<std::string>(
           "--fps",
           [&options](const std::string& text) {
               int64_t value = 0;
               if (!ParseWhole(text, 0, MaxFramesPerSecond, value))
                   Reject("--fps", text, "a whole number from 0 to " + std::to_string(MaxFramesPerSecond));
               options.MaxFps = static_cast<int32_t>(value);
           },
           "Frames a second at most, 0 for no limit (default: " + std::to_string(defaults.MaxFps) + ")")
        ->type_name("N");
    app.add_flag("--mute", options.Mute, "Play no sound; the show keeps its pace");
    app.add_option_function<std::string>(
           "--volume",
           [&options](const std::string& text) {
               int64_t value = 0;
               if (!ParseWhole(text, 0, MaxVolume, value))
                   Reject("--volume", text, "a whole number from 0 to " + std::to_string(MaxVolume));
               options.Volume = static_cast<int32_t>(value);
           },
           "The music's volume in percent; + and - change it (default: " + std::to_string(defaults.Volume) +
               ")")
        ->type_name("0..100");
    app.add_flag("--once", options.Once, "End after one pass of the music, with the credits");
    app.add_option_function<std::string>(
           "--start",
           [&options](const std::string& text) {
               if (!ParsePosition(text, options.StartPosition))
                   Reject("--start", text, "a music position from 0 to below 9, e.g. 5 or 8.9");
           },
           "Begin at a music position, e.g. 5 for the knots (default: 0)")
        ->type_name("POSITION");
    app.add_option_function<std::string>(
           "--seed",
           [&options](const std::string& text) {
               // Parsed as a 64-bit number so that the full unsigned 32-bit range can be checked
               // before the cast.
               int64_t value = 0;
               if (!ParseWhole(text, 0, UINT32_MAX, value))
                   Reject("--seed", text, "a whole number from 0 to " + std::to_string(UINT32_MAX));
               options.Seed = static_cast<uint32_t>(value);
           },
           "Seed of the random draws (default: from the clock)")
        ->type_name("N");
    app.add_option_function<std::string>(
           "--archive",
           [&options](const std::string& text) {
               if (const std::string problem = ArchivePathProblem(text); !problem.empty())
                   throw CLI::ValidationError("--archive", "'" + text + "' " + problem);
               options.ArchivePath = text;
           },
           "The content archive (default: tarvo here, beside the program, or installed)")
        ->type_name("PATH");
}

// "Usage: tarvo-demo [-h] [--version] [--size COLSxROWS] ...", from the options themselves.
std::string UsageLine(const CLI::App& app)
{
    std::string line = "Usage: " + app.get_name();
    for (const CLI::Option* option : app.get_options()) {
        // get_name lists the forms joined by commas, short ones first, so "-h,--help" is cut to
        // "-h". With a single form find gives npos and substr keeps the whole name.
        line += " [" + option->get_name(false, true).substr(0, option->get_name(false, true).find(','));
        if (!option->get_type_name().empty())
            line += " " + option->get_type_name();
        line += "]";
    }
    return line;
}

std::string VersionText(const std::string& name)
{
    // The engine's version is one number with the minor part in its last two digits: 123 would
    // print as 1.23.
    const int bullet = PhysicsEngineVersion();
    return name + " " TARVO_VERSION "\n" + AudioLibraryVersions() + ", Bullet " +
           std::to_string(bullet / 100) + "." + std::to_string(bullet % 100) + "\n";
}

TCommandLine Failure(const CLI::App& app, const std::string& message)
{
    TCommandLine result;
    result.Status = BadCommandLineStatus;
    result.TextIsError = true;
    // The message can quote what the user typed, so it passes through PrintableText before it goes
    // to the terminal. The name has already done so in ProgramName.
    result.Text = app.get_name() + ": " + PrintableText(message) + "\n" + UsageLine(app) + "\n";
    return result;
}

}  // namespace

TCommandLine ParseCommandLine(std::span<const char* const> args)
{
    const std::string name = ProgramName(args.empty() ? nullptr : args[0]);
    CLI::App app("Tarvo! - a real-time audiovisual show for the text terminal.", name);
    app.set_help_flag("-h,--help", "Print this help, then exit");
    app.set_version_flag(
        "--version", [name] { return VersionText(name); }, "Print the versions, then exit");
    app.get_formatter()->column_width(32);
    app.footer("Escape or q ends the show; ? lists the keys.");
    // Lets parsing finish with unknown arguments left over; they are collected by remaining() and
    // reported below in the show's own words.
    app.allow_extras();
    TCommandLine result;
    AddOptions(app, result.Options);
    try {
        app.parse(static_cast<int>(args.size()), args.data());
    } catch (const CLI::CallForHelp&) {
        result.Text = app.help();
        return result;
    } catch (const CLI::CallForVersion&) {
        result.Text = VersionText(name);
        return result;
    } catch (const CLI::ParseError& error) {
        return Failure(app, error.what());
    }
    // --size accepts no column count below 1, so a positive count here is taken as a sign that it
    // was given.
    if (result.Options.Classic && result.Options.GridColumns > 0)
        return Failure(app, "--classic: cannot be combined with --size");
    const std::vector<std::string> extra = app.remaining();
    // Only the first leftover is named, and a leading dash decides whether it is called an option
    // or an argument.
    if (!extra.empty())
        return Failure(app, (extra[0].starts_with('-') ? "unknown option '" : "unexpected argument '") +
                                extra[0] + "'");
    result.Run = true;
    return result;
}
