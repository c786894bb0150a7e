// The controller's frame and tick against an in-memory terminal and a driven clock: the order of
// DoFrame's steps, the ticks that follow each shown frame, the picture path from the render
// surface to the console cells, and the frame rate in the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Consoles.h"
#include "app/JobControl.h"
#include "app/Main.h"
#include "common/ShowStage.h"
#include "platform/Clocks.h"
#include "scripts/DemoParts.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/SystemSurfaces.h"

namespace {

constexpr TPixel ProbeColour = 0xFF20C040;

class TProbe : public TDemoScript {
public:
    TProbe(TScriptObject* owner, std::string name, std::vector<std::string>& log)
        : TDemoScript(owner), Name(std::move(name)), Log(log)
    {
    }
    void PrepareScene() override { Log.push_back(Name + " prepare"); }
    void Process() override { Log.push_back(Name + " tick"); }
    void Render() override
    {
        if (!IsActive())
            return;
        Log.push_back(Name + " render");
        RenderSurface->Clear(ProbeColour);
    }

private:
    std::string Name;
    std::vector<std::string>& Log;
};

// The process-wide objects a frame touches, made and bound by the stage, the controller last.
struct TControllerFixture : testing::Test {
    std::vector<std::string> Log;
    TDrivenClock Clock;
    TShowStage Stage;
    TNewtonObjects& Bodies = Stage.BindPhysics();
    TConsole& ConsoleObject =
        Stage.Bind(Console, std::make_unique<TConsole>(std::make_unique<TMemoryTerminal>()));
    TAsciiDevice& Device = Stage.Bind(AsciiDevice);
    TSystemSurfaces& SurfaceList = Stage.Bind(Surfaces);
    TScriptObject& Root = Stage.Bind(ScriptRoot, std::make_unique<TScriptObject>(nullptr));
    TDemoMain& Controller = Stage.Bind(DemoMain, std::make_unique<TDemoMain>(Clock, 0));

    TControllerFixture()
    {
        Stage.Set(ConverterSurface, Device.Surface.get());
        const int32_t render = SurfaceList.AddNew(RenderWidth, RenderHeight);
        Stage.Set(RenderSurfaceIndex, render);
        Stage.Set(RenderSurface, SurfaceList.Item(render));
        // Every colour converts to the same cell, whatever the bilinear copy made of the probe's.
        Stage.KeepAsciiTable();
        AsciiTable.Fill({'X', 0x1E, 0x40, 0xC0, 0x20});
        ConsoleObject.Acquire();
    }

    void Frame(double milliseconds)
    {
        Clock.Advance(milliseconds);
        Controller.Timer->Execute();
    }
};

}  // namespace

TEST_F(TControllerFixture, EachFrameDrawsAndShowsThenRunsItsTicks)
{
    auto* active = NewScript<TProbe>(&Root, "on", Log);
    active->SetTime(-1, 1000);
    NewScript<TProbe>(&Root, "off", Log)->SetTime(5, 6);

    Frame(25);  // the first frame runs no tick: its time was not yet handed on
    Frame(25);  // 1.5 ticks: one now, the half carried
    Frame(25);  // 2 ticks
    EXPECT_EQ(Log, (std::vector<std::string>{"on prepare", "on render", "on prepare", "on render", "on tick",
                                             "on prepare", "on render", "on tick", "on tick"}));

    // The picture went from the render surface through the converter to the terminal.
    for (const TCharCell& cell : ConsoleObject.Cells) {
        ASSERT_EQ(cell.Char, 'X');
        ASSERT_EQ(cell.Attr, 0x1E);
    }
    EXPECT_EQ(ConsoleObject.Title, "Tarvo! by Ostrel Vessa - FPS: 0");
}

TEST_F(TControllerFixture, TitleShowsTheFrameRateAndABlackPictureLeavesBlanks)
{
    for (int i = 0; i < 40; ++i)
        Frame(25);
    EXPECT_EQ(ConsoleObject.Title, "Tarvo! by Ostrel Vessa - FPS: 40");
    // Nothing drew: black pixels leave the cleared cells, blanks in light grey on black.
    for (const TCharCell& cell : ConsoleObject.Cells) {
        ASSERT_EQ(cell.Char, TConsole::BlankChar);
        ASSERT_EQ(cell.Attr, TConsole::BlankAttr);
    }
}

TEST_F(TControllerFixture, EscapeOrAGoneTerminalEndsTheLoop)
{
    auto& terminal = static_cast<TMemoryTerminal&>(*ConsoleObject.OutputHandle);
    Frame(10);
    EXPECT_FALSE(ShowEndRequested());
    terminal.Input.push_back(0x1B);
    EXPECT_FALSE(ShowEndRequested());  // a lone ESC is known as such once nothing follows it
    std::this_thread::sleep_for(std::chrono::nanoseconds(TInputDecoder::LoneEscapeNs));
    EXPECT_TRUE(ShowEndRequested());
    EXPECT_FALSE(ShowEndRequested());

    terminal.Lost = true;
    Frame(10);
    EXPECT_TRUE(ShowEndRequested());
}
