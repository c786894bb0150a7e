// What the title scripts need around them: Surfaces, Fonts and a 160 x 100 RenderSurface, a
// root to create scripts under, and fonts whose measures a test can work out by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/ShowStage.h"
#include "content/TalvexXML.h"
#include "scripts/CommonScriptHelpers.h"
#include "scripts/DemoScripts.h"

// The lit area of a surface; empty (Right <= Left) when nothing is lit.
struct TLitBox {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Empty() const { return Right <= Left; }
    double CentreX() const { return (Left + Right) / 2.0; }
    double CentreY() const { return (Top + Bottom) / 2.0; }
};

inline TLitBox LitBox(const TSystemSurface& s)
{
    TLitBox box{s.Width, s.Height, 0, 0};
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x)
            if ((s.GetPixel(x, y) & 0x00FFFFFF) != 0) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box.Right == 0 ? TLitBox{} : box;
}

class TTitleFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Stage.Set(ScriptTarget, &Root);
        Random.seed(1);
    }

    void TearDown() override { Root.RemoveAll(); }

    // A font whose every printable character but the space is a solid white block `width`
    // wide and `height` high, at the top of a line cell `cell` high, with no leading and a
    // trailing of 1: at Scale 1 and GlyphSpacing s a text of n glyphs measures
    // n * (width + 1 + s) - s across.
    int32_t AddBlockFont(int32_t width, int32_t height, int32_t cell)
    {
        auto image = std::make_unique<TSystemSurface>();
        image->SetSize(width * 96, height);
        image->Clear(0xFFFFFFFF);
        const int32_t imageIndex = SurfaceList.Add(std::move(image));
        TXMLNode root("font");
        root.AddField("width", std::to_string(width));
        root.AddField("height", std::to_string(cell));
        for (int32_t c = 33; c < 127; ++c) {
            TXMLNode* item = root.AddChild("item");
            for (const auto& [name, value] : {std::pair{"ascii", c},
                                              {"top", 0},
                                              {"x", (c - 32) * width},
                                              {"y", 0},
                                              {"width", width},
                                              {"height", height},
                                              {"leading", 0},
                                              {"trailing", 1}})
                item->AddField(name, std::to_string(value));
        }
        const int32_t index = FontList.AddFont();
        TTalvexFont& font = *FontList.Item(index);
        EXPECT_TRUE(font.LoadDescriptor(root));
        font.ImageIndex = imageIndex;
        return index;
    }

    // The scripts created under Root, oldest first.
    template <class T>
    std::vector<T*> Children() const
    {
        std::vector<T*> out;
        for (TScriptObject* s = Root.LastChild(); s; s = s->PrevSibling())
            out.push_back(dynamic_cast<T*>(s));
        return out;
    }

    int32_t ChildCount() const
    {
        int32_t n = 0;
        for (TScriptObject* s = Root.FirstChild(); s; s = s->NextSibling())
            ++n;
        return n;
    }

    TShowStage Stage;
    TSystemSurfaces& SurfaceList = Stage.Bind(Surfaces);
    TTalvexFonts& FontList = Stage.Bind(Fonts);
    TSystemSurface& Render = Stage.BindRenderSurface();
    TScriptObject Root{nullptr};
};
