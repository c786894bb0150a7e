// tarvo-preview OUTDIR: pictures of the content to look at.
//   font-NAME-atlas.png   each font's glyph picture, enlarged over dark grey, line cells in red
//   table-sweep.png       a colour sweep: the colours asked for | the colours the table's cells
//                         stand for | the cells up close, shades as their dots
//   convert-NAME.png      a 160 x 100 picture shrunk and converted by the show's own converter,
//                         beside the source, as the terminal shows the cells
//   titles-N.png          title cards drawn by the show's font code at the titles part's scale and
//                         places, beside the cells the converter makes of them
//   mesh-NAME.png         each mesh drawn by the show's scene under three coloured lights, as a
//                         3D part would frame it, then converted the same way
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/ShowSettings.h"
#include "builder/AsciiTableBuilder.h"
#include "builder/FontBuilder.h"
#include "builder/MeshBuilder.h"
#include "builder/PictureBuilder.h"
#include "common/CellPictures.h"
#include "common/PngWriter.h"
#include "common/ShowStage.h"
#include "content/TalvexXML.h"
#include "content/fonts/EmuFonts.h"
#include "math/FluxMatrix.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"
#include "streams/MemoryStreams.h"
#include "surfaces/AsciiDraw.h"

namespace {

TPixel Mix(TPixel p, uint32_t background)
{
    const uint32_t a = p >> 24;
    uint32_t c = 0;
    for (int s = 0; s < 24; s += 8)
        c |= (((p >> s & 255) * a + (background >> s & 255) * (255 - a)) / 255) << s;
    return 0xFF000000u | c;
}

// Nearest-neighbour enlargement, blended over a background by alpha.
TSystemSurface Enlarge(const TSystemSurface& source, int32_t fx, int32_t fy, uint32_t background)
{
    TSystemSurface out;
    out.SetSize(source.Width * fx, source.Height * fy);
    for (int32_t y = 0; y < out.Height; ++y)
        for (int32_t x = 0; x < out.Width; ++x)
            out.ScanLine(y)[x] = Mix(source.GetPixel(x / fx, y / fy), background);
    return out;
}

// Pictures side by side with a gap of 8 dark pixels.
TSystemSurface Beside(std::initializer_list<const TSystemSurface*> parts)
{
    int32_t width = 0, height = 0;
    for (const TSystemSurface* p : parts) {
        width += p->Width + 8;
        height = std::max(height, p->Height);
    }
    TSystemSurface out;
    out.SetSize(width - 8, height);
    out.Clear(0xFF202020);
    int32_t x0 = 0;
    for (const TSystemSurface* p : parts) {
        for (int32_t y = 0; y < p->Height; ++y)
            std::copy_n(p->ScanLine(y), p->Width, out.ScanLine(y) + x0);
        x0 += p->Width + 8;
    }
    return out;
}

bool WriteFontAtlas(const std::string& dir, const TFontRole& role)
{
    TBuiltFont font;
    if (!BuildFont(role, font))
        return false;
    constexpr int32_t factor = 4;
    TSystemSurface big = Enlarge(font.Image, factor, factor, 0x202020);
    for (const TGlyphBox& g : font.Glyphs) {
        const int32_t top = (g.Y - g.Top) * factor, bottom = (g.Y - g.Top + role.CellHeight) * factor - 1;
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x : {g.X * factor - 1, (g.X + g.Width) * factor})
                if (TPixel* row = big.ScanLine(y);
                    row && x >= 0 && x < big.Width && (row[x] & 0xFFFFFF) == 0x202020)
                    row[x] = 0xFF700000;
    }
    return WritePng(dir + "/font-" + role.Name + "-atlas.png", big);
}

TPixel Hsv(double h, double s, double v)
{
    const double c = v * s, hp = std::fmod(h, 360.0) / 60.0, x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hp)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    const double m = v - c;
    auto ch = [](double t) { return static_cast<uint32_t>(std::lround(std::clamp(t, 0.0, 1.0) * 255)); };
    return 0xFF000000u | ch(r + m) << 16 | ch(g + m) << 8 | ch(b + m);
}

// Hue across; from white through the pure hues down to black; a grey ramp in the last rows.
TSystemSurface MakeSweep(int32_t width, int32_t height)
{
    TSystemSurface sweep;
    sweep.SetSize(width, height);
    const int32_t greyRows = height / 10, colourRows = height - greyRows;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            TPixel p;
            if (y >= colourRows) {
                const uint32_t g = static_cast<uint32_t>(std::lround(255.0 * x / (width - 1)));
                p = 0xFF000000u | g * 0x010101u;
            } else {
                const double t = static_cast<double>(y) / (colourRows - 1), h = 360.0 * x / width;
                p = t < 0.5 ? Hsv(h, t * 2, 1.0) : Hsv(h, 1.0, 1.0 - (t - 0.5) * 2);
            }
            sweep.ScanLine(y)[x] = p;
        }
    return sweep;
}

bool WriteTableSweep(const std::string& dir)
{
    const TSystemSurface sweep = MakeSweep(ConsoleWidth, ConsoleHeight);
    TCharCell cells[ConsoleCellCount];
    for (int32_t i = 0; i < ConsoleCellCount; ++i) {
        const TAsciiEntry& e = AsciiTable[static_cast<size_t>(AsciiIndex(sweep.Bits()[i]))];
        cells[i] = {e.Char, 0, e.Attr};
    }
    const TCellPainter far(8, 16, TShadeStyle::Mixed), close(8, 16, TShadeStyle::Pattern);
    TSystemSurface shown, dots;
    far.PaintConsole(cells, shown);
    close.PaintConsole(cells, dots);
    const TSystemSurface asked = Enlarge(sweep, 8, 16, 0);
    return WritePng(dir + "/table-sweep.png", Beside({&asked, &shown, &dots}));
}

// The controller's road for one frame: shrink 160 x 100 into the converter's framed input,
// convert, show the cells.
bool WriteConversion(const std::string& dir, const std::string& name, const TSystemSurface& picture)
{
    TAsciiDevice device;
    device.Surface->StretchBilinear(picture, 1, 1, ConsoleWidth, ConsoleHeight, 0, 0, picture.Width,
                                    picture.Height);
    TCharCell cells[ConsoleCellCount] = {};
    for (TCharCell& c : cells)
        c = {32, 0, 0};
    device.Convert(cells);
    const TCellPainter painter(8, 16, TShadeStyle::Mixed);
    TSystemSurface shown;
    painter.PaintConsole(cells, shown);
    // The converter reads no alpha, so neither does the picture of its input.
    TSystemSurface opaque;
    opaque.CopyFrom(picture);
    opaque.ForceOpaque();
    const TSystemSurface source = Enlarge(opaque, 4, 8, 0);
    return WritePng(dir + "/convert-" + name + ".png", Beside({&source, &shown}));
}

// Three coloured lights at radius 250 and an eye `distance` away, as the knot parts set them.
TSystemSurface RenderMesh(const TMeshData& data, float scale, float distance, double turn)
{
    TFluxMesh4 mesh;
    mesh.Assign(ToFluxMesh(data));
    TFluxScene scene;
    scene.AspectFactor = SceneAspectFactor;
    scene.Lights.Add({{250, 60, -120, 1}, {0, 0}, 4000.0f, 0x00FF0000, 0x00FFBB00});
    scene.Lights.Add({{-80, 250, -150, 1}, {0, 0}, 4000.0f, 0x0000FF00, 0x0000FFAB});
    scene.Lights.Add({{-60, -90, -250, 1}, {0, 0}, 4000.0f, 0x000000FF, 0x009500FF});
    TFluxMatrix world, view;
    world.Scale(scale, scale, scale);
    world.RotateZ(turn);
    world.RotateX(0.5 + turn);
    world.RotateY(turn * 0.5);
    scene.AddMesh(mesh, *world.Matrix, 0x00FFFFFF);
    view.LookAt({0, 0, -distance, 1}, {0, 0, 0, 1}, {0, 1, 0, 1});
    scene.Transform(*view.Matrix);
    TSystemSurface target;
    target.SetSize(PictureWidth, PictureHeight);
    target.Clear(0xFF000000);
    scene.Render(target);
    return target;
}

// The title schedule's texts in their fonts, colours and places, a few at a time.
bool WriteTitleCards(const std::string& dir)
{
    TShowStage stage;
    TSystemSurfaces& surfaces = stage.Bind(Surfaces);
    TSystemSurface& render = stage.BindRenderSurface();
    TTalvexFonts fonts;
    std::vector<TTalvexFont*> byRole;
    for (const TFontRole& role : ShowFontRoles()) {
        TBuiltFont built;
        if (!BuildFont(role, built))
            return false;
        auto image = std::make_unique<TSystemSurface>();
        image->CopyFrom(built.Image);
        TMemoryStream text;
        text.Write(built.Descriptor.data(), static_cast<int64_t>(built.Descriptor.size()));
        text.Seek(0);
        const std::unique_ptr<TXMLNode> root = LoadXMLFromStream(text);
        TTalvexFont* font = fonts.Item(fonts.AddFont());
        if (!root || !font->LoadDescriptor(*root))
            return false;
        font->ImageIndex = surfaces.Add(std::move(image));
        font->Scale = 2.0f;
        font->GlyphSpacing = static_cast<float>(role.ShowSpacing);
        font->SpaceWidth = role.Name == "benguiat" ? 5.0f : 4.0f;
        byRole.push_back(font);
    }
    TTalvexFont &tahoma = *byRole[0], &diskus = *byRole[1], &benguiat = *byRole[2], &smaller = *byRole[3];
    struct TLine {
        TTalvexFont* Font;
        const char* Text;
        float X, Y;
        uint32_t Top, Bottom;
        bool Centred;
    };
    const std::vector<std::vector<TLine>> cards = {
        {{&benguiat, "Ostrel", 78, 40, 0xFF00FF00, 0xFFFFE000, true},
         {&benguiat, "Vessa", 78, 60, 0xFF00FF00, 0xFFFFE000, true},
         {&tahoma, "presents", 80, 80, 0xFFFF0080, 0xFFFF0000, true}},
        {{&diskus, "Tarvo!", 80, 50, 0xFFFFE000, 0xFF00FF00, true}},
        {{&benguiat, "Break", 80, 30, 0xFFFFFFFF, 0xFF808080, true},
         {&benguiat, "this", 80, 50, 0xFFFFFFFF, 0xFF808080, true},
         {&benguiat, "thing!", 80, 70, 0xFFFFFFFF, 0xFF808080, true}},
        {{&benguiat, "Credits", 80, 19, 0xFF00D000, 0xFFFFFFFF, true},
         {&tahoma, "Code", 81, 50, 0xFFE0E000, 0xFFFFFFFF, true},
         {&smaller, "Quillon", 81, 75, 0xFFFFE000, 0xFF00FF00, true}},
        {{&benguiat, "This damn wall of plastic", 10, -4, 0xFFD00000, 0xFFFFE000, false},
         {&benguiat, "The demo loops, press", 10, 74, 0xFFD00000, 0xFFFFE000, false},
         {&tahoma, "Music", 81, 50, 0xFFE0E000, 0xFFFFFFFF, true}},
    };
    bool ok = true;
    for (size_t i = 0; i < cards.size(); ++i) {
        render.Clear(0xFF000000);
        for (const TLine& l : cards[i]) {
            if (l.Centred)
                l.Font->TextOutCentered(render, {l.X, l.Y}, l.Text, 1.0f, {l.Top, l.Bottom});
            else
                l.Font->TextOut(render, {l.X, l.Y}, l.Text, 1.0f, {l.Top, l.Bottom});
        }
        ok = WriteConversion(dir, "titles-" + std::to_string(i + 1), render) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvo-preview OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    bool ok = true;
    for (const TFontRole& role : ShowFontRoles())
        ok = WriteFontAtlas(dir, role) && ok;

    if (!LoadBuiltAsciiTable())
        return 1;
    ok = WriteTableSweep(dir) && ok;
    ok = WriteConversion(dir, "chaos", MakeChaosPicture()) && ok;
    ok = WriteConversion(dir, "hell", MakeHellPicture()) && ok;
    ok = WriteConversion(dir, "sweep", MakeSweep(PictureWidth, PictureHeight)) && ok;
    ok = WriteTitleCards(dir) && ok;
    for (const TNamedMesh& m : ShowMeshes()) {
        const std::string name = m.Key.substr(0, m.Key.find('.'));
        const bool box = name == "chamfer1" || name == "box1";
        const float distance = box                       ? 25.0f
                               : name == "wormhole"      ? 380.0f
                               : name == "mediumknot100" ? 300.0f
                                                         : 200.0f;
        ok =
            WriteConversion(dir, "mesh-" + name, RenderMesh(m.Mesh, box ? 10.0f : 1.0f, distance, 0.7)) && ok;
    }
    return ok ? 0 : 1;
}
