// The titles as the show draws them with the fonts of the built archive: played through the
// schedule row by row, stopped where each block holds still, and looked at. Every text must lie
// inside the picture and centred where the schedule puts it.
//
// With TARVO_TITLE_STILLS set to a folder, each still is also written there as a PNG: the
// 160 x 100 picture enlarged 4 times, and the 80 x 50 console cells it converts into.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/Dynamic_Bass.h"
#include "common/CellPictures.h"
#include "common/PngWriter.h"
#include "content/TalvexDb.h"
#include "content/TalvexXML.h"
#include "parts/PartTitles.h"
#include "scripts/CommonScriptHelpers.h"
#include "streams/MemoryStreams.h"
#include "surfaces/AsciiDraw.h"
#include "titles/TitleFixture.h"

namespace {

// At speed 6 and tempo 125 a row lasts 0.12 s: 7.2 ticks.
float RowPosition(int64_t tick)
{
    return static_cast<float>(std::floor(static_cast<double>(tick) / 7.2) / 64);
}

class TitleStills : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TTXDb archive;
        archive.SetFileName(std::string(std::getenv("TARVO_OUT")) + "/tarvo");
        archive.OpenMode = omOpenExisting;
        TMemoryStream table;
        TableLoaded = archive.ReadStream("asciilookup.data", table, AsciiTableBytes) &&
                      (table.Seek(0), ReadAsciiTable(table));
    }

    void SetUp() override
    {
        ASSERT_TRUE(TableLoaded);
        Random.seed(3);
        const std::string path = std::string(std::getenv("TARVO_OUT")) + "/tarvo";
        TTXDb archive;
        archive.SetFileName(path);
        archive.OpenMode = omOpenExisting;
        for (auto [name, slot] : {std::pair{"tahoma", &FontTahoma},
                                  {"diskus", &FontDiskus},
                                  {"benguiat", &FontBenguiat},
                                  {"smaller", &FontSmaller}}) {
            // What LoadFont does with a link, with the archive named by path instead.
            const int32_t image = SurfaceList.LoadFromArchive(std::string(name) + ".image", archive);
            ASSERT_GE(image, 0) << name;
            const std::unique_ptr<TXMLNode> descriptor =
                LoadXMLFromArchiveFile(std::string(name) + ".xml", path);
            ASSERT_TRUE(descriptor) << name;
            const int32_t index = FontList.AddFont();
            Stage.Set(*slot, index);
            TTalvexFont& font = *FontList.Item(index);
            ASSERT_TRUE(font.LoadDescriptor(*descriptor)) << name;
            font.DropGlyphsOutside(*SurfaceList.Item(image));
            font.ImageIndex = image;
        }
        Titles = NewScript<TTitlesScript>(&Show);
    }

    void TearDown() override
    {
        Show.RemoveAll();
        Stage.SetMusicPosition(0);
    }

    // Plays on to the first row at or after the position, then draws the frame.
    void PlayTo(float position)
    {
        while (RowPosition(Tick) < position) {
            Stage.SetMusicPosition(RowPosition(Tick++));
            Show.UpdateTree();
        }
        Stage.SetMusicPosition(RowPosition(Tick));
        Render.Clear(0xFF000000);
        Show.RenderTree();
    }

    // The lit area of the rows top ... bottom - 1.
    TLitBox LitRows(int32_t top, int32_t bottom) const
    {
        TSystemSurface band;
        band.SetSize(Render.Width, bottom - top);
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 0; x < Render.Width; ++x)
                band.ScanLine(y - top)[x] = Render.GetPixel(x, y);
        TLitBox box = LitBox(band);
        box.Top += top;
        box.Bottom += top;
        return box;
    }

    void WriteStill(const std::string& name) const
    {
        const char* dir = std::getenv("TARVO_TITLE_STILLS");
        if (!dir)
            return;
        TSystemSurface big;
        big.SetSize(Render.Width * 4, Render.Height * 4);
        for (int32_t y = 0; y < big.Height; ++y)
            for (int32_t x = 0; x < big.Width; ++x)
                big.ScanLine(y)[x] = Render.GetPixel(x / 4, y / 4);
        EXPECT_TRUE(WritePng(std::string(dir) + "/titles-" + name + "-picture.png", big));
        TAsciiDevice device;
        device.Surface->StretchBilinear(Render, 1, 1, ConsoleWidth, ConsoleHeight, 0, 0, Render.Width,
                                        Render.Height);
        TCharCell cells[ConsoleCellCount];
        for (TCharCell& c : cells)
            c = {32, 0, 0};
        device.Convert(cells);
        TSystemSurface shown;
        TCellPainter(8, 16, TShadeStyle::Mixed).PaintConsole(cells, shown);
        EXPECT_TRUE(WritePng(std::string(dir) + "/titles-" + name + "-cells.png", shown));
    }

    static inline bool TableLoaded = false;
    TShowStage Stage;
    TSystemSurfaces& SurfaceList = Stage.Bind(Surfaces);
    TTalvexFonts& FontList = Stage.Bind(Fonts);
    TSystemSurface& Render = Stage.BindRenderSurface();
    TScriptObject Show{nullptr};
    TTitlesScript* Titles = nullptr;
    int64_t Tick = 0;
};

// A text block as the schedule places it: the rows it lies in, and the centre it must have.
struct TPlaced {
    const char* Name;
    int32_t Top, Bottom;  // the band of rows to look in
    double CentreX;       // where the schedule centres it
};

void ExpectPlaced(const TLitBox& box, const TPlaced& p)
{
    ASSERT_FALSE(box.Empty()) << p.Name;
    EXPECT_GT(box.Left, 0) << p.Name;
    EXPECT_LT(box.Right, 160) << p.Name;
    EXPECT_GE(box.Top, 0) << p.Name;
    EXPECT_LE(box.Bottom, 100) << p.Name;
    // A text is centred on its advances, which run on past the last glyph's picture, so the
    // picture sits two or three pixels left of the centre.
    EXPECT_NEAR(box.CentreX(), p.CentreX, 3.5) << p.Name << " " << box.Left << ".." << box.Right;
}

TEST_F(TitleStills, EveryBlockHoldsStillWholeInsideThePictureAndCentred)
{
    struct TStill {
        float Position;
        const char* Name;
        std::vector<TPlaced> Texts;
    };
    const TStill stills[] = {
        {0.78f, "intro", {{"Ostrel", 28, 52, 78}, {"Vessa", 52, 70, 78}, {"presents", 72, 90, 80}}},
        {2.4f, "name", {{"Tarvo!", 30, 70, 80}}},
        // "Break" leaves as "thing!" arrives: two stills, each with the words that hold.
        {3.33f, "slogan-1", {{"Break", 20, 37, 80}, {"this", 40, 60, 80}}},
        {3.45f, "slogan-2", {{"this", 40, 60, 80}, {"thing!", 60, 80, 80}}},
        {5.5f, "credits-code", {{"Credits", 8, 32, 80}, {"Code", 40, 60, 81}, {"Quillon", 66, 86, 81}}},
        {6.1f, "credits-music", {{"Credits", 8, 32, 80}, {"Music", 40, 60, 81}, {"Dravik", 66, 86, 81}}},
    };
    for (const TStill& still : stills) {
        PlayTo(still.Position);
        WriteStill(still.Name);
        for (const TPlaced& text : still.Texts)
            ExpectPlaced(LitRows(text.Top, text.Bottom), text);
    }
}

TEST_F(TitleStills, SentencesScrollThroughThePictureAtTheTopAndNearTheBottom)
{
    // Each runs for one order (460.8 ticks) at 2 pixels a tick from the right edge: it must
    // have left the picture by then.
    TTalvexFont& font = *FontList.Item(FontBenguiat);
    font.Scale = 2;
    font.GlyphSpacing = -2;
    for (const char* sentence : {"This damn wall of plastic boxes is quite unstable!",
                                 "The demo loops, press Escape to exit at any time."}) {
        const float width = font.TextExtent(sentence).x;
        std::printf("%s: %.0f pixels\n", sentence, width);
        EXPECT_LT(160 + width, 2 * 460.8) << sentence;
    }

    PlayTo(4.5f);
    WriteStill("wall-sentence");
    const TLitBox wall = LitBox(Render);
    ASSERT_FALSE(wall.Empty());
    EXPECT_EQ(wall.Top, 0);  // drawn from 4 rows above the picture
    PlayTo(7.5f);
    WriteStill("loop-sentence");
    const TLitBox loop = LitBox(Render);
    ASSERT_FALSE(loop.Empty());
    EXPECT_GE(loop.Top, 74);
    EXPECT_LE(loop.Bottom, 100);
}

}  // namespace
