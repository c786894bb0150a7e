// tarvo-chafa-compare OUTDIR: how close the lookup table's cells come to a few pictures, beside
// chafa's 16-colour output of the same pictures with the same characters (blank, shades, full
// block), both judged as the terminal shows them (common/CellModel.h) by CIELAB 1976 distance
// per cell. chafa is only needed for this comparison; without it the table's figures alone are
// printed.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ShowSettings.h"
#include "builder/AsciiTableBuilder.h"
#include "builder/MeshBuilder.h"
#include "builder/PictureBuilder.h"
#include "common/Lab.h"
#include "common/PngWriter.h"
#include "math/FluxMatrix.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"

namespace {

using TClock = std::chrono::steady_clock;

// One console cell in a form common to both converters. Quarters is the share of the foreground in
// the cell, from 0 for a blank to 4 for the full block.
struct TCell {
    int32_t Quarters;
    uint32_t Fg, Bg;  // 0xRRGGBB
};

// Pixel i of asked is compared with cell i, so asked must be ConsoleWidth by ConsoleHeight and
// cells must be in row order with at least ConsoleCellCount entries. The mask drops the alpha
// byte, which is not part of the colour.
double MeanDeltaE(const TSystemSurface& asked, const std::vector<TCell>& cells)
{
    double sum = 0;
    for (int32_t i = 0; i < ConsoleCellCount; ++i) {
        const TCell& cell = cells[static_cast<size_t>(i)];
        const TRgbF shown = MixShade<TerminalShadeMix>(cell.Fg, cell.Bg, cell.Quarters);
        sum += DeltaE76(RgbToLab(shown), RgbToLab(asked.Bits()[i] & 0xFFFFFF));
    }
    return sum / ConsoleCellCount;
}

// chafa writes SGR colours in ANSI order (bit 0 red, bit 2 blue); the console's attribute
// order has them the other way round.
uint32_t AnsiColour(int32_t ansi)
{
    // Bits 0 and 2 change places while green and the bright bit stay: ANSI 1 (red) becomes 4, and
    // 12 (bright blue) becomes 9.
    return ConsolePalette[(ansi & 8) | (ansi & 1) << 2 | (ansi & 2) | (ansi & 4) >> 2];
}

// Reads chafa's symbols output: SGR colour codes, reverse video, and one character per cell.
bool ParseChafa(const std::string& text, std::vector<TCell>& cells)
{
    // Colours and reverse video carry over from cell to cell until a code changes them, so they
    // live outside the loop. The start values are the same as those a reset restores.
    int32_t fg = 7, bg = 0;
    bool reverse = false;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            size_t j = i + 2;
            // The list starts with one zero so that a sequence without digits, "ESC[m", acts as a
            // reset. "ESC[7;31m" is gathered as 7 and 31, each semicolon opening a new number.
            std::vector<int32_t> params{0};
            while (j < text.size() &&
                   ((text[j] >= '0' && text[j] <= '9') || text[j] == ';' || text[j] == '?')) {
                if (text[j] == ';')
                    params.push_back(0);
                else if (text[j] != '?')
                    params.back() = params.back() * 10 + (text[j] - '0');
                ++j;
            }
            // Only sequences ending in "m" set colours. Others, such as those that hide the
            // cursor, are stepped over without effect, and codes not listed below are ignored.
            if (j < text.size() && text[j] == 'm')
                for (int32_t p : params) {
                    if (p == 0)
                        fg = 7, bg = 0, reverse = false;
                    else if (p == 7)
                        reverse = true;
                    else if (p == 27)
                        reverse = false;
                    else if (p >= 30 && p <= 37)
                        fg = p - 30;
                    else if (p >= 90 && p <= 97)
                        fg = p - 90 + 8;
                    else if (p >= 40 && p <= 47)
                        bg = p - 40;
                    else if (p >= 100 && p <= 107)
                        bg = p - 100 + 8;
                    else if (p == 39)
                        fg = 7;
                    else if (p == 49)
                        bg = 0;
                }
            // j stands on the final letter, so parsing resumes after it.
            i = j + 1;
            continue;
        }
        // Line ends take up no cell; the grid is recovered from the order of the cells alone.
        if (c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        // Stays -1 for any character outside the five known ones, which makes the whole parse fail
        // instead of scoring a wrong cell.
        int32_t quarters = -1;
        if (c == ' ') {
            quarters = 0;
            i += 1;
        } else if (c == 0xE2 && i + 2 < text.size()) {
            // The shades and the full block are three bytes each in UTF-8, all starting with E2
            // 96, so the last byte tells them apart.
            const unsigned char b1 = static_cast<unsigned char>(text[i + 1]),
                                b2 = static_cast<unsigned char>(text[i + 2]);
            if (b1 == 0x96 && b2 == 0x88)
                quarters = 4;  // U+2588 full block
            else if (b1 == 0x96 && b2 == 0x91)
                quarters = 1;  // U+2591 light shade
            else if (b1 == 0x96 && b2 == 0x92)
                quarters = 2;
            else if (b1 == 0x96 && b2 == 0x93)
                quarters = 3;
            i += 3;
        } else {
            ++i;
        }
        if (quarters < 0)
            return false;
        // The swap for reverse video is made per cell, which leaves fg and bg as the codes set
        // them for when reverse is switched off.
        const uint32_t f = AnsiColour(fg), b = AnsiColour(bg);
        cells.push_back({quarters, reverse ? b : f, reverse ? f : b});
    }
    // Too few or too many cells is a failure as well. The cells read so far stay in the vector,
    // and main prints their number.
    return cells.size() == static_cast<size_t>(ConsoleCellCount);
}

// Renders the third of the show's meshes, turned about X and then Z, under a red, a green and a
// blue light from different sides. The camera looks at the origin from 260 units down the Z axis.
// The target is cleared to opaque black first, so pixels that the mesh does not cover are black.
TSystemSurface Knot()
{
    const std::vector<TNamedMesh> meshes = ShowMeshes();
    TFluxMesh4 mesh;
    mesh.Assign(ToFluxMesh(meshes[2].Mesh));
    TFluxScene scene;
    scene.AspectFactor = SceneAspectFactor;
    scene.Lights.Add({{250, 60, -120, 1}, {0, 0}, 4000.0f, 0x00FF0000, 0x00FFBB00});
    scene.Lights.Add({{-80, 250, -150, 1}, {0, 0}, 4000.0f, 0x0000FF00, 0x0000FFAB});
    scene.Lights.Add({{-60, -90, -250, 1}, {0, 0}, 4000.0f, 0x000000FF, 0x009500FF});
    TFluxMatrix world, view;
    world.RotateX(1.2);
    world.RotateZ(0.4);
    scene.AddMesh(mesh, *world.Matrix, 0x00FFFFFF);
    view.LookAt({0, 0, -260, 1}, {0, 0, 0, 1}, {0, 1, 0, 1});
    scene.Transform(*view.Matrix);
    TSystemSurface target;
    target.SetSize(PictureWidth, PictureHeight);
    target.Clear(0xFF000000);
    scene.Render(target);
    return target;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvo-chafa-compare OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    // The table must be loaded before any conversion below.
    if (!LoadBuiltAsciiTable())
        return 1;
    // Runs chafa once with its output discarded; a zero exit status means that it can be used.
    const bool haveChafa = std::system("chafa --version > /dev/null 2>&1") == 0;

    const std::pair<const char*, TSystemSurface> pictures[] = {
        {"chaos", MakeChaosPicture()}, {"hell", MakeHellPicture()}, {"knot", Knot()}};
    for (const auto& [name, picture] : pictures) {
        // What the converter is asked for: the picture shrunk as the controller shrinks it.
        TAsciiDevice device;
        // The picture goes into the device's surface from (1, 1), not (0, 0), which is why the
        // copy below reads at x + 1 and y + 1.
        device.Surface->StretchBilinear(picture, 1, 1, ConsoleWidth, ConsoleHeight, 0, 0, picture.Width,
                                        picture.Height);
        // A copy without that border, one pixel per cell. Both converters are judged against it,
        // and chafa reads it as its input, so neither gets a finer picture than the other.
        TSystemSurface asked;
        asked.SetSize(ConsoleWidth, ConsoleHeight);
        for (int32_t y = 0; y < ConsoleHeight; ++y)
            for (int32_t x = 0; x < ConsoleWidth; ++x)
                asked.ScanLine(y)[x] = 0xFF000000u | device.Surface->GetPixel(x + 1, y + 1);

        std::vector<TCharCell> cells(ConsoleCellCount, TCharCell{32, 0, 0});
        constexpr int32_t rounds = 1000;
        const auto start = TClock::now();
        // A single conversion is too short to time well, so the same surface is converted 1000
        // times and the time averaged. Each round writes the same cells, and the last result is
        // the one judged.
        for (int32_t r = 0; r < rounds; ++r)
            device.ConvertPlain(TConsoleCells(cells.data(), ConsoleCellCount));
        const double ourUs =
            std::chrono::duration<double, std::micro>(TClock::now() - start).count() / rounds;
        std::vector<TCell> ours;
        // The low four bits of the attribute select the foreground and the next four the
        // background: 0x1F is colour 15 on colour 1.
        for (const TCharCell& c : cells)
            ours.push_back(
                {ShadeQuarters(c.Char), ConsolePalette[c.Attr & 15], ConsolePalette[(c.Attr >> 4) & 15]});
        std::printf("%-6s mean dE76 of the table: %5.2f in %4.1f us", name, MeanDeltaE(asked, ours), ourUs);

        if (haveChafa) {
            const std::string png = dir + "/compare-" + name + ".png";
            WritePng(png, asked);
            // chafa as it comes, and told to match colours as they are (no contrast boost) in its
            // perceptual colour space.
            for (const char* options : {"", "--preprocess off --color-space din99d "}) {
                // The 80x50 size and the stretching make the cell count match the one ParseChafa
                // demands, and the symbol classes keep to the characters it knows. The options go
                // directly before the file name, so a non-empty set must end in a space.
                const std::string command =
                    std::string("chafa --format symbols --colors 16 --symbols space+solid+stipple "
                                "--size 80x50 --stretch --dither none --animate off ") +
                    options + png;
                // This time includes starting the process and reading the PNG, unlike the table's
                // figure, which covers the conversion alone.
                const auto chafaStart = TClock::now();
                FILE* pipe = popen(command.c_str(), "r");
                std::string text;
                char buffer[65536];
                // Reads until the pipe is empty. If popen failed, the text stays empty, ParseChafa
                // returns false and the line reports 0 cells.
                for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                    text.append(buffer, n);
                if (pipe)
                    pclose(pipe);
                const double chafaMs =
                    std::chrono::duration<double, std::milli>(TClock::now() - chafaStart).count();
                std::vector<TCell> theirs;
                if (ParseChafa(text, theirs))
                    std::printf("   chafa%s: %5.2f in %5.1f ms", *options ? " (matching)" : "",
                                MeanDeltaE(asked, theirs), chafaMs);
                else
                    std::printf("   chafa: output not understood (%zu cells)", theirs.size());
            }
        }
        // Ends the line begun with the table's figure, so each picture gets one line with or
        // without chafa.
        std::printf("\n");
    }
    return 0;
}
