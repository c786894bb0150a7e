// The shared tool helpers: the cell model and the pictures of cells drawn in it.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/CellModel.h"
#include "common/CellPictures.h"
#include "common/PngWriter.h"
#include "surfaces/SystemSurfaces.h"

TEST(CellModel, ShadesMixInLinearLightAtQuarterSteps)
{
    struct Case {
        uint8_t Char;
        uint16_t Attr;
        uint32_t Rgb;
    };
    const Case cases[] = {
        {32, 0x00, 0x000000},  {32, 0xF0, 0xFFFFFF},
        {219, 0x0C, 0xFF0000}, {176, 0x0F, 0x898989},  // a quarter of white's light reads as 137
        {177, 0x0F, 0xBCBCBC},                         // half as 188
        {178, 0x0F, 0xE1E1E1},                         // three quarters as 225
        {177, 0x1E, 0xBCBC5C},                         // yellow over dark blue: blue is half of 128's light
        {178, 0x87, 0xB3B3B3},                         // light grey over dark grey
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellColor(c.Char, c.Attr), c.Rgb) << int(c.Char) << " " << c.Attr;
    // The translucent-fill model mixes the 8-bit values themselves: far darker over black.
    EXPECT_EQ(MixShadeRgb<TShadeMix::Srgb>(0xFFFFFF, 0x000000, 2), 0x808080u);
}

TEST(CellPictures, CellsBecomeBlocksInTheModelsColours)
{
    TCellPainter painter(8, 8);
    TCharCell cells[4] = {{32, 0, 0x90}, {177, 0, 0x0F}, {219, 0, 0x0A}, {220, 0, 0x0F}};
    TSystemSurface picture;
    painter.Paint(cells, 4, 1, picture);
    ASSERT_EQ(picture.Width, 32);
    ASSERT_EQ(picture.Height, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(picture.GetPixel(x, y), 0xFF0000FFu);
            EXPECT_EQ(picture.GetPixel(8 + x, y), 0xFFBCBCBCu);
            EXPECT_EQ(picture.GetPixel(16 + x, y), 0xFF00FF00u);
        }
    // Up close, a shade is its dots: half the pixels of the medium shade in each colour.
    TCellPainter close(8, 8, TShadeStyle::Pattern);
    close.Paint(cells, 4, 1, picture);
    int lit = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) {
            const TPixel p = picture.GetPixel(x, y);
            EXPECT_TRUE(p == 0xFFFFFFFFu || p == 0xFF000000u);
            lit += p == 0xFFFFFFFFu;
        }
    EXPECT_EQ(lit, 32);
}

TEST(CellPictures, TextIsDrawnWithTheMonospacedFace)
{
    TCellPainter painter;
    ASSERT_TRUE(painter.HasTextFont());
    // A letter, a blank and a box-drawing corner of code page 437.
    TCharCell cells[3] = {{'A', 0, 0x0F}, {' ', 0, 0x0F}, {200, 0, 0x0F}};
    TSystemSurface picture;
    painter.Paint(cells, 3, 1, picture);
    int ink[3] = {};
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < painter.CellHeight(); ++y)
            for (int x = 0; x < painter.CellWidth(); ++x)
                ink[c] += picture.GetPixel(c * painter.CellWidth() + x, y) != 0xFF000000u;
    EXPECT_GT(ink[0], 10);
    EXPECT_EQ(ink[1], 0);
    EXPECT_GT(ink[2], 10);
    EXPECT_LT(ink[2], painter.CellWidth() * painter.CellHeight() / 2);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "toolkit-cells.png";
    EXPECT_TRUE(WritePng(path.string(), picture));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);
}
