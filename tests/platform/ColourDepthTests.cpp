/*
 * Checks how many colours a terminal is taken to show, and how a colour is then matched to a
 * limited palette. Compile turns terminfo source into bytes, which go to ReadTerminfoColours
 * directly or, along with environment strings, to DetectColourSupport. Tests that need the tic
 * program skip themselves where it is absent; the path and palette tests run without it. The
 * palette tests hold the fast tables against an exact search and against a distance computed here.
 * The random generators have fixed seeds, so a failure repeats.
 */
#include "platform/ColourDepth.h"
#include "platform/ColourPalettes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// A terminfo entry as the terminfo compiler writes it, from a source description.
std::vector<uint8_t> Compile(const std::string& source)
{
    // The process id keeps test programs running at once apart. Calls within one process share the
    // folder, so they must not overlap, and each removes it before returning.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarvo-terminfo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // tic reads the file.
        std::ofstream(dir / "entry.src") << source;
    }
    // Without -x, tic drops capabilities it does not know, such as Tc and RGB.
    const std::string command =
        "tic -x -o " + dir.string() + " " + (dir / "entry.src").string() + " 2>/dev/null";
    // Stays empty when tic fails or its output cannot be opened; callers take empty as failure.
    std::vector<uint8_t> bytes;
    if (std::system(command.c_str()) == 0) {
        // The entry is filed under its first name's first letter: "tt-256|256" is read from
        // t/tt-256.
        const std::string name = source.substr(0, source.find('|'));
        std::ifstream file(dir / name.substr(0, 1) / name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::filesystem::remove_all(dir);
    return bytes;
}

// Source must begin with the entry's name, ended by '|', since Compile finds the output by it. A
// count of -1 in Expected is a valid entry that gives no number of colours.
struct TEntryCase {
    std::string Source;
    TTerminfoColours Expected;
};

// 16-bit and 32-bit numbers (a count past 32767 needs the wider format), RGB as a flag or a
// number, Tc, and extended capabilities that say nothing of colour.
const TEntryCase EntryCases[] = {
    {"tt-plain|plain, cols#80, lines#24, colors#8, bel=^G,\n", {true, 8, false}},
    {"tt-256|256, colors#256, pairs#32767, AX, XT, Ms=\\E]52;%p1%s;%p2%s^G,\n", {true, 256, false}},
    {"tt-rgb|rgb, colors#0x1000000, pairs#0x10000, RGB, setaf=\\E[38;2;%p1%dm,\n", {true, 0x1000000, true}},
    {"tt-tc|tc, colors#256, Tc, Ss=\\E[%p1%d q,\n", {true, 256, true}},
    {"tt-bits|bits, colors#256, AX, RGB#8,\n", {true, 256, true}},
    {"tt-none|none, cols#80,\n", {true, -1, false}},
};

TEST(Terminfo, ReadsColoursFromCompiledEntries)
{
    if (std::system("command -v tic >/dev/null") != 0)
        GTEST_SKIP() << "no terminfo compiler";
    for (const TEntryCase& c : EntryCases) {
        const std::vector<uint8_t> entry = Compile(c.Source);
        // Stops here if tic refused the source, so that this is not mistaken for a fault in the
        // reader.
        ASSERT_FALSE(entry.empty()) << c.Source;
        EXPECT_EQ(ReadTerminfoColours(entry), c.Expected) << c.Source;
    }
}

// Every cut of an entry, and entries with bytes changed at random, are read without reading
// outside them; a cut inside the standard part is no entry.
TEST(Terminfo, SurvivesCutAndDamagedEntries)
{
    if (std::system("command -v tic >/dev/null") != 0)
        GTEST_SKIP() << "no terminfo compiler";
    std::mt19937 rng(3);
    for (const TEntryCase& c : EntryCases) {
        const std::vector<uint8_t> entry = Compile(c.Source);
        for (size_t n = 0; n < entry.size(); ++n) {
            // A copy of exactly n bytes, so that a read past the cut also leaves the allocation,
            // where an address sanitizer can notice it.
            const std::vector<uint8_t> cut(entry.begin(), entry.begin() + static_cast<ptrdiff_t>(n));
            const TTerminfoColours colours = ReadTerminfoColours(cut);
            // A compiled entry opens with a header of six 16-bit numbers, 12 bytes, so nothing
            // shorter can be valid. Longer cuts need only be survived.
            if (n < 12) {
                EXPECT_FALSE(colours.Valid) << n;
            }
        }
        for (int i = 0; i < 2000; ++i) {
            std::vector<uint8_t> damaged = entry;
            for (int k = 0; k < 3; ++k)
                damaged[rng() % damaged.size()] = static_cast<uint8_t>(rng());
            // The result is ignored: damage may still leave a readable entry, with any numbers in
            // it.
            ReadTerminfoColours(damaged);
        }
    }
    EXPECT_FALSE(ReadTerminfoColours({}).Valid);
}

// Entry(256, true) compiles "tt-e|e, colors#256, RGB,". Every entry has the same name, which works
// because Compile clears its folder each time.
std::vector<uint8_t> Entry(int32_t colours, bool rgb)
{
    std::string source = "tt-e|e, colors#" + std::to_string(colours) + ",";
    if (rgb)
        source += " RGB,";
    return Compile(source + "\n");
}

TEST(ColourDepth, FollowsTheEnvironmentThenTheEntryThenTheName)
{
    if (std::system("command -v tic >/dev/null") != 0)
        GTEST_SKIP() << "no terminfo compiler";
    // The empty vector stands for a terminal with no terminfo entry.
    const std::vector<uint8_t> none, eight = Entry(8, false), many = Entry(256, false),
                                     rgb = Entry(256, true);
    struct TCase {
        TColourEnvironment Environment;
        const std::vector<uint8_t>* Terminfo;
        TColourSupport Expected;
    };
    const TColourSupport direct{TColourDepth::Direct, false}, c256{TColourDepth::Colours256, false},
        c16{TColourDepth::Colours16, false}, linux{TColourDepth::Colours16, true};
    // Neighbouring cases show which input wins. The linux terminal stays at 16 colours even with
    // "truecolor" set. An 8-colour entry for xterm gives 16 colours, but 256 when the last string
    // is "XTerm(379)". VTE version 7006 gives direct colour while 3405 stays at 256, so the limit
    // lies between them.
    const TCase cases[] = {
        {{"xterm-256color", "truecolor", "", "", false, ""}, &many, direct},
        {{"screen", "24bit", "", "", false, ""}, &eight, direct},
        {{"xterm-256color", "", "", "", false, ""}, &many, c256},
        {{"xterm-256color", "", "", "", false, ""}, &none, c256},
        {{"xterm-256color", "", "", "", false, ""}, &rgb, direct},
        {{"xterm", "", "", "", false, ""}, &eight, c16},
        {{"xterm", "", "", "", false, "XTerm(379)"}, &eight, c256},
        {{"screen", "", "", "", false, "XTerm(379)"}, &eight, c256},
        {{"screen", "", "", "", false, ""}, &eight, c16},
        {{"xterm-direct", "", "", "", false, ""}, &none, direct},
        {{"linux", "truecolor", "", "", false, ""}, &eight, linux},
        {{"xterm-kitty", "", "", "", false, ""}, &none, direct},
        {{"xterm-256color", "", "", "7006", false, ""}, &many, direct},
        {{"xterm-256color", "", "", "3405", false, ""}, &many, c256},
        {{"xterm-256color", "", "iTerm.app", "", false, ""}, &many, direct},
        {{"xterm-256color", "", "", "", true, ""}, &many, direct},
        {{"", "", "", "", false, ""}, &none, c16},
        {{"dumb", "", "", "", false, ""}, &none, c16},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DetectColourSupport(c.Environment, *c.Terminfo), c.Expected)
            << c.Environment.Term << " / " << c.Environment.ColorTerm << " / " << c.Environment.VteVersion;
}

TEST(ColourDepth, TerminfoIsLookedForWhereNcursesLooks)
{
    // The empty item in "/a::/b" stands for the system's folders, so those come between /a and /b.
    // Each folder is tried with the name's first letter and then with its code in hex: 'x' is 78.
    const std::vector<std::string> paths = TerminfoCandidates("xterm", "/t", "/home/u", "/a::/b");
    const std::vector<std::string> expected = {
        "/t/x/xterm",
        "/t/78/xterm",
        "/home/u/.terminfo/x/xterm",
        "/home/u/.terminfo/78/xterm",
        "/a/x/xterm",
        "/a/78/xterm",
        "/etc/terminfo/x/xterm",
        "/etc/terminfo/78/xterm",
        "/lib/terminfo/x/xterm",
        "/lib/terminfo/78/xterm",
        "/usr/share/terminfo/x/xterm",
        "/usr/share/terminfo/78/xterm",
        "/b/x/xterm",
        "/b/78/xterm",
    };
    // Guards the iterator range below. Further candidates may follow the expected ones.
    ASSERT_GE(paths.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(paths.begin(), paths.begin() + static_cast<ptrdiff_t>(expected.size())),
        expected);
    // A name that is empty, holds a slash or is ".." gives no path at all, so it cannot lead out
    // of the terminfo folders.
    for (const char* term : {"", "../../etc/passwd", "a/b", ".."})
        EXPECT_TRUE(TerminfoCandidates(term, "", "", "").empty()) << term;
}

TEST(ColourPalettes, PaletteEntriesAreXtermsFixedColours)
{
    // From 16 the entries form a 6 x 6 x 6 cube, 16 + 36r + 6g + b: 196 is r = 5, pure red. From
    // 232 they are greys, 8 + 10 per step: 255 is 8 + 230 = 238, or EE.
    EXPECT_EQ(Palette256Colour(16), 0x000000u);
    EXPECT_EQ(Palette256Colour(21), 0x0000FFu);
    EXPECT_EQ(Palette256Colour(196), 0xFF0000u);
    EXPECT_EQ(Palette256Colour(231), 0xFFFFFFu);
    EXPECT_EQ(Palette256Colour(232), 0x080808u);
    EXPECT_EQ(Palette256Colour(255), 0xEEEEEEu);
}

// Undoes the sRGB curve for one channel of 0 to 255, giving light from 0 to 1. The darkest values
// lie on a straight line: 10 / 255 = 0.039 is divided, 11 / 255 = 0.043 takes the power.
double Linear(uint32_t c)
{
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Oklab distance, worked out here on its own.
double Distance(uint32_t x, uint32_t y)
{
    // Linear RGB is mixed into three cone responses, their cube roots are taken, and a second mix
    // gives lightness and two colour axes.
    const auto lab = [](uint32_t rgb) {
        const double r = Linear(rgb >> 16 & 0xFF), g = Linear(rgb >> 8 & 0xFF), b = Linear(rgb & 0xFF);
        const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
        const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
        const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
        return std::array<double, 3>{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
                                     1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                                     0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
    };
    const auto a = lab(x), b = lab(y);
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Each palette colour maps to itself. Any colour maps to an entry of the right range, the one
// nearest to the colour the table holds for it; so it lies no further from the colour than the
// nearest entry does plus twice the step to that held colour.
TEST(ColourPalettes, TablesGiveTheNearestEntry)
{
    // No cube grey (0, 95, 135, 175, 215, 255) equals a ramp grey (8, 18, up to 238), so each
    // colour has just one index to come back to.
    for (int32_t i = 16; i < 256; ++i)
        EXPECT_EQ(Nearest256(Palette256Colour(i)), i) << i;
    for (uint8_t i = 0; i < 16; ++i)
        EXPECT_EQ(Nearest16(Sgr16Colours[i]), i) << int{i};
    for (uint8_t i = 0; i < 8; ++i)
        EXPECT_EQ(Nearest8(Sgr16Colours[i]), i) << int{i};
    EXPECT_EQ(Nearest8(0xFF0000), 1);  // bright red as a background: the normal red
    std::mt19937 rng(5);
    for (int32_t n = 0; n < 20000; ++n) {
        const uint32_t rgb = static_cast<uint32_t>(rng()) & 0xFFFFFF;
        const uint32_t held = TableColourOf(rgb);
        const uint8_t table = Nearest256(rgb);
        ASSERT_GE(table, 16);
        EXPECT_EQ(table, Nearest256Exact(held)) << rgb;
        // By the triangle inequality, going to the held colour and back adds at most two steps.
        // With a step of 0.01 and the nearest entry 0.05 away, the table's may be 0.07 away. The
        // 1e-4 absorbs rounding.
        const double slack = 2 * Distance(rgb, held) + 1e-4;
        EXPECT_LE(Distance(rgb, Palette256Colour(table)),
                  Distance(rgb, Palette256Colour(Nearest256Exact(rgb))) + slack)
            << rgb;
        // Searched from the held colour, not from rgb: near a border between two entries the two
        // searches may differ.
        EXPECT_EQ(Nearest16(rgb), NearestOf(held, Sgr16Colours, 16)) << rgb;
        EXPECT_EQ(Nearest8(rgb), NearestOf(held, Sgr16Colours, 8)) << rgb;
    }
}

// A dark colour keeps its shade: matched by how it looks, not by its light.
TEST(ColourPalettes, ShadowsStayVisible)
{
    // 3A is 58 = 8 + 5 * 10, the ramp's sixth grey, so 232 + 5 = 237.
    EXPECT_EQ(Nearest256(0x3A3A3A), 237);  // grey 58: the ramp's 58
    EXPECT_NE(Nearest256(0x300000), 16);   // a dark red is no black
}

}  // namespace
