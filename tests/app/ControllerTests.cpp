// The controller's frame and tick against an in-memory terminal and a driven clock: the order of
// DoFrame's steps, the ticks that follow each shown frame, the picture path from the render
// surface to the console cells, and the frame rate in the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsStage.h"
#include "app/Consoles.h"
#include "app/Globals.h"
#include "app/Main.h"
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

// The process-wide objects a frame touches, made here and pointed at by the globals.
struct TShowFixture : testing::Test {
    TConsole ConsoleObject{std::make_unique<TMemoryTerminal>()};
    TAsciiDevice Device;
    TSystemSurfaces SurfaceList;
    TSystemSurface Physics;
    TScriptObject Root{nullptr};
    TDrivenClock Clock;
    TPhysicsStage Stage;
    TDemoMain Controller{Clock, 0};
    std::vector<std::string> Log;
    // Every colour converts to the same cell, whatever the bilinear copy made of the probe's.
    std::vector<TAsciiEntry> SavedTable{AsciiTable.begin(), AsciiTable.end()};

    TShowFixture()
    {
        Console = &ConsoleObject;
        AsciiDevice = &Device;
        ConverterSurface = Device.Surface.get();
        Surfaces = &SurfaceList;
        Physics.SetSize(160, 100);
        PhysicsSurface = &Physics;
        ScriptRoot = &Root;
        DemoMain = &Controller;
        RenderSurfaceIndex = SurfaceList.AddNew(160, 100);
        RenderSurface = SurfaceList.Item(RenderSurfaceIndex);
        AsciiTable.fill(TAsciiEntry{'X', 0x1E, 0x40, 0xC0, 0x20});
        ConsoleObject.Acquire();
    }

    ~TShowFixture() override
    {
        std::copy(SavedTable.begin(), SavedTable.end(), AsciiTable.begin());
        Console = nullptr;
        AsciiDevice = nullptr;
        ConverterSurface = nullptr;
        Surfaces = nullptr;
        PhysicsSurface = nullptr;
        ScriptRoot = nullptr;
        DemoMain = nullptr;
        RenderSurface = nullptr;
        RenderSurfaceIndex = -1;
    }

    void Frame(double milliseconds)
    {
        Clock.Advance(milliseconds);
        Controller.Timer->Execute();
    }
};

}  // namespace

TEST_F(TShowFixture, EachFrameDrawsAndShowsThenRunsItsTicks)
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

TEST_F(TShowFixture, TitleShowsTheFrameRateAndABlackPictureLeavesBlanks)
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

TEST_F(TShowFixture, EscapeOrAGoneTerminalEndsTheLoop)
{
    auto& terminal = static_cast<TMemoryTerminal&>(*ConsoleObject.OutputHandle);
    Frame(10);
    EXPECT_FALSE(ShowEndRequested());
    terminal.Input.push_back(0x1B);
    EXPECT_FALSE(ShowEndRequested());  // a lone ESC is known as such once nothing follows it
    EXPECT_TRUE(ShowEndRequested());
    EXPECT_FALSE(ShowEndRequested());

    terminal.Lost = true;
    Frame(10);
    EXPECT_TRUE(ShowEndRequested());
}
