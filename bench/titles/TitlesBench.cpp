// The cost of the titles part: a frame drawn while the group name's letters fly in with their
// trails (the most title scripts alive at once), and the tick that moves them on.
#include "WorkCounters.h"
#include "audio/Dynamic_Bass.h"
#include "common/ShowStage.h"
#include "content/TalvexXML.h"
#include "content/fonts/EmuFonts.h"
#include "parts/PartTitles.h"
#include "scripts/CommonScripts.h"
#include "surfaces/SystemSurfaces.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

// Four fonts of 94 glyphs of 8 x 10 pixels in a 13-pixel cell, like the show's, with
// coverage in alpha.
struct TTitlesBench {
    TShowStage Stage;
    TSystemSurfaces& SurfaceList = Stage.Bind(Surfaces);
    TTalvexFonts& FontList = Stage.Bind(Fonts);
    TSystemSurface& Render = Stage.BindRenderSurface();
    TScriptObject Show{nullptr};
    TTitlesScript* Titles;

    TTitlesBench()
    {
        std::mt19937 rng(7);
        for (int32_t* slot : {&FontTahoma, &FontDiskus, &FontBenguiat, &FontSmaller}) {
            auto image = std::make_unique<TSystemSurface>();
            image->SetSize(256, 40);
            for (int32_t y = 0; y < image->Height; ++y)
                for (int32_t x = 0; x < image->Width; ++x)
                    image->ScanLine(y)[x] = (rng() & 0xFF000000u) | 0x00FFFFFFu;
            const int32_t imageIndex = SurfaceList.Add(std::move(image));
            TXMLNode root("font");
            root.AddField("width", "8");
            root.AddField("height", "13");
            for (int32_t c = 33; c < 127; ++c) {
                TXMLNode* item = root.AddChild("item");
                const int32_t cell = c - 33;
                for (const auto& [name, value] : {std::pair{"ascii", c},
                                                  {"top", 2},
                                                  {"x", cell % 32 * 8},
                                                  {"y", cell / 32 * 10},
                                                  {"width", 8},
                                                  {"height", 10},
                                                  {"leading", 0},
                                                  {"trailing", 3}})
                    item->AddField(name, std::to_string(value));
            }
            const int32_t index = FontList.AddFont();
            Stage.Set(*slot, index);
            TTalvexFont& font = *FontList.Item(index);
            font.LoadDescriptor(root);
            font.ImageIndex = imageIndex;
        }
        Random.seed(11);
        MusicPosition.store(0.125f);  // inside the first block's window
        Titles = NewScript<TTitlesScript>(&Show);
    }

    ~TTitlesBench()
    {
        Show.RemoveAll();
        MusicPosition.store(0);
    }

    int32_t Drawn() const
    {
        int32_t n = 0;
        for (TScriptObject* s = Titles->Container->FirstChild(); s; s = s->NextSibling()) {
            const auto* p = static_cast<const TPresentScript*>(s);
            n += p->Phase != TPresentPhase::Waiting && !p->Dead() && p->Scale > 0 && p->Alpha > 0;
        }
        return n;
    }

    int32_t Alive() const
    {
        int32_t n = 0;
        for (TScriptObject* s = Titles->Container->FirstChild(); s; s = s->NextSibling())
            ++n;
        return n;
    }
};

// The argument is the number of ticks since the group name was created: at 20 the first
// letters are still large, at 45 the first has landed, at 90 the last is on its way.
void TitlesFrame(benchmark::State& state)
{
    TTitlesBench b;
    for (int64_t i = 0; i <= state.range(0); ++i)
        b.Show.UpdateTree();
    const TWorkCounters work = WorkSnapshot();
    for (auto _ : state) {
        b.Render.Clear(0xFF000000);
        b.Show.RenderTree();
        benchmark::ClobberMemory();
    }
    ReportWork(state, work);
    state.counters["alive"] = b.Alive();
    state.counters["drawn"] = b.Drawn();
}
BENCHMARK(TitlesFrame)->Arg(20)->Arg(45)->Arg(90)->Arg(150);

// One tick of the part with the group name's 108 scripts alive.
void TitlesTick(benchmark::State& state)
{
    TTitlesBench b;
    b.Show.UpdateTree();
    int64_t ticks = 0;
    for (auto _ : state) {
        b.Show.UpdateTree();
        if (++ticks == 60) {  // stay among the fade-ins, away from their removal
            state.PauseTiming();
            b.Titles->Container->RemoveAll();
            b.Titles->Reset();
            b.Show.UpdateTree();
            ticks = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(TitlesTick);

}  // namespace
