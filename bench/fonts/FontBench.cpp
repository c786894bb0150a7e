// The cost of text per glyph: drawing into a 160 x 100 target, and measuring.
#include "content/TalvexXML.h"
#include "content/fonts/EmuFonts.h"
#include "surfaces/SystemSurfaces.h"

#include "common/ShowStage.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// A font of 94 printable glyphs, each 9 x 12 pixels of a 256 x 48 picture, like the show's.
struct TBenchFont {
    TShowStage Stage;
    TSystemSurfaces& SurfaceList = Stage.Bind(Surfaces);
    TTalvexFonts& FontList = Stage.Bind(Fonts);
    TSystemSurface& Render = Stage.BindRenderSurface();
    TTalvexFont* Font;

    TBenchFont()
    {
        auto image = std::make_unique<TSystemSurface>();
        image->SetSize(256, 48);
        std::mt19937 rng(5);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 256; ++x)
                image->ScanLine(y)[x] = static_cast<TPixel>(rng());
        SurfaceList.Add(std::move(image));
        TXMLNode root("font");
        root.AddField("width", "9");
        root.AddField("height", "14");
        for (int32_t c = 33; c < 127; ++c) {
            TXMLNode* item = root.AddChild("item");
            const int32_t slot = c - 33;
            for (const auto& [name, value] : {std::pair{"ascii", c},
                                              {"top", 1},
                                              {"x", slot % 25 * 10},
                                              {"y", slot / 25 * 12},
                                              {"width", 9},
                                              {"height", 12},
                                              {"leading", 0},
                                              {"trailing", 1}})
                item->AddField(name, std::to_string(value));
        }
        Font = FontList.Item(FontList.AddFont());
        Font->LoadDescriptor(root);
        Font->ImageIndex = 0;
    }
};

const std::string Sentence = "Thisdamnwallofplasticboxesisquiteunstable!";  // every character a glyph

void DrawTextPerGlyph(benchmark::State& state)
{
    TBenchFont f;
    f.Font->Scale = static_cast<float>(state.range(0)) / 2;  // the argument is the scale in halves
    const TColorPair colours{0xFFD00000, 0xFFFFE000};
    float x = 0;
    for (auto _ : state) {
        // Walk the text across the target so that most glyphs are drawn, some clipped.
        f.Font->TextOut(f.Render, {x, 20}, Sentence, 0.8f, colours);
        x = x < -200 ? 160 : x - 3;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Sentence.size()));
}
BENCHMARK(DrawTextPerGlyph)->Arg(2)->Arg(4);

void TextExtentPerGlyph(benchmark::State& state)
{
    TBenchFont f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Font->TextExtent(Sentence));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Sentence.size()));
}
BENCHMARK(TextExtentPerGlyph);

}  // namespace
